#include "controls/layouts/YGridLayout.h"

#include <algorithm>

#include "controls/YControl.h"
#include "text/YElement.h"

YGridLayout::YGridLayout(YControl* owner, int32_t columns) : YLayout(owner), cells(columns) {}

void YGridLayout::LoadSettings(YElement& node)
{
    YLayout::LoadSettings(node);
    if (node.HasAttribute("columns"))
        cells.SetColumns(node.GetAttribute().ToInt());
    if (node.HasAttribute("verticalfill"))
        verticalFill = node.GetAttribute().ToBool();
}

void YGridLayout::LoadChildSettings(YControl* control, YElement& node)
{
    if (node.HasAttribute("hspan")) {
        const int32_t span = ClampGridExtent(node.GetAttribute().ToInt());
        SetCellSpan(control, span, false);
        for (int32_t i = 1; i < span; ++i)
            cells.AdvanceCell();
    }
    if (node.HasAttribute("vspan"))
        SetRowSpan(*control, node.GetAttribute().ToInt());
}

void YGridLayout::RemoveControl(YControl* control)
{
    RemoveListed(control);
    cells.RemoveControl(*control);
}

void YGridLayout::AddControl(YControl* control)
{
    LayoutItem* previous = cells.AddControl(*control);
    // The occupant leaves the layout; its cell already names the new control.
    if (previous != nullptr && previous != static_cast<LayoutItem*>(control))
        RemoveControl(static_cast<YControl*>(previous));
    InsertControl(control);
    SetCellSpan(control, 1, false);
    SetRowSpan(*control, 1);
}

void YGridLayout::SetCellSpan(YControl* control, int32_t span, bool advance)
{
    cells.SetCellSpan(*control, span, advance);
}

GridSpacing YGridLayout::GetSpacing()
{
    GridSpacing spacing;
    if (controls.GetCount() == 0)
        return spacing;
    spacing.rowGap = GetGap();
    spacing.columnGap = std::max(0, GetFirstStyleMetric(StyleMetric::DefGridLayoutSpace) + this->spacing);
    return spacing;
}

YRect YGridLayout::Arrange(YControl*, const YRect& area)
{
    return ArrangeGrid(cells, rows, GetSpacing(), verticalFill, area);
}

void YGridLayout::Measure(YControl*, LayoutAccumulators& accumulators, const LayoutExtentQuery& query)
{
    MeasureGrid(cells, rows, GetSpacing(), accumulators, query);
}

int32_t YGridLayout::GetResizableFlags()
{
    int32_t flags = 0;
    for (int32_t r = 0; r < cells.GetRows(); ++r) {
        for (int32_t c = 0; c < cells.GetColumns(); ++c) {
            LayoutItem* item = cells.GetCell(r, c);
            if (item == nullptr || !item->IsVisible())
                continue;
            const int32_t own = item->GetResizableFlags();
            if (item->GetLayoutRatio(LayoutAxis::X) > 0 && (own & 1) != 0)
                flags |= 1;
            if (verticalFill && item->GetLayoutRatio(LayoutAxis::Y) > 0 && (own & 2) != 0)
                flags |= 2;
        }
    }
    return flags;
}
