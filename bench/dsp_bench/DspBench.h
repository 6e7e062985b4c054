#pragma once
// What the vector-kernel benchmarks share: the skip of a form the run leaves out, the count of
// a run (the benchmark's argument) and the items processed. Which forms run follows
// testsupport::TestedInstructionSetLevel, so QUARRIO_ISA_LEVEL_LIMIT imitates an older
// processor here as in the tests; the skipped rows carry the reason, and scripts/bench.sh
// prints "not run" for their pairs.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/testsupport/TestedInstructionSet.h"
#include "dsp/KernelSelect.h"

namespace dspbench {

// True, after marking the benchmark skipped, when the run leaves out the forms of the level
// (KernelLevelAvx2 for the AVX2 forms, KernelLevelAvx2 + 1 for the AVX-512 ones).
inline bool SkipBelow(benchmark::State& state, int level)
{
    if (testsupport::TestedInstructionSetLevel() >= level)
        return false;
    state.SkipWithError(level > KernelLevelAvx2 ? "the AVX-512 forms need level 9" : "the AVX2 forms need level 8");
    return true;
}

inline bool SkipWithoutAvx2(benchmark::State& state)
{
    return SkipBelow(state, KernelLevelAvx2);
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
