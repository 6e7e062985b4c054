#pragma once
// The tour's spotlight: the target window darkened everywhere but in the holes of the current
// step, each hole framed by a border with rounded corners. Holes that overlap read as one lit
// area: no hole's border or dark corner is painted inside another hole.
//
//     SpotlightMetrics metrics = SpotlightMetricsFor(window);   // border 2, radius 8, scaled
//     PaintOverlay(holes, metrics, drawer, update);             // after the window's controls
//
// Holes are inclusive rectangles in window coordinates, in the order the engine found them; the
// drawer spans the window. Everything is painted with the alpha-blend fill, clipped to the update
// rectangle, and nothing outside it changes. The border colour is the drawer's style colour 2.
// Painting never throws beyond what the drawer throws.

#include <cstdint>
#include <vector>

#include "graphics/base/DrawingTypes.h"

class YControl;
class YDrawer;

// The dark colour over the window: black at alpha 180.
constexpr YColor SpotlightDarkColor = 0xB4000000u;

// The sizes of a hole's frame in pixels: the border width (at least 1) and the largest corner
// radius.
struct SpotlightMetrics {
    int32_t borderWidth = 2;
    int32_t radiusLimit = 8;
};

// 2 and 8 pixels scaled by the window's style (unscaled without one).
SpotlightMetrics SpotlightMetricsFor(YControl& window);

// Darkens the update rectangle minus the holes and frames every hole that meets it.
void PaintOverlay(const std::vector<YRect>& holes, const SpotlightMetrics& metrics, YDrawer& drawer,
                  const YRect& update);

// Fills the rectangle, minus every valid entry of the list from index first on (the entry at
// index skipped excepted), with the colour, inside the update rectangle.
void FillRectMinusHoles(const YRect& rect, const std::vector<YRect>& list, size_t first, size_t skipped, YColor color,
                        const YRect& update, YDrawer& drawer);

// The corner radius of a hole: half its shorter side (rounded down), at most the limit.
int32_t SpotlightCornerRadius(const YRect& hole, int32_t radiusLimit);
