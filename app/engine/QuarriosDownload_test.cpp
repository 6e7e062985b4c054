/*
 * Drives Quarrios::DownloadItems end to end against a local HTTPS test server and checks what the
 * user, the log, the item and the disk show afterwards. A fixture builds a manager with one
 * pending package, points the process-wide server address, offline and silent flags at test values
 * and restores them when the test ends. Tests put a package and its MD5 list on the server, often
 * add a fault or leftover files, and then run attempts until the item is no longer pending or the
 * run is aborted. The manager's clock is simulated, so retry waits can be compared as plain
 * numbers. The progress state is shared by the whole process and must be reset under its lock, or
 * a status of one case could be read in the next.
 */
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/DownloadFile.h"
#include "app/catalog/PackageItem.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/Quarrios.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YLock.h"
#include "io/ProgressState.h"
#include "io/YHttpClient.h"
#include "platform/FileSystem.h"
#include "testsupport/HttpsTestServer.h"
#include "testsupport/TestCa.h"
#include "testsupport/TestData.h"

namespace {

using testsupport::Fault;
using testsupport::HttpsTestServer;

// Equals the block size written into the lists, so multiples of it are the offsets at which a
// transfer can resume: 2 * MiB is the 2097152 seen in the expected Range headers.
constexpr int64_t MiB = 1048576;

// Folder, name and version here must agree with the item and the local paths built in SetUp;
// otherwise the manager asks the server for a file that was never added.
const std::string PackagePath = "/CVPKG/Vst_A/Vst_A_1.0.pkgm";
const std::string ListPath = PackagePath + ".md5";

// An MD5 list as the server keeps it: name, size, block size, one digest per 1 MiB block.
std::string MakeList(const std::string& payload, bool upperCase = false)
{
    // The size line and the number of digests have to fit each other, or ListFitsItsSize refuses
    // the list: 1048586 bytes need (1048586 - 1) / 1048576 + 1 = 2 digests.
    std::string list = "Vst_A_1.0.pkgm\n" + std::to_string(payload.size()) + "\n1048576\n";
    for (const std::string& digest : testsupport::BlockMd5Hex(payload))
        list += (upperCase ? testsupport::ToUpperAscii(digest) : digest) + "\n";
    return list;
}

// The identity of the file at the path as it stands now (empty when it cannot be read).
platform::FileIdentity IdentityNow(const std::string& path)
{
    platform::FileIdentity identity;
    platform::GetPathIdentity(path, identity);
    return identity;
}

// Flipping all bits guarantees that the byte differs from the original, whatever it was. The
// position must lie inside the string. The argument is a copy, so the caller's payload stays
// intact as the reference.
std::string Corrupted(std::string bytes, size_t at)
{
    bytes[at] = static_cast<char>(bytes[at] ^ 0xFF);
    return bytes;
}

// A manager with one package item "Vst_A" 1.0 in "CVPKG/Vst_A", the data folders in a fresh
// temporary folder, the download server pointed at the test server (trusted through the test
// CA, the process environment untouched), and the manager's clock replaced: every wait is
// recorded and passes at once.
class PackageDownloadTest : public ::testing::Test {
protected:
    // libcurl wants its global set-up done before other threads use it. This runs before the first
    // fixture, and with it the test server, is constructed.
    static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_DEFAULT); }

    void SetUp() override
    {
        // These values are global to the process; TearDown puts them back so that later tests in
        // the same program do not inherit this server or mode.
        savedServer = DownloadServerUrl;
        savedOffline = offlineMode.load();
        savedSilent = SilentRun.load();
        savedExitCode = SilentExitCode.load();
        DownloadServerUrl = Y(server.Url(""));
        offlineMode = false;
        SilentRun = false;
        SilentExitCode = 0;
        const std::string caFile = testsupport::TestCa::Shared().CaFile();
        // TransferPackage runs this hook on its client before the transfer starts. The path is
        // captured by value because the hook outlives this function.
        GetDownloadClientSetup() = [caFile](YHttpClient& client) {
            curl_easy_setopt(client.GetHandle(), CURLOPT_CAINFO, caFile.c_str());
        };
        ResetProgress();

        manager = std::make_unique<Quarrios>();
        // Waiting moves the simulated time forward by the same amount, so code that measures
        // elapsed time stays consistent with its own sleeps. Both functions use the fixture, which
        // is why the manager must be gone before the fixture is.
        manager->clock.now = [this] { return now.load(); };
        manager->clock.sleep = [this](int64_t milliseconds) {
            slept += milliseconds;
            now += milliseconds;
        };
        YElement* files = manager->installerDefinition.AddChild(YString("files"));
        files->SetAttribute("path", YString("CVPKG/Vst_A"));
        YElement* state =
            manager->packageSettings.GetOrAddSubItemWithAttribute(YString("item"), "name", YString("Vst_A"));
        // The manager owns the item; the raw pointer kept below is valid until TearDown resets the
        // manager.
        manager->packageItems.push_back(std::make_unique<PackageItem>(
            manager.get(), files, state, nullptr, YString("Vst_A"), YString("CVPKG/Vst_A"), YString()));
        item = manager->packageItems.back().get();
        // The version becomes part of the file name, Vst_A_1.0.pkgm. The request flag makes the
        // item pending, without which RunAttempts would not make a single call.
        item->Version = YString("1.0");
        item->DownloadRequested = true;

        localFile = env.userData + "/CVPKG/Vst_A/Vst_A_1.0.pkgm";
        localList = localFile + ".md5";
        trustedList = env.machineData + "/MD5/Packages/CVPKG/Vst_A/Vst_A_1.0.pkgm.md5";
    }

    void TearDown() override
    {
        // The manager goes first, while the clock values and the server it may still use exist;
        // the global hooks and settings are restored after that.
        manager.reset();
        SetCurrentItem(nullptr);
        GetDownloadClientSetup() = nullptr;
        DownloadServerUrl = savedServer;
        offlineMode = savedOffline;
        SilentRun = savedSilent;
        // An atomic cannot be assigned from another atomic, so the value is loaded explicitly.
        SilentExitCode = savedExitCode.load();
        ResetProgress();
    }

    // Returns the shared progress state to an idle bar with the full slice from 0 to 1. Without it
    // a status check could pass on text left by an earlier case.
    static void ResetProgress()
    {
        ProgressState& progress = GetProgressState();
        ScopedLock hold(progress.ProgressLock);
        progress.StatusText = YString();
        progress.ProgressValue = 0;
        progress.AbortRequested = false;
        progress.SliceStart = 0;
        progress.SliceEnd = 1;
    }

    // Returns a copy taken under the lock, so the result stays valid while other threads go on
    // changing the status.
    static std::string Status()
    {
        ProgressState& progress = GetProgressState();
        ScopedLock hold(progress.ProgressLock);
        return U(progress.StatusText);
    }

    // Puts a package and a list computed from the same bytes on the server, so the two always fit.
    // Calling it again with another payload replaces both.
    void Serve(const std::string& payload)
    {
        server.AddFile(PackagePath, payload);
        server.AddFile(ListPath, MakeList(payload));
    }

    // Calls DownloadItems the way the download thread's step does, while the item is pending and
    // the thread is not asked to stop (at most limit times); returns the wait that followed each
    // attempt.
    std::vector<int64_t> RunAttempts(int limit = 10)
    {
        // The loop ends when the item is done or cancelled, when an abort raises the stop counter,
        // or at the limit. The number of waits returned is therefore also the number of attempts
        // made.
        std::vector<int64_t> waits;
        for (int i = 0; i < limit && item->DownloadRequested && manager->downloadThread.stopCounter.load() == 0; ++i) {
            // Cleared before each attempt, so an entry holds the sum of the sleeps of that attempt
            // alone.
            slept = 0;
            manager->DownloadItems(item);
            // Whatever the outcome, an attempt must leave no current item, the busy mark back at
            // its earlier 0 and no transfer marked as running.
            EXPECT_EQ(GetCurrentItem(), nullptr);
            EXPECT_EQ(manager->packageWorkBusy.load(), 0);
            EXPECT_EQ(manager->TransferRunning.load(), 0);
            waits.push_back(slept);
        }
        return waits;
    }

    std::vector<std::string> PackageRanges() const
    {
        // A request without a Range header asks for the whole file and is listed as "none"; an
        // empty result means that the package was not requested at all.
        std::vector<std::string> ranges;
        for (const testsupport::RecordedRequest& request : server.RequestsFor(PackagePath))
            ranges.push_back(request.HasHeader("Range") ? request.Header("Range") : "none");
        return ranges;
    }

    // The environment, log and server are declared before the manager, so they are constructed
    // earlier and destroyed later than it.
    CatalogTestEnvironment env;
    LogCapture log;
    HttpsTestServer server;
    std::unique_ptr<Quarrios> manager;
    PackageItem* item = nullptr;
    // Simulated milliseconds; sleeping adds to both counters, but RunAttempts clears only the
    // second.
    std::atomic<int64_t> now{1000};
    std::atomic<int64_t> slept{0};
    std::string localFile;
    std::string localList;
    std::string trustedList;

private:
    YString savedServer;
    bool savedOffline = false;
    bool savedSilent = false;
    std::atomic<int32_t> savedExitCode{0};
};

TEST_F(PackageDownloadTest, AFreshDownloadKeepsThePackageAndBothCopiesOfItsList)
{
    // 2.5 MiB is 2621440 bytes, which gives two full blocks and a half one, hence the three
    // digests expected below.
    const std::string payload = testsupport::PatternBytes(2 * MiB + MiB / 2, 1);
    Serve(payload);

    // A single zero means one attempt and no wait.
    EXPECT_EQ(RunAttempts(), std::vector<int64_t>{0});

    // Compared inside EXPECT_TRUE because EXPECT_EQ would print megabytes of binary data on a
    // mismatch.
    EXPECT_TRUE(testsupport::ReadFileBytes(localFile) == payload);
    EXPECT_EQ(testsupport::ReadFileBytes(localList), MakeList(payload));
    // The helper thread that writes this copy is joined before DownloadItems returns, so the file
    // can be read here without waiting.
    EXPECT_EQ(testsupport::ReadFileBytes(trustedList), MakeList(payload));
    EXPECT_EQ(PackageRanges(), std::vector<std::string>{"none"});
    EXPECT_FALSE(item->DownloadRequested);
    EXPECT_FALSE(item->DownloadActive);
    EXPECT_TRUE(item->Downloaded);
    EXPECT_EQ(U(item->VerifiedPath), localFile);
    // Written whole from its first byte: the installation may take the file as it stands.
    EXPECT_EQ(item->VerifiedWrite, IdentityNow(localFile));
    // Guards the comparison above: two empty identities would also be equal, but their size would
    // not match the payload.
    EXPECT_EQ(item->VerifiedWrite.size, static_cast<int64_t>(payload.size()));
    EXPECT_EQ(U(item->LocalFilePath), localFile);
    EXPECT_EQ(U(item->LocalFileName), "Vst_A_1.0.pkgm");
    EXPECT_EQ(item->ExpectedSize, static_cast<int64_t>(payload.size()));
    EXPECT_EQ(item->Md5Digests.GetCount(), 3);
    EXPECT_EQ(manager->pollingInterval.load(), 1);
    EXPECT_EQ(manager->progressBarEnableRequest.load(), 1);
    EXPECT_EQ(Status(), "Package Vst_A has been downloaded.");
    EXPECT_TRUE(log.Contains("\nSTARTING DOWNLOAD FOR ITEM Vst_A"));
    EXPECT_TRUE(log.Contains("  url " + server.Url(PackagePath)));
    EXPECT_TRUE(log.Contains("  info : Downloading security info for Vst_A..."));
    EXPECT_FALSE(log.Contains("Exception"));
}

// What an earlier run left at the local path decides what is kept and from where the transfer
// resumes; the result is always the source, byte for byte.
TEST_F(PackageDownloadTest, TheLocalFileKeepsExactlyItsVerifiedPrefix)
{
    // Exactly four blocks, 4194304 bytes, so the last block is a full one and the package ends on
    // a block boundary.
    const std::string payload = testsupport::PatternBytes(4 * MiB, 2);
    // One starting state of the local file and what must follow from it. An empty range list means
    // that the package is complete without any transfer.
    struct Case {
        const char* name;
        std::string local;
        bool fresh;
        std::vector<std::string> ranges;  // the package requests the server sees
        std::string logLine;
        std::string status;
        bool writtenWhole;  // the transfer wrote the whole file: its identity is kept
    };
    // Only an unbroken run of good blocks from the start counts. With 2.5 MiB on disk the half
    // block cannot match its digest, so 2097152 bytes stay. With byte 10 damaged nothing stays,
    // although the second block is intact. With 14 extra bytes the file is cut from 4194318 to
    // 4194304 and is complete at once. A fresh download discards even a perfect file.
    const std::vector<Case> cases = {
        {"cut mid-block",
         payload.substr(0, 2 * MiB + MiB / 2),
         false,
         {"bytes=2097152-"},
         "  only 2097152 bytes match the MD5 list, the rest is downloaded again",
         "Package Vst_A has been downloaded.",
         false},
        {"bad first block",
         Corrupted(payload.substr(0, 2 * MiB), 10),
         false,
         {"none"},
         "  only 0 bytes match the MD5 list, the rest is downloaded again",
         "Package Vst_A has been downloaded.",
         true},
        {"complete", payload, false, {}, "  finished!", "Download of Vst_A finished successfully", false},
        {"longer than the package",
         payload + "trailing bytes",
         false,
         {},
         "  only 4194304 bytes match the MD5 list, the rest is downloaded again",
         "Download of Vst_A finished successfully",
         false},
        {"complete but fresh download",
         payload,
         true,
         {"none"},
         "  url " + server.Url(PackagePath),
         "Package Vst_A has been downloaded.",
         true},
    };
    Serve(payload);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.ClearRequests();
        std::filesystem::create_directories(env.userData + "/CVPKG/Vst_A");
        {
            // The temporary stream is closed at the end of the statement, so all bytes are on disk
            // before the attempt looks at the file.
            std::ofstream(localFile, std::ios::binary | std::ios::trunc) << c.local;
        }
        item->DownloadRequested = true;
        item->FreshDownload = c.fresh;
        // The path left by the previous case could make InspectLocalFile accept the new file
        // without checking its blocks.
        item->VerifiedPath = YString();
        // A slice other than 0 to 1 shows that the resume offset is scaled into the item's own
        // share of the bar.
        item->ProgressStart = 0.2f;
        item->ProgressEnd = 0.6f;
        ResetProgress();

        EXPECT_EQ(RunAttempts(), std::vector<int64_t>{0});

        EXPECT_TRUE(testsupport::ReadFileBytes(localFile) == payload);
        EXPECT_EQ(PackageRanges(), c.ranges);
        EXPECT_TRUE(log.Contains(c.logLine));
        EXPECT_EQ(Status(), c.status);
        EXPECT_FALSE(item->FreshDownload);
        EXPECT_EQ(U(item->VerifiedPath), localFile);
        EXPECT_EQ(item->VerifiedWrite, c.writtenWhole ? IdentityNow(localFile) : platform::FileIdentity());
        // The emptiness test comes first because cases without a transfer have no first range to
        // read.
        if (!c.ranges.empty() && c.ranges[0] == "bytes=2097152-") {
            // Resumed halfway: the transfer's share of the bar starts halfway through the slice.
            ProgressState& progress = GetProgressState();
            ScopedLock hold(progress.ProgressLock);
            // 0.2 + (0.6 - 0.2) * 2097152 / 4194304 = 0.4, compared with a tolerance because the
            // terms are not exact as floats.
            EXPECT_FLOAT_EQ(progress.SliceStart, 0.4f);
            EXPECT_FLOAT_EQ(progress.SliceEnd, 0.6f);
            EXPECT_EQ(progress.ResumedBytes, 2.0 * MiB);
        }
    }
}

// The damage lies in the third block, so the first attempt leaves two verified blocks.
// ReportDownloadFailure sees the file grow from 0 to 2097152 bytes and clears the attempt count
// before RetryOrGiveUp adds this failure. The second attempt resumes at 2097152.
TEST_F(PackageDownloadTest, ACorruptedBlockCountsAsProgressAndTheNextAttemptCompletes)
{
    const std::string payload = testsupport::PatternBytes(3 * MiB + 12345, 3);
    Serve(payload);
    Fault corrupt = Fault::Corrupt(2 * MiB + 5);
    // The fault hits one request only; the resumed transfer then gets good data.
    corrupt.Times = 1;
    server.SetFault(PackagePath, corrupt);

    EXPECT_EQ(RunAttempts(), (std::vector<int64_t>{0, 0}));

    EXPECT_TRUE(testsupport::ReadFileBytes(localFile) == payload);
    EXPECT_EQ(PackageRanges(), (std::vector<std::string>{"none", "bytes=2097152-"}));
    EXPECT_TRUE(log.Contains("  Exception MD5 mismatch detected, retrying. "));
    EXPECT_TRUE(log.Contains("  The transfer of Vst_A made progress, it is not counted as a failed attempt."));
    EXPECT_TRUE(log.Contains("  Package Vst_A failed, retrying (attempt 2 of 5)."));
    // CompleteDownload clears the count, so the failure of the first attempt does not burden the
    // next package.
    EXPECT_EQ(manager->FailedAttempts, 0);
}

// An HTTP error leaves the file at 0 bytes, so no attempt counts as progress and the count runs up
// to its limit. The first retry follows at once, the next ones after 1, 2 and 3 seconds, and the
// fifth failure ends the run without a wait.
TEST_F(PackageDownloadTest, APackageThatKeepsFailingAbortsTheSilentRunAfterFiveAttempts)
{
    SilentRun = true;
    const std::string payload = testsupport::PatternBytes(MiB + 10, 4);
    Serve(payload);
    server.SetFault(PackagePath, Fault::Answer(500));

    EXPECT_EQ(RunAttempts(), (std::vector<int64_t>{0, 1000, 2000, 3000, 0}));

    EXPECT_EQ(server.RequestsFor(PackagePath).size(), 5u);
    EXPECT_EQ(std::filesystem::file_size(localFile), 0u);
    EXPECT_EQ(SilentExitCode.load(), 1);
    // The abort raises the stop counter and clears the request; either one ends the loop in
    // RunAttempts.
    EXPECT_GT(manager->downloadThread.stopCounter.load(), 0);
    EXPECT_FALSE(item->DownloadRequested);
    // The text names the attempt to come, so "attempt 5 of 5" is logged by the fourth failure.
    EXPECT_TRUE(log.Contains("  Package Vst_A failed, retrying (attempt 5 of 5)."));
    EXPECT_FALSE(log.Contains("made progress"));
}

// The client never writes a range answer that starts at the wrong byte: the partial file goes
// and the next attempt starts from the beginning.
TEST_F(PackageDownloadTest, AServerIgnoringRangeNeverExtendsThePartialFile)
{
    const std::string payload = testsupport::PatternBytes(3 * MiB, 5);
    Serve(payload);
    // The fault stays active for both attempts. It does no harm to the second one, whose request
    // has no Range and expects the whole body.
    server.SetFault(PackagePath, Fault::WholeBodyIgnoringRange());
    std::filesystem::create_directories(env.userData + "/CVPKG/Vst_A");
    {
        std::ofstream(localFile, std::ios::binary) << payload.substr(0, 2 * MiB);
    }

    // After the first attempt the partial file is gone, so the size reached is 0 and the attempt
    // counts as failed. The next one finds no file, creates an empty one and starts at byte 0.
    EXPECT_EQ(RunAttempts(), (std::vector<int64_t>{0, 0}));

    EXPECT_EQ(PackageRanges(), (std::vector<std::string>{"bytes=2097152-", "none"}));
    EXPECT_TRUE(log.Contains("  Exception Server refused partial download (Range Error). Temporary file deleted, "
                             "restarting from scratch. "));
    EXPECT_TRUE(testsupport::ReadFileBytes(localFile) == payload);
}

// A server that ignores Range and breaks the same block every time: each fresh attempt grows
// the file again, but never past what an earlier attempt reached, so the attempts run out.
TEST_F(PackageDownloadTest, ProgressCountsOnlyBeyondWhatAnEarlierAttemptReached)
{
    SilentRun = true;
    const std::string payload = testsupport::PatternBytes(3 * MiB, 6);
    Serve(payload);
    // The first attempt reaches 2097152 and sets progressHighWater to it. The next asks for a
    // range, gets the whole body and loses the file. A later one grows from 0 to 2097152 again,
    // which is more than its start but not more than the mark, so it is counted.
    Fault fault = Fault::Corrupt(2 * MiB + 5);
    fault.IgnoreRange = true;
    server.SetFault(PackagePath, fault);

    const std::vector<int64_t> waits = RunAttempts(20);

    // Fewer waits than the limit show that the abort ended the loop, not the limit itself.
    EXPECT_LT(waits.size(), 20u);
    EXPECT_FALSE(item->DownloadRequested);
    EXPECT_EQ(SilentExitCode.load(), 1);
    EXPECT_TRUE(log.Contains("  Package Vst_A failed, retrying (attempt 5 of 5)."));
}

// Failures of the transfer itself: each is reported with its text, the item stays pending
// unless the user cancelled it, and the package file keeps only verified blocks.
TEST_F(PackageDownloadTest, StopsAndUnsuccessfulTransfersAreReportedAsFailedAttempts)
{
    const std::string small = testsupport::PatternBytes(50, 6);
    const std::string payload = testsupport::PatternBytes(MiB + 100, 6);

    {
        SCOPED_TRACE("stop counter during the verification");
        Serve(payload);
        std::filesystem::create_directories(env.userData + "/CVPKG/Vst_A");
        {
            std::ofstream(localFile, std::ios::binary) << payload;
        }
        // Set before the call, so the verification stops with an exception before InspectLocalFile
        // can cut the file. RunAttempts is no use here: with a raised counter it would not call
        // DownloadItems at all.
        manager->downloadThread.stopCounter = 1;
        manager->DownloadItems(item);
        EXPECT_EQ(Status(), "Download manager is being closed.");
        EXPECT_TRUE(log.Contains("  MD5 verification of " + localFile + " stopped."));
        EXPECT_TRUE(item->DownloadRequested);
        EXPECT_FALSE(item->DownloadActive);
        EXPECT_TRUE(testsupport::ReadFileBytes(localFile) == payload);
        EXPECT_TRUE(server.RequestsFor(PackagePath).empty());
        // Left raised, the counter would stop the following blocks too.
        manager->downloadThread.stopCounter = 0;
    }
    {
        SCOPED_TRACE("an answer that is no success");
        std::filesystem::remove(localFile);
        // This answer makes Perform fail without an error text, so the exception has an empty
        // message. The status becomes empty and the log shows the format "  Exception {0} " with
        // nothing between its blanks.
        server.SetFault(PackagePath, Fault::Answer(304));
        // Starting from zero makes the count below the result of this one attempt.
        manager->FailedAttempts = 0;
        manager->DownloadItems(item);
        EXPECT_EQ(Status(), "");
        EXPECT_TRUE(log.Contains("  Exception  "));
        EXPECT_EQ(manager->FailedAttempts, 1);
        EXPECT_EQ(std::filesystem::file_size(localFile), 0u);
        server.ClearFault(PackagePath);
    }
    {
        SCOPED_TRACE("the window stops the transfer");
        std::filesystem::remove(localFile);
        server.ClearRequests();
        server.SetFault(PackagePath, Fault::Trickle(100));
        manager->FailedAttempts = 0;
        // DownloadItems clears AbortRequested when it starts, so an abort set too early would be
        // lost. Waiting for the second request makes sure that the package transfer has begun; the
        // request record was cleared above for this count.
        std::thread window([&] {
            server.WaitForRequests(2);  // the list, then the package
            ProgressState& progress = GetProgressState();
            ScopedLock hold(progress.ProgressLock);
            progress.AbortRequested = true;
        });
        manager->DownloadItems(item);
        window.join();
        EXPECT_TRUE(log.Contains("  Exception  "));
        EXPECT_TRUE(item->DownloadRequested);
        // The client writes whole verified blocks, and the transfer was stopped before the first
        // one was complete.
        EXPECT_EQ(std::filesystem::file_size(localFile), 0u);
    }
    {
        SCOPED_TRACE("the item is cancelled while its transfer runs");
        std::filesystem::remove(localFile);
        // The 50 bytes form one short block, so even the slowed transfer finishes. That matters
        // because TransferPackage looks at the request flag after a successful transfer.
        Serve(small);
        server.ClearRequests();
        server.SetFault(PackagePath, Fault::Trickle(100));
        std::thread window([&] {
            server.WaitForRequests(2);
            // The same lock under which TransferPackage reads the flag.
            ScopedLock hold(manager->itemsLock);
            item->DownloadRequested = false;
        });
        manager->DownloadItems(item);
        window.join();
        EXPECT_EQ(Status(), "Download has been stopped.");
        EXPECT_FALSE(item->DownloadRequested);
        EXPECT_FALSE(item->DownloadActive);
    }
    EXPECT_EQ(GetCurrentItem(), nullptr);
}

// The MD5 list comes from the server, or without a server connection from the trusted copy;
// every way of not having a usable list is reported and retried without touching the package.
TEST_F(PackageDownloadTest, TheMd5ListCases)
{
    // 1048586 bytes, so a usable list has two digests.
    const std::string payload = testsupport::PatternBytes(MiB + 10, 7);
    const std::string list = MakeList(payload);
    // Digest of the first block, used to build lists whose form or digest count is wrong.
    const std::string digest = testsupport::BlockMd5Hex(payload)[0];
    // One combination of server list, trusted copy and mode. The pause is the 500 ms that
    // ObtainMd5List waits after a corrupt list; other failures do not wait on a first attempt.
    struct Case {
        const char* name;
        std::optional<std::string> served;   // the list on the server (none: 404)
        std::optional<std::string> trusted;  // the trusted copy before the call
        bool offline;
        bool fresh;
        std::string status;  // "" : the package is downloaded
        size_t listRequests;
        bool trustedAfter;
        int64_t pause;
    };
    const std::string corrupt = "Corrupt security info for Vst_A.";
    // Sizes 1 and 5 both need (size - 1) / 1048576 + 1 = 1 digest, so two are refused, while
    // 1048586 needs two, so one is refused. The list with two lines throws while it is read and
    // reaches the general handler, hence no pause. Offline, a corrupt trusted copy is deleted
    // without asking the server, even if that has a good list; a fresh download skips the copy and
    // replaces it with the server's list.
    const std::vector<Case> cases = {
        {"404", std::nullopt, std::nullopt, false, false,
         "Cannot download security info for Vst_A (The server returned HTTP error 404.)", 1, false, 0},
        {"empty", "", std::nullopt, false, false, "Cannot download security info for Vst_A (Security info is empty.)",
         1, false, 0},
        {"size 0", "x\n0\n1048576\n" + digest + "\n", std::nullopt, false, false, corrupt, 1, false, 500},
        {"no digest", "x\n1048586\n1048576\n\n" + digest + "\n", std::nullopt, false, false, corrupt, 1, false, 500},
        {"two lines", "x\n1048586\n", std::nullopt, false, false, "Could not load a line from stream.", 1, false, 0},
        // A damaged size line: its digits end early, and the digests no longer fit the size.
        {"size not fitting the digests",
         "x\n1\xcb"
         "48586\n1048576\n" +
             digest + "\n" + digest + "\n",
         std::nullopt, false, false, corrupt, 1, false, 500},
        {"fewer digests than the size has blocks", "x\n1048586\n1048576\n" + digest + "\n", std::nullopt, false, false,
         corrupt, 1, false, 500},
        {"offline, trusted copy present", std::nullopt, list, true, false, "", 0, true, 0},
        {"offline, trusted copy missing", std::nullopt, std::nullopt, true, false,
         "Security info for Vst_A is missing, please load the offline installation data again.", 1, false, 0},
        {"offline, trusted copy corrupt", list, "x\n0\n1048576\n" + digest + "\n", true, false, corrupt, 0, false, 500},
        {"offline, fresh download", list, "x\n0\n1048576\n", true, true, "", 1, true, 0},
        {"offline, trusted copy not fitting its size", list, "x\n5\n1048576\n" + digest + "\n" + digest + "\n", true,
         false, corrupt, 0, false, 500},
    };
    server.AddFile(PackagePath, payload);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case stored, so the checks for the local list and the trusted
        // copy speak about this case alone.
        std::filesystem::remove_all(env.userData + "/CVPKG");
        std::filesystem::remove_all(env.machineData + "/MD5");
        server.ClearRequests();
        if (c.served)
            server.AddFile(ListPath, *c.served);
        else
            std::filesystem::remove(server.Root() + ListPath);
        if (c.trusted) {
            std::filesystem::create_directories(std::filesystem::path(trustedList).parent_path());
            std::ofstream(trustedList, std::ios::binary) << *c.trusted;
        }
        offlineMode = c.offline;
        item->DownloadRequested = true;
        item->FreshDownload = c.fresh;
        // The count must start at zero: a second failure in a row would add a retry wait of 1000
        // ms to the measured pause.
        manager->FailedAttempts = 0;
        slept = 0;

        // One direct call, since the item stays pending after a failure and RunAttempts would go
        // on retrying.
        manager->DownloadItems(item);

        EXPECT_EQ(server.RequestsFor(ListPath).size(), c.listRequests);
        EXPECT_EQ(std::filesystem::exists(trustedList), c.trustedAfter);
        EXPECT_EQ(slept.load(), c.pause);
        EXPECT_EQ(GetCurrentItem(), nullptr);
        if (c.status.empty()) {
            EXPECT_TRUE(testsupport::ReadFileBytes(localFile) == payload);
            EXPECT_FALSE(item->DownloadRequested);
        } else {
            EXPECT_EQ(Status(), c.status);
            EXPECT_EQ(manager->FailedAttempts, 1);
            EXPECT_TRUE(server.RequestsFor(PackagePath).empty());
            // The local list is written after the server's list has been judged usable, so a
            // refused one leaves no trace on disk.
            EXPECT_FALSE(std::filesystem::exists(localList));
            EXPECT_TRUE(item->DownloadRequested);
        }
    }
}

// A file verified earlier in the run is taken as it is while its list stays the same (digests
// compared without case); a changed list sends it through the verification again.
TEST_F(PackageDownloadTest, OnlyAnUnchangedListKeepsTheFileVerifiedInThisRun)
{
    const std::string payload = testsupport::PatternBytes(2 * MiB + 7, 8);
    server.AddFile(PackagePath, payload);
    // Upper-case digests also have to pass the client's check of the received blocks.
    server.AddFile(ListPath, MakeList(payload, true));
    EXPECT_EQ(RunAttempts(), std::vector<int64_t>{0});
    ASSERT_EQ(U(item->VerifiedPath), localFile);

    // Only the request flag is set again. The list read in this run equals the stored one, so
    // VerifiedPath survives and the block check is skipped.
    item->DownloadRequested = true;
    EXPECT_EQ(RunAttempts(), std::vector<int64_t>{0});
    EXPECT_TRUE(log.Contains("  " + localFile + " was verified in this run, not checked again."));
    // Has to be checked before the next part, which writes exactly this line to the same log.
    EXPECT_FALSE(log.Contains("  MD5 check of"));

    // The same size as before, so the digests alone reveal the change. VerifiedPath is then
    // cleared, the old file fails at its first block and the whole package is fetched again.
    const std::string changed = testsupport::PatternBytes(2 * MiB + 7, 9);
    server.AddFile(PackagePath, changed);
    server.AddFile(ListPath, MakeList(changed));
    item->DownloadRequested = true;
    EXPECT_EQ(RunAttempts(), std::vector<int64_t>{0});
    EXPECT_TRUE(log.Contains("  MD5 check of " + localFile + ": 0 MB verified"));
    EXPECT_TRUE(testsupport::ReadFileBytes(localFile) == changed);
}

// A package to be installed goes to the installation once its file is complete, whether it was
// transferred or found complete; a failing installation is never retried (the run is aborted)
// and its file's growth is not taken for progress of a transfer.
TEST_F(PackageDownloadTest, ACompletePackageIsHandedToTheInstallation)
{
    const std::string payload = testsupport::PatternBytes(MiB + 3, 10);
    Serve(payload);
    for (const bool installFails : {false, true}) {
        for (const bool alreadyComplete : {false, true}) {
            SCOPED_TRACE(std::string(installFails ? "failing" : "working") + " installation, " +
                         (alreadyComplete ? "file complete" : "file transferred"));
            // The previous round left a complete file, which would turn a "transferred" round into
            // a "complete" one.
            std::filesystem::remove(localFile);
            if (alreadyComplete) {
                std::filesystem::create_directories(env.userData + "/CVPKG/Vst_A");
                std::ofstream(localFile, std::ios::binary) << payload;
            }
            item->DownloadRequested = true;
            item->InstallRequested = true;
            item->LastOfRun = true;
            // Forces a check of the file's blocks instead of relying on the result of the previous
            // round.
            item->VerifiedPath = YString();
            manager->failureReportPending = 0;
            manager->finishReportPending = 0;
            std::vector<std::string> installed;
            // Stands in for the installer and runs inside CompleteDownload, before the current
            // item is cleared. Reading the file at this moment proves that it was already complete
            // when handed over.
            manager->InstallPackage = [&](Quarrios&, PackageItem* package, PackageAction action, float) {
                EXPECT_EQ(action, PackageAction::Install);
                EXPECT_EQ(GetCurrentItem(), package);
                installed.push_back(testsupport::ReadFileBytes(U(package->LocalFilePath)));
                // The exception travels through CompleteDownload to the handler in DownloadItems.
                // The installing flag was set before the hand-over, so the handler asks for no
                // retry.
                if (installFails)
                    throw YException(YString("disk full"));
                package->InstallRequested = false;
            };

            // Also holds for a failing installation: one attempt, no wait, and the item is no
            // longer pending.
            EXPECT_EQ(RunAttempts(), std::vector<int64_t>{0});

            ASSERT_EQ(installed.size(), 1u);
            EXPECT_TRUE(installed[0] == payload);
            EXPECT_FALSE(item->DownloadRequested);
            EXPECT_EQ(manager->failureReportPending.load(), installFails ? 1 : 0);
            EXPECT_EQ(manager->finishReportPending.load(), installFails ? 0 : 1);
        }
    }
    EXPECT_TRUE(log.Contains("  Exception disk full "));
    EXPECT_TRUE(log.Contains("  Package operation aborted: disk full"));
    EXPECT_FALSE(log.Contains("made progress"));
    EXPECT_FALSE(log.Contains("retrying"));
}

// A package folder from the installation data must name a folder below the data folder; any
// other is refused before anything is fetched or created.
TEST_F(PackageDownloadTest, APackageFolderMustStayBelowTheDataFolder)
{
    // The path replaces the item's folder; accepted means that the folder check lets it pass, not
    // that the download succeeds, for this test puts no files on the server.
    struct Case {
        const char* path;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"", false},
        {".", false},
        {"..", false},
        {"a/../..", false},
        {" .. /x", false},
        {"/x", false},
        {"\\x", false},
        {"C:x", false},
        {"a/b", true},
        // A package folder has no "^" prefix: these are plain folder names.
        {"^..", true},
        {"^Presets/A", true},
    };
    // Lists everything below the temporary root, so a folder created anywhere in it by a refused
    // path would show up.
    const auto before = [&] {
        std::vector<std::string> entries;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(env.temp.Path()))
            entries.push_back(entry.path().string());
        return entries;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        server.ClearRequests();
        item->Path = YString::FromLatin1(c.path);
        item->DownloadRequested = true;
        manager->FailedAttempts = 0;
        const std::vector<std::string> entries = before();

        manager->DownloadItems(item);

        const std::string refused = std::string("Invalid package folder ") + c.path + " in the installation data.";
        // Checks both directions at once: a refused path must show exactly this message and an
        // accepted one must not.
        EXPECT_EQ(Status() == refused, !c.accepted);
        // The folder check comes before the MD5 list is fetched, so a refused path causes no
        // request, while an accepted one gets as far as asking for the list.
        EXPECT_EQ(server.Requests().empty(), !c.accepted);
        if (!c.accepted) {
            // The check also comes before the folder is created, so the tree must be unchanged.
            EXPECT_EQ(before(), entries);
        }
    }
}

}  // namespace

// The trusted copy of the list is saved while the package transfer goes on. One that cannot be
// saved (its folder is a file) is reported once, before the download reports its end, and the
// package is downloaded all the same; the local list is in place either way.
TEST_F(PackageDownloadTest, AnUnsavableTrustedCopyIsReportedAndTheDownloadGoesOn)
{
    const std::string payload = testsupport::PatternBytes(3 * MiB + 5, 9);
    Serve(payload);
    const std::filesystem::path folder = std::filesystem::path(trustedList).parent_path();
    std::filesystem::create_directories(folder.parent_path());
    // A regular file where the folder should be makes the save fail on any platform, without
    // changing access rights.
    std::ofstream(folder, std::ios::binary) << "not a folder";

    // The helper thread keeps the error as text instead of throwing it, so the attempt still
    // counts as successful and no retry follows.
    EXPECT_EQ(RunAttempts(), std::vector<int64_t>{0});

    EXPECT_TRUE(testsupport::ReadFileBytes(localFile) == payload);
    EXPECT_EQ(testsupport::ReadFileBytes(localList), MakeList(payload));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder));
    EXPECT_FALSE(item->DownloadRequested);
    EXPECT_EQ(Status(), "Package Vst_A has been downloaded.");
    const std::vector<std::string> lines = log.Get();
    size_t reports = 0;
    // The number of lines serves as "not found". A missing entry then breaks one of the
    // comparisons below, because no index can reach that value.
    size_t reportAt = lines.size();
    size_t transferAt = lines.size();
    size_t doneAt = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        // A result of 0 means that the line begins with this text.
        if (lines[i].find("  Cannot save the trusted copy of the MD5 list: ") == 0) {
            ++reports;
            reportAt = i;
        }
        if (lines[i].find("\nDownloading file " + server.Url(PackagePath)) == 0)
            transferAt = i;
        // Searched anywhere in the line because status texts are logged behind a prefix.
        if (lines[i].find("Package Vst_A has been downloaded.") != std::string::npos)
            doneAt = i;
    }
    EXPECT_EQ(reports, 1u);
    // The transfer line is written before the client starts and the report when Finish joins the
    // helper thread after the transfer. This order, with the closing status last, is what
    // TrustedCopyWrite promises.
    EXPECT_LT(transferAt, reportAt);
    EXPECT_LT(reportAt, doneAt);
    EXPECT_LT(doneAt, lines.size());
    EXPECT_FALSE(log.Contains("Exception"));
}
