#pragma once
// The integer line walk of the software drawer: the segment clipper and the one-pixel-wide
// antialiased walk that every integer line operation shares.
//
// The double-precision walk: the segment is clipped, walked in steps of one pixel length from
// its clipped left (or top) end, and each sample is shared among the four pixels around it with
// bilinear weights. Samples lying about one pixel apart, a pixel is often painted twice.
//
// Rules:
// - A double segment with a NaN or infinite coordinate paints nothing; a finite one reaching
//   beyond +-2^30 is first cut to that square by its parameter (inside it nothing changes), so
//   the clipper's products never overflow and its rounding stays within the clip's scale.
// - The segment is clipped to the clip rectangle before the walk, so the walk's length is
//   bounded by the clip whatever the end points are. Coordinate differences are taken in 64
//   bits and their products in 128, so end points anywhere in the 64-bit range clip exactly.
// - Each step paints a main pixel and, where the ideal line passes off its centre, one neighbour
//   on that side; the two coverages add up to 255. Both clipped end points get 255; no pixel of
//   one segment is painted twice; exchanging the end points paints the same pixels.
// - Only pixels inside the clip rectangle reach the plot callback.

#include "graphics/base/DrawingTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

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

// Orders the segment by x (A becomes the left end) and clips it in place to the closed
// rectangle [x0, x1] x [y0, y1]; a point on an edge is inside. Returns true when a piece lies in
// the rectangle (a one-column or one-row rectangle included); then A.x <= B.x and both points lie
// in it, each up to rounding (a piece cut at a clip edge may come back with A a rounding step
// right of B). NaN or infinite coordinates give false.
bool IntersectLineWithRect(const YRectD& rect, YPointD& a, YPointD& b) noexcept;

// Cuts a finite segment to the square -2^30 .. 2^30 by its parameter, keeping its direction;
// false when a coordinate is NaN or infinite, or the segment misses the square.
bool CutLineToSafeRange(YPointD& a, YPointD& b) noexcept;

// Walks the double segment from..to clipped to `clip` and calls plot(x, y, weight) for every
// pixel a sample touches, in order (a pixel may come more than once); weight lies in 1..255.
template <typename Plot>
void WalkLineF(const YRect& clip, YPointD from, YPointD to, Plot&& plot)
{
    const YRectD clipD{double(clip.x0), double(clip.y0), double(clip.x1), double(clip.y1)};
    if (!CutLineToSafeRange(from, to) || !IntersectLineWithRect(clipD, from, to)) {
        return;
    }
    auto paint = [&](int32_t x, int32_t y, int32_t weight) {
        if (weight != 0 && x >= clip.x0 && x <= clip.x1 && y >= clip.y0 && y <= clip.y1) {
            plot(x, y, weight);
        }
    };
    auto sample = [&](double x, double y) {
        // The samples lie in the clip up to rounding, so the conversions stay in range; the
        // fractions are held to 0..254 against a position a rounding step below a whole number.
        const int32_t X = int32_t(x);
        const int32_t Y = int32_t(y);
        const int32_t fx = std::clamp(int32_t((x - X) * 255.0), 0, 254);
        const int32_t fy = std::clamp(int32_t((y - Y) * 255.0), 0, 254);
        paint(X + 1, Y + 1, ((fx + 1) * fy) >> 8);
        paint(X + 1, Y, ((fx + 1) * (255 - fy)) >> 8);
        paint(X, Y + 1, (fy * (256 - fx)) >> 8);
        paint(X, Y, ((255 - fy) * (256 - fx)) >> 8);
    };
    // The single-precision smallest normal, widened: the walk's end tolerance.
    const double tolerance = double(1.2e-38f);
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    const double l2 = dx * dx + dy * dy;
    double sx = 1.0, sy = dy;
    if (l2 != 0.0) {
        const double length = std::sqrt(l2);
        sx = dx / length;
        sy = dy / length;
    }
    // Each walk runs from the end with the smaller coordinate along its axis, its step along
    // that axis positive: the clipper orders the ends by x only up to rounding (a segment cut at
    // a clip edge can come back with its left end a rounding step right of its right end), and a
    // step away from the far end would never reach it. So a walk takes about one sample a pixel
    // of the clipped segment's length, and ends.
    YPointD t = from, u = to;
    const bool alongY = std::fabs(sx) < 0.001;
    if (alongY ? from.y > to.y : from.x > to.x) {
        std::swap(t, u);
        sx = -sx;
        sy = -sy;
    }
    double x = t.x, y = t.y;
    if (alongY) {
        do {
            sample(x, y);
            x += sx;
            y += sy;
        } while (y <= u.y + tolerance);
    } else {
        do {
            sample(x, y);
            x += sx;
            y += sy;
        } while (x <= u.x + tolerance);
    }
}
