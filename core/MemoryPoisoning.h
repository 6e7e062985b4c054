#pragma once
// Poisoning of pooled memory in builds with the address sanitizer: a pool poisons a slot or
// block as soon as it is freed and unpoisons it when it hands it out again, so a use after
// release is reported although the memory never goes back to the C heap. Elsewhere the two
// macros do nothing.

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUARRIO_MEMORY_POISONING 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(QUARRIO_MEMORY_POISONING)
#define QUARRIO_MEMORY_POISONING 1
#endif

#if defined(QUARRIO_MEMORY_POISONING)
#include <sanitizer/asan_interface.h>
#define POISON_MEMORY(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define UNPOISON_MEMORY(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define POISON_MEMORY(address, size) ((void)(address), (void)(size))
#define UNPOISON_MEMORY(address, size) ((void)(address), (void)(size))
#endif
