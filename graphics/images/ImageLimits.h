#pragma once
// The size rule that every image reader applies before it allocates anything, and the shared
// form of the "Invalid file contents. " family (code 256) that the readers throw.
//
// Sides come from outside data and are multiplied in 64 bits. An image with a negative side, or
// with more pixels than MaximumImagePixels (16384 x 16384, 1 GiB of 32-bit pixels), is refused.
// The TGA reader keeps its own, larger limit and message.

#include <cstdint>

class YString;

inline constexpr int64_t MaximumImagePixels = int64_t(1) << 28;

// True when the sides are both non-negative and their product is at most maximumPixels.
constexpr bool IsAcceptedImageSize(int64_t width, int64_t height, int64_t maximumPixels = MaximumImagePixels)
{
    if (width < 0 || height < 0)
        return false;
    if (width == 0 || height == 0)
        return true;
    return width <= maximumPixels && height <= maximumPixels / width;
}

// Throws "Invalid file contents. Image is too large." (code 256) unless IsAcceptedImageSize.
void CheckImageSize(int64_t width, int64_t height, int64_t maximumPixels = MaximumImagePixels);

class YBitmap;
// The same for a reader: the bitmap is emptied before the refusal, so that nothing of a previous
// image is left in it.
void CheckImageSize(YBitmap& bitmap, int64_t width, int64_t height, int64_t maximumPixels = MaximumImagePixels);

// Throws "Invalid file contents. " followed by the detail, with code 256.
[[noreturn]] void ThrowInvalidContents(const YString& detail);
