#pragma once
// YDrawerForwarder: the base of the drawers that paint through another (YDrawer::targetDrawer).
// Every call goes on to the target: the size, the ten style services (YDrawerStyleForwarder),
// the clip, every drawing operation and the font's line height. A decorator overrides only what
// it changes, through two hooks or by overriding the call itself:
// - Placed: where a destination position, rectangle or offset argument goes on the target
//   (unchanged here; the offset drawer moves it). Source positions and rectangles, point arrays
//   and AlignedTextOutDirect's rectangle (already in target coordinates) pass unchanged.
// - BeforeDrawing: runs before each drawing operation goes on, and may change the target.
// Without a target the drawer has size 0 and no clip, draws nothing and answers nothing of the
// style. Rectangles passed by reference go on as copies, so the caller's stay as they were. The
// forwarder catches nothing: the target's operations catch their own failures.
//
//     class Counting : public YDrawerForwarder {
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
    virtual YRect Placed(const YRect& rect) const { return rect; }
    virtual YRectD Placed(const YRectD& rect) const { return rect; }
    virtual YPoint Placed(const YPoint& point) const { return point; }
    virtual YPointD Placed(const YPointD& point) const { return point; }
    virtual void BeforeDrawing() {}
    // For a decorator that paints texts exactly where and as its target would: the shared
    // AlignedTextOut moves its rectangle and casts its shadow by the drawer it is called on, so it
    // takes the target's offset and shadow. (An offset drawer, which adds its own, does not.)
    void TakeTextPlacementOf(const YDrawer& target)
    {
        originOffset = target.originOffset;
        textShadowAlpha = target.textShadowAlpha;
    }

private:
    // The target after BeforeDrawing: null when there is none.
    YDrawer* DrawingTarget()
    {
        BeforeDrawing();
        return targetDrawer;
    }
};
