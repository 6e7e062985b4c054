/*
 * Checks that the drawer's rectangles, gradients, graphs and single pixels land in the bitmap as
 * the blend rules and the clip demand. Most tests fill a bitmap with one colour, draw through
 * YDrawerToYBitmap and then probe pixels just inside and just outside the shape. ExpectPaintedOnce
 * goes further and rebuilds the whole expected bitmap from the mode's own rule. Several tests also
 * check what a call does to its arguments: rectangles come back with ordered corners, and point
 * arrays come back unchanged.
 */
#include "graphics/software/BlendRules.h"
#include "graphics/software/SoftwareShapes.h"
#include "graphics/software/YDrawerToYBitmap.h"

#include "core/YException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

YBitmap Uniform(int32_t width, int32_t height, YColor color)
{
    YBitmap bitmap(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            bitmap.At(x, y) = color;
        }
    }
    return bitmap;
}

using PixelSet = std::set<std::pair<int32_t, int32_t>>;

// The pixels of an ordered rectangle's frame.
PixelSet Frame(const YRect& r)
{
    // Being a set, it holds each pixel once even when sides coincide, as in a one-row, one-column
    // or one-pixel rectangle.
    PixelSet out;
    for (int32_t y = r.y0; y <= r.y1; ++y) {
        for (int32_t x = r.x0; x <= r.x1; ++x) {
            if (x == r.x0 || x == r.x1 || y == r.y0 || y == r.y1) {
                out.insert({x, y});
            }
        }
    }
    return out;
}

// Every pixel of `painted` took exactly one step of the mode's rule; the others are unchanged.
void ExpectPaintedOnce(const YBitmap& drawn, const YBitmap& before, const PixelSet& painted, BlendMode mode,
                       YColor color)
{
    YBitmap expected = before;
    // The rule is applied once per listed pixel at full coverage on a copy of the earlier bitmap.
    // With a translucent colour a second coat would change the result, which is how double
    // painting of a corner is found.
    DispatchBlendMode(mode, [&](auto rule) {
        for (const auto& [x, y] : painted) {
            rule.Paint(expected, x, y, color, 255);
        }
    });
    // The loop visits the whole bitmap, so stray pixels outside the shape fail too.
    for (int32_t y = 0; y < drawn.height; ++y) {
        for (int32_t x = 0; x < drawn.width; ++x) {
            EXPECT_EQ(drawn.At(x, y), expected.At(x, y))
                << "mode " << BlendModeNumber(mode) << " pixel " << x << "," << y;
        }
    }
}

// A colour source whose colour getters throw, used to check that a point array survives a failure
// in the middle of drawing.
class ThrowingSource : public GraphColorSource {
public:
    bool IsUniform() const override { return true; }
    YColor& GetColor(YColor&, float) const override { throw std::runtime_error("colour"); }
    YColor& GetSecondColor(YColor&, float) const override { throw std::runtime_error("colour"); }
    void ScaleAlpha(float) override {}
};

YPointDArray PointsD(std::initializer_list<YPointD> points)
{
    YPointDArray out;
    for (const YPointD& p : points) {
        out.Add(p);
    }
    return out;
}

// Takes a snapshot by value, so a later comparison sees a changed count as well as changed points.
std::vector<YPointD> Contents(const YPointDArray& a)
{
    std::vector<YPointD> out;
    for (int32_t i = 0; i < a.GetCount(); ++i) {
        out.push_back(a[i]);
    }
    return out;
}

}  // namespace

// The cases include a single row, two rows, a single column and a single pixel, where opposite
// sides share pixels or leave no interior between them. The half-transparent colour makes a second
// coat visible in "AlphaBlend".
TEST(SoftwareRectangle, OrdersTheCornersAndPaintsEachFramePixelOnce)
{
    const YColor background = 0xFF406080u;
    const struct {
        YRect rect;
    } cases[] = {
        {{2, 3, 9, 8}}, {{2, 4, 9, 4}}, {{2, 4, 9, 5}}, {{5, 1, 5, 8}}, {{5, 5, 5, 5}}, {{6, 2, 7, 2}}, {{3, 3, 3, 4}},
    };
    for (BlendMode mode : {BlendModeAlphaBlend, BlendModeInvert, BlendModeAdd, BlendModeCopy}) {
        for (const auto& c : cases) {
            const YColor color = 0x80F02010u;
            YBitmap drawn = Uniform(12, 10, background);
            const YBitmap before = drawn;
            YDrawerToYBitmap drawer(&drawn);
            // The corners go in exchanged on both axes. Rectangle writes the ordered ones back
            // through its argument, which is why a named variable is passed.
            YRect reversed{c.rect.x1, c.rect.y1, c.rect.x0, c.rect.y0};
            drawer.Rectangle(reversed, color, mode);
            EXPECT_EQ(reversed, c.rect);
            ExpectPaintedOnce(drawn, before, Frame(c.rect), mode, color);
        }
    }
    // Mode 0 and 27 still order the corners.
    YBitmap bitmap = Uniform(12, 10, background);
    YDrawerToYBitmap drawer(&bitmap);
    for (int32_t number : {0, 27}) {
        const BlendMode mode = BlendModeFromNumber(number);
        YRect r{10, 20, 2, 5};
        drawer.Rectangle(r, 0xFF000000u, mode);
        EXPECT_EQ(r, (YRect{2, 5, 10, 20}));
        YRect f{10, 20, 2, 5};
        drawer.FillRectangle(f, 0xFF000000u, mode);
        EXPECT_EQ(f, (YRect{2, 5, 10, 20}));
    }
    // (2, 5) is a corner of both rectangles and lies inside the bitmap, so it would change if
    // either mode painted.
    EXPECT_EQ(bitmap.At(2, 5), background);
}

TEST(SoftwareRectangle, EachEdgeIsClippedOnItsOwn)
{
    YBitmap drawn = Uniform(12, 12, 0xFF000000u);
    // The clip removes the rectangle's top row 3. Row 5, the first one visible, must show just the
    // two sides at x = 2 and x = 8; cutting the rectangle to the clip before drawing would put a
    // false top edge there.
    drawn.SetClipRect(YRect{0, 5, 11, 11});
    const YBitmap before = drawn;
    YDrawerToYBitmap drawer(&drawn);
    YRect r{2, 3, 8, 9};
    drawer.Rectangle(r, 0xFFFFFFFFu, BlendModeCopy);
    PixelSet expected;
    for (const auto& p : Frame(r)) {
        if (p.second >= 5) {
            expected.insert(p);
        }
    }
    ExpectPaintedOnce(drawn, before, expected, BlendModeCopy, 0xFFFFFFFFu);
    // The direct "Copy" frame writes the colour's four bytes, alpha 0 included.
    YBitmap framed = Uniform(6, 4, 0xFF112233u);
    PaintRectangleOutlineCopy(framed, YRect{0, 0, 5, 3}, 0x00ABCDEFu);
    EXPECT_EQ(framed.At(0, 0), 0x00ABCDEFu);
    EXPECT_EQ(framed.At(5, 2), 0x00ABCDEFu);
    EXPECT_EQ(framed.At(2, 1), 0xFF112233u);
}

// With alpha 254 the fill is blended, and the pixel keeps its own alpha of 0, whereas alpha 255
// stores the colour whole, alpha included. "Copy" stores even a colour with alpha 0, while
// "Invert" with alpha 0 changes nothing. At full alpha "Invert" turns 0x10 into 255 - 16 = 0xEF
// and leaves the pixel's alpha at 0x80.
TEST(SoftwareFillRectangle, StoresOpaqueAndCopyFillsAndBlendsTheRest)
{
    const struct {
        BlendMode mode;
        YColor color, before, after;
    } cases[] = {
        {BlendModeAlphaBlend, 0xFF102030u, 0x00FFFFFFu, 0xFF102030u},
        {BlendModeAlphaBlend, 0xFE102030u, 0x00FFFFFFu, 0x00102030u},  // (c * 254 + 255) >> 8 = c,
        {BlendModeCopy, 0x00102030u, 0xFF808080u, 0x00102030u},
        {BlendModeInvert, 0x00000000u, 0xFF102030u, 0xFF102030u},
        {BlendModeInvert, 0xFF000000u, 0x80102030u, 0x80EFDFCFu},
        {BlendModeLightenByContrast, 0xFFFF0000u, 0xFF102030u, 0xFFFF2030u},
    };
    for (const auto& c : cases) {
        YBitmap bitmap = Uniform(8, 8, c.before);
        bitmap.SetClipRect(YRect{1, 1, 6, 6});
        YDrawerToYBitmap drawer(&bitmap);
        // Ordered, this is (3, -2)-(9, 5). Within the clip that leaves columns 3 to 6 and rows 1
        // to 5.
        YRect r{9, 5, 3, -2};
        drawer.FillRectangle(r, c.color, c.mode);
        EXPECT_EQ(r, (YRect{3, -2, 9, 5}));  // ordered, never clipped
        // The first two probes are opposite corners of the painted area; the other four each lie
        // one pixel beyond a different side of it.
        EXPECT_EQ(bitmap.At(3, 1), c.after) << BlendModeNumber(c.mode) << " " << std::hex << c.color;
        EXPECT_EQ(bitmap.At(6, 5), c.after);
        EXPECT_EQ(bitmap.At(2, 3), c.before);
        EXPECT_EQ(bitmap.At(7, 3), c.before);
        EXPECT_EQ(bitmap.At(4, 6), c.before);
        EXPECT_EQ(bitmap.At(4, 0), c.before);
    }
}

// Whole rows follow each other in memory and are filled in one run: the rule's bytes in them,
// the rows above and below untouched.
TEST(SoftwareFillRectangle, WholeRowsTakeTheRule)
{
    // The starting pixels differ with position, so a run that begins at the wrong place or blends
    // with the wrong pixel shows up.
    YBitmap start(11, 7);
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 11; ++x)
            start.At(x, y) = (uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u);
    for (const auto& [mode, color] :
         {std::pair{BlendModeAlphaBlend, 0x80336699u}, std::pair{BlendModeCopy, 0x40336699u},
          std::pair{BlendModeAlphaBlend, 0xFF336699u}})
        for (YRect rect : {YRect{0, 2, 10, 4}, YRect{-5, -5, 20, 20}}) {
            YBitmap bitmap(start);
            YDrawerToYBitmap drawer(&bitmap);
            // The rectangle cut to the bitmap, worked out separately from the drawer: (-5,
            // -5)-(20, 20) becomes rows 0 to 6, and both rectangles span all 11 columns.
            const YRect area{0, std::max(rect.y0, 0), 10, std::min(rect.y1, 6)};
            drawer.FillRectangle(rect, color, mode);
            for (int32_t y = 0; y < 7; ++y)
                for (int32_t x = 0; x < 11; ++x) {
                    YColor expected = start.At(x, y);
                    if (y >= area.y0 && y <= area.y1) {
                        if (mode == BlendModeCopy || ColorAlpha(color) == 255)
                            expected = color;
                        else
                            BlendPixel<BlendModeAlphaBlend>(expected, color, ColorAlpha(color));
                    }
                    ASSERT_EQ(bitmap.At(x, y), expected) << BlendModeNumber(mode) << " " << x << " " << y;
                }
        }
}

TEST(SoftwareFillRectangle, GradientsFillBandsThroughTheFill)
{
    // A black-to-white gradient across 256 columns in "Copy": each column holds its index in every byte.
    YBitmap bitmap(256, 2);
    YDrawerToYBitmap drawer(&bitmap);
    // The corners are given in reverse, and the gradient still has to run from black at column 0
    // to white at column 255.
    drawer.FillRectangleGradient(YRect{255, 1, 0, 0}, 0x00000000u, 0xFFFFFFFFu, 1, BlendModeCopy);
    for (int32_t g = 0; g < 256; ++g) {
        // Multiplying by 0x01010101 repeats the index in all four bytes, so column 5 holds
        // 0x05050505. Alpha is interpolated along with the colour channels.
        EXPECT_EQ(bitmap.At(g, 0), uint32_t(g) * 0x01010101u) << g;
        EXPECT_EQ(bitmap.At(g, 1), uint32_t(g) * 0x01010101u) << g;
    }
    // White to white in "AlphaBlend" on a transparent bitmap: opaque white in every column.
    YBitmap clear = Uniform(9, 3, 0x00000000u);
    YDrawerToYBitmap clearDrawer(&clear);
    clearDrawer.FillRectangleGradient(YRect{0, 0, 8, 2}, 0xFFFFFFFFu, 0xFFFFFFFFu, 1, BlendModeAlphaBlend);
    for (int32_t x = 0; x < 9; ++x) {
        // Full alpha replaces the transparent pixel entirely, as in the plain fill; a true blend
        // would have left its alpha at 0.
        EXPECT_EQ(clear.At(x, 1), 0xFFFFFFFFu) << x;
    }
}

TEST(SoftwareGraph, FillsUnderTheGraphAndRestoresTheArray)
{
    YBitmap bitmap = Uniform(16, 16, 0xFF000000u);
    YDrawerToYBitmap drawer(&bitmap);
    const TwoColorSource colors(0xFF0000FFu, 0xFFFFFFFFu);
    // Two points: the trapezoid between the segment and the baseline, in the second colour.
    YPointDArray line = PointsD({{2, 4}, {10, 8}});
    const std::vector<YPointD> original = Contents(line);
    // The offset moves the segment to (3, 4)-(11, 8), and the area reaches down to row 12.
    drawer.PaintHorizontalGraph(line, 12, colors, BlendModeCopy, YPoint{1, 0});
    EXPECT_EQ(Contents(line), original);
    EXPECT_EQ(bitmap.At(3, 4), 0xFFFFFFFFu);
    EXPECT_EQ(bitmap.At(11, 12), 0xFFFFFFFFu);
    EXPECT_EQ(bitmap.At(7, 12), 0xFFFFFFFFu);
    // At x = 11 the segment is on row 8, so row 7 is just above the area, and column 12 in the
    // next check is just to its right.
    EXPECT_EQ(bitmap.At(11, 7), 0xFF000000u);
    EXPECT_EQ(bitmap.At(12, 10), 0xFF000000u);

    // Crossing the baseline fills both lobes; all on the baseline fills nothing.
    YBitmap lobes = Uniform(16, 16, 0xFF000000u);
    YDrawerToYBitmap lobeDrawer(&lobes);
    // The segment meets the baseline at x = 7. Left of that the area lies above row 8, and right
    // of it below, so (13, 5) is on the empty side.
    YPointDArray cross = PointsD({{0, 2}, {14, 14}});
    lobeDrawer.PaintHorizontalGraph(cross, 8, colors, BlendModeCopy, YPoint{});
    EXPECT_EQ(lobes.At(1, 5), 0xFFFFFFFFu);
    EXPECT_EQ(lobes.At(13, 10), 0xFFFFFFFFu);
    EXPECT_EQ(lobes.At(13, 5), 0xFF000000u);
    YBitmap flat = Uniform(16, 16, 0xFF000000u);
    YDrawerToYBitmap flatDrawer(&flat);
    YPointDArray onBaseline = PointsD({{0, 8}, {5, 8}, {14, 8}});
    flatDrawer.PaintHorizontalGraph(onBaseline, 8, colors, BlendModeCopy, YPoint{});
    // The points enclose no area, so nothing is painted even on the baseline itself, although a
    // real area does include its baseline row.
    EXPECT_EQ(flat.At(5, 8), 0xFF000000u);

    // A throwing colour source and a mode outside 1 to 26 leave the array as it was.
    YPointDArray many;
    for (int32_t i = 0; i < 32; ++i) {
        many.Add(YPointD{double(i) * 0.5, double(i % 7)});
    }
    const std::vector<YPointD> manyBefore = Contents(many);
    // The call is not wrapped in a throw check, so an exception that left the drawer would fail
    // the test.
    drawer.PaintHorizontalGraph(many, 15, ThrowingSource(), BlendModeCopy, YPoint{});
    EXPECT_EQ(Contents(many), manyBefore);
    drawer.PaintHorizontalGraph(many, 15, colors, BlendModeFromNumber(27), YPoint{});
    EXPECT_EQ(Contents(many), manyBefore);
}

TEST(SoftwareGraph, IntervalGraphsFillTheBandAndKeepTheUpperCount)
{
    YBitmap bitmap = Uniform(16, 16, 0xFF000000u);
    YDrawerToYBitmap drawer(&bitmap);
    YPointDArray upper = PointsD({{1, 2}, {8, 3}, {14, 2}});
    YPointDArray lower = PointsD({{1, 9}, {8, 12}, {14, 9}});
    const std::vector<YPointD> upperBefore = Contents(upper), lowerBefore = Contents(lower);
    drawer.PaintHorizontalIntervalGraph(upper, lower, 0xFFFFFFFFu, BlendModeCopy, YPoint{});
    EXPECT_EQ(Contents(upper), upperBefore);
    EXPECT_EQ(Contents(lower), lowerBefore);
    // In column 8 the band runs from row 3 to row 12; the probes on rows 1 and 13 lie on either
    // side of it.
    EXPECT_EQ(bitmap.At(8, 7), 0xFFFFFFFFu);
    EXPECT_EQ(bitmap.At(8, 1), 0xFF000000u);
    EXPECT_EQ(bitmap.At(8, 13), 0xFF000000u);
    // Unequal counts: the upper array keeps its own count and points.
    YPointDArray shortLower = PointsD({{14, 9}});
    drawer.PaintHorizontalIntervalGraph(upper, shortLower, 0xFFFFFFFFu, BlendModeCopy, YPoint{});
    EXPECT_EQ(Contents(upper), upperBefore);
    YPointDArray longLower = PointsD({{1, 9}, {4, 9}, {8, 12}, {11, 10}, {14, 9}});
    drawer.PaintHorizontalIntervalGraph(upper, longLower, 0xFFFFFFFFu, BlendModeCopy, YPoint{});
    EXPECT_EQ(Contents(upper), upperBefore);
}

// The colour is stored as it stands, without blending: alpha 0x00 and 0x80 both arrive in the
// bitmap unchanged. (2, 2) and (5, 5) are the clip's own corners and count as inside, while (6, 5)
// and (5, 1) are one pixel beyond it.
TEST(SoftwareSetPixel, StoresTheColourInsideTheClipOnly)
{
    YBitmap bitmap = Uniform(8, 8, 0xFF000000u);
    bitmap.SetClipRect(YRect{2, 2, 5, 5});
    YDrawerToYBitmap drawer(&bitmap);
    drawer.SetPixel(YPoint{5, 5}, 0x00123456u);
    drawer.SetPixel(YPoint{2, 2}, 0x80123456u);
    drawer.SetPixel(YPoint{6, 5}, 0xFFFFFFFFu);
    drawer.SetPixel(YPoint{5, 1}, 0xFFFFFFFFu);
    EXPECT_EQ(bitmap.At(5, 5), 0x00123456u);
    EXPECT_EQ(bitmap.At(2, 2), 0x80123456u);
    EXPECT_EQ(bitmap.At(6, 5), 0xFF000000u);
    EXPECT_EQ(bitmap.At(5, 1), 0xFF000000u);
}
