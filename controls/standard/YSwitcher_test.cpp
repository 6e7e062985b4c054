#include "controls/standard/YSwitcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/YLayout.h"
#include "controls/lists/PopupList.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YRepeaterButton.h"
#include "controls/values/ValueControlTestHelpers.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"

namespace {

using valuetest::IntValue;
using valuetest::ValueControlTest;

int32_t IntOf(const YValueControl& control)
{
    return static_cast<const YIntValue*>(control.GetValueDescriptor())->GetValue();
}

class SwitcherTest : public ValueControlTest {
protected:
    // A switcher filling the shown window, laid out, its changes counted.
    YSwitcher* NewSwitcher(YValueDescriptor* value, SwitcherArrows arrows = SwitcherArrows::Shown)
    {
        auto* made = new YSwitcher(window.get(), YString("switcher"), value, DescriptorOwnership::Owned, arrows);
        made->OnChangeEvent.Connect(&changes, &valuetest::ChangeCounter::On);
        window->SetClientControl(made);
        window->SetFlag(ControlFlag::SizeFromLayout, false);
        window->SetSize(300, 40);
        window->InvalidateLayout();
        Pump();
        // The test style measures no text, so the layout gives no height: the rows are set here.
        made->SetSize(YPoint{300, 20});
        made->SetVisibleArea(YRect{0, 0, 299, 19});
        made->SetClientArea(YRect{0, 0, 259, 19});  // the arrows' room at the right
        made->SetActiveArea(made->GetVisibleArea());
        switcher = made;
        changes.count = 0;
        return made;
    }
    // A message at a point of the switcher, routed from the window.
    int32_t Send(int32_t type, YPoint at, uint8_t keys = 0, int32_t key = 0, int32_t wheel = 0)
    {
        ControlMessage message = MakeControlMessage(window.get(), type, at.x + switcher->GetWindowOrigin().x,
                                                    at.y + switcher->GetWindowOrigin().y, keys, key);
        message.wheelDelta = wheel;
        return switcher->OnMessage(message);
    }
    // The id of the GUI's current popup ("" without one).
    std::string CurrentPopup()
    {
        YControl* popup = module->popupWindow != nullptr ? module->popupWindow->GetControl() : nullptr;
        return popup != nullptr ? valuetest::Str(popup->GetId()) : std::string();
    }
    // Another popup as the current one, so that a new one shows by replacing it.
    void OtherPopup() { MakeCurrentPopup(*new PopupList(window.get(), YString("other"))); }
    // Steps the clock in 10 ms steps, dispatching what comes due.
    void Hold(uint32_t milliseconds)
    {
        for (uint32_t t = 0; t < milliseconds; t += 10) {
            clock.Advance(10);
            Pump();
        }
    }

    YSwitcher* switcher = nullptr;
};

}  // namespace

TEST_F(SwitcherTest, TheConstructorMakesATabStopOfWidthOnlyWithTwoArrowsOnTheRight)
{
    YSwitcher* made = NewSwitcher(IntValue(0, 9, 5));
    EXPECT_TRUE(made->TestFlag(ControlFlag::tabstop));
    EXPECT_EQ(made->Kind(), ControlKind::Switcher);
    EXPECT_EQ(made->TextOpacityMetric, StyleMetric::UnitAlphaSwitcher);
    EXPECT_EQ(made->TextColorMetric, StyleMetric::UnitColorizeSwitcher);
    EXPECT_EQ(made->GetLayoutRatio().y, 0);
    EXPECT_EQ(made->GetResizableFlags(), 1);
    EXPECT_EQ(valuetest::Str(made->ContentHandle().GetText()), "5");
    ASSERT_NE(made->RightArrow, nullptr);
    ASSERT_NE(made->LeftArrow, nullptr);
    // "Right" on the first right-side layout, "Left" on the second, left of it.
    ASSERT_EQ(made->GetLayouts().GetCount(), 2);
    ASSERT_EQ(made->GetLayouts()[0]->controls.GetCount(), 1);
    EXPECT_EQ(made->GetLayouts()[0]->controls[0], made->RightArrow);
    EXPECT_EQ(made->GetLayouts()[1]->controls[0], made->LeftArrow);
    for (YRepeaterButton* arrow : {made->RightArrow, made->LeftArrow}) {
        EXPECT_EQ(arrow->Kind(), ControlKind::NoBackground);
        EXPECT_TRUE(arrow->TestFlag(ControlFlag::UseParentHelp));
        EXPECT_FALSE(arrow->TestFlag(ControlFlag::tabstop));
        EXPECT_EQ(arrow->GetSpace(), 0);
    }
    EXPECT_EQ(made->RightArrow->GetId(), YString("Right"));
    EXPECT_EQ(made->LeftArrow->GetId(), YString("Left"));
    EXPECT_EQ(made->RightArrow->ContentHandle()->GetStdIcon(), StdIcon::RightTriangle);
    EXPECT_EQ(made->LeftArrow->ContentHandle()->GetStdIcon(), StdIcon::LeftTriangle);

    YSwitcher* plain = NewSwitcher(nullptr, SwitcherArrows::Hidden);
    EXPECT_EQ(plain->RightArrow, nullptr);
    EXPECT_EQ(plain->LeftArrow, nullptr);
    EXPECT_EQ(plain->GetLayouts().GetCount(), 0);
}

TEST_F(SwitcherTest, KeysAndTheWheelStepOnceWithoutWrapping)
{
    struct Case {
        const char* name;
        int32_t max;
        int32_t start;
        int32_t type;
        uint8_t keys;
        int32_t key;
        int32_t wheel;
        int32_t value;
        int32_t changes;
    };
    const Case cases[] = {
        {"Up", 9, 5, MessageKeyDown, 0, vk::Up, 0, 6, 1},
        {"Down", 9, 5, MessageKeyDown, 0, vk::Down, 0, 4, 1},
        {"Up at the last value", 3, 3, MessageKeyDown, 0, vk::Up, 0, 3, 0},
        {"Down at the first value", 3, 0, MessageKeyDown, 0, vk::Down, 0, 0, 0},
        {"Up released", 9, 5, MessageKeyUp, 0, vk::Up, 0, 5, 0},
        {"a notch up", 9, 5, MessageWheel, 0, 0, 120, 6, 1},
        {"three notches in one message", 9, 5, MessageWheel, 0, 0, 360, 6, 1},
        {"seven notches down", 9, 5, MessageWheel, 0, 0, -840, 4, 1},
        {"part of a notch", 9, 5, MessageWheel, 0, 0, 30, 6, 1},
        {"part of a notch down", 9, 5, MessageWheel, 0, 0, -1, 4, 1},
        {"a notch at the last value", 3, 3, MessageWheel, 0, 0, 120, 3, 0},
        {"a notch with Ctrl", 9, 5, MessageWheel, keystate::Ctrl, 0, 120, 5, 0},
        {"a notch with Shift", 9, 5, MessageWheel, keystate::Shift, 0, 120, 5, 0},
        {"a notch with Alt", 9, 5, MessageWheel, keystate::Alt, 0, 120, 5, 0},
    };
    for (const Case& c : cases) {
        NewSwitcher(IntValue(0, c.max, c.start));
        const bool passedOn = c.keys != 0;
        EXPECT_EQ(Send(c.type, YPoint{5, 5}, c.keys, c.key, c.wheel) != 0, !passedOn || c.type != MessageWheel)
            << c.name;
        EXPECT_EQ(IntOf(*switcher), c.value) << c.name;
        EXPECT_EQ(changes.count, c.changes) << c.name;
        EXPECT_EQ(valuetest::Str(switcher->ContentHandle().GetText()), std::to_string(c.value)) << c.name;
    }
}

TEST_F(SwitcherTest, WithoutADescriptorNothingStepsAndTheInputGoesOn)
{
    YSwitcher* made = NewSwitcher(nullptr);
    // The keys go on to the control core, which moves the focus by the arrows.
    for (int32_t key : {vk::Up, vk::Down})
        Send(MessageKeyDown, YPoint{5, 5}, 0, key);
    EXPECT_EQ(Send(MessageKeyDown, YPoint{5, 5}, 0, vk::Enter), 0);
    EXPECT_EQ(Send(MessageKeyUp, YPoint{5, 5}, 0, vk::Enter), 0);
    EXPECT_EQ(Send(MessageKeyUp, YPoint{5, 5}, 0, vk::Up), 1);
    EXPECT_EQ(Send(MessageWheel, YPoint{5, 5}, 0, 0, 120), 0);
    ControlEventArgs click;
    click.sender = made->RightArrow;
    made->OnRightArrow(click);
    made->OnLeftArrow(click);
    EXPECT_EQ(changes.count, 0);
    // With the arrows shown the text is no button; a right release inside runs on-change.
    OtherPopup();
    EXPECT_EQ(Send(MessageLeftDown, YPoint{5, 5}, keystate::LeftButton), 0);
    EXPECT_EQ(Send(MessageLeftUp, YPoint{5, 5}), 0);
    EXPECT_EQ(CurrentPopup(), "other");
    EXPECT_EQ(Send(MessageRightUp, YPoint{5, 5}), 1);
    EXPECT_EQ(changes.count, 1);
    StyleCursor* cursor = nullptr;
    EXPECT_NE(made->GetCursorAt(YPoint{5, 5}, cursor), StdCursor::Link);

    // Without arrows a click inside is the switcher's, bound or not.
    NewSwitcher(nullptr, SwitcherArrows::Hidden);
    EXPECT_EQ(Send(MessageLeftDown, YPoint{5, 5}, keystate::LeftButton), 1);
    EXPECT_EQ(Send(MessageLeftUp, YPoint{5, 5}), 1);
}

TEST_F(SwitcherTest, AClickOnTheTextOpensTheValueListAtTheRelease)
{
    YSwitcher* made = NewSwitcher(IntValue(0, 9, 5));
    StyleCursor* cursor = nullptr;
    EXPECT_EQ(made->GetCursorAt(YPoint{5, 5}, cursor), StdCursor::Link);
    OtherPopup();
    EXPECT_EQ(Send(MessageLeftDown, YPoint{5, 5}, keystate::LeftButton), 1);
    EXPECT_EQ(Send(MessageLeftDoubleClick, YPoint{5, 5}, keystate::LeftButton), 1);
    EXPECT_EQ(CurrentPopup(), "other");
    EXPECT_EQ(Send(MessageLeftUp, YPoint{5, 5}), 1);
    auto* list = dynamic_cast<PopupList*>(module->popupWindow->GetControl());
    ASSERT_NE(list, nullptr);
    EXPECT_NE(CurrentPopup(), "other");
    EXPECT_EQ(IntOf(*made), 5);

    // Enter opens it too; outside the content the release goes on.
    OtherPopup();
    EXPECT_EQ(Send(MessageKeyDown, YPoint{5, 5}, 0, vk::Enter), 1);
    EXPECT_NE(CurrentPopup(), "other");
    EXPECT_EQ(Send(MessageKeyUp, YPoint{5, 5}, 0, vk::Enter), 1);
    OtherPopup();
    Send(MessageLeftUp, YPoint{-3, 5});
    EXPECT_EQ(CurrentPopup(), "other");
}

TEST_F(SwitcherTest, TheRightClickOpensTheMenuOrResetsAsTheSettingSays)
{
    struct Case {
        bool setting;
        uint8_t keys;
        bool resets;
    };
    const Case cases[] = {{false, keystate::Ctrl, true},
                          {false, 0, false},
                          {false, keystate::Ctrl | keystate::Shift, false},
                          {true, 0, true},
                          {true, keystate::Ctrl, false}};
    for (const Case& c : cases) {
        RightClickDefault = c.setting;
        YSwitcher* made = NewSwitcher(IntValue(0, 9, 7, 2));
        OtherPopup();
        EXPECT_EQ(Send(MessageRightDown, YPoint{5, 5}, uint8_t(keystate::RightButton | c.keys)), 0);
        EXPECT_EQ(Send(MessageRightUp, YPoint{5, 5}, c.keys), 1);
        EXPECT_EQ(IntOf(*made), c.resets ? 2 : 7) << c.setting << " " << int(c.keys);
        EXPECT_EQ(changes.count, c.resets ? 1 : 0) << c.setting << " " << int(c.keys);
        EXPECT_EQ(CurrentPopup(), c.resets ? "other" : "Menu") << c.setting << " " << int(c.keys);
    }
    // A reset at the default changes nothing and still runs on-change.
    RightClickDefault = false;
    NewSwitcher(IntValue(0, 9, 2, 2));
    Send(MessageRightUp, YPoint{5, 5}, keystate::Ctrl);
    EXPECT_EQ(changes.count, 1);
    // Without the context menu a plain right click does nothing.
    YSwitcher* quiet = NewSwitcher(IntValue(0, 9, 7, 2));
    quiet->ContextMenuEnabled = false;
    OtherPopup();
    Send(MessageRightUp, YPoint{5, 5});
    EXPECT_EQ(CurrentPopup(), "other");
    EXPECT_EQ(IntOf(*quiet), 7);
}

TEST_F(SwitcherTest, AHeldArrowStepsAtOnceThenRepeats)
{
    YSwitcher* made = NewSwitcher(IntValue(0, 9, 2));
    made->RightArrow->SetSize(YPoint{12, 12});
    made->RightArrow->SetVisibleArea(YRect{0, 0, 11, 11});
    ControlMessage press = MakeControlMessage(window.get(), MessageLeftDown, 5, 5, keystate::LeftButton, 0);
    made->RightArrow->DispatchMessage(press, false);
    Pump();
    Hold(1200);  // clicks at 0, 500 and 950 ms
    ControlMessage release = MakeControlMessage(window.get(), MessageLeftUp, 5, 5, 0, 0);
    made->RightArrow->DispatchMessage(release, false);
    Hold(1000);
    EXPECT_EQ(IntOf(*made), 5);
    EXPECT_EQ(changes.count, 3);

    // At the end of the range a held arrow changes nothing more.
    made->LeftArrow->SetSize(YPoint{12, 12});
    made->LeftArrow->SetVisibleArea(YRect{0, 0, 11, 11});
    ControlMessage left = MakeControlMessage(window.get(), MessageLeftDown, 5, 5, keystate::LeftButton, 0);
    made->LeftArrow->DispatchMessage(left, false);
    Pump();
    Hold(4000);
    ControlMessage leftUp = MakeControlMessage(window.get(), MessageLeftUp, 5, 5, 0, 0);
    made->LeftArrow->DispatchMessage(leftUp, false);
    Hold(100);
    EXPECT_EQ(IntOf(*made), 0);
    EXPECT_EQ(changes.count, 8);
}

TEST_F(SwitcherTest, TheHelpNamesTheSwitcherAndItsThreeUses)
{
    YSwitcher* made = NewSwitcher(IntValue(0, 9, 5));
    YElement help(YString("help"));
    made->BuildHelpText(help);
    EXPECT_EQ(help.GetAttributeText(YKey("controlname")), YString("Switcher"));
    EXPECT_EQ(help.GetAttributeText(YKey("control")),
              YString("Switcher is an alternative to a tracker or knob control, but it has a limited set of values."));
    std::vector<std::string> items;
    for (YElement* child = help.firstChild; child != nullptr; child = child->nextSibling)
        if (child->name == YString("controlitem"))
            items.push_back(child->value.ToText().ToUTF8StdString());
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].rfind("<control>Left mouse button</control> shows a menu with list", 0), 0u);
    EXPECT_EQ(items[1].rfind("<control>Right mouse button</control> shows a menu with additional", 0), 0u);
    EXPECT_EQ(items[2], "<control>Up</control> and <control>Down</control> arrow keys, <control>buttons</control> in "
                        "the control and <control>mouse-wheel</control> increase or decrease the value.");
}
