#pragma once
// The workers of the stretched, rotated and arc blits of the software drawer, one algorithm each
// over the pixel rule (rule.Blend (target, x, y, alphaColor, sample), BlendRules.h), built on the
// bitmaps' scaled and rotated copy plans (ScaledCopy.h): the clipping and the float positions
// are those of StretchCopy and RotatedCopy, every position is kept inside the source bitmap, and
// nothing is drawn when no source column or row lies inside it.

#include "graphics/base/DrawingTypes.h"
#include "graphics/bitmaps/ScaledCopy.h"
#include "graphics/bitmaps/YBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Sampling filters of StretchBltWorker.
inline constexpr int32_t StretchFilterNearest = 0;
inline constexpr int32_t StretchFilterBilinear = 1;
inline constexpr int32_t StretchFilterBicubic = 2;

namespace stretch_detail {

// The source pixel nearest to a position inside the bitmap, halves to even.
inline YColor Nearest(const YBitmap& source, float sx, float sy) noexcept
{
    return source.At(int32_t(lrintf(sx)), int32_t(lrintf(sy)));
}

// x mod period for x >= origin, in 64 bits.
inline int32_t Phase(int32_t x, int32_t origin, int64_t period) noexcept
{
    return int32_t((int64_t(x) - origin) % period);
}

}  // namespace stretch_detail

// The source rectangle scaled onto dest: dest's first and last columns and rows show the source
// rectangle's first and last ones. Sources one pixel wide or high, and filter 0, take the
// nearest pixel; otherwise filter 1 is bilinear, 2 bicubic, any other draws nothing.
template <class Rule>
void StretchBltWorker(YBitmap& target, const YRect& dest, const YBitmap& source, float sx0, float sy0, float sx1,
                      float sy1, YColor alphaColor, int32_t filter, const Rule& rule)
{
    ScaledCopyPlan plan;
    if (!PlanScaledCopy(target.clip, dest, source.width, source.height, sx0, sy0, sx1, sy1, plan))
        return;
    if (filter == StretchFilterNearest || source.width < 2 || source.height < 2) {
        ForEachScaledPixel(plan, [&](int32_t x, int32_t y, float sx, float sy) {
            rule.Blend(target, x, y, alphaColor, stretch_detail::Nearest(source, sx, sy));
        });
    } else if (filter == StretchFilterBilinear || filter == StretchFilterBicubic) {
        ForEachScaledPixel(plan, [&](int32_t x, int32_t y, float sx, float sy) {
            YColor sample = 0;
            if (filter == StretchFilterBilinear)
                YBitmap::SampleBilinear(source, sample, sx, sy);
            else
                YBitmap::SampleBicubic(source, sample, sx, sy);
            rule.Blend(target, x, y, alphaColor, sample);
        });
    }
}

// Stretched across dest horizontally; the source rows sy0 .. sy1 (cut to the bitmap) repeat down
// dest from its unclipped top row, one whole source row per destination row. Along a row the
// source is bilinear when the bitmap is at least 2 x 2, else the nearest column.
template <class Rule>
void StretchBltHWorker(YBitmap& target, const YRect& dest, const YBitmap& source, float sx0, int32_t sy0, float sx1,
                       int32_t sy1, YColor alphaColor, const Rule& rule)
{
    if (dest.IsEmpty() || sy0 > sy1)
        return;
    // The horizontal mapping is a scaled copy one row high.
    ScaledCopyPlan plan;
    if (!PlanScaledCopy(YRect{target.clip.x0, 0, target.clip.x1, 0}, YRect{dest.x0, 0, dest.x1, 0}, source.width, 1,
                        sx0, 0.0f, sx1, 0.0f, plan))
        return;
    const int32_t y0 = std::max(dest.y0, target.clip.y0);
    const int32_t y1 = std::min(dest.y1, target.clip.y1);
    const int32_t first = std::max(sy0, 0);
    const int64_t count = int64_t(std::min(sy1, source.height - 1)) - first + 1;
    if (y1 < y0 || count <= 0)
        return;
    const bool bilinear = source.width >= 2 && source.height >= 2;
    for (int32_t y = y0; y <= y1; ++y) {
        const int32_t row = first + stretch_detail::Phase(y, dest.y0, count);
        for (int32_t x = plan.dx0; x <= plan.dx1; ++x) {
            const float u = plan.SourceX(x);
            YColor sample = 0;
            if (bilinear)
                YBitmap::SampleBilinear(source, sample, u, float(row));
            else
                sample = source.At(int32_t(lrintf(u)), row);
            rule.Blend(target, x, y, alphaColor, sample);
        }
    }
}

// Stretched down dest vertically; the source columns sx0 .. sx1 (cut to the bitmap) repeat
// across dest from its unclipped left column. Down a column the source is bilinear when the
// bitmap is at least 2 x 2, else the nearest row.
template <class Rule>
void StretchBltVWorker(YBitmap& target, const YRect& dest, const YBitmap& source, int32_t sx0, float sy0, int32_t sx1,
                       float sy1, YColor alphaColor, const Rule& rule)
{
    if (dest.IsEmpty() || sx0 > sx1)
        return;
    // The vertical mapping is a scaled copy one column wide.
    ScaledCopyPlan plan;
    if (!PlanScaledCopy(YRect{0, target.clip.y0, 0, target.clip.y1}, YRect{0, dest.y0, 0, dest.y1}, 1, source.height,
                        0.0f, sy0, 0.0f, sy1, plan))
        return;
    const int32_t x0 = std::max(dest.x0, target.clip.x0);
    const int32_t x1 = std::min(dest.x1, target.clip.x1);
    const int32_t first = std::max(sx0, 0);
    const int64_t count = int64_t(std::min(sx1, source.width - 1)) - first + 1;
    if (x1 < x0 || count <= 0)
        return;
    const bool bilinear = source.width >= 2 && source.height >= 2;
    for (int32_t y = plan.dy0; y <= plan.dy1; ++y) {
        const float v = plan.SourceY(y);
        for (int32_t x = x0; x <= x1; ++x) {
            const int32_t column = first + stretch_detail::Phase(x, dest.x0, count);
            YColor sample = 0;
            if (bilinear)
                YBitmap::SampleBilinear(source, sample, float(column), v);
            else
                sample = source.At(column, int32_t(lrintf(v)));
            rule.Blend(target, x, y, alphaColor, sample);
        }
    }
}

// The source rectangle turned by the angle (radians, counter-clockwise on the screen) about the
// centre and scaled onto dest; pixels whose position falls outside the source rectangle (or the
// bitmap) stay. Bilinear sampling.
template <class Rule>
void RotatedBltWorker(YBitmap& target, const YRect& dest, const YBitmap& source, float sx0, float sy0, float sx1,
                      float sy1, float angle, YColor alphaColor, const Rule& rule)
{
    RotatedCopyPlan plan;
    if (!PlanRotatedCopy(target.clip, dest, source.width, source.height, sx0, sy0, sx1, sy1, angle, plan))
        return;
    ForEachRotatedPixel(plan, [&](int32_t x, int32_t y, float sx, float sy) {
        YColor sample = 0;
        YBitmap::SampleBilinear(source, sample, sx, sy);
        rule.Blend(target, x, y, alphaColor, sample);
    });
}

// The direction of (dx, dy) seen from the centre: clockwise on the screen from just after
// straight down (straight left pi/2, up pi, right 3 pi/2, down 2 pi); the centre itself 3 pi/2.
inline double ArcDirection(double dx, double dy) noexcept
{
    constexpr double threeHalvesPi = 4.71238898038469;
    constexpr double twoPi = 6.283185307179586;
    if (std::fabs(dx) < 1e-10 && std::fabs(dy) < 1e-10)
        return threeHalvesPi;
    const double theta = std::atan2(dy, dx) + threeHalvesPi;
    return theta > twoPi ? theta - twoPi : theta;
}

// The source rectangle stretched onto dest by nearest pixel (truncated positions), painted only
// where the direction from dest's unclipped centre lies between the two angles (inclusive, not
// wrapped). An angle that is not a number draws nothing.
template <class Rule>
void StretchBltArcWorker(YBitmap& target, const YRect& dest, const YBitmap& source, float sx0, float sy0, float sx1,
                         float sy1, double angle1, double angle2, YColor alphaColor, const Rule& rule)
{
    if (std::isnan(angle1) || std::isnan(angle2))
        return;
    ScaledCopyPlan plan;
    if (!PlanScaledCopy(target.clip, dest, source.width, source.height, sx0, sy0, sx1, sy1, plan))
        return;
    const double mx = double(int64_t(dest.x0) + dest.x1) * 0.5;
    const double my = double(int64_t(dest.y0) + dest.y1) * 0.5;
    const double lo = std::min(angle1, angle2);
    const double hi = std::max(angle1, angle2);
    ForEachScaledPixel(plan, [&](int32_t x, int32_t y, float sx, float sy) {
        const double theta = ArcDirection(double(x) - mx, double(y) - my);
        if (theta < lo || theta > hi)
            return;
        rule.Blend(target, x, y, alphaColor, source.At(int32_t(sx), int32_t(sy)));
    });
}
