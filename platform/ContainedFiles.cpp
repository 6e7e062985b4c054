/*
 * Walks, creates, renames and deletes entries relative to folder descriptors instead of full
 * paths. A caller gets a descriptor from OpenFolderBelow, which steps down one component at a time
 * and closes each parent once its child has been tried, then passes it with an entry name to the
 * functions ending in At, and closes it at the end. Those names must be single components, because
 * O_NOFOLLOW guards only the last component of a path. Failures are returned as errno values, so
 * errno is saved before a cleanup call can overwrite it.
 */
#include "platform/ContainedFiles.h"

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

int OpenFolderAt(int parent, const std::string& name, int& fd)
{
    fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0)
        return 0;
    const int error = errno;
    // A link as the component gives ELOOP; anything that is not a folder gives ENOTDIR. Both
    // mean the path cannot be followed safely.
    if (error == ELOOP || error == ENOTDIR)
        return ELOOP;
    // Other codes pass through unchanged; OpenFolderBelow relies on seeing ENOENT to decide
    // whether to make the folder.
    return error;
}

// Where the headers lack the call number this fails with ENOSYS, as a kernel without the call
// does, so RenameNoReplaceAt needs just one test for both.
int RenameAt2(int folder, const char* oldName, const char* newName, unsigned flags)
{
#ifdef SYS_renameat2
    return static_cast<int>(syscall(SYS_renameat2, folder, oldName, folder, newName, flags));
#else
    (void)folder;
    (void)oldName;
    (void)newName;
    (void)flags;
    errno = ENOSYS;
    return -1;
#endif
}

// Works depth first: anything but a folder is unlinked at once, while a folder is emptied through
// its own descriptor and then removed by name from its parent. An entry already gone at the first
// look counts as success. The first failure ends the walk and leaves the rest of the tree in
// place.
int DeleteTreeBelow(int folder, const std::string& name, int depth)
{
    struct stat info {};
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    if (!S_ISDIR(info.st_mode))
        return unlinkat(folder, name.c_str(), 0) == 0 ? 0 : errno;
    // Each level keeps a descriptor open while its children are deleted, so this bounds both stack
    // and descriptors. The named folder has depth 0; a folder at depth 512 is still entered, one
    // at 513 gives ELOOP.
    if (depth > 512)
        return ELOOP;
    int child = -1;
    // Refuses links once more, which covers a folder swapped for a link since the fstatat above.
    if (int error = OpenFolderAt(folder, name, child))
        return error;
    // On success the stream owns child and closedir closes it; only after a failure must child be
    // closed by hand.
    DIR* listing = fdopendir(child);
    if (listing == nullptr) {
        const int error = errno;
        close(child);
        return error;
    }
    int result = 0;
    // All names are collected before the first deletion, because POSIX leaves unspecified what
    // readdir returns for entries added or removed during the listing.
    std::vector<std::string> names;
    while (dirent* entry = readdir(listing)) {
        const std::string entryName = entry->d_name;
        if (entryName != "." && entryName != "..")
            names.push_back(entryName);
    }
    for (const std::string& entryName : names) {
        // dirfd gives the descriptor the stream owns, so the stream must stay open until the last
        // child is done.
        if (int error = DeleteTreeBelow(dirfd(listing), entryName, depth + 1)) {
            result = error;
            break;
        }
    }
    closedir(listing);
    if (result != 0)
        return result;
    return unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

}  // namespace

// A ".." component is kept so that the folder walks can refuse it. Leading, doubled and trailing
// slashes only yield empty parts: "/a//b/" gives "a" and "b".
std::vector<std::string> SplitRelativePath(const std::string& relative)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // With <= a trailing slash gives one more, empty part, which is dropped. For "a/" of size 2,
    // start runs 0, 2, 3 and the loop ends.
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        std::string part = relative.substr(start, end - start);
        if (!part.empty() && part != ".")
            parts.push_back(std::move(part));
        start = end + 1;
    }
    return parts;
}

int OpenFolderBelow(const std::string& target, const std::string& relativeFolder, bool create, int& fd)
{
    fd = -1;
    int current = open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (current < 0)
        return errno;
    for (const std::string& part : SplitRelativePath(relativeFolder)) {
        // Found only when the walk gets there, so with create set the folders before it have been
        // made already: "a/../b" leaves "a" behind and returns EINVAL.
        if (part == "..") {
            close(current);
            return EINVAL;
        }
        int next = -1;
        int error = OpenFolderAt(current, part, next);
        if (error == ENOENT && create) {
            // EEXIST is no failure, since another process may have made the entry after the first
            // open. The second open then decides, and still refuses a link.
            if (mkdirat(current, part.c_str(), 0777) != 0 && errno != EEXIST) {
                error = errno;
            } else {
                error = OpenFolderAt(current, part, next);
            }
        }
        // Closing the parent before looking at error serves both outcomes: after a failure next is
        // -1 and nothing stays open.
        close(current);
        if (error != 0)
            return error;
        current = next;
    }
    fd = current;
    return 0;
}

int ProbeFolderBelow(const std::string& target, const std::string& relativeFolder, bool& missing)
{
    missing = false;
    int current = open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (current < 0) {
        missing = true;
        return 0;
    }
    for (const std::string& part : SplitRelativePath(relativeFolder)) {
        if (part == "..") {
            close(current);
            return EINVAL;
        }
        int next = -1;
        const int error = OpenFolderAt(current, part, next);
        close(current);
        if (error == ELOOP)
            return ELOOP;
        // Codes such as EACCES also land here, so missing means that the walk could not go on, not
        // strictly that the folder is absent.
        if (error != 0) {
            missing = true;
            return 0;
        }
        current = next;
    }
    close(current);
    return 0;
}

// A negative descriptor is accepted so that callers can close without checking whether the open
// succeeded.
int CloseDescriptor(int fd)
{
    if (fd < 0)
        return 0;
    return close(fd) == 0 ? 0 : errno;
}

int StatAt(int folder, const std::string& name, EntryStatus& status)
{
    // The reset keeps a reused object from carrying over an earlier entry's values. exists also
    // stays false on an error, so the return value has to be looked at first.
    status = EntryStatus();
    struct stat info {};
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    status.exists = true;
    status.isFolder = S_ISDIR(info.st_mode);
    status.isLink = S_ISLNK(info.st_mode);
    status.size = static_cast<int64_t>(info.st_size);
    status.writeTime = static_cast<int64_t>(info.st_mtim.tv_sec);
    return 0;
}

int CreateNewFileAt(int folder, const std::string& name, int& fd)
{
    fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    return fd >= 0 ? 0 : errno;
}

int WriteAll(int fd, const void* data, int64_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, bytes, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A write of 0 bytes sets no errno and makes no progress; without this exit the loop could
        // spin forever.
        if (written == 0)
            return EIO;
        bytes += written;
        size -= written;
    }
    return 0;
}

int SetWriteTimeOf(int fd, int64_t seconds)
{
    struct timespec times[2]{};
    // futimens takes the access time first and the modification time second; UTIME_OMIT in the
    // nanoseconds leaves that entry's time unchanged.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = 0;
    return futimens(fd, times) == 0 ? 0 : errno;
}

int RenameReplaceAt(int folder, const std::string& oldName, const std::string& newName)
{
    return renameat(folder, oldName.c_str(), folder, newName.c_str()) == 0 ? 0 : errno;
}

int RenameNoReplaceAt(int folder, const std::string& oldName, const std::string& newName)
{
    if (RenameAt2(folder, oldName.c_str(), newName.c_str(), 1u /* RENAME_NOREPLACE */) == 0)
        return 0;
    const int error = errno;
    // These two codes mean that the call or its flag is not supported. Others, EEXIST above all,
    // are final answers and must not reach the fallback.
    if (error != ENOSYS && error != EINVAL)
        return error;
    // Without renameat2: a hard link never replaces an existing name.
    if (linkat(folder, oldName.c_str(), folder, newName.c_str(), 0) != 0)
        return errno;
    // For a moment both names refer to the file. If the old one cannot be removed, the new one is
    // taken back, so a failure leaves the old state.
    if (unlinkat(folder, oldName.c_str(), 0) != 0) {
        const int unlinkError = errno;
        unlinkat(folder, newName.c_str(), 0);
        return unlinkError;
    }
    return 0;
}

int UnlinkAt(int folder, const std::string& name)
{
    return unlinkat(folder, name.c_str(), 0) == 0 ? 0 : errno;
}

int RemoveFolderAt(int folder, const std::string& name)
{
    return unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

int DeleteTreeAt(int folder, const std::string& name)
{
    return DeleteTreeBelow(folder, name, 0);
}

int SetModeAt(int folder, const std::string& name, uint32_t mode)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO. Type check and mode change both use this
    // descriptor, so they concern the same file even if the name is replaced meanwhile.
    const int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat info {};
    int result = 0;
    if (fstat(fd, &info) != 0)
        result = errno;
    else if (!S_ISREG(info.st_mode))
        result = EINVAL;
    else if (fchmod(fd, static_cast<mode_t>(mode)) != 0)
        result = errno;
    close(fd);
    return result;
}

int AppendToFile(const std::string& path, const std::string& bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    int result = WriteAll(fd, bytes.data(), static_cast<int64_t>(bytes.size()));
    // close can report a delayed write error, which counts only if the writing itself reported
    // none.
    if (close(fd) != 0 && result == 0)
        result = errno;
    return result;
}

}  // namespace platform
