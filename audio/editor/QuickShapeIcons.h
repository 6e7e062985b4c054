#pragma once
// The icons of the signal-generator editor's four quick-shape buttons: one period of a sine, a
// rectangle, a triangle and a falling saw, 32 x 22 pixels of coverage drawn as an opaque
// two-pixel line over a faint fill to the axis, at density 2 (16 x 11 layout units). Stored in
// the program as zlib-compressed mask streams (scripts/gen-quick-shape-icons.py writes them).
//
//     YAlphaMask icon;
//     LoadQuickShapeIcon(icon, QuickShape::Triangle);

#include <cstdint>

class YAlphaMask;

// The four quick shapes, in the order of the editor's icons.
enum class QuickShape : int32_t { Sine = 0, Rectangle = 1, Triangle = 2, Saw = 3 };
inline constexpr int32_t QuickShapeCount = 4;
inline constexpr int32_t QuickShapeIconWidth = 32;
inline constexpr int32_t QuickShapeIconHeight = 22;
inline constexpr uint8_t QuickShapeIconDensity = 2;

// Replaces the mask with the shape's icon.
void LoadQuickShapeIcon(YAlphaMask& mask, QuickShape shape);
