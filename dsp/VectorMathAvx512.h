/*
 * Approximates sine and cosine, exponential, logarithm, power and arctangent for a whole register
 * of lanes at once. Each of these functions reduces its argument to a short interval, evaluates a
 * polynomial or a quotient of polynomials there, and rebuilds the result from the reduced part and
 * an exponent or quadrant. Inputs outside the ordinary range run through the same arithmetic, and
 * their lanes are overwritten afterwards under a mask. The power functions chain logarithm,
 * multiply and exponential, and so depend on how those two pass on infinities and NaN. No state is
 * kept between calls.
 */
#pragma once
// The vector approximations of dsp/VectorMath.h on 16 float lanes and 8 double lanes, for the
// AVX-512 forms of the kernels. Each lane gives exactly the scalar model's value, as the 8- and
// 4-lane forms of dsp/VectorMathAvx2.h do (which the AVX-512 forms use for their narrower
// steps): same steps, same order, fused exactly where the model uses std::fma.
//
// The logarithms take the mantissa and the exponent with the processor's get-mantissa and
// get-exponent instructions where the narrower forms mask bits; both give the same value in
// every lane that the special-value rules do not replace. Comparisons give opmasks and the
// special values are merged under them.
//
// Include only from AVX-512 sources (AVX512F and AVX512BW, no VL or DQ); every function carries
// DSP_AVX512.

#include "dsp/IntrinsicsAvx512.h"
#include "dsp/KernelTarget.h"
#include "dsp/VectorMath.h"
#include "dsp/VectorMathAvx2.h"

// Sine and cosine of 16 float or 8 double lanes.
struct SinCosFloat16 {
    __m512 sine;
    __m512 cosine;
};
struct SinCosDouble8 {
    __m512d sine;
    __m512d cosine;
};

namespace vectormath {

DSP_AVX512 inline __m512 Splat16(float v)
{
    return _mm512_set1_ps(v);
}

DSP_AVX512 inline __m512d Splat8(double v)
{
    return _mm512_set1_pd(v);
}

// Takes the pattern unsigned so that masks such as 0x80000000 can be written directly; the cast
// keeps the bits for an intrinsic that takes a signed int.
DSP_AVX512 inline __m512i Splat16Bits(uint32_t v)
{
    return _mm512_set1_epi32(static_cast<int32_t>(v));
}

DSP_AVX512 inline __m512i Splat8Bits(uint64_t v)
{
    return _mm512_set1_epi64(static_cast<int64_t>(v));
}

// Bitwise operations on float lanes (the float forms of these need AVX512DQ).
DSP_AVX512 inline __m512 AndBits(__m512 a, __m512i b)
{
    return _mm512_castsi512_ps(_mm512_and_si512(_mm512_castps_si512(a), b));
}

// With b holding just a sign bit or +0, this flips or keeps the sign of a, zeros included. The
// functions below apply their final signs this way.
DSP_AVX512 inline __m512 XorBits(__m512 a, __m512 b)
{
    return _mm512_castsi512_ps(_mm512_xor_si512(_mm512_castps_si512(a), _mm512_castps_si512(b)));
}

// The OR of two magnitudes has no bit set exactly when both are zero, which is how the arctangent
// finds its both-zero lanes.
DSP_AVX512 inline __m512 OrBits(__m512 a, __m512 b)
{
    return _mm512_castsi512_ps(_mm512_or_si512(_mm512_castps_si512(a), _mm512_castps_si512(b)));
}

DSP_AVX512 inline __m512d AndBits(__m512d a, __m512i b)
{
    return _mm512_castsi512_pd(_mm512_and_si512(_mm512_castpd_si512(a), b));
}

DSP_AVX512 inline __m512d XorBits(__m512d a, __m512d b)
{
    return _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(a), _mm512_castpd_si512(b)));
}

}  // namespace vectormath

// Arguments within ±8192 keep their quadrant in range: a caller that knows so (or that throws
// away the lanes of larger ones) skips the test for its overflow.
DSP_AVX512 inline SinCosFloat16 VectorSinCosFloat(__m512 x, SinCosArguments arguments = SinCosArguments::Any)
{
    using namespace vectormath;
    // The reduction works on the magnitude; the sign of x is taken from these bits at the end, so
    // −0 gives a sine of −0.
    const __m512i xBits = _mm512_castps_si512(x);
    const __m512 a = AndBits(x, Splat16Bits(0x7FFFFFFFu));
    // Products of 2^31 and above, infinities and NaN convert to 0x80000000, so q becomes
    // 0x80000001. That negative value is what the overflow test below looks for.
    const __m512i q = _mm512_add_epi32(_mm512_cvttps_epi32(_mm512_mul_ps(a, Splat16(FourOverPiF))), Splat16Bits(1));
    // Clearing bit 0 gives the nearest even multiple of π/4, so r stays within about ±π/4. For x =
    // 3.1415927 the product truncates to 4, q is 5 and y is 4, which leaves r = |x| − π ≈ 8.7e-8.
    const __m512 y = _mm512_cvtepi32_ps(_mm512_and_si512(q, Splat16Bits(~1u)));
    // π/4 is taken away in three parts, so the remainder keeps bits that a single rounded constant
    // would lose. These constants are added as they stand, whereas VectorSinCos negates its own.
    __m512 r = _mm512_fmadd_ps(y, Splat16(PiQuarterAF), a);
    r = _mm512_fmadd_ps(y, Splat16(PiQuarterBF), r);
    r = _mm512_fmadd_ps(y, Splat16(PiQuarterCF), r);
    const __m512 z = _mm512_mul_ps(r, r);
    const __m512 w = _mm512_mul_ps(z, z);
    const __m512 sinPoly = _mm512_fmadd_ps(w, Splat16(SinP2F), _mm512_fmadd_ps(z, Splat16(SinP1F), Splat16(SinP0F)));
    // The last multiply and add stay separate. A fused form would round once instead of twice and
    // could differ from the scalar model in the last bit.
    __m512 s = _mm512_add_ps(r, _mm512_mul_ps(_mm512_mul_ps(r, z), sinPoly));
    const __m512 cosPoly = _mm512_fmadd_ps(w, Splat16(CosP2F), _mm512_fmadd_ps(z, Splat16(CosP1F), Splat16(CosP0F)));
    __m512 c = _mm512_add_ps(_mm512_fmadd_ps(z, Splat16(-0.5f), Splat16(1.0f)), _mm512_mul_ps(w, cosPoly));
    // q negative with a finite x: the quadrant overflowed (tested for the group first, as such
    // lanes are rare).
    const __mmask16 negative = _mm512_cmplt_epi32_mask(q, _mm512_setzero_si512());
    if (arguments == SinCosArguments::Any && negative) {
        // Infinity and NaN fail the ordered comparison and keep what the polynomial made of them.
        // In the finite lanes q has bits 1 and 2 clear, so nothing is swapped and the sine is a
        // zero with the sign of x.
        const __mmask16 overflow = _mm512_mask_cmp_ps_mask(negative, a, Splat16(INFINITY), _CMP_LT_OQ);
        s = _mm512_mask_mov_ps(s, overflow, _mm512_setzero_ps());
        c = _mm512_mask_mov_ps(c, overflow, Splat16(1.0f));
    }
    // Bit 1 of q marks the quadrants where the two polynomials trade places. For x = 1.5707964, q
    // is 3, so the cosine comes from the sine polynomial at r ≈ 4.4e-8.
    const __mmask16 swap = _mm512_test_epi32_mask(q, Splat16Bits(2));
    const __m512i q29 = _mm512_slli_epi32(q, 29);
    const __m512i signMask = Splat16Bits(0x80000000u);
    const __m512 sineSign = _mm512_castsi512_ps(_mm512_and_si512(_mm512_xor_si512(q29, xBits), signMask));
    // Adding 0x40000000 after the shift equals adding 2 to q before it, a quarter turn. For q = 3
    // the sum is 0x60000000 + 0x40000000 = 0xA0000000; its sign bit is set, so the cosine of
    // 1.5707964 comes out negative.
    const __m512 cosineSign =
        _mm512_castsi512_ps(_mm512_and_si512(_mm512_add_epi32(q29, Splat16Bits(0x40000000u)), signMask));
    // The blend takes its second vector where the mask is set, so a swapped lane gets c as its
    // sine and s as its cosine.
    return {XorBits(_mm512_mask_blend_ps(swap, s, c), sineSign), XorBits(_mm512_mask_blend_ps(swap, c, s), cosineSign)};
}

DSP_AVX512 inline __m512 VectorExpFloat(__m512 x)
{
    using namespace vectormath;
    // Rounding to the nearest whole number keeps the remainder r within about ±0.35, half of ln 2.
    const __m512 n =
        _mm512_roundscale_ps(_mm512_mul_ps(x, Splat16(Log2EF)), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    // Here ln 2 is Ln2HiF minus Ln2LoF, so the low part is added back. VectorLogFloat uses the
    // pair with the same relation.
    __m512 r = _mm512_fmadd_ps(n, Splat16(-Ln2HiF), x);
    r = _mm512_fmadd_ps(n, Splat16(Ln2LoF), r);
    const __m512 z = _mm512_mul_ps(r, r);
    const __m512 w = _mm512_mul_ps(z, z);
    // The pairs combine to p = r + r²(P2 + P3·r + r²(P4 + P5·r) + r⁴(P6 + P7·r)), close to e^r −
    // 1. Regrouping the terms would change the rounding and break equality with the model.
    const __m512 a = _mm512_fmadd_ps(r, Splat16(ExpP3F), Splat16(ExpP2F));
    __m512 b = _mm512_fmadd_ps(r, Splat16(ExpP7F), Splat16(ExpP6F));
    b = _mm512_fmadd_ps(w, b, a);
    __m512 c = _mm512_fmadd_ps(r, Splat16(ExpP5F), Splat16(ExpP4F));
    c = _mm512_fmadd_ps(z, c, b);
    const __m512 p = _mm512_fmadd_ps(z, c, r);
    // The addition leaves the biased exponent in the low bits of the sum, and the shift by 23
    // moves it into the exponent field and drops the rest. This gives 2^n without a conversion to
    // integer.
    const __m512 scale =
        _mm512_castsi512_ps(_mm512_slli_epi32(_mm512_castps_si512(_mm512_add_ps(n, Splat16(ExpBiasF))), 23));
    const __m512 result = _mm512_mul_ps(_mm512_add_ps(p, Splat16(1.0f)), scale);
    // Out of range: NaN stays, a clear sign bit gives +∞, a set one +0.
    const __m512 absX = AndBits(x, Splat16Bits(0x7FFFFFFFu));
    // The limit keeps the scale a normal number: near ±87.3, n is ±126 and the exponent field 253
    // or 1. NaN fails the ordered comparison and counts as out of range.
    const __mmask16 inRange = _mm512_cmp_ps_mask(absX, Splat16(ExpLimitF), _CMP_LT_OQ);
    if (inRange == 0xFFFF)
        return result;
    const __mmask16 negative = _mm512_cmplt_epi32_mask(_mm512_castps_si512(x), _mm512_setzero_si512());
    __m512 outside = _mm512_mask_mov_ps(Splat16(INFINITY), negative, _mm512_setzero_ps());
    // This must follow the sign step, since a NaN with its sign bit set has just been given 0.
    // Moving x itself keeps the NaN payload.
    outside = _mm512_mask_mov_ps(outside, _mm512_cmp_ps_mask(x, x, _CMP_UNORD_Q), x);
    return _mm512_mask_mov_ps(outside, inRange, result);
}

DSP_AVX512 inline __m512 VectorLogFloat(__m512 x)
{
    using namespace vectormath;
    const __m512i bits = _mm512_castps_si512(x);
    const __m512i exponentField = _mm512_and_si512(_mm512_srli_epi32(bits, 23), Splat16Bits(0xFFu));
    // For normal x: the fraction bits under the exponent of 0.5, and the field less 127.
    const __m512 m = _mm512_getmant_ps(x, _MM_MANT_NORM_p5_1, _MM_MANT_SIGN_zero);
    const __m512 exponent = _mm512_getexp_ps(x);
    // Picks the scaling that puts the argument between √½ and √2. For x = 3, m is 0.75 and the
    // exponent 1; 0.75 is above √½, so f = −0.25 and fe = 2, and ln 3 = 2·ln 2 + ln 0.75.
    const __mmask16 upper = _mm512_cmp_ps_mask(m, Splat16(SqrtHalfF), _CMP_GT_OQ);
    const __m512 fe = _mm512_mask_add_ps(exponent, upper, exponent, Splat16(1.0f));
    const __m512 f = _mm512_sub_ps(_mm512_mask_mov_ps(_mm512_add_ps(m, m), upper, m), Splat16(1.0f));
    const __m512 z = _mm512_mul_ps(f, f);
    const __m512 z2 = _mm512_mul_ps(z, z);
    const __m512 z4 = _mm512_mul_ps(z2, z2);
    // t0, t1 and t2 add up to a polynomial of degree 8 in f, with LogP8F the constant term and
    // LogP0F the highest.
    const __m512 t0 =
        _mm512_add_ps(_mm512_fmadd_ps(f, Splat16(LogP7F), Splat16(LogP8F)), _mm512_mul_ps(z4, Splat16(LogP0F)));
    const __m512 t1 = _mm512_fmadd_ps(z, _mm512_fmadd_ps(f, Splat16(LogP5F), Splat16(LogP6F)), t0);
    const __m512 t2 = _mm512_fmadd_ps(z, _mm512_fmadd_ps(f, Splat16(LogP1F), Splat16(LogP2F)),
                                      _mm512_fmadd_ps(f, Splat16(LogP3F), Splat16(LogP4F)));
    const __m512 p = _mm512_fmadd_ps(z2, t2, t1);
    __m512 y = _mm512_mul_ps(_mm512_mul_ps(f, z), p);
    // The low part of fe·ln 2 joins the small terms first and the high part comes last, so the low
    // bits are not lost against the large sum.
    y = _mm512_fmadd_ps(fe, Splat16(-Ln2LoF), y);
    const __m512 l = _mm512_add_ps(_mm512_fmadd_ps(z, Splat16(-0.5f), f), y);
    __m512 result = _mm512_fmadd_ps(fe, Splat16(Ln2HiF), l);
    // Special values, the later ones taking precedence: +∞, negative, zero or subnormal, NaN.
    result = _mm512_mask_mov_ps(result, _mm512_cmpeq_epi32_mask(bits, Splat16Bits(0x7F800000u)), x);
    // −0 and negative subnormals have the sign bit set too and get the domain NaN here; the next
    // step turns them into −∞. Swapping the two would break that.
    result = _mm512_mask_mov_ps(result, _mm512_cmplt_epi32_mask(bits, _mm512_setzero_si512()),
                                _mm512_castsi512_ps(Splat16Bits(LogDomainNaNBitsF)));
    result =
        _mm512_mask_mov_ps(result, _mm512_cmpeq_epi32_mask(exponentField, _mm512_setzero_si512()), Splat16(-INFINITY));
    return _mm512_mask_mov_ps(result, _mm512_cmp_ps_mask(x, x, _CMP_UNORD_Q), x);
}

DSP_AVX512 inline __m512 VectorPowFloat(__m512 b, __m512 k)
{
    // A zero base with a positive exponent gives −∞ and then +0. A negative normal base gives the
    // domain NaN, which the exponential passes on.
    return VectorExpFloat(_mm512_mul_ps(k, VectorLogFloat(b)));
}

// The both-zero rule compares the OR of the magnitudes as a float with 0, so with
// denormals-are-zero on, a pair whose OR is subnormal counts as two zeros (the 8-lane form
// compares the bits as an integer).
DSP_AVX512 inline __m512 VectorAtan2Float(__m512 y, __m512 x)
{
    using namespace vectormath;
    const __m512i absMask = Splat16Bits(0x7FFFFFFFu);
    const __m512 ax = AndBits(x, absMask);
    const __m512 ay = AndBits(y, absMask);
    // When an operand is NaN, min and max return their second one. With the operands in this order
    // a NaN in y reaches lo and one in x reaches hi, so the quotient is NaN either way.
    const __m512 lo = _mm512_min_ps(ax, ay);  // (ax < ay) ? ax : ay
    const __m512 hi = _mm512_max_ps(ay, ax);  // (ay > ax) ? ay : ax
    const __m512 t = _mm512_div_ps(lo, hi);
    // From tan(π/8) up, the identity atan t = π/4 + atan((t − 1)/(t + 1)) keeps |z| at or below
    // about 0.414. For t = 1, z is 0 and the angle is exactly the π/4 constant.
    const __mmask16 big = _mm512_cmp_ps_mask(t, Splat16(TanPiEighthF), _CMP_GE_OQ);
    const __m512 reduced = _mm512_div_ps(_mm512_sub_ps(t, Splat16(1.0f)), _mm512_add_ps(t, Splat16(1.0f)));
    const __m512 z = _mm512_mask_mov_ps(t, big, reduced);
    const __m512 zz = _mm512_mul_ps(z, z);
    const __m512 z4 = _mm512_mul_ps(zz, zz);
    const __m512 p = _mm512_fmadd_ps(z4, _mm512_fmadd_ps(zz, Splat16(AtanP0F), Splat16(AtanP1F)),
                                     _mm512_fmadd_ps(zz, Splat16(AtanP2F), Splat16(AtanP3F)));
    __m512 a = _mm512_fmadd_ps(_mm512_mul_ps(z, zz), p, z);
    a = _mm512_add_ps(_mm512_maskz_mov_ps(big, Splat16(PiQuarterF)), a);
    const __mmask16 steep = _mm512_cmp_ps_mask(ax, ay, _CMP_LT_OQ);
    // Undoes the swap of lo and hi: where |y| is the larger, the angle is π/2 less the one found.
    __m512 r = _mm512_mask_sub_ps(a, steep, Splat16(PiHalfF), a);
    // −0 does not compare below zero, so it counts as a positive x here.
    const __mmask16 negativeX = _mm512_cmp_ps_mask(x, _mm512_setzero_ps(), _CMP_LT_OQ);
    r = _mm512_mask_sub_ps(r, negativeX, Splat16(PiF), r);
    const __mmask16 bothZero = _mm512_cmp_ps_mask(OrBits(ax, ay), _mm512_setzero_ps(), _CMP_EQ_OQ);
    // Two zeros divide to NaN, and this puts +0 in those lanes before the sign of y is applied.
    r = _mm512_maskz_mov_ps(static_cast<__mmask16>(~bothZero), r);
    return XorBits(r, AndBits(y, Splat16Bits(0x80000000u)));
}

DSP_AVX512 inline __m512d VectorLog(__m512d t)
{
    using namespace vectormath;
    const __m512i bits = _mm512_castpd_si512(t);
    const __m512i exponentField = _mm512_and_si512(_mm512_srli_epi64(bits, 52), Splat8Bits(0x7FFu));
    // For normal t: the fraction bits under the exponent of 1, and the field less 1023.
    const __m512d m = _mm512_getmant_pd(t, _MM_MANT_NORM_1_2, _MM_MANT_SIGN_zero);
    const __m512d e = _mm512_getexp_pd(t);
    const __m512d f = _mm512_mul_pd(m, Splat8(0.5));
    // The same split as in VectorLogFloat, but from a mantissa in [1, 2). For t = 3, m is 1.5 and
    // f 0.75, so z = 0.75 and n = 2.
    const __mmask8 upper = _mm512_cmp_pd_mask(f, Splat8(SqrtHalf), _CMP_GT_OQ);
    const __m512d z = _mm512_mask_mov_pd(m, upper, f);
    const __m512d n = _mm512_mask_add_pd(e, upper, e, Splat8(1.0));
    const __m512d s = _mm512_sub_pd(z, Splat8(1.0));
    const __m512d s2 = _mm512_mul_pd(s, s);
    const __m512d s4 = _mm512_mul_pd(s2, s2);
    const __m512d p = _mm512_fmadd_pd(_mm512_fmadd_pd(s, Splat8(LogP[3]), Splat8(LogP[2])), s2,
                                      _mm512_fmadd_pd(_mm512_fmadd_pd(s, Splat8(LogP[5]), Splat8(LogP[4])), s4,
                                                      _mm512_fmadd_pd(s, Splat8(LogP[1]), Splat8(LogP[0]))));
    // The denominator has degree 5 with a leading coefficient of 1, which is why s is added to
    // LogQ[4] without a multiply.
    const __m512d q = _mm512_fmadd_pd(
        _mm512_fmadd_pd(s, Splat8(LogQ[3]), Splat8(LogQ[2])), s2,
        _mm512_fmadd_pd(_mm512_add_pd(Splat8(LogQ[4]), s), s4, _mm512_fmadd_pd(s, Splat8(LogQ[1]), Splat8(LogQ[0]))));
    const __m512d r = _mm512_div_pd(_mm512_mul_pd(_mm512_mul_pd(s, s2), p), q);
    const __m512d a = _mm512_fmadd_pd(n, Splat8(Ln2Lo), r);
    const __m512d b = _mm512_fmadd_pd(s2, Splat8(-0.5), s);
    __m512d result = _mm512_fmadd_pd(n, Splat8(Ln2Hi), _mm512_add_pd(a, b));
    // The merges run in the order of VectorLogFloat and depend on it in the same way.
    result = _mm512_mask_mov_pd(result, _mm512_cmpeq_epi64_mask(bits, Splat8Bits(0x7FF0000000000000ull)), t);
    result = _mm512_mask_mov_pd(result, _mm512_cmplt_epi64_mask(bits, _mm512_setzero_si512()),
                                _mm512_castsi512_pd(Splat8Bits(LogDomainNaNBits)));
    result =
        _mm512_mask_mov_pd(result, _mm512_cmpeq_epi64_mask(exponentField, _mm512_setzero_si512()), Splat8(-HUGE_VAL));
    return _mm512_mask_mov_pd(result, _mm512_cmp_pd_mask(t, t, _CMP_UNORD_Q), t);
}

DSP_AVX512 inline __m512d VectorExp(__m512d q)
{
    using namespace vectormath;
    constexpr auto F = InverseFactorial;
    const __m512d n =
        _mm512_roundscale_pd(_mm512_mul_pd(q, Splat8(Log2E)), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    __m512d s = _mm512_fmadd_pd(n, Splat8(-ExpLn2Hi), q);
    s = _mm512_fmadd_pd(n, Splat8(-ExpLn2Lo), s);
    const __m512d s2 = _mm512_mul_pd(s, s);
    const __m512d s4 = _mm512_mul_pd(s2, s2);
    const __m512d s8 = _mm512_mul_pd(s4, s4);
    // a holds the terms up to s³, b those of s⁴ to s⁷ and c those of s⁸ to s¹³, each still to be
    // multiplied by its power of s.
    const __m512d a = _mm512_fmadd_pd(s2, _mm512_fmadd_pd(s, Splat8(F(3)), Splat8(F(2))), s);
    const __m512d b = _mm512_fmadd_pd(s2, _mm512_fmadd_pd(s, Splat8(F(7)), Splat8(F(6))),
                                      _mm512_fmadd_pd(s, Splat8(F(5)), Splat8(F(4))));
    const __m512d c = _mm512_fmadd_pd(s4, _mm512_fmadd_pd(s, Splat8(F(13)), Splat8(F(12))),
                                      _mm512_fmadd_pd(s2, _mm512_fmadd_pd(s, Splat8(F(11)), Splat8(F(10))),
                                                      _mm512_fmadd_pd(s, Splat8(F(9)), Splat8(F(8)))));
    const __m512d z = _mm512_fmadd_pd(s8, c, _mm512_fmadd_pd(s4, b, a));
    const __m512d scale =
        _mm512_castsi512_pd(_mm512_slli_epi64(_mm512_castpd_si512(_mm512_add_pd(n, Splat8(ExpBias))), 52));
    const __m512d result = _mm512_mul_pd(_mm512_add_pd(z, Splat8(1.0)), scale);
    const __m512d absQ = AndBits(q, Splat8Bits(0x7FFFFFFFFFFFFFFFull));
    // Near ±708.39, n is ±1022, so the scale is still normal. Larger arguments give +∞ even where
    // e^q would fit a double.
    const __mmask8 inRange = _mm512_cmp_pd_mask(absQ, Splat8(ExpLimit), _CMP_LT_OQ);
    if (inRange == 0xFF)
        return result;
    const __mmask8 negative = _mm512_cmplt_epi64_mask(_mm512_castpd_si512(q), _mm512_setzero_si512());
    __m512d outside = _mm512_mask_mov_pd(Splat8(HUGE_VAL), negative, _mm512_setzero_pd());
    outside = _mm512_mask_mov_pd(outside, _mm512_cmp_pd_mask(q, q, _CMP_UNORD_Q), q);
    return _mm512_mask_mov_pd(outside, inRange, result);
}

DSP_AVX512 inline __m512d VectorPow(__m512d t, __m512d p)
{
    return VectorExp(_mm512_mul_pd(p, VectorLog(t)));
}

DSP_AVX512 inline SinCosDouble8 VectorSinCos(__m512d x)
{
    using namespace vectormath;
    const __m512i xBits = _mm512_castpd_si512(x);
    const __m512d a = AndBits(x, Splat8Bits(0x7FFFFFFFFFFFFFFFull));
    // Eight doubles convert to 32-bit integers, so the quadrant sits in a 256-bit register and
    // wraps at 2^31 as the model's does.
    const __m256i j1 =
        _mm256_add_epi32(_mm512_cvttpd_epi32(_mm512_mul_pd(a, Splat8(FourOverPi))), _mm256_set1_epi32(1));
    const __m256i q = _mm256_and_si256(j1, _mm256_set1_epi32(~1));
    const __m512d y = _mm512_cvtepi32_pd(q);
    __m512d r = _mm512_fmadd_pd(y, Splat8(-PiQuarterA), a);
    r = _mm512_fmadd_pd(y, Splat8(-PiQuarterB), r);
    r = _mm512_fmadd_pd(y, Splat8(-PiQuarterC), r);
    const __m512d w = _mm512_mul_pd(r, r);
    const __m512d w2 = _mm512_mul_pd(w, w);
    const __m512d w4 = _mm512_mul_pd(w2, w2);
    const __m512d sp = _mm512_fmadd_pd(_mm512_fmadd_pd(w, Splat8(SinS[3]), Splat8(SinS[2])), w2,
                                       _mm512_fmadd_pd(_mm512_fmadd_pd(w, Splat8(SinS[5]), Splat8(SinS[4])), w4,
                                                       _mm512_fmadd_pd(w, Splat8(SinS[1]), Splat8(SinS[0]))));
    const __m512d cp = _mm512_fmadd_pd(_mm512_fmadd_pd(w, Splat8(CosC[3]), Splat8(CosC[2])), w2,
                                       _mm512_fmadd_pd(_mm512_fmadd_pd(w, Splat8(CosC[5]), Splat8(CosC[4])), w4,
                                                       _mm512_fmadd_pd(w, Splat8(CosC[1]), Splat8(CosC[0]))));
    __m512d s = _mm512_fmadd_pd(_mm512_mul_pd(r, w), sp, r);
    __m512d c = _mm512_fmadd_pd(w2, cp, _mm512_fmadd_pd(w, Splat8(-0.5), Splat8(1.0)));
    // j + 1 negative with a finite x: the quadrant overflowed.
    const __m512i j1Wide = _mm512_cvtepi32_epi64(j1);
    // j1 is negative when the conversion overflowed and also when j was 2147483647 and the
    // addition wrapped. It is widened first because mask compares on 256-bit registers need
    // AVX512VL.
    const __mmask8 overflow = _mm512_mask_cmp_pd_mask(_mm512_cmplt_epi64_mask(j1Wide, _mm512_setzero_si512()), a,
                                                      Splat8(HUGE_VAL), _CMP_LT_OQ);
    s = _mm512_mask_mov_pd(s, overflow, _mm512_setzero_pd());
    c = _mm512_mask_mov_pd(c, overflow, Splat8(1.0));
    const __m512i qWide = _mm512_cvtepi32_epi64(q);
    const __mmask8 swap = _mm512_test_epi64_mask(qWide, Splat8Bits(2));
    const __m512i signMask = Splat8Bits(0x8000000000000000ull);
    // A shift by 61 moves bit 2 of the quadrant to bit 63, as the shift by 29 does for floats.
    const __m512d sineSign =
        _mm512_castsi512_pd(_mm512_and_si512(_mm512_xor_si512(_mm512_slli_epi64(qWide, 61), xBits), signMask));
    const __m512d cosineSign =
        _mm512_castsi512_pd(_mm512_and_si512(_mm512_slli_epi64(_mm512_add_epi64(qWide, Splat8Bits(2)), 61), signMask));
    return {XorBits(_mm512_mask_blend_pd(swap, s, c), sineSign), XorBits(_mm512_mask_blend_pd(swap, c, s), cosineSign)};
}
