/*
 * Lets processes exclude one another by holding an exclusive flock on a file named after a mutex.
 * PrepareLockFolder picks the folder, which the caller hands to Acquire; the lock then lasts as
 * long as the descriptor stays open, until Release or the destructor.
 */
#include "platform/LockFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Replaces each character outside the kept set, the slash included, so the result is one name
// within the folder: "My App/1" becomes "My_App_1".
std::string LockFileName(const std::string& mutexName)
{
    std::string name = mutexName;
    for (char& c : name) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '-';
        if (!keep)
            c = '_';
    }
    if (name.empty())
        return "_";
    // The loop keeps dots, but these two names mean folders; ".." becomes "__".
    if (name == "." || name == "..")
        return std::string(name.size(), '_');
    return name;
}

namespace {

bool IsFolder(const char* path)
{
    struct stat st {};
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string ChooseLockFolder(const char* runtimeFolder, bool isRoot)
{
    // A null, empty or relative value falls through to the fixed folders.
    if (runtimeFolder && runtimeFolder[0] == '/')
        return runtimeFolder;
    return isRoot ? "/run/corvanta" : "/tmp";
}

std::string PrepareLockFolder()
{
    bool root = geteuid() == 0;
    std::string folder = ChooseLockFolder(getenv("XDG_RUNTIME_DIR"), root);
    if (folder == "/run/corvanta") {
        if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
            return "/tmp";
        struct stat st {};
        // Only a real folder owned by root: never a planted link.
        if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != 0)
            return "/tmp";
        return folder;
    }
    return IsFolder(folder.c_str()) ? folder : "/tmp";
}

PlatformLockFile::~PlatformLockFile()
{
    Release();
}

int PlatformLockFile::Acquire(const std::string& folder, const std::string& mutexName)
{
    // An earlier lock goes first, so a failed Acquire leaves nothing held.
    Release();
    std::string path = folder;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += LockFileName(mutexName);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0)
        return errno;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        // Saved before close, which may change errno.
        int error = errno == EAGAIN ? EWOULDBLOCK : errno;
        close(fd);
        return error;
    }
    fd_ = fd;
    path_ = path;
    return 0;
}

void PlatformLockFile::Release()
{
    if (fd_ >= 0) {
        // The file stays: removing it would let a later holder lock a different file than a
        // process that opened the old one before the removal.
        close(fd_);
        // Makes a repeated Release, such as the destructor's, do nothing.
        fd_ = -1;
    }
    path_.clear();
}
