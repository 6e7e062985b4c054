// The drawer's worst calls: coordinates, offsets and radii at the ends of the 32-bit range, and
// doubles that are not numbers or are huge. Each must finish quickly (its cost bounded by the
// clip: ctest runs this suite alone as software_drawer_extremes_test under a 60 s timeout),
// report nothing under the sanitizers and change no pixel outside the clip.
#include "graphics/software/YDrawerToYBitmap.h"

#include "graphics/bitmaps/YBitmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <limits>
#include <vector>

namespace {

// The bounds are inclusive. Five columns remain on the left and right and four rows above and
// below, where a stray write can be seen.
constexpr YRect Clip{5, 4, 20, 19};  // 16 x 16 inside a 26 x 24 bitmap

// Runs draw on a patterned bitmap and compares the pixels outside Clip with a snapshot; what is
// painted inside is not checked. It returns void because ASSERT_EQ leaves the function with a
// plain return.
void ExpectOnlyTheClipChanges(const std::function<void(YDrawerToYBitmap&)>& draw)
{
    {
        YBitmap bitmap(26, 24);
        for (int32_t i = 0; i < 26 * 24; ++i) {
            // The product wraps in unsigned arithmetic and the remainder stays below 0xFFFFFF, so
            // alpha remains 0x80 while the colour changes from pixel to pixel: i = 1 gives
            // 0x80377A4F.
            bitmap.pixels[i] = 0x80000000u + uint32_t(i) * 2654435761u % 0xFFFFFFu;
        }
        bitmap.SetClipRect(Clip);
        const YBitmap before = bitmap;
        YDrawerToYBitmap drawer(&bitmap);
        drawer.SetClip(Clip);
        draw(drawer);
        for (int32_t y = 0; y < 24; ++y) {
            for (int32_t x = 0; x < 26; ++x) {
                if (x < Clip.x0 || x > Clip.x1 || y < Clip.y0 || y > Clip.y1) {
                    ASSERT_EQ(bitmap.At(x, y), before.At(x, y)) << x << "," << y;
                }
            }
        }
    }
}

// Ordered comparisons with a NaN are false, so it slips past a test such as x < low, and
// converting it or an infinity to an integer is undefined.
const double Nan = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

}  // namespace

TEST(SoftwareDrawerExtremes, BlitRectanglesAcrossThe32BitRange)
{
    YBitmap source(9, 7);
    ExpectOnlyTheClipChanges([&](YDrawerToYBitmap& d) {
        // The difference of its edges is 4294967295, which a signed 32-bit width cannot hold.
        const YRect all{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
        for (BlendMode mode : {BlendMode::AlphaBlend, BlendMode::Copy, BlendMode::Add}) {
            // A fresh copy for each mode, so that every BitBlt starts from the full range whatever
            // the call does to its rectangle.
            YRect dest = all;
            d.BitBlt(dest, source, YPoint{INT_MIN, INT_MAX}, 200, mode);
            d.PatBlt(all, source, all, 200, mode);
            d.StretchBlt(all, source, all, 200, mode);
            d.StretchBlt(YRectD{-1e300, Nan, 1e300, Inf}, source, all, 200, mode);
            d.StretchBltH(all, source, all, 200, mode);
            d.StretchBltV(all, source, all, 200, mode);
            d.RotatedBlt(all, source, all, 1.0f, 200, mode);
            d.StretchBltArc(all, source, all, 0.5, 2.5, 200, mode);
            d.StretchBltArc(all, source, all, Nan, 2.5, 200, mode);
        }
    });
}

TEST(SoftwareDrawerExtremes, FarOffAndHugeVerticesFillOnlyTheClip)
{
    ExpectOnlyTheClipChanges([](YDrawerToYBitmap& d) {
        // The height is 4000000000, beyond 32 bits. Around row 10 the edges lie near x = 3.5 and x
        // = 12.5, so the triangle really crosses the clip and covers only its left part.
        d.FillTriangle(YPoint{10, -2000000000}, YPoint{15, 2000000000}, YPoint{-3, 2000000000}, 0x80FF0000u,
                       BlendMode::AlphaBlend);
        // Both spans are 2^32 - 1, so their product is close to 2^64 and exceeds even a signed
        // 64-bit integer.
        d.FillTriangle(YPoint{INT_MIN, INT_MIN}, YPoint{INT_MAX, 0}, YPoint{INT_MIN, INT_MAX}, 0x80FF0000u,
                       BlendMode::Invert);
        YPointArray points;
        for (YPoint p : {YPoint{-INT_MAX, -5}, YPoint{INT_MAX, 7}, YPoint{INT_MAX, 30}, YPoint{INT_MIN, 12}}) {
            points.Add(p);
        }
        // A vertex at INT_MAX moved by INT_MAX lies at 4294967294, so the shifted coordinates need
        // more than 32 bits.
        d.FillPolygon(points, 0x80FF0000u, BlendMode::AlphaBlend, YPoint{INT_MAX, INT_MIN});
        d.FillPolygon(points, 0x80FF0000u, BlendMode::AlphaBlend, YPoint{INT_MIN, INT_MAX});
        YPointDArray pointsD;
        for (YPointD p : {YPointD{-1e300, -1e300}, YPointD{1e300, 3}, YPointD{Nan, 5}, YPointD{3e9, -Inf}}) {
            pointsD.Add(p);
        }
        d.FillPolygon(pointsD, 0x80FF0000u, BlendMode::AlphaBlend, YPoint{INT_MAX, INT_MAX});
        YPointDArray huge;
        // These vertices are finite, yet a product of two of their coordinates overflows a double
        // to infinity.
        for (YPointD p : {YPointD{-1e300, -1e300}, YPointD{1e300, -1e300}, YPointD{1e300, 1e300}}) {
            huge.Add(p);
        }
        d.FillPolygon(huge, 0x80FF0000u, BlendMode::Invert, YPoint{});
        const TwoColorSource colors(0x80102030u, 0x80405060u);
        d.PaintHorizontalGraph(huge, INT_MIN, colors, BlendMode::AlphaBlend, YPoint{INT_MIN, INT_MAX});
        // The two arrays differ in length, three points against four, and the second also holds a
        // NaN and an infinity.
        d.PaintHorizontalIntervalGraph(huge, pointsD, 0x80102030u, BlendMode::AlphaBlend, YPoint{INT_MAX, INT_MIN});
    });
}

TEST(SoftwareDrawerExtremes, LinesAcrossTheRangeAndNonNumbers)
{
    ExpectOnlyTheClipChanges([](YDrawerToYBitmap& d) {
        const YPen pen{0x80FF00FFu, 1, BlendMode::Add};
        // The line is 2^32 columns long but meets the clip near its midpoint, at a height of about
        // 4.5; stepping there pixel by pixel from the start would take some two billion steps.
        d.Line(YPoint{INT_MIN, 0}, YPoint{INT_MAX, 9}, pen);
        d.Line(YPoint{INT_MIN, INT_MIN}, YPoint{INT_MAX, INT_MAX}, pen);
        YPointArray points;
        for (YPoint p : {YPoint{INT_MIN, 0}, YPoint{INT_MAX, INT_MAX}, YPoint{0, INT_MIN}, YPoint{5, 5}}) {
            points.Add(p);
        }
        d.PolyLine(points, pen, YPoint{INT_MAX, INT_MAX});
        d.LineTo(YPoint{INT_MIN, INT_MAX}, pen);
        d.LineTo(YPoint{INT_MAX, INT_MIN}, pen);
        d.EndLineTo();
        for (double bad : {Nan, Inf, -Inf, 1e300, -1e300, 3e9}) {
            d.Line(YPointD{bad, 5.5}, YPointD{-bad, 9}, pen);
            d.Line(YPointD{3, bad}, YPointD{bad, bad}, pen);
            d.LineToF(YPointD{bad, 1}, pen);
            d.LineToF(YPointD{-bad, 15}, pen);
            YPointDArray line;
            // The last segment is finite and horizontal at 5.5, so it crosses the clip even where
            // the other points are not numbers.
            for (YPointD p : {YPointD{bad, 0}, YPointD{7, -bad}, YPointD{1e12, 5.5}, YPointD{-1e12, 5.5}}) {
                line.Add(p);
            }
            d.PolyLineF(line, pen, YPoint{INT_MIN, INT_MAX});
            d.PaintHorizontalPolyLine(line, pen, YPoint{});
        }
    });
}

TEST(SoftwareDrawerExtremes, RadiiAtTheEndsOfTheRange)
{
    ExpectOnlyTheClipChanges([](YDrawerToYBitmap& d) {
        // INT_MIN has no positive counterpart in 32 bits, and the squares of 46340 and 46341 lie
        // on either side of INT_MAX.
        for (int32_t r : {INT_MAX, INT_MIN, 46339, 46340, 46341, 1 << 30}) {
            // INT_MAX / sqrt(2) is about 1518500249.3, so for that radius the exact circle has its
            // 45-degree point near (4.3, 7.3), right beside the clip's left edge.
            d.Circle(YPoint{5 - 1518500250, 7 - 1518500249}, r, 0x80FF0000u, BlendMode::AlphaBlend);
            // The centre is inside the clip and the positive radii reach far beyond it, so the
            // outline misses the clip while the disc below covers it.
            d.Circle(YPoint{10, 10}, r, 0x80FF0000u, BlendMode::Invert);
            d.FillCircle(YPoint{3, INT_MAX}, r, 0x80FF0000u, BlendMode::AlphaBlend);
            d.FillCircle(YPoint{10, 10}, r, 0x80FF0000u, BlendMode::Invert);
            YRect all{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
            d.FillRoundRectangle(all, r, 0x80FF0000u, BlendMode::Invert);
            d.RoundRectangle(all, r, 0x80FF0000u, BlendMode::Invert);
            YRect frame{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
            d.Rectangle(frame, 0x80FF0000u, BlendMode::Invert);
            d.FillRectangle(frame, 0x80FF0000u, BlendMode::Invert);
            // The colours run over a span of 4294967295, so a position multiplied by a colour
            // difference needs more than 32 bits.
            d.FillRectangleGradient(frame, 0x00000000u, 0xFFFFFFFFu, 1, BlendMode::AlphaBlend);
        }
    });
}
