/*
 * Reads processor features and the floating-point control register with x86 instructions, and
 * works out which logical processors the process may use. The kernel's affinity set is the basis:
 * count and list come from it, and the performance cores are a list read from a file cut down to
 * it. Whenever that file is absent, malformed, empty or shares nothing with the affinity, the
 * whole affinity is used. Both lists are ascending, which the intersection depends on.
 */
#include "platform/Cpu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <cpuid.h>
#include <immintrin.h>
#include <sched.h>

namespace platform {

CpuidResult ReadCpuid(uint32_t leaf, uint32_t subleaf)
{
    CpuidResult r;
    __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
    return r;
}

uint64_t ReadXgetbv(uint32_t xcr)
{
    uint32_t eax = 0, edx = 0;
    __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(xcr));
    // The upper half arrives in edx. It is widened first, because shifting a 32-bit value by 32 is
    // undefined.
    return (static_cast<uint64_t>(edx) << 32) | eax;
}

void EnableFlushToZero()
{
    // Or-ing the two bits in keeps the thread's rounding mode and exception masks.
    _mm_setcsr(_mm_getcsr() | 0x8040u);
}

uint32_t GetFloatControlWord()
{
    return _mm_getcsr();
}

void SetFloatControlWord(uint32_t mxcsr)
{
    _mm_setcsr(mxcsr);
}

namespace {

// The affinity set, sized for large machines.
bool ReadAffinity(std::vector<int>& cpus, int& count)
{
    // sched_getaffinity fails when the set is smaller than the kernel's mask, so the size grows
    // through 1024, 4096, 16384 and 65536. After a failure at every size the outputs are
    // unchanged.
    for (int n = 1024; n <= (1 << 16); n *= 4) {
        cpu_set_t* set = CPU_ALLOC(n);
        if (!set)
            return false;
        size_t size = CPU_ALLOC_SIZE(n);
        CPU_ZERO_S(size, set);
        if (sched_getaffinity(0, size, set) == 0) {
            count = CPU_COUNT_S(size, set);
            cpus.clear();
            for (int i = 0; i < n; ++i)
                if (CPU_ISSET_S(i, size, set))
                    cpus.push_back(i);
            CPU_FREE(set);
            return true;
        }
        CPU_FREE(set);
    }
    return false;
}

}  // namespace

int GetLogicalProcessorCount()
{
    std::vector<int> cpus;
    int count = 0;
    if (ReadAffinity(cpus, count))
        return count;
    return static_cast<int>(std::thread::hardware_concurrency());
}

std::vector<int> GetAffinityProcessors()
{
    std::vector<int> cpus;
    int count = 0;
    // The result can be ignored: on failure cpus is still empty, which is the answer for an
    // unknown affinity.
    ReadAffinity(cpus, count);
    return cpus;
}

bool ParseCpuList(const std::string& text, std::vector<int>& cpus)
{
    cpus.clear();
    size_t i = 0, n = text.size();
    auto readNumber = [&](long& value) {
        size_t start = i;
        value = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + (text[i] - '0');
            // Checked after each digit, so value cannot overflow however long the number is, and a
            // single range adds at most 65537 entries.
            if (value > (1 << 16))
                return false;
            ++i;
        }
        // Requires at least one digit, which is what refuses "0-" and "1,,2".
        return i > start;
    };
    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i < n && text[i] == '\n')
        return true;  // an empty list
    while (i < n && text[i] != '\n') {
        long first = 0, last = 0;
        if (!readNumber(first))
            return false;
        last = first;
        if (i < n && text[i] == '-') {
            ++i;
            if (!readNumber(last) || last < first)
                return false;
        }
        for (long c = first; c <= last; ++c)
            cpus.push_back(static_cast<int>(c));
        if (i < n && text[i] == ',')
            ++i;
        else if (i < n && text[i] != '\n')
            return false;
    }
    // Input may be unordered or overlapping: "16-17,0" becomes 0, 16, 17. set_intersection needs
    // this order.
    std::sort(cpus.begin(), cpus.end());
    cpus.erase(std::unique(cpus.begin(), cpus.end()), cpus.end());
    return true;
}

std::vector<int> GetPerformanceProcessorsFrom(const std::string& cpuListFile)
{
    std::vector<int> allowed = GetAffinityProcessors();
    FILE* f = std::fopen(cpuListFile.c_str(), "re");
    if (!f)
        return allowed;
    char buffer[4096];
    size_t got = std::fread(buffer, 1, sizeof(buffer) - 1, f);
    std::fclose(f);
    buffer[got] = 0;
    std::vector<int> listed;
    if (!ParseCpuList(std::string(buffer, got), listed) || listed.empty())
        return allowed;
    std::vector<int> both;
    std::set_intersection(listed.begin(), listed.end(), allowed.begin(), allowed.end(), std::back_inserter(both));
    return both.empty() ? allowed : both;
}

std::vector<int> GetPerformanceProcessors()
{
    return GetPerformanceProcessorsFrom("/sys/devices/cpu_core/cpus");
}

}  // namespace platform
