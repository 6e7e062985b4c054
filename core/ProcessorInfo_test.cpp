/*
 * Tests the grading of processors with made-up register values and then checks the cached
 * functions on the real machine. A test fills g_cpu, passes FakeCpuid and FakeXgetbv to a Compute
 * function, and compares the result. The fakes also record how they were called, so a wrong order
 * of probing fails even when the grade comes out right. The remaining tests cover the kernel
 * switch, the index and the report text.
 */
#include "core/ProcessorInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A made-up processor for the grading.
struct FakeCpu {
    // The tables below fill these members by position, so their order matters. leaf7Ecx comes last
    // so that rows which do not need it can leave it out and get 0.
    uint32_t highestLeaf = 13;
    uint32_t leaf1Ecx = 0;
    uint32_t leaf1Edx = 0;
    uint32_t leaf7Ebx = 0;
    uint32_t leaf13Eax = 0;
    uint64_t xcr0 = 0;
    uint32_t leaf7Ecx = 0;
};

// The fakes are plain functions without a parameter for the processor, so the test hands it over
// here. Each thread has its own copy.
thread_local FakeCpu g_cpu;
thread_local int g_xgetbvCalls = 0;
thread_local bool g_readBeyondHighest = false;

platform::CpuidResult FakeCpuid(uint32_t leaf, uint32_t)
{
    platform::CpuidResult r;
    // The leaf is still answered after the flag is set, so the flag itself is what reports the
    // forbidden read.
    if (leaf > g_cpu.highestLeaf)
        g_readBeyondHighest = true;
    switch (leaf) {
    case 0: r.eax = g_cpu.highestLeaf; break;
    case 1:
        r.ecx = g_cpu.leaf1Ecx;
        r.edx = g_cpu.leaf1Edx;
        break;
    case 7:
        r.ebx = g_cpu.leaf7Ebx;
        r.ecx = g_cpu.leaf7Ecx;
        break;
    case 13: r.eax = g_cpu.leaf13Eax; break;
    default: break;
    }
    return r;
}

// Ignores the register number and gives the same state for any; the count shows whether it was
// called at all.
uint64_t FakeXgetbv(uint32_t)
{
    ++g_xgetbvCalls;
    return g_cpu.xcr0;
}

constexpr uint32_t kBase = 0x3808001u;  // FPU, CMOV, MMX, FXSR, SSE
constexpr uint32_t kSse2 = 1u << 26;
constexpr uint32_t kSse3 = 1u << 0, kSsse3 = 1u << 9, kSse41 = 1u << 19, kSse42 = 1u << 20, kPopcnt = 1u << 23,
                   kFma = 1u << 12, kOsxsave = 1u << 27, kAvx = 1u << 28;
// What level 6 needs from leaf 1 ecx. SSE2 is missing here because it is reported in edx.
constexpr uint32_t kSse4All = kSse3 | kSsse3 | kSse41 | kSse42 | kPopcnt;
constexpr uint32_t kAvx2 = 1u << 5, kBmi1 = 1u << 3, kBmi2 = 1u << 8, kAvx512f = 1u << 16, kAvx512bwBit = 1u << 30;
// FMA is needed for level 8 as well, but it sits in leaf 1 ecx, so rows add kFma separately.
constexpr uint32_t kAvx2All = kAvx2 | kBmi1 | kBmi2;

}  // namespace

TEST(ProcessorInfoTest, InstructionSetLevelFromInjectedProcessors)
{
    struct Case {
        const char* what;
        FakeCpu cpu;
        int32_t level;
    };
    // Most rows lack one requirement of the next level and so pin the step where the climb stops.
    // The first sets every feature bit but reports 0 as the highest leaf, so its grade must come
    // from leaf 0 alone. "AVX2 but no leaf 7" holds the AVX2 bits behind a highest leaf of 6, so
    // they must stay unread. The state value 0x7 has the AVX bits 1 and 2, 0x3 lacks bit 2, and
    // 0xE7 adds the AVX-512 bits 5 to 7.
    const Case cases[] = {
        {"no standard leaves", {0, ~0u, ~0u, ~0u, ~0u, ~0ull}, 0},
        {"no SSE", {13, 0, kBase & ~(1u << 25), 0, 0, 0}, 0},
        {"SSE", {13, 0, kBase, 0, 0, 0}, 1},
        {"SSE2", {13, 0, kBase | kSse2, 0, 0, 0}, 2},
        {"SSE3", {13, kSse3, kBase | kSse2, 0, 0, 0}, 3},
        {"SSE4.2 without POPCNT", {13, kSse3 | kSsse3 | kSse41 | kSse42, kBase | kSse2, 0, 0, 0}, 5},
        {"SSE4.2 and POPCNT", {13, kSse4All, kBase | kSse2, 0, 0, 0}, 6},
        {"AVX without OSXSAVE", {13, kSse4All | kAvx, kBase | kSse2, 0, 0, 0x7}, 6},
        {"AVX state not enabled", {13, kSse4All | kAvx | kOsxsave, kBase | kSse2, kAvx2All, 0, 0x3}, 6},
        {"AVX", {13, kSse4All | kAvx | kOsxsave | kFma, kBase | kSse2, 0, 0, 0x7}, 7},
        {"AVX2 but no leaf 7", {6, kSse4All | kAvx | kOsxsave | kFma, kBase | kSse2, kAvx2All, 0, 0x7}, 7},
        {"AVX2 without FMA", {13, kSse4All | kAvx | kOsxsave, kBase | kSse2, kAvx2All, 0, 0x7}, 7},
        {"AVX2 without BMI2", {13, kSse4All | kAvx | kOsxsave | kFma, kBase | kSse2, kAvx2 | kBmi1, 0, 0x7}, 7},
        {"AVX2", {13, kSse4All | kAvx | kOsxsave | kFma, kBase | kSse2, kAvx2All, 0, 0x7}, 8},
        {"AVX2, highest leaf 7",
         {7, kSse4All | kAvx | kOsxsave | kFma, kBase | kSse2, kAvx2All | kAvx512f, 0x60, 0xE7},
         8},
        {"AVX-512 state without AVX512F",
         {13, kSse4All | kAvx | kOsxsave | kFma, kBase | kSse2, kAvx2All, 0x60, 0xE7},
         8},
        {"AVX512F without OS state",
         {13, kSse4All | kAvx | kOsxsave | kFma, kBase | kSse2, kAvx2All | kAvx512f, 0x60, 0x7},
         8},
        {"AVX512F, leaf 13 lacks bit 6",
         {13, kSse4All | kAvx | kOsxsave | kFma, kBase | kSse2, kAvx2All | kAvx512f, 0x20, 0xE7},
         8},
        {"AVX512F without AVX512BW",
         {13, kSse4All | kAvx | kOsxsave | kFma, kBase | kSse2, kAvx2All | kAvx512f, 0x60, 0xE7},
         8},
        {"AVX-512",
         {13, kSse4All | kAvx | kOsxsave | kFma, kBase | kSse2, kAvx2All | kAvx512f | kAvx512bwBit, 0x60, 0xE7},
         9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_cpu = c.cpu;
        // Both records outlive a case, so they are cleared before each one; otherwise an earlier
        // row could fail a later one.
        g_xgetbvCalls = 0;
        g_readBeyondHighest = false;
        EXPECT_EQ(ComputeInstructionSetLevel(&FakeCpuid, &FakeXgetbv), c.level);
        EXPECT_FALSE(g_readBeyondHighest);
        if (!(c.cpu.leaf1Ecx & kOsxsave)) {
            EXPECT_EQ(g_xgetbvCalls, 0);  // xgetbv would fault without OSXSAVE
        }
    }
}

TEST(ProcessorInfoTest, WideTextKernelsNeedTheByteAndWordInstructions)
{
    constexpr uint32_t kAvx512bw = 1u << 30, kAvx512vl = 1u << 31, kVbmi = 1u << 1, kVbmi2 = 1u << 6;
    // Leaves out AVX512BW, so on its own this processor grades 8. The rows add the bits of leaf 7
    // they want to test.
    const FakeCpu avx512 = {13, kSse4All | kAvx | kOsxsave | kFma, kBase | kSse2, kAvx2All | kAvx512f, 0x60, 0xE7};
    struct Case {
        const char* what;
        uint32_t ebx;
        uint32_t ecx;
        uint64_t xcr0;
        bool wide;
    };
    // The rows fail at different places. Without AVX512BW or the operating system's state the
    // level is only 8, while without AVX512VL, VBMI or VBMI2 it is 9 and the second look at leaf 7
    // refuses.
    const Case cases[] = {
        {"everything", kAvx512bw | kAvx512vl, kVbmi | kVbmi2, 0xE7, true},
        {"no AVX512BW", kAvx512vl, kVbmi | kVbmi2, 0xE7, false},
        {"no AVX512VL", kAvx512bw, kVbmi | kVbmi2, 0xE7, false},
        {"no VBMI", kAvx512bw | kAvx512vl, kVbmi2, 0xE7, false},
        {"no VBMI2", kAvx512bw | kAvx512vl, kVbmi, 0xE7, false},
        {"AVX-512 state not enabled", kAvx512bw | kAvx512vl, kVbmi | kVbmi2, 0x7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_cpu = avx512;
        // Added to the bits of the base processor, whereas ecx and the state are replaced
        // outright.
        g_cpu.leaf7Ebx |= c.ebx;
        g_cpu.leaf7Ecx = c.ecx;
        g_cpu.xcr0 = c.xcr0;
        EXPECT_EQ(ComputeWideTextKernels(&FakeCpuid, &FakeXgetbv), c.wide);
    }
    g_cpu = avx512;
    // BMI2 has to be cleared rather than left out of a row, since the base processor has it. Its
    // loss already lowers the level to 7.
    g_cpu.leaf7Ebx &= ~kBmi2;
    g_cpu.leaf7Ebx |= kAvx512bw | kAvx512vl;
    g_cpu.leaf7Ecx = kVbmi | kVbmi2;
    EXPECT_FALSE(ComputeWideTextKernels(&FakeCpuid, &FakeXgetbv));

    // The real answers are taken first, because what this machine supports is not known in
    // advance. After the switch goes off and on again, the same answers must return.
    const bool here = HasWideTextKernels();
    const bool avx2Here = HasAvx2TextKernels();
    EXPECT_EQ(avx2Here, GetInstructionSetLevel() >= 8);
    AllowWideTextKernels(false);
    EXPECT_FALSE(HasWideTextKernels());
    EXPECT_FALSE(HasAvx2TextKernels());
    AllowWideTextKernels(true);
    EXPECT_EQ(HasWideTextKernels(), here);
    EXPECT_EQ(HasAvx2TextKernels(), avx2Here);
}

TEST(ProcessorInfoTest, ArchitectureIndexAndReport)
{
    // Indexed by level: 0 and 1 both map to 0, and from there each level maps to one less.
    const int32_t indexes[10] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (int32_t level = 0; level <= 9; ++level)
        EXPECT_EQ(ArchitectureIndexForLevel(level), indexes[level]) << level;

    const std::string no = "<cred>no</cred>";
    const std::string yes = "<cgreen>yes (not fully used)</cgreen>";
    std::string none = "Instruction set support:\n<p>";
    for (const char* name : {"SSE2", "SSE3", "SSSE3", "SSE41", "SSE42", "AVX", "AVX2", "AVX512"})
        none += std::string(name) + ": " + no + "\n<p>";
    EXPECT_EQ(BuildInstructionSetReport(0).ToUTF8StdString(), none);
    // Level 1 means SSE alone, and the report starts at SSE2, so it reads the same as level 0.
    EXPECT_EQ(BuildInstructionSetReport(1).ToUTF8StdString(), none);

    // Level 6 is the border between SSE42 and AVX. The colon in the searched text keeps "AVX: "
    // from matching the AVX2 or AVX512 line.
    std::string six = BuildInstructionSetReport(6).ToUTF8StdString();
    EXPECT_NE(six.find("SSE42: " + yes), std::string::npos);
    EXPECT_NE(six.find("AVX: " + no), std::string::npos);
    EXPECT_NE(six.find("AVX2: " + no), std::string::npos);
    EXPECT_NE(six.find("AVX512: " + no), std::string::npos);
    std::string nine = BuildInstructionSetReport(9).ToUTF8StdString();
    EXPECT_EQ(nine.find(no), std::string::npos);
}

TEST(ProcessorInfoTest, ThisMachine)
{
    int32_t level = GetInstructionSetLevel();
    EXPECT_GE(level, 2);  // x86-64 always has SSE2
    // The second call takes the stored value, which must equal the computed one.
    EXPECT_EQ(GetInstructionSetLevel(), level);
    EXPECT_EQ(GetArchitectureIndex(), ArchitectureIndexForLevel(level));
    EXPECT_EQ(GetInstructionSetReport().ToUTF8StdString(), BuildInstructionSetReport(level).ToUTF8StdString());
    EXPECT_FALSE(QueryNativeMachine());
    // 0 would mean that the count could not be determined.
    EXPECT_GT(GetLogicalProcessorCount(), 0);
}
