#pragma once
// Processor and system information: the grade of the processor's vector instruction sets,
// the architecture index and report derived from it, the native-machine test and the
// number of logical processors.

#include <cstdint>

#include "core/YString.h"
#include "platform/Cpu.h"

// 0 = no usable vector support, 1 SSE, 2 SSE2, 3 SSE3, 4 SSSE3, 5 SSE4.1, 6 SSE4.2 and
// POPCNT, 7 AVX usable, 8 AVX2 (with FMA, BMI1, BMI2), 9 AVX-512 (AVX512F and its state
// enabled by the operating system). Determined once per process and cached.
int32_t GetInstructionSetLevel();
// The grading itself, with the instruction readers given (tests pass made-up processors).
int32_t ComputeInstructionSetLevel(platform::CpuidFunction cpuid, platform::XgetbvFunction xgetbv);

// True when the text kernels (UTF-8 decoding and encoding, the XML reader's and writer's scans)
// may take their 512-bit form: AVX-512 usable (level 9) with its byte and word instructions
// (AVX512BW, AVX512VL), the byte compress and expand instructions (VBMI, VBMI2) and BMI2.
// Determined once per process and cached; AllowWideTextKernels(false) turns the form off, so
// tests can check that both forms give the same.
bool HasWideTextKernels() noexcept;
bool ComputeWideTextKernels(platform::CpuidFunction cpuid, platform::XgetbvFunction xgetbv);
// True when the text kernels that have a 256-bit form (the UTF-8 decoding, the XML reader's
// character data and quoted values, the XML writer's escaping of 16-bit text) may take it where
// the 512-bit one is not there: AVX2 usable (level 8 or 9; level 8 includes BMI1, BMI2 and
// POPCNT). AllowWideTextKernels(false) turns this form off too.
bool HasAvx2TextKernels() noexcept;
void AllowWideTextKernels(bool allowed) noexcept;
// Turns the wide and the 256-bit forms off for its lifetime and on again when it ends, even by
// an exception or a failed assertion (tests and fuzz targets compare them with the plain form).
class PlainTextKernels {
public:
    PlainTextKernels() noexcept { AllowWideTextKernels(false); }
    ~PlainTextKernels() { AllowWideTextKernels(true); }
    PlainTextKernels(const PlainTextKernels&) = delete;
    PlainTextKernels& operator=(const PlainTextKernels&) = delete;
};
// Level - 1, clamped to 0..8.
int32_t GetArchitectureIndex();
int32_t ArchitectureIndexForLevel(int32_t level);

// "Instruction set support:" and one styled line per instruction set.
YString GetInstructionSetReport();
YString BuildInstructionSetReport(int32_t level);

// True when the system runs on an ARM processor under emulation; never on x86-64.
bool QueryNativeMachine();

// The number of logical processors the process may run on; 0 when it cannot tell.
int32_t GetLogicalProcessorCount();
