#pragma once
// The resources a textured style builds from its definition root at each reading and answers
// its controls from: the main colours, "Resize" and the metric scale, the 50 metrics, the icon
// size and set, the five standard bitmaps, the eight fonts, the ten colours with their state
// alphas, and the text shadow alpha per control type. Icons are decoded on first request from
// the built-in icon table of the current set and emptied at every reading.

#include "gui/ControlKind.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/DrawerStyle.h"
#include "graphics/drawing/StdIcon.h"
#include "graphics/fonts/YFont.h"
#include "styles/StyleBitmaps.h"
#include "styles/StyleFonts.h"
#include "styles/StyleResources.h"
#include "styles/StyleSettings.h"

#include <cstdint>

class YElement;
class YMemoryResourceLibrary;

constexpr int32_t StdBitmapCount = 5;
constexpr int32_t StyleControlTypeCount = ControlKindCount;  // one entry per control kind
// From this icon size on the large icon set is used.
constexpr int32_t LargeIconSetSize = 18;

// The built-in icon tables (StdIconCount entries each, in icon number order), null while the
// program has none registered.
struct StdIconTables {
    const EmbeddedImage* small = nullptr;
    const EmbeddedImage* large = nullptr;
};

class StyleResourceSet {
public:
    // Rebuilds everything from the definition root (which carries the applied settings) and the
    // package's resources, for the display scale and the application's size factor. Fails with
    // the font and bitmap readers' errors (one names a missing font element).
    void Read(YElement& root, YMemoryResourceLibrary& package, double displayScale, double sizeFactor);

    int32_t ScaleX(int32_t length) const noexcept { return ScaleLength(metricScale, length); }
    int32_t ScaleY(int32_t length) const noexcept { return ScaleLength(metricScale, length); }

    // The colour (a number outside the table gives transparent black): unchanged without a
    // control; with one, a named colour's inverted partner when the control's content is
    // inverted, and with the draw state's factor.
    YColor GetColor(StyleColor color, bool forControl, bool inverted, uint8_t drawState) const noexcept;
    YColor AdaptColor(YColor color, bool inverted, uint8_t drawState) const noexcept;
    // Effective main colour 4 with its alpha a made (a * 128 + 128) >> 8.
    YColor GetInactiveOverlayColor() const noexcept;
    // The icon (one of the table, IsStdIcon) of the current set at the icon size, decoded on first
    // request.
    YAlphaMask* GetStdIcon(StdIcon icon, const StdIconTables& tables) noexcept;

    bool invertColors = false;
    bool enableUpperCase = true;
    YColor effectiveMainColors[StyleMainColorCount] = {};
    YColor configuredMainColors[StyleMainColorCount] = {};
    double resize = 1.0;
    double metricScale = 1.0;
    int32_t metrics[StyleMetricCount] = {};
    int32_t iconSize = 13;
    bool largeIcons = false;
    YAlphaMask icons[StdIconCount];
    YBitmap bitmaps[StdBitmapCount];
    YFont fonts[StyleFontCount];
    YColor colors[StyleColorCount] = {};
    StyleStateAlphas stateAlphas;
    uint8_t textShadowAlphas[StyleControlTypeCount] = {};
};
