// The baseline forms of the lookups and the oscillators (SSE2, nothing fused) and their cells.
//
// The groups convert their positions with the SSE2 instructions and load the entries one by
// one; the arithmetic is that of the scalar rules in dsp/Wavetable.h, which rounds exactly as
// the vector lanes do.

#include "dsp/OscillatorKernels.h"

#include <emmintrin.h>

#include <cstdint>

namespace {

using wavetable::CubicPlain;
using wavetable::LinearPlain;
constexpr auto Wrap = wavetable::WrappedEntry;

// The samples of the lookups and the oscillators at entry k: wrapped neighbours in a group,
// the guards one by one (k is then a base entry, 0 .. 8191).
float LinearSample(const float* T, int32_t k, float t, bool group)
{
    return group ? LinearPlain(T[Wrap(k, 0)], T[Wrap(k, 1)], t) : LinearPlain(T[k], T[k + 1], t);
}

float CubicSample(const float* T, int32_t k, float t, bool group)
{
    if (group)
        return CubicPlain(T[Wrap(k, -1)], T[Wrap(k, 0)], T[Wrap(k, 1)], T[Wrap(k, 2)], t);
    return CubicPlain(T[k - 1], T[k], T[k + 1], T[k + 2], t);
}

// A lookup: groups of 4 with the block rule (converted by the SSE2 instructions), the last
// count mod 4 samples with the element rule.
template <typename Sample>
void Lookup(const Wavetable* table, float* out, const float* phase, int count, Sample sample)
{
    const float* T = table->entries;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128 v = _mm_mul_ps(_mm_loadu_ps(phase + i), _mm_set1_ps(static_cast<float>(wavetable::Size)));
        const __m128i k = _mm_cvttps_epi32(v);
        alignas(16) int32_t index[4];
        alignas(16) float fraction[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(index), k);
        _mm_store_ps(fraction, _mm_sub_ps(v, _mm_cvtepi32_ps(k)));
        for (int n = 0; n < 4; ++n)
            out[i + n] = sample(T, index[n], fraction[n], true);
    }
    for (; i < count; ++i) {
        const wavetable::Position p = wavetable::ElementPosition(phase[i]);
        out[i] = sample(T, p.index, p.fraction, false);
    }
}

// Steps the accumulator over count samples, Group per pass while that many remain, then one by
// one: sample(T, entry, fraction, inGroup). Returns the exact phase of the final accumulator.
template <int Group, typename Sample>
double Oscillate(const Wavetable* table, float* out, double start, double increment, int count, Sample sample)
{
    const float* T = table->entries;
    uint32_t a = wavetable::PhaseToAccumulator(start);
    const uint32_t d = wavetable::PhaseToAccumulator(increment);
    int i = 0;
    for (; i + Group <= count; i += Group) {
        for (int n = 0; n < Group; ++n, a += d) {
            const wavetable::Position p = wavetable::AccumulatorPosition(a);
            out[i + n] = sample(T, p.index, p.fraction, true);
        }
    }
    for (; i < count; ++i, a += d) {
        const wavetable::Position p = wavetable::AccumulatorPosition(a);
        out[i] = sample(T, p.index, p.fraction, false);
    }
    return wavetable::AccumulatorToPhase(a);
}

}  // namespace

void InterpolateWavetableLinearBaseline(const Wavetable* table, float* out, const float* phase, int count)
{
    Lookup(table, out, phase, count, LinearSample);
}

void InterpolateWavetableCubicBaseline(const Wavetable* table, float* out, const float* phase, int count)
{
    Lookup(table, out, phase, count, CubicSample);
}

double PhaseRampBaseline(float* out, double start, double increment, int count)
{
    uint32_t a = wavetable::PhaseToAccumulator(start);
    const uint32_t d = wavetable::PhaseToAccumulator(increment);
    int i = 0;
    if (count >= 4) {
        // Lanes a, a + d, a + 2d, a + 3d; an unsigned value is its signed one flipped in bit 31
        // plus 2^31, exact in double.
        const __m128i flip = _mm_set1_epi32(INT32_MIN);
        const __m128d half = _mm_set1_pd(2147483648.0);
        const __m128d factor = _mm_set1_pd(wavetable::AccumulatorToPhaseFactor);
        const __m128i step = _mm_set1_epi32(static_cast<int32_t>(4 * d));
        __m128i acc = _mm_add_epi32(
            _mm_set1_epi32(static_cast<int32_t>(a)),
            _mm_setr_epi32(0, static_cast<int32_t>(d), static_cast<int32_t>(2 * d), static_cast<int32_t>(3 * d)));
        for (; i + 4 <= count; i += 4) {
            const __m128i s = _mm_xor_si128(acc, flip);
            const __m128d lo = _mm_mul_pd(_mm_add_pd(_mm_cvtepi32_pd(s), half), factor);
            const __m128d hi = _mm_mul_pd(_mm_add_pd(_mm_cvtepi32_pd(_mm_srli_si128(s, 8)), half), factor);
            _mm_storeu_ps(out + i, _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi)));
            acc = _mm_add_epi32(acc, step);
        }
        a += static_cast<uint32_t>(i) * d;
    }
    for (; i < count; ++i) {
        out[i] = static_cast<float>(wavetable::AccumulatorToPhase(a));
        a += d;
    }
    return wavetable::AccumulatorToRampPhase(a);
}

double OscillateLinearBaseline(const Wavetable* table, float* out, double start, double increment, int count)
{
    // Two samples per pass, every one reading the guard T[k + 1].
    return Oscillate<2>(table, out, start, increment, count,
                        [](const float* T, int32_t k, float t, bool) { return LinearSample(T, k, t, false); });
}

double OscillateCubicBaseline(const Wavetable* table, float* out, double start, double increment, int count)
{
    // Groups of 4 with wrapped neighbours, the rest from the guards.
    return Oscillate<4>(table, out, start, increment, count, CubicSample);
}

DSP_KERNEL_CELL(InterpolateWavetableLinear);
DSP_KERNEL_CELL(InterpolateWavetableCubic);
DSP_KERNEL_CELL(PhaseRamp);
DSP_KERNEL_CELL(OscillateLinear);
DSP_KERNEL_CELL(OscillateCubic);
