// The AVX-512 block loops of the shape kernels whose steps take the polynomial exponential,
// logarithm, sine or cosine: the power warp (shape type 2), the ring sine (7), the S-curve (11),
// the folded power warp (15) and the Tukey and Hann windows (5, 6, 9, 10).
//
// Each loop computes blocks of 16 with the 16-lane functions of dsp/VectorMathAvx512.h and
// hands what remains to the AVX2 routine of the same step, which computes the group of 8 and
// the group of 4 (and, in a whole-array loop or a window, the last count mod 4 samples one by
// one). The blocks of 16 compute the AVX2 groups' operations in the same order, and the 16-lane
// functions give the 8-lane ones' values, so every sample is the AVX2 form's.
//
// The loops of the second readings and shaped readings (the offset phases of shape type 24, the
// blends of 17 and 25, the power curve of 22) have no AVX2 routine to hand over to: after their
// blocks of 16 they run their own stage of 8 lanes in 256-bit registers and of 4 (the 8-lane
// formula with the upper lanes zero, loaded and stored as 4), with the operations of the AVX2
// groups and, for the power curve, the 8-lane functions of dsp/VectorMathAvx2.h.

#include "dsp/IntrinsicsAvx512.h"

#include <cstdint>

#include "dsp/Avx512Routines.h"
#include "dsp/KernelTarget.h"
#include "dsp/ShapeKernels.h"
#include "dsp/ShapeKernelsAvx2.h"
#include "dsp/ShapeKernelsAvx512.h"
#include "dsp/VectorMathAvx2.h"
#include "dsp/VectorMathAvx512.h"

namespace {

using shapeavx512::Blocks16;
using vectormath::AndBits;
using vectormath::Splat16;
using vectormath::Splat16Bits;

constexpr float LnEight = 2.0794415f;

using GroupRoutine = void (*)(void*, float*, const float*, const float*, int, int, int*, int);
using ArrayRoutine = void (*)(void*, float*, const float*, const float*, int);

// |fma(x, 2, −1)| (2x is exact, so the separate rounding gives the same).
DSP_AVX512 inline __m512 FoldedPhase(__m512 x)
{
    return AndBits(_mm512_fmadd_ps(x, Splat16(2.0f), Splat16(-1.0f)), Splat16Bits(0x7FFFFFFFu));
}

// The power warp: e = exp(|2p − 1| · ln 8); p ≥ 0.5 (ordered) gives x^e, otherwise
// 1 − (1 − x)^e where that is not below 0, else 0 (a NaN stays).
struct PowerWarp {
    [[gnu::always_inline]] DSP_AVX512 __m512 operator()(__m512 x, __m512 p) const
    {
        const __m512 one = Splat16(1.0f);
        const __mmask16 upper = _mm512_cmp_ps_mask(p, Splat16(0.5f), _CMP_GE_OQ);
        const __m512 d = AndBits(_mm512_sub_ps(_mm512_add_ps(p, p), one), Splat16Bits(0x7FFFFFFFu));
        const __m512 e = VectorExpFloat(_mm512_mul_ps(d, Splat16(LnEight)));
        const __m512 power = VectorPowFloat(_mm512_mask_mov_ps(_mm512_sub_ps(one, x), upper, x), e);
        __m512 lower = _mm512_sub_ps(one, power);
        lower =
            _mm512_mask_mov_ps(lower, _mm512_cmp_ps_mask(lower, _mm512_setzero_ps(), _CMP_LT_OQ), _mm512_setzero_ps());
        return _mm512_mask_mov_ps(lower, upper, power);
    }
};

// The ring sine's factor: the vector sine of ((p · 15 + 1) · x) · 2π, each operation rounded.
struct RingSine {
    [[gnu::always_inline]] DSP_AVX512 __m512 operator()(__m512 x, __m512 p) const
    {
        const __m512 cycles = _mm512_add_ps(_mm512_mul_ps(p, Splat16(15.0f)), Splat16(1.0f));
        return VectorSinCosFloat(_mm512_mul_ps(_mm512_mul_ps(cycles, x), Splat16(6.2831855f))).sine;
    }
};

// The S-curve: e = exp(fma(p, 8, −4)); b = 2x where x ≤ 0.5 (ordered), else 2 − 2x; 0.5 · b^e,
// or min(1, 1 − 0.5 · b^e) (a NaN phase takes the upper branch and stays NaN).
struct SCurveWarp {
    [[gnu::always_inline]] DSP_AVX512 __m512 operator()(__m512 x, __m512 p) const
    {
        const __m512 half = Splat16(0.5f);
        const __m512 e = VectorExpFloat(_mm512_fmadd_ps(p, Splat16(8.0f), Splat16(-4.0f)));
        const __mmask16 lower = _mm512_cmp_ps_mask(x, half, _CMP_LE_OQ);
        const __m512 twice = _mm512_add_ps(x, x);
        const __m512 power = VectorPowFloat(_mm512_mask_mov_ps(_mm512_sub_ps(Splat16(2.0f), twice), lower, twice), e);
        const __m512 scaled = _mm512_mul_ps(half, power);
        // min(1, y) gives y where either is NaN, as the AVX2 minimum does.
        const __m512 upperValue = _mm512_min_ps(Splat16(1.0f), _mm512_sub_ps(Splat16(1.0f), scaled));
        return _mm512_mask_mov_ps(upperValue, lower, scaled);
    }
};

// The folded power warp: the power warp of t = |2x − 1|, min(1, t^e) for p ≥ 0.5 (ordered),
// else max(0, 1 − (1 − t)^e), a NaN staying NaN.
struct FoldedPowerWarp {
    [[gnu::always_inline]] DSP_AVX512 __m512 operator()(__m512 x, __m512 p) const
    {
        const __m512 one = Splat16(1.0f);
        const __m512 t = FoldedPhase(x);
        const __mmask16 upper = _mm512_cmp_ps_mask(p, Splat16(0.5f), _CMP_GE_OQ);
        const __m512 twice = _mm512_add_ps(p, p);
        const __m512 d = _mm512_mask_mov_ps(_mm512_sub_ps(one, twice), upper, _mm512_sub_ps(twice, one));
        const __m512 e = VectorExpFloat(_mm512_mul_ps(d, Splat16(LnEight)));
        const __m512 power = VectorPowFloat(_mm512_mask_mov_ps(_mm512_sub_ps(one, t), upper, t), e);
        return _mm512_mask_mov_ps(_mm512_max_ps(_mm512_setzero_ps(), _mm512_sub_ps(one, power)), upper,
                                  _mm512_min_ps(one, power));
    }
};

// The Tukey window: g = x, or x − 0.5 from 0.5 on; (1 − cos(g · 4π)) · 0.5 where |x − 0.5| > 0.25
// (ordered), else 1.
struct TukeyWindow {
    [[gnu::always_inline]] DSP_AVX512 __m512 operator()(__m512 x, __m512) const
    {
        const __m512 half = Splat16(0.5f);
        const __m512 offset = _mm512_sub_ps(x, half);
        const __m512 shifted = _mm512_mask_mov_ps(offset, _mm512_cmp_ps_mask(x, half, _CMP_LT_OQ), x);
        const __m512 raised = _mm512_mul_ps(
            _mm512_sub_ps(Splat16(1.0f), VectorSinCosFloat(_mm512_mul_ps(shifted, Splat16(12.566371f))).cosine), half);
        const __m512 distance = AndBits(offset, Splat16Bits(0x7FFFFFFFu));
        return _mm512_mask_mov_ps(Splat16(1.0f), _mm512_cmp_ps_mask(distance, Splat16(0.25f), _CMP_GT_OQ), raised);
    }
};

// The Hann window: (1 − cos(x · 2π)) · 0.5.
struct HannWindow {
    [[gnu::always_inline]] DSP_AVX512 __m512 operator()(__m512 x, __m512) const
    {
        return _mm512_mul_ps(
            _mm512_sub_ps(Splat16(1.0f), VectorSinCosFloat(_mm512_mul_ps(x, Splat16(6.2831855f))).cosine),
            Splat16(0.5f));
    }
};

// A block loop: the stage of 16, then the AVX2 routine's groups of 8 and 4 from the progress
// index. The index is written only by a stage that computes something.
template <bool Multiply, typename Block>
DSP_AVX512 inline void BlockLoop(float* out, const float* in, const float* modulation, int start, int shift,
                                 int* progress, int end, Block block, GroupRoutine rest)
{
    int p = *progress;
    if (static_cast<int64_t>(end) - p >= 16) {
        p = Blocks16<Multiply>(p, out, in, modulation, start, shift, end, block);
        *progress = p;
    }
    if (static_cast<int64_t>(end) - p >= 4)
        rest(nullptr, out, in, modulation, start, shift, progress, end);
}

// A whole-array loop: blocks of 16, then the AVX2 whole-block routine over the rest.
template <bool Multiply, typename Block>
DSP_AVX512 inline void ArrayLoop(float* out, const float* in, const float* modulation, int count, Block block,
                                 ArrayRoutine rest)
{
    const int i = Blocks16<Multiply>(0, out, in, modulation, 0, 0, count, block);
    if (i < count)
        rest(nullptr, out + i, in + i, modulation + i, count - i);
}

// A window: blocks of 16, then the AVX2 window over the rest. The window reads no parameter.
template <typename Window>
DSP_AVX512 inline void WindowLoop(float* out, const float* phase, int count, Window window,
                                  void (*rest)(float*, const float*, int))
{
    int i = 0;
    for (; i + 16 <= count; i += 16)
        _mm512_storeu_ps(
            out + i, _mm512_mul_ps(_mm512_loadu_ps(out + i), window(_mm512_loadu_ps(phase + i), _mm512_setzero_ps())));
    if (i < count)
        rest(out + i, phase + i, count - i);
}

// The AVX2 ring sine over a whole block: its groups, then the last samples one by one.
DSP_AVX2 void RingSineRestAvx2(void*, float* out, const float* in, const float* modulation, int count)
{
    int done = 0;
    RingSineBlocksShiftedAvx2(nullptr, out, in, modulation, 0, 0, &done, count);
    for (; done < count; ++done)
        out[done] = out[done] * shapeavx2::RingSineOne(in[done], modulation[done]);
}

}  // namespace

namespace avx512 {

DSP_AVX512 void PowerCurveWarpArray(float* out, const float* in, const float* modulation, int count)
{
    ArrayLoop<false>(out, in, modulation, count, PowerWarp{}, &PowerWarpBlocksAvx2);
}

DSP_AVX512 void PowerCurveWarpBlocks(float* out, const float* in, const float* modulation, int start, int shift,
                                     int* progress, int end)
{
    BlockLoop<false>(out, in, modulation, start, shift, progress, end, PowerWarp{}, &PowerWarpBlocksShiftedAvx2);
}

DSP_AVX512 void SineRingArray(float* out, const float* in, const float* modulation, int count)
{
    ArrayLoop<true>(out, in, modulation, count, RingSine{}, &RingSineRestAvx2);
}

DSP_AVX512 void SineRingBlocks(float* out, const float* in, const float* modulation, int start, int shift,
                               int* progress, int end)
{
    BlockLoop<true>(out, in, modulation, start, shift, progress, end, RingSine{}, &RingSineBlocksShiftedAvx2);
}

DSP_AVX512 void SCurveWarpArray(float* out, const float* in, const float* modulation, int count)
{
    ArrayLoop<false>(out, in, modulation, count, SCurveWarp{}, &CurvePhaseAvx2);
}

DSP_AVX512 void SCurveWarpBlocks(float* out, const float* in, const float* modulation, int start, int shift,
                                 int* progress, int end)
{
    BlockLoop<false>(out, in, modulation, start, shift, progress, end, SCurveWarp{}, &CurvePhaseGroupsAvx2);
}

DSP_AVX512 void FoldedPowerCurveWarpArray(float* out, const float* in, const float* modulation, int count)
{
    ArrayLoop<false>(out, in, modulation, count, FoldedPowerWarp{}, &PowerTrianglePhaseAvx2);
}

DSP_AVX512 void FoldedPowerCurveWarpBlocks(float* out, const float* in, const float* modulation, int start, int shift,
                                           int* progress, int end)
{
    BlockLoop<false>(out, in, modulation, start, shift, progress, end, FoldedPowerWarp{},
                     &PowerTrianglePhaseGroupsAvx2);
}

DSP_AVX512 void FadeCycleEdges(float* out, const float* phases, int count)
{
    WindowLoop(out, phases, count, TukeyWindow{}, &TukeyWindowAvx2);
}

DSP_AVX512 void HannWindowCycle(float* out, const float* phases, int count)
{
    WindowLoop(out, phases, count, HannWindow{}, &HannWindowAvx2);
}

}  // namespace avx512

// --- Second readings and shaped readings: mirror crossfade, power curve and the two products -----

namespace {

// Lanes 0 .. n − 1 of values (n is 8 or 4), the others 0.
DSP_AVX512 inline __m256 Load8(const float* values, int n)
{
    return n == 8 ? _mm256_loadu_ps(values) : _mm256_zextps128_ps256(_mm_loadu_ps(values));
}

DSP_AVX512 inline void Store8(float* out, __m256 v, int n)
{
    if (n == 8)
        _mm256_storeu_ps(out, v);
    else
        _mm_storeu_ps(out, _mm256_castps256_ps128(v));
}

// The modulation values of samples index .. index + n − 1 (n is 8 or 4), the others 0.
DSP_AVX512 inline __m256 Modulation8(const float* modulation, int index, int shift, int n)
{
    const int s = shift & 31;
    if (s == 0)
        return Load8(modulation + index, n);
    alignas(32) float lanes[8] = {};
    for (int j = 0; j < n; ++j)
        lanes[j] = shapeavx2::ParamOf(modulation, index + j, shift);
    return _mm256_load_ps(lanes);
}

// A block loop whose step(o, x, m) has a 16-lane (__m512) and an 8-lane (__m256) form, with o the
// lanes of out, x those of in and m the modulation values; ReadsOut and ReadsIn say which arrays
// the step reads (the other passes as zero lanes and is never loaded). The index is written only
// by a stage that computes something.
template <typename Step>
DSP_AVX512 inline void Stages(float* out, const float* in, const float* modulation, int start, int shift, int* progress,
                              int end, Step step)
{
    int p = *progress;
    if (static_cast<int64_t>(end) - p >= 16) {
        for (; static_cast<int64_t>(end) - p >= 16; p += 16) {
            const __m512 o = Step::ReadsOut ? _mm512_loadu_ps(out + p) : _mm512_setzero_ps();
            const __m512 x = Step::ReadsIn ? _mm512_loadu_ps(in + p) : _mm512_setzero_ps();
            _mm512_storeu_ps(out + p, step(o, x, shapeavx512::LoadParams16(modulation, start + p, shift, 0xFFFF, 16)));
        }
        *progress = p;
    }
    for (int n = 8; n >= 4; n -= 4) {
        if (static_cast<int64_t>(end) - p < n)
            continue;
        const __m256 o = Step::ReadsOut ? Load8(out + p, n) : _mm256_setzero_ps();
        const __m256 x = Step::ReadsIn ? Load8(in + p, n) : _mm256_setzero_ps();
        Store8(out + p, step(o, x, Modulation8(modulation, start + p, shift, n)), n);
        p += n;
        *progress = p;
    }
}

struct PhaseOffsetStep {
    static constexpr bool ReadsOut = false, ReadsIn = true;
    [[gnu::always_inline]] DSP_AVX512 __m512 operator()(__m512, __m512 x, __m512 m) const
    {
        return _mm512_add_ps(x, m);
    }
    [[gnu::always_inline]] DSP_AVX512 __m256 operator()(__m256, __m256 x, __m256 m) const
    {
        return _mm256_add_ps(x, m);
    }
};

// a + (b − a) · m with a the forward reading (out) and b the reversed one (in).
struct ReversedBlendStep {
    static constexpr bool ReadsOut = true, ReadsIn = true;
    [[gnu::always_inline]] DSP_AVX512 __m512 operator()(__m512 a, __m512 b, __m512 m) const
    {
        return _mm512_add_ps(a, _mm512_mul_ps(_mm512_sub_ps(b, a), m));
    }
    [[gnu::always_inline]] DSP_AVX512 __m256 operator()(__m256 a, __m256 b, __m256 m) const
    {
        return _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), m));
    }
};

// a + (b · a − a) · m.
struct ReversedRingStep {
    static constexpr bool ReadsOut = true, ReadsIn = true;
    [[gnu::always_inline]] DSP_AVX512 __m512 operator()(__m512 a, __m512 b, __m512 m) const
    {
        return _mm512_add_ps(a, _mm512_mul_ps(_mm512_sub_ps(_mm512_mul_ps(b, a), a), m));
    }
    [[gnu::always_inline]] DSP_AVX512 __m256 operator()(__m256 a, __m256 b, __m256 m) const
    {
        return _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(b, a), a), m));
    }
};

constexpr float LnTwenty = 2.9957323f;

// sign(y) · |y|^c: c = e^(fma(m, 2, −1) · ln 20), the power e^(c · ln |y|), and the sign put back
// where 0 ≤ y fails (negative y and NaN).
struct SignedPowerCurveStep {
    static constexpr bool ReadsOut = true, ReadsIn = false;
    [[gnu::always_inline]] DSP_AVX512 __m512 operator()(__m512 y, __m512, __m512 m) const
    {
        using vectormath::XorBits;
        const __m512 c =
            VectorExpFloat(_mm512_mul_ps(_mm512_fmadd_ps(m, Splat16(2.0f), Splat16(-1.0f)), Splat16(LnTwenty)));
        const __m512 power = VectorPowFloat(AndBits(y, Splat16Bits(0x7FFFFFFFu)), c);
        const __mmask16 keep = _mm512_cmp_ps_mask(_mm512_setzero_ps(), y, _CMP_LE_OQ);
        return _mm512_mask_mov_ps(XorBits(power, Splat16(-0.0f)), keep, power);
    }
    [[gnu::always_inline]] DSP_AVX512 __m256 operator()(__m256 y, __m256, __m256 m) const
    {
        using vectormath::Select;
        using vectormath::Splat;
        const __m256 c = VectorExpFloat(_mm256_mul_ps(_mm256_fmadd_ps(m, Splat(2.0f), Splat(-1.0f)), Splat(LnTwenty)));
        const __m256 power = VectorPowFloat(_mm256_andnot_ps(Splat(-0.0f), y), c);
        const __m256 keep = _mm256_cmp_ps(_mm256_setzero_ps(), y, _CMP_LE_OQ);
        return Select(keep, power, _mm256_xor_ps(power, Splat(-0.0f)));
    }
};

}  // namespace

namespace avx512 {

DSP_AVX512 void PhaseOffsetBlocks(float* out, const float* in, const float* modulation, int start, int shift,
                                  int* progress, int end)
{
    Stages(out, in, modulation, start, shift, progress, end, PhaseOffsetStep{});
}

DSP_AVX512 void ReversedBlendBlocks(float* out, const float* in, const float* modulation, int start, int shift,
                                    int* progress, int end)
{
    Stages(out, in, modulation, start, shift, progress, end, ReversedBlendStep{});
}

DSP_AVX512 void ReversedRingBlocks(float* out, const float* in, const float* modulation, int start, int shift,
                                   int* progress, int end)
{
    Stages(out, in, modulation, start, shift, progress, end, ReversedRingStep{});
}

DSP_AVX512 void SignedPowerCurveBlocks(float* out, const float* in, const float* modulation, int start, int shift,
                                       int* progress, int end)
{
    Stages(out, in, modulation, start, shift, progress, end, SignedPowerCurveStep{});
}

DSP_AVX512 void SignedPowerCurveArray(float* out, const float* in, const float* modulation, int count)
{
    int done = 0;
    Stages(out, in, modulation, 0, 0, &done, count, SignedPowerCurveStep{});
    for (; done < count; ++done)
        out[done] = shapeavx2::PowerCurveOne(out[done], modulation[done]);
}

}  // namespace avx512
