#pragma once
// YGdiBitmap: a bitmap's system form, held in memory only (there is no device context on this
// platform; the software drawer draws everything and the window system presents `pixels`).
//
// One 64-byte-aligned block of width x height pixels (4 bytes each for a 32-bit section, 1 for
// an 8-bit one, rows top-down without padding), zeroed at creation. `clip` is the clip that
// YBitmap::SetClipRect requested, unclamped; 0, 0, width - 1, height - 1 after creation.
// Creation failures throw "Could not create system bitmap with direct access." (code 0).

#include "graphics/base/DrawingTypes.h"

#include <cstdint>

class YGdiBitmap {
public:
    // bytesPerPixel is 4 or 1; a side below 1 or a failed allocation throws.
    YGdiBitmap(int32_t width, int32_t height, int32_t bytesPerPixel);
    YGdiBitmap(const YGdiBitmap&) = delete;
    YGdiBitmap& operator=(const YGdiBitmap&) = delete;
    virtual ~YGdiBitmap();

    int32_t width = 0;
    int32_t height = 0;
    YRect clip{0, 0, -1, -1};
    int32_t bytesPerPixel = 4;
    void* bits = nullptr;

    int64_t GetByteCount() const noexcept { return int64_t(width) * height * bytesPerPixel; }
    void ResetClip() noexcept { clip = YRect{0, 0, width - 1, height - 1}; }
};

// The 8-bit section of a paletted bitmap: width x height index bytes (`bits` gets their address).
// The palette stays with the bitmap; the memory form keeps no colour table of its own. Throws as
// the constructor does.
YGdiBitmap* CreatePalettedDIBSection(int32_t width, int32_t height, uint8_t*& bits);
