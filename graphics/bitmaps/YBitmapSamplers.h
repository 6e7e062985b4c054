#pragma once
// The samplers of 32-bit pixels, inline for the loops of the scaled and rotated copies and of
// the software drawer's workers. A sample is four bytes B, G, R, A blended channel by channel
// (straight alpha, alpha like the colours). Positions are in source pixels; indices are always
// kept inside the image, so a position outside it reads an edge pixel.

#include "graphics/base/DrawingTypes.h"
#include "graphics/bitmaps/ScaledCopy.h"

#include <cmath>
#include <cstdint>

namespace BitmapSamplers {

// The bilinear cell: the position truncated toward zero, 0 when negative, at most n - 2 when
// the side has two pixels or more.
inline int32_t CellIndex(float v, int32_t n) noexcept
{
    int32_t i;
    if (!(v >= 1.0f))
        i = 0;
    else if (v >= float(n - 1))
        i = n - 1;
    else
        i = int32_t(v);
    if (n >= 2 && i >= n - 1)
        i = n - 2;
    return i;
}

// 255 * fraction rounded to nearest (ties to even), as a byte.
inline uint32_t WeightByte(float fraction) noexcept
{
    const float p = 255.0f * fraction;
    if (!(p > -1e9f && p < 1e9f))
        return 0;
    return uint32_t(lrintf(p)) & 255u;
}

// (b * w + a * (255 - w)) >> 8 per channel; w = 0 gives a, w = 255 gives b exactly. Two
// channels share a 32-bit word: each 16-bit lane stays below 255 * 255.
inline YColor Lerp(YColor a, YColor b, uint32_t w) noexcept
{
    if (w == 0)
        return a;
    if (w == 255)
        return b;
    const uint32_t iw = 255 - w;
    const uint32_t even = (((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    const uint32_t odd = (((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
    return even | odd;
}

inline YColor Bilinear(const YColor* pixels, int32_t w, int32_t h, float x, float y) noexcept
{
    const int32_t ix = CellIndex(x, w);
    const int32_t iy = CellIndex(y, h);
    const YColor* row = pixels + int64_t(iy) * w;
    const uint32_t t = w >= 2 ? WeightByte(x - float(ix)) : 0;
    const YColor top = w >= 2 ? Lerp(row[ix], row[ix + 1], t) : row[ix];
    YColor bottom;
    if (h >= 2) {
        const YColor* below = row + w;
        bottom = w >= 2 ? Lerp(below[ix], below[ix + 1], t) : below[ix];
    } else {
        bottom = row[ix];
    }
    return Lerp(top, bottom, WeightByte(y - float(iy)));
}

// One Catmull-Rom stage, clamped to 0..255 and truncated.
inline int32_t CubicStage(float a, float b, float c, float d, float t) noexcept
{
    const float p =
        b + 0.5f * t * (c - a) + t * t * (2 * c + a - (5 * b + d) * 0.5f) + t * t * t * 0.5f * (3 * (b - c) - a + d);
    if (p <= 0)
        return 0;
    if (p >= 255)
        return 255;
    return int32_t(p);
}

inline YColor Bicubic(const YColor* pixels, int32_t w, int32_t h, float x, float y) noexcept
{
    // Indices outside the image are clamped to it, which gives what the unclamped cell would.
    const int32_t ix = !(x >= 0) ? 0 : (x >= float(w - 1) ? w - 1 : int32_t(x));
    const int32_t iy = !(y >= 0) ? 0 : (y >= float(h - 1) ? h - 1 : int32_t(y));
    float t = x - float(ix);
    float s = y - float(iy);
    t = !(t > 0) ? 0 : (t > 1 ? 1 : t);
    s = !(s > 0) ? 0 : (s > 1 ? 1 : s);
    int32_t cols[4], rows[4];
    for (int k = 0; k < 4; ++k) {
        const int32_t c = ix - 1 + k, r = iy - 1 + k;
        cols[k] = c < 0 ? 0 : (c > w - 1 ? w - 1 : c);
        rows[k] = r < 0 ? 0 : (r > h - 1 ? h - 1 : r);
    }
    YColor out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        float stage[4];
        for (int k = 0; k < 4; ++k) {
            const YColor* row = pixels + int64_t(rows[k]) * w;
            stage[k] = float(CubicStage(float((row[cols[0]] >> shift) & 255), float((row[cols[1]] >> shift) & 255),
                                        float((row[cols[2]] >> shift) & 255), float((row[cols[3]] >> shift) & 255), t));
        }
        out |= uint32_t(CubicStage(stage[0], stage[1], stage[2], stage[3], s)) << shift;
    }
    return out;
}

// The bilinear scaled copy of a plan from a source of at least 2 x 2 pixels into a 32-bit
// target of the given row width; written alphas are ((A + 1) * colorAlpha) >> 8. Each source
// row is blended horizontally once and kept for the rows that need it.
void StretchBilinearRows(const ScaledCopyPlan& plan, const YColor* source, int32_t sourceWidth, int32_t sourceHeight,
                         YColor* target, int32_t targetWidth, uint32_t colorAlpha);

// The same samples handed over a row at a time, for a caller that blends them: visit (context,
// y, samples, count) gets destination row y's samples of the columns plan.dx0 .. plan.dx1 (their
// alpha as sampled), rows from the top; samples stay valid until visit returns.
using BilinearRowVisit = void (*)(void* context, int32_t y, const YColor* samples, int32_t count);
void VisitStretchBilinearRows(const ScaledCopyPlan& plan, const YColor* source, int32_t sourceWidth,
                              int32_t sourceHeight, BilinearRowVisit visit, void* context);

}  // namespace BitmapSamplers
