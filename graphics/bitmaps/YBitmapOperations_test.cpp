// The pixel operations, the colour adjustment and the rectangle and line operations.

#include "graphics/bitmaps/YBitmap.h"

#include "text/Colours.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A bitmap one pixel high, so that pixel i is simply pixels[i] in the expectations.
YBitmap Row(std::initializer_list<YColor> pixels)
{
    YBitmap b(int32_t(pixels.size()), 1);
    int i = 0;
    for (YColor p : pixels)
        b.pixels[i++] = p;
    return b;
}

// For true-colour bitmaps only: in a paletted one `pixels` is the palette, not width * height
// colours.
std::vector<YColor> PixelsOf(const YBitmap& b)
{
    return std::vector<YColor>(b.pixels, b.pixels + int64_t(b.width) * b.height);
}

// Entry i is opaque with red i, and pixel i has index i, so a value read back tells which entry or
// position it came from. Indices wrap after 255.
YBitmap Paletted(int w, int h)
{
    YBitmap b;
    b.SetSizePaletted(w, h);
    for (int i = 0; i < 256; ++i)
        b.Palette()[i] = 0xFF000000u | uint32_t(i) << 16;
    for (int i = 0; i < w * h; ++i)
        b.Indices()[i] = uint8_t(i);
    return b;
}

}  // namespace

TEST(YBitmapOperationsTest, ChannelOperations)
{
    // Each case runs one operation on a single pixel. The lambdas capture nothing, so they convert
    // to plain function pointers.
    struct Case {
        const char* label;
        void (*op)(YBitmap&);
        YColor in, out;
    };
    // The brightness case has b = 0.1 * 255 = 25.5, rounded to 26: 0 gives 26 (1A), 240 passes 255
    // and is clamped, 100 gives 126 (7E). In the NaN case the contrast becomes 0 and the
    // brightness saturates, so every channel ends at 255.
    const Case cases[] = {
        {"contrast 1 0", [](YBitmap& b) { b.ChangeContrast(1, 0); }, 0x80102030u, 0x80102030u},
        {"contrast 0 0", [](YBitmap& b) { b.ChangeContrast(0, 0); }, 0x80102030u, 0x807F7F7Fu},
        {"contrast 2 0", [](YBitmap& b) { b.ChangeContrast(2, 0); }, 0xFF00C864u, 0xFF00FF49u},
        {"brightness", [](YBitmap& b) { b.ChangeContrast(1, 0.1); }, 0xFF00F064u, 0xFF1AFF7Eu},
        {"contrast NaN", [](YBitmap& b) { b.ChangeContrast(0.0 / 0.0, 1e300); }, 0xFF102030u, 0xFFFFFFFFu},
        {"invert", [](YBitmap& b) { b.Invert(); }, 0x80102030u, 0x80EFDFCFu},
        {"invert value black", [](YBitmap& b) { b.InvertValue(); }, 0xFF000000u, 0xFFFFFFFFu},
        {"invert value grey", [](YBitmap& b) { b.InvertValue(); }, 0xFF808080u, 0xFF7F7F7Fu},
        {"invert value white", [](YBitmap& b) { b.InvertValue(); }, 0xFFFFFFFFu, 0xFF000000u},
        {"set alpha", [](YBitmap& b) { b.SetAlpha(0x40); }, 0xFF102030u, 0x40102030u},
        {"fill", [](YBitmap& b) { b.Fill(0x11223344u); }, 0xFF102030u, 0x11223344u},
    };
    for (const Case& c : cases) {
        YBitmap b = Row({c.in});
        // Cleared first so that the check below proves the operation set the flag, even for
        // contrast 1 0, which leaves the pixel as it is.
        b.ClearModified();
        c.op(b);
        EXPECT_EQ(b.pixels[0], c.out) << c.label;
        EXPECT_TRUE(b.IsModified()) << c.label;
    }
}

// Expected colours are built with the same RGBToHSV and HSVToRGB that the operations use, so this
// checks the arithmetic on h, s and v and not the conversions. The inputs include a grey, whose
// saturation is 0, and a colour with alpha 0.
TEST(YBitmapOperationsTest, HueAndSaturationGoThroughTheByteHsvForm)
{
    const YColor colours[] = {0xFFFF0000u, 0x8033CC66u, 0xFF808080u, 0x00123456u};
    for (YColor c : colours) {
        uint8_t h, s, v;
        RGBToHSV(c, h, s, v);
        YBitmap b = Row({c});
        b.ChangeHSV(1, 0, 0);  // 255 steps: one short of a full turn
        YColor want = c;
        // Adding 255 in a byte equals one step back, so hue 0 becomes 255.
        HSVToRGB(want, uint8_t(h + 255), s, v);
        EXPECT_EQ(b.pixels[0], want);
        YBitmap sat = Row({c});
        sat.ChangeSaturation(10, 0.5f);
        want = c;
        // Mirrors the order in ChangeSaturation: cut the product to an integer, add, then limit to
        // 255.
        HSVToRGB(want, h, uint8_t(std::min(255, 10 + int(float(s) * 0.5f))), v);
        EXPECT_EQ(sat.pixels[0], want);
        YBitmap big = Row({c});
        big.ChangeSaturation(0, 1e30f);  // a factor from a style package: saturated, not undefined
        want = c;
        // Zero times any finite factor stays 0, so a grey keeps its colour, while every other
        // saturation runs into the clamp.
        HSVToRGB(want, h, s == 0 ? 0 : 255, v);
        EXPECT_EQ(big.pixels[0], want);
    }
    // Three zeros leave the colour exact, but the call still counts as a modification.
    YBitmap unchanged = Row({0xFF123456u});
    unchanged.ClearModified();
    unchanged.ChangeHSV(0, 0, 0);
    EXPECT_EQ(unchanged.pixels[0], 0xFF123456u);
    EXPECT_TRUE(unchanged.IsModified());
}

TEST(YBitmapOperationsTest, PalettedBitmapsChangeTheirPalette)
{
    YBitmap b = Paletted(4, 4);
    b.Invert();
    // Entry 3 was FF030000; inverting flips the three colour channels and leaves alpha at FF. The
    // index below stays 3 because only the palette changes.
    EXPECT_EQ(b.Palette()[3], 0xFFFCFFFFu);
    EXPECT_EQ(b.Indices()[3], 3);
    b.Fill(0xFF000001u);
    EXPECT_EQ(b.Palette()[255], 0xFF000001u);
    // The rectangle operations leave paletted bitmaps alone.
    b.ClearModified();
    b.FillRect(YRect{0, 0, 3, 3}, 0);
    b.BlendVerticalLine(0, 0, 3, 0xFFFFFFFFu);
    // Both calls must return before SetModified, so an untouched flag shows that they did nothing.
    EXPECT_FALSE(b.IsModified());
    EXPECT_EQ(b.Indices()[0], 0);
}

TEST(YBitmapOperationsTest, FlipsAndQuarterTurns)
{
    YBitmap row = Row({1, 2, 3});
    // A value other than the default, to show that the turn carries the density over.
    row.density = 2;
    row.Rotate90();
    EXPECT_EQ(row.width, 1);
    EXPECT_EQ(row.height, 3);
    EXPECT_EQ(PixelsOf(row), (std::vector<YColor>{1, 2, 3}));  // A at the top
    EXPECT_EQ(row.density, 2);
    // The clip follows the new size of 1 x 3; the old one reached x = 2.
    EXPECT_EQ(row.clip, (YRect{0, 0, 0, 2}));
    row.Rotate90();
    EXPECT_EQ(PixelsOf(row), (std::vector<YColor>{3, 2, 1}));  // C B A from left to right

    // Rows 0 1, 2 3 and 4 5: the outer two change places and the middle one stays.
    YBitmap grid(2, 3);
    for (int i = 0; i < 6; ++i)
        grid.pixels[i] = YColor(i);
    grid.FlipVertical();
    EXPECT_EQ(PixelsOf(grid), (std::vector<YColor>{4, 5, 2, 3, 0, 1}));
    YBitmap one = Row({7, 8});
    one.ClearModified();
    one.FlipVertical();
    EXPECT_EQ(PixelsOf(one), (std::vector<YColor>{7, 8}));
    EXPECT_TRUE(one.IsModified());

    // Indices 0 1 2 over 3 4 5 turn clockwise into the rows 3 0, 4 1 and 5 2: each new row is an
    // old column read from the bottom up.
    YBitmap p = Paletted(3, 2);
    p.Rotate90();
    EXPECT_EQ(p.paletted, 1);
    EXPECT_EQ(p.width, 2);
    const uint8_t want[] = {3, 0, 4, 1, 5, 2};
    EXPECT_EQ(std::memcmp(p.Indices(), want, 6), 0);
    p.FlipVertical();
    const uint8_t flipped[] = {5, 2, 4, 1, 3, 0};
    EXPECT_EQ(std::memcmp(p.Indices(), flipped, 6), 0);
}

TEST(YBitmapOperationsTest, FillTransparentColorsBleedsVisibleColours)
{
    constexpr YColor marker = 0x00FF0000u;
    // Without a visible pixel there is no seed, so every pixel keeps the marker.
    YBitmap clear(3, 3);
    clear.Fill(0);
    clear.FillTransparentColors();
    for (YColor p : PixelsOf(clear))
        EXPECT_EQ(p, marker);
    // New true-colour bitmaps start as opaque white, so there is no transparent pixel to fill and
    // the flag stays clear.
    YBitmap opaque(3, 3);
    opaque.At(1, 1) = 0xFF123456u;
    opaque.ClearModified();
    opaque.FillTransparentColors();
    EXPECT_EQ(opaque.At(1, 1), 0xFF123456u);
    EXPECT_FALSE(opaque.IsModified());

    // A seed takes its most opaque neighbour (the first on a tie; pure red gives red 254);
    // seeds spread only to diagonal neighbours.
    YBitmap b(5, 3);
    b.Fill(0);
    // Three visible pixels in corners of a 5 x 3 transparent image: red at the left, two of equal
    // alpha at the right. Column 2 touches none of them and can only get its colour by spreading.
    b.At(0, 0) = 0xFFFF0000u;
    b.At(4, 0) = 0x80102030u;
    b.At(4, 2) = 0x80405060u;
    b.FillTransparentColors();
    EXPECT_EQ(b.At(1, 0), 0x00FE0000u);
    EXPECT_EQ(b.At(1, 1), 0x00FE0000u);
    EXPECT_EQ(b.At(3, 1), 0x00102030u);  // (4, 0) comes before (4, 2) among the neighbours
    // The seeds (1, 1) and (3, 1) both touch this pixel diagonally. The queue is sorted by column,
    // so (1, 1) comes first and its colour wins.
    EXPECT_EQ(b.At(2, 2), 0x00FE0000u);  // spread from the seed (1, 1)
    EXPECT_EQ(b.At(2, 0), 0x00FE0000u);  // spread from (1, 1), diagonal
    EXPECT_EQ(b.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(b.At(4, 2), 0x80405060u);
}

TEST(YBitmapOperationsTest, AdjustColors)
{
    YBitmap neutral = Row({0xFF102030u});
    neutral.ClearModified();
    YColorAdjustment off;
    off.enabled = 1;
    // Enabled but with nothing to change, the adjustment is neutral and must return before the
    // flag is set.
    neutral.AdjustColors(off);
    EXPECT_EQ(neutral.pixels[0], 0xFF102030u);
    EXPECT_FALSE(neutral.IsModified());

    // Colorize alpha 0 without flags keeps the colours; only the contrast applies.
    YColorAdjustment contrast = off;
    contrast.contrast = 2;
    YBitmap a = Row({0xFF00C864u}), want = Row({0xFF00C864u});
    a.AdjustColors(contrast);
    want.ChangeContrast(2, 0);
    EXPECT_EQ(a.pixels[0], want.pixels[0]);

    // Full-strength colorize: the colour's hue with the pixel's saturation and value.
    YColorAdjustment hue = off;
    hue.colorizeColor = 0xFF0000FFu;
    YBitmap c = Row({0x80FF0000u});
    c.AdjustColors(hue);
    uint8_t hb, sb, vb;
    RGBToHSV(0xFF0000FFu, hb, sb, vb);
    YColor blue = 0x80FF0000u;
    // The red pixel has saturation and value 255, so only its hue changes; alpha 80 stays.
    HSVToRGB(blue, hb, 255, 255);  // hue 170 of the 256-step circle
    EXPECT_EQ(c.pixels[0], blue);
    hue.colorizeWithSaturation = 1;
    hue.colorizeColor = 0xFF8080FFu;
    YBitmap g = Row({0xFF404040u});
    g.AdjustColors(hue);
    YColor target = 0xFF404040u;
    uint8_t hc, sc, vc;
    RGBToHSV(0xFF8080FFu, hc, sc, vc);
    // The value 0x40 is the pixel's largest channel; hue and saturation come from the colorize
    // colour.
    HSVToRGB(target, hc, sc, 0x40);
    EXPECT_EQ(g.pixels[0], target);
    // Half strength blends channel by channel.
    hue.colorizeWithSaturation = 0;
    hue.colorizeColor = 0x800000FFu;
    YBitmap h = Row({0xFFFF0000u});
    h.AdjustColors(hue);
    // Strength 0x80 is 128, so red becomes 255 * 127 >> 8 = 126 and blue 255 * 128 >> 8 = 127.
    // Green is taken from `blue`, since the byte hue may not give a pure blue.
    const YColor mixed =
        0xFF000000u | ((255u * 127) >> 8) << 16 | (((blue >> 8) & 255) * 128 >> 8) << 8 | ((255u * 128) >> 8);
    EXPECT_EQ(h.pixels[0], mixed);
    // With the brightness flag the recolouring of the colour conversions runs.
    hue.colorizeWithBrightness = 1;
    hue.colorizationAlgorithm = 1;
    YBitmap k = Row({0xFF336699u});
    k.AdjustColors(hue);
    YColor viaHsv = 0xFF336699u;
    // The flags and algorithm number match the fields set above, so both ways must give the same
    // colour.
    AdjustColorHSV(viaHsv, 0x800000FFu, false, true, 1);
    EXPECT_EQ(k.pixels[0], viaHsv);
}

TEST(YBitmapOperationsTest, RectanglesAndVerticalLines)
{
    YBitmap b(6, 4);
    b.Fill(0);
    b.SetClipRect(YRect{1, 1, 4, 2});
    // Reaches past the bitmap on purpose: only the clip, columns 1 to 4 and rows 1 to 2, may be
    // filled.
    b.FillRect(YRect{0, 0, 9, 9}, 0xFF00FF00u);
    EXPECT_EQ(b.At(0, 0), 0u);
    EXPECT_EQ(b.At(1, 1), 0xFF00FF00u);
    EXPECT_EQ(b.At(4, 2), 0xFF00FF00u);
    EXPECT_EQ(b.At(5, 2), 0u);

    YBitmap src(3, 3);
    for (int i = 0; i < 9; ++i)
        src.pixels[i] = YColor(0x10 + i);
    YBitmap d(5, 5);
    d.Fill(0);
    // From (1, 0) the 3 x 3 source has two columns and three rows left, so only x 1 to 2 and y 1
    // to 3 are written. Target (2, 3) gets source (2, 2), which is 0x18.
    d.CopyRect(YRect{1, 1, 4, 4}, src, YPoint{1, 0});  // larger than what the source has
    EXPECT_EQ(d.At(1, 1), 0x11u);
    EXPECT_EQ(d.At(2, 3), 0x18u);
    EXPECT_EQ(d.At(3, 1), 0u);
    EXPECT_EQ(d.At(1, 4), 0u);
    // Within one bitmap, overlapping downwards.
    YBitmap self(1, 4);
    for (int i = 0; i < 4; ++i)
        self.pixels[i] = YColor(i + 1);
    // Copied from the bottom row up. Going downwards, each row would read the one just written and
    // give 1, 1, 1, 1.
    self.CopyRect(YRect{0, 1, 0, 3}, self, YPoint{0, 0});
    EXPECT_EQ(PixelsOf(self), (std::vector<YColor>{1, 1, 2, 3}));

    YBitmap line(3, 4);
    line.At(1, 0) = 0xFF000000u;
    line.At(1, 1) = 0x00FFFFFFu;
    line.At(1, 2) = 0x80FF0000u;
    line.SetClipRect(YRect{0, 0, 2, 2});
    // The ends are reversed and run past the image; after sorting and clipping rows 0 to 2 are
    // drawn. In row 2 the alphas 128 + 128 stop at 255.
    line.BlendVerticalLine(1, 5, 0, 0x800000FFu);
    EXPECT_EQ(line.At(1, 0), 0xFF00007Fu);  // over opaque: (0 * 127 + 255 * 128) >> 8
    EXPECT_EQ(line.At(1, 1), 0x800000FFu);  // over transparent: the colour with alpha 128
    EXPECT_EQ(line.At(1, 2), 0xFF7E007Fu);  // (255 * 127) >> 8 and (255 * 128) >> 8
    EXPECT_EQ(line.At(1, 3), 0xFFFFFFFFu);  // outside the clip
    // Column 3 lies right of the clip, so the call returns before it addresses a pixel.
    line.BlendVerticalLine(3, 0, 2, 0xFF000000u);
    EXPECT_EQ(line.At(2, 0), 0xFFFFFFFFu);
}
