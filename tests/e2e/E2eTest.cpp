// The program from end to end: each case starts CorvantaManager in a fresh temporary home
// against the demo catalogue, served by the in-process HTTPS test server, and checks what the
// run leaves behind (files, uninstall records, state files, log, console, exit code).
//
// The harness (E2eHarness.h) runs the program as nobody when the tests run as root.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/PathCodec.h"
#include "core/YException.h"
#include "testsupport/HttpsTestServer.h"
#include "testsupport/TestCa.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"
#include "tests/e2e/E2eHarness.h"
#include "tools/demo_catalog/DemoCatalog.h"

namespace {

namespace fs = std::filesystem;

using namespace e2e;

const char* const Usage = "Usage: CorvantaManager [/silent {list_of_plugins}] [/uninstall]\n"
                          "If list_of_plugins is empty, all will be (un)installed \n";
const char* const NoServerLine =
    "Error: Could not establish a connection to the company servers. Please ensure you have an active internet "
    "connection or configure your firewall/VPN to allow HTTPS traffic on port 443 (TCP).";

class EndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        catalogFolder = new testsupport::TempFolder("quarrio-e2e-catalog-");
        catalog = new DemoCatalog(WriteDemoCatalog(catalogFolder->Path()));
        server = new testsupport::HttpsTestServer(ServingFolder(catalogFolder->Path()));
    }
    static void TearDownTestSuite()
    {
        delete server;
        delete catalog;
        delete catalogFolder;
        server = nullptr;
        catalog = nullptr;
        catalogFolder = nullptr;
    }

    static std::string Server() { return server->HostPort(); }

    // What a finished silent run prints last: the line and its line end, no prompt of its own.
    static constexpr const char* FinishedTail = "\nAll finished.\n";
    static bool EndsWith(const std::string& text, const std::string& end)
    {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), std::string::npos, end) == 0;
    }

    void ExpectInstalled() { ExpectInstalledExactly(home, *catalog); }

    void ExpectStartupLog()
    {
        const std::vector<std::string> messages = LogMessages(testsupport::ReadFileBytes(home.LogPath()));
        ASSERT_FALSE(messages.empty()) << "no log in " << home.UserData();
        for (const std::string& message : messages)
            EXPECT_NE(message.rfind("<no stamp> ", 0), 0u) << message;
        // In this order; the header line's switch value is not fixed. The argument lines end with
        // a line feed of their own.
        const std::vector<std::string> wanted = {"Log start, GPU enabled: ",
                                                 "Argument 1: /silent\n",
                                                 "\nCreating Quarrio instance ...",
                                                 "\nQuarrios()",
                                                 "Quarrio is in ONLINE mode.",
                                                 "\nQuarrio up to date: 1",
                                                 "\nStarting download thread ...",
                                                 "Download thread started.",
                                                 "All Quarrio controls were created successfully."};
        size_t at = 0;
        for (const std::string& line : wanted) {
            const bool header = at == 0 && line.rfind("Log start", 0) == 0;
            while (at < messages.size() && !(header ? messages[at].rfind(line, 0) == 0 : messages[at] == line))
                ++at;
            ASSERT_LT(at, messages.size()) << "missing or out of order: \"" << line << "\"";
            ++at;
        }
    }

    Home home;

    static testsupport::TempFolder* catalogFolder;
    static DemoCatalog* catalog;
    static testsupport::HttpsTestServer* server;
};

testsupport::TempFolder* EndToEndTest::catalogFolder = nullptr;
DemoCatalog* EndToEndTest::catalog = nullptr;
testsupport::HttpsTestServer* EndToEndTest::server = nullptr;

// A silent run installs the whole catalogue, and a silent uninstall run removes it again.
TEST_F(EndToEndTest, SilentRunInstallsTheCatalogueAndUninstallRemovesIt)
{
    const RunResult install = home.Run({"/silent"}, Server());
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    ExpectInstalled();
    ExpectStartupLog();
    EXPECT_TRUE(EndsWith(install.out, FinishedTail)) << install.out;

    const RunResult uninstall = home.Run({"/silent", "/uninstall"}, Server());
    ASSERT_EQ(uninstall.exitCode, 0) << uninstall.out << uninstall.err;
    for (const DemoFile& file : catalog->files)
        EXPECT_FALSE(fs::exists(home.FormatFolder(file.format) + "/" + file.relativePath)) << file.relativePath;
    // The uninstall records stay: the next installation of a package reads its record as the
    // previous definition.
    std::set<std::string> records;
    for (const std::string& plugin : catalog->plugins)
        records.insert(plugin + ".state");
    EXPECT_EQ(FilesBelow(home.UserData() + "/Uninstall"), records);
    auto packages = LoadState(home.UserData() + "/SettingsPackage.xml");
    auto plugins = LoadState(home.UserData() + "/SettingsPlugins.xml");
    for (const std::string& name : catalog->plugins) {
        EXPECT_EQ(Attribute(StateOf(*packages, name), "Installed"), "0") << name;
        EXPECT_EQ(Attribute(StateOf(*plugins, name), "Installed"), "0") << name;
    }
}

// "/help", alone or in a silent run, prints the usage and ends with 3 without installing; the
// output ends with a line end (in a silent run after "All finished."), never with a prompt.
TEST_F(EndToEndTest, HelpPrintsTheUsage)
{
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"/help"}, {"/silent", "/help"}}) {
        const RunResult run = home.Run(arguments, Server());
        EXPECT_EQ(run.exitCode, 3) << arguments.back() << run.err;
        EXPECT_EQ(run.out.rfind(Usage, 0), 0u) << run.out;
        if (arguments.size() == 2)
            EXPECT_TRUE(EndsWith(run.out, FinishedTail)) << run.out;
        else
            EXPECT_TRUE(EndsWith(run.out, "\n") && run.out.find("All finished.") == std::string::npos) << run.out;
    }
    EXPECT_TRUE(FilesBelow(home.FormatFolder("VST")).empty());
}

// Command lines that ask for what the catalogue lacks, or give an option in another program's
// form. A plug-in name the catalogue lacks is said on the console and in the log, the named
// plug-ins it has are still installed or removed, and the run ends with 1. An argument beginning
// with "-" is never a plug-in name: "--help" and "-h" give the usage, any other is refused by name
// before the usage; both end with 3 and change nothing.
TEST_F(EndToEndTest, UnknownPluginNamesAndOptionsAreRefused)
{
    const std::set<std::string> all(catalog->plugins.begin(), catalog->plugins.end());
    const std::string unknown = "Unknown plug-in: NoSuchPlugin\n";
    struct Case {
        std::vector<std::string> arguments;
        bool installedBefore;  // a silent run installed the whole catalogue first
        int exitCode;
        std::string console;  // the whole output, or with "..." the lines it holds
        std::set<std::string> installedAfter;
    };
    const Case cases[] = {
        {{"/silent", "NoSuchPlugin"}, false, 1, "...", {}},
        {{"/silent", "Aurora;NoSuchPlugin"}, false, 1, "...", {"Aurora"}},
        {{"/silent", "/uninstall", "NoSuchPlugin"}, true, 1, "...", all},
        {{"/silent", "/uninstall", "aurora;NoSuchPlugin;nosuchplugin"}, true, 1, "...", {"Basalt", "Cobalt"}},
        {{"--silent"}, false, 3, std::string("Unknown option: --silent\n") + Usage, {}},
        {{"--frobnicate=1"}, false, 3, std::string("Unknown option: --frobnicate=1\n") + Usage, {}},
        {{"--help"}, false, 3, Usage, {}},
        {{"-h"}, false, 3, Usage, {}},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const std::string& argument : c.arguments)
            label += argument + " ";
        SCOPED_TRACE(label);
        Home caseHome;
        if (c.installedBefore) {
            const RunResult install = caseHome.Run({"/silent"}, Server());
            ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
        }
        const RunResult run = caseHome.Run(c.arguments, Server());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
        if (c.console == "...") {
            // Said once, and the run still ends as a silent run does.
            const size_t at = run.out.find(unknown);
            EXPECT_NE(at, std::string::npos) << run.out;
            EXPECT_EQ(run.out.find(unknown, at + 1), std::string::npos) << run.out;
            for (const char* never : {"Unknown plug-in: Aurora", "Unknown plug-in: aurora", "Unknown plug-in: nosuch"})
                EXPECT_EQ(run.out.find(never), std::string::npos) << run.out;
            EXPECT_TRUE(EndsWith(run.out, FinishedTail)) << run.out;
            EXPECT_TRUE(LogContains(caseHome, "Unknown plug-in: NoSuchPlugin"));
        } else {
            EXPECT_EQ(run.out, c.console);
        }
        std::set<std::string> installed;
        for (const std::string& plugin : catalog->plugins) {
            int present = 0;
            int files = 0;
            for (const DemoFile& file : catalog->files) {
                if (file.relativePath.rfind(plugin, 0) != 0)
                    continue;
                ++files;
                present += fs::exists(caseHome.FormatFolder(file.format) + "/" + file.relativePath) ? 1 : 0;
            }
            EXPECT_TRUE(present == 0 || present == files) << plugin << ": " << present << " of " << files;
            if (present > 0)
                installed.insert(plugin);
        }
        EXPECT_EQ(installed, c.installedAfter);
    }
}

// Without a server the run goes offline, says why on the console and ends with 2.
TEST_F(EndToEndTest, NoServerEndsOffline)
{
    const RunResult run =
        home.Run({"/silent"}, "127.0.0.1:" + std::to_string(testsupport::HttpsTestServer::ClosedPort()));
    EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
    EXPECT_NE(run.out.find(std::string(NoServerLine) + "\n"), std::string::npos) << run.out;
    // The next line gives the transfer's own reason, libcurl's account of the refused connection.
    const size_t why = run.out.find(std::string(NoServerLine) + "\nThe connection test failed: ");
    ASSERT_NE(why, std::string::npos) << run.out;
    const std::string reason = run.out.substr(why, run.out.find('\n', why + std::strlen(NoServerLine) + 1) - why);
    EXPECT_NE(reason.find("Couldn't connect to server)"), std::string::npos) << reason;
    const std::vector<std::string> messages = LogMessages(testsupport::ReadFileBytes(home.LogPath()));
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Quarrio is in OFFLINE mode."), messages.end());
    EXPECT_TRUE(FilesBelow(home.FormatFolder("VST")).empty());
}

// A second start while the first still runs (held by the server at its connection test) ends
// at once with 1, writes its own log and leaves the first instance's log alone.
TEST_F(EndToEndTest, SecondInstanceEndsAtOnce)
{
    const std::string connectionTest = "/CVPKG/ConnectionTest.pkgm";
    testsupport::Fault hold = testsupport::Fault::Trickle(1);
    hold.Times = 1;
    server->ClearRequests();
    server->SetFault(connectionTest, hold);
    const pid_t first = home.Start({"/silent"}, Server(), home.NextRun());
    const int firstRun = home.runs;
    // The first instance holds its lock before it asks the server anything, and its first
    // request is the connection test.
    const bool held =
        server->WaitForRequests(1, std::chrono::seconds(120)) && !server->RequestsFor(connectionTest).empty();
    RunResult second;
    if (held)
        second = home.Run({"/silent"}, Server());
    kill(first, SIGKILL);
    home.Wait(first, firstRun);
    server->ClearFaults();
    ASSERT_TRUE(held) << "the first instance never reached its connection test";

    EXPECT_EQ(second.exitCode, 1) << second.out << second.err;
    EXPECT_NE(second.out.find("Another instance of CorvantaManager is already running!"), std::string::npos)
        << second.out;
    EXPECT_TRUE(fs::exists(home.UserData() + "/log.secondinstance.txt"));
    EXPECT_TRUE(fs::exists(home.UserData() + "/log.txt"));
    EXPECT_FALSE(fs::exists(home.UserData() + "/log.1.txt"));
}

// The log of a silent installation of the demo catalogue, and of the start after it with
// nothing to install, line by line as the program always wrote them: each run's messages, times
// aside, against a golden kept in testdata/golden/e2e (QUARRIO_UPDATE_GOLDEN=1 rewrites them).
// What a run cannot repeat is written as a mark: the program's path, the temporary folder, the
// server's port, the processor's instruction sets and the speeds and durations of the transfers
// and checks; the progress lines of a download, whose number follows the transfer's pace, are
// left out, and the main thread's two lines after it starts the download thread, which the
// download thread's first lines may overtake, stand where the main thread writes them.
TEST_F(EndToEndTest, TheSilentDemoLogsTheLinesItAlwaysLogged)
{
    const std::string port = Server().substr(Server().rfind(':') + 1);
    const std::vector<std::pair<std::regex, std::string>> marks = {
        {std::regex(R"(GPU enabled: \d+)"), "GPU enabled: <switch>"},
        {std::regex(R"(architecture index: \d+)"), "architecture index: <index>"},
        {std::regex(R"(Instruction set support:.*)"), "Instruction set support: <this processor's>"},
        {std::regex(R"(verified in \d+ s \(read \d+ s, MD5 \d+ s\), \d+ MB/s)"),
         "verified in <s> s (read <s> s, MD5 <s> s), <speed> MB/s"},
    };
    const auto lines = [&](const std::string& log) {
        std::vector<std::string> messages = LogMessages(log);
        const std::vector<std::string> mainThreadLines = {"Download thread started.",
                                                          "All Quarrio controls were created successfully."};
        auto started = std::find(messages.begin(), messages.end(), "\nStarting download thread ...");
        if (started != messages.end()) {
            const size_t at = static_cast<size_t>(started - messages.begin()) + 1;
            std::vector<std::string> moved;
            for (const std::string& line : mainThreadLines) {
                auto found = std::find(messages.begin() + static_cast<std::ptrdiff_t>(at), messages.end(), line);
                if (found != messages.end()) {
                    messages.erase(found);
                    moved.push_back(line);
                }
            }
            messages.insert(messages.begin() + static_cast<std::ptrdiff_t>(at), moved.begin(), moved.end());
        }
        std::string text;
        for (std::string message : messages) {
            if (message.rfind("Downloading package ", 0) == 0 &&
                message.find(" MB/s, downloaded ") != std::string::npos)
                continue;
            for (const auto& [path, mark] : {std::pair{home.program, "<program>"}, std::pair{home.root, "<root>"}})
                for (size_t at = message.find(path); at != std::string::npos; at = message.find(path, at))
                    message.replace(at, path.size(), mark);
            for (size_t at = message.find("127.0.0.1:" + port); at != std::string::npos;
                 at = message.find("127.0.0.1:" + port, at))
                message.replace(at + 10, port.size(), "<port>");
            std::string flat;
            for (char c : message)
                flat += c == '\n' ? std::string("\\n") : std::string(1, c);
            for (const auto& [pattern, mark] : marks)
                flat = std::regex_replace(flat, pattern, mark);
            text += flat + "\n";
        }
        return text;
    };
    const char* update = std::getenv("QUARRIO_UPDATE_GOLDEN");
    const auto compare = [&](const std::string& name, const std::string& text) {
        const std::string golden = std::string(QUARRIO_SOURCE_DIR) + "/testdata/golden/e2e/" + name;
        if (update != nullptr && std::string(update) == "1") {
            fs::create_directories(fs::path(golden).parent_path());
            std::ofstream(golden, std::ios::binary) << text;
        }
        EXPECT_EQ(text, testsupport::ReadFileBytes(golden)) << name << " (QUARRIO_UPDATE_GOLDEN=1 rewrites it)";
    };

    const RunResult install = home.Run({"/silent"}, Server());
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    ExpectInstalled();
    EXPECT_EQ(catalog->files.size(), 9u);
    compare("silent-install-log.txt", lines(testsupport::ReadFileBytes(home.LogPath())));

    const RunResult start = home.Run({"/silent"}, Server());
    ASSERT_EQ(start.exitCode, 0) << start.out << start.err;
    ExpectInstalled();
    compare("silent-start-log.txt", lines(testsupport::ReadFileBytes(home.LogPath())));
}

}  // namespace
