// One allocation and release of a scratch block: the block pool against the C heap.
#include "core/BlockPool.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void BM_BlockPoolAllocFree(benchmark::State& state)
{
    const int32_t size = static_cast<int32_t>(state.range(0));
    // Warm the pool so that the timed loop measures reuse, as in a running program.
    PoolBlock* warm = BlockPool::Allocate(size);
    BlockPool::Free(&warm);
    for (auto _ : state) {
        PoolBlock* b = BlockPool::Allocate(size);
        benchmark::DoNotOptimize(b->data);
        BlockPool::Free(&b);
        benchmark::ClobberMemory();
    }
}

void BM_MallocFree(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* p = std::aligned_alloc(32, size);
        benchmark::DoNotOptimize(p);
        std::free(p);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_BlockPoolAllocFree)->Arg(256)->Arg(4096)->Arg(65536)->Arg(262144);
BENCHMARK(BM_MallocFree)->Arg(256)->Arg(4096)->Arg(65536)->Arg(262144);
