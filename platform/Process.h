#pragma once
// Starting other programs and handing addresses and documents to the desktop's opener.
//
// Programs are started with posix_spawn and an argument vector: no shell ever sees the
// arguments, so blanks and quotation marks arrive unchanged. Strings are raw bytes (the
// system's own form of paths and arguments); failures are reported as errno values.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The exit code reported for a child that a limited wait left running.
constexpr int ChildStillRunning = -1;

struct ProcessStart {
    // A path with a '/' is used as given (a relative one counts from the working folder, as
    // the child sees it); a bare name is looked up in the program search path only.
    std::string program;
    // The arguments after argv[0] (argv[0] is the program as given).
    std::vector<std::string> arguments;
    // The child's working folder; empty: the parent's. The parent's own folder never changes.
    std::string workingFolder;
    // Wait for the child's end and report its exit code.
    bool wait = false;
    // With wait, above 0: wait at most this long; a child still running then goes on (reaped in
    // the background) and the exit code is ChildStillRunning.
    int waitLimitMilliseconds = 0;
};

// The running process's id (getpid).
int64_t GetCurrentProcessId();

// Starts the program. Returns 0 when it runs (exitCode: its exit code 0..255, or 128 + the
// signal that ended it, when waited for; else 0), otherwise the errno value of the failure
// (ENOENT when a bare name is not found). A child that is not waited for is reaped in the
// background so that it never lingers as a zombie.
int StartProcess(const ProcessStart& start, int& exitCode);

// The search path for bare program names: the environment's PATH, or, when running as root,
// the fixed "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin".
std::string GetProgramSearchPath();

// Looks a bare name up in a ':'-separated search path; empty and relative entries (which
// would mean the current folder) are skipped. Returns the full path of the first regular,
// executable file, or "" with error set (ENOENT, or EACCES when only unusable candidates
// were seen).
std::string FindInSearchPath(const std::string& name, const std::string& searchPath, int& error);

// What a path names, for deciding whether it may go to the opener.
enum class PathKind { Missing, Folder, Executable, Document, Other };
// Follows links; `error` receives the errno of a failed stat (Missing).
PathKind ClassifyPath(const std::string& path, int& error);

// The program that opens addresses and documents (default "/usr/bin/xdg-open"). Tests set a
// recording script here.
void SetOpenerPath(const std::string& path);
std::string GetOpenerPath();

// Runs the opener with the target as its one argument. When the process runs as root for a
// desktop user (SUDO_UID or PKEXEC_UID), the opener runs as that user with the user's
// DISPLAY, WAYLAND_DISPLAY, XAUTHORITY and DBUS_SESSION_BUS_ADDRESS. Result as StartProcess.
int RunOpener(const std::string& target, const std::string& workingFolder, bool wait, int& exitCode);
// The same, waiting at most the time for the opener's answer: its exit code, or
// ChildStillRunning when it still runs (an opener may stay with the program it started).
int RunOpenerFor(const std::string& target, int limitMilliseconds, int& exitCode);

// The environment the opener gets when it runs for the desktop user: the session variables
// taken from `own` (entries "NAME=value") when present, otherwise derived from the user's
// runtime folder and home; HOME, USER, LOGNAME, PATH and XDG_RUNTIME_DIR of the user.
// `exists` tells whether a file exists (injectable for tests).
std::vector<std::string> BuildDesktopUserEnvironment(const std::vector<std::string>& own, uint32_t uid,
                                                     const std::string& userName, const std::string& home,
                                                     bool (*exists)(const std::string&));

}  // namespace platform
