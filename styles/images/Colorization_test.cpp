/*
 * Checks how recolouring settings are read from an element and how they change a single colour.
 * The reading tests build a small element through Read and compare the fields, covering derived
 * amounts, inheritance, prefixes, flags and keywords. The colour tests compute the expected colour
 * by calling AdjustColorHSV directly with a hand-made target, so they check the choice of target
 * and flags and not the colour arithmetic itself.
 */
#include "styles/images/Colorization.h"

#include "styles/images/StyleImageTestHelpers.h"
#include "text/Colours.h"

#include <gtest/gtest.h>

namespace {

// Without further arguments the defaults are a freshly initialised record and the attribute names
// carry no prefix.
ColorizationSettings Read(AttributeList attributes, const ColorizationSettings& defaults = {}, const char* prefix = "")
{
    const auto element = MakeElement("state", attributes);
    return ReadColorizationSettings(*element, YString::FromLatin1(prefix), defaults);
}

TEST(ColorizationSettingsTest, ColorizeAmountsFollowTheFirstFourMainAmounts)
{
    struct Case {
        AttributeList attributes;
        int32_t colorize;
        int32_t rectColorize;
    };
    // In the third case -5 counts as absent, so the largest of 10, 0, 90 and 0 is taken. An
    // explicit 300 stays 300, because colorize amounts are not cut to a byte when read.
    const Case cases[] = {
        {{{"changecolortomain1", "200"}}, 200, 0},
        {{{"changecolortomain4", "200"}}, 0, 0},  // the fifth amount does not count
        {{{"changecolortomain0", "10"}, {"changecolortomain2", "90"}, {"changecolorbycolorize", "-5"}}, 90, 0},
        {{{"changecolorbycolorize", "300"}}, 300, 0},
        {{{"changerectcolortomain3", "70"}, {"changecolortomain0", "20"}}, 20, 70},
        {{{"changerectcolortomain3", "70"}, {"changerectcolorbycolorize", "0"}}, 0, 0},
    };
    for (const Case& c : cases) {
        const ColorizationSettings s = Read(c.attributes);
        EXPECT_EQ(s.colorizeAmount, c.colorize);
        EXPECT_EQ(s.rectColorizeAmount, c.rectColorize);
    }
}

TEST(ColorizationSettingsTest, AbsentAttributesInheritAndPrefixesNameThem)
{
    ColorizationSettings defaults;
    defaults.colorToMain[2] = 33;
    defaults.rectColorToMain[4] = 44;
    defaults.colorizeWithSaturation = 0;
    defaults.colorizeWithBrightness = 0;
    defaults.algorithm = LinearBrightness;
    defaults.colorizeAmount = 99;  // never inherited: derived from the amounts

    const ColorizationSettings plain = Read({}, defaults);
    EXPECT_EQ(plain.colorToMain[2], 33);
    EXPECT_EQ(plain.rectColorToMain[4], 44);
    // Inherited main amounts count when the colorize amount is derived, so 33 comes out and not
    // the 99 of the defaults.
    EXPECT_EQ(plain.colorizeAmount, 33);
    EXPECT_EQ(plain.colorizeWithSaturation, 0);
    EXPECT_EQ(plain.colorizeWithSaturation2, 0);
    EXPECT_EQ(plain.colorizeWithBrightness, 0);
    EXPECT_EQ(plain.algorithm, LinearBrightness);

    // With a prefix the plain name is not looked up, so the 5 is ignored in favour of 7.
    const ColorizationSettings label =
        Read({{"changecolortomain0", "5"}, {"labelchangecolortomain0", "7"}, {"labelcolorizationalgorithm", "2"}}, {},
             "label");
    EXPECT_EQ(label.colorToMain[0], 7);
    EXPECT_EQ(label.algorithm, FullBrightness);  // "2" is no name

    // Amounts keep the low 8 bits.
    EXPECT_EQ(Read({{"changecolortomain0", "300"}}).colorToMain[0], 44);
}

TEST(ColorizationSettingsTest, SaturationFlagsAndAlgorithmNames)
{
    // A nonzero second attribute inverts the first flag: 1 turns into 0 here, and 0 turns into 1
    // below, where 5 counts the same as 1.
    const ColorizationSettings both = Read({{"colorizewithsaturation", "1"}, {"colorizewithsaturation2", "1"}});
    EXPECT_EQ(both.colorizeWithSaturation, 1);
    EXPECT_EQ(both.colorizeWithSaturation2, 0);
    const ColorizationSettings off = Read({{"colorizewithsaturation", "0"}, {"colorizewithsaturation2", "5"}});
    EXPECT_EQ(off.colorizeWithSaturation2, 1);
    // A zero asks for no inversion, so the second flag repeats the first one's default of 1.
    EXPECT_EQ(Read({{"colorizewithsaturation2", "0"}}).colorizeWithSaturation2, 1);

    // The defaults hold a nonzero algorithm, so that a fall to 0 can be told from an inherited
    // value.
    ColorizationSettings linear;
    linear.algorithm = LinearBrightness;
    struct Case {
        const char* text;
        int32_t algorithm;
    };
    const Case cases[] = {
        {"", FullBrightness},  // empty gives 0, not the default
        {"no such mode", FullBrightness},
        {"BRIGHTNESS ONLY SATURATED", BrightnessOnlySaturated},
        {"linear brightness", LinearBrightness},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read({{"colorizationalgorithm", c.text}}, linear).algorithm, c.algorithm) << c.text;
    EXPECT_EQ(Read({}, linear).algorithm, LinearBrightness);
}

TEST(ColorizationTest, MainColorsTintInTurnAndKeepTheAlpha)
{
    FakeImageStyle style;
    style.mainColors[0] = 0xFFFF0000;  // red
    style.mainColors[1] = 0x000000FF;  // transparent blue: never acts
    ColorizationSettings s;
    // The amount is full, but (255 * (0 + 1)) >> 8 is 0, so the target has no alpha and the colour
    // comes back unchanged.
    s.colorToMain[1] = 255;
    const YColor grey = 0x80808080;
    EXPECT_EQ(ApplyMainColors(s, grey, style, ColorSet::Color), grey);

    // Main colour 1 keeps its amount of 255 and still adds nothing, so one direct step toward red
    // is the whole expected result.
    s.colorToMain[0] = 255;
    YColor expected = grey;
    AdjustColorHSV(expected, 0xFFFF0000, true, true, FullBrightness);
    const YColor tinted = ApplyMainColors(s, grey, style, ColorSet::Color);
    EXPECT_EQ(tinted, expected);
    EXPECT_EQ(ColorAlpha(tinted), 0x80);
    EXPECT_NE(tinted, grey);
    // The rectangle set has no amounts.
    EXPECT_EQ(ApplyMainColors(s, grey, style, ColorSet::Rectangle), grey);

    // Half an amount halves the target's alpha: (128 * 256) >> 8.
    s.colorToMain[0] = 128;
    expected = grey;
    AdjustColorHSV(expected, 0x80FF0000, true, true, FullBrightness);
    EXPECT_EQ(ApplyMainColors(s, grey, style, ColorSet::Color), expected);
}

TEST(ColorizationTest, ColorizeUsesTheLowByteOfTheAmountAndItsOwnSaturationFlag)
{
    ColorizationSettings s;
    // The two saturation flags differ, so the result shows which one ColorizeColor uses.
    s.colorizeWithSaturation = 1;
    s.colorizeWithSaturation2 = 0;
    const YColor color = 0xFF406080;
    EXPECT_EQ(ColorizeColor(s, color, 0x0000FF00, 255), color);  // colorizing off
    // This amount and the negative one below stop the call even though the colorize colour is
    // opaque.
    EXPECT_EQ(ColorizeColor(s, color, 0xFF00FF00, 0), color);
    EXPECT_EQ(ColorizeColor(s, color, 0xFF00FF00, -3), color);

    EXPECT_EQ(ScaleColorizeTarget(0xFF00FF00, 300), 0x2C00FF00u);  // 256 * 44 >> 8
    YColor expected = color;
    AdjustColorHSV(expected, 0x2C00FF00, false, true, FullBrightness);
    EXPECT_EQ(ColorizeColor(s, color, 0xFF00FF00, 300), expected);
}

}  // namespace
