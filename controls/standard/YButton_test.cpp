/*
 * Drives YButton through its public methods, through single control messages and through whole
 * windows, and checks the state, the events and the painting that result. Buttons sit in the
 * fixture's window and report to two shared recorders, one for clicks and one for changes. A click
 * without a modal value posts its events, so such tests drain the global dispatcher before reading
 * the recorders, while a dialog button's click is heard without draining. Painting is checked
 * against a recording drawer or a style that notes each paint, not against pixels.
 */
#include "controls/standard/YButton.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "controls/RoutingTestHelpers.h"
#include "controls/YLayout.h"
#include "controls/layouts/YGridLayout.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/DialogButtons.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "controls/standard/YPanel.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"

namespace {

using standardtest::StandardControlTest;

// Counts the control events it hears.
struct Heard : YEventReceiver {
    // Senders are kept in the order heard, with repeats, so the size counts the events and a
    // comparison with a list also proves who sent them.
    void OnEvent(ControlEventArgs& args) { senders.push_back(args.sender); }
    std::vector<void*> senders;
};

// Both recorders outlive a single button: a test that loops over cases clears them first, or the
// events of the earlier cases would be counted again.
class ButtonTest : public StandardControlTest {
protected:
    // The default point (5, 5) lies inside the 40 x 20 button, so a test that gives no position
    // acts over it. OnMessage takes a non-const reference, which is why callers keep the result in
    // a named variable.
    ControlMessage Message(int32_t type, int32_t x = 5, int32_t y = 5, uint8_t keyState = 0, int32_t key = 0)
    {
        return MakeControlMessage(window.get(), type, x, y, keyState, key);
    }
    // A 40 x 20 button at the window's origin, its clicks heard.
    YButton* NewButton(const char* id = "button")
    {
        // No test deletes the button it gets. A loop that calls this leaves its earlier buttons in
        // the window at the same place and with the same id, so checks go through the returned
        // pointer and not through a lookup by id.
        auto* button =
            new YButton(window.get(), YString::FromLatin1(id), MakeTextPainter("Go", TextLayout::SingleLineVCenter));
        button->SetSize(YPoint{40, 20});
        // The corners are inclusive: 0 to 39 and 0 to 19 cover the 40 x 20 size set above.
        button->SetVisibleArea(YRect{0, 0, 39, 19});
        button->SetFlag(ControlFlag::Visible, true);
        button->ClickEvent.Connect(&clicks, &Heard::OnEvent);
        button->OnChangeEvent.Connect(&changes, &Heard::OnEvent);
        return button;
    }
    // Runs the posted events now. Before this call a click with modal value 0 has already switched
    // the button, but its handlers have heard nothing.
    void Drain() { GetGlobalEventDispatcher().Drain(); }
    // The GUI's event tick hands the invalid windows over; the paints follow.
    void Repaint()
    {
        GetGuiObject()->ProcessEvents();
        Pump();
    }
    Heard clicks;
    Heard changes;
};

}  // namespace

// Cancel and Close differ in text and icon but share modal value 2. The last row casts 9, outside
// the named kinds, which is well defined because the enum has a fixed underlying type; it must
// give an empty face and value 0.
TEST_F(ButtonTest, DialogKindsGiveTheirFaceAndModalValue)
{
    struct Case {
        DialogButtonKind kind;
        const char* text;
        StdIcon icon;
        int32_t modalValue;
    } cases[] = {
        {DialogButtonKind::Ok, "Ok", StdIcon::Ok, 1},
        {DialogButtonKind::Cancel, "Cancel", StdIcon::Cancel, 2},
        {DialogButtonKind::Close, "Close", StdIcon::Close, 2},
        {DialogButtonKind::Yes, "Yes", StdIcon::Ok, 3},
        {DialogButtonKind::No, "No", StdIcon::Cancel, 4},
        {DialogButtonKind::Process, "Process", StdIcon::Process, 0},
        {DialogButtonKind(9), "", StdIcon::NoIcon, 0},
    };
    for (const Case& c : cases) {
        // Built on the stack, so each round also destroys a button while its parent window is
        // still alive.
        YButton button(window.get(), YString("b"), c.kind);
        EXPECT_EQ(button.ContentHandle().GetText(), YString::FromLatin1(c.text)) << c.text;
        EXPECT_EQ(button.ContentHandle()->GetStdIcon(), c.icon) << c.text;
        EXPECT_EQ(button.ModalValue, c.modalValue) << c.text;
        EXPECT_EQ(button.GetMinClientSize().y, 24);
        EXPECT_EQ(button.Kind(), ControlKind::Button);
        EXPECT_EQ(button.ContentHandle()->alignment, 0);  // centred
    }
}

// The property knows fewer words than DialogButtonKind: "close" gives 0 here, although a button
// built with the Close kind carries 2.
TEST_F(ButtonTest, TheModalValuePropertyIgnoresCaseAndFallsBackToNone)
{
    struct Case {
        const char* text;
        int32_t expected;
    } cases[] = {{"Cancel", 2}, {"cancel", 2}, {"OK", 1}, {"yes", 3}, {"NO", 4}, {"close", 0}, {"", 0}};
    for (const Case& c : cases) {
        YButton* button = NewButton();
        // Starting from 3 shows that an unknown or empty word overwrites the value with 0 and does
        // not leave the old one standing.
        button->ModalValue = 3;
        YElement node;
        node.SetAttribute("modalvalue", YVariant(YString::FromLatin1(c.text)));
        button->LoadProperties(node);
        EXPECT_EQ(button->ModalValue, c.expected) << c.text;
    }
}

TEST_F(ButtonTest, AGroupRingPassesItsValueAndRepaintsTheButtonLosingIt)
{
    // The shared integer starts at 0, the switched value the loop gives to ring[0], so that button
    // is on before any click.
    int32_t group = 0;
    YButton* ring[3];
    for (int32_t i = 0; i < 3; ++i) {
        ring[i] = NewButton();
        // Added with |= to keep the default ClickToggles; without that bit a click would not
        // switch the button.
        ring[i]->ButtonFlags |= YButton::Switchable;
        ring[i]->SetGroup(&group);
        ring[i]->SwitchedValue = i;
    }
    // Closes the circle 0, 1, 2 and back to 0, so following NextInGroup from any member reaches
    // the other two.
    for (int32_t i = 0; i < 3; ++i)
        ring[i]->NextInGroup = ring[(i + 1) % 3];
    EXPECT_TRUE(ring[0]->IsOn());

    // The group goes from 0 to 1. No flag of ring[0] is touched: it is off because its switched
    // value 0 no longer equals the group.
    ring[1]->Click(YPoint{5, 5});
    EXPECT_EQ(group, 1);
    EXPECT_FALSE(ring[0]->IsOn());
    EXPECT_TRUE(ring[1]->IsOn());
    ring[1]->Click(YPoint{5, 5});  // on already: nothing changes
    EXPECT_EQ(group, 1);
    ring[1]->ButtonFlags |= YButton::Unswitchable;
    // The button is on and may now be given up, so the group takes its unswitched value, the
    // default -1. That equals none of 0, 1 and 2, which leaves all three off.
    ring[1]->Click(YPoint{5, 5});
    EXPECT_EQ(group, -1);
    for (YButton* button : ring)
        EXPECT_FALSE(button->IsOn());
    // SetSwitched does not consult its argument for a grouped button.
    ring[2]->SetSwitched(false);
    // With false as the argument the group still goes from -1 to 2, because the call toggles and
    // ring[2] was off.
    EXPECT_EQ(group, 2);
    Drain();
    // The second click, which changed nothing, is counted too, while SetSwitched adds no click.
    EXPECT_EQ(clicks.senders.size(), 3u);  // every click ran its event
}

// Both bits are needed: Switchable alone and ClickToggles alone each leave the state as it was.
TEST_F(ButtonTest, ASwitchTogglesOnlyWhenSwitchableAndClicksToggle)
{
    struct Case {
        uint8_t flags;
        bool toggles;
    } cases[] = {
        {YButton::ClickToggles, false},
        {YButton::Switchable | YButton::ClickToggles, true},
        {YButton::Switchable, false},
    };
    for (const Case& c : cases) {
        clicks.senders.clear();
        changes.senders.clear();
        YButton* button = NewButton();
        button->ButtonFlags = c.flags;
        button->Click(YPoint{5, 5});
        // Read before draining: the state changes inside Click, ahead of the handlers.
        EXPECT_EQ(button->IsOn(), c.toggles) << int(c.flags);
        EXPECT_TRUE(clicks.senders.empty());  // posted, not run
        Drain();
        EXPECT_EQ(clicks.senders, (std::vector<void*>{button}));
        // The change event is posted for each click, even in the rows where the button did not
        // switch.
        EXPECT_EQ(changes.senders, (std::vector<void*>{button}));
    }
    // A switch over the caller's bool shows and toggles it.
    bool shown = true;
    YButton toggle(window.get(), YString("show"), MakeTextPainter("Show", TextLayout::SingleLineVCenter), &shown);
    EXPECT_TRUE(toggle.IsOn());
    // This constructor makes the button switchable by itself, as no flag is set here. Click does
    // not test its position either: the button was given no size, and the click still counts.
    toggle.Click(YPoint{0, 0});
    EXPECT_FALSE(shown);
}

// The left-down decides whether a press begins, and the position of the left-up decides whether it
// becomes a click. The point (1, 1) is inside the button's rectangle but outside its round shape,
// so the same release would click a square button.
TEST_F(ButtonTest, APressClicksOnlyWhenReleasedOverTheButton)
{
    struct Case {
        const char* name;
        uint8_t keyState;
        YPoint release;
        bool round;
        int32_t clicks;
    } cases[] = {
        {"inside", 0, {20, 10}, false, 1},
        {"outside", 0, {60, 10}, false, 0},
        {"corner of a round button", 0, {1, 1}, true, 0},
        {"centre of a round button", 0, {20, 10}, true, 1},
        {"Ctrl+Alt", keystate::Ctrl | keystate::Alt, {20, 10}, false, 0},
        {"Ctrl+Alt+Shift", keystate::Modifiers, {20, 10}, false, 1},
    };
    for (const Case& c : cases) {
        clicks.senders.clear();
        YButton* button = NewButton();
        button->SetFlag(ControlFlag::Round, c.round);
        ControlMessage down = Message(MessageLeftDown, 20, 10, c.keyState);
        // The message counts as handled in each row, also for Ctrl+Alt, whose release gives no
        // click.
        EXPECT_EQ(button->OnMessage(down), 1) << c.name;
        EXPECT_EQ(DrawState(button->GetDrawState()).Has(DrawStateFlag::Pressed), c.keyState != 0x30) << c.name;
        // Sent without modifiers in all rows: those held at the left-down are what count.
        ControlMessage up = Message(MessageLeftUp, c.release.x, c.release.y);
        button->OnMessage(up);
        // The pressed look ends with the release wherever the pointer is, also when no click
        // follows.
        EXPECT_FALSE(DrawState(button->GetDrawState()).Has(DrawStateFlag::Pressed)) << c.name;
        Drain();
        EXPECT_EQ(int32_t(clicks.senders.size()), c.clicks) << c.name;
    }
}

TEST_F(ButtonTest, EnterClicksOnlyTheButtonThatTookItsKeyDown)
{
    YButton* button = NewButton();
    // The key-down went elsewhere: the key-up alone is no click.
    ControlMessage up = Message(MessageKeyUp, 5, 5, 0, vk::Enter);
    // The lone key-up is still reported as handled; the missing click shows only in the recorder.
    EXPECT_EQ(button->OnMessage(up), 1);
    Drain();
    EXPECT_TRUE(clicks.senders.empty());
    ControlMessage down = Message(MessageKeyDown, 5, 5, 0, vk::Enter);
    button->OnMessage(down);
    EXPECT_TRUE(DrawState(button->GetDrawState()).Has(DrawStateFlag::Pressed));
    // The same key-up that did nothing before now clicks, because the button holds the mark from
    // its own key-down.
    button->OnMessage(up);
    Drain();
    EXPECT_EQ(clicks.senders.size(), 1u);
}

TEST_F(ButtonTest, ADialogsDefaultButtonIgnoresAKeyUpWhoseKeyDownOpenedTheDialog)
{
    auto dialog = NewWindow("dialog", YPoint{200, 100});
    dialog->ShowWindow();
    YButton* ok = nullptr;
    // The key argument picks Ok as the default button, and the last pointer receives it. Empty
    // painters ask for the standard captions.
    AddOkCancelButtons(*dialog, OkCancelKey::Ok, &ok, YTextPainterPtr(), YTextPainterPtr());
    ASSERT_NE(ok, nullptr);
    ok->ClickEvent.Connect(&clicks, &Heard::OnEvent);
    // Gives the result a known start, so the check after the lone key-up cannot pass or fail on an
    // earlier value.
    dialog->SetModalResult(ModalNone);

    // The Enter key-up of the press that opened the dialog reaches it unhandled.
    RouteControlMessage(dialog.get(), MessageKeyUp, 5, 5, 0, vk::Enter);
    EXPECT_TRUE(clicks.senders.empty());
    EXPECT_EQ(dialog->GetModalResult(), ModalNone);

    // A whole press in the dialog clicks its default button, which ends it with 1.
    RouteControlMessage(dialog.get(), MessageKeyDown, 5, 5, 0, vk::Enter);
    RouteControlMessage(dialog.get(), MessageKeyUp, 5, 5, 0, vk::Enter);
    EXPECT_EQ(clicks.senders, (std::vector<void*>{ok}));  // run at once before the end
    EXPECT_EQ(dialog->GetModalResult(), ModalOk);
}

// The result 0 and the result -1 differ: 0 is a computed alpha that happens to be transparent,
// while -1 means no painting at all. A pressed strength of 0 gives -1 for a pressed button.
TEST_F(ButtonTest, AFlatButtonsOverlayFollowsItsState)
{
    YButton* button = NewButton();
    struct Case {
        uint8_t state;
        uint8_t flags;
        uint8_t strength;
        int32_t expected;
    } cases[] = {
        {DrawState(DrawStateFlag::Highlighted), YButton::ClickToggles, 255, 30},
        {DrawState(DrawStateFlag::Pressed), YButton::ClickToggles, 255, 70},
        {0, YButton::IdleOverlay, 255, 10},
        {0, YButton::ClickToggles, 255, 0},
        {DrawState(DrawStateFlag::Pressed), YButton::ClickToggles, 0, -1},
    };
    for (const Case& c : cases) {
        button->ButtonFlags = c.flags;
        button->PressedStrength = c.strength;
        EXPECT_EQ(button->OverlayAlpha(c.state, 255), c.expected) << int(c.state) << " " << int(c.flags);
    }
    // A switch that is on overlays deeply, and lightly as a press while it is held.
    button->ButtonFlags = YButton::Switchable;
    button->PressedStrength = 255;
    button->SetSwitched(true);
    EXPECT_EQ(button->OverlayAlpha(DrawState(DrawStateFlag::Pressed), 255), 230);
    // The held mark wins over the on state: the alpha drops from 230 to the 70 of an ordinary
    // press.
    button->ButtonFlags |= YButton::HeldByMouse;
    EXPECT_EQ(button->OverlayAlpha(DrawState(DrawStateFlag::Pressed), 255), 70);
    // Off again, so that the first painting below shows a button that is held but not on.
    button->SetSwitched(false);
    // Painted: a pressed flat button fills lightly in the shape colour, one that is on deeply in
    // the contrast colour; with strength 0 nothing, and its highlight is left alone.
    button->SetShowBackground(false);
    button->ButtonFlags = YButton::HeldByMouse;
    button->PressedStrength = 255;
    RecordingDrawer drawer;
    drawer.colors[StyleColor::Shape] = 0xFF202020;
    button->PaintBackground(drawer);
    auto fills = drawer.Of("FillRectangle");
    ASSERT_EQ(fills.size(), 1u);
    // 71 * 255 = 18105, and shifted right by 8 that is 70, or 0x46. It replaces the FF alpha of
    // the shape colour and keeps its 202020.
    EXPECT_EQ(fills[0].color, 0x46202020u);  // 70 through the full opacity: ((70 + 1) * 255) >> 8
    EXPECT_TRUE(button->Highlighted);
    button->ButtonFlags = YButton::Switchable;
    button->SetSwitched(true);
    // The drawer keeps what it recorded; without clearing, the earlier fill would be found again
    // and the count would be 2.
    drawer.calls.clear();
    button->PaintBackground(drawer);
    fills = drawer.Of("FillRectangle");
    ASSERT_EQ(fills.size(), 1u);
    // 231 * 255 = 58905, and shifted right by 8 that is 230, or 0xE6.
    EXPECT_EQ(fills[0].color, 0xE6FFFFFFu);  // 230 through the full opacity: ((230 + 1) * 255) >> 8
    button->SetSwitched(false);
    button->ButtonFlags = YButton::HeldByMouse;
    button->PressedStrength = 0;
    // Painting set this to true earlier, so it is reset to show that a painting with strength 0
    // does not touch it.
    button->Highlighted = false;
    drawer.calls.clear();
    button->PaintBackground(drawer);
    EXPECT_TRUE(drawer.calls.empty());
    EXPECT_FALSE(button->Highlighted);
}

// The font style, noting each control it paints and whether it painted it hovered.
class StatesSeenStyle : public standardtest::FontStyle {
public:
    ControlPaint PaintControl(YControl* control, const ControlElement& element, YDrawer& drawer) override
    {
        // Noted before the real painting, with the draw state the button was handed for this
        // paint. The pointer is kept for comparison only.
        seen.push_back({control, element.drawState});
        return FontStyle::PaintControl(control, element, drawer);
    }
    // Whether each paint of the control showed the hover, oldest first.
    std::vector<bool> HoversOf(YControl* control) const
    {
        std::vector<bool> hovers;
        for (const auto& [painted, state] : seen)
            if (painted == control)
                hovers.push_back(DrawState(state).Has(DrawStateFlag::Highlighted));
        return hovers;
    }
    std::vector<std::pair<YControl*, uint8_t>> seen;
};

// The pointer arriving over a shown button repaints it hovered; leaving it, onto the window or
// out of the window, repaints it plain again. Buttons that show nothing of the hover are not
// repainted.
TEST_F(ButtonTest, ThePointerComingAndGoingRepaintsTheButtonsHover)
{
    // The window is given this local style by address, so the last line of the test puts the
    // fixture's own style back before it goes out of scope.
    StatesSeenStyle states;
    states.font = &small;
    window->SetWindowStyle(&states);
    YButton* button = NewButton();
    window->ShowWindow();
    // Gets the first paint of the shown window done, so that it cannot be counted in the first
    // case.
    Pump();
    struct Case {
        const char* name;
        bool showsHover;  // the draw state reports the hover
        std::function<void()> leave;
    } cases[] = {
        {"onto the window", true,
         [&] {
             ControlMessage away = Message(MessagePointerMove, 200, 150);
             window->RouteMessage(away);
         }},
        {"out of the window", true, [&] { window->OnMouseLeave(); }},
        {"without a hover picture", false, [&] { window->OnMouseLeave(); }},
    };
    for (const Case& c : cases) {
        button->SetFlag(ControlFlag::ShowsHoverState, c.showsHover);
        states.seen.clear();
        ControlMessage over = Message(MessagePointerMove, 20, 10);
        window->RouteMessage(over);
        // The flag is set even when the button does not show its hover; only the repaint is left
        // out in that case.
        EXPECT_TRUE(button->TestFlag(ControlFlag::Hovered)) << c.name;
        // Painting between arrival and departure is needed to see the hovered state. With a single
        // repaint after leaving, the button would already be plain again.
        Repaint();
        c.leave();
        EXPECT_FALSE(button->TestFlag(ControlFlag::Hovered)) << c.name;
        Repaint();
        const std::vector<bool> expected = c.showsHover ? std::vector<bool>{true, false} : std::vector<bool>{};
        EXPECT_EQ(states.HoversOf(button), expected) << c.name;
    }
    window->SetWindowStyle(&fontStyle);
}

TEST_F(ButtonTest, TheAlternateContentShowsOnlyWhenItFits)
{
    YButton* button = NewButton();
    button->SetAlternateContent(MakeTextPainter("Wide text", TextLayout::SingleLineVCenter));
    button->ButtonFlags |= YButton::UseAlternateContent;
    RecordingDrawer drawer;
    drawer.fonts[StyleFont::Own] = &small;
    YTextPainterPtr alternate = button->GetContent(&drawer, 1000, 1000);
    ASSERT_EQ(alternate.GetText(), YString("Wide text"));
    int32_t w = 0, h = 0;
    // Measured with the same drawer and font that GetContent is given below, so w and h are the
    // exact limit.
    alternate->GetSize(alternate, drawer, w, h);
    // Guards the limit checks: they mean something only if the text has a real width.
    ASSERT_GT(w, 10);
    // An exact fit counts as fitting. One pixel less in either direction falls back to the normal
    // content.
    EXPECT_EQ(button->GetContent(&drawer, w, h).GetText(), YString("Wide text"));
    EXPECT_EQ(button->GetContent(&drawer, w - 1, h).GetText(), YString("Go"));
    EXPECT_EQ(button->GetContent(&drawer, w, h - 1).GetText(), YString("Go"));
    EXPECT_EQ(button->GetContent(nullptr, w, h).GetText(), YString("Go"));  // measuring
    // The state content comes before the switched one.
    button->SetSwitchedContent(MakeTextPainter("On", TextLayout::SingleLineVCenter));
    button->SetStateContent(MakeTextPainter("State", TextLayout::SingleLineVCenter));
    bool on = true;
    button->BindSwitched(BoolBinding::To(on));
    // The alternate content is still switched on, but it needs a drawer to be measured, so passing
    // null leaves the choice to the other contents.
    EXPECT_EQ(button->GetContent(nullptr, 0, 0).GetText(), YString("On"));
    bool stateFlag = true;
    button->BindState(BoolBinding::To(stateFlag));
    // Both flags are true now, and the state content wins over the switched one.
    EXPECT_EQ(button->GetContent(nullptr, 0, 0).GetText(), YString("State"));
}

TEST_F(ButtonTest, TheWindowStateKeepsTheSwitchedStateOfSwitchesOnly)
{
    YButton* plain = NewButton();
    YElement node;
    plain->SaveWindowState(node);
    EXPECT_FALSE(node.HasAttribute("switched"));

    YButton* toggle = NewButton();
    toggle->ButtonFlags |= YButton::Switchable;
    toggle->SetSwitched(true);
    YElement saved;
    EXPECT_TRUE(toggle->SaveWindowState(saved));
    EXPECT_EQ(saved.GetRequiredAttribute("switched").ToInt(), 1);
    // Switched off before loading, so the on state checked next can come only from the saved
    // element.
    toggle->SetSwitched(false);
    toggle->LoadWindowState(saved);
    EXPECT_TRUE(toggle->IsOn());

    // 5 is neither the member's switched value 2 nor its unswitched value -1, so any write by the
    // member would show.
    int32_t group = 5;
    YButton* member = NewButton();
    member->SetGroup(&group);
    member->SwitchedValue = 2;
    YElement zero;
    zero.SetAttribute("switched", YVariant(int32_t(0)));
    // A saved 0 leaves the group alone. Writing -1 here would switch off whichever other member
    // the group value stands for.
    member->LoadWindowState(zero);
    EXPECT_EQ(group, 5);
    YElement one;
    one.SetAttribute("switched", YVariant(int32_t(1)));
    // A saved 1 claims the group for this member, from 5 to 2. Group membership is enough; the
    // Switchable bit was not set.
    member->LoadWindowState(one);
    EXPECT_EQ(group, 2);
}

TEST_F(ButtonTest, ReactivateAndTriggerRunTheBaseEventsAtOnce)
{
    struct Values : YEventReceiver {
        void OnEvent(ControlEventArgs& args) { extras.push_back(args.extra); }
        std::vector<intptr_t> extras;
    } reactivated, triggered;
    YButton* button = NewButton();
    button->ReactivationEvent.Connect(&reactivated, &Values::OnEvent);
    button->TriggerEvent.Connect(&triggered, &Values::OnEvent);
    // Disabled first, so that being enabled afterwards proves the inherited work of Reactivate was
    // done.
    button->SetEnabled(false);
    button->Reactivate();
    // Heard without draining: these two events run inside the call, unlike a click without a modal
    // value.
    EXPECT_EQ(reactivated.extras.size(), 1u);
    EXPECT_TRUE(button->TestFlag(ControlFlag::Enabled));  // the core's part ran first
    button->Trigger(7);
    EXPECT_EQ(triggered.extras, (std::vector<intptr_t>{7}));
}

TEST_F(ButtonTest, DialogRowsAddTheirButtonsAndDefaultButton)
{
    auto* content = new YControl(window.get(), YString("content"));
    // The control already has a layout, so the button row added next must be moved ahead of it to
    // end up at index 0.
    new YStackLayout(content, StackVertical);
    YButton* ok = nullptr;
    // Returns the Cancel button and hands Ok out through the pointer. The painter replaces the
    // face of Ok only, not its modal value, and the empty painter keeps the standard Cancel face.
    YButton* cancel = AddOkCancelButtons(*content, OkCancelKey::Cancel, &ok,
                                         MakeTextPainter("Apply", TextLayout::SingleLineVCenter), YTextPainterPtr());
    ASSERT_EQ(content->GetLayouts().GetCount(), 2);
    auto* row = dynamic_cast<YSideLayout*>(content->GetLayouts()[0]);  // moved to the front
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->controls.GetCount(), 2);
    EXPECT_EQ(row->controls[0], ok);
    EXPECT_EQ(row->controls[1], cancel);
    EXPECT_EQ(ok->ModalValue, 1);
    EXPECT_EQ(cancel->ModalValue, 2);
    EXPECT_EQ(ok->ContentHandle().GetText(), YString("Apply"));
    EXPECT_EQ(cancel->ContentHandle().GetText(), YString("Cancel"));
    EXPECT_FALSE(ok->KeyButton);
    EXPECT_TRUE(cancel->KeyButton);
    EXPECT_EQ(cancel->GetOwnFont(), StyleFont::Bold);
    EXPECT_EQ(ok->GetMinClientSize().y, 24);
    // Only the default button registers for unhandled messages; with both registered, one Enter
    // could reach either of them.
    ASSERT_EQ(window->GetControlWindow()->GetMessageReceivers().GetCount(), 1);
    EXPECT_EQ(window->GetControlWindow()->GetMessageReceivers()[0], cancel);

    auto* viewer = new YControl(window.get(), YString("viewer"));
    YButton* close = AddCloseButton(*viewer, YTextPainterPtr());
    EXPECT_EQ(close->ContentHandle().GetText(), YString("Close"));
    // This helper's button ends the window with 1, not with the 2 that the Close dialog kind
    // carries.
    EXPECT_EQ(close->ModalValue, 1);
    EXPECT_TRUE(close->KeyButton);

    // With no layout to begin with, the control is given a grid by the helper, unlike the stacked
    // content above.
    auto* bare = new YControl(window.get(), YString("bare"));
    AddDialogButton(*bare, MakeTextPainter("Process", TextLayout::SingleLineVCenter), 0, KeyButton::No);
    ASSERT_EQ(bare->GetLayouts().GetCount(), 1);
    EXPECT_NE(dynamic_cast<YGridLayout*>(bare->GetLayouts()[0]), nullptr);
}

TEST_F(ButtonTest, AClickablePanelsHelpButtonGivesThePanelHelpOfItsOwn)
{
    YClickablePanel tile(window.get(), YString("tile"), PanelHelpButton::Shown);
    // The panel creates this button itself, so the test can reach it only by its id.
    auto* help = dynamic_cast<YButton*>(tile.FindById(YString("Help")));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->ContentHandle()->GetStdIcon(), StdIcon::Help);
    EXPECT_EQ(help->Kind(), ControlKind::NoBackground);
    EXPECT_EQ(help->GetLayoutRatio().x, 0);
    ASSERT_EQ(tile.GetLayouts().GetCount(), 1);
    EXPECT_NE(dynamic_cast<YSideLayout*>(tile.GetLayouts()[0]), nullptr);
    // Neither help flag is set on the panel, so its help comes neither from being a root nor from
    // its parent.
    EXPECT_FALSE(tile.TestFlag(ControlFlag::HelpRoot));
    EXPECT_FALSE(tile.TestFlag(ControlFlag::UseParentHelp));
    // The one handler was connected by the panel while it was built; the test connects none.
    EXPECT_EQ(help->ClickEvent.GetHandlerCount(), 1);
}
