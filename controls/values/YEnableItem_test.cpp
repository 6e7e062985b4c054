/*
 * Checks that switching an enable item on and off updates its bound bool and the enabled state of
 * its target control, or only the bool when there is no target. Each test works on a shown window
 * that holds a panel with a child inside, attaches an item and drives it through Toggle. The
 * effects are read from the controls' enabled state and from the number of paints that follow.
 */
#include "controls/values/YEnableItem.h"

#include <gtest/gtest.h>

#include "controls/WindowTestSupport.h"

namespace {

class EnableItemTest : public WindowTest {
protected:
    void SetUp() override
    {
        // The base comes up before the window is made; TearDown goes in reverse and drops the
        // window first.
        WindowTest::SetUp();
        window = NewWindow("main", YPoint{200, 100});
        panel = new YControl(window.get(), YString("panel"));
        child = new YControl(panel, YString("child"));
        window->SetClientControl(panel);
        window->ShowWindow();
        Pump();
    }
    void TearDown() override
    {
        window.reset();
        WindowTest::TearDown();
    }
    // What the item's caption button does: the new state, then the press event.
    static void Toggle(YEnableItem& item, bool on)
    {
        // The state is stored first, so whatever the press event runs already reads the new value.
        item.toggle.Set(on);
        EventArgument args;
        args.sender = &item;
        args.extra = on ? 1 : 0;
        item.pressEvent.ExecuteImmediately(args);
    }
    // The paints that what is waiting makes when the window is painted now.
    int32_t PaintsNow()
    {
        const int32_t before = style.paintCalls;
        Pump();
        window->UpdateWindow();
        return style.paintCalls - before;
    }

    std::unique_ptr<YControl> window;
    YControl* panel = nullptr;
    YControl* child = nullptr;
};

TEST_F(EnableItemTest, WithoutATargetOnlyTheStateChanges)
{
    bool state = true;
    auto* item = new YEnableItem(BoolBinding::To(state), nullptr, EnableMode::Enabled, ItemSwitch::Switchable);
    window->AddAttachment(item);
    EXPECT_EQ(item->id.ToUTF8StdString(), "Enable");
    EXPECT_EQ(item->label.GetText().ToUTF8StdString(), "Enable");
    EXPECT_TRUE(item->IsSwitchable());
    EXPECT_EQ(item->flags & YControlAttachment::EnabledWithSubControls, 0u) << "usable while it disables";
    EXPECT_NE(item->flags & YControlAttachment::FullContentAlpha, 0u);
    EXPECT_EQ(item->orderKey, 10) << "after the caption items of key 0";
    Toggle(*item, false);
    EXPECT_FALSE(state);
    EXPECT_TRUE(panel->IsEffectivelyEnabled());
    EXPECT_TRUE(child->IsEffectivelyEnabled());
    // With no target there is nothing to redraw, so no paint is left waiting.
    EXPECT_EQ(PaintsNow(), 0);
}

TEST_F(EnableItemTest, TheTargetFollowsTheStateInEitherMode)
{
    struct Case {
        EnableMode mode;
        bool panelEnabledWhenOff;  // the target's own state while the item is off
    };
    // Enabled clears the panel's own flag; SubControls leaves it set and disables what lies
    // inside, so the child is off in both cases.
    for (const Case c : {Case{EnableMode::Enabled, false}, Case{EnableMode::SubControls, true}}) {
        SCOPED_TRACE(c.mode == EnableMode::Enabled ? "enable mode" : "sub-controls mode");
        bool state = false;
        // Built off: applied at once.
        auto* item = new YEnableItem(BoolBinding::To(state), panel, c.mode, ItemSwitch::Switchable);
        window->AddAttachment(item);
        EXPECT_EQ(panel->TestFlag(ControlFlag::Enabled), c.panelEnabledWhenOff);
        EXPECT_FALSE(child->IsEffectivelyEnabled());
        Pump();

        Toggle(*item, true);
        EXPECT_TRUE(state);
        EXPECT_TRUE(panel->IsEffectivelyEnabled());
        EXPECT_TRUE(child->IsEffectivelyEnabled());
        EXPECT_GT(PaintsNow(), 0);

        Toggle(*item, false);
        EXPECT_EQ(panel->TestFlag(ControlFlag::Enabled), c.panelEnabledWhenOff);
        EXPECT_FALSE(child->IsEffectivelyEnabled());
        EXPECT_GT(PaintsNow(), 0);

        // Leaves the panel on for the next round, where SubControls expects its own flag to be set
        // although the item is built off.
        Toggle(*item, true);
    }
}

TEST_F(EnableItemTest, ATargetThatGoesFirstIsForgotten)
{
    bool state = true;
    auto* item = new YEnableItem(BoolBinding::To(state), child, EnableMode::Enabled, ItemSwitch::Switchable);
    window->AddAttachment(item);
    // Deletes the target while the item is still attached; the item has to drop its pointer by
    // itself, or Toggle would reach freed memory.
    delete child;
    child = nullptr;
    EXPECT_EQ(item->GetTarget(), nullptr);
    Toggle(*item, false);  // touches nothing (ASan)
    EXPECT_FALSE(state);
}

}  // namespace
