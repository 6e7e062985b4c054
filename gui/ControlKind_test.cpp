#include "gui/ControlKind.h"

#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <string>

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
    ASSERT_EQ(std::size(cases), size_t(ControlKindCount));
    ASSERT_EQ(std::size(ControlKindNames), size_t(ControlKindCount));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(ControlKindKeywords.Find(YString::FromLatin1(c.keyword)), KindNumber(c.kind));
        EXPECT_STREQ(ControlKindNames[KindNumber(c.kind)], c.keyword);
    }
}

// A keyword is found in any case, and only whole: a longer text or another list's name is no
// kind; the hash looks at the first six characters.
TEST(ControlKind, KeywordsAreFoundInAnyCaseAndOnlyWhole)
{
    struct Case {
        const char* text;
        int32_t number;
    };
    const Case cases[] = {
        {"MENUBAR", 24}, {"Panel", 3}, {"captionButton", 9}, {"menubarx", -1}, {"listbox", -1},
        {"no such", -1}, {"", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ControlKindKeywords.Find(YString::FromLatin1(c.text)), c.number) << c.text;
    for (int32_t number = 0; number < ControlKindCount; ++number) {
        std::string upper = ControlKindNames[number];
        for (char& ch : upper)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(ControlKindKeywords.Find(YString::FromLatin1(upper.c_str())), number) << upper;
        const std::string longer = std::string(ControlKindNames[number]) + "x";
        EXPECT_EQ(ControlKindKeywords.Find(YString::FromLatin1(longer.c_str())), -1) << longer;
    }
    EXPECT_EQ(ControlKindKeywords.prefixLength, 6);
}

}  // namespace
