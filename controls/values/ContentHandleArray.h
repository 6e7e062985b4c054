#pragma once
// ContentHandleArray: a growable array of shared caption contents, each element a handle that
// holds one reference on its painter. It grows in powers of two: when full, its capacity becomes
// the smallest 2^k - 1 at least the count, plus one, so the contents of a value list (or a
// preset list) are copied seldom however long it gets.
//
//     ContentHandleArray contents;
//     contents.Add(value->GetStepTextPainter(i));     // one more reference
//     contents.Clear(ArrayStorage::Free);             // every reference given back
//
// A handle given out by At stays valid until the next Add or Clear. GUI thread only.

#include <cstdint>
#include <memory>
#include <utility>

#include "graphics/text/TextPainterPtr.h"

enum class ArrayStorage : bool { Keep = false, Free = true };

class ContentHandleArray {
public:
    ContentHandleArray() = default;
    ContentHandleArray(const ContentHandleArray&) = delete;
    ContentHandleArray& operator=(const ContentHandleArray&) = delete;
    ~ContentHandleArray() { Clear(ArrayStorage::Free); }

    // Appends a copy of the handle (one more reference).
    void Add(const YTextPainterPtr& handle)
    {
        if (count == capacity)
            Grow();
        items[count++] = handle;
    }
    // Gives every reference back and empties the array; with Free its storage goes too.
    void Clear(ArrayStorage storage)
    {
        for (int32_t i = 0; i < count; ++i)
            items[i].Release();
        count = 0;
        if (storage == ArrayStorage::Free) {
            items.reset();
            capacity = 0;
        }
    }

    int32_t GetCount() const { return count; }
    int32_t GetCapacity() const { return capacity; }
    YTextPainterPtr& At(int32_t index) { return items[index]; }
    const YTextPainterPtr& At(int32_t index) const { return items[index]; }

private:
    void Grow()
    {
        int32_t next = 1;
        while (next - 1 < count)
            next *= 2;
        auto grown = std::make_unique<YTextPainterPtr[]>(size_t(next));
        for (int32_t i = 0; i < count; ++i)
            grown[i] = std::move(items[i]);
        items = std::move(grown);
        capacity = next;
    }

    std::unique_ptr<YTextPainterPtr[]> items;
    int32_t count = 0;
    int32_t capacity = 0;
};
