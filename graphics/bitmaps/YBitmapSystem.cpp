// The memory forms of the system bitmaps: pixels or index bytes that live in a YGdiBitmap.

#include "graphics/bitmaps/YBitmap.h"

#include "core/YException.h"
#include "graphics/bitmaps/YGdiBitmap.h"

#include <cstdlib>
#include <cstring>
#include <new>

void YBitmap::SetSizeAsDIBSection(int32_t w, int32_t h)
{
    if (w == width && h == height && paletted == 0)
        return;
    ReleasePixels();
    if (w < 1 || h < 1)
        return;
    YGdiBitmap* section = new YGdiBitmap(w, h, 4);
    dibSection = section;
    pixels = static_cast<uint32_t*>(section->bits);
    width = w;
    height = h;
    SetWholeClip();
}

void YBitmap::CreatePaletted(int32_t w, int32_t h, const YColor* palette)
{
    if (paletted != 0 && pixels != nullptr && w == width && h == height) {
        std::memcpy(pixels, palette, PaletteEntryCount * 4);
        SetModified();
        return;
    }
    ReleasePixels();
    if (w < 1 || h < 1)
        return;
    uint8_t* block = static_cast<uint8_t*>(std::malloc(size_t(PalettedHeaderBytes)));
    if (block == nullptr)
        throw std::bad_alloc();
    std::memset(block, 0xFF, PaletteEntryCount * 4);
    uint8_t* indices = nullptr;
    YGdiBitmap* section;
    try {
        section = CreatePalettedDIBSection(w, h, indices);
    } catch (...) {
        std::free(block);
        throw;
    }
    std::memcpy(block + PaletteEntryCount * 4, &indices, sizeof indices);
    std::memcpy(block, palette, PaletteEntryCount * 4);
    pixels = reinterpret_cast<uint32_t*>(block);
    dibSection = section;
    paletted = 1;
    width = w;
    height = h;
    SetWholeClip();
    SetModified();
}

// A section that already holds the pixel memory (SetSizeAsDIBSection, CreatePaletted) is the
// current pixels: it stays, since deleting it would free the memory the bitmap still uses.
void YBitmap::CreateDIBSectionCopy()
{
    if (dibSection != nullptr &&
        (dibSection->bits == static_cast<void*>(pixels) || (paletted != 0 && dibSection->bits == Indices())))
        return;
    delete dibSection;
    dibSection = nullptr;
    if (!HasPixels())
        return;
    try {
        dibSection = new YGdiBitmap(width, height, paletted != 0 ? 1 : 4);
    } catch (const YException&) {
        return;  // no memory for the copy: the bitmap has no system bitmap
    }
    const void* from = paletted != 0 ? static_cast<const void*>(Indices()) : static_cast<const void*>(pixels);
    std::memcpy(dibSection->bits, from, size_t(dibSection->GetByteCount()));
}
