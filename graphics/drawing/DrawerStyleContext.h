#pragma once
// DrawerStyleContext: the style context of a drawer that answers the ten style services itself
// (the control drawer, the software drawer): the control being painted (may be null), its draw
// state, the style and the control's own font number, with the shared bodies of the services.
// Whoever knows the control fills the context; the drawer never asks the control anything.
//
// A context without a style answers nothing: null icons, bitmaps and fonts, colour and metric
// 0, colours and lengths unchanged.

#include "graphics/base/DrawingTypes.h"
#include "graphics/drawing/StyleVocabulary.h"
#include "graphics/drawing/StdIcon.h"

#include <cstdint>

class DrawerStyle;
class YAlphaMask;
class YBitmap;
class YControl;
class YFont;

struct DrawerStyleContext {
    YControl* control = nullptr;
    uint8_t state = 0;
    DrawerStyle* style = nullptr;
    StyleFont ownFont = StyleFont::Normal;  // the control's own font, for StyleFont::Own

    YAlphaMask* GetStdIcon(StdIcon icon) const;
    YBitmap* GetStdBitmap(int32_t index) const;
    // StyleFont::Own takes the control's own font, or Normal without a control.
    YFont* GetFont(StyleFont font) const;
    YColor GetColor(StyleColor color) const;
    YColor AdaptColor(YColor color) const;
    int32_t GetMetric(StyleMetric metric) const;
    int32_t ScaleX(int32_t length) const;
    int32_t ScaleY(int32_t length) const;
    uint8_t GetState() const { return state; }
    void SetState(uint8_t s) { state = s; }
};
