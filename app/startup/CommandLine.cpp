#include "app/startup/CommandLine.h"

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/catalog/QuarriosView.h"
#include "core/Upward.h"

const YString TestAfterBuildMessage("Running test after build.\nApplication is ready for release!");

namespace {

bool IsOption(const YString& argument, const YString& option)
{
    return argument.EqualsNoCase(option);
}

// "/help", or the forms every Linux program takes for it (never a plug-in's name).
bool IsHelpOption(const YString& argument)
{
    return IsOption(argument, YString("/help")) || argument == YString("--help") || argument == YString("-h");
}

// Whatever is bound, nobody answers a box in a silent run: it only goes to the log.
QuarriosView& GetBoxView(QuarriosView* window)
{
    static QuarriosView silentView;
    if (SilentRun || window == nullptr)
        return silentView;
    return *window;
}

void WriteConsoleLine(YStream& console, const YString& line)
{
    console.WriteTextLine(line, true);
}

}  // namespace

YString GetUsageText()
{
    return YString("Usage: ") + EditionProductName + YString(" [/silent {list_of_plugins}] [/uninstall]") +
           YString("\nIf list_of_plugins is empty, all will be (un)installed ");
}

bool IsProgramPathArgument(const YString& argument)
{
    return argument.FindNoCase(YString(".exe"), 1) >= 0 || argument.FindNoCase(YString(".app"), 1) >= 0 ||
           argument.FindNoCase(YString(".bin"), 1) >= 0 ||
           (!EditionProductName.IsEmpty() && argument.FindNoCase(EditionProductName) >= 0);
}

void ReadCommandLineFirstPass(const YStringArray& arguments)
{
    for (int32_t i = 0; i < arguments.GetCount(); ++i) {
        const YString& argument = arguments[i];
        WriteToLog(YString("Argument ") + YString::FromInteger(i) + YString(": ") + argument + YString("\n"));
        if (IsOption(argument, YString("/silent")))
            SilentRun = true;
        else if (IsOption(argument, YString("/flcloud")))
            FLCloudRun = true;
    }
}

CommandLineOutcome ReadCommandLineSecondPass(const YStringArray& arguments, YStream& console, QuarriosView* window)
{
    for (int32_t i = 0; i < arguments.GetCount(); ++i) {
        const YString& argument = arguments[i];
        if (IsHelpOption(argument)) {
            WriteConsoleLine(console, GetUsageText());
            return CommandLineOutcome::Help;
        }
        if (IsOption(argument, YString("/runtestafterbuild")))
            GetBoxView(window).ShowInformationBox(TestAfterBuildMessage, YString());
        else if (IsOption(argument, YString("/launchfromplugin")))
            LaunchedFromPlugin = true;
        else if (IsOption(argument, YString("/uninstall")))
            UninstallRun = true;
        else if (IsOption(argument, YString("/silent")))
            SilentRun = true;
        else if (IsOption(argument, YString("/flcloud")))
            FLCloudRun = true;
        else if (argument.StartsWith(YString("/")))
            continue;
        else if (i == 0 && IsProgramPathArgument(argument))
            continue;
        else if (argument.StartsWith(YString("-"))) {
            // Some other program's option, or a mistyped one: never a plug-in's name.
            const YString line = YString("Unknown option: ") + argument;
            WriteToLog(line);
            WriteConsoleLine(console, line);
            WriteConsoleLine(console, GetUsageText());
            return CommandLineOutcome::UnknownOption;
        } else
            argument.SplitToArray(u';', PluginList);
    }

    if (SilentRun && PluginList.IsEmpty())
        AllPluginsRun = true;
    if (!PluginList.IsEmpty() && !FLCloudRun) {
        WriteConsoleLine(console, YString("\nPlugins to be") +
                                      (UninstallRun ? YString(" uninstalled") : YString(" installed")) + YString(":"));
        for (const YString& name : PluginList)
            WriteConsoleLine(console, YString("  - ") + name);
    }
    return CommandLineOutcome::Continue;
}
