#include "dsp/KernelSelect.h"

#include "dsp/ByteScrambler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "platform/Cpu.h"

namespace {

// Made-up processors at the levels where the forms change: AVX without AVX2 (7), AVX2 with FMA
// and BMI (8), and the same with AVX-512 enabled (9).
struct FakeProcessor {
    uint32_t leaf1Ecx;
    uint32_t leaf1Edx;
    uint32_t leaf7Ebx;
    uint32_t leaf13Eax;
    uint64_t xcr0;
};

constexpr uint32_t Sse2Edx = (1u << 0) | (1u << 15) | (1u << 23) | (1u << 24) | (1u << 25) | (1u << 26);
constexpr uint32_t AvxEcx =
    (1u << 0) | (1u << 9) | (1u << 12) | (1u << 19) | (1u << 20) | (1u << 23) | (1u << 27) | (1u << 28);
constexpr uint32_t Avx2Ebx = (1u << 3) | (1u << 5) | (1u << 8);
constexpr uint32_t Avx512Ebx = Avx2Ebx | (1u << 16);

constexpr FakeProcessor FakeProcessors[] = {
    {AvxEcx, Sse2Edx, 0, 0x7, 0x7},            // level 7
    {AvxEcx, Sse2Edx, Avx2Ebx, 0x7, 0x7},      // level 8
    {AvxEcx, Sse2Edx, Avx512Ebx, 0xE7, 0xE7},  // level 9
};

template <int Level>
platform::CpuidResult FakeCpuid(uint32_t leaf, uint32_t subleaf)
{
    const FakeProcessor& p = FakeProcessors[Level - 7];
    platform::CpuidResult r;
    if (leaf == 0)
        r.eax = 13;
    else if (leaf == 1) {
        r.ecx = p.leaf1Ecx;
        r.edx = p.leaf1Edx;
    } else if (leaf == 7 && subleaf == 0)
        r.ebx = p.leaf7Ebx;
    else if (leaf == 13 && subleaf == 0)
        r.eax = p.leaf13Eax;
    return r;
}

template <int Level>
uint64_t FakeXgetbv(uint32_t xcr)
{
    return xcr == 0 ? FakeProcessors[Level - 7].xcr0 : 0;
}

// How often each fake level was asked for; the selector asks once per kernel.
std::atomic<int> LevelQueries[10];

template <int Level>
int GradeFakeProcessor()
{
    LevelQueries[Level].fetch_add(1);
    return ComputeInstructionSetLevel(FakeCpuid<Level>, FakeXgetbv<Level>);
}

// The test kernel: each form tells who it is, and passes its floating-point and integer
// arguments through to its result.
double BaselineForm(float x, double y, int n)
{
    return 1000 + x + y * n;
}
double Avx2Form(float x, double y, int n)
{
    return 2000 + x + y * n;
}
double Avx512Form(float x, double y, int n)
{
    return 3000 + x + y * n;
}

using TestCell = KernelCell<double(float, double, int)>;

template <KernelRow Row, int Level>
constinit TestCell TestKernel{Row,
                              {&BaselineForm, &Avx2Form, &Avx512Form},
                              &TestCell::SimdDispatchStub<TestKernel<Row, Level>>,
                              &GradeFakeProcessor<Level>};

TEST(KernelSelect, FakeProcessorsGradeAsIntended)
{
    EXPECT_EQ(ComputeInstructionSetLevel(FakeCpuid<7>, FakeXgetbv<7>), 7);
    EXPECT_EQ(ComputeInstructionSetLevel(FakeCpuid<8>, FakeXgetbv<8>), 8);
    EXPECT_EQ(ComputeInstructionSetLevel(FakeCpuid<9>, FakeXgetbv<9>), 9);
}

TEST(KernelSelect, FormByRowAndLevel)
{
    using enum KernelRow;
    using enum KernelForm;
    struct Case {
        KernelRow row;
        KernelForm below8, at8, above8;
    };
    const Case cases[] = {
        {Standard, Baseline, Avx2, Avx512},
        {Avx2AboveLevel8, Baseline, Avx2, Avx2},
        {SingleForm, Baseline, Baseline, Baseline},
        {BaselineAboveLevel8, Baseline, Avx2, Baseline},
    };
    for (const Case& c : cases) {
        for (int level = 0; level <= 7; ++level)
            EXPECT_EQ(ChooseKernelForm(c.row, level), c.below8) << int(c.row) << " " << level;
        EXPECT_EQ(ChooseKernelForm(c.row, 8), c.at8) << int(c.row);
        EXPECT_EQ(ChooseKernelForm(c.row, 9), c.above8) << int(c.row);
    }
}

// The first call runs the chosen form with the caller's arguments, stores it in the cell, and
// later calls go straight to it without grading the processor again.
template <KernelRow Row, int Level>
void CheckFirstAndLaterCalls(double expectedBase)
{
    TestCell& cell = TestKernel<Row, Level>;
    int queriesBefore = LevelQueries[Level].load();
    TestCell::Function selector = &TestCell::SimdDispatchStub<TestKernel<Row, Level>>;
    EXPECT_EQ(cell.Current(), selector);

    EXPECT_EQ(cell(0.5f, 0.25, 3), expectedBase + 1.25);
    EXPECT_EQ(LevelQueries[Level].load(), queriesBefore + 1);
    TestCell::Function expectedForm = expectedBase == 1000   ? &BaselineForm
                                      : expectedBase == 2000 ? &Avx2Form
                                                             : &Avx512Form;
    EXPECT_EQ(cell.Current(), expectedForm);

    EXPECT_EQ(cell(-1.5f, 2.0, -2), expectedBase - 5.5);
    EXPECT_EQ(LevelQueries[Level].load(), queriesBefore + 1);
}

TEST(KernelSelect, FirstCallSelectsByLevel)
{
    using enum KernelRow;
    CheckFirstAndLaterCalls<Standard, 7>(1000);
    CheckFirstAndLaterCalls<Standard, 8>(2000);
    CheckFirstAndLaterCalls<Standard, 9>(3000);
    CheckFirstAndLaterCalls<Avx2AboveLevel8, 7>(1000);
    CheckFirstAndLaterCalls<Avx2AboveLevel8, 8>(2000);
    CheckFirstAndLaterCalls<Avx2AboveLevel8, 9>(2000);
    CheckFirstAndLaterCalls<SingleForm, 7>(1000);
    CheckFirstAndLaterCalls<SingleForm, 8>(1000);
    CheckFirstAndLaterCalls<SingleForm, 9>(1000);
    CheckFirstAndLaterCalls<BaselineAboveLevel8, 7>(1000);
    CheckFirstAndLaterCalls<BaselineAboveLevel8, 8>(2000);
    CheckFirstAndLaterCalls<BaselineAboveLevel8, 9>(1000);
}

// A form that does not exist yet is replaced by the next slower one.
constinit TestCell KernelWithoutFastForms{KernelRow::Standard,
                                          {&BaselineForm, nullptr, nullptr},
                                          &TestCell::SimdDispatchStub<KernelWithoutFastForms>,
                                          &GradeFakeProcessor<9>};
constinit TestCell KernelWithoutAvx512{KernelRow::Standard,
                                       {&BaselineForm, &Avx2Form, nullptr},
                                       &TestCell::SimdDispatchStub<KernelWithoutAvx512>,
                                       &GradeFakeProcessor<9>};

TEST(KernelSelect, MissingFormsFallBackToSlowerOnes)
{
    EXPECT_EQ(KernelWithoutFastForms(1, 1, 1), 1002);
    EXPECT_EQ(KernelWithoutFastForms.Current(), &BaselineForm);
    EXPECT_EQ(KernelWithoutAvx512(1, 1, 1), 2002);
    EXPECT_EQ(KernelWithoutAvx512.Current(), &Avx2Form);
}

constinit TestCell RacedKernel{KernelRow::Standard,
                               {&BaselineForm, &Avx2Form, &Avx512Form},
                               &TestCell::SimdDispatchStub<RacedKernel>,
                               &GradeFakeProcessor<9>};

// Threads that make the first call together all get the chosen form's result and the cell ends
// up holding that form.
TEST(KernelSelect, SimultaneousFirstCalls)
{
    constexpr int threadCount = 8;
    TestCell& fresh = RacedKernel;
    std::latch start(threadCount);
    std::vector<double> results(threadCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            results[i] = fresh(static_cast<float>(i), 0.5, 2);
        });
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < threadCount; ++i)
        EXPECT_EQ(results[i], 3001 + i) << i;
    EXPECT_EQ(fresh.Current(), &Avx512Form);
}

// The scrambler's own row and forms at the three levels: the baseline form at each, until the
// AVX2 form exists.
template <int Level>
constinit ScrambleBytesCell ScramblerAt{ScrambleBytesRow, ScrambleBytesForms,
                                        &ScrambleBytesCell::SimdDispatchStub<ScramblerAt<Level>>,
                                        &GradeFakeProcessor<Level>};

template <int Level>
void CheckScramblerAt()
{
    uint8_t bytes[2] = {0, 0};
    uint8_t state = ScrambleStartKey;
    EXPECT_EQ(ScramblerAt<Level>(bytes, 2, &state), 0xA7);
    EXPECT_EQ(bytes[0], 0xA5);
    EXPECT_EQ(bytes[1], 0xBE);
    EXPECT_EQ(ScramblerAt<Level>.Current(), &ScrambleBytesBaseline) << "level " << Level;
}

TEST(KernelSelect, ScramblerTakesTheBaselineAtEveryLevel)
{
    CheckScramblerAt<7>();
    CheckScramblerAt<8>();
    CheckScramblerAt<9>();
}

}  // namespace
