// Sampling between pixels, scaled and rotated copies, halving and resampling of bitmaps.

#include "graphics/bitmaps/ScaledCopy.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/bitmaps/YBitmapSamplers.h"
#include "graphics/bitmaps/YGdiBitmap.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace BitmapSamplers;

// Reads colours between pixels and builds scaled, rotated, halved and resized bitmaps. The drawing
// copies check that both bitmaps hold 32-bit pixels, take a plan that pairs target pixels with
// source positions, and write samples whose alpha is scaled by the colour's alpha. The resampling
// methods replace the target's size and pixels, choosing between a plain copy, halving and a
// stretch. The resizing methods build the result in a scratch bitmap and then move its pixels in,
// so the old picture stays readable as the source until the end.
void YBitmap::SampleBilinear(const YBitmap& source, YColor& sample, float x, float y)
{
    sample = Bilinear(source.pixels, source.width, source.height, x, y);
}

void YBitmap::SampleBicubic(const YBitmap& source, YColor& sample, float x, float y)
{
    sample = Bicubic(source.pixels, source.width, source.height, x, y);
}

namespace {

inline YColor WithAlpha(YColor sample, uint32_t colorAlpha)
{
    // Adding 1 before the multiply makes 255 neutral: A = 128 gives (129 * 255) >> 8 = 128. With
    // colorAlpha 128 an opaque sample gets (256 * 128) >> 8 = 128.
    return (sample & 0xFFFFFFu) | ((((sample >> 24) + 1) * colorAlpha) >> 8) << 24;
}

bool CanSample(const YBitmap& target, const YBitmap& source)
{
    // The pixel block of a paletted bitmap holds its palette and the address of the index bytes,
    // so it cannot be read as a picture.
    return target.HasPixels() && target.paletted == 0 && source.HasPixels() && source.paletted == 0;
}

}  // namespace

void YBitmap::StretchCopy(const YRect& dest, const YBitmap& source, float sx0, float sy0, float sx1, float sy1,
                          YColor color, int32_t quality)
{
    if (quality < 0 || quality > 2 || !CanSample(*this, source))
        return;
    ScaledCopyPlan plan;
    if (!PlanScaledCopy(clip, dest, source.width, source.height, sx0, sy0, sx1, sy1, plan))
        return;
    const uint32_t a = ColorAlpha(color);
    const YColor* src = source.pixels;
    const int32_t sw = source.width, sh = source.height;
    // The row-wise bilinear copy needs a right and a lower neighbour, so a source one pixel wide
    // or high is drawn by nearest pixel at every accepted quality.
    if (quality == 0 || sw < 2 || sh < 2) {
        ForEachScaledPixel(plan, [&](int32_t x, int32_t y, float sx, float sy) {
            // lrintf rounds halves to even in the default rounding mode: 2.5 picks column 2 and
            // 3.5 picks column 4.
            At(x, y) = WithAlpha(src[int64_t(lrintf(sy)) * sw + lrintf(sx)], a);
        });
    } else if (quality == 1) {
        StretchBilinearRows(plan, src, sw, sh, pixels, width, a);
    } else {
        ForEachScaledPixel(plan, [&](int32_t x, int32_t y, float sx, float sy) {
            At(x, y) = WithAlpha(Bicubic(src, sw, sh, sx, sy), a);
        });
    }
    SetModified();
}

void YBitmap::RotatedCopy(const YRect& dest, const YBitmap& source, float sx0, float sy0, float sx1, float sy1,
                          float angle, YColor color)
{
    if (!CanSample(*this, source))
        return;
    RotatedCopyPlan plan;
    if (!PlanRotatedCopy(clip, dest, source.width, source.height, sx0, sy0, sx1, sy1, angle, plan))
        return;
    const uint32_t a = ColorAlpha(color);
    ForEachRotatedPixel(plan, [&](int32_t x, int32_t y, float sx, float sy) {
        At(x, y) = WithAlpha(Bilinear(source.pixels, source.width, source.height, sx, sy), a);
    });
    SetModified();
}

namespace {

YColor HalvePixels(YColor p0, YColor p1, YColor p2, YColor p3)
{
    const uint32_t a0 = p0 >> 24, a1 = p1 >> 24, a2 = p2 >> 24, a3 = p3 >> 24;
    // The AND is 255 only when all four alphas are. Equal weights then reduce to a plain mean, so
    // this branch gives the same result without divisions.
    if ((a0 & a1 & a2 & a3) == 255) {
        YColor out = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t sum =
                ((p0 >> shift) & 255) + ((p1 >> shift) & 255) + ((p2 >> shift) & 255) + ((p3 >> shift) & 255);
            out |= (sum >> 2) << shift;
        }
        return out;
    }
    const uint32_t s = a0 + a1 + a2 + a3;
    // Four clear pixels have no weight to divide by; the first one's colour is kept with alpha 0.
    if (s == 0)
        return p0 & 0xFFFFFFu;
    YColor out = (s >> 2) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        // Weighting by alpha keeps the hidden colour of clear pixels out of the result. The sum is
        // at most 4 * 255 * 255 = 260100, well inside 32 bits.
        const uint32_t weighted = ((p0 >> shift) & 255) * a0 + ((p1 >> shift) & 255) * a1 + ((p2 >> shift) & 255) * a2 +
                                  ((p3 >> shift) & 255) * a3;
        out |= (weighted / s) << shift;
    }
    return out;
}

}  // namespace

void YBitmap::HalveFrom(const YBitmap& source)
{
    // The target is resized before the source is read, so halving in place works from a copy.
    if (&source == this) {
        const YBitmap copy(source);
        HalveFrom(copy);
        return;
    }
    // An odd last column or row is dropped: 5 x 3 becomes 2 x 1. A side of 1 becomes 0.
    const int32_t w = source.width / 2, h = source.height / 2;
    // Indices cannot be averaged, as a number between two of them may name an unrelated colour.
    // The top left index of each 2 x 2 block is taken and the palette copied along.
    if (source.paletted != 0 && source.pixels != nullptr) {
        SetSizePaletted(w, h);
        if (HasPixels()) {
            std::copy_n(source.Palette(), PaletteEntryCount, Palette());
            const uint8_t* from = source.Indices();
            uint8_t* to = Indices();
            for (int32_t j = 0; j < h; ++j)
                for (int32_t i = 0; i < w; ++i)
                    to[int64_t(j) * w + i] = from[int64_t(2 * j) * source.width + 2 * i];
        }
    } else {
        SetSize(w, h);
        if (HasPixels() && source.HasPixels()) {
            for (int32_t j = 0; j < h; ++j) {
                const YColor* r0 = source.Row(2 * j);
                const YColor* r1 = source.Row(2 * j + 1);
                YColor* out = Row(j);
                for (int32_t i = 0; i < w; ++i)
                    out[i] = HalvePixels(r0[2 * i], r0[2 * i + 1], r1[2 * i], r1[2 * i + 1]);
            }
        }
    }
    SetModified();
}

namespace {

// A paletted source drawn at another size goes through its 32-bit form.
const YBitmap& TrueColorSource(const YBitmap& source, YBitmap& converted)
{
    // The result refers either to the source or to converted, so the caller must keep both alive
    // while using it.
    if (source.paletted == 0)
        return source;
    converted.Assign(source);
    converted.ConvertToTrueColor();
    return converted;
}

}  // namespace

void YBitmap::ResampleFrom(const YBitmap& source, int32_t w, int32_t h, int32_t quality)
{
    if (&source == this) {
        const YBitmap copy(source);
        ResampleFrom(copy, w, h, quality);
        return;
    }
    // Equal size and exact half are tested first and ignore quality; only the stretch below uses
    // it.
    if (w == source.width && h == source.height) {
        Clear();
        CopyFrom(source);
    } else if (w == source.width / 2 && h == source.height / 2) {
        HalveFrom(source);
    } else {
        YBitmap converted;
        const YBitmap& from = TrueColorSource(source, converted);
        SetSize(w, h);
        // Widening never uses nearest pixel: quality 0 becomes 1. The height plays no part in this
        // choice.
        if (w > from.width && quality < 2)
            quality = 1;
        StretchCopy(YRect{0, 0, width - 1, height - 1}, from, 0, 0, float(from.width - 1), float(from.height - 1),
                    0xFFFFFFFFu, quality);
    }
    SetModified();
}

void YBitmap::ResampleFromByHalving(const YBitmap& source, int32_t w, int32_t h, int32_t quality)
{
    if (&source == this) {
        const YBitmap copy(source);
        ResampleFromByHalving(copy, w, h, quality);
        return;
    }
    // Two scratch bitmaps take turns, so a halving never writes the bitmap it reads, and at most
    // two intermediate pictures are held.
    YBitmap scratch[2];
    const YBitmap* current = &source;
    int next = 0;
    const int64_t wantW = std::max<int64_t>(1, 2 * int64_t(w));
    const int64_t wantH = std::max<int64_t>(1, 2 * int64_t(h));
    // One side that is still too large halves both. For 400 x 100 to 100 x 90 the steps are 200 x
    // 50 and 100 x 25, and the stretch then enlarges the height. Requiring two pixels on each side
    // keeps a halving from giving an empty bitmap.
    while (current->width >= 2 && current->height >= 2 && (current->width >= wantW || current->height >= wantH)) {
        scratch[next].HalveFrom(*current);
        current = &scratch[next];
        next ^= 1;
    }
    YBitmap converted;
    // Converting after the halvings means a paletted source is expanded at its reduced size.
    const YBitmap& from = TrueColorSource(*current, converted);
    SetSize(w, h);
    StretchCopy(YRect{0, 0, width - 1, height - 1}, from, 0, 0, float(from.width - 1), float(from.height - 1),
                0xFFFFFFFFu, quality);
    SetModified();
}

void YBitmap::TakePixelsFrom(YBitmap& other) noexcept
{
    // The old pixels go first, so other must be a different bitmap. Exchanging the pointers leaves
    // it owning none of the moved memory, and its size is read before its geometry is reset.
    ReleasePixels();
    pixels = std::exchange(other.pixels, nullptr);
    dibSection = std::exchange(other.dibSection, nullptr);
    texture = std::exchange(other.texture, nullptr);
    paletted = std::exchange(other.paletted, 0);
    width = other.width;
    height = other.height;
    other.ResetGeometry();
    ResetClipRect();
    SetModified();
}

void YBitmap::Resize(int32_t w, int32_t h, int32_t quality)
{
    if (w == width && h == height)
        return;
    YBitmap scratch;
    scratch.ResampleFrom(*this, w, h, quality);
    TakePixelsFrom(scratch);
}

void YBitmap::ResizeWithHalving(int32_t w, int32_t h, int32_t quality)
{
    if (w == width && h == height)
        return;
    // The second test catches odd sides: 401 to 200 fails 2 * 200 >= 401, yet 401 / 2 is 200, and
    // Resize then does the single halving.
    if ((2 * int64_t(w) >= width && 2 * int64_t(h) >= height) || (w == width / 2 && h == height / 2)) {
        Resize(w, h, quality);
        return;
    }
    YBitmap scratch;
    scratch.ResampleFromByHalving(*this, w, h, quality);
    TakePixelsFrom(scratch);
}
