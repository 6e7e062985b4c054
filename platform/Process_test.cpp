/*
 * Runs real shell scripts from a temporary folder through the platform calls and checks what the
 * child saw and what the caller got back. The scripts record arguments, folder or user in files
 * that the test reads afterwards. Where a child has to be alive at a certain moment, a FIFO holds
 * it there instead of a sleep. Tests that change the current folder or the opener path put them
 * back, since both belong to the whole process. The last test starts nothing and checks the
 * environment builder with a made-up set of existing files.
 */
#include "platform/Process.h"
#include "testsupport/TestData.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads up to the end of file. On a FIFO the open blocks until a writer appears, which the tests
// below use to meet a running child. A file that cannot be opened gives an empty string.
std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ProcessTest : public ::testing::Test {
protected:
    std::string WriteScript(const std::string& name, const std::string& body, mode_t mode = 0755)
    {
        const std::string path = dir + "/" + name;
        std::ofstream out(path, std::ios::binary);
        out << "#!/bin/sh\n" << body;
        // Closed before anything runs it: the text must be written out, and Linux refuses to
        // execute a file that is still open for writing (ETXTBSY).
        out.close();
        // Sets the mode exactly, whatever the umask made of it when the file was created.
        chmod(path.c_str(), mode);
        return path;
    }

    // Waits without a limit, as waitLimitMilliseconds keeps its 0, so the script's files are
    // complete when this returns.
    int Run(const std::string& program, const std::vector<std::string>& arguments, const std::string& workingFolder,
            int& exitCode)
    {
        platform::ProcessStart start;
        start.program = program;
        start.arguments = arguments;
        start.workingFolder = workingFolder;
        start.wait = true;
        return platform::StartProcess(start, exitCode);
    }

    // `dir` is initialised from `temp`, so `temp` has to be declared first.
    testsupport::TempFolder temp;
    const std::string& dir = temp.Path();
};

TEST_F(ProcessTest, ArgumentsArriveAsGivenWithoutQuotingOrSplitting)
{
    const std::string out = dir + "/args";
    // Each argument is written with a closing NUL, so that the empty argument shows up as a NUL of
    // its own and "a b" can be told from two arguments.
    const std::string script =
        WriteScript("echoargs", "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"" + out + "\"\n");
    // Each of these would change if a shell read it: blanks would split, "$HOME" and "*" would be
    // expanded, the empty one would vanish and ';' and '|' would separate commands.
    const std::vector<std::string> arguments{"a b", "say \"hi\"", "it's", "$HOME", "*", "", "x;y|z"};
    int exitCode = -1;
    ASSERT_EQ(Run(script, arguments, "", exitCode), 0);
    EXPECT_EQ(exitCode, 0);
    std::string expected;
    for (const std::string& a : arguments)
        expected += a + '\0';
    EXPECT_EQ(ReadWholeFile(out), expected);
}

TEST_F(ProcessTest, ExitCodesAndSignals)
{
    // The last two scripts send a signal to their own shell, so the expected codes are 143 for
    // SIGTERM and 137 for SIGKILL.
    struct Case {
        const char* body;
        int expected;
    } cases[] = {
        {"exit 0\n", 0},
        {"exit 7\n", 7},
        {"exit 255\n", 255},
        {"kill -TERM $$\n", 128 + 15},
        {"kill -KILL $$\n", 128 + 9},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string script = WriteScript("code" + std::to_string(n++), c.body);
        int exitCode = -1;
        ASSERT_EQ(Run(script, {}, "", exitCode), 0) << c.body;
        EXPECT_EQ(exitCode, c.expected) << c.body;
    }
}

TEST_F(ProcessTest, WorkingFolderIsTheChildsOnly)
{
    const std::string sub = dir + "/work";
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    const std::string out = dir + "/pwd";
    // `pwd -P` prints the folder with links resolved, which is why the expected text comes from
    // realpath and not from `sub` itself.
    const std::string script = WriteScript("pwd", "pwd -P > \"" + out + "\"\n");
    char before[PATH_MAX];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    int exitCode = -1;
    ASSERT_EQ(Run(script, {}, sub, exitCode), 0);
    char real[PATH_MAX];
    ASSERT_NE(realpath(sub.c_str(), real), nullptr);
    EXPECT_EQ(ReadWholeFile(out), std::string(real) + "\n");
    char after[PATH_MAX];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(before, after);
}

TEST_F(ProcessTest, MissingWorkingFolderOrProgramFailsWithErrno)
{
    const std::string script = WriteScript("ok", "exit 0\n");
    int exitCode = -1;
    // The failed folder change in the child comes back as the result of the start; the script
    // itself exists and could run.
    EXPECT_EQ(Run(script, {}, dir + "/absent", exitCode), ENOENT);
    EXPECT_EQ(Run(dir + "/absent", {}, "", exitCode), ENOENT);
    // The path contains a '/', so no search takes place and EACCES comes from executing a file
    // without execute bits.
    const std::string plain = WriteScript("plain", "exit 0\n", 0644);
    EXPECT_EQ(Run(plain, {}, "", exitCode), EACCES);
    EXPECT_EQ(Run("", {}, "", exitCode), ENOENT);
}

TEST_F(ProcessTest, BareNameIsNeverTakenFromTheWorkingOrCurrentFolder)
{
    const std::string marker = dir + "/ran";
    // Leaves a marker file if it ever runs, so the test sees an unwanted start as well as a wrong
    // result.
    WriteScript("planted_program_q7", "touch \"" + marker + "\"\n");
    char before[PATH_MAX];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    int exitCode = -1;
    // The first run has the script in the current folder, the second has it in the child's working
    // folder too. Both must end in the search path lookup with ENOENT.
    const int inCurrent = Run("planted_program_q7", {}, "", exitCode);
    const int inWorking = Run("planted_program_q7", {}, dir, exitCode);
    // The current folder is restored before the results are checked.
    ASSERT_EQ(chdir(before), 0);
    EXPECT_EQ(inCurrent, ENOENT);
    EXPECT_EQ(inWorking, ENOENT);
    EXPECT_NE(access(marker.c_str(), F_OK), 0);
}

TEST_F(ProcessTest, RelativePathWithFolderPartCountsFromTheWorkingFolder)
{
    const std::string sub = dir + "/bin";
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    WriteScript("bin/seven", "exit 7\n");
    int exitCode = -1;
    // The '/' in the name bypasses the search, and the child enters `dir` before the program is
    // looked up. The test's own current folder is not changed.
    ASSERT_EQ(Run("./bin/seven", {}, dir, exitCode), 0);
    EXPECT_EQ(exitCode, 7);
}

TEST_F(ProcessTest, SearchPathSkipsEmptyAndRelativeEntries)
{
    ASSERT_EQ(mkdir((dir + "/a").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir + "/b").c_str(), 0755), 0);
    WriteScript("a/tool", "exit 1\n", 0644);  // not executable: skipped
    const std::string good = WriteScript("b/tool", "exit 2\n");
    WriteScript("tool", "exit 3\n");  // what an empty entry would find from the current folder

    char before[PATH_MAX];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    // In the first row the empty entry and "." are skipped, a/tool is seen but not executable
    // (EACCES for now), and b/tool is found, which sets the error to 0. The trailing '/' of the
    // last entry must not be doubled. "b/tool" is refused for its '/', although that file exists
    // below `dir`.
    struct Case {
        std::string name, path, expected;
        int error;
    } cases[] = {
        {"tool", ":.:" + dir + "/a:" + dir + "/b/", good, 0},
        {"tool", "::.", "", ENOENT},
        {"tool", dir + "/a", "", EACCES},
        {"tool", "", "", ENOENT},
        {"b/tool", dir, "", ENOENT},
        {"", dir + "/b", "", ENOENT},
        {"..", dir + "/b", "", ENOENT},
    };
    for (const Case& c : cases) {
        // Starts at -1 so that a call that leaves the error unset is noticed.
        int error = -1;
        EXPECT_EQ(platform::FindInSearchPath(c.name, c.path, error), c.expected) << c.name << " in " << c.path;
        EXPECT_EQ(error, c.error) << c.name << " in " << c.path;
    }
    ASSERT_EQ(chdir(before), 0);
}

TEST_F(ProcessTest, RootSearchesTheFixedPath)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only as root";
    EXPECT_EQ(platform::GetProgramSearchPath(), "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin");
}

TEST_F(ProcessTest, ClassifiesPaths)
{
    const std::string exe = WriteScript("exe", "exit 0\n");
    const std::string doc = WriteScript("doc.txt", "", 0644);
    const std::string link = dir + "/link";
    ASSERT_EQ(symlink(doc.c_str(), link.c_str()), 0);
    int error = 0;
    EXPECT_EQ(platform::ClassifyPath(exe, error), platform::PathKind::Executable);
    EXPECT_EQ(platform::ClassifyPath(doc, error), platform::PathKind::Document);
    // The link is followed, so its target decides the kind.
    EXPECT_EQ(platform::ClassifyPath(link, error), platform::PathKind::Document);
    EXPECT_EQ(platform::ClassifyPath(dir, error), platform::PathKind::Folder);
    EXPECT_EQ(platform::ClassifyPath("/dev/null", error), platform::PathKind::Other);
    EXPECT_EQ(platform::ClassifyPath(dir + "/none", error), platform::PathKind::Missing);
    EXPECT_EQ(error, ENOENT);
}

TEST_F(ProcessTest, NotWaitingReturnsZeroAndTheChildRuns)
{
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The script blocks at opening the FIFO until the test reads it, so it cannot have ended when
    // StartProcess returns.
    const std::string script = WriteScript("late", "echo started > \"" + fifo + "\"\nexit 9\n");
    platform::ProcessStart start;
    start.program = script;
    start.wait = false;
    int exitCode = -1;
    ASSERT_EQ(platform::StartProcess(start, exitCode), 0);
    // 0 and not 9: without a wait the child's own exit code is not reported.
    EXPECT_EQ(exitCode, 0);
    // Opening the FIFO blocks until the child opens it for writing: proof that it runs.
    EXPECT_EQ(ReadWholeFile(fifo), "started\n");
}

TEST_F(ProcessTest, OpenerGetsTheTargetAsOneArgument)
{
    const std::string record = dir + "/opened";
    // Records the number of arguments and the first one, so a target split at its blank would show
    // a count above 1.
    const std::string opener = WriteScript("opener", "printf '%s|%s\\n' \"$#\" \"$1\" >> \"" + record + "\"\nexit 4\n");
    const std::string previous = platform::GetOpenerPath();
    platform::SetOpenerPath(opener);
    int exitCode = -1;
    const int rc = platform::RunOpener("https://example.com/a b?c=\"d\"", "", true, exitCode);
    // Put back before the assertion, because a failed ASSERT leaves the test at once.
    platform::SetOpenerPath(previous);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(exitCode, 4);
    EXPECT_EQ(ReadWholeFile(record), "1|https://example.com/a b?c=\"d\"\n");
    EXPECT_EQ(previous, "/usr/bin/xdg-open");
}

// A limited wait for the opener: its exit code when it ends in time, ChildStillRunning when it
// stays (it goes on and ends by itself), ENOENT when there is no opener.
TEST_F(ProcessTest, ALimitedWaitForTheOpenerTellsItsAnswerOrThatItStillRuns)
{
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A limit of 300 ms lets the first two scripts end in time. The third cannot end, because
    // nobody reads the FIFO before the loop is over.
    const struct {
        const char* name;
        std::string body;
        int rc;
        int exitCode;
    } cases[] = {
        {"fails at once", "exit 3\n", 0, 3},
        {"opens", "exit 0\n", 0, 0},
        // Stays until the test reads the FIFO: still running when the wait ends.
        {"stays", "echo left > \"" + fifo + "\"\n", 0, platform::ChildStillRunning},
    };
    const std::string previous = platform::GetOpenerPath();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first letter of each name (f, o, s) gives every case a script file of its own, so
        // the one still running is not overwritten.
        platform::SetOpenerPath(WriteScript(std::string("opener-") + c.name[0], c.body));
        int exitCode = -7;
        EXPECT_EQ(platform::RunOpenerFor(dir + "/page.htm", 300, exitCode), c.rc);
        EXPECT_EQ(exitCode, c.exitCode);
    }
    // Reading releases the blocked script, which shows that the end of the wait did not end the
    // child.
    EXPECT_EQ(ReadWholeFile(fifo), "left\n") << "the opener left running goes on";
    platform::SetOpenerPath(dir + "/no-such-opener");
    int exitCode = -7;
    EXPECT_EQ(platform::RunOpenerFor(dir + "/page.htm", 300, exitCode), ENOENT);
    platform::SetOpenerPath(previous);
}

TEST_F(ProcessTest, OpenerRunsAsTheDesktopUserWhenRoot)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only as root";
    struct passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr || nobody->pw_uid == 0)
        GTEST_SKIP() << "no unprivileged user";
    // The opener runs as another user and has to create its record in this folder.
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    const std::string record = dir + "/who";
    const std::string opener = WriteScript(
        "opener", "echo \"$(id -u) $(id -g) $HOME $DISPLAY $DBUS_SESSION_BUS_ADDRESS $1\" > \"" + record + "\"\n");
    const char* oldSudo = getenv("SUDO_UID");
    const std::string savedSudo = oldSudo ? oldSudo : "";
    const char* oldPkexec = getenv("PKEXEC_UID");
    const std::string savedPkexec = oldPkexec ? oldPkexec : "";
    // PKEXEC_UID is tried before SUDO_UID, so an inherited value would take the place of the one
    // set here.
    unsetenv("PKEXEC_UID");
    setenv("SUDO_UID", std::to_string(nobody->pw_uid).c_str(), 1);
    setenv("DISPLAY", ":42", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/tmp/bus-test", 1);
    const std::string previous = platform::GetOpenerPath();
    platform::SetOpenerPath(opener);
    int exitCode = -1;
    const int rc = platform::RunOpener("mailto:x@y.z", "", true, exitCode);
    // The opener path and both user variables are restored before the assertion on rc, which may
    // leave the test.
    platform::SetOpenerPath(previous);
    if (oldSudo)
        setenv("SUDO_UID", savedSudo.c_str(), 1);
    else
        unsetenv("SUDO_UID");
    if (oldPkexec)
        setenv("PKEXEC_UID", savedPkexec.c_str(), 1);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(exitCode, 0);
    std::ostringstream expected;
    // The ids and the home come from the password entry of "nobody", while the display and bus
    // address are those set above: session variables pass through, HOME is replaced.
    expected << nobody->pw_uid << ' ' << nobody->pw_gid << ' ' << nobody->pw_dir
             << " :42 unix:path=/tmp/bus-test mailto:x@y.z\n";
    EXPECT_EQ(ReadWholeFile(record), expected.str());
}

TEST(ProcessEnvironment, DesktopUserEnvironment)
{
    // Static, so that the lambda can use it without a capture; only a lambda without captures
    // converts to the plain function pointer that the builder takes.
    static std::set<std::string> present;
    present = {"/run/user/1000", "/run/user/1000/bus", "/run/user/1000/wayland-0", "/home/u/.Xauthority",
               "/tmp/.X11-unix/X0"};
    auto exists = [](const std::string& p) { return present.count(p) != 0; };

    // With no session variables given, each one is derived from a file in `present`. PATH and HOME
    // of root are replaced, and LANG is passed on.
    const std::vector<std::string> derived = platform::BuildDesktopUserEnvironment(
        {"PATH=/root/bin", "HOME=/root", "LANG=C.UTF-8"}, 1000, "u", "/home/u", exists);
    const std::vector<std::string> expectDerived{"HOME=/home/u",
                                                 "USER=u",
                                                 "LOGNAME=u",
                                                 "PATH=/usr/local/bin:/usr/bin:/bin",
                                                 "XDG_RUNTIME_DIR=/run/user/1000",
                                                 "DISPLAY=:0",
                                                 "WAYLAND_DISPLAY=wayland-0",
                                                 "XAUTHORITY=/home/u/.Xauthority",
                                                 "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus",
                                                 "LANG=C.UTF-8"};
    EXPECT_EQ(derived, expectDerived);

    // With no file present nothing can be derived, so the given values must come through.
    // XDG_RUNTIME_DIR is missing because its folder does not exist, and DISPLAYX must neither pass
    // nor be taken for DISPLAY.
    present.clear();
    const std::vector<std::string> own = platform::BuildDesktopUserEnvironment(
        {"DISPLAY=:1", "WAYLAND_DISPLAY=w-1", "XAUTHORITY=/x", "DBUS_SESSION_BUS_ADDRESS=unix:path=/b", "DISPLAYX=no"},
        1000, "u", "/home/u", exists);
    const std::vector<std::string> expectOwn{"HOME=/home/u",  "USER=u",
                                             "LOGNAME=u",     "PATH=/usr/local/bin:/usr/bin:/bin",
                                             "DISPLAY=:1",    "WAYLAND_DISPLAY=w-1",
                                             "XAUTHORITY=/x", "DBUS_SESSION_BUS_ADDRESS=unix:path=/b"};
    EXPECT_EQ(own, expectOwn);
}

}  // namespace
