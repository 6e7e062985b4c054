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
// kernel's group and one-by-one formulas differ, or its AVX2 form fuses, its entry in
// dsp/ShapeKernels.def says so.
//
// Every shape type also has an AVX-512 form (dsp/ShapeKernelsAvx512.cpp), which its cell takes
// at level 9; it gives the AVX2 form's values.
//
// Parameters are applied as they stand: the callers keep them between 0 and 1. Whatever the
// parameters and phases, the lookups stay inside the table and its guards.

#include "dsp/KernelSelect.h"
#include "dsp/Wavetable.h"

// The declarations of the 29 kernels (RenderSkew ... RenderDoubleSelfPhase) with their forms,
// from the table of dsp/ShapeKernels.def, which says what each kernel computes.
#define DSP_SHAPE_KERNEL(Type, Name)                                                                                   \
    DSP_AVX512_KERNEL(Render##Name, Standard, void, const Wavetable* table, float* out, const float* phase,            \
                      const float* param, int shift, int count, bool cubic);
#include "dsp/ShapeKernels.def"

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
