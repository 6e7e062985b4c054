#include "text/Colours.h"

#include <gtest/gtest.h>

#include <string>

namespace {

uint32_t HsvRoundTrip(uint32_t color)
{
    uint8_t h, s, v;
    RGBToHSV(color, h, s, v);
    uint32_t back = color & 0xFF000000u;
    HSVToRGB(back, h, s, v);
    return back;
}

TEST(ColoursTest, HexText)
{
    EXPECT_EQ(ColorToHex(0xFFFF0000u).ToUTF8StdString(), "FF0000FF");
    EXPECT_EQ(ColorToHex(0x01020A0Bu).ToUTF8StdString(), "020A0B01");
    const struct {
        const char16_t* text;
        uint32_t color;
    } cases[] = {
        {u"FF0000FF", 0xFFFF0000u},
        {u"12345678", 0x78123456u},
        {u"ff8000", 0xFFFF8000u},
        {u"FF8000", 0xFFFF8000u},
        {u"F00", 0xFF000F00u},  // no short form
        {u"", 0xFF000000u},
        {u"#FF0000", 0xFF000000u},     // '#' stops the digits at once
        {u"#FF00000", 0x00000000u},    // ... and at 8 characters alpha is 0 too
        {u"FF80zz", 0xFF00FF80u},      // digits up to the first other character
        {u"1234567890", 0xFF567890u},  // not 8 characters: the low 24 bits
        {u"123456789ABCDEF012", 0xFFDEF012u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(YString(c.text).ToUTF8StdString());
        EXPECT_EQ(HexToColor(YString(c.text)), c.color);
    }
    for (uint32_t color : {0u, 0xFFFFFFFFu, 0x80402010u, 0x7FABCDEFu})
        EXPECT_EQ(HexToColor(ColorToHex(color)), color);
}

TEST(ColoursTest, RGBToHSV)
{
    const struct {
        uint32_t color;
        int h, s, v;
    } cases[] = {
        {0xFF808080u, 0, 0, 128},    {0x00000000u, 0, 0, 0},       {0xFFFF0000u, 0, 255, 255},
        {0xFF00FF00u, 85, 255, 255}, {0xFF0000FFu, 170, 255, 255}, {0xFFFF000Au, 255, 255, 255},
        {0xFFFFFF00u, 42, 255, 255}, {0x12FF8040u, 14, 191, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color);
        uint8_t h, s, v;
        RGBToHSV(c.color, h, s, v);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(v, c.v);
    }
}

TEST(ColoursTest, HSVRoundTrip)
{
    const struct {
        uint32_t color;
        uint32_t back;
    } cases[] = {
        {0xFFFF0000u, 0xFFFF0000u},  // red exactly
        {0xFF808080u, 0xFF808080u},  // greys exactly
        {0xFF000000u, 0xFF000000u}, {0xFFFFFFFFu, 0xFFFFFFFFu},
        {0xFF00FF00u, 0xFF01FF00u},  // a sixth of the circle is not a whole number of steps
        {0xFF0000FFu, 0xFF0003FFu}, {0xFFFFFF00u, 0xFFFFFC00u},
        {0x40FF0000u, 0x40FF0000u},  // alpha is kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color);
        EXPECT_EQ(HsvRoundTrip(c.color), c.back);
    }
    // HSVToRGB writes red, green and blue and keeps the alpha it finds.
    uint32_t color = 0x7F123456u;
    HSVToRGB(color, 0, 0, 200);
    EXPECT_EQ(color, 0x7FC8C8C8u);
}

TEST(ColoursTest, AdjustColorHSV)
{
    const struct {
        uint32_t pixel;
        uint32_t colorize;
        bool keepSaturation;
        bool adjustValue;
        int32_t mode;
        uint32_t expected;
    } cases[] = {
        // Alpha 0 leaves the pixel as it is.
        {0x80123456u, 0x00FF0000u, true, true, 0, 0x80123456u},
        // The pixel's value with the colour's hue and saturation.
        {0x80808080u, 0xFFFF0000u, true, false, 0, 0x80800000u},
        // The grey pixel's saturation scales the colour's down to grey.
        {0x80808080u, 0xFFFF0000u, false, false, 0, 0x80808080u},
        // Mode 0: black darkens, white lightens.
        {0xFFC8C8C8u, 0xFF000000u, true, true, 0, 0xFF000000u},
        {0xFF141414u, 0xFFFFFFFFu, true, true, 0, 0xFFFFFFFFu},
        // Mode 1: 128 is neutral.
        {0xFF646464u, 0xFFC8C8C8u, true, true, 1, 0xFFACACACu},
        {0xFFC8C8C8u, 0xFFFFFFFFu, true, true, 1, 0xFFFFFFFFu},
        // Mode 2: only saturated pixels change brightness.
        {0xFF646464u, 0xFF000000u, true, true, 2, 0xFF646464u},
        {0xFFFF0000u, 0xFF000000u, false, true, 2, 0xFF010101u},
        // Other modes keep the value.
        {0xFF646464u, 0xFF000000u, true, true, 7, 0xFF646464u},
        // Partial strength blends: (old * (255 - a) + new * a) >> 8.
        {0xFF000000u, 0x80FFFFFFu, true, true, 1, 0xFF3F3F3Fu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.pixel << " " << c.colorize << " mode " << c.mode);
        uint32_t pixel = c.pixel;
        AdjustColorHSV(pixel, c.colorize, c.keepSaturation, c.adjustValue, c.mode);
        EXPECT_EQ(pixel, c.expected);
    }
    // The pixel's own alpha survives every mode and strength.
    for (int32_t mode = 0; mode < 4; ++mode)
        for (uint32_t alpha : {0x00u, 0x01u, 0x80u, 0xFFu}) {
            uint32_t pixel = 0x3C8040C0u;
            AdjustColorHSV(pixel, (alpha << 24) | 0x2080F0u, mode & 1, true, mode);
            EXPECT_EQ(pixel >> 24, 0x3Cu);
        }
}

TEST(ColoursTest, WebPalette)
{
    uint32_t palette[256] = {};
    FillWebPalette(palette);
    EXPECT_EQ(palette[0], 0xFF000000u);
    EXPECT_EQ(palette[5], 0xFF0000FFu);
    EXPECT_EQ(palette[6], 0xFF003300u);
    EXPECT_EQ(palette[36], 0xFF330000u);
    EXPECT_EQ(palette[3 * 36 + 2 * 6 + 1], 0xFF996633u);
    EXPECT_EQ(palette[215], 0xFFFFFFFFu);
    for (int32_t i = 216; i < 256; ++i)
        EXPECT_EQ(palette[i], 0xFFFFFFFFu);
}

}  // namespace
