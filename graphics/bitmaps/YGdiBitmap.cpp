/*
 * Allocates the pixel block in the constructor and frees it in the destructor; a bad size and a
 * failed allocation end in the same exception.
 */
#include "graphics/bitmaps/YGdiBitmap.h"

#include "core/YException.h"

#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void ThrowNoSystemBitmap()
{
    ThrowException(YString("Could not create system bitmap with direct access."));
}

}  // namespace

YGdiBitmap::YGdiBitmap(int32_t w, int32_t h, int32_t bpp) : width(w), height(h), bytesPerPixel(bpp)
{
    if (w < 1 || h < 1 || (bpp != 1 && bpp != 4))
        ThrowNoSystemBitmap();
    const uint64_t bytes = uint64_t(w) * uint64_t(h) * uint64_t(bpp);
    // aligned_alloc takes a multiple of the alignment, so 12 bytes become 64.
    const uint64_t rounded = (bytes + 63) & ~uint64_t(63);
    bits = std::aligned_alloc(64, size_t(rounded));
    if (bits == nullptr)
        ThrowNoSystemBitmap();
    std::memset(bits, 0, size_t(rounded));
    ResetClip();
}

YGdiBitmap::~YGdiBitmap()
{
    std::free(bits);
}

YGdiBitmap* CreatePalettedDIBSection(int32_t width, int32_t height, uint8_t*& bits)
{
    // The section owns the block; `bits` is a second pointer into it and dies with it.
    YGdiBitmap* section = new YGdiBitmap(width, height, 1);
    bits = static_cast<uint8_t*>(section->bits);
    return section;
}
