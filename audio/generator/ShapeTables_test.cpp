/*
 * Checks the shared shape and step tables against independently written formulas, then the pool of
 * FFT work buffers. The formulas run in double and are rounded to float at the same points as the
 * tables, so most comparisons can ask for equality rather than closeness. Basic and StepValue give
 * one sample from its index; the noise of shape 14 depends on the sample before it and is
 * therefore computed inside the test loop. Mirrored step tables are compared with their stored
 * partner, read backwards. The tables are process-wide, so a test that writes to them has to put
 * the old value back.
 */
#include "audio/generator/ShapeTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

#include "audio/generator/YSignalGenerator.h"

namespace {

constexpr double kPi = std::numbers::pi;

// The formula of each table, written out sample by sample, in double, then stored as float.
using Formula = std::function<float(int32_t)>;

// Builds a full period from a quarter given as v(1) to v(2048): up, mirrored down, then the same
// negated. Sample 4095 gives v(1), 4097 gives -v(1) and 6144 gives -v(2048). Samples 0 and 4096
// are set to an exact 0 without calling v, because sin(pi) in double is not quite 0.
float Bump(int32_t i, const std::function<double(double)>& v)
{
    if (i == 0 || i == 4096)
        return 0;
    if (i < 4096) {
        const int32_t k = i <= 2048 ? i : 4096 - i;
        return float(v(k));
    }
    const int32_t j = i - 4096;
    const int32_t k = j <= 2048 ? j : 4096 - j;
    return -float(v(k));
}

double S(double k)
{
    return std::sin(k * kPi / 4096);
}

float Harmonics6(int32_t i)
{
    const double x = i;
    return float(0.5 * std::sin(2 * x * kPi / 8192) + 0.3 * std::sin(4 * x * kPi / 8192) +
                 0.1 * std::sin(8 * x * kPi / 8192));
}

float Basic(int32_t shape, int32_t i)
{
    const double x = i;
    switch (shape) {
    case 0: return Bump(i, [](double k) { return std::pow(k / 2048, 4); });
    case 1: return Bump(i, [](double k) { return k / 2048; });
    case 2: return Bump(i, [](double k) { return std::pow(S(k), 8); });
    case 3: return Bump(i, [](double k) { return std::pow(S(k), 4); });
    case 4: return Bump(i, [](double k) { return S(k) * S(k); });
    case 5: return Bump(i, [](double k) { return S(k); });
    case 6: return Harmonics6(i);
    case 7:
        // The two extra partials are added to the sum already rounded to float; adding them in
        // double before rounding could change the last bit.
        return float(double(Harmonics6(i)) + 0.05 * std::sin(16 * x * kPi / 8192) +
                     0.02 * std::sin(32 * x * kPi / 8192));
    case 8: {
        float v = float(0.3 * std::sin(2 * x * kPi / 8192) + 0.2 * std::sin(2.2 * x * kPi / 8192) +
                        0.2 * std::sin(2.4 * x * kPi / 8192) + 0.2 * std::sin(2.6 * x * kPi / 8192) +
                        0.1 * std::sin(2.8 * x * kPi / 8192));
        // The partials above the first do not complete whole cycles, so the period's ends would
        // not meet. The first and last 1024 samples are faded: k is 0 at samples 0 and 8191, and
        // 1023 (factor 1) at 1023 and 7168.
        const int32_t k = i < 1024 ? i : (i >= 8192 - 1024 ? 8191 - i : -1);
        if (k >= 0)
            v *= float(double(k) / 1023);
        return v;
    }
    case 9: return Bump(i, [](double k) { return std::sqrt(S(k)); });
    case 10: return Bump(i, [](double k) { return std::pow(S(k), 0.2); });
    case 11:
        // The edges are ramps of 16 samples instead of jumps: 0 to 1 over samples 0 to 15, and 1
        // to 0 over 4080 to 4095. The negative half starts and ends on -0, which the bitwise
        // comparison tells apart from +0.
        if (i < 16)
            return float(x / 15);
        if (i >= 4080 && i < 4096)
            return float(double(15 - (i - 4080)) / 15);
        if (i >= 4096 && i < 4112)
            return float(-double(i - 4096) / 15);
        if (i >= 8176)
            return float(-double(15 - (i - 8176)) / 15);
        return i < 4096 ? 1.0f : -1.0f;
    case 12: return std::min(1.0f, std::max(-1.0f, float(2 - x / 2048)));
    case 13: return float(1 - x / 4096);
    case 15: {
        // The product wraps modulo 2^32 in unsigned arithmetic. The remainder 0 to 999999 then
        // maps to -1 up to just below 1.
        const uint32_t h = (uint32_t(i) * 1111917978u) ^ 0xCCDD1122u;
        return float(double(h % 1000000u) * 0.000002 - 1);
    }
    }
    return 0;
}

double Frac(double y)
{
    return y - std::floor(y);
}

double StepValue(int32_t shape, int32_t k)
{
    const double x = k / 1023.0;
    const double kk = k;
    switch (shape) {
    case 0: return 1;
    case 1: return x;
    case 3: return x * x;
    case 5: return x * x * x * x;
    case 7: return std::sqrt(x);
    case 9: return std::pow(x, 0.25);
    case 11: return 0.5 * std::sin(kk * kPi / 1023 - kPi / 2) + 0.5;
    case 13: return std::pow(0.5 * std::cos(kk * kPi / 1023 - kPi / 2) + 0.5, 8);
    case 15: return k <= 511 ? 0 : 1;
    case 17: return 1 - std::fabs(2 * x - 1);
    // The inner cast takes the complement of the stored float of shape 17, not of its double
    // value.
    case 18: return 1 - double(float(1 - std::fabs(2 * x - 1)));
    case 19: return 0.5 * std::sin(2 * kk * kPi / 1023 - kPi / 2) + 0.5;
    case 20: return 1 - double(float(0.5 * std::sin(2 * kk * kPi / 1023 - kPi / 2) + 0.5));
    }
    if (shape >= 21 && shape <= 28) {
        const double e = shape <= 24 ? 1.6 : 0.625;
        // Shapes 21 to 24 and 25 to 28 repeat the ramp m = 1 to 4 times. For m above 1 the last
        // sample has x = 1, so Frac(m) is 0 and the table ends on 0, whereas m = 1 ends on 1.
        const int32_t m = (shape - 21) % 4 + 1;
        return m == 1 ? std::pow(x, e) : std::pow(Frac(m * x), e) * (0.8 + 0.2 * x);
    }
    return -1;
}

// The partner that a reversed table mirrors; -1 for the tables with a formula of their own.
int32_t MirrorOf(int32_t shape)
{
    if ((shape >= 2 && shape <= 16 && shape % 2 == 0))
        return shape - 1;
    if (shape >= 29)
        return shape - 8;
    return -1;
}

}  // namespace

TEST(ShapeTables, EveryTableEqualsItsFormulaBitForBit)
{
    BuildShapeTables();
    ASSERT_TRUE(ShapeTablesBuilt.load());
    EXPECT_EQ(ShapeTriangle, 1);
    EXPECT_EQ(ShapeSine, 5);
    EXPECT_EQ(ShapeRectangle, 11);
    EXPECT_EQ(ShapeSaw, 13);
    for (int32_t shape = 0; shape < BasicShapeCount; ++shape) {
        SCOPED_TRACE(shape);
        int32_t mismatches = 0;
        uint32_t noise = 0;
        for (int32_t i = 0; i < ShapeLength; ++i) {
            float expected = Basic(shape, i);
            if (shape == 14) {
                // The state carries over from sample to sample, so the loop must start at 0 and
                // skip none. The first state is 2531011, its upper bits give 38, and 38 * 2 /
                // 32767 - 1 is about -0.99768.
                noise = noise * 214013u + 2531011u;
                const uint32_t r = (noise >> 16) & 0x7FFF;
                expected = float(double(r == 32767 ? 0 : r) * (2.0 / 32767) - 1);
            }
            // Comparing bytes also catches a zero of the wrong sign, which a float comparison
            // would accept.
            mismatches += std::memcmp(&ShapeTables[shape][i], &expected, sizeof expected) != 0;
        }
        EXPECT_EQ(mismatches, 0);
    }
    for (int32_t shape = 0; shape < StepShapeCount; ++shape) {
        SCOPED_TRACE(shape);
        const int32_t partner = MirrorOf(shape);
        int32_t mismatches = 0;
        for (int32_t k = 0; k < StepShapeLength; ++k) {
            const float expected = partner >= 0 ? StepShapeTables[partner][1023 - k] : float(StepValue(shape, k));
            mismatches += StepShapeTables[shape][k] != expected;
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(ShapeTables, ThePartsNamedValues)
{
    BuildShapeTables();
    EXPECT_EQ(ShapeTables[5][2048], 1.0f);
    EXPECT_EQ(ShapeTables[5][6144], -1.0f);
    EXPECT_EQ(ShapeTables[5][0], 0.0f);
    EXPECT_EQ(ShapeTables[5][4096], 0.0f);
    EXPECT_EQ(ShapeTables[10][1], float(std::pow(std::sin(kPi / 4096), 0.2)));
    EXPECT_NEAR(ShapeTables[14][0], -0.9976806, 5e-8);
    EXPECT_NEAR(ShapeTables[14][1], -0.5288553, 5e-8);
    EXPECT_NEAR(ShapeTables[14][2], 0.2963042, 5e-8);
    EXPECT_NEAR(ShapeTables[15][0], -0.920188, 1e-7);
    EXPECT_EQ(PlainRectangleTable[4095], 1.0f);
    EXPECT_EQ(PlainRectangleTable[4096], -1.0f);
    // Shape 14 is shape 13 reversed, and 13 is symmetric about its centre, so the two must be
    // identical.
    EXPECT_EQ(std::memcmp(StepShapeTables[13], StepShapeTables[14], sizeof(float) * StepShapeLength), 0);
    EXPECT_EQ(StepShapeTables[15][511], 0.0f);
    EXPECT_EQ(StepShapeTables[15][512], 1.0f);
    for (int32_t shape = 0; shape < BasicShapeCount; ++shape)
        for (int32_t i = 0; i < ShapeLength; ++i)
            ASSERT_TRUE(ShapeTables[shape][i] >= -1 && ShapeTables[shape][i] <= 1) << shape << " " << i;
}

TEST(ShapeTables, ASecondGeneratorDoesNotRebuild)
{
    YSignalGenerator first;
    const float before = ShapeTables[5][100];
    ShapeTables[5][100] = 0.25f;  // a rebuild would restore it
    {
        YSignalGenerator second;
        EXPECT_EQ(ShapeTables[5][100], 0.25f);
        EXPECT_EQ(ShapeSine, 5);
    }
    // Left at 0.25, this sample would spoil other tests in the same process that read the sine
    // table.
    ShapeTables[5][100] = before;
}

TEST(ShapeTables, PooledWorkBuffersServeConcurrentTransforms)
{
    BuildShapeTables();
    FFTWorkBuffer* a = FFTWorkBufferPool::Take();
    FFTWorkBuffer* b = FFTWorkBufferPool::Take();
    EXPECT_NE(a, b);
    // Return clears the pointer it is given, so the address is remembered here for the comparison
    // below.
    FFTWorkBuffer* kept = a;
    FFTWorkBufferPool::Return(a);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(FFTWorkBufferPool::Take(), kept);  // the free stack hands it out again
    FFTWorkBufferPool::Return(kept);
    FFTWorkBufferPool::Return(b);

    // Forward then inverse gives the signal back.
    float data[ShapeLength];
    std::memcpy(data, ShapeTables[6], sizeof data);
    // The forward transform is unscaled and the inverse divides by 8192, so the pair has a gain of
    // 1.
    GeneratorForward(data);
    GeneratorInverse(data);
    for (int32_t i = 0; i < ShapeLength; i += 97)
        EXPECT_NEAR(data[i], ShapeTables[6][i], 1e-6);
}
