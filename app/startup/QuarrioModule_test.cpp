#include "app/startup/QuarrioModule.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/QuarriosView.h"
#include "app/engine/Quarrios.h"
#include "app/startup/ApplicationLog.h"
#include "app/startup/SettingsFiles.h"
#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "platform/LockFile.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

namespace {

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), std::string::npos, end) == 0;
}

namespace fs = std::filesystem;

// A lock that another instance may hold; its release records what was already done by then.
class RecordingLock : public SingleInstanceLock {
public:
    struct Record {
        bool othersHold = false;
        bool acquired = false;
        bool released = false;
        bool stateOnDiskAtRelease = false;
        bool logOpenAtRelease = true;
        std::string consoleAtRelease;
    };
    RecordingLock(Record& record, std::function<void(Record&)> onRelease)
        : record(record), onRelease(std::move(onRelease))
    {
    }
    bool Acquire() override
    {
        record.acquired = !record.othersHold;
        return record.acquired;
    }
    void Release() override
    {
        record.released = true;
        onRelease(record);
    }

private:
    Record& record;
    std::function<void(Record&)> onRelease;
};

// A run of the module inside a temporary home: the globals of the command line and the run are
// put back afterwards, the console is a memory stream and the lock a recording one.
class QuarrioModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedPluginList = PluginList;
        ResetRunGlobals();
        module = std::make_unique<QuarrioModule>();
        module->console = &console;
        module->executablePath = Y("/opt/Corvanta/CorvantaManager");
        module->services.isElevated = [] { return false; };
        module->services.exitProcess = [this](int32_t code) { exitedWith = code; };
        module->services.makeInstanceLock = [this] {
            return std::make_unique<RecordingLock>(lock, [this](RecordingLock::Record& r) {
                r.stateOnDiskAtRelease = fs::exists(PackageFile());
                r.logOpenAtRelease = LogStream.IsOpen();
                r.consoleAtRelease = ConsoleText();
            });
        };
    }
    void TearDown() override
    {
        module.reset();
        UnbindApplicationLog();
        LogStream.Close();
        ResetRunGlobals();
        PluginList = savedPluginList;
    }
    static void ResetRunGlobals()
    {
        SilentRun = false;
        FLCloudRun = false;
        UninstallRun = false;
        AllPluginsRun = false;
        LaunchedFromPlugin = false;
        RestartRequested = false;
        SilentExitCode = 0;
        PluginList.Free();
    }

    int32_t Run(const std::vector<std::string>& options)
    {
        module->arguments.Free();
        module->arguments.Add(Y("CorvantaManager"));
        for (const std::string& option : options)
            module->arguments.Add(Y(option));
        return module->Run();
    }
    std::string UserData() const { return env.dataHome + "/Corvanta/Downloader"; }
    std::string PackageFile() const { return UserData() + "/SettingsPackage.xml"; }
    std::string PluginFile() const { return UserData() + "/SettingsPlugins.xml"; }
    std::string Log(const char* name = "log.txt") const { return testsupport::ReadFileBytes(UserData() + "/" + name); }
    std::string ConsoleText() const
    {
        return std::string(reinterpret_cast<const char*>(console.GetData()), static_cast<size_t>(console.GetLength()));
    }
    // The end of a silent run: the line and its line end, no prompt after it.
    static std::string FinishLines() { return "\nAll finished.\n"; }
    // The construction's first step as the real routine does it: the state files and folders.
    static void LoadStates(Quarrios& manager)
    {
        manager.isElevated = [] { return false; };
        YDateTime now;
        now.SetNow();
        LoadStateFiles(manager, now);
    }

    CatalogTestEnvironment env;
    YMemoryStream console;
    RecordingLock::Record lock;
    std::unique_ptr<QuarrioModule> module;
    int32_t exitedWith = -1;

private:
    YStringArray savedPluginList;
};

// A test clock: the GUI thread's sleeps are counted, the worker's only yield. With
// workerEnds, the worker's first sleep waits for the GUI thread's first poll and then ends the
// thread (setting workerExitCode as a failed run would); that poll waits for the worker's end,
// so the wait finds the thread ended at once, however the threads are scheduled.
struct PollCountingClock {
    std::thread::id gui = std::this_thread::get_id();
    std::atomic<int64_t> guiPolls{0};
    bool workerEnds = false;
    int32_t workerExitCode = 0;
    std::atomic<bool> released{false};
    void Install(Quarrios& manager)
    {
        manager.clock.now = [this] { return guiPolls.load() * SilentPollMilliseconds; };
        manager.clock.sleep = [this, &manager](int64_t) {
            if (std::this_thread::get_id() == gui) {
                ++guiPolls;
                if (workerEnds) {
                    released = true;
                    while (manager.downloadThread.GetExitCode() == ThreadRunning)
                        std::this_thread::yield();
                }
            } else {
                if (workerEnds) {
                    while (!released.load())
                        std::this_thread::yield();
                    if (workerExitCode != 0)
                        SilentExitCode = workerExitCode;
                    AtomicIncrementCounter(manager.downloadThread);
                }
                std::this_thread::yield();
            }
        };
    }
};

}  // namespace

// Every road out of a run that built the manager: the closing log line, the teardown (state
// files written, log closed), and only then the lock's release and the closing console lines.
TEST_F(QuarrioModuleTest, EveryRoadTearsDownBeforeTheLockGoesAndFinishes)
{
    PollCountingClock clock;
    struct Case {
        const char* label;
        std::vector<std::string> options;
        std::function<void(Quarrios&)> build;
        int32_t code;
        const char* logLine;  // expected in the log
        bool finishLines;
    };
    // The worker's run ends with the code, after the unknown plug-in names (if any) were noted.
    const auto workerEnds = [&clock](int32_t code, const char* unknownName) {
        return [&clock, code, unknownName](Quarrios& manager) {
            if (unknownName != nullptr)
                manager.unknownPluginNames.Add(Y(unknownName));
            clock.workerEnds = true;
            clock.workerExitCode = code;
            clock.Install(manager);
            manager.StartDownloadThread();
        };
    };
    const std::vector<Case> cases = {
        {"silent, thread never started", {"/silent"}, [](Quarrios&) {}, 0, "Creating Quarrio instance", true},
        {"silent, no server", {"/silent"}, [](Quarrios&) { SilentExitCode = 2; }, 2, "Quarrios()", true},
        {"silent, the worker's run failed",
         {"/silent"},
         workerEnds(1, nullptr),
         1,
         "Closing Quarrio, error code: 1",
         true},
        {"silent, the worker's run ended well",
         {"/silent"},
         workerEnds(0, nullptr),
         0,
         "Download thread started.",
         true},
        // A plug-in named on the command line that the catalogue lacks: the rest of the work
        // went well, but not all that was asked; an earlier failure keeps its own code.
        {"silent, an unknown plug-in named",
         {"/silent", "NoSuchPlugin"},
         workerEnds(0, "NoSuchPlugin"),
         1,
         "Closing Quarrio, error code: 1",
         true},
        {"silent, no server and an unknown plug-in named",
         {"/silent", "NoSuchPlugin"},
         [](Quarrios& manager) {
             manager.unknownPluginNames.Add(Y("NoSuchPlugin"));
             SilentExitCode = 2;
         },
         2,
         "Quarrios()",
         true},
        {"windowed, quit at start with an unknown plug-in named",
         {"/uninstall", "NoSuchPlugin"},
         [](Quarrios& manager) {
             manager.unknownPluginNames.Add(Y("NoSuchPlugin"));
             manager.quitAtStart = 1;
         },
         1,
         "Creating Quarrio instance",
         false},
        {"silent, a box nobody can answer",
         {"/silent", "/runtestafterbuild"},
         [](Quarrios&) {},
         0,
         "Dialog not shown in silent mode: Running test after build.\nApplication is ready for release!",
         true},
        {"silent, an exception after construction",
         {"/silent"},
         [](Quarrios&) { ThrowException(Y("The catalogue is broken.")); },
         5,
         "Closing the Quarrio, error code: 5",
         true},
        {"windowed, no window bound", {}, [](Quarrios&) {}, 1, "Closing Quarrio, error code: 1", false},
        {"windowed, an exception after construction",
         {},
         [](Quarrios&) { ThrowException(Y("The catalogue is broken.")); },
         5,
         "Closing the Quarrio, error code: 5",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ResetRunGlobals();
        fs::remove(PackageFile());
        console.FreeBuffer();
        lock = RecordingLock::Record();
        exitedWith = -1;
        clock.released = false;
        module->services.buildManager = [&c](Quarrios& manager) {
            LoadStates(manager);
            c.build(manager);
        };
        EXPECT_EQ(Run(c.options), c.code);
        EXPECT_TRUE(lock.acquired);
        EXPECT_TRUE(lock.released);
        EXPECT_TRUE(lock.stateOnDiskAtRelease);
        EXPECT_FALSE(lock.logOpenAtRelease);
        EXPECT_EQ(lock.consoleAtRelease.find("All finished."), std::string::npos);
        const std::string out = ConsoleText();
        if (c.finishLines) {
            EXPECT_TRUE(EndsWith(out, FinishLines())) << out;
        } else {
            EXPECT_EQ(out.find("All finished."), std::string::npos) << out;
        }
        const std::string log = Log();
        EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
        if (c.code == 5) {
            EXPECT_NE(log.find("The catalogue is broken."), std::string::npos) << log;
        }
        EXPECT_EQ(exitedWith, -1);
    }
}

namespace {

// A window that records what the run does with it: the check boxes the teardown reads, its
// modal loop and its end. Its boxes read "Auto clear packages" off, so nothing is cleared.
class RecordingWindow : public QuarriosView {
public:
    RecordingWindow(std::vector<std::string>& events, int32_t result) : events(events), result(result) {}
    ~RecordingWindow() override { events.push_back("window destroyed"); }
    int32_t ShowModal() override
    {
        events.push_back("shown");
        return result;
    }
    bool IsOptionChecked(const YString& name) override
    {
        events.push_back("read " + name.ToUTF8StdString());
        return name.EqualsNoCase(Y("VST"));
    }

private:
    std::vector<std::string>& events;
    int32_t result;
};

}  // namespace

// The window road: shown modally, the teardown reads the window's boxes, the window goes, then
// Finish (the lock's release) and, only when a restart was asked for, the restart.
TEST_F(QuarrioModuleTest, WindowRoadTearsDownDestroysTheWindowFinishesThenRestarts)
{
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "restart requested" : "no restart");
        ResetRunGlobals();
        fs::remove(PackageFile());
        std::vector<std::string> events;
        module->services.hasDisplay = [] { return true; };
        module->services.makeView = [&events](Quarrios&) { return std::make_unique<RecordingWindow>(events, 2); };
        module->services.buildManager = [restart](Quarrios& manager) {
            LoadStates(manager);
            RestartRequested = restart;
        };
        module->services.makeInstanceLock = [this, &events] {
            return std::make_unique<RecordingLock>(lock,
                                                   [&events](RecordingLock::Record&) { events.push_back("finished"); });
        };
        module->services.startProgram = [&events](const std::string& program) {
            events.push_back("started " + program);
            return 0;
        };
        EXPECT_EQ(Run({}), 0);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front(), "shown");
        // Every box the teardown stores was read from the window, before it went.
        const auto destroyed = std::find(events.begin(), events.end(), "window destroyed");
        ASSERT_NE(destroyed, events.end());
        EXPECT_NE(std::find(events.begin(), destroyed, "read Auto clear packages"), destroyed);
        EXPECT_NE(std::find(events.begin(), destroyed, "read macOS installer"), destroyed);
        std::vector<std::string> tail(destroyed, events.end());
        std::vector<std::string> expected = {"window destroyed", "finished"};
        if (restart)
            expected.push_back("started /proc/self/exe");
        EXPECT_EQ(tail, expected);
        YElement saved;
        saved.LoadFile(Y(PackageFile()));
        AttributeNode* vst = saved.FindAttribute(YKey("CheckVST"));
        AttributeNode* vst3 = saved.FindAttribute(YKey("CheckVST3"));
        ASSERT_NE(vst, nullptr);
        ASSERT_NE(vst3, nullptr);
        EXPECT_EQ(vst->value.ToInt64(), 1);
        EXPECT_EQ(vst3->value.ToInt64(), 0);
    }
}

// Without a display a windowed run says so and ends before the manager is made; with "/silent"
// the window factory is never asked.
TEST_F(QuarrioModuleTest, WindowedRunWithoutDisplayEndsWithOneBeforeTheManager)
{
    const char* saved = std::getenv("DISPLAY");
    const std::string savedDisplay = saved != nullptr ? saved : "";
    unsetenv("DISPLAY");
    bool built = false;
    int32_t windowsMade = 0;
    module->services.buildManager = [&built](Quarrios&) { built = true; };
    module->services.makeView = [&windowsMade](Quarrios&) -> std::unique_ptr<QuarriosView> {
        ++windowsMade;
        return nullptr;
    };
    EXPECT_EQ(Run({}), 1);
    if (saved != nullptr)
        setenv("DISPLAY", savedDisplay.c_str(), 1);
    EXPECT_FALSE(built);
    EXPECT_EQ(windowsMade, 0);
    const std::string line = "No display is available for the main window; run with /silent or set DISPLAY.";
    EXPECT_EQ(ConsoleText(), line + "\n");
    EXPECT_NE(Log().find(line), std::string::npos) << Log();
    EXPECT_EQ(Log().find("Creating Quarrio instance"), std::string::npos) << Log();
    EXPECT_TRUE(lock.released);
}

// "--help" and "-h" give the usage as "/help" does, also for a windowed run without a display:
// taken for plug-in names, they were echoed as the list and the run ended with the no-display
// line and 1.
TEST_F(QuarrioModuleTest, TheLinuxHelpOptionsGiveTheUsageEvenWithoutADisplay)
{
    const char* saved = std::getenv("DISPLAY");
    const std::string savedDisplay = saved != nullptr ? saved : "";
    unsetenv("DISPLAY");
    module->services.makeView = [](Quarrios&) -> std::unique_ptr<QuarriosView> { return nullptr; };
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        ResetRunGlobals();
        console.FreeBuffer();
        EXPECT_EQ(Run({option}), 3);
        EXPECT_EQ(ConsoleText().rfind("Usage: CorvantaManager [/silent {list_of_plugins}] [/uninstall]\n", 0), 0u)
            << ConsoleText();
        EXPECT_EQ(ConsoleText().find("Plugins to be"), std::string::npos) << ConsoleText();
        EXPECT_EQ(ConsoleText().find("No display"), std::string::npos) << ConsoleText();
    }
    if (saved != nullptr)
        setenv("DISPLAY", savedDisplay.c_str(), 1);
}

TEST_F(QuarrioModuleTest, HelpAndSecondInstanceEndBeforeTheManagerExists)
{
    bool built = false;
    module->services.buildManager = [&built](Quarrios&) { built = true; };
    lock.othersHold = true;
    // "/help" ends with 3 even while another instance runs; with "/silent" the usage ends with
    // the finishing line and nothing after it.
    EXPECT_EQ(Run({"/silent", "/help"}), 3);
    EXPECT_EQ(ConsoleText().rfind("Usage: CorvantaManager [/silent {list_of_plugins}] [/uninstall]\n", 0), 0u);
    EXPECT_TRUE(EndsWith(ConsoleText(), FinishLines())) << ConsoleText();

    // The second instance writes its own log, rotates nothing and says why it ends.
    const std::string firstLog = UserData() + "/log.txt";
    std::FILE* f = std::fopen(firstLog.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("the first instance's log", f);
    std::fclose(f);
    ResetRunGlobals();
    console.FreeBuffer();
    EXPECT_EQ(Run({"/silent"}), 1);
    EXPECT_FALSE(built);
    EXPECT_EQ(Log(), "the first instance's log");
    EXPECT_FALSE(fs::exists(UserData() + "/log.1.txt"));
    EXPECT_NE(Log("log.secondinstance.txt")
                  .find("Another instance of CorvantaManager is already running! Exiting, error code: 1"),
              std::string::npos);
    EXPECT_NE(ConsoleText().find("Another instance of CorvantaManager is already running!\n"), std::string::npos);
}

TEST_F(QuarrioModuleTest, FailedSelfUpdateLaunchEndsWithFiveAndRemembersTheVersion)
{
    module->services.buildManager = [](Quarrios& manager) {
        LoadStates(manager);
        manager.upToDate = false;
        manager.NewestManagerVersion = Y("03.05");
        manager.selfUpdateSetupPath = Y("/nowhere/CorvantaManager_03_05_setup.exe");
    };
    YString launched;
    module->services.launchSelfUpdate = [&launched](const YString& path, const YString&) {
        launched = path;
        ThrowException(Y("Cannot open the installer."));
    };
    EXPECT_EQ(Run({}), 5);
    EXPECT_EQ(U(launched), "/nowhere/CorvantaManager_03_05_setup.exe");
    YElement saved;
    saved.LoadFile(Y(PackageFile()));
    AttributeNode* failed = saved.FindAttribute(YKey("SelfUpdateFailedVersion"));
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(U(failed->value.ToText()), "03.05");
    // Only the package settings are written when a self-update was decided, and the log is
    // closed before the lock goes.
    EXPECT_FALSE(fs::exists(PluginFile()));
    EXPECT_TRUE(lock.released);
    EXPECT_FALSE(lock.logOpenAtRelease);
    EXPECT_NE(Log().find("Self update failed: Cannot open the installer.\nClosing the Quarrio, error code: 5"),
              std::string::npos);
}

// A worker that never moves: after 18,000 polls the state files are on disk, the stall line is
// the log's last, and the process ends with 1 without the teardown.
TEST_F(QuarrioModuleTest, StalledSilentRunSavesTheStatesAndEndsWithOne)
{
    PollCountingClock clock;
    module->services.buildManager = [&clock](Quarrios& manager) {
        LoadStates(manager);
        clock.Install(manager);
        manager.StartDownloadThread();
    };
    ASSERT_FALSE(fs::exists(PackageFile()));
    EXPECT_EQ(Run({"/silent"}), 1);
    EXPECT_EQ(exitedWith, 1);
    EXPECT_EQ(clock.guiPolls.load(), 18000);
    EXPECT_TRUE(lock.released);
    EXPECT_TRUE(lock.stateOnDiskAtRelease);
    const std::string log = Log();
    const std::string stall = "No progress for 30 minutes, closing Quarrio, error code: 1\r\n";
    ASSERT_GE(log.size(), stall.size());
    EXPECT_EQ(log.substr(log.size() - stall.size()), stall);
    EXPECT_TRUE(EndsWith(ConsoleText(), FinishLines())) << ConsoleText();
}

// The elevated relaunch hands every argument over unchanged and maps the copy's end.
TEST_F(QuarrioModuleTest, ElevatedRelaunchPassesArgumentsAsTheyAreAndMapsTheResult)
{
    testsupport::TempFolder folder;
    const std::string received = folder / "received";
    const std::vector<std::string> tricky = {"/flcloud", "a\" /uninstall \"b", "two words", "trailing\\"};
    struct Case {
        const char* ending;  // the launcher script's last line
        int32_t result;
    };
    const Case cases[] = {
        {"exit 0", 0}, {"exit 3", 3}, {"exit 126", -1}, {"exit 127", -1}, {"exit 255", 1}, {"kill -KILL $$", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        fs::remove(received);
        const std::string launcher =
            folder.Write("launcher.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + received + "'\n" + c.ending + "\n");
        ASSERT_EQ(chmod(launcher.c_str(), 0700), 0);
        module->arguments.Free();
        module->arguments.Add(Y("CorvantaManager"));
        for (const std::string& a : tricky)
            module->arguments.Add(Y(a));
        EXPECT_EQ(module->EnsureElevated(launcher), c.result);
        EXPECT_EQ(testsupport::ReadFileBytes(received),
                  "/opt/Corvanta/CorvantaManager\n/flcloud\na\" /uninstall \"b\ntwo words\ntrailing\\\n/elevated\n");
    }
    // No launcher, no relaunch wanted, already relaunched, already elevated: this instance goes on.
    fs::remove(received);
    EXPECT_EQ(module->EnsureElevated(folder / "missing-launcher"), -1);
    const std::string launcher = folder.Write("launcher.sh", "#!/bin/sh\ntouch '" + received + "'\nexit 0\n");
    ASSERT_EQ(chmod(launcher.c_str(), 0700), 0);
    for (const std::vector<std::string>& options :
         std::vector<std::vector<std::string>>{{"/silent"}, {"/FLCLOUD", "/Elevated"}}) {
        module->arguments.Free();
        module->arguments.Add(Y("CorvantaManager"));
        for (const std::string& a : options)
            module->arguments.Add(Y(a));
        EXPECT_EQ(module->EnsureElevated(launcher), -1);
    }
    module->arguments.Free();
    module->arguments.Add(Y("CorvantaManager"));
    module->arguments.Add(Y("/flcloud"));
    module->services.isElevated = [] { return true; };
    EXPECT_EQ(module->EnsureElevated(launcher), -1);
    EXPECT_FALSE(fs::exists(received));
}

// Only aside files of replaced files are deleted; the list keeps what could not be deleted.
TEST_F(QuarrioModuleTest, DeleteAtRestartRemovesOnlyAsideFiles)
{
    LogCapture log;
    testsupport::TempFolder folder;
    const std::string aside = folder.Write("plugin.so.yqrold3", "old");
    const std::string target = folder.Write("keep.txt", "keep");
    const std::string link = folder / "link.yqrold";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    const std::string busy = folder / "busy.yqrold";  // a folder: unlink fails
    fs::create_directory(busy);
    const std::string notAside = folder.Write("plugin.so.yqrold20", "x");
    const std::string list = env.userData + "/DeleteAtRestart.txt";
    std::FILE* f = std::fopen(list.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs((aside + "\n" + link + "\n/etc/passwd\n" + busy + "\n" + notAside + "\n").c_str(), f);
    std::fclose(f);

    DeleteFilesListedForRestart();

    EXPECT_FALSE(fs::exists(aside));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(testsupport::ReadFileBytes(target), "keep");
    EXPECT_TRUE(fs::exists("/etc/passwd"));
    EXPECT_TRUE(fs::exists(busy));
    EXPECT_TRUE(fs::exists(notAside));
    EXPECT_EQ(testsupport::ReadFileBytes(list), busy + "\n");
    EXPECT_TRUE(log.Contains("Deleted at restart: " + aside));

    // Once nothing is left to try, the list goes.
    fs::remove(busy);
    DeleteFilesListedForRestart();
    EXPECT_FALSE(fs::exists(list));
}

// The restart starts the program's own executable without arguments; a failed start is logged.
TEST_F(QuarrioModuleTest, RestartStartsTheOwnExecutableAndLogsAFailure)
{
    LogCapture log;
    module->programName = Y("CorvantaManager");
    std::vector<std::string> started;
    int answer = 0;
    module->services.startProgram = [&](const std::string& program) {
        started.push_back(program);
        return answer;
    };
    module->Restart();
    answer = ENOENT;
    module->Restart();
    EXPECT_EQ(started, (std::vector<std::string>{"/proc/self/exe", "/proc/self/exe"}));
    const std::vector<std::string> lines = log.Get();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "\nRestarting CorvantaManager");
    EXPECT_EQ(lines[1], "\nRestarting CorvantaManager");
    EXPECT_EQ(lines[2].rfind("Restart failed: ", 0), 0u) << lines[2];
}
