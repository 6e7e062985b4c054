// The AVX-512 forms of the float kernels, and the float whole-array loops and lane entry points
// of dsp/Avx512Routines.h.
//
// An element-wise kernel runs its operation on 16 lanes (steps of 64, then of 16) and hands the
// last count mod 16 elements to its AVX2 form, whose steps of 8 and 4 and single elements
// evaluate the same operation: every element gets the same instructions wherever it falls, so
// the AVX-512 form gives the AVX2 form's values. AccumulateProduct below 1024 elements and
// from 2^18, and PanStereo from 2^18, run wholly in the AVX2 form, which is faster there. The transcendental
// kernels keep the AVX2 forms' blocks of 256 and range tests; only SinCosBuffer hands more
// elements to the run-time (the last count mod 16 where the AVX2 form hands count mod 8).

#include "dsp/IntrinsicsAvx512.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "dsp/Avx512Routines.h"
#include "dsp/FloatKernels.h"
#include "dsp/KernelTarget.h"
#include "dsp/TranscendentalBlocks.h"
#include "dsp/VectorMathAvx512.h"

namespace {

DSP_AVX512 inline __m512 Load16(const float* p)
{
    return _mm512_loadu_ps(p);
}

DSP_AVX512 inline void Store16(float* p, __m512 v)
{
    _mm512_storeu_ps(p, v);
}

DSP_AVX512 inline __m512 Splat(float v)
{
    return _mm512_set1_ps(v);
}

// The elements before the first 64-byte boundary of dst, for the long arrays of the kernels
// bound by loads and stores: the AVX2 form takes them, so that the 16-lane steps store whole
// cache lines (an unaligned 64-byte access touches two). 0 for short arrays.
inline int AlignmentHead(const float* dst, int count)
{
    if (count < 256)
        return 0;
    return static_cast<int>((64 - (reinterpret_cast<uintptr_t>(dst) & 63)) / 4) & 15;
}

// dst[i] = op(src[i]) for the whole groups of 16; returns the first element not written.
template <typename Op>
DSP_AVX512 int MapUnary16(float* dst, const float* src, int count, Op op)
{
    int i = 0;
    for (; i + 64 <= count; i += 64) {
        __m512 a = Load16(src + i), b = Load16(src + i + 16), c = Load16(src + i + 32), d = Load16(src + i + 48);
        Store16(dst + i, op(a));
        Store16(dst + i + 16, op(b));
        Store16(dst + i + 32, op(c));
        Store16(dst + i + 48, op(d));
    }
    for (; i + 16 <= count; i += 16)
        Store16(dst + i, op(Load16(src + i)));
    return i;
}

// dst[i] = op(a[i], b[i]) for the whole groups of 16.
template <typename Op>
DSP_AVX512 int MapBinary16(float* dst, const float* a, const float* b, int count, Op op)
{
    int i = 0;
    for (; i + 32 <= count; i += 32) {
        __m512 a0 = Load16(a + i), a1 = Load16(a + i + 16);
        __m512 b0 = Load16(b + i), b1 = Load16(b + i + 16);
        Store16(dst + i, op(a0, b0));
        Store16(dst + i + 16, op(a1, b1));
    }
    for (; i + 16 <= count; i += 16)
        Store16(dst + i, op(Load16(a + i), Load16(b + i)));
    return i;
}

// dst[i] = op(a[i], b[i], c[i]) for the whole groups of 16.
template <typename Op>
DSP_AVX512 int MapTernary16(float* dst, const float* a, const float* b, const float* c, int count, Op op)
{
    int i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m512 a0 = Load16(a + i), a1 = Load16(a + i + 16);
        const __m512 b0 = Load16(b + i), b1 = Load16(b + i + 16);
        const __m512 c0 = Load16(c + i), c1 = Load16(c + i + 16);
        Store16(dst + i, op(a0, b0, c0));
        Store16(dst + i + 16, op(a1, b1, c1));
    }
    for (; i + 16 <= count; i += 16)
        Store16(dst + i, op(Load16(a + i), Load16(b + i), Load16(c + i)));
    return i;
}

// p = a[i] · (b ? b[i] : k); outA = outA + p or p; outB likewise, for the whole groups of 16.
template <bool Adding>
DSP_AVX512 int PairOutputs16(float* outA, float* outB, const float* a, const float* b, float k, int count)
{
    int i = 0;
    const __m512 gain = Splat(k);
    for (; i + 16 <= count; i += 16) {
        __m512 p = _mm512_mul_ps(Load16(a + i), b ? Load16(b + i) : gain);
        if constexpr (Adding) {
            Store16(outA + i, _mm512_add_ps(Load16(outA + i), p));
            Store16(outB + i, _mm512_add_ps(Load16(outB + i), p));
        } else {
            Store16(outA + i, p);
            Store16(outB + i, p);
        }
    }
    return i;
}

struct NegateOp {
    DSP_AVX512 __m512 operator()(__m512 x) const { return vectormath::XorBits(x, Splat(-0.0f)); }
};

struct ClampOp {
    float lo, hi;
    DSP_AVX512 __m512 operator()(__m512 s) const { return _mm512_max_ps(Splat(lo), _mm512_min_ps(Splat(hi), s)); }
};

struct ScaleOp {
    float k;
    DSP_AVX512 __m512 operator()(__m512 s) const { return _mm512_mul_ps(s, Splat(k)); }
};

struct AccumulateScaledOp {
    float k;
    DSP_AVX512 __m512 operator()(__m512 d, __m512 s) const { return _mm512_fmadd_ps(Splat(k), s, d); }
};

struct OffsetAndScaleOp {
    float o, k;
    DSP_AVX512 __m512 operator()(__m512 s) const { return _mm512_mul_ps(_mm512_add_ps(s, Splat(o)), Splat(k)); }
};

struct ScaleAndOffsetOp {
    float k, o;
    DSP_AVX512 __m512 operator()(__m512 s) const { return _mm512_fmadd_ps(s, Splat(k), Splat(o)); }
};

struct MixOp {
    float ka, kb;
    DSP_AVX512 __m512 operator()(__m512 x, __m512 y) const
    {
        return _mm512_fmadd_ps(Splat(ka), x, _mm512_mul_ps(Splat(kb), y));
    }
};

struct FourthOp {
    DSP_AVX512 __m512 operator()(__m512 s) const { return _mm512_mul_ps(_mm512_mul_ps(_mm512_mul_ps(s, s), s), s); }
};

struct AddConstantOp {
    float c;
    DSP_AVX512 __m512 operator()(__m512 s) const { return _mm512_add_ps(s, Splat(c)); }
};

struct AddOp {
    DSP_AVX512 __m512 operator()(__m512 d, __m512 s) const { return _mm512_add_ps(d, s); }
};

struct MulOp {
    DSP_AVX512 __m512 operator()(__m512 d, __m512 s) const { return _mm512_mul_ps(d, s); }
};

struct AccumulateProductOp {
    DSP_AVX512 __m512 operator()(__m512 d, __m512 x, __m512 y) const { return _mm512_fmadd_ps(x, y, d); }
};

// Lanes with s ≥ lo (ordered) keep s, the others take lo.
struct ClampBelowOp {
    float lo;
    DSP_AVX512 __m512 operator()(__m512 s) const
    {
        const __m512 l = Splat(lo);
        return _mm512_mask_mov_ps(l, _mm512_cmp_ps_mask(s, l, _CMP_GE_OQ), s);
    }
};

}  // namespace

DSP_AVX512 double SumBufferAvx512(const float* src, int count)
{
    // The additions in index order: the sequential sum bit for bit.
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += static_cast<double>(src[i]);
    return sum;
}

DSP_AVX512 void NegateBufferAvx512(float* buffer, int count)
{
    const int i = MapUnary16(buffer, buffer, count, NegateOp{});
    NegateBufferAvx2(buffer + i, count - i);
}

DSP_AVX512 double FillRampAvx512(float* dst, int count, double start, double step)
{
    // The chain of double additions decides every value: element by element.
    double acc = start;
    for (int i = 0; i < count; ++i) {
        dst[i] = static_cast<float>(acc);
        acc += step;
    }
    return acc;
}

DSP_AVX512 void ClampBufferAvx512(float* dst, const float* src, int count, float lo, float hi)
{
    const int i = MapUnary16(dst, src, count, ClampOp{lo, hi});
    ClampBufferAvx2(dst + i, src + i, count - i, lo, hi);
}

DSP_AVX512 void DeinterleavePairsAvx512(float* first, float* second, const float* src, int count)
{
    const int pairs = count / 2;
    const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i odd = _mm512_add_epi32(even, _mm512_set1_epi32(1));
    int k = 0;
    for (; k + 16 <= pairs; k += 16) {
        // Integer permutes: bit copies.
        const __m512i lo = _mm512_loadu_si512(src + 2 * k), hi = _mm512_loadu_si512(src + 2 * k + 16);
        _mm512_storeu_si512(first + k, _mm512_permutex2var_epi32(lo, even, hi));
        _mm512_storeu_si512(second + k, _mm512_permutex2var_epi32(lo, odd, hi));
    }
    DeinterleavePairsAvx2(first + k, second + k, src + 2 * k, count - 2 * k);
}

DSP_AVX512 void ScaleBufferAvx512(float* dst, const float* src, int count, float gain)
{
    const int i = MapUnary16(dst, src, count, ScaleOp{gain});
    ScaleBufferAvx2(dst + i, src + i, count - i, gain);
}

DSP_AVX512 void AccumulateScaledAvx512(float* acc, const float* src, int count, float gain)
{
    const int i = MapBinary16(acc, acc, src, count, AccumulateScaledOp{gain});
    AccumulateScaledAvx2(acc + i, src + i, count - i, gain);
}

DSP_AVX512 void OffsetAndScaleBufferAvx512(float* dst, const float* src, int count, float offset, float gain)
{
    const int i = MapUnary16(dst, src, count, OffsetAndScaleOp{offset, gain});
    OffsetAndScaleBufferAvx2(dst + i, src + i, count - i, offset, gain);
}

DSP_AVX512 void ScaleAndOffsetBufferAvx512(float* dst, const float* src, int count, float gain, float offset)
{
    const int i = MapUnary16(dst, src, count, ScaleAndOffsetOp{gain, offset});
    ScaleAndOffsetBufferAvx2(dst + i, src + i, count - i, gain, offset);
}

DSP_AVX512 void ScaleBufferToPairAvx512(float* dstA, float* dstB, const float* src, int count, float gain)
{
    const int i = PairOutputs16<false>(dstA, dstB, src, nullptr, gain, count);
    ScaleBufferToPairAvx2(dstA + i, dstB + i, src + i, count - i, gain);
}

DSP_AVX512 void AccumulateScaledToPairAvx512(float* accA, float* accB, const float* src, int count, float gain)
{
    const int i = PairOutputs16<true>(accA, accB, src, nullptr, gain, count);
    AccumulateScaledToPairAvx2(accA + i, accB + i, src + i, count - i, gain);
}

DSP_AVX512 void MultiplyBuffersToPairAvx512(float* dstA, float* dstB, const float* a, const float* b, int count)
{
    const int i = PairOutputs16<false>(dstA, dstB, a, b, 0.0f, count);
    MultiplyBuffersToPairAvx2(dstA + i, dstB + i, a + i, b + i, count - i);
}

DSP_AVX512 void AccumulateProductToPairAvx512(float* accA, float* accB, const float* a, const float* b, int count)
{
    const int i = PairOutputs16<true>(accA, accB, a, b, 0.0f, count);
    AccumulateProductToPairAvx2(accA + i, accB + i, a + i, b + i, count - i);
}

DSP_AVX512 void MixBuffersAvx512(float* dst, const float* a, const float* b, int count, float gainA, float gainB)
{
    const int i = MapBinary16(dst, a, b, count, MixOp{gainA, gainB});
    MixBuffersAvx2(dst + i, a + i, b + i, count - i, gainA, gainB);
}

namespace {

// 16 interleaved pairs split into their real and imaginary parts (in order), and back.
struct ComplexParts16 {
    __m512 re, im;
};

DSP_AVX512 inline __m512i EvenLanes()
{
    return _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
}

DSP_AVX512 inline ComplexParts16 LoadPairs16(const float* p)
{
    const __m512 lo = Load16(p), hi = Load16(p + 16);
    const __m512i even = EvenLanes();
    return {_mm512_permutex2var_ps(lo, even, hi),
            _mm512_permutex2var_ps(lo, _mm512_add_epi32(even, _mm512_set1_epi32(1)), hi)};
}

DSP_AVX512 inline void StorePairs16(float* p, __m512 re, __m512 im)
{
    const __m512i low = _mm512_setr_epi32(0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const __m512i high = _mm512_add_epi32(low, _mm512_set1_epi32(8));
    Store16(p, _mm512_permutex2var_ps(re, low, im));
    Store16(p + 16, _mm512_permutex2var_ps(re, high, im));
}

}  // namespace

DSP_AVX512 void MultiplyConjugateAvx512(float* dst, const float* a, const float* b, int count)
{
    int k = 0;
    for (; k + 16 <= count; k += 16) {
        const ptrdiff_t at = 2 * static_cast<ptrdiff_t>(k);
        const ComplexParts16 x = LoadPairs16(a + at), y = LoadPairs16(b + at);
        const __m512 re = _mm512_fmadd_ps(x.re, y.re, _mm512_mul_ps(x.im, y.im));
        const __m512 im = _mm512_fnmadd_ps(x.re, y.im, _mm512_mul_ps(x.im, y.re));
        StorePairs16(dst + at, re, im);
    }
    const ptrdiff_t at = 2 * static_cast<ptrdiff_t>(k);
    MultiplyConjugateAvx2(dst + at, a + at, b + at, count - k);
}

DSP_AVX512 void RaiseToFourthAvx512(float* dst, const float* src, int count)
{
    const int i = MapUnary16(dst, src, count, FourthOp{});
    RaiseToFourthAvx2(dst + i, src + i, count - i);
}

namespace {

// The count from which PanStereoAvx512 hands the whole array to the AVX2 form.
constexpr int PanStereoStreamingCount = 1 << 18;

struct PanCoefficients {
    float kLL, kRL, kLR, kRR;
};

DSP_AVX512 inline float FusedMultiplyAdd(float a, float b, float c)
{
    return _mm_cvtss_f32(_mm_fmadd_ss(_mm_set_ss(a), _mm_set_ss(b), _mm_set_ss(c)));
}

// The matrix of the AVX2 form, with the same fused coefficients.
DSP_AVX512 PanCoefficients PanMatrix(float gain, float pan, float width)
{
    const float m = std::sqrt(FusedMultiplyAdd(0.5f, width * width, 0.5f));
    const float h = 0.5f / m;
    const float t = (width + 1.0f) * h;
    const float u = (1.0f - width) * h;
    float LL, RL, LR, RR;
    if (pan < 0.0f) {
        LL = gain;
        RL = gain * -pan;
        LR = 0.0f;
        RR = gain * (pan + 1.0f);
    } else {
        LL = gain * (1.0f - pan);
        RL = 0.0f;
        LR = gain * pan;
        RR = gain;
    }
    return {FusedMultiplyAdd(t, LL, u * RL), FusedMultiplyAdd(u, LL, t * RL), FusedMultiplyAdd(t, LR, u * RR),
            FusedMultiplyAdd(u, LR, t * RR)};
}

template <bool WithEnvelope, bool Adding>
DSP_AVX512 int PanStereoLoop16(PanCoefficients k, float* dstL, float* dstR, const float* srcL, const float* srcR,
                               const float* env, int count)
{
    const __m512 kLL = Splat(k.kLL), kRL = Splat(k.kRL), kLR = Splat(k.kLR), kRR = Splat(k.kRR);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        __m512 a = Load16(srcL + i), b = Load16(srcR + i);
        if constexpr (WithEnvelope) {
            const __m512 e = Load16(env + i);
            a = _mm512_mul_ps(a, e);
            b = _mm512_mul_ps(b, e);
        }
        __m512 l = _mm512_fmadd_ps(a, kLL, _mm512_mul_ps(b, kRL));
        __m512 r = _mm512_fmadd_ps(a, kLR, _mm512_mul_ps(b, kRR));
        if constexpr (Adding) {
            l = _mm512_add_ps(Load16(dstL + i), l);
            r = _mm512_add_ps(Load16(dstR + i), r);
        }
        Store16(dstL + i, l);
        Store16(dstR + i, r);
    }
    return i;
}

}  // namespace

DSP_AVX512 void PanStereoAvx512(float* dstL, float* dstR, const float* srcL, const float* srcR, int count, float gain,
                                float pan, float width, bool add, const float* gainEnvelope)
{
    if (count <= 0)
        return;
    // Long arrays go wholly to the AVX2 form: on the machine measured (AVX-512), the 16-lane
    // steps ran 2^18 elements as fast as the AVX2 form and 2^20 (four streams from beyond the
    // caches) in up to 1.6 times its time, depending on how the four arrays lay against each
    // other, aligned or not; up to 2^16 elements they ran 10 to 35 % faster.
    if (count >= PanStereoStreamingCount) {
        PanStereoAvx2(dstL, dstR, srcL, srcR, count, gain, pan, width, add, gainEnvelope);
        return;
    }
    const PanCoefficients k = PanMatrix(gain, pan, width);
    const float* e = gainEnvelope;
    int i;
    if (gainEnvelope)
        i = add ? PanStereoLoop16<true, true>(k, dstL, dstR, srcL, srcR, e, count)
                : PanStereoLoop16<true, false>(k, dstL, dstR, srcL, srcR, e, count);
    else
        i = add ? PanStereoLoop16<false, true>(k, dstL, dstR, srcL, srcR, e, count)
                : PanStereoLoop16<false, false>(k, dstL, dstR, srcL, srcR, e, count);
    // The AVX2 form computes the same coefficients from the same arguments.
    PanStereoAvx2(dstL + i, dstR + i, srcL + i, srcR + i, count - i, gain, pan, width, add,
                  gainEnvelope ? gainEnvelope + i : nullptr);
}

namespace {

DSP_AVX512 inline float NextMaximum(float m, float e)
{
    return (std::isnan(m) || e > m) ? e : m;
}

DSP_AVX512 inline float NextMinimum(float m, float e)
{
    return (std::isnan(m) || e < m) ? e : m;
}

DSP_AVX512 inline float HorizontalMax(__m512 v)
{
    const __m256 high = _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(v), 1));
    __m256 h = _mm256_max_ps(_mm512_castps512_ps256(v), high);
    __m128 x = _mm_max_ps(_mm256_castps256_ps128(h), _mm256_extractf128_ps(h, 1));
    x = _mm_max_ps(x, _mm_shuffle_ps(x, x, _MM_SHUFFLE(1, 0, 3, 2)));
    x = _mm_max_ps(x, _mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtss_f32(x);
}

DSP_AVX512 inline float HorizontalMin(__m512 v)
{
    const __m256 high = _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(v), 1));
    __m256 h = _mm256_min_ps(_mm512_castps512_ps256(v), high);
    __m128 x = _mm_min_ps(_mm256_castps256_ps128(h), _mm256_extractf128_ps(h, 1));
    x = _mm_min_ps(x, _mm_shuffle_ps(x, x, _MM_SHUFFLE(1, 0, 3, 2)));
    x = _mm_min_ps(x, _mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtss_f32(x);
}

struct Extremes {
    float minimum, maximum;
};

// Four accumulators of 16 lanes over groups of 64 from element 1, the lanes starting at src[0];
// the loop stops before the first group that holds a NaN and the sequential rule takes it from
// there. max_ps(m, e) is (m > e) ? m : e, so a NaN held by a lane gives way to the element.
template <bool WantMinimum>
DSP_AVX512 Extremes Avx512Extremes(const float* src, int count)
{
    float mx = src[0], mn = src[0];
    int i = 1;
    if (count > 64) {
        const __m512 first = Splat(src[0]);
        __m512 mx0 = first, mx1 = first, mx2 = first, mx3 = first;
        __m512 mn0 = first, mn1 = first, mn2 = first, mn3 = first;
        bool merged = false;
        for (; i + 64 <= count; i += 64) {
            const __m512 a = Load16(src + i), b = Load16(src + i + 16), c = Load16(src + i + 32),
                         d = Load16(src + i + 48);
            const __mmask16 nan = _mm512_cmp_ps_mask(a, b, _CMP_UNORD_Q) | _mm512_cmp_ps_mask(c, d, _CMP_UNORD_Q);
            if (nan)
                break;
            mx0 = _mm512_max_ps(mx0, a);
            mx1 = _mm512_max_ps(mx1, b);
            mx2 = _mm512_max_ps(mx2, c);
            mx3 = _mm512_max_ps(mx3, d);
            if constexpr (WantMinimum) {
                mn0 = _mm512_min_ps(mn0, a);
                mn1 = _mm512_min_ps(mn1, b);
                mn2 = _mm512_min_ps(mn2, c);
                mn3 = _mm512_min_ps(mn3, d);
            }
            merged = true;
        }
        if (merged) {
            mx = HorizontalMax(_mm512_max_ps(_mm512_max_ps(mx0, mx1), _mm512_max_ps(mx2, mx3)));
            if constexpr (WantMinimum)
                mn = HorizontalMin(_mm512_min_ps(_mm512_min_ps(mn0, mn1), _mm512_min_ps(mn2, mn3)));
        }
    }
    for (; i < count; ++i) {
        mx = NextMaximum(mx, src[i]);
        if constexpr (WantMinimum)
            mn = NextMinimum(mn, src[i]);
    }
    return {mn, mx};
}

DSP_AVX512 inline __m512 Magnitude16(__m512 x)
{
    return vectormath::AndBits(x, vectormath::Splat16Bits(0x7FFFFFFFu));
}

DSP_AVX512 inline __m512 Magnitude16(const float* p)
{
    return Magnitude16(Load16(p));
}

// From +0 over groups of 64 from element 0: max_ps(v, m) is (v > m) ? v : m, the sequential rule,
// a NaN never winning.
DSP_AVX512 float Avx512Peak(const float* src, int count)
{
    __m512 m0 = _mm512_setzero_ps(), m1 = m0, m2 = m0, m3 = m0;
    int i = 0;
    for (; i + 64 <= count; i += 64) {
        m0 = _mm512_max_ps(Magnitude16(src + i), m0);
        m1 = _mm512_max_ps(Magnitude16(src + i + 16), m1);
        m2 = _mm512_max_ps(Magnitude16(src + i + 32), m2);
        m3 = _mm512_max_ps(Magnitude16(src + i + 48), m3);
    }
    float m = HorizontalMax(_mm512_max_ps(_mm512_max_ps(m0, m1), _mm512_max_ps(m2, m3)));
    for (; i < count; ++i) {
        const float v = std::fabs(src[i]);
        m = (v > m) ? v : m;
    }
    return m;
}

constexpr int SearchBlock = 128;

// The first index whose value (magnitude) equals best, in blocks of 128; −1 when none.
template <bool Magnitude>
DSP_AVX512 int FirstEqual(const float* src, int count, float best)
{
    const __m512i keep = vectormath::Splat16Bits(Magnitude ? 0x7FFFFFFFu : 0xFFFFFFFFu);
    const __m512 target = Splat(best);
    for (int start = 0; start < count; start += SearchBlock) {
        const int end = count - start < SearchBlock ? count : start + SearchBlock;
        int i = start;
        for (; i + 16 <= end; i += 16) {
            const __mmask16 mask = _mm512_cmp_ps_mask(vectormath::AndBits(Load16(src + i), keep), target, _CMP_EQ_OQ);
            if (mask)
                return i + __builtin_ctz(static_cast<unsigned>(mask));
        }
        for (; i < end; ++i)
            if ((Magnitude ? std::fabs(src[i]) : src[i]) == best)
                return i;
    }
    return -1;
}

template <bool Magnitude>
DSP_AVX512 int ScanForGreater(const float* src, int count)
{
    int best = 0;
    for (int i = 1; i < count; ++i) {
        const float v = Magnitude ? std::fabs(src[i]) : src[i];
        const float b = Magnitude ? std::fabs(src[best]) : src[best];
        if (v > b)
            best = i;
    }
    return best;
}

}  // namespace

DSP_AVX512 float FindMaximumAvx512(const float* src, int count)
{
    if (count <= 0)
        return 0.0f;
    return Avx512Extremes<false>(src, count).maximum;
}

DSP_AVX512 void FindMinMaxAvx512(const float* src, int count, float* minOut, float* maxOut)
{
    if (count <= 0) {
        *minOut = 0.0f;
        *maxOut = 0.0f;
        return;
    }
    const Extremes e = Avx512Extremes<true>(src, count);
    *minOut = e.minimum;
    *maxOut = e.maximum;
}

DSP_AVX512 float FindPeakAvx512(const float* src, int count)
{
    if (count <= 0)
        return 0.0f;
    return Avx512Peak(src, count);
}

DSP_AVX512 int FindMaximumIndexAvx512(const float* src, int count)
{
    if (count <= 0)
        return -1;
    const int found = FirstEqual<false>(src, count, Avx512Extremes<false>(src, count).maximum);
    return found >= 0 ? found : ScanForGreater<false>(src, count);
}

DSP_AVX512 int FindPeakIndexAvx512(const float* src, int count)
{
    if (count <= 0)
        return -1;
    const int found = FirstEqual<true>(src, count, Avx512Peak(src, count));
    return found >= 0 ? found : ScanForGreater<true>(src, count);
}

DSP_AVX512 double DotProductAvx512(const float* a, const float* b, int count)
{
    // Each product of two widened floats is exact, so one fused step per element is the
    // sequential rule's single rounding; the additions stay in index order.
    __m128d sum = _mm_setzero_pd();
    for (int i = 0; i < count; ++i)
        sum = _mm_fmadd_sd(_mm_set_sd(a[i]), _mm_set_sd(b[i]), sum);
    return _mm_cvtsd_f64(sum);
}

DSP_AVX512 void AddConstantAvx512(float* dst, const float* src, int count, float c)
{
    const int i = MapUnary16(dst, src, count, AddConstantOp{c});
    AddConstantAvx2(dst + i, src + i, count - i, c);
}

DSP_AVX512 void AccumulateBufferAvx512(float* acc, const float* src, int count)
{
    const int i = MapBinary16(acc, acc, src, count, AddOp{});
    AccumulateBufferAvx2(acc + i, src + i, count - i);
}

DSP_AVX512 void ModulateBufferAvx512(float* acc, const float* src, int count)
{
    const int i = MapBinary16(acc, acc, src, count, MulOp{});
    ModulateBufferAvx2(acc + i, src + i, count - i);
}

DSP_AVX512 void MultiplyBuffersAvx512(float* dst, const float* a, const float* b, int count)
{
    const int i = MapBinary16(dst, a, b, count, MulOp{});
    MultiplyBuffersAvx2(dst + i, a + i, b + i, count - i);
}

namespace {

// AccumulateProduct on the arrays that take 16 lanes: the AVX2 form up to acc's first 64-byte
// boundary, 16-lane steps, the AVX2 form for the rest. Kept out of line, so that the other
// arrays reach the AVX2 form without this path's frame.
[[gnu::noinline]] DSP_AVX512 void AccumulateProductLong(float* acc, const float* a, const float* b, int count)
{
    const int head = AlignmentHead(acc, count);
    if (head)
        AccumulateProductAvx2(acc, a, b, head);
    const int i = head + MapTernary16(acc + head, acc + head, a + head, b + head, count - head, AccumulateProductOp{});
    if (i < count)
        AccumulateProductAvx2(acc + i, a + i, b + i, count - i);
}

}  // namespace

DSP_AVX512 void AccumulateProductAvx512(float* acc, const float* a, const float* b, int count)
{
    // Below 1024 elements and from 2^18 the AVX2 form does the whole array: on the machine
    // measured (AVX-512, arrays 16 bytes aligned), 64 elements ran 10 to 30 % slower in 16-lane
    // steps than in the AVX2 form's steps of 8, whether the rest went to the AVX2 form or to
    // masked steps, 256 up to 16 % slower, and 2^20 (streams from beyond the caches) 4 to 7 %
    // slower; 4096 ran 35 to 65 % faster.
    if (count >= 1024 && count < (1 << 18))
        AccumulateProductLong(acc, a, b, count);
    else
        AccumulateProductAvx2(acc, a, b, count);
}

DSP_AVX512 void ClampBelowAvx512(float* dst, const float* src, int count, float lo)
{
    const int i = MapUnary16(dst, src, count, ClampBelowOp{lo});
    ClampBelowAvx2(dst + i, src + i, count - i, lo);
}

DSP_AVX512 void SquareRootBufferAvx512(float* dst, const float* src, int count)
{
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512 s = Load16(src + i);
        __m512 r = _mm512_sqrt_ps(s);
        const __mmask16 outside = _mm512_cmp_ps_mask(s, _mm512_setzero_ps(), _CMP_NGE_UQ);
        if (outside) {
            alignas(64) float in[16], out[16];
            _mm512_store_ps(in, s);
            _mm512_store_ps(out, r);
            for (int j = 0; j < 16; ++j)
                if (outside & (1u << j))
                    out[j] = sqrtf(in[j]);
            r = _mm512_load_ps(out);
        }
        Store16(dst + i, r);
    }
    SquareRootBufferAvx2(dst + i, src + i, count - i);
}

namespace {

DSP_AVX512 inline __m512i Reversed(__m512i v)
{
    return _mm512_permutexvar_epi32(_mm512_setr_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0), v);
}

}  // namespace

DSP_AVX512 void ReverseBufferAvx512(float* dst, const float* src, int count)
{
    if (count <= 0)
        return;
    if (dst == src) {
        int i = 0, j = count;  // swaps [i, i + 16) with [j − 16, j); the middle is reversed in place
        for (; j - i >= 32; i += 16, j -= 16) {
            const __m512i front = _mm512_loadu_si512(dst + i), back = _mm512_loadu_si512(dst + j - 16);
            _mm512_storeu_si512(dst + i, Reversed(back));
            _mm512_storeu_si512(dst + j - 16, Reversed(front));
        }
        ReverseBufferAvx2(dst + i, dst + i, j - i);
        return;
    }
    int i = 0;
    for (; i + 16 <= count; i += 16)
        _mm512_storeu_si512(dst + i, Reversed(_mm512_loadu_si512(src + count - 16 - i)));
    // dst[i..count) is the reversal of src[0..count − i).
    ReverseBufferAvx2(dst + i, src, count - i);
}

DSP_AVX512 void MultiplyComplexAvx512(float* dst, const float* a, const float* b, int count)
{
    // On interleaved vectors: even lanes ar · br − rnd(ai · bi), odd lanes ar · bi + rnd(ai · br),
    // both in one fmaddsub, as the AVX2 form.
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        const ptrdiff_t at = 2 * static_cast<ptrdiff_t>(k);
        const __m512 x = Load16(a + at), y = Load16(b + at);
        const __m512 z = _mm512_mul_ps(_mm512_movehdup_ps(x), _mm512_permute_ps(y, _MM_SHUFFLE(2, 3, 0, 1)));
        Store16(dst + at, _mm512_fmaddsub_ps(_mm512_moveldup_ps(x), y, z));
    }
    const ptrdiff_t at = 2 * static_cast<ptrdiff_t>(k);
    MultiplyComplexAvx2(dst + at, a + at, b + at, count - k);
}

DSP_AVX512 void ComplexMagnitudeAvx512(float* dst, const float* src, int count)
{
    int k = 0;
    for (; k + 16 <= count; k += 16) {
        const ComplexParts16 p = LoadPairs16(src + 2 * static_cast<ptrdiff_t>(k));
        Store16(dst + k, _mm512_sqrt_ps(_mm512_fmadd_ps(p.re, p.re, _mm512_mul_ps(p.im, p.im))));
    }
    ComplexMagnitudeAvx2(dst + k, src + 2 * static_cast<ptrdiff_t>(k), count - k);
}

// --- The transcendental kernels and their whole-array loops -----------------------------------

namespace {

using kernelblocks::BlockLength;
using kernelblocks::BlockSize;
using kernelblocks::Overlap;
using kernelblocks::SinCosRunTime;

// Groups of 4 run through the 8-lane functions with their upper lanes zero (lanes are
// independent, so the values are those of a 4-lane evaluation).
DSP_AVX512 inline __m256 LoadLow4(const float* p)
{
    return _mm256_zextps128_ps256(_mm_loadu_ps(p));
}

DSP_AVX512 inline void StoreLow4(float* p, __m256 v)
{
    _mm_storeu_ps(p, _mm256_castps256_ps128(v));
}

// Above 87 the square of e^(x / 2) stays finite up to the float limit; the halves are evaluated
// only for groups that have such a lane.
DSP_AVX512 inline __m512 ExpLanes16(__m512 x)
{
    const __mmask16 big = _mm512_cmp_ps_mask(x, Splat(87.0f), _CMP_GT_OQ);
    const __m512 whole = VectorExpFloat(x);
    if (!big)
        return whole;
    const __m512 half = VectorExpFloat(_mm512_mul_ps(x, Splat(0.5f)));
    return _mm512_mask_mul_ps(whole, big, half, half);
}

DSP_AVX512 inline __m256 ExpLanes8(__m256 x)
{
    const __m256 big = _mm256_cmp_ps(x, _mm256_set1_ps(87.0f), _CMP_GT_OQ);
    const __m256 whole = VectorExpFloat(x);
    if (_mm256_testz_ps(big, big))
        return whole;
    const __m256 half = VectorExpFloat(_mm256_mul_ps(x, _mm256_set1_ps(0.5f)));
    return _mm256_blendv_ps(whole, _mm256_mul_ps(half, half), big);
}

DSP_AVX512 inline __m256 PowLanes8(__m256 x, double exponent)
{
    return _mm512_cvtpd_ps(VectorPow(_mm512_cvtps_pd(x), _mm512_set1_pd(exponent)));
}

DSP_AVX512 inline __m128 PowLanes4(__m128 x, double exponent)
{
    return _mm256_cvtpd_ps(VectorPow(_mm256_cvtps_pd(x), _mm256_set1_pd(exponent)));
}

// The lanes with |x| > 8192 (infinities included, NaN not).
DSP_AVX512 inline __mmask16 LargeLanes(__m512 x)
{
    return _mm512_cmp_ps_mask(Magnitude16(x), Splat(8192.0f), _CMP_GT_OQ);
}

// True when some element has |x| > 8192 (infinities included, NaN not).
DSP_AVX512 bool HasLargeArgument(const float* src, int n)
{
    int i = 0;
    // One test for each group of 64, of the four comparisons' masks together.
    for (; i + 64 <= n; i += 64) {
        const __mmask16 low = LargeLanes(Load16(src + i)) | LargeLanes(Load16(src + i + 16));
        const __mmask16 high = LargeLanes(Load16(src + i + 32)) | LargeLanes(Load16(src + i + 48));
        if (low | high)
            return true;
    }
    for (; i + 16 <= n; i += 16)
        if (LargeLanes(Load16(src + i)))
            return true;
    for (; i < n; ++i)
        if (std::fabs(src[i]) > 8192.0f)
            return true;
    return false;
}

// True when every element lies in 0 < x < 1e30, NaN failing.
DSP_AVX512 bool InPowRange(const float* src, int n)
{
    const __m512 zero = _mm512_setzero_ps(), limit = Splat(1e30f);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512 x = Load16(src + i);
        const __mmask16 inside = _mm512_mask_cmp_ps_mask(_mm512_cmp_ps_mask(x, zero, _CMP_GT_OQ), x, limit, _CMP_LT_OQ);
        if (inside != 0xFFFF)
            return false;
    }
    for (; i < n; ++i)
        if (!(src[i] > 0.0f && src[i] < 1e30f))
            return false;
    return true;
}

}  // namespace

namespace avx512 {

DSP_AVX512 void VectorExpArray(float* out, const float* in, int count)
{
    int i = 0;
    for (; i + 16 <= count; i += 16)
        Store16(out + i, ExpLanes16(Load16(in + i)));
    if (i + 8 <= count) {
        _mm256_storeu_ps(out + i, ExpLanes8(_mm256_loadu_ps(in + i)));
        i += 8;
    }
    if (i + 4 <= count) {
        StoreLow4(out + i, ExpLanes8(LoadLow4(in + i)));
        i += 4;
    }
    for (; i < count; ++i)
        out[i] = expf(in[i]);
}

DSP_AVX512 void VectorLogArray(float* out, const float* in, int count)
{
    int i = 0;
    for (; i + 16 <= count; i += 16)
        Store16(out + i, VectorLogFloat(Load16(in + i)));
    if (i + 8 <= count) {
        _mm256_storeu_ps(out + i, VectorLogFloat(_mm256_loadu_ps(in + i)));
        i += 8;
    }
    if (i + 4 <= count) {
        StoreLow4(out + i, VectorLogFloat(LoadLow4(in + i)));
        i += 4;
    }
    for (; i < count; ++i)
        out[i] = logf(in[i]);
}

DSP_AVX512 void VectorPowArray(const float& exponent, float* out, const float* in, int count)
{
    // In double precision, two halves of 8 lanes per group of 16; the result rounded to float.
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256 lo = PowLanes8(_mm256_loadu_ps(in + i), exponent);
        const __m256 hi = PowLanes8(_mm256_loadu_ps(in + i + 8), exponent);
        _mm256_storeu_ps(out + i, lo);
        _mm256_storeu_ps(out + i + 8, hi);
    }
    if (i + 8 <= count) {
        _mm256_storeu_ps(out + i, PowLanes8(_mm256_loadu_ps(in + i), exponent));
        i += 8;
    }
    if (i + 4 <= count) {
        _mm_storeu_ps(out + i, PowLanes4(_mm_loadu_ps(in + i), exponent));
        i += 4;
    }
    for (; i < count; ++i)
        out[i] = powf(in[i], exponent);
}

DSP_AVX512 void SinCosFloatLanes(const float* x, float* sine, float* cosine, int count)
{
    for (int i = 0; i + 16 <= count; i += 16) {
        const SinCosFloat16 r = VectorSinCosFloat(Load16(x + i));
        Store16(sine + i, r.sine);
        Store16(cosine + i, r.cosine);
    }
}

DSP_AVX512 void ExpFloatLanes(const float* x, float* out, int count)
{
    for (int i = 0; i + 16 <= count; i += 16)
        Store16(out + i, VectorExpFloat(Load16(x + i)));
}

DSP_AVX512 void LogFloatLanes(const float* x, float* out, int count)
{
    for (int i = 0; i + 16 <= count; i += 16)
        Store16(out + i, VectorLogFloat(Load16(x + i)));
}

DSP_AVX512 void PowFloatLanes(const float* base, const float* exponent, float* out, int count)
{
    for (int i = 0; i + 16 <= count; i += 16)
        Store16(out + i, VectorPowFloat(Load16(base + i), Load16(exponent + i)));
}

DSP_AVX512 void Atan2FloatLanes(const float* y, const float* x, float* out, int count)
{
    for (int i = 0; i + 16 <= count; i += 16)
        Store16(out + i, VectorAtan2Float(Load16(y + i), Load16(x + i)));
}

}  // namespace avx512

DSP_AVX512 void ExpBufferAvx512(float* dst, const float* src, int count)
{
    for (int start = 0; start < count; start += BlockSize)
        avx512::VectorExpArray(dst + start, src + start, BlockLength(count, start));
}

DSP_AVX512 void LogBufferAvx512(float* dst, const float* src, int count)
{
    for (int start = 0; start < count; start += BlockSize)
        avx512::VectorLogArray(dst + start, src + start, BlockLength(count, start));
}

namespace {

// The sixteen-element steps of a block: sine and cosine of its first n - n % 16 elements, taken
// as moderate, and the lanes among them whose argument was large.
[[gnu::always_inline]] DSP_AVX512 inline __mmask16 SinCosStepsInline(float* so, float* co, const float* s, int n)
{
    __mmask16 large = 0;
    for (int i = 0; i + 16 <= n; i += 16) {
        const __m512 x = Load16(s + i);
        large |= LargeLanes(x);
        const SinCosFloat16 r = VectorSinCosFloat(x, SinCosArguments::Moderate);
        Store16(so + i, r.sine);
        Store16(co + i, r.cosine);
    }
    return large;
}

// The same as a leaf of its own: the steps keep their constants in registers without the block
// loop's calls around them.
[[gnu::noinline]] DSP_AVX512 __mmask16 SinCosSteps(float* so, float* co, const float* s, int n)
{
    return SinCosStepsInline(so, co, s, n);
}

// The run time's sine and cosine of a whole block (rare: an argument was large).
[[gnu::noinline, gnu::cold]] void SinCosBlockRunTime(float* so, float* co, const float* s, int n)
{
    SinCosRunTime(so, co, s, n);
}

// Every block of the buffer.
[[gnu::noinline]] DSP_AVX512 void SinCosBlocks(float* sinOut, float* cosOut, const float* src, int count)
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
        const __mmask16 large = SinCosSteps(so, co, s, n);
        const int i = n & ~15;
        if (apart && (large != 0 || (i < n && HasLargeArgument(s + i, n - i)))) {
            SinCosRunTime(so, co, s, n);
            continue;
        }
        if (i < n)
            SinCosRunTime(so + i, co + i, s + i, n - i);
    }
}

}  // namespace

DSP_AVX512 void SinCosBufferAvx512(float* sinOut, float* cosOut, const float* src, int count)
{
    // The common call, whole steps no more than a block written apart from their input, taken as
    // the blocks take it but with no calls around the steps (which would cost a short buffer a
    // tenth of its time in saved registers and stack).
    if (count > 0 && count <= BlockSize && count % 16 == 0 && !Overlap(sinOut, src, count) &&
        !Overlap(cosOut, src, count)) {
        if (SinCosStepsInline(sinOut, cosOut, src, count) != 0)
            SinCosBlockRunTime(sinOut, cosOut, src, count);
        return;
    }
    SinCosBlocks(sinOut, cosOut, src, count);
}

DSP_AVX512 void PowBufferAvx512(float* dst, const float* src, int count, float exponent)
{
    for (int start = 0; start < count; start += BlockSize) {
        const int n = BlockLength(count, start);
        if (InPowRange(src + start, n)) {
            avx512::VectorPowArray(exponent, dst + start, src + start, n);
            continue;
        }
        for (int i = start; i < start + n; ++i)
            dst[i] = powf(src[i], exponent);
    }
}

DSP_AVX512 void ComplexPhaseAvx512(float* dst, const float* src, int count)
{
    for (int start = 0; start < count; start += BlockSize) {
        const int n = BlockLength(count, start);
        const float* pairs = src + 2 * static_cast<ptrdiff_t>(start);
        float* out = dst + start;
        int k = 0;
        for (; k + 16 <= n; k += 16) {
            const ComplexParts16 p = LoadPairs16(pairs + 2 * k);
            Store16(out + k, VectorAtan2Float(p.im, p.re));
        }
        if (k + 8 <= n) {
            const __m256 lo = _mm256_loadu_ps(pairs + 2 * k), hi = _mm256_loadu_ps(pairs + 2 * k + 8);
            // Lane order after the shuffle is 0 1 4 5 2 3 6 7; the permute restores it.
            __m256 re = _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
            __m256 im = _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
            re = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(re), _MM_SHUFFLE(3, 1, 2, 0)));
            im = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(im), _MM_SHUFFLE(3, 1, 2, 0)));
            _mm256_storeu_ps(out + k, VectorAtan2Float(im, re));
            k += 8;
        }
        if (k + 4 <= n) {
            const __m256 four = _mm256_loadu_ps(pairs + 2 * k);
            const __m256 parts = _mm256_permutevar8x32_ps(four, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
            const __m256 re = _mm256_zextps128_ps256(_mm256_castps256_ps128(parts));
            const __m256 im = _mm256_zextps128_ps256(_mm256_extractf128_ps(parts, 1));
            StoreLow4(out + k, VectorAtan2Float(im, re));
            k += 4;
        }
        for (; k < n; ++k)
            out[k] = atan2f(pairs[2 * k + 1], pairs[2 * k]);
    }
}
