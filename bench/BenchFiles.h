#pragma once
// File helpers shared by the benchmark programs: removing a work folder and running tar, the
// reference the installation is measured against.

#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Process.h"

namespace benchfiles {

// Removes the folder and everything below it; what cannot be removed stays.
inline void RemoveTree(const std::string& path)
{
    std::string failed;
    bool failedIsFolder = false;
    platform::DeleteTree(path, failed, failedIsFolder);
}

// Runs /usr/bin/tar with the arguments and waits; its exit code, -1 when it cannot start.
inline int RunTar(const std::vector<std::string>& arguments)
{
    platform::ProcessStart start;
    start.program = "/usr/bin/tar";
    start.arguments = arguments;
    start.wait = true;
    int exitCode = -1;
    const int error = platform::StartProcess(start, exitCode);
    return error != 0 ? -1 : exitCode;
}

}  // namespace benchfiles
