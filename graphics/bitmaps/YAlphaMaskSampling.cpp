// Scaled copies and resampling of alpha masks.

#include "graphics/bitmaps/ScaledCopy.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/bitmaps/YBitmapSamplers.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

using BitmapSamplers::CellIndex;

// Values are replaced, not added to. A rejected quality, a mask without pixels or a failed plan
// returns early and leaves spans, coloured copy and modified state alone.
void YAlphaMask::StretchCopy(const YRect& dest, const YAlphaMask& source, float sx0, float sy0, float sx1, float sy1,
                             uint8_t level, int32_t quality)
{
    if (quality < 0 || quality > 2 || !HasPixels() || !source.HasPixels())
        return;
    ScaledCopyPlan plan;
    if (!PlanScaledCopy(clip, dest, source.width, source.height, sx0, sy0, sx1, sy1, plan))
        return;
    const uint8_t* src = source.coverage;
    const int32_t sw = source.width, sh = source.height;
    const uint32_t level1 = level;
    // The bilinear branch reads a right and a lower neighbour, so a source one pixel wide or high
    // has to use the nearest pixel. Qualities 1 and 2 give the same result here.
    if (quality == 0 || sw < 2 || sh < 2) {
        ForEachScaledPixel(plan, [&](int32_t x, int32_t y, float sx, float sy) {
            const uint32_t v = src[int64_t(lrintf(sy)) * sw + lrintf(sx)];
            // Level 255 leaves the coverage unchanged, as in 201 * 255 >> 8 = 200, and level 0
            // clears it.
            At(x, y) = uint8_t(((v + 1) * level1) >> 8);
        });
    } else {
        ForEachScaledPixel(plan, [&](int32_t x, int32_t y, float sx, float sy) {
            const int32_t ix = CellIndex(sx, sw), iy = CellIndex(sy, sh);
            const float fx = sx - float(ix), fy = sy - float(iy);
            const uint8_t* r0 = src + int64_t(iy) * sw + ix;
            const uint8_t* r1 = r0 + sw;
            // Each stage is cut to a whole byte, so the fractions don't carry over: 10 and 21 at
            // fx 0.5 give 15, not 15.5.
            const uint8_t top = uint8_t(int32_t(float(r0[0]) * (1 - fx) + float(r0[1]) * fx));
            const uint8_t bottom = uint8_t(int32_t(float(r1[0]) * (1 - fx) + float(r1[1]) * fx));
            const uint32_t v = uint8_t(int32_t(float(top) * (1 - fy) + float(bottom) * fy));
            At(x, y) = uint8_t(((v + 1) * level1) >> 8);
        });
    }
    // The coverage changed: spans and the coloured copy no longer describe it, and a drawer's
    // texture must be made again.
    delete spanList;
    spanList = nullptr;
    delete coloredBitmap;
    coloredBitmap = nullptr;
    SetModified();
}

void YAlphaMask::ResampleFrom(const YAlphaMask& source, int32_t w, int32_t h, int32_t quality)
{
    // Clear below would destroy the source before it is read, so resampling onto itself goes
    // through a same-size copy.
    if (&source == this) {
        YAlphaMask copy;
        copy.ResampleFrom(source, source.width, source.height, 0);
        ResampleFrom(copy, w, h, quality);
        return;
    }
    Clear();
    if (w >= 1 && h >= 1) {
        const int64_t bytes = int64_t(w) * h;
        // Zeroed memory matters: with an empty source neither the copy nor StretchCopy writes
        // anything, and the mask must then read as no coverage.
        coverage = static_cast<uint8_t*>(std::calloc(size_t(bytes), 1));
        if (coverage == nullptr)
            throw std::bad_alloc();
        width = w;
        height = h;
        SetWholeClip();
        if (w == source.width && h == source.height) {
            if (source.coverage != nullptr)
                std::memcpy(coverage, source.coverage, size_t(bytes));
        } else {
            // Only the width decides: growing from 4 x 4 to 8 x 4 at quality 0 turns bilinear,
            // growing to 4 x 8 stays nearest.
            if (w > source.width && quality < 2)
                quality = 1;
            StretchCopy(YRect{0, 0, w - 1, h - 1}, source, 0, 0, float(source.width - 1), float(source.height - 1), 255,
                        quality);
        }
    }
    SetModified();
}

void YAlphaMask::Resize(int32_t w, int32_t h, int32_t quality)
{
    if (w == width && h == height)
        return;
    YAlphaMask scratch;
    // The new coverage is complete before Clear drops the old one, so a failed allocation leaves
    // this mask as it was.
    scratch.ResampleFrom(*this, w, h, quality);
    Clear();
    // The block changes owner; the null left in scratch keeps its destruction from touching it.
    coverage = std::exchange(scratch.coverage, nullptr);
    width = scratch.width;
    height = scratch.height;
    SetWholeClip();
    SetModified();
}
