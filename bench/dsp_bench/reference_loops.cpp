// The reference loops and the SLEEF calls of the vector-kernel benchmarks. This file alone is
// compiled with -O3 -march=x86-64-v3 (bench.cmake); its functions run only after the
// benchmark has checked for AVX2.

#include "ReferenceLoops.h"

#include <immintrin.h>
#include <sleef.h>

#include <cmath>

// Plain scalar loops and eight-lane SLEEF loops run over float buffers: gains and mixes, searches,
// ramps, table oscillators and curve shaping. No state is kept between calls; the functions that
// advance a phase or a ramp return its next value, so a caller can carry it into the next block.
// The scalar loops handle exactly count items. The SLEEF loops step by eight until count is
// reached, so a count of 10 processes 16 items and the buffers need room for them.
void LoopScaleBuffer(float* dst, const float* src, int count, float gain)
{
    for (int i = 0; i < count; ++i)
        dst[i] = src[i] * gain;
}

void LoopAccumulateScaled(float* acc, const float* src, int count, float gain)
{
    for (int i = 0; i < count; ++i)
        acc[i] += src[i] * gain;
}

void LoopMixBuffers(float* dst, const float* a, const float* b, int count, float gainA, float gainB)
{
    for (int i = 0; i < count; ++i)
        dst[i] = a[i] * gainA + b[i] * gainB;
}

void LoopClampBuffer(float* dst, const float* src, int count, float lo, float hi)
{
    for (int i = 0; i < count; ++i) {
        // The upper limit goes first, so lo wins if the limits cross. Both comparisons are false
        // for NaN, which therefore passes through unchanged.
        const float t = hi < src[i] ? hi : src[i];
        dst[i] = lo > t ? lo : t;
    }
}

void LoopPanStereo(float* dstL, float* dstR, const float* srcL, const float* srcR, int count, const float matrix[4])
{
    const float kLL = matrix[0], kRL = matrix[1], kLR = matrix[2], kRR = matrix[3];
    for (int i = 0; i < count; ++i) {
        // Both inputs are read before either output is written, so the loop also works in place.
        const float a = srcL[i], b = srcR[i];
        dstL[i] = a * kLL + b * kRL;
        dstR[i] = a * kLR + b * kRR;
    }
}

// Needs at least one element. A NaN held in m is replaced by the next element and a later NaN
// loses its comparison, so NaN comes back only when every element is NaN.
float LoopFindMaximum(const float* src, int count)
{
    float m = src[0];
    for (int i = 1; i < count; ++i)
        m = (std::isnan(m) || src[i] > m) ? src[i] : m;
    return m;
}

// Here count is the number of interleaved real and imaginary pairs, so each buffer holds 2 * count
// floats. Reading all four parts first lets dst be the same buffer as a or b.
void LoopMultiplyComplex(float* dst, const float* a, const float* b, int count)
{
    for (int k = 0; k < count; ++k) {
        const float ar = a[2 * k], ai = a[2 * k + 1], br = b[2 * k], bi = b[2 * k + 1];
        dst[2 * k] = ar * br - ai * bi;
        dst[2 * k + 1] = ar * bi + ai * br;
    }
}

double LoopSumBuffer(const float* src, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += static_cast<double>(src[i]);
    return sum;
}

// The sum runs in double and is narrowed only when stored, so float rounding doesn't build up.
// From 0 with step 0.25 and count 4 it writes 0, 0.25, 0.5, 0.75 and returns 1.
double LoopFillRamp(float* dst, int count, double start, double step)
{
    double acc = start;
    for (int i = 0; i < count; ++i) {
        dst[i] = static_cast<float>(acc);
        acc += step;
    }
    return acc;
}

int LoopFindPeakIndex(const float* src, int count)
{
    int best = 0;
    float peak = std::fabs(src[0]);
    for (int i = 1; i < count; ++i) {
        const float v = std::fabs(src[i]);
        // The strict comparison keeps the first of equal peaks: {1, -3, 3} gives index 1.
        if (v > peak) {
            peak = v;
            best = i;
        }
    }
    return best;
}

void SleefExpfU10(float* dst, const float* src, int count)
{
    for (int i = 0; i < count; i += 8)
        _mm256_storeu_ps(dst + i, Sleef_expf8_u10avx2(_mm256_loadu_ps(src + i)));
}

void SleefLogfU10(float* dst, const float* src, int count)
{
    for (int i = 0; i < count; i += 8)
        _mm256_storeu_ps(dst + i, Sleef_logf8_u10avx2(_mm256_loadu_ps(src + i)));
}

void SleefSincosfU35(float* sinOut, float* cosOut, const float* src, int count)
{
    for (int i = 0; i < count; i += 8) {
        Sleef___m256_2 r = Sleef_sincosf8_u35avx2(_mm256_loadu_ps(src + i));
        _mm256_storeu_ps(sinOut + i, r.x);
        _mm256_storeu_ps(cosOut + i, r.y);
    }
}

void SleefPowfU10(float* dst, const float* src, int count, float exponent)
{
    const __m256 e = _mm256_set1_ps(exponent);
    for (int i = 0; i < count; i += 8)
        _mm256_storeu_ps(dst + i, Sleef_powf8_u10avx2(_mm256_loadu_ps(src + i), e));
}

void SleefAtan2fU35(float* dst, const float* pairs, int count)
{
    for (int k = 0; k < count; k += 8) {
        const __m256 lo = _mm256_loadu_ps(pairs + 2 * k), hi = _mm256_loadu_ps(pairs + 2 * k + 8);
        // The shuffles work within 128-bit halves, so the real parts come out as 0 1 4 5 2 3 6 7.
        // Swapping the two middle 64-bit pairs below restores the order 0 to 7, without which the
        // angles would land at the wrong indices.
        __m256 re = _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
        __m256 im = _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
        re = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(re), _MM_SHUFFLE(3, 1, 2, 0)));
        im = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(im), _MM_SHUFFLE(3, 1, 2, 0)));
        _mm256_storeu_ps(dst + k, Sleef_atan2f8_u35avx2(im, re));
    }
}

// The phase is unsigned and wraps modulo 2^32 by itself. The product is formed in double, because
// a float can't hold all 32 bits of a; 0x80000000 gives about 0.5.
uint32_t LoopPhaseRamp(float* out, uint32_t a, uint32_t d, int count)
{
    for (int i = 0; i < count; ++i, a += d)
        out[i] = static_cast<float>(static_cast<double>(a) * 2.3283064370807974e-10);
    return a;
}

namespace {

// Interpolates between cur at t = 0 and next at t = 1, with half the difference of the neighbours
// as the slope at each end, so adjacent segments join smoothly. For 0, 0, 1, 1 and t = 0.5 the
// coefficients are a3 = -1, a2 = 1.5, a1 = 0.5, and the result is 0.5.
float Cubic(float prev, float cur, float next, float next2, float t)
{
    const float a3 = (((cur - next) * 3.0f - prev) + next2) * 0.5f;
    const float a2 = ((next + next) + prev) - (cur * 5.0f + next2) * 0.5f;
    const float a1 = (next - prev) * 0.5f;
    const float t2 = t * t;
    return cur + (t * a1 + (t2 * a2 + t * (t2 * a3)));
}

}  // namespace

uint32_t LoopOscillateLinear(const float* table, float* out, uint32_t a, uint32_t d, int count)
{
    for (int i = 0; i < count; ++i, a += d) {
        // The top 13 bits pick the entry and the low 19 bits, scaled by 2^-19, the fraction: a =
        // 786432 gives k = 1 and t = 0.5. As k reaches 8191, the table needs a readable entry
        // 8192.
        const uint32_t k = a >> 19;
        const float t = static_cast<float>(a & 0x7FFFF) * 1.9073486328125e-06f;
        out[i] = (table[k + 1] - table[k]) * t + table[k];
    }
    return a;
}

uint32_t LoopOscillateCubic(const float* table, float* out, uint32_t a, uint32_t d, int count)
{
    for (int i = 0; i < count; ++i, a += d) {
        // The index is signed so that k - 1 is -1 at the start of the table and doesn't wrap.
        // Entries -1 to 8193 must be readable around the pointer.
        const int k = static_cast<int>(a >> 19);
        const float t = static_cast<float>(a & 0x7FFFF) * 1.9073486328125e-06f;
        out[i] = Cubic(table[k - 1], table[k], table[k + 1], table[k + 2], t);
    }
    return a;
}

void LoopWavetableCubic(const float* table, float* out, const float* phase, int count)
{
    for (int i = 0; i < count; ++i) {
        const float v = phase[i] * 8192.0f;
        // Truncation gives a fraction from 0 up to 1 only for phases that aren't negative.
        const int k = static_cast<int>(v);
        const float t = v - static_cast<float>(k);
        // Masking wraps the neighbours, so 8192 entries suffice without guard points; phase 1.0
        // gives k = 8192 and reads entry 0 as its current point.
        out[i] = Cubic(table[(k - 1) & 8191], table[k & 8191], table[(k + 1) & 8191], table[(k + 2) & 8191], t);
    }
}

void SleefSCurveWarp(float* out, const float* phase, const float* param, int count)
{
    const __m256 half = _mm256_set1_ps(0.5f), one = _mm256_set1_ps(1.0f), two = _mm256_set1_ps(2.0f);
    for (int i = 0; i < count; i += 8) {
        const __m256 x = _mm256_loadu_ps(phase + i);
        // The exponent is exp(8 * param - 4), so param 0.5 gives 1 and leaves phases from 0 to 1
        // unchanged.
        const __m256 e = Sleef_expf8_u10avx2(
            _mm256_fmadd_ps(_mm256_loadu_ps(param + i), _mm256_set1_ps(8.0f), _mm256_set1_ps(-4.0f)));
        const __m256 lower = _mm256_cmp_ps(x, half, _CMP_LE_OQ);
        const __m256 twice = _mm256_add_ps(x, x);
        // Choosing the base before the call lets one power serve both halves: 2x up to 0.5, and 2
        // - 2x above it, whose result is mirrored below. With exponent 1, x = 0.75 gives base 0.5,
        // scaled 0.25 and output 0.75.
        const __m256 power = Sleef_powf8_u10avx2(_mm256_blendv_ps(_mm256_sub_ps(two, twice), twice, lower), e);
        const __m256 scaled = _mm256_mul_ps(half, power);
        _mm256_storeu_ps(out + i, _mm256_blendv_ps(_mm256_min_ps(one, _mm256_sub_ps(one, scaled)), scaled, lower));
    }
}

void SleefPowerCurve(float* values, const float* param, int count)
{
    const __m256 sign = _mm256_set1_ps(-0.0f);
    for (int i = 0; i < count; i += 8) {
        const __m256 v = _mm256_loadu_ps(values + i);
        const __m256 s = _mm256_fmadd_ps(_mm256_loadu_ps(param + i), _mm256_set1_ps(2.0f), _mm256_set1_ps(-1.0f));
        // The exponent runs from 1/20 at param 0 through 1 at 0.5 to 20 at param 1.
        const __m256 e = Sleef_powf8_u10avx2(_mm256_set1_ps(20.0f), s);
        // The power is taken of the magnitude and the sign bit put back afterwards, since a
        // negative base with a fractional exponent would give NaN.
        const __m256 y = Sleef_powf8_u10avx2(_mm256_andnot_ps(sign, v), e);
        _mm256_storeu_ps(values + i, _mm256_or_ps(y, _mm256_and_ps(v, sign)));
    }
}

// Multiplies into out, which must already hold the signal. The sine makes 1 to 16 cycles over a
// unit phase as param goes from 0 to 1.
void SleefRingSineFactor(float* out, const float* phase, const float* param, int count)
{
    for (int i = 0; i < count; i += 8) {
        const __m256 cycles =
            _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(param + i), _mm256_set1_ps(15.0f)), _mm256_set1_ps(1.0f));
        const __m256 a = _mm256_mul_ps(_mm256_mul_ps(cycles, _mm256_loadu_ps(phase + i)), _mm256_set1_ps(6.2831855f));
        _mm256_storeu_ps(out + i, _mm256_mul_ps(_mm256_loadu_ps(out + i), Sleef_sinf8_u35avx2(a)));
    }
}
