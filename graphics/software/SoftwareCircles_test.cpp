/*
 * Checks the outline and disc walkers against literal coverages, against plain restatements of the
 * formulas, and through the drawer for the modes in DrawingBlendModes. What a walker plots is
 * collected into a map from (x, y) to coverage, so a repeated pixel fails at once and two
 * paintings compare with a single equality. Reference restates the column arithmetic itself, while
 * the huge-radius tests borrow CircleColumnAt, DiscHalfWidth and DiscCoverage and so check only
 * the walking and clipping. The drawer tests paint one bitmap through the drawer and a twin pixel
 * by pixel through the blend rule.
 */
#include "graphics/software/SoftwareCircles.h"

#include "graphics/software/BlendRules.h"
#include "graphics/software/YDrawerToYBitmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <utility>

namespace {

using Coverages = std::map<std::pair<int32_t, int32_t>, int32_t>;

// The outline's pixels; a pixel painted twice fails.
Coverages Outline(const YRect& clip, int64_t cx, int64_t cy, int64_t r)
{
    Coverages out;
    WalkCircleOutline(clip, cx, cy, r, [&](int32_t x, int32_t y, int32_t c) {
        // emplace leaves an existing key alone and returns false in second, so the check fails
        // exactly when plot is called again for the same pixel.
        EXPECT_TRUE(out.emplace(std::make_pair(x, y), c).second) << "r " << r << " twice at " << x << "," << y;
    });
    return out;
}

// The outline straight from the formulas, every column from 1 on, kept where it meets the clip:
// the cardinal points, then for each column its eight outer and eight inner pixels until
// m + 1 >= n, then the closing pixels; coverage 0 is left out.
Coverages Reference(const YRect& clip, int64_t cx, int64_t cy, int64_t r)
{
    Coverages out;
    auto put = [&](int64_t x, int64_t y, int32_t c) {
        if (c > 0 && x >= clip.x0 && x <= clip.x1 && y >= clip.y0 && y <= clip.y1) {
            // A repeat is dropped silently here: for radius 0 the four cardinal puts collapse into
            // one entry, matching the single centre pixel of the walker.
            out.emplace(std::make_pair(int32_t(x), int32_t(y)), c);
        }
    };
    // Returns the outer coverage and passes the outer distance back through n. It must stay in
    // single precision, y + 1.0f included, or rounding could pick another pixel than
    // CircleColumnAt does. For r = 3, m = 1: y = 2.828, n = 3, coverage 211.
    auto column = [&](int64_t m, int64_t& n) {
        const float y = std::sqrt(float((r + m) * (r - m)));
        n = int64_t(y + 1.0f);
        const float h = 255.0f - 255.0f * std::fabs(float(n) - y);
        return h <= 0.0f ? 0 : int32_t(h);
    };
    put(cx, cy + r, 255);
    put(cx, cy - r, 255);
    put(cx + r, cy, 255);
    put(cx - r, cy, 255);
    if (r == 0) {
        return out;  // r^2 - 1 has no root: no column
    }
    int64_t m = 1, n = 0;
    int32_t h = column(m, n);
    // Ends for r >= 1, because at m = r the root is 0 and n is 1. The column that stops the loop
    // stays in m, n and h for the closing pixels: with r = 3, column 1 is painted here and column
    // 2 closes.
    while (m + 1 < n) {
        for (int64_t s : {1, -1}) {
            for (int64_t t : {1, -1}) {
                put(cx + s * m, cy + t * n, h);
                put(cx + s * n, cy + t * m, h);
                put(cx + s * m, cy + t * (n - 1), 255 - h);
                put(cx + s * (n - 1), cy + t * m, 255 - h);
            }
        }
        h = column(++m, n);
    }
    for (int64_t s : {1, -1}) {
        for (int64_t t : {1, -1}) {
            // After the loop m < n means n = m + 1, so the inner pixel (m, n - 1) and its mirror
            // are both (m, m); it is put once, leaving three puts instead of four.
            if (m < n) {
                put(cx + s * m, cy + t * n, h);
                put(cx + s * n, cy + t * m, h);
                put(cx + s * m, cy + t * m, 255 - h);
            } else if (m == n) {
                put(cx + s * m, cy + t * m, h);
            }
        }
    }
    return out;
}

constexpr YRect Wide{-100, -100, 100, 100};

}  // namespace

TEST(CircleOutline, SmallRadiiPaintTheirCoverages)
{
    EXPECT_EQ(Outline(Wide, 0, 0, 0), (Coverages{{{0, 0}, 255}}));
    // Radius 1: the diagonal neighbours have coverage 0 and are left alone.
    EXPECT_EQ(Outline(Wide, 0, 0, 1), (Coverages{{{0, 1}, 255}, {{0, -1}, 255}, {{1, 0}, 255}, {{-1, 0}, 255}}));
    const struct {
        int32_t r;
        std::vector<std::pair<std::pair<int32_t, int32_t>, int32_t>> some;  // first octant, mirrored
        // Expected size of the whole outline; 0 leaves it unchecked. Radius 2 has 4 cardinal
        // points and 3 closing pixels in each of 4 quadrants, 16 in all; radius 3 adds 16 pixels
        // from column 1, giving 32.
        size_t count;
    } cases[] = {
        {2, {{{0, 2}, 255}, {{1, 2}, 186}, {{2, 1}, 186}, {{1, 1}, 69}}, 16},
        {3, {{{1, 3}, 211}, {{1, 2}, 44}, {{2, 3}, 60}, {{3, 2}, 60}, {{2, 2}, 195}}, 32},
        {4, {{{3, 3}, 164}}, 0},
        {5, {{{3, 4}, 255}, {{4, 3}, 255}}, 0},
        {10, {{{1, 10}, 242}, {{1, 9}, 13}, {{6, 8}, 255}, {{7, 8}, 36}, {{8, 7}, 36}, {{7, 7}, 219}}, 0},
    };
    for (const auto& c : cases) {
        const Coverages outline = Outline(Wide, 0, 0, c.r);
        for (const auto& [at, coverage] : c.some) {
            for (int32_t sx : {1, -1}) {
                for (int32_t sy : {1, -1}) {
                    auto it = outline.find({sx * at.first, sy * at.second});
                    ASSERT_NE(it, outline.end()) << c.r << ": " << at.first << "," << at.second;
                    EXPECT_EQ(it->second, coverage) << c.r << ": " << at.first << "," << at.second;
                }
            }
        }
        if (c.count != 0) {
            EXPECT_EQ(outline.size(), c.count) << c.r;
        }
    }
    // Radius 5: whole-number distances leave coverage-0 pixels unpainted.
    const Coverages five = Outline(Wide, 0, 0, 5);
    // Column 3 has the root 4 exactly, so n = 5 and (3, 5) gets 255 - 255 * 1 = 0 while (3, 4)
    // gets 255. Column 4 has the root 3 and n = 4, which makes the diagonal pixel 0 too.
    EXPECT_EQ(five.count({3, 5}), 0u);
    EXPECT_EQ(five.count({4, 4}), 0u);
    EXPECT_TRUE(Outline(Wide, 0, 0, -3).empty());
}

TEST(CircleOutline, EveryPixelOnceAndAsTheFormulasGive)
{
    // Up to radius 97 the circle fits into Wide whole; larger ones are cut, and by radius 150
    // nothing is left, so both maps must be empty.
    for (int32_t r = 0; r <= 200; ++r) {
        EXPECT_EQ(Outline(Wide, 3, -2, r), Reference(Wide, 3, -2, r)) << r;
    }
    // The radius whose loop ends past the diagonal: the closing step paints nothing twice.
    const int64_t r = 24765;
    // In column 17511 single precision rounds the root up to 17512, so n is 17513 and the walk
    // goes one column further. That column already paints (17512, 17511) as an inner pixel;
    // painting column 17512, whose n is 17511, would hit it again.
    EXPECT_EQ(CircleLastColumn(r), 17512);
    EXPECT_EQ(CircleColumnAt(r, 17512).n, 17511);
    const YRect diagonal{17500, 17500, 17520, 17520};
    const Coverages near45 = Outline(diagonal, 0, 0, r);
    EXPECT_FALSE(near45.empty());
    EXPECT_EQ(near45, Reference(diagonal, 0, 0, r));
    // 46340 squared is 2147395600 and still fits a signed 32-bit integer; 46341 squared is
    // 2147488281 and does not. The second clip lies on the diagonal, where 46340 / sqrt(2) is
    // about 32767, so the closing step is covered as well.
    for (int32_t big : {46339, 46340, 46341}) {
        for (const YRect& clip : {YRect{0, big - 20, 30, big + 5}, YRect{32760, 32760, 32775, 32775}}) {
            EXPECT_EQ(Outline(clip, 0, 0, big), Reference(clip, 0, 0, big)) << big;
        }
    }
}

TEST(CircleOutline, HugeRadiiVisitOnlyTheClip)
{
    // Radius 2^31 - 1 with its arc through a 16 x 16 clip, once near the bottom point (the clip's
    // columns carry the arc) and once near the right point (its rows do). The reference evaluates
    // the formulas for the clip's columns or rows only.
    const int64_t r = INT_MAX;
    const YRect clip{0, 0, 15, 15};
    const int64_t last = CircleLastColumn(r);
    for (bool columns : {true, false}) {
        // The centre lies about 2^31 away so that the extreme point, cx + r or cy + r, lands on 7
        // inside the clip.
        const int64_t cx = columns ? 5 : 7 - r;
        const int64_t cy = columns ? 7 - r : 5;
        Coverages expected;
        for (int64_t i = 0; i <= 15; ++i) {
            const int64_t m = columns ? i - cx : i - cy;
            auto put = [&](int64_t along, int32_t c) {
                const int64_t x = columns ? i : cx + along, y = columns ? cy + along : i;
                if (c > 0 && x >= 0 && x <= 15 && y >= 0 && y <= 15) {
                    expected.emplace(std::make_pair(int32_t(x), int32_t(y)), c);
                }
            };
            if (m == 0) {
                put(r, 255);
            } else if (std::abs(m) < last) {
                const CircleColumn c = CircleColumnAt(r, std::abs(m));
                put(c.n, c.outer);
                put(c.n - 1, 255 - c.outer);
            }
        }
        const Coverages painted = Outline(clip, cx, cy, r);
        // Here r^2 - m^2 rounds to 2^62, so n is 2^31 with coverage 255: 15 pixels at 8 beside the
        // extreme point at 7, 16 in all. The bound keeps two empty maps from passing as equal.
        EXPECT_GT(painted.size(), 10u);
        EXPECT_EQ(painted, expected);
    }
}

TEST(CircleOutline, TheDrawerPaintsEachPixelOnceInEveryMode)
{
    for (BlendMode mode : DrawingBlendModes) {
        YBitmap drawn(40, 40), expected(40, 40);
        for (int32_t i = 0; i < 1600; ++i) {
            // Every third pixel has alpha 0 and the others alpha 0x80 with a varying colour, so
            // each mode meets both kinds of destination.
            drawn.pixels[i] = expected.pixels[i] = i % 3 == 0 ? 0x00336699u : 0x80C04020u + uint32_t(i);
        }
        drawn.SetClipRect(YRect{3, 2, 35, 30});
        expected.SetClipRect(YRect{3, 2, 35, 30});
        YDrawerToYBitmap drawer(&drawn);
        // The circle spans rows 5 to 31 and the clip ends at row 30, so its lowest point is cut
        // off.
        drawer.Circle(YPoint{20, 18}, 13, 0x80F08010u, mode);
        drawer.Circle(YPoint{20, 18}, 0, 0x80F08010u, mode);
        DispatchBlendMode(mode, [&](auto rule) {
            // The map's order differs from the drawer's, which does not matter as long as each
            // pixel is painted once.
            for (const auto& [at, c] : Reference(YRect{3, 2, 35, 30}, 20, 18, 13)) {
                rule.Paint(expected, at.first, at.second, 0x80F08010u, uint8_t(c));
            }
            rule.Paint(expected, 20, 18, 0x80F08010u, 255);
        });
        for (int32_t i = 0; i < 1600; ++i) {
            ASSERT_EQ(drawn.pixels[i], expected.pixels[i]) << "mode " << BlendModeNumber(mode) << " pixel " << i;
        }
    }
}

namespace {

Coverages Disc(const YRect& clip, int64_t cx, int64_t cy, int64_t r)
{
    Coverages out;
    WalkDisc(clip, cx, cy, r, [&](int32_t x, int32_t y, int32_t c) {
        EXPECT_TRUE(out.emplace(std::make_pair(x, y), c).second) << "r " << r << " twice at " << x << "," << y;
    });
    return out;
}

// The map sorts by x before y, so the entries of one row come out left to right whatever the
// painting order was.
std::vector<int32_t> DiscRow(const Coverages& disc, int32_t y)
{
    std::vector<int32_t> row;
    for (const auto& [at, c] : disc) {
        if (at.second == y) {
            row.push_back(c);
        }
    }
    return row;
}

}  // namespace

TEST(DiscFill, SmallDiscsPaintTheirCoverages)
{
    // For radius 0 the row's r^2 - 0.25 is negative and the half-width is -1, so unlike the
    // outline not even the centre is painted.
    EXPECT_TRUE(Disc(Wide, 0, 0, 0).empty());
    EXPECT_TRUE(Disc(Wide, 0, 0, -4).empty());
    const Coverages one = Disc(Wide, 0, 0, 1);
    EXPECT_EQ(one.size(), 9u);
    // Each of the three rows has half-width int(sqrt(0.75) + 0.5) = 1, hence 9 pixels; a corner at
    // distance 1.414 gets (1 - 1.414 + 1) * 255, rounded to 149.
    EXPECT_EQ(one.at({-1, -1}), 149);
    EXPECT_EQ(one.at({1, 1}), 149);
    EXPECT_EQ(one.at({0, -1}), 255);
    const Coverages two = Disc(Wide, 0, 0, 2);
    EXPECT_EQ(two.size(), 21u);
    EXPECT_EQ(two.at({1, 2}), 195);
    EXPECT_EQ(two.at({-2, 1}), 195);
    const Coverages three = Disc(Wide, 0, 0, 3);
    EXPECT_EQ(three.size(), 45u);
    EXPECT_EQ(three.at({2, -3}), 101);
    EXPECT_EQ(three.at({-3, 1}), 214);
    const int64_t widths4[] = {2, 3, 4, 4, 4, 4, 4, 3, 2};
    for (int64_t dy = -4; dy <= 4; ++dy) {
        EXPECT_EQ(DiscHalfWidth(4, dy), widths4[dy + 4]);
    }
    const Coverages eight = Disc(Wide, 0, 0, 8);
    EXPECT_EQ(DiscRow(eight, -8), (std::vector<int32_t>{116, 192, 239, 255, 239, 192, 116}));
    // Row -7 has half-width 5. Only its two ends take their own coverage; (4, -7) at distance 8.06
    // would come to 239 by distance but is painted 255.
    std::vector<int32_t> edge(11, 255);
    edge.front() = edge.back() = 101;
    EXPECT_EQ(DiscRow(eight, -7), edge);
    EXPECT_EQ(DiscRow(Disc(Wide, 0, 0, 10), -10), (std::vector<int32_t>{143, 205, 242, 255, 242, 205, 143}));
    // Touching the clip in one column.
    const Coverages touching = Disc(YRect{5, -20, 9, 20}, 0, 0, 5);
    EXPECT_EQ(touching, (Coverages{{{5, -2}, 157}, {{5, -1}, 230}, {{5, 0}, 255}, {{5, 1}, 230}, {{5, 2}, 157}}));
    EXPECT_TRUE(Disc(YRect{0, 0, -1, 5}, 0, 0, 5).empty());
}

TEST(DiscFill, StripsPaintWhatTheWholeDiscPaints)
{
    for (int64_t r : {8, 30}) {
        const Coverages whole = Disc(Wide, 0, 0, r);
        // The strips of one size do not overlap, so insert never meets a key twice. One-pixel
        // strips cut rows in their middle, where taking the clip's edge for the disc's end would
        // give a partial coverage instead of 255.
        for (int32_t size = 1; size <= 3; ++size) {
            Coverages rows, columns;
            for (int32_t at = -40; at <= 40; at += size) {
                for (const auto& p : Disc(YRect{-100, at, 100, at + size - 1}, 0, 0, r)) {
                    rows.insert(p);
                }
                for (const auto& p : Disc(YRect{at, -100, at + size - 1, 100}, 0, 0, r)) {
                    columns.insert(p);
                }
            }
            EXPECT_EQ(rows, whole) << r << " " << size;
            EXPECT_EQ(columns, whole) << r << " " << size;
        }
    }
}

TEST(DiscFill, HugeRadiiPaintWhatTheFormulasGiveInTheClip)
{
    for (int64_t r : {int64_t(46339), int64_t(46340), int64_t(46341), int64_t(INT_MAX)}) {
        // The rim near the top point and near the left point, through a 16 x 16 clip.
        for (bool top : {true, false}) {
            const YRect clip{0, 0, 15, 15};
            // The top point falls on row 6, or the left point on column 9 with its own row -2 just
            // above the clip.
            const int64_t cx = top ? 3 : 9 + r, cy = top ? 6 + r : -2;
            Coverages expected;
            for (int64_t y = 0; y <= 15; ++y) {
                const int64_t dy = y - cy;
                if (dy < -r || dy > r) {
                    continue;
                }
                const int64_t n = DiscHalfWidth(r, dy);
                for (int64_t x = 0; x <= 15; ++x) {
                    const int64_t dx = x - cx;
                    if (n < 0 || dx < -n || dx > n) {
                        continue;
                    }
                    const bool own = dy == -r || dy == r || dx == -n || dx == n;
                    const int32_t c = own ? DiscCoverage(r, dx, dy) : 255;
                    if (c > 0) {
                        expected.emplace(std::make_pair(int32_t(x), int32_t(y)), c);
                    }
                }
            }
            const Coverages painted = Disc(clip, cx, cy, r);
            // With r = INT_MAX the rows 6 to 15 near the top all have |dy| rounded to 2^31, which
            // makes r^2 - t negative and the rows empty, so no minimum size can be asked for.
            if (r < INT_MAX) {
                EXPECT_GT(painted.size(), 20u) << r;  // at 2^31 single precision steps by 128
            }
            EXPECT_EQ(painted, expected) << r;
        }
    }
}

TEST(DiscFill, TheDrawerPaintsInEveryModeAndCopyKeepsOutsidePixels)
{
    for (BlendMode mode : DrawingBlendModes) {
        YBitmap drawn(30, 30), expected(30, 30);
        for (int32_t i = 0; i < 900; ++i) {
            drawn.pixels[i] = expected.pixels[i] = i % 3 == 0 ? 0x00336699u : 0x80C04020u + uint32_t(i);
        }
        YDrawerToYBitmap drawer(&drawn);
        drawer.FillCircle(YPoint{14, 13}, 9, 0x80F08010u, mode);
        DispatchBlendMode(mode, [&](auto rule) {
            for (const auto& [at, c] : Disc(YRect{0, 0, 29, 29}, 14, 13, 9)) {
                rule.Paint(expected, at.first, at.second, 0x80F08010u, uint8_t(c));
            }
        });
        for (int32_t i = 0; i < 900; ++i) {
            ASSERT_EQ(drawn.pixels[i], expected.pixels[i]) << "mode " << BlendModeNumber(mode) << " pixel " << i;
        }
    }
    // "Copy" on an opaque bitmap changes no pixel outside the shapes: coverage 0 is skipped.
    YBitmap opaque(12, 12);
    YDrawerToYBitmap drawer(&opaque);
    drawer.Circle(YPoint{5, 5}, 1, 0xFF000000u, BlendModeCopy);
    // Radius 1 has root 0 and n = 1 in its only column, so the diagonal neighbours (4, 4) and (6,
    // 6) come to coverage 0, while (5, 4) is a cardinal point with 255.
    EXPECT_EQ(opaque.At(4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(opaque.At(6, 6), 0xFFFFFFFFu);
    EXPECT_EQ(opaque.At(5, 4), 0xFF000000u);
}
