#pragma once
// The line workers of the software drawer: one walk, instantiated once per pixel rule
// (BlendRules.h's PixelRule<M>, or a test's recording rule with the same Paint member).

#include "graphics/bitmaps/YBitmap.h"
#include "graphics/software/SoftwareLines.h"

#include <cstdint>

// Paints the integer segment in the rule's mode inside the target's clip.
template <class Rule>
void PaintLine(Rule rule, YBitmap& target, LinePoint from, LinePoint to, YColor color)
{
    WalkLine(target.clip, from, to,
             [&](int32_t x, int32_t y, int32_t coverage) { rule.Paint(target, x, y, color, uint8_t(coverage)); });
}

// Paints the double segment in the rule's mode inside the target's clip.
template <class Rule>
void PaintLineF(Rule rule, YBitmap& target, YPointD from, YPointD to, YColor color)
{
    WalkLineF(target.clip, from, to,
              [&](int32_t x, int32_t y, int32_t weight) { rule.Paint(target, x, y, color, uint8_t(weight)); });
}

// The frame of an ordered rectangle (x0 <= x1, y0 <= y1), clipped: in "Copy" every frame pixel
// inside the clip becomes exactly the colour, its alpha included. Each frame pixel is painted
// once, also in a frame one pixel high or wide.
void PaintRectangleOutlineCopy(YBitmap& target, const YRect& rect, YColor color);
