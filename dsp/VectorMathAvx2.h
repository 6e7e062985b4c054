/*
 * Evaluates sine and cosine, exponential, logarithm, power and two-argument arctangent on all
 * lanes of a register at once. The usual path reduces the argument to a short interval, evaluates
 * a polynomial or a quotient of two there, rebuilds the result through exponent or sign bits, and
 * blends in special values last. The powers chain the logarithm, one multiplication and the
 * exponential, so zero, infinity and NaN travel through those functions' own blends. Nothing keeps
 * state, but regrouping a sum or fusing another multiply-add changes the rounding and so breaks
 * the bitwise match with the scalar model.
 */
#pragma once
// The vector approximations of dsp/VectorMath.h on 8 float lanes and 4 double lanes, for the
// AVX2 forms of the kernels. Each lane gives exactly the scalar model's value: same steps, same
// order, fused exactly where the model uses std::fma. The special-value corrections are always
// computed (a blend costs less than a test and a branch). Include only from AVX2 sources; every
// function carries DSP_AVX2.

#include <immintrin.h>

#include "dsp/KernelTarget.h"
#include "dsp/VectorMath.h"

// What a caller of a sine and cosine knows of its arguments: Moderate ones lie within ±8192, or
// the lanes of larger ones are thrown away.
enum class SinCosArguments { Any, Moderate };

// Sine and cosine of 8 float or 4 double lanes.
struct SinCosFloat8 {
    __m256 sine;
    __m256 cosine;
};
struct SinCosDouble4 {
    __m256d sine;
    __m256d cosine;
};

namespace vectormath {

// The argument type picks the register width: Splat(0.5f) gives 8 floats and Splat(0.5) gives 4
// doubles. That is why the float code uses INFINITY and the double code HUGE_VAL.
DSP_AVX2 inline __m256 Splat(float v)
{
    return _mm256_set1_ps(v);
}

DSP_AVX2 inline __m256d Splat(double v)
{
    return _mm256_set1_pd(v);
}

// Taking the pattern as unsigned lets masks with the top bit set be written directly; the cast
// keeps the bits.
DSP_AVX2 inline __m256i SplatBits32(uint32_t v)
{
    return _mm256_set1_epi32(static_cast<int32_t>(v));
}

DSP_AVX2 inline __m256i SplatBits64(uint64_t v)
{
    return _mm256_set1_epi64x(static_cast<int64_t>(v));
}

// Lanes where mask is set take b, the others a.
DSP_AVX2 inline __m256 Select(__m256 mask, __m256 b, __m256 a)
{
    // The intrinsic takes the value for clear lanes first and reads only the sign bit of each mask
    // lane, so any value can serve as a mask through its sign.
    return _mm256_blendv_ps(a, b, mask);
}

DSP_AVX2 inline __m256d Select(__m256d mask, __m256d b, __m256d a)
{
    return _mm256_blendv_pd(a, b, mask);
}

}  // namespace vectormath

// Arguments within ±8192 keep their quadrant in range: a caller that knows so (or that throws
// away the lanes of larger ones) skips the test for its overflow.
DSP_AVX2 inline SinCosFloat8 VectorSinCosFloat(__m256 x, SinCosArguments arguments = SinCosArguments::Any)
{
    using namespace vectormath;
    const __m256i xBits = _mm256_castps_si256(x);
    const __m256 a = _mm256_castsi256_ps(_mm256_and_si256(xBits, SplatBits32(0x7FFFFFFFu)));
    // Counts eighths of a turn, and clearing bit 0 for y makes the count even, which leaves r
    // within about ±π/4. For x = 2, 2 · 4/π = 2.55 truncates to 2, q = 3, y = 2 and r = 2 − π/2 =
    // 0.429.
    const __m256i q = _mm256_add_epi32(_mm256_cvttps_epi32(_mm256_mul_ps(a, Splat(FourOverPiF))), SplatBits32(1));
    const __m256 y = _mm256_cvtepi32_ps(_mm256_and_si256(q, SplatBits32(~1u)));
    // π/4 is taken off in three parts, largest first, so the leading digits cancel before the
    // small parts count. The products are added, so the float constants carry the minus sign
    // themselves; the double form negates its own.
    __m256 r = _mm256_fmadd_ps(y, Splat(PiQuarterAF), a);
    r = _mm256_fmadd_ps(y, Splat(PiQuarterBF), r);
    r = _mm256_fmadd_ps(y, Splat(PiQuarterCF), r);
    const __m256 z = _mm256_mul_ps(r, r);
    const __m256 w = _mm256_mul_ps(z, z);
    const __m256 sinPoly = _mm256_fmadd_ps(w, Splat(SinP2F), _mm256_fmadd_ps(z, Splat(SinP1F), Splat(SinP0F)));
    // Multiplied and added separately, whereas the double form fuses this step. The two must not
    // be made alike.
    __m256 s = _mm256_add_ps(r, _mm256_mul_ps(_mm256_mul_ps(r, z), sinPoly));
    const __m256 cosPoly = _mm256_fmadd_ps(w, Splat(CosP2F), _mm256_fmadd_ps(z, Splat(CosP1F), Splat(CosP0F)));
    __m256 c = _mm256_add_ps(_mm256_fmadd_ps(z, Splat(-0.5f), Splat(1.0f)), _mm256_mul_ps(w, cosPoly));
    // q negative with a finite x: the quadrant overflowed (tested for the group first, as such
    // lanes are rare).
    if (arguments == SinCosArguments::Any && !_mm256_testz_si256(q, SplatBits32(0x80000000u))) {
        // The conversion yields 0x80000000 for any value it cannot hold, so NaN and infinity also
        // make q negative. This comparison leaves those lanes as the polynomials computed them and
        // picks out only finite values from about 1.69e9 up.
        const __m256 finite = _mm256_cmp_ps(a, Splat(INFINITY), _CMP_LT_OQ);
        const __m256 overflow = _mm256_and_ps(_mm256_castsi256_ps(q), finite);  // sign bit decides blendv
        // In these lanes q is 0x80000001, whose bits 1 and 2 are clear, so the steps below neither
        // swap nor flip by quadrant. The outcome is a zero with the sign of x, and 1.
        s = _mm256_blendv_ps(s, _mm256_setzero_ps(), overflow);
        c = _mm256_blendv_ps(c, Splat(1.0f), overflow);
    }
    // Bit 1 is set in the odd quadrants, where sine and cosine trade places. For x = 2, q = 3, so
    // the sine is the cosine polynomial at 0.429, which is 0.909.
    const __m256 swap = _mm256_castsi256_ps(_mm256_slli_epi32(q, 30));  // bit 1 of q into the sign bit
    const __m256i q29 = _mm256_slli_epi32(q, 29);
    const __m256i signMask = SplatBits32(0x80000000u);
    // Bit 2 of q marks the second half turn, where the sine is negative. The xor with the sign of
    // x makes the function odd, so −0 gives −0.
    const __m256 sineSign = _mm256_castsi256_ps(_mm256_and_si256(_mm256_xor_si256(q29, xBits), signMask));
    // The cosine is negative in the two middle quadrants, where bit 2 of q + 2 is set; 0x40000000
    // is that 2 shifted by 29. For x = 4, q = 6 and q + 2 = 8, so the swapped-in value sin(−0.712)
    // = −0.654 keeps its sign.
    const __m256 cosineSign =
        _mm256_castsi256_ps(_mm256_and_si256(_mm256_add_epi32(q29, SplatBits32(0x40000000u)), signMask));
    return {_mm256_xor_ps(_mm256_blendv_ps(s, c, swap), sineSign),
            _mm256_xor_ps(_mm256_blendv_ps(c, s, swap), cosineSign)};
}

DSP_AVX2 inline __m256 VectorExpFloat(__m256 x)
{
    using namespace vectormath;
    // n counts whole powers of two, and r is what is left, about ±0.35 at most. For x = 1, n = 1
    // and r = 0.307, so the result is e^0.307 · 2 = 2.718.
    const __m256 n = _mm256_round_ps(_mm256_mul_ps(x, Splat(Log2EF)), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    __m256 r = _mm256_fmadd_ps(n, Splat(-Ln2HiF), x);
    // ln 2 is held here as Ln2HiF − Ln2LoF, so the low part is added back. VectorLogFloat uses the
    // same pair with the signs reversed.
    r = _mm256_fmadd_ps(n, Splat(Ln2LoF), r);
    const __m256 z = _mm256_mul_ps(r, r);
    const __m256 w = _mm256_mul_ps(z, z);
    // Coefficients are paired and joined by powers of r, which shortens the dependency chain.
    // Together with the r added last, p is r + P2·r² + … + P7·r^7, or e^r − 1.
    const __m256 a = _mm256_fmadd_ps(r, Splat(ExpP3F), Splat(ExpP2F));
    __m256 b = _mm256_fmadd_ps(r, Splat(ExpP7F), Splat(ExpP6F));
    b = _mm256_fmadd_ps(w, b, a);
    __m256 c = _mm256_fmadd_ps(r, Splat(ExpP5F), Splat(ExpP4F));
    c = _mm256_fmadd_ps(z, c, b);
    const __m256 p = _mm256_fmadd_ps(z, c, r);
    // Adding the large constant leaves n plus the exponent bias in the low mantissa bits. The
    // shift by 23 moves it into the exponent field and pushes the rest out, giving 2^n without an
    // integer conversion. n = 1 becomes 128 << 23, which is 2.0.
    const __m256 scale =
        _mm256_castsi256_ps(_mm256_slli_epi32(_mm256_castps_si256(_mm256_add_ps(n, Splat(ExpBiasF))), 23));
    const __m256 result = _mm256_mul_ps(_mm256_add_ps(p, Splat(1.0f)), scale);
    // Out of range: NaN stays, a clear sign bit gives +∞, a set one +0.
    const __m256 absX = _mm256_and_ps(x, _mm256_castsi256_ps(SplatBits32(0x7FFFFFFFu)));
    // An ordered comparison is false for NaN, so NaN lanes count as out of range and are dealt
    // with below.
    const __m256 inRange = _mm256_cmp_ps(absX, Splat(ExpLimitF), _CMP_LT_OQ);
    if (_mm256_movemask_ps(inRange) == 0xFF)
        return result;
    const __m256 isNaN = _mm256_cmp_ps(x, x, _CMP_UNORD_Q);
    // x is its own mask here. NaN has to be blended after this, as its sign bit would otherwise
    // turn it into infinity or zero.
    __m256 outside = _mm256_blendv_ps(Splat(INFINITY), _mm256_setzero_ps(), x);
    outside = _mm256_blendv_ps(outside, x, isNaN);
    return _mm256_blendv_ps(outside, result, inRange);
}

DSP_AVX2 inline __m256 VectorLogFloat(__m256 x)
{
    using namespace vectormath;
    const __m256i bits = _mm256_castps_si256(x);
    // The mask drops the sign bit that the shift brings down, so a negative x runs through as its
    // magnitude until the blends replace it.
    const __m256i exponentField = _mm256_and_si256(_mm256_srli_epi32(bits, 23), SplatBits32(0xFFu));
    const __m256 m =
        _mm256_castsi256_ps(_mm256_or_si256(_mm256_and_si256(bits, SplatBits32(0x007FFFFFu)), SplatBits32(126u << 23)));
    // m lies in [0.5, 1). Doubling it at or below √½ keeps f between about −0.29 and 0.41, and
    // makes e zero for x near 1, so small logarithms suffer no cancellation. For x = 10, m =
    // 0.625, f = 0.25 and e = 3: 3 · ln 2 + ln 1.25 = 2.3026.
    const __m256 upper = _mm256_cmp_ps(m, Splat(SqrtHalfF), _CMP_GT_OQ);
    // e = field − 127, plus 1 in the upper half (the mask is −1 there).
    const __m256i e = _mm256_sub_epi32(_mm256_sub_epi32(exponentField, SplatBits32(127)), _mm256_castps_si256(upper));
    const __m256 f = _mm256_sub_ps(_mm256_blendv_ps(_mm256_add_ps(m, m), m, upper), Splat(1.0f));
    const __m256 z = _mm256_mul_ps(f, f);
    const __m256 z2 = _mm256_mul_ps(z, z);
    const __m256 z4 = _mm256_mul_ps(z2, z2);
    // The coefficients run from the highest power down: LogP0F belongs to f^8 and LogP8F is the
    // constant term. The pieces t0, t1 and t2 join into p two lines further on.
    const __m256 t0 = _mm256_add_ps(_mm256_fmadd_ps(f, Splat(LogP7F), Splat(LogP8F)), _mm256_mul_ps(z4, Splat(LogP0F)));
    const __m256 t1 = _mm256_fmadd_ps(z, _mm256_fmadd_ps(f, Splat(LogP5F), Splat(LogP6F)), t0);
    const __m256 t2 = _mm256_fmadd_ps(z, _mm256_fmadd_ps(f, Splat(LogP1F), Splat(LogP2F)),
                                      _mm256_fmadd_ps(f, Splat(LogP3F), Splat(LogP4F)));
    const __m256 p = _mm256_fmadd_ps(z2, t2, t1);
    const __m256 fe = _mm256_cvtepi32_ps(e);
    // The small terms are summed first: the cubic tail, the low part of e · ln 2, then f − f²/2.
    // The high part comes last, so that their low bits are not lost early.
    __m256 y = _mm256_mul_ps(_mm256_mul_ps(f, z), p);
    y = _mm256_fmadd_ps(fe, Splat(-Ln2LoF), y);
    const __m256 l = _mm256_add_ps(_mm256_fmadd_ps(z, Splat(-0.5f), f), y);
    __m256 result = _mm256_fmadd_ps(fe, Splat(Ln2HiF), l);
    // Special values, the later ones taking precedence: +∞, negative, zero or subnormal, NaN.
    const __m256 isPosInf = _mm256_castsi256_ps(_mm256_cmpeq_epi32(bits, SplatBits32(0x7F800000u)));
    result = _mm256_blendv_ps(result, x, isPosInf);
    // The sign bit of x selects these lanes, which includes −0. The blend for zero exponent fields
    // must therefore follow, and gives −∞ for zeros and subnormals of both signs.
    result = _mm256_blendv_ps(result, _mm256_castsi256_ps(SplatBits32(LogDomainNaNBitsF)), x);
    const __m256 zeroOrSubnormal = _mm256_castsi256_ps(_mm256_cmpeq_epi32(exponentField, _mm256_setzero_si256()));
    result = _mm256_blendv_ps(result, Splat(-INFINITY), zeroOrSubnormal);
    return _mm256_blendv_ps(result, x, _mm256_cmp_ps(x, x, _CMP_UNORD_Q));
}

// A zero base gives ln = −∞, hence 0 for positive k, +∞ for negative k, and NaN for k = 0, since 0
// · −∞ is NaN. A negative base takes the logarithm's NaN even when k is a whole number.
DSP_AVX2 inline __m256 VectorPowFloat(__m256 b, __m256 k)
{
    return VectorExpFloat(_mm256_mul_ps(k, VectorLogFloat(b)));
}

DSP_AVX2 inline __m256 VectorAtan2Float(__m256 y, __m256 x)
{
    using namespace vectormath;
    const __m256 absMask = _mm256_castsi256_ps(SplatBits32(0x7FFFFFFFu));
    const __m256 signMask = _mm256_castsi256_ps(SplatBits32(0x80000000u));
    const __m256 ax = _mm256_and_ps(x, absMask);
    const __m256 ay = _mm256_and_ps(y, absMask);
    // Both intrinsics return their second operand when either is NaN. With the operands in
    // opposite order here and in hi, a NaN in x reaches hi and one in y reaches lo, so t is NaN
    // either way. Equal order would turn a NaN in x into t = 1.
    const __m256 lo = _mm256_min_ps(ax, ay);  // (ax < ay) ? ax : ay
    const __m256 hi = _mm256_max_ps(ay, ax);  // (ay > ax) ? ay : ax
    const __m256 t = _mm256_div_ps(lo, hi);
    // From tan(π/8) = 0.414 up, atan t = π/4 + atan((t − 1)/(t + 1)), which keeps |z| at or below
    // about 0.414. For t = 0.5, z = −0.333 and the angle is 0.785 − 0.322 = 0.464.
    const __m256 big = _mm256_cmp_ps(t, Splat(TanPiEighthF), _CMP_GE_OQ);
    const __m256 reduced = _mm256_div_ps(_mm256_sub_ps(t, Splat(1.0f)), _mm256_add_ps(t, Splat(1.0f)));
    const __m256 z = _mm256_blendv_ps(t, reduced, big);
    const __m256 zz = _mm256_mul_ps(z, z);
    const __m256 z4 = _mm256_mul_ps(zz, zz);
    const __m256 p = _mm256_fmadd_ps(z4, _mm256_fmadd_ps(zz, Splat(AtanP0F), Splat(AtanP1F)),
                                     _mm256_fmadd_ps(zz, Splat(AtanP2F), Splat(AtanP3F)));
    __m256 a = _mm256_fmadd_ps(_mm256_mul_ps(z, zz), p, z);
    a = _mm256_add_ps(_mm256_and_ps(big, Splat(PiQuarterF)), a);
    // The octant is undone from the inside out: first the swap of the axes, then the mirror for
    // negative x, and the sign of y at the end. For y = 2, x = −1: 0.464, then π/2 − 0.464 =
    // 1.107, then π − 1.107 = 2.034.
    const __m256 steep = _mm256_cmp_ps(ax, ay, _CMP_LT_OQ);
    __m256 r = _mm256_blendv_ps(a, _mm256_sub_ps(Splat(PiHalfF), a), steep);
    const __m256 negativeX = _mm256_cmp_ps(x, _mm256_setzero_ps(), _CMP_LT_OQ);
    r = _mm256_blendv_ps(r, _mm256_sub_ps(Splat(PiF), r), negativeX);
    // Two zeros make t = 0/0, a NaN that has run through all steps so far. Clearing the lane
    // leaves a zero that takes the sign of y, whatever the sign of x.
    const __m256 bothZero =
        _mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_castps_si256(_mm256_or_ps(ax, ay)), _mm256_setzero_si256()));
    r = _mm256_andnot_ps(bothZero, r);
    return _mm256_xor_ps(r, _mm256_and_ps(y, signMask));
}

DSP_AVX2 inline __m256d VectorLog(__m256d t)
{
    using namespace vectormath;
    const __m256i bits = _mm256_castpd_si256(t);
    // The field is made a double through its bit pattern below because AVX2 has no conversion from
    // 64-bit integers to doubles.
    const __m256i exponentField = _mm256_and_si256(_mm256_srli_epi64(bits, 52), SplatBits64(0x7FFu));
    const __m256d m = _mm256_castsi256_pd(_mm256_or_si256(_mm256_and_si256(bits, SplatBits64(0x000FFFFFFFFFFFFFull)),
                                                          SplatBits64(0x3FF0000000000000ull)));
    // The exponent field as a double, exactly: 2^52 + field, less 2^52 + 1023.
    const __m256d e =
        _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(exponentField, SplatBits64(0x4330000000000000ull))),
                      Splat(4503599627371519.0));
    const __m256d f = _mm256_mul_pd(m, Splat(0.5));
    // Here m starts in [1, 2) and is halved above √2, the mirror of the float form. For t = 3, m =
    // 1.5 and f = 0.75, so z = 0.75 and n = 2: 2 · ln 2 + ln 0.75 = 1.0986.
    const __m256d upper = _mm256_cmp_pd(f, Splat(SqrtHalf), _CMP_GT_OQ);
    const __m256d z = _mm256_blendv_pd(m, f, upper);
    const __m256d n = _mm256_blendv_pd(e, _mm256_add_pd(e, Splat(1.0)), upper);
    const __m256d s = _mm256_sub_pd(z, Splat(1.0));
    const __m256d s2 = _mm256_mul_pd(s, s);
    const __m256d s4 = _mm256_mul_pd(s2, s2);
    // The array coefficients run from the constant term up, against the order of the float form.
    const __m256d p = _mm256_fmadd_pd(_mm256_fmadd_pd(s, Splat(LogP[3]), Splat(LogP[2])), s2,
                                      _mm256_fmadd_pd(_mm256_fmadd_pd(s, Splat(LogP[5]), Splat(LogP[4])), s4,
                                                      _mm256_fmadd_pd(s, Splat(LogP[1]), Splat(LogP[0]))));
    // The leading coefficient of the denominator is 1, so s^5 enters through the bare s added to
    // LogQ[4].
    const __m256d q = _mm256_fmadd_pd(
        _mm256_fmadd_pd(s, Splat(LogQ[3]), Splat(LogQ[2])), s2,
        _mm256_fmadd_pd(_mm256_add_pd(Splat(LogQ[4]), s), s4, _mm256_fmadd_pd(s, Splat(LogQ[1]), Splat(LogQ[0]))));
    const __m256d r = _mm256_div_pd(_mm256_mul_pd(_mm256_mul_pd(s, s2), p), q);
    const __m256d a = _mm256_fmadd_pd(n, Splat(Ln2Lo), r);
    const __m256d b = _mm256_fmadd_pd(s2, Splat(-0.5), s);
    // The large term n · Ln2Hi is added last, after its low part, the quotient and s − s²/2 have
    // been summed.
    __m256d result = _mm256_fmadd_pd(n, Splat(Ln2Hi), _mm256_add_pd(a, b));
    const __m256d isPosInf = _mm256_castsi256_pd(_mm256_cmpeq_epi64(bits, SplatBits64(0x7FF0000000000000ull)));
    result = _mm256_blendv_pd(result, t, isPosInf);
    // The order matters as in the float form: −0 is caught here by its sign, then corrected to −∞
    // by the exponent test.
    result = _mm256_blendv_pd(result, _mm256_castsi256_pd(SplatBits64(LogDomainNaNBits)), t);
    const __m256d zeroOrSubnormal = _mm256_castsi256_pd(_mm256_cmpeq_epi64(exponentField, _mm256_setzero_si256()));
    result = _mm256_blendv_pd(result, Splat(-HUGE_VAL), zeroOrSubnormal);
    return _mm256_blendv_pd(result, t, _mm256_cmp_pd(t, t, _CMP_UNORD_Q));
}

DSP_AVX2 inline __m256d VectorExp(__m256d q)
{
    using namespace vectormath;
    // F(k) is the coefficient of s^k, for k from 2 to 13; the term s itself enters through a.
    constexpr auto F = InverseFactorial;
    const __m256d n = _mm256_round_pd(_mm256_mul_pd(q, Splat(Log2E)), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    __m256d s = _mm256_fmadd_pd(n, Splat(-ExpLn2Hi), q);
    s = _mm256_fmadd_pd(n, Splat(-ExpLn2Lo), s);
    const __m256d s2 = _mm256_mul_pd(s, s);
    const __m256d s4 = _mm256_mul_pd(s2, s2);
    const __m256d s8 = _mm256_mul_pd(s4, s4);
    const __m256d a = _mm256_fmadd_pd(s2, _mm256_fmadd_pd(s, Splat(F(3)), Splat(F(2))), s);
    const __m256d b =
        _mm256_fmadd_pd(s2, _mm256_fmadd_pd(s, Splat(F(7)), Splat(F(6))), _mm256_fmadd_pd(s, Splat(F(5)), Splat(F(4))));
    const __m256d c = _mm256_fmadd_pd(s4, _mm256_fmadd_pd(s, Splat(F(13)), Splat(F(12))),
                                      _mm256_fmadd_pd(s2, _mm256_fmadd_pd(s, Splat(F(11)), Splat(F(10))),
                                                      _mm256_fmadd_pd(s, Splat(F(9)), Splat(F(8)))));
    // z is e^s − 1, joined from three blocks with the powers s^4 and s^8. The 1 is added only
    // afterwards, so the small terms are not rounded away early.
    const __m256d z = _mm256_fmadd_pd(s8, c, _mm256_fmadd_pd(s4, b, a));
    // As in the float form, with a shift of 52 into the exponent field. Lanes beyond the limit get
    // a meaningless scale here and are replaced below.
    const __m256d scale =
        _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_castpd_si256(_mm256_add_pd(n, Splat(ExpBias))), 52));
    const __m256d result = _mm256_mul_pd(_mm256_add_pd(z, Splat(1.0)), scale);
    const __m256d absQ = _mm256_and_pd(q, _mm256_castsi256_pd(SplatBits64(0x7FFFFFFFFFFFFFFFull)));
    const __m256d inRange = _mm256_cmp_pd(absQ, Splat(ExpLimit), _CMP_LT_OQ);
    const __m256d isNaN = _mm256_cmp_pd(q, q, _CMP_UNORD_Q);
    // There is no early return in this form; the blends run for every group of lanes.
    __m256d outside = _mm256_blendv_pd(Splat(HUGE_VAL), _mm256_setzero_pd(), q);
    outside = _mm256_blendv_pd(outside, q, isNaN);
    return _mm256_blendv_pd(outside, result, inRange);
}

// The product is rounded to double before the exponential, so the relative error grows with |p ·
// ln t|. Special bases behave as in VectorPowFloat.
DSP_AVX2 inline __m256d VectorPow(__m256d t, __m256d p)
{
    return VectorExp(_mm256_mul_pd(p, VectorLog(t)));
}

DSP_AVX2 inline SinCosDouble4 VectorSinCos(__m256d x)
{
    using namespace vectormath;
    const __m256i xBits = _mm256_castpd_si256(x);
    const __m256d a = _mm256_castsi256_pd(_mm256_and_si256(xBits, SplatBits64(0x7FFFFFFFFFFFFFFFull)));
    // The count is held in 32-bit integers even for doubles, so it overflows from |x| of about
    // 1.69e9 up and the conversion then yields 0x80000000.
    const __m128i j1 = _mm_add_epi32(_mm256_cvttpd_epi32(_mm256_mul_pd(a, Splat(FourOverPi))), _mm_set1_epi32(1));
    const __m128i q = _mm_and_si128(j1, _mm_set1_epi32(~1));
    const __m256d y = _mm256_cvtepi32_pd(q);
    __m256d r = _mm256_fmadd_pd(y, Splat(-PiQuarterA), a);
    r = _mm256_fmadd_pd(y, Splat(-PiQuarterB), r);
    r = _mm256_fmadd_pd(y, Splat(-PiQuarterC), r);
    const __m256d w = _mm256_mul_pd(r, r);
    const __m256d w2 = _mm256_mul_pd(w, w);
    const __m256d w4 = _mm256_mul_pd(w2, w2);
    // SinS[0] to SinS[5] multiply rising powers of w = r², paired so that the halves can be
    // computed side by side.
    const __m256d sp = _mm256_fmadd_pd(_mm256_fmadd_pd(w, Splat(SinS[3]), Splat(SinS[2])), w2,
                                       _mm256_fmadd_pd(_mm256_fmadd_pd(w, Splat(SinS[5]), Splat(SinS[4])), w4,
                                                       _mm256_fmadd_pd(w, Splat(SinS[1]), Splat(SinS[0]))));
    const __m256d cp = _mm256_fmadd_pd(_mm256_fmadd_pd(w, Splat(CosC[3]), Splat(CosC[2])), w2,
                                       _mm256_fmadd_pd(_mm256_fmadd_pd(w, Splat(CosC[5]), Splat(CosC[4])), w4,
                                                       _mm256_fmadd_pd(w, Splat(CosC[1]), Splat(CosC[0]))));
    __m256d s = _mm256_fmadd_pd(_mm256_mul_pd(r, w), sp, r);
    __m256d c = _mm256_fmadd_pd(w2, cp, _mm256_fmadd_pd(w, Splat(-0.5), Splat(1.0)));
    // j + 1 negative with a finite x: the quadrant overflowed.
    const __m256i j1Wide = _mm256_cvtepi32_epi64(j1);  // sign-extended: the sign bit decides blendv
    const __m256d finite = _mm256_cmp_pd(a, Splat(HUGE_VAL), _CMP_LT_OQ);
    const __m256d overflow = _mm256_and_pd(_mm256_castsi256_pd(j1Wide), finite);
    // With bit 0 cleared, q is 0x80000000 in these lanes; bits 1 and 2 are clear, so the values
    // pass unswapped and the sine is a zero with the sign of x.
    s = _mm256_blendv_pd(s, _mm256_setzero_pd(), overflow);
    c = _mm256_blendv_pd(c, Splat(1.0), overflow);
    const __m256i qWide = _mm256_cvtepi32_epi64(q);
    const __m256d swap = _mm256_castsi256_pd(_mm256_slli_epi64(qWide, 62));  // bit 1 into the sign bit
    const __m256i signMask = SplatBits64(0x8000000000000000ull);
    const __m256d sineSign =
        _mm256_castsi256_pd(_mm256_and_si256(_mm256_xor_si256(_mm256_slli_epi64(qWide, 61), xBits), signMask));
    // q + 2 is formed before the shift by 61, which moves its bit 2 into the sign. For x = 2, q =
    // 2 and q + 2 = 4, so the cosine is −sin(0.429) = −0.416.
    const __m256d cosineSign =
        _mm256_castsi256_pd(_mm256_and_si256(_mm256_slli_epi64(_mm256_add_epi64(qWide, SplatBits64(2)), 61), signMask));
    return {_mm256_xor_pd(_mm256_blendv_pd(s, c, swap), sineSign),
            _mm256_xor_pd(_mm256_blendv_pd(c, s, swap), cosineSign)};
}
