// The placed and sliced bitmaps, the gradients and the shapes, through the recording drawer.

#include "graphics/drawing/RecordingDrawer.h"
#include "graphics/drawing/YShape.h"

#include "core/YException.h"
#include "graphics/bitmaps/YBitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the shared drawing operations on a RecordingDrawer and compares the primitive calls they
// end in, by name, order, geometry, colour and blend mode. A drawer starts with an empty record,
// so a test or block makes a new one for what it wants to count; where one drawer serves several
// calls, the entries follow each other in call order. Rectangles include both end coordinates, so
// {0, 0, 19, 19} is 20 pixels wide, and the expected values below depend on that. Ops reduces a
// record to the operation names, for tests where the sequence matters first.
std::vector<std::string> Ops(const RecordingDrawer& d)
{
    std::vector<std::string> ops;
    for (const auto& c : d.calls)
        ops.push_back(c.op);
    return ops;
}

}  // namespace

TEST(PlaceBitmap, EachLayoutTypeCallsItsBlit)
{
    YBitmap bitmap(8, 8);
    const YRect dest{0, 0, 15, 15}, source{0, 0, 7, 7};
    // Type 12 is accepted and draws nothing, although 11 and 16 throw in the next test, so the
    // accepted types are not one continuous range.
    const struct {
        uint8_t type;
        const char* op;  // nullptr: nothing drawn
    } cases[] = {{0, "StretchBlt"}, {1, "StretchBltV"}, {2, "StretchBltH"}, {3, "PatBlt"},
                 {4, nullptr},      {5, nullptr},       {7, nullptr},       {12, nullptr}};
    for (const auto& c : cases) {
        // A new drawer for each type keeps the size check below about this type alone.
        RecordingDrawer d;
        d.PlaceBitmap(dest, bitmap, source, c.type, 200, BlendMode::Copy);
        if (c.op == nullptr) {
            EXPECT_TRUE(d.calls.empty()) << int(c.type);
            continue;
        }
        ASSERT_EQ(d.calls.size(), 1u) << int(c.type);
        EXPECT_EQ(d.calls[0].op, c.op);
        EXPECT_EQ(d.calls[0].rect, dest);
        EXPECT_EQ(d.calls[0].source, source);
        // The meaning of value depends on the operation: here it is the 200 passed in, for a
        // gradient the direction, for a rounded rectangle the corner size, for a polygon the
        // number of points.
        EXPECT_EQ(d.calls[0].value, 200);
        EXPECT_EQ(d.calls[0].mode, BlendMode::Copy);
    }
}

TEST(PlaceBitmap, UnknownTypesThrowAndEmptyBitmapsDrawNothing)
{
    YBitmap bitmap(8, 8), empty;
    RecordingDrawer d;
    for (uint8_t type : {8, 9, 11, 16, 19}) {
        try {
            d.PlaceBitmap(YRect{0, 0, 9, 9}, bitmap, YRect{0, 0, 7, 7}, type, 255, BlendMode::AlphaBlend);
            // Reached when PlaceBitmap returns without throwing; it records a failure and lets the
            // loop go on to the other types.
            ADD_FAILURE() << int(type);
        } catch (const YException& e) {
            EXPECT_EQ(e.message.ToUTF8StdString(), "Invalid bitmap layout flags specified for processing.");
        }
    }
    // Type 8 threw above with a filled bitmap. Here it must not, so the test for an empty bitmap
    // has to come before the type is examined.
    d.PlaceBitmap(YRect{0, 0, 9, 9}, empty, YRect{0, 0, 7, 7}, 8, 255, BlendMode::AlphaBlend);
    // The drawer has served the throwing calls too, so this also shows that they drew nothing
    // before they threw.
    EXPECT_TRUE(d.calls.empty());
}

TEST(DrawBitmapSliced, LargeTargetCopiesCornersAndStretchesTheRest)
{
    YBitmap bitmap(9, 9);
    RecordingDrawer d;
    const double k = d.DrawBitmapSliced(YRect{0, 0, 19, 19}, bitmap, YRect{0, 0, 8, 8}, YSliceLayout{4, 4}, 255,
                                        BlendMode::AlphaBlend, 1.0);
    EXPECT_EQ(k, 1.0);
    // The order is top and bottom edge, the corners top-left, bottom-left, top-right and
    // bottom-right, then left edge, right edge and centre. The indexes below rely on it.
    EXPECT_EQ(Ops(d), (std::vector<std::string>{"StretchBlt", "StretchBlt", "BitBlt", "BitBlt", "BitBlt", "BitBlt",
                                                "StretchBlt", "StretchBlt", "StretchBlt"}));
    // Edges, then the unscaled corners from their source corners' top-left.
    EXPECT_EQ(d.calls[0].rect, (YRect{4, 0, 15, 3}));
    // Corners of 4 in a 9 pixel source leave one middle column, 8 - 4 - 4 + 1 = 1, at x = 4. The
    // top edge stretches that column over the 12 pixels from 4 to 15.
    EXPECT_EQ(d.calls[0].source, (YRect{4, 0, 4, 3}));
    EXPECT_EQ(d.calls[1].rect, (YRect{4, 16, 15, 19}));
    EXPECT_EQ(d.calls[2].rect, (YRect{0, 0, 3, 3}));
    EXPECT_EQ(d.calls[3].rect, (YRect{0, 16, 3, 19}));
    // An unscaled corner needs no source rectangle, just a starting point: the lower source corner
    // begins at 8 - 4 + 1 = 5, while its target begins at 19 - 4 + 1 = 16.
    EXPECT_EQ(d.calls[3].point, (YPoint{0, 5}));
    EXPECT_EQ(d.calls[4].rect, (YRect{16, 0, 19, 3}));
    EXPECT_EQ(d.calls[4].point, (YPoint{5, 0}));
    EXPECT_EQ(d.calls[5].rect, (YRect{16, 16, 19, 19}));
    EXPECT_EQ(d.calls[6].rect, (YRect{0, 4, 3, 15}));
    EXPECT_EQ(d.calls[7].rect, (YRect{16, 4, 19, 15}));
    EXPECT_EQ(d.calls[8].rect, (YRect{4, 4, 15, 15}));
    // The centre comes from the single source pixel at 4, 4 and fills 12 by 12 pixels.
    EXPECT_EQ(d.calls[8].source, (YRect{4, 4, 4, 4}));
}

TEST(DrawBitmapSliced, SmallTargetScalesTheCorners)
{
    YBitmap bitmap(9, 9);
    RecordingDrawer d;
    const double k = d.DrawBitmapSliced(YRect{0, 0, 5, 5}, bitmap, YRect{0, 0, 8, 8}, YSliceLayout{4, 4}, 255,
                                        BlendMode::AlphaBlend, 1.0);
    // The factor comes from the coordinate differences, 5 / 8 = 0.625, and not from the pixel
    // counts, 6 / 9. A corner of 4 then becomes 2.5, which is cut to 2 pixels.
    EXPECT_DOUBLE_EQ(k, 0.625);
    // Scaled corners can't be copied pixel for pixel, so all nine parts go through a stretching
    // call.
    EXPECT_EQ(d.Count("BitBlt"), 0);
    ASSERT_EQ(d.calls.size(), 9u);
    EXPECT_EQ(d.calls[2].rect, (YRect{0, 0, 1, 1}));  // 2 by 2 corner from the 4 by 4 source corner
    EXPECT_EQ(d.calls[2].source, (YRect{0, 0, 3, 3}));
    EXPECT_EQ(d.calls[5].rect, (YRect{4, 4, 5, 5}));
    // Two corners of 2 pixels leave columns and rows 2 to 3 of the six for the centre, so the
    // parts still meet without a gap or an overlap.
    EXPECT_EQ(d.calls[8].rect, (YRect{2, 2, 3, 3}));
}

TEST(DrawBitmapSliced, SameSizeNoCornersAndNegativeScale)
{
    YBitmap bitmap(9, 9);
    {
        RecordingDrawer d;  // same size and unit scale: one copy
        // The target runs from 3 to 11, which is 9 pixels like the source. Its position doesn't
        // matter for the shortcut, just its size and the scale.
        EXPECT_EQ(d.DrawBitmapSliced(YRect{3, 3, 11, 11}, bitmap, YRect{0, 0, 8, 8}, YSliceLayout{4, 4}, 255,
                                     BlendMode::AlphaBlend, 1.0),
                  1.0);
        EXPECT_EQ(Ops(d), std::vector<std::string>{"BitBlt"});
    }
    {
        RecordingDrawer d;  // no corners: the centre layout over the whole
        // With both corner sizes 0 there are no edges to separate, and one call covers the target.
        // LayoutRepeat selects PatBlt, as type 3 does in PlaceBitmap.
        YSliceLayout layout{0, 0, LayoutRepeat};
        d.DrawBitmapSliced(YRect{0, 0, 29, 29}, bitmap, YRect{0, 0, 8, 8}, layout, 255, BlendMode::AlphaBlend, 1.0);
        EXPECT_EQ(Ops(d), std::vector<std::string>{"PatBlt"});
    }
    {
        RecordingDrawer d;  // a negative scale keeps every part inside dest
        // The scale of -2.0 comes back as 0.0, so the corners shrink to nothing. Used as it
        // stands, a negative corner size would move the inner parts past the edges of the target.
        EXPECT_EQ(d.DrawBitmapSliced(YRect{0, 0, 19, 19}, bitmap, YRect{0, 0, 8, 8}, YSliceLayout{4, 4}, 255,
                                     BlendMode::AlphaBlend, -2.0),
                  0.0);
        for (const auto& c : d.calls) {
            EXPECT_GE(c.rect.x0, 0);
            EXPECT_LE(c.rect.x1, 19);
        }
    }
}

TEST(FillGradientByLines, EqualWhiteColoursStayOpaqueWhite)
{
    RecordingDrawer d;
    // Direction 1 changes the colour from left to right, so the ten columns become ten fills, each
    // one pixel wide and the full height of the rectangle.
    d.FillGradientByLines(YRect{0, 0, 9, 4}, 0xFFFFFFFF, 0xFFFFFFFF, 1, BlendMode::Modulate);
    ASSERT_EQ(d.Count("FillRectangle"), 10);
    int32_t x = 0;
    for (const auto& c : d.calls) {
        // With equal end colours each step must give back the same value. A carry or rounding loss
        // in one channel would show here as a changed colour.
        EXPECT_EQ(c.color, 0xFFFFFFFFu);
        EXPECT_EQ(c.rect, (YRect{x, 0, x, 4}));
        EXPECT_EQ(c.mode, BlendMode::Modulate);
        ++x;
    }
}

TEST(FillGradientByLines, EveryStepIsExactOverAFullRange)
{
    RecordingDrawer d;
    // 256 columns for 256 levels: alpha and blue both rise by exactly one per column while red and
    // green stay 0. Column 128, for example, must be 0x80000080.
    d.FillGradientByLines(YRect{0, 0, 255, 0}, 0x00000000, 0xFF0000FF, 1, BlendMode::AlphaBlend);
    ASSERT_EQ(d.Count("FillRectangle"), 256);
    for (uint32_t g = 0; g < 256; ++g)
        EXPECT_EQ(d.calls[g].color, (g << 24) | g) << g;
}

TEST(FillGradientByLines, EndsClipAndDirection)
{
    {
        RecordingDrawer d;  // two columns: exactly the two colours
        // All four channels differ between the ends, and red, green and blue rise while alpha
        // falls, so both signs of the difference are covered.
        d.FillGradientByLines(YRect{5, 0, 6, 9}, 0xFF102030, 0x80405060, 1, BlendMode::AlphaBlend);
        ASSERT_EQ(d.calls.size(), 2u);
        EXPECT_EQ(d.calls[0].color, 0xFF102030u);
        EXPECT_EQ(d.calls[1].color, 0x80405060u);
    }
    {
        RecordingDrawer d;  // rows, narrowed to the clip; t still runs over the whole rectangle
        // Of the eleven rows, the clip leaves 5 and 6. Its right edge at 99 must not widen the
        // fills, which still end at the rectangle's 9.
        d.clip = YRect{0, 5, 99, 6};
        d.FillGradientByLines(YRect{0, 0, 9, 10}, 0xFF000000, 0xFF0000FF, 2, BlendMode::AlphaBlend);
        ASSERT_EQ(d.calls.size(), 2u);
        EXPECT_EQ(d.calls[0].rect, (YRect{0, 5, 9, 5}));
        // Row 5 of 0 to 10 is halfway: 255 * 5 / 10 = 127.5, cut to 127, which is 0x7F in blue.
        // Starting the gradient at the clip's edge would give 0 instead.
        EXPECT_EQ(d.calls[0].color, 0xFF00007Fu);  // t = 127
        EXPECT_EQ(d.calls[1].rect, (YRect{0, 6, 9, 6}));
    }
    {
        RecordingDrawer d;
        // The right edge lies before the left one, so the rectangle has no columns and the loop
        // must not run, nor divide by the width.
        d.FillGradientByLines(YRect{5, 0, 4, 9}, 0xFF000000, 0xFFFFFFFF, 1, BlendMode::AlphaBlend);
        EXPECT_TRUE(d.calls.empty());
    }
}

TEST(FillGradientByType, TypesSplitAndReverse)
{
    // The two colours differ in the last digit, which is enough to tell a reversed gradient from a
    // forward one.
    const YColor a = 0xFF000001, b = 0xFF000002;
    const YRect r{0, 0, 9, 19};
    struct Expect {
        YRect rect;
        YColor from, to;
        int32_t direction;
    };
    // Types 0 to 3 run down the rectangle (direction 2) and 4 to 7 across it (direction 1). Odd
    // types swap the colours. Types 2, 3, 6 and 7 split it into two halves with opposite colour
    // order: 20 rows become 0 to 9 and 10 to 19, 10 columns become 0 to 4 and 5 to 9. Other
    // numbers draw nothing.
    const struct {
        int32_t type;
        std::vector<Expect> calls;
    } cases[] = {
        {0, {{r, a, b, 2}}},
        {1, {{r, b, a, 2}}},
        {2, {{{0, 0, 9, 9}, a, b, 2}, {{0, 10, 9, 19}, b, a, 2}}},
        {3, {{{0, 0, 9, 9}, b, a, 2}, {{0, 10, 9, 19}, a, b, 2}}},
        {4, {{r, a, b, 1}}},
        {5, {{r, b, a, 1}}},
        {6, {{{0, 0, 4, 19}, a, b, 1}, {{5, 0, 9, 19}, b, a, 1}}},
        {7, {{{0, 0, 4, 19}, b, a, 1}, {{5, 0, 9, 19}, a, b, 1}}},
        {8, {}},
        {-1, {}},
    };
    for (const auto& c : cases) {
        RecordingDrawer d;
        d.FillGradientByType(r, a, b, c.type, BlendMode::Color);
        // This has to stop the test on a mismatch, since the loop below indexes both lists by the
        // expected length.
        ASSERT_EQ(d.calls.size(), c.calls.size()) << c.type;
        for (size_t i = 0; i < c.calls.size(); ++i) {
            EXPECT_EQ(d.calls[i].rect, c.calls[i].rect) << c.type;
            EXPECT_EQ(d.calls[i].color, c.calls[i].from) << c.type;
            EXPECT_EQ(d.calls[i].color2, c.calls[i].to) << c.type;
            EXPECT_EQ(d.calls[i].value, c.calls[i].direction) << c.type;
            EXPECT_EQ(d.calls[i].mode, BlendMode::Color);
        }
    }
}

TEST(FillGradientByType, OnePixelAcrossHasNoSecondHalf)
{
    for (const int32_t type : {2, 3, 6, 7}) {
        RecordingDrawer d;
        // The one pixel goes to the first half. A second half would start at 6 and end at 5, and
        // passing on such an inverted rectangle must be avoided.
        d.FillGradientByType(YRect{5, 5, 5, 5}, 1, 2, type, BlendMode::AlphaBlend);
        ASSERT_EQ(d.calls.size(), 1u) << type;
        EXPECT_EQ(d.calls[0].rect, (YRect{5, 5, 5, 5})) << type;
    }
    RecordingDrawer d;
    // The rule looks at the extent along the gradient: ten columns wide, but a single row for
    // direction 2, so again there is one call.
    d.FillGradientMirrored(YRect{0, 3, 9, 3}, 1, 2, 2, BlendMode::AlphaBlend);
    ASSERT_EQ(d.calls.size(), 1u);
    EXPECT_EQ(d.calls[0].rect, (YRect{0, 3, 9, 3}));
}

TEST(FillGradientMirrored, SplitsByDirection)
{
    RecordingDrawer d;
    d.FillGradientMirrored(YRect{0, 0, 9, 9}, 1, 2, 2, BlendMode::AlphaBlend);
    // This call adds to the same record, so entries 0 and 1 belong to direction 2 and entries 2
    // and 3 to direction 1.
    d.FillGradientMirrored(YRect{0, 0, 9, 9}, 1, 2, 1, BlendMode::AlphaBlend);
    ASSERT_EQ(d.calls.size(), 4u);
    EXPECT_EQ(d.calls[0].rect, (YRect{0, 0, 9, 4}));
    EXPECT_EQ(d.calls[1].rect, (YRect{0, 5, 9, 9}));
    // The second half starts with the colour the first one ended on, so the two meet without a
    // step.
    EXPECT_EQ(d.calls[1].color, 2u);
    EXPECT_EQ(d.calls[2].rect, (YRect{0, 0, 4, 9}));
    EXPECT_EQ(d.calls[3].rect, (YRect{5, 0, 9, 9}));
    EXPECT_EQ(d.calls[3].value, 1);
}

namespace {

// Builds a 20 by 10 shape. Border and fill get different blend modes, so a recorded mode tells
// which of the two a call painted. Both fill colours are equal, which makes the fill plain until a
// test changes fillColor2; a colour with alpha 0 leaves its part out.
YShape Shape(int32_t cornerType, int32_t width, int32_t corner, YColor border, YColor fill)
{
    YShape s;
    s.rect = YRect{0, 0, 19, 9};
    s.borderMode = BlendMode::Modulate;
    s.fillMode = BlendMode::Screen;
    s.borderWidth = width;
    s.cornerSize = corner;
    s.borderColor = border;
    s.fillColor = fill;
    s.fillColor2 = fill;
    s.cornerType = cornerType;
    return s;
}

}  // namespace

TEST(PaintShape, PlainBorders)
{
    {
        RecordingDrawer d;  // width 1: the fill inside, then a one-pixel rectangle
        d.PaintShape(Shape(0, 1, 0, 0xFF000001, 0xFF000002));
        EXPECT_EQ(Ops(d), (std::vector<std::string>{"FillRectangle", "Rectangle"}));
        EXPECT_EQ(d.calls[0].rect, (YRect{1, 1, 18, 8}));
        EXPECT_EQ(d.calls[0].mode, BlendMode::Screen);
        EXPECT_EQ(d.calls[1].rect, (YRect{0, 0, 19, 9}));
        EXPECT_EQ(d.calls[1].mode, BlendMode::Modulate);
    }
    {
        RecordingDrawer d;  // width 3: full-height sides, top and bottom between them
        d.PaintShape(Shape(0, 3, 0, 0xFF000001, 0));
        ASSERT_EQ(d.calls.size(), 4u);
        // The strips meet but don't overlap: the sides take the corners, and top and bottom run
        // from 3 to 16 between them. An overlap would blend a translucent border twice there.
        EXPECT_EQ(d.calls[0].rect, (YRect{0, 0, 2, 9}));
        EXPECT_EQ(d.calls[1].rect, (YRect{17, 0, 19, 9}));
        EXPECT_EQ(d.calls[2].rect, (YRect{3, 0, 16, 2}));
        EXPECT_EQ(d.calls[3].rect, (YRect{3, 7, 16, 9}));
    }
    {
        RecordingDrawer d;  // nothing visible: nothing drawn
        d.PaintShape(Shape(0, 3, 0, 0x00FFFFFF, 0x00FFFFFF));
        EXPECT_TRUE(d.calls.empty());
    }
    {
        RecordingDrawer d;  // fill only: not moved in; a gradient fill goes by its type
        // The border colour is invisible, so its width of 3 must not shrink the fill, which covers
        // the whole shape.
        YShape s = Shape(0, 3, 0, 0, 0xFF000002);
        s.fillColor2 = 0xFF000003;
        s.gradientType = 4;
        d.PaintShape(s);
        ASSERT_EQ(Ops(d), std::vector<std::string>{"FillRectangleGradient"});
        EXPECT_EQ(d.calls[0].rect, s.rect);
        // Gradient type 4 runs across the shape, hence direction 1.
        EXPECT_EQ(d.calls[0].value, 1);
    }
}

TEST(PaintShape, SideTypes)
{
    // Types 3, 4 and 5 paint the left side, the right side and both; 6, 7 and 8 the top, the
    // bottom and both. A strip stops 2 pixels short of the shape's ends, so on 10 rows a side
    // covers rows 2 to 7.
    const struct {
        int32_t type;
        std::vector<YRect> strips;
    } cases[] = {
        {3, {{0, 2, 1, 7}}},  {4, {{18, 2, 19, 7}}}, {5, {{0, 2, 1, 7}, {18, 2, 19, 7}}},
        {6, {{2, 0, 17, 1}}}, {7, {{2, 8, 17, 9}}},  {8, {{2, 0, 17, 1}, {2, 8, 17, 9}}},
    };
    for (const auto& c : cases) {
        RecordingDrawer d;  // border width 2 takes the thick path, inset by the width
        d.PaintShape(Shape(c.type, 2, 0, 0xFF000001, 0));
        ASSERT_EQ(d.calls.size(), c.strips.size()) << c.type;
        for (size_t i = 0; i < c.strips.size(); ++i)
            EXPECT_EQ(d.calls[i].rect, c.strips[i]) << c.type;
    }
}

TEST(PaintShape, RoundedChamferedRoundCornersAndBevel)
{
    {
        RecordingDrawer d;
        d.PaintShape(Shape(1, 1, 4, 0xFF000001, 0xFF000002));
        EXPECT_EQ(Ops(d), (std::vector<std::string>{"FillRoundRectangle", "RoundRectangle"}));
        EXPECT_EQ(d.calls[0].value, 4);
        // Unlike the plain border, the rounded one lies over a fill of the full rectangle; the
        // fill isn't moved in by the border width.
        EXPECT_EQ(d.calls[0].rect, (YRect{0, 0, 19, 9}));
    }
    {
        RecordingDrawer d;  // thin chamfer: an octagon and its closed outline
        d.PaintShape(Shape(9, 1, 3, 0xFF000001, 0xFF000002));
        EXPECT_EQ(Ops(d), (std::vector<std::string>{"FillPolygon", "PolyLine"}));
        EXPECT_EQ(d.calls[0].value, 8);
        // The outline has one point more than the octagon because a polyline closes only when the
        // first point is repeated.
        EXPECT_EQ(d.calls[1].value, 9);
    }
    {
        RecordingDrawer d;  // thick chamfer: octagon, four corner quads, four strips
        d.PaintShape(Shape(9, 2, 3, 0xFF000001, 0xFF000002));
        EXPECT_EQ(Ops(d),
                  (std::vector<std::string>{"FillPolygon", "FillPolygon", "FillPolygon", "FillPolygon", "FillPolygon",
                                            "FillRectangle", "FillRectangle", "FillRectangle", "FillRectangle"}));
        // The left strip is 2 wide and keeps rows 4 to 5 of 0 to 9, leaving the four rows at
        // either end to the corner quads.
        EXPECT_EQ(d.calls[5].rect, (YRect{0, 4, 1, 5}));
    }
    {
        RecordingDrawer d;  // a chamfer not narrower than its border: only the fill
        d.PaintShape(Shape(9, 3, 3, 0xFF000001, 0xFF000002));
        EXPECT_EQ(Ops(d), std::vector<std::string>{"FillRectangle"});
        // Border width and corner size are both 3, so no border is painted, yet the fill is still
        // moved in by 3: 19 - 3 = 16 and 9 - 3 = 6.
        EXPECT_EQ(d.calls[0].rect, (YRect{3, 3, 16, 6}));
    }
    {
        RecordingDrawer d;  // round outer corners, each clipped to its square
        d.PaintShape(Shape(2, 2, 0, 0xFF000001, 0));
        ASSERT_EQ(d.Count("FillCircle"), 4);
        const auto circles = d.Of("FillCircle");
        // The centres lie one border width inside the shape, 19 - 2 = 17 and 9 - 2 = 7, and follow
        // each other from top-left down, across and up.
        EXPECT_EQ(circles[0].point, (YPoint{2, 2}));
        EXPECT_EQ(circles[1].point, (YPoint{2, 7}));
        EXPECT_EQ(circles[2].point, (YPoint{17, 7}));
        EXPECT_EQ(circles[3].point, (YPoint{17, 2}));
        EXPECT_EQ(d.calls[0].op, "SetClip");
        // The 2 by 2 clip cuts the full circle down to the quarter that belongs to this corner. It
        // must be set before the circle is drawn, and the old clip must be back at the end.
        EXPECT_EQ(d.calls[0].rect, (YRect{0, 0, 1, 1}));
        EXPECT_EQ(d.clip, (YRect{0, 0, 999, 999}));
        EXPECT_EQ(d.Count("FillRectangle"), 4);
    }
    {
        RecordingDrawer d;  // bevel of width 2: two rows each at top and bottom, then the sides
        d.PaintShape(Shape(10, 2, 0, 0xFF000001, 0));
        ASSERT_EQ(d.calls.size(), 6u);
        // The rows go from the outside inwards, alternating top and bottom: row 0, row 9, then row
        // 1. The sides follow for the remaining rows 2 to 7.
        EXPECT_EQ(d.calls[0].rect, (YRect{1, 0, 17, 0}));
        EXPECT_EQ(d.calls[1].rect, (YRect{1, 9, 17, 9}));
        EXPECT_EQ(d.calls[2].rect, (YRect{0, 1, 18, 1}));
        EXPECT_EQ(d.calls[4].rect, (YRect{0, 2, 1, 7}));
    }
}
