/*
 * Supplies what a knob adds to its value-control base: the label, the measured size, the area
 * where a click edits the value, and a helper that places a knob in a panel's grid. Painting is
 * left to the style, which obtains the label through GetTitleContent. The label is replaced,
 * handed out and released under the caption lock.
 */
#include "controls/standard/YKnob.h"

#include "controls/ControlInternals.h"
#include "controls/StyleElements.h"
#include "controls/YLayout.h"
#include "controls/YStyles.h"
#include "controls/layouts/YGridLayout.h"
#include "text/YElement.h"

YKnob::YKnob(YControl* parent, const YString& id, const YString& labelText, YValueDescriptor* knobValue,
             DescriptorOwnership ownsValue)
    : YKnobBase(parent, id, knobValue, ownsValue)
{
    SetControlType(ControlKind::Knob);
    SetFlag(ControlFlag::ShowsPressedState, true);
    SetLayoutRatio(YPoint{100, 0});
    SetLabel(MakeTextPainter(labelText, TextLayout::SingleLineVCenter));
}

YKnob::~YKnob()
{
    ScopedLock hold(CaptionLock());
    label.Release();
}

void YKnob::LoadProperties(YElement& node)
{
    YKnobBase::LoadProperties(node);
    if (node.HasAttribute(YKey("label")))
        SetLabel(MakeTextPainter(YTextPainter::AttributeText(node.GetAttribute()), TextLayout::SingleLineVCenter));
}

void YKnob::GetContentSize(int32_t& width, int32_t& height)
{
    // Without a style the size stays 0 by 0.
    width = 0;
    height = 0;
    if (YStyles* style = GetScaledStyle())
        style->GetKnobTextSize(this, width, height);
}

void YKnob::Describe(ControlElement& element)
{
    YKnobBase::Describe(element);
    if ((Options & ShowsValue) != 0)
        element.valueText = ValueTextRoom::Sized;
}

void YKnob::Paint(YDrawer&) {}

void YKnob::BuildHelpText(YElement& element)
{
    YKnobBase::BuildHelpText(element);
    element.SetAttribute("controlname", YVariant(YString("Knob")));
    element.SetAttribute("control", YVariant(YString("Knob simulates physical knobs used to edit various values.")));
}

YTextPainterPtr YKnob::GetTitleContent()
{
    ScopedLock hold(CaptionLock());
    return label;
}

bool YKnob::IsEditArea(const YPoint& point)
{
    // The face is as wide as the knob is high: at a height of 40, x = 40 still belongs to the face
    // and 41 to the label.
    return point.x > GetSize().y && controlinternals::RectContains(GetClientArea(), point);
}

void YKnob::SetLabel(const YTextPainterPtr& painter)
{
    {
        ScopedLock hold(CaptionLock());
        label = painter;
        // The painter may be shared with the caller, so it is made the knob's own before its
        // layout flags are changed.
        label.MakeUnique();
        label.Edit().layoutFlags = TextLayout::SingleLineCentered;
    }
    Invalidate();
}

YKnob* CreateKnob(YControl* parent, const YTextPainterPtr& caption, const YString& id, YValueDescriptor* value,
                  DescriptorOwnership ownsValue)
{
    const YString text = caption.IsEmpty() ? YString() : caption.GetText();
    auto* knob = new YKnob(parent, id, text, value, ownsValue);
    if (parent->GetLayouts().GetCount() == 0)
        new YGridLayout(parent, 2);
    // The grid created above has registered itself with the parent, so the last index is valid in
    // either case.
    YLayout* layout = parent->GetLayouts()[parent->GetLayouts().GetCount() - 1];
    layout->AddControl(knob);
    layout->SetCellSpan(knob, 2, true);
    return knob;
}
