#pragma once
// Skipping a benchmark run whose set-up failed.
//
// Google Benchmark 1.7 counts a run that skips before its timing loop as 0 iterations, and a
// benchmark whose repetitions report different counts ends the program in ComputeStats ("Check
// `(run_iterations) == (run.iterations)' failed"), so one repetition whose set-up fails (a
// display that does not answer, a window without the drawer asked for) ends a run with
// --benchmark_repetitions. SkipRun skips from inside the loop: the run keeps the repetition's
// count, and only its error is reported.
//
//     if (display == nullptr) {
//         benchbits::SkipRun(state, "no X display");
//         return;
//     }

#include <benchmark/benchmark.h>

namespace benchbits {

inline void SkipRun(benchmark::State& state, const char* why)
{
    for (auto _ : state) {
        state.SkipWithError(why);
        break;
    }
}

}  // namespace benchbits
