// Arbitrary bytes as the add-on request file "AddonsInstall.xml" that other programs leave in the
// per-user data folder, taken through the download thread's idle check. The manager lives in a
// temporary environment (its data folders, home and special folders all inside it), as the
// engine's tests build it.
//
// Nothing may crash and no error may escape the check; the add-on tab is brought to the front
// (or requested from the window); the request file is consumed (deleted) whatever it holds; the
// request only names add-ons, so nothing lands in the add-on queue or the add-on uninstall batch
// and no installation starts; and nothing else in the temporary folder may change.

#include <atomic>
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
#include <thread>

#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/RecordingView.h"
#include "app/engine/Quarrios.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "fuzz/FuzzScratch.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_addons_install: %s\n", what);
    std::abort();
}

// Notes the tab brought to the front, and any call of the window from another thread.
class TabView : public RecordingView {
public:
    void SelectTab(int32_t index) override
    {
        if (std::this_thread::get_id() != guiThread)
            Fail("the window was called from the download thread");
        selectedTab = index;
    }
    const std::thread::id guiThread = std::this_thread::get_id();
    int32_t selectedTab = -1;
};

// A file's bytes, so that a change that keeps the size still shows.
std::string Content(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct World {
    CatalogTestEnvironment env;
    TabView view;
    std::unique_ptr<Quarrios> manager;
    std::string requestFile;
    std::map<std::string, std::string> before;

    World()
    {
        SilentRun = false;
        manager = std::make_unique<Quarrios>();
        manager->clock.now = [] { return int64_t{1'000'000}; };
        manager->clock.sleep = [](int64_t) {};
        manager->packageSettingsPath = Y(env.userData + "/SettingsPackage.xml");
        manager->pluginSettingsPath = Y(env.userData + "/SettingsPlugins.xml");
        manager->BindView(&view);
        // A content folder that would be used if anything were installed; it must stay empty.
        fs::create_directories(env.temp / "content");
        manager->addonSectionFolder = [this](const YString& section, const YString&) {
            return Y(env.temp / ("content/" + U(section)));
        };
        requestFile = env.userData + "/AddonsInstall.xml";
        before = Tree();
    }

    std::map<std::string, std::string> Tree() const
    {
        std::map<std::string, std::string> tree;
        std::error_code error;
        for (fs::recursive_directory_iterator it(env.temp.Path(), error), end; !error && it != end;
             it.increment(error)) {
            const fs::directory_entry& entry = *it;
            const std::string kind = entry.is_symlink() ? "link" : entry.is_directory() ? "dir" : "file";
            tree[entry.path().string()] =
                kind + " " + (entry.is_regular_file() && !entry.is_symlink() ? Content(entry.path()) : "");
        }
        return tree;
    }
};

World& GetWorld()
{
    static World world;
    return world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    static const bool ready = fuzzscratch::StartTarget("fuzz_addons_install");
    (void)ready;
    World& world = GetWorld();
    {
        std::ofstream out(world.requestFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    // The check runs on the download thread; with an odd first byte it runs there (where the
    // tab is only requested), otherwise on the thread that built the manager.
    const bool worker = size > 0 && (data[0] & 1) != 0;
    bool escaped = false;
    const auto check = [&] {
        try {
            world.manager->CheckAddonsInstallFile();
        } catch (const YException&) {
            escaped = true;
        }
    };
    if (worker) {
        // The window's tick shows the worker's error boxes and hands their answers back.
        std::atomic<bool> done{false};
        std::thread thread([&] {
            check();
            done = true;
        });
        while (!done.load()) {
            world.manager->OnTimer();
            std::this_thread::yield();
        }
        thread.join();
    } else {
        check();
    }
    if (escaped)
        Fail("the check let an error escape");
    if (world.manager->SelectTabRequest.exchange(0) != 1 && world.view.selectedTab != 1)
        Fail("the add-on tab was not brought to the front");
    world.view.selectedTab = -1;

    if (fs::exists(fs::symlink_status(world.requestFile)))
        Fail("the request file was left in place");
    {
        ScopedLock hold(world.manager->queueLock);
        if (!world.manager->addonFileQueue.IsEmpty() || !world.manager->AddonUninstallElements.empty() ||
            world.manager->AddonUninstallPending != 0)
            Fail("a request queued add-on work");
    }
    if (world.manager->Installing.load() || world.manager->InstallingItem.load() != nullptr)
        Fail("a request started an installation");
    if (!world.manager->packageItems.empty() || !world.manager->pluginRecords.empty())
        Fail("a request created catalogue items");
    if (world.Tree() != world.before)
        Fail("the check changed the file system");
    // The boxes of one input are of no use to the next.
    world.view.boxes.clear();
    world.view.errorBoxes.clear();
    world.view.questionDefaults.clear();
    world.view.statusLabels.clear();
    return 0;
}
