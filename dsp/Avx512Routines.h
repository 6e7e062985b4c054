#pragma once
// The routines of the AVX-512 forms that are not kernels: the whole-array loops that the
// transcendental kernels hand their blocks of 256 to, and entry points to the 16- and 8-lane
// functions of dsp/VectorMathAvx512.h for tests and fuzz targets. They are called directly,
// never through a cell, keep no state, and may run only where the AVX-512 forms may (level 9:
// GetInstructionSetLevel() > KernelLevelAvx2).
//
// A whole-array loop computes all count elements (none for count ≤ 0): groups of 16 lanes while
// 16 remain, then one group of 8 and one of 4 where they fit (for doubles 8, 4 and 2), each lane
// the vector approximation's value; the last elements go to the C run-time. out may be in.

namespace avx512 {

// e^x; a lane with x > 87 takes the square of e^(x / 2). Left to expf: the last count mod 4.
void VectorExpArray(float* out, const float* in, int count);
// ln x. Left to logf: the last count mod 4.
void VectorLogArray(float* out, const float* in, int count);
// x^exponent as e^(exponent · ln x) in double precision, rounded to float; for bases in
// (0, 1e30). Left to powf: the last count mod 4.
void VectorPowArray(const float& exponent, float* out, const float* in, int count);
// e^x in double precision; a lane with x > 708 takes the square of e^(x / 2). Left to exp: the
// last element of an odd count.
void VectorExpDoubleArray(double* out, const double* in, int count);

// The shape kernels' loops of the warps and factors with the polynomial exponential,
// logarithm, sine and cosine. A block loop computes blocks of 16 from *progress while 16
// samples remain before end, then one group of 8 and one of 4 where they fit, sample i with
// modulation[(start + i) >> shift] (low 5 bits of shift); it stores the first sample it did not
// compute in *progress and leaves fewer than 4 samples to its caller (none computed and
// *progress not written when fewer than 4 remain). A whole-array loop computes every sample
// with modulation[i], the last count mod 4 by the standard library. The loops give the AVX2
// routines' values.
//
// out[i] = the power warp of RenderPower of in[i] (out may be in).
void PowerCurveWarpArray(float* out, const float* in, const float* modulation, int count);
void PowerCurveWarpBlocks(float* out, const float* in, const float* modulation, int start, int shift, int* progress,
                          int end);
// out[i] = out[i] · the ring sine of RenderRingSine at phase in[i].
void SineRingArray(float* out, const float* in, const float* modulation, int count);
void SineRingBlocks(float* out, const float* in, const float* modulation, int start, int shift, int* progress, int end);
// out[i] = the S-curve warp of RenderSCurve of in[i].
void SCurveWarpArray(float* out, const float* in, const float* modulation, int count);
void SCurveWarpBlocks(float* out, const float* in, const float* modulation, int start, int shift, int* progress,
                      int end);
// out[i] = the folded power warp of RenderPowerTriangle of in[i].
void FoldedPowerCurveWarpArray(float* out, const float* in, const float* modulation, int count);
void FoldedPowerCurveWarpBlocks(float* out, const float* in, const float* modulation, int start, int shift,
                                int* progress, int end);
// out[i] = out[i] · the Tukey window of RenderSyncTukey (FadeCycleEdges) or the Hann window of
// RenderSyncHann (HannWindowCycle) at phases[i]: blocks of 16, 8 and 4, the last count mod 4
// samples with the double cosine.
void FadeCycleEdges(float* out, const float* phases, int count);
void HannWindowCycle(float* out, const float* phases, int count);

// The shape kernels' loops that combine two readings of the table or shape the readings, block
// loops and a whole-array loop as above (each block reads all its lanes before it writes them).
//
// out[i] = in[i] + m, out not read (shape type 24's shifted phases).
void PhaseOffsetBlocks(float* out, const float* in, const float* modulation, int start, int shift, int* progress,
                       int end);
// out[i] = a + (b − a) · m with a = out[i] and b = in[i], each operation rounded (type 17's blend).
void ReversedBlendBlocks(float* out, const float* in, const float* modulation, int start, int shift, int* progress,
                         int end);
// out[i] = a + (b · a − a) · m, each operation rounded (type 25's mix).
void ReversedRingBlocks(float* out, const float* in, const float* modulation, int start, int shift, int* progress,
                        int end);
// The power curve of RenderPowerCurve on out in place, sign(y) · |y|^c with c = e^(fma(m, 2, −1) ·
// ln 20) and the power e^(c · ln |y|) (zeros give +0); in is not read. The whole-array loop's
// last count mod 4 samples: powf(|y|, powf(20, fma(m, 2, −1))) with y's sign (a NaN y takes the
// negative branch).
void SignedPowerCurveBlocks(float* out, const float* in, const float* modulation, int start, int shift, int* progress,
                            int end);
void SignedPowerCurveArray(float* out, const float* in, const float* modulation, int count);

// The lane functions over count elements, a multiple of 16 (float) or 8 (double).
void SinCosFloatLanes(const float* x, float* sine, float* cosine, int count);
void ExpFloatLanes(const float* x, float* out, int count);
void LogFloatLanes(const float* x, float* out, int count);
void PowFloatLanes(const float* base, const float* exponent, float* out, int count);
void Atan2FloatLanes(const float* y, const float* x, float* out, int count);
void ExpDoubleLanes(const double* x, double* out, int count);
void LogDoubleLanes(const double* x, double* out, int count);
void PowDoubleLanes(const double* base, const double* exponent, double* out, int count);
void SinCosDoubleLanes(const double* x, double* sine, double* cosine, int count);

}  // namespace avx512
