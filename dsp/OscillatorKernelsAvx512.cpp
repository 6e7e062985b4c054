// The AVX-512 forms of the lookups and the oscillators. Blocks of 16 read their entries with
// wrapped indices ((k + n) AND 8191, so every read stays in the table whatever the phase) and
// compute exactly the baseline's operations, nothing fused.
//
// The lookups hand what remains after their blocks of 16 to the AVX2 form, whose groups of 8
// and 4 take the same block rule and whose last count mod 4 samples take the element rule
// (fused, base entry wrapped): the AVX-512 lookups give the AVX2 lookups' values. The
// oscillators compute the last count mod 16 samples one by one from the guards, fused, where
// the AVX2 form does the last count mod 8; PhaseRamp gives the same phases in every form.

#include "dsp/IntrinsicsAvx512.h"

#include <cstdint>

#include "dsp/KernelTarget.h"
#include "dsp/OscillatorKernels.h"

namespace {

using wavetable::CubicFused;
using wavetable::LinearFused;

// The entries (k + offset) AND 8191 of 16 lanes, for each offset of the list, by the gather
// instruction: on the machine measured, the lookups and the oscillators ran 10 to 30 % faster
// with it than with the entries loaded one by one into a stack array and the vector loaded from
// there, for the very same entries.
template <int... Offsets>
struct Entries16 {
    __m512 lanes[sizeof...(Offsets)];
    DSP_AVX512 Entries16(const float* T, __m512i k)
    {
        int o = 0;
        ((lanes[o++] = _mm512_i32gather_ps(
              _mm512_and_si512(_mm512_add_epi32(k, _mm512_set1_epi32(Offsets)), _mm512_set1_epi32(wavetable::Mask)), T,
              4)),
         ...);
    }
};

// The plain interpolations, in the order of wavetable::LinearPlain and wavetable::CubicPlain.
DSP_AVX512 inline __m512 LinearPlain16(const float* T, __m512i k, __m512 t)
{
    const Entries16<0, 1> e(T, k);
    const __m512 cur = e.lanes[0], next = e.lanes[1];
    return _mm512_add_ps(_mm512_mul_ps(_mm512_sub_ps(next, cur), t), cur);
}

DSP_AVX512 inline __m512 CubicPlain16(const float* T, __m512i k, __m512 t)
{
    const Entries16<-1, 0, 1, 2> e(T, k);
    const __m512 prev = e.lanes[0], cur = e.lanes[1], next = e.lanes[2], next2 = e.lanes[3];
    const __m512 half = _mm512_set1_ps(0.5f);
    const __m512 a3 = _mm512_mul_ps(
        _mm512_add_ps(_mm512_sub_ps(_mm512_mul_ps(_mm512_sub_ps(cur, next), _mm512_set1_ps(3.0f)), prev), next2), half);
    const __m512 a2 =
        _mm512_sub_ps(_mm512_add_ps(_mm512_add_ps(next, next), prev),
                      _mm512_mul_ps(_mm512_add_ps(_mm512_mul_ps(cur, _mm512_set1_ps(5.0f)), next2), half));
    const __m512 a1 = _mm512_mul_ps(_mm512_sub_ps(next, prev), half);
    const __m512 t2 = _mm512_mul_ps(t, t);
    return _mm512_add_ps(cur,
                         _mm512_add_ps(_mm512_mul_ps(t, a1),
                                       _mm512_add_ps(_mm512_mul_ps(t2, a2), _mm512_mul_ps(t, _mm512_mul_ps(t2, a3)))));
}

struct LinearSamples {
    DSP_AVX512 __m512 operator()(const float* T, __m512i k, __m512 t) const { return LinearPlain16(T, k, t); }
    DSP_AVX512 float operator()(const float* T, wavetable::Position p) const
    {
        return LinearFused(T[p.index], T[p.index + 1], p.fraction);
    }
};

struct CubicSamples {
    DSP_AVX512 __m512 operator()(const float* T, __m512i k, __m512 t) const { return CubicPlain16(T, k, t); }
    DSP_AVX512 float operator()(const float* T, wavetable::Position p) const
    {
        const int32_t j = p.index;
        return CubicFused(T[j - 1], T[j], T[j + 1], T[j + 2], p.fraction);
    }
};

// The blocks of 16 of a lookup, with the block rule (v = phase · 8192, k = trunc(v), fraction
// v − k); returns the first sample not written.
template <typename Samples>
DSP_AVX512 inline int LookupBlocks(const Wavetable* table, float* out, const float* phase, int count, Samples samples)
{
    const float* T = table->entries;
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512 v = _mm512_mul_ps(_mm512_loadu_ps(phase + i), _mm512_set1_ps(static_cast<float>(wavetable::Size)));
        const __m512i k = _mm512_cvttps_epi32(v);
        _mm512_storeu_ps(out + i, samples(T, k, _mm512_sub_ps(v, _mm512_cvtepi32_ps(k))));
    }
    return i;
}

// Lanes a, a + d, .., a + 15d.
DSP_AVX512 inline __m512i AccumulatorRun(uint32_t a, uint32_t d)
{
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(a)),
                            _mm512_mullo_epi32(lane, _mm512_set1_epi32(static_cast<int32_t>(d))));
}

// 16 accumulators as phases rounded to float, stored at out. The accumulators run in the lane
// order 0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15 (RampRun), so that the two
// interleaves with the high word of 2^52 (in each 128-bit lane) give the doubles 2^52 + A of
// phases 0 to 7 and 8 to 15 in order. One fused multiply-add with the factor F less 2^52 · F
// (2^20 + 2^-12, exact) gives A · F rounded once, the same double as the conversion and the
// product of the AVX2 form.
DSP_AVX512 inline void StoreRampPhases16(float* out, __m512i acc)
{
    const __m512i high = _mm512_set1_epi32(0x43300000);
    const __m512d factor = _mm512_set1_pd(wavetable::AccumulatorToPhaseFactor);
    const __m512d offset = _mm512_set1_pd(1048576.000244140625);
    const __m512d lo = _mm512_castsi512_pd(_mm512_unpacklo_epi32(acc, high));
    const __m512d hi = _mm512_castsi512_pd(_mm512_unpackhi_epi32(acc, high));
    _mm256_storeu_ps(out, _mm512_cvtpd_ps(_mm512_fmsub_pd(lo, factor, offset)));
    _mm256_storeu_ps(out + 8, _mm512_cvtpd_ps(_mm512_fmsub_pd(hi, factor, offset)));
}

// The accumulators of 16 phases from a, in StoreRampPhases16's lane order.
DSP_AVX512 inline __m512i RampRun(uint32_t a, uint32_t d)
{
    const __m512i order = _mm512_setr_epi32(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    return _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(a)),
                            _mm512_mullo_epi32(order, _mm512_set1_epi32(static_cast<int32_t>(d))));
}

// Blocks of 16 while that many remain (lane j at a + j·d, each block advancing by 16·d), then one
// by one from the guards, fused. Returns the exact phase of the final accumulator.
template <typename Samples>
DSP_AVX512 inline double Oscillate(const Wavetable* table, float* out, double start, double increment, int count,
                                   Samples samples)
{
    const float* T = table->entries;
    uint32_t a = wavetable::PhaseToAccumulator(start);
    const uint32_t d = wavetable::PhaseToAccumulator(increment);
    int i = 0;
    if (count >= 16) {
        const __m512i step = _mm512_set1_epi32(static_cast<int32_t>(16 * d));
        const __m512i fractionBits = _mm512_set1_epi32(0x7FFFF);
        const __m512 fractionScale = _mm512_set1_ps(wavetable::FractionScale);
        __m512i acc = AccumulatorRun(a, d);
        for (; i + 16 <= count; i += 16) {
            const __m512i k = _mm512_srli_epi32(acc, 19);
            const __m512 t = _mm512_mul_ps(_mm512_cvtepi32_ps(_mm512_and_si512(acc, fractionBits)), fractionScale);
            _mm512_storeu_ps(out + i, samples(T, k, t));
            acc = _mm512_add_epi32(acc, step);
        }
        a += static_cast<uint32_t>(i) * d;
    }
    for (; i < count; ++i, a += d)
        out[i] = samples(T, wavetable::AccumulatorPosition(a));
    return wavetable::AccumulatorToPhase(a);
}

}  // namespace

DSP_AVX512 void InterpolateWavetableLinearAvx512(const Wavetable* table, float* out, const float* phase, int count)
{
    const int i = LookupBlocks(table, out, phase, count, LinearSamples{});
    InterpolateWavetableLinearAvx2(table, out + i, phase + i, count - i);
}

DSP_AVX512 void InterpolateWavetableCubicAvx512(const Wavetable* table, float* out, const float* phase, int count)
{
    const int i = LookupBlocks(table, out, phase, count, CubicSamples{});
    InterpolateWavetableCubicAvx2(table, out + i, phase + i, count - i);
}

DSP_AVX512 double PhaseRampAvx512(float* out, double start, double increment, int count)
{
    uint32_t a = wavetable::PhaseToAccumulator(start);
    const uint32_t d = wavetable::PhaseToAccumulator(increment);
    int i = 0;
    if (count >= 16) {
        // Four runs of 16 per step: lanes at a + j·d, a + (16 + j)·d, ...; then runs of 16.
        const __m512i step16 = _mm512_set1_epi32(static_cast<int32_t>(16 * d));
        const __m512i step64 = _mm512_set1_epi32(static_cast<int32_t>(64 * d));
        __m512i acc0 = RampRun(a, d);
        __m512i acc1 = _mm512_add_epi32(acc0, step16);
        __m512i acc2 = _mm512_add_epi32(acc1, step16);
        __m512i acc3 = _mm512_add_epi32(acc2, step16);
        for (; i + 64 <= count; i += 64) {
            StoreRampPhases16(out + i, acc0);
            StoreRampPhases16(out + i + 16, acc1);
            StoreRampPhases16(out + i + 32, acc2);
            StoreRampPhases16(out + i + 48, acc3);
            acc0 = _mm512_add_epi32(acc0, step64);
            acc1 = _mm512_add_epi32(acc1, step64);
            acc2 = _mm512_add_epi32(acc2, step64);
            acc3 = _mm512_add_epi32(acc3, step64);
        }
        for (; i + 16 <= count; i += 16) {
            StoreRampPhases16(out + i, acc0);
            acc0 = _mm512_add_epi32(acc0, step16);
        }
        a += static_cast<uint32_t>(i) * d;
    }
    for (; i < count; ++i) {
        out[i] = static_cast<float>(wavetable::AccumulatorToPhase(a));
        a += d;
    }
    return wavetable::AccumulatorToRampPhase(a);
}

DSP_AVX512 double OscillateLinearAvx512(const Wavetable* table, float* out, double start, double increment, int count)
{
    return Oscillate(table, out, start, increment, count, LinearSamples{});
}

DSP_AVX512 double OscillateCubicAvx512(const Wavetable* table, float* out, double start, double increment, int count)
{
    return Oscillate(table, out, start, increment, count, CubicSamples{});
}
