/*
 * Runs small shell commands through RunProgramWhile to check its three ways of ending: a normal
 * exit, the time limit and a failed start.
 */
#include "testsupport/TestProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

TEST(RunProgramWhile, TakesWhatArrivesUntilTheProgramEndsAndKeepsItsOutput)
{
    int32_t takes = 0;
    std::string output;
    const int code = testsupport::RunProgramWhile(
        {"sh", "-c", "echo out; echo err >&2; sleep 0.2; exit 3"}, {}, [&](int32_t) { ++takes; }, 10000, &output);
    EXPECT_EQ(code, 3);
    // Both streams share one pipe, so the text arrives in the order in which it was written.
    EXPECT_EQ(output, "out\nerr\n");
    EXPECT_GT(takes, 0) << "the test went on while the program ran";
}

TEST(RunProgramWhile, AProgramPastTheLimitIsKilled)
{
    const int code = testsupport::RunProgramWhile(
        {"sleep", "30"}, {}, [](int32_t) {}, 100);
    // The limit of 100 ms passes long before the 30 seconds do.
    EXPECT_EQ(code, 128 + SIGKILL);
}

TEST(RunProgramWhile, AProgramThatCannotStartGivesMinusOne)
{
    EXPECT_EQ(testsupport::RunProgramWhile(
                  {"/nonexistent/program"}, {}, [](int32_t) {}, 1000),
              -1);
    EXPECT_EQ(testsupport::RunProgram({"/nonexistent/program"}, {}), -1);
}

}  // namespace
