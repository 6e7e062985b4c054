/*
 * Checks two line walkers that report pixels through a callback, WalkLine for whole end points and
 * WalkLineF for fractional ones, together with the clipping step ClipLineToRect. Walk and WalkF
 * gather the callback's (x, y, coverage) calls into a list in call order, so comparing two lists
 * also pins the painting order; ByPixel drops that order where a test cares about the pixels
 * alone. Expected values are either written out as numbers or taken from a second walk that has to
 * agree. Clip rectangles include both of their corner pixels.
 */
#include "graphics/software/SoftwareLines.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace {

// The defaulted equality covers the coverage as well as the position, so a weight that is off by
// one fails a list comparison.
struct Painted {
    int32_t x, y, coverage;
    bool operator==(const Painted&) const = default;
};

std::vector<Painted> Walk(const YRect& clip, LinePoint from, LinePoint to)
{
    std::vector<Painted> out;
    WalkLine(clip, from, to, [&](int32_t x, int32_t y, int32_t c) { out.push_back({x, y, c}); });
    return out;
}

// The coverages by pixel, failing when a pixel is painted twice.
std::map<std::pair<int32_t, int32_t>, int32_t> ByPixel(const std::vector<Painted>& painted)
{
    std::map<std::pair<int32_t, int32_t>, int32_t> out;
    for (const Painted& p : painted) {
        // emplace reports false for a key already present and keeps the first coverage, so a
        // repeated pixel fails here instead of being overwritten unnoticed.
        EXPECT_TRUE(out.emplace(std::make_pair(p.x, p.y), p.coverage).second) << p.x << "," << p.y;
    }
    return out;
}

constexpr YRect Wide{-100, -100, 100, 100};

}  // namespace

// On (0, 0)-(4, 1) the exact row at x = 1 is 0.25, so row 1 gets 64 (63.75 rounded) and row 0 the
// remaining 191. Where the position is whole, as on diagonal and vertical lines, one pixel takes
// the full 255 and no neighbour is reported. Within a column the main pixel comes before its
// neighbour, and a vertical line is walked from its first end to its second.
TEST(WalkLine, PaintsMainPixelsAndNeighboursWithCoveragesAddingTo255)
{
    const struct {
        LinePoint from, to;
        std::vector<Painted> expected;
    } cases[] = {
        {{0, 0},
         {4, 1},
         {{0, 0, 255}, {1, 0, 191}, {1, 1, 64}, {2, 1, 127}, {2, 0, 128}, {3, 1, 191}, {3, 0, 64}, {4, 1, 255}}},
        {{0, 0}, {3, 1}, {{0, 0, 255}, {1, 0, 170}, {1, 1, 85}, {2, 1, 170}, {2, 0, 85}, {3, 1, 255}}},
        {{0, 0}, {2, 2}, {{0, 0, 255}, {1, 1, 255}, {2, 2, 255}}},
        {{0, 0}, {0, 3}, {{0, 0, 255}, {0, 1, 255}, {0, 2, 255}, {0, 3, 255}}},
        {{0, 3}, {0, 0}, {{0, 3, 255}, {0, 2, 255}, {0, 1, 255}, {0, 0, 255}}},
        {{7, 7}, {7, 7}, {{7, 7, 255}}},
        {{200, 7}, {200, 7}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Walk(Wide, c.from, c.to), c.expected)
            << c.from.x << "," << c.from.y << " " << c.to.x << "," << c.to.y;
    }
}

TEST(WalkLine, ExchangingTheEndPointsPaintsTheSamePixelsOnce)
{
    const LinePoint ends[][2] = {{{0, 0}, {4, 1}}, {{-3, 9}, {5, -20}}, {{10, 2}, {-17, 3}}, {{1, 1}, {9, -7}}};
    for (const auto& e : ends) {
        // Compared by pixel, not as lists: the two vertical cases above show that the walking
        // order can turn round with the end points.
        EXPECT_EQ(ByPixel(Walk(Wide, e[0], e[1])), ByPixel(Walk(Wide, e[1], e[0])));
    }
}

// (-5, 0)-(5, 10) is cut at x = 0 to (0, 5) and at y = 9 to (4, 9). In the second case the row at
// x = 0 is 2 - 6/7; the change truncates to 0 and the row stays 2. The third case returns its ends
// exchanged, left end first. The fourth is rejected only after its left cut, so p keeps (0, -2).
TEST(ClipLineToRect, ClipsInTheFixedOrderAndTruncatesTowardTheOldValue)
{
    const YRect r{0, 0, 9, 9};
    const struct {
        YPoint p, q;
        bool inside;
        YPoint pAfter, qAfter;
    } cases[] = {
        {{-5, 0}, {5, 10}, true, {0, 5}, {4, 9}},    {{-3, 2}, {4, 0}, true, {0, 2}, {4, 0}},
        {{12, 3}, {-2, 3}, true, {0, 3}, {9, 3}},    {{-5, 3}, {3, -5}, false, {0, -2}, {3, -5}},
        {{20, 0}, {30, 5}, false, {20, 0}, {30, 5}}, {{2, 2}, {3, 3}, true, {2, 2}, {3, 3}},
    };
    for (const auto& c : cases) {
        YPoint p = c.p, q = c.q;
        EXPECT_EQ(ClipLineToRect(r, p, q), c.inside);
        EXPECT_EQ(p, c.pAfter);
        EXPECT_EQ(q, c.qAfter);
    }
    // An empty rectangle leaves the points untouched, even out of order.
    YPoint p{5, 0}, q{1, 0};
    EXPECT_FALSE(ClipLineToRect(YRect{0, 0, -1, -1}, p, q));
    EXPECT_EQ(p, (YPoint{5, 0}));
}

TEST(WalkLine, AClippedSegmentIsDrawnBetweenItsClippedEnds)
{
    // The cut at y = 9 moves the right end back by 4.5, truncated to 4, to (5, 9). The slope is
    // then that of (0, 8)-(5, 9): at x = 1 row 9 gets a fifth of 255, which is 51, and row 8 gets
    // 204. The uncut slope of 2/9 would give other weights.
    auto painted = ByPixel(Walk(YRect{0, 0, 9, 9}, {0, 8}, {9, 10}));
    EXPECT_EQ(painted[std::make_pair(1, 8)], 204);
    EXPECT_EQ(painted[std::make_pair(1, 9)], 51);
    EXPECT_EQ(painted[std::make_pair(5, 9)], 255);
    for (int32_t x = 6; x <= 8; ++x) {
        EXPECT_EQ(painted.count(std::make_pair(x, 9)), 0u);
    }
    // On a one-row clip the cut at y = 0 pulls the right end all the way back to x = 0, leaving a
    // single point.
    EXPECT_EQ(Walk(YRect{0, 0, 9, 0}, {0, 0}, {9, 1}), (std::vector<Painted>{{0, 0, 255}}));
}

TEST(WalkLine, EndPointsAcrossThe32BitRangeClipExactly)
{
    // (INT_MIN, 0)-(INT_MAX, 9) crosses x = 0 at y = 9 * 2^31 / (2^32 - 1) = 4.5000000010 and
    // x = 9 at 9 - 4.4999999979: the clipped segment is (0, 4)-(9, 5).
    const YRect clip{0, 0, 9, 9};
    YPoint p{INT_MIN, 0}, q{INT_MAX, 9};
    ASSERT_TRUE(ClipLineToRect(clip, p, q));
    EXPECT_EQ(p, (YPoint{0, 4}));
    EXPECT_EQ(q, (YPoint{9, 5}));
    EXPECT_EQ(Walk(clip, {INT_MIN, 0}, {INT_MAX, 9}), Walk(clip, {0, 4}, {9, 5}));
    // A point plus an offset of INT_MAX lies beyond 32 bits and still clips exactly.
    const int64_t big = int64_t(INT_MAX) + INT_MAX;
    EXPECT_EQ(Walk(clip, {-big, -big}, {big, big}), Walk(clip, {0, 0}, {9, 9}));
    // Both ends lie right of the clip, and the first one, INT_MAX + 5, would turn negative if it
    // were narrowed to 32 bits.
    EXPECT_TRUE(Walk(clip, {INT_MAX + int64_t(5), 0}, {big, 9}).empty());
}

namespace {

std::vector<Painted> WalkF(const YRect& clip, YPointD from, YPointD to)
{
    std::vector<Painted> out;
    WalkLineF(clip, from, to, [&](int32_t x, int32_t y, int32_t c) { out.push_back({x, y, c}); });
    return out;
}

// "AlphaBlend" of one channel, straight from the rule: a = ((A + 1) * w) >> 8.
uint32_t BlendChannel(uint32_t d, uint32_t s, uint32_t alpha, uint32_t weight)
{
    const uint32_t a = ((alpha + 1) * weight) >> 8;
    // The shift divides by 256, not 255, so the general formula would lose a step at the ends:
    // with s = 255 and a = 255 it gives 65025 >> 8 = 254. Hence the two direct returns.
    return a == 0 ? d : (a == 255 ? s : (s * a + d * (255 - a)) >> 8);
}

}  // namespace

// A sample at a fractional position is shared among the pixels around it. At (1.25, 2.5) the
// shares are 0.125 for column 2 and 0.375 for column 1 on each row, or 31.875 and 95.625 of 255,
// which come out as 31 and 32, and 95 and 96.
TEST(WalkLineF, SamplesOnePixelApartWithBilinearWeights)
{
    std::vector<Painted> whole;
    for (int32_t x = 2; x <= 6; ++x) {
        whole.push_back({x, 5, 255});
    }
    EXPECT_EQ(WalkF(Wide, {2, 5}, {6, 5}), whole);
    EXPECT_EQ(WalkF(Wide, {6, 5}, {2, 5}), whole);

    // Half-way samples: each shares 128 and 127 between its two pixels; black over white.
    const auto painted = WalkF(Wide, {2.5, 5}, {6.5, 5});
    std::map<int32_t, uint32_t> channel;
    for (const Painted& p : painted) {
        ASSERT_EQ(p.y, 5);
        auto it = channel.emplace(p.x, 255).first;
        it->second = BlendChannel(it->second, 0, 255, uint32_t(p.coverage));
    }
    // Pixel 2 is covered once with 128: 255 * 127 >> 8 = 126. Pixel 7 is covered once with 127 and
    // keeps 127. Those between are covered by two samples, first to 127 and then to 127 * 127 >> 8
    // = 63.
    EXPECT_EQ(channel, (std::map<int32_t, uint32_t>{{2, 126}, {3, 63}, {4, 63}, {5, 63}, {6, 63}, {7, 127}}));

    // One sample off the grid paints its four pixels in the fixed order.
    EXPECT_EQ(WalkF(Wide, {1.25, 2.5}, {1.25, 2.5}),
              (std::vector<Painted>{{2, 3, 31}, {2, 2, 32}, {1, 3, 95}, {1, 2, 96}}));
}

TEST(WalkLineF, ExchangingTheEndPointsPaintsTheSameSamples)
{
    const YPointD ends[][2] = {{{0.3, 0.7}, {9.1, 2.2}}, {{1.5, 1.5}, {8.5, 8.5}}, {{3.2, 0.1}, {3.4, 9.7}}};
    for (const auto& e : ends) {
        // Here the lists themselves must match, so the walk has to choose its starting end without
        // regard to the order of the arguments.
        EXPECT_EQ(WalkF(Wide, e[0], e[1]), WalkF(Wide, e[1], e[0]));
    }
}

// Sampling begins at the cut x = 0, and each of the ten columns shares row 3.5 between rows 4 and
// 3. The second segment overlaps the clip's bounds but passes x = 0 at y = -2.3125, above the
// corner.
TEST(WalkLineF, ClippedSegmentsAreSampledFromTheCut)
{
    const YRect clip{0, 0, 9, 9};
    std::vector<Painted> expected;
    for (int32_t x = 0; x <= 9; ++x) {
        expected.push_back({x, 4, 127});
        expected.push_back({x, 3, 128});
    }
    EXPECT_EQ(WalkF(clip, {-10, 3.5}, {20, 3.5}), expected);
    // Beside the corner: nothing.
    EXPECT_TRUE(WalkF(clip, {-5, 3}, {3, -5.5}).empty());
}

// Bounds are inclusive, so a clip with x0 == x1 is one pixel wide and not empty.
TEST(WalkLineF, AOneColumnOrOneRowClipKeepsItsLines)
{
    std::vector<Painted> column;
    for (int32_t y = 0; y <= 9; ++y) {
        column.push_back({3, y, 255});
    }
    EXPECT_EQ(WalkF(YRect{3, 0, 3, 9}, {3, 0}, {3, 9}), column);
    EXPECT_EQ(WalkF(YRect{3, 0, 3, 9}, {0, 4}, {9, 4}), (std::vector<Painted>{{3, 4, 255}}));
    EXPECT_EQ(WalkF(YRect{0, 6, 9, 6}, {2, 6}, {2, 6}), (std::vector<Painted>{{2, 6, 255}}));
}

TEST(WalkLineF, NonNumbersPaintNothingAndHugeSegmentsStayExact)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const YRect clip{0, 0, 15, 15};
    // Each of the four coordinates takes a turn at being bad, so no single check can stand in for
    // the others.
    for (double bad : {nan, inf, -inf}) {
        EXPECT_TRUE(WalkF(clip, {bad, 3}, {5, 3}).empty());
        EXPECT_TRUE(WalkF(clip, {1, bad}, {5, 3}).empty());
        EXPECT_TRUE(WalkF(clip, {1, 3}, {bad, 3}).empty());
        EXPECT_TRUE(WalkF(clip, {1, 3}, {5, bad}).empty());
    }
    EXPECT_EQ(WalkF(clip, {-1e12, 5.5}, {1e12, 5.5}), WalkF(clip, {-1e3, 5.5}, {1e3, 5.5}));
    for (const Painted& p : WalkF(clip, {-1e300, -1e300}, {1e300, 1e300})) {
        EXPECT_TRUE(p.x >= 0 && p.x <= 15 && p.y >= 0 && p.y <= 15);
    }
    // The difference of these ends, 3.4e308, is beyond the largest double, so a clipper that
    // subtracts them directly would work with infinity.
    EXPECT_EQ(WalkF(clip, {-1.7e308, 7}, {1.7e308, 7}), WalkF(clip, {0, 7}, {15, 7}));
    EXPECT_EQ(WalkF(clip, {3e9, 7}, {-3e9, 7}), WalkF(clip, {0, 7}, {15, 7}));
    EXPECT_TRUE(WalkF(clip, {3e9, 1e300}, {3e9, -1e300}).empty());
}

// Segments whose clipped piece is a rounding step long and comes back from the clipper with its
// left end right of its right end: the walk takes the piece's one sample (at its left end) and
// ends, where a walk from the wrong end went away from the other one along the whole clip row.
TEST(WalkLineF, APieceCutToARoundingStepIsOneSample)
{
    // A full row of this clip has 31 columns, far more than the four pixels one sample can touch,
    // so the size check below catches a walk that runs on.
    const YRect clip{3, 2, 33, 19};
    struct Case {
        YPointD from, to;
        YPointD sample;  // the piece's left end, where its one sample lies
    };
    const Case cases[] = {
        {{32.082, 19}, {0, 19.000000993}, {32.082, 19}},
        {{3.000000847, 2}, {1e9, -1e9}, {3.000000847, 2}},
        {{1073741823.083, 1000000000.735}, {3.385, 19}, {3.385, 19}},
        {{21.999999141, 2}, {-3000000000.342, -1073741824}, {21.999999141, 2}},
        {{3.000000417, 19}, {22, 33.00000057}, {3.000000417, 19}},
    };
    for (const Case& c : cases)
        for (bool swapped : {false, true}) {
            const auto painted = swapped ? WalkF(clip, c.to, c.from) : WalkF(clip, c.from, c.to);
            ASSERT_FALSE(painted.empty()) << c.from.x;
            EXPECT_LE(painted.size(), 4u) << c.from.x;
            for (const Painted& p : painted) {
                // The sample's pixels are its truncated position and the next one; the tolerance
                // of 1 also allows for a cut that rounds to just below a whole number.
                EXPECT_LE(std::abs(p.x - int32_t(c.sample.x)), 1) << c.from.x << " " << p.x;
                EXPECT_LE(std::abs(p.y - int32_t(c.sample.y)), 1) << c.from.x << " " << p.y;
            }
        }
}
