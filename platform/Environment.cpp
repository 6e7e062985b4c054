#include "platform/Environment.h"

#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const SnapshotVariableNames[] = {
    "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "TMPDIR", "SUDO_UID", "PKEXEC_UID", nullptr,
};

const std::string* EnvironmentSnapshot::Variable(const std::string& name) const
{
    auto it = variables.find(name);
    return it == variables.end() ? nullptr : &it->second;
}

const PlatformUserRecord* EnvironmentSnapshot::User(uint32_t uid) const
{
    for (const PlatformUserRecord& user : users)
        if (user.uid == uid)
            return &user;
    return nullptr;
}

const std::string* EnvironmentSnapshot::File(const std::string& path) const
{
    auto it = files.find(path);
    return it == files.end() ? nullptr : &it->second;
}

bool ParseUserId(const std::string& text, uint32_t& uid)
{
    if (text.empty() || text.size() > 10)
        return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + uint64_t(c - '0');
    }
    // 0 is root itself, 2^32-1 is the "no user" id of chown.
    if (value == 0 || value >= 0xFFFFFFFFull)
        return false;
    uid = uint32_t(value);
    return true;
}

namespace {

bool IsAbsolute(const std::string* text)
{
    return text && !text->empty() && (*text)[0] == '/';
}

std::string StripTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string Join(const std::string& folder, const char* name)
{
    if (folder.empty())
        return std::string();
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

bool LookUpUser(uint32_t uid, PlatformUserRecord& record)
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? size_t(size) : 16384, '\0');
    for (;;) {
        struct passwd entry {};
        struct passwd* result = nullptr;
        int error = getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &result);
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || !result)
            return false;
        record.uid = entry.pw_uid;
        record.gid = entry.pw_gid;
        record.name = entry.pw_name ? entry.pw_name : "";
        record.home = entry.pw_dir ? entry.pw_dir : "";
        return true;
    }
}

bool ReadSmallFile(const std::string& path, std::string& contents)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    contents.clear();
    char block[4096];
    for (;;) {
        ssize_t n = read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        contents.append(block, size_t(n));
        if (contents.size() > (1u << 16))  // a user-dirs file is a few lines
            break;
    }
    close(fd);
    return true;
}

}  // namespace

EnvironmentSnapshot TakeEnvironmentSnapshot()
{
    EnvironmentSnapshot snapshot;
    snapshot.euid = uint32_t(geteuid());
    for (const char* const* name = SnapshotVariableNames; *name; ++name)
        if (const char* value = getenv(*name))
            snapshot.variables[*name] = value;

    std::vector<uint32_t> uids{snapshot.euid};
    for (const char* name : {"PKEXEC_UID", "SUDO_UID"}) {
        uint32_t uid = 0;
        if (const std::string* value = snapshot.Variable(name); value && ParseUserId(*value, uid))
            uids.push_back(uid);
    }
    for (uint32_t uid : uids) {
        PlatformUserRecord record;
        if (!snapshot.User(uid) && LookUpUser(uid, record))
            snapshot.users.push_back(record);
    }

    // The user-dirs file of whoever turns out to be the desktop user.
    DesktopUser user = ResolveDesktopUser(snapshot);
    if (!user.configHome.empty()) {
        std::string path = Join(user.configHome, "user-dirs.dirs");
        std::string contents;
        if (ReadSmallFile(path, contents))
            snapshot.files[path] = contents;
    }
    return snapshot;
}

DesktopUser ResolveDesktopUser(const EnvironmentSnapshot& snapshot)
{
    DesktopUser user;
    if (snapshot.euid == 0) {
        // pkexec first: it clears the environment, so a PKEXEC_UID is always its own, while a
        // SUDO_UID may have been inherited from an outer sudo.
        for (const char* name : {"PKEXEC_UID", "SUDO_UID"}) {
            uint32_t uid = 0;
            const std::string* value = snapshot.Variable(name);
            if (!value || !ParseUserId(*value, uid))
                continue;
            const PlatformUserRecord* record = snapshot.User(uid);
            if (!record || !IsAbsolute(&record->home))
                continue;
            // The variables belong to root's environment here; only the invoking user's
            // home and the XDG defaults below it describe that user's folders.
            user.uid = record->uid;
            user.gid = record->gid;
            user.known = true;
            user.actingForOther = true;
            user.home = StripTrailingSlashes(record->home);
            user.dataHome = Join(user.home, ".local/share");
            user.configHome = Join(user.home, ".config");
            return user;
        }
    }
    const PlatformUserRecord* own = snapshot.User(snapshot.euid);
    user.uid = snapshot.euid;
    user.gid = own ? own->gid : 0;
    user.known = own != nullptr;
    const std::string* home = snapshot.Variable("HOME");
    if (IsAbsolute(home))
        user.home = StripTrailingSlashes(*home);
    else if (own && IsAbsolute(&own->home))
        user.home = StripTrailingSlashes(own->home);
    // Relative XDG values are to be ignored (XDG base directory rules).
    const std::string* dataHome = snapshot.Variable("XDG_DATA_HOME");
    user.dataHome = IsAbsolute(dataHome) ? StripTrailingSlashes(*dataHome) : Join(user.home, ".local/share");
    const std::string* configHome = snapshot.Variable("XDG_CONFIG_HOME");
    user.configHome = IsAbsolute(configHome) ? StripTrailingSlashes(*configHome) : Join(user.home, ".config");
    return user;
}

std::map<std::string, std::string> ParseUserDirs(const std::string& text, const std::string& home)
{
    std::map<std::string, std::string> result;
    for (const std::string& line : platform::SplitTextLines(text)) {
        size_t i = 0;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (line.compare(i, 4, "XDG_") != 0)
            continue;
        size_t eq = line.find('=', i);
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(i + 4, eq - i - 4);
        if (key.size() <= 4 || key.compare(key.size() - 4, 4, "_DIR") != 0)
            continue;
        key.resize(key.size() - 4);
        size_t open = eq + 1;
        if (open >= line.size() || line[open] != '"')
            continue;
        // Backslash escapes as the shell reads them inside double quotes.
        std::string value;
        bool closed = false;
        for (size_t k = open + 1; k < line.size(); ++k) {
            if (line[k] == '"') {
                closed = true;
                break;
            }
            if (line[k] == '\\' && k + 1 < line.size())
                ++k;
            value += line[k];
        }
        if (!closed)
            continue;
        if (value == "$HOME" || value.compare(0, 6, "$HOME/") == 0) {
            if (home.empty())
                continue;
            value = home + value.substr(5);
        }
        if (value.empty() || value[0] != '/')
            continue;
        result[key] = StripTrailingSlashes(value);
    }
    return result;
}

int GiveToUser(const std::string& path, uint32_t uid, uint32_t gid)
{
    if (fchownat(AT_FDCWD, path.c_str(), uid_t(uid), gid_t(gid), AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    return 0;
}

bool EntryExists(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

int CreateFolderPathGivenTo(const std::string& path, const std::string& ownerRoot, uint32_t uid, uint32_t gid,
                            std::string& failedLevel)
{
    failedLevel.clear();
    if (path.empty() || path[0] != '/') {
        failedLevel = path;
        return EINVAL;
    }
    std::string root = StripTrailingSlashes(ownerRoot);
    int dir = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        // assign(1, '/') rather than = "/": g++ 12 at -O3 reports a false -Wrestrict overlap
        // inside std::string's copy from a literal here.
        failedLevel.assign(1, '/');
        return errno;
    }
    std::string level;
    size_t pos = 0;
    int error = 0;
    while (pos < path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos)
            slash = path.size();
        std::string name = path.substr(pos, slash - pos);
        pos = slash + 1;
        if (name.empty() || name == ".")
            continue;
        level += "/" + name;
        if (name == "..") {  // would let the ownership test be fooled by the text of the path
            error = EINVAL;
            break;
        }
        bool created = false;
        if (mkdirat(dir, name.c_str(), 0777) == 0)
            created = true;
        else if (errno != EEXIST) {
            error = errno;
            break;
        }
        if (created && !root.empty() && root != "/" && level.size() > root.size() &&
            level.compare(0, root.size(), root) == 0 && level[root.size()] == '/') {
            // Best effort: a level that cannot be handed over still exists and works for root.
            (void)fchownat(dir, name.c_str(), uid_t(uid), gid_t(gid), AT_SYMLINK_NOFOLLOW);
        }
        int next = openat(dir, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (next < 0) {
            error = errno;
            break;
        }
        close(dir);
        dir = next;
    }
    close(dir);
    if (error != 0)
        failedLevel = level;
    return error;
}
