// The offset drawers through the recording drawer, the style context with a fake style, and the
// drawer with a text case of its own.

#include "graphics/drawing/YDrawerOffset.h"
#include "graphics/drawing/YTextCaseDrawer.h"

#include "core/YString.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/DrawerStyle.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "graphics/fonts/YFont.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

TEST(YDrawerOffset, SizeIsTheOverrideElseTheTargetLessTheOffset)
{
    RecordingDrawer target;
    target.width = 100;
    target.height = 80;
    YDrawerOffset d(&target, YPoint{5, 5});
    EXPECT_EQ(d.GetWidth(), 95);
    EXPECT_EQ(d.GetHeight(), 75);
    // An override replaces its own axis alone and the offset is not taken from it: the width
    // becomes 30, not 25, while the height stays 80 - 5 = 75.
    d.sizeOverrideWidth = 30;
    EXPECT_EQ(d.GetWidth(), 30);
    EXPECT_EQ(d.GetHeight(), 75);
}

TEST(YDrawerOffset, ClipIsMovedBothWays)
{
    RecordingDrawer target;
    YDrawerOffset d(&target, YPoint{10, 20});
    // Setting adds the offset, x 0 + 10 and 9 + 10, y 0 + 20 and 9 + 20, and reading takes it off
    // again. The target's field is checked too, since a clip moved in neither direction would also
    // read back as it was set.
    d.SetClip(YRect{0, 0, 9, 9});
    EXPECT_EQ(target.clip, (YRect{10, 20, 19, 29}));
    EXPECT_EQ(d.GetClip(), (YRect{0, 0, 9, 9}));
}

TEST(YDrawerOffset, DestinationsMoveSourcesAndCallersRectanglesStay)
{
    RecordingDrawer target;
    YDrawerOffset d(&target, YPoint{10, 20});
    YBitmap bitmap(4, 4);
    // The same variable goes through the calls below and must still be 0, 0, 9, 9 at the end; if a
    // call moved it in place, the next one would be moved twice.
    YRect rect{0, 0, 9, 9};
    d.FillRectangle(rect, 0xFF000001, BlendMode::AlphaBlend);
    d.BitBlt(rect, bitmap, YPoint{2, 3}, 128, BlendMode::Copy);
    // Reaches the target as a plain BitBlt with the rectangle moved once, hence the op BitBlt and
    // 10, 20, 19, 29 in calls[2].
    d.BitBltKeepRect(rect, bitmap, YPoint{2, 3}, 128, BlendMode::Copy);
    d.StretchBlt(rect, bitmap, YRect{1, 1, 2, 2}, 255, BlendMode::AlphaBlend);
    d.StretchBlt(YRectD{0.5, 1.5, 2.5, 3.5}, bitmap, YRect{0, 0, 3, 3}, 255, BlendMode::AlphaBlend);
    d.FillRectangleGradient(rect, 1, 2, 2, BlendMode::AlphaBlend);
    d.SetPixel(YPoint{1, 2}, 0xFF000000);
    d.Line(YPoint{1, 1}, YPoint{3, 4}, YPen{0xFF000000, 1, BlendMode::AlphaBlend});
    EXPECT_EQ(rect, (YRect{0, 0, 9, 9}));
    ASSERT_EQ(target.calls.size(), 8u);
    EXPECT_EQ(target.calls[0].rect, (YRect{10, 20, 19, 29}));
    EXPECT_EQ(target.calls[1].rect, (YRect{10, 20, 19, 29}));
    EXPECT_EQ(target.calls[1].point, (YPoint{2, 3}));
    EXPECT_EQ(target.calls[1].value, 128);
    EXPECT_EQ(target.calls[2].op, "BitBlt");
    EXPECT_EQ(target.calls[2].rect, (YRect{10, 20, 19, 29}));
    EXPECT_EQ(target.calls[3].source, (YRect{1, 1, 2, 2}));
    EXPECT_EQ(target.calls[4].rect, (YRect{10, 21, 12, 23}));  // the recorder floors 10.5, 21.5, ...
    EXPECT_EQ(target.calls[5].rect, (YRect{10, 20, 19, 29}));
    EXPECT_EQ(target.calls[6].point, (YPoint{11, 22}));
    EXPECT_EQ(target.calls[7].rect, (YRect{11, 21, 13, 24}));
}

// A destination moved past either end of the coordinate range stops at that end instead of
// wrapping round to the other side of the window.
TEST(YDrawerOffset, DestinationsMovedPastTheRangeStopAtItsEnds)
{
    // The first two cases put one corner just inside the range and one past it: INT32_MAX - 15 +
    // 10 is INT32_MAX - 5, while INT32_MAX - 5 + 10 stops at INT32_MAX. The last two use offsets
    // at the ends themselves. Three of the rectangles have corners out of order: each coordinate
    // saturates alone, and none are swapped.
    const struct {
        YPoint offset;
        YRect rect;
        YRect expected;
    } cases[] = {
        {{10, 20},
         {INT32_MAX - 15, INT32_MAX - 25, INT32_MAX - 5, INT32_MAX - 5},
         {INT32_MAX - 5, INT32_MAX - 5, INT32_MAX, INT32_MAX}},
        {{-10, -20},
         {INT32_MIN + 15, INT32_MIN + 25, INT32_MIN + 5, INT32_MIN + 5},
         {INT32_MIN + 5, INT32_MIN + 5, INT32_MIN, INT32_MIN}},
        {{INT32_MAX, INT32_MIN}, {-1, 1, 1, -1}, {INT32_MAX - 1, INT32_MIN + 1, INT32_MAX, INT32_MIN}},
        {{INT32_MIN, INT32_MAX}, {-1, 1, 1, -1}, {INT32_MIN, INT32_MAX, INT32_MIN + 1, INT32_MAX - 1}},
    };
    for (const auto& c : cases) {
        RecordingDrawer target;
        YDrawerOffset d(&target, c.offset);
        YRect rect = c.rect;
        d.FillRectangle(rect, 0xFF000001, BlendMode::AlphaBlend);
        d.SetPixel(YPoint{c.rect.x0, c.rect.y0}, 0xFF000000);
        ASSERT_EQ(target.calls.size(), 2u);
        EXPECT_EQ(target.calls[0].rect, c.expected) << c.offset.x << "," << c.offset.y;
        EXPECT_EQ(target.calls[1].point, (YPoint{c.expected.x0, c.expected.y0})) << c.offset.x << "," << c.offset.y;
    }
}

TEST(YDrawerOffset, PointArraysPassUnchangedWithTheOffsetMoved)
{
    RecordingDrawer target;
    YDrawerOffset d(&target, YPoint{10, 10});
    YPointArray points;
    points.Append(YPoint{0, 0});
    points.Append(YPoint{5, 5});
    // Only the offset argument is moved, 1 + 10 = 11; the points are relative to it, so moving
    // them as well would shift the line twice.
    d.PolyLine(points, YPen{0xFF000000, 1, BlendMode::AlphaBlend}, YPoint{1, 1});
    YPointDArray curve;
    curve.Append(YPointD{0, 0});
    curve.Append(YPointD{1, 1});
    const TwoColorSource colors(0xFF000000, 0xFF000000);
    d.PaintHorizontalGraph(curve, 5, colors, BlendMode::AlphaBlend, YPoint{0, 0});
    EXPECT_EQ(points[1], (YPoint{5, 5}));
    ASSERT_EQ(target.calls.size(), 2u);
    EXPECT_EQ(target.calls[0].point, (YPoint{11, 11}));
    EXPECT_EQ(target.calls[0].value, 2);
    EXPECT_EQ(target.calls[1].point, (YPoint{10, 10}));
}

namespace {

// A target that answers a line height for any font (the offset drawer asks its target).
class TextTarget : public RecordingDrawer {
public:
    // The font of the test below is default-constructed and has no face, so a usable line height
    // has to come from the target. 10 is also the height of the rectangle, 0 to 9, that the text
    // is drawn in.
    int32_t GetFontLineHeight(YFont&) override { return 10; }
};

}  // namespace

TEST(YDrawerOffset, TextIsMovedOnlyThroughTheSharedOutput)
{
    YFont font;
    TextTarget target;
    YDrawerOffset d(&target, YPoint{10, 10});
    // The direct call hands its rectangle on as it is; the shared one adds the offset first and
    // then goes through the direct one. Were the direct call to move it too, the second rectangle
    // would start at 20, 20.
    d.AlignedTextOutDirect(font, YRect{0, 0, 49, 9}, YString("a"), TextLayout::Left, 0xFF000000, BlendMode::AlphaBlend);
    d.AlignedTextOut(font, YRect{0, 0, 49, 9}, YString("a"), TextLayout::Left, 0xFF000000, BlendMode::AlphaBlend);
    ASSERT_EQ(target.calls.size(), 2u);
    EXPECT_EQ(target.calls[0].rect, (YRect{0, 0, 49, 9}));
    EXPECT_EQ(target.calls[1].rect, (YRect{10, 10, 59, 19}));
}

TEST(YDrawerOffset, StyleServicesGoToTheTarget)
{
    RecordingDrawer target;
    target.colors[StyleColor::Green] = 0xFF123456;
    target.metrics[StyleMetric::XBorderInYContent] = 7;
    target.scale = 2.0;
    YDrawerOffset d(&target, YPoint{1, 1});
    EXPECT_EQ(d.GetColor(StyleColor::Green), 0xFF123456u);
    EXPECT_EQ(d.GetMetric(StyleMetric::XBorderInYContent), 7);
    EXPECT_EQ(d.ScaleX(5), 10);
    d.SetState(DrawState(DrawStateFlag::Pressed));
    EXPECT_EQ(target.state, DrawState(DrawStateFlag::Pressed));
}

namespace {

// A style that records the arguments of its last call.
class FakeStyle : public DrawerStyle {
public:
    // Starts at a number the tests never expect, so a check for 0 cannot pass unless the style was
    // really asked.
    int32_t lastIndex = -100;
    YControl* lastControl = nullptr;
    uint8_t lastState = 0;
    YFont font;

    YAlphaMask* GetStdIcon(StdIcon icon, YControl* c, uint8_t s) override
    {
        return Note(StyleNumber(icon), c, s), nullptr;
    }
    YBitmap* GetStdBitmap(int32_t index, YControl* c, uint8_t s) override { return Note(index, c, s), nullptr; }
    YFont* GetFont(StyleFont index, YControl* c, uint8_t s) override { return Note(StyleNumber(index), c, s), &font; }
    YColor GetColor(StyleColor index, YControl* c, uint8_t s) override
    {
        Note(StyleNumber(index), c, s);
        // Packs what was asked into the answer: the colour's number in the low bits, the state
        // from bit 8 up. Number 4 in state 1 gives 0xFF000104.
        return 0xFF000000u | uint32_t(StyleNumber(index)) | (uint32_t(s) << 8);
    }
    int32_t GetMetric(StyleMetric id) override { return StyleNumber(id) * 10; }
    int32_t ScaleX(int32_t length) override { return ScaleLength(1.5, length); }

private:
    void Note(int32_t index, YControl* c, uint8_t s)
    {
        lastIndex = index;
        lastControl = c;
        lastState = s;
    }
};

}  // namespace

TEST(YControlDrawer, AnswersStyleServicesFromItsContext)
{
    FakeStyle style;
    int placeholder = 0;
    YControl* control = reinterpret_cast<YControl*>(&placeholder);  // never called through
    RecordingDrawer target;
    target.colors[StyleColor::Blue] = 0xFFFFFFFF;
    YControlDrawer d(&target, YPoint{3, 3},
                     DrawerStyleContext{control, DrawState(DrawStateFlag::Enabled), &style, StyleFont::Large3});
    EXPECT_EQ(d.GetFont(StyleFont::Own), &style.font);
    // The context resolves Own before it asks the style: with a control the style gets 6; without
    // one, in the next test, it gets 0.
    EXPECT_EQ(style.lastIndex, 6);
    EXPECT_EQ(style.lastControl, control);
    EXPECT_EQ(d.GetColor(StyleColor::Blue), 0xFF000104u);
    d.SetState(DrawStateFlag::Enabled | DrawStateFlag::Highlighted);
    EXPECT_EQ(d.GetState(), DrawStateFlag::Enabled | DrawStateFlag::Highlighted);
    EXPECT_EQ(target.state, DrawState(DrawStateFlag::Enabled));  // the target's state is not touched
    EXPECT_EQ(d.GetColor(StyleColor::Blue), 0xFF000504u);
    EXPECT_EQ(d.GetMetric(StyleMetric::YBorderInYContent), 30);
    // 1.5 * 7 is 10.5, and a half goes to the even neighbour, 10.
    EXPECT_EQ(d.ScaleX(7), 10);
    EXPECT_EQ(d.ScaleY(7), 7);  // the base style's default
    EXPECT_EQ(d.AdaptColor(0x12345678), 0x12345678u);
    YRect r{0, 0, 1, 1};
    d.FillRectangle(r, 0xFF000000, BlendMode::AlphaBlend);  // drawing still goes to the target, moved
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].rect, (YRect{3, 3, 4, 4}));
}

TEST(YControlDrawer, FontMinusOneWithoutControlIsFontZeroAndNoTargetDrawsNothing)
{
    FakeStyle style;
    YControlDrawer d(nullptr, YPoint{0, 0}, DrawerStyleContext{nullptr, 0, &style, StyleFont::Large3});
    d.GetFont(StyleFont::Own);
    // lastControl is null from the start, so it is this check that proves the style was called.
    EXPECT_EQ(style.lastIndex, 0);
    EXPECT_EQ(style.lastControl, nullptr);
    d.GetFont(StyleFont::Italic);
    EXPECT_EQ(style.lastIndex, 2);
    YRect r{0, 0, 1, 1};
    d.FillRectangle(r, 0xFF000000, BlendMode::AlphaBlend);
    EXPECT_EQ(d.GetWidth(), 0);
    // A default context has no style: fonts come out null and lengths unscaled.
    YControlDrawer unstyled;
    EXPECT_EQ(unstyled.GetFont(StyleFont::Normal), nullptr);
    EXPECT_EQ(unstyled.ScaleX(5), 5);
}

TEST(DrawerStyle, BaseDefaults)
{
    FakeStyle style;
    EXPECT_EQ(style.GetScaledStyle(nullptr), &style);
    EXPECT_EQ(style.GetInactiveOverlayColor(nullptr), 0u);
    EXPECT_EQ(style.GetTextShadowAlpha(nullptr), 255);
    EXPECT_EQ(style.ScaleY(-4), -4);
}

TEST(ScaleLength, UnchangedNearOneElseRoundedHalvesToEven)
{
    // Halves go to the even side whatever the sign: 10.5 gives 10, 7.5 gives 8, 1.5 gives 2 and
    // -10.5 gives -10. Products beyond int32 stop at its ends, and a NaN scale gives 0.
    const struct {
        double scale;
        int32_t length, expected;
    } cases[] = {
        {1.005, 7, 7},
        {0.995, 7, 7},
        {1.5, 7, 10},
        {2.5, 1, 2},
        {1.5, 5, 8},
        {1.5, -7, -10},
        {2.0, 0, 0},
        {0.5, 3, 2},
        {1e12, 2, INT32_MAX},
        {-1e12, 2, INT32_MIN},
        {std::numeric_limits<double>::quiet_NaN(), 3, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScaleLength(c.scale, c.length), c.expected) << c.scale << " " << c.length;
}

// A drawer with a case of its own answers the target's fonts in that case and draws a text where
// the target would, shadow included.
TEST(YTextCaseDrawer, AnswersTheTargetsFontsInItsCaseAndDrawsWhereTheTargetWould)
{
    struct LinedDrawer : RecordingDrawer {
        int32_t GetFontLineHeight(YFont&) override { return 12; }  // tall enough for a shadow
    } window;
    YFont font;
    // Starts as true so that the first drawer, made with false, has something to change. The case
    // is written into the shared YFont itself, so the last GetFont decides it.
    font.upperCase = true;
    window.fonts[StyleFont::Bold] = &font;
    YDrawerOffset control(&window, YPoint{30, 40});
    control.textShadowAlpha = 255;

    YTextCaseDrawer asWritten(control, false);
    EXPECT_EQ(asWritten.GetFont(StyleFont::Bold), &font);
    EXPECT_FALSE(font.upperCase);
    // A font the target does not have stays null, and no case is written through it.
    EXPECT_EQ(asWritten.GetFont(StyleFont::Normal), nullptr);
    YTextCaseDrawer upper(control, true);
    upper.GetFont(StyleFont::Bold);
    EXPECT_TRUE(font.upperCase);

    const YRect rect{0, 0, 99, 19};
    control.AlignedTextOut(font, rect, YString("Gain"), TextLayout::SingleLineVCenter, 0xFF102030,
                           BlendMode::AlphaBlend);
    const std::vector<RecordingDrawer::Call> direct = window.Of("AlignedTextOutDirect");
    window.calls.clear();
    asWritten.AlignedTextOut(font, rect, YString("Gain"), TextLayout::SingleLineVCenter, 0xFF102030,
                             BlendMode::AlphaBlend);
    const std::vector<RecordingDrawer::Call> cased = window.Of("AlignedTextOutDirect");
    ASSERT_EQ(direct.size(), 2u);  // the shadow, then the text
    ASSERT_EQ(cased.size(), direct.size());
    for (size_t i = 0; i < cased.size(); ++i) {
        EXPECT_EQ(cased[i].rect, direct[i].rect) << i;
        EXPECT_EQ(cased[i].color, direct[i].color) << i;
    }
    // The rectangle is moved once by 30, 40: 99 + 30 = 129 and 19 + 40 = 59. With the loop above
    // this holds for the case drawer too, so it does not add the offset a second time.
    EXPECT_EQ(direct[1].rect, (YRect{30, 40, 129, 59}));
}
