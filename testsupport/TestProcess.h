#pragma once
// Running other programs from tests: a command-line tool whose output the test reads, or the test
// program itself again, to see what a second process finds.
//
//     std::string out;
//     int code = testsupport::RunProgram({"secret-tool", "search", "purpose", "x"}, {}, &out);
//     code = testsupport::RunProgram({testsupport::ThisProgramPath(), "--gtest_filter=Suite.Test"},
//                                    {"ROLE=second"});

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Runs the program (arguments[0]; a bare name is looked up in PATH) to its end, with our
// environment plus the given "NAME=value" entries (which win over ours). Standard input is
// /dev/null; standard output and error go to `output` when given, else to ours. Returns
// the exit code, 128 + the signal that ended it, or -1 when it cannot be started.
int RunProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
               std::string* output = nullptr);

// The same while the test goes on taking what arrives: take(ms) handles what has arrived and may
// block up to ms (as testsupport/DisplayWait.h's take), called until the program ends. A program
// still running after limitMs is killed (the result is then 128 + SIGKILL). For tools whose
// effect must be seen while they run: xdotool maps a spare key for a character that the key map
// lacks only until its next character, so a client that reads the key events after xdotool has
// ended looks the key up in a map that no longer holds the character.
int RunProgramWhile(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                    const std::function<void(int32_t)>& take, int32_t limitMs, std::string* output = nullptr);

// Runs body in a forked child that, when the test runs as root, first switches to the account
// "nobody" (groups, group, user), so that file permissions apply to it as to any user; the
// child's result is body's return value (0..255). Returns that result, or -1 with the reason
// when the child cannot be made or switched. Files the child must reach need to be open to
// others (the test's temporary folder is 0700 when made). Only code that is safe after fork
// in the test's process belongs in body: no threads of its own to wait for.
int RunUnprivileged(const std::function<int()>& body, std::string* reason);

// The running test program's own path.
std::string ThisProgramPath();

}  // namespace testsupport
