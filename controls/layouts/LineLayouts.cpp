/*
 * Arranges a line of controls as a strip along one side of an area or as a stack filling it, and
 * measures the space such lines need. Arranging first measures the line with the preferred
 * extents, because the placement needs the fixed and ratio sums; a side strip then returns the
 * area it leaves. Measuring works on accumulators passed from outside, moving the line's thickness
 * and gap from the flexible to the fixed extent, so the result depends on what was accumulated
 * before. The side or orientation decides whether the line runs as a column or a row.
 */
#include "controls/layouts/LineLayouts.h"

#include <algorithm>

#include "controls/ControlInternals.h"
#include "core/YException.h"

namespace {

bool IsColumnSide(int32_t side)
{
    return side == SideLeft || side == SideRight;
}

void CheckSide(int32_t side)
{
    // A range check is enough as long as the side constants are consecutive from SideLeft to
    // SideBottom.
    if (side < SideLeft || side > SideBottom)
        ThrowException("Invalid side-layout direction.");
}

// The largest extent across the line over the visible controls; -1 when none is visible.
int32_t Thickness(const LinePlacement& line, const LayoutExtentQuery& query, bool column)
{
    // Starting at -1 keeps a line whose visible controls all have extent 0 apart from a line with
    // nothing visible.
    int32_t thickness = -1;
    for (LayoutItem* item : line.items) {
        if (item->IsVisible())
            thickness = std::max(thickness, column ? query.Width(*item) : query.Height(*item));
    }
    return thickness;
}

// Bit 0 when some visible control weighted along x is resizable along x, bit 1 the same along y,
// limited to the bits asked for. Each control is asked once: its answer comes from its own
// layouts, so asking it once per axis would double the work at every level of a nested tree.
int32_t ResizableAlong(LinePlacement& line, int32_t bits)
{
    int32_t flags = 0;
    for (LayoutItem* item : line.items) {
        if (!item->IsVisible())
            continue;
        const bool weightedX = (bits & 1) != 0 && item->GetLayoutRatio(LayoutAxis::X) > 0;
        const bool weightedY = (bits & 2) != 0 && item->GetLayoutRatio(LayoutAxis::Y) > 0;
        if (!weightedX && !weightedY)
            continue;
        const int32_t own = item->GetResizableFlags();
        if (weightedX)
            flags |= own & 1;
        if (weightedY)
            flags |= own & 2;
        // Stops once all requested bits are set: with bits 3, a control giving 1 and another
        // giving 2 settle it, and later ones are not asked.
        if (flags == bits)
            break;
    }
    return flags;
}

}  // namespace

YRect ArrangeSideStrip(LinePlacement& line, int32_t side, const YRect& area)
{
    if (line.items.empty())
        return area;
    // Comes after the empty test, so an empty line never throws, whatever its side.
    CheckSide(side);
    const bool column = IsColumnSide(side);
    // A lone plastic control derives its extent across the strip from the strip's length. This has
    // to be stored before the thickness is measured below, or that would be based on the old
    // value.
    if (line.items.size() == 1 && line.items[0]->IsPlastic() && line.items[0]->IsVisible()) {
        LayoutItem& lone = *line.items[0];
        if (column)
            lone.SetMinimalSize(LayoutAxis::X, lone.PlasticConversion(LayoutAxis::Y, area.y1 - area.y0 + 1));
        else
            lone.SetMinimalSize(LayoutAxis::Y, lone.PlasticConversion(LayoutAxis::X, area.x1 - area.x0 + 1));
    }
    const int32_t t = Thickness(line, PreferredExtents(), column);
    if (t < 0)
        return area;
    LineSums sums;
    if (column)
        line.MeasureColumn(t, PreferredExtents(), sums);
    else
        line.MeasureRow(t, PreferredExtents(), sums);
    if (t <= 0)
        return area;
    const int32_t fixedTotal = sums.plasticFixedSum + sums.fixedSum;
    YRect rest = area;
    // Rectangles include both corners, hence the 1 added or taken off. With x from 0 to 99,
    // thickness 20 and gap 1, a left strip covers 0 to 19 and the rest starts at 21; a right strip
    // covers 80 to 99 and the rest ends at 78.
    switch (side) {
    case SideLeft:
        line.ArrangeColumn({area.x0, area.y0, area.x0 + t - 1, area.y1}, fixedTotal, sums.ratioSum);
        rest.x0 += t + line.gap;
        break;
    case SideRight:
        line.ArrangeColumn({area.x1 - t + 1, area.y0, area.x1, area.y1}, fixedTotal, sums.ratioSum);
        rest.x1 -= t + line.gap;
        break;
    case SideTop:
        line.ArrangeRow({area.x0, area.y0, area.x1, area.y0 + t - 1}, fixedTotal, sums.ratioSum);
        rest.y0 += t + line.gap;
        break;
    // Can only be SideBottom, since CheckSide has refused values outside the range.
    default:
        line.ArrangeRow({area.x0, area.y1 - t + 1, area.x1, area.y1}, fixedTotal, sums.ratioSum);
        rest.y1 -= t + line.gap;
        break;
    }
    return rest;
}

void MeasureSideStrip(LinePlacement& line, int32_t side, LayoutAccumulators& a, const LayoutExtentQuery& query)
{
    if (line.items.empty())
        return;
    CheckSide(side);
    const bool column = IsColumnSide(side);
    const int32_t t = Thickness(line, query, column);
    if (t < 0)
        return;
    LineSums sums;
    if (column)
        line.MeasureColumn(t, query, sums);
    else
        line.MeasureRow(t, query, sums);
    if (t <= 0)
        return;
    const int32_t fixedTotal = sums.plasticFixedSum + sums.fixedSum;
    const int32_t step = t + line.gap;
    if (column) {
        const int32_t length = line.ColumnMinimumLength(fixedTotal, sums.ratioSum, query);
        a.fixedWidth += step;
        // May go below 0, and the margin on the next line is read from that shortfall, so the
        // clamp to 0 must come after it. Flexible 0, thickness 30 and gap 1 give -31 and a margin
        // of 1; flexible 50 gives 19 and no margin.
        a.flexibleWidth -= step;
        (side == SideLeft ? a.marginLeft : a.marginRight) = std::max(0, std::min(line.gap, -a.flexibleWidth));
        a.marginTop = 0;
        a.marginBottom = 0;
        a.flexibleWidth = std::max(0, a.flexibleWidth);
        a.flexibleHeight = std::max(a.flexibleHeight, length);
    } else {
        const int32_t length = fixedTotal - line.gap + line.RowRatioTerm(sums.ratioSum, query);
        a.fixedHeight += step;
        a.flexibleHeight -= step;
        (side == SideTop ? a.marginTop : a.marginBottom) = std::max(0, std::min(line.gap, -a.flexibleHeight));
        a.marginLeft = 0;
        a.marginRight = 0;
        a.flexibleHeight = std::max(0, a.flexibleHeight);
        // The 0 guards against a negative length: with no fixed or weighted extent, taking off the
        // gap leaves -1 for a gap of 1.
        a.flexibleWidth = std::max({0, a.flexibleWidth, length});
    }
}

// A row can report x alone and a column y alone. An unknown side gives 0 here instead of throwing.
int32_t GetSideStripResizableFlags(LinePlacement& line, int32_t side)
{
    if (side == SideTop || side == SideBottom)
        return ResizableAlong(line, 1);
    if (IsColumnSide(side))
        return ResizableAlong(line, 2);
    return 0;
}

// Any orientation other than StackVertical is handled as a row. The result is a default rectangle,
// not a remainder, because the stack was given the whole area.
YRect ArrangeStackLine(LinePlacement& line, int32_t orientation, const YRect& area)
{
    LineSums sums;
    if (orientation == StackVertical) {
        if (line.MeasureColumn(area.x1 - area.x0 + 1, PreferredExtents(), sums) > 0)
            line.ArrangeColumn(area, sums.plasticFixedSum + sums.fixedSum, sums.ratioSum);
    } else {
        if (line.MeasureRow(area.y1 - area.y0 + 1, PreferredExtents(), sums) > 0)
            line.ArrangeRow(area, sums.plasticFixedSum + sums.fixedSum, sums.ratioSum);
    }
    return YRect{};
}

// Differs from the side strip in two ways: the weighted plastic sum counts towards the length, and
// no margin is recorded, so the gap after the line stays in the total.
void MeasureStackLine(LinePlacement& line, int32_t orientation, LayoutAccumulators& a, const LayoutExtentQuery& query)
{
    using controlinternals::ClampToInt32;
    if (line.items.empty())
        return;
    const bool column = orientation == StackVertical;
    const int32_t t = Thickness(line, query, column);
    if (t >= 0) {
        // A control may measure up to the whole coordinate range: the sums saturate there.
        LineSums sums;
        // Widened to 64 bits before adding, so a thickness near the int32_t limit plus the gap is
        // clamped rather than overflowing.
        const int32_t step = ClampToInt32(int64_t(t) + line.gap);
        if (column) {
            line.MeasureColumn(t, query, sums);
            const int32_t length = line.ColumnMinimumLength(
                ClampToInt32(int64_t(sums.plasticWeightedSum) + sums.fixedSum + sums.plasticFixedSum), sums.ratioSum,
                query);
            a.fixedWidth = ClampToInt32(int64_t(a.fixedWidth) + step);
            a.flexibleWidth = std::max(0, a.flexibleWidth - step);
            a.flexibleHeight = std::max(a.flexibleHeight, length);
        } else {
            line.MeasureRow(t, query, sums);
            const int32_t length =
                ClampToInt32(int64_t(sums.plasticWeightedSum) + sums.fixedSum + sums.plasticFixedSum - line.gap +
                             line.RowRatioTerm(sums.ratioSum, query));
            a.fixedHeight = ClampToInt32(int64_t(a.fixedHeight) + step);
            a.flexibleHeight = std::max(0, a.flexibleHeight - step);
            a.flexibleWidth = std::max({0, a.flexibleWidth, length});
        }
    }
    // Also reached when no control is visible, so a hidden stack still clears the margins an
    // earlier strip set; a stack without items returned above and leaves them.
    a.marginLeft = a.marginTop = a.marginRight = a.marginBottom = 0;
}

int32_t GetStackLineResizableFlags(LinePlacement& line)
{
    return ResizableAlong(line, 3);
}
