#include "core/YFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Paths.h"
#include "core/YArray.h"
#include "core/YException.h"

namespace {

class FileChange : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "yfc-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string Raw(const std::string& name) const { return root + "/" + name; }
    YString Path(const std::string& name) const { return PathFromSystemBytes(Raw(name)); }
    void Write(const std::string& name, const std::string& content) const
    {
        std::ofstream(Raw(name), std::ios::binary) << content;
    }
    std::string Read(const std::string& name) const
    {
        std::ifstream in(Raw(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool RawExists(const std::string& name) const
    {
        struct stat st;
        return lstat(Raw(name).c_str(), &st) == 0;
    }
    bool IsFolder(const std::string& name) const
    {
        struct stat st;
        return lstat(Raw(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }

    std::string root;
};

// Runs f and returns the message of the YException it throws ("" when none).
template <class F>
std::string MessageOf(F f)
{
    try {
        f();
    } catch (const YException& e) {
        EXPECT_EQ(e.code, 0);
        EXPECT_TRUE(e.title.IsEmpty());
        return e.message.ToUTF8StdString();
    }
    return std::string();
}

// The message starts with the fixed part and a blank, and an error text follows.
void ExpectMessage(const std::string& message, const std::string& fixed)
{
    EXPECT_EQ(message.rfind(fixed + " ", 0), 0u) << message;
    EXPECT_GT(message.size(), fixed.size() + 1) << message;
}

} // namespace

TEST_F(FileChange, CreatePathAndFolder)
{
    EXPECT_FALSE(YFile::CreatePath(PathFromSystemBytes(root)));
    EXPECT_FALSE(YFile::CreatePath(YString()));
    EXPECT_TRUE(YFile::CreatePath(Path("new/sub")));
    EXPECT_TRUE(IsFolder("new/sub"));
    EXPECT_FALSE(YFile::CreatePath(Path("new/sub")));
    EXPECT_TRUE(YFile::CreatePath(Path("new/sub/a/")));
    EXPECT_TRUE(IsFolder("new/sub/a"));

    EXPECT_TRUE(YFile::CreateFolder(Path("one")));
    EXPECT_FALSE(YFile::CreateFolder(Path("one")));
    ExpectMessage(MessageOf([&] { YFile::CreateFolder(Path("none/two")); }),
                  "Could not create path \"" + Raw("none/two") + "\".");
}

TEST_F(FileChange, CreatePathStopsAtAFileInTheWay)
{
    ASSERT_EQ(mkdir(Raw("x").c_str(), 0777), 0);
    Write("x/file", "data");
    ExpectMessage(MessageOf([&] { YFile::CreatePath(Path("x/file/sub")); }),
                  "Could not create path \"" + Raw("x/file") + "\".");
    EXPECT_EQ(Read("x/file"), "data");
}

TEST_F(FileChange, Delete)
{
    Write("f", "x");
    YFile::Delete(Path("f"));
    EXPECT_FALSE(RawExists("f"));
    ExpectMessage(MessageOf([&] { YFile::Delete(Path("f")); }), "Could not delete file \"" + Raw("f") + "\".");

    // A read-only file goes too (the folder decides on Linux).
    Write("ro", "x");
    chmod(Raw("ro").c_str(), 0444);
    YFile::Delete(Path("ro"));
    EXPECT_FALSE(RawExists("ro"));

    // A link is removed, its target stays.
    Write("target", "keep");
    ASSERT_EQ(symlink("target", Raw("link").c_str()), 0);
    YFile::Delete(Path("link"));
    EXPECT_FALSE(RawExists("link"));
    EXPECT_EQ(Read("target"), "keep");

    ASSERT_EQ(mkdir(Raw("d").c_str(), 0777), 0);
    ExpectMessage(MessageOf([&] { YFile::Delete(Path("d")); }), "Could not delete file \"" + Raw("d") + "\".");
}

TEST_F(FileChange, RenameNeverReplaces)
{
    Write("a", "A");
    Write("b", "B");
    ExpectMessage(MessageOf([&] { YFile::Rename(Path("a"), Path("b"), false); }),
                  "Could not rename file \"" + Raw("a") + "\" to \"" + Raw("b") + "\".");
    EXPECT_EQ(Read("a"), "A");
    EXPECT_EQ(Read("b"), "B");

    YFile::Rename(Path("a"), Path("c"), false);
    EXPECT_FALSE(RawExists("a"));
    EXPECT_EQ(Read("c"), "A");

    ASSERT_EQ(mkdir(Raw("d").c_str(), 0777), 0);
    Write("d/in", "I");
    YFile::Rename(Path("d"), Path("e"), false);
    EXPECT_EQ(Read("e/in"), "I");
    ASSERT_EQ(mkdir(Raw("f").c_str(), 0777), 0);
    EXPECT_FALSE(MessageOf([&] { YFile::Rename(Path("e"), Path("f"), false); }).empty()); // even an empty folder

    ExpectMessage(MessageOf([&] { YFile::Rename(Path("missing"), Path("m2"), false); }),
                  "Could not rename file \"" + Raw("missing") + "\" to \"" + Raw("m2") + "\".");
}

TEST_F(FileChange, RenameSkipsOnlyIdenticalPaths)
{
    Write("same", "S");
    YFile::Rename(Path("same"), Path("same"), true);
    EXPECT_EQ(Read("same"), "S");

    // Names that differ in an accent or in case are different names.
    Write("caf\xc3\xa9", "C");
    YFile::Rename(PathFromSystemBytes(Raw("caf\xc3\xa9")), Path("cafe"), true);
    EXPECT_FALSE(RawExists("caf\xc3\xa9"));
    EXPECT_EQ(Read("cafe"), "C");
    YFile::Rename(Path("cafe"), Path("CAFE"), true);
    EXPECT_EQ(Read("CAFE"), "C");
}

TEST_F(FileChange, RemoveFolder)
{
    ASSERT_EQ(mkdir(Raw("empty").c_str(), 0777), 0);
    YFile::RemoveFolder(Path("empty"));
    EXPECT_FALSE(RawExists("empty"));

    ASSERT_EQ(mkdir(Raw("full").c_str(), 0777), 0);
    Write("full/x", "x");
    ExpectMessage(MessageOf([&] { YFile::RemoveFolder(Path("full")); }),
                  "Could not remove directory \"" + Raw("full") + "\".");
    EXPECT_TRUE(RawExists("full/x"));

    // A link to a folder is removed as a link; the folder and its content stay.
    ASSERT_EQ(symlink("full", Raw("link").c_str()), 0);
    YFile::RemoveFolder(Path("link"));
    EXPECT_FALSE(RawExists("link"));
    EXPECT_TRUE(RawExists("full/x"));

    ExpectMessage(MessageOf([&] { YFile::RemoveFolder(Path("missing")); }),
                  "Could not remove directory \"" + Raw("missing") + "\".");
}

TEST_F(FileChange, NamesThatAreNotUtf8)
{
    const std::string name = "caf\xe9-\xff\xfe";
    Write(name, "raw");

    YStringArray list;
    YFile::GetFileList(false, true, PathFromSystemBytes(root), PathFromSystemBytes(root), false, list);
    ASSERT_EQ(list.GetCount(), 1);
    YString listed = list[0];
    YString full = JoinPath(PathFromSystemBytes(root), listed);
    EXPECT_EQ(listed.Length(), 7);
    EXPECT_EQ(listed[3], 0xDC80 + (0xe9 - 0x80)); // the byte kept as an escape

    EXPECT_TRUE(YFile::FileExists(full));
    EXPECT_EQ(YFile::GetFileSize(full), 3); // opened through its bytes

    const std::string other = "n\xc0\xaf";
    YString renamed = JoinPath(PathFromSystemBytes(root), PathFromSystemBytes(other));
    YFile::Rename(full, renamed, true);
    EXPECT_FALSE(RawExists(name));
    EXPECT_EQ(Read(other), "raw");
    YFile::Delete(renamed);
    EXPECT_FALSE(RawExists(other));
}

TEST_F(FileChange, RenameAcrossFileSystems)
{
    // Needs a second file system that we may write to; /dev/shm is one on most systems.
    struct stat here, there;
    char shmPattern[] = "/dev/shm/yfc-XXXXXX";
    if (stat(root.c_str(), &here) != 0 || stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev
        || mkdtemp(shmPattern) == nullptr)
        GTEST_SKIP() << "no second writable file system";
    const std::string other = shmPattern;
    Write("moved", "content");
    chmod(Raw("moved").c_str(), 0640);
    YFile::Rename(Path("moved"), PathFromSystemBytes(other + "/moved"), false);
    EXPECT_FALSE(RawExists("moved"));
    std::ifstream in(other + "/moved", std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "content");
    struct stat st;
    EXPECT_EQ(stat((other + "/moved").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    ASSERT_EQ(mkdir(Raw("folder").c_str(), 0777), 0);
    EXPECT_FALSE(MessageOf([&] { YFile::Rename(Path("folder"), PathFromSystemBytes(other + "/folder"), false); })
                     .empty());
    EXPECT_TRUE(IsFolder("folder"));
    std::error_code ec;
    std::filesystem::remove_all(other, ec);
}

TEST(FileChangeSleep, SleepMsReturns)
{
    SleepMs(0);
    SleepMs(-5);
}
