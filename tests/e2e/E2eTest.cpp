// The program from end to end: each case starts CorvantaManager in a fresh temporary home
// against the demo catalogue, served by the in-process HTTPS test server, and checks what the
// run leaves behind (files, uninstall records, state files, log, console, exit code).
//
// As root the program runs as nobody (through setpriv), copied into the temporary folder with
// the folder owned by nobody, because a root run would use the machine's own folders.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/PathCodec.h"
#include "core/YException.h"
#include "platform/ContainedFiles.h"
#include "testsupport/HttpsTestServer.h"
#include "testsupport/TestCa.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"
#include "tools/demo_catalog/DemoCatalog.h"

namespace {

namespace fs = std::filesystem;

// The account the program runs as when the tests run as root.
struct passwd* Nobody()
{
    static struct passwd* nobody = getpwnam("nobody");
    return nobody;
}

const char* const Usage = "Usage: CorvantaManager [/silent {list_of_plugins}] [/uninstall]\n"
                          "If list_of_plugins is empty, all will be (un)installed \n";
const char* const NoServerLine =
    "Error: Could not establish a connection to the company servers. Please ensure you have an active internet "
    "connection or configure your firewall/VPN to allow HTTPS traffic on port 443 (TCP).";

struct RunResult {
    int exitCode = -1000;  // the exit status, or -signal
    std::string out;
    std::string err;
};

// A fresh home for one or more runs of the program.
class Home {
public:
    Home() : root(fs::canonical(temp.Path()).string())
    {
        home = root + "/home";
        dataHome = home + "/.local/share";
        configHome = home + "/.config";
        runtime = root + "/runtime";
        for (const std::string& folder : {dataHome, configHome, runtime, root + "/tmp", home + "/Downloads",
                                          home + "/Documents", home + "/Music"})
            fs::create_directories(folder);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        temp.Write("home/.config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                                                  "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"
                                                  "XDG_MUSIC_DIR=\"$HOME/Music\"\n");
        caFile = temp.Write("ca.pem", testsupport::ReadFileBytes(testsupport::TestCa::Shared().CaFile()));
        program = QUARRIO_PROGRAM;
        if (geteuid() == 0) {
            program = root + "/CorvantaManager";
            fs::copy_file(QUARRIO_PROGRAM, program);
            GiveToNobody();
        }
    }

    std::string UserData() const { return dataHome + "/Corvanta/Downloader"; }
    std::string FormatFolder(const std::string& format) const
    {
        if (format == "VST")
            return home + "/.vst";
        if (format == "VST3")
            return home + "/.vst3";
        return home + "/.aax";
    }

    // Starts the program with the arguments against the server ("host:port"); returns its pid.
    pid_t Start(const std::vector<std::string>& arguments, const std::string& server, int run)
    {
        if (geteuid() == 0)
            GiveToNobody();
        std::vector<std::string> command;
        if (geteuid() == 0)
            command = {"/usr/bin/setpriv", "--reuid=" + std::to_string(Nobody()->pw_uid),
                       "--regid=" + std::to_string(Nobody()->pw_gid), "--clear-groups", "--"};
        command.push_back(program);
        command.insert(command.end(), arguments.begin(), arguments.end());

        std::vector<std::string> environment = {
            "HOME=" + home, "XDG_DATA_HOME=" + dataHome, "XDG_CONFIG_HOME=" + configHome,
            "XDG_RUNTIME_DIR=" + runtime, "TMPDIR=" + root + "/tmp", "PATH=/usr/bin:/bin", "LANG=C.UTF-8",
            "QUARRIO_DOWNLOAD_SERVER=" + server, "QUARRIO_WEB_SERVER=" + server, "QUARRIO_CA_FILE=" + caFile};
        for (const char* passed : {"TZ", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* value = std::getenv(passed))
                environment.push_back(std::string(passed) + "=" + value);

        std::vector<char*> argv;
        for (std::string& part : command)
            argv.push_back(part.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& part : environment)
            envp.push_back(part.data());
        envp.push_back(nullptr);

        const std::string out = OutPath(run), err = ErrPath(run);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addchdir_np(&actions, home.c_str());
        pid_t pid = -1;
        const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0)
            ADD_FAILURE() << "cannot start " << argv[0] << ": " << error;
        return error == 0 ? pid : -1;
    }

    RunResult Wait(pid_t pid, int run)
    {
        RunResult result;
        int status = 0;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid)
            return result;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        result.out = testsupport::ReadFileBytes(OutPath(run));
        result.err = testsupport::ReadFileBytes(ErrPath(run));
        return result;
    }

    RunResult Run(const std::vector<std::string>& arguments, const std::string& server)
    {
        const int run = ++runs;
        return Wait(Start(arguments, server, run), run);
    }

    testsupport::TempFolder temp;
    std::string root;
    std::string home;
    std::string dataHome;
    std::string configHome;
    std::string runtime;
    std::string caFile;
    std::string program;
    int runs = 0;

private:
    std::string OutPath(int run) const { return root + "/stdout" + std::to_string(run) + ".txt"; }
    std::string ErrPath(int run) const { return root + "/stderr" + std::to_string(run) + ".txt"; }

    void GiveToNobody() const
    {
        ASSERT_NE(Nobody(), nullptr) << "no account \"nobody\" to run the program as";
        std::error_code ignored;
        lchown(root.c_str(), Nobody()->pw_uid, Nobody()->pw_gid);
        for (const auto& entry : fs::recursive_directory_iterator(root, ignored))
            lchown(entry.path().c_str(), Nobody()->pw_uid, Nobody()->pw_gid);
    }
};

// Every file (and link) below the folder, relative to it.
std::set<std::string> FilesBelow(const std::string& folder)
{
    std::set<std::string> files;
    std::error_code ignored;
    if (!fs::exists(folder))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ignored))
        if (!entry.is_directory() || entry.is_symlink())
            files.insert(fs::relative(entry.path(), folder).string());
    return files;
}

std::unique_ptr<YElement> LoadState(const std::string& path)
{
    auto tree = std::make_unique<YElement>();
    try {
        tree->LoadFile(PathFromSystem(path));
    } catch (const YException& e) {
        ADD_FAILURE() << path << ": " << e.message.ToUTF8StdString();
    }
    return tree;
}

// The child of the state tree whose "name" is the name; null when there is none.
YElement* StateOf(YElement& tree, const std::string& name)
{
    for (YElement* child = tree.firstChild; child != nullptr; child = child->nextSibling)
        if (child->GetAttributeText("name").ToUTF8StdString() == name)
            return child;
    return nullptr;
}

std::string Attribute(YElement* element, const std::string& key)
{
    return element == nullptr ? "<no state>" : element->GetAttributeText(YKey(PathFromSystem(key))).ToUTF8StdString();
}

// The log's lines ("YYYY-MM-DD HH:MM:SS " + message + CR LF): the messages in order; a line
// without a well-formed stamp is kept whole behind "<no stamp> ".
std::vector<std::string> LogMessages(const std::string& log)
{
    std::vector<std::string> messages;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find("\r\n", start);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(start, end - start);
        bool stamped = line.size() >= 20;
        for (size_t i = 0; stamped && i < 20; ++i) {
            const char c = line[i];
            const char* shape = "dddd-dd-dd dd:dd:dd ";
            stamped = shape[i] == 'd' ? (c >= '0' && c <= '9') : c == shape[i];
        }
        messages.push_back(stamped ? line.substr(20) : "<no stamp> " + line);
        start = end + 2;
    }
    return messages;
}

class EndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        catalogFolder = new testsupport::TempFolder("quarrio-e2e-catalog-");
        catalog = new DemoCatalog(WriteDemoCatalog(catalogFolder->Path()));
        testsupport::HttpsTestServer::Options options;
        options.Root = catalogFolder->Path();
        server = new testsupport::HttpsTestServer(options);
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

    // What a finished run prints last.
    std::string FinishedTail() const { return "\nAll finished.\n" + home.home + "> "; }

    void ExpectInstalled()
    {
        std::map<std::string, std::set<std::string>> expected;
        for (const DemoFile& file : catalog->files) {
            const std::string path = home.FormatFolder(file.format) + "/" + file.relativePath;
            expected[file.format].insert(file.relativePath);
            const std::string bytes = testsupport::ReadFileBytes(path);
            EXPECT_EQ(static_cast<int64_t>(bytes.size()), file.size) << path;
            EXPECT_EQ(testsupport::Md5Hex(bytes), file.md5) << path;
            struct stat status {};
            ASSERT_EQ(stat(path.c_str(), &status), 0) << path;
            int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
            ASSERT_EQ(std::sscanf(file.time.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second), 6);
            EXPECT_EQ(status.st_mtime, platform::LocalTimeToSeconds(year, month, day, hour, minute, second)) << path;
        }
        // Nothing else lands in the plug-in folders.
        for (const auto& [format, files] : expected)
            EXPECT_EQ(FilesBelow(home.FormatFolder(format)), files) << format;

        std::set<std::string> records;
        for (const std::string& plugin : catalog->plugins)
            records.insert(plugin + ".state");
        EXPECT_EQ(FilesBelow(home.UserData() + "/Uninstall"), records);

        auto packages = LoadState(home.UserData() + "/SettingsPackage.xml");
        auto plugins = LoadState(home.UserData() + "/SettingsPlugins.xml");
        for (const std::string& name : catalog->plugins) {
            YElement* package = StateOf(*packages, name);
            EXPECT_EQ(Attribute(package, "Installed"), "1") << name;
            EXPECT_EQ(Attribute(package, "Version"), catalog->version) << name;
            EXPECT_EQ(Attribute(package, "InstalledPackageVersion"), catalog->version) << name;
            EXPECT_EQ(Attribute(StateOf(*plugins, name), "Installed"), "1") << name;
        }
    }

    void ExpectStartupLog()
    {
        const std::vector<std::string> messages = LogMessages(testsupport::ReadFileBytes(home.UserData() + "/log.txt"));
        ASSERT_FALSE(messages.empty()) << "no log in " << home.UserData();
        for (const std::string& message : messages)
            EXPECT_NE(message.rfind("<no stamp> ", 0), 0u) << message;
        // In this order; the header line's switch value is not fixed. The argument lines end with
        // a line feed of their own.
        const std::vector<std::string> wanted = {
            "Log start, GPU enabled: ",  "Argument 1: /silent\n",          "\nCreating Quarrio instance ...",
            "\nQuarrios()",              "Quarrio is in ONLINE mode.",  "\nQuarrio up to date: 1",
            "\nStarting download thread ...", "Download thread started.", "All Quarrio controls were created successfully."};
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
    EXPECT_TRUE(install.out.size() >= FinishedTail().size() &&
                install.out.compare(install.out.size() - FinishedTail().size(), std::string::npos, FinishedTail()) == 0)
        << install.out;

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

// "/help", alone or in a silent run, prints the usage and ends with 3 without installing.
TEST_F(EndToEndTest, HelpPrintsTheUsage)
{
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"/help"}, {"/silent", "/help"}}) {
        const RunResult run = home.Run(arguments, Server());
        EXPECT_EQ(run.exitCode, 3) << arguments.back() << run.err;
        EXPECT_EQ(run.out.rfind(Usage, 0), 0u) << run.out;
    }
    EXPECT_TRUE(FilesBelow(home.FormatFolder("VST")).empty());
}

// Without a server the run goes offline, says why on the console and ends with 2.
TEST_F(EndToEndTest, NoServerEndsOffline)
{
    const RunResult run = home.Run({"/silent"}, "127.0.0.1:" + std::to_string(testsupport::HttpsTestServer::ClosedPort()));
    EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
    EXPECT_NE(run.out.find(std::string(NoServerLine) + "\n"), std::string::npos) << run.out;
    const std::vector<std::string> messages = LogMessages(testsupport::ReadFileBytes(home.UserData() + "/log.txt"));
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
    const pid_t first = home.Start({"/silent"}, Server(), ++home.runs);
    const int firstRun = home.runs;
    // The first instance holds its lock before it asks the server anything, and its first
    // request is the connection test.
    const bool held = server->WaitForRequests(1, std::chrono::seconds(120)) && !server->RequestsFor(connectionTest).empty();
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

}  // namespace
