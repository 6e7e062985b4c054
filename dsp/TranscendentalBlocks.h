#pragma once
// What every form of the float transcendental kernels shares: blocks of 256 elements (a block
// that fails a kernel's range test is handed to the C run-time whole), the test of whether the
// sine and cosine's outputs lie on their input, and their run-time loop.

#include <cmath>
#include <cstdint>

namespace kernelblocks {

inline constexpr int BlockSize = 256;

// The length of the block of count elements that starts at start.
constexpr int BlockLength(int count, int start)
{
    return count - start < BlockSize ? count - start : BlockSize;
}

// Whether the n floats from a and those from b share one.
inline bool Overlap(const float* a, const float* b, int n)
{
    const uintptr_t x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
    const uintptr_t bytes = static_cast<uintptr_t>(n) * sizeof(float);
    return x < y + bytes && y < x + bytes;
}

// The sine and cosine of n elements by the C run-time.
inline void SinCosRunTime(float* sinOut, float* cosOut, const float* src, int n)
{
    for (int i = 0; i < n; ++i) {
        const float x = src[i];  // read first: either output may be src
        const float s = sinf(x);
        const float c = cosf(x);
        sinOut[i] = s;
        cosOut[i] = c;
    }
}

}  // namespace kernelblocks
