/*
 * Keeps an 8-bit coverage plane in one malloc block and reads, tints, adds and turns it. Sizing
 * and loading both go through Clear, which frees the block and whatever was derived from it, then
 * allocate, record the size and set the clip. The tinted bitmap is built on demand from the
 * coverage and kept until the colour changes or the derived data is dropped. Adding and turning
 * write straight into the coverage and finish with SetModified.
 */
#include "graphics/bitmaps/YAlphaMask.h"

#include "core/YException.h"
#include "core/YFileStream.h"
#include "core/YStream.h"
#include "graphics/bitmaps/YBitmap.h"
#include "io/YZlibStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Asks for at least one byte, because malloc(0) may return null and would then look like a failed
// allocation. The block must be released with std::free, as Clear does.
uint8_t* AllocateCoverage(int64_t bytes)
{
    void* p = std::malloc(size_t(bytes > 0 ? bytes : 1));
    if (p == nullptr)
        throw std::bad_alloc();
    return static_cast<uint8_t*>(p);
}

// Reads exactly count bytes or throws the stream read failure.
void ReadExactly(YStream& stream, void* buffer, int64_t count)
{
    uint8_t* p = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        // A read may deliver less than asked, so the loop goes on from where it stopped; zero or a
        // negative result counts as failure.
        const int64_t got = stream.Read(p, count);
        if (got <= 0)
            ThrowStreamReadError();
        p += got;
        count -= got;
    }
}

int32_t ReadInt32(YStream& stream)
{
    uint8_t b[4];
    ReadExactly(stream, b, 4);
    // Widening to uint32_t before the shifts keeps a top byte of 128 or more out of a signed
    // shift. Bytes 0, 1, 0, 0 give 256.
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

[[noreturn]] void ThrowInvalidMaskStream()
{
    ThrowException(YString("Alphamask stream content is invalid."));
}

}  // namespace

YMaskSpanList::~YMaskSpanList()
{
    std::free(spans);
}

YAlphaMask::~YAlphaMask()
{
    Clear();
}

// Pointers are nulled after deletion, so repeated calls are harmless, as when the destructor
// follows an explicit Clear.
void YAlphaMask::DropDerived() noexcept
{
    delete spanList;
    spanList = nullptr;
    delete coloredBitmap;
    coloredBitmap = nullptr;
    DeleteTexture();
}

void YAlphaMask::Clear()
{
    std::free(coverage);
    coverage = nullptr;
    DropDerived();
    ResetGeometry();
}

void YAlphaMask::SetSize(int32_t w, int32_t h)
{
    Clear();
    if (w < 1 || h < 1)
        return;
    // The size is stored after the allocation succeeds; if it throws, the mask stays empty.
    coverage = AllocateCoverage(int64_t(w) * h);
    width = w;
    height = h;
    SetWholeClip();
}

void YAlphaMask::Fill(uint8_t value)
{
    if (coverage != nullptr)
        std::memset(coverage, value, size_t(int64_t(width) * height));
    DropDerived();
}

YBitmap* YAlphaMask::GetColoredBitmap(YColor color)
{
    if (coloredBitmap != nullptr && coloredBitmapColor == color)
        return coloredBitmap;
    YBitmap* fresh = new YBitmap(width, height);
    if (fresh->HasPixels() && coverage != nullptr) {
        // Alpha plus one makes full alpha exact: 256 * 255 >> 8 is 255, and alpha 128 over full
        // coverage gives 129 * 255 >> 8 = 128.
        const uint32_t a1 = uint32_t(ColorAlpha(color)) + 1;
        const uint32_t rgb = color & 0xFFFFFFu;
        const int64_t count = int64_t(width) * height;
        for (int64_t i = 0; i < count; ++i)
            fresh->pixels[i] = ((a1 * coverage[i]) >> 8) << 24 | rgb;
    }
    // The old bitmap goes once its replacement is complete, so an exception while building keeps
    // the cache. Pointers returned for the previous colour dangle from here on.
    delete coloredBitmap;
    coloredBitmap = fresh;
    coloredBitmapColor = color;
    return coloredBitmap;
}

// The header is outside data: sizes are checked in 64 bits before anything is allocated, and
// a stream that ends inside the coverage is an error rather than undefined bytes.
void YAlphaMask::Load(YStream& stream)
{
    uint8_t magic[4];
    ReadExactly(stream, magic, 4);
    if ((uint32_t(magic[0]) | uint32_t(magic[1]) << 8 | uint32_t(magic[2]) << 16 | uint32_t(magic[3]) << 24) !=
        AlphaMaskMagic)
        ThrowInvalidMaskStream();
    const int32_t w = ReadInt32(stream);
    const int32_t h = ReadInt32(stream);
    ReadInt32(stream);
    ReadInt32(stream);
    // In 32 bits 65536 * 65536 would wrap to 0 and pass the limit.
    if (w < 0 || h < 0 || int64_t(w) * h > MaxImagePixels)
        ThrowInvalidMaskStream();
    Clear();
    if (w == 0 || h == 0)
        return;
    coverage = AllocateCoverage(int64_t(w) * h);
    width = w;
    height = h;
    SetWholeClip();
    try {
        ReadExactly(stream, coverage, int64_t(w) * h);
    } catch (...) {
        Clear();
        throw;
    }
}

void YAlphaMask::LoadFromMemory(const void* block, int64_t size, bool compressed)
{
    if (compressed) {
        try {
            YMemoryStream memory(const_cast<void*>(block), size);
            YZlibStream inflating(&memory, false, 100);
            Load(inflating);
            return;
        } catch (const YException&) {
            // Not zlib data (the built-in masks are stored plain): read the block as it is.
        }
    }
    // A fresh stream starts the block again, since the inflating attempt may have consumed part of
    // the first.
    YMemoryStream memory(const_cast<void*>(block), size);
    Load(memory);
}

// --- adding and turning masks ----------------------------------------------------------------

void YAlphaMask::AddMask(const YRect& dest, const YAlphaMask& source, const YPoint& sourcePoint, uint8_t intensity,
                         bool invert)
{
    if (!coverage || !source.coverage)
        return;
    YRect clipped = dest;
    YPoint from = sourcePoint;
    if (ClipBlit(clipped, source, from))
        return;
    const int64_t x0 = clipped.x0, y0 = clipped.y0, x1 = clipped.x1, y1 = clipped.y1;
    const int64_t sx = from.x, sy = from.y;
    // Intensity 255 gives 256, which leaves the value unchanged after the shift; intensity 0 adds
    // nothing, as 255 * 1 >> 8 is 0.
    const int32_t factor = intensity + 1;
    auto addRow = [&](int64_t y, int64_t first, int64_t last) {
        uint8_t* d = coverage + y * width;
        // The pointer is offset by x0 so that one destination column x indexes both rows.
        const uint8_t* s = source.coverage + (sy + (y - y0)) * source.width + sx - x0;
        for (int64_t x = first; x <= last; ++x) {
            const int32_t value = invert ? 255 - s[x] : s[x];
            d[x] = static_cast<uint8_t>(std::min(255, d[x] + ((value * factor) >> 8)));
        }
    };
    // Inverting turns uncovered pixels into full ones, which the spans leave out, so that case
    // walks the whole rectangle.
    if (source.spanList && !invert) {
        const YMaskSpanList& list = *source.spanList;
        const int64_t firstRow = sy, lastRow = sy + (y1 - y0);
        int32_t i = 0;
        while (i < list.count && list.spans[i].row < firstRow)
            ++i;
        for (; i < list.count && list.spans[i].row <= lastRow; ++i) {
            const YMaskSpan& span = list.spans[i];
            // Source columns become destination columns, cut to the rectangle: with x0 = 10 and sx
            // = 3, span 2..6 starts at 9, is cut to 10, and ends at 13.
            const int64_t first = std::max<int64_t>(x0, x0 + span.first - sx);
            const int64_t last = std::min<int64_t>(x1, x0 + span.last - sx);
            if (first <= last)
                addRow(y0 + (span.row - sy), first, last);
        }
    } else {
        for (int64_t y = y0; y <= y1; ++y)
            addRow(y, x0, x1);
    }
    SetModified();
}

void YAlphaMask::RotateClockwise(YAlphaMask& target) const
{
    const int32_t w = width, h = height;
    target.SetSize(h, w);
    if (!target.coverage || !coverage)
        return;
    // The target's rows are h wide. In a 3 x 2 mask, pixel (2, 0) lands in row 2, column 1, at
    // index 2 * 2 + 1 = 5.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            target.coverage[int64_t(x) * h + (h - 1 - y)] = coverage[int64_t(y) * w + x];
    target.SetModified();
}

void YAlphaMask::RotateCounterClockwise(YAlphaMask& target) const
{
    const int32_t w = width, h = height;
    target.SetSize(h, w);
    if (!target.coverage || !coverage)
        return;
    // Here the last column becomes the first row: in a 3 x 2 mask, pixel (2, 0) lands at index 0.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            target.coverage[int64_t(w - 1 - x) * h + y] = coverage[int64_t(y) * w + x];
    target.SetModified();
}
