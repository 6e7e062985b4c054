// File-system queries of YFile: existence, drives (mounts), file sizes and times.

#include "core/YFile.h"

#include <cerrno>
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

// The mount that holds a path (made absolute, links resolved as far as the path exists).
bool MountOf(const YString& path, platform::MountEntry& mount)
{
    std::string bytes;
    int error = 0;
    if (!PathToSystemBytes(NormalizePath(path), bytes, error))
        return false;
    return platform::FindMountOf(platform::ReadMounts(), platform::ResolveExisting(bytes), mount);
}

// ----- calendar ---------------------------------------------------------------------------

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y = yoe + era * 400 + (m <= 2);
}

int DaysInMonth(int64_t year, int64_t month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// A UTC date-time as seconds since 1970, when it is a valid file time (years 1601 to 30827,
// as file times reach).
bool ExactFileTime(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second,
                   int64_t& seconds)
{
    if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return true;
}

// The date-time taken as UTC; a day beyond the month's end is lowered by up to 3, so that the
// 29th to 31st of a shorter month become its last day. False when no valid time results.
bool ToUnixSeconds(const YDateTime& t, int64_t& seconds)
{
    for (int lower = 0; lower <= 3; ++lower) {
        if (ExactFileTime(t.year, static_cast<uint8_t>(t.month), t.day - lower, t.hour, t.minute, t.second, seconds))
            return true;
    }
    return false;
}

void FromUnixSeconds(int64_t seconds, YDateTime& t)
{
    int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    int64_t rest = seconds - days * 86400;
    int64_t y, m, d;
    CivilFromDays(days, y, m, d);
    t.year = static_cast<int16_t>(y);
    t.month = static_cast<decltype(t.month)>(m);
    t.day = static_cast<int8_t>(d);
    t.hour = static_cast<int8_t>(rest / 3600);
    t.minute = static_cast<int8_t>(rest / 60 % 60);
    t.second = static_cast<int8_t>(rest % 60);
    t.microsecond = 0;
}

}  // namespace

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

bool YFile::FolderExistsOnReadyDrive(const YString& path)
{
    if (path.IsEmpty() || GetDriveType(path))
        return true;
    platform::MountEntry mount;
    if (!MountOf(path, mount))
        return false;
    platform::VolumeSpace space;
    if (platform::GetVolumeSpace(mount.mountPoint, space) != 0)
        return false;
    return FolderExists(path);
}

bool YFile::GetDriveType(const YString& path)
{
    if (path.IsEmpty())
        return false;
    platform::MountEntry mount;
    if (!MountOf(path, mount))
        return false;
    int kind = platform::GetMountKind(mount);
    return kind == platform::DriveRemovable || kind == platform::DriveNetwork;
}

bool YFile::GetFileTime(const YString& path, YDateTime* creation, YDateTime* lastWrite, YDateTime* lastAccess)
{
    platform::FileStatus status;
    int error = 0;
    if (!StatusOf(path, status, error) || status.isDanglingLink)
        ThrowWithErrorText("Cannot retrieve file time of  \"{0}\".", path, error != 0 ? error : ENOENT);
    if (creation != nullptr)
        FromUnixSeconds(status.creationTime, *creation);
    if (lastWrite != nullptr)
        FromUnixSeconds(status.writeTime, *lastWrite);
    if (lastAccess != nullptr)
        FromUnixSeconds(status.accessTime, *lastAccess);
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
    bool hasWrite = lastWrite != nullptr && ToUnixSeconds(*lastWrite, write);
    bool hasAccess = lastAccess != nullptr && ToUnixSeconds(*lastAccess, access);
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
    kind = platform::GetMountKind(mount);
    platform::VolumeSpace space;
    if (platform::GetVolumeSpace(mount.mountPoint, space) != 0)
        return;
    volumeName = PathFromSystemBytes(platform::GetVolumeLabel(mount.device));
    fileSystemName = PathFromSystemBytes(mount.fsType);
    totalBytes = space.totalBytes;
    freeBytes = space.freeBytes;
}
