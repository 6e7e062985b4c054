#pragma once
// The one checked conversion from a floating-point number read from outside (a style file, a
// settings file) or computed from a control's value, to a 16-, 32- or 64-bit integer: not a
// number gives 0, infinities and values outside the target's range are clamped to it. No such value may reach a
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

// The same at 64 bits. 2^63 is the first double above the range.
inline int64_t TruncateToInt64(double value) noexcept
{
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775808.0)
        return INT64_MAX;
    if (value <= -9223372036854775808.0)
        return INT64_MIN;
    return int64_t(value);
}

inline int64_t RoundToInt64(double value) noexcept
{
    return TruncateToInt64(std::nearbyint(value));
}

// The same at 16 bits.
inline int16_t TruncateToInt16(double value) noexcept
{
    if (std::isnan(value))
        return 0;
    if (value >= 32767.0)
        return INT16_MAX;
    if (value <= -32768.0)
        return INT16_MIN;
    return int16_t(value);
}
