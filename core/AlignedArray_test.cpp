/*
 * Checks how small arrays change capacity and move between inline room and heap blocks, then the
 * order SortReals gives. Entries hold values derived from their index, so one helper can verify
 * the contents after each move. The sort tests compare doubles exactly, since sorting only
 * relocates them.
 */
#include "core/AlignedArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

struct Entry16 {
    uint64_t id;
    int32_t count;
    int32_t reserved;
};
static_assert(sizeof(Entry16) == 16);

bool Aligned32(const void* p)
{
    return reinterpret_cast<uintptr_t>(p) % 32 == 0;
}

// Filled through Add, so capacities are powers of two: 20 entries give 32, 40 give 64. The tests
// rely on the result being built in place, as a copy would reserve just n.
AlignedSmallArray32<Entry16> MakeEntries(int32_t n)
{
    AlignedSmallArray32<Entry16> a;
    for (int32_t i = 0; i < n; ++i)
        a.Add(Entry16{uint64_t(i), i * 2, 0});
    return a;
}

void ExpectEntries(const AlignedSmallArray32<Entry16>& a, int32_t n)
{
    // A mismatch leaves only this helper, before the loop could read past the count; the calling
    // test goes on.
    ASSERT_EQ(a.count, n);
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_EQ(a[i].id, uint64_t(i));
        EXPECT_EQ(a[i].count, i * 2);
    }
}

}  // namespace

TEST(SmallArrayTest, ReserveMovesBetweenInlineRoomAndAlignedBlocks)
{
    AlignedSmallArray32<Entry16> a = MakeEntries(20);
    EXPECT_TRUE(a.IsInline());
    EXPECT_EQ(a.capacity, 32);
    a.Reserve(40);
    EXPECT_FALSE(a.IsInline());
    EXPECT_TRUE(Aligned32(a.data));
    ExpectEntries(a, 20);
    a.Reserve(100);  // heap to heap keeps the contents
    EXPECT_TRUE(Aligned32(a.data));
    ExpectEntries(a, 20);
    // 25 is still above the count of 20, so nothing is cut, and the capacity becomes exactly 25,
    // not a power of two.
    a.Reserve(25);  // back inline
    EXPECT_TRUE(a.IsInline());
    EXPECT_EQ(a.capacity, 25);
    ExpectEntries(a, 20);
    a.Reserve(0);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.capacity, 0);
    EXPECT_EQ(a.count, 0);
}

TEST(SmallArrayTest, TruncateFitsTheCapacity)
{
    struct Case {
        int32_t to;
        int32_t count;
        int32_t capacity;
        bool isInline;
    };
    // Each case starts at count 40, capacity 64, and shrinks only if 64 / 4 = 16 is at least the
    // new count. So 16 just fits and goes inline, 20 keeps the heap block, 50 is above the count
    // and changes nothing, and -3 acts as 0.
    for (Case c : {Case{10, 10, 10, true},
                   {20, 20, 64, false},
                   {50, 40, 64, false},
                   {16, 16, 16, true},
                   {0, 0, 0, false},
                   {-3, 0, 0, false},
                   {40, 40, 64, false}}) {
        AlignedSmallArray32<Entry16> a = MakeEntries(40);
        ASSERT_EQ(a.capacity, 64);
        a.Truncate(c.to);
        EXPECT_EQ(a.count, c.count) << c.to;
        EXPECT_EQ(a.capacity, c.capacity) << c.to;
        EXPECT_EQ(a.IsInline(), c.isInline) << c.to;
        ExpectEntries(a, c.count);
    }
    // Shrinking a large heap array to another heap size.
    AlignedSmallArray32<Entry16> big = MakeEntries(300);
    ASSERT_EQ(big.capacity, 512);
    // The target for 100 is 128, and 512 / 4 = 128 is at least 100, so it shrinks.
    big.Truncate(100);
    EXPECT_EQ(big.capacity, 128);
    EXPECT_TRUE(Aligned32(big.data));
    ExpectEntries(big, 100);
}

TEST(SmallArrayTest, AppendGrowsOneAtATimeInsideTheInlineRoom)
{
    AlignedSmallArray32<Entry16> a;
    for (int32_t i = 0; i < 34; ++i) {
        a.Append(Entry16{uint64_t(i), i * 2, 0});
        const int32_t expected = i < 32 ? i + 1 : 64;
        EXPECT_EQ(a.capacity, expected) << i;
    }
    ExpectEntries(a, 34);
    a.RemoveAt(0, true);
    // Index 99 is out of range and ignored, hence 33 left of 34.
    a.RemoveAt(99, true);
    EXPECT_EQ(a.count, 33);
    EXPECT_EQ(a[0].id, 1u);
}

TEST(SmallArrayTest, CopiesOwnTheirStorage)
{
    AlignedSmallArray32<Entry16> a = MakeEntries(5);
    AlignedSmallArray32<Entry16> b(a);
    EXPECT_NE(b.data, a.data);
    ExpectEntries(b, 5);
    AlignedSmallArray32<Entry16> big = MakeEntries(50);
    b = big;
    ExpectEntries(b, 50);
    EXPECT_NE(b.data, big.data);
    // The 50-element heap block is large enough for 5 entries, so it is reused.
    b = a;
    ExpectEntries(b, 5);
}

TEST(RealArrayTest, ReserveMovesInlineValuesIntoAnAlignedBlock)
{
    RealArray r;
    r.Add(1.5);
    r.Add(2.5);
    r.Add(3.5);
    EXPECT_TRUE(r.IsInline());
    r.Reserve(9);
    EXPECT_FALSE(r.IsInline());
    EXPECT_TRUE(Aligned32(r.data));
    ASSERT_EQ(r.count, 3);
    EXPECT_EQ(r[0], 1.5);
    EXPECT_EQ(r[2], 3.5);
}

TEST(SortRealsTest, NearEqualValuesKeepTheirOrder)
{
    struct Case {
        std::vector<double> input;
        std::vector<double> sorted;
    };
    // Half the tolerance of 1e-10 above 1.0, so it ties with 1.0 in either order, while 2e-10
    // counts as larger.
    const double near = 1.0 + 5e-11;
    for (const Case& c : {Case{{3.0, 1.0, 2.0}, {1.0, 2.0, 3.0}}, Case{{1.0, near, 0.5}, {0.5, 1.0, near}},
                          Case{{near, 1.0}, {near, 1.0}}, Case{{1.0, 1.0 + 2e-10}, {1.0, 1.0 + 2e-10}},
                          Case{{1.0 + 2e-10, 1.0}, {1.0, 1.0 + 2e-10}}, Case{{5.0}, {5.0}}, Case{{}, {}}}) {
        RealArray r;
        for (double v : c.input)
            r.Add(v);
        SortReals(r);
        ASSERT_EQ(r.count, int32_t(c.sorted.size()));
        for (int32_t i = 0; i < r.count; ++i)
            EXPECT_EQ(r[i], c.sorted[size_t(i)]) << i;
    }
}

// A large array (heap scratch) sorts like a small one with the same relative values.
TEST(SortRealsTest, LargeArraysSortLikeSmallOnes)
{
    std::mt19937 random(11);
    std::vector<int> pattern(30);
    for (int& p : pattern)
        p = int(random() % 7);
    RealArray small;
    for (int p : pattern)
        small.Add(double(p));
    SortReals(small);

    RealArray large;
    std::vector<double> expected;
    // 30 values times 1000 gives 30000, past the 25600 stack limit. The offset reaches 9.99e-10,
    // more than the tolerance, but it grows with rep, so input order and ascending order agree
    // within a group.
    for (int rep = 0; rep < 1000; ++rep)
        for (int p : pattern) {
            // Values within the tolerance of each other keep their input order.
            large.Add(double(p) + 1e-12 * rep);
            expected.push_back(double(p) + 1e-12 * rep);
        }
    ASSERT_EQ(large.count, 30000);
    std::stable_sort(expected.begin(), expected.end(),
                     [](double a, double b) { return std::lround(a) < std::lround(b); });
    double* block = large.data;
    SortReals(large);
    EXPECT_EQ(large.data, block);
    for (int32_t i = 0; i < large.count; ++i)
        ASSERT_EQ(large[i], expected[size_t(i)]) << i;
    // Each pattern value occurs 1000 times as often here, so index g * 1000 falls in the group of
    // small[g].
    for (int32_t g = 0; g < 30; ++g)
        EXPECT_EQ(double(std::lround(large[g * 1000])), small[g]);
}
