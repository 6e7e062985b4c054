#pragma once
// ReplayDrawer: the reference of a paint benchmark that measures what a control adds to its
// drawing calls. While recording it passes every call on to its target and keeps a copy of the
// call; Replay then makes the same calls, with the same arguments, on another drawer, so the
// reference pays for the drawing alone and none of the control's layout, measuring or decisions.
//
//     ReplayDrawer recorder(&canvas);
//     editor.Paint(recorder);                 // once, in the set-up
//     for (auto _ : state) recorder.Replay(other);
//
// Style services (fonts, colours, metrics, scaling), the size and the clip's reading are answered
// by the target and not recorded; they are the control's own work. Point arrays are copied
// (drawers use them as scratch and give back their counts, so one copy serves every replay);
// graphs keep a two-colour source by value. Calls whose arguments cannot be kept (graphs with
// any other colour source) are passed on and counted in `unkept`: a benchmark whose recording
// has any is not a fair reference and says so. Bitmaps, masks and fonts are kept by address and
// must outlive the recording. Header only, for bench/ programs.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/YString.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/GraphColorSource.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/drawing/YDrawerForwarder.h"

class ReplayDrawer : public YDrawerForwarder {
public:
    explicit ReplayDrawer(YDrawer* target) : YDrawerForwarder(target) {}

    // The recorded calls, in order, on the drawer.
    void Replay(YDrawer& drawer) const
    {
        for (const auto& call : calls)
            call(drawer);
    }
    size_t CallCount() const { return calls.size(); }

    // The size, the style services, the clip's reading and the line height go to the target
    // (YDrawerForwarder); each call that changes the target is kept.
    void SetState(uint8_t state) override
    {
        Keep([=](YDrawer& d) { d.SetState(state); });
    }
    void SetClip(const YRect& rect) override
    {
        Keep([=](YDrawer& d) { d.SetClip(rect); });
    }
    void PatBlt(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha, BlendMode mode) override
    {
        YBitmap* s = &source;
        Keep([=](YDrawer& d) { d.PatBlt(dest, *s, sourceRect, alpha, mode); });
    }
    void BitBlt(YRect& dest, YBitmap& source, const YPoint& sourcePosition, uint8_t alpha, BlendMode mode) override
    {
        YBitmap* s = &source;
        Keep([=](YDrawer& d) {
            YRect r = dest;
            d.BitBlt(r, *s, sourcePosition, alpha, mode);
        });
    }
    void AlphaMask(YRect& dest, YAlphaMask& mask, const YPoint& maskPosition, YColor color, BlendMode mode) override
    {
        YAlphaMask* m = &mask;
        Keep([=](YDrawer& d) {
            YRect r = dest;
            d.AlphaMask(r, *m, maskPosition, color, mode);
        });
    }
    void StretchBlt(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha, BlendMode mode) override
    {
        YBitmap* s = &source;
        Keep([=](YDrawer& d) { d.StretchBlt(dest, *s, sourceRect, alpha, mode); });
    }
    void StretchBlt(const YRectD& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                    BlendMode mode) override
    {
        YBitmap* s = &source;
        Keep([=](YDrawer& d) { d.StretchBlt(dest, *s, sourceRect, alpha, mode); });
    }
    void StretchBltH(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                     BlendMode mode) override
    {
        YBitmap* s = &source;
        Keep([=](YDrawer& d) { d.StretchBltH(dest, *s, sourceRect, alpha, mode); });
    }
    void StretchBltV(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                     BlendMode mode) override
    {
        YBitmap* s = &source;
        Keep([=](YDrawer& d) { d.StretchBltV(dest, *s, sourceRect, alpha, mode); });
    }
    void RotatedBlt(const YRect& dest, YBitmap& source, const YRect& sourceRect, float angle, uint8_t alpha,
                    BlendMode mode) override
    {
        YBitmap* s = &source;
        Keep([=](YDrawer& d) { d.RotatedBlt(dest, *s, sourceRect, angle, alpha, mode); });
    }
    void StretchBltArc(const YRect& dest, YBitmap& source, const YRect& sourceRect, double angle1, double angle2,
                       uint8_t alpha, BlendMode mode) override
    {
        YBitmap* s = &source;
        Keep([=](YDrawer& d) { d.StretchBltArc(dest, *s, sourceRect, angle1, angle2, alpha, mode); });
    }
    int32_t AlignedTextOutDirect(YFont& font, const YRect& rect, const YString& text, TextLayout layoutFlags,
                                 YColor color, BlendMode mode) override
    {
        YFont* f = &font;
        calls.emplace_back([=](YDrawer& d) { d.AlignedTextOutDirect(*f, rect, text, layoutFlags, color, mode); });
        return targetDrawer->AlignedTextOutDirect(font, rect, text, layoutFlags, color, mode);
    }
    void LineTo(const YPoint& point, const YPen& pen) override
    {
        Keep([=](YDrawer& d) { d.LineTo(point, pen); });
    }
    void Line(const YPoint& from, const YPoint& to, const YPen& pen) override
    {
        Keep([=](YDrawer& d) { d.Line(from, to, pen); });
    }
    void LineToF(const YPointD& point, const YPen& pen) override
    {
        Keep([=](YDrawer& d) { d.LineToF(point, pen); });
    }
    void Line(const YPointD& from, const YPointD& to, const YPen& pen) override
    {
        Keep([=](YDrawer& d) { d.Line(from, to, pen); });
    }
    void EndLineTo() override
    {
        Keep([](YDrawer& d) { d.EndLineTo(); });
    }
    void Rectangle(YRect& rect, YColor color, BlendMode mode) override
    {
        Keep([=](YDrawer& d) {
            YRect r = rect;
            d.Rectangle(r, color, mode);
        });
    }
    void FillRectangle(YRect& rect, YColor color, BlendMode mode) override
    {
        Keep([=](YDrawer& d) {
            YRect r = rect;
            d.FillRectangle(r, color, mode);
        });
    }
    void FillRectangleGradient(const YRect& rect, YColor from, YColor to, int32_t direction, BlendMode mode) override
    {
        Keep([=](YDrawer& d) { d.FillRectangleGradient(rect, from, to, direction, mode); });
    }
    void RoundRectangle(const YRect& rect, int32_t radius, YColor color, BlendMode mode) override
    {
        Keep([=](YDrawer& d) { d.RoundRectangle(rect, radius, color, mode); });
    }
    void FillRoundRectangle(YRect& rect, int32_t radius, YColor color, BlendMode mode) override
    {
        Keep([=](YDrawer& d) {
            YRect r = rect;
            d.FillRoundRectangle(r, radius, color, mode);
        });
    }
    void Circle(const YPoint& centre, int32_t radius, YColor color, BlendMode mode) override
    {
        Keep([=](YDrawer& d) { d.Circle(centre, radius, color, mode); });
    }
    void FillCircle(const YPoint& centre, int32_t radius, YColor color, BlendMode mode) override
    {
        Keep([=](YDrawer& d) { d.FillCircle(centre, radius, color, mode); });
    }
    void FillTriangle(const YPoint& a, const YPoint& b, const YPoint& c, YColor color, BlendMode mode) override
    {
        Keep([=](YDrawer& d) { d.FillTriangle(a, b, c, color, mode); });
    }
    void SetPixel(const YPoint& point, YColor color) override
    {
        Keep([=](YDrawer& d) { d.SetPixel(point, color); });
    }
    void PolyLine(YPointArray& points, const YPen& pen, const YPoint& offset) override
    {
        auto kept = std::make_shared<YPointArray>(points);
        Keep([=](YDrawer& d) { d.PolyLine(*kept, pen, offset); });
    }
    void PolyLineF(YPointDArray& points, const YPen& pen, const YPoint& offset) override
    {
        auto kept = std::make_shared<YPointDArray>(points);
        Keep([=](YDrawer& d) { d.PolyLineF(*kept, pen, offset); });
    }
    void FillPolygon(YPointArray& points, YColor color, BlendMode mode, const YPoint& offset) override
    {
        auto kept = std::make_shared<YPointArray>(points);
        Keep([=](YDrawer& d) { d.FillPolygon(*kept, color, mode, offset); });
    }
    void FillPolygon(YPointDArray& points, YColor color, BlendMode mode, const YPoint& offset) override
    {
        auto kept = std::make_shared<YPointDArray>(points);
        Keep([=](YDrawer& d) { d.FillPolygon(*kept, color, mode, offset); });
    }
    void PaintHorizontalPolyLine(YPointDArray& points, const YPen& pen, const YPoint& offset) override
    {
        auto kept = std::make_shared<YPointDArray>(points);
        Keep([=](YDrawer& d) { d.PaintHorizontalPolyLine(*kept, pen, offset); });
    }
    void PaintHorizontalGraph(YPointDArray& points, int32_t baselineY, const GraphColorSource& colors, BlendMode mode,
                              const YPoint& offset) override
    {
        // Only the two-colour source can be kept: others may colour by position.
        const auto* two = dynamic_cast<const TwoColorSource*>(&colors);
        if (two == nullptr) {
            ++unkept;
            targetDrawer->PaintHorizontalGraph(points, baselineY, colors, mode, offset);
            return;
        }
        auto kept = std::make_shared<YPointDArray>(points);
        const TwoColorSource source = *two;
        Keep([=](YDrawer& d) { d.PaintHorizontalGraph(*kept, baselineY, source, mode, offset); });
    }
    void PaintHorizontalIntervalGraph(YPointDArray& upper, YPointDArray& lower, YColor color, BlendMode mode,
                                      const YPoint& offset) override
    {
        auto keptUpper = std::make_shared<YPointDArray>(upper);
        auto keptLower = std::make_shared<YPointDArray>(lower);
        Keep([=](YDrawer& d) { d.PaintHorizontalIntervalGraph(*keptUpper, *keptLower, color, mode, offset); });
    }

    int32_t unkept = 0;  // calls passed on but not kept

private:
    template <typename F>
    void Keep(F call)
    {
        calls.emplace_back(call);
        call(*targetDrawer);
    }

    std::vector<std::function<void(YDrawer&)>> calls;
};

// True when two pictures have the same size and pixels: a replay's check against its recording.
inline bool PixelsMatch(const YBitmap& a, const YBitmap& b)
{
    if (a.width != b.width || a.height != b.height)
        return false;
    for (int32_t y = 0; y < a.height; ++y)
        if (!std::equal(a.Row(y), a.Row(y) + a.width, b.Row(y)))
            return false;
    return true;
}
