/*
 * Checks the window-less default view on its own, then the catalogue that uses it: start values,
 * view binding, the replaceable clock, the lock around the current item and the saving of state
 * files. Outcomes are read from captured log lines, from public members that the tests set
 * directly, and from files below the test environment's user data folder. Where the environment is
 * used, it is created before the catalogue, which takes its uninstall folder from the user data
 * folder on construction. SilentRun and CurrentItem are process-wide, so a test that changes them
 * puts them back before it ends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/PackageItem.h"
#include "app/catalog/PluginRecord.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/catalog/QuarriosView.h"
#include "app/catalog/RecordingView.h"
#include "io/ProgressState.h"

TEST(SilentView, BoxesAreLoggedAndTakeTheCallersDefault)
{
    QuarriosView view;
    LogCapture log;
    view.ShowErrorBox(YString("E"), YString("T"));
    view.ShowInformationBox(YString("I"), YString());
    view.ShowInformationOkBox(YString("O"), YString());
    EXPECT_TRUE(view.ShowQuestionBox(YString("Q1"), true, YString()));
    EXPECT_FALSE(view.ShowQuestionBox(YString("Q2"), false, YString()));
    // Button 1 is recommended but 3 is the default, so the answer 3 shows which of the two
    // arguments decides.
    EXPECT_EQ(view.ShowChoiceBox(YString("C"), YString("a"), YString("b"), YString("c"), 1, YString(), 3), 3);
    YStringArray buttons;
    buttons.Add(YString("Update now"));
    buttons.Add(YString("Later"));
    // "Later" is a fixed answer of the silent view; the array of buttons has no influence on it.
    EXPECT_EQ(U(view.ShowHelpWindow(YString("H"), YString("Update available"), buttons)), "Later");
    // One line for each of the seven boxes, in call order and without titles. Comparing the whole
    // list also catches an extra line or a box logged twice.
    const std::vector<std::string> expected = {
        "Dialog not shown in silent mode: E",  "Dialog not shown in silent mode: I",
        "Dialog not shown in silent mode: O",  "Dialog not shown in silent mode: Q1",
        "Dialog not shown in silent mode: Q2", "Dialog not shown in silent mode: C",
        "Dialog not shown in silent mode: H",
    };
    EXPECT_EQ(log.Get(), expected);
}

TEST(SilentView, TilesOptionsAndProgressWindow)
{
    QuarriosView view;
    // A null record is enough here, because the silent view answers for tiles without looking at
    // the pointer.
    PluginRecord* record = nullptr;
    EXPECT_TRUE(view.HasTile(record));
    EXPECT_TRUE(view.IsTileSelectable(record));
    EXPECT_FALSE(view.IsTileSelected(record));
    // The silent view stores no selection, so the tile still reads unselected afterwards.
    view.SetTileSelected(record, true);
    EXPECT_FALSE(view.IsTileSelected(record));
    // The lower-case "vst3" shows that names are compared without case.
    for (const char* on : {"VST", "VST3", "AAX", "vst3"})
        EXPECT_TRUE(view.IsOptionChecked(YString::FromLatin1(on))) << on;
    // "VST2" must read off although it begins with "VST": whole names count, not prefixes.
    for (const char* off : {"Auto plugin updates", "Auto clear packages", "VST2", ""})
        EXPECT_FALSE(view.IsOptionChecked(YString::FromLatin1(off))) << off;

    std::unique_ptr<ProgressControls> progress = view.OpenProgressWindow(YString("Moving..."));
    ASSERT_NE(progress, nullptr);
    EXPECT_NE(dynamic_cast<SilentProgressControls*>(progress.get()), nullptr);
}

TEST(Catalog, StartsWithItsInitialValues)
{
    CatalogTestEnvironment env;
    QuarriosCatalog catalog;
    EXPECT_TRUE(catalog.upToDate);
    EXPECT_FALSE(catalog.Installing);
    EXPECT_EQ(U(catalog.packageSettings.name), "QuarrioPackagesSettings");
    EXPECT_EQ(U(catalog.pluginSettings.name), "QuarrioPluginsSettings");
    EXPECT_EQ(U(catalog.uninstallFolder), env.userData + "/Uninstall");
    EXPECT_EQ(U(EditionProductName), "CorvantaManager");
    EXPECT_EQ(U(EditionFileStem), "corvantamanager");
    EXPECT_EQ(U(ManagerVersionListName), "CVQUARRIODATABASE.xml");
    EXPECT_EQ(U(ApplicationVersionText), "03.02");
}

TEST(Catalog, ViewBindingFallsBackToSilent)
{
    QuarriosCatalog catalog;
    RecordingView view;
    // Kept for the address comparisons below: the catalogue has to hand out this same silent view
    // again, not build a new one for each fallback.
    QuarriosView& unbound = catalog.GetView();
    EXPECT_NE(&unbound, &view);
    catalog.BindView(&view);
    EXPECT_EQ(&catalog.GetView(), &view);
    // The silent flag wins over a window that is still bound; clearing it would bring that window
    // back without another BindView.
    SilentRun = true;
    EXPECT_EQ(&catalog.GetView(), &unbound);
    SilentRun = false;
    catalog.BindView(nullptr);
    EXPECT_EQ(&catalog.GetView(), &unbound);

    // The silent default's check boxes: fixed answers, or the option source when one is set.
    EXPECT_TRUE(unbound.IsOptionChecked(YString("AAX")));
    EXPECT_FALSE(unbound.IsOptionChecked(YString("Auto clear packages")));
    // Once set, the source replaces the fixed answers completely, so "AAX" turns from on to off.
    // The view was fetched before this assignment, so the source has to be consulted at query
    // time.
    catalog.silentOptions = [](const YString& name) { return name.EqualsNoCase(YString("Auto clear packages")); };
    EXPECT_FALSE(unbound.IsOptionChecked(YString("AAX")));
    EXPECT_TRUE(unbound.IsOptionChecked(YString("Auto clear packages")));
}

TEST(Catalog, InjectedClockAndOverriddenInstallChange)
{
    struct Recording : QuarriosCatalog {
        int installChanges = 0;
        void InstallChange() override { ++installChanges; }
    } catalog;
    // The fake sleep advances the fake time: starting at 1000, a sleep of 200 makes the next
    // reading 1200, and the test itself never waits.
    int64_t now = 1000;
    std::vector<int64_t> sleeps;
    catalog.clock.now = [&] { return now; };
    catalog.clock.sleep = [&](int64_t ms) {
        sleeps.push_back(ms);
        now += ms;
    };
    catalog.clock.SleepMilliseconds(200);
    EXPECT_EQ(catalog.clock.NowMilliseconds(), 1200);
    EXPECT_EQ(sleeps, std::vector<int64_t>{200});

    // Calling through the base reference checks that the command is dispatched virtually, as the
    // engine's override needs.
    QuarriosCatalog& base = catalog;
    base.InstallChange();
    EXPECT_EQ(catalog.installChanges, 1);

    // The default clock is monotonic.
    QuarriosCatalog plain;
    // Two readings may fall into the same millisecond, so equality has to pass as well.
    const int64_t a = plain.clock.NowMilliseconds();
    EXPECT_GE(plain.clock.NowMilliseconds(), a);
    plain.InstallChange();  // does nothing
}

TEST(Catalog, CurrentItemIsGuardedByTheProgressLock)
{
    QuarriosCatalog catalog;
    PackageItem item(&catalog, nullptr, nullptr, nullptr, YString("P"), YString("CVPKG/P"), YString());
    SetCurrentItem(&item);
    EXPECT_EQ(GetCurrentItem(), &item);

    // While another thread holds ProgressLock, a change waits for it.
    ProgressState& progress = GetProgressState();
    // Declared outside the block so that it can be joined after the lock is released.
    std::thread writer;
    {
        // Holding the lock also permits the direct read of CurrentItem below, without the helper.
        ScopedLock hold(progress.ProgressLock);
        writer = std::thread([] { SetCurrentItem(nullptr); });
        // Still ours: the writer cannot get in while the lock is held.
        EXPECT_EQ(CurrentItem, &item);
    }
    // Joining inside the block would deadlock: this thread would wait for the writer while the
    // writer waits for the lock. Afterwards the pointer is null, so it does not outlive the local
    // item.
    writer.join();
    EXPECT_EQ(GetCurrentItem(), nullptr);
}

TEST(Catalog, SaveStateFilesWritesXmlAndLogsFailures)
{
    CatalogTestEnvironment env;
    LogCapture log;
    QuarriosCatalog catalog;
    catalog.packageSettingsPath = Y(env.userData + "/SettingsPackage.xml");
    // Nothing can be created at this place under /proc, not even by root, so the write fails
    // reliably.
    catalog.pluginSettingsPath = Y("/proc/quarrio-cannot-exist/SettingsPlugins.xml");
    catalog.packageSettings.SetAttribute(YKey("VST64PluginsPath"), YVariant(YString("/v")));
    // 3 asks for both files; the failure of one must neither throw nor keep the other from being
    // written.
    EXPECT_NO_THROW(catalog.SaveStateFiles(3));
    const std::string text = testsupport::ReadFileBytes(env.userData + "/SettingsPackage.xml");
    EXPECT_NE(text.find("QuarrioPackagesSettings"), std::string::npos);
    EXPECT_NE(text.find("VST64PluginsPath"), std::string::npos);
    EXPECT_TRUE(
        log.Contains("Settings file \"/proc/quarrio-cannot-exist/SettingsPlugins.xml\" could not be written: "));

    // Only the file asked for is written; values outside 1 to 3 write nothing.
    catalog.packageSettings.SetAttribute(YKey("VST64PluginsPath"), YVariant(YString("/w")));
    // 5, 7 and -1 have the lowest bit set, so treating the argument as a bit mask would write the
    // package file and change its bytes from "/v" to "/w". The value 2 selects only the file that
    // cannot be written.
    for (int32_t which : {2, 0, 4, 5, 7, -1})
        catalog.SaveStateFiles(which);
    EXPECT_EQ(testsupport::ReadFileBytes(env.userData + "/SettingsPackage.xml"), text);
}

// Only the built-in sleep counts as real time: a test clock put in its place (or none at all)
// is slept through SleepMilliseconds, never waited on in real time.
TEST(ManagerClockTest, OnlyTheBuiltInSleepCountsAsRealTime)
{
    ManagerClock clock;
    EXPECT_TRUE(clock.SleepsInRealTime());
    // The built-in sleep must still be recognised after the clock is copied.
    const ManagerClock copy = clock;
    EXPECT_TRUE(copy.SleepsInRealTime());
    int64_t slept = 0;
    clock.sleep = [&slept](int64_t ms) { slept += ms; };
    EXPECT_FALSE(clock.SleepsInRealTime());
    clock.SleepMilliseconds(100);
    EXPECT_EQ(slept, 100);
    // An empty function is not the built-in sleep either, so it must not be taken for real time.
    clock.sleep = nullptr;
    EXPECT_FALSE(clock.SleepsInRealTime());
}

// A state file that already holds the tree's bytes is left alone (the hard link made beside it
// still shares it); a changed tree, a file changed on disk and a link at the path are written
// (the link replaced by a regular file, its target untouched).
TEST(Catalog, SaveStateFilesLeavesAnUnchangedFileAlone)
{
    namespace fs = std::filesystem;
    CatalogTestEnvironment env;
    QuarriosCatalog catalog;
    const std::string path = env.userData + "/SettingsPackage.xml";
    const std::string kept = env.userData + "/kept.xml";
    catalog.packageSettingsPath = Y(path);
    catalog.packageSettings.SetAttribute(YKey("VST64PluginsPath"), YVariant(YString("/v")));
    catalog.SaveStateFiles(1);
    const std::string saved = testsupport::ReadFileBytes(path);
    // The link count reveals a write: both names share one file, and replacing the file at path
    // leaves the second name alone with the old one, so the count drops from 2 to 1.
    fs::create_hard_link(path, kept);

    catalog.SaveStateFiles(1);
    EXPECT_EQ(fs::hard_link_count(path), 2u) << "an unchanged file is not written again";

    catalog.packageSettings.SetAttribute(YKey("VST64PluginsPath"), YVariant(YString("/w")));
    catalog.SaveStateFiles(1);
    EXPECT_EQ(fs::hard_link_count(path), 1u);
    EXPECT_NE(testsupport::ReadFileBytes(path).find("/w"), std::string::npos);
    // The old bytes under the second name show that the save put a new file in place instead of
    // overwriting the shared one.
    EXPECT_EQ(testsupport::ReadFileBytes(kept), saved);

    const std::string current = testsupport::ReadFileBytes(path);
    {
        // Cuts the file to half its length while the tree stays the same, so the save has to
        // compare with the disk and not with what it last wrote. The inner block closes the
        // stream, and so flushes it, before that save.
        std::ofstream damaged(path, std::ios::binary | std::ios::trunc);
        damaged << current.substr(0, current.size() / 2);
    }
    catalog.SaveStateFiles(1);
    EXPECT_EQ(testsupport::ReadFileBytes(path), current);

    // The target gets exactly the bytes that the tree would produce. A comparison that follows the
    // link would find nothing to do, yet the link must still be replaced.
    const std::string target = env.userData + "/target.xml";
    {
        std::ofstream copy(target, std::ios::binary | std::ios::trunc);
        copy << current;
    }
    // Creating a symbolic link fails while the name exists, so the regular file goes first.
    fs::remove(path);
    fs::create_symlink(target, path);
    catalog.SaveStateFiles(1);
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(testsupport::ReadFileBytes(path), current);
    EXPECT_EQ(testsupport::ReadFileBytes(target), current);
}
