/*
 * Exercises loading, defaults, setting aside and saving of the two state files against real files
 * in a temporary environment. The fixture gives each test a fresh manager and a fixed time, so the
 * names of set-aside files can be predicted. Tests write a file's bytes, run LoadStateFiles or
 * LoadSettingsFile, and then check the manager's fields, the files on disk and the captured log.
 * DownloadFolder is a global that loading overwrites, so the fixture saves and restores it around
 * each test.
 */
#include "app/startup/SettingsFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/CatalogTestSupport.h"
#include "app/engine/Quarrios.h"
#include "core/YException.h"
#include "io/BindCompressionStreams.h"
#include "gui/GuiSettings.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

namespace {

namespace fs = std::filesystem;

// A manager in a temporary environment, its download folder put back afterwards.
class SettingsFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to be read before any load replaces the global.
        savedDownloadFolder = DownloadFolder;
        BindCompressionStreams();  // the deflated forms
        manager = std::make_unique<Quarrios>();
        // Fixes the answer so that the default VST folder does not depend on the account running
        // the tests; the tests expect ".vst" in the home folder.
        manager->isElevated = [] { return false; };
        // Becomes the suffix "20240102-030405" in the names of files set aside.
        now = YDateTime(2024, 1, 2, 3, 4, 5);
    }
    void TearDown() override
    {
        // The manager goes first, while the environment it was working in still exists; env is a
        // member and is destroyed only after TearDown.
        manager.reset();
        DownloadFolder = savedDownloadFolder;
    }

    std::string PackageFile() const { return env.userData + "/SettingsPackage.xml"; }
    std::string PluginFile() const { return env.userData + "/SettingsPlugins.xml"; }
    static void WriteXml(const std::string& path, const std::string& root)
    {
        WriteBytes(path, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + root + "\n");
    }
    static void WriteBytes(const std::string& path, const std::string& bytes)
    {
        // Binary mode and an explicit length keep the bytes exactly as given, which the
        // damaged-file cases compare afterwards. A failed ASSERT leaves only this helper, not the
        // calling test.
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }

    // Declared before the manager, so it is built earlier and destroyed later.
    CatalogTestEnvironment env;
    LogCapture log;
    std::unique_ptr<Quarrios> manager;
    YDateTime now;

private:
    YString savedDownloadFolder;
};

}  // namespace

// Both files are missing, so every value comes from a fallback, and the return value says that no
// package file was there. The trees carry their root names all the same.
TEST_F(SettingsFilesTest, WithoutFilesEveryDefaultApplies)
{
    EXPECT_FALSE(LoadStateFiles(*manager, now));
    EXPECT_EQ(U(manager->packageSettings.name), "QuarrioPackagesSettings");
    EXPECT_EQ(U(manager->pluginSettings.name), "QuarrioPluginsSettings");
    EXPECT_EQ(U(DownloadFolder), env.home + "/Downloads/Corvanta");
    EXPECT_EQ(U(manager->vstFolder), env.home + "/.vst");
    EXPECT_EQ(manager->startVstFolder, manager->vstFolder);
    EXPECT_TRUE(manager->vst3Folder.IsEmpty());
    EXPECT_EQ(manager->offlineFolder, DownloadFolder);
    for (const SettingsCheckBox& box : SettingsCheckBoxes)
        EXPECT_EQ(IsSettingsCheckBoxChecked(*manager, YString::FromLiteral(box.checkBoxName)), box.defaultValue)
            << box.checkBoxName;
    EXPECT_FALSE(IsSettingsCheckBoxChecked(*manager, Y("macOS installer")));
    // A name outside the table gives false rather than an error.
    EXPECT_FALSE(IsSettingsCheckBoxChecked(*manager, Y("no such box")));
    EXPECT_EQ(ReadGpuEnabledSetting(manager->packageSettings), DefaultGpuSwitch() != 0);
    EXPECT_EQ(ReadScaleSetting(manager->packageSettings), 1.0);
    // The first save creates both files.
    manager->SaveStateFiles(3);
    EXPECT_TRUE(fs::exists(PackageFile()));
    EXPECT_TRUE(fs::exists(PluginFile()));
    // The files saved just above are now found, so the result turns true.
    EXPECT_TRUE(LoadStateFiles(*manager, now));
}

TEST_F(SettingsFilesTest, StoredValuesAreReadWithoutCaseInTheirNames)
{
    fs::create_directories(env.temp / "work");
    // The root name is foreign, but attributes such as "downloadpath" belong to the vocabulary, so
    // the file is accepted and its root renamed. The lower-case spellings show that keys match
    // without case, and "5" stands for a flag that is set without being 1.
    WriteXml(PackageFile(), "<Anything downloadpath=\"/dl\" VST64PluginsPath=\"/vst\" VST3CustomPath=\"rel/vst3\" "
                            "OfflineFolderPath=\"\" checkvst=\"0\" CheckOffInstallerMac=\"5\" GPUEnabled=\"0\" "
                            "Scale=\"1.5\"/>");
    EXPECT_TRUE(LoadStateFiles(*manager, now));
    EXPECT_EQ(U(manager->packageSettings.name), "QuarrioPackagesSettings");
    EXPECT_EQ(U(DownloadFolder), "/dl");
    EXPECT_EQ(U(manager->vstFolder), "/vst");
    // The relative path is resolved against the current directory of the test process.
    EXPECT_EQ(U(manager->vst3Folder), fs::current_path().string() + "/rel/vst3");
    EXPECT_EQ(U(manager->offlineFolder), "/dl");  // an empty text gives the download folder
    EXPECT_FALSE(IsSettingsCheckBoxChecked(*manager, Y("VST")));
    EXPECT_TRUE(IsSettingsCheckBoxChecked(*manager, Y("macOS installer")));
    EXPECT_FALSE(ReadGpuEnabledSetting(manager->packageSettings));
    EXPECT_EQ(ReadScaleSetting(manager->packageSettings), 1.5);
}

TEST_F(SettingsFilesTest, TourVersionDefaultDependsOnTheFileAndTheRun)
{
    struct Case {
        bool existed, silent;
        int32_t tour;
    };
    // All four combinations are covered; only a missing file in a run that is not silent gives 0.
    for (const Case& c : {Case{false, false, 0}, Case{false, true, 1}, Case{true, false, 1}, Case{true, true, 1}}) {
        YElement root;
        ApplyTourVersionDefault(root, c.existed, c.silent);
        EXPECT_EQ(U(root.GetAttributeText("TourVersion")), std::to_string(c.tour)) << c.existed << c.silent;
    }
    YElement stored;
    // With these arguments a missing value would become 0, so a surviving 7 proves that the stored
    // one is kept.
    stored.SetAttribute("TourVersion", YVariant(7));
    ApplyTourVersionDefault(stored, false, false);
    EXPECT_EQ(U(stored.GetAttributeText("TourVersion")), "7");
}

TEST_F(SettingsFilesTest, DownloadsInTheOldPlaceAreFoundAgain)
{
    // Documents is home/Documents, so the old place is home/Downloads; the Downloads folder moved.
    GetSpecialFolder(SpecialFolderDownload);
    // Moving Downloads makes the usual and the old path differ; while they are equal the old place
    // is not considered at all.
    GetSpecialFolderTable().SetPath(SpecialFolderDownload, Y(env.home + "/Moved"));
    const std::string usual = env.home + "/Moved/Brand";
    const std::string old = env.home + "/Downloads/Brand";
    struct Case {
        bool usualExists, oldExists;
        std::string expected;
    };
    // The old folder is chosen only in the middle case. When both exist, the moved folder wins.
    for (const Case& c : {Case{false, false, usual}, Case{false, true, old}, Case{true, true, usual}}) {
        // Both parents are cleared on each pass, so folders from the case before cannot influence
        // the next one.
        fs::remove_all(env.home + "/Moved");
        fs::remove_all(env.home + "/Downloads");
        if (c.usualExists)
            fs::create_directories(usual);
        if (c.oldExists)
            fs::create_directories(old);
        EXPECT_EQ(U(DefaultDownloadFolder(Y("Brand"))), c.expected) << c.usualExists << c.oldExists;
    }
}

TEST_F(SettingsFilesTest, EveryLoadFormIsReadAndWrittenBackAsXml)
{
    struct Form {
        const char* name;
        std::function<void(const YElement&, const YString&)> write;
    };
    // Each entry writes the same kind of tree in another form. The loader is not told which one it
    // gets and has to recognise it from the content.
    const Form forms[] = {
        {"xml", [](const YElement& t, const YString& p) { t.SaveXMLFile(p); }},
        {"deflated xml", [](const YElement& t, const YString& p) { t.SaveXMLFile(p, true); }},
        {"ybx", [](const YElement& t, const YString& p) { t.Save(p, false); }},
        {"deflated ybx", [](const YElement& t, const YString& p) { t.Save(p, true); }},
        {"base64",
         [](const YElement& t, const YString& p) {
             const std::string text = U(t.ToBase64Text());
             FILE* f = fopen(U(p).c_str(), "wb");
             fwrite(text.data(), 1, text.size(), f);
             fclose(f);
         }},
    };
    for (const Form& form : forms) {
        // The root name is not the expected one; the known attribute and item names keep the tree
        // from being taken for another program's.
        YElement tree(Y("OldName"));
        // The form's name is part of the value, so a folder left over from the previous pass
        // cannot satisfy the check below.
        tree.SetAttribute("DownloadPath", Y("/from-" + std::string(form.name)));
        tree.AddChild(Y("item"))->SetAttribute("name", Y("Pkg"));
        form.write(tree, Y(PackageFile()));
        EXPECT_TRUE(LoadStateFiles(*manager, now)) << form.name;
        EXPECT_EQ(U(DownloadFolder), "/from-" + std::string(form.name));
        EXPECT_EQ(U(manager->packageSettings.name), "QuarrioPackagesSettings");
        ASSERT_NE(manager->packageSettings.FindSubItem(Y("item")), nullptr) << form.name;
        manager->SaveStateFiles(1);
        // Searching backwards from position 0 can match only at the very start, so 0 means the
        // file begins with the XML declaration, whatever form it was loaded from.
        EXPECT_EQ(testsupport::ReadFileBytes(PackageFile()).rfind("<?xml", 0), 0u) << form.name;
    }
}

TEST_F(SettingsFilesTest, SaveWritesOnlyTheChosenFiles)
{
    struct Case {
        int32_t which;
        bool package, plugins;
    };
    // The value is a choice, not a set of bits to be masked: 7 contains the bits of both 1 and 2
    // and yet writes nothing.
    for (const Case& c : {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}, Case{3, true, true},
                          Case{4, false, false}, Case{7, false, false}}) {
        fs::remove(PackageFile());
        fs::remove(PluginFile());
        // With both files removed this starts each pass from empty trees and valid paths, so a
        // file that appears can only come from the save that follows.
        LoadStateFiles(*manager, now);
        manager->SaveStateFiles(c.which);
        EXPECT_EQ(fs::exists(PackageFile()), c.package) << c.which;
        EXPECT_EQ(fs::exists(PluginFile()), c.plugins) << c.which;
    }
}

TEST_F(SettingsFilesTest, UnreadableFilesAreKeptAsideNotWiped)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool unreadableMode;
    };
    // Each entry reaches the same outcome by another route: no bytes at all, a load that yields
    // nothing usable, markup that breaks off, a file that cannot be opened, and well-formed XML
    // with neither the root name nor a known name.
    const Case cases[] = {
        {"zero bytes", "", false},
        {"garbage", "\x01\x02garbage that is no element file\xff", false},
        {"truncated xml",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<QuarrioPackagesSettings DownloadPath=\"/x\">"
         "<item name=\"a\" Installed=\"1\"",
         false},
        {"mode 000", "<?xml version=\"1.0\"?><QuarrioPackagesSettings DownloadPath=\"/x\"/>", true},
        {"another program's file", "<?xml version=\"1.0\"?><Unrelated a=\"1\"><x/></Unrelated>", false},
    };
    const std::string aside = PackageFile() + ".unreadable-20240102-030405";
    for (const Case& c : cases) {
        if (c.unreadableMode && geteuid() == 0)
            continue;  // root reads every file
        // Frees the plain name; if the file of the previous case were still there, this one could
        // not be kept under the name the test expects.
        fs::remove(aside);
        WriteBytes(PackageFile(), c.bytes);
        // Renaming needs rights on the folder and not on the file, so a file without any
        // permissions cannot be read but can still be set aside.
        if (c.unreadableMode)
            fs::permissions(PackageFile(), fs::perms::none);
        EXPECT_EQ(LoadSettingsFile(Y(PackageFile()), manager->packageSettings, Y("QuarrioPackagesSettings"), now),
                  SettingsFileState::SetAside)
            << c.name;
        EXPECT_FALSE(fs::exists(PackageFile())) << c.name;
        // The kept file still has no permissions after the rename; the test needs read access to
        // compare its bytes.
        if (c.unreadableMode)
            fs::permissions(aside, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(testsupport::ReadFileBytes(aside), c.bytes) << c.name;
        EXPECT_EQ(U(manager->packageSettings.name), "QuarrioPackagesSettings");
        // Nothing of a partly read file may remain, such as the DownloadPath of the truncated
        // case. Only the root name is filled in.
        EXPECT_FALSE(manager->packageSettings.HasChildren());
        EXPECT_EQ(manager->packageSettings.attributeCount, 0) << c.name;
        EXPECT_TRUE(log.Contains("Settings file \"" + PackageFile() + "\" could not be read and was kept as \"" +
                                 aside + "\"."))
            << c.name;
    }
}

TEST_F(SettingsFilesTest, AnUnreadableFileThatCannotBeSetAsideIsNeverWritten)
{
    const std::string bytes = "broken <";
    WriteBytes(PluginFile(), bytes);
    // Every name it could be kept under is taken (the second's name and its "-2" to "-9"), so
    // the rename is refused.
    WriteBytes(PluginFile() + ".unreadable-20240102-030405", "taken");
    // Together with the plain name above this makes nine occupied names, which exhausts the
    // choices.
    for (int n = 2; n <= 9; ++n)
        WriteBytes(PluginFile() + ".unreadable-20240102-030405-" + std::to_string(n), "taken");
    LoadStateFiles(*manager, now);
    EXPECT_TRUE(manager->pluginSettingsPath.IsEmpty());
    // Blocking applies to one file at a time: the package path survives, so that file can still be
    // saved.
    EXPECT_FALSE(manager->packageSettingsPath.IsEmpty());
    // Gives the tree content that a save would write if the path were still set.
    manager->pluginSettings.AddChild(Y("item"))->SetAttribute("name", Y("A"));
    manager->SaveStateFiles(3);
    manager->SaveStateFiles(3);
    // The end of the run saves both files too, so this route must respect the emptied path as
    // well.
    StoreSettingsAtExit(*manager, [](const YString&) { return true; });
    EXPECT_EQ(testsupport::ReadFileBytes(PluginFile()), bytes);
    EXPECT_TRUE(fs::exists(PackageFile()));
    EXPECT_TRUE(log.Contains("could not be set aside"));
}

TEST_F(SettingsFilesTest, FailedSavesAreLoggedAndTheOtherFileIsStillWritten)
{
    LoadStateFiles(*manager, now);
    // The parent is created as an ordinary file in the next step, so nothing can be created
    // beneath it, even by root.
    manager->packageSettingsPath = Y(env.temp / "not-a-folder/SettingsPackage.xml");
    WriteBytes(env.temp / "not-a-folder", "a file");
    manager->SaveStateFiles(3);
    EXPECT_TRUE(
        log.Contains("Settings file \"" + env.temp / "not-a-folder/SettingsPackage.xml" + "\" could not be written: "));
    // The package file comes first in the call and fails, yet that failure must not stop the
    // plug-in file from being written.
    EXPECT_TRUE(fs::exists(PluginFile()));
}

TEST_F(SettingsFilesTest, EndOfRunStoresTheCheckBoxesAndTheVstFolder)
{
    LoadStateFiles(*manager, now);
    manager->vstFolder = Y("/chosen/vst");
    // Two boxes answer true and the other seven false. Most of those seven default to true, so a
    // "0" in the file shows that the answer was stored and not the default.
    StoreSettingsAtExit(*manager, [](const YString& name) { return name == Y("VST3") || name == Y("PC installer"); });
    YElement written;
    written.LoadFile(Y(PackageFile()));
    EXPECT_EQ(U(written.GetAttributeText("VST64PluginsPath")), "/chosen/vst");
    EXPECT_TRUE(written.HasAttribute("InstalledVersion"));
    for (const SettingsCheckBox& box : SettingsCheckBoxes) {
        const std::string name = box.checkBoxName;
        EXPECT_EQ(U(written.GetAttributeText(box.key)), name == "VST3" || name == "PC installer" ? "1" : "0") << name;
    }
    // A window that was not fully built writes nothing.
    fs::remove(PackageFile());
    // The file was removed just before, so its absence afterwards shows that StoreSettingsAtExit
    // returned without saving.
    manager->upToDate = false;
    StoreSettingsAtExit(*manager, [](const YString&) { return true; });
    EXPECT_FALSE(fs::exists(PackageFile()));
}
