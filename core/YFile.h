#pragma once
// YFile: the file-system class of static operations without instance state. Paths are YString
// texts in the framework's path form (core/Paths.h); they reach the system through the path
// codec, so names that are not valid UTF-8 survive unchanged.
//
// Failures are YException with an empty title and code 0; the message names the path in double
// quotation marks and ends with one blank and the system's error text.

#include <cstdint>
#include <memory>

#include "core/YString.h"

class YStringArray;
class YDateTime;
class NamedStringLists;
class YStream;

// What kind of drive (mount) holds a path.
enum DriveKind : int32_t {
    DriveKindFixed = 0,
    DriveKindRemovable = 1,
    DriveKindNetwork = 2,
    DriveKindCdRom = 3,
    DriveKindRamDisk = 4,
    DriveKindOther = 5,
};

// While one lives, the mount questions of its thread (FolderExistsOnReadyDrive, GetDriveType,
// IsRemovableOrNetworkDrive, DriveInfo) take the mount table it read once when it was made,
// instead of reading the table for each path, and ask each mount its kind and whether its volume
// answers only once: for a walk over many paths, such as a folder's scan, which then takes a
// mount changing meanwhile as it was at the start (DriveInfo's sizes are read each time). The drive-root test
// (IsDriveRoot) asks the file system itself either way. An inner one replaces an outer one until
// it goes.
//
//     const ScopedMountTable mounts;
//     for (const YString& path : children)
//         ready = YFile::FolderExistsOnReadyDrive(path);
class ScopedMountTable {
public:
    ScopedMountTable();
    ~ScopedMountTable();
    ScopedMountTable(const ScopedMountTable&) = delete;
    ScopedMountTable& operator=(const ScopedMountTable&) = delete;

    struct Table;

private:
    std::unique_ptr<Table> table;
    const Table* outer;
};

// The drive questions of the entries of one folder, asked while walking its listing. The
// folder's real path, its mount and the mount points directly inside it are read once; an entry
// that the listing found to be no link then lies on the folder's mount unless its name is one of
// those mount points, and costs no system call. Ask answers what YFile::IsRemovableOrNetworkDrive
// and YFile::FolderExistsOnReadyDrive answer for JoinPath(folder, name), with the listing's word
// on whether the entry is a folder. Links, mount points, names that are no plain entry name and
// every entry of a folder that cannot be resolved are asked through those two. A folder on
// another device without a mount of its own (a btrfs subvolume) counts as lying on the folder's
// drive. Holds nothing from one walk to the next: a mount made meanwhile counts at the next walk,
// as with ScopedMountTable, whose table it takes while one lives.
//
//     const ScopedMountTable mounts;
//     FolderEntryDrives drives(folder);
//     const FolderEntryDrives::Answers answers = drives.Ask(name, {.isFolder = entry.isFolder, .isLink = entry.isLink});
class FolderEntryDrives {
public:
    struct Answers {
        bool removableOrNetworkRoot = false;  // YFile::IsRemovableOrNetworkDrive
        bool folderOnReadyDrive = false;      // YFile::FolderExistsOnReadyDrive
    };

    explicit FolderEntryDrives(const YString& folderPath);
    ~FolderEntryDrives();
    FolderEntryDrives(const FolderEntryDrives&) = delete;
    FolderEntryDrives& operator=(const FolderEntryDrives&) = delete;

    // What the listing found the entry to be.
    struct Listed {
        bool isFolder = false;
        bool isLink = false;
    };
    Answers Ask(const YString& name, Listed listed) const;

    struct Folder;

private:
    YString path;
    std::unique_ptr<Folder> folder;  // null when entries are asked the plain way
};

// The volume information of the mount that holds a path.
struct DriveInfo {
    YString path;            // the path as the caller gave it
    YString volumeName;      // the file-system label; empty when it has none
    YString fileSystemName;  // the file-system type (ext4, vfat, nfs ...)
    int32_t kind = DriveKindOther;
    uint64_t totalBytes = 0;
    uint64_t freeBytes = 0;  // bytes available to the calling user

    explicit DriveInfo(const YString& drivePath);
};

inline DriveInfo GetDriveInfo(const YString& drivePath)
{
    return DriveInfo(drivePath);
}

// The folder filter of a listing: answers whether a folder (given by its path) is listed.
class FolderFilter {
public:
    virtual bool AcceptsFolder(const YString& folderPath) = 0;

protected:
    ~FolderFilter() = default;
};

// What a listing holds and how deep it goes.
struct FileListScope {
    bool folders = false;  // the folders themselves (a folder is entered only with recurse)
    bool files = false;
    bool recurse = false;  // the content of the folders below too
};

class YFile {
public:
    // --- queries ------------------------------------------------------------------------------
    // An empty path exists; otherwise a file, folder or link (also a dangling one) at the path.
    static bool Exists(const YString& path);
    // Not empty and exists as something other than a folder.
    static bool FileExists(const YString& path);
    // An empty path counts as a folder; otherwise a folder (or a link to one).
    static bool FolderExists(const YString& path);
    // As FolderExists, but true at once for an empty path or a path on a removable or network
    // drive (those are not touched), and false when the volume holding the path cannot be asked.
    static bool FolderExistsOnReadyDrive(const YString& path);
    // True when the mount holding the path is removable or a network file system.
    static bool GetDriveType(const YString& path);
    // A drive root: the empty path (the drive list), "/" or a mount point (a folder whose device
    // differs from its parent's), links followed.
    static bool IsDriveRoot(const YString& path);
    // A drive root (IsDriveRoot) on a removable or network mount (GetDriveType); false for any
    // other path, the empty one included.
    static bool IsRemovableOrNetworkDrive(const YString& path);
    // Whether a folder's entry stays out of a directory tree: a name that is empty or begins with
    // '.'. Nothing of the drive list (the empty folder path) is hidden. Reads nothing.
    static bool IsHiddenEntry(const YString& folderPath, const YString& name);
    // Fills the given outputs (any may be null) with the times in UTC, sub-second part 0:
    // creation (birth time, else last write), last write, last access. Returns true. Throws
    // "Cannot retrieve file time of  \"{0}\"." (two blanks).
    static bool GetFileTime(const YString& path, YDateTime* creation, YDateTime* lastWrite, YDateTime* lastAccess);
    // Sets the given times (any may be null: unchanged). The creation time cannot be set on
    // Linux and is ignored; a time that is no valid date even after lowering the day by up to 3
    // is left unchanged. Throws "Cannot change file time for \"{0}\"." when the file cannot be
    // reached, "Could not set system times to {0}." when the change fails.
    static void SetFileTime(const YString& path, const YDateTime* creation, const YDateTime* lastWrite,
                            const YDateTime* lastAccess);
    // Appends "/" and then the mount points of block-device and network file systems.
    static void GetDriveList(YStringArray& drives);
    // The size of a file in bytes; -1 when it cannot be opened (or is a folder).
    static int64_t GetFileSize(const YString& path);

    // --- single-step changes --------------------------------------------------------------------
    // Creates one folder level; false when it existed (also when another party made it meanwhile).
    // Throws "Could not create path \"{0}\".".
    static bool CreateFolder(const YString& path);
    // Creates the folder with every missing parent ('/' splits); true when something was created.
    // Throws "Could not create path \"{0}\"." with the failing prefix or the whole path.
    static bool CreatePath(const YString& path);
    // Deletes a file (a link is removed, not its target). Throws "Could not delete file \"{0}\".".
    static void Delete(const YString& path);
    // Renames or moves a file or folder; never replaces an existing target. With skipIfSame,
    // identical paths do nothing. Throws "Could not rename file \"{0}\" to \"{1}\".".
    static void Rename(const YString& oldPath, const YString& newPath, bool skipIfSame);
    // Removes an empty folder (a link to a folder is removed as a link).
    // Throws "Could not remove directory \"{0}\".".
    static void RemoveFolder(const YString& path);

    // --- listings ---------------------------------------------------------------------------------
    // Adds the entries of folder that the scope asks for, each joined to prefix, depth first (a
    // folder before its content). Links to folders are listed as folders and never entered.
    // Never throws.
    static void GetFileListRecursed(FileListScope scope, const YString& folder, const YString& prefix,
                                    YStringArray& list, const NamedStringLists* fileFilter = nullptr,
                                    FolderFilter* folderFilter = nullptr);
    // Lists folder (normalised) with names relative to baseFolder (whole paths when it is empty)
    // and sorts the whole array in natural order. A file given as the folder lists itself.
    // Never throws.
    static void GetFileList(FileListScope scope, const YString& baseFolder, const YString& folder, YStringArray& list,
                            const NamedStringLists* fileFilter = nullptr, FolderFilter* folderFilter = nullptr);

    // --- copying, safe writing and execution (H5b) ---
    // Deletes a folder with everything in it, or a single file; nothing for an empty path.
    // Works through descriptors: links are removed, never entered. The first failure throws
    // "Could not delete file \"{0}\"." or "Could not remove directory \"{0}\"." naming the
    // entry; what was deleted before stays deleted.
    static void DeleteFolderTree(const YString& path);
    // Copies the bytes of one file (64 KB pieces); an existing target (also a link) is replaced
    // by a new regular file. On any failure the partial target is removed and the file
    // stream's exception is thrown. Attributes and times are not copied.
    static void CopyOneFile(const YString& source, const YString& target);
    // Copies a file, or a folder with its content merged into the target: files of the same
    // name are replaced, others stay. A link to a folder (or a dangling link) is recreated as a
    // link, never entered. A folder is never copied into itself or below itself.
    static void Copy(const YString& source, const YString& target);
    // Copies a file into a folder under its own name.
    static void CopyToFolder(const YString& file, const YString& folder);

    // Starts a program with an argument vector (never a shell): a path with a '/' as given, a
    // bare name from the search path only (never the current or working folder). Web and mail
    // addresses (http, https, mailto) and existing documents or folders that are not programs
    // go to the desktop's opener. The working folder is the child's only. Returns the exit
    // code (0..255, 128 + signal) when waiting, else 0. Throws "Could not execute file
    // \"{0}\"." with the system's error text. useShell changes nothing on Linux.
    static int32_t Execute(const YString& path, const YStringArray* arguments, const YString& workingFolder, bool wait,
                           bool useShell = false);
    // Opens a web address (one without a scheme as https); an empty address does nothing; never
    // fails towards the caller.
    static void ExecuteWWW(const YString& address);
    // Composes an e-mail with MakeMailtoAddress; never fails towards the caller.
    static void ExecuteMail(const YString& address, const YString& subject);
    // Shows a folder in the desktop's file manager: the folder goes to Execute as the path
    // alone, so the desktop's opener receives it as its one argument. A path that is not an
    // existing folder (a file, the empty path) starts nothing; never fails towards the caller.
    static void ShowFolder(const YString& path);
    // Hands an existing document (its whole path) to the desktop's opener and waits up to
    // OpenDocumentWait for its answer. False when the opener is missing, cannot start, or ends
    // with an error by then; true when it ended well or still runs (it may stay with the
    // program it started). Never throws.
    static bool OpenDocument(const YString& path);
    static constexpr int OpenDocumentWait = 3000;  // milliseconds
    // Makes a folder the process's current folder (every thread's); a failure is ignored.
    static void SetCurrentFolder(const YString& folder);
};

// Writes the rest of a stream (from its position) to a file so that the file is never left
// half-written: "<path>.~tmp" is written and synced, then renamed over the path, then the
// folder is synced. On any failure the old file stays as it was and no ".~tmp" file remains.
void SafeWriteFile(const YString& path, YStream& source);
// Whether the path is a regular file (a link is not followed) whose bytes are exactly the rest
// of the stream from its position; the stream's position is left where it was.
bool RegularFileHolds(const YString& path, YStream& content);
// SafeWriteFile, except that a regular file that already holds exactly the stream's bytes is
// left as it is (nothing written, synced or renamed; its times stay): for state files and
// trusted copies that a run writes again unchanged. True when it wrote.
bool SafeWriteFileIfChanged(const YString& path, YStream& source);
// Creates the folder chain of the path, rewinds the stream and writes it whole to the path
// through SafeWriteFileIfChanged (an existing link, or a file with other bytes, is replaced; on
// failure the old file stays).
void WriteStreamToFile(const YString& path, YStream& source);
// "mailto:" + address + "?subject=" + subject (the subject part only when not empty), both
// percent-encoded as UTF-8 (RFC 6068); '@' stays in the address.
YString MakeMailtoAddress(const YString& address, const YString& subject);
// A copy of a path with every '/' replaced by '\\'.
YString ToBackslashes(const YString& path);
// --- end of copying, safe writing and execution (H5b) ---

// Suspends the calling thread for the given number of milliseconds.
void SleepMs(int32_t milliseconds);
