/*
 * Answers size, clip and style queries for the drawer and turns fractional stretch rectangles into
 * whole-pixel ones. Size and clip calls ask DrawTarget first, so an unusable bitmap reports size 0
 * and NoRect and ignores a new clip. Style calls go straight to context and need no bitmap.
 */
#include "graphics/software/YDrawerToYBitmap.h"

#include "graphics/bitmaps/YBitmap.h"
#include "graphics/software/SoftwareGuard.h"

#include <cmath>

YBitmap* YDrawerToYBitmap::DrawTarget() const noexcept
{
    // The null test must come first, since the other two read the bitmap.
    if (bitmap == nullptr || bitmap->paletted != 0 || !bitmap->HasPixels())
        return nullptr;
    return bitmap;
}

bool YDrawerToYBitmap::PrepareBitmap(const YBitmap& source) noexcept
{
    return source.width > 0 && source.height > 0;
}

int32_t YDrawerToYBitmap::GetWidth()
{
    return DrawTarget() != nullptr ? bitmap->width : 0;
}

int32_t YDrawerToYBitmap::GetHeight()
{
    return DrawTarget() != nullptr ? bitmap->height : 0;
}

YAlphaMask* YDrawerToYBitmap::GetStdIcon(StdIcon icon)
{
    return context.GetStdIcon(icon);
}

YBitmap* YDrawerToYBitmap::GetStdBitmap(int32_t index)
{
    return context.GetStdBitmap(index);
}

YFont* YDrawerToYBitmap::GetFont(StyleFont font)
{
    return context.GetFont(font);
}

YColor YDrawerToYBitmap::GetColor(StyleColor color)
{
    return context.GetColor(color);
}

YColor YDrawerToYBitmap::AdaptColor(YColor color)
{
    return context.AdaptColor(color);
}

int32_t YDrawerToYBitmap::GetMetric(StyleMetric metric)
{
    return context.GetMetric(metric);
}

int32_t YDrawerToYBitmap::ScaleX(int32_t length)
{
    return context.ScaleX(length);
}

int32_t YDrawerToYBitmap::ScaleY(int32_t length)
{
    return context.ScaleY(length);
}

uint8_t YDrawerToYBitmap::GetState()
{
    return context.GetState();
}

void YDrawerToYBitmap::SetState(uint8_t state)
{
    context.SetState(state);
}

YRect YDrawerToYBitmap::GetClip()
{
    return DrawTarget() != nullptr ? bitmap->clip : NoRect;
}

void YDrawerToYBitmap::SetClip(const YRect& rect)
{
    if (DrawTarget() != nullptr)
        bitmap->SetClipRect(rect);
}

namespace {

// Rounds half to even into int32; not a number, infinities and values outside the 32-bit range
// become 0.
int32_t RoundCoordinate(double v) noexcept
{
    // Ties go to even under the default floating-point rounding mode: 2.5 becomes 2 and 3.5
    // becomes 4.
    const double r = std::nearbyint(v);
    // Written as a negated range test so that NaN, which fails both comparisons, is caught too. It
    // checks the rounded value: 2147483647.4 still fits, 2147483647.5 becomes 0.
    if (!(r >= double(INT32_MIN) && r <= double(INT32_MAX)))
        return 0;
    return int32_t(r);
}

}  // namespace

void YDrawerToYBitmap::StretchBlt(const YRectD& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                                  BlendMode mode)
{
    const YRect rounded{RoundCoordinate(dest.x0), RoundCoordinate(dest.y0), RoundCoordinate(dest.x1),
                        RoundCoordinate(dest.y1)};
    // The argument is a YRect, so this selects the integer overload and does not call itself.
    StretchBlt(rounded, source, sourceRect, alpha, mode);
}
