#include "platform/Elevation.h"
#include "testsupport/TestData.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

class ElevationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        launcher = folder + "/launcher";
        record = folder + "/record";
        // A stand-in launcher: records each argument on a line, exits with the code in CODE.
        std::ofstream(launcher) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record
                                << "'\nexit $(cat '" << folder << "/code')\n";
        ASSERT_EQ(chmod(launcher.c_str(), 0755), 0);
    }
    void SetCode(int code) { std::ofstream(folder + "/code") << code << "\n"; }
    std::string Recorded()
    {
        std::ifstream in(record);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    testsupport::TempFolder temp;
    const std::string& folder = temp.Path();
    std::string launcher, record;
};

}  // namespace

TEST_F(ElevationTest, PassesTheArgumentVectorUnchanged)
{
    SetCode(0);
    ElevationResult r = RunElevated(launcher, {"/opt/app/quarrio", "a b", "it's \"quoted\"", "$HOME"}, true);
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.declined);
    EXPECT_EQ(Recorded(), "/opt/app/quarrio\na b\nit's \"quoted\"\n$HOME\n");
}

TEST_F(ElevationTest, ExitCodesAndDeclines)
{
    struct Case {
        int code;
        bool declined;
    } cases[] = {{0, false}, {3, false}, {125, false}, {126, true}, {127, true}, {255, false}};
    for (const Case& c : cases) {
        SetCode(c.code);
        ElevationResult r = RunElevated(launcher, {"/bin/true"}, true);
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(r.exitCode, c.code);
        EXPECT_EQ(r.declined, c.declined) << c.code;
    }
}

TEST_F(ElevationTest, StartWithoutWaitingThenWait)
{
    SetCode(7);
    ElevationResult started = RunElevated(launcher, {"/bin/true", "x"}, false);
    ASSERT_EQ(started.error, 0);
    ASSERT_GT(started.processId, 0);
    ElevationResult done = WaitForElevated(started.processId);
    EXPECT_EQ(done.exitCode, 7);
    EXPECT_EQ(WaitForElevated(0).error, ECHILD);
}

TEST_F(ElevationTest, RefusesRelativePathsAndReportsAMissingLauncher)
{
    SetCode(0);
    EXPECT_EQ(RunElevated(launcher, {"quarrio"}, true).error, EINVAL);
    EXPECT_EQ(RunElevated(launcher, {}, true).error, EINVAL);
    EXPECT_EQ(RunElevated("pkexec", {"/bin/true"}, true).error, EINVAL);
    EXPECT_FALSE(std::filesystem::exists(record));
    EXPECT_EQ(RunElevated(folder + "/none", {"/bin/true"}, true).error, ENOENT);
    EXPECT_STREQ(DefaultElevationLauncher, "/usr/bin/pkexec");
}
