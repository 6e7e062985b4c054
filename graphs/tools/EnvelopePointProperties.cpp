// The point-property panels of the envelope menu: "Curvature" (the type of the span that starts
// at each target, straightening, whole repeat counts) and "Smoothing" (its options and
// switching it off). The controls show the first target; a change goes to every target.

#include <algorithm>

#include "controls/layouts/LineLayouts.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/YPanel.h"
#include "controls/standard/YSelector.h"
#include "graphics/text/TextPainter.h"
#include "graphs/tools/DescriptionButton.h"
#include "graphs/tools/EnvelopeGraphMenu.h"

namespace {

constexpr uint8_t TypeIconPlacement = 0;

// The on argument is just the starting state of the switch. The returned pointer lets the caller
// connect the press event and lets the handlers read the state again later through IsOn.
YControlAttachment* AddOption(YControl& panel, const char* id, const char* caption, bool on, const char* help)
{
    auto* item = new YControlAttachment(YString::FromLiteral(id),
                                        MakeTextPainter(YString::FromLiteral(caption), TextLayout::Left),
                                        ItemSwitch::Switchable, BoolBinding(on));
    item->helpText = YString::FromLiteral(help);
    panel.AddAttachment(item);
    return item;
}

// The name serves both as the id and as the visible caption, and each panel is docked in a
// top-side layout of its own.
YPanel* AddPanel(YControl& window, const char* name)
{
    auto* panel = new YPanel(&window, YString::FromLiteral(name), PanelFrame::Shown);
    (new YSideLayout(&window, SideTop))->AddControl(panel);
    panel->SetCaption(YString::FromLiteral(name), CaptionKind::Normal);
    return panel;
}

// A switch that has not been built counts as off.
bool IsOn(const YControlAttachment* item)
{
    return item != nullptr && item->IsOn();
}

// Leaves the other bits alone, so repeating a call changes nothing more. With flags 5 and bit 4,
// off gives 1 and on gives 5 again. The operators work on int, hence the casts back to eight bits.
uint8_t WithFlag(uint8_t flags, uint8_t bit, bool on)
{
    return on ? uint8_t(flags | bit) : uint8_t(flags & ~bit);
}

}  // namespace

// Each control gets its state from the first target before its handler is connected, so filling
// the panels does not run the handlers and writes nothing to the points. From then on data flows
// the other way: a handler reads its control and passes the new value to ChangeTargets.
void YEnvelopeGraphMenu::BuildPointProperties()
{
    // At least one target point is required, because the front one is read without a check.
    const EnvelopePoint& first = *targetPoints.front();
    // The icons are drawn before the selector items below receive their addresses.
    for (int32_t type = 0; type < EnvelopePointTypeCount; ++type)
        icons[type].Draw(type);

    YPanel* curvature = AddPanel(*this, "Curvature");
    propertyPanels.Add(curvature);
    auto* typeLayout = new YSideLayout(curvature, SideTop);
    typeSelector =
        new YSelector(curvature, YString("Value"), nullptr, DescriptorOwnership::Borrowed, SelectorFill::Empty);
    typeLayout->AddControl(typeSelector);
    // Items are added in type order, so an item's index is also its type number. OnCurvatureChange
    // relies on this when it stores the selection directly in Type, so a sorted or filtered list
    // would need a mapping.
    for (int32_t type = 0; type < EnvelopePointTypeCount; ++type) {
        YTextPainterPtr item = MakeTextPainter(YString::FromLiteral(GetEnvelopePointTypeName(type)), &icons[type],
                                               YTextPainter::IconAbove, TypeIconPlacement);
        item.Edit().layoutFlags = TextLayout::Center | TextLayout::VCenter;
        typeSelector->AddItem(item);
    }
    // The clamp keeps an out-of-range Type from selecting an item that does not exist: -1 shows
    // item 0, and EnvelopePointTypeCount shows the last item. The point itself keeps its Type
    // until the user picks one.
    typeSelector->SetSelection(YBinding<int32_t>(std::clamp(first.Type, 0, EnvelopePointTypeCount - 1)),
                               ChangeNotice::No);
    typeSelector->OnChangeEvent.Connect(this, &YEnvelopeGraphMenu::OnCurvatureChange);
    auto* clearCurvature = new DescriptionButton(curvature, YString("Clear"), YString("Clear curvature"),
                                                 YString("Sets the curvature to the default value, a straight line."));
    (new YSideLayout(curvature, SideTop))->AddControl(clearCurvature);
    clearCurvature->ClickEvent.Connect(this, &YEnvelopeGraphMenu::OnClearCurvature);
    // The pointer is kept in a member because OnIntegralCurvature reads the switch through it.
    integralCurvature = AddOption(
        *curvature, "IntegralCurvature", "Integral curvature", first.Has(EnvelopePoint::IntegralCurvature),
        "<name>Integral curvature</name> makes the repeating curvature modes, such as <value>Stairs</value> or "
        "<value>Pulses</value>, always contain a whole number of steps, e.g. 1, 2, 3... If you disable this, it is "
        "also possible to have for example 2.3 steps, which however causes a discontinuity.");
    integralCurvature->pressEvent.Connect(this, &YEnvelopeGraphMenu::OnIntegralCurvature);

    YPanel* smoothing = AddPanel(*this, "Smoothing");
    propertyPanels.Add(smoothing);
    lockSides = AddOption(*smoothing, "LockSides", "Lock sides", first.Has(EnvelopePoint::LockSides),
                          "<name>Lock sides</name> makes the smoothing equal on both sides of the point.");
    lockSides->pressEvent.Connect(this, &YEnvelopeGraphMenu::OnLockSidesChange);
    proportional =
        AddOption(*smoothing, "Proportional", "Proportional", first.Has(EnvelopePoint::Proportional),
                  "<name>Proportional</name> makes the size of the smoothing area defined by the shorter side.");
    proportional->pressEvent.Connect(this, &YEnvelopeGraphMenu::OnProportionalChange);
    // SmoothingType is a number rather than a flag bit: any value but 0 shows as on, while the
    // handler writes back just 0 or 1.
    fasterSmoothing = AddOption(*smoothing, "FasterSmoothness", "Faster smoothing", first.SmoothingType != 0,
                                "<name>Faster smoothing</name> enables a slightly faster smoothing algorithm, which "
                                "however often causes unnecessary curving.");
    fasterSmoothing->pressEvent.Connect(this, &YEnvelopeGraphMenu::OnSmoothnessCheckChange);
    auto* clearSmoothing =
        new DescriptionButton(smoothing, YString("Clear"), YString("Clear smoothing"),
                              YString("Sets the smoothing length to zero, thus smoothing is disabled."));
    (new YSideLayout(smoothing, SideTop))->AddControl(clearSmoothing);
    clearSmoothing->ClickEvent.Connect(this, &YEnvelopeGraphMenu::OnClearSmoothing);
}

void YEnvelopeGraphMenu::OnCurvatureChange(ControlEventArgs&)
{
    if (typeSelector == nullptr)
        return;
    // The selection is read once and captured by value, so the targets all receive the same type
    // even if they differed before.
    const int32_t type = typeSelector->GetSelection();
    ChangeTargets("YEnvelopeGraphMenu::OnCurvatureChange", [type](EnvelopePoint& point) { point.Type = type; });
}

void YEnvelopeGraphMenu::OnClearCurvature(ControlEventArgs&)
{
    // Zeroes the two curve values but leaves Type and Flags as they are, so the type selector and
    // the integral switch still match the points.
    ChangeTargets("YEnvelopeGraphMenu::OnClearCurvature", [](EnvelopePoint& point) {
        point.cx = 0;
        point.c = 0;
    });
}

// The new state comes from the switch and not from inverting each point. If three targets have the
// flag on, off and on, switching off leaves it off in all three, and their other flags survive.
void YEnvelopeGraphMenu::OnIntegralCurvature(EventArgument&)
{
    const bool on = IsOn(integralCurvature);
    ChangeTargets("YEnvelopeGraphMenu::OnIntegralCurvature", [on](EnvelopePoint& point) {
        point.Flags = WithFlag(point.Flags, EnvelopePoint::IntegralCurvature, on);
    });
}

void YEnvelopeGraphMenu::OnLockSidesChange(EventArgument&)
{
    const bool on = IsOn(lockSides);
    // Writes the flag alone; the two lengths SmoothX1 and SmoothX2 are not adjusted in this
    // change.
    ChangeTargets("YEnvelopeGraphMenu::OnLockSidesChange",
                  [on](EnvelopePoint& point) { point.Flags = WithFlag(point.Flags, EnvelopePoint::LockSides, on); });
}

// Works on its own bit, so the lock-sides state of each target is preserved.
void YEnvelopeGraphMenu::OnProportionalChange(EventArgument&)
{
    const bool on = IsOn(proportional);
    ChangeTargets("YEnvelopeGraphMenu::OnProportionalChange",
                  [on](EnvelopePoint& point) { point.Flags = WithFlag(point.Flags, EnvelopePoint::Proportional, on); });
}

void YEnvelopeGraphMenu::OnSmoothnessCheckChange(EventArgument&)
{
    // A missing switch reads as off and therefore gives type 0.
    const int32_t type = IsOn(fasterSmoothing) ? 1 : 0;
    ChangeTargets("YEnvelopeGraphMenu::OnSmoothnessCheckChange",
                  [type](EnvelopePoint& point) { point.SmoothingType = type; });
}

void YEnvelopeGraphMenu::OnClearSmoothing(ControlEventArgs&)
{
    // Both lengths go to zero together, one for each side of the point. The flags and
    // SmoothingType stay, so the three switches of the panel need no update.
    ChangeTargets("YEnvelopeGraphMenu::OnClearSmoothing", [](EnvelopePoint& point) {
        point.SmoothX1 = 0;
        point.SmoothX2 = 0;
    });
}
