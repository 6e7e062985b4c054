/*
 * Turns each drawing call into a Call entry appended to `calls`, so a test can check what was
 * drawn and in which order without any pixels. The private helpers Blit, Shape, PenCall,
 * CircleCall and Points all start from Make and add the fields their kind of operation has.
 * Queries such as GetFont or GetMetric read the public tables and leave no entry. Clip and state
 * are plain stored values: SetClip is recorded, SetState is not, and the clip does not affect what
 * is recorded.
 */
#pragma once
// RecordingDrawer: a test double of YDrawer that records every drawing call and answers the
// style services from tables the test fills: fonts, colours, metrics, standard icons and
// bitmaps by number (a missing entry gives null, colour 0 or metric 0), a scale factor for
// ScaleX and ScaleY (rounded to the nearest pixel; 1 by default), colour adaptation (identity
// unless a function is set), a clip and a state byte. Header only: tests of any library above
// graphics include it; it links nothing of its own.
//
//     RecordingDrawer drawer;
//     drawer.fonts[StyleFont::Normal] = &font;
//     drawer.colors[StyleColor::Text] = 0xFF000000;
//     painter.Paint (handle, drawer, YRect {0, 0, 99, 19}, nullptr, 255);
//     EXPECT_EQ (drawer.Count ("AlignedTextOutDirect"), 1);

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/YString.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/fonts/FontFace.h"
#include "graphics/fonts/YFont.h"

// The tables hold plain pointers that this class does not delete; the test keeps the fonts, masks
// and bitmaps alive while they are in use.
class RecordingDrawer : public YDrawer {
public:
    // Fields that an operation does not fill keep these defaults, so NoRect or a null object can
    // also mean that the operation records no such thing.
    struct Call {
        std::string op;
        YRect rect = NoRect;
        YColor color = 0;
        YColor color2 = 0;  // the second colour of a gradient
        BlendMode mode = BlendMode::None;
        // PenCall stores the pen's width here, and Points the number of points.
        int32_t value = 0;             // alpha, layout flags, radius or direction, as the operation has
        std::string text;              // of a text output, as UTF-8
        // Kept for comparing addresses; it says nothing about whether the object still exists.
        const void* object = nullptr;  // the bitmap, mask or font
        YRect source = NoRect;
        // The source position of BitBlt and AlphaMask, a line's start or target, a circle's
        // centre, a triangle's first corner or the offset of a point array.
        YPoint point;
    };

    std::map<StyleFont, YFont*> fonts;
    std::map<StyleColor, YColor> colors;
    std::map<StyleMetric, int32_t> metrics;
    std::map<StdIcon, YAlphaMask*> icons;
    std::map<int32_t, YBitmap*> bitmaps;
    // While empty, AdaptColor must not call it: an empty std::function throws.
    std::function<YColor(YColor)> adapt;
    double scale = 1.0;
    int32_t width = 1000;
    int32_t height = 1000;
    uint8_t state = DrawState(DrawStateFlag::Enabled);
    // Independent of `width` and `height`: a test that changes those sets the clip itself if it
    // matters.
    YRect clip{0, 0, 999, 999};
    std::vector<Call> calls;

    // The calls of one operation, in order.
    std::vector<Call> Of(const std::string& op) const
    {
        // Matches the whole name, so "StretchBlt" does not find "StretchBltD". The entries are
        // copies and stay valid when later drawing makes `calls` grow.
        std::vector<Call> found;
        for (const Call& c : calls)
            if (c.op == op)
                found.push_back(c);
        return found;
    }
    int32_t Count(const std::string& op) const { return static_cast<int32_t>(Of(op).size()); }

    int32_t GetWidth() override { return width; }
    int32_t GetHeight() override { return height; }
    YAlphaMask* GetStdIcon(StdIcon icon) override { return Find(icons, icon); }
    YBitmap* GetStdBitmap(int32_t index) override { return Find(bitmaps, index); }
    YFont* GetFont(StyleFont font) override { return Find(fonts, font); }
    YColor GetColor(StyleColor color) override
    {
        // Looks up with find, since operator[] would insert an entry for every colour asked about.
        auto it = colors.find(color);
        return it == colors.end() ? 0 : it->second;
    }
    YColor AdaptColor(YColor color) override { return adapt ? adapt(color) : color; }
    int32_t GetMetric(StyleMetric metric) override
    {
        auto it = metrics.find(metric);
        return it == metrics.end() ? 0 : it->second;
    }
    int32_t ScaleX(int32_t length) override { return Scale(length); }
    int32_t ScaleY(int32_t length) override { return Scale(length); }
    uint8_t GetState() override { return state; }
    void SetState(uint8_t s) override { state = s; }
    YRect GetClip() override { return clip; }
    void SetClip(const YRect& rect) override
    {
        // Stored as given, without clamping to the size. A DrawerClipGuard that narrows and then
        // restores the clip leaves two entries.
        clip = rect;
        Record(Make("SetClip", rect));
    }

    void PatBlt(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha, BlendMode mode) override
    {
        Record(Blit("PatBlt", dest, &source, sourceRect, alpha, mode));
    }
    // `dest` may be modified through the interface, but here it returns as it came, and the entry
    // holds the requested rectangle, unclipped.
    void BitBlt(YRect& dest, YBitmap& source, const YPoint& position, uint8_t alpha, BlendMode mode) override
    {
        Call c = Blit("BitBlt", dest, &source, NoRect, alpha, mode);
        c.point = position;
        Record(c);
    }
    void AlphaMask(YRect& dest, YAlphaMask& mask, const YPoint& position, YColor color, BlendMode mode) override
    {
        Call c = Make("AlphaMask", dest, color);
        c.mode = mode;
        c.object = &mask;
        c.point = position;
        Record(c);
    }
    void StretchBlt(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha, BlendMode mode) override
    {
        Record(Blit("StretchBlt", dest, &source, sourceRect, alpha, mode));
    }
    void StretchBlt(const YRectD& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                    BlendMode mode) override
    {
        // The name ends in D to tell this overload from the integer one. Floor keeps negative
        // edges on the lower pixel: -0.5 becomes -1, where a plain cast would give 0.
        Record(Blit("StretchBltD",
                    YRect{int32_t(std::floor(dest.x0)), int32_t(std::floor(dest.y0)), int32_t(std::floor(dest.x1)),
                          int32_t(std::floor(dest.y1))},
                    &source, sourceRect, alpha, mode));
    }
    void StretchBltH(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                     BlendMode mode) override
    {
        Record(Blit("StretchBltH", dest, &source, sourceRect, alpha, mode));
    }
    void StretchBltV(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                     BlendMode mode) override
    {
        Record(Blit("StretchBltV", dest, &source, sourceRect, alpha, mode));
    }
    void RotatedBlt(const YRect& dest, YBitmap& source, const YRect& sourceRect, float, uint8_t alpha,
                    BlendMode mode) override
    {
        // The angle is not recorded, so a test cannot check it through `calls`; the same goes for
        // the two doubles of StretchBltArc.
        Record(Blit("RotatedBlt", dest, &source, sourceRect, alpha, mode));
    }
    void StretchBltArc(const YRect& dest, YBitmap& source, const YRect& sourceRect, double, double, uint8_t alpha,
                       BlendMode mode) override
    {
        Record(Blit("StretchBltArc", dest, &source, sourceRect, alpha, mode));
    }
    int32_t AlignedTextOutDirect(YFont& font, const YRect& rect, const YString& text, TextLayout layoutFlags,
                                 YColor color, BlendMode mode) override
    {
        Call c = Make("AlignedTextOutDirect", rect, color);
        c.mode = mode;
        c.value = static_cast<uint8_t>(layoutFlags);
        c.text = text.ToUTF8StdString();
        c.object = &font;
        Record(c);
        // The answer is 1 for any text that is not empty, whatever its length or the rectangle's
        // size. Empty text answers 0 but is recorded all the same.
        return text.IsEmpty() ? 0 : 1;
    }
    // Records the target alone; no current position is tracked between calls.
    void LineTo(const YPoint& point, const YPen& pen) override { Record(PenCall("LineTo", point, pen)); }
    void Line(const YPoint& from, const YPoint& to, const YPen& pen) override
    {
        Call c = PenCall("Line", from, pen);
        // Holds the two ends in drawing order, not sorted: a line from (9, 5) to (2, 5) has x0 9
        // and x1 2.
        c.rect = YRect{from.x, from.y, to.x, to.y};
        Record(c);
    }
    void LineToF(const YPointD& point, const YPen& pen) override
    {
        // The cast truncates towards zero, so 2.9 becomes 2 and -0.5 becomes 0, unlike the floor
        // in the StretchBlt overload for YRectD.
        Record(PenCall("LineToF", YPoint{int32_t(point.x), int32_t(point.y)}, pen));
    }
    void Line(const YPointD& from, const YPointD& to, const YPen& pen) override
    {
        // Recorded as "LineF", so Count("Line") leaves these calls out.
        Call c = PenCall("LineF", YPoint{int32_t(from.x), int32_t(from.y)}, pen);
        c.rect = YRect{int32_t(from.x), int32_t(from.y), int32_t(to.x), int32_t(to.y)};
        Record(c);
    }
    void EndLineTo() override { Record(Make("EndLineTo")); }
    void Rectangle(YRect& rect, YColor color, BlendMode mode) override
    {
        Record(Shape("Rectangle", rect, color, mode));
    }
    void FillRectangle(YRect& rect, YColor color, BlendMode mode) override
    {
        Record(Shape("FillRectangle", rect, color, mode));
    }
    void FillRectangleGradient(const YRect& rect, YColor from, YColor to, int32_t direction, BlendMode mode) override
    {
        Call c = Shape("FillRectangleGradient", rect, from, mode);
        c.color2 = to;
        c.value = direction;
        Record(c);
    }
    void RoundRectangle(const YRect& rect, int32_t radius, YColor color, BlendMode mode) override
    {
        Call c = Shape("RoundRectangle", rect, color, mode);
        c.value = radius;
        Record(c);
    }
    void FillRoundRectangle(YRect& rect, int32_t radius, YColor color, BlendMode mode) override
    {
        Call c = Shape("FillRoundRectangle", rect, color, mode);
        c.value = radius;
        Record(c);
    }
    void Circle(const YPoint& centre, int32_t radius, YColor color, BlendMode mode) override
    {
        Record(CircleCall("Circle", centre, radius, color, mode));
    }
    void FillCircle(const YPoint& centre, int32_t radius, YColor color, BlendMode mode) override
    {
        Record(CircleCall("FillCircle", centre, radius, color, mode));
    }
    void FillTriangle(const YPoint& a, const YPoint&, const YPoint&, YColor color, BlendMode mode) override
    {
        // The second and third corners are not recorded.
        Call c = Make("FillTriangle", NoRect, color);
        c.mode = mode;
        c.point = a;
        Record(c);
    }
    void PolyLine(YPointArray& points, const YPen& pen, const YPoint& offset) override
    {
        // Keeps the number of points, not their coordinates; an empty array still makes an entry,
        // with value 0.
        Record(Points("PolyLine", points.count, pen.color, pen.mode, offset));
    }
    void PolyLineF(YPointDArray& points, const YPen& pen, const YPoint& offset) override
    {
        Record(Points("PolyLineF", points.count, pen.color, pen.mode, offset));
    }
    void FillPolygon(YPointArray& points, YColor color, BlendMode mode, const YPoint& offset) override
    {
        Record(Points("FillPolygon", points.count, color, mode, offset));
    }
    void FillPolygon(YPointDArray& points, YColor color, BlendMode mode, const YPoint& offset) override
    {
        // The F marks the overload with floating-point points; "FillPolygon" finds the integer one
        // alone.
        Record(Points("FillPolygonF", points.count, color, mode, offset));
    }
    void PaintHorizontalPolyLine(YPointDArray& points, const YPen& pen, const YPoint& offset) override
    {
        Record(Points("PaintHorizontalPolyLine", points.count, pen.color, pen.mode, offset));
    }
    void PaintHorizontalGraph(YPointDArray& points, int32_t, const GraphColorSource&, BlendMode mode,
                              const YPoint& offset) override
    {
        // The colour source is never asked, so the entry's colour is 0 whatever the source holds.
        // The int32_t argument is dropped too.
        Record(Points("PaintHorizontalGraph", points.count, 0, mode, offset));
    }
    void PaintHorizontalIntervalGraph(YPointDArray& upper, YPointDArray&, YColor color, BlendMode mode,
                                      const YPoint& offset) override
    {
        // The count is that of the upper curve; the lower one leaves no trace.
        Record(Points("PaintHorizontalIntervalGraph", upper.count, color, mode, offset));
    }
    void SetPixel(const YPoint& point, YColor color) override
    {
        Call c = Make("SetPixel", NoRect, color);
        c.point = point;
        Record(c);
    }
    // A font without a face answers -1, which a caller can tell from a real height.
    int32_t GetFontLineHeight(YFont& font) override { return font.face ? font.face->lineHeight : -1; }

private:
    // The base of every entry. The defaults let operations without a rectangle or colour, such as
    // EndLineTo, pass the name alone.
    static Call Make(const char* op, const YRect& rect = NoRect, YColor color = 0)
    {
        Call c;
        c.op = op;
        c.rect = rect;
        c.color = color;
        return c;
    }
    template <class Key, class T>
    static T* Find(const std::map<Key, T*>& table, Key index)
    {
        // A missing entry and one stored as null give the same answer.
        auto it = table.find(index);
        return it == table.end() ? nullptr : it->second;
    }
    int32_t Scale(int32_t length) const
    {
        // lround takes halves away from zero, so 3 at scale 1.5 gives 5, where ScaleLength rounds
        // to even and gives 4. It also has no tolerance around 1: at 1.005 a length of 200 becomes
        // 201 here but stays 200 there. Expected values in tests must follow this rule.
        return scale == 1.0 ? length : static_cast<int32_t>(std::lround(scale * length));
    }
    void Record(const Call& c) { calls.push_back(c); }
    // Shared by the bitmap operations; BitBlt passes NoRect as the source rectangle and sets
    // `point` afterwards.
    static Call Blit(const char* op, const YRect& dest, const void* source, const YRect& sourceRect, uint8_t alpha,
                     BlendMode mode)
    {
        Call c = Make(op, dest);
        c.object = source;
        c.source = sourceRect;
        c.value = alpha;
        c.mode = mode;
        return c;
    }
    static Call Shape(const char* op, const YRect& rect, YColor color, BlendMode mode)
    {
        Call c = Make(op, rect, color);
        c.mode = mode;
        return c;
    }
    // Takes colour and mode from the pen and leaves `rect` unset; both Line overloads fill that in
    // themselves.
    static Call PenCall(const char* op, const YPoint& point, const YPen& pen)
    {
        Call c = Make(op, NoRect, pen.color);
        c.mode = pen.mode;
        c.value = pen.width;
        c.point = point;
        return c;
    }
    static Call CircleCall(const char* op, const YPoint& centre, int32_t radius, YColor color, BlendMode mode)
    {
        Call c = Make(op, NoRect, color);
        c.mode = mode;
        c.value = radius;
        c.point = centre;
        return c;
    }
    static Call Points(const char* op, int32_t count, YColor color, BlendMode mode, const YPoint& offset)
    {
        Call c = Make(op, NoRect, color);
        c.mode = mode;
        c.value = count;
        c.point = offset;
        return c;
    }
};
