#pragma once
// Files opened, read and copied so that a planted link or special file cannot redirect them:
// what a setup launch needs to copy a setup into a private folder before it is checked and
// started. Every call returns 0 or an errno value; nothing throws.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Opens an existing regular file for reading with O_NOFOLLOW (a link as the last component
// fails with ELOOP) and O_NONBLOCK (a FIFO never blocks the caller); anything that is not a
// regular file is closed again and refused with EINVAL. O_CLOEXEC always.
int OpenRegularFileNoFollow(const std::string& path, int& fd);

// Reads a whole file of at most maximum bytes (EFBIG when it is longer). With noFollow the file
// is opened as OpenRegularFileNoFollow does; otherwise links are followed, but it must still be
// a regular file.
int ReadSmallFile(const std::string& path, size_t maximum, bool noFollow, std::string& bytes);

// Makes a new folder parent + "/" + prefix + six random characters (mkdtemp, mode 0700).
int MakePrivateFolder(const std::string& parent, const std::string& prefix, std::string& folder);

// Restricts an existing folder to its owner (mode 0700). The folder is opened with O_NOFOLLOW
// and O_DIRECTORY, so a link in its place fails (ELOOP or ENOTDIR) and nothing is changed.
int MakeFolderPrivate(const std::string& path);

// Copies everything of an open file (from offset 0, pread) into a new file at target
// (O_CREAT|O_EXCL|O_NOFOLLOW) with exactly the given permission bits (umask does not apply).
// The data is flushed and the close checked; a partial target is removed on failure.
int CopyDescriptorToNewFile(int sourceFd, const std::string& target, uint32_t mode);

}  // namespace platform
