// The offline plug-in selection driven on a private server: "Select all" clicked through xdotool,
// then the window closed by the window manager's WM_DELETE_WINDOW, gives every plug-in, as the
// keyboard alone does with Ok; Esc cancels.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/catalog/PluginRecord.h"
#include "app/startup/PluginsSelection.h"
#include "controls/standard/YButton.h"
#include "gui/WindowSystem.h"
#include "text/YElement.h"
#include "windows/progress/ProgressDisplayTest.h"

namespace {

using namespace progressdisplay;

const char* const PluginNames[] = {"Bass Station", "Chorus Ensemble", "Drum Machine", "Grand Piano", "Tape Echo"};

class PluginsSelectionInputDisplay : public ProgressDisplayTest {
protected:
    void SetUp() override
    {
        ProgressDisplayTest::SetUp();
        for (const char* name : PluginNames) {
            elements.push_back(std::make_unique<YElement>(YString("item")));
            elements.back()->SetAttribute("name", YString::FromLatin1(name));
            elements.push_back(std::make_unique<YElement>(YString("item")));
            records.push_back(std::make_unique<PluginRecord>(nullptr, elements[elements.size() - 2].get(),
                                                             elements.back().get(), YString("Effects"), 0));
        }
    }
    static PluginsSelectionWindow* FindWindow()
    {
        for (GuiControl* shown : GetGuiObject()->GetTopLevelWindows())
            if (auto* window = dynamic_cast<PluginsSelectionWindow*>(shown->GetControl()))
                return window;
        return nullptr;
    }
    // The selection run over a live owner, with the input sent from inside its modal loop.
    YStringArray Select(const std::function<void(PluginsSelectionWindow&)>& input)
    {
        EXPECT_NO_FATAL_FAILURE(StartX11(96));
        MakeBuiltInStyle();
        MakeOwner(96, Clock::Real);
        module->style = nullptr;
        owner->ShowWindow();
        Pump();
        FromTheNextLoop([&] {
            PluginsSelectionWindow* window = FindWindow();
            // Whatever the input did, the window ends: a failed check must not wait for ever.
            struct Ending {
                PluginsSelectionWindow* window;
                ~Ending()
                {
                    if (window != nullptr && FindWindow() == window && window->TestFlag(ControlFlag::WindowOpen))
                        window->EndModal(ModalCancel);
                }
            } ending{window};
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(AppearsOnScreen(*window));
            FocusOn(*window);
            input(*window);
        });
        YStringArray plugins;
        SelectOfflinePlugins(*owner, records, plugins);
        return plugins;
    }
    static int32_t CountAll() { return int32_t(std::size(PluginNames)); }
    // Tab until the control has the focus.
    void TabTo(PluginsSelectionWindow& window, YControl* target)
    {
        ASSERT_NE(target, nullptr);
        for (int32_t i = 0; i < 8 && window.GetFocusedControl() != target; ++i)
            KeyIn(window, "Tab");
        ASSERT_EQ(window.GetFocusedControl(), target);
    }

    std::vector<std::unique_ptr<YElement>> elements;
    std::vector<std::unique_ptr<PluginRecord>> records;
};

}  // namespace

TEST_F(PluginsSelectionInputDisplay, SelectAllThenTheWindowManagersCloseGivesEveryPlugin)
{
    bool closed = false;
    const YStringArray plugins = Select([&](PluginsSelectionWindow& window) {
        ClickOn(*window.FindById(YString("Select all")));
        SendDeleteWindow(window);
        closed = window.IsModalEndRequested();
    });
    EXPECT_TRUE(closed) << "WM_DELETE_WINDOW closes the window";
    ASSERT_EQ(plugins.GetCount(), CountAll());
    for (int32_t i = 0; i < CountAll(); ++i)
        EXPECT_EQ(plugins[i], YString::FromLatin1(PluginNames[i]));
}

// By the keyboard alone: Tab to "Select all", Enter, then Tab on to Ok and Enter gives every
// plug-in; the same ticks closed with Esc give none (Esc is Cancel).
TEST_F(PluginsSelectionInputDisplay, TabToSelectAllEnterThenTabToOkAndEnterGiveEveryPlugin)
{
    bool closed = false;
    const YStringArray plugins = Select([&](PluginsSelectionWindow& window) {
        ASSERT_NO_FATAL_FAILURE(TabTo(window, window.FindById(YString("Select all"))));
        KeyIn(window, "Return");
        Pump();
        // The dialog row's buttons have no id: Ok by its face.
        YControl* okButton = nullptr;
        for (int32_t i = 0; i < window.GetChildren().GetCount(); ++i)
            if (auto* button = dynamic_cast<YButton*>(window.GetChildren()[i]);
                button != nullptr && button->ContentHandle().GetText() == YString("Ok"))
                okButton = button;
        ASSERT_NO_FATAL_FAILURE(TabTo(window, okButton));
        KeyIn(window, "Return");
        Pump();
        closed = window.IsModalEndRequested();
    });
    EXPECT_TRUE(closed) << "Enter on Ok closes the window";
    EXPECT_EQ(plugins.GetCount(), CountAll());
}

TEST_F(PluginsSelectionInputDisplay, TabToSelectAllEnterThenEscGivesNone)
{
    bool closed = false;
    const YStringArray plugins = Select([&](PluginsSelectionWindow& window) {
        ASSERT_NO_FATAL_FAILURE(TabTo(window, window.FindById(YString("Select all"))));
        KeyIn(window, "Return");
        Pump();
        KeyIn(window, "Escape");
        Pump();
        closed = window.IsModalEndRequested();
    });
    EXPECT_TRUE(closed) << "Esc closes the window";
    EXPECT_EQ(plugins.GetCount(), 0);
}
