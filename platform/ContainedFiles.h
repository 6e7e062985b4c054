#pragma once
// File operations that stay below a folder: a relative path is walked from the folder's
// descriptor one component at a time with openat(O_NOFOLLOW|O_DIRECTORY), so a symbolic link
// planted anywhere below the folder can never redirect a write or a deletion outside it. The
// folder itself is opened normally (it may be a link: the user's own folder).
//
//     int folder = -1;
//     if (OpenFolderBelow(target, "Sub/Deeper", true, folder) == 0) {
//         WriteFileAt(folder, ...);
//         CloseDescriptor(folder);
//     }
//
// Every call returns 0 or an errno value; nothing throws. Names are raw bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The components of a relative path: split at '/', empty and "." components dropped.
std::vector<std::string> SplitRelativePath(const std::string& relative);

// Opens target, then each component of relativeFolder below it without following links. A
// missing component is made (mkdirat 0777, umask applies) when create is set, else ENOENT.
// A component that is a symbolic link (or anything but a folder) gives ELOOP; a ".." component
// gives EINVAL. fd is the last folder's descriptor (O_CLOEXEC); the caller closes it.
int OpenFolderBelow(const std::string& target, const std::string& relativeFolder, bool create, int& fd);

// Walks the existing part of relativeFolder below target as OpenFolderBelow does, creating
// nothing. Returns ELOOP when an existing component is a link or not a folder, 0 otherwise
// (also when the walk stops at a missing component; missing tells so).
int ProbeFolderBelow(const std::string& target, const std::string& relativeFolder, bool& missing);

int CloseDescriptor(int fd);

struct EntryStatus {
    bool exists = false;
    bool isFolder = false;  // the entry itself is a folder (links are not followed)
    bool isLink = false;
    int64_t size = 0;
    int64_t writeTime = 0;  // seconds since 1970 UTC
};
// fstatat without following a link. A missing entry gives 0 with exists false.
int StatAt(int folder, const std::string& name, EntryStatus& status);

// Creates a new file (O_WRONLY|O_CREAT|O_EXCL|O_NOFOLLOW|O_CLOEXEC, mode 0666 masked by the
// umask) in the folder.
int CreateNewFileAt(int folder, const std::string& name, int& fd);
// Writes all bytes (interrupted and short writes are continued).
int WriteAll(int fd, const void* data, int64_t size);
// Sets the modification time of an open file to whole seconds; the access time is left alone.
int SetWriteTimeOf(int fd, int64_t seconds);
// Replaces newName with oldName in the same folder (renameat).
int RenameReplaceAt(int folder, const std::string& oldName, const std::string& newName);
// Renames in the same folder, refused with EEXIST when newName exists (renameat2 with
// RENAME_NOREPLACE; link + unlink where the file system lacks it).
int RenameNoReplaceAt(int folder, const std::string& oldName, const std::string& newName);
int UnlinkAt(int folder, const std::string& name);        // a file or a link
int RemoveFolderAt(int folder, const std::string& name);  // an empty folder
// Removes a folder with everything in it (or a single file or link) without entering links.
int DeleteTreeAt(int folder, const std::string& name);
// Sets the permission bits of a regular file in the folder; a link gives ELOOP.
int SetModeAt(int folder, const std::string& name, uint32_t mode);

// Appends bytes to a file (O_WRONLY|O_APPEND|O_CREAT|O_NOFOLLOW|O_CLOEXEC, new files 0600).
int AppendToFile(const std::string& path, const std::string& bytes);

}  // namespace platform
