#pragma once
// The elevated relaunch: a program started with root rights through pkexec. The launcher's path
// is a parameter so that tests can stand in a recording script.
#include <cstdint>
#include <string>
#include <vector>

extern const char* const DefaultElevationLauncher;  // "/usr/bin/pkexec"

struct ElevationResult {
    int error = 0;          // errno when the launcher could not be started (nothing ran)
    bool declined = false;  // the launcher's 126 or 127: the user declined or failed to authenticate
    int exitCode = -1;      // the launcher's exit code (0..255; signal n gives 128 + n)
    int64_t processId = 0;  // the launcher's process while it has not been waited for
};

// True for the launcher exit codes that mean the elevation did not happen.
bool IsElevationDeclined(int exitCode);

// Starts `launcher program arguments...` with an argument vector (no shell). The program must be
// an absolute path, since the launcher resolves nothing relative to the current folder
// (EINVAL otherwise). With wait, returns after the launcher has ended.
ElevationResult RunElevated(const std::string& launcher, const std::vector<std::string>& programAndArguments,
                            bool wait);

// Waits for a launcher started without waiting.
ElevationResult WaitForElevated(int64_t processId);
