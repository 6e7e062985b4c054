/*
 * Turns the knob base into an upright slider that starts without a value descriptor, doesn't
 * stretch sideways and shows its value box; input handling stays with the base.
 */
#include "controls/standard/YVTracker.h"

#include "controls/ControlInternals.h"
#include "controls/YStyles.h"
#include "text/YElement.h"

YVTracker::YVTracker(YControl* parent, const YString& id)
    : YKnobBase(parent, id, nullptr, DescriptorOwnership::Borrowed)
{
    SetControlType(ControlKind::VTracker);
    SetFlag(ControlFlag::ShowsPressedState, true);
    SetLayoutRatio(LayoutAxis::X, 0);
    SetMinClientSize(LayoutAxis::Y, MinimalClientHeight);
    ShowsValueBox = true;
}

YVTracker::~YVTracker() = default;

void YVTracker::BuildHelpText(YElement& element)
{
    // The base writes first, so the two attributes set below are the ones that stand.
    YKnobBase::BuildHelpText(element);
    element.SetAttribute("controlname", YVariant(YString("Vertical slider")));
    element.SetAttribute("control",
                         YVariant(YString("Vertical slider is used in special cases, where the value has vertical "
                                          "meaning. It's operated the same way as knobs and value buttons, mainly "
                                          "using vertical dragging.")));
}

bool YVTracker::IsEditArea(const YPoint& point)
{
    // The style places the box; without a style no point counts as edit area.
    YStyles* style = GetScaledStyle();
    return style != nullptr && controlinternals::RectContains(style->GetVTrackerRect(this), point);
}
