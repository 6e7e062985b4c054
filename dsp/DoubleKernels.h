#pragma once
// The 9 kernels on arrays of 64-bit doubles: a ramp, scaling, scale and offset, fourth power,
// product, exponential, sine and cosine of whole arrays, and two operations on arrays of
// two-dimensional vectors (pairs x, y; their count is the number of vectors). Call them through
// their cells (ScaleBufferDouble(dst, src, count, k)); the first call chooses the baseline form
// (SSE2, never fused) below instruction-set level 8 and the AVX2 form at 8 and above, until an
// AVX-512 form fills the slot.
//
// Rules of every kernel:
// - Arrays belong to the caller; a count of 0 or less reads and writes nothing (FillRampDouble
//   then returns start).
// - A destination may be the very same array as a source (in place): every group is read
//   before it is written. Either output of SinCosBufferDouble may be its input, not both the
//   same array. Other overlaps are not supported.
// - Values are those of the operations in the order written, each rounded on its own. Where a
//   comment says "fused", the AVX2 form contracts the product and the sum into one fused
//   multiply-add, so its last bit may differ from the baseline's.
// - ExpBufferDouble and SinCosBufferDouble work in blocks of 256. Their baseline forms call the C
//   run-time for every element; their AVX2 forms evaluate VectorExp and VectorSinCos of
//   dsp/VectorMath.h in groups and call the run-time where stated below.
// - The kernels keep no state, allocate nothing, take no lock and never change the MXCSR.

#include "dsp/KernelSelect.h"

// dst[i] = acc, then acc = step + acc (no multiplication); returns acc (start for count ≤ 0).
DSP_AVX512_KERNEL(FillRampDouble, Standard, double, double* dst, int count, double start, double step);
// dst = s · k.
DSP_AVX512_KERNEL(ScaleBufferDouble, Standard, void, double* dst, const double* src, int count, double k);
// dst = s · k + offset; fused in every element of the AVX2 form: fma(s, k, offset).
DSP_AVX512_KERNEL(ScaleAndOffsetDouble, Standard, void, double* dst, const double* src, int count, double k,
                  double offset);
// Each vector (x, y) times 1 / √max(x · x + y · y, 1e-10); a NaN squared length counts as 1e-10, so
// a vector shorter than 1e-5 is scaled by 1e5 rather than brought to length 1, and (0, 0) stays.
// Fused: the squared length is fma(x, x, rnd(y · y)).
DSP_AVX512_KERNEL(NormalizeVectors2D, Standard, void, double* dst, const double* src, int count);
// Each vector (x, y) becomes (−y, x), the quarter turn counter-clockwise; −y flips the sign bit.
DSP_AVX512_KERNEL(TurnVectors2D, Standard, void, double* dst, const double* src, int count);
// dst = ((s · s) · s) · s.
DSP_AVX512_KERNEL(RaiseToFourthDouble, Standard, void, double* dst, const double* src, int count);
// dst = a · b.
DSP_AVX512_KERNEL(MultiplyBuffersDouble, Standard, void, double* dst, const double* a, const double* b, int count);
// dst = e^s. In the groups (all but the last element of an odd count) an element above 708 is
// e^(s / 2) squared, finite up to about 709.78; the last element of an odd count is exp(s).
// AVX2: VectorExp in groups of 4 and one of 2 per block of 256.
DSP_AVX512_KERNEL(ExpBufferDouble, Standard, void, double* dst, const double* src, int count);
// sinDst = sin s, cosDst = cos s. AVX2: per block of 256, VectorSinCos in groups of 4 and the
// run-time for the block's last (size mod 4) elements; a block with an element of magnitude
// above 1e6 (±∞ too, NaN not) or of fewer than 4 elements goes to the run-time whole.
DSP_AVX512_KERNEL(SinCosBufferDouble, Standard, void, double* sinDst, double* cosDst, const double* src, int count);
