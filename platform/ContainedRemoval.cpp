/*
 * Removes one entry below a base folder in three stages: the segments are checked, the folders on
 * the way are entered through descriptors, and the last segment is unlinked relative to its
 * parent. Nothing on disk is touched until every segment has passed the check. One open folder is
 * held at a time, and its holder closes it on whichever return is taken.
 */
#include "platform/ContainedRemoval.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Closes the descriptor it holds when it goes out of scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Takes over next and closes the folder held so far, so next must already have been opened
    // from it.
    void Reset(int next)
    {
        if (fd >= 0)
            ::close(fd);
        fd = next;
    }
};

// Tells a link from other entries that cannot be entered, as the errno of the failed open need not
// do so. A failed look counts as no link.
bool IsLinkAt(int folderFd, const std::string& name)
{
    struct stat status {};
    return ::fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
}

}  // namespace

ContainedRemovalResult RemoveBelowFolder(const std::string& baseFolder, const std::vector<std::string>& segments,
                                         bool folder)
{
    ContainedRemovalResult result;
    std::vector<std::string> parts;
    for (const std::string& segment : segments) {
        if (segment.empty() || segment == ".")
            continue;
        // A slash inside a segment would make the kernel resolve several components at once, with
        // only the last covered by O_NOFOLLOW.
        if (segment == ".." || segment.find('/') != std::string::npos) {
            result.error = EINVAL;
            return result;
        }
        parts.push_back(segment);
    }
    // Segments such as "" and "." leave nothing here; the refusal keeps the base folder itself
    // from becoming the entry to remove.
    if (parts.empty()) {
        result.error = EINVAL;
        return result;
    }

    Descriptor current;
    current.fd = ::open(baseFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (current.fd < 0) {
        result.error = errno;
        result.missing = result.error == ENOENT;
        return result;
    }
    // Stops before the last part: for a, b, c the folders a and b are entered and c is left for
    // unlinkat.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const int next = ::openat(current.fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            // Saved before IsLinkAt, whose own system call may overwrite errno.
            result.error = errno;
            if (IsLinkAt(current.fd, parts[i])) {
                result.metLink = true;
                result.error = ELOOP;
            }
            result.missing = result.error == ENOENT;
            return result;
        }
        current.Reset(next);
    }

    const std::string& last = parts.back();
    struct stat status {};
    if (::fstatat(current.fd, last.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        result.error = errno;
        result.missing = result.error == ENOENT;
        return result;
    }
    if (folder && S_ISLNK(status.st_mode)) {
        result.metLink = true;
        result.error = ELOOP;
        return result;
    }
    if (::unlinkat(current.fd, last.c_str(), folder ? AT_REMOVEDIR : 0) != 0)
        result.error = errno;
    return result;
}

}  // namespace platform
