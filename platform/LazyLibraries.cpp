#include "platform/LazyLibraries.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

std::mutex& LoadLock()
{
    // Never destroyed: a thread may still make a first call while the process ends.
    static std::mutex* lock = new std::mutex();
    return *lock;
}

[[noreturn]] void Fail(const char* line, const char* first, const char* second)
{
    std::fprintf(stderr, line, first, second != nullptr ? second : "(no reason given)");
    std::fflush(stderr);
    _exit(127);
}

}  // namespace

extern "C" void* QuarrioLazyResolve(LazyLibraryStub* stub, uint64_t index)
{
    std::lock_guard<std::mutex> hold(LoadLock());
    if (__atomic_load_n(&stub->handle, __ATOMIC_ACQUIRE) == nullptr) {
        void* handle = dlopen(stub->soname, RTLD_NOW | RTLD_GLOBAL);
        if (handle == nullptr)
            Fail("Cannot load %s: %s\n", stub->soname, dlerror());
        for (uint64_t i = 0; i < stub->count; ++i) {
            // A function this version lacks keeps leading here, where its first call ends the run.
            if (void* function = dlsym(handle, stub->names[i]))
                __atomic_store_n(&stub->slots[i], function, __ATOMIC_RELEASE);
        }
        __atomic_store_n(&stub->handle, handle, __ATOMIC_RELEASE);
    }
    // A call that was already on its way here while another thread loaded arrives too.
    void* function = dlsym(stub->handle, stub->names[index]);
    if (function == nullptr)
        Fail("Cannot find the function %s in %s\n", stub->names[index], stub->soname);
    return function;
}

bool IsLazyLibraryLoaded(const LazyLibraryStub& stub)
{
    return __atomic_load_n(&stub.handle, __ATOMIC_ACQUIRE) != nullptr;
}
