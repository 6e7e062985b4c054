#pragma once
// YBitmap: an image of 32-bit 0xAARRGGBB pixels with straight alpha (in memory B, G, R, A), or
// of 8-bit indices into a 256-entry palette. Every image file, style image, icon, back buffer and
// software drawing target is a YBitmap.
//
// Layout: one flat block without row padding; pixel (x, y) is element y * width + x. A paletted
// bitmap's `pixels` block holds the 256 palette entries, then a pointer to the index bytes, then
// (when the block holds them) the width * height index bytes; the index pointer points just
// behind itself, or into the bitmap's 8-bit system bitmap (CreatePaletted).
//
// Rules:
// - Operations that change pixels, size or palette set `modified` (YBitmapBase); operations that
//   replace the pixel block release the derived objects (texture, system bitmap) first.
// - The size operations never report: a width or height below 1 gives an empty bitmap.
//   Allocation failures pass to the caller.
// - The bitmap frees `pixels` unless they are the memory of its `dibSection` (SetSizeAsDIBSection).
// - Sampling positions are floats in source pixels; qualities are 0 nearest, 1 bilinear,
//   2 bicubic. Scaled and rotated copies read only inside the source bitmap, whatever the source
//   rectangle asks (ScaledCopy.h).
// - The rectangle operations (FillRect, CopyRect, BlendVerticalLine) work on 32-bit bitmaps and
//   leave paletted ones alone.
// - One thread uses a bitmap at a time; nothing here locks.

#include "graphics/base/DrawingTypes.h"
#include "graphics/bitmaps/YBitmapBase.h"
#include "graphics/bitmaps/YColorAdjustment.h"

#include <cstdint>

class YGdiBitmap;
class YStream;

inline constexpr int32_t PaletteEntryCount = 256;
// Bytes before the index bytes of a paletted block: the palette and the index pointer.
inline constexpr int64_t PalettedHeaderBytes = PaletteEntryCount * 4 + int64_t(sizeof(uint8_t*));

class YBitmap : public YBitmapBase {
public:
    // Empty: 0 x 0, clip 0, 0, -1, -1, only `scalable` set, density 1.
    YBitmap() = default;
    // White opaque pixels of the size (SetSize).
    YBitmap(int32_t width, int32_t height);
    // An independent copy (CopyFrom).
    YBitmap(const YBitmap& other);
    // Assign.
    YBitmap& operator=(const YBitmap& other);
    ~YBitmap() override;

    uint8_t paletted = 0;
    uint32_t* pixels = nullptr;        // the 32-bit pixels, or the paletted block
    YGdiBitmap* dibSection = nullptr;  // owned system bitmap: the pixels themselves or a copy
    // The pen positions of the line operations: they belong to the bitmap, so every drawer on
    // it shares them and they outlive the drawer. The two are independent of each other.
    YPoint currentPoint{0, 0};
    YPointD currentPointD{0, 0};

    bool HasPixels() const noexcept { return pixels != nullptr && width > 0 && height > 0; }
    YColor* Row(int32_t y) noexcept { return pixels + int64_t(y) * width; }
    const YColor* Row(int32_t y) const noexcept { return pixels + int64_t(y) * width; }
    YColor& At(int32_t x, int32_t y) noexcept { return pixels[int64_t(y) * width + x]; }
    YColor At(int32_t x, int32_t y) const noexcept { return pixels[int64_t(y) * width + x]; }
    // Paletted bitmaps: the 256 entries and the index bytes.
    YColor* Palette() noexcept { return pixels; }
    const YColor* Palette() const noexcept { return pixels; }
    uint8_t* Indices() const noexcept;

    // --- content and geometry -----------------------------------------------------------------
    // Makes this bitmap an independent copy of other (texture and system bitmaps not copied);
    // called on a bitmap without pixels. Whole-image clip, `modified`.
    virtual void CopyFrom(const YBitmap& other);
    // Replaces dibSection by a new system bitmap holding a copy of the pixels (32-bit rows, or
    // the width * height index bytes); the bitmap keeps its own pixels.
    virtual void CreateDIBSectionCopy();

    // A 32-bit bitmap of the size: unchanged pixels (only `modified`) when the size is the same
    // and the bitmap is 32-bit; otherwise released, then filled with 0xFF (white, opaque).
    void SetSize(int32_t newWidth, int32_t newHeight);
    // The paletted counterpart; palette and indices are left for the caller to fill.
    void SetSizePaletted(int32_t newWidth, int32_t newHeight);
    // Releases texture, system bitmap and owned pixels; 0 x 0, clip 0, 0, -1, -1, not paletted.
    void Clear();
    // Clear, then CopyFrom.
    void Assign(const YBitmap& other);
    // A paletted bitmap becomes 32-bit (each pixel its palette entry); others are left alone.
    void ConvertToTrueColor();
    // The clip clamped into the bitmap; a system bitmap keeps the rectangle unclamped.
    void SetClipRect(const YRect& rect);
    void ResetClipRect();
    // Intersects rect with the clip in place; true when nothing is left.
    bool ClipRect(YRect& rect) const;

    // --- sampling and resizing ----------------------------------------------------------------
    // Bilinear sample of a 32-bit source at a position inside it; exact pixel positions return
    // the pixel, and two equal values can blend one lower (weights sum to 255, shift by 8).
    static void SampleBilinear(const YBitmap& source, YColor& sample, float x, float y);
    // Catmull-Rom sample, each stage clamped to 0..255 and truncated.
    static void SampleBicubic(const YBitmap& source, YColor& sample, float x, float y);
    // Fills dest with the source rectangle scaled onto it, alpha times the colour's alpha; no
    // blending with what was there. Qualities other than 0, 1, 2 write nothing.
    void StretchCopy(const YRect& dest, const YBitmap& source, float sx0, float sy0, float sx1, float sy1, YColor color,
                     int32_t quality);
    // Fills dest with the source rectangle turned about its centre (bilinear); pixels whose
    // source position falls outside the source rectangle (or the bitmap) stay.
    void RotatedCopy(const YRect& dest, const YBitmap& source, float sx0, float sy0, float sx1, float sy1, float angle,
                     YColor color);
    // This bitmap becomes the source at half its size, each pixel from a 2 x 2 block.
    void HalveFrom(const YBitmap& source);
    // This (empty) bitmap becomes the source at the size: a copy, a halving or a scaled copy.
    void ResampleFrom(const YBitmap& source, int32_t newWidth, int32_t newHeight, int32_t quality);
    // The same, halving first while the source is at least twice the size.
    void ResampleFromByHalving(const YBitmap& source, int32_t newWidth, int32_t newHeight, int32_t quality);
    // Resamples in place; density and `scalable` stay.
    void Resize(int32_t newWidth, int32_t newHeight, int32_t quality);
    // Resamples in place, halving first when shrinking below half.
    void ResizeWithHalving(int32_t newWidth, int32_t newHeight, int32_t quality);

    // --- pixel operations (paletted bitmaps: on the palette entries) --------------------------
    void Fill(YColor color);
    void SetAlpha(uint8_t alpha);
    // B, G, R become 255 - value.
    void Invert();
    // The value inverted, hue and channel ratios kept.
    void InvertValue();
    void FlipVertical();
    // 90 degrees clockwise; new pixel (x, y) is old pixel (y, old height - 1 - x).
    void Rotate90();
    // Fully transparent pixels take the colour of nearby visible ones (alpha stays 0); 32-bit
    // bitmaps only; does not set `modified`.
    void FillTransparentColors();
    void ChangeContrast(double contrast, double brightness);
    void ChangeHSV(double hue, double saturation, double value);
    // S becomes add + (int)(S * factor), limited to 0..255.
    void ChangeSaturation(int32_t add, float factor);
    void AdjustColors(const YColorAdjustment& adjustment);

    // --- rectangles and lines (32-bit bitmaps) ------------------------------------------------
    void FillRect(const YRect& rect, YColor color);
    // Copies the rows unchanged, alpha included, after ClipBlit.
    void CopyRect(const YRect& dest, const YBitmap& source, const YPoint& sourcePoint);
    // Composites the colour into column x from min(y0, y1) to max(y0, y1), inside the clip.
    void BlendVerticalLine(int32_t x, int32_t y0, int32_t y1, YColor color);

    // --- system bitmaps (memory forms) --------------------------------------------------------
    // A 32-bit bitmap whose pixels are a new system bitmap's zeroed memory; nothing when the
    // size and form are already right. Throws "Could not create system bitmap with direct
    // access." and stays empty when the memory cannot be had.
    void SetSizeAsDIBSection(int32_t newWidth, int32_t newHeight);
    // A paletted bitmap of the size whose index bytes are a system bitmap's memory, with the
    // given 256 entries; an already paletted bitmap of the size only takes the palette.
    void CreatePaletted(int32_t newWidth, int32_t newHeight, const YColor* palette);

    // Makes the bitmap 32-bit and decodes colour and alpha deltas between bands of bandRows rows:
    // every band coded, all four bytes, against the decoded band above it (the band coding of
    // YIMG image data, graphics/images/YimgImage.h); nothing when bandRows < 1 or a band covers
    // the whole bitmap.
    void DecodeBandDeltas(int32_t bandRows);

private:
    // Releases texture, system bitmap and owned pixels and empties the geometry (step two of
    // SetSize); the flags stay.
    void ReleasePixels() noexcept;
    // Allocates a paletted block for the size with the index pointer set just behind itself.
    static uint32_t* AllocatePalettedBlock(int32_t w, int32_t h);
    // Takes over another bitmap's pixels, size, form, texture and system bitmap (after
    // releasing this one's); the other is left empty.
    void TakePixelsFrom(YBitmap& other) noexcept;
};
