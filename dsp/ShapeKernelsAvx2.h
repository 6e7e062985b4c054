#pragma once
// Private to the AVX2 forms of the shape kernels and their block routines: the parameter of a
// sample, the loads and stores of a group of 8 or 4 lanes, and the run over the groups.

#include <immintrin.h>

#include <cmath>
#include <cstdint>

#include "dsp/KernelTarget.h"

namespace shapeavx2 {

// The parameter of sample i (the shift counts with its low 5 bits, arithmetic on 32 bits).
inline float ParamOf(const float* param, int i, int shift)
{
    return param[static_cast<int32_t>(i) >> (shift & 31)];
}

// Lanes 0 .. n − 1 of values (n is 4 or 8), the others 0.
DSP_AVX2 inline __m256 LoadLanes(const float* values, int n)
{
    return n == 8 ? _mm256_loadu_ps(values) : _mm256_zextps128_ps256(_mm_loadu_ps(values));
}

DSP_AVX2 inline void StoreLanes(float* out, __m256 v, int n)
{
    if (n == 8)
        _mm256_storeu_ps(out, v);
    else
        _mm_storeu_ps(out, _mm256_castps256_ps128(v));
}

// The parameters of samples base .. base + n − 1, the other lanes 0: a plain load with shift 0,
// one broadcast when the lanes share their parameter, else lane by lane.
DSP_AVX2 inline __m256 LoadParams(const float* param, int base, int shift, int n)
{
    const int s = shift & 31;
    if (s == 0)
        return LoadLanes(param + base, n);
    const int32_t first = static_cast<int32_t>(base) >> s;
    if (first == (static_cast<int32_t>(base + n - 1) >> s)) {
        const __m256 all = _mm256_set1_ps(param[first]);
        return n == 8 ? all : _mm256_zextps128_ps256(_mm256_castps256_ps128(all));
    }
    alignas(32) float lanes[8] = {};
    for (int j = 0; j < n; ++j)
        lanes[j] = ParamOf(param, base + j, shift);
    return _mm256_load_ps(lanes);
}

// Runs group(x, p) over groups of 8 from sample i and then one of 4 while groupOfFour allows,
// writing out[i] = group(...) (or out[i] · group(...) when Multiply), with x from in and p the
// parameter of sample start + i; returns the first sample left.
template <bool Multiply, typename Group>
DSP_AVX2 inline int Groups(int i, float* out, const float* in, const float* param, int start, int shift, int count,
                           bool groupOfFour, Group group)
{
    auto run = [&](int n) DSP_AVX2 __attribute__((always_inline))
    {
        __m256 v = group(LoadLanes(in + i, n), LoadParams(param, start + i, shift, n));
        if constexpr (Multiply)
            v = _mm256_mul_ps(LoadLanes(out + i, n), v);
        StoreLanes(out + i, v, n);
        i += n;
    };
    while (i + 8 <= count)
        run(8);
    if (groupOfFour && i + 4 <= count)
        run(4);
    return i;
}

// The one-by-one formulas of the warps that the block routines leave to their callers.
inline float PowerOne(float x, float p)
{
    if (p >= 0.5f)
        return std::pow(x, std::exp2((p + p - 1.0f) * 3.0f));
    const float w = 1.0f - std::pow(1.0f - x, std::exp2((1.0f - (p + p)) * 3.0f));
    return w < 0.0f ? 0.0f : w;
}

inline float CurveOne(float x, float p)
{
    const float e = std::exp(std::fma(p, 8.0f, -4.0f));
    if (x <= 0.5f)
        return 0.5f * std::pow(x + x, e);
    const float w = std::fma(std::pow((1.0f - x) + (1.0f - x), e), -0.5f, 1.0f);
    return w > 1.0f ? 1.0f : w;
}

// The power triangle as the baseline computes it (a NaN power gives 1, a NaN difference 0).
inline float PowerTriangleOne(float x, float p)
{
    const float t = std::fabs(std::fma(x, 2.0f, -1.0f));
    if (p >= 0.5f) {
        const float power = std::pow(t, std::exp2(3.0f * std::fma(2.0f, p, -1.0f)));
        return power < 1.0f ? power : 1.0f;
    }
    const float w = 1.0f - std::pow(1.0f - t, std::exp2(3.0f * std::fma(p, -2.0f, 1.0f)));
    return w > 0.0f ? w : 0.0f;
}

// The ring sine's factor: the multiply-add fused, sinf.
inline float RingSineOne(float x, float p)
{
    return std::sin(std::fma(p, 15.0f, 1.0f) * (x * 6.2831855f));
}

// The windows in double precision: the Tukey window's raised-cosine quarters (1 in the middle
// half) and the Hann window.
inline float TukeyOne(float x, float)
{
    double c;
    if (x < 0.25f)
        c = std::cos(static_cast<double>(x) * 12.566370614359172);
    else if (x > 0.75f)
        c = std::cos((static_cast<double>(x) - 0.5) * 12.566370614359172);
    else
        return 1.0f;
    return static_cast<float>((1.0 - c) * 0.5);
}

inline float HannOne(float x, float)
{
    return static_cast<float>((1.0 - std::cos(static_cast<double>(x) * 6.283185307179586)) * 0.5);
}

inline float PowerCurveOne(float v, float p)
{
    const float e = std::pow(20.0f, std::fma(p, 2.0f, -1.0f));
    return v >= 0.0f ? std::pow(v, e) : -std::pow(-v, e);
}

}  // namespace shapeavx2
