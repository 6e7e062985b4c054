#pragma once
// The reference loops of the vector-kernel benchmarks, compiled in reference_loops.cpp with
// -O3 -march=x86-64-v3: call them only where the processor has AVX2 (HasAvx2Forms).

#include <cstdint>

// Plain loops doing each kernel's job the way a compiler vectorises it.
void LoopScaleBuffer(float* dst, const float* src, int count, float gain);
void LoopAccumulateScaled(float* acc, const float* src, int count, float gain);
void LoopMixBuffers(float* dst, const float* a, const float* b, int count, float gainA, float gainB);
void LoopClampBuffer(float* dst, const float* src, int count, float lo, float hi);
void LoopPanStereo(float* dstL, float* dstR, const float* srcL, const float* srcR, int count, const float matrix[4]);
float LoopFindMaximum(const float* src, int count);
void LoopMultiplyComplex(float* dst, const float* a, const float* b, int count);
double LoopSumBuffer(const float* src, int count);
double LoopFillRamp(float* dst, int count, double start, double step);
int LoopFindPeakIndex(const float* src, int count);

// The oscillator loops take the start and the increment already in accumulator units (32-bit,
// wrapping) and a table pointer at entry 0 with its guards; they return the final accumulator.
uint32_t LoopPhaseRamp(float* out, uint32_t a, uint32_t d, int count);
uint32_t LoopOscillateLinear(const float* table, float* out, uint32_t a, uint32_t d, int count);
uint32_t LoopOscillateCubic(const float* table, float* out, uint32_t a, uint32_t d, int count);
// The cubic lookup of phases in [0, 1): entries (k − 1 .. k + 2) AND 8191.
void LoopWavetableCubic(const float* table, float* out, const float* phase, int count);

// SLEEF's 8-lane AVX2 functions over whole arrays (count a multiple of 8).
void SleefExpfU10(float* dst, const float* src, int count);
void SleefLogfU10(float* dst, const float* src, int count);
void SleefSincosfU35(float* sinOut, float* cosOut, const float* src, int count);
void SleefPowfU10(float* dst, const float* src, int count, float exponent);
// From interleaved pairs (re, im), as ComplexPhase.
void SleefAtan2fU35(float* dst, const float* pairs, int count);

// The shaping steps of three shape kernels with SLEEF's functions, one parameter per sample
// (count a multiple of 8): the S-curve warp of the phases into out (Sleef_expf8_u10avx2 and
// Sleef_powf8_u10avx2), the power curve of the values in place (Sleef_powf8_u10avx2 twice) and
// the ring sine's factor on out (Sleef_sinf8_u35avx2).
void SleefSCurveWarp(float* out, const float* phase, const float* param, int count);
void SleefPowerCurve(float* values, const float* param, int count);
void SleefRingSineFactor(float* out, const float* phase, const float* param, int count);
