/*
 * Loads small byte arrays into lanes and compares the masks, bit sets and widened units with
 * results worked out byte by byte.
 */
#include "core/ByteLanes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

TEST(ByteLanes, FirstSetFindsTheLowestLaneOfEitherHalf)
{
    // Every single lane, and the lowest of two lanes, in both halves of the sixteen.
    for (int lane = 0; lane <= 16; ++lane) {
        uint8_t bytes[16] = {};
        // Lane 16 stands for an empty mask, for which FirstSet must give 16 and Any false.
        if (lane < 16)
            bytes[lane] = 0x80;
        // A second set lane at the far end must not hide the lower one.
        if (lane < 15)
            bytes[15] = 0x80;
        const ByteLanes::Bytes mask = ByteLanes::High(ByteLanes::LoadBytes(bytes));
        EXPECT_EQ(ByteLanes::FirstSet(mask), lane) << lane;
        EXPECT_EQ(ByteLanes::Any(mask), lane < 16) << lane;
    }
}

TEST(ByteLanes, MasksOfTheByteTests)
{
    // Holds both sides of each limit: 32 and 33, 0x7F and 0x80. 0xFF would pass as "at most 32" if
    // the comparison were signed.
    const uint8_t bytes[16] = {0, 9, 32, 33, '&', 0x7F, 0x80, 0xFF, ' ', 'a', 0xC3, 0x20, 1, 2, 3, 4};
    const ByteLanes::Bytes v = ByteLanes::LoadBytes(bytes);
    uint8_t blank[16];
    uint8_t high[16];
    uint8_t space[16];
    const ByteLanes::Bytes blankMask = ByteLanes::AtMost(v, 32);
    const ByteLanes::Bytes highMask = ByteLanes::High(v);
    const ByteLanes::Bytes spaceMask = ByteLanes::Equal(v, ' ');
    std::memcpy(blank, &blankMask, 16);
    std::memcpy(high, &highMask, 16);
    std::memcpy(space, &spaceMask, 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(blank[i], bytes[i] <= 32 ? 0xFF : 0) << i;
        EXPECT_EQ(high[i], bytes[i] >= 0x80 ? 0xFF : 0) << i;
        EXPECT_EQ(space[i], bytes[i] == ' ' ? 0xFF : 0) << i;
    }
}

TEST(ByteLanes, WideningWritesExactlySixteenUnits)
{
    uint8_t bytes[16];
    // All values are above 0x7F, so widening with the sign would show: 0xF0 would become 0xFFF0.
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(0xF0 + i);
    char16_t wide[17];
    wide[16] = u'!';
    ByteLanes::StoreWidened(wide, ByteLanes::LoadBytes(bytes));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(wide[i], static_cast<char16_t>(0xF0 + i)) << i;
    EXPECT_EQ(wide[16], u'!');
}

}  // namespace

namespace {

TEST(ByteLanes, BitsGivesOneBitPerLane)
{
    uint8_t bytes[16] = {};
    for (int lane : {0, 3, 7, 8, 14, 15})
        bytes[lane] = 0xC3;
    // Lanes 0, 3 and 7 give 0x89, lanes 8, 14 and 15 give 0xC1 in the upper byte. The zero lanes
    // below are the complement: 0xFFFF - 0xC189 = 0x3E76.
    EXPECT_EQ(ByteLanes::Bits(ByteLanes::High(ByteLanes::LoadBytes(bytes))), 0xC189u);
    EXPECT_EQ(ByteLanes::Bits(ByteLanes::Equal(ByteLanes::LoadBytes(bytes), 0)), 0x3E76u);
}

}  // namespace
