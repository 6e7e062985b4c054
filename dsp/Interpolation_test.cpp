#include "dsp/Interpolation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "dsp/InterpolationTestHelpers.h"
#include "dsp/KernelSelectTestHelpers.h"
#include "testsupport/GuardedArray.h"

// Counts the allocations of the whole test program while a test arms the counter, so a kernel
// that takes heap memory is caught however it asks for it. The replacements pair malloc with
// free, which g++ cannot see through once it inlines them into the containers below.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
std::atomic<bool> CountingAllocations{false};
std::atomic<long> AllocationCount{0};
}  // namespace

void* operator new(std::size_t size)
{
    if (CountingAllocations.load(std::memory_order_relaxed))
        AllocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

using namespace interpolationmodel;

constexpr int64_t Int64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t Int64Min = std::numeric_limits<int64_t>::min();

// ---------------------------------------------------------------------------------------------
// FillPositionList

struct PositionCase {
    const char* name;
    int capacity;
    int64_t start, step, limit;
    std::vector<int64_t> written;
    int count;
    int64_t result;
};

TEST(FillPositionList, Cases)
{
    const PositionCase cases[] = {
        {"stops after the limit", 10, 0, 1, 2, {0, 1, 2}, 2, 3},
        {"start beyond the limit", 10, 5, 1, 2, {5}, 0, 6},
        {"capacity 0", 0, 7, 1, 100, {}, 0, 7},
        {"negative capacity", -3, 7, 1, 100, {}, -3, 7},
        {"runs through", 4, 0, 2, 100, {0, 2, 4, 6}, 4, 8},
        {"successor exactly at the limit", 3, 0, 1, 3, {0, 1, 2}, 3, 3},
        {"step 0", 5, 4, 0, 4, {4, 4, 4, 4, 4}, 5, 4},
        {"saturates at INT64_MAX", 10, Int64Max - 1, 5, 1000, {Int64Max - 1}, 0, Int64Max},
        {"INT64_MAX - 1 under any lower limit", 10, Int64Max - 1, 5, Int64Max - 1, {Int64Max - 1}, 0, Int64Max},
        {"saturates at INT64_MIN",
         4,
         Int64Min + 3,
         -2,
         0,
         {Int64Min + 3, Int64Min + 1, Int64Min, Int64Min},
         4,
         Int64Min},
        {"huge negative step", 3, 0, Int64Min, 0, {0, Int64Min, Int64Min}, 3, Int64Min},
    };
    for (const PositionCase& c : cases) {
        std::vector<int64_t> positions(12, -42);
        int count = -99;
        const int64_t result = FillPositionList(positions.data(), c.capacity, c.start, c.step, c.limit, &count);
        EXPECT_EQ(count, c.count) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        for (size_t i = 0; i < positions.size(); ++i)
            EXPECT_EQ(positions[i], i < c.written.size() ? c.written[i] : -42) << c.name << " entry " << i;
    }
}

// ---------------------------------------------------------------------------------------------
// CubicInterpolateBuffer: models of the two forms

using Interpolator = void (*)(float*, int, const float*, int, double, double);

using testsupport::GuardedArray;
using testsupport::Placement;

// A source of srcCount samples with its guard samples: readable exactly from src[-1] to
// src[srcCount + 2], against an inaccessible page on one side (Front: before src[-1]; Back:
// after src[srcCount + 2]), so a read outside faults at once.
struct Source {
    std::unique_ptr<GuardedArray<float>> storage;
    float* src;
    int count;

    explicit Source(int srcCount, Placement placement = Placement::Back)
        : storage(std::make_unique<GuardedArray<float>>(srcCount + 4, placement)), src(storage->data() + 1),
          count(srcCount)
    {
    }
    float& operator[](int i) { return src[i]; }
};

Source Ramp(int srcCount, Placement placement = Placement::Back)
{
    Source s(srcCount, placement);
    for (int i = -1; i <= srcCount + 2; ++i)
        s[i] = static_cast<float>(i * i) * 0.25f - static_cast<float>(i);
    return s;
}

// Runs the form into an output that lies against an inaccessible page on both sides in turn
// (a 64-byte start and a start one element further, then an end at the page's end); returns
// the output of the last run after checking that all three agree.
std::vector<float> RunForm(Interpolator form, int outCount, const Source& s, double start, double step)
{
    if (outCount <= 0) {
        GuardedArray<float> nothing(1);
        form(nothing.Inaccessible(), outCount, s.src, s.count, start, step);
        return {};
    }
    std::vector<float> result;
    for (Placement placement : {Placement::Front, Placement::FrontPlusOne, Placement::Back}) {
        GuardedArray<float> out(static_cast<size_t>(outCount), placement);
        form(out.data(), outCount, s.src, s.count, start, step);
        std::vector<float> values = out.ToVector();
        if (!result.empty()) {
            for (size_t i = 0; i < values.size(); ++i)
                EXPECT_TRUE(SameFloat(values[i], result[i])) << "placement changes element " << i;
        }
        result = std::move(values);
    }
    return result;
}

struct FormCase {
    const char* name;
    Form form;
    Interpolator function;
};

class CubicInterpolate : public ::testing::TestWithParam<FormCase> {
protected:
    void SetUp() override
    {
        if (GetParam().form == Form::Avx2)
            SKIP_WITHOUT_AVX2();
        if (GetParam().form == Form::Avx512)
            SKIP_WITHOUT_AVX512();
    }
    Interpolator Kernel() const { return GetParam().function; }
    void ExpectModel(int outCount, const Source& s, double start, double step)
    {
        const std::vector<float> got = RunForm(Kernel(), outCount, s, start, step);
        const std::vector<float> want = Model(GetParam().form, outCount, s.src, s.count, start, step);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_TRUE(SameFloat(got[i], want[i]))
                << "element " << i << " of " << outCount << ": " << got[i] << " instead of " << want[i] << " (start "
                << start << ", step " << step << ", srcCount " << s.count << ")";
    }
};

INSTANTIATE_TEST_SUITE_P(Forms, CubicInterpolate,
                         ::testing::Values(FormCase{"Baseline", Form::Baseline, &CubicInterpolateBufferBaseline},
                                           FormCase{"Avx2", Form::Avx2, &CubicInterpolateBufferAvx2},
                                           FormCase{"Avx512", Form::Avx512,
                                                    kernelselecttest::ChosenAt<9>(CubicInterpolateBufferForms,
                                                                                  CubicInterpolateBufferRow)}),
                         [](const auto& info) { return info.param.name; });

TEST_P(CubicInterpolate, CountZeroOrLessTouchesNothing)
{
    GuardedArray<float> nothing(1);
    for (int count : {0, -1, -5})
        Kernel()(nothing.Inaccessible(), count, nothing.Inaccessible(), 10, 0, 1);
}

TEST_P(CubicInterpolate, WholeStepsGiveTheSourceSamples)
{
    const Source s = Ramp(40);
    for (double start : {0.0, 2.0}) {
        const std::vector<float> out = RunForm(Kernel(), 45, s, start, 1);
        for (int j = 0; j < 45; ++j) {
            const int k = static_cast<int>(start) + j;
            EXPECT_EQ(out[j], k <= 40 ? s.src[k] : 0.0f) << "start " << start << " element " << j;
        }
    }
}

TEST_P(CubicInterpolate, HalfStepsAlternateSamplesAndMidpoints)
{
    Source s(20);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-1, 1);
    for (int i = -1; i <= 22; ++i)
        s[i] = value(random);
    const std::vector<float> out = RunForm(Kernel(), 30, s, 0, 0.5);
    for (int j = 0; j < 30; ++j) {
        const int k = j / 2;
        if (j % 2 == 0) {
            EXPECT_EQ(out[j], s.src[k]) << j;
        } else {
            const float mid = (-s.src[k - 1] + 9 * s.src[k] + 9 * s.src[k + 1] - s.src[k + 2]) / 16;
            EXPECT_NEAR(out[j], mid, 1e-6) << j;
        }
    }
    ExpectModel(30, s, 0, 0.5);
}

TEST_P(CubicInterpolate, PositionsPastTheSourceGiveZeros)
{
    const Source s = Ramp(10);
    // 8.5 and 9.5 interpolated, then zeros.
    std::vector<float> out = RunForm(Kernel(), 4, s, 8.5, 1);
    EXPECT_NE(out[0], 0.0f);
    EXPECT_NE(out[1], 0.0f);
    EXPECT_EQ(out[2], 0.0f);
    EXPECT_EQ(out[3], 0.0f);
    ExpectModel(4, s, 8.5, 1);
    // 9.75, 9.875 and 10 (exactly at the limit) interpolated, then zeros.
    out = RunForm(Kernel(), 6, s, 9.75, 0.125);
    EXPECT_EQ(out[2], s.src[10]);
    EXPECT_EQ(out[3], 0.0f);
    EXPECT_EQ(out[4], 0.0f);
    EXPECT_EQ(out[5], 0.0f);
    ExpectModel(6, s, 9.75, 0.125);
    // A start beyond the source gives zeros only.
    out = RunForm(Kernel(), 9, s, 10.5, 1);
    EXPECT_EQ(out, std::vector<float>(9, 0.0f));
}

// Negative positions give 0 and read nothing before src[-1]; the source below is readable only
// from src[-1] to src[12].
TEST_P(CubicInterpolate, NegativePositionsGiveZeros)
{
    const Source s = Ramp(10, Placement::Front);
    std::vector<float> out = RunForm(Kernel(), 6, s, -2.5, 1);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[2], 0.0f);
    const std::vector<float> from = RunForm(Kernel(), 3, s, 0.5, 1);
    const std::vector<float> fromModel = Model(GetParam().form, 6, s.src, 10, -2.5, 1);
    for (int j = 3; j < 6; ++j) {
        EXPECT_TRUE(SameFloat(out[j], fromModel[j])) << j;
        EXPECT_NEAR(out[j], from[j - 3], 1e-5) << j;
    }
    EXPECT_NE(out[3], 0.0f);

    out = RunForm(Kernel(), 8, s, 3, -1);
    EXPECT_EQ(out, (std::vector<float>{s.src[3], s.src[2], s.src[1], s.src[0], 0, 0, 0, 0}));
    for (int count : {5, 9, 17})
        ExpectModel(count, s, -3.25, 0.75);
}

// Out-of-contract starts and steps stay inside the source and keep the sanitizers silent.
TEST_P(CubicInterpolate, HugeOrNaNArgumentsReadNothingOutside)
{
    for (Placement placement : {Placement::Front, Placement::Back}) {
        for (int srcCount : {10, 40}) {
            const Source s = Ramp(srcCount, placement);
            const double nan = std::numeric_limits<double>::quiet_NaN();
            const double inf = std::numeric_limits<double>::infinity();
            struct Args {
                double start, step;
            };
            const Args cases[] = {{0, 3e9},    {0, -3e9}, {5, 2.1e9}, {5, -2.1e9}, {nan, 1},   {0, nan},
                                  {inf, 1},    {-inf, 1}, {1e19, 1},  {12, -1},    {11, -0.5}, {3e9, -1e9},
                                  {-1e19, -1}, {0, 0},    {10.5, -1}, {11.5, -1.5}};
            for (const Args& a : cases) {
                for (int count : {3, 13, 1030}) {
                    SCOPED_TRACE(::testing::Message()
                                 << "start " << a.start << " step " << a.step << " count " << count);
                    const std::vector<float> out = RunForm(Kernel(), count, s, a.start, a.step);
                    for (float y : out)
                        EXPECT_TRUE(std::isfinite(y));
                    ExpectModel(count, s, a.start, a.step);
                }
            }
            // A NaN start converts to INT64_MIN: nothing to interpolate.
            EXPECT_EQ(RunForm(Kernel(), 20, s, nan, 1), std::vector<float>(20, 0.0f));
        }
    }
}

TEST_P(CubicInterpolate, LongCallsWorkInChunksWithoutAllocating)
{
    AllocationCount = 0;
    CountingAllocations = true;
    auto probe = std::make_unique<double>(1.0);
    CountingAllocations = false;
    ASSERT_EQ(AllocationCount.load(), 1) << "the replaced operator new does not count";

    const Source s = Ramp(5000);
    for (double step : {0.91875, 1.0, 0.37}) {
        const std::vector<float> shortCall = RunForm(Kernel(), 1024, s, 3.3, step);
        std::vector<float> out(4096, 77.0f);
        AllocationCount = 0;
        CountingAllocations = true;
        Kernel()(out.data(), 4096, s.src, s.count, 3.3, step);
        CountingAllocations = false;
        EXPECT_EQ(AllocationCount.load(), 0) << step;
        for (int j = 0; j < 1024; ++j)
            ASSERT_TRUE(SameFloat(out[j], shortCall[j])) << "step " << step << " element " << j;
        ExpectModel(4096, s, 3.3, step);
        ExpectModel(1025, s, 3.3, step);
    }
}

// Steps above 1 up to and past the largest that keeps 16 positions within 32 samples, over the
// last samples before an inaccessible page: the groups read nothing past the source's end.
TEST_P(CubicInterpolate, CloseStepsUpToTheSourceEnd)
{
    for (int srcCount : {40, 47, 61}) {
        const Source s = Ramp(srcCount);
        for (double step : {1.37, 1.75, 1.8125, 1.9, 2.5})
            for (double start : {0.3, 7.0})
                ExpectModel(48, s, start, step);
    }
}

// The differential suite: each form equals its model bit for bit, and the AVX2 form lies near the
// baseline. The arithmetic differs by at most 32 ulp of the largest of the four samples (the
// intermediate terms reach 6 times that sample; 16 ulp is the largest difference seen over
// 90000 random cases), plus what the group path's twice-rounded fraction moves the spline (its
// slope is at most 25 times the largest sample).
TEST_P(CubicInterpolate, MatchesItsModelOnRandomSources)
{
    const int counts[] = {1,  3,  4,  5,   7,   8,   9,   11,  12,  15,  16,  17,   31,   32,   33,
                          63, 64, 65, 127, 128, 129, 255, 256, 257, 300, 301, 1000, 1023, 1024, 1025};
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-100, 100);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int outCount : counts) {
        const int srcCount = 1 + static_cast<int>(unit(random) * 1500);
        Source s(srcCount, outCount % 2 ? Placement::Front : Placement::Back);
        for (int i = -1; i <= srcCount + 2; ++i)
            s[i] = value(random);
        const double start = unit(random) * srcCount * 0.5;
        const double step = unit(random) * 3;
        ExpectModel(outCount, s, start, step);
        if (GetParam().form == Form::Baseline)
            continue;
        const std::vector<float> fast = RunForm(Kernel(), outCount, s, start, step);
        const std::vector<float> plain = RunForm(&CubicInterpolateBufferBaseline, outCount, s, start, step);
        const std::vector<int64_t> positions = ModelPositions(outCount, srcCount, start, step);
        for (size_t j = 0; j < positions.size(); ++j) {
            const Samples4 n = Neighbours(s.src, positions[j]);
            const float largest = std::max({std::fabs(n.a), std::fabs(n.b), std::fabs(n.c), std::fabs(n.e)});
            const float ulp = std::nextafter(largest, INFINITY) - largest;
            const float fractionMove =
                std::fabs(TwoRoundingFraction(positions[j]) - OneRoundingFraction(positions[j])) * 25 * largest;
            EXPECT_LE(std::fabs(fast[j] - plain[j]), 32 * ulp + fractionMove)
                << "count " << outCount << " element " << j;
        }
    }
}

// Special sample values travel through the arithmetic in both forms alike.
TEST_P(CubicInterpolate, SpecialSampleValues)
{
    const float values[] = {0.0f,
                            -0.0f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::bit_cast<float>(0x7FC12345u),
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::max(),
                            1e30f};
    Source s(64);
    std::mt19937 random(5);
    for (int i = -1; i <= 66; ++i)
        s[i] = values[random() % std::size(values)];
    for (double step : {1.0, 0.3, 0.5})
        ExpectModel(70, s, 0.2, step);
}

TEST(InterpolationCells, FormsAtEachLevel)
{
    EXPECT_KERNEL_FORMS(FillPositionList, &FillPositionListBaseline, &FillPositionListBaseline,
                        &FillPositionListBaseline);
    EXPECT_KERNEL_FORMS(CubicInterpolateBuffer, &CubicInterpolateBufferBaseline, &CubicInterpolateBufferAvx2,
                        &CubicInterpolateBufferAvx512);
}

// Starts and steps from outside the contract (a file claiming a sample rate of 0 gives an infinite
// step) on 16 samples between guard pages: the AVX-512 form reads nothing outside and gives the
// AVX2 form's values; positions below 0 give zeros.
TEST(InterpolationCells, Avx512FormEqualsAvx2OutsideTheContract)
{
    SKIP_WITHOUT_AVX512();
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const double cases[][2] = {{nan, 1}, {1, nan}, {-5.5, 1}, {3, -1}, {0, -inf}, {1e30, 1}, {-1e30, 1}, {0, 1e30}};
    const auto wide = kernelselecttest::ChosenAt<9>(CubicInterpolateBufferForms, CubicInterpolateBufferRow);
    for (Placement placement : {Placement::Front, Placement::Back}) {
        const Source s = Ramp(16, placement);
        for (const auto& c : cases) {
            for (int count : {7, 19, 33}) {
                SCOPED_TRACE(::testing::Message() << "start " << c[0] << " step " << c[1] << " count " << count);
                const std::vector<float> got = RunForm(wide, count, s, c[0], c[1]);
                const std::vector<float> want = RunForm(&CubicInterpolateBufferAvx2, count, s, c[0], c[1]);
                for (size_t i = 0; i < got.size(); ++i)
                    ASSERT_TRUE(SameFloat(got[i], want[i])) << i;
            }
        }
        const std::vector<float> shifted = RunForm(wide, 12, s, -5.5, 1);
        const std::vector<float> from = RunForm(wide, 6, s, 0.5, 1);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(shifted[i], 0.0f) << i;
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(SameFloat(shifted[6 + i], from[i])) << i;
    }
}

TEST(InterpolationCells, TakeTheFormOfTheLevel)
{
    const Source s = Ramp(10);
    std::vector<float> out(4);
    CubicInterpolateBuffer(out.data(), 4, s.src, s.count, 0, 1);
    // The cell follows the processor itself, whatever level the tests are limited to.
    const int level = GetInstructionSetLevel();
    EXPECT_EQ(CubicInterpolateBuffer.Current(), level > KernelLevelAvx2    ? &CubicInterpolateBufferAvx512
                                                : level == KernelLevelAvx2 ? &CubicInterpolateBufferAvx2
                                                                           : &CubicInterpolateBufferBaseline);
    EXPECT_EQ(out, (std::vector<float>{s.src[0], s.src[1], s.src[2], s.src[3]}));
}

}  // namespace
