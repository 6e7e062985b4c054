/*
 * Computes the nine kernels with AVX2, on vectors of 4 doubles or, for the ramp, one element at a
 * time. The plain arithmetic kernels run vector groups and then single elements with the same
 * operations, so a value does not depend on its place. The exponential and the sine and cosine
 * work block by block and mix VectorExp or VectorSinCos with the C run-time, so there the choice
 * depends on an element's position or on its block's contents. No kernel keeps state or calls
 * another.
 */
#include <immintrin.h>

#include <cmath>

#include "dsp/DoubleKernels.h"
#include "dsp/KernelTarget.h"
#include "dsp/VectorMathAvx2.h"

namespace {

constexpr int Block = 256;

// Rounds a * b + c once, like a lane of _mm256_fmadd_pd, so single leftover elements match the
// vector ones bit for bit.
DSP_AVX2 double Fma(double a, double b, double c)
{
    return _mm_cvtsd_f64(_mm_fmadd_sd(_mm_set_sd(a), _mm_set_sd(b), _mm_set_sd(c)));
}

DSP_AVX2 __m256d Load(const double* p)
{
    return _mm256_loadu_pd(p);
}

DSP_AVX2 void Store(double* p, __m256d v)
{
    _mm256_storeu_pd(p, v);
}

// Lanes above 708 take e^(x / 2) squared, the others e^x; NaN lanes take the plain path.
DSP_AVX2 __m256d ExpLanes(__m256d x)
{
    const __m256d big = _mm256_cmp_pd(x, _mm256_set1_pd(708.0), _CMP_GT_OQ);
    const __m256d plain = VectorExp(x);
    if (_mm256_movemask_pd(big) == 0)
        return plain;
    // Computed for all four lanes, but the blend keeps it only where big is set: for lanes (1,
    // 709, 2, 3) only the second becomes e^354.5 squared.
    const __m256d half = VectorExp(_mm256_mul_pd(x, _mm256_set1_pd(0.5)));
    return _mm256_blendv_pd(plain, _mm256_mul_pd(half, half), big);
}

// dst[0 .. n - 1] for n ≤ 256: groups of 4, one group of 2, the odd last element by exp().
DSP_AVX2 void ExpBlockDouble(double* dst, const double* src, int n)
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        Store(dst + i, ExpLanes(Load(src + i)));
    if (i + 2 <= n) {
        // The upper two lanes are undefined after the cast. They may trigger the second VectorExp
        // call for nothing, but lanes are blended one by one and only the lower two are stored.
        const __m256d x = _mm256_castpd128_pd256(_mm_loadu_pd(src + i));
        _mm_storeu_pd(dst + i, _mm256_castpd256_pd128(ExpLanes(x)));
        i += 2;
    }
    if (i < n)
        dst[i] = std::exp(src[i]);
}

// True when the block must go to the C run-time: an element of magnitude above 1e6 (±∞
// included; NaN compares false).
DSP_AVX2 bool NeedsRunTime(const double* src, int n)
{
    const __m256d limit = _mm256_set1_pd(1e6);
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    int i = 0;
    __m256d any = _mm256_setzero_pd();
    for (; i + 4 <= n; i += 4)
        any = _mm256_or_pd(any, _mm256_cmp_pd(_mm256_and_pd(Load(src + i), magnitude), limit, _CMP_GT_OQ));
    if (_mm256_movemask_pd(any) != 0)
        return true;
    // The leftover elements count too: one large value here sends the whole block to the run-time.
    for (; i < n; ++i)
        if (std::fabs(src[i]) > 1e6)
            return true;
    return false;
}

// x is read before either store, so src may be the same array as sinDst or cosDst.
void SinCosElements(double* sinDst, double* cosDst, const double* src, int n)
{
    for (int i = 0; i < n; ++i) {
        const double x = src[i];
        const double s = std::sin(x), c = std::cos(x);
        sinDst[i] = s;
        cosDst[i] = c;
    }
}

}  // namespace

DSP_AVX2 double FillRampDoubleAvx2(double* dst, int count, double start, double step)
{
    double acc = start;
    // Each value needs the rounded sum before it; adding in lanes would round differently from the
    // baseline.
    for (int i = 0; i < count; ++i) {
        dst[i] = acc;
        acc = step + acc;
    }
    return acc;
}

DSP_AVX2 void ScaleBufferDoubleAvx2(double* dst, const double* src, int count, double k)
{
    const __m256d kk = _mm256_set1_pd(k);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256d a = Load(src + i), b = Load(src + i + 4), c = Load(src + i + 8), d = Load(src + i + 12);
        Store(dst + i, _mm256_mul_pd(a, kk));
        Store(dst + i + 4, _mm256_mul_pd(b, kk));
        Store(dst + i + 8, _mm256_mul_pd(c, kk));
        Store(dst + i + 12, _mm256_mul_pd(d, kk));
    }
    for (; i + 4 <= count; i += 4)
        Store(dst + i, _mm256_mul_pd(Load(src + i), kk));
    for (; i < count; ++i)
        dst[i] = src[i] * k;
}

DSP_AVX2 void ScaleAndOffsetDoubleAvx2(double* dst, const double* src, int count, double k, double offset)
{
    const __m256d kk = _mm256_set1_pd(k), oo = _mm256_set1_pd(offset);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256d a = Load(src + i), b = Load(src + i + 4);
        Store(dst + i, _mm256_fmadd_pd(a, kk, oo));
        Store(dst + i + 4, _mm256_fmadd_pd(b, kk, oo));
    }
    for (; i + 4 <= count; i += 4)
        Store(dst + i, _mm256_fmadd_pd(Load(src + i), kk, oo));
    // A separate product and sum would round twice here and could differ from the lanes above.
    for (; i < count; ++i)
        dst[i] = Fma(src[i], k, offset);
}

DSP_AVX2 void NormalizeVectors2DAvx2(double* dst, const double* src, int count)
{
    const __m256d floor = _mm256_set1_pd(1e-10), one = _mm256_set1_pd(1.0);
    ptrdiff_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256d a = Load(src + 2 * i), b = Load(src + 2 * i + 4);
        // x of vectors 0, 2, 1, 3 and their y.
        const __m256d x = _mm256_unpacklo_pd(a, b), y = _mm256_unpackhi_pd(a, b);
        const __m256d length2 = _mm256_fmadd_pd(x, x, _mm256_mul_pd(y, y));
        // maxpd gives its second operand when the first is NaN: a NaN length counts as 1e-10.
        const __m256d k = _mm256_div_pd(one, _mm256_sqrt_pd(_mm256_max_pd(length2, floor)));
        const __m256d xk = _mm256_mul_pd(x, k), yk = _mm256_mul_pd(y, k);
        // The same unpacking restores the order: the low halves give vectors 0 and 1, the high
        // halves 2 and 3.
        Store(dst + 2 * i, _mm256_unpacklo_pd(xk, yk));
        Store(dst + 2 * i + 4, _mm256_unpackhi_pd(xk, yk));
    }
    for (; i < count; ++i) {
        const double x = src[2 * i], y = src[2 * i + 1];
        // Rounds y * y first and fuses x * x, as the lanes do; swapping the roles could change the
        // last bit.
        const __m128d length2 = _mm_set_sd(Fma(x, x, y * y));
        const __m128d clamped = _mm_max_sd(length2, _mm_set_sd(1e-10));
        const double k = 1.0 / _mm_cvtsd_f64(_mm_sqrt_sd(clamped, clamped));
        dst[2 * i] = x * k;
        dst[2 * i + 1] = y * k;
    }
}

DSP_AVX2 void TurnVectors2DAvx2(double* dst, const double* src, int count)
{
    const __m256d signOfFirst = _mm256_castsi256_pd(_mm256_setr_epi64x(static_cast<int64_t>(0x8000000000000000ull), 0,
                                                                       static_cast<int64_t>(0x8000000000000000ull), 0));
    ptrdiff_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256d v[4];
        for (int j = 0; j < 4; ++j)
            v[j] = Load(src + 2 * i + 4 * j);
        // Control 0x5 swaps the two doubles in each 128-bit half, and the mask then flips lanes 0
        // and 2, the new first components.
        for (int j = 0; j < 4; ++j)
            Store(dst + 2 * i + 4 * j, _mm256_xor_pd(_mm256_permute_pd(v[j], 0x5), signOfFirst));
    }
    for (; i < count; ++i) {
        const __m128d v = _mm_loadu_pd(src + 2 * i);
        _mm_storeu_pd(dst + 2 * i, _mm_xor_pd(_mm_shuffle_pd(v, v, 1), _mm256_castpd256_pd128(signOfFirst)));
    }
}

DSP_AVX2 void RaiseToFourthDoubleAvx2(double* dst, const double* src, int count)
{
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256d x = Load(src + i);
        Store(dst + i, _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(x, x), x), x));
    }
    for (; i < count; ++i) {
        const double x = src[i];
        dst[i] = ((x * x) * x) * x;
    }
}

DSP_AVX2 void MultiplyBuffersDoubleAvx2(double* dst, const double* a, const double* b, int count)
{
    int i = 0;
    for (; i + 16 <= count; i += 16)
        for (int j = 0; j < 16; j += 4)
            Store(dst + i + j, _mm256_mul_pd(Load(a + i + j), Load(b + i + j)));
    for (; i + 4 <= count; i += 4)
        Store(dst + i, _mm256_mul_pd(Load(a + i), Load(b + i)));
    for (; i < count; ++i)
        dst[i] = a[i] * b[i];
}

DSP_AVX2 void ExpBufferDoubleAvx2(double* dst, const double* src, int count)
{
    // Only the last block can be shorter than 256, so only it can need the group of 2 or exp():
    // count 259 gives blocks of 256 and 3, the latter split 2 + 1.
    for (int start = 0; start < count; start += Block)
        ExpBlockDouble(dst + start, src + start, count - start < Block ? count - start : Block);
}

DSP_AVX2 void SinCosBufferDoubleAvx2(double* sinDst, double* cosDst, const double* src, int count)
{
    for (int start = 0; start < count; start += Block) {
        const int n = count - start < Block ? count - start : Block;
        double* s = sinDst + start;
        double* c = cosDst + start;
        const double* x = src + start;
        // The check must come before any store to the block, since x may be the same array as s or
        // c.
        if (n < 4 || NeedsRunTime(x, n)) {
            SinCosElements(s, c, x, n);
            continue;
        }
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            const SinCosDouble4 r = VectorSinCos(Load(x + i));
            Store(s + i, r.sine);
            Store(c + i, r.cosine);
        }
        // 0 to 3 elements remain: count 261 leaves a last block of 5, with 4 in a group and 1
        // here.
        SinCosElements(s + i, c + i, x + i, n - i);
    }
}
