/*
 * Forwards each service to the style, adding the stored control and draw state where the style's
 * operation takes them; metrics and scaling take neither. The null test on `style` in each method
 * is what lets a drawer work before a style is set.
 */
#include "graphics/drawing/DrawerStyleContext.h"

#include "graphics/drawing/DrawerStyle.h"

YAlphaMask* DrawerStyleContext::GetStdIcon(StdIcon icon) const
{
    return style != nullptr ? style->GetStdIcon(icon, control, state) : nullptr;
}

YBitmap* DrawerStyleContext::GetStdBitmap(int32_t index) const
{
    return style != nullptr ? style->GetStdBitmap(index, control, state) : nullptr;
}

YFont* DrawerStyleContext::GetFont(StyleFont font) const
{
    if (style == nullptr)
        return nullptr;
    // Own is replaced before the style sees it. Without a control `ownFont` is ignored, even if it
    // was set.
    if (font == StyleFont::Own)
        font = control != nullptr ? ownFont : StyleFont::Normal;
    return style->GetFont(font, control, state);
}

YColor DrawerStyleContext::GetColor(StyleColor color) const
{
    return style != nullptr ? style->GetColor(color, control, state) : 0;
}

YColor DrawerStyleContext::AdaptColor(YColor color) const
{
    return style != nullptr ? style->AdaptColor(color, control, state) : color;
}

int32_t DrawerStyleContext::GetMetric(StyleMetric metric) const
{
    return style != nullptr ? style->GetMetric(metric) : 0;
}

int32_t DrawerStyleContext::ScaleX(int32_t length) const
{
    return style != nullptr ? style->ScaleX(length) : length;
}

int32_t DrawerStyleContext::ScaleY(int32_t length) const
{
    return style != nullptr ? style->ScaleY(length) : length;
}
