#pragma once
// DrawState: the state a control is painted in, as its draw state byte holds it (GetDrawState,
// a drawer's GetState): any set of Enabled, Focused, Highlighted (the pointer is over a control
// that shows it) and Pressed. Styles choose their state images and colour alphas by it. The byte
// keeps these numbers: state images, alphas and the control and drawer interfaces read them.

#include <cstdint>

#include "core/Flags.h"

enum class DrawStateFlag : uint8_t {
    Enabled = 0x01,
    Focused = 0x02,
    Highlighted = 0x04,
    Pressed = 0x08,
};

template <>
inline constexpr bool FlagsEnum<DrawStateFlag> = true;

using DrawState = Flags<DrawStateFlag>;
