/*
 * Evaluates a Catmull-Rom spline at fixed-point positions with AVX2, where the high 32 bits of a
 * position are the sample index and the low 32 bits the fraction. The shared driver hands lists of
 * positions to InterpolateAtPositionsAvx2, which takes them in groups of 8, then at most one group
 * of 4, then singly. The group routines choose between plain loads and gathers (groups of 8 also
 * have a window path), a choice that affects speed but not values. The single path fuses its
 * multiply-adds, so the last bits of a result depend on which path its place in the list selects.
 */
#include <immintrin.h>

#include "dsp/Interpolation.h"
#include "dsp/InterpolationForms.h"
#include "dsp/KernelTarget.h"

namespace {

// The Catmull-Rom spline of one group, every operation rounded on its own.
struct GroupSamples8 {
    // Lane i holds samples[k] to samples[k + 3] for its index k; the curve runs from b at fraction
    // 0 to c at fraction 1.
    __m256 a, b, c, e;
};

// Computes b + C*f + B*f^2 + A*f^3. With a, b, c, e = 1, 0, 1, 4 and f = 0.5, C = 0, B = 3 - 2 = 1
// and A = 0, giving 0.25. The AVX-512 groups and the tests' PlainCubic use this same order of
// operations and are compared bit for bit, so regrouping or fusing terms here breaks that match.
DSP_AVX2 __m256 CubicGroup8(const GroupSamples8& s, __m256 f)
{
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 C = _mm256_mul_ps(_mm256_sub_ps(s.c, s.a), half);
    const __m256 B = _mm256_sub_ps(_mm256_add_ps(_mm256_add_ps(s.c, s.c), s.a),
                                   _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(s.b, _mm256_set1_ps(5.0f)), s.e), half));
    const __m256 A = _mm256_mul_ps(
        _mm256_add_ps(s.e, _mm256_sub_ps(_mm256_mul_ps(_mm256_sub_ps(s.b, s.c), _mm256_set1_ps(3.0f)), s.a)), half);
    const __m256 f2 = _mm256_mul_ps(f, f);
    const __m256 inner = _mm256_add_ps(_mm256_mul_ps(f2, B), _mm256_mul_ps(f, _mm256_mul_ps(f2, A)));
    return _mm256_add_ps(s.b, _mm256_add_ps(inner, _mm256_mul_ps(f, C)));
}

// Must keep the operation order of CubicGroup8, so that a position gets the same value in a group
// of either size.
DSP_AVX2 __m128 CubicGroup4(__m128 a, __m128 b, __m128 c, __m128 e, __m128 f)
{
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 C = _mm_mul_ps(_mm_sub_ps(c, a), half);
    const __m128 B =
        _mm_sub_ps(_mm_add_ps(_mm_add_ps(c, c), a), _mm_mul_ps(_mm_add_ps(_mm_mul_ps(b, _mm_set1_ps(5.0f)), e), half));
    const __m128 A = _mm_mul_ps(_mm_add_ps(e, _mm_sub_ps(_mm_mul_ps(_mm_sub_ps(b, c), _mm_set1_ps(3.0f)), a)), half);
    const __m128 f2 = _mm_mul_ps(f, f);
    const __m128 inner = _mm_add_ps(_mm_mul_ps(f2, B), _mm_mul_ps(f, _mm_mul_ps(f2, A)));
    return _mm_add_ps(b, _mm_add_ps(inner, _mm_mul_ps(f, C)));
}

// The group path's fraction: the low 31 bits converted, 2^31 added when the top bit is set
// (a second rounding), then scaled by 2^-32.
DSP_AVX2 __m256 GroupFraction8(__m256i low)
{
    // The conversion is signed, so the top bit is masked off here and added back as a float. For
    // 0xC0000000 that is 2^30 + 2^31, scaled to 0.75. 0xFFFFFFFF rounds up to exactly 1.0, so the
    // fraction can reach 1.
    const __m256 low31 = _mm256_cvtepi32_ps(_mm256_and_si256(low, _mm256_set1_epi32(0x7FFFFFFF)));
    const __m256 top = _mm256_and_ps(_mm256_castsi256_ps(_mm256_srai_epi32(low, 31)), _mm256_set1_ps(0x1p31f));
    return _mm256_mul_ps(_mm256_add_ps(low31, top), _mm256_set1_ps(0x1p-32f));
}

DSP_AVX2 __m128 GroupFraction4(__m128i low)
{
    const __m128 low31 = _mm_cvtepi32_ps(_mm_and_si128(low, _mm_set1_epi32(0x7FFFFFFF)));
    const __m128 top = _mm_and_ps(_mm_castsi128_ps(_mm_srai_epi32(low, 31)), _mm_set1_ps(0x1p31f));
    return _mm_mul_ps(_mm_add_ps(low31, top), _mm_set1_ps(0x1p-32f));
}

// Four positions as their low halves (lower 128 bits) and high halves (upper 128 bits), in order.
DSP_AVX2 __m256i SplitHalves(__m256i positions)
{
    // Little-endian order puts the low half of each position in the even 32-bit elements.
    return _mm256_permutevar8x32_epi32(positions, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
}

DSP_AVX2 void Group8(const InterpolationSource& source, float* dst, const int64_t* positions)
{
    const float* samples = source.Samples;
    const __m256i first = SplitHalves(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(positions)));
    const __m256i second = SplitHalves(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(positions + 4)));
    // 0x20 joins the lower 128 bits of both inputs and 0x31 the upper, leaving eight fractions and
    // eight indices in position order.
    const __m256i low = _mm256_permute2x128_si256(first, second, 0x20);
    const __m256i index = _mm256_permute2x128_si256(first, second, 0x31);
    const __m256 f = GroupFraction8(low);
    const int32_t k0 = static_cast<int32_t>(positions[0] >> 32);
    const int32_t k7 = static_cast<int32_t>(positions[7] >> 32);
    GroupSamples8 s;
    // With a constant step, testing the two ends is enough: below a step of 1 the index moves by
    // at most 1, from 1 up by at least 1, so seven moves totalling 7 are each 1. The sum is 64-bit
    // because k0 + 7 can overflow 32 bits.
    if (source.ContiguousShortcut && k0 >= 0 && static_cast<int64_t>(k7) == static_cast<int64_t>(k0) + 7) {
        const float* p = samples + k0;
        s = {_mm256_loadu_ps(p), _mm256_loadu_ps(p + 1), _mm256_loadu_ps(p + 2), _mm256_loadu_ps(p + 3)};
        _mm256_storeu_ps(dst, CubicGroup8(s, f));
        return;
    }
    // Positions close together (every index 0 to 12 above the first: steps up to 1.5 samples)
    // take their samples from a window of 16 consecutive ones, picked lane by lane: the same
    // samples a gather would fetch.
    const __m256i offset = _mm256_sub_epi32(index, _mm256_set1_epi32(k0));
    const __m256i twelve = _mm256_set1_epi32(12);
    // The unsigned minimum also rejects indices below k0, whose offsets wrap to huge values. The
    // limit is 12 because a lane reads up to offset + 3, and 15 is the window's last sample.
    const bool close = _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_min_epu32(offset, twelve), offset)) == -1;
    // The window loads all 16 samples even if the lanes need fewer, so near the end of the source
    // the group falls through to the gathers.
    if (k0 >= 0 && close && source.End - samples >= static_cast<ptrdiff_t>(k0) + 16) {
        const float* p = samples + k0;
        const __m256 low = _mm256_loadu_ps(p), high = _mm256_loadu_ps(p + 8);
        const __m256i seven = _mm256_set1_epi32(7);
        auto pick = [&](int j) DSP_AVX2 {
            const __m256i d = _mm256_add_epi32(offset, _mm256_set1_epi32(j));
            // The permutes use only the low three bits of d, so both halves are looked up and the
            // comparison picks one: d = 10 takes element 2 of high, which is p[10].
            const __m256 fromHigh = _mm256_castsi256_ps(_mm256_cmpgt_epi32(d, seven));
            return _mm256_blendv_ps(_mm256_permutevar8x32_ps(low, d), _mm256_permutevar8x32_ps(high, d), fromHigh);
        };
        s = {pick(0), pick(1), pick(2), pick(3)};
        _mm256_storeu_ps(dst, CubicGroup8(s, f));
        return;
    }
    // Lanes with a negative index read nothing and give 0.
    const __m256 valid = _mm256_castsi256_ps(_mm256_cmpgt_epi32(index, _mm256_set1_epi32(-1)));
    const __m256 zero = _mm256_setzero_ps();
    s.a = _mm256_mask_i32gather_ps(zero, samples, index, valid, 4);
    s.b = _mm256_mask_i32gather_ps(zero, samples + 1, index, valid, 4);
    s.c = _mm256_mask_i32gather_ps(zero, samples + 2, index, valid, 4);
    s.e = _mm256_mask_i32gather_ps(zero, samples + 3, index, valid, 4);
    _mm256_storeu_ps(dst, _mm256_and_ps(CubicGroup8(s, f), valid));
}

// Has no window path: four positions that are not consecutive go straight to the gathers.
DSP_AVX2 void Group4(const InterpolationSource& source, float* dst, const int64_t* positions)
{
    const float* samples = source.Samples;
    const __m256i halves = SplitHalves(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(positions)));
    const __m128i low = _mm256_castsi256_si128(halves);
    const __m128i index = _mm256_extracti128_si256(halves, 1);
    const __m128 f = GroupFraction4(low);
    const int32_t k0 = static_cast<int32_t>(positions[0] >> 32);
    const int32_t k3 = static_cast<int32_t>(positions[3] >> 32);
    if (source.ContiguousShortcut && k0 >= 0 && static_cast<int64_t>(k3) == static_cast<int64_t>(k0) + 3) {
        const float* p = samples + k0;
        _mm_storeu_ps(dst,
                      CubicGroup4(_mm_loadu_ps(p), _mm_loadu_ps(p + 1), _mm_loadu_ps(p + 2), _mm_loadu_ps(p + 3), f));
        return;
    }
    const __m128 valid = _mm_castsi128_ps(_mm_cmpgt_epi32(index, _mm_set1_epi32(-1)));
    const __m128 zero = _mm_setzero_ps();
    const __m128 a = _mm_mask_i32gather_ps(zero, samples, index, valid, 4);
    const __m128 b = _mm_mask_i32gather_ps(zero, samples + 1, index, valid, 4);
    const __m128 c = _mm_mask_i32gather_ps(zero, samples + 2, index, valid, 4);
    const __m128 e = _mm_mask_i32gather_ps(zero, samples + 3, index, valid, 4);
    _mm_storeu_ps(dst, _mm_and_ps(CubicGroup4(a, b, c, e, f), valid));
}

DSP_AVX2 float Fma(float a, float b, float c)
{
    return _mm_cvtss_f32(_mm_fmadd_ss(_mm_set_ss(a), _mm_set_ss(b), _mm_set_ss(c)));
}

// The element path: the fraction converted in one rounding, the multiply-adds fused.
DSP_AVX2 float Element(const float* samples, int64_t position)
{
    // The shift rounds down, so -2.5 splits into index -3 and fraction 0.5, and any position below
    // 0 has a negative index.
    const int32_t k = static_cast<int32_t>(position >> 32);
    if (k < 0)
        return 0.0f;
    const float f = static_cast<float>(static_cast<uint32_t>(position)) * 0x1p-32f;
    const float* s = samples + k;
    const float a = s[0], b = s[1], c = s[2], e = s[3];
    const float C = (c - a) * 0.5f;
    // The same polynomial as the groups with fewer roundings; the tests' FusedCubic repeats this
    // exact nesting.
    const float B = Fma(Fma(b, 5.0f, e), -0.5f, (c + c) + a);
    const float A = (Fma(b - c, 3.0f, -a) + e) * 0.5f;
    const float f2 = f * f;
    return b + Fma(f, C, Fma(f, f2 * A, f2 * B));
}

}  // namespace

// For n = 15 this runs one group of 8, one of 4 and three single elements; n = 0 writes nothing.
// The AVX-512 form passes blocks of 16, a multiple of 8, so its split leaves each position on the
// same path.
DSP_AVX2 void InterpolateAtPositionsAvx2(const InterpolationSource& source, float* dst, const int64_t* positions, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
        Group8(source, dst + i, positions + i);
    if (i + 4 <= n) {
        Group4(source, dst + i, positions + i);
        i += 4;
    }
    for (; i < n; ++i)
        dst[i] = Element(source.Samples, positions[i]);
}

// Does not test the processor itself, so the caller must already know that AVX2 and FMA are
// available.
void CubicInterpolateBufferAvx2(float* out, int outCount, const float* src, int srcCount, double start, double step)
{
    InterpolateInChunks(out, outCount, src, srcCount, start, step, &InterpolateAtPositionsAvx2);
}
