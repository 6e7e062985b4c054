/*
 * Tests the MD5 list reader and the block check against lists built by the split and md5sum
 * programs, against digests computed by the test support, and against short hand-written list
 * texts. A payload is written to a temporary folder, its digests are loaded or computed, and the
 * fixture's Verify passes both to VerifyMD5 together with a fake clock. The expected result is the
 * number of good bytes counted from the start of the file. The progress record is shared by the
 * whole process, so the fixture resets its stop request and status text before each test body.
 */
#include "app/engine/Md5Verification.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/QuarriosCatalog.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "core/YLock.h"
#include "io/ProgressState.h"
#include "platform/Process.h"
#include "testsupport/TestData.h"

namespace {

constexpr int64_t MiB = 1048576;

// Runs a program with an argument vector, its standard output going into outputPath.
// The test's own standard output is pointed at the file only while the child starts.
void RunTool(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
             const std::string& outputPath = "")
{
    platform::ProcessStart start;
    start.program = program;
    start.arguments = arguments;
    start.workingFolder = folder;
    // The exit code is checked right after the start, and the caller reads the output file as soon
    // as RunTool returns, so the child has to be finished by then.
    start.wait = true;
    // Begins at -1, so a start that reports no error but sets no exit code still fails the last
    // assertion.
    int exitCode = -1;
    int saved = -1;
    if (!outputPath.empty()) {
        // Text still waiting in the stdio buffer could otherwise be flushed while descriptor 1
        // points at the tool's file, and would then be read back as digest lines.
        std::fflush(stdout);
        // O_CLOEXEC keeps this extra descriptor out of the child. The copy that dup2 puts on 1
        // does not carry the flag, so the child still gets its standard output.
        const int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(out, 0);
        saved = ::dup(1);
        ASSERT_GE(saved, 0);
        ASSERT_EQ(::dup2(out, 1), 1);
        ::close(out);
    }
    const int error = platform::StartProcess(start, exitCode);
    // Descriptor 1 is restored before the result is asserted: a failed ASSERT leaves the function
    // at once, and later test output would go on into the tool's file.
    if (saved >= 0) {
        ::dup2(saved, 1);
        ::close(saved);
    }
    // A failed ASSERT ends RunTool only. The test counts as failed, but the calling helper carries
    // on.
    ASSERT_EQ(error, 0) << program;
    ASSERT_EQ(exitCode, 0) << program;
}

// Writes an MD5 list for the payload as the server's tools make it: the payload is cut into
// 1 MiB pieces by split, md5sum digests the pieces, and the list holds the file name, the size,
// the block size and the first field of each md5sum line in piece order.
std::string MakeListWithTools(const testsupport::TempFolder& temp, const std::string& name, const std::string& payload)
{
    // The folder is named after the payload, so the directory scan below meets the pieces of this
    // payload only, even when one test makes several lists.
    const std::string work = temp / ("tools-" + name);
    std::filesystem::create_directories(work);
    temp.Write("tools-" + name + "/" + name, payload);
    RunTool("split", {"-b", "1048576", name, "piece."}, work);
    std::vector<std::string> pieces;
    for (const auto& entry : std::filesystem::directory_iterator(work))
        if (entry.path().filename().string().rfind("piece.", 0) == 0)
            pieces.push_back(entry.path().filename().string());
    // The directory iterator gives no fixed order. The suffixes made by split (aa, ab, ...) sort
    // in piece order, which is needed because digest i has to belong to block i.
    std::sort(pieces.begin(), pieces.end());
    std::vector<std::string> arguments = pieces;
    RunTool("md5sum", arguments, work, work + "/sums.txt");

    std::string list = name + "\n" + std::to_string(payload.size()) + "\n1048576\n";
    const std::string sums = testsupport::ReadFileBytes(work + "/sums.txt");
    size_t position = 0;
    int lines = 0;
    while (position < sums.size()) {
        // Should the last line lack its newline, end becomes the size and position the size plus
        // one, which ends the loop.
        size_t end = sums.find('\n', position);
        if (end == std::string::npos)
            end = sums.size();
        const std::string line = sums.substr(position, end - position);
        // An md5sum line holds the digest, blanks and the file name; cutting at the first blank
        // leaves the digest.
        list += line.substr(0, line.find(' ')) + "\n";
        ++lines;
        position = end + 1;
    }
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(lines, static_cast<int>(pieces.size()));
    return temp.Write(name + ".md5", list);
}

struct ListData {
    YStringArray digests;
    int64_t total = 0;
};

ListData LoadList(const std::string& path)
{
    ListData list;
    EXPECT_TRUE(ReadMd5ListFile(Y(path), list.digests, list.total)) << path;
    return list;
}

YStringArray DigestsOf(const std::vector<std::string>& texts)
{
    YStringArray array;
    for (const std::string& text : texts)
        array.Add(Y(text));
    return array;
}

// A clock that moves 40 ms at every reading and counts the readings; nothing waits.
class Md5VerificationTest : public testing::Test {
protected:
    Md5VerificationTest()
    {
        // The sum is returned after the step, so the first reading is 1000040 and the second
        // 1000080. Measured times therefore depend on the number of readings, not on the machine.
        clock.now = [this] {
            ++readings;
            return fakeNow += 40;
        };
        clock.sleep = [](int64_t) { FAIL() << "the verification never sleeps"; };
        // A stop request left behind by an earlier test would make the next check throw, and an
        // old status text would break the test that expects none.
        ProgressState& progress = GetProgressState();
        ScopedLock hold(progress.ProgressLock);
        progress.AbortRequested = false;
        progress.StatusText = YString();
    }

    int64_t Verify(const std::string& path, const YStringArray& digests, int64_t expected, const std::string& name = "",
                   const std::atomic<int32_t>* stop = nullptr)
    {
        return VerifyMD5(clock, stop, Y(path), digests, expected, Y(name));
    }

    // The returned copy is made while the lock is still held, so the caller can compare it without
    // locking.
    static YString StatusText()
    {
        ProgressState& progress = GetProgressState();
        ScopedLock hold(progress.ProgressLock);
        return progress.StatusText;
    }

    testsupport::TempFolder temp;
    LogCapture log;
    ManagerClock clock;
    int64_t fakeNow = 1000000;
    int readings = 0;
};

TEST_F(Md5VerificationTest, ListsMadeByTheToolsVerifyToTheFullSize)
{
    // The sizes cover a file of exactly two blocks, one ending in half a block, and one of ten
    // blocks whose last holds 562816 bytes.
    for (const int64_t size : {2 * MiB, 2 * MiB + MiB / 2, int64_t{10000000}}) {
        SCOPED_TRACE(size);
        const std::string name = "payload-" + std::to_string(size) + ".bin";
        const std::string payload = testsupport::PatternBytes(static_cast<size_t>(size), 7);
        const std::string path = temp.Write(name, payload);
        const ListData list = LoadList(MakeListWithTools(temp, name, payload));
        EXPECT_EQ(list.total, size);
        // Rounds up to whole blocks: 2621440 bytes plus 1048575, divided by 1048576, gives 3.
        EXPECT_EQ(list.digests.GetCount(), static_cast<int32_t>((size + MiB - 1) / MiB));
        EXPECT_EQ(Verify(path, list.digests, list.total, "Package"), size);
    }
    EXPECT_GT(readings, 0);
    // 10000000 bytes are about 9.54 MiB, and the log shows the whole part.
    EXPECT_TRUE(log.Contains("  MD5 check of " + (temp / "payload-10000000.bin") + ": 9 MB verified in "));
}

TEST_F(Md5VerificationTest, PrefixesAndDamageStopAtTheLastGoodBlock)
{
    const std::string payload = testsupport::PatternBytes(10000000, 3);
    const ListData list = LoadList(MakeListWithTools(temp, "big.bin", payload));

    // The fifth piece of a cut file is not hashed: it does not end at the expected size.
    const std::string cut = temp.Write("cut.bin", payload.substr(0, 5000000));
    // Of the 5000000 bytes, four full blocks make 4194304; the 805696 bytes left over do not
    // count.
    EXPECT_EQ(Verify(cut, list.digests, list.total), 4194304);

    std::string damaged = payload;
    // This byte lies in the fourth block, so three blocks are good. The intact blocks after it add
    // nothing, since the result is a length from the start.
    damaged[3 * MiB + 17] ^= 0x20;
    const std::string bad = temp.Write("damaged.bin", damaged);
    EXPECT_EQ(Verify(bad, list.digests, list.total), 3145728);
    // The first block after a group of eight hashed together.
    damaged = payload;
    damaged[8 * MiB + 3] ^= 0x01;
    EXPECT_EQ(Verify(temp.Write("damaged8.bin", damaged), list.digests, list.total), 8 * MiB);

    // A longer file is checked up to the expected size only.
    const std::string longer = temp.Write("longer.bin", payload + "trailing bytes");
    EXPECT_EQ(Verify(longer, list.digests, list.total), 10000000);

    // Fewer digests than blocks: the length they cover.
    YStringArray firstTwo;
    firstTwo.Add(list.digests[0]);
    firstTwo.Add(list.digests[1]);
    EXPECT_EQ(Verify(longer, firstTwo, list.total), 2 * MiB);
}

TEST_F(Md5VerificationTest, DigestsMatchInEitherLetterCase)
{
    // The five extra bytes make a third, very short block, so the comparison in both letter cases
    // covers a short last piece too.
    const std::string payload = testsupport::PatternBytes(2 * MiB + 5, 11);
    const std::string path = temp.Write("p.bin", payload);
    std::vector<std::string> digests = testsupport::BlockMd5Hex(payload);
    EXPECT_EQ(Verify(path, DigestsOf(digests), 2 * MiB + 5), 2 * MiB + 5);
    for (std::string& digest : digests)
        digest = testsupport::ToUpperAscii(digest);
    EXPECT_EQ(Verify(path, DigestsOf(digests), 2 * MiB + 5), 2 * MiB + 5);
}

TEST_F(Md5VerificationTest, NothingToReadGivesZero)
{
    const std::string payload = testsupport::PatternBytes(MiB, 2);
    const std::string path = temp.Write("p.bin", payload);
    const YStringArray digests = DigestsOf(testsupport::BlockMd5Hex(payload));
    // None of these cases may throw: a missing file, an expected size of zero, an empty digest
    // list and a folder all come back as 0 good bytes.
    EXPECT_EQ(Verify(temp / "missing.bin", digests, MiB), 0);
    EXPECT_EQ(Verify(path, digests, 0), 0);
    EXPECT_EQ(Verify(path, YStringArray(), MiB), 0);
    EXPECT_EQ(Verify(temp.Path(), digests, MiB), 0);  // a folder cannot be read as a file
}

TEST_F(Md5VerificationTest, StatusTextShowsThePercentOnlyWithAName)
{
    const std::string payload = testsupport::PatternBytes(2 * MiB + MiB / 2, 5);
    const std::string path = temp.Write("p.bin", payload);
    const YStringArray digests = DigestsOf(testsupport::BlockMd5Hex(payload));

    EXPECT_EQ(Verify(path, digests, 2 * MiB + MiB / 2), 2 * MiB + MiB / 2);
    // Has to come before the named run: the text is still the empty one set by the fixture, which
    // shows that a check without a name leaves it alone.
    EXPECT_TRUE(StatusText().IsEmpty());

    EXPECT_EQ(Verify(path, digests, 2 * MiB + MiB / 2, "Synth One"), 2 * MiB + MiB / 2);
    // The last text is the one before the last block: 2 MiB of 2.5 MiB.
    EXPECT_EQ(U(StatusText()), "Verifying MD5 of Synth One: 80%");
    for (const std::string& line : log.Get())
        EXPECT_EQ(line.find("Verifying MD5"), std::string::npos) << "the percent is not logged";
}

TEST_F(Md5VerificationTest, StopRequestsLeaveWithTheirTexts)
{
    const std::string payload = testsupport::PatternBytes(MiB, 9);
    const std::string path = temp.Write("p.bin", payload);
    const YStringArray digests = DigestsOf(testsupport::BlockMd5Hex(payload));

    {
        // The inner block releases the lock before Verify runs, because the check looks at the
        // record under the same lock.
        ProgressState& progress = GetProgressState();
        ScopedLock hold(progress.ProgressLock);
        progress.AbortRequested = true;
    }
    try {
        Verify(path, digests, MiB);
        FAIL() << "no stop";
    } catch (const YException& error) {
        EXPECT_EQ(U(error.message), "Download has been stopped.");
        EXPECT_EQ(error.code, 0);
    }
    {
        ProgressState& progress = GetProgressState();
        ScopedLock hold(progress.ProgressLock);
        EXPECT_FALSE(progress.AbortRequested) << "the request is consumed";
    }
    EXPECT_TRUE(log.Contains("  MD5 verification of " + path + " stopped."));
    // The summary line is logged even though the check left by an exception; 0 MB, as the stop was
    // seen before any block was verified.
    EXPECT_TRUE(log.Contains("  MD5 check of " + path + ": 0 MB verified in "));
    // Consumed: the next check runs through.
    EXPECT_EQ(Verify(path, digests, MiB), MiB);

    // The abort request is already used up here, so this stop can come from the counter only, and
    // its text differs.
    std::atomic<int32_t> stopCounter{1};
    try {
        Verify(path, digests, MiB, "", &stopCounter);
        FAIL() << "no stop";
    } catch (const YException& error) {
        EXPECT_EQ(U(error.message), "Download manager is being closed.");
        EXPECT_EQ(error.code, 0);
    }
}

TEST_F(Md5VerificationTest, AStopDuringTheCheckEndsIt)
{
    const std::string payload = testsupport::PatternBytes(3 * MiB, 4);
    const std::string path = temp.Write("p.bin", payload);
    const YStringArray digests = DigestsOf(testsupport::BlockMd5Hex(payload));
    std::atomic<int32_t> stopCounter{0};
    // The window's stop arrives while the first block is being hashed.
    clock.now = [&] {
        // Each test gets a new fixture object, so the count starts at 0 and the stop is set at the
        // fourth clock reading. The log must then show one of the three blocks as verified.
        if (++readings == 4)
            stopCounter = 1;
        return fakeNow += 40;
    };
    EXPECT_THROW(Verify(path, digests, 3 * MiB, "", &stopCounter), YException);
    EXPECT_TRUE(log.Contains("  MD5 check of " + path + ": 1 MB verified in "));
}

// The expected total and digests matter for invalid lists too, because the reader fills both
// before it gives its verdict: a size line of -5 gives false, yet the total is -5 and D1 is in the
// list.
struct ParseCase {
    const char* text;
    bool valid;
    int64_t total;
    std::vector<std::string> digests;
};

TEST(ReadMd5List, ParsesSizeAndDigestLines)
{
    // The first row ends a digest line with a carriage return, which trimming removes. A line of
    // blanks and a tab is empty once trimmed, so it ends the list just as a bare newline does.
    const std::vector<ParseCase> cases = {
        {"name\n3145728\n1048576\nAA\r\nbb\ncc\n", true, 3145728, {"AA", "bb", "cc"}},
        {"name\n12x34\n\nD1\n", true, 12, {"D1"}},  // digits up to a letter
        {"name\n  12\n\nD1\n", false, 0, {"D1"}},   // leading blanks: 0
        {"name\n-5\n\nD1\n", false, -5, {"D1"}},    // negative: invalid
        {"name\n-\n\nD1\n", false, 0, {"D1"}},
        {"name\n99999999999999999999\n\nD1\n", false, 0, {"D1"}},                 // no 64-bit size
        {"name\n100\n\n  d1 \t\nd2\nd3\n\nd4\n", true, 100, {"d1", "d2", "d3"}},  // blank line ends
        {"name\n100\n\nd1\n \t \nd2\n", true, 100, {"d1"}},
        {"name\n100\n1048576", false, 100, {}},  // three lines, no digest
        {"name\n100\n1048576\n", false, 100, {}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        YMemoryStream stream;
        stream.Write(c.text, static_cast<int64_t>(std::string(c.text).size()));
        // Writing leaves the position at the end, and ReadMd5List starts at the current position;
        // without the seek it would find no lines.
        stream.Seek(0, YStream::FromStart);
        YStringArray digests;
        // The stale digest and the total of 77 show that the reader replaces what the caller
        // passes in and does not add to it.
        digests.Add(YString("left over"));
        int64_t total = 77;
        EXPECT_EQ(ReadMd5List(stream, digests, total), c.valid);
        EXPECT_EQ(total, c.total);
        // Fatal on purpose: with a wrong count the loop below could index past the end of the
        // list.
        ASSERT_EQ(digests.GetCount(), static_cast<int32_t>(c.digests.size()));
        for (size_t i = 0; i < c.digests.size(); ++i)
            EXPECT_EQ(U(digests[static_cast<int32_t>(i)]), c.digests[i]);
    }
}

TEST(ReadMd5List, FewerThanThreeLinesThrow)
{
    // The last text has two complete lines and nothing after them, so the third line is missing.
    // In the table above, a third line without its newline does count.
    for (const char* text : {"", "name", "name\n100", "name\n100\n"}) {
        SCOPED_TRACE(text);
        YMemoryStream stream;
        stream.Write(text, static_cast<int64_t>(std::string(text).size()));
        stream.Seek(0, YStream::FromStart);
        YStringArray digests;
        int64_t total = 0;
        try {
            ReadMd5List(stream, digests, total);
            ADD_FAILURE() << "no exception";
        } catch (const YException& error) {
            EXPECT_EQ(U(error.message), "Could not load a line from stream.");
            EXPECT_EQ(error.code, 256);
        }
    }
}

TEST(ReadMd5List, FileReaderTurnsFailuresIntoFalse)
{
    testsupport::TempFolder temp;
    YStringArray digests;
    int64_t total = 0;
    EXPECT_FALSE(ReadMd5ListFile(Y(temp / "missing.md5"), digests, total));
    EXPECT_FALSE(ReadMd5ListFile(Y(temp.Write("short.md5", "name\n5")), digests, total));
    EXPECT_FALSE(ReadMd5ListFile(Y(temp.Path()), digests, total));
    EXPECT_TRUE(ReadMd5ListFile(Y(temp.Write("good.md5", "good\n5\n1048576\nABC\n")), digests, total));
    EXPECT_EQ(total, 5);
    ASSERT_EQ(digests.GetCount(), 1);
    // Three characters pass as a digest here: the reader does not check the length of a digest
    // line.
    EXPECT_EQ(U(digests[0]), "ABC");
}

}  // namespace
