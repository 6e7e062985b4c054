// The download thread: which unit of work a step serves, the uninstall run's statuses and its
// end, the offline-data step, the loop and the start and stop of the thread. Waits go through
// the manager's clock; no test sleeps in real time.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/PackageItem.h"
#include "app/catalog/RecordingView.h"
#include "app/engine/EngineHooks.h"
#include "app/engine/Quarrios.h"
#include "core/YEvent.h"
#include "core/YException.h"
#include "core/YLock.h"
#include "io/ProgressState.h"
#include "text/YElement.h"

namespace {

struct Status {
    std::string text;
    double value;
};

Status CurrentStatus()
{
    ProgressState& progress = GetProgressState();
    ScopedLock hold(progress.ProgressLock);
    return {U(progress.StatusText), progress.ProgressValue};
}

void ResetProgress()
{
    ProgressState& progress = GetProgressState();
    ScopedLock hold(progress.ProgressLock);
    progress.StatusText = YString();
    progress.ProgressValue = 0;
    progress.AbortRequested = false;
}

bool AbortRequested()
{
    ProgressState& progress = GetProgressState();
    ScopedLock hold(progress.ProgressLock);
    return progress.AbortRequested;
}

class DownloadThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SilentRun = false;
        UninstallRun = false;
        SilentExitCode = 0;
        ResetProgress();
        manager = std::make_unique<Quarrios>();
        manager->clock.now = [this] { return now; };
        manager->clock.sleep = [this](int64_t ms) { now += ms; };
        // The uninstaller of the tests: records the call and marks the package uninstalled.
        manager->InstallPackage = [this](Quarrios&, PackageItem* item, PackageAction action, float start) {
            calls.push_back({U(item->GetName()), action == PackageAction::Uninstall, start, CurrentStatus()});
            if (!failWith.empty())
                throw YException(Y(failWith));
            item->OnUninstalled();
        };
    }
    void TearDown() override
    {
        manager->StopDownloadThread();
        manager.reset();
        BindCreateOfflineData(nullptr);
        ResetProgress();
        SilentRun = savedSilent;
        UninstallRun = savedUninstall;
        SilentExitCode = savedExitCode;
    }

    PackageItem* AddPackage(const std::string& name)
    {
        manager->packageItems.push_back(
            std::make_unique<PackageItem>(manager.get(), nullptr, manager->packageSettings.AddChild(YString("item")),
                                          nullptr, Y(name), Y("CVPKG/" + name), YString()));
        return manager->packageItems.back().get();
    }
    // The planning of an uninstall run over the packages, the last one ending the run.
    void PlanUninstall(const std::vector<PackageItem*>& packages)
    {
        for (PackageItem* item : packages) {
            item->Installed = true;
            item->UninstallRequested = true;
        }
        packages.back()->LastOfRun = true;
        manager->RunPackageCount = static_cast<float>(packages.size());
        manager->UninstallProgress = 0;
    }

    struct Call {
        std::string name;
        bool uninstall;
        float start;
        Status before;
    };

    CatalogTestEnvironment env;
    LogCapture log;
    bool savedSilent = SilentRun.load();
    bool savedUninstall = UninstallRun.load();
    int32_t savedExitCode = SilentExitCode.load();
    int64_t now = 0;
    std::string failWith;
    std::vector<Call> calls;
    std::unique_ptr<Quarrios> manager;
};

TEST_F(DownloadThreadTest, IdleStepResetsTheIntervalAndPassesOnTheControlsRequest)
{
    manager->pollingInterval = 1;
    manager->progressBarEnableRequest = 1;
    manager->EnableControlsPending = 1;
    manager->DownloadStep();
    EXPECT_EQ(manager->pollingInterval.load(), 500);
    EXPECT_EQ(manager->progressBarEnableRequest.load(), 0);
    EXPECT_EQ(manager->EnableControlsPending.load(), 0);
    EXPECT_EQ(manager->actionControlsPending.load(), 1);
    manager->actionControlsPending = 0;
    manager->DownloadStep();
    EXPECT_EQ(manager->actionControlsPending.load(), 0) << "a one-shot request";
}

// The GUI's tick idles while the worker rests: the worker wakes it (NotifyEventWorkWaiting) when
// a unit of work starts, after the unit, and after an idle step that asks something new of it,
// never after an idle step that changes nothing.
struct WakeCount {
    static inline std::atomic<Quarrios*> watched{nullptr};
    static inline std::atomic<int32_t> whileBusy{0};
    static inline std::atomic<int32_t> atRest{0};
    static void Wake() { ++(watched.load()->packageWorkBusy.load() != 0 ? whileBusy : atRest); }
};

TEST_F(DownloadThreadTest, TheWorkerWakesTheTickWhenWorkStartsAndAfterEveryStepThatLeftItSomething)
{
    WakeCount::watched = manager.get();
    BindEventWorkWaiting(&WakeCount::Wake);
    const struct {
        const char* what;
        std::function<void()> before;
        bool busyWake;  // a wake while the package work runs
        int32_t restWakes;
    } steps[] = {
        {"the first idle step", [] {}, false, 1},
        {"an idle step that changes nothing", [] {}, false, 0},
        {"an idle step that passes on the controls request", [&] { manager->EnableControlsPending = 1; }, false, 1},
        {"an idle step after it", [] {}, false, 0},
        // The unit's statuses wake it too; the last wake comes once the work is over.
        {"an uninstallation", [&] { PlanUninstall({AddPackage("VST_Foo")}); }, true, 1},
        {"the first idle step after work", [] {}, false, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.before();
        WakeCount::whileBusy = 0;
        WakeCount::atRest = 0;
        manager->DownloadStep();
        EXPECT_EQ(WakeCount::whileBusy.load() > 0, step.busyWake);
        EXPECT_EQ(WakeCount::atRest.load(), step.restWakes);
    }
    BindEventWorkWaiting(nullptr);
    WakeCount::watched = nullptr;
}

TEST_F(DownloadThreadTest, AddonFilesComeFirstOnePerStepInQueueOrder)
{
    PackageItem* package = AddPackage("VST_Foo");
    PlanUninstall({package});
    const std::string first = env.temp.Write("first.unknown", "x");
    const std::string second = env.temp.Write("second.unknown", "x");
    manager->addonFileQueue.Add(Y(first));
    manager->addonFileQueue.Add(Y(second));

    manager->DownloadStep();
    EXPECT_TRUE(log.Contains("\nINSTALLING " + first));
    EXPECT_FALSE(log.Contains("\nINSTALLING " + second));
    EXPECT_EQ(manager->progressBarEnableRequest.load(), 1);
    EXPECT_EQ(manager->addonWorkBusy.load(), 0);
    manager->DownloadStep();
    EXPECT_TRUE(log.Contains("\nINSTALLING " + second));
    EXPECT_TRUE(calls.empty()) << "the package waits for the add-on files";
    manager->DownloadStep();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(manager->addonFileQueue.IsEmpty());
}

TEST_F(DownloadThreadTest, AddonUninstallBatchIsServedOnlyWhenRequestedAndShowsItsErrorsOnce)
{
    RecordingView view;
    manager->BindView(&view);
    // No folder for the log's section: the batch collects an error for it.
    manager->addonSectionFolder = [](const YString&, const YString&) { return YString(); };
    auto addonLog = std::make_unique<YElement>();
    addonLog->SetAttribute("uninstallflag", 1);
    addonLog->SetAttribute("name", YString("Bass Pack"));
    addonLog->AddChild(YString("Samples"))->AddChild(YString("file"))->SetAttribute("path", YString("a.wav"));
    manager->AddonUninstallElements.push_back(std::move(addonLog));
    manager->AddonUninstallNames.Add(YString("BassPack.xml"));

    manager->DownloadStep();
    EXPECT_EQ(manager->AddonUninstallElements.size(), 1u) << "queued, but not requested yet";
    EXPECT_TRUE(view.boxes.empty());

    manager->AddonUninstallPending = 1;
    manager->DownloadStep();
    EXPECT_TRUE(manager->AddonUninstallElements.empty());
    EXPECT_TRUE(manager->AddonUninstallNames.IsEmpty());
    EXPECT_EQ(manager->AddonUninstallPending, 0);
    EXPECT_EQ(manager->progressBarEnableRequest.load(), 1);
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].title, "Some errors occurred");
    EXPECT_NE(view.boxes[0].content.find("Bass Pack"), std::string::npos);
    EXPECT_TRUE(manager->errorText.IsEmpty());
    manager->BindView(nullptr);
}

TEST_F(DownloadThreadTest, PackageWaitingForDownloadAndUninstallIsUninstalled)
{
    PackageItem* idle = AddPackage("Idle");
    PackageItem* both = AddPackage("Both");
    PlanUninstall({both});
    both->DownloadRequested = true;
    (void)idle;
    manager->DownloadStep();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "Both");
    EXPECT_TRUE(calls[0].uninstall);
    EXPECT_TRUE(log.Contains("\nSTARTING UNINSTALL FOR ITEM Both"));
    EXPECT_EQ(manager->pollingInterval.load(), 1);
    EXPECT_EQ(manager->packageWorkBusy.load(), 0);
}

TEST_F(DownloadThreadTest, UninstallRunReportsEachPackageAndOnlyTheLastEndsTheRun)
{
    // The shared binaries package comes first and is not the last: the run goes on past it.
    std::vector<PackageItem*> packages = {AddPackage("RIVEvoduzi_binx64"), AddPackage("A"), AddPackage("B"),
                                          AddPackage("C")};
    PlanUninstall(packages);
    const Status expected[] = {
        {"Package RIVEvoduzi_binx64 uninstalled successfully.", 0.25},
        {"Package A uninstalled successfully.", 0.5},
        {"Package B uninstalled successfully.", 0.75},
        {"Uninstallation of all plugins finished successfully.", 0},
    };
    const float starts[] = {0, 0.25f, 0.5f, 0.75f};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        manager->DownloadStep();
        ASSERT_EQ(calls.size(), i + 1);
        EXPECT_EQ(calls[i].name, U(packages[i]->GetName()));
        EXPECT_FLOAT_EQ(calls[i].start, starts[i]);
        const Status status = CurrentStatus();
        EXPECT_EQ(status.text, expected[i].text);
        EXPECT_FLOAT_EQ(static_cast<float>(status.value), static_cast<float>(expected[i].value));
        EXPECT_EQ(manager->finishReportPending.load(), i == 3 ? 1 : 0);
    }
    manager->DownloadStep();
    EXPECT_EQ(calls.size(), 4u) << "nothing left to do";
}

TEST_F(DownloadThreadTest, UninstallProgressNeverShowsMoreThanTheWholeBar)
{
    std::vector<PackageItem*> packages = {AddPackage("A"), AddPackage("B"), AddPackage("C")};
    PlanUninstall(packages);
    manager->RunPackageCount = 2;  // the planning counted fewer packages than it marked
    manager->DownloadStep();
    manager->DownloadStep();
    EXPECT_FLOAT_EQ(static_cast<float>(CurrentStatus().value), 1.0f);
    EXPECT_EQ(manager->finishReportPending.load(), 0);
}

TEST_F(DownloadThreadTest, FailedUninstallAbortsTheRunWithoutAdvancingTheProgress)
{
    std::vector<PackageItem*> packages = {AddPackage("A"), AddPackage("B")};
    PlanUninstall(packages);
    failWith = "Disk is read-only.";
    manager->DownloadStep();
    EXPECT_FLOAT_EQ(manager->UninstallProgress, 0.0f);
    EXPECT_EQ(manager->failureReportPending.load(), 1);
    EXPECT_EQ(U(manager->failureText), "Uninstallation of package A failed. Disk is read-only.");
    EXPECT_EQ(manager->finishReportPending.load(), 0);
    // Every other queued package is cancelled with it.
    EXPECT_FALSE(packages[1]->IsUninstallPending());
}

TEST_F(DownloadThreadTest, SilentUninstallRunFinishesOnTheWorkerAndStopsTheThread)
{
    SilentRun = true;
    UninstallRun = true;
    std::vector<PackageItem*> packages = {AddPackage("A"), AddPackage("B")};
    PlanUninstall(packages);
    manager->DownloadStep();
    EXPECT_FALSE(manager->downloadThread.IsStopRequested()) << "work is left";
    manager->DownloadStep();
    EXPECT_TRUE(manager->downloadThread.IsStopRequested());
    EXPECT_EQ(SilentExitCode.load(), 0);
}

TEST_F(DownloadThreadTest, OfflineDataStep)
{
    struct Case {
        const char* name;
        bool cancelledBefore;  // OfflineCancel set by the user's cancel
        bool created;          // what the creation answers
        bool abortDuring;      // the download was stopped while the creation ran
        const char* status;
        bool report;
    };
    const Case cases[] = {
        {"created", false, true, false, "", true},
        {"not created", false, false, false, "The offline installation data were not created.", false},
        {"stopped while creating", false, false, true, "Download of offline installation data was cancelled.", false},
        {"cancelled before", true, true, false, "Download of offline installation data was cancelled.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProgress();
        manager = std::make_unique<Quarrios>();
        PackageItem* package = AddPackage("VST_Foo");
        package->QueuedVersions.Add(YString("0.9"));
        package->DownloadingVersion = YString("1.0");
        package->DownloadTotalSize = 10;
        int creations = 0;
        BindCreateOfflineData([&](Quarrios& m) {
            ++creations;
            if (c.abortDuring)
                m.OfflineAbort = true;
            return c.created;
        });
        manager->offlineDataMode = 2;
        if (c.cancelledBefore)
            manager->SetOfflineCancel(true);
        ResetProgress();
        manager->pollingInterval = 1;
        manager->DownloadStep();
        EXPECT_EQ(creations, c.cancelledBefore ? 0 : 1);
        EXPECT_EQ(CurrentStatus().text, c.status);
        EXPECT_EQ(manager->offlineDataReportPending.load(), c.report ? 1 : 0);
        // In every case the run is left clean and the step goes on to the idle work.
        EXPECT_EQ(manager->offlineDataFinishedPending.load(), 1);
        EXPECT_FALSE(manager->OfflineCancel.load());
        EXPECT_EQ(manager->offlineDataMode.load(), 0);
        EXPECT_TRUE(package->QueuedVersions.IsEmpty());
        EXPECT_EQ(package->DownloadingVersion, YString());
        EXPECT_EQ(package->DownloadTotalSize, 0);
        EXPECT_FALSE(AbortRequested());
        EXPECT_EQ(manager->pollingInterval.load(), 500);
    }
}

TEST_F(DownloadThreadTest, LoopSleepsBeforeEachStepAndStopsAfterTheStepInProgress)
{
    std::vector<int64_t> sleeps;
    manager->pollingInterval = 500;
    manager->clock.sleep = [&](int64_t ms) {
        sleeps.push_back(ms);
        if (sleeps.size() == 2) {
            // Raised while the thread sleeps: no further step starts.
            manager->EnableControlsPending = 1;
            AtomicIncrementCounter(manager->downloadThread);
        }
    };
    manager->EnableControlsPending = 1;
    EXPECT_EQ(manager->downloadThread.Run(), 0);
    EXPECT_EQ(sleeps, (std::vector<int64_t>{500, 500}));
    EXPECT_EQ(manager->actionControlsPending.load(), 1) << "the first step ran";
    EXPECT_EQ(manager->EnableControlsPending.load(), 1) << "no step after the stop";
}

TEST_F(DownloadThreadTest, ThreadStartsOnlyWhenTheRunHasWork)
{
    struct Case {
        const char* name;
        uint8_t quitAtStart;
        int32_t exitCode;
        bool stopRequested;
        bool started;
        const char* logLine;
    };
    const Case cases[] = {
        {"normal start", 0, 0, false, true, "Download thread started."},
        {"run ends without work", 1, 0, false, false, nullptr},
        {"silent exit code set", 0, 2, false, false, nullptr},
        {"already asked to stop", 0, 0, true, false, "No need to start download thread. Exiting."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager = std::make_unique<Quarrios>();
        // Each sleep only yields: the thread steps through idle work until it is stopped.
        manager->clock.sleep = [](int64_t) { std::this_thread::yield(); };
        manager->quitAtStart = c.quitAtStart;
        SilentExitCode = c.exitCode;
        if (c.stopRequested)
            AtomicIncrementCounter(manager->downloadThread);
        manager->StartDownloadThread();
        EXPECT_EQ(manager->downloadThread.HasSystemThread(), c.started);
        if (c.logLine != nullptr) {
            EXPECT_TRUE(log.Contains(c.logLine));
        }
        manager->StopDownloadThread();
        EXPECT_FALSE(manager->downloadThread.HasSystemThread());
        EXPECT_FALSE(AbortRequested()) << "the stop request is not left for a later run";
        SilentExitCode = 0;
    }
    EXPECT_TRUE(log.Contains("\nStarting download thread ..."));
}

// Work queued before the start (a silent run) is taken up at the first look, not after the idle
// wait of 500 ms; without queued work the first look waits as long as every idle one.
TEST_F(DownloadThreadTest, FirstLookComesAtOnceWhenWorkIsQueuedBeforeTheStart)
{
    struct Case {
        const char* name;
        bool download;
        bool uninstall;
        int64_t firstSleep;
    };
    const Case cases[] = {
        {"nothing queued", false, false, 500},
        {"a download queued", true, false, 1},
        {"an uninstallation queued", false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager = std::make_unique<Quarrios>();
        PackageItem* item = AddPackage("Queued");
        item->DownloadRequested = c.download;
        item->Installed = c.uninstall;
        item->UninstallRequested = c.uninstall;
        std::atomic<int64_t> firstSleep{-1};
        // The first sleep is recorded and stops the thread: no step runs.
        manager->clock.sleep = [&](int64_t ms) {
            int64_t none = -1;
            if (firstSleep.compare_exchange_strong(none, ms))
                AtomicIncrementCounter(manager->downloadThread);
            std::this_thread::yield();
        };
        manager->StartDownloadThread();
        manager->downloadThread.Wait(-1);
        EXPECT_EQ(firstSleep.load(), c.firstSleep);
        EXPECT_TRUE(calls.empty());
        manager->StopDownloadThread();
    }
}

}  // namespace
