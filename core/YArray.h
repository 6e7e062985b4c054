#pragma once
// The framework's growable arrays and fixed hash sets.
//
// Every array is {data, capacity, count}. Elements are relocated bitwise when an array
// grows, shrinks or closes a gap: a YString has no pointer into itself, so this is safe, and
// no reference count changes while the elements move.
//
// Growth rule: adding to a full array gives the smallest power of two above the count.
// Fitted capacity f(n): n for 0 to 2, else the smallest power of two not below n.
// Shrink rule (removals that ask for it): with n the new count, when f(n) is below the
// capacity and capacity / 4 is at least n, the capacity becomes f(n).

#include "core/ClearMode.h"
#include "core/AlignedArray.h"
#include "core/YString.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// ---------------------------------------------------------------------------------------
// YStringArray
// ---------------------------------------------------------------------------------------

using YStringCompareFunction = int (*)(const YString& a, const YString& b);

class YStringArray {
public:
    YString* data = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;

    YStringArray() = default;
    YStringArray(const YStringArray& other);
    // Moving hands the block over and leaves the source empty.
    YStringArray(YStringArray&& other) noexcept;
    YStringArray& operator=(const YStringArray& other);
    YStringArray& operator=(YStringArray&& other) noexcept;
    ~YStringArray();

    int32_t GetCount() const { return count; }
    bool IsEmpty() const { return count == 0; }
    YString& operator[](int32_t index) { return data[index]; }
    const YString& operator[](int32_t index) const { return data[index]; }
    YString* begin() { return data; }
    YString* end() { return data + count; }
    const YString* begin() const { return data; }
    const YString* end() const { return data + count; }

    // Appends a copy; returns its index.
    int32_t Add(const YString& text);
    // Inserts a copy at index clamped to 0..count; returns the index used.
    int32_t InsertAt(int32_t index, const YString& text);
    // Nothing for an index outside the array. Without `keep` the string is released (with
    // it the caller has taken the string over bitwise). Then the shrink rule when asked.
    void RemoveAt(int32_t index, bool keep = false, bool shrink = true);
    // Releases every string and the storage.
    void Free();
    // Sets the capacity (never below count).
    void SetCapacity(int32_t newCapacity);

    // Stable merge sort by YString::CompareNoCase.
    void Sort();
    // The same merge sort with another comparison.
    void SortWith(YStringCompareFunction compare);
    // Inserts a copy into an array sorted by CompareNoCase; returns its index.
    int32_t InsertSorted(const YString& text);
    // The set insertion of an array sorted by CompareNoCase: true when the text was there
    // already, else it is inserted at its sorted place and the answer is false.
    bool AddUnique(const YString& text);
    // Bisection over the inclusive range first..last of an array sorted by CompareNoCase:
    // the index of an equal string, or -1 (also for an empty range).
    static int32_t FindSortedNoCase(int32_t first, int32_t last, const YStringArray& array, const YString& text);
    // The elements with the separator between each two; empty for an empty array.
    static YString Join(const YStringArray& array, const YString& separator);

private:
    void GrowForOneMore();
};

// The split of a text into an array is YString::SplitToArray (declared with YString, defined
// with the arrays): an empty piece adds the filler, a text ending with a separator adds no
// trailing empty piece, an empty text adds nothing.

// ---------------------------------------------------------------------------------------
// Pointer arrays
// ---------------------------------------------------------------------------------------

template <class T>
class PtrArray {
public:
    T** data = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;

    PtrArray() = default;
    PtrArray(const PtrArray& other) { CopyFrom(other); }
    PtrArray(PtrArray&& other) noexcept { ArrayTakeBlock(*this, other); }
    PtrArray& operator=(const PtrArray& other)
    {
        if (this != &other) {
            Free();
            CopyFrom(other);
        }
        return *this;
    }
    PtrArray& operator=(PtrArray&& other) noexcept
    {
        if (this != &other) {
            Free();
            ArrayTakeBlock(*this, other);
        }
        return *this;
    }
    ~PtrArray() { Free(); }

    int32_t GetCount() const { return count; }
    T*& operator[](int32_t index) { return data[index]; }
    T* operator[](int32_t index) const { return data[index]; }

    int32_t Add(T* pointer)
    {
        if (count == capacity)
            SetCapacity(ArrayGrownCapacity(count));
        data[count] = pointer;
        return count++;
    }
    int32_t InsertAt(int32_t index, T* pointer)
    {
        if (count == capacity)
            SetCapacity(ArrayGrownCapacity(count));
        if (index < 0)
            index = 0;
        if (index > count)
            index = count;
        ArrayMoveElements(data + index + 1, data + index, sizeof(T*) * size_t(count - index));
        data[index] = pointer;
        ++count;
        return index;
    }
    void RemoveAt(int32_t index, bool shrink = true)
    {
        if (index < 0 || index >= count)
            return;
        ArrayMoveElements(data + index, data + index + 1, sizeof(T*) * size_t(count - index - 1));
        --count;
        if (shrink)
            SetCapacity(ArrayShrunkCapacity(capacity, count));
    }
    // Inserts the pointer into an array kept in ascending order of keyOf(element) (a double),
    // keys compared with the tolerance 1e-10, and returns its index. A key not below the last
    // key goes to the end and one not above the first to the front; otherwise the pointer goes
    // before the first element whose key is not smaller than its own: among equal keys inside
    // the array the new one comes first, at the end it comes last. Below 8 elements the search
    // is linear, from 8 on by halving; both find the same place.
    template <class KeyOf>
    int32_t InsertSorted(T* pointer, KeyOf keyOf)
    {
        constexpr double tolerance = 1e-10;
        const double key = keyOf(pointer);
        if (count == 0 || !(key < keyOf(data[count - 1]) - tolerance))
            return InsertAt(count, pointer);
        if (!(key > keyOf(data[0]) + tolerance))
            return InsertAt(0, pointer);
        int32_t index = 1;
        if (count < 8) {
            while (index < count && keyOf(data[index]) < key - tolerance)
                ++index;
        } else {
            // data[0] is smaller and data[count - 1] is not: the answer lies in 1 .. count - 1.
            int32_t low = 1, high = count - 1;
            while (low < high) {
                const int32_t middle = low + (high - low) / 2;
                if (keyOf(data[middle]) < key - tolerance)
                    low = middle + 1;
                else
                    high = middle;
            }
            index = low;
        }
        return InsertAt(index, pointer);
    }
    int32_t IndexOf(const T* pointer) const
    {
        for (int32_t i = 0; i < count; ++i)
            if (data[i] == pointer)
                return i;
        return -1;
    }
    // Forgets the pointers; the storage stays unless freeStorage.
    void Clear(bool freeStorage = true)
    {
        count = 0;
        if (freeStorage)
            Free();
    }
    void Free()
    {
        std::free(data);
        data = nullptr;
        capacity = 0;
        count = 0;
    }
    void SetCapacity(int32_t newCapacity) { ArraySetHeapCapacity(*this, newCapacity); }
    // Moves every pointer to the end of the destination, in order (an empty destination takes
    // the storage over); this array ends empty without storage.
    void MoveAppendTo(PtrArray& destination)
    {
        if (&destination == this)
            return;
        if (destination.count == 0) {
            destination.Free();
            ArrayTakeBlock(destination, *this);
            return;
        }
        if (count > 0) {
            if (destination.capacity < destination.count + count)
                destination.SetCapacity(ArrayFittedCapacity(destination.count + count));
            std::memcpy(destination.data + destination.count, data, sizeof(T*) * size_t(count));
            destination.count += count;
        }
        Free();
    }

private:
    void CopyFrom(const PtrArray& other)
    {
        if (other.count > 0) {
            SetCapacity(ArrayFittedCapacity(other.count));
            std::memcpy(data, other.data, sizeof(T*) * size_t(other.count));
            count = other.count;
        }
    }
};

// The untyped pointer array.
using YPointerArray = PtrArray<void>;

// An array that owns its objects (deleted through their virtual destructors).
template <class T>
class OwnedPtrArray {
    static_assert(std::has_virtual_destructor_v<T>, "owned objects need a virtual destructor");

public:
    T** data = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;

    OwnedPtrArray() = default;
    OwnedPtrArray(const OwnedPtrArray&) = delete;
    OwnedPtrArray& operator=(const OwnedPtrArray&) = delete;
    OwnedPtrArray(OwnedPtrArray&& other) noexcept { ArrayTakeBlock(*this, other); }
    OwnedPtrArray& operator=(OwnedPtrArray&& other) noexcept
    {
        if (this != &other) {
            Clear();
            ArrayTakeBlock(*this, other);
        }
        return *this;
    }
    ~OwnedPtrArray() { Clear(); }

    int32_t GetCount() const { return count; }
    T* operator[](int32_t index) const { return data[index]; }

    // Takes ownership of the object.
    int32_t Add(T* object)
    {
        if (count == capacity) {
            try {
                SetCapacity(ArrayGrownCapacity(count));
            } catch (...) {
                delete object;
                throw;
            }
        }
        data[count] = object;
        return count++;
    }
    // Without `keep` the object is deleted first; with it the caller takes it over.
    void RemoveAt(int32_t index, bool keep = false, bool shrink = true)
    {
        if (index < 0 || index >= count)
            return;
        T* object = data[index];
        ArrayMoveElements(data + index, data + index + 1, sizeof(T*) * size_t(count - index - 1));
        --count;
        if (!keep)
            delete object;
        if (shrink)
            SetCapacity(ArrayShrunkCapacity(capacity, count));
    }
    // Deletes every non-null object and frees the storage.
    void Clear()
    {
        // Detach first so that a destructor that looks at the array sees it consistent.
        T** old = data;
        int32_t oldCount = count;
        data = nullptr;
        capacity = 0;
        count = 0;
        for (int32_t i = 0; i < oldCount; ++i)
            delete old[i];
        std::free(old);
    }
    void SetCapacity(int32_t newCapacity) { ArraySetHeapCapacity(*this, newCapacity); }
};

// An array of owned pointers to heap-allocated shared handles (each handle holds one
// reference to a shared object; deleting the handle releases it).
template <class Handle>
class SharedPtrArray {
public:
    Handle** data = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;

    SharedPtrArray() = default;
    SharedPtrArray(const SharedPtrArray&) = delete;
    SharedPtrArray& operator=(const SharedPtrArray&) = delete;
    ~SharedPtrArray() { Clear({}); }

    int32_t GetCount() const { return count; }
    Handle* operator[](int32_t index) const { return data[index]; }

    int32_t Add(Handle* handle)
    {
        if (count == capacity) {
            try {
                int32_t c = ArrayGrownCapacity(count);
                data = static_cast<Handle**>(ArrayReallocate(data, sizeof(Handle*) * size_t(c)));
                capacity = c;
            } catch (...) {
                delete handle;
                throw;
            }
        }
        data[count] = handle;
        return count++;
    }
    // keepObjects: the pointers are only set to null (someone else owns the handles);
    // otherwise every handle is deleted. freeStorage frees the block. count becomes 0.
    void Clear(ClearMode mode)
    {
        for (int32_t i = 0; i < count; ++i) {
            Handle* h = data[i];
            data[i] = nullptr;
            if (!mode.keepObjects)
                delete h;
        }
        count = 0;
        if (mode.freeStorage) {
            std::free(data);
            data = nullptr;
            capacity = 0;
        }
    }
};

// Calls the object's Close, clears the pointer, then deletes the object.
template <class T>
void CloseAndDelete(T*& object)
{
    T* o = object;
    if (o == nullptr)
        return;
    o->Close();
    object = nullptr;
    delete o;
}

// Arrays of 8-byte points with 32 inline (Append grows one element at a time inline).
template <class Point>
using PointArray = SmallArray<Point, 32, true>;

// ---------------------------------------------------------------------------------------
// Named string lists (file-type filters)
// ---------------------------------------------------------------------------------------

class NamedStringList {
public:
    YString name;
    YStringArray items;  // sorted by CompareNoCase

    // itemsText is split at ';' and sorted; an empty text gives a list without items.
    NamedStringList(const YString& listName, const YString& itemsText);
};

class NamedStringLists {
public:
    NamedStringList** data = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;

    NamedStringLists() = default;
    NamedStringLists(const NamedStringLists&) = delete;
    NamedStringLists& operator=(const NamedStringLists&) = delete;
    ~NamedStringLists();

    int32_t GetCount() const { return count; }
    NamedStringList* operator[](int32_t index) const { return data[index]; }

    void Add(const YString& name, const YString& itemsText);
    // The first list whose items contain the text (CompareNoCase), or a list without items
    // (which matches every text); null when none.
    const NamedStringList* FindContaining(const YString& text) const;
    // Whether FindContaining finds the extension of the path.
    bool ContainsExtensionOf(const YString& path) const;
    // Deletes every list (or with keepObjects only forgets them); frees the pointer storage
    // with freeStorage; count 0.
    void Clear(ClearMode mode = {});
};

// ---------------------------------------------------------------------------------------
// Fixed hash sets
// ---------------------------------------------------------------------------------------

// Base of objects that a hash set may own (deleted through the virtual destructor).
class YOwnedObject {
public:
    virtual ~YOwnedObject() = default;
};

// A value record: kind 1 = a value that is not owned, kind 2 = an object (YOwnedObject*)
// that the set deletes when owned and replaced or cleared.
struct HashSetValue {
    int32_t kind = 0;
    void* pointer = nullptr;
    uint8_t owned = 0;
};

struct HashSetSlot {
    uint32_t key = 0xFFFFFFFFu;  // all bits set marks a free slot
    int32_t kind = 0;
    void* pointer = nullptr;
    uint8_t owned = 0;
};

inline constexpr uint32_t HashSetFreeKey = 0xFFFFFFFFu;

// Operations shared by the fixed sets (slotCount 16 or 8).
namespace FixedHashSetOps {
int32_t StartSlot(uint32_t key, int32_t slotCount);
void Insert(HashSetSlot* slots, int32_t slotCount, uint32_t key, HashSetValue& value);
HashSetSlot* Find(HashSetSlot* slots, int32_t slotCount, uint32_t key);
bool Remove(HashSetSlot* slots, int32_t slotCount, uint32_t key);
void Clear(HashSetSlot* slots, int32_t slotCount);
}  // namespace FixedHashSetOps

template <int32_t Slots>
class FixedHashSet {
public:
    HashSetSlot slots[Slots];

    FixedHashSet() = default;
    FixedHashSet(const FixedHashSet&) = delete;
    FixedHashSet& operator=(const FixedHashSet&) = delete;
    ~FixedHashSet() { FixedHashSetOps::Clear(slots, Slots); }

    // Stores the value under the key: a slot that already holds the key is reused (an owned
    // object in it deleted first), else the first free slot in probe order. Ownership moves
    // into the set (value.owned is cleared). Throws "The hash set is full." when neither
    // exists; nothing changes then.
    void Insert(uint32_t key, HashSetValue& value) { FixedHashSetOps::Insert(slots, Slots, key, value); }
    void Insert(uint32_t key, HashSetValue&& value) { FixedHashSetOps::Insert(slots, Slots, key, value); }
    // The slot holding the key, in probe order, or null.
    HashSetSlot* Find(uint32_t key) { return FixedHashSetOps::Find(slots, Slots, key); }
    const HashSetSlot* Find(uint32_t key) const
    {
        return FixedHashSetOps::Find(const_cast<HashSetSlot*>(slots), Slots, key);
    }
    // Frees the key's slot (deleting an owned object); false when the key is absent.
    bool Remove(uint32_t key) { return FixedHashSetOps::Remove(slots, Slots, key); }
    // Frees every slot (deleting owned objects).
    void Clear() { FixedHashSetOps::Clear(slots, Slots); }
};

using FixedHashSet16 = FixedHashSet<16>;
using FixedHashSet8 = FixedHashSet<8>;
