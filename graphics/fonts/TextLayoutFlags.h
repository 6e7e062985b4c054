#pragma once
// TextLayout: how a text is placed in its rectangle, the flags every text the framework draws or
// measures is laid out with (graphics/fonts/TextLayout.h). The numbers are the ones the drawers,
// the text painters and the controls have always used, so a value converted from a number
// (a fuzz input, a recorded drawing call) means what it meant before.
//
//     drawer.AlignedTextOut(font, rect, text, TextLayout::Center | TextLayout::VCenter, color, mode);
//     if (Has(painter.layoutFlags, TextLayout::SingleLine)) ...
//
// The horizontal alignment is a field of two bits, not a flag: Left 0, Center 1, Right 2,
// Justify 3 (Center and Right together). Vertically a text sits at the top unless VCenter
// (which wins) or Bottom is set. SingleLine lays out the text up to its first line feed on one
// line, without wrapping. The named combinations are the layouts that recur.

#include <cstdint>

enum class TextLayout : uint8_t {
    Left = 0x00,
    Center = 0x01,
    Right = 0x02,
    Justify = 0x03,
    Bottom = 0x04,
    VCenter = 0x08,
    SingleLine = 0x10,

    // One line at the left, centred vertically: captions, labels, list rows.
    SingleLineVCenter = SingleLine | VCenter,
    // One line centred both ways: push buttons, value texts.
    SingleLineCentered = SingleLine | VCenter | Center,
};

constexpr TextLayout operator|(TextLayout a, TextLayout b)
{
    return static_cast<TextLayout>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr TextLayout operator&(TextLayout a, TextLayout b)
{
    return static_cast<TextLayout>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr TextLayout operator~(TextLayout a)
{
    return static_cast<TextLayout>(static_cast<uint8_t>(~static_cast<uint8_t>(a)));
}
constexpr TextLayout& operator|=(TextLayout& a, TextLayout b)
{
    return a = a | b;
}
constexpr TextLayout& operator&=(TextLayout& a, TextLayout b)
{
    return a = a & b;
}

// Whether every bit of the flag is set: Has(layout, TextLayout::Center) holds for Center and
// Justify alike, Has(layout, TextLayout::Justify) only for Justify.
constexpr bool Has(TextLayout layout, TextLayout flag)
{
    return (layout & flag) == flag;
}
