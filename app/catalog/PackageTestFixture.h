#pragma once
// Test support for the package-item tests: data folders in a fresh temporary folder, the
// application log captured, and small builders for definition, database and state elements.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/catalog/PackageItem.h"
#include "app/catalog/PluginRecord.h"
#include "app/catalog/QuarriosCatalog.h"
#include "core/Upward.h"
#include "core/YFile.h"
#include "core/YLock.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

namespace packagetest {

inline std::mutex& LogMutex()
{
    static std::mutex m;
    return m;
}
inline std::vector<std::string>& LogLines()
{
    static std::vector<std::string> lines;
    return lines;
}
inline void CaptureLog(const YString& text)
{
    std::lock_guard<std::mutex> hold(LogMutex());
    LogLines().push_back(text.ToUTF8StdString());
}

inline YString Text(const std::string& s)
{
    return YString::FromLatin1(s.c_str());
}
inline std::string Std(const YString& s)
{
    return s.ToUTF8StdString();
}

class PackageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedUser = UserDataFolder;
        savedMachine = MachineDataFolder;
        savedSilent = SilentRun.load();
        savedOfflineLoaded = offlineDataLoaded.load();
        UserDataFolder = Text(dir / "user");
        MachineDataFolder = Text(dir / "machine");
        YFile::CreatePath(UserDataFolder);
        YFile::CreatePath(MachineDataFolder);
        SilentRun = false;
        offlineDataLoaded = false;
        {
            std::lock_guard<std::mutex> hold(LogMutex());
            LogLines().clear();
        }
        BindLogSink(&CaptureLog);
        catalog = std::make_unique<QuarriosCatalog>();
    }
    void TearDown() override
    {
        SetCurrentItem(nullptr);
        catalog.reset();
        BindLogSink(nullptr);
        UserDataFolder = savedUser;
        MachineDataFolder = savedMachine;
        SilentRun = savedSilent;
        offlineDataLoaded = savedOfflineLoaded;
    }

    std::vector<std::string> Log() const
    {
        std::lock_guard<std::mutex> hold(LogMutex());
        return LogLines();
    }
    bool Logged(const std::string& line) const
    {
        const auto lines = Log();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    void ClearLog()
    {
        std::lock_guard<std::mutex> hold(LogMutex());
        LogLines().clear();
    }

    // A "files" element of the definition with the path and the further attributes.
    YElement* AddFiles(const std::string& path, const std::vector<std::pair<std::string, std::string>>& attributes = {})
    {
        YElement* files = catalog->installerDefinition.AddChild(YString("files"));
        files->SetAttribute("path", Text(path));
        for (const auto& [key, value] : attributes)
            files->SetAttribute(YKey(Text(key)), Text(value));
        return files;
    }
    // A "packages" element of the database named after the package.
    YElement* AddPackages(const std::string& name)
    {
        YElement* packages = catalog->installerDatabase.AddChild(YString("packages"));
        packages->SetAttribute("name", Text(name));
        return packages;
    }
    // One "package" version below a "packages" element.
    static YElement* AddVersion(YElement* packages, const std::string& version, int64_t size = 0, bool beta = false)
    {
        YElement* v = packages->AddChild(YString("package"));
        v->SetAttribute("version", Text(version));
        if (size != 0)
            v->SetAttribute("size", size);
        if (beta)
            v->SetAttribute("beta", true);
        return v;
    }
    // An item built directly (as LoadPackagesAndArchitecture would), appended to the catalogue.
    PackageItem& MakeItem(const std::string& path, YElement* database = nullptr, const std::string& flags = "",
                          const std::vector<std::pair<std::string, std::string>>& definition = {})
    {
        YElement* files = AddFiles(path, definition);
        const YString name = Text(path);
        YString packageName = name;
        packageName.Replace(YString("CVPKG/"), YString(), false);
        packageName.Replace(YString("/"), YString("_"), false);
        YElement* state = catalog->packageSettings.GetOrAddSubItemWithAttribute(YString("item"), "name", packageName);
        catalog->packageItems.push_back(
            std::make_unique<PackageItem>(catalog.get(), files, state, database, packageName, name, Text(flags)));
        return *catalog->packageItems.back();
    }
    // A plug-in record with the name, its state element in the plug-in settings.
    PluginRecord& MakeRecord(const std::string& name, const std::string& manualVersion = "")
    {
        YElement* item = catalog->installerDefinition.AddChild(YString("category"))->AddChild(YString("item"));
        item->SetAttribute("name", Text(name));
        YElement* state = catalog->pluginSettings.GetOrAddSubItemWithAttribute(YString("item"), "name", Text(name));
        if (!manualVersion.empty())
            state->SetAttribute("ManualVersion", Text(manualVersion));
        catalog->pluginRecords.push_back(
            std::make_unique<PluginRecord>(catalog.get(), item, state, YString("Effects"), 0));
        return *catalog->pluginRecords.back();
    }

    testsupport::TempFolder dir;
    std::unique_ptr<QuarriosCatalog> catalog;

private:
    YString savedUser;
    YString savedMachine;
    bool savedSilent = false;
    bool savedOfflineLoaded = false;
};

// Runs work on a thread while another thread holds the lock, and checks that the work does not
// finish before the lock is released. No sleeps: the holder gives the worker many chances to run
// (yields) and checks stillUntouched meanwhile; a worker that ignores the lock is caught there.
inline void ExpectWaitsForLock(YLock& lock, const std::function<void()>& work,
                               const std::function<void()>& stillUntouched)
{
    std::latch held(1);
    std::latch release(1);
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    std::thread holder([&] {
        ScopedLock hold(lock);
        held.count_down();
        release.wait();
    });
    held.wait();
    std::thread worker([&] {
        started = true;
        work();
        finished = true;
    });
    while (!started.load())
        std::this_thread::yield();
    for (int i = 0; i < 20000 && !finished.load(); ++i)
        std::this_thread::yield();
    EXPECT_FALSE(finished.load()) << "the work ran while another thread held the lock";
    if (!finished.load())
        stillUntouched();
    release.count_down();
    holder.join();
    worker.join();
    EXPECT_TRUE(finished.load());
}

}  // namespace packagetest
