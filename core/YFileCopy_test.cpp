/*
 * Checks copying, tree deletion and replacing writes on real files in a temporary folder, with the
 * weight on what remains after a failure. Most tests plant files and links, make one call, then
 * compare contents and look for leftovers such as a partial target or a ".~tmp" file. Links get
 * special care: each test that plants one also checks that the data behind it stays as it was. Two
 * tests fork a child, because they need a changed user or a lowered limit that must not reach the
 * rest of the run; the child reports through its exit code.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/CoreTestHelpers.h"
#include "core/PathCodec.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YStream.h"

namespace fs = std::filesystem;

namespace {

using coretest::StartsWith;
using coretest::ThrownMessage;

class YFileCopyTest : public coretest::TempFolderTest {
protected:
    // A test that takes permissions away gets them back before the folder is removed.
    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(dir, fs::perms::all, ignored);
    }
    // symlink_status does not follow links, so a dangling link counts as existing and a leftover
    // link is noticed.
    bool Exists(const std::string& name) const { return fs::exists(fs::symlink_status(Sys(name))); }
};

// --- tree deletion ---------------------------------------------------------------------------

TEST_F(YFileCopyTest, DeleteFolderTreeRemovesLinksWithoutEnteringThem)
{
    Put("outside/keep.txt", "keep");
    Put("tree/a/b/file", "x");
    Put("tree/top", "y");
    fs::create_directory(Sys("tree/empty"));
    // Following this link would delete files outside the tree, and following the next one would
    // lead back to the tree's own top.
    fs::create_directory_symlink(Sys("outside"), Sys("tree/a/toOutside"));
    fs::create_directory_symlink(Sys("tree"), Sys("tree/a/b/cycle"));
    fs::create_symlink(Sys("outside/keep.txt"), Sys("tree/fileLink"));
    YFile::DeleteFolderTree(P("tree"));
    EXPECT_FALSE(Exists("tree"));
    EXPECT_EQ(Get("outside/keep.txt"), "keep");

    // A single file, and a link to a folder given as the path itself.
    Put("single", "s");
    YFile::DeleteFolderTree(P("single"));
    EXPECT_FALSE(Exists("single"));
    fs::create_directory_symlink(Sys("outside"), Sys("link"));
    YFile::DeleteFolderTree(P("link"));
    EXPECT_FALSE(Exists("link"));
    EXPECT_EQ(Get("outside/keep.txt"), "keep");

    // An empty path returns at once; the check is that no exception comes.
    YFile::DeleteFolderTree(YString());
}

TEST_F(YFileCopyTest, DeleteFolderTreeFailures)
{
    const std::string missing = ThrownMessage([&] { YFile::DeleteFolderTree(P("missing")); });
    // With nothing at the path the failure is reported with the file wording, since no folder was
    // found there.
    EXPECT_TRUE(StartsWith(missing, "Could not delete file \"" + Sys("missing") + "\". ")) << missing;
}

TEST_F(YFileCopyTest, DeleteFolderTreeStopsAtTheFirstEntryItCannotDelete)
{
    // Permissions do not stop root: as root the check runs in a child that is "nobody".
    auto body = [this]() -> int {
        // Problems are returned as numbers because the body may run in a forked child, where a
        // failed EXPECT would not reach the parent's test result.
        Put("locked/inner/f", "x");
        Put("locked/zfirst", "y");
        // Read and execute rights let the folder be listed and entered, but removing an entry
        // needs write permission on the folder that holds it, so "f" cannot go.
        fs::permissions(Sys("locked/inner"), fs::perms::owner_read | fs::perms::owner_exec);
        const std::string m = ThrownMessage([&] { YFile::DeleteFolderTree(P("locked")); });
        // The rights come back before the checks, so an early return does not leave a folder that
        // the cleanup cannot empty.
        fs::permissions(Sys("locked/inner"), fs::perms::owner_all);
        if (!StartsWith(m, "Could not delete file \"" + Sys("locked/inner/f") + "\". "))
            return 2;
        if (Get("locked/inner/f") != "x")
            return 3;
        // An empty folder inside a folder that may not change.
        fs::create_directories(Sys("held/empty"));
        // Here the folder to delete is empty and its parent is locked. The failing step is thus
        // the folder's own removal, which selects the other message.
        fs::permissions(Sys("held"), fs::perms::owner_read | fs::perms::owner_exec);
        const std::string r = ThrownMessage([&] { YFile::DeleteFolderTree(P("held/empty")); });
        fs::permissions(Sys("held"), fs::perms::owner_all);
        if (!StartsWith(r, "Could not remove directory \"" + Sys("held/empty") + "\". "))
            return 4;
        return fs::is_directory(Sys("held/empty")) ? 0 : 5;
    };
    if (geteuid() != 0) {
        EXPECT_EQ(body(), 0);
        return;
    }
    struct passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr || nobody->pw_uid == 0)
        GTEST_SKIP() << "no unprivileged user";
    // The child will run as another user and needs write access to create its files in the test
    // folder.
    fs::permissions(dir, fs::perms::all);
    // Empties the output buffer before the fork, so the child does not inherit pending text that
    // could be printed twice.
    fflush(stdout);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group has to change first: after setuid the process no longer has the right to
        // change it.
        if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
            _exit(1);
        // _exit runs no destructors and no exit handlers, so the child does not clean up the
        // fixture that the parent still uses.
        _exit(body());
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child killed by a signal has no exit code; this keeps a crash from being read as one of
    // the numbers.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no user change, 2, 4: another message, 3, 5: the entry went";
}

// --- copying ---------------------------------------------------------------------------------

TEST_F(YFileCopyTest, CopyOneFileOfVariousSizes)
{
    // The sizes surround the copy block of 65536 bytes. At exactly 65536 the first piece is full,
    // so a second read that gives nothing has to end the loop. 200000 is three full pieces and one
    // of 3392 bytes.
    for (size_t size : {size_t(0), size_t(1), size_t(65535), size_t(65536), size_t(65537), size_t(200000)}) {
        std::string content(size, '\0');
        for (size_t i = 0; i < size; ++i)
            content[i] = static_cast<char>(i * 7 + i / 256);
        Put("src", content);
        // This is longer than the sources of 0 and 1 bytes, so a target that was not cut to length
        // would keep a visible tail.
        Put("dst", "old content that is longer than some sources");
        YFile::CopyOneFile(P("src"), P("dst"));
        EXPECT_EQ(Get("dst"), content) << size;
    }
    const std::string m = ThrownMessage([&] { YFile::CopyOneFile(P("none"), P("dst2")); });
    EXPECT_TRUE(StartsWith(m, "File \"" + Sys("none") + "\" could not be opened. Make sure that it exists.\nError: \""))
        << m;
    // CopyOneFile opens the source before it creates the target, so a missing source leaves no
    // empty file behind.
    EXPECT_FALSE(Exists("dst2"));
}

TEST_F(YFileCopyTest, CopyOneFileReplacesALinkAtTheTarget)
{
    Put("src", "new");
    Put("victim", "precious");
    fs::create_symlink(Sys("victim"), Sys("dst"));
    // Writing through the link would overwrite "victim"; the link itself must give way to a
    // regular file.
    YFile::CopyOneFile(P("src"), P("dst"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Sys("dst"))));
    EXPECT_EQ(Get("dst"), "new");
    EXPECT_EQ(Get("victim"), "precious");
}

TEST_F(YFileCopyTest, CopyOneFileThatCannotBeWrittenLeavesNoTarget)
{
    // With the limit of 100000 bytes the first piece of 65536 fits and the second, ending at
    // 131072, does not. The target thus holds data when the error comes, and CopyOneFile has to
    // delete it.
    Put("src", std::string(300000, 'q'));
    fflush(stdout);
    // The limit is set in a child because it would hold for the whole process, and an unprivileged
    // process cannot raise a hard limit again.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // A file-size limit makes the writes fail part way (EFBIG instead of the signal).
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {100000, 100000};
        setrlimit(RLIMIT_FSIZE, &limit);
        int code = 0;
        try {
            YFile::CopyOneFile(P("src"), P("dst"));
            code = 1;
        } catch (const YException& e) {
            const std::string m = e.message.ToUTF8StdString();
            code = StartsWith(m, "Error writing to file \"" + Sys("dst") + "\", error \"") ? 0 : 2;
        }
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no exception, 2: another message";
    EXPECT_FALSE(Exists("dst"));
}

TEST_F(YFileCopyTest, CopyFolderMergesAndKeepsLinksAsLinks)
{
    Put("src/a.txt", "A");
    Put("src/sub/b.txt", "B");
    fs::create_directory(Sys("src/empty"));
    Put("outside/o.txt", "O");
    fs::create_directory_symlink(Sys("outside"), Sys("src/toOutside"));
    fs::create_directory_symlink("..", Sys("src/sub/up"));  // a cycle
    fs::create_symlink("nowhere", Sys("src/dangling"));
    Put("dst/a.txt", "old");
    // Not in the source, so it shows that copying into an existing folder merges and does not
    // clear the target first.
    Put("dst/other.txt", "stays");

    YFile::Copy(P("src"), P("dst"));
    EXPECT_EQ(Get("dst/a.txt"), "A");
    EXPECT_EQ(Get("dst/sub/b.txt"), "B");
    EXPECT_EQ(Get("dst/other.txt"), "stays");
    EXPECT_TRUE(fs::is_directory(Sys("dst/empty")));
    ASSERT_TRUE(fs::is_symlink(Sys("dst/toOutside")));
    EXPECT_EQ(fs::read_symlink(Sys("dst/toOutside")), Sys("outside"));
    ASSERT_TRUE(fs::is_symlink(Sys("dst/sub/up")));
    // The link's text is copied as it stands, not adjusted to its new place: ".." in "dst/sub" now
    // leads to "dst".
    EXPECT_EQ(fs::read_symlink(Sys("dst/sub/up")), "..");
    ASSERT_TRUE(fs::is_symlink(Sys("dst/dangling")));
    EXPECT_EQ(Get("outside/o.txt"), "O");
    EXPECT_FALSE(Exists("outside/a.txt"));

    // A second copy over the links replaces them with the same links.
    YFile::Copy(P("src"), P("dst"));
    // Creating a link fails where a name is taken, so Copy has to remove the link left by the
    // first run before it makes the new one.
    EXPECT_EQ(fs::read_symlink(Sys("dst/toOutside")), Sys("outside"));

    // A single file goes through CopyOneFile; into a folder under its own name.
    YFile::Copy(P("src/a.txt"), P("single.txt"));
    EXPECT_EQ(Get("single.txt"), "A");
    fs::create_directory(Sys("into"));
    YFile::CopyToFolder(P("src/sub/b.txt"), P("into"));
    EXPECT_EQ(Get("into/b.txt"), "B");
}

TEST_F(YFileCopyTest, CopyFolderIntoItselfIsRefused)
{
    Put("src/a", "A");
    const std::string m = ThrownMessage([&] { YFile::Copy(P("src"), P("src/deeper")); });
    EXPECT_TRUE(StartsWith(m, "Could not copy folder \"" + Sys("src") + "\" into \"" + Sys("src/deeper") + "\". "))
        << m;
    // The refusal comes before CreatePath, so not even the empty target folder appears.
    EXPECT_FALSE(Exists("src/deeper"));
    // "src2" starts with "src", but the character after that prefix is '2' and not '/', so
    // IsSameOrBelow gives false.
    YFile::Copy(P("src"), P("src2"));  // a sibling that merely shares the prefix is fine
    EXPECT_EQ(Get("src2/a"), "A");
}

// --- safe writing ----------------------------------------------------------------------------

// A source that fails after delivering `limit` bytes: a failing read may already have filled
// part of the buffer (a decoder that meets bad data), or come after full pieces were written.
class FailingSource : public YStream {
public:
    explicit FailingSource(int64_t limit) : limit(limit) {}
    int64_t Read(void* buffer, int64_t count) override
    {
        // With a limit of 65546 and reads of 65536, the first call delivers a full piece. The
        // second has n = 10, fills ten bytes and throws.
        const int64_t n = std::min(count, limit - delivered);
        std::memset(buffer, 'n', static_cast<size_t>(n));
        delivered += n;
        // A request that exactly uses up the limit still succeeds; the next one gets n = 0 and
        // throws.
        if (n < count)
            throw YException(YString("source broke"), 256);
        return n;
    }
    int64_t limit;
    int64_t delivered = 0;
};

TEST_F(YFileCopyTest, SafeWriteFileWritesTheRestOfTheStream)
{
    Put("settings.xml", "old");
    YMemoryStream m;
    m.Write("HEADERbody", 10);
    // The position now stands behind "HEADER". SafeWriteFile does not rewind, so just the last
    // four bytes are written.
    m.Seek(6, YStream::FromStart);
    SafeWriteFile(P("settings.xml"), m);
    EXPECT_EQ(Get("settings.xml"), "body");
    EXPECT_FALSE(Exists("settings.xml.~tmp"));

    // A new file, and a big one (several pieces).
    std::string big(200000, 'b');
    YMemoryStream b;
    b.Write(big.data(), static_cast<int64_t>(big.size()));
    b.Seek(0, 0);
    SafeWriteFile(P("new.bin"), b);
    EXPECT_EQ(Get("new.bin"), big);
}

TEST_F(YFileCopyTest, SafeWriteFileKeepsTheOldFileWhenTheSourceFails)
{
    // A limit of 10 breaks the first read, before the temporary file has content. 65546 breaks the
    // second, when one full piece has already been written.
    for (int64_t limit : {int64_t(10), int64_t(65536 + 10)}) {
        Put("f.xml", "old content");
        FailingSource source(limit);
        const std::string m = ThrownMessage([&] { SafeWriteFile(P("f.xml"), source); });
        EXPECT_EQ(m, "source broke");
        // Shows that the source broke at the intended point and not on some earlier error.
        EXPECT_EQ(source.delivered, limit);
        EXPECT_EQ(Get("f.xml"), "old content");
        EXPECT_FALSE(Exists("f.xml.~tmp"));
    }
}

TEST_F(YFileCopyTest, SafeWriteFileNeverFollowsAPlantedTemporaryLink)
{
    Put("victim", "precious");
    // The link sits at the name SafeWriteFile uses for its temporary file. Opening it and writing
    // through would destroy "victim".
    fs::create_symlink(Sys("victim"), Sys("f.xml.~tmp"));
    Put("link-target", "other");
    // The destination is a link as well. The rename replaces the link itself, so "link-target"
    // keeps its content.
    fs::create_symlink(Sys("link-target"), Sys("f.xml"));
    YMemoryStream m;
    m.Write("fresh", 5);
    m.Seek(0, 0);
    SafeWriteFile(P("f.xml"), m);
    EXPECT_EQ(Get("victim"), "precious");
    EXPECT_EQ(Get("link-target"), "other");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Sys("f.xml"))));
    EXPECT_EQ(Get("f.xml"), "fresh");
    EXPECT_FALSE(Exists("f.xml.~tmp"));
}

TEST_F(YFileCopyTest, SafeWriteFileRenameFailureLeavesTheTargetAndNoTemporary)
{
    // "taken" is a folder, and a file cannot be renamed over a folder. The temporary file is
    // complete by then, so this reaches the cleanup after a failed rename.
    Put("taken/inside", "x");
    YMemoryStream m;
    m.Write("data", 4);
    m.Seek(0, 0);
    const std::string msg = ThrownMessage([&] { SafeWriteFile(P("taken"), m); });
    EXPECT_TRUE(StartsWith(msg, "Could not rename file \"" + Sys("taken.~tmp") + "\" to \"" + Sys("taken") + "\". "))
        << msg;
    EXPECT_EQ(Get("taken/inside"), "x");
    EXPECT_FALSE(Exists("taken.~tmp"));

    // The stream is already at its end from the call before, which does not matter: opening the
    // temporary file fails before anything is read.
    const std::string noFolder = ThrownMessage([&] { SafeWriteFile(P("absent/f"), m); });
    EXPECT_TRUE(StartsWith(noFolder, "File \"" + Sys("absent/f.~tmp") + "\" could not be created.")) << noFolder;
}

// A file that holds exactly the bytes is kept (same inode, nothing written); any other file,
// a link (even to those bytes) or no file at all gets the safe write.
TEST_F(YFileCopyTest, SafeWriteFileIfChangedKeepsOnlyAFileWithTheSameBytes)
{
    // 40004 bytes are compared in pieces of 16384, 16384 and 7236, so the altered last byte lies
    // in the third piece. One byte more or less is noticed from the size, without comparing
    // content.
    const std::string bytes = std::string(40000, 'a') + "tail";  // beyond one compared piece
    std::string lastByteOff = bytes;
    lastByteOff.back() = 'X';
    struct Case {
        const char* what;
        std::function<void()> plant;
        // The expected return value: true when the file had to be written, false when it was kept.
        bool written;
    };
    const Case cases[] = {
        {"the same bytes", [&] { Put("f", bytes); }, false},
        {"another last byte", [&] { Put("f", lastByteOff); }, true},
        {"one byte more", [&] { Put("f", bytes + "!"); }, true},
        {"one byte less", [&] { Put("f", bytes.substr(1)); }, true},
        {"a link to the same bytes",
         [&] {
             Put("target", bytes);
             fs::create_symlink(Sys("target"), Sys("f"));
         },
         true},
        {"no file", [] {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what the previous case left; a missing name is no error for fs::remove.
        fs::remove(Sys("f"));
        fs::remove(Sys("target"));
        c.plant();
        struct stat before {};
        const bool existed = ::lstat(Sys("f").c_str(), &before) == 0;
        YMemoryStream m;
        m.Write("skip", 4);
        m.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        // Position 4 leaves 40004 of the 40008 bytes to compare. After a difference
        // RegularFileHolds seeks back to this position, without which the write that follows would
        // start where the comparison stopped.
        m.Seek(4, YStream::FromStart);  // the rest of the stream is what counts
        EXPECT_EQ(SafeWriteFileIfChanged(P("f"), m), c.written);
        EXPECT_EQ(Get("f"), bytes);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Sys("f"))));
        EXPECT_FALSE(Exists("f.~tmp"));
        struct stat after {};
        ASSERT_EQ(::lstat(Sys("f").c_str(), &after), 0);
        // A replacing write would bring in the temporary file's inode, so an unchanged number
        // shows that the file was kept.
        if (!c.written) {
            EXPECT_TRUE(existed && after.st_ino == before.st_ino) << "the file was replaced";
        }
        // In the link case the file behind the link must be intact, since just the link is
        // replaced.
        if (Exists("target")) {
            EXPECT_EQ(Get("target"), bytes);
        }
    }
    // Empty bytes match an empty file.
    Put("empty", "");
    YMemoryStream none;
    // Both sizes are 0, so the compare loop does not run and the result stays true.
    EXPECT_FALSE(SafeWriteFileIfChanged(P("empty"), none));
}

TEST_F(YFileCopyTest, WriteStreamToFileCreatesTheFoldersAndCopiesTheWholeStream)
{
    YMemoryStream m;
    m.Write("whole", 5);  // the position is at the end
    // WriteStreamToFile seeks to 0 first; from the present position 5 there would be nothing left
    // to write. It also creates the three missing folders.
    WriteStreamToFile(P("a/b/c/out.txt"), m);
    EXPECT_EQ(Get("a/b/c/out.txt"), "whole");
    YMemoryStream empty;
    // The sizes 5 and 0 differ, so the file is replaced. The first read gives nothing, and the
    // newly created file stays empty.
    WriteStreamToFile(P("a/b/c/out.txt"), empty);
    EXPECT_EQ(Get("a/b/c/out.txt"), "");
}

}  // namespace
