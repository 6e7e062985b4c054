// The AVX2 forms of the element-wise, reduction and search float kernels.
//
// An element-wise kernel is one operation written once for __m256 and __m128 (an operation
// object with a DSP_AVX2 call template): steps of 16 elements (two vectors), then 8, then one
// group of 4, then single elements in lane 0 of a __m128. Each element gets the same
// instructions wherever it falls, so the partition never changes a value; the operations fuse
// exactly where the kernel's contract says.

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "dsp/FloatKernels.h"
#include "dsp/KernelTarget.h"

namespace {

// --- Operations on both vector widths --------------------------------------------------------

template <typename V>
DSP_AVX2 inline V Splat(float v);
// The argument is a float for either width, so the vector type can't be deduced. Callers name it,
// as in Splat<V>(k), and these two specializations supply the bodies.
template <>
DSP_AVX2 inline __m256 Splat<__m256>(float v)
{
    return _mm256_set1_ps(v);
}
template <>
DSP_AVX2 inline __m128 Splat<__m128>(float v)
{
    return _mm_set1_ps(v);
}

// The helpers from here on are overloaded on __m256 and __m128 under one name, so an operation's
// template body compiles for either width without a branch. Single elements use the __m128
// overloads too, and whatever lands in lanes 1 to 3 is dropped by Store1.
DSP_AVX2 inline __m256 Add(__m256 a, __m256 b)
{
    return _mm256_add_ps(a, b);
}
DSP_AVX2 inline __m128 Add(__m128 a, __m128 b)
{
    return _mm_add_ps(a, b);
}
DSP_AVX2 inline __m256 Mul(__m256 a, __m256 b)
{
    return _mm256_mul_ps(a, b);
}
DSP_AVX2 inline __m128 Mul(__m128 a, __m128 b)
{
    return _mm_mul_ps(a, b);
}
// a · b + c, rounded once.
DSP_AVX2 inline __m256 Fma(__m256 a, __m256 b, __m256 c)
{
    return _mm256_fmadd_ps(a, b, c);
}
DSP_AVX2 inline __m128 Fma(__m128 a, __m128 b, __m128 c)
{
    return _mm_fmadd_ps(a, b, c);
}
// a · b − c, rounded once.
DSP_AVX2 inline __m256 Fms(__m256 a, __m256 b, __m256 c)
{
    return _mm256_fmsub_ps(a, b, c);
}
DSP_AVX2 inline __m128 Fms(__m128 a, __m128 b, __m128 c)
{
    return _mm_fmsub_ps(a, b, c);
}
// c − a · b, rounded once.
DSP_AVX2 inline __m256 Fnma(__m256 a, __m256 b, __m256 c)
{
    return _mm256_fnmadd_ps(a, b, c);
}
DSP_AVX2 inline __m128 Fnma(__m128 a, __m128 b, __m128 c)
{
    return _mm_fnmadd_ps(a, b, c);
}
// (a < b) ? a : b and (a > b) ? a : b.
DSP_AVX2 inline __m256 Min(__m256 a, __m256 b)
{
    // Operand order matters: when either input is NaN, or both are zeros of any sign, the second
    // operand comes back. The callers place their arguments to make use of that, so swapping them
    // is not neutral.
    return _mm256_min_ps(a, b);
}
DSP_AVX2 inline __m128 Min(__m128 a, __m128 b)
{
    return _mm_min_ps(a, b);
}
DSP_AVX2 inline __m256 Max(__m256 a, __m256 b)
{
    return _mm256_max_ps(a, b);
}
DSP_AVX2 inline __m128 Max(__m128 a, __m128 b)
{
    return _mm_max_ps(a, b);
}
DSP_AVX2 inline __m256 Xor(__m256 a, __m256 b)
{
    return _mm256_xor_ps(a, b);
}
DSP_AVX2 inline __m128 Xor(__m128 a, __m128 b)
{
    return _mm_xor_ps(a, b);
}
// Lanes with s ≥ lo (ordered) keep s, the others take lo.
DSP_AVX2 inline __m256 KeepAtLeast(__m256 s, __m256 lo)
{
    // blendv takes s where the comparison mask is set. The comparison is ordered, so a NaN in s
    // fails it and the lane takes lo. With lo = +0 and s = −0 the test −0 ≥ +0 holds and −0
    // survives, whereas Max(s, lo) would return lo for two equal zeros.
    return _mm256_blendv_ps(lo, s, _mm256_cmp_ps(s, lo, _CMP_GE_OQ));
}
DSP_AVX2 inline __m128 KeepAtLeast(__m128 s, __m128 lo)
{
    return _mm_blendv_ps(lo, s, _mm_cmp_ps(s, lo, _CMP_GE_OQ));
}

DSP_AVX2 inline __m256 Load8(const float* p)
{
    // Unaligned loads and stores are used on the arrays throughout, so callers need not align them
    // to 32 or 16 bytes.
    return _mm256_loadu_ps(p);
}
DSP_AVX2 inline void Store8(float* p, __m256 v)
{
    _mm256_storeu_ps(p, v);
}
DSP_AVX2 inline __m128 Load4(const float* p)
{
    return _mm_loadu_ps(p);
}
DSP_AVX2 inline void Store4(float* p, __m128 v)
{
    _mm_storeu_ps(p, v);
}
DSP_AVX2 inline __m128 Load1(const float* p)
{
    // Lanes 1 to 3 are cleared, so exactly one float is read and the last element of an array can
    // be loaded without touching memory past its end.
    return _mm_load_ss(p);
}
DSP_AVX2 inline void Store1(float* p, __m128 v)
{
    _mm_store_ss(p, v);
}

// dst[i] = op(src[i]).
template <typename Op>
DSP_AVX2 void MapUnary(float* dst, const float* src, int count, Op op)
{
    // The index carries over from loop to loop. With count = 31 the first loop handles 0 to 15,
    // the second 16 to 23, the group of 4 takes 24 to 27, and the last loop 28 to 30. A zero or
    // negative count fails every test.
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        __m256 a = Load8(src + i), b = Load8(src + i + 8);
        Store8(dst + i, op(a));
        Store8(dst + i + 8, op(b));
    }
    for (; i + 8 <= count; i += 8)
        Store8(dst + i, op(Load8(src + i)));
    // An if is enough here: after the loop of 8 at most 7 elements remain, so a second group of 4
    // can't occur.
    if (i + 4 <= count) {
        Store4(dst + i, op(Load4(src + i)));
        i += 4;
    }
    for (; i < count; ++i)
        Store1(dst + i, op(Load1(src + i)));
}

// dst[i] = op(a[i], b[i]).
template <typename Op>
DSP_AVX2 void MapBinary(float* dst, const float* a, const float* b, int count, Op op)
{
    // The accumulating kernels pass the same array as dst and a. That works because each group is
    // loaded before its own store, and no later group reads an element already written.
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        __m256 a0 = Load8(a + i), a1 = Load8(a + i + 8);
        __m256 b0 = Load8(b + i), b1 = Load8(b + i + 8);
        Store8(dst + i, op(a0, b0));
        Store8(dst + i + 8, op(a1, b1));
    }
    for (; i + 8 <= count; i += 8)
        Store8(dst + i, op(Load8(a + i), Load8(b + i)));
    if (i + 4 <= count) {
        Store4(dst + i, op(Load4(a + i), Load4(b + i)));
        i += 4;
    }
    for (; i < count; ++i)
        Store1(dst + i, op(Load1(a + i), Load1(b + i)));
}

// dst[i] = op(a[i], b[i], c[i]).
template <typename Op>
DSP_AVX2 void MapTernary(float* dst, const float* a, const float* b, const float* c, int count, Op op)
{
    // Same partition as MapUnary without the step of 16. AccumulateProductAvx2 passes its
    // accumulator as both dst and a, which again relies on loading a group before storing it.
    int i = 0;
    for (; i + 8 <= count; i += 8)
        Store8(dst + i, op(Load8(a + i), Load8(b + i), Load8(c + i)));
    if (i + 4 <= count) {
        Store4(dst + i, op(Load4(a + i), Load4(b + i), Load4(c + i)));
        i += 4;
    }
    for (; i < count; ++i)
        Store1(dst + i, op(Load1(a + i), Load1(b + i), Load1(c + i)));
}

// p = a[i] · (b ? b[i] : k); outA = combine(outA, p); outB = combine(outB, p).
template <typename Combine>
DSP_AVX2 void PairOutputs(float* outA, float* outB, const float* a, const float* b, float k, int count, Combine combine)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        // A null b selects the constant k, otherwise k is ignored. The product is finished before
        // either output is stored, so an output may be the same array as a or b.
        __m256 p = Mul(Load8(a + i), b ? Load8(b + i) : Splat<__m256>(k));
        // outA is stored before outB is loaded. If both outputs were the same array, AddProduct
        // would therefore add p twice to each element.
        Store8(outA + i, combine(Load8(outA + i), p));
        Store8(outB + i, combine(Load8(outB + i), p));
    }
    if (i + 4 <= count) {
        __m128 p = Mul(Load4(a + i), b ? Load4(b + i) : Splat<__m128>(k));
        Store4(outA + i, combine(Load4(outA + i), p));
        Store4(outB + i, combine(Load4(outB + i), p));
        i += 4;
    }
    for (; i < count; ++i) {
        __m128 p = Mul(Load1(a + i), b ? Load1(b + i) : Splat<__m128>(k));
        Store1(outA + i, combine(Load1(outA + i), p));
        Store1(outB + i, combine(Load1(outB + i), p));
    }
}

// Takes the old output value only to share AddProduct's call shape, and ignores it, so the
// previous contents of the outputs never influence the result.
struct KeepProduct {
    template <typename V>
    DSP_AVX2 V operator()(V, V p) const
    {
        return p;
    }
};

struct AddProduct {
    template <typename V>
    DSP_AVX2 V operator()(V out, V p) const
    {
        // p arrives already multiplied and rounded, and both outputs add that same value. Folding
        // the product into this addition would break the never-fused rule of the pair kernels.
        return Add(out, p);
    }
};

}  // namespace

namespace {

struct NegateBufferOp {
    template <typename V>
    DSP_AVX2 V operator()(V x) const
    {
        // −0.0f has only bit 31 set, so the XOR turns 0x3F800000 (1.0) into 0xBF800000 (−1.0) and
        // +0 into −0. Subtracting from 0 would leave +0 unchanged.
        return Xor(x, Splat<V>(-0.0f));
    }
};

struct ClampBufferOp {
    float lo, hi;
    template <typename V>
    DSP_AVX2 V operator()(V s) const
    {
        // s and then the Min result stand second so that a NaN passes through both steps. With lo
        // = 0 and hi = 1, s = 2 becomes 1 and s = −3 becomes 0. With lo = 2 and hi = 1 every
        // number ends at 2, because Max runs last.
        return Max(Splat<V>(lo), Min(Splat<V>(hi), s));
    }
};

struct AccumulateScaledOp {
    float k;
    template <typename V>
    DSP_AVX2 V operator()(V d, V s) const
    {
        // d is the accumulator, which MapBinary supplies as its first source. The product enters
        // the sum unrounded, so only the final result is rounded.
        return Fma(Splat<V>(k), s, d);
    }
};

struct OffsetAndScaleBufferOp {
    // The kernels fill these members by position. The offset comes first here but second in
    // ScaleAndOffsetBufferOp, and since both are floats a swapped order would still compile.
    float o, k;
    template <typename V>
    DSP_AVX2 V operator()(V s) const
    {
        // The sum comes first, so there is nothing to fuse and both steps round. For s = 3, o = 1,
        // k = 2 this gives 8, while ScaleAndOffsetBufferOp gives 7.
        return Mul(Add(s, Splat<V>(o)), Splat<V>(k));
    }
};

struct ScaleAndOffsetBufferOp {
    float k, o;
    template <typename V>
    DSP_AVX2 V operator()(V s) const
    {
        return Fma(s, Splat<V>(k), Splat<V>(o));
    }
};

struct MixBuffersOp {
    float ka, kb;
    template <typename V>
    DSP_AVX2 V operator()(V x, V y) const
    {
        // The kb product is rounded first and the ka product is not. Exchanging the two sources
        // together with their gains can therefore change the last bit.
        return Fma(Splat<V>(ka), x, Mul(Splat<V>(kb), y));
    }
};

struct MultiplyConjugateOp {
    template <typename V>
    DSP_AVX2 void operator()(V ar, V ai, V br, V bi, V& re, V& im) const
    {
        // For a = 1 + 2i and b = 3 + 4i: re = 1 · 3 + 2 · 4 = 11 and im = 2 · 3 − 1 · 4 = 2. In
        // both lines the product containing ai is the one rounded beforehand.
        re = Fma(ar, br, Mul(ai, bi));
        im = Fnma(ar, bi, Mul(ai, br));
    }
};

struct RaiseToFourthOp {
    template <typename V>
    DSP_AVX2 V operator()(V s) const
    {
        // Three multiplications from left to right, each rounded. Squaring the square would save
        // one but rounds differently, so it could change the last bit.
        return Mul(Mul(Mul(s, s), s), s);
    }
};

// The widths of a step: 8 lanes, a group of 4, one element in lane 0.
struct Width8 {
    using V = __m256;
    DSP_AVX2 static V load(const float* p) { return _mm256_loadu_ps(p); }
    DSP_AVX2 static void store(float* p, V v) { _mm256_storeu_ps(p, v); }
};
struct Width4 {
    using V = __m128;
    DSP_AVX2 static V load(const float* p) { return _mm_loadu_ps(p); }
    DSP_AVX2 static void store(float* p, V v) { _mm_storeu_ps(p, v); }
};
// Width1 and Width4 share the vector type __m128 and differ only in how much memory they touch.
// That is why PanStereoStep is parameterized on a width type and not on the vector type.
struct Width1 {
    using V = __m128;
    DSP_AVX2 static V load(const float* p) { return _mm_load_ss(p); }
    DSP_AVX2 static void store(float* p, V v) { _mm_store_ss(p, v); }
};

struct PanStereoStep {
    // The first letter after k is the input channel, the second the output: kRL is the share of
    // the right input in the left output. PanStereoAvx2 computes them once per call, with gain,
    // pan and width already included.
    float kLL, kRL, kLR, kRR;
    bool add;
    // Read only in the WithEnvelope instantiations, so it may be null in the others.
    const float* env;
    template <typename W, bool WithEnvelope, bool Adding>
    DSP_AVX2 void Run(float* dstL, float* dstR, const float* srcL, const float* srcR, int i) const
    {
        using V = typename W::V;
        auto load = W::load;
        auto store = W::store;
        // Both inputs are loaded before either output is stored, so the outputs may be the input
        // arrays, even crosswise (dstL as srcR and dstR as srcL).
        V a = load(srcL + i), b = load(srcR + i);
        if constexpr (WithEnvelope) {
            V e = load(env + i);
            // The envelope scales the inputs before the matrix, and each of these products is
            // rounded on its own. Applying it to l and r afterwards would round differently.
            a = Mul(a, e);
            b = Mul(b, e);
        }
        V l = Fma(a, Splat<V>(kLL), Mul(b, Splat<V>(kRL)));
        V r = Fma(a, Splat<V>(kLR), Mul(b, Splat<V>(kRR)));
        if constexpr (Adding) {
            // The old output is added after l and r are complete, as a separate rounded addition.
            // The outputs are read only in this instantiation.
            l = Add(load(dstL + i), l);
            r = Add(load(dstR + i), r);
        }
        store(dstL + i, l);
        store(dstR + i, r);
    }
};

// Both choices are template parameters, so they are settled once per call and the loop body holds
// no test for them.
template <bool WithEnvelope, bool Adding>
DSP_AVX2 void PanStereoLoop(PanStereoStep step, float* dstL, float* dstR, const float* srcL, const float* srcR,
                            int count)
{
    // By value: the stores to the outputs cannot reach a local copy, so its coefficients stay
    // in registers.
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        step.Run<Width8, WithEnvelope, Adding>(dstL, dstR, srcL, srcR, i);
        step.Run<Width8, WithEnvelope, Adding>(dstL, dstR, srcL, srcR, i + 8);
    }
    for (; i + 8 <= count; i += 8)
        step.Run<Width8, WithEnvelope, Adding>(dstL, dstR, srcL, srcR, i);
    if (i + 4 <= count) {
        step.Run<Width4, WithEnvelope, Adding>(dstL, dstR, srcL, srcR, i);
        i += 4;
    }
    for (; i < count; ++i)
        step.Run<Width1, WithEnvelope, Adding>(dstL, dstR, srcL, srcR, i);
}

struct AddConstantOp {
    float c;
    template <typename V>
    DSP_AVX2 V operator()(V s) const
    {
        return Add(s, Splat<V>(c));
    }
};

struct AccumulateBufferOp {
    template <typename V>
    DSP_AVX2 V operator()(V d, V s) const
    {
        return Add(d, s);
    }
};

struct ModulateBufferOp {
    template <typename V>
    DSP_AVX2 V operator()(V d, V s) const
    {
        return Mul(d, s);
    }
};

struct MultiplyBuffersOp {
    template <typename V>
    DSP_AVX2 V operator()(V x, V y) const
    {
        return Mul(x, y);
    }
};

struct AccumulateProductOp {
    template <typename V>
    DSP_AVX2 V operator()(V d, V x, V y) const
    {
        return Fma(x, y, d);
    }
};

struct ClampBelowOp {
    float lo;
    template <typename V>
    DSP_AVX2 V operator()(V s) const
    {
        return KeepAtLeast(s, Splat<V>(lo));
    }
};

struct MultiplyComplexOp {
    template <typename V>
    DSP_AVX2 void operator()(V ar, V ai, V br, V bi, V& re, V& im) const
    {
        // For a = 1 + 2i and b = 3 + 4i: re = 3 − 8 = −5 and im = 4 + 6 = 10. MultiplyComplexAvx2
        // uses this only for its last pairs, so it must round exactly as the fmaddsub there does.
        re = Fms(ar, br, Mul(ai, bi));
        im = Fma(ar, bi, Mul(ai, br));
    }
};

}  // namespace

DSP_AVX2 double SumBufferAvx2(const float* src, int count)
{
    // One accumulator, additions in index order: the sequential sum bit for bit. The chain of
    // additions bounds the speed, so the loop stays plain.
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += static_cast<double>(src[i]);
    return sum;
}

DSP_AVX2 void NegateBufferAvx2(float* buffer, int count)
{
    MapUnary(buffer, buffer, count, NegateBufferOp{});
}

DSP_AVX2 double FillRampAvx2(float* dst, int count, double start, double step)
{
    // The same chain of double additions as the baseline, in the same order.
    double acc = start;
    // The value is stored before the step is added, so the result is the next value of the ramp.
    // start = 0, step = 0.25, count = 4 writes 0, 0.25, 0.5, 0.75 and returns 1.0, which a
    // following call can take as its start. Computing start + i · step instead would round
    // differently.
    for (int i = 0; i < count; ++i) {
        dst[i] = static_cast<float>(acc);
        acc += step;
    }
    return acc;
}

DSP_AVX2 void ClampBufferAvx2(float* dst, const float* src, int count, float lo, float hi)
{
    MapUnary(dst, src, count, ClampBufferOp{lo, hi});
}

DSP_AVX2 void DeinterleavePairsAvx2(float* first, float* second, const float* src, int count)
{
    // An odd last source value is ignored: count = 7 gives 3 pairs and src[6] is not read.
    const int pairs = count / 2;
    int k = 0;
    for (; k + 8 <= pairs; k += 8) {
        // Integer permutes: bit copies.
        const __m256i order = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
        // After the permute each vector holds its even-numbered values in the low half and its
        // odd-numbered ones in the high half: lo becomes s0 s2 s4 s6 | s1 s3 s5 s7, and hi the
        // same for s8 to s15.
        __m256i lo =
            _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 2 * k)), order);
        __m256i hi =
            _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 2 * k + 8)), order);
        // 0x20 joins the two low halves (s0 s2 … s14) and 0x31 the two high halves (s1 s3 … s15),
        // both already in order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(first + k), _mm256_permute2x128_si256(lo, hi, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(second + k), _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    for (; k < pairs; ++k) {
        std::memcpy(first + k, src + 2 * k, sizeof(float));
        std::memcpy(second + k, src + 2 * k + 1, sizeof(float));
    }
}

namespace {

struct ScaleOp {
    float k;
    template <typename V>
    DSP_AVX2 V operator()(V s) const
    {
        return Mul(s, Splat<V>(k));
    }
};

}  // namespace

DSP_AVX2 void ScaleBufferAvx2(float* dst, const float* src, int count, float gain)
{
    MapUnary(dst, src, count, ScaleOp{gain});
}

DSP_AVX2 void AccumulateScaledAvx2(float* acc, const float* src, int count, float gain)
{
    // acc is destination and first source at once, and it must come first because the operation
    // takes its first argument as the addend.
    MapBinary(acc, acc, src, count, AccumulateScaledOp{gain});
}

DSP_AVX2 void OffsetAndScaleBufferAvx2(float* dst, const float* src, int count, float offset, float gain)
{
    MapUnary(dst, src, count, OffsetAndScaleBufferOp{offset, gain});
}

DSP_AVX2 void ScaleAndOffsetBufferAvx2(float* dst, const float* src, int count, float gain, float offset)
{
    MapUnary(dst, src, count, ScaleAndOffsetBufferOp{gain, offset});
}

DSP_AVX2 void ScaleBufferToPairAvx2(float* dstA, float* dstB, const float* src, int count, float gain)
{
    // The null pointer makes PairOutputs multiply by gain instead of by a second array.
    PairOutputs(dstA, dstB, src, nullptr, gain, count, KeepProduct{});
}

DSP_AVX2 void AccumulateScaledToPairAvx2(float* accA, float* accB, const float* src, int count, float gain)
{
    PairOutputs(accA, accB, src, nullptr, gain, count, AddProduct{});
}

DSP_AVX2 void MultiplyBuffersToPairAvx2(float* dstA, float* dstB, const float* a, const float* b, int count)
{
    // With b given, the constant 0.0f is not used. b must not be null for a positive count, since
    // PairOutputs would then take the constant as the factor and write products with 0.
    PairOutputs(dstA, dstB, a, b, 0.0f, count, KeepProduct{});
}

DSP_AVX2 void AccumulateProductToPairAvx2(float* accA, float* accB, const float* a, const float* b, int count)
{
    PairOutputs(accA, accB, a, b, 0.0f, count, AddProduct{});
}

DSP_AVX2 void MixBuffersAvx2(float* dst, const float* a, const float* b, int count, float gainA, float gainB)
{
    MapBinary(dst, a, b, count, MixBuffersOp{gainA, gainB});
}

namespace {

// Complex kernels on 8 pairs per step: the parts are split into a vector of real parts and one
// of imaginary parts (lane order changes, values do not), combined, and interleaved back.
struct ComplexParts {
    __m256 re, im;
};

DSP_AVX2 inline ComplexParts LoadPairs8(const float* p)
{
    __m256 lo = _mm256_loadu_ps(p), hi = _mm256_loadu_ps(p + 8);
    // shuffle_ps works inside each 128-bit half, so the pairs end up in the order 0 1 4 5 2 3 6 7
    // in both vectors. Real and imaginary parts stay matched lane by lane, which is all that a
    // lane-wise operation needs.
    return {_mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)), _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1))};
}

DSP_AVX2 inline void StorePairs8(float* p, __m256 re, __m256 im)
{
    // The unpacks also work inside 128-bit halves and exactly undo the order left by LoadPairs8:
    // the low unpack yields pairs 0 1 2 3 and the high one 4 5 6 7. Vectors in plain order 0 to 7
    // would be stored in the wrong places.
    _mm256_storeu_ps(p, _mm256_unpacklo_ps(re, im));
    _mm256_storeu_ps(p + 8, _mm256_unpackhi_ps(re, im));
}

// A single pair in lanes 0 (re) and 1 (im) of a __m128; the parts broadcast to lane 0.
template <typename Op>
DSP_AVX2 void MapComplex(float* dst, const float* a, const float* b, int count, Op op)
{
    // count and k are in pairs, while the arrays hold two floats per pair.
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        // The float index is formed in ptrdiff_t because 2 · k no longer fits an int once k
        // reaches 2^30.
        const ptrdiff_t at = 2 * static_cast<ptrdiff_t>(k);
        ComplexParts x = LoadPairs8(a + at), y = LoadPairs8(b + at);
        __m256 re, im;
        op(x.re, x.im, y.re, y.im, re, im);
        StorePairs8(dst + at, re, im);
    }
    for (; k < count; ++k) {
        const ptrdiff_t at = 2 * static_cast<ptrdiff_t>(k);
        __m128 re, im;
        // All four parts are loaded before the first store, so dst may be a or b. Otherwise
        // writing re would spoil the real part still needed for im.
        op(Load1(a + at), Load1(a + at + 1), Load1(b + at), Load1(b + at + 1), re, im);
        Store1(dst + at, re);
        Store1(dst + at + 1, im);
    }
}

}  // namespace

DSP_AVX2 void MultiplyConjugateAvx2(float* dst, const float* a, const float* b, int count)
{
    MapComplex(dst, a, b, count, MultiplyConjugateOp{});
}

DSP_AVX2 void RaiseToFourthAvx2(float* dst, const float* src, int count)
{
    MapUnary(dst, src, count, RaiseToFourthOp{});
}

namespace {

DSP_AVX2 inline float FusedMultiplyAdd(float a, float b, float c)
{
    return _mm_cvtss_f32(_mm_fmadd_ss(_mm_set_ss(a), _mm_set_ss(b), _mm_set_ss(c)));
}

}  // namespace

DSP_AVX2 void PanStereoAvx2(float* dstL, float* dstR, const float* srcL, const float* srcR, int count, float gain,
                            float pan, float width, bool add, const float* gainEnvelope)
{
    if (count <= 0)
        return;
    // Halving is exact, so the fused form of 0.5 · (width · width) + 0.5 equals the rounded one.
    const float m = std::sqrt(FusedMultiplyAdd(0.5f, width * width, 0.5f));
    const float h = 0.5f / m;
    const float t = (width + 1.0f) * h;
    const float u = (1.0f - width) * h;
    float LL, RL, LR, RR;
    // Panning moves part of one channel into the other and leaves the favoured channel at full
    // gain. pan = −0.25 with gain 1 gives LL = 1, RL = 0.25, LR = 0, RR = 0.75. pan = 0 takes the
    // other branch and gives gain on both direct paths and nothing across.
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
    // The product of the two matrices, width applied first: the inputs become t · a + u · b and u
    // · a + t · b, and LL, RL, LR, RR then distribute these. With width −1, pan 0 and gain 1 this
    // leaves kRL = kLR = 1 and kLL = kRR = 0.
    const float kLL = FusedMultiplyAdd(t, LL, u * RL);
    const float kRL = FusedMultiplyAdd(u, LL, t * RL);
    const float kLR = FusedMultiplyAdd(t, LR, u * RR);
    const float kRR = FusedMultiplyAdd(u, LR, t * RR);
    const PanStereoStep step{kLL, kRL, kLR, kRR, add, gainEnvelope};
    if (gainEnvelope)
        add ? PanStereoLoop<true, true>(step, dstL, dstR, srcL, srcR, count)
            : PanStereoLoop<true, false>(step, dstL, dstR, srcL, srcR, count);
    else
        add ? PanStereoLoop<false, true>(step, dstL, dstR, srcL, srcR, count)
            : PanStereoLoop<false, false>(step, dstL, dstR, srcL, srcR, count);
}

namespace {

DSP_AVX2 inline float NextMaximum(float m, float e)
{
    // A NaN in m gives way to whatever follows, and a NaN in e loses because e > m is false. So
    // NaN, 3, NaN, 5 runs through 3, 3 and 5. On equality m stays, so the earlier of two zeros is
    // kept.
    return (std::isnan(m) || e > m) ? e : m;
}

DSP_AVX2 inline float NextMinimum(float m, float e)
{
    return (std::isnan(m) || e < m) ? e : m;
}

DSP_AVX2 inline float HorizontalMax(__m256 v)
{
    // Folds 8 lanes to 4, then 2, then 1 by comparing halves, pairs and neighbours. The lanes must
    // be free of NaN, since max_ps returns its second operand for an unordered pair and could lose
    // a number. Both callers ensure this.
    __m128 x = _mm_max_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    x = _mm_max_ps(x, _mm_shuffle_ps(x, x, _MM_SHUFFLE(1, 0, 3, 2)));
    x = _mm_max_ps(x, _mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtss_f32(x);
}

DSP_AVX2 inline float HorizontalMin(__m256 v)
{
    __m128 x = _mm_min_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    x = _mm_min_ps(x, _mm_shuffle_ps(x, x, _MM_SHUFFLE(1, 0, 3, 2)));
    x = _mm_min_ps(x, _mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtss_f32(x);
}

struct Extremes {
    float minimum, maximum;
};

// Four accumulators of 8 lanes over groups of 32 from element 1, the lanes starting at src[0];
// the loop stops before the first group that holds a NaN and the sequential rule takes it from
// there. max_ps(m, e) is (m > e) ? m : e, so a NaN held by a lane gives way to the element.
template <bool WantMinimum>
DSP_AVX2 Extremes Avx2Extremes(const float* src, int count)
{
    // Reads src[0] unconditionally, so count must be at least 1. The exported functions return
    // before this for an empty array.
    float mx = src[0], mn = src[0];
    int i = 1;
    // Groups start at element 1, so the first full one needs 33 elements.
    if (count > 32) {
        const __m256 first = _mm256_set1_ps(src[0]);
        __m256 mx0 = first, mx1 = first, mx2 = first, mx3 = first;
        __m256 mn0 = first, mn1 = first, mn2 = first, mn3 = first;
        // Records whether a group was folded in. Until then the lanes merely repeat src[0],
        // possibly a NaN. After one NaN-free group every lane holds a number, as the horizontal
        // reductions require.
        bool merged = false;
        for (; i + 32 <= count; i += 32) {
            __m256 a = Load8(src + i), b = Load8(src + i + 8), c = Load8(src + i + 16), d = Load8(src + i + 24);
            __m256 nan =
                _mm256_or_ps(_mm256_or_ps(_mm256_cmp_ps(a, a, _CMP_UNORD_Q), _mm256_cmp_ps(b, b, _CMP_UNORD_Q)),
                             _mm256_or_ps(_mm256_cmp_ps(c, c, _CMP_UNORD_Q), _mm256_cmp_ps(d, d, _CMP_UNORD_Q)));
            // testz is nonzero only when no lane has its sign bit set, meaning no NaN in the 32
            // elements. On a break i still points at the start of this group. A NaN at element 40
            // lets group 1 to 32 merge, and the scalar loop then handles everything from 33 to the
            // end.
            if (!_mm256_testz_ps(nan, nan))
                break;
            mx0 = _mm256_max_ps(mx0, a);
            mx1 = _mm256_max_ps(mx1, b);
            mx2 = _mm256_max_ps(mx2, c);
            mx3 = _mm256_max_ps(mx3, d);
            if constexpr (WantMinimum) {
                mn0 = _mm256_min_ps(mn0, a);
                mn1 = _mm256_min_ps(mn1, b);
                mn2 = _mm256_min_ps(mn2, c);
                mn3 = _mm256_min_ps(mn3, d);
            }
            merged = true;
        }
        if (merged) {
            mx = HorizontalMax(_mm256_max_ps(_mm256_max_ps(mx0, mx1), _mm256_max_ps(mx2, mx3)));
            if constexpr (WantMinimum)
                mn = HorizontalMin(_mm256_min_ps(_mm256_min_ps(mn0, mn1), _mm256_min_ps(mn2, mn3)));
        }
    }
    // Continues from the reduced lanes, or from src[0] when no group was merged. It covers the
    // last elements as well as everything after a break.
    for (; i < count; ++i) {
        mx = NextMaximum(mx, src[i]);
        if constexpr (WantMinimum)
            mn = NextMinimum(mn, src[i]);
    }
    return {mn, mx};
}

// From +0 over groups of 32 from element 0: max_ps(v, m) is (v > m) ? v : m, the sequential rule,
// a NaN never winning.
DSP_AVX2 float Avx2Peak(const float* src, int count)
{
    // Clearing bit 31 gives the magnitude. A NaN remains a NaN under the mask, so the operand
    // order of the max below still matters.
    const __m256 abs = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    __m256 m0 = _mm256_setzero_ps(), m1 = m0, m2 = m0, m3 = m0;
    int i = 0;
    for (; i + 32 <= count; i += 32) {
        m0 = _mm256_max_ps(_mm256_and_ps(Load8(src + i), abs), m0);
        m1 = _mm256_max_ps(_mm256_and_ps(Load8(src + i + 8), abs), m1);
        m2 = _mm256_max_ps(_mm256_and_ps(Load8(src + i + 16), abs), m2);
        m3 = _mm256_max_ps(_mm256_and_ps(Load8(src + i + 24), abs), m3);
    }
    // For fewer than 32 elements the lanes are still +0 and so is m. An array of NaNs also ends at
    // 0, a value no element has, which FindPeakIndexAvx2 must allow for.
    float m = HorizontalMax(_mm256_max_ps(_mm256_max_ps(m0, m1), _mm256_max_ps(m2, m3)));
    for (; i < count; ++i) {
        float v = std::fabs(src[i]);
        m = (v > m) ? v : m;
    }
    return m;
}

// A multiple of 8, so the element-wise loop inside a block has work only in the last, shorter
// block.
constexpr int SearchBlock = 128;

// The first index whose value (magnitude) equals best, in blocks of 128; −1 when none.
template <bool Magnitude>
DSP_AVX2 int FirstEqual(const float* src, int count, float best)
{
    // For plain values the mask is all ones and the AND changes nothing, so both instantiations
    // share one loop.
    const __m256 abs = _mm256_castsi256_ps(_mm256_set1_epi32(Magnitude ? 0x7FFFFFFF : -1));
    const __m256 target = _mm256_set1_ps(best);
    for (int start = 0; start < count; start += SearchBlock) {
        const int end = count - start < SearchBlock ? count : start + SearchBlock;
        int i = start;
        int mask = 0;
        for (; i + 8 <= end; i += 8) {
            // Bit j of the mask belongs to element i + j, so the lowest set bit is the first
            // match: mask 0b00101000 at i = 16 gives 19. The comparison is by value: +0 matches
            // −0, and a NaN target matches nothing.
            mask = _mm256_movemask_ps(_mm256_cmp_ps(_mm256_and_ps(Load8(src + i), abs), target, _CMP_EQ_OQ));
            if (mask)
                return i + __builtin_ctz(static_cast<unsigned>(mask));
        }
        for (; i < end; ++i)
            if ((Magnitude ? std::fabs(src[i]) : src[i]) == best)
                return i;
    }
    return -1;
}

// Reached only after FirstEqual found nothing. Comparisons with NaN are false, so best stays 0
// when every element is NaN.
template <bool Magnitude>
DSP_AVX2 int ScanForGreater(const float* src, int count)
{
    int best = 0;
    for (int i = 1; i < count; ++i) {
        float v = Magnitude ? std::fabs(src[i]) : src[i];
        float b = Magnitude ? std::fabs(src[best]) : src[best];
        if (v > b)
            best = i;
    }
    return best;
}

}  // namespace

DSP_AVX2 float FindMaximumAvx2(const float* src, int count)
{
    if (count <= 0)
        return 0.0f;
    return Avx2Extremes<false>(src, count).maximum;
}

DSP_AVX2 void FindMinMaxAvx2(const float* src, int count, float* minOut, float* maxOut)
{
    if (count <= 0) {
        *minOut = 0.0f;
        *maxOut = 0.0f;
        return;
    }
    Extremes e = Avx2Extremes<true>(src, count);
    *minOut = e.minimum;
    *maxOut = e.maximum;
}

DSP_AVX2 float FindPeakAvx2(const float* src, int count)
{
    if (count <= 0)
        return 0.0f;
    return Avx2Peak(src, count);
}

DSP_AVX2 int FindMaximumIndexAvx2(const float* src, int count)
{
    if (count <= 0)
        return -1;
    // Two passes: the maximum of the whole array, then the first element equal to it, so ties go
    // to the lowest index. For {1, 3, 3} the maximum is 3 and the result 1. If all elements are
    // NaN the search fails and the scan supplies 0.
    int found = FirstEqual<false>(src, count, Avx2Extremes<false>(src, count).maximum);
    return found >= 0 ? found : ScanForGreater<false>(src, count);
}

DSP_AVX2 int FindPeakIndexAvx2(const float* src, int count)
{
    if (count <= 0)
        return -1;
    // Works on magnitudes: {1, −4, 4} has peak 4 and gives index 1. For an array of NaNs the peak
    // is 0, which no element equals, so the scan decides here too.
    int found = FirstEqual<true>(src, count, Avx2Peak(src, count));
    return found >= 0 ? found : ScanForGreater<true>(src, count);
}

DSP_AVX2 double DotProductAvx2(const float* a, const float* b, int count)
{
    // Each product of two widened floats is exact, so fusing it onto the accumulator is the
    // sequential rule's single rounding; the additions stay in index order.
    __m128d sum = _mm_setzero_pd();
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m256d x = _mm256_cvtps_pd(_mm_loadu_ps(a + i)), y = _mm256_cvtps_pd(_mm_loadu_ps(b + i));
        __m128d xl = _mm256_castpd256_pd128(x), yl = _mm256_castpd256_pd128(y);
        __m128d xh = _mm256_extractf128_pd(x, 1), yh = _mm256_extractf128_pd(y, 1);
        // Four scalar steps on one accumulator, elements i to i + 3 in turn. A 4-lane accumulator
        // would add in another order and change the rounding. The products are exact because two
        // 24-bit significands give at most 48 bits, within a double's 53.
        sum = _mm_fmadd_sd(xl, yl, sum);
        sum = _mm_fmadd_sd(_mm_unpackhi_pd(xl, xl), _mm_unpackhi_pd(yl, yl), sum);
        sum = _mm_fmadd_sd(xh, yh, sum);
        sum = _mm_fmadd_sd(_mm_unpackhi_pd(xh, xh), _mm_unpackhi_pd(yh, yh), sum);
    }
    for (; i < count; ++i)
        sum = _mm_fmadd_sd(_mm_set_sd(a[i]), _mm_set_sd(b[i]), sum);
    return _mm_cvtsd_f64(sum);
}

DSP_AVX2 void AddConstantAvx2(float* dst, const float* src, int count, float c)
{
    MapUnary(dst, src, count, AddConstantOp{c});
}

DSP_AVX2 void AccumulateBufferAvx2(float* acc, const float* src, int count)
{
    MapBinary(acc, acc, src, count, AccumulateBufferOp{});
}

DSP_AVX2 void ModulateBufferAvx2(float* acc, const float* src, int count)
{
    MapBinary(acc, acc, src, count, ModulateBufferOp{});
}

DSP_AVX2 void MultiplyBuffersAvx2(float* dst, const float* a, const float* b, int count)
{
    MapBinary(dst, a, b, count, MultiplyBuffersOp{});
}

DSP_AVX2 void AccumulateProductAvx2(float* acc, const float* a, const float* b, int count)
{
    // acc goes in twice, as destination and as first source, matching the operation's d. a and b
    // follow as the factors.
    MapTernary(acc, acc, a, b, count, AccumulateProductOp{});
}

DSP_AVX2 void ClampBelowAvx2(float* dst, const float* src, int count, float lo)
{
    MapUnary(dst, src, count, ClampBelowOp{lo});
}

DSP_AVX2 void SquareRootBufferAvx2(float* dst, const float* src, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256 s = Load8(src + i);
        __m256 r = _mm256_sqrt_ps(s);
        // "Not greater or equal, or unordered" marks negative elements and NaNs. −0 compares equal
        // to 0, so it isn't marked and keeps the vector result −0.
        int outside = _mm256_movemask_ps(_mm256_cmp_ps(s, _mm256_setzero_ps(), _CMP_NGE_UQ));
        if (outside) {
            alignas(32) float in[8], out[8];
            _mm256_store_ps(in, s);
            _mm256_store_ps(out, r);
            // Only marked lanes are recomputed, from the saved inputs: outside = 0b00000101 sends
            // elements 0 and 2 to sqrtf and leaves the other six results as they are.
            for (int j = 0; j < 8; ++j)
                if (outside & (1 << j))
                    out[j] = sqrtf(in[j]);
            r = _mm256_load_ps(out);
        }
        Store8(dst + i, r);
    }
    for (; i < count; ++i) {
        float s = src[i];
        // The same split for single elements. A NaN fails s >= 0 and so goes to sqrtf together
        // with the negative values.
        dst[i] = s >= 0.0f ? _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(s))) : sqrtf(s);
    }
}

namespace {

DSP_AVX2 inline __m256i Reversed(__m256i v)
{
    return _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
}

DSP_AVX2 inline __m256i LoadBits(const float* p)
{
    // Moved as integers, so no floating-point operation ever sees the values and every bit pattern
    // arrives unchanged.
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

DSP_AVX2 inline void StoreBits(float* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

}  // namespace

DSP_AVX2 void ReverseBufferAvx2(float* dst, const float* src, int count)
{
    if (count <= 0)
        return;
    if (dst == src) {
        int i = 0, j = count;  // swaps [i, i + 8) with [j − 8, j)
        // At least 16 elements must remain, or the front and back groups would overlap and the
        // second store would overwrite part of the first. Both groups are loaded before either is
        // stored.
        for (; j - i >= 16; i += 8, j -= 8) {
            __m256i front = LoadBits(dst + i), back = LoadBits(dst + j - 8);
            StoreBits(dst + i, Reversed(back));
            StoreBits(dst + j - 8, Reversed(front));
        }
        // j was an exclusive end and becomes the last index. With count = 20 one vector step swaps
        // 0 to 7 with 12 to 19, and this loop then swaps 8 with 11 and 9 with 10. The middle
        // element of an odd count stays in place.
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
    // Writes forwards while reading backwards from the end of src. For count = 10 the vector step
    // reads src[2] to src[9] into dst[0] to dst[7], and the loop below copies src[1] and src[0].
    // Run in place, this would overwrite elements not yet read, hence the separate branch above.
    for (; i + 8 <= count; i += 8)
        StoreBits(dst + i, Reversed(LoadBits(src + count - 8 - i)));
    for (; i < count; ++i)
        std::memcpy(dst + i, src + count - 1 - i, 4);
}

DSP_AVX2 void MultiplyComplexAvx2(float* dst, const float* a, const float* b, int count)
{
    // On interleaved vectors: even lanes ar · br − rnd(ai · bi), odd lanes ar · bi + rnd(ai · br),
    // both in one fmaddsub (the contract's fused forms exactly).
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        const ptrdiff_t at = 2 * static_cast<ptrdiff_t>(k);
        // Two vectors of 4 pairs make up the 8 pairs of a step. Each half loads its inputs before
        // storing, so dst may be a or b.
        for (ptrdiff_t h = 0; h < 16; h += 8) {
            const __m256 x = _mm256_loadu_ps(a + at + h), y = _mm256_loadu_ps(b + at + h);
            // movehdup repeats ai in both lanes of a pair and the permute swaps br and bi, so z
            // holds ai · bi in even lanes and ai · br in odd ones. For (1 + 2i)(3 + 4i) z is (8,
            // 6), and the next line forms 1 · 3 − 8 = −5 and 1 · 4 + 6 = 10.
            const __m256 z = _mm256_mul_ps(_mm256_movehdup_ps(x), _mm256_permute_ps(y, _MM_SHUFFLE(2, 3, 0, 1)));
            _mm256_storeu_ps(dst + at + h, _mm256_fmaddsub_ps(_mm256_moveldup_ps(x), y, z));
        }
    }
    // At most 7 pairs are left, so MapComplex goes straight to its single-pair loop. The pointers
    // advance by two floats per finished pair.
    if (k < count)
        MapComplex(dst + 2 * static_cast<ptrdiff_t>(k), a + 2 * static_cast<ptrdiff_t>(k),
                   b + 2 * static_cast<ptrdiff_t>(k), count - k, MultiplyComplexOp{});
}

DSP_AVX2 void ComplexMagnitudeAvx2(float* dst, const float* src, int count)
{
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        const ptrdiff_t at = 2 * static_cast<ptrdiff_t>(k);
        ComplexParts p = LoadPairs8(src + at);
        // The shuffle leaves the magnitudes in the order 0 1 4 5 2 3 6 7.
        __m256 m = _mm256_sqrt_ps(Fma(p.re, p.re, Mul(p.im, p.im)));
        // Neighbouring magnitudes are already in order, so they move as 64-bit units: units (0
        // 1)(4 5)(2 3)(6 7) are picked in the order 0, 2, 1, 3. The casts only relabel the bits.
        m = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(m), _MM_SHUFFLE(3, 1, 2, 0)));
        Store8(dst + k, m);
    }
    for (; k < count; ++k) {
        const ptrdiff_t at = 2 * static_cast<ptrdiff_t>(k);
        __m128 re = Load1(src + at), im = Load1(src + at + 1);
        // The same fused sum as in the vector loop, with im · im rounded first, so a pair gets the
        // same magnitude wherever it falls in the array.
        Store1(dst + k, _mm_sqrt_ss(Fma(re, re, Mul(im, im))));
    }
}
