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
#include "fuzz/FuzzScratch.h"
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

using fuzzscratch::Fail;
using fuzzscratch::QuietLog;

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
        fuzzscratch::UseScratchHome(temp, home, true);
        before = Tree();
    }

    std::map<std::string, std::string> Tree() const { return fuzzscratch::SnapshotTree(temp.Path()); }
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    static bool ready = [] {
        fuzzscratch::TargetName() = "fuzz_file_items";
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
            fuzzscratch::CheckPlanInsideTargets(plan, targets);
        } catch (const YException&) {
        }
    }
    if (world.Tree() != world.before)
        Fail("a plan changed the file system", YString());
    return 0;
}
