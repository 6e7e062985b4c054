#pragma once
// ImageStyleContext: what the readers and painters of style images ask of the style that owns
// them: its five working main colours (after its colour inversion), whether it inverts the
// colours of its definition, its metric scale and scale rule, and the bitmaps and resources of its package. The textured style
// implements it; tests give a small stand-in.

#include "core/YString.h"
#include "graphics/base/DrawingTypes.h"

#include <cstdint>
#include <memory>

class LayerArtCache;
class YBitmap;
class YStream;

class ImageStyleContext {
public:
    static constexpr int32_t MainColorCount = 5;

    virtual ~ImageStyleContext() = default;

    // Main colour 0..4; any other index is transparent black.
    virtual YColor GetMainColor(int32_t index) const noexcept = 0;
    // The definition's InvertColors setting.
    virtual bool GetInvertColors() const noexcept = 0;
    // The scale of the style's metrics (the display scale times the style's "Resize").
    virtual double GetMetricScale() const noexcept = 0;
    // The package's bitmap with this resource id, unscaled; false (the bitmap left as it was)
    // when the package has no such resource.
    virtual bool ReadStyleBitmap(const YString& id, YBitmap& bitmap) = 0;
    // The package's resource with this id as a stream of its stored bytes; throws the package's
    // "resource not found" error when there is none.
    virtual std::unique_ptr<YStream> OpenResource(const YString& id) = 0;
    // The decoded artwork shared by the layers of the reading in progress; null (each layer
    // decodes its own) unless the style keeps one for the reading.
    virtual LayerArtCache* GetLayerArtCache() noexcept { return nullptr; }
    // The style's scale rule for sizes read from its definition.
    virtual int32_t ScaleX(int32_t length) const noexcept = 0;
    virtual int32_t ScaleY(int32_t length) const noexcept = 0;
};
