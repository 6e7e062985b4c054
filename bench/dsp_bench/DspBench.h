#pragma once
// What the vector-kernel benchmarks share: the skip of a form the run leaves out, the count of
// a run (the benchmark's argument) and the items processed. Which forms run follows
// testsupport::TestedInstructionSetLevel, so QUARRIO_ISA_LEVEL_LIMIT imitates an older
// processor here as in the tests; the skipped rows carry the reason, and scripts/bench.sh
// prints "not run" for their pairs. Their arrays are Arrays, placed the same in every run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "core/testsupport/TestedInstructionSet.h"
#include "dsp/KernelSelect.h"

namespace dspbench {

// Where a benchmark's arrays lie. A short kernel's time depends on where its output lies from
// its input within a 4 KB page (the AVX2 scale of 256 floats: 10.3 ns with the output 1,040 bytes
// past the input, 11.5 at 2,080, 18.2 at 64 bytes short of a page), and a heap hands out the
// places its history left: the same benchmark ran steadily at one speed in one build and at
// another in the next, or after another order of the benchmarks before it. So each array takes
// pages of its own, the k-th array of a benchmark starting (k mod 4) · 1,088 bytes (17 cache
// lines) into its first page: our kernel and its reference, which make their arrays in the same
// order, get the same places in every run and every build. The count starts again at each
// benchmark's SkipBelow, which every benchmark calls first.
inline int& NextArraySlot()
{
    thread_local int slot = 0;
    return slot;
}

template <typename T>
struct PlacedAllocator {
    using value_type = T;
    static constexpr size_t Page = 4096;
    static constexpr size_t SlotStep = 1088;

    PlacedAllocator() = default;
    template <typename U>
    PlacedAllocator(const PlacedAllocator<U>&)
    {
    }

    T* allocate(size_t n)
    {
        const size_t offset = size_t(NextArraySlot()++ % 4) * SlotStep;
        if (n > (SIZE_MAX - offset - Page) / sizeof(T))
            throw std::bad_alloc();
        const size_t bytes = std::max(Page, (offset + n * sizeof(T) + Page - 1) / Page * Page);
        char* block = static_cast<char*>(std::aligned_alloc(Page, bytes));
        if (block == nullptr)
            throw std::bad_alloc();
        return reinterpret_cast<T*>(block + offset);
    }

    void deallocate(T* p, size_t)
    {
        // The offset is under a page: the block starts at the page that holds the array's start.
        std::free(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t(Page - 1)));
    }

    template <typename U>
    bool operator==(const PlacedAllocator<U>&) const
    {
        return true;
    }
};

template <typename T>
using Array = std::vector<T, PlacedAllocator<T>>;

// n values drawn evenly from [lo, hi] (or evenly in their logarithm), the same for a seed in
// every run.
template <typename T>
Array<T> Values(size_t n, double lo, double hi, uint32_t seed, bool logarithmic = false)
{
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> d(logarithmic ? std::log(lo) : lo, logarithmic ? std::log(hi) : hi);
    Array<T> v(n);
    for (T& x : v)
        x = static_cast<T>(logarithmic ? std::exp(d(random)) : d(random));
    return v;
}

// True, after marking the benchmark skipped, when the run leaves out the forms of the level
// (KernelLevelAvx2 for the AVX2 forms, KernelLevelAvx2 + 1 for the AVX-512 ones).
inline bool SkipBelow(benchmark::State& state, int level)
{
    NextArraySlot() = 0;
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
