// The line, poly-line, rectangle, triangle, polygon, graph and pixel operations of the software
// drawer. Each dispatches
// on the blend mode to a worker compiled for that mode's pixel rule (DispatchBlendMode); the
// geometry lives in SoftwareLines.h and SoftwarePolygons.h.
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/software/BlendRowKernels.h"
#include "graphics/software/BlendRules.h"
#include "graphics/software/SoftwareGuard.h"
#include "graphics/software/SoftwareLines.h"
#include "graphics/software/SoftwarePolygons.h"
#include "graphics/software/SoftwareShapes.h"
#include "graphics/software/YDrawerToYBitmap.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace {

// Holds for mode numbers from 1 to BlendModeCount; zero, negative and larger numbers fail.
// Operations that keep a current point ask this first, so that a mode without a pixel rule neither
// paints nor moves that point.
bool DrawingMode(BlendMode mode) noexcept
{
    return BlendModeNumber(mode) >= 1 && BlendModeNumber(mode) <= BlendModeCount;
}

// A 64-bit point as the bitmap's 32-bit current point, held at the ends of the range.
YPoint SaturatedPoint(const LinePoint& p) noexcept
{
    // A plain cast would wrap: a point at INT32_MAX + 5 would become a large negative x, while the
    // clamp keeps it at INT32_MAX. Only the recorded point is held this way; lines are still
    // painted from the exact 64-bit values.
    return YPoint{int32_t(std::clamp<int64_t>(p.x, INT32_MIN, INT32_MAX)),
                  int32_t(std::clamp<int64_t>(p.y, INT32_MIN, INT32_MAX))};
}

// The tolerance is absolute and tested per axis: 1 and 1 + 1e-11 count as the same x. With a NaN
// coordinate the comparison is false, so a NaN point is near nothing, itself included, and callers
// go on to record it.
bool Near(const YPointD& a, const YPointD& b) noexcept
{
    return std::fabs(a.x - b.x) < 1e-10 && std::fabs(a.y - b.y) < 1e-10;
}

// Paints each span the walk hands over at full coverage, so polygon sides are not antialiased. The
// edge list is taken by non-const reference; callers build a new one for every fill and do not use
// it again.
template <class Rule>
void FillEdges(Rule rule, YBitmap& target, PolygonEdgeList& edges, YColor color)
{
    WalkPolygonSpans(target.clip, edges, [&](int32_t y, int32_t x0, int32_t x1) {
        // Both span ends belong to the shape, so a span with x0 equal to x1 paints one pixel.
        for (int32_t x = x0; x <= x1; ++x) {
            rule.Paint(target, x, y, color, 255);
        }
    });
}

// Each axis is swapped on its own, which keeps the area and changes only which corner is named
// first: (9,2)-(3,7) becomes (3,2)-(9,7).
void OrderCorners(YRect& rect) noexcept
{
    if (rect.x0 > rect.x1) {
        std::swap(rect.x0, rect.x1);
    }
    if (rect.y0 > rect.y1) {
        std::swap(rect.y0, rect.y1);
    }
}

// Paints one row piece with both ends inclusive. With a clip of 2..12, a piece from -5 to 4 paints
// columns 2, 3 and 4; a piece wholly to one side leaves from greater than to, and the loop does
// not run.
template <class Rule>
void PaintSpan(Rule rule, YBitmap& target, int32_t y, int32_t xa, int32_t xb, YColor color)
{
    const YRect& clip = target.clip;
    if (y < clip.y0 || y > clip.y1) {
        return;
    }
    const int32_t from = std::max(xa, clip.x0);
    const int32_t to = std::min(xb, clip.x1);
    for (int32_t x = from; x <= to; ++x) {
        rule.Paint(target, x, y, color, 255);
    }
}

// The row limits are 64-bit because the outline passes y0 + 1 and y1 - 1, which could overflow 32
// bits at the ends of the range. After the cut to the clip each y fits int32_t again, so the cast
// in the loop loses nothing.
template <class Rule>
void PaintColumn(Rule rule, YBitmap& target, int32_t x, int64_t ya, int64_t yb, YColor color)
{
    const YRect& clip = target.clip;
    if (x < clip.x0 || x > clip.x1) {
        return;
    }
    const int64_t from = std::max<int64_t>(ya, clip.y0);
    const int64_t to = std::min<int64_t>(yb, clip.y1);
    for (int64_t y = from; y <= to; ++y) {
        rule.Paint(target, x, int32_t(y), color, 255);
    }
}

// Restores an array's count on every way out, also when a colour source throws.
template <class Array>
class CountRestorer {
public:
    // Notes the count before the caller adds anything, so it has to be constructed ahead of the
    // first Add. It keeps a reference, not a copy, and the array must therefore outlive it.
    explicit CountRestorer(Array& array) : array(array), count(array.GetCount()) {}
    ~CountRestorer() { array.Truncate(count); }
    CountRestorer(const CountRestorer&) = delete;
    CountRestorer& operator=(const CountRestorer&) = delete;

private:
    Array& array;
    int32_t count;
};

}  // namespace

// The frame's four edges in order (top, bottom, left, right), each clipped on its own; where
// edges coincide (a frame one pixel high or wide) the first one paints, so every frame pixel is
// painted once.
template <class Rule>
void PaintRectangleOutline(Rule rule, YBitmap& target, const YRect& rect, YColor color)
{
    // For the frame (2,2)-(5,4) the rows give four pixels each and the two columns add only row 3,
    // ten pixels in all. Painting a corner twice would show in modes such as "Add" or "Invert".
    PaintSpan(rule, target, rect.y0, rect.x0, rect.x1, color);
    if (rect.y1 != rect.y0) {
        PaintSpan(rule, target, rect.y1, rect.x0, rect.x1, color);
    }
    // The corner rows are left out here since the two spans have painted them. In a frame one or
    // two pixels high the range is empty, as y0 + 1 is then greater than y1 - 1.
    PaintColumn(rule, target, rect.x0, int64_t(rect.y0) + 1, int64_t(rect.y1) - 1, color);
    if (rect.x1 != rect.x0) {
        PaintColumn(rule, target, rect.x1, int64_t(rect.y0) + 1, int64_t(rect.y1) - 1, color);
    }
}

// The template above is defined in this source file, so this plain function is what gives other
// sources its "Copy" instance.
void PaintRectangleOutlineCopy(YBitmap& target, const YRect& rect, YColor color)
{
    PaintRectangleOutline(PixelRule<BlendModeCopy>{}, target, rect, color);
}

// Continues a run whose state is split: the drawer counts the calls in lineRun, the bitmap holds
// the last point. The first call after EndLineTo only records its point, and later ones paint from
// the recorded point to the new one.
void YDrawerToYBitmap::LineTo(const YPoint& point, const YPen& pen)
{
    SoftwareGuard("YDrawerToYBitmap::LineTo", [&] {
        YBitmap* target = DrawTarget();
        if (lineRun < 1) {
            if (bitmap != nullptr) {
                // The point goes through bitmap, tested apart from the draw target, so a run can
                // start even when there is nothing to paint on.
                bitmap->currentPoint = point;
            }
            ++lineRun;
            return;
        }
        // A mode without a rule leaves the point where it was, so the next valid call draws from
        // the older point: after (5,5), a call to (9,5) in mode 27 is passed over and the
        // following line still starts at (5,5). The call is counted all the same.
        if (!DrawingMode(pen.mode) || bitmap == nullptr || bitmap->currentPoint == point) {
            ++lineRun;
            return;
        }
        if (target != nullptr) {
            const YPoint from = target->currentPoint;
            DispatchBlendMode(pen.mode, [&](auto rule) {
                PaintLine(rule, *target, LinePoint{from.x, from.y}, LinePoint{point.x, point.y}, pen.color);
            });
        }
        // Moved only after painting, which reads the old value as its start. It also moves when
        // the segment lies outside the clip and no pixel was touched.
        bitmap->currentPoint = point;
        ++lineRun;
    });
}

// Neither reads nor changes the current point or lineRun, so it can be called in the middle of a
// LineTo run.
void YDrawerToYBitmap::Line(const YPoint& from, const YPoint& to, const YPen& pen)
{
    SoftwareGuard("YDrawerToYBitmap::Line", [&] {
        YBitmap* target = DrawTarget();
        if (target == nullptr) {
            return;
        }
        DispatchBlendMode(pen.mode, [&](auto rule) {
            PaintLine(rule, *target, LinePoint{from.x, from.y}, LinePoint{to.x, to.y}, pen.color);
        });
    });
}

// Shares lineRun with the integer LineTo but keeps its own currentPointD. Call EndLineTo before
// changing from one kind to the other; otherwise the count says a run is under way and the first
// segment starts at whatever point the other kind last left.
void YDrawerToYBitmap::LineToF(const YPointD& point, const YPen& pen)
{
    SoftwareGuard("YDrawerToYBitmap::LineToF", [&] {
        YBitmap* target = DrawTarget();
        if (lineRun < 1) {
            if (bitmap != nullptr) {
                bitmap->currentPointD = point;
            }
            ++lineRun;
            return;
        }
        // A step that is too small does not move the recorded point, so small steps add up: from
        // 0, calls at 4e-11 and 8e-11 paint nothing, and one at 1.2e-10 paints from 0.
        if (!DrawingMode(pen.mode) || bitmap == nullptr || Near(bitmap->currentPointD, point)) {
            ++lineRun;
            return;
        }
        if (target != nullptr) {
            const YPointD from = target->currentPointD;
            DispatchBlendMode(pen.mode, [&](auto rule) { PaintLineF(rule, *target, from, point, pen.color); });
        }
        bitmap->currentPointD = point;
        ++lineRun;
    });
}

void YDrawerToYBitmap::Line(const YPointD& from, const YPointD& to, const YPen& pen)
{
    SoftwareGuard("YDrawerToYBitmap::Line", [&] {
        YBitmap* target = DrawTarget();
        if (target == nullptr) {
            return;
        }
        DispatchBlendMode(pen.mode, [&](auto rule) { PaintLineF(rule, *target, from, to, pen.color); });
    });
}

void YDrawerToYBitmap::EndLineTo()
{
    // Only the count is cleared; both current points stay in the bitmap until the next LineTo or
    // LineToF overwrites its own.
    lineRun = 0;
}

// Paints the segments between successive distinct points and leaves the current point at the last
// one. Neighbouring segments both paint their joint. Fewer than two points change nothing, the
// current point included, and lineRun is not involved.
void YDrawerToYBitmap::PolyLine(YPointArray& points, const YPen& pen, const YPoint& offset)
{
    SoftwareGuard("YDrawerToYBitmap::PolyLine", [&] {
        YBitmap* target = DrawTarget();
        if (target == nullptr || !DrawingMode(pen.mode) || points.GetCount() < 2) {
            return;
        }
        // The offset is added in 64 bits: a point plus the offset never wraps.
        auto at = [&](int32_t i) {
            return LinePoint{int64_t(points[i].x) + offset.x, int64_t(points[i].y) + offset.y};
        };
        LinePoint previous = at(0);
        // Recorded ahead of the loop so that a line made only of repeated points still moves the
        // current point, though it paints nothing.
        target->currentPoint = SaturatedPoint(previous);
        // The mode is dispatched once around the whole loop, not again for each segment.
        DispatchBlendMode(pen.mode, [&](auto rule) {
            for (int32_t i = 1; i < points.GetCount(); ++i) {
                const LinePoint p = at(i);
                if (p == previous) {
                    continue;
                }
                PaintLine(rule, *target, previous, p, pen.color);
                // The record is saturated but previous keeps the exact value, so the next segment
                // starts at the true point even beyond the 32-bit range.
                target->currentPoint = SaturatedPoint(p);
                previous = p;
            }
        });
    });
}

void YDrawerToYBitmap::PolyLineF(YPointDArray& points, const YPen& pen, const YPoint& offset)
{
    SoftwareGuard("YDrawerToYBitmap::PolyLine", [&] {
        YBitmap* target = DrawTarget();
        if (target == nullptr || !DrawingMode(pen.mode) || points.GetCount() < 2) {
            return;
        }
        // Each 32-bit offset converts to double exactly, and the sum cannot overflow as an integer
        // would.
        auto at = [&](int32_t i) { return YPointD{double(offset.x) + points[i].x, double(offset.y) + points[i].y}; };
        YPointD previous = at(0);
        target->currentPointD = previous;
        DispatchBlendMode(pen.mode, [&](auto rule) {
            for (int32_t i = 1; i < points.GetCount(); ++i) {
                const YPointD p = at(i);
                // previous stays at the last painted point when a step is skipped, so a chain of
                // tiny steps is measured from there and is painted once it has gone far enough.
                if (Near(previous, p)) {
                    continue;
                }
                PaintLineF(rule, *target, target->currentPointD, p, pen.color);
                target->currentPointD = p;
                previous = p;
            }
        });
    });
}

void YDrawerToYBitmap::PaintHorizontalPolyLine(YPointDArray& points, const YPen& pen, const YPoint& offset)
{
    // Nothing here relies on the points being ordered by x, and the pen's width is not used: only
    // its mode and colour are read.
    PolyLineF(points, pen, offset);
}

// Uses the same edge builder and span walk as the polygons. Two triangles with a common side both
// paint the pixels of that side.
void YDrawerToYBitmap::FillTriangle(const YPoint& a, const YPoint& b, const YPoint& c, YColor color, BlendMode mode)
{
    SoftwareGuard("YDrawerToYBitmap::FillTriangle", [&] {
        YBitmap* target = DrawTarget();
        if (target == nullptr || !DrawingMode(mode)) {
            return;
        }
        const LinePoint vertices[3] = {{a.x, a.y}, {b.x, b.y}, {c.x, c.y}};
        PolygonEdgeList edges = BuildPolygonEdges(vertices, 3);
        DispatchBlendMode(mode, [&](auto rule) { FillEdges(rule, *target, edges, color); });
    });
}

void YDrawerToYBitmap::FillPolygon(YPointArray& points, YColor color, BlendMode mode, const YPoint& offset)
{
    SoftwareGuard("YDrawerToYBitmap::FillPolygon", [&] {
        YBitmap* target = DrawTarget();
        if (target == nullptr || !DrawingMode(mode)) {
            return;
        }
        // The first element's address is taken only when there is one; an empty array is passed as
        // a null pointer with count 0.
        const std::vector<LinePoint> vertices =
            OffsetVertices(points.GetCount() > 0 ? &points[0] : nullptr, points.GetCount(), offset);
        PolygonEdgeList edges = BuildPolygonEdges(vertices.data(), int64_t(vertices.size()));
        DispatchBlendMode(mode, [&](auto rule) { FillEdges(rule, *target, edges, color); });
    });
}

void YDrawerToYBitmap::FillPolygon(YPointDArray& points, YColor color, BlendMode mode, const YPoint& offset)
{
    SoftwareGuard("YDrawerToYBitmap::FillPolygon", [&] {
        YBitmap* target = DrawTarget();
        if (target == nullptr || !DrawingMode(mode)) {
            return;
        }
        const std::vector<LinePoint> vertices =
            OffsetVertices(points.GetCount() > 0 ? &points[0] : nullptr, points.GetCount(), offset);
        PolygonEdgeList edges = BuildPolygonEdges(vertices.data(), int64_t(vertices.size()));
        DispatchBlendMode(mode, [&](auto rule) { FillEdges(rule, *target, edges, color); });
    });
}

void YDrawerToYBitmap::Rectangle(YRect& rect, YColor color, BlendMode mode)
{
    SoftwareGuard("YDrawerToYBitmap::Rectangle", [&] {
        // Reorders the caller's own rectangle, and does so before the target is looked at, so the
        // corners come back ordered even when nothing is drawn.
        OrderCorners(rect);
        YBitmap* target = DrawTarget();
        if (target == nullptr) {
            return;
        }
        const YRect ordered = rect;
        DispatchBlendMode(mode, [&](auto rule) { PaintRectangleOutline(rule, *target, ordered, color); });
    });
}

void YDrawerToYBitmap::FillRectangle(YRect& rect, YColor color, BlendMode mode)
{
    SoftwareGuard("YDrawerToYBitmap::FillRectangle", [&] {
        OrderCorners(rect);
        YBitmap* target = DrawTarget();
        if (target == nullptr || !DrawingMode(mode)) {
            return;
        }
        // The caller gets its rectangle back ordered but not clipped, as the clipping works on
        // this copy. ClipRect returning true ends the call: no pixel is left to fill.
        YRect area = rect;
        if (target->ClipRect(area)) {
            return;
        }
        // Whole rows of the bitmap follow each other in memory: one row kernel call for them all.
        int32_t width = area.x1 - area.x0 + 1;
        int32_t rows = area.y1 - area.y0 + 1;
        // In a bitmap 100 pixels wide, ten full rows become one run of 1000 pixels. The product is
        // checked in 64 bits because the kernel's count is a 32-bit number; a larger area stays
        // row by row.
        if (width == target->width && int64_t(width) * rows <= INT32_MAX) {
            width *= rows;
            rows = 1;
        }
        if (mode == BlendModeCopy || (mode == BlendModeAlphaBlend && ColorAlpha(color) == 255)) {
            // A plain store of the four bytes (the bitmap's FillRect): AlphaBlend at full alpha
            // makes the pixels opaque.
            for (int32_t k = 0; k < rows; ++k) {
                FillRowCopy(target->Row(area.y0 + k) + area.x0, width, color);
            }
            target->SetModified();
            return;
        }
        if (mode == BlendModeAlphaBlend) {
            // PaintPixel<1> at coverage 255, a row kernel at a time.
            const uint32_t a = blend_detail::EffectiveAlpha(ColorAlpha(color), 255);
            for (int32_t k = 0; k < rows; ++k) {
                FillRowAlphaBlend(target->Row(area.y0 + k) + area.x0, width, color, a);
            }
            return;
        }
        // The remaining modes go pixel by pixel through their rule. The area is already clipped,
        // so the loops need no test of their own.
        DispatchBlendMode(mode, [&](auto rule) {
            for (int32_t y = area.y0; y <= area.y1; ++y) {
                for (int32_t x = area.x0; x <= area.x1; ++x) {
                    rule.Paint(*target, x, y, color, 255);
                }
            }
        });
    });
}

void YDrawerToYBitmap::FillRectangleGradient(const YRect& rect, YColor from, YColor to, int32_t direction,
                                             BlendMode mode)
{
    SoftwareGuard("YDrawerToYBitmap::FillRectangleGradient", [&] {
        // The rectangle is const here, so a copy is ordered and the caller's corners stay as they
        // were, unlike in Rectangle and FillRectangle.
        YRect ordered = rect;
        OrderCorners(ordered);
        FillGradientByLines(ordered, from, to, direction, mode);
    });
}

void YDrawerToYBitmap::PaintHorizontalGraph(YPointDArray& points, int32_t baselineY, const GraphColorSource& colors,
                                            BlendMode mode, const YPoint& offset)
{
    const int32_t n = points.GetCount();
    if (n < 2) {
        return;
    }
    SoftwareGuard("YDrawerToYBitmap::PaintHorizontalGraph", [&] {
        // The closing points are removed on every way out, a throwing colour source included.
        CountRestorer<YPointDArray> restore(points);
        const double baseline = double(baselineY);
        // Both x values are copied before the first Add, since growing the array may move its
        // storage. Points (0,5) and (10,2) with baseline 20 gain (10,20) and (0,20), which closes
        // the area down to the baseline. The offset is applied later to all four, so it shifts the
        // baseline too.
        const double lastX = points[n - 1].x;
        const double firstX = points[0].x;
        points.Add(YPointD{lastX, baseline});
        points.Add(YPointD{firstX, baseline});
        YColor color = 0;
        // One colour, taken at position 0, fills the whole graph; it stays 0 if the source does
        // not write it.
        colors.GetSecondColor(color, 0.0f);
        FillPolygon(points, color, mode, offset);
    });
}

void YDrawerToYBitmap::PaintHorizontalIntervalGraph(YPointDArray& upper, YPointDArray& lower, YColor color,
                                                    BlendMode mode, const YPoint& offset)
{
    if (upper.GetCount() < 2) {
        return;
    }
    SoftwareGuard("YDrawerToYBitmap::PaintHorizontalIntervalGraph", [&] {
        // The upper array gets back its own count, whatever the lower one holds.
        CountRestorer<YPointDArray> restore(upper);
        const int32_t b = lower.GetCount();
        // The lower points are added backwards so that the outline runs out along one curve and
        // back along the other: upper A, B and lower C, D give A, B, D, C. In forward order the
        // outline could cross itself. With an empty lower array the upper points alone are filled.
        for (int32_t i = b - 1; i >= 0; --i) {
            upper.Add(lower[i]);
        }
        FillPolygon(upper, color, mode, offset);
    });
}

void YDrawerToYBitmap::SetPixel(const YPoint& point, YColor color)
{
    YBitmap* target = DrawTarget();
    if (target == nullptr) {
        return;
    }
    // Both clip ends are inclusive, and the test comes before At is used. The colour is stored as
    // it is, alpha included, without any blending.
    const YRect& clip = target->clip;
    if (point.x >= clip.x0 && point.x <= clip.x1 && point.y >= clip.y0 && point.y <= clip.y1) {
        target->At(point.x, point.y) = color;
    }
}
