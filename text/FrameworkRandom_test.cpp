#include "text/FrameworkRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// The generator's state is process-wide: each test puts back what it found.
class FrameworkRandomTest : public ::testing::Test {
protected:
    void SetUp() override { saved = FrameworkRandom::GetState(); }
    void TearDown() override { FrameworkRandom::SetState(saved); }
    uint64_t saved = 0;
};

TEST_F(FrameworkRandomTest, DrawsFollowTheFormulaFromAFixedSeed)
{
    // Values worked out independently of the code: x' = (x * 25214903917 + 11) mod 2^48.
    struct Case {
        uint64_t seed;
        uint64_t first;
        uint64_t second;
    };
    const Case cases[] = {
        {0, 11, 277363943098},
        {0x123456789ABC, 27500032739863, 115031978063318},
    };
    for (const Case& c : cases) {
        FrameworkRandom::SetState(c.seed);
        EXPECT_EQ(FrameworkRandom::Draw(), c.first) << c.seed;
        EXPECT_EQ(FrameworkRandom::Draw(), c.second) << c.seed;
        EXPECT_EQ(FrameworkRandom::GetState(), c.second);
    }
}

TEST_F(FrameworkRandomTest, DerivedDrawsReadTheBitsOfTheNewState)
{
    // From 0: states 11, 277363943098, 11718085204285.
    FrameworkRandom::SetState(0);
    EXPECT_FALSE(FrameworkRandom::DrawCoin());         // 11: bit 16 clear
    EXPECT_EQ(FrameworkRandom::DrawZeroToSeven(), 5);  // bits 16..18 of 277363943098
    EXPECT_EQ(FrameworkRandom::DrawUInt32(), uint32_t(11718085204285 >> 16));
    EXPECT_EQ(FrameworkRandom::GetState(), 11718085204285u);
}

TEST_F(FrameworkRandomTest, StateKeepsOnly48Bits)
{
    FrameworkRandom::SetState(0xFFFF123456789ABCULL);
    EXPECT_EQ(FrameworkRandom::GetState(), 0x123456789ABCULL);
    FrameworkRandom::SetState(FrameworkRandom::StateMask);
    EXPECT_LE(FrameworkRandom::Draw(), FrameworkRandom::StateMask);
}

TEST_F(FrameworkRandomTest, ConcurrentDrawsTakeDistinctStepsOfOneSequence)
{
    // Every draw is one step of the shared sequence: no step is lost or taken twice by two threads.
    constexpr int Threads = 8;
    constexpr int DrawsPerThread = 20000;
    const uint64_t seed = 987654321;
    FrameworkRandom::SetState(seed);
    std::vector<std::vector<uint64_t>> seen(Threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([&seen, t] {
            seen[t].reserve(DrawsPerThread);
            for (int i = 0; i < DrawsPerThread; ++i)
                seen[t].push_back(FrameworkRandom::Draw());
        });
    for (std::thread& w : workers)
        w.join();

    std::vector<uint64_t> expected;
    uint64_t x = seed;
    for (int i = 0; i < Threads * DrawsPerThread; ++i) {
        x = FrameworkRandom::Step(x);
        expected.push_back(x);
    }
    EXPECT_EQ(FrameworkRandom::GetState(), x);
    std::vector<uint64_t> all;
    for (const auto& v : seen)
        all.insert(all.end(), v.begin(), v.end());
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
}

}  // namespace
