/*
 * Pins down how YPointerMap places, orders, finds and deletes its objects, reading its public
 * bucket fields next to what Find and Insert return. Every stored object reports its destruction
 * through a counter local to the test, so ownership is checked by counting: after Clear, after
 * buckets are dropped, and after the caller takes the objects over. Many keys are chosen so that
 * they collide in one bucket, which drives that bucket from its own room into a heap block.
 */
#include "core/YPointerMap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The virtual destructor is required by the map's static_assert.
struct Cached {
    explicit Cached(int* deleted, int id = 0) : deleted(deleted), id(id) {}
    virtual ~Cached() { ++*deleted; }
    int* deleted;
    int id;
};

using Map = YPointerMap<Cached>;

// Adding a multiple of this leaves the low 32 bits of a key unchanged, and BucketHash reads
// nothing else.
const int64_t kHigh = int64_t(1) << 32;

}  // namespace

TEST(YPointerMapTest, EmptyMapFindsNothingWithoutStorage)
{
    Map m;
    EXPECT_EQ(m.Find(0), nullptr);
    EXPECT_EQ(m.Find(-5), nullptr);
    EXPECT_EQ(m.buckets, nullptr);
    EXPECT_EQ(m.bucketCount, 0);
}

TEST(YPointerMapTest, BucketOfAKey)
{
    struct Case {
        int64_t key;
        uint32_t bucket;
    };
    // Worked cases: 128 >> 7 is 1 and 1 XOR 128 is 129, so bucket 1; 129 gives 1 XOR 129 = 128, so
    // bucket 0.
    for (Case c : {Case{0, 0}, {1, 1}, {128, 1}, {129, 0}, {0x1234, 0x1234 ^ 0x24}, {-1, 0}, {5 + kHigh, 5}})
        EXPECT_EQ(Map::BucketHash(c.key) & 31u, c.bucket & 31u) << c.key;
    int deleted = 0;
    Map m;
    m.Insert(0x1234, new Cached(&deleted));
    EXPECT_EQ(m.bucketCount, 32);
    EXPECT_EQ(m.mask, 31);
    EXPECT_EQ(m.buckets[(0x1234 ^ 0x24) & 31].count, 1);
}

// Keys that differ only above their low 32 bits share a bucket and are told apart there.
TEST(YPointerMapTest, AFullBucketMovesToASortedHeapBlock)
{
    // Declared before the map so that it outlives it: the map's destructor deletes the remaining
    // objects, and each of them still increments this counter.
    int deleted = 0;
    Map m;
    const int64_t keys[] = {5 + 3 * kHigh, 5 - kHigh,    5, 5 - 7 * kHigh, 5 + kHigh, 5 + 9 * kHigh, 5 - 2 * kHigh,
                            5 + 2 * kHigh, 5 - 9 * kHigh};
    // Capacity grows by one up to the room's 4, then jumps to 8. The ninth insertion finds 8
    // pairs, so it also takes the binary search for its position.
    const int32_t expectedCapacity[] = {1, 2, 3, 4, 8, 8, 8, 8, 16};
    m.Insert(keys[0], new Cached(&deleted, 0));
    EXPECT_EQ(m.buckets[5].capacity, 1);
    for (int i = 1; i < 9; ++i) {
        m.Insert(keys[i], new Cached(&deleted, i));
        EXPECT_EQ(m.buckets[5].capacity, expectedCapacity[i]) << i;
        const Map::Bucket& bucket = m.buckets[5];
        EXPECT_EQ(bucket.pairs == bucket.room, bucket.capacity <= 4);
        for (int32_t j = 1; j < bucket.count; ++j)
            EXPECT_LT(bucket.pairs[j - 1].key, bucket.pairs[j].key) << "sorted, negative keys first";
    }
    EXPECT_EQ(m.pairCount, 9);
    for (int i = 0; i < 9; ++i) {
        ASSERT_NE(m.Find(keys[i]), nullptr) << i;
        EXPECT_EQ(m.Find(keys[i])->id, i);
    }
    EXPECT_EQ(m.Find(5 + 4 * kHigh), nullptr);
    EXPECT_EQ(m.buckets[5].pairs[0].key, 5 - 9 * kHigh);
}

TEST(YPointerMapTest, InsertReturnsThePositionAndKeepsDuplicates)
{
    int deleted = 0;
    Map m;
    EXPECT_EQ(m.Insert(64 * 32, new Cached(&deleted, 1)), 0);
    EXPECT_EQ(m.Insert(32, new Cached(&deleted, 2)), 0) << "a smaller key goes in front";
    Cached* second = new Cached(&deleted, 3);
    EXPECT_EQ(m.Insert(32, second), 0) << "an equal key goes in front of the first";
    EXPECT_EQ(m.pairCount, 3);
    // With equal keys Find returns whichever pair its binary search meets first, so either id is
    // accepted.
    Cached* found = m.Find(32);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->id == 2 || found->id == 3);
    m.Clear({});
    EXPECT_EQ(deleted, 3);
}

TEST(YPointerMapTest, ClearDeletesObjectsAndTheNextInsertionStartsAgain)
{
    int deleted = 0;
    Map m;
    for (int64_t k = -40; k < 40; ++k)
        m.Insert(k * 1000, new Cached(&deleted));
    m.Clear({});
    EXPECT_EQ(deleted, 80);
    EXPECT_EQ(m.buckets, nullptr);
    EXPECT_EQ(m.bucketCount, 0);
    EXPECT_EQ(m.Find(1000), nullptr);
    m.Insert(7, new Cached(&deleted));
    EXPECT_EQ(m.bucketCount, 32);
    EXPECT_NE(m.Find(7), nullptr);
    // keepObjects: the caller owns the objects afterwards; the array may be kept.
    Cached* another = new Cached(&deleted);
    m.Insert(7 + 32 * 9, another);
    // Together with key 7 these make seven pairs in bucket 7, which is therefore on the heap when
    // Clear runs with keepObjects.
    for (int i = 0; i < 6; ++i)
        m.Insert(7 + kHigh * (i + 1), new Cached(&deleted));
    std::vector<Cached*> taken;
    for (int32_t i = 0; i < m.bucketCount; ++i)
        for (int32_t j = 0; j < m.buckets[i].count; ++j)
            taken.push_back(m.buckets[i].pairs[j].object);
    m.Clear({.keepObjects = true, .freeStorage = false});
    EXPECT_EQ(deleted, 80);
    EXPECT_NE(m.buckets, nullptr);
    EXPECT_EQ(m.Find(7), nullptr);
    EXPECT_EQ(taken.size(), 8u);
    for (Cached* c : taken)
        delete c;
    EXPECT_EQ(deleted, 88);
    // The kept array still has room for 32 buckets, so SetBucketCount reuses it and resets each
    // bucket to empty.
    m.Insert(9, new Cached(&deleted));
    EXPECT_NE(m.Find(9), nullptr);
}

// Growing the bucket array moves the buckets: those holding their pairs in their own room
// must follow (checked under the address sanitizer as well).
TEST(YPointerMapTest, BucketCountChangesRepairTheRooms)
{
    int deleted = 0;
    Map m;
    m.SetBucketCount(2);
    EXPECT_EQ(m.mask, 1);
    // Keys 0 and 1 keep their bucket numbers under masks 1, 3 and 63, so they stay findable
    // although pairs never move between buckets.
    m.Insert(0, new Cached(&deleted, 10));
    m.Insert(1, new Cached(&deleted, 11));
    m.SetBucketCount(3);  // rounded up to 4
    EXPECT_EQ(m.bucketCount, 4);
    EXPECT_EQ(m.mask, 3);
    EXPECT_EQ(m.buckets[0].pairs, m.buckets[0].room);
    EXPECT_EQ(m.Find(0)->id, 10);
    EXPECT_EQ(m.Find(1)->id, 11);
    m.SetBucketCount(64);
    EXPECT_EQ(m.bucketCapacity, 64);
    EXPECT_EQ(m.Find(1)->id, 11);
    m.SetBucketCount(1);  // buckets beyond the first are cleared
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(m.pairCount, 1);
    EXPECT_EQ(m.bucketCapacity, 1);
    EXPECT_EQ(m.Find(0)->id, 10);
}
