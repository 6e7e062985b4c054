#pragma once
// The shape kernels of shape types 1 to 29 (cells 5 to 33: the cell of shape type t is t + 4).
// Each turns the phases of a block into wave samples controlled by one parameter between 0 and
// 1. Most warp every phase into out with a phase step and then run the lookup of the cubic flag
// (dsp/OscillatorKernels.h) in place on out; some then multiply each sample by a factor from its
// unwarped phase; the others look the phases up first and shape the samples, or combine them
// with a second reading of the table. Call them through their cells; the first call
// chooses the baseline form below instruction-set level 8 and the AVX2 form at 8 and above
// (the AVX-512 form at 9 where the kernel has one).
//
// Arguments of every kernel: (table, out, phase, param, shift, count, cubic). Sample i has the
// phase phase[i] and the parameter param[i >> shift] (only the low 5 bits of shift count; one
// parameter for the block is a one-element array with shift 30). A count of 0 or less writes
// nothing; out must not overlap phase or param. The kernels keep no state and allocate nothing.
//
// Groups and the rest: the baseline form computes groups of 4 from the start, the AVX2 form
// groups of 8 and then one of 4; the last count mod 4 samples go one by one. The kernels that
// need a second reading of the table (17 and 24 to 27) work through sub-blocks of 256 samples
// with two stack buffers; since 256 is a multiple of 4 the same samples go one by one. Where a
// kernel's group and one-by-one formulas differ, or its AVX2 form fuses, the comment says so.
//
// Every shape type also has an AVX-512 form (dsp/ShapeKernelsAvx512.cpp), which its cell takes
// at level 9; it gives the AVX2 form's values.
//
// Parameters are applied as they stand: the callers keep them between 0 and 1. Whatever the
// parameters and phases, the lookups stay inside the table and its guards.

#include "dsp/KernelSelect.h"
#include "dsp/Wavetable.h"

#define DSP_SHAPE_AVX512_KERNEL(Name)                                                                                  \
    DSP_AVX512_KERNEL(Name, Standard, void, const Wavetable* table, float* out, const float* phase,                    \
                      const float* param, int shift, int count, bool cubic)

// 1: d = p · 0.98 + 0.01; w = x · 0.5 / d when x ≤ d, else (x − d) · 0.5 / (1 − d) + 0.5 (the
// first half cycle in the fraction d of the period). AVX2: d = fma(p, 0.98, 0.01).
DSP_SHAPE_AVX512_KERNEL(RenderSkew);
// 2: e = 2^((2p − 1) · 3) and w = x^e when p ≥ 0.5; else e = 2^((1 − 2p) · 3) and
// w = max(1 − (1 − x)^e, 0). Baseline: exp2f and powf per sample. AVX2 groups: e =
// exp(|2p − 1| · 2.0794415) and b^e = exp(e · log b) with the polynomial exponential and
// logarithm; its one-by-one samples take exp2f and powf.
DSP_SHAPE_AVX512_KERNEL(RenderPower);
// 3: d = p · 0.99 + 0.01; w = x / d, or 0 when x > d (then the sample is the table at phase 0).
// AVX2: d = fma(p, 0.99, 0.01).
DSP_SHAPE_AVX512_KERNEL(RenderSqueeze);
// 4: w = (p · 15 + 1) · x, the cycle 1 + 15p times per period. AVX2 one by one fused.
DSP_SHAPE_AVX512_KERNEL(RenderSync);
// 5: RenderSync times a Tukey window of the phase x: a raised cosine (1 − cos 4πx) / 2 rising over
// the first quarter and falling over the last, 1 from 0.25 to 0.75. Groups take the float
// cosine (cosf; AVX2 the vector cosine) of x' · 4π with x' = x, or x − 0.5 from x = 0.5 on;
// one-by-one samples the double cosine.
DSP_SHAPE_AVX512_KERNEL(RenderSyncTukey);
// 6: RenderSync times the Hann window (1 − cos 2πx) / 2; float cosine in groups, double one by one.
DSP_SHAPE_AVX512_KERNEL(RenderSyncHann);
// 7: the plain lookup of the phases times sin(2π (p · 15 + 1) x): groups ((p · 15 + 1) · x) ·
// 2π, one by one (p · 15 + 1) · (x · 2π), with sinf (AVX2 groups the vector sine, the rest
// sinf(fma(p, 15, 1) · (x · 2π))).
DSP_SHAPE_AVX512_KERNEL(RenderRingSine);
// 8: w = x + 15 p x²: groups ((x · 15) · p) · x + x, one by one ((x · x) · 15) · p + x; AVX2
// fused: fma((x · 15) · p, x, x) and fma((x · x) · 15, p, x).
DSP_SHAPE_AVX512_KERNEL(RenderBend);
// Shape types 9 and 10: BendPhase, the lookup, and the Tukey window of RenderSyncTukey (type 9) or
// the Hann window of RenderSyncHann (type 10) from the unbent phase.
DSP_SHAPE_AVX512_KERNEL(RenderBendTukey);
DSP_SHAPE_AVX512_KERNEL(RenderBendHann);
// 11: e = exp(8k − 4); w = pow(2x, e) · 0.5 when x ≤ 0.5, else min(1 − pow(2 − 2x, e) · 0.5, 1)
// (the base 2 − (x + x) in groups, (1 − x) · 2 one by one). Baseline: expf and powf per sample.
// AVX2: 8k − 4 fused; groups with the polynomial exponential and logarithm; one by one expf and
// powf with 1 − pow · 0.5 fused.
DSP_SHAPE_AVX512_KERNEL(RenderSCurve);
// 12: w = x + k, not wrapped (the lookup wraps). Both forms agree.
DSP_SHAPE_AVX512_KERNEL(RenderOffset);
// 13: d = k · 0.98 + 0.01; w = x / d when x < d, else 1 − (1 − x) / (1 − d): the table twice.
// AVX2: d fused.
DSP_SHAPE_AVX512_KERNEL(RenderSplit);
// 14: RenderSkew's warp of the folded phase t = |2x − 1|. AVX2: 2x − 1 and d fused.
DSP_SHAPE_AVX512_KERNEL(RenderSplitTriangle);
// 15: RenderPower's warp of t = |2x − 1|: min(t^e, 1) for k ≥ 0.5, else max(1 − (1 − t)^e, 0),
// e = 2^(3 |2k − 1|). Baseline: exp2f and powf (a NaN power gives 1 and 0). AVX2 groups: the
// polynomials as for RenderPower (a NaN stays); one by one as the baseline.
DSP_SHAPE_AVX512_KERNEL(RenderPowerTriangle);
// 16: w = max(1 − x, 0) when x ≥ k, else x: forwards up to k, then backwards. Both forms agree.
DSP_SHAPE_AVX512_KERNEL(RenderMirror);
// 17: v + (lookup(max(1 − x, 0)) − v) · k with v the plain lookup (a NaN phase mirrors to 0).
// AVX2: the one-by-one samples fused.
DSP_SHAPE_AVX512_KERNEL(RenderMirrorCrossfade);
// 18: −v where x > k, else v (the sign bit flipped). Both forms agree.
DSP_SHAPE_AVX512_KERNEL(RenderSignFlip);
// 19: with t = 2k − 1, (1 − v) + t where v ≥ t, else v. Both forms agree.
DSP_SHAPE_AVX512_KERNEL(RenderFoldTop);
// 20: v where v > 2k − 1, else 2k − 1. Both forms agree.
DSP_SHAPE_AVX512_KERNEL(RenderFloor);
// 21: +0 where k > |v|, else v. Both forms agree.
DSP_SHAPE_AVX512_KERNEL(RenderDeadZone);
// 22: sign(v) · |v|^e with e = 20^(2k − 1). Baseline: powf twice per sample. AVX2 groups:
// e = exp(fma(k, 2, −1) · 2.9957323) and the power by the polynomials (zeros and subnormals
// give +0); one by one powf(20, fma(k, 2, −1)) and powf.
DSP_SHAPE_AVX512_KERNEL(RenderPowerCurve);
// 23: n = (k · k) · 100 + 2; w = floor(x · n) / n. AVX2: n fused one by one.
DSP_SHAPE_AVX512_KERNEL(RenderSteps);
// 24: v · lookup(x + k), the product through the cell of ModulateBuffer. Both forms compute the
// same sums; only the lookups differ.
DSP_SHAPE_AVX512_KERNEL(RenderShiftedProduct);
// 25: v + (v · lookup(max(1 − x, 0)) − v) · k. AVX2: the one-by-one samples fused.
DSP_SHAPE_AVX512_KERNEL(RenderMirrorProduct);
// 26: v + (lookup(s(v)) − v) · k with s(v) = max(min((v + 1) · 0.5, 1), 0); 27 re-reads twice,
// v + (lookup(s(lookup(s(v)))) − v) · k. AVX2: the crossfade fused everywhere.
DSP_SHAPE_AVX512_KERNEL(RenderSelfCrossfade);
DSP_SHAPE_AVX512_KERNEL(RenderDoubleSelfCrossfade);
// 28: lookup((clamp(v) + 1) · g) with g = (k · k) · 8 + 0.5 and clamp(v) = max(min(v, 1), −1);
// 29 twice with g = (k · k) · 2 + 0.5. AVX2: g fused (the same value).
DSP_SHAPE_AVX512_KERNEL(RenderSelfPhase);
DSP_SHAPE_AVX512_KERNEL(RenderDoubleSelfPhase);

#undef DSP_SHAPE_AVX512_KERNEL

// Renders shape type 0 (the plain lookup, cubic or linear) or 1 to 29 through the cells, with
// the arguments unchanged; any other shape type renders nothing.
void RenderShape(int shapeType, const Wavetable* table, float* out, const float* phase, const float* param, int shift,
                 int count, bool cubic);

// The phase and output steps: out[i] = the warped phase of in[i] (or the shaped out[i]) with the
// parameter param[(start + i) >> shift], 0 ≤ i < count; the context is ignored. PowerPhase and
// PowerCurve are baseline steps (the standard library per sample); the others are the AVX2 steps
// (groups of 8, one of 4, the rest one by one, fused as their kernels say) and run only on
// processors of level 8 and above.
using PhaseStepFn = void (*)(void* context, float* out, const float* in, const float* param, int start, int shift,
                             int count);

void PowerPhase(void* context, float* out, const float* in, const float* param, int start, int shift, int count);
void SkewPhase(void* context, float* out, const float* in, const float* param, int start, int shift, int count);
void SqueezePhase(void* context, float* out, const float* in, const float* param, int start, int shift, int count);
void SyncPhase(void* context, float* out, const float* in, const float* param, int start, int shift, int count);
void BendPhase(void* context, float* out, const float* in, const float* param, int start, int shift, int count);
void CurvePhase(void* context, float* out, const float* in, const float* param, int start, int shift, int count);
void OffsetPhase(void* context, float* out, const float* in, const float* param, int start, int shift, int count);
void SplitPhase(void* context, float* out, const float* in, const float* param, int start, int shift, int count);
void SplitTrianglePhase(void* context, float* out, const float* in, const float* param, int start, int shift,
                        int count);
void PowerTrianglePhase(void* context, float* out, const float* in, const float* param, int start, int shift,
                        int count);
void MirrorPhase(void* context, float* out, const float* in, const float* param, int start, int shift, int count);
void StepPhase(void* context, float* out, const float* in, const float* param, int start, int shift, int count);
// The output steps: in is the other reading (CrossfadeBuffers: out + (in − out) · k;
// MixMirrorProduct: out + (in · out − out) · k) or ignored (FoldTop, PowerCurve: in place).
void CrossfadeBuffers(void* context, float* out, const float* in, const float* param, int start, int shift, int count);
void MixMirrorProduct(void* context, float* out, const float* in, const float* param, int start, int shift, int count);
void FoldTop(void* context, float* out, const float* in, const float* param, int start, int shift, int count);
void PowerCurve(void* context, float* out, const float* in, const float* param, int start, int shift, int count);

// The AVX2 block routines of the warps with the polynomial exponential and logarithm (and of the
// ring sine). The whole-block routines take param[i] for sample i and compute every sample
// (groups of 8, one of 4, the rest one by one as the kernel's comment says). The group routines
// take param[(start + i) >> shift], compute groups of 8 from *position while 8 samples remain,
// then one of 4 while 4 remain, set *position to the first sample they did not compute and leave
// the rest (fewer than 4) to their caller. Level 8 and above only.
void PowerWarpBlocksAvx2(void* context, float* out, const float* phase, const float* param, int count);
void PowerWarpBlocksShiftedAvx2(void* context, float* out, const float* phase, const float* param, int start, int shift,
                                int* position, int count);
// Multiplies out[i] by the vector sine of ((k · 15 + 1) · x) · 2π.
void RingSineBlocksShiftedAvx2(void* context, float* out, const float* phase, const float* param, int start, int shift,
                               int* position, int count);
void CurvePhaseAvx2(void* context, float* out, const float* in, const float* param, int count);
void CurvePhaseGroupsAvx2(void* context, float* out, const float* in, const float* param, int start, int shift,
                          int* position, int count);
void SplitTrianglePhaseGroupsAvx2(void* context, float* out, const float* in, const float* param, int start, int shift,
                                  int* position, int count);
void PowerTrianglePhaseAvx2(void* context, float* out, const float* in, const float* param, int count);
void PowerTrianglePhaseGroupsAvx2(void* context, float* out, const float* in, const float* param, int start, int shift,
                                  int* position, int count);
// Multiplies out[i] by the Tukey window of RenderSyncTukey or the Hann window of RenderSyncHann
// of phase[i]: the vector cosine in groups, the double cosine one by one.
void TukeyWindowAvx2(float* out, const float* phase, int count);
void HannWindowAvx2(float* out, const float* phase, int count);
// In place on out; the second pointer is ignored.
void PowerCurveAvx2(void* context, float* out, const float* ignored, const float* param, int count);
void PowerCurveGroupsAvx2(void* context, float* out, const float* ignored, const float* param, int start, int shift,
                          int* position, int count);
