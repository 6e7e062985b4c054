/*
 * Turns the vertices of a closed polygon into the edge records that WalkPolygonSpans consumes.
 * OffsetVertices moves integer or double vertices to their final place, BuildPolygonEdges makes
 * one edge from each non-horizontal side, and the two sorts and PolygonEdgeX serve the walk
 * itself. Double vertices are cut to the 32-bit range before they become integers, so the later
 * arithmetic works on bounded numbers.
 */
#include "graphics/software/SoftwarePolygons.h"

#include <cmath>
#include <utility>

void AppendPolygonEdge(PolygonEdgeList& edges, LinePoint a, LinePoint b)
{
    // A horizontal side has no height, and PolygonEdgeX divides by the height. Its pixels are
    // still painted, because the edges meeting its ends bound the span on that row.
    if (a.y == b.y) {
        return;
    }
    const bool down = a.y < b.y;
    const LinePoint& top = down ? a : b;
    const LinePoint& bottom = down ? b : a;
    // x must already hold the top row's value: the walk adds an edge starting on the next row
    // without recomputing it, and SortPolygonEdges compares it. A side from (0, 3) to (5, 1) is
    // stored from (5, 1) down, with x = 327680 and direction -1.
    edges.push_back(PolygonEdge{top.x * 65536, top.x, top.y, bottom.x, bottom.y, down ? 1 : -1});
}

PolygonEdgeList BuildPolygonEdges(const LinePoint* vertices, int64_t count)
{
    PolygonEdgeList edges;
    // Must come before the read of vertices[count - 1]. An empty result from OffsetVertices
    // arrives here as count 0 and yields no edges.
    if (count <= 0) {
        return edges;
    }
    LinePoint previous = vertices[count - 1];
    for (int64_t i = 0; i < count; ++i) {
        AppendPolygonEdge(edges, previous, vertices[i]);
        previous = vertices[i];
    }
    return edges;
}

std::vector<LinePoint> OffsetVertices(const YPoint* vertices, int32_t count, const YPoint& offset)
{
    std::vector<LinePoint> out;
    for (int32_t i = 0; i < count; ++i) {
        out.push_back(LinePoint{int64_t(vertices[i].x) + offset.x, int64_t(vertices[i].y) + offset.y});
    }
    return out;
}

namespace {

constexpr double RangeLow = -2147483648.0;
constexpr double RangeHigh = 2147483647.0;

// One Sutherland-Hodgman pass against a half-plane of one axis; the points are halved, so
// differences of finite doubles stay finite, and each ratio is taken before its product.
template <typename Inside, typename Cross>
std::vector<YPointD> ClipPass(const std::vector<YPointD>& in, Inside inside, Cross cross)
{
    std::vector<YPointD> out;
    if (in.empty()) {
        return out;
    }
    YPointD previous = in.back();
    for (const YPointD& current : in) {
        const bool currentIn = inside(current);
        // The crossing goes in before the current point to keep the path's order. It is computed
        // only when the two points lie on different sides, so the divisor in cross is not zero.
        if (currentIn != inside(previous)) {
            out.push_back(cross(previous, current));
        }
        if (currentIn) {
            out.push_back(current);
        }
        previous = current;
    }
    return out;
}

std::vector<YPointD> ClipToRange(std::vector<YPointD> points)
{
    for (YPointD& p : points) {
        p = YPointD{p.x * 0.5, p.y * 0.5};
    }
    const double low = RangeLow * 0.5, high = RangeHigh * 0.5;
    auto atX = [](double x) {
        // x is captured by value because the returned lambda outlives this call.
        return [x](const YPointD& a, const YPointD& b) {
            return YPointD{x, a.y + (b.y - a.y) * ((x - a.x) / (b.x - a.x))};
        };
    };
    auto atY = [](double y) {
        return [y](const YPointD& a, const YPointD& b) {
            return YPointD{a.x + (b.x - a.x) * ((y - a.y) / (b.y - a.y)), y};
        };
    };
    points = ClipPass(
        points, [&](const YPointD& p) { return p.x >= low; }, atX(low));
    points = ClipPass(
        points, [&](const YPointD& p) { return p.x <= high; }, atX(high));
    points = ClipPass(
        points, [&](const YPointD& p) { return p.y >= low; }, atY(low));
    points = ClipPass(
        points, [&](const YPointD& p) { return p.y <= high; }, atY(high));
    for (YPointD& p : points) {
        // Interpolation may round a coordinate slightly past a bound that an earlier pass
        // enforced; the clamp restores the range.
        p = YPointD{std::clamp(p.x * 2.0, RangeLow, RangeHigh), std::clamp(p.y * 2.0, RangeLow, RangeHigh)};
    }
    return points;
}

}  // namespace

std::vector<LinePoint> OffsetVertices(const YPointD* vertices, int32_t count, const YPoint& offset)
{
    std::vector<YPointD> sums;
    bool outside = false;
    for (int32_t i = 0; i < count; ++i) {
        const YPointD p{double(offset.x) + vertices[i].x, double(offset.y) + vertices[i].y};
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            // lower bound aside, one bad vertex drops the whole polygon, since casting such a
            // value to an integer is undefined.
            return {};
        }
        // Beyond the range once truncated: a sum of 2^31 - 0.5 still truncates into it.
        outside = outside || !(p.x > RangeLow - 1.0 && p.x < RangeHigh + 1.0) ||
                  !(p.y > RangeLow - 1.0 && p.y < RangeHigh + 1.0);
        sums.push_back(p);
    }
    if (outside) {
        sums = ClipToRange(std::move(sums));
    }
    std::vector<LinePoint> out;
    for (const YPointD& p : sums) {
        out.push_back(LinePoint{int64_t(p.x), int64_t(p.y)});
    }
    return out;
}

void SortPolygonEdges(PolygonEdgeList& edges)
{
    // yTop has to lead: the walk starts from the front edge's yTop and moves through the list once
    // without going back. Edges equal in all four keys keep their path order.
    std::stable_sort(edges.begin(), edges.end(), [](const PolygonEdge& a, const PolygonEdge& b) {
        if (a.yTop != b.yTop) {
            return a.yTop < b.yTop;
        }
        if (a.x != b.x) {
            return a.x < b.x;
        }
        if (a.xBottom != b.xBottom) {
            return a.xBottom < b.xBottom;
        }
        return a.xTop < b.xTop;
    });
}

void SortActiveEdges(PolygonEdgeList& edges)
{
    // Edges with equal x keep their list order, so those already active stay ahead of those just
    // appended.
    std::stable_sort(edges.begin(), edges.end(), [](const PolygonEdge& a, const PolygonEdge& b) { return a.x < b.x; });
}

int64_t PolygonEdgeX(const PolygonEdge& e, int64_t row) noexcept
{
    // Multiplying before dividing keeps the fraction, and the product can pass 64 bits. The
    // division truncates toward xTop: for (0, 0)-(3, 7) on row 1 it gives 196608 / 7 = 28086,
    // about 0.43 of a pixel.
    const __int128 q = __int128(e.xBottom - e.xTop) * (row - e.yTop) * 65536 / (e.yBottom - e.yTop);
    return e.xTop * 65536 + int64_t(q);
}
