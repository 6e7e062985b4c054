/*
 * Starts child processes and turns the way they end into one integer. RunProgram and
 * RunProgramWhile both go through Spawn, which sets up the environment and the standard streams,
 * and through ExitCode. They differ in waiting: RunProgram blocks until the output closes, while
 * RunProgramWhile polls a non-blocking pipe so that the caller's take can run in between.
 * RunUnprivileged forks without starting another program, and its child runs the given function
 * and leaves.
 */
#include "testsupport/TestProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <system_error>

extern char** environ;

namespace testsupport {

namespace {

std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra)
{
    std::vector<std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string own(*entry);
        // The name keeps its '=': from "PATH=/bin" it is "PATH=", which an extra "PATH=/x"
        // replaces but an extra "PATHEXT=y" does not.
        const std::string name = own.substr(0, own.find('=') + 1);
        bool replaced = false;
        for (const std::string& e : extra)
            replaced = replaced || e.compare(0, name.size(), name) == 0;
        if (!replaced)
            merged.push_back(own);
    }
    merged.insert(merged.end(), extra.begin(), extra.end());
    return merged;
}

// The pointers refer to the strings' own buffers, so the vector must stay alive and unchanged
// while they are used. The closing null marks the end of the list for posix_spawnp.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts the program with standard input from /dev/null and, when outputEnd is not -1, standard
// output and error into it; the child's id, or -1.
pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, int outputEnd)
{
    // Copied because the spawn call takes pointers to non-const characters, which the caller's
    // const strings cannot supply.
    std::vector<std::string> argv = arguments;
    std::vector<std::string> envp = MergedEnvironment(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outputEnd != -1) {
        // The copies made as 1 and 2 stay open in the new program, whereas the pipe's own
        // descriptors are close-on-exec and vanish there.
        posix_spawn_file_actions_adddup2(&actions, outputEnd, 1);
        posix_spawn_file_actions_adddup2(&actions, outputEnd, 2);
    }
    pid_t pid = 0;
    // The two temporary pointer lists live until the end of this full expression, so they outlast
    // the call. It returns an error number, with 0 for success.
    const int started =
        posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, Pointers(argv).data(), Pointers(envp).data());
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? pid : -1;
}

int ExitCode(int status)
{
    // A program ended by SIGKILL, signal 9, gives 128 + 9 = 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Appends what the non-blocking pipe end holds.
void ReadAvailable(int end, std::string* output)
{
    char buffer[4096];
    ssize_t n = 0;
    // An interrupted read is tried again. The loop ends at end of file or, on an empty pipe that
    // is still open, with the error that a non-blocking read gives.
    while ((n = read(end, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0 && output != nullptr)
            output->append(buffer, static_cast<size_t>(n));
}

}  // namespace

int RunProgramWhile(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                    const std::function<void(int32_t)>& take, int32_t limitMs, std::string* output)
{
    if (arguments.empty())
        return -1;
    int pipeEnds[2] = {-1, -1};
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return -1;
    const pid_t pid = Spawn(arguments, environment, pipeEnds[1]);
    close(pipeEnds[1]);
    if (output != nullptr)
        output->clear();
    if (pid < 0) {
        close(pipeEnds[0]);
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    int status = 0;
    for (;;) {
        // Draining on every round keeps the pipe from filling up while the program writes.
        ReadAvailable(pipeEnds[0], output);
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            break;
        // An interrupted wait falls through to another round; other errors mean that the status
        // can no longer be learned.
        if (ended < 0 && errno != EINTR) {
            close(pipeEnds[0]);
            return -1;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // A killed child still has to be waited for, or it would remain as a zombie. This wait
            // also fills in the status from which the result is made.
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        take(20);
    }
    // Output written between the last read and the program's end is still in the pipe.
    ReadAvailable(pipeEnds[0], output);
    close(pipeEnds[0]);
    return ExitCode(status);
}

int RunProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
               std::string* output)
{
    if (arguments.empty())
        return -1;
    int pipeEnds[2] = {-1, -1};
    // Without output no pipe is made and both ends stay -1, which tells Spawn to leave the child
    // our own output and error.
    if (output != nullptr && pipe2(pipeEnds, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = Spawn(arguments, environment, pipeEnds[1]);
    if (output != nullptr) {
        // Our copy of the write end has to go before reading: while it is open, the read below
        // would never see end of file.
        close(pipeEnds[1]);
        output->clear();
        char buffer[4096];
        ssize_t n = 0;
        // Reading comes before waiting, because a child blocked on a full pipe would never end.
        while (pid >= 0 && ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)))
            if (n > 0)
                output->append(buffer, static_cast<size_t>(n));
        close(pipeEnds[0]);
    }
    if (pid < 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return ExitCode(status);
}

std::string ThisProgramPath()
{
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/self/exe", ignored).string();
}

int RunUnprivileged(const std::function<int()>& body, std::string* reason)
{
    uid_t uid = 0;
    gid_t gid = 0;
    // Switching accounts takes root's rights; any other user already is subject to file
    // permissions and runs body as it is.
    const bool switchUser = ::geteuid() == 0;
    if (switchUser) {
        const struct passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr) {
            *reason = "no account \"nobody\" to run as";
            return -1;
        }
        // The record belongs to the C library and may be overwritten by a later lookup, so the two
        // ids are copied out.
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        *reason = std::string("fork: ") + std::strerror(errno);
        return -1;
    }
    if (child == 0) {
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups. _exit then ends the child without running the exit handlers and static
        // destructors it inherited from the test program.
        if (switchUser && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
            ::_exit(254);
        ::_exit(body() & 255);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            *reason = std::string("waitpid: ") + std::strerror(errno);
            return -1;
        }
    }
    // 254 is the child's sign that the switch failed, so it is turned into a reason before
    // ordinary results are returned.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 254) {
        *reason = "the child could not switch to nobody";
        return -1;
    }
    if (!WIFEXITED(status)) {
        *reason = "the child ended by signal " + std::to_string(WTERMSIG(status));
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace testsupport
