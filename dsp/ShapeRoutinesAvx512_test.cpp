#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "dsp/Avx512Routines.h"
#include "dsp/KernelSelectTestHelpers.h"
#include "dsp/ShapeKernelsTestHelpers.h"
#include "dsp/VectorMath.h"
#include "testsupport/GuardedArray.h"

// The AVX-512 block loops and whole-array loops of the shape kernels: which elements each
// computes from its progress index, where it leaves the index, which modulation value each
// element takes, and the values, against the AVX2 model of dsp/ShapeKernelsTestHelpers.h.

namespace {

using oscmodel::Form;
using shapemodel::Shape;
using testsupport::GuardedArray;
using vectormath::BitsOf;
using vectormath::FloatFromBits;

using BlockLoop = void (*)(float*, const float*, const float*, int, int, int*, int);

// A value that no loop writes.
const float Untouched = FloatFromBits(0x7F812345u);

bool SameValue(float a, float b)
{
    return BitsOf(a) == BitsOf(b) || (std::isnan(a) && std::isnan(b));
}

std::vector<float> Uniform(int n, unsigned seed, float low = 0.0f, float high = 1.0f)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(low, high);
    std::vector<float> values(n);
    for (float& v : values)
        v = uniform(random);
    return values;
}

struct Loop {
    const char* name;
    BlockLoop fn;
    Shape shape;
    bool readsOut;  // combines or shapes out (else writes in's warped phase)
};

const Loop Loops[] = {
    {"PhaseOffsetBlocks", &avx512::PhaseOffsetBlocks, Shape::Offset, false},
    {"ReversedBlendBlocks", &avx512::ReversedBlendBlocks, Shape::MirrorCrossfade, true},
    {"ReversedRingBlocks", &avx512::ReversedRingBlocks, Shape::MirrorProduct, true},
    {"SignedPowerCurveBlocks", &avx512::SignedPowerCurveBlocks, Shape::PowerCurve, true},
};

// The value of an element in a block (the AVX2 groups' formula), from out's value before, the
// element of in and the modulation value.
float BlockValue(const Loop& loop, float before, float x, float m)
{
    if (!loop.readsOut)
        return shapemodel::Warp(loop.shape, Form::Avx2, true, x, m);
    return shapemodel::Shaping(loop.shape, Form::Avx2, true, before, x, 0.0f, m);
}

// Every loop from progress 0 and 5, with start 0 and 261, over end − progress from 0 to 48 and
// shifts 0, 8, 30 and 32 (as 0): the elements from the progress index up to the last whole block
// of 4 take the block formula with modulation[(start + i) >> shift], every other element keeps
// its sentinel, the index moves past the last block (it stays below 4 elements), and nothing
// past end is read or written (out and in end at a guard page, the modulation array holds
// exactly the values that the elements select).
TEST(ShapeRoutinesAvx512, BlockLoopsComputeWholeBlocksFromTheirProgress)
{
    SKIP_WITHOUT_AVX512();
    for (const Loop& loop : Loops) {
        for (int remaining : {0, 3, 4, 7, 8, 12, 16, 19, 23, 31, 48}) {
            for (int progress : {0, 5}) {
                for (int start : {0, 261}) {
                    for (int shift : {0, 8, 30, 32}) {
                        const int end = progress + remaining;
                        const int s = shift & 31;
                        const int modulationCount = ((start + (end > 0 ? end - 1 : 0)) >> s) + 1;
                        const std::vector<float> modulation = Uniform(modulationCount, 17 + end);
                        const std::vector<float> in = Uniform(end, 3 + end),
                                                 before = Uniform(end, 5 + end, -1.0f, 1.0f);
                        const GuardedArray<float> guardedIn(in, testsupport::Placement::Back);
                        const GuardedArray<float> guardedModulation(modulation, testsupport::Placement::Back);
                        GuardedArray<float> out(loop.readsOut ? before : std::vector<float>(end, Untouched),
                                                testsupport::Placement::Back);
                        int index = progress;
                        loop.fn(out.data(), guardedIn.data(), guardedModulation.data(), start, shift, &index, end);
                        const int written = remaining < 4 ? 0 : remaining - remaining % 4;
                        EXPECT_EQ(index, progress + written) << loop.name << " remaining " << remaining;
                        for (int i = 0; i < end; ++i) {
                            const float old = loop.readsOut ? before[i] : Untouched;
                            const bool inBlock = i >= progress && i < progress + written;
                            const float expected =
                                inBlock ? BlockValue(loop, before[i], in[i], modulation[(start + i) >> s]) : old;
                            ASSERT_TRUE(SameValue(out.data()[i], expected))
                                << loop.name << " remaining " << remaining << " progress " << progress << " start "
                                << start << " shift " << shift << " element " << i;
                        }
                    }
                }
            }
        }
    }
}

// With in = 0 and modulation[k] = k the offset loop writes the index that each element read:
// (start + i) >> shift with the low 5 bits of the shift (32, 37 and −1 act as 0, 5 and 31).
TEST(ShapeRoutinesAvx512, ElementsReadTheModulationOfTheirIndexInTheCall)
{
    SKIP_WITHOUT_AVX512();
    const int end = 44, start = 256;  // 39 from progress 5: blocks of 16, 16 and 4
    std::vector<float> modulation(start + end);
    for (size_t k = 0; k < modulation.size(); ++k)
        modulation[k] = static_cast<float>(k);
    const std::vector<float> in(end, 0.0f);
    for (int shift : {0, 2, 8, 30, 32, 37, -1}) {
        std::vector<float> out(end, Untouched);
        int progress = 5;
        avx512::PhaseOffsetBlocks(out.data(), in.data(), modulation.data(), start, shift, &progress, end);
        EXPECT_EQ(progress, 41);
        for (int i = 5; i < 41; ++i)
            EXPECT_EQ(out[i], static_cast<float>((start + i) >> (shift & 31))) << "shift " << shift << " element " << i;
        EXPECT_TRUE(SameValue(out[41], Untouched));
    }
}

// The whole-array loop: blocks of 16, 8 and 4 by the lane formula, the last count mod 4 by
// powf, each element with its own modulation value; nothing past count touched.
TEST(ShapeRoutinesAvx512, SignedPowerCurveArrayComputesEveryElement)
{
    SKIP_WITHOUT_AVX512();
    for (int count : {0, 3, 19, 20, 21, 31}) {
        const std::vector<float> before = Uniform(count, 7, -1.0f, 1.0f), modulation = Uniform(count, 8);
        const GuardedArray<float> guardedModulation(modulation, testsupport::Placement::Back);
        GuardedArray<float> out(before, testsupport::Placement::Back);
        avx512::SignedPowerCurveArray(out.data(), nullptr, guardedModulation.data(), count);
        const int blockEnd = count - count % 4;
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(SameValue(out.data()[i], shapemodel::Shaping(Shape::PowerCurve, Form::Avx2, i < blockEnd,
                                                                     before[i], 0.0f, 0.0f, modulation[i])))
                << "count " << count << " element " << i;
    }
    GuardedArray<float> none(0);
    avx512::SignedPowerCurveArray(none.Inaccessible(), nullptr, none.Inaccessible(), -1);
}

// The loops' values at their edges, the same in every stage: 31 equal elements give blocks of
// 16, 8 and 4 and, for the whole-array loop, three elements by powf.
TEST(ShapeRoutinesAvx512, LoopsKeepTheirEdgeValues)
{
    SKIP_WITHOUT_AVX512();
    constexpr float Inf = std::numeric_limits<float>::infinity();
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        BlockLoop fn;  // nullptr: SignedPowerCurveArray
        float a, b, v;
        float expected, tolerance;
    };
    const Case cases[] = {
        {&avx512::ReversedBlendBlocks, 0.25f, 0.75f, 0.0f, 0.25f, 0.0f},
        {&avx512::ReversedBlendBlocks, 0.25f, 0.75f, 0.5f, 0.5f, 0.0f},
        {&avx512::ReversedBlendBlocks, 0.25f, 0.75f, 1.0f, 0.75f, 0.0f},
        {&avx512::ReversedRingBlocks, 0.5f, -0.5f, 0.0f, 0.5f, 0.0f},
        {&avx512::ReversedRingBlocks, 0.5f, -0.5f, 1.0f, -0.25f, 0.0f},
        {&avx512::ReversedRingBlocks, 0.5f, -0.5f, 0.5f, 0.125f, 0.0f},
        {&avx512::PhaseOffsetBlocks, 0.0f, 0.9f, 0.25f, 1.15f, 0.0f},  // not wrapped
        {nullptr, 0.5f, 0.0f, 0.5f, 0.5f, 0.0f},                       // exponent 1
        {nullptr, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f},
        {nullptr, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f},
        {nullptr, -1.0f, 0.0f, 0.3f, -1.0f, 0.0f},
        {nullptr, -1.0f, 0.0f, 1.0f, -1.0f, 0.0f},
        {nullptr, 0.0f, 0.0f, 0.8f, 0.0f, 0.0f},
        {nullptr, 0.5f, 0.0f, 1.0f, 9.536743e-7f, 1.2e-13f},  // 2^-20, within an ulp
        {nullptr, -0.5f, 0.0f, 1.0f, -9.536743e-7f, 1.2e-13f},
        {nullptr, -0.5f, 0.0f, 0.0f, -0.965936f, 1e-6f},  // −0.5^(1/20)
        {nullptr, Inf, 0.0f, 0.7f, Inf, 0.0f},
        {nullptr, -Inf, 0.0f, 0.7f, -Inf, 0.0f},
        {nullptr, NaN, 0.0f, 0.7f, NaN, 0.0f},
        {nullptr, 0.5f, 0.0f, NaN, NaN, 0.0f},
    };
    const int count = 31;
    for (const Case& c : cases) {
        std::vector<float> out(count, c.a);
        const std::vector<float> in(count, c.b), modulation(count, c.v);
        int progress = 0;
        if (c.fn)
            c.fn(out.data(), in.data(), modulation.data(), 0, 0, &progress, count);
        else
            avx512::SignedPowerCurveArray(out.data(), in.data(), modulation.data(), count);
        const int computed = c.fn ? 28 : count;
        EXPECT_EQ(progress, c.fn ? 28 : 0);
        for (int i = 0; i < computed; ++i) {
            if (std::isnan(c.expected))
                EXPECT_TRUE(std::isnan(out[i])) << c.a << " " << c.v << " element " << i;
            else if (c.tolerance == 0.0f)
                EXPECT_TRUE(SameValue(out[i], c.expected)) << c.a << " " << c.v << " element " << i << ": " << out[i];
            else
                EXPECT_NEAR(out[i], c.expected, c.tolerance) << c.a << " " << c.v << " element " << i;
        }
    }
    // Zeros of either sign give +0 in the lanes.
    std::vector<float> zeros(16, -0.0f);
    const std::vector<float> modulation(16, 0.3f);
    int progress = 0;
    avx512::SignedPowerCurveBlocks(zeros.data(), nullptr, modulation.data(), 0, 0, &progress, 16);
    for (float z : zeros)
        EXPECT_TRUE(SameValue(z, 0.0f));
}

}  // namespace
