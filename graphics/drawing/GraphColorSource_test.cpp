/*
 * Checks that TwoColorSource ignores the position, compares whole colours and scales only their
 * alpha.
 */
#include "graphics/drawing/GraphColorSource.h"

#include <gtest/gtest.h>

#include <limits>

TEST(TwoColorSource, UniformOnlyWhenBothColoursMatchWhole)
{
    EXPECT_TRUE(TwoColorSource(0x80123456, 0x80123456).IsUniform());
    // The colours differ in alpha alone, 0x80 against 0x81, which is enough to count as not
    // uniform.
    EXPECT_FALSE(TwoColorSource(0x80123456, 0x81123456).IsUniform());
}

TEST(TwoColorSource, ColoursDoNotDependOnThePosition)
{
    const TwoColorSource source(0xFF102030, 0x40506070);
    for (float position : {0.0f, 0.5f, 0.99f}) {
        YColor out = 0, second = 0;
        // Comparing addresses proves that the returned reference is the caller's own variable.
        EXPECT_EQ(&source.GetColor(out, position), &out);
        EXPECT_EQ(out, 0xFF102030u);
        EXPECT_EQ(source.GetSecondColor(second, position), 0x40506070u);
    }
}

TEST(TwoColorSource, ScaleAlphaScalesTruncatesAndClamps)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Half of 0x65 (101) is 50.5, truncated to 50 or 0x32; twice 0xC8 (200) is 400, held at 255.
    // Infinity times alpha 16 also ends at 255, but infinity times alpha 0 is NaN and gives 0.
    const struct {
        float factor;
        YColor first, second;
        YColor firstAfter, secondAfter;
    } cases[] = {
        {0.5f, 0xFF112233, 0x65445566, 0x7F112233, 0x32445566},
        {2.0f, 0xC8112233, 0x01445566, 0xFF112233, 0x02445566},
        {-1.0f, 0xFF112233, 0x80445566, 0x00112233, 0x00445566},
        {1.0f, 0xFF112233, 0x65445566, 0xFF112233, 0x65445566},
        {nan, 0xFF112233, 0x65445566, 0x00112233, 0x00445566},
        {std::numeric_limits<float>::infinity(), 0x10112233, 0x00445566, 0xFF112233, 0x00445566},
    };
    for (const auto& c : cases) {
        TwoColorSource source(c.first, c.second);
        source.ScaleAlpha(c.factor);
        EXPECT_EQ(source.first, c.firstAfter) << c.factor;
        EXPECT_EQ(source.second, c.secondAfter) << c.factor;
    }
}
