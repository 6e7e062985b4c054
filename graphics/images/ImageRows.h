#pragma once
// Private to the image readers and the writer: the rows of a bitmap's two forms, and the two
// ways a reader gives a bitmap its new size. Both apply the size rule of ImageLimits.h before
// anything is allocated.

#include <cstdint>

#include "graphics/bitmaps/YBitmap.h"
#include "graphics/images/ImageLimits.h"

// 32-bit form: row y, width pixels of B, G, R, A bytes.
inline uint32_t* PixelRow(YBitmap& bitmap, int32_t y)
{
    return bitmap.Row(y);
}

// Paletted form: index row y, width bytes, wherever the index pointer points.
inline uint8_t* IndexRow(YBitmap& bitmap, int32_t y)
{
    return bitmap.Indices() + int64_t(y) * bitmap.width;
}

// CheckImageSize (or the reader's own larger limit), then a 32-bit bitmap of that size (every
// pixel opaque white).
void SizeTrueColor(YBitmap& bitmap, int64_t width, int64_t height, int64_t maximumPixels = MaximumImagePixels);
// The same for a paletted bitmap with the 256 palette entries.
void SizePaletted(YBitmap& bitmap, int64_t width, int64_t height, const uint32_t* palette,
                  int64_t maximumPixels = MaximumImagePixels);
