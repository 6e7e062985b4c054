#include "platform/Elevation.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

const char* const DefaultElevationLauncher = "/usr/bin/pkexec";

bool IsElevationDeclined(int exitCode)
{
    return exitCode == 126 || exitCode == 127;
}

ElevationResult WaitForElevated(int64_t processId)
{
    ElevationResult result;
    if (processId <= 0) {
        result.error = ECHILD;
        return result;
    }
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid_t(processId), &status, 0);
        if (done >= 0)
            break;
        if (errno != EINTR) {
            result.error = errno;
            result.processId = processId;
            return result;
        }
    }
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.exitCode = 128 + WTERMSIG(status);
    result.declined = IsElevationDeclined(result.exitCode);
    return result;
}

ElevationResult RunElevated(const std::string& launcher, const std::vector<std::string>& programAndArguments, bool wait)
{
    ElevationResult result;
    if (launcher.empty() || launcher[0] != '/' || programAndArguments.empty() || programAndArguments[0].empty() ||
        programAndArguments[0][0] != '/') {
        result.error = EINVAL;
        return result;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(launcher.c_str()));
    for (const std::string& argument : programAndArguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int error = posix_spawn(&pid, launcher.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        result.error = error;
        return result;
    }
    if (!wait) {
        result.processId = pid;
        return result;
    }
    return WaitForElevated(pid);
}
