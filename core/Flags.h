#pragma once
// Flags<E>: a set of the bits of an enum class E, as one typed value. The enum names each bit;
// the set is built, tested, set and cleared by those names, never by bare numbers. An enum opts
// in with FlagsEnum, which gives it E | E:
//
//     enum class DrawStateFlag : uint8_t { Enabled = 0x01, Focused = 0x02 };
//     template <> inline constexpr bool FlagsEnum<DrawStateFlag> = true;
//     using DrawState = Flags<DrawStateFlag>;
//
//     DrawState state = DrawStateFlag::Enabled | DrawStateFlag::Focused;
//     if (state.Has(DrawStateFlag::Focused)) ...
//     state.Clear(DrawStateFlag::Enabled);
//
// Where an interface or a file keeps the set as a number (a draw state's byte), the set converts
// to its number implicitly and is made from one explicitly (DrawState(byte)), as Qt's QFlags
// does; bits the enum does not name are kept as they are.
//
// An enum whose named values are themselves combinations, passed and kept as the enum itself
// (a layout such as TextLayout::SingleLineVCenter, a field of two bits), opts in with
// BitmaskEnum instead, which gives it |, &, ~, |=, &= on the enum and Has(value, flag):
//
//     enum class TextLayout : uint8_t { ..., SingleLineVCenter = SingleLine | VCenter };
//     template <> inline constexpr bool BitmaskEnum<TextLayout> = true;
//
//     TextLayout layout = TextLayout::Center | TextLayout::VCenter;
//     if (Has(layout, TextLayout::SingleLine)) ...

#include <type_traits>

// Whether an enum class is a set of flags (specialised true beside the enum).
template <class E>
inline constexpr bool FlagsEnum = false;

template <class E>
class Flags {
    static_assert(std::is_enum_v<E>);

public:
    using Bits = std::underlying_type_t<E>;

    constexpr Flags() noexcept = default;
    constexpr Flags(E flag) noexcept : bits(Bits(flag)) {}
    constexpr explicit Flags(Bits raw) noexcept : bits(raw) {}

    constexpr operator Bits() const noexcept { return bits; }

    // Whether every flag of `flags` is set (true for the empty set).
    constexpr bool Has(Flags flags) const noexcept { return (bits & flags.bits) == flags.bits; }
    constexpr bool IsEmpty() const noexcept { return bits == 0; }

    constexpr Flags& Set(Flags flags, bool on = true) noexcept
    {
        bits = on ? Bits(bits | flags.bits) : Bits(bits & ~flags.bits);
        return *this;
    }
    constexpr Flags& Clear(Flags flags) noexcept { return Set(flags, false); }
    // The set without the flags.
    constexpr Flags Without(Flags flags) const noexcept { return Flags(*this).Clear(flags); }

    constexpr Flags operator|(Flags other) const noexcept { return Flags(Bits(bits | other.bits)); }
    constexpr Flags operator&(Flags other) const noexcept { return Flags(Bits(bits & other.bits)); }
    constexpr Flags& operator|=(Flags other) noexcept { return Set(other); }
    constexpr Flags& operator&=(Flags other) noexcept
    {
        bits = Bits(bits & other.bits);
        return *this;
    }
    friend constexpr bool operator==(Flags, Flags) noexcept = default;

    // The flag when the condition holds, else the empty set: for filling a set from answers.
    static constexpr Flags If(bool condition, E flag) noexcept { return condition ? Flags(flag) : Flags(); }

private:
    Bits bits = 0;
};

template <class E>
requires FlagsEnum<E>
constexpr Flags<E> operator|(E a, E b) noexcept
{
    return Flags<E>(a) | b;
}

// Whether an enum class is a bit mask used as its own value (specialised true beside the enum).
template <class E>
inline constexpr bool BitmaskEnum = false;

template <class E>
requires BitmaskEnum<E>
constexpr E operator|(E a, E b) noexcept
{
    using Bits = std::underlying_type_t<E>;
    return E(Bits(Bits(a) | Bits(b)));
}
template <class E>
requires BitmaskEnum<E>
constexpr E operator&(E a, E b) noexcept
{
    using Bits = std::underlying_type_t<E>;
    return E(Bits(Bits(a) & Bits(b)));
}
template <class E>
requires BitmaskEnum<E>
constexpr E operator~(E a) noexcept
{
    using Bits = std::underlying_type_t<E>;
    return E(Bits(~Bits(a)));
}
template <class E>
requires BitmaskEnum<E>
constexpr E& operator|=(E& a, E b) noexcept
{
    return a = a | b;
}
template <class E>
requires BitmaskEnum<E>
constexpr E& operator&=(E& a, E b) noexcept
{
    return a = a & b;
}
// Whether every bit of the flag is set (always, for a flag of no bits).
template <class E>
requires BitmaskEnum<E>
constexpr bool Has(E value, E flag) noexcept
{
    return (value & flag) == flag;
}
