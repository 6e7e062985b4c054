#pragma once
// File-system calls on raw byte paths (the bytes the kernel sees). Every call that can fail
// returns 0 on success or the errno value of the failed system call, so the caller can build
// its message from the saved error code. Nothing here throws.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// ----- status -----------------------------------------------------------------------------

struct FileStatus {
    bool exists = false;          // the path itself exists (a dangling link counts)
    bool isFolder = false;        // the path, links followed, is a directory
    bool isRegular = false;       // the path, links followed, is a regular file
    bool isLink = false;          // the path itself is a symbolic link
    bool isDanglingLink = false;  // a link whose target cannot be reached
    int64_t size = 0;             // size of what the path names, links followed
    uint32_t mode = 0;            // st_mode of what the path names (links followed when they resolve)
    // Times in seconds since 1970-01-01 UTC, links followed.
    int64_t creationTime = 0;  // birth time when the file system records it, else last write
    int64_t writeTime = 0;
    int64_t accessTime = 0;
};

// Fills status for path. Returns 0 when the path exists (also as a dangling link), else errno.
int GetFileStatus(const std::string& path, FileStatus& status);

// Sets last write and/or last access time (seconds since 1970 UTC); a null pointer leaves that
// time unchanged. Links are followed. Returns 0 or errno.
int SetFileTimes(const std::string& path, const int64_t* writeTime, const int64_t* accessTime);

// Size of a file opened for reading; -1 when it cannot be opened or is a folder.
int64_t GetFileSize(const std::string& path);

// ----- single-step changes ----------------------------------------------------------------

int CreateFolder(const std::string& path);  // mkdir 0777 (umask applies)
int DeleteFile(const std::string& path);    // unlink (a link is removed, not its target)
int RemoveFolder(const std::string& path);  // rmdir; a link to a folder is unlinked
// Renames without ever replacing an existing target: renameat2(RENAME_NOREPLACE), falling back
// to link + unlink where the file system lacks it. Across file systems a file (or a link) is
// copied and the original deleted; a folder fails with EXDEV.
int RenameNoReplace(const std::string& oldPath, const std::string& newPath);
// Plain rename(2) that replaces an existing target atomically (safe writes).
int RenameReplace(const std::string& oldPath, const std::string& newPath);
// Copies a regular file's bytes and permission bits to a target that must not exist yet
// (O_CREAT|O_EXCL|O_NOFOLLOW); the data is flushed and the close checked. A partial target is
// removed on failure. keepTimes also copies last write and access times.
int CopyFileData(const std::string& source, const std::string& target, bool keepTimes);
int ReadLink(const std::string& path, std::string& target);
int CreateSymLink(const std::string& target, const std::string& linkPath);
// Deletes a folder with everything in it, or a single file or link, through descriptors
// (openat O_NOFOLLOW|O_DIRECTORY, unlinkat): links are removed, never entered. On failure
// failedPath names the entry that could not be removed and failedIsFolder tells whether it was
// a folder (rmdir) or not (unlink).
int DeleteTree(const std::string& path, std::string& failedPath, bool& failedIsFolder);
int SyncFolder(const std::string& path);  // fsync of a folder (after a rename)

// ----- working folder ---------------------------------------------------------------------

int GetCurrentFolder(std::string& path);
int SetCurrentFolder(const std::string& path);

// ----- descriptors ------------------------------------------------------------------------

// Opening flags as the file stream uses them: 1 read only, 2 read and write (existing file),
// 6 (2 and 4) unlink any existing entry, then create a new file O_RDWR|O_CREAT|O_EXCL|O_NOFOLLOW
// (so a planted link is replaced by a regular file, never followed). Always O_CLOEXEC.
// OpenNoFollow (8) with 1 or 2: a symbolic link at the path fails with ELOOP instead of being
// followed (for a target that must be the file itself, such as a download being resumed).
enum : int { OpenRead = 1, OpenWrite = 2, OpenCreate = 4, OpenNoFollow = 8 };
int OpenFile(const std::string& path, int flags, int& fd);
int CloseFile(int fd);
// Reads/writes at an offset; count is what was transferred (short only at the end of the file
// for a read). Interrupted calls are retried.
int ReadAt(int fd, void* data, int64_t size, int64_t offset, int64_t& count);
int WriteAt(int fd, const void* data, int64_t size, int64_t offset);
int GetDescriptorSize(int fd, int64_t& size);

// One state of an open regular file's content: which file it is (device and inode), its size,
// and the kernel's change and modification times to the nanosecond. A write, a truncation, a
// change of the times or a replacement of the file gives another identity. Where the kernel
// gives changes fine-grained stamps (Linux 6.13 on, for ext4, XFS, Btrfs and tmpfs), a query of
// the times (this call) makes the next change get a stamp of its own, so an identity taken after
// one's own last write differs after any later write; an older kernel stamps by its clock tick,
// and a write within the tick of the last one can keep the times.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = -1;
    int64_t changeNanoseconds = 0;
    int64_t writeNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};
// Fills identity for a regular file opened as fd; EINVAL for anything else.
int GetDescriptorIdentity(int fd, FileIdentity& identity);
// The same for the file at path (links followed), opened for reading for the query.
int GetPathIdentity(const std::string& path, FileIdentity& identity);
int Truncate(int fd, int64_t size);
int SyncFile(int fd);
// Sets aside the file's blocks for length bytes from offset without changing its size, so that
// later writes there cannot fail for want of room; an errno (EOPNOTSUPP where the file system
// cannot, ENOSPC where the room is already gone) otherwise.
int ReserveFileSpace(int fd, int64_t offset, int64_t length);

// ----- folder listing ---------------------------------------------------------------------

struct FolderEntry {
    std::string name;
    bool isFolder = false;  // a folder, or a link that leads to a folder
    bool isLink = false;    // the entry itself is a symbolic link
};

// Lists one folder; "." and ".." are never returned. Entries come in the order the kernel
// gives them.
class FolderReader {
public:
    FolderReader() = default;
    ~FolderReader();
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    int Open(const std::string& path);  // 0 or errno (ENOTDIR for a file)
    bool Next(FolderEntry& entry);      // false after the last entry (or a read error)
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }

private:
    void* handle_ = nullptr;  // DIR*
    std::string path_;
};

// ----- text of system files ---------------------------------------------------------------

// The lines of a text, split at '\n': a last line without one counts, a final '\n' adds no
// empty line after it, and an empty text has no lines.
std::vector<std::string> SplitTextLines(const std::string& text);

// ----- mounts and volumes -----------------------------------------------------------------

struct MountEntry {
    std::string device;
    std::string mountPoint;
    std::string fsType;
};

// Parses the text of /proc/self/mounts (octal escapes such as \040 are decoded).
std::vector<MountEntry> ParseMounts(const std::string& text);
// Reads and parses a mounts file; empty when it cannot be read.
std::vector<MountEntry> ReadMounts(const std::string& file = "/proc/self/mounts");

bool IsNetworkFileSystem(const std::string& fsType);
// A mount whose source is a block device (a "/dev/..." path that is a block device).
bool IsBlockDeviceMount(const MountEntry& mount);

// Drive kinds, numbered as DriveKind of the core.
enum : int { DriveFixed = 0, DriveRemovable = 1, DriveNetwork = 2, DriveCdRom = 3, DriveRamDisk = 4, DriveOther = 5 };

// The real path of path when it exists; otherwise the real path of its deepest existing ancestor
// followed by the rest (so the mount of a path not created yet can be found).
std::string ResolveExisting(const std::string& path);
// The mount that holds path (the longest mount point that contains it; the last one listed wins
// among equal ones). Returns false when none does.
bool FindMountOf(const std::vector<MountEntry>& mounts, const std::string& path, MountEntry& mount);
// True when path (links followed) is a folder on which a file system is mounted: its device
// differs from that of its parent ("path/.."), or it is its own parent ("/"). Costs two stat calls.
bool IsMountPoint(const std::string& path);
// The kind of a mount: network types, CD-ROM (iso9660, udf), RAM disk (tmpfs, ramfs),
// removable block devices (sysRoot + "/block/<disk>/removable" is 1), other block devices fixed,
// anything else other.
int GetMountKind(const MountEntry& mount, const std::string& sysRoot = "/sys");

struct VolumeSpace {
    uint64_t totalBytes = 0;
    uint64_t freeBytes = 0;  // available to an unprivileged user
};
int GetVolumeSpace(const std::string& path, VolumeSpace& space);
// The file-system label of a block device from /dev/disk/by-label; empty when it has none.
std::string GetVolumeLabel(const std::string& device);

}  // namespace platform
