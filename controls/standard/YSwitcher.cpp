#include "controls/standard/YSwitcher.h"

#include <cstdlib>

#include "controls/ControlInternals.h"
#include "controls/layouts/LineLayouts.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YRepeaterButton.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"

namespace {

constexpr int32_t WheelNotch = 120;

const char* const UsageLines[] = {
    "<control>Left mouse button</control> shows a menu with list of all possible values. This function might be "
    "unavailable in certain cases when the number of possible values is too high.",
    "<control>Right mouse button</control> shows a menu with additional options. Hold <control>ctrl/cmd</control> "
    "to select the default value.",
    "<control>Up</control> and <control>Down</control> arrow keys, <control>buttons</control> in the control and "
    "<control>mouse-wheel</control> increase or decrease the value.",
};

}  // namespace

YSwitcher::YSwitcher(YControl* parent, const YString& id, YValueDescriptor* switcherValue,
                     DescriptorOwnership ownsValue, SwitcherArrows arrows)
    : YValueControl(parent, id, switcherValue, ownsValue, nullptr, DescriptorOwnership::Borrowed)
{
    SetFlag(ControlFlag::tabstop, true);
    SetControlType(ControlKind::Switcher);
    TextOpacityMetric = StyleMetric::UnitAlphaSwitcher;
    TextColorMetric = StyleMetric::UnitColorizeSwitcher;
    SetLayoutRatio(LayoutAxis::Y, 0);
    if (arrows == SwitcherArrows::Hidden)
        return;
    struct Arrow {
        const char* id;
        StdIcon icon;
        void (YSwitcher::*handler)(ControlEventArgs&);
        YRepeaterButton** button;
    };
    // Each on its own right-side layout: the second layout takes the room left of the first.
    const Arrow made[] = {{"Right", StdIcon::RightTriangle, &YSwitcher::OnRightArrow, &RightArrow},
                          {"Left", StdIcon::LeftTriangle, &YSwitcher::OnLeftArrow, &LeftArrow}};
    for (const Arrow& arrow : made) {
        auto* button = new YRepeaterButton(this, YString::FromLatin1(arrow.id),
                                           MakeTextPainter(arrow.icon, FitPlacement::Centered));
        button->SetSpace(0);
        button->SetControlType(ControlKind::NoBackground);
        button->SetFlag(ControlFlag::UseParentHelp, true);
        button->SetFlag(ControlFlag::tabstop, false);
        button->ClickEvent.Connect(this, arrow.handler);
        (new YSideLayout(this, SideRight))->AddControl(button);
        *arrow.button = button;
    }
}

YSwitcher::~YSwitcher() = default;

int32_t YSwitcher::GetResizableFlags()
{
    return 1;
}

void YSwitcher::BuildHelpText(YElement& element)
{
    YValueControl::BuildHelpText(element);
    element.SetAttribute(YKey("controlname"), YVariant(YString("Switcher")));
    element.SetAttribute(YKey("control"), YVariant(YString("Switcher is an alternative to a tracker or knob control, "
                                                           "but it has a limited set of values.")));
    for (const char* line : UsageLines)
        element.AddChild(YString("controlitem"))->value = YString::FromLatin1(line);
}

StdCursor YSwitcher::GetCursorAt(const YPoint& point, StyleCursor*& cursor)
{
    if (GetValueDescriptor() != nullptr)
        return StdCursor::Link;
    return YValueControl::GetCursorAt(point, cursor);
}

bool YSwitcher::ArrowsShown()
{
    return RightArrow != nullptr && RightArrow->IsVisible();
}

void YSwitcher::Step(int32_t direction)
{
    YValueDescriptor* value = GetValueDescriptor();
    if (value == nullptr || !value->Step(direction, 0))
        return;
    Actualise();
    ExecuteOnChange();  // may destroy this control: nothing follows
}

void YSwitcher::OnRightArrow(ControlEventArgs&)
{
    Step(1);
}

void YSwitcher::OnLeftArrow(ControlEventArgs&)
{
    Step(-1);
}

int32_t YSwitcher::OnWheel(ControlMessage& message)
{
    YValueDescriptor* value = GetValueDescriptor();
    if ((message.keyState & keystate::Modifiers) != 0 || value == nullptr)
        return YValueControl::OnMessage(message);
    // One step whatever the number of notches: the descriptor's wheel takes a quarter of it.
    const int32_t delta = message.wheelDelta;
    const int32_t amount = std::abs(int64_t(delta)) >= WheelNotch ? delta / WheelNotch : (delta > 0) - (delta < 0);
    if (value->Wheel(amount)) {
        Actualise();
        ExecuteOnChange();
    }
    return 1;
}

int32_t YSwitcher::OnKeyDown(ControlMessage& message)
{
    if (GetValueDescriptor() == nullptr)
        return YValueControl::OnMessage(message);
    switch (message.key) {
    case vk::Enter: ShowValueList(); return 1;
    case vk::Up: Step(1); return 1;
    case vk::Down: Step(-1); return 1;
    default: return YValueControl::OnMessage(message);
    }
}

int32_t YSwitcher::OnKeyUp(ControlMessage& message)
{
    switch (message.key) {
    case vk::Up:
    case vk::Down: return 1;
    case vk::Enter: return GetValueDescriptor() != nullptr ? 1 : YValueControl::OnMessage(message);
    default: return YValueControl::OnMessage(message);
    }
}

int32_t YSwitcher::OnMessage(ControlMessage& message)
{
    const YPoint point{message.x - GetWindowOrigin().x, message.y - GetWindowOrigin().y};
    const bool inside = controlinternals::RectContains(GetClientArea(), point);
    const bool bound = GetValueDescriptor() != nullptr;
    // Unbound with arrows, the text is no button: the click goes on to the control core.
    const bool clickOpensList = inside && (bound || !ArrowsShown());
    switch (message.type) {
    case MessageLeftDown:
    case MessageLeftDoubleClick: return clickOpensList ? 1 : YValueControl::OnMessage(message);
    case MessageLeftUp:
        if (!clickOpensList)
            return YValueControl::OnMessage(message);
        ShowValueList();
        return 1;
    case MessageRightUp:
        if (!inside)
            return YValueControl::OnMessage(message);
        if (bound)
            ResetToDefault(&message);
        else
            ExecuteOnChange();
        return 1;
    case MessageWheel: return OnWheel(message);
    case MessageKeyDown: return OnKeyDown(message);
    case MessageKeyUp: return OnKeyUp(message);
    default: return YValueControl::OnMessage(message);
    }
}
