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

constexpr auto Wrap = wavetable::WrappedEntry;

// 16 floats from two halves of 8.
DSP_AVX512 inline __m512 Joined(__m256 low, __m256 high)
{
    return _mm512_castpd_ps(
        _mm512_insertf64x4(_mm512_castps_pd(_mm512_castps256_ps512(low)), _mm256_castps_pd(high), 1));
}

// The indices of 16 lanes, stored as two halves of 8 for the loads of single indices that
// follow: those take the halves' values straight from the stores, where one 64-byte store made
// them wait.
DSP_AVX512 inline void StoreIndices(int32_t* j, __m512i k)
{
    _mm256_store_si256(reinterpret_cast<__m256i*>(j), _mm512_castsi512_si256(k));
    _mm256_store_si256(reinterpret_cast<__m256i*>(j + 8), _mm512_extracti64x4_epi64(k, 1));
}

// The entries (k + offset) AND 8191 of 16 lanes, for each offset of the list. The lanes' indices
// are stored once and the entries loaded one by one into the registers, as the AVX2 form does:
// on the machine measured (AVX-512) that beat the 16-lane gather instruction by 20 to 50 % for
// the very same entries. Blocks whose entries need no wrapping read them side by side (Pairs16,
// Neighbours16).
template <int... Offsets>
struct Entries16 {
    __m512 lanes[sizeof...(Offsets)];
    DSP_AVX512 Entries16(const float* T, __m512i k)
    {
        alignas(64) int32_t j[16];
        StoreIndices(j, k);
        int o = 0;
        ((lanes[o++] = Joined(_mm256_setr_ps(T[Wrap(j[0], Offsets)], T[Wrap(j[1], Offsets)], T[Wrap(j[2], Offsets)],
                                             T[Wrap(j[3], Offsets)], T[Wrap(j[4], Offsets)], T[Wrap(j[5], Offsets)],
                                             T[Wrap(j[6], Offsets)], T[Wrap(j[7], Offsets)]),
                              _mm256_setr_ps(T[Wrap(j[8], Offsets)], T[Wrap(j[9], Offsets)], T[Wrap(j[10], Offsets)],
                                             T[Wrap(j[11], Offsets)], T[Wrap(j[12], Offsets)], T[Wrap(j[13], Offsets)],
                                             T[Wrap(j[14], Offsets)], T[Wrap(j[15], Offsets)]))),
         ...);
    }
};

// Whether every lane's k lies in first .. last, as unsigned comparisons of k − first.
DSP_AVX512 inline bool AllWithin(__m512i k, int first, int last)
{
    return _mm512_cmple_epu32_mask(_mm512_sub_epi32(k, _mm512_set1_epi32(first)), _mm512_set1_epi32(last - first)) ==
           0xFFFF;
}

// The entries k and k + 1 of 16 lanes whose k lies in 0 .. 8190 (no wrapping): one 8-byte load
// per lane, the pairs split by two permutes. The very entries Entries16<0, 1> reads.
struct Pairs16 {
    __m512 cur, next;
    DSP_AVX512 Pairs16(const float* T, __m512i k)
    {
        alignas(64) int32_t j[16];
        StoreIndices(j, k);
        auto pair = [T](int32_t e) DSP_AVX512 {
            double d;
            __builtin_memcpy(&d, T + e, sizeof d);
            return d;
        };
        const __m512 low = _mm512_castpd_ps(_mm512_setr_pd(pair(j[0]), pair(j[1]), pair(j[2]), pair(j[3]), pair(j[4]),
                                                           pair(j[5]), pair(j[6]), pair(j[7])));
        const __m512 high = _mm512_castpd_ps(_mm512_setr_pd(pair(j[8]), pair(j[9]), pair(j[10]), pair(j[11]),
                                                            pair(j[12]), pair(j[13]), pair(j[14]), pair(j[15])));
        const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
        cur = _mm512_permutex2var_ps(low, even, high);
        next = _mm512_permutex2var_ps(low, _mm512_add_epi32(even, _mm512_set1_epi32(1)), high);
    }
};

// The entries k − 1 .. k + 2 of 16 lanes whose k lies in 1 .. 8189 (no wrapping): one load of
// four entries per lane, transposed. The very entries Entries16<-1, 0, 1, 2> reads.
struct Neighbours16 {
    __m512 lanes[4];
    DSP_AVX512 Neighbours16(const float* T, __m512i k)
    {
        alignas(64) int32_t j[16];
        StoreIndices(j, k);
        // Row r holds lanes r, r + 4, r + 8 and r + 12 in its four 128-bit parts, each put in
        // place by a masked broadcast from memory (a load, no shuffle).
        __m512 row[4];
        for (int r = 0; r < 4; ++r) {
            __m512 v = _mm512_broadcast_f32x4(_mm_loadu_ps(T + j[r] - 1));
            v = _mm512_mask_broadcast_f32x4(v, 0x00F0, _mm_loadu_ps(T + j[r + 4] - 1));
            v = _mm512_mask_broadcast_f32x4(v, 0x0F00, _mm_loadu_ps(T + j[r + 8] - 1));
            row[r] = _mm512_mask_broadcast_f32x4(v, 0xF000, _mm_loadu_ps(T + j[r + 12] - 1));
        }
        const __m512 low01 = _mm512_unpacklo_ps(row[0], row[1]);
        const __m512 high01 = _mm512_unpackhi_ps(row[0], row[1]);
        const __m512 low23 = _mm512_unpacklo_ps(row[2], row[3]);
        const __m512 high23 = _mm512_unpackhi_ps(row[2], row[3]);
        lanes[0] = _mm512_shuffle_ps(low01, low23, 0x44);
        lanes[1] = _mm512_shuffle_ps(low01, low23, 0xEE);
        lanes[2] = _mm512_shuffle_ps(high01, high23, 0x44);
        lanes[3] = _mm512_shuffle_ps(high01, high23, 0xEE);
    }
};

// The plain interpolations, in the order of wavetable::LinearPlain and wavetable::CubicPlain.
DSP_AVX512 inline __m512 LinearPlain16(__m512 cur, __m512 next, __m512 t)
{
    return _mm512_add_ps(_mm512_mul_ps(_mm512_sub_ps(next, cur), t), cur);
}

DSP_AVX512 inline __m512 LinearPlain16(const float* T, __m512i k, __m512 t)
{
    if (AllWithin(k, 0, wavetable::Size - 2)) {
        const Pairs16 e(T, k);
        return LinearPlain16(e.cur, e.next, t);
    }
    const Entries16<0, 1> e(T, k);
    return LinearPlain16(e.lanes[0], e.lanes[1], t);
}

DSP_AVX512 inline __m512 CubicPlain16(__m512 prev, __m512 cur, __m512 next, __m512 next2, __m512 t)
{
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

DSP_AVX512 inline __m512 CubicPlain16(const float* T, __m512i k, __m512 t)
{
    if (AllWithin(k, 1, wavetable::Size - 3)) {
        const Neighbours16 e(T, k);
        return CubicPlain16(e.lanes[0], e.lanes[1], e.lanes[2], e.lanes[3], t);
    }
    const Entries16<-1, 0, 1, 2> e(T, k);
    return CubicPlain16(e.lanes[0], e.lanes[1], e.lanes[2], e.lanes[3], t);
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
    const __m512 size = _mm512_set1_ps(static_cast<float>(wavetable::Size));
    int i = 0;
    // Two blocks a step, both read before either is written (out may be phase).
    for (; i + 32 <= count; i += 32) {
        const __m512 v0 = _mm512_mul_ps(_mm512_loadu_ps(phase + i), size);
        const __m512 v1 = _mm512_mul_ps(_mm512_loadu_ps(phase + i + 16), size);
        const __m512i k0 = _mm512_cvttps_epi32(v0), k1 = _mm512_cvttps_epi32(v1);
        const __m512 s0 = samples(T, k0, _mm512_sub_ps(v0, _mm512_cvtepi32_ps(k0)));
        const __m512 s1 = samples(T, k1, _mm512_sub_ps(v1, _mm512_cvtepi32_ps(k1)));
        _mm512_storeu_ps(out + i, s0);
        _mm512_storeu_ps(out + i + 16, s1);
    }
    for (; i + 16 <= count; i += 16) {
        const __m512 v = _mm512_mul_ps(_mm512_loadu_ps(phase + i), size);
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
