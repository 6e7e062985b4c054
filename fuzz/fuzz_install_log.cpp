// Arbitrary element trees as the installation log of an add-on, read as the uninstallation of
// flagged add-ons reads it (its sections, the product id), with every section planned by
// UninstallFromInstallLog. The input is loaded in any element-file form; the log is flagged for
// uninstallation. Every section's folder is a folder of a temporary tree that holds a few files
// and a planted link "Sub" to a folder outside the sections.
//
// Nothing may crash; every planned destination must lie inside its section's folder without
// passing through a link; and nothing in the temporary folder may change.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/FileItems.h"
#include "app/engine/Quarrios.h"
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

struct World {
    testsupport::TempFolder temp{"fuzz-install-log-"};
    std::string content;
    std::map<std::string, std::string> before;
    std::unique_ptr<Quarrios> manager;

    World()
    {
        content = temp / "content";
        const std::string outside = temp / "outside";
        fs::create_directories(outside);
        temp.Write("outside/f", "outside");
        for (const char* section : {"Samples", "YKestrum", "YVellora", "Devices", "YXXX"}) {
            const std::string folder = content + "/" + section;
            temp.Write(std::string("content/") + section + "/a.wav", "a");
            temp.Write(std::string("content/") + section + "/kit/b.wav", "b");
            fs::create_directory_symlink(outside, folder + "/Sub");
        }
        fuzzscratch::UseScratchHome(temp, temp / "home", false);
        manager = std::make_unique<Quarrios>();
        manager->addonSectionFolder = [this](const YString& section, const YString&) { return SectionFolder(section); };
        before = Tree();
    }

    YString SectionFolder(const YString& section) const { return PathFromSystemBytes(content + "/") + section; }

    std::map<std::string, std::string> Tree() const { return fuzzscratch::SnapshotTree(temp.Path()); }
};

World& GetWorld()
{
    static World world;
    return world;
}

// True when path lies below one of the section folders and no folder on its way there is a
// link.
bool InsideASection(const World& world, const YString& path)
{
    const std::string full = path.ToUTF8StdString();
    for (const char* section : {"Samples", "YKestrum", "YVellora", "Devices", "YXXX"}) {
        const std::string base = world.content + "/" + section;
        if (full.size() <= base.size() + 1 || full.compare(0, base.size(), base) != 0 || full[base.size()] != '/')
            continue;
        const std::string relative = full.substr(base.size() + 1);
        const std::vector<std::string> parts = platform::SplitRelativePath(relative);
        if (parts.empty())
            continue;
        std::string folder;
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            if (parts[i] == "..")
                return false;
            folder += (folder.empty() ? "" : "/") + parts[i];
        }
        if (parts.back() == "..")
            return false;
        bool missing = false;
        return platform::ProbeFolderBelow(base, folder, missing) == 0;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    static const bool ready = fuzzscratch::StartTarget("fuzz_install_log");
    (void)ready;
    World& world = GetWorld();

    auto log = std::make_unique<YElement>();
    try {
        std::string bytes(reinterpret_cast<const char*>(data), size);
        YMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
        log->Load(stream);
    } catch (const YException&) {
        return 0;
    }
    log->SetAttribute(YKey("uninstallflag"), YVariant(int32_t(1)));

    std::vector<std::unique_ptr<YElement>> logs;
    logs.push_back(std::move(log));
    YStringArray names;
    names.Add(YString("fuzz.xml"));
    FileOperationPlan plan;
    world.manager->errorText = YString();
    world.manager->UninstallFlaggedItems(logs, names, &plan);
    for (const PlannedFileOperation& operation : plan) {
        if (operation.kind != PlannedOperationKind::DeleteFile && operation.kind != PlannedOperationKind::RemoveFolder)
            Fail("an unexpected kind of operation", operation.destination);
        if (!InsideASection(world, operation.destination))
            Fail("a planned destination leaves its section", operation.destination);
    }
    if (!world.manager->errorText.IsEmpty())
        Fail("a plan reported errors", world.manager->errorText);
    if (world.Tree() != world.before)
        Fail("a plan changed the file system", YString());
    return 0;
}
