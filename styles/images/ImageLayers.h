#pragma once
// Image layers: the bitmaps of a state image's record, each named by an "image" element of the
// style definition and filtered once when read: the frame-difference decoding of knob strips,
// the style's colour inversion, contrast and brightness, saturation, and tints toward the
// style's main colours. A layer keeps a small cache of copies recoloured by controls' colorize
// colours, most recently used first.
//
// ReadLayer throws the definition's errors (no "id", a missing or short alpha resource of a
// knob strip); numbers that are not numbers or out of range go through the checked conversion,
// and corners are kept within half the bitmap.

#include "core/YString.h"
#include "graphics/bitmaps/YBitmap.h"
#include "styles/images/ImageLayout.h"

#include <cstddef>
#include <memory>
#include <vector>

class ImageStyleContext;
class YElement;

// A recoloured copy of a layer's bitmap for one colorize colour.
struct ColorizedBitmap {
    YColor key = 0;
    YBitmap bitmap;
};

using ColorizedBitmapCache = std::vector<std::unique_ptr<ColorizedBitmap>>;

struct LayerRecord {
    ImageLayout layout;
    YBitmap bitmap;
    ColorizedBitmapCache cache;  // most recently used first

    // The cached copy recoloured for this colorize colour (made and put first when missing).
    YBitmap& GetColorized(YColor colorize, const ColorizationSettings& settings);
};

using LayerArray = std::vector<std::unique_ptr<LayerRecord>>;

// A layer's cache is trimmed to this many colorized copies before a new one is put first.
inline constexpr size_t ColorizedCacheLimit = 32;

// The decoded artwork of the layers of one reading of a definition: a layer that names the same
// resource with the same knob strip decoding as an earlier layer of the reading gets a copy of
// that layer's decoded bitmap (pixels, clip and flags as the decoding left them) instead of
// decoding the resource again. Only decodings that succeeded are kept, so a failing one fails
// again in every layer that names it. The definition's reader holds one for one reading.
class LayerArtCache {
public:
    // The kept decoding of the resource, or null.
    const YBitmap* Find(const YString& id, int32_t knobCompression) const noexcept;
    void Store(const YString& id, int32_t knobCompression, const YBitmap& decoded);

private:
    struct Entry {
        YString id;
        int32_t knobCompression = 0;
        YBitmap bitmap;
    };
    std::vector<std::unique_ptr<Entry>> entries;
};

// Fills a layer from an "image" element; defaults is the layout of the image record it belongs to.
void ReadLayer(LayerRecord& layer, const YElement& element, ImageStyleContext& style, const ImageLayout& defaults);

// Keeps the layer's corners within half its bitmap (and not below 0).
void FitCornersToBitmap(LayerRecord& layer) noexcept;

// Makes destination an independent copy of source: each layer's layout, bitmap (with its
// flags) and colorized copies. The destination's former layers are released; its storage is
// kept when it holds the copy without being four times too large, otherwise it becomes the
// copy's count (below 3) or the next power of two, and an empty copy frees it.
void CopyLayerArray(LayerArray& destination, const LayerArray& source);

// An independent copy of a cache, entries in the same order; its storage holds the count
// (up to 2) or the next power of two, none when empty.
ColorizedBitmapCache CopyColorizedBitmapCache(const ColorizedBitmapCache& source);
