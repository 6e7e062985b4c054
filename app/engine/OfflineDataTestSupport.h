#pragma once
// Test support for the offline installation data (header only, tests only): a manager in a
// temporary environment with packages whose versions lie in the package cache, an offline
// folder, and small file helpers.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/engine/ManagerTestSupport.h"
#include "app/engine/OfflineDataCreation.h"
#include "core/YFileStream.h"
#include "io/BindCompressionStreams.h"

class OfflineDataTest : public ManagerTest {
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        BindCompressionStreams();
        ResetOfflineDataState();
        savedLoaded = offlineDataLoaded.load();
        offlineDataLoaded = false;
        offline = env.temp / "offline";
        YFile::CreatePath(Y(offline));
        manager->offlineFolder = Y(offline);
    }
    void TearDown() override
    {
        ResetOfflineDataState();
        offlineDataLoaded = savedLoaded;
        ManagerTest::TearDown();
    }

    // A package of the plug-in with its current version and database versions ("1.0" or
    // "1.1b" for a beta: a trailing 'b' marks it beta in the database).
    PackageItem& AddPackage(const std::string& name, const std::string& plugin, const std::string& current,
                            const std::vector<std::string>& databaseVersions = {})
    {
        PackageItem& item = AddItem(name);
        item.PluginName = Y(plugin);
        item.Version = Y(current);
        YElement* packages = manager->installerDatabase.AddChild(YString("packages"));
        packages->SetAttribute("name", Y(name));
        for (std::string version : databaseVersions) {
            const bool beta = !version.empty() && version.back() == 'b';
            if (beta)
                version.pop_back();
            YElement* entry = packages->AddChild(YString("version"));
            entry->SetAttribute("version", Y(version));
            if (beta)
                entry->SetAttribute("beta", 1);
        }
        item.DatabaseElement = packages;
        return item;
    }
    // Puts a version of the package into the package cache (with its MD5 list unless told not).
    void Cache(const std::string& name, const std::string& version, bool md5 = true)
    {
        const std::string file = "CVPKG/" + name + "/" + name + "_" + version + ".pkgm";
        env.temp.Write("user-data/" + file, "package " + name + " " + version);
        if (md5)
            env.temp.Write("user-data/" + file + ".md5", "md5 of " + name + " " + version);
    }
    static bool Exists(const std::string& path) { return YFile::Exists(Y(path)); }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    static std::vector<std::string> Files(const std::string& folder)
    {
        YStringArray list;
        YFile::GetFileList({.files = true, .recurse = true}, Y(folder), Y(folder), list);
        std::vector<std::string> names;
        for (const YString& name : list)
            names.push_back(U(name));
        return names;
    }
    bool ViewShowed(const std::string& kind, const std::string& part)
    {
        for (const RecordingView::Box& box : view.boxes)
            if (box.kind == kind && box.content.find(part) != std::string::npos)
                return true;
        return false;
    }

    // The log so far, for failure messages.
    std::string LogText()
    {
        std::string text;
        for (const std::string& line : log.Get())
            text += line + "\n";
        return text;
    }

    std::string offline;

private:
    bool savedLoaded = false;
};
