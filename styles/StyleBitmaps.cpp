/*
 * Decodes the bitmaps, masks and standard icons of a style. A package image is looked up by id,
 * decoded or left blank when the id is absent, and then resampled if asked. Errors in package
 * images reach the caller as exceptions, while those of icons end here.
 */
#include "styles/StyleBitmaps.h"

#include "core/YException.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/DrawerStyle.h"
#include "graphics/images/ImageLimits.h"
#include "graphics/images/JpegImage.h"
#include "graphics/images/TgaImage.h"
#include "io/ResourcePrefetch.h"
#include "io/YMemoryResourceLibrary.h"

#include <memory>

namespace {

// The checked target of a resampling at the metric scale.
void ScaledSize(double metricScale, int32_t width, int32_t height, int32_t& newWidth, int32_t& newHeight)
{
    // The check comes before the caller's Resize, so an oversized target throws before anything of
    // that size is allocated.
    newWidth = ScaleLength(metricScale, width);
    newHeight = ScaleLength(metricScale, height);
    CheckImageSize(newWidth, newHeight);
}

// TGA, else JPEG from the plain bytes that open() gives from their start.
template <class Open>
void LoadTgaElseJpeg(YBitmap& bitmap, Open open)
{
    try {
        LoadTGA(bitmap, open(), true);
    } catch (const YException&) {
        // The TGA attempt has already read from the stream, so open() is called again to begin at
        // the first byte.
        LoadJPEG(bitmap, open());
    }
}

}  // namespace

void ReadStyleBitmap(YMemoryResourceLibrary& package, YBitmap& bitmap, const YString& id, bool scale,
                     double metricScale, ResourcePrefetch* prefetch)
{
    const int32_t index = package.IndexOf(id);
    // Holding the shared pointer keeps the bytes alive while the view below reads them.
    const std::shared_ptr<const YMemoryStream> plain =
        index >= 0 && prefetch != nullptr ? prefetch->Take(index) : nullptr;
    if (plain != nullptr) {
        // The image readers only read: the shared bytes stay as they are.
        YMemoryStream view(const_cast<uint8_t*>(plain->GetData()), plain->GetLength());
        LoadTgaElseJpeg(bitmap, [&view]() -> YStream& {
            view.Seek(0, YStream::FromStart);
            return view;
        });
    } else if (index >= 0) {
        ResourceEntry& entry = package.Find(id);
        LoadTgaElseJpeg(bitmap, [&entry]() -> YStream& { return entry.GetStream(); });
    } else {
        bitmap.SetSize(1, 1);
        bitmap.Fill(0);
    }
    // The small tolerances absorb rounding noise: a scale a hair under 1 counts as 1, and one a
    // hair under 1.5 as 1.5.
    if (scale && (metricScale < 0.9999999999 || metricScale + 1e-10 >= 1.5)) {
        int32_t w = 0, h = 0;
        ScaledSize(metricScale, bitmap.width, bitmap.height, w, h);
        bitmap.Resize(w, h, 0);
    }
    bitmap.SetScalable(false);
}

void ReadStyleMask(YMemoryResourceLibrary& package, YAlphaMask& mask, const YString& id, bool scale, double metricScale)
{
    if (package.IndexOf(id) >= 0)
        mask.Load(package.Find(id).GetStream());
    else
        mask.Clear();
    // An 8 x 8 mask at 1.25 becomes 10 x 10, where a bitmap would stay 8 x 8.
    if (scale) {
        int32_t w = 0, h = 0;
        ScaledSize(metricScale, mask.width, mask.height, w, h);
        mask.Resize(w, h, 0);
    }
    mask.SetScalable(false);
}

void DecodeStdIcon(const EmbeddedImage& entry, int32_t size, YAlphaMask& mask) noexcept
{
    // The function is noexcept, so an exception that got past these handlers would end the
    // program.
    try {
        mask.LoadFromMemory(entry.bytes, entry.size, true);
        mask.SetScalable(false);
        mask.Resize(size, size, 2);
    } catch (const YException&) {
        // An icon that does not decode is answered as far as it was read.
    } catch (...) {
        ReportSystemException(YString("Decode icon"));
    }
}
