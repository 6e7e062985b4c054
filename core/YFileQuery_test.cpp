/*
 * Checks the answers that YFile, DriveInfo, ScopedMountTable and FolderEntryDrives give about
 * files, times, drives and mounts. Tests that need files build them in a temporary folder, with
 * raw system calls where a link or a file flag is wanted. Expected values come from tables of rows
 * where the outcome is fixed. Mounts differ between machines, so there the tests ask the same
 * question in two ways and compare the answers. They count on Linux, with /proc being a mount
 * point.
 */
#include "core/YFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/CoreTestHelpers.h"
#include "core/Paths.h"
#include "core/YArray.h"
#include "core/YDateTime.h"
#include "core/YException.h"

namespace {

class FileQuery : public coretest::TempFolderTest {};

// Turns the message into a std::string, which the tests can search with rfind and print when a
// check fails.
std::string Message(const YException& e)
{
    return e.message.ToUTF8StdString();
}

}  // namespace

TEST_F(FileQuery, ExistenceOfFilesFoldersAndLinks)
{
    Put("f", "x");
    ASSERT_EQ(mkdir(Sys("d").c_str(), 0777), 0);
    // A relative link target is resolved from the folder that holds the link, so "d" is found
    // wherever the temporary folder lies.
    ASSERT_EQ(symlink("d", Sys("linkToFolder").c_str()), 0);
    ASSERT_EQ(symlink("missing", Sys("dangling").c_str()), 0);

    struct Row {
        YString path;
        bool exists, file, folder;
    };
    // The empty path counts as an existing folder. A link is judged by its target, but one whose
    // target is gone still exists and counts as a file. A path below a plain file is simply absent
    // and raises no error.
    const Row rows[] = {
        {YString(), true, false, true},
        {P("f"), true, true, false},
        {P("d"), true, false, true},
        {P("missing"), false, false, false},
        {P("linkToFolder"), true, false, true},
        {P("dangling"), true, true, false},
        {P("f/below"), false, false, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(YFile::Exists(r.path), r.exists) << r.path.ToUTF8StdString();
        EXPECT_EQ(YFile::FileExists(r.path), r.file) << r.path.ToUTF8StdString();
        EXPECT_EQ(YFile::FolderExists(r.path), r.folder) << r.path.ToUTF8StdString();
    }
    // A name from a Windows package with '\\' reaches the file below the folder.
    EXPECT_TRUE(YFile::FileExists(PathFromSystemBytes(dir + "\\f")));
}

TEST_F(FileQuery, FileSize)
{
    Put("ten", "0123456789");
    Put("empty", "");
    ASSERT_EQ(mkdir(Sys("d").c_str(), 0777), 0);
    EXPECT_EQ(YFile::GetFileSize(P("ten")), 10);
    EXPECT_EQ(YFile::GetFileSize(P("empty")), 0);
    // -1 keeps "no such file" apart from an empty file, whose size is 0. A folder gives -1 as
    // well.
    EXPECT_EQ(YFile::GetFileSize(P("missing")), -1);
    EXPECT_EQ(YFile::GetFileSize(P("d")), -1);
}

TEST_F(FileQuery, SetAndGetFileTimes)
{
    Put("f", "x");
    YString p = P("f");
    YDateTime write(2021, 6, 15, 10, 20, 30);
    YDateTime access(2022, 1, 2, 3, 4, 5);
    // The three times are passed in the order creation, last write, last access, and a null
    // pointer leaves that one out.
    YFile::SetFileTime(p, nullptr, &write, &access);

    YDateTime gotWrite, gotAccess, gotCreation;
    // The odd starting value shows that GetFileTime fills in the microseconds too: had it left the
    // field alone, 77 would still be there.
    gotWrite.microsecond = 77;
    EXPECT_TRUE(YFile::GetFileTime(p, nullptr, &gotWrite, nullptr));
    EXPECT_EQ(gotWrite.ToText().ToUTF8StdString(), "2021-06-15 10:20:30");
    EXPECT_EQ(gotWrite.microsecond, 0);
    EXPECT_TRUE(YFile::GetFileTime(p, &gotCreation, nullptr, &gotAccess));
    EXPECT_EQ(gotAccess.ToText().ToUTF8StdString(), "2022-01-02 03:04:05");
    EXPECT_GT(gotCreation.year, 1979);  // birth time, or the last write where none is kept

    // The 30th of February becomes the month's last day.
    YDateTime late(2023, 2, 30, 12, 0, 0);
    YFile::SetFileTime(p, nullptr, &late, nullptr);
    YFile::GetFileTime(p, nullptr, &gotWrite, nullptr);
    EXPECT_EQ(gotWrite.ToText().ToUTF8StdString(), "2023-02-28 12:00:00");
    // 2024 is a leap year, so day 31 is cut back to 29, where the 2023 date above ended at 28.
    YDateTime leap(2024, 2, 31, 0, 0, 0);
    YFile::SetFileTime(p, nullptr, &leap, nullptr);
    YFile::GetFileTime(p, nullptr, &gotWrite, nullptr);
    EXPECT_EQ(gotWrite.ToText().ToUTF8StdString(), "2024-02-29 00:00:00");

    // No inputs, an invalid month, and a creation time change nothing.
    YDateTime badMonth(2023, 13, 1, 0, 0, 0);
    YDateTime creation(2000, 1, 1, 0, 0, 0);
    YFile::SetFileTime(p, nullptr, nullptr, nullptr);
    // Month 13 is not carried over into January 2024: the write time stays at the leap day set
    // above. The creation time in the same call is accepted without an exception.
    YFile::SetFileTime(p, &creation, &badMonth, nullptr);
    YFile::GetFileTime(p, nullptr, &gotWrite, nullptr);
    EXPECT_EQ(gotWrite.ToText().ToUTF8StdString(), "2024-02-29 00:00:00");
}

TEST_F(FileQuery, FileTimeFailures)
{
    YString missing = P("missing");
    // Both messages quote the path and put a full stop after it, so the expected part is built
    // once.
    const std::string shown = "\"" + Sys("missing") + "\".";
    try {
        // The missing file is reported even though no time was asked for.
        YFile::GetFileTime(missing, nullptr, nullptr, nullptr);
        FAIL() << "no exception";
    } catch (const YException& e) {
        // rfind with start position 0 can match only at the very beginning, so a result of 0 means
        // "starts with". The error text after the prefix depends on the system. The next check
        // therefore only asks that something follows.
        EXPECT_EQ(Message(e).rfind("Cannot retrieve file time of  " + shown + " ", 0), 0u) << Message(e);
        EXPECT_GT(Message(e).size(), ("Cannot retrieve file time of  " + shown + " ").size());
        EXPECT_EQ(e.code, 0);
        EXPECT_TRUE(e.title.IsEmpty());
    }
    YDateTime t(2020, 1, 1);
    try {
        YFile::SetFileTime(missing, nullptr, &t, nullptr);
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(Message(e).rfind("Cannot change file time for " + shown + " ", 0), 0u) << Message(e);
    }
    // An immutable file: reachable, but its times cannot be set (even by root).
    Put("fixed", "x");
    int fd = open(Sys("fixed").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    // The comma expression is true whatever the flags are, so the chain goes on to the second
    // ioctl once the flags could be read. Where the file system has no such flags, or the process
    // lacks the privilege to set them, the result is false and this part of the test is left out.
    bool immutable = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags |= FS_IMMUTABLE_FL, true) &&
                     ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (immutable) {
        // The message is kept and checked only after the flag is cleared. If SetFileTime throws
        // nothing, the string stays empty, rfind finds no match and the check fails.
        std::string message;
        try {
            YFile::SetFileTime(P("fixed"), nullptr, &t, nullptr);
        } catch (const YException& e) {
            message = Message(e);
        }
        // An immutable file cannot be deleted, so a flag left behind would keep the temporary
        // folder from being removed.
        flags &= ~FS_IMMUTABLE_FL;
        ioctl(fd, FS_IOC_SETFLAGS, &flags);
        EXPECT_EQ(message.rfind("Could not set system times to " + Sys("fixed") + ". ", 0), 0u) << message;
    }
    close(fd);
}

TEST_F(FileQuery, DrivesAndVolumes)
{
    YStringArray drives;
    YFile::GetDriveList(drives);
    ASSERT_GE(drives.GetCount(), 1);
    // The root comes first in the list. The other entries depend on the machine, so the loop below
    // checks only that they begin with a slash and that none occurs twice.
    EXPECT_EQ(drives[0].ToUTF8StdString(), "/");
    for (int32_t i = 0; i < drives.GetCount(); ++i) {
        EXPECT_EQ(drives[i][0], u'/');
        for (int32_t j = 0; j < i; ++j)
            EXPECT_FALSE(drives[i] == drives[j]) << "duplicate " << drives[i].ToUTF8StdString();
    }

    // The braces matter: with round brackets this line would declare a function that returns a
    // DriveInfo.
    DriveInfo none{YString()};
    EXPECT_EQ(none.kind, DriveKindOther);
    EXPECT_TRUE(none.volumeName.IsEmpty());
    EXPECT_TRUE(none.fileSystemName.IsEmpty());
    EXPECT_EQ(none.totalBytes, 0u);
    EXPECT_EQ(none.freeBytes, 0u);

    // Neither part of this path exists, yet the name and sizes of a file system are expected, so
    // they have to come from a folder further up. The path itself is kept as it was given.
    DriveInfo here(P("not-yet-created/below"));
    EXPECT_TRUE(here.path == P("not-yet-created/below"));
    EXPECT_FALSE(here.fileSystemName.IsEmpty());
    EXPECT_GT(here.totalBytes, 0u);
    EXPECT_LE(here.freeBytes, here.totalBytes);
    // The kind depends on where the temporary folder lies, so only a range is checked. This relies
    // on the numeric order of the constants from DriveKindFixed to DriveKindOther.
    EXPECT_GE(here.kind, DriveKindFixed);
    EXPECT_LE(here.kind, DriveKindOther);
}

TEST_F(FileQuery, FolderOnReadyDrive)
{
    Put("f", "x");
    EXPECT_TRUE(YFile::FolderExistsOnReadyDrive(YString()));
    // On such a drive the answers below would depend on the state of the drive. The check of the
    // empty path does not, and so it comes before the skip.
    if (YFile::GetDriveType(PathFromSystemBytes(dir)))
        GTEST_SKIP() << "the temporary folder is on a removable or network drive";
    EXPECT_TRUE(YFile::FolderExistsOnReadyDrive(PathFromSystemBytes(dir)));
    EXPECT_FALSE(YFile::FolderExistsOnReadyDrive(P("missing")));
    EXPECT_FALSE(YFile::FolderExistsOnReadyDrive(P("f")));
}

// A scoped mount table answers every mount question as a fresh read of the table does, for
// folders, files, missing paths, links to other mounts and the drives, also when nested.
TEST_F(FileQuery, AScopedMountTableGivesTheAnswersOfFreshReads)
{
    Put("d/f", "x");
    ASSERT_EQ(symlink("/proc", Sys("toProc").c_str()), 0);
    std::vector<YString> paths{YString(), YString("/"), YString("/proc"), P("toProc"),
                               P("d"),    P("d/f"),     P("missing"),     PathFromSystemBytes(dir)};
    YStringArray drives;
    YFile::GetDriveList(drives);
    for (int32_t i = 0; i < drives.GetCount(); ++i)
        paths.push_back(drives[i]);
    // Holds the four answers for one path, so that the defaulted comparison covers them all at
    // once.
    struct Answers {
        bool ready, removable, rootOnRemovable;
        int32_t kind;
        bool operator==(const Answers&) const = default;
    };
    const auto ask = [](const YString& path) {
        return Answers{YFile::FolderExistsOnReadyDrive(path), YFile::GetDriveType(path),
                       YFile::IsRemovableOrNetworkDrive(path), DriveInfo(path).kind};
    };
    // These answers must be collected before the first ScopedMountTable exists. Taken later, they
    // would come from the table itself and the comparison would prove nothing.
    std::vector<Answers> fresh;
    for (const YString& path : paths)
        fresh.push_back(ask(path));
    const ScopedMountTable outer;
    for (size_t i = 0; i < paths.size(); ++i)
        EXPECT_TRUE(ask(paths[i]) == fresh[i]) << paths[i].ToUTF8StdString();
    {
        // When the inner table ends, the outer one must go on working, which the loop after this
        // block checks for every path.
        const ScopedMountTable inner;
        EXPECT_TRUE(ask(paths[0]) == fresh[0]);
    }
    for (size_t i = 0; i < paths.size(); ++i)
        EXPECT_TRUE(ask(paths[i]) == fresh[i]) << "after the inner one: " << paths[i].ToUTF8StdString();
}

// The answers for a folder's entries, taken once per folder, equal the one-by-one questions:
// for the entries of "/" (mount points such as /proc among them), of a mount point's parent
// folder reached through a link, and of a plain folder with folders, files, links and a name
// that is gone; with and without a scoped mount table.
TEST_F(FileQuery, FolderEntryDrivesAnswerAsTheQuestionsOneByOne)
{
    // Put also creates the folder d, which the mkdir of d/sub needs.
    Put("d/f", "x");
    ASSERT_EQ(mkdir(Sys("d/sub").c_str(), 0777), 0);
    ASSERT_EQ(symlink("/proc", Sys("d/toProc").c_str()), 0);
    ASSERT_EQ(symlink("sub", Sys("d/toSub").c_str()), 0);
    ASSERT_EQ(symlink("missing", Sys("d/dangling").c_str()), 0);
    ASSERT_EQ(symlink("/", Sys("toRoot").c_str()), 0);
    struct Entry {
        YString name;
        bool isFolder, isLink;
    };
    // Lists a folder through the standard library, independently of the code under test.
    // is_directory follows links, so toSub is both folder and link, while dangling is a link only.
    // The check inside is an EXPECT because an ASSERT cannot be used in a function that returns a
    // value.
    const auto listing = [](const YString& folder) {
        std::vector<Entry> entries;
        std::string bytes;
        int error = 0;
        EXPECT_TRUE(PathToSystemBytes(folder, bytes, error));
        for (const auto& e : std::filesystem::directory_iterator(bytes)) {
            entries.push_back(
                Entry{PathFromSystemBytes(e.path().filename().string()), e.is_directory(), e.is_symlink()});
        }
        // Stands for an entry that was deleted after the folder had been listed.
        entries.push_back(Entry{YString("gone"), false, false});
        return entries;
    };
    // One FolderEntryDrives serves all entries of the folder. Each of its answers is compared with
    // the YFile question for the joined path.
    const auto check = [&](const YString& folder) {
        const FolderEntryDrives drives(folder);
        for (const Entry& e : listing(folder)) {
            const YString path = JoinPath(folder, e.name);
            const FolderEntryDrives::Answers answers = drives.Ask(e.name, {.isFolder = e.isFolder, .isLink = e.isLink});
            EXPECT_EQ(answers.removableOrNetworkRoot, YFile::IsRemovableOrNetworkDrive(path)) << path.ToUTF8StdString();
            EXPECT_EQ(answers.folderOnReadyDrive, YFile::FolderExistsOnReadyDrive(path)) << path.ToUTF8StdString();
        }
    };
    for (const YString& folder : {YString("/"), P("toRoot"), P("d"), P("d/sub")})
        check(folder);
    const ScopedMountTable mounts;
    for (const YString& folder : {YString("/"), P("d")})
        check(folder);
    // A folder that is gone or no folder: every entry the plain way.
    const FolderEntryDrives none(P("missing"));
    // The caller's claim that the entry is a folder is not enough: the answer is still false.
    EXPECT_FALSE(none.Ask(YString("x"), {.isFolder = true, .isLink = false}).folderOnReadyDrive);
    const FolderEntryDrives file(P("d/f"));
    EXPECT_FALSE(file.Ask(YString("x"), {.isFolder = true, .isLink = false}).folderOnReadyDrive);
}

TEST_F(FileQuery, DriveRootsAreTheDriveListRootAndMountPoints)
{
    Put("d/f", "x");
    ASSERT_EQ(symlink("/proc", Sys("toProc").c_str()), 0);
    // A link to a mount point is a root as well, but a folder inside a mount, such as /proc/self,
    // is not.
    struct Row {
        YString path;
        bool root;
    } rows[] = {
        {YString(), true},   {YString("/"), true},           {YString("/proc"), true},
        {P("toProc"), true}, {YString("/proc/self"), false}, {P("d"), false},
        {P("d/f"), false},   {P("missing"), false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(YFile::IsDriveRoot(r.path), r.root) << r.path.ToUTF8StdString();
        // Rules out just one combination, a path that is removable or network without being a
        // root. A root on a fixed drive passes.
        EXPECT_FALSE(YFile::IsRemovableOrNetworkDrive(r.path) && !r.root) << r.path.ToUTF8StdString();
    }
    // The empty path is a root in the table above, but it is not on a removable or network drive.
    EXPECT_FALSE(YFile::IsRemovableOrNetworkDrive(YString()));
    // Every listed drive is a root, removable or network exactly when its mount is.
    YStringArray drives;
    YFile::GetDriveList(drives);
    for (int32_t i = 0; i < drives.GetCount(); ++i) {
        EXPECT_TRUE(YFile::IsDriveRoot(drives[i])) << drives[i].ToUTF8StdString();
        EXPECT_EQ(YFile::IsRemovableOrNetworkDrive(drives[i]), YFile::GetDriveType(drives[i]));
    }
}

TEST_F(FileQuery, HiddenEntriesAreDotNamesOutsideTheDriveList)
{
    // In a real folder a name is hidden if it is empty or starts with a dot, so "a.b" is visible.
    // With the empty path as folder, nothing is hidden, not even ".x". The last name is a single
    // unpaired surrogate, which must not be mistaken for a dot.
    struct Row {
        YString folder, name;
        bool hidden;
    } rows[] = {
        {P(""), YString(".git"), true},    {P(""), YString("Music"), false}, {P(""), YString(), true},
        {P(""), YString("."), true},       {P(""), YString("a.b"), false},   {YString("/"), YString(".snap"), true},
        {YString(), YString(".x"), false}, {YString(), YString(), false},    {P(""), YString(u"\xDCFF"), false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(YFile::IsHiddenEntry(r.folder, r.name), r.hidden)
            << r.folder.ToUTF8StdString() << " | " << r.name.ToUTF8StdString();
}
