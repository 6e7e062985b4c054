// The AVX-512 forms of the shape kernels: the plain-arithmetic warps (skew, squeeze, sync, bend,
// offset, split, split triangle, mirror, steps), the shaping passes (sign flip, top fold, floor,
// dead zone), the transcendental warps, factors and windows (power, the Tukey and Hann windows of
// sync and bend, ring sine, S-curve, power triangle), and the second readings and shaped
// readings (the crossfades, products, self-phases and the power curve; their own comment below).
//
// The warps compute blocks of 16 and hand what remains to the AVX2 phase step, which does one
// group of 8, one of 4 and the rest one by one; then the AVX-512 lookup runs in place. The
// shaping passes follow the AVX-512 lookup with blocks of 16 and one masked block for the last
// count mod 16 samples (inactive lanes zero-masked, nothing read or written past count). Since
// the blocks of 16 compute the AVX2 groups' operations (fused where those fuse), each kernel
// gives the AVX2 form's values; the lookups give the AVX2 lookups' values.

#include "dsp/IntrinsicsAvx512.h"

#include <cmath>
#include <cstdint>

#include "dsp/Avx512Routines.h"
#include "dsp/FloatKernels.h"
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

// --- The kernels with second readings of the table ------------------------------------------------
//
// The mirror crossfade, the two products and the two self-crossfades work through sub-blocks of
// 256 samples with two stack buffers, as their AVX2 forms do; the two self-phase kernels re-read
// the whole block in place. Their own arithmetic runs in
// blocks of 16 and one masked block (the mirrored phases, the positions, the fused blends), or
// through the block loops of dsp/ShapeRoutinesAvx512.cpp (the offset phases, the unfused blends
// and the power curve), whose last count mod 4 samples the kernel computes one by one with the
// AVX2 step's formula (fused where that fuses). Every sub-block but the last holds 256 samples, a
// multiple of 4, so the same samples go one by one as in the AVX2 form.

namespace {

constexpr int SubBlock = 256;

// The lanes of a block under mask: whole blocks take plain loads and stores (a masked store
// cannot forward its data to the full loads of the pass after it, the lookups), the last,
// partial block is zero-masked.
DSP_AVX512 inline __m512 LoadLanes16(const float* values, __mmask16 mask)
{
    return mask == 0xFFFF ? _mm512_loadu_ps(values) : _mm512_maskz_loadu_ps(mask, values);
}

DSP_AVX512 inline void StoreLanes16(float* out, __mmask16 mask, __m512 v)
{
    if (mask == 0xFFFF)
        _mm512_storeu_ps(out, v);
    else
        _mm512_mask_storeu_ps(out, mask, v);
}

// Runs body(i, mask, lanes) over blocks of 16 from sample 0 and one masked block for the last
// count mod 16 samples.
template <typename Body>
DSP_AVX512 inline void MaskedBlocks(int count, Body body)
{
    for (int i = 0; i < count; i += 16) {
        const int lanes = count - i < 16 ? count - i : 16;
        body(i, FirstLanes(lanes), lanes);
    }
}

// max(1 − x, 0), a NaN giving 0 (the maximum takes its second operand then).
DSP_AVX512 inline void MirroredPhases(float* out, const float* phase, int count)
{
    MaskedBlocks(count, [&](int i, __mmask16 mask, int) DSP_AVX512 {
        const __m512 x = LoadLanes16(phase + i, mask);
        StoreLanes16(out + i, mask, _mm512_max_ps(_mm512_sub_ps(_mm512_set1_ps(1.0f), x), _mm512_setzero_ps()));
    });
}

// x + p with p the parameter of sample start + i: in blocks of 16 and a masked block with shift 0,
// else through the block loop and one by one for the last samples (the same sum everywhere).
DSP_AVX512 inline void OffsetPhases(float* out, const float* phase, const float* param, int start, int shift, int count)
{
    if ((shift & 31) == 0) {
        MaskedBlocks(count, [&](int i, __mmask16 mask, int) DSP_AVX512 {
            const __m512 x = LoadLanes16(phase + i, mask);
            StoreLanes16(out + i, mask, _mm512_add_ps(x, LoadLanes16(param + start + i, mask)));
        });
        return;
    }
    int done = 0;
    avx512::PhaseOffsetBlocks(out, phase, param, start, shift, &done, count);
    for (; done < count; ++done)
        out[done] = phase[done] + ParamOf(param, start + done, shift);
}

// max(min((v + 1) · 0.5, 1), 0): a sample as a position in the cycle (a NaN gives 1, the minimum
// taking its second operand).
DSP_AVX512 inline void SelfPositions(float* out, const float* in, int count)
{
    MaskedBlocks(count, [&](int i, __mmask16 mask, int) DSP_AVX512 {
        const __m512 one = _mm512_set1_ps(1.0f);
        const __m512 v = LoadLanes16(in + i, mask);
        const __m512 s = _mm512_mul_ps(_mm512_add_ps(v, one), _mm512_set1_ps(0.5f));
        StoreLanes16(out + i, mask, _mm512_max_ps(_mm512_min_ps(s, one), _mm512_setzero_ps()));
    });
}

// out + (reading − out) · p fused, p the parameter of sample start + i.
DSP_AVX512 inline void FusedBlend(float* out, const float* reading, const float* param, int start, int shift, int count)
{
    MaskedBlocks(count, [&](int i, __mmask16 mask, int lanes) DSP_AVX512 {
        const __m512 v = LoadLanes16(out + i, mask);
        const __m512 o = LoadLanes16(reading + i, mask);
        const __m512 p = LoadParams16(param, start + i, shift, mask, lanes);
        StoreLanes16(out + i, mask, _mm512_fmadd_ps(_mm512_sub_ps(o, v), p, v));
    });
}

// (clamp(v) + 1) · g in place, with g = fma(k · k, scale, 0.5) and clamp(v) = max(min(v, 1), −1)
// (a NaN sample gives 1 · g).
DSP_AVX512 inline void SelfPhasePositions(float* out, const float* param, int shift, int count, float scale)
{
    MaskedBlocks(count, [&](int i, __mmask16 mask, int lanes) DSP_AVX512 {
        const __m512 one = _mm512_set1_ps(1.0f);
        const __m512 p = LoadParams16(param, i, shift, mask, lanes);
        const __m512 g = _mm512_fmadd_ps(_mm512_mul_ps(p, p), _mm512_set1_ps(scale), _mm512_set1_ps(0.5f));
        const __m512 v = LoadLanes16(out + i, mask);
        const __m512 c = _mm512_max_ps(_mm512_min_ps(v, one), _mm512_set1_ps(-1.0f));
        StoreLanes16(out + i, mask, _mm512_mul_ps(_mm512_add_ps(c, one), g));
    });
}

// The mirrored reading of each sub-block combined with the plain one by a block loop, the last
// samples one by one with last(a, b, p).
template <typename Last>
DSP_AVX512 inline void MirrorCombine(const Wavetable* table, float* out, const float* phase, const float* param,
                                     int shift, int count, bool cubic,
                                     void (*blocks)(float*, const float*, const float*, int, int, int*, int), Last last)
{
    alignas(64) float mirrored[SubBlock];
    alignas(64) float readings[SubBlock];
    for (int b = 0; b < count; b += SubBlock) {
        const int n = count - b < SubBlock ? count - b : SubBlock;
        MirroredPhases(mirrored, phase + b, n);
        Lookup(table, out + b, phase + b, n, cubic);
        Lookup(table, readings, mirrored, n, cubic);
        int done = 0;
        blocks(out + b, readings, param, b, shift, &done, n);
        for (; done < n; ++done)
            out[b + done] = last(out[b + done], readings[done], ParamOf(param, b + done, shift));
    }
}

// The self crossfade: out + (lookup(s(out)) − out) · k fused, re-reading once or twice.
DSP_AVX512 inline void SelfCrossfade(const Wavetable* table, float* out, const float* phase, const float* param,
                                     int shift, int count, bool cubic, int readings)
{
    Lookup(table, out, phase, count, cubic);
    alignas(64) float positions[SubBlock];
    alignas(64) float readingsOf[SubBlock];
    for (int b = 0; b < count; b += SubBlock) {
        const int n = count - b < SubBlock ? count - b : SubBlock;
        const float* source = out + b;
        for (int r = 0; r < readings; ++r) {
            SelfPositions(positions, source, n);
            Lookup(table, readingsOf, positions, n, cubic);
            source = readingsOf;
        }
        FusedBlend(out + b, readingsOf, param, b, shift, n);
    }
}

}  // namespace

DSP_AVX512 void RenderMirrorCrossfadeAvx512(const Wavetable* table, float* out, const float* phase, const float* param,
                                            int shift, int count, bool cubic)
{
    MirrorCombine(table, out, phase, param, shift, count, cubic, &avx512::ReversedBlendBlocks,
                  [](float a, float b, float p) DSP_AVX512 { return std::fma(b - a, p, a); });
}

DSP_AVX512 void RenderPowerCurveAvx512(const Wavetable* table, float* out, const float* phase, const float* param,
                                       int shift, int count, bool cubic)
{
    Lookup(table, out, phase, count, cubic);
    if ((shift & 31) == 0) {
        avx512::SignedPowerCurveArray(out, phase, param, count);
        return;
    }
    int done = 0;
    avx512::SignedPowerCurveBlocks(out, phase, param, 0, shift, &done, count);
    for (; done < count; ++done)
        out[done] = shapeavx2::PowerCurveOne(out[done], ParamOf(param, done, shift));
}

DSP_AVX512 void RenderShiftedProductAvx512(const Wavetable* table, float* out, const float* phase, const float* param,
                                           int shift, int count, bool cubic)
{
    alignas(64) float shifted[SubBlock];
    alignas(64) float readings[SubBlock];
    for (int b = 0; b < count; b += SubBlock) {
        const int n = count - b < SubBlock ? count - b : SubBlock;
        OffsetPhases(shifted, phase + b, param, b, shift, n);
        Lookup(table, out + b, phase + b, n, cubic);
        Lookup(table, readings, shifted, n, cubic);
        ModulateBuffer(out + b, readings, n);
    }
}

DSP_AVX512 void RenderMirrorProductAvx512(const Wavetable* table, float* out, const float* phase, const float* param,
                                          int shift, int count, bool cubic)
{
    MirrorCombine(table, out, phase, param, shift, count, cubic, &avx512::ReversedRingBlocks,
                  [](float a, float b, float p) DSP_AVX512 { return std::fma(b * a - a, p, a); });
}

DSP_AVX512 void RenderSelfCrossfadeAvx512(const Wavetable* table, float* out, const float* phase, const float* param,
                                          int shift, int count, bool cubic)
{
    SelfCrossfade(table, out, phase, param, shift, count, cubic, 1);
}

DSP_AVX512 void RenderDoubleSelfCrossfadeAvx512(const Wavetable* table, float* out, const float* phase,
                                                const float* param, int shift, int count, bool cubic)
{
    SelfCrossfade(table, out, phase, param, shift, count, cubic, 2);
}

DSP_AVX512 void RenderSelfPhaseAvx512(const Wavetable* table, float* out, const float* phase, const float* param,
                                      int shift, int count, bool cubic)
{
    Lookup(table, out, phase, count, cubic);
    SelfPhasePositions(out, param, shift, count, 8.0f);
    LookupInPlace(table, out, count, cubic);
}

DSP_AVX512 void RenderDoubleSelfPhaseAvx512(const Wavetable* table, float* out, const float* phase, const float* param,
                                            int shift, int count, bool cubic)
{
    Lookup(table, out, phase, count, cubic);
    for (int r = 0; r < 2; ++r) {
        SelfPhasePositions(out, param, shift, count, 2.0f);
        LookupInPlace(table, out, count, cubic);
    }
}
