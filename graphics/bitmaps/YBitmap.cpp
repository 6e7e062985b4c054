/*
 * Manages the pixel block of a bitmap in its two forms, 32-bit pixels or palette plus indices,
 * together with its clip. Operations that replace the block go through ReleasePixels, which drops
 * the texture and system bitmap and resets the geometry, and then set block, form, size and clip
 * anew. Blocks made here come from malloc, and ReleasePixels frees them unless they are the system
 * bitmap's own memory. The clip is inclusive at both ends and has to be set after width and
 * height.
 */
#include "graphics/bitmaps/YBitmap.h"

#include "graphics/bitmaps/YGdiBitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

void* AllocateOrThrow(int64_t bytes)
{
    void* p = std::malloc(size_t(bytes));
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

}  // namespace

YBitmap::YBitmap(int32_t w, int32_t h)
{
    SetSize(w, h);
}

// The base is default-constructed, and CopyFrom then brings over density, the scalable flag and
// the pixels. The pen positions are not copied. Called from a constructor, the virtual CopyFrom is
// this class's own, even when a derived object is being built.
YBitmap::YBitmap(const YBitmap& other) : YBitmapBase()
{
    CopyFrom(other);
}

YBitmap& YBitmap::operator=(const YBitmap& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

YBitmap::~YBitmap()
{
    Clear();
}

// The pointer sits 1024 bytes into the block, behind the palette, and is read bytewise to avoid a
// misaligned or mistyped access. Call this only on a paletted bitmap with a block; in a 32-bit one
// those bytes are pixels.
uint8_t* YBitmap::Indices() const noexcept
{
    uint8_t* p;
    std::memcpy(&p, reinterpret_cast<const uint8_t*>(pixels) + PaletteEntryCount * 4, sizeof p);
    return p;
}

uint32_t* YBitmap::AllocatePalettedBlock(int32_t w, int32_t h)
{
    // With 8-byte pointers the header is 1032 bytes, so a 10 x 10 bitmap takes 1132.
    const int64_t bytes = PalettedHeaderBytes + int64_t(w) * h;
    uint8_t* block = static_cast<uint8_t*>(AllocateOrThrow(bytes));
    uint8_t* indices = block + PalettedHeaderBytes;
    std::memcpy(block + PaletteEntryCount * 4, &indices, sizeof indices);
    return reinterpret_cast<uint32_t*>(block);
}

void YBitmap::ReleasePixels() noexcept
{
    DeleteTexture();
    // The pixels of a 32-bit system bitmap are its memory: they go with it.
    const bool ownsPixels = dibSection == nullptr || paletted != 0 || dibSection->bits != pixels;
    // Ownership is decided before this delete because the test reads dibSection->bits. A paletted
    // block is freed in any case, even when its index bytes live in the system bitmap.
    delete dibSection;
    dibSection = nullptr;
    if (ownsPixels)
        std::free(pixels);
    pixels = nullptr;
    paletted = 0;
    ResetGeometry();
}

void YBitmap::Clear()
{
    ReleasePixels();
}

void YBitmap::SetSize(int32_t w, int32_t h)
{
    if (w == width && h == height && paletted == 0 && pixels != nullptr) {
        SetModified();
        return;
    }
    ReleasePixels();
    if (w < 1 || h < 1)
        return;
    // The 64-bit product matters: 40000 x 30000 pixels need 4.8 billion bytes. If the allocation
    // throws, the bitmap is already released and stays empty.
    const int64_t bytes = int64_t(w) * h * 4;
    pixels = static_cast<uint32_t*>(AllocateOrThrow(bytes));
    std::memset(pixels, 0xFF, size_t(bytes));
    width = w;
    height = h;
    SetWholeClip();
    SetModified();
}

void YBitmap::SetSizePaletted(int32_t w, int32_t h)
{
    if (w == width && h == height && paletted != 0 && pixels != nullptr) {
        SetModified();
        return;
    }
    ReleasePixels();
    if (w < 1 || h < 1)
        return;
    pixels = AllocatePalettedBlock(w, h);
    paletted = 1;
    width = w;
    height = h;
    SetWholeClip();
    SetModified();
}

void YBitmap::CopyFrom(const YBitmap& other)
{
    if (this == &other)
        return;
    ReleasePixels();
    density = other.density;
    SetScalable(other.IsScalable());
    if (other.pixels != nullptr && other.width > 0 && other.height > 0) {
        if (other.paletted != 0) {
            uint32_t* block = AllocatePalettedBlock(other.width, other.height);
            // Copies the palette but not the index pointer behind it; copying that too would make
            // both bitmaps share one set of indices.
            std::memcpy(block, other.pixels, PaletteEntryCount * 4);
            pixels = block;
            std::memcpy(Indices(), other.Indices(), size_t(int64_t(other.width) * other.height));
            paletted = 1;
        } else {
            const int64_t bytes = int64_t(other.width) * other.height * 4;
            pixels = static_cast<uint32_t*>(AllocateOrThrow(bytes));
            std::memcpy(pixels, other.pixels, size_t(bytes));
        }
        width = other.width;
        height = other.height;
    }
    SetWholeClip();
    SetModified();
}

void YBitmap::Assign(const YBitmap& other)
{
    if (this == &other)
        return;
    Clear();
    CopyFrom(other);
}

void YBitmap::ConvertToTrueColor()
{
    if (paletted == 0 || !HasPixels())
        return;
    const int64_t count = int64_t(width) * height;
    // Allocated before anything is released, so a failure leaves the paletted bitmap intact.
    uint32_t* fresh = static_cast<uint32_t*>(AllocateOrThrow(count * 4));
    const YColor* palette = Palette();
    const uint8_t* indices = Indices();
    for (int64_t i = 0; i < count; ++i)
        fresh[i] = palette[indices[i]];
    // ReleasePixels resets the geometry, so the size is saved first.
    const int32_t w = width, h = height;
    ReleasePixels();
    pixels = fresh;
    width = w;
    height = h;
    SetWholeClip();
    SetModified();
}

void YBitmap::SetClipRect(const YRect& rect)
{
    clip =
        YRect{std::max(rect.x0, 0), std::max(rect.y0, 0), std::min(rect.x1, width - 1), std::min(rect.y1, height - 1)};
    if (dibSection != nullptr)
        dibSection->clip = rect;
}

void YBitmap::ResetClipRect()
{
    SetWholeClip();
    if (dibSection != nullptr)
        dibSection->ResetClip();
}

// Because the ends are inclusive, a rectangle with x0 equal to x1 still holds a column. With a
// clip of 0 to 9, 8 to 12 becomes 8 to 9 and returns false; 12 to 15 becomes 12 to 9 and returns
// true, with rect left in that inverted state.
bool YBitmap::ClipRect(YRect& rect) const
{
    rect.x0 = std::max(rect.x0, clip.x0);
    rect.y0 = std::max(rect.y0, clip.y0);
    rect.x1 = std::min(rect.x1, clip.x1);
    rect.y1 = std::min(rect.y1, clip.y1);
    return rect.y1 < rect.y0 || rect.x1 < rect.x0;
}
