#include "testsupport/PrivateXServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

namespace {

constexpr int DisplayFd = 3;  // the server writes its display number here
constexpr int StartTimeoutMs = 20000;
constexpr int StopTimeoutMs = 5000;

// The first executable of the name along PATH, looked up before forking (the child may only make
// async-signal-safe calls).
std::string FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string candidate = folders.substr(start, end - start);
        candidate = (candidate.empty() ? std::string(".") : candidate) + "/" + name;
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
    const std::string server = FindProgram("Xvfb");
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
    if (options.windowManager)
        StartWindowManager();
}

namespace {

// The window that _NET_SUPPORTING_WM_CHECK names on the window, else 0.
Window CheckWindow(Display* display, Window window)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window named = 0;
    if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr) {
        if (count == 1 && format == 32)
            named = static_cast<Window>(*reinterpret_cast<const unsigned long*>(data));
        XFree(data);
    }
    return named;
}

// Whether a window manager has announced itself: the root names a window that names itself.
bool Announced(Display* display)
{
    const Window named = CheckWindow(display, DefaultRootWindow(display));
    if (named == 0)
        return false;
    // The named window may be gone (a manager that ended): asking after it is an error.
    const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const bool announced = CheckWindow(display, named) == named;
    XSync(display, False);
    XSetErrorHandler(previous);
    return announced;
}

// Whether the window manager takes windows over: openbox announces itself before it has started
// its event loop, and drops a map asked for meanwhile. A probe window is mapped until the
// manager has put it into a frame (asked again every 100 ms), then it goes.
bool TakesWindows(Display* display, std::chrono::steady_clock::time_point deadline)
{
    const Window root = DefaultRootWindow(display);
    const Window probe = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    Window parent = root;
    for (int32_t round = 0; parent == root && std::chrono::steady_clock::now() < deadline; ++round) {
        if (round % 5 == 0)
            XMapWindow(display, probe);
        XSync(display, False);
        Window found = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, probe, &found, &parent, &children, &count) && children != nullptr)
            XFree(children);
        if (parent == root)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XDestroyWindow(display, probe);
    XSync(display, False);
    return parent != root;
}

}  // namespace

void PrivateXServer::StartWindowManager()
{
    const std::string program = FindProgram("openbox");
    char home[] = "/tmp/quarrio-openbox-XXXXXX";
    if (program.empty() || mkdtemp(home) == nullptr) {
        const std::string reason = program.empty() ? "openbox is not on PATH" : "cannot make openbox's home";
        Stop();
        error = reason;
        return;
    }
    managerHome = home;
    // Its environment: ours, on this server, in its own home (it keeps its state there).
    std::vector<std::string> environment = {"DISPLAY=" + displayName, "HOME=" + managerHome};
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::strncmp(*entry, "DISPLAY=", 8) != 0 && std::strncmp(*entry, "HOME=", 5) != 0)
            environment.emplace_back(*entry);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string name = "openbox", option = "--sm-disable";
    char* argv[] = {name.data(), option.data(), nullptr};
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        const int null = open("/dev/null", O_RDWR);
        if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0)
            _exit(127);
        execve(program.c_str(), argv, envp.data());
        _exit(127);
    }
    if (child < 0) {
        Stop();
        error = std::string("cannot start openbox: ") + std::strerror(errno);
        return;
    }
    managerPid = child;
    Display* display = XOpenDisplay(displayName.c_str());
    bool announced = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(StartTimeoutMs);
    while (display != nullptr && !announced && std::chrono::steady_clock::now() < deadline) {
        announced = Announced(display);
        int status = 0;
        if (!announced && waitpid(managerPid, &status, WNOHANG) == managerPid) {
            managerPid = -1;
            break;
        }
        if (!announced)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const bool taking = announced && TakesWindows(display, deadline);
    if (display != nullptr)
        XCloseDisplay(display);
    if (!taking) {
        Stop();
        error = announced ? "openbox took no window in time" : "openbox did not announce itself on the server in time";
    }
}

PrivateXServer::~PrivateXServer()
{
    Stop();
}

void PrivateXServer::Stop()
{
    if (managerPid > 0) {
        kill(managerPid, SIGTERM);
        if (!WaitForEnd(managerPid, StopTimeoutMs)) {
            kill(managerPid, SIGKILL);
            WaitForEnd(managerPid, -1);
        }
        managerPid = -1;
    }
    if (!managerHome.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(managerHome, ignored);
        managerHome.clear();
    }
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
