/*
 * Runs the control help window and the text help window modally and checks their contents, their
 * answers and the cursor. The help functions block until their window ends, so a test first queues
 * a callback with WhenShown and then calls the function. The callback runs in the modal loop,
 * copies what it finds into the shared Seen record and ends the window by a button or Esc; the
 * test then compares the answer, and mostly the record too. The last test goes through the dialogs
 * bound by BindHelpWindows and puts the former binding back at its end.
 */
#include "windows/dialogs/HelpWindows.h"
#include "windows/dialogs/HelpWindowsTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/ControlDialogs.h"
#include "controls/YLayout.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "controls/standard/YButton.h"
#include "core/testsupport/TextConversions.h"
#include "gui/VirtualKeys.h"
#include "gui/WindowSystem.h"

using standardtest::StandardControlTest;
using testsupport::Utf8;

namespace {

// What the running help window looked like, and how the test ended it.
struct Seen {
    YPoint minClientSize;
    uint8_t captionButtons = 0;
    std::vector<std::string> row;  // the button row's ids, left to right
    // Starts as true, the opposite of what the tests expect, so a callback that never ran cannot
    // pass for a cleared flag.
    bool autosavestate = true;
    StdCursor forcedCursor = StdCursorFromNumber(-2);
};

class HelpWindowTest : public StandardControlTest {
protected:
    static YControl* FindHelpWindow() { return helptest::FindShownHelpWindow(); }
    // Looks at the help window once it runs, then ends it by the action.
    void WhenShown(std::function<void(YControl& help)> action)
    {
        // The action is captured by copy because the callback runs after WhenShown has returned.
        // What the action itself captures by reference must live until the modal call returns.
        RunSoon([this, action] {
            YControl* help = FindHelpWindow();
            ASSERT_NE(help, nullptr);
            seen.minClientSize = help->GetMinClientSize();
            seen.captionButtons = help->GetCaptionButtons();
            seen.autosavestate = help->TestFlag(ControlFlag::autosavestate);
            seen.forcedCursor = GetGuiObject()->GetCursorType();
            // One fixture serves all cases of a test, so the ids of the previous case have to go
            // first.
            seen.row.clear();
            for (int32_t i = 0; i < help->GetLayouts()[0]->controls.GetCount(); ++i)
                seen.row.push_back(Utf8(help->GetLayouts()[0]->controls[i]->GetId()));
            action(*help);
        });
    }
    void PressEscape(YControl& help)
    {
        // Esc goes in as a native key message to the window, so the window's own key handling has
        // to close it.
        platform::NativeMessage message;
        message.window = Native(help);
        message.code = platform::NativeMessageCode::KeyDown;
        message.key = vk::Escape;
        Display().Inject(message);
    }
    static void Press(YControl& help, const char* id)
    {
        // A missing id and a control that is not a button both give null here and fail with the id
        // in the message.
        auto* button = dynamic_cast<YButton*>(help.FindById(YString::FromLatin1(id)));
        ASSERT_NE(button, nullptr) << id;
        button->Click(YPoint{0, 0});
    }

    YTextPainterPtr Page()
    {
        return MakeTextPainter("Turn the knob to change the level.", TextLayout::SingleLineVCenter);
    }
    Seen seen;
};

}  // namespace

TEST_F(HelpWindowTest, TheControlHelpWindowAnswersByItsButtonsAndEscAsksForNoTour)
{
    struct Case {
        const char* name;
        bool offerTour;
        const char* press;  // null: Esc
        bool browser;
        bool tour;
        std::vector<std::string> row;
    };
    // The last button of the row has no id, hence the empty string at the end.
    const std::vector<std::string> all{"Generate", "Tour", ""};
    const std::vector<std::string> noTour{"Generate", ""};
    const Case cases[] = {
        {"Display in web browser", true, "Generate", true, false, all},
        {"Interactive tour", true, "Tour", false, true, all},
        {"Esc", true, nullptr, false, false, all},
        {"Esc without a tour place", false, nullptr, false, false, noTour},
    };
    window->ShowWindow();
    Pump();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WhenShown([&](YControl& help) {
            if (c.press != nullptr)
                Press(help, c.press);
            else
                PressEscape(help);
        });
        // Preset to true so that an expected false must have been written by the call. Without an
        // offered tour a null pointer is passed, which also leaves "Tour" out of the row, and
        // there is no tour answer to check.
        bool tour = true;
        const bool browser =
            BuildHelpWindow(*window, Page(), YString("Help"), HelpCaptionButtons::Full, c.offerTour ? &tour : nullptr);
        EXPECT_EQ(browser, c.browser);
        if (c.offerTour) {
            EXPECT_EQ(tour, c.tour);
        }
        EXPECT_EQ(seen.row, c.row);
        EXPECT_EQ(seen.minClientSize.x, 400);
        EXPECT_EQ(seen.captionButtons, 0x01) << "close alone: no minimize, maximize, collapse or help";
        EXPECT_FALSE(seen.autosavestate);
        EXPECT_EQ(FindHelpWindow(), nullptr) << "destroyed before the answer";
    }
}

TEST_F(HelpWindowTest, TheTextHelpWindowHasItsMinimumSizeAndAnswersTrueOnlyForOk)
{
    window->ShowWindow();
    Pump();
    struct Case {
        const char* name;
        ViewerButtons buttons;
        bool escape;
        bool answer;
    };
    // The first button answers true in both button sets, so "Close" counts as agreement just as
    // "Ok" does; Esc answers false in both.
    for (const Case c :
         {Case{"Ok", ViewerButtons::OkCancel, false, true},
          Case{"Esc on Ok and Cancel", ViewerButtons::OkCancel, true, false},
          Case{"Close", ViewerButtons::Close, false, true}, Case{"Esc on Close", ViewerButtons::Close, true, false}}) {
        SCOPED_TRACE(c.name);
        WhenShown([&](YControl& help) {
            if (c.escape) {
                PressEscape(help);
                return;
            }
            auto buttons = standardtest::ButtonsOf(help);
            ASSERT_FALSE(buttons.empty());
            buttons.front()->Click(YPoint{0, 0});
        });
        EXPECT_EQ(ShowHelpWindow(*window, Page(), YString(), c.buttons, YTextPainterPtr(), YTextPainterPtr()),
                  c.answer);
        EXPECT_EQ(seen.minClientSize, (YPoint{500, 250}));
        EXPECT_FALSE(seen.autosavestate);
    }
}

TEST_F(HelpWindowTest, ABusyCursorIsLiftedForTheRunAndBackAfterIt)
{
    window->ShowWindow();
    Pump();
    // Forced before the run: the callback must see the shape lifted to Unset, and after the return
    // it must be Wait again.
    GetGuiObject()->SetWaitCursor();
    WhenShown([&](YControl& help) { PressEscape(help); });
    ShowHelpWindow(*window, Page(), YString(), ViewerButtons::Close, YTextPainterPtr(), YTextPainterPtr());
    EXPECT_EQ(seen.forcedCursor, StdCursor::Unset);
    EXPECT_EQ(GetGuiObject()->GetCursorType(), StdCursor::Wait);
    // The busy shape is still forced at this point, so the test clears it itself.
    GetGuiObject()->SetCursor(StdCursor::Unset);
}

TEST_F(HelpWindowTest, TheBoundDialogShowsThePageAndMapsTheAnswer)
{
    // The bound dialogs are shared by the whole program; the copy is bound again at the end of the
    // test.
    const ControlDialogs saved = GetControlDialogs();
    ControlDialogs before = saved;
    // A function of the test's own, so the comparison after BindHelpWindows shows that this entry
    // was not replaced.
    before.openHelpContextMenu = [](YControl*, HelpMenuChoice) {};
    BindControlDialogs(before);
    BindHelpWindows();
    EXPECT_EQ(GetControlDialogs().openHelpContextMenu, before.openHelpContextMenu) << "the context menu stays";
    window->ShowWindow();
    Pump();
    // The caption is copied during the run, as the window is gone once the call returns.
    std::string shown;
    WhenShown([&](YControl& help) {
        shown = Utf8(help.GetCaption());
        Press(help, "Tour");
    });
    // The overload with strings answers with one enum value instead of a bool and a tour flag:
    // "Tour" gives StartTour, "Generate" DisplayInBrowser and Esc Closed.
    EXPECT_EQ(ShowHelpWindow(window.get(), YString("Help"), YString("<p>The level</p>"), true),
              HelpWindowAnswer::StartTour);
    EXPECT_EQ(shown, "Help");

    WhenShown([&](YControl& help) { Press(help, "Generate"); });
    EXPECT_EQ(ShowHelpWindow(window.get(), YString("Help"), YString("page"), false),
              HelpWindowAnswer::DisplayInBrowser);
    WhenShown([&](YControl& help) { PressEscape(help); });
    EXPECT_EQ(ShowHelpWindow(window.get(), YString("Help"), YString("page"), true), HelpWindowAnswer::Closed);
    BindControlDialogs(saved);
}
