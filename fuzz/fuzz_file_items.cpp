// Arbitrary element trees as a package definition, taken through ProcessFileItems in plan mode,
// installing and uninstalling, and then through one applying installation and uninstallation.
// The input is loaded in any element-file form. The item's and the copies' "destination" texts
// go through the path macros, which point into a temporary home folder; a destination that
// would leave that folder, or reach its folder through a link, is replaced by a default folder
// there (the target folders come from the catalogue and the user, never from a package). Every
// default folder holds a planted link "Sub" to a folder outside the targets, which holds a
// canary file. The applying run reads its entries ("filestart", "filesize") from a fixed
// package library beside the home; its "execute" entries are taken out first, since starting
// programs is not what this target checks, and its waits between attempts go through a clock
// that only counts.
//
// Nothing may crash; every planned or performed destination must lie inside one of the run's
// target folders (or be the only-once record) without passing through a link below it; the
// plans may change nothing in the temporary folder, and the applying run nothing outside the
// home and the data folders (the scratch root, which is then made afresh).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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
#include "io/ResourceLibraryTestBuilder.h"
#include "io/YResourceLibrary.h"
#include "platform/ContainedFiles.h"
#include "platform/Environment.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

namespace {

namespace fs = std::filesystem;

using fuzzscratch::Fail;

// The entries of the package library the applying run reads from.
const char* const LibraryEntries[] = {"hello", "plug-in binary", "preset data\n", ""};

// The first path that one of the snapshots has and the other lacks or has as another kind.
std::string FirstDifference(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b)
{
    for (const auto& [path, kind] : a) {
        const auto found = b.find(path);
        if (found == b.end() || found->second != kind)
            return path;
    }
    for (const auto& [path, kind] : b)
        if (!a.contains(path))
            return path;
    return std::string();
}

struct World {
    testsupport::TempFolder temp{"fuzz-file-items-"};
    std::string home;
    std::string outside;
    std::string canary;
    YStringArray macroNames;
    YStringArray macroValues;
    std::vector<YString> defaults;  // the default target folders, each with the link "Sub"
    std::map<std::string, std::string> before;
    YResourceLibrary library;
    int64_t now = 0;
    ManagerClock clock;

    World()
    {
        home = temp / "home";
        outside = temp / "outside";
        fs::create_directories(outside);
        canary = temp.Write("outside/canary", "canary");
        TestLibraryBuilder builder(0);
        for (const char* entry : LibraryEntries)
            builder.AddEntry(entry);
        const std::string package = temp.Write("package.pkgm", builder.Build());
        library.OpenFile(PathFromSystemBytes(package));
        clock.now = [this] { return now; };
        clock.sleep = [this](int64_t milliseconds) { now += milliseconds; };
        MakeScratch();
        before = Tree();
    }

    // The home with its target folders and links, and the empty data folders.
    void MakeScratch()
    {
        const std::pair<const char*, const char*> macros[] = {
            {"{vstplugins64}", "vst"},    {"{vst3plugins64}", "vst3"}, {"{aaxplugins64}", "aax"},
            {"{documents}", "Documents"}, {"{userdata}", "user"},      {"{programfiles}", "programs"},
        };
        const bool first = defaults.empty();
        for (const auto& [name, folder] : macros) {
            const std::string path = home + "/" + folder;
            fs::create_directories(path);
            fs::create_directory_symlink(outside, path + "/Sub");
            if (first) {
                macroNames.Add(YString::FromLatin1(name));
                macroValues.Add(PathFromSystemBytes(path));
                defaults.push_back(PathFromSystemBytes(path));
            }
        }
        fuzzscratch::UseScratchHome(temp, home, true);
    }

    // The folders an applying run may change.
    bool InScratch(const std::string& path) const
    {
        for (const char* folder : {"home", "user-data", "machine-data", "downloads", "tmp"}) {
            const std::string root = temp / folder;
            if (path == root || path.rfind(root + "/", 0) == 0)
                return true;
        }
        return false;
    }

    // Fails when anything outside the scratch root changed, then makes the scratch root afresh.
    void CheckAndResetScratch()
    {
        std::map<std::string, std::string> outsideNow;
        std::map<std::string, std::string> outsideBefore;
        for (const auto& [path, kind] : Tree())
            if (!InScratch(path))
                outsideNow.emplace(path, kind);
        for (const auto& [path, kind] : before)
            if (!InScratch(path))
                outsideBefore.emplace(path, kind);
        if (outsideNow != outsideBefore)
            Fail("an applying run changed the file system outside its scratch root",
                 PathFromSystemBytes(FirstDifference(outsideBefore, outsideNow)));
        std::ifstream in(canary, std::ios::binary);
        if (std::string(std::istreambuf_iterator<char>(in), {}) != "canary")
            Fail("an applying run wrote through a link", PathFromSystemBytes(canary));
        for (const char* folder : {"home", "user-data", "machine-data", "downloads", "tmp"})
            fs::remove_all(temp / folder);
        MakeScratch();
        if (Tree() != before)
            Fail("the scratch root could not be made afresh", YString());
    }

    std::map<std::string, std::string> Tree() const { return fuzzscratch::SnapshotTree(temp.Path()); }
};

World& GetWorld()
{
    static World world;
    return world;
}

// True when path lies below the home folder and each folder of it that exists there is a real
// folder, not a link. A target folder that is itself a link is the user's choice and may lead
// anywhere, so such a destination would make the scratch check meaningless.
bool InsideHomeWithoutLinks(const World& world, const YString& path)
{
    std::string relative;
    bool missing = false;
    return fuzzscratch::Below(PathFromSystemBytes(world.home), path, relative) &&
           platform::ProbeFolderBelow(world.home, relative, missing) == 0;
}

// The target folder of an element: its "destination" through the macros, normalised, kept
// when it stays inside the home folder without passing through a link.
YString TargetOf(const World& world, YElement& element, size_t index)
{
    YString folder = world.defaults[index % world.defaults.size()];
    try {
        const YString expanded = NormalizePath(
            ExpandPathMacros(element.GetAttributeText(YKey("destination")), world.macroNames, world.macroValues));
        if (InsideHomeWithoutLinks(world, expanded) && expanded.Find(YString("/..")) < 0)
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
    static const bool ready = fuzzscratch::StartTarget("fuzz_file_items");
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
                ProcessFileItems(context, definition, nullptr, nullptr, nullptr,
                                 {.uninstall = uninstall, .planOnly = true, .allowAll = (size & 1) != 0});
            fuzzscratch::CheckPlanInsideTargets(plan, targets);
        } catch (const YException&) {
        }
    }
    if (world.Tree() != world.before)
        Fail("a plan changed the file system", YString());

    // Starting programs is not what this target checks: the "execute" entries go.
    std::vector<YElement*> programs;
    VisitDescendants(definition, [&](const YElement& element) {
        if (element.IsNamed(YString("execute")))
            programs.push_back(const_cast<YElement*>(&element));
    });
    // Last first: an "execute" inside another goes before its parent.
    for (auto it = programs.rbegin(); it != programs.rend(); ++it)
        (*it)->parent->RemoveChild(*it);
    for (const bool uninstall : {false, true}) {
        FileOperationContext context;
        context.Clock = &world.clock;
        try {
            const FileOperationPlan performed = ProcessFileItems(context, definition, &world.library, nullptr, nullptr,
                                                                 {.uninstall = uninstall, .allowAll = (size & 1) != 0});
            fuzzscratch::CheckPlanInsideTargets(performed, targets);
        } catch (const YException&) {
        }
    }
    world.CheckAndResetScratch();
    return 0;
}
