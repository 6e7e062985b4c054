#pragma once
// Test helpers for the kernel cells: made-up processors graded at the levels where the forms
// change (7: AVX without AVX2; 8: AVX2 with FMA and BMI; 9: the same with AVX-512), cells of a
// kernel's own row and forms that grade such a processor, and the check that a kernel's cell
// takes the intended form at each of the three levels.
//
//     EXPECT_KERNEL_FORMS(FindMaximum, &FindMaximumBaseline, &FindMaximumAvx2, &FindMaximumAvx2);
//
// Also the skip of the tests that run an AVX2 or AVX-512 form directly, on a processor without
// it, and the form that a cell of a kernel's row chooses at a level (tests call the AVX-512 forms
// through it):
//
//     auto form = kernelselecttest::ChosenAt<9>(FindMaximumForms, FindMaximumRow);
//
// Which forms may run follows testsupport::TestedInstructionSetLevel: the processor's level,
// lowered by QUARRIO_ISA_LEVEL_LIMIT where set. Under QUARRIO_REQUIRE_AVX512=1 (the test script
// sets it where that level has AVX-512) a test that needs the AVX-512 forms fails rather than
// skips below level 9.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "core/ProcessorInfo.h"
#include "core/testsupport/TestedInstructionSet.h"
#include "dsp/KernelSelect.h"
#include "platform/Cpu.h"

namespace kernelselecttest {

struct FakeProcessor {
    uint32_t leaf1Ecx;
    uint32_t leaf1Edx;
    uint32_t leaf7Ebx;
    uint32_t leaf13Eax;
    uint64_t xcr0;
};

inline constexpr uint32_t Sse2Edx = (1u << 0) | (1u << 15) | (1u << 23) | (1u << 24) | (1u << 25) | (1u << 26);
inline constexpr uint32_t AvxEcx =
    (1u << 0) | (1u << 9) | (1u << 12) | (1u << 19) | (1u << 20) | (1u << 23) | (1u << 27) | (1u << 28);
inline constexpr uint32_t Avx2Ebx = (1u << 3) | (1u << 5) | (1u << 8);
inline constexpr uint32_t Avx512Ebx = Avx2Ebx | (1u << 16) | (1u << 30);  // AVX512F and AVX512BW

inline constexpr FakeProcessor FakeProcessors[] = {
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

// How often each fake level was asked for; a selector asks once per cell.
inline std::atomic<int> LevelQueries[10];

template <int Level>
int GradeFakeProcessor()
{
    LevelQueries[Level].fetch_add(1);
    return ComputeInstructionSetLevel(FakeCpuid<Level>, FakeXgetbv<Level>);
}

// A cell with the kernel's row and forms on the made-up processor of the level.
template <typename Cell, KernelRow Row, const typename Cell::Forms& Forms, int Level>
constinit Cell CellAt{Row, Forms, &Cell::template SimdDispatchStub<CellAt<Cell, Row, Forms, Level>>,
                      &GradeFakeProcessor<Level>};

// The forms that the kernel's cell chooses at levels 7, 8 and 9 are the ones given.
template <typename Cell, KernelRow Row, const typename Cell::Forms& Forms>
void ExpectKernelForms(const char* name, typename Cell::Function at7, typename Cell::Function at8,
                       typename Cell::Function at9)
{
    EXPECT_EQ((CellAt<Cell, Row, Forms, 7>.Choose()), at7) << name << " at level 7";
    EXPECT_EQ((CellAt<Cell, Row, Forms, 8>.Choose()), at8) << name << " at level 8";
    EXPECT_EQ((CellAt<Cell, Row, Forms, 9>.Choose()), at9) << name << " at level 9";
}

// True where the AVX2 forms may run: the tests that call them directly skip elsewhere.
inline bool HasAvx2Forms()
{
    return testsupport::TestedInstructionSetLevel() >= KernelLevelAvx2;
}

// A level source that answers Level.
template <int Level>
int AnswerLevel()
{
    return Level;
}

// The form that a cell with the row and forms chooses when its level source answers Level.
template <int Level, typename Forms>
auto ChosenAt(const Forms& forms, KernelRow row)
{
    using Cell = KernelCell<std::remove_pointer_t<decltype(forms.baseline)>>;
    const Cell cell{row, forms, forms.baseline, &AnswerLevel<Level>};
    return cell.Choose();
}

// True where the AVX-512 forms may run (level 9).
inline bool HasAvx512Forms()
{
    return testsupport::TestedInstructionSetLevel() > KernelLevelAvx2;
}

// True when the test run demands the AVX-512 forms (QUARRIO_REQUIRE_AVX512=1).
inline bool Avx512Required()
{
    const char* v = std::getenv("QUARRIO_REQUIRE_AVX512");
    return v && std::strcmp(v, "1") == 0;
}

// Whether the AVX-512 checks of a test run here: false below level 9, after recording a failure
// when the run demands them.
inline bool RunAvx512Checks()
{
    if (HasAvx512Forms())
        return true;
    if (Avx512Required())
        ADD_FAILURE() << "QUARRIO_REQUIRE_AVX512=1, but the tested instruction-set level is "
                      << testsupport::TestedInstructionSetLevel();
    return false;
}

}  // namespace kernelselecttest

#define EXPECT_KERNEL_FORMS(Name, at7, at8, at9)                                                                       \
    ::kernelselecttest::ExpectKernelForms<Name##Cell, Name##Row, Name##Forms>(#Name, at7, at8, at9)

// Skips the current test below level 8, with the reason.
#define SKIP_WITHOUT_AVX2()                                                                                            \
    do {                                                                                                               \
        if (!::kernelselecttest::HasAvx2Forms())                                                                       \
            GTEST_SKIP() << "AVX2 forms not run: the processor lacks AVX2 with FMA and BMI (tested level "             \
                         << testsupport::TestedInstructionSetLevel() << ")";                                           \
    } while (0)

// Skips the current test below level 9, with the level; fails instead under
// QUARRIO_REQUIRE_AVX512=1.
#define SKIP_WITHOUT_AVX512()                                                                                          \
    do {                                                                                                               \
        if (!::kernelselecttest::HasAvx512Forms()) {                                                                   \
            if (::kernelselecttest::Avx512Required())                                                                  \
                FAIL() << "QUARRIO_REQUIRE_AVX512=1, but the tested instruction-set level is "                         \
                       << testsupport::TestedInstructionSetLevel();                                                    \
            GTEST_SKIP() << "AVX-512 forms not run: the processor lacks AVX-512 (tested level "                        \
                         << testsupport::TestedInstructionSetLevel() << ")";                                           \
        }                                                                                                              \
    } while (0)
