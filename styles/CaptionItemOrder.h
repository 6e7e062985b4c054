#pragma once
// The order of a control's caption items: a stable sort by the items' signed 8-bit order keys,
// smallest first, equal keys in their earlier order (the preset bar's "Presets" item stores
// 156, which as a signed key is -100 and so comes first). A bottom-up merge sort whose scratch
// array lies on the stack for fewer than 25600 items, so sorting the few items of a caption
// allocates nothing.

#include "core/YArray.h"

#include <cstdint>
#include <cstring>
#include <memory>

class YControlAttachment;

constexpr int32_t CaptionSortStackItems = 25600;

namespace CaptionItemOrderDetail {

// Runs of width 1, 2, 4, ... merged pairwise from one array into the other, alternating.
template <class T>
void MergeSort(T** items, T** scratch, int32_t n)
{
    T** from = items;
    T** to = scratch;
    for (int32_t width = 1; width < n; width *= 2) {
        for (int32_t start = 0; start < n; start += 2 * width) {
            const int32_t middle = start + width < n ? start + width : n;
            const int32_t end = start + 2 * width < n ? start + 2 * width : n;
            int32_t a = start, b = middle, k = start;
            while (a < middle && b < end)
                to[k++] = int8_t(from[b]->orderKey) < int8_t(from[a]->orderKey) ? from[b++] : from[a++];
            while (a < middle)
                to[k++] = from[a++];
            while (b < end)
                to[k++] = from[b++];
        }
        T** swap = from;
        from = to;
        to = swap;
    }
    if (from != items)
        std::memcpy(items, from, sizeof(T*) * size_t(n));
}

}  // namespace CaptionItemOrderDetail

// Sorts n items (each with an `orderKey` read as a signed 8-bit value) in place.
template <class T>
void SortByOrderKey(T** items, int32_t n)
{
    if (n < 2)
        return;
    if (n < CaptionSortStackItems) {
        T* scratch[CaptionSortStackItems];
        CaptionItemOrderDetail::MergeSort(items, scratch, n);
    } else {
        std::unique_ptr<T*[]> scratch(new T*[size_t(n)]);
        CaptionItemOrderDetail::MergeSort(items, scratch.get(), n);
    }
}

// SortCaptionItems: a control's attachment list in caption order.
void SortCaptionItems(PtrArray<YControlAttachment>& items);
