#include "graphics/drawing/YDrawerOffset.h"

#include <algorithm>
#include <cstdint>

namespace {

int32_t Add(int32_t v, int64_t d)
{
    return int32_t(std::clamp<int64_t>(int64_t(v) + d, INT32_MIN, INT32_MAX));
}

}  // namespace

YRect YDrawerOffset::Move(const YRect& r) const
{
    return YRect{Add(r.x0, originOffset.x), Add(r.y0, originOffset.y), Add(r.x1, originOffset.x),
                 Add(r.y1, originOffset.y)};
}

YPoint YDrawerOffset::Move(const YPoint& p) const
{
    return YPoint{Add(p.x, originOffset.x), Add(p.y, originOffset.y)};
}

YPointD YDrawerOffset::Move(const YPointD& p) const
{
    return YPointD{p.x + originOffset.x, p.y + originOffset.y};
}

int32_t YDrawerOffset::GetWidth()
{
    if (sizeOverrideWidth != 0)
        return sizeOverrideWidth;
    return targetDrawer != nullptr ? Add(targetDrawer->GetWidth(), -int64_t(originOffset.x)) : 0;
}

int32_t YDrawerOffset::GetHeight()
{
    if (sizeOverrideHeight != 0)
        return sizeOverrideHeight;
    return targetDrawer != nullptr ? Add(targetDrawer->GetHeight(), -int64_t(originOffset.y)) : 0;
}

YRect YDrawerOffset::GetClip()
{
    if (targetDrawer == nullptr)
        return NoRect;
    const YRect c = targetDrawer->GetClip();
    return YRect{Add(c.x0, -int64_t(originOffset.x)), Add(c.y0, -int64_t(originOffset.y)),
                 Add(c.x1, -int64_t(originOffset.x)), Add(c.y1, -int64_t(originOffset.y))};
}

void YDrawerOffset::SetClip(const YRect& rect)
{
    if (targetDrawer != nullptr)
        targetDrawer->SetClip(Move(rect));
}

void YDrawerOffset::PatBlt(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha, BlendMode mode)
{
    if (targetDrawer != nullptr)
        targetDrawer->PatBlt(Move(dest), source, sourceRect, alpha, mode);
}

void YDrawerOffset::BitBlt(YRect& dest, YBitmap& source, const YPoint& sourcePosition, uint8_t alpha, BlendMode mode)
{
    if (targetDrawer == nullptr)
        return;
    YRect moved = Move(dest);
    targetDrawer->BitBlt(moved, source, sourcePosition, alpha, mode);
}

void YDrawerOffset::AlphaMask(YRect& dest, YAlphaMask& mask, const YPoint& maskPosition, YColor color, BlendMode mode)
{
    if (targetDrawer == nullptr)
        return;
    YRect moved = Move(dest);
    targetDrawer->AlphaMask(moved, mask, maskPosition, color, mode);
}

void YDrawerOffset::StretchBlt(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                               BlendMode mode)
{
    if (targetDrawer != nullptr)
        targetDrawer->StretchBlt(Move(dest), source, sourceRect, alpha, mode);
}

void YDrawerOffset::StretchBlt(const YRectD& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                               BlendMode mode)
{
    if (targetDrawer == nullptr)
        return;
    const double dx = originOffset.x, dy = originOffset.y;
    targetDrawer->StretchBlt(YRectD{dest.x0 + dx, dest.y0 + dy, dest.x1 + dx, dest.y1 + dy}, source, sourceRect, alpha,
                             mode);
}

void YDrawerOffset::StretchBltH(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                                BlendMode mode)
{
    if (targetDrawer != nullptr)
        targetDrawer->StretchBltH(Move(dest), source, sourceRect, alpha, mode);
}

void YDrawerOffset::StretchBltV(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                                BlendMode mode)
{
    if (targetDrawer != nullptr)
        targetDrawer->StretchBltV(Move(dest), source, sourceRect, alpha, mode);
}

void YDrawerOffset::RotatedBlt(const YRect& dest, YBitmap& source, const YRect& sourceRect, float angle, uint8_t alpha,
                               BlendMode mode)
{
    if (targetDrawer != nullptr)
        targetDrawer->RotatedBlt(Move(dest), source, sourceRect, angle, alpha, mode);
}

void YDrawerOffset::StretchBltArc(const YRect& dest, YBitmap& source, const YRect& sourceRect, double angle1,
                                  double angle2, uint8_t alpha, BlendMode mode)
{
    if (targetDrawer != nullptr)
        targetDrawer->StretchBltArc(Move(dest), source, sourceRect, angle1, angle2, alpha, mode);
}

int32_t YDrawerOffset::AlignedTextOutDirect(YFont& font, const YRect& rect, const YString& text, TextLayout layoutFlags,
                                            YColor color, BlendMode mode)
{
    return targetDrawer != nullptr ? targetDrawer->AlignedTextOutDirect(font, rect, text, layoutFlags, color, mode) : 0;
}

void YDrawerOffset::LineTo(const YPoint& point, const YPen& pen)
{
    if (targetDrawer != nullptr)
        targetDrawer->LineTo(Move(point), pen);
}

void YDrawerOffset::Line(const YPoint& from, const YPoint& to, const YPen& pen)
{
    if (targetDrawer != nullptr)
        targetDrawer->Line(Move(from), Move(to), pen);
}

void YDrawerOffset::LineToF(const YPointD& point, const YPen& pen)
{
    if (targetDrawer != nullptr)
        targetDrawer->LineToF(Move(point), pen);
}

void YDrawerOffset::Line(const YPointD& from, const YPointD& to, const YPen& pen)
{
    if (targetDrawer != nullptr)
        targetDrawer->Line(Move(from), Move(to), pen);
}

void YDrawerOffset::EndLineTo()
{
    if (targetDrawer != nullptr)
        targetDrawer->EndLineTo();
}

void YDrawerOffset::Rectangle(YRect& rect, YColor color, BlendMode mode)
{
    if (targetDrawer == nullptr)
        return;
    YRect moved = Move(rect);
    targetDrawer->Rectangle(moved, color, mode);
}

void YDrawerOffset::FillRectangle(YRect& rect, YColor color, BlendMode mode)
{
    if (targetDrawer == nullptr)
        return;
    YRect moved = Move(rect);
    targetDrawer->FillRectangle(moved, color, mode);
}

void YDrawerOffset::FillRectangleGradient(const YRect& rect, YColor from, YColor to, int32_t direction, BlendMode mode)
{
    if (targetDrawer != nullptr)
        targetDrawer->FillRectangleGradient(Move(rect), from, to, direction, mode);
}

void YDrawerOffset::RoundRectangle(const YRect& rect, int32_t radius, YColor color, BlendMode mode)
{
    if (targetDrawer != nullptr)
        targetDrawer->RoundRectangle(Move(rect), radius, color, mode);
}

void YDrawerOffset::FillRoundRectangle(YRect& rect, int32_t radius, YColor color, BlendMode mode)
{
    if (targetDrawer == nullptr)
        return;
    YRect moved = Move(rect);
    targetDrawer->FillRoundRectangle(moved, radius, color, mode);
}

void YDrawerOffset::Circle(const YPoint& centre, int32_t radius, YColor color, BlendMode mode)
{
    if (targetDrawer != nullptr)
        targetDrawer->Circle(Move(centre), radius, color, mode);
}

void YDrawerOffset::FillCircle(const YPoint& centre, int32_t radius, YColor color, BlendMode mode)
{
    if (targetDrawer != nullptr)
        targetDrawer->FillCircle(Move(centre), radius, color, mode);
}

void YDrawerOffset::FillTriangle(const YPoint& a, const YPoint& b, const YPoint& c, YColor color, BlendMode mode)
{
    if (targetDrawer != nullptr)
        targetDrawer->FillTriangle(Move(a), Move(b), Move(c), color, mode);
}

void YDrawerOffset::PolyLine(YPointArray& points, const YPen& pen, const YPoint& offset)
{
    if (targetDrawer != nullptr)
        targetDrawer->PolyLine(points, pen, Move(offset));
}

void YDrawerOffset::PolyLineF(YPointDArray& points, const YPen& pen, const YPoint& offset)
{
    if (targetDrawer != nullptr)
        targetDrawer->PolyLineF(points, pen, Move(offset));
}

void YDrawerOffset::FillPolygon(YPointArray& points, YColor color, BlendMode mode, const YPoint& offset)
{
    if (targetDrawer != nullptr)
        targetDrawer->FillPolygon(points, color, mode, Move(offset));
}

void YDrawerOffset::FillPolygon(YPointDArray& points, YColor color, BlendMode mode, const YPoint& offset)
{
    if (targetDrawer != nullptr)
        targetDrawer->FillPolygon(points, color, mode, Move(offset));
}

void YDrawerOffset::PaintHorizontalPolyLine(YPointDArray& points, const YPen& pen, const YPoint& offset)
{
    if (targetDrawer != nullptr)
        targetDrawer->PaintHorizontalPolyLine(points, pen, Move(offset));
}

void YDrawerOffset::PaintHorizontalGraph(YPointDArray& points, int32_t baselineY, const GraphColorSource& colors,
                                         BlendMode mode, const YPoint& offset)
{
    if (targetDrawer != nullptr)
        targetDrawer->PaintHorizontalGraph(points, baselineY, colors, mode, Move(offset));
}

void YDrawerOffset::PaintHorizontalIntervalGraph(YPointDArray& upper, YPointDArray& lower, YColor color, BlendMode mode,
                                                 const YPoint& offset)
{
    if (targetDrawer != nullptr)
        targetDrawer->PaintHorizontalIntervalGraph(upper, lower, color, mode, Move(offset));
}

void YDrawerOffset::SetPixel(const YPoint& point, YColor color)
{
    if (targetDrawer != nullptr)
        targetDrawer->SetPixel(Move(point), color);
}

int32_t YDrawerOffset::GetFontLineHeight(YFont& font)
{
    return targetDrawer != nullptr ? targetDrawer->GetFontLineHeight(font) : YDrawer::GetFontLineHeight(font);
}
