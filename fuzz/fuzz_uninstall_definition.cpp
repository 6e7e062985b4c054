// Arbitrary bytes as the uninstall definition of a plug-in package, read the way an
// installation and an uninstallation read it (as XML from the record file): the comparisons of
// a new installation against the record (ReadPreviousUninstallDefinition, FindChangedFormats,
// KeepUncheckedFormats) for a fixed package definition, then the uninstallation's formats and
// folders (UpdateSelectedComponentsAndPaths, MarkFormatsToRemove) and its plans in plan mode.
// The path macros point into a temporary home folder; every target folder there holds a planted
// link "Sub" to a folder outside. A recorded folder that leaves the home folder is replaced by
// a default one there before its plan (the record is the program's own file; its folders were
// the user's choices, and planning an arbitrary folder of this machine is no test).
//
// Nothing may crash; every planned destination must lie inside one of the plan's target folders
// without passing through a link below it; and nothing in the temporary folder may change
// except the record file itself.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <vector>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/FileItems.h"
#include "app/engine/PackageInstallation.h"
#include "app/engine/Quarrios.h"
#include "app/engine/UninstallDefinitions.h"
#include "fuzz/FuzzScratch.h"
#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "platform/ContainedFiles.h"
#include "platform/Environment.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

namespace {

namespace fs = std::filesystem;

using fuzzscratch::Fail;

const YString PackageName("Plug");

struct World {
    testsupport::TempFolder temp{"fuzz-uninstall-definition-"};
    std::string home;
    std::vector<YString> defaults;  // the default target folders, each with the link "Sub"
    std::unique_ptr<Quarrios> manager;
    YElement package{YString("Item")};
    std::string recordPath;
    std::string recordName;  // relative to the temporary folder
    std::map<std::string, std::string> before;

    World()
    {
        home = temp / "home";
        const std::string outside = temp / "outside";
        fs::create_directories(outside);
        temp.Write("outside/Plug.dll", "outside");
        fuzzscratch::UseScratchHome(temp, home, true);
        manager = std::make_unique<Quarrios>();
        const std::pair<const char*, const char*> macros[] = {
            {"vstplugins64", "vst"},
            {"vst3plugins64", "vst3"},
            {"aaxplugins64", "aax"},
            {"userdata", "shared"},
        };
        for (const auto& [name, folder] : macros) {
            const std::string path = home + "/" + folder;
            fs::create_directories(path);
            temp.Write("home/" + std::string(folder) + "/Plug.dll", "installed");
            fs::create_directory_symlink(outside, path + "/Sub");
            manager->AddPathMacro(YString::FromLatin1(name), PathFromSystemBytes(path));
            defaults.push_back(PathFromSystemBytes(path));
        }
        manager->vstFolder = defaults[0];
        manager->FormatsFromUser = 1;
        manager->isElevated = [] { return false; };

        // The package that is installed over the record: a plug-in with its VST3 and AAX copies.
        package.SetAttribute("name", YVariant(PackageName));
        package.SetAttribute("destination", YVariant(YString("{vstplugins64}")));
        YElement* file = package.AddChild(YString("file"));
        file->SetAttribute("name", YVariant(YString("Plug.dll")));
        file->SetAttribute("op", YVariant(YString("create")));
        for (const auto& [name, destination, extension] : {std::tuple{"Plug (VST3)", "{vst3plugins64}", "vst3"},
                                                           std::tuple{"Plug (AAX)", "{aaxplugins64}", "aaxplugin"}}) {
            YElement* copy = package.AddChild(YString("copy"));
            copy->SetAttribute("name", YVariant(YString::FromLatin1(name)));
            copy->SetAttribute("enabled", YVariant(int32_t(1)));
            copy->SetAttribute("destination", YVariant(YString::FromLatin1(destination)));
            YElement* map = copy->AddChild(YString("extension"));
            map->SetAttribute("src", YVariant(YString("dll")));
            map->SetAttribute("dst", YVariant(YString::FromLatin1(extension)));
        }
        try {
            UpdateSelectedComponentsAndPaths(*manager, package, false);
        } catch (const YException& e) {
            Fail("the fixed package cannot be set up", e.message);
        }

        recordPath = GetUninstallDefinitionPath(*manager, PackageName, true).ToUTF8StdString();
        fs::create_directories(fs::path(recordPath).parent_path());
        recordName = fs::relative(recordPath, temp.Path()).string();
        temp.Write(recordName, "");
        before = Tree();
    }

    // The record file is the one thing a plan may leave changed.
    std::map<std::string, std::string> Tree() const { return fuzzscratch::SnapshotTree(temp.Path(), recordPath); }

    bool InsideHome(const YString& path) const
    {
        return path.ToUTF8StdString().rfind(home + "/", 0) == 0 && path.Find(YString("/..")) < 0;
    }
};

World& GetWorld()
{
    static World world;
    return world;
}

// Points every recorded folder that leaves the home folder at a default one inside it, and
// returns the plan's target folders.
std::vector<YString> ContainTargets(const World& world, YElement& definition)
{
    std::vector<YString> targets;
    size_t index = 0;
    auto contain = [&](YElement& entry) {
        YString folder = entry.GetAttributeText(YKey("currentpath"));
        if (!world.InsideHome(folder)) {
            folder = world.defaults[index % world.defaults.size()];
            entry.SetAttribute(YKey("currentpath"), YVariant(folder));
        }
        ++index;
        targets.push_back(folder);
    };
    contain(definition);
    for (YElement* copy = definition.firstChild; copy != nullptr; copy = copy->nextSibling)
        if (copy->IsNamed(YString("copy")))
            contain(*copy);
    return targets;
}

void PlanUninstall(World& world, YElement& definition)
{
    const std::vector<YString> targets = ContainTargets(world, definition);
    FileOperationContext context;
    try {
        fuzzscratch::CheckPlanInsideTargets(
            ProcessFileItems(context, definition, nullptr, nullptr, nullptr, {.uninstall = true, .planOnly = true}),
            targets);
    } catch (const YException&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    static const bool ready = fuzzscratch::StartTarget("fuzz_uninstall_definition");
    (void)ready;
    World& world = GetWorld();

    // The installation's reading of the record, and its comparisons with the new package.
    world.temp.Write(world.recordName, std::string_view(reinterpret_cast<const char*>(data), size));
    YElement definition;
    definition.Assign(world.package);
    YElement previous;
    ReadPreviousUninstallDefinition(*world.manager, PackageName, definition, previous);
    YElement changed;
    FindChangedFormats(*world.manager, previous, definition, changed);
    YElement kept;
    KeepUncheckedFormats(*world.manager, previous, definition, kept);

    // The uninstallation: the record read as XML, this run's formats and folders, the recorded
    // ones that differ, and both plans.
    YElement recorded;
    try {
        std::string bytes(reinterpret_cast<const char*>(data), size);
        YMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
        recorded.LoadXML(stream);
    } catch (const YException&) {
        return 0;
    }
    YElement current;
    current.Assign(recorded);
    bool recordedToo = false;
    try {
        UpdateSelectedComponentsAndPaths(*world.manager, current, true);
        recordedToo = IsVstDefinition(recorded) &&
                      MarkFormatsToRemove(*world.manager, recorded, current, {.removeWhenMissing = true}) > 0;
    } catch (const YException&) {
        return 0;
    }
    PlanUninstall(world, current);
    if (recordedToo)
        PlanUninstall(world, recorded);

    if (world.Tree() != world.before)
        Fail("a plan changed the file system", YString());
    return 0;
}
