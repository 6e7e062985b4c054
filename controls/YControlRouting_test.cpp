/*
 * Sends mouse, key, focus, activation and help input into small trees of recording controls and
 * checks which control got each message and what state stayed behind. The fixtures build a window
 * with children in SetUp, after the base set-up; a test then calls Route, Key, RouteMessage or one
 * of the window's own handlers and reads message counts, flags and the focus, capture and hover
 * children. Click events are queued, so their counters move only after the global dispatcher is
 * drained. Where help would open a dialog, the tests bind callbacks that record the call instead.
 * Hover and cursor tests also give the window a native counterpart on the headless display and
 * place its pointer separately from the messages.
 */
#include <gtest/gtest.h>

#include "controls/RoutingTestHelpers.h"
#include "controls/YControl.h"
#include "controls/YControlAttachment.h"
#include "controls/help/HelpPage.h"
#include "gui/VirtualKeys.h"

namespace {

using keystate::Ctrl;
using keystate::Shift;

// The button covers x 10 to 59 and y 10 to 29, the other control x 100 to 149 on the same rows. So
// (20, 15) hits the button, (120, 15) the other control, and (5, 80) only the window.
class ClickTest : public RoutingTest {
protected:
    void SetUp() override
    {
        RoutingTest::SetUp();
        window = MakeWindow();
        button = AddChild(window, "button", 10, 10, 50, 20);
        other = AddChild(window, "other", 100, 10, 50, 20);
        clicks.Connect(button->LeftClickEvent);
    }
    // Runs the queued events before it reads the counter. The result is the running total for the
    // test, not the clicks since the last call.
    int32_t DrainClicks()
    {
        GetGlobalEventDispatcher().Drain();
        return clicks.count;
    }

    RecordingControl* window = nullptr;
    RecordingControl* button = nullptr;
    RecordingControl* other = nullptr;
    EventCounter clicks;
};

TEST_F(ClickTest, PressAndReleaseInTheActiveAreaQueueOneClick)
{
    // The press alone sets the pressed flag, the capture child and the focus; the click has to
    // wait for the release.
    Route(window, MessageLeftDown, 20, 15);
    EXPECT_TRUE(button->TestFlag(ControlFlag::LeftPressed));
    EXPECT_EQ(window->GetCaptureChild(), button);
    EXPECT_EQ(window->GetFocusedControl(), button);
    Route(window, MessageLeftUp, 22, 16);
    EXPECT_EQ(clicks.count, 0) << "queued, not run inside the routing";
    EXPECT_EQ(DrainClicks(), 1);
    EXPECT_EQ(clicks.last.sender, button);
    // The event carries the point of the release, (22, 16), not that of the press, (20, 15).
    EXPECT_EQ(clicks.last.mouse, (YPoint{22, 16}));
    EXPECT_FALSE(button->TestFlag(ControlFlag::LeftPressed));
    EXPECT_EQ(window->GetCaptureChild(), nullptr);
}

TEST_F(ClickTest, ReleaseOutsideTheActiveAreaOnlyClearsThePress)
{
    Route(window, MessageLeftDown, 20, 15);
    // The capture sends the release to the pressed control, wherever it happens.
    Route(window, MessageLeftUp, 120, 15);
    EXPECT_EQ(DrainClicks(), 0);
    EXPECT_FALSE(button->TestFlag(ControlFlag::LeftPressed));
    // The point (120, 15) lies on the other control, so a release routed by position would have
    // been counted here.
    EXPECT_EQ(other->Count(MessageLeftUp), 0);
}

TEST_F(ClickTest, ReleaseOverAControlPressedElsewhereIsNotDispatched)
{
    Route(window, MessageLeftDown, 5, 80);  // on the window itself
    window->SetCaptureChild(nullptr);       // as after a lost capture
    Route(window, MessageLeftUp, 20, 15);
    // With the capture gone the release is routed by position and finds the button. The button
    // holds no press of its own, so the message is not even dispatched to it, which is stricter
    // than just queueing no click.
    EXPECT_EQ(button->Count(MessageLeftUp), 0);
    EXPECT_EQ(DrainClicks(), 0);
}

TEST_F(ClickTest, HookHandlerThatConsumesAPressKeepsTheControlUntouched)
{
    // The hook sees the message before the window acts on it. Changing the type to -1 consumes the
    // press: Route still answers 1, but no child is pressed, focused or told.
    struct Consumer : YEventReceiver {
        void OnHook(MessageHookArgs& args)
        {
            if (args.message.type == MessageLeftDown)
                args.message.type = -1;
        }
    } consumer;
    window->MessageHookEvent.Connect(&consumer, &Consumer::OnHook);
    EXPECT_EQ(Route(window, MessageLeftDown, 20, 15), 1);
    EXPECT_FALSE(button->TestFlag(ControlFlag::LeftPressed));
    EXPECT_EQ(window->GetFocusedControl(), nullptr);
    EXPECT_EQ(button->Count(MessageLeftDown), 0);
}

TEST_F(ClickTest, PressesStopAtTheLevelThatReceivesThem)
{
    // The position is relative to the button, so in the window the inner control covers 15 to 24
    // both ways. The point (17, 17) is over it, while (12, 12) is over the button alone.
    RecordingControl* inner = AddChild(button, "inner", 5, 5, 10, 10);
    // The deepest control answers the right press, so no parent dispatches it.
    EXPECT_EQ(Route(window, MessageRightDown, 17, 17), 1);
    EXPECT_EQ(inner->Count(MessageRightDown), 1);
    EXPECT_EQ(button->Count(MessageRightDown), 0);
    EXPECT_EQ(window->Count(MessageRightDown), 0);
    // Each right press is paired with its release, so the next one starts with no button held.
    Route(window, MessageRightUp, 17, 17);

    // With InputOverride the inner control passes the press on to the level above.
    inner->SetFlag(ControlFlag::InputOverride, true);
    Route(window, MessageRightDown, 17, 17);
    // The counts add up over the test: the inner control has had both right presses, the button
    // only the one that was passed on.
    EXPECT_EQ(inner->Count(MessageRightDown), 2);
    EXPECT_EQ(button->Count(MessageRightDown), 1);
    Route(window, MessageRightUp, 17, 17);

    // A left press stops at the deepest level too while the window moves from drag areas only.
    EXPECT_EQ(Route(window, MessageLeftDown, 12, 12), 1);
    // At (12, 12) the button is the deepest control, and the window behind it must see nothing of
    // the press.
    EXPECT_EQ(window->Count(MessageLeftDown), 0);
}

TEST_F(ClickTest, DisabledControlsAreSkippedByTheMouse)
{
    RecordingControl* cover = AddChild(window, "cover", 10, 10, 50, 20);  // on top of the button
    // The cover has the same rectangle as the button, so every point over the button is over the
    // cover too, and only its disabled state lets the press through.
    cover->SetEnabled(false);
    Route(window, MessageLeftDown, 20, 15);
    EXPECT_EQ(cover->Count(MessageLeftDown), 0);
    EXPECT_EQ(button->Count(MessageLeftDown), 1) << "the control below takes the press";
    Route(window, MessageLeftUp, 20, 15);
    button->SetEnabled(false);
    Route(window, MessageLeftDown, 20, 15);
    // The count covers both presses: 1 shows that the first, taken by the button, did not come up
    // to the window as well.
    EXPECT_EQ(window->Count(MessageLeftDown), 1) << "with nothing enabled below, the parent takes it";
}

// ----- focus ---------------------------------------------------------------------------------

class FocusTest : public RoutingTest {
protected:
    void SetUp() override
    {
        RoutingTest::SetUp();
        window = MakeWindow();
        a = AddChild(window, "a", 0, 0, 20, 20);
        group = AddChild(window, "group", 30, 0, 60, 20);
        // The group is no Tab stop itself but its children are, so the ring runs a, b, c, d.
        group->SetFlag(ControlFlag::tabstop, false);
        b = AddChild(group, "b", 0, 0, 20, 20);
        c = AddChild(group, "c", 30, 0, 20, 20);
        d = AddChild(window, "d", 100, 0, 20, 20);
    }
    RecordingControl* window = nullptr;
    RecordingControl *a = nullptr, *group = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
};

TEST_F(FocusTest, TabWalksTheRingInTreeOrderAndWraps)
{
    // Nothing has the focus at first, so the first Tab goes to the start of the ring and the fifth
    // shows the wrap from d back to a.
    std::vector<YControl*> order;
    for (int32_t i = 0; i < 5; ++i) {
        Key(window, vk::Tab);
        order.push_back(window->GetFocusedControl());
    }
    EXPECT_EQ(order, (std::vector<YControl*>{a, b, c, d, a}));
    EXPECT_EQ(window->GetFocusChild(), a);
    Key(window, vk::Tab, Shift);
    EXPECT_EQ(window->GetFocusedControl(), d);
    Key(window, vk::Tab, Shift);
    EXPECT_EQ(window->GetFocusedControl(), c);
    // GetFocusedControl gives the deepest control, GetFocusChild only the next step on the way to
    // it. For c in the group the window's step is the group, and the group's step is c.
    EXPECT_EQ(window->GetFocusChild(), group);
    EXPECT_EQ(group->GetFocusChild(), c);
    // Focus messages reach the controls that lose and gain the focus.
    EXPECT_EQ(d->Count(MessageFocusLost), 2);
    // The focus came to c twice, with the third Tab and with the last Shift+Tab. In the same way d
    // lost it twice, on the wrap to a and on the step back to c.
    EXPECT_GE(c->Count(MessageFocusGained), 2);
}

TEST_F(FocusTest, DisabledAndHiddenControlsAreSkippedOnAShownWindow)
{
    GiveNativeWindow(window);
    b->SetEnabled(false);
    c->SetFlag(ControlFlag::Visible, false);
    Key(window, vk::Tab);
    EXPECT_EQ(window->GetFocusedControl(), a);
    Key(window, vk::Tab);
    EXPECT_EQ(window->GetFocusedControl(), d);
    // With b disabled and c hidden the ring is just a and d, so Right from d wraps to a and Left
    // from a wraps to d.
    Key(window, vk::Right);  // the Right arrow moves on as well
    EXPECT_EQ(window->GetFocusedControl(), a);
    Key(window, vk::Left);  // and Left goes back
    EXPECT_EQ(window->GetFocusedControl(), d);
}

TEST_F(FocusTest, TheOnlyFocusableControlKeepsTheFocus)
{
    a->SetEnabled(false);
    b->SetEnabled(false);
    c->SetEnabled(false);
    Key(window, vk::Tab);
    EXPECT_EQ(window->GetFocusedControl(), d);
    // The search comes round to the control it started from; the focus stays there instead of
    // being cleared.
    Key(window, vk::Tab);
    EXPECT_EQ(window->GetFocusedControl(), d);
}

// A control that loses the focus by being disabled (itself or a container of it) leaves its
// window's focus nowhere, so the next key reaches no other control; enabled again, it gets the
// focus back unless the user moved the focus meanwhile.
TEST_F(FocusTest, ADisabledControlLeavesTheFocusNowhereAndGetsItBackWhenEnabled)
{
    struct Case {
        const char* name;
        bool disableGroup;  // else the control itself
        bool tabMeanwhile;
        const char* focusedAfter;
    } cases[] = {
        {"the control itself", false, false, "b"},
        {"its container", true, false, "b"},
        {"the focus moved meanwhile", false, true, "a"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        // The cases share one tree, and the last one ends with the focus on another control, so
        // each case first puts it back on b.
        b->SetFocus();
        ASSERT_EQ(window->GetFocusedControl(), b);
        // Message counts grow from case to case, so each case compares against the count it
        // started with.
        const int32_t lost = b->Count(MessageFocusLost);
        YControl* disabled = t.disableGroup ? static_cast<YControl*>(group) : b;
        disabled->SetEnabled(false);
        EXPECT_EQ(window->GetFocusedControl(), nullptr);
        EXPECT_EQ(b->Count(MessageFocusLost), lost + 1);
        // In the ring c and d come after b. Had the focus slipped on to one of them when b was
        // disabled, Enter would raise its key count.
        const int32_t keysAtC = c->Count(MessageKeyDown), keysAtD = d->Count(MessageKeyDown);
        Key(window, vk::Enter);
        EXPECT_EQ(c->Count(MessageKeyDown), keysAtC) << "Enter reaches no other control";
        EXPECT_EQ(d->Count(MessageKeyDown), keysAtD);
        if (t.tabMeanwhile) {
            // From a focus that is nowhere, Tab starts at the beginning of the ring, at a.
            Key(window, vk::Tab);
            ASSERT_EQ(window->GetFocusedControl(), a);
        }
        disabled->SetEnabled(true);
        // In the third case the focus is already on a, and enabling b again must not take it away
        // from there.
        EXPECT_EQ(window->GetFocusedControl()->GetId(), GuiText(t.focusedAfter));
    }
}

// A control of a collapsed container that lies outside the collapsed strip is folded away: no
// Tab stop until the container opens again.
TEST_F(FocusTest, ControlsFoldedAwayByACollapsedContainerAreNoTabStops)
{
    GiveNativeWindow(window);
    group->SetCollapsedSize(YPoint{0, 10});
    group->SetCollapsed(true);
    std::vector<YControl*> order;
    for (int32_t i = 0; i < 3; ++i) {
        Key(window, vk::Tab);
        order.push_back(window->GetFocusedControl());
    }
    // While the group is collapsed the ring is only a and d, so the third Tab is back at a.
    EXPECT_EQ(order, (std::vector<YControl*>{a, d, a}));
    group->SetCollapsed(false);
    order.clear();
    for (int32_t i = 0; i < 3; ++i) {
        Key(window, vk::Tab);
        order.push_back(window->GetFocusedControl());
    }
    // The first loop ended on a, so after the group opens the next three Tabs go on from there
    // through b, c and d.
    EXPECT_EQ(order, (std::vector<YControl*>{b, c, d}));
}

// ----- keys ----------------------------------------------------------------------------------

class KeyTest : public RoutingTest {
protected:
    void SetUp() override
    {
        RoutingTest::SetUp();
        window = MakeWindow();
        field = AddChild(window, "field", 10, 10, 50, 20);
        // Key messages are sent to the window in these tests; the focus decides that the field is
        // the one to receive them.
        field->SetFocus();
    }
    RecordingControl* window = nullptr;
    RecordingControl* field = nullptr;
};

TEST_F(KeyTest, KeysGoToTheFocusedControl)
{
    Route(window, MessageCharacter);
    // The message was handed to the window, yet only the field records it: routing follows the
    // focus, and the window does not count what it passes down.
    EXPECT_EQ(field->Count(MessageCharacter), 1);
    EXPECT_EQ(window->Count(MessageCharacter), 0);
}

TEST_F(KeyTest, ShortcutsRunOnKeyDownAndSwallowTheirKeyUp)
{
    int32_t runs = 0;
    int32_t preRuns = 0;
    // The S binding leaves both switches off, the P binding sets both. So S needs exactly Ctrl,
    // while P also runs with further modifiers held and goes ahead of the focused control.
    // Ctrl+Shift runs P but not S; Shift alone runs neither, as Ctrl is missing.
    window->AddShortcut(ControlShortcut{'S', Ctrl, false, false, [&](YControl&) { ++runs; }});
    window->AddShortcut(ControlShortcut{'P', Ctrl, true, true, [&](YControl&) { ++preRuns; }});
    struct Case {
        int32_t key;
        uint8_t keyState;
        int32_t runs, preRuns;
    } cases[] = {
        {'S', Ctrl, 1, 0},  {'S', Ctrl | Shift, 0, 0},  // exact match asked
        {'S', 0, 0, 0},     {'P', Ctrl | Shift, 0, 1},  // a subset match: Ctrl held is enough
        {'P', Shift, 0, 0},
    };
    for (const Case& c : cases) {
        // The expected numbers are for a single key press, so both counters start again at zero
        // for each case.
        runs = preRuns = 0;
        int32_t answer = Key(window, c.key, c.keyState);
        EXPECT_EQ(runs, c.runs) << c.key << " " << int(c.keyState);
        EXPECT_EQ(preRuns, c.preRuns) << c.key << " " << int(c.keyState);
        // A key that runs a shortcut is answered with a non-zero value, and a key that runs none
        // with 0, so the caller can tell whether it was used.
        EXPECT_EQ(answer != 0, c.runs + c.preRuns > 0);
    }
    // The pre-filter binding is matched before the focused control sees the key.
    int32_t fieldKeys = field->Count(MessageKeyDown);
    Key(window, 'P', Ctrl);
    EXPECT_EQ(field->Count(MessageKeyDown), fieldKeys);
    // The key-up of a bound combination is answered as well, so it does not travel on alone.
    // Ctrl+Q is bound to nothing and gets 0.
    EXPECT_EQ(Route(window, MessageKeyUp, 0, 0, Ctrl, 'S'), 1);
    EXPECT_EQ(Route(window, MessageKeyUp, 0, 0, Ctrl, 'Q'), 0);
}

TEST_F(KeyTest, HelpKeysShowTheHelpOfTheDeepestControlUnderTheMouse)
{
    // A static vector can be used in the lambda without a capture. It outlives the test, so it is
    // cleared first in case the test runs again in the same process.
    static std::vector<std::string> shown;
    shown.clear();
    ControlDialogs dialogs;
    dialogs.showHelpWindow = [](YControl* w, const YString&, const YString& page, bool) {
        shown.push_back(w->GetId().ToUTF8StdString() + ": " + page.ToUTF8StdString());
        return HelpWindowAnswer::Closed;
    };
    BindControlDialogs(dialogs);
    RecordingControl* knob = AddChild(window, "knob", 100, 10, 50, 20);
    knob->SetHelpText(YString("Turns the gain."));
    knob->SetEnabled(false);  // help is found under disabled controls too
    struct Case {
        int32_t key;
        uint8_t keyState;
        bool shows;
    } cases[] = {
        {vk::F1, 0, true}, {vk::F1, Shift, true}, {vk::H, Ctrl, true}, {vk::H, 0, false}, {vk::H, Shift, false}};
    for (const Case& c : cases) {
        shown.clear();
        // The message carries the mouse position (110, 15), which is over the knob, while the
        // focus is still on the field: help follows the mouse, not the focus.
        Route(window, MessageKeyDown, 110, 15, c.keyState, c.key);
        // This has to stop the test on failure, because the checks below read the first element,
        // which does not exist when nothing was shown.
        ASSERT_EQ(shown.size(), c.shows ? 1u : 0u) << c.key << " " << int(c.keyState);
        if (c.shows) {
            // The callback is given the window as its control, although the page holds the text of
            // the knob.
            EXPECT_NE(shown[0].find("window: "), std::string::npos);
            EXPECT_NE(shown[0].find("<p><s/>Turns the gain."), std::string::npos);
        }
    }
    // Over a control without help nothing is shown (no "Sorry" page from a key).
    shown.clear();
    Route(window, MessageKeyDown, 15, 15, 0, 0x70);
    EXPECT_TRUE(shown.empty());
}

// A window that counts close questions and dismissals. Dismiss is only counted and closes nothing,
// so one object can take several Escape keys in a row, and allowClose sets the answer to the
// question.
class ClosingWindow : public RecordingControl {
public:
    using RecordingControl::RecordingControl;
    bool QueryClose() override
    {
        ++queries;
        return allowClose;
    }
    void Dismiss() override { ++dismissals; }
    int32_t queries = 0;
    int32_t dismissals = 0;
    bool allowClose = true;
};

TEST_F(RoutingTest, EscapeCancelsADragBeforeItClosesTheWindow)
{
    auto* window = new ClosingWindow(root.get(), YString("dialog"));
    windows.push_back(window);
    window->SetSize(YPoint{100, 100});
    // Rectangle bounds are inclusive, so a size of 100 runs from 0 to 99.
    window->SetVisibleArea(YRect{0, 0, 99, 99});
    RecordingControl* source = AddChild(window, "source", 0, 0, 20, 20);
    source->StartDragDrop(YString("payload"));
    EXPECT_EQ(Key(window, vk::Escape), 1);
    // The first Escape is spent on the drag. The source hears of a refused finish with the window
    // as target, and the window is not dismissed.
    EXPECT_EQ(source->calls, (std::vector<std::string>{"DragFinished refused"}));
    EXPECT_EQ(source->finishedTarget, window);
    EXPECT_EQ(source->lastPoint, (YPoint{0, 0}));
    EXPECT_FALSE(source->IsDragging());
    EXPECT_EQ(window->dismissals, 0);

    // With no drag left, the same key goes on to the close: first the question, then the
    // dismissal.
    EXPECT_EQ(Key(window, vk::Escape), 1);
    EXPECT_EQ(window->queries, 1);
    EXPECT_EQ(window->dismissals, 1);
    // When the window refuses, it is still asked, which makes two queries, but the dismissals stay
    // at 1.
    window->allowClose = false;
    Key(window, vk::Escape);
    EXPECT_EQ(window->dismissals, 1);
    window->SetFlag(ControlFlag::closeonescape, false);
    EXPECT_EQ(Key(window, vk::Escape), 0);
    // Still 2 from the step before: with closeonescape off the window is not even asked, and the
    // key goes unanswered.
    EXPECT_EQ(window->queries, 2);
}

TEST_F(RoutingTest, RightReleaseOpensTheHelpMenuOnlyWithoutAHandler)
{
    static std::vector<YControl*> menus;
    menus.clear();
    ControlDialogs dialogs;
    dialogs.openHelpContextMenu = [](YControl* control, HelpMenuChoice) { menus.push_back(control); };
    BindControlDialogs(dialogs);
    RecordingControl* window = MakeWindow();
    RecordingControl* helped = AddChild(window, "helped", 0, 0, 20, 20);
    // This control has no help text, so the right click over it must open no menu.
    AddChild(window, "silent", 30, 0, 20, 20);
    helped->SetHelpText(YString("Help."));
    Route(window, MessageRightDown, 5, 5);
    Route(window, MessageRightUp, 5, 5);
    Route(window, MessageRightDown, 35, 5);
    Route(window, MessageRightUp, 35, 5);
    EXPECT_EQ(menus, (std::vector<YControl*>{helped}));
    EventCounter rightClicks;
    // The connected handler is the only change from the first click on this control, so it alone
    // keeps the menu from opening a second time.
    rightClicks.Connect(helped->RightClickEvent);
    Route(window, MessageRightDown, 5, 5);
    Route(window, MessageRightUp, 5, 5);
    EXPECT_EQ(menus.size(), 1u);
    // Right clicks are queued like left ones, so the counter is read only after the drain.
    GetGlobalEventDispatcher().Drain();
    EXPECT_EQ(rightClicks.count, 1);
}

// ----- hover, capture and the cursor on a native window --------------------------------------

class HoverTest : public RoutingTest {
protected:
    void SetUp() override
    {
        RoutingTest::SetUp();
        window = MakeWindow();
        GiveNativeWindow(window);
        left = AddChild(window, "left", 0, 0, 50, 50);
        right = AddChild(window, "right", 100, 0, 50, 50);
    }
    // Finds the headless window by its native handle on each call. The result of the search is
    // dereferenced, so this may be called only while the window has its native counterpart, which
    // SetUp provides.
    const platform::HeadlessDisplay::Window& Native()
    {
        return *Display().FindWindow(platform::NativeWindow(system->GetNativeHandle(window)));
    }
    RecordingControl* window = nullptr;
    RecordingControl* left = nullptr;
    RecordingControl* right = nullptr;
};

TEST_F(HoverTest, MovesEnterAndLeaveControls)
{
    // PointAt places the pointer of the display and Route delivers the message about it. They are
    // separate steps, and some tests below use one without the other.
    PointAt(window, 10, 10);
    Route(window, MessagePointerMove, 10, 10);
    EXPECT_TRUE(window->TestFlag(ControlFlag::Hovered));
    EXPECT_TRUE(left->TestFlag(ControlFlag::Hovered));
    EXPECT_EQ(window->GetHoverChild(), left);
    EXPECT_EQ(left->Count(MessageMouseEntered), 1);
    EXPECT_TRUE(Native().trackingLeave);

    PointAt(window, 110, 10);
    Route(window, MessagePointerMove, 110, 10);
    EXPECT_FALSE(left->TestFlag(ControlFlag::Hovered));
    EXPECT_EQ(left->Count(MessageMouseLeft), 1);
    EXPECT_EQ(window->GetHoverChild(), right);

    // Leaving the window clears the whole hover chain, from the window down to the right control,
    // which gets its own leave message.
    window->OnMouseLeave();
    EXPECT_FALSE(window->TestFlag(ControlFlag::Hovered));
    EXPECT_FALSE(right->TestFlag(ControlFlag::Hovered));
    EXPECT_EQ(window->GetHoverChild(), nullptr);
    EXPECT_EQ(right->Count(MessageMouseLeft), 1);
}

TEST_F(HoverTest, APressTakesTheCaptureUntilTheRelease)
{
    PointAt(window, 10, 10);
    Route(window, MessageLeftDown, 10, 10);
    EXPECT_NE(Display().GetCapture(), platform::NativeWindow(0));
    // While captured, moves over the other control do not change the hover.
    Route(window, MessagePointerMove, 110, 10);
    // The point (110, 10) is over the right control, but the left one holds the capture: it gets
    // the move and stays the hover child.
    EXPECT_EQ(window->GetHoverChild(), left);
    EXPECT_EQ(left->Count(MessagePointerMove), 1);
    EXPECT_EQ(right->Count(MessagePointerMove), 0);
    Route(window, MessageLeftUp, 110, 10);
    EXPECT_EQ(Display().GetCapture(), platform::NativeWindow(0));
    EXPECT_EQ(window->GetCaptureChild(), nullptr);

    // A lost capture resets the pressed and hover states.
    Route(window, MessageLeftDown, 10, 10);
    window->OnCaptureLost();
    EXPECT_EQ(window->GetCaptureChild(), nullptr);
    // No release follows a lost capture, so the pressed flag has to be cleared here or the control
    // would stay pressed.
    EXPECT_FALSE(left->TestFlag(ControlFlag::LeftPressed));
}

// A control whose picture shows its hover, counting the repaints it asks for.
class HoverShowingControl : public RecordingControl {
public:
    using RecordingControl::RecordingControl;
    bool ShowsHover() override { return true; }
    // Counts the request and then hands it to the base class, so repainting works as it does for
    // the other controls.
    void Invalidate() override
    {
        ++invalidations;
        RecordingControl::Invalidate();
    }
    int32_t invalidations = 0;
};

TEST_F(HoverTest, AResetPointerStateRepaintsTheHoverItClears)
{
    auto* shown = AddChild<HoverShowingControl>(window, "shown", 0, 60, 50, 30);
    shown->SetFlag(ControlFlag::ShowsHoverState, true);
    PointAt(window, 10, 70);
    Route(window, MessagePointerMove, 10, 70);
    // The rest proves nothing unless the hover was really set, so the test stops here if it was
    // not.
    ASSERT_TRUE(shown->TestFlag(ControlFlag::Hovered));
    // The pointer has gone before any move says so; the hover chain is cleared without a leave.
    PointAt(window, 300, 300);
    // Taking the hover may have asked for repaints of its own. Starting from zero leaves only
    // those caused by the lost capture.
    shown->invalidations = 0;
    window->OnCaptureLost();
    EXPECT_FALSE(shown->TestFlag(ControlFlag::Hovered));
    EXPECT_EQ(shown->Count(MessageMouseLeft), 0);
    EXPECT_GE(shown->invalidations, 1);  // its hover look does not stay on screen
}

TEST_F(HoverTest, TheCursorFollowsTheControlAndTheDrag)
{
    left->SetFlag(ControlFlag::LinkCursor, true);
    // Needed for the link cursor: as the step further down shows, an inactive window shows the
    // arrow even over this control.
    window->SetFlag(ControlFlag::Active, true);
    PointAt(window, 10, 10);
    Route(window, MessagePointerMove, 10, 10);
    EXPECT_EQ(Native().cursorType, StdCursor::Link);
    PointAt(window, 110, 10);
    Route(window, MessagePointerMove, 110, 10);
    EXPECT_EQ(Native().cursorType, StdCursor::Arrow);
    // An inactive window shows the arrow.
    window->SetFlag(ControlFlag::Active, false);
    PointAt(window, 10, 10);
    Route(window, MessagePointerMove, 10, 10);
    EXPECT_EQ(Native().cursorType, StdCursor::Arrow);
    // During a drag the control under the mouse shows whether it takes the drop.
    right->StartDragDrop(YString("x"));
    Route(window, MessagePointerMove, 12, 10);
    EXPECT_EQ(Native().cursorType, StdCursor::DropRefused);
    left->acceptsDrop = true;
    // The control's new answer is looked for after another move, which asks for the cursor again.
    Route(window, MessagePointerMove, 14, 10);
    EXPECT_EQ(Native().cursorType, StdCursor::DropAccepted);
    // Ends the drag, so that none is still running when the fixture is taken down.
    right->CancelDragSilently();
}

}  // namespace

namespace {

std::vector<std::string> g_helpPages;

HelpWindowAnswer RecordHelpPage(YControl*, const YString&, const YString& page, bool)
{
    // The prelude of tag sets is the same on every composed page: keep the body.
    std::string text = page.ToUTF8StdString();
    // Only a prelude at the very start is cut off. A page without it, such as the one saying that
    // no help is defined, is recorded whole.
    if (page.Find(HelpTagSets) == 0)
        text = text.substr(size_t(HelpTagSets.Length()));
    g_helpPages.push_back(text);
    return HelpWindowAnswer::Closed;
}

class HelpPopupTest : public RoutingTest {
protected:
    void SetUp() override
    {
        RoutingTest::SetUp();
        // The list is global and keeps the pages of earlier tests, so each test starts by emptying
        // it.
        g_helpPages.clear();
        ControlDialogs dialogs;
        dialogs.showHelpWindow = &RecordHelpPage;
        BindControlDialogs(dialogs);
        window = MakeWindow();
    }
    RecordingControl* window = nullptr;
};

TEST_F(HelpPopupTest, TheSubControlsHelpIsCollectedOnceInOrder)
{
    auto* item = new YControlAttachment(YString("scale"), YTextPainterPtr(), ItemSwitch::Plain, BoolBinding());
    item->helpText = YString("Scales the window.");
    window->AddAttachment(item);
    AddChild(window, "a", 0, 0, 10, 10)->SetHelpText(YString("Gain."));
    AddChild(window, "b", 0, 0, 10, 10)->SetHelpText(YString("GAIN."));  // listed already
    RecordingControl* hidden = AddChild(window, "hidden", 0, 0, 10, 10);
    hidden->SetHelpText(YString("Hidden."));
    hidden->SetFlag(ControlFlag::Visible, false);
    // The group's own text does not appear in the expected page, but that of its child does: the
    // flag leaves out the group's help, not the controls inside it.
    RecordingControl* group = AddChild(window, "group", 0, 0, 10, 10);
    group->SetHelpText(YString("The group itself."));
    group->SetFlag(ControlFlag::HelpRoot, true);
    AddChild(group, "inner", 0, 0, 5, 5)->SetHelpText(YString("Inner."));
    ShowHelpPopup(window, false);
    ASSERT_EQ(g_helpPages.size(), 1u);
    // The attachment comes first, then the children in the order they were added, then the hint.
    // Gain appears once although two controls have it in different case, and the hidden control is
    // missing.
    EXPECT_EQ(g_helpPages[0], "<p><s/><left>Scales the window.<p><s/><left>Gain.<p><s/><left>Inner.<p/><p><i><cgreen>" +
                                  HelpHintText.ToUTF8StdString() + "</cgreen></i>");
}

TEST_F(HelpPopupTest, OnlyAHelpButtonShowsTheSorryPage)
{
    RecordingControl* plain = AddChild(window, "plain", 0, 0, 10, 10);
    ShowHelpPopup(plain, false);
    EXPECT_TRUE(g_helpPages.empty());
    // The argument makes the difference: asked with false, a control without help shows nothing;
    // asked with true, it shows the apology.
    plain->ShowHelp(true);
    EXPECT_EQ(g_helpPages, (std::vector<std::string>{"Sorry, no help is defined for this control."}));
}

TEST_F(HelpPopupTest, AControlTakingItsParentsHelpShowsBoth)
{
    window->SetHelpText(YString("The window."));
    RecordingControl* child = AddChild(window, "child", 0, 0, 10, 10);
    child->SetHelpText(YString("The child."));
    child->SetFlag(ControlFlag::UseParentHelp, true);
    ShowHelpPopup(child, false);
    ASSERT_EQ(g_helpPages.size(), 1u);
    // The later "info" (the window's) replaces the child's; the window lists its sub-controls.
    EXPECT_EQ(g_helpPages[0].substr(0, 18), "<p><s/>The window.");
    // The child's text is not lost: it comes back as an entry in the window's list of
    // sub-controls.
    EXPECT_NE(g_helpPages[0].find("<p><s/><left>The child."), std::string::npos);
}

}  // namespace

namespace {

TEST_F(KeyTest, DeactivationTellsTheFocusedControlAndClosesAPopupDialog)
{
    ControlMessage activated = Message(window, MessageActivation);
    activated.activated = true;
    window->RouteMessage(activated);
    EXPECT_TRUE(window->TestFlag(ControlFlag::Active));
    // The activation time is non-zero while the window is active and goes back to 0 when it is
    // deactivated, as the end of the test checks.
    EXPECT_NE(window->GetControlWindow()->GetActivationTime(), 0u);

    class Popup : public RecordingControl {
    public:
        using RecordingControl::RecordingControl;
        void Dismiss() override { ++dismissals; }
        int32_t dismissals = 0;
    };
    auto* popup = new Popup(root.get(), YString("popup"));
    windows.push_back(popup);
    RecordingControl* inner = AddChild(popup, "inner", 0, 0, 10, 10);
    popup->SetFlag(ControlFlag::CloseOnDeactivate, true);
    popup->SetFlag(ControlFlag::IsDialog, true);
    // Built without setting its activated field, this message stands for a deactivation, unlike
    // the first one.
    ControlMessage deactivated = Message(popup, MessageActivation);
    popup->RouteMessage(deactivated);
    EXPECT_EQ(popup->dismissals, 1);
    EXPECT_EQ(inner->Count(MessageActivation), 1) << "the children hear of it too";

    int32_t lost = field->Count(MessageFocusLost);
    // The message was made for the popup, so it gets the window as its target before it is sent a
    // second time.
    deactivated.target = window;
    window->RouteMessage(deactivated);
    // SetUp gave the field the focus, so it is the one told when its window is deactivated.
    EXPECT_EQ(field->Count(MessageFocusLost), lost + 1);
    EXPECT_FALSE(window->TestFlag(ControlFlag::Active));
    EXPECT_EQ(window->GetControlWindow()->GetActivationTime(), 0u);
}

TEST_F(HoverTest, ABorderDragShowsTheEdgesCursorOutsideTheControls)
{
    window->GetControlWindow()->SetSizingEdges(1 | 4);  // the top-left corner
    window->SetFlag(ControlFlag::WindowDragging, true);
    // The point is outside the window and over no control, so the cursor can only come from the
    // edges being dragged. Two edges together give the Size cursor, a single one a two-way arrow:
    // up and down for 8, left and right for 2.
    PointAt(window, -5, -5);
    window->UpdateCursorAtMouse();
    EXPECT_EQ(Native().cursorType, StdCursor::Size);
    window->GetControlWindow()->SetSizingEdges(8);
    window->UpdateCursorAtMouse();
    EXPECT_EQ(Native().cursorType, StdCursor::ArrowUpDown);
    window->GetControlWindow()->SetSizingEdges(2);
    window->UpdateCursorAtMouse();
    EXPECT_EQ(Native().cursorType, StdCursor::ArrowLeftRight);
    window->SetFlag(ControlFlag::WindowDragging, false);
    window->GetControlWindow()->SetSizingEdges(0);
}

}  // namespace

namespace {

TEST_F(HoverTest, TheWindowSystemsHoverUpdateReachesTheDeepestControl)
{
    RecordingControl* inner = AddChild(right, "inner", 10, 10, 20, 20);
    PointAt(window, 115, 15);
    // UpdateHover takes no point and gets no move message; it works from where the pointer is. In
    // the window the inner control covers x 110 to 129 and y 10 to 29, so (115, 15) is over it.
    window->UpdateHover();
    EXPECT_TRUE(right->TestFlag(ControlFlag::Hovered));
    EXPECT_TRUE(inner->TestFlag(ControlFlag::Hovered));
    EXPECT_EQ(right->GetHoverChild(), inner);
    PointAt(window, 10, 10);
    window->UpdateHover();
    // Moving to another branch of the tree clears the hover on every level of the old one, the
    // inner control as well as its parent.
    EXPECT_FALSE(inner->TestFlag(ControlFlag::Hovered));
    EXPECT_FALSE(right->TestFlag(ControlFlag::Hovered));
    EXPECT_TRUE(left->TestFlag(ControlFlag::Hovered));
}

}  // namespace

namespace {

TEST_F(RoutingTest, AForwardedMessageIsMovedIntoTheOtherWindow)
{
    RecordingControl* from = MakeWindow(200, 100, "from");
    RecordingControl* to = MakeWindow(200, 100, "to");
    to->SetPosition(YPoint{400, 150});
    GiveNativeWindow(from);
    GiveNativeWindow(to);
    // The target fills its whole window, so the forwarded point lands on it wherever in the window
    // it falls.
    RecordingControl* target = AddChild(to, "target", 0, 0, 200, 100);
    // Starts at a point the test does not expect, so a message that never arrives fails the check
    // as well.
    YPoint seen{-1, -1};
    target->onMessage = [&](ControlMessage& message) { seen = YPoint{message.x, message.y}; };
    // The x of 350 is beyond the sending window's width of 200, so the point is outside that
    // window but inside the other one.
    ControlMessage move = Message(from, MessagePointerMove, 350, 80);
    from->ForwardMessageTo(to, move);
    EXPECT_EQ(seen, (YPoint{50, 30})) << "(100 + 350, 100 + 80) on the screen is (50, 30) in the other window";
}

}  // namespace
