/*
 * Drives kernel cells against fake processors of levels 7, 8 and 9 and checks which form gets
 * chosen, stored and reused. The cells built by hand start out holding SimdDispatchStub; the first
 * call passes through it, grades the processor, picks a form from the row and the level, and
 * leaves that form in the cell. Those cells are globals that keep their form until the process
 * ends, so a test that expects the stub needs a cell nobody has called yet. The macro kernels and
 * the byte scrambler come last, and there the level of the real processor matters too.
 */
#include "dsp/KernelSelect.h"

#include "dsp/ByteScrambler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "dsp/KernelSelectTestHelpers.h"

namespace {

using namespace kernelselecttest;

// The test kernel: each form tells who it is, and passes its floating-point and integer
// arguments through to its result.
double BaselineForm(float x, double y, int n)
{
    // The thousands name the form and the rest shows the arguments: 0.5, 0.25 and 3 give 1000 +
    // 0.5 + 0.75 = 1001.25, exact in binary, so the tests can compare with EXPECT_EQ.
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

// Each pair of Row and Level is a cell of its own. The stub has the kernel's plain signature, with
// no parameter for the cell, so it gets the cell as a template argument; that is why the
// initializer names the variable being defined.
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
    // The last row does not rise with the level: it takes AVX2 at 8 and returns to the baseline at
    // 9.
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
    // The counter belongs to the level and is shared by all rows, so earlier checks may have
    // raised it; only the difference counts.
    int queriesBefore = LevelQueries[Level].load();
    TestCell::Function selector = &TestCell::SimdDispatchStub<TestKernel<Row, Level>>;
    // Holds only before the cell's first call, so a pair of Row and Level can be checked once per
    // process.
    EXPECT_EQ(cell.Current(), selector);

    EXPECT_EQ(cell(0.5f, 0.25, 3), expectedBase + 1.25);
    EXPECT_EQ(LevelQueries[Level].load(), queriesBefore + 1);
    TestCell::Function expectedForm = expectedBase == 1000   ? &BaselineForm
                                      : expectedBase == 2000 ? &Avx2Form
                                                             : &Avx512Form;
    EXPECT_EQ(cell.Current(), expectedForm);

    // New arguments show that the stored form gets this call's values: -1.5 + 2.0 * -2 = -5.5.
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
    // Level 9 asks for the AVX-512 form; with both fast forms null the choice falls two steps, and
    // 1 + 1 * 1 gives 1002. The next cell falls one step, to 2002.
    EXPECT_EQ(KernelWithoutFastForms(1, 1, 1), 1002);
    EXPECT_EQ(KernelWithoutFastForms.Current(), &BaselineForm);
    EXPECT_EQ(KernelWithoutAvx512(1, 1, 1), 2002);
    EXPECT_EQ(KernelWithoutAvx512.Current(), &Avx2Form);
}

// Kept apart from the other cells, because the race needs one that still holds the stub.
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
    // Holds every thread until all eight have arrived, so that their first calls overlap as far as
    // possible.
    std::latch start(threadCount);
    // Sized before the threads start; each writes only its own element, so no lock is needed.
    std::vector<double> results(threadCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            results[i] = fresh(static_cast<float>(i), 0.5, 2);
        });
    // Joining makes the threads' writes visible here before the results are read.
    for (std::thread& t : threads)
        t.join();
    // Thread i passes i, 0.5 and 2, so it expects 3000 + i + 1.
    for (int i = 0; i < threadCount; ++i)
        EXPECT_EQ(results[i], 3001 + i) << i;
    EXPECT_EQ(fresh.Current(), &Avx512Form);
}

// A kernel declared and defined by the macros: its forms, row and cell work as written out.
DSP_KERNEL(MacroKernel, Avx2AboveLevel8, int, int x, float y);
int MacroKernelBaseline(int x, float y)
{
    return x + static_cast<int>(y) + 100;
}
// Plain code without AVX2 instructions, so calling it directly needs no particular processor.
int MacroKernelAvx2(int x, float y)
{
    return x + static_cast<int>(y) + 200;
}
DSP_KERNEL_CELL(MacroKernel);

DSP_SINGLE_FORM_KERNEL(OneFormKernel, int, int x);
int OneFormKernelBaseline(int x)
{
    return x * 3;
}
DSP_KERNEL_CELL(OneFormKernel);

TEST(KernelSelect, KernelsDeclaredByTheMacros)
{
    EXPECT_KERNEL_FORMS(MacroKernel, &MacroKernelBaseline, &MacroKernelAvx2, &MacroKernelAvx2);
    EXPECT_KERNEL_FORMS(OneFormKernel, &OneFormKernelBaseline, &OneFormKernelBaseline, &OneFormKernelBaseline);
    // These cells are given no fake level, so the expected form follows the machine running the
    // test. The cast cuts 2.5 to 2: 1 + 2 + 200 = 203, or 103 from the baseline.
    const bool avx2 = GetInstructionSetLevel() >= KernelLevelAvx2;
    EXPECT_EQ(MacroKernel(1, 2.5f), avx2 ? 203 : 103);
    EXPECT_EQ(MacroKernel.Current(), avx2 ? &MacroKernelAvx2 : &MacroKernelBaseline);
    EXPECT_EQ(OneFormKernel(5), 15);
    EXPECT_EQ(OneFormKernel.Current(), &OneFormKernelBaseline);
}

// The scrambler's own row and forms at the three levels: the AVX2 form at level 8, the baseline
// below and above it.
template <int Level>
constinit ScrambleBytesCell ScramblerAt{ScrambleBytesRow, ScrambleBytesForms,
                                        &ScrambleBytesCell::SimdDispatchStub<ScramblerAt<Level>>,
                                        &GradeFakeProcessor<Level>};

template <int Level>
void CheckScramblerAt(ScrambleBytesCell::Function expected)
{
    uint8_t bytes[2] = {0, 0};
    // The kernel takes the state by pointer and changes the bytes in place, so every check starts
    // from fresh copies. The expected values are the same at each level, whichever form runs.
    uint8_t state = ScrambleStartKey;
    EXPECT_EQ(ScramblerAt<Level>(bytes, 2, &state), 0xA7);
    EXPECT_EQ(bytes[0], 0xA5);
    EXPECT_EQ(bytes[1], 0xBE);
    EXPECT_EQ(ScramblerAt<Level>.Current(), expected) << "level " << Level;
}

TEST(KernelSelect, ScramblerTakesAvx2AtLevel8Only)
{
    CheckScramblerAt<7>(&ScrambleBytesBaseline);
    // The fake level 8 picks the AVX2 form even where the real processor lacks those instructions,
    // and running it there would fault. On such a machine only the choice is checked, without a
    // call.
    if (GetInstructionSetLevel() >= KernelLevelAvx2)
        CheckScramblerAt<8>(&ScrambleBytesAvx2);
    else
        EXPECT_EQ(ScramblerAt<8>.Choose(), &ScrambleBytesAvx2);
    CheckScramblerAt<9>(&ScrambleBytesBaseline);
}

}  // namespace
