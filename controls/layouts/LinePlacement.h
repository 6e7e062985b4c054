#pragma once
// The line placement of the side and stack layouts: measuring and placing one column or one row
// of controls. Along the line, fixed controls (layout ratio 0, or collapsed in a column) take
// their own extent; weighted controls share the free extent in proportion to their layout
// ratios, each share computed from what is still free and the weights still waiting, so the
// last weighted control absorbs the rounding remainder and a capped control hands the rest of
// its share on. Across the line every control spans the whole rectangle.
//
//     LinePlacement line;                                   // the layout's list, gap and order
//     LineSums sums;
//     if (line.MeasureColumn(width, PreferredExtents(), sums) > 0)
//         line.ArrangeColumn(area, sums.plasticFixedSum + sums.fixedSum, sums.ratioSum);
//
// The controls are seen through LayoutItem, the per-control layout data the layouts read.
// Rules of this implementation: a negative layout ratio counts as 0; products of ratios and
// extents are taken in 64 bits; an aspect-keeping control in a row too short for it gets width 0,
// never a negative one.

#include <cstdint>
#include <vector>

#include "graphics/base/DrawingTypes.h"

enum class LayoutAxis : int32_t { X = 0, Y = 1 };

// A point's coordinate along the axis.
inline int32_t& AxisOf(YPoint& point, LayoutAxis axis)
{
    return axis == LayoutAxis::X ? point.x : point.y;
}
inline int32_t AxisOf(const YPoint& point, LayoutAxis axis)
{
    return axis == LayoutAxis::X ? point.x : point.y;
}

// What a layout reads and writes of one control.
class LayoutItem {
public:
    virtual bool IsVisible() = 0;
    virtual bool IsPlastic() = 0;
    virtual bool IsCollapsed() = 0;
    // The keep-aspect flag x or y is set.
    virtual bool KeepsAspect() = 0;
    virtual bool HasCaptionStrip() = 0;
    // The resizable-x or resizable-y flag.
    virtual bool IsResizable(LayoutAxis axis) = 0;
    virtual int32_t GetLayoutRatio(LayoutAxis axis) = 0;
    virtual int32_t GetEffectiveBorder(LayoutAxis axis) = 0;
    virtual int32_t GetSize(LayoutAxis axis) = 0;
    virtual void SetSize(LayoutAxis axis, int32_t extent) = 0;
    virtual int32_t GetMinimalSize(LayoutAxis axis) = 0;
    virtual void SetMinimalSize(LayoutAxis axis, int32_t extent) = 0;
    // Design units; 2147483647 for unlimited.
    virtual int32_t GetMaximalSize(LayoutAxis axis) = 0;
    virtual int32_t GetCollapsedSize(LayoutAxis axis) = 0;
    // The control's own resizable flags: bit 0 along x, bit 1 along y.
    virtual int32_t GetResizableFlags() = 0;
    // The extra room after the control (side and stack layouts); in a grid the column span in the
    // low 16 bits and the row span in the high 16 bits.
    virtual int32_t GetSpace() = 0;
    virtual void SetSpace(int32_t space) = 0;
    // The plastic conversion for an outer length along the axis: the outer length along the other
    // axis, without the border.
    virtual int32_t PlasticConversion(LayoutAxis along, int32_t length) = 0;
    // The value scaled by the control's style along the axis (ScaleX / ScaleY).
    virtual int32_t Scale(LayoutAxis axis, int32_t value) = 0;
    // Places the control in the rectangle (its border, placement and aspect rules applied).
    virtual void PlaceInRect(const YRect& rect) = 0;

protected:
    ~LayoutItem() = default;
};

// A control's outer extent along x (Width) and y (Height), twice its effective border included.
class LayoutExtentQuery {
public:
    virtual int32_t Width(LayoutItem& item) const = 0;
    virtual int32_t Height(LayoutItem& item) const = 0;

protected:
    ~LayoutExtentQuery() = default;
};

// The extents a control needs at least: its collapsed size when collapsed; else the minimal size
// along an axis where it is weighted or plastic (and the width of a caption strip, which the row
// stretches), the larger of minimal size and size otherwise.
const LayoutExtentQuery& MinimumExtents();
// The extents a control asks for: a plastic control its minimal size (height 0 when collapsed);
// otherwise the larger of minimal size and size, where a collapsed control keeps at least its
// width and takes its collapsed height.
const LayoutExtentQuery& PreferredExtents();

// What a line measure adds up.
struct LineSums {
    int32_t ratioSum = 0;            // weights of the weighted controls
    int32_t fixedSum = 0;            // fixed extents, plus gap and space after every control
    int32_t plasticWeightedSum = 0;  // computed extents of weighted plastic controls
    int32_t plasticFixedSum = 0;     // computed extents of fixed plastic controls
};

class LinePlacement {
public:
    std::vector<LayoutItem*> items;  // the layout's list, in list order
    bool reverseOrder = false;       // place from the last entry, from the far end of the line
    int32_t gap = 0;                 // the layout gap

    // The sums of the list as a line along the axis (a column along y, a row along x), the line
    // that long across; a plastic control's extent along the line is computed and stored as its
    // size. Answers the number of visible controls.
    int32_t Measure(LayoutAxis along, int32_t across, const LayoutExtentQuery& query, LineSums& sums);
    // The smallest line length at which every control fits.
    int32_t MinimumLength(LayoutAxis along, int32_t fixedTotal, int32_t ratioSum, const LayoutExtentQuery& query);
    // The ratio term of the minimal length: the free length at which every weighted control's
    // share reaches its extent (0 without weights).
    int32_t RatioTerm(LayoutAxis along, int32_t ratioSum, const LayoutExtentQuery& query);
    // Places the visible controls in the rectangle; a lone visible control gets all of it.
    void Arrange(LayoutAxis along, const YRect& rect, int32_t fixedTotal, int32_t ratioSum);

    // The same for a column (along y) and a row (along x), as the layouts name them.
    int32_t MeasureColumn(int32_t width, const LayoutExtentQuery& query, LineSums& sums)
    {
        return Measure(LayoutAxis::Y, width, query, sums);
    }
    int32_t MeasureRow(int32_t height, const LayoutExtentQuery& query, LineSums& sums)
    {
        return Measure(LayoutAxis::X, height, query, sums);
    }
    int32_t ColumnMinimumLength(int32_t fixedTotal, int32_t ratioSum, const LayoutExtentQuery& query)
    {
        return MinimumLength(LayoutAxis::Y, fixedTotal, ratioSum, query);
    }
    int32_t RowMinimumLength(int32_t fixedTotal, int32_t ratioSum, const LayoutExtentQuery& query)
    {
        return MinimumLength(LayoutAxis::X, fixedTotal, ratioSum, query);
    }
    int32_t ColumnRatioTerm(int32_t ratioSum, const LayoutExtentQuery& query)
    {
        return RatioTerm(LayoutAxis::Y, ratioSum, query);
    }
    int32_t RowRatioTerm(int32_t ratioSum, const LayoutExtentQuery& query)
    {
        return RatioTerm(LayoutAxis::X, ratioSum, query);
    }
    void ArrangeColumn(const YRect& rect, int32_t fixedTotal, int32_t ratioSum)
    {
        Arrange(LayoutAxis::Y, rect, fixedTotal, ratioSum);
    }
    void ArrangeRow(const YRect& rect, int32_t fixedTotal, int32_t ratioSum)
    {
        Arrange(LayoutAxis::X, rect, fixedTotal, ratioSum);
    }

private:
    std::vector<LayoutItem*> VisibleInPlacingOrder() const;
    int64_t AspectWidth(LayoutItem& item, const YRect& rect, int64_t free) const;
};
