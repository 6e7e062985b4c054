// File-system queries of YFile: existence, drives (mounts), file sizes and times.

#include "core/YFile.h"

#include <cerrno>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Paths.h"
#include "core/YArray.h"
#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "platform/FileSystem.h"

namespace {

bool StatusOf(const YString& path, platform::FileStatus& status, int& error)
{
    std::string bytes;
    if (!PathToSystemBytes(path, bytes, error))
        return false;
    error = platform::GetFileStatus(bytes, status);
    return error == 0;
}

bool StatusOf(const YString& path, platform::FileStatus& status)
{
    int error = 0;
    return StatusOf(path, status, error);
}

[[noreturn]] void ThrowWithErrorText(const YString& format, const YString& path, int error)
{
    YString message = FormatText(format, path);
    message.AppendChar(u' ');
    message.Append(GetSystemErrorText(error));
    throw YException(message, 0);
}

}  // namespace

struct ScopedMountTable::Table {
    std::vector<platform::MountEntry> mounts;
    // What has been asked of a mount (by its mount point) while the table lives.
    struct Answers {
        int kind = -1;   // the mount's kind, -1 not yet asked
        int ready = -1;  // 1 when its volume answered, 0 not, -1 not yet asked
    };
    mutable std::map<std::string, Answers> answers;
};

namespace {

// The table of the thread's innermost ScopedMountTable, or null.
thread_local const ScopedMountTable::Table* scopedMounts = nullptr;

// The mount that holds a real path.
bool MountOfResolved(const std::string& resolved, platform::MountEntry& mount)
{
    if (scopedMounts != nullptr)
        return platform::FindMountOf(scopedMounts->mounts, resolved, mount);
    return platform::FindMountOf(platform::ReadMounts(), resolved, mount);
}

// The mount that holds a path (made absolute, links resolved as far as the path exists).
bool MountOf(const YString& path, platform::MountEntry& mount)
{
    std::string bytes;
    int error = 0;
    if (!PathToSystemBytes(NormalizePath(path), bytes, error))
        return false;
    return MountOfResolved(platform::ResolveExisting(bytes), mount);
}

// The answers kept for the mount in the scoped table, or null when no table is scoped.
ScopedMountTable::Table::Answers* KeptAnswers(const platform::MountEntry& mount)
{
    return scopedMounts != nullptr ? &scopedMounts->answers[mount.mountPoint] : nullptr;
}

int KindOf(const platform::MountEntry& mount)
{
    ScopedMountTable::Table::Answers* kept = KeptAnswers(mount);
    if (kept == nullptr)
        return platform::GetMountKind(mount);
    if (kept->kind < 0)
        kept->kind = platform::GetMountKind(mount);
    return kept->kind;
}

// Whether the mount's volume answers a space query.
bool IsVolumeReady(const platform::MountEntry& mount)
{
    ScopedMountTable::Table::Answers* kept = KeptAnswers(mount);
    if (kept != nullptr && kept->ready >= 0)
        return kept->ready == 1;
    platform::VolumeSpace space;
    const bool ready = platform::GetVolumeSpace(mount.mountPoint, space) == 0;
    if (kept != nullptr)
        kept->ready = ready ? 1 : 0;
    return ready;
}

}  // namespace

ScopedMountTable::ScopedMountTable() : table(std::make_unique<Table>()), outer(scopedMounts)
{
    table->mounts = platform::ReadMounts();
    scopedMounts = table.get();
}

ScopedMountTable::~ScopedMountTable()
{
    scopedMounts = outer;
}

bool YFile::Exists(const YString& path)
{
    if (path.IsEmpty())
        return true;
    platform::FileStatus status;
    return StatusOf(path, status);
}

bool YFile::FileExists(const YString& path)
{
    if (path.IsEmpty())
        return false;
    platform::FileStatus status;
    return StatusOf(path, status) && !status.isFolder;
}

bool YFile::FolderExists(const YString& path)
{
    if (path.IsEmpty())
        return true;
    platform::FileStatus status;
    return StatusOf(path, status) && status.isFolder;
}

namespace {

// FolderExistsOnReadyDrive once the mount is known; folderExists is asked only when it counts.
template <typename FolderTest>
bool IsFolderOnReadyMount(const platform::MountEntry& mount, FolderTest folderExists)
{
    const int kind = KindOf(mount);
    if (kind == platform::DriveRemovable || kind == platform::DriveNetwork)
        return true;
    if (!IsVolumeReady(mount))
        return false;
    return folderExists();
}

}  // namespace

bool YFile::FolderExistsOnReadyDrive(const YString& path)
{
    if (path.IsEmpty())
        return true;
    // One read of the mount table serves both questions (the browser asks for every row).
    platform::MountEntry mount;
    if (!MountOf(path, mount))
        return false;
    return IsFolderOnReadyMount(mount, [&] { return FolderExists(path); });
}

bool YFile::GetDriveType(const YString& path)
{
    if (path.IsEmpty())
        return false;
    platform::MountEntry mount;
    if (!MountOf(path, mount))
        return false;
    const int kind = KindOf(mount);
    return kind == platform::DriveRemovable || kind == platform::DriveNetwork;
}

bool YFile::IsDriveRoot(const YString& path)
{
    if (path.IsEmpty())
        return true;
    std::string bytes;
    int error = 0;
    if (!PathToSystemBytes(NormalizePath(path), bytes, error))
        return false;
    return platform::IsMountPoint(bytes);
}

bool YFile::IsRemovableOrNetworkDrive(const YString& path)
{
    return !path.IsEmpty() && IsDriveRoot(path) && GetDriveType(path);
}

struct FolderEntryDrives::Folder {
    platform::MountEntry mount;         // the folder's mount
    bool hasMount = false;              // false: nothing under the folder is on a ready drive
    std::set<std::string> mountPoints;  // names of the entries that are mount points
};

FolderEntryDrives::FolderEntryDrives(const YString& folderPath) : path(folderPath)
{
    if (folderPath.IsEmpty())
        return;  // the drive list: every entry is a whole path
    std::string bytes;
    int error = 0;
    if (!PathToSystemBytes(NormalizePath(folderPath), bytes, error) || bytes.empty() ||
        !YFile::FolderExists(folderPath))
        return;
    auto read = std::make_unique<Folder>();
    const std::string resolved = platform::ResolveExisting(bytes);
    // Every entry's real path is the folder's joined with its name: the longest mount point
    // holding it is the folder's own unless the entry is one itself.
    read->hasMount = MountOfResolved(resolved, read->mount);
    const std::string prefix = resolved.back() == '/' ? resolved : resolved + "/";
    const auto addMountPoints = [&](const std::vector<platform::MountEntry>& mounts) {
        for (const platform::MountEntry& m : mounts) {
            if (m.mountPoint.size() > prefix.size() && m.mountPoint.compare(0, prefix.size(), prefix) == 0 &&
                m.mountPoint.find('/', prefix.size()) == std::string::npos)
                read->mountPoints.insert(m.mountPoint.substr(prefix.size()));
        }
    };
    if (scopedMounts != nullptr)
        addMountPoints(scopedMounts->mounts);
    else
        addMountPoints(platform::ReadMounts());
    folder = std::move(read);
}

FolderEntryDrives::~FolderEntryDrives() = default;

FolderEntryDrives::Answers FolderEntryDrives::Ask(const YString& name, Listed listed) const
{
    const auto plain = [&] {
        const YString entryPath = JoinPath(path, name);
        return Answers{YFile::IsRemovableOrNetworkDrive(entryPath), YFile::FolderExistsOnReadyDrive(entryPath)};
    };
    // A name that JoinPath would not simply append (a separator, a leading dot) goes the plain way.
    if (folder == nullptr || listed.isLink || name.IsEmpty() || name.CharAt(0) == u'.' || name.FindChar(u'/') >= 0 ||
        name.FindChar(u'\\') >= 0)
        return plain();
    std::string bytes;
    int error = 0;
    if (!PathToSystemBytes(name, bytes, error) || folder->mountPoints.count(bytes) != 0)
        return plain();
    // Not a mount point: on the folder's device, so no drive root.
    Answers answers;
    answers.folderOnReadyDrive =
        folder->hasMount && IsFolderOnReadyMount(folder->mount, [isFolder = listed.isFolder] { return isFolder; });
    return answers;
}

bool YFile::IsHiddenEntry(const YString& folderPath, const YString& name)
{
    if (folderPath.IsEmpty())
        return false;
    return name.IsEmpty() || name.CharAt(0) == u'.';
}

bool YFile::GetFileTime(const YString& path, YDateTime* creation, YDateTime* lastWrite, YDateTime* lastAccess)
{
    platform::FileStatus status;
    int error = 0;
    if (!StatusOf(path, status, error) || status.isDanglingLink)
        ThrowWithErrorText("Cannot retrieve file time of  \"{0}\".", path, error != 0 ? error : ENOENT);
    if (creation != nullptr)
        *creation = YDateTime::FromFileTime(status.creationTime);
    if (lastWrite != nullptr)
        *lastWrite = YDateTime::FromFileTime(status.writeTime);
    if (lastAccess != nullptr)
        *lastAccess = YDateTime::FromFileTime(status.accessTime);
    return true;
}

void YFile::SetFileTime(const YString& path, const YDateTime* creation, const YDateTime* lastWrite,
                        const YDateTime* lastAccess)
{
    (void)creation;  // Linux keeps no settable creation time.
    std::string bytes;
    int error = 0;
    platform::FileStatus status;
    if (!PathToSystemBytes(path, bytes, error) || (error = platform::GetFileStatus(bytes, status)) != 0 ||
        status.isDanglingLink)
        ThrowWithErrorText("Cannot change file time for \"{0}\".", path, error != 0 ? error : ENOENT);
    int64_t write = 0;
    int64_t access = 0;
    bool hasWrite = lastWrite != nullptr && lastWrite->ToFileTime(write);
    bool hasAccess = lastAccess != nullptr && lastAccess->ToFileTime(access);
    if (!hasWrite && !hasAccess)
        return;
    error = platform::SetFileTimes(bytes, hasWrite ? &write : nullptr, hasAccess ? &access : nullptr);
    if (error != 0)
        ThrowWithErrorText("Could not set system times to {0}.", path, error);
}

void YFile::GetDriveList(YStringArray& drives)
{
    drives.Add(YString("/"));
    std::vector<std::string> seen{"/"};
    for (const platform::MountEntry& m : platform::ReadMounts()) {
        if (!platform::IsBlockDeviceMount(m) && !platform::IsNetworkFileSystem(m.fsType))
            continue;
        bool known = false;
        for (const std::string& s : seen)
            known = known || s == m.mountPoint;
        if (known)
            continue;
        seen.push_back(m.mountPoint);
        drives.Add(NormalizePath(PathFromSystemBytes(m.mountPoint)));
    }
}

int64_t YFile::GetFileSize(const YString& path)
{
    std::string bytes;
    int error = 0;
    if (!PathToSystemBytes(path, bytes, error))
        return -1;
    return platform::GetFileSize(bytes);
}

DriveInfo::DriveInfo(const YString& drivePath) : path(drivePath)
{
    if (drivePath.IsEmpty())
        return;
    platform::MountEntry mount;
    if (!MountOf(drivePath, mount))
        return;
    kind = KindOf(mount);
    platform::VolumeSpace space;
    if (platform::GetVolumeSpace(mount.mountPoint, space) != 0)
        return;
    volumeName = PathFromSystemBytes(platform::GetVolumeLabel(mount.device));
    fileSystemName = PathFromSystemBytes(mount.fsType);
    totalBytes = space.totalBytes;
    freeBytes = space.freeBytes;
}
