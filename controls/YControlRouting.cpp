// Message routing of YControl: the walk from a window down to the control under the mouse or to
// the focused control, the per-level hover, capture and focus pointers, the base PreFilter and
// OnMessage, the click events, the cursor, the focus ring and the key bindings.
//
// Routing catches nothing itself: the window system's entry points do. A window without a
// native window still routes; only the cursor, capture and leave-tracking calls are skipped.

#include <cmath>

#include "controls/ControlDialogs.h"
#include "controls/ControlInternals.h"
#include "controls/YControl.h"
#include "gui/GuiSettings.h"
#include "gui/GuiStyle.h"
#include "gui/VirtualKeys.h"
#include "gui/WindowSystem.h"
#include "platform/MillisecondClock.h"

namespace {

// What HandlePointerMessage answers when the drop it delivered deleted the control.
constexpr int32_t DeletedByDrop = -1;

using namespace controlinternals;

// Turns a point in window coordinates into one relative to a control when b is that control's
// GetWindowOrigin: (120, 45) with an origin of (100, 40) gives (20, 5).
YPoint Minus(const YPoint& a, const YPoint& b)
{
    return YPoint{a.x - b.x, a.y - b.y};
}

// Relies on the numeric order of the message constants: a type numbered between these two is
// routed by position, so a new constant placed in the range changes its route.
bool IsPointerMessage(int32_t type)
{
    return type >= MessageLeftDown && type <= MessageMouseLeft;
}

bool IsKeyMessage(int32_t type)
{
    return type >= MessageKeyDown && type <= MessageCharacter;
}

bool ShortcutMatches(const ControlShortcut& entry, int32_t key, uint8_t modifiers)
{
    if (entry.key != key)
        return false;
    // State bits outside keystate::Modifiers are dropped first, so they cannot spoil the exact
    // comparison below.
    uint8_t held = modifiers & keystate::Modifiers;
    // A subset entry tolerates extra modifiers: one asking for Ctrl still matches while Ctrl and
    // Shift are held, whereas an exact entry for Ctrl does not.
    if (entry.subsetMatch)
        return (held & entry.modifiers) == entry.modifiers;
    return held == (entry.modifiers & keystate::Modifiers);
}

// Whether the rectangle of a sibling below lies inside a transparent child's: edges may
// coincide, but when the left, top and right edges all do, the bottom must lie strictly above.
bool LiesInside(const YRect& inner, const YRect& outer)
{
    if (inner.x0 < outer.x0 || inner.y0 < outer.y0 || inner.x1 > outer.x1 || inner.y1 > outer.y1)
        return false;
    // Keeps two equal rectangles from counting as inside each other. With an outer of (0, 0)-(99,
    // 99), an inner ending at (99, 98) passes and one ending at (99, 99) fails.
    if (inner.x0 == outer.x0 && inner.y0 == outer.y0 && inner.x1 == outer.x1)
        return inner.y1 < outer.y1;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Routing
// ---------------------------------------------------------------------------------------------

int32_t YControl::RouteMessage(ControlMessage& message)
{
    // Types in neither range are dispatched to this control itself and are not handed to a child.
    if (IsPointerMessage(message.type))
        return RoutePointerMessage(message);
    if (IsKeyMessage(message.type))
        return RouteKeyMessage(message);
    int32_t result = DispatchMessage(message, false);
    return FinishRouting(message, result, result != 0);
}

// Handles one level of the walk and calls RouteMessage on a child for the next. A nonzero answer
// means the message was taken; zero lets the calling level try it. Coordinates stay relative to
// the window at every level.
int32_t YControl::RoutePointerMessage(ControlMessage& message)
{
    const YPoint point{message.x, message.y};
    YControl* below = FindChildAt(point, true);
    // Hover is brought up to date before the hook or any filter can swallow the message. Touch
    // points other than 0 do not move it, and the type test keeps a leave message from hovering
    // the control again.
    if (message.type <= MessageWheel && message.touchPoint == 0)
        UpdateHover(point, below);
    // The hook sees a left release only after it was delivered, further down; the other types are
    // shown to it before delivery and can be stopped here.
    if (message.type != MessageLeftUp && RunMessageHook(message))
        return 1;
    int32_t result = 0;
    bool handled = false;
    // Entering and leaving concern the control they were made for: passed down, the child
    // under the mouse would hear of an entry before its own, or of a leave while it is hovered.
    const bool ownMessage = message.type == MessageMouseEntered || message.type == MessageMouseLeft;
    if (PreFilter(below, message) != 0) {
        // Only stops FinishRouting from offering the message to shortcuts and window receivers;
        // result itself stays 0.
        handled = true;
    } else if (ownMessage) {
        result = HandlePointerMessage(message);
    } else if (CaptureChild != nullptr) {
        // A captured child gets the message wherever the pointer is, even outside its rectangle.
        // Unlike the branch below, an answer of 0 is not followed by this control's own handling.
        result = CaptureChild->RouteMessage(message);
    } else if (below != nullptr && below->IsShownWithArea() && below->AcceptsInput() && !HoldsParentCapture()) {
        // Reached only when this control is not its parent's capture child. The end of a capture
        // chain has no CaptureChild of its own, so without that test its messages would slip to
        // whichever child lies under the pointer.
        result = below->RouteMessage(message);
        // A child that left the message unhandled passes it back, so it climbs level by level
        // towards the window.
        if (result == 0)
            result = HandlePointerMessage(message);
    } else {
        result = HandlePointerMessage(message);
        // Must come before the cursor update, which would read the flags and origin of a deleted
        // control.
        if (result == DeletedByDrop)
            return 0;
        // Runs at the level where the walk down ended, so the cursor is chosen by the innermost
        // control reached. UpdateCursor expects a point relative to this control.
        if (!Flags.Test(ControlFlag::MouseTransparent))
            UpdateCursor(Minus(point, GetWindowOrigin()));
    }
    if (result == DeletedByDrop)
        return 0;  // nothing of this control may be touched any more
    if (message.type == MessageLeftUp && RunMessageHook(message))
        return 1;
    return FinishRouting(message, result, handled || result != 0);
}

// Key messages follow the FocusChild pointers instead of a position. Pre-filter shortcuts are
// tried on the way down, so the window's win over those of the focused control; the ordinary ones
// are tried in FinishRouting on the way back, innermost first.
int32_t YControl::RouteKeyMessage(ControlMessage& message)
{
    // An overlay on the window sees the key before any shortcut or focused control and can consume
    // it.
    if (GuiWindowOverlay* overlay = IsWindow() ? controlWindow->overlay : nullptr;
        overlay != nullptr && overlay->HandleKey(this, message))
        return 1;
    // A filtered key returns at once and skips FinishRouting, so neither the ordinary shortcuts
    // nor the help keys of this level see it.
    if (int32_t filtered = PreFilter(FocusChild, message))
        return filtered;
    int32_t result;
    // The walk ends at the focused control, because SetFocus clears that control's own FocusChild.
    // If the window has no focused control, remaining FocusChild pointers are ignored and this
    // control takes the key.
    if (Window != nullptr && Window->GetFocusedControl() != nullptr && FocusChild != nullptr)
        result = FocusChild->RouteMessage(message);
    else
        result = DispatchMessage(message, false);
    return FinishRouting(message, result, result != 0);
}

int32_t YControl::HandlePointerMessage(ControlMessage& message)
{
    YWindows* gui = GetGuiObject();
    YControl* source = gui != nullptr && gui->dragSource != nullptr ? gui->dragSource->GetControl() : nullptr;
    // While a drag is on, a left release is a drop and not a click. This is tested before
    // MouseTransparent, so a transparent control can still receive the drop. A false answer from
    // FinishDragDrop means this object is gone.
    if (message.type == MessageLeftUp && source != nullptr)
        return FinishDragDrop(message) ? 0 : DeletedByDrop;
    if (Flags.Test(ControlFlag::MouseTransparent))
        return 0;
    // A release counts only if this control still has the matching pressed flag, set by
    // PreDispatch. Pressing elsewhere and letting go here therefore produces no click.
    switch (message.type) {
    case MessageLeftUp:
        if (!Flags.Test(ControlFlag::LeftPressed))
            return 0;
        break;
    case MessageRightUp:
        if (!Flags.Test(ControlFlag::RightPressed))
            return 0;
        break;
    case MessageMiddleUp:
        if (!Flags.Test(ControlFlag::MiddlePressed))
            return 0;
        break;
    case MessagePointerMove:
        // The drag target hears of the move; the cursor update asks for its answer.
        if (source != nullptr)
            DragOver(source, gui->dragData, Minus(YPoint{message.x, message.y}, GetWindowOrigin()));
        break;
    default: break;
    }
    return DispatchMessage(message, false);
}

// Runs at each level after its children and itself had their turn. Unhandled keys try the ordinary
// shortcuts first, and whatever is still unhandled at the window goes to its message receivers.
int32_t YControl::FinishRouting(ControlMessage& message, int32_t result, bool handled)
{
    const YPoint point{message.x, message.y};
    if (!handled) {
        // The release of a shortcut key is claimed but runs nothing; the handler ran on the key
        // press.
        if (message.type == MessageKeyUp && FindShortcut(message.key, message.keyState, false))
            result = 1;
        else if (message.type == MessageKeyDown)
            result = DispatchShortcut(message.key, message.keyState, point, false) ? 1 : 0;
        if (result == 0 && IsWindow())
            result = OfferWindowMessage(message);
    }
    // Does not depend on handled: F1 or Ctrl+H opens the help popup even if a control below has
    // taken the key.
    if (IsWindow() && Flags.Test(ControlFlag::HelpKeys) && message.type == MessageKeyDown &&
        (message.key == vk::F1 || (message.key == vk::H && (message.keyState & keystate::Ctrl) != 0)))
        ShowHelpPopup(FindDeepestAt(point, false), false);
    // Answering 1 keeps the parent level from handling the press as well, which would move the
    // focus and the capture up to the parent. A left press is stopped this way only when the
    // window has MoveFromDragAreaOnly; otherwise its result is passed on unchanged.
    if (!Flags.Test(ControlFlag::InputOverride)) {
        // Presses stop at the level that received them.
        if (message.type == MessageRightDown || message.type == MessageMiddleDown)
            return 1;
        if (message.type == MessageLeftDown && Window != nullptr &&
            Window->Flags.Test(ControlFlag::MoveFromDragAreaOnly))
            return 1;
    }
    return result;
}

int32_t YControl::OfferWindowMessage(ControlMessage& message)
{
    // A receiver may unregister itself while it handles the message: index, not iterate.
    if (controlWindow != nullptr) {
        const PtrArray<YControl>& receivers = controlWindow->messageReceivers;
        // The count is read again on each pass, so a list that shrinks during a call is not read
        // past its end. The first nonzero answer ends the round, and the window's own
        // HandleWindowMessage comes last.
        for (int32_t i = 0; i < receivers.GetCount(); ++i)
            if (int32_t answer = receivers[i]->HandleWindowMessage(message))
                return answer;
    }
    return HandleWindowMessage(message);
}

// Handlers get a copy and run at once. Setting the type of that copy to -1 swallows the message;
// other changes to it are lost, since the caller's message is const.
bool YControl::RunMessageHook(const ControlMessage& message)
{
    MessageHookArgs args;
    args.sender = this;
    args.message = message;
    MessageHookEvent.ExecuteImmediately(args);
    return args.message.type == -1;
}

// True for each control on a capture chain, not just its last one; a control in the middle is told
// apart by its own nonnull CaptureChild.
bool YControl::HoldsParentCapture() const
{
    return Parent != nullptr && Parent->CaptureChild == this;
}

// The control's own Visible flag is not enough: one hidden ancestor, or a width or height of zero,
// makes the answer false.
bool YControl::IsShownWithArea()
{
    YPoint size = GetEffectiveSize();
    if (size.x <= 0 || size.y <= 0)
        return false;
    for (YControl* control = this; control != nullptr; control = control->Parent)
        if (!control->Flags.Test(ControlFlag::Visible))
            return false;
    return true;
}

int32_t YControl::ForwardMessageTo(YControl* other, ControlMessage& message)
{
    // Works on a copy, so the caller's message keeps its coordinates and target.
    ControlMessage forwarded = message;
    if (message.type <= MessageMouseLeft && other->Window != nullptr && Window != nullptr) {
        // Window coordinates of this window -> screen -> the other window, through both
        // windows' screen positions.
        YPoint from = Window->GetScreenOrigin();
        YPoint to = other->Window->GetScreenOrigin();
        // With this window at (100, 50) on the screen and the other at (300, 80), a message at
        // (250, 60) arrives as (50, 30). If either control has no window, the coordinates go over
        // unchanged.
        forwarded.x = message.x + from.x - to.x;
        forwarded.y = message.y + from.y - to.y;
    }
    forwarded.target = other->Window;
    return other->RouteMessage(forwarded);
}

// ---------------------------------------------------------------------------------------------
// Dispatch
// ---------------------------------------------------------------------------------------------

int32_t YControl::DispatchMessage(ControlMessage& message, bool reroute)
{
    // PreDispatch sets focus, capture and pressed flags before OnMessage, and PostDispatch clears
    // them after it. An OnMessage therefore finds the pressed flag set on the press and still set
    // on the release. PostDispatch runs whatever OnMessage answered.
    PreDispatch(message);
    int32_t handled = OnMessage(message);
    PostDispatch(message);
    // A window's own unhandled message is not handed to its own routing a second time.
    if (handled == 0 && reroute && Window != nullptr && Window != this)
        return Window->RouteMessage(message);
    return handled;
}

void YControl::RepaintPressedState()
{
    if (Flags.Test(ControlFlag::ShowsPressedState) && !Flags.Test(ControlFlag::Passive))
        Invalidate();
}

// The pointer coming or going changes the highlighted bit of the draw state: a control whose
// picture shows it is repainted, as one showing its pressed state is.
void YControl::RepaintHoverState()
{
    if (Flags.Test(ControlFlag::Passive))
        return;
    if (Flags.Test(ControlFlag::ShowsPressedState) || (Flags.Test(ControlFlag::ShowsHoverState) && ShowsHover()))
        Invalidate();
}

// RepaintHoverState needs a yes from here besides the ShowsHoverState flag, so where this answer
// stands the flag alone causes no repaint.
bool YControl::ShowsHover()
{
    return false;
}

void YControl::TakeCaptureChain(bool clearOwn)
{
    if (clearOwn)
        CaptureChild = nullptr;
    SetCaptureChain();
}

void YControl::PreDispatch(ControlMessage& message)
{
    const bool mouse = message.touchPoint == 0;
    switch (message.type) {
    case MessageLeftDown:
        // A touch press sets LeftPressed and can post the press event, but it takes neither focus
        // nor capture.
        if (mouse)
            SetFocus();
        // LeftPressEvent requires the HasActiveArea flag, while the click events in PostDispatch
        // test the rectangle alone.
        if (Flags.Test(ControlFlag::HasActiveArea) &&
            RectContains(ActiveArea, Minus(YPoint{message.x, message.y}, GetWindowOrigin())))
            PostControlEvent(LeftPressEvent, message);
        if (mouse && !Flags.Test(ControlFlag::NoMouseCapture))
            SetCaptureChain();
        // Set even when no capture was taken, because HandlePointerMessage drops a left release
        // without it.
        Flags.Set(ControlFlag::LeftPressed, true);
        RepaintPressedState();
        break;
    case MessageRightDown:
    case MessageMiddleDown:
        // Right and middle presses take focus and capture without asking for the touch point or
        // NoMouseCapture.
        SetFocus();
        TakeCaptureChain(true);
        Flags.Set(message.type == MessageRightDown ? ControlFlag::RightPressed : ControlFlag::MiddlePressed, true);
        RepaintPressedState();
        break;
    case MessageLeftDoubleClick:
        if (mouse) {
            TakeCaptureChain(true);
            // The second press of a double click arrives as this type, so it must set the flag
            // too; otherwise the release that follows would be ignored.
            Flags.Set(ControlFlag::LeftPressed, true);
            RepaintPressedState();
        }
        break;
    case MessageRightDoubleClick:
    case MessageMiddleDoubleClick:
        TakeCaptureChain(false);
        Flags.Set(message.type == MessageRightDoubleClick ? ControlFlag::RightPressed : ControlFlag::MiddlePressed,
                  true);
        RepaintPressedState();
        break;
    case MessageMouseEntered: RepaintHoverState(); break;
    case MessageFocusGained:
    case MessageFocusLost:
        if (!Flags.Test(ControlFlag::Passive))
            Invalidate();
        break;
    case MessageActivation:
        if (message.activated) {
            // Must precede the cursor update, since UpdateCursor lets controls choose a cursor
            // when the window has this flag.
            Flags.Set(ControlFlag::Active, true);
            UpdateCursorAtMouse();
            if (controlWindow != nullptr) {
                controlWindow->activationTime = platform::GetSystemMillisecondClock().Now();
                if (controlWindow->activationTime == 0)
                    controlWindow->activationTime = 1;  // 0 means inactive
            }
        } else {
            if (YControl* focused = Window != nullptr ? Window->GetFocusedControl() : nullptr) {
                // The focused control is told through a copy, so message is still an activation
                // when OnMessage gets it. The call goes straight to OnMessage and leaves
                // focusedControl alone, so the window remembers its focused control while
                // inactive.
                ControlMessage lost = message;
                lost.type = MessageFocusLost;
                focused->OnMessage(lost);
            }
            Flags.Set(ControlFlag::Active, false);
            if (controlWindow != nullptr)
                controlWindow->activationTime = 0;
        }
        Invalidate();
        break;
    default: break;
    }
}

// Completes what PreDispatch began, once OnMessage has run: it clears pressed flags, gives up the
// capture and posts the click events.
void YControl::PostDispatch(ControlMessage& message)
{
    const YPoint local = Minus(YPoint{message.x, message.y}, GetWindowOrigin());
    switch (message.type) {
    case MessageLeftUp:
    case MessageRightUp:
    case MessageMiddleUp: {
        ControlFlag pressed = message.type == MessageLeftUp    ? ControlFlag::LeftPressed
                              : message.type == MessageRightUp ? ControlFlag::RightPressed
                                                               : ControlFlag::MiddlePressed;
        Flags.Set(pressed, false);
        ClearCaptureChain();
        RepaintPressedState();
        // Capture can bring the release here after the pointer has moved off. The press then ends
        // like any other, but no click is posted outside ActiveArea.
        if (RectContains(ActiveArea, local))
            PostControlEvent(message.type == MessageLeftUp    ? LeftClickEvent
                             : message.type == MessageRightUp ? RightClickEvent
                                                              : MiddleClickEvent,
                             message);
        break;
    }
    case MessageLeftDoubleClick:
    case MessageRightDoubleClick:
    case MessageMiddleDoubleClick:
        // Posted on the second press. The release after it goes through the case above, so a
        // double click with the mouse also posts an ordinary click there.
        if (RectContains(ActiveArea, local))
            PostControlEvent(message.type == MessageLeftDoubleClick    ? LeftDoubleClickEvent
                             : message.type == MessageRightDoubleClick ? RightDoubleClickEvent
                                                                       : MiddleDoubleClickEvent,
                             message);
        break;
    case MessageMouseLeft:
        // A button held while the pointer leaves no longer counts as pressed here, so its later
        // release is dropped by HandlePointerMessage.
        Flags.Set(ControlFlag::LeftPressed, false);
        Flags.Set(ControlFlag::MiddlePressed, false);
        Flags.Set(ControlFlag::RightPressed, false);
        RepaintHoverState();
        break;
    default: break;
    }
}

void YControl::PostControlEvent(YEvent<ControlEventArgs>& event, const ControlMessage& message)
{
    // Queued, never run inside the routing.
    ControlEventArgs args;
    args.sender = this;
    // Receivers get window coordinates, although the ActiveArea tests before the call use points
    // relative to the control.
    args.mouse = YPoint{message.x, message.y};
    event.Post(&GetGlobalEventDispatcher(), args);
}

// ---------------------------------------------------------------------------------------------
// The base PreFilter and OnMessage
// ---------------------------------------------------------------------------------------------

int32_t YControl::PreFilter(YControl*, ControlMessage& message)
{
    // Called at each level before its children get the message, so a nonzero answer keeps it from
    // them. For pointer messages that happens here only on a window that is being dragged.
    switch (message.type) {
    case MessageLeftDown:
    case MessageRightDown:
    case MessageMiddleDown:
        // A press ends a drag silently.
        CancelDragSilently();
        return 0;
    case MessageLeftUp:
        if (IsWindow() && Flags.Test(ControlFlag::WindowDragging)) {
            FinishWindowDrag(YPoint{message.x, message.y}, false);
            return 1;
        }
        return 0;
    case MessagePointerMove:
        if (!IsWindow() || !Flags.Test(ControlFlag::WindowDragging))
            return 0;
        // A mouse move with neither button down means the drag goes on without its button, so it
        // is finished here, with true where the normal release passes false. Touch points are
        // exempt from the button test and keep updating the drag.
        if (message.touchPoint == 0 && (message.keyState & (keystate::LeftButton | keystate::RightButton)) == 0)
            FinishWindowDrag(YPoint{message.x, message.y}, true);
        else
            UpdateWindowDrag(YPoint{message.x, message.y});
        return 1;
    case MessageKeyDown:
        UpdateCursorAtMouse();
        return DispatchShortcut(message.key, message.keyState, YPoint{message.x, message.y}, true) ? 1 : 0;
    // Only asks whether a pre-filter shortcut matches, so the release is claimed at the same level
    // as the press without running the handler twice.
    case MessageKeyUp: UpdateCursorAtMouse(); return FindShortcut(message.key, message.keyState, true) ? 1 : 0;
    default: return 0;
    }
}

int32_t YControl::OnMessage(ControlMessage& message)
{
    switch (message.type) {
    case MessageRightUp:
        // The help menu gives way to a RightClickEvent handler and is not offered on the window
        // itself.
        if (!IsWindow() && !HelpText.IsEmpty() && RightClickEvent.GetHandlerCount() == 0) {
            ShowHelpContextMenu();
            return 1;
        }
        return 0;
    case MessageKeyDown: return OnKeyDown(message);
    case MessageKeyUp:
        // Claims the releases of the keys that OnKeyDown takes, so they do not climb to the
        // shortcuts or to the parents.
        switch (message.key) {
        case vk::Tab:
        case vk::Left:
        case vk::Up:
        case vk::Right:
        case vk::Down: return 1;
        case vk::Escape: return Window != nullptr && Window->Flags.Test(ControlFlag::closeonescape) ? 1 : 0;
        default: return 0;
        }
    case MessageActivation:
        if (!message.activated && IsWindow() && Flags.Test(ControlFlag::CloseOnDeactivate) &&
            Flags.Test(ControlFlag::IsDialog) && !HasOpenDialog())
            Dismiss();
        // Hands the activation straight to each child's OnMessage, and this same case carries it
        // on down the tree. PreDispatch is bypassed, so the Active flag and activationTime are set
        // only on the control that was dispatched to.
        for (int32_t i = 0; i < Children.GetCount(); ++i)
            Children[i]->OnMessage(message);
        return 0;
    default: return 0;
    }
}

int32_t YControl::OnKeyDown(ControlMessage& message)
{
    switch (message.key) {
    case vk::Tab:
        if ((message.keyState & keystate::Shift) != 0)
            FocusPrevious();
        else
            FocusNext();
        return 1;
    case vk::Escape: {
        YWindows* gui = GetGuiObject();
        // Cancelling a drag has priority over closing: the first Escape ends the drag and leaves
        // the window open.
        if (gui != nullptr && gui->dragSource != nullptr) {
            CancelDrag();
            return 1;
        }
        if (Window != nullptr && Window->Flags.Test(ControlFlag::closeonescape)) {
            YControl* window = Window;
            // QueryClose can refuse. The key counts as handled either way, so a refused Escape
            // does not go on to shortcuts or parents.
            if (window->QueryClose())
                window->Dismiss();
            return 1;
        }
        return 0;
    }
    case vk::Left:
    case vk::Up: FocusPrevious(); return 1;
    case vk::Right:
    case vk::Down: FocusNext(); return 1;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Finding controls under a point
// ---------------------------------------------------------------------------------------------

YRect YControl::GetPlacementInParent()
{
    // An overlay control uses its bare Position. Others add their ScrollOffset, except a client
    // control with IgnoresScrollOffset, and those that are not client controls also add the corner
    // of the parent's ClientArea.
    YPoint origin = Position;
    if (!Flags.Test(ControlFlag::overlaycontrol)) {
        bool client = Flags.Test(ControlFlag::IsClientControl);
        if (!client || !Flags.Test(ControlFlag::IgnoresScrollOffset)) {
            origin.x += ScrollOffset.x;
            origin.y += ScrollOffset.y;
        }
        if (!client && Parent != nullptr) {
            origin.x += Parent->ClientArea.x0;
            origin.y += Parent->ClientArea.y0;
        }
    }
    YPoint size = GetEffectiveSize();
    // Corners are inclusive, hence the -1: an origin of 5 and a width of 10 cover 5 to 14. An
    // empty size gives an end before its start.
    return YRect{origin.x, origin.y, origin.x + size.x - 1, origin.y + size.y - 1};
}

// Takes a point in window coordinates and returns a direct child or null. The search runs from the
// end of Children, so a later child lies above an earlier one and wins where they overlap.
YControl* YControl::FindChildAt(const YPoint& point, bool onlyEnabled)
{
    for (int32_t i = Children.GetCount() - 1; i >= 0; --i) {
        YControl* child = Children[i];
        if (!HitTest(onlyEnabled, point, child))
            continue;
        if (!child->IsTransparentAt(Minus(point, child->GetWindowOrigin())))
            return child;
        // Transparent here: a sibling below that lies inside it and is hit takes the point.
        YRect outer = child->GetPlacementInParent();
        // Only siblings contained in the transparent child can take the point; one that merely
        // overlaps it does not. With no such sibling, the transparent child gets the point after
        // all.
        for (int32_t j = i - 1; j >= 0; --j) {
            YControl* below = Children[j];
            if (LiesInside(below->GetPlacementInParent(), outer) && HitTest(onlyEnabled, point, below))
                return below;
        }
        return child;
    }
    return nullptr;
}

GuiControl* YControl::FindDeepestControlAt(const YPoint& point, bool onlyEnabled)
{
    // Falls back to this control when no child is hit, so callers get a usable pointer without a
    // null test.
    YControl* control = this;
    while (YControl* child = control->FindChildAt(point, onlyEnabled))
        control = child;
    return control;
}

YControl* YControl::FindDeepestAt(const YPoint& point, bool onlyEnabled)
{
    return static_cast<YControl*>(FindDeepestControlAt(point, onlyEnabled));
}

// ---------------------------------------------------------------------------------------------
// Hover and capture
// ---------------------------------------------------------------------------------------------

void YControl::UpdateHover(const YPoint& point, YControl* below)
{
    // Hover is frozen while a capture passes through this level or ends here; otherwise moving
    // over a sibling would send leave messages in the middle of a press.
    if (CaptureChild != nullptr || HoldsParentCapture())
        return;
    if (Window != nullptr && Window->Flags.Test(ControlFlag::WindowDragging))
        return;
    // Null also stands for a child not yet looked up, which is how UpdateHoverAt calls this for
    // the deeper levels.
    if (below == nullptr)
        below = FindChildAt(point, true);
    if (below != HoverChild) {
        // The old child's MouseLeave clears this control's HoverChild, so the new child is stored
        // after it.
        if (HoverChild != nullptr)
            HoverChild->MouseLeave();
        HoverChild = below;
    }
    YWindowSystem* system = WindowSystem();
    if (system != nullptr && (system->GetCapabilities() & 1) == 0) {
        // Without the system's own leave reports, leaving the control is noticed here.
        YPoint local = Minus(point, GetWindowOrigin());
        if (!RectContains(VisibleArea, local) || (Flags.Test(ControlFlag::Round) && !IsInsideCircle(local))) {
            if (Flags.Test(ControlFlag::Hovered))
                MouseLeave();
            return;
        }
    }
    // SetHover is called on the change only, not again for each further move inside the control.
    if (!Flags.Test(ControlFlag::Hovered))
        SetHover();
}

void YControl::UpdateHoverAt(const YPoint& point, YControl* preset)
{
    YControl* control = this;
    YControl* below = preset;
    while (control != nullptr) {
        // The preset child is valid for the first level only. It is cleared afterwards, so each
        // deeper level looks up its own, and the walk stops at a capture or where nothing is
        // hovered.
        control->UpdateHover(point, below);
        below = nullptr;
        if (control->CaptureChild != nullptr || control->HoverChild == nullptr)
            break;
        control = control->HoverChild;
    }
}

void YControl::UpdateHover()
{
    // Refreshes hover and cursor from the current mouse position, without needing a pointer
    // message.
    UpdateHoverAt(GetMousePosInWindow(), nullptr);
    UpdateCursorAtMouse();
}

void YControl::MouseLeave()
{
    YWindowSystem* system = NativeSystemOf(*this);
    if (IsWindow() && system != nullptr)
        system->TrackMouseLeave(this, false);
    // Leaves from the inside out: the hovered descendants are told before this control. The
    // pointer is cleared before the call, so no level still refers to a child that is leaving.
    if (HoverChild != nullptr) {
        YControl* child = HoverChild;
        HoverChild = nullptr;
        child->MouseLeave();
    }
    Flags.Set(ControlFlag::Hovered, false);
    CaptureChild = nullptr;
    if (Parent != nullptr && Parent->HoverChild == this)
        Parent->HoverChild = nullptr;
    // Sent last, when flags and pointers already show the pointer as gone. RoutePointerMessage
    // keeps a leave message at this control, so the children, told above, do not hear of it twice.
    ControlMessage left = MessageAtMouse(*this, MessageMouseLeft, system);
    RouteMessage(left);
}

void YControl::OnMouseLeave()
{
    MouseLeave();
}

void YControl::SetCaptureChain()
{
    // A null CaptureChild marks the end of the chain. For a button in a panel in a window, the
    // window then points to the panel and the panel to the button, which is the path
    // RoutePointerMessage follows.
    CaptureChild = nullptr;
    YControl* child = this;
    for (YControl* ancestor = Parent; ancestor != nullptr; child = ancestor, ancestor = ancestor->Parent) {
        ancestor->CaptureChild = child;
        // Hover is moved onto the same path, because UpdateHover will not correct it while the
        // capture lasts.
        if (ancestor->HoverChild != child) {
            if (ancestor->HoverChild != nullptr)
                ancestor->HoverChild->MouseLeave();
            ancestor->HoverChild = child;
        }
    }
    if (YWindowSystem* system = NativeSystemOf(*this))
        system->SetCapture(Window, true);
}

void YControl::ClearCaptureChain()
{
    // Clears every level up to the root, whichever descendant had taken the capture. The hover
    // pointers are left for the next UpdateHover.
    for (YControl* control = this; control != nullptr; control = control->Parent)
        control->CaptureChild = nullptr;
    if (YWindowSystem* system = NativeSystemOf(*this))
        system->SetCapture(Window, false);
}

// ---------------------------------------------------------------------------------------------
// The cursor
// ---------------------------------------------------------------------------------------------

StdCursor YControl::ChooseCursor(const YPoint& point, StyleCursor*& cursor)
{
    // Asks from this control downwards, and the first level to give a code or a picture wins, so a
    // parent overrides its children. cursor must be null on entry, or the first level ends the
    // search.
    YControl* control = this;
    YPoint local = point;
    for (;;) {
        StdCursor code = control->GetCursorAt(local, cursor);
        if (code != StdCursor::Unset || cursor != nullptr)
            return code;
        // FindChildAt wants window coordinates. A local (20, 5) in a control at (100, 40) becomes
        // (120, 45), and for a child at (110, 40) that is (10, 5).
        YPoint inWindow{local.x + control->GetWindowOrigin().x, local.y + control->GetWindowOrigin().y};
        YControl* child = control->FindChildAt(inWindow, true);
        if (child == nullptr)
            return StdCursor::Arrow;
        local = Minus(inWindow, child->GetWindowOrigin());
        control = child;
    }
}

void YControl::UpdateCursor(const YPoint& point)
{
    YWindowSystem* system = NativeSystemOf(*this);
    YWindows* gui = GetGuiObject();
    if (system == nullptr || gui == nullptr)
        return;
    StyleCursor* cursor = nullptr;
    StdCursor code = StdCursor::Arrow;
    // A running drag decides first, then a cursor type set on the GUI object, then the controls.
    // DragOver is called here for its answer, so the drop target is asked on each cursor update.
    if (gui->dragSource != nullptr) {
        code = DragOver(gui->dragSource->GetControl(), gui->dragData, point) ? StdCursor::DropAccepted
                                                                             : StdCursor::DropRefused;
    } else if (gui->GetCursorType() != StdCursor::Unset) {
        code = gui->GetCursorType();
    } else if (Window->Flags.Test(ControlFlag::Active) ||
               (Window->Flags.Test(ControlFlag::NoActivate) && !EnablePluginKeyboardInput.load())) {
        // Controls choose only in an active window, or in a NoActivate window while
        // EnablePluginKeyboardInput is off. Otherwise the arrow set above stays.
        code = ChooseCursor(point, cursor);
    }
    // The style supplies a picture for the code only if no control gave its own. The system gets
    // the code as well, since the picture may still be null.
    if (cursor == nullptr)
        if (GuiStyle* style = GetStyle())
            cursor = style->GetCursor(code, this);
    system->SetCursor(Window, cursor, code);
}

void YControl::UpdateCursorAtMouse()
{
    YWindowSystem* system = NativeSystemOf(*this);
    if (system == nullptr)
        return;
    YPoint mouse = system->GetCursorPosInWindow(Window);
    YPoint local = Minus(mouse, GetWindowOrigin());
    if (RectContains(VisibleArea, local) && (!Flags.Test(ControlFlag::Round) || IsInsideCircle(local))) {
        // Starts again from the deepest enabled control, so the result does not depend on which
        // ancestor received the key or activation.
        YControl* deepest = FindDeepestAt(mouse, true);
        deepest->UpdateCursor(Minus(mouse, deepest->GetWindowOrigin()));
        return;
    }
    uint8_t edges = Window->controlWindow->sizingEdges;
    if (edges != 0 && Window->Flags.Test(ControlFlag::WindowDragging)) {
        // Bits 4 or 8 alone give ArrowUpDown, 1 or 2 alone give ArrowLeftRight, and one of each
        // pair gives Size: edges of 5 is 4 and 1, hence Size.
        bool vertical = (edges & (1 | 2)) != 0;
        bool horizontal = (edges & (4 | 8)) != 0;
        StdCursor code = vertical && horizontal ? StdCursor::Size
                         : horizontal           ? StdCursor::ArrowUpDown
                                                : StdCursor::ArrowLeftRight;
        StyleCursor* cursor = nullptr;
        if (GuiStyle* style = GetStyle())
            cursor = style->GetCursor(code, this);
        system->SetCursor(Window, cursor, code);
        return;
    }
    system->SetDefaultCursor(Window);
}

// ---------------------------------------------------------------------------------------------
// Focus
// ---------------------------------------------------------------------------------------------

void YControl::BuildTabRing()
{
    // Children are pushed in reverse so that the first is popped first. A window with children A
    // and B, where A holds A1, gives the ring window, A, A1, B and back to the window.
    YControl* window = Window != nullptr ? Window : this;
    // Depth-first pre-order; hidden and disabled controls stay in the ring.
    YControl* last = window;
    std::vector<YControl*> pending;
    for (int32_t i = window->Children.GetCount() - 1; i >= 0; --i)
        pending.push_back(window->Children[i]);
    while (!pending.empty()) {
        YControl* control = pending.back();
        pending.pop_back();
        last->TabNext = control;
        control->TabPrevious = last;
        last = control;
        for (int32_t i = control->Children.GetCount() - 1; i >= 0; --i)
            pending.push_back(control->Children[i]);
    }
    // Closes the ring in both directions. A window without children ends up linked to itself.
    last->TabNext = window;
    window->TabPrevious = last;
}

void YControl::SetFocus()
{
    // A window is activated even if the focus then stays where it is, because the tests below come
    // after this.
    if (IsWindow())
        Activate();
    YControl* window = Window;
    if (window == nullptr || window->GetFocusedControl() == this || !CanTakeFocus())
        return;
    ControlWindow& part = *window->controlWindow;
    part.parkedFocus = nullptr;
    YControl* previous = part.focusedControl;
    // The focused control and the whole FocusChild path are switched before either control is
    // told, so handlers of the lost and gained messages already see the new state.
    part.focusedControl = this;
    FocusChild = nullptr;
    YControl* child = this;
    for (YControl* ancestor = Parent; ancestor != nullptr; child = ancestor, ancestor = ancestor->Parent)
        ancestor->FocusChild = child;
    if (previous != nullptr)
        TellFocus(*previous, MessageFocusLost);
    TellFocus(*this, MessageFocusGained);
}

// Sends the message to the given control but takes window and mouse position from this one, so
// both must belong to the same window, as they do in SetFocus.
void YControl::TellFocus(YControl& control, int32_t type)
{
    const YPoint mouse = GetMousePosInWindow();
    ControlMessage message;
    message.target = Window;
    message.type = type;
    message.x = mouse.x;
    message.y = mouse.y;
    control.RouteMessage(message);
}

void YControl::MoveFocus(bool forward)
{
    YControl* window = Window != nullptr ? Window : this;
    // Rebuilt for each move, so added, removed or reordered children are taken into account
    // without anyone maintaining the links.
    window->BuildTabRing();
    // One full round: the descendants plus the window itself. With three controls in a window the
    // ring has four members, and four steps lead back to the start.
    int32_t limit = window->CountDescendants() + 1;
    YControl* control = this;
    for (int32_t steps = 0; steps < limit; ++steps) {
        control = forward ? control->TabNext : control->TabPrevious;
        if (control == nullptr)
            return;  // a broken ring changes nothing
        // Hidden and disabled controls are passed over here, since the ring contains them.
        // Reaching this control again means nothing else can take the focus.
        if (control == this || control->CanTakeFocus())
            break;
    }
    if (control != nullptr)
        control->SetFocus();
}

void YControl::FocusNext()
{
    MoveFocus(true);
}

void YControl::FocusPrevious()
{
    MoveFocus(false);
}

// ---------------------------------------------------------------------------------------------
// Key bindings
// ---------------------------------------------------------------------------------------------

void YControl::AddShortcut(ControlShortcut shortcut)
{
    ScopedLock lock(ShortcutsLock);
    // Duplicates are kept, and for a given key the entry added first wins, because both searches
    // run from the front.
    Shortcuts.push_back(std::move(shortcut));
}

bool YControl::FindShortcut(int32_t key, uint8_t modifiers, bool preFilter)
{
    ScopedLock lock(ShortcutsLock);
    // preFilter selects the pass: true entries belong to PreFilter, before the children, and false
    // ones to FinishRouting, after them.
    for (const ControlShortcut& entry : Shortcuts)
        if (entry.preFilter == preFilter && ShortcutMatches(entry, key, modifiers))
            return true;
    return false;
}

bool YControl::DispatchShortcut(int32_t key, uint8_t modifiers, const YPoint&, bool preFilter)
{
    std::function<void(YControl&)> handler;
    {
        ScopedLock lock(ShortcutsLock);
        for (const ControlShortcut& entry : Shortcuts)
            if (entry.preFilter == preFilter && ShortcutMatches(entry, key, modifiers)) {
                handler = entry.handler;
                // The first match ends the search even if its handler is empty; the key then
                // counts as not dispatched and a later entry is not tried.
                break;
            }
    }
    if (!handler)
        return false;
    // Run outside the lock on a copy: the handler may change the list.
    handler(*this);
    // The key is consumed whatever the handler did, as it returns nothing. No member is read after
    // the call.
    return true;
}
