// The reference loops and SLEEF calls of the double, segment, interpolation and scrambler
// benchmarks. This file alone (with reference_loops.cpp) is compiled with -O3
// -march=x86-64-v3 (bench.cmake); its functions run only after the benchmark has checked for
// AVX2.

#include <immintrin.h>
#include <sleef.h>

#include <cmath>

#include "ReferenceLoopsDouble.h"

// Double-precision SLEEF calls run beside scalar loops for 2D vectors, a quartic, fixed-point
// resampling and a repeating XOR key. The SLEEF loops take whole groups of four only, so up to
// three trailing outputs stay unwritten, while the scalar loops handle every element. The split
// curve picks one of two pieces per lane and evaluates it through a shared helper.
void SleefExpdU10(double* dst, const double* src, int count)
{
    for (int i = 0; i + 4 <= count; i += 4)
        _mm256_storeu_pd(dst + i, Sleef_expd4_u10avx2(_mm256_loadu_pd(src + i)));
}

void SleefSincosdU35(double* sinOut, double* cosOut, const double* src, int count)
{
    for (int i = 0; i + 4 <= count; i += 4) {
        const Sleef___m256d_2 r = Sleef_sincosd4_u35avx2(_mm256_loadu_pd(src + i));
        _mm256_storeu_pd(sinOut + i, r.x);
        _mm256_storeu_pd(cosOut + i, r.y);
    }
}

namespace {

// Computes Base + Span * (1 - (1 - t^InnerExponent)^OuterExponent), with t = (x + Offset) * Scale.
// Both maxima keep negative bases out of the power calls. With t = 0.6, exponents 2 and 0.5, Span
// 2 and Base 1, w is 0.64, v is 0.8 and the result 1.4.
__m256d PieceWithSleef(const PowerCurvePiece& p, __m256d x)
{
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0);
    const __m256d t =
        _mm256_max_pd(zero, _mm256_mul_pd(_mm256_add_pd(x, _mm256_set1_pd(p.Offset)), _mm256_set1_pd(p.Scale)));
    const __m256d w = _mm256_max_pd(zero, _mm256_sub_pd(one, Sleef_powd4_u10avx2(t, _mm256_set1_pd(p.InnerExponent))));
    const __m256d v = Sleef_powd4_u10avx2(w, _mm256_set1_pd(p.OuterExponent));
    return _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(one, v), _mm256_set1_pd(p.Span)), _mm256_set1_pd(p.Base));
}

}  // namespace

void SleefPowdSplitCurve(const TwoPiecePowerCurve& curve, double* dst, const double* src, int count)
{
    const __m256d split = _mm256_set1_pd(curve.Split);
    for (int i = 0; i + 4 <= count; i += 4) {
        const __m256d x = _mm256_loadu_pd(src + i);
        // A value equal to Split belongs to the second piece.
        const __m256d below = _mm256_cmp_pd(x, split, _CMP_LT_OQ);
        const int mask = _mm256_movemask_pd(below);
        __m256d y;
        // Each piece costs two power calls, so both are evaluated only when the group straddles
        // the split. With Split 0.5, the inputs 0.1, 0.2, 0.6, 0.7 give mask 3 and take the blend.
        if (mask == 0xF)
            y = PieceWithSleef(curve.First, x);
        else if (mask == 0)
            y = PieceWithSleef(curve.Second, x);
        else
            y = _mm256_blendv_pd(PieceWithSleef(curve.Second, x), PieceWithSleef(curve.First, x), below);
        _mm256_storeu_pd(dst + i, y);
    }
}

void LoopNormalizeVectors2D(double* dst, const double* src, int count)
{
    for (int i = 0; i < count; ++i) {
        const double x = src[2 * i], y = src[2 * i + 1];
        double s = x * x + y * y;
        // The floor avoids a division by zero: a zero vector stays zero, and one shorter than 1e-5
        // is scaled by 1e5 and stays below unit length. (3, 4) becomes (0.6, 0.8).
        s = s > 1e-10 ? s : 1e-10;
        const double k = 1.0 / std::sqrt(s);
        dst[2 * i] = x * k;
        dst[2 * i + 1] = y * k;
    }
}

void LoopEvaluateQuarticPointsDouble(const QuarticShape& s, double* dst, const double* x, int count)
{
    // Local copies keep stores through dst from forcing the coefficients to be reloaded.
    const double offset = s.Offset, c4 = s.C4, c3 = s.C3, c2 = s.C2, c1 = s.C1, c0 = s.C0;
    for (int i = 0; i < count; ++i) {
        const double u = x[i] + offset;
        dst[i] = (c1 * u + (c2 * u * u + (c4 * u * u * u * u + c3 * u * u * u))) + c0;
    }
}

void LoopCubicResample(float* dst, int count, const float* src, int64_t start, int64_t step)
{
    int64_t p = start;
    for (int i = 0; i < count; ++i) {
        // The position has 32 integer and 32 fraction bits: 0x180000000 is 1.5, giving k = 1 and t
        // = 0.5. Entries k - 1 to k + 2 must be readable for every position visited.
        const int32_t k = static_cast<int32_t>(p >> 32);
        const float t = static_cast<float>(static_cast<uint32_t>(p)) * 0x1p-32f;
        const float ym1 = src[k - 1], y0 = src[k], y1 = src[k + 1], y2 = src[k + 2];
        const float a3 = ((y0 - y1) * 3.0f - ym1 + y2) * 0.5f;
        const float a2 = (y1 + y1 + ym1) - (y0 * 5.0f + y2) * 0.5f;
        const float a1 = (y1 - ym1) * 0.5f;
        const float t2 = t * t;
        dst[i] = ((a3 * t2) * t + t2 * a2) + a1 * t + y0;
        p += step;
    }
}

// The key restarts every 256 bytes, so byte 300 uses key[44]. A second pass restores the data; a
// buffer handled in parts must be cut at multiples of 256, because each call begins at key[0].
void LoopXorKeyPattern(uint8_t* buffer, int length, const uint8_t key[256])
{
    for (int i = 0; i < length; ++i)
        buffer[i] ^= key[i & 255];
}
