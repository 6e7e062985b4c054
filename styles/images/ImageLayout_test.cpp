/*
 * Checks the two attribute readers on small elements built in place: what is inherited, what is
 * mended and how often a colour is inverted. The defaults are mostly values that the readers would
 * not produce by themselves, so an inherited field can be told from one that was reset.
 */
#include "styles/images/ImageLayout.h"

#include "styles/images/StyleImageTestHelpers.h"

#include <gtest/gtest.h>

namespace {

TEST(ImageLayoutTest, InheritsExceptOversamplingAndMendsBadSpans)
{
    ImageLayout defaults;
    defaults.minWidth = 7;
    defaults.hCorner = 3;
    // Differs from 1 on purpose: if the factor were inherited, the plain element below would read
    // 2.
    defaults.oversampling = 2;
    defaults.hFill = FillPattern;
    defaults.fill = FillVPattern;
    defaults.colorization.colorToMain[0] = 9;

    const auto plain = MakeElement("normal", {{"hfill", ""}, {"vfill", "no such mode"}, {"fill", "hpattern"}});
    const ImageLayout layout = ReadImageLayout(*plain, defaults);
    EXPECT_EQ(layout.minWidth, 7);
    EXPECT_EQ(layout.hCorner, 3);
    EXPECT_EQ(layout.oversampling, 1);
    EXPECT_EQ(layout.hFill, FillPattern);  // empty keeps the inherited mode
    EXPECT_EQ(layout.vFill, FillStretch);  // unknown is "Stretch"
    EXPECT_EQ(layout.fill, FillHPattern);
    EXPECT_EQ(layout.colorization.colorToMain[0], 9);

    struct Case {
        const char* oversampling;
        const char* corner;
        int32_t expectedOversampling;
        int32_t expectedCorner;
    };
    // The inherited corner is 3, so the 0 expected for "-5" shows that a bad value is mended and
    // not replaced by the default. "1e300" is far beyond int32_t and must still end as a factor of
    // 1.
    const Case cases[] = {{"2", "4", 2, 4}, {"0", "-5", 1, 0}, {"-3", "0", 1, 0}, {"1e300", "12", 1, 12}};
    for (const Case& c : cases) {
        // "VCORNER" is in capitals while the reader asks for "vcorner": attribute names match in
        // any case.
        const auto element =
            MakeElement("image", {{"Oversampling", c.oversampling}, {"hcorner", c.corner}, {"VCORNER", c.corner}});
        const ImageLayout read = ReadImageLayout(*element, defaults);
        EXPECT_EQ(read.oversampling, c.expectedOversampling) << c.oversampling;
        EXPECT_EQ(read.hCorner, c.expectedCorner) << c.corner;
        EXPECT_EQ(read.vCorner, c.expectedCorner) << c.corner;
    }
}

TEST(ShapeSettingsTest, KeywordsColoursAndBlendModes)
{
    FakeImageStyle style;
    ShapeSettings defaults;
    // No CornerType has the number 9, so finding it in a result proves that it was inherited.
    defaults.cornerType = 9;
    defaults.color = 0x12345678;
    defaults.blendMode = BlendMode::Copy;

    const auto element = MakeElement("normal", {{"cornertype", ""},
                                                {"op", "nonsense"},
                                                {"color", "FF000080"},
                                                {"rectanglecolor", "00ff00"},
                                                {"gradienttype", "horizontal"},
                                                {"inversion", "By the parent"},
                                                {"rectangleofsx", "-4"},
                                                {"alpha", "511"}});
    const ShapeSettings shape = ReadShapeSettings(*element, style, defaults);
    EXPECT_EQ(shape.cornerType, CornerNormal);          // empty gives 0, not the inherited value
    EXPECT_EQ(shape.blendMode, BlendMode::AlphaBlend);  // unknown is "AlphaBlend"
    // The text holds red, green, blue and then alpha, while the colour number has alpha in its top
    // byte: FF000080 becomes 0x80FF0000. Six digits, as in the next check, mean full alpha.
    EXPECT_EQ(shape.color, 0x80FF0000u);
    EXPECT_EQ(shape.rectangleColor, 0xFF00FF00u);
    EXPECT_EQ(shape.gradientType, 4);
    EXPECT_EQ(shape.inversion, InvertedByParent);
    EXPECT_EQ(shape.offsetX, -4);
    // 511 is 0x1FF, and only the low byte 0xFF is kept.
    EXPECT_EQ(shape.alpha, 255);
    // Neither the element nor the test sets these two, so they come from the initial values in
    // ShapeSettings.
    EXPECT_EQ(shape.lineWidth, 1);
    EXPECT_EQ(shape.gradient, 16);

    // The counterpart of the first element: an empty colour inherits like an absent one, and so
    // does an absent "cornertype".
    const auto lower = MakeElement("normal", {{"op", "copy"}, {"color", ""}});
    const ShapeSettings inherited = ReadShapeSettings(*lower, style, defaults);
    EXPECT_EQ(inherited.blendMode, BlendMode::Copy);
    EXPECT_EQ(inherited.color, 0x12345678u);
    EXPECT_EQ(inherited.cornerType, 9);
    const auto darken = MakeElement("normal", {{"op", "DARKENBYCONTRAST"}});
    EXPECT_EQ(ReadShapeSettings(*darken, style, defaults).blendMode, BlendMode::DarkenByContrast);
}

// Reads two nested levels with inversion on, the first result serving as the defaults of the
// second.
TEST(ShapeSettingsTest, InvertColorsInvertsOwnColoursOnce)
{
    FakeImageStyle style;
    style.invertColors = true;
    const auto set = MakeElement("set", {{"color", "FFFFFF"}, {"rectanglecolor", "000000"}});
    const ShapeSettings outer = ReadShapeSettings(*set, style, ShapeSettings{});
    EXPECT_EQ(outer.color, 0xFF000000u);
    EXPECT_EQ(outer.rectangleColor, 0xFFFFFFFFu);
    const auto state = MakeElement("normal", {{"rectanglecolor", "FF000040"}});
    const ShapeSettings inner = ReadShapeSettings(*state, style, outer);
    // A second inversion would have turned this black back into white.
    EXPECT_EQ(inner.color, 0xFF000000u);           // inherited: inverted once
    EXPECT_EQ(inner.rectangleColor, 0x40000000u);  // pure red has value 255: black
    const auto mixed = MakeElement("normal", {{"color", "804020"}});
    // The largest channel 0x80 is 128, so each channel is scaled by 127 / 128 and truncated: 128,
    // 64 and 32 become 127, 63 and 31.
    EXPECT_EQ(ReadShapeSettings(*mixed, style, outer).color, MakeColor(0xFF, 127, 63, 31));
}

}  // namespace
