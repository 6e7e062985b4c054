// The manager's standard windows as the main window shows them: the help-style notice and its
// buttons, the progress window, the directory window, the offline plug-in selection, and the
// status row fed by the tick.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/catalog/PluginRecord.h"
#include "app/engine/MainProgressRecord.h"
#include "app/startup/PluginsSelection.h"
#include "app/ui/MainWindowTestSupport.h"
#include "controls/standard/YProgressBar.h"
#include "core/YEvent.h"
#include "core/YLock.h"
#include "io/ProgressState.h"
#include "windows/progress/ProgressWindowControls.h"

namespace {

const char* const Definition = R"xml(<root>
  <category name="Synths" columns="3"><item name="Basalt"/><item name="Cobalt"/></category>
</root>)xml";

class MainWindowViewsTest : public MainWindowTest {
protected:
    // The window with no tour waiting and, as the test style measures no text, a status row
    // with room of its own.
    void BuildWithStatusRow()
    {
        BuildFrom(Definition);
        window->tourPending = false;
        window->statusLabel->SetMinClientSize(YPoint{300, 16});
        window->progressBar->SetMinClientSize(YPoint{300, 12});
        window->RecalcLayout();
    }
};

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
    EXPECT_EQ(controls->GetWindow().GetWindow(), &controls->GetWindow());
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
                owner = selection->GetOwner();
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

// At rest the window's own timer sleeps without a deadline; each writer of what the tick shows
// wakes it, so that the change shows at once without the clock moving on.
TEST_F(MainWindowViewsTest, AtRestTheTickSleepsUntilAWriterWakesIt)
{
    BuildWithStatusRow();
    const auto onWorker = [](const std::function<void()>& change) { std::thread(change).join(); };
    const auto label = [&] { return U(window->statusLabel->ContentHandle().GetText()); };
    // A tick that changed a control ticks once more (the repaint's wake came during it), then
    // sleeps.
    const auto settle = [&] {
        for (int i = 0; i < 3; ++i) {
            clock.Advance(100);
            Pump();
        }
    };
    window->progressBar->SetEnabled(true);
    onWorker([&] { manager->SetStatus(YString("Waiting..."), true, 0); });
    settle();
    const auto writeWithoutWake = [&](const std::string& text) {
        ProgressState& progress = GetProgressState();
        ScopedLock hold(progress.ProgressLock);
        progress.StatusText = Y(text);
    };
    const struct {
        const char* what;
        std::function<void()> change;  // on a worker
        std::function<bool()> shown;
    } writers[] = {
        {"the status text", [&] { manager->SetStatus(YString("Downloading Basalt..."), true, 0); },
         [&] { return label() == "Downloading Basalt..."; }},
        {"a tile's state",
         [&] {
             Record(1).Installed = true;
             Record(1).StoreState();
         },
         [&] { return SelectedCount() == "1"; }},
        // The first idle step after work asks for the progress bar to be disabled.
        {"the download thread's rest after work",
         [&] {
             manager->workerResting = false;
             manager->DownloadStep();
         },
         [&] { return !window->progressBar->IsEffectivelyEnabled(); }},
        {"a wake after a value written without one",
         [&] {
             writeWithoutWake("Verifying Cobalt...");
             NotifyEventWorkWaiting();
         },
         [&] { return label() == "Verifying Cobalt..."; }},
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.what);
        // A minute at rest ticks nothing: a value written meanwhile without a wake is not taken.
        const std::string unseen = std::string("Unseen before ") + writer.what;
        writeWithoutWake(unseen);
        clock.Advance(60'000);
        Pump();
        EXPECT_NE(label(), unseen);
        onWorker(writer.change);
        Pump();
        EXPECT_TRUE(writer.shown());
        settle();
    }
}

// What a worker changes reaches the window at the next tick, which repaints the controls it
// touches and nothing else; a window at rest, or a worker that changes nothing, presents nothing.
TEST_F(MainWindowViewsTest, AtRestNothingIsPresentedAndAWorkerChangeOnlyItsControls)
{
    BuildWithStatusRow();
    Pump();
    const platform::NativeWindow native = Native(*window);
    const auto shown = [&] { return system->GetHeadlessDisplay().FindWindow(native); };
    const auto tick = [&] {
        clock.Advance(100);
        window->OnTimer();
        Pump();
    };
    // On the worker, as the download thread does it.
    const auto onWorker = [](const std::function<void()>& change) { std::thread(change).join(); };
    // The bounding box of the controls in the window.
    const auto areaOf = [](const std::vector<YControl*>& controls) {
        platform::NativeRect area{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (YControl* control : controls) {
            const YPoint origin = control->GetWindowOrigin();
            const YPoint size = control->GetEffectiveSize();
            area =
                platform::NativeRect{std::min(area.left, origin.x), std::min(area.top, origin.y),
                                     std::max(area.right, origin.x + size.x), std::max(area.bottom, origin.y + size.y)};
        }
        return area;
    };
    onWorker([&] { manager->SetStatus(YString("Waiting..."), true, 0); });
    for (int i = 0; i < 5; ++i)
        tick();

    const struct {
        const char* what;
        std::function<void()> change;
        std::vector<YControl*> touched;  // empty: nothing changes
    } steps[] = {
        {"at rest", [] {}, {}},
        {"the status text",
         [&] { manager->SetStatus(YString("Downloading Basalt..."), true, 0); },
         {window->statusLabel}},
        {"the progress",
         [&] { manager->SetStatus(YString("Downloading Basalt..."), true, 0.5); },
         {window->progressBar}},
        {"both as they are", [&] { manager->SetStatus(YString("Downloading Basalt..."), true, 0.5); }, {}},
        // An installed plug-in's tile shows selected, which the selected count follows.
        {"a tile's state",
         [&] {
             Record(1).Installed = true;
             Record(1).StoreState();
         },
         {Tile(1).tile, window->selectedCountLabel}},
        {"the tile's state as it is", [&] { Record(1).StoreState(); }, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const int32_t before = shown()->presents;
        onWorker(step.change);
        // Shown within four ticks (400 ms), or not at all for a change of nothing.
        int32_t ticks = 0;
        while (ticks < 4 && shown()->presents == before) {
            tick();
            ++ticks;
        }
        if (step.touched.empty()) {
            EXPECT_EQ(shown()->presents, before);
            continue;
        }
        ASSERT_EQ(shown()->presents, before + 1);
        // The copy reaches two pixels beyond the control's rectangle.
        const platform::NativeRect area = areaOf(step.touched);
        const platform::NativeRect copied = shown()->lastPresented;
        EXPECT_GE(copied.left, area.left);
        EXPECT_GE(copied.top, area.top);
        EXPECT_LE(copied.right, area.right + 2);
        EXPECT_LE(copied.bottom, area.bottom + 2);
        // And then the window is at rest again.
        for (int i = 0; i < 10; ++i)
            tick();
        EXPECT_EQ(shown()->presents, before + 1);
    }
    EXPECT_NE(StatusText(1).find("Installed"), std::string::npos) << StatusText(1);
}

}  // namespace
