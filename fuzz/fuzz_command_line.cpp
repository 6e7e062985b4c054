// Both command-line passes on an arbitrary argument list. The input is split at zero bytes into
// arguments (UTF-8, argument 0 first). Console lines are captured and log lines dropped. Checks:
// "/help" prints the usage line alone, an unknown option beginning with "-" its line and the usage;
// otherwise the console holds nothing or the plug-in echo with one line per name, in list order;
// names never hold the list separator; AllPluginsRun follows the rule.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/startup/CommandLine.h"
#include "core/Upward.h"
#include "core/Utf8.h"
#include "core/YFileStream.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "fuzz_command_line: %s (%s)\n", what, detail.c_str());
    std::abort();
}

void DropLine(const YString&) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    BindLogSink(&DropLine);
    SilentRun = UninstallRun = FLCloudRun = LaunchedFromPlugin = AllPluginsRun = false;
    PluginList.Free();

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    YStringArray arguments;
    size_t start = 0;
    while (start <= input.size()) {
        const size_t end = input.find('\0', start);
        arguments.Add(
            DecodeUTF8(input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }

    ReadCommandLineFirstPass(arguments);
    YMemoryStream console;
    const CommandLineOutcome outcome = ReadCommandLineSecondPass(arguments, console, nullptr);
    const std::string printed(reinterpret_cast<const char*>(console.GetData()),
                              static_cast<size_t>(console.GetLength()));

    const std::string usage = GetUsageText().ToUTF8StdString() + "\n";
    if (outcome == CommandLineOutcome::Help) {
        if (printed != usage)
            Fail("help printed more than the usage", printed);
        return 0;
    }
    if (outcome == CommandLineOutcome::UnknownOption) {
        // One argument beginning with "-" named (it may hold line ends), then the usage.
        const std::string head = "Unknown option: -";
        const std::string tail = "\n" + usage;
        if (printed.size() < head.size() + tail.size() || printed.rfind(head, 0) != 0 ||
            printed.compare(printed.size() - tail.size(), std::string::npos, tail) != 0)
            Fail("an unknown option printed more than its line and the usage", printed);
        return 0;
    }
    for (const YString& name : PluginList)
        if (name.FindChar(u';') >= 0)
            Fail("a name holds the separator", name.ToUTF8StdString());
    if (AllPluginsRun.load() != (SilentRun.load() && PluginList.IsEmpty()))
        Fail("AllPluginsRun broke its rule", printed);
    if (PluginList.IsEmpty() || FLCloudRun.load()) {
        if (!printed.empty())
            Fail("an echo without names or with /flcloud", printed);
    } else {
        const std::string head =
            UninstallRun.load() ? "\nPlugins to be uninstalled:\n" : "\nPlugins to be installed:\n";
        std::string expected = head;
        for (const YString& name : PluginList)
            expected += "  - " + name.ToUTF8StdString() + "\n";
        if (printed != expected)
            Fail("the echo is not the heading and one line per name", printed);
    }
    return 0;
}
