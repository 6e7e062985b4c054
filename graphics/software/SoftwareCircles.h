#pragma once
// The antialiased circle outline and disc fill of the software drawer.
//
// One eighth of the circle is walked column by column: for a column m the exact circle lies at
// the distance Y = sqrt(r^2 - m^2) (single precision) from the axis, and the two pixels that
// straddle it share the pixel by the fraction; each column is mirrored into the eight octants.
//
// Rules:
// - Every square and product is 64-bit, so any 32-bit radius works; only the columns whose
//   pixels can meet the clip are visited, and the last column is found by halving, so the cost
//   is bounded by the clip, not by the radius.
// - Each pixel of the outline is painted once: the centre of radius 0 once, and a closing step
//   that finds the last column already past the diagonal paints nothing.
// - Pixels of coverage 0 are skipped in every mode.
// - A negative radius draws nothing.
// - The disc: each row spans its half-width n (one square root a row); the rows dy = +-r are
//   painted pixel by pixel with their own coverage, every other row with its own coverage at
//   +-n and 255 between, wherever the clip cuts, so a partial repaint equals a full one.

#include "graphics/base/DrawingTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

struct CircleColumn {
    int64_t n = 0;      // distance of the outer pixel from the axis; n - 1 is the inner one
    int32_t outer = 0;  // coverage of the outer pixel; the inner gets 255 - outer
};

// The column m (1 <= m <= r) of the circle of radius r.
inline CircleColumn CircleColumnAt(int64_t r, int64_t m) noexcept
{
    const int64_t p = (r + m) * (r - m);
    const float y = std::sqrt(float(p));
    const float n = float(int64_t(y + 1.0f));
    const float frac = std::fabs(n - y);
    const float h = 255.0f - 255.0f * frac;
    return CircleColumn{int64_t(n), h <= 0.0f ? 0 : int32_t(h)};
}

// The first column m >= 1 with m + 1 >= n (n never grows with m), found by halving.
inline int64_t CircleLastColumn(int64_t r) noexcept
{
    int64_t low = 1, high = std::max<int64_t>(r, 1);
    while (low < high) {
        const int64_t mid = low + (high - low) / 2;
        if (mid + 1 >= CircleColumnAt(r, mid).n) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    return low;
}

// Calls plot(x, y, coverage) for every pixel of the outline inside the clip with a coverage
// above 0 (x, y 32-bit, inside the clip).
template <typename Plot>
void WalkCircleOutline(const YRect& clip, int64_t cx, int64_t cy, int64_t r, Plot&& plot)
{
    if (r < 0 || clip.x1 < clip.x0 || clip.y1 < clip.y0 || cx - r > clip.x1 || cx + r < clip.x0 || cy - r > clip.y1 ||
        cy + r < clip.y0) {
        return;
    }
    auto paint = [&](int64_t x, int64_t y, int32_t coverage) {
        if (coverage > 0 && x >= clip.x0 && x <= clip.x1 && y >= clip.y0 && y <= clip.y1) {
            plot(int32_t(x), int32_t(y), coverage);
        }
    };
    if (r == 0) {
        paint(cx, cy, 255);
        return;
    }
    paint(cx, cy + r, 255);
    paint(cx, cy - r, 255);
    paint(cx + r, cy, 255);
    paint(cx - r, cy, 255);
    const int64_t last = CircleLastColumn(r);
    // The loop's columns 1 .. last - 1, visited only where they can meet the clip: a column m
    // puts pixels in the columns cx +- m and in the rows cy +- m.
    auto columns = [&](int64_t from, int64_t to, auto&& body) {
        from = std::max<int64_t>(from, 1);
        to = std::min<int64_t>(to, last - 1);
        for (int64_t m = from; m <= to; ++m) {
            body(m, CircleColumnAt(r, m));
        }
    };
    for (int64_t sx : {1, -1}) {
        const int64_t a = sx * (clip.x0 - cx), b = sx * (clip.x1 - cx);
        columns(std::min(a, b), std::max(a, b), [&](int64_t m, CircleColumn c) {
            paint(cx + sx * m, cy + c.n, c.outer);
            paint(cx + sx * m, cy - c.n, c.outer);
            paint(cx + sx * m, cy + c.n - 1, 255 - c.outer);
            paint(cx + sx * m, cy - c.n + 1, 255 - c.outer);
        });
    }
    for (int64_t sy : {1, -1}) {
        const int64_t a = sy * (clip.y0 - cy), b = sy * (clip.y1 - cy);
        columns(std::min(a, b), std::max(a, b), [&](int64_t m, CircleColumn c) {
            paint(cx + c.n, cy + sy * m, c.outer);
            paint(cx - c.n, cy + sy * m, c.outer);
            paint(cx + c.n - 1, cy + sy * m, 255 - c.outer);
            paint(cx - c.n + 1, cy + sy * m, 255 - c.outer);
        });
    }
    // The closing pixels near 45 degrees.
    const int64_t m = last;
    const CircleColumn c = CircleColumnAt(r, m);
    if (m < c.n) {
        for (int64_t sy : {1, -1}) {
            for (int64_t sx : {1, -1}) {
                paint(cx + sx * m, cy + sy * c.n, c.outer);
                paint(cx + sx * c.n, cy + sy * m, c.outer);
                paint(cx + sx * m, cy + sy * m, 255 - c.outer);
            }
        }
    } else if (m == c.n) {
        for (int64_t sy : {1, -1}) {
            for (int64_t sx : {1, -1}) {
                paint(cx + sx * m, cy + sy * m, c.outer);
            }
        }
    }
}

// The half-width of the disc's row dy, or -1 for an empty row.
inline int64_t DiscHalfWidth(int64_t r, int64_t dy) noexcept
{
    const float a = float(dy < 0 ? -dy : dy);
    const double t = (double(a) - 0.5) * (double(a) - 0.5);
    const float q = float(double(r * r) - t);
    if (q < 0.0f) {
        return -1;
    }
    return int64_t(std::sqrt(q) + 0.5f);
}

// The disc's coverage of the pixel at offset (dx, dy): 255 within r, 0 from r + 1 on.
inline int32_t DiscCoverage(int64_t r, int64_t dx, int64_t dy) noexcept
{
    const float d = std::sqrt(float(dx * dx + dy * dy));
    float v = (float(r) - d) + 1.0f;
    if (v > 1.0f) {
        v = 1.0f;
    }
    return v < 0.0f ? 0 : int32_t(std::nearbyint(v * 255.0f));
}

// Calls plot(x, y, coverage) for every pixel of the disc inside the clip with a coverage above
// 0, rows top to bottom, each left to right, each pixel once.
template <typename Plot>
void WalkDisc(const YRect& clip, int64_t cx, int64_t cy, int64_t r, Plot&& plot)
{
    if (r < 0 || clip.x1 < clip.x0 || clip.y1 < clip.y0 || cx - r > clip.x1 || cx + r < clip.x0 || cy - r > clip.y1 ||
        cy + r < clip.y0) {
        return;
    }
    const int64_t ys = std::max<int64_t>(-r, clip.y0 - cy);
    const int64_t ye = std::min<int64_t>(r, clip.y1 - cy);
    for (int64_t dy = ys; dy <= ye; ++dy) {
        const int64_t n = DiscHalfWidth(r, dy);
        if (n < 0) {
            continue;
        }
        const int64_t xs = std::max<int64_t>(clip.x0 - cx, -n);
        const int64_t xe = std::min<int64_t>(clip.x1 - cx, n);
        const bool rim = dy == r || dy == -r;
        for (int64_t dx = xs; dx <= xe; ++dx) {
            const int32_t coverage = (rim || dx == -n || dx == n) ? DiscCoverage(r, dx, dy) : 255;
            if (coverage > 0) {
                plot(int32_t(cx + dx), int32_t(cy + dy), coverage);
            }
        }
    }
}
