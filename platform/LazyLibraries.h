#pragma once
// Shared libraries loaded on the first call of one of their functions, not at the program's
// start: the libraries that only a window, a font, a picture, a sound or the keyring needs, so
// that a silent run maps none of them.
//
// The build (cmake/LazyLibraries.cmake, quarrio_link_lazily) links such a library through a
// stub instead of the library itself: for every function the library exports, the stub defines
// a symbol of the same name (hidden, so only this program's own code calls it) that jumps
// through a slot. A slot first leads to the resolver below, which loads the library once
// (dlopen, every symbol bound at once, visible to libraries loaded later, as a library linked
// at start would be), fills every slot with the library's own function and goes on into the
// function called, its arguments untouched. From then on a call costs one indirect jump.
//
// A library that cannot be loaded, or that lacks the function called, ends the process with
// a line on standard error that names both: there is no caller to give an error to (the
// program needs the library as it would need one linked at start, which would not even start).
//
// Threads: any thread may make the first call; the load happens once, under a lock.

#include <cstdint>

// One library's stub, as cmake/LazyLibraries.cmake lays it out (the layout is the contract).
struct LazyLibraryStub {
    const char* soname;        // what dlopen loads, "libfreetype.so.6"
    const char* const* names;  // the functions, in slot order
    void** slots;              // each the address a call jumps to
    uint64_t count;
    void* handle;  // dlopen's handle, once loaded
};

// Loads the stub's library (once), fills its slots and returns the function of slot index.
extern "C" void* QuarrioLazyResolve(LazyLibraryStub* stub, uint64_t index);

// Whether the stub's library has been loaded by a call (for tests).
bool IsLazyLibraryLoaded(const LazyLibraryStub& stub);
