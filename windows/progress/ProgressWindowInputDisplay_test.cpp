// The progress window driven through xdotool on a private server: a click on "Cancel", then
// "Yes", makes the operation's next call throw; by the keyboard alone, Esc leaves the window and
// the operation alone while Tab and Enter reach "Cancel".

#include <gtest/gtest.h>

#include <memory>

#include "controls/ControlDialogs.h"
#include "controls/standard/YButton.h"
#include "core/YException.h"
#include "windows/progress/ProgressDisplayTest.h"
#include "windows/progress/ProgressWindow.h"

namespace {

using namespace progressdisplay;

int g_questions = 0;

class ProgressWindowInputDisplay : public ProgressDisplayTest {
protected:
    void SetUp() override
    {
        ProgressDisplayTest::SetUp();
        saved = GetControlDialogs();
        ControlDialogs dialogs = saved;
        // The user answers "Yes" to the cancel question.
        dialogs.askQuestion = [](YControl*, const YString&, const YString&) {
            ++g_questions;
            return true;
        };
        BindControlDialogs(dialogs);
        g_questions = 0;
    }
    void TearDown() override
    {
        BindControlDialogs(saved);
        ProgressDisplayTest::TearDown();
    }
    ProgressWindow& ShowLive(double dpi)
    {
        EXPECT_NO_FATAL_FAILURE(StartX11(dpi));
        MakeBuiltInStyle();
        MakeOwner(dpi);
        auto made = std::make_unique<ProgressWindow>(owner.get(), MakeTextPainter("Copying...", 24), 0, 10, 0,
                                                     CancelButton::Shown, 1, YString("Copying"));
        ProgressWindow* window = made.get();
        ShowMade(std::move(made));
        EXPECT_TRUE(AppearsOnScreen(*window));
        FocusOn(*window);
        return *window;
    }

    ControlDialogs saved;
};

}  // namespace

TEST_F(ProgressWindowInputDisplay, CancelThenYesMakesTheNextCallThrow)
{
    for (double dpi : {96.0, 144.0}) {
        SCOPED_TRACE(dpi);
        g_questions = 0;
        ProgressWindow& window = ShowLive(dpi);
        window.SetStageValue(3, 0, Repaint::Forced);
        ClickOn(*window.GetCancelButton());
        EXPECT_EQ(g_questions, 1);
        EXPECT_THROW(window.SetStageValue(3, 0, Repaint::Paced), YException) << "even for the unchanged value";
        EXPECT_TRUE(window.IsNativeWindowVisible()) << "the operation ends the window, not the cancel";
        StopGui();
    }
}

TEST_F(ProgressWindowInputDisplay, EscDoesNothingAndTabAndEnterReachCancel)
{
    ProgressWindow& window = ShowLive(96);
    KeyIn(window, "Escape");
    EXPECT_TRUE(window.IsNativeWindowVisible());
    EXPECT_EQ(g_questions, 0);
    EXPECT_NO_THROW(window.SetStageValue(4, 0, Repaint::Forced));

    KeyIn(window, "Tab");
    EXPECT_EQ(window.FocusedControl, window.GetCancelButton());
    KeyIn(window, "Return");
    EXPECT_EQ(g_questions, 1);
    EXPECT_TRUE(window.IsCancelled());
}
