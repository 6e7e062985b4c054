#pragma once
// Test support for the catalogue (header only, tests only): a made-up environment in a fresh
// temporary folder, with the data folders and the special folders pointing into it, and a
// capture of the application log. Nothing touches the process environment.
//
//     CatalogTestEnvironment env;               // UserDataFolder, MachineDataFolder, special folders
//     LogCapture log;                           // WriteToLog lines while it lives
//     ... code under test ...
//     EXPECT_TRUE(log.Contains("moved to"));

#include <mutex>
#include <string>
#include <vector>

#include "app/catalog/QuarriosCatalog.h"
#include "core/SpecialFolders.h"
#include "core/Upward.h"
#include "core/Utf8.h"
#include "core/YFile.h"
#include "platform/Environment.h"
#include "testsupport/TestData.h"

inline YString Y(const std::string& utf8)
{
    return DecodeUTF8(std::string_view(utf8));
}

inline std::string U(const YString& text)
{
    return text.ToUTF8StdString();
}

// Collects every WriteToLog line while it lives (one capture at a time per process).
class LogCapture {
public:
    LogCapture()
    {
        BindLogSink(&LogCapture::Sink);
        Lines().clear();
    }
    ~LogCapture() { BindLogSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Get()
    {
        std::lock_guard<std::mutex> hold(Lock());
        return Lines();
    }
    void Clear()
    {
        std::lock_guard<std::mutex> hold(Lock());
        Lines().clear();
    }
    bool Contains(const std::string& part)
    {
        for (const std::string& line : Get())
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

private:
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static std::mutex& Lock()
    {
        static std::mutex lock;
        return lock;
    }
    static void Sink(const YString& text)
    {
        std::lock_guard<std::mutex> hold(Lock());
        Lines().push_back(text.ToUTF8StdString());
    }
};

// A temporary home: HOME, XDG_DATA_HOME (a path with " (x86)" in it), XDG_CONFIG_HOME and
// TMPDIR inside a fresh folder, the process-wide special-folder table computed from them, and
// UserDataFolder / MachineDataFolder as folders below it. Everything is put back afterwards.
class CatalogTestEnvironment {
public:
    CatalogTestEnvironment()
    {
        home = temp / "home";
        dataHome = temp / "Program Files (x86)/share";
        tempFolder = temp / "tmp";
        userData = temp / "user-data";
        machineData = temp / "machine-data";
        for (const std::string& folder : {home, dataHome, tempFolder, userData, machineData})
            YFile::CreatePath(Y(folder));
        EnvironmentSnapshot snapshot;
        snapshot.euid = 1000;
        snapshot.variables["HOME"] = home;
        snapshot.variables["XDG_DATA_HOME"] = dataHome;
        snapshot.variables["XDG_CONFIG_HOME"] = home + "/.config";
        snapshot.variables["TMPDIR"] = tempFolder;
        PlatformUserRecord user;
        user.uid = 1000;
        user.gid = 1000;
        user.name = "tester";
        user.home = home;
        snapshot.users.push_back(user);
        GetSpecialFolderTable().SetEnvironment(snapshot);
        savedUserData = UserDataFolder;
        savedMachineData = MachineDataFolder;
        UserDataFolder = Y(userData);
        MachineDataFolder = Y(machineData);
    }
    ~CatalogTestEnvironment()
    {
        UserDataFolder = savedUserData;
        MachineDataFolder = savedMachineData;
        GetSpecialFolderTable().SetEnvironment(TakeEnvironmentSnapshot());
    }
    CatalogTestEnvironment(const CatalogTestEnvironment&) = delete;
    CatalogTestEnvironment& operator=(const CatalogTestEnvironment&) = delete;

    testsupport::TempFolder temp;
    std::string home;
    std::string dataHome;
    std::string tempFolder;
    std::string userData;
    std::string machineData;

private:
    YString savedUserData;
    YString savedMachineData;
};
