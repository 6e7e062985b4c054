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

#include "core/Flags.h"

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

// |, &, ~, |=, &= and Has(layout, flag): Has(layout, TextLayout::Center) holds for Center and
// Justify alike, Has(layout, TextLayout::Justify) only for Justify.
template <>
inline constexpr bool BitmaskEnum<TextLayout> = true;
