#include "dsp/ShapeNames.h"

#include <gtest/gtest.h>

TEST(ShapeNames, NamesAndMixTexts)
{
    EXPECT_STREQ(GetShapeName(0), "Exponential");
    EXPECT_STREQ(GetShapeName(15), "Mess");
    EXPECT_STREQ(GetShapeName(16), "Default");
    EXPECT_STREQ(GetShapeName(16 + 17), "Saw");
    EXPECT_STREQ(GetShapeName(16 + 25), "Wobble 1");
    EXPECT_STREQ(GetShapeName(52), "Wobble 4 mirror");
    EXPECT_EQ(GetShapeName(53), nullptr);
    EXPECT_EQ(GetShapeName(-1), nullptr);

    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {5, "Sine"},
        {5.25, "75% Sine, 25% Harmonics"},
        {4.996, "Sine"},  // 99.6 % rounds to the next shape
        {14.5, "50% Noise, 50% Mess"},
        {15, "Mess"},
        {20, "Mess"},
        {-3, "Exponential"},
        {0.125, "88% Exponential, 12% Triangle"},  // 12.5 rounds to even
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FormatShapeMix(c.value).ToUTF8StdString(), c.text);
    }
}
