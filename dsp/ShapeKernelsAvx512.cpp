// The AVX-512 forms of the shape kernels with phase warps, factors and shaping passes: the
// plain-arithmetic warps of shape types 1, 3, 4, 8, 12 to 14, 16 and 23, the shaping passes of
// 18 to 21, and the transcendental warps, factors and windows of 2, 5 to 7, 9 to 11 and 15.
//
// The warps compute blocks of 16 and hand what remains to the AVX2 phase step, which does one
// group of 8, one of 4 and the rest one by one; then the AVX-512 lookup runs in place. The
// shaping passes follow the AVX-512 lookup with blocks of 16 and one masked block for the last
// count mod 16 samples (inactive lanes zero-masked, nothing read or written past count). Since
// the blocks of 16 compute the AVX2 groups' operations (fused where those fuse), each kernel
// gives the AVX2 form's values; the lookups give the AVX2 lookups' values.

#include "dsp/IntrinsicsAvx512.h"

#include <cstdint>

#include "dsp/Avx512Routines.h"
#include "dsp/KernelTarget.h"
#include "dsp/OscillatorKernels.h"
#include "dsp/ShapeKernels.h"
#include "dsp/ShapeKernelsAvx2.h"
#include "dsp/ShapeKernelsAvx512.h"

namespace {

using shapeavx2::ParamOf;
using shapeavx512::FirstLanes;
using shapeavx512::LoadParams16;

DSP_AVX512 inline void LookupInPlace(const Wavetable* table, float* out, int count, bool cubic)
{
    if (cubic)
        InterpolateWavetableCubicAvx512(table, out, out, count);
    else
        InterpolateWavetableLinearAvx512(table, out, out, count);
}

DSP_AVX512 inline void Lookup(const Wavetable* table, float* out, const float* phase, int count, bool cubic)
{
    if (cubic)
        InterpolateWavetableCubicAvx512(table, out, phase, count);
    else
        InterpolateWavetableLinearAvx512(table, out, phase, count);
}

// A warp: blocks of 16 of warp(x, p), then the AVX2 step from the first sample left.
template <typename Warp>
DSP_AVX512 inline void WarpPhases(float* out, const float* phase, const float* param, int shift, int count, Warp warp,
                                  PhaseStepFn rest)
{
    int i = 0;
    for (; i + 16 <= count; i += 16)
        _mm512_storeu_ps(out + i, warp(_mm512_loadu_ps(phase + i), LoadParams16(param, i, shift, 0xFFFF, 16)));
    if (i < count)
        rest(nullptr, out + i, phase + i, param, i, shift, count - i);
}

// A shaping pass on out in place: shape(v, x, p) with x the phase, in blocks of 16 and one
// masked block.
template <typename Shape>
DSP_AVX512 inline void ShapeSamples(float* out, const float* phase, const float* param, int shift, int count,
                                    Shape shape)
{
    for (int i = 0; i < count; i += 16) {
        const int n = count - i < 16 ? count - i : 16;
        const __mmask16 mask = FirstLanes(n);
        const __m512 v = _mm512_maskz_loadu_ps(mask, out + i);
        const __m512 x = _mm512_maskz_loadu_ps(mask, phase + i);
        _mm512_mask_storeu_ps(out + i, mask, shape(v, x, LoadParams16(param, i, shift, mask, n)));
    }
}

// (x · 0.5) / d where x ≤ d, else ((x − d) · 0.5) / (1 − d) + 0.5, with d = fma(p, 0.98, 0.01).
struct SkewWarp {
    [[gnu::always_inline]] DSP_AVX512 __m512 operator()(__m512 x, __m512 p) const
    {
        const __m512 d = _mm512_fmadd_ps(p, _mm512_set1_ps(0.98f), _mm512_set1_ps(0.01f));
        const __m512 half = _mm512_set1_ps(0.5f);
        const __m512 first = _mm512_div_ps(_mm512_mul_ps(x, half), d);
        const __m512 second = _mm512_add_ps(
            _mm512_div_ps(_mm512_mul_ps(_mm512_sub_ps(x, d), half), _mm512_sub_ps(_mm512_set1_ps(1.0f), d)), half);
        return _mm512_mask_mov_ps(second, _mm512_cmp_ps_mask(x, d, _CMP_LE_OQ), first);
    }
};

// 0 where x > d, else x / d, with d = fma(p, 0.99, 0.01).
struct SqueezeWarp {
    [[gnu::always_inline]] DSP_AVX512 __m512 operator()(__m512 x, __m512 p) const
    {
        const __m512 d = _mm512_fmadd_ps(p, _mm512_set1_ps(0.99f), _mm512_set1_ps(0.01f));
        return _mm512_maskz_mov_ps(static_cast<__mmask16>(~_mm512_cmp_ps_mask(x, d, _CMP_GT_OQ)), _mm512_div_ps(x, d));
    }
};

// ((p · 15) + 1) · x, each operation rounded (the AVX2 step fuses only its last samples).
struct SyncWarp {
    [[gnu::always_inline]] DSP_AVX512 __m512 operator()(__m512 x, __m512 p) const
    {
        return _mm512_mul_ps(_mm512_add_ps(_mm512_mul_ps(p, _mm512_set1_ps(15.0f)), _mm512_set1_ps(1.0f)), x);
    }
};

// x / d where x < d (ordered), else 1 − (1 − x) / (1 − d), with d = fma(p, 0.98, 0.01).
struct SplitWarp {
    [[gnu::always_inline]] DSP_AVX512 __m512 operator()(__m512 x, __m512 p) const
    {
        const __m512 one = _mm512_set1_ps(1.0f);
        const __m512 d = _mm512_fmadd_ps(p, _mm512_set1_ps(0.98f), _mm512_set1_ps(0.01f));
        const __m512 second = _mm512_sub_ps(one, _mm512_div_ps(_mm512_sub_ps(one, x), _mm512_sub_ps(one, d)));
        return _mm512_mask_mov_ps(second, _mm512_cmp_ps_mask(x, d, _CMP_LT_OQ), _mm512_div_ps(x, d));
    }
};

// floor(x · n) / n with n = ((p · p) · 100) + 2, each operation rounded (the AVX2 step fuses n
// only in its last samples).
struct StepWarp {
    [[gnu::always_inline]] DSP_AVX512 __m512 operator()(__m512 x, __m512 p) const
    {
        const __m512 n =
            _mm512_add_ps(_mm512_mul_ps(_mm512_mul_ps(p, p), _mm512_set1_ps(100.0f)), _mm512_set1_ps(2.0f));
        const __m512 floor = _mm512_roundscale_ps(_mm512_mul_ps(x, n), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        return _mm512_div_ps(floor, n);
    }
};

// fma((x · 15) · p, x, x): x + 15 p x², the two products rounded.
struct BendWarp {
    [[gnu::always_inline]] DSP_AVX512 __m512 operator()(__m512 x, __m512 p) const
    {
        return _mm512_fmadd_ps(_mm512_mul_ps(_mm512_mul_ps(x, _mm512_set1_ps(15.0f)), p), x, x);
    }
};

// (1 − v) + t where v ≥ t (ordered; a NaN stays), else v, with t = fma(p, 2, −1) (2p is exact,
// so the fused threshold is the separate one).
DSP_AVX512 inline void FoldTopBlocks(float* out, const float* param, int shift, int count)
{
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512 v = _mm512_loadu_ps(out + i);
        const __m512 t =
            _mm512_fmadd_ps(LoadParams16(param, i, shift, 0xFFFF, 16), _mm512_set1_ps(2.0f), _mm512_set1_ps(-1.0f));
        const __m512 folded = _mm512_add_ps(_mm512_sub_ps(_mm512_set1_ps(1.0f), v), t);
        _mm512_storeu_ps(out + i, _mm512_mask_mov_ps(v, _mm512_cmp_ps_mask(v, t, _CMP_GE_OQ), folded));
    }
    if (i < count)
        FoldTop(nullptr, out + i, out + i, param, i, shift, count - i);
}

// The skew warp of the folded phase t = |fma(x, 2, −1)| (2x is exact, so this is the separate
// (x + x) − 1), with d = fma(p, 0.98, 0.01).
struct SplitTriangleWarp {
    [[gnu::always_inline]] DSP_AVX512 __m512 operator()(__m512 x, __m512 p) const
    {
        const __m512 t = _mm512_castsi512_ps(
            _mm512_and_si512(_mm512_castps_si512(_mm512_fmadd_ps(x, _mm512_set1_ps(2.0f), _mm512_set1_ps(-1.0f))),
                             _mm512_set1_epi32(INT32_MAX)));
        return SkewWarp{}(t, p);
    }
};

// x + p.
struct OffsetWarp {
    [[gnu::always_inline]] DSP_AVX512 __m512 operator()(__m512 x, __m512 p) const { return _mm512_add_ps(x, p); }
};

// max(1 − x, 0) where x ≥ p (ordered, so a NaN phase passes unchanged), else x.
struct MirrorWarp {
    [[gnu::always_inline]] DSP_AVX512 __m512 operator()(__m512 x, __m512 p) const
    {
        const __m512 mirrored = _mm512_max_ps(_mm512_sub_ps(_mm512_set1_ps(1.0f), x), _mm512_setzero_ps());
        return _mm512_mask_mov_ps(x, _mm512_cmp_ps_mask(x, p, _CMP_GE_OQ), mirrored);
    }
};

// −v where x > p, else v (the sign bit flipped).
struct SignFlipShape {
    [[gnu::always_inline]] DSP_AVX512 __m512 operator()(__m512 v, __m512 x, __m512 p) const
    {
        const __m512i bits = _mm512_castps_si512(v);
        return _mm512_castsi512_ps(
            _mm512_mask_xor_epi32(bits, _mm512_cmp_ps_mask(x, p, _CMP_GT_OQ), bits, _mm512_set1_epi32(INT32_MIN)));
    }
};

// v where v > 2p − 1 (2p is exact, so the fused threshold is the separate one), else 2p − 1.
struct FloorShape {
    [[gnu::always_inline]] DSP_AVX512 __m512 operator()(__m512 v, __m512, __m512 p) const
    {
        const __m512 t = _mm512_fmadd_ps(p, _mm512_set1_ps(2.0f), _mm512_set1_ps(-1.0f));
        return _mm512_mask_mov_ps(t, _mm512_cmp_ps_mask(t, v, _CMP_LT_OQ), v);
    }
};

// +0 where p > |v|, else v.
struct DeadZoneShape {
    [[gnu::always_inline]] DSP_AVX512 __m512 operator()(__m512 v, __m512, __m512 p) const
    {
        const __m512 magnitude =
            _mm512_castsi512_ps(_mm512_and_si512(_mm512_castps_si512(v), _mm512_set1_epi32(INT32_MAX)));
        return _mm512_maskz_mov_ps(static_cast<__mmask16>(~_mm512_cmp_ps_mask(p, magnitude, _CMP_GT_OQ)), v);
    }
};

}  // namespace

DSP_AVX512 void RenderSplitTriangleAvx512(const Wavetable* table, float* out, const float* phase, const float* param,
                                          int shift, int count, bool cubic)
{
    WarpPhases(out, phase, param, shift, count, SplitTriangleWarp{}, &SplitTrianglePhase);
    LookupInPlace(table, out, count, cubic);
}

DSP_AVX512 void RenderBendAvx512(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                                 int count, bool cubic)
{
    WarpPhases(out, phase, param, shift, count, BendWarp{}, &BendPhase);
    LookupInPlace(table, out, count, cubic);
}

DSP_AVX512 void RenderFoldTopAvx512(const Wavetable* table, float* out, const float* phase, const float* param,
                                    int shift, int count, bool cubic)
{
    Lookup(table, out, phase, count, cubic);
    FoldTopBlocks(out, param, shift, count);
}

DSP_AVX512 void RenderSkewAvx512(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                                 int count, bool cubic)
{
    WarpPhases(out, phase, param, shift, count, SkewWarp{}, &SkewPhase);
    LookupInPlace(table, out, count, cubic);
}

DSP_AVX512 void RenderSqueezeAvx512(const Wavetable* table, float* out, const float* phase, const float* param,
                                    int shift, int count, bool cubic)
{
    WarpPhases(out, phase, param, shift, count, SqueezeWarp{}, &SqueezePhase);
    LookupInPlace(table, out, count, cubic);
}

DSP_AVX512 void RenderSyncAvx512(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                                 int count, bool cubic)
{
    WarpPhases(out, phase, param, shift, count, SyncWarp{}, &SyncPhase);
    LookupInPlace(table, out, count, cubic);
}

DSP_AVX512 void RenderSplitAvx512(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                                  int count, bool cubic)
{
    WarpPhases(out, phase, param, shift, count, SplitWarp{}, &SplitPhase);
    LookupInPlace(table, out, count, cubic);
}

DSP_AVX512 void RenderStepsAvx512(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                                  int count, bool cubic)
{
    WarpPhases(out, phase, param, shift, count, StepWarp{}, &StepPhase);
    LookupInPlace(table, out, count, cubic);
}

DSP_AVX512 void RenderOffsetAvx512(const Wavetable* table, float* out, const float* phase, const float* param,
                                   int shift, int count, bool cubic)
{
    WarpPhases(out, phase, param, shift, count, OffsetWarp{}, &OffsetPhase);
    LookupInPlace(table, out, count, cubic);
}

DSP_AVX512 void RenderMirrorAvx512(const Wavetable* table, float* out, const float* phase, const float* param,
                                   int shift, int count, bool cubic)
{
    WarpPhases(out, phase, param, shift, count, MirrorWarp{}, &MirrorPhase);
    LookupInPlace(table, out, count, cubic);
}

DSP_AVX512 void RenderSignFlipAvx512(const Wavetable* table, float* out, const float* phase, const float* param,
                                     int shift, int count, bool cubic)
{
    Lookup(table, out, phase, count, cubic);
    ShapeSamples(out, phase, param, shift, count, SignFlipShape{});
}

DSP_AVX512 void RenderFloorAvx512(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                                  int count, bool cubic)
{
    Lookup(table, out, phase, count, cubic);
    ShapeSamples(out, out, param, shift, count, FloorShape{});
}

DSP_AVX512 void RenderDeadZoneAvx512(const Wavetable* table, float* out, const float* phase, const float* param,
                                     int shift, int count, bool cubic)
{
    Lookup(table, out, phase, count, cubic);
    ShapeSamples(out, out, param, shift, count, DeadZoneShape{});
}

// The transcendental warps, factors and windows: the loops of dsp/ShapeRoutinesAvx512.cpp, the
// whole-array loop with shift 0, else the block loop and the last samples by the standard
// library, as the AVX2 forms split them.

DSP_AVX512 void RenderPowerAvx512(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                                  int count, bool cubic)
{
    if ((shift & 31) == 0) {
        avx512::PowerCurveWarpArray(out, phase, param, count);
    } else {
        int done = 0;
        avx512::PowerCurveWarpBlocks(out, phase, param, 0, shift, &done, count);
        for (; done < count; ++done)
            out[done] = shapeavx2::PowerOne(phase[done], ParamOf(param, done, shift));
    }
    LookupInPlace(table, out, count, cubic);
}

DSP_AVX512 void RenderSyncTukeyAvx512(const Wavetable* table, float* out, const float* phase, const float* param,
                                      int shift, int count, bool cubic)
{
    WarpPhases(out, phase, param, shift, count, SyncWarp{}, &SyncPhase);
    LookupInPlace(table, out, count, cubic);
    avx512::FadeCycleEdges(out, phase, count);
}

DSP_AVX512 void RenderSyncHannAvx512(const Wavetable* table, float* out, const float* phase, const float* param,
                                     int shift, int count, bool cubic)
{
    WarpPhases(out, phase, param, shift, count, SyncWarp{}, &SyncPhase);
    LookupInPlace(table, out, count, cubic);
    avx512::HannWindowCycle(out, phase, count);
}

DSP_AVX512 void RenderRingSineAvx512(const Wavetable* table, float* out, const float* phase, const float* param,
                                     int shift, int count, bool cubic)
{
    Lookup(table, out, phase, count, cubic);
    if ((shift & 31) == 0) {
        avx512::SineRingArray(out, phase, param, count);
        return;
    }
    int done = 0;
    avx512::SineRingBlocks(out, phase, param, 0, shift, &done, count);
    for (; done < count; ++done)
        out[done] = out[done] * shapeavx2::RingSineOne(phase[done], ParamOf(param, done, shift));
}

DSP_AVX512 void RenderBendTukeyAvx512(const Wavetable* table, float* out, const float* phase, const float* param,
                                      int shift, int count, bool cubic)
{
    WarpPhases(out, phase, param, shift, count, BendWarp{}, &BendPhase);
    LookupInPlace(table, out, count, cubic);
    avx512::FadeCycleEdges(out, phase, count);
}

DSP_AVX512 void RenderBendHannAvx512(const Wavetable* table, float* out, const float* phase, const float* param,
                                     int shift, int count, bool cubic)
{
    WarpPhases(out, phase, param, shift, count, BendWarp{}, &BendPhase);
    LookupInPlace(table, out, count, cubic);
    avx512::HannWindowCycle(out, phase, count);
}

DSP_AVX512 void RenderSCurveAvx512(const Wavetable* table, float* out, const float* phase, const float* param,
                                   int shift, int count, bool cubic)
{
    if ((shift & 31) == 0) {
        avx512::SCurveWarpArray(out, phase, param, count);
    } else {
        int done = 0;
        avx512::SCurveWarpBlocks(out, phase, param, 0, shift, &done, count);
        for (; done < count; ++done)
            out[done] = shapeavx2::CurveOne(phase[done], ParamOf(param, done, shift));
    }
    LookupInPlace(table, out, count, cubic);
}

DSP_AVX512 void RenderPowerTriangleAvx512(const Wavetable* table, float* out, const float* phase, const float* param,
                                          int shift, int count, bool cubic)
{
    if ((shift & 31) == 0) {
        avx512::FoldedPowerCurveWarpArray(out, phase, param, count);
    } else {
        int done = 0;
        avx512::FoldedPowerCurveWarpBlocks(out, phase, param, 0, shift, &done, count);
        for (; done < count; ++done)
            out[done] = shapeavx2::PowerTriangleOne(phase[done], ParamOf(param, done, shift));
    }
    LookupInPlace(table, out, count, cubic);
}
