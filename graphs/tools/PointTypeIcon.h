#pragma once
// PointTypeIcon: the 48 × 48 coverage mask that pictures one envelope point type (the shape of
// the span that starts at a point) in the envelope menu's type selector, drawn by two small
// antialiased operations of its own. Types 0, 1, 2 and 4, 5 mark their middle with a disc at
// x = 24, "Free 1" its control point at (45, 37); the periodic types draw their curve alone.
//
//     PointTypeIcon icon;            // empty (0 × 0) until drawn
//     icon.Draw(EnvelopeStairs);     // 48 × 48, cleared, then the type's picture
//
// Coverage adds up and saturates at 255. Both operations draw only inside the mask's clip
// rectangle; a type outside 0..12 leaves the mask cleared. GUI thread only.

#include <cstdint>

#include "graphics/base/DrawingTypes.h"
#include "graphics/bitmaps/YAlphaMask.h"

class PointTypeIcon : public YAlphaMask {
public:
    static constexpr int32_t Side = 48;

    // Sets the mask to 48 × 48, fills it with 0 and draws the picture of the type.
    void Draw(int32_t type);

    // An antialiased line from left to right or vertical (a line running right to left draws
    // nothing), one position per unit of length, each spread over four pixels by its fractions.
    void DrawLine(const YPointD& from, const YPointD& to, uint8_t value);
    // An antialiased disc around the pixel centre: full value inside, the edge pixels of each
    // row by their distance to the circle.
    void FillDisc(const YPoint& centre, int32_t radius, uint8_t value);

    // The pen of Draw, in pixels.
    double penX = 0;
    double penY = 0;

private:
    void AddCoverage(int32_t x, int32_t y, int32_t weight);
    void LineTo(double x, double y);
};
