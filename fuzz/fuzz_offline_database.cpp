// Arbitrary offline installation data: the folder's installer database and its package tree
// "CVPKG", loaded into a manager whose data folders lie in a temporary folder. The folder may
// hold links to a folder and a file outside it, unsafe names and a setup offered as a
// self-update (which is always refused here).
//
// Input: one flag byte, two bytes of the database's length (little-endian), the database's
// bytes, then the listing: one entry per line, its first character the kind ('d' folder,
// 'f' file, 'l' link to the outside folder, 'L' link to the outside file, 't' file at the top
// of the offline folder), the rest its path below "CVPKG" (or the top). With flag bit 0 a
// database that loads in any element-file form is stored as the program writes it (bit 1:
// deflated); otherwise its bytes are stored as given.
//
// Nothing may crash; nothing outside the per-user and per-machine data folders may change (the
// offline folder and the outside folder included); and no link may appear in the per-user data.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/RecordingView.h"
#include "app/engine/Quarrios.h"
#include "app/startup/ManagerStartup.h"
#include "app/engine/OfflineDataCreation.h"
#include "app/startup/OfflineDataLoading.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "text/YElement.h"
#include "fuzz/FuzzScratch.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const char* what, const std::string& detail = std::string())
{
    std::fprintf(stderr, "fuzz_offline_database: %s %s\n", what, detail.c_str());
    std::abort();
}

// A small definition: two plug-ins, each with a package, and a package of its own.
const char DefinitionXml[] =
    "<definition>"
    "<category name=\"Effects\" columns=\"4\"><item name=\"Alpha\"/><item name=\"Beta\"/></category>"
    "<files path=\"CVPKG/Alpha\" plugin=\"Alpha\"/><files path=\"CVPKG/Beta\" plugin=\"Beta\"/>"
    "<files path=\"CVPKG/Fonts\"/>"
    "</definition>";

using Tree = std::map<std::string, std::string>;

// A file's bytes, so that a change that keeps the size still shows.
std::string Content(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct World {
    CatalogTestEnvironment env;
    std::string offline;
    std::string outside;

    World()
    {
        offline = env.temp / "offline";
        outside = env.temp / "outside";
        fs::create_directories(outside + "/Keep");
        std::ofstream(outside + "/secret.txt") << "outside";
        std::ofstream(outside + "/Keep/kept.pkgm") << "outside package";
    }

    // The temporary folder without the data folders the load may write to.
    Tree Snapshot(bool dataToo) const
    {
        Tree tree;
        std::error_code error;
        for (fs::recursive_directory_iterator it(env.temp.Path(), error), end; !error && it != end;
             it.increment(error)) {
            const fs::directory_entry& entry = *it;
            const std::string path = entry.path().string();
            const bool data = path.rfind(env.userData, 0) == 0 || path.rfind(env.machineData, 0) == 0;
            if (data != dataToo)
                continue;
            const std::string kind = entry.is_symlink() ? "link" : entry.is_directory() ? "dir" : "file";
            tree[path] = kind + " " + (entry.is_regular_file() && !entry.is_symlink() ? Content(entry.path()) : "");
        }
        return tree;
    }
};

World& GetWorld()
{
    static World world;
    return world;
}

// The components of a listed path; false when one is empty, "." or ".." or holds a NUL (the
// harness itself must never write outside the offline folder).
bool Components(const std::string& path, std::vector<std::string>& parts)
{
    parts.clear();
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string::npos)
            return false;
        parts.push_back(part);
        start = end + 1;
    }
    return !parts.empty();
}

// Creates one listed entry below base; entries whose way passes through a link or a file are
// left out.
void CreateEntry(const World& world, const std::string& base, char kind, const std::string& path)
{
    std::vector<std::string> parts;
    if (!Components(path, parts))
        return;
    std::string at = base;
    std::error_code error;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        at += "/" + parts[i];
        const fs::file_status status = fs::symlink_status(at, error);
        if (status.type() == fs::file_type::not_found)
            fs::create_directory(at, error);
        else if (status.type() != fs::file_type::directory)
            return;
        if (error)
            return;
    }
    at += "/" + parts.back();
    if (fs::symlink_status(at, error).type() != fs::file_type::not_found)
        return;
    switch (kind) {
    case 'd': fs::create_directory(at, error); break;
    case 'l': fs::create_directory_symlink(world.outside + "/Keep", at, error); break;
    case 'L': fs::create_symlink(world.outside + "/secret.txt", at, error); break;
    default: std::ofstream(at, std::ios::binary) << path; break;
    }
}

void StoreDatabase(const std::string& file, const std::string& bytes, uint8_t flags)
{
    if ((flags & 1) != 0) {
        try {
            std::string copy = bytes;
            YMemoryStream stream(copy.data(), static_cast<int64_t>(copy.size()));
            YElement tree;
            tree.Load(stream);
            tree.Save(Y(file), (flags & 2) != 0);
            return;
        } catch (const YException&) {
        }
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

void Reset(const World& world)
{
    std::error_code error;
    for (const std::string& folder : {world.offline, world.env.userData, world.env.machineData}) {
        fs::remove_all(folder, error);
        fs::create_directories(folder, error);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = fuzzscratch::StartTarget("fuzz_offline_database");
    (void)ready;
    if (size < 3 || size > 65536)
        return 0;
    World& world = GetWorld();
    Reset(world);

    const uint8_t flags = data[0];
    const size_t databaseLength = std::min<size_t>(data[1] | (data[2] << 8), size - 3);
    const std::string databaseBytes(reinterpret_cast<const char*>(data + 3), databaseLength);
    const std::string listing(reinterpret_cast<const char*>(data + 3 + databaseLength), size - 3 - databaseLength);

    StoreDatabase(world.offline + "/" + U(DatabaseFileName), databaseBytes, flags);
    const std::string packages = world.offline + "/" + U(PackageFolderRecord);
    size_t start = 0;
    bool packageFolder = false;
    while (start < listing.size()) {
        const size_t end = std::min(listing.find('\n', start), listing.size());
        const std::string line = listing.substr(start, end - start);
        start = end + 1;
        if (line.size() < 2)
            continue;
        if (!packageFolder && line[0] != 't') {
            fs::create_directory(packages);
            packageFolder = true;
        }
        CreateEntry(world, line[0] == 't' ? world.offline : packages, line[0], line.substr(1));
    }
    const Tree before = world.Snapshot(false);

    SilentRun = false;
    offlineMode = true;
    offlineDataLoaded = false;
    ResetOfflineDataState();
    OfflineDataActions& actions = GetOfflineDataActions();
    actions.verifySetup = [](const YString&, const YString&) { return YString("refused"); };
    actions.launchSetup = [](const YString&, const YString&) { Fail("a setup from the offline data was started"); };
    actions.updateOfflineModeControls = [](Quarrios&) {};

    {
        RecordingView view;
        view.questionAnswers.push_back((flags & 4) != 0);
        Quarrios manager;
        manager.clock.now = [] { return int64_t{1'000'000}; };
        manager.clock.sleep = [](int64_t) {};
        manager.packageSettingsPath = Y(world.env.userData + "/SettingsPackage.xml");
        manager.pluginSettingsPath = Y(world.env.userData + "/SettingsPlugins.xml");
        manager.BindView(&view);
        {
            std::string xml = DefinitionXml;
            YMemoryStream stream(xml.data(), static_cast<int64_t>(xml.size()));
            manager.installerDefinition.Load(stream);
        }
        try {
            manager.LoadPackagesAndArchitecture();
            BuildPluginRecords(manager);
        } catch (const YException&) {
            Fail("the fixed definition does not load");
        }
        try {
            OnLoadOfflineInstallData(manager, Y(world.offline));
        } catch (const YException&) {
            // A refusal reaches the user as a box; an error that escapes is only noted here.
        }
    }
    ResetOfflineDataActions();

    const Tree after = world.Snapshot(false);
    if (after != before) {
        for (const auto& [path, kind] : after)
            if (before.count(path) == 0 || before.at(path) != kind)
                Fail("the load changed a file outside the data folders:", path);
        Fail("the load removed a file outside the data folders");
    }
    for (const auto& [path, kind] : world.Snapshot(true))
        if (kind.rfind("link", 0) == 0)
            Fail("the load left a link in the data folders:", path);
    return 0;
}
