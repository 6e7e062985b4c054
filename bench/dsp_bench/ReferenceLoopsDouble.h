#pragma once
// The reference loops of the double, segment, interpolation and scrambler benchmarks, compiled
// in reference_loops_double.cpp with -O3 -march=x86-64-v3: call them only where the processor
// has AVX2.

#include <cstdint>

#include "dsp/SegmentShapes.h"

// SLEEF's 4-lane AVX2 functions over whole arrays (count a multiple of 4).
void SleefExpdU10(double* dst, const double* src, int count);
void SleefSincosdU35(double* sinOut, double* cosOut, const double* src, int count);
// The two-piece power curve with Sleef_powd4_u10avx2 for its powers, one piece per group of 4
// where all lanes lie on one side of Split, as the kernel does.
void SleefPowdSplitCurve(const TwoPiecePowerCurve& curve, double* dst, const double* src, int count);

// Plain loops.
void LoopNormalizeVectors2D(double* dst, const double* src, int count);
void LoopEvaluateQuarticPointsDouble(const QuarticShape& s, double* dst, const double* x, int count);
// Catmull-Rom at 32.32 positions start, start + step, ... (src[-1] to src[k + 2] readable).
void LoopCubicResample(float* dst, int count, const float* src, int64_t start, int64_t step);
// dst[i] ^= key[i mod 256].
void LoopXorKeyPattern(uint8_t* buffer, int length, const uint8_t key[256]);
