// Installing and uninstalling whole packages through the manager: plug-in packages with their
// VST3 and AAX copies, the uninstall definition, folder changes, the verified package file,
// hostile packages and the checked add-on installation.

#include "app/engine/PackageInstallation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/engine/FileOperationsTestSupport.h"
#include "app/engine/ManagerTestSupport.h"
#include "app/engine/Md5Verification.h"
#include "core/CoreTestHelpers.h"
#include "core/Paths.h"
#include "core/YFile.h"
#include "io/BindCompressionStreams.h"
#include "platform/FileSystem.h"
#include "testsupport/TestData.h"

namespace {

using enginetest::Snapshot;
using enginetest::TestPackage;

class PackageInstallationTest : public ManagerTest {
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        BindCompressionStreams();
        savedFlCloud = FLCloudRun.load();
        SilentRun = true;
        FLCloudRun = true;  // keeps the silent failure lines off the console
        for (const std::string& folder : {vst, vst3, aax, outside, downloads})
            YFile::CreatePath(Y(folder));
        manager->AddPathMacro(YString("vstplugins64"), Y(vst));
        manager->AddPathMacro(YString("vst3plugins64"), Y(vst3));
        manager->AddPathMacro(YString("aaxplugins64"), Y(aax));
        manager->AddPathMacro(YString("userdata"), Y(shared));
        manager->vstFolder = Y(vst);
        manager->FormatsFromUser = 1;
        manager->isElevated = [this] { return elevated; };
    }
    void TearDown() override
    {
        FLCloudRun = savedFlCloud;
        ManagerTest::TearDown();
    }

    // A plug-in package: "Plug.dll" for the VST folder, a VST3 copy that maps "dll" to "vst3"
    // and an AAX copy that makes it a bundle.
    static void PluginPackage(TestPackage& package, const std::string& bytes = "plug-in code")
    {
        package.root.SetAttribute("name", YVariant(YString("Plug")));
        package.root.SetAttribute("destination", YVariant(YString("{vstplugins64}")));
        package.File(nullptr, "Plug.dll", "create", bytes);
        for (const auto& [name, destination, extension] : {std::tuple{"Plug (VST3)", "{vst3plugins64}", "vst3"},
                                                           std::tuple{"Plug (AAX)", "{aaxplugins64}", "aaxplugin"}}) {
            YElement* copy = package.Copy(name);
            copy->SetAttribute("destination", YVariant(YString::FromLiteral(destination)));
            YElement* map = copy->AddChild(YString("extension"));
            map->SetAttribute("src", YVariant(YString("dll")));
            map->SetAttribute("dst", YVariant(YString::FromLiteral(extension)));
        }
    }

    // Writes the package file, and the item that installs it with the file's digests (or, with
    // listFile, with none, so that the trusted MD5 list is read instead).
    PackageItem& Prepare(TestPackage& package, const std::string& itemName = "Plug", bool listFile = false)
    {
        const std::string fileName = itemName + "_1.0.pkgm";
        const std::string path = downloads + "/" + fileName;
        package.Build(path);
        const std::string bytes = testsupport::ReadFileBytes(path);
        PackageItem* item = nullptr;
        for (auto& existing : manager->packageItems)
            if (U(existing->Name) == itemName)
                item = existing.get();
        if (item == nullptr)
            item = &AddItem(itemName);
        item->LocalFilePath = Y(path);
        item->LocalFileName = Y(fileName);
        item->Md5Digests = YStringArray();
        item->ExpectedSize = 0;
        std::string list = fileName + "\n" + std::to_string(bytes.size()) + "\n1048576\n";
        for (const std::string& digest : testsupport::BlockMd5Hex(bytes)) {
            if (!listFile)
                item->Md5Digests.Add(Y(digest));
            list += digest + "\n";
        }
        if (listFile) {
            const YString listPath = Md5ListPath(true, Y("CVPKG/" + itemName + "/" + fileName + ".md5"));
            YFile::CreatePath(GetFolderPart(listPath));
            testsupport::TempFolder scratch;
            platform::CopyFileData(scratch.Write("list", list), U(listPath), false);
        } else {
            item->ExpectedSize = static_cast<int64_t>(bytes.size());
        }
        return *item;
    }

    std::string RecordPath(const std::string& itemName, bool machineWide) const
    {
        return (machineWide ? env.machineData : env.userData) + "/Uninstall/" + itemName + ".state";
    }
    std::unique_ptr<YElement> Record(const std::string& itemName, bool machineWide = false) const
    {
        auto record = std::make_unique<YElement>();
        record->LoadFile(Y(RecordPath(itemName, machineWide)));
        return record;
    }
    static std::string CurrentPath(const YElement& record, const char* copyName = nullptr)
    {
        if (copyName == nullptr)
            return U(record.GetAttributeText("currentpath"));
        for (YElement* copy = record.firstChild; copy != nullptr; copy = copy->nextSibling)
            if (copy->IsNamed(YString("copy")) && U(copy->GetAttributeText("name")) == copyName)
                return U(copy->GetAttributeText("currentpath"));
        return "<none>";
    }
    void ExpectMarksCleared()
    {
        EXPECT_EQ(manager->InstallingItem.load(), nullptr);
        EXPECT_FALSE(manager->Installing.load());
        EXPECT_EQ(GetCurrentItem(), nullptr);
    }
    static bool Exists(const std::string& path) { return YFile::Exists(Y(path)); }

    const std::string plugins = env.temp / "plugins";
    const std::string vst = plugins + "/vst";
    const std::string vst3 = plugins + "/vst3";
    const std::string aax = plugins + "/aax";
    const std::string outside = plugins + "/outside";
    const std::string shared = plugins + "/shared";
    const std::string downloads = env.temp / "downloads";
    bool elevated = false;
    bool savedFlCloud = false;
};

// A first installation puts the files into the VST folder and the two copies (with their
// extension maps and the AAX bundle), records every format with its folder, and an
// uninstallation removes them all again and keeps the record.
TEST_F(PackageInstallationTest, InstallsEveryFormatAndUninstallsIt)
{
    TestPackage package;
    PluginPackage(package);
    PackageItem& item = Prepare(package);

    InstallPackage(*manager, &item, PackageAction::Install, 0.25f);

    const std::string bundle = aax + "/Plug.aaxplugin/Contents/x64/Plug.aaxplugin";
    for (const std::string& path : {vst + "/Plug.dll", vst3 + "/Plug.vst3", bundle})
        EXPECT_EQ(testsupport::ReadFileBytes(path), "plug-in code") << path;
    const auto record = Record("Plug");
    EXPECT_EQ(CurrentPath(*record), vst);
    EXPECT_EQ(CurrentPath(*record, "Plug (VST3)"), vst3);
    EXPECT_EQ(CurrentPath(*record, "Plug (AAX)"), aax);
    EXPECT_TRUE(item.Installed);
    ExpectMarksCleared();
    EXPECT_TRUE(log.Contains("Package Plug installed successfully."));

    InstallPackage(*manager, &item, PackageAction::Uninstall, 0);
    for (const std::string& path : {vst + "/Plug.dll", vst3 + "/Plug.vst3", aax + "/Plug.aaxplugin"})
        EXPECT_FALSE(Exists(path)) << path;
    EXPECT_TRUE(Exists(RecordPath("Plug", false)));
    EXPECT_FALSE(item.Installed);
    ExpectMarksCleared();

    // Without its record an uninstallation fails and removes nothing.
    InstallPackage(*manager, &item, PackageAction::Install, 0);
    platform::DeleteFile(RecordPath("Plug", false));
    EXPECT_NE(coretest::ThrownMessage([&] {
                  InstallPackage(*manager, &item, PackageAction::Uninstall, 0);
              }).find("could not be opened"),
              std::string::npos);
    EXPECT_TRUE(Exists(vst + "/Plug.dll"));
    EXPECT_TRUE(item.Installed);
    ExpectMarksCleared();
}

// The record is written before the first file: when a file then cannot be written, it already
// lists the whole package, and the item is not marked installed.
TEST_F(PackageInstallationTest, RecordIsWrittenBeforeTheFirstFile)
{
    TestPackage package;
    PluginPackage(package);
    package.File(nullptr, "Second.dll", "create", "more");
    PackageItem& item = Prepare(package);
    YFile::CreatePath(Y(vst + "/Plug.dll/in the way"));

    // A silent run gives up on the blocked file after its attempts.
    EXPECT_NE(coretest::ThrownMessage([&] {
                  InstallPackage(*manager, &item, PackageAction::Install, 0);
              }).find("Could not rewrite file"),
              std::string::npos);
    YPointerArray files;
    Record("Plug")->CollectDescendants(YString("file"), files);
    EXPECT_EQ(files.GetCount(), 2);
    ExpectMarksCleared();
}

// An update in the same folders that fails at its last file (the AAX copy cannot be written):
// every format keeps the installed version, the file the update deletes is still there, the
// new one is not, and the record still describes the installed version.
TEST_F(PackageInstallationTest, FailedUpdateKeepsTheInstalledVersionAndItsRecord)
{
    TestPackage first;
    PluginPackage(first, "version one");
    first.File(nullptr, "Old.dll", "create", "old");
    PackageItem& item = Prepare(first);
    InstallPackage(*manager, &item, PackageAction::Install, 0);
    const std::string record = testsupport::ReadFileBytes(RecordPath("Plug", false));

    TestPackage second;
    PluginPackage(second, "version two, longer");
    second.File(nullptr, "Old.dll", "delete");
    second.File(nullptr, "New.dll", "create", "new");
    Prepare(second);
    YFile::CreatePath(Y(aax + "/Plug.aaxplugin/Contents/x64/Plug.aaxplugin.~tmp/in the way"));
    EXPECT_NE(coretest::ThrownMessage([&] {
                  InstallPackage(*manager, &item, PackageAction::Install, 0);
              }).find("Could not rewrite file"),
              std::string::npos);

    for (const std::string& path :
         {vst + "/Plug.dll", vst3 + "/Plug.vst3", aax + "/Plug.aaxplugin/Contents/x64/Plug.aaxplugin"})
        EXPECT_EQ(testsupport::ReadFileBytes(path), "version one") << path;
    EXPECT_EQ(testsupport::ReadFileBytes(vst + "/Old.dll"), "old");
    for (const std::string& path : {vst + "/New.dll", vst + "/Plug.dll.~tmp", vst3 + "/Plug.vst3.~tmp"})
        EXPECT_FALSE(Exists(path)) << path;
    EXPECT_EQ(testsupport::ReadFileBytes(RecordPath("Plug", false)), record);
    ExpectMarksCleared();

    // Once the way is clear the update goes through and its record follows.
    YFile::DeleteFolderTree(Y(aax + "/Plug.aaxplugin/Contents/x64/Plug.aaxplugin.~tmp"));
    InstallPackage(*manager, &item, PackageAction::Install, 0);
    EXPECT_EQ(testsupport::ReadFileBytes(vst + "/Plug.dll"), "version two, longer");
    EXPECT_FALSE(Exists(vst + "/Old.dll"));
    YPointerArray files;
    Record("Plug")->CollectDescendants(YString("file"), files);
    EXPECT_EQ(files.GetCount(), 3);
}

// A second installation into the same folders finds everything in place (same time and size)
// and writes no file; the package's digests come from its trusted MD5 list this time.
TEST_F(PackageInstallationTest, ReinstallIntoUnchangedFoldersWritesNothing)
{
    TestPackage package;
    PluginPackage(package);
    PackageItem& item = Prepare(package, "Plug", true);
    InstallPackage(*manager, &item, PackageAction::Install, 0);

    // Same size and time, other bytes: only a rewrite would bring the package's bytes back.
    const std::string installed = vst + "/Plug.dll";
    const int64_t time = enginetest::WriteTimeOf(installed);
    testsupport::TempFolder scratch;
    platform::DeleteFile(installed);
    ASSERT_EQ(platform::CopyFileData(scratch.Write("f", "PLUG-IN CODE"), installed, false), 0);
    platform::SetFileTimes(installed, &time, nullptr);

    InstallPackage(*manager, &item, PackageAction::Install, 0);
    EXPECT_EQ(testsupport::ReadFileBytes(installed), "PLUG-IN CODE");
    EXPECT_TRUE(log.Contains("has identical timestamp"));
    EXPECT_FALSE(log.Contains("Plugins to remove from the old folder"));
    EXPECT_EQ(CurrentPath(*Record("Plug")), vst);
}

// After the VST folder changed, the plug-ins go to the new folder and leave the old one, except
// a file that the new package no longer brings; the record follows. When a file in the old
// folder cannot be removed (nor moved aside), or the installation skipped a file (the user
// chose "Ignore"), the plug-ins stay in the old folder too and the previous record is kept.
TEST_F(PackageInstallationTest, PluginsLeaveTheOldVstFolder)
{
    enum Case { Removable, OldFileInUse, NewFileSkipped };
    for (Case c : {Removable, OldFileInUse, NewFileSkipped}) {
        SCOPED_TRACE(c);
        const std::string oldFolder = plugins + "/old" + std::to_string(c);
        const std::string newFolder = plugins + "/new" + std::to_string(c);
        const std::string name = "Plug" + std::to_string(c);
        manager->vstFolder = Y(oldFolder);
        TestPackage first;
        PluginPackage(first);
        first.File(nullptr, "Dropped.dll", "create", "gone from the next version");
        PackageItem& item = Prepare(first, name);
        InstallPackage(*manager, &item, PackageAction::Install, 0);
        ASSERT_TRUE(Exists(oldFolder + "/Plug.dll"));
        if (c == OldFileInUse) {
            platform::DeleteFile(oldFolder + "/Plug.dll");
            YFile::CreatePath(Y(oldFolder + "/Plug.dll/in use"));
            for (int n = 0; n < 20; ++n)
                YFile::CreatePath(Y(oldFolder + "/Plug.dll.yqrold" + (n > 0 ? std::to_string(n) : "") + "/busy"));
        }
        std::vector<std::string> questions;
        if (c == NewFileSkipped) {
            YFile::CreatePath(Y(newFolder + "/Plug.dll/in the way"));
            SilentRun = false;
            manager->fileOperations.AskQuestion = [&](const YString& message, bool, const YString&, const YString&,
                                                      const YString&, int32_t) {
                questions.push_back(U(message));
                return 2;  // "Ignore"
            };
        }

        manager->vstFolder = Y(newFolder);
        TestPackage second;
        PluginPackage(second, "plug-in code 2");
        Prepare(second, name);
        InstallPackage(*manager, &item, PackageAction::Install, 0);
        SilentRun = true;

        EXPECT_TRUE(Exists(oldFolder + "/Dropped.dll"));
        EXPECT_EQ(testsupport::ReadFileBytes(vst3 + "/Plug.vst3"), "plug-in code 2");
        switch (c) {
        case Removable:
            EXPECT_EQ(testsupport::ReadFileBytes(newFolder + "/Plug.dll"), "plug-in code 2");
            EXPECT_FALSE(Exists(oldFolder + "/Plug.dll"));
            EXPECT_EQ(CurrentPath(*Record(name)), newFolder);
            break;
        case OldFileInUse:
            EXPECT_EQ(testsupport::ReadFileBytes(newFolder + "/Plug.dll"), "plug-in code 2");
            EXPECT_TRUE(Exists(oldFolder + "/Plug.dll/in use"));
            EXPECT_EQ(CurrentPath(*Record(name)), oldFolder);
            EXPECT_TRUE(log.Contains("the previous uninstall definition is kept."));
            break;
        case NewFileSkipped:
            EXPECT_EQ(questions.size(), 1u);
            EXPECT_EQ(testsupport::ReadFileBytes(oldFolder + "/Plug.dll"), "plug-in code");
            EXPECT_EQ(CurrentPath(*Record(name)), oldFolder);
            break;
        }
        ExpectMarksCleared();
        ScopedLock hold(manager->fileOperations.lock);
        manager->fileOperations.FilesNotRemoved = YStringArray();
        manager->fileOperations.FilesNotInstalled = YStringArray();
    }
}

// Item detection: the package "USER_PRESETS_BYPLUGIN" (any capitals) installs every item; a
// package that detects its items brings, into a VST folder that changed, the items of the
// installed plug-ins that are not being uninstalled.
TEST_F(PackageInstallationTest, ItemDetection)
{
    for (const char* name : {"user_presets_byplugin", "OtherPresets"}) {
        SCOPED_TRACE(name);
        TestPackage package;
        package.root.SetAttribute("name", YVariant(Y(name)));
        package.root.SetAttribute("destination", YVariant(YString("{userdata}")));
        package.root.SetAttribute("detectitems", YVariant(int32_t(1)));
        package.File(nullptr, std::string(name) + ".txt", "create", "settings");
        InstallPackage(*manager, &Prepare(package, name), PackageAction::Install, 0);
        EXPECT_EQ(Exists(shared + "/" + name + ".txt"), std::string(name) == "user_presets_byplugin");
    }

    AddRecord("Alpha").Installed = true;
    PluginRecord& leaving = AddRecord("Beta");
    leaving.Installed = true;
    leaving.UninstallRequested = true;
    AddRecord("Gamma");
    auto detecting = [](TestPackage& package) {
        PluginPackage(package);
        package.root.SetAttribute("detectitems", YVariant(int32_t(1)));
        for (const char* item : {"Alpha.dll", "Beta.dll", "Gamma.dll"})
            package.File(nullptr, item, "create", item);
    };
    manager->vstFolder = Y(plugins + "/first");
    TestPackage first;
    detecting(first);
    PackageItem& item = Prepare(first, "Suite");
    InstallPackage(*manager, &item, PackageAction::Install, 0);
    manager->vstFolder = Y(plugins + "/second");
    TestPackage second;
    detecting(second);
    Prepare(second, "Suite");
    InstallPackage(*manager, &item, PackageAction::Install, 0);
    EXPECT_EQ(testsupport::ReadFileBytes(plugins + "/second/Alpha.dll"), "Alpha.dll");
    EXPECT_FALSE(Exists(plugins + "/second/Beta.dll"));
    EXPECT_FALSE(Exists(plugins + "/second/Gamma.dll"));
    EXPECT_TRUE(log.Contains("installing all installed plugins into " + plugins + "/second"));
}

// Elevated runs record machine-wide, others per user; an uninstallation reads the machine-wide
// record when there is one.
TEST_F(PackageInstallationTest, RecordFolderFollowsElevation)
{
    for (bool machineWide : {false, true}) {
        SCOPED_TRACE(machineWide);
        elevated = machineWide;
        const std::string name = machineWide ? "Machine" : "User";
        TestPackage package;
        PluginPackage(package);
        PackageItem& item = Prepare(package, name);
        InstallPackage(*manager, &item, PackageAction::Install, 0);
        EXPECT_TRUE(Exists(RecordPath(name, machineWide)));
        EXPECT_FALSE(Exists(RecordPath(name, !machineWide)));
    }
    // Not elevated now: "Machine" is still found and uninstalled through the machine-wide record.
    elevated = false;
    PackageItem& item = *manager->packageItems.back();
    InstallPackage(*manager, &item, PackageAction::Uninstall, 0);
    EXPECT_FALSE(item.Installed);
}

// A package that cannot be opened or does not match its MD5 list is refused before any record
// or file is written.
TEST_F(PackageInstallationTest, UnusablePackageFilesAreRefused)
{
    struct Case {
        const char* name;
        std::function<void(PackageItem&)> spoil;
        std::string message;
        const char* logged;
    };
    const std::string security = "does not match its security info.";
    const std::vector<Case> cases = {
        {"missing", [](PackageItem& item) { platform::DeleteFile(U(item.LocalFilePath)); }, "for installation.",
         nullptr},
        {"link",
         [this](PackageItem& item) {
             const std::string path = U(item.LocalFilePath);
             platform::CopyFileData(path, downloads + "/real.pkgm", false);
             platform::DeleteFile(path);
             platform::CreateSymLink(downloads + "/real.pkgm", path);
         },
         "for installation.", nullptr},
        {"digest", [](PackageItem& item) { item.Md5Digests[0] = YString("00000000000000000000000000000000"); },
         security, "does not match its MD5 list, not installed."},
        {"short", [](PackageItem& item) { item.ExpectedSize += 1; }, security, nullptr},
        {"no list", [](PackageItem& item) { item.Md5Digests = YStringArray(); }, security, "  No MD5 list for "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string("P") + std::to_string(&c - cases.data());
        TestPackage package;
        PluginPackage(package);
        PackageItem& item = Prepare(package, name);
        c.spoil(item);
        const int64_t before = now.load();
        const std::string message =
            coretest::ThrownMessage([&] { InstallPackage(*manager, &item, PackageAction::Install, 0); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        if (c.message == "for installation.") {
            EXPECT_EQ(now.load() - before, 9 * 200);  // ten attempts, nine pauses on the clock
        }
        if (c.logged != nullptr) {
            EXPECT_TRUE(log.Contains(c.logged));
        }
        EXPECT_TRUE(log.Contains("  Exception "));
        EXPECT_FALSE(Exists(RecordPath(name, false)));
        EXPECT_FALSE(Exists(vst + "/Plug.dll"));
        EXPECT_FALSE(item.Installed);
        ExpectMarksCleared();
    }
}

// The identity of the file at the path as it stands now (empty when it cannot be read).
platform::FileIdentity IdentityNow(const std::string& path)
{
    platform::FileIdentity identity;
    platform::GetPathIdentity(path, identity);
    return identity;
}

// A package that this run's download wrote whole (its identity kept in VerifiedWrite) is
// installed without being read a second time while it is still that file. Any change on the disk
// since, of one byte of the plug-in's data in place, by a cut and regrowth, or by a damaged file
// renamed over it, and a package the download only resumed (no identity), get the whole check,
// which refuses the damaged file before any record or plug-in file is written.
TEST_F(PackageInstallationTest, APackageWrittenWholeInThisRunIsCheckedAgainWhenItChangedSince)
{
    // The first byte of the package is the first byte of "Plug.dll": without the check, a
    // damaged byte there would be installed.
    const auto damageInPlace = [](const std::string& path) {
        std::string bytes = testsupport::ReadFileBytes(path);
        int fd = -1;
        ASSERT_EQ(platform::OpenFile(path, platform::OpenWrite, fd), 0);
        const char flipped = static_cast<char>(bytes[0] ^ 0x20);
        ASSERT_EQ(platform::WriteAt(fd, &flipped, 1, 0), 0);
        platform::CloseFile(fd);
    };
    struct Case {
        const char* name;
        bool identityKept;  // the download left the file's identity
        std::function<void(const std::string& path)> change;
        bool installed;
        bool seenByTimesOnly = false;  // same file and size: only its times tell
    };
    const bool ownStamps = testsupport::ChangesAfterAQueryGetTheirOwnStamp(downloads);
    const std::vector<Case> cases = {
        {"unchanged since the download", true, nullptr, true},
        {"one byte changed in place", true, damageInPlace, false, true},
        {"cut and grown back", true,
         [](const std::string& path) {
             const std::string bytes = testsupport::ReadFileBytes(path);
             std::filesystem::resize_file(path, 0);
             std::string damaged = bytes;
             damaged[0] = static_cast<char>(damaged[0] ^ 0x20);
             std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
         },
         false, true},
        {"a damaged copy renamed over it", true,
         [](const std::string& path) {
             std::string damaged = testsupport::ReadFileBytes(path);
             damaged[0] = static_cast<char>(damaged[0] ^ 0x20);
             std::ofstream(path + ".new", std::ios::binary) << damaged;
             ASSERT_EQ(platform::RenameReplace(path + ".new", path), 0);
         },
         false},
        {"resumed, so no identity, and damaged", false, damageInPlace, false},
        {"resumed, so no identity", false, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Within one clock tick such a change keeps the times on a kernel without fine-grained
        // change stamps.
        if (c.seenByTimesOnly && c.identityKept && !ownStamps)
            continue;
        const std::string name = std::string("W") + std::to_string(&c - cases.data());
        TestPackage package;
        PluginPackage(package);
        PackageItem& item = Prepare(package, name);
        const std::string path = U(item.LocalFilePath);
        item.VerifiedPath = item.LocalFilePath;
        item.VerifiedWrite = c.identityKept ? IdentityNow(path) : platform::FileIdentity();
        if (c.change)
            c.change(path);
        const std::string skipped = "  " + path + " was verified in this run, not checked again.";

        if (c.installed) {
            InstallPackage(*manager, &item, PackageAction::Install, 0);
            EXPECT_EQ(testsupport::ReadFileBytes(vst + "/Plug.dll"), "plug-in code");
            EXPECT_TRUE(item.Installed);
            EXPECT_EQ(log.Contains(skipped), c.identityKept);
        } else {
            const std::string message =
                coretest::ThrownMessage([&] { InstallPackage(*manager, &item, PackageAction::Install, 0); });
            EXPECT_NE(message.find("does not match its security info."), std::string::npos) << message;
            EXPECT_TRUE(log.Contains("  " + path + " does not match its MD5 list, not installed."));
            EXPECT_FALSE(log.Contains(skipped));
            EXPECT_FALSE(Exists(RecordPath(name, false)));
            EXPECT_FALSE(item.Installed);
        }
        ExpectMarksCleared();
        platform::DeleteFile(vst + "/Plug.dll");
    }
}

// A package of several blocks (9.5 MiB, more than one group of blocks hashed side by side) is
// checked block by block, with and without the status line: every block must match, a wrong
// digest in the first, a middle, the first of the second group or the short last block refuses
// it, and so does a digest list shorter than the file.
TEST_F(PackageInstallationTest, EveryBlockOfAPackageIsChecked)
{
    const int64_t size = 9 * Md5BlockSize + Md5BlockSize / 2;
    const std::string bytes = testsupport::PatternBytes(static_cast<size_t>(size), 7);
    const std::string path = downloads + "/Blocks.pkgm";
    testsupport::TempFolder scratch;
    platform::CopyFileData(scratch.Write("b", bytes), path, false);
    YStringArray good;
    for (const std::string& digest : testsupport::BlockMd5Hex(bytes, Md5BlockSize))
        good.Add(Y(digest));
    ASSERT_EQ(good.GetCount(), 10);
    PackageHandle handle;
    OpenPackageExclusively(handle, Y(path), manager->clock);
    struct Case {
        const char* name;
        int32_t wrongBlock;  // -1: none
        int32_t digestCount;
        bool accepted;
    };
    const Case cases[] = {
        {"all blocks match", -1, 10, true},       {"first block wrong", 0, 10, false},
        {"middle block wrong", 2, 10, false},     {"first block of the second group wrong", 8, 10, false},
        {"short last block wrong", 9, 10, false}, {"list shorter than the file", -1, 9, false},
    };
    for (const Case& c : cases) {
        for (const char* name : {"", "Blocks"}) {
            SCOPED_TRACE(std::string(c.name) + (*name ? " with the status line" : ""));
            YStringArray digests;
            for (int32_t i = 0; i < c.digestCount; ++i)
                digests.Add(i == c.wrongBlock ? YString("0123456789abcdef0123456789abcdef") : good[i]);
            const auto check = [&] {
                CheckPackageAgainstMd5List(*manager, handle, Y(path), digests, size, Y(name), *name != '\0');
            };
            if (c.accepted)
                EXPECT_NO_THROW(check());
            else
                EXPECT_NE(coretest::ThrownMessage(check).find("does not match its security info."), std::string::npos);
        }
    }
}

// Hostile packages: every name and program that would lead out of its target folder, and a
// link planted below the VST folder, refuse the package before its record or any file is
// written; the plug-in folders and their sibling stay as they were. The same names in a
// record delete nothing outside.
TEST_F(PackageInstallationTest, HostilePackagesWriteAndDeleteNothingOutside)
{
    platform::CreateSymLink(outside, vst + "/Sub");
    testsupport::TempFolder scratch;
    for (const char* victim : {"/x", "/f", "/victim"})
        platform::CopyFileData(scratch.Write("v", "keep me"), outside + victim, false);
    const std::string absolute = outside + "/victim";
    const std::vector<std::pair<const char*, std::function<void(TestPackage&)>>> cases = {
        {"../x", [](TestPackage& p) { p.File(nullptr, "../x", "create", "evil"); }},
        {"/etc/x", [](TestPackage& p) { p.File(nullptr, "/etc/x", "create", "evil"); }},
        {"absolute", [&](TestPackage& p) { p.File(nullptr, absolute, "create", "evil"); }},
        {"a/../../x", [](TestPackage& p) { p.File(nullptr, "a/../../x", "create", "evil"); }},
        {"C:x", [](TestPackage& p) { p.File(nullptr, "C:x", "create", "evil"); }},
        {"^../x", [](TestPackage& p) { p.File(nullptr, "^../x", "create", "evil"); }},
        {"dir ..", [](TestPackage& p) { p.File(p.Dir(nullptr, ".."), "outside/f", "create", "evil"); }},
        {"execute", [](TestPackage& p) { p.Execute("../../x", ""); }},
        {"link", [](TestPackage& p) { p.File(nullptr, "Sub/f", "create", "evil"); }},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].first);
        const std::string name = "H" + std::to_string(i);
        TestPackage package;
        PluginPackage(package);
        cases[i].second(package);
        PackageItem& item = Prepare(package, name);
        const auto before = Snapshot(plugins);
        const std::string message =
            coretest::ThrownMessage([&] { InstallPackage(*manager, &item, PackageAction::Install, 0); });
        EXPECT_FALSE(message.empty());
        if (std::string(cases[i].first) == "link") {
            EXPECT_NE(message.find("passes through a symbolic link, nothing was written."), std::string::npos)
                << message;
        }
        EXPECT_FALSE(Exists(RecordPath(name, false)));
        EXPECT_EQ(Snapshot(plugins), before);
        ExpectMarksCleared();

        // The same package as a record: its uninstallation removes nothing outside either.
        YElement record;
        record.Assign(package.root);
        YFile::CreatePath(Y(env.userData + "/Uninstall"));
        record.SaveXMLFile(Y(RecordPath(name, false)));
        try {
            InstallPackage(*manager, &item, PackageAction::Uninstall, 0);
        } catch (const YException&) {
        }
        EXPECT_EQ(testsupport::ReadFileBytes(outside + "/victim"), "keep me");
        EXPECT_EQ(testsupport::ReadFileBytes(outside + "/f"), "keep me");
        EXPECT_EQ(testsupport::ReadFileBytes(outside + "/x"), "keep me");
        EXPECT_TRUE(Exists(plugins + "/outside"));
    }
}

// A downloaded add-on is checked against its MD5 list before its installer runs.
TEST_F(PackageInstallationTest, DownloadedAddonIsCheckedFirst)
{
    class Addon : public InstallItem {
    public:
        explicit Addon(QuarriosCatalog* owner) : InstallItem(owner, nullptr, nullptr) {}
        YString GetName() const override { return YString("Kit"); }
    };
    std::vector<std::string> installed;
    manager->InstallYKestrumPack = [&](ProgressControls*, const YString& path, const YString&) {
        installed.push_back(U(path));
    };
    const std::string bytes = testsupport::PatternBytes(1048576 + 10, 3);
    const std::string path = downloads + "/Kit.ykestrumpack";
    testsupport::TempFolder scratch;
    platform::CopyFileData(scratch.Write("kit", bytes), path, false);

    Addon addon(manager.get());
    addon.ExpectedSize = static_cast<int64_t>(bytes.size());
    for (const std::string& digest : testsupport::BlockMd5Hex(bytes))
        addon.Md5Digests.Add(Y(digest));
    addon.Md5Digests[1] = YString("ffffffffffffffffffffffffffffffff");
    EXPECT_NE(coretest::ThrownMessage([&] {
                  InstallDownloadedAddon(*manager, &addon, Y(path), nullptr);
              }).find("does not match its security info."),
              std::string::npos);
    EXPECT_TRUE(installed.empty());

    addon.Md5Digests[1] = Y(testsupport::BlockMd5Hex(bytes)[1]);
    InstallDownloadedAddon(*manager, &addon, Y(path), nullptr);
    EXPECT_EQ(installed, std::vector<std::string>{path});
}

}  // namespace
