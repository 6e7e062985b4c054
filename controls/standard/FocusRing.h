#pragma once
// The focus ring of the controls whose look the style does not draw (clickable panels, buttons
// without background): three display pixels of a light shade of the style's blue (half-way to
// white), as the styled controls' rings are, just inside the rectangle.
//
//     if (DrawState(drawer.GetState()).Has(DrawStateFlag::Focused))
//         PaintFocusRing(drawer, YRect{0, 0, size.x - 1, size.y - 1}, CornerSize);
//
// GUI thread only.

#include <cstdint>

#include "graphics/base/DrawingTypes.h"

class YDrawer;

constexpr int32_t FocusRingWidth = 3;

// Nested outlines (a rounded shape's border is one pixel wide), each corner one smaller than the
// one outside it; rectangles once the corner is gone.
void PaintFocusRing(YDrawer& drawer, const YRect& rect, int32_t cornerSize);
