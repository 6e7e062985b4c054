#pragma once
// YAlphaMask: one 8-bit coverage value per pixel (0 none, 255 full), rows top to bottom without
// padding; glyphs, style icons and shapes painted in a colour are masks.
//
// Rules:
// - An optional span list names the spans that hold coverage, ordered by row; consumers that
//   meet one visit only its spans, and every consumer also works without one. Everything that
//   rewrites the coverage drops it. Nothing in this library builds one.
// - The coloured bitmap (GetColoredBitmap) is cached for one colour; Fill and Clear drop it, as
//   they drop the texture.
// - Mask streams ("MASK", width, height, two reserved words, the coverage bytes; little-endian)
//   are outside data: a bad magic, a negative side or more than 2^28 pixels throw "Alphamask
//   stream content is invalid." (code 0) and leave the mask as it was; a stream that ends early
//   throws the stream read failure (code 256), inside the coverage leaving the mask empty.

#include "graphics/base/DrawingTypes.h"
#include "graphics/bitmaps/YBitmapBase.h"

#include <cstdint>

class YBitmap;
class YStream;

inline constexpr uint32_t AlphaMaskMagic = 0x4B53414Du;  // "MASK"
// The largest image any reader accepts: 16384 x 16384 pixels.
inline constexpr int64_t MaxImagePixels = int64_t(1) << 28;

// One span: a row and its first and last column, inclusive.
struct YMaskSpan {
    int32_t row = 0;
    int32_t first = 0;
    int32_t last = -1;
};

struct YMaskSpanList {
    YMaskSpan* spans = nullptr;  // an aligned allocation
    int32_t capacity = 0;
    int32_t count = 0;

    YMaskSpanList() = default;
    YMaskSpanList(const YMaskSpanList&) = delete;
    YMaskSpanList& operator=(const YMaskSpanList&) = delete;
    ~YMaskSpanList();
};

class YAlphaMask : public YBitmapBase {
public:
    YAlphaMask() = default;
    ~YAlphaMask() override;

    YBitmap* coloredBitmap = nullptr;  // owned cache of GetColoredBitmap
    YColor coloredBitmapColor = 0xFFFFFFFFu;
    uint8_t* coverage = nullptr;
    YMaskSpanList* spanList = nullptr;  // owned, optional

    bool HasPixels() const noexcept { return coverage != nullptr && width > 0 && height > 0; }
    uint8_t* Row(int32_t y) noexcept { return coverage + int64_t(y) * width; }
    const uint8_t* Row(int32_t y) const noexcept { return coverage + int64_t(y) * width; }
    uint8_t& At(int32_t x, int32_t y) noexcept { return coverage[int64_t(y) * width + x]; }
    uint8_t At(int32_t x, int32_t y) const noexcept { return coverage[int64_t(y) * width + x]; }

    // Frees the coverage, the span list and the coloured bitmap, deletes the texture; 0 x 0,
    // clip 0, 0, -1, -1.
    void Clear();
    // Clear, then width * height bytes (contents undefined) and the whole-mask clip; a side
    // below 1 leaves the mask empty. Not marked `modified`.
    void SetSize(int32_t newWidth, int32_t newHeight);
    // Every coverage byte becomes value; drops the span list, the coloured bitmap and the
    // texture (so a drawer's cached texture cannot show the old coverage).
    void Fill(uint8_t value);
    // A bitmap of the mask's size, owned by the mask, whose pixel i has the colour's R, G, B and
    // alpha ((colour alpha + 1) * coverage i) >> 8; made again only for another colour.
    YBitmap* GetColoredBitmap(YColor color);
    // Reads a mask stream (header above) and replaces the mask.
    void Load(YStream& stream);
    // Reads a mask stream from a borrowed block; with `compressed` it tries an inflating read
    // first and, when that throws, reads the block plainly. Only the plain read's error reaches
    // the caller.
    void LoadFromMemory(const void* block, int64_t size, bool compressed);

    // --- sampling and resizing ----------------------------------------------------------------
    // Fills dest with the source rectangle scaled onto it, each coverage times level
    // (((v + 1) * level) >> 8); sets `modified`. Qualities other than 0, 1, 2 write nothing.
    void StretchCopy(const YRect& dest, const YAlphaMask& source, float sx0, float sy0, float sx1, float sy1,
                     uint8_t level, int32_t quality);
    // This (empty) mask becomes the source at the size; `modified`.
    void ResampleFrom(const YAlphaMask& source, int32_t newWidth, int32_t newHeight, int32_t quality);
    // Resamples in place; `modified`.
    void Resize(int32_t newWidth, int32_t newHeight, int32_t quality);

    // --- adding and turning masks (text rendering builds on them) ---------------------------
    // Adds source coverage into dest from sourcePoint with the intensity (inverted when asked),
    // saturating; visits only the source's spans when it has a span list; sets `modified`.
    void AddMask(const YRect& dest, const YAlphaMask& source, const YPoint& sourcePoint, uint8_t intensity,
                 bool invert);
    // The target becomes this mask turned clockwise ((x, y) goes to (h - 1 - y, x)) or
    // counter-clockwise ((x, y) goes to (y, w - 1 - x)).
    void RotateClockwise(YAlphaMask& target) const;
    void RotateCounterClockwise(YAlphaMask& target) const;

    // --- antialiased discs (the OpenGL drawer's corner and circle masks) ------------------------
    // Coverage of a pixel at (dx, dy) from the centre: c = clamp(r - sqrt(dx^2 + dy^2) + 1, 0, 1)
    // in single precision; an edge pixel stores ((alpha + 1) * lrintf(255 c)) >> 8, an inner
    // one ((alpha + 1) * 255) >> 8. Both write inside the clip only and set `modified`.
    // A disc of the radius around the centre pixel; nothing for a radius below 1.
    void FillDisc(const YPoint& centre, int32_t radius, uint8_t alpha);
    // A rounded rectangle whose corner radius is at most half its smaller side.
    void FillRoundRect(const YRect& rect, int32_t radius, uint8_t alpha);

private:
    void DropDerived() noexcept;
};
