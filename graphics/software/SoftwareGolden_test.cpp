// Fixed scenes of the software drawer compared bit for bit with their goldens in
// testdata/golden/software/: one sheet per operation family, the family drawn in six modes
// ("AlphaBlend", "Color", "Copy", "Overlay", "Invert", "Difference", one cell each, left to
// right) over the same background: a colour gradient with a band of saturated colours at the top,
// an alpha ramp at the bottom and fully transparent columns. QUARRIO_UPDATE_GOLDEN=1 (set by
// scripts/regen-goldens) rewrites the goldens instead. On a mismatch the sheet and a difference
// image (differing pixels red, the others a pale copy of the golden) go to the build tree's
// test-output/software/, and the failure names the count of differing pixels.

#include "graphics/software/YDrawerToYBitmap.h"

#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/GraphColorSource.h"
#include "graphics/fonts/FontTestHelpers.h"
#include "graphics/testsupport/GoldenImages.h"
#include "graphics/software/BlendRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <string>

namespace {

constexpr int32_t CellWidth = 120;
constexpr int32_t CellHeight = 90;
// The order fixes each mode's column in a sheet. Sheet spells the count as 6 in its width and its
// loop, so a seventh mode needs both changed, and a reordering changes the goldens.
constexpr BlendMode SceneModes[] = {BlendModeAlphaBlend, BlendModeColor,  BlendModeCopy,
                                    BlendModeOverlay,    BlendModeInvert, BlendModeDifference};

// Packs four channels without masking them, so each must lie in 0..255; a larger one would spill
// into the channel above it. Argb(128, 66, 239, 0) gives 0x8042EF00.
YColor Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// The background of every cell.
YBitmap Background()
{
    static const YColor saturated[] = {0xFFFF0000u, 0xFFFFFF00u, 0xFF00FF00u, 0xFF00FFFFu, 0xFF0000FFu, 0xFFFF00FFu};
    YBitmap b(CellWidth, CellHeight);
    for (int32_t y = 0; y < CellHeight; ++y)
        for (int32_t x = 0; x < CellWidth; ++x) {
            // Dividing by the last index rather than the size lets the ramp reach both ends: x = 0
            // gives 0, x = 60 gives 128 and x = 119 gives 255.
            const uint32_t r = uint32_t(x * 255 / (CellWidth - 1));
            const uint32_t g = uint32_t(y * 255 / (CellHeight - 1));
            uint32_t a = 255;
            // Rows 76 to 89 take the red value as alpha. The transparent columns are applied
            // afterwards and win, so the highest alpha left on the ramp is 242, at x = 113.
            if (y >= 76)
                a = r;  // the alpha ramp
            if (x % 40 >= 34)
                a = 0;  // transparent columns, their colours kept
            // The colour is not scaled by alpha, so a fully transparent pixel still holds a colour
            // that a mode could bring out by raising its alpha.
            YColor c = Argb(a, r, g, 255 - r);
            if (y < 12 && x % 40 < 34)
                c = saturated[(x / 20) % 6];
            b.At(x, y) = c;
        }
    return b;
}

// A 24 x 16 source: colours across, alpha in stripes of 0, 128 and 255 and a ramp.
YBitmap Source()
{
    YBitmap s(24, 16);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 24; ++x) {
            const uint32_t stripe = uint32_t(x / 6);
            const uint32_t a = stripe == 0 ? 255 : stripe == 1 ? 128 : stripe == 2 ? 0 : uint32_t(y * 17);
            // Red peaks at 253 and green goes no lower than 15, so they fit as they are; blue
            // needs the mask, since 23 * 15 * 3 is 1035 and would run into green. It wraps to 11.
            s.At(x, y) = Argb(a, uint32_t(x * 11), uint32_t(255 - y * 16), uint32_t((x * y * 3) & 255));
        }
    return s;
}

// A 20 x 14 mask: a soft disc.
void DiscMask(YAlphaMask& mask)
{
    mask.SetSize(20, 14);
    for (int32_t y = 0; y < 14; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            // The centre lies between pixels, at (9.5, 6.5), so the offsets are doubled to stay
            // whole numbers.
            const int32_t dx = 2 * x - 19, dy = 2 * y - 13;
            const int32_t d = dx * dx + dy * dy;
            // Coverage falls to 0 where d is 400, ten pixels out. With only 14 rows the disc is
            // cut at top and bottom: (9, 0) has d = 170 and still gets 230. The clamp has to come
            // before the narrowing, because corner (0, 0) gives 400 - 530 = -130, which would wrap
            // to 126.
            mask.At(x, y) = uint8_t(std::clamp(400 - d, 0, 255));
        }
}

// The disc's mask with a span list of its middle rows (the other rows are never visited).
void SpannedDiscMask(YAlphaMask& mask)
{
    DiscMask(mask);
    mask.spanList = new YMaskSpanList();
    // The array comes from malloc, so it has to be released with free, not delete[].
    mask.spanList->spans = static_cast<YMaskSpan*>(std::malloc(sizeof(YMaskSpan) * 8));
    // The entries run from {3, 2, 17} to {10, 9, 17}. The moving start value makes a slanted edge
    // that cuts into the disc, so a drawer ignoring the list would paint a different shape.
    for (int32_t i = 0; i < 8; ++i)
        mask.spanList->spans[i] = YMaskSpan{3 + i, 2 + i, 17};
    mask.spanList->count = mask.spanList->capacity = 8;
}

using Scene = std::function<void(YDrawerToYBitmap&, BlendMode mode)>;

// The six cells of a scene side by side.
YBitmap Sheet(const Scene& scene)
{
    YBitmap sheet(CellWidth * 6, CellHeight);
    const YBitmap background = Background();
    for (int32_t i = 0; i < 6; ++i) {
        YBitmap cell(background);
        // The drawer works on the cell through this pointer, so the cell is declared first and
        // outlives it. A new drawer for each mode also keeps drawing state from passing into the
        // next cell.
        YDrawerToYBitmap drawer(&cell);
        scene(drawer, SceneModes[i]);
        // Rectangles include their last column and row, hence the - 1: cell 1 fills columns 120 to
        // 239.
        sheet.CopyRect(YRect{i * CellWidth, 0, i * CellWidth + CellWidth - 1, CellHeight - 1}, cell, YPoint{0, 0});
    }
    return sheet;
}

class SoftwareGolden : public fonttest::FontTest {
protected:
    static void CompareWithGolden(const YBitmap& sheet, const std::string& name)
    {
        // The qualification is needed: inside the class the plain name finds the two-argument
        // member, which hides the one in testsupport.
        testsupport::CompareWithGolden(sheet, "software", name);
    }
};

TEST_F(SoftwareGolden, BlitsMasksAndText)
{
    YBitmap source = Source();
    YAlphaMask plain, spanned;
    DiscMask(plain);
    SpannedDiscMask(spanned);
    YFont font;
    font.SetDescription(Describe("DejaVu Sans", 14));
    // Ends the test before the sheet is built, so a machine without a usable face cannot rewrite
    // the golden with the text missing.
    ASSERT_NE(font.face, nullptr);
    CompareWithGolden(Sheet([&](YDrawerToYBitmap& d, BlendMode mode) {
                          // The 37 by 29 target is no whole multiple of the 12 by 8 source piece
                          // (3 * 12 + 1, 3 * 8 + 5), so a repeated pattern ends in cut tiles.
                          d.PatBlt(YRect{4, 16, 40, 44}, source, YRect{2, 2, 13, 9}, 200, mode);
                          YRect blit{46, 14, 69, 29};
                          d.BitBlt(blit, source, YPoint{0, 0}, 255, mode);
                          blit = YRect{46, 32, 69, 47};
                          d.BitBlt(blit, source, YPoint{0, 0}, 128, mode);
                          YRect maskRect{74, 16, 93, 29};
                          d.AlphaMask(maskRect, plain, YPoint{0, 0}, 0xC0FF4000u, mode);
                          maskRect = YRect{96, 16, 115, 29};
                          d.AlphaMask(maskRect, spanned, YPoint{0, 0}, 0xFF0040FFu, mode);
                          maskRect = YRect{80, 34, 99, 47};
                          d.AlphaMask(maskRect, plain, YPoint{0, 0}, 0x80FFFFFFu, mode);
                          d.AlignedTextOutDirect(font, YRect{4, 50, 115, 72}, YString(u"Drawer Ag"), TextLayout::Left,
                                                 0xE0202080u, mode);
                          d.AlignedTextOutDirect(font, YRect{4, 66, 115, 88}, YString(u"W\u00e9x"), TextLayout::Left,
                                                 0xFFFFE000u, mode);
                      }),
                      "blits");
}

TEST_F(SoftwareGolden, StretchedRotatedAndArcBlits)
{
    YBitmap source = Source();
    const YRect all{0, 0, 23, 15};
    CompareWithGolden(Sheet([&](YDrawerToYBitmap& d, BlendMode mode) {
                          // 48 by 32 is exactly twice the source; the next call's 12 by 8 is
                          // exactly half of it.
                          d.StretchBlt(YRect{4, 14, 51, 45}, source, all, 255, mode);
                          d.StretchBlt(YRect{54, 14, 65, 21}, source, all, 200, mode);
                          d.StretchBltH(YRect{70, 14, 115, 27}, source, YRect{0, 4, 23, 9}, 255, mode);
                          d.StretchBltV(YRect{70, 30, 81, 72}, source, YRect{3, 0, 14, 15}, 255, mode);
                          d.RotatedBlt(YRect{84, 30, 115, 60}, source, all, 0.5f, 255, mode);
                          d.StretchBltArc(YRect{4, 48, 50, 86}, source, all, 1.0, 4.0, 255, mode);
                          d.StretchBlt(YRectD{54.5, 48.25, 79.5, 70.5}, source, all, 160, mode);
                      }),
                      "stretch");
}

TEST_F(SoftwareGolden, LinesAndPolyLines)
{
    CompareWithGolden(Sheet([&](YDrawerToYBitmap& d, BlendMode mode) {
                          // A pen carries its blend mode, so the pens are built inside the lambda,
                          // once for each cell.
                          const YPen opaque{0xFF101010u, 1, mode}, translucent{0x80FF2000u, 1, mode};
                          // With dx = 56 and dy = 26 the walk steps along x. After the first pixel
                          // its error is -4, so (5, 14) gets coverage 137 and (5, 15) the
                          // remaining 118.
                          d.Line(YPoint{4, 14}, YPoint{60, 40}, opaque);
                          d.Line(YPoint{4, 40}, YPoint{60, 14}, translucent);
                          // Along an axis the error keeps its starting value and no neighbour is
                          // painted, so this line and the next are one pixel wide with full
                          // coverage.
                          d.Line(YPoint{10, 44}, YPoint{10, 86}, opaque);
                          d.Line(YPoint{12, 44}, YPoint{58, 44}, translucent);
                          YPointArray zigzag;
                          for (int32_t i = 0; i < 8; ++i)
                              zigzag.Add(YPoint{16 + i * 6, i % 2 == 0 ? 50 : 84});
                          d.PolyLine(zigzag, opaque, YPoint{0, 0});
                          d.Line(YPointD{64.25, 14.5}, YPointD{115.75, 44.25}, YPen{0xFF0000FFu, 1, mode});
                          d.Line(YPointD{64.5, 44.5}, YPointD{115.5, 15.75}, YPen{0xC0FFFFFFu, 1, mode});
                          d.LineToF(YPointD{66.5, 50.5}, translucent);
                          d.LineToF(YPointD{90.25, 86.5}, translucent);
                          d.LineToF(YPointD{114.5, 52.25}, translucent);
                          d.EndLineTo();
                          YPointDArray wave;
                          for (int32_t i = 0; i <= 12; ++i)
                              wave.Add(YPointD{66.0 + i * 4.0, 68.0 + ((i * 7) % 5) * 3.5});
                          d.PolyLineF(wave, YPen{0xFF00A000u, 1, mode}, YPoint{0, 0});
                          d.PaintHorizontalPolyLine(wave, YPen{0xFFA000A0u, 1, mode}, YPoint{0, 8});
                      }),
                      "lines");
}

TEST_F(SoftwareGolden, RectanglesAndGradients)
{
    CompareWithGolden(Sheet([&](YDrawerToYBitmap& d, BlendMode mode) {
                          YRect r{4, 14, 40, 40};
                          d.Rectangle(r, 0xFF000000u, mode);
                          r = YRect{8, 18, 36, 36};
                          d.FillRectangle(r, 0x80FFFFFFu, mode);
                          r = YRect{44, 14, 44, 40};
                          d.Rectangle(r, 0xFFFF0000u, mode);  // one column wide
                          r = YRect{48, 14, 80, 14};
                          d.Rectangle(r, 0xFF0000FFu, mode);  // one row high
                          r = YRect{48, 18, 80, 40};
                          d.FillRectangle(r, 0xFF336699u, mode);
                          r = YRect{84, 14, 115, 40};
                          d.FillRectangle(r, 0x40FF8000u, mode);
                          // The two ends differ in alpha as well as colour, so the golden also
                          // fixes how alpha changes along the gradient.
                          d.FillRectangleGradient(YRect{4, 46, 58, 86}, 0xFF000000u, 0x00FFFFFFu, 1, mode);
                          d.FillRectangleGradient(YRect{62, 46, 115, 86}, 0xFFFF0000u, 0x800000FFu, 0, mode);
                      }),
                      "rectangles");
}

TEST_F(SoftwareGolden, TrianglesPolygonsAndGraphs)
{
    CompareWithGolden(Sheet([&](YDrawerToYBitmap& d, BlendMode mode) {
                          d.FillTriangle(YPoint{4, 14}, YPoint{40, 20}, YPoint{14, 44}, 0xFFFF8000u, mode);
                          YPointArray star;
                          for (int32_t i = 0; i < 5; ++i) {
                              static const int32_t xs[] = {60, 72, 45, 75, 48};
                              static const int32_t ys[] = {14, 44, 25, 25, 44};
                              // The points join every second tip, so the outline crosses itself
                              // and goes round the centre twice; the golden therefore records how
                              // the fill treats doubly enclosed areas.
                              star.Add(YPoint{xs[i], ys[i]});
                          }
                          d.FillPolygon(star, 0xC00000FFu, mode, YPoint{0, 0});
                          YPointDArray shape;
                          shape.Add(YPointD{82.5, 14.25});
                          shape.Add(YPointD{115.5, 20.75});
                          shape.Add(YPointD{108.25, 44.5});
                          shape.Add(YPointD{86.75, 38.5});
                          d.FillPolygon(shape, 0x80FFFFFFu, mode, YPoint{0, 0});
                          YPointDArray graph;
                          for (int32_t i = 0; i <= 14; ++i)
                              graph.Add(YPointD{4.0 + i * 4.0, 60.0 + ((i * 5) % 7) * 3.0});
                          const TwoColorSource colors(0xFF00C000u, 0xA000C000u);
                          d.PaintHorizontalGraph(graph, 86, colors, mode, YPoint{0, 0});
                          YPointDArray upper, lower;
                          for (int32_t i = 0; i <= 12; ++i) {
                              // Upper stays within 52 to 57 and lower within 76 to 82 at the same
                              // x values, so the two curves never cross.
                              upper.Add(YPointD{64.0 + i * 4.0, 52.0 + (i % 3) * 2.5});
                              lower.Add(YPointD{64.0 + i * 4.0, 76.0 + (i % 4) * 2.0});
                          }
                          d.PaintHorizontalIntervalGraph(upper, lower, 0xC0FF00FFu, mode, YPoint{0, 0});
                      }),
                      "polygons");
}

TEST_F(SoftwareGolden, RoundedRectangles)
{
    CompareWithGolden(Sheet([&](YDrawerToYBitmap& d, BlendMode mode) {
                          d.RoundRectangle(YRect{4, 14, 36, 40}, 0, 0xFF000000u, mode);
                          d.RoundRectangle(YRect{40, 14, 76, 40}, 4, 0xFFFF0000u, mode);
                          // 27 rows less two corners of 12 leave 3 straight rows on each side.
                          d.RoundRectangle(YRect{80, 14, 115, 40}, 12, 0x800000FFu, mode);
                          YRect r{4, 46, 56, 86};
                          d.FillRoundRectangle(r, 6, 0xFF20A020u, mode);
                          r = YRect{60, 46, 115, 86};
                          d.FillRoundRectangle(r, 18, 0x80FFFFFFu, mode);
                          d.RoundRectangle(YRect{64, 50, 111, 82}, 1, 0xFF000000u, mode);
                      }),
                      "rounded");
}

TEST_F(SoftwareGolden, CirclesAndDiscs)
{
    CompareWithGolden(Sheet([&](YDrawerToYBitmap& d, BlendMode mode) {
                          d.Circle(YPoint{10, 20}, 1, 0xFF000000u, mode);
                          d.Circle(YPoint{24, 24}, 5, 0xFFFF0000u, mode);
                          d.Circle(YPoint{56, 30}, 14, 0x800000FFu, mode);
                          d.Circle(YPoint{96, 30}, 17, 0xFFFFFFFFu, mode);
                          d.FillCircle(YPoint{8, 54}, 1, 0xFF000000u, mode);
                          d.FillCircle(YPoint{20, 56}, 4, 0xFFFF8000u, mode);
                          d.FillCircle(YPoint{42, 66}, 8, 0xC000A0FFu, mode);
                          // Covers rows 46 to 86 and columns 66 to 106, so it crosses both the
                          // alpha ramp and a set of transparent columns.
                          d.FillCircle(YPoint{86, 66}, 20, 0x80FFFFFFu, mode);
                      }),
                      "circles");
}

}  // namespace
