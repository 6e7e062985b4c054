#pragma once
// What the image reader fuzz targets share: a reader runs on the input bytes through a memory
// stream; a YException is an accepted end. A bitmap that loads must be whole (both sides at
// least 1 with pixels, or empty), within the size rule, and must survive the PNG writer and
// reader unchanged: every pixel, or every palette entry and index, comes back as it was.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/YException.h"
#include "core/YFileStream.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/images/ImageLimits.h"
#include "graphics/images/PngImage.h"

namespace fuzzimages {

inline void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "image fuzz check failed: %s\n", what);
        std::abort();
    }
}

inline bool SameImage(const YBitmap& a, const YBitmap& b)
{
    if (a.width != b.width || a.height != b.height || a.paletted != b.paletted)
        return false;
    const size_t count = size_t(a.width) * size_t(a.height);
    if (a.paletted)
        return std::memcmp(a.Palette(), b.Palette(), 256 * 4) == 0 && std::memcmp(a.Indices(), b.Indices(), count) == 0;
    return std::memcmp(a.pixels, b.pixels, count * 4) == 0;
}

template <typename Read>
void RunReader(const uint8_t* data, size_t size, Read read)
{
    YBitmap bitmap;
    YMemoryStream stream(const_cast<uint8_t*>(data), int64_t(size));
    try {
        read(bitmap, stream);
    } catch (const YException&) {
        return;
    }
    if (bitmap.width == 0 || bitmap.height == 0) {
        Check(bitmap.width == 0 && bitmap.height == 0 && bitmap.pixels == nullptr, "an empty bitmap has no pixels");
        return;
    }
    Check(bitmap.pixels != nullptr, "a sized bitmap has pixels");
    Check(IsAcceptedImageSize(bitmap.width, bitmap.height, int64_t(1) << 29), "the size rule");
    Check(bitmap.clip == (YRect{0, 0, bitmap.width - 1, bitmap.height - 1}), "the whole-image clip");
    // The round trip costs a compression: only for images of moderate size.
    if (int64_t(bitmap.width) * bitmap.height > (int64_t(1) << 20))
        return;
    YMemoryStream png;
    SavePNG(bitmap, png);
    YBitmap back;
    YMemoryStream again(png.GetData(), png.GetLength());
    LoadPNG(back, again);
    Check(SameImage(bitmap, back), "the PNG round trip keeps the image");
}

}  // namespace fuzzimages
