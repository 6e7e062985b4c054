#pragma once
// Test support for the manager's timer, dialogs and reports (header only, tests only): a
// manager in a temporary environment with its log captured, a fake clock whose sleeps only
// advance the time (no test waits in real time), a view that records what the tick does and
// notes every call made off the GUI thread, and small builders for records and items.
//
//     class MyTest : public ManagerTest {};
//     TEST_F(MyTest, Example) {
//         PluginRecord& record = AddRecord("A");
//         manager->OnTimer();
//         EXPECT_EQ(view.offGuiCalls.load(), 0);
//     }

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/PackageItem.h"
#include "app/catalog/PluginRecord.h"
#include "app/catalog/RecordingView.h"
#include "app/engine/Quarrios.h"
#include "core/YFile.h"
#include "io/ProgressState.h"

// A RecordingView that also records the status row, the window, the tabs and the tiles, and
// counts the calls that do not come from the thread that made it (RefreshTile, which any
// thread may call, excepted).
class TimerTestView : public RecordingView {
public:
    void BuildWindow() override
    {
        Note();
        ++windowsBuilt;
        if (whenBuilt)
            whenBuilt();
    }
    int32_t windowsBuilt = 0;
    std::function<void()> whenBuilt;  // runs inside BuildWindow
    void ShowErrorBox(const YString& content, const YString& title) override
    {
        Note();
        RecordingView::ShowErrorBox(content, title);
    }
    void ShowInformationOkBox(const YString& content, const YString& title) override
    {
        Note();
        RecordingView::ShowInformationOkBox(content, title);
    }
    int32_t ShowChoiceBox(const YString& content, const YString& button1, const YString& button2,
                          const YString& button3, int32_t recommended, const YString& title,
                          int32_t defaultButton) override
    {
        Note();
        choiceButtons.push_back(Text(button1) + "|" + Text(button2) + "|" + Text(button3));
        if (whileChoiceOpen) {
            auto action = std::move(whileChoiceOpen);
            whileChoiceOpen = nullptr;
            action();
        }
        return RecordingView::ShowChoiceBox(content, button1, button2, button3, recommended, title, defaultButton);
    }
    YString ShowHelpWindow(const YString& content, const YString& title, const YStringArray& buttons) override
    {
        Note();
        return RecordingView::ShowHelpWindow(content, title, buttons);
    }
    bool HasTile(PluginRecord* record) override
    {
        Note();
        for (PluginRecord* without : withoutTile)
            if (without == record)
                return false;
        return true;
    }
    void SetTileSelected(PluginRecord* record, bool selected) override
    {
        Note();
        tileCalls.push_back((selected ? "select " : "deselect ") + Text(record->Name));
    }
    void ShowTileUnselected(PluginRecord* record) override
    {
        Note();
        tileCalls.push_back("unselected look " + Text(record->Name));
    }
    void ClickTile(PluginRecord* record) override
    {
        Note();
        tileCalls.push_back("click " + Text(record->Name));
    }
    bool IsOptionChecked(const YString& name) override
    {
        Note();
        return RecordingView::IsOptionChecked(name);
    }
    void EnableControl(const YString& name, bool enabled) override
    {
        Note();
        RecordingView::EnableControl(name, enabled);
    }
    void SetStatusLabel(const YString& text) override
    {
        Note();
        RecordingView::SetStatusLabel(text);
    }
    void SetProgressBarRange(double minimum, double maximum) override
    {
        Note();
        barRanges.push_back({minimum, maximum});
    }
    void SetProgressBarValue(double value) override
    {
        Note();
        barValues.push_back(value);
    }
    void EnableProgressBar(bool enabled) override
    {
        Note();
        barEnabled.push_back(enabled);
    }
    void Invalidate() override
    {
        Note();
        ++invalidations;
    }
    void Refresh() override
    {
        Note();
        ++refreshes;
    }
    void SelectTab(int32_t index) override
    {
        Note();
        selectedTabs.push_back(index);
    }
    void SetOfflineButtonCaption(const YString& caption) override
    {
        Note();
        offlineCaptions.push_back(Text(caption));
    }

    const std::thread::id guiThread = std::this_thread::get_id();
    std::atomic<int32_t> offGuiCalls{0};
    std::vector<PluginRecord*> withoutTile;
    // Runs once inside the next choice box, as if the user took that long to answer.
    std::function<void()> whileChoiceOpen;
    std::vector<std::string> choiceButtons;
    std::vector<std::string> tileCalls;
    std::vector<std::pair<double, double>> barRanges;
    std::vector<double> barValues;
    std::vector<bool> barEnabled;
    int32_t invalidations = 0;
    int32_t refreshes = 0;
    std::vector<int32_t> selectedTabs;
    std::vector<std::string> offlineCaptions;

private:
    void Note()
    {
        if (std::this_thread::get_id() != guiThread)
            ++offGuiCalls;
    }
};

// The manager's clock becomes the test's: it reads the counter, and a sleep only advances it
// (so a wait of the manager never takes real time).
inline void UseTestClock(Quarrios& manager, std::atomic<int64_t>& now)
{
    manager.clock.now = [&now] { return now.load(); };
    manager.clock.sleep = [&now](int64_t milliseconds) {
        now += milliseconds;
        std::this_thread::yield();
    };
}

class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedSilent = SilentRun.load();
        savedOffline = offlineMode.load();
        savedExitCode = SilentExitCode.load();
        savedUninstallRun = UninstallRun.load();
        SilentRun = false;
        offlineMode = false;
        SilentExitCode = 0;
        UninstallRun = false;
        {
            ProgressState& progress = GetProgressState();
            ScopedLock hold(progress.ProgressLock);
            progress.StatusText = YString();
            progress.ProgressValue = 0;
            progress.TransferredBytes = 0;
            progress.AbortRequested = false;
        }
        manager = std::make_unique<Quarrios>();
        UseTestClock(*manager, now);
        manager->packageSettingsPath = Y(env.userData + "/SettingsPackage.xml");
        manager->pluginSettingsPath = Y(env.userData + "/SettingsPlugins.xml");
        manager->BindView(&view);
    }
    void TearDown() override
    {
        SetCurrentItem(nullptr);
        manager.reset();
        SilentRun = savedSilent;
        offlineMode = savedOffline;
        SilentExitCode = savedExitCode;
        UninstallRun = savedUninstallRun;
    }

    PluginRecord& AddRecord(const std::string& name)
    {
        YElement* item = manager->installerDefinition.AddChild(YString("category"))->AddChild(YString("item"));
        item->SetAttribute("name", Y(name));
        YElement* state = manager->pluginSettings.GetOrAddSubItemWithAttribute(YString("item"), "name", Y(name));
        manager->pluginRecords.push_back(
            std::make_unique<PluginRecord>(manager.get(), item, state, YString("Effects"), 0));
        return *manager->pluginRecords.back();
    }
    PackageItem& AddItem(const std::string& name)
    {
        YElement* files = manager->installerDefinition.AddChild(YString("files"));
        files->SetAttribute("path", Y("CVPKG/" + name));
        YElement* state = manager->packageSettings.GetOrAddSubItemWithAttribute(YString("item"), "name", Y(name));
        manager->packageItems.push_back(std::make_unique<PackageItem>(manager.get(), files, state, nullptr, Y(name),
                                                                      Y("CVPKG/" + name), YString()));
        return *manager->packageItems.back();
    }

    // Spins (yielding, never sleeping) until the condition holds; fails after a bounded number of
    // turns so that a fault shows as a failure rather than a hang.
    static bool Eventually(const std::function<bool()>& condition)
    {
        for (int64_t turn = 0; turn < 5'000'000; ++turn) {
            if (condition())
                return true;
            std::this_thread::yield();
        }
        return condition();
    }

    CatalogTestEnvironment env;
    LogCapture log;
    TimerTestView view;
    std::atomic<int64_t> now{1'000'000};
    std::unique_ptr<Quarrios> manager;

private:
    bool savedSilent = false;
    bool savedOffline = false;
    int32_t savedExitCode = 0;
    bool savedUninstallRun = false;
};
