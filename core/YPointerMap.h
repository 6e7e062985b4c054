#pragma once
// YPointerMap: a hash map from signed 64-bit keys to objects that the map owns (deleted
// through their virtual destructors). Caches keep expensive objects in it, found again by a
// number such as the address of the data they were made from.
//
// 32 buckets made at the first insertion; each bucket is a small array of pairs sorted by key
// (signed order) with room for 4 pairs inside the bucket and a heap block above that. The
// bucket of a key is ((k >> 7) XOR k) AND mask, k being the low 32 bits of the key unsigned.
// Insert does not replace: callers ask Find first. The map has no lock.

#include "core/AlignedArray.h"
#include "core/ClearMode.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

template <class T>
class YPointerMap {
    static_assert(std::has_virtual_destructor_v<T>, "the map deletes its objects through a virtual destructor");

public:
    struct Pair {
        int64_t key;
        T* object;
    };

    struct Bucket {
        static constexpr int32_t RoomPairs = 4;
        Pair* pairs;
        int32_t capacity;
        int32_t count;
        Pair room[RoomPairs];
    };

    static constexpr int32_t DefaultBucketCount = 32;

    Bucket* buckets = nullptr;
    int32_t bucketCapacity = 0;
    int32_t bucketCount = 0;
    int32_t mask = 0;
    int32_t pairCount = 0;

    YPointerMap() = default;
    YPointerMap(const YPointerMap&) = delete;
    YPointerMap& operator=(const YPointerMap&) = delete;
    ~YPointerMap() { Clear({}); }

    static uint32_t BucketHash(int64_t key)
    {
        uint32_t k = static_cast<uint32_t>(static_cast<uint64_t>(key));
        return (k >> 7) ^ k;
    }

    // The object stored under the key, or null.
    T* Find(int64_t key) const
    {
        if (bucketCount == 0)
            return nullptr;
        const Bucket& b = buckets[BucketHash(key) & uint32_t(mask)];
        int32_t low = 0;
        int32_t high = b.count - 1;
        while (low <= high) {
            int32_t mid = low + (high - low) / 2;
            int64_t k = b.pairs[mid].key;
            if (k == key)
                return b.pairs[mid].object;
            if (k < key)
                low = mid + 1;
            else
                high = mid - 1;
        }
        return nullptr;
    }

    // Takes ownership of the object; returns the index of the new pair in its bucket. When
    // the insertion fails (no memory) the object is deleted and the failure passes on.
    int32_t Insert(int64_t key, T* object)
    {
        try {
            if (bucketCount == 0)
                SetBucketCount(DefaultBucketCount);
            int32_t index = InsertIntoBucket(buckets[BucketHash(key) & uint32_t(mask)], Pair{key, object});
            ++pairCount;
            return index;
        } catch (...) {
            delete object;
            throw;
        }
    }

    // Empties every bucket and deletes the objects unless keepObjects (the caller then owns
    // them); with freeStorage the bucket array is freed. The next insertion makes 32 buckets.
    void Clear(ClearMode mode)
    {
        for (int32_t i = 0; i < bucketCount; ++i)
            ClearBucket(buckets[i], mode.keepObjects);
        if (mode.freeStorage) {
            std::free(buckets);
            buckets = nullptr;
            bucketCapacity = 0;
        }
        bucketCount = 0;
        mask = 0;
        pairCount = 0;
    }

    // Changes the number of buckets (a count above 2 is rounded up to a power of two). Pairs
    // never move between buckets, so the system calls this only while the map is empty.
    void SetBucketCount(int32_t count)
    {
        if (count < 0)
            count = 0;
        if (count > 2)
            count = ArrayPowerOfTwoAtLeast(count);
        mask = count - 1;
        if (count < bucketCount) {
            for (int32_t i = count; i < bucketCount; ++i) {
                pairCount -= buckets[i].count;
                ClearBucket(buckets[i], false);
            }
            bucketCount = count;
            ShrinkBuckets();
        } else if (count > bucketCount) {
            if (bucketCapacity < count) {
                buckets = static_cast<Bucket*>(ArrayReallocate(buckets, sizeof(Bucket) * size_t(count)));
                bucketCapacity = count;
                RepairRooms(bucketCount);
            }
            for (int32_t i = bucketCount; i < count; ++i) {
                buckets[i].pairs = nullptr;
                buckets[i].capacity = 0;
                buckets[i].count = 0;
            }
            bucketCount = count;
        }
    }

    // Reallocates the bucket array to the needed size when it is too small, or when it is at
    // least four times too large; a needed size of 0 frees it.
    void ShrinkBuckets()
    {
        int32_t needed = bucketCount >= 3 ? ArrayPowerOfTwoAtLeast(bucketCount) : bucketCount;
        if (needed == 0) {
            std::free(buckets);
            buckets = nullptr;
            bucketCapacity = 0;
            return;
        }
        if (bucketCapacity < needed || (bucketCapacity > needed && bucketCapacity >= 4 * bucketCount)) {
            buckets = static_cast<Bucket*>(ArrayReallocate(buckets, sizeof(Bucket) * size_t(needed)));
            bucketCapacity = needed;
            RepairRooms(bucketCount);
        }
    }

    // Inserts before the first pair whose key is not below the new key.
    static int32_t InsertIntoBucket(Bucket& b, const Pair& pair)
    {
        int32_t pos;
        if (b.count <= 7) {
            pos = 0;
            while (pos < b.count && b.pairs[pos].key < pair.key)
                ++pos;
        } else {
            int32_t low = 0;
            int32_t high = b.count;
            while (low < high) {
                int32_t mid = low + (high - low) / 2;
                if (b.pairs[mid].key < pair.key)
                    low = mid + 1;
                else
                    high = mid;
            }
            pos = low;
        }
        if (b.count == b.capacity) {
            int32_t c;
            if (b.capacity < Bucket::RoomPairs)
                c = b.capacity + 1;
            else if (b.capacity == Bucket::RoomPairs)
                c = 8;
            else
                c = ArrayGrownCapacity(b.count);
            ReserveBucket(b, c);
        }
        if (b.count > pos)
            std::memmove(static_cast<void*>(b.pairs + pos + 1), b.pairs + pos, sizeof(Pair) * size_t(b.count - pos));
        b.pairs[pos] = pair;
        ++b.count;
        return pos;
    }

    // Sets a bucket's capacity: 0 frees a heap block; up to 4 uses the bucket's own room;
    // above 4 a heap block. The pairs that fit are kept.
    static void ReserveBucket(Bucket& b, int32_t capacity)
    {
        if (capacity < 0)
            capacity = 0;
        if (b.count > capacity)
            b.count = capacity;
        const bool onHeap = b.capacity > Bucket::RoomPairs;
        if (capacity == 0) {
            if (onHeap)
                std::free(b.pairs);
            b.pairs = nullptr;
        } else if (capacity <= Bucket::RoomPairs) {
            if (onHeap) {
                std::memcpy(static_cast<void*>(b.room), b.pairs, sizeof(Pair) * size_t(b.count));
                std::free(b.pairs);
            }
            b.pairs = b.room;
        } else if (onHeap) {
            b.pairs = static_cast<Pair*>(ArrayReallocate(b.pairs, sizeof(Pair) * size_t(capacity)));
        } else {
            Pair* block = static_cast<Pair*>(ArrayReallocate(nullptr, sizeof(Pair) * size_t(capacity)));
            if (b.count > 0)
                std::memcpy(static_cast<void*>(block), b.pairs, sizeof(Pair) * size_t(b.count));
            b.pairs = block;
        }
        b.capacity = capacity;
    }

private:
    static void ClearBucket(Bucket& b, bool keepObjects)
    {
        if (!keepObjects) {
            for (int32_t j = 0; j < b.count; ++j) {
                T* object = b.pairs[j].object;
                b.pairs[j].object = nullptr;
                delete object;
            }
        }
        if (b.capacity > Bucket::RoomPairs)
            std::free(b.pairs);
        b.pairs = nullptr;
        b.capacity = 0;
        b.count = 0;
    }

    // After the bucket array moved: buckets whose pairs live in their own room point at the
    // room's new place.
    void RepairRooms(int32_t usedBuckets)
    {
        for (int32_t i = 0; i < usedBuckets; ++i) {
            Bucket& b = buckets[i];
            if (b.capacity >= 1 && b.capacity <= Bucket::RoomPairs)
                b.pairs = b.room;
            else if (b.capacity == 0)
                b.pairs = nullptr;
        }
    }
};
