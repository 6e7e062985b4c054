#include "graphics/drawing/YDrawer.h"

#include "core/YException.h"
#include <cstdint>
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/fonts/FontFace.h"
#include "graphics/fonts/YFont.h"

void YDrawer::AlphaMaskKeepRect(const YRect& dest, YAlphaMask& mask, const YPoint& maskPosition, YColor color,
                                BlendMode mode)
{
    YRect copy = dest;
    AlphaMask(copy, mask, maskPosition, color, mode);
}

void YDrawer::BitBltKeepRect(const YRect& dest, YBitmap& source, const YPoint& sourcePosition, uint8_t alpha,
                             BlendMode mode)
{
    YRect copy = dest;
    BitBlt(copy, source, sourcePosition, alpha, mode);
}

int32_t YDrawer::GetFontLineHeight(YFont& font)
{
    return font.face != nullptr ? font.face->lineHeight : -1;
}

int32_t YDrawer::AlignedTextOut(YFont& font, const YRect& rect, const YString& text, TextLayout layoutFlags,
                                YColor color, BlendMode mode)
{
    try {
        if (ColorAlpha(color) == 0)
            return 0;
        const int32_t lineHeight = GetFontLineHeight(font);
        if (lineHeight < 0)
            return 0;
        const YRect moved = MovedRect(rect, originOffset.x, originOffset.y);
        const uint32_t shadowAlpha = ((uint32_t(ColorAlpha(color)) + 1) * textShadowAlpha) >> 8;
        if (lineHeight > 10 && shadowAlpha != 0) {
            const YRect shadow = MovedRect(moved, 1, 1);
            const YColor shadowColor = ((color ^ 0xFFFFFFu) & 0xFFFFFFu) | (shadowAlpha << 24);
            AlignedTextOutDirect(font, shadow, text, layoutFlags, shadowColor, mode);
        }
        return AlignedTextOutDirect(font, moved, text, layoutFlags, color, mode);
    } catch (const YException&) {
        // A drawing failure draws nothing more; the caller goes on.
        return 0;
    } catch (...) {
        ReportSystemException(YString("YDrawer::AlignedTextOut"));
        return 0;
    }
}

namespace {

// The placement shared by the fitted operations; false when there is nothing to draw.
bool PlaceFitted(const YRect& dest, const YRect& source, FitPlacement placement, YFitSize size, YRect& target)
{
    int64_t cw, ch;
    if (size.w < 0) {
        cw = int64_t(source.x1) - source.x0;
        ch = int64_t(source.y1) - source.y0;
    } else {
        cw = int64_t(size.w) - 1;
        ch = int64_t(size.h) - 1;
    }
    if (cw <= 0 || ch <= 0)
        return false;
    const int64_t dw = int64_t(dest.x1) - dest.x0;
    const int64_t dh = int64_t(dest.y1) - dest.y0;
    if (dest.x0 >= dest.x1 || dh <= 0)
        return false;
    // Shrunk keeping the ratio, never enlarged.
    if (dw < cw || dh < ch) {
        if (dh * cw < ch * dw) {
            cw = cw * dh / ch;
            ch = dh;
        } else {
            ch = ch * dw / cw;
            cw = dw;
        }
    }
    int64_t x = dest.x0;
    if (Has(placement, FitPlacement::FullWidth))
        cw = dw;
    else if (Has(placement, FitPlacement::Left))
        x = dest.x0;
    else if (Has(placement, FitPlacement::Right))
        x = dest.x1 - cw;
    else
        x = dest.x0 + (dw - cw + 1) / 2;
    int64_t y = dest.y0;
    if (Has(placement, FitPlacement::FullHeight))
        ch = dh;
    else if (Has(placement, FitPlacement::Top))
        y = dest.y0;
    else if (Has(placement, FitPlacement::Bottom))
        y = dest.y1 - ch;
    else
        y = dest.y0 + (dh - ch + 1) / 2;
    target = YRect{int32_t(x), int32_t(y), int32_t(x + cw), int32_t(y + ch)};
    return true;
}

bool KeepsSourceSize(const YRect& target, const YRect& source)
{
    return int64_t(target.x1) - target.x0 == int64_t(source.x1) - source.x0 &&
           int64_t(target.y1) - target.y0 == int64_t(source.y1) - source.y0;
}

}  // namespace

YRect YDrawer::DrawBitmapFitted(const YRect& dest, YBitmap& bitmap, const YRect& source, FitPlacement placement,
                                uint8_t alpha, BlendMode mode, YFitSize size)
{
    YRect target;
    if (!PlaceFitted(dest, source, placement, size, target))
        return NoRect;
    if (KeepsSourceSize(target, source))
        BitBltKeepRect(target, bitmap, YPoint{source.x0, source.y0}, alpha, mode);
    else
        StretchBlt(target, bitmap, source, alpha, mode);
    return target;
}

YRect YDrawer::DrawAlphaMaskFitted(const YRect& dest, YAlphaMask& mask, const YRect& source, FitPlacement placement,
                                   YColor color, BlendMode mode, YFitSize size)
{
    YRect target;
    if (!PlaceFitted(dest, source, placement, size, target))
        return NoRect;
    if (KeepsSourceSize(target, source))
        AlphaMaskKeepRect(target, mask, YPoint{source.x0, source.y0}, color, mode);
    else
        StretchBlt(target, *mask.GetColoredBitmap(color), source, 255, mode);
    return target;
}
