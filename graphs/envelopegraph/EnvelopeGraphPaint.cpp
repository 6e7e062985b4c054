// EnvelopeGraph's painting: the fill under the curve, the curve, the selection rectangle, the
// smoothing bars and points, the curvature circles and the value label. The live envelope is
// read (under its lock) only to copy and compile it; everything else draws from the copy.

#include <algorithm>
#include <cmath>
#include <vector>

#include "controls/YControl.h"
#include "controls/YStyles.h"
#include "core/AlignedArray.h"
#include "core/YArray.h"
#include "core/YFormatter.h"
#include "graphics/drawing/GraphColorSource.h"
#include "graphics/drawing/YDrawer.h"
#include "graphs/editor/YGraphEditor.h"
#include "graphs/envelopegraph/EnvelopeGraph.h"
#include "text/NumberText.h"

namespace {

constexpr YColor SelectedColor = 0xFF00FF00;
constexpr YColor LockedColor = 0xFFFF0000;
constexpr YColor RectangleOutline = 0xFF030000;
constexpr double Tolerance = 1e-10;
constexpr double PixelLimit = 1073741824.0;

YColor WithAlpha(YColor color, uint32_t alpha)
{
    return (color & 0x00FFFFFFu) | (std::min(alpha, 255u) << 24);
}

// A pixel value limited to the integer range the drawers take.
double Limited(double pixel)
{
    return pixel == pixel ? std::clamp(pixel, -PixelLimit, PixelLimit) : 0;
}

int32_t Rounded(double pixel)
{
    return int32_t(std::nearbyint(Limited(pixel)));
}

int32_t FloorRounded(double pixel)
{
    return int32_t(std::floor(Limited(pixel) + 0.5));
}

int32_t Truncated(double pixel)
{
    return int32_t(Limited(pixel));
}

struct PaintSizes {
    int32_t pointRadius;
    int32_t circleRadius;
    int32_t barHalf;
    int32_t tickHalf;
    int32_t barMinimum;
    int32_t lineWidth;
};

PaintSizes SizesFor(YGraphEditor& editor, YDrawer& drawer)
{
    YStyles* style = editor.GetScaledStyle();
    auto sx = [style](int32_t v) { return style != nullptr ? style->ScaleX(v) : v; };
    auto sy = [style](int32_t v) { return style != nullptr ? style->ScaleY(v) : v; };
    return PaintSizes{sx(3), sx(4), sx(3) / 2, sy(10) / 2, sx(8), drawer.ScaleX(2)};
}

// Puts the drawer's clip back whichever way painting ends.
class ClipRestorer {
public:
    explicit ClipRestorer(YDrawer& d) : drawer(d), saved(d.GetClip()) {}
    ~ClipRestorer() { drawer.SetClip(saved); }
    ClipRestorer(const ClipRestorer&) = delete;
    ClipRestorer& operator=(const ClipRestorer&) = delete;

    YDrawer& drawer;
    const YRect saved;
};

}  // namespace

YString EnvelopeGraph::PointText(YGraphEditor& editor, int32_t index)
{
    YString text;
    if (pointLabel) {
        pointLabel(text, *this, index);
        return text;
    }
    const EnvelopePoint& p = paintCopy.GetPoint(index);
    // The editor's axis values under the point's exact pixel position.
    const YRect& plot = editor.plotRect;
    const AxisMapping fx = AxisMapping::Make(plot.x0, plot.x1, editor.viewMinX.Get(), editor.viewMaxX.Get());
    const AxisMapping fy = AxisMapping::Make(plot.y1, plot.y0, editor.viewMinY.Get(), editor.viewMaxY.Get());
    const double ax = fx.ToPixel(Column(p.x)), ay = fy.ToPixel(Row(p.y));
    const double vx = editor.rangeMinX + (editor.rangeMaxX - editor.rangeMinX) * ax;
    const double vy = editor.rangeMinY + (editor.rangeMaxY - editor.rangeMinY) * ay;
    return editor.formatPosition ? editor.formatPosition(vx, vy) : YString();
}

// What the parts of one paint share: its rectangles, its colours and its sizes.
struct EnvelopeGraph::PaintFrame {
    YRect incoming;  // the drawer's clip as painting began
    YRect framed;    // that clip within the plot's frame
    YRect area;      // the visible columns and rows of the plot
    YColor g78 = 0;  // the graph's colour at 78 % and 39 % of its opacity
    YColor g39 = 0;
    YColor contrast = 0;
    PaintSizes sizes;
    bool editable = false;
    int32_t count = 0;
};

void EnvelopeGraph::Paint(YGraphEditor& editor, YDrawer& drawer)
{
    if (envelope == nullptr || envelope->GetPointCount() == 0)
        return;
    ClipRestorer restore(drawer);
    PaintFrame frame;
    frame.incoming = restore.saved;
    frame.framed = IntersectRect(frame.incoming, editor.plotFrame);
    if (frame.framed.IsEmpty())
        return;
    drawer.SetClip(frame.framed);

    YColor g = 0;
    GetColor(g, editor, drawer);
    const uint32_t a = ColorAlpha(g);
    frame.g78 = WithAlpha(g, ((a + 1) * 200) >> 8);
    frame.g39 = WithAlpha(g, ((a + 1) * 100) >> 8);
    frame.contrast = MakeContrastColor(frame.g78);
    frame.sizes = SizesFor(editor, drawer);
    const int32_t paintMode = envelope->Mode;
    frame.area = IntersectRect(drawer.GetClip(), editor.plotRect);
    if (frame.area.x1 < frame.area.x0)
        return;

    {
        ScopedLock hold(envelope->ExternalLock, LockMode{.wait = true, .exclusive = false});
        paintCopy.Assign(*envelope);
        curve.Build(envelope, {.livePoints = true});
    }
    frame.count = paintCopy.GetPointCount();
    if (frame.count == 0)
        return;

    // One value per visible column, one column apart.
    const int32_t left = frame.area.x0;
    const int32_t n = frame.area.x1 - left + 1;
    RealArray values;
    values.Reserve(n, false);
    values.count = n;
    curve.EvaluateRange(values.data, PixelToX(editor, left, false), mapX.unitsPerPixel, n);

    PaintFill(drawer, frame, values);
    frame.editable = Test(GraphEditable);
    PaintCurve(editor, drawer, frame, values);
    const bool rectangle = PaintSelectionRectangle(drawer);
    if (!PaintPoints(editor, drawer, frame, paintMode, rectangle))
        return;
    if (paintMode == YEnvelope::ModeDrawing)
        return;
    PaintCurvatureCircles(editor, drawer, frame);
    ShowValueLabel(editor, frame);
}

// Fill under the curve.
void EnvelopeGraph::PaintFill(YDrawer& drawer, const PaintFrame& frame, const RealArray& values)
{
    const int32_t left = frame.area.x0;
    const int32_t n = values.count;
    const YRect& framed = frame.framed;
    const YRect fillClip = IntersectRect(framed, frame.area);
    if (!fillClip.IsEmpty()) {
        drawer.SetClip(fillClip);
        const int32_t baseline = Rounded(Row(paintCopy.FillLevel));
        if (fillPolygon.capacity < n)
            fillPolygon.Reserve(n, false);
        fillPolygon.count = n;
        const double lo = std::min(paintCopy.MinY, paintCopy.MaxY), hi = std::max(paintCopy.MinY, paintCopy.MaxY);
        for (int32_t k = 0; k < n; ++k) {
            const double v = values.data[k];
            fillPolygon[k] = YPointD{double(left + k), Limited(Row(std::clamp(v == v ? v : lo, lo, hi)))};
        }
        const TwoColorSource fill(frame.g39, frame.g39);
        drawer.PaintHorizontalGraph(fillPolygon, baseline, fill, BlendMode::AlphaBlend, YPoint{0, 0});
        drawer.SetClip(framed);
    }
}

// The curve, segment by segment, through the exact points when the graph is editable.
void EnvelopeGraph::PaintCurve(YGraphEditor& editor, YDrawer& drawer, const PaintFrame& frame, const RealArray& values)
{
    const int32_t left = frame.area.x0, right = frame.area.x1;
    const int32_t n = values.count;
    auto valueAt = [&](int32_t column) { return values.data[std::clamp(column - left, 0, n - 1)]; };
    const YRect& plot = editor.plotRect;
    const bool editable = frame.editable;
    const int32_t count = frame.count;
    const YPen pen{frame.g78, frame.sizes.lineWidth, BlendMode::AlphaBlend};
    for (int32_t i = 0; i + 1 < count; ++i) {
        const EnvelopePoint& p = paintCopy.GetPoint(i);
        const EnvelopePoint& q = paintCopy.GetPoint(i + 1);
        const int32_t c0 = FloorRounded(Column(p.x)), c1 = FloorRounded(Column(q.x));
        if (c1 < 0 || c0 >= plot.x1)
            continue;
        const int32_t from = std::clamp(c0, left, right), to = std::clamp(c1, left, right);
        if (editable && from == c0)
            drawer.LineToF(YPointD{Limited(Column(p.x)), Limited(Row(p.y))}, pen);
        else
            drawer.LineToF(YPointD{double(from), Limited(Row(valueAt(from)))}, pen);
        for (int32_t col = from + 1; col <= to; ++col)
            drawer.LineToF(YPointD{double(col), Limited(Row(valueAt(col)))}, pen);
        if (editable)
            drawer.LineToF(YPointD{Limited(Column(q.x)), Limited(Row(q.y))}, pen);
        drawer.EndLineTo();
    }
}

// The selection rectangle of a pointer dragging one; whether it is shown.
bool EnvelopeGraph::PaintSelectionRectangle(YDrawer& drawer)
{
    bool rectangle = false;
    for (const EnvelopePointerState& state : pointers)
        if (state.hitIndex >= 0 && state.drag == EnvelopeDrag::Rectangle)
            rectangle = true;
    const double minSX = std::min(selectX1, selectX2), maxSX = std::max(selectX1, selectX2);
    const double minSY = std::min(selectY1, selectY2), maxSY = std::max(selectY1, selectY2);
    if (rectangle) {
        const int32_t x0 = Rounded(Column(minSX)), x1 = Rounded(Column(maxSX));
        const int32_t ya = Rounded(Row(minSY)), yb = Rounded(Row(maxSY));
        YRect band{x0, std::min(ya, yb), x1, std::max(ya, yb)};
        const YColor s = drawer.GetColor(StyleColor::Green);
        const YColor fill = WithAlpha(s, (ColorAlpha(s) * 50 + 50) >> 8);
        drawer.FillRectangle(band, fill, BlendMode::AlphaBlend);
        drawer.Rectangle(band, RectangleOutline, BlendMode::AlphaBlend);
    }
    return rectangle;
}

// The editor's layer within the clip painting began with: the points, bars and circles stand in it.
YRect EnvelopeGraph::LayerOf(YGraphEditor& editor, const PaintFrame& frame)
{
    return IntersectRect(frame.incoming, editor.layerRect);
}

// Whether the point lies in the selection rectangle.
bool EnvelopeGraph::InSelectionRectangle(const EnvelopePoint& p) const
{
    const double minSX = std::min(selectX1, selectX2), maxSX = std::max(selectX1, selectX2);
    const double minSY = std::min(selectY1, selectY2), maxSY = std::max(selectY1, selectY2);
    return minSX <= p.x + Tolerance && p.x <= maxSX + Tolerance && minSY <= p.y + Tolerance && p.y <= maxSY + Tolerance;
}

// Points and smoothing bars, and after them the curvature circles, in the layer: a marker
// centred on an edge of the plot shows whole, the bar of a point on the plot with its ticks
// too (the plot keeps room for it beside the zoomer and the labels). The bar of a point out
// of view runs on out of view at the plot's sides, as the curve does. False when the graph is
// not editable: it shows neither points nor what follows them.
bool EnvelopeGraph::PaintPoints(YGraphEditor& editor, YDrawer& drawer, const PaintFrame& frame, int32_t paintMode,
                                bool rectangle)
{
    const bool editable = frame.editable;
    const int32_t count = frame.count;
    const PaintSizes& sizes = frame.sizes;
    const YColor g78 = frame.g78;
    const YRect layer = LayerOf(editor, frame);
    const YRect barClip{std::max(layer.x0, frame.framed.x0), layer.y0, std::min(layer.x1, frame.framed.x1), layer.y1};
    const bool bars = paintMode != YEnvelope::ModeDrawing && editable && count >= 2;
    for (int32_t i = 0; i < count; ++i) {
        const EnvelopePoint& p = paintCopy.GetPoint(i);
        const int32_t px = Rounded(Column(p.x)), py = Rounded(Row(p.y));
        if (bars) {
            double barLeft = 0, barRight = 0;
            GetBarEnds(paintCopy, i, barLeft, barRight);
            const int32_t l = std::min(Rounded(Column(barLeft)), px - sizes.barMinimum);
            const int32_t r = std::max(Rounded(Column(barRight)), px + sizes.barMinimum);
            const int32_t t = sizes.barHalf, h = sizes.tickHalf;
            YRect bar{l, py - t, r, py + t};
            YRect leftTick{l - t, py - h, l + t, py + h};
            YRect rightTick{r - t, py - h, r + t, py + h};
            drawer.SetClip(px >= editor.plotRect.x0 && px <= editor.plotRect.x1 ? layer : barClip);
            drawer.FillRectangle(bar, g78, BlendMode::AlphaBlend);
            drawer.FillRectangle(leftTick, g78, BlendMode::AlphaBlend);
            drawer.FillRectangle(rightTick, g78, BlendMode::AlphaBlend);
        } else if (!editable) {
            return false;
        }
        if (envelope->ShowEnvPoints) {
            YColor color = g78;
            if ((p.Flags & EnvelopePoint::Selected) || (rectangle && InSelectionRectangle(p)))
                color = SelectedColor;
            else if ((p.Flags & EnvelopePoint::Locked) || p.Has(EnvelopePoint::FixedX | EnvelopePoint::FixedY))
                color = LockedColor;
            drawer.SetClip(layer);
            drawer.FillCircle(YPoint{px, py}, sizes.pointRadius, color, BlendMode::AlphaBlend);
        }
    }
    return true;
}

// The curvature circles, in the layer.
void EnvelopeGraph::PaintCurvatureCircles(YGraphEditor& editor, YDrawer& drawer, const PaintFrame& frame)
{
    if (envelope->Mode == YEnvelope::ModeNormal) {
        drawer.SetClip(LayerOf(editor, frame));
        const int32_t count = frame.count;
        const PaintSizes& sizes = frame.sizes;
        for (int32_t i = 0; i + 1 < count; ++i) {
            if (!HasCurvatureCircle(paintCopy.GetPoint(i).Type))
                continue;
            double hx = 0, hy = 0;
            GetCurvatureHandle(paintCopy, curve, i, hx, hy);
            const YPoint centre{Truncated(Column(hx)), Truncated(Row(hy))};
            drawer.FillCircle(centre, sizes.circleRadius, frame.contrast, BlendMode::AlphaBlend);
            drawer.Circle(centre, sizes.circleRadius, frame.g78, BlendMode::AlphaBlend);
        }
    }
}

// The value label of what the mouse drags or is over.
void EnvelopeGraph::ShowValueLabel(YGraphEditor& editor, const PaintFrame& frame)
{
    const int32_t count = frame.count;
    const EnvelopePointerState& mouse = pointers[0];
    YString text;
    if (mouse.hitIndex >= 0) {
        const int32_t i = std::min(mouse.hitIndex, count - 1);
        hoveredPoint = i;
        const EnvelopePoint& p = paintCopy.GetPoint(i);
        switch (mouse.drag) {
        case EnvelopeDrag::Rectangle:
            text = YFormatter(YString("{0}, {1}\n{2}, {3}"))
                       .Arg(editor.formatBottom ? editor.formatBottom(selectX1) : YString())
                       .Arg(editor.FormatYValue(selectY1))
                       .Arg(editor.formatBottom ? editor.formatBottom(selectX2) : YString())
                       .Arg(editor.FormatYValue(selectY2))
                       .Result();
            break;
        case EnvelopeDrag::Curvature: text = p.GetCurveText(); break;
        case EnvelopeDrag::Segment:
            text = YFormatter(YString("A = {0}\nB = {1}"))
                       .Arg(PointText(editor, i))
                       .Arg(i + 1 < count ? PointText(editor, i + 1) : YString())
                       .Result();
            break;
        case EnvelopeDrag::SmoothLeft: text = FormatPercent(p.SmoothX1); break;
        case EnvelopeDrag::SmoothRight: text = FormatPercent(p.SmoothX2); break;
        case EnvelopeDrag::Point:
        case EnvelopeDrag::Selection: text = PointText(editor, i); break;
        }
    } else {
        const YPoint at = editor.GetMousePos();
        const int32_t hit = HitPoint(editor, false, at.x, at.y);
        if (hit >= 0 && hit < count) {
            hoveredPoint = hit;
            text = PointText(editor, hit);
        } else if (RectContains(frame.framed, editor.plotRect)) {
            hoveredPoint = -1;
        }
    }
    if (!text.IsEmpty())
        editor.SetValueLabel(text, 0);
}
