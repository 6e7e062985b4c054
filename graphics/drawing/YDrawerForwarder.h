#pragma once
// YDrawerForwarder: the base of the drawers that paint through another (YDrawer::targetDrawer).
// Every call goes on to the target: the size, the ten style services (YDrawerStyleForwarder),
// the clip, every drawing operation and the font's line height. A decorator overrides only what
// it changes, through two settings or by overriding the call itself:
// - movesByOrigin: destination positions, rectangles and offset arguments go on moved by the
//   origin offset (the offset drawer sets it; unchanged here). Source positions and rectangles,
//   point arrays and AlignedTextOutDirect's rectangle (already in target coordinates) pass
//   unchanged. A move past either end of the 32-bit range stops at that end.
// - callsBeforeDrawing: while it is set, the BeforeDrawing hook runs before each drawing
//   operation goes on, and may change the target. A decorator sets it while it wants the call,
//   so the many that have no hook pay no call for it.
// Without a target the drawer has size 0 and no clip, draws nothing and answers nothing of the
// style. Rectangles passed by reference go on as copies, so the caller's stay as they were. The
// forwarder catches nothing: the target's operations catch their own failures.
//
//     class Counting : public YDrawerForwarder {
//         Counting(YDrawer* target) : YDrawerForwarder(target) { callsBeforeDrawing = true; }
//         void BeforeDrawing() override { ++operations; }
//     };

#include <cstdint>

#include "graphics/drawing/YDrawer.h"
#include "graphics/drawing/YDrawerStyleForwarder.h"

class YDrawerForwarder : public YDrawerStyleForwarder<YDrawer> {
public:
    YDrawerForwarder() = default;
    explicit YDrawerForwarder(YDrawer* target) { targetDrawer = target; }
    ~YDrawerForwarder() override = default;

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

protected:
    bool movesByOrigin = false;
    bool callsBeforeDrawing = false;

    virtual void BeforeDrawing() {}

    // Where a destination goes on the target.
    YRect Placed(const YRect& r) const
    {
        if (!movesByOrigin)
            return r;
        return MovedRect(r, originOffset.x, originOffset.y);
    }
    YRectD Placed(const YRectD& r) const
    {
        if (!movesByOrigin)
            return r;
        const double dx = originOffset.x, dy = originOffset.y;
        return YRectD{r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy};
    }
    YPoint Placed(const YPoint& p) const
    {
        return movesByOrigin ? YPoint{MovedCoordinate(p.x, originOffset.x), MovedCoordinate(p.y, originOffset.y)} : p;
    }
    YPointD Placed(const YPointD& p) const
    {
        return movesByOrigin ? YPointD{p.x + originOffset.x, p.y + originOffset.y} : p;
    }
    // For a decorator that paints texts exactly where and as its target would: the shared
    // AlignedTextOut moves its rectangle and casts its shadow by the drawer it is called on, so it
    // takes the target's offset and shadow. (An offset drawer, which adds its own, does not.)
    void TakeTextPlacementOf(const YDrawer& target)
    {
        originOffset = target.originOffset;
        textShadowAlpha = target.textShadowAlpha;
    }

private:
    // The target after BeforeDrawing, where it is called: null when there is none.
    YDrawer* DrawingTarget()
    {
        if (callsBeforeDrawing)
            BeforeDrawing();
        return targetDrawer;
    }
};
