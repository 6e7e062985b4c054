/*
 * Lets the line placement code run without real controls: a test fills the fields, runs a measure
 * and an arrange, and reads the rectangles back. Line gathers pointers to the items, PlaceColumn
 * or PlaceRow measures and then arranges with the sums just measured, and Last gives an item's
 * newest rectangle. The line points into the vector it was built from, so that vector must outlive
 * the line and must not grow while the line is in use.
 */
#pragma once
// A control's layout data as plain fields, for the layout tests (tests only): the plastic
// conversion gives half the length, the style scale 1.5, and every placement is recorded.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "controls/layouts/LinePlacement.h"

namespace layouttest {

struct TestItem final : LayoutItem {
    bool visible = true;
    bool plastic = false;
    bool collapsed = false;
    bool keepsAspect = false;
    bool captionStrip = false;
    bool resizable[2] = {true, true};
    int32_t ratio[2] = {100, 100};
    int32_t border[2] = {0, 0};
    int32_t size[2] = {0, 0};
    int32_t minimal[2] = {0, 0};
    int32_t maximal[2] = {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()};
    int32_t collapsedSize[2] = {0, 0};
    int32_t space = 0;
    int32_t resizableFlags = 3;
    std::vector<YRect> placed;

    // Maps an axis to the index shared by the two-element arrays above: 0 for X, 1 otherwise.
    static int A(LayoutAxis axis) { return axis == LayoutAxis::X ? 0 : 1; }
    bool IsVisible() override { return visible; }
    bool IsPlastic() override { return plastic; }
    bool IsCollapsed() override { return collapsed; }
    bool KeepsAspect() override { return keepsAspect; }
    bool HasCaptionStrip() override { return captionStrip; }
    bool IsResizable(LayoutAxis a) override { return resizable[A(a)]; }
    int32_t GetLayoutRatio(LayoutAxis a) override { return ratio[A(a)]; }
    int32_t GetEffectiveBorder(LayoutAxis a) override { return border[A(a)]; }
    int32_t GetSize(LayoutAxis a) override { return size[A(a)]; }
    void SetSize(LayoutAxis a, int32_t v) override { size[A(a)] = v; }
    int32_t GetMinimalSize(LayoutAxis a) override { return minimal[A(a)]; }
    void SetMinimalSize(LayoutAxis a, int32_t v) override { minimal[A(a)] = v; }
    int32_t GetResizableFlags() override { return resizableFlags; }
    int32_t GetMaximalSize(LayoutAxis a) override { return maximal[A(a)]; }
    int32_t GetCollapsedSize(LayoutAxis a) override { return collapsedSize[A(a)]; }
    int32_t GetSpace() override { return space; }
    void SetSpace(int32_t v) override { space = v; }
    // Integer division drops the remainder, so a length of 15 gives 7.
    int32_t PlasticConversion(LayoutAxis, int32_t length) override { return length / 2; }
    // Multiplies before dividing, so 5 gives 15 / 2 = 7; the tripled value has to fit in int32_t.
    int32_t Scale(LayoutAxis, int32_t value) override { return value * 3 / 2; }
    void PlaceInRect(const YRect& rect) override { placed.push_back(rect); }
};

inline LinePlacement Line(std::vector<TestItem>& items, int32_t gap, bool reverse = false)
{
    LinePlacement line;
    for (TestItem& item : items)
        line.items.push_back(&item);
    line.gap = gap;
    line.reverseOrder = reverse;
    return line;
}

// Measures the line as a column (or row) across the rectangle and places it, as the stack does.
inline void PlaceColumn(LinePlacement& line, const YRect& rect)
{
    LineSums sums;
    // Both corners belong to the rectangle, hence the + 1: x from 0 to 99 is 100 wide. A result of
    // 0 or less from the measure places nothing.
    if (line.MeasureColumn(rect.x1 - rect.x0 + 1, PreferredExtents(), sums) > 0)
        line.ArrangeColumn(rect, sums.plasticFixedSum + sums.fixedSum, sums.ratioSum);
}
inline void PlaceRow(LinePlacement& line, const YRect& rect)
{
    LineSums sums;
    if (line.MeasureRow(rect.y1 - rect.y0 + 1, PreferredExtents(), sums) > 0)
        line.ArrangeRow(rect, sums.plasticFixedSum + sums.fixedSum, sums.ratioSum);
}

inline YRect Last(const TestItem& item)
{
    // An item that was never placed yields a rectangle ending before it starts, so a comparison
    // fails instead of back() being called on an empty vector.
    return item.placed.empty() ? YRect{0, 0, -99, -99} : item.placed.back();
}

}  // namespace layouttest
