/*
 * Drives Quarrios::OnTimer by hand against a view that records its calls and a clock the tests
 * set, so the effect of a single tick can be read back. The tests stand in for the worker: they
 * raise request flags, write the guarded progress fields or report to the progress record, then
 * tick and compare what the view recorded. A step table covers the one-shot requests. Separate
 * tests cover the order of questions and reports, the stall text, and which source feeds the
 * status row during an installation.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "app/engine/EngineHooks.h"
#include "app/engine/ManagerTestSupport.h"

namespace {

class QuarriosTimerTest : public ManagerTest {
protected:
    void SetStatus(const std::string& text, double value) { manager->SetStatus(Y(text), true, value); }
    // Writes under ProgressLock, which UpdateProgressDisplay also holds while it compares
    // TransferredBytes with StallBytes. ItemName goes with the count because the stall text names
    // the item.
    void SetReceived(int64_t bytes)
    {
        ProgressState& progress = GetProgressState();
        ScopedLock hold(progress.ProgressLock);
        progress.TransferredBytes = bytes;
        progress.ItemName = Y("Reverb_1.0.pkgm");
    }
};

// One row of the step table: what the worker left, and what two ticks show of it (a one-shot
// request acts once).
struct TimerStep {
    // Becomes part of the googletest name through the generator at the end of the table, so it
    // must be unique and made of letters and digits.
    std::string name;
    std::function<void(Quarrios&)> raise;
    // Runs after both ticks, so a recorded count of 1 shows that the second tick did nothing more.
    std::function<void(Quarrios&, TimerTestView&)> check;
};

// Lives at namespace scope and outlasts a single test, so the step that counts with it sets it to
// 0 first.
std::atomic<int32_t> offlineReports{0};

class TimerStepTest : public QuarriosTimerTest, public ::testing::WithParamInterface<TimerStep> {
protected:
    void TearDown() override
    {
        // The binding is made through a free function, not through the manager, so it would
        // outlast this test if it were not taken back here.
        BindReportOfflineDataCreated(nullptr);
        QuarriosTimerTest::TearDown();
    }
};

TEST_P(TimerStepTest, TwoTicksActOnceOnTheRequest)
{
    GetParam().raise(*manager);
    manager->OnTimer();
    manager->OnTimer();
    GetParam().check(*manager, view);
    // Holds for each step: whatever was raised, the view was not called from a thread other than
    // the GUI thread.
    EXPECT_EQ(view.offGuiCalls.load(), 0);
}

// The controls expected to be on whenever EnableActionControls gets true as its second argument;
// two steps below share the list.
const char* const OfflinePanel[] = {"offInstallerPcCheck", "offInstallerMacCheck", "offlinePluginsButton",
                                    "offAllVersionsCheck", "offlineFolderSelector"};

INSTANTIATE_TEST_SUITE_P(
    Steps, TimerStepTest,
    ::testing::Values(TimerStep{"ProgressBarTakesTheLastRequest",
                                [](Quarrios& m) {
                                    // The request is one value, not a queue: -1 means none, 0
                                    // disable, 1 enable. Writing 1 and then 0 before a tick leaves
                                    // 0, so the view gets a single call with false.
                                    m.progressBarEnableRequest = 1;
                                    m.progressBarEnableRequest = 0;
                                },
                                [](Quarrios& m, TimerTestView& v) {
                                    EXPECT_EQ(v.barEnabled, std::vector<bool>{false});
                                    EXPECT_EQ(m.progressBarEnableRequest.load(), -1);
                                }},
                      TimerStep{"Repaint", [](Quarrios& m) { m.repaintPending = 1; },
                                [](Quarrios&, TimerTestView& v) { EXPECT_EQ(v.refreshes, 1); }},
                      TimerStep{
                          "TabSelection", [](Quarrios& m) { m.SelectTabRequest = 1; },
                          [](Quarrios&, TimerTestView& v) { EXPECT_EQ(v.selectedTabs, std::vector<int32_t>{1}); }},
                      TimerStep{"ActionControlsDuringAnOfflineJob",
                                [](Quarrios& m) {
                                    m.actionControlsPending = 1;
                                    // OnTimer passes offlineDataMode != 0 on to
                                    // EnableActionControls, so a non-zero mode is what brings the
                                    // offline panel in.
                                    m.offlineDataMode = 2;
                                },
                                [](Quarrios&, TimerTestView& v) {
                                    EXPECT_TRUE(v.enabledControls["installChangeButton"]);
                                    for (const char* name : OfflinePanel)
                                        EXPECT_TRUE(v.enabledControls[name]) << name;
                                    // Uses count because operator[] would insert the missing name;
                                    // 0 means the ticks made no call at all for this control.
                                    EXPECT_EQ(v.enabledControls.count("vstCheck"), 0u);
                                }},
                      TimerStep{"EndOfAnOfflineDataRun", [](Quarrios& m) { m.offlineDataFinishedPending = 1; },
                                [](Quarrios&, TimerTestView& v) {
                                    // One entry after two ticks: the exchange in OnTimer took the
                                    // flag on the first, so the caption was not set again.
                                    EXPECT_EQ(v.offlineCaptions,
                                              std::vector<std::string>{"Download offline installation data"});
                                    for (const char* name : OfflinePanel)
                                        EXPECT_TRUE(v.enabledControls[name]) << name;
                                }},
                      TimerStep{"OfflineDataReportUnbound", [](Quarrios& m) { m.offlineDataReportPending = 1; },
                                [](Quarrios& m, TimerTestView& v) {
                                    // The flag has to go down even with nothing bound; left up, it
                                    // would call for the report again on each later tick.
                                    EXPECT_EQ(m.offlineDataReportPending.load(), 0);
                                    EXPECT_TRUE(v.boxes.empty());
                                }},
                      TimerStep{"OfflineDataReportBound",
                                [](Quarrios& m) {
                                    offlineReports = 0;
                                    // The bound function only counts and leaves the flag alone, so
                                    // the cleared flag checked below is the work of the code that
                                    // calls it.
                                    BindReportOfflineDataCreated([](Quarrios&) { ++offlineReports; });
                                    m.offlineDataReportPending = 1;
                                },
                                [](Quarrios& m, TimerTestView&) {
                                    EXPECT_EQ(offlineReports.load(), 1);
                                    EXPECT_EQ(m.offlineDataReportPending.load(), 0);
                                }},
                      TimerStep{"FailureReport",
                                [](Quarrios& m) {
                                    // The text is in place before the flag goes up, since the flag
                                    // is what makes the tick read it.
                                    m.failureText = YString(u"Cannot download the file.");
                                    m.failureReportPending = 1;
                                },
                                [](Quarrios& m, TimerTestView& v) {
                                    EXPECT_EQ(m.failureReportPending.load(), 0);
                                    ASSERT_EQ(v.errorBoxes.size(), 1u);
                                    EXPECT_NE(v.errorBoxes[0].find("Cannot download the file."), std::string::npos);
                                }},
                      TimerStep{"FinishReport",
                                [](Quarrios& m) {
                                    // A non-zero job mode stands for a run in progress; finishing
                                    // it must bring the mode back to 0 and the main button back
                                    // on.
                                    m.pluginJobMode = 3;
                                    m.finishReportPending = 1;
                                },
                                [](Quarrios& m, TimerTestView& v) {
                                    EXPECT_EQ(m.finishReportPending.load(), 0);
                                    EXPECT_EQ(m.pluginJobMode.load(), 0);
                                    EXPECT_TRUE(v.enabledControls["installChangeButton"]);
                                }}),
    [](const ::testing::TestParamInfo<TimerStep>& info) { return info.param.name; });

TEST_F(QuarriosTimerTest, TheQuestionComesBeforeTheReportsOfTheSameTick)
{
    std::atomic<int32_t> answer{-1};
    // The default answer is 2 and the view will give 1, so an answer of 1 can only have come from
    // the box.
    std::thread worker([&] { answer = manager->ShowDialogOrLog(Y("Continue?"), false, Y("Yes"), Y("No"), Y(""), 2); });
    // Without this wait the tick could run before the question is posted: it would show the report
    // alone, and the join below could block on a question nobody serves.
    ASSERT_TRUE(Eventually([&] { return manager->questionRequest.load() != 0; }));
    manager->pluginJobMode = 1;
    manager->finishReportPending = 1;
    view.choiceAnswers.push_back(1);
    manager->OnTimer();
    worker.join();

    EXPECT_EQ(answer.load(), 1);
    ASSERT_EQ(view.boxes.size(), 2u);
    // The order of the boxes is the point: ServeQuestionsAndReports handles the question first,
    // then the finish report raised before the same tick.
    EXPECT_EQ(view.boxes[0].kind, "choice");
    EXPECT_EQ(view.boxes[1].kind, "informationOk");
}

TEST_F(QuarriosTimerTest, AStalledTransferIsNamedAfterThreeQuietSeconds)
{
    SetStatus("Downloading Reverb...", 0.25);
    SetReceived(4096);
    manager->OnTimer();  // no transfer yet: the stall clock starts here
    // Set only after the first tick. While it is 0 the tick takes the branch that stores the byte
    // count and the time, which gives the table its starting point.
    manager->TransferRunning = 1;
    const int64_t start = now.load();
    struct Tick {
        // Milliseconds since the tick that started the stall clock, not since the previous row.
        int64_t at;
        int64_t received;
        std::string label;
    };
    const std::string stalled = "Downloading Reverb_1.0.pkgm: no data received for ";
    const std::string waiting = " s, waiting for the connection...";
    // The limit is 3000 ms and the seconds are cut, not rounded: 2999 still shows the status text,
    // 3500 / 1000 gives 3 and 10200 / 1000 gives 10. The 8192 bytes at 10300 restart the clock, so
    // 13200 is 2900 ms quiet and 13300 is exactly 3000, which counts as stalled.
    const Tick ticks[] = {
        {2999, 4096, "Downloading Reverb..."},
        {3500, 4096, stalled + "3" + waiting},
        {10200, 4096, stalled + "10" + waiting},
        {10300, 8192, "Downloading Reverb..."},  // bytes arrived: the clock starts again
        {13200, 8192, "Downloading Reverb..."},
        {13300, 8192, stalled + "3" + waiting},
    };
    for (const Tick& tick : ticks) {
        SCOPED_TRACE(tick.at);
        now = start + tick.at;
        SetReceived(tick.received);
        manager->OnTimer();
        EXPECT_EQ(view.statusLabels.back(), tick.label);
        // The stall replaces only the label; the bar keeps the value and the 0 to 1 range of the
        // status row.
        EXPECT_EQ(view.barValues.back(), 0.25);
        EXPECT_EQ(view.barRanges.back(), std::make_pair(0.0, 1.0));
    }
    // With no transfer running the unchanged byte count no longer matters, and the stored status
    // text shows through again.
    manager->TransferRunning = 0;
    manager->OnTimer();
    EXPECT_EQ(view.statusLabels.back(), "Downloading Reverb...");
}

// What the worker changed reaches the window through the status row's setters and the tiles'
// refresh requests, which repaint only what changed: no tick repaints the whole window.
TEST_F(QuarriosTimerTest, NoTickInvalidatesOrRefreshesTheWholeWindow)
{
    SetStatus("Downloading Reverb...", 0.25);
    for (int tick = 0; tick < 7; ++tick) {
        // Ticks 0 to 2 show the first status and 3 to 6 the second, so both a changed and an
        // unchanged row are covered.
        if (tick == 3)
            SetStatus("Package Reverb installed.", 0.5);
        manager->OnTimer();
    }
    EXPECT_EQ(view.invalidations, 0);
    EXPECT_EQ(view.refreshes, 0);
    EXPECT_EQ(view.statusLabels.back(), "Package Reverb installed.");
    EXPECT_EQ(view.barValues.back(), 0.5);
}

TEST_F(QuarriosTimerTest, WhileInstallingTheTickShowsWhatTheInstallersReported)
{
    SetStatus("Package A installed.", 0.5);
    ProgressControls& record = *manager->progressDisplay;
    // The installers' file operations and the window must share one record, or their reports would
    // not reach the tick.
    EXPECT_EQ(manager->fileOperations.Progress, &record);
    ASSERT_TRUE(record.HasBar() && record.HasLabel());
    EXPECT_FALSE(record.HasWindow());

    // The installers report from the download thread; the record only stores it.
    std::thread([&] {
        record.SetTimedCaption(Y("Copying Reverb.so"), true);
        record.SetBarRange(0, 10);
        record.SetBarValue(4, true);
    }).join();
    EXPECT_EQ(view.offGuiCalls.load(), 0);
    // Storing a report makes no view call; the label appears only once a tick takes the changes.
    EXPECT_TRUE(view.statusLabels.empty());

    // Makes UpdateProgressDisplay return early; otherwise the same tick would write the status
    // text and the 0 to 1 range over the installers' report.
    manager->Installing = true;
    manager->OnTimer();
    EXPECT_EQ(view.statusLabels, std::vector<std::string>{"Copying Reverb.so"});
    EXPECT_EQ(view.barRanges.back(), std::make_pair(0.0, 10.0));
    EXPECT_EQ(view.barValues.back(), 4.0);

    // Nothing new reported: the tick leaves the row alone until the installation ends, then the
    // status line is back.
    manager->OnTimer();
    // TakeChanges handed the caption over on the first tick, so the second has nothing to set and
    // the count stays at 1.
    EXPECT_EQ(view.statusLabels.size(), 1u);
    manager->Installing = false;
    manager->OnTimer();
    EXPECT_EQ(view.statusLabels.back(), "Package A installed.");
    EXPECT_EQ(view.barValues.back(), 0.5);
}

TEST_F(QuarriosTimerTest, InASilentRunTheRecordLogsEachNewCaptionOnce)
{
    // No tick runs in this test: the log lines come straight from SetTimedCaption.
    SilentRun = true;
    ProgressControls& record = *manager->progressDisplay;
    for (const char* caption : {"Copying A.so", "Copying A.so", "Copying B.so"})
        record.SetTimedCaption(Y(caption), false);
    std::vector<std::string> copied;
    // Other lines may be in the log, so only those that begin with "Copying" are compared.
    for (const std::string& line : log.Get())
        if (line.rfind("Copying", 0) == 0)
            copied.push_back(line);
    EXPECT_EQ(copied, (std::vector<std::string>{"Copying A.so", "Copying B.so"}));
}

}  // namespace
