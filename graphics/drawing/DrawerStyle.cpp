/*
 * Gives the base style's default answers and the rounding rule for scaled lengths.
 */
#include "graphics/drawing/DrawerStyle.h"

#include <cmath>

DrawerStyle* DrawerStyle::GetScaledStyle(YControl*)
{
    return this;
}

YColor DrawerStyle::GetInactiveOverlayColor(YControl*)
{
    return 0;
}

YColor DrawerStyle::AdaptColor(YColor color, YControl*, uint8_t)
{
    return color;
}

uint8_t DrawerStyle::GetTextShadowAlpha(YControl*)
{
    return 255;
}

int32_t DrawerStyle::ScaleX(int32_t length)
{
    return length;
}

int32_t DrawerStyle::ScaleY(int32_t length)
{
    return length;
}

int32_t ScaleLength(double scale, int32_t length) noexcept
{
    if (std::fabs(scale - 1.0) < 0.01)
        return length;
    // nearbyint rounds halves to even in the default rounding mode.
    const double scaled = std::nearbyint(scale * double(length));
    // Converting NaN or an out-of-range double to int32_t is undefined, so these checks must come
    // before the cast.
    if (std::isnan(scaled))
        return 0;
    if (scaled >= 2147483647.0)
        return INT32_MAX;
    if (scaled <= -2147483648.0)
        return INT32_MIN;
    return int32_t(scaled);
}
