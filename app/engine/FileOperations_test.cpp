#include "app/engine/FileOperations.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/engine/FileOperationsTestSupport.h"
#include "platform/ContainedFiles.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "testsupport/TestData.h"

using namespace enginetest;

namespace {

class FileOperationsRewriteTest : public FileOperationsTest {
protected:
    // The package's "a.dll" cannot be written: its temporary name is taken by a folder.
    void BlockRewrite(const std::string& target, const std::string& name = "a.dll")
    {
        Put(target + "/" + name + ".~tmp/inside", "x");
    }
    void Unblock(const std::string& target, const std::string& name = "a.dll")
    {
        YFile::DeleteFolderTree(P(target + "/" + name + ".~tmp"));
    }
};

// A file that cannot be written: a silent run tries 20 times on the manager's clock and gives
// up; with a window, "Ignore" lists the file, "Cancel" ends the installation and "Try again"
// writes it once the obstacle is gone.
TEST_F(FileOperationsRewriteTest, FileThatCannotBeWritten)
{
    struct Case {
        const char* label;
        bool silent;
        int32_t answer;
        const char* thrown;  // prefix of the message, or null
        bool written;
        bool listed;
    };
    const Case cases[] = {
        {"silent", true, 0, "Could not rewrite file ", false, false},
        {"ignore", false, 2, nullptr, false, true},
        {"cancel", false, 3, "Installation has been cancelled", false, false},
        {"try again", false, 1, nullptr, true, false},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string target = "t" + std::to_string(run);
        BlockRewrite(target);
        SilentRun = c.silent;
        waits = 0;
        waited = 0;
        context.FilesNotInstalled = YStringArray();
        std::vector<std::string> questions;
        context.AskQuestion = [&](const YString& message, bool styled, const YString& b1, const YString& b2,
                                  const YString& b3, int32_t defaultAnswer) {
            questions.push_back(U(message));
            EXPECT_TRUE(styled);
            EXPECT_EQ(U(b1) + "|" + U(b2) + "|" + U(b3), "Try again|Ignore|Cancel");
            EXPECT_EQ(defaultAnswer, 3);
            if (c.answer == 1)
                Unblock(target);
            return c.answer;
        };
        TestPackage package;
        package.File(nullptr, "a.dll", "create", "new");
        const std::string message =
            coretest::ThrownMessage([&] { Install(package, target, false, false, "p" + std::to_string(run++)); });
        if (c.thrown != nullptr)
            EXPECT_EQ(message.rfind(c.thrown, 0), 0u) << message;
        else
            EXPECT_EQ(message, "(nothing thrown)");
        EXPECT_EQ(Get(target + "/a.dll") == "new", c.written);
        EXPECT_EQ(context.FilesNotInstalled.GetCount(), c.listed ? 1 : 0);
        if (c.silent) {
            EXPECT_TRUE(questions.empty());
            EXPECT_EQ(waits, 19);
            EXPECT_EQ(waited, 19 * 500);
            EXPECT_NE(message.find("a.dll. Details: "), std::string::npos) << message;
        } else {
            ASSERT_EQ(questions.size(), 1u);
            EXPECT_NE(questions[0].find(U(P(target + "/a.dll"))), std::string::npos);
            EXPECT_EQ(waits, 0);
        }
    }
}

// An existing font that cannot be written stays without a question; a device file is replaced
// even where existing files may not be; a file that a program holds open is replaced all the
// same (the holder keeps reading the old content).
TEST_F(FileOperationsRewriteTest, ExistingFilesByKind)
{
    SilentRun = false;
    int asked = 0;
    context.AskQuestion = [&](const YString&, bool, const YString&, const YString&, const YString&, int32_t) {
        ++asked;
        return 3;
    };
    Put("t/Font.ttf", "old font");
    BlockRewrite("t", "Font.ttf");
    Put("t/sub/Amp.yDevice", "old device");
    Put("t/sub/kept.dll", "old kept");
    Put("t/held.dll", "old held");
    int held = -1;
    ASSERT_EQ(platform::OpenFile(Sys("t/held.dll"), platform::OpenRead, held), 0);

    TestPackage package;
    package.File(nullptr, "Font.ttf", "create", "new font");
    YElement* locked = package.Dir(nullptr, "sub", "walk");
    locked->SetAttribute("rewritable", YVariant(int32_t(0)));
    package.File(locked, "Amp.yDevice", "create", "new device");
    package.File(locked, "kept.dll", "create", "new kept");
    package.File(nullptr, "held.dll", "create", "new held");
    Install(package, "t");

    EXPECT_EQ(asked, 0);
    EXPECT_EQ(Get("t/Font.ttf"), "old font");
    EXPECT_TRUE(log.Contains("ERROR: File not open!"));
    EXPECT_EQ(Get("t/sub/Amp.yDevice"), "new device");
    EXPECT_EQ(Get("t/sub/kept.dll"), "old kept");
    EXPECT_EQ(Get("t/held.dll"), "new held");
    char buffer[16] = {};
    int64_t count = 0;
    EXPECT_EQ(platform::ReadAt(held, buffer, sizeof buffer, 0, count), 0);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(count)), "old held");
    platform::CloseFile(held);
}

// A temporary file left by a killed run (half-written, or a link planted at its name) does not
// block the next installation: it is removed and logged, the file is written at the first
// attempt, and a link's target stays as it was.
TEST_F(FileOperationsRewriteTest, StaleTemporaryFileIsRemovedFirst)
{
    Put("outside/canary", "canary");
    Put("t/a.dll", "old");
    Put("t/a.dll.~tmp", "half-writ");
    YFile::CreatePath(P("t/sub"));
    ASSERT_EQ(platform::CreateSymLink("../../outside/canary", Sys("t/sub/b.dll.~tmp")), 0);

    TestPackage package;
    package.File(nullptr, "a.dll", "create", "new a");
    YElement* sub = package.Dir(nullptr, "sub");
    package.File(sub, "b.dll", "create", "new b");
    EXPECT_EQ(coretest::ThrownMessage([&] { Install(package, "t"); }), "(nothing thrown)");

    EXPECT_EQ(Get("t/a.dll"), "new a");
    EXPECT_EQ(Get("t/sub/b.dll"), "new b");
    EXPECT_EQ(Get("outside/canary"), "canary");
    EXPECT_EQ(Snapshot(Sys("t")),
              (std::map<std::string, std::string>{{"a.dll", "new a"}, {"sub", "<dir>"}, {"sub/b.dll", "new b"}}));
    EXPECT_EQ(waits, 0);
    EXPECT_TRUE(log.Contains("    Removed stale temporary file " + Sys("t/a.dll") + ".~tmp"));
    EXPECT_TRUE(log.Contains("    Removed stale temporary file " + Sys("t/sub/b.dll") + ".~tmp"));
}

// A "file" entry whose deletion fails is listed for the report; while removing from old
// folders the file is moved aside instead.
TEST_F(FileOperationsTest, DeleteFailuresAreListedOrMovedAside)
{
    for (bool fromOldFolders : {false, true}) {
        SCOPED_TRACE(fromOldFolders);
        const std::string target = fromOldFolders ? "old" : "current";
        Put(target + "/a.dll/inside", "a folder where the file was");
        YElement definition(YString("Item"));
        definition.SetAttribute("currentpath", YVariant(P(target)));
        YElement* file = definition.AddChild(YString("file"));
        file->SetAttribute("name", YVariant(YString("a.dll")));
        file->SetAttribute("op", YVariant(YString("delete")));
        context.FilesNotRemoved = YStringArray();
        context.RemovingFromOldFolders = fromOldFolders;
        FileOperationOptions options;
        ApplyFileOperations(context, P(target), definition, true, &options);
        EXPECT_EQ(context.FilesNotRemoved.GetCount(), fromOldFolders ? 0 : 1);
        EXPECT_EQ(YFile::Exists(P(target + "/a.dll")), !fromOldFolders);
        EXPECT_EQ(YFile::Exists(P(target + "/a.dll.yqrold")), fromOldFolders);
    }
}

// With ".yqrold" and ".yqrold1" still taken (they cannot be deleted), the file goes to
// ".yqrold2", which is appended to the delete-at-restart list; with all 20 names taken it stays.
TEST_F(FileOperationsTest, MoveFileInUseAsideTakesTheNextFreeName)
{
    Put("f.dll", "in use");
    Put("f.dll.yqrold/busy", "x");
    Put("f.dll.yqrold1/busy", "x");
    Put("f.dll.yqrold2", "an old copy nobody holds");
    Put("userdata/DeleteAtRestart.txt", "/earlier/entry.yqrold\n");

    EXPECT_TRUE(MoveFileInUseAside(P("f.dll")));
    EXPECT_FALSE(YFile::Exists(P("f.dll")));
    EXPECT_EQ(Get("f.dll.yqrold2"), "in use");
    EXPECT_EQ(Get("userdata/DeleteAtRestart.txt"), "/earlier/entry.yqrold\n" + Sys("f.dll.yqrold2") + "\n");

    Put("g.dll", "locked");
    for (int n = 0; n < 20; ++n)
        Put("g.dll.yqrold" + (n > 0 ? std::to_string(n) : std::string()) + "/busy", "x");
    EXPECT_FALSE(MoveFileInUseAside(P("g.dll")));
    EXPECT_EQ(Get("g.dll"), "locked");
    EXPECT_TRUE(log.Contains("aside, too many old copies are still in use."));
}

// ----- a package's files take their places together ------------------------------------------

class PackageCommitTest : public FileOperationsRewriteTest {
protected:
    int64_t PackageSeconds() const { return kPackageSeconds; }

    // The installed version: two files the package replaces and one it deletes.
    void PutOldVersion()
    {
        Put("t/a.dll", "old a");
        Put("t/sub/b.dll", "old b");
        Put("t/gone.dll", "old gone");
    }
    // The new version: a.dll, "gone.dll" deleted, sub/b.dll, a new file in a new folder, then
    // c.dll and d.dll.
    void NewVersion(TestPackage& package)
    {
        package.File(nullptr, "a.dll", "create", "new a");
        package.File(nullptr, "gone.dll", "delete");
        package.File(package.Dir(nullptr, "sub"), "b.dll", "create", "new b");
        package.File(package.Dir(package.Dir(nullptr, "fresh"), "deeper"), "n.dll", "create", "new n");
        package.File(nullptr, "c.dll", "create", "new c");
        package.File(nullptr, "d.dll", "create", "new d");
    }
};

// The package's fifth file cannot be written (its temporary name is taken; a silent run gives
// up, a window's "Cancel" ends the installation): the files written before it, the file the
// package deletes and the folders it made are as they were, and no temporary file is left.
TEST_F(PackageCommitTest, FailedPackageLeavesThePreviousVersion)
{
    for (bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "silent" : "cancel");
        const std::string file = silent ? "silent.pkg" : "cancel.pkg";
        const std::string target = silent ? "t" : "t2";
        Put(target + "/a.dll", "old a");
        Put(target + "/sub/b.dll", "old b");
        Put(target + "/gone.dll", "old gone");
        BlockRewrite(target, "c.dll");
        const int64_t oldTime = WriteTimeOf(Sys(target + "/a.dll"));
        const auto before = Snapshot(Sys(target));
        SilentRun = silent;
        context.AskQuestion = [](const YString&, bool, const YString&, const YString&, const YString&, int32_t) {
            return 3;
        };
        TestPackage package;
        NewVersion(package);
        const std::string message = coretest::ThrownMessage([&] { Install(package, target, false, false, file); });
        EXPECT_EQ(message.rfind(silent ? "Could not rewrite file " : "Installation has been cancelled", 0), 0u)
            << message;

        EXPECT_EQ(Snapshot(Sys(target)), before);
        EXPECT_EQ(WriteTimeOf(Sys(target + "/a.dll")), oldTime);
        EXPECT_TRUE(log.Contains("    Removed the unfinished file " + Sys(target + "/a.dll") + ".~tmp"));
        EXPECT_TRUE(log.Contains("    Removed the unfinished file " + Sys(target + "/fresh/deeper/n.dll") + ".~tmp"));
    }
}

// The same package with nothing in the way: every file in place with the package's time, the
// deleted one gone, the counts whole and nothing temporary left.
TEST_F(PackageCommitTest, SuccessfulPackageInstallsEverything)
{
    PutOldVersion();
    TestPackage package;
    NewVersion(package);
    EXPECT_EQ(coretest::ThrownMessage([&] { Install(package, "t"); }), "(nothing thrown)");

    EXPECT_EQ(Snapshot(Sys("t")), (std::map<std::string, std::string>{{"a.dll", "new a"},
                                                                      {"sub", "<dir>"},
                                                                      {"sub/b.dll", "new b"},
                                                                      {"fresh", "<dir>"},
                                                                      {"fresh/deeper", "<dir>"},
                                                                      {"fresh/deeper/n.dll", "new n"},
                                                                      {"c.dll", "new c"},
                                                                      {"d.dll", "new d"}}));
    for (const char* name : {"t/a.dll", "t/sub/b.dll", "t/fresh/deeper/n.dll", "t/c.dll", "t/d.dll"})
        EXPECT_EQ(WriteTimeOf(Sys(name)), PackageSeconds()) << name;
    EXPECT_EQ(context.TotalFiles, 6);
    EXPECT_EQ(context.DoneFiles, 6);
    EXPECT_EQ(context.DoneBytes, context.TotalBytes);
    EXPECT_EQ(context.ErrorCount, 0);
}

// The package's order still decides between a deletion and a write of one name: deleted then
// written (even over a file with the package's time and size) leaves the new file, written then
// deleted leaves none; a bundle or a folder deleted and written again holds only the new file.
TEST_F(PackageCommitTest, DeletionsAndWritesKeepThePackagesOrder)
{
    Put("t/x.dll", "new x");
    const int64_t seconds = PackageSeconds();
    ASSERT_EQ(platform::SetFileTimes(Sys("t/x.dll"), &seconds, nullptr), 0);
    Put("t/y.dll", "old y");
    Put("t/B.aaxplugin/Contents/x64/B.aaxplugin", "old bundle");
    Put("t/B.aaxplugin/Contents/x64/extra", "old extra");
    TestPackage package;
    package.File(nullptr, "x.dll", "delete");
    package.File(nullptr, "x.dll", "create", "new x");
    package.File(nullptr, "y.dll", "create", "new y");
    package.File(nullptr, "y.dll", "delete");
    package.File(nullptr, "B.aaxplugin", "delete");
    package.File(nullptr, "B.aaxplugin", "create", "new bundle");
    Put("t/old/a.dll", "old a");
    package.File(package.Dir(nullptr, "old", "delete"), "a.dll", "delete");
    package.File(package.Dir(nullptr, "old"), "b.dll", "create", "new b");
    EXPECT_EQ(coretest::ThrownMessage([&] { Install(package, "t"); }), "(nothing thrown)");

    EXPECT_EQ(Snapshot(Sys("t")),
              (std::map<std::string, std::string>{{"x.dll", "new x"},
                                                  {"old", "<dir>"},
                                                  {"old/b.dll", "new b"},
                                                  {"B.aaxplugin", "<dir>"},
                                                  {"B.aaxplugin/Contents", "<dir>"},
                                                  {"B.aaxplugin/Contents/x64", "<dir>"},
                                                  {"B.aaxplugin/Contents/x64/B.aaxplugin", "new bundle"}}));
    EXPECT_EQ(context.ErrorCount, 0);
}

// A destination that cannot be replaced at the commit (a folder holds its name): a window's
// "Ignore" lists it and the rest of the package is in place; its bytes are not counted.
TEST_F(PackageCommitTest, RenameFailureAtTheCommitIsHandledAsBefore)
{
    SilentRun = false;
    Put("t/a.dll", "old a");
    Put("t/c.dll/inside", "a folder");
    std::vector<std::string> questions;
    context.AskQuestion = [&](const YString& message, bool, const YString&, const YString&, const YString&, int32_t) {
        questions.push_back(U(message));
        return 2;
    };
    TestPackage package;
    package.File(nullptr, "a.dll", "create", "new a");
    package.File(nullptr, "c.dll", "create", "new c");
    package.File(nullptr, "d.dll", "create", "new d");
    EXPECT_EQ(coretest::ThrownMessage([&] { Install(package, "t"); }), "(nothing thrown)");

    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find(U(P("t/c.dll"))), std::string::npos) << questions[0];
    EXPECT_EQ(Snapshot(Sys("t")),
              (std::map<std::string, std::string>{
                  {"a.dll", "new a"}, {"c.dll", "<dir>"}, {"c.dll/inside", "a folder"}, {"d.dll", "new d"}}));
    ASSERT_EQ(context.FilesNotInstalled.GetCount(), 1);
    EXPECT_EQ(U(context.FilesNotInstalled[0]), U(P("t/c.dll")));
    EXPECT_EQ(context.DoneFiles, 2);
    EXPECT_EQ(context.DoneBytes, context.TotalBytes - 5);
}

// A link planted in place of a folder between the writes and the commit: the commit is refused
// before anything is replaced, nothing is renamed through the link, and the discard removes the
// temporary files it can reach without following it.
TEST_F(PackageCommitTest, LinkPlantedBeforeTheCommitIsRefused)
{
    Put("t/a.dll", "old a");
    Put("t/sub/b.dll", "old b");
    TestPackage package;
    package.File(nullptr, "a.dll", "create", "new a");
    package.File(package.Dir(nullptr, "sub"), "b.dll", "create", "new b");
    library = package.Build(Sys("p.pkg"));
    context.PackageLibrary = library.get();
    PendingFileOperations pending;
    FileOperationOptions options;
    options.Pending = &pending;
    ApplyFileOperations(context, P("t"), *library, true, &options);
    EXPECT_EQ(Get("t/a.dll"), "old a");
    EXPECT_EQ(Get("t/a.dll.~tmp"), "new a");
    EXPECT_EQ(Get("t/sub/b.dll.~tmp"), "new b");

    // "sub" moves away; in its place a link to a folder with the same names.
    ASSERT_EQ(std::rename(Sys("t/sub").c_str(), Sys("moved").c_str()), 0);
    Put("outside/b.dll", "victim");
    Put("outside/b.dll.~tmp", "planted");
    ASSERT_EQ(platform::CreateSymLink("../outside", Sys("t/sub")), 0);
    const auto outside = Snapshot(Sys("outside"));

    const std::string message = coretest::ThrownMessage([&] { CommitFileOperations(context, pending); });
    EXPECT_NE(message.find(" passes through a symbolic link"), std::string::npos) << message;
    EXPECT_EQ(Get("t/a.dll"), "old a");
    EXPECT_EQ(Snapshot(Sys("outside")), outside);
    DiscardFileOperations(pending);
    EXPECT_TRUE(pending.operations.empty());
    EXPECT_FALSE(YFile::Exists(P("t/a.dll.~tmp")));
    EXPECT_EQ(Get("t/a.dll"), "old a");
    EXPECT_EQ(Snapshot(Sys("outside")), outside);
}

}  // namespace
