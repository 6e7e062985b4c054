#pragma once
// The shape kernels of shape types 1 to 8 (cells 5 to 12: the cell of shape type t is t + 4).
// Each turns the phases of a block into wave samples controlled by one parameter between 0 and
// 1: a phase step warps every phase into out, the lookup of the cubic flag (dsp/
// OscillatorKernels.h) then runs in place on out, and some kernels finally multiply each sample
// by a factor computed from its unwarped phase. Call them through their cells; the first call
// chooses the baseline form below instruction-set level 8 and the AVX2 form at 8 and above.
//
// Arguments of every kernel: (table, out, phase, param, shift, count, cubic). Sample i has the
// phase phase[i] and the parameter param[i >> shift] (only the low 5 bits of shift count; one
// parameter for the block is a one-element array with shift 30). A count of 0 or less writes
// nothing; out must not overlap phase or param. The kernels keep no state and allocate nothing.
//
// Groups and the rest: the baseline form computes groups of 4 from the start, the AVX2 form
// groups of 8 and then one of 4; the last count mod 4 samples go one by one (the AVX2 form of
// RenderPower with a shifted parameter: the last count mod 8). Where a kernel's group and
// one-by-one formulas differ, or its AVX2 form fuses, the comment says so.
//
// Parameters are applied as they stand: the callers keep them between 0 and 1.

#include "dsp/KernelSelect.h"
#include "dsp/Wavetable.h"

#define DSP_SHAPE_KERNEL(Name)                                                                                         \
    DSP_KERNEL(Name, Standard, void, const Wavetable* table, float* out, const float* phase, const float* param,       \
               int shift, int count, bool cubic)

// 1: d = p · 0.98 + 0.01; w = x · 0.5 / d when x ≤ d, else (x − d) · 0.5 / (1 − d) + 0.5 (the
// first half cycle in the fraction d of the period). AVX2: d = fma(p, 0.98, 0.01).
DSP_SHAPE_KERNEL(RenderSkew);
// 2: e = 2^((2p − 1) · 3) and w = x^e when p ≥ 0.5; else e = 2^((1 − 2p) · 3) and
// w = max(1 − (1 − x)^e, 0). Baseline: exp2f and powf per sample. AVX2 groups: e =
// exp(|2p − 1| · 2.0794415) and b^e = exp(e · log b) with the polynomial exponential and
// logarithm; its one-by-one samples take exp2f and powf.
DSP_SHAPE_KERNEL(RenderPower);
// 3: d = p · 0.99 + 0.01; w = x / d, or 0 when x > d (then the sample is the table at phase 0).
// AVX2: d = fma(p, 0.99, 0.01).
DSP_SHAPE_KERNEL(RenderSqueeze);
// 4: w = (p · 15 + 1) · x, the cycle 1 + 15p times per period. AVX2 one by one fused.
DSP_SHAPE_KERNEL(RenderSync);
// 5: RenderSync times a Tukey window of the phase x: a raised cosine (1 − cos 4πx) / 2 rising over
// the first quarter and falling over the last, 1 from 0.25 to 0.75. Groups take the float
// cosine (cosf; AVX2 the vector cosine) of x' · 4π with x' = x, or x − 0.5 from x = 0.5 on;
// one-by-one samples the double cosine.
DSP_SHAPE_KERNEL(RenderSyncTukey);
// 6: RenderSync times the Hann window (1 − cos 2πx) / 2; float cosine in groups, double one by one.
DSP_SHAPE_KERNEL(RenderSyncHann);
// 7: the plain lookup of the phases times sin(2π (p · 15 + 1) x): groups ((p · 15 + 1) · x) ·
// 2π, one by one (p · 15 + 1) · (x · 2π), with sinf (AVX2 groups the vector sine, the rest
// sinf(fma(p, 15, 1) · (x · 2π))).
DSP_SHAPE_KERNEL(RenderRingSine);
// 8: w = x + 15 p x²: groups ((x · 15) · p) · x + x, one by one ((x · x) · 15) · p + x; AVX2
// fused: fma((x · 15) · p, x, x) and fma((x · x) · 15, p, x).
DSP_SHAPE_KERNEL(RenderBend);

#undef DSP_SHAPE_KERNEL

// The phase steps: out[i] = the warped phase of in[i] with the parameter param[(start + i) >>
// shift], 0 ≤ i < count; the context is ignored. PowerPhase is the baseline warp of RenderPower
// (exp2f and powf per sample); the others are the AVX2 warps (groups of 8, one of 4, the rest one
// by one, fused as their kernels say) and run only on processors of level 8 and above.
void PowerPhase(void* context, float* out, const float* in, const float* param, int start, int shift, int count);
void SkewPhase(void* context, float* out, const float* in, const float* param, int start, int shift, int count);
void SqueezePhase(void* context, float* out, const float* in, const float* param, int start, int shift, int count);
void SyncPhase(void* context, float* out, const float* in, const float* param, int start, int shift, int count);
void BendPhase(void* context, float* out, const float* in, const float* param, int start, int shift, int count);
