#pragma once
// The single-instance mutex: a lock file held with flock (LOCK_EX | LOCK_NB) for as long as the
// object holds it. Locks belong to the open file, so two holders in one process exclude each
// other just as two processes do.
#include <string>

// The mutex name with every byte outside [A-Za-z0-9._-] replaced by '_'; names that would
// mean the folder itself ("", ".", "..") become all underscores.
std::string LockFileName(const std::string& mutexName);

// The folder for lock files: the runtime folder ($XDG_RUNTIME_DIR) when it is absolute; as root
// /run/corvanta; /tmp as a last resort. Nothing is checked or created.
std::string ChooseLockFolder(const char* runtimeFolder, bool isRoot);
// The folder for this process's lock files, ready for use: ChooseLockFolder for the live
// environment, with /run/corvanta created (0755) when missing and a folder that is unusable
// (missing, not a folder, /run/corvanta not root's) replaced by /tmp.
std::string PrepareLockFolder();

class PlatformLockFile {
public:
    PlatformLockFile() = default;
    ~PlatformLockFile();
    PlatformLockFile(const PlatformLockFile&) = delete;
    PlatformLockFile& operator=(const PlatformLockFile&) = delete;

    // 0 when the lock is now held, EWOULDBLOCK when another holder has it, otherwise the errno
    // of the failed open or lock. An object that holds a lock releases it first.
    int Acquire(const std::string& folder, const std::string& mutexName);
    void Release();
    bool IsHeld() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};
