/*
 * Exercises a YString-keyed hash map through its calls and its public fields, so the cases pin the
 * layout (bucket count, mask, capacities) as well as lookup results. NamesInBucket searches for
 * names that collide in one bucket, which lets a case grow that bucket alone, and
 * ExpectBucketSorted checks that its entries stay in key order. The later cases use reference
 * counts and a destructor counter to see when the map lets go of its values.
 */
#include "core/YStringMap.h"
#include "core/testsupport/TextConversions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using testsupport::FromLatin1;

namespace {

// Names that land in the given bucket, in generation order.
std::vector<std::string> NamesInBucket(uint32_t bucket, size_t n)
{
    std::vector<std::string> out;
    // Ends only once n names are found, so the bucket must lie in 0 to 31, the range of the masked
    // hash.
    for (int i = 0; out.size() < n; ++i) {
        std::string name = "name" + std::to_string(i);
        // The mask fits a map with 32 buckets, the count reached at the first insertion; with a
        // larger count these names may spread over several buckets.
        if ((YStringMapHash(FromLatin1(name)) & 31u) == bucket)
            out.push_back(name);
    }
    return out;
}

struct Module {
    explicit Module(int* deleted) : deleted(deleted) {}
    // Counts through the caller's int, which therefore has to outlive the module.
    virtual ~Module() { ++*deleted; }
    int* deleted;
};

template <class M>
void ExpectBucketSorted(const M& m, uint32_t bucket)
{
    const auto& b = m.buckets[bucket];
    // Equal neighbours pass, because the map keeps repeated names.
    for (int32_t j = 1; j < b.length; ++j)
        EXPECT_LE(YStringMapCompare(b.entries[j - 1].key, b.entries[j].key), 0) << j;
}

}  // namespace

TEST(YStringMapTest, EmptyMapFindsNothingWithoutAllocating)
{
    YStringMap<int*> m;
    EXPECT_EQ(m.Find(FromLatin1("x")), nullptr);
    EXPECT_EQ(m.buckets, nullptr);
    int v = 0;
    m.Insert(FromLatin1("x"), &v);
    m.Clear();
    EXPECT_EQ(m.Find(FromLatin1("x")), nullptr);
    // Clear leaves no bucket array behind, so the next insertion starts again from 32 buckets.
    EXPECT_EQ(m.buckets, nullptr);
    EXPECT_EQ(m.bucketCount, 0);
    EXPECT_EQ(m.mask, 0);
    EXPECT_EQ(m.entryCount, 0);
    m.Insert(FromLatin1("y"), &v);
    EXPECT_EQ(m.bucketCount, 32);
    EXPECT_EQ(m.mask, 31);
    EXPECT_EQ(m.Find(FromLatin1("y")), &v);
}

TEST(YStringMapTest, HashAndBuckets)
{
    EXPECT_EQ(YStringMapHash(FromLatin1("min")), 0xfe30e6f3u);
    // The low five bits of 0xf3 are 10011, which is 19.
    EXPECT_EQ(YStringMapHash(FromLatin1("min")) & 31u, 19u);
    // The hash ignores ASCII case; otherwise names that compare equal could sit in different
    // buckets and be missed.
    EXPECT_EQ(YStringMapHash(FromLatin1("MIN")), 0xfe30e6f3u);
    EXPECT_EQ(YStringMapHash(YString()), 0u);
    int a = 0, e = 0;
    YStringMap<int*> m;
    m.Insert(FromLatin1("min"), &a);
    m.Insert(YString(), &e);
    EXPECT_EQ(m.buckets[19].length, 1);
    EXPECT_EQ(m.buckets[0].length, 1);
    EXPECT_EQ(m.Find(YString()), &e) << "the empty name is a valid key";
}

TEST(YStringMapTest, NamesDifferingInAsciiCaseFindTheSameEntry)
{
    int v = 0;
    YStringMap<int*> m;
    m.Insert(FromLatin1("Corvanta"), &v);
    EXPECT_EQ(m.Find(FromLatin1("CORVANTA")), &v);
    EXPECT_EQ(m.Find(FromLatin1("corvanta")), &v);
    EXPECT_EQ(m.Find(YString(u"CorVanta")), &v);
    EXPECT_EQ(m.Find(FromLatin1("Corvant")), nullptr);
    EXPECT_EQ(m.Find(FromLatin1("Corvantas")), nullptr);
}

TEST(YStringMapTest, RepeatedNamesAreKept)
{
    int a = 0, b = 0;
    YStringMap<int*> m;
    m.Insert(FromLatin1("same"), &a);
    m.Insert(FromLatin1("SAME"), &b);
    EXPECT_EQ(m.entryCount, 2);
    int* found = m.Find(FromLatin1("Same"));
    // Either entry is a right answer: the order among equal names is left open.
    EXPECT_TRUE(found == &a || found == &b);
}

TEST(YStringMapTest, BucketsGrowFromTheirRoomInOrder)
{
    const uint32_t bucket = 7;
    const std::vector<std::string> names = NamesInBucket(bucket, 17);
    // Capacity after each insertion: up to four entries it equals the length, the fifth takes it
    // to 8, and the ninth and seventeenth double it.
    const int32_t capacities[] = {1, 2, 3, 4, 8, 8, 8, 8, 16, 16, 16, 16, 16, 16, 16, 16, 32};
    int v = 0;
    YStringMap<int*> m;
    for (size_t i = 0; i < names.size(); ++i) {
        m.Insert(FromLatin1(names[i]), &v);
        const auto& b = m.buckets[bucket];
        EXPECT_EQ(b.length, int32_t(i + 1));
        EXPECT_EQ(b.capacity, capacities[i]) << i;
        // Up to four entries live inside the bucket itself; from the fifth on, entries points
        // elsewhere.
        EXPECT_EQ(b.entries == reinterpret_cast<const YStringMap<int*>::Entry*>(b.room), b.capacity <= 4);
        ExpectBucketSorted(m, bucket);
    }
    for (const std::string& n : names)
        EXPECT_EQ(m.Find(FromLatin1(n)), &v) << n;
}

TEST(YStringMapTest, LargeBucketsInsertAtBothEndsAndInBetween)
{
    const uint32_t bucket = 3;
    std::vector<std::string> names = NamesInBucket(bucket, 60);
    // Byte order, in which name10 comes before name2, is also what the checks on the two ends
    // expect of the map.
    std::sort(names.begin(), names.end());
    std::vector<int> values(names.size());
    YStringMap<int*> m;
    // The middle names first, then ones below and above all of them.
    for (size_t i = 20; i < 40; ++i)
        m.Insert(FromLatin1(names[i]), &values[i]);
    m.Insert(FromLatin1(names[0]), &values[0]);
    EXPECT_EQ(YStringMapCompare(m.buckets[bucket].entries[0].key, FromLatin1(names[0])), 0) << "smallest at index 0";
    m.Insert(FromLatin1(names[59]), &values[59]);
    EXPECT_EQ(YStringMapCompare(m.buckets[bucket].entries[m.buckets[bucket].length - 1].key, FromLatin1(names[59])), 0);
    std::mt19937 random(3);
    std::vector<size_t> rest;
    for (size_t i = 1; i < 59; ++i)
        if (i < 20 || i >= 40)
            rest.push_back(i);
    std::shuffle(rest.begin(), rest.end(), random);
    for (size_t i : rest)
        m.Insert(FromLatin1(names[i]), &values[i]);
    // An equal name among many.
    m.Insert(FromLatin1(names[30]), &values[30]);
    ExpectBucketSorted(m, bucket);
    // 20 middle names, 2 at the ends, 38 shuffled and 1 repeated.
    EXPECT_EQ(m.entryCount, 61);
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(m.Find(FromLatin1(names[i])), &values[i]) << names[i];
}

TEST(YStringMapTest, TextValues)
{
    YString longText(std::u16string(100, u'w'));
    {
        YStringMap<YString> texts;
        texts.Insert(FromLatin1("greeting"), FromLatin1("hello"));
        texts.Insert(FromLatin1("long"), longText);
        EXPECT_EQ(longText.GetRefCount(), 2);
        // With text values Find returns the address of the stored value, or null for a missing
        // name; with pointer values it returns the pointer itself.
        const YString* found = texts.Find(FromLatin1("GREETING"));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->ToUTF8StdString(), "hello");
        EXPECT_EQ(texts.Find(FromLatin1("missing")), nullptr);
        *texts.FindValue(FromLatin1("greeting")) = FromLatin1("changed");
        EXPECT_EQ(texts.Find(FromLatin1("greeting"))->ToUTF8StdString(), "changed");
        texts.Clear();
        EXPECT_EQ(longText.GetRefCount(), 1) << "Clear releases the texts";
        texts.Insert(FromLatin1("long"), longText);
    }
    EXPECT_EQ(longText.GetRefCount(), 1) << "destruction releases the texts";
}

TEST(YStringMapTest, OwningMapsDeleteTheirObjects)
{
    int deleted = 0;
    {
        YStringMap<Module*, true> registry;
        registry.Insert(YString(), new Module(&deleted));
        registry.Insert(FromLatin1("other"), new Module(&deleted));
        registry.Clear();
        EXPECT_EQ(deleted, 2);
        registry.Insert(FromLatin1("again"), new Module(&deleted));
    }
    EXPECT_EQ(deleted, 3);
    // A borrowing map leaves its objects alone unless asked to delete them.
    Module* kept = new Module(&deleted);
    {
        YStringMap<Module*> borrowed;
        borrowed.Insert(FromLatin1("k"), kept);
        borrowed.Clear();
        EXPECT_EQ(deleted, 3);
        // Clear made the map forget the object, so it has to be inserted again before
        // ClearAndDelete can reach it.
        borrowed.Insert(FromLatin1("k"), kept);
        borrowed.ClearAndDelete();
        EXPECT_EQ(deleted, 4);
    }
}

// Buckets that keep their entries in their own room must follow the array when it moves.
TEST(YStringMapTest, SetBucketCountRepairsTheRooms)
{
    YStringMap<YString> m;
    const std::vector<std::string> names = NamesInBucket(5, 3);
    for (const std::string& n : names)
        m.Insert(FromLatin1(n), FromLatin1(n + "-value"));
    m.SetBucketCount(32);
    EXPECT_EQ(m.bucketCount, 32);
    m.SetBucketCount(100);  // rounded to 128: the array moves
    EXPECT_EQ(m.bucketCount, 128);
    EXPECT_EQ(m.mask, 127);
    int32_t seen = 0;
    m.ForEach([&](const YString& key, const YString& value) {
        EXPECT_EQ(value.ToUTF8StdString(), key.ToUTF8StdString() + "-value");
        ++seen;
    });
    EXPECT_EQ(seen, 3);
    m.SetBucketCount(32);
    EXPECT_EQ(m.bucketCapacity, 32);
    // Shrinking drops the entries of the buckets cut off rather than moving them into those that
    // remain.
    m.SetBucketCount(3);  // 4 buckets: bucket 5 and its entries go
    EXPECT_EQ(m.bucketCount, 4);
    EXPECT_EQ(m.entryCount, 0);
}
