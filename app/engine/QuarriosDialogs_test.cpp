/*
 * Drives the question hand-off, the two reports that end a run and the switching of the controls
 * against a view that records its boxes and calls instead of showing them. The test thread plays
 * the GUI thread: it calls the manager directly or runs OnTimer by hand, while extra threads stand
 * for the download thread. A worker blocked in a question gets free only through a tick that
 * answers it or through a raised stopCounter, so the tests wait for the request flag before they
 * tick or stop. The finish tests share one set of records and vary the run kind and the silent
 * flag.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>

#include "app/engine/ManagerTestSupport.h"
#include "core/CoreTestHelpers.h"
#include "core/Paths.h"
#include "core/YException.h"
#include "core/YFileStream.h"

namespace {

class QuarriosDialogsTest : public ManagerTest {
protected:
    // Asks on a worker thread (as the download thread does) and returns at once.
    void AskOnWorker(const std::string& message, int32_t defaultAnswer, std::atomic<int32_t>& answer)
    {
        // The message and the default are copied because the thread outlives this call. The answer
        // is held by reference, so the caller's atomic has to stay alive until the worker has
        // stored into it.
        workers.emplace_back([this, message, defaultAnswer, &answer] {
            answer = manager->ShowDialogOrLog(Y(message), false, Y("Yes"), Y("No"), Y("Cancel"), defaultAnswer);
        });
    }
    // ShowDialogOrLog raises questionRequest after it has stored the texts, the flags, the default
    // and the serial. Once this returns true, the next tick therefore finds a complete question.
    bool QuestionWaiting()
    {
        return Eventually([this] { return manager->questionRequest.load() != 0; });
    }
    void JoinWorkers()
    {
        for (std::thread& worker : workers)
            worker.join();
        // A joined thread cannot be joined again. Emptying the list lets a test join its workers
        // itself and TearDown call this once more without effect.
        workers.clear();
    }
    // A question that nobody answered keeps its worker polling, and the join would block for good.
    // The stop count comes first for that reason: above 0 it makes the worker return its default.
    // The base class is torn down last, because the workers still use the manager until they are
    // joined.
    void TearDown() override
    {
        if (manager)
            AtomicIncrementCounter(manager->downloadThread);  // never leave a worker waiting
        JoinWorkers();
        ManagerTest::TearDown();
    }

    std::vector<std::thread> workers;
};

TEST_F(QuarriosDialogsTest, OnTheGuiThreadTheBoxIsShownAtOnce)
{
    // A scriptedChoice of 0 means that no choice is queued, since the help and error branches of
    // ShowDialog return 1 without asking for one.
    struct Case {
        bool information;
        bool styled;
        std::string button1;
        std::string kind;
        int32_t scriptedChoice;
        int32_t answer;
    };
    // The second row has a button and still expects the help window: the information flag is
    // tested before the buttons. Without a button the message becomes an error box, styled or not.
    const Case cases[] = {
        {true, false, "", "help", 0, 1},      {true, false, "Yes", "help", 0, 1}, {false, false, "Yes", "choice", 3, 3},
        {false, true, "Yes", "choice", 3, 3}, {false, false, "", "error", 0, 1},  {false, true, "", "error", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + " " + c.button1 + (c.styled ? " styled" : ""));
        view.boxes.clear();
        if (c.scriptedChoice)
            view.choiceAnswers.push_back(c.scriptedChoice);
        // The default 2 differs from the expected answers 1 and 3, so a call that fell back to the
        // default would show up here.
        const int32_t answer = manager->ShowDialogOrLog(Y("Message"), c.styled, Y(c.button1), Y("No"), Y("Later"), 2,
                                                        c.information, Y("Some errors occurred"));
        EXPECT_EQ(answer, c.answer);
        ASSERT_EQ(view.boxes.size(), 1u);
        EXPECT_EQ(view.boxes[0].kind, c.kind);
        EXPECT_EQ(view.boxes[0].styled, c.styled) << "the box shows the message in the form it was given";
        EXPECT_EQ(view.boxes[0].content, "Message");
        // Only the information window carries the title; the other boxes show their own.
        EXPECT_EQ(view.boxes[0].title, c.kind == "help" ? "Some errors occurred" : "");
        // On the GUI thread the box opens inside the call, so the hand-off to the tick is never
        // used.
        EXPECT_EQ(manager->questionRequest.load(), 0);
    }

    // The file operations ask through the same road, without title or information window.
    view.boxes.clear();
    view.choiceAnswers.push_back(2);
    EXPECT_EQ(manager->fileOperations.AskQuestion(Y("<b>Replace?</b>"), true, Y("A"), Y("B"), Y("C"), 1), 2);
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].kind, "choice");
    EXPECT_TRUE(view.boxes[0].styled);
    // Only the boxes were cleared above. The button lists of the earlier choice cases are still
    // recorded, so the newest entry is the one to compare.
    EXPECT_EQ(view.choiceButtons.back(), "A|B|C");
}

TEST_F(QuarriosDialogsTest, TheTickAnswersAWorkerQuestion)
{
    // The start value -1 is neither the default 2 nor the scripted 3, so the final value tells
    // which way the worker returned.
    std::atomic<int32_t> answer{-1};
    AskOnWorker("Overwrite the preset?", 2, answer);
    ASSERT_TRUE(QuestionWaiting());
    // The choice has to be queued before the tick, because the box opens and is answered within
    // the OnTimer call.
    view.choiceAnswers.push_back(3);
    manager->OnTimer();
    // The worker empties the texts and lowers the request flag itself after it takes the answer.
    // Only after the join can the checks below rely on both.
    JoinWorkers();

    EXPECT_EQ(answer.load(), 3);
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].content, "Overwrite the preset?");
    EXPECT_EQ(view.choiceButtons[0], "Yes|No|Cancel");
    EXPECT_EQ(view.offGuiCalls.load(), 0);
    // The hand-off is empty again: a later tick shows nothing.
    EXPECT_TRUE(manager->questionTexts[0].IsEmpty());
    EXPECT_EQ(manager->questionRequest.load(), 0);
    manager->OnTimer();
    EXPECT_EQ(view.boxes.size(), 1u);
}

TEST_F(QuarriosDialogsTest, AStopWhileWaitingGivesTheDefaultAndTheQuestionIsNotShown)
{
    std::atomic<int32_t> answer{-1};
    AskOnWorker("Overwrite the preset?", 2, answer);
    ASSERT_TRUE(QuestionWaiting());
    // No tick has run yet, so no answer exists. The worker finds the stop in its loop, withdraws
    // the request and returns the default 2, and the tick further down has nothing to show.
    AtomicIncrementCounter(manager->downloadThread);
    JoinWorkers();

    EXPECT_EQ(answer.load(), 2);
    manager->OnTimer();
    EXPECT_TRUE(view.boxes.empty());
}

TEST_F(QuarriosDialogsTest, ABoxThatCannotBeShownLeavesNoWorkerWaiting)
{
    std::atomic<int32_t> answer{-1};
    AskOnWorker("Overwrite the preset?", 2, answer);
    ASSERT_TRUE(QuestionWaiting());
    // The exception leaves the choice box before any answer is returned and passes out of OnTimer
    // to the caller.
    view.whileChoiceOpen = [] { ThrowException(YString(u"Could not create the window.")); };

    EXPECT_EQ(coretest::ThrownMessage([&] { manager->OnTimer(); }), "Could not create the window.");
    // The test raises no stop of its own before this point, so the default must reach the worker
    // as a result of the failed tick. Polling with a limit turns a worker that still waits into a
    // failed check, where a join would hang.
    EXPECT_TRUE(Eventually([&] { return answer.load() != -1; }));
    EXPECT_EQ(answer.load(), 2);
}

TEST_F(QuarriosDialogsTest, SilentRunsOnlyLogTheQuestion)
{
    SilentRun = true;
    std::atomic<int32_t> answer{-1};
    AskOnWorker("Overwrite the preset?", 2, answer);
    // No tick is needed for this join: the silent branch logs and returns the default before the
    // thread check and the hand-off.
    JoinWorkers();

    EXPECT_EQ(answer.load(), 2);
    EXPECT_EQ(manager->questionRequest.load(), 0);
    int32_t logged = 0;
    for (const std::string& line : log.Get())
        if (line.find("Dialog not shown in silent mode: ") != std::string::npos) {
            EXPECT_EQ(line, "Dialog not shown in silent mode: Overwrite the preset?");
            ++logged;
        }
    EXPECT_EQ(logged, 1);
    EXPECT_TRUE(view.boxes.empty());
}

// Runs two questions through one hand-off so that the answer to the first arrives while the second
// is waiting. The second worker compares answeredSerial with its own serial, which is one higher,
// and must not accept the answer 1 that was given to the first.
TEST_F(QuarriosDialogsTest, AnOldAnswerIsNeverTakenForANewQuestion)
{
    std::atomic<int32_t> first{-1};
    std::atomic<int32_t> second{-1};
    AskOnWorker("First?", 2, first);
    ASSERT_TRUE(QuestionWaiting());
    // While the first box is open, its worker gives up and a new worker asks the next question;
    // then the user answers the first box.
    view.whileChoiceOpen = [&] {
        // This runs on the test thread inside OnTimer, while the first box counts as open. The
        // stop makes the first worker return its default 2 without waiting for the box.
        AtomicIncrementCounter(manager->downloadThread);
        JoinWorkers();
        // With the count still above 0 the second worker would return its default 3 at once
        // instead of waiting.
        manager->downloadThread.stopCounter = 0;
        AskOnWorker("Second?", 3, second);
        ASSERT_TRUE(QuestionWaiting());
    };
    // The values keep the outcomes apart: the second worker would return 1 for the stale answer, 3
    // for its default and 2 for its own answer.
    view.choiceAnswers = {1, 2};
    manager->OnTimer();  // shows "First?" and stores its answer 1

    EXPECT_EQ(first.load(), 2);
    // The stale answer is there, but the second worker keeps waiting for its own: it goes on
    // polling (each poll sleeps on the fake clock) instead of returning.
    const int64_t answeredAt = now.load();
    // The worker sleeps 50 milliseconds per poll, so an advance of more than 100 means that it has
    // looked at the stale answer and gone on. If it did take that answer, the second condition
    // ends the wait early and the next check fails.
    ASSERT_TRUE(Eventually([&] { return now.load() > answeredAt + 100 || second.load() != -1; }));
    EXPECT_EQ(second.load(), -1);

    manager->OnTimer();  // shows "Second?", answered 2
    JoinWorkers();
    EXPECT_EQ(second.load(), 2);
    ASSERT_EQ(view.boxes.size(), 2u);
    EXPECT_EQ(view.boxes[0].content, "First?");
    EXPECT_EQ(view.boxes[1].content, "Second?");
}

// The parameter is the value of SilentRun: false for a run with a window, true for a silent one.
class AbortedOperationTest : public QuarriosDialogsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AbortedOperationTest, CancelsTheRunAndHandsTheFailureOn)
{
    const bool silent = GetParam();
    SilentRun = silent;
    // This item is an update from 1.0 to 2.0, so the abort must put 1.0 back. The second item was
    // never installed and has no version to return to, so it keeps 3.0 and only loses its request.
    PackageItem& installed = AddItem("A");
    installed.Installed = true;
    installed.InstallRequested = true;
    installed.DownloadRequested = true;
    installed.InstalledPackageVersion = Y("1.0");
    installed.Version = Y("2.0");
    installed.HeldBack = true;
    PackageItem& fresh = AddItem("B");
    fresh.InstallRequested = true;
    fresh.Version = Y("3.0");
    manager->FailedAttempts = 3;
    manager->EnableControlsPending = 1;
    // Both lists, the attempt count and the pending flag start out non-empty, so the checks below
    // prove that the abort clears them and not merely that they were never set.
    manager->fileOperations.FilesNotRemoved.Add(Y("/x/a.so"));
    manager->fileOperations.FilesNotInstalled.Add(Y("/x/b.so"));

    manager->ReportOperationAborted(Y("Cannot download the file."));

    EXPECT_TRUE(log.Contains("  Package operation aborted: Cannot download the file."));
    EXPECT_EQ(U(installed.Version), "1.0");
    EXPECT_EQ(U(fresh.Version), "3.0");
    for (PackageItem* item : {&installed, &fresh}) {
        EXPECT_FALSE(item->InstallRequested);
        EXPECT_FALSE(item->DownloadRequested);
        EXPECT_FALSE(item->HeldBack);
    }
    EXPECT_EQ(manager->FailedAttempts, 0);
    EXPECT_EQ(manager->EnableControlsPending.load(), 0);
    EXPECT_TRUE(manager->fileOperations.FilesNotRemoved.IsEmpty());
    EXPECT_TRUE(manager->fileOperations.FilesNotInstalled.IsEmpty());
    if (silent) {
        // A silent run ends inside the call: exit code 1, saved state and a raised stop. With a
        // window the thread goes on, and the message waits in failureText for the tick, announced
        // by failureReportPending.
        EXPECT_EQ(SilentExitCode.load(), 1);
        EXPECT_TRUE(manager->downloadThread.IsStopRequested());
        EXPECT_EQ(manager->failureReportPending.load(), 0);
        EXPECT_TRUE(YFile::Exists(manager->packageSettingsPath));
    } else {
        EXPECT_EQ(SilentExitCode.load(), 0);
        EXPECT_FALSE(manager->downloadThread.IsStopRequested());
        EXPECT_EQ(manager->failureReportPending.load(), 1);
        EXPECT_EQ(U(manager->failureText), "Cannot download the file.");
    }
}

INSTANTIATE_TEST_SUITE_P(WindowAndSilent, AbortedOperationTest, ::testing::Bool());

// An update that failed leaves the installed version's state as it was: the plug-in shows the
// installed version again, and the package counts as downloaded exactly when the installed
// version's package and trusted MD5 list are at hand (the failed attempts cleared the mark).
TEST_F(QuarriosDialogsTest, AnAbortedUpdateRestoresTheInstalledVersionsState)
{
    SilentRun = true;
    struct Case {
        const char* name;
        bool packagePresent;
    };
    // Both cases run on one manager, so each uses its own name. The item of the first case has
    // lost its request by the time of the second abort and is not restored again.
    for (const Case& c : {Case{"Kept", true}, Case{"Gone", false}}) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        PluginRecord& record = AddRecord(name);
        PackageItem& item = AddItem(name);
        // The shown version goes back only if the item has a record, carries the flag "global" and
        // bears the record's name. These three assignments meet that condition.
        item.Plugin = &record;
        item.PluginName = Y(name);
        item.Flags = Y("global");
        item.Installed = true;
        item.InstallRequested = true;
        item.InstalledPackageVersion = Y("1.0.0");
        item.Version = Y("2.0.0");
        item.Downloaded = false;
        record.Installed = true;
        record.SetVersion(Y("2.0.0"));
        if (c.packagePresent) {
            // The name is built for the installed version 1.0.0, not for the 2.0.0 the item holds
            // at this moment, because the abort looks for the package after it has put the old
            // version back.
            const YString fileName = item.GetPackageFileName(Y("1.0.0"));
            const YString folder = JoinPath(UserDataFolder, item.Path);
            YFile::CreatePath(folder);
            // The package and its list are created empty. Their presence is enough for the item to
            // count as downloaded here.
            YFileStream(JoinPath(folder, fileName), YFileStream::OpenCreate).CloseChecked();
            const YString list = Md5ListPath(true, JoinPath(item.Path, fileName + Y(".md5")));
            YFile::CreatePath(GetFolderPart(list));
            YFileStream(list, YFileStream::OpenCreate).CloseChecked();
        }

        manager->ReportOperationAborted(Y("MD5 mismatch detected, retrying."));

        EXPECT_EQ(U(item.Version), "1.0.0");
        // The record shows the version in a shorter form: 1.0.0 on the item reads 1.0 here.
        EXPECT_EQ(U(record.Version), "1.0");
        EXPECT_EQ(item.Downloaded, c.packagePresent);
        // The mark is also kept as text in the state element, which has to agree with the field.
        EXPECT_EQ(U(item.StateElement->GetAttributeText("Downloaded")), c.packagePresent ? "1" : "0");
    }
}

// The records of a run as the finish report finds them.
struct FinishRecords {
    PluginRecord* install;    // tile, asks for installation
    PluginRecord* uninstall;  // tile, asks for uninstallation
    PluginRecord* hidden;     // no tile, installed, no request
    PluginRecord* changed;    // tile, an unfinished version change
};

class FinishPackageRunTest : public QuarriosDialogsTest {
protected:
    FinishRecords MakeRecords()
    {
        // The manager's list owns the records through unique pointers, so these plain pointers
        // stay valid while more records are added. The order of creation is also the order in
        // which the report walks the records, and the tile checks rely on it.
        FinishRecords r{&AddRecord("Install"), &AddRecord("Uninstall"), &AddRecord("Hidden"), &AddRecord("Changed")};
        r.install->InstallRequested = true;
        r.uninstall->Installed = true;
        r.uninstall->UninstallRequested = true;
        r.uninstall->ManualVersion = Y("1.2");
        r.hidden->Installed = true;
        r.changed->Installed = true;
        r.changed->VersionChangePending = true;
        r.changed->PreviousVersion = Y("1.0");
        r.changed->PreviousManualVersion = Y("1.0");
        // HasTile then answers false for this record, which separates the steps that need a tile
        // from those that do not.
        view.withoutTile.push_back(r.hidden);
        return r;
    }
};

// The parameter is the value of pluginJobMode with which the report starts.
class FinishWithWindowTest : public FinishPackageRunTest, public ::testing::WithParamInterface<int> {};

TEST_P(FinishWithWindowTest, TheReportSettlesTheRecordsByRunKind)
{
    const uint8_t kind = static_cast<uint8_t>(GetParam());
    const FinishRecords r = MakeRecords();
    // One format is switched off so that the stored flags can be told apart: 1 for VST and 0 for
    // VST3.
    view.options["VST3"] = false;
    manager->pluginJobMode = kind;
    manager->finishReportPending = 1;
    manager->EnableControlsPending = 1;

    manager->FinishPackageRun();

    EXPECT_EQ(manager->finishReportPending.load(), 0);
    EXPECT_EQ(manager->pluginJobMode.load(), 0);
    EXPECT_EQ(manager->EnableControlsPending.load(), 0);
    // This holds for an uninstall run too: the report tests a tile's installation request before
    // it looks at kind 2, so the record ends as installed.
    EXPECT_TRUE(r.install->Installed && !r.install->InstallRequested);
    EXPECT_FALSE(r.uninstall->Installed || r.uninstall->UninstallRequested);
    EXPECT_TRUE(r.uninstall->ManualVersion.IsEmpty());
    EXPECT_FALSE(r.changed->VersionChangePending);
    EXPECT_TRUE(r.changed->PreviousVersion.IsEmpty());
    // An uninstall run leaves every record without an installation request uninstalled,
    // with or without a tile, and deselects the tiles.
    EXPECT_EQ(r.hidden->Installed, kind != 2);
    EXPECT_EQ(r.changed->Installed, kind != 2);
    if (kind == 2) {
        EXPECT_EQ(view.tileCalls.size(), 9u);  // deselect, unselected look, click; 3 tiles
        // The three calls for one tile come together, so entries 0 to 2 all belong to the record
        // created first.
        EXPECT_EQ(view.tileCalls[0], "deselect Install");
        EXPECT_EQ(view.tileCalls[2], "click Install");
    } else {
        EXPECT_TRUE(view.tileCalls.empty());
    }
    // Only an install/change run ends with the success box and status.
    std::vector<std::string> kinds;
    // Collecting the kinds instead of a count also catches a box of the wrong type or an extra one
    // after the success message.
    for (const RecordingView::Box& box : view.boxes)
        kinds.push_back(box.kind);
    if (kind == 1) {
        ASSERT_EQ(kinds, std::vector<std::string>{"informationOk"});
        EXPECT_EQ(view.boxes[0].content, "Install/change of selected plugins finished successfully.");
        ProgressState& progress = GetProgressState();
        ScopedLock hold(progress.ProgressLock);
        // The status text ends with a space that the text in the box does not have.
        EXPECT_EQ(U(progress.StatusText), "Install/change of selected plugins finished successfully. ");
    } else {
        EXPECT_TRUE(kinds.empty());
    }
    EXPECT_EQ(manager->formatVst, 1);
    EXPECT_EQ(manager->formatVst3, 0);
    EXPECT_TRUE(view.enabledControls["installChangeButton"]);
    EXPECT_GE(view.refreshes, 1);
    EXPECT_TRUE(YFile::Exists(manager->pluginSettingsPath));
    EXPECT_FALSE(manager->downloadThread.IsStopRequested());
}

// Kind 3 stands for a run that is neither 1 nor 2: requests are settled and controls enabled, but
// no tile is deselected and no success box appears.
INSTANTIATE_TEST_SUITE_P(RunKinds, FinishWithWindowTest, ::testing::Values(1, 2, 3));

// Every tile becomes selectable again; without the servers, a plug-in whose package is not on
// disk cannot be chosen.
TEST_F(FinishPackageRunTest, OfflineTilesStaySelectableOnlyWithTheirPackages)
{
    const FinishRecords r = MakeRecords();
    PackageItem& missing = AddItem("Install");
    // No package is created for this item, so CheckDownloaded fails and the offline pass has to
    // lock the tile of its record.
    missing.Plugin = r.install;
    offlineMode = true;
    manager->pluginJobMode = 1;

    manager->FinishPackageRun();

    // The first three entries come from the loop over the records, which skips the one without a
    // tile. The last comes from the offline pass, which must run afterwards: the later call
    // decides, so Install ends up not selectable.
    std::vector<std::pair<PluginRecord*, bool>> expected{
        {r.install, true}, {r.uninstall, true}, {r.changed, true}, {r.install, false}};
    EXPECT_EQ(view.selectableTiles, expected);
}

TEST_F(FinishPackageRunTest, TheWorkerOnlyRaisesTheFlagAndTheTickRunsTheReportOnce)
{
    const FinishRecords r = MakeRecords();
    manager->pluginJobMode = 1;
    std::thread([this] { manager->FinishPackageRun(); }).join();

    EXPECT_EQ(view.offGuiCalls.load(), 0);
    EXPECT_EQ(manager->finishReportPending.load(), 1);
    // The worker's call must leave the requests and the run kind alone, because the report in the
    // tick still reads both. With the kind already at 0 the success box would be missing.
    EXPECT_TRUE(r.install->InstallRequested);
    EXPECT_EQ(manager->pluginJobMode.load(), 1);

    manager->OnTimer();
    // The first tick clears finishReportPending as it runs the report, so this second one must not
    // add another box.
    manager->OnTimer();
    EXPECT_TRUE(r.install->Installed);
    EXPECT_EQ(manager->finishReportPending.load(), 0);
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].kind, "informationOk");
}

class FinishSilentTest : public FinishPackageRunTest, public ::testing::WithParamInterface<int> {};

TEST_P(FinishSilentTest, TheRunEndsOrGoesOnToTheInstallPhase)
{
    const uint8_t kind = static_cast<uint8_t>(GetParam());
    SilentRun = true;
    const FinishRecords r = MakeRecords();
    manager->pluginJobMode = kind;
    // In a silent run the worker does the whole report itself. With a window the same call would
    // only raise the flag and leave the records as they were.
    std::thread([this] { manager->FinishPackageRun(); }).join();

    EXPECT_TRUE(r.install->Installed && !r.install->InstallRequested);
    EXPECT_FALSE(r.uninstall->Installed || r.uninstall->UninstallRequested);
    EXPECT_TRUE(r.uninstall->ManualVersion.IsEmpty());
    // Records without a tile are left as they are in a silent run.
    EXPECT_TRUE(r.hidden->Installed);
    EXPECT_TRUE(YFile::Exists(manager->packageSettingsPath));
    EXPECT_TRUE(view.boxes.empty());
    // Either way the silent run stops: a run of kind 4 first plans its install/change
    // phase, which finds nothing to do here and ends the run itself.
    EXPECT_TRUE(manager->downloadThread.IsStopRequested());
    // The report reads the kind before it resets it to 0, and only 4 leads on to InstallChange. No
    // package items exist here, so that phase logs this line, and kinds 1 and 2 never reach it.
    EXPECT_EQ(log.Contains("Install/change: Nothing new to install / change."), kind == 4);
}

INSTANTIATE_TEST_SUITE_P(RunKinds, FinishSilentTest, ::testing::Values(1, 2, 4));

TEST_F(QuarriosDialogsTest, ActionControlsAreSwitchedAsOneGroup)
{
    auto group = [](std::initializer_list<const char*> names, bool on) {
        std::map<std::string, bool> result;
        for (const char* name : names)
            result[name] = on;
        return result;
    };
    // Insert keeps the value already present for a name that occurs twice. The groups joined here
    // share no name, so nothing is hidden.
    auto join = [](std::map<std::string, bool> a, const std::map<std::string, bool>& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    const auto action = [&](bool on) {
        return group({"installChangeButton", "repairButton", "uninstallAllButton", "clearPackagesButton", "gpuCheck"},
                     on);
    };
    const auto settings = [&](bool on) {
        return group({"vstFolderSelector", "vst3FolderSelector", "vstCheck", "vst3Check", "aaxCheck"}, on);
    };
    const auto offlinePanel = group({"offInstallerPcCheck", "offInstallerMacCheck", "offlinePluginsButton",
                                     "offAllVersionsCheck", "offlineFolderSelector"},
                                    true);
    struct Case {
        bool enable;
        bool offlineJob;
        bool offline;
        std::map<std::string, bool> expected;
    };
    // The maps must match exactly, so a control that is switched without need fails as surely as a
    // forgotten one. Enabling while offline leaves offlineDataButton untouched, and disabling
    // while offline switches both data buttons off. The offline job returns before it reaches the
    // data buttons, the folder selectors and the format checks.
    const Case cases[] = {
        {true, false, false, join(join(action(true), settings(true)), group({"offlineDataButton"}, true))},
        {false, false, false, join(join(action(false), settings(false)), group({"offlineDataButton"}, false))},
        {true, false, true, join(join(action(true), settings(true)), group({"loadOfflineDataButton"}, true))},
        {false, false, true,
         join(join(action(false), settings(false)), group({"offlineDataButton", "loadOfflineDataButton"}, false))},
        {true, true, false, join(action(true), offlinePanel)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.enable) + std::to_string(c.offlineJob) + std::to_string(c.offline));
        // Each case must see only its own calls, because entries left from the previous case would
        // break the exact comparison.
        view.enabledControls.clear();
        offlineMode = c.offline;
        manager->EnableActionControls(c.enable ? ActionControls::Enabled : ActionControls::Disabled, c.offlineJob);
        EXPECT_EQ(view.enabledControls, c.expected);
    }

    // From another thread nothing is touched: the tick is asked to enable the controls.
    view.enabledControls.clear();
    offlineMode = false;
    // Only the wish to enable crosses the threads: the flag carries neither the offlineJob
    // argument nor a request to disable. The tick therefore works out the rest from the manager's
    // own state.
    std::thread([this] { manager->EnableActionControls(ActionControls::Enabled, false); }).join();
    EXPECT_EQ(view.offGuiCalls.load(), 0);
    EXPECT_EQ(manager->actionControlsPending.load(), 1);
    manager->OnTimer();
    // The first case applies because offlineMode is false here, as it is in that row.
    EXPECT_EQ(view.enabledControls, cases[0].expected);
}

}  // namespace
