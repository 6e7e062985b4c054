// The AVX2 block routines of the shape kernels whose warps take the polynomial exponential and
// logarithm (power, S-curve, power triangle, power curve), the split triangle's group routine and
// the ring sine's shifted groups. The lanes use dsp/VectorMathAvx2.h, whose values equal the
// scalar models of dsp/VectorMath.h; the samples one by one take the standard library.

#include <immintrin.h>

#include <cmath>

#include "dsp/KernelTarget.h"
#include "dsp/ShapeKernels.h"
#include "dsp/ShapeKernelsAvx2.h"
#include "dsp/VectorMathAvx2.h"

namespace {

using shapeavx2::CurveOne;
using shapeavx2::Groups;
using shapeavx2::PowerCurveOne;
using shapeavx2::PowerOne;
using shapeavx2::PowerTriangleOne;
using vectormath::Select;
using vectormath::Splat;

constexpr float LnEight = 2.0794415f;
constexpr float LnTwenty = 2.9957323f;

// |2x − 1| with one fused multiply-add (2x is exact, so the separate rounding gives the same).
DSP_AVX2 inline __m256 FoldedPhase(__m256 x)
{
    return _mm256_andnot_ps(Splat(-0.0f), _mm256_fmadd_ps(x, Splat(2.0f), Splat(-1.0f)));
}

// The power warp: e = exp(|2p − 1| · ln 8); p ≥ 0.5 gives x^e, below max(1 − (1 − x)^e, 0).
struct PowerGroupFn {
    [[gnu::always_inline]] DSP_AVX2 __m256 operator()(__m256 x, __m256 p) const
    {
        const __m256 one = Splat(1.0f);
        const __m256 upper = _mm256_cmp_ps(p, Splat(0.5f), _CMP_GE_OQ);
        const __m256 d = _mm256_andnot_ps(Splat(-0.0f), _mm256_sub_ps(_mm256_add_ps(p, p), one));
        const __m256 e = VectorExpFloat(_mm256_mul_ps(d, Splat(LnEight)));
        const __m256 base = Select(upper, x, _mm256_sub_ps(one, x));
        const __m256 power = VectorPowFloat(base, e);
        __m256 lower = _mm256_sub_ps(one, power);
        lower = Select(_mm256_cmp_ps(lower, _mm256_setzero_ps(), _CMP_LT_OQ), _mm256_setzero_ps(), lower);
        return Select(upper, power, lower);
    }
};
constexpr PowerGroupFn PowerGroup{};

struct RingSineGroupFn {
    [[gnu::always_inline]] DSP_AVX2 __m256 operator()(__m256 x, __m256 p) const
    {
        const __m256 cycles = _mm256_add_ps(_mm256_mul_ps(p, Splat(15.0f)), Splat(1.0f));
        return VectorSinCosFloat(_mm256_mul_ps(_mm256_mul_ps(cycles, x), Splat(6.2831855f))).sine;
    }
};
constexpr RingSineGroupFn RingSineGroup{};

// The S-curve: e = exp(8p − 4); b = 2x, or 2 − 2x above 0.5; 0.5 · b^e, or min(1 − 0.5 · b^e, 1)
// (a NaN phase takes the upper branch and stays NaN).
struct CurveGroupFn {
    [[gnu::always_inline]] DSP_AVX2 __m256 operator()(__m256 x, __m256 p) const
    {
        const __m256 half = Splat(0.5f);
        const __m256 e = VectorExpFloat(_mm256_fmadd_ps(p, Splat(8.0f), Splat(-4.0f)));
        const __m256 lower = _mm256_cmp_ps(x, half, _CMP_LE_OQ);
        const __m256 twice = _mm256_add_ps(x, x);
        const __m256 power = VectorPowFloat(Select(lower, twice, _mm256_sub_ps(Splat(2.0f), twice)), e);
        const __m256 scaled = _mm256_mul_ps(half, power);
        return Select(lower, scaled, _mm256_min_ps(Splat(1.0f), _mm256_sub_ps(Splat(1.0f), scaled)));
    }
};
constexpr CurveGroupFn CurveGroup{};

// The split triangle: RenderSkew's warp of the folded phase, both fused terms.
struct SplitTriangleGroupFn {
    [[gnu::always_inline]] DSP_AVX2 __m256 operator()(__m256 x, __m256 p) const
    {
        const __m256 half = Splat(0.5f);
        const __m256 t = FoldedPhase(x);
        const __m256 d = _mm256_fmadd_ps(p, Splat(0.98f), Splat(0.01f));
        const __m256 first = _mm256_div_ps(_mm256_mul_ps(t, half), d);
        const __m256 second =
            _mm256_add_ps(_mm256_div_ps(_mm256_mul_ps(_mm256_sub_ps(t, d), half), _mm256_sub_ps(Splat(1.0f), d)), half);
        return Select(_mm256_cmp_ps(t, d, _CMP_LE_OQ), first, second);
    }
};
constexpr SplitTriangleGroupFn SplitTriangleGroup{};

// The power triangle: the power warp of the folded phase, min(t^e, 1) or max(1 − (1 − t)^e, 0),
// a NaN staying NaN.
struct PowerTriangleGroupFn {
    [[gnu::always_inline]] DSP_AVX2 __m256 operator()(__m256 x, __m256 p) const
    {
        const __m256 one = Splat(1.0f);
        const __m256 t = FoldedPhase(x);
        const __m256 upper = _mm256_cmp_ps(p, Splat(0.5f), _CMP_GE_OQ);
        const __m256 twice = _mm256_add_ps(p, p);
        const __m256 d = Select(upper, _mm256_sub_ps(twice, one), _mm256_sub_ps(one, twice));
        const __m256 e = VectorExpFloat(_mm256_mul_ps(d, Splat(LnEight)));
        const __m256 power = VectorPowFloat(Select(upper, t, _mm256_sub_ps(one, t)), e);
        return Select(upper, _mm256_min_ps(one, power), _mm256_max_ps(_mm256_setzero_ps(), _mm256_sub_ps(one, power)));
    }
};
constexpr PowerTriangleGroupFn PowerTriangleGroup{};

// The power curve of a value v: sign(v) · |v|^e with e = exp((2p − 1) · ln 20).
struct PowerCurveGroupFn {
    [[gnu::always_inline]] DSP_AVX2 __m256 operator()(__m256 v, __m256 p) const
    {
        const __m256 e = VectorExpFloat(_mm256_mul_ps(_mm256_fmadd_ps(p, Splat(2.0f), Splat(-1.0f)), Splat(LnTwenty)));
        const __m256 y = VectorPowFloat(_mm256_andnot_ps(Splat(-0.0f), v), e);
        const __m256 positive = _mm256_cmp_ps(_mm256_setzero_ps(), v, _CMP_LE_OQ);
        return Select(positive, y, _mm256_xor_ps(y, Splat(-0.0f)));
    }
};
constexpr PowerCurveGroupFn PowerCurveGroup{};

// Groups over a whole block with param[i], then the rest one by one.
template <typename Group, typename One>
DSP_AVX2 inline void WholeBlock(float* out, const float* in, const float* param, int count, Group group, One one)
{
    for (int i = Groups<false>(0, out, in, param, 0, 0, count, true, group); i < count; ++i)
        out[i] = one(in[i], param[i]);
}

}  // namespace

DSP_AVX2 void PowerWarpBlocksAvx2(void*, float* out, const float* phase, const float* param, int count)
{
    WholeBlock(out, phase, param, count, PowerGroup, PowerOne);
}

DSP_AVX2 void PowerWarpBlocksShiftedAvx2(void*, float* out, const float* phase, const float* param, int start,
                                         int shift, int* position, int count)
{
    *position = Groups<false>(*position, out, phase, param, start, shift, count, true, PowerGroup);
}

DSP_AVX2 void RingSineBlocksShiftedAvx2(void*, float* out, const float* phase, const float* param, int start, int shift,
                                        int* position, int count)
{
    *position = Groups<true>(*position, out, phase, param, start, shift, count, true, RingSineGroup);
}

DSP_AVX2 void CurvePhaseAvx2(void*, float* out, const float* in, const float* param, int count)
{
    WholeBlock(out, in, param, count, CurveGroup, CurveOne);
}

DSP_AVX2 void CurvePhaseGroupsAvx2(void*, float* out, const float* in, const float* param, int start, int shift,
                                   int* position, int count)
{
    *position = Groups<false>(*position, out, in, param, start, shift, count, true, CurveGroup);
}

DSP_AVX2 void SplitTrianglePhaseGroupsAvx2(void*, float* out, const float* in, const float* param, int start, int shift,
                                           int* position, int count)
{
    *position = Groups<false>(*position, out, in, param, start, shift, count, true, SplitTriangleGroup);
}

DSP_AVX2 void PowerTrianglePhaseAvx2(void*, float* out, const float* in, const float* param, int count)
{
    WholeBlock(out, in, param, count, PowerTriangleGroup, PowerTriangleOne);
}

DSP_AVX2 void PowerTrianglePhaseGroupsAvx2(void*, float* out, const float* in, const float* param, int start, int shift,
                                           int* position, int count)
{
    *position = Groups<false>(*position, out, in, param, start, shift, count, true, PowerTriangleGroup);
}

DSP_AVX2 void PowerCurveAvx2(void*, float* out, const float*, const float* param, int count)
{
    WholeBlock(out, out, param, count, PowerCurveGroup, PowerCurveOne);
}

DSP_AVX2 void PowerCurveGroupsAvx2(void*, float* out, const float*, const float* param, int start, int shift,
                                   int* position, int count)
{
    *position = Groups<false>(*position, out, out, param, start, shift, count, true, PowerCurveGroup);
}
