/*
 * Checks the derivations on small definition trees built in place, with no package or fonts. Most
 * tests walk a table of cases, and the expected numbers are literals worked out from the rules
 * instead of being computed by the code under test. Besides ordinary values they feed NaN,
 * infinities and 1e300, since definition attributes can hold such numbers and the conversions have
 * to give a defined integer for them. The last test covers those conversions directly.
 */
#include "styles/StyleResources.h"

#include "styles/StyleNumbers.h"
#include "text/Colours.h"
#include "text/YElement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// Reads the value back through RGBToHSV, so a colour made by HSVToRGB is judged by the reverse
// conversion.
uint8_t Value(YColor c)
{
    uint8_t h = 0, s = 0, v = 0;
    RGBToHSV(c, h, s, v);
    return v;
}

uint8_t Saturation(YColor c)
{
    uint8_t h = 0, s = 0, v = 0;
    RGBToHSV(c, h, s, v);
    return s;
}

TEST(StyleMetricsTest, DefaultsScaleByTheRoundingRule)
{
    // One row holds a scale and the metrics expected from an empty definition, which means from
    // the defaults alone.
    struct Case {
        double scale;
        int32_t gridSpace, borderX, layoutSpace, yBorder, splitterY;
    } cases[] = {
        {1.0, 8, 3, 1, 0, 6},
        {1.005, 8, 3, 1, 0, 6},  // within 0.01 of 1: unchanged
        {1.5, 12, 4, 2, 0, 9},   // 3 x 1.5 = 4.5 rounds to even; 1 + 3 - 2
        {2.0, 16, 6, 3, 0, 12},  // "DefLayoutSpace" 1 + ScaleX(2) - 2
    };
    for (const Case& c : cases) {
        YElement root(YString("style"));
        int32_t metrics[StyleMetricCount] = {};
        ReadStyleMetrics(root, c.scale, metrics);
        EXPECT_EQ(metrics[5], c.gridSpace) << c.scale;
        EXPECT_EQ(metrics[24], c.borderX) << c.scale;
        EXPECT_EQ(metrics[StyleNumber(StyleMetric::DefLayoutSpace)], c.layoutSpace) << c.scale;
        EXPECT_EQ(metrics[3], c.yBorder) << c.scale;
        EXPECT_EQ(metrics[22], c.splitterY) << c.scale;
        // Stays 14 at all four scales, since a metric marked as unscaled skips ScaleLength.
        EXPECT_EQ(metrics[8], 14) << "unscaled metric";
        EXPECT_EQ(metrics[StyleNumber(StyleMetric::AutoColorInvertLimit)], 128);
    }
}

TEST(StyleMetricsTest, AttributesOverrideDefaultsAndZeroLimitReadsAs128)
{
    YElement root(YString("style"));
    // An explicit 0 is replaced just as a default would be, because the rule is applied after the
    // attributes are read.
    root.SetAttribute("AutoColorInvertLimit", 0);
    root.SetAttribute("xspaceinycontent", 10);  // names match without case
    // A string attribute converts to the number too, and 77 comes back unchanged at scale 1.5
    // because this metric is not scaled.
    root.SetAttribute("BarMeterAlpha", "77");
    int32_t metrics[StyleMetricCount] = {};
    ReadStyleMetrics(root, 1.5, metrics);
    EXPECT_EQ(metrics[StyleNumber(StyleMetric::AutoColorInvertLimit)], 128);
    // 10 from the attribute, scaled like a default would be: 10 * 1.5 = 15.
    EXPECT_EQ(metrics[0], 15);
    EXPECT_EQ(metrics[30], 77);
}

TEST(StyleMetricsTest, ResizeOutsideItsRangeOrNotFiniteReadsAsOne)
{
    const struct {
        double given;
        // 0.1 is the smallest factor kept. NaN needs the finiteness check, as it compares false
        // with 0.1, and 1e300 is finite and passes.
        double read;
    } cases[] = {{0.05, 1.0}, {0.1, 0.1}, {1.25, 1.25}, {NaN, 1.0}, {Inf, 1.0}, {-Inf, 1.0}, {1e300, 1e300}};
    for (const auto& c : cases) {
        YElement root(YString("style"));
        root.SetAttribute("Resize", c.given);
        EXPECT_EQ(ReadResize(root), c.read) << c.given;
    }
    YElement empty(YString("style"));
    EXPECT_EQ(ReadResize(empty), 1.0);
    // An enormous resize saturates the metrics instead of overflowing.
    int32_t metrics[StyleMetricCount] = {};
    ReadStyleMetrics(empty, 1e300, metrics);
    EXPECT_EQ(metrics[5], INT32_MAX);
    EXPECT_EQ(metrics[StyleNumber(StyleMetric::DefLayoutSpace)], INT32_MAX - 1);  // 1 + INT32_MAX - 2, no overflow
}

TEST(StyleColorsTest, ValueInversion)
{
    // 128 * (255 - 128) / 128 = 127, which is 0x7F.
    EXPECT_EQ(InvertColorValue(0xFF808080u), 0xFF7F7F7Fu);
    // Black takes the branch that avoids dividing by a largest channel of 0.
    EXPECT_EQ(InvertColorValue(0xFF000000u), 0xFFFFFFFFu);
    // The largest channel is 255, so the scale 255 - 255 is 0 and the red vanishes.
    EXPECT_EQ(InvertColorValue(0xFFFF0000u), 0xFF000000u);
    EXPECT_EQ(InvertColorValue(0x40000000u), 0x40FFFFFFu) << "alpha kept";
}

TEST(StyleColorsTest, TextAndShapeColoursFollowMainColour2)
{
    const struct {
        YColor main2;
        int32_t noColor2;
        // The colours expected in entries 0 and 1, and in their counterparts 5 and 6.
        YColor normal, inverted;
    } cases[] = {
        {0xFF404040u, 0, 0xFFFFFFFFu, 0xFF404040u},  // dark grey: contrast scaled up to 255
        {0xFFC0C0C0u, 0, 0xFFC0C0C0u, 0xFF000000u},  // light grey: contrast black
        {0xFF000000u, 0, 0xFFFFFFFFu, 0xFF000000u},  // black: contrast white
        {0xFF123456u, 1, 0xFFFFFFFFu, 0xFF000000u},  // "NoColor2ForTextAndShapes"
    };
    // The colours element stays empty, as the text and shape entries depend on main colour 2 and
    // the metric alone.
    for (const auto& c : cases) {
        YElement colors(YString("colors"));
        YColor table[StyleColorCount] = {};
        ReadStyleColors(colors, c.main2, c.noColor2, table);
        EXPECT_EQ(table[0], c.normal);
        EXPECT_EQ(table[1], c.normal);
        EXPECT_EQ(table[5], c.inverted);
        EXPECT_EQ(table[6], c.inverted);
    }
}

TEST(StyleColorsTest, AccentColoursTakeHueAndSaturationWithTheTextValue)
{
    YElement colors(YString("colors"));
    colors.SetAttribute("red", "FF0000");
    // Eight digits carry the alpha at the end, here 0x80, and both greens made from it are meant
    // to keep that alpha.
    colors.SetAttribute("green", "00FF0080");
    YColor table[StyleColorCount] = {};
    // Value 64 is dark, so colour 0 is the white contrast and the normal accents get value 255.
    ReadStyleColors(colors, 0xFF404040u, 0, table);  // colour 0 white
    EXPECT_EQ(table[2], 0xFFFF0000u);
    EXPECT_EQ(table[7], 0xFF800000u);
    EXPECT_EQ(ColorAlpha(table[3]), 0x80);
    EXPECT_EQ(Value(table[3]), 255);
    EXPECT_EQ(Value(table[8]), 128);
    // Absent: opaque black, whose hue and saturation 0 give a grey of the text value.
    EXPECT_EQ(table[4], 0xFFFFFFFFu);
    EXPECT_EQ(table[9], 0xFF808080u);

    // A dark text colour lends its value to the normal set only.
    ReadStyleColors(colors, 0xFFC0C0C0u, 0, table);
    // C0C0C0 is light enough to become colour 0 itself, so the normal red takes its value 192, or
    // 0xC0; the inverted red stays at 128.
    EXPECT_EQ(table[2], 0xFFC00000u);
    EXPECT_EQ(table[7], 0xFF800000u);
}

TEST(StyleColorsTest, StateFactorScalesAlpha)
{
    YElement colors(YString("colors"));
    colors.SetAttribute("disabledalpha", 0.5);
    colors.SetAttribute("clickedalpha", "300");
    const StyleStateAlphas alphas = ReadStateAlphas(colors);
    EXPECT_EQ(alphas.focused, 1.0f);
    // State 0 means not enabled: 255 * 0.5 = 127.5, cut to 0x7F.
    EXPECT_EQ(ApplyStateFactor(0xFF102030u, StateFactor(alphas, 0)), 0x7F102030u);
    EXPECT_EQ(ApplyStateFactor(0xFF102030u, StateFactor(alphas, DrawState(DrawStateFlag::Enabled))), 0xFF102030u);
    // 64 * 300 = 19200, far above a byte, so the clamp gives 255 where a plain cast would wrap to
    // 0.
    EXPECT_EQ(ApplyStateFactor(0x40102030u, StateFactor(alphas, DrawStateFlag::Enabled | DrawStateFlag::Pressed)),
              0xFF102030u)
        << "clamped to 255";
    // Pressed without Enabled multiplies both alphas, 0.5 * 300 = 150, and 64 * 150 is clamped
    // again.
    EXPECT_EQ(ApplyStateFactor(0x40102030u, StateFactor(alphas, DrawState(DrawStateFlag::Pressed))), 0xFF102030u);
}

TEST(StyleColorsTest, StateFactorsThatAreNotNumbersAreChecked)
{
    const struct {
        double factor;
        // 255 * 0.25 = 63.75 is cut to 63, not rounded to 64. NaN gives 0, and the huge factors
        // end at the limit on their side.
        uint8_t alpha;
    } cases[] = {{NaN, 0}, {Inf, 255}, {-Inf, 0}, {1e300, 255}, {-1e300, 0}, {0.25, 63}};
    for (const auto& c : cases) {
        YElement colors(YString("colors"));
        colors.SetAttribute("focusedalpha", c.factor);
        const StyleStateAlphas alphas = ReadStateAlphas(colors);
        const YColor color =
            ApplyStateFactor(0xFFABCDEFu, StateFactor(alphas, DrawStateFlag::Enabled | DrawStateFlag::Focused));
        EXPECT_EQ(ColorAlpha(color), c.alpha) << c.factor;
        // However odd the factor, the colour channels must come through untouched.
        EXPECT_EQ(color & 0xFFFFFFu, 0xABCDEFu);
    }
}

TEST(StyleColorsTest, AdaptColorMovesOnlyFarColours)
{
    // Value 192 reaches 129, so the target is bright unless the content is inverted.
    const YColor lightShape = 0xFFC0C0C0u;
    // A saturated blue of value 100 is 155 from the bright target: moved to value 255.
    const YColor far = 0xFF000064u;
    const YColor adapted = AdaptColorToBackground(far, lightShape, false);
    EXPECT_EQ(Value(adapted), 255);
    EXPECT_LE(Saturation(adapted), 128);
    // Value 116 lies 139 away: unchanged.
    EXPECT_EQ(AdaptColorToBackground(0xFF000074u, lightShape, false), 0xFF000074u);
    // Inverted, the target is dark: a light colour moves to value 96, alpha kept.
    const YColor dark = AdaptColorToBackground(0x80F0F0F0u, lightShape, true);
    // Value 240 lies 240 from the dark target 0, past the limit of 140, so it is moved.
    EXPECT_EQ(Value(dark), 96);
    EXPECT_EQ(ColorAlpha(dark), 0x80);
}

TEST(StyleNumbersTest, CheckedConversions)
{
    const struct {
        double value;
        // Rounding sends halves to the even neighbour, 2.5 to 2 and 3.5 to 4, while truncation
        // cuts toward zero, so -2.7 gives -2 against -3.
        int32_t truncated, rounded;
    } cases[] = {
        {NaN, 0, 0},
        {Inf, INT32_MAX, INT32_MAX},
        {-Inf, INT32_MIN, INT32_MIN},
        {1e300, INT32_MAX, INT32_MAX},
        {-1e300, INT32_MIN, INT32_MIN},
        {2.5, 2, 2},
        {3.5, 3, 4},
        {-2.7, -2, -3},
    };
    for (const auto& c : cases) {
        // ApplyStateFactor relies on this conversion for its alpha, where a plain cast of NaN or
        // an out-of-range double is undefined in C++.
        EXPECT_EQ(TruncateToInt32(c.value), c.truncated) << c.value;
        EXPECT_EQ(RoundToInt32(c.value), c.rounded) << c.value;
    }
}

}  // namespace
