#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/catalog/PackageTestFixture.h"
#include "app/engine/CommandTestSupport.h"
#include "app/catalog/RecordingView.h"
#include "app/engine/Quarrios.h"
#include "core/YFile.h"
#include "io/ProgressState.h"

namespace {

using packagetest::Std;
using packagetest::Text;

const std::string T1 = "2024-01-10 08:00:00";
const std::string T2 = "2024-02-10 08:00:00";

// A window whose tile selection the test chooses.
class SelectionView : public RecordingView {
public:
    bool IsTileSelected(PluginRecord* record) override { return selected.count(record) != 0; }
    void Refresh() override { ++refreshes; }

    std::set<PluginRecord*> selected;
    int refreshes = 0;
};

class CommandTest : public commandtest::ManagerFixture<SelectionView> {
protected:
    // A package at version 1.0; with newer, the database also offers 1.1.
    PackageItem& Package(const std::string& name, PluginRecord* plugin, const std::string& flags, bool installed,
                         bool newer = false)
    {
        YElement* database = nullptr;
        if (newer) {
            database = AddPackages(name);
            for (const auto& [version, time] : {std::pair{"1.0", T1}, std::pair{"1.1", T2}}) {
                YElement* v = database->AddChild(YString("package"));
                v->SetAttribute("version", Text(version));
                v->SetAttribute("time", Text(time));
            }
        }
        PackageItem& item = MakeItem(name, database, flags);
        item.Plugin = plugin;
        item.PluginName = plugin != nullptr ? plugin->Name : YString();
        item.Installed = installed;
        item.Version = YString("1.0");
        return item;
    }
    // Names of the items with LastOfRun, and of those requested for download.
    std::vector<std::string> Where(bool PackageItem::*flag) const
    {
        std::vector<std::string> names;
        for (const auto& item : manager->packageItems)
            if ((*item).*flag)
                names.push_back(Std(item->GetName()));
        return names;
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : view.boxes)
            texts.push_back(box.kind + ": " + box.content);
        return texts;
    }
    void Files(const std::vector<std::string>& relative)
    {
        for (const std::string& path : relative)
            dir.Write(path, "x");
    }
    bool Exists(const std::string& relative) const { return std::filesystem::exists(dir / relative); }
};

TEST_F(CommandTest, LastPackageOfRunIsTheLastRequestedOrTheFirst)
{
    struct Case {
        std::vector<bool> requested;
        size_t last;
    };
    const Case cases[] = {
        {{false, true, false}, 1},
        {{false, false, false}, 0},
        {{true, false, false}, 0},
        {{true, false, true}, 2},
    };
    for (const Case& c : cases) {
        for (const auto request : {Quarrios::RunRequest::Download, Quarrios::RunRequest::Uninstall}) {
            manager->packageItems.clear();
            for (size_t i = 0; i < c.requested.size(); ++i) {
                PackageItem& item = Package("P" + std::to_string(i), nullptr, "", false);
                item.LastOfRun = true;  // left from an earlier run
                (request == Quarrios::RunRequest::Download ? item.DownloadRequested : item.UninstallRequested) =
                    c.requested[i];
            }
            manager->MarkLastPackageOfRun(request);
            EXPECT_EQ(Where(&PackageItem::LastOfRun), std::vector<std::string>{"P" + std::to_string(c.last)});
        }
    }
    manager->packageItems.clear();
    manager->MarkLastPackageOfRun(Quarrios::RunRequest::Download);  // no items: nothing to mark
}

TEST_F(CommandTest, UninstallAllDoesNothingWhileARunIsInProgress)
{
    Package("Synth", &Record("Synth", true), "global", true);
    manager->pluginJobMode = 1;
    manager->UninstallAll();
    EXPECT_TRUE(view.boxes.empty());
    EXPECT_TRUE(Where(&PackageItem::UninstallRequested).empty());
}

TEST_F(CommandTest, UninstallAllAsksThenPlansAndMarksTheLastPackage)
{
    Record("Synth", true);
    Record("Bass", true);
    Package("Binaries", nullptr, "", true);
    Package("Synth", manager->pluginRecords[0].get(), "global", true);
    Package("Bass", manager->pluginRecords[1].get(), "global", true);
    Package("Fonts", nullptr, "", true);

    view.questionAnswers.push_back(false);
    manager->UninstallAll();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"question: Do you want to uninstall all plugins?"});
    EXPECT_TRUE(Where(&PackageItem::UninstallRequested).empty());
    EXPECT_EQ(manager->pluginJobMode.load(), 0);

    view.questionAnswers.push_back(true);
    manager->UninstallAll();
    EXPECT_EQ(Where(&PackageItem::UninstallRequested), (std::vector<std::string>{"Binaries", "Synth", "Bass"}));
    EXPECT_EQ(Where(&PackageItem::LastOfRun), std::vector<std::string>{"Bass"});
    EXPECT_EQ(manager->pluginJobMode.load(), 2);
    EXPECT_EQ(manager->EnableControlsPending.load(), 1);
    EXPECT_EQ(view.enabledControls["installChangeButton"], false);
}

TEST_F(CommandTest, UninstallAllWithNothingInstalled)
{
    // With a window and no record claiming an installation: the error box.
    manager->UninstallAll();
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{"error: Nothing to uninstall, you have to install some plugin first!"});
    EXPECT_TRUE(Logged("Error: No pkg is installed and attempting to uninstall some plugin!"));

    // A record that still claims its installation is reset and saved instead.
    view.boxes.clear();
    PluginRecord& stale = Record("Synth", true);
    stale.InstallRequested = true;
    stale.ManualVersion = YString("1.2");
    manager->pluginSettingsPath = Text(dir / "user/SettingsPlugins.xml");
    Package("Synth", &stale, "global", false);
    manager->UninstallAll();
    EXPECT_TRUE(view.boxes.empty());
    EXPECT_FALSE(stale.Installed);
    EXPECT_FALSE(stale.InstallRequested);
    EXPECT_EQ(Std(stale.ManualVersion), "");
    EXPECT_TRUE(Exists("user/SettingsPlugins.xml"));
    EXPECT_EQ(view.refreshes, 1);
    EXPECT_EQ(manager->quitAtStart, 0);
}

TEST_F(CommandTest, CommandLineUninstallWithoutWorkQuitsAtStart)
{
    struct Case {
        bool packageInstalled;
        const char* listed;
        const char* logLine;
    };
    const Case cases[] = {
        {false, "Synth",
         "Maybe the plugins have been completely uninstalled by Quarrio with GUI and later is someone attempting to "
         "uninstall plugin(s) silently, i.e. via FLCloud app. Exitting the app."},
        {true, "Bass", "Error: Attempting to uninstall plugin, which is not installed! Exitting the app."},
    };
    for (const Case& c : cases) {
        catalog = std::make_unique<Quarrios>();
        manager = static_cast<Quarrios*>(catalog.get());
        manager->BindView(&view);
        view.boxes.clear();
        ClearLog();
        UninstallRun = true;
        PluginList = YStringArray();
        PluginList.Add(Text(c.listed));
        Package("Synth", &Record("Synth", true), "global", c.packageInstalled);
        manager->UninstallAll();
        EXPECT_EQ(manager->quitAtStart, 1) << c.listed;
        EXPECT_TRUE(Logged(c.logLine)) << c.listed;
        EXPECT_TRUE(view.boxes.empty()) << "no question with /uninstall";
        EXPECT_TRUE(Where(&PackageItem::UninstallRequested).empty());
    }
}

TEST_F(CommandTest, FlCloudInstallDropsTheManualVersionsOfTheListedPlugins)
{
    PluginRecord& synth = MakeRecord("Synth", "1.2");
    PluginRecord& bass = MakeRecord("Bass", "3.0");
    PluginList.Add(YString("SYNTH"));
    FLCloudRun = true;
    manager->PrepareFlCloudInstall();  // not silent: nothing
    EXPECT_EQ(Std(synth.ManualVersion), "1.2");

    SilentRun = true;
    manager->PrepareFlCloudInstall();
    EXPECT_EQ(Std(synth.ManualVersion), "");
    EXPECT_EQ(Std(synth.StateElement->GetAttributeText("ManualVersion")), "");
    EXPECT_EQ(Std(bass.ManualVersion), "3.0");
    EXPECT_TRUE(Logged("RO Zuder install: Synth leaves its manual version 1.2 for the latest one."));
}

TEST_F(CommandTest, UpdateCheckWithoutUpdatesStartsNoRun)
{
    Package("Synth", &Record("Synth", true), "global", true);
    manager->newPluginNames.Add(YString("Fresh"));
    EXPECT_FALSE(manager->CheckForUpdates(false));
    EXPECT_EQ(manager->pluginJobMode.load(), 0);
    EXPECT_TRUE(Where(&PackageItem::DownloadRequested).empty());
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].title, "New plugins");
    EXPECT_TRUE(Logged(" No update for any package is available.\n"));
}

TEST_F(CommandTest, UpdateQuestionDecidesTheRun)
{
    for (const bool accept : {false, true}) {
        catalog = std::make_unique<Quarrios>();
        manager = static_cast<Quarrios*>(catalog.get());
        manager->BindView(&view);
        view.boxes.clear();
        manager->vstFolder = Text(dir / "vst");
        Package("Binaries", nullptr, "", true);
        Package("Synth", &Record("Synth", true), "global", true, true);
        Package("Bass", &Record("Bass", false), "global", false);
        view.helpAnswers.push_back(Text(accept ? "Update now" : "Later"));
        EXPECT_EQ(manager->CheckForUpdates(false), accept);
        ASSERT_EQ(view.boxes.size(), 1u);
        EXPECT_EQ(view.boxes[0].title, "Update available");
        if (!accept) {
            EXPECT_EQ(manager->pluginJobMode.load(), 0);
            EXPECT_TRUE(Where(&PackageItem::DownloadRequested).empty());
            continue;
        }
        EXPECT_EQ(manager->pluginJobMode.load(), 3);
        EXPECT_EQ(Where(&PackageItem::DownloadRequested), std::vector<std::string>{"Synth"});
        EXPECT_EQ(Where(&PackageItem::LastOfRun), std::vector<std::string>{"Synth"});
        EXPECT_EQ(Std(manager->pluginRecords[0]->Version), "1.1");
        EXPECT_EQ(manager->FormatsFromUser, 1);
        EXPECT_TRUE(AbortRequested());
        EXPECT_TRUE(Logged("Package Synth has update available."));
        EXPECT_TRUE(Logged("Update: VST64 folder OK"));
    }
}

TEST_F(CommandTest, SilentUpdateRunsUseFixedFormats)
{
    struct Case {
        bool flCloud;
        bool vstFolderSet;
        uint8_t vst, vst3, aax;
    };
    const Case cases[] = {
        {false, true, 1, 1, 1},
        {false, false, 0, 1, 1},  // "Update: VST64 folder not set, disabling VST."
        {true, true, 0, 1, 0},    // "/flcloud" installs VST3 only
    };
    for (const Case& c : cases) {
        SilentRun = true;
        FLCloudRun = c.flCloud;
        catalog = std::make_unique<Quarrios>();
        manager = static_cast<Quarrios*>(catalog.get());
        ClearLog();
        manager->vstFolder = c.vstFolderSet ? Text(dir / "vst") : YString();
        Package("Synth", &Record("Synth", true), "global", true, true);
        EXPECT_TRUE(manager->CheckForUpdates(false));
        EXPECT_EQ(manager->pluginJobMode.load(), 4);
        EXPECT_EQ(manager->fileOperations.VstEnabled, c.vst);
        EXPECT_EQ(manager->fileOperations.Vst3Enabled, c.vst3);
        EXPECT_EQ(manager->fileOperations.AaxEnabled, c.aax);
        EXPECT_EQ(manager->FormatsFromUser, 0);
        EXPECT_EQ(Logged("Update: VST64 folder not set, disabling VST."), !c.vstFolderSet);
    }
}

TEST_F(CommandTest, UpdateAfterLoadingOfflineDataRequestsTheFirstPackage)
{
    offlineMode = true;
    manager->vstFolder = Text(dir / "vst");
    PluginRecord& synth = Record("Synth", true);
    PluginRecord& bass = Record("Bass", true);
    PluginRecord& drums = Record("Drums", false);
    Package("Binaries", nullptr, "", true);
    Package("Synth-presets", &synth, "", false);
    Package("Synth", &synth, "global", true);
    Package("Bass-presets", &bass, "", false);
    Package("Bass", &bass, "global", true);
    Package("Drums", &drums, "global", false);
    Package("Fonts", nullptr, "", false);
    // Present for offline work: Bass's presets only (its own package is missing).
    Files({"user/Bass-presets/Bass-presets_1.0.pkgm", "machine/MD5/Packages/Bass-presets/Bass-presets_1.0.pkgm.md5"});
    EXPECT_TRUE(manager->CheckForUpdates(true));
    std::vector<std::pair<std::string, bool>> selectable;
    for (const auto& [record, on] : view.selectableTiles)
        selectable.push_back({Std(record->Name), on});
    EXPECT_EQ(selectable,
              (std::vector<std::pair<std::string, bool>>{{"Synth", true}, {"Bass", false}, {"Drums", false}}));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                              "information: Updating the installed plugins with the new installation data now."});
    EXPECT_EQ(Where(&PackageItem::DownloadRequested), std::vector<std::string>{"Binaries"});
    EXPECT_EQ(Where(&PackageItem::LastOfRun), std::vector<std::string>{"Binaries"});
    EXPECT_TRUE(manager->packageItems[0]->InstallRequested);
    EXPECT_EQ(manager->pluginJobMode.load(), 3);
}

TEST_F(CommandTest, AutoClearKeepsOnlyTheCurrentPackageAndItsList)
{
    PackageItem& synth = Package("Synth", nullptr, "", true);
    synth.Version = YString("1.1");
    Files({"user/Synth/Synth_1.1.pkgm", "user/Synth/SYNTH_1.1.PKGM.md5", "user/Synth/Synth_1.0.pkgm",
           "user/Synth/Synth_1.0.pkgm.md5", "user/Synth/notes.txt", "user/Synth/old/Synth_0.9.pkgm",
           "machine/MD5/Packages/Synth/Synth_1.1.pkgm.md5", "machine/MD5/Packages/Synth/Synth_1.0.pkgm.md5"});
    manager->AutoClearPackages();
    EXPECT_TRUE(Exists("user/Synth/Synth_1.1.pkgm"));
    EXPECT_TRUE(Exists("user/Synth/SYNTH_1.1.PKGM.md5"));
    EXPECT_TRUE(Exists("user/Synth/old/Synth_0.9.pkgm"));  // only files directly in the folder
    EXPECT_FALSE(Exists("user/Synth/Synth_1.0.pkgm"));
    EXPECT_FALSE(Exists("user/Synth/Synth_1.0.pkgm.md5"));
    EXPECT_FALSE(Exists("user/Synth/notes.txt"));
    EXPECT_TRUE(Exists("machine/MD5/Packages/Synth/Synth_1.1.pkgm.md5"));
    EXPECT_FALSE(Exists("machine/MD5/Packages/Synth/Synth_1.0.pkgm.md5"));
}

// An update of an installed package is pending (or failed): the installed version's package and
// lists stay beside the new version's, older ones go.
TEST_F(CommandTest, AutoClearKeepsTheInstalledVersionsPackageDuringAnUpdate)
{
    PackageItem& synth = Package("Synth", nullptr, "", true);
    synth.Version = YString("1.1");
    synth.InstalledPackageVersion = YString("1.0");
    Files({"user/Synth/Synth_1.1.pkgm", "user/Synth/Synth_1.0.pkgm", "user/Synth/Synth_1.0.pkgm.md5",
           "user/Synth/Synth_0.9.pkgm", "machine/MD5/Packages/Synth/Synth_1.0.pkgm.md5",
           "machine/MD5/Packages/Synth/Synth_0.9.pkgm.md5"});
    manager->AutoClearPackages();
    EXPECT_TRUE(Exists("user/Synth/Synth_1.1.pkgm"));
    EXPECT_TRUE(Exists("user/Synth/Synth_1.0.pkgm"));
    EXPECT_TRUE(Exists("user/Synth/Synth_1.0.pkgm.md5"));
    EXPECT_TRUE(Exists("machine/MD5/Packages/Synth/Synth_1.0.pkgm.md5"));
    EXPECT_FALSE(Exists("user/Synth/Synth_0.9.pkgm"));
    EXPECT_FALSE(Exists("machine/MD5/Packages/Synth/Synth_0.9.pkgm.md5"));

    // Not installed: only the current version stays.
    synth.Installed = false;
    manager->AutoClearPackages();
    EXPECT_TRUE(Exists("user/Synth/Synth_1.1.pkgm"));
    EXPECT_FALSE(Exists("user/Synth/Synth_1.0.pkgm"));
    EXPECT_FALSE(Exists("machine/MD5/Packages/Synth/Synth_1.0.pkgm.md5"));
}

TEST_F(CommandTest, AutoClearDeletesNothingForAPackageFolderOutsideTheCache)
{
    const std::vector<std::string> kept = {"user/Settings.xml", "user/Logs/log.txt", "user/Synth_1.0.pkgm.md5",
                                           "machine/Uninstall/Synth.state", "outside/Synth_0.9.pkgm"};
    Files(kept);
    std::filesystem::create_symlink(dir / "outside", dir / "user/linked");
    for (const char* path : {"", ".", "..", "a/../..", " .. /x", "/x", "\\x", "C:x", "linked"}) {
        PackageItem& item = Package("Synth", nullptr, "", true);
        item.Path = Text(path);
        ClearLog();
        manager->AutoClearPackages();
        EXPECT_TRUE(Logged("Invalid package folder " + std::string(path) + " in the installation data.")) << path;
        for (const std::string& file : kept)
            EXPECT_TRUE(Exists(file)) << file << " after the path \"" << path << "\"";
        manager->packageItems.clear();
    }
}

TEST_F(CommandTest, InstallChangeEarlyEnds)
{
    // A run in progress: nothing, not even the confirmation.
    Record("Synth", true);
    manager->pluginJobMode = 2;
    manager->InstallChange({});
    EXPECT_TRUE(view.boxes.empty());

    // Nothing selected and nothing installed.
    manager->pluginJobMode = 0;
    manager->pluginRecords[0]->Installed = false;
    manager->InstallChange({});
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                              "error: No plugin is selected for install!\nYou have to select some i.e. by clicking "
                              "its image."});

    // The confirmation declined.
    view.boxes.clear();
    manager->pluginRecords[0]->Installed = true;
    Package("Synth", manager->pluginRecords[0].get(), "global", true);
    view.questionAnswers.push_back(false);
    manager->InstallChange({});
    EXPECT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(manager->pluginJobMode.load(), 0);
    EXPECT_TRUE(Where(&PackageItem::UninstallRequested).empty());

    // An empty VST folder with "VST" on: the folder test's box, nothing planned.
    view.boxes.clear();
    view.selected.insert(manager->pluginRecords[0].get());
    manager->InstallChange({.repair = true});
    ASSERT_EQ(view.errorBoxes.size(), 2u);
    EXPECT_NE(view.errorBoxes[1].find("cannot be empty"), std::string::npos);
    EXPECT_EQ(manager->pluginJobMode.load(), 0);
    EXPECT_TRUE(Where(&PackageItem::DownloadRequested).empty());
}

TEST_F(CommandTest, InstallChangeWithNothingSelectedUninstallsTheInstalledPlugins)
{
    Package("Binaries", nullptr, "", true);
    Package("Synth", &Record("Synth", true), "global", true);
    Package("Bass", &Record("Bass", false), "global", false);
    view.questionAnswers.push_back(true);
    manager->InstallChange({});
    EXPECT_EQ(view.boxes.size(), 1u);  // only the confirmation
    EXPECT_EQ(manager->pluginJobMode.load(), 2);
    EXPECT_EQ(Where(&PackageItem::UninstallRequested), (std::vector<std::string>{"Binaries", "Synth"}));
    EXPECT_EQ(Where(&PackageItem::LastOfRun), std::vector<std::string>{"Synth"});
}

TEST_F(CommandTest, InstallChangeQueuesARunWithProgressSlices)
{
    manager->vstFolder = Text(dir / "vst");
    PluginRecord& synth = Record("Synth", false, true);
    PackageItem& big = Package("Synth", &synth, "global", false);
    PackageItem& bigger = Package("SynthCompany", &synth, "gbyplugcompany", false);
    Package("Unrelated", nullptr, "", false);
    big.VersionSize = 3000000000.0;
    bigger.VersionSize = 5000000000.0;
    manager->InstallChange({});
    EXPECT_TRUE(view.boxes.empty());
    EXPECT_EQ(manager->pluginJobMode.load(), 1);
    EXPECT_EQ(Where(&PackageItem::DownloadRequested), (std::vector<std::string>{"Synth", "SynthCompany"}));
    EXPECT_EQ(Where(&PackageItem::LastOfRun), std::vector<std::string>{"SynthCompany"});
    EXPECT_TRUE(AbortRequested());
    EXPECT_EQ(view.enabledControls["installChangeButton"], false);
    EXPECT_TRUE(Logged("Install/change: VST64 folder OK"));
    EXPECT_FLOAT_EQ(big.ProgressStart, 0.0f);
    EXPECT_NEAR(big.ProgressEnd, 0.7 * 3 / 8, 1e-6);
    EXPECT_NEAR(bigger.ProgressEnd, 0.7, 1e-6);
    EXPECT_LE(bigger.ProgressEnd, 1.0f);
}

TEST_F(CommandTest, InstallChangeWithNothingToDo)
{
    manager->vstFolder = Text(dir / "vst");
    PluginRecord& synth = Record("Synth", true, true);
    synth.InstallRequested = true;
    synth.UninstallRequested = true;
    Package("Synth", &synth, "global", true);
    manager->InstallChange({});
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                              "information: Nothing to install or uninstall.\nAll selected plugins are installed "
                              "correctly."});
    EXPECT_FALSE(synth.InstallRequested);
    EXPECT_FALSE(synth.UninstallRequested);
    EXPECT_EQ(manager->pluginJobMode.load(), 0);
    EXPECT_TRUE(Logged("Install/change: Nothing new to install / change."));
}

TEST_F(CommandTest, SilentInstallChange)
{
    SilentRun = true;
    Package("Synth", &Record("Synth", false), "global", false);
    // Nothing listed: the silent run ends at once.
    manager->InstallChange({});
    EXPECT_EQ(manager->pluginJobMode.load(), 0);
    EXPECT_TRUE(manager->downloadThread.IsStopRequested());

    // A listed plug-in is planned although no tile is selected and nothing is installed.
    catalog = std::make_unique<Quarrios>();
    manager = static_cast<Quarrios*>(catalog.get());
    PluginList.Add(YString("Synth"));
    Package("Synth", &Record("Synth", false), "global", false);
    manager->InstallChange({});
    EXPECT_EQ(manager->pluginJobMode.load(), 1);
    EXPECT_EQ(Where(&PackageItem::DownloadRequested), std::vector<std::string>{"Synth"});
    EXPECT_FALSE(manager->downloadThread.IsStopRequested());
}

TEST_F(CommandTest, InstallChangeReportsAFailedCheck)
{
    Files({"user/file"});
    manager->vstFolder = Text(dir / "user/file/vst");  // below a file: cannot be created
    Package("Synth", &Record("Synth", false, true), "global", false);
    manager->InstallChange({});
    ASSERT_EQ(view.errorBoxes.size(), 1u);
    EXPECT_NE(view.errorBoxes[0].find("Could not create path"), std::string::npos);
    EXPECT_EQ(manager->pluginJobMode.load(), 0);
}

}  // namespace
