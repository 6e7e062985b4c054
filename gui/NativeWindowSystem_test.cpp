/*
 * Exercises the window system over a headless display, with no real windows and a clock that moves
 * when a test advances it. A test injects messages into the display, or posts them to the system,
 * then runs the pump and reads what the test control recorded: its calls, routed messages and
 * paints. Native state such as rectangles, pixels, focus and cursors is read back from the display
 * itself. An injected message has no effect until the pump or a loop runs, and a timer needs both
 * the clock advanced and a pump. YRect values have inclusive right and bottom edges while
 * NativeRect values have exclusive ones, so the same area appears with two sets of numbers.
 */
#include "gui/NativeWindowSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "core/Upward.h"
#include "gui/GuiTestSupport.h"
#include "gui/StyleCursor.h"

namespace {

using platform::NativeMessage;
using platform::NativeMessageCode;
using platform::NativeRect;

// Sets the window and the code and leaves the other fields at their defaults; a test that needs a
// position, key, size or rectangle fills it in before injecting.
NativeMessage Message(platform::NativeWindow window, NativeMessageCode code)
{
    NativeMessage message;
    message.window = window;
    message.code = code;
    return message;
}

// Adds shorthand for native handles, injection and pumping to the base fixture, which supplies the
// headless system, its display, the manual clock and the windows.
class NativeWindowSystemTest : public HeadlessGuiTest {
protected:
    platform::NativeWindow Handle(TestGuiControl& control) { return system->GetNativeHandle(&control); }
    // Runs the pump until nothing is left (bounded, so a fault cannot hang the test).
    int32_t Drain()
    {
        // One pump call may stop with messages still waiting, after 1024 messages or after the
        // eleventh paint in a row, so the calls are repeated until one of them handles nothing.
        int32_t total = 0;
        for (int32_t i = 0; i < 100; ++i) {
            int32_t count = system->ProcessPendingMessages();
            total += count;
            if (count == 0)
                break;
        }
        return total;
    }
    // Queues the message as display input; the control sees it at the next pump or loop, not here.
    void Inject(TestGuiControl& control, NativeMessageCode code) { Display().Inject(Message(Handle(control), code)); }
};

// --- windows -----------------------------------------------------------------------------------

TEST_F(NativeWindowSystemTest, InitNamesTheClassesAfterTheSystemAndHeadlessRefusesGl)
{
    std::string name = system->GetPlainClassName().ToUTF8StdString();
    // Seven characters of prefix and the system's address as sixteen hexadecimal digits, padded
    // with zeros: 23 in all.
    ASSERT_EQ(name.size(), 7u + 16u);
    EXPECT_EQ(name.substr(0, 7), "YWindow");
    EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF", 7), std::string::npos);
    char digits[17];
    // Init formats its own this pointer, which is a YNativeWindowSystem. The cast to that base
    // comes before the conversion to an integer because a base part need not lie at the derived
    // object's address.
    std::snprintf(
        digits, sizeof digits, "%016llX",
        static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(static_cast<YNativeWindowSystem*>(system))));
    EXPECT_EQ(name.substr(7), digits);
    // No GL class on a headless display: GL windows take the plain class.
    EXPECT_EQ(system->GetOpenGLClassName().ToUTF8StdString(), name);
    EXPECT_EQ(system->GetType(), HeadlessWindowSystemType);
    EXPECT_EQ(system->GetSystemScale(), 1.0);
}

TEST_F(NativeWindowSystemTest, CreateAndCloseKeepTheRecordInTheControlsCell)
{
    auto window = MakeWindow({30, 40}, {200, 100});
    NativeWindowRecord* record = YNativeWindowSystem::FindRecord(window.get());
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(window->HasNativeWindow());
    // The edges are inclusive: a left edge of 30 and a width of 200 end at 229, a top of 40 and a
    // height of 100 end at 139.
    EXPECT_EQ(system->GetWindowRect(window.get()), (YRect{30, 40, 229, 139}));
    const auto* native = Display().FindWindow(record->nativeWindow);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->className, system->GetPlainClassName().ToUTF8StdString());
    // The control's own limits: a window at its minimum is one the window manager allows.
    EXPECT_EQ(native->minWidth, 16);
    EXPECT_EQ(native->maxWidth, 4000);
    // Copied before the close, because closing removes the record that holds the handle, and the
    // display is asked about it afterwards.
    platform::NativeWindow handle = record->nativeWindow;
    system->CloseNativeWindow(window.get());
    EXPECT_EQ(YNativeWindowSystem::FindRecord(window.get()), nullptr);
    EXPECT_FALSE(Display().WindowExists(handle));
    system->CloseNativeWindow(window.get());  // no record: nothing

    // An unlimited maximal size stays unlimited instead of running over.
    TestGuiControl unlimited(system);
    // With the largest 32-bit value as the limit, adding anything to it on the way to the display
    // would overflow, so the same value has to come out at the other end.
    unlimited.maximumSize = YPoint{INT32_MAX, INT32_MAX};
    system->CreateNativeWindow(&unlimited, YString("u"), {.size = YPoint{20, 20}});
    const auto* wide = Display().FindWindow(YNativeWindowSystem::FindRecord(&unlimited)->nativeWindow);
    EXPECT_EQ(wide->maxWidth, INT32_MAX);
    EXPECT_EQ(wide->maxHeight, INT32_MAX);

    TestGuiControl hosted(system);
    system->CreateNativeWindow(
        &hosted, YString("h"),
        {.position = YPoint{500, 500}, .size = YPoint{20, 20}, .inTaskBar = false, .hosted = true});
    EXPECT_EQ(system->GetWindowRect(&hosted), (YRect{0, 0, 19, 19}));  // a hosted window starts at 0, 0
}

// --- the window procedure: one message per row -------------------------------------------------

struct DispatchCase {
    // One row of the table below: the message injected, the name of the call the control must have
    // recorded, and the type it must have been routed as.
    NativeMessageCode code;
    const char* call;  // the control's call the message leads to
    int32_t type;      // the routed message type, -1 for none
};

TEST_F(NativeWindowSystemTest, EachMessageReachesItsHandler)
{
    const DispatchCase cases[] = {
        {NativeMessageCode::SetFocus, "RouteMessage", MessageActivation},
        {NativeMessageCode::KillFocus, "RouteMessage", MessageActivation},
        {NativeMessageCode::Close, "Dismiss", -1},
        {NativeMessageCode::KeyDown, "RouteMessage", MessageKeyDown},
        {NativeMessageCode::KeyUp, "RouteMessage", MessageKeyUp},
        {NativeMessageCode::Char, "RouteMessage", MessageCharacter},
        {NativeMessageCode::MouseMove, "RouteMessage", MessagePointerMove},
        {NativeMessageCode::LeftButtonDown, "RouteMessage", MessageLeftDown},
        {NativeMessageCode::LeftButtonUp, "RouteMessage", MessageLeftUp},
        {NativeMessageCode::LeftButtonDoubleClick, "RouteMessage", MessageLeftDoubleClick},
        {NativeMessageCode::RightButtonDown, "RouteMessage", MessageRightDown},
        {NativeMessageCode::RightButtonUp, "RouteMessage", MessageRightUp},
        {NativeMessageCode::RightButtonDoubleClick, "RouteMessage", MessageRightDoubleClick},
        {NativeMessageCode::MiddleButtonDown, "RouteMessage", MessageMiddleDown},
        {NativeMessageCode::MiddleButtonUp, "RouteMessage", MessageMiddleUp},
        {NativeMessageCode::MiddleButtonDoubleClick, "RouteMessage", MessageMiddleDoubleClick},
        {NativeMessageCode::MouseWheel, "RouteMessage", MessageWheel},
        {NativeMessageCode::CaptureChanged, "OnCaptureLost", -1},
        {NativeMessageCode::DropFiles, "OnDroppedFiles", -1},
        {NativeMessageCode::MouseLeave, "OnMouseLeave", -1},
        {NativeMessageCode::Size, "OnNativeResize", -1},
    };
    // A new window for each row keeps the calls and messages of one row out of the next.
    for (const DispatchCase& c : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c.code));
        auto window = MakeWindow();
        // Set by hand because an inactive window is not sent a plain pointer move, and a press on
        // it would activate it first.
        window->active = true;
        // Deliberately different from the 11, 12 put into the message, so that the checks below
        // can tell which of the two positions a routed message carries.
        window->mousePosition = YPoint{5, 6};
        NativeMessage message = Message(Handle(*window), c.code);
        // The payload is the same for all rows, whether the code uses it or not; the checks below
        // pick out the fields that matter for the routed type.
        message.x = 11;
        message.y = 12;
        message.keyState = platform::KeyStateShift;
        message.key = 0x41;
        message.character = 0xE9;
        message.wheelDelta = -120;
        message.width = 80;
        message.height = 60;
        Display().Inject(message);
        Drain();
        // At least one, not exactly one: handling a message can make the control record the same
        // call again.
        EXPECT_GE(window->CallCount(c.call), 1);
        // Rows without a routed type end here, as their effect is a direct call on the control and
        // there may be no message to look at.
        if (c.type < 0)
            continue;
        ASSERT_FALSE(window->messages.empty());
        const ControlMessage& routed = window->messages[0];
        EXPECT_EQ(routed.type, c.type);
        EXPECT_EQ(routed.target, window.get());
        if (c.type == MessageKeyDown || c.type == MessageKeyUp) {
            EXPECT_EQ(routed.key, 0x41);
        }
        if (c.type == MessageCharacter) {
            EXPECT_EQ(routed.character, 0xE9);
        }
        // The wheel is the exception among the position checks: the system reads the pointer
        // afresh, so x is the 5 set on the control and not the 11 in the message.
        if (c.type == MessageWheel) {
            EXPECT_EQ(routed.wheelDelta, -120);
            EXPECT_EQ(routed.x, 5);  // the pointer's position in the window, not the message's
        } else if (c.type <= MessagePointerMove) {
            // Chooses the rows by the numeric order of the message type constants, so a change to
            // their numbering changes which rows have their position and key state checked.
            EXPECT_EQ(routed.x, 11);
            EXPECT_EQ(routed.keyState, platform::KeyStateShift);
        }
        if (c.code == NativeMessageCode::SetFocus) {
            EXPECT_TRUE(routed.activated);
        }
        if (c.code == NativeMessageCode::KillFocus) {
            EXPECT_FALSE(routed.activated);
        }
    }
}

TEST_F(NativeWindowSystemTest, MoveSizeAndMaximiseFromTheWindowManager)
{
    auto window = MakeWindow({100, 100}, {800, 600});
    NativeMessage move = Message(Handle(*window), NativeMessageCode::Move);
    move.x = -5;
    move.y = 7;
    Display().Inject(move);
    NativeMessage maximised = Message(Handle(*window), NativeMessageCode::Size);
    // Only the kind is set, without a width or height. There is no window manager on this display,
    // so the system sizes the window itself, to the whole 1920 x 1080 work area, which gives 1919
    // and 1079 as inclusive edges.
    maximised.sizeKind = platform::SizeMaximized;
    Display().Inject(maximised);
    Drain();
    EXPECT_EQ(window->position, (YPoint{0, 0}));  // the Move, then the work area's own Move
    EXPECT_EQ(system->GetWindowRect(window.get()), (YRect{0, 0, 1919, 1079}));
    EXPECT_FALSE(system->IsWindowMaximized(window.get()));  // the framework's flag stays clear
}

TEST_F(NativeWindowSystemTest, FocusLossNamesOurOtherWindowAndSparesAFreshPopup)
{
    auto popup = MakeWindow();
    auto other = MakeWindow();
    // Marks the window as one that closes when it loses the focus, the kind that is spared a focus
    // loss arriving right after it was shown.
    popup->closesOnDeactivation = true;
    system->ShowWindow(popup.get());
    Drain();
    // Showing the window may have routed messages of its own; they are dropped so that the counts
    // below concern the focus loss alone.
    popup->messages.clear();
    clock.Advance(50);
    NativeMessage lost = Message(Handle(*popup), NativeMessageCode::KillFocus);
    lost.otherWindow = Handle(*other);
    Display().Inject(lost);
    Drain();
    EXPECT_TRUE(popup->messages.empty());  // shown 50 ms ago: survives

    // The same message now comes 50 + 100 = 150 ms after the show and is routed. The grace period
    // therefore ends somewhere after 50 ms and no later than 150 ms.
    clock.Advance(100);
    Display().Inject(lost);
    Drain();
    ASSERT_EQ(popup->messages.size(), 1u);
    EXPECT_EQ(popup->messages[0].otherWindow, other.get());

    // A handle that is not in the system's own map has no control, so the loss is still routed but
    // names no other window.
    lost.otherWindow = 0x7777;  // another program's window
    popup->messages.clear();
    Display().Inject(lost);
    Drain();
    ASSERT_EQ(popup->messages.size(), 1u);
    EXPECT_EQ(popup->messages[0].otherWindow, nullptr);
}

TEST_F(NativeWindowSystemTest, CloseAsksTheControlAndADropIsAnswered)
{
    auto window = MakeWindow();
    // The control refuses to close, so the request must stop at QueryClose and never reach
    // Dismiss.
    window->queryCloseAnswer = false;
    Inject(*window, NativeMessageCode::Close);
    Drain();
    EXPECT_EQ(window->CallCount("QueryClose"), 1);
    EXPECT_EQ(window->CallCount("Dismiss"), 0);

    NativeMessage drop = Message(Handle(*window), NativeMessageCode::DropFiles);
    // A space, a percent sign and a character of more than one byte: the paths must arrive byte
    // for byte, with nothing unescaped, split or converted.
    drop.paths = {"/tmp/a b/\xC3\xA9.txt", "/tmp/x%y"};
    window->dropAnswer = false;
    Display().Inject(drop);
    Drain();
    ASSERT_EQ(window->droppedPaths.size(), 1u);
    EXPECT_EQ(window->droppedPaths[0], (std::vector<std::string>{"/tmp/a b/\xC3\xA9.txt", "/tmp/x%y"}));
    // The control's refusal travels back to the display. The optional must hold false; an empty
    // one would mean that the drop had never been answered.
    EXPECT_EQ(Display().FindWindow(Handle(*window))->dropAccepted, std::optional<bool>(false));
}

// --- input -------------------------------------------------------------------------------------

TEST_F(NativeWindowSystemTest, ADoubleClickNoControlTakesArrivesAsAPressToo)
{
    auto window = MakeWindow();
    window->active = true;
    // An answer of 0 means that no control took the message. For a double click the system then
    // routes a plain press as well, so that a control which knows only presses does not lose every
    // second click.
    window->routeAnswers[MessageLeftDoubleClick] = 0;
    Inject(*window, NativeMessageCode::LeftButtonDoubleClick);
    Drain();
    ASSERT_EQ(window->messages.size(), 2u);
    EXPECT_EQ(window->messages[0].type, MessageLeftDoubleClick);
    EXPECT_EQ(window->messages[1].type, MessageLeftDown);
}

TEST_F(NativeWindowSystemTest, AnInactiveWindowIsActivatedByAPressOnly)
{
    auto window = MakeWindow();
    // The window was never activated: the move refreshes the hover state but is not routed. The
    // press that follows activates the window and is itself routed, so the one message recorded is
    // the press.
    Inject(*window, NativeMessageCode::MouseMove);
    Drain();
    EXPECT_TRUE(window->messages.empty());
    EXPECT_EQ(window->CallCount("UpdateHover"), 1);
    Inject(*window, NativeMessageCode::LeftButtonDown);
    Drain();
    EXPECT_EQ(window->CallCount("Activate"), 1);
    ASSERT_EQ(window->messages.size(), 1u);

    // A hosted inactive window with plug-in keyboard input off: every event is delivered, none
    // activates.
    auto hosted = std::make_unique<TestGuiControl>(system);
    system->CreateNativeWindow(hosted.get(), YString("h"),
                               {.size = YPoint{20, 20}, .inTaskBar = false, .hosted = true});
    // With this switch off a hosted window is not activated by the mouse, yet it must still react
    // to it; the move that the ordinary inactive window did not get is delivered here.
    EnablePluginKeyboardInput = false;
    Inject(*hosted, NativeMessageCode::MouseMove);
    Drain();
    EXPECT_EQ(hosted->CallCount("Activate"), 0);
    EXPECT_EQ(hosted->messages.size(), 1u);
}

TEST_F(NativeWindowSystemTest, TheClickGuardDropsClicksRightAfterAHide)
{
    auto popup = MakeWindow();
    auto window = MakeWindow();
    window->active = true;
    // Hiding a window arms the click guard, so that a click meant for the vanished popup does not
    // land on what lies beneath it.
    system->HideWindow(popup.get());
    // At 60 ms after the hide the guard still holds: it drops the press and lets the move through.
    // The next press comes at 60 + 40 = 100 ms, passes, and leaves the guard cleared.
    clock.Advance(60);
    Inject(*window, NativeMessageCode::MouseMove);
    Inject(*window, NativeMessageCode::LeftButtonDown);
    Drain();
    ASSERT_EQ(window->messages.size(), 1u);  // the move only
    EXPECT_EQ(window->messages[0].type, MessagePointerMove);
    clock.Advance(40);
    Inject(*window, NativeMessageCode::LeftButtonDown);
    Drain();
    EXPECT_EQ(window->messages.size(), 2u);
    EXPECT_FALSE(GetGuiObject()->clickGuard.set);
}

TEST_F(NativeWindowSystemTest, KeysNoControlTakesKeepAltF4AndDisabledKeyboardDoesNothing)
{
    auto window = MakeWindow();
    // Since no control takes the key, it falls through to the system's default handling, where F4
    // with Alt held asks the window to close.
    window->routeAnswers[MessageKeyDown] = 0;
    NativeMessage altF4 = Message(Handle(*window), NativeMessageCode::KeyDown);
    altF4.key = 0x73;
    altF4.keyState = platform::KeyStateAlt;
    Display().Inject(altF4);
    Drain();
    EXPECT_EQ(window->CallCount("QueryClose"), 1);

    // The first argument is the mouse, the second the keyboard. With the keyboard off the key is
    // stopped before the routing, so neither the message count nor the default close request goes
    // up.
    system->SetInputEnabled(true, false);
    Display().Inject(altF4);
    Drain();
    EXPECT_EQ(window->CallCount("QueryClose"), 1);
    EXPECT_EQ(window->messages.size(), 1u);
}

// Touch: one contact at a time, unless the case says otherwise.
struct Touch {
    NativeMessageCode code;
    // Names the contact; a gesture can span two ids, as a second tap arrives as a new contact.
    int64_t id;
    int32_t x, y;
    uint32_t advance;  // milliseconds before the message
};

// Plays the contacts in order and returns the types of all messages the window has recorded since
// it was made, so it needs a window with no earlier messages. Each contact is pumped before the
// clock moves on, so that gestures see the intended gaps in time.
std::vector<int32_t> RunTouches(NativeWindowSystemTest& test, YHeadlessWindowSystem& system,
                                platform::ManualMillisecondClock& clock, TestGuiControl& window,
                                const std::vector<Touch>& touches)
{
    for (const Touch& touch : touches) {
        clock.Advance(touch.advance);
        NativeMessage message;
        message.window = system.GetNativeHandle(&window);
        message.code = touch.code;
        message.pointerId = touch.id;
        // Everything but a lift counts as touching. A hovering pointer can therefore not be
        // expressed through this function.
        message.inContact = touch.code != NativeMessageCode::PointerUp;
        message.x = touch.x;
        message.y = touch.y;
        system.GetHeadlessDisplay().Inject(message);
        system.ProcessPendingMessages();
    }
    (void)test;
    std::vector<int32_t> types;
    for (const ControlMessage& m : window.messages)
        types.push_back(m.type);
    return types;
}

TEST_F(NativeWindowSystemTest, TouchGestures)
{
    using C = NativeMessageCode;
    struct Case {
        const char* name;
        std::vector<Touch> touches;
        std::vector<int32_t> types;
    };
    // In the double tap the second contact lands 50 + 250 = 300 ms after the first one and 10
    // pixels away, and becomes a double click. In the next case it lands after 50 + 450 = 500 ms,
    // at the very same point, and is an ordinary press. With two fingers the left press already
    // sent is closed by a left release before the right button's pair begins, so no button is left
    // down.
    const Case cases[] = {
        {"double tap",
         {{C::PointerDown, 1, 10, 10, 0},
          {C::PointerUp, 1, 10, 10, 50},
          {C::PointerDown, 2, 20, 10, 250},
          {C::PointerUp, 2, 20, 10, 50}},
         {MessageLeftDown, MessageLeftUp, MessageLeftDoubleClick, MessageLeftUp}},
        {"taps too far apart in time",
         {{C::PointerDown, 1, 10, 10, 0}, {C::PointerUp, 1, 10, 10, 50}, {C::PointerDown, 2, 10, 10, 450}},
         {MessageLeftDown, MessageLeftUp, MessageLeftDown}},
        {"two fingers make a right click",
         {{C::PointerDown, 1, 10, 10, 0},
          {C::PointerDown, 2, 110, 10, 150},
          {C::PointerUp, 2, 110, 10, 10},
          {C::PointerUp, 1, 10, 10, 10}},
         {MessageLeftDown, MessageLeftUp, MessageRightDown, MessageRightUp}},
        {"a hovering pen sends nothing", {{C::PointerUpdate, 1, 10, 10, 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = MakeWindow();
        std::vector<Touch> touches = c.touches;
        // This case needs a pointer update that is out of contact, which RunTouches does not
        // produce, so the message is built here and the touches in its row are not used.
        if (std::string(c.name) == "a hovering pen sends nothing") {
            NativeMessage hover;
            hover.window = Handle(*window);
            hover.code = C::PointerUpdate;
            hover.inContact = false;
            Display().Inject(hover);
            Drain();
            EXPECT_TRUE(window->messages.empty());
            continue;
        }
        EXPECT_EQ(RunTouches(*this, *system, clock, *window, touches), c.types);
        clock.Advance(1000);
    }
}

TEST_F(NativeWindowSystemTest, ASixteenthContactFreesEverySlot)
{
    auto window = MakeWindow();
    // Contacts go down and are never lifted, so the fifteen slots fill up. The sixteenth finds
    // none free: all slots are emptied and it takes the first.
    for (int64_t id = 1; id <= 16; ++id) {
        NativeMessage down = Message(Handle(*window), NativeMessageCode::PointerDown);
        down.pointerId = id;
        down.inContact = true;
        // The contacts are 200 pixels and 500 ms apart, too far for a double tap or a two-finger
        // click to get in the way.
        down.x = int32_t(id) * 200;  // far apart: no gestures
        Display().Inject(down);
        clock.Advance(500);
    }
    Drain();
    NativeWindowRecord* record = YNativeWindowSystem::FindRecord(window.get());
    // Slot 0 holds the newest contact and the other fourteen are back at -1, the mark of a free
    // slot.
    EXPECT_EQ(record->pointerIds[0], 16);
    for (int32_t i = 1; i < TouchSlotCount; ++i)
        EXPECT_EQ(record->pointerIds[i], -1);
    // The routed message counts touch points from one, so the contact in slot 0 is reported as 1.
    EXPECT_EQ(window->messages.back().touchPoint, 1);
}

// --- the pump and the loops --------------------------------------------------------------------

TEST_F(NativeWindowSystemTest, ThePumpStopsAt1024MessagesAndLosesNone)
{
    auto window = MakeWindow();
    window->active = true;
    // The messages and paints left from making the window go first; otherwise they would use up
    // part of the 1024.
    Drain();
    window->messages.clear();
    for (int i = 0; i < 2000; ++i)
        Inject(*window, NativeMessageCode::MouseMove);
    // Input is retrieved before paints, so the paint that the moves ask for cannot come among the
    // first 1024 messages. It waits until the remaining 976 moves are gone, and as invalid
    // rectangles merge, a single paint serves them all.
    EXPECT_EQ(system->ProcessPendingMessages(), 1024);
    // Each move invalidated the window: 976 moves and one paint.
    EXPECT_EQ(system->ProcessPendingMessages(), 977);
    EXPECT_EQ(window->messages.size(), 2000u);
}

TEST_F(NativeWindowSystemTest, ThePumpStopsAfterTheEleventhPaintInARow)
{
    std::vector<std::unique_ptr<TestGuiControl>> windows;
    for (int i = 0; i < 20; ++i)
        windows.push_back(MakeWindow());
    for (auto& window : windows)
        system->InvalidateWindowRect(window.get(), std::nullopt);
    // Each of the twenty windows waits for one paint and no input comes between them. The pump
    // returns after eleven, so that a steady stream of paints cannot hold its caller; the Drain
    // that follows paints the other nine.
    EXPECT_EQ(system->ProcessPendingMessages(), 11);

    Drain();
    // Lowering the counter turns the pump off: the call returns 0 although a move is waiting. The
    // count is raised again at the end so that the change does not outlast the test.
    ChangeMessageProcessingCounter(-1);
    Inject(*windows[0], NativeMessageCode::MouseMove);
    EXPECT_EQ(system->ProcessPendingMessages(), 0);
    ChangeMessageProcessingCounter(1);
}

TEST_F(NativeWindowSystemTest, RetrievalOrderPostedThenInputThenPaintThenTimers)
{
    auto window = MakeWindow();
    window->active = true;
    Drain();
    std::vector<std::string> order;
    // The sources are made ready in the reverse of the expected order: timer, paint, input, posted
    // message. The result can then come only from the retrieval order and not from the order of
    // arrival.
    system->StartTimer(0, 5, 10, [&order] { order.push_back("timer"); });
    clock.Advance(10);
    system->InvalidateWindowRect(window.get(), std::nullopt);
    Inject(*window, NativeMessageCode::MouseMove);
    // Posting is allowed from any thread. The join makes certain that the message is in the queue
    // before the pump starts.
    std::thread([this, &window] { system->PostMessage(Message(Handle(*window), NativeMessageCode::KeyDown)); }).join();
    window->onRoute = [&order](TestGuiControl&, const ControlMessage& m) {
        order.push_back(m.type == MessageKeyDown ? "posted" : "input");
    };
    // A paint is not routed and so leaves no entry in the order; that it ran is read from the
    // paint counter instead.
    int32_t paintsBefore = window->paints;
    system->ProcessPendingMessages();
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], "posted");
    EXPECT_EQ(order[1], "input");
    EXPECT_EQ(order[2], "timer");  // after the paint, which the control does not route
    EXPECT_EQ(window->paints, paintsBefore + 1);
}

TEST_F(NativeWindowSystemTest, TheModalLoopEndsOnItsResultAndTakesTheQuitMessage)
{
    auto window = MakeWindow();
    window->active = true;
    // The loop blocks this thread, so the call that ends it has to come from a message handled
    // inside it. The key is therefore queued before the loop starts.
    window->onRoute = [this](TestGuiControl& control, const ControlMessage&) {
        system->EndModalLoop(&control, 1);
        system->EndModalLoop(&control, 2);  // a second end changes nothing
    };
    Inject(*window, NativeMessageCode::KeyDown);
    system->RunModalLoop(window.get());
    EXPECT_EQ(window->modalResult, 1);

    auto second = MakeWindow();
    // The quit is posted before the modal loop begins. The loop takes it and returns with the
    // result still 0, because nobody called EndModalLoop.
    system->QuitMessageLoop();
    system->RunModalLoop(second.get());
    EXPECT_EQ(second->modalResult, 0);  // ended by the quit message, which it consumed
    // The main loop does not see that quit message: it dispatches until its own.
    window->messages.clear();
    // If the quit above were still pending, the main loop would end without dispatching the key,
    // and the count of routed messages below would be 0 instead of 1.
    window->onRoute = [this](TestGuiControl&, const ControlMessage&) { system->QuitMessageLoop(); };
    Inject(*window, NativeMessageCode::KeyDown);
    system->RunMessageLoop();
    EXPECT_EQ(window->messages.size(), 1u);
    EXPECT_EQ(Display().GetEndlessWaits(), 0);
}

TEST_F(NativeWindowSystemTest, AWakeLeftFromAnEndedLoopDoesNotEndTheNextOne)
{
    auto window = MakeWindow();
    window->active = true;
    window->onRoute = [this](TestGuiControl& control, const ControlMessage&) { system->EndModalLoop(&control, 1); };
    Inject(*window, NativeMessageCode::KeyDown);
    system->RunModalLoop(window.get());
    ASSERT_EQ(window->modalResult, 1);
    // The wake of that end is still queued when the window runs modally again.
    window->modalResult = 0;
    // The result differs from the first run's so that the two ends can be told apart: a loop ended
    // early by the old wake would return before this handler had set 3.
    window->onRoute = [this](TestGuiControl& control, const ControlMessage&) { system->EndModalLoop(&control, 3); };
    Inject(*window, NativeMessageCode::KeyDown);
    system->RunModalLoop(window.get());
    EXPECT_EQ(window->modalResult, 3);
}

TEST_F(NativeWindowSystemTest, TheEventTimerRunsOnTheClock)
{
    auto window = MakeWindow();
    Drain();
    window->pendingInvalidation = true;
    // Clears the record of calls but not the paint counter, which is why the paint count below
    // still includes the one from making the window.
    window->calls.clear();
    EXPECT_EQ(GetGuiObject()->GetEventTimerInterval(), 25);
    // Exactly one interval of the event timer, so one tick is due.
    clock.Advance(25);
    Drain();
    // The tick handed the invalidation over, and the paint it caused asked for more.
    EXPECT_EQ(window->CallCount("FlushInvalidation"), 2);
    EXPECT_EQ(window->paints, 2);  // the invalidation it handed over was painted
}

// Controls invalidated before an expose reaches the window: the expose's paint takes their
// invalidation with it, so the next tick finds nothing left and the window is painted once.
TEST_F(NativeWindowSystemTest, AnInvalidationWaitingAtAnExposeIsPaintedWithIt)
{
    auto window = MakeWindow({0, 0}, {30, 30});
    system->ShowWindow(window.get());
    Drain();
    const int32_t paints = window->paints;
    window->pendingInvalidation = true;
    NativeMessage expose = Message(Handle(*window), NativeMessageCode::Paint);
    expose.rect = NativeRect{0, 0, 30, 30};
    Display().Inject(expose);
    Drain();
    EXPECT_EQ(window->paints, paints + 1);
    EXPECT_FALSE(window->pendingInvalidation);
    // Lets a whole tick interval pass: an invalidation that had survived the expose would be
    // handed over now and show up as a second paint.
    clock.Advance(25);
    Drain();
    EXPECT_EQ(window->paints, paints + 1);
}

// A timer that watches the windows idles until anything reaches the GUI thread: not on its
// own, at once after input that comes when its interval has passed, at its pace after input that
// comes sooner, and at once on a wake.
TEST_F(NativeWindowSystemTest, ATimerIdlingUntilActivityTicksAfterInputAtItsPace)
{
    auto window = MakeWindow();
    Drain();
    int32_t ticks = 0;
    uint64_t handle = 0;
    // The callback needs the handle that StartTimer is about to return, so it captures the
    // variable by reference. That works because a callback runs when the timer's message is
    // dispatched and not inside StartTimer.
    handle = system->StartTimer(0, 0, 40, [&] {
        ++ticks;
        system->IdleTimerUntilActivity(handle);
    });
    const auto run = [&](uint32_t ms) {
        clock.Advance(ms);
        Drain();
    };
    run(40);
    ASSERT_EQ(ticks, 1);
    // An action and the number of ticks it must add. The steps share one timer and one clock, so
    // each starts from the state the previous one left and they cannot be reordered.
    struct Step {
        const char* what;
        std::function<void()> act;
        int32_t ticks;
    };
    // With the tick after the first move at time T, the next move at T + 10 ends the idling, but
    // the timer is due at T + 40, so nothing happens yet. The 30 ms that follow reach T + 40 and
    // give one tick. In the wake step the 1000 ms alone change nothing; the wake makes the timer
    // due at once. The last step shows that a timer's own tick is not the activity that would end
    // its idling.
    const Step steps[] = {
        {"nothing for a minute", [&] { run(60'000); }, 0},
        {"a move after the interval",
         [&] {
             Inject(*window, NativeMessageCode::MouseMove);
             Drain();
         },
         1},
        {"a move 10 ms after that tick",
         [&] {
             clock.Advance(10);
             Inject(*window, NativeMessageCode::MouseMove);
             Drain();
         },
         0},
        {"the rest of its interval", [&] { run(30); }, 1},
        {"a wake",
         [&] {
             run(1'000);
             system->WakeEventTimer();
             Drain();
         },
         1},
        {"its own ticks keep it asleep", [&] { run(60'000); }, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int32_t before = ticks;
        step.act();
        EXPECT_EQ(ticks - before, step.ticks);
    }
    // The callback refers to local variables of this test, so the timer has to be gone before they
    // are.
    system->StopTimer(handle);
}

// A tick that leaves nothing for the next lets the event timer idle: it ticks again at once
// when work waits for it (from any thread), and never on its own; a GuiTimerTick handler keeps
// it at every 25 ms. Each tick hands the window's invalidation over, so it counts them.
TEST_F(NativeWindowSystemTest, TheEventTimerIdlesUntilWorkWaitsForIt)
{
    auto window = MakeWindow();
    Drain();
    const auto ticks = [&] { return window->CallCount("FlushInvalidation"); };
    const auto run = [&](uint32_t ms) {
        clock.Advance(ms);
        Drain();
    };
    // Lets the first tick run and find nothing to do, so that the timer idles when the steps
    // begin; the count after it is the baseline.
    run(25);
    int32_t counted = ticks();
    struct Step {
        const char* what;
        std::function<void()> act;
        int32_t ticks;
    };
    // Its handler does nothing: being connected is what keeps the timer from idling.
    struct Receiver : YEventReceiver {
        void OnTick(EventArgument&) {}
    } receiver;
    // With the handler connected the notification brings one tick at once and four intervals bring
    // four more, hence 5. After it is disconnected the timer still has a tick due from its last
    // interval; that tick finds nothing left to do and idles the timer, so four intervals give 1.
    const Step steps[] = {
        {"idle for a minute", [&] { run(60'000); }, 0},
        {"work waits",
         [&] {
             NotifyEventWorkWaiting();
             Drain();
         },
         1},
        {"work waits, told by another thread",
         [&] {
             std::thread([] { NotifyEventWorkWaiting(); }).join();
             Drain();
         },
         1},
        {"a handler wants every tick",
         [&] {
             GetGuiObject()->GuiTimerTick.Connect(&receiver, &Receiver::OnTick);
             NotifyEventWorkWaiting();
             Drain();
             for (int i = 0; i < 4; ++i)
                 run(25);
         },
         5},
        {"without it, idle after one more",
         [&] {
             GetGuiObject()->GuiTimerTick.Disconnect(&receiver);
             for (int i = 0; i < 4; ++i)
                 run(25);
         },
         1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(ticks() - counted, step.ticks);
        // Takes the new baseline, so that each step is judged by the ticks it added and not by the
        // running total.
        counted = ticks();
    }
}

TEST_F(NativeWindowSystemTest, AShowFromAnotherThreadOnlyPosts)
{
    // The last argument keeps the window hidden, so that the show from the other thread is the one
    // being observed.
    auto window = MakeWindow({0, 0}, {20, 20}, false);
    std::thread([this, &window] { system->ShowWindow(window.get()); }).join();
    EXPECT_FALSE(Display().IsWindowVisible(Handle(*window)));
    // The time of the show is recorded at once on the calling thread, while the window itself
    // stays hidden until the GUI thread pumps the posted message.
    EXPECT_EQ(system->GetLastShowTime(), clock.Now());
    Drain();
    EXPECT_TRUE(Display().IsWindowVisible(Handle(*window)));
}

// --- painting ----------------------------------------------------------------------------------

TEST_F(NativeWindowSystemTest, ASoftwarePaintPresentsThePatternAndTheScreenshotIsOpaque)
{
    auto window = MakeWindow({0, 0}, {37, 23});
    EXPECT_EQ(window->paints, 1);
    EXPECT_EQ(window->CallCount("InvalidateAll"), 1);  // the first paint made the back buffer
    const auto* native = Display().FindWindow(Handle(*window));
    ASSERT_NE(native, nullptr);
    // The wrong pixels are counted and checked once, rather than with one assertion for each of
    // the 37 x 23 = 851 pixels. The image is stored row by row, and the alpha byte is masked off
    // because the display keeps colour alone.
    int32_t differing = 0;
    for (int32_t y = 0; y < 23; ++y)
        for (int32_t x = 0; x < 37; ++x)
            differing += native->image[size_t(y) * 37 + size_t(x)] != (TestPatternPixel(x, y, 0) & 0xFFFFFFu);
    EXPECT_EQ(differing, 0);

    YBitmap shot;
    system->TakeScreenshot(window.get(), shot);
    ASSERT_EQ(shot.width, 37);
    // The screenshot has the same colours with alpha forced to 255, so the picture is opaque even
    // where the window drew a lower alpha.
    EXPECT_EQ(shot.At(5, 5), TestPatternPixel(5, 5, 0) | 0xFF000000u);
    EXPECT_EQ(window->CallCount("RefreshAndUpdateWindow"), 2);
}

TEST_F(NativeWindowSystemTest, OnlyTheUpdateRectangleAndItsMarginArePresented)
{
    auto window = MakeWindow({0, 0}, {40, 30});
    system->ShowWindow(window.get());
    Drain();
    // The pattern depends on how many messages the control has recorded, so an extra entry makes
    // the new painting differ from the old one everywhere. Pixels outside the presented part must
    // still show pattern 0.
    window->messages.push_back(ControlMessage{});  // n = 1: every pixel of the pattern changes
    system->InvalidateWindowRect(window.get(), YRect{10, 10, 14, 12});
    Drain();
    const auto* native = Display().FindWindow(Handle(*window));
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            bool inside = x >= 10 && x <= 16 && y >= 10 && y <= 14;  // +2 beyond the rectangle
            uint32_t expected = TestPatternPixel(x, y, inside ? 1 : 0) & 0xFFFFFFu;
            ASSERT_EQ(native->image[size_t(y) * 40 + size_t(x)], expected) << x << "," << y;
        }
}

// Nobody sees a minimised or hidden window: neither the queued paint nor UpdateWindow paints
// it, it keeps its invalid region, and it is painted once when it is shown again. A screenshot
// still gets the picture.
TEST_F(NativeWindowSystemTest, AWindowNobodySeesKeepsItsInvalidRegionAndIsPaintedOnceWhenShown)
{
    // The two ways a window can be out of sight; the same sequence has to hold for both.
    const struct {
        const char* what;
        std::function<void(TestGuiControl&)> away;
    } cases[] = {
        {"minimised", [this](TestGuiControl& w) { system->MinimizeWindow(&w); }},
        {"hidden", [this](TestGuiControl& w) { system->HideWindow(&w); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = MakeWindow({0, 0}, {40, 30});
        Drain();
        const int32_t paints = window->paints;
        const int32_t presents = Display().FindWindow(Handle(*window))->presents;
        // The counters are read before this, while the window was visible, so they are the
        // baseline for everything below.
        c.away(*window);
        Drain();
        system->InvalidateWindowRect(window.get(), YRect{10, 10, 14, 12});
        Drain();
        system->InvalidateWindowRect(window.get(), YRect{2, 3, 4, 5});
        // Normally paints at once, without waiting for the queue; for a window out of sight it
        // must leave the region alone as well.
        system->UpdateWindow(window.get());
        Drain();
        EXPECT_EQ(window->paints, paints);
        EXPECT_EQ(Display().FindWindow(Handle(*window))->presents, presents);
        // In exclusive edges the two rectangles are 10, 10, 15, 13 and 2, 3, 5, 6, and the
        // smallest rectangle around both is 2, 3, 15, 13. The first one has been through a pump
        // and is still there.
        EXPECT_EQ(YNativeWindowSystem::FindRecord(window.get())->invalid, (NativeRect{2, 3, 15, 13}));

        system->ShowWindow(window.get());
        Drain();
        EXPECT_EQ(window->paints, paints + 1);
        EXPECT_EQ(Display().FindWindow(Handle(*window))->presents, presents + 1);
        EXPECT_TRUE(YNativeWindowSystem::FindRecord(window.get())->invalid.IsEmpty());

        c.away(*window);
        Drain();
        YBitmap shot;
        system->TakeScreenshot(window.get(), shot);
        EXPECT_EQ(shot.width, 40);
        // One paint came from showing the window again and two from the screenshot, which paints
        // although the window is out of sight once more.
        EXPECT_EQ(window->paints, paints + 3);  // both of the screenshot's passes
    }
}

// Mend: a paint the window procedure does not run keeps its rectangle.
TEST_F(NativeWindowSystemTest, APaintHeldBackByTheExclusiveWindowRunsLater)
{
    auto a = MakeWindow({0, 0}, {30, 30});
    auto b = MakeWindow({0, 0}, {30, 30});
    system->ShowWindow(a.get());
    system->ShowWindow(b.get());
    Drain();
    int32_t bPaints = b->paints;
    // From here the other window is not served: its paint is not run, and the rectangle must stay
    // in its record instead of being lost.
    SetExclusiveWindow(a.get());
    system->InvalidateWindowRect(b.get(), YRect{3, 4, 5, 6});
    Drain();
    EXPECT_EQ(b->paints, bPaints);
    EXPECT_EQ(YNativeWindowSystem::FindRecord(b.get())->invalid, (NativeRect{3, 4, 6, 7}));
    // No new invalidation follows. Clearing the exclusive window has to be enough for the kept
    // rectangle to be painted at the next pump, once and with one present.
    SetExclusiveWindow(nullptr);
    int32_t presents = Display().FindWindow(Handle(*b))->presents;
    Drain();
    EXPECT_EQ(b->paints, bPaints + 1);
    EXPECT_EQ(Display().FindWindow(Handle(*b))->presents, presents + 1);
    EXPECT_TRUE(YNativeWindowSystem::FindRecord(b.get())->invalid.IsEmpty());
}

// The display tells a leave or a capture loss once: one that comes while another window is the
// exclusive one reaches the window when it is served again, before its newer input, and only
// once. Other messages held back then are not kept.
TEST_F(NativeWindowSystemTest, ALeaveOrCaptureLossHeldBackByTheExclusiveWindowComesLater)
{
    struct Case {
        NativeMessageCode code;
        const char* call;
    } cases[] = {
        {NativeMessageCode::MouseLeave, "OnMouseLeave"},
        {NativeMessageCode::CaptureChanged, "OnCaptureLost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        auto exclusive = MakeWindow({0, 0}, {30, 30});
        auto window = MakeWindow({40, 0}, {30, 30});
        window->active = true;
        Drain();
        SetExclusiveWindow(exclusive.get());
        // The leave or capture loss is held back as a flag in the window's record, while the key
        // sent after it is simply dropped.
        Inject(*window, c.code);
        Inject(*window, NativeMessageCode::KeyDown);
        Drain();
        EXPECT_EQ(window->CallCount(c.call), 0);
        SetExclusiveWindow(nullptr);
        std::vector<std::string> order;
        window->onRoute = [&order](TestGuiControl&, const ControlMessage& m) {
            if (m.type == MessagePointerMove)
                order.push_back("move");
        };
        // Newer input that arrives after the release; the held-back call must still come before
        // it.
        Inject(*window, NativeMessageCode::MouseMove);
        Drain();
        EXPECT_EQ(window->CallCount(c.call), 1);
        EXPECT_EQ(window->CallCount("RouteMessage"), 1);  // the move; the held-back key is gone
        ASSERT_EQ(order.size(), 1u);
        // The record of calls keeps their order, so the smaller iterator is the earlier call. The
        // zero count checked above ensures that the call found here was made after the release.
        const auto call = std::find(window->calls.begin(), window->calls.end(), c.call);
        const auto routed = std::find(window->calls.begin(), window->calls.end(), "RouteMessage");
        EXPECT_LT(call, routed) << "the older message comes first";
    }
}

// A window resized under a pointer that stands still looks again at what the pointer is over.
TEST_F(NativeWindowSystemTest, AResizeLooksAgainAtTheHover)
{
    auto window = MakeWindow({0, 0}, {30, 30});
    Drain();
    window->calls.clear();
    NativeMessage size = Message(Handle(*window), NativeMessageCode::Size);
    size.width = 60;
    size.height = 50;
    Display().Inject(size);
    Drain();
    // The search for the hover update starts at the resize, so that one made earlier does not
    // count. No pointer message is injected, which leaves the resize as its cause.
    const auto resized = std::find(window->calls.begin(), window->calls.end(), "OnNativeResize");
    ASSERT_NE(resized, window->calls.end());
    EXPECT_NE(std::find(resized, window->calls.end(), "UpdateHover"), window->calls.end());
}

TEST_F(NativeWindowSystemTest, APaintRefusedByTheLoopCounterWaitsForTheTick)
{
    auto window = MakeWindow({0, 0}, {30, 30});
    system->ShowWindow(window.get());
    Drain();
    int32_t paints = window->paints;
    system->InvalidateWindowRect(window.get(), std::nullopt);
    NativeMessage paint = Message(Handle(*window), NativeMessageCode::Paint);
    // A guarded call of another thread is running: the paint is refused.
    {
        std::atomic<bool> entered{false}, leave{false};
        std::thread other([&] {
            // Raises the loop counter in the name of the other thread. While this object lives, a
            // check-only counter made on the GUI thread finds a count above 0 held by a different
            // thread and throws, which is how the paint comes to be refused.
            YNativeWindowSystem::MessageLoopCounter guarded(*system, false);
            entered = true;
            while (!leave)
                std::this_thread::yield();
        });
        // The window procedure must not be called before the counter is raised, or the paint would
        // simply run.
        while (!entered)
            std::this_thread::yield();
        // Called directly, so that the refusal happens at a known moment while the other thread is
        // certain to hold the counter.
        system->WindowProc(paint);
        leave = true;
        // After the join the guard has been destroyed and the counter is back to 0, so what still
        // holds the paint back below is its deferral and not the counter.
        other.join();
    }
    EXPECT_EQ(window->paints, paints);
    Drain();
    EXPECT_EQ(window->paints, paints);  // deferred until the tick
    // One interval of the event timer; its tick releases the deferred paints.
    clock.Advance(25);
    Drain();
    EXPECT_EQ(window->paints, paints + 1);
}

// --- placement, cursors ------------------------------------------------------------------------

TEST_F(NativeWindowSystemTest, MaximiseAndRestoreUseTheWorkArea)
{
    // The work area is 40 pixels shorter than the monitor, so a maximise that used the whole
    // monitor would end at 1079 instead of 1039.
    Display().SetMonitors({{NativeRect{0, 0, 1920, 1080}, NativeRect{0, 0, 1920, 1040}, true}});
    auto window = MakeWindow({100, 100}, {800, 600});
    system->MaximizeWindow(window.get());
    EXPECT_EQ(system->GetWindowRect(window.get()), (YRect{0, 0, 1919, 1039}));
    EXPECT_TRUE(system->IsWindowMaximized(window.get()));
    // The window already fills the work area. Saving its rectangle again here would replace the
    // place it has to return to.
    system->MaximizeWindow(window.get());  // keeps the first restore rectangle
    system->RestoreWindow(window.get());
    EXPECT_EQ(system->GetWindowRect(window.get()), (YRect{100, 100, 899, 699}));
    EXPECT_FALSE(system->IsWindowMaximized(window.get()));

    system->MaximizeWindow(window.get());
    system->MinimizeWindow(window.get());
    // The restore undoes the minimising and leaves the rectangle as it was, so the window still
    // covers the work area though it no longer counts as maximised.
    system->RestoreWindow(window.get());  // minimised: restored in place, the flag cleared
    EXPECT_FALSE(system->IsWindowMaximized(window.get()));
    EXPECT_EQ(system->GetWindowRect(window.get()), (YRect{0, 0, 1919, 1039}));
    // The point lies outside the one monitor there is; the answer is still that monitor's work
    // area and not an empty rectangle.
    EXPECT_EQ(system->GetWorkAreaAt(YPoint{5000, 5}), (YRect{0, 0, 1919, 1039}));
}

// Under a window manager the maximised state is its answer, whoever asked: the program's
// maximise and restore only ask, and a maximise of the window manager's own accord (its title-bar
// button) sets the flag the same way; the restore rectangle is the last one the window had
// unmaximised.
TEST_F(NativeWindowSystemTest, UnderAWindowManagerTheMaximisedStateIsItsAnswer)
{
    Display().SetMonitors({{NativeRect{0, 0, 1920, 1080}, NativeRect{0, 0, 1920, 1040}, true}});
    // Has to be switched on before the window is maximised, since it decides whether the system
    // lays the window out itself or asks and waits for the answer.
    Display().SetWindowManager(true);
    auto window = MakeWindow({100, 100}, {800, 600});
    NativeWindowRecord* record = YNativeWindowSystem::FindRecord(window.get());
    system->MaximizeWindow(window.get());
    EXPECT_FALSE(system->IsWindowMaximized(window.get()));  // asked, not answered yet
    // Brings the window manager's Size message, which sets the flag and gives the control its new
    // size. The restore works the same way below: the window stays maximised until the pump has
    // run.
    Drain();
    EXPECT_TRUE(system->IsWindowMaximized(window.get()));
    EXPECT_EQ(system->GetWindowRect(window.get()), (YRect{0, 0, 1919, 1039}));
    EXPECT_EQ((YPoint{window->width, window->height}), (YPoint{1920, 1040}));
    EXPECT_EQ(record->restoreRect, (YRect{100, 100, 899, 699}));
    system->RestoreWindow(window.get());
    EXPECT_TRUE(system->IsWindowMaximized(window.get()));
    Drain();
    EXPECT_FALSE(system->IsWindowMaximized(window.get()));
    EXPECT_EQ(system->GetWindowRect(window.get()), (YRect{100, 100, 899, 699}));
    EXPECT_EQ((YPoint{window->width, window->height}), (YPoint{800, 600}));

    system->MoveWindow(window.get(), YPoint{200, 150});
    // The restore rectangle follows the window's Move and Size messages, so the move has to be
    // handled before the maximise for the new place to be remembered.
    Drain();
    // Acts as the window manager without any request from the program.
    Display().SetMaximized(Handle(*window), true);
    Drain();
    EXPECT_TRUE(system->IsWindowMaximized(window.get()));
    // Moved to 200, 150 with its size of 800 x 600 unchanged: 200 + 800 - 1 = 999 and 150 + 600 -
    // 1 = 749.
    EXPECT_EQ(record->restoreRect, (YRect{200, 150, 999, 749}));
    Display().SetMaximized(Handle(*window), false);
    Drain();
    EXPECT_FALSE(system->IsWindowMaximized(window.get()));
    EXPECT_EQ(system->GetWindowRect(window.get()), (YRect{200, 150, 999, 749}));
}

// A focus gain is the window system's own answer: asking it for the activation again would come
// back as another focus gain, and two windows would take the focus from each other for ever.
TEST_F(NativeWindowSystemTest, AFocusGainRecordsTheActivationWithoutAskingAgain)
{
    auto window = MakeWindow();
    Inject(*window, NativeMessageCode::SetFocus);
    Drain();
    EXPECT_EQ(window->CallCount("RecordActivation"), 1);
    EXPECT_EQ(window->CallCount("Activate"), 0);
}

TEST_F(NativeWindowSystemTest, ARefusedCaptureIsLostAtOnce)
{
    auto window = MakeWindow();
    Display().SetCaptureRefused(true);
    // The display does not grant the capture. The control has to be told of the loss, or it would
    // wait for a button release that may never reach it.
    system->SetCapture(window.get(), true);
    Drain();
    EXPECT_EQ(Display().GetCapture(), 0u);
    EXPECT_EQ(window->CallCount("OnCaptureLost"), 1);
}

TEST_F(NativeWindowSystemTest, AFollowerMovesWithItsAnchor)
{
    auto owner = MakeWindow({100, 100}, {300, 300});
    auto follower = MakeWindow({150, 150}, {50, 50});
    system->SetAnchor(follower.get(), owner.get());
    // Anchoring also makes the anchor the follower's owner on the display.
    EXPECT_EQ(Display().FindWindow(Handle(*follower))->owner, Handle(*owner));
    // The anchor goes 30 to the right, from 100 to 130, and the follower keeps its distance: 150 +
    // 30 = 180.
    system->MoveWindow(owner.get(), YPoint{130, 100});
    Drain();
    EXPECT_EQ(system->GetWindowRect(follower.get()).x0, 180);
}

TEST_F(NativeWindowSystemTest, CursorsAndPointer)
{
    auto window = MakeWindow({10, 20}, {50, 50});
    system->SetCursor(window.get(), nullptr, StdCursor::Hollow);
    EXPECT_EQ(Display().FindWindow(Handle(*window))->cursorType, StdCursor::Hollow);

    YBitmap image(2, 1);
    image.At(0, 0) = 0x80112233u;
    image.At(1, 0) = 0x10445566u;
    StyleCursor cursor;
    cursor.bitmap = &image;
    // Decides between opaque and transparent, as the cursor has no partial alpha. The first
    // pixel's 0x80 reaches the threshold and becomes fully opaque; the second one's 0x10 does not
    // and becomes 0.
    cursor.alphaThreshold = 0x40;
    // Lies outside an image two pixels wide, so it must be brought back to the last column, 1.
    cursor.hotSpotX = 9;
    system->SetCursor(window.get(), &cursor, StdCursorFromNumber(20));
    system->SetCursor(window.get(), &cursor, StdCursorFromNumber(20));  // one display cursor for the image
    platform::NativeCursor made = Display().FindWindow(Handle(*window))->cursor;
    ASSERT_NE(made, 0u);
    const auto* kept = Display().FindCursor(made);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->pixels, (std::vector<uint32_t>{0xFF112233u, 0}));
    EXPECT_EQ(kept->hotX, 1);  // clamped into the image
    // The display cursor is kept with the image, so the second SetCursor finds it there; the
    // handle is still the first one given out.
    EXPECT_EQ(made, 1u);

    EXPECT_TRUE(system->SetCursorPosInWindow(window.get(), YPoint{3, 4}));
    // The window's origin is 10, 20, so the point 3, 4 within it is 13, 24 on the screen.
    EXPECT_EQ(system->GetCursorPos(), (YPoint{13, 24}));
    EXPECT_EQ(system->GetCursorPosInWindow(window.get()), (YPoint{3, 4}));
    // A control that has no native window gets 0, 0 for the pointer's position, not a failure.
    TestGuiControl none(system);
    EXPECT_EQ(system->GetCursorPosInWindow(&none), (YPoint{0, 0}));
}

}  // namespace

namespace {

TEST_F(NativeWindowSystemTest, TheSystemScaleAndWindowScalesFollowTheDpi)
{
    struct Case {
        double dpi;
        bool highDpi;
        double scale;
    };
    // The scale is the DPI over 96: 120 gives 1.25, and 72 would give 0.75 but is raised to 1.0.
    // In the last case awareness is off, so the DPI is not even read and the scale stays at 1.0.
    for (Case c : {Case{120, true, 1.25}, Case{72, true, 1.0}, Case{144, false, 1.0}}) {
        HighDpiAware = c.highDpi;
        // A separate system is needed for each case because Init reads the switch and the DPI
        // once; both have to be set before it is called.
        YHeadlessWindowSystem other;
        other.GetHeadlessDisplay().SetDpi(c.dpi);
        other.Init(*GetGuiObject());
        EXPECT_EQ(other.GetSystemScale(), c.scale);
        EXPECT_EQ(other.GetDpiAwareness(), c.highDpi ? 2 : 0);
    }
    HighDpiAware = true;
    auto window = MakeWindow();
    Display().SetDpi(144);
    // Takes the window to 144 / 96 = 1.5 and tells the control the old and the new scale. The
    // second call, which is not forced, finds the same scale and must not report it again.
    system->UpdateWindowScale(window.get(), false);
    EXPECT_EQ(system->GetWindowScale(window.get()), 1.5);
    EXPECT_EQ(window->ownScale, 1.5);
    system->UpdateWindowScale(window.get(), false);  // unchanged: nothing
    ASSERT_EQ(window->scaleChanges.size(), 1u);
    EXPECT_EQ(window->scaleChanges[0], (std::pair<double, double>{1.0, 1.5}));
    // The message makes the system look at the DPI again; as it is still 144, the control hears
    // nothing.
    Inject(*window, NativeMessageCode::DpiChanged);
    Drain();
    EXPECT_EQ(window->scaleChanges.size(), 1u);
}

TEST_F(NativeWindowSystemTest, TheDragFrameIsFourInvertedOutlines)
{
    auto window = MakeWindow();
    // The arguments are a position and a size, while the display gets exclusive edges: 10 + 100 =
    // 110 and 20 + 50 = 70. Each further outline lies one pixel inside the one before.
    system->DrawDragFrame(window.get(), 10, 20, 100, 50);
    const std::vector<NativeRect> expected = {
        {10, 20, 110, 70}, {11, 21, 109, 69}, {12, 22, 108, 68}, {13, 23, 107, 67}};
    EXPECT_EQ(Display().invertedFrames, expected);
}

TEST_F(NativeWindowSystemTest, AHostedWindowKeepsItsPlaceAndLeavesTheFocusToItsHost)
{
    EnablePluginKeyboardInput = false;
    auto host = MakeWindow();
    TestGuiControl hosted(system);
    system->CreateNativeWindow(
        &hosted, YString("h"),
        {.position = YPoint{50, 50}, .size = YPoint{40, 30}, .inTaskBar = false, .hosted = true});
    system->EmbedInHostWindow(&hosted, Handle(*host));
    // The size comes from the inclusive edges: 379 - 300 + 1 = 80 by 359 - 300 + 1 = 60. The
    // position is ignored because the host decides where the window sits.
    system->SetWindowRect(&hosted, YRect{300, 300, 379, 359});
    EXPECT_EQ(system->GetWindowRect(&hosted), (YRect{0, 0, 79, 59}));  // sized, never moved
    system->BringToFront(&hosted);
    EXPECT_EQ(Display().GetForegroundWindow(), Handle(*host));  // the host comes to the front
    EXPECT_EQ(Display().GetFocus(), Handle(*host));             // and keeps the keyboard
    // With plug-in keyboard input on, the same call gives the keyboard to the hosted window itself
    // instead of its host.
    EnablePluginKeyboardInput = true;
    system->BringToFront(&hosted);
    EXPECT_EQ(Display().GetFocus(), Handle(hosted));
}

}  // namespace
