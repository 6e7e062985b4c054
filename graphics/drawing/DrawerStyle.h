#pragma once
// DrawerStyle: the style operations that drawers call, the part of a style that drawing needs.
// The window system's style derives from it and the control core's from that one, so these
// are the style's own operations and nothing forwards. Controls pass as YControl*, which this
// layer only hands on. Returned icons, bitmaps and fonts stay owned by the style.
//
// The operations that have a default answer here give the base style's answer: the style
// itself, no cover colour, the colour unchanged, full shadow alpha, lengths unchanged.

#include "graphics/base/DrawingTypes.h"
#include "graphics/drawing/StyleVocabulary.h"
#include "graphics/drawing/StdIcon.h"

#include <cstdint>

class YAlphaMask;
class YBitmap;
class YControl;
class YFont;

class DrawerStyle {
public:
    virtual ~DrawerStyle() = default;

    // The style to draw with for the window's display scale.
    virtual DrawerStyle* GetScaledStyle(YControl* window);
    virtual YAlphaMask* GetStdIcon(StdIcon icon, YControl* control, uint8_t state) = 0;
    virtual YBitmap* GetStdBitmap(int32_t index, YControl* control, uint8_t state) = 0;
    // Sets the font's upper-case flag from its own setting and the control before returning it.
    virtual YFont* GetFont(StyleFont font, YControl* control, uint8_t state) = 0;
    virtual YColor GetColor(StyleColor color, YControl* control, uint8_t state) = 0;
    // The colour laid over an inactive window; alpha 0 lays nothing.
    virtual YColor GetInactiveOverlayColor(YControl* window);
    virtual YColor AdaptColor(YColor color, YControl* control, uint8_t state);
    virtual int32_t GetMetric(StyleMetric metric) = 0;
    virtual uint8_t GetTextShadowAlpha(YControl* control);
    virtual int32_t ScaleX(int32_t length);
    virtual int32_t ScaleY(int32_t length);
};

// The styles' scale rule: the length unchanged when |scale - 1| < 0.01, else scale × length
// rounded to the nearest integer, halves to even, saturated to int32 (0 for not a number).
int32_t ScaleLength(double scale, int32_t length) noexcept;
