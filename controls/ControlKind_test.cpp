/*
 * Pairs each ControlKind with its keyword in a table and checks that looking the keyword up gives
 * back the enumerator's number. Two size checks run first, so the loop starts only when the table
 * and the keyword list both have ControlKindCount entries.
 */
#include "controls/ControlKind.h"

#include <gtest/gtest.h>

#include <iterator>

#include "core/KeywordSwitch.h"
#include "core/YString.h"

namespace {

// Stored files and the registry name a control type by its "controltype" keyword and keep its
// number: every kind must be the number of its keyword.
TEST(ControlKind, EveryKindIsTheNumberOfItsKeyword)
{
    struct Case {
        ControlKind kind;
        const char* keyword;
    };
    const Case cases[] = {
        {ControlKind::Empty, "empty"},
        {ControlKind::NoBackground, "nobackground"},
        {ControlKind::Window, "window"},
        {ControlKind::Panel, "panel"},
        {ControlKind::Control, "control"},
        {ControlKind::Display, "display"},
        {ControlKind::Editor, "editor"},
        {ControlKind::Static, "static"},
        {ControlKind::Button, "button"},
        {ControlKind::CaptionButton, "captionbutton"},
        {ControlKind::CheckBox, "checkbox"},
        {ControlKind::Tracker, "tracker"},
        {ControlKind::VTracker, "vtracker"},
        {ControlKind::Rotator, "rotator"},
        {ControlKind::Knob, "knob"},
        {ControlKind::HScrollBar, "hscrollbar"},
        {ControlKind::VScrollBar, "vscrollbar"},
        {ControlKind::Edit, "edit"},
        {ControlKind::Switcher, "switcher"},
        {ControlKind::Value, "value"},
        {ControlKind::Selector, "selector"},
        {ControlKind::ProgressBar, "progressbar"},
        {ControlKind::TabSet, "tabset"},
        {ControlKind::Menu, "menu"},
        {ControlKind::MenuBar, "menubar"},
    };
    // A mismatch ends the test here. Raising ControlKindCount to 26 without a new row above fails
    // this line, and without a new keyword the next one; an enumerator added without raising the
    // count passes both.
    ASSERT_EQ(std::size(cases), size_t(ControlKindCount));
    ASSERT_EQ(std::size(ControlTypeNames), size_t(ControlKindCount));
    for (const Case& c : cases) {
        // The check below compares plain numbers, so the trace tells which keyword failed.
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(ControlTypeKeywords.Find(YString::FromLatin1(c.keyword)), static_cast<int32_t>(c.kind));
    }
}

}  // namespace
