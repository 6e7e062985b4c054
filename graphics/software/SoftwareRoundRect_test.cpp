/*
 * Collects what the fill and outline walks emit into a map from pixel to coverage and compares it
 * with fixed values, with unclipped walks and with the plain circle outline. The collecting
 * helpers report a pixel that is emitted twice, so a test that merely calls them already checks
 * the once-per-pixel rule. Huge coordinates and radii are examined through small clips placed
 * where an arc passes. The drawer tests then paint one bitmap through the drawer and another pixel
 * by pixel from the same walk, and require them to be identical in the listed blend modes.
 */
#include "graphics/software/SoftwareRoundRect.h"

#include "graphics/software/SoftwareCircles.h"

#include "graphics/software/BlendRules.h"
#include "graphics/software/YDrawerToYBitmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <utility>

namespace {

using Coverages = std::map<std::pair<int32_t, int32_t>, int32_t>;

// Runs the overload without a span callback, so pixels of full runs arrive one at a time as
// coverage 255. The key is (x, y), and a failed emplace means that two parts of the shape overlap.
Coverages Fill(const YRect& clip, const YRect& rect, int64_t radius)
{
    Coverages out;
    WalkRoundRectFill(clip, rect, radius, [&](int32_t x, int32_t y, int32_t c) {
        EXPECT_TRUE(out.emplace(std::make_pair(x, y), c).second) << "twice at " << x << "," << y;
    });
    return out;
}

// Keeps an unpainted pixel apart from any painted one: the walks never emit coverage 0, so a
// skipped pixel reads as -1 and not as 0.
int32_t At(const Coverages& c, int32_t x, int32_t y)
{
    auto it = c.find({x, y});
    return it == c.end() ? -1 : it->second;  // -1: not painted
}

// Larger than the small shapes on every side, so a walk with this clip yields the whole shape.
constexpr YRect Wide{-50, -50, 150, 150};

}  // namespace

TEST(RoundRectFill, CornerCoveragesForSmallRadii)
{
    // The size checks prove there is no gap: 5 by 5 pixels here and 7 by 7 for radius 2, corner
    // pixels included.
    const Coverages one = Fill(Wide, YRect{0, 0, 4, 4}, 1);
    EXPECT_EQ(one.size(), 25u);
    EXPECT_EQ(At(one, 0, 0), 149);
    EXPECT_EQ(At(one, 4, 4), 149);
    EXPECT_EQ(At(one, 1, 0), 255);
    const Coverages two = Fill(Wide, YRect{0, 0, 6, 6}, 2);
    EXPECT_EQ(two.size(), 49u);
    EXPECT_EQ(At(two, 0, 0), 44);
    EXPECT_EQ(At(two, 1, 0), 195);
    EXPECT_EQ(At(two, 6, 5), 195);
    const Coverages three = Fill(Wide, YRect{0, 0, 8, 8}, 3);
    EXPECT_EQ(At(three, 0, 0), -1);
    EXPECT_EQ(At(three, 1, 0), 101);
    EXPECT_EQ(At(three, 0, 2), 214);
    // Row 1 has m = -2, so n = int(sqrt(9 - 2.25) + 0.99) = 3. Its end pixel is column 0, and
    // column 1 already belongs to the full run.
    EXPECT_EQ(At(three, 1, 1), 255);
    // Radius 4: the coverage-0 end pixel (0, 1) is left alone.
    const Coverages four = Fill(Wide, YRect{0, 0, 10, 10}, 4);
    EXPECT_EQ(At(four, 0, 0), -1);
    EXPECT_EQ(At(four, 1, 0), -1);
    EXPECT_EQ(At(four, 0, 1), -1);
    EXPECT_EQ(At(four, 10, 9), -1);
    EXPECT_EQ(At(four, 2, 0), 135);
    EXPECT_EQ(At(four, 0, 3), 224);
    const Coverages five = Fill(Wide, YRect{0, 0, 12, 12}, 5);
    EXPECT_EQ(At(five, 2, 0), 43);
    EXPECT_EQ(At(five, 3, 0), 157);
    EXPECT_EQ(At(five, 4, 0), 230);
    EXPECT_EQ(At(five, 1, 1), 88);
    // Unlike radius 4, this pixel is never visited: row 1 has n = 4, so the row starts at column 5
    // - 4 = 1.
    EXPECT_EQ(At(five, 0, 1), -1);
    EXPECT_EQ(At(five, 0, 3), 157);
    const Coverages ten = Fill(Wide, YRect{0, 0, 40, 30}, 10);
    // In the outermost row m = -10 and n = int(sqrt(100 - 90.25) + 0.99) = 4, so columns 6 to 9
    // carry their own coverage, mirrored at 34 down to 31.
    const int32_t row0[] = {59, 143, 205, 242};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(At(ten, 6 + i, 0), row0[i]);
        EXPECT_EQ(At(ten, 40 - 6 - i, 0), row0[i]);
    }
    // Column 30 is the right arc centre. The middle band stops at 29, so this pixel comes from the
    // corner row, which includes its centre column on the right side.
    EXPECT_EQ(At(ten, 30, 0), 255);
    // sqrt(100 - 4.5 * 4.5) is about 8.93, and adding 0.99 before truncation gives 9. Row 5
    // therefore begins at column 10 - 9 = 1, and column 0 stays unpainted.
    EXPECT_EQ(RoundCornerWidth(10, -5), 9);
    EXPECT_EQ(At(ten, 1, 5), 180);
    EXPECT_EQ(At(ten, 0, 5), -1);
    // The radius is held to half the smaller side; negative counts as 0.
    EXPECT_EQ(Fill(Wide, YRect{0, 0, 10, 4}, 100).at({0, 1}), 195);
    EXPECT_EQ(Fill(Wide, YRect{0, 0, 10, 4}, -3).size(), 55u);
    // A width of two pixels gives w / 2 = 0, so the radius drops to 0 and all 2 by 10 pixels are
    // painted. The single pixel below follows the same path.
    EXPECT_EQ(Fill(Wide, YRect{0, 0, 1, 9}, 7).size(), 20u);
    EXPECT_EQ(Fill(Wide, YRect{3, 3, 3, 3}, 7).size(), 1u);
}

// Filters the unclipped shape by each clip and expects the clipped walk to give exactly that,
// coverages included. Clipping may therefore shorten a run but must not move the end pixels that
// get their own coverage.
TEST(RoundRectFill, ClipsCutWithoutChangingAnyPixel)
{
    const YRect rect{2, 3, 60, 41};
    // 19 is half of the height difference 41 - 3 = 38, the largest radius this rectangle allows,
    // so no full-width rows remain between the corners.
    for (int64_t r : {1, 4, 9, 19}) {
        const Coverages whole = Fill(Wide, rect, r);
        for (const YRect& clip :
             {YRect{0, 0, 7, 7}, YRect{5, 40, 70, 41}, YRect{59, 0, 59, 50}, YRect{10, 10, 12, 12}}) {
            Coverages expected;
            for (const auto& [at, c] : whole) {
                if (at.first >= clip.x0 && at.first <= clip.x1 && at.second >= clip.y0 && at.second <= clip.y1) {
                    expected.emplace(at, c);
                }
            }
            EXPECT_EQ(Fill(clip, rect, r), expected) << r;
        }
    }
}

TEST(RoundRectFill, HugeRectanglesVisitOnlyTheClip)
{
    // INT_MIN .. INT_MAX with a radius whose arcs cross the clip; the clip sees a corner's arc.
    const YRect rect{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    const int64_t r = 1000000000;
    // An arc meets its diagonal r * (1 - 1 / sqrt(2)) from the corner, about 292893219 for this
    // radius, so the 16 by 16 window straddles the edge.
    const YRect clip{INT_MIN + 292893210, INT_MIN + 292893210, INT_MIN + 292893225, INT_MIN + 292893225};
    const Coverages painted = Fill(clip, rect, r);
    EXPECT_FALSE(painted.empty());
    for (const auto& [at, c] : painted) {
        // Offsets from the top left arc centre. They are widened before subtracting, because the
        // difference of two int32_t coordinates can overflow.
        const int64_t dx = int64_t(at.first) - (int64_t(INT_MIN) + r), dy = int64_t(at.second) - (int64_t(INT_MIN) + r);
        const int64_t n = RoundCornerWidth(r, dy);
        EXPECT_GE(dx, -n);
        const int32_t own = DiscCoverage(r, dx, dy);
        // These rows are not the outermost one, so just the end pixel at -n has its own coverage
        // and everything further in is full.
        EXPECT_EQ(c, dx == -n ? own : 255);
    }
    // This clip lies deep inside the rectangle, so all 16 by 16 pixels are painted.
    EXPECT_EQ(Fill(YRect{0, 0, 15, 15}, rect, r).size(), 256u);
}

// Gathers the two callbacks of the span overload into one map and expects the same result as the
// pixel-only overload. A pixel must not come from both callbacks, nor from two runs.
TEST(RoundRectFill, RunsAndPixelsTogetherAreThePixelWalk)
{
    struct Case {
        YRect clip;
        YRect rect;
        int64_t radius;
    };
    for (const Case& c :
         {Case{Wide, YRect{2, 3, 60, 41}, 0}, Case{Wide, YRect{2, 3, 60, 41}, 1}, Case{Wide, YRect{2, 3, 60, 41}, 9},
          Case{Wide, YRect{0, 0, 10, 10}, 4}, Case{YRect{5, 0, 30, 20}, YRect{2, 3, 60, 41}, 19},
          Case{YRect{59, 0, 59, 50}, YRect{2, 3, 60, 41}, 9}, Case{Wide, YRect{0, 0, 0, 0}, 3}}) {
        Coverages split;
        WalkRoundRectFill(
            c.clip, c.rect, c.radius,
            [&](int32_t x, int32_t y, int32_t coverage) {
                EXPECT_TRUE(split.emplace(std::make_pair(x, y), coverage).second) << "twice at " << x << "," << y;
            },
            [&](int32_t y, int32_t xa, int32_t xb) {
                // Callers turn a run into a length, so an empty or reversed run must never be
                // handed out.
                EXPECT_LE(xa, xb);
                for (int32_t x = xa; x <= xb; ++x)
                    EXPECT_TRUE(split.emplace(std::make_pair(x, y), 255).second) << "twice at " << x << "," << y;
            });
        EXPECT_EQ(split, Fill(c.clip, c.rect, c.radius)) << c.radius;
    }
}

TEST(RoundRectFill, TheDrawerPaintsEachPixelOnceInEveryMode)
{
    // A translucent colour, an opaque one (the plain stores of the full runs) and a clear one.
    for (const YColor color : {0x80F08010u, 0xFFF08010u, 0x00F08010u}) {
        for (BlendMode mode : DrawingBlendModes) {
            YBitmap drawn(30, 24), expected(30, 24);
            for (int32_t i = 0; i < 720; ++i) {
                // Both bitmaps start alike, with every third pixel at alpha 0 and the others at
                // alpha 0x80, so rules that depend on the target's alpha are exercised too.
                drawn.pixels[i] = expected.pixels[i] = i % 3 == 0 ? 0x00336699u : 0x80C04020u + uint32_t(i);
            }
            YDrawerToYBitmap drawer(&drawn);
            // The corners are given in reverse on both axes. The fill takes the rectangle by
            // reference and leaves it ordered, which is checked after the call.
            YRect rect{27, 21, 2, 1};
            drawer.FillRoundRectangle(rect, 6, color, mode);
            EXPECT_EQ(rect, (YRect{2, 1, 27, 21}));
            DispatchBlendMode(mode, [&](auto rule) {
                // The reference goes through the pixel rule alone, so the drawer's row kernels
                // must match it bit for bit.
                for (const auto& [at, c] : Fill(YRect{0, 0, 29, 23}, YRect{2, 1, 27, 21}, 6)) {
                    rule.Paint(expected, at.first, at.second, color, uint8_t(c));
                }
            });
            for (int32_t i = 0; i < 720; ++i) {
                ASSERT_EQ(drawn.pixels[i], expected.pixels[i]) << "mode " << BlendModeNumber(mode) << " colour "
                                                               << std::hex << color << " pixel " << std::dec << i;
            }
        }
    }
}

namespace {

// The outline's counterpart of Fill, with the same check against painting a pixel twice.
Coverages Outline(const YRect& clip, const YRect& rect, int64_t radius)
{
    Coverages out;
    WalkRoundRectOutline(clip, rect, radius, [&](int32_t x, int32_t y, int32_t c) {
        EXPECT_TRUE(out.emplace(std::make_pair(x, y), c).second) << "twice at " << x << "," << y;
    });
    return out;
}

// The reference for the arcs. Repeated pixels are not reported here; emplace keeps the first
// coverage.
Coverages CircleArc(const YRect& clip, int64_t cx, int64_t cy, int64_t r)
{
    Coverages out;
    WalkCircleOutline(clip, cx, cy, r, [&](int32_t x, int32_t y, int32_t c) { out.emplace(std::make_pair(x, y), c); });
    return out;
}

}  // namespace

TEST(RoundRectOutline, ArcsAreTheCircleOutlineAboutEachCorner)
{
    // Radius 3: the first step's 211 and 44, the closing 60 and 195, mirrored in every corner.
    const Coverages three = Outline(Wide, YRect{0, 0, 10, 10}, 3);
    // The arc centre is (3, 3). Step 1 has n = 3, so column 2 gets 211 in row 0 and the remaining
    // 255 - 211 = 44 in row 1.
    EXPECT_EQ(At(three, 2, 0), 211);
    EXPECT_EQ(At(three, 2, 1), 44);
    EXPECT_EQ(At(three, 0, 2), 211);
    EXPECT_EQ(At(three, 1, 0), 60);
    EXPECT_EQ(At(three, 0, 1), 60);
    EXPECT_EQ(At(three, 1, 1), 195);
    EXPECT_EQ(At(three, 9, 9), 195);
    EXPECT_EQ(At(three, 3, 0), 255);
    EXPECT_EQ(At(three, 10, 5), 255);
    EXPECT_EQ(At(three, 5, 5), -1);
    // Radius 1: the corner pixels have coverage 0 and stay untouched.
    const Coverages one = Outline(Wide, YRect{0, 0, 6, 4}, 1);
    EXPECT_EQ(At(one, 0, 0), -1);
    EXPECT_EQ(At(one, 6, 4), -1);
    EXPECT_EQ(At(one, 1, 0), 255);
    // Inside a corner's quadrant the outline is the circle about that corner.
    for (int64_t r : {5, 17, 40}) {
        const YRect rect{0, 0, 200, 150};
        // Stops one short of the centre's row and column, where the straight sides begin, so only
        // the arc is compared.
        const YRect clip{0, 0, int32_t(r) - 1, int32_t(r) - 1};
        EXPECT_EQ(Outline(clip, rect, r), CircleArc(clip, r, r, r)) << r;
    }
}

TEST(RoundRectOutline, DegenerateOutlinesPaintEachPixelOnce)
{
    // Each rectangle is at most two pixels wide or high, so every radius in the loop is reduced to
    // 0 and the plain frame is drawn. {2, 4, 9, 5} gives 8 * 2 = 16 pixels.
    const YRect rects[] = {{2, 4, 9, 4}, {5, 1, 5, 8}, {5, 5, 5, 5}, {2, 4, 9, 5}, {3, 3, 4, 9}};
    for (const YRect& rect : rects) {
        for (int64_t radius : {0, 1, 5, -2}) {
            const Coverages painted = Outline(Wide, rect, radius);  // fails on a second paint
            size_t frame = 0;
            for (int32_t y = rect.y0; y <= rect.y1; ++y) {
                for (int32_t x = rect.x0; x <= rect.x1; ++x) {
                    frame += (x == rect.x0 || x == rect.x1 || y == rect.y0 || y == rect.y1) ? 1 : 0;
                }
            }
            EXPECT_EQ(painted.size(), frame);
        }
    }
    // The radius whose last step lies past the diagonal: nothing painted twice about 45 degrees.
    const int64_t r = 24765;
    // Half of this side is r + 5, so the radius is used unreduced.
    const YRect rect{0, 0, 2 * int32_t(r) + 10, 2 * int32_t(r) + 10};
    // r / sqrt(2) is about 17511.5, which puts the 17 by 17 clip around the arc's 45-degree point.
    const int32_t d = int32_t(r - 17512);
    const YRect clip{d - 8, d - 8, d + 8, d + 8};
    EXPECT_EQ(Outline(clip, rect, r), CircleArc(clip, r, r, r));
}

TEST(RoundRectOutline, HugeRectanglesVisitOnlyTheClip)
{
    const YRect all{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    // At 2^31 single precision steps by 128: the arc meets its diagonal at 1518500224.
    const YRect clip{-1518500235, -1518500235, -1518500220, -1518500220};
    const Coverages painted = Outline(clip, all, INT_MAX);
    EXPECT_FALSE(painted.empty());
    // Half of the side 2^32 - 1 is exactly INT_MAX, so the radius is not reduced and the top left
    // centre is INT_MIN + INT_MAX = -1 on both axes.
    EXPECT_EQ(painted, CircleArc(clip, -1, -1, INT_MAX));
    // 46340 is the largest integer whose square fits a signed 32-bit integer, so these radii cover
    // both sides of that limit.
    for (int64_t r : {46339, 46340, 46341}) {
        const YRect rect{0, 0, 200000, 200000};
        const YRect corner{0, 0, 40, int32_t(r)};
        EXPECT_EQ(Outline(corner, rect, r), CircleArc(corner, r, r, r)) << r;
    }
}

TEST(RoundRectOutline, TheDrawerPaintsEachPixelOnceInEveryMode)
{
    for (BlendMode mode : DrawingBlendModes) {
        YBitmap drawn(30, 24), expected(30, 24);
        for (int32_t i = 0; i < 720; ++i) {
            drawn.pixels[i] = expected.pixels[i] = i % 3 == 0 ? 0x00336699u : 0x80C04020u + uint32_t(i);
        }
        YDrawerToYBitmap drawer(&drawn);
        // The outline takes its rectangle as const, so reversed corners must be ordered inside the
        // drawer.
        drawer.RoundRectangle(YRect{27, 21, 2, 1}, 6, 0x80F08010u, mode);
        DispatchBlendMode(mode, [&](auto rule) {
            for (const auto& [at, c] : Outline(YRect{0, 0, 29, 23}, YRect{2, 1, 27, 21}, 6)) {
                rule.Paint(expected, at.first, at.second, 0x80F08010u, uint8_t(c));
            }
        });
        for (int32_t i = 0; i < 720; ++i) {
            ASSERT_EQ(drawn.pixels[i], expected.pixels[i]) << "mode " << BlendModeNumber(mode) << " pixel " << i;
        }
    }
}
