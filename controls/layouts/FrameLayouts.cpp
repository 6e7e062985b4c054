/*
 * Computes rectangles and size needs for the corner, overlay and absolute layouts. Each kind has
 * an arranging function, which splits a given area, and a measuring function, which adds the needs
 * to the caller's accumulators. The measuring functions move reserved space from the flexible to
 * the fixed extents, keep the flexible ones from going below zero, and clear the margins last.
 * Rectangles include their right and bottom pixels, which is where the ones added and subtracted
 * come from.
 */
#include "controls/layouts/FrameLayouts.h"

#include <algorithm>

#include "core/KeywordSwitch.h"
#include "core/YException.h"

namespace {

// The position of a name is its CornerTarget value, so the order must match the enum.
const char* const CornerTargetNames[8] = {"corner0", "corner1", "corner2", "corner3", "left", "top", "right", "bottom"};
constinit KeywordSwitch<8> CornerTargetKeywords(CornerTargetNames);

void ZeroMargins(LayoutAccumulators& a)
{
    a.marginLeft = a.marginTop = a.marginRight = a.marginBottom = 0;
}

}  // namespace

int32_t ParseCornerTarget(const YString& text)
{
    const int32_t target = CornerTargetKeywords.Find(text);
    if (target < 0)
        ThrowException("Invalid target for corner layout.");
    return target;
}

CornerFrame ComputeCornerFrame(const YRect& area, const CornerEdges& e, const std::array<bool, 4>& shown, int32_t gap)
{
    const int32_t x0 = area.x0;
    const int32_t y0 = area.y0;
    const int32_t x1 = area.x1;
    const int32_t y1 = area.y1;
    // The gap an edge strip leaves at one of its ends, needed only if a control is shown in that
    // corner.
    const auto g = [&](int32_t corner) { return shown[corner] ? gap : 0; };
    CornerFrame frame;
    // With x0 = 5 and a left thickness of 20 the cell covers 5 to 24. A thickness of 0 puts the
    // right side one before the left, which is an empty cell.
    frame.corners[0] = {x0, y0, x0 + e.left - 1, y0 + e.top - 1};
    frame.corners[1] = {x1 - e.right + 1, y0, x1, y0 + e.top - 1};
    frame.corners[2] = {x0, y1 - e.bottom + 1, x0 + e.left - 1, y1};
    frame.corners[3] = {x1 - e.right + 1, y1 - e.bottom + 1, x1, y1};
    // The left strip runs between corners 0 and 2. With y0 = 7, a top of 10, a gap of 3 and corner
    // 0 shown, it starts at 20.
    frame.edges[0] = {x0, y0 + e.top + g(0), x0 + e.left - 1, y1 - e.bottom - g(2)};
    frame.edges[1] = {x0 + e.left + g(0), y0, x1 - e.right - g(1), y0 + e.top - 1};
    frame.edges[2] = {x1 - e.right + 1, y0 + e.top + g(1), x1, y1 - e.bottom - g(3)};
    frame.edges[3] = {x0 + e.left + g(2), y1 - e.bottom + 1, x1 - e.right - g(3), y1};
    // Here the gap depends on the edge's thickness and not on shown corners: a side without
    // thickness gives the inner area its full extent.
    frame.inner = {x0 + e.left + (e.left > 0 ? gap : 0), y0 + e.top + (e.top > 0 ? gap : 0),
                   x1 - e.right - (e.right > 0 ? gap : 0), y1 - e.bottom - (e.bottom > 0 ? gap : 0)};
    return frame;
}

void MeasureCornerFrame(const CornerEdges& e, const std::array<bool, 4>& shown, int32_t gap, LayoutAccumulators& a)
{
    const auto s = [&](int32_t corner) { return shown[corner] ? 1 : 0; };
    const int32_t nx = std::max(s(0) + s(2), s(1) + s(3));
    const int32_t ny = std::max(s(0) + s(1), s(2) + s(3));
    const int32_t x = e.left + e.right + nx * gap;
    const int32_t y = e.top + e.bottom + ny * gap;
    a.fixedWidth += x;
    a.fixedHeight += y;
    a.flexibleWidth = std::max(0, a.flexibleWidth - x);
    a.flexibleHeight = std::max(0, a.flexibleHeight - y);
    // The lengths are applied after the subtraction, as they run along the edges and are a lower
    // bound for what remains. A flexible height of 0 less 13 stays 0 and is then raised to a
    // vertical length of 4.
    a.flexibleWidth = std::max(a.flexibleWidth, e.horizontalLength);
    a.flexibleHeight = std::max(a.flexibleHeight, e.verticalLength);
    ZeroMargins(a);
}

YRect ArrangeOverlay(const std::vector<LayoutItem*>& items, const YRect& area)
{
    // Stops at the first visible item, so later visible ones are not placed and receive no
    // rectangle from this call.
    for (LayoutItem* item : items) {
        if (item->IsVisible()) {
            item->PlaceInRect(area);
            return YRect{};
        }
    }
    return area;
}

void MeasureOverlay(const std::vector<LayoutItem*>& items, LayoutAccumulators& a, const LayoutExtentQuery& query)
{
    // Heights come first, because a plastic item's width is derived from the common height in the
    // second pass.
    int32_t h = 0;
    for (LayoutItem* item : items)
        h = std::max(h, query.Height(*item));
    int32_t w = 0;
    for (LayoutItem* item : items)
        w = std::max(w, item->IsPlastic() ? item->PlasticConversion(LayoutAxis::Y, h) : query.Width(*item));
    a.flexibleWidth = std::max(a.flexibleWidth, w);
    a.flexibleHeight = std::max(a.flexibleHeight, h);
    ZeroMargins(a);
}

int32_t GetOverlayResizableFlags(const std::vector<LayoutItem*>& items)
{
    int32_t flags = 0;
    for (LayoutItem* item : items)
        flags |= item->GetResizableFlags();
    return flags;
}

YRect ArrangeAbsolute(const YRect& area, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    YRect rest = area;
    rest.x0 += left;
    rest.y0 += top;
    // With x from 0 to 15 and borders of 10 on both sides, the left moves to 10 and the right
    // would move to 5, so it is held at 10. The left and top must be moved before these lines use
    // them.
    rest.x1 = std::max(rest.x0, rest.x1 - right);
    rest.y1 = std::max(rest.y0, rest.y1 - bottom);
    return rest;
}

void MeasureAbsolute(int32_t width, int32_t height, int32_t gap, LayoutAccumulators& a)
{
    a.fixedHeight += height + gap;
    a.flexibleHeight = std::max(0, a.flexibleHeight - (height + gap));
    // The order of these steps matters: the width is raised for the top strip and then reduced by
    // the left strip. A width of 20 with no gap and nothing else gives 20 fixed and 0 flexible.
    a.flexibleWidth = std::max(a.flexibleWidth, width);
    a.fixedWidth += width + gap;
    a.flexibleWidth = std::max(0, a.flexibleWidth - (width + gap));
    // The height is raised after its own reduction above, so at least the left strip's height
    // remains flexible.
    a.flexibleHeight = std::max(a.flexibleHeight, height);
    ZeroMargins(a);
}
