#pragma once
// What the vector-kernel benchmarks share: the skip on a processor without AVX2, the count of a
// run (the benchmark's argument) and the items processed.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/ProcessorInfo.h"
#include "dsp/KernelSelect.h"

namespace dspbench {

inline bool SkipWithoutAvx2(benchmark::State& state)
{
    if (GetInstructionSetLevel() >= KernelLevelAvx2)
        return false;
    state.SkipWithError("the processor has no AVX2 (level below 8)");
    return true;
}

inline int Count(const benchmark::State& state)
{
    return static_cast<int>(state.range(0));
}

inline void Processed(benchmark::State& state)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

}  // namespace dspbench
