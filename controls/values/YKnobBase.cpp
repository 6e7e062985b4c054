/*
 * Turns mouse, wheel and key messages into changes of one value for a control that is dragged or
 * clicked. OnMessage is the centre: a left press starts a drag, starts a tap measurement or waits
 * for the release, which then steps, opens a list or edits, as the flags and modifiers say. During
 * a drag each pointer move goes through DragStep, which turns pixels into wheel amounts and
 * carries the rest to the next move. The change callback can destroy the control, so no member may
 * be touched after ExecuteOnChange.
 */
#include "controls/values/YKnobBase.h"

#include <cmath>
#include <cstdlib>

#include "controls/ClickRules.h"
#include "controls/ControlInternals.h"
#include "core/FloatConversion.h"
#include "gui/GuiSettings.h"
#include "gui/VirtualKeys.h"
#include "gui/WindowSystem.h"
#include "text/YElement.h"

namespace {

constexpr int32_t WheelNotch = 120;

const char16_t* const UsageLines[YKnobBase::UsageLineCount] = {
    u"<control>Click and drag using the left mouse button</control> to change the value.",
    u"<control>Right mouse button</control> shows a menu with additional options. Hold <control>ctrl/cmd</control> "
    u"to select the default value.",
    u"<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using <control>middle mouse "
    u"button</control> or using <control>left mouse button while holding Ctrl</control> modifies the value more "
    u"precisely.",
    u"<control>Home key</control> configures the minimal possible value, conversely <control>end key</control> "
    u"setups the maximal one.",
    u"<control>Esc or Backspace keys</control> restore the original value when either one is pressed during "
    u"dragging.",
    u"<control>Shift + left mouse button</control> or <control>double-click using left mouse button</control> lets "
    u"you edit the value as text. You can use the virtual keyboard or type on your computer keyboard. In some cases "
    u"this shows a menu with all possible values instead.",
    u"<control>Alt + press then release</control> measures the time between the press and the release and applies "
    u"it as time/frequency tap. Usable only for certain values of course.",
};
// The index in UsageLines of the line about editing as text; it has to follow when lines are added
// or moved before it.
constexpr int32_t TextEntryLine = 5;

bool Held(const ControlMessage& message, uint8_t keys)
{
    return (message.keyState & keys) != 0;
}

int32_t DividerFor(const YValueDescriptor* value)
{
    // Few steps make a large divider: 10 steps give 100 units per step, which at four units a
    // pixel is 25 pixels. A missing value, no steps or more than 1000 steps gives 1.
    const int32_t steps = value != nullptr ? value->GetStepCount() : 0;
    return steps >= 1 && steps <= 1000 ? 1000 / steps : 1;
}

// The display scale of the control's window; 1 without a window system or for a scale that is
// no usable divisor.
double WindowScale(YControl& control)
{
    YWindows* windows = GetGuiObject();
    YWindowSystem* system = windows != nullptr ? windows->GetWindowSystem() : nullptr;
    const double scale = system != nullptr ? system->GetWindowScale(control.GetWindow()) : 1.0;
    return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

uint32_t Now()
{
    YWindows* windows = GetGuiObject();
    return windows != nullptr ? windows->GetMillisecondClock() : 0;
}

}  // namespace

YKnobBase::YKnobBase(YControl* parent, const YString& id, YValueDescriptor* knobValue, DescriptorOwnership ownsValue)
    : YValueControl(parent, id, knobValue, ownsValue, nullptr, DescriptorOwnership::Borrowed),
      DragDivider(DividerFor(knobValue))
{
}

YKnobBase::~YKnobBase() = default;

// ----- help and cursor ----------------------------------------------------------------------------

void YKnobBase::BuildHelpText(YElement& element)
{
    YValueControl::BuildHelpText(element);
    AddUsageLines(element);
}

void YKnobBase::AddUsageLines(YElement& element)
{
    for (int32_t i = 0; i < UsageLineCount; ++i)
        if (i != TextEntryLine || ClickEditing)
            element.AddChild(YString("controlitem"))->value = YString(UsageLines[i]);
}

bool YKnobBase::HasOwnHelp(bool)
{
    return true;
}

StdCursor YKnobBase::GetCursorAt(const YPoint& point, StyleCursor*&)
{
    // Same order as the press in OnMessage: where a click steps or opens a list, a plain press
    // starts no drag, so the drag arrows would mislead.
    if (ClickSteps || ClickOpensList)
        return StdCursor::Link;
    if (ClickEditing) {
        if (GetWindow() != nullptr && GetWindow()->HasNativeWindow() && (GetKeyModifiers(*this) & keystate::Shift) != 0)
            return StdCursor::Link;
        if (IsEditArea(point))
            return StdCursor::Link;
    }
    if (Dragging)
        return StdCursor::Hollow;
    return HorizontalDrag ? StdCursor::ArrowLeftRight : StdCursor::ArrowUpDown;
}

bool YKnobBase::IsEditArea(const YPoint&)
{
    return false;
}

void YKnobBase::EndDrag()
{
    Dragging = false;
}

void YKnobBase::SetDragResolution(int32_t pixels)
{
    // DragStep counts four units to a pixel at scale 1, so 8 means one step for every 2 pixels.
    // Passing 0 turns the override off and leaves DragStep with a divider of 1. The remainder is
    // cleared because it was counted against the old divider.
    DragDivider = pixels;
    ResolutionOverride = pixels;
    Remainder = 0;
}

// ----- input ----------------------------------------------------------------------------------------

void YKnobBase::Edit()
{
    YValueDescriptor* value = GetValueDescriptor();
    // The list opens only for a discrete value with a divider of at least 2, which by DividerFor
    // means at most 500 steps; other values are typed.
    if (ClickOpensValueList && DragDivider >= 2 && value != nullptr && value->Discrete != 0 &&
        GetMaximumDescriptor() == nullptr)
        ShowValueList();
    else
        EnterValueByText(ValueEnd::Value);
}

void YKnobBase::StartDrag(const YPoint& point)
{
    Dragging = true;
    LastPoint = point;
    DragStartPoint = point;
    Remainder = 0;
    if (YValueDescriptor* value = GetValueDescriptor())
        StartPosition = value->GetPosition();
}

void YKnobBase::DragStep(const ControlMessage& message, const YPoint& point)
{
    // Right and up raise the value; y grows downward, so its difference is taken the other way
    // round. 64 bits keep coordinates that lie far apart from overflowing.
    const int64_t moved = HorizontalDrag ? int64_t(point.x) - LastPoint.x : int64_t(LastPoint.y) - point.y;
    const bool ctrl = Held(message, keystate::Ctrl);
    const bool middle = TestFlag(ControlFlag::MiddlePressed) || Held(message, keystate::MiddleButton);
    // Four units to a pixel, divided by the window scale, so 5 pixels at scale 2 make 10 units.
    int64_t units = RoundToInt64(std::round(4.0 * double(moved) / WindowScale(*this)));
    int64_t divider = DragDivider;
    if (ResolutionOverride != 0)
        divider = ctrl ? int64_t(ResolutionOverride) * 4 : ResolutionOverride;
    divider = std::max<int64_t>(divider, 1);  // a resolution of 0 or less would divide by nothing
    units += Remainder;
    int64_t steps = units / divider;
    // Units short of a whole step wait for the next move: with divider 4, 7 units give one step
    // and leave 3, and -7 units give -1 and leave -3.
    Remainder = int32_t(units - steps * divider);
    // Only a divider below 2 is speeded up; Ctrl or the middle button leaves the steps as they
    // are, which makes the drag finer.
    if (ResolutionOverride == 0 && !ctrl && !middle && DragDivider < 2)
        steps *= FineFactorTwo ? 2 : 4;

    if (point.x != LastPoint.x || point.y != LastPoint.y)
        LastPoint = SetMousePos(LastPoint, point, message.touchPoint != 0);

    YValueDescriptor* value = GetValueDescriptor();
    // LastPoint and Remainder are already up to date here, so slow movement adds up instead of
    // being lost.
    if (steps == 0 || value == nullptr)
        return;
    const int32_t amount = int32_t(std::clamp<int64_t>(steps, INT32_MIN, INT32_MAX));
    if (value->Wheel(amount))
        Actualise();
    ExecuteOnChange();  // may destroy this control: nothing follows
}

int32_t YKnobBase::OnKeyDown(ControlMessage& message)
{
    const bool ctrl = Held(message, keystate::Ctrl);
    switch (message.key) {
    case vk::Backspace:
    case vk::Escape:
        if (!Dragging)
            return YValueControl::OnMessage(message);
        // Goes back to the position that StartDrag stored. Dragging stays on, so OnKeyUp takes the
        // release of this key too.
        if (YValueDescriptor* value = GetValueDescriptor())
            value->SetPosition(StartPosition);
        Actualise();
        ExecuteOnChange();
        return 1;
    case vk::End: SetValuePosition(1.0, ValueEnd::Value); return 1;
    case vk::Home: SetValuePosition(0.0, ValueEnd::Value); return 1;
    case vk::Left:
    case vk::Down: WheelValue(ctrl ? -1 : -10, ValueEnd::Value); return 1;
    case vk::Up:
    case vk::Right: WheelValue(ctrl ? 1 : 10, ValueEnd::Value); return 1;
    default: return YValueControl::OnMessage(message);
    }
}

int32_t YKnobBase::OnKeyUp(ControlMessage& message)
{
    switch (message.key) {
    // The presses of these keys were handled in OnKeyDown, so their releases are taken as well and
    // do not reach the base.
    case vk::End:
    case vk::Home:
    case vk::Left:
    case vk::Up:
    case vk::Right:
    case vk::Down: return 1;
    case vk::Backspace:
    case vk::Escape: return Dragging ? 1 : YValueControl::OnMessage(message);
    default: return YValueControl::OnMessage(message);
    }
}

int32_t YKnobBase::OnRightRelease(ControlMessage& message)
{
    if (Held(message, keystate::Alt))
        return 1;
    // With click steps the press of Ctrl and the right button stepped back; its release must not
    // reset what it stepped to.
    if (ClickSteps && (message.keyState & (keystate::Ctrl | keystate::Shift)) == keystate::Ctrl)
        return 1;
    YValueDescriptor* value = GetValueDescriptor();
    if (value == nullptr) {
        ExecuteOnChange();
        return 1;
    }
    // The menu path returns without calling the change callback, unlike the reset below, which
    // calls it even if the value was already at its default.
    if (!RightClickResets(message.keyState)) {
        ShowContextMenu();
        return 1;
    }
    if (value->Reset())
        Actualise();
    ExecuteOnChange();
    return 1;
}

int32_t YKnobBase::OnMessage(ControlMessage& message)
{
    const YPoint point{message.x - GetWindowOrigin().x, message.y - GetWindowOrigin().y};
    const bool ctrl = Held(message, keystate::Ctrl);
    const bool alt = Held(message, keystate::Alt);
    const bool shift = Held(message, keystate::Shift);
    switch (message.type) {
    case MessageLeftDown:
        // Any drag left over is dropped first, so the release can tell by Dragging whether this
        // press started one.
        Dragging = false;
        if (alt) {
            if (GetValueDescriptor() != nullptr)
                SetTapStartTime(Now());
            return 1;
        }
        if (ClickSteps || ClickOpensList)
            return 1;  // the release acts
        if (ClickEditing && (shift || IsEditArea(point)))
            return 1;  // the release edits
        StartDrag(point);
        return 1;
    case MessageMiddleDown:
        Dragging = true;
        LastPoint = point;
        return 1;
    case MessageRightDown:
    case MessageRightDoubleClick:
        EndDrag();
        if (ctrl) {
            // Only Ctrl by itself steps back, the counterpart of the plain left click that steps
            // forward.
            if (alt || shift || !ClickSteps)
                return YValueControl::OnMessage(message);
            StepCyclic(-1);
            return 1;
        }
        if (alt && !shift)
            return 1;  // there is no maximum to tap
        return YValueControl::OnMessage(message);
    case MessageLeftUp:
        if (!TestFlag(ControlFlag::LeftPressed))
            return 1;
        // Tested before the click actions, so the release that ends a drag does not also step,
        // open a list or edit.
        if (Dragging) {
            EndDrag();
            return 1;
        }
        if (alt) {
            TapTempo(TapPhase::Stop, ValueEnd::Value);
            return 1;
        }
        if (ClickSteps && !ctrl) {
            StepCyclic(+1);
            return 1;
        }
        if (ClickOpensList) {
            ShowValueList();
            return 1;
        }
        // The position is tested again at the release, so without Shift a press in the edit area
        // that ends outside it does nothing.
        if (ClickEditing && (shift || IsEditArea(point)))
            Edit();
        return 1;
    case MessageRightUp: return OnRightRelease(message);
    case MessageMiddleUp: EndDrag(); return 1;
    case MessageLeftDoubleClick:
        EndDrag();
        if (alt) {
            if (GetValueDescriptor() != nullptr)
                SetTapStartTime(Now());
        } else if (ClickEditing) {
            Edit();
        } else {
            StartDrag(point);
        }
        return 1;
    case MessagePointerMove:
        if (!Dragging)
            return YValueControl::OnMessage(message);
        DragStep(message, point);
        return 1;
    case MessageWheel: {
        if (ctrl || alt || shift)
            return YValueControl::OnMessage(message);
        const int32_t delta = message.wheelDelta;
        // A delta of 300 gives 2 notches, 30 gives 1 and -30 gives -1. The absolute value is taken
        // in 64 bits because INT32_MIN cannot be negated in 32.
        const int32_t steps = std::abs(int64_t(delta)) >= WheelNotch ? delta / WheelNotch : (delta > 0) - (delta < 0);
        // Four units a notch match the shift by two in YIndexValue::Wheel, where 4 units are one
        // name.
        WheelValue(steps * 4, ValueEnd::Value);
        return 1;
    }
    case MessageKeyDown: return OnKeyDown(message);
    case MessageKeyUp: return OnKeyUp(message);
    // Once the mouse or the focus is gone the release may never arrive, so the drag ends here.
    case MessageMouseLeft:
    case MessageFocusLost: EndDrag(); return YValueControl::OnMessage(message);
    case MessageActivation:
        if (!message.activated)
            EndDrag();
        return YValueControl::OnMessage(message);
    default: return YValueControl::OnMessage(message);
    }
}
