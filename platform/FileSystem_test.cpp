/*
 * Runs the platform calls on real files, links and folders and checks both the returned errno
 * values and what is left on disk. The fixture gives each of its tests a temporary folder, and its
 * helpers set up and read back files through the standard library and lstat, independently of the
 * calls under test. Mount parsing and drive kinds are tested on a made-up mount table and sysfs
 * tree, while the tests of mount points and resolved paths use the real /proc and so need Linux.
 */
#include "platform/FileSystem.h"
#include "testsupport/TestData.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileSystem : public ::testing::Test {
protected:
    std::string P(const std::string& name) const { return root + "/" + name; }
    void Write(const std::string& name, const std::string& content) const
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the next call looks at it.
        std::ofstream(P(name), std::ios::binary) << content;
    }
    std::string Read(const std::string& name) const
    {
        // A file that cannot be opened reads as an empty string, so comparing with a text that is
        // not empty also shows that the file is there.
        std::ifstream in(P(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Exists(const std::string& name) const
    {
        struct stat st;
        // lstat looks at the entry itself, so a link counts even when its target is gone.
        return lstat(P(name).c_str(), &st) == 0;
    }

    // Must stay declared before root: members are initialised in the order of declaration, and
    // root is initialised from temp.Path().
    testsupport::TempFolder temp;
    const std::string& root = temp.Path();
};

}  // namespace

TEST_F(FileSystem, CreatingOpenReplacesAPlantedLink)
{
    Write("outside", "secret");
    ASSERT_EQ(symlink(P("outside").c_str(), P("target").c_str()), 0);
    int fd = -1;
    ASSERT_EQ(platform::OpenFile(P("target"), platform::OpenWrite | platform::OpenCreate, fd), 0);
    ASSERT_EQ(platform::WriteAt(fd, "new", 3, 0), 0);
    int64_t size = 0;
    EXPECT_EQ(platform::GetDescriptorSize(fd, size), 0);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(platform::CloseFile(fd), 0);

    struct stat st;
    // stat would follow a link and report a regular file in either case; only lstat shows that the
    // entry itself was replaced.
    ASSERT_EQ(lstat(P("target").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(Read("target"), "new");
    // Had the open followed the link, the three bytes written at offset 0 would have turned
    // "secret" into "newret".
    EXPECT_EQ(Read("outside"), "secret");
}

// Room set aside past the end keeps the size (readers see only what was written) while the
// blocks are the file's: a log can still be written once the disk is full; a cut at the size
// gives the room back.
TEST_F(FileSystem, ReservedSpaceKeepsTheSizeAndHoldsTheBlocks)
{
    int fd = -1;
    ASSERT_EQ(platform::OpenFile(P("log"), platform::OpenWrite | platform::OpenCreate, fd), 0);
    ASSERT_EQ(platform::WriteAt(fd, "line\r\n", 6, 0), 0);
    // The range starts at the present end of the file, so bytes 6 to 65541 are set aside behind
    // the text.
    const int error = platform::ReserveFileSpace(fd, 6, 65536);
    if (error == EOPNOTSUPP) {
        // GTEST_SKIP returns from the test at once, so the descriptor has to be closed first.
        platform::CloseFile(fd);
        GTEST_SKIP() << "the temporary folder's file system cannot set room aside";
    }
    EXPECT_EQ(error, 0);
    int64_t size = 0;
    EXPECT_EQ(platform::GetDescriptorSize(fd, size), 0);
    EXPECT_EQ(size, 6);
    struct stat st;
    ASSERT_EQ(fstat(fd, &st), 0);
    // st_blocks counts units of 512 bytes whatever the file system's own block size is. Written
    // and reserved bytes together need at least 65542 bytes of blocks.
    EXPECT_GE(int64_t(st.st_blocks) * 512, 65536 + 6) << "the room is not the file's";
    // Cutting the file at its own size gives the room back, as the log does when it closes.
    EXPECT_EQ(platform::Truncate(fd, 6), 0);
    ASSERT_EQ(fstat(fd, &st), 0);
    EXPECT_LT(int64_t(st.st_blocks) * 512, 65536) << "the room stayed after the cut";
    EXPECT_EQ(platform::ReserveFileSpace(-1, 0, 1), EBADF);
    EXPECT_EQ(platform::CloseFile(fd), 0);
    EXPECT_EQ(Read("log"), "line\r\n");
}

// The identity tells one state of a file's content from any later one, even a rewrite of the
// same size at once after the identity was taken, through another descriptor.
TEST_F(FileSystem, DescriptorIdentityChangesWithEveryLaterChangeOfTheFile)
{
    Write("file", "0123456789");
    // Opens and closes a descriptor of its own for each query, so equal identities cannot come
    // from sharing one. The checks are EXPECT because a fatal ASSERT returns without a value,
    // which a lambda returning an identity cannot do.
    const auto identityOf = [&](int flags) {
        int fd = -1;
        platform::FileIdentity identity;
        EXPECT_EQ(platform::OpenFile(P("file"), flags, fd), 0);
        EXPECT_EQ(platform::GetDescriptorIdentity(fd, identity), 0);
        platform::CloseFile(fd);
        return identity;
    };
    const platform::FileIdentity first = identityOf(platform::OpenRead);
    EXPECT_EQ(first.size, 10);
    EXPECT_NE(first.inode, 0u);
    EXPECT_EQ(identityOf(platform::OpenRead), first) << "another descriptor of the unchanged file";

    struct Change {
        const char* what;
        void (*apply)(const std::string& path);
        bool seenByTimesOnly;  // same file and size: only the times tell
    };
    // Asked of the test's own folder, because the stamps depend on its file system as well as on
    // the kernel.
    const bool ownStamps = testsupport::ChangesAfterAQueryGetTheirOwnStamp(root);
    const Change changes[] = {
        {"one byte rewritten in place",
         [](const std::string& path) {
             int fd = -1;
             ASSERT_EQ(platform::OpenFile(path, platform::OpenWrite, fd), 0);
             // The content becomes "01234X6789": still 10 bytes in the same inode, so size and
             // inode cannot tell the change.
             ASSERT_EQ(platform::WriteAt(fd, "X", 1, 5), 0);
             platform::CloseFile(fd);
         },
         true},
        {"cut and grown back to the same size",
         [](const std::string& path) {
             // The size goes from 10 to 4 and back to 10. Bytes 4 to 9 now read as zeros, but the
             // size alone looks unchanged.
             ASSERT_EQ(truncate(path.c_str(), 4), 0);
             ASSERT_EQ(truncate(path.c_str(), 10), 0);
         },
         true},
        {"replaced by a new file of the same content",
         [](const std::string& path) {
             // The new file exists beside the old one until the rename, so the two have different
             // inodes and the identity differs even where time stamps are coarse.
             const std::string aside = path + ".new";
             std::ofstream(aside, std::ios::binary) << "0123456789";
             ASSERT_EQ(rename(aside.c_str(), path.c_str()), 0);
         },
         false},
    };
    for (const Change& change : changes) {
        if (change.seenByTimesOnly && !ownStamps)
            continue;  // within one clock tick such a change keeps the times on this kernel
        // Taken anew in each pass, since the previous change has already altered the file.
        const platform::FileIdentity before = identityOf(platform::OpenRead);
        change.apply(P("file"));
        EXPECT_NE(identityOf(platform::OpenRead), before) << change.what;
    }

    int fd = -1;
    platform::FileIdentity identity;
    ASSERT_EQ(platform::OpenFile("/dev/null", platform::OpenRead, fd), 0);
    EXPECT_EQ(platform::GetDescriptorIdentity(fd, identity), EINVAL) << "a device has no content identity";
    platform::CloseFile(fd);
}

TEST_F(FileSystem, NoFollowOpenRefusesALinkAndLeavesItsTarget)
{
    Write("outside", "secret");
    ASSERT_EQ(symlink(P("outside").c_str(), P("link").c_str()), 0);
    int fd = -1;
    EXPECT_EQ(platform::OpenFile(P("link"), platform::OpenWrite | platform::OpenNoFollow, fd), ELOOP);
    // A refused open leaves no descriptor behind, so there is nothing to close here.
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(platform::OpenFile(P("link"), platform::OpenRead | platform::OpenNoFollow, fd), ELOOP);
    EXPECT_EQ(Read("outside"), "secret");
    // A regular file opens as usual.
    ASSERT_EQ(platform::OpenFile(P("outside"), platform::OpenWrite | platform::OpenNoFollow, fd), 0);
    platform::CloseFile(fd);
}

TEST_F(FileSystem, OpenModesAndReads)
{
    int fd = -1;
    EXPECT_EQ(platform::OpenFile(P("missing"), platform::OpenRead, fd), ENOENT);
    EXPECT_EQ(fd, -1);
    Write("f", "0123456789");
    ASSERT_EQ(platform::OpenFile(P("f"), platform::OpenRead, fd), 0);
    char buffer[16];
    int64_t count = 0;
    EXPECT_EQ(platform::ReadAt(fd, buffer, sizeof buffer, 4, count), 0);
    // Asking for 16 bytes at offset 4 of a 10-byte file gives 6. The buffer gets no terminating
    // zero, so count has to bound the string.
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(count)), "456789");
    EXPECT_NE(platform::WriteAt(fd, "x", 1, 0), 0);  // read only
    platform::CloseFile(fd);
    ASSERT_EQ(mkdir(P("d").c_str(), 0777), 0);
    // The kernel itself lets a folder be opened for reading only, so this error has to come from a
    // check in OpenFile.
    EXPECT_EQ(platform::OpenFile(P("d"), platform::OpenRead, fd), EISDIR);
}

TEST_F(FileSystem, DeleteTreeRemovesLinksWithoutEnteringThem)
{
    ASSERT_EQ(mkdir(P("outside").c_str(), 0777), 0);
    Write("outside/keep", "k");
    ASSERT_EQ(mkdir(P("tree").c_str(), 0777), 0);
    ASSERT_EQ(mkdir(P("tree/sub").c_str(), 0777), 0);
    Write("tree/sub/f", "f");
    ASSERT_EQ(symlink(P("outside").c_str(), P("tree/toOutside").c_str()), 0);
    // A relative target is resolved from the folder holding the link, so this one leads back to
    // "tree"; a walk that followed links would go round in it.
    ASSERT_EQ(symlink("..", P("tree/sub/cycle").c_str()), 0);

    std::string failed;
    // Starts as true so that the false expected at the end has to be written by DeleteTree.
    bool failedIsFolder = true;
    EXPECT_EQ(platform::DeleteTree(P("tree"), failed, failedIsFolder), 0);
    EXPECT_FALSE(Exists("tree"));
    EXPECT_EQ(Read("outside/keep"), "k");

    EXPECT_EQ(platform::DeleteTree(P("tree"), failed, failedIsFolder), ENOENT);
    // The starting path itself is missing here, so it is the entry reported, with its full path
    // and not as a folder.
    EXPECT_EQ(failed, P("tree"));
    EXPECT_FALSE(failedIsFolder);
}

TEST_F(FileSystem, RenameNoReplace)
{
    Write("a", "A");
    Write("b", "B");
    EXPECT_EQ(platform::RenameNoReplace(P("a"), P("b")), EEXIST);
    EXPECT_EQ(Read("b"), "B");
    // This also shows that the refused rename above left "a" in place.
    EXPECT_EQ(platform::RenameNoReplace(P("a"), P("c")), 0);
    EXPECT_FALSE(Exists("a"));
    EXPECT_EQ(Read("c"), "A");
    EXPECT_EQ(platform::RenameReplace(P("c"), P("b")), 0);
    EXPECT_EQ(Read("b"), "A");
}

TEST_F(FileSystem, CopyFileDataNeedsANewTarget)
{
    // 70000 bytes is more than 64 KiB, so a copy that moves at most that much at a time has to
    // loop.
    Write("s", std::string(70000, 'x'));
    Write("t", "old");
    EXPECT_EQ(platform::CopyFileData(P("s"), P("t"), false), EEXIST);
    // Removing a partial target on failure must not touch a file that was there before the call.
    EXPECT_EQ(Read("t"), "old");
    EXPECT_EQ(platform::CopyFileData(P("s"), P("u"), true), 0);
    EXPECT_EQ(Read("u"), std::string(70000, 'x'));
}

TEST_F(FileSystem, StatusAndTimes)
{
    Write("f", "abc");
    ASSERT_EQ(symlink("f", P("l").c_str()), 0);
    ASSERT_EQ(symlink("nothing", P("dangling").c_str()), 0);
    platform::FileStatus st;
    ASSERT_EQ(platform::GetFileStatus(P("l"), st), 0);
    EXPECT_TRUE(st.isLink);
    EXPECT_TRUE(st.isRegular);
    // The 3 is the length of "abc" behind the link; the link's own size would be 1, the length of
    // its target text "f".
    EXPECT_EQ(st.size, 3);
    ASSERT_EQ(platform::GetFileStatus(P("dangling"), st), 0);
    EXPECT_TRUE(st.exists);
    EXPECT_TRUE(st.isDanglingLink);
    EXPECT_EQ(platform::GetFileStatus(P("missing"), st), ENOENT);
    // st still holds exists = true from the dangling link, so a failed call has to reset it.
    EXPECT_FALSE(st.exists);

    const int64_t write = 1600000000;
    EXPECT_EQ(platform::SetFileTimes(P("f"), &write, nullptr), 0);
    ASSERT_EQ(platform::GetFileStatus(P("f"), st), 0);
    EXPECT_EQ(st.writeTime, write);
    // Whether a birth time is recorded depends on the file system, so no exact value is expected;
    // the fallback, the last write time, is positive too.
    EXPECT_GT(st.creationTime, 0);
}

TEST_F(FileSystem, FolderReader)
{
    ASSERT_EQ(mkdir(P("d").c_str(), 0777), 0);
    Write("f", "");
    ASSERT_EQ(symlink("d", P("ld").c_str()), 0);
    platform::FolderReader reader;
    EXPECT_EQ(reader.Open(P("f")), ENOTDIR);
    ASSERT_EQ(reader.Open(root), 0);
    platform::FolderEntry e;
    int seen = 0;
    while (reader.Next(e)) {
        ++seen;
        if (e.name == "d")
            EXPECT_TRUE(e.isFolder && !e.isLink);
        else if (e.name == "f")
            EXPECT_TRUE(!e.isFolder && !e.isLink);
        else if (e.name == "ld")
            EXPECT_TRUE(e.isFolder && e.isLink);
        else
            ADD_FAILURE() << e.name;
    }
    // The order is the kernel's, so entries are matched by name. The count catches an entry that
    // was left out, which the checks in the loop would not notice.
    EXPECT_EQ(seen, 3);
}

TEST(Mounts, ParseFindAndKind)
{
    const std::string text = "/dev/sda1 / ext4 rw 0 0\n"
                             "proc /proc proc rw 0 0\n"
                             "server:/x /mnt/net nfs4 rw 0 0\n"
                             "/dev/fake-sdz1 /media/My\\040Stick vfat rw 0 0\n"
                             "tmpfs /mnt/net/tmp tmpfs rw 0 0\n"
                             "/dev/sr0 /media/cd iso9660 ro 0 0\n"
                             "\n"
                             "broken-line\n";
    std::vector<platform::MountEntry> mounts = platform::ParseMounts(text);
    // Eight lines give six entries: the empty line and the one without fields are dropped. It is
    // an ASSERT because the indexes up to 5 below rely on it.
    ASSERT_EQ(mounts.size(), 6u);
    // Octal 40 is 32, the code of a space; the doubled backslash in the literal puts a single one
    // in the text.
    EXPECT_EQ(mounts[3].mountPoint, "/media/My Stick");

    platform::MountEntry m;
    ASSERT_TRUE(platform::FindMountOf(mounts, "/home/u/file", m));
    EXPECT_EQ(m.mountPoint, "/");
    ASSERT_TRUE(platform::FindMountOf(mounts, "/mnt/net/a", m));
    // Both "/" and "/mnt/net" contain this path, and the longer mount point wins.
    EXPECT_EQ(m.mountPoint, "/mnt/net");
    ASSERT_TRUE(platform::FindMountOf(mounts, "/mnt/net/tmp", m));
    EXPECT_EQ(m.mountPoint, "/mnt/net/tmp");
    ASSERT_TRUE(platform::FindMountOf(mounts, "/mnt/network", m));
    EXPECT_EQ(m.mountPoint, "/");  // a prefix only counts at a component boundary
    EXPECT_FALSE(platform::FindMountOf(mounts, "relative", m));

    // A made-up /sys tree for the removable flag.
    testsupport::TempFolder sysTree;
    const std::string& sys = sysTree.Path();
    std::filesystem::create_directories(sys + "/block/fake-sdz1");
    // Only this device gets a flag in the made-up tree, under the last part of its "/dev/" path.
    std::ofstream(sys + "/block/fake-sdz1/removable") << "1\n";

    EXPECT_EQ(platform::GetMountKind(mounts[2], sys), platform::DriveNetwork);
    EXPECT_EQ(platform::GetMountKind(mounts[3], sys), platform::DriveRemovable);
    // Mounted below the network mount, yet judged by its own type.
    EXPECT_EQ(platform::GetMountKind(mounts[4], sys), platform::DriveRamDisk);
    EXPECT_EQ(platform::GetMountKind(mounts[5], sys), platform::DriveCdRom);
    EXPECT_EQ(platform::GetMountKind(mounts[1], sys), platform::DriveOther);
    platform::MountEntry fixed{"/dev/fake-sdy", "/data", "ext4"};
    // The tree has no entry for this device, and a flag that cannot be read counts as not
    // removable.
    EXPECT_EQ(platform::GetMountKind(fixed, sys), platform::DriveFixed);

    EXPECT_TRUE(platform::IsNetworkFileSystem("cifs"));
    EXPECT_TRUE(platform::IsNetworkFileSystem("fuse.sshfs"));
    EXPECT_FALSE(platform::IsNetworkFileSystem("ext4"));
}

TEST(Mounts, ResolveExistingKeepsTheMissingRest)
{
    std::string cwd;
    ASSERT_EQ(platform::GetCurrentFolder(cwd), 0);
    // /proc/self is a link to a folder named after the process number, which differs from run to
    // run. So only the two ends of the result are checked, the last 10 characters being
    // "/not/there".
    std::string resolved = platform::ResolveExisting("/proc/self/not/there");
    EXPECT_EQ(resolved.substr(resolved.size() - 10), "/not/there");
    EXPECT_EQ(resolved.rfind("/proc/", 0), 0u);
    // Nothing of a missing relative name exists, so its deepest existing ancestor is the working
    // folder.
    EXPECT_EQ(platform::ResolveExisting("no-such-name-here"), cwd + "/no-such-name-here");
}

TEST(TextLines, SplitAtLineFeedsOnly)
{
    using Lines = std::vector<std::string>;
    // A carriage return stays part of its line. In the last case three line feeds end "a\r", "b"
    // and one empty line, and nothing is added after the final one.
    struct Case {
        std::string text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\nb\n\n", {"a\r", "b", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::SplitTextLines(c.text), c.lines) << c.text;
}

TEST_F(FileSystem, MountPointsByTheirDeviceOrAsTheirOwnParent)
{
    ASSERT_EQ(::mkdir(P("d").c_str(), 0777), 0);
    Write("f", "x");
    ASSERT_EQ(::symlink("/proc", P("toProc").c_str()), 0);
    ASSERT_EQ(::symlink(P("d").c_str(), P("toD").c_str()), 0);
    ASSERT_EQ(::symlink("missing", P("dangling").c_str()), 0);
    // The parent of "/" is "/" itself, so comparing devices cannot tell; being its own parent
    // does.
    EXPECT_TRUE(platform::IsMountPoint("/"));
    EXPECT_TRUE(platform::IsMountPoint("/proc"));  // its own file system in every Linux process
    EXPECT_TRUE(platform::IsMountPoint(P("toProc")));
    // A folder inside the proc file system has the same device as its parent.
    EXPECT_FALSE(platform::IsMountPoint("/proc/self"));
    EXPECT_FALSE(platform::IsMountPoint(P("d")));
    // Following the link leads to the plain folder "d", which shares its parent's device, so being
    // reached through a link does not make a mount point.
    EXPECT_FALSE(platform::IsMountPoint(P("toD")));
    EXPECT_FALSE(platform::IsMountPoint(P("f")));
    EXPECT_FALSE(platform::IsMountPoint(P("dangling")));
    EXPECT_FALSE(platform::IsMountPoint(""));
}
