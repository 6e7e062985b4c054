#include "dsp/ByteScrambler.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <numeric>
#include <set>
#include <vector>

namespace {

using Scrambler = uint8_t (*)(uint8_t*, int, uint8_t*);

uint8_t ThroughCell(uint8_t* buffer, int length, uint8_t* state)
{
    return ScrambleBytes(buffer, length, state);
}

class ByteScramblerTest : public ::testing::TestWithParam<Scrambler> {};

INSTANTIATE_TEST_SUITE_P(Forms, ByteScramblerTest, ::testing::Values(&ScrambleBytesBaseline, &ThroughCell),
                         [](const auto& info) { return info.index == 0 ? "Baseline" : "Cell"; });

TEST_P(ByteScramblerTest, ZerosGiveTheKeyStream)
{
    std::vector<uint8_t> bytes(8, 0);
    uint8_t state = ScrambleStartKey;
    uint8_t result = GetParam()(bytes.data(), 8, &state);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xA5, 0xBE, 0xA7, 0xB8, 0xA9, 0xBA, 0xAB, 0xB4}));
    EXPECT_EQ(state, 0xAD);
    EXPECT_EQ(result, 0xAD);
}

TEST_P(ByteScramblerTest, PiecesWithTheStateCarriedEqualOneCall)
{
    const std::vector<uint8_t> plain{0x00, 0x01, 0x7F, 0x80, 0xFF, 'a', 'b', 'c', 0x10, 0xA5};
    std::vector<uint8_t> whole = plain;
    uint8_t wholeState = ScrambleStartKey;
    GetParam()(whole.data(), 10, &wholeState);

    std::vector<uint8_t> pieces = plain;
    uint8_t pieceState = ScrambleStartKey;
    GetParam()(pieces.data(), 3, &pieceState);
    GetParam()(pieces.data() + 3, 7, &pieceState);

    EXPECT_EQ(pieces, whole);
    EXPECT_EQ(pieceState, wholeState);
    EXPECT_NE(whole, plain);
}

TEST_P(ByteScramblerTest, ScramblingTwiceRestores)
{
    std::vector<uint8_t> plain(1000);
    std::iota(plain.begin(), plain.end(), uint8_t{7});
    for (uint8_t start : {ScrambleStartKey, uint8_t{0x00}, uint8_t{0xFF}}) {
        std::vector<uint8_t> bytes = plain;
        uint8_t state = start;
        GetParam()(bytes.data(), static_cast<int>(bytes.size()), &state);
        EXPECT_NE(bytes, plain);
        state = start;
        GetParam()(bytes.data(), static_cast<int>(bytes.size()), &state);
        EXPECT_EQ(bytes, plain) << "start key " << int(start);
    }
}

TEST_P(ByteScramblerTest, EmptyOrNegativeLengthChangesNothing)
{
    for (int length : {0, -1, -1000}) {
        std::array<uint8_t, 4> bytes{1, 2, 3, 4};
        uint8_t state = 0x42;
        EXPECT_EQ(GetParam()(bytes.data(), length, &state), 0x42);
        EXPECT_EQ(state, 0x42);
        EXPECT_EQ(bytes, (std::array<uint8_t, 4>{1, 2, 3, 4})) << length;
    }
}

// The key stream runs through all 256 key bytes before it repeats, so no short cycle exposes
// plain text patterns in long streams.
TEST(ByteScrambler, KeyPeriodIs256)
{
    std::vector<uint8_t> keys(256, 0);
    uint8_t state = ScrambleStartKey;
    ScrambleBytesBaseline(keys.data(), 256, &state);
    EXPECT_EQ(state, ScrambleStartKey);
    EXPECT_EQ(std::set<uint8_t>(keys.begin(), keys.end()).size(), 256u);
}

TEST(ByteScrambler, CellHoldsTheBaselineAfterTheFirstCall)
{
    uint8_t byte = 0;
    uint8_t state = ScrambleStartKey;
    ScrambleBytes(&byte, 1, &state);
    EXPECT_EQ(ScrambleBytes.Current(), &ScrambleBytesBaseline);
}

}  // namespace
