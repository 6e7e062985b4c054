/*
 * Runs one table of doubles through the 64- and 16-bit conversions, with ties, NaN, infinities and
 * values at the edges of both ranges.
 */
#include "core/FloatConversion.h"

#include <gtest/gtest.h>

#include <limits>

// The 64- and 16-bit forms follow the 32-bit rules: towards zero, halves to even when rounding,
// NaN gives 0, everything beyond the range saturates.
TEST(FloatConversionTest, WiderAndNarrowerForms)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Row 32767.9 tells the forms apart: it truncates to 32767, while rounding gives 32768, which
    // only the 64-bit result can hold. 9223372036854774784 is the largest double below 2^63 and
    // must come through exactly, not clamped. The halves rely on the default rounding mode, which
    // nearbyint follows.
    const struct {
        double value;
        int64_t truncated64;
        int64_t rounded64;
        int16_t truncated16;
    } cases[] = {
        {0.0, 0, 0, 0},
        {2.5, 2, 2, 2},
        {3.5, 3, 4, 3},
        {-2.5, -2, -2, -2},
        {-2.7, -2, -3, -2},
        {nan, 0, 0, 0},
        {inf, INT64_MAX, INT64_MAX, INT16_MAX},
        {-inf, INT64_MIN, INT64_MIN, INT16_MIN},
        {9223372036854775808.0, INT64_MAX, INT64_MAX, INT16_MAX},
        {-9223372036854775808.0, INT64_MIN, INT64_MIN, INT16_MIN},
        {9223372036854774784.0, 9223372036854774784LL, 9223372036854774784LL, INT16_MAX},
        {-9000000000.0, -9000000000LL, -9000000000LL, INT16_MIN},
        {32767.9, 32767, 32768, 32767},
        {-32768.9, -32768, -32769, -32768},
        {40000.0, 40000, 40000, INT16_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TruncateToInt64(c.value), c.truncated64) << c.value;
        EXPECT_EQ(RoundToInt64(c.value), c.rounded64) << c.value;
        EXPECT_EQ(TruncateToInt16(c.value), c.truncated16) << c.value;
    }
}
