/*
 * Supplies the raw blocks behind the array templates and sorts doubles with the shared merge sort.
 * Aligned requests are rounded up to whole 32-byte units, and every block here comes from the C
 * heap, so std::free releases it. A failed request throws std::bad_alloc while the old block is
 * still intact.
 */
#include "core/AlignedArray.h"

#include <memory>

namespace {

constexpr size_t kAlignment = 32;

size_t RoundToAlignment(size_t bytes)
{
    // Without this check a size near SIZE_MAX would wrap to a tiny block.
    if (bytes > SIZE_MAX - (kAlignment - 1))
        throw std::bad_alloc();
    return (bytes + kAlignment - 1) & ~(kAlignment - 1);
}

}  // namespace

void* ArrayReallocate(void* block, size_t bytes)
{
    if (bytes == 0) {
        std::free(block);
        return nullptr;
    }
    void* p = std::realloc(block, bytes);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void* AlignedAllocate(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    void* p = std::aligned_alloc(kAlignment, RoundToAlignment(bytes));
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void* AlignedReallocate(void* block, size_t oldBytes, size_t newBytes)
{
    if (newBytes == 0) {
        std::free(block);
        return nullptr;
    }
    // Both sizes fill the same number of 32-byte units, so the block already has the room: 20 and
    // 32 bytes both round to 32, while 33 rounds to 64 and moves.
    if (block != nullptr && RoundToAlignment(oldBytes) == RoundToAlignment(newBytes))
        return block;
    void* p = AlignedAllocate(newBytes);
    if (block != nullptr) {
        std::memcpy(p, block, oldBytes < newBytes ? oldBytes : newBytes);
        std::free(block);
    }
    return p;
}

void AlignedFree(void* block)
{
    std::free(block);
}

void SortReals(double* values, int32_t count)
{
    if (values == nullptr || count < 2)
        return;
    constexpr int32_t kStackLimit = 25600;
    std::unique_ptr<double[]> heapScratch;
    double* scratch;
    if (count < kStackLimit) {
        // Below the limit the scratch area lives on the stack (at most 200 KB).
        scratch = static_cast<double*>(__builtin_alloca(sizeof(double) * size_t(count)));
    } else {
        heapScratch.reset(new double[size_t(count)]);
        scratch = heapScratch.get();
    }
    // The right element overtakes only when it is clearly smaller; near-equal values keep their
    // order, which makes the sort stable.
    ArrayMergeSort(
        values, scratch, count, [](double a, double b) { return a - b > SortRealsTolerance; },
        [](double* to, const double* from, int32_t n) {
            // A merge that has used up a run passes n = 0 for it.
            if (n > 0)
                std::memcpy(to, from, sizeof(double) * size_t(n));
        });
}

void SortReals(RealArray& array)
{
    SortReals(array.data, array.count);
}
