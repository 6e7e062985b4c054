#pragma once
// BlendMode: how a drawing operation combines what it paints with the target's pixels. Every
// "mode" argument of the drawers (YDrawer) and the mode of a pen (YPen) is a BlendMode. Its
// numbers are the ones that style files store and that the blend-mode keywords name
// (BlendModeNames, core/KeywordSwitch.h); the enumerators and the constants BlendModeAlphaBlend
// ... BlendModeDarkenByContrast (the same values under their constant names) come from the one
// table of core/BlendModes.def.
//
// Rules:
// - A stored number becomes a mode through BlendModeFromNumber and back through
//   BlendModeNumber; every int32_t is accepted, and None (0) and numbers outside 1 ..
//   BlendModeCount draw nothing.
// - The rule of each mode is graphics/software/BlendRules.h.
//
//     drawer.FillRectangle(rect, colour, BlendMode::Copy);
//     switch (mode) { case BlendMode::Copy: ... }

#include <cstdint>

enum class BlendMode : int32_t {
    None = 0,
#define DRAWING_BLEND_MODE(Number, Name) Name = Number,
#include "core/BlendModes.def"
};

inline constexpr BlendMode BlendModeNone = BlendMode::None;
#define DRAWING_BLEND_MODE(Number, Name) inline constexpr BlendMode BlendMode##Name = BlendMode::Name;
#include "core/BlendModes.def"

inline constexpr int32_t BlendModeCount = 26;  // modes 1 .. 26 draw

constexpr BlendMode BlendModeFromNumber(int32_t number) noexcept
{
    return static_cast<BlendMode>(number);
}

constexpr int32_t BlendModeNumber(BlendMode mode) noexcept
{
    return static_cast<int32_t>(mode);
}

// The modes that draw, 1 .. BlendModeCount in number order.
inline constexpr BlendMode DrawingBlendModes[BlendModeCount] = {
#define DRAWING_BLEND_MODE(Number, Name) BlendMode::Name,
#include "core/BlendModes.def"
};
