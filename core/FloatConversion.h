#pragma once
// Checked conversions of floating-point numbers (from files, settings or control values) to
// 32-bit integers: NaN gives 0, and values beyond the int32 range, infinities included, give
// the nearest end of the range. Never undefined, never throws.

#include <cmath>
#include <cstdint>
#include <limits>

// Truncated toward zero.
constexpr int32_t TruncateToInt32(double value) noexcept
{
    if (value != value)
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Rounded to the nearest integer, halves to even.
inline int32_t RoundToInt32(double value) noexcept
{
    if (value != value)
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return TruncateToInt32(std::nearbyint(value));
}
