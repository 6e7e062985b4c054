/*
 * Reads and sets errno, turns error codes into trimmed text, writes lines to standard error and
 * manages reserved address space. A range starts without access in ReserveAddressSpace, is opened
 * and closed in parts by the commit and decommit calls, and ends in ReleaseAddressSpace. Reserving
 * and releasing share a table from base address to length, guarded by one mutex; commit and
 * decommit do not consult it, so the caller answers for their offsets.
 */
#include "platform/ErrorText.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace platform {

int GetLastErrorCode()
{
    return errno;
}

void SetLastErrorCode(int errorCode)
{
    errno = errorCode;
}

bool GetErrorDescription(int errorCode, std::string& text)
{
    text.clear();
    // strerror_r answers "Unknown error N" for codes it does not know; the name table is the
    // reliable test for whether a code is one the C library describes.
    if (strerrorname_np(errorCode) == nullptr) {
        return false;
    }
    char buffer[512];
    buffer[0] = 0;
    // The GNU form returns a pointer that may or may not be the buffer.
    const char* description = strerror_r(errorCode, buffer, sizeof(buffer));
    if (description == nullptr) {
        return false;
    }
    size_t begin = 0;
    size_t end = std::strlen(description);
    // The cast matters where char is signed: a UTF-8 byte of 128 or more would otherwise be
    // negative, pass the test and be trimmed.
    while (begin < end && static_cast<unsigned char>(description[begin]) <= 32) {
        ++begin;
    }
    while (end > begin && static_cast<unsigned char>(description[end - 1]) <= 32) {
        --end;
    }
    if (begin == end) {
        return false;
    }
    text.assign(description + begin, end - begin);
    return true;
}

void WriteStandardErrorLine(const std::string& text)
{
    // Joining text and line feed first lets one write carry both; the loop goes round again only
    // after a partial or interrupted write.
    std::string line = text;
    line.push_back('\n');
    const char* data = line.data();
    size_t left = line.size();
    while (left > 0) {
        ssize_t written = ::write(STDERR_FILENO, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
}

int64_t GetPageSize()
{
    static std::atomic<int64_t> cached{0};
    // Relaxed order is enough: threads that race here store the same number, and no other data
    // depends on it.
    int64_t size = cached.load(std::memory_order_relaxed);
    if (size == 0) {
        long value = ::sysconf(_SC_PAGESIZE);
        size = value > 0 ? value : 4096;
        cached.store(size, std::memory_order_relaxed);
    }
    return size;
}

namespace {

// munmap needs the length that was reserved; callers only keep the base, so the reserved
// lengths are remembered here.
std::mutex& ReservationLock()
{
    static std::mutex lock;
    return lock;
}

// Touch the table only while holding ReservationLock; the map has no locking of its own.
std::unordered_map<void*, size_t>& Reservations()
{
    static std::unordered_map<void*, size_t> table;
    return table;
}

size_t RoundToPages(int64_t size)
{
    int64_t page = GetPageSize();
    // Rounds up: with 4096-byte pages, 5000 gives 9095 / 4096 = 2 pages, so 8192.
    return static_cast<size_t>((size + page - 1) / page * page);
}

}  // namespace

void* ReserveAddressSpace(int64_t size)
{
    if (size <= 0) {
        return nullptr;
    }
    size_t length = RoundToPages(size);
    void* base = ::mmap(nullptr, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) {
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(ReservationLock());
    Reservations()[base] = length;
    return base;
}

int CommitAddressRange(void* base, int64_t offset, int64_t size)
{
    if (size <= 0) {
        return 0;
    }
    char* start = static_cast<char*>(base) + offset;
    if (::mprotect(start, static_cast<size_t>(size), PROT_READ | PROT_WRITE) != 0) {
        // Saved first, because the next mprotect can overwrite errno.
        const int error = errno;
        // Leave the range as it was: nothing of it committed.
        ::mprotect(start, static_cast<size_t>(size), PROT_NONE);
        return error;
    }
    return 0;
}

int DecommitAddressRange(void* base, int64_t offset, int64_t size)
{
    if (size <= 0) {
        return 0;
    }
    char* start = static_cast<char*>(base) + offset;
    // The contents are dropped first; if removing the access then fails, the data is already gone.
    if (::madvise(start, static_cast<size_t>(size), MADV_DONTNEED) != 0) {
        return errno;
    }
    if (::mprotect(start, static_cast<size_t>(size), PROT_NONE) != 0) {
        return errno;
    }
    return 0;
}

void ReleaseAddressSpace(void* base)
{
    if (base == nullptr) {
        return;
    }
    size_t length = 0;
    {
        std::lock_guard<std::mutex> guard(ReservationLock());
        auto found = Reservations().find(base);
        if (found == Reservations().end()) {
            return;
        }
        length = found->second;
        // The entry goes before the unmapping: once unmapped, the same base can be handed to
        // another thread's reservation, whose new entry a later erase would remove.
        Reservations().erase(found);
    }
    ::munmap(base, length);
}

}  // namespace platform
