/*
 * Runs the single-step YFile operations against real files in a temporary folder and checks both
 * the disk and the error messages. Tests plant entries with Put or plain system calls, act through
 * YFile, then look again with Get, lstat or stat, so the result is not judged by YFile alone. P
 * supplies a path in YFile's string form and Sys the same path as system bytes. Failures pass
 * through MessageOf, which turns the exception into text, and mostly on to ExpectMessage. The last
 * test times SleepMs and needs no folder.
 */
#include "core/YFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/CoreTestHelpers.h"
#include "core/Paths.h"
#include "core/YArray.h"
#include "core/YException.h"

namespace {

class FileChange : public coretest::TempFolderTest {
protected:
    // lstat looks at the entry itself, so a link counts as present even when its target is gone.
    bool RawExists(const std::string& name) const
    {
        struct stat st;
        return lstat(Sys(name).c_str(), &st) == 0;
    }
    // Since lstat does not follow links, a link to a folder gives false here; a true result means
    // a real folder.
    bool IsFolder(const std::string& name) const
    {
        struct stat st;
        return lstat(Sys(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
};

// Runs f and returns the message of the YException it throws ("" when none).
template <class F>
std::string MessageOf(F f)
{
    try {
        f();
    } catch (const YException& e) {
        // Checking code and title here covers them in each test that provokes a YException,
        // without repeating the checks there.
        EXPECT_EQ(e.code, 0);
        EXPECT_TRUE(e.title.IsEmpty());
        return e.message.ToUTF8StdString();
    }
    return std::string();
}

// The message starts with the fixed part and a blank, and an error text follows.
void ExpectMessage(const std::string& message, const std::string& fixed)
{
    // Searching backwards from position 0 can match at the start alone, so the result is 0 for a
    // prefix and npos otherwise.
    EXPECT_EQ(message.rfind(fixed + " ", 0), 0u) << message;
    // Demands at least one character after the blank. The error text itself is not compared,
    // because its wording belongs to the system.
    EXPECT_GT(message.size(), fixed.size() + 1) << message;
}

}  // namespace

TEST_F(FileChange, CreatePathAndFolder)
{
    EXPECT_FALSE(YFile::CreatePath(PathFromSystemBytes(dir)));
    // The empty path counts as an existing folder, so nothing is created and no exception comes.
    EXPECT_FALSE(YFile::CreatePath(YString()));
    EXPECT_TRUE(YFile::CreatePath(P("new/sub")));
    EXPECT_TRUE(IsFolder("new/sub"));
    EXPECT_FALSE(YFile::CreatePath(P("new/sub")));
    // The trailing slash adds no empty component: the loop in CreatePath ends right after "a". The
    // result is true because "a" is new, although "new/sub" was there.
    EXPECT_TRUE(YFile::CreatePath(P("new/sub/a/")));
    EXPECT_TRUE(IsFolder("new/sub/a"));

    EXPECT_TRUE(YFile::CreateFolder(P("one")));
    EXPECT_FALSE(YFile::CreateFolder(P("one")));
    // CreateFolder makes one level. With the parent "none" missing the system refuses, where
    // CreatePath would have made both.
    ExpectMessage(MessageOf([&] { YFile::CreateFolder(P("none/two")); }),
                  "Could not create path \"" + Sys("none/two") + "\".");
}

TEST_F(FileChange, CreatePathStopsAtAFileInTheWay)
{
    ASSERT_EQ(mkdir(Sys("x").c_str(), 0777), 0);
    Put("x/file", "data");
    // The message names "x/file" and not the path asked for, because CreatePath hands over one
    // prefix at a time and the exception comes from the CreateFolder call that met the file.
    ExpectMessage(MessageOf([&] { YFile::CreatePath(P("x/file/sub")); }),
                  "Could not create path \"" + Sys("x/file") + "\".");
    EXPECT_EQ(Get("x/file"), "data");
}

TEST_F(FileChange, Delete)
{
    Put("f", "x");
    YFile::Delete(P("f"));
    EXPECT_FALSE(RawExists("f"));
    ExpectMessage(MessageOf([&] { YFile::Delete(P("f")); }), "Could not delete file \"" + Sys("f") + "\".");

    // A read-only file goes too (the folder decides on Linux).
    Put("ro", "x");
    chmod(Sys("ro").c_str(), 0444);
    YFile::Delete(P("ro"));
    EXPECT_FALSE(RawExists("ro"));

    // A link is removed, its target stays.
    Put("target", "keep");
    ASSERT_EQ(symlink("target", Sys("link").c_str()), 0);
    YFile::Delete(P("link"));
    EXPECT_FALSE(RawExists("link"));
    EXPECT_EQ(Get("target"), "keep");

    ASSERT_EQ(mkdir(Sys("d").c_str(), 0777), 0);
    // Delete is for files and links; even an empty folder has to go through RemoveFolder.
    ExpectMessage(MessageOf([&] { YFile::Delete(P("d")); }), "Could not delete file \"" + Sys("d") + "\".");
}

TEST_F(FileChange, RenameNeverReplaces)
{
    Put("a", "A");
    Put("b", "B");
    // Both contents are checked afterwards, since a refused rename must leave the source in place
    // as well as the target.
    ExpectMessage(MessageOf([&] { YFile::Rename(P("a"), P("b"), false); }),
                  "Could not rename file \"" + Sys("a") + "\" to \"" + Sys("b") + "\".");
    EXPECT_EQ(Get("a"), "A");
    EXPECT_EQ(Get("b"), "B");

    YFile::Rename(P("a"), P("c"), false);
    EXPECT_FALSE(RawExists("a"));
    EXPECT_EQ(Get("c"), "A");

    ASSERT_EQ(mkdir(Sys("d").c_str(), 0777), 0);
    Put("d/in", "I");
    // A folder moves with its content when the new name is free.
    YFile::Rename(P("d"), P("e"), false);
    EXPECT_EQ(Get("e/in"), "I");
    ASSERT_EQ(mkdir(Sys("f").c_str(), 0777), 0);
    EXPECT_FALSE(MessageOf([&] { YFile::Rename(P("e"), P("f"), false); }).empty());  // even an empty folder

    ExpectMessage(MessageOf([&] { YFile::Rename(P("missing"), P("m2"), false); }),
                  "Could not rename file \"" + Sys("missing") + "\" to \"" + Sys("m2") + "\".");
}

TEST_F(FileChange, RenameSkipsOnlyIdenticalPaths)
{
    Put("same", "S");
    // With skipIfSame the call returns before a path is converted or a rename tried.
    YFile::Rename(P("same"), P("same"), true);
    EXPECT_EQ(Get("same"), "S");

    // Names that differ in an accent or in case are different names.
    Put("caf\xc3\xa9", "C");
    YFile::Rename(PathFromSystemBytes(Sys("caf\xc3\xa9")), P("cafe"), true);
    EXPECT_FALSE(RawExists("caf\xc3\xa9"));
    EXPECT_EQ(Get("cafe"), "C");
    // skipIfSame is on here too, so a comparison that ignored accents or case would skip the
    // rename and leave the old name behind.
    YFile::Rename(P("cafe"), P("CAFE"), true);
    EXPECT_EQ(Get("CAFE"), "C");
}

TEST_F(FileChange, RemoveFolder)
{
    ASSERT_EQ(mkdir(Sys("empty").c_str(), 0777), 0);
    YFile::RemoveFolder(P("empty"));
    EXPECT_FALSE(RawExists("empty"));

    ASSERT_EQ(mkdir(Sys("full").c_str(), 0777), 0);
    Put("full/x", "x");
    ExpectMessage(MessageOf([&] { YFile::RemoveFolder(P("full")); }),
                  "Could not remove directory \"" + Sys("full") + "\".");
    EXPECT_TRUE(RawExists("full/x"));

    // A link to a folder is removed as a link; the folder and its content stay.
    ASSERT_EQ(symlink("full", Sys("link").c_str()), 0);
    // A plain rmdir refuses a symbolic link, so this passes only if the link itself is unlinked.
    YFile::RemoveFolder(P("link"));
    EXPECT_FALSE(RawExists("link"));
    EXPECT_TRUE(RawExists("full/x"));

    ExpectMessage(MessageOf([&] { YFile::RemoveFolder(P("missing")); }),
                  "Could not remove directory \"" + Sys("missing") + "\".");
}

TEST_F(FileChange, NamesThatAreNotUtf8)
{
    // The bytes e9, ff and fe do not form valid UTF-8 here. The name must still survive the way
    // from the disk into a YString and back.
    const std::string name = "caf\xe9-\xff\xfe";
    Put(name, "raw");

    YStringArray list;
    YFile::GetFileList({.files = true}, PathFromSystemBytes(dir), PathFromSystemBytes(dir), list);
    ASSERT_EQ(list.GetCount(), 1);
    YString listed = list[0];
    YString full = JoinPath(PathFromSystemBytes(dir), listed);
    // Seven bytes give seven units: three letters, one escape, the hyphen and two escapes.
    EXPECT_EQ(listed.Length(), 7);
    // 0xe9 - 0x80 is 0x69, so the unit expected is 0xDCE9.
    EXPECT_EQ(listed[3], 0xDC80 + (0xe9 - 0x80));  // the byte kept as an escape

    EXPECT_TRUE(YFile::FileExists(full));
    EXPECT_EQ(YFile::GetFileSize(full), 3);  // opened through its bytes

    // c0 af is an overlong UTF-8 form of '/'. Decoding it leniently would turn part of the name
    // into a path separator.
    const std::string other = "n\xc0\xaf";
    YString renamed = JoinPath(PathFromSystemBytes(dir), PathFromSystemBytes(other));
    YFile::Rename(full, renamed, true);
    EXPECT_FALSE(RawExists(name));
    EXPECT_EQ(Get(other), "raw");
    YFile::Delete(renamed);
    EXPECT_FALSE(RawExists(other));
}

TEST_F(FileChange, RenameAcrossFileSystems)
{
    // Needs a second file system that we may write to; /dev/shm is one on most systems.
    struct stat here, there;
    char shmPattern[] = "/dev/shm/yfc-XXXXXX";
    // mkdtemp comes last, so a skip for one of the earlier reasons leaves no folder behind in
    // /dev/shm. On success it writes the final name into shmPattern.
    if (stat(dir.c_str(), &here) != 0 || stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev ||
        mkdtemp(shmPattern) == nullptr)
        GTEST_SKIP() << "no second writable file system";
    const std::string other = shmPattern;
    Put("moved", "content");
    chmod(Sys("moved").c_str(), 0640);
    // rename(2) cannot cross file systems, so success here means the content was carried over and
    // the source removed.
    YFile::Rename(P("moved"), PathFromSystemBytes(other + "/moved"), false);
    EXPECT_FALSE(RawExists("moved"));
    std::ifstream in(other + "/moved", std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "content");
    struct stat st;
    EXPECT_EQ(stat((other + "/moved").c_str(), &st), 0);
    // The mode 0640 was set on the source before the move; finding it here shows that the
    // permissions travel with the content.
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    ASSERT_EQ(mkdir(Sys("folder").c_str(), 0777), 0);
    // A folder is not moved across file systems: the call must throw and leave the source
    // standing.
    EXPECT_FALSE(MessageOf([&] { YFile::Rename(P("folder"), PathFromSystemBytes(other + "/folder"), false); }).empty());
    EXPECT_TRUE(IsFolder("folder"));
    std::error_code ec;
    // The error_code form does not throw on a file system error, so trouble in the cleanup does
    // not fail the test.
    std::filesystem::remove_all(other, ec);
}

// The thread sleeps at least the time asked; zero and a negative time return without sleeping
// (a negative one taken as unsigned would sleep for weeks).
TEST(FileChangeSleep, SleepsAtLeastTheTimeAskedAndNotForNonPositiveTimes)
{
    using Clock = std::chrono::steady_clock;
    // steady_clock is not moved by changes of the system time. The cast cuts off fractions, so a
    // result of 40 means that 40 full milliseconds passed.
    const auto elapsedMs = [](int32_t milliseconds) {
        const Clock::time_point start = Clock::now();
        SleepMs(milliseconds);
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    };
    EXPECT_GE(elapsedMs(40), 40);
    // The bound is wide so that a busy machine does not fail the test, yet far below a wrongly
    // converted negative time: INT32_MIN read as unsigned is 2147483648 ms, nearly 25 days.
    EXPECT_LT(elapsedMs(0), 1000);
    EXPECT_LT(elapsedMs(-5), 1000);
    EXPECT_LT(elapsedMs(INT32_MIN), 1000);
}
