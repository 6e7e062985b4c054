// The line, poly-line, triangle and polygon operations of the software drawer. Each dispatches
// on the blend mode to a worker compiled for that mode's pixel rule (DispatchBlendMode); the
// geometry lives in SoftwareLines.h and SoftwarePolygons.h.
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/software/BlendRules.h"
#include "graphics/software/SoftwareGuard.h"
#include "graphics/software/SoftwareLines.h"
#include "graphics/software/SoftwarePolygons.h"
#include "graphics/software/SoftwareShapes.h"
#include "graphics/software/YDrawerToYBitmap.h"

#include <algorithm>
#include <cmath>

namespace {

bool DrawingMode(int32_t mode) noexcept
{
    return mode >= 1 && mode <= BlendModeCount;
}

// A 64-bit point as the bitmap's 32-bit current point, held at the ends of the range.
YPoint SaturatedPoint(const LinePoint& p) noexcept
{
    return YPoint{int32_t(std::clamp<int64_t>(p.x, INT32_MIN, INT32_MAX)),
                  int32_t(std::clamp<int64_t>(p.y, INT32_MIN, INT32_MAX))};
}

bool Near(const YPointD& a, const YPointD& b) noexcept
{
    return std::fabs(a.x - b.x) < 1e-10 && std::fabs(a.y - b.y) < 1e-10;
}

template <class Rule>
void FillEdges(Rule rule, YBitmap& target, PolygonEdgeList& edges, YColor color)
{
    WalkPolygonSpans(target.clip, edges, [&](int32_t y, int32_t x0, int32_t x1) {
        for (int32_t x = x0; x <= x1; ++x) {
            rule.Paint(target, x, y, color, 255);
        }
    });
}

}  // namespace

void YDrawerToYBitmap::LineTo(const YPoint& point, const YPen& pen)
{
    SoftwareGuard("YDrawerToYBitmap::LineTo", [&] {
        YBitmap* target = DrawTarget();
        if (lineRun < 1) {
            if (bitmap != nullptr) {
                bitmap->currentPoint = point;
            }
            ++lineRun;
            return;
        }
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
        bitmap->currentPoint = point;
        ++lineRun;
    });
}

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
    lineRun = 0;
}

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
        target->currentPoint = SaturatedPoint(previous);
        DispatchBlendMode(pen.mode, [&](auto rule) {
            for (int32_t i = 1; i < points.GetCount(); ++i) {
                const LinePoint p = at(i);
                if (p == previous) {
                    continue;
                }
                PaintLine(rule, *target, previous, p, pen.color);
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
        auto at = [&](int32_t i) { return YPointD{double(offset.x) + points[i].x, double(offset.y) + points[i].y}; };
        YPointD previous = at(0);
        target->currentPointD = previous;
        DispatchBlendMode(pen.mode, [&](auto rule) {
            for (int32_t i = 1; i < points.GetCount(); ++i) {
                const YPointD p = at(i);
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
    PolyLineF(points, pen, offset);
}

void YDrawerToYBitmap::FillTriangle(const YPoint& a, const YPoint& b, const YPoint& c, YColor color, int32_t mode)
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

void YDrawerToYBitmap::FillPolygon(YPointArray& points, YColor color, int32_t mode, const YPoint& offset)
{
    SoftwareGuard("YDrawerToYBitmap::FillPolygon", [&] {
        YBitmap* target = DrawTarget();
        if (target == nullptr || !DrawingMode(mode)) {
            return;
        }
        const std::vector<LinePoint> vertices = OffsetVertices(&points[0], points.GetCount(), offset);
        PolygonEdgeList edges = BuildPolygonEdges(vertices.data(), int64_t(vertices.size()));
        DispatchBlendMode(mode, [&](auto rule) { FillEdges(rule, *target, edges, color); });
    });
}

void YDrawerToYBitmap::FillPolygon(YPointDArray& points, YColor color, int32_t mode, const YPoint& offset)
{
    SoftwareGuard("YDrawerToYBitmap::FillPolygon", [&] {
        YBitmap* target = DrawTarget();
        if (target == nullptr || !DrawingMode(mode)) {
            return;
        }
        const std::vector<LinePoint> vertices = OffsetVertices(&points[0], points.GetCount(), offset);
        PolygonEdgeList edges = BuildPolygonEdges(vertices.data(), int64_t(vertices.size()));
        DispatchBlendMode(mode, [&](auto rule) { FillEdges(rule, *target, edges, color); });
    });
}
