#include "graphics/drawing/GraphColorSource.h"

#include <cmath>

YColor ScaleColorAlpha(YColor color, float factor) noexcept
{
    float a = float(ColorAlpha(color)) * factor;
    if (a > 255.0f)
        a = 255.0f;
    // Converting NaN to an integer is undefined: it counts as no opacity, like a negative factor.
    const uint32_t alpha = (std::isnan(a) || a < 0.0f) ? 0u : uint32_t(a);
    return (color & 0x00FFFFFFu) | (alpha << 24);
}

void TwoColorSource::ScaleAlpha(float factor)
{
    first = ScaleColorAlpha(first, factor);
    second = ScaleColorAlpha(second, factor);
}
