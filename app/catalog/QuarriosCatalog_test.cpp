#include <gtest/gtest.h>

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
    EXPECT_EQ(view.ShowChoiceBox(YString("C"), YString("a"), YString("b"), YString("c"), 1, YString(), 3), 3);
    YStringArray buttons;
    buttons.Add(YString("Update now"));
    buttons.Add(YString("Later"));
    EXPECT_EQ(U(view.ShowHelpWindow(YString("H"), YString("Update available"), buttons)), "Later");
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
    PluginRecord* record = nullptr;
    EXPECT_TRUE(view.HasTile(record));
    EXPECT_TRUE(view.IsTileSelectable(record));
    EXPECT_FALSE(view.IsTileSelected(record));
    view.SetTileSelected(record, true);
    EXPECT_FALSE(view.IsTileSelected(record));
    for (const char* on : {"VST", "VST3", "AAX", "vst3"})
        EXPECT_TRUE(view.IsOptionChecked(YString::FromLatin1(on))) << on;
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
    QuarriosView& unbound = catalog.GetView();
    EXPECT_NE(&unbound, &view);
    catalog.BindView(&view);
    EXPECT_EQ(&catalog.GetView(), &view);
    SilentRun = true;
    EXPECT_EQ(&catalog.GetView(), &unbound);
    SilentRun = false;
    catalog.BindView(nullptr);
    EXPECT_EQ(&catalog.GetView(), &unbound);

    // The silent default's check boxes: fixed answers, or the option source when one is set.
    EXPECT_TRUE(unbound.IsOptionChecked(YString("AAX")));
    EXPECT_FALSE(unbound.IsOptionChecked(YString("Auto clear packages")));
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

    QuarriosCatalog& base = catalog;
    base.InstallChange();
    EXPECT_EQ(catalog.installChanges, 1);

    // The default clock is monotonic.
    QuarriosCatalog plain;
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
    std::thread writer;
    {
        ScopedLock hold(progress.ProgressLock);
        writer = std::thread([] { SetCurrentItem(nullptr); });
        // Still ours: the writer cannot get in while the lock is held.
        EXPECT_EQ(CurrentItem, &item);
    }
    writer.join();
    EXPECT_EQ(GetCurrentItem(), nullptr);
}

TEST(Catalog, SaveStateFilesWritesXmlAndLogsFailures)
{
    CatalogTestEnvironment env;
    LogCapture log;
    QuarriosCatalog catalog;
    catalog.packageSettingsPath = Y(env.userData + "/SettingsPackage.xml");
    catalog.pluginSettingsPath = Y("/proc/quarrio-cannot-exist/SettingsPlugins.xml");
    catalog.packageSettings.SetAttribute(YKey("VST64PluginsPath"), YVariant(YString("/v")));
    EXPECT_NO_THROW(catalog.SaveStateFiles(3));
    const std::string text = testsupport::ReadFileBytes(env.userData + "/SettingsPackage.xml");
    EXPECT_NE(text.find("QuarrioPackagesSettings"), std::string::npos);
    EXPECT_NE(text.find("VST64PluginsPath"), std::string::npos);
    EXPECT_TRUE(log.Contains("Settings file \"/proc/quarrio-cannot-exist/SettingsPlugins.xml\" could not be written: "));

    // Only the file asked for is written; values outside 1 to 3 write nothing.
    catalog.packageSettings.SetAttribute(YKey("VST64PluginsPath"), YVariant(YString("/w")));
    for (int32_t which : {2, 0, 4, 5, 7, -1})
        catalog.SaveStateFiles(which);
    EXPECT_EQ(testsupport::ReadFileBytes(env.userData + "/SettingsPackage.xml"), text);
}
