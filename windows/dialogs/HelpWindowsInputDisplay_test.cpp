// The control help window driven by the keyboard alone on a private server: Tab to "Interactive
// tour" and Enter request the tour, Esc closes with no tour, Enter on the default "Close" too.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/WindowSystem.h"
#include "windows/dialogs/HelpWindows.h"
#include "windows/dialogs/HelpWindowsTestHelpers.h"
#include "windows/progress/ProgressDisplayTest.h"

namespace {

using namespace progressdisplay;

// Run starts and stops a GUI of its own on each call, so no window or focus carries over from one
// case to the next. It returns the browser answer and passes the tour answer out through its
// reference.
class HelpWindowsInputDisplay : public ProgressDisplayTest {
protected:
    static YControl* FindHelpWindow() { return helptest::FindShownHelpWindow(); }
    // BuildHelpWindow over a live owner with the keys typed from inside its modal loop.
    bool Run(const std::vector<std::string>& keys, bool& tour)
    {
        EXPECT_NO_FATAL_FAILURE(StartX11(96));
        MakeBuiltInStyle();
        MakeOwner(96, Clock::Real);
        owner->ShowWindow();
        Pump();
        // Queued before BuildHelpWindow is called, because that call returns only once the window
        // has ended.
        FromTheNextLoop([&] {
            YControl* help = FindHelpWindow();
            // Ends the modal loop on every way out of the callback, a failed ASSERT included;
            // otherwise BuildHelpWindow would wait for good. When the keys have already closed the
            // window, the lookup no longer finds it and nothing is ended twice.
            struct Ending {
                YControl* window;
                ~Ending()
                {
                    if (window != nullptr && FindHelpWindow() == window)
                        window->EndModal(7);
                }
            } ending{help};
            ASSERT_NE(help, nullptr);
            ASSERT_TRUE(AppearsOnScreen(*help));
            FocusOn(*help);
            for (const std::string& key : keys) {
                // This entry is a step, not a key name: it stands for as many Tabs as the focus
                // needs.
                if (key != "Tab to the tour") {
                    KeyIn(*help, key);
                    continue;
                }
                const YControl* tourButton = help->FindById(YString("Tour"));
                // The limit of six lets a broken focus order fail at the assertion below instead
                // of looping forever.
                for (int32_t i = 0; i < 6 && help->GetFocusedControl() != tourButton; ++i)
                    KeyIn(*help, "Tab");
                ASSERT_EQ(help->GetFocusedControl(), tourButton);
            }
        });
        const bool browser = BuildHelpWindow(
            *owner, MakeTextPainter("Turn the knob to change the level.", TextLayout::SingleLineVCenter),
            YString("Help"), HelpCaptionButtons::Full, &tour);
        module->style = nullptr;
        StopGui();
        return browser;
    }
};

}  // namespace

TEST_F(HelpWindowsInputDisplay, TabEnterAndEscAnswerTheHelpWindow)
{
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        bool browser;
        bool tour;
    };
    const Case cases[] = {
        {"Esc", {"Escape"}, false, false},
        {"Enter on the default Close", {"Return"}, false, false},
        {"Tab to the tour, Enter", {"Tab to the tour", "Return"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as true, so the cases that expect false pass only if BuildHelpWindow writes the
        // answer.
        bool tour = true;
        EXPECT_EQ(Run(c.keys, tour), c.browser);
        EXPECT_EQ(tour, c.tour);
    }
}
