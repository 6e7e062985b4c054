/*
 * Runs the folder-relative file operations on a real temporary tree in which a link leads out of
 * the target folder to a sibling. The fixture builds the tree anew for each test. Besides the
 * returned errno values the tests look at the disk afterwards, so a call that reports a refusal
 * but has already acted through the link is caught.
 */
#include "platform/ContainedFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystem.h"
#include "testsupport/TestData.h"

namespace {

// A target folder "t" with a link "t/out" to a sibling "outside" that holds a file.
class ContainedFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.Write("t/keep", "k");
        folder.Write("outside/secret", "s");
        // The link text is resolved from the folder holding the link, t, so "../outside" is t's
        // sibling. A failed assertion here keeps the test body from running.
        ASSERT_EQ(symlink("../outside", (folder / "t/out").c_str()), 0);
    }
    bool Exists(const std::string& relative) const
    {
        struct stat info {};
        // lstat looks at the entry itself, so a link counts as existing even when its target is
        // gone.
        return lstat((folder / relative).c_str(), &info) == 0;
    }
    testsupport::TempFolder folder{"quarrio-contained-"};
};

TEST_F(ContainedFilesTest, FolderWalkNeverFollowsLinksBelowTheTarget)
{
    struct Case {
        const char* relative;
        bool create;
        int result;
    };
    const Case cases[] = {
        {"", false, 0},
        {"./new//deeper/", true, 0},
        {"missing", false, ENOENT},
        {"out", false, ELOOP},
        {"out/made", true, ELOOP},
        {"keep", false, ELOOP},  // a file on the way
        {"new/../..", true, EINVAL},
    };
    for (const Case& c : cases) {
        int fd = -1;
        EXPECT_EQ(platform::OpenFolderBelow(folder / "t", c.relative, c.create, fd), c.result) << c.relative;
        // The descriptor has to be valid exactly when the walk succeeds; a failed walk must leave
        // it negative.
        EXPECT_EQ(fd >= 0, c.result == 0) << c.relative;
        platform::CloseDescriptor(fd);
    }
    EXPECT_TRUE(Exists("t/new/deeper"));
    // ELOOP alone would not prove this, because the folder could have been made through the link
    // before the refusal.
    EXPECT_FALSE(Exists("outside/made"));

    bool missing = false;
    EXPECT_EQ(platform::ProbeFolderBelow(folder / "t", "out/x", missing), ELOOP);
    EXPECT_EQ(platform::ProbeFolderBelow(folder / "t", "absent/x", missing), 0);
    EXPECT_TRUE(missing);
}

TEST_F(ContainedFilesTest, TreeDeletionRemovesLinksNotTheirTargets)
{
    folder.Write("t/bundle/Contents/f", "f");
    ASSERT_EQ(symlink("../../outside", (folder / "t/bundle/Contents/link").c_str()), 0);
    int fd = -1;
    ASSERT_EQ(platform::OpenFolderBelow(folder / "t", "", false, fd), 0);
    EXPECT_EQ(platform::DeleteTreeAt(fd, "bundle"), 0);
    // Here the link itself is named as the tree. Following it would delete the secret file checked
    // below.
    EXPECT_EQ(platform::DeleteTreeAt(fd, "out"), 0);
    EXPECT_FALSE(Exists("t/bundle"));
    EXPECT_FALSE(Exists("t/out"));
    EXPECT_TRUE(Exists("outside/secret"));
    EXPECT_EQ(platform::DeleteTreeAt(fd, "absent"), 0);
    platform::CloseDescriptor(fd);
}

TEST_F(ContainedFilesTest, RenamesAndNewFiles)
{
    int fd = -1;
    ASSERT_EQ(platform::OpenFolderBelow(folder / "t", "", false, fd), 0);
    int file = -1;
    EXPECT_EQ(platform::CreateNewFileAt(fd, "out", file), EEXIST);  // never through a link
    ASSERT_EQ(platform::CreateNewFileAt(fd, "n.~tmp", file), 0);
    ASSERT_EQ(platform::WriteAll(file, "new", 3), 0);
    ASSERT_EQ(platform::SetWriteTimeOf(file, 1000000000), 0);
    platform::CloseDescriptor(file);
    // The refused rename must leave the temporary file in place, since the next call renames that
    // same file.
    EXPECT_EQ(platform::RenameNoReplaceAt(fd, "n.~tmp", "keep"), EEXIST);
    EXPECT_EQ(platform::RenameReplaceAt(fd, "n.~tmp", "keep"), 0);
    EXPECT_EQ(testsupport::ReadFileBytes(folder / "t/keep"), "new");
    platform::EntryStatus status;
    ASSERT_EQ(platform::StatAt(fd, "keep", status), 0);
    EXPECT_EQ(status.writeTime, 1000000000);
    EXPECT_EQ(status.size, 3);
    ASSERT_EQ(platform::StatAt(fd, "out", status), 0);
    EXPECT_TRUE(status.isLink);
    EXPECT_EQ(platform::SetModeAt(fd, "out", 0755), ELOOP);
    platform::CloseDescriptor(fd);
}

}  // namespace
