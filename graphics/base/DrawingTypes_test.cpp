// The rectangle's inset: in from each side, out for a negative inset, and stopping at the ends of
// int32 however far it is asked to go.

#include "graphics/base/DrawingTypes.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(InsetRect, MovesEachSideInAndStopsAtTheEndsOfTheRange)
{
    const struct {
        YRect rect;
        int32_t dx, dy;
        YRect expected;
    } cases[] = {
        {{0, 0, 19, 9}, 3, 2, {3, 2, 16, 7}},
        {{3, 2, 16, 7}, -3, -2, {0, 0, 19, 9}},
        {{0, 0, 1, 1}, 1, 1, {1, 1, 0, 0}},  // a two-pixel square leaves an empty rectangle
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, -1, -1, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
        {{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}, 1, 1, {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}},
        {{-5, -5, 5, 5}, INT32_MIN, INT32_MAX, {INT32_MIN, INT32_MAX - 5, INT32_MAX, INT32_MIN + 6}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InsetRect(c.rect, c.dx, c.dy), c.expected)
            << c.rect.x0 << "," << c.rect.y0 << "," << c.rect.x1 << "," << c.rect.y1 << " by " << c.dx << "," << c.dy;
    static_assert(InsetRect(YRect{0, 0, 9, 9}, 1, 2) == YRect{1, 2, 8, 7});
}
