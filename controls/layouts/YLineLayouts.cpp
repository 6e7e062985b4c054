#include "controls/layouts/YLineLayouts.h"

#include "controls/YControl.h"
#include "text/YElement.h"

namespace {

LinePlacement MakeLine(YLayout& layout, bool reverseOrder)
{
    LinePlacement line;
    line.items = layout.GetItems();
    line.gap = layout.GetGap();
    line.reverseOrder = reverseOrder;
    return line;
}

}  // namespace

void LoadLineChildSettings(YControl* control, YElement& node)
{
    int32_t space = control->GetSpace();
    ReadLayoutNodeValue(node, "space", space);
    control->SetSpace(space);
}

YSideLayout::YSideLayout(YControl* owner, int32_t side) : YLayout(owner), side(side) {}

void YSideLayout::LoadChildSettings(YControl* control, YElement& node)
{
    LoadLineChildSettings(control, node);
}

YRect YSideLayout::Arrange(YControl*, const YRect& area)
{
    LinePlacement line = MakeLine(*this, reverseOrder);
    return ArrangeSideStrip(line, side, area);
}

void YSideLayout::Measure(YControl*, LayoutAccumulators& accumulators, const LayoutExtentQuery& query)
{
    LinePlacement line = MakeLine(*this, reverseOrder);
    MeasureSideStrip(line, side, accumulators, query);
}

void YSideLayout::MeasureMinimum(YControl* owner, LayoutAccumulators& accumulators)
{
    if (controls.GetCount() == 1 && controls[0]->IsPlastic() && controls[0]->IsVisible()) {
        YControl& lone = *controls[0];
        YStyles* style = owner->GetStyle();
        if (side == SideLeft || side == SideRight) {
            const int32_t height =
                style != nullptr ? style->ScaleY(owner->GetMinClientSize().y) : owner->GetMinClientSize().y;
            lone.SetMinimalSize(LayoutAxis::X, lone.PlasticConversion(LayoutAxis::Y, height));
        } else {
            const int32_t width =
                style != nullptr ? style->ScaleX(owner->GetMinClientSize().x) : owner->GetMinClientSize().x;
            lone.SetMinimalSize(LayoutAxis::Y, lone.PlasticConversion(LayoutAxis::X, width));
        }
    }
    Measure(owner, accumulators, MinimumExtents());
}

int32_t YSideLayout::GetResizableFlags()
{
    LinePlacement line = MakeLine(*this, reverseOrder);
    return GetSideStripResizableFlags(line, side);
}

YStackLayout::YStackLayout(YControl* owner, int32_t orientation) : YLayout(owner), orientation(orientation) {}

void YStackLayout::LoadChildSettings(YControl* control, YElement& node)
{
    LoadLineChildSettings(control, node);
}

YRect YStackLayout::Arrange(YControl*, const YRect& area)
{
    LinePlacement line = MakeLine(*this, reverseOrder);
    return ArrangeStackLine(line, orientation, area);
}

void YStackLayout::Measure(YControl*, LayoutAccumulators& accumulators, const LayoutExtentQuery& query)
{
    LinePlacement line = MakeLine(*this, reverseOrder);
    MeasureStackLine(line, orientation, accumulators, query);
}

int32_t YStackLayout::GetResizableFlags()
{
    LinePlacement line = MakeLine(*this, reverseOrder);
    return GetStackLineResizableFlags(line);
}
