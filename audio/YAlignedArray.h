#pragma once
// YAlignedArray: the growable float or double array on 32-byte-aligned storage that holds the
// analysis work data. SetCount(n) growing reallocates to exactly n when the capacity is short
// (the contents kept, new elements not initialised); not growing, the capacity is refitted to
// the count (a power of two from 3 on), shrinking only when the count is at most a quarter of
// it; a count of 0 frees the storage.

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/AlignedArray.h"

template <class T>
class YAlignedArray {
    static_assert(std::is_trivially_copyable_v<T>, "aligned arrays hold plain values");

public:
    YAlignedArray() = default;
    ~YAlignedArray() { Free(); }
    YAlignedArray(const YAlignedArray&) = delete;
    YAlignedArray& operator=(const YAlignedArray&) = delete;

    void SetCount(int32_t n)
    {
        if (n > count) {
            if (capacity < n)
                Reallocate(n);
            count = n;
            return;
        }
        count = n < 0 ? 0 : n;
        const int32_t target = count >= 3 ? ArrayPowerOfTwoAtLeast(count) : count;
        const int32_t refitted = ArrayRefittedCapacity(capacity, target, count);
        if (refitted != capacity)
            Reallocate(refitted);
    }
    // Sets every element of the count to zero.
    void Zero()
    {
        if (count > 0)
            std::memset(static_cast<void*>(data), 0, sizeof(T) * size_t(count));
    }
    void Free()
    {
        AlignedFree(data);
        data = nullptr;
        capacity = 0;
        count = 0;
    }

    T& operator[](int32_t i) { return data[i]; }
    const T& operator[](int32_t i) const { return data[i]; }

    T* data = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;

private:
    void Reallocate(int32_t n)
    {
        if (n == 0) {
            AlignedFree(data);
            data = nullptr;
            capacity = 0;
            return;
        }
        data = static_cast<T*>(AlignedReallocate(data, sizeof(T) * size_t(capacity), sizeof(T) * size_t(n)));
        capacity = n;
    }
};
