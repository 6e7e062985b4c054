/*
 * Turns an "image" element into a layer with a filtered bitmap, and makes recoloured or
 * independent copies of such layers. ReadLayer takes the pixels from the reading's art cache or
 * from the style, undoes the knob strip encoding, stores that result for later layers, and then
 * applies inversion, contrast, saturation and main-colour tints in this order. GetColorized later
 * derives its copies from the filtered bitmap and keeps them in the layer. The copy functions at
 * the end duplicate layers together with those cached copies and choose the capacity of the new
 * storage.
 */
#include "styles/images/ImageLayers.h"

#include "core/FloatConversion.h"
#include "core/YStream.h"
#include "graphics/images/YimgImage.h"
#include "io/YZlibStream.h"
#include "styles/images/ElementValues.h"
#include "styles/images/ImageStyleContext.h"
#include "text/YElement.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

using namespace styleimages;

uint8_t ClampChannel(int64_t value) noexcept
{
    return static_cast<uint8_t>(std::clamp<int64_t>(value, 0, 255));
}

// Contrast around 127 and added brightness, on the colour channels inside the clip rectangle;
// paletted bitmaps stay.
void ChangeLayerContrast(YBitmap& bitmap, double contrast, double brightness)
{
    if (!bitmap.HasPixels() || bitmap.paletted != 0)
        return;
    // Contrast becomes a factor in 255ths, so 1 gives 255 and leaves the distance from 127 as it
    // is. With contrast 2 a channel of 64 gives (64 - 127) * 510 / 255 + 127 = 1.
    const int64_t m = TruncateToInt32(ToFloatClamped(contrast) * 255.0f);
    // Widened before 127 is added, because the converted brightness may already be the largest
    // int32_t.
    const int64_t o = int64_t(TruncateToInt32(ToFloatClamped(brightness) * 255.0f)) + 127;
    YRect clip = bitmap.clip;
    // The clip's far edges are inclusive, hence width - 1 and height - 1 below. Cutting it to the
    // bitmap keeps the loops inside the pixels, and an empty clip runs no iteration.
    clip.x0 = std::max(clip.x0, 0);
    clip.y0 = std::max(clip.y0, 0);
    clip.x1 = std::min(clip.x1, bitmap.width - 1);
    clip.y1 = std::min(clip.y1, bitmap.height - 1);
    for (int32_t y = clip.y0; y <= clip.y1; ++y) {
        YColor* row = bitmap.Row(y);
        for (int32_t x = clip.x0; x <= clip.x1; ++x) {
            const YColor p = row[x];
            const auto channel = [&](uint8_t c) { return ClampChannel((int64_t(c) - 127) * m / 255 + o); };
            row[x] = MakeColor(ColorAlpha(p), channel(ColorRed(p)), channel(ColorGreen(p)), channel(ColorBlue(p)));
        }
    }
}

// Undoes the frame-difference encoding of a knob strip (1: all four bytes; 2: the alpha plane,
// read from the resource named id + "alpha").
void DecodeKnobStrip(LayerRecord& layer, int32_t compression, const YString& id, ImageStyleContext& style)
{
    YBitmap& bitmap = layer.bitmap;
    if (compression == 1) {
        // Frames are squares with the bitmap's width as their side, stacked downwards. A bitmap no
        // taller than wide has no second frame to decode.
        if (bitmap.height > bitmap.width)
            bitmap.DecodeBandDeltas(bitmap.width);
        return;
    }
    if (compression != 2)
        return;
    YString alphaId = id;
    alphaId += YString("alpha");
    // The inflater reads through a plain pointer to this stream, so the stream is declared first
    // and destroyed last.
    const std::unique_ptr<YStream> stored = style.OpenResource(alphaId);
    YZlibStream inflater(stored.get(), false, 100);
    ReadBandedAlphaPlane(bitmap, bitmap.width, inflater);
}

// The saturation flag is passed separately because main-colour tints use the first flag of the
// settings and colorize copies the second. The strength of the change lies in the alpha of the
// target.
YColorAdjustment ColorizeAdjustment(YColor target, uint8_t withSaturation, const ColorizationSettings& settings)
{
    YColorAdjustment adjustment;
    adjustment.enabled = 1;
    adjustment.colorizeColor = target;
    adjustment.colorizeWithSaturation = withSaturation;
    adjustment.colorizeWithBrightness = settings.colorizeWithBrightness;
    adjustment.colorizationAlgorithm = settings.algorithm;
    return adjustment;
}

// Tints the whole layer toward the main colours by its colour amounts; true when any acted.
bool TintLayerToMainColors(LayerRecord& layer, const ImageStyleContext& style)
{
    const ColorizationSettings& settings = layer.layout.colorization;
    bool tinted = false;
    for (int32_t i = 0; i < ImageStyleContext::MainColorCount; ++i) {
        const uint32_t a = settings.colorToMain[i];
        if (a == 0)
            continue;
        const YColor main = style.GetMainColor(i);
        // The same target as in ApplyMainColors, here applied to a whole bitmap: amount 128 and an
        // opaque main colour give alpha 128. Later tints work on the pixels left by earlier ones.
        const YColor target = (main & 0x00FFFFFFu) | (((a * (ColorAlpha(main) + 1u)) >> 8) << 24);
        layer.bitmap.AdjustColors(ColorizeAdjustment(target, settings.colorizeWithSaturation, settings));
        tinted = true;
    }
    return tinted;
}

// The bitmap as the decoding left it: its pixels, clip rectangle and flags.
void CopyDecodedBitmap(YBitmap& target, const YBitmap& decoded)
{
    target.Assign(decoded);
    // Set after Assign, which starts the copy with fresh flags.
    target.clip = decoded.clip;
    target.flags = decoded.flags;
}

}  // namespace

const YBitmap* LayerArtCache::Find(const YString& id, int32_t knobCompression) const noexcept
{
    for (const auto& entry : entries) {
        // Both parts of the key must match, since the same resource read with and without strip
        // decoding gives different pixels. Entries are allocated one by one, so a returned pointer
        // stays valid when Store grows the vector.
        if (entry->knobCompression == knobCompression && entry->id == id)
            return &entry->bitmap;
    }
    return nullptr;
}

void LayerArtCache::Store(const YString& id, int32_t knobCompression, const YBitmap& decoded)
{
    // Adds without looking for an equal entry; ReadLayer calls this just after Find has returned
    // null for the same key.
    auto entry = std::make_unique<Entry>();
    entry->id = id;
    entry->knobCompression = knobCompression;
    CopyDecodedBitmap(entry->bitmap, decoded);
    entries.push_back(std::move(entry));
}

// The corners of a layer fit into its bitmap: at most half of each side.
void FitCornersToBitmap(LayerRecord& layer) noexcept
{
    // A width of 16 allows a corner up to 8, a width of 1 none. The inner max keeps the upper
    // bound of clamp from falling below its lower one.
    layer.layout.hCorner = std::clamp(layer.layout.hCorner, 0, std::max(0, layer.bitmap.width / 2));
    layer.layout.vCorner = std::clamp(layer.layout.vCorner, 0, std::max(0, layer.bitmap.height / 2));
}

YBitmap& LayerRecord::GetColorized(YColor colorize, const ColorizationSettings& settings)
{
    // A hit is decided by the colour alone; the settings are read just when a copy is made. The
    // returned reference stays valid while its entry remains in the cache.
    const auto found =
        std::find_if(cache.begin(), cache.end(), [colorize](const auto& entry) { return entry->key == colorize; });
    if (found != cache.end()) {
        // Moves the hit to the front and shifts the entries before it back by one: A, B, C with C
        // found becomes C, A, B.
        std::rotate(cache.begin(), found, found + 1);
        return cache.front()->bitmap;
    }
    // Drops entries from the back, the least recently used. The new copy comes on top of the
    // limit, so a full cache holds 33 entries, is cut to 32 and grows to 33 again.
    if (cache.size() > ColorizedCacheLimit)
        cache.resize(ColorizedCacheLimit);
    auto entry = std::make_unique<ColorizedBitmap>();
    entry->key = colorize;
    entry->bitmap.Assign(bitmap);
    entry->bitmap.AdjustColors(ColorizeAdjustment(ScaleColorizeTarget(colorize, settings.colorizeAmount),
                                                  settings.colorizeWithSaturation2, settings));
    cache.insert(cache.begin(), std::move(entry));
    return cache.front()->bitmap;
}

void ReadLayer(LayerRecord& layer, const YElement& element, ImageStyleContext& style, const ImageLayout& defaults)
{
    layer.layout = ReadImageLayout(element, defaults);
    const YString id = element.GetRequiredAttribute(YKey("id")).ToText();
    const int32_t knobCompression = ReadInt(element, "knobcompression", 0);
    LayerArtCache* art = style.GetLayerArtCache();
    const YBitmap* decoded = art != nullptr ? art->Find(id, knobCompression) : nullptr;
    bool fromPackage = false;
    if (decoded != nullptr) {
        CopyDecodedBitmap(layer.bitmap, *decoded);
    } else if (style.ReadStyleBitmap(id, layer.bitmap)) {
        fromPackage = true;
    } else {
        // A missing resource becomes one transparent pixel, so the later steps still have a bitmap
        // to work on. fromPackage stays false, which keeps this pixel out of the art cache.
        layer.bitmap.SetSize(1, 1);
        layer.bitmap.Fill(0);
    }
    // Needs the bitmap's size, and must come before the minimal sizes, which are computed from the
    // fitted corners.
    FitCornersToBitmap(layer);
    ImageLayout& layout = layer.layout;
    // The stretched centre keeps at least one pixel between the corners.
    if (2 * int64_t(layout.hCorner) >= layout.minWidth)
        layout.minWidth = 2 * layout.hCorner + 1;
    if (2 * int64_t(layout.vCorner) >= layout.minHeight)
        layout.minHeight = 2 * layout.vCorner + 1;

    // A cached bitmap is already decoded, and decoding it again would add the differences twice.
    // Store runs before the filters below, so every layer sharing the artwork starts from
    // unfiltered pixels; when decoding throws, nothing is stored.
    if (decoded == nullptr) {
        DecodeKnobStrip(layer, knobCompression, id, style);
        if (fromPackage && art != nullptr)
            art->Store(id, knobCompression, layer.bitmap);
    }
    if (style.GetInvertColors())
        layer.bitmap.InvertValue();

    bool modified = false;
    const double contrast = ReadDouble(element, "changecontrast", 1);
    const double brightness = ReadDouble(element, "changebrightness", 0);
    // Both comparisons are false for NaN, so a value that is not a number does not start the
    // filter by itself.
    if (std::fabs(contrast - 1) >= 1e-10 || std::fabs(brightness) >= 1e-10) {
        ChangeLayerContrast(layer.bitmap, contrast, brightness);
        modified = true;
    }
    const double addSaturation = ReadDouble(element, "changesaturation", 0);
    const double multiplySaturation = ReadDouble(element, "multiplysaturation", 1);
    // The test looks at the number before truncation: 0.9 runs the conversion although it adds 0.
    if (std::fabs(addSaturation) >= 1e-10 || std::fabs(multiplySaturation - 1) >= 1e-10)
        layer.bitmap.ChangeSaturation(TruncateToInt32(addSaturation), ToFloatClamped(multiplySaturation));
    if (TintLayerToMainColors(layer, style))
        modified = true;
    if (modified)
        layer.bitmap.SetModified();
}

namespace {

// The storage a copy of n entries asks for: n itself below 3, else the next power of two.
size_t CopyCapacity(size_t n) noexcept
{
    // Gives 0, 1 and 2 unchanged, 3 becomes 4 and 5 becomes 8.
    return n < 3 ? n : std::bit_ceil(n);
}

// Unlike CopyDecodedBitmap, this leaves the clip rectangle as Assign sets it.
void CopyBitmap(YBitmap& target, const YBitmap& source)
{
    target.Assign(source);
    // A copy starts from fresh flags; the nearest-pixel mark belongs to the image.
    target.flags = source.flags;
}

}  // namespace

ColorizedBitmapCache CopyColorizedBitmapCache(const ColorizedBitmapCache& source)
{
    ColorizedBitmapCache copy;
    copy.reserve(CopyCapacity(source.size()));
    for (const auto& entry : source) {
        auto item = std::make_unique<ColorizedBitmap>();
        item->key = entry->key;
        CopyBitmap(item->bitmap, entry->bitmap);
        copy.push_back(std::move(item));
    }
    return copy;
}

void CopyLayerArray(LayerArray& destination, const LayerArray& source)
{
    // Clearing the destination would destroy the source when both are the same array.
    if (&destination == &source)
        return;
    destination.clear();
    const size_t n = source.size();
    const size_t wanted = CopyCapacity(n);
    const size_t capacity = destination.capacity();
    // Storage is replaced when it is too small, or when a quarter of it would still hold the copy.
    // For 5 layers a capacity of 20 is replaced by 8, since 20 / 4 >= 5, while 19 is kept. For 0
    // layers any capacity is given up.
    if (capacity < wanted || (wanted < capacity && capacity / 4 >= n)) {
        LayerArray storage;
        storage.reserve(wanted);
        // The old storage moves into the local array and is freed at the end of this block.
        destination.swap(storage);
    }
    for (const auto& layer : source) {
        auto copy = std::make_unique<LayerRecord>();
        copy->layout = layer->layout;
        CopyBitmap(copy->bitmap, layer->bitmap);
        copy->cache = CopyColorizedBitmapCache(layer->cache);
        destination.push_back(std::move(copy));
    }
}
