#pragma once
// Processor queries: cpuid, xgetbv, the floating-point control word, logical processors.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct CpuidResult {
    uint32_t eax = 0;
    uint32_t ebx = 0;
    uint32_t ecx = 0;
    uint32_t edx = 0;
};

// Instruction readers are plain function pointers so that tests can grade made-up processors.
using CpuidFunction = CpuidResult (*)(uint32_t leaf, uint32_t subleaf);
using XgetbvFunction = uint64_t (*)(uint32_t xcr);

// The processor's own answers. Xgetbv must be called only when cpuid leaf 1 reports OSXSAVE.
CpuidResult ReadCpuid(uint32_t leaf, uint32_t subleaf);
uint64_t ReadXgetbv(uint32_t xcr);

// Flush-to-zero and denormals-are-zero for SSE arithmetic on the calling thread
// (MXCSR |= 0x8040).
void EnableFlushToZero();
uint32_t GetFloatControlWord();
void SetFloatControlWord(uint32_t mxcsr);

// Logical processors the process may run on (CPU_COUNT of its affinity); 0 when unknown.
int GetLogicalProcessorCount();
// The processors of the process's affinity, ascending.
std::vector<int> GetAffinityProcessors();
// The performance cores: /sys/devices/cpu_core/cpus on a hybrid processor, limited to the
// affinity; otherwise every processor of the affinity.
std::vector<int> GetPerformanceProcessors();
// Same, reading the list from the given file (tests use a made-up one).
std::vector<int> GetPerformanceProcessorsFrom(const std::string& cpuListFile);

// Parses a kernel CPU list such as "0-7,16,18-19". False on malformed text.
bool ParseCpuList(const std::string& text, std::vector<int>& cpus);

}  // namespace platform
