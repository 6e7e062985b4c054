#pragma once
// The parts of the process environment that decide where the program keeps its files: the
// effective user, the relevant variables, the password records of the users involved and the
// xdg-user-dirs files. Everything that derives folders from them works on a snapshot, so that
// the derivation is a pure function that tests can feed with made-up environments.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct PlatformUserRecord {
    uint32_t uid = 0;
    uint32_t gid = 0;
    std::string name;
    std::string home;  // raw bytes, as the password database gives them
};

struct EnvironmentSnapshot {
    uint32_t euid = 0;
    // Only variables that are set; values are raw bytes.
    std::map<std::string, std::string> variables;
    // Password records of the effective user and of the users named by SUDO_UID / PKEXEC_UID.
    std::vector<PlatformUserRecord> users;
    // Contents of the user-dirs.dirs files that may matter, by path.
    std::map<std::string, std::string> files;

    const std::string* Variable(const std::string& name) const;
    const PlatformUserRecord* User(uint32_t uid) const;
    const std::string* File(const std::string& path) const;
};

// The variables a snapshot records.
extern const char* const SnapshotVariableNames[];

// Reads the live process environment.
EnvironmentSnapshot TakeEnvironmentSnapshot();

// The user whose folders the program works with. Normally the running account; when the
// process runs as root on behalf of a desktop user (sudo, pkexec), that user, so that an
// elevated run keeps the desktop user's folders.
struct DesktopUser {
    uint32_t uid = 0;
    uint32_t gid = 0;
    bool known = false;           // uid/gid are meaningful (a password record was found)
    bool actingForOther = false;  // root working for the invoking user: new folders are handed over
    std::string home;             // empty when no home can be determined
    std::string dataHome;         // XDG data home ("~/.local/share" by default)
    std::string configHome;       // XDG config home ("~/.config" by default)
};

DesktopUser ResolveDesktopUser(const EnvironmentSnapshot& snapshot);

// Parses the text of a user-dirs.dirs file: XDG_<NAME>_DIR="$HOME/..." or "/...". The result maps
// NAME (e.g. "DOCUMENTS") to an absolute path; lines that do not give an absolute path are skipped.
std::map<std::string, std::string> ParseUserDirs(const std::string& text, const std::string& home);

// A decimal user id in [1, 2^32-2]; false for anything else (root, junk, empty).
bool ParseUserId(const std::string& text, uint32_t& uid);

// Gives a path that root created on behalf of the desktop user to that user; links are not
// followed. Returns 0 or the errno value.
int GiveToUser(const std::string& path, uint32_t uid, uint32_t gid);

// Creates the missing levels of an absolute folder path one at a time, each relative to a
// descriptor of its parent. Every level it creates strictly below ownerRoot is given to uid:gid
// at once (fchownat on the new name, links not followed). Returns 0, or the errno value with the
// level that failed in failedLevel.
int CreateFolderPathGivenTo(const std::string& path, const std::string& ownerRoot, uint32_t uid, uint32_t gid,
                            std::string& failedLevel);

// True when the path names an existing entry (a link counts, it is not followed).
bool EntryExists(const std::string& path);
