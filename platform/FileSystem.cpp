/*
 * Wraps POSIX and Linux file calls for status, moves, copies, tree deletion, descriptor I/O,
 * folder listing and mount lookup. Operations that can fail mostly return 0 or an errno value and
 * pass results through reference parameters, so errno is captured before any cleanup call can
 * change it. A move without replacement tries an atomic rename first, then a hard link, and copies
 * only between file systems. Mount text runs from ReadMounts through ParseMounts into MountEntry
 * records, which FindMountOf matches against a path and GetMountKind classifies with the help of
 * the sysfs tree. Apart from the working folder, which belongs to the whole process, state lives
 * in descriptors and in FolderReader's handle.
 */
#include "platform/FileSystem.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

namespace {

// Retries a call that returned -1 with EINTR.
template <typename F>
auto Retry(F f)
{
    for (;;) {
        // The whole callable runs again, so lambdas that compute a pointer or a remaining size see
        // the current values. errno counts only after -1, as a successful call may leave an old
        // value in it.
        auto r = f();
        if (r != -1 || errno != EINTR)
            return r;
    }
}

// Keeps a failure from being returned as 0, which callers read as success.
int ErrnoOr(int fallback)
{
    return errno != 0 ? errno : fallback;
}

// With follow false the link itself is described, not what it points to. The creation time is only
// a request: stx_mask tells whether the file system supplied it.
bool StatxOf(const char* path, bool follow, struct statx& sx)
{
    int flags = AT_STATX_SYNC_AS_STAT | (follow ? 0 : AT_SYMLINK_NOFOLLOW);
    return statx(AT_FDCWD, path, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0;
}

void TakeStatx(const struct statx& sx, FileStatus& status)
{
    status.mode = sx.stx_mode;
    status.size = static_cast<int64_t>(sx.stx_size);
    status.writeTime = sx.stx_mtime.tv_sec;
    status.accessTime = sx.stx_atime.tv_sec;
    // Without a recorded creation time the last write time stands in for it.
    status.creationTime = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
    status.isFolder = S_ISDIR(sx.stx_mode);
    status.isRegular = S_ISREG(sx.stx_mode);
}

// Owns one descriptor and closes it at the end of the scope. Copying is disabled, since two owners
// would close the same number twice, and the second close could hit a file opened in between. In a
// "return errno" the value is taken before the destructor closes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor()
    {
        // 0 is a valid descriptor; only negative values mean that nothing is held.
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    // Hands the descriptor to the caller, who must close it; the destructor then does nothing.
    int Release()
    {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// Carries on after partial writes until the whole block is out. On an error, an unknown leading
// part may already be in the file.
int WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t n = Retry([&] { return ::write(fd, data, size); });
        if (n < 0)
            return errno;
        // A write of 0 bytes would make the loop spin without progress, so it counts as an I/O
        // error.
        if (n == 0)
            return EIO;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

// Adds a slash only where one is needed: "a" and "b" give "a/b", "/" and "b" give "/b", and an
// empty folder gives just "b".
std::string JoinBytes(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// Names of a folder, read completely before anything in it changes.
int ReadNames(int dirFd, std::vector<std::string>& names)
{
    // fdopendir takes over its descriptor and closedir closes it, so a duplicate is used and dirFd
    // stays open for the caller's later calls. Duplicates share one read position, hence the
    // rewind before reading.
    int dup = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (dup < 0)
        return errno;
    DIR* dir = ::fdopendir(dup);
    if (dir == nullptr) {
        int e = errno;
        ::close(dup);
        return e;
    }
    ::rewinddir(dir);
    int result = 0;
    for (;;) {
        // readdir returns null both at the end and on an error; only a cleared errno tells the two
        // apart.
        errno = 0;
        struct dirent* d = ::readdir(dir);
        if (d == nullptr) {
            result = errno;
            break;
        }
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0)
            continue;
        names.emplace_back(d->d_name);
    }
    ::closedir(dir);
    return result;
}

// Empties a folder depth first and stops at the first failure; what was deleted before that stays
// deleted. The calls work by name relative to dirFd, and dirPath serves only to build failedPath.
// Every nested level keeps a descriptor open until its own folder has been removed.
int DeleteContents(int dirFd, const std::string& dirPath, std::string& failedPath, bool& failedIsFolder)
{
    std::vector<std::string> names;
    if (int e = ReadNames(dirFd, names); e != 0) {
        failedPath = dirPath;
        failedIsFolder = true;
        return e;
    }
    for (const std::string& name : names) {
        std::string path = JoinBytes(dirPath, name);
        struct stat st;
        // Links are not followed, so a link to a folder falls into the plain unlink branch and its
        // target is left alone.
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue;  // gone meanwhile
            failedPath = path;
            failedIsFolder = false;
            return errno;
        }
        if (S_ISDIR(st.st_mode)) {
            // O_NOFOLLOW covers the gap since fstatat: if the folder has been swapped for a link,
            // the open fails instead of descending into the link's target.
            int sub =
                Retry([&] { return ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
            if (sub < 0) {
                failedPath = path;
                failedIsFolder = true;
                return errno;
            }
            Descriptor guard(sub);
            // The recursive call has already set the failure details for the deeper entry, so they
            // are passed up untouched.
            if (int e = DeleteContents(sub, path, failedPath, failedIsFolder); e != 0)
                return e;
            if (::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0) {
                failedPath = path;
                failedIsFolder = true;
                return errno;
            }
        } else if (::unlinkat(dirFd, name.c_str(), 0) != 0) {
            failedPath = path;
            failedIsFolder = false;
            return errno;
        }
    }
    return 0;
}

// Reads until no more data comes instead of asking for the size first. A file that cannot be
// opened gives the same empty text as an empty one.
std::string ReadSmallFile(const std::string& path)
{
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rbe");
    if (f == nullptr)
        return text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    std::fclose(f);
    return text;
}

// Resolves links and dot parts through realpath, which needs the path to exist; an empty result
// means failure. With a null buffer realpath allocates the result, so it must be freed here.
std::string RealPath(const std::string& path)
{
    char* r = ::realpath(path.c_str(), nullptr);
    if (r == nullptr)
        return std::string();
    std::string s(r);
    std::free(r);
    return s;
}

// "/dev/sda1" gives "sda1"; a path ending in a slash gives an empty name.
std::string BaseName(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "/a/b" gives "/a", "/a" gives "/", and a bare name gives an empty string.
std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool PathExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Reads "<folder>/removable" as 0 or 1; -1 when absent.
int ReadRemovable(const std::string& folder)
{
    std::string text = ReadSmallFile(folder + "/removable");
    // An empty file counts as absent too, which also keeps text[0] meaningful below.
    if (text.empty())
        return -1;
    return text[0] == '1' ? 1 : 0;
}

}  // namespace

// ----- status -----------------------------------------------------------------------------

int GetFileStatus(const std::string& path, FileStatus& status)
{
    // Reset first, so a failure leaves default values rather than those of an earlier path.
    status = FileStatus();
    // The entry itself is examined before its target, because only the unfollowed call can show
    // that it is a link. For a link that resolves, isLink stays true while mode, size and times
    // come from the target.
    struct statx own;
    if (!StatxOf(path.c_str(), false, own))
        return ErrnoOr(ENOENT);
    status.exists = true;
    status.isLink = S_ISLNK(own.stx_mode);
    if (!status.isLink) {
        TakeStatx(own, status);
        return 0;
    }
    struct statx target;
    if (StatxOf(path.c_str(), true, target)) {
        TakeStatx(target, status);
    } else {
        // A dangling link: it exists, as neither file nor folder; its own times stand.
        TakeStatx(own, status);
        status.isFolder = false;
        status.isRegular = false;
        status.isDanglingLink = true;
    }
    return 0;
}

// A null pointer leaves that time unchanged: UTIME_OMIT in the nanosecond field makes the kernel
// ignore the seconds. The order is fixed by utimensat, access time first and write time second.
// Links are followed.
int SetFileTimes(const std::string& path, const int64_t* writeTime, const int64_t* accessTime)
{
    struct timespec times[2];
    times[0].tv_sec = accessTime != nullptr ? static_cast<time_t>(*accessTime) : 0;
    times[0].tv_nsec = accessTime != nullptr ? 0 : UTIME_OMIT;
    times[1].tv_sec = writeTime != nullptr ? static_cast<time_t>(*writeTime) : 0;
    times[1].tv_nsec = writeTime != nullptr ? 0 : UTIME_OMIT;
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        return errno;
    return 0;
}

// Opens the file rather than only asking for its status, so a file without read permission gives
// -1, as do a folder and a missing path.
int64_t GetFileSize(const std::string& path)
{
    int fd = Retry([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
    if (fd < 0)
        return -1;
    Descriptor guard(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))
        return -1;
    return static_cast<int64_t>(st.st_size);
}

// ----- single-step changes ----------------------------------------------------------------

int CreateFolder(const std::string& path)
{
    // The process umask reduces this mode: with 022 the folder gets 0755.
    return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
}

int DeleteFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

int RemoveFolder(const std::string& path)
{
    if (::rmdir(path.c_str()) == 0)
        return 0;
    // Kept because the lstat and stat below overwrite errno; it is still the answer when the path
    // is no link to a folder.
    int e = errno;
    if (e == ENOTDIR) {
        // A link that leads to a folder is removed as a link, the folder it names stays.
        struct stat own, target;
        if (::lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode) && ::stat(path.c_str(), &target) == 0 &&
            S_ISDIR(target.st_mode))
            return ::unlink(path.c_str()) == 0 ? 0 : errno;
    }
    return e;
}

namespace {

// Replaces a rename where the kernel cannot cross file systems: create the new entry, then delete
// the old one. Both CreateSymLink and CopyFileData refuse an existing target, so the promise not
// to replace anything still holds.
int MoveAcrossFileSystems(const std::string& oldPath, const std::string& newPath)
{
    struct stat st;
    if (::lstat(oldPath.c_str(), &st) != 0)
        return errno;
    if (S_ISLNK(st.st_mode)) {
        std::string target;
        if (int e = ReadLink(oldPath, target); e != 0)
            return e;
        if (int e = CreateSymLink(target, newPath); e != 0)
            return e;
    } else if (S_ISREG(st.st_mode)) {
        if (int e = CopyFileData(oldPath, newPath, true); e != 0)
            return e;
    } else {
        return EXDEV;  // folders and special files do not move between file systems
    }
    // If the old entry cannot be removed, the new one is taken back, so that the failed move does
    // not leave two.
    if (::unlink(oldPath.c_str()) != 0) {
        int e = errno;
        ::unlink(newPath.c_str());
        return e;
    }
    return 0;
}

}  // namespace

// Moves a path but fails with EEXIST when the new name is taken. The kernel's own no-replace
// rename is tried first since it checks and renames in one step; the rest serves file systems
// without that support and moves between file systems.
int RenameNoReplace(const std::string& oldPath, const std::string& newPath)
{
    if (::renameat2(AT_FDCWD, oldPath.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    int e = errno;
    if (e == EXDEV)
        return MoveAcrossFileSystems(oldPath, newPath);
    // These three codes can mean that the flag is not supported. Others, such as EEXIST, are real
    // answers. EINVAL also arises when a folder is moved into itself; the plain rename below then
    // reports it again.
    if (e != EINVAL && e != ENOSYS && e != EOPNOTSUPP)
        return e;
    // The file system has no RENAME_NOREPLACE: a hard link fails on an existing target.
    struct stat st;
    if (::lstat(oldPath.c_str(), &st) != 0)
        return errno;
    // Folders cannot be hard linked, so the new name is looked up first. lstat makes a dangling
    // link count as taken too.
    if (S_ISDIR(st.st_mode)) {
        struct stat existing;
        if (::lstat(newPath.c_str(), &existing) == 0)
            return EEXIST;
        return ::rename(oldPath.c_str(), newPath.c_str()) == 0 ? 0 : errno;
    }
    // link refuses an existing name by itself, so no separate check is needed. Until the unlink
    // below, the file is reachable under both names.
    if (::link(oldPath.c_str(), newPath.c_str()) != 0) {
        e = errno;
        return e == EXDEV ? MoveAcrossFileSystems(oldPath, newPath) : e;
    }
    if (::unlink(oldPath.c_str()) != 0) {
        e = errno;
        ::unlink(newPath.c_str());
        return e;
    }
    return 0;
}

// Replaces an existing target in one step. There is no copying fallback here: between file systems
// the caller gets EXDEV.
int RenameReplace(const std::string& oldPath, const std::string& newPath)
{
    return ::rename(oldPath.c_str(), newPath.c_str()) == 0 ? 0 : errno;
}

// Copies content and permission bits, and optionally times, into a file that must not exist yet.
// Failures before the target is opened return directly; later ones are gathered in result so that
// the target is closed and deleted at the end.
int CopyFileData(const std::string& source, const std::string& target, bool keepTimes)
{
    int in = Retry([&] { return ::open(source.c_str(), O_RDONLY | O_CLOEXEC); });
    if (in < 0)
        return errno;
    Descriptor inGuard(in);
    struct stat st;
    if (::fstat(in, &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    int out = Retry([&] {
        // The mask drops the file type and keeps the permission bits: 0100644 becomes 0644. With
        // O_EXCL an existing target gives EEXIST and returns before the cleanup, so it is never
        // the file deleted there.
        return ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 07777);
    });
    if (out < 0)
        return errno;
    int result = 0;
    {
        std::vector<char> buffer(65536);
        for (;;) {
            ssize_t n = Retry([&] { return ::read(in, buffer.data(), buffer.size()); });
            if (n < 0) {
                result = errno;
                break;
            }
            if (n == 0)
                break;
            // read may deliver less than a full buffer, so only the n bytes received are written.
            if ((result = WriteAll(out, buffer.data(), static_cast<size_t>(n))) != 0)
                break;
        }
    }
    // Set again because the umask may have removed bits from the mode given to open.
    if (result == 0 && ::fchmod(out, st.st_mode & 07777) != 0)
        result = errno;
    // This must follow the last write, since writing sets the modification time anew.
    if (result == 0 && keepTimes) {
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        if (::futimens(out, times) != 0)
            result = errno;
    }
    // Flushing comes after mode and times so that they are covered as well, and its failure still
    // counts as a failed copy.
    if (result == 0 && ::fsync(out) != 0)
        result = errno;
    // close runs in every case, but its error is reported only if nothing failed earlier.
    if (::close(out) != 0 && result == 0)
        result = errno;
    if (result != 0)
        ::unlink(target.c_str());
    return result;
}

int ReadLink(const std::string& path, std::string& target)
{
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return errno;
        // readlink cuts a long target without an error and adds no terminating zero. A completely
        // filled buffer may therefore be a cut one: a target of exactly 256 bytes is read again
        // with 512.
        if (static_cast<size_t>(n) < buffer.size()) {
            target.assign(buffer.data(), static_cast<size_t>(n));
            return 0;
        }
        buffer.resize(buffer.size() * 2);
    }
}

int CreateSymLink(const std::string& target, const std::string& linkPath)
{
    return ::symlink(target.c_str(), linkPath.c_str()) == 0 ? 0 : errno;
}

// Removes a file, a link or a whole folder. On failure failedPath names the entry that stopped the
// work, and failedIsFolder tells whether it was being handled as a folder.
int DeleteTree(const std::string& path, std::string& failedPath, bool& failedIsFolder)
{
    failedPath.clear();
    failedIsFolder = false;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        // A file, a link (also to a folder) or nothing: one unlink reports it.
        if (::unlink(path.c_str()) == 0)
            return 0;
        failedPath = path;
        return errno;
    }
    int fd = Retry([&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
    if (fd < 0) {
        failedPath = path;
        failedIsFolder = true;
        return errno;
    }
    {
        // The block ends before the rmdir, so the folder's descriptor is closed by then.
        Descriptor guard(fd);
        if (int e = DeleteContents(fd, path, failedPath, failedIsFolder); e != 0)
            return e;
    }
    if (::rmdir(path.c_str()) != 0) {
        failedPath = path;
        failedIsFolder = true;
        return errno;
    }
    return 0;
}

// Flushes the folder's own entries, which syncing a file inside it does not guarantee; this is
// what makes a creation or rename in it durable. An empty path means the working folder.
int SyncFolder(const std::string& path)
{
    int fd = Retry([&] { return ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0)
        return errno;
    Descriptor guard(fd);
    return ::fsync(fd) == 0 ? 0 : errno;
}

// ----- working folder ---------------------------------------------------------------------

int GetCurrentFolder(std::string& path)
{
    std::vector<char> buffer(512);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
            path.assign(buffer.data());
            return 0;
        }
        // ERANGE only says that the buffer is too small, so it is doubled, from 512 to 1024 and so
        // on; other errors end the search.
        if (errno != ERANGE)
            return errno;
        buffer.resize(buffer.size() * 2);
    }
}

// Affects the whole process: relative paths used by other threads resolve differently from then
// on.
int SetCurrentFolder(const std::string& path)
{
    return ::chdir(path.c_str()) == 0 ? 0 : errno;
}

// ----- descriptors ------------------------------------------------------------------------

int OpenFile(const std::string& path, int flags, int& fd)
{
    // fd stays -1 on every failure, so a caller never sees a descriptor that it must not use.
    fd = -1;
    int r;
    if (flags & OpenCreate) {
        // Whatever stands at the path (a file or a planted link) goes first; the new file must
        // then be made by this call, never reached through a link.
        ::unlink(path.c_str());
        // O_EXCL makes the open fail with EEXIST if something appears at the path after the
        // unlink. This branch is always read and write, whatever the access flags say.
        r = Retry([&] { return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666); });
    } else {
        const int noFollow = (flags & OpenNoFollow) ? O_NOFOLLOW : 0;
        const int access = (flags & OpenWrite) ? O_RDWR : O_RDONLY;
        r = Retry([&] { return ::open(path.c_str(), access | noFollow | O_CLOEXEC); });
    }
    if (r < 0)
        return errno;
    struct stat st;
    // Opening a folder read-only succeeds on Linux, so it has to be refused here.
    if (::fstat(r, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(r);
        return EISDIR;
    }
    fd = r;
    return 0;
}

// Not wrapped in Retry: Linux releases the descriptor even when close reports EINTR, and a second
// close could hit another thread's new file.
int CloseFile(int fd)
{
    return ::close(fd) == 0 ? 0 : errno;
}

// Fills the buffer over as many reads as needed. Reaching the end of the file is no error: the
// result is 0 with count below size. After an error count tells how much arrived before it. pread
// leaves the file position alone, so threads can share the descriptor.
int ReadAt(int fd, void* data, int64_t size, int64_t offset, int64_t& count)
{
    count = 0;
    char* p = static_cast<char*>(data);
    while (count < size) {
        ssize_t n = Retry([&] {
            return ::pread(fd, p + count, static_cast<size_t>(size - count), static_cast<off_t>(offset + count));
        });
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        count += n;
    }
    return 0;
}

int WriteAt(int fd, const void* data, int64_t size, int64_t offset)
{
    const char* p = static_cast<const char*>(data);
    int64_t done = 0;
    while (done < size) {
        ssize_t n = Retry([&] {
            return ::pwrite(fd, p + done, static_cast<size_t>(size - done), static_cast<off_t>(offset + done));
        });
        if (n < 0)
            return errno;
        // Treated as an error because repeating a write that makes no progress would never end.
        if (n == 0)
            return EIO;
        done += n;
    }
    return 0;
}

int GetDescriptorSize(int fd, int64_t& size)
{
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        size = -1;
        return errno;
    }
    size = static_cast<int64_t>(st.st_size);
    return 0;
}

// Collects the values by which a regular file can be recognised again: device and inode say which
// file it is, while size and the two times reveal a change to it. On failure identity keeps its
// default values.
int GetDescriptorIdentity(int fd, FileIdentity& identity)
{
    identity = FileIdentity();
    struct statx sx;
    // AT_EMPTY_PATH makes statx describe fd itself, so a rename of the path in the meantime does
    // not matter.
    if (statx(fd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS, &sx) != 0)
        return errno;
    if (!S_ISREG(sx.stx_mode))
        return EINVAL;
    const auto nanoseconds = [](const struct statx_timestamp& t) {
        // Joins both parts into one number: 5 seconds and 7 nanoseconds become 5000000007.
        return static_cast<int64_t>(t.tv_sec) * 1000000000 + static_cast<int64_t>(t.tv_nsec);
    };
    identity.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    identity.inode = sx.stx_ino;
    identity.size = static_cast<int64_t>(sx.stx_size);
    identity.changeNanoseconds = nanoseconds(sx.stx_ctime);
    identity.writeNanoseconds = nanoseconds(sx.stx_mtime);
    return 0;
}

int GetPathIdentity(const std::string& path, FileIdentity& identity)
{
    identity = FileIdentity();
    int fd = -1;
    if (int error = OpenFile(path, OpenRead, fd); error != 0)
        return error;
    // Taken from the open descriptor, so all fields describe the same file even if the path is
    // replaced meanwhile.
    const int result = GetDescriptorIdentity(fd, identity);
    CloseFile(fd);
    return result;
}

int Truncate(int fd, int64_t size)
{
    // A size beyond the current end extends the file, and the new part reads as zeros.
    return Retry([&] { return ::ftruncate(fd, static_cast<off_t>(size)); }) == 0 ? 0 : errno;
}

int SyncFile(int fd)
{
    return ::fsync(fd) == 0 ? 0 : errno;
}

// Allocates disk blocks ahead of the writes while the reported file size stays the same. File
// systems without this feature answer with an error that the caller receives.
int ReserveFileSpace(int fd, int64_t offset, int64_t length)
{
    return Retry([&] {
               return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset), static_cast<off_t>(length));
           }) == 0
               ? 0
               : errno;
}

// ----- folder listing ---------------------------------------------------------------------

FolderReader::~FolderReader()
{
    Close();
}

int FolderReader::Open(const std::string& path)
{
    // Closing first lets one reader be used for several folders in turn without leaking a handle.
    Close();
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr)
        return errno;
    handle_ = dir;
    path_ = path;
    return 0;
}

// Delivers one entry per call, in the order of the file system and without "." and "..". False
// means the end, a read error or a reader that is not open; these are not told apart.
bool FolderReader::Next(FolderEntry& entry)
{
    DIR* dir = static_cast<DIR*>(handle_);
    if (dir == nullptr)
        return false;
    for (;;) {
        struct dirent* d = ::readdir(dir);
        if (d == nullptr)
            return false;
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0)
            continue;
        entry.name = d->d_name;
        entry.isFolder = false;
        entry.isLink = false;
        unsigned char type = d->d_type;
        // Some file systems do not fill in the type, so it is looked up here. If that fails, the
        // entry is still returned, with both flags false.
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(::dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISLNK(st.st_mode) ? DT_LNK : S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
        }
        if (type == DT_DIR) {
            entry.isFolder = true;
        } else if (type == DT_LNK) {
            entry.isLink = true;
            struct stat st;
            // Follows the link: one that leads to a folder gets both flags, a dangling one only
            // isLink.
            entry.isFolder = ::fstatat(::dirfd(dir), d->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        return true;
    }
}

void FolderReader::Close()
{
    if (handle_ != nullptr) {
        ::closedir(static_cast<DIR*>(handle_));
        // Cleared so that a second Close, or the destructor after it, does nothing.
        handle_ = nullptr;
    }
}

// ----- mounts and volumes -----------------------------------------------------------------

namespace {

// Mount tables write blanks and similar bytes as a backslash and three octal digits: "\040" is 4 *
// 8 = 32, a space. Sequences that do not fit this form are copied unchanged.
std::string UnescapeMountField(const std::string& field)
{
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        char c = field[i];
        // The first digit ends at 3 so that the value fits a byte: "\377" is 255.
        if (c == '\\' && i + 3 < field.size() + 0 && field[i + 1] >= '0' && field[i + 1] <= '3' &&
            field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// A line feed at the end adds no empty line, while empty lines in between are kept: "a\n\nb\n"
// gives "a", "" and "b".
std::vector<std::string> SplitTextLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

std::vector<MountEntry> ParseMounts(const std::string& text)
{
    std::vector<MountEntry> mounts;
    for (const std::string& line : SplitTextLines(text)) {
        std::vector<std::string> fields;
        size_t i = 0;
        // Only device, mount point and type are needed, so splitting stops after three fields.
        while (i < line.size() && fields.size() < 3) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
                ++i;
            size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                ++i;
            if (i > start)
                fields.push_back(line.substr(start, i - start));
        }
        if (fields.size() < 3)
            continue;
        MountEntry m;
        // Decoding must wait until the line is split; a decoded space inside a mount point would
        // otherwise divide the field.
        m.device = UnescapeMountField(fields[0]);
        m.mountPoint = UnescapeMountField(fields[1]);
        m.fsType = UnescapeMountField(fields[2]);
        mounts.push_back(std::move(m));
    }
    return mounts;
}

std::vector<MountEntry> ReadMounts(const std::string& file)
{
    return ParseMounts(ReadSmallFile(file));
}

bool IsNetworkFileSystem(const std::string& fsType)
{
    static const char* const kinds[] = {"nfs", "nfs4", "cifs", "smb2", "smb3", "smbfs", "fuse.sshfs"};
    for (const char* k : kinds)
        if (fsType == k)
            return true;
    return false;
}

bool IsBlockDeviceMount(const MountEntry& mount)
{
    // Names such as "tmpfs" or "server:/share" fail here without touching the file system.
    if (mount.device.compare(0, 5, "/dev/") != 0)
        return false;
    struct stat st;
    if (::stat(mount.device.c_str(), &st) == 0)
        return S_ISBLK(st.st_mode);
    // Inside a container the device node may be missing; the name still tells.
    return true;
}

// Resolves the longest existing leading part of a path and appends the rest as written. If only
// "/a" exists, "/a/b/c" first moves "c" and then "b" to the tail, resolves "/a" and returns "/a"
// plus "/b/c".
std::string ResolveExisting(const std::string& path)
{
    std::string head = path;
    std::string tail;
    for (;;) {
        if (head.empty()) {
            // A relative path of which nothing exists: it lies below the working folder.
            std::string cwd;
            if (GetCurrentFolder(cwd) != 0)
                return path;
            return tail.empty() ? cwd : JoinBytes(cwd, tail);
        }
        std::string real = RealPath(head);
        if (!real.empty())
            return tail.empty() ? real : JoinBytes(real, tail);
        size_t slash = head.rfind('/');
        std::string last;
        if (slash == std::string::npos) {
            last = head;
            head.clear();
        } else if (slash == 0) {
            // Even the root could not be resolved, so nothing is left to cut off and the path goes
            // back unchanged.
            if (head == "/")
                return path;
            last = head.substr(1);
            // assign(1, '/') rather than = "/": g++ 12 at -O3 reports a false -Wrestrict overlap
            // inside std::string's copy from a literal here.
            head.assign(1, '/');
        } else {
            last = head.substr(slash + 1);
            head.resize(slash);
        }
        tail = tail.empty() ? last : last + "/" + tail;
    }
}

// Picks the longest mount point that contains the path, by comparing text alone; links in the path
// are not resolved here. Without a match mount is left untouched.
bool FindMountOf(const std::vector<MountEntry>& mounts, const std::string& path, MountEntry& mount)
{
    size_t bestLength = 0;
    bool found = false;
    for (const MountEntry& m : mounts) {
        const std::string& mp = m.mountPoint;
        bool holds;
        if (mp == "/")
            holds = !path.empty() && path[0] == '/';
        else
            holds = path.compare(0, mp.size(), mp) == 0 && (path.size() == mp.size() || path[mp.size()] == '/');
        // With equal lengths the later entry wins, as a later mount on the same folder covers the
        // earlier one.
        if (holds && (!found || mp.size() >= bestLength)) {
            bestLength = mp.size();
            mount = m;
            found = true;
        }
    }
    return found;
}

bool IsMountPoint(const std::string& path)
{
    struct stat own;
    struct stat parent;
    if (path.empty() || ::stat(path.c_str(), &own) != 0 || !S_ISDIR(own.st_mode))
        return false;
    if (::stat((path + "/..").c_str(), &parent) != 0)
        return false;
    // A different device means that another file system starts here. The same inode on the same
    // device means the root, whose ".." is the root itself.
    return own.st_dev != parent.st_dev || own.st_ino == parent.st_ino;
}

// Decides by file system type first, because network and memory file systems have no block device
// to inspect. Only for block devices is the removable flag read from below sysRoot.
int GetMountKind(const MountEntry& mount, const std::string& sysRoot)
{
    const std::string& t = mount.fsType;
    if (IsNetworkFileSystem(t))
        return DriveNetwork;
    if (t == "iso9660" || t == "udf")
        return DriveCdRom;
    if (t == "tmpfs" || t == "ramfs")
        return DriveRamDisk;
    if (!IsBlockDeviceMount(mount))
        return DriveOther;
    // Device names may be links, while sysfs lists the kernel's name, so the link is resolved
    // first; if that fails, the name stays as given.
    std::string device = RealPath(mount.device);
    if (device.empty())
        device = mount.device;
    std::string name = BaseName(device);
    int removable = ReadRemovable(sysRoot + "/block/" + name);
    if (removable < 0) {
        // A partition: its disk is the folder above it in the device tree.
        std::string cls = sysRoot + "/class/block/" + name;
        // For "sda1" there is no entry directly under block, but class/block/sda1 resolves to a
        // folder inside that of "sda", where the flag is kept.
        if (PathExists(cls + "/partition")) {
            std::string real = RealPath(cls);
            if (!real.empty())
                removable = ReadRemovable(FolderOf(real));
        }
    }
    // A flag that could not be read (-1) counts as fixed.
    return removable == 1 ? DriveRemovable : DriveFixed;
}

int GetVolumeSpace(const std::string& path, VolumeSpace& space)
{
    space = VolumeSpace();
    struct statvfs v;
    if (::statvfs(path.c_str(), &v) != 0)
        return errno;
    // statvfs counts blocks in fragment units, with f_bsize as the fallback when none is given.
    // 1000 blocks of 4096 bytes make 4096000 bytes.
    uint64_t unit = v.f_frsize != 0 ? v.f_frsize : v.f_bsize;
    space.totalBytes = static_cast<uint64_t>(v.f_blocks) * unit;
    // f_bavail leaves out blocks reserved for privileged users, so this is the space an ordinary
    // process can fill.
    space.freeBytes = static_cast<uint64_t>(v.f_bavail) * unit;
    return 0;
}

// Searches the label links for the one that resolves to the same device node; the link's name is
// the label. An empty result stands for no label as well as for a failed lookup.
std::string GetVolumeLabel(const std::string& device)
{
    std::string real = RealPath(device);
    if (real.empty())
        return std::string();
    const std::string folder = "/dev/disk/by-label";
    FolderReader reader;
    if (reader.Open(folder) != 0)
        return std::string();
    FolderEntry entry;
    while (reader.Next(entry)) {
        if (RealPath(folder + "/" + entry.name) != real)
            continue;
        // udev writes unsafe bytes as \xHH.
        std::string label;
        const std::string& n = entry.name;
        for (size_t i = 0; i < n.size(); ++i) {
            if (n[i] == '\\' && i + 3 < n.size() && n[i + 1] == 'x' &&
                std::isxdigit(static_cast<unsigned char>(n[i + 2])) &&
                std::isxdigit(static_cast<unsigned char>(n[i + 3]))) {
                // "My\x20Disk" yields byte 32 here and so "My Disk"; skipping 3 more characters
                // passes over the rest of the sequence.
                label += static_cast<char>(std::strtol(n.substr(i + 2, 2).c_str(), nullptr, 16));
                i += 3;
            } else {
                label += n[i];
            }
        }
        return label;
    }
    return std::string();
}

}  // namespace platform
