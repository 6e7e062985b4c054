/*
 * Builds a menu of two sections with three buttons and checks its layout, its caption and the two
 * ways of closing it, by a choice and by "Close". MakeMenu keeps the buttons it made, so that
 * tests can click them without searching. The value event goes to a recording receiver, and the
 * tests pump the queue after showing the menu and after each click before they look at the
 * outcome.
 */
#include "controls/lists/YButtonMenu.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/YLayout.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YLabel.h"

namespace {

using standardtest::StandardControlTest;

// Keeps all values heard, so that a value sent twice can be told from one sent once.
struct ValueHeard : YEventReceiver {
    void OnValue(PopupValueArgs& args) { values.push_back(args.value); }
    std::vector<int32_t> values;
};

class ButtonMenuTest : public StandardControlTest {
protected:
    // A menu of two sections, "Version" (two buttons) and "Plugin" (one), laid out.
    YButtonMenu* MakeMenu(const char* title)
    {
        menu = std::make_unique<YButtonMenu>(window.get(), YString::FromLatin1(title));
        menu->SetWindowStyle(&fontStyle);
        menu->AddSection(MakeTextPainter("Version", TextLayout::SingleLineVCenter));
        first = menu->AddButton(MakeTextPainter("1.2.0", TextLayout::SingleLineVCenter), 120);
        second = menu->AddButton(MakeTextPainter("1.3.0", TextLayout::SingleLineVCenter), 130);
        menu->AddSection(MakeTextPainter("Plugin", TextLayout::SingleLineVCenter));
        reinstall = menu->AddButton(MakeTextPainter("Reinstall plugin", TextLayout::SingleLineVCenter), 7);
        return menu.get();
    }

    std::unique_ptr<YButtonMenu> menu;
    // Plain pointers to buttons that live inside the menu; they are valid only as long as the menu
    // above is.
    YButton* first = nullptr;
    YButton* second = nullptr;
    YButton* reinstall = nullptr;
};

TEST_F(ButtonMenuTest, SectionsStandSideBySideWithTitleGapAndButtons)
{
    MakeMenu("Choose");
    menu->ShowModeless();
    Pump();
    YControl* version = menu->FindById(YString("Version"));
    YControl* plugin = menu->FindById(YString("Plugin"));
    ASSERT_NE(version, nullptr);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(menu->contentLayout->controls.GetCount(), 2);
    EXPECT_LT(version->GetRect().x1, plugin->GetRect().x0);  // columns side by side
    EXPECT_EQ(version->GetRect().y0, plugin->GetRect().y0);

    // In a section: the title label, the 5-pixel spacer, the buttons below each other.
    ASSERT_EQ(version->GetChildren().GetCount(), 4);
    auto* label = dynamic_cast<YLabel*>(version->GetChildren()[0]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetId(), YString("Label"));
    EXPECT_EQ(label->GetOwnFont(), StyleFont::Large1);
    EXPECT_EQ(label->ContentAlpha, LabelContentAlpha);
    EXPECT_EQ(label->ContentHandle()->borderX, 8);
    EXPECT_EQ(label->ContentHandle()->borderY, 2);
    YControl* spacer = version->GetChildren()[1];
    EXPECT_GT(spacer->GetRect().y0, label->GetRect().y1);  // the style's layout space between
    // Both edges of a rectangle belong to it, hence the added 1: a spacer from 10 to 14 is 5
    // pixels high.
    EXPECT_EQ(spacer->GetRect().y1 - spacer->GetRect().y0 + 1, 5);
    EXPECT_GT(first->GetRect().y0, spacer->GetRect().y1);
    EXPECT_GT(second->GetRect().y0, first->GetRect().y1);
    EXPECT_EQ(first->ContentHandle()->alignment, 1);
    EXPECT_NE(first->ButtonFlags & YButton::IdleOverlay, 0);
    EXPECT_EQ(first->Kind(), ControlKind::NoBackground);
    EXPECT_EQ(menu->GetCaptionType(), CaptionKind::Normal);
    EXPECT_EQ(menu->GetCaptionText(), YString("Choose"));
}

TEST_F(ButtonMenuTest, AClickedButtonClosesTheMenuWithItsValueOnce)
{
    MakeMenu("");
    ValueHeard heard;
    menu->valueEvent.Connect(&heard, &ValueHeard::OnValue);
    menu->ShowModeless();
    Pump();
    reinstall->Click(YPoint{5, 5});
    Pump();
    // The second pump gives a repeated value event the chance to arrive, so the single 7 below
    // really means once.
    Pump();
    EXPECT_EQ(heard.values, (std::vector<int32_t>{7}));
    // The chosen number is also the modal result, so a caller can read it there without listening
    // to the event.
    EXPECT_EQ(menu->GetModalResult(), 7);
    EXPECT_FALSE(menu->TestFlag(ControlFlag::Visible));
}

TEST_F(ButtonMenuTest, AnEmptyTitleShowsNoCaption)
{
    MakeMenu("");
    EXPECT_EQ(menu->GetCaptionType(), CaptionKind::None);
    EXPECT_TRUE(menu->GetCaptionText().IsEmpty());
}

TEST_F(ButtonMenuTest, CloseEndsTheMenuWithoutAValue)
{
    MakeMenu("Choose");
    ValueHeard heard;
    menu->valueEvent.Connect(&heard, &ValueHeard::OnValue);
    menu->ShowModeless();
    Pump();
    // The button is looked up by its text, as the menu offers no pointer to it here. Only the
    // window's direct children are searched; the choice buttons sit one level deeper, inside their
    // sections, and are not met.
    YButton* close = nullptr;
    for (int32_t i = 0; i < menu->GetChildren().GetCount(); ++i) {
        auto* button = dynamic_cast<YButton*>(menu->GetChildren()[i]);
        if (button != nullptr && button->ContentHandle().GetText() == YString("Close"))
            close = button;
    }
    ASSERT_NE(close, nullptr);
    close->Click(YPoint{5, 5});
    Pump();
    // The receiver was connected before the click, so an empty list means that closing this way
    // sent no value.
    EXPECT_TRUE(heard.values.empty());
    EXPECT_FALSE(menu->TestFlag(ControlFlag::Visible));
}

}  // namespace
