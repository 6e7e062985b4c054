#pragma once
// The fixture of the window-command and planning tests: a manager over the package fixture's
// catalogue, bound to a recording window of the test's choice, with the command-line values,
// offline mode, the silent exit code and the abort request put back after each test.
//
//     class MyTest : public commandtest::ManagerFixture<MyView> {};

#include <set>
#include <string>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/PackageTestFixture.h"
#include "app/catalog/PluginRecord.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/Quarrios.h"
#include "core/YLock.h"
#include "io/ProgressState.h"

namespace commandtest {

template <class View>
class ManagerFixture : public packagetest::PackageFixture {
protected:
    void SetUp() override
    {
        PackageFixture::SetUp();
        catalog = std::make_unique<Quarrios>();
        manager = static_cast<Quarrios*>(catalog.get());
        manager->BindView(&view);
        savedList = PluginList;
        savedUninstall = UninstallRun.load();
        savedFlCloud = FLCloudRun.load();
        savedOffline = offlineMode.load();
        savedExitCode = SilentExitCode.load();
        PluginList = YStringArray();
        UninstallRun = false;
        FLCloudRun = false;
        offlineMode = false;
        SetAbortRequested(false);
    }
    void TearDown() override
    {
        manager->BindView(nullptr);
        PluginList = savedList;
        UninstallRun = savedUninstall;
        FLCloudRun = savedFlCloud;
        offlineMode = savedOffline;
        SilentExitCode = savedExitCode;
        SetAbortRequested(false);
        PackageFixture::TearDown();
    }

    static void SetAbortRequested(bool on)
    {
        ProgressState& progress = GetProgressState();
        ScopedLock hold(progress.ProgressLock);
        progress.AbortRequested = on;
    }
    static bool AbortRequested()
    {
        ProgressState& progress = GetProgressState();
        ScopedLock hold(progress.ProgressLock);
        return progress.AbortRequested;
    }

    // A plug-in record, installed or not, whose tile the window shows selected when selected.
    PluginRecord& Record(const std::string& name, bool installed, bool selected = false)
    {
        PluginRecord& record = MakeRecord(name);
        record.Installed = installed;
        if (selected)
            view.selected.insert(&record);
        return record;
    }

    View view;
    Quarrios* manager = nullptr;

private:
    YStringArray savedList;
    bool savedUninstall = false;
    bool savedFlCloud = false;
    bool savedOffline = false;
    int32_t savedExitCode = 0;
};

}  // namespace commandtest
