// The end of a package batch (the batch is installed once its last package is in) and the
// reports of a run: the failed installation and the files that could not be installed or removed.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/PackageItem.h"
#include "app/catalog/PluginRecord.h"
#include "app/catalog/RecordingView.h"
#include "app/engine/Quarrios.h"
#include "core/YException.h"
#include "io/ProgressState.h"

namespace {

std::string StatusText()
{
    ProgressState& progress = GetProgressState();
    ScopedLock hold(progress.ProgressLock);
    return U(progress.StatusText);
}

double ProgressValue()
{
    ProgressState& progress = GetProgressState();
    ScopedLock hold(progress.ProgressLock);
    return progress.ProgressValue;
}

class CompletionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedSilent = SilentRun.load();
        savedUninstallRun = UninstallRun.load();
        savedExitCode = SilentExitCode.load();
        SilentRun = false;
        UninstallRun = false;
        SilentExitCode = 0;
        manager = std::make_unique<Quarrios>();
        manager->BindView(&view);
        manager->packageSettingsPath = Y(env.userData + "/SettingsPackage.xml");
        manager->pluginSettingsPath = Y(env.userData + "/SettingsPlugins.xml");
        manager->InstallPackage = [this](Quarrios&, PackageItem* item, PackageAction action, float progress) {
            const bool uninstall = action == PackageAction::Uninstall;
            calls.push_back({U(item->Name), uninstall, progress, StatusText()});
            if (U(item->Name) == failingPackage)
                ThrowException(YString("disk full"));
        };
    }
    void TearDown() override
    {
        manager.reset();
        SetCurrentItem(nullptr);
        SilentRun = savedSilent;
        UninstallRun = savedUninstallRun;
        SilentExitCode = savedExitCode.load();
    }

    PackageItem& AddPackage(const std::string& name, const std::string& plugin = "", bool mac = false)
    {
        YElement* files = manager->installerDefinition.AddChild(YString("files"));
        files->SetAttribute("path", Y("CVPKG/" + name));
        if (mac)
            files->SetAttribute("mac", 1);
        YElement* state = manager->packageSettings.GetOrAddSubItemWithAttribute(YString("item"), "name", Y(name));
        manager->packageItems.push_back(std::make_unique<PackageItem>(manager.get(), files, state, nullptr, Y(name),
                                                                      Y("CVPKG/" + name), YString()));
        PackageItem& item = *manager->packageItems.back();
        item.PluginName = Y(plugin);
        item.LocalFilePath = Y("/downloads/" + name + "_1.0.pkgm");
        return item;
    }
    PluginRecord& AddRecord(const std::string& name)
    {
        YElement* item = manager->installerDefinition.AddChild(YString("category"))->AddChild(YString("item"));
        item->SetAttribute("name", Y(name));
        YElement* state = manager->pluginSettings.GetOrAddSubItemWithAttribute(YString("item"), "name", Y(name));
        manager->pluginRecords.push_back(
            std::make_unique<PluginRecord>(manager.get(), item, state, YString("Effects"), 0));
        return *manager->pluginRecords.back();
    }

    struct Call {
        std::string name;
        bool uninstall;
        float progress;
        std::string statusBefore;
    };

    CatalogTestEnvironment env;
    LogCapture log;
    RecordingView view;
    std::unique_ptr<Quarrios> manager;
    std::vector<Call> calls;
    std::string failingPackage;
    bool savedSilent = false;
    bool savedUninstallRun = false;
    std::atomic<int32_t> savedExitCode{0};
};

// --- PackageFinished ------------------------------------------------------------------------------

TEST_F(CompletionTest, BatchWaitsForItsLastPackageThenInstallsInDatabaseOrder)
{
    PackageItem& binaries = AddPackage("RIVEvoduzi_binx64");
    PackageItem& a = AddPackage("A");
    PackageItem& b = AddPackage("B");
    for (PackageItem* item : {&binaries, &a, &b})
        item->InstallRequested = true;
    b.LastOfRun = true;
    b.ProgressEnd = 0.4f;
    manager->RunPackageCount = 3;
    manager->pluginJobMode = 1;
    manager->EnableControlsPending = 1;
    // The download that hands the package over keeps its own busy mark.
    manager->packageWorkBusy = 1;

    manager->PackageFinished(&binaries);
    manager->PackageFinished(&a);
    EXPECT_TRUE(calls.empty()) << "neither the shared binaries nor a middle package starts the batch";
    EXPECT_EQ(manager->finishReportPending.load(), 0);

    manager->PackageFinished(&b);
    ASSERT_EQ(calls.size(), 3u);
    const char* names[] = {"RIVEvoduzi_binx64", "A", "B"};
    const float positions[] = {0.4f, 0.6f, 0.8f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[i].name, names[i]);
        EXPECT_FALSE(calls[i].uninstall);
        EXPECT_NEAR(calls[i].progress, positions[i], 1e-6);
    }
    // Each status line names the package just installed.
    EXPECT_EQ(calls[1].statusBefore, "Package /downloads/RIVEvoduzi_binx64_1.0.pkgm installed.");
    EXPECT_EQ(calls[2].statusBefore, "Package /downloads/A_1.0.pkgm installed.");
    EXPECT_TRUE(log.Contains("  info : Package /downloads/B_1.0.pkgm installed."));
    EXPECT_EQ(StatusText(), "Install/change of selected plugins finished successfully.");
    EXPECT_EQ(ProgressValue(), 0);
    EXPECT_EQ(manager->finishReportPending.load(), 1);
    EXPECT_EQ(manager->EnableControlsPending.load(), 0);
    EXPECT_EQ(manager->packageWorkBusy.load(), 1);
}

TEST_F(CompletionTest, BatchEndRunsRequestedUninstallsCancelsHeldPackagesAndSetsTheRunStatus)
{
    struct Case {
        uint8_t jobMode;
        std::string status;  // "" : the status of the last package stays
    };
    const std::vector<Case> cases = {
        {1, "Install/change of selected plugins finished successfully."},
        {3, "Update of selected plugins finished successfully."},
        {2, "Package /downloads/Last_1.0.pkgm installed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.jobMode));
        calls.clear();
        manager->packageItems.clear();
        manager->pluginRecords.clear();
        PluginRecord& gone = AddRecord("Gone");
        gone.UninstallRequested = true;
        AddRecord("Stays");
        PackageItem& goneWin = AddPackage("GoneWin", "gone");
        goneWin.Installed = true;
        AddPackage("GoneMac", "Gone", true).Installed = true;
        AddPackage("GoneNotInstalled", "Gone");
        AddPackage("StaysWin", "Stays").Installed = true;
        PackageItem& held = AddPackage("Held");
        held.HeldBack = true;
        held.InstallRequested = true;
        held.DownloadRequested = true;
        PackageItem& macInstall = AddPackage("MacInstall", "", true);
        macInstall.InstallRequested = true;
        PackageItem& last = AddPackage("Last");
        last.InstallRequested = true;
        last.LastOfRun = true;
        manager->RunPackageCount = 1;
        manager->pluginJobMode = c.jobMode;
        manager->packageWorkBusy = 0;

        manager->PackageFinished(&last);

        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].name, "Last");
        EXPECT_FALSE(calls[0].uninstall);
        EXPECT_EQ(calls[1].name, "GoneWin");
        EXPECT_TRUE(calls[1].uninstall);
        EXPECT_FALSE(held.HeldBack);
        EXPECT_FALSE(held.InstallRequested);
        EXPECT_FALSE(held.DownloadRequested);
        EXPECT_EQ(U(held.StateElement->GetAttributeText(YKey("Install"))), "0");
        EXPECT_EQ(StatusText(), c.status);
        EXPECT_EQ(manager->packageWorkBusy.load(), 0);
    }
}

TEST_F(CompletionTest, FailedInstallationPassesToTheCallerWithoutFinishingTheRun)
{
    PackageItem& a = AddPackage("A");
    PackageItem& b = AddPackage("B");
    a.InstallRequested = b.InstallRequested = true;
    b.LastOfRun = true;
    manager->RunPackageCount = 2;
    failingPackage = "A";
    try {
        manager->PackageFinished(&b);
        ADD_FAILURE() << "the installation's failure was swallowed";
    } catch (const YException& e) {
        EXPECT_EQ(U(e.message), "disk full");
    }
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(manager->finishReportPending.load(), 0);
    EXPECT_EQ(manager->packageWorkBusy.load(), 0);
}

// --- ShowInstallationFailed ---------------------------------------------------------------------------

TEST_F(CompletionTest, InstallationFailedRollsBackRecordsAndShowsTheError)
{
    PluginRecord& changed = AddRecord("Changed");
    changed.VersionChangePending = true;
    changed.ManualVersion = Y("2.0");
    changed.Version = Y("2.0");
    changed.PreviousManualVersion = Y("1.0");
    changed.PreviousVersion = Y("1.0");
    changed.InstallRequested = true;
    PluginRecord& removing = AddRecord("Removing");
    removing.UninstallRequested = true;
    struct Case {
        std::string failure;
        std::string shown;
    };
    for (const Case& c : {Case{"", "Unknown error."}, Case{"Server gone.", "Server gone."}}) {
        SCOPED_TRACE(c.failure);
        view.errorBoxes.clear();
        {
            ScopedLock hold(GetProgressState().ProgressLock);
            manager->failureText = Y(c.failure);
        }
        manager->failureReportPending = 1;
        manager->pluginJobMode = 1;

        manager->ShowInstallationFailed();

        EXPECT_EQ(manager->failureReportPending.load(), 0);
        EXPECT_EQ(manager->pluginJobMode.load(), 0);
        EXPECT_EQ(StatusText(), "Installation failed: " + c.shown);
        ASSERT_EQ(view.errorBoxes.size(), 1u);
        EXPECT_EQ(view.errorBoxes[0], "The installation could not be completed.\n\n" + c.shown +
                                          "\n\nPlease try again. If it keeps failing, use Repair installation.");
    }
    EXPECT_EQ(U(changed.ManualVersion), "1.0");
    EXPECT_EQ(U(changed.Version), "1.0");
    EXPECT_FALSE(changed.VersionChangePending);
    EXPECT_FALSE(changed.InstallRequested);
    EXPECT_FALSE(removing.UninstallRequested);
    EXPECT_EQ(U(removing.StateElement->GetAttributeText(YKey("Uninstall"))), "0");
    EXPECT_TRUE(view.enabledControls.size() > 0) << "the action controls are enabled again";
    for (const auto& [control, enabled] : view.enabledControls)
        EXPECT_TRUE(enabled) << control;
}

// --- ReportFilesNotInstalled / ReportFilesNotRemoved ------------------------------------------------

TEST_F(CompletionTest, FileReportsNameTenFilesAndCountTheRest)
{
    for (int i = 1; i <= 11; ++i)
        manager->fileOperations.FilesNotInstalled.Add(Y("/p/f" + std::to_string(i)));
    manager->fileOperations.FilesNotRemoved.Add(Y("/p/busy.so"));

    manager->ReportFilesNotRemoved();

    std::string list;
    for (int i = 1; i <= 10; ++i)
        list += "\n/p/f" + std::to_string(i);
    ASSERT_EQ(view.errorBoxes.size(), 2u);
    EXPECT_EQ(view.errorBoxes[0], "Some files could not be installed and were skipped:\n" + list +
                                      "\n... and 1 more, see the log.\n\n"
                                      "Please close the applications using them and use the repair installation "
                                      "function.");
    EXPECT_EQ(view.errorBoxes[1], "Some files could not be removed, most likely because they are in use, i.e. by a "
                                  "DAW with the plugin loaded:\n\n/p/busy.so\n\n"
                                  "Please close the applications using them and delete the files manually.");
    EXPECT_TRUE(log.Contains("/p/f11")) << "the files the box leaves out are in the log";
    EXPECT_TRUE(manager->fileOperations.FilesNotInstalled.IsEmpty());
    EXPECT_TRUE(manager->fileOperations.FilesNotRemoved.IsEmpty());

    manager->ReportFilesNotRemoved();
    EXPECT_EQ(view.errorBoxes.size(), 2u) << "empty lists show nothing";
}

TEST_F(CompletionTest, SilentFileReportsOnlyLogAndSetTheExitCode)
{
    struct Case {
        bool notInstalled;
        bool notRemoved;
        bool uninstallRun;
        int32_t exitCode;
    };
    const std::vector<Case> cases = {
        {true, false, false, 1},
        {false, true, false, 0},
        {false, true, true, 1},
        {false, false, true, 0},
    };
    SilentRun = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.notInstalled) + std::to_string(c.notRemoved) + std::to_string(c.uninstallRun));
        SilentExitCode = 0;
        UninstallRun = c.uninstallRun;
        if (c.notInstalled)
            manager->fileOperations.FilesNotInstalled.Add(Y("/p/a"));
        if (c.notRemoved)
            manager->fileOperations.FilesNotRemoved.Add(Y("/p/b"));
        manager->ReportFilesNotRemoved();
        EXPECT_EQ(SilentExitCode.load(), c.exitCode);
    }
    EXPECT_TRUE(view.errorBoxes.empty());
    EXPECT_TRUE(log.Contains("Some files could not be removed"));
}

}  // namespace
