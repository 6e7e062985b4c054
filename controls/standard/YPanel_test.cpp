/*
 * Drives YPanel and YClickablePanel through their public calls and checks the flags, events and
 * colours that result. Mouse input is built by hand and given straight to OnMessage or Press, so
 * no real pointer is involved. Events are posted to a queue: a test that listens with an EventLog
 * must drain the global dispatcher before it looks at what arrived. Callbacks such as
 * ToggleCallback and ClickCallback run during the call itself and need no drain.
 */
#include "controls/standard/YPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/standard/StandardControlsTestHelpers.h"
#include "graphics/drawing/RecordingDrawer.h"

namespace {

using standardtest::StandardControlTest;

// Counts the queued control events it hears and notes their senders and positions.
struct EventLog : YEventReceiver {
    // Runs while the dispatcher drains; the sender and the position are copied out because args
    // belongs to the caller.
    void OnEvent(ControlEventArgs& args)
    {
        senders.push_back(args.sender);
        positions.push_back(args.mouse);
    }
    std::vector<void*> senders;
    std::vector<YPoint> positions;
};

// Returns a named message for the tests to keep in a variable, since OnMessage takes a non-const
// reference and a temporary would not bind to it.
ControlMessage At(int32_t type, int32_t x, int32_t y)
{
    ControlMessage message;
    message.type = type;
    message.x = x;
    message.y = y;
    return message;
}

class PanelTest : public StandardControlTest {};

}  // namespace

TEST_F(PanelTest, APanelWithoutFrameIsAHelpRootThatUsesItsParentsHelp)
{
    YPanel framed(window.get(), YString("panel"), PanelFrame::Shown);
    YPanel empty(window.get(), YString("container"), PanelFrame::None);
    EXPECT_EQ(framed.Kind(), ControlKind::Panel);
    EXPECT_FALSE(framed.TestFlag(ControlFlag::HelpRoot));
    EXPECT_FALSE(framed.TestFlag(ControlFlag::UseParentHelp));
    EXPECT_EQ(empty.Kind(), ControlKind::Empty);
    EXPECT_TRUE(empty.TestFlag(ControlFlag::HelpRoot));
    EXPECT_TRUE(empty.TestFlag(ControlFlag::UseParentHelp));
    for (YPanel* panel : {&framed, &empty})
        EXPECT_FALSE(panel->TestFlag(ControlFlag::tabstop));
    // SetDisplay changes the type and nothing else.
    empty.SetDisplay(PanelFrame::Shown);
    // The panel now has the framed kind but keeps the help flag it was built with, so it still
    // differs from one constructed with PanelFrame::Shown.
    EXPECT_EQ(empty.Kind(), ControlKind::Panel);
    EXPECT_TRUE(empty.TestFlag(ControlFlag::HelpRoot));
}

TEST_F(PanelTest, APanelAnswersItsCaptionAndPostsItsCollapse)
{
    auto* panel = new YPanel(window.get(), YString("panel"), PanelFrame::Shown);
    EXPECT_EQ(panel->HasCaption(), 0);
    panel->SetCaption(YString("Output"), CaptionKind::None);
    // CaptionKind::None does not take the caption away: with the text set, the panel answers 1.
    EXPECT_EQ(panel->HasCaption(), 1);

    EventLog log;
    panel->ChangedEvent.Connect(&log, &EventLog::OnEvent);
    panel->SetFlag(ControlFlag::collapsable, true);
    panel->ToggleCollapsed();
    EXPECT_TRUE(log.senders.empty());  // queued
    GetGlobalEventDispatcher().Drain();
    EXPECT_EQ(log.senders, (std::vector<void*>{panel}));
}

TEST_F(PanelTest, PressingAClickablePanelThatShowsItsStateTogglesItsFill)
{
    auto* tile = new YClickablePanel(window.get(), YString("tile"));
    int32_t toggles = 0;
    tile->ToggleCallback = [&] { ++toggles; };
    tile->SetFlag(ControlFlag::ShowsPressedState, true);
    // A press with setOn false flips the state, one with setOn true switches it on whatever it
    // was. The rows run on the same tile, so each starts from the state the row before left: off
    // to on, on to off, off to on, then on stays on.
    struct Step {
        bool setOn;
        bool on;
        StyleColor index;
        uint8_t opacity;
    } steps[] = {{false, true, StyleColor::Green, 55},
                 {false, false, StyleColor::Shape, 16},
                 {true, true, StyleColor::Green, 55},
                 {true, true, StyleColor::Green, 55}};
    for (const Step& step : steps) {
        tile->Press(step.setOn);
        EXPECT_EQ(tile->On, step.on);
        EXPECT_EQ(tile->FillColorIndex, step.index);
        EXPECT_EQ(tile->FillOpacity, step.opacity);
    }
    // The fourth press leaves On as it was and still calls the callback, so the count follows
    // presses and not changes of state.
    EXPECT_EQ(toggles, 4);
}

TEST_F(PanelTest, PressingAClickablePanelWithoutPressedStateCallsItsClickWithTheText)
{
    auto* tile = new YClickablePanel(window.get(), YString("tile"));
    EXPECT_FALSE(tile->TestFlag(ControlFlag::ShowsPressedState));
    EXPECT_EQ(tile->Kind(), ControlKind::NoBackground);
    EXPECT_EQ(tile->GetLayoutBorder(), (YPoint{4, 4}));
    EXPECT_TRUE(tile->TestFlag(ControlFlag::HelpRoot));
    std::vector<std::string> clicked;
    tile->ClickCallback = [&](const YString& text) { clicked.push_back(text.ToUTF8StdString()); };
    tile->Text = YString("Synth");
    ControlMessage down = At(MessageLeftDown, 5, 5);
    EXPECT_EQ(tile->OnMessage(down), 1);
    EXPECT_EQ(clicked, (std::vector<std::string>{"Synth"}));
    EXPECT_FALSE(tile->On);
    EXPECT_EQ(tile->FillColorIndex, StyleColor::Shape);
    // An opacity of 255 shows that the press left the fill alone; switching a tile off through its
    // pressed state would have set 16.
    EXPECT_EQ(tile->FillOpacity, 255);
}

TEST_F(PanelTest, AClickablePanelPostsTheReleaseOutsideItself)
{
    auto* tile = new YClickablePanel(window.get(), YString("tile"));
    tile->SetClientArea(YRect{0, 0, 49, 29});
    EventLog log;
    tile->LeftClickEvent.Connect(&log, &EventLog::OnEvent);
    tile->RightClickEvent.Connect(&log, &EventLog::OnEvent);

    // A release within the client area is handled, hence the 1, but posts neither of the two click
    // events.
    ControlMessage inside = At(MessageLeftUp, 10, 10);
    EXPECT_EQ(tile->OnMessage(inside), 1);
    GetGlobalEventDispatcher().Drain();
    EXPECT_TRUE(log.senders.empty());

    for (int32_t type : {MessageLeftUp, MessageRightUp}) {
        // Both flags are set again on each pass, so the checks below show that a release clears
        // the flag of its own button and leaves the other one set.
        tile->SetFlag(ControlFlag::LeftPressed, true);
        tile->SetFlag(ControlFlag::RightPressed, true);
        // The client area ends at x 49, so x 80 lies to the right of the tile.
        ControlMessage outside = At(type, 80, 10);
        EXPECT_EQ(tile->OnMessage(outside), 1);
        EXPECT_EQ(tile->TestFlag(ControlFlag::LeftPressed), type != MessageLeftUp);
        EXPECT_EQ(tile->TestFlag(ControlFlag::RightPressed), type != MessageRightUp);
    }
    GetGlobalEventDispatcher().Drain();
    EXPECT_EQ(log.senders, (std::vector<void*>{tile, tile}));
    EXPECT_EQ(log.positions, (std::vector<YPoint>{{80, 10}, {80, 10}}));
}

TEST_F(PanelTest, AClickablePanelsShapeColours)
{
    // An explicit colour has its alpha scaled by the Shape colour's alpha: in the second row 0x80
    // by 0x80 gives 0x40. A colour of 0 hands over to the indexed colour, scaled by the opacity
    // instead: in the third row 0xC0 by 16 gives 0x0C.
    const standardtest::ColorCase cases[] = {
        {0xFF102030, 255, 0xFF000000, 0xFFFFFFFF, 0xFF102030},
        {0x80102030, 255, 0xFF000000, 0x80FFFFFF, 0x40102030},
        {0x00000000, 16, 0xC0405060, 0x10FFFFFF, 0x0C405060},  // the index's colour: no factor S
        {0x00000000, 0, 0xFF405060, 0xFFFFFFFF, 0x00405060},   // opacity 0: no border
    };
    auto* tile = new YClickablePanel(window.get(), YString("tile"));
    tile->FillColorIndex = StyleColor::Green;
    tile->BorderColorIndex = StyleColor::Green;
    for (const standardtest::ColorCase& c : cases) {
        RecordingDrawer drawer;
        drawer.colors[StyleColor::Shape] = c.styleOne;
        drawer.colors[StyleColor::Green] = c.indexColor;
        // Fill and border get the same inputs, so one expected value serves both.
        tile->FillColor = tile->BorderColor = c.color;
        tile->FillOpacity = tile->BorderOpacity = c.opacity;
        EXPECT_EQ(tile->FillColorFor(drawer), c.expected) << std::hex << c.color;
        EXPECT_EQ(tile->BorderColorFor(drawer), c.expected) << std::hex << c.color;
    }
}
