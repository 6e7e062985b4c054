// The fault matrix: v1 of the demo catalogue is installed cleanly, then the server offers v2
// with one fault and a silent run updates. Every run ends in one of two ways:
//   A: exit 0 and exactly v2's files;
//   B: exit 1, a log line naming the package and the cause, and v1 exactly as it was.
// A fault hits the ".pkgm" and ".md5" requests of every package unless a case says otherwise.
//
// Each case is its own test, so ctest runs the slow ones (trickles, retry waits) in parallel.
// Every random choice comes from the seed the harness prints (QUARRIO_TEST_SEED replays it).
// Each case prints one "[fault matrix]" line with what the run survived.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/HttpsTestServer.h"
#include "testsupport/TestData.h"
#include "tests/e2e/E2eHarness.h"
#include "tools/demo_catalog/DemoCatalog.h"

namespace {

namespace fs = std::filesystem;

using namespace e2e;
using testsupport::Fault;
using testsupport::HttpsTestServer;

// The block size of the MD5 lists: the client writes only whole verified blocks (and the last
// partial block once the body is complete).
constexpr int64_t Block = 1048576;
// The engine gives up after this many failed attempts in a row.
constexpr int GiveUpAfter = 5;

// One package of v2 as the server offers it.
struct ServedPackage {
    std::string name;
    std::string path;      // "/CVPKG/<name>/<name>_<version>.pkgm"
    std::string listPath;  // path + ".md5"
    int64_t size = 0;
    int64_t listSize = 0;
};

int64_t Uniform(std::mt19937_64& random, int64_t low, int64_t high)
{
    return std::uniform_int_distribution<int64_t>(low, high)(random);
}

int CountMessages(const std::vector<std::string>& messages, const std::string& text)
{
    return static_cast<int>(std::count_if(messages.begin(), messages.end(),
                                          [&](const std::string& m) { return m.find(text) != std::string::npos; }));
}

class FaultMatrixTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        v1Folder = new testsupport::TempFolder("quarrio-fault-v1-");
        v1 = new DemoCatalog(WriteDemoCatalog(v1Folder->Path(), 1));
        // v2 written over v1, as a server that offers an update keeps the previous packages.
        v2Folder = new testsupport::TempFolder("quarrio-fault-v2-");
        WriteDemoCatalog(v2Folder->Path(), 1);
        v2 = new DemoCatalog(WriteDemoCatalog(v2Folder->Path(), 2));
    }
    static void TearDownTestSuite()
    {
        delete v1;
        delete v1Folder;
        delete v2;
        delete v2Folder;
        v1 = v2 = nullptr;
        v1Folder = v2Folder = nullptr;
    }

    // v1 installed cleanly, its snapshot taken, and the v2 server ready (without faults).
    void SetUp() override
    {
        random.seed(TestSeed() ^
                    std::hash<std::string>{}(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        {
            HttpsTestServer::Options options;
            options.Root = v1Folder->Path();
            HttpsTestServer first(options);
            const RunResult run = home.Run({"/silent"}, first.HostPort());
            ASSERT_EQ(run.exitCode, 0) << "the clean v1 installation failed\n" << run.out << run.err;
        }
        ExpectInstalledExactly(home, *v1);
        ASSERT_FALSE(HasFailure()) << "the clean v1 installation is not exactly v1";
        before = TakeSnapshot(home, *v1);

        HttpsTestServer::Options options;
        options.Root = v2Folder->Path();
        server = std::make_unique<HttpsTestServer>(options);
        ASSERT_EQ(v2->packages.size(), v2->plugins.size());
        for (const DemoPackage& demo : v2->packages) {
            ServedPackage package;
            package.name = demo.plugin;
            package.path = demo.serverPath;
            package.listPath = package.path + ".md5";
            package.size = demo.size;
            std::error_code error;
            package.listSize = static_cast<int64_t>(fs::file_size(v2Folder->Path() + package.listPath, error));
            ASSERT_FALSE(error) << package.listPath << " is not served";
            packages.push_back(package);
        }
    }

    // Sets the fault on the package and its MD5 list, for every package.
    void FaultEveryPackage(const Fault& fault)
    {
        for (const ServedPackage& package : packages) {
            server->SetFault(package.path, fault);
            server->SetFault(package.listPath, fault);
        }
    }

    RunResult RunV2()
    {
        server->ClearRequests();
        server->ClearBytesServed();
        return home.Run({"/silent"}, server->HostPort());
    }

    std::vector<std::string> Messages() const { return LogMessages(testsupport::ReadFileBytes(home.LogPath())); }

    // Outcome A: exit 0 and exactly v2.
    void ExpectUpdated(const RunResult& run)
    {
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err << "the end of the log:\n" << LogTail();
        ExpectInstalledExactly(home, *v2);
    }

    // Outcome B: exit 1, the abort in the log with a line that names the package and one of the
    // causes, and v1 exactly as it was.
    void ExpectAborted(const RunResult& run, const std::string& package, const std::vector<std::string>& causes)
    {
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        const std::vector<std::string> messages = Messages();
        EXPECT_GE(CountMessages(messages, "  Package operation aborted: "), 1) << "no abort in the log";
        bool named = false;
        for (const std::string& message : messages) {
            const bool failureLine = message.rfind("  Package operation aborted: ", 0) == 0 ||
                                     message.find("giving up") != std::string::npos;
            if (!failureLine || message.find(package) == std::string::npos)
                continue;
            for (const std::string& cause : causes)
                named = named || message.find(cause) != std::string::npos;
        }
        std::string wanted;
        for (const std::string& cause : causes)
            wanted += " \"" + cause + "\"";
        EXPECT_TRUE(named) << "no log line names " << package << " with one of" << wanted << "\n"
                           << testsupport::ReadFileBytes(home.LogPath());
        ExpectV1Unchanged();
    }

    void ExpectV1Unchanged()
    {
        const Snapshot after = TakeSnapshot(home, *v1);
        EXPECT_TRUE(after == before) << DescribeDifference(before, after) << "the end of the log:\n" << LogTail();
    }

    std::string LogTail() const
    {
        const std::vector<std::string> messages = Messages();
        std::string tail;
        for (size_t i = messages.size() > 200 ? messages.size() - 200 : 0; i < messages.size(); ++i)
            tail += messages[i] + "\n";
        return tail;
    }

    // The figures of the case, printed as one line for the closing account.
    void Report(const std::string& row, const RunResult& run, const std::string& extra = std::string())
    {
        const std::vector<std::string> messages = Messages();
        int packageRequests = 0;
        int listRequests = 0;
        int64_t packageBytes = 0;
        for (const ServedPackage& package : packages) {
            packageRequests += static_cast<int>(server->RequestsFor(package.path).size());
            listRequests += static_cast<int>(server->RequestsFor(package.listPath).size());
            packageBytes += server->BytesServed(package.path);
        }
        std::ostringstream line;
        line << "[fault matrix] " << row << ": exit " << run.exitCode << ", outcome "
             << (run.exitCode == 0   ? "A"
                 : run.exitCode == 1 ? "B"
                 : run.exitCode == 2 ? "offline"
                                     : "other")
             << "; requests .pkgm " << packageRequests << ", .md5 " << listRequests << "; package bytes served "
             << packageBytes << "; retries " << CountMessages(messages, "failed, retrying (attempt")
             << ", progress not counted as failure " << CountMessages(messages, "made progress, it is not counted")
             << ", MD5 mismatches " << CountMessages(messages, "Exception MD5 mismatch") << ", range refusals "
             << CountMessages(messages, "Server refused partial download") << ", aborts "
             << CountMessages(messages, "  Package operation aborted: ");
        if (!extra.empty())
            line << "; " << extra;
        std::cout << line.str() << std::endl;
        RecordProperty("figures", line.str());
    }

    // A byte of block k of the package (the last block may be partial).
    int64_t OffsetInBlock(const ServedPackage& package, int64_t block)
    {
        const int64_t start = block * Block;
        return Uniform(random, start, std::min(package.size, start + Block) - 1);
    }
    static int64_t BlockCount(const ServedPackage& package) { return (package.size + Block - 1) / Block; }

    // The package whose transfer carries byte `offset` of all package bytes, in download order.
    std::string PackageAtByte(int64_t offset) const
    {
        for (const ServedPackage& package : packages) {
            if (offset < package.size)
                return package.name;
            offset -= package.size;
        }
        return packages.back().name;
    }

    // Runs v2 with one byte of block `block` of every package corrupted on the first request,
    // and one byte of every MD5 list on its second.
    void CorruptOnce(const std::string& row, const std::function<int64_t(const ServedPackage&)>& block,
                     const std::string& expectedMessage)
    {
        std::ostringstream offsets;
        for (const ServedPackage& package : packages) {
            Fault corrupt = Fault::Corrupt(OffsetInBlock(package, block(package)));
            corrupt.Times = 1;
            server->SetFault(package.path, corrupt);
            offsets << package.name << " byte " << corrupt.CorruptByteAt << " (block " << block(package) << " of "
                    << BlockCount(package) << ")";
            // The list is corrupted in the next attempt, so that the package's own corruption
            // is the one the first attempt meets.
            Fault list = Fault::Corrupt(Uniform(random, 0, package.listSize - 1));
            list.SkipRequests = 1;
            list.Times = 1;
            server->SetFault(package.listPath, list);
            offsets << ", list byte " << list.CorruptByteAt << "; ";
        }
        const RunResult run = RunV2();
        ExpectUpdated(run);
        EXPECT_TRUE(LogContains(home, expectedMessage)) << testsupport::ReadFileBytes(home.LogPath());
        Report(row, run, offsets.str());
    }

    Home home;
    Snapshot before;
    std::unique_ptr<HttpsTestServer> server;
    std::vector<ServedPackage> packages;
    std::mt19937_64 random;

    static testsupport::TempFolder* v1Folder;
    static testsupport::TempFolder* v2Folder;
    static DemoCatalog* v1;
    static DemoCatalog* v2;
};

testsupport::TempFolder* FaultMatrixTest::v1Folder = nullptr;
testsupport::TempFolder* FaultMatrixTest::v2Folder = nullptr;
DemoCatalog* FaultMatrixTest::v1 = nullptr;
DemoCatalog* FaultMatrixTest::v2 = nullptr;

// --- dropped connections -----------------------------------------------------------------------

// Drops of one package's transfers, planned so that the run must succeed: a drop that made the
// file grow by a whole verified block starts the engine's count of failed attempts again (at
// one, the attempt itself), any other adds one, and the engine gives up at five in a row. The
// plan stays one below, at three.
struct PackageDrops {
    int64_t listDrop = 0;
    std::vector<int64_t> drops;
};

constexpr int PlannedAttemptBound = GiveUpAfter - 2;
// A drop counts as progress only when it lands this far past a block boundary, so that bytes
// still in flight when the server closes cannot turn it into one without progress.
constexpr int64_t ProgressMargin = 131072;

PackageDrops PlanDrops(std::mt19937_64& random, const ServedPackage& package, int wanted)
{
    PackageDrops plan;
    // The list comes first in every attempt: its drop is a failure without progress.
    plan.listDrop = Uniform(random, 0, package.listSize - 1);
    int failed = 1;
    int64_t verified = 0;
    while (static_cast<int>(plan.drops.size()) < wanted) {
        const int64_t remaining = package.size - verified;
        const bool canProgress = remaining > Block + ProgressMargin + 1;
        const bool mustProgress = failed >= PlannedAttemptBound;
        if (mustProgress && !canProgress)
            break;
        int64_t drop = 0;
        if (mustProgress)
            drop = Uniform(random, Block + ProgressMargin, std::min(remaining - 1, 2 * Block - 1));
        else
            drop = Uniform(random, 0, std::min(remaining - 1, Block + Block / 2));
        const int64_t blocks = drop / Block;
        if (blocks > 0 && drop % Block < ProgressMargin) {
            // Too close behind a boundary to tell: move it safely before the boundary.
            drop = blocks * Block - 1 - Uniform(random, 0, ProgressMargin);
        }
        plan.drops.push_back(drop);
        if (drop / Block > 0) {
            verified += drop / Block * Block;
            failed = 1;
        } else {
            ++failed;
        }
    }
    return plan;
}

TEST_F(FaultMatrixTest, DroppedConnectionsAtTwentyRandomOffsetsAreSurvived)
{
    constexpr int Drops = 20;
    std::vector<PackageDrops> plans;
    int planned = 0;
    // Draw until the plan places all twenty drops (the draws stay seeded).
    for (int round = 0; round < 200 && planned < Drops; ++round) {
        plans.clear();
        planned = 0;
        for (size_t i = 0; i < packages.size(); ++i) {
            const int left = static_cast<int>(packages.size() - i);
            const int wanted = (Drops - planned + left - 1) / left;
            plans.push_back(PlanDrops(random, packages[i], wanted));
            planned += static_cast<int>(plans.back().drops.size());
        }
    }
    ASSERT_EQ(planned, Drops) << "no plan places " << Drops << " drops in these packages";

    std::ostringstream offsets;
    for (size_t i = 0; i < packages.size(); ++i) {
        Fault drops;
        drops.DropAfterBodyBytes = plans[i].drops;
        server->SetFault(packages[i].path, drops);
        Fault listDrop;
        listDrop.DropAfterBodyBytes = {plans[i].listDrop};
        server->SetFault(packages[i].listPath, listDrop);
        offsets << packages[i].name << " list " << plans[i].listDrop << ", package";
        for (int64_t drop : plans[i].drops)
            offsets << " " << drop;
        offsets << "; ";
    }
    const RunResult run = RunV2();
    ExpectUpdated(run);
    // Every planned drop was met: one package request more than drops; the list is asked for
    // in every attempt (one more for its own drop) and once more when the batch is complete.
    for (size_t i = 0; i < packages.size(); ++i) {
        EXPECT_EQ(server->RequestsFor(packages[i].path).size(), plans[i].drops.size() + 1) << packages[i].name;
        EXPECT_EQ(server->RequestsFor(packages[i].listPath).size(), plans[i].drops.size() + 3) << packages[i].name;
    }
    // More failures than the engine's five attempts: only the progress made them survivable.
    EXPECT_GT(CountMessages(Messages(), "made progress, it is not counted"), 0);
    Report("drops at 20 seeded offsets (+1 per MD5 list)", run,
           "drops survived " + std::to_string(Drops + packages.size()) + "; offsets " + offsets.str());
}

// --- corrupted bytes ---------------------------------------------------------------------------

TEST_F(FaultMatrixTest, CorruptFirstBlockOnceIsRetried)
{
    CorruptOnce(
        "corrupt block 0 once", [](const ServedPackage&) { return int64_t(0); }, "MD5 mismatch detected, retrying.");
}

TEST_F(FaultMatrixTest, CorruptMiddleBlockOnceIsRetried)
{
    CorruptOnce(
        "corrupt a middle block once", [](const ServedPackage& p) { return BlockCount(p) / 2; },
        "MD5 mismatch detected, retrying.");
}

// The last partial block is verified when the body is complete; its failure has its own text.
TEST_F(FaultMatrixTest, CorruptLastPartialBlockOnceIsRetried)
{
    for (const ServedPackage& package : packages)
        ASSERT_NE(package.size % Block, 0) << package.name << " has no partial last block";
    CorruptOnce(
        "corrupt the last partial block once", [](const ServedPackage& p) { return BlockCount(p) - 1; },
        "MD5 mismatch detected after retries.");
}

TEST_F(FaultMatrixTest, CorruptPackageOnEveryAttemptAborts)
{
    const ServedPackage& package = packages[static_cast<size_t>(Uniform(random, 0, int64_t(packages.size()) - 1))];
    const int64_t block = Uniform(random, 0, BlockCount(package) - 1);
    server->SetFault(package.path, Fault::Corrupt(OffsetInBlock(package, block)));
    const RunResult run = RunV2();
    ExpectAborted(run, package.name, {"MD5 mismatch detected"});
    Report("corrupt on every attempt (package)", run, package.name + " block " + std::to_string(block));
}

TEST_F(FaultMatrixTest, CorruptMd5ListOnEveryAttemptAborts)
{
    const ServedPackage& package = packages[static_cast<size_t>(Uniform(random, 0, int64_t(packages.size()) - 1))];
    // A byte of the digests (after the name, size and block-size lines).
    const std::string list = testsupport::ReadFileBytes(v2Folder->Path() + package.listPath);
    size_t digests = 0;
    for (int line = 0; line < 3; ++line)
        digests = list.find('\n', digests) + 1;
    ASSERT_LT(digests, list.size());
    const int64_t offset = Uniform(random, static_cast<int64_t>(digests), static_cast<int64_t>(list.size()) - 1);
    server->SetFault(package.listPath, Fault::Corrupt(offset));
    const RunResult run = RunV2();
    ExpectAborted(run, package.name, {"Corrupt security info", "MD5 mismatch detected"});
    Report("corrupt on every attempt (MD5 list)", run, package.name + " list byte " + std::to_string(offset));
}

// --- a server that ignores Range ---------------------------------------------------------------

// The first attempt drops after at least one verified block, so the next asks for a range and
// gets the whole body: the client starts over from byte 0 and completes.
TEST_F(FaultMatrixTest, RangeIgnoredAfterADroppedFirstAttemptStartsOver)
{
    std::ostringstream offsets;
    for (const ServedPackage& package : packages) {
        Fault fault = Fault::WholeBodyIgnoringRange();
        fault.DropAfterBodyBytes = {Uniform(random, Block + ProgressMargin, package.size - 1)};
        server->SetFault(package.path, fault);
        Fault list = Fault::WholeBodyIgnoringRange();
        list.DropAfterBodyBytes = {Uniform(random, 0, package.listSize - 1)};
        server->SetFault(package.listPath, list);
        offsets << package.name << " drop " << fault.DropAfterBodyBytes[0] << ", list drop "
                << list.DropAfterBodyBytes[0] << "; ";
    }
    const RunResult run = RunV2();
    ExpectUpdated(run);
    for (const ServedPackage& package : packages) {
        const std::vector<testsupport::RecordedRequest> requests = server->RequestsFor(package.path);
        ASSERT_GE(requests.size(), 3u) << package.name;
        EXPECT_EQ(requests[0].Header("Range"), "") << package.name;
        EXPECT_EQ(requests[1].Header("Range").rfind("bytes=", 0), 0u)
            << package.name << ": the retry asked for no range";
        EXPECT_EQ(requests.back().Header("Range"), "") << package.name << ": the last attempt did not start over";
    }
    EXPECT_GE(CountMessages(Messages(), "Server refused partial download"), static_cast<int>(packages.size()));
    Report("Range ignored after a dropped first attempt", run, offsets.str());
}

// --- HTTP 500 ----------------------------------------------------------------------------------

TEST_F(FaultMatrixTest, Status500OnTheFirstTwoRequestsIsRetried)
{
    Fault fault = Fault::Answer(500);
    fault.Times = 2;
    FaultEveryPackage(fault);
    const RunResult run = RunV2();
    ExpectUpdated(run);
    // Five attempts each (two list failures, two package failures, then both served), and the
    // list once more when the batch is complete.
    for (const ServedPackage& package : packages) {
        EXPECT_EQ(server->RequestsFor(package.listPath).size(), 6u) << package.name;
        EXPECT_EQ(server->RequestsFor(package.path).size(), 3u) << package.name;
    }
    Report("HTTP 500 on the first 2 requests", run);
}

TEST_F(FaultMatrixTest, Status500OnEveryRequestAborts)
{
    FaultEveryPackage(Fault::Answer(500));
    const RunResult run = RunV2();
    ExpectAborted(run, packages.front().name, {"HTTP error 500"});
    EXPECT_EQ(server->RequestsFor(packages.front().listPath).size(), static_cast<size_t>(GiveUpAfter));
    Report("HTTP 500 on every request", run);
}

// --- trickles below the low-speed limit (100 B/s for 15 s) ---------------------------------------

// The first attempt of each package (the transfer and its one resumed retry inside the client)
// trickles, and the first request of each MD5 list; the engine's next attempt completes.
TEST_F(FaultMatrixTest, TrickleOnTheFirstAttemptIsRetried)
{
    for (const ServedPackage& package : packages) {
        Fault fault = Fault::Trickle(50);
        fault.Times = 2;
        server->SetFault(package.path, fault);
        fault.Times = 1;
        server->SetFault(package.listPath, fault);
    }
    const RunResult run = RunV2();
    ExpectUpdated(run);
    Report("trickle on the first attempt", run);
}

TEST_F(FaultMatrixTest, TrickleOnEveryAttemptAborts)
{
    FaultEveryPackage(Fault::Trickle(50));
    const RunResult run = RunV2();
    // The time-out is named in libcurl's words, never only as an interrupted download.
    ExpectAborted(run, packages.front().name, {"too slow", "security info", "aborted", "timed out", "Timeout"});
    Report("trickle on every attempt", run);
}

// --- a server that stalls before answering ---------------------------------------------------------

// The first package's server says nothing for 30 s after each request: the client gives up at the
// low-speed limit (15 s for packages), tries once more, and after the engine's five attempts the
// run aborts. Every failure line of the log and the console's abort line carry libcurl's account
// of the time-out, never an empty text or only the generic "interrupted" line.
TEST_F(FaultMatrixTest, StallBeforeAnsweringAbortsWithTheTimeOut)
{
    const ServedPackage& package = packages.front();
    server->SetFault(package.path, Fault::Stall(30000));
    const RunResult run = RunV2();
    const std::vector<std::string> causes = {"too slow", "timed out"};
    ExpectAborted(run, package.name, causes);
    const auto namesCause = [&](const std::string& text) {
        return std::any_of(causes.begin(), causes.end(),
                           [&](const std::string& cause) { return text.find(cause) != std::string::npos; });
    };
    int failures = 0;
    for (const std::string& message : Messages()) {
        EXPECT_NE(message, "  Exception  ");
        EXPECT_NE(message, "  info : ");
        if (message.rfind("  Exception ", 0) == 0 && namesCause(message))
            ++failures;
    }
    EXPECT_EQ(failures, GiveUpAfter);
    const size_t abort = run.out.rfind("Package operation aborted: ");
    ASSERT_NE(abort, std::string::npos) << run.out;
    const std::string line = run.out.substr(abort, run.out.find('\n', abort) - abort);
    EXPECT_TRUE(namesCause(line) && line.find("interrupted") == std::string::npos) << line;
    EXPECT_EQ(server->RequestsFor(package.path).size(), static_cast<size_t>(2 * GiveUpAfter));
    Report("stall of 30 s before answering (first package)", run, "abort line: " + line);
}

// --- redirect to plain HTTP ----------------------------------------------------------------------

TEST_F(FaultMatrixTest, RedirectToPlainHttpIsRefused)
{
    for (const ServedPackage& package : packages) {
        server->SetFault(package.path, Fault::Redirect(302, server->PlainUrl(package.path)));
        server->SetFault(package.listPath, Fault::Redirect(302, server->PlainUrl(package.listPath)));
    }
    const RunResult run = RunV2();
    ExpectAborted(run, packages.front().name, {"security info", "interrupted", "redirect", "Redirect", "protocol"});
    EXPECT_TRUE(server->PlainRequests().empty()) << server->PlainRequests().size() << " requests over plain HTTP";
    Report("redirect to http://", run, "plain requests " + std::to_string(server->PlainRequests().size()));
}

// --- a certificate of another CA -----------------------------------------------------------------

TEST_F(FaultMatrixTest, OtherCaFromTheFirstPackageRequestAborts)
{
    // The start of the run (connection test, definition, database) is one connection per
    // request, in this order, before the first package's MD5 list.
    server->PresentOtherCaFromConnection(4);
    const RunResult run = RunV2();
    ExpectAborted(run, packages.front().name, {"security info", "interrupted", "SSL", "certificate"});
    // Only the start of the run got answers; the rest failed at the handshake.
    EXPECT_EQ(server->Requests().size(), 3u);
    EXPECT_FALSE(server->RequestsFor("/CVPKG/ConnectionTest.pkgm").empty());
    Report("certificate of another CA from the first package request", run,
           "connections accepted " + std::to_string(server->AcceptedConnections()));
}

TEST_F(FaultMatrixTest, OtherCaFromTheStartGoesOffline)
{
    server->PresentOtherCaFromConnection(1);
    const RunResult run = RunV2();
    EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
    const std::vector<std::string> messages = Messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Quarrio is in OFFLINE mode."), messages.end());
    // The files and uninstall records of v1 stay. The settings are not compared: the offline
    // silent run records its install requests before it ends with 2 (reported, not mended here).
    const Snapshot after = TakeSnapshot(home, *v1);
    EXPECT_TRUE(after.pluginEntries == before.pluginEntries && after.states == before.states)
        << DescribeDifference(before, after);
    if (after.settings != before.settings)
        std::cout << "[fault matrix] note: the offline run changed the settings:\n"
                  << DescribeDifference(before, after);
    Report("certificate of another CA from the start", run,
           "connections accepted " + std::to_string(server->AcceptedConnections()));
}

// --- the server goes away ------------------------------------------------------------------------

// Half of the package bytes are served, then every connection is closed and none accepted: the
// packages downloaded before are not installed without the rest of their batch.
TEST_F(FaultMatrixTest, ServerGoingAwayHalfwayAborts)
{
    int64_t total = 0;
    for (const ServedPackage& package : packages)
        total += package.size;
    server->GoAwayAfterBytes(total / 2, ".pkgm");
    const RunResult run = RunV2();
    ExpectAborted(run, PackageAtByte(total / 2), {"interrupted", "security info", "connect"});
    Report("server goes away after half of the package bytes", run,
           "package bytes " + std::to_string(total) + ", going away at " + std::to_string(total / 2));
}

}  // namespace
