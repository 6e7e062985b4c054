#pragma once
// BlendMode: how a drawing operation combines what it paints with the target's pixels, by name.
// The drawers take the mode as the int32_t number that style files store (the "mode" arguments
// of YDrawer); BlendMode names those numbers, and the constants BlendModeAlphaBlend ...
// BlendModeDarkenByContrast are the same numbers as int32_t for the drawers' arguments. Both
// come from the one table of graphics/drawing/BlendModes.def. Mode 0 and numbers above
// BlendModeCount draw nothing.
//
//     drawer.FillRectangle(rect, colour, BlendModeCopy);
//     switch (static_cast<BlendMode>(mode)) { case BlendMode::Copy: ... }
//
// The rule of each mode is graphics/software/BlendRules.h.

#include <cstdint>

enum class BlendMode : int32_t {
    None = 0,
#define DRAWING_BLEND_MODE(Number, Name) Name = Number,
#include "graphics/drawing/BlendModes.def"
};

inline constexpr int32_t BlendModeNone = 0;
#define DRAWING_BLEND_MODE(Number, Name) inline constexpr int32_t BlendMode##Name = Number;
#include "graphics/drawing/BlendModes.def"

inline constexpr int32_t BlendModeCount = 26;  // modes 1 .. 26 draw
