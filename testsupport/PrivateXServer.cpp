#include "testsupport/PrivateXServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace testsupport {

namespace {

constexpr int DisplayFd = 3;  // the server writes its display number here
constexpr int StartTimeoutMs = 20000;
constexpr int StopTimeoutMs = 5000;

// The first executable "Xvfb" along PATH, looked up before forking (the child may only make
// async-signal-safe calls).
std::string FindServer()
{
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string candidate = folders.substr(start, end - start);
        candidate = (candidate.empty() ? std::string(".") : candidate) + "/Xvfb";
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return "";
}

std::string ReadLog(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    off_t at = 0;
    while ((n = pread(fd, buffer, sizeof buffer, at)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
        at += n;
    }
    constexpr size_t Keep = 2000;
    return text.size() > Keep ? text.substr(text.size() - Keep) : text;
}

// Waits up to the timeout for the process to end; true when it ended (and was reaped).
bool WaitForEnd(pid_t pid, int timeoutMs)
{
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        pollfd fd{pidfd, POLLIN, 0};
        int ready = 0;
        while ((ready = poll(&fd, 1, timeoutMs)) < 0 && errno == EINTR) {
        }
        close(pidfd);
        if (ready == 0)
            return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            break;
    }
    return true;
}

// The server's command line: the display number written to DisplayFd, one screen of the
// options' size, no TCP, no reset, and GLX left out when the options say so.
std::vector<std::string> ServerArguments(const std::string& server, const PrivateXServerOptions& options)
{
    std::vector<std::string> arguments = {
        server, "-displayfd", std::to_string(DisplayFd), "-screen", "0",
        std::to_string(options.width) + "x" + std::to_string(options.height) + "x24", "-nolisten", "tcp",
        // Without it the server resets whenever its last client goes, losing the root's
        // properties that a test set.
        "-noreset"};
    if (!options.glx) {
        arguments.push_back("-extension");
        arguments.push_back("GLX");
    }
    return arguments;
}

// The forked child: becomes the server, its output going to the log and its display number to
// the pipe's write end. Only async-signal-safe calls; never returns.
[[noreturn]] void RunServer(pid_t parent, int log, int displayEnd, std::vector<char*>& argv)
{
    // The server ends with the thread that started it, so a test program that crashes
    // leaves no server behind.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
    const int null = open("/dev/null", O_RDONLY);
    if (null < 0 || dup2(null, 0) < 0 || dup2(log, 1) < 0 || dup2(log, 2) < 0)
        _exit(127);
    // dup2 onto itself would leave the close-on-exec flag set.
    if (displayEnd == DisplayFd ? fcntl(DisplayFd, F_SETFD, 0) < 0 : dup2(displayEnd, DisplayFd) < 0)
        _exit(127);
    // Only the display pipe and the standard streams go to the server.
    for (int fd = DisplayFd + 1; fd < 1024; ++fd)
        close(fd);
    execv(argv[0], argv.data());
    _exit(127);
}

// What the server writes to the pipe until a newline, the end of the pipe (ended) or the start
// timeout: the display number, then a newline, once the server accepts clients.
std::string ReadDisplayNumber(int readEnd, bool& ended)
{
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(StartTimeoutMs);
    ended = false;
    while (number.find('\n') == std::string::npos && !ended) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            break;
        pollfd fd{readEnd, POLLIN, 0};
        const int ready = poll(&fd, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[32];
        const ssize_t n = read(readEnd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ended = true;  // the server ended without naming a display
        else
            number.append(buffer, static_cast<size_t>(n));
    }
    return number;
}

}  // namespace

PrivateXServer::PrivateXServer(const PrivateXServerOptions& options)
{
    const std::string server = FindServer();
    if (server.empty()) {
        error = "Xvfb is not on PATH";
        return;
    }
    std::vector<std::string> arguments = ServerArguments(server, options);
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    char logName[] = "/tmp/quarrio-xvfb-XXXXXX";
    const int log = mkostemp(logName, O_CLOEXEC);
    if (log < 0) {
        error = std::string("cannot make the server's log file: ") + std::strerror(errno);
        return;
    }
    unlink(logName);
    int ends[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        close(log);
        return;
    }
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0)
        RunServer(parent, log, ends[1], argv);
    close(ends[1]);
    if (child < 0) {
        error = std::string("cannot start Xvfb: ") + std::strerror(errno);
        close(ends[0]);
        close(log);
        return;
    }
    pid = child;

    bool ended = false;
    const std::string number = ReadDisplayNumber(ends[0], ended);
    close(ends[0]);
    const size_t newline = number.find('\n');
    if (newline == std::string::npos || newline == 0 || number.find_first_not_of("0123456789") != newline) {
        Stop();
        error = std::string(ended ? "Xvfb ended before it named its display" : "Xvfb named no display in time") +
                "; its output:\n" + ReadLog(log);
        close(log);
        return;
    }
    close(log);
    displayName = ":" + number.substr(0, newline);
}

PrivateXServer::~PrivateXServer()
{
    Stop();
}

void PrivateXServer::Stop()
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    if (!WaitForEnd(pid, StopTimeoutMs)) {
        kill(pid, SIGKILL);
        WaitForEnd(pid, -1);
    }
    pid = -1;
    displayName.clear();
}

}  // namespace testsupport
