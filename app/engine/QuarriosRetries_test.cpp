// The retry policy after failed transfers (on the manager's clock, never in real time), the
// add-on give-up, the offline versions and the package-cache tests of the download step.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/PackageItem.h"
#include "app/engine/Quarrios.h"
#include "app/engine/QuarriosRetries.h"
#include "core/YException.h"
#include "core/YLock.h"
#include "io/ProgressState.h"
#include "text/YElement.h"

namespace {

// An add-on item as the add-on branches see it: not a package, named, with a download address.
class TestAddon : public InstallItem {
public:
    // NoteFailedAttempt casts Owner straight to Quarrios when it gives an add-on up, so the tests
    // pass the manager as owner.
    TestAddon(QuarriosCatalog* owner, YElement* definition, YElement* state) : InstallItem(owner, definition, state) {}
    YString GetName() const override { return YString("Bass Pack"); }
    YString GetServerPath() const override { return YString("/addons/v2/BassPack.ykestrumpack"); }
    // NoteFailedAttempt ends with one StoreState call whether or not it gives up, so the counter
    // equals the number of failures noted.
    void StoreState() override { ++stores; }
    int stores = 0;
};

class RetriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SilentRun is shared by the whole process and one test turns it on, so every test starts
        // from false and TearDown puts the saved value back.
        SilentRun = false;
        manager = std::make_unique<Quarrios>();
        // Virtual time: every sleep moves the clock on and is recorded.
        manager->clock.now = [this] { return now; };
        // WaitUnlessStopped sleeps at most 100 ms at a time and looks for a stop request before
        // each step. A stop raised in here therefore ends the wait before the next step, not
        // during the current one.
        manager->clock.sleep = [this](int64_t ms) {
            slept += ms;
            now += ms;
            if (stopAfter >= 0 && slept >= stopAfter)
                manager->downloadThread.stopCounter.store(1);
        };
        ResetProgress();
        YElement* packages = manager->installerDatabase.AddChild(YString("packages"));
        YElement* version = packages->AddChild(YString("package"));
        version->SetAttribute("version", YString("1.0"));
        // 3000000000 is above the largest signed 32-bit value, 2147483647, so a size cut to 32
        // bits on its way to DownloadDoneSize would show in the offline tests.
        version->SetAttribute("size", int64_t(3000000000));
        // The manager owns the item. The raw pointer kept in the fixture is valid only until
        // TearDown resets the manager.
        manager->packageItems.push_back(
            std::make_unique<PackageItem>(manager.get(), nullptr, manager->packageSettings.AddChild(YString("item")),
                                          packages, YString("VST_Foo"), YString("CVPKG/Foo"), YString()));
        item = manager->packageItems.back().get();
        // While DownloadingVersion is empty, a failure counts for this version: the offline test
        // expects the file name VST_Foo_1.0.pkgm and the 3000000000 bytes listed above.
        item->Version = YString("1.0");
        item->DownloadRequested = true;
        item->InstallRequested = true;
    }
    void TearDown() override
    {
        // The manager goes first, because its clock callbacks point into this fixture and because
        // whatever its destructor still writes to the shared state is then overwritten by the
        // lines below.
        manager.reset();
        ResetProgress();
        SilentRun = savedSilent;
        SilentExitCode = savedExitCode;
    }
    // The progress state outlives each test, so it is cleared both before and after. A status text
    // or abort request left behind would otherwise reach the next test.
    static void ResetProgress()
    {
        ProgressState& progress = GetProgressState();
        ScopedLock hold(progress.ProgressLock);
        progress.StatusText = YString();
        progress.ProgressValue = 0;
        progress.AbortRequested = false;
    }
    static std::string Status()
    {
        ProgressState& progress = GetProgressState();
        ScopedLock hold(progress.ProgressLock);
        return U(progress.StatusText);
    }
    // The wait of one failure, in virtual milliseconds.
    int64_t FailOnce(bool retryAllowed = true)
    {
        // The total in slept keeps growing over the whole test, so one failure's wait is the
        // difference before and after the call.
        const int64_t before = slept;
        manager->RetryOrGiveUp(item, YString("Cannot download the file."), retryAllowed);
        return slept - before;
    }

    CatalogTestEnvironment env;
    LogCapture log;
    // Read while the fixture is constructed, which is before SetUp changes the flag.
    bool savedSilent = SilentRun.load();
    int32_t savedExitCode = SilentExitCode.load();
    int64_t now = 1000;
    int64_t slept = 0;
    // A negative value turns the stop off; otherwise the stop request comes once the total slept
    // time reaches this many milliseconds.
    int64_t stopAfter = -1;
    std::unique_ptr<Quarrios> manager;
    PackageItem* item = nullptr;
};

TEST_F(RetriesTest, PackageGetsFiveAttemptsWithGrowingWaitsThenTheRunIsAborted)
{
    struct Failure {
        int attempt;         // the attempt the log announces next
        bool statusChanged;  // the status line shows the retry
        int64_t waitMs;
    };
    // Failure n announces attempt n + 1, touches the status line from n = 2 on and waits (n - 1) *
    // 1000 ms. The third failure, for example, announces attempt 4 and waits 2000 ms.
    const Failure failures[] = {{2, false, 0}, {3, true, 1000}, {4, true, 2000}, {5, true, 3000}};
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.attempt);
        // Both flags are raised again in each round, so the checks below prove that every failure
        // clears them and not just the first.
        item->DownloadActive = true;
        item->Downloaded = true;
        const std::string statusBefore = Status();
        EXPECT_EQ(FailOnce(), f.waitMs);
        EXPECT_TRUE(
            log.Contains("  Package VST_Foo failed, retrying (attempt " + std::to_string(f.attempt) + " of 5)."));
        const std::string expected =
            "Cannot download the file. Retrying, attempt " + std::to_string(f.attempt) + " of 5...";
        EXPECT_EQ(Status(), f.statusChanged ? expected : statusBefore);
        // The item stays pending for the next step, its file no longer counts as complete.
        EXPECT_TRUE(item->IsDownloadPending());
        EXPECT_FALSE(item->DownloadActive);
        EXPECT_FALSE(item->Downloaded);
    }
    // The fifth failure in a row gives up: no wait, every package cancelled, the failure reported.
    EXPECT_EQ(FailOnce(), 0);
    // The limit is tested before the retry line is written, so the failure that brings the counter
    // to 5 never announces another attempt.
    EXPECT_FALSE(log.Contains("attempt 6 of 5"));
    // The log names the package together with the cause.
    EXPECT_TRUE(log.Contains("  Package VST_Foo failed 5 times in a row, giving up: Cannot download the file."));
    EXPECT_TRUE(log.Contains("  Package operation aborted: Cannot download the file."));
    // RetryOrGiveUp leaves the counter at 5 on this branch, so the zero comes from
    // ReportOperationAborted. Without it the next transfer would start with its attempts used up.
    EXPECT_EQ(manager->FailedAttempts, 0);
    // NoteFailedAttempt withdraws the request of an add-on only; a package's request is withdrawn
    // by the abort.
    EXPECT_FALSE(item->DownloadRequested);
    EXPECT_EQ(manager->failureReportPending.load(), 1);
}

TEST_F(RetriesTest, FailureWithoutRetryAbortsAtOnceAndSilentRunExitsWithOne)
{
    SilentRun = true;
    // Starting from 0 shows that the 1 expected below was set by the abort.
    SilentExitCode = 0;
    EXPECT_EQ(FailOnce(false), 0);
    EXPECT_FALSE(log.Contains("retrying"));
    EXPECT_FALSE(item->DownloadRequested);
    EXPECT_EQ(SilentExitCode.load(), 1);
    EXPECT_TRUE(manager->downloadThread.IsStopRequested());
}

TEST_F(RetriesTest, StopRequestEndsTheRetryWaitEarly)
{
    manager->FailedAttempts = 3;  // the next wait would be 3 s
    // The failure raises the counter to 4, which asks for (4 - 1) * 1000 = 3000 ms. Two steps of
    // 100 ms reach 200, the stop is raised, and the check before the third step returns.
    stopAfter = 200;
    EXPECT_EQ(FailOnce(), 200);
}

TEST_F(RetriesTest, OfflineDataGetTenAttemptsThenTheVersionIsLeftOut)
{
    // Any value other than 0 selects the offline branch, which has its own limit and waits: the
    // nth failure waits n * 1000 ms, and the first one already waits a second.
    manager->offlineDataMode = 2;
    item->InstallRequested = false;
    item->QueuedVersions.Add(YString("0.9"));
    item->DownloadTotalSize = 4000000000.0;
    for (int failure = 1; failure <= 9; ++failure) {
        SCOPED_TRACE(failure);
        EXPECT_EQ(FailOnce(true), failure * 1000);
        // The version in work must not change before the limit is reached; an early
        // NextOfflineVersion would put 0.9 here.
        EXPECT_EQ(item->DownloadingVersion, YString());
    }
    EXPECT_EQ(FailOnce(false), 0);  // the retry flag plays no part while offline data are made
    EXPECT_TRUE(log.Contains("  Package VST_Foo failed 10 times in a row, it is left out of the offline data."));
    EXPECT_EQ(manager->FailedAttempts, 0);
    ASSERT_EQ(manager->OfflineFailedPackages.GetCount(), 1);
    EXPECT_EQ(manager->OfflineFailedPackages[0], YString("VST_Foo_1.0.pkgm"));
    // On to the next offline version; the failed one counts as done for the progress (64-bit size).
    EXPECT_EQ(item->DownloadingVersion, YString("0.9"));
    EXPECT_TRUE(item->DownloadRequested);
    EXPECT_FALSE(item->InstallRequested);
    EXPECT_DOUBLE_EQ(item->DownloadDoneSize, 3000000000.0);
    // The offline branch returns without calling ReportOperationAborted, so one package left out
    // neither stops the run nor reports a failure.
    EXPECT_EQ(manager->failureReportPending.load(), 0);
}

TEST_F(RetriesTest, NextOfflineVersion)
{
    struct Case {
        const char* name;
        const char* inWork;  // DownloadingVersion
        bool queued;
        bool cancelled;
        double done;       // DownloadDoneSize afterwards
        const char* next;  // DownloadingVersion afterwards
        bool pending;
    };
    // Version 1.0 adds its listed 3000000000 bytes to the done size. Version 7.7 has no entry in
    // the definition, so VersionSize, 1234, is added instead.
    const Case cases[] = {
        {"next queued version", "", true, false, 3000000000.0, "0.9", true},
        {"unknown version counts the default size", "7.7", true, false, 1234.0, "0.9", true},
        {"cancelled run queues nothing", "", true, true, 3000000000.0, "", false},
        {"last version ends the downloads", "", false, false, 3000000000.0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        item->DownloadingVersion = Y(c.inWork);
        item->QueuedVersions.Free();
        if (c.queued)
            item->QueuedVersions.Add(YString("0.9"));
        item->DownloadTotalSize = 9000000000.0;
        item->DownloadDoneSize = 0;
        item->VersionSize = 1234;
        item->DownloadRequested = true;
        // A count other than 0 shows the difference: it is cleared only when another version
        // follows, so that version starts with a fresh count, and stays 2 when the downloads end.
        item->FailureCount = 2;
        manager->OfflineCancel = c.cancelled;
        item->NextOfflineVersion();
        EXPECT_DOUBLE_EQ(item->DownloadDoneSize, c.done);
        EXPECT_EQ(item->DownloadingVersion, Y(c.next));
        EXPECT_EQ(item->DownloadRequested, c.pending);
        EXPECT_EQ(item->FailureCount, c.pending ? 0 : 2);
        EXPECT_EQ(item->StateElement->GetAttributeText("Download"), YString(c.pending ? "1" : "0"))
            << "the state is stored";
    }
    // The last case leaves a total of 9000000000 and a done size of 3000000000, so both zeros
    // below are real changes.
    item->ClearOfflineVersions();
    EXPECT_TRUE(item->QueuedVersions.IsEmpty());
    EXPECT_EQ(item->DownloadTotalSize, 0);
    EXPECT_EQ(item->DownloadDoneSize, 0);
    EXPECT_EQ(item->DownloadingVersion, YString());
}

TEST_F(RetriesTest, AddonGivesUpAtItsThirdFailure)
{
    YElement definition;
    definition.AddChild(YString("file"))->SetAttribute("url", YString("/addons/v2/BassPack-samples.zip"));
    // Only children named "file" are collected. This one has a url as well and must still stay out
    // of the list.
    definition.AddChild(YString("note"))->SetAttribute("url", YString("/ignored.bin"));
    definition.AddChild(YString("file"))->SetAttribute("url", YString("https://cdn.example/x/BassPack-extra.bin"));
    YElement chosen;
    for (const bool finished : {false, true}) {
        SCOPED_TRACE(finished);
        TestAddon addon(manager.get(), &definition, nullptr);
        // Both rounds share one manager, so the names collected in the first round are dropped
        // before the second.
        manager->OfflineFailedPackages.Free();
        // The captured log also grows over both rounds. Searching from this position keeps the
        // first round's give-up line from satisfying the second round's check.
        const size_t logStart = log.Get().size();
        const auto loggedNow = [&](const std::string& text) {
            const std::vector<std::string> lines = log.Get();
            return std::find(lines.begin() + static_cast<std::ptrdiff_t>(logStart), lines.end(), text) != lines.end();
        };
        addon.DownloadRequested = true;
        // A set InstallRequested marks the add-on as finished, and giving up then skips
        // AddAddonToOfflineFailures.
        addon.InstallRequested = finished;
        addon.ChosenVersion = &chosen;
        for (int failure = 1; failure <= 2; ++failure) {
            addon.DownloadActive = true;
            addon.Downloaded = true;
            addon.NoteFailedAttempt();
            EXPECT_FALSE(addon.DownloadActive);
            EXPECT_FALSE(addon.Downloaded);
            EXPECT_TRUE(addon.DownloadRequested);
            EXPECT_EQ(addon.stores, failure);
        }
        EXPECT_FALSE(loggedNow("  Addon Bass Pack failed 2 times, giving up."));
        // The count before this failure is 2, which meets the limit; the two earlier calls saw 0
        // and 1.
        addon.NoteFailedAttempt();
        EXPECT_TRUE(loggedNow("  Addon Bass Pack failed 3 times, giving up."));
        EXPECT_FALSE(addon.DownloadRequested);
        EXPECT_EQ(addon.stores, 3);
        if (finished) {
            // Already finished in this run: nothing is left out of the offline data.
            EXPECT_TRUE(manager->OfflineFailedPackages.IsEmpty());
            EXPECT_EQ(addon.ChosenVersion, &chosen);
        } else {
            // The add-on's own file comes first, then its file elements in document order, each
            // cut down to the name after the last slash.
            ASSERT_EQ(manager->OfflineFailedPackages.GetCount(), 3);
            EXPECT_EQ(manager->OfflineFailedPackages[0], YString("BassPack.ykestrumpack"));
            EXPECT_EQ(manager->OfflineFailedPackages[1], YString("BassPack-samples.zip"));
            EXPECT_EQ(manager->OfflineFailedPackages[2], YString("BassPack-extra.bin"));
            EXPECT_EQ(addon.ChosenVersion, nullptr);
            EXPECT_TRUE(addon.InstallRequested);
        }
    }
}

TEST_F(RetriesTest, AddonFileElementWithoutUrlIsAnError)
{
    YElement definition;
    definition.AddChild(YString("file"));
    TestAddon addon(manager.get(), &definition, nullptr);
    // The url is read with GetRequiredAttribute, and its exception passes through to the caller
    // instead of the element being skipped.
    EXPECT_THROW(manager->AddAddonToOfflineFailures(&addon), YException);
}

TEST_F(RetriesTest, VerifiedInThisRunOnlyForTheSameFileAtItsListedSize)
{
    const std::string path = env.temp.Write("user-data/CVPKG/Foo/VST_Foo_1.0.pkgm", std::string(100, 'x'));
    struct Case {
        const char* name;
        std::string verified;
        int64_t expected;
        bool result;
    };
    std::string upper = path;
    // The name is 11 characters long and its replacement has the same length, so the two paths
    // differ in letter case only. The size is read from the path argument, not from VerifiedPath,
    // so this spelling need not exist on disk.
    upper.replace(upper.find("VST_Foo_1.0"), 11, "vst_foo_1.0");
    const Case cases[] = {
        {"same path, listed size", path, 100, true}, {"path in another letter case", upper, 100, true},
        {"one byte more on disk", path, 99, false},  {"no list size", path, 0, false},
        {"nothing verified", "", 100, false},        {"another file", path + ".old", 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        item->VerifiedPath = Y(c.verified);
        item->ExpectedSize = c.expected;
        EXPECT_EQ(IsVerifiedInThisRun(*manager, item, Y(path)), c.result);
    }
    EXPECT_TRUE(log.Contains("  " + path + " was verified in this run, not checked again."));
    // Path and expected size pass the first tests here, so the result depends on the size of a
    // missing file, which reads as -1 and not 100.
    item->VerifiedPath = Y(env.userData + "/missing.pkgm");
    item->ExpectedSize = 100;
    EXPECT_FALSE(IsVerifiedInThisRun(*manager, item, Y(env.userData + "/missing.pkgm")));
}

TEST_F(RetriesTest, Md5ListFileNeedsPackageFileTrustedListAndASafeFolder)
{
    struct Case {
        const char* folder;
        bool safe;
    };
    // "^.." is refused and "^Presets/A" accepted, so a leading caret alone does not decide the
    // result.
    const Case cases[] = {
        {"", false},   {".", false},   {"..", false},  {"^..", false},       {"a/../..", false}, {" .. /x", false},
        {"/x", false}, {"\\x", false}, {"C:x", false}, {"^Presets/A", true}, {"a/b", true},
    };
    // Where a folder that climbs out would lead: the files are there, and still do not count.
    env.temp.Write("VST_Foo_2.0.pkgm", "p");
    // For the folder "..", user-data/.. leads to the package file above and
    // machine-data/MD5/Packages/.. to this list. Both would be found, so only HasSafePath makes
    // the answer false.
    env.temp.Write("machine-data/MD5/VST_Foo_2.0.pkgm.md5", "l");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        item->Path = Y(c.folder);
        if (c.safe) {
            const std::string folder = c.folder;
            env.temp.Write("user-data/" + folder + "/VST_Foo_2.0.pkgm", "p");
            // The package file alone is not enough: the MD5 list lies in a separate tree under
            // machine-data and is looked up only after the package file is found.
            EXPECT_FALSE(FindMd5ListFile(item, YString("2.0"))) << "no trusted list yet";
            env.temp.Write("machine-data/MD5/Packages/" + folder + "/VST_Foo_2.0.pkgm.md5", "l");
            EXPECT_TRUE(FindMd5ListFile(item, YString("2.0")));
            EXPECT_FALSE(FindMd5ListFile(item, YString("2.1")));
        } else {
            EXPECT_FALSE(FindMd5ListFile(item, YString("2.0")));
        }
    }
}

TEST_F(RetriesTest, OfflineCancelRequestLeavesTheRunAndStopsAVerification)
{
    manager->SetOfflineCancel(true);
    EXPECT_TRUE(manager->OfflineCancel.load());
    EXPECT_EQ(manager->offlineDataMode.load(), 2);
    {
        ProgressState& progress = GetProgressState();
        ScopedLock hold(progress.ProgressLock);
        EXPECT_TRUE(progress.AbortRequested);
        // Cleared by hand so that the last check can show that switching the cancel off does not
        // raise the abort request again.
        progress.AbortRequested = false;
    }
    manager->offlineDataMode = 0;
    // Switching off returns right after storing the flag. Switching on also sets the mode to 2, so
    // the 0 stored above would not survive if both ways ran the same steps.
    manager->SetOfflineCancel(false);
    EXPECT_FALSE(manager->OfflineCancel.load());
    EXPECT_EQ(manager->offlineDataMode.load(), 0);
    ProgressState& progress = GetProgressState();
    ScopedLock hold(progress.ProgressLock);
    EXPECT_FALSE(progress.AbortRequested);
}

}  // namespace
