// The AVX2 forms of the shape kernels of shape types 1 to 8 and their phase steps.
//
// Groups of 8 and then one of 4 (computed on 8 lanes with the upper four zero and not stored),
// the last count mod 4 samples one by one; the AVX2 lookups then run in place. The groups use
// the vector exponential, logarithm, sine and cosine of dsp/VectorMathAvx2.h, whose lanes equal
// the scalar models of dsp/VectorMath.h.

#include <immintrin.h>

#include <cmath>
#include <cstdint>

#include "dsp/KernelTarget.h"
#include "dsp/OscillatorKernels.h"
#include "dsp/ShapeKernels.h"
#include "dsp/VectorMathAvx2.h"

namespace {

using vectormath::Select;
using vectormath::Splat;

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

// The parameters of samples base .. base + n − 1, the other lanes 0.
DSP_AVX2 inline __m256 LoadParams(const float* param, int base, int shift, int n)
{
    alignas(32) float lanes[8] = {};
    for (int j = 0; j < n; ++j)
        lanes[j] = ParamOf(param, base + j, shift);
    return _mm256_load_ps(lanes);
}

// Runs group(x, p) over groups of 8 and then one of 4 while groupLimit allows, writing
// out[i] = group(...) (or out[i] · group(...) when Multiply); returns the first sample left.
template <bool Multiply, typename Group>
DSP_AVX2 inline int Groups(float* out, const float* in, const float* param, int start, int shift, int count,
                           bool groupOfFour, Group group)
{
    int i = 0;
    auto run = [&](int n) DSP_AVX2 {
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

// A phase step: groups, then one(x, p) for each sample left.
template <typename Group, typename One>
DSP_AVX2 inline void Step(float* out, const float* in, const float* param, int start, int shift, int count, Group group,
                          One one)
{
    for (int i = Groups<false>(out, in, param, start, shift, count, true, group); i < count; ++i)
        out[i] = one(in[i], ParamOf(param, start + i, shift));
}

// A factor from the unwarped phases: out[i] = out[i] · factor.
template <typename Group, typename One>
DSP_AVX2 inline void Factor(float* out, const float* phase, const float* param, int shift, int count, Group group,
                            One one)
{
    for (int i = Groups<true>(out, phase, param, 0, shift, count, true, group); i < count; ++i)
        out[i] = out[i] * one(phase[i], ParamOf(param, i, shift));
}

DSP_AVX2 inline void LookupInPlace(const Wavetable* table, float* out, int count, bool cubic)
{
    if (cubic)
        InterpolateWavetableCubicAvx2(table, out, out, count);
    else
        InterpolateWavetableLinearAvx2(table, out, out, count);
}

DSP_AVX2 inline __m256 VectorCosine(__m256 a)
{
    return VectorSinCosFloat(a).cosine;
}

// b^e = exp(e · log b) on the lanes.
DSP_AVX2 inline __m256 PowerGroup(__m256 x, __m256 p)
{
    const __m256 one = Splat(1.0f);
    const __m256 upper = _mm256_cmp_ps(p, Splat(0.5f), _CMP_GE_OQ);
    const __m256 d = _mm256_andnot_ps(Splat(-0.0f), _mm256_sub_ps(_mm256_add_ps(p, p), one));
    const __m256 e = VectorExpFloat(_mm256_mul_ps(d, Splat(2.0794415f)));
    const __m256 base = Select(upper, x, _mm256_sub_ps(one, x));
    const __m256 power = VectorPowFloat(base, e);
    __m256 lower = _mm256_sub_ps(one, power);
    lower = Select(_mm256_cmp_ps(lower, _mm256_setzero_ps(), _CMP_LT_OQ), _mm256_setzero_ps(), lower);
    return Select(upper, power, lower);
}

inline float PowerOne(float x, float p)
{
    if (p >= 0.5f)
        return std::pow(x, std::exp2((p + p - 1.0f) * 3.0f));
    const float w = 1.0f - std::pow(1.0f - x, std::exp2((1.0f - (p + p)) * 3.0f));
    return w < 0.0f ? 0.0f : w;
}

DSP_AVX2 inline __m256 SyncGroup(__m256 x, __m256 p)
{
    return _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(p, Splat(15.0f)), Splat(1.0f)), x);
}

}  // namespace

DSP_AVX2 void SkewPhase(void*, float* out, const float* in, const float* param, int start, int shift, int count)
{
    Step(
        out, in, param, start, shift, count,
        [&](__m256 x, __m256 p) DSP_AVX2 {
            const __m256 d = _mm256_fmadd_ps(p, Splat(0.98f), Splat(0.01f));
            const __m256 half = Splat(0.5f);
            const __m256 first = _mm256_div_ps(_mm256_mul_ps(x, half), d);
            const __m256 second = _mm256_add_ps(
                _mm256_div_ps(_mm256_mul_ps(_mm256_sub_ps(x, d), half), _mm256_sub_ps(Splat(1.0f), d)), half);
            return Select(_mm256_cmp_ps(x, d, _CMP_LE_OQ), first, second);
        },
        [&](float x, float p) DSP_AVX2 {
            const float d = std::fma(p, 0.98f, 0.01f);
            return x <= d ? x * 0.5f / d : (x - d) * 0.5f / (1.0f - d) + 0.5f;
        });
}

DSP_AVX2 void SqueezePhase(void*, float* out, const float* in, const float* param, int start, int shift, int count)
{
    Step(
        out, in, param, start, shift, count,
        [&](__m256 x, __m256 p) DSP_AVX2 {
            const __m256 d = _mm256_fmadd_ps(p, Splat(0.99f), Splat(0.01f));
            return Select(_mm256_cmp_ps(x, d, _CMP_GT_OQ), _mm256_setzero_ps(), _mm256_div_ps(x, d));
        },
        [&](float x, float p) DSP_AVX2 {
            const float d = std::fma(p, 0.99f, 0.01f);
            return x > d ? 0.0f : x / d;
        });
}

DSP_AVX2 void SyncPhase(void*, float* out, const float* in, const float* param, int start, int shift, int count)
{
    Step(out, in, param, start, shift, count, SyncGroup,
         [&](float x, float p) DSP_AVX2 { return std::fma(p, 15.0f, 1.0f) * x; });
}

DSP_AVX2 void BendPhase(void*, float* out, const float* in, const float* param, int start, int shift, int count)
{
    Step(
        out, in, param, start, shift, count,
        [&](__m256 x, __m256 p)
            DSP_AVX2 { return _mm256_fmadd_ps(_mm256_mul_ps(_mm256_mul_ps(x, Splat(15.0f)), p), x, x); },
        [&](float x, float p) DSP_AVX2 { return std::fma((x * x) * 15.0f, p, x); });
}

DSP_AVX2 void RenderSkewAvx2(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                             int count, bool cubic)
{
    SkewPhase(nullptr, out, phase, param, 0, shift, count);
    LookupInPlace(table, out, count, cubic);
}

DSP_AVX2 void RenderPowerAvx2(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                              int count, bool cubic)
{
    // With a shifted parameter only groups of 8: up to 7 samples are left to the library.
    const bool groupOfFour = (shift & 31) == 0;
    for (int i = Groups<false>(out, phase, param, 0, shift, count, groupOfFour, PowerGroup); i < count; ++i)
        out[i] = PowerOne(phase[i], ParamOf(param, i, shift));
    LookupInPlace(table, out, count, cubic);
}

DSP_AVX2 void RenderSqueezeAvx2(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                                int count, bool cubic)
{
    SqueezePhase(nullptr, out, phase, param, 0, shift, count);
    LookupInPlace(table, out, count, cubic);
}

DSP_AVX2 void RenderSyncAvx2(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                             int count, bool cubic)
{
    SyncPhase(nullptr, out, phase, param, 0, shift, count);
    LookupInPlace(table, out, count, cubic);
}

DSP_AVX2 void RenderSyncTukeyAvx2(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                                  int count, bool cubic)
{
    SyncPhase(nullptr, out, phase, param, 0, shift, count);
    LookupInPlace(table, out, count, cubic);
    Factor(
        out, phase, param, shift, count,
        [&](__m256 x, __m256) DSP_AVX2 {
            const __m256 half = Splat(0.5f);
            const __m256 shifted = Select(_mm256_cmp_ps(x, half, _CMP_LT_OQ), x, _mm256_sub_ps(x, half));
            const __m256 raised = _mm256_mul_ps(
                _mm256_sub_ps(Splat(1.0f), VectorCosine(_mm256_mul_ps(shifted, Splat(12.566371f)))), half);
            const __m256 distance = _mm256_andnot_ps(Splat(-0.0f), _mm256_sub_ps(x, half));
            return Select(_mm256_cmp_ps(distance, Splat(0.25f), _CMP_GT_OQ), raised, Splat(1.0f));
        },
        [&](float x, float) DSP_AVX2 {
            double c;
            if (x < 0.25f)
                c = std::cos(static_cast<double>(x) * 12.566370614359172);
            else if (x > 0.75f)
                c = std::cos((static_cast<double>(x) - 0.5) * 12.566370614359172);
            else
                return 1.0f;
            return static_cast<float>((1.0 - c) * 0.5);
        });
}

DSP_AVX2 void RenderSyncHannAvx2(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                                 int count, bool cubic)
{
    SyncPhase(nullptr, out, phase, param, 0, shift, count);
    LookupInPlace(table, out, count, cubic);
    Factor(
        out, phase, param, shift, count,
        [&](__m256 x, __m256) DSP_AVX2 {
            return _mm256_mul_ps(_mm256_sub_ps(Splat(1.0f), VectorCosine(_mm256_mul_ps(x, Splat(6.2831855f)))),
                                 Splat(0.5f));
        },
        [&](float x, float) DSP_AVX2 {
            return static_cast<float>((1.0 - std::cos(static_cast<double>(x) * 6.283185307179586)) * 0.5);
        });
}

DSP_AVX2 void RenderRingSineAvx2(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                                 int count, bool cubic)
{
    if (cubic)
        InterpolateWavetableCubicAvx2(table, out, phase, count);
    else
        InterpolateWavetableLinearAvx2(table, out, phase, count);
    Factor(
        out, phase, param, shift, count,
        [&](__m256 x, __m256 p)
            DSP_AVX2 { return VectorSinCosFloat(_mm256_mul_ps(SyncGroup(x, p), Splat(6.2831855f))).sine; },
        [&](float x, float p) DSP_AVX2 { return std::sin(std::fma(p, 15.0f, 1.0f) * (x * 6.2831855f)); });
}

DSP_AVX2 void RenderBendAvx2(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                             int count, bool cubic)
{
    BendPhase(nullptr, out, phase, param, 0, shift, count);
    LookupInPlace(table, out, count, cubic);
}
