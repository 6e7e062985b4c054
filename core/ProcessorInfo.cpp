/*
 * Grades the processor's vector instruction sets on one rising scale and derives the text-kernel
 * choices, the architecture index and the report from that grade. The Compute functions do the
 * probing through readers passed in, while the Get and Has functions supply the real readers. The
 * grade and the wide-kernel answer are kept in process-wide atomics after the first request. A
 * separate switch can hide the faster text kernels without touching those stored answers.
 */
#include "core/ProcessorInfo.h"

#include <atomic>

namespace {

// -1 means not determined yet, since 0 is a valid grade. constinit sets it before any code runs,
// so a call from another static initializer finds it ready.
constinit std::atomic<int32_t> g_level{-1};
constinit std::atomic<int32_t> g_wideText{-1};
constinit std::atomic<bool> g_wideTextAllowed{true};

// True only when all bits of the mask are set, so one call can demand several features.
bool Bits(uint32_t value, uint32_t mask)
{
    return (value & mask) == mask;
}

}  // namespace

// Each grade includes the ones below it, so the first missing feature ends the climb: a processor
// with SSE4.2 but no SSSE3 stays at 3. The early returns also keep later leaves and xgetbv from
// being read where they are not available.
int32_t ComputeInstructionSetLevel(platform::CpuidFunction cpuid, platform::XgetbvFunction xgetbv)
{
    const platform::CpuidResult leaf0 = cpuid(0, 0);
    const uint32_t highest = leaf0.eax;
    if (highest == 0)
        return 0;
    const platform::CpuidResult leaf1 = cpuid(1, 0);
    if (!Bits(leaf1.edx, 0x3808001u))  // FPU, CMOV, MMX, FXSR, SSE
        return 0;
    int32_t level = 1;
    if (!Bits(leaf1.edx, 1u << 26))
        return level;
    level = 2;
    if (!Bits(leaf1.ecx, 1u << 0))
        return level;
    level = 3;
    if (!Bits(leaf1.ecx, 1u << 9))
        return level;
    level = 4;
    if (!Bits(leaf1.ecx, 1u << 19))
        return level;
    level = 5;
    if (!Bits(leaf1.ecx, 0x900000u))  // SSE4.2 and POPCNT
        return level;
    level = 6;
    // AVX needs the processor's support and the operating system's saving of the SSE and AVX
    // state; xgetbv may only run when OSXSAVE is reported.
    if (!Bits(leaf1.ecx, 1u << 27) || !Bits(leaf1.ecx, 1u << 28))
        return level;
    // Bits 1 and 2 are the SSE and AVX register state; without both, AVX registers would not
    // survive a task switch.
    const uint64_t xcr0 = xgetbv(0);
    if ((xcr0 & 0x6u) != 0x6u)
        return level;
    level = 7;
    // Leaves 7 and 13 exist only when leaf 0 reports them.
    if (highest < 7)
        return level;
    const platform::CpuidResult leaf7 = cpuid(7, 0);
    // The AVX2 kernels also use FMA, BMI1 and BMI2.
    if (!Bits(leaf7.ebx, 1u << 5) || !Bits(leaf1.ecx, 1u << 12) || !Bits(leaf7.ebx, 1u << 3) ||
        !Bits(leaf7.ebx, 1u << 8))
        return level;
    level = 8;
    if (highest < 13)
        return level;
    const platform::CpuidResult leaf13 = cpuid(13, 0);
    // AVX-512 needs the instructions (AVX512F, and AVX512BW, whose mask moves the AVX-512 kernels
    // use) and the operating system's opmask, upper-ZMM and high-ZMM state (XCR0 bits 1, 2, 5,
    // 6, 7).
    if (Bits(leaf13.eax, 0x60u) && Bits(leaf7.ebx, (1u << 16) | (1u << 30)) && (xcr0 & 0xE6u) == 0xE6u)
        level = 9;
    return level;
}

int32_t GetInstructionSetLevel()
{
    // Relaxed order is enough because the number stands alone. Threads that race here compute the
    // same grade and store it twice.
    int32_t cached = g_level.load(std::memory_order_relaxed);
    if (cached >= 0)
        return cached;
#if defined(__x86_64__) || defined(__i386__)
    int32_t level = ComputeInstructionSetLevel(&platform::ReadCpuid, &platform::ReadXgetbv);
#else
    int32_t level = 0;
#endif
    g_level.store(level, std::memory_order_relaxed);
    return level;
}

bool ComputeWideTextKernels(platform::CpuidFunction cpuid, platform::XgetbvFunction xgetbv)
{
    if (ComputeInstructionSetLevel(cpuid, xgetbv) < 9)
        return false;
    // Leaf 7 exists here, because level 9 is reached only when the highest leaf is at least 13.
    const platform::CpuidResult leaf7 = cpuid(7, 0);
    // AVX512BW (ebx 30), AVX512VL (ebx 31), BMI2 (ebx 8); VBMI (ecx 1), VBMI2 (ecx 6).
    return Bits(leaf7.ebx, (1u << 30) | (1u << 31) | (1u << 8)) && Bits(leaf7.ecx, (1u << 1) | (1u << 6));
}

bool HasWideTextKernels() noexcept
{
    // The switch is read before the stored answer on each call, so a change takes effect at once
    // and turning it back on needs no new probe.
    if (!g_wideTextAllowed.load(std::memory_order_relaxed))
        return false;
    int32_t cached = g_wideText.load(std::memory_order_relaxed);
    if (cached < 0) {
#if defined(__x86_64__)
        cached = ComputeWideTextKernels(&platform::ReadCpuid, &platform::ReadXgetbv) ? 1 : 0;
#else
        cached = 0;
#endif
        g_wideText.store(cached, std::memory_order_relaxed);
    }
    return cached != 0;
}

bool HasAvx2TextKernels() noexcept
{
    if (!g_wideTextAllowed.load(std::memory_order_relaxed))
        return false;
#if defined(__x86_64__)
    // Level 9 passes too, so a caller preferring the 512-bit form must ask HasWideTextKernels
    // first.
    return GetInstructionSetLevel() >= 8;
#else
    return false;
#endif
}

void AllowWideTextKernels(bool allowed) noexcept
{
    // The switch is shared by the whole process, so it affects the other threads as well.
    g_wideTextAllowed.store(allowed, std::memory_order_relaxed);
}

int32_t ArchitectureIndexForLevel(int32_t level)
{
    // Levels 0 and 1 share index 0, and level 9 gives 8.
    int32_t index = level - 1;
    if (index < 0)
        index = 0;
    if (index > 8)
        index = 8;
    return index;
}

int32_t GetArchitectureIndex()
{
    return ArchitectureIndexForLevel(GetInstructionSetLevel());
}

YString BuildInstructionSetReport(int32_t level)
{
    struct Entry {
        const char* name;
        // The highest level that still lacks the set. At level 6, SSE42 (5) reads yes and AVX (6)
        // reads no.
        int32_t above;
    };
    static const Entry kEntries[] = {{"SSE2", 1},  {"SSE3", 2}, {"SSSE3", 3}, {"SSE41", 4},
                                     {"SSE42", 5}, {"AVX", 6},  {"AVX2", 7},  {"AVX512", 8}};
    YString report("Instruction set support:\n<p>");
    for (const Entry& e : kEntries) {
        report.Append(YString::FromLatin1(e.name));
        report.Append(YString(": "));
        if (level > e.above)
            report.Append(YString("<cgreen>yes (not fully used)</cgreen>"));
        else
            report.Append(YString("<cred>no</cred>"));
        report.Append(YString("\n<p>"));
    }
    return report;
}

YString GetInstructionSetReport()
{
    return BuildInstructionSetReport(GetInstructionSetLevel());
}

bool QueryNativeMachine()
{
#if defined(__aarch64__) || defined(__arm__)
    // Decided by the target the code is built for; nothing is asked of the system at run time.
    return true;
#else
    return false;
#endif
}

int32_t GetLogicalProcessorCount()
{
    int count = platform::GetLogicalProcessorCount();
    // A negative count from the platform is turned into 0, the documented value for unknown.
    return count < 0 ? 0 : static_cast<int32_t>(count);
}
