/*
 * Draws small shapes through the drawer and checks the resulting pixels, the current points kept
 * in the bitmap and the drawer's run count. Expected pictures come from an untouched copy, from
 * the line and polygon walks called directly with the same pixel rule, from a simpler equivalent
 * drawing, or from values worked out by hand. The helpers build a patterned bitmap and point
 * arrays, and compare two bitmaps or count their differences. Each test makes its own bitmaps and
 * drawers, so the tests do not depend on one another's order.
 */
#include "graphics/software/SoftwareShapes.h"

#include "graphics/software/BlendRules.h"
#include "graphics/software/SoftwarePolygons.h"
#include "graphics/software/YDrawerToYBitmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Varied channels and alpha, with transparent pixels among them.
YBitmap Fixture(int32_t width = 24, int32_t height = 16)
{
    YBitmap bitmap(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t i = uint32_t(y * width + x);
            // Every fifth pixel is fully transparent and the others take a varying alpha; pixel 7
            // gets 7 * 37 = 259, cut to 3. The other channels wrap in the same way through their
            // casts, so neighbouring pixels differ and a shifted or missing write shows up.
            const uint32_t alpha = i % 5 == 0 ? 0 : (i * 37) & 0xFF;
            bitmap.At(x, y) = MakeColor(uint8_t(alpha), uint8_t(i * 11), uint8_t(255 - i * 7), uint8_t(i * 53));
        }
    }
    return bitmap;
}

// Reports the first difference and stops there, so one wrong shape gives one message instead of
// hundreds. The size is taken from the first bitmap, so the second must be at least as large.
bool SamePixels(const YBitmap& a, const YBitmap& b)
{
    for (int32_t y = 0; y < a.height; ++y) {
        for (int32_t x = 0; x < a.width; ++x) {
            if (a.At(x, y) != b.At(x, y)) {
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << a.At(x, y) << " vs " << b.At(x, y);
                return false;
            }
        }
    }
    return true;
}

// Counts pixels whose value differs, not pixels that were written: painting a colour over itself
// is not seen.
int32_t ChangedPixels(const YBitmap& a, const YBitmap& b)
{
    int32_t n = 0;
    for (int32_t y = 0; y < a.height; ++y) {
        for (int32_t x = 0; x < a.width; ++x) {
            n += a.At(x, y) != b.At(x, y) ? 1 : 0;
        }
    }
    return n;
}

// The drawer takes point arrays by non-const reference, so a test needs a named array to pass;
// this fills one from a braced list.
YPointArray Points(std::initializer_list<YPoint> points)
{
    YPointArray out;
    for (const YPoint& p : points) {
        out.Add(p);
    }
    return out;
}

YPointDArray PointsD(std::initializer_list<YPointD> points)
{
    YPointDArray out;
    for (const YPointD& p : points) {
        out.Add(p);
    }
    return out;
}

}  // namespace

TEST(SoftwareShapes, EveryModeAppliesItsRuleAlongTheWalk)
{
    const YRect clip{1, 2, 20, 13};
    for (BlendMode mode : DrawingBlendModes) {
        // The three colours cover alpha 0, a middle alpha of 128 and full alpha.
        for (YColor color : {0x00C08040u, 0x80C08040u, 0xFF3060F0u}) {
            YBitmap drawn = Fixture();
            drawn.SetClipRect(clip);
            YBitmap expected = drawn;
            expected.SetClipRect(clip);
            YDrawerToYBitmap drawer(&drawn);
            const YPen pen{color, 1, mode};
            // Both ends lie outside the clip, so the integer line is cut on entering and on
            // leaving.
            drawer.Line(YPoint{-3, 0}, YPoint{30, 11}, pen);
            drawer.Line(YPointD{2.3, 15.7}, YPointD{19.6, 1.2}, pen);
            drawer.FillTriangle(YPoint{4, 3}, YPoint{17, 6}, YPoint{9, 12}, color, mode);
            // Repeats the three shapes on the copy in the same order. The order matters because
            // they overlap and a blend reads what the earlier shape left behind.
            DispatchBlendMode(mode, [&](auto rule) {
                WalkLine(clip, {-3, 0}, {30, 11},
                         [&](int32_t x, int32_t y, int32_t c) { rule.Paint(expected, x, y, color, uint8_t(c)); });
                WalkLineF(clip, {2.3, 15.7}, {19.6, 1.2},
                          [&](int32_t x, int32_t y, int32_t c) { rule.Paint(expected, x, y, color, uint8_t(c)); });
                const LinePoint v[] = {{4, 3}, {17, 6}, {9, 12}};
                PolygonEdgeList edges = BuildPolygonEdges(v, 3);
                WalkPolygonSpans(clip, edges, [&](int32_t y, int32_t x0, int32_t x1) {
                    for (int32_t x = x0; x <= x1; ++x) {
                        rule.Paint(expected, x, y, color, 255);
                    }
                });
            });
            EXPECT_TRUE(SamePixels(drawn, expected))
                << "mode " << BlendModeNumber(mode) << " colour " << std::hex << color;
        }
    }
}

TEST(SoftwareShapes, ModesOutsideOneToTwentySixDrawNothing)
{
    // 0 and 27 are the nearest numbers on either side of the valid range; -1 and 30 lie further
    // out.
    for (int32_t number : {-1, 0, 27, 30}) {
        const BlendMode mode = BlendModeFromNumber(number);
        YBitmap drawn = Fixture();
        const YBitmap before = drawn;
        YDrawerToYBitmap drawer(&drawn);
        const YPen pen{0xFF00FF00u, 1, mode};
        drawer.Line(YPoint{0, 0}, YPoint{9, 9}, pen);
        drawer.Line(YPointD{0.5, 0}, YPointD{9, 9.5}, pen);
        YPointArray points = Points({{0, 0}, {5, 5}, {9, 0}});
        drawer.PolyLine(points, pen, YPoint{});
        YPointDArray pointsD = PointsD({{0, 0}, {5, 5}, {9, 0}});
        drawer.PolyLineF(pointsD, pen, YPoint{});
        drawer.FillTriangle(YPoint{0, 0}, YPoint{9, 0}, YPoint{0, 9}, 0xFF00FF00u, mode);
        drawer.FillPolygon(points, 0xFF00FF00u, mode, YPoint{});
        drawer.FillPolygon(pointsD, 0xFF00FF00u, mode, YPoint{});
        EXPECT_EQ(ChangedPixels(drawn, before), 0) << BlendModeNumber(mode);
    }
}

TEST(SoftwareShapes, LineToRunsKeepThePenStateInTheDrawerAndThePointInTheBitmap)
{
    YBitmap bitmap(16, 16);
    const YBitmap white = bitmap;
    YDrawerToYBitmap drawer(&bitmap);
    const YPen pen{0xFF000000u, 1, BlendMode::AlphaBlend};
    // Starts a fresh run, so the next LineTo only records its point.
    drawer.EndLineTo();
    drawer.LineTo(YPoint{5, 5}, pen);  // moves only
    EXPECT_EQ(ChangedPixels(bitmap, white), 0);
    EXPECT_EQ(bitmap.currentPoint, (YPoint{5, 5}));
    drawer.LineTo(YPoint{5, 5}, pen);  // same point: nothing, the count rises
    // The count rises for each call, drawn or not: one for the move and one for the repeated
    // point.
    EXPECT_EQ(drawer.lineRun, 2);
    drawer.LineTo(YPoint{9, 5}, YPen{0xFF000000u, 1, BlendModeFromNumber(27)});  // no mode: the point stays
    EXPECT_EQ(bitmap.currentPoint, (YPoint{5, 5}));
    EXPECT_EQ(drawer.lineRun, 3);
    EXPECT_EQ(ChangedPixels(bitmap, white), 0);
    drawer.LineTo(YPoint{9, 5}, pen);
    // Both ends are painted: columns 5 to 9 of row 5 make five pixels. The line starts at (5,5),
    // which shows that the call without a mode did not move the point.
    EXPECT_EQ(ChangedPixels(bitmap, white), 5);
    EXPECT_EQ(bitmap.currentPoint, (YPoint{9, 5}));
    // Outside the clip: nothing painted, the point still moves.
    drawer.LineTo(YPoint{40, -30}, pen);
    EXPECT_EQ(bitmap.currentPoint, (YPoint{40, -30}));
    // Five calls since EndLineTo: the move, the repeated point, the one without a mode, the drawn
    // line and the one leaving the bitmap.
    EXPECT_EQ(drawer.lineRun, 5);

    // The double run keeps its own point in the bitmap; a new drawer continues from it.
    drawer.EndLineTo();
    drawer.LineToF(YPointD{1, 1}, pen);
    drawer.LineToF(YPointD{1 + 1e-11, 1}, pen);
    // The second call is only 1e-11 away, under the 1e-10 limit, so the recorded x is still
    // exactly 1.
    EXPECT_EQ(bitmap.currentPointD, (YPointD{1, 1}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const YBitmap beforeNan = bitmap;
    drawer.LineToF(YPointD{nan, 3}, pen);  // paints nothing, records the point
    EXPECT_EQ(ChangedPixels(bitmap, beforeNan), 0);
    // Needs isnan, because a NaN never compares equal, not even to itself.
    EXPECT_TRUE(std::isnan(bitmap.currentPointD.x));
}

TEST(SoftwareShapes, PolyLinesSkipRepeatedPointsAndLeaveTheCurrentPoint)
{
    YBitmap bitmap(32, 32);
    const YBitmap white = bitmap;
    YDrawerToYBitmap drawer(&bitmap);
    const YPen pen{0xFF000000u, 1, BlendMode::AlphaBlend};
    YPointArray three = Points({{0, 0}, {0, 0}, {5, 0}});
    // With the offset the points are (10,20), (10,20) and (15,20). The repeat is skipped and the
    // one remaining segment covers columns 10 to 15, six pixels.
    drawer.PolyLine(three, pen, YPoint{10, 20});
    EXPECT_EQ(bitmap.currentPoint, (YPoint{15, 20}));
    EXPECT_EQ(ChangedPixels(bitmap, white), 6);
    YPointArray one = Points({{1, 1}});
    drawer.PolyLine(one, pen, YPoint{});
    // A single point returns early, before the current point is touched.
    EXPECT_EQ(bitmap.currentPoint, (YPoint{15, 20}));
    YPointArray same = Points({{2, 3}, {2, 3}});
    drawer.PolyLine(same, pen, YPoint{});
    // Two equal points paint nothing but still move the current point, as it is set before the
    // loop over the segments.
    EXPECT_EQ(bitmap.currentPoint, (YPoint{2, 3}));
    EXPECT_EQ(ChangedPixels(bitmap, white), 6);

    YPointDArray threeD = PointsD({{0, 0}, {0, 0}, {5, 0}});
    drawer.PolyLineF(threeD, pen, YPoint{10, 22});
    EXPECT_EQ(bitmap.currentPointD, (YPointD{15, 22}));
    // Another six pixels on row 22 are added to the six already on row 20.
    EXPECT_EQ(ChangedPixels(bitmap, white), 12);
    // The horizontal poly-line draws exactly what PolyLineF draws, whatever the pen width.
    YBitmap a = Fixture(), b = Fixture();
    YDrawerToYBitmap da(&a), db(&b);
    YPointDArray wave = PointsD({{0.5, 3.25}, {6.1, 9.9}, {12.7, 2.2}, {23.0, 14.5}});
    da.PolyLineF(wave, YPen{0x90F0A010u, 1, BlendMode::Add}, YPoint{0, 1});
    // The pen width is 7 here against 1 above, and the pictures must still agree.
    db.PaintHorizontalPolyLine(wave, YPen{0x90F0A010u, 7, BlendMode::Add}, YPoint{0, 1});
    EXPECT_TRUE(SamePixels(a, b));
}

TEST(SoftwareShapes, JointsAndSharedSidesArePaintedByBothShapes)
{
    // A closed square in "Invert": the corners are inverted twice and end as they were.
    YBitmap bitmap(8, 8);
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            bitmap.At(x, y) = 0xFF204060u;
        }
    }
    YDrawerToYBitmap drawer(&bitmap);
    YPointArray square = Points({{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}});
    drawer.PolyLine(square, YPen{0xFF000000u, 1, BlendMode::Invert}, YPoint{});
    // Each corner ends one segment and starts another, (0,0) being the start of the first and the
    // end of the last.
    for (YPoint corner : {YPoint{0, 0}, YPoint{5, 0}, YPoint{5, 5}, YPoint{0, 5}}) {
        EXPECT_EQ(bitmap.At(corner.x, corner.y), 0xFF204060u);
    }
    // Inverted once: 0x20, 0x40 and 0x60 become 255 minus themselves, 0xDF, 0xBF and 0x9F, and the
    // alpha stays full.
    EXPECT_EQ(bitmap.At(2, 0), 0xFFDFBF9Fu);
    EXPECT_EQ(bitmap.At(0, 3), 0xFFDFBF9Fu);
    EXPECT_EQ(bitmap.At(2, 2), 0xFF204060u);

    // Two triangles sharing a side in "Add": the side's pixels receive the addition twice.
    YBitmap black(12, 12);
    for (int32_t y = 0; y < 12; ++y) {
        for (int32_t x = 0; x < 12; ++x) {
            black.At(x, y) = 0xFF000000u;
        }
    }
    YDrawerToYBitmap adder(&black);
    // The common side runs from (10,0) to (0,10), where x + y = 10. Pixel (5,5) lies on it, (2,2)
    // only in the first triangle and (8,8) only in the second. Starting from black, each sum can
    // be read straight from the pixel.
    adder.FillTriangle(YPoint{0, 0}, YPoint{10, 0}, YPoint{0, 10}, 0xFF0F0F0Fu, BlendMode::Add);
    adder.FillTriangle(YPoint{10, 0}, YPoint{10, 10}, YPoint{0, 10}, 0xFF0F0F0Fu, BlendMode::Add);
    EXPECT_EQ(black.At(5, 5), 0xFF1E1E1Eu);  // ((15 + 1) * 255) >> 8 = 15, twice
    EXPECT_EQ(black.At(2, 2), 0xFF0F0F0Fu);
    EXPECT_EQ(black.At(8, 8), 0xFF0F0F0Fu);
}

TEST(SoftwareShapes, CopyWritesTransparentColoursAndAlphaBlendSkipsThem)
{
    YBitmap copy(12, 12);
    YDrawerToYBitmap drawer(&copy);
    drawer.FillTriangle(YPoint{0, 0}, YPoint{10, 0}, YPoint{0, 10}, 0x00123456u, BlendMode::Copy);
    EXPECT_EQ(copy.At(3, 3), 0x00123456u);
    // Outside the triangle, since 9 + 9 is greater than 10, so the bitmap's initial white is still
    // there.
    EXPECT_EQ(copy.At(9, 9), 0xFFFFFFFFu);
    drawer.Line(YPoint{0, 11}, YPoint{4, 10}, YPen{0xFF123456u, 1, BlendMode::Copy});
    EXPECT_EQ(copy.At(0, 11), 0xFF123456u);
    EXPECT_EQ(copy.At(1, 11), 0xBF123456u);  // coverage 191 becomes the alpha
    // The line rises one row in four columns, so at column 1 it is a quarter of the way up:
    // coverage 191 on row 11 and 64 (0x40) on row 10, together 255.
    EXPECT_EQ(copy.At(1, 10), 0x40123456u);

    YBitmap blend = Fixture();
    const YBitmap before = blend;
    YDrawerToYBitmap blender(&blend);
    blender.FillTriangle(YPoint{0, 0}, YPoint{10, 0}, YPoint{0, 10}, 0x00123456u, BlendMode::AlphaBlend);
    YPointDArray points = PointsD({{0.5, 0.5}, {9.5, 3.2}, {2.5, 8.5}});
    blender.FillPolygon(points, 0x00123456u, BlendMode::AlphaBlend, YPoint{});
    EXPECT_EQ(ChangedPixels(blend, before), 0);
}

TEST(SoftwareShapes, AntialiasedHalfPixelLineCompoundsItsSamples)
{
    YBitmap bitmap(10, 10);
    YDrawerToYBitmap drawer(&bitmap);
    drawer.Line(YPointD{2.5, 5}, YPointD{6.5, 5}, YPen{0xFF000000u, 1, BlendMode::AlphaBlend});
    // The line lies halfway between columns, so the samples share their weight between two
    // neighbours. The end pixels get one half and fall from 255 to about 127; those between get
    // two halves, one after the other, and fall to about 63.
    const uint8_t expected[] = {126, 63, 63, 63, 63, 127};
    for (int32_t x = 2; x <= 7; ++x) {
        EXPECT_EQ(ColorRed(bitmap.At(x, 5)), expected[x - 2]) << x;
        EXPECT_EQ(ColorBlue(bitmap.At(x, 5)), expected[x - 2]) << x;
    }
    EXPECT_EQ(bitmap.At(1, 5), 0xFFFFFFFFu);
    EXPECT_EQ(bitmap.At(8, 5), 0xFFFFFFFFu);
}

TEST(SoftwareShapes, OffsetsAndCoordinatesBeyondThe32BitRangeStayExact)
{
    YBitmap bitmap(10, 10);
    YBitmap reference(10, 10);
    YDrawerToYBitmap drawer(&bitmap), referenceDrawer(&reference);
    const YPen pen{0xFF000000u, 1, BlendMode::AlphaBlend};
    // A point plus an offset of INT_MAX is added in 64 bits.
    YPointArray points = Points({{INT_MIN + 1, 0}, {INT_MIN + 10, 9}, {5, 5}});
    // INT_MIN + 1 + INT_MAX is 0 and INT_MIN + 10 + INT_MAX is 9, so the first segment is the
    // diagonal from (0,0) to (9,9). The third point lands at INT_MAX + 5, beyond 32 bits.
    drawer.PolyLine(points, pen, YPoint{INT_MAX, 0});
    YPointArray near = Points({{0, 0}, {9, 9}, {INT_MAX, INT_MAX}});
    // The last segments of the two drawings head for different points, but both leave the 10 x 10
    // bitmap directly after (9,9), so the visible pixels must be equal.
    referenceDrawer.PolyLine(near, pen, YPoint{0, 0});
    EXPECT_TRUE(SamePixels(bitmap, reference));
    // The x of INT_MAX + 5 is recorded as INT_MAX instead of wrapping to a negative number.
    EXPECT_EQ(bitmap.currentPoint, (YPoint{INT_MAX, 5}));

    YBitmap line(10, 10), clipped(10, 10);
    // The bitmap sits near the middle of this very long line, where y is about 4.5. The expected
    // picture is the short segment from (0,4) to (9,5).
    YDrawerToYBitmap(&line).Line(YPoint{INT_MIN, 0}, YPoint{INT_MAX, 9}, pen);
    YDrawerToYBitmap(&clipped).Line(YPoint{0, 4}, YPoint{9, 5}, pen);
    EXPECT_TRUE(SamePixels(line, clipped));

    // Non-numbers and huge doubles: nothing outside the clip, no report under UBSan.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 3e9 is an ordinary double that does not fit a 32-bit integer; 1e300 does not fit 64 bits
    // either.
    for (double bad : {nan, inf, -inf, 1e300, -1e300, 3e9}) {
        YBitmap target = Fixture();
        target.SetClipRect(YRect{2, 2, 12, 9});
        const YBitmap before = target;
        YDrawerToYBitmap d(&target);
        const YPen p{0xFF00FF00u, 1, BlendMode::AlphaBlend};
        d.Line(YPointD{bad, 3}, YPointD{5, bad}, p);
        d.Line(YPointD{-bad, 4}, YPointD{bad, 6}, p);
        YPointDArray poly = PointsD({{bad, 0}, {7, bad}, {1, 8}, {-bad, -bad}});
        d.PolyLineF(poly, p, YPoint{INT_MAX, INT_MIN});
        d.FillPolygon(poly, 0xFF00FF00u, BlendMode::AlphaBlend, YPoint{INT_MAX, INT_MIN});
        YPointDArray square = PointsD({{-bad, -bad}, {bad, -bad}, {bad, bad}, {-bad, bad}});
        d.FillPolygon(square, 0xFF00FF00u, BlendMode::AlphaBlend, YPoint{});
        for (int32_t y = 0; y < target.height; ++y) {
            for (int32_t x = 0; x < target.width; ++x) {
                // Only pixels outside the clip are checked. What these coordinates paint inside it
                // is left open.
                if (x < 2 || x > 12 || y < 2 || y > 9) {
                    ASSERT_EQ(target.At(x, y), before.At(x, y)) << x << "," << y;
                }
            }
        }
    }
}
