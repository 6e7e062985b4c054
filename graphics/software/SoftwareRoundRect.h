#pragma once
// The antialiased rounded-rectangle fill of the software drawer.
//
// The shape is the rectangle with its corners rounded about the centres (x0 + r, y0 + r),
// (x1 - r, y0 + r), (x0 + r, y1 - r) and (x1 - r, y1 - r): three bands of full coverage, and
// corner rows whose half-width n comes from one square root a row. The outermost corner rows
// are painted pixel by pixel with their own coverage; the inner corner rows get their own
// coverage only at their end pixels, full coverage between.
//
// Rules:
// - The radius is held to half the smaller side; a negative radius counts as 0 (a plain
//   rectangle).
// - Every square and product is 64-bit and only the rows and columns inside the clip are
//   visited, so a rectangle from INT_MIN to INT_MAX costs what the clip holds.
// - Each pixel of the shape is painted once; pixels of coverage 0 are skipped.

#include "graphics/drawing/DrawingTypes.h"
#include "graphics/software/SoftwareCircles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// The radius a rounded rectangle of the ordered corners actually uses.
inline int64_t RoundRectRadius(const YRect& rect, int64_t radius) noexcept
{
    const int64_t w = int64_t(rect.x1) - rect.x0, h = int64_t(rect.y1) - rect.y0;
    return std::max<int64_t>(0, std::min(radius, std::min(w / 2, h / 2)));
}

// The half-width of a corner row at vertical offset m from its corner centre: 1 .. r.
inline int64_t RoundCornerWidth(int64_t r, int64_t m) noexcept
{
    const float a = float(m < 0 ? -m : m) - 0.5f;
    const float q = float(r * r) - a * a;
    const float n = q > 0.0f ? std::sqrt(q) + 0.99f : 1.0f;
    return std::clamp<int64_t>(int64_t(std::min(n, 4.0e18f)), 1, r);
}

// Calls plot(x, y, coverage) for every pixel of the filled rounded rectangle (corners ordered)
// inside the clip with a coverage above 0, each once.
template <typename Plot>
void WalkRoundRectFill(const YRect& clip, const YRect& rect, int64_t radius, Plot&& plot)
{
    if (clip.x1 < clip.x0 || clip.y1 < clip.y0 || rect.x1 < rect.x0 || rect.y1 < rect.y0) {
        return;
    }
    const int64_t r = RoundRectRadius(rect, radius);
    const int64_t x0 = rect.x0, y0 = rect.y0, x1 = rect.x1, y1 = rect.y1;
    auto band = [&](int64_t ya, int64_t yb, int64_t xa, int64_t xb) {
        ya = std::max<int64_t>(ya, clip.y0);
        yb = std::min<int64_t>(yb, clip.y1);
        xa = std::max<int64_t>(xa, clip.x0);
        xb = std::min<int64_t>(xb, clip.x1);
        for (int64_t y = ya; y <= yb; ++y) {
            for (int64_t x = xa; x <= xb; ++x) {
                plot(int32_t(x), int32_t(y), 255);
            }
        }
    };
    if (r == 0) {
        band(y0, y1, x0, x1);
        return;
    }
    band(y0, y0 + r - 1, x0 + r, x1 - r - 1);
    band(y1 - r, y1, x0 + r, x1 - r - 1);
    band(y0 + r, y1 - r - 1, x0, x1);
    // A run of one corner row: columns xa .. xb, each with its own coverage or full.
    auto run = [&](int64_t y, int64_t xa, int64_t xb, int64_t centreX, int64_t m, bool own) {
        xa = std::max<int64_t>(xa, clip.x0);
        xb = std::min<int64_t>(xb, clip.x1);
        for (int64_t x = xa; x <= xb; ++x) {
            const int32_t coverage = own ? DiscCoverage(r, x - centreX, m) : 255;
            if (coverage > 0) {
                plot(int32_t(x), int32_t(y), coverage);
            }
        }
    };
    auto cornerRow = [&](int64_t y, int64_t m) {
        if (y < clip.y0 || y > clip.y1) {
            return;
        }
        const int64_t n = RoundCornerWidth(r, m);
        const int64_t left = x0 + r, right = x1 - r;
        if (m == -r || m == r) {
            run(y, left - n, left - 1, left, m, true);
            run(y, right, right + n, right, m, true);
            return;
        }
        run(y, left - n, left - n, left, m, true);
        run(y, left - n + 1, left - 1, left, m, false);
        run(y, right, right + n - 1, right, m, false);
        run(y, right + n, right + n, right, m, true);
    };
    // The corner rows that lie in the clip: the top ones y0 .. y0 + r - 1, the bottom ones
    // y1 - r .. y1.
    const int64_t topFrom = std::max<int64_t>(y0, clip.y0), topTo = std::min<int64_t>(y0 + r - 1, clip.y1);
    for (int64_t y = topFrom; y <= topTo; ++y) {
        cornerRow(y, y - (y0 + r));
    }
    const int64_t bottomFrom = std::max<int64_t>(y1 - r, clip.y0), bottomTo = std::min<int64_t>(y1, clip.y1);
    for (int64_t y = bottomFrom; y <= bottomTo; ++y) {
        cornerRow(y, y - (y1 - r));
    }
}
