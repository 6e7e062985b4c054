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
    std::fprintf(stderr, "fuzz_install_log: %s (%s)\n", what, detail.ToUTF8StdString().c_str());
    std::abort();
}

void QuietLog(const YString&) {}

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
        const std::string home = temp / "home";
        fs::create_directories(home);
        fs::create_directories(temp / "user-data");
        EnvironmentSnapshot snapshot;
        snapshot.euid = 1000;
        snapshot.variables["HOME"] = home;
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
        manager = std::make_unique<Quarrios>();
        manager->addonSectionFolder = [this](const YString& section, const YString&) {
            return SectionFolder(section);
        };
        before = Tree();
    }

    YString SectionFolder(const YString& section) const
    {
        return PathFromSystemBytes(content + "/") + section;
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
    static bool ready = [] {
        BindCompressionStreams();
        BindLogSink(&QuietLog);
        GetWorld();
        return true;
    }();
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
