/*
 * Checks the polygon filler by painting into a map that counts how often each pixel is hit. Fill
 * runs the real path, from BuildPolygonEdges to WalkPolygonSpans, while Reference computes the
 * same rule row by row without an active edge list. Simple shapes are compared with ranges worked
 * out by hand, and harder ones with Reference. The last test covers OffsetVertices, whose result
 * is then passed through Fill.
 */
#include "graphics/software/SoftwarePolygons.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

using Pixels = std::map<std::pair<int32_t, int32_t>, int32_t>;  // (x, y) -> times painted

Pixels Fill(const YRect& clip, std::vector<LinePoint> vertices)
{
    // The list cannot be const, because the walk sorts it in place.
    PolygonEdgeList edges = BuildPolygonEdges(vertices.data(), int64_t(vertices.size()));
    Pixels out;
    WalkPolygonSpans(clip, edges, [&](int32_t y, int32_t x0, int32_t x1) {
        EXPECT_LE(x0, x1);
        for (int32_t x = x0; x <= x1; ++x) {
            // Counting instead of storing a flag lets a pixel painted by two spans show up as 2.
            ++out[{x, y}];
        }
    });
    return out;
}

// The set of x painted on row y, each once.
std::vector<int32_t> Row(const Pixels& pixels, int32_t y)
{
    std::vector<int32_t> xs;
    // The map is ordered by x first, so the entries of one row come out in ascending x and can be
    // compared with Range directly.
    for (const auto& [at, times] : pixels) {
        if (at.second == y) {
            EXPECT_EQ(times, 1) << at.first << "," << y;
            xs.push_back(at.first);
        }
    }
    return xs;
}

std::vector<int32_t> Range(int32_t from, int32_t to)
{
    std::vector<int32_t> xs;
    for (int32_t x = from; x <= to; ++x) {
        xs.push_back(x);
    }
    return xs;
}

// The non-zero rule evaluated row by row from the edge formulas alone, every quantity in 128
// bits, over the clip's rows only.
Pixels Reference(const YRect& clip, const std::vector<LinePoint>& v)
{
    struct Edge {
        __int128 xTop, yTop, xBottom, yBottom;
        int direction;
    };
    std::vector<Edge> edges;
    for (size_t i = 0; i < v.size(); ++i) {
        // The added size keeps the unsigned index from going below zero: for i = 0 it selects the
        // last vertex, which closes the path.
        const LinePoint a = v[(i + v.size() - 1) % v.size()], b = v[i];
        if (a.y < b.y) {
            edges.push_back({a.x, a.y, b.x, b.y, 1});
        } else if (a.y > b.y) {
            edges.push_back({b.x, b.y, a.x, a.y, -1});
        }
    }
    Pixels out;
    for (int32_t y = clip.y0; y <= clip.y1; ++y) {
        std::vector<std::pair<__int128, int>> row;  // 16.16 x, weight
        for (const Edge& e : edges) {
            if (y < e.yTop || y > e.yBottom) {
                continue;
            }
            const __int128 x = e.xTop * 65536 + (e.xBottom - e.xTop) * (y - e.yTop) * 65536 / (e.yBottom - e.yTop);
            // An edge counts double inside its height and single on its end rows. Where the path
            // passes through a vertex, two edges add 1 + 1, the same as one edge crossed midway;
            // at a tip they add 1 - 1 = 0 and close a span of their own.
            row.push_back({x, (y > e.yTop && y < e.yBottom) ? 2 * e.direction : e.direction});
        }
        std::stable_sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        __int128 left = clip.x0;
        for (size_t k = 0; k < row.size();) {
            // Rounds the left edge up to a whole pixel: x = 1.5 is 98304, and (98304 + 65535) >>
            // 16 = 2. The maximum with left keeps a span from repeating pixels already painted on
            // this row.
            const __int128 start = std::max<__int128>((row[k].first + 0xFFFF) >> 16, left);
            if (start > clip.x1) {
                break;
            }
            int w = row[k].second;
            size_t j = k + 1;
            // The running sum is updated inside the condition; the span closes at the first edge
            // that brings it back to zero.
            while (j < row.size() && (w += row[j].second) != 0) {
                ++j;
            }
            if (j == row.size()) {
                break;
            }
            __int128 end = row[j].first >> 16;
            if (end < clip.x0) {
                left = start;
            } else {
                // Raising the end to the start makes a span narrower than a pixel paint its start
                // pixel.
                end = std::max<__int128>(std::min<__int128>(end, clip.x1), start);
                for (__int128 x = start; x <= end; ++x) {
                    ++out[{int32_t(x), y}];
                }
                left = end + 1;
            }
            k = j + 1;
        }
    }
    return out;
}

constexpr YRect Wide{-100, -100, 200, 200};

}  // namespace

// In the triangle the slanted side is at x = 10 - y, which gives 0 to 5 on row 5 and one pixel on
// row 10. The horizontal top makes no edge, yet row 0 is full: its two edges start there with
// weights -1 and 1.
TEST(WalkPolygonSpans, PaintsBoundaryPixelsOnEverySide)
{
    const Pixels triangle = Fill(Wide, {{0, 0}, {10, 0}, {0, 10}});
    EXPECT_EQ(Row(triangle, 0), Range(0, 10));
    EXPECT_EQ(Row(triangle, 5), Range(0, 5));
    EXPECT_EQ(Row(triangle, 10), Range(0, 0));
    EXPECT_TRUE(Row(triangle, 11).empty());
    // Any order of the same points paints the same.
    EXPECT_EQ(Fill(Wide, {{0, 10}, {10, 0}, {0, 0}}), triangle);

    // Collinear vertices: one pixel per row, rounded up where the x is not whole.
    const Pixels line = Fill(Wide, {{0, 0}, {3, 7}, {6, 14}});
    // x is 3/7 here: the start rounds up to 1, the end down to 0, and the end is then raised to 1.
    EXPECT_EQ(Row(line, 1), (std::vector<int32_t>{1}));
    EXPECT_EQ(Row(line, 7), (std::vector<int32_t>{3}));
    EXPECT_EQ(line.size(), 15u);

    // A sliver: its rounded ends cross on row 1 and it still paints the start pixel.
    const Pixels sliver = Fill(Wide, {{10, 0}, {12, 4}, {11, 4}});
    EXPECT_EQ(Row(sliver, 0), Range(10, 10));
    for (int32_t y = 1; y <= 3; ++y) {
        EXPECT_EQ(Row(sliver, y), Range(11, 11));
    }
    EXPECT_EQ(Row(sliver, 4), Range(11, 12));

    // The repeated vertex adds no edge. The two that remain cover the same side in opposite
    // directions and cancel on each row, leaving one pixel per row at x = 2y.
    EXPECT_EQ(Fill(Wide, {{0, 0}, {0, 0}, {4, 2}}), (Pixels{{{0, 0}, 1}, {{2, 1}, 1}, {{4, 2}, 1}}));
    EXPECT_TRUE(Fill(Wide, {{0, 3}, {5, 3}, {9, 3}}).empty());
    EXPECT_TRUE(Fill(Wide, {{4, 4}, {4, 4}, {4, 4}}).empty());
}

TEST(WalkPolygonSpans, FillsByTheNonZeroRulePaintingEachPixelOnce)
{
    // A five-pointed star as one self-intersecting path: its centre is filled.
    const Pixels star = Fill(Wide, {{50, 0}, {79, 90}, {2, 35}, {97, 35}, {20, 90}});
    // The path winds round the centre twice, so an even-odd rule would leave this pixel out.
    EXPECT_EQ(star.count({50, 50}), 1u);
    for (const auto& [at, times] : star) {
        EXPECT_EQ(times, 1) << at.first << "," << at.second;
    }
    EXPECT_EQ(star, Reference(Wide, {{50, 0}, {79, 90}, {2, 35}, {97, 35}, {20, 90}}));

    // Two triangles sharing a side both paint the pixels the side passes through.
    const Pixels a = Fill(Wide, {{0, 0}, {10, 0}, {0, 10}});
    const Pixels b = Fill(Wide, {{10, 0}, {10, 10}, {0, 10}});
    EXPECT_EQ(a.count({5, 5}), 1u);
    EXPECT_EQ(b.count({5, 5}), 1u);
}

TEST(WalkPolygonSpans, ClipsRowsAndColumns)
{
    const Pixels clipped = Fill(YRect{3, 0, 50, 50}, {{0, 0}, {10, 0}, {0, 10}});
    EXPECT_EQ(Row(clipped, 0), Range(3, 10));
    // The unclipped row 7 is 0 to 3, which leaves column 3. Row 8 ends at 2, left of the clip, and
    // paints nothing.
    EXPECT_EQ(Row(clipped, 7), Range(3, 3));
    EXPECT_TRUE(Row(clipped, 8).empty());
    // The four triangles lie left, right, above and below, each stopping one pixel short of the
    // clip, so a bound that is off by one would paint something.
    const YRect clip{20, 20, 29, 29};
    for (const auto& vertices : std::vector<std::vector<LinePoint>>{{{0, 20}, {19, 20}, {0, 29}},
                                                                    {{30, 20}, {40, 20}, {35, 29}},
                                                                    {{20, 0}, {29, 0}, {25, 19}},
                                                                    {{20, 30}, {29, 40}, {20, 40}}}) {
        EXPECT_TRUE(Fill(clip, vertices).empty());
    }
    // Crossing the clip's top: walked from its top, painted from the clip's first row.
    const Pixels crossing = Fill(clip, {{20, 0}, {29, 0}, {29, 40}, {20, 40}});
    // Ten rows of ten columns remain.
    EXPECT_EQ(crossing.size(), 100u);
    EXPECT_TRUE(Fill(YRect{0, 0, -1, -1}, {{0, 0}, {10, 0}, {0, 10}}).empty());
}

TEST(WalkPolygonSpans, FarOffVerticesPaintWhatThe128BitReferenceGives)
{
    const YRect clip{0, 0, 15, 15};
    const int64_t big = int64_t(INT_MAX) + INT_MAX;  // a vertex plus an offset of INT_MAX
    const std::vector<std::vector<LinePoint>> polygons = {
        {{3, -2000000000}, {12, 2000000000}, {-5, 2000000000}},
        {{-2000000000, -2000000000}, {2000000000, 7}, {-2000000000, 2000000000}},
        {{-100000, 0}, {100000, 3}, {100000, 15}, {-100000, 12}},
        {{-INT_MAX, -5}, {INT_MAX, 4}, {INT_MAX, 20}, {INT_MIN, 11}},
        {{-big, -big}, {big, -3}, {7, big}},
        {{1, 1}, {14, 1}, {14, 14}, {1, 14}},
    };
    for (const auto& vertices : polygons) {
        const Pixels painted = Fill(clip, vertices);
        EXPECT_EQ(painted, Reference(clip, vertices));
        for (const auto& [at, times] : painted) {
            EXPECT_TRUE(at.first >= 0 && at.first <= 15 && at.second >= 0 && at.second <= 15);
        }
    }
    // Two empty maps would also compare equal, so this proves that something was painted; on row 0
    // the sides are at -1 and 7.5.
    EXPECT_FALSE(Fill(clip, polygons[0]).empty());
}

TEST(OffsetVertices, DoubleVerticesTruncateAfterTheOffsetAndClipToThe32BitRange)
{
    const YPointD v[] = {{-0.5, 2.7}, {2.7, -2.7}};
    // The sum is truncated, not its parts: -0.5 + 10 = 9.5 becomes 9, whereas truncating first
    // would give 10. With no offset the same coordinate becomes 0.
    EXPECT_EQ(OffsetVertices(v, 2, YPoint{10, 0}), (std::vector<LinePoint>{{9, 2}, {12, -2}}));
    EXPECT_EQ(OffsetVertices(v, 2, YPoint{0, 0}), (std::vector<LinePoint>{{0, 2}, {2, -2}}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf, -inf}) {
        const YPointD w[] = {{0, 0}, {bad, 5}, {5, 5}};
        EXPECT_TRUE(OffsetVertices(w, 3, YPoint{}).empty());
    }
    // A huge square covers the whole clip once clipped to the 32-bit range.
    const YPointD square[] = {{-1e300, -1e300}, {1e300, -1e300}, {1e300, 1e300}, {-1e300, 1e300}};
    std::vector<LinePoint> clipped = OffsetVertices(square, 4, YPoint{INT_MAX, INT_MIN});
    for (const LinePoint& p : clipped) {
        EXPECT_TRUE(p.x >= INT_MIN && p.x <= INT_MAX && p.y >= INT_MIN && p.y <= INT_MAX);
    }
    // All 16 * 16 pixels.
    EXPECT_EQ(Fill(YRect{0, 0, 15, 15}, clipped).size(), 256u);
    const YPointD tri[] = {{3e9, 0}, {-3e9, 8}, {3e9, 15}};
    std::vector<LinePoint> t = OffsetVertices(tri, 3, YPoint{});
    // Both sides take the already clipped vertices, so this compares the filling of t; the range
    // check above covers the clipping.
    EXPECT_EQ(Fill(YRect{0, 0, 15, 15}, t), Reference(YRect{0, 0, 15, 15}, t));
}
