#pragma once
// The style's eight fonts from the definition's "fonts" element: "normal", "bold", "italic",
// "small", "large1" to "large4" ("large4" read from "large3" at three times its size when
// missing). Each font tries its "face" children in order, then the package font its "id" names,
// then the fallback families and at last the first system font; with no system font at all it
// throws YException.
//
// One reader serves one reading of the definition: a package font is inflated once and its bytes
// shared (not copied) by every font that names it. StartInflating hands the package fonts that
// the reading will need to worker threads (ResourcePrefetch), so that they inflate alongside the
// rest of the reading and alongside each other; ReadFont then waits for the one it needs, and
// reads a font itself where the worker failed, so that it meets the same bytes and the same
// errors either way. The package must stay loaded until the reader is destroyed.

#include "core/YString.h"
#include "graphics/drawing/StyleVocabulary.h"
#include "io/ResourcePrefetch.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class YElement;
class YFont;
class YMemoryResourceLibrary;
class YMemoryStream;

// Sizes of a font element or face: with "height", height = "height" x factor and width = "width"
// x factor (0 when absent), width = height when below 1, both truncated and scaled by the metric
// scale; without "height" both stay.
void ReadFontSize(YElement& element, double factor, double metricScale, double& width, double& height);

class StyleFontReader {
public:
    StyleFontReader(YMemoryResourceLibrary& package, double metricScale);
    ~StyleFontReader();
    StyleFontReader(const StyleFontReader&) = delete;
    StyleFontReader& operator=(const StyleFontReader&) = delete;

    // Starts inflating, on a worker thread each, every package resource that a font element of
    // "fonts" (as ReadFont finds them) names by "id" without naming a face that might stand in
    // for it; each resource once. An id the package lacks, or a worker that cannot be started,
    // leaves the font to be read by ReadFont itself.
    void StartInflating(YElement& fonts);

    // Font `index` (0..7) of the "fonts" element. A missing required child throws YException.
    void ReadFont(YElement& fonts, int32_t index, YFont& font);

    // How many package fonts were inflated (each once).
    int32_t GetInflatedCount() const { return int32_t(inflated.size()); }
    // How many package fonts StartInflating handed to worker threads.
    int32_t GetWorkerCount() const { return prefetch.GetStartedCount(); }

private:
    std::shared_ptr<const YMemoryStream> PackageFont(const YString& id);
    void Fallback(YElement* rememberedFace, double factor, double width, double height, YFont& font);

    YMemoryResourceLibrary& package;
    double metricScale;
    std::vector<std::pair<YString, std::shared_ptr<const YMemoryStream>>> inflated;
    ResourcePrefetch prefetch;
};
