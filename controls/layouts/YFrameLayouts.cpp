#include "controls/layouts/YFrameLayouts.h"

#include <algorithm>

#include "controls/YControl.h"
#include "text/YElement.h"

// --- corner layout ---------------------------------------------------------------------------

YCornerLayout::YCornerLayout(YControl* owner) : YLayout(owner) {}

YCornerLayout::~YCornerLayout() = default;  // members go in reverse order: the bottom edge first

void YCornerLayout::LoadChildSettings(YControl* control, YElement& node)
{
    const YString text = node.GetRequiredAttribute("target").ToText();
    const int32_t target = ParseCornerTarget(text);
    if (target <= CornerBottomRight) {
        if (corners[target] != nullptr)
            RemoveControl(corners[target]);
        InsertControl(control);
        control->SetLayoutPlacement(0);
        corners[target] = control;
        return;
    }
    YStackLayout* edges[4] = {&leftEdge, &topEdge, &rightEdge, &bottomEdge};
    YStackLayout& edge = *edges[target - EdgeLeft];
    edge.InsertControl(control);
    control->SetSpace(0);
    edge.LoadChildSettings(control, node);
}

void YCornerLayout::RemoveControl(YControl* control)
{
    RemoveListed(control);
    for (YControl*& corner : corners) {
        if (corner == control)
            corner = nullptr;
    }
}

void YCornerLayout::AddControl(YControl*) {}

std::array<bool, 4> YCornerLayout::GetShownCorners() const
{
    std::array<bool, 4> shown{};
    for (size_t i = 0; i < corners.size(); ++i)
        shown[i] = corners[i] != nullptr && corners[i]->IsVisible();
    return shown;
}

CornerEdges YCornerLayout::MeasureEdges(YControl* owner)
{
    CornerEdges e;
    LayoutAccumulators left, right, top, bottom;
    leftEdge.MeasureMinimum(owner, left);
    rightEdge.MeasureMinimum(owner, right);
    topEdge.MeasureMinimum(owner, top);
    bottomEdge.MeasureMinimum(owner, bottom);
    e.left = left.fixedWidth;
    e.verticalLength = left.flexibleHeight;
    e.right = right.fixedWidth;
    e.verticalLength = std::max(e.verticalLength, right.flexibleHeight);
    e.top = top.fixedHeight;
    e.horizontalLength = top.flexibleWidth;
    e.bottom = bottom.fixedHeight;
    e.horizontalLength = std::max(e.horizontalLength, bottom.flexibleWidth);

    const std::array<bool, 4> shown = GetShownCorners();
    const auto widen = [&](int32_t corner, int32_t& horizontal, int32_t& vertical) {
        if (!shown[corner])
            return;
        horizontal = std::max(horizontal, corners[corner]->GetMinimalSize().x);
        vertical = std::max(vertical, corners[corner]->GetMinimalSize().y);
    };
    widen(CornerTopLeft, e.left, e.top);
    widen(CornerTopRight, e.right, e.top);
    widen(CornerBottomLeft, e.left, e.bottom);
    widen(CornerBottomRight, e.right, e.bottom);
    return e;
}

YRect YCornerLayout::Arrange(YControl* owner, const YRect& area)
{
    const int32_t gap = std::max(0, GetFirstStyleMetric(StyleMetric::DefLayoutSpace) + spacing);
    const CornerEdges edges = MeasureEdges(owner);
    const std::array<bool, 4> shown = GetShownCorners();
    const CornerFrame frame = ComputeCornerFrame(area, edges, shown, gap);
    for (size_t i = 0; i < corners.size(); ++i) {
        if (shown[i])
            corners[i]->PlaceInRect(frame.corners[i]);
    }
    leftEdge.Arrange(owner, frame.edges[0]);
    topEdge.Arrange(owner, frame.edges[1]);
    rightEdge.Arrange(owner, frame.edges[2]);
    bottomEdge.Arrange(owner, frame.edges[3]);
    return frame.inner;
}

void YCornerLayout::Measure(YControl* owner, LayoutAccumulators& accumulators, const LayoutExtentQuery&)
{
    const CornerEdges edges = MeasureEdges(owner);
    MeasureCornerFrame(edges, GetShownCorners(), GetGap(), accumulators);
}

int32_t YCornerLayout::GetResizableFlags()
{
    return leftEdge.GetResizableFlags() | rightEdge.GetResizableFlags() | topEdge.GetResizableFlags() |
           bottomEdge.GetResizableFlags();
}

// --- overlay layout --------------------------------------------------------------------------

YRect YOverlayLayout::Arrange(YControl*, const YRect& area)
{
    return ArrangeOverlay(GetItems(), area);
}

void YOverlayLayout::Measure(YControl*, LayoutAccumulators& accumulators, const LayoutExtentQuery& query)
{
    MeasureOverlay(GetItems(), accumulators, query);
}

int32_t YOverlayLayout::GetResizableFlags()
{
    return GetOverlayResizableFlags(GetItems());
}

// --- absolute layout -------------------------------------------------------------------------

namespace {

int32_t ScaleX(YControl* owner, int64_t length)
{
    const auto value = static_cast<int32_t>(
        std::clamp<int64_t>(length, -2 * int64_t(MaxLayoutNodeValue), 2 * int64_t(MaxLayoutNodeValue)));
    YStyles* style = owner->GetStyle();
    return style != nullptr ? style->ScaleX(value) : value;
}

int32_t ScaleY(YControl* owner, int64_t length)
{
    const auto value = static_cast<int32_t>(
        std::clamp<int64_t>(length, -2 * int64_t(MaxLayoutNodeValue), 2 * int64_t(MaxLayoutNodeValue)));
    YStyles* style = owner->GetStyle();
    return style != nullptr ? style->ScaleY(value) : value;
}

}  // namespace

YAbsoluteLayout::YAbsoluteLayout(YControl* owner, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    : YLayout(owner), x1(x1), y1(y1), x2(x2), y2(y2)
{
}

void YAbsoluteLayout::LoadSettings(YElement& node)
{
    YLayout::LoadSettings(node);
    ReadLayoutNodeValue(node, "x1", x1);
    ReadLayoutNodeValue(node, "y1", y1);
    ReadLayoutNodeValue(node, "x2", x2);
    ReadLayoutNodeValue(node, "y2", y2);
}

void YAbsoluteLayout::AddControl(YControl*) {}

YRect YAbsoluteLayout::Arrange(YControl* owner, const YRect& area)
{
    return ArrangeAbsolute(area, ScaleX(owner, x1), ScaleY(owner, y1), ScaleX(owner, x2), ScaleY(owner, y2));
}

void YAbsoluteLayout::Measure(YControl* owner, LayoutAccumulators& accumulators, const LayoutExtentQuery&)
{
    MeasureAbsolute(ScaleX(owner, int64_t(x1) + x2), ScaleY(owner, int64_t(y1) + y2), GetGap(), accumulators);
}
