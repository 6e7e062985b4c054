// The progress window driven through xdotool on a private server: a click on "Cancel", then
// "Yes" in the real question box, makes the operation's next call throw; by the keyboard alone,
// Esc leaves the window and the operation alone while Tab and Enter reach "Cancel" and answer the
// question.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/ControlDialogs.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YCaptionedControl.h"
#include "controls/values/ValueEntryWindow.h"
#include "core/YException.h"
#include "windows/dialogs/DialogBindings.h"
#include "windows/dialogs/MessageBoxes.h"
#include "windows/dialogs/StandardWindowsTestSupport.h"
#include "windows/progress/ProgressDisplayTest.h"
#include "windows/progress/ProgressWindow.h"

namespace {

using namespace progressdisplay;

// The result a question box ends with when the check, not the answer, ended it.
constexpr int32_t EndedByTheCheck = 7;

class ProgressWindowInputDisplay : public ProgressDisplayTest {
protected:
    // The cancel question comes up in the question box, as in the program.
    void SetUp() override
    {
        ProgressDisplayTest::SetUp();
        savedDialogs = GetControlDialogs();
        savedEntry = GetValueEntryDialogs();
        BindDialogWindows();
    }
    void TearDown() override
    {
        BindControlDialogs(savedDialogs);
        BindValueEntryDialogs(savedEntry);
        ProgressDisplayTest::TearDown();
    }
    // The window on the real clock: the question box's loop runs the timer that answers it.
    ProgressWindow& ShowLive(double dpi)
    {
        EXPECT_NO_FATAL_FAILURE(StartX11(dpi));
        MakeBuiltInStyle();
        MakeOwner(dpi, Clock::Real);
        auto made =
            std::make_unique<ProgressWindow>(owner.get(), MakeTextPainter("Copying...", TextLayout::SingleLineVCenter),
                                             0, 10, 0, CancelButton::Shown, 1, YString("Copying"));
        ProgressWindow* window = made.get();
        ShowMade(std::move(made));
        EXPECT_TRUE(AppearsOnScreen(*window));
        FocusOn(*window);
        return *window;
    }

    // Armed before the input that asks: once a question box is open (inside its modal loop), its
    // message is recorded and the keys (xdotool's names) go to it, or with none a click on its
    // first button, "Yes". A box that the answer leaves open is ended as not answered "Yes".
    void AnswerTheNextQuestion(const std::vector<std::string>& keys)
    {
        auto handle = std::make_shared<uint64_t>(0);
        *handle = x11->StartTimer(0, 0, 10, [this, handle, keys] {
            auto* box = dynamic_cast<MessageBoxWindow*>(FindNewestOpenDialog());
            if (box == nullptr)
                return;  // not asked yet
            x11->StopTimer(*handle);
            auto* info = dynamic_cast<YCaptionedControl*>(box->FindById(YString("Info")));
            questions.push_back(info != nullptr && !info->ContentHandle().IsEmpty() ? info->ContentHandle().GetText()
                                                                                    : YString());
            if (AppearsOnScreen(*box)) {
                FocusOn(*box);
                if (keys.empty())
                    ClickOn(*box->GetButton(0));
                for (const std::string& key : keys)
                    KeyIn(*box, key);
            }
            const bool answered = testsupport::WaitUntil([box] { return box->IsModalEndRequested(); },
                                                         [this](int32_t ms) { Take(ms); }, 3000);
            if (!answered) {
                ADD_FAILURE() << "the question box was not answered";
                box->EndModal(EndedByTheCheck);
            }
        });
    }

    ControlDialogs savedDialogs;
    ValueEntryDialogs savedEntry;
    std::vector<YString> questions;
};

constexpr const char16_t* CancelQuestion = u"Are you sure that you want to cancel the operation?";

}  // namespace

TEST_F(ProgressWindowInputDisplay, CancelThenYesMakesTheNextCallThrow)
{
    for (double dpi : {96.0, 144.0}) {
        SCOPED_TRACE(dpi);
        questions.clear();
        ProgressWindow& window = ShowLive(dpi);
        window.SetStageValue(3, 0, Repaint::Forced);
        AnswerTheNextQuestion({});
        ClickOn(*window.GetCancelButton());
        EXPECT_EQ(questions, std::vector<YString>{YString(CancelQuestion)});
        EXPECT_TRUE(window.IsCancelled());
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
    EXPECT_TRUE(questions.empty());
    EXPECT_NO_THROW(window.SetStageValue(4, 0, Repaint::Forced));

    KeyIn(window, "Tab");
    EXPECT_EQ(window.GetFocusedControl(), window.GetCancelButton());
    // In the box "No" is the default: Tab moves to "Yes", which Enter presses.
    AnswerTheNextQuestion({"Tab", "Return"});
    KeyIn(window, "Return");
    EXPECT_EQ(questions, std::vector<YString>{YString(CancelQuestion)});
    EXPECT_TRUE(window.IsCancelled());
}
