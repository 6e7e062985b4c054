#pragma once
// Read-only mappings of whole files. The calls mirror the steps of opening a mapped file, so
// that the caller can tell which step failed: open the file, read its size, map it. Every call
// that can fail returns 0 or the errno value of the failed system call. Nothing here throws.

#include <cstdint>
#include <string>

namespace platform {

// Opens an existing file read-only (O_CLOEXEC; a FIFO or device does not block the open).
// Returns 0 and the descriptor in fd, or errno with fd = -1.
int OpenFileForMapping(const std::string& path, int& fd);
// A duplicate of a descriptor the caller has open (F_DUPFD_CLOEXEC), so that a mapping keeps
// the very file that descriptor refers to and may be closed independently of it. Returns 0 and
// the new descriptor in copy, or errno with copy = -1.
int DuplicateFileForMapping(int fd, int& copy);
// The size of the open file in bytes (fstat).
int GetOpenFileSize(int fd, int64_t& size);
// Maps size bytes of the file from offset 0, read-only and private. An empty file cannot be
// mapped (EINVAL), nor can a size that does not fit the address space (EFBIG).
int MapFileReadOnly(int fd, int64_t size, const void*& view);
// Removes a mapping made by MapFileReadOnly; nothing for a null view.
void UnmapFile(const void* view, int64_t size);
// Closes a descriptor; nothing for -1.
void CloseMappedFile(int fd);

// Copies count bytes out of a mapped view. Another process may shrink the file while it is
// mapped; touching a page past the new end then raises SIGBUS, which here ends the copy instead
// of the process: the result is false and the target holds an unspecified part of the bytes.
// Faults outside a guarded copy (or at addresses outside the source) go to the handler that was
// installed before. Safe on every thread; not reentrant from a signal handler.
bool CopyFromMapping(void* target, const void* source, size_t count);

}  // namespace platform
