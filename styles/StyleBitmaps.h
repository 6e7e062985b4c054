#pragma once
// The images a style reads from its package and from the program's built-in tables: package
// bitmaps (TGA, else JPEG), package alpha masks ("MASK" streams), and the standard icons of the
// built-in icon tables (zlib-compressed mask streams). Each image leaves here at the size the
// style's metric scale asks for and without the scalable mark, so drawers paint it as it is.
//
// The target size of a resampling comes from a style file's "Resize": a size beyond the image
// size rule (ImageLimits.h) is refused with "Invalid file contents. Image is too large." rather
// than allocated.

#include "core/YString.h"

#include <cstdint>

class YAlphaMask;
class YBitmap;
class YMemoryResourceLibrary;
class ResourcePrefetch;

// One entry of a built-in image table: the stored (zlib-compressed) bytes.
struct EmbeddedImage {
    uint32_t size;
    const uint8_t* bytes;
};

// ReadStyleBitmap: the package's resource with the id read as TGA, or, when that fails, as JPEG
// (whose failure passes on); without such a resource 1 x 1 transparent. With scale set, metric
// scales below 1 or from 1.5 up resample it (quality 0) to ScaleX/ScaleY of its size; scales from
// 1 up to 1.5 keep it at its stored size. The resource's plain bytes come from the prefetch when
// it read them ahead, else from the resource's own stream: the same bytes either way.
void ReadStyleBitmap(YMemoryResourceLibrary& package, YBitmap& bitmap, const YString& id, bool scale,
                     double metricScale, ResourcePrefetch* prefetch = nullptr);

// ReadStyleMask: the package's resource with the id as a mask stream, or an empty mask without
// such a resource. With scale set it is always resampled (quality 0) to ScaleX/ScaleY of its size.
void ReadStyleMask(YMemoryResourceLibrary& package, YAlphaMask& mask, const YString& id, bool scale,
                   double metricScale);

// A standard icon from its table entry, resampled (quality 2) to size x size. An entry that does
// not decode leaves the mask as far as it was read (possibly empty); nothing is thrown.
void DecodeStdIcon(const EmbeddedImage& entry, int32_t size, YAlphaMask& mask) noexcept;
