/*
 * Computes the nine array kernels without AVX2 and defines the cells that callers go through. The
 * kernels do not call one another and keep no state. Where a loop takes pairs, the odd last
 * element is handled after it, and each group is loaded before its store so that source and
 * destination may be one array.
 */
#include "dsp/DoubleKernels.h"

#include <emmintrin.h>

#include <cmath>

// The baseline forms: SSE2 groups of 2 doubles where the arithmetic is element-wise, the rest one
// by one with the same operations, so no element's value depends on its place.

namespace {

// Even, so pairs never straddle two blocks and only the last block can leave a single element.
constexpr int ExpBlock = 256;
constexpr double ExpSquaringThreshold = 708.0;

// Takes the same path as a lane of the AVX2 groups: x = 709 gives e^354.5 squared. The last
// element of an odd count does not come here: with count 3, elements 0 and 1 do and element 2 goes
// straight to exp.
double ExpElementInGroup(double x)
{
    if (x > ExpSquaringThreshold) {
        const double half = std::exp(0.5 * x);
        return half * half;
    }
    return std::exp(x);
}

}  // namespace

double FillRampDoubleBaseline(double* dst, int count, double start, double step)
{
    double acc = start;
    for (int i = 0; i < count; ++i) {
        dst[i] = acc;
        // Rounding builds up along the chain, so dst[i] can differ from start + i * step. Passing
        // the returned value as the next start continues the ramp exactly.
        acc = step + acc;
    }
    return acc;
}

void ScaleBufferDoubleBaseline(double* dst, const double* src, int count, double k)
{
    const __m128d kk = _mm_set1_pd(k);
    int i = 0;
    for (; i + 2 <= count; i += 2)
        _mm_storeu_pd(dst + i, _mm_mul_pd(_mm_loadu_pd(src + i), kk));
    for (; i < count; ++i)
        dst[i] = src[i] * k;
}

void ScaleAndOffsetDoubleBaseline(double* dst, const double* src, int count, double k, double offset)
{
    const __m128d kk = _mm_set1_pd(k), oo = _mm_set1_pd(offset);
    int i = 0;
    for (; i + 2 <= count; i += 2)
        _mm_storeu_pd(dst + i, _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(src + i), kk), oo));
    for (; i < count; ++i)
        dst[i] = src[i] * k + offset;
}

// One vector per 128-bit register: (x, y).
void NormalizeVectors2DBaseline(double* dst, const double* src, int count)
{
    const __m128d floor = _mm_set_sd(1e-10);
    // ptrdiff_t keeps 2 * i from overflowing int at counts above 2^30.
    for (ptrdiff_t i = 0; i < count; ++i) {
        const __m128d v = _mm_loadu_pd(src + 2 * i);
        const __m128d squares = _mm_mul_pd(v, v);
        const __m128d length2 = _mm_add_sd(squares, _mm_unpackhi_pd(squares, squares));
        // maxsd gives its second operand when the first is NaN: a NaN length counts as 1e-10.
        const __m128d clamped = _mm_max_sd(length2, floor);
        // Only the low lane holds the factor, so it is copied to both lanes below. For (3, 4):
        // squared length 25, root 5, factor 0.2, result (0.6, 0.8).
        const __m128d s = _mm_div_sd(_mm_set_sd(1.0), _mm_sqrt_sd(clamped, clamped));
        _mm_storeu_pd(dst + 2 * i, _mm_mul_pd(v, _mm_unpacklo_pd(s, s)));
    }
}

void TurnVectors2DBaseline(double* dst, const double* src, int count)
{
    const __m128d signOfFirst = _mm_castsi128_pd(_mm_set_epi64x(0, static_cast<int64_t>(0x8000000000000000ull)));
    for (ptrdiff_t i = 0; i < count; ++i) {
        const __m128d v = _mm_loadu_pd(src + 2 * i);
        // Swaps (x, y) to (y, x), then flips the low lane's sign: (3, 4) becomes (-4, 3).
        _mm_storeu_pd(dst + 2 * i, _mm_xor_pd(_mm_shuffle_pd(v, v, 1), signOfFirst));
    }
}

void RaiseToFourthDoubleBaseline(double* dst, const double* src, int count)
{
    int i = 0;
    for (; i + 2 <= count; i += 2) {
        const __m128d x = _mm_loadu_pd(src + i);
        // Squaring the square would save a multiplication but could round differently from the
        // single element below and from the other forms.
        _mm_storeu_pd(dst + i, _mm_mul_pd(_mm_mul_pd(_mm_mul_pd(x, x), x), x));
    }
    for (; i < count; ++i) {
        const double x = src[i];
        dst[i] = ((x * x) * x) * x;
    }
}

void MultiplyBuffersDoubleBaseline(double* dst, const double* a, const double* b, int count)
{
    int i = 0;
    for (; i + 2 <= count; i += 2)
        _mm_storeu_pd(dst + i, _mm_mul_pd(_mm_loadu_pd(a + i), _mm_loadu_pd(b + i)));
    for (; i < count; ++i)
        dst[i] = a[i] * b[i];
}

void ExpBufferDoubleBaseline(double* dst, const double* src, int count)
{
    for (int start = 0; start < count; start += ExpBlock) {
        const int n = count - start < ExpBlock ? count - start : ExpBlock;
        int i = 0;
        for (; i + 2 <= n; i += 2) {
            const double x0 = src[start + i], x1 = src[start + i + 1];
            dst[start + i] = ExpElementInGroup(x0);
            dst[start + i + 1] = ExpElementInGroup(x1);
        }
        if (i < n)
            dst[start + i] = std::exp(src[start + i]);
    }
}

// Every element goes to the C run-time, so the blocks of the other forms change nothing here.
void SinCosBufferDoubleBaseline(double* sinDst, double* cosDst, const double* src, int count)
{
    for (int i = 0; i < count; ++i) {
        const double x = src[i];
        const double s = std::sin(x), c = std::cos(x);
        sinDst[i] = s;
        cosDst[i] = c;
    }
}

DSP_KERNEL_CELL(FillRampDouble);
DSP_KERNEL_CELL(ScaleBufferDouble);
DSP_KERNEL_CELL(ScaleAndOffsetDouble);
DSP_KERNEL_CELL(NormalizeVectors2D);
DSP_KERNEL_CELL(TurnVectors2D);
DSP_KERNEL_CELL(RaiseToFourthDouble);
DSP_KERNEL_CELL(MultiplyBuffersDouble);
DSP_KERNEL_CELL(ExpBufferDouble);
DSP_KERNEL_CELL(SinCosBufferDouble);
