#include "platform/MemoryMap.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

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
