#include "app/startup/CommandLine.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/catalog/RecordingView.h"
#include "core/YFileStream.h"

namespace {

// Clears the command-line values for a test and puts the previous ones back afterwards.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = {SilentRun.load(), UninstallRun.load(), FLCloudRun.load(), LaunchedFromPlugin.load(),
                 AllPluginsRun.load()};
        savedList = PluginList;
        Reset();
    }
    void TearDown() override
    {
        SilentRun = saved[0];
        UninstallRun = saved[1];
        FLCloudRun = saved[2];
        LaunchedFromPlugin = saved[3];
        AllPluginsRun = saved[4];
        PluginList = savedList;
    }
    static void Reset()
    {
        SilentRun = UninstallRun = FLCloudRun = LaunchedFromPlugin = AllPluginsRun = false;
        PluginList.Free();
    }
    static YStringArray Arguments(const std::vector<std::string>& texts)
    {
        YStringArray arguments;
        for (const std::string& text : texts)
            arguments.Add(Y(text));
        return arguments;
    }
    static std::vector<std::string> List()
    {
        std::vector<std::string> names;
        for (const YString& name : PluginList)
            names.push_back(U(name));
        return names;
    }
    // Both passes as the run makes them; the console text is returned.
    static std::string RunBoth(const std::vector<std::string>& texts, CommandLineOutcome& outcome,
                               QuarriosView* window = nullptr)
    {
        const YStringArray arguments = Arguments(texts);
        ReadCommandLineFirstPass(arguments);
        YMemoryStream console;
        outcome = ReadCommandLineSecondPass(arguments, console, window);
        return std::string(reinterpret_cast<const char*>(console.GetData()), static_cast<size_t>(console.GetLength()));
    }

    std::array<bool, 5> saved{};
    YStringArray savedList;
};

const std::string Usage =
    "Usage: CorvantaManager [/silent {list_of_plugins}] [/uninstall]\nIf list_of_plugins is empty, all will be "
    "(un)installed \n";

}  // namespace

TEST_F(CommandLineTest, OptionsListsAndEcho)
{
    struct Case {
        std::vector<std::string> arguments;
        bool silent, uninstall, flCloud, fromPlugin, allPlugins;
        std::vector<std::string> list;
        std::string console;
    } cases[] = {
        // Options in any case; argument 0 as Linux gives it (an absolute path) is no list.
        {{"/usr/bin/CorvantaManager", "/SILENT"}, true, false, false, false, true, {}, ""},
        {{"/opt/x/CorvantaManager", "/Silent", "/UnInstall", "Alpha"},
         true,
         true,
         false,
         false,
         false,
         {"Alpha"},
         "\nPlugins to be uninstalled:\n  - Alpha\n"},
        // One list of three, or the same three over two arguments; repeats and empty pieces stay.
        {{"./CorvantaManager", "a;b;c"},
         false,
         false,
         false,
         false,
         false,
         {"a", "b", "c"},
         "\nPlugins to be installed:\n  - a\n  - b\n  - c\n"},
        {{"./CorvantaManager", "a", "b;c"},
         false,
         false,
         false,
         false,
         false,
         {"a", "b", "c"},
         "\nPlugins to be installed:\n  - a\n  - b\n  - c\n"},
        {{"C:/x/Tool.exe", "a;;a;"},
         false,
         false,
         false,
         false,
         false,
         {"a", "", "a"},
         "\nPlugins to be installed:\n  - a\n  - \n  - a\n"},
        // An option with letters behind it is ignored; the program's path after argument 0 is
        // a list like any other, and so is a "-" inside a list.
        {{"CorvantaManager", "/silentx", "C:/x/Tool.exe", "a;-b"},
         false,
         false,
         false,
         false,
         false,
         {"C:/x/Tool.exe", "a", "-b"},
         "\nPlugins to be installed:\n  - C:/x/Tool.exe\n  - a\n  - -b\n"},
        // Argument 0 that is not the program's path is a list.
        {{"Beta;Gamma", "/launchfromplugin", "/elevated"},
         false,
         false,
         false,
         true,
         false,
         {"Beta", "Gamma"},
         "\nPlugins to be installed:\n  - Beta\n  - Gamma\n"},
        {{"x.exe", "/silent"}, true, false, false, false, true, {}, ""},
        {{".exe", "/silent"}, true, false, false, false, false, {".exe"}, "\nPlugins to be installed:\n  - .exe\n"},
        // "/flcloud" never echoes the list.
        {{"/bin/CorvantaManager", "/flcloud", "/silent", "A"}, true, false, true, false, false, {"A"}, ""},
    };
    for (const Case& c : cases) {
        Reset();
        CommandLineOutcome outcome{};
        const std::string console = RunBoth(c.arguments, outcome);
        const std::string label = c.arguments.back();
        EXPECT_EQ(outcome, CommandLineOutcome::Continue) << label;
        EXPECT_EQ(SilentRun.load(), c.silent) << label;
        EXPECT_EQ(UninstallRun.load(), c.uninstall) << label;
        EXPECT_EQ(FLCloudRun.load(), c.flCloud) << label;
        EXPECT_EQ(LaunchedFromPlugin.load(), c.fromPlugin) << label;
        EXPECT_EQ(AllPluginsRun.load(), c.allPlugins) << label;
        EXPECT_EQ(List(), c.list) << label;
        EXPECT_EQ(console, c.console) << label;
    }
}

TEST_F(CommandLineTest, HelpPrintsUsageAndStopsTheSecondPass)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"/bin/CorvantaManager", "/help", "/silent", "/uninstall", "Alpha"},
          std::vector<std::string>{"/bin/CorvantaManager", "/silent", "/HELP", "/uninstall", "Alpha"},
          // As every Linux program takes them, never as plug-in names.
          std::vector<std::string>{"/bin/CorvantaManager", "--help", "/silent", "/uninstall", "Alpha"},
          std::vector<std::string>{"/bin/CorvantaManager", "/silent", "-h", "/uninstall", "Alpha"}}) {
        Reset();
        CommandLineOutcome outcome{};
        EXPECT_EQ(RunBoth(arguments, outcome), Usage);
        EXPECT_EQ(outcome, CommandLineOutcome::Help);
        EXPECT_EQ(HelpExitCode, 3);
        // The first pass saw "/silent" (the closing console lines depend on it); nothing after
        // "/help" was looked at by the second.
        EXPECT_TRUE(SilentRun.load());
        EXPECT_FALSE(UninstallRun.load());
        EXPECT_TRUE(PluginList.IsEmpty());
        EXPECT_FALSE(AllPluginsRun.load());
    }
}

// An argument beginning with "-" is never a plug-in list: "--help" and "-h" are the usage, any
// other is refused by name before the usage, and the arguments after it are not looked at.
TEST_F(CommandLineTest, DashArgumentsAreHelpOrUnknownOptionsNeverNames)
{
    struct Case {
        std::vector<std::string> arguments;
        CommandLineOutcome outcome;
        std::string console;
        bool uninstall;  // "/uninstall" came before the refused argument
    } cases[] = {
        {{"/bin/CorvantaManager", "--frobnicate=1"},
         CommandLineOutcome::UnknownOption,
         "Unknown option: --frobnicate=1\n" + Usage,
         false},
        // Not "/silent" in another form: the run stays a windowed one that ends with the usage.
        {{"/bin/CorvantaManager", "--silent", "Alpha"},
         CommandLineOutcome::UnknownOption,
         "Unknown option: --silent\n" + Usage,
         false},
        {{"/bin/CorvantaManager", "/uninstall", "-", "/help"},
         CommandLineOutcome::UnknownOption,
         "Unknown option: -\n" + Usage,
         true},
        {{"/bin/CorvantaManager", "-x", "--help"},
         CommandLineOutcome::UnknownOption,
         "Unknown option: -x\n" + Usage,
         false},
        {{"/bin/CorvantaManager", "-h", "-x"}, CommandLineOutcome::Help, Usage, false},
        {{"/bin/CorvantaManager", "--help"}, CommandLineOutcome::Help, Usage, false},
        // Only the exact forms are help.
        {{"/bin/CorvantaManager", "--HELP"},
         CommandLineOutcome::UnknownOption,
         "Unknown option: --HELP\n" + Usage,
         false},
    };
    for (const Case& c : cases) {
        const std::string label = c.arguments[1];
        Reset();
        LogCapture log;
        CommandLineOutcome outcome{};
        EXPECT_EQ(RunBoth(c.arguments, outcome), c.console) << label;
        EXPECT_EQ(outcome, c.outcome) << label;
        EXPECT_FALSE(SilentRun.load()) << label;
        EXPECT_EQ(UninstallRun.load(), c.uninstall) << label;
        EXPECT_TRUE(PluginList.IsEmpty()) << label;
        EXPECT_FALSE(AllPluginsRun.load()) << label;
        if (c.outcome == CommandLineOutcome::UnknownOption) {
            EXPECT_TRUE(log.Contains(c.console.substr(0, c.console.find('\n')))) << label;
        }
    }
}

TEST_F(CommandLineTest, FirstPassLogsEveryArgumentAndNotesOnlySilentAndFlCloud)
{
    LogCapture log;
    ReadCommandLineFirstPass(Arguments({"/bin/CorvantaManager", "/SiLeNt", "/uninstall", "/FLCLOUD", "\xC3\xA9;x"}));
    EXPECT_EQ(log.Get(), (std::vector<std::string>{"Argument 0: /bin/CorvantaManager\n", "Argument 1: /SiLeNt\n",
                                                   "Argument 2: /uninstall\n", "Argument 3: /FLCLOUD\n",
                                                   "Argument 4: \xC3\xA9;x\n"}));
    EXPECT_TRUE(SilentRun.load());
    EXPECT_TRUE(FLCloudRun.load());
    EXPECT_FALSE(UninstallRun.load());
    EXPECT_TRUE(PluginList.IsEmpty());
}

TEST_F(CommandLineTest, TestAfterBuildBoxIsOnlyLoggedInASilentRun)
{
    const std::string text = "Running test after build.\nApplication is ready for release!";
    {
        // A window run shows the box through the binding and goes on.
        RecordingView window;
        LogCapture log;
        CommandLineOutcome outcome{};
        RunBoth({"/bin/CorvantaManager", "/runtestafterbuild", "Alpha"}, outcome, &window);
        ASSERT_EQ(window.boxes.size(), 1u);
        EXPECT_EQ(window.boxes[0].kind, "information");
        EXPECT_EQ(window.boxes[0].content, text);
        EXPECT_FALSE(log.Contains("Dialog not shown"));
        EXPECT_EQ(List(), std::vector<std::string>{"Alpha"});
    }
    Reset();
    {
        // A silent run never waits for an answer, whatever is bound.
        RecordingView window;
        LogCapture log;
        CommandLineOutcome outcome{};
        RunBoth({"/bin/CorvantaManager", "/runtestafterbuild", "/silent"}, outcome, &window);
        EXPECT_TRUE(window.boxes.empty());
        EXPECT_TRUE(log.Contains("Dialog not shown in silent mode: " + text));
        EXPECT_EQ(outcome, CommandLineOutcome::Continue);
        EXPECT_TRUE(AllPluginsRun.load());
    }
}
