#pragma once
// The value types of drawing, shared by the bitmaps, the fonts, the drawers and every painter.
// They are the ground of graphics: this folder includes nothing else of graphics. A pen's mode is a
// BlendMode (graphics/base/BlendMode.h).
//
// Rectangles have inclusive ends: a rectangle of width w at x runs from x to x + w - 1, and it
// is empty when x1 < x0 or y1 < y0 (0, 0, -1, -1 stands for no rectangle). Colours are
// 0xAARRGGBB with straight alpha (in memory the bytes B, G, R, A); alpha 0 is invisible.

#include "core/YArray.h"
#include "graphics/base/BlendMode.h"

#include <cstdint>

using YColor = uint32_t;

constexpr uint8_t ColorAlpha(YColor c) noexcept
{
    return uint8_t(c >> 24);
}
constexpr uint8_t ColorRed(YColor c) noexcept
{
    return uint8_t(c >> 16);
}
constexpr uint8_t ColorGreen(YColor c) noexcept
{
    return uint8_t(c >> 8);
}
constexpr uint8_t ColorBlue(YColor c) noexcept
{
    return uint8_t(c);
}
constexpr YColor MakeColor(uint8_t a, uint8_t r, uint8_t g, uint8_t b) noexcept
{
    return (YColor(a) << 24) | (YColor(r) << 16) | (YColor(g) << 8) | YColor(b);
}

struct YRect {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = -1;
    int32_t y1 = -1;

    constexpr bool IsEmpty() const noexcept { return x1 < x0 || y1 < y0; }
    constexpr bool operator==(const YRect&) const noexcept = default;
};

inline constexpr YRect NoRect{0, 0, -1, -1};

// The common part of two inclusive rectangles (empty when they do not meet).
constexpr YRect IntersectRect(const YRect& a, const YRect& b) noexcept
{
    return YRect{a.x0 > b.x0 ? a.x0 : b.x0, a.y0 > b.y0 ? a.y0 : b.y0, a.x1 < b.x1 ? a.x1 : b.x1,
                 a.y1 < b.y1 ? a.y1 : b.y1};
}

// Whether every pixel of the inner rectangle lies in the outer one (by its ends: an empty outer
// rectangle holds only empty inner ones whose ends lie within its own).
constexpr bool RectContains(const YRect& outer, const YRect& inner) noexcept
{
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

// The smallest inclusive rectangle holding both (an empty one adds nothing).
constexpr YRect BoundingRect(const YRect& a, const YRect& b) noexcept
{
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    return YRect{a.x0 < b.x0 ? a.x0 : b.x0, a.y0 < b.y0 ? a.y0 : b.y0, a.x1 > b.x1 ? a.x1 : b.x1,
                 a.y1 > b.y1 ? a.y1 : b.y1};
}

// A coordinate moved by an offset, stopping at the ends of int32: one add, and a branch to the
// range's end that a real coordinate never takes.
constexpr int32_t MovedCoordinate(int32_t v, int32_t d) noexcept
{
    int32_t sum = 0;
    if (__builtin_add_overflow(v, d, &sum)) [[unlikely]]
        return d > 0 ? INT32_MAX : INT32_MIN;
    return sum;
}

// A rectangle moved by an offset, each end stopping at the ends of int32.
constexpr YRect MovedRect(const YRect& r, int32_t dx, int32_t dy) noexcept
{
    return YRect{MovedCoordinate(r.x0, dx), MovedCoordinate(r.y0, dy), MovedCoordinate(r.x1, dx),
                 MovedCoordinate(r.y1, dy)};
}

// A rectangle moved in by dx at its left and right and by dy at its top and bottom (out for a
// negative inset), each end stopping at the ends of int32.
constexpr YRect InsetRect(const YRect& r, int32_t dx, int32_t dy) noexcept
{
    const auto less = [](int32_t v, int32_t d) {
        int32_t difference = 0;
        if (__builtin_sub_overflow(v, d, &difference)) [[unlikely]]
            return d > 0 ? INT32_MIN : INT32_MAX;
        return difference;
    };
    return YRect{MovedCoordinate(r.x0, dx), MovedCoordinate(r.y0, dy), less(r.x1, dx), less(r.y1, dy)};
}

struct YRectD {
    double x0 = 0;
    double y0 = 0;
    double x1 = -1;
    double y1 = -1;

    constexpr bool operator==(const YRectD&) const noexcept = default;
};

struct YPoint {
    int32_t x = 0;
    int32_t y = 0;

    constexpr bool operator==(const YPoint&) const noexcept = default;
};

constexpr YRect MovedRect(const YRect& r, const YPoint& by) noexcept
{
    return MovedRect(r, by.x, by.y);
}

struct YPointD {
    double x = 0;
    double y = 0;

    constexpr bool operator==(const YPointD&) const noexcept = default;
};

// The line style of the line operations.
struct YPen {
    YColor color = 0;
    int32_t width = 0;                 // pixels
    BlendMode mode = BlendMode::None;  // blend mode

    constexpr bool operator==(const YPen&) const noexcept = default;
};

// Growable point arrays with room for 32 points inside the object.
using YPointArray = PointArray<YPoint>;
using YPointDArray = PointArray<YPointD>;
