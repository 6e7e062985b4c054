#pragma once
// The offset drawers: a control paints in its own coordinates on a drawer that covers its whole
// window. Every position, rectangle and offset argument is moved by the origin offset (on the
// drawer's own copy, never the caller's) and passed to the target drawer; source positions and
// source rectangles are not moved. The size is the size override where it is not 0, else the
// target's size less the offset. AlignedTextOutDirect passes its rectangle unmoved (the shared
// AlignedTextOut has moved it already). The offset drawer catches nothing: the target's
// operations catch their own failures.
//
// YDrawerOffset passes the style services to its target (YDrawerStyleForwarder); YControlDrawer answers them from its
// own style context, so the control being painted gets its own fonts, colours and state
// factors while the pixels go to the window's drawer. A YControlDrawer without a target (lent
// for measuring) answers only the style services; its drawing operations do nothing.
//
//     YControlDrawer drawer(&windowDrawer, YPoint{control.x, control.y}, context);
//     drawer.sizeOverrideWidth = control.width;

#include "graphics/drawing/DrawerStyleContext.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/drawing/YDrawerStyleForwarder.h"

class YDrawerOffset : public YDrawerStyleForwarder<YDrawer> {
public:
    YDrawerOffset() = default;
    YDrawerOffset(YDrawer* target, YPoint offset)
    {
        targetDrawer = target;
        originOffset = offset;
    }
    ~YDrawerOffset() override = default;

    int32_t GetWidth() override;
    int32_t GetHeight() override;
    YRect GetClip() override;
    void SetClip(const YRect& rect) override;
    void PatBlt(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha, BlendMode mode) override;
    void BitBlt(YRect& dest, YBitmap& source, const YPoint& sourcePosition, uint8_t alpha, BlendMode mode) override;
    void AlphaMask(YRect& dest, YAlphaMask& mask, const YPoint& maskPosition, YColor color, BlendMode mode) override;
    void StretchBlt(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                    BlendMode mode) override;
    void StretchBlt(const YRectD& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                    BlendMode mode) override;
    void StretchBltH(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                     BlendMode mode) override;
    void StretchBltV(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                     BlendMode mode) override;
    void RotatedBlt(const YRect& dest, YBitmap& source, const YRect& sourceRect, float angle, uint8_t alpha,
                    BlendMode mode) override;
    void StretchBltArc(const YRect& dest, YBitmap& source, const YRect& sourceRect, double angle1, double angle2,
                       uint8_t alpha, BlendMode mode) override;
    int32_t AlignedTextOutDirect(YFont& font, const YRect& rect, const YString& text, TextLayout layoutFlags,
                                 YColor color, BlendMode mode) override;
    void LineTo(const YPoint& point, const YPen& pen) override;
    void Line(const YPoint& from, const YPoint& to, const YPen& pen) override;
    void LineToF(const YPointD& point, const YPen& pen) override;
    void Line(const YPointD& from, const YPointD& to, const YPen& pen) override;
    void EndLineTo() override;
    void Rectangle(YRect& rect, YColor color, BlendMode mode) override;
    void FillRectangle(YRect& rect, YColor color, BlendMode mode) override;
    void FillRectangleGradient(const YRect& rect, YColor from, YColor to, int32_t direction, BlendMode mode) override;
    void RoundRectangle(const YRect& rect, int32_t radius, YColor color, BlendMode mode) override;
    void FillRoundRectangle(YRect& rect, int32_t radius, YColor color, BlendMode mode) override;
    void Circle(const YPoint& centre, int32_t radius, YColor color, BlendMode mode) override;
    void FillCircle(const YPoint& centre, int32_t radius, YColor color, BlendMode mode) override;
    void FillTriangle(const YPoint& a, const YPoint& b, const YPoint& c, YColor color, BlendMode mode) override;
    void PolyLine(YPointArray& points, const YPen& pen, const YPoint& offset) override;
    void PolyLineF(YPointDArray& points, const YPen& pen, const YPoint& offset) override;
    void FillPolygon(YPointArray& points, YColor color, BlendMode mode, const YPoint& offset) override;
    void FillPolygon(YPointDArray& points, YColor color, BlendMode mode, const YPoint& offset) override;
    void PaintHorizontalPolyLine(YPointDArray& points, const YPen& pen, const YPoint& offset) override;
    void PaintHorizontalGraph(YPointDArray& points, int32_t baselineY, const GraphColorSource& colors, BlendMode mode,
                              const YPoint& offset) override;
    void PaintHorizontalIntervalGraph(YPointDArray& upper, YPointDArray& lower, YColor color, BlendMode mode,
                                      const YPoint& offset) override;
    void SetPixel(const YPoint& point, YColor color) override;
    int32_t GetFontLineHeight(YFont& font) override;

private:
    YRect Move(const YRect& rect) const;
    YPoint Move(const YPoint& point) const;
    YPointD Move(const YPointD& point) const;
};

class YControlDrawer : public YDrawerOffset {
public:
    DrawerStyleContext context;

    YControlDrawer() = default;
    YControlDrawer(YDrawer* target, YPoint offset, const DrawerStyleContext& styleContext)
        : YDrawerOffset(target, offset), context(styleContext)
    {
    }

    YAlphaMask* GetStdIcon(StdIcon icon) override { return context.GetStdIcon(icon); }
    YBitmap* GetStdBitmap(int32_t index) override { return context.GetStdBitmap(index); }
    YFont* GetFont(StyleFont font) override { return context.GetFont(font); }
    YColor GetColor(StyleColor color) override { return context.GetColor(color); }
    YColor AdaptColor(YColor color) override { return context.AdaptColor(color); }
    int32_t GetMetric(StyleMetric metric) override { return context.GetMetric(metric); }
    int32_t ScaleX(int32_t length) override { return context.ScaleX(length); }
    int32_t ScaleY(int32_t length) override { return context.ScaleY(length); }
    uint8_t GetState() override { return context.GetState(); }
    void SetState(uint8_t state) override { context.SetState(state); }
};
