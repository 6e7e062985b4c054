#pragma once
// Seek arithmetic shared by the stream kinds that know their size.

#include <cstdint>

#include "core/YException.h"
#include "core/YStream.h"

// a + b, held at the limits of int64 instead of overflowing.
inline int64_t SaturatingAdd(int64_t a, int64_t b)
{
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? INT64_MAX : INT64_MIN;
    return sum;
}

// The target of a seek by offset from origin (FromStart, FromCurrent: position, FromEnd: size),
// clamped to 0..size. Another origin throws "Invalid seek origin." (code 2).
inline int64_t ClampedSeekTarget(int64_t offset, int32_t origin, int64_t position, int64_t size)
{
    int64_t target = 0;
    switch (origin) {
    case YStream::FromStart: target = offset; break;
    case YStream::FromCurrent: target = SaturatingAdd(position, offset); break;
    case YStream::FromEnd: target = SaturatingAdd(size, offset); break;
    default: ThrowException("Invalid seek origin.", ErrorCodeSeekOrigin);
    }
    if (target < 0)
        return 0;
    return target > size ? size : target;
}
