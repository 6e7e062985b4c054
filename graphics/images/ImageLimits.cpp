/*
 * Checks the size an image file claims before the bitmap is sized for it, and builds the shared
 * error for invalid contents.
 */
#include "graphics/images/ImageLimits.h"

#include "core/YException.h"
#include "core/YString.h"
#include "graphics/images/ImageRows.h"

void CheckImageSize(int64_t width, int64_t height, int64_t maximumPixels)
{
    if (!IsAcceptedImageSize(width, height, maximumPixels))
        ThrowInvalidContents("Image is too large.");
}

void CheckImageSize(YBitmap& bitmap, int64_t width, int64_t height, int64_t maximumPixels)
{
    if (IsAcceptedImageSize(width, height, maximumPixels))
        return;
    // Emptied before the throw, so the caller is not left with the pixels of an earlier image.
    bitmap.Clear();
    ThrowInvalidContents("Image is too large.");
}

void ThrowInvalidContents(const YString& detail)
{
    YString message("Invalid file contents. ");
    message.Append(detail);
    throw YException(message, ErrorCodeStreamRead);
}

void SizeTrueColor(YBitmap& bitmap, int64_t width, int64_t height, int64_t maximumPixels)
{
    // The check must come before the casts: they narrow to 32 bits, and 2^31 would no longer be
    // seen as the size claimed.
    CheckImageSize(bitmap, width, height, maximumPixels);
    bitmap.SetSize(static_cast<int32_t>(width), static_cast<int32_t>(height));
}

void SizePaletted(YBitmap& bitmap, int64_t width, int64_t height, const uint32_t* palette, int64_t maximumPixels)
{
    CheckImageSize(bitmap, width, height, maximumPixels);
    bitmap.CreatePaletted(static_cast<int32_t>(width), static_cast<int32_t>(height), palette);
}
