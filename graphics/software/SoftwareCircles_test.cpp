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
            out.emplace(std::make_pair(int32_t(x), int32_t(y)), c);
        }
    };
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
    EXPECT_EQ(five.count({3, 5}), 0u);
    EXPECT_EQ(five.count({4, 4}), 0u);
    EXPECT_TRUE(Outline(Wide, 0, 0, -3).empty());
}

TEST(CircleOutline, EveryPixelOnceAndAsTheFormulasGive)
{
    for (int32_t r = 0; r <= 200; ++r) {
        EXPECT_EQ(Outline(Wide, 3, -2, r), Reference(Wide, 3, -2, r)) << r;
    }
    // The radius whose loop ends past the diagonal: the closing step paints nothing twice.
    const int64_t r = 24765;
    EXPECT_EQ(CircleLastColumn(r), 17512);
    EXPECT_EQ(CircleColumnAt(r, 17512).n, 17511);
    const YRect diagonal{17500, 17500, 17520, 17520};
    const Coverages near45 = Outline(diagonal, 0, 0, r);
    EXPECT_FALSE(near45.empty());
    EXPECT_EQ(near45, Reference(diagonal, 0, 0, r));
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
        EXPECT_GT(painted.size(), 10u);
        EXPECT_EQ(painted, expected);
    }
}

TEST(CircleOutline, TheDrawerPaintsEachPixelOnceInEveryMode)
{
    for (int32_t mode = 1; mode <= 26; ++mode) {
        YBitmap drawn(40, 40), expected(40, 40);
        for (int32_t i = 0; i < 1600; ++i) {
            drawn.pixels[i] = expected.pixels[i] = i % 3 == 0 ? 0x00336699u : 0x80C04020u + uint32_t(i);
        }
        drawn.SetClipRect(YRect{3, 2, 35, 30});
        expected.SetClipRect(YRect{3, 2, 35, 30});
        YDrawerToYBitmap drawer(&drawn);
        drawer.Circle(YPoint{20, 18}, 13, 0x80F08010u, mode);
        drawer.Circle(YPoint{20, 18}, 0, 0x80F08010u, mode);
        DispatchBlendMode(mode, [&](auto rule) {
            for (const auto& [at, c] : Reference(YRect{3, 2, 35, 30}, 20, 18, 13)) {
                rule.Paint(expected, at.first, at.second, 0x80F08010u, uint8_t(c));
            }
            rule.Paint(expected, 20, 18, 0x80F08010u, 255);
        });
        for (int32_t i = 0; i < 1600; ++i) {
            ASSERT_EQ(drawn.pixels[i], expected.pixels[i]) << "mode " << mode << " pixel " << i;
        }
    }
}
