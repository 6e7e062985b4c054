#include "core/Flags.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

namespace {

enum class Bit : uint8_t { A = 0x01, B = 0x02, C = 0x04, High = 0x80 };

// A mask kept as the enum itself: a field of two bits (Both is One and Two) and a named
// combination.
enum class Mask : uint8_t { None = 0x00, One = 0x01, Two = 0x02, Both = 0x03, Wide = 0x10, WideBoth = Wide | Both };

}  // namespace

template <>
inline constexpr bool FlagsEnum<Bit> = true;
template <>
inline constexpr bool BitmaskEnum<Mask> = true;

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

TEST(FlagsTest, ABitmaskEnumCombinesAndTestsAsTheEnumItself)
{
    // The operators answer the enum, so a combination is one of its named values, in constant
    // expressions too.
    static_assert(std::is_same_v<decltype(Mask::One | Mask::Two), Mask>);
    static_assert((Mask::Wide | Mask::One | Mask::Two) == Mask::WideBoth);
    static_assert(Has(Mask::WideBoth, Mask::Both));

    // Has asks for every bit of the flag: a field's value holds its own bits, not the field's.
    EXPECT_TRUE(Has(Mask::Both, Mask::One));
    EXPECT_FALSE(Has(Mask::One, Mask::Both));
    EXPECT_TRUE(Has(Mask::One, Mask::None));

    Mask mask = Mask::WideBoth;
    mask &= ~Mask::Two;
    EXPECT_EQ(mask, Mask::Wide | Mask::One);
    mask |= Mask::Two;
    EXPECT_EQ(mask, Mask::WideBoth);
    EXPECT_EQ(mask & Mask::Both, Mask::Both);
    EXPECT_EQ(uint8_t(~Mask::Wide), 0xEF) << "the complement keeps the bits the enum does not name";
}

}  // namespace
