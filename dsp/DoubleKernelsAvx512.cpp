// The AVX-512 forms of the double kernels, and the double whole-array loop and lane entry points
// of dsp/Avx512Routines.h.
//
// The element-wise kernels run 8 lanes per vector (passes of 32 elements or 16 vectors, then
// single vectors of 8 lanes) and hand the rest to their AVX2 forms, whose groups of 4 and single
// elements evaluate the same operations: the values are the AVX2 forms'. SinCosBufferDouble
// works in groups of 8 and so hands the run-time more elements (the last block length mod 8,
// and blocks of fewer than 8).

#include "dsp/IntrinsicsAvx512.h"

#include <cmath>
#include <cstdint>

#include "dsp/Avx512Routines.h"
#include "dsp/DoubleKernels.h"
#include "dsp/KernelTarget.h"
#include "dsp/VectorMathAvx512.h"

namespace {

constexpr int Block = 256;

DSP_AVX512 inline __m512d Load8(const double* p)
{
    return _mm512_loadu_pd(p);
}

DSP_AVX512 inline void Store8(double* p, __m512d v)
{
    _mm512_storeu_pd(p, v);
}

// dst[i] = op(src[i]) over passes of 32 and then groups of 8; returns the first element not
// written.
template <typename Op>
DSP_AVX512 int MapDouble8(double* dst, const double* src, int count, Op op)
{
    int i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m512d a = Load8(src + i), b = Load8(src + i + 8), c = Load8(src + i + 16), d = Load8(src + i + 24);
        Store8(dst + i, op(a));
        Store8(dst + i + 8, op(b));
        Store8(dst + i + 16, op(c));
        Store8(dst + i + 24, op(d));
    }
    for (; i + 8 <= count; i += 8)
        Store8(dst + i, op(Load8(src + i)));
    return i;
}

struct ScaleOp {
    double k;
    DSP_AVX512 __m512d operator()(__m512d x) const { return _mm512_mul_pd(x, _mm512_set1_pd(k)); }
};

struct ScaleAndOffsetOp {
    double k, offset;
    DSP_AVX512 __m512d operator()(__m512d x) const
    {
        return _mm512_fmadd_pd(x, _mm512_set1_pd(k), _mm512_set1_pd(offset));
    }
};

struct FourthOp {
    DSP_AVX512 __m512d operator()(__m512d x) const { return _mm512_mul_pd(_mm512_mul_pd(_mm512_mul_pd(x, x), x), x); }
};

// Lanes above 708 take e^(x / 2) squared, the others e^x; NaN lanes take the plain path.
DSP_AVX512 inline __m512d ExpLanes8(__m512d x)
{
    const __mmask8 big = _mm512_cmp_pd_mask(x, _mm512_set1_pd(708.0), _CMP_GT_OQ);
    const __m512d plain = VectorExp(x);
    if (!big)
        return plain;
    const __m512d half = VectorExp(_mm512_mul_pd(x, _mm512_set1_pd(0.5)));
    return _mm512_mask_mul_pd(plain, big, half, half);
}

DSP_AVX512 inline __m256d ExpLanes4(__m256d x)
{
    const __m256d big = _mm256_cmp_pd(x, _mm256_set1_pd(708.0), _CMP_GT_OQ);
    const __m256d plain = VectorExp(x);
    if (_mm256_movemask_pd(big) == 0)
        return plain;
    const __m256d half = VectorExp(_mm256_mul_pd(x, _mm256_set1_pd(0.5)));
    return _mm256_blendv_pd(plain, _mm256_mul_pd(half, half), big);
}

// True when the block must go to the C run-time: an element of magnitude above 1e6 (±∞
// included; NaN compares false).
DSP_AVX512 bool NeedsRunTime(const double* src, int n)
{
    const __m512d limit = _mm512_set1_pd(1e6);
    const __m512i magnitude = _mm512_set1_epi64(0x7FFFFFFFFFFFFFFF);
    int i = 0;
    __mmask8 any = 0;
    for (; i + 8 <= n; i += 8)
        any |= _mm512_cmp_pd_mask(vectormath::AndBits(Load8(src + i), magnitude), limit, _CMP_GT_OQ);
    if (any)
        return true;
    for (; i < n; ++i)
        if (std::fabs(src[i]) > 1e6)
            return true;
    return false;
}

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

namespace avx512 {

DSP_AVX512 void VectorExpDoubleArray(double* out, const double* in, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8)
        Store8(out + i, ExpLanes8(Load8(in + i)));
    if (i + 4 <= count) {
        _mm256_storeu_pd(out + i, ExpLanes4(_mm256_loadu_pd(in + i)));
        i += 4;
    }
    if (i + 2 <= count) {
        const __m256d x = _mm256_castpd128_pd256(_mm_loadu_pd(in + i));
        _mm_storeu_pd(out + i, _mm256_castpd256_pd128(ExpLanes4(x)));
        i += 2;
    }
    if (i < count)
        out[i] = std::exp(in[i]);
}

DSP_AVX512 void ExpDoubleLanes(const double* x, double* out, int count)
{
    for (int i = 0; i + 8 <= count; i += 8)
        Store8(out + i, VectorExp(Load8(x + i)));
}

DSP_AVX512 void LogDoubleLanes(const double* x, double* out, int count)
{
    for (int i = 0; i + 8 <= count; i += 8)
        Store8(out + i, VectorLog(Load8(x + i)));
}

DSP_AVX512 void PowDoubleLanes(const double* base, const double* exponent, double* out, int count)
{
    for (int i = 0; i + 8 <= count; i += 8)
        Store8(out + i, VectorPow(Load8(base + i), Load8(exponent + i)));
}

DSP_AVX512 void SinCosDoubleLanes(const double* x, double* sine, double* cosine, int count)
{
    for (int i = 0; i + 8 <= count; i += 8) {
        const SinCosDouble8 r = VectorSinCos(Load8(x + i));
        Store8(sine + i, r.sine);
        Store8(cosine + i, r.cosine);
    }
}

}  // namespace avx512

DSP_AVX512 double FillRampDoubleAvx512(double* dst, int count, double start, double step)
{
    // The chain of additions decides every value: element by element.
    double acc = start;
    for (int i = 0; i < count; ++i) {
        dst[i] = acc;
        acc = step + acc;
    }
    return acc;
}

DSP_AVX512 void ScaleBufferDoubleAvx512(double* dst, const double* src, int count, double k)
{
    const int i = MapDouble8(dst, src, count, ScaleOp{k});
    ScaleBufferDoubleAvx2(dst + i, src + i, count - i, k);
}

DSP_AVX512 void ScaleAndOffsetDoubleAvx512(double* dst, const double* src, int count, double k, double offset)
{
    const int i = MapDouble8(dst, src, count, ScaleAndOffsetOp{k, offset});
    ScaleAndOffsetDoubleAvx2(dst + i, src + i, count - i, k, offset);
}

DSP_AVX512 void NormalizeVectors2DAvx512(double* dst, const double* src, int count)
{
    const __m512d floor = _mm512_set1_pd(1e-10), one = _mm512_set1_pd(1.0);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const ptrdiff_t at = 2 * static_cast<ptrdiff_t>(i);
        const __m512d a = Load8(src + at), b = Load8(src + at + 8);
        // x of the vectors in the order 0, 4, 1, 5, …, and their y.
        const __m512d x = _mm512_unpacklo_pd(a, b), y = _mm512_unpackhi_pd(a, b);
        const __m512d length2 = _mm512_fmadd_pd(x, x, _mm512_mul_pd(y, y));
        // maxpd gives its second operand when the first is NaN: a NaN length counts as 1e-10.
        const __m512d k = _mm512_div_pd(one, _mm512_sqrt_pd(_mm512_max_pd(length2, floor)));
        const __m512d xk = _mm512_mul_pd(x, k), yk = _mm512_mul_pd(y, k);
        Store8(dst + at, _mm512_unpacklo_pd(xk, yk));
        Store8(dst + at + 8, _mm512_unpackhi_pd(xk, yk));
    }
    const ptrdiff_t at = 2 * static_cast<ptrdiff_t>(i);
    NormalizeVectors2DAvx2(dst + at, src + at, count - i);
}

DSP_AVX512 void TurnVectors2DAvx512(double* dst, const double* src, int count)
{
    const __m512i signOfFirst = _mm512_set4_epi64(0, static_cast<int64_t>(0x8000000000000000ull), 0,
                                                  static_cast<int64_t>(0x8000000000000000ull));
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const ptrdiff_t at = 2 * static_cast<ptrdiff_t>(i);
        __m512d v[4];
        for (int j = 0; j < 4; ++j)
            v[j] = Load8(src + at + 8 * j);
        for (int j = 0; j < 4; ++j)
            Store8(dst + at + 8 * j, _mm512_castsi512_pd(_mm512_xor_si512(
                                         _mm512_castpd_si512(_mm512_permute_pd(v[j], 0x55)), signOfFirst)));
    }
    const ptrdiff_t at = 2 * static_cast<ptrdiff_t>(i);
    TurnVectors2DAvx2(dst + at, src + at, count - i);
}

DSP_AVX512 void RaiseToFourthDoubleAvx512(double* dst, const double* src, int count)
{
    const int i = MapDouble8(dst, src, count, FourthOp{});
    RaiseToFourthDoubleAvx2(dst + i, src + i, count - i);
}

DSP_AVX512 void MultiplyBuffersDoubleAvx512(double* dst, const double* a, const double* b, int count)
{
    int i = 0;
    for (; i + 32 <= count; i += 32)
        for (int j = 0; j < 32; j += 8)
            Store8(dst + i + j, _mm512_mul_pd(Load8(a + i + j), Load8(b + i + j)));
    for (; i + 8 <= count; i += 8)
        Store8(dst + i, _mm512_mul_pd(Load8(a + i), Load8(b + i)));
    MultiplyBuffersDoubleAvx2(dst + i, a + i, b + i, count - i);
}

DSP_AVX512 void ExpBufferDoubleAvx512(double* dst, const double* src, int count)
{
    for (int start = 0; start < count; start += Block)
        avx512::VectorExpDoubleArray(dst + start, src + start, count - start < Block ? count - start : Block);
}

DSP_AVX512 void SinCosBufferDoubleAvx512(double* sinDst, double* cosDst, const double* src, int count)
{
    for (int start = 0; start < count; start += Block) {
        const int n = count - start < Block ? count - start : Block;
        double* s = sinDst + start;
        double* c = cosDst + start;
        const double* x = src + start;
        if (n < 8 || NeedsRunTime(x, n)) {
            SinCosElements(s, c, x, n);
            continue;
        }
        int i = 0;
        for (; i + 8 <= n; i += 8) {
            const SinCosDouble8 r = VectorSinCos(Load8(x + i));
            Store8(s + i, r.sine);
            Store8(c + i, r.cosine);
        }
        SinCosElements(s + i, c + i, x + i, n - i);
    }
}
