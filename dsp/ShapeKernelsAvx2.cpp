// The AVX2 forms of the shape kernels and their phase and output steps.
//
// Groups of 8 and then one of 4 (computed on 8 lanes with the upper four zero and not stored),
// the last count mod 4 samples one by one; the AVX2 lookups run in place. The groups use the
// vector sine and cosine of dsp/VectorMathAvx2.h, whose lanes equal the scalar models of
// dsp/VectorMath.h; the warps with the exponential and logarithm are the block routines of
// dsp/ShapeRoutinesAvx2.cpp.

#include <immintrin.h>

#include <cmath>
#include <cstdint>

#include "dsp/KernelTarget.h"
#include "dsp/OscillatorKernels.h"
#include "dsp/FloatKernels.h"
#include "dsp/ShapeKernels.h"
#include "dsp/ShapeKernelsAvx2.h"
#include "dsp/VectorMathAvx2.h"

namespace {

using shapeavx2::Groups;
using shapeavx2::HannOne;
using shapeavx2::LoadLanes;
using shapeavx2::LoadParams;
using shapeavx2::ParamOf;
using shapeavx2::RingSineOne;
using shapeavx2::StoreLanes;
using shapeavx2::TukeyOne;
using vectormath::Select;
using vectormath::Splat;

// Samples per pass where a shape needs scratch arrays beside out. A count of 600 runs as passes of
// 256, 256 and 88, so the stack arrays keep a fixed size whatever the count.
constexpr int SubBlock = 256;

// A phase step: groups, then one(x, p) for each sample left.
template <typename Group, typename One>
DSP_AVX2 inline void Step(float* out, const float* in, const float* param, int start, int shift, int count, Group group,
                          One one)
{
    // Groups returns the index of the first sample it left undone, and the scalar loop goes on
    // from there. Parameters are looked up at start + i while out and in are indexed from i alone,
    // so a caller working on a sub-block passes moved signal pointers, the unmoved param and the
    // block's offset as start.
    for (int i = Groups<false>(0, out, in, param, start, shift, count, true, group); i < count; ++i)
        out[i] = one(in[i], ParamOf(param, start + i, shift));
}

// An output step: out[i] = group(out, in, p) in groups of 8 and one of 4, then one(...) one by
// one.
template <typename Group, typename One>
DSP_AVX2 inline void Update(float* out, const float* in, const float* param, int start, int shift, int count,
                            Group group, One one)
{
    int i = 0;
    // Both operands are loaded in full before the store, so in may be the same array as out. The
    // lambda advances i itself, which is why the loop below has no step of its own.
    auto run = [&](int n) DSP_AVX2 {
        StoreLanes(out + i, group(LoadLanes(out + i, n), LoadLanes(in + i, n), LoadParams(param, start + i, shift, n)),
                   n);
        i += n;
    };
    while (i + 8 <= count)
        run(8);
    // An if is enough here, since at most 7 samples are left after the groups of 8. A count of 15
    // gives one group of 8, one of 4 and 3 single samples.
    if (i + 4 <= count)
        run(4);
    for (; i < count; ++i)
        out[i] = one(out[i], in[i], ParamOf(param, start + i, shift));
}

// A shaping pass after the lookup: groups of 8 only, then the last count mod 8 samples one by
// one. in is the phase array or out itself.
template <typename Group, typename One>
DSP_AVX2 inline void Shape8(float* out, const float* in, const float* param, int shift, int count, Group group, One one)
{
    // There is no start argument: parameters are indexed from sample 0, so this fits only passes
    // over a whole buffer. With a count of 15 one group is followed by 7 single samples.
    int i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_ps(out + i,
                         group(_mm256_loadu_ps(out + i), _mm256_loadu_ps(in + i), LoadParams(param, i, shift, 8)));
    for (; i < count; ++i)
        out[i] = one(out[i], in[i], ParamOf(param, i, shift));
}

// A factor from the unwarped phases: out[i] = out[i] · factor.
template <typename Group, typename One>
DSP_AVX2 inline void Factor(float* out, const float* phase, const float* param, int shift, int count, Group group,
                            One one)
{
    // The true template argument selects the multiplying form of Groups, in contrast to Step,
    // which overwrites out. The scalar loop must therefore multiply too, or the tail would hold
    // bare factors in place of scaled samples.
    for (int i = Groups<true>(0, out, phase, param, 0, shift, count, true, group); i < count; ++i)
        out[i] = out[i] * one(phase[i], ParamOf(param, i, shift));
}

// A window of the unwarped phases: out[i] = out[i] · factor in groups of 8 and one of 4, then
// one by one.
template <typename Group, typename One>
DSP_AVX2 inline void Window(float* out, const float* phase, int count, Group group, One one)
{
    int i = 0;
    auto run = [&](int n) DSP_AVX2 __attribute__((always_inline))
    {
        // The windows depend on the phase alone, so the parameter lanes are zero, just as the
        // scalar tail passes 0.0f. The group functors still take a second operand to fit the same
        // call shape as the other factors.
        StoreLanes(out + i, _mm256_mul_ps(LoadLanes(out + i, n), group(LoadLanes(phase + i, n), _mm256_setzero_ps())),
                   n);
        i += n;
    };
    while (i + 8 <= count)
        run(8);
    if (i + 4 <= count)
        run(4);
    for (; i < count; ++i)
        out[i] = out[i] * one(phase[i], 0.0f);
}

// Phases go to the lookup as they are, with no wrapping or clamping here. Several warps in these
// kernels produce values above 1.
DSP_AVX2 inline void Lookup(const Wavetable* table, float* out, const float* phase, int count, bool cubic)
{
    if (cubic)
        InterpolateWavetableCubicAvx2(table, out, phase, count);
    else
        InterpolateWavetableLinearAvx2(table, out, phase, count);
}

// Used after a phase step has left its warped phases in out: each position is replaced by the
// sample read there, so the warped phases are gone afterwards.
DSP_AVX2 inline void LookupInPlace(const Wavetable* table, float* out, int count, bool cubic)
{
    Lookup(table, out, out, count, cubic);
}

DSP_AVX2 inline __m256 VectorCosine(__m256 a)
{
    return VectorSinCosFloat(a).cosine;
}

// Sine of 2π · (15p + 1) · x, so the parameter sweeps the modulator from 1 cycle per waveform
// cycle at p = 0 to 16 at p = 1. With p = 0.2 it makes 4 cycles.
struct RingSineGroupFn {
    [[gnu::always_inline]] DSP_AVX2 __m256 operator()(__m256 x, __m256 p) const
    {
        const __m256 cycles = _mm256_add_ps(_mm256_mul_ps(p, Splat(15.0f)), Splat(1.0f));
        return VectorSinCosFloat(_mm256_mul_ps(_mm256_mul_ps(cycles, x), Splat(6.2831855f))).sine;
    }
};
constexpr RingSineGroupFn RingSineGroup{};

// Speeds the phase up by 15p + 1 and leaves the result unwrapped: p = 0.2 and x = 0.75 give 4 ·
// 0.75 = 3. At p = 1 a phase near 1 becomes a position near 16.
struct SyncGroupFn {
    [[gnu::always_inline]] DSP_AVX2 __m256 operator()(__m256 x, __m256 p) const
    {
        return _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(p, Splat(15.0f)), Splat(1.0f)), x);
    }
};
constexpr SyncGroupFn SyncGroup{};

// The Tukey window: raised-cosine quarters at both ends, 1 in the middle half; groups with the
// vector cosine, one by one with the double cosine.
struct TukeyGroupFn {
    [[gnu::always_inline]] DSP_AVX2 __m256 operator()(__m256 x, __m256) const
    {
        const __m256 half = Splat(0.5f);
        // The cosine of 4πx repeats every half cycle, so taking 0.5 off the upper half leaves the
        // value unchanged and keeps the angle within one turn for phases from 0 to 1. For x =
        // 0.875 the shifted phase is 0.375, the angle 1.5π and the raised cosine 0.5.
        const __m256 shifted = Select(_mm256_cmp_ps(x, half, _CMP_LT_OQ), x, _mm256_sub_ps(x, half));
        const __m256 raised =
            _mm256_mul_ps(_mm256_sub_ps(Splat(1.0f), VectorCosine(_mm256_mul_ps(shifted, Splat(12.566371f)))), half);
        // Clearing the sign bit gives |x − 0.5|. The comparison below is strict, so x = 0.25 and x
        // = 0.75 belong to the flat part, where the raised cosine has also reached 1 and the
        // pieces join without a jump. A NaN phase fails the ordered comparison and gives 1.
        const __m256 distance = _mm256_andnot_ps(Splat(-0.0f), _mm256_sub_ps(x, half));
        return Select(_mm256_cmp_ps(distance, Splat(0.25f), _CMP_GT_OQ), raised, Splat(1.0f));
    }
};
constexpr TukeyGroupFn TukeyGroup{};

// One raised-cosine arch over the cycle, (1 − cos 2πx) / 2: 0 at x = 0, 0.5 at x = 0.25, 1 at x =
// 0.5 and back to 0 at x = 1.
struct HannGroupFn {
    [[gnu::always_inline]] DSP_AVX2 __m256 operator()(__m256 x, __m256) const
    {
        return _mm256_mul_ps(_mm256_sub_ps(Splat(1.0f), VectorCosine(_mm256_mul_ps(x, Splat(6.2831855f)))),
                             Splat(0.5f));
    }
};
constexpr HannGroupFn HannGroup{};

// max(1 − x, 0), a NaN giving 0.
struct MirroredGroupFn {
    [[gnu::always_inline]] DSP_AVX2 __m256 operator()(__m256 x) const
    {
        // The operand order matters: the maximum instruction returns its second operand when
        // either one is NaN, so the zero has to stand second for a NaN to give 0.
        return _mm256_max_ps(_mm256_sub_ps(Splat(1.0f), x), _mm256_setzero_ps());
    }
};
constexpr MirroredGroupFn MirroredGroup{};

// Matches the group form for the tail. The test is written as v > 0 so that a NaN fails it and
// takes the 0 branch; x = 0.25 gives 0.75 and x = 1.5 gives 0.
inline float MirroredOne(float x)
{
    const float v = 1.0f - x;
    return v > 0.0f ? v : 0.0f;
}

// 2k − 1 (2k is exact, so the fused form equals the separate one).
DSP_AVX2 inline __m256 Threshold(__m256 p)
{
    // Maps a parameter from 0 to 1 onto a sample level from −1 to 1, so k = 0.75 gives 0.5. The
    // scalar tails that need this level compute it with the matching std::fma.
    return _mm256_fmadd_ps(p, Splat(2.0f), Splat(-1.0f));
}

// max(min((v + 1) · 0.5, 1), 0): a sample as a position in the cycle (a NaN gives 1).
struct SelfPositionGroupFn {
    [[gnu::always_inline]] DSP_AVX2 __m256 operator()(__m256 v) const
    {
        const __m256 one = Splat(1.0f);
        // A sample of −1 reads position 0, a sample of 0 reads 0.5 and a sample of 1 reads 1. The
        // constant stands second in the minimum, so a NaN turns into 1 there and never reaches the
        // maximum; swapping the operands would let it through.
        return _mm256_max_ps(_mm256_min_ps(_mm256_mul_ps(_mm256_add_ps(v, one), Splat(0.5f)), one),
                             _mm256_setzero_ps());
    }
};
constexpr SelfPositionGroupFn SelfPositionGroup{};

// Both tests are phrased so that a NaN fails the first one and becomes 1, in step with the vector
// form. Writing the first as s > 1 would keep the NaN and then turn it into 0.
inline float SelfPositionOne(float v)
{
    float s = (v + 1.0f) * 0.5f;
    s = s < 1.0f ? s : 1.0f;
    return s > 0.0f ? s : 0.0f;
}

// (clamp(v) + 1) · g with g = fma(k · k, scale, 0.5) and clamp(v) = max(min(v, 1), −1).
DSP_AVX2 void SelfPhasePositions(float* out, const float* param, int shift, int count, float scale)
{
    // out is passed as the input as well only because Update loads one; both lambdas ignore that
    // operand. Each sample in out is replaced by a position that must then go through a lookup.
    Update(
        out, out, param, 0, shift, count,
        [&](__m256 v, __m256, __m256 p) DSP_AVX2 {
            // The gain grows with the square of the parameter. At k = 0 it is 0.5, which maps −1
            // to 1 onto 0 to 1; at k = 1 with scale 8 it is 8.5, so a sample of 1 lands at
            // position 17. Positions run from 0 to 2g.
            const __m256 g = _mm256_fmadd_ps(_mm256_mul_ps(p, p), Splat(scale), Splat(0.5f));
            const __m256 c = _mm256_max_ps(_mm256_min_ps(v, Splat(1.0f)), Splat(-1.0f));
            return _mm256_mul_ps(_mm256_add_ps(c, Splat(1.0f)), g);
        },
        [&](float v, float, float p) DSP_AVX2 {
            const float g = std::fma(p * p, scale, 0.5f);
            // A NaN fails v < 1 and becomes 1, the same result as the vector minimum with its
            // constant second. It therefore ends up at the top position 2g.
            float c = v < 1.0f ? v : 1.0f;
            c = c > -1.0f ? c : -1.0f;
            return (c + 1.0f) * g;
        });
}

// The self crossfade: out + (lookup(s(out)) − out) · k, re-reading once or twice, in sub-blocks.
DSP_AVX2 void SelfCrossfade(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                            int count, bool cubic, int readings)
{
    // The plain reading goes to out first and stays untouched until the crossfade of its
    // sub-block, because it is both the first source of positions and the dry side of the mix.
    Lookup(table, out, phase, count, cubic);
    alignas(64) float positions[SubBlock];
    alignas(64) float readingsOf[SubBlock];
    for (int b = 0; b < count; b += SubBlock) {
        const int n = count - b < SubBlock ? count - b : SubBlock;
        const float* source = out + b;
        // The first turn takes its positions from the plain samples, the second from the readings
        // of the first. Positions are complete before the lookup overwrites readingsOf, so one
        // array serves both turns. There must be at least one turn, since the crossfade below
        // reads readingsOf.
        for (int r = 0; r < readings; ++r) {
            Step(
                positions, source, param, b, shift, n, [&](__m256 v, __m256) DSP_AVX2 { return SelfPositionGroup(v); },
                [&](float v, float) DSP_AVX2 { return SelfPositionOne(v); });
            Lookup(table, readingsOf, positions, n, cubic);
            source = readingsOf;
        }
        // At k = 0 this leaves the plain sample; with v = 0.2, a reading of 0.6 and k = 0.5 it
        // gives 0.4. Only the last reading enters the mix, not the one in between.
        Update(
            out + b, readingsOf, param, b, shift, n,
            [&](__m256 v, __m256 o, __m256 p) DSP_AVX2 { return _mm256_fmadd_ps(_mm256_sub_ps(o, v), p, v); },
            [&](float v, float o, float p) DSP_AVX2 { return std::fma(o - v, p, v); });
    }
}

}  // namespace

DSP_AVX2 void SkewPhase(void*, float* out, const float* in, const float* param, int start, int shift, int count)
{
    Step(
        out, in, param, start, shift, count,
        [&](__m256 x, __m256 p) DSP_AVX2 {
            // For p from 0 to 1, d stays between 0.01 and 0.99, which keeps both divisors, d and 1
            // − d, away from zero. At p = 0.5 it is 0.5 and the phase comes out unchanged.
            const __m256 d = _mm256_fmadd_ps(p, Splat(0.98f), Splat(0.01f));
            const __m256 half = Splat(0.5f);
            const __m256 first = _mm256_div_ps(_mm256_mul_ps(x, half), d);
            const __m256 second = _mm256_add_ps(
                _mm256_div_ps(_mm256_mul_ps(_mm256_sub_ps(x, d), half), _mm256_sub_ps(Splat(1.0f), d)), half);
            // Both branches are computed in every lane and the mask picks one. They meet at 0.5
            // when x = d. With p = 0, d is 0.01 and x = 0.505 takes the second branch: 0.495 · 0.5
            // / 0.99 + 0.5 = 0.75.
            return Select(_mm256_cmp_ps(x, d, _CMP_LE_OQ), first, second);
        },
        [&](float x, float p) DSP_AVX2 {
            const float d = std::fma(p, 0.98f, 0.01f);
            return x <= d ? x * 0.5f / d : (x - d) * 0.5f / (1.0f - d) + 0.5f;
        });
}

// Squeezes the whole waveform into the first part of the cycle, up to d, and holds position 0 for
// the rest. With p = 0.5, d is 0.505 and x = 0.2525 reads position 0.5.
DSP_AVX2 void SqueezePhase(void*, float* out, const float* in, const float* param, int start, int shift, int count)
{
    Step(
        out, in, param, start, shift, count,
        [&](__m256 x, __m256 p) DSP_AVX2 {
            // The range is 0.01 to 1 here, wider than in SkewPhase: only d itself is a divisor, so
            // d may reach 1, where the phase is left as it is.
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

// Computes x + 15 · p · x², so the phase starts at its normal speed and accelerates through the
// cycle. At p = 0 it is unchanged; at p = 1, x = 0.5 gives 0.5 + 3.75 = 4.25, and x = 1 gives 16.
DSP_AVX2 void BendPhase(void*, float* out, const float* in, const float* param, int start, int shift, int count)
{
    Step(
        out, in, param, start, shift, count,
        [&](__m256 x, __m256 p)
            DSP_AVX2 { return _mm256_fmadd_ps(_mm256_mul_ps(_mm256_mul_ps(x, Splat(15.0f)), p), x, x); },
        [&](float x, float p) DSP_AVX2 { return std::fma((x * x) * 15.0f, p, x); });
}

DSP_AVX2 void TukeyWindowAvx2(float* out, const float* phase, int count)
{
    Window(out, phase, count, TukeyGroup, TukeyOne);
}

DSP_AVX2 void HannWindowAvx2(float* out, const float* phase, int count)
{
    Window(out, phase, count, HannGroup, HannOne);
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
    // When the low five bits of shift are zero the block routine takes the parameters as a plain
    // array, one per sample, and covers the whole count. Otherwise the shifted routine reports
    // through done how far it got, and the scalar form finishes from there.
    if ((shift & 31) == 0) {
        PowerWarpBlocksAvx2(nullptr, out, phase, param, count);
    } else {
        int done = 0;
        PowerWarpBlocksShiftedAvx2(nullptr, out, phase, param, 0, shift, &done, count);
        for (; done < count; ++done)
            out[done] = shapeavx2::PowerOne(phase[done], ParamOf(param, done, shift));
    }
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
    // The window reads the original phase, not the sped-up one, so it spans the cycle once however
    // many times the waveform repeats inside it. phase must therefore not share memory with out,
    // which has been overwritten twice by now.
    TukeyWindowAvx2(out, phase, count);
}

DSP_AVX2 void RenderSyncHannAvx2(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                                 int count, bool cubic)
{
    SyncPhase(nullptr, out, phase, param, 0, shift, count);
    LookupInPlace(table, out, count, cubic);
    HannWindowAvx2(out, phase, count);
}

DSP_AVX2 void RenderRingSineAvx2(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                                 int count, bool cubic)
{
    // The waveform is read at the unwarped phase, and the parameter acts only on the sine that
    // multiplies it. The lookup has to come first because the factor steps scale what is already
    // in out.
    Lookup(table, out, phase, count, cubic);
    if ((shift & 31) == 0) {
        Factor(out, phase, param, 0, count, RingSineGroup, RingSineOne);
        return;
    }
    // done is the hand-over point: samples below it are already multiplied, so the scalar loop
    // must start exactly there. Starting earlier would apply the sine twice to the same sample.
    int done = 0;
    RingSineBlocksShiftedAvx2(nullptr, out, phase, param, 0, shift, &done, count);
    for (; done < count; ++done)
        out[done] = out[done] * RingSineOne(phase[done], ParamOf(param, done, shift));
}

DSP_AVX2 void RenderBendAvx2(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                             int count, bool cubic)
{
    BendPhase(nullptr, out, phase, param, 0, shift, count);
    LookupInPlace(table, out, count, cubic);
}

DSP_AVX2 void RenderBendTukeyAvx2(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                                  int count, bool cubic)
{
    BendPhase(nullptr, out, phase, param, 0, shift, count);
    LookupInPlace(table, out, count, cubic);
    // As the window is 0 at both ends of the cycle, it fades out the jump that arises when the
    // bent phase does not end on a whole number of waveform cycles.
    TukeyWindowAvx2(out, phase, count);
}

DSP_AVX2 void RenderBendHannAvx2(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                                 int count, bool cubic)
{
    BendPhase(nullptr, out, phase, param, 0, shift, count);
    LookupInPlace(table, out, count, cubic);
    HannWindowAvx2(out, phase, count);
}

DSP_AVX2 void CurvePhase(void*, float* out, const float* in, const float* param, int start, int shift, int count)
{
    if ((shift & 31) == 0) {
        // The parameters are moved by start because this routine takes no start argument, while in
        // and out already point at the block. The grouped routine below gets param unmoved
        // together with start, as its index is shifted.
        CurvePhaseAvx2(nullptr, out, in, param + start, count);
        return;
    }
    int done = 0;
    CurvePhaseGroupsAvx2(nullptr, out, in, param, start, shift, &done, count);
    for (; done < count; ++done)
        out[done] = shapeavx2::CurveOne(in[done], ParamOf(param, start + done, shift));
}

// The sum is not wrapped back into the cycle: x = 0.9 with p = 0.3 passes 1.2 on to the lookup.
DSP_AVX2 void OffsetPhase(void*, float* out, const float* in, const float* param, int start, int shift, int count)
{
    Step(
        out, in, param, start, shift, count, [&](__m256 x, __m256 p) DSP_AVX2 { return _mm256_add_ps(x, p); },
        [&](float x, float p) DSP_AVX2 { return x + p; });
}

// Runs through the waveform twice per cycle, once from 0 to d and once from d to 1. With p = 0.5,
// d is 0.5, and both x = 0.25 and x = 0.75 read position 0.5.
DSP_AVX2 void SplitPhase(void*, float* out, const float* in, const float* param, int start, int shift, int count)
{
    Step(
        out, in, param, start, shift, count,
        [&](__m256 x, __m256 p) DSP_AVX2 {
            const __m256 one = Splat(1.0f);
            const __m256 d = _mm256_fmadd_ps(p, Splat(0.98f), Splat(0.01f));
            const __m256 second = _mm256_sub_ps(one, _mm256_div_ps(_mm256_sub_ps(one, x), _mm256_sub_ps(one, d)));
            // The comparison is strict, so x = d belongs to the second run and gives 1 − 1 = 0,
            // the start of the waveform. Including it in the first run would give 1 instead.
            return Select(_mm256_cmp_ps(x, d, _CMP_LT_OQ), _mm256_div_ps(x, d), second);
        },
        [&](float x, float p) DSP_AVX2 {
            const float d = std::fma(p, 0.98f, 0.01f);
            return x < d ? x / d : 1.0f - (1.0f - x) / (1.0f - d);
        });
}

DSP_AVX2 void SplitTrianglePhase(void*, float* out, const float* in, const float* param, int start, int shift,
                                 int count)
{
    int done = 0;
    SplitTrianglePhaseGroupsAvx2(nullptr, out, in, param, start, shift, &done, count);
    for (; done < count; ++done) {
        // Folds the phase into a triangle that falls from 1 at x = 0 to 0 at x = 0.5 and climbs
        // back to 1 at x = 1. The breakpoint is then applied to t as SkewPhase applies it to x, so
        // the waveform is read backwards and then forwards.
        const float t = std::fabs(std::fma(in[done], 2.0f, -1.0f));
        const float d = std::fma(ParamOf(param, start + done, shift), 0.98f, 0.01f);
        out[done] = t <= d ? (t * 0.5f) / d : ((t - d) * 0.5f) / (1.0f - d) + 0.5f;
    }
}

DSP_AVX2 void PowerTrianglePhase(void*, float* out, const float* in, const float* param, int start, int shift,
                                 int count)
{
    // Same split as in CurvePhase: an unshifted parameter array is handed over already moved by
    // start, and that routine finishes the count alone. The shifted case needs the scalar tail.
    if ((shift & 31) == 0) {
        PowerTrianglePhaseAvx2(nullptr, out, in, param + start, count);
        return;
    }
    int done = 0;
    PowerTrianglePhaseGroupsAvx2(nullptr, out, in, param, start, shift, &done, count);
    for (; done < count; ++done)
        out[done] = shapeavx2::PowerTriangleOne(in[done], ParamOf(param, start + done, shift));
}

// Phases below p pass unchanged, and from p on the waveform is read backwards. With p = 0.5, x =
// 0.3 stays 0.3 and x = 0.7 becomes 0.3. A NaN fails the ordered comparison and is passed on as it
// is.
DSP_AVX2 void MirrorPhase(void*, float* out, const float* in, const float* param, int start, int shift, int count)
{
    Step(
        out, in, param, start, shift, count,
        [&](__m256 x, __m256 p) DSP_AVX2 { return Select(_mm256_cmp_ps(x, p, _CMP_GE_OQ), MirroredGroup(x), x); },
        [&](float x, float p) DSP_AVX2 { return x >= p ? MirroredOne(x) : x; });
}

DSP_AVX2 void StepPhase(void*, float* out, const float* in, const float* param, int start, int shift, int count)
{
    Step(
        out, in, param, start, shift, count,
        [&](__m256 x, __m256 p) DSP_AVX2 {
            // The number of steps grows with the square of the parameter, from 2 at p = 0 to 102
            // at p = 1, and need not be whole. It never falls below 2, so the division is by a
            // nonzero value.
            const __m256 n = _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(p, p), Splat(100.0f)), Splat(2.0f));
            // Rounding down holds the phase at the start of its step. With p = 0.5 there are 27
            // steps, and x = 0.5 gives floor(13.5) / 27 = 13 / 27, about 0.481.
            return _mm256_div_ps(_mm256_floor_ps(_mm256_mul_ps(x, n)), n);
        },
        [&](float x, float p) DSP_AVX2 {
            const float n = std::fma(p * p, 100.0f, 2.0f);
            return std::floor(x * n) / n;
        });
}

// Blends out towards in by the parameter: v = 0.2, o = 0.6 and p = 0.25 give 0.3. The result
// replaces the first signal, while in is only read.
DSP_AVX2 void CrossfadeBuffers(void*, float* out, const float* in, const float* param, int start, int shift, int count)
{
    Update(
        out, in, param, start, shift, count,
        [&](__m256 v, __m256 o, __m256 p) DSP_AVX2 { return _mm256_add_ps(v, _mm256_mul_ps(_mm256_sub_ps(o, v), p)); },
        [&](float v, float o, float p) DSP_AVX2 { return std::fma(o - v, p, v); });
}

DSP_AVX2 void MixMirrorProduct(void*, float* out, const float* in, const float* param, int start, int shift, int count)
{
    Update(
        out, in, param, start, shift, count,
        [&](__m256 v, __m256 o, __m256 p)
            DSP_AVX2 { return _mm256_add_ps(v, _mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(o, v), v), p)); },
        [&](float v, float o, float p) DSP_AVX2 { return std::fma(o * v - v, p, v); });
}

DSP_AVX2 void FoldTop(void*, float* out, const float*, const float* param, int start, int shift, int count)
{
    Update(
        out, out, param, start, shift, count,
        [&](__m256 v, __m256, __m256 p) DSP_AVX2 {
            const __m256 t = Threshold(p);
            const __m256 folded = _mm256_add_ps(_mm256_sub_ps(Splat(1.0f), v), t);
            // Samples at or above the threshold t are reversed within the range t to 1: v = t
            // gives 1 and v = 1 gives t. With p = 0.75, t is 0.5 and v = 0.8 becomes 0.7, while
            // samples below 0.5 stay as they are.
            return Select(_mm256_cmp_ps(v, t, _CMP_GE_OQ), folded, v);
        },
        [&](float v, float, float p) DSP_AVX2 {
            const float t = std::fma(p, 2.0f, -1.0f);
            return v >= t ? (1.0f - v) + t : v;
        });
}

DSP_AVX2 void RenderSCurveAvx2(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                               int count, bool cubic)
{
    CurvePhase(nullptr, out, phase, param, 0, shift, count);
    LookupInPlace(table, out, count, cubic);
}

DSP_AVX2 void RenderOffsetAvx2(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                               int count, bool cubic)
{
    OffsetPhase(nullptr, out, phase, param, 0, shift, count);
    LookupInPlace(table, out, count, cubic);
}

DSP_AVX2 void RenderSplitAvx2(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                              int count, bool cubic)
{
    SplitPhase(nullptr, out, phase, param, 0, shift, count);
    LookupInPlace(table, out, count, cubic);
}

DSP_AVX2 void RenderSplitTriangleAvx2(const Wavetable* table, float* out, const float* phase, const float* param,
                                      int shift, int count, bool cubic)
{
    SplitTrianglePhase(nullptr, out, phase, param, 0, shift, count);
    LookupInPlace(table, out, count, cubic);
}

DSP_AVX2 void RenderPowerTriangleAvx2(const Wavetable* table, float* out, const float* phase, const float* param,
                                      int shift, int count, bool cubic)
{
    PowerTrianglePhase(nullptr, out, phase, param, 0, shift, count);
    LookupInPlace(table, out, count, cubic);
}

DSP_AVX2 void RenderMirrorAvx2(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                               int count, bool cubic)
{
    MirrorPhase(nullptr, out, phase, param, 0, shift, count);
    LookupInPlace(table, out, count, cubic);
}

DSP_AVX2 void RenderMirrorCrossfadeAvx2(const Wavetable* table, float* out, const float* phase, const float* param,
                                        int shift, int count, bool cubic)
{
    alignas(64) float mirrored[SubBlock];
    alignas(64) float readings[SubBlock];
    for (int b = 0; b < count; b += SubBlock) {
        const int n = count - b < SubBlock ? count - b : SubBlock;
        Step(
            mirrored, phase + b, param, b, shift, n, [&](__m256 x, __m256) DSP_AVX2 { return MirroredGroup(x); },
            [&](float x, float) DSP_AVX2 { return MirroredOne(x); });
        // Both readings use unwarped or mirrored phases held outside out, so they are independent
        // of each other. The first goes straight to out because CrossfadeBuffers takes it as the
        // side that is kept at p = 0. b is passed as start so that the parameters follow the
        // sub-block.
        Lookup(table, out + b, phase + b, n, cubic);
        Lookup(table, readings, mirrored, n, cubic);
        CrossfadeBuffers(nullptr, out + b, readings, param, b, shift, n);
    }
}

DSP_AVX2 void RenderSignFlipAvx2(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                                 int count, bool cubic)
{
    Lookup(table, out, phase, count, cubic);
    // Inverts the sample wherever the phase lies past p. The groups flip only the sign bit, so the
    // magnitude is unchanged bit for bit, and at p = 1 no phase up to 1 is inverted.
    Shape8(
        out, phase, param, shift, count,
        [&](__m256 v, __m256 x, __m256 p)
            DSP_AVX2 { return _mm256_xor_ps(v, _mm256_and_ps(_mm256_cmp_ps(x, p, _CMP_GT_OQ), Splat(-0.0f))); },
        [&](float v, float x, float p) DSP_AVX2 { return x > p ? -v : v; });
}

DSP_AVX2 void RenderFoldTopAvx2(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                                int count, bool cubic)
{
    Lookup(table, out, phase, count, cubic);
    FoldTop(nullptr, out, phase, param, 0, shift, count);
}

DSP_AVX2 void RenderFloorAvx2(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                              int count, bool cubic)
{
    Lookup(table, out, phase, count, cubic);
    Shape8(
        out, out, param, shift, count,
        [&](__m256 v, __m256, __m256 p) DSP_AVX2 {
            const __m256 t = Threshold(p);
            // Raises every sample below the threshold to it. At p = 0 the threshold is −1, so
            // samples within −1 to 1 pass; at p = 1 it is 1. The order of the comparison makes a
            // NaN sample give t, as the scalar test does.
            return Select(_mm256_cmp_ps(t, v, _CMP_LT_OQ), v, t);
        },
        [&](float v, float, float p) DSP_AVX2 {
            const float t = std::fma(p, 2.0f, -1.0f);
            return v > t ? v : t;
        });
}

DSP_AVX2 void RenderDeadZoneAvx2(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                                 int count, bool cubic)
{
    Lookup(table, out, phase, count, cubic);
    Shape8(
        out, out, param, shift, count,
        [&](__m256 v, __m256, __m256 p) DSP_AVX2 {
            const __m256 magnitude = _mm256_andnot_ps(Splat(-0.0f), v);
            // Zeroes samples whose magnitude is below p and leaves the others at full size,
            // without pulling them towards zero. With p = 0.5, 0.3 becomes 0, −0.6 stays −0.6, and
            // a magnitude of exactly 0.5 passes.
            return _mm256_andnot_ps(_mm256_cmp_ps(p, magnitude, _CMP_GT_OQ), v);
        },
        [&](float v, float, float p) DSP_AVX2 { return p > std::fabs(v) ? 0.0f : v; });
}

DSP_AVX2 void RenderPowerCurveAvx2(const Wavetable* table, float* out, const float* phase, const float* param,
                                   int shift, int count, bool cubic)
{
    Lookup(table, out, phase, count, cubic);
    if ((shift & 31) == 0) {
        // The curve works on the samples already in out, so the input pointer is null, and there
        // is no phase left to use after the lookup.
        PowerCurveAvx2(nullptr, out, nullptr, param, count);
        return;
    }
    int done = 0;
    PowerCurveGroupsAvx2(nullptr, out, nullptr, param, 0, shift, &done, count);
    for (; done < count; ++done)
        out[done] = shapeavx2::PowerCurveOne(out[done], ParamOf(param, done, shift));
}

DSP_AVX2 void RenderStepsAvx2(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                              int count, bool cubic)
{
    StepPhase(nullptr, out, phase, param, 0, shift, count);
    LookupInPlace(table, out, count, cubic);
}

DSP_AVX2 void RenderShiftedProductAvx2(const Wavetable* table, float* out, const float* phase, const float* param,
                                       int shift, int count, bool cubic)
{
    alignas(64) float shifted[SubBlock];
    alignas(64) float readings[SubBlock];
    for (int b = 0; b < count; b += SubBlock) {
        const int n = count - b < SubBlock ? count - b : SubBlock;
        // The parameter acts only through this offset; the combining step at the end of the loop
        // takes none. At p = 0 both lookups read the same positions.
        OffsetPhase(nullptr, shifted, phase + b, param, b, shift, n);
        Lookup(table, out + b, phase + b, n, cubic);
        Lookup(table, readings, shifted, n, cubic);
        ModulateBuffer(out + b, readings, n);
    }
}

DSP_AVX2 void RenderMirrorProductAvx2(const Wavetable* table, float* out, const float* phase, const float* param,
                                      int shift, int count, bool cubic)
{
    alignas(64) float mirrored[SubBlock];
    alignas(64) float readings[SubBlock];
    for (int b = 0; b < count; b += SubBlock) {
        const int n = count - b < SubBlock ? count - b : SubBlock;
        // The mirrored phase ignores the parameter, whose only role is the mix in
        // MixMirrorProduct. The arrays are refilled on each pass, with n entries valid.
        Step(
            mirrored, phase + b, param, b, shift, n, [&](__m256 x, __m256) DSP_AVX2 { return MirroredGroup(x); },
            [&](float x, float) DSP_AVX2 { return MirroredOne(x); });
        Lookup(table, out + b, phase + b, n, cubic);
        Lookup(table, readings, mirrored, n, cubic);
        MixMirrorProduct(nullptr, out + b, readings, param, b, shift, n);
    }
}

DSP_AVX2 void RenderSelfCrossfadeAvx2(const Wavetable* table, float* out, const float* phase, const float* param,
                                      int shift, int count, bool cubic)
{
    SelfCrossfade(table, out, phase, param, shift, count, cubic, 1);
}

DSP_AVX2 void RenderDoubleSelfCrossfadeAvx2(const Wavetable* table, float* out, const float* phase, const float* param,
                                            int shift, int count, bool cubic)
{
    SelfCrossfade(table, out, phase, param, shift, count, cubic, 2);
}

DSP_AVX2 void RenderSelfPhaseAvx2(const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                                  int count, bool cubic)
{
    Lookup(table, out, phase, count, cubic);
    // From here out holds positions derived from the samples, not samples, until the lookup turns
    // them back. The original phase has no further part after the first reading.
    SelfPhasePositions(out, param, shift, count, 8.0f);
    LookupInPlace(table, out, count, cubic);
}

DSP_AVX2 void RenderDoubleSelfPhaseAvx2(const Wavetable* table, float* out, const float* phase, const float* param,
                                        int shift, int count, bool cubic)
{
    Lookup(table, out, phase, count, cubic);
    for (int r = 0; r < 2; ++r) {
        // Each turn feeds the samples of the previous lookup back as positions, so the second
        // works on the result of the first. The smaller scale limits the gain to 2.5 at p = 1,
        // hence positions up to 5 against 17 in the single form.
        SelfPhasePositions(out, param, shift, count, 2.0f);
        LookupInPlace(table, out, count, cubic);
    }
}
