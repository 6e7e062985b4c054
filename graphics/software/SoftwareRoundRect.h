#pragma once
// The antialiased rounded-rectangle fill and outline of the software drawer.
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
// - The outline: straight sides between the arc centres L, R (columns) and T, B (rows), and the
//   circle outline's arc steps about the four centres. With radius 0 it is the rectangle's
//   frame, each pixel once (also one pixel wide or high).

#include "graphics/base/DrawingTypes.h"
#include "graphics/software/SoftwareCircles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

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

// Calls span(y, xa, xb) for every run of full coverage (columns xa .. xb of row y, clipped, not
// empty) and plot(x, y, coverage) for every other pixel of the filled rounded rectangle (corners
// ordered) inside the clip with a coverage above 0; each pixel once. A fill hands the runs,
// nearly all of a large shape, to a row kernel.
template <typename Plot, typename Span>
void WalkRoundRectFill(const YRect& clip, const YRect& rect, int64_t radius, Plot&& plot, Span&& span)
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
        if (xa > xb) {
            return;
        }
        for (int64_t y = ya; y <= yb; ++y) {
            span(int32_t(y), int32_t(xa), int32_t(xb));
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
        if (!own) {
            if (xa <= xb) {
                span(int32_t(y), int32_t(xa), int32_t(xb));
            }
            return;
        }
        for (int64_t x = xa; x <= xb; ++x) {
            const int32_t coverage = DiscCoverage(r, x - centreX, m);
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

// The same walk with every pixel through plot, the runs' pixels at coverage 255.
template <typename Plot>
void WalkRoundRectFill(const YRect& clip, const YRect& rect, int64_t radius, Plot&& plot)
{
    WalkRoundRectFill(clip, rect, radius, plot, [&](int32_t y, int32_t xa, int32_t xb) {
        for (int32_t x = xa; x <= xb; ++x) {
            plot(x, y, 255);
        }
    });
}

// Calls plot(x, y, coverage) for every pixel of the rounded outline (corners ordered) inside the
// clip with a coverage above 0, each once.
template <typename Plot>
void WalkRoundRectOutline(const YRect& clip, const YRect& rect, int64_t radius, Plot&& plot)
{
    if (clip.x1 < clip.x0 || clip.y1 < clip.y0 || rect.x1 < rect.x0 || rect.y1 < rect.y0) {
        return;
    }
    const int64_t r = RoundRectRadius(rect, radius);
    const int64_t x0 = rect.x0, y0 = rect.y0, x1 = rect.x1, y1 = rect.y1;
    const int64_t L = x0 + r, R = x1 - r, T = y0 + r, B = y1 - r;
    auto paint = [&](int64_t x, int64_t y, int32_t coverage) {
        if (coverage > 0 && x >= clip.x0 && x <= clip.x1 && y >= clip.y0 && y <= clip.y1) {
            plot(int32_t(x), int32_t(y), coverage);
        }
    };
    auto row = [&](int64_t y, int64_t xa, int64_t xb) {
        if (y < clip.y0 || y > clip.y1) {
            return;
        }
        for (int64_t x = std::max<int64_t>(xa, clip.x0); x <= std::min<int64_t>(xb, clip.x1); ++x) {
            plot(int32_t(x), int32_t(y), 255);
        }
    };
    auto column = [&](int64_t x, int64_t ya, int64_t yb) {
        if (x < clip.x0 || x > clip.x1) {
            return;
        }
        for (int64_t y = std::max<int64_t>(ya, clip.y0); y <= std::min<int64_t>(yb, clip.y1); ++y) {
            plot(int32_t(x), int32_t(y), 255);
        }
    };
    if (r == 0) {
        // The frame: top, bottom, left, right; a coinciding edge is left to the first one.
        row(y0, x0, x1);
        if (y1 != y0) {
            row(y1, x0, x1);
        }
        column(x0, y0 + 1, y1 - 1);
        if (x1 != x0) {
            column(x1, y0 + 1, y1 - 1);
        }
        return;
    }
    row(y0, L, R - 1);
    row(y1, L, R - 1);
    column(x0, T, B - 1);
    column(x1, T, B - 1);
    paint(R, y1, 255);
    paint(R, y0, 255);
    paint(x1, B, 255);
    paint(x0, B, 255);
    const int64_t last = CircleLastColumn(r);
    // The arc steps 1 .. last - 1, visited only where they can meet the clip: step k puts
    // pixels in the columns R + k and L - k and in the rows B + k and T - k.
    auto steps = [&](int64_t from, int64_t to, auto&& body) {
        from = std::max<int64_t>(from, 1);
        to = std::min<int64_t>(to, last - 1);
        for (int64_t k = from; k <= to; ++k) {
            body(k, CircleColumnAt(r, k));
        }
    };
    auto steep = [&](int64_t x) {
        return [&, x](int64_t, CircleColumn c) {
            paint(x, B + c.n, c.outer);
            paint(x, T - c.n, c.outer);
            paint(x, B + c.n - 1, 255 - c.outer);
            paint(x, T - c.n + 1, 255 - c.outer);
        };
    };
    steps(clip.x0 - R, clip.x1 - R, [&](int64_t k, CircleColumn c) { steep(R + k)(k, c); });
    steps(L - clip.x1, L - clip.x0, [&](int64_t k, CircleColumn c) { steep(L - k)(k, c); });
    auto flat = [&](int64_t y, CircleColumn c) {
        paint(R + c.n, y, c.outer);
        paint(L - c.n, y, c.outer);
        paint(R + c.n - 1, y, 255 - c.outer);
        paint(L - c.n + 1, y, 255 - c.outer);
    };
    steps(clip.y0 - B, clip.y1 - B, [&](int64_t k, CircleColumn c) { flat(B + k, c); });
    steps(T - clip.y1, T - clip.y0, [&](int64_t k, CircleColumn c) { flat(T - k, c); });
    // The closing pixels at the 45-degree points; a last step already past them paints nothing.
    const int64_t k = last;
    const CircleColumn c = CircleColumnAt(r, k);
    if (k < c.n) {
        for (const auto& [x, y] : {std::pair{R + k, B + c.n}, std::pair{R + k, T - c.n}, std::pair{L - k, B + c.n},
                                   std::pair{L - k, T - c.n}, std::pair{R + c.n, B + k}, std::pair{R + c.n, T - k},
                                   std::pair{L - c.n, B + k}, std::pair{L - c.n, T - k}}) {
            paint(x, y, c.outer);
        }
        paint(R + k, B + k, 255 - c.outer);
        paint(R + k, T - k, 255 - c.outer);
        paint(L - k, B + k, 255 - c.outer);
        paint(L - k, T - k, 255 - c.outer);
    } else if (k == c.n) {
        paint(R + k, B + k, c.outer);
        paint(R + k, T - k, c.outer);
        paint(L - k, B + k, c.outer);
        paint(L - k, T - k, c.outer);
    }
}
