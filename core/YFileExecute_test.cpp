/*
 * Runs YFile's starting and opening calls against real child processes and compares what those
 * children wrote to disk with what the caller asked for. Small shell scripts in a temporary folder
 * stand in for both the programs and the desktop's opener, so a test reads back an argument, an
 * exit code or the opener's record instead of mocking the platform layer. The opener path and the
 * current folder belong to the whole process, so the fixture restores the first and tests that
 * change the second restore it themselves. Calls that do not wait are synchronised through a FIFO.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "core/CoreTestHelpers.h"
#include "core/PathCodec.h"
#include "core/YArray.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "platform/Process.h"

namespace fs = std::filesystem;

namespace {

using coretest::StartsWith;
using coretest::ThrownMessage;

// Every test runs with a recording opener: it appends "<argument count>|<first argument>" to
// a record file and, when a FIFO named "fifo" exists, also writes the argument there (for the
// calls that do not wait).
class YFileExecuteTest : public coretest::TempFolderTest {
protected:
    void SetUp() override
    {
        previousOpener = platform::GetOpenerPath();
        // The record line is written before the FIFO, so once ReadFifo has returned, Record
        // already holds that call's line. Opening a FIFO for writing blocks until a reader comes,
        // so a test that makes one must not let a waiting call reach this opener.
        const std::string opener =
            Script("opener", "printf '%s|%s\\n' \"$#\" \"$1\" >> \"" + Sys("record") + "\"\nif [ -p \"" + Sys("fifo") +
                                 "\" ]; then printf '%s\\n' \"$1\" > \"" + Sys("fifo") + "\"; fi\nexit 0\n");
        platform::SetOpenerPath(opener);
    }
    void TearDown() override { platform::SetOpenerPath(previousOpener); }
    // Writes a shell script, then sets its permissions; the default gives the owner execute
    // permission, which a direct start needs. The returned system path can go straight to
    // SetOpenerPath.
    std::string Script(const std::string& name, const std::string& body, fs::perms perms = fs::perms::owner_all)
    {
        Put(name, "#!/bin/sh\n" + body);
        fs::permissions(Sys(name), perms);
        return Sys(name);
    }
    // Calls add up in this file, one line per opener run. Comparing it with an empty string shows
    // that nothing reached the opener.
    std::string Record() const { return Get("record"); }
    // Blocks until the opener has written to the FIFO.
    std::string ReadFifo() const { return Get("fifo"); }
    void MakeFifo() const { ASSERT_EQ(mkfifo(Sys("fifo").c_str(), 0600), 0); }

    std::string previousOpener;
};

TEST_F(YFileExecuteTest, ArgumentsArriveEachAsOneAndUnchanged)
{
    const std::string out = Sys("args");
    Script("my folder/echo args", "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"" + out + "\"\n");
    YStringArray arguments;
    // A shell in between would split the blank, strip the quotes, drop the empty argument or run
    // $(id).
    const std::vector<std::string> given{"a b", "with \"quotes\"", "'single'", "caf\xC3\xA9", "", "$(id)"};
    for (const std::string& a : given)
        arguments.Add(PathFromSystem(a));
    EXPECT_EQ(YFile::Execute(P("my folder/echo args"), &arguments, YString(), true), 0);
    std::string expected;
    // The script ends each argument with a NUL, so the empty one still leaves a byte of its own
    // and cannot vanish unnoticed.
    for (const std::string& a : given)
        expected += a + '\0';
    EXPECT_EQ(Get("args"), expected);
    EXPECT_EQ(Record(), "");
}

TEST_F(YFileExecuteTest, ExitCodesWhenWaitingAndZeroWithout)
{
    Script("seven", "exit 7\n");
    Script("minus", "exec perl -e 'exit(-1)'\n");  // -1 arrives as 8 bits
    EXPECT_EQ(YFile::Execute(P("seven"), nullptr, YString(), true), 7);
    EXPECT_EQ(YFile::Execute(P("minus"), nullptr, YString(), true), 255);
    MakeFifo();
    // The script blocks on the FIFO until ReadFifo opens it, so Execute must return 0 while the
    // child is still running, before its exit code 7 exists.
    Script("late", "echo ran > \"" + Sys("fifo") + "\"\nexit 7\n");
    EXPECT_EQ(YFile::Execute(P("late"), nullptr, YString(), false), 0);
    EXPECT_EQ(ReadFifo(), "ran\n");
}

TEST_F(YFileExecuteTest, BareNamesComeFromTheSearchPathOnly)
{
    Script("planted_program_q7", "touch \"" + Sys("ran") + "\"\n");
    char before[PATH_MAX];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    // The planted script now lies in the current folder, and the second call also names that
    // folder as the working folder. Execute's fallback does build the script's full path from
    // either one, but must still refuse it because it is a program, not a document.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    const std::string inCurrent =
        ThrownMessage([&] { YFile::Execute(YString("planted_program_q7"), nullptr, YString(), true); });
    const std::string inWorking =
        ThrownMessage([&] { YFile::Execute(YString("planted_program_q7"), nullptr, P(""), true); });
    // Goes back before the expectations, since later tests share the current folder.
    ASSERT_EQ(chdir(before), 0);
    for (const std::string& m : {inCurrent, inWorking})
        EXPECT_TRUE(StartsWith(m, "Could not execute file \"planted_program_q7\". ")) << m;
    EXPECT_FALSE(fs::exists(Sys("ran")));
    EXPECT_EQ(Record(), "");

    // Needs the system's true and false on the search path, so it is skipped when that path lacks
    // /usr/bin and the user is not root.
    if (geteuid() == 0 || platform::GetProgramSearchPath().find("/usr/bin") != std::string::npos) {
        EXPECT_EQ(YFile::Execute(YString("true"), nullptr, YString(), true), 0);
        EXPECT_EQ(YFile::Execute(YString("false"), nullptr, YString(), true), 1);
    }
}

TEST_F(YFileExecuteTest, OnlyAddressesAndDocumentsReachTheOpener)
{
    std::ofstream(Sys("doc.txt")) << "text";
    fs::create_directory(Sys("folder"));
    struct Case {
        YString path;
        YString workingFolder;
        std::string opened;
    } cases[] = {
        {YString("https://example.com/a b?q=\"1\""), YString(), "https://example.com/a b?q=\"1\""},
        {YString("HTTP://example.com"), YString(), "HTTP://example.com"},
        {YString("mailto:x@y.z"), YString(), "mailto:x@y.z"},
        {P("doc.txt"), YString(), Sys("doc.txt")},
        {P("folder"), YString(), Sys("folder")},
        {YString("doc.txt"), P(""), Sys("doc.txt")},
    };
    std::string expected;
    // Waiting makes the opener's line complete before the next case. The upper-case HTTP passes
    // because the prefix test ignores case, yet the address arrives unchanged; the bare doc.txt is
    // joined to its working folder.
    for (const Case& c : cases) {
        EXPECT_EQ(YFile::Execute(c.path, nullptr, c.workingFolder, true), 0) << c.opened;
        expected += "1|" + c.opened + "\n";
    }
    EXPECT_EQ(Record(), expected);

    // What is neither a program nor an address or document never reaches the opener.
    Script("garbage", "", fs::perms::owner_all);
    // Truncating keeps the execute permission, so this is an executable file with unusable
    // content. The literal is split because the hex escape would otherwise take the E as another
    // digit.
    std::ofstream(Sys("garbage"), std::ios::trunc) << "\x7f"
                                                      "ELF not really";
    const YString refused[] = {P("missing"), YString("ftp://example.com"), YString("javascript:alert(1)"), P("garbage"),
                               YString("no_such_program_q7")};
    for (const YString& path : refused) {
        const std::string m = ThrownMessage([&] { YFile::Execute(path, nullptr, YString(), true); });
        EXPECT_TRUE(StartsWith(m, "Could not execute file \"" + path.ToUTF8StdString() + "\". ")) << m;
        // The fixed text takes 27 characters, 24 before the path and 3 after it, so this asks for
        // at least two bytes of system error text.
        EXPECT_GT(m.size(), path.ToUTF8StdString().size() + 28) << "the error text is missing: " << m;
    }
    EXPECT_EQ(Record(), expected);

    // An opener that cannot be started is reported the same way.
    platform::SetOpenerPath(Sys("no-opener"));
    const std::string m = ThrownMessage([&] { YFile::Execute(YString("https://x.y"), nullptr, YString(), true); });
    EXPECT_TRUE(StartsWith(m, "Could not execute file \"https://x.y\". ")) << m;
}

// A document goes to the opener by its whole path; the answer says whether a program took it.
TEST_F(YFileExecuteTest, OpenDocumentTellsWhetherTheOpenerTookTheDocument)
{
    Put("page.htm", "<html></html>");
    EXPECT_TRUE(YFile::OpenDocument(P("page.htm")));
    EXPECT_EQ(Record(), "1|" + Sys("page.htm") + "\n");
    // The opener starts but ends with 3, and OpenDocument counts a non-zero exit code as not
    // taken, unless it means the child is still running.
    platform::SetOpenerPath(Script("refusing", "exit 3\n"));
    EXPECT_FALSE(YFile::OpenDocument(P("page.htm"))) << "an opener that finds no program";
    platform::SetOpenerPath(Sys("no-opener"));
    EXPECT_FALSE(YFile::OpenDocument(P("page.htm"))) << "no opener";
    EXPECT_FALSE(YFile::OpenDocument(YString()));
}

TEST_F(YFileExecuteTest, WorkingFolderIsTheChildsOnly)
{
    fs::create_directory(Sys("work"));
    Script("pwd", "pwd -P > \"" + Sys("pwd.txt") + "\"\n");
    const fs::path before = fs::current_path();
    EXPECT_EQ(YFile::Execute(P("pwd"), nullptr, P("work"), true), 0);
    // pwd -P prints the path with links resolved, so the expected path is made canonical too.
    EXPECT_EQ(Get("pwd.txt"), fs::canonical(Sys("work")).string() + "\n");
    EXPECT_EQ(fs::current_path(), before);
}

TEST_F(YFileExecuteTest, MailAddressesArePercentEncoded)
{
    // The address keeps its @ while the subject would not. Other reserved bytes become % and two
    // hex digits: + is 0x2B and gives %2B, and é is two UTF-8 bytes, giving %C3%A9.
    struct Case {
        YString address, subject;
        std::string expected;
    } cases[] = {
        {YString("x@y.z"), YString("a&b=c?d%"), "mailto:x@y.z?subject=a%26b%3Dc%3Fd%25"},
        {YString("x@y.z"), YString(), "mailto:x@y.z"},
        {YString("a b@c.d"), YString(u"\u00e9 #1"), "mailto:a%20b@c.d?subject=%C3%A9%20%231"},
        {YString("x+tag@y.z"), YString("A-Z_a~z.0"), "mailto:x%2Btag@y.z?subject=A-Z_a~z.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeMailtoAddress(c.address, c.subject).ToUTF8StdString(), c.expected);

    MakeFifo();
    YFile::ExecuteMail(YString("x@y.z"), YString("a&b=c?d%"));
    EXPECT_EQ(ReadFifo(), "mailto:x@y.z?subject=a%26b%3Dc%3Fd%25\n");
}

TEST_F(YFileExecuteTest, WebAddressesNeverFailTowardsTheCaller)
{
    YFile::ExecuteWWW(YString());
    MakeFifo();
    YFile::ExecuteWWW(YString("www.example.com/page"));
    EXPECT_EQ(ReadFifo(), "https://www.example.com/page\n");
    YFile::ExecuteWWW(YString("https://example.com"));
    EXPECT_EQ(ReadFifo(), "https://example.com\n");
    EXPECT_EQ(Record(), "1|https://www.example.com/page\n1|https://example.com\n");

    // Execute throws here, and both calls must swallow it; an exception that escaped would fail
    // the test.
    platform::SetOpenerPath(Sys("no-opener"));
    YFile::ExecuteWWW(YString("https://example.com"));
    YFile::ExecuteMail(YString("x@y.z"), YString());
}

TEST_F(YFileExecuteTest, ShowFolderHandsOnlyFoldersToTheOpenerAsItsOneArgument)
{
    const std::string name = "my folder \xFF";  // a blank and a byte that is not UTF-8
    fs::create_directory(Sys(name));
    Put("file.txt", "text");
    ASSERT_EQ(symlink("missing", Sys("dangling").c_str()), 0);
    YFile::ShowFolder(P("file.txt"));
    YFile::ShowFolder(P("missing"));
    YFile::ShowFolder(P("dangling"));
    // FolderExists answers true for an empty path, so ShowFolder has to reject it separately.
    YFile::ShowFolder(YString());
    MakeFifo();
    YFile::ShowFolder(P(name));
    EXPECT_EQ(ReadFifo(), Sys(name) + "\n");
    EXPECT_EQ(Record(), "1|" + Sys(name) + "\n");

    platform::SetOpenerPath(Sys("no-opener"));
    YFile::ShowFolder(P(name));  // no file manager: nothing to report
}

TEST_F(YFileExecuteTest, SmallHelpers)
{
    EXPECT_EQ(ToBackslashes(YString("a/b/c")), YString("a\\b\\c"));
    EXPECT_EQ(ToBackslashes(YString()), YString());

    const fs::path before = fs::current_path();
    YFile::SetCurrentFolder(P(""));
    EXPECT_EQ(fs::current_path(), fs::canonical(dir));
    // A folder that cannot be entered is ignored without an exception, and the current folder
    // stays as it was.
    YFile::SetCurrentFolder(P("absent"));
    EXPECT_EQ(fs::current_path(), fs::canonical(dir));
    fs::current_path(before);
}

}  // namespace
