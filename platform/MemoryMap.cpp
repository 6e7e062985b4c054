#include "platform/MemoryMap.h"

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The recovery point of the copy running on this thread, and the pages it reads.
struct MappingGuard {
    sigjmp_buf* recovery = nullptr;
    uintptr_t begin = 0;
    uintptr_t end = 0;
};

thread_local MappingGuard CurrentGuard;

struct sigaction PreviousBusAction {};

void HandleBusError(int signal, siginfo_t* info, void* context)
{
    MappingGuard& guard = CurrentGuard;
    const uintptr_t address = info != nullptr ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
    if (guard.recovery != nullptr && address >= guard.begin && address < guard.end) {
        sigjmp_buf* recovery = guard.recovery;
        guard.recovery = nullptr;
        siglongjmp(*recovery, 1);
    }
    // Not ours: behave as if this handler had never been installed.
    if (PreviousBusAction.sa_handler != SIG_DFL && PreviousBusAction.sa_handler != SIG_IGN) {
        if (PreviousBusAction.sa_flags & SA_SIGINFO)
            PreviousBusAction.sa_sigaction(signal, info, context);
        else
            PreviousBusAction.sa_handler(signal);
        return;
    }
    // The default action: returning re-runs the faulting access, which now ends the process
    // the way it would have without this handler.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGBUS, &fallback, nullptr);
}

void InstallBusHandler()
{
    struct sigaction action {};
    action.sa_sigaction = HandleBusError;
    // SA_NODEFER keeps SIGBUS unblocked inside the handler, so that leaving it by siglongjmp
    // without restoring a saved mask leaves the thread able to take the next fault.
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &PreviousBusAction);
}

std::once_flag BusHandlerInstalled;

}  // namespace

namespace platform {

bool CopyFromMapping(void* target, const void* source, size_t count)
{
    if (count == 0)
        return true;
    std::call_once(BusHandlerInstalled, InstallBusHandler);
    // Whole pages: a copy routine may read the aligned words around the bytes it was given.
    static const uintptr_t pageSize = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t first = reinterpret_cast<uintptr_t>(source);
    MappingGuard& guard = CurrentGuard;
    sigjmp_buf recovery;
    if (sigsetjmp(recovery, 0) != 0) {
        guard.recovery = nullptr;
        return false;
    }
    guard.begin = first & ~(pageSize - 1);
    guard.end = (first + count + pageSize - 1) & ~(pageSize - 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    guard.recovery = &recovery;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(target, source, count);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    guard.recovery = nullptr;
    return true;
}

int OpenFileForMapping(const std::string& path, int& fd)
{
    // O_NONBLOCK only keeps a FIFO from holding the open until a writer comes; it has no effect
    // on regular files, and the mapping step refuses anything that cannot be mapped.
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? errno : 0;
}

int DuplicateFileForMapping(int fd, int& copy)
{
    copy = fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return EBADF;
    return copy < 0 ? errno : 0;
}

int GetOpenFileSize(int fd, int64_t& size)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        size = 0;
        return errno;
    }
    size = static_cast<int64_t>(status.st_size);
    return 0;
}

int MapFileReadOnly(int fd, int64_t size, const void*& view)
{
    view = nullptr;
    if (size <= 0)
        return EINVAL;  // what mmap itself says for a length of 0
    if (static_cast<uint64_t>(size) > std::numeric_limits<size_t>::max())
        return EFBIG;
    void* address = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (address == MAP_FAILED)
        return errno;
    view = address;
    return 0;
}

void UnmapFile(const void* view, int64_t size)
{
    if (view != nullptr && size > 0)
        ::munmap(const_cast<void*>(view), static_cast<size_t>(size));
}

void CloseMappedFile(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

}  // namespace platform
