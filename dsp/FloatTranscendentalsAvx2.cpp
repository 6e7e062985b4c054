// The AVX2 forms of the float transcendental kernels: blocks of 256 elements, each evaluated in
// groups of 8 and then one group of 4 with the vector approximations, the last 0 to 3 elements
// of a block (only the last block has any) with the C run-time. SinCosBuffer has no group of 4,
// and it and PowBuffer hand a whole block that fails their range test to the run-time.

#include <immintrin.h>

#include <cmath>

#include "dsp/FloatKernels.h"
#include "dsp/KernelTarget.h"
#include "dsp/TranscendentalBlocks.h"
#include "dsp/VectorMathAvx2.h"

namespace {

using kernelblocks::BlockLength;
using kernelblocks::BlockSize;
using kernelblocks::Overlap;
using kernelblocks::SinCosRunTime;

// A group of 4 runs through the 8-lane functions with its upper lanes zero (lanes are
// independent, so the values are those of a 4-lane evaluation).
DSP_AVX2 inline __m256 LoadLow4(const float* p)
{
    return _mm256_zextps128_ps256(_mm_loadu_ps(p));
}

DSP_AVX2 inline void StoreLow4(float* p, __m256 v)
{
    _mm_storeu_ps(p, _mm256_castps256_ps128(v));
}

DSP_AVX2 inline __m256 ExpLanes(__m256 x)
{
    // Above 87 the square of e^(x / 2) stays finite up to the float limit; the halves are
    // evaluated only for groups that have such a lane.
    const __m256 big = _mm256_cmp_ps(x, _mm256_set1_ps(87.0f), _CMP_GT_OQ);
    const __m256 whole = VectorExpFloat(x);
    if (_mm256_testz_ps(big, big))
        return whole;
    const __m256 half = VectorExpFloat(_mm256_mul_ps(x, _mm256_set1_ps(0.5f)));
    return _mm256_blendv_ps(whole, _mm256_mul_ps(half, half), big);
}

// The AVX2 evaluation of e^x for n (1 to 256) elements.
DSP_AVX2 void ExpBlock(float* dst, const float* src, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps(dst + i, ExpLanes(_mm256_loadu_ps(src + i)));
    if (i + 4 <= n) {
        StoreLow4(dst + i, ExpLanes(LoadLow4(src + i)));
        i += 4;
    }
    for (; i < n; ++i)
        dst[i] = expf(src[i]);
}

// The AVX2 evaluation of ln x for n elements.
DSP_AVX2 void LogBlock(float* dst, const float* src, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps(dst + i, VectorLogFloat(_mm256_loadu_ps(src + i)));
    if (i + 4 <= n) {
        StoreLow4(dst + i, VectorLogFloat(LoadLow4(src + i)));
        i += 4;
    }
    for (; i < n; ++i)
        dst[i] = logf(src[i]);
}

DSP_AVX2 inline __m128 PowLanes4(__m128 x, __m256d p)
{
    return _mm256_cvtpd_ps(VectorPow(_mm256_cvtps_pd(x), p));
}

// The AVX2 evaluation of x^exponent for n elements whose bases passed the range test: in
// double precision, the result rounded to float.
DSP_AVX2 void PowBlock(const float& exponent, float* dst, const float* src, int n)
{
    const __m256d p = _mm256_set1_pd(exponent);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m128 lo = PowLanes4(_mm_loadu_ps(src + i), p);
        __m128 hi = PowLanes4(_mm_loadu_ps(src + i + 4), p);
        _mm_storeu_ps(dst + i, lo);
        _mm_storeu_ps(dst + i + 4, hi);
    }
    if (i + 4 <= n) {
        _mm_storeu_ps(dst + i, PowLanes4(_mm_loadu_ps(src + i), p));
        i += 4;
    }
    for (; i < n; ++i)
        dst[i] = powf(src[i], exponent);
}

// All ones in the lanes with |x| > 8192 (infinities included, NaN not).
DSP_AVX2 inline __m256 LargeLanes(__m256 x)
{
    const __m256 abs = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    return _mm256_cmp_ps(_mm256_and_ps(x, abs), _mm256_set1_ps(8192.0f), _CMP_GT_OQ);
}

// True when some element has |x| > 8192 (infinities included, NaN not).
DSP_AVX2 bool HasLargeArgument(const float* src, int n)
{
    int i = 0;
    // One test for each group of 32, of the four comparisons together.
    auto big = [&](int at) DSP_AVX2 { return LargeLanes(_mm256_loadu_ps(src + at)); };
    for (; i + 32 <= n; i += 32) {
        const __m256 any = _mm256_or_ps(_mm256_or_ps(big(i), big(i + 8)), _mm256_or_ps(big(i + 16), big(i + 24)));
        if (!_mm256_testz_ps(any, any))
            return true;
    }
    for (; i + 8 <= n; i += 8) {
        const __m256 any = big(i);
        if (!_mm256_testz_ps(any, any))
            return true;
    }
    for (; i < n; ++i)
        if (std::fabs(src[i]) > 8192.0f)
            return true;
    return false;
}

// True when every element lies in 0 < x < 1e30 (the float nearest to it), NaN failing.
DSP_AVX2 bool InPowRange(const float* src, int n)
{
    const __m256 zero = _mm256_setzero_ps();
    const __m256 limit = _mm256_set1_ps(1e30f);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256 x = _mm256_loadu_ps(src + i);
        __m256 inside = _mm256_and_ps(_mm256_cmp_ps(x, zero, _CMP_GT_OQ), _mm256_cmp_ps(x, limit, _CMP_LT_OQ));
        if (_mm256_movemask_ps(inside) != 0xFF)
            return false;
    }
    for (; i < n; ++i)
        if (!(src[i] > 0.0f && src[i] < 1e30f))
            return false;
    return true;
}

}  // namespace

DSP_AVX2 void ExpBufferAvx2(float* dst, const float* src, int count)
{
    for (int start = 0; start < count; start += BlockSize)
        ExpBlock(dst + start, src + start, BlockLength(count, start));
}

DSP_AVX2 void LogBufferAvx2(float* dst, const float* src, int count)
{
    for (int start = 0; start < count; start += BlockSize)
        LogBlock(dst + start, src + start, BlockLength(count, start));
}

DSP_AVX2 void SinCosBufferAvx2(float* sinOut, float* cosOut, const float* src, int count)
{
    for (int start = 0; start < count; start += BlockSize) {
        const int n = BlockLength(count, start);
        const float* s = src + start;
        float* so = sinOut + start;
        float* co = cosOut + start;
        // A block with a large argument is taken by the run time whole. Written apart from its
        // input, the lanes are stored while their arguments are tested and written again by
        // the run time if one was large, which saves a pass over the block before them.
        const bool apart = !Overlap(so, s, n) && !Overlap(co, s, n);
        if (!apart && HasLargeArgument(s, n)) {
            SinCosRunTime(so, co, s, n);
            continue;
        }
        __m256 large = _mm256_setzero_ps();
        int i = 0;
        for (; i + 8 <= n; i += 8) {
            const __m256 x = _mm256_loadu_ps(s + i);
            large = _mm256_or_ps(large, LargeLanes(x));
            SinCosFloat8 r = VectorSinCosFloat(x, SinCosArguments::Moderate);
            _mm256_storeu_ps(so + i, r.sine);
            _mm256_storeu_ps(co + i, r.cosine);
        }
        if (apart && (!_mm256_testz_ps(large, large) || (i < n && HasLargeArgument(s + i, n - i)))) {
            SinCosRunTime(so, co, s, n);
            continue;
        }
        if (i < n)
            SinCosRunTime(so + i, co + i, s + i, n - i);
    }
}

DSP_AVX2 void PowBufferAvx2(float* dst, const float* src, int count, float exponent)
{
    for (int start = 0; start < count; start += BlockSize) {
        const int n = BlockLength(count, start);
        if (InPowRange(src + start, n)) {
            PowBlock(exponent, dst + start, src + start, n);
            continue;
        }
        for (int i = start; i < start + n; ++i)
            dst[i] = powf(src[i], exponent);
    }
}

DSP_AVX2 void ComplexPhaseAvx2(float* dst, const float* src, int count)
{
    // The parts are separated in registers (the layout of the scratch is free; which element
    // takes the lanes and which the run-time is not).
    for (int start = 0; start < count; start += BlockSize) {
        const int n = BlockLength(count, start);
        const float* pairs = src + 2 * static_cast<ptrdiff_t>(start);
        float* out = dst + start;
        int k = 0;
        for (; k + 8 <= n; k += 8) {
            __m256 lo = _mm256_loadu_ps(pairs + 2 * k), hi = _mm256_loadu_ps(pairs + 2 * k + 8);
            // Lane order after the shuffle is 0 1 4 5 2 3 6 7; the permute restores it.
            __m256 re = _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
            __m256 im = _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
            re = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(re), _MM_SHUFFLE(3, 1, 2, 0)));
            im = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(im), _MM_SHUFFLE(3, 1, 2, 0)));
            _mm256_storeu_ps(out + k, VectorAtan2Float(im, re));
        }
        if (k + 4 <= n) {
            __m256 four = _mm256_loadu_ps(pairs + 2 * k);
            __m256 parts = _mm256_permutevar8x32_ps(four, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
            __m256 re = _mm256_zextps128_ps256(_mm256_castps256_ps128(parts));
            __m256 im = _mm256_zextps128_ps256(_mm256_extractf128_ps(parts, 1));
            StoreLow4(out + k, VectorAtan2Float(im, re));
            k += 4;
        }
        for (; k < n; ++k)
            out[k] = atan2f(pairs[2 * k + 1], pairs[2 * k]);
    }
}
