#pragma once
// The generator's guard for tables read from files or built from stored settings: a value that
// is not a finite number (a damaged table, or a level beyond what a float holds) becomes 0.

#include <cmath>
#include <cstdint>

inline void ZeroNonFinite(float* values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            values[i] = 0;
}
