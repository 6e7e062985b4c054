#pragma once
// Capacity rules shared by every array of the framework, 32-byte-aligned storage, plain
// aligned arrays, small arrays with inline room (aligned and plain heap blocks) and the
// tolerant sort of real-number arrays.
//
// Growth rule: adding to a full array gives the smallest power of two above the count.
// Fitted capacity f(n): n for 0 to 2, else the smallest power of two not below n.
// Shrink rule (removals that ask for it): with n the new count, when f(n) is below the
// capacity and capacity / 4 is at least n, the capacity becomes f(n).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

// ---------------------------------------------------------------------------------------
// Capacity rules and raw storage
// ---------------------------------------------------------------------------------------

// Smallest power of two above count (1, 2, 4, 8, ...).
inline int32_t ArrayGrownCapacity(int32_t count)
{
    if (count < 0)
        count = 0;
    if (count >= (1 << 30))
        throw std::bad_alloc();
    int32_t c = 1;
    while (c <= count)
        c <<= 1;
    return c;
}

// Smallest power of two not below n (n itself for n = 0 .. 2).
inline int32_t ArrayPowerOfTwoAtLeast(int32_t n)
{
    if (n <= 1)
        return n < 0 ? 0 : n;
    if (n > (1 << 30))
        throw std::bad_alloc();
    int32_t c = 1;
    while (c < n)
        c <<= 1;
    return c;
}

// Fitted capacity f(n).
inline int32_t ArrayFittedCapacity(int32_t n)
{
    return n <= 2 ? (n < 0 ? 0 : n) : ArrayPowerOfTwoAtLeast(n);
}

// The capacity the shrink rule gives for an array of `capacity` that now holds n elements;
// equal to `capacity` when the rule does not shrink.
inline int32_t ArrayShrunkCapacity(int32_t capacity, int32_t n)
{
    int32_t f = ArrayFittedCapacity(n);
    if (f < capacity && capacity / 4 >= n)
        return f;
    return capacity;
}

// The capacity an array of `capacity` takes to hold n elements, with `target` the capacity that
// fits n: the target when the capacity is below it, or when it is above and capacity / 4 is at
// least n; else the capacity stays.
inline int32_t ArrayRefittedCapacity(int32_t capacity, int32_t target, int32_t n)
{
    if (capacity < target || (target < capacity && capacity / 4 >= n))
        return target;
    return capacity;
}

// Plain heap blocks: realloc semantics, bad_alloc when the heap has nothing left.
// A size of 0 frees the block and gives null.
void* ArrayReallocate(void* block, size_t bytes);

// 32-byte-aligned blocks. AlignedReallocate keeps min(oldBytes, newBytes) bytes.
void* AlignedAllocate(size_t bytes);
void* AlignedReallocate(void* block, size_t oldBytes, size_t newBytes);
void AlignedFree(void* block);

// Bitwise relocation of elements (no constructor or destructor runs).
inline void ArrayMoveElements(void* to, const void* from, size_t bytes)
{
    if (bytes != 0)
        std::memmove(to, from, bytes);
}

// Stable bottom-up merge sort of values[0 .. count) through scratch (room for count elements).
// rightFirst(a, b) tells whether b, from the later run, goes before a; on false a goes first,
// which keeps equal elements in order. relocate(to, from, n) moves n elements bitwise. The
// sorted elements end in `values`.
template <class T, class RightFirst, class Relocate>
void ArrayMergeSort(T* values, T* scratch, int32_t count, RightFirst rightFirst, Relocate relocate)
{
    T* from = values;
    T* to = scratch;
    for (int32_t width = 1; width < count; width *= 2) {
        // One pass: runs of `width` from `from` merged pairwise into `to`.
        for (int32_t left = 0; left < count; left += 2 * width) {
            int32_t mid = left + width < count ? left + width : count;
            int32_t right = mid + width < count ? mid + width : count;
            int32_t i = left;
            int32_t j = mid;
            int32_t k = left;
            while (i < mid && j < right) {
                if (rightFirst(from[i], from[j]))
                    relocate(to + k++, from + j++, 1);
                else
                    relocate(to + k++, from + i++, 1);
            }
            relocate(to + k, from + i, mid - i);
            k += mid - i;
            relocate(to + k, from + j, right - j);
        }
        T* t = from;
        from = to;
        to = t;
        if (width > count / 2)
            break;
    }
    if (from != values)
        relocate(values, from, count);
}

// SetCapacity of an array {data, capacity, count} in a plain heap block: never below the
// count; the elements are relocated bitwise (realloc).
template <class A>
inline void ArraySetHeapCapacity(A& array, int32_t newCapacity)
{
    if (newCapacity < array.count)
        newCapacity = array.count;
    if (newCapacity == array.capacity)
        return;
    array.data =
        static_cast<decltype(array.data)>(ArrayReallocate(array.data, sizeof(*array.data) * size_t(newCapacity)));
    array.capacity = newCapacity;
}

// Moving an array {data, capacity, count}: `to` (whose own block is already released) takes
// the block of `from`, which is left empty.
template <class A>
inline void ArrayTakeBlock(A& to, A& from) noexcept
{
    to.data = from.data;
    to.capacity = from.capacity;
    to.count = from.count;
    from.data = nullptr;
    from.capacity = 0;
    from.count = 0;
}

// ---------------------------------------------------------------------------------------
// Aligned plain arrays
// ---------------------------------------------------------------------------------------

// An array of trivially copyable values in a 32-byte-aligned heap block.
template <class T>
class PlainArray {
    static_assert(std::is_trivially_copyable_v<T>, "PlainArray holds plain values");

public:
    T* data = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;

    PlainArray() = default;
    PlainArray(const PlainArray& other) { CopyFrom(other); }
    PlainArray(PlainArray&& other) noexcept { ArrayTakeBlock(*this, other); }
    PlainArray& operator=(const PlainArray& other)
    {
        if (this != &other) {
            Free();
            CopyFrom(other);
        }
        return *this;
    }
    PlainArray& operator=(PlainArray&& other) noexcept
    {
        if (this != &other) {
            Free();
            ArrayTakeBlock(*this, other);
        }
        return *this;
    }
    ~PlainArray() { Free(); }

    int32_t GetCount() const { return count; }
    T& operator[](int32_t index) { return data[index]; }
    const T& operator[](int32_t index) const { return data[index]; }

    int32_t Add(const T& value)
    {
        if (count == capacity) {
            T copy = value;  // the value may live in this array
            SetCapacity(ArrayGrownCapacity(count));
            data[count] = copy;
        } else {
            data[count] = value;
        }
        return count++;
    }
    void RemoveAt(int32_t index, bool shrink = true)
    {
        if (index < 0 || index >= count)
            return;
        ArrayMoveElements(data + index, data + index + 1, sizeof(T) * size_t(count - index - 1));
        --count;
        if (shrink)
            SetCapacity(ArrayShrunkCapacity(capacity, count));
    }
    void SetCapacity(int32_t newCapacity)
    {
        if (newCapacity < count)
            newCapacity = count;
        if (newCapacity == capacity)
            return;
        data = static_cast<T*>(AlignedReallocate(data, sizeof(T) * size_t(capacity), sizeof(T) * size_t(newCapacity)));
        capacity = newCapacity;
    }
    // Sets the count (growing the capacity to fit); new elements are zero.
    void SetCount(int32_t n)
    {
        if (n < 0)
            n = 0;
        if (n > capacity)
            SetCapacity(ArrayFittedCapacity(n));
        if (n > count)
            std::memset(static_cast<void*>(data + count), 0, sizeof(T) * size_t(n - count));
        count = n;
    }
    // Frees the aligned block; all three fields 0.
    void Free()
    {
        AlignedFree(data);
        data = nullptr;
        capacity = 0;
        count = 0;
    }

private:
    void CopyFrom(const PlainArray& other)
    {
        if (other.count > 0) {
            SetCapacity(ArrayFittedCapacity(other.count));
            std::memcpy(static_cast<void*>(data), other.data, sizeof(T) * size_t(other.count));
            count = other.count;
        }
    }
};

// The array of int32 values (32-byte aligned).
using YIntArray = PlainArray<int32_t>;

// ---------------------------------------------------------------------------------------
// Small arrays: the first N elements inline
// ---------------------------------------------------------------------------------------

// `data` points at the inline storage while the capacity is 1..N, at a heap block above N
// (32-byte aligned when Aligned), and is null at capacity 0.
template <class T, int32_t N, bool Aligned>
class SmallArray {
    static_assert(std::is_trivially_copyable_v<T>, "small arrays hold plain values");
    static_assert(N >= 1, "a small array has inline room");

public:
    static constexpr int32_t InlineCount = N;

    T* data = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;

    SmallArray() = default;
    SmallArray(const SmallArray& other) { CopyFrom(other); }
    SmallArray& operator=(const SmallArray& other)
    {
        if (this != &other) {
            count = 0;
            CopyFrom(other);
        }
        return *this;
    }
    ~SmallArray() { Release(); }

    int32_t GetCount() const { return count; }
    bool IsInline() const { return capacity >= 1 && capacity <= N; }
    T& operator[](int32_t index) { return data[index]; }
    const T& operator[](int32_t index) const { return data[index]; }
    T* begin() { return data; }
    T* end() { return data + count; }

    // Sets the capacity. n = 0 frees a heap block; above N the elements go into (or stay in)
    // a heap block; 1..N copies the first n elements back inline and frees the block.
    // With keepContents false the elements need not survive. `count` is cut to n.
    void Reserve(int32_t n, bool keepContents = true)
    {
        if (n < 0)
            n = 0;
        if (count > n)
            count = n;
        size_t keep = keepContents ? sizeof(T) * size_t(count) : 0;
        if (n == 0) {
            FreeHeap();
            data = nullptr;
        } else if (n > N) {
            if (capacity > N) {
                data = static_cast<T*>(Realloc(data, sizeof(T) * size_t(capacity), sizeof(T) * size_t(n), keep));
            } else {
                T* block = static_cast<T*>(Alloc(sizeof(T) * size_t(n)));
                if (keep != 0)
                    std::memcpy(static_cast<void*>(block), data, keep);
                data = block;
            }
        } else {
            if (capacity > N) {
                if (keep != 0)
                    std::memcpy(static_cast<void*>(Inline()), data, keep);
                FreeHeap();
            }
            data = Inline();
        }
        capacity = n;
    }
    void SetCapacity(int32_t n) { Reserve(n, true); }
    void Resize(int32_t n) { Reserve(n, true); }

    // Frees a heap block; data null, capacity and count 0.
    void Release()
    {
        FreeHeap();
        data = nullptr;
        capacity = 0;
        count = 0;
    }

    // Growth rule (smallest power of two above the count).
    int32_t Add(const T& value)
    {
        T copy = value;  // the value may live in this array
        if (count == capacity)
            Reserve(ArrayGrownCapacity(count));
        data[count] = copy;
        return count++;
    }
    // Grows one element at a time within the inline room, by the growth rule beyond it.
    int32_t Append(const T& value)
    {
        T copy = value;
        if (count == capacity)
            Reserve(count < N ? count + 1 : ArrayGrownCapacity(count));
        data[count] = copy;
        return count++;
    }
    int32_t InsertAt(int32_t index, const T& value)
    {
        T copy = value;
        if (count == capacity)
            Reserve(ArrayGrownCapacity(count));
        if (index < 0)
            index = 0;
        if (index > count)
            index = count;
        ArrayMoveElements(data + index + 1, data + index, sizeof(T) * size_t(count - index));
        data[index] = copy;
        ++count;
        return index;
    }
    void RemoveAt(int32_t index, bool shrink = true)
    {
        if (index < 0 || index >= count)
            return;
        ArrayMoveElements(data + index, data + index + 1, sizeof(T) * size_t(count - index - 1));
        --count;
        if (shrink) {
            int32_t c = ArrayShrunkCapacity(capacity, count);
            if (c != capacity)
                Reserve(c);
        }
    }
    // Nothing when n is above the count; else count = max(n, 0) and the capacity is fitted:
    // target = n within the inline room, else the smallest power of two not below n; the
    // capacity becomes the target when below it, or when above it and capacity / 4 >= n.
    void Truncate(int32_t n)
    {
        if (n > count)
            return;
        count = n < 0 ? 0 : n;
        int32_t target = count <= N ? count : ArrayPowerOfTwoAtLeast(count);
        int32_t c = ArrayRefittedCapacity(capacity, target, count);
        if (c != capacity)
            Reserve(c);
    }

private:
    alignas(T) unsigned char inlineStorage[sizeof(T) * N];

    T* Inline() { return reinterpret_cast<T*>(inlineStorage); }
    void FreeHeap()
    {
        if (capacity > N) {
            if constexpr (Aligned)
                AlignedFree(data);
            else
                std::free(data);
        }
    }
    static void* Alloc(size_t bytes)
    {
        if constexpr (Aligned)
            return AlignedAllocate(bytes);
        else
            return ArrayReallocate(nullptr, bytes);
    }
    static void* Realloc(void* block, size_t oldBytes, size_t newBytes, size_t /*keep*/)
    {
        if constexpr (Aligned)
            return AlignedReallocate(block, oldBytes, newBytes);
        else
            return ArrayReallocate(block, newBytes);
    }
    void CopyFrom(const SmallArray& other)
    {
        if (other.count > capacity)
            Reserve(other.count, false);
        if (other.count > 0)
            std::memcpy(static_cast<void*>(data), other.data, sizeof(T) * size_t(other.count));
        count = other.count;
    }
};

// Small pointer arrays: 8 inline with plain heap blocks; 8, 32 or 64 inline with aligned ones.
template <class T>
using SmallPointerArray8 = SmallArray<T*, 8, false>;
template <class T, int32_t N>
using SmallPointerArray = SmallArray<T*, N, true>;

// A 16-byte-element array with 32 elements inline and aligned heap blocks (the reader
// table of the reader/writer lock, point and segment lists).
template <class T>
using AlignedSmallArray32 = SmallArray<T, 32, true>;

// The real-number array: 8 doubles inline, aligned heap blocks.
using RealArray = SmallArray<double, 8, true>;

// Values closer than this are taken as equal by SortReals (their order is kept).
inline constexpr double SortRealsTolerance = 1e-10;

// Stable ascending merge sort; the right element goes first only when left - right exceeds
// the tolerance. Allocates nothing below 25600 elements.
void SortReals(RealArray& array);
void SortReals(double* values, int32_t count);
