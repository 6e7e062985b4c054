// The baseline forms of the float kernels (SSE2, nothing fused) and the kernels' cells.
//
// Every element-wise kernel runs one operation on __m128 values: two vectors per step, then
// one, then single elements loaded into lane 0, so an element gets the same instructions
// wherever it falls (also under flush-to-zero and denormals-are-zero).

#include "dsp/FloatKernels.h"

#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "dsp/TranscendentalBlocks.h"

namespace {

using kernelblocks::BlockLength;
using kernelblocks::BlockSize;

// Unaligned loads and stores carry the vector loops, so the buffers may start at any float address
// and need no 16-byte alignment.
__m128 Load(const float* p)
{
    return _mm_loadu_ps(p);
}

void Store(float* p, __m128 v)
{
    _mm_storeu_ps(p, v);
}

// dst[i] = op(src[i]).
template <typename Op>
void MapUnary(float* dst, const float* src, int count, Op op)
{
    // With count = 13 the loops take elements 0-7, then 8-11, then 12 alone. A count of zero or
    // less runs none of them.
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        // Both loads come before both stores, and op sees only loaded values, so dst may be src
        // itself, as NegateBufferBaseline relies on.
        __m128 a = Load(src + i);
        __m128 b = Load(src + i + 4);
        Store(dst + i, op(a));
        Store(dst + i + 4, op(b));
    }
    for (; i + 4 <= count; i += 4)
        Store(dst + i, op(Load(src + i)));
    // _mm_load_ss zeroes lanes 1 to 3, so op also works on those zeros; only lane 0 is stored, and
    // nothing past the last element is read or written.
    for (; i < count; ++i)
        _mm_store_ss(dst + i, op(_mm_load_ss(src + i)));
}

// dst[i] = op(a[i], b[i]).
template <typename Op>
void MapBinary(float* dst, const float* a, const float* b, int count, Op op)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        // All four loads precede the stores. The accumulating kernels pass their accumulator as
        // both dst and a, and need its old values to be read first.
        __m128 a0 = Load(a + i), a1 = Load(a + i + 4);
        __m128 b0 = Load(b + i), b1 = Load(b + i + 4);
        Store(dst + i, op(a0, b0));
        Store(dst + i + 4, op(a1, b1));
    }
    for (; i + 4 <= count; i += 4)
        Store(dst + i, op(Load(a + i), Load(b + i)));
    for (; i < count; ++i)
        _mm_store_ss(dst + i, op(_mm_load_ss(a + i), _mm_load_ss(b + i)));
}

// p = product(a[i], b[i]) (b may be a constant's splat when bStep is 0); outA and outB get
// combine(out, p).
template <typename Combine>
void PairOutputs(float* outA, float* outB, const float* a, const float* b, __m128 k, int count, Combine combine)
{
    // The product is computed before either output is written, so outA or outB may be the same
    // buffer as a or b.
    auto product = [&](int i, bool single) {
        __m128 x = single ? _mm_load_ss(a + i) : Load(a + i);
        // A null b selects the constant k for every step. With a real b, k is never used, which is
        // why the buffer-by-buffer callers pass zero for it.
        __m128 y = b ? (single ? _mm_load_ss(b + i) : Load(b + i)) : k;
        return _mm_mul_ps(x, y);
    };
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128 p = product(i, false);
        Store(outA + i, combine(Load(outA + i), p));
        Store(outB + i, combine(Load(outB + i), p));
    }
    for (; i < count; ++i) {
        __m128 p = product(i, true);
        _mm_store_ss(outA + i, combine(_mm_load_ss(outA + i), p));
        _mm_store_ss(outB + i, combine(_mm_load_ss(outB + i), p));
    }
}

// Ignores the old output value, which makes PairOutputs overwrite; AddProduct in its place makes
// it accumulate.
__m128 KeepProduct(__m128, __m128 p)
{
    return p;
}

__m128 AddProduct(__m128 out, __m128 p)
{
    return _mm_add_ps(out, p);
}

}  // namespace

double SumBufferBaseline(const float* src, int count)
{
    // Adds strictly in element order in double, since another order could round differently. At
    // 1e8 neighbouring floats lie 8 apart, so a float sum would lose an added 1.0 that the double
    // sum keeps. An empty buffer gives 0.0.
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += static_cast<double>(src[i]);
    return sum;
}

void NegateBufferBaseline(float* buffer, int count)
{
    // Flipping the sign bit alone turns 0.0 into -0.0 and also works on NaN and infinity;
    // subtracting from zero would give +0.0 for 0.0.
    const __m128 sign = _mm_castsi128_ps(_mm_set1_epi32(static_cast<int32_t>(0x80000000u)));
    MapUnary(buffer, buffer, count, [&](__m128 x) { return _mm_xor_ps(x, sign); });
}

double FillRampBaseline(float* dst, int count, double start, double step)
{
    // The running value stays in double and is narrowed only on writing, so float rounding does
    // not build up along the ramp.
    double acc = start;
    for (int i = 0; i < count; ++i) {
        dst[i] = static_cast<float>(acc);
        acc += step;
    }
    // Returns the value after the last one written, so the next call can continue from it. With
    // start = 0, step = 0.25 and count = 4 it writes 0, 0.25, 0.5, 0.75 and returns 1.0; an empty
    // count returns start.
    return acc;
}

void ClampBufferBaseline(float* dst, const float* src, int count, float lo, float hi)
{
    // The upper limit is applied first and the lower one last, so if lo > hi every element that is
    // not NaN becomes lo. The operand order matters: swapping the arguments would replace a NaN
    // with a limit.
    const __m128 vlo = _mm_set1_ps(lo), vhi = _mm_set1_ps(hi);
    // min_ps(a, b) is (a < b) ? a : b and max_ps(a, b) is (a > b) ? a : b, so a NaN element stays.
    MapUnary(dst, src, count, [&](__m128 s) { return _mm_max_ps(vlo, _mm_min_ps(vhi, s)); });
}

void DeinterleavePairsBaseline(float* first, float* second, const float* src, int count)
{
    // Here count is the number of floats in src, not of pairs. A count of 11 gives 5 pairs, and
    // the odd last float is ignored.
    const int pairs = count / 2;
    int k = 0;
    for (; k + 4 <= pairs; k += 4) {
        __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * k));
        __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * k + 4));
        __m128 l = _mm_castsi128_ps(lo), h = _mm_castsi128_ps(hi);
        // From l = (x0, y0, x1, y1) and h = (x2, y2, x3, y3), mask 0x88 takes lanes 0 and 2 of
        // each, giving x0..x3, and 0xDD takes lanes 1 and 3, giving y0..y3.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(first + k), _mm_castps_si128(_mm_shuffle_ps(l, h, 0x88)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(second + k), _mm_castps_si128(_mm_shuffle_ps(l, h, 0xDD)));
    }
    for (; k < pairs; ++k) {
        // Copying bytes moves the bit pattern unchanged, as the shuffles above do, so NaN payloads
        // survive in the tail too.
        std::memcpy(first + k, src + 2 * k, sizeof(float));
        std::memcpy(second + k, src + 2 * k + 1, sizeof(float));
    }
}

void ScaleBufferBaseline(float* dst, const float* src, int count, float gain)
{
    const __m128 k = _mm_set1_ps(gain);
    MapUnary(dst, src, count, [&](__m128 s) { return _mm_mul_ps(s, k); });
}

void AccumulateScaledBaseline(float* acc, const float* src, int count, float gain)
{
    const __m128 k = _mm_set1_ps(gain);
    // The product is rounded before the addition rounds again. A fused multiply-add would round
    // once and could change the last bit.
    MapBinary(acc, acc, src, count, [&](__m128 d, __m128 s) { return _mm_add_ps(d, _mm_mul_ps(s, k)); });
}

void OffsetAndScaleBufferBaseline(float* dst, const float* src, int count, float offset, float gain)
{
    const __m128 o = _mm_set1_ps(offset), k = _mm_set1_ps(gain);
    // The offset goes in before the gain, and the parameters are in that order too: s = 1, offset
    // = 2, gain = 3 gives 9.
    MapUnary(dst, src, count, [&](__m128 s) { return _mm_mul_ps(_mm_add_ps(s, o), k); });
}

void ScaleAndOffsetBufferBaseline(float* dst, const float* src, int count, float gain, float offset)
{
    const __m128 o = _mm_set1_ps(offset), k = _mm_set1_ps(gain);
    // The gain comes first here and the offset is not scaled: s = 1, gain = 3, offset = 2 gives 5.
    // Both scalars are floats, so mixing up the two argument orders compiles silently.
    MapUnary(dst, src, count, [&](__m128 s) { return _mm_add_ps(_mm_mul_ps(s, k), o); });
}

void ScaleBufferToPairBaseline(float* dstA, float* dstB, const float* src, int count, float gain)
{
    PairOutputs(dstA, dstB, src, nullptr, _mm_set1_ps(gain), count, KeepProduct);
}

void AccumulateScaledToPairBaseline(float* accA, float* accB, const float* src, int count, float gain)
{
    PairOutputs(accA, accB, src, nullptr, _mm_set1_ps(gain), count, AddProduct);
}

void MultiplyBuffersToPairBaseline(float* dstA, float* dstB, const float* a, const float* b, int count)
{
    PairOutputs(dstA, dstB, a, b, _mm_setzero_ps(), count, KeepProduct);
}

void AccumulateProductToPairBaseline(float* accA, float* accB, const float* a, const float* b, int count)
{
    PairOutputs(accA, accB, a, b, _mm_setzero_ps(), count, AddProduct);
}

void MixBuffersBaseline(float* dst, const float* a, const float* b, int count, float gainA, float gainB)
{
    const __m128 ka = _mm_set1_ps(gainA), kb = _mm_set1_ps(gainB);
    MapBinary(dst, a, b, count, [&](__m128 x, __m128 y) { return _mm_add_ps(_mm_mul_ps(x, ka), _mm_mul_ps(y, kb)); });
}

namespace {

// Complex kernels: two pairs per vector (re0, im0, re1, im1); the single pair in the low half.
template <typename Op>
void MapComplex(float* dst, const float* a, const float* b, int count, Op op)
{
    // Here count is the number of complex pairs, so each buffer holds 2 * count floats. With count
    // = 3 one vector takes pairs 0 and 1, and the branch below takes pair 2.
    int k = 0;
    for (; k + 2 <= count; k += 2) {
        // The index is widened before doubling, because 2 * k would overflow an int once k reaches
        // 2^30.
        const ptrdiff_t at = 2 * static_cast<ptrdiff_t>(k);
        Store(dst + at, op(Load(a + at), Load(b + at)));
    }
    if (k < count) {
        const ptrdiff_t at = 2 * static_cast<ptrdiff_t>(k);
        // Moves one 8-byte pair as a double and zeroes the upper half. No arithmetic is done on it
        // as a double; the casts only change the type of the register.
        __m128 x = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(a + at)));
        __m128 y = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(b + at)));
        _mm_store_sd(reinterpret_cast<double*>(dst + at), _mm_castps_pd(op(x, y)));
    }
}

// Spreads the real parts as (re0, re0, re1, re1); OddLanes does the same for the imaginary parts.
// Each product then appears twice, and Interleave reads only lanes 0 and 2.
__m128 EvenLanes(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 0, 0));
}

__m128 OddLanes(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 1, 1));
}

// Interleaves the even lanes of re and the even lanes of im: (re0, im0, re2, im2).
__m128 Interleave(__m128 re, __m128 im)
{
    // The inner shuffle gives (re0, re2, im0, im2); the outer one picks its lanes 0 and 2, then 1
    // and 3, which puts each real part next to its imaginary part.
    return _mm_shuffle_ps(_mm_shuffle_ps(re, im, _MM_SHUFFLE(2, 0, 2, 0)),
                          _mm_shuffle_ps(re, im, _MM_SHUFFLE(2, 0, 2, 0)), _MM_SHUFFLE(3, 1, 2, 0));
}

}  // namespace

void MultiplyConjugateBaseline(float* dst, const float* a, const float* b, int count)
{
    // Computes a times the conjugate of b. For a = 1 + 2i and b = 3 + 4i, re = 1*3 + 2*4 = 11 and
    // im = 2*3 - 1*4 = 2.
    MapComplex(dst, a, b, count, [](__m128 x, __m128 y) {
        __m128 ar = EvenLanes(x), ai = OddLanes(x), br = EvenLanes(y), bi = OddLanes(y);
        __m128 re = _mm_add_ps(_mm_mul_ps(ar, br), _mm_mul_ps(ai, bi));
        __m128 im = _mm_sub_ps(_mm_mul_ps(ai, br), _mm_mul_ps(ar, bi));
        return Interleave(re, im);
    });
}

void RaiseToFourthBaseline(float* dst, const float* src, int count)
{
    // Multiplies one factor at a time, with three roundings. Squaring the square would need only
    // two multiplications but could differ in the last bit.
    MapUnary(dst, src, count, [](__m128 s) { return _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(s, s), s), s); });
}

namespace {

// The first letter after k is the source channel and the second the output: kRL is the share of
// the right source in the left output.
struct PanMatrix {
    float kLL, kRL, kLR, kRR;
};

PanMatrix BaselinePanMatrix(float gain, float pan, float width)
{
    // The radicand is at least 0.5, so the division below never meets zero. The scaling makes t*t
    // + u*u equal 1 up to rounding: width 1 gives t = 1, u = 0; width 0 gives both about 0.707;
    // width -1 gives t = 0, u = 1, which swaps the channels.
    const float m = std::sqrt(0.5f * (width * width) + 0.5f);
    const float h = 0.5f / m;
    const float t = (width + 1.0f) * h;
    const float u = (1.0f - width) * h;
    float LL, RL, LR, RR;
    // A negative pan moves part of the right channel into the left output and leaves the left
    // channel whole. With gain = 1 and pan = -0.25, RL = 0.25 and RR = 0.75. Zero falls into the
    // other branch, where it gives LL = RR = gain and no crossfeed.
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
    // Folds two stages into one matrix: width first mixes the sources into t*L + u*R and u*L +
    // t*R, then the pan terms weight those two mixes.
    return {t * LL + u * RL, u * LL + t * RL, t * LR + u * RR, u * LR + t * RR};
}

}  // namespace

void PanStereoBaseline(float* dstL, float* dstR, const float* srcL, const float* srcR, int count, float gain, float pan,
                       float width, bool add, const float* gainEnvelope)
{
    if (count <= 0)
        return;
    const PanMatrix k = BaselinePanMatrix(gain, pan, width);
    const __m128 kLL = _mm_set1_ps(k.kLL), kRL = _mm_set1_ps(k.kRL), kLR = _mm_set1_ps(k.kLR), kRR = _mm_set1_ps(k.kRR);
    // One step reads every input, including the old outputs when adding, before it stores
    // anything. So dstL and dstR may be the source buffers, even crosswise.
    auto step = [&](int i, bool single) {
        auto load = [single](const float* p) { return single ? _mm_load_ss(p) : Load(p); };
        __m128 a = load(srcL + i), b = load(srcR + i);
        // The envelope scales both sources before the matrix, one value per sample for the two
        // channels. A null pointer means no envelope.
        if (gainEnvelope) {
            __m128 e = load(gainEnvelope + i);
            a = _mm_mul_ps(a, e);
            b = _mm_mul_ps(b, e);
        }
        __m128 l = _mm_add_ps(_mm_mul_ps(kLL, a), _mm_mul_ps(kRL, b));
        __m128 r = _mm_add_ps(_mm_mul_ps(kLR, a), _mm_mul_ps(kRR, b));
        if (add) {
            l = _mm_add_ps(load(dstL + i), l);
            r = _mm_add_ps(load(dstR + i), r);
        }
        if (single) {
            _mm_store_ss(dstL + i, l);
            _mm_store_ss(dstR + i, r);
        } else {
            Store(dstL + i, l);
            Store(dstR + i, r);
        }
    };
    int i = 0;
    for (; i + 4 <= count; i += 4)
        step(i, false);
    for (; i < count; ++i)
        step(i, true);
}

namespace {

// The sequential NaN-skipping rules of the extremes.
float NextMaximum(float m, float e)
{
    // A NaN maximum gives way to whatever comes next, while a NaN element loses because e > m is
    // false. The sequence NaN, 2, NaN, 1 ends at 2; only an all-NaN input ends as NaN.
    return (std::isnan(m) || e > m) ? e : m;
}

float NextMinimum(float m, float e)
{
    return (std::isnan(m) || e < m) ? e : m;
}

bool HasNaN(__m128 a, __m128 b)
{
    // A value is unordered with itself only when it is NaN, so any set mask bit means that one of
    // the eight lanes holds a NaN.
    return _mm_movemask_ps(_mm_or_ps(_mm_cmpunord_ps(a, a), _mm_cmpunord_ps(b, b))) != 0;
}

float HorizontalMax(__m128 v)
{
    // Compares the two halves, then neighbouring lanes: (1, 4, 2, 3) becomes (2, 4, 2, 4), then 4
    // in every lane.
    v = _mm_max_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_max_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtss_f32(v);
}

float HorizontalMin(__m128 v)
{
    v = _mm_min_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_min_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtss_f32(v);
}

// Two accumulators of 4 lanes over groups of 8 from element 1; the lanes start at src[0]. The
// loop stops before the first group that holds a NaN, and the sequential rule takes it from
// there. max_ps(m, e) is (m > e) ? m : e, so a NaN held by a lane gives way to the element.
struct Extremes {
    float minimum, maximum;
};

Extremes BaselineExtremes(const float* src, int count, bool wantMinimum)
{
    // Reads src[0] without a test, so count must be at least 1; the public kernels return early
    // for anything less.
    float mx = src[0], mn = src[0];
    int i = 1;
    // Nine is the starting element plus one full group of 8. With count = 20 and no NaN, the
    // groups cover 1-8 and 9-16, and the sequential loop finishes 17-19.
    if (count >= 9) {
        __m128 max0 = _mm_set1_ps(src[0]), max1 = max0, min0 = max0, min1 = max0;
        bool merged = false;
        for (; i + 8 <= count; i += 8) {
            __m128 a = Load(src + i), b = Load(src + i + 4);
            // The break must come before the merge: max_ps(m, e) returns e when e is NaN, so
            // merging this group would wipe out the maximum held in that lane.
            if (HasNaN(a, b))
                break;
            max0 = _mm_max_ps(max0, a);
            max1 = _mm_max_ps(max1, b);
            if (wantMinimum) {
                min0 = _mm_min_ps(min0, a);
                min1 = _mm_min_ps(min1, b);
            }
            merged = true;
        }
        if (merged) {
            mx = HorizontalMax(_mm_max_ps(max0, max1));
            if (wantMinimum)
                mn = HorizontalMin(_mm_min_ps(min0, min1));
        }
    }
    for (; i < count; ++i) {
        mx = NextMaximum(mx, src[i]);
        if (wantMinimum)
            mn = NextMinimum(mn, src[i]);
    }
    // When wantMinimum is false, minimum is still src[0] and means nothing; those callers read
    // only maximum.
    return {mn, mx};
}

float BaselinePeak(const float* src, int count)
{
    // Clearing the sign bit gives the magnitude. The accumulators start at 0, so a buffer of
    // nothing but NaN has a peak of 0, whereas BaselineExtremes would return NaN.
    const __m128 abs = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 m0 = _mm_setzero_ps(), m1 = m0;
    int i = 0;
    // max_ps(v, m) is (v > m) ? v : m: the sequential rule itself, a NaN never winning.
    for (; i + 8 <= count; i += 8) {
        m0 = _mm_max_ps(_mm_and_ps(Load(src + i), abs), m0);
        m1 = _mm_max_ps(_mm_and_ps(Load(src + i + 4), abs), m1);
    }
    float m = HorizontalMax(_mm_max_ps(m0, m1));
    for (; i < count; ++i) {
        float v = std::fabs(src[i]);
        m = (v > m) ? v : m;
    }
    return m;
}

constexpr int SearchBlock = 128;

// The first index whose value (magnitude) equals best, in blocks of 128; −1 when none.
int FirstEqual(const float* src, int count, float best, bool magnitude)
{
    // The mask -1 has all bits set and leaves the values as they are, so one loop serves both the
    // plain and the magnitude search.
    const __m128 abs = _mm_castsi128_ps(_mm_set1_epi32(magnitude ? 0x7FFFFFFF : -1));
    const __m128 target = _mm_set1_ps(best);
    for (int start = 0; start < count; start += SearchBlock) {
        // Compares the remaining length instead of start + SearchBlock with count, so the sum is
        // formed only when it fits within count.
        const int end = count - start < SearchBlock ? count : start + SearchBlock;
        int i = start;
        // hit says only that the block contains a match; the scalar rescan then finds the lowest
        // index. For a first match at 130, block 0-127 has no hit, the vector at 128-131 hits, and
        // the rescan returns 130.
        bool hit = false;
        for (; i + 4 <= end && !hit; i += 4)
            hit = _mm_movemask_ps(_mm_cmpeq_ps(_mm_and_ps(Load(src + i), abs), target)) != 0;
        for (; i < end && !hit; ++i)
            hit = (magnitude ? std::fabs(src[i]) : src[i]) == best;
        if (!hit)
            continue;
        for (int j = start; j < end; ++j)
            if ((magnitude ? std::fabs(src[j]) : src[j]) == best)
                return j;
    }
    return -1;
}

// Moves to a later index only on a strictly greater value (magnitude).
int ScanForGreater(const float* src, int count, bool magnitude)
{
    // If src[0] is NaN, no comparison with it succeeds and the result stays 0.
    int best = 0;
    for (int i = 1; i < count; ++i) {
        float v = magnitude ? std::fabs(src[i]) : src[i];
        float b = magnitude ? std::fabs(src[best]) : src[best];
        if (v > b)
            best = i;
    }
    return best;
}

}  // namespace

float FindMaximumBaseline(const float* src, int count)
{
    if (count <= 0)
        return 0.0f;
    return BaselineExtremes(src, count, false).maximum;
}

void FindMinMaxBaseline(const float* src, int count, float* minOut, float* maxOut)
{
    if (count <= 0) {
        *minOut = 0.0f;
        *maxOut = 0.0f;
        // Both outputs are written even for an empty buffer, so the caller never reads them unset.
        return;
    }
    Extremes e = BaselineExtremes(src, count, true);
    *minOut = e.minimum;
    *maxOut = e.maximum;
}

float FindPeakBaseline(const float* src, int count)
{
    if (count <= 0)
        return 0.0f;
    return BaselinePeak(src, count);
}

int FindMaximumIndexBaseline(const float* src, int count)
{
    if (count <= 0)
        return -1;
    int found = FirstEqual(src, count, BaselineExtremes(src, count, false).maximum, false);
    // The search fails only if every element is NaN, since the maximum is then NaN and equals
    // nothing. The scan then returns 0, so -1 is left to mean an empty buffer.
    return found >= 0 ? found : ScanForGreater(src, count, false);
}

int FindPeakIndexBaseline(const float* src, int count)
{
    if (count <= 0)
        return -1;
    int found = FirstEqual(src, count, BaselinePeak(src, count), true);
    // For an all-NaN buffer the peak is 0 and no element equals it, so this fallback also gives
    // index 0.
    return found >= 0 ? found : ScanForGreater(src, count, true);
}

double DotProductBaseline(const float* a, const float* b, int count)
{
    double sum = 0.0;
    // A product of two 24-bit float significands fits in the 53 bits of a double, so each product
    // is exact and only the additions round.
    for (int i = 0; i < count; ++i)
        sum += static_cast<double>(a[i]) * static_cast<double>(b[i]);
    return sum;
}

void AddConstantBaseline(float* dst, const float* src, int count, float c)
{
    const __m128 k = _mm_set1_ps(c);
    MapUnary(dst, src, count, [&](__m128 s) { return _mm_add_ps(s, k); });
}

void AccumulateBufferBaseline(float* acc, const float* src, int count)
{
    MapBinary(acc, acc, src, count, [](__m128 d, __m128 s) { return _mm_add_ps(d, s); });
}

void ModulateBufferBaseline(float* acc, const float* src, int count)
{
    MapBinary(acc, acc, src, count, [](__m128 d, __m128 s) { return _mm_mul_ps(d, s); });
}

void MultiplyBuffersBaseline(float* dst, const float* a, const float* b, int count)
{
    MapBinary(dst, a, b, count, [](__m128 x, __m128 y) { return _mm_mul_ps(x, y); });
}

void AccumulateProductBaseline(float* acc, const float* a, const float* b, int count)
{
    // Has its own loops because it reads three buffers and MapBinary passes only two to its
    // operation. As there, the product and the sum round separately.
    int i = 0;
    for (; i + 4 <= count; i += 4)
        Store(acc + i, _mm_add_ps(Load(acc + i), _mm_mul_ps(Load(a + i), Load(b + i))));
    for (; i < count; ++i)
        _mm_store_ss(acc + i, _mm_add_ss(_mm_load_ss(acc + i), _mm_mul_ss(_mm_load_ss(a + i), _mm_load_ss(b + i))));
}

// A NaN element becomes lo here, while ClampBufferBaseline keeps it.
void ClampBelowBaseline(float* dst, const float* src, int count, float lo)
{
    const __m128 floor = _mm_set1_ps(lo);
    MapUnary(dst, src, count, [&](__m128 s) {
        __m128 keep = _mm_cmpge_ps(s, floor);  // false for NaN and where lo > s
        return _mm_or_ps(_mm_and_ps(keep, s), _mm_andnot_ps(keep, floor));
    });
}

void SquareRootBufferBaseline(float* dst, const float* src, int count)
{
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128 s = Load(src + i);
        __m128 r = _mm_sqrt_ps(s);
        // The not-greater-or-equal test picks out negative and NaN lanes, whose results come from
        // sqrtf instead. For (4, -1, 9, NaN) the mask is 2 + 8 = 10, and lanes 0 and 2 keep 2 and
        // 3. A -0.0 counts as equal to zero and stays on the vector path.
        int outside = _mm_movemask_ps(_mm_cmpnge_ps(s, _mm_setzero_ps()));
        if (outside) {
            alignas(16) float in[4], out[4];
            _mm_store_ps(in, s);
            _mm_store_ps(out, r);
            for (int j = 0; j < 4; ++j)
                if (outside & (1 << j))
                    out[j] = sqrtf(in[j]);
            r = _mm_load_ps(out);
        }
        Store(dst + i, r);
    }
    for (; i < count; ++i) {
        float s = src[i];
        // Splits the cases as the vector loop does, so a value gets its result by the same route
        // in the tail.
        dst[i] = s >= 0.0f ? _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(s))) : sqrtf(s);
    }
}

void ReverseBufferBaseline(float* dst, const float* src, int count)
{
    if (count <= 0)
        return;
    auto reversed = [](__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); };
    // dst must be either exactly src or a separate buffer. With a partial overlap the forward loop
    // below would read elements it had already overwritten.
    if (dst == src) {
        int i = 0, j = count;  // swap [i, i+4) with [j-4, j)
        // At least 8 remaining elements keep the two vectors apart. With count = 11, [0, 4) swaps
        // with [7, 11), then the loop below swaps 4 with 6 and leaves 5 in place.
        for (; j - i >= 8; i += 4, j -= 4) {
            __m128 front = Load(dst + i), back = Load(dst + j - 4);
            Store(dst + i, reversed(back));
            Store(dst + j - 4, reversed(front));
        }
        for (--j; i < j; ++i, --j) {
            uint32_t a, b;
            std::memcpy(&a, dst + i, 4);
            std::memcpy(&b, dst + j, 4);
            std::memcpy(dst + i, &b, 4);
            std::memcpy(dst + j, &a, 4);
        }
        return;
    }
    int i = 0;
    // Reads from the end while writing from the front: with count = 6, src 2-5 go reversed to dst
    // 0-3, then src 1 and src 0 fill dst 4 and 5.
    for (; i + 4 <= count; i += 4)
        Store(dst + i, reversed(Load(src + count - 4 - i)));
    for (; i < count; ++i)
        std::memcpy(dst + i, src + count - 1 - i, 4);
}

// --- Transcendental kernels: blocks of 256, the C run-time for every element -----------------

void ExpBufferBaseline(float* dst, const float* src, int count)
{
    for (int start = 0; start < count; start += BlockSize) {
        const int n = BlockLength(count, start);
        const float* s = src + start;
        float* d = dst + start;
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            float x[4];
            std::memcpy(x, s + i, sizeof x);
            for (int j = 0; j < 4; ++j) {
                // Above 87 the result is formed as the square of exp(x/2). For x = 88, expf(44) is
                // about 1.29e19 and its square about 1.65e38, still below the float limit; for x =
                // 100 the square overflows to infinity. NaN fails the test and goes to expf.
                if (x[j] > 87.0f) {
                    float half = expf(0.5f * x[j]);
                    d[i + j] = half * half;
                } else {
                    d[i + j] = expf(x[j]);
                }
            }
        }
        for (; i < n; ++i)
            d[i] = expf(s[i]);
    }
}

void LogBufferBaseline(float* dst, const float* src, int count)
{
    // Zero gives minus infinity and a negative input NaN, by the rules of logf.
    for (int i = 0; i < count; ++i)
        dst[i] = logf(src[i]);
}

void SinCosBufferBaseline(float* sinOut, float* cosOut, const float* src, int count)
{
    // The range test of a block only chooses between two loops that both call the run-time.
    kernelblocks::SinCosRunTime(sinOut, cosOut, src, count);
}

namespace {

// 0 < x < 1e30 (the float nearest to it) for every element, NaN failing.
bool InPowRange(const float* x, int n)
{
    // The negated test is what makes NaN fail, as both comparisons are then false. One failing
    // element rejects the whole block.
    for (int i = 0; i < n; ++i)
        if (!(x[i] > 0.0f && x[i] < 1e30f))
            return false;
    return true;
}

}  // namespace

void PowBufferBaseline(float* dst, const float* src, int count, float exponent)
{
    const double p = exponent;
    for (int start = 0; start < count; start += BlockSize) {
        const int n = BlockLength(count, start);
        const float* s = src + start;
        float* d = dst + start;
        int i = 0;
        // The logarithm route needs positive input, so a block that fails the test leaves i at 0
        // and goes wholly through powf, which can handle cases such as (-2)^3 = -8.
        if (InPowRange(s, n)) {
            for (; i + 4 <= n; i += 4)
                for (int j = i; j < i + 4; ++j)
                    d[j] = static_cast<float>(std::exp(p * std::log(static_cast<double>(s[j]))));
        }
        // Takes the last n % 4 elements of an accepted block, or all n of a rejected one.
        for (; i < n; ++i)
            d[i] = powf(s[i], exponent);
    }
}

void MultiplyComplexBaseline(float* dst, const float* a, const float* b, int count)
{
    MapComplex(dst, a, b, count, [](__m128 x, __m128 y) {
        // The plain product, with the signs opposite to MultiplyConjugateBaseline: (1 + 2i)(3 +
        // 4i) gives re = 3 - 8 = -5 and im = 4 + 6 = 10.
        __m128 ar = EvenLanes(x), ai = OddLanes(x), br = EvenLanes(y), bi = OddLanes(y);
        __m128 re = _mm_sub_ps(_mm_mul_ps(ar, br), _mm_mul_ps(ai, bi));
        __m128 im = _mm_add_ps(_mm_mul_ps(ar, bi), _mm_mul_ps(ai, br));
        return Interleave(re, im);
    });
}

void ComplexMagnitudeBaseline(float* dst, const float* src, int count)
{
    // Here count is the number of pairs: src holds 2 * count floats and dst gets count. The pair
    // (3, 4) gives 5. The squares are not rescaled, so a component above about 1.8e19 gives
    // infinity.
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        const ptrdiff_t at = 2 * static_cast<ptrdiff_t>(k);
        __m128 p0 = Load(src + at), p1 = Load(src + at + 4);
        __m128 re = _mm_shuffle_ps(p0, p1, _MM_SHUFFLE(2, 0, 2, 0));
        __m128 im = _mm_shuffle_ps(p0, p1, _MM_SHUFFLE(3, 1, 3, 1));
        Store(dst + k, _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im))));
    }
    for (; k < count; ++k) {
        const ptrdiff_t at = 2 * static_cast<ptrdiff_t>(k);
        __m128 re = _mm_load_ss(src + at), im = _mm_load_ss(src + at + 1);
        _mm_store_ss(dst + k, _mm_sqrt_ss(_mm_add_ss(_mm_mul_ss(re, re), _mm_mul_ss(im, im))));
    }
}

void ComplexPhaseBaseline(float* dst, const float* src, int count)
{
    // The two arrays hold one block, so n must not exceed BlockSize. The block is fully split
    // before any phase is written.
    float re[BlockSize], im[BlockSize];
    for (int start = 0; start < count; start += BlockSize) {
        const int n = BlockLength(count, start);
        const float* pairs = src + 2 * static_cast<ptrdiff_t>(start);
        for (int k = 0; k < n; ++k) {
            re[k] = pairs[2 * k];
            im[k] = pairs[2 * k + 1];
        }
        // atan2f takes the imaginary part first and returns radians from -pi to pi; the pair (0,
        // 1) gives about 1.5708.
        for (int k = 0; k < n; ++k)
            dst[start + k] = atan2f(im[k], re[k]);
    }
}

// The names from here on are those of the kernels above without the Baseline suffix, one line for
// each kernel.
DSP_KERNEL_CELL(SumBuffer);
DSP_KERNEL_CELL(NegateBuffer);
DSP_KERNEL_CELL(FillRamp);
DSP_KERNEL_CELL(ClampBuffer);
DSP_KERNEL_CELL(DeinterleavePairs);
DSP_KERNEL_CELL(ScaleBuffer);
DSP_KERNEL_CELL(AccumulateScaled);
DSP_KERNEL_CELL(OffsetAndScaleBuffer);
DSP_KERNEL_CELL(ScaleAndOffsetBuffer);
DSP_KERNEL_CELL(ScaleBufferToPair);
DSP_KERNEL_CELL(AccumulateScaledToPair);
DSP_KERNEL_CELL(MultiplyBuffersToPair);
DSP_KERNEL_CELL(AccumulateProductToPair);
DSP_KERNEL_CELL(MixBuffers);
DSP_KERNEL_CELL(MultiplyConjugate);
DSP_KERNEL_CELL(RaiseToFourth);
DSP_KERNEL_CELL(PanStereo);
DSP_KERNEL_CELL(FindMaximum);
DSP_KERNEL_CELL(FindMinMax);
DSP_KERNEL_CELL(FindPeak);
DSP_KERNEL_CELL(FindMaximumIndex);
DSP_KERNEL_CELL(FindPeakIndex);
DSP_KERNEL_CELL(DotProduct);
DSP_KERNEL_CELL(AddConstant);
DSP_KERNEL_CELL(AccumulateBuffer);
DSP_KERNEL_CELL(ModulateBuffer);
DSP_KERNEL_CELL(MultiplyBuffers);
DSP_KERNEL_CELL(AccumulateProduct);
DSP_KERNEL_CELL(ClampBelow);
DSP_KERNEL_CELL(SquareRootBuffer);
DSP_KERNEL_CELL(ReverseBuffer);
DSP_KERNEL_CELL(ExpBuffer);
DSP_KERNEL_CELL(LogBuffer);
DSP_KERNEL_CELL(SinCosBuffer);
DSP_KERNEL_CELL(PowBuffer);
DSP_KERNEL_CELL(MultiplyComplex);
DSP_KERNEL_CELL(ComplexMagnitude);
DSP_KERNEL_CELL(ComplexPhase);
