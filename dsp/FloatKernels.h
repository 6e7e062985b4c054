#pragma once
// The 38 kernels on arrays of 32-bit floats: element-wise arithmetic, reductions and searches,
// the stereo pan and width mixer, square root, exponential, logarithm, power, sine and cosine of
// whole arrays, and operations on interleaved complex values (pairs re, im; their count is the
// number of pairs). Call them through their cells (FindMaximum(src, count)); the first call
// chooses the baseline form (SSE2, never fused) below instruction-set level 8, the AVX2 form at
// 8 and the AVX-512 form above 8.
//
// Rules of every kernel:
// - Arrays belong to the caller; a count of 0 or less reads and writes nothing, and a kernel
//   with a result returns its empty value (0, start, −1, or 0 into both outputs).
// - A destination may be the very same array as a source of the same layout (in place); other
//   overlaps are not supported. ReverseBuffer reverses in place when dst == src.
// - Values are those of the operations in the order written, each rounded to float on its own,
//   in the default floating-point mode. Where a comment says "fused", the AVX2 form contracts
//   the product and the sum into one fused multiply-add (rnd(x · y) is a product it rounds
//   first), so its last bit may differ from the baseline's.
// - The transcendental kernels (ExpBuffer … PowBuffer, ComplexPhase) work in blocks of 256.
//   Their baseline forms call the C run-time for every element; their AVX2 forms evaluate the
//   vector approximations of dsp/VectorMath.h in groups of 8 and one of 4 and call the run-time
//   for the last count mod 4 elements (count mod 8 for SinCosBuffer) and for whole blocks that
//   fail a range test, so the forms differ in the last bits there. Their AVX-512 forms evaluate
//   groups of 16, then one of 8 and one of 4, so they give the AVX2 forms' values, except that
//   SinCosBuffer hands the last count mod 16 elements of a block to the run-time.
// - Every other AVX-512 form gives the AVX2 form's values bit for bit (fused where it fuses);
//   ComplexPhase's 16-lane groups count a pair whose OR-ed magnitude bits are subnormal as two
//   zeros when denormals-are-zero is on.
// - The kernels keep no state, allocate nothing, take no lock and never change the MXCSR; any
//   thread may call them on different arrays at once.

#include "dsp/KernelSelect.h"

// sum of src[i] widened to double, added in index order to a double starting from 0.
DSP_AVX512_KERNEL(SumBuffer, Standard, double, const float* src, int count);
// Flips bit 31 of every element in place (NaN payloads kept).
DSP_AVX512_KERNEL(NegateBuffer, Standard, void, float* buffer, int count);
// dst[i] = acc rounded to float, then acc += step in double; returns acc (start for count ≤ 0).
DSP_AVX512_KERNEL(FillRamp, Standard, double, float* dst, int count, double start, double step);
// t = (hi < s) ? hi : s; dst = (lo > t) ? lo : t (lo > hi gives lo; NaN stays NaN).
DSP_AVX512_KERNEL(ClampBuffer, Standard, void, float* dst, const float* src, int count, float lo, float hi);
// count source values: first[k] = src[2k], second[k] = src[2k + 1] for k < count / 2, bit copies.
DSP_AVX512_KERNEL(DeinterleavePairs, Standard, void, float* first, float* second, const float* src, int count);
// dst = s · gain.
DSP_AVX512_KERNEL(ScaleBuffer, Standard, void, float* dst, const float* src, int count, float gain);
// acc = acc + s · gain; fused: fma(gain, s, acc).
DSP_AVX512_KERNEL(AccumulateScaled, Standard, void, float* acc, const float* src, int count, float gain);
// dst = (s + offset) · gain.
DSP_AVX512_KERNEL(OffsetAndScaleBuffer, Standard, void, float* dst, const float* src, int count, float offset,
                  float gain);
// dst = s · gain + offset; fused: fma(s, gain, offset).
DSP_AVX512_KERNEL(ScaleAndOffsetBuffer, Standard, void, float* dst, const float* src, int count, float gain,
                  float offset);
// p = s · gain; dstA = p; dstB = p.
DSP_AVX512_KERNEL(ScaleBufferToPair, Standard, void, float* dstA, float* dstB, const float* src, int count, float gain);
// p = s · gain; accA += p; accB += p (never fused).
DSP_AVX512_KERNEL(AccumulateScaledToPair, Standard, void, float* accA, float* accB, const float* src, int count,
                  float gain);
// p = a · b; dstA = p; dstB = p.
DSP_AVX512_KERNEL(MultiplyBuffersToPair, Standard, void, float* dstA, float* dstB, const float* a, const float* b,
                  int count);
// p = a · b; accA += p; accB += p (never fused).
DSP_AVX512_KERNEL(AccumulateProductToPair, Standard, void, float* accA, float* accB, const float* a, const float* b,
                  int count);
// dst = a · gainA + b · gainB; fused: fma(gainA, a, rnd(gainB · b)).
DSP_AVX512_KERNEL(MixBuffers, Standard, void, float* dst, const float* a, const float* b, int count, float gainA,
                  float gainB);
// Complex a · conj(b): re = ar · br + ai · bi, im = ai · br − ar · bi; fused: re = fma(ar, br, rnd(ai · bi)),
// im = rnd(ai · br) − ar · bi in one fused operation.
DSP_AVX512_KERNEL(MultiplyConjugate, Standard, void, float* dst, const float* a, const float* b, int count);
// dst = ((s · s) · s) · s.
DSP_AVX512_KERNEL(RaiseToFourth, Standard, void, float* dst, const float* src, int count);
// The stereo mixer: a 2 × 2 matrix from width (1 normal, 0 mono, −1 exchanged), pan (−1 left,
// +1 right) and gain, applied to (srcL[i], srcR[i]) after an optional per-sample gainEnvelope;
// add (its low byte) adds to the outputs instead of replacing them. srcL may equal srcR. The
// AVX2 form fuses each coefficient and each output sum onto its rounded second product. The
// AVX-512 form hands arrays of 2^18 elements and more to the AVX2 form, faster on such streams.
DSP_AVX512_KERNEL(PanStereo, Standard, void, float* dstL, float* dstR, const float* srcL, const float* srcR, int count,
                  float gain, float pan, float width, bool add, const float* gainEnvelope);
// The largest element, NaN elements skipped (NaN only when all are); 0 for an empty array. When
// the maximum is a zero and both zeros occur, the sign of the result may differ by form.
DSP_AVX512_KERNEL(FindMaximum, Standard, float, const float* src, int count);
// The smallest and the largest element, as FindMaximum; writes 0 to both for an empty array.
DSP_AVX512_KERNEL(FindMinMax, Standard, void, const float* src, int count, float* minOut, float* maxOut);
// The largest magnitude, starting from +0 (never NaN).
DSP_AVX512_KERNEL(FindPeak, Standard, float, const float* src, int count);
// The first index holding FindMaximum's value (0 when all are NaN, −1 for an empty array).
DSP_AVX512_KERNEL(FindMaximumIndex, Standard, int, const float* src, int count);
// The first index whose magnitude is FindPeak's value (0 when none is, −1 for an empty array).
DSP_AVX512_KERNEL(FindPeakIndex, Standard, int, const float* src, int count);
// sum of a[i] · b[i] (both widened to double, the product exact), added in index order.
DSP_AVX512_KERNEL(DotProduct, Standard, double, const float* a, const float* b, int count);
// dst = s + c.
DSP_AVX512_KERNEL(AddConstant, Standard, void, float* dst, const float* src, int count, float c);
// acc = acc + s.
DSP_AVX512_KERNEL(AccumulateBuffer, Standard, void, float* acc, const float* src, int count);
// acc = acc · s.
DSP_AVX512_KERNEL(ModulateBuffer, Standard, void, float* acc, const float* src, int count);
// dst = a · b.
DSP_AVX512_KERNEL(MultiplyBuffers, Standard, void, float* dst, const float* a, const float* b, int count);
// acc = acc + a · b; fused: fma(a, b, acc). The AVX-512 form hands arrays below 1024 elements
// and from 2^18 to the AVX2 form, faster on them.
DSP_AVX512_KERNEL(AccumulateProduct, Standard, void, float* acc, const float* a, const float* b, int count);
// dst = (lo > s or s is NaN) ? lo : s (with lo +0 an element −0 stays −0).
DSP_AVX512_KERNEL(ClampBelow, Standard, void, float* dst, const float* src, int count, float lo);
// The correctly rounded square root for s ≥ 0 (−0 gives −0); every other element goes to the
// C run-time's sqrtf (a NaN, and a domain error for negative s).
DSP_AVX512_KERNEL(SquareRootBuffer, Standard, void, float* dst, const float* src, int count);
// dst[i] = src[count − 1 − i], bit copies; in place when dst == src.
DSP_AVX512_KERNEL(ReverseBuffer, Standard, void, float* dst, const float* src, int count);
// dst = e^s. Groups (all but the last count mod 4 elements) compute an s above 87 as the square
// of e^(s / 2); AVX2 lanes give +0 from −87.3 down and +∞ beyond about 88.72.
DSP_AVX512_KERNEL(ExpBuffer, Standard, void, float* dst, const float* src, int count);
// dst = ln s. AVX2 lanes give −∞ for subnormals and the NaN 0x7FC00101 for negative s.
DSP_AVX512_KERNEL(LogBuffer, Standard, void, float* dst, const float* src, int count);
// sinOut = sin s, cosOut = cos s. A block of 256 with an element of magnitude above 8192 goes
// wholly to the run-time's sinf and cosf. Either output may be src.
DSP_AVX512_KERNEL(SinCosBuffer, Standard, void, float* sinOut, float* cosOut, const float* src, int count);
// dst = s^exponent. A block whose bases all lie in (0, 1e30) is computed in double as
// exp(exponent · ln s) (AVX2: VectorPow; base 1 with an infinite exponent gives NaN there);
// other blocks, and the last count mod 4 elements, by powf.
DSP_AVX512_KERNEL(PowBuffer, Standard, void, float* dst, const float* src, int count, float exponent);
// Complex a · b: re = ar · br − ai · bi, im = ar · bi + ai · br; fused: re = fma(ar, br, −rnd(ai · bi)),
// im = fma(ar, bi, rnd(ai · br)).
DSP_AVX512_KERNEL(MultiplyComplex, Standard, void, float* dst, const float* a, const float* b, int count);
// dst[k] = sqrt(re · re + im · im), no scaling against overflow; fused: sqrt(fma(re, re, rnd(im · im))).
DSP_AVX512_KERNEL(ComplexMagnitude, Standard, void, float* dst, const float* src, int count);
// dst[k] = atan2(im, re) in [−π, π]. AVX2 lanes give a zero with the sign of im for two zeros
// and NaN for two infinities.
DSP_AVX512_KERNEL(ComplexPhase, Standard, void, float* dst, const float* src, int count);
