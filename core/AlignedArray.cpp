#include "core/AlignedArray.h"

#include <memory>

namespace {

constexpr size_t kAlignment = 32;

size_t RoundToAlignment(size_t bytes)
{
    if (bytes > SIZE_MAX - (kAlignment - 1))
        throw std::bad_alloc();
    return (bytes + kAlignment - 1) & ~(kAlignment - 1);
}

// One merge pass: runs of `width` from `from` merged pairwise into `to`.
void MergePass(const double* from, double* to, int32_t count, int32_t width)
{
    for (int32_t left = 0; left < count; left += 2 * width) {
        int32_t mid = left + width < count ? left + width : count;
        int32_t right = mid + width < count ? mid + width : count;
        int32_t i = left;
        int32_t j = mid;
        int32_t k = left;
        while (i < mid && j < right) {
            // The right element overtakes only when it is clearly smaller; near-equal values
            // keep their order, which makes the sort stable.
            if (from[i] - from[j] > SortRealsTolerance)
                to[k++] = from[j++];
            else
                to[k++] = from[i++];
        }
        while (i < mid)
            to[k++] = from[i++];
        while (j < right)
            to[k++] = from[j++];
    }
}

} // namespace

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
    double* from = values;
    double* to = scratch;
    for (int32_t width = 1; width < count; width *= 2) {
        MergePass(from, to, count, width);
        double* t = from;
        from = to;
        to = t;
        if (width > count / 2)
            break;
    }
    if (from != values)
        std::memcpy(values, from, sizeof(double) * size_t(count));
}

void SortReals(RealArray& array)
{
    SortReals(array.data, array.count);
}
