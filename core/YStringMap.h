#pragma once
// YStringMap: the framework's map from a name to a value. Names are YStrings compared without
// case (CompareNoCase: ASCII case and the fold table); the map has 32 buckets made at the first
// insertion, each a small array sorted by name with room for 4 entries inside the bucket,
// searched by bisection. Keys may repeat: Insert never replaces or rejects an equal name.
//
// The bucket of a name is its key hash (HashKeyName: 'A' to 'Z' lower-cased, nothing else
// folded) AND 31. So two names that compare equal but differ in a character above 127 usually
// land in different buckets and are then different keys.
//
// Value kinds: a borrowed pointer (YStringMap<T*>), an owned object deleted through its
// virtual destructor at Clear (YStringMap<T*, true>), or a value such as YString that is
// destroyed with its entry (YStringMap<YString>). The map has no lock: users guard it.

#include "core/AlignedArray.h"
#include "core/YString.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// The bucket hash of a name (equal to the key hash of YKey; the empty name gives 0).
uint32_t YStringMapHash(const YString& name) noexcept;
// The key comparison: stored key on the left, whole texts, no case.
int32_t YStringMapCompare(const YString& storedKey, const YString& name) noexcept;

template <class V, bool OwnsValues = false>
class YStringMap {
    static_assert(!OwnsValues || std::is_pointer_v<V>, "an owning map holds pointers");

public:
    struct Entry {
        YString key;
        V value;
    };

    struct Bucket {
        static constexpr int32_t RoomEntries = 4;
        Entry* entries;
        int32_t capacity;
        int32_t length;
        alignas(Entry) unsigned char room[sizeof(Entry) * RoomEntries];

        Entry* Room() { return reinterpret_cast<Entry*>(room); }
    };

    static constexpr int32_t DefaultBucketCount = 32;

    Bucket* buckets = nullptr;
    int32_t bucketCapacity = 0;
    int32_t bucketCount = 0;
    int32_t mask = 0;
    int32_t entryCount = 0;

    YStringMap() = default;
    YStringMap(const YStringMap&) = delete;
    YStringMap& operator=(const YStringMap&) = delete;
    ~YStringMap() noexcept { Clear(); }

    int32_t GetCount() const { return entryCount; }

    // Copies the name and inserts {copy, value}. An owning map takes the object over; when
    // the insertion fails (no memory) an owned object is deleted and the failure passes on.
    void Insert(const YString& name, const V& value)
    {
        try {
            InsertEntry(name, value);
        } catch (...) {
            if constexpr (OwnsValues)
                delete value;
            throw;
        }
    }

    // Pointer kinds: the stored pointer or null. Other kinds: a pointer to the stored value
    // or null. With repeated names any one of the equal entries may be found.
    auto Find(const YString& name) const
    {
        Entry* e = FindEntry(name);
        if constexpr (std::is_pointer_v<V>)
            return e != nullptr ? e->value : static_cast<V>(nullptr);
        else
            return e != nullptr ? static_cast<const V*>(&e->value) : static_cast<const V*>(nullptr);
    }
    V* FindValue(const YString& name) { return FindValuePointer(name); }

    // Calls f(key, value) for every entry, bucket by bucket.
    template <class F>
    void ForEach(F&& f)
    {
        for (int32_t i = 0; i < bucketCount; ++i)
            for (int32_t j = 0; j < buckets[i].length; ++j)
                f(buckets[i].entries[j].key, buckets[i].entries[j].value);
    }

    // Releases every entry as its kind requires (an owning map deletes its objects), frees the
    // bucket storage and the bucket array. The next insertion starts afresh with 32 buckets.
    void Clear() noexcept
    {
        for (int32_t i = 0; i < bucketCount; ++i)
            ClearBucket(buckets[i]);
        std::free(buckets);
        buckets = nullptr;
        bucketCapacity = 0;
        bucketCount = 0;
        mask = 0;
        entryCount = 0;
    }

    // Deletes every pointer value, then clears (for maps of owned objects held as V = T*).
    void ClearAndDelete() noexcept
    {
        static_assert(std::is_pointer_v<V>, "ClearAndDelete is for pointer values");
        for (int32_t i = 0; i < bucketCount; ++i)
            for (int32_t j = 0; j < buckets[i].length; ++j) {
                V object = buckets[i].entries[j].value;
                buckets[i].entries[j].value = nullptr;
                delete object;
            }
        Clear();
    }

    // Rounds n up to a power of two when above 2, sets the mask, adds empty buckets or clears
    // and drops surplus ones, then fits the array's storage.
    void SetBucketCount(int32_t n)
    {
        if (n < 0)
            n = 0;
        if (n > 2)
            n = ArrayPowerOfTwoAtLeast(n);
        mask = n - 1;
        if (n < bucketCount) {
            for (int32_t i = n; i < bucketCount; ++i) {
                entryCount -= buckets[i].length;
                ClearBucket(buckets[i]);
            }
            bucketCount = n;
        } else if (n > bucketCount) {
            AddEmptyBuckets(n);
        }
        if (bucketCapacity != bucketCount)
            ResizeBucketArray(bucketCount);
    }

    // A bucket's reserve rule: 0 frees a heap block; above 4 entries a heap block (moved from
    // the room or reallocated); within the room the first entries come back from the block.
    static void ReserveBucket(Bucket& b, int32_t c)
    {
        // Callers never cut live entries: c is at least the length.
        const bool onHeap = b.capacity > Bucket::RoomEntries;
        if (c == 0) {
            if (onHeap)
                std::free(b.entries);
            b.entries = nullptr;
        } else if (c > Bucket::RoomEntries) {
            if (onHeap) {
                b.entries = static_cast<Entry*>(ArrayReallocate(b.entries, sizeof(Entry) * size_t(c)));
            } else {
                Entry* block = static_cast<Entry*>(ArrayReallocate(nullptr, sizeof(Entry) * size_t(c)));
                if (b.length > 0)
                    std::memcpy(static_cast<void*>(block), static_cast<const void*>(b.entries),
                                sizeof(Entry) * size_t(b.length));
                b.entries = block;
            }
        } else {
            if (onHeap) {
                if (b.length > 0)
                    std::memcpy(static_cast<void*>(b.Room()), static_cast<const void*>(b.entries),
                                sizeof(Entry) * size_t(b.length));
                std::free(b.entries);
            }
            b.entries = b.Room();
        }
        b.capacity = c;
    }

private:
    Entry* FindEntry(const YString& name) const
    {
        if (bucketCount == 0)
            return nullptr;
        const Bucket& b = buckets[YStringMapHash(name) & uint32_t(mask)];
        int32_t low = 0;
        int32_t high = b.length - 1;
        while (low <= high) {
            int32_t mid = low + (high - low) / 2;
            int32_t c = YStringMapCompare(b.entries[mid].key, name);
            if (c == 0)
                return &b.entries[mid];
            if (c < 0)
                low = mid + 1;
            else
                high = mid - 1;
        }
        return nullptr;
    }
    V* FindValuePointer(const YString& name)
    {
        Entry* e = FindEntry(name);
        return e != nullptr ? &e->value : nullptr;
    }

    void InsertEntry(const YString& name, const V& value)
    {
        if (bucketCount == 0) {
            mask = DefaultBucketCount - 1;
            AddEmptyBuckets(DefaultBucketCount);
        }
        Bucket& b = buckets[YStringMapHash(name) & uint32_t(mask)];
        // Build the entry first: if anything below fails, the temporary is destroyed.
        Entry temporary{name, value};
        const int32_t pos = InsertPosition(b, name);
        if (b.length == b.capacity)
            ReserveBucket(b, b.length < Bucket::RoomEntries ? b.length + 1 : ArrayGrownCapacity(b.length));
        if (b.length > pos)
            std::memmove(static_cast<void*>(b.entries + pos + 1), static_cast<const void*>(b.entries + pos),
                         sizeof(Entry) * size_t(b.length - pos));
        // Hand the temporary over: the key and value end up in the slot, the temporary empty.
        new (b.entries + pos) Entry{std::move(temporary.key), std::move(temporary.value)};
        ++b.length;
        ++entryCount;
    }

    static int32_t InsertPosition(const Bucket& b, const YString& name)
    {
        if (b.length <= 7) {
            for (int32_t i = 0; i < b.length; ++i)
                if (YStringMapCompare(b.entries[i].key, name) >= 0)
                    return i;
            return b.length;
        }
        if (YStringMapCompare(b.entries[b.length - 1].key, name) <= 0)
            return b.length;
        int32_t start = 0;
        int32_t end = b.length - 1;
        if (YStringMapCompare(b.entries[start].key, name) >= 0)
            return start;
        while (end != start + 1) {
            int32_t mid = start + (end - start) / 2;
            int32_t c = YStringMapCompare(b.entries[mid].key, name);
            if (c == 0)
                return mid;
            if (c < 0)
                start = mid;
            else
                end = mid;
        }
        return end;
    }

    static void ClearBucket(Bucket& b) noexcept
    {
        for (int32_t j = 0; j < b.length; ++j) {
            if constexpr (OwnsValues) {
                V object = b.entries[j].value;
                b.entries[j].value = nullptr;
                delete object;
            }
            b.entries[j].~Entry();
        }
        if (b.capacity > Bucket::RoomEntries)
            std::free(b.entries);
        b.entries = nullptr;
        b.capacity = 0;
        b.length = 0;
    }

    // Empty buckets from bucketCount up to n (n above bucketCount); the mask is the caller's.
    void AddEmptyBuckets(int32_t n)
    {
        if (bucketCapacity < n)
            ResizeBucketArray(n);
        for (int32_t i = bucketCount; i < n; ++i) {
            buckets[i].entries = nullptr;
            buckets[i].capacity = 0;
            buckets[i].length = 0;
        }
        bucketCount = n;
    }

    // Reallocates the bucket array; buckets that keep their entries in their own room are
    // pointed at the room's new place.
    void ResizeBucketArray(int32_t n)
    {
        if (n == 0) {
            std::free(buckets);
            buckets = nullptr;
            bucketCapacity = 0;
            return;
        }
        buckets = static_cast<Bucket*>(ArrayReallocate(buckets, sizeof(Bucket) * size_t(n)));
        bucketCapacity = n;
        for (int32_t i = 0; i < bucketCount && i < n; ++i) {
            Bucket& b = buckets[i];
            if (b.capacity >= 1 && b.capacity <= Bucket::RoomEntries)
                b.entries = b.Room();
        }
    }
};
