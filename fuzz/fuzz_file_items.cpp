// Arbitrary element trees as a package definition, taken through ProcessFileItems in plan mode,
// installing and uninstalling. The input is loaded in any element-file form. The item's and
// the copies' "destination" texts go through the path macros, which point into a temporary
// home folder; a destination that would leave that folder is replaced by a default folder
// there (the target folders come from the catalogue and the user, never from a package).
// Every default folder holds a planted link "Sub" to a folder outside the targets.
//
// Nothing may crash; every planned destination must lie inside one of the run's target
// folders (or be the only-once record) without passing through a link below it; and nothing in
// the temporary folder may change.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/FileItems.h"
#include "app/engine/FileOperationContext.h"
#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "io/BindCompressionStreams.h"
#include "platform/ContainedFiles.h"
#include "platform/Environment.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const char* what, const YString& detail)
{
    std::fprintf(stderr, "fuzz_file_items: %s (%s)\n", what, detail.ToUTF8StdString().c_str());
    std::abort();
}

void QuietLog(const YString&) {}

struct World {
    testsupport::TempFolder temp{"fuzz-file-items-"};
    std::string home;
    YStringArray macroNames;
    YStringArray macroValues;
    std::vector<YString> defaults;   // the default target folders, each with the link "Sub"
    std::map<std::string, std::string> before;

    World()
    {
        home = temp / "home";
        const std::string outside = temp / "outside";
        fs::create_directories(outside);
        fs::create_directories(temp / "user-data");
        const std::pair<const char*, const char*> macros[] = {
            {"{vstplugins64}", "vst"},     {"{vst3plugins64}", "vst3"}, {"{aaxplugins64}", "aax"},
            {"{documents}", "Documents"}, {"{userdata}", "user"},      {"{programfiles}", "programs"},
        };
        for (const auto& [name, folder] : macros) {
            const std::string path = home + "/" + folder;
            fs::create_directories(path);
            fs::create_directory_symlink(outside, path + "/Sub");
            macroNames.Add(YString::FromLatin1(name));
            macroValues.Add(PathFromSystemBytes(path));
            defaults.push_back(PathFromSystemBytes(path));
        }
        EnvironmentSnapshot snapshot;
        snapshot.euid = 1000;
        snapshot.variables["HOME"] = home;
        snapshot.variables["XDG_DATA_HOME"] = home + "/.local/share";
        snapshot.variables["XDG_CONFIG_HOME"] = home + "/.config";
        snapshot.variables["TMPDIR"] = temp / "tmp";
        PlatformUserRecord user;
        user.uid = 1000;
        user.gid = 1000;
        user.name = "fuzzer";
        user.home = home;
        snapshot.users.push_back(user);
        GetSpecialFolderTable().SetEnvironment(snapshot);
        UserDataFolder = PathFromSystemBytes(temp / "user-data");
        MachineDataFolder = PathFromSystemBytes(temp / "machine-data");
        DownloadFolder = PathFromSystemBytes(temp / "downloads");
        before = Tree();
    }

    std::map<std::string, std::string> Tree() const
    {
        std::map<std::string, std::string> tree;
        std::error_code error;
        for (fs::recursive_directory_iterator it(temp.Path(), error), end; !error && it != end; it.increment(error)) {
            const fs::directory_entry& entry = *it;
            std::string kind = entry.is_symlink() ? "link" : entry.is_directory() ? "dir" : "file";
            tree[entry.path().string()] = kind + " " + std::to_string(entry.is_regular_file() ? entry.file_size() : 0);
        }
        return tree;
    }
};

World& GetWorld()
{
    static World world;
    return world;
}

bool InsideHome(const World& world, const YString& path)
{
    const std::string bytes = path.ToUTF8StdString();
    return bytes.rfind(world.home + "/", 0) == 0;
}

// The target folder of an element: its "destination" through the macros, normalised, kept
// when it stays inside the home folder.
YString TargetOf(const World& world, YElement& element, size_t index)
{
    YString folder = world.defaults[index % world.defaults.size()];
    try {
        const YString expanded = NormalizePath(
            ExpandPathMacros(element.GetAttributeText(YKey("destination")), world.macroNames, world.macroValues));
        if (InsideHome(world, expanded) && expanded.Find(YString("/..")) < 0)
            folder = expanded;
    } catch (const YException&) {
    }
    return folder;
}

// The part of path below folder, or false when path is not inside it.
bool Below(const YString& folder, const YString& path, std::string& relative)
{
    const std::string base = folder.ToUTF8StdString();
    const std::string full = path.ToUTF8StdString();
    if (full.size() <= base.size() + 1 || full.compare(0, base.size(), base) != 0 || full[base.size()] != '/')
        return false;
    relative = full.substr(base.size() + 1);
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    for (const std::string& part : platform::SplitRelativePath(relative))
        if (part == "..")
            return false;
    return true;
}

void CheckPlan(const FileOperationPlan& plan, const std::vector<YString>& targets)
{
    for (const PlannedFileOperation& operation : plan) {
        if (operation.kind == PlannedOperationKind::RecordComponent &&
            operation.destination == GetInstallerComponentsPath())
            continue;
        bool inside = false;
        for (const YString& target : targets) {
            if (operation.destination == target) {
                inside = true;
                break;
            }
            std::string relative;
            if (!Below(target, operation.destination, relative))
                continue;
            const std::string folder = relative.find('/') == std::string::npos
                                           ? std::string()
                                           : relative.substr(0, relative.rfind('/'));
            bool missing = false;
            if (platform::ProbeFolderBelow(target.ToUTF8StdString(), folder, missing) == 0) {
                inside = true;
                break;
            }
        }
        if (!inside)
            Fail("a planned destination leaves its targets",
                 YString::FromInteger(static_cast<int32_t>(operation.kind)) + YString(" ") + operation.destination);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    static bool ready = [] {
        BindCompressionStreams();
        BindLogSink(&QuietLog);
        GetWorld();
        return true;
    }();
    (void)ready;
    World& world = GetWorld();

    YElement definition;
    try {
        std::string bytes(reinterpret_cast<const char*>(data), size);
        YMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
        definition.Load(stream);
    } catch (const YException&) {
        return 0;
    }

    std::vector<YString> targets;
    targets.push_back(TargetOf(world, definition, 0));
    definition.SetAttribute(YKey("currentpath"), YVariant(targets.back()));
    size_t index = 1;
    for (YElement* copy = definition.firstChild; copy != nullptr; copy = copy->nextSibling) {
        if (!copy->IsNamed(YString("copy")))
            continue;
        targets.push_back(TargetOf(world, *copy, index++));
        copy->SetAttribute(YKey("currentpath"), YVariant(targets.back()));
    }

    for (const bool uninstall : {false, true}) {
        FileOperationContext context;
        try {
            const FileOperationPlan plan =
                ProcessFileItems(context, definition, nullptr, nullptr, nullptr, (size & 1) != 0, uninstall, true);
            CheckPlan(plan, targets);
        } catch (const YException&) {
        }
    }
    if (world.Tree() != world.before)
        Fail("a plan changed the file system", YString());
    return 0;
}
