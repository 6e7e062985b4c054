#pragma once
// The command line: a few options beginning with "/" (compared whole, without regard to case)
// and plug-in lists, names separated by ";". Read in two passes over the module's arguments
// (element 0 the program path as the system gave it):
//
//     ReadCommandLineFirstPass(module.arguments);               // after the log header
//     ...                                                        // the console is attached
//     if (ReadCommandLineSecondPass(module.arguments, console, window) != CommandLineOutcome::Continue)
//         return module.Finish(HelpExitCode);
//
// Options: "/silent", "/uninstall", "/flcloud", "/launchfromplugin", "/help" (usage, exit code 3;
// also "--help" and "-h"), "/runtestafterbuild" (an information box; a silent run only logs it),
// "/elevated" (read only by the elevated relaunch). Every other argument beginning with "/" is
// ignored. An argument beginning with "-" is never a plug-in list: any other than "--help" and
// "-h" is refused with "Unknown option: " + argument and the usage (exit code 3, as "/help"). Any
// other argument is a plug-in list (argument 0 only when it is not the program's own path).
//
// The results are the command-line globals (SilentRun, UninstallRun, FLCloudRun,
// LaunchedFromPlugin, AllPluginsRun, PluginList), written by the GUI thread before the download
// thread starts.

#include <cstdint>

#include "core/YArray.h"
#include "core/YStream.h"
#include "core/YString.h"

class QuarriosView;

// The exit code of a run that printed the usage.
constexpr int32_t HelpExitCode = 3;

enum class CommandLineOutcome : int32_t {
    Continue = 0,  // go on with the run
    Help = 1,      // "/help": the usage was printed; the run ends with HelpExitCode
    // An argument beginning with "-" that is no option: "Unknown option: " + argument and the
    // usage were printed (and the line logged); the run ends with HelpExitCode.
    UnknownOption = 2,
};

// "Usage: " + EditionProductName + " [/silent {list_of_plugins}] [/uninstall]\nIf list_of_plugins
// is empty, all will be (un)installed " (the trailing blank included).
YString GetUsageText();
// The information box text of "/runtestafterbuild".
extern const YString TestAfterBuildMessage;  // "Running test after build.\nApplication is ready for release!"

// Logs "Argument " + i + ": " + argument + "\n" for every argument (the program path included)
// and sets SilentRun for "/silent" and FLCloudRun for "/flcloud".
void ReadCommandLineFirstPass(const YStringArray& arguments);

// Handles the options and collects PluginList; console lines go to the console stream as lines
// ending with "\n". "/help" prints the usage and stops at once (the remaining arguments are not
// looked at); so does an unknown option beginning with "-", after its own line.
// "/runtestafterbuild" shows its box through the window (a null window, or any window in a
// silent run: only the log line "Dialog not shown in silent mode: " + text) and goes on.
// Afterwards AllPluginsRun is set for a silent run without names, and, unless FLCloudRun, the
// names are echoed: "\nPlugins to be installed:" (or "uninstalled") and "  - " + name each.
CommandLineOutcome ReadCommandLineSecondPass(const YStringArray& arguments, YStream& console, QuarriosView* window);

// True when argument 0 is the program's own path: ".exe", ".app" or ".bin" after its first
// character, or the program name anywhere (without regard to case).
bool IsProgramPathArgument(const YString& argument);
