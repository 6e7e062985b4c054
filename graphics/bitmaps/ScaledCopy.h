#pragma once
// The pixel steps of scaled and rotated copies: where a copy writes in its destination and from
// which source position each destination pixel is taken. The bitmaps' own StretchCopy and
// RotatedCopy and the software drawer's stretched, rotated and arc workers instantiate the
// templates with their own per-pixel step.
//
// Rules:
// - Positions are single-precision floats in source pixels, computed exactly as the copies
//   specify (compile with -ffp-contract=off): position = start + (x - first x) * step.
// - Reads stay inside the source whatever the source rectangle asks: nothing is planned when no
//   source row or column lies inside the source (or a coordinate is not finite), and every
//   position handed to a step lies within 0..width - 1 and 0..height - 1.

#include "graphics/base/DrawingTypes.h"

#include <cmath>
#include <cstdint>

// --- scaled copies ---------------------------------------------------------------------------

struct ScaledCopyPlan {
    int32_t dx0 = 0, dy0 = 0, dx1 = -1, dy1 = -1;  // destination pixels, inclusive, inside the clip
    float sx0 = 0, sy0 = 0;                        // source position of (dx0, dy0)
    float stepX = 0, stepY = 0;
    float maxX = 0, maxY = 0;  // source width - 1 and height - 1

    float SourceX(int32_t x) const noexcept { return Clamp(sx0 + float(x - dx0) * stepX, maxX); }
    float SourceY(int32_t y) const noexcept { return Clamp(sy0 + float(y - dy0) * stepY, maxY); }

    static float Clamp(float v, float max) noexcept { return v < 0 ? 0 : (v > max ? max : v); }
};

// Maps the source rectangle sx0..sx1, sy0..sy1 (floats, inclusive) of a source of the given size
// onto dest, clipped by clip and by the source; false when nothing is to be written.
bool PlanScaledCopy(const YRect& clip, const YRect& dest, int32_t sourceWidth, int32_t sourceHeight, float sx0,
                    float sy0, float sx1, float sy1, ScaledCopyPlan& plan) noexcept;

// Calls step(x, y, sourceX, sourceY) for every planned pixel, rows from the top, columns from the
// left.
template <class Step>
void ForEachScaledPixel(const ScaledCopyPlan& plan, Step&& step)
{
    for (int32_t y = plan.dy0; y <= plan.dy1; ++y) {
        const float sy = plan.SourceY(y);
        for (int32_t x = plan.dx0; x <= plan.dx1; ++x)
            step(x, y, plan.SourceX(x), sy);
    }
}

// --- rotated copies --------------------------------------------------------------------------

struct RotatedCopyPlan {
    YRect area;       // the destination rectangle within the clip
    int32_t dx0 = 0;  // the destination's corner as given, before clipping
    int32_t dy0 = 0;
    float stepX = 0, stepY = 0;
    float sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;  // the source rectangle
    float cx = 0, cy = 0;                      // its centre
    float cosA = 1, sinA = 0;
    float maxX = 0, maxY = 0;  // source width - 1 and height - 1
};

// Turns the source rectangle about its centre by the angle onto dest; false when nothing is to
// be written.
bool PlanRotatedCopy(const YRect& clip, const YRect& dest, int32_t sourceWidth, int32_t sourceHeight, float sx0,
                     float sy0, float sx1, float sy1, float angle, RotatedCopyPlan& plan) noexcept;

// Calls step(x, y, sourceX, sourceY) for every pixel of the area whose turned position lies in
// the source rectangle (a position that is not a number lies outside); the others are skipped.
template <class Step>
void ForEachRotatedPixel(const RotatedCopyPlan& plan, Step&& step)
{
    for (int32_t y = plan.area.y0; y <= plan.area.y1; ++y) {
        const float v = float(int64_t(y) - plan.dy0) * plan.stepY + plan.sy0 - plan.cy;
        for (int32_t x = plan.area.x0; x <= plan.area.x1; ++x) {
            const float u = float(int64_t(x) - plan.dx0) * plan.stepX + plan.sx0 - plan.cx;
            const float sx = plan.cx + u * plan.cosA - v * plan.sinA;
            const float sy = plan.cy + u * plan.sinA + v * plan.cosA;
            if (!(sx >= plan.sx0 && sx <= plan.sx1 && sy >= plan.sy0 && sy <= plan.sy1))
                continue;
            step(x, y, ScaledCopyPlan::Clamp(sx, plan.maxX), ScaledCopyPlan::Clamp(sy, plan.maxY));
        }
    }
}
