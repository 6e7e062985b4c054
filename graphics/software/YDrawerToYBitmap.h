#pragma once
// The software drawers: YDrawerToYBitmap draws every YDrawer operation into one 32-bit
// straight-alpha YBitmap, inside the bitmap's clip rectangle, in the 26 blend modes of
// BlendRules.h. YWindowSoftwareDrawer is the window painter's software drawer: the same drawing
// operations, with the style services passed on to its target drawer.
//
// Rules:
// - A drawer without a target bitmap, or with a paletted or empty one, answers the style
//   services, has size 0 and an empty clip, and draws nothing.
// - Size and clip are the target bitmap's; SetClip clamps into the bitmap.
// - Each operation is a switch over the mode (DispatchBlendMode) calling a worker compiled for
//   that mode; each runs inside SoftwareGuard with the label "YDrawerToYBitmap::<operation>".
// - Rectangles and points passed by reference are left as they were; point arrays keep their
//   count.
// - No GDI: the software path draws everything, back buffers included.
//
// Where the operations are defined:
// - YDrawerToYBitmap.cpp: size, style services, clip, PrepareBitmap, the second StretchBlt.
// - SoftwareBlits.cpp: PatBlt, BitBlt, AlphaMask, AlignedTextOutDirect.
// - SoftwareStretch.cpp: StretchBlt, StretchBltH, StretchBltV, RotatedBlt, StretchBltArc.
// - SoftwareShapes.cpp: LineTo, Line (both forms), LineToF, EndLineTo, Rectangle,
//   FillRectangle, FillRectangleGradient, FillTriangle, PolyLine, PolyLineF, both FillPolygon
//   forms, PaintHorizontalPolyLine, PaintHorizontalGraph, PaintHorizontalIntervalGraph,
//   SetPixel.
// - SoftwareRounded.cpp: RoundRectangle, FillRoundRectangle, Circle, FillCircle.

#include "graphics/drawing/DrawerStyleContext.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/drawing/YDrawerStyleForwarder.h"

#include <cstdint>

class YDrawerToYBitmap : public YDrawer {
public:
    YBitmap* bitmap = nullptr;   // the target; null in a drawer built only to measure
    int32_t lineRun = 0;         // pen-down count of LineTo / LineToF; 0: no run open
    DrawerStyleContext context;  // answers the style services

    YDrawerToYBitmap() = default;
    explicit YDrawerToYBitmap(YBitmap* target) : bitmap(target) {}
    YDrawerToYBitmap(YBitmap* target, const DrawerStyleContext& styleContext) : bitmap(target), context(styleContext) {}
    ~YDrawerToYBitmap() override = default;

    // The target when it can be drawn into (32-bit, with pixels), else null.
    YBitmap* DrawTarget() const noexcept;

    // False for a source without pixels in width or height; true otherwise. There is no
    // premultiplied system copy to make: the source's modified mark is left to the texture cache.
    static bool PrepareBitmap(const YBitmap& source) noexcept;

    int32_t GetWidth() override;
    int32_t GetHeight() override;
    YAlphaMask* GetStdIcon(StdIcon icon) override;
    YBitmap* GetStdBitmap(int32_t index) override;
    YFont* GetFont(StyleFont font) override;
    YColor GetColor(StyleColor color) override;
    YColor AdaptColor(YColor color) override;
    int32_t GetMetric(StyleMetric metric) override;
    int32_t ScaleX(int32_t length) override;
    int32_t ScaleY(int32_t length) override;
    uint8_t GetState() override;
    void SetState(uint8_t state) override;
    YRect GetClip() override;
    void SetClip(const YRect& rect) override;
    void PatBlt(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha, BlendMode mode) override;
    void BitBlt(YRect& dest, YBitmap& source, const YPoint& sourcePosition, uint8_t alpha, BlendMode mode) override;
    void AlphaMask(YRect& dest, YAlphaMask& mask, const YPoint& maskPosition, YColor color, BlendMode mode) override;
    void StretchBlt(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                    BlendMode mode) override;
    // Rounds each coordinate to the nearest integer (halves to even; not a number, infinities and
    // values beyond 32 bits become 0) and calls the first form.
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
};

// The window painter's software drawer: draws like YDrawerToYBitmap into its bitmap and passes
// the style services to its target drawer (YDrawerStyleForwarder: nothing without one).
class YWindowSoftwareDrawer : public YDrawerStyleForwarder<YDrawerToYBitmap> {
public:
    YWindowSoftwareDrawer() = default;
    YWindowSoftwareDrawer(YBitmap* target, YDrawer* styleTarget) : YDrawerStyleForwarder<YDrawerToYBitmap>(target)
    {
        targetDrawer = styleTarget;
    }
    ~YWindowSoftwareDrawer() override = default;
};
