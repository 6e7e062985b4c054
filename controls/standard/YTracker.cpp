/*
 * Turns mouse, wheel and key messages into changes of one value, or of the two ends of an interval
 * when a maximum descriptor is present. OnMessage converts the pointer position to the control's
 * coordinates and hands each message to its handler. A press either starts a tap measurement,
 * starts a drag recorded in dragState, or leaves the state empty so that the release opens the
 * text entry. Moves then apply the drag, absolutely along the track or relatively by vertical
 * distance, and Esc puts back the positions saved at the press. Changing a value may destroy the
 * control, so handlers finish their own state before they do it.
 */
#include "controls/standard/YTracker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "controls/ControlInternals.h"
#include "core/FloatConversion.h"
#include "gui/VirtualKeys.h"
#include "gui/WindowSystem.h"
#include "text/YElement.h"

namespace {

constexpr int32_t WheelNotch = 120;
// The buttons of which at least one must be held for a mouse drag to go on; see OnPointerMove.
constexpr uint8_t Buttons = keystate::LeftButton | keystate::MiddleButton | keystate::RightButton;

const char16_t* const ControlText =
    u"Slider is an alternative to knob control, which is used by dragging the handle horizontally. This way it is "
    u"quicker to set the value roughly, but fine tuning is needed to get higher accuracy.";

struct UsageLine {
    const char16_t* text;
    bool textEntry;  // shown only with click editing
};

// Help for a tracker with a maximum descriptor; SingleLines serves the one without. Entries marked
// true are left out when ClickEditing is off.
const UsageLine IntervalLines[] = {
    {u"<control>Click and drag using the left mouse button</control> to change the bottom limit.", false},
    {u"<control>Shift + left mouse button or double-click</control> lets you edit the bottom value as text. You can "
     u"use the virtual keyboard or type on your computer keyboard.",
     true},
    {u"<control>Click and drag using the right mouse button</control> to change the top limit.", false},
    {u"<control>Shift + right mouse button or double-click</control> lets you edit the top value as text. You can use "
     u"the virtual keyboard or type on your computer keyboard.",
     true},
    {u"<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using <control>middle mouse "
     u"button</control> or using <control>left mouse button while holding Ctrl</control> modifies the bottom limit "
     u"more precisely.",
     false},
    {u"<control>Esc or Backspace keys</control> restore the original value when either one is pressed during "
     u"dragging.",
     false},
    {u"<control>Home key</control> configures the minimal possible value, conversely <control>End key</control> sets "
     u"the maximal one to the bottom limit. Hold <control>Alt key</control> to apply remarked tasks to the top limit.",
     false},
    {u"<control>Alt + press then release</control> measures the time between the press and the release and applies "
     u"it as time/frequency tap. Usable only for certain values of course.",
     false},
};

const UsageLine SingleLines[] = {
    {u"<control>Click and drag using the left mouse button</control> to change the value.", false},
    {u"<control>Right mouse button</control> shows a menu with additional options. Hold <control>ctrl/cmd</control> "
     u"to select the default value.",
     false},
    {u"<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using <control>middle mouse "
     u"button</control> or using <control>left mouse button while holding Ctrl</control> modifies the value more "
     u"precisely.",
     false},
    {u"<control>Home key</control> configures the minimal possible value, conversely <control>end key</control> "
     u"setups the maximal one.",
     false},
    {u"<control>Esc or Backspace keys</control> restore the original value when either one is pressed during "
     u"dragging.",
     false},
    {u"<control>Shift + left mouse button or double-click</control> lets you edit the value as text. You can use the "
     u"virtual keyboard or type on your computer keyboard.",
     true},
    {u"<control>Alt + press then release</control> measures the time between the press and the release and applies "
     u"it as a time/frequency tap. Usable only for certain values of course.",
     false},
};

// True when at least one of the given keys is held, not only when all are. Passing the whole
// modifier mask therefore asks for any modifier.
bool Held(const ControlMessage& message, uint8_t keys)
{
    return (message.keyState & keys) != 0;
}

// Alt without Ctrl and Shift.
bool AltAlone(const ControlMessage& message)
{
    return (message.keyState & keystate::Modifiers) == keystate::Alt;
}

// The display scale of the control's window; 1 without a window system or for a scale that
// divides nothing.
double ScaleOfWindow(YControl& control)
{
    YWindows* windows = GetGuiObject();
    YWindowSystem* system = windows != nullptr ? windows->GetWindowSystem() : nullptr;
    const double scale = system != nullptr ? system->GetWindowScale(control.GetWindow()) : 1.0;
    return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

}  // namespace

// The maximum descriptor selects the mode throughout: null means a single value, otherwise the
// control edits an interval whose bottom is the value and whose top is the maximum.
YTracker::YTracker(YControl* parent, const YString& id, YValueDescriptor* trackerValue, DescriptorOwnership ownsValue,
                   YValueDescriptor* trackerMaximum, DescriptorOwnership ownsMaximum)
    : YValueControl(parent, id, trackerValue, ownsValue, trackerMaximum, ownsMaximum)
{
    SetControlType(ControlKind::Tracker);
    SetFlag(ControlFlag::ShowsHoverState, true);
    SetLayoutRatio(LayoutAxis::Y, 0);
    TextOpacityMetric = StyleMetric::UnitAlphaTracker;
    TextColorMetric = StyleMetric::UnitColorizeTracker;
}

YTracker::~YTracker() = default;

// ----- help and cursor ----------------------------------------------------------------------------

void YTracker::BuildHelpText(YElement& element)
{
    YValueControl::BuildHelpText(element);
    const bool interval = GetMaximumDescriptor() != nullptr;
    element.SetAttribute(YKey("control"), YString(ControlText));
    element.SetAttribute(YKey("controlname"), YString::FromLatin1(interval ? "Interval tracker" : "Tracker"));
    // Generic because the two tables are arrays of different lengths and so of different types.
    auto add = [&](const auto& lines) {
        for (const UsageLine& line : lines)
            if (!line.textEntry || ClickEditing)
                element.AddChild(YString("controlitem"))->value = YString(line.text);
    };
    if (interval)
        add(IntervalLines);
    else
        add(SingleLines);
}

bool YTracker::HasOwnHelp(bool)
{
    return true;
}

StdCursor YTracker::GetCursorAt(const YPoint& point, StyleCursor*& cursor)
{
    // Text entry is tested before the drags because Shift or the value box turns a click into
    // editing; the link cursor announces that. The modifiers are only asked for once a native
    // window exists.
    if (ClickEditing) {
        if (GetWindow() != nullptr && GetWindow()->HasNativeWindow() && (GetKeyModifiers(*this) & keystate::Shift) != 0)
            return StdCursor::Link;
        if (IsInValueBox(point))
            return StdCursor::Link;
    }
    if (IsDraggingRelatively())
        return StdCursor::Hollow;
    if (IsDraggingAbsolutely())
        return StdCursor::Arrow;
    return YValueControl::GetCursorAt(point, cursor);
}

// Tests against the rectangle the style reports for this tracker, with all four edges counted as
// inside. Without a style no point is inside.
bool YTracker::IsInValueBox(const YPoint& point)
{
    YStyles* style = GetScaledStyle();
    if (style == nullptr)
        return false;
    const YRect box = style->GetTrackerRect(this);
    return point.x >= box.x0 && point.x <= box.x1 && point.y >= box.y0 && point.y <= box.y1;
}

// ----- drags ------------------------------------------------------------------------------------------

bool YTracker::WantsTextEntry(const ControlMessage& message, const YPoint& point)
{
    return ClickEditing && (Held(message, keystate::Shift) || IsInValueBox(point));
}

// Slot 0 holds the value and slot 1 the maximum, the order in which OnKeyDown reads them back. It
// has to run before the first step of a drag, or Esc would restore a position already changed. A
// missing descriptor leaves its slot untouched.
void YTracker::SavePositions()
{
    if (YValueDescriptor* value = GetValueDescriptor())
        savedPositions[0] = value->GetPosition();
    if (YValueDescriptor* maximum = GetMaximumDescriptor())
        savedPositions[1] = maximum->GetPosition();
}

void YTracker::StartRelativeDrag(const YPoint& point)
{
    // Added to the flags instead of replacing them, so a middle press during an absolute drag
    // suspends that drag and the middle release lets it resume.
    dragState |= RelativeDrag;
    lastPoint = point;
}

// Maps a horizontal position to a fraction of the track: with a track from 10 to 210, x = 60 gives
// 50 / 200 = 0.25. Points beyond the ends give results below 0 or above 1, which are passed on
// unclamped.
double YTracker::GetValueAt(const YPoint& point)
{
    YStyles* style = GetScaledStyle();
    if (style == nullptr)
        return 0;
    const TrackSpan track = style->GetTrackerSpan(this);
    // An empty or reversed track would divide by zero or flip the direction.
    if (track.end <= track.start)
        return 0;
    return (double(point.x) - double(track.start)) / (double(track.end) - double(track.start));
}

void YTracker::AbsoluteStep(const YPoint& point, ValueEnd end)
{
    if (GetScaledStyle() == nullptr || GetDescriptor(end) == nullptr)
        return;
    SetValuePosition(GetValueAt(point), end);  // may destroy this control
}

void YTracker::RelativeStep(const ControlMessage& message, const YPoint& point)
{
    // Positive when the pointer moved up, as y grows downwards. Widened to 64 bits so that the
    // difference cannot overflow.
    const int64_t moved = int64_t(lastPoint.y) - point.y;
    // Four wheel units for each pixel at scale 1: 3 pixels up give 12 units, and at scale 2 they
    // give 6, so the same movement on screen counts the same at either scale.
    const int64_t units = RoundToInt64(std::round(4.0 * double(moved) / ScaleOfWindow(*this)));
    // The returned point becomes the base of the next step. This also happens for purely
    // horizontal movement, and before WheelValue, after which the members may be gone.
    if (point.x != lastPoint.x || point.y != lastPoint.y)
        lastPoint = SetMousePos(lastPoint, point, message.touchPoint != 0);
    if (units == 0)
        return;
    const ValueEnd end =
        Held(message, keystate::Alt) && GetMaximumDescriptor() != nullptr ? ValueEnd::Maximum : ValueEnd::Value;
    // Clamped first, since a plain cast of a value outside 32 bits could change its size and sign.
    WheelValue(int32_t(std::clamp<int64_t>(units, INT32_MIN, INT32_MAX)), end);  // may destroy this control
}

// The end that Esc restores. Alt is read from the current message, not from the press. rightDrag
// counts only during an absolute drag, because a relative drag does not reset it and it may be
// left from an earlier one.
ValueEnd YTracker::DraggedEnd(const ControlMessage& message) const
{
    if (GetMaximumDescriptor() == nullptr)
        return ValueEnd::Value;
    return Held(message, keystate::Alt) || (rightDrag && IsDraggingAbsolutely()) ? ValueEnd::Maximum : ValueEnd::Value;
}

// ----- messages -------------------------------------------------------------------------------------

int32_t YTracker::OnLeftPress(ControlMessage& message, const YPoint& point)
{
    // Drops a relative drag left over from before; the cast is needed because ~ promotes the flag
    // to int.
    dragState &= uint8_t(~RelativeDrag);
    // Alt comes before Ctrl and Shift here, whatever else is held, and starts a tap instead of a
    // drag.
    if (Held(message, keystate::Alt)) {
        if (GetValueDescriptor() != nullptr)
            TapTempo(TapPhase::Start, ValueEnd::Value);
        return 1;
    }
    SavePositions();
    if (Held(message, keystate::Ctrl)) {
        StartRelativeDrag(point);
        return 1;
    }
    if (WantsTextEntry(message, point))
        return 1;  // the release opens the text entry
    // The drag state is complete before the value is set, because AbsoluteStep may not return to a
    // living control.
    dragState |= AbsoluteDrag;
    rightDrag = false;
    AbsoluteStep(point, ValueEnd::Value);
    return 1;
}

int32_t YTracker::OnRightPress(ControlMessage& message, const YPoint& point)
{
    dragState &= uint8_t(~RelativeDrag);
    const bool interval = GetMaximumDescriptor() != nullptr;
    // Stricter than the left button: with Ctrl or Shift also held this is no tap, and the press
    // goes on to the cases below.
    if (AltAlone(message)) {
        if (interval)
            TapTempo(TapPhase::Start, ValueEnd::Maximum);
        return 1;
    }
    if (WantsTextEntry(message, point))
        return 1;
    // A single value has no top limit to drag, so the right press goes to ResetToDefault, which
    // receives the message.
    if (!interval) {
        if (GetValueDescriptor() != nullptr)
            ResetToDefault(&message);
        return 1;
    }
    SavePositions();
    // Assigned, not added: the right drag replaces whatever drag was under way, and rightDrag
    // sends the moves to the maximum.
    dragState = AbsoluteDrag;
    rightDrag = true;
    AbsoluteStep(point, ValueEnd::Maximum);
    return 1;
}

int32_t YTracker::OnLeftRelease(ControlMessage& message, const YPoint& point)
{
    // A release without the pressed flag belongs to no press of this control and must not open the
    // editor or stop a tap.
    if (!TestFlag(ControlFlag::LeftPressed))
        return 1;
    const bool alt = Held(message, keystate::Alt);
    // The value already followed the moves, so ending an absolute drag only clears the state.
    // Returning here keeps a drag that ends over the value box from opening the text entry.
    if (IsDraggingAbsolutely()) {
        dragState = 0;
        return 1;
    }
    if (IsDraggingRelatively()) {
        dragState = 0;
        if (alt)
            TapTempo(TapPhase::Stop, ValueEnd::Value);
        return 1;
    }
    if (WantsTextEntry(message, point)) {
        EnterValueByText(ValueEnd::Value);
        return 1;
    }
    if (alt)
        TapTempo(TapPhase::Stop, ValueEnd::Value);
    return 1;
}

int32_t YTracker::OnRightRelease(ControlMessage& message, const YPoint& point)
{
    // Without a maximum the press has already done all the work, so its release is swallowed.
    if (!TestFlag(ControlFlag::RightPressed) || GetMaximumDescriptor() == nullptr)
        return 1;
    dragState &= uint8_t(~RelativeDrag);
    if (IsDraggingAbsolutely()) {
        dragState = 0;
        return 1;
    }
    if (AltAlone(message)) {
        TapTempo(TapPhase::Stop, ValueEnd::Maximum);
        return 1;
    }
    if (WantsTextEntry(message, point))
        EnterValueByText(ValueEnd::Maximum);
    return 1;
}

int32_t YTracker::OnPointerMove(ControlMessage& message, const YPoint& point)
{
    // Ends a drag whose release never arrived: a mouse move with no button held cannot belong to
    // it. Touch moves are exempt from this test.
    if (dragState != 0 && message.touchPoint == 0 && !Held(message, Buttons))
        dragState = 0;
    // Tested first, so a relative drag wins while both flags are set.
    if (IsDraggingRelatively()) {
        RelativeStep(message, point);
        return 1;
    }
    if (IsDraggingAbsolutely()) {
        // The end is fixed by the button that began the drag. The pressed flag must agree too;
        // otherwise the move falls through to the base class.
        if (TestFlag(ControlFlag::LeftPressed) && !rightDrag) {
            AbsoluteStep(point, ValueEnd::Value);
            return 1;
        }
        if (TestFlag(ControlFlag::RightPressed) && GetMaximumDescriptor() != nullptr) {
            AbsoluteStep(point, ValueEnd::Maximum);
            return 1;
        }
    }
    return YValueControl::OnMessage(message);
}

int32_t YTracker::OnKeyDown(ControlMessage& message)
{
    const bool ctrl = Held(message, keystate::Ctrl);
    const ValueEnd end =
        Held(message, keystate::Alt) && GetMaximumDescriptor() != nullptr ? ValueEnd::Maximum : ValueEnd::Value;
    switch (message.key) {
    case vk::Backspace:
    case vk::Escape: {
        // Outside a drag there is nothing to restore, so the base class gets the key.
        if (dragState == 0)
            return YValueControl::OnMessage(message);
        const ValueEnd dragged = DraggedEnd(message);
        YValueDescriptor* descriptor = GetDescriptor(dragged);
        if (descriptor == nullptr)
            return 1;
        // The display is refreshed only when SetPosition reports true, while the change
        // notification below runs in either case.
        if (descriptor->SetPosition(savedPositions[dragged == ValueEnd::Maximum ? 1 : 0]))
            Actualise();
        ExecuteOnChange();  // may destroy this control
        return 1;
    }
    // Positions are fractions of the range, so 1.0 and 0.0 are its two ends.
    case vk::End: SetValuePosition(1.0, end); return 1;
    case vk::Home: SetValuePosition(0.0, end); return 1;
    case vk::Up:
    // Ten units for a key press and one with Ctrl, against four for a wheel notch. Right acts as
    // Up and Left as Down.
    case vk::Right: WheelValue(ctrl ? 1 : 10, end); return 1;
    case vk::Left:
    case vk::Down: WheelValue(ctrl ? -1 : -10, end); return 1;
    default: return YValueControl::OnMessage(message);
    }
}

// The releases of the keys the tracker acts on are its own; Esc's only while it ends nothing else.
int32_t YTracker::OnKeyUp(ControlMessage& message)
{
    const int32_t key = message.key;
    // The range test relies on the four arrow codes being consecutive, from Left to Down.
    if (key == vk::End || key == vk::Home || (key >= vk::Left && key <= vk::Down))
        return 1;
    if ((key == vk::Escape || key == vk::Backspace) && IsDraggingRelatively())
        return 1;
    return YValueControl::OnMessage(message);
}

int32_t YTracker::OnMessage(ControlMessage& message)
{
    // Handlers take the point relative to the control's origin, while the message keeps its own
    // coordinates for the base class.
    const YPoint point{message.x - GetWindowOrigin().x, message.y - GetWindowOrigin().y};
    switch (message.type) {
    case MessageLeftDown: return OnLeftPress(message, point);
    case MessageRightDown: return OnRightPress(message, point);
    case MessageMiddleDown:
        SavePositions();
        StartRelativeDrag(point);
        return 1;
    case MessageLeftUp: return OnLeftRelease(message, point);
    case MessageRightUp: return OnRightRelease(message, point);
    // Clears the relative flag alone, so an absolute drag whose button is still held carries on.
    case MessageMiddleUp: dragState &= uint8_t(~RelativeDrag); return 1;
    // The second press of a quick pair comes as this message, so the tap start is repeated here.
    // With click editing it opens the text entry wherever the pointer is, not just in the value
    // box.
    case MessageLeftDoubleClick:
        dragState &= uint8_t(~RelativeDrag);
        if (Held(message, keystate::Alt)) {
            if (GetValueDescriptor() != nullptr)
                TapTempo(TapPhase::Start, ValueEnd::Value);
            return 1;
        }
        if (ClickEditing) {
            EnterValueByText(ValueEnd::Value);
            return 1;
        }
        // Without click editing it counts as an ordinary press, so quick repeated clicks still set
        // the value and can begin a drag.
        return OnLeftPress(message, point);
    case MessageRightDoubleClick:
        dragState &= uint8_t(~RelativeDrag);
        if (AltAlone(message)) {
            if (GetMaximumDescriptor() != nullptr)
                TapTempo(TapPhase::Start, ValueEnd::Maximum);
            return 1;
        }
        if (ClickEditing) {
            EnterValueByText(ValueEnd::Maximum);
            return 1;
        }
        return OnRightPress(message, point);
    case MessagePointerMove: return OnPointerMove(message, point);
    case MessageWheel: {
        // The wheel has no variant for the maximum: with any modifier held the message goes to the
        // base class.
        if (Held(message, keystate::Modifiers))
            return YValueControl::OnMessage(message);
        const int32_t delta = message.wheelDelta;
        // Deltas below a full notch still count as one step in their direction: 240 gives 2, 180
        // gives 1, 30 gives 1, -30 gives -1 and 0 gives 0. Widening before abs keeps the smallest
        // 32-bit value from overflowing.
        const int32_t notches = std::abs(int64_t(delta)) >= WheelNotch ? delta / WheelNotch : (delta > 0) - (delta < 0);
        WheelValue(notches * 4, ValueEnd::Value);
        return 1;
    }
    case MessageKeyDown: return OnKeyDown(message);
    case MessageKeyUp: return OnKeyUp(message);
    default: return YValueControl::OnMessage(message);
    }
}
