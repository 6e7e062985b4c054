#pragma once
// The integer line walk of the software drawer: the segment clipper and the one-pixel-wide
// antialiased walk that every integer line operation shares.
//
// Rules:
// - The segment is clipped to the clip rectangle before the walk, so the walk's length is
//   bounded by the clip whatever the end points are. Coordinate differences are taken in 64
//   bits and their products in 128, so end points anywhere in the 64-bit range clip exactly.
// - Each step paints a main pixel and, where the ideal line passes off its centre, one neighbour
//   on that side; the two coverages add up to 255. Both clipped end points get 255; no pixel of
//   one segment is painted twice; exchanging the end points paints the same pixels.
// - Only pixels inside the clip rectangle reach the plot callback.

#include "graphics/drawing/DrawingTypes.h"

#include <cstdint>
#include <cstdlib>

// An end point of a line in 64 bits: an integer point plus an offset cannot wrap.
struct LinePoint {
    int64_t x = 0;
    int64_t y = 0;

    constexpr bool operator==(const LinePoint&) const noexcept = default;
};

// Orders the segment by x (P becomes the left end; equal x keeps the order) and clips it to the
// inclusive rectangle in place, first against the vertical edges, then the horizontal ones.
// Every moved coordinate is truncated toward the moved end point's old value. Returns true when
// a piece of the segment lies in the rectangle; on false the points may have been moved.
bool ClipLineToRect(const YRect& rect, LinePoint& p, LinePoint& q) noexcept;
// The same for 32-bit points; where nothing overflows 32 bits the results are the 64-bit form's.
bool ClipLineToRect(const YRect& rect, YPoint& p, YPoint& q) noexcept;

// Walks the segment from..to clipped to `clip` and calls plot(x, y, coverage) for every painted
// pixel in order; coverage lies in 0..255. A segment that misses the clip paints nothing.
template <typename Plot>
void WalkLine(const YRect& clip, LinePoint from, LinePoint to, Plot&& plot)
{
    if (!ClipLineToRect(clip, from, to)) {
        return;
    }
    // The clipped end points lie inside the clip, so the differences below fit 33 bits.
    auto paint = [&](int64_t x, int64_t y, int32_t coverage) {
        if (x >= clip.x0 && x <= clip.x1 && y >= clip.y0 && y <= clip.y1) {
            plot(int32_t(x), int32_t(y), coverage);
        }
    };
    int64_t x = from.x;
    int64_t y = from.y;
    const int64_t dx = to.x - from.x;  // never negative: the clipper orders by x
    const int64_t dy = std::llabs(to.y - from.y);
    const int64_t sy = to.y > from.y ? 1 : (to.y < from.y ? -1 : 0);
    if (dx > dy) {
        const int64_t m = sy == 0 ? 1 : sy;
        int64_t err = -dx;
        while (x != to.x) {
            // The ideal line's offset from the main pixel's centre, in 1/256 pixel.
            const int64_t e = (256 * (err + dx)) / (2 * dx);
            paint(x, y, int32_t(255 - std::llabs(e)));
            if (e > 0) {
                paint(x, y + m, int32_t(e));
            } else if (e < 0) {
                paint(x, y - m, int32_t(-e));
            }
            err += 2 * dy;
            if (err >= 0) {
                err -= 2 * dx;
                y += m;
            }
            ++x;
        }
    } else if (dy != 0) {
        int64_t err = -dy;
        while (y != to.y) {
            const int64_t e = (256 * (err + dy)) / (2 * dy);
            paint(x, y, int32_t(255 - std::llabs(e)));
            if (e > 0) {
                paint(x + 1, y, int32_t(e));
            } else if (e < 0) {
                paint(x - 1, y, int32_t(-e));
            }
            err += 2 * dx;
            if (err >= 0) {
                err -= 2 * dy;
                ++x;
            }
            y += sy;
        }
    }
    paint(x, y, 255);
}
