#pragma once
// Test support for the settings page and the offline panel (header only, tests only): a
// manager in a fresh environment with a recording view, a main window on the headless window
// system whose client is the "Settings" page, a folder chooser that answers as scripted, and a
// row adder that lays the rows out as the window's does (label, then control, in a two-column
// grid).

#include <deque>
#include <initializer_list>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/PluginFolders.h"
#include "app/engine/ManagerTestSupport.h"
#include "app/engine/Quarrios.h"
#include "app/ui/OfflinePanel.h"
#include "app/ui/SettingsPage.h"
#include "controls/WindowTestSupport.h"
#include "windows/dialogs/StandardWindowsTestSupport.h"
#include "controls/layouts/YGridLayout.h"
#include "controls/standard/ScrollerContainer.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YCheckBox.h"
#include "controls/standard/YLabel.h"
#include "text/YElement.h"

// The recording view, forwarding what the window's view forwards to the page.
class SettingsView : public TimerTestView {
public:
    void ShowFolderInField(PluginFolderKind kind, const YString& folder) override
    {
        TimerTestView::ShowFolderInField(kind, folder);
        if (page != nullptr)
            page->ShowFolderInField(kind, folder);
    }
    bool IsOptionChecked(const YString& name) override
    {
        bool checked = false;
        if (page != nullptr && page->FindOption(name, checked))
            return checked;
        if (offline != nullptr && offline->FindOption(name, checked))
            return checked;
        return TimerTestView::IsOptionChecked(name);
    }
    void EnableControl(const YString& name, bool enabled) override
    {
        TimerTestView::EnableControl(name, enabled);
        if (page != nullptr)
            page->EnableControl(name, enabled);
        if (offline != nullptr)
            offline->EnableControl(name, enabled);
    }
    void SetOfflineButtonCaption(const YString& caption) override
    {
        TimerTestView::SetOfflineButtonCaption(caption);
        if (offline != nullptr)
            offline->SetOfflineButtonCaption(caption);
    }

    bool IsTileSelected(PluginRecord* record) override
    {
        for (PluginRecord* selected : selectedTiles)
            if (selected == record)
                return true;
        return false;
    }

    SettingsPage* page = nullptr;
    OfflinePanel* offline = nullptr;
    std::vector<PluginRecord*> selectedTiles;
};

class SettingsTest : public StandardWindowsTest {
protected:
    void SetUp() override
    {
        StandardWindowsTest::SetUp();
        saved = {SilentRun.load(), offlineMode.load(), offlineDataLoaded.load(), RestartRequested.load()};
        SilentRun = false;
        offlineMode = false;
        offlineDataLoaded = false;
        RestartRequested = false;
        savedProductName = EditionProductName;
        EditionProductName = YString("CorvantaManager");
        GetPluginFolderQueries().driveKind = [](const YString&) { return int32_t(DriveKindFixed); };
        manager = std::make_unique<Quarrios>();
        manager->isElevated = [] { return false; };
        manager->packageSettingsPath = Y(env.userData + "/SettingsPackage.xml");
        manager->pluginSettingsPath = Y(env.userData + "/SettingsPlugins.xml");
        manager->AddPathMacro(YString("vst3plugins64"), Y(env.home + "/.vst3"));
        manager->vstFolder = Y(env.home + "/.vst");
        manager->startVstFolder = manager->vstFolder;
        manager->BindView(&view);
        window = NewWindow("main", YPoint{800, 600});
        page = CreateSettingsScroller(window.get());
        window->SetClientControl(page);
    }
    void TearDown() override
    {
        view.page = nullptr;
        view.offline = nullptr;
        offline.reset();
        settings.reset();
        window.reset();
        manager.reset();
        GetPluginFolderQueries() = PluginFolderQueries();
        SilentRun = saved[0];
        offlineMode = saved[1];
        offlineDataLoaded = saved[2];
        RestartRequested = saved[3];
        EditionProductName = savedProductName;
        StandardWindowsTest::TearDown();
    }

    SettingsPageServices Services()
    {
        SettingsPageServices services;
        services.chooseFolder = [this](YControl&, const YString& name, const YString& title, const YString& start) {
            choices.push_back({U(name), U(title), U(start)});
            if (chosenFolders.empty())
                return YString();
            YString next = Y(chosenFolders.front());
            chosenFolders.pop_front();
            return next;
        };
        services.askStyledQuestion = [this](const YString& markup) {
            styledQuestions.push_back(U(markup));
            return styledAnswer;
        };
        services.canClose = [this] {
            ++closeRequests;
            return canCloseAnswer();
        };
        services.gpuDefault = gpuDefault;
        services.addRow = [this](YControl& panel, const YTextPainterPtr& label, YControl& control) {
            if (panel.GetLayouts().GetCount() == 0)
                new YGridLayout(&panel, 2);
            YLayout* grid = panel.GetLayouts()[panel.GetLayouts().GetCount() - 1];
            grid->AddControl(new YLabel(&panel, control.GetId() + YString("Label"), label, LabelWidth::Natural));
            grid->AddControl(&control);
            ++rows;
        };
        return services;
    }

    // Drops the page and its panels and gives the window a new empty "Settings" page.
    void RemakePage()
    {
        view.page = nullptr;
        view.offline = nullptr;
        offline.reset();
        settings.reset();
        page = CreateSettingsScroller(window.get());
        window->SetClientControl(page);
    }
    SettingsPage& MakePage() { return MakePage(Services()); }
    SettingsPage& MakePage(SettingsPageServices services)
    {
        settings = std::make_unique<SettingsPage>(*manager, *page, std::move(services));
        view.page = settings.get();
        window->ShowWindow();
        Pump();
        return *settings;
    }

    // The offline panel below the settings page, as the window builds them.
    OfflinePanel& MakeOfflinePanel()
    {
        MakePage();
        offline = std::make_unique<OfflinePanel>(*manager, *page, Services());
        view.offline = offline.get();
        Pump();
        return *offline;
    }

    // What the next start reads: the attribute of the saved SettingsPackage.xml.
    std::string Stored(const char* key)
    {
        YElement stored;
        if (!YFile::Exists(manager->packageSettingsPath))
            return "(no file)";
        stored.LoadFile(manager->packageSettingsPath);
        return U(stored.GetAttributeText(YKey(YString::FromLatin1(key)), YString("(missing)")));
    }
    // The attribute of the tree in memory.
    std::string Setting(const char* key)
    {
        return U(manager->packageSettings.GetAttributeText(YKey(YString::FromLatin1(key)), YString("(missing)")));
    }
    // A fresh settings tree holding the keys whose value is not -1.
    void StoreFlags(std::initializer_list<std::pair<const char*, int32_t>> keys)
    {
        manager->packageSettings.Clear();
        for (const auto& [key, value] : keys)
            if (value >= 0)
                SetSetting(key, value);
    }
    // The boxes' states as "1,0,1".
    static std::string StatesOf(std::initializer_list<const YCheckBox*> boxes)
    {
        std::string states;
        for (const YCheckBox* box : boxes)
            states += (states.empty() ? "" : ",") + std::to_string(box->GetState());
        return states;
    }
    void SetSetting(const char* key, int32_t value)
    {
        manager->packageSettings.SetAttribute(YKey(YString::FromLatin1(key)), YVariant(value));
    }

    // A click of a button or of a folder selector's select button, as its click event delivers
    // it; then the queued events (a selector's change) run.
    void Click(YButton& button)
    {
        ControlEventArgs args;
        args.sender = &button;
        button.ClickEvent.ExecuteImmediately(args);
        Pump();
    }

    struct Choice {
        std::string name, title, start;
    };

    CatalogTestEnvironment env;
    LogCapture log;
    SettingsView view;
    std::unique_ptr<Quarrios> manager;
    std::unique_ptr<YControl> window;
    std::unique_ptr<SettingsPage> settings;
    std::unique_ptr<OfflinePanel> offline;
    ScrollerContainer* page = nullptr;
    std::deque<std::string> chosenFolders;
    std::vector<Choice> choices;
    int rows = 0;
    std::vector<std::string> styledQuestions;
    bool styledAnswer = true;
    std::function<bool()> canCloseAnswer = [] { return true; };
    int closeRequests = 0;
    bool gpuDefault = true;

private:
    std::vector<bool> saved;
    YString savedProductName;
};
