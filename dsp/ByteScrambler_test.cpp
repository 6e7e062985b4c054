/*
 * Checks the scrambler's forms against literal key bytes and against each other. The parameterized
 * tests run for the baseline, for the AVX2 form where the machine has it, and through the cell, so
 * one body covers all three. The plain tests look at the key period and at which form is chosen.
 * Each test sets its own start key, since a call advances the state in place.
 */
#include "dsp/ByteScrambler.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <numeric>
#include <random>
#include <set>
#include <vector>

#include "dsp/KernelSelectTestHelpers.h"

namespace {

using Scrambler = uint8_t (*)(uint8_t*, int, uint8_t*);

// The cell is an object with members such as Current(), so a plain function is needed to put it in
// a Scrambler pointer beside the other forms.
uint8_t ThroughCell(uint8_t* buffer, int length, uint8_t* state)
{
    return ScrambleBytes(buffer, length, state);
}

struct ScramblerForm {
    const char* name;
    Scrambler function;
    bool needsAvx2;
};

class ByteScramblerTest : public ::testing::TestWithParam<ScramblerForm> {
protected:
    void SetUp() override
    {
        if (GetParam().needsAvx2)
            SKIP_WITHOUT_AVX2();
    }
    Scrambler Form() const { return GetParam().function; }
};

INSTANTIATE_TEST_SUITE_P(Forms, ByteScramblerTest,
                         ::testing::Values(ScramblerForm{"Baseline", &ScrambleBytesBaseline, false},
                                           ScramblerForm{"Avx2", &ScrambleBytesAvx2, true},
                                           ScramblerForm{"Cell", &ThroughCell, false}),
                         [](const auto& info) { return info.param.name; });

TEST_P(ByteScramblerTest, ZerosGiveTheKeyStream)
{
    // Zero XOR key is the key, so the output is the stream itself: 0xA5 + 0x3D = 0xE2, and 0xE2 ^
    // 0x5C = 0xBE, the second byte. The state ends on the ninth key, 0xAD, which no byte has used
    // yet.
    std::vector<uint8_t> bytes(8, 0);
    uint8_t state = ScrambleStartKey;
    uint8_t result = Form()(bytes.data(), 8, &state);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xA5, 0xBE, 0xA7, 0xB8, 0xA9, 0xBA, 0xAB, 0xB4}));
    EXPECT_EQ(state, 0xAD);
    EXPECT_EQ(result, 0xAD);
}

TEST_P(ByteScramblerTest, PiecesWithTheStateCarriedEqualOneCall)
{
    const std::vector<uint8_t> plain{0x00, 0x01, 0x7F, 0x80, 0xFF, 'a', 'b', 'c', 0x10, 0xA5};
    std::vector<uint8_t> whole = plain;
    uint8_t wholeState = ScrambleStartKey;
    Form()(whole.data(), 10, &wholeState);

    std::vector<uint8_t> pieces = plain;
    uint8_t pieceState = ScrambleStartKey;
    Form()(pieces.data(), 3, &pieceState);
    // This call goes on with the key that the first left for byte 3; restarting from the start key
    // would give other bytes.
    Form()(pieces.data() + 3, 7, &pieceState);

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
        Form()(bytes.data(), static_cast<int>(bytes.size()), &state);
        EXPECT_NE(bytes, plain);
        // The first call moved the state on, so the key must be set back for the second XOR to
        // cancel the first.
        state = start;
        Form()(bytes.data(), static_cast<int>(bytes.size()), &state);
        EXPECT_EQ(bytes, plain) << "start key " << int(start);
    }
}

TEST_P(ByteScramblerTest, EmptyOrNegativeLengthChangesNothing)
{
    for (int length : {0, -1, -1000}) {
        std::array<uint8_t, 4> bytes{1, 2, 3, 4};
        uint8_t state = 0x42;
        EXPECT_EQ(Form()(bytes.data(), length, &state), 0x42);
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
    // 256 distinct keys and a state back at its start together show one cycle through every byte
    // value.
    EXPECT_EQ(state, ScrambleStartKey);
    EXPECT_EQ(std::set<uint8_t>(keys.begin(), keys.end()).size(), 256u);
}

// Every length around the vector steps (32 bytes) and the whole-cycle steps (256 bytes), from
// every start key, on random bytes: the AVX2 form gives the baseline's bytes and state.
TEST_P(ByteScramblerTest, EqualsTheBaselineForEveryKeyAndLength)
{
    // Each run draws a new seed; the trace prints it with a failure so that the same data can be
    // made again.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::vector<uint8_t> plain(70000);
    for (uint8_t& b : plain)
        b = static_cast<uint8_t>(random());
    std::vector<int> lengths;
    for (int n = 1; n <= 600; ++n)
        lengths.push_back(n);
    for (int n : {1023, 1024, 1025, 4096, 65535, 65536, 69999})
        lengths.push_back(n);
    for (int length : lengths) {
        const uint8_t start = static_cast<uint8_t>(random());
        const int offset = static_cast<int>(random() % 64);
        // The cap keeps the slice inside the 70000 bytes: at most 63 + 69000 = 69063, so the
        // length 69999 runs as 69000.
        std::vector<uint8_t> expected(plain.begin() + offset, plain.begin() + offset + std::min(length, 69000));
        std::vector<uint8_t> got = expected;
        uint8_t expectedState = start, gotState = start;
        const int n = static_cast<int>(expected.size());
        const uint8_t expectedResult = ScrambleBytesBaseline(expected.data(), n, &expectedState);
        const uint8_t gotResult = Form()(got.data(), n, &gotState);
        ASSERT_EQ(got, expected) << "length " << n << " start key " << int(start);
        ASSERT_EQ(gotState, expectedState) << "length " << n;
        ASSERT_EQ(gotResult, expectedResult) << "length " << n;
    }
    // 300 bytes take the AVX2 form through each of its loops: 256 by the whole cycle, 32 by one
    // vector and 12 singly.
    for (int key = 0; key < 256; ++key) {
        std::vector<uint8_t> expected(plain.begin(), plain.begin() + 300);
        std::vector<uint8_t> got = expected;
        uint8_t expectedState = static_cast<uint8_t>(key), gotState = static_cast<uint8_t>(key);
        ScrambleBytesBaseline(expected.data(), 300, &expectedState);
        Form()(got.data(), 300, &gotState);
        ASSERT_EQ(got, expected) << "start key " << key;
        ASSERT_EQ(gotState, expectedState) << "start key " << key;
    }
}

// The scrambler's cell takes the AVX2 form at level 8 only; above it the baseline again.
TEST(ByteScrambler, FormsAtEachLevel)
{
    EXPECT_KERNEL_FORMS(ScrambleBytes, &ScrambleBytesBaseline, &ScrambleBytesAvx2, &ScrambleBytesBaseline);
}

TEST(ByteScrambler, CellHoldsTheFormOfTheLevelAfterTheFirstCall)
{
    uint8_t byte = 0;
    uint8_t state = ScrambleStartKey;
    ScrambleBytes(&byte, 1, &state);
    // The test is for equality because levels above AVX2 hold the baseline. The call before it is
    // needed because a cell chooses its form on the first call.
    EXPECT_EQ(ScrambleBytes.Current(),
              GetInstructionSetLevel() == KernelLevelAvx2 ? &ScrambleBytesAvx2 : &ScrambleBytesBaseline);
}

}  // namespace
