/*
 * Turns the knob base into a compact box by overriding settings in the constructor, and puts its
 * own name and description into the help; the handling of mouse and keys is left to the base.
 */
#include "controls/standard/YValueButton.h"

#include "text/YElement.h"

YValueButton::YValueButton(YControl* parent, const YString& id, YValueDescriptor* buttonValue,
                           DescriptorOwnership ownsValue)
    : YKnobBase(parent, id, buttonValue, ownsValue)
{
    // The base constructor has already run, so these assignments have the last word over whatever
    // it set.
    SetControlType(ControlKind::Value);
    SetFlag(ControlFlag::ShowsPressedState, true);
    SetLayoutRatio(LayoutAxis::Y, 0);
    BarOpacity = -1;  // the style's own bar colour and alpha
    TextOpacityMetric = StyleMetric::UnitAlphaValueButton;
    TextColorMetric = StyleMetric::UnitColorizeValueButton;
    ContentAlpha = ValueButtonContentAlpha;
}

YValueButton::~YValueButton() = default;

void YValueButton::BuildHelpText(YElement& element)
{
    YKnobBase::BuildHelpText(element);
    element.SetAttribute("controlname", YVariant(YString("Value button")));
    element.SetAttribute(
        "control",
        YVariant(YString("Value button is an alternative to the knobs and its main advantage is that it is very small. "
                         "In some cases the button simply serves as a clickable item and a menu is shown when "
                         "clicked. However the mouse wheel and other controls still do work.")));
}
