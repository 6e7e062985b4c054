/*
 * Checks which block BlockPool hands out for a request, where a given-back block goes, and what
 * ReleaseAll and several threads do to the lists. The lists outlive a test, so the fixture empties
 * them before and after each one and free counts can be compared with exact numbers. ReleaseAll
 * reaches only blocks in the lists, so each test first gives back what it took.
 */
#include "core/BlockPool.h"
#include "core/ScratchBlock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Every test starts from empty lists (the lists are process-wide).
class BlockPoolTest : public ::testing::Test {
protected:
    void SetUp() override { BlockPool::ReleaseAll(); }
    void TearDown() override { BlockPool::ReleaseAll(); }
};

}  // namespace

TEST_F(BlockPoolTest, RequestsAreServedByTheirSizeClass)
{
    struct Case {
        int32_t request;
        int32_t sizeClass;
        int32_t size;
    };
    // The requests lie on both sides of each class limit: 257 goes to class 1 with 256 << 2 = 1024
    // bytes. The last two must stay in this order: the freed 65537-byte block is too small for
    // 300000, but a freed 300000-byte block would be reused for 65537 and fail the size check.
    for (Case c : {Case{0, 0, 256},
                   {1, 0, 256},
                   {2, 0, 256},
                   {256, 0, 256},
                   {257, 1, 1024},
                   {1024, 1, 1024},
                   {1025, 2, 4096},
                   {4096, 2, 4096},
                   {4097, 3, 16384},
                   {16384, 3, 16384},
                   {16385, 4, 65536},
                   {65536, 4, 65536},
                   {65537, -1, 65537},
                   {300000, -1, 300000}}) {
        PoolBlock* b = BlockPool::Allocate(c.request);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->sizeClass, c.sizeClass) << c.request;
        EXPECT_EQ(b->size, c.size) << c.request;
        EXPECT_EQ(b->previous, nullptr);
        EXPECT_EQ(b->next, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b->data) % 32, 0u);
        std::memset(b->data, 0xA5, size_t(b->size));  // the whole block is usable
        BlockPool::Free(&b);
    }
}

TEST_F(BlockPoolTest, AFreedBlockIsHandedOutAgainMostRecentFirst)
{
    PoolBlock* first = BlockPool::Allocate(3000);
    PoolBlock* second = BlockPool::Allocate(4000);
    ASSERT_EQ(first->sizeClass, 2);
    BlockPool::Free(&first);
    BlockPool::Free(&second);
    EXPECT_EQ(BlockPool::GetFreeCount(2), 2);
    // Class 2 serves 1025 to 4096 bytes, so either freed block would do for 2000; the list reads
    // second, first.
    PoolBlock* again = BlockPool::Allocate(2000);
    EXPECT_EQ(again, second);
    EXPECT_EQ(again->previous, nullptr);
    EXPECT_EQ(again->next, nullptr);
    EXPECT_EQ(BlockPool::Allocate(1025), first);
    EXPECT_EQ(BlockPool::GetFreeCount(2), 0);
    // Other classes do not serve each other.
    BlockPool::Free(&again);
    // The free 4096-byte block could hold 1024 bytes, but the request belongs to class 1, whose
    // list is empty.
    PoolBlock* other = BlockPool::Allocate(1024);
    EXPECT_NE(other, again);
    EXPECT_EQ(other->sizeClass, 1);
    BlockPool::Free(&other);
    BlockPool::Free(&first);
}

TEST_F(BlockPoolTest, LargeListReusesTheFirstFitOrGrowsTheLargest)
{
    PoolBlock* b100 = BlockPool::Allocate(100000);
    PoolBlock* b300 = BlockPool::Allocate(300000);
    PoolBlock* b200 = BlockPool::Allocate(200000);
    std::memset(b200->data, 0x5C, 200000);
    // Freed blocks go to the head: the list reads 100000, 300000, 200000.
    BlockPool::Free(&b200);
    BlockPool::Free(&b300);
    BlockPool::Free(&b100);
    ASSERT_EQ(BlockPool::GetFreeCount(BlockPool::LargeClass), 3);

    // The search passes over 100000 and stops at 300000, although the 200000-byte block behind it
    // would fit more closely.
    PoolBlock* got = BlockPool::Allocate(150000);
    EXPECT_EQ(got, b300);
    EXPECT_EQ(got->size, 300000);

    // Nothing left holds 400000: the largest (200000) grows, keeping its contents.
    PoolBlock* grown = BlockPool::Allocate(400000);
    // The same PoolBlock comes back, but its data may have moved, so the alignment is checked
    // again, and the first and last of the old 200000 bytes.
    EXPECT_EQ(grown, b200);
    EXPECT_EQ(grown->size, 400000);
    EXPECT_EQ(grown->sizeClass, BlockPool::LargeClass);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(grown->data) % 32, 0u);
    const unsigned char* bytes = static_cast<const unsigned char*>(grown->data);
    EXPECT_EQ(bytes[0], 0x5C);
    EXPECT_EQ(bytes[199999], 0x5C);
    std::memset(grown->data, 0, 400000);
    EXPECT_EQ(BlockPool::GetFreeCount(BlockPool::LargeClass), 1);

    // A head that is large enough is taken at once.
    BlockPool::Free(&grown);
    // The list reads 400000, 100000: the head wins over the closer fit.
    EXPECT_EQ(BlockPool::Allocate(90000), b200);
    BlockPool::Free(&got);
    BlockPool::Free(&b200);
}

// A scratch block holds a pool block of its floats for its scope and gives it back at the end.
TEST_F(BlockPoolTest, AScratchBlockGivesItsBlockBackAtTheEndOfItsScope)
{
    float* data = nullptr;
    {
        ScratchBlock scratch(1000);  // 4000 bytes: class 2
        data = scratch.Data();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 32, 0u);
        std::memset(data, 0, 1000 * sizeof(float));
        EXPECT_EQ(BlockPool::GetFreeCount(2), 0);
    }
    EXPECT_EQ(BlockPool::GetFreeCount(2), 1);
    // 1024 floats are 4096 bytes, the most that class 2 holds, so the block just given back serves
    // them.
    ScratchBlock again(1024);
    EXPECT_EQ(again.Data(), data);
}

TEST_F(BlockPoolTest, FreeIgnoresNullAndNeverPooledBlocks)
{
    PoolBlock* none = nullptr;
    BlockPool::Free(&none);
    BlockPool::Free(nullptr);
    // This block is on the stack: in a list, it could be handed out after the test has returned or
    // be freed as pool memory.
    PoolBlock own;
    own.sizeClass = BlockPool::NeverPooled;
    own.size = 16;
    PoolBlock* p = &own;
    BlockPool::Free(&p);
    for (int32_t c = 0; c < BlockPool::ClassCount; ++c)
        EXPECT_EQ(BlockPool::GetFreeCount(c), 0);
    EXPECT_EQ(BlockPool::GetFreeCount(BlockPool::LargeClass), 0);
    EXPECT_EQ(own.next, nullptr);
}

TEST_F(BlockPoolTest, ReleaseAllEmptiesTheListsButNotHeldBlocks)
{
    PoolBlock* held = BlockPool::Allocate(100);
    PoolBlock* a = BlockPool::Allocate(100);
    PoolBlock* big = BlockPool::Allocate(70000);
    BlockPool::Free(&a);
    BlockPool::Free(&big);
    BlockPool::ReleaseAll();
    EXPECT_EQ(BlockPool::GetFreeCount(0), 0);
    EXPECT_EQ(BlockPool::GetFreeCount(BlockPool::LargeClass), 0);
    // The request was for 100 bytes, but the block has the full 256 of class 0, and all of them
    // outlive ReleaseAll.
    std::memset(held->data, 1, 256);
    BlockPool::Free(&held);
    EXPECT_EQ(BlockPool::GetFreeCount(0), 1);
    EXPECT_EQ(BlockPool::Allocate(1), held);
    BlockPool::Free(&held);
}

// Blocks taken on one thread may be given back on another; the lists stay consistent.
TEST_F(BlockPoolTest, ThreadsShareTheLists)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 500;
    std::atomic<int> ready{0};
    std::vector<std::vector<PoolBlock*>> handedOver(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &ready, &handedOver] {
            ready.fetch_add(1);
            // Waits until all threads have started, so that their rounds overlap.
            while (ready.load() < kThreads) {
            }
            // One size for each of the five classes and one for the large list, where the sizes
            // differ by thread.
            const int32_t sizes[] = {10, 500, 3000, 10000, 60000, 70000 + t};
            for (int r = 0; r < kRounds; ++r) {
                PoolBlock* b = BlockPool::Allocate(sizes[(r + t) % 6]);
                static_cast<unsigned char*>(b->data)[b->size - 1] = 1;
                // Keeps rounds 0, 10, ... 490, which is 50 blocks per thread. Each thread appends
                // only to its own vector, so no lock is needed until the join.
                if (r % 10 == 0)
                    handedOver[size_t(t)].push_back(b);
                else
                    BlockPool::Free(&b);
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    int32_t given = 0;
    for (auto& list : handedOver)
        for (PoolBlock* b : list) {
            BlockPool::Free(&b);
            ++given;
        }
    EXPECT_EQ(given, kThreads * kRounds / 10);
    int32_t total = BlockPool::GetFreeCount(BlockPool::LargeClass);
    for (int32_t c = 0; c < BlockPool::ClassCount; ++c)
        total += BlockPool::GetFreeCount(c);
    // Every block that was ever made is back in a list, and at least the handed-over ones exist.
    EXPECT_GE(total, given);
    // 4 * 6 + 200 = 224. Besides the handed-over blocks, each thread holds at most one block at a
    // time, so with reuse a list never needs more than four extra.
    EXPECT_LE(total, kThreads * 6 + given);
}
