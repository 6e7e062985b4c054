#pragma once
// The one checked conversion from a floating-point number read from outside (a style file, a
// settings file) or computed from a control's value, to a 32-bit integer: not a number gives 0,
// infinities and values outside the 32-bit range are clamped to it. No such value may reach a
// plain cast (undefined for out-of-range values). Never throws.

#include <cmath>
#include <cstdint>

// The integer part (towards zero), checked.
inline int32_t TruncateToInt32(double value) noexcept
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return int32_t(value);
}

// The nearest integer, halves to even, checked.
inline int32_t RoundToInt32(double value) noexcept
{
    return TruncateToInt32(std::nearbyint(value));
}
