// The shared drawing operations, through a drawer that records the virtual calls they make.

#include "graphics/drawing/YDrawer.h"

#include "core/YException.h"
#include "core/YString.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/DrawerClipGuard.h"
#include "graphics/fonts/YFont.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Exercises the operations that YDrawer implements itself by running them on a drawer whose
// virtual methods record or ignore what they are asked to draw. TestDrawer appends a Call for clip
// changes, copies, masks, integer stretches and text; its other drawing methods do nothing. Tests
// steer it through its public fields, such as the line height or an exception to throw, then read
// the record in order. The last test drives DrawerClipGuard through the same drawer, using its
// stored clip and its recorded SetClip calls.
struct Call {
    std::string op;
    YRect rect;
    YPoint point{};
    YColor color = 0;
    // Filled by BitBlt and StretchBlt; for the other operations it stays 0, which doesn't mean
    // that they drew transparently.
    uint8_t alpha = 0;
    // Address of the bitmap or mask, kept for comparing identity. It is not owned, so it must not
    // be followed once the image is gone.
    const void* image = nullptr;
    YRect source{};
};

class TestDrawer : public YDrawer {
public:
    std::vector<Call> calls;
    YRect clip{0, 0, 99, 99};
    int32_t lineHeight = 12;  // -1: the font has no face
    // Lets a test choose between the library's own exception and a standard one, so that both
    // catch paths can be reached.
    enum class Throw { Nothing, YException, Other } throwInText = Throw::Nothing;

    int32_t GetWidth() override { return 100; }
    int32_t GetHeight() override { return 100; }
    YAlphaMask* GetStdIcon(StdIcon) override { return nullptr; }
    YBitmap* GetStdBitmap(int32_t) override { return nullptr; }
    YFont* GetFont(StyleFont) override { return nullptr; }
    YColor GetColor(StyleColor) override { return 0; }
    YColor AdaptColor(YColor c) override { return c; }
    int32_t GetMetric(StyleMetric) override { return 0; }
    int32_t ScaleX(int32_t v) override { return v; }
    int32_t ScaleY(int32_t v) override { return v; }
    uint8_t GetState() override { return 0; }
    void SetState(uint8_t) override {}
    YRect GetClip() override { return clip; }
    void SetClip(const YRect& r) override
    {
        clip = r;
        // Storing the clip and recording the call are both needed: the guard test reads the
        // current clip, and also proves that no call was made at all.
        calls.push_back({"SetClip", r});
    }
    void PatBlt(const YRect&, YBitmap&, const YRect&, uint8_t, BlendMode) override {}
    void BitBlt(YRect& dest, YBitmap& source, const YPoint& p, uint8_t alpha, BlendMode) override
    {
        calls.push_back({"BitBlt", dest, p, 0, alpha, &source});
        // The record is taken first, then the caller's rectangle is wiped. An operation that
        // returned this variable as the drawn area, instead of a copy made before the call, would
        // fail its test.
        dest = YRect{};  // narrows as the OpenGL drawer may
    }
    void AlphaMask(YRect& dest, YAlphaMask& mask, const YPoint& p, YColor color, BlendMode) override
    {
        calls.push_back({"AlphaMask", dest, p, color, 0, &mask});
        dest = YRect{};
    }
    void StretchBlt(const YRect& dest, YBitmap& source, const YRect& s, uint8_t alpha, BlendMode) override
    {
        calls.push_back({"StretchBlt", dest, {}, 0, alpha, &source, s});
    }
    // Not recorded, so an operation that chose this floating-point overload by mistake would leave
    // the record one call short.
    void StretchBlt(const YRectD&, YBitmap&, const YRect&, uint8_t, BlendMode) override {}
    void StretchBltH(const YRect&, YBitmap&, const YRect&, uint8_t, BlendMode) override {}
    void StretchBltV(const YRect&, YBitmap&, const YRect&, uint8_t, BlendMode) override {}
    void RotatedBlt(const YRect&, YBitmap&, const YRect&, float, uint8_t, BlendMode) override {}
    void StretchBltArc(const YRect&, YBitmap&, const YRect&, double, double, uint8_t, BlendMode) override {}
    int32_t AlignedTextOutDirect(YFont&, const YRect& rect, const YString&, TextLayout, YColor color,
                                 BlendMode) override
    {
        if (throwInText == Throw::YException)
            throw YException(YString("no"));
        if (throwInText == Throw::Other)
            throw std::runtime_error("no");
        calls.push_back({"Text", rect, {}, color});
        // Returning the running count makes the results distinct: with a shadow the first call
        // gives 1 and the text itself 2, so a test can tell which result was passed on.
        return int32_t(calls.size());
    }
    void LineTo(const YPoint&, const YPen&) override {}
    void Line(const YPoint&, const YPoint&, const YPen&) override {}
    void LineToF(const YPointD&, const YPen&) override {}
    void Line(const YPointD&, const YPointD&, const YPen&) override {}
    void EndLineTo() override {}
    void Rectangle(YRect&, YColor, BlendMode) override {}
    void FillRectangle(YRect&, YColor, BlendMode) override {}
    void FillRectangleGradient(const YRect&, YColor, YColor, int32_t, BlendMode) override {}
    void RoundRectangle(const YRect&, int32_t, YColor, BlendMode) override {}
    void FillRoundRectangle(YRect&, int32_t, YColor, BlendMode) override {}
    void Circle(const YPoint&, int32_t, YColor, BlendMode) override {}
    void FillCircle(const YPoint&, int32_t, YColor, BlendMode) override {}
    void FillTriangle(const YPoint&, const YPoint&, const YPoint&, YColor, BlendMode) override {}
    void PolyLine(YPointArray&, const YPen&, const YPoint&) override {}
    void PolyLineF(YPointDArray&, const YPen&, const YPoint&) override {}
    void FillPolygon(YPointArray&, YColor, BlendMode, const YPoint&) override {}
    void FillPolygon(YPointDArray&, YColor, BlendMode, const YPoint&) override {}
    void PaintHorizontalPolyLine(YPointDArray&, const YPen&, const YPoint&) override {}
    void PaintHorizontalGraph(YPointDArray&, int32_t, const GraphColorSource&, BlendMode, const YPoint&) override {}
    void PaintHorizontalIntervalGraph(YPointDArray&, YPointDArray&, YColor, BlendMode, const YPoint&) override {}
    void SetPixel(const YPoint&, YColor) override {}
    int32_t GetFontLineHeight(YFont&) override { return lineHeight; }
};

// The test drawer answers the font's line height itself; any font stands in.
YFont& AnyFont()
{
    // Static, because a reference is returned and the font has to outlive the call.
    static YFont font;
    return font;
}

}  // namespace

TEST(YDrawerTest, AlignedTextOutMovesByTheOriginAndDrawsAShadowAboveLineHeight10)
{
    struct Case {
        int32_t lineHeight;
        uint8_t shadowAlpha;
        YColor color;
        size_t calls;
        YColor shadowColor;
    };
    // The shadow has inverted colour channels: 0x102030 gives 0xEFDFCF. Its alpha is (text alpha +
    // 1) * shadow alpha >> 8, so 256 * 128 >> 8 = 0x80 in the second row, and 129 * 255 >> 8 =
    // 0x80 in the last. A line height of 10 is still too small for a shadow, 11 is enough.
    const Case cases[] = {
        {10, 128, 0xFF102030u, 1, 0},
        {11, 128, 0xFF102030u, 2, 0x80EFDFCFu},
        {11, 0, 0xFF102030u, 1, 0},
        {11, 1, 0x7F102030u, 1, 0},  // (128 * 1) >> 8 = 0: no shadow
        {11, 255, 0x80FFFFFFu, 2, 0x80000000u},
    };
    for (const Case& c : cases) {
        TestDrawer d;
        d.originOffset = YPoint{10, 20};
        d.textShadowAlpha = c.shadowAlpha;
        d.lineHeight = c.lineHeight;
        const int32_t result =
            d.AlignedTextOut(AnyFont(), YRect{0, 0, 9, 9}, YString("x"), TextLayout::Left, c.color, BlendMode::None);
        ASSERT_EQ(d.calls.size(), c.calls);
        EXPECT_EQ(result, int32_t(c.calls));  // the last call's result
        // The origin moves 0 to 10 and 9 to 19 across, 0 to 20 and 9 to 29 down. The text is the
        // last call, so it lies over its shadow.
        EXPECT_EQ(d.calls.back().rect, (YRect{10, 20, 19, 29}));
        EXPECT_EQ(d.calls.back().color, c.color);
        if (c.calls == 2) {
            // The shadow sits one pixel further right and down than the moved text.
            EXPECT_EQ(d.calls[0].rect, (YRect{11, 21, 20, 30}));
            EXPECT_EQ(d.calls[0].color, c.shadowColor);
        }
    }
}

TEST(YDrawerTest, AlignedTextOutDrawsNothingForAnInvisibleColourOrNoFaceAndCatchesEverything)
{
    TestDrawer d;
    EXPECT_EQ(
        d.AlignedTextOut(AnyFont(), YRect{0, 0, 9, 9}, YString("x"), TextLayout::Left, 0x00FFFFFFu, BlendMode::None),
        0);
    d.lineHeight = -1;
    EXPECT_EQ(
        d.AlignedTextOut(AnyFont(), YRect{0, 0, 9, 9}, YString("x"), TextLayout::Left, 0xFFFFFFFFu, BlendMode::None),
        0);
    EXPECT_TRUE(d.calls.empty());
    // A usable line height is needed again, otherwise the call would return early and never reach
    // the throwing method.
    d.lineHeight = 12;
    d.throwInText = TestDrawer::Throw::YException;
    EXPECT_EQ(
        d.AlignedTextOut(AnyFont(), YRect{0, 0, 9, 9}, YString("x"), TextLayout::Left, 0xFFFFFFFFu, BlendMode::None),
        0);
    // An exception that isn't a YException must also end as the result 0 and not leave the
    // operation.
    d.throwInText = TestDrawer::Throw::Other;
    EXPECT_EQ(
        d.AlignedTextOut(AnyFont(), YRect{0, 0, 9, 9}, YString("x"), TextLayout::Left, 0xFFFFFFFFu, BlendMode::None),
        0);
    // Moving by the offset and the shadow's pixel saturates instead of overflowing.
    TestDrawer far;
    // The left edge becomes 2147483640 + 5 = 2147483645, and one more for the shadow. The right
    // edge is already the largest int32_t and stays there; plain signed addition would be
    // undefined behaviour.
    far.originOffset = YPoint{5, 5};
    far.textShadowAlpha = 255;
    far.AlignedTextOut(AnyFont(), YRect{2147483640, 0, 2147483647, 9}, YString("x"), TextLayout::Left, 0xFFFFFFFFu,
                       BlendMode::None);
    ASSERT_EQ(far.calls.size(), 2u);
    EXPECT_EQ(far.calls[0].rect, (YRect{2147483646, 6, 2147483647, 15}));
    EXPECT_EQ(far.calls[1].rect, (YRect{2147483645, 5, 2147483647, 14}));
}

TEST(YDrawerTest, AFontWithoutAFaceHasNoLineHeight)
{
    TestDrawer d;
    YFont font;
    // The qualified name bypasses the override in TestDrawer, which would answer 12, and reaches
    // the base implementation.
    EXPECT_EQ(d.YDrawer::GetFontLineHeight(font), -1);
}

TEST(YDrawerTest, DrawBitmapFittedPlacements)
{
    struct Case {
        int32_t w, h;
        FitPlacement placement;
        YFitSize size;
        YRect want;
        const char* op;
    };
    const YRect dest{0, 0, 31, 31};
    // The target is 32 by 32. A 64 by 32 bitmap is halved to 32 by 16 and centred at (32 - 16) / 2
    // = 8. FullWidth or FullHeight fills that direction alone and leaves the other as it was, so
    // 16 by 16 becomes 32 by 16. The natural size 8 by 4 replaces the bitmap's own: (32 - 8) / 2 =
    // 12 and (32 - 4) / 2 = 14. An unchanged size is copied, a changed one stretched.
    const Case cases[] = {
        {64, 32, FitPlacement::Centered, {}, {0, 8, 31, 23}, "StretchBlt"},
        {64, 32, FitPlacement::FullHeight, {}, {0, 0, 31, 31}, "StretchBlt"},
        {16, 16, FitPlacement::Centered, {}, {8, 8, 23, 23}, "BitBlt"},  // never enlarged
        {16, 16, FitPlacement::Left | FitPlacement::Top, {}, {0, 0, 15, 15}, "BitBlt"},
        {16, 16, FitPlacement::Right | FitPlacement::Bottom, {}, {16, 16, 31, 31}, "BitBlt"},
        {16, 16, FitPlacement::FullWidth, {}, {0, 8, 31, 23}, "StretchBlt"},
        {16, 16, FitPlacement::Centered, {8, 4}, {12, 14, 19, 17}, "StretchBlt"},  // an explicit natural size
        {1, 16, FitPlacement::Centered, {}, NoRect, nullptr},                      // no width minus one
    };
    for (const Case& c : cases) {
        TestDrawer d;
        YBitmap bitmap(c.w, c.h);
        const YRect source{0, 0, c.w - 1, c.h - 1};
        const YRect got = d.DrawBitmapFitted(dest, bitmap, source, c.placement, 200, BlendMode::AlphaBlend, c.size);
        EXPECT_EQ(got, c.want);
        if (c.op == nullptr) {
            EXPECT_TRUE(d.calls.empty());
            continue;
        }
        ASSERT_EQ(d.calls.size(), 1u);
        EXPECT_EQ(d.calls[0].op, c.op);
        EXPECT_EQ(d.calls[0].rect, c.want);
        EXPECT_EQ(d.calls[0].alpha, 200);
        // BitBlt records a starting point instead of a source rectangle, so there is nothing to
        // compare for it here.
        if (d.calls[0].op == "StretchBlt") {
            EXPECT_EQ(d.calls[0].source, source);
        }
    }
    TestDrawer d;
    YBitmap bitmap(8, 8);
    // A target one pixel wide is refused like a source one pixel wide, and the next call shows the
    // same for one pixel of height. The result is NoRect, so callers must expect it even for a
    // target that isn't empty.
    EXPECT_EQ(d.DrawBitmapFitted(YRect{5, 0, 5, 9}, bitmap, YRect{0, 0, 7, 7}, FitPlacement::Centered, 255,
                                 BlendMode::AlphaBlend),
              NoRect);
    EXPECT_EQ(d.DrawBitmapFitted(YRect{0, 5, 9, 5}, bitmap, YRect{0, 0, 7, 7}, FitPlacement::Centered, 255,
                                 BlendMode::AlphaBlend),
              NoRect);
}

TEST(YDrawerTest, DrawAlphaMaskFittedCopiesOrStretchesTheColouredBitmap)
{
    YAlphaMask mask;
    mask.SetSize(16, 16);
    // Full coverage in all pixels, so that the coloured bitmap checked at the end must hold
    // exactly the requested colour.
    mask.Fill(255);
    TestDrawer d;
    // 16 by 16 fits into 32 by 32 unscaled, so the mask goes straight to AlphaMask together with
    // the colour.
    EXPECT_EQ(d.DrawAlphaMaskFitted(YRect{0, 0, 31, 31}, mask, YRect{0, 0, 15, 15}, FitPlacement::Centered, 0xFF00FF00u,
                                    BlendMode::AlphaBlend),
              (YRect{8, 8, 23, 23}));
    ASSERT_EQ(d.calls.size(), 1u);
    EXPECT_EQ(d.calls[0].op, "AlphaMask");
    EXPECT_EQ(d.calls[0].color, 0xFF00FF00u);
    EXPECT_EQ(d.calls[0].point, (YPoint{0, 0}));
    d.calls.clear();
    EXPECT_EQ(d.DrawAlphaMaskFitted(YRect{0, 0, 7, 7}, mask, YRect{0, 0, 15, 15}, FitPlacement::Centered, 0xFF00FF00u,
                                    BlendMode::AlphaBlend),
              (YRect{0, 0, 7, 7}));
    ASSERT_EQ(d.calls.size(), 1u);
    EXPECT_EQ(d.calls[0].op, "StretchBlt");
    // The shrunken mask is drawn from the bitmap that the mask itself keeps. The colour is already
    // in those pixels, so the stretch runs with alpha 255; passing the colour's alpha again would
    // apply it twice.
    EXPECT_EQ(d.calls[0].image, mask.coloredBitmap);
    EXPECT_EQ(d.calls[0].alpha, 255);
    EXPECT_EQ(mask.coloredBitmap->pixels[0], 0xFF00FF00u);
}

TEST(DrawerClipGuardTest, NarrowsFromTheSavedClipAndRestores)
{
    TestDrawer d;
    d.clip = YRect{10, 10, 50, 50};
    {
        DrawerClipGuard guard(d, YRect{0, 0, 20, 20}, ClipMode::Intersect);
        EXPECT_FALSE(guard.IsEmpty());
        // Intersecting 10 to 50 with 0 to 20 leaves 10 to 20 in both directions.
        EXPECT_EQ(d.clip, (YRect{10, 10, 20, 20}));
        // Against the current clip of 10 to 20 this would be empty; measured from the saved 10 to
        // 50 it gives 40 to 50.
        guard.Change(YRect{40, 40, 90, 90}, ClipMode::Intersect);  // from the saved clip
        EXPECT_EQ(d.clip, (YRect{40, 40, 50, 50}));
        // 60 to 70 lies wholly outside the saved clip. The drawer keeps its previous clip in that
        // case, so a caller has to ask IsEmpty before drawing, or it would paint into the old
        // area.
        guard.Change(YRect{60, 60, 70, 70}, ClipMode::Intersect);
        EXPECT_TRUE(guard.IsEmpty());
        EXPECT_EQ(d.clip, (YRect{40, 40, 50, 50}));  // an empty result leaves the clip alone
        // Replace ignores the saved clip, so the new one may reach beyond it, and the guard is
        // usable again after an empty result.
        guard.Change(YRect{0, 0, 70, 70}, ClipMode::Replace);
        EXPECT_EQ(d.clip, (YRect{0, 0, 70, 70}));
    }
    EXPECT_EQ(d.clip, (YRect{10, 10, 50, 50}));
    // Drops the SetClip calls of the first guard, so that the final check sees the second one
    // alone.
    d.calls.clear();
    {
        // The right edge lies before the left one, which counts as empty even with Replace. The
        // clip is never touched, so the destructor has nothing to put back.
        DrawerClipGuard guard(d, YRect{5, 5, 4, 9}, ClipMode::Replace);
        EXPECT_TRUE(guard.IsEmpty());
    }
    EXPECT_TRUE(d.calls.empty());  // never changed, nothing restored
}
