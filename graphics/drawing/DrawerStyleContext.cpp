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

YFont* DrawerStyleContext::GetFont(int32_t index) const
{
    if (style == nullptr)
        return nullptr;
    if (index == -1)
        index = control != nullptr ? fontNumber : 0;
    return style->GetFont(index, control, state);
}

YColor DrawerStyleContext::GetColor(int32_t index) const
{
    return style != nullptr ? style->GetColor(index, control, state) : 0;
}

YColor DrawerStyleContext::AdaptColor(YColor color) const
{
    return style != nullptr ? style->AdaptColor(color, control, state) : color;
}

int32_t DrawerStyleContext::GetMetric(int32_t index) const
{
    return style != nullptr ? style->GetMetric(index) : 0;
}

int32_t DrawerStyleContext::ScaleX(int32_t length) const
{
    return style != nullptr ? style->ScaleX(length) : length;
}

int32_t DrawerStyleContext::ScaleY(int32_t length) const
{
    return style != nullptr ? style->ScaleY(length) : length;
}
