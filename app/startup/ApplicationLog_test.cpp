#include "app/startup/ApplicationLog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/QuarriosCatalog.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "testsupport/TestData.h"

using testsupport::ReadFileBytes;
using testsupport::TempFolder;

namespace {

YDateTime FixedTime()
{
    return YDateTime(2024, 1, 2, 3, 4, 5);
}

// One run of a first (or second) instance that writes one line.
void RunOnce(const TempFolder& folder, const std::string& line, bool secondInstance = false)
{
    ApplicationLogStream log;
    log.SetTimeSource(&FixedTime);
    log.Open(Y(folder.Path()), secondInstance);
    log.WriteLine(Y(line));
}

std::string Stamped(const std::string& message)
{
    return "2024-01-02 03:04:05 " + message + "\r\n";
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

}  // namespace

TEST(ApplicationLog, FiveRunsKeepTheNewestAndThreeEarlierLogs)
{
    TempFolder folder;
    for (int run = 1; run <= 4; ++run)
        RunOnce(folder, "run " + std::to_string(run));
    EXPECT_EQ(ReadFileBytes(folder / "log.txt"), Stamped("run 4"));
    EXPECT_EQ(ReadFileBytes(folder / "log.1.txt"), Stamped("run 3"));
    EXPECT_EQ(ReadFileBytes(folder / "log.2.txt"), Stamped("run 2"));
    EXPECT_EQ(ReadFileBytes(folder / "log.3.txt"), Stamped("run 1"));

    RunOnce(folder, "run 5");
    EXPECT_EQ(ReadFileBytes(folder / "log.txt"), Stamped("run 5"));
    EXPECT_EQ(ReadFileBytes(folder / "log.1.txt"), Stamped("run 4"));
    EXPECT_EQ(ReadFileBytes(folder / "log.3.txt"), Stamped("run 2"));
    struct stat status {};
    EXPECT_NE(stat((folder / "log.4.txt").c_str(), &status), 0);
}

TEST(ApplicationLog, RotationMovesOnlyWhatExists)
{
    TempFolder folder;
    folder.Write("log.txt", "newest");
    folder.Write("log.2.txt", "older");
    RunOnce(folder, "new");
    EXPECT_EQ(ReadFileBytes(folder / "log.txt"), Stamped("new"));
    EXPECT_EQ(ReadFileBytes(folder / "log.1.txt"), "newest");
    EXPECT_EQ(ReadFileBytes(folder / "log.3.txt"), "older");
    struct stat status {};
    EXPECT_NE(stat((folder / "log.2.txt").c_str(), &status), 0);
}

TEST(ApplicationLog, SecondInstanceReplacesItsOwnLogAndRotatesNothing)
{
    TempFolder folder;
    folder.Write("log.txt", "first instance");
    folder.Write("log.secondinstance.txt", "an earlier second start");
    RunOnce(folder, "second", true);
    EXPECT_EQ(ReadFileBytes(folder / "log.secondinstance.txt"), Stamped("second"));
    EXPECT_EQ(ReadFileBytes(folder / "log.txt"), "first instance");
    struct stat status {};
    EXPECT_NE(stat((folder / "log.1.txt").c_str(), &status), 0);
}

TEST(ApplicationLog, LineFormatAndUtf8)
{
    TempFolder folder;
    ApplicationLogStream log;
    log.SetTimeSource(&FixedTime);
    log.WriteLine(YString("dropped before opening"));
    log.Open(Y(folder.Path()), false);
    log.WriteLine(YString("\nX"));
    log.WriteLine(YString(u"\u00E9 \U0001F600"));  // a surrogate pair becomes one four-byte sequence
    log.WriteLine(YString("ends with a line feed\n"));
    log.Close();
    log.WriteLine(YString("dropped after closing"));
    EXPECT_EQ(ReadFileBytes(folder / "log.txt"), "2024-01-02 03:04:05 \nX\r\n"
                                                 "2024-01-02 03:04:05 \xC3\xA9 \xF0\x9F\x98\x80\r\n"
                                                 "2024-01-02 03:04:05 ends with a line feed\n\r\n");
}

TEST(ApplicationLog, FailedLineLeavesAnExceptionLineAndReachesNoCaller)
{
    TempFolder folder;
    ApplicationLogStream log;
    log.Open(Y(folder.Path()), false);
    log.SetTimeSource([]() -> YDateTime { ThrowException(YString("no clock"), 0); });
    EXPECT_NO_THROW(log.WriteLine(YString("lost")));
    log.SetTimeSource(&FixedTime);
    log.WriteLine(YString("next"));
    EXPECT_EQ(ReadFileBytes(folder / "log.txt"), "Exception in WriteToLog! no clock\r\n" + Stamped("next"));
}

TEST(ApplicationLog, UnopenableFileLeavesTheLogClosed)
{
    TempFolder folder;
    ApplicationLogStream log;
    log.Open(Y(folder / "missing/folder"), false);
    EXPECT_FALSE(log.IsOpen());
    log.WriteLine(YString("dropped"));
    log.WriteTextLine(YString("dropped too"), true);

    // A rotation that cannot go on still opens the log.
    folder.Write("log.2.txt", "two");
    folder.Write("log.3.txt/blocker", "a folder where earlier log 3 goes");
    log.Open(Y(folder.Path()), false);
    EXPECT_TRUE(log.IsOpen());
    EXPECT_EQ(ReadFileBytes(folder / "log.2.txt"), "two");
}

TEST(ApplicationLog, LinesOfTwoThreadsAndTheTransferClientNeverInterleave)
{
    TempFolder folder;
    ApplicationLogStream log;
    log.SetTimeSource(&FixedTime);
    log.Open(Y(folder.Path()), false);
    constexpr int Lines = 2000;
    const std::string a(200, 'a');
    const std::string b(150, 'b');
    // Both threads start together so that their writes overlap.
    std::atomic<int> ready{0};
    auto startTogether = [&ready] {
        ready.fetch_add(1);
        while (ready.load() < 2)
            std::this_thread::yield();
    };
    std::thread first([&] {
        startTogether();
        for (int i = 0; i < Lines; ++i)
            log.WriteLine(Y(a));
    });
    std::thread second([&] {
        startTogether();
        // As the transfer client writes: its own stamp, the text and the line end in one call.
        for (int i = 0; i < Lines; ++i) {
            log.WriteTextLine(Y("2024-01-02 03:04:05 " + b), false);
            log.Flush();
        }
    });
    first.join();
    second.join();
    log.Close();
    int countA = 0;
    int countB = 0;
    std::string mixed;
    for (const std::string& line : SplitLines(ReadFileBytes(folder / "log.txt"))) {
        if (line == "2024-01-02 03:04:05 " + a)
            ++countA;
        else if (line == "2024-01-02 03:04:05 " + b)
            ++countB;
        else if (mixed.empty())
            mixed = line;
    }
    EXPECT_EQ(mixed, "");
    EXPECT_EQ(countA, Lines);
    EXPECT_EQ(countB, Lines);
}

TEST(ApplicationLog, BoundSinkWritesTheHeaderIntoTheRunsLog)
{
    TempFolder folder;
    const YString savedFolder = UserDataFolder;
    UserDataFolder = Y(folder.Path());
    LogStream.SetTimeSource(&FixedTime);
    OpenApplicationLog(false);
    BindApplicationLog();
    WriteLogHeader(1, true, false, 2);
    WriteToLog(YString("Argument 0: /bin/CorvantaManager\n"));
    UnbindApplicationLog();
    WriteToLog(YString("not in the file"));
    LogStream.Close();
    LogStream.SetTimeSource(nullptr);
    UserDataFolder = savedFolder;
    EXPECT_EQ(ReadFileBytes(folder / "log.txt"),
              Stamped("Log start, GPU enabled: 1\n") + Stamped("This is Windows on ARM CPU") +
                  Stamped("Running with administrator rights: 0") + Stamped("Argument count 2") +
                  Stamped("Argument 0: /bin/CorvantaManager\n"));
}
