#pragma once
// YDrawer: the abstract drawing surface through which every control, window, style and painter
// draws. Its virtual operations come in a fixed order: size, ten style services (answered by
// the current style for the control being painted), clip, blits of bitmaps and masks, aligned
// text, lines, rectangles, rounded rectangles, circles, triangles, polygons, graphs and single
// pixels. The drawer kinds (software, window software, OpenGL, offset) implement them.
//
// Rules:
// - Positions and rectangles are in the drawer's own pixels, origin top left, y downwards. An
//   offset drawer adds its origin offset to every position, rectangle and offset argument before
//   passing a call on; source positions and rectangles are never moved. AlignedTextOutDirect
//   takes its rectangle as already moved: painters call AlignedTextOut, which moves it and draws
//   the text shadow.
// - Rectangles and points are passed by reference. The software and offset drawers leave them
//   alone; the OpenGL drawer narrows the rectangles of BitBlt and AlphaMask to what it drew and
//   puts the corners of Rectangle, FillRectangle and FillRoundRectangle in order. Callers that
//   need their rectangle afterwards keep a copy (or use the *KeepRect entries).
// - Point arrays may be appended to during a call; their count is left as it was found.
// - No drawing operation lets an exception escape: a YException is dropped, any other becomes
//   "SYSTEM EXCEPTION! {0}" with a label naming the class and the operation.
// - A drawer owns neither its target drawer nor its bitmap, control or style. GUI thread only.

#include "graphics/base/DrawingTypes.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/drawing/GraphColorSource.h"
#include "graphics/drawing/StyleVocabulary.h"
#include "graphics/fonts/TextLayoutFlags.h"
#include "graphics/drawing/StdIcon.h"

#include <cstdint>

class YAlphaMask;
class YBitmap;
class YFont;
class YString;
struct YShape;

// Placement flags of DrawBitmapFitted and DrawAlphaMaskFitted; without a horizontal or a
// vertical bit the content is centred in that direction.
enum : uint8_t {
    PlaceLeft = 0x01,
    PlaceRight = 0x02,
    PlaceFullWidth = 0x04,
    PlaceTop = 0x08,
    PlaceBottom = 0x10,
    PlaceFullHeight = 0x20,
};

// The natural size of fitted content: w < 0 takes the source rectangle's size.
struct YFitSize {
    int32_t w = -1;
    int32_t h = -1;
};

// Layout types of PlaceBitmap and the parts of a sliced bitmap. A type with LayoutHidden set is
// not drawn.
enum : uint8_t {
    LayoutStretch = 0,            // StretchBlt
    LayoutStretchVertical = 1,    // stretched vertically, repeated horizontally (StretchBltV)
    LayoutStretchHorizontal = 2,  // stretched horizontally, repeated vertically (StretchBltH)
    LayoutRepeat = 3,             // PatBlt
    LayoutHidden = 4,
};

// The parts of a sliced bitmap: the corner size in source pixels and the layout type of the
// centre, of the top and bottom edges and of the left and right edges.
struct YSliceLayout {
    int32_t cornerX = 0;
    int32_t cornerY = 0;
    uint8_t centre = LayoutStretch;
    uint8_t topBottom = LayoutStretch;
    uint8_t leftRight = LayoutStretch;
};

class YDrawer {
public:
    // --- common fields ------------------------------------------------------------------------
    YDrawer* targetDrawer = nullptr;  // offset and forwarding kinds pass calls to it
    YPoint originOffset{0, 0};        // added by offset drawers and by AlignedTextOut
    int32_t sizeOverrideWidth = 0;    // when non-zero, an offset drawer reports them as its size
    int32_t sizeOverrideHeight = 0;
    uint8_t textShadowAlpha = 0;  // 0: no text shadow

    YDrawer() = default;
    YDrawer(const YDrawer&) = delete;
    YDrawer& operator=(const YDrawer&) = delete;

    // --- the virtual operations, in their fixed order ------------------------------------------
    virtual ~YDrawer() = default;
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    // Style services: standard icon (a mask) and bitmap by number, font (StyleFont::Own: the
    // control's own), colour, adaptation of an explicit colour, metric, scaling.
    virtual YAlphaMask* GetStdIcon(StdIcon icon) = 0;
    virtual YBitmap* GetStdBitmap(int32_t index) = 0;
    virtual YFont* GetFont(StyleFont font) = 0;
    virtual YColor GetColor(StyleColor color) = 0;
    virtual YColor AdaptColor(YColor color) = 0;
    virtual int32_t GetMetric(StyleMetric metric) = 0;
    virtual int32_t ScaleX(int32_t length) = 0;
    virtual int32_t ScaleY(int32_t length) = 0;
    virtual uint8_t GetState() = 0;
    virtual void SetState(uint8_t state) = 0;
    virtual YRect GetClip() = 0;
    virtual void SetClip(const YRect& rect) = 0;
    // Repeats the source rectangle over dest at 1:1 from dest's top-left corner.
    virtual void PatBlt(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha, BlendMode mode) = 0;
    // Copies the source at 1:1 from the source position into dest.
    virtual void BitBlt(YRect& dest, YBitmap& source, const YPoint& sourcePosition, uint8_t alpha, BlendMode mode) = 0;
    // Paints the colour through the mask's coverage (colour alpha times coverage).
    virtual void AlphaMask(YRect& dest, YAlphaMask& mask, const YPoint& maskPosition, YColor color, BlendMode mode) = 0;
    virtual void StretchBlt(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                            BlendMode mode) = 0;
    virtual void StretchBlt(const YRectD& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                            BlendMode mode) = 0;
    // The second entries of AlphaMask and BitBlt: one shared body that calls the first entry
    // with a copy of the rectangle (and of the colour), so the caller's rectangle stays.
    virtual void AlphaMaskKeepRect(const YRect& dest, YAlphaMask& mask, const YPoint& maskPosition, YColor color,
                                   BlendMode mode);
    virtual void BitBltKeepRect(const YRect& dest, YBitmap& source, const YPoint& sourcePosition, uint8_t alpha,
                                BlendMode mode);
    // Scaled horizontally to dest's width and repeated vertically at 1:1; StretchBltV the other way.
    virtual void StretchBltH(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                             BlendMode mode) = 0;
    virtual void StretchBltV(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                             BlendMode mode) = 0;
    // The source rectangle rotated by the angle (radians) about dest's centre.
    virtual void RotatedBlt(const YRect& dest, YBitmap& source, const YRect& sourceRect, float angle, uint8_t alpha,
                            BlendMode mode) = 0;
    // Stretched over dest, only inside the sector from the smaller to the larger angle seen from
    // dest's centre; angle 0 points to the middle of the bottom edge, angles grow clockwise.
    virtual void StretchBltArc(const YRect& dest, YBitmap& source, const YRect& sourceRect, double angle1,
                               double angle2, uint8_t alpha, BlendMode mode) = 0;
    // Lays the text out in the rectangle (target coordinates) with the layout flags and paints
    // its glyph masks; 0 when nothing was drawn.
    virtual int32_t AlignedTextOutDirect(YFont& font, const YRect& rect, const YString& text, TextLayout layoutFlags,
                                         YColor color, BlendMode mode) = 0;
    // A run: the first call after EndLineTo only records the point, later calls draw from the
    // previous point.
    virtual void LineTo(const YPoint& point, const YPen& pen) = 0;
    virtual void Line(const YPoint& from, const YPoint& to, const YPen& pen) = 0;
    virtual void LineToF(const YPointD& point, const YPen& pen) = 0;
    virtual void Line(const YPointD& from, const YPointD& to, const YPen& pen) = 0;
    virtual void EndLineTo() = 0;
    virtual void Rectangle(YRect& rect, YColor color, BlendMode mode) = 0;
    virtual void FillRectangle(YRect& rect, YColor color, BlendMode mode) = 0;
    // Direction 1 left to right, 2 top to bottom.
    virtual void FillRectangleGradient(const YRect& rect, YColor from, YColor to, int32_t direction,
                                       BlendMode mode) = 0;
    virtual void RoundRectangle(const YRect& rect, int32_t radius, YColor color, BlendMode mode) = 0;
    virtual void FillRoundRectangle(YRect& rect, int32_t radius, YColor color, BlendMode mode) = 0;
    virtual void Circle(const YPoint& centre, int32_t radius, YColor color, BlendMode mode) = 0;
    virtual void FillCircle(const YPoint& centre, int32_t radius, YColor color, BlendMode mode) = 0;
    virtual void FillTriangle(const YPoint& a, const YPoint& b, const YPoint& c, YColor color, BlendMode mode) = 0;
    virtual void PolyLine(YPointArray& points, const YPen& pen, const YPoint& offset) = 0;
    virtual void PolyLineF(YPointDArray& points, const YPen& pen, const YPoint& offset) = 0;
    virtual void FillPolygon(YPointArray& points, YColor color, BlendMode mode, const YPoint& offset) = 0;
    virtual void FillPolygon(YPointDArray& points, YColor color, BlendMode mode, const YPoint& offset) = 0;
    // A curve of points ordered along x.
    virtual void PaintHorizontalPolyLine(YPointDArray& points, const YPen& pen, const YPoint& offset) = 0;
    // The area between the curve and the horizontal baseline.
    virtual void PaintHorizontalGraph(YPointDArray& points, int32_t baselineY, const GraphColorSource& colors,
                                      BlendMode mode, const YPoint& offset) = 0;
    // The band between two curves.
    virtual void PaintHorizontalIntervalGraph(YPointDArray& upper, YPointDArray& lower, YColor color, BlendMode mode,
                                              const YPoint& offset) = 0;
    // Blends one pixel with the colour's alpha.
    virtual void SetPixel(const YPoint& point, YColor color) = 0;

    // The line height in pixels of the font's face, or -1 when the font has no face: the one
    // font fact the shared text output needs. Every kind answers it from the font's face; a
    // test double may answer from its own tables.
    virtual int32_t GetFontLineHeight(YFont& font);

    // --- shared operations built on the virtual ones -------------------------------------------
    // Text in the rectangle (drawer coordinates: the origin offset is added) with a text shadow
    // when the face's line height is above 10 and the shadow alpha is not 0; the result of the
    // last AlignedTextOutDirect, 0 when nothing was drawn. Never throws.
    int32_t AlignedTextOut(YFont& font, const YRect& rect, const YString& text, TextLayout layoutFlags, YColor color,
                           BlendMode mode);
    // The bitmap (or the mask in the colour) fitted into dest by the placement flags, shrunk
    // with its ratio kept but never enlarged; copied at 1:1 when it keeps its size. The
    // rectangle drawn into, or 0, 0, -1, -1.
    YRect DrawBitmapFitted(const YRect& dest, YBitmap& bitmap, const YRect& source, uint8_t placement, uint8_t alpha,
                           BlendMode mode, YFitSize size = {});
    YRect DrawAlphaMaskFitted(const YRect& dest, YAlphaMask& mask, const YRect& source, uint8_t placement, YColor color,
                              BlendMode mode, YFitSize size = {});
    // The source drawn into dest by a layout type; nothing for an empty bitmap or a hidden type.
    // Throws YException for a type above 3 without LayoutHidden.
    void PlaceBitmap(const YRect& dest, YBitmap& bitmap, const YRect& source, uint8_t layoutType, uint8_t alpha,
                     BlendMode mode);
    // Nine parts: the corners keep their size (scaled by the corner scale, and shrunk so that
    // two fit into dest), edges and centre are placed by their layout types. The corner scale
    // used; a negative or not-a-number scale counts as 0.
    double DrawBitmapSliced(const YRect& dest, YBitmap& bitmap, const YRect& source, const YSliceLayout& layout,
                            uint8_t alpha, BlendMode mode, double cornerScale);
    // A gradient of one-pixel lines within the clip, the rectangle in order; direction 1 left to
    // right, any other top to bottom. The ends are exactly the two colours.
    void FillGradientByLines(const YRect& rect, YColor from, YColor to, int32_t direction, BlendMode mode);
    // The style's gradient types 0 to 7 through FillRectangleGradient: 0 and 1 top to bottom
    // (1 reversed), 2 and 3 mirrored at the middle row, 4 to 7 the same left to right; others
    // draw nothing.
    void FillGradientByType(const YRect& rect, YColor c1, YColor c2, int32_t gradientType, BlendMode mode);
    // c1 to c2 in the first half and back in the second; direction 2 splits the rows, any
    // other the columns.
    void FillGradientMirrored(const YRect& rect, YColor c1, YColor c2, int32_t direction, BlendMode mode);
    // Paints the style's shape record: its fill, then its border by the corner type.
    void PaintShape(const YShape& shape);
};
