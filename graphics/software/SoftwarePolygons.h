#pragma once
// The scan-line filler shared by the software drawer's triangle and polygon fills, and the edge
// lists they hand it.
//
// Rules:
// - Every pixel inside or on the polygon by the non-zero winding rule is painted once, at full
//   coverage: rows and pixels are sampled at their integer coordinates, so boundary pixels
//   belong to the polygon, and each span starts after the last pixel painted on its row.
// - Edge coordinates are 64-bit and the edge's x a 64-bit 16.16 value computed afresh for every
//   row with its product in 128 bits: vertices anywhere in the 32-bit range plus a 32-bit offset
//   stay exact.
// - The walk starts at the larger of the topmost vertex row and the clip's top row and ends after
//   the clip's bottom row, so a far-off vertex costs nothing beyond the clip.
// - Double vertices with a NaN or infinite coordinate fill nothing; a polygon reaching beyond the
//   32-bit range after its offset is first clipped to that range.

#include "graphics/base/DrawingTypes.h"
#include "graphics/software/SoftwareLines.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// One non-horizontal edge: yTop < yBottom; direction +1 when the path runs down along it.
struct PolygonEdge {
    int64_t x = 0;  // 16.16 x on the row being processed
    int64_t xTop = 0;
    int64_t yTop = 0;
    int64_t xBottom = 0;
    int64_t yBottom = 0;
    int32_t direction = 1;

    constexpr bool operator==(const PolygonEdge&) const noexcept = default;
};

using PolygonEdgeList = std::vector<PolygonEdge>;

// Appends the record of the side from a to b unless it is horizontal.
void AppendPolygonEdge(PolygonEdgeList& edges, LinePoint a, LinePoint b);
// The edges of the closed path through the vertices (the closing edge from the last vertex
// first, then the others in order).
PolygonEdgeList BuildPolygonEdges(const LinePoint* vertices, int64_t count);
// The integer vertices plus the offset, summed in 64 bits.
std::vector<LinePoint> OffsetVertices(const YPoint* vertices, int32_t count, const YPoint& offset);
// The double vertices plus the offset as whole pixels (each sum truncated toward zero); empty
// when a coordinate is NaN or infinite. A polygon reaching beyond the 32-bit range is clipped to
// it (Sutherland-Hodgman) before the truncation.
std::vector<LinePoint> OffsetVertices(const YPointD* vertices, int32_t count, const YPoint& offset);

// Stable, ascending by yTop, then x, then xBottom, then xTop.
void SortPolygonEdges(PolygonEdgeList& edges);
// Stable, ascending by x.
void SortActiveEdges(PolygonEdgeList& edges);

// The edge's 16.16 x on row r (yTop <= r <= yBottom); exactly xBottom on its last row.
int64_t PolygonEdgeX(const PolygonEdge& edge, int64_t row) noexcept;

// Sorts the edge list in place and calls span(y, xStart, xEnd) for every span of painted pixels
// inside the clip, rows top to bottom and spans left to right; xStart <= xEnd.
template <typename Span>
void WalkPolygonSpans(const YRect& clip, PolygonEdgeList& edges, Span&& span)
{
    if (edges.empty()) {
        return;
    }
    SortPolygonEdges(edges);
    if (clip.x1 < clip.x0 || clip.y1 < clip.y0) {
        return;
    }
    int64_t y = std::max<int64_t>(edges.front().yTop, clip.y0);
    PolygonEdgeList active;
    size_t next = 0;
    // Edges that start on or above the first row join with their x for that row; those that
    // end above it are never added.
    while (next < edges.size() && edges[next].yTop <= y) {
        if (edges[next].yBottom >= y) {
            PolygonEdge e = edges[next];
            e.x = PolygonEdgeX(e, y);
            active.push_back(e);
        }
        ++next;
    }
    SortActiveEdges(active);
    auto weight = [](const PolygonEdge& e, int64_t row) {
        return (row > e.yTop && row < e.yBottom) ? 2 * e.direction : e.direction;
    };
    while (!active.empty() && y <= clip.y1) {
        const size_t n = active.size();
        int64_t left = clip.x0;
        size_t k = 0;
        while (k < n) {
            const int64_t start = std::max<int64_t>((active[k].x + 0xFFFF) >> 16, left);
            if (start > clip.x1) {
                break;
            }
            int32_t w = weight(active[k], y);
            size_t j = k + 1;
            while (j < n) {
                w += weight(active[j], y);
                if (w == 0) {
                    break;
                }
                ++j;
            }
            if (j == n) {
                // No closing edge: only a list that is not one closed path has such a row.
                break;
            }
            int64_t end = active[j].x >> 16;
            if (end < clip.x0) {
                left = start;
            } else {
                end = std::max(std::min<int64_t>(end, clip.x1), start);
                span(int32_t(y), int32_t(start), int32_t(end));
                left = end + 1;
            }
            k = j + 1;
        }
        for (size_t i = 0; i < active.size();) {
            if (y >= active[i].yBottom) {
                active.erase(active.begin() + ptrdiff_t(i));
            } else {
                active[i].x = PolygonEdgeX(active[i], y + 1);
                ++i;
            }
        }
        while (next < edges.size() && edges[next].yTop == y + 1) {
            active.push_back(edges[next]);
            ++next;
        }
        SortActiveEdges(active);
        ++y;
    }
}
