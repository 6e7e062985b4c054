/*
 * Starts child programs and passes addresses or documents to the desktop's opener. StartProcess
 * resolves a bare name through the search path and SpawnResolved starts the file with posix_spawn.
 * The opener calls meet in RunOpenerWith, which takes the fork route of RunAsUser when a root
 * process has a desktop user behind it, and StartProcess otherwise. Both routes end in
 * FinishStarted, so waiting and exit codes work alike on either. The opener path is shared state
 * and is kept under a mutex.
 */
#include "platform/Process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

int64_t GetCurrentProcessId()
{
    return static_cast<int64_t>(::getpid());
}
namespace {

const char kRootSearchPath[] = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";
// Used when PATH is unset, and as the PATH of the desktop user's opener.
const char kUserSearchPath[] = "/usr/local/bin:/usr/bin:/bin";

std::mutex gOpenerMutex;
std::string gOpenerPath = "/usr/bin/xdg-open";

// The pointers lead into `first` and `rest`, nothing is copied: both must stay alive and unchanged
// until the program has been started. The extra two places are for argv[0] and the closing null.
std::vector<char*> MakeArgv(const std::string& first, const std::vector<std::string>& rest)
{
    std::vector<char*> argv;
    argv.reserve(rest.size() + 2);
    argv.push_back(const_cast<char*>(first.c_str()));
    for (const std::string& a : rest)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// An exit with 7 gives 7, an end by signal 15 gives 128 + 15 = 143. A status that is neither gives
// 255.
int ExitCodeFromStatus(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 255;
}

// Blocks until the child ends, repeating the wait after an interrupting signal. exitCode is
// written only when 0 is returned.
int WaitForChild(pid_t pid, int& exitCode)
{
    int status = 0;
    for (;;) {
        pid_t r = waitpid(pid, &status, 0);
        if (r == pid)
            break;
        if (r < 0 && errno != EINTR)
            return errno;
    }
    exitCode = ExitCodeFromStatus(status);
    return 0;
}

// A child nobody waits for is still reaped, so it does not stay a zombie for the life of the
// process.
void ReapInBackground(pid_t pid)
{
    try {
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (...) {
        // Without a thread the child stays a zombie until we exit; starting it still worked.
    }
}

// Whether the starter waits for the child, and how long at most (0: until it ends).
struct WaitRule {
    bool wait = false;
    int limitMilliseconds = 0;
};

// Takes over a child that has started. A wait with a limit of 0 or less blocks, a limit above 0
// polls. Without a wait, or once the limit has passed, the child goes to the background reaper and
// the call returns 0.
int FinishStarted(pid_t pid, WaitRule wait, int& exitCode)
{
    exitCode = 0;
    if (wait.wait && wait.limitMilliseconds <= 0)
        return WaitForChild(pid, exitCode);
    if (wait.wait) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait.limitMilliseconds);
        for (;;) {
            int status = 0;
            const pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                exitCode = ExitCodeFromStatus(status);
                return 0;
            }
            if (r < 0 && errno != EINTR)
                return errno;
            // Tested after waitpid, so even the shortest limit looks at the child once. With a
            // limit of 300 the wait can run over by about one sleep of 20 ms.
            if (std::chrono::steady_clock::now() >= until)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        exitCode = ChildStillRunning;
    }
    ReapInBackground(pid);
    return 0;
}

// The child starts with default signal dispositions and an empty signal mask, whatever the
// parent ignores or blocks.
int PrepareSpawnAttributes(posix_spawnattr_t& attr)
{
    int rc = posix_spawnattr_init(&attr);
    if (rc != 0)
        return rc;
    sigset_t all, none;
    sigfillset(&all);
    // The disposition of SIGKILL and SIGSTOP cannot be set, so they are taken out of the set.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    sigemptyset(&none);
    rc = posix_spawnattr_setsigdefault(&attr, &all);
    if (rc == 0)
        rc = posix_spawnattr_setsigmask(&attr, &none);
    if (rc == 0)
        rc = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    // On failure the attributes are destroyed here; the caller destroys them only after a return
    // of 0.
    if (rc != 0)
        posix_spawnattr_destroy(&attr);
    return rc;
}

// `path` is the file that runs and `argv0` the name the child sees: "tool" found as
// "/usr/bin/tool" still gets "tool" as argv[0].
int SpawnResolved(const std::string& path, const std::string& argv0, const std::vector<std::string>& arguments,
                  const std::string& workingFolder, char* const* envp, WaitRule wait, int& exitCode)
{
    exitCode = 0;
    posix_spawn_file_actions_t actions;
    int rc = posix_spawn_file_actions_init(&actions);
    if (rc != 0)
        return rc;
    if (!workingFolder.empty()) {
        // The child changes folder before the program is executed, so a relative path such as
        // "./bin/seven" counts from workingFolder.
        rc = posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
        if (rc != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return rc;
        }
    }
    posix_spawnattr_t attr;
    rc = PrepareSpawnAttributes(attr);
    if (rc != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return rc;
    }
    std::vector<char*> argv = MakeArgv(argv0, arguments);
    pid_t pid = 0;
    // posix_spawn returns the error number instead of setting errno, so the two destroy calls
    // cannot disturb it.
    rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), envp);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return rc;
    return FinishStarted(pid, wait, exitCode);
}

// Takes decimal digits only: null, empty text, a sign or a blank gives false, and uid is then left
// unchanged.
bool ParseUid(const char* text, uid_t& uid)
{
    if (text == nullptr || *text == 0)
        return false;
    uint64_t v = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        v = v * 10 + uint64_t(*p - '0');
        // Tested after each digit, so v is at most 4294967294 before the next multiplication and
        // cannot overflow 64 bits. 4294967295 is refused.
        if (v > 0xFFFFFFFEull)
            return false;
    }
    uid = uid_t(v);
    return true;
}

struct DesktopUser {
    uid_t uid = 0;
    gid_t gid = 0;
    std::string name;
    std::string home;
    std::vector<gid_t> groups;
};

// The user behind a root process started through pkexec or sudo; false when there is none
// (a real root session, or the variables name root itself).
bool FindDesktopUser(DesktopUser& user)
{
    uid_t uid = 0;
    // SUDO_UID counts only when PKEXEC_UID is unset or not a valid number.
    if (!ParseUid(getenv("PKEXEC_UID"), uid) && !ParseUid(getenv("SUDO_UID"), uid))
        return false;
    if (uid == 0)
        return false;
    // The strings in pw point into this buffer, so name and home are copied before it is released.
    std::vector<char> buffer(16384);
    struct passwd pw;
    struct passwd* found = nullptr;
    if (getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return false;
    user.uid = uid;
    user.gid = pw.pw_gid;
    user.name = pw.pw_name ? pw.pw_name : "";
    user.home = pw.pw_dir ? pw.pw_dir : "";
    int count = 64;
    user.groups.assign(size_t(count), 0);
    // When the list is too short, getgrouplist returns -1 and stores the needed size in count.
    // With 70 groups the first call fails and sets count to 70, and the second call fits. The list
    // is then cut to the number found.
    if (getgrouplist(pw.pw_name, pw.pw_gid, user.groups.data(), &count) < 0) {
        user.groups.assign(size_t(count), 0);
        if (getgrouplist(pw.pw_name, pw.pw_gid, user.groups.data(), &count) < 0)
            count = 0;
    }
    user.groups.resize(size_t(count));
    if (user.groups.empty())
        user.groups.push_back(pw.pw_gid);
    return true;
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Returns true only when all bytes arrived; an early end of file and a read error both give false.
// RunAsUser takes the end of file as the sign of a successful exec.
bool ReadFull(int fd, void* data, size_t size)
{
    char* p = static_cast<char*>(data);
    size_t done = 0;
    while (done < size) {
        ssize_t n = read(fd, p + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// posix_spawn cannot change the user, so the opener for the desktop user is started with
// fork and exec. Everything the child needs is prepared before the fork; the child only
// makes system calls. Its failure to start comes back through a close-on-exec pipe.
int RunAsUser(const DesktopUser& user, const std::string& program, const std::vector<std::string>& arguments,
              const std::string& workingFolder, WaitRule wait, int& exitCode)
{
    exitCode = 0;
    std::vector<std::string> own;
    for (char** e = environ; e && *e; ++e)
        own.emplace_back(*e);
    std::vector<std::string> env = BuildDesktopUserEnvironment(own, user.uid, user.name, user.home, &FileExists);
    std::vector<char*> envp;
    // envp points into the strings of env, which must not change between here and the fork.
    for (std::string& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<char*> argv = MakeArgv(program, arguments);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return errno;
    pid_t pid = fork();
    if (pid < 0) {
        int err = errno;
        close(fds[0]);
        close(fds[1]);
        return err;
    }
    if (pid == 0) {
        close(fds[0]);
        struct sigaction dfl;
        std::memset(&dfl, 0, sizeof dfl);
        dfl.sa_handler = SIG_DFL;
        // An exec resets caught signals to their default but keeps ignored ones ignored, so the
        // dispositions are reset explicitly.
        for (int s = 1; s < NSIG; ++s)
            if (s != SIGKILL && s != SIGSTOP)
                sigaction(s, &dfl, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        int err = 0;
        if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0)
            err = errno;
        // The order matters: setting the groups and the group id needs the rights that setuid
        // gives up, so setuid comes last. After a failed step the remaining ones and the exec are
        // skipped, and the program never runs with half-changed ids.
        if (err == 0 && setgroups(user.groups.size(), user.groups.data()) != 0)
            err = errno;
        if (err == 0 && setgid(user.gid) != 0)
            err = errno;
        if (err == 0 && setuid(user.uid) != 0)
            err = errno;
        if (err == 0) {
            execve(program.c_str(), argv.data(), envp.data());
            err = errno;
        }
        ssize_t ignored = write(fds[1], &err, sizeof err);
        (void)ignored;
        // _exit leaves out the exit handlers and the buffered output that the child inherited as
        // copies from the parent.
        _exit(127);
    }
    // The parent's own write end must be closed before the read, or the end of file that a
    // successful exec causes would never arrive.
    close(fds[1]);
    int childError = 0;
    // A complete int is the errno of a child that could not start the program; end of file means
    // that the exec closed the pipe.
    bool failed = ReadFull(fds[0], &childError, sizeof childError);
    close(fds[0]);
    if (failed) {
        int ignored = 0;
        WaitForChild(pid, ignored);
        return childError != 0 ? childError : ECHILD;
    }
    return FinishStarted(pid, wait, exitCode);
}

}  // namespace

std::string GetProgramSearchPath()
{
    if (geteuid() == 0)
        return kRootSearchPath;
    const char* path = getenv("PATH");
    // A PATH that is set but empty is returned as it is, and a search in it finds nothing.
    return path ? std::string(path) : std::string(kUserSearchPath);
}

std::string FindInSearchPath(const std::string& name, const std::string& searchPath, int& error)
{
    error = ENOENT;
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return std::string();
    size_t start = 0;
    while (start <= searchPath.size()) {
        size_t end = searchPath.find(':', start);
        if (end == std::string::npos)
            end = searchPath.size();
        std::string folder = searchPath.substr(start, end - start);
        start = end + 1;
        // An empty or relative entry would search the current folder.
        if (folder.empty() || folder[0] != '/')
            continue;
        std::string candidate = folder;
        if (candidate.back() != '/')
            candidate += '/';
        candidate += name;
        struct stat st;
        if (stat(candidate.c_str(), &st) != 0)
            continue;
        if (S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0) {
            error = 0;
            return candidate;
        }
        // Something with this name exists but is no regular executable file. The search goes on,
        // and a usable file in a later folder sets the error back to 0.
        error = EACCES;
    }
    return std::string();
}

int StartProcess(const ProcessStart& start, int& exitCode)
{
    exitCode = 0;
    if (start.program.empty())
        return ENOENT;
    std::string path = start.program;
    if (path.find('/') == std::string::npos) {
        int error = 0;
        path = FindInSearchPath(start.program, GetProgramSearchPath(), error);
        if (path.empty())
            return error;
    }
    return SpawnResolved(path, start.program, start.arguments, start.workingFolder, environ,
                         WaitRule{start.wait, start.waitLimitMilliseconds}, exitCode);
}

PathKind ClassifyPath(const std::string& path, int& error)
{
    error = 0;
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0) {
        error = path.empty() ? ENOENT : errno;
        return PathKind::Missing;
    }
    if (S_ISDIR(st.st_mode))
        return PathKind::Folder;
    if (!S_ISREG(st.st_mode))
        return PathKind::Other;
    // One execute bit for anybody is enough; whether this process may run the file is not asked.
    if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))
        return PathKind::Executable;
    return PathKind::Document;
}

void SetOpenerPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(gOpenerMutex);
    gOpenerPath = path;
}

std::string GetOpenerPath()
{
    std::lock_guard<std::mutex> lock(gOpenerMutex);
    return gOpenerPath;
}

namespace {

int RunOpenerWith(const std::string& target, const std::string& workingFolder, WaitRule wait, int& exitCode)
{
    exitCode = 0;
    std::string opener = GetOpenerPath();
    if (opener.empty())
        return ENOENT;
    std::vector<std::string> arguments{target};
    DesktopUser user;
    if (geteuid() == 0 && FindDesktopUser(user))
        return RunAsUser(user, opener, arguments, workingFolder, wait, exitCode);
    ProcessStart start;
    start.program = opener;
    start.arguments = arguments;
    start.workingFolder = workingFolder;
    start.wait = wait.wait;
    start.waitLimitMilliseconds = wait.limitMilliseconds;
    return StartProcess(start, exitCode);
}

}  // namespace

int RunOpener(const std::string& target, const std::string& workingFolder, bool wait, int& exitCode)
{
    return RunOpenerWith(target, workingFolder, WaitRule{wait, 0}, exitCode);
}

// A limit of 0 or less waits until the opener ends, as WaitRule defines it.
int RunOpenerFor(const std::string& target, int limitMilliseconds, int& exitCode)
{
    return RunOpenerWith(target, std::string(), WaitRule{true, limitMilliseconds}, exitCode);
}

// The list starts empty, so a variable of the root process that is not named here does not reach
// the opener.
std::vector<std::string> BuildDesktopUserEnvironment(const std::vector<std::string>& own, uint32_t uid,
                                                     const std::string& userName, const std::string& home,
                                                     bool (*exists)(const std::string&))
{
    auto lookup = [&own](const char* name, std::string& value) {
        size_t n = std::strlen(name);
        for (const std::string& e : own) {
            // The '=' test keeps "DISPLAYX=no" from matching DISPLAY, and the size test makes e[n]
            // a valid position. "DISPLAY=" counts as present with an empty value.
            if (e.size() > n && e.compare(0, n, name) == 0 && e[n] == '=') {
                value = e.substr(n + 1);
                return true;
            }
        }
        return false;
    };
    std::vector<std::string> env;
    const std::string runtime = "/run/user/" + std::to_string(uid);
    env.push_back("HOME=" + home);
    env.push_back("USER=" + userName);
    env.push_back("LOGNAME=" + userName);
    env.push_back(std::string("PATH=") + kUserSearchPath);
    if (exists(runtime))
        env.push_back("XDG_RUNTIME_DIR=" + runtime);
    std::string value;
    if (lookup("DISPLAY", value))
        env.push_back("DISPLAY=" + value);
    else if (exists("/tmp/.X11-unix/X0"))
        env.push_back("DISPLAY=:0");
    if (lookup("WAYLAND_DISPLAY", value))
        env.push_back("WAYLAND_DISPLAY=" + value);
    else if (exists(runtime + "/wayland-0"))
        env.push_back("WAYLAND_DISPLAY=wayland-0");
    if (lookup("XAUTHORITY", value))
        env.push_back("XAUTHORITY=" + value);
    else if (!home.empty() && exists(home + "/.Xauthority"))
        env.push_back("XAUTHORITY=" + home + "/.Xauthority");
    if (lookup("DBUS_SESSION_BUS_ADDRESS", value))
        env.push_back("DBUS_SESSION_BUS_ADDRESS=" + value);
    else if (exists(runtime + "/bus"))
        env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + runtime + "/bus");
    for (const char* name : {"LANG", "LC_ALL", "LANGUAGE"})
        if (lookup(name, value))
            env.push_back(std::string(name) + "=" + value);
    return env;
}

}  // namespace platform
