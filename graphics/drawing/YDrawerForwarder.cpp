#include "graphics/drawing/YDrawerForwarder.h"

int32_t YDrawerForwarder::GetWidth()
{
    return targetDrawer != nullptr ? targetDrawer->GetWidth() : 0;
}

int32_t YDrawerForwarder::GetHeight()
{
    return targetDrawer != nullptr ? targetDrawer->GetHeight() : 0;
}

YRect YDrawerForwarder::GetClip()
{
    return targetDrawer != nullptr ? targetDrawer->GetClip() : NoRect;
}

void YDrawerForwarder::SetClip(const YRect& rect)
{
    if (targetDrawer != nullptr)
        targetDrawer->SetClip(Placed(rect));
}

void YDrawerForwarder::PatBlt(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                              BlendMode mode)
{
    if (YDrawer* target = DrawingTarget())
        target->PatBlt(Placed(dest), source, sourceRect, alpha, mode);
}

void YDrawerForwarder::BitBlt(YRect& dest, YBitmap& source, const YPoint& sourcePosition, uint8_t alpha, BlendMode mode)
{
    if (YDrawer* target = DrawingTarget()) {
        YRect placed = Placed(dest);
        target->BitBlt(placed, source, sourcePosition, alpha, mode);
    }
}

void YDrawerForwarder::AlphaMask(YRect& dest, YAlphaMask& mask, const YPoint& maskPosition, YColor color,
                                 BlendMode mode)
{
    if (YDrawer* target = DrawingTarget()) {
        YRect placed = Placed(dest);
        target->AlphaMask(placed, mask, maskPosition, color, mode);
    }
}

void YDrawerForwarder::StretchBlt(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                                  BlendMode mode)
{
    if (YDrawer* target = DrawingTarget())
        target->StretchBlt(Placed(dest), source, sourceRect, alpha, mode);
}

void YDrawerForwarder::StretchBlt(const YRectD& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                                  BlendMode mode)
{
    if (YDrawer* target = DrawingTarget())
        target->StretchBlt(Placed(dest), source, sourceRect, alpha, mode);
}

void YDrawerForwarder::StretchBltH(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                                   BlendMode mode)
{
    if (YDrawer* target = DrawingTarget())
        target->StretchBltH(Placed(dest), source, sourceRect, alpha, mode);
}

void YDrawerForwarder::StretchBltV(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                                   BlendMode mode)
{
    if (YDrawer* target = DrawingTarget())
        target->StretchBltV(Placed(dest), source, sourceRect, alpha, mode);
}

void YDrawerForwarder::RotatedBlt(const YRect& dest, YBitmap& source, const YRect& sourceRect, float angle,
                                  uint8_t alpha, BlendMode mode)
{
    if (YDrawer* target = DrawingTarget())
        target->RotatedBlt(Placed(dest), source, sourceRect, angle, alpha, mode);
}

void YDrawerForwarder::StretchBltArc(const YRect& dest, YBitmap& source, const YRect& sourceRect, double angle1,
                                     double angle2, uint8_t alpha, BlendMode mode)
{
    if (YDrawer* target = DrawingTarget())
        target->StretchBltArc(Placed(dest), source, sourceRect, angle1, angle2, alpha, mode);
}

int32_t YDrawerForwarder::AlignedTextOutDirect(YFont& font, const YRect& rect, const YString& text,
                                               TextLayout layoutFlags, YColor color, BlendMode mode)
{
    YDrawer* target = DrawingTarget();
    return target != nullptr ? target->AlignedTextOutDirect(font, rect, text, layoutFlags, color, mode) : 0;
}

void YDrawerForwarder::LineTo(const YPoint& point, const YPen& pen)
{
    if (YDrawer* target = DrawingTarget())
        target->LineTo(Placed(point), pen);
}

void YDrawerForwarder::Line(const YPoint& from, const YPoint& to, const YPen& pen)
{
    if (YDrawer* target = DrawingTarget())
        target->Line(Placed(from), Placed(to), pen);
}

void YDrawerForwarder::LineToF(const YPointD& point, const YPen& pen)
{
    if (YDrawer* target = DrawingTarget())
        target->LineToF(Placed(point), pen);
}

void YDrawerForwarder::Line(const YPointD& from, const YPointD& to, const YPen& pen)
{
    if (YDrawer* target = DrawingTarget())
        target->Line(Placed(from), Placed(to), pen);
}

void YDrawerForwarder::EndLineTo()
{
    if (YDrawer* target = DrawingTarget())
        target->EndLineTo();
}

void YDrawerForwarder::Rectangle(YRect& rect, YColor color, BlendMode mode)
{
    if (YDrawer* target = DrawingTarget()) {
        YRect placed = Placed(rect);
        target->Rectangle(placed, color, mode);
    }
}

void YDrawerForwarder::FillRectangle(YRect& rect, YColor color, BlendMode mode)
{
    if (YDrawer* target = DrawingTarget()) {
        YRect placed = Placed(rect);
        target->FillRectangle(placed, color, mode);
    }
}

void YDrawerForwarder::FillRectangleGradient(const YRect& rect, YColor from, YColor to, int32_t direction,
                                             BlendMode mode)
{
    if (YDrawer* target = DrawingTarget())
        target->FillRectangleGradient(Placed(rect), from, to, direction, mode);
}

void YDrawerForwarder::RoundRectangle(const YRect& rect, int32_t radius, YColor color, BlendMode mode)
{
    if (YDrawer* target = DrawingTarget())
        target->RoundRectangle(Placed(rect), radius, color, mode);
}

void YDrawerForwarder::FillRoundRectangle(YRect& rect, int32_t radius, YColor color, BlendMode mode)
{
    if (YDrawer* target = DrawingTarget()) {
        YRect placed = Placed(rect);
        target->FillRoundRectangle(placed, radius, color, mode);
    }
}

void YDrawerForwarder::Circle(const YPoint& centre, int32_t radius, YColor color, BlendMode mode)
{
    if (YDrawer* target = DrawingTarget())
        target->Circle(Placed(centre), radius, color, mode);
}

void YDrawerForwarder::FillCircle(const YPoint& centre, int32_t radius, YColor color, BlendMode mode)
{
    if (YDrawer* target = DrawingTarget())
        target->FillCircle(Placed(centre), radius, color, mode);
}

void YDrawerForwarder::FillTriangle(const YPoint& a, const YPoint& b, const YPoint& c, YColor color, BlendMode mode)
{
    if (YDrawer* target = DrawingTarget())
        target->FillTriangle(Placed(a), Placed(b), Placed(c), color, mode);
}

void YDrawerForwarder::PolyLine(YPointArray& points, const YPen& pen, const YPoint& offset)
{
    if (YDrawer* target = DrawingTarget())
        target->PolyLine(points, pen, Placed(offset));
}

void YDrawerForwarder::PolyLineF(YPointDArray& points, const YPen& pen, const YPoint& offset)
{
    if (YDrawer* target = DrawingTarget())
        target->PolyLineF(points, pen, Placed(offset));
}

void YDrawerForwarder::FillPolygon(YPointArray& points, YColor color, BlendMode mode, const YPoint& offset)
{
    if (YDrawer* target = DrawingTarget())
        target->FillPolygon(points, color, mode, Placed(offset));
}

void YDrawerForwarder::FillPolygon(YPointDArray& points, YColor color, BlendMode mode, const YPoint& offset)
{
    if (YDrawer* target = DrawingTarget())
        target->FillPolygon(points, color, mode, Placed(offset));
}

void YDrawerForwarder::PaintHorizontalPolyLine(YPointDArray& points, const YPen& pen, const YPoint& offset)
{
    if (YDrawer* target = DrawingTarget())
        target->PaintHorizontalPolyLine(points, pen, Placed(offset));
}

void YDrawerForwarder::PaintHorizontalGraph(YPointDArray& points, int32_t baselineY, const GraphColorSource& colors,
                                            BlendMode mode, const YPoint& offset)
{
    if (YDrawer* target = DrawingTarget())
        target->PaintHorizontalGraph(points, baselineY, colors, mode, Placed(offset));
}

void YDrawerForwarder::PaintHorizontalIntervalGraph(YPointDArray& upper, YPointDArray& lower, YColor color,
                                                    BlendMode mode, const YPoint& offset)
{
    if (YDrawer* target = DrawingTarget())
        target->PaintHorizontalIntervalGraph(upper, lower, color, mode, Placed(offset));
}

void YDrawerForwarder::SetPixel(const YPoint& point, YColor color)
{
    if (YDrawer* target = DrawingTarget())
        target->SetPixel(Placed(point), color);
}

int32_t YDrawerForwarder::GetFontLineHeight(YFont& font)
{
    return targetDrawer != nullptr ? targetDrawer->GetFontLineHeight(font) : YDrawer::GetFontLineHeight(font);
}
