/*
 * Checks the vector approximations in two stages. The VectorMathModel tests hold the scalar
 * functions to quoted values and, within a tolerance, to the run-time library; the VectorMathAvx2
 * and VectorMathAvx512 tests then run the lane forms over wide input sets and compare each result
 * with the scalar one. The lane comparisons go through a Mismatches object, which counts
 * differences and fails the test when it is destroyed. Inputs are quoted edge cases, walks over
 * float bit patterns and seeded random numbers, padded to whole registers where needed. Tests for
 * an instruction set skip themselves before calling any of its lane functions.
 */
#include "dsp/VectorMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "dsp/Avx512Routines.h"
#include "dsp/KernelSelectTestHelpers.h"
#include "dsp/VectorMathAvx2.h"

namespace {

using vectormath::BitsOf;
using vectormath::DoubleFromBits;
using vectormath::FloatFromBits;

constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr double InfD = std::numeric_limits<double>::infinity();

// Equal as the differential rules count it: the same bits, or both NaN.
bool SameValue(float a, float b)
{
    // Comparing bits makes +0 and −0 different, which == would not. Two NaNs match whatever their
    // payloads, so tests that care about a payload compare the bits themselves.
    return BitsOf(a) == BitsOf(b) || (std::isnan(a) && std::isnan(b));
}
bool SameValue(double a, double b)
{
    return BitsOf(a) == BitsOf(b) || (std::isnan(a) && std::isnan(b));
}

// Nine significant digits identify a float uniquely, and the bit pattern tells NaN payloads apart.
std::string Hex(float x)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.9g (0x%08X)", x, BitsOf(x));
    return text;
}
std::string Hex(double x)
{
    char text[64];
    // The cast matches %llX on platforms where a 64-bit integer is an unsigned long.
    std::snprintf(text, sizeof text, "%.17g (0x%016llX)", x, static_cast<unsigned long long>(BitsOf(x)));
    return text;
}

// --- The values the description quotes, on the scalar model ---------------------------------

TEST(VectorMathModel, SinCosFloatQuotedValues)
{
    SinCosFloat zero = VectorSinCosFloat(0.0f);
    // Compared by bits because 0.0f == −0.0f would let a wrong sign through.
    EXPECT_EQ(BitsOf(zero.sine), BitsOf(0.0f));
    EXPECT_EQ(zero.cosine, 1.0f);
    EXPECT_EQ(BitsOf(VectorSinCosFloat(-0.0f).sine), BitsOf(-0.0f));
    // Near π the sine is π − x, so this result is the rounding error of 3.1415927f itself. A
    // reduction with a single rounded π would lose it.
    EXPECT_EQ(VectorSinCosFloat(3.1415927f).sine, -8.742278e-8f);
    EXPECT_EQ(VectorSinCosFloat(1.5707964f).cosine, -4.371139e-8f);
    for (float x : {Inf, -Inf, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_TRUE(std::isnan(VectorSinCosFloat(x).sine)) << x;
        EXPECT_TRUE(std::isnan(VectorSinCosFloat(x).cosine)) << x;
    }
}

TEST(VectorMathModel, SinCosFloatQuadrantOverflow)
{
    // The largest float whose product with 4/π stays below 2^31, and the next one up.
    float below = 1686629632.0f;
    // Floats are 128 apart in this range, so the next one up is 1686629760. The two assertions
    // stop the test if the constant no longer puts the boundary between them.
    ASSERT_LT(below * vectormath::FourOverPiF, 2147483648.0f);
    float above = std::nextafter(below, Inf);
    ASSERT_GE(above * vectormath::FourOverPiF, 2147483648.0f);
    SinCosFloat inside = VectorSinCosFloat(below);
    // The replaced result is exactly sine 0 and cosine 1, so anything else shows that the last
    // value in range still went through the polynomial.
    EXPECT_FALSE(inside.sine == 0.0f && inside.cosine == 1.0f);
    for (float x : {above, 3e9f, 1e30f, std::numeric_limits<float>::max()}) {
        for (float sx : {x, -x}) {
            SinCosFloat r = VectorSinCosFloat(sx);
            // The sine is a zero that keeps the sign of the argument, and the cosine is 1 for both
            // signs.
            EXPECT_EQ(BitsOf(r.sine), BitsOf(std::copysign(0.0f, sx))) << sx;
            EXPECT_EQ(r.cosine, 1.0f) << sx;
        }
    }
}

TEST(VectorMathModel, ExpLogFloatQuotedValues)
{
    EXPECT_EQ(VectorExpFloat(0.0f), 1.0f);
    EXPECT_EQ(VectorExpFloat(87.3f), Inf);
    EXPECT_EQ(VectorExpFloat(Inf), Inf);
    // The bit comparison demands +0, not merely a value equal to zero.
    EXPECT_EQ(BitsOf(VectorExpFloat(-87.3f)), 0u);
    EXPECT_EQ(BitsOf(VectorExpFloat(-Inf)), 0u);
    // The limit is exclusive: 87.3f itself already gives infinity, while its neighbour towards
    // zero is still computed.
    EXPECT_TRUE(std::isfinite(VectorExpFloat(std::nextafter(87.3f, 0.0f))));
    // A NaN with a payload of its own, to show that the exponential and the logarithm return their
    // NaN input unchanged.
    const float nan = FloatFromBits(0x7FC01234u);
    EXPECT_EQ(BitsOf(VectorExpFloat(nan)), 0x7FC01234u);

    EXPECT_EQ(BitsOf(VectorLogFloat(1.0f)), 0u);
    EXPECT_EQ(VectorLogFloat(0.0f), -Inf);
    EXPECT_EQ(VectorLogFloat(-0.0f), -Inf);
    // Subnormals count as zero in the logarithm. That holds for negative ones too, which give −∞
    // and not the NaN for negative arguments.
    EXPECT_EQ(VectorLogFloat(FloatFromBits(1)), -Inf);
    EXPECT_EQ(VectorLogFloat(-FloatFromBits(0x007FFFFFu)), -Inf);
    EXPECT_EQ(BitsOf(VectorLogFloat(-1.0f)), 0x7FC00101u);
    EXPECT_EQ(BitsOf(VectorLogFloat(-Inf)), 0x7FC00101u);
    EXPECT_EQ(VectorLogFloat(Inf), Inf);
    EXPECT_EQ(BitsOf(VectorLogFloat(nan)), 0x7FC01234u);

    // ln 0 is −∞, a positive exponent keeps it so, and the exponential of −∞ is 0.
    EXPECT_EQ(VectorPowFloat(0.0f, 2.5f), 0.0f);
    EXPECT_EQ(VectorPowFloat(0.0f, 1e-3f), 0.0f);
}

TEST(VectorMathModel, Atan2FloatQuotedValues)
{
    EXPECT_EQ(VectorAtan2Float(1.0f, 1.0f), 0.7853982f);
    EXPECT_EQ(VectorAtan2Float(0.0f, -1.0f), 3.1415927f);
    // Only the sign of the zero differs from the line above, and it decides between π and −π.
    EXPECT_EQ(VectorAtan2Float(-0.0f, -1.0f), -3.1415927f);
    EXPECT_EQ(BitsOf(VectorAtan2Float(-0.0f, 0.0f)), BitsOf(-0.0f));
    EXPECT_EQ(BitsOf(VectorAtan2Float(0.0f, -0.0f)), BitsOf(0.0f));
    // ∞/∞ is NaN and nothing replaces it, unlike std::atan2, which gives π/4 here.
    EXPECT_TRUE(std::isnan(VectorAtan2Float(Inf, Inf)));
    EXPECT_TRUE(std::isnan(VectorAtan2Float(std::nanf(""), 1.0f)));
    EXPECT_TRUE(std::isnan(VectorAtan2Float(1.0f, std::nanf(""))));
}

TEST(VectorMathModel, DoubleQuotedValues)
{
    EXPECT_EQ(BitsOf(VectorLog(1.0)), 0u);
    // Both zeros, the smallest subnormal and the largest negative subnormal all take the zero
    // rule.
    for (double t : {0.0, -0.0, DoubleFromBits(1), -DoubleFromBits(0x000FFFFFFFFFFFFFull)})
        EXPECT_EQ(VectorLog(t), -InfD) << t;
    EXPECT_EQ(BitsOf(VectorLog(-1.0)), 0x7FF8000000000101ull);
    EXPECT_EQ(BitsOf(VectorLog(-InfD)), 0x7FF8000000000101ull);
    EXPECT_EQ(VectorLog(InfD), InfD);
    const double nan = DoubleFromBits(0x7FF8000000ABCDEFull);
    EXPECT_EQ(BitsOf(VectorLog(nan)), BitsOf(nan));

    EXPECT_EQ(VectorExp(0.0), 1.0);
    // The cut-off lies a little below the point where e^x overflows a double, at about 709.78.
    EXPECT_EQ(VectorExp(708.39), InfD);
    EXPECT_EQ(BitsOf(VectorExp(-708.39)), 0u);
    EXPECT_EQ(BitsOf(VectorExp(-InfD)), 0u);
    EXPECT_TRUE(std::isfinite(VectorExp(std::nextafter(708.39, 0.0))));
    EXPECT_EQ(BitsOf(VectorExp(nan)), BitsOf(nan));

    for (double p : {0.5, 1.0, 3.0, 1e10}) {
        EXPECT_EQ(BitsOf(VectorPow(0.0, p)), 0u) << p;
        // ln 1 is exactly +0, so the product is 0 for any finite exponent and the power is exactly
        // 1.
        EXPECT_EQ(VectorPow(1.0, p), 1.0) << p;
        EXPECT_EQ(VectorPow(InfD, p), InfD) << p;
    }
    // The product is 0 · ∞, a NaN, where std::pow would return 1.
    EXPECT_TRUE(std::isnan(VectorPow(1.0, InfD)));
    EXPECT_EQ(VectorPow(2.0, 1100.0), InfD);  // p · ln t ≈ 762, where pow gives a finite value
    EXPECT_EQ(BitsOf(VectorPow(0.5, 1100.0)), 0u);

    SinCosDouble zero = VectorSinCos(0.0);
    EXPECT_EQ(BitsOf(zero.sine), 0u);
    EXPECT_EQ(zero.cosine, 1.0);
    EXPECT_EQ(BitsOf(VectorSinCos(-0.0).sine), BitsOf(-0.0));
    // Infinities never reach the double lanes (the kernels' range gate sends them to the
    // run-time), so only NaN has a stated result.
    EXPECT_TRUE(std::isnan(VectorSinCos(nan).sine));
    EXPECT_TRUE(std::isnan(VectorSinCos(nan).cosine));
}

TEST(VectorMathModel, SinCosDoubleQuadrantOverflow)
{
    // j = 2^31 − 1, where j + 1 wraps, and arguments beyond the 32-bit range.
    const double wrap = 2147483647.5 / vectormath::FourOverPi;
    ASSERT_EQ(vectormath::TruncateToInt32(wrap * vectormath::FourOverPi), 2147483647);
    for (double x : {wrap, 1e10, 1e300}) {
        for (double sx : {x, -x}) {
            SinCosDouble r = VectorSinCos(sx);
            EXPECT_EQ(BitsOf(r.sine), BitsOf(std::copysign(0.0, sx))) << sx;
            EXPECT_EQ(r.cosine, 1.0) << sx;
        }
    }
    // Here j is 2147483645 and j + 1 still fits. The true sine is about −0.92, so a wrongly
    // applied overflow rule, which would give 0, fails by a wide margin.
    const double inside = 2147483645.5 / vectormath::FourOverPi;
    EXPECT_NEAR(VectorSinCos(inside).sine, std::sin(inside), 1e-6);
}

// The model is close to the run-time's functions where both are defined (a misread step shows
// here as a large error; the accuracy table measures the exact bounds).
TEST(VectorMathModel, AgreesWithTheRunTimeRoughly)
{
    for (float x = -100.0f; x <= 100.0f; x += 0.173f) {
        EXPECT_NEAR(VectorSinCosFloat(x).sine, std::sin(x), 3e-7) << x;
        EXPECT_NEAR(VectorSinCosFloat(x).cosine, std::cos(x), 3e-7) << x;
        // Exponentials are compared as ratios because the values span many decades. The factor 0.8
        // keeps the argument within ±80, inside the 87.3 limit, and 7.0 does the same for doubles,
        // at about ±700 against 708.39.
        EXPECT_NEAR(VectorExpFloat(x * 0.8f) / std::exp(x * 0.8f), 1.0, 1e-6) << x;
        // The second argument 7 − x turns negative once x passes 7, so the π − r step is reached
        // too.
        EXPECT_NEAR(VectorAtan2Float(x, 7.0f - x), std::atan2(x, 7.0f - x), 1e-6) << x;
        EXPECT_NEAR(VectorSinCos(x).sine, std::sin(double(x)), 1e-15) << x;
        EXPECT_NEAR(VectorSinCos(x).cosine, std::cos(double(x)), 1e-15) << x;
        EXPECT_NEAR(VectorExp(x * 7.0) / std::exp(x * 7.0), 1.0, 1e-15) << x;
    }
    // Multiplying by 1.37 spreads the samples evenly over 60 decades. The tolerance is relative
    // with a small absolute part, needed near x = 1 where the logarithm goes through zero.
    for (float x = 1e-30f; x < 1e30f; x *= 1.37f) {
        EXPECT_NEAR(VectorLogFloat(x), std::log(x), 1e-6 * std::fabs(std::log(x)) + 1e-7) << x;
        EXPECT_NEAR(VectorLog(x), std::log(double(x)), 1e-15 * std::fabs(std::log(double(x))) + 1e-16) << x;
        EXPECT_NEAR(VectorPow(x, 1.7) / std::pow(double(x), 1.7), 1.0, 5e-14) << x;
    }
}

// --- The AVX2 lanes equal the model bit for bit ---------------------------------------------

// Every 256th float bit pattern, the low byte moving so that every low-byte value occurs.
std::vector<float> EveryFloatPattern(uint32_t first, uint32_t n)
{
    std::vector<float> values(n);
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t i = first + k;
        // The index supplies the upper 24 bits and its own low byte again the lowest 8. Index
        // 0x3F8001, for example, gives the pattern 0x3F800101.
        values[k] = FloatFromBits((i << 8) | (i & 0xFFu));
    }
    return values;
}

// One pattern for each value of the upper 24 bits of a float: signs, exponents and the top 15
// fraction bits. They are walked in 256 batches of 65536, a multiple of 8 and of 16, so a batch
// needs no padding.
constexpr uint32_t PatternCount = 1u << 24;
constexpr uint32_t Batch = 1u << 16;

// Counts the lanes that differ from the model and shows the first few.
class Mismatches {
public:
    // lane and model share the type T, so a float lane cannot be compared with a double model by
    // accident. The inputs serve only the message.
    template <typename T, typename... Inputs>
    void Check(T lane, T model, Inputs... inputs)
    {
        if (SameValue(lane, model))
            return;
        // The count goes on past five although no more messages are added, so a systematic error
        // does not flood the log and the destructor still reports the full number.
        if (++m_count <= 5) {
            std::string where;
            ((where += Hex(inputs) + " "), ...);
            ADD_FAILURE() << "input " << where << "lane " << Hex(lane) << " model " << Hex(model);
        }
    }
    // This is where the total is checked, so each test keeps its object alive until all
    // comparisons are done.
    ~Mismatches() { EXPECT_EQ(m_count, 0u) << "lanes that differ from the model"; }

private:
    uint64_t m_count = 0;
};

// n must be a multiple of 8, since each step loads and stores a whole register. The loads are
// unaligned because a std::vector does not promise 32-byte alignment. This loop and those below
// carry DSP_AVX2 themselves; the test bodies do not.
DSP_AVX2 void SinCosFloatLanes(const float* x, float* s, float* c, uint32_t n)
{
    for (uint32_t i = 0; i < n; i += 8) {
        SinCosFloat8 r = VectorSinCosFloat(_mm256_loadu_ps(x + i));
        _mm256_storeu_ps(s + i, r.sine);
        _mm256_storeu_ps(c + i, r.cosine);
    }
}
// The register type of the argument selects the 8-lane overload; the same name with a plain float
// calls the model.
DSP_AVX2 void ExpFloatLanes(const float* x, float* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; i += 8)
        _mm256_storeu_ps(out + i, VectorExpFloat(_mm256_loadu_ps(x + i)));
}
DSP_AVX2 void LogFloatLanes(const float* x, float* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; i += 8)
        _mm256_storeu_ps(out + i, VectorLogFloat(_mm256_loadu_ps(x + i)));
}
DSP_AVX2 void PowFloatLanes(const float* b, const float* k, float* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; i += 8)
        _mm256_storeu_ps(out + i, VectorPowFloat(_mm256_loadu_ps(b + i), _mm256_loadu_ps(k + i)));
}
DSP_AVX2 void Atan2FloatLanes(const float* y, const float* x, float* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; i += 8)
        _mm256_storeu_ps(out + i, VectorAtan2Float(_mm256_loadu_ps(y + i), _mm256_loadu_ps(x + i)));
}
// Doubles go four to a register, so n must be a multiple of 4 from here on.
DSP_AVX2 void LogLanes(const double* x, double* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; i += 4)
        _mm256_storeu_pd(out + i, VectorLog(_mm256_loadu_pd(x + i)));
}
DSP_AVX2 void ExpLanes(const double* x, double* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; i += 4)
        _mm256_storeu_pd(out + i, VectorExp(_mm256_loadu_pd(x + i)));
}
DSP_AVX2 void PowLanes(const double* t, const double* p, double* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; i += 4)
        _mm256_storeu_pd(out + i, VectorPow(_mm256_loadu_pd(t + i), _mm256_loadu_pd(p + i)));
}
DSP_AVX2 void SinCosLanes(const double* x, double* s, double* c, uint32_t n)
{
    for (uint32_t i = 0; i < n; i += 4) {
        SinCosDouble4 r = VectorSinCos(_mm256_loadu_pd(x + i));
        _mm256_storeu_pd(s + i, r.sine);
        _mm256_storeu_pd(c + i, r.cosine);
    }
}

// The quoted inputs go through the lanes as well as every pattern.
const std::vector<float> QuotedFloats = {0.0f,
                                         -0.0f,
                                         3.1415927f,
                                         1.5707964f,
                                         1686629760.0f,
                                         1686629888.0f,
                                         3e9f,
                                         -3e9f,
                                         87.3f,
                                         -87.3f,
                                         88.0f,
                                         -88.0f,
                                         1.0f,
                                         -1.0f,
                                         8192.0f,
                                         8192.5f,
                                         Inf,
                                         -Inf,
                                         std::nanf(""),
                                         FloatFromBits(0x7FC00101u),
                                         FloatFromBits(1),
                                         FloatFromBits(0x00800000u)};

TEST(VectorMathAvx2, SinCosFloatLanesEqualTheModel)
{
    // Comes before any lane call, because the processor may lack the instructions.
    SKIP_WITHOUT_AVX2();
    Mismatches mismatches;
    std::vector<float> s(Batch), c(Batch);
    auto run = [&](const std::vector<float>& x) {
        std::vector<float> padded = x;
        // Rounds the length up to a multiple of 8: the 22 quoted values become 24. Just the
        // original entries are compared afterwards.
        padded.resize((x.size() + 7) / 8 * 8, 0.0f);
        s.resize(padded.size());
        c.resize(padded.size());
        SinCosFloatLanes(padded.data(), s.data(), c.data(), static_cast<uint32_t>(padded.size()));
        for (size_t i = 0; i < x.size(); ++i) {
            SinCosFloat m = VectorSinCosFloat(x[i]);
            mismatches.Check(s[i], m.sine, x[i]);
            mismatches.Check(c[i], m.cosine, x[i]);
        }
    };
    // The quoted list goes first, as patterns such as 87.3f or the first overflowing argument need
    // not be among the sampled ones.
    run(QuotedFloats);
    for (uint32_t first = 0; first < PatternCount; first += Batch)
        run(EveryFloatPattern(first, Batch));
}

TEST(VectorMathAvx2, ExpFloatLanesEqualTheModel)
{
    SKIP_WITHOUT_AVX2();
    Mismatches mismatches;
    std::vector<float> out;
    auto run = [&](const std::vector<float>& x) {
        std::vector<float> padded = x;
        padded.resize((x.size() + 7) / 8 * 8, 0.0f);
        out.resize(padded.size());
        ExpFloatLanes(padded.data(), out.data(), static_cast<uint32_t>(padded.size()));
        for (size_t i = 0; i < x.size(); ++i)
            mismatches.Check(out[i], VectorExpFloat(x[i]), x[i]);
    };
    run(QuotedFloats);
    for (uint32_t first = 0; first < PatternCount; first += Batch)
        run(EveryFloatPattern(first, Batch));
}

TEST(VectorMathAvx2, LogFloatLanesEqualTheModel)
{
    SKIP_WITHOUT_AVX2();
    Mismatches mismatches;
    std::vector<float> out;
    auto run = [&](const std::vector<float>& x) {
        std::vector<float> padded = x;
        padded.resize((x.size() + 7) / 8 * 8, 0.0f);
        out.resize(padded.size());
        LogFloatLanes(padded.data(), out.data(), static_cast<uint32_t>(padded.size()));
        for (size_t i = 0; i < x.size(); ++i)
            mismatches.Check(out[i], VectorLogFloat(x[i]), x[i]);
    };
    run(QuotedFloats);
    for (uint32_t first = 0; first < PatternCount; first += Batch)
        run(EveryFloatPattern(first, Batch));
    // Mismatches accepts any pair of NaNs, so the exact pattern for a negative argument is checked
    // separately. out still has the length of the last batch, which is ample for 8 lanes.
    const std::vector<float> minusOne(8, -1.0f);
    LogFloatLanes(minusOne.data(), out.data(), 8);
    EXPECT_EQ(BitsOf(out[0]), 0x7FC00101u);
}

// Two-argument functions: the first argument runs over the patterns, the second over the
// patterns in another order.
TEST(VectorMathAvx2, Atan2FloatLanesEqualTheModel)
{
    SKIP_WITHOUT_AVX2();
    Mismatches mismatches;
    std::vector<float> out(Batch);
    for (uint32_t first = 0; first < PatternCount; first += Batch) {
        std::vector<float> y = EveryFloatPattern(first, Batch);
        std::vector<float> x(Batch);
        // The multiplier is odd, so the product modulo 2^32 maps distinct patterns to distinct
        // patterns. Each y is thus paired with a different x, scattered over signs and exponents.
        for (uint32_t k = 0; k < Batch; ++k)
            x[k] = FloatFromBits(BitsOf(y[k]) * 0x9E3779B1u);
        Atan2FloatLanes(y.data(), x.data(), out.data(), Batch);
        for (uint32_t k = 0; k < Batch; ++k)
            mismatches.Check(out[k], VectorAtan2Float(y[k], x[k]), y[k], x[k]);
    }
    std::vector<float> y, x;
    // Every quoted value meets every other in both positions: 22 · 22 = 484 pairs, padded to 488
    // below. This covers the mixes of zeros, infinities and NaN that the walk would rarely hit.
    for (float a : QuotedFloats)
        for (float b : QuotedFloats) {
            y.push_back(a);
            x.push_back(b);
        }
    y.resize((y.size() + 7) / 8 * 8, 1.0f);
    x.resize(y.size(), 1.0f);
    out.resize(y.size());
    Atan2FloatLanes(y.data(), x.data(), out.data(), static_cast<uint32_t>(y.size()));
    for (size_t k = 0; k < y.size(); ++k)
        mismatches.Check(out[k], VectorAtan2Float(y[k], x[k]), y[k], x[k]);
}

TEST(VectorMathAvx2, PowFloatLanesEqualTheModel)
{
    SKIP_WITHOUT_AVX2();
    Mismatches mismatches;
    std::mt19937 random(2201);
    std::vector<float> b(Batch), k(Batch), out(Batch);
    std::uniform_real_distribution<float> exponent(-30.0f, 30.0f);
    // 2^22 pairs in all, that is 64 rounds of one batch.
    for (uint32_t round = 0; round < (1u << 22) / Batch; ++round) {
        for (uint32_t i = 0; i < Batch; ++i) {
            // Odd entries have the sign bit cleared, so that at least half the bases are not
            // negative and get past the logarithm's domain rule.
            b[i] = (i & 1) ? FloatFromBits(random() & 0x7FFFFFFFu) : FloatFromBits(random());
            // Exponents within ±30 often give finite results, while random patterns mostly push
            // the product out of range. Bits 0 and 1 of i are independent, so each kind of base
            // meets each kind of exponent.
            k[i] = (i & 2) ? exponent(random) : FloatFromBits(random());
        }
        PowFloatLanes(b.data(), k.data(), out.data(), Batch);
        for (uint32_t i = 0; i < Batch; ++i)
            mismatches.Check(out[i], VectorPowFloat(b[i], k[i]), b[i], k[i]);
    }
}

// 2^22 seeded doubles: a quarter random bit patterns, the rest spread over the ranges where
// the approximations do their work.
std::vector<double> SeededDoubles(std::mt19937_64& random, uint32_t n, double range)
{
    std::vector<double> values(n);
    std::uniform_real_distribution<double> spread(-range, range);
    // As a power of two this reaches from the smallest subnormal to near the largest double.
    std::uniform_real_distribution<double> exponent(-1074.0, 1023.0);
    for (uint32_t i = 0; i < n; ++i) {
        switch (i & 3) {
        case 0: values[i] = DoubleFromBits(random()); break;
        case 1: values[i] = spread(random); break;
        case 2: values[i] = std::exp2(exponent(random)); break;
        default: values[i] = spread(random) * 1e-3; break;
        }
    }
    return values;
}

// Sixteen values, so they fill whole registers of 4 and of 8. 709.78 lies above the 708.39 limit
// although its exponential would still fit a double.
const std::vector<double> QuotedDoubles = {0.0,
                                           -0.0,
                                           1.0,
                                           -1.0,
                                           708.39,
                                           -708.39,
                                           709.78,
                                           1e6,
                                           1e10,
                                           -1e10,
                                           InfD,
                                           -InfD,
                                           std::nan(""),
                                           DoubleFromBits(1),
                                           2147483647.5 / vectormath::FourOverPi,
                                           3.141592653589793};

// Walked in steps of Batch, this makes 64 batches.
constexpr uint32_t SeededCount = 1u << 22;

TEST(VectorMathAvx2, LogAndExpLanesEqualTheModel)
{
    SKIP_WITHOUT_AVX2();
    Mismatches mismatches;
    std::mt19937_64 random(2202);
    std::vector<double> out;
    // Takes its argument by value so that it can pad in place. The padding of 1.0 is compared
    // along with the rest.
    auto run = [&](std::vector<double> x) {
        x.resize((x.size() + 3) / 4 * 4, 1.0);
        out.resize(x.size());
        LogLanes(x.data(), out.data(), static_cast<uint32_t>(x.size()));
        for (size_t i = 0; i < x.size(); ++i)
            mismatches.Check(out[i], VectorLog(x[i]), x[i]);
        // Reuses out, so the logarithms have to be compared before this call overwrites them.
        ExpLanes(x.data(), out.data(), static_cast<uint32_t>(x.size()));
        for (size_t i = 0; i < x.size(); ++i)
            mismatches.Check(out[i], VectorExp(x[i]), x[i]);
    };
    run(QuotedDoubles);
    // A range of 800 puts arguments on both sides of the exponential's limit of 708.39.
    for (uint32_t done = 0; done < SeededCount; done += Batch)
        run(SeededDoubles(random, Batch, 800.0));
}

TEST(VectorMathAvx2, PowLanesEqualTheModel)
{
    SKIP_WITHOUT_AVX2();
    Mismatches mismatches;
    std::mt19937_64 random(2203);
    std::vector<double> out(Batch);
    for (uint32_t done = 0; done < SeededCount; done += Batch) {
        std::vector<double> t = SeededDoubles(random, Batch, 1e3);
        std::vector<double> p = SeededDoubles(random, Batch, 50.0);
        // Negative bases would nearly all end in NaN, so the magnitudes are used; the list below
        // still holds one negative base.
        for (double& v : t)
            v = std::fabs(v);
        PowLanes(t.data(), p.data(), out.data(), Batch);
        for (uint32_t i = 0; i < Batch; ++i)
            mismatches.Check(out[i], VectorPow(t[i], p[i]), t[i], p[i]);
    }
    // In order, the pairs give 0, 1, +∞, NaN from 0 · ∞, +∞ from overflow, +0 from underflow,
    // about 9, and NaN from a negative base.
    std::vector<double> t = {0.0, 1.0, InfD, 1.0, 2.0, 0.5, 3.0, -1.0};
    std::vector<double> p = {2.0, 7.0, 2.0, InfD, 1100.0, 1100.0, 2.0, 0.5};
    PowLanes(t.data(), p.data(), out.data(), 8);
    for (size_t i = 0; i < t.size(); ++i)
        mismatches.Check(out[i], VectorPow(t[i], p[i]), t[i], p[i]);
    // An absolute check beside the comparison with the model: 1 to the power 7 has to be exactly
    // 1.
    EXPECT_EQ(out[1], 1.0);
}

TEST(VectorMathAvx2, SinCosLanesEqualTheModel)
{
    SKIP_WITHOUT_AVX2();
    Mismatches mismatches;
    std::mt19937_64 random(2204);
    std::vector<double> s, c;
    auto run = [&](std::vector<double> x) {
        x.resize((x.size() + 3) / 4 * 4, 1.0);
        s.resize(x.size());
        c.resize(x.size());
        SinCosLanes(x.data(), s.data(), c.data(), static_cast<uint32_t>(x.size()));
        for (size_t i = 0; i < x.size(); ++i) {
            SinCosDouble m = VectorSinCos(x[i]);
            mismatches.Check(s[i], m.sine, x[i]);
            mismatches.Check(c[i], m.cosine, x[i]);
        }
    };
    // The quoted list includes infinities, for which the lanes need only agree with the model.
    run(QuotedDoubles);
    // Within ±1e7 the quadrant fits 32 bits with room to spare, so these arguments exercise the
    // reduction. The random patterns bring in the overflowing ones.
    for (uint32_t done = 0; done < SeededCount; done += Batch)
        run(SeededDoubles(random, Batch, 1e7));
}

}  // namespace

// --- The 16-lane float and 8-lane double forms of the AVX-512 kernels --------------------------

namespace {

// The sanitizer build walks every eighth batch of the patterns.
#if defined(__SANITIZE_ADDRESS__)
constexpr uint32_t PatternStride = 8 * Batch;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test sits in a nested #if because a preprocessor without __has_feature could not
// parse the call in a combined condition.
constexpr uint32_t PatternStride = 8 * Batch;
#else
constexpr uint32_t PatternStride = Batch;
#endif
#else
// A stride of one batch walks all 256 batches, where the longer one leaves 32.
constexpr uint32_t PatternStride = Batch;
#endif

// Pads to whole groups of 16 (float) or 8 (double) lanes.
template <typename T>
std::vector<T> Padded(std::vector<T> x, size_t group, T fill)
{
    // Rounds up to a multiple of group and leaves a fitting length alone: 22 floats become 32 for
    // groups of 16.
    x.resize((x.size() + group - 1) / group * group, fill);
    return x;
}

class VectorMathAvx512 : public ::testing::Test {
protected:
    // A skip during SetUp keeps the test body from running, so the tests below need no check of
    // their own.
    void SetUp() override { SKIP_WITHOUT_AVX512(); }
};

TEST_F(VectorMathAvx512, FloatLanesEqualTheModel)
{
    Mismatches mismatches;
    auto run = [&](const std::vector<float>& values) {
        const std::vector<float> x = Padded(values, 16, 0.0f);
        const int n = static_cast<int>(x.size());
        std::vector<float> s(x.size()), c(x.size()), e(x.size()), l(x.size());
        // The lanes are reached through functions in avx512, since dsp/VectorMathAvx512.h may be
        // included only from AVX-512 sources and this one includes just their declarations.
        avx512::SinCosFloatLanes(x.data(), s.data(), c.data(), n);
        avx512::ExpFloatLanes(x.data(), e.data(), n);
        avx512::LogFloatLanes(x.data(), l.data(), n);
        // Runs over values and not x, so the padding lanes are computed but not compared.
        for (size_t i = 0; i < values.size(); ++i) {
            const SinCosFloat m = VectorSinCosFloat(x[i]);
            mismatches.Check(s[i], m.sine, x[i]);
            mismatches.Check(c[i], m.cosine, x[i]);
            mismatches.Check(e[i], VectorExpFloat(x[i]), x[i]);
            mismatches.Check(l[i], VectorLogFloat(x[i]), x[i]);
        }
    };
    run(QuotedFloats);
    for (uint32_t first = 0; first < PatternCount; first += PatternStride)
        run(EveryFloatPattern(first, Batch));
}

TEST_F(VectorMathAvx512, TwoArgumentFloatLanesEqualTheModel)
{
    Mismatches mismatches;
    std::vector<float> out(Batch);
    for (uint32_t first = 0; first < PatternCount; first += PatternStride) {
        const std::vector<float> y = EveryFloatPattern(first, Batch);
        std::vector<float> x(Batch);
        for (uint32_t k = 0; k < Batch; ++k)
            x[k] = FloatFromBits(BitsOf(y[k]) * 0x9E3779B1u);
        avx512::Atan2FloatLanes(y.data(), x.data(), out.data(), static_cast<int>(Batch));
        for (uint32_t k = 0; k < Batch; ++k)
            mismatches.Check(out[k], VectorAtan2Float(y[k], x[k]), y[k], x[k]);
        // The scrambled patterns serve as bases and the ordered ones as exponents, the reverse of
        // their places in the arctangent call.
        avx512::PowFloatLanes(x.data(), y.data(), out.data(), static_cast<int>(Batch));
        for (uint32_t k = 0; k < Batch; ++k)
            mismatches.Check(out[k], VectorPowFloat(x[k], y[k]), x[k], y[k]);
    }
    std::vector<float> y, x;
    for (float a : QuotedFloats)
        for (float b : QuotedFloats) {
            y.push_back(a);
            x.push_back(b);
        }
    // The 484 pairs become 496, and both lists must be padded alike because one length drives the
    // call.
    y = Padded(y, 16, 1.0f);
    x = Padded(x, 16, 1.0f);
    out.resize(y.size());
    avx512::Atan2FloatLanes(y.data(), x.data(), out.data(), static_cast<int>(y.size()));
    for (size_t k = 0; k < y.size(); ++k)
        mismatches.Check(out[k], VectorAtan2Float(y[k], x[k]), y[k], x[k]);
}

TEST_F(VectorMathAvx512, DoubleLanesEqualTheModel)
{
    Mismatches mismatches;
    std::mt19937_64 random(2311);
    // Both lists need the same length, as n is taken from the first and also used to read the
    // powers.
    auto run = [&](const std::vector<double>& values, const std::vector<double>& powers) {
        const std::vector<double> x = Padded(values, 8, 1.0), p = Padded(powers, 8, 1.0);
        const int n = static_cast<int>(x.size());
        std::vector<double> l(x.size()), e(x.size()), w(x.size()), s(x.size()), c(x.size()), a(x.size());
        // The powers use magnitudes as bases, while the other functions get the signed values.
        for (size_t i = 0; i < x.size(); ++i)
            a[i] = std::fabs(x[i]);
        avx512::LogDoubleLanes(x.data(), l.data(), n);
        avx512::ExpDoubleLanes(x.data(), e.data(), n);
        avx512::PowDoubleLanes(a.data(), p.data(), w.data(), n);
        avx512::SinCosDoubleLanes(x.data(), s.data(), c.data(), n);
        for (size_t i = 0; i < values.size(); ++i) {
            mismatches.Check(l[i], VectorLog(x[i]), x[i]);
            mismatches.Check(e[i], VectorExp(x[i]), x[i]);
            mismatches.Check(w[i], VectorPow(a[i], p[i]), a[i], p[i]);
            const SinCosDouble m = VectorSinCos(x[i]);
            mismatches.Check(s[i], m.sine, x[i]);
            mismatches.Check(c[i], m.cosine, x[i]);
        }
    };
    std::vector<double> quoted = QuotedDoubles;
    // Adds the edges of the double range: the smallest normal number, a large power of two, and
    // two subnormals that the logarithm has to treat as zero. With both signs this brings the list
    // to 28, padded to 32.
    for (double v : {708.39, 709.0, 0x1p-1022, 0x1p1022, 0x1p-1074, 0x1.8p-1060})
        for (double s : {v, -v})
            quoted.push_back(s);
    // The fixed exponent 2.5 keeps the powers simple while the bases run through the special
    // values.
    run(quoted, std::vector<double>(quoted.size(), 2.5));
    // At the full stride the batches alternate between ±1e7, which suits the sine and cosine, and
    // ±800, which straddles the exponential's limit.
    for (uint32_t done = 0; done < SeededCount; done += PatternStride)
        run(SeededDoubles(random, Batch, (done >> 16) % 2 ? 800.0 : 1e7), SeededDoubles(random, Batch, 50.0));
}

// The values that the lane functions' descriptions quote, through the 16- and 8-lane forms.
TEST_F(VectorMathAvx512, QuotedValues)
{
    // Nine chosen inputs, filled up with 1.0 to one register. The checks below refer to them by
    // index.
    std::vector<float> x = Padded<float>({8.0f, 1.0f, -87.0f, 2.0f, -1.0f, 3.1415927f, 0.5f, 3.0f, 100.0f}, 16, 1.0f);
    std::vector<float> l(16), e(16), s(16), c(16);
    avx512::LogFloatLanes(x.data(), l.data(), 16);
    avx512::ExpFloatLanes(x.data(), e.data(), 16);
    avx512::SinCosFloatLanes(x.data(), s.data(), c.data(), 16);
    // For 8 the mantissa is 0.5 and the exponent 3, so f is 0 and the result is 3 · ln 2 with no
    // contribution from the polynomial.
    EXPECT_EQ(BitsOf(l[0]), 0x40051592u);
    EXPECT_EQ(BitsOf(e[1]), 0x402DF854u);
    // Close to the lower limit: n is −126, so the scale has exponent field 1, and the result is
    // still a normal number.
    EXPECT_EQ(BitsOf(e[2]), 0x00B33687u);
    EXPECT_EQ(BitsOf(l[3]), 0x3F317218u);
    EXPECT_EQ(BitsOf(l[4]), 0x7FC00101u);
    EXPECT_EQ(s[5], -8.742278e-8f);
    for (int i : {1, 6, 7, 8})  // sin 1, 0.5, 3, 100 within 3 ulps of the run-time
        EXPECT_NEAR(s[i], std::sin(static_cast<double>(x[i])), 3 * std::ldexp(1.0, -24)) << x[i];
    // The first five entries matter; the zeros only fill the register.
    std::vector<double> d = {-2.0, 2.0, 0.5, 0.0, 1.0, 0, 0, 0}, ld(8);
    avx512::LogDoubleLanes(d.data(), ld.data(), 8);
    EXPECT_EQ(BitsOf(ld[0]), 0x7FF8000000000101ull);
    EXPECT_NEAR(ld[1], std::log(2.0), 0x1p-52);
    // 2 and 0.5 both have mantissa 1, so s is 0 and the results are n · ln 2 with n = 1 and n =
    // −1. The two can therefore differ in nothing but the sign.
    EXPECT_EQ(ld[2], -ld[1]);
    EXPECT_EQ(ld[3], -InfD);
    EXPECT_EQ(BitsOf(ld[4]), 0u);
}

}  // namespace
