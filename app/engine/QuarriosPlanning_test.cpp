/*
 * Runs the confirmation, folder check and planning methods of Quarrios against a view whose tile
 * selection and answers are set by the test. A test first builds plug-in records and packages and
 * sets the run globals and last formats, because the plan reads all of these when it is called. It
 * then reads the result back from the request flags on items and records, from the boxes the view
 * recorded, or from the log and the user folder. No download or uninstallation is started here;
 * the flags are the outcome.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/catalog/PackageTestFixture.h"
#include "app/engine/CommandTestSupport.h"
#include "app/catalog/PluginFolders.h"
#include "app/catalog/RecordingView.h"
#include "app/engine/Quarrios.h"
#include "core/YFile.h"
#include "io/ProgressState.h"

namespace {

using packagetest::Std;
using packagetest::Text;

// A window whose tiles the test chooses: every record has one unless listed in noTile.
class TileView : public RecordingView {
public:
    bool HasTile(PluginRecord* record) override { return noTile.count(record) == 0; }
    bool IsTileSelected(PluginRecord* record) override { return selected.count(record) != 0; }
    void SetTileSelected(PluginRecord* record, bool on) override
    {
        // Deselecting calls are recorded too, in call order, so an empty list proves that the code
        // under test left the tiles alone.
        reselected.push_back(record);
        if (on)
            selected.insert(record);
        else
            selected.erase(record);
    }
    void Refresh() override { ++refreshes; }

    std::set<PluginRecord*> noTile;
    std::set<PluginRecord*> selected;
    std::vector<PluginRecord*> reselected;
    int refreshes = 0;
};

class PlanningTest : public commandtest::ManagerFixture<TileView> {
protected:
    // A package of the plug-in (none: a shared package) with flags; mac marks a macOS package.
    PackageItem& Package(const std::string& name, PluginRecord* plugin, const std::string& flags, bool installed,
                         bool mac = false)
    {
        // IsMacPackage reads the "mac" attribute as a number and takes any non-zero value, so an
        // ordinary package simply goes without the attribute.
        std::vector<std::pair<std::string, std::string>> attributes;
        if (mac)
            attributes.push_back({"mac", "1"});
        PackageItem& item = MakeItem(name, nullptr, flags, attributes);
        item.Plugin = plugin;
        // The planning matches a package to a plug-in by this name and not by the pointer above. A
        // shared package has an empty name, so with the flags "global" it would belong to no named
        // plug-in.
        item.PluginName = plugin != nullptr ? plugin->Name : YString();
        item.Installed = installed;
        item.Version = YString("1.0");
        return item;
    }
    // QueuePackage sets both flags together, so an item with just one of them is left out. The
    // names follow the order of packageItems, which makes the expected lists order checks as well.
    std::vector<std::string> Queued() const
    {
        std::vector<std::string> names;
        for (const auto& item : manager->packageItems)
            if (item->DownloadRequested && item->InstallRequested)
                names.push_back(Std(item->GetName()));
        return names;
    }
    // Covers the package items alone. The plug-in records carry their own UninstallRequested,
    // which the tests check separately.
    std::vector<std::string> UninstallMarked() const
    {
        std::vector<std::string> names;
        for (const auto& item : manager->packageItems)
            if (item->UninstallRequested)
                names.push_back(Std(item->GetName()));
        return names;
    }
    // The formats of the last run, as the check boxes show them unless a test changes them.
    void LastFormats(bool vst, bool vst3, bool aax)
    {
        // QueueForChangedFormats compares these values with the formats the plan has just chosen.
        // When they are equal, that step queues nothing and a test sees the effect of the other
        // steps alone.
        manager->formatVst = vst;
        manager->formatVst3 = vst3;
        manager->formatAax = aax;
    }
};

TEST_F(PlanningTest, PackageBelongsToPluginByItsFlags)
{
    struct Case {
        const char* flags;
        bool samePlugin;
        bool installed;
        bool silent;
        bool expected;
    };
    // The flags are compared as one whole string, ignoring case: "GLOBAL" counts as "global",
    // while "global,extra" matches none of the known values and belongs to no plug-in.
    const Case cases[] = {
        {"global", true, false, false, true},
        {"GLOBAL", true, true, false, false},  // installed: only a silent run takes it again
        {"global", true, true, true, true},
        {"global", false, false, false, false},  // another plug-in's package
        {"gbyplugfolder", true, false, false, true},
        {"gbyplugfolder", false, false, true, false},
        {"gbyplugcompany", false, false, false, true},  // whatever plug-in it belongs to
        {"gbyplugcompany", true, true, true, false},
        {"", true, false, false, false},
        {"global,extra", true, false, false, false},
    };
    PluginRecord& synth = MakeRecord("Synth");
    PluginRecord& other = MakeRecord("Other");
    for (const Case& c : cases) {
        SilentRun = c.silent;
        // The loop variable is a reference into the array, so the pointer difference is the row's
        // index and the packages are named P0 to P9. With a copy of the row the subtraction would
        // be meaningless.
        PackageItem& item =
            Package("P" + std::to_string(&c - cases), c.samePlugin ? &synth : &other, c.flags, c.installed);
        EXPECT_EQ(Quarrios::PackageBelongsToPlugin(synth, item), c.expected)
            << c.flags << " same " << c.samePlugin << " installed " << c.installed << " silent " << c.silent;
    }
}

TEST_F(PlanningTest, ConfirmationNamesTheInstalledPluginsThatAreNotSelected)
{
    // This one selected tile decides the wording: with any tile selected the question lists the
    // names, otherwise it gives a count.
    Record("Keep", true, true);
    Record("Bass", true, false);
    Record("Drums", true, false);
    Record("Fresh", false, false);  // not installed: nothing to uninstall
    // The answer has to be in place before the call, since the question is asked and answered
    // inside it.
    view.questionAnswers.push_back(true);
    EXPECT_TRUE(manager->ConfirmUninstallOfUnselected());
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].kind, "question");
    EXPECT_EQ(view.boxes[0].content, "These installed plugins are not selected, so they will be uninstalled:\n\n"
                                     "Bass, Drums\n\nDo you want to continue?");
    EXPECT_TRUE(view.reselected.empty());
}

// With no tile selected, the question gives a number instead of names. Four installed plug-ins
// exist, but the one without a tile is skipped, which leaves 3.
TEST_F(PlanningTest, DecliningTheConfirmationSelectsTheInstalledTilesAgain)
{
    PluginRecord& a = Record("A", true, false);
    PluginRecord& b = Record("B", true, false);
    PluginRecord& c = Record("C", true, false);
    PluginRecord& hidden = Record("Hidden", true, false);
    view.noTile.insert(&hidden);  // without a tile it is neither counted nor selected
    view.questionAnswers.push_back(false);
    EXPECT_FALSE(manager->ConfirmUninstallOfUnselected());
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].content,
              "No plugin is selected, so all 3 installed plugins will be uninstalled.\n\nDo you want to continue?");
    // Saying no walks the records a second time, in the same order, and the tile check applies
    // there again, so the hidden record must be missing here too.
    EXPECT_EQ(view.reselected, (std::vector<PluginRecord*>{&a, &b, &c}));
    EXPECT_EQ(view.refreshes, 1);
}

// A is installed but selected, B is unselected but not installed. The list of plug-ins to
// uninstall stays empty, and the method returns true before it builds a question.
TEST_F(PlanningTest, ConfirmationWithoutInstalledUnselectedPluginsAsksNothing)
{
    Record("A", true, true);
    Record("B", false, false);
    EXPECT_TRUE(manager->ConfirmUninstallOfUnselected());
    EXPECT_TRUE(view.boxes.empty());
}

TEST_F(PlanningTest, Vst3FolderCheck)
{
    PluginFolderQueries& queries = GetPluginFolderQueries();
    // The queries are shared state reached through a reference, so the stubs would outlive this
    // test. The destructor puts the saved copy back even when a failed ASSERT leaves the test
    // early; the copy is taken before the first stub is set.
    struct Restore {
        PluginFolderQueries& queries;
        const PluginFolderQueries saved;
        ~Restore() { queries = saved; }
    } restore{queries, queries};
    queries.driveList = [](YStringArray& drives) { drives.Add(YString("/")); };
    queries.driveKind = [](const YString&) { return 0; };

    // No folder means there is nothing to check: the method returns true without consulting the
    // queries.
    manager->effectiveVst3Folder = YString();
    EXPECT_TRUE(manager->CheckVst3Folder());
    EXPECT_TRUE(view.errorBoxes.empty());

    // A folder on a drive the drive list does not hold: the drive's reason is shown.
    queries.driveList = [](YStringArray& drives) { drives.Add(YString("/mnt/usb")); };
    // The expected reason names /mnt as the drive of this path, and the list entry /mnt/usb does
    // not count as that drive.
    manager->effectiveVst3Folder = YString("/mnt/usb/vst3");
    EXPECT_FALSE(manager->CheckVst3Folder());
    ASSERT_EQ(view.errorBoxes.size(), 1u);
    EXPECT_EQ(view.errorBoxes[0], "The VST3 plugins cannot be installed to /mnt/usb/vst3.\n\nThe drive /mnt is not "
                                  "available.\n\nPlease connect the disk, or choose another VST3 plugins directory "
                                  "in the settings.");
    EXPECT_TRUE(Logged("VST3 folder /mnt/usb/vst3 cannot be used: The drive /mnt is not available."));

    manager->effectiveVst3Folder = YString("/etc/vst3");
    EXPECT_FALSE(manager->CheckVst3Folder());
    ASSERT_EQ(view.errorBoxes.size(), 2u);
    EXPECT_NE(view.errorBoxes[1].find("The Windows folder cannot be used."), std::string::npos);
}

// A selected plug-in that is already installed needs repair to be planned again. InstallRequested
// staying false shows that its packages were not even looked through.
TEST_F(PlanningTest, SelectedInstalledPluginWithoutRepairQueuesNothing)
{
    PluginRecord& synth = Record("Synth", true, true);
    Package("Synth", &synth, "global", true);
    LastFormats(true, true, true);
    EXPECT_FALSE(manager->PlanInstallChange({}));
    EXPECT_TRUE(Queued().empty());
    EXPECT_FALSE(synth.InstallRequested);
    // Without an uninstall definition the folders count as unchanged, and nothing failed.
    EXPECT_FALSE(Logged("Cannot check the plugin folders of Synth"));
}

// The installed global package stays out because this is not a silent run. Both company packages
// are taken, whatever plug-in they name, since that flag depends just on the package not being
// installed. The macOS package is passed over before its flags are read.
TEST_F(PlanningTest, SelectedPluginQueuesOnlyItsMissingPackages)
{
    PluginRecord& synth = Record("Synth", false, true);
    Package("Binaries", nullptr, "", true);
    PackageItem& global = Package("Synth", &synth, "global", true);
    Package("Company", &synth, "gbyplugcompany", false);
    Package("OtherCompany", nullptr, "gbyplugcompany", false);
    Package("SynthMac", &synth, "gbyplugcompany", false, true);
    global.Version = YString("2.3.4");
    LastFormats(true, true, true);
    EXPECT_TRUE(manager->PlanInstallChange({}));
    EXPECT_EQ(Queued(), (std::vector<std::string>{"Company", "OtherCompany"}));
    EXPECT_TRUE(synth.InstallRequested);
    // StoreState has to follow the change of the flag, so that the state element carries the
    // request as well.
    EXPECT_EQ(Std(synth.StateElement->GetAttributeText("Install")), "1");
    EXPECT_EQ(manager->FormatsFromUser, 1);
}

TEST_F(PlanningTest, NewPluginTakesItsGlobalPackageAndVersion)
{
    PluginRecord& synth = Record("Synth", false, true);
    PackageItem& global = Package("Synth", &synth, "global", false);
    global.Version = YString("2.3.4");
    // The failure count and the digest are leftovers of an earlier run. Planning must clear both:
    // the digests at the start for all items, the count when this package is queued.
    global.FailureCount = 3;
    global.Md5Digests.Add(YString("00112233445566778899aabbccddeeff"));
    // The last formats need no setting here: the format step acts just when nothing is queued yet,
    // and the new plug-in has queued its package by then.
    EXPECT_TRUE(manager->PlanInstallChange({.redownload = true}));
    EXPECT_EQ(Queued(), (std::vector<std::string>{"Synth"}));
    // The record takes its version from the global package, shortened to two parts: 2.3.4 becomes
    // 2.3.
    EXPECT_EQ(Std(synth.Version), "2.3");
    EXPECT_EQ(global.FailureCount, 0);
    EXPECT_TRUE(global.Md5Digests.IsEmpty());
    // Redownload: the cached file is not taken.
    EXPECT_TRUE(global.FreshDownload);
    EXPECT_FALSE(global.Downloaded);
}

// Repair takes installed packages whatever their flags or plug-in, which is how the shared
// Binaries gets in. Both selected plug-ins go through the same packages, but queuing one twice
// leaves the same flags. Unused is neither installed nor tied to a plug-in, so it stays out.
TEST_F(PlanningTest, RepairQueuesEveryInstalledPackageAndDeletesCachedLists)
{
    PluginRecord& synth = Record("Synth", true, true);
    PluginRecord& bass = Record("Bass", true, true);
    Package("Binaries", nullptr, "", true);
    Package("Synth", &synth, "global", true);
    Package("Bass", &bass, "global", true);
    Package("BassMac", &bass, "global", true, true);
    Package("Unused", nullptr, "", false);
    const std::string user = Std(UserDataFolder);
    // The files mark the limits of the clean-up: the extension matches in any case, other
    // extensions survive, and so does a list inside a subfolder.
    for (const char* file : {"Synth_1.0.pkgm.md5", "OLD.MD5", "Settings.xml", "Synth/Synth_1.0.pkgm.md5"})
        dir.Write(std::string("user/") + file, "x");
    EXPECT_TRUE(manager->PlanInstallChange({.repair = true}));
    EXPECT_EQ(Queued(), (std::vector<std::string>{"Binaries", "Synth", "Bass"}));
    EXPECT_FALSE(YFile::Exists(Text(user + "/Synth_1.0.pkgm.md5")));
    EXPECT_FALSE(YFile::Exists(Text(user + "/OLD.MD5")));
    EXPECT_TRUE(YFile::Exists(Text(user + "/Settings.xml")));
    EXPECT_TRUE(YFile::Exists(Text(user + "/Synth/Synth_1.0.pkgm.md5")));
}

TEST_F(PlanningTest, ChangedFormatsQueueEveryInstalledGlobalPackage)
{
    PluginRecord& synth = Record("Synth", true, true);
    PluginRecord& bass = Record("Bass", true, false);
    // Without this selection Bass would be marked for uninstallation and the first package queued
    // for it. Something would then be queued already, and the format step under test would do
    // nothing.
    view.selected.insert(&bass);
    Package("Binaries", nullptr, "", true);
    Package("Synth", &synth, "global", true);
    Package("Bass", &bass, "GLOBAL", true);
    Package("BassMac", &bass, "global", true, true);
    Package("Company", nullptr, "gbyplugcompany", true);
    LastFormats(true, true, true);
    view.options["AAX"] = false;  // AAX unchecked since the last run
    // Both plug-ins are installed and selected, so they queue nothing themselves. AAX went from 1
    // to 0, and that single difference requeues the installed global packages; the shared, company
    // and macOS ones are left alone.
    EXPECT_TRUE(manager->PlanInstallChange({}));
    EXPECT_EQ(Queued(), (std::vector<std::string>{"Synth", "Bass"}));
    EXPECT_EQ(manager->fileOperations.AaxEnabled, 0);
    EXPECT_EQ(manager->fileOperations.VstEnabled, 1);
}

// The request to remove Bass sits on its record, and its own package is not queued. Synth covers
// the opposite case in the same plan, a selected plug-in that is not installed yet.
TEST_F(PlanningTest, UnselectedInstalledPluginIsUninstalledAtTheEndOfTheBatch)
{
    PluginRecord& synth = Record("Synth", false, true);
    PluginRecord& bass = Record("Bass", true, false);
    Package("Binaries", nullptr, "", true);
    Package("Synth", &synth, "global", false);
    Package("Bass", &bass, "global", true);
    LastFormats(true, true, true);
    EXPECT_TRUE(manager->PlanInstallChange({}));
    EXPECT_TRUE(bass.UninstallRequested);
    EXPECT_FALSE(synth.UninstallRequested);
    // The first package carries the batch that runs the uninstallation.
    EXPECT_EQ(Queued(), (std::vector<std::string>{"Binaries", "Synth"}));
}

TEST_F(PlanningTest, SilentRunsPlanTheListedPluginsWithFixedFormats)
{
    struct Case {
        bool flCloud;
        uint8_t vst, vst3, aax;
    };
    for (const Case c : {Case{false, 1, 1, 1}, Case{true, 0, 1, 0}}) {
        SilentRun = true;
        FLCloudRun = c.flCloud;
        // A new manager for each pass keeps the records and packages of the previous one out of
        // the result. The plain pointer must be fetched again, as the old object is gone after the
        // assignment.
        catalog = std::make_unique<Quarrios>();
        manager = static_cast<Quarrios*>(catalog.get());
        PluginList = YStringArray();
        // Lower case on purpose: the command line's names are matched to the records without
        // regard to case.
        PluginList.Add(YString("synth"));
        PluginRecord& synth = MakeRecord("Synth");
        synth.Installed = true;
        PluginRecord& bass = MakeRecord("Bass");
        Package("Synth", &synth, "global", true);  // installed: a silent run takes it again
        // Not installed and with the right flags, but its plug-in is not listed. A silent run
        // chooses by the list alone and ignores the tile selection.
        Package("Bass", &bass, "global", false);
        Package("SynthMac", &synth, "global", false, true);
        EXPECT_TRUE(manager->PlanInstallChange({}));
        EXPECT_EQ(Queued(), (std::vector<std::string>{"Synth"}));
        EXPECT_EQ(manager->fileOperations.VstEnabled, c.vst);
        EXPECT_EQ(manager->fileOperations.Vst3Enabled, c.vst3);
        EXPECT_EQ(manager->fileOperations.AaxEnabled, c.aax);
        EXPECT_EQ(manager->FormatsFromUser, 0);
    }
}

// Bass is not installed, so its package is skipped, yet its record is marked: outside a
// command-line uninstall, the first package taken marks all records. Fonts is recognised in any
// case. The run count covers the two packages marked.
TEST_F(PlanningTest, UninstallAllPlanSkipsFontsAndCloudOnlyPackages)
{
    PluginRecord& synth = Record("Synth", true, false);
    PluginRecord& bass = Record("Bass", false, false);
    Package("Binaries", nullptr, "", true);
    Package("Synth", &synth, "global", true);
    Package("fonts", nullptr, "", true);
    PackageItem& cloud = Package("Cloud", nullptr, "", true);
    cloud.FlcOnly = 1;
    Package("Bass", &bass, "global", false);
    manager->PlanUninstallAll();
    EXPECT_EQ(UninstallMarked(), (std::vector<std::string>{"Binaries", "Synth"}));
    EXPECT_EQ(manager->RunPackageCount, 2);
    EXPECT_EQ(manager->pluginJobMode.load(), 2);
    EXPECT_TRUE(synth.UninstallRequested);
    EXPECT_TRUE(bass.UninstallRequested);
    EXPECT_EQ(manager->fileOperations.AaxEnabled, 1);
    ProgressState& progress = GetProgressState();
    // PlanUninstallAll sets the abort flag under this lock, so the test reads it under the same
    // one.
    ScopedLock hold(progress.ProgressLock);
    EXPECT_TRUE(progress.AbortRequested);
}

TEST_F(PlanningTest, CommandLineUninstallTakesOnlyTheListedPlugins)
{
    UninstallRun = true;
    PluginList.Add(YString("SYNTH"));
    PluginRecord& synth = Record("Synth", true, false);
    PluginRecord& bass = Record("Bass", true, false);
    Package("Binaries", nullptr, "", true);
    Package("Synth", &synth, "global", true);
    // Belongs to the listed plug-in and is installed, but a command-line uninstall takes just
    // packages whose flags are "global", so the count stays at 1.
    Package("SynthPresets", &synth, "gbyplugfolder", true);
    Package("Bass", &bass, "global", true);
    manager->PlanUninstallAll();
    EXPECT_EQ(UninstallMarked(), (std::vector<std::string>{"Synth"}));
    EXPECT_EQ(manager->RunPackageCount, 1);
    EXPECT_TRUE(synth.UninstallRequested);
    // Unlike an uninstall from the window, the command line marks the listed records and leaves
    // the others as they were.
    EXPECT_FALSE(bass.UninstallRequested);
}

}  // namespace
