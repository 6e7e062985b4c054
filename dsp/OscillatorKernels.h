#pragma once
// The wavetable lookups and the phase-accumulator oscillators (dsp/Wavetable.h gives the table
// and its rules). Call them through their cells; the first call chooses the baseline form
// (SSE2, never fused) below instruction-set level 8, the AVX2 form at 8 and the AVX-512 form
// above 8. The AVX-512 lookups and PhaseRamp give the AVX2 forms' values; the AVX-512
// oscillators take groups of 16, so their one-by-one fused samples are the last count mod 16.
//
// Rules of all five:
// - A count of 0 or less writes nothing. The lookups may run in place (out == phase: each
//   sample's phase is read before its value is written); no other overlap is supported.
// - They keep no state, allocate nothing and read the table only; the table must not be
//   rebuilt during a call.

#include "dsp/KernelSelect.h"
#include "dsp/Wavetable.h"

// out[i] = the table at phase[i], linear interpolation. Groups of 4 (baseline) or 8 then 4
// (AVX2) take the block rule and (b − a) · f + a; the last count mod 4 samples take the element
// rule, in the AVX2 form fused: fma(f, b − a, a). Group samples are the same in both forms.
DSP_AVX512_KERNEL(InterpolateWavetableLinear, Standard, void, const Wavetable* table, float* out, const float* phase,
                  int count);
// The same with Catmull-Rom through entries k − 1 .. k + 2 (wavetable::CubicPlain; the AVX2
// one-by-one samples wavetable::CubicFused).
DSP_AVX512_KERNEL(InterpolateWavetableCubic, Standard, void, const Wavetable* table, float* out, const float* phase,
                  int count);

// out[i] = accumulator A(i) = a + i · d (mod 2^32) as a phase, rounded to float, with a and d
// the start and the increment in accumulator units; returns the phase of A(count) rounded to
// float precision (wavetable::AccumulatorToRampPhase). Both forms give the same values.
DSP_AVX512_KERNEL(PhaseRamp, Standard, double, float* out, double start, double increment, int count);

// out[i] = the table at accumulator A(i), linear interpolation; returns the exact phase of
// A(count). The baseline form reads the guard T[k + 1] for every sample; the AVX2 form takes
// groups of 8 with T[(k + 1) AND 8191] and the last count mod 8 samples with the guard, fused.
DSP_AVX512_KERNEL(OscillateLinear, Standard, double, const Wavetable* table, float* out, double start, double increment,
                  int count);
// The same with Catmull-Rom: baseline groups of 4 (AVX2 groups of 8) with wrapped neighbours,
// the rest one by one from the guards (fused in the AVX2 form).
DSP_AVX512_KERNEL(OscillateCubic, Standard, double, const Wavetable* table, float* out, double start, double increment,
                  int count);
