// The AVX2 forms of the lookups and the oscillators. Groups gather their entries with wrapped
// indices and compute exactly the baseline's operations (nothing fused), so their samples equal
// the baseline's; the one-by-one samples read the guards and fuse (wavetable::LinearFused,
// wavetable::CubicFused).

#include <immintrin.h>

#include <cstdint>

#include "dsp/KernelTarget.h"
#include "dsp/OscillatorKernels.h"

namespace {

using wavetable::CubicFused;
using wavetable::LinearFused;
constexpr auto Wrap = wavetable::WrappedEntry;

// The plain interpolations on 8 and 4 lanes, in the order of wavetable::LinearPlain and
// wavetable::CubicPlain.
DSP_AVX2 inline __m256 LinearPlain8(__m256 cur, __m256 next, __m256 t)
{
    return _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(next, cur), t), cur);
}

DSP_AVX2 inline __m128 LinearPlain4(__m128 cur, __m128 next, __m128 t)
{
    return _mm_add_ps(_mm_mul_ps(_mm_sub_ps(next, cur), t), cur);
}

DSP_AVX2 inline __m256 CubicPlain8(__m256 prev, __m256 cur, __m256 next, __m256 next2, __m256 t)
{
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 a3 = _mm256_mul_ps(
        _mm256_add_ps(_mm256_sub_ps(_mm256_mul_ps(_mm256_sub_ps(cur, next), _mm256_set1_ps(3.0f)), prev), next2), half);
    const __m256 a2 =
        _mm256_sub_ps(_mm256_add_ps(_mm256_add_ps(next, next), prev),
                      _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(cur, _mm256_set1_ps(5.0f)), next2), half));
    const __m256 a1 = _mm256_mul_ps(_mm256_sub_ps(next, prev), half);
    const __m256 t2 = _mm256_mul_ps(t, t);
    return _mm256_add_ps(cur,
                         _mm256_add_ps(_mm256_mul_ps(t, a1),
                                       _mm256_add_ps(_mm256_mul_ps(t2, a2), _mm256_mul_ps(t, _mm256_mul_ps(t2, a3)))));
}

DSP_AVX2 inline __m128 CubicPlain4(__m128 prev, __m128 cur, __m128 next, __m128 next2, __m128 t)
{
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 a3 =
        _mm_mul_ps(_mm_add_ps(_mm_sub_ps(_mm_mul_ps(_mm_sub_ps(cur, next), _mm_set1_ps(3.0f)), prev), next2), half);
    const __m128 a2 = _mm_sub_ps(_mm_add_ps(_mm_add_ps(next, next), prev),
                                 _mm_mul_ps(_mm_add_ps(_mm_mul_ps(cur, _mm_set1_ps(5.0f)), next2), half));
    const __m128 a1 = _mm_mul_ps(_mm_sub_ps(next, prev), half);
    const __m128 t2 = _mm_mul_ps(t, t);
    return _mm_add_ps(cur,
                      _mm_add_ps(_mm_mul_ps(t, a1), _mm_add_ps(_mm_mul_ps(t2, a2), _mm_mul_ps(t, _mm_mul_ps(t2, a3)))));
}

// The entries (k + offset) AND 8191 of 8 or 4 lanes, for each offset of the list. The lanes'
// indices are stored once and the entries loaded one by one: on the machines measured, that
// beats the gather instruction several times over, for the very same entries.
template <int... Offsets>
struct Entries8 {
    __m256 lanes[sizeof...(Offsets)];
    DSP_AVX2 Entries8(const float* T, __m256i k)
    {
        alignas(32) int32_t j[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(j), k);
        int o = 0;
        ((lanes[o++] = _mm256_setr_ps(T[Wrap(j[0], Offsets)], T[Wrap(j[1], Offsets)], T[Wrap(j[2], Offsets)],
                                      T[Wrap(j[3], Offsets)], T[Wrap(j[4], Offsets)], T[Wrap(j[5], Offsets)],
                                      T[Wrap(j[6], Offsets)], T[Wrap(j[7], Offsets)])),
         ...);
    }
};

template <int... Offsets>
struct Entries4 {
    __m128 lanes[sizeof...(Offsets)];
    DSP_AVX2 Entries4(const float* T, __m128i k)
    {
        alignas(16) int32_t j[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(j), k);
        int o = 0;
        ((lanes[o++] = _mm_setr_ps(T[Wrap(j[0], Offsets)], T[Wrap(j[1], Offsets)], T[Wrap(j[2], Offsets)],
                                   T[Wrap(j[3], Offsets)])),
         ...);
    }
};

// The position and fraction of 8 accumulators: entry a >> 19, fraction (a AND 0x7FFFF) · 2^-19.
struct AccumulatorLanes {
    __m256i index;
    __m256 fraction;
};

DSP_AVX2 inline AccumulatorLanes AccumulatorPositions(__m256i acc)
{
    return {_mm256_srli_epi32(acc, 19),
            _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(acc, _mm256_set1_epi32(0x7FFFF))),
                          _mm256_set1_ps(wavetable::FractionScale))};
}

// Lanes a, a + d, .., a + 7d.
DSP_AVX2 inline __m256i AccumulatorRun(uint32_t a, uint32_t d)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(a)),
                            _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int32_t>(d))));
}

// Stores the phases of 8 accumulators held in the lane order 0, 1, 4, 5, 2, 3, 6, 7. Each
// unsigned value a under the high word of 2^52 is the double 2^52 + a; one fused multiply-add
// with the factor F less 2^52 · F (2^20 + 2^-12, exact) gives a · F rounded once, the same
// double as the conversion and the product.
DSP_AVX2 inline void StoreRampPhases(float* out, __m256i acc)
{
    const __m256i high = _mm256_set1_epi32(0x43300000);
    const __m256d factor = _mm256_set1_pd(wavetable::AccumulatorToPhaseFactor);
    const __m256d offset = _mm256_set1_pd(1048576.000244140625);
    const __m256d lo = _mm256_castsi256_pd(_mm256_unpacklo_epi32(acc, high));
    const __m256d hi = _mm256_castsi256_pd(_mm256_unpackhi_epi32(acc, high));
    _mm_storeu_ps(out, _mm256_cvtpd_ps(_mm256_fmsub_pd(lo, factor, offset)));
    _mm_storeu_ps(out + 4, _mm256_cvtpd_ps(_mm256_fmsub_pd(hi, factor, offset)));
}

// The samples of both lookups and both oscillators: 8 or 4 lanes at entries k with wrapped
// neighbours, plain; one sample at a base entry, from the guards, fused.
struct LinearSamples {
    DSP_AVX2 __m256 operator()(const float* T, __m256i k, __m256 t) const
    {
        const Entries8<0, 1> e(T, k);
        return LinearPlain8(e.lanes[0], e.lanes[1], t);
    }
    DSP_AVX2 __m128 operator()(const float* T, __m128i k, __m128 t) const
    {
        const Entries4<0, 1> e(T, k);
        return LinearPlain4(e.lanes[0], e.lanes[1], t);
    }
    DSP_AVX2 float operator()(const float* T, wavetable::Position p) const
    {
        return LinearFused(T[p.index], T[p.index + 1], p.fraction);
    }
};

// Whether every lane's k lies in 1 .. 8189, where the four entries k - 1 .. k + 2 need no
// wrapping and lie side by side in the table.
DSP_AVX2 inline bool NeighboursUnwrapped(__m256i k)
{
    const __m256i below = _mm256_sub_epi32(k, _mm256_set1_epi32(1));
    const __m256i within = _mm256_cmpeq_epi32(_mm256_min_epu32(below, _mm256_set1_epi32(wavetable::Size - 4)), below);
    return _mm256_movemask_epi8(within) == -1;
}

// The entries k - 1 .. k + 2 of 8 lanes whose neighbours need no wrapping: one load of four
// entries per lane, transposed. The very entries Entries8<-1, 0, 1, 2> reads.
struct Neighbours8 {
    __m256 lanes[4];
    DSP_AVX2 Neighbours8(const float* T, __m256i k)
    {
        alignas(32) int32_t j[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(j), k);
        // Row r holds lane r in its low half and lane r + 4 in its high half.
        __m256 row[4];
        for (int r = 0; r < 4; ++r)
            row[r] = _mm256_set_m128(_mm_loadu_ps(T + j[r + 4] - 1), _mm_loadu_ps(T + j[r] - 1));
        const __m256 low01 = _mm256_unpacklo_ps(row[0], row[1]);
        const __m256 high01 = _mm256_unpackhi_ps(row[0], row[1]);
        const __m256 low23 = _mm256_unpacklo_ps(row[2], row[3]);
        const __m256 high23 = _mm256_unpackhi_ps(row[2], row[3]);
        lanes[0] = _mm256_shuffle_ps(low01, low23, 0x44);
        lanes[1] = _mm256_shuffle_ps(low01, low23, 0xEE);
        lanes[2] = _mm256_shuffle_ps(high01, high23, 0x44);
        lanes[3] = _mm256_shuffle_ps(high01, high23, 0xEE);
    }
};

struct CubicSamples {
    DSP_AVX2 __m256 operator()(const float* T, __m256i k, __m256 t) const
    {
        if (NeighboursUnwrapped(k)) {
            const Neighbours8 e(T, k);
            return CubicPlain8(e.lanes[0], e.lanes[1], e.lanes[2], e.lanes[3], t);
        }
        const Entries8<-1, 0, 1, 2> e(T, k);
        return CubicPlain8(e.lanes[0], e.lanes[1], e.lanes[2], e.lanes[3], t);
    }
    DSP_AVX2 __m128 operator()(const float* T, __m128i k, __m128 t) const
    {
        const Entries4<-1, 0, 1, 2> e(T, k);
        return CubicPlain4(e.lanes[0], e.lanes[1], e.lanes[2], e.lanes[3], t);
    }
    DSP_AVX2 float operator()(const float* T, wavetable::Position p) const
    {
        const int32_t j = p.index;
        return CubicFused(T[j - 1], T[j], T[j + 1], T[j + 2], p.fraction);
    }
};

// A lookup: groups of 8, then one of 4, with the block rule (v = phase · 8192, k = trunc(v),
// fraction v − k); the last count mod 4 samples with the element rule.
template <typename Samples>
DSP_AVX2 inline void Lookup(const Wavetable* table, float* out, const float* phase, int count, Samples samples)
{
    const float* T = table->entries;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256 v = _mm256_mul_ps(_mm256_loadu_ps(phase + i), _mm256_set1_ps(static_cast<float>(wavetable::Size)));
        const __m256i k = _mm256_cvttps_epi32(v);
        _mm256_storeu_ps(out + i, samples(T, k, _mm256_sub_ps(v, _mm256_cvtepi32_ps(k))));
    }
    if (i + 4 <= count) {
        const __m128 v = _mm_mul_ps(_mm_loadu_ps(phase + i), _mm_set1_ps(static_cast<float>(wavetable::Size)));
        const __m128i k = _mm_cvttps_epi32(v);
        _mm_storeu_ps(out + i, samples(T, k, _mm_sub_ps(v, _mm_cvtepi32_ps(k))));
        i += 4;
    }
    for (; i < count; ++i)
        out[i] = samples(T, wavetable::ElementPosition(phase[i]));
}

// Groups of 8 while that many remain (lane j at a + j·d, each group advancing by 8·d), then
// one by one. Returns the exact phase of the final accumulator.
template <typename Samples>
DSP_AVX2 inline double Oscillate(const Wavetable* table, float* out, double start, double increment, int count,
                                 Samples samples)
{
    const float* T = table->entries;
    uint32_t a = wavetable::PhaseToAccumulator(start);
    const uint32_t d = wavetable::PhaseToAccumulator(increment);
    int i = 0;
    if (count >= 8) {
        const __m256i step = _mm256_set1_epi32(static_cast<int32_t>(8 * d));
        __m256i acc = AccumulatorRun(a, d);
        for (; i + 8 <= count; i += 8) {
            const AccumulatorLanes p = AccumulatorPositions(acc);
            _mm256_storeu_ps(out + i, samples(T, p.index, p.fraction));
            acc = _mm256_add_epi32(acc, step);
        }
        a += static_cast<uint32_t>(i) * d;
    }
    for (; i < count; ++i, a += d)
        out[i] = samples(T, wavetable::AccumulatorPosition(a));
    return wavetable::AccumulatorToPhase(a);
}

}  // namespace

DSP_AVX2 void InterpolateWavetableLinearAvx2(const Wavetable* table, float* out, const float* phase, int count)
{
    Lookup(table, out, phase, count, LinearSamples{});
}

DSP_AVX2 void InterpolateWavetableCubicAvx2(const Wavetable* table, float* out, const float* phase, int count)
{
    Lookup(table, out, phase, count, CubicSamples{});
}

DSP_AVX2 double PhaseRampAvx2(float* out, double start, double increment, int count)
{
    uint32_t a = wavetable::PhaseToAccumulator(start);
    const uint32_t d = wavetable::PhaseToAccumulator(increment);
    int i = 0;
    if (count >= 8) {
        // Four runs of 8 per step, each run's lanes in the order 0, 1, 4, 5, 2, 3, 6, 7 so that
        // the two interleaves give lanes 0 to 3 and 4 to 7 in order.
        const __m256i order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
        const __m256i step8 = _mm256_set1_epi32(static_cast<int32_t>(8 * d));
        const __m256i step32 = _mm256_set1_epi32(static_cast<int32_t>(32 * d));
        __m256i acc0 = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(a)),
                                        _mm256_mullo_epi32(order, _mm256_set1_epi32(static_cast<int32_t>(d))));
        __m256i acc1 = _mm256_add_epi32(acc0, step8);
        __m256i acc2 = _mm256_add_epi32(acc1, step8);
        __m256i acc3 = _mm256_add_epi32(acc2, step8);
        for (; i + 32 <= count; i += 32) {
            StoreRampPhases(out + i, acc0);
            StoreRampPhases(out + i + 8, acc1);
            StoreRampPhases(out + i + 16, acc2);
            StoreRampPhases(out + i + 24, acc3);
            acc0 = _mm256_add_epi32(acc0, step32);
            acc1 = _mm256_add_epi32(acc1, step32);
            acc2 = _mm256_add_epi32(acc2, step32);
            acc3 = _mm256_add_epi32(acc3, step32);
        }
        for (; i + 8 <= count; i += 8) {
            StoreRampPhases(out + i, acc0);
            acc0 = _mm256_add_epi32(acc0, step8);
        }
        a += static_cast<uint32_t>(i) * d;
    }
    for (; i < count; ++i) {
        out[i] = static_cast<float>(wavetable::AccumulatorToPhase(a));
        a += d;
    }
    return wavetable::AccumulatorToRampPhase(a);
}

DSP_AVX2 double OscillateLinearAvx2(const Wavetable* table, float* out, double start, double increment, int count)
{
    return Oscillate(table, out, start, increment, count, LinearSamples{});
}

DSP_AVX2 double OscillateCubicAvx2(const Wavetable* table, float* out, double start, double increment, int count)
{
    return Oscillate(table, out, start, increment, count, CubicSamples{});
}
