#pragma once
// The vector approximations of sine, cosine, exponential, logarithm, power and arc tangent,
// as one scalar lane. The AVX2 and AVX-512 forms of the kernels evaluate exactly these steps in
// every lane of their vector blocks (dsp/VectorMathAvx2.h), so a lane's value is this model's
// value bit for bit; the element paths of the kernels call the C run-time instead. Tests and fuzz
// targets check the lanes against this model.
//
// Rules: every operation rounds once in the default mode (round to nearest even), std::fma is
// one fused multiply-add exactly where the steps fuse, and every float-to-integer conversion is
// the truncating instruction (out of range and NaN give the most negative integer). The
// constants are the floats or doubles nearest to the decimals written.

#include <emmintrin.h>

#include <bit>
#include <cmath>
#include <cstdint>

// Sine and cosine of one argument.
struct SinCosFloat {
    float sine;
    float cosine;
};
struct SinCosDouble {
    double sine;
    double cosine;
};

namespace vectormath {

inline int32_t TruncateToInt32(float x)
{
    return _mm_cvttss_si32(_mm_set_ss(x));
}

inline int32_t TruncateToInt32(double x)
{
    return _mm_cvttsd_si32(_mm_set_sd(x));
}

inline float FloatFromBits(uint32_t bits)
{
    return std::bit_cast<float>(bits);
}

inline uint32_t BitsOf(float x)
{
    return std::bit_cast<uint32_t>(x);
}

inline double DoubleFromBits(uint64_t bits)
{
    return std::bit_cast<double>(bits);
}

inline uint64_t BitsOf(double x)
{
    return std::bit_cast<uint64_t>(x);
}

// Float constants.
inline constexpr float FourOverPiF = 1.2732395f;
inline constexpr float PiQuarterAF = -0.78515625f;
inline constexpr float PiQuarterBF = -0.00024187565f;
inline constexpr float PiQuarterCF = -3.774895e-8f;
inline constexpr float SinP0F = -0.16666655f;
inline constexpr float SinP1F = 8.332161e-3f;
inline constexpr float SinP2F = -1.9515296e-4f;
inline constexpr float CosP0F = 4.1666646e-2f;
inline constexpr float CosP1F = -1.3887316e-3f;
inline constexpr float CosP2F = 2.4433157e-5f;
inline constexpr float Log2EF = 1.442695f;
inline constexpr float Ln2HiF = 0.6933594f;
inline constexpr float Ln2LoF = 2.1219444e-4f;
inline constexpr float ExpP2F = 0.5f;
inline constexpr float ExpP3F = 0.16666667f;
inline constexpr float ExpP4F = 4.1666668e-2f;
inline constexpr float ExpP5F = 8.333334e-3f;
inline constexpr float ExpP6F = 1.3888889e-3f;
inline constexpr float ExpP7F = 1.984127e-4f;
inline constexpr float ExpBiasF = 8388735.0f;
inline constexpr float ExpLimitF = 87.3f;
inline constexpr float SqrtHalfF = 0.70710677f;
inline constexpr float LogP0F = 0.070376836f;
inline constexpr float LogP1F = -0.1151461f;
inline constexpr float LogP2F = 0.116769984f;
inline constexpr float LogP3F = -0.12420141f;
inline constexpr float LogP4F = 0.14249323f;
inline constexpr float LogP5F = -0.16668057f;
inline constexpr float LogP6F = 0.20000714f;
inline constexpr float LogP7F = -0.24999994f;
inline constexpr float LogP8F = 0.3333333f;
inline constexpr uint32_t LogDomainNaNBitsF = 0x7FC00101u;
inline constexpr float TanPiEighthF = 0.41421357f;
inline constexpr float AtanP0F = 0.080537446f;
inline constexpr float AtanP1F = -0.13877685f;
inline constexpr float AtanP2F = 0.19977711f;
inline constexpr float AtanP3F = -0.3333295f;
inline constexpr float PiQuarterF = 0.7853982f;
inline constexpr float PiHalfF = 1.5707964f;
inline constexpr float PiF = 3.1415927f;

// Double constants.
inline constexpr double LogP[6] = {7.708387337558854, 17.936867850781983, 14.498922534161093,
                                   4.705791198788817, 0.497494994976747,  0.00010187566380458093};
inline constexpr double LogQ[5] = {23.125162012676533, 71.15447506185639, 82.98752669127767, 45.227914583753225,
                                   11.287358718916746};
inline constexpr double SqrtHalf = 0.7071067811865476;
inline constexpr double Ln2Lo = -0.00021219444005469057;
inline constexpr double Ln2Hi = 0.693359375;
inline constexpr uint64_t LogDomainNaNBits = 0x7FF8000000000101ull;
inline constexpr double Log2E = 1.4426950408889634;
inline constexpr double ExpLn2Hi = 0.693145751953125;
inline constexpr double ExpLn2Lo = 1.4286068203094173e-6;
inline constexpr double ExpLimit = 708.39;
inline constexpr double ExpBias = 4503599627371519.0;  // 2^52 + 1023

constexpr double InverseFactorial(int k)
{
    double f = 1;
    for (int i = 2; i <= k; ++i)
        f *= i;
    return 1.0 / f;
}

inline constexpr double FourOverPi = 1.2732395447351628;
inline constexpr double PiQuarterA = 0.7853981554508209;
inline constexpr double PiQuarterB = 7.946627356147928e-9;
inline constexpr double PiQuarterC = 3.061616997868383e-17;
inline constexpr double SinS[6] = {-0.1666666666666663,    0.008333333333322118,    -0.0001984126982958954,
                                   2.7557313621385722e-06, -2.5050747762857807e-08, 1.5896230157654656e-10};
inline constexpr double CosC[6] = {0.041666666666666595,   -0.0013888888888873056, 2.4801587288851704e-05,
                                   -2.755731417929674e-07, 2.087570084197473e-09,  -1.1358536521387682e-11};

}  // namespace vectormath

// sin(x) and cos(x): reduction by π/4 in three parts, the Cephes polynomials, and the overflow
// rule for |x| · 4/π at or above 2^31 (sine ±0 with the sign of x, cosine 1).
inline SinCosFloat VectorSinCosFloat(float x)
{
    using namespace vectormath;
    const uint32_t xBits = BitsOf(x);
    const float a = FloatFromBits(xBits & 0x7FFFFFFFu);
    const uint32_t q = static_cast<uint32_t>(TruncateToInt32(a * FourOverPiF)) + 1u;
    const float y = static_cast<float>(static_cast<int32_t>(q & ~1u));
    float r = std::fma(y, PiQuarterAF, a);
    r = std::fma(y, PiQuarterBF, r);
    r = std::fma(y, PiQuarterCF, r);
    const float z = r * r;
    const float w = z * z;
    float s = r + (r * z) * std::fma(w, SinP2F, std::fma(z, SinP1F, SinP0F));
    float c = std::fma(z, -0.5f, 1.0f) + w * std::fma(w, CosP2F, std::fma(z, CosP1F, CosP0F));
    if (static_cast<int32_t>(q) < 0 && std::isfinite(x)) {
        s = 0.0f;
        c = 1.0f;
    }
    const bool swap = (q & 2u) != 0;
    const uint32_t sineSign = ((q << 29) ^ xBits) & 0x80000000u;
    const uint32_t cosineSign = ((q << 29) + 0x40000000u) & 0x80000000u;
    return {FloatFromBits(BitsOf(swap ? c : s) ^ sineSign), FloatFromBits(BitsOf(swap ? s : c) ^ cosineSign)};
}

// e^x: reduction by ln 2 in two parts and the Taylor polynomial to 1/7!; |x| of 87.3 or more
// gives +∞ or +0 by the sign, NaN stays NaN.
inline float VectorExpFloat(float x)
{
    using namespace vectormath;
    const float n = std::nearbyint(x * Log2EF);
    float r = std::fma(n, -Ln2HiF, x);
    r = std::fma(n, Ln2LoF, r);
    const float z = r * r;
    const float w = z * z;
    const float a = std::fma(r, ExpP3F, ExpP2F);
    float b = std::fma(r, ExpP7F, ExpP6F);
    b = std::fma(w, b, a);
    float c = std::fma(r, ExpP5F, ExpP4F);
    c = std::fma(z, c, b);
    const float p = std::fma(z, c, r);
    const float scale = FloatFromBits(BitsOf(n + ExpBiasF) << 23);
    const float result = (p + 1.0f) * scale;
    if (std::fabs(x) < ExpLimitF)
        return result;
    if (std::isnan(x))
        return x;
    return std::signbit(x) ? 0.0f : INFINITY;
}

// ln x: the Cephes logf polynomial on the mantissa in [√0.5, √2); zeros and subnormals give −∞,
// negative numbers the NaN 0x7FC00101.
inline float VectorLogFloat(float x)
{
    using namespace vectormath;
    const uint32_t bits = BitsOf(x);
    const uint32_t exponentField = (bits >> 23) & 0xFFu;
    if (std::isnan(x))
        return x;
    if (exponentField == 0)
        return -INFINITY;
    if (bits & 0x80000000u)
        return FloatFromBits(LogDomainNaNBitsF);
    if (x == INFINITY)
        return x;
    const float m = FloatFromBits((bits & 0x007FFFFFu) | (126u << 23));
    int32_t e = static_cast<int32_t>(exponentField) - 127;
    const bool upper = m > SqrtHalfF;
    if (upper)
        e += 1;
    const float f = (upper ? m : m + m) - 1.0f;
    const float z = f * f;
    const float z2 = z * z;
    const float z4 = z2 * z2;
    const float t0 = std::fma(f, LogP7F, LogP8F) + z4 * LogP0F;
    const float t1 = std::fma(z, std::fma(f, LogP5F, LogP6F), t0);
    const float t2 = std::fma(z, std::fma(f, LogP1F, LogP2F), std::fma(f, LogP3F, LogP4F));
    const float p = std::fma(z2, t2, t1);
    const float fe = static_cast<float>(e);
    float y = (f * z) * p;
    y = std::fma(fe, -Ln2LoF, y);
    const float l = std::fma(z, -0.5f, f) + y;
    return std::fma(fe, Ln2HiF, l);
}

// b^k for b ≥ 0: VectorExpFloat(k · VectorLogFloat(b)), the product rounded once.
inline float VectorPowFloat(float b, float k)
{
    return VectorExpFloat(k * VectorLogFloat(b));
}

// atan2(y, x) in [−π, π]: the octant reduction with tan(π/8), the Cephes atanf polynomial;
// two zeros give a zero with the sign of y, two infinities NaN.
inline float VectorAtan2Float(float y, float x)
{
    using namespace vectormath;
    const uint32_t xBits = BitsOf(x);
    const uint32_t yBits = BitsOf(y);
    const float ax = FloatFromBits(xBits & 0x7FFFFFFFu);
    const float ay = FloatFromBits(yBits & 0x7FFFFFFFu);
    const float lo = (ax < ay) ? ax : ay;
    const float hi = (ay > ax) ? ay : ax;
    const float t = lo / hi;
    const bool big = t >= TanPiEighthF;
    const float z = big ? (t - 1.0f) / (t + 1.0f) : t;
    const float zz = z * z;
    const float z4 = zz * zz;
    const float p = std::fma(z4, std::fma(zz, AtanP0F, AtanP1F), std::fma(zz, AtanP2F, AtanP3F));
    float a = std::fma(z * zz, p, z);
    a = (big ? PiQuarterF : 0.0f) + a;
    float r = (ax < ay) ? PiHalfF - a : a;
    r = (x < 0.0f) ? PiF - r : r;
    if (((xBits | yBits) & 0x7FFFFFFFu) == 0)
        r = 0.0f;
    return FloatFromBits(BitsOf(r) ^ (yBits & 0x80000000u));
}

// ln t: the Cephes rational approximation on the mantissa in [√0.5, √2); zeros and subnormals
// give −∞, negative numbers and −∞ the quiet NaN with payload 0x101.
inline double VectorLog(double t)
{
    using namespace vectormath;
    const uint64_t bits = BitsOf(t);
    const uint64_t exponentField = (bits >> 52) & 0x7FFu;
    if (std::isnan(t))
        return t;
    if (exponentField == 0)
        return -INFINITY;
    if (bits >> 63)
        return DoubleFromBits(LogDomainNaNBits);
    if (t == INFINITY)
        return t;
    const double m = DoubleFromBits((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
    const double e = static_cast<double>(static_cast<int32_t>(exponentField) - 1023);
    const double f = m * 0.5;
    const bool upper = f > SqrtHalf;
    const double z = upper ? f : m;
    const double n = upper ? e + 1.0 : e;
    const double s = z - 1.0;
    const double s2 = s * s;
    const double s4 = s2 * s2;
    const double p = std::fma(std::fma(s, LogP[3], LogP[2]), s2,
                              std::fma(std::fma(s, LogP[5], LogP[4]), s4, std::fma(s, LogP[1], LogP[0])));
    const double q =
        std::fma(std::fma(s, LogQ[3], LogQ[2]), s2, std::fma(LogQ[4] + s, s4, std::fma(s, LogQ[1], LogQ[0])));
    const double r = ((s * s2) * p) / q;
    const double a = std::fma(n, Ln2Lo, r);
    const double b = std::fma(s2, -0.5, s);
    return std::fma(n, Ln2Hi, a + b);
}

// e^q: reduction by ln 2 in two parts and the Taylor polynomial to 1/13!; |q| of 708.39 or more
// gives +∞ or +0 by the sign, NaN stays NaN.
inline double VectorExp(double q)
{
    using namespace vectormath;
    const double n = std::nearbyint(q * Log2E);
    double s = std::fma(n, -ExpLn2Hi, q);
    s = std::fma(n, -ExpLn2Lo, s);
    const double s2 = s * s;
    const double s4 = s2 * s2;
    const double s8 = s4 * s4;
    constexpr auto F = InverseFactorial;
    const double a = std::fma(s2, std::fma(s, F(3), F(2)), s);
    const double b = std::fma(s2, std::fma(s, F(7), F(6)), std::fma(s, F(5), F(4)));
    const double c =
        std::fma(s4, std::fma(s, F(13), F(12)), std::fma(s2, std::fma(s, F(11), F(10)), std::fma(s, F(9), F(8))));
    const double z = std::fma(s8, c, std::fma(s4, b, a));
    const double scale = DoubleFromBits(BitsOf(n + ExpBias) << 52);
    const double result = (z + 1.0) * scale;
    if (std::fabs(q) < ExpLimit)
        return result;
    if (std::isnan(q))
        return q;
    return std::signbit(q) ? 0.0 : INFINITY;
}

// t^p for t ≥ 0: VectorExp(p · VectorLog(t)), the product rounded once.
inline double VectorPow(double t, double p)
{
    return VectorExp(p * VectorLog(t));
}

// sin x and cos x: reduction by π/4 in three parts, the Cephes polynomials, and the overflow
// rule for a quadrant out of the 32-bit range (sine ±0 with the sign of x, cosine 1).
inline SinCosDouble VectorSinCos(double x)
{
    using namespace vectormath;
    const uint64_t xBits = BitsOf(x);
    const double a = DoubleFromBits(xBits & 0x7FFFFFFFFFFFFFFFull);
    const uint32_t j1 = static_cast<uint32_t>(TruncateToInt32(a * FourOverPi)) + 1u;
    const uint32_t q = j1 & ~1u;
    const double y = static_cast<double>(static_cast<int32_t>(q));
    double r = std::fma(y, -PiQuarterA, a);
    r = std::fma(y, -PiQuarterB, r);
    r = std::fma(y, -PiQuarterC, r);
    const double w = r * r;
    const double w2 = w * w;
    const double w4 = w2 * w2;
    const double sp = std::fma(std::fma(w, SinS[3], SinS[2]), w2,
                               std::fma(std::fma(w, SinS[5], SinS[4]), w4, std::fma(w, SinS[1], SinS[0])));
    const double cp = std::fma(std::fma(w, CosC[3], CosC[2]), w2,
                               std::fma(std::fma(w, CosC[5], CosC[4]), w4, std::fma(w, CosC[1], CosC[0])));
    double s = std::fma(r * w, sp, r);
    double c = std::fma(w2, cp, std::fma(w, -0.5, 1.0));
    if (static_cast<int32_t>(j1) < 0 && std::isfinite(x)) {
        s = 0.0;
        c = 1.0;
    }
    const bool swap = (q & 2u) != 0;
    const uint64_t sineSign = (static_cast<uint64_t>((q >> 2) & 1u) << 63) ^ (xBits & 0x8000000000000000ull);
    const uint64_t cosineSign = static_cast<uint64_t>(((q + 2u) >> 2) & 1u) << 63;
    return {DoubleFromBits(BitsOf(swap ? c : s) ^ sineSign), DoubleFromBits(BitsOf(swap ? s : c) ^ cosineSign)};
}
