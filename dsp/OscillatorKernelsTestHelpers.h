#pragma once
// Models of the lookups and the oscillators, written from their contracts: each gives one form's
// values bit for bit (which samples are group samples with wrapped entries, which take the
// guards, which fuse), and the test tables: a periodic sine and an edge-hold ramp of exactly
// 8195 floats. Tests and fuzz targets compare the forms with them.

#include <cmath>
#include <cstdint>

#include "dsp/Wavetable.h"

namespace oscmodel {

enum class Form { Baseline, Avx2, Avx512 };

// Fills the 8195 floats of storage (entry −1 first) with one cycle of a sine and periodic guards.
inline void FillSineTable(float* storage)
{
    float* entries = storage + 1;
    for (int k = 0; k < wavetable::Size; ++k)
        entries[k] = static_cast<float>(std::sin(6.283185307179586 * k / wavetable::Size));
    wavetable::SetPeriodicGuards(entries);
}

// A rising ramp from −1 to 1 with edge-hold guards.
inline void FillRampTable(float* storage)
{
    float* entries = storage + 1;
    for (int k = 0; k < wavetable::Size; ++k)
        entries[k] = static_cast<float>(-1.0 + 2.0 * k / (wavetable::Size - 1));
    wavetable::SetEdgeHoldGuards(entries);
}

inline float Interpolate(const float* T, int32_t k, float t, bool cubic, bool wrapped, bool fused)
{
    using wavetable::WrappedEntry;
    const float prev = wrapped ? T[WrappedEntry(k, -1)] : T[k - 1];
    const float cur = T[WrappedEntry(k, 0)];
    const float next = wrapped ? T[WrappedEntry(k, 1)] : T[k + 1];
    const float next2 = wrapped ? T[WrappedEntry(k, 2)] : T[k + 2];
    if (cubic)
        return fused ? wavetable::CubicFused(prev, cur, next, next2, t)
                     : wavetable::CubicPlain(prev, cur, next, next2, t);
    return fused ? wavetable::LinearFused(cur, next, t) : wavetable::LinearPlain(cur, next, t);
}

// Both lookups: groups of 4 from the start with the block rule, plain; the last count mod 4
// samples with the element rule, fused in the AVX2 and AVX-512 forms.
inline void Lookup(Form form, bool cubic, const Wavetable* table, float* out, const float* phase, int count)
{
    const int groupEnd = count - count % 4;
    for (int i = 0; i < count; ++i) {
        if (i < groupEnd) {
            const wavetable::Position p = wavetable::BlockPosition(phase[i]);
            out[i] = Interpolate(table->entries, p.index, p.fraction, cubic, true, false);
        } else {
            const wavetable::Position p = wavetable::ElementPosition(phase[i]);
            out[i] = Interpolate(table->entries, p.index, p.fraction, cubic, false, form != Form::Baseline);
        }
    }
}

inline double PhaseRamp(float* out, double start, double increment, int count)
{
    uint32_t a = wavetable::PhaseToAccumulator(start);
    const uint32_t d = wavetable::PhaseToAccumulator(increment);
    for (int i = 0; i < count; ++i, a += d)
        out[i] = static_cast<float>(wavetable::AccumulatorToPhase(a));
    return wavetable::AccumulatorToRampPhase(a);
}

// The oscillators: the baseline linear one reads the guard for every sample; the baseline cubic
// one takes groups of 4 with wrapped neighbours; the AVX2 forms groups of 8, the AVX-512 forms
// groups of 16, and their one-by-one samples fuse.
inline double Oscillate(Form form, bool cubic, const Wavetable* table, float* out, double start, double increment,
                        int count)
{
    const int group = form == Form::Avx512 ? 16 : form == Form::Avx2 ? 8 : (cubic ? 4 : 1);
    const int groupEnd = group == 1 ? 0 : count - count % group;
    uint32_t a = wavetable::PhaseToAccumulator(start);
    const uint32_t d = wavetable::PhaseToAccumulator(increment);
    for (int i = 0; i < count; ++i, a += d) {
        const wavetable::Position p = wavetable::AccumulatorPosition(a);
        const bool inGroup = i < groupEnd;
        out[i] = Interpolate(table->entries, p.index, p.fraction, cubic, inGroup, !inGroup && form != Form::Baseline);
    }
    return wavetable::AccumulatorToPhase(a);
}

}  // namespace oscmodel
