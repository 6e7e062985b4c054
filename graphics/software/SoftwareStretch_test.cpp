// StretchBlt, StretchBltH, StretchBltV, RotatedBlt and StretchBltArc of the software drawer:
// the positions each worker samples (through a recording rule and distinct source pixels), every
// mode's bytes along the record, and sources and rectangles beyond every edge.
#include "graphics/software/SoftwareStretch.h"

#include "graphics/software/BlendRules.h"
#include "graphics/software/YDrawerToYBitmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

// One Blend call as a worker made it: the destination pixel and the source colour sampled for it.
// A vector of these keeps the drawing order.
struct Step {
    int32_t x, y;
    YColor sample;
    bool operator==(const Step&) const = default;
};

// Takes the place of a blend rule and leaves the target untouched, so a test sees positions and
// samples without any blending. Workers take the rule as const, so the record is reached through a
// pointer. Calls append to it, hence the clear between two runs that share a vector.
struct RecordingRule {
    std::vector<Step>* steps;
    void Blend(YBitmap&, int32_t x, int32_t y, YColor, YColor sample) const { steps->push_back({x, y, sample}); }
};

// Opaque source whose pixel (x, y) holds blue x and green y: nearest samples name their pixel.
YBitmap Indexed(int32_t w, int32_t h)
{
    // Sides must stay at 256 or less, or x would spill into green and y into red. Pixel (3, 2)
    // holds 0xFF000203.
    YBitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.At(x, y) = 0xFF000000u | (YColor(y) << 8) | YColor(x);
    return b;
}

YBitmap Fixture(int32_t w, int32_t h, uint32_t seed)
{
    YBitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Unsigned arithmetic wraps, so the same size and seed give the same pixels on each
            // run.
            const uint32_t v = (uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u) ^ seed;
            // Pixels such as (0, 0), (2, 3) and (5, 0) get alpha 0 but keep their colour bits; the
            // others have the lowest alpha bit set, so their alpha is at least 1. Blending thus
            // meets fully transparent and visible samples side by side.
            b.At(x, y) = ((x + y) % 5 == 0) ? (v & 0x00FFFFFF) : (v | 0x01000000);
        }
    return b;
}

// Exact comparison, alpha included, over the size of a; b must be at least as large. Clip
// rectangles are not compared.
bool SamePixels(const YBitmap& a, const YBitmap& b)
{
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x)
            if (a.At(x, y) != b.At(x, y))
                return false;
    return true;
}

// Builds the expected image by replaying a record on a copy of start with the real rule of the
// mode. The steps were clipped when recorded and are replayed in drawing order. Alpha goes into
// the top byte over white, so 128 gives 0x80FFFFFF.
YBitmap ApplyBlend(const YBitmap& start, const std::vector<Step>& steps, BlendMode mode, uint8_t alpha)
{
    YBitmap out(start);
    DispatchBlendMode(mode, [&](auto rule) {
        for (const Step& s : steps)
            rule.Blend(out, s.x, s.y, (YColor(alpha) << 24) | 0xFFFFFF, s.sample);
    });
    return out;
}

// The blue bytes sampled along one destination row, in drawing order. With a source from Indexed
// these are source column numbers.
std::vector<int32_t> Columns(const std::vector<Step>& steps, int32_t row)
{
    std::vector<int32_t> out;
    for (const Step& s : steps)
        if (s.y == row)
            out.push_back(int32_t(s.sample & 0xFF));
    return out;
}

// The green bytes sampled down one destination column, which are source row numbers when the
// source comes from Indexed.
std::vector<int32_t> Rows(const std::vector<Step>& steps, int32_t column)
{
    std::vector<int32_t> out;
    for (const Step& s : steps)
        if (s.x == column)
            out.push_back(int32_t((s.sample >> 8) & 0xFF));
    return out;
}

TEST(SoftwareStretch, StretchSamplesTheEndsExactlyAndQuartersBetween)
{
    // Source columns 0 to 1 (blue 0 and 200) onto five columns: positions 0, .25, .5, .75, 1.
    YBitmap source(2, 2);
    // Both rows hold the same colours, so only the horizontal position can change a sample.
    source.At(0, 0) = source.At(0, 1) = 0xFF000000;
    source.At(1, 0) = source.At(1, 1) = 0xFF0000C8;
    YBitmap target(5, 1);
    std::vector<Step> steps;
    StretchBltWorker(target, YRect{0, 0, 4, 0}, source, 0, 0, 1, 0, 0xFFFFFFFF, StretchFilterBilinear,
                     RecordingRule{&steps});
    ASSERT_EQ(steps.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        YColor expected = 0;
        YBitmap::SampleBilinear(source, expected, float(i) * 0.25f, 0);
        EXPECT_EQ(steps[i].sample, expected) << i;
    }
    EXPECT_EQ(steps[0].sample, 0xFF000000u);
    EXPECT_EQ(steps[4].sample, 0xFF0000C8u);
    // A one-row source is sampled by nearest pixel, halves to even: 0, 0.5 -> 0, 1, 1.5 -> 2, 2.
    const YBitmap row = Indexed(3, 1);
    steps.clear();
    // Bilinear is asked for, but a source height below 2 sends the worker to its nearest-pixel
    // branch.
    StretchBltWorker(target, YRect{0, 0, 4, 0}, row, 0, 0, 2, 0, 0xFFFFFFFF, StretchFilterBilinear,
                     RecordingRule{&steps});
    EXPECT_EQ(Columns(steps, 0), (std::vector<int32_t>{0, 0, 1, 2, 2}));
}

TEST(SoftwareStretch, StretchHRepeatsRowsFromTheUnclippedTop)
{
    const YBitmap source = Indexed(1, 4);
    YBitmap target(3, 10);
    std::vector<Step> steps;
    // Ten destination rows over a period of four: row 9 shows source row 9 % 4 = 1.
    StretchBltHWorker(target, YRect{0, 0, 2, 9}, source, 0, 0, 0, 3, 0xFFFFFFFF, RecordingRule{&steps});
    EXPECT_EQ(Rows(steps, 0), (std::vector<int32_t>{0, 1, 2, 3, 0, 1, 2, 3, 0, 1}));
    target.SetClipRect(YRect{0, 2, 2, 9});
    steps.clear();
    // The phase is counted from dest.y0 = 0 and not from the clip, so the first visible row, 2,
    // shows source row 2. Counting from the clip would make the pattern shift whenever the clip
    // changes.
    StretchBltHWorker(target, YRect{0, 0, 2, 9}, source, 0, 0, 0, 3, 0xFFFFFFFF, RecordingRule{&steps});
    EXPECT_EQ(Rows(steps, 1), (std::vector<int32_t>{2, 3, 0, 1, 2, 3, 0, 1}));
    // Rows 2 to 5 of a 4-row source: rows 2 and 3 with period 2.
    steps.clear();
    // The earlier clip begins at row 2 and would drop the first two of the six rows expected
    // below.
    target.ResetClipRect();
    StretchBltHWorker(target, YRect{0, 0, 0, 5}, source, 0, 2, 0, 5, 0xFFFFFFFF, RecordingRule{&steps});
    EXPECT_EQ(Rows(steps, 0), (std::vector<int32_t>{2, 3, 2, 3, 2, 3}));
}

TEST(SoftwareStretch, StretchVRepeatsColumnsFromTheUnclippedLeft)
{
    const YBitmap source = Indexed(4, 1);
    YBitmap target(10, 2);
    std::vector<Step> steps;
    StretchBltVWorker(target, YRect{0, 0, 9, 1}, source, 0, 0, 3, 0, 0xFFFFFFFF, RecordingRule{&steps});
    EXPECT_EQ(Columns(steps, 0), (std::vector<int32_t>{0, 1, 2, 3, 0, 1, 2, 3, 0, 1}));
    target.SetClipRect(YRect{3, 0, 9, 1});
    steps.clear();
    // The first visible column is 3, and 3 % 4 = 3 starts the sequence in the middle of a period.
    // Reading row 1 also shows that the sequence does not depend on the destination row.
    StretchBltVWorker(target, YRect{0, 0, 9, 1}, source, 0, 0, 3, 0, 0xFFFFFFFF, RecordingRule{&steps});
    EXPECT_EQ(Columns(steps, 1), (std::vector<int32_t>{3, 0, 1, 2, 3, 0, 1}));
    // Nearest rows of a one-column source: 2.5 reads row 2, 3.5 reads row 4.
    const YBitmap column = Indexed(1, 6);
    YBitmap tall(1, 11);
    steps.clear();
    // Eleven rows over source positions 0 to 5 advance by one half, so every second position is a
    // tie that goes to the even row.
    StretchBltVWorker(tall, YRect{0, 0, 0, 10}, column, 0, 0, 0, 5, 0xFFFFFFFF, RecordingRule{&steps});
    EXPECT_EQ(Rows(steps, 0), (std::vector<int32_t>{0, 0, 1, 2, 2, 2, 3, 4, 4, 4, 5}));
}

TEST(SoftwareStretch, RotatedQuarterTurnShowsTheTurnedSource)
{
    const YBitmap source = Indexed(5, 5);
    YBitmap target(5, 5);
    std::vector<Step> steps;
    // The float angle is not exactly a quarter turn, which is why positions on the border may land
    // just outside the source rectangle and be skipped.
    RotatedBltWorker(target, YRect{0, 0, 4, 4}, source, 0, 0, 4, 4, float(M_PI / 2), 0xFFFFFFFF, RecordingRule{&steps});
    // Destination (i, j) shows source (4 - j, i); border pixels may fall a rounding error outside.
    int32_t inner = 0;
    for (const Step& s : steps) {
        // Destination (1, 2), for instance, shows source (2, 1).
        const YColor exact = source.At(4 - s.y, s.x);
        if (s.x > 0 && s.x < 4 && s.y > 0 && s.y < 4) {
            EXPECT_EQ(s.sample, exact) << s.x << "," << s.y;
            ++inner;
        }
    }
    // Without the count, the loop would also pass if nothing had been drawn; 9 is the full 3 x 3
    // interior.
    EXPECT_EQ(inner, 9);
    // Angle 0 with the source's size copies pixel for pixel.
    steps.clear();
    RotatedBltWorker(target, YRect{0, 0, 4, 4}, source, 0, 0, 4, 4, 0.0f, 0xFFFFFFFF, RecordingRule{&steps});
    ASSERT_EQ(steps.size(), 25u);
    for (const Step& s : steps)
        EXPECT_EQ(s.sample, source.At(s.x, s.y));
}

TEST(SoftwareStretch, ArcTruncatesPositionsAndKeepsItsSector)
{
    const YBitmap source = Indexed(5, 1);
    YBitmap target(10, 1);
    std::vector<Step> steps;
    // Directions run from just above 0 to 2 pi, so 0 to 7 lets every pixel through. The step is
    // 4/9: column 2 lies at 0.89 and truncates to 0, where rounding would give 1.
    StretchBltArcWorker(target, YRect{0, 0, 9, 0}, source, 0, 0, 4, 0, 0.0, 7.0, 0xFFFFFFFF, RecordingRule{&steps});
    EXPECT_EQ(Columns(steps, 0), (std::vector<int32_t>{0, 0, 0, 1, 1, 2, 2, 3, 3, 4}));
    // Directions: left half (pi/2, through up at pi) only.
    const YBitmap square = Indexed(9, 9);
    YBitmap t(9, 9);
    steps.clear();
    // The centre is (4, 4). Pixel (1, 1) has direction 3 pi / 4 and is drawn; (7, 7) has 7 pi / 4
    // and is not. The centre pixel counts as 3 pi / 2 and is left out too.
    StretchBltArcWorker(t, YRect{0, 0, 8, 8}, square, 0, 0, 8, 8, M_PI / 2, M_PI, 0xFFFFFFFF, RecordingRule{&steps});
    for (const Step& s : steps)
        EXPECT_TRUE(s.x <= 4 && s.y <= 4) << s.x << "," << s.y;
    EXPECT_FALSE(steps.empty());
    steps.clear();
    // Comparisons with NaN are false, so without the worker's early return neither bound would
    // reject a pixel and the whole rectangle would be painted.
    StretchBltArcWorker(t, YRect{0, 0, 8, 8}, square, 0, 0, 8, 8, NAN, 7.0, 0xFFFFFFFF, RecordingRule{&steps});
    EXPECT_TRUE(steps.empty());
}

TEST(SoftwareStretch, EveryModeFollowsItsRuleAlongTheRecord)
{
    const YBitmap start = Fixture(11, 9, 5);
    YBitmap source = Fixture(6, 5, 77);
    // Begins one column left of the bitmap, so the records also cover clipping on that side.
    const YRect dest{-1, 1, 9, 8};
    const YRect sourceRect{0, 1, 5, 4};
    for (uint8_t alpha : {uint8_t(0), uint8_t(128), uint8_t(255)}) {
        std::vector<Step> stretch, h, v, rotated, arc;
        YBitmap scratch(start);
        // The recording rule ignores the alpha colour, so 0 serves here; the real alpha enters in
        // ApplyBlend. The source bounds repeat sourceRect as plain numbers.
        StretchBltWorker(scratch, dest, source, 0, 1, 5, 4, 0, StretchFilterBilinear, RecordingRule{&stretch});
        StretchBltHWorker(scratch, dest, source, 0, 1, 5, 4, 0, RecordingRule{&h});
        StretchBltVWorker(scratch, dest, source, 0, 1, 5, 4, 0, RecordingRule{&v});
        RotatedBltWorker(scratch, dest, source, 0, 1, 5, 4, 0.7f, 0, RecordingRule{&rotated});
        StretchBltArcWorker(scratch, dest, source, 0, 1, 5, 4, 1.0, 5.0, 0, RecordingRule{&arc});
        for (BlendMode mode : DrawingBlendModes) {
            // Each operation gets its own copy of start, because its expected image is replayed on
            // an untouched start.
            YBitmap a(start), b(start), c(start), d(start), e(start);
            YDrawerToYBitmap da(&a), db(&b), dc(&c), dd(&d), de(&e);
            da.StretchBlt(dest, source, sourceRect, alpha, mode);
            db.StretchBltH(dest, source, sourceRect, alpha, mode);
            dc.StretchBltV(dest, source, sourceRect, alpha, mode);
            dd.RotatedBlt(dest, source, sourceRect, 0.7f, alpha, mode);
            // The angles are given in the opposite order to the recorded call; the worker sorts
            // them, so the sector is the same.
            de.StretchBltArc(dest, source, sourceRect, 5.0, 1.0, alpha, mode);
            EXPECT_TRUE(SamePixels(a, ApplyBlend(start, stretch, mode, alpha)))
                << "StretchBlt " << BlendModeNumber(mode);
            EXPECT_TRUE(SamePixels(b, ApplyBlend(start, h, mode, alpha))) << "StretchBltH " << BlendModeNumber(mode);
            EXPECT_TRUE(SamePixels(c, ApplyBlend(start, v, mode, alpha))) << "StretchBltV " << BlendModeNumber(mode);
            EXPECT_TRUE(SamePixels(d, ApplyBlend(start, rotated, mode, alpha)))
                << "RotatedBlt " << BlendModeNumber(mode);
            EXPECT_TRUE(SamePixels(e, ApplyBlend(start, arc, mode, alpha)))
                << "StretchBltArc " << BlendModeNumber(mode);
        }
    }
}

TEST(SoftwareStretch, SecondStretchFormRoundsHalvesToEven)
{
    YBitmap source = Indexed(2, 2);
    const YBitmap start = Fixture(6, 6, 1);
    YBitmap a(start), b(start);
    YDrawerToYBitmap da(&a), db(&b);
    // The halves go to 0, 2, 2 and 4, which is the integer rectangle drawn into b.
    da.StretchBlt(YRectD{0.5, 1.5, 2.5, 3.5}, source, YRect{0, 0, 1, 1}, 255, BlendMode::AlphaBlend);
    db.StretchBlt(YRect{0, 2, 2, 4}, source, YRect{0, 0, 1, 1}, 255, BlendMode::AlphaBlend);
    EXPECT_TRUE(SamePixels(a, b));
    // Not a number, infinities and values beyond 32 bits count as 0.
    YBitmap c(start), d(start);
    YDrawerToYBitmap dc(&c), dd(&d);
    dc.StretchBlt(YRectD{NAN, -INFINITY, 3e10, 3}, source, YRect{0, 0, 1, 1}, 255, BlendMode::AlphaBlend);
    dd.StretchBlt(YRect{0, 0, 0, 3}, source, YRect{0, 0, 1, 1}, 255, BlendMode::AlphaBlend);
    EXPECT_TRUE(SamePixels(c, d));
    // Makes sure something was drawn; two untouched bitmaps would also be equal.
    EXPECT_FALSE(SamePixels(c, start));
}

// Source rectangles beyond each edge of 1 x N, N x 1 and 9 x 7 sources onto small and
// one-pixel destinations, and rectangles across the whole 32-bit range: every read stays in the
// source (ASan) and no write leaves the clip.
TEST(SoftwareStretch, SourcesAndRectanglesBeyondEveryEdge)
{
    YBitmap sources[] = {Fixture(1, 7, 1), Fixture(7, 1, 2), Fixture(9, 7, 3)};
    const int32_t values[] = {INT_MIN, -1000, -1, 0, 3, 8, 1000, INT_MAX};
    const YBitmap start = Fixture(12, 12, 9);
    // Leaves a border of unclipped-out pixels on each side of the 12 x 12 target, where a stray
    // write would show.
    const YRect clip{2, 3, 9, 10};
    // The third rectangle is wider than 32 bits can count: column 2 lies 2147483650 columns from
    // its left edge, so the repeat phase needs 64-bit arithmetic.
    const YRect dests[] = {{5, 5, 5, 5}, {2, 3, 9, 10}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {4, 4, 6, 8}};
    for (YBitmap& source : sources)
        for (const YRect& dest : dests)
            for (int32_t s0 : values)
                for (int32_t s1 : values) {
                    YBitmap target(start);
                    target.SetClipRect(clip);
                    YDrawerToYBitmap drawer(&target);
                    // The pair varies both axes together, then x alone, then y alone. Pairs with
                    // s0 above s1 give reversed rectangles as well.
                    const YRect rects[] = {{s0, s0, s1, s1}, {s0, 0, s1, 6}, {0, s0, 6, s1}};
                    for (const YRect& sr : rects)
                        for (BlendMode mode : {BlendMode::AlphaBlend, BlendMode::Copy, BlendMode::Invert}) {
                            drawer.StretchBlt(dest, source, sr, 200, mode);
                            drawer.StretchBltH(dest, source, sr, 200, mode);
                            drawer.StretchBltV(dest, source, sr, 200, mode);
                            drawer.RotatedBlt(dest, source, sr, 0.3f, 200, mode);
                            drawer.StretchBltArc(dest, source, sr, 0.0, 7.0, 200, mode);
                        }
                    for (int32_t y = 0; y < 12; ++y)
                        for (int32_t x = 0; x < 12; ++x) {
                            // Only pixels outside the clip are compared, after all the draws of
                            // this pair have piled up on the same target.
                            if (x < clip.x0 || x > clip.x1 || y < clip.y0 || y > clip.y1) {
                                ASSERT_EQ(target.At(x, y), start.At(x, y));
                            }
                        }
                }
}

}  // namespace

namespace {

// The row path of "AlphaBlend" gives the worker's bytes when enlarging, shrinking and clipped.
TEST(SoftwareStretch, AlphaBlendRowsEqualTheWorker)
{
    YBitmap source = Fixture(37, 29, 12);
    struct Case {
        YRect dest;
        YRect sourceRect;
        YRect clip;
    };
    // In order: plain enlarging, shrinking with dest cut by the clip, a source rectangle past all
    // four edges of the 37 x 29 source, and a destination one column wide.
    const Case cases[] = {
        {{0, 0, 99, 79}, {0, 0, 36, 28}, {0, 0, 99, 79}},
        {{-7, -3, 20, 15}, {2, 1, 35, 27}, {1, 2, 18, 13}},
        {{5, 5, 60, 70}, {-4, -2, 40, 33}, {0, 0, 99, 79}},
        {{3, 3, 3, 40}, {10, 0, 10, 28}, {0, 0, 99, 79}},
    };
    for (const Case& c : cases)
        for (uint8_t alpha : {uint8_t(255), uint8_t(100)}) {
            const YBitmap start = Fixture(100, 80, 4);
            YBitmap fast(start), slow(start);
            fast.SetClipRect(c.clip);
            slow.SetClipRect(c.clip);
            YDrawerToYBitmap drawer(&fast);
            drawer.StretchBlt(c.dest, source, c.sourceRect, alpha, BlendMode::AlphaBlend);
            // The reference image: the generic worker with the AlphaBlend pixel rule, under the
            // same clip and with the same alpha colour as the drawer's call.
            StretchBltWorker(slow, c.dest, source, float(c.sourceRect.x0), float(c.sourceRect.y0),
                             float(c.sourceRect.x1), float(c.sourceRect.y1), (YColor(alpha) << 24) | 0xFFFFFF,
                             StretchFilterBilinear, PixelRule<BlendMode::AlphaBlend>{});
            EXPECT_TRUE(SamePixels(fast, slow)) << c.dest.x0 << " " << int(alpha);
            EXPECT_FALSE(SamePixels(fast, start));
        }
}

}  // namespace
