// The manager's standard windows as the main window shows them: the help-style notice and its
// buttons, the progress window, the directory window, the offline plug-in selection, and the
// status row fed by the tick.

#include <gtest/gtest.h>

#include <string>

#include "app/engine/MainProgressRecord.h"
#include "app/startup/PluginsSelection.h"
#include "app/ui/MainWindowTestSupport.h"
#include "controls/standard/YProgressBar.h"
#include "windows/progress/ProgressWindowControls.h"

namespace {

const char* const Definition = R"xml(<root>
  <category name="Synths" columns="3"><item name="Basalt"/><item name="Cobalt"/></category>
</root>)xml";

using MainWindowViewsTest = MainWindowTest;

// No buttons: Close and no text; one: its face, its text whichever way it closes; two: Ok gives
// the first, Esc the last.
TEST_F(MainWindowViewsTest, TheHelpNoticeAnswersByItsButtons)
{
    BuildFrom(Definition);
    const struct {
        std::vector<const char*> buttons;
        bool escape;
        const char* chosen;
    } cases[] = {
        {{}, false, ""},
        {{"Later"}, false, "Later"},
        {{"Later"}, true, "Later"},
        {{"Update now", "Later"}, false, "Update now"},
        {{"Update now", "Later"}, true, "Later"},
    };
    for (const auto& c : cases) {
        YStringArray buttons;
        for (const char* button : c.buttons)
            buttons.Add(YString::FromLatin1(button));
        SCOPED_TRACE(std::to_string(c.buttons.size()) + (c.escape ? " Esc" : " Enter"));
        AnswerNext(c.escape ? DialogAnswer::Escape() : DialogAnswer::Enter());
        EXPECT_EQ(U(window->ShowHelpWindow(YString("<b>New plugins</b>"), YString("Update available"), buttons)),
                  c.chosen);
        EXPECT_EQ(FindOpenDialog(), nullptr);
    }
}

TEST_F(MainWindowViewsTest, TheProgressWindowIsShownOverTheMainWindowWithTheText)
{
    BuildFrom(Definition);
    std::unique_ptr<ProgressControls> progress = window->OpenProgressWindow(YString("Loading offline data..."));
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->HasWindow());
    auto* controls = dynamic_cast<ProgressWindowControls*>(progress.get());
    ASSERT_NE(controls, nullptr);
    EXPECT_EQ(controls->GetWindow().Window, &controls->GetWindow());
    EXPECT_TRUE(controls->GetWindow().IsNativeWindowVisible());
    progress.reset();
    Pump();
}

// The selection opens over the window with nothing ticked and replaces the list by the ticks.
TEST_F(MainWindowViewsTest, TheOfflineSelectionOpensOverTheWindow)
{
    BuildFrom(Definition);
    YStringArray plugins;
    plugins.Add(YString("Basalt"));
    YControl* owner = nullptr;
    RunSoon([&owner] {
        for (GuiControl* shown : GetGuiObject()->GetTopLevelWindows())
            if (auto* selection = dynamic_cast<PluginsSelectionWindow*>(shown->GetControl())) {
                owner = selection->Owner;
                selection->OnCaptionClose();
            }
    });
    window->SelectOfflinePlugins(plugins);
    EXPECT_EQ(owner, window.get());
    EXPECT_TRUE(plugins.IsEmpty());
}

// The tick takes the progress record's caption and bar to the status row.
TEST_F(MainWindowViewsTest, TheTickShowsTheProgressRecordOnTheStatusRow)
{
    BuildFrom(Definition);
    auto* record = dynamic_cast<MainProgressRecord*>(manager->progressDisplay.get());
    ASSERT_NE(record, nullptr);
    ASSERT_NE(window->statusLabel, nullptr);
    ASSERT_NE(window->progressBar, nullptr);
    // During an installation the installers' texts stay on show.
    manager->Installing = true;
    record->SetTimedCaption(YString("Installing Cobalt..."), false);
    record->SetBarRange(0, 4);
    record->SetBarValue(1, false);
    window->OnTimer();
    manager->Installing = false;
    EXPECT_EQ(U(window->statusLabel->ContentHandle().GetText()), "Installing Cobalt...");
    const YProgressBar::Snapshot bar = window->progressBar->GetSnapshot();
    EXPECT_EQ(bar.maximum, 4);
    EXPECT_EQ(bar.value, 1);
}

}  // namespace
