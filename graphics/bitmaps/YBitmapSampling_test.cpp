// Sampling, scaled and rotated copies, halving and resampling.

#include "graphics/bitmaps/ScaledCopy.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/bitmaps/YBitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// Checks the samplers, the stretched and rotated copies, halving, resampling and resizing, and the
// matching mask operations. Sources are mostly filled from fixed seeds, so a failure repeats with
// the same pixels. Expected values come from hand-worked numbers, from the per-pixel sampler, or
// from doing the steps of a longer operation one by one. Many checks rely on a new bitmap starting
// as opaque white, which shows whether a pixel was written.
void FillRandom(YBitmap& b, uint32_t seed)
{
    std::mt19937 rng(seed);
    for (int64_t i = 0; i < int64_t(b.width) * b.height; ++i)
        b.pixels[i] = rng();
}

bool SamePixels(const YBitmap& a, const YBitmap& b)
{
    // The size and format tests come first, so the byte comparison covers blocks of equal length.
    // It assumes 32-bit pixels, four bytes each.
    return a.width == b.width && a.height == b.height && a.paletted == b.paletted &&
           std::memcmp(a.pixels, b.pixels, size_t(int64_t(a.width) * a.height * 4)) == 0;
}

YColor Bilinear(const YBitmap& b, float x, float y)
{
    YColor c;
    YBitmap::SampleBilinear(b, c, x, y);
    return c;
}

YColor Bicubic(const YBitmap& b, float x, float y)
{
    YColor c;
    YBitmap::SampleBicubic(b, c, x, y);
    return c;
}

}  // namespace

TEST(YBitmapSamplingTest, BilinearAtPixelsIsExactAndHalfwayBetweenWhitesIs254)
{
    YBitmap b(5, 4);
    FillRandom(b, 1);
    // The last column has no right neighbour, so x = 4 uses cell 3 with fraction 1. Its weight 255
    // returns the right pixel exactly; the last row works likewise.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(Bilinear(b, float(x), float(y)), b.At(x, y)) << x << "," << y;
    YBitmap white(2, 2);
    EXPECT_EQ(Bilinear(white, 0.5f, 0), 0xFEFEFEFEu);  // t = lrintf(127.5) = 128
    // The loss adds up over two blends: (255 * 255) >> 8 = 254 across, then (254 * 255) >> 8 = 253
    // down.
    EXPECT_EQ(Bilinear(white, 0.5f, 0.5f), 0xFDFDFDFDu);
    YBitmap pair(2, 1);
    pair.pixels[0] = 0x00000000;
    pair.pixels[1] = 0xFFFFFFFF;
    EXPECT_EQ(Bilinear(pair, 0.25f, 0), 0x3F3F3F3Fu);  // t = 64: (255 * 64) >> 8
    YBitmap column(1, 3);
    column.pixels[1] = 0x10203040;
    EXPECT_EQ(Bilinear(column, 0, 1), 0x10203040u);  // one pixel wide: no horizontal blend
}

TEST(YBitmapSamplingTest, BicubicKeepsAFlatImageAndClampsItsOvershoot)
{
    YBitmap flat(6, 6);
    flat.Fill(0x80406080u);
    // With four equal inputs every term but the first is exactly 0, so truncation loses nothing at
    // any fraction.
    EXPECT_EQ(Bicubic(flat, 2.3f, 3.7f), 0x80406080u);
    YBitmap step(6, 1);
    for (int x = 0; x < 6; ++x)
        step.pixels[x] = x < 3 ? 0xFF000000u : 0xFFFFFFFFu;
    // Catmull-Rom overshoots on both sides of the step; the stages clamp to 0 and 255.
    EXPECT_EQ(Bicubic(step, 1.5f, 0), 0xFF000000u);
    // The inputs are 0, 255, 255, 255 at t = 0.5, which gives about 270.9 before the clamp. The
    // mirrored case above gives about -15.9.
    EXPECT_EQ(Bicubic(step, 3.5f, 0), 0xFFFFFFFFu);
    // In the middle of the step the inputs are 0, 0, 255, 255: 63.75 + 95.625 - 31.875 = 127.5,
    // truncated to 127.
    EXPECT_EQ(Bicubic(step, 2.5f, 0), 0xFF7F7F7Fu);
}

// The whole-row bilinear copy against the per-pixel sampler, with clips and fractional sources.
TEST(YBitmapSamplingTest, StretchCopyBilinearEqualsThePerPixelSampler)
{
    struct Case {
        int sw, sh, dw, dh;
        YRect clip;
        float sx0, sy0, sx1, sy1;
        YColor color;
    };
    // The cases cover enlarging, shrinking with a half-strength colour, a clip with a fractional
    // source rectangle, and the smallest source the row-wise copy accepts, at colour alpha 1.
    const Case cases[] = {
        {16, 12, 25, 19, {0, 0, 24, 18}, 0, 0, 15, 11, 0xFFFFFFFFu},
        {16, 12, 7, 5, {0, 0, 6, 4}, 0, 0, 15, 11, 0x80FFFFFFu},
        {9, 7, 40, 31, {3, 5, 30, 20}, 1.5f, 0.25f, 7.75f, 6, 0xFFFFFFFFu},
        {2, 2, 13, 3, {0, 0, 12, 2}, 0, 0, 1, 1, 0x01000000u},
    };
    for (const Case& c : cases) {
        YBitmap source(c.sw, c.sh);
        FillRandom(source, uint32_t(c.sw * 100 + c.dw));
        YBitmap got(c.dw, c.dh), want(c.dw, c.dh);
        // Both targets start with the same odd colour, so a write outside the clip shows up as a
        // difference.
        got.Fill(0x12345678u);
        want.Fill(0x12345678u);
        got.SetClipRect(c.clip);
        got.StretchCopy(YRect{0, 0, c.dw - 1, c.dh - 1}, source, c.sx0, c.sy0, c.sx1, c.sy1, c.color, 1);
        ScaledCopyPlan plan;
        // The plan is built with the same clip and rectangles as the copy, so both visit the same
        // pixels at the same source positions. Without a plan the loop below would have nothing
        // valid to walk.
        ASSERT_TRUE(
            PlanScaledCopy(c.clip, YRect{0, 0, c.dw - 1, c.dh - 1}, c.sw, c.sh, c.sx0, c.sy0, c.sx1, c.sy1, plan));
        ForEachScaledPixel(plan, [&](int32_t x, int32_t y, float sx, float sy) {
            const YColor s = Bilinear(source, sx, sy);
            // The alpha rule is written out again here, so a change to the one in the copy is
            // noticed.
            want.At(x, y) = (s & 0xFFFFFFu) | ((((s >> 24) + 1) * (c.color >> 24)) >> 8) << 24;
        });
        EXPECT_TRUE(SamePixels(got, want)) << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh;
    }
}

TEST(YBitmapSamplingTest, StretchCopyEdgeCases)
{
    // A 1 x 1 source fills the whole destination with its pixel, whatever the quality.
    YBitmap dot(1, 1);
    dot.pixels[0] = 0xC0102030u;
    for (int q = 0; q <= 2; ++q) {
        YBitmap d(4, 3);
        // The source rectangle runs from 0 to 0, so every target pixel maps to the same position.
        d.StretchCopy(YRect{0, 0, 3, 2}, dot, 0, 0, 0, 0, 0xFFFFFFFFu, q);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(d.pixels[i], 0xC0102030u) << q;
    }
    // Colour alpha 255 keeps the source alpha, 0 clears it; an unknown quality writes nothing.
    YBitmap src(4, 4);
    FillRandom(src, 7);
    YBitmap keep(4, 4), none(4, 4), unknown(4, 4);
    keep.StretchCopy(YRect{0, 0, 3, 3}, src, 0, 0, 3, 3, 0xFFFFFFFFu, 0);
    // Colour alpha 0 still writes the colours: only the alpha byte becomes ((A + 1) * 0) >> 8 = 0.
    none.StretchCopy(YRect{0, 0, 3, 3}, src, 0, 0, 3, 3, 0x00FFFFFFu, 0);
    unknown.StretchCopy(YRect{0, 0, 3, 3}, src, 0, 0, 3, 3, 0xFFFFFFFFu, 3);
    EXPECT_TRUE(SamePixels(keep, src));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(none.pixels[i], src.pixels[i] & 0xFFFFFFu);
        EXPECT_EQ(unknown.pixels[i], 0xFFFFFFFFu);
    }
    // A destination starting left of the clip shows the same pixels as without the clip.
    YBitmap wide(20, 10);
    FillRandom(wide, 9);
    YBitmap full(40, 10), clipped(40, 10);
    full.StretchCopy(YRect{0, 0, 39, 9}, wide, 0, 0, 19, 9, 0xFFFFFFFFu, 1);
    // Source positions must follow from the whole destination rectangle and not from the clipped
    // part; otherwise column 13 would start again at the source's left edge.
    clipped.SetClipRect(YRect{13, 0, 39, 9});
    clipped.StretchCopy(YRect{0, 0, 39, 9}, wide, 0, 0, 19, 9, 0xFFFFFFFFu, 1);
    for (int y = 0; y < 10; ++y)
        for (int x = 13; x < 40; ++x)
            EXPECT_EQ(clipped.At(x, y), full.At(x, y)) << x << "," << y;
    // Column 12 is the last one outside the clip and keeps its initial white.
    EXPECT_EQ(clipped.At(12, 0), 0xFFFFFFFFu);
}

TEST(YBitmapSamplingTest, RotatedCopyByZeroIsAPixelCopy)
{
    YBitmap src(7, 5);
    FillRandom(src, 3);
    YBitmap d(7, 5);
    // Without a turn or a change of size the positions fall on whole pixels, where the bilinear
    // sample is exact.
    d.RotatedCopy(YRect{0, 0, 6, 4}, src, 0, 0, 6, 4, 0, 0xFFFFFFFFu);
    EXPECT_TRUE(SamePixels(d, src));
    // Turned by half a turn about the centre: pixel (x, y) comes from (6 - x, 4 - y).
    YBitmap turned(7, 5);
    turned.RotatedCopy(YRect{0, 0, 6, 4}, src, 0, 0, 6, 4, 3.14159265f, 0xFFFFFFFFu);
    // The angle is only near pi, so positions miss whole pixels by a tiny amount. The blend weight
    // still rounds to 0 or 255, which returns one pixel unchanged.
    EXPECT_EQ(turned.At(1, 1), src.At(5, 3));
    // Positions outside the source rectangle leave the destination as it was.
    YBitmap quarter(7, 7);
    quarter.RotatedCopy(YRect{0, 0, 6, 6}, src, 0, 0, 6, 4, 1.5707963f, 0xFFFFFFFFu);
    // Pixel (0, 3) lies three to the left of the centre. A quarter turn makes that three rows from
    // source row 2, so row -1 or 5, outside rows 0 to 4.
    EXPECT_EQ(quarter.At(0, 3), 0xFFFFFFFFu);
}

// Source rectangles beyond each edge of thin and small sources: nothing is read outside the
// source (the address sanitizer sees the exact pixel blocks), and a rectangle with no source
// row or column inside draws nothing.
TEST(YBitmapSamplingTest, CopiesNeverReadOutsideTheirSource)
{
    struct Rect {
        float x0, y0, x1, y1;
        bool outside;
    };
    // The one-pixel-wide and one-pixel-high sources take the nearest-pixel path at all three
    // qualities; 9 x 7 reaches the bilinear and bicubic code.
    for (auto [sw, sh] : {std::pair{1, 9}, std::pair{9, 1}, std::pair{9, 7}}) {
        YBitmap src(sw, sh);
        FillRandom(src, uint32_t(sw * sh));
        const float w = float(sw), h = float(sh);
        // In order: past both sides, past top and bottom, starting half a pixel before the right
        // and bottom ends, wholly right, below, left and above, and larger on all sides.
        const Rect rects[] = {
            {-5, 0, w + 4, h - 1, false},       {0, -5, w - 1, h + 4, false},   {w - 0.5f, 0, w + 3, h - 1, false},
            {0, h - 0.5f, w - 1, h + 3, false}, {w + 1, 0, w + 9, h - 1, true}, {0, h + 1, w - 1, h + 9, true},
            {-9, 0, -1, h - 1, true},           {0, -9, w - 1, -1, true},       {-3, -3, w + 3, h + 3, false},
        };
        for (const Rect& r : rects) {
            for (int q = 0; q <= 2; ++q) {
                YBitmap d(12, 10);
                d.StretchCopy(YRect{0, 0, 11, 9}, src, r.x0, r.y0, r.x1, r.y1, 0xFFFFFFFFu, q);
                YBitmap one(1, 1);
                // A one-pixel target has the same first and last column, so there is no distance
                // to spread the source over.
                one.StretchCopy(YRect{0, 0, 0, 0}, src, r.x0, r.y0, r.x1, r.y1, 0xFFFFFFFFu, q);
                if (r.outside) {
                    YBitmap white(12, 10);
                    EXPECT_TRUE(SamePixels(d, white)) << sw << "x" << sh << " " << r.x0 << "," << r.y0;
                    EXPECT_EQ(one.pixels[0], 0xFFFFFFFFu);
                }
            }
            YBitmap rotated(12, 10);
            rotated.RotatedCopy(YRect{0, 0, 11, 9}, src, r.x0, r.y0, r.x1, r.y1, 0.3f, 0xFFFFFFFFu);
            if (r.outside) {
                YBitmap white(12, 10);
                EXPECT_TRUE(SamePixels(rotated, white));
            }
            YAlphaMask m, ms;
            ms.SetSize(sw, sh);
            ms.Fill(200);
            m.SetSize(12, 10);
            m.Fill(0);
            // Nothing is compared for the mask; this call is here for the reads it makes.
            m.StretchCopy(YRect{0, 0, 11, 9}, ms, r.x0, r.y0, r.x1, r.y1, 255, 1);
        }
    }
}

TEST(YBitmapSamplingTest, HalvingWeighsColoursByAlpha)
{
    YBitmap src(5, 3);
    FillRandom(src, 11);
    // The first block has one opaque pixel among clear white ones. A plain mean would pull its
    // colour towards white.
    src.At(0, 0) = 0xFF102030u;
    src.At(1, 0) = 0x00FFFFFFu;
    src.At(0, 1) = 0x00FFFFFFu;
    src.At(1, 1) = 0x00FFFFFFu;
    src.At(2, 0) = 0xFF000004u;
    src.At(3, 0) = 0xFF000008u;
    src.At(2, 1) = 0xFF00000Cu;
    src.At(3, 1) = 0xFF000011u;
    YBitmap half;
    half.HalveFrom(src);
    ASSERT_EQ(half.width, 2);
    ASSERT_EQ(half.height, 1);
    EXPECT_EQ(half.pixels[0], 0x3F102030u);  // alphas 255, 0, 0, 0: the first colour, alpha 63
    EXPECT_EQ(half.pixels[1], 0xFF00000Au);  // opaque: (4 + 8 + 12 + 17) >> 2
}

TEST(YBitmapSamplingTest, ResampleChoosesCopyHalvingOrStretch)
{
    YBitmap src(40, 30);
    FillRandom(src, 5);
    YBitmap copy, half, halved, empty;
    copy.ResampleFrom(src, 40, 30, 2);
    EXPECT_TRUE(SamePixels(copy, src));
    half.ResampleFrom(src, 20, 15, 1);
    halved.HalveFrom(src);
    EXPECT_TRUE(SamePixels(half, halved));
    // A size of 0 leaves the target without pixels, and the stretch then returns before drawing.
    empty.ResampleFrom(src, 0, 0, 1);
    EXPECT_EQ(empty.pixels, nullptr);
    // Enlarging at quality 0 is bilinear; shrinking at quality 0 stays nearest.
    YBitmap up0, up1, down0, nearest(13, 9);
    // 57 is wider than 40, so quality 0 is raised to 1; the narrower 13 below keeps it.
    up0.ResampleFrom(src, 57, 41, 0);
    up1.ResampleFrom(src, 57, 41, 1);
    EXPECT_TRUE(SamePixels(up0, up1));
    down0.ResampleFrom(src, 13, 9, 0);
    nearest.StretchCopy(YRect{0, 0, 12, 8}, src, 0, 0, 39, 29, 0xFFFFFFFFu, 0);
    EXPECT_TRUE(SamePixels(down0, nearest));
    // A paletted source at another size gives a 32-bit result.
    YColor palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = 0xFF000000u | uint32_t(i * 0x010101);
    YBitmap p;
    p.SetSizePaletted(8, 8);
    std::memcpy(p.Palette(), palette, sizeof palette);
    // Each index equals its position, so an index in a result tells which source pixel it came
    // from.
    for (int i = 0; i < 64; ++i)
        p.Indices()[i] = uint8_t(i);
    YBitmap p3;
    p3.ResampleFrom(p, 3, 3, 1);
    // 3 x 3 is neither the size nor the half of 8 x 8, so the source goes through its 32-bit form.
    EXPECT_EQ(p3.paletted, 0);
    EXPECT_EQ(p3.pixels[0], palette[0]);
    YBitmap p4;
    p4.ResampleFrom(p, 4, 4, 1);  // halving keeps the palette
    EXPECT_EQ(p4.paletted, 1);
    EXPECT_EQ(p4.Indices()[5], 18);  // index (1, 1) from (2, 2)
}

TEST(YBitmapSamplingTest, ResizeWithHalvingGoesThroughHalves)
{
    YBitmap src(400, 400);
    FillRandom(src, 13);
    YBitmap resized(src);
    // Values set before the resize must survive it, since only pixels, size and clip are replaced.
    resized.density = 2;
    resized.SetScalable(false);
    // 400 is halved to 200 and then to 100, which is below 2 * 90 = 180, so the last step is a
    // stretch from 100 to 90.
    resized.ResizeWithHalving(90, 90, 1);
    YBitmap h1, h2, want;
    h1.HalveFrom(src);
    h2.HalveFrom(h1);
    want.SetSize(90, 90);
    want.StretchCopy(YRect{0, 0, 89, 89}, h2, 0, 0, 99, 99, 0xFFFFFFFFu, 1);
    EXPECT_TRUE(SamePixels(resized, want));
    EXPECT_EQ(resized.density, 2);
    EXPECT_FALSE(resized.IsScalable());
    EXPECT_EQ(resized.clip, (YRect{0, 0, 89, 89}));
    // Not below half: a plain resize.
    YBitmap plain(src), direct;
    // 2 * 250 and 2 * 210 both reach 400, so no halving takes place.
    plain.ResizeWithHalving(250, 210, 1);
    direct.ResampleFrom(src, 250, 210, 1);
    EXPECT_TRUE(SamePixels(plain, direct));
}

TEST(YAlphaMaskSamplingTest, StretchCopyScalesByLevelAndMarksTheMask)
{
    YAlphaMask src;
    src.SetSize(2, 2);
    src.coverage[0] = 0;
    src.coverage[1] = 255;
    src.coverage[2] = 255;
    src.coverage[3] = 255;
    YAlphaMask d;
    d.SetSize(3, 3);
    d.Fill(9);
    // The mark is cleared after the setup, so only the copy can set it again.
    d.ClearModified();
    // Three columns over two source pixels fall at 0, 0.5 and 1, so the middle ones are even
    // blends and the corners are exact.
    d.StretchCopy(YRect{0, 0, 2, 2}, src, 0, 0, 1, 1, 255, 1);
    EXPECT_TRUE(d.IsModified());
    EXPECT_EQ(d.At(0, 0), 0);
    EXPECT_EQ(d.At(2, 2), 255);
    EXPECT_EQ(d.At(1, 0), 127);  // (int)(0 * 0.5 + 255 * 0.5) = 127, then ((127 + 1) * 255) >> 8
    EXPECT_EQ(d.At(1, 1), 191);  // top 127, bottom 255: (int)(191.0) = 191, ((191 + 1) * 255) >> 8
    d.StretchCopy(YRect{0, 0, 2, 2}, src, 0, 0, 1, 1, 128, 0);
    EXPECT_EQ(d.At(2, 2), 128);  // ((255 + 1) * 128) >> 8
    YAlphaMask resized;
    resized.ResampleFrom(src, 2, 2, 0);
    EXPECT_EQ(std::memcmp(resized.coverage, src.coverage, 4), 0);
    src.Resize(4, 4, 0);
    EXPECT_EQ(src.width, 4);
    // The last target pixel maps to the last source pixel, whose level is 255.
    EXPECT_EQ(src.At(3, 3), 255);
    EXPECT_TRUE(src.IsModified());
}
