// PatBlt, BitBlt, AlphaMask and the text of the software drawer: the visiting order with a
// recording rule, every mode's bytes along that record, the clipping and anchoring cases, the
// tile and rectangle extremes.
#include "graphics/software/SoftwareBlits.h"

#include "graphics/fonts/FontTestHelpers.h"
#include "graphics/fonts/TextLayout.h"
#include "graphics/software/BlendRules.h"
#include "graphics/software/YDrawerToYBitmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace {

// Records every pixel a worker paints: position and the value or coverage it was given.
struct Step {
    int32_t x, y;
    YColor value;  // the sample (Blend) or the coverage (Paint)
    // Lets EXPECT_EQ compare whole records, so a wrong visiting order fails just as a wrong pixel
    // does.
    bool operator==(const Step&) const = default;
};

// Stands in for a PixelRule in the workers. It leaves the target untouched and ignores the colour
// argument, so a record depends on the geometry and the source alone and can be replayed later
// with another mode or alpha. The workers take the rule by const reference, which is why the steps
// sit behind a pointer.
struct RecordingRule {
    std::vector<Step>* steps;
    void Paint(YBitmap&, int32_t x, int32_t y, YColor, uint8_t coverage) const { steps->push_back({x, y, coverage}); }
    void Blend(YBitmap&, int32_t x, int32_t y, YColor, YColor sample) const { steps->push_back({x, y, sample}); }
};

// A fixture of varied channels with transparent pixels scattered in.
YBitmap Fixture(int32_t w, int32_t h, uint32_t seed)
{
    YBitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Computed from the position and the seed alone, so two calls with the same arguments
            // give equal bitmaps.
            const uint32_t v = (uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u) ^ seed;
            // Every fifth diagonal gets alpha 0 but keeps its colour bits; elsewhere the lowest
            // alpha bit is set, so alpha is at least 1 there.
            b.At(x, y) = ((x + y) % 5 == 0) ? (v & 0x00FFFFFF) : (v | 0x01000000);
        }
    return b;
}

// The target after applying mode's rule along the record (the blend form).
YBitmap ApplyBlend(const YBitmap& start, const std::vector<Step>& steps, BlendMode mode, uint8_t alpha)
{
    // Works on a copy, so one start bitmap serves all modes. For a mode without a rule the copy
    // comes back unchanged.
    YBitmap out(start);
    DispatchBlendMode(mode, [&](auto rule) {
        // Replayed in recorded order, which matters once a pixel depends on one painted before it.
        for (const Step& s : steps)
            rule.Blend(out, s.x, s.y, (YColor(alpha) << 24) | 0xFFFFFF, s.value);
    });
    return out;
}

YBitmap ApplyPaint(const YBitmap& start, const std::vector<Step>& steps, BlendMode mode, YColor color)
{
    YBitmap out(start);
    DispatchBlendMode(mode, [&](auto rule) {
        // The value was recorded from a uint8_t coverage, so narrowing it back loses nothing.
        for (const Step& s : steps)
            rule.Paint(out, s.x, s.y, color, uint8_t(s.value));
    });
    return out;
}

bool SamePixels(const YBitmap& a, const YBitmap& b)
{
    // The bounds are those of a; the callers pass two bitmaps of one size.
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x)
            if (a.At(x, y) != b.At(x, y))
                return false;
    return true;
}

TEST(SoftwareBlits, PatBltVisitsRowsThenColumnsFromTheAnchor)
{
    YBitmap target(8, 6);
    // The clip cuts off the corner at the anchor, so a worker that restarted the tile at the
    // clipped corner would fail.
    target.SetClipRect(YRect{2, 1, 6, 4});
    const YBitmap source = Fixture(5, 5, 7);
    std::vector<Step> steps;
    // Tile columns 1..3, rows 2..3; anchor at (0, 0), outside the clip.
    PatBltWorker(target, YRect{0, 0, 7, 5}, source, YRect{1, 2, 3, 3}, 0xFFFFFFFF, YPoint{0, 0}, RecordingRule{&steps});
    std::vector<Step> expected;
    // The loops run over the clip rectangle. The first pixel (2, 1) shows source pixel (1 + 2 % 3,
    // 2 + 1 % 2) = (3, 3), the tile's last column and row, not its first.
    for (int32_t y = 1; y <= 4; ++y)
        for (int32_t x = 2; x <= 6; ++x)
            expected.push_back({x, y, source.At(1 + x % 3, 2 + y % 2)});
    EXPECT_EQ(steps, expected);
}

TEST(SoftwareBlits, PatBltTileIsCutToTheSource)
{
    const YBitmap source = Fixture(4, 4, 3);
    struct Case {
        YRect tile;
        YRect usable;  // NoRect: nothing drawn
    };
    // The usable part is written out by hand, so the expectation does not repeat the worker's own
    // cutting.
    const Case cases[] = {
        {{-2, 0, 5, 3}, {0, 0, 3, 3}},   // columns 0 to 3 repeat
        {{2, -3, 2, 9}, {2, 0, 2, 3}},   // past the top and bottom
        {{3, 3, 10, 10}, {3, 3, 3, 3}},  // one pixel left
        {{4, 0, 9, 3}, NoRect},          // wholly right of the source
        {{0, -5, 3, -1}, NoRect},        // wholly above
        {{3, 0, 1, 3}, NoRect},          // x1 < x0
    };
    for (const Case& c : cases) {
        YBitmap target(7, 5);
        std::vector<Step> steps;
        PatBltWorker(target, YRect{0, 0, 6, 4}, source, c.tile, 0xFFFFFFFF, YPoint{0, 0}, RecordingRule{&steps});
        std::vector<Step> expected;
        if (!c.usable.IsEmpty()) {
            // The repeat counts from the cut tile. In the first case the 8 columns -2 to 5 shrink
            // to 4, so target column 4 shows source column 0 again.
            const int32_t tw = c.usable.x1 - c.usable.x0 + 1, th = c.usable.y1 - c.usable.y0 + 1;
            for (int32_t y = 0; y <= 4; ++y)
                for (int32_t x = 0; x <= 6; ++x)
                    expected.push_back({x, y, source.At(c.usable.x0 + x % tw, c.usable.y0 + y % th)});
        }
        // For an empty usable part the expected list is empty, so a single visited pixel fails the
        // case.
        EXPECT_EQ(steps, expected) << c.tile.x0 << "," << c.tile.y0 << "," << c.tile.x1 << "," << c.tile.y1;
    }
}

TEST(SoftwareBlits, BitBltClipsAndMovesTheSourcePoint)
{
    const YBitmap source = Fixture(20, 4, 11);
    struct Case {
        YRect dest;
        YPoint sourcePoint;
        int32_t firstX;        // first destination column painted
        int32_t firstSourceX;  // its source column
        int32_t lastX;
    };
    // One row is enough, as the cases differ only along x. In the first, 5 columns fall left of
    // the target, so source column 5 lands at x 0. In the second, dest 10 moves by 3 to 13 and
    // source column 0 lands there. In the third, source columns 15 to 19 fill just x 0 to 4.
    const Case cases[] = {
        {{-5, 0, 9, 0}, {0, 0}, 0, 5, 9},      // starts left of the clip
        {{10, 0, 29, 0}, {-3, 0}, 13, 0, 29},  // negative source point moves the destination
        {{0, 0, 29, 0}, {15, 0}, 0, 15, 4},    // cut to the source's right edge
    };
    for (const Case& c : cases) {
        YBitmap target(30, 1);
        std::vector<Step> steps;
        BitBltWorker(target, c.dest, source, c.sourcePoint, 0xFFFFFFFF, RecordingRule{&steps});
        std::vector<Step> expected;
        for (int32_t x = c.firstX; x <= c.lastX; ++x)
            expected.push_back({x, 0, source.At(c.firstSourceX + x - c.firstX, 0)});
        EXPECT_EQ(steps, expected) << c.dest.x0;
    }
    std::vector<Step> none;
    YBitmap target(30, 1);
    // Source column 20 is one past the last, so the whole blit is clipped away.
    BitBltWorker(target, YRect{0, 0, 5, 0}, source, YPoint{20, 0}, 0xFFFFFFFF, RecordingRule{&none});
    EXPECT_TRUE(none.empty());
}

// A 6 x 5 mask with a span list that has an out-of-order and an out-of-range-in-columns span.
struct SpannedMask {
    YAlphaMask mask;
    SpannedMask()
    {
        mask.SetSize(6, 5);
        // All 30 values differ, because 7 * y stays below the column step of 40, and the largest,
        // 228, fits a byte. A coverage read from the wrong mask pixel therefore shows up in the
        // record.
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 6; ++x)
                mask.At(x, y) = uint8_t(40 * x + 7 * y);
        mask.spanList = new YMaskSpanList();
        // Each span is row, first column, last column, both ends included. The third goes back to
        // row 0 after row 1, and the fourth reaches beyond both sides of the 6 columns.
        const YMaskSpan spans[] = {{0, 0, 5}, {1, 2, 3}, {0, 1, 1}, {3, -4, 40}, {4, 5, 5}};
        mask.spanList->spans = static_cast<YMaskSpan*>(std::malloc(sizeof spans));
        std::copy(std::begin(spans), std::end(spans), mask.spanList->spans);
        mask.spanList->count = mask.spanList->capacity = 5;
    }
};

TEST(SoftwareBlits, AlphaMaskVisitsTheRectangleOrOnlyItsSpans)
{
    YAlphaMask plain;
    plain.SetSize(3, 2);
    // Zero coverage everywhere, to show that without a span list the worker does not skip empty
    // pixels.
    plain.Fill(0);
    YBitmap target(10, 10);
    std::vector<Step> steps;
    AlphaMaskWorker(target, YRect{4, 4, 9, 9}, plain, YPoint{1, 0}, 0xFF000000, RecordingRule{&steps});
    // Coverage 0 pixels are visited too: the 2 x 2 part of the mask right of column 1.
    EXPECT_EQ(steps, (std::vector<Step>{{4, 4, 0}, {5, 4, 0}, {4, 5, 0}, {5, 5, 0}}));

    SpannedMask spanned;
    // The rule appends, so the steps of the first blit have to go first.
    steps.clear();
    // Mask point (1, 1): rows 1..4 and columns 1..5 of the mask reach the target at (2, 3).
    AlphaMaskWorker(target, YRect{2, 3, 9, 9}, spanned.mask, YPoint{1, 1}, 0xFF000000, RecordingRule{&steps});
    // A mask pixel lands 1 column right and 2 rows down, so mask (2, 1) goes to target (3, 3).
    // Both row 0 spans lie above mask row 1: the first is passed over before painting starts, the
    // out-of-order one is skipped in the loop.
    std::vector<Step> expected = {{3, 3, spanned.mask.At(2, 1)}, {4, 3, spanned.mask.At(3, 1)}};
    // The span from -4 to 40 is cut to columns 1 to 5, the part of the mask right of the mask
    // point.
    for (int32_t c = 1; c <= 5; ++c)
        expected.push_back({1 + c, 5, spanned.mask.At(c, 3)});
    expected.push_back({6, 6, spanned.mask.At(5, 4)});
    EXPECT_EQ(steps, expected);
}

TEST(SoftwareBlits, EveryModeFollowsItsRuleAlongTheRecord)
{
    const YBitmap start = Fixture(9, 7, 5);
    const YBitmap source = Fixture(5, 4, 99);
    SpannedMask spanned;
    // Both ends of the alpha range and a middle value.
    for (uint8_t alpha : {uint8_t(0), uint8_t(128), uint8_t(255)}) {
        std::vector<Step> pat, bit, masked;
        // Sticks out of the 9 x 7 target by one column on the left and two rows at the bottom, so
        // the drawer is compared on clipped blits too.
        const YRect dest{-1, 1, 7, 8};
        YBitmap scratch(start);
        // The anchor repeats the corner of dest, which is what the drawer's PatBlt passes on;
        // another anchor would shift the tile in the record.
        PatBltWorker(scratch, dest, source, YRect{1, 0, 3, 2}, 0, YPoint{-1, 1}, RecordingRule{&pat});
        BitBltWorker(scratch, dest, source, YPoint{0, 0}, 0, RecordingRule{&bit});
        AlphaMaskWorker(scratch, dest, spanned.mask, YPoint{0, 0}, 0, RecordingRule{&masked});
        const YColor color = (YColor(alpha) << 24) | 0x3C9A55;
        for (BlendMode mode : DrawingBlendModes) {
            // A target for each blit, so that each is compared with its own record and not on top
            // of another's result.
            YBitmap a(start), b(start), c(start);
            YDrawerToYBitmap da(&a), db(&b), dc(&c);
            da.PatBlt(dest, const_cast<YBitmap&>(source), YRect{1, 0, 3, 2}, alpha, mode);
            EXPECT_TRUE(SamePixels(a, ApplyBlend(start, pat, mode, alpha))) << "PatBlt mode " << BlendModeNumber(mode);
            YRect d = dest;
            db.BitBlt(d, const_cast<YBitmap&>(source), YPoint{0, 0}, alpha, mode);
            // BitBlt takes dest by reference; the caller's rectangle must come back as it went in.
            EXPECT_EQ(d, dest);
            // Copy does not go through a rule in BitBlt but through CopyRect, so it is compared
            // with the source directly in BitBltCopyCopiesExactlyWhateverTheAlpha.
            if (mode != BlendModeCopy) {
                EXPECT_TRUE(SamePixels(b, ApplyBlend(start, bit, mode, alpha)))
                    << "BitBlt mode " << BlendModeNumber(mode);
            }
            d = dest;
            dc.AlphaMask(d, spanned.mask, YPoint{0, 0}, color, mode);
            EXPECT_TRUE(SamePixels(c, ApplyPaint(start, masked, mode, color)))
                << "AlphaMask mode " << BlendModeNumber(mode);
        }
    }
}

// Whole rows of a source as wide as the target follow each other in memory and are blended in
// one run: the same bytes as the rule along the worker's record.
TEST(SoftwareBlits, AlphaBlendOfWholeRowsFollowsTheRule)
{
    const YBitmap start = Fixture(9, 7, 5);
    const YBitmap source = Fixture(9, 7, 77);
    // All three leave full rows of 9 after clipping, the condition for the single run. The first
    // blends 4 rows as 36 pixels from source row 1. In the third, dest and source point both begin
    // at -3 and both end up at column 0, and the right edge is cut from 20 to 8.
    const std::tuple<YRect, YPoint> blits[] = {
        {{0, 2, 8, 5}, {0, 1}}, {{0, 0, 8, 6}, {0, 0}}, {{-3, 1, 20, 3}, {-3, 0}}};
    for (uint8_t alpha : {uint8_t(0), uint8_t(128), uint8_t(255)})
        for (const auto& [dest, point] : blits) {
            std::vector<Step> record;
            YBitmap scratch(start);
            // The record comes from the plain worker, which goes pixel by pixel and so serves as
            // the reference for the run.
            BitBltWorker(scratch, dest, source, point, 0, RecordingRule{&record});
            YBitmap b(start);
            YDrawerToYBitmap drawer(&b);
            YRect d = dest;
            drawer.BitBlt(d, const_cast<YBitmap&>(source), point, alpha, BlendModeAlphaBlend);
            EXPECT_TRUE(SamePixels(b, ApplyBlend(start, record, BlendModeAlphaBlend, alpha)))
                << dest.y0 << " " << int(alpha);
        }
}

TEST(SoftwareBlits, BitBltCopyCopiesExactlyWhateverTheAlpha)
{
    const YBitmap source = Fixture(4, 4, 1);
    YBitmap target(4, 4);
    YDrawerToYBitmap drawer(&target);
    YRect dest{0, 0, 3, 3};
    // The alpha is 0, and the fixture has pixels of alpha 0 as well; their colour bits must still
    // arrive.
    drawer.BitBlt(dest, const_cast<YBitmap&>(source), YPoint{0, 0}, 0, BlendModeCopy);
    EXPECT_TRUE(SamePixels(target, source));
}

TEST(SoftwareBlits, ModesOutsideTheRangeAndMissingTargetsDrawNothing)
{
    YBitmap source = Fixture(4, 4, 1);
    YAlphaMask mask;
    mask.SetSize(4, 4);
    mask.Fill(200);
    const YBitmap start = Fixture(6, 6, 2);
    // Numbers on both sides of the modes that draw.
    for (int32_t number : {-1, 0, 27, 30}) {
        const BlendMode mode = BlendModeFromNumber(number);
        YBitmap target(start);
        YDrawerToYBitmap drawer(&target);
        YRect dest{0, 0, 5, 5};
        drawer.PatBlt(dest, source, YRect{0, 0, 3, 3}, 255, mode);
        drawer.BitBlt(dest, source, YPoint{0, 0}, 255, mode);
        drawer.AlphaMask(dest, mask, YPoint{0, 0}, 0xFFFFFFFF, mode);
        EXPECT_TRUE(SamePixels(target, start)) << BlendModeNumber(mode);
    }
    // A drawer without a bitmap: DrawTarget gives null, so BitBlt returns early and the size and
    // clip are reported as empty.
    YDrawerToYBitmap none;
    YRect dest{0, 0, 5, 5};
    none.BitBlt(dest, source, YPoint{0, 0}, 255, BlendMode::AlphaBlend);
    EXPECT_EQ(none.GetWidth(), 0);
    EXPECT_TRUE(none.GetClip().IsEmpty());
    // A bitmap without pixels fails the source check in PatBlt as well as in the separate Copy
    // branch of BitBlt.
    YBitmap empty;
    YBitmap target(start);
    YDrawerToYBitmap drawer(&target);
    drawer.PatBlt(dest, empty, YRect{0, 0, 3, 3}, 255, BlendMode::AlphaBlend);
    drawer.BitBlt(dest, empty, YPoint{0, 0}, 255, BlendMode::Copy);
    EXPECT_TRUE(SamePixels(target, start));
}

TEST(SoftwareBlits, ExtremeRectanglesStayInsideTheClip)
{
    YBitmap source = Fixture(9, 7, 4);
    YAlphaMask mask;
    mask.SetSize(9, 7);
    mask.Fill(255);
    const YBitmap start = Fixture(16, 16, 8);
    // The ends of the int32_t range, their neighbours, and small values that give ordinary
    // rectangles.
    const int32_t values[] = {INT_MIN, INT_MIN + 1, -1, 0, 5, INT_MAX - 1, INT_MAX};
    const YRect clip{3, 4, 11, 12};
    for (int32_t v0 : values)
        for (int32_t v1 : values) {
            YBitmap target(start);
            target.SetClipRect(clip);
            YDrawerToYBitmap drawer(&target);
            // Pairs with v0 > v1 make inverted rectangles. From INT_MIN the distance to the clip
            // is 3 - INT_MIN = 2147483651, more than int32_t holds, which is why PatBltWorker
            // takes its differences in 64 bits.
            YRect dest{v0, v0, v1, v1};
            // The y corners are swapped against the x corners, so this tile can be non-empty only
            // where v0 equals v1. The next call uses the full source as its tile, so that large
            // rectangles are painted as well.
            drawer.PatBlt(dest, source, YRect{v0, v1, v1, v0}, 255, BlendMode::AlphaBlend);
            drawer.PatBlt(dest, source, YRect{0, 0, 8, 6}, 255, BlendMode::Invert);
            drawer.BitBlt(dest, source, YPoint{v1, v0}, 255, BlendMode::Invert);
            drawer.BitBlt(dest, source, YPoint{v0, v1}, 255, BlendMode::Copy);
            drawer.AlphaMask(dest, mask, YPoint{v1, v1}, 0xFF000000, BlendMode::Invert);
            for (int32_t y = 0; y < 16; ++y)
                for (int32_t x = 0; x < 16; ++x)
                    if (x < clip.x0 || x > clip.x1 || y < clip.y0 || y > clip.y1) {
                        // ASSERT ends the test at the first stray pixel instead of reporting each
                        // one of every pair.
                        ASSERT_EQ(target.At(x, y), start.At(x, y)) << v0 << " " << v1;
                    }
        }
}

class SoftwareTextTest : public fonttest::FontTest {
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        font.SetDescription(Describe("DejaVu Sans", 14));
        // A fatal failure in SetUp keeps the test body from running, so the bodies can rely on a
        // loaded face.
        ASSERT_NE(font.face, nullptr);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the font is cleared while the base fixture is
        // still up.
        font.Clear();
        FontTest::TearDown();
    }
    YFont font;
};

TEST_F(SoftwareTextTest, GlyphsArePaintedThroughTheMaskRule)
{
    const YRect box{2, 2, 60, 25};
    // Four characters but three painted glyphs, as the space has no mask pixels.
    const YString text(u"Hg x");
    // The expected bytes: each glyph's mask painted by the mask worker at its placement.
    for (BlendMode mode : {BlendMode::AlphaBlend, BlendMode::Copy, BlendMode::Overlay}) {
        const YBitmap start = Fixture(64, 28, 3);
        YBitmap expected(start);
        // Built anew for each mode, since NextGlyph uses the layout up.
        PlainTextSource source(text, &font);
        YTextLayout layout(source, box, TextLayout::Left);
        LayoutItem item;
        int32_t glyphs = 0;
        while (layout.NextGlyph(item))
            if (item.mask != nullptr && item.mask->HasPixels()) {
                DispatchBlendMode(mode, [&](auto rule) {
                    AlphaMaskWorker(expected,
                                    YRect{item.glyphX, item.glyphY, item.glyphX + item.mask->width - 1,
                                          item.glyphY + item.mask->height - 1},
                                    *item.mask, YPoint{0, 0}, 0xC0203040, rule);
                });
                ++glyphs;
            }
        // Makes sure the reference holds real glyphs before anything is compared with it.
        ASSERT_EQ(glyphs, 3);
        YBitmap target(start);
        YDrawerToYBitmap drawer(&target);
        EXPECT_EQ(drawer.AlignedTextOutDirect(font, box, text, TextLayout::Left, 0xC0203040, mode), 3);
        EXPECT_TRUE(SamePixels(target, expected)) << BlendModeNumber(mode);
        // Without this, a start bitmap left untouched on both sides would pass the comparison
        // above.
        EXPECT_FALSE(SamePixels(target, start));
    }
}

TEST_F(SoftwareTextTest, SpacesModeZeroAndFaceLessFontsDrawNothing)
{
    const YBitmap start = Fixture(40, 20, 3);
    YBitmap target(start);
    YDrawerToYBitmap drawer(&target);
    EXPECT_EQ(drawer.AlignedTextOutDirect(font, YRect{0, 0, 39, 19}, YString(u"   "), TextLayout::Left, 0xFF000000,
                                          BlendMode::AlphaBlend),
              0);
    // BlendMode::None has no rule, so the text is never laid out and the count is 0 although the
    // string has glyphs.
    EXPECT_EQ(drawer.AlignedTextOutDirect(font, YRect{0, 0, 39, 19}, YString(u"Hi"), TextLayout::Left, 0xFF000000,
                                          BlendMode::None),
              0);
    // A font without a description has no face, and the call returns before it looks at the
    // target.
    YFont faceless;
    EXPECT_EQ(drawer.AlignedTextOutDirect(faceless, YRect{0, 0, 39, 19}, YString(u"Hi"), TextLayout::Left, 0xFF000000,
                                          BlendMode::AlphaBlend),
              0);
    // One comparison covers the three calls, as they share the target.
    EXPECT_TRUE(SamePixels(target, start));
}

TEST(SoftwareBlits, BlitOfTheTargetOntoItselfKeepsThePixelOrder)
{
    // Shifted one column right over itself: each pixel reads the one just painted.
    const YBitmap start = Fixture(20, 3, 6);
    YBitmap target(start), expected(start);
    YDrawerToYBitmap drawer(&target);
    YRect dest{1, 0, 19, 2};
    // Source and target are one bitmap, so BitBlt leaves the row kernel aside and uses the worker.
    // At x 1 it reads column 0, at x 2 the column 1 it has just blended, so a kernel that read
    // ahead could give other bytes.
    drawer.BitBlt(dest, target, YPoint{0, 0}, 200, BlendMode::AlphaBlend);
    // The reference blits its bitmap onto itself in the same way; 0xC8 in the top byte is the
    // alpha 200 of the call above.
    BitBltWorker(expected, YRect{1, 0, 19, 2}, expected, YPoint{0, 0}, 0xC8FFFFFF, PixelRule<BlendMode::AlphaBlend>{});
    EXPECT_TRUE(SamePixels(target, expected));
}

}  // namespace
