#include "core/Flags.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

enum class Bit : uint8_t { A = 0x01, B = 0x02, C = 0x04, High = 0x80 };

}  // namespace

template <>
inline constexpr bool FlagsEnum<Bit> = true;

namespace {

using Bits = Flags<Bit>;

TEST(FlagsTest, SetsAreBuiltTestedAndChangedByName)
{
    Bits set = Bit::A | Bit::C;
    EXPECT_TRUE(set.Has(Bit::A));
    EXPECT_TRUE(set.Has(Bit::A | Bit::C));
    EXPECT_FALSE(set.Has(Bit::A | Bit::B)) << "every flag asked for must be set";
    EXPECT_TRUE(set.Has(Bits())) << "the empty set is in every set";

    set.Set(Bit::B).Clear(Bit::A);
    EXPECT_EQ(set, Bit::B | Bit::C);
    set.Set(Bit::C, false);
    EXPECT_EQ(set, Bits(Bit::B));
    EXPECT_EQ((Bit::A | Bit::B).Without(Bit::B), Bits(Bit::A));
    EXPECT_EQ((Bit::A | Bit::B) & (Bit::B | Bit::C), Bits(Bit::B));
    EXPECT_EQ(Bits::If(true, Bit::C), Bits(Bit::C));
    EXPECT_TRUE(Bits::If(false, Bit::C).IsEmpty());
}

TEST(FlagsTest, TheNumberRoundTripsWithBitsTheEnumDoesNotName)
{
    // A stored byte keeps every bit, named or not; clearing one flag leaves the others.
    Bits set(uint8_t(0x5A));
    EXPECT_EQ(uint8_t(set), 0x5A);
    set.Clear(Bit::B);
    EXPECT_EQ(uint8_t(set), 0x58);
    set |= Bit::High;
    EXPECT_EQ(uint8_t(set), 0xD8);
    set &= Bits(Bit::High);
    EXPECT_EQ(uint8_t(set), 0x80);
}

}  // namespace
