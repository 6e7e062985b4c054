#include "platform/SecureFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testsupport/TestData.h"

namespace {

// A folder with one of each kind of name that a planted file could be.
class SecureFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.Write("file", "contents");
        ASSERT_EQ(::symlink(file.c_str(), (dir / "link").c_str()), 0);
        ASSERT_EQ(::symlink((dir / "missing").c_str(), (dir / "dangling").c_str()), 0);
        ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
        ASSERT_EQ(::symlink((dir / "fifo").c_str(), (dir / "fifolink").c_str()), 0);
        ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0700), 0);
    }

    static uint32_t Mode(const std::string& path)
    {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0xFFFFFFFFu;
    }

    testsupport::TempFolder dir;
    std::string file;
};

TEST_F(SecureFilesTest, OnlyARegularFileOpensAndNeverThroughALink)
{
    struct Case {
        const char* name;
        int error;
    } cases[] = {
        {"file", 0},         {"link", ELOOP},   // the last component is a link
        {"dangling", ELOOP}, {"fifo", EINVAL},  // opened without blocking, then refused
        {"fifolink", ELOOP}, {"folder", EINVAL}, {"missing", ENOENT},
    };
    for (const Case& c : cases) {
        int fd = 12345;
        EXPECT_EQ(platform::OpenRegularFileNoFollow(dir / c.name, fd), c.error) << c.name;
        if (c.error == 0) {
            ASSERT_GE(fd, 0) << c.name;
            EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << c.name;
            char buffer[16] = {};
            EXPECT_EQ(::read(fd, buffer, sizeof buffer), 8) << c.name;
            ::close(fd);
        } else {
            EXPECT_EQ(fd, -1) << c.name;
        }
    }
}

TEST_F(SecureFilesTest, ReadSmallFileKeepsToItsLimitAndItsLinkRule)
{
    const std::string big = testsupport::PatternBytes(40000);  // more than one read
    dir.Write("big", big);
    struct Case {
        const char* name;
        size_t maximum;
        bool noFollow;
        int error;
        std::string bytes;
    } cases[] = {
        {"file", 8, true, 0, "contents"},   {"file", 7, true, EFBIG, ""},
        {"file", 0, true, EFBIG, ""},       {"big", 40000, true, 0, big},
        {"big", 39999, true, EFBIG, ""},    {"link", 100, false, 0, "contents"},   // links followed on request
        {"link", 100, true, ELOOP, ""},     {"fifolink", 100, false, EINVAL, ""},  // still a regular file only
        {"folder", 100, false, EINVAL, ""}, {"missing", 100, false, ENOENT, ""},
    };
    for (const Case& c : cases) {
        std::string bytes = "left over";
        EXPECT_EQ(platform::ReadSmallFile(dir / c.name, c.maximum, c.noFollow, bytes), c.error)
            << c.name << " " << c.maximum;
        EXPECT_EQ(bytes, c.bytes) << c.name << " " << c.maximum;
    }
}

TEST_F(SecureFilesTest, PrivateFoldersAreNewAndOwnerOnly)
{
    std::string a;
    std::string b;
    ASSERT_EQ(platform::MakePrivateFolder(dir.Path(), "setup-", a), 0);
    ASSERT_EQ(platform::MakePrivateFolder(dir.Path() + "/", "setup-", b), 0);
    EXPECT_NE(a, b);
    for (const std::string& folder : {a, b}) {
        EXPECT_EQ(folder.rfind(dir.Path() + "/setup-", 0), 0u) << folder;
        EXPECT_EQ(folder.size(), dir.Path().size() + 1 + 6 + 6) << folder;
        EXPECT_EQ(Mode(folder), 0700u) << folder;
    }
    std::string none = "left over";
    EXPECT_EQ(platform::MakePrivateFolder(dir / "missing", "x", none), ENOENT);
    EXPECT_EQ(none, "");
}

TEST_F(SecureFilesTest, AnExistingFolderIsMadeOwnerOnlyButNeverThroughALink)
{
    ASSERT_EQ(::chmod((dir / "folder").c_str(), 0755), 0);
    EXPECT_EQ(platform::MakeFolderPrivate(dir / "folder"), 0);
    EXPECT_EQ(Mode(dir / "folder"), 0700u);

    ASSERT_EQ(::chmod((dir / "folder").c_str(), 0755), 0);
    ASSERT_EQ(::symlink((dir / "folder").c_str(), (dir / "folderlink").c_str()), 0);
    EXPECT_NE(platform::MakeFolderPrivate(dir / "folderlink"), 0);
    EXPECT_EQ(Mode(dir / "folder"), 0755u);  // the link's target is untouched
    EXPECT_EQ(platform::MakeFolderPrivate(file), ENOTDIR);
    EXPECT_EQ(platform::MakeFolderPrivate(dir / "missing"), ENOENT);
}

TEST_F(SecureFilesTest, CopyTakesTheWholeSourceIntoANewFileOnly)
{
    const std::string big = testsupport::PatternBytes(200000);  // several buffers
    const std::string source = dir.Write("source", big);
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The copy starts at the beginning wherever the descriptor stands.
    ASSERT_EQ(::lseek(fd, 0, SEEK_END), static_cast<off_t>(big.size()));

    // Exactly the given permission bits, whatever the process's umask would have removed.
    for (const uint32_t mode : {0700u, 0644u, 0666u, 0750u}) {
        const std::string target = dir / ("copy" + std::to_string(mode));
        EXPECT_EQ(platform::CopyDescriptorToNewFile(fd, target, mode), 0) << mode;
        EXPECT_EQ(testsupport::ReadFileBytes(target), big) << mode;
        EXPECT_EQ(Mode(target), mode) << mode;
    }

    // An existing name is never replaced or followed, and is left as it was.
    struct Refusal {
        const char* name;
        int error;
    } refusals[] = {{"file", EEXIST}, {"link", EEXIST}, {"dangling", EEXIST}, {"missing/copy", ENOENT}};
    for (const Refusal& r : refusals)
        EXPECT_EQ(platform::CopyDescriptorToNewFile(fd, dir / r.name, 0600), r.error) << r.name;
    EXPECT_EQ(testsupport::ReadFileBytes(file), "contents");
    struct stat st {};
    EXPECT_NE(::lstat((dir / "missing").c_str(), &st), 0);  // the dangling link made nothing
    ::close(fd);

    // A source that cannot be read leaves no partial target behind.
    const int writeOnly = ::open(source.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writeOnly, 0);
    EXPECT_EQ(platform::CopyDescriptorToNewFile(writeOnly, dir / "partial", 0600), EBADF);
    ::close(writeOnly);
    EXPECT_NE(::lstat((dir / "partial").c_str(), &st), 0);
}

}  // namespace
