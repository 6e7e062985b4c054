#pragma once
// The wavetable of the oscillator kernels and the scalar rules that every form of them shares.
//
// A table holds one cycle of 8192 float entries T[0] .. T[8191] with one guard entry before it
// and two after it, 8195 floats in all. The owner writes the guards after every rebuild:
// periodic T[-1] = T[8191], T[8192] = T[0], T[8193] = T[1]; edge-hold T[-1] = T[0] and
// T[8192] = T[8193] = T[8191]. The kernels only read the table, guards included.
//
// A phase of 0 to 1 spans one cycle; position phase · 8192 wraps modulo 8192. Two rules give a
// phase's entry and fraction:
// - the block rule (groups of 4 and 8): float position, entries (k + n) AND 8191;
// - the element rule (samples one by one): double position, base entry k AND 8191 and its
//   neighbours read straight from the table and its guards. (The AND keeps phases outside the
//   callers' range, negative, huge or NaN, inside the table: for every phase in range it is the
//   remainder of k by 8192.)
// Every float-to-integer conversion is the truncating instruction: NaN and out-of-range values
// give INT32_MIN (entry 0) or the low bits of INT64_MIN (accumulator 0).

#include <emmintrin.h>

#include <cmath>
#include <cstdint>

#include "dsp/VectorMath.h"

// The table record: the kernels read `entries` (entry 0 of the 8195 floats) and nothing else.
struct Wavetable {
    const float* entries;
};

namespace wavetable {

inline constexpr int Size = 8192;
inline constexpr int Mask = Size - 1;
// Entries with the guards: entries[-1] .. entries[8193].
inline constexpr int StorageSize = Size + 3;

// Writes the guards of a table whose storage starts at entries − 1.
inline void SetPeriodicGuards(float* entries)
{
    entries[-1] = entries[Size - 1];
    entries[Size] = entries[0];
    entries[Size + 1] = entries[1];
}

inline void SetEdgeHoldGuards(float* entries)
{
    entries[-1] = entries[0];
    entries[Size] = entries[Size - 1];
    entries[Size + 1] = entries[Size - 1];
}

// An entry index and the fraction towards the next entry.
struct Position {
    int32_t index;
    float fraction;
};

// Block rule: v = phase · 8192 in float, k = trunc(v), fraction v − k; the caller wraps k + n.
inline Position BlockPosition(float phase)
{
    const float v = phase * static_cast<float>(Size);
    const int32_t k = vectormath::TruncateToInt32(v);
    return {k, v - static_cast<float>(k)};
}

// Element rule: v = phase · 8192 in double, k = trunc(v), fraction (v − k) rounded to float,
// base entry k AND 8191 (0 .. 8191, so base − 1 and base + 2 lie within the guards).
inline Position ElementPosition(float phase)
{
    const double v = static_cast<double>(phase) * static_cast<double>(Size);
    const int32_t k = vectormath::TruncateToInt32(v);
    return {k & Mask, static_cast<float>(v - static_cast<double>(k))};
}

// Entry k + n wrapped into the table, in 32-bit wrap-around arithmetic (k may be INT32_MIN).
inline int32_t WrappedEntry(int32_t k, int32_t n)
{
    return static_cast<int32_t>((static_cast<uint32_t>(k) + static_cast<uint32_t>(n)) & Mask);
}

// Linear interpolation, a product and then a sum.
inline float LinearPlain(float cur, float next, float t)
{
    return (next - cur) * t + cur;
}

// Catmull-Rom through prev, cur, next, next2, every operation rounded on its own in this order.
inline float CubicPlain(float prev, float cur, float next, float next2, float t)
{
    const float a3 = (((cur - next) * 3.0f - prev) + next2) * 0.5f;
    const float a2 = ((next + next) + prev) - (cur * 5.0f + next2) * 0.5f;
    const float a1 = (next - prev) * 0.5f;
    const float t2 = t * t;
    return cur + (t * a1 + (t2 * a2 + t * (t2 * a3)));
}

// The fused forms of the AVX2 one-by-one paths: each product and following sum rounds once.
inline float LinearFused(float cur, float next, float t)
{
    return std::fma(t, next - cur, cur);
}

inline float CubicFused(float prev, float cur, float next, float next2, float t)
{
    const float a3 = (std::fma(cur - next, 3.0f, -prev) + next2) * 0.5f;
    const float a2 = (prev + 2.0f * next) - 0.5f * std::fma(cur, 5.0f, next2);
    const float a1 = (next - prev) * 0.5f;
    const float t2 = t * t;
    return cur + std::fma(t, a1, std::fma(t, t2 * a3, t2 * a2));
}

// --- The phase accumulator ------------------------------------------------------------------
// An unsigned 32-bit accumulator spans one cycle over 0 .. 2^32 − 1 and wraps modulo 2^32.

// 1/4294967295, the factor from accumulator units to phase (also (2^32 + 1)/2^64).
inline constexpr double AccumulatorToPhaseFactor = 2.3283064370807974e-10;
// 2^-19 and 2^-32 in float.
inline constexpr float FractionScale = 1.9073486328125e-06f;
inline constexpr float TwoToMinus32 = 2.3283064365386963e-10f;

// The fraction of p (p minus its truncation to 32 bits) times 4294967295, truncated to 64 bits,
// low 32 bits. A negative fraction lands up to two units from the same point of the cycle; a
// NaN, infinite or huge phase gives 0.
inline uint32_t PhaseToAccumulator(double p)
{
    const double r = p - static_cast<double>(vectormath::TruncateToInt32(p));
    return static_cast<uint32_t>(_mm_cvttsd_si64(_mm_set_sd(r * 4294967295.0)));
}

// The phase of an accumulator value, exactly scaled in double (0 .. 1 inclusive).
inline double AccumulatorToPhase(uint32_t a)
{
    return static_cast<double>(a) * AccumulatorToPhaseFactor;
}

// The phase returned by the phase ramp: the accumulator rounded to float, times 2^-32 in float.
inline double AccumulatorToRampPhase(uint32_t a)
{
    return static_cast<double>(static_cast<float>(a) * TwoToMinus32);
}

// The entry of an accumulator value (its top 13 bits) and its fraction (the low 19, exact).
inline Position AccumulatorPosition(uint32_t a)
{
    return {static_cast<int32_t>(a >> 19), static_cast<float>(static_cast<int32_t>(a & 0x7FFFF)) * FractionScale};
}

}  // namespace wavetable
