#pragma once
// The 104 one-bit switches of a control, in 13 bytes: bit n is bit n mod 8 of byte n div 8, so
// the bytes are the flags' stored form. The flags, their bits and their values in a new control
// are one table, controls/ControlFlags.def; a flag is named by the property that sets it where a
// property does ("tabstop", "closeonescape", ...), else by what it means.
//
//     ControlFlags flags = ControlFlags::Defaults(false);
//     if (flags.Test(ControlFlag::tabstop)) ...
//     flags.Set(ControlFlag::Visible, false);
//
// Construction defaults (the table's Initial column): every control keeps no aspect ratio
// (layoutsaveratiox / y clear) and detects its minimal size (AutoMinimalWidth / Height set), so
// that only controls that ask keep their aspect and every control stores its computed minimal size.

#include <cstdint>

enum class ControlFlag : uint8_t {
#define CONTROL_FLAG(name, bit, initial) name = bit,
#include "controls/ControlFlags.def"
#undef CONTROL_FLAG
};

class ControlFlags {
public:
    static constexpr int32_t BitCount = 104;
    static constexpr int32_t ByteCount = BitCount / 8;

    // Every flag clear.
    constexpr ControlFlags() noexcept = default;
    // The flags of a new control; CloseOnDeactivate comes from the GUI-wide setting.
    static ControlFlags Defaults(bool closeOnDeactivate) noexcept;

    constexpr bool Test(ControlFlag flag) const noexcept
    {
        const auto n = static_cast<uint32_t>(flag);
        return (bytes[n / 8] >> (n % 8) & 1) != 0;
    }
    constexpr void Set(ControlFlag flag, bool on) noexcept
    {
        const auto n = static_cast<uint32_t>(flag);
        const auto bit = static_cast<uint8_t>(1u << (n % 8));
        bytes[n / 8] = static_cast<uint8_t>(on ? bytes[n / 8] | bit : bytes[n / 8] & ~bit);
    }
    // The stored form.
    constexpr uint8_t GetByte(int32_t index) const noexcept { return bytes[index]; }

    friend constexpr bool operator==(const ControlFlags&, const ControlFlags&) = default;

private:
    uint8_t bytes[ByteCount] = {};
};
