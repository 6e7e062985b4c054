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
