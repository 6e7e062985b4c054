/*
 * Keeps the ordered list of controls a layout places and the link from each control back to its
 * layout. Insertion sets that link and removal clears it, so list and link change together.
 * Measuring at minimum or preferred extents both end in the virtual Measure, which here adds
 * nothing, and Arrange returns the area untouched.
 */
#include "controls/YLayout.h"

#include <algorithm>

#include "controls/YControl.h"
#include "text/YElement.h"

bool ReadLayoutNodeValue(YElement& node, const YKey& name, int32_t& value)
{
    // GetAttribute takes no name: it reads the attribute this test has just found, so the test
    // must come first.
    if (!node.HasAttribute(name))
        return false;
    value = std::clamp(node.GetAttribute().ToInt(), -MaxLayoutNodeValue, MaxLayoutNodeValue);
    return true;
}

YLayout::YLayout(YControl* owner)
{
    if (owner != nullptr)
        owner->GetLayouts().Add(this);
}

YLayout::~YLayout()
{
    // Each pass removes the first entry, so the count falls by one until the list is empty.
    while (controls.GetCount() > 0)
        RemoveListed(controls[0]);
    controls.Free();
}

void YLayout::LoadSettings(YElement& node)
{
    ReadLayoutNodeValue(node, "layoutspace", spacing);
    ReadLayoutNodeValue(node, "deflayoutborderx", defaultBorderX);
    ReadLayoutNodeValue(node, "deflayoutbordery", defaultBorderY);
}

void YLayout::LoadChildSettings(YControl*, YElement&) {}

void YLayout::InsertControl(YControl* control)
{
    // A negative default leaves the control's own border alone, while 0 is a real border and is
    // applied.
    if (defaultBorderX >= 0)
        control->SetLayoutBorder(LayoutAxis::X, defaultBorderX);
    if (defaultBorderY >= 0)
        control->SetLayoutBorder(LayoutAxis::Y, defaultBorderY);
    control->SetOwnerLayout(this);
    controls.Add(control);
}

void YLayout::RemoveListed(YControl* control)
{
    const int32_t index = controls.IndexOf(control);
    if (index >= 0)
        controls.RemoveAt(index);
    control->SetOwnerLayout(nullptr);
}

void YLayout::RemoveControl(YControl* control)
{
    RemoveListed(control);
}

void YLayout::AddControl(YControl* control)
{
    InsertControl(control);
    control->SetSpace(0);
}

void YLayout::DetachControl(YControl* control)
{
    RemoveControl(control);
}

void YLayout::SetCellSpan(YControl*, int32_t, bool) {}

YRect YLayout::Arrange(YControl*, const YRect& area)
{
    return area;
}

void YLayout::Measure(YControl*, LayoutAccumulators&, const LayoutExtentQuery&) {}

void YLayout::MeasureMinimum(YControl* owner, LayoutAccumulators& accumulators)
{
    Measure(owner, accumulators, MinimumExtents());
}

void YLayout::MeasurePreferred(YControl* owner, LayoutAccumulators& accumulators)
{
    Measure(owner, accumulators, PreferredExtents());
}

int32_t YLayout::GetResizableFlags()
{
    return 0;
}

void YLayout::InsertControlAt(int32_t index, YControl* control)
{
    // AddControl is virtual, so the control's place at the end is checked below before anything is
    // shifted.
    AddControl(control);
    const int32_t last = controls.GetCount() - 1;
    const int32_t target = std::max(index, 0);
    if (last < 0 || controls[last] != control || target >= last)
        return;
    // With a, b, c and index 1, the appended d sits at 3; c moves to 3, b to 2, and d lands at 1:
    // a, d, b, c.
    for (int32_t i = last; i > target; --i)
        controls[i] = controls[i - 1];
    controls[target] = control;
}

int32_t YLayout::GetFirstStyleMetric(StyleMetric metric)
{
    if (controls.GetCount() == 0)
        return 0;
    YStyles* style = controls[0]->GetStyle();
    return style != nullptr ? style->GetMetric(metric) : 0;
}

int32_t YLayout::GetGap()
{
    if (controls.GetCount() == 0)
        return 0;
    // Spacing may be negative: a style metric of 4 with spacing -6 gives 0, not -2.
    return std::max(0, GetFirstStyleMetric(StyleMetric::DefLayoutSpace) + spacing);
}

std::vector<LayoutItem*> YLayout::GetItems() const
{
    std::vector<LayoutItem*> items;
    items.reserve(static_cast<size_t>(controls.GetCount()));
    for (int32_t i = 0; i < controls.GetCount(); ++i)
        items.push_back(controls[i]);
    return items;
}
