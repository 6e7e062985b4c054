#pragma once
// Running other programs from tests: a command-line tool whose output the test reads, or the test
// program itself again, to see what a second process finds.
//
//     std::string out;
//     int code = testsupport::RunProgram({"secret-tool", "search", "purpose", "x"}, {}, &out);
//     code = testsupport::RunProgram({testsupport::ThisProgramPath(), "--gtest_filter=Suite.Test"},
//                                    {"ROLE=second"});

#include <string>
#include <vector>

namespace testsupport {

// Runs the program (arguments[0]; a bare name is looked up in PATH) to its end, with our
// environment plus the given "NAME=value" entries (which win over ours). Standard input is
// /dev/null; standard output and error go to `output` when given, else to ours. Returns
// the exit code, 128 + the signal that ended it, or -1 when it cannot be started.
int RunProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
               std::string* output = nullptr);

// The running test program's own path.
std::string ThisProgramPath();

}  // namespace testsupport
