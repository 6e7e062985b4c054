// YGraphEditor::Paint: axis lines, labels and grid lines of the three axes (from a grid that
// accepts the zoom, else evenly spaced numbers), the snap lists, the sources in two layers,
// diagonals, crosshair, the position readout and the rubber band.

#include <algorithm>
#include <cmath>

#include "core/FloatConversion.h"
#include "core/YException.h"
#include "core/YLock.h"
#include "graphics/drawing/DrawerClipGuard.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/fonts/YFont.h"
#include "graphs/editor/AxisMapping.h"
#include "graphs/editor/YGraphEditor.h"

namespace {

// Pixels kept free between the plot and the side labels. AxisRect takes it off the label strips,
// and PaintWithGrid hands the same value to the grid in its tick options.
constexpr int32_t LabelGap = 4;
constexpr uint8_t AlignLeft = 1, AlignRight = 2, AlignTop = 4, AlignBottom = 8;

// Replaces the alpha byte and keeps the 24 colour bits. The clamp matters because callers compute
// products that can pass 255: 256 shifted by 24 would fall out of 32 bits and turn an opaque
// colour into a fully transparent one.
YColor WithAlpha(YColor color, uint32_t alpha)
{
    return (color & 0x00FFFFFFu) | (std::min<uint32_t>(alpha, 255) << 24);
}

uint32_t AlphaOf(YColor color)
{
    return ColorAlpha(color);
}

// Both ends count as inside, since rectangles here name their last pixel and not the one after it.
// An empty rectangle, with x1 below x0, contains no point.
bool Inside(const YPoint& p, const YRect& r)
{
    return p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1;
}

YPen PenOf(YColor color)
{
    return YPen{color, 1, BlendMode::AlphaBlend};
}

}  // namespace

// The state of one paint.
class GraphEditorPainter {
public:
    // Holds plain references, so a painter must not outlive the editor or the drawer. Paint keeps
    // to this by making a temporary for a single Run.
    GraphEditorPainter(YGraphEditor& editor, YDrawer& drawer) : e(editor), d(drawer) {}

    void Run();

private:
    enum class Side { Bottom, Left, Right };

    void ComputeColors();
    void PaintGridAxis(Side side);
    bool PaintWithGrid(Side side, GraphGrid& grid);
    void PaintFallback(Side side);
    void PaintLabel(const YTextPainterPtr& label, const YRect& rect, uint8_t alignment, StyleFont fontIndex);
    void PaintText(const YString& text, const YRect& rect, TextLayout layout);
    void PaintSmallLinesBetween(Side side, const GraphLabelList& list);
    void LineAcross(Side side, double pixel, YColor color);
    void PaintSources();
    void PaintCrosshair();
    void PaintReadout();
    void ShowReadout(const YString& text, YColor color, const YPoint& point);
    void PaintRubberBand();
    YRect AxisRect(Side side) const;

    YGraphEditor& e;
    YDrawer& d;
    // Copied from the editor at the start of Run, so all steps of one paint work with the same
    // rectangle. Both ends are inclusive: the width is x1 - x0 + 1.
    YRect plot;
    YRect client;
    YColor base = 0;
    // Colour of the axis lines and of the label texts. ComputeColors has to set it before either
    // is drawn.
    YColor labelColor = 0;
    YColor mainColor = 0;
    YColor smallColor = 0;
    // Smallest distance between evenly spaced labels, in device pixels. Run sets sx and sy from
    // the editor's values and keeps them at 1 or more, because PaintFallback divides by both.
    int32_t sx = 60;
    int32_t sy = 30;
};

// No exception leaves this method. When one is thrown halfway, the steps after it are skipped for
// this paint, while the clip guards and the lock are released by their destructors as the stack
// unwinds.
void YGraphEditor::Paint(YDrawer& drawer)
{
    try {
        GraphEditorPainter(*this, drawer).Run();
    } catch (const YException&) {
        // dropped: a paint that fails leaves the editor usable
    } catch (...) {
        ReportSystemException(YString("YGraphEditor::Paint axes"));
    }
}

void GraphEditorPainter::Run()
{
    plot = e.plotRect;
    client = e.GetClientArea();
    // A plot one pixel wide has x1 equal to x0 and is still painted. An empty one returns before
    // the event is raised and before the snap lists are cleared, so they keep the values of the
    // last full paint.
    if (plot.x1 < plot.x0 || plot.y1 < plot.y0)
        return;
    // Handlers run before the colours, spacings and flags are read, so what they change there
    // shows in this same paint. The plot and client rectangles were already copied above and stay
    // as they were.
    GraphEditorEventArgs args;
    args.sender = &e;
    args.editor = &e;
    e.OnBeforePaint.ExecuteImmediately(args);

    ComputeColors();
    sx = std::max(1, d.ScaleX(e.minLabelSpacingX));
    sy = std::max(1, d.ScaleX(e.minLabelSpacingY));
    if (e.axisFlags & YGraphEditor::AxisLines) {
        d.Line(YPoint{plot.x0, plot.y1}, YPoint{plot.x1, plot.y1}, PenOf(labelColor));
        d.Line(YPoint{plot.x0, plot.y0}, YPoint{plot.x0, plot.y1}, PenOf(labelColor));
    }
    // Each paint collects the snap values anew. Just PaintWithGrid and PaintSmallLinesBetween
    // refill the lists, so an axis drawn by PaintFallback leaves its list empty.
    e.snapX = SnapList{};
    e.snapY = SnapList{};
    {
        // The lock covers the three axes, where grids lent by a source may be read, and is
        // released at the end of this block, before the sources paint. The editor's lock pointer
        // may be null.
        ScopedLock hold(e.paintLock);
        PaintGridAxis(Side::Bottom);
        PaintGridAxis(Side::Left);
        PaintGridAxis(Side::Right);
    }

    // Diagonals through the ranges' corners, in axis fractions of the ranges' own ends.
    if (e.overlayFlags & (YGraphEditor::DiagonalUp | YGraphEditor::DiagonalDown)) {
        // In a zoomed view the corners lie outside the plot, so the lines need the clip. With a
        // view of 0.25 to 0.75 on pixels 0 to 400, fraction 0 maps to -200 and fraction 1 to 600.
        DrawerClipGuard clip(d, plot, ClipMode::Intersect);
        const AxisMapping x = AxisMapping::Make(e.viewMinX.Get(), e.viewMaxX.Get(), plot.x0, plot.x1);
        // The bottom pixel goes first because values grow upward while pixel rows grow downward.
        const AxisMapping y = AxisMapping::Make(e.viewMinY.Get(), e.viewMaxY.Get(), plot.y1, plot.y0);
        const YPointD low{x.ToPixel(0), y.ToPixel(0)}, high{x.ToPixel(1), y.ToPixel(1)};
        if (!clip.IsEmpty() && (e.overlayFlags & YGraphEditor::DiagonalUp))
            d.Line(low, high, PenOf(mainColor));
        if (!clip.IsEmpty() && (e.overlayFlags & YGraphEditor::DiagonalDown))
            d.Line(YPointD{low.x, high.y}, YPointD{high.x, low.y}, PenOf(mainColor));
    }

    // Cleared before the sources paint, since a source may set the position text while it does.
    // PaintReadout looks at it afterwards, so these calls must keep their order.
    e.positionText = YString();
    // The tracked position is copied once, so sources, crosshair and readout of one paint agree on
    // where the mouse is.
    e.mousePos = e.trackedMouse;
    PaintSources();
    PaintCrosshair();
    PaintReadout();
    PaintRubberBand();
}

// An axis or grid colour with alpha 0 counts as not set and is replaced by one derived from the
// style's base colour. Derived alphas are the base alpha scaled by a style metric out of 256: base
// 255 and metric 200 give (200 * 256) >> 8 = 200, base 127 gives 100.
void GraphEditorPainter::ComputeColors()
{
    base = d.GetColor(StyleColor::Shape);
    const uint32_t a = AlphaOf(base);
    labelColor = AlphaOf(e.axisColor) != 0
                     ? e.axisColor
                     : WithAlpha(base, (uint32_t(d.GetMetric(StyleMetric::GraphUnitsAlpha)) * (a + 1)) >> 8);
    const YColor contrast = MakeContrastColor(base);
    if (AlphaOf(e.gridColor) != 0) {
        mainColor = e.gridColor;
        // Small lines get half the alpha of the main ones, rounded up: 255 becomes 128, and 1
        // stays 1 and so remains visible.
        smallColor = WithAlpha(e.gridColor, (AlphaOf(e.gridColor) + 1) / 2);
    } else {
        mainColor = WithAlpha(contrast, ((a + 1) * uint32_t(d.GetMetric(StyleMetric::GraphGridAlpha))) >> 8);
        smallColor = WithAlpha(contrast, ((a + 1) * uint32_t(d.GetMetric(StyleMetric::GraphGridSmallAlpha))) >> 8);
    }
}

// Gives the strip outside the plot where an axis has its labels. Left and right strips can come
// out empty, with x1 below x0, when the client area leaves no room beside the plot.
YRect GraphEditorPainter::AxisRect(Side side) const
{
    // The side labels keep off the room of the markers beside the plot.
    const int32_t room = e.GetMarkerSideRoom();
    switch (side) {
    case Side::Bottom: return YRect{plot.x0, plot.y1 + 1, plot.x1, client.y1};
    case Side::Left: return YRect{client.x0, plot.y0, plot.x0 - LabelGap - room, plot.y1};
    case Side::Right: break;
    }
    return YRect{plot.x1 + LabelGap + room, plot.y0, client.x1, plot.y1};
}

// A grid lent by a source takes precedence over the editor's own. PaintWithGrid refuses before it
// has drawn a line or stored a snap value, so the fallback starts on an untouched axis.
void GraphEditorPainter::PaintGridAxis(Side side)
{
    GraphGrid* grid = nullptr;
    switch (side) {
    case Side::Bottom: grid = e.sourceGridBottom ? e.sourceGridBottom : e.gridBottom; break;
    case Side::Left: grid = e.sourceGridLeft ? e.sourceGridLeft : e.gridLeft; break;
    case Side::Right: grid = e.sourceGridRight ? e.sourceGridRight : e.gridRight; break;
    }
    if (grid == nullptr || !PaintWithGrid(side, *grid))
        PaintFallback(side);
}

// Returns false just when the grid rejects the zoom. True means the axis is settled, even if the
// clip left nothing to draw, so that PaintFallback does not draw over it.
bool GraphEditorPainter::PaintWithGrid(Side side, GraphGrid& grid)
{
    const bool bottom = side == Side::Bottom, left = side == Side::Left;
    const uint8_t z = e.zoomFlags, ax = e.axisFlags;
    const bool labels =
        bottom ? (z & YGraphEditor::LabelsBottom) != 0 : (left ? (z & YGraphEditor::LabelsLeft) != 0 : true);
    // The part of the axis in view, as fractions. A vertical axis that does not follow the zoom
    // keeps 0 to 1 and shows its whole range however far the editor is zoomed in.
    double vs = 0, ve = 1;
    if (bottom) {
        vs = e.viewMinX.Get();
        ve = e.viewMaxX.Get();
    } else if ((left && (ax & YGraphEditor::LeftFollowsZoom)) || (!left && (ax & YGraphEditor::RightFollowsZoom))) {
        vs = e.viewMinY.Get();
        ve = e.viewMaxY.Get();
    }
    GraphLabelList list;
    const AxisOrientation orientation = bottom ? AxisOrientation::Horizontal : AxisOrientation::Vertical;
    if (!grid.ComputeAxisTicks(d, AxisRect(side), orientation, list, GraphTickOptions{LabelGap, labels}, vs, ve,
                               side == Side::Right ? StyleFont::Own : StyleFont::Small))
        return false;
    // One clip serves labels and grid lines, so for the bottom and left axes it joins the label
    // strip with the plot. The right axis draws no grid lines and needs just its strip.
    YRect clipRect = bottom ? YRect{plot.x0, plot.y0, plot.x1, client.y1}
                     : left ? YRect{client.x0, plot.y0, plot.x1, plot.y1}
                            : YRect{plot.x1, plot.y0, client.x1, plot.y1};
    if (clipRect.x1 < clipRect.x0 || clipRect.y1 < clipRect.y0)
        return true;
    DrawerClipGuard clip(d, clipRect, ClipMode::Intersect);
    if (clip.IsEmpty())
        return true;
    const int32_t count = list.labels.GetCount();
    if (labels) {
        const uint8_t alignment = bottom ? AlignTop | AlignBottom : left ? AlignRight : AlignLeft;
        for (int32_t i = 0; i < count; ++i) {
            // A label belongs to a tick inside the plot and is shown whole: moved inward where it
            // would run over the plot's end, not cut there.
            const GraphLabel& label = *list.labels[i];
            const int32_t low = bottom ? plot.x0 : plot.y0, high = bottom ? plot.x1 : plot.y1;
            if (label.pixel < low || label.pixel > high + 1)
                continue;
            YRect rect = label.rect;
            // References into the copied rectangle, along the axis, so one piece of code serves
            // both directions. With a low end of 50, a label at 42 to 70 gets shift 8 and lands at
            // 50 to 78; with a high end of 450, one at 440 to 460 moves by -10.
            int32_t& from = bottom ? rect.x0 : rect.y0;
            int32_t& to = bottom ? rect.x1 : rect.y1;
            const int32_t shift = from < low ? low - from : to > high ? high - to : 0;
            from += shift;
            to += shift;
            PaintLabel(label.label, rect, bottom ? 5 : alignment,
                       side == Side::Right ? StyleFont::Small : StyleFont::Own);
        }
    }
    // The horizontal lines and the vertical snap list belong to the left axis. Going on here would
    // put a second set of both on top of them.
    if (side == Side::Right)
        return true;
    const bool gridLines = bottom ? (ax & YGraphEditor::GridX) != 0 : (ax & YGraphEditor::GridY) != 0;
    if (!gridLines)
        return true;
    SnapList& snap = bottom ? e.snapX : e.snapY;
    // With axis lines on, the first and last ticks get neither a grid line nor a snap value.
    const bool skipEnds = (ax & YGraphEditor::AxisLines) != 0;
    for (int32_t i = 0; i < count; ++i) {
        if (skipEnds && (i == 0 || i == count - 1))
            continue;
        LineAcross(side, list.labels[i]->pixel, mainColor);
        // Values are stored as fractions of the axis, not as pixels, so they do not depend on the
        // plot's size.
        snap.values.push_back(list.labels[i]->value);
    }
    PaintSmallLinesBetween(side, list);
    return true;
}

// Small lines supplied by the grid are used as they are. Without them, each gap between two
// neighbouring labels is cut into the editor's number of steps; a step count of 0 or less adds
// nothing.
void GraphEditorPainter::PaintSmallLinesBetween(Side side, const GraphLabelList& list)
{
    const bool bottom = side == Side::Bottom;
    SnapList& snap = bottom ? e.snapX : e.snapY;
    const int32_t steps = bottom ? e.gridStepsX : e.gridStepsY;
    if (list.smallLines.empty() && steps > 0) {
        for (int32_t i = 0; i + 1 < list.labels.GetCount(); ++i) {
            const GraphLabel& a = *list.labels[i];
            const GraphLabel& b = *list.labels[i + 1];
            // Starts at 1 and stops before steps, because the labels at both ends have their main
            // lines. Four steps between pixels 0 and 100 give lines at 25, 50 and 75; one step
            // gives none.
            for (int32_t j = 1; j < steps; ++j) {
                const int32_t pixel = TruncateToInt32(j * (b.pixel - a.pixel) / steps + a.pixel);
                LineAcross(side, pixel, smallColor);
                snap.values.push_back(j * (b.value - a.value) / steps + a.value);
            }
        }
        return;
    }
    for (const GraphGridLine& line : list.smallLines) {
        LineAcross(side, line.pixel, smallColor);
        snap.values.push_back(line.value);
    }
}

// The fraction of a pixel is dropped, so 10.9 is drawn at 10. The line spans the whole plot across
// the axis.
void GraphEditorPainter::LineAcross(Side side, double pixel, YColor color)
{
    const int32_t p = TruncateToInt32(pixel);
    if (side == Side::Bottom)
        d.Line(YPoint{p, plot.y0}, YPoint{p, plot.y1}, PenOf(color));
    else
        d.Line(YPoint{plot.x0, p}, YPoint{plot.x1, p}, PenOf(color));
}

// Labels take the axis label colour in place of their painter's own. StyleFont::Own stands for
// leaving the painter's font alone; any other value replaces it. Editing goes through a copied
// pointer because the label comes in as const.
void GraphEditorPainter::PaintLabel(const YTextPainterPtr& label, const YRect& rect, uint8_t alignment,
                                    StyleFont fontIndex)
{
    YTextPainterPtr copy = label;
    YTextPainter& painter = copy.Edit();
    painter.colorIndex = std::nullopt;
    painter.explicitColor = labelColor;
    if (fontIndex != StyleFont::Own)
        painter.fontIndex = fontIndex;
    painter.Paint(copy, d, rect, &alignment, 255);
}

void GraphEditorPainter::PaintText(const YString& text, const YRect& rect, TextLayout layout)
{
    if (YFont* font = d.GetFont(StyleFont::Small))
        d.AlignedTextOut(*font, rect, text, layout | TextLayout::SingleLine, labelColor, BlendMode::AlphaBlend);
}

// Labels and lines for an axis without a usable grid. The axis is split into equal steps no
// shorter than the minimum spacing, and the texts are interpolated between the range values at the
// ends of the view. It records no snap values.
void GraphEditorPainter::PaintFallback(Side side)
{
    const uint8_t z = e.zoomFlags, ax = e.axisFlags;
    const YRect r = AxisRect(side);
    if (side == Side::Bottom) {
        const int32_t w = plot.x1 - plot.x0 + 1;
        // 601 pixels at a spacing of 60 give 10 steps. A plot narrower than one spacing gives 0;
        // the loops below then do not run, which also keeps them from dividing by n.
        const int32_t n = w / sx;
        if (z & YGraphEditor::LabelsBottom) {
            // The view's fractions turned into range values: a range of -2 to 3 with a view of 0.5
            // to 1 runs from 0.5 to 3.
            const double span = e.rangeMaxX - e.rangeMinX;
            const double f0 = e.rangeMinX + span * e.viewMinX.Get(), f1 = e.rangeMinX + span * e.viewMaxX.Get();
            PaintText(e.formatBottom(f0), r, TextLayout::Left | TextLayout::VCenter);
            PaintText(e.formatBottom(f1), r, TextLayout::Right | TextLayout::VCenter);
            for (int32_t i = 1; i < n; ++i) {
                // Multiplying before dividing spreads the remainder over the axis instead of
                // piling it up at the end, and 64 bits keep the product from overflowing. For 601
                // pixels in 10 steps the offsets are 60, 120, 180 and so on.
                const int32_t x = plot.x0 + int32_t(int64_t(i) * w / n);
                PaintText(e.formatBottom(f0 + i * (f1 - f0) / n),
                          YRect{x - e.minLabelSpacingX, r.y0, x + e.minLabelSpacingX, r.y1},
                          TextLayout::Center | TextLayout::VCenter);
            }
        }
        if (ax & YGraphEditor::GridX) {
            // Spacings of 60 and 30 double the line count, so 10 label steps with 4 grid steps
            // give m = 80 and 79 lines. As m is a multiple of n, each inner label has a line at
            // its place. Zero grid steps make m zero and draw nothing.
            const int64_t m = int64_t(std::max(1, sx / sy)) * n * e.gridStepsX;
            for (int64_t i = 1; i < m; ++i) {
                const int32_t x = plot.x0 + int32_t(i * w / m);
                const bool main = e.gridStepsX > 0 && i % e.gridStepsX == 0;
                d.Line(YPoint{x, plot.y0}, YPoint{x, plot.y1}, PenOf(main ? mainColor : smallColor));
            }
        }
        return;
    }
    const bool left = side == Side::Left;
    const bool follows = (ax & (left ? YGraphEditor::LeftFollowsZoom : YGraphEditor::RightFollowsZoom)) != 0;
    const double minimum = left ? e.rangeMinY : e.rangeMinR, maximum = left ? e.rangeMaxY : e.rangeMaxR;
    // An axis that does not follow the zoom uses fractions 0 and 1, so its texts span the full
    // range.
    const double g0 = minimum + (maximum - minimum) * (follows ? e.viewMinY.Get() : 0);
    const double g1 = minimum + (maximum - minimum) * (follows ? e.viewMaxY.Get() : 1);
    const int32_t h = plot.y1 - plot.y0 + 1;
    const int32_t n = h / sy;
    const bool labels = left ? (z & YGraphEditor::LabelsLeft) != 0 : (ax & YGraphEditor::LabelsRight) != 0;
    const auto& format = left ? e.formatLeft : e.formatRight;
    if (labels) {
        const TextLayout across = left ? TextLayout::Right : TextLayout::Left;
        PaintText(format(g0), r, across | TextLayout::Bottom);
        PaintText(format(g1), r, across);
        for (int32_t i = 1; i < n; ++i) {
            // Counted upward from the bottom row, as the values grow upward. With 200 rows and a
            // spacing of 30 there are 6 steps, and the first label sits 33 rows above the bottom.
            const int32_t y = plot.y1 - int32_t(int64_t(i) * h / n);
            PaintText(format(g0 + i * (g1 - g0) / n), YRect{r.x0, y - 10, r.x1, y + 10}, across | TextLayout::VCenter);
        }
    }
    // Grid lines come from the left axis alone; the right one ends with its labels.
    if (left && (ax & YGraphEditor::GridY)) {
        const int64_t m = int64_t(std::max(1, sy / sx)) * n * e.gridStepsY;
        for (int64_t i = 1; i < m; ++i) {
            const int32_t y = plot.y1 - int32_t(i * h / m);
            const bool main = e.gridStepsY > 0 && i % e.gridStepsY == 0;
            d.Line(YPoint{plot.x0, y}, YPoint{plot.x1, y}, PenOf(main ? mainColor : smallColor));
        }
    }
}

// Two passes, so that the top layer covers the rest whatever the order of adding. Both go from the
// last source to the first, which leaves the one added first uppermost within its layer. Sources
// with an overlay are skipped, as the overlay paints them.
void GraphEditorPainter::PaintSources()
{
    bool anyTop = false;
    for (int32_t i = e.sources.GetCount() - 1; i >= 0; --i) {
        GraphSource* source = e.sources[i];
        anyTop = anyTop || source->Test(GraphTopLayer);
        if (source->Test(GraphVisible) && !source->Test(GraphTopLayer) && source->overlay == nullptr)
            source->Paint(e, d);
    }
    if (!anyTop)
        return;
    for (int32_t i = e.sources.GetCount() - 1; i >= 0; --i) {
        GraphSource* source = e.sources[i];
        if (source->Test(GraphVisible) && source->Test(GraphTopLayer) && source->overlay == nullptr)
            source->Paint(e, d);
    }
}

void GraphEditorPainter::PaintCrosshair()
{
    if ((e.overlayFlags & (YGraphEditor::CrosshairX | YGraphEditor::CrosshairY)) == 0 || !Inside(e.mousePos, plot))
        return;
    const YColor one = d.GetColor(StyleColor::Shape);
    // About a third of the style colour's alpha: 255 gives (256 * 80) >> 8 = 80.
    const YColor color = WithAlpha(one, ((AlphaOf(one) + 1) * 80) >> 8);
    if (e.overlayFlags & YGraphEditor::CrosshairY) {
        // Equal ends make a rectangle one pixel high, because the ends are inclusive.
        YRect row{plot.x0, e.mousePos.y, plot.x1, e.mousePos.y};
        d.FillRectangle(row, color, BlendMode::AlphaBlend);
    }
    if (e.overlayFlags & YGraphEditor::CrosshairX) {
        YRect column{e.mousePos.x, plot.y0, e.mousePos.x, plot.y1};
        d.FillRectangle(column, color, BlendMode::AlphaBlend);
    }
}

// A text left by a source during this paint wins over the mouse position and is shown even with
// the mouse outside the plot. Colour 0 has alpha 0, which tells ShowReadout to choose a
// contrasting one.
void GraphEditorPainter::PaintReadout()
{
    if (!e.positionText.IsEmpty()) {
        ShowReadout(e.positionText, e.positionColor, e.positionPoint);
        return;
    }
    if ((e.overlayFlags & YGraphEditor::ReadoutMouse) == 0 || !Inside(e.mousePos, plot))
        return;
    // The fractions refer to the whole range, not to the visible part, so they are applied to the
    // range directly.
    const double fx = e.FractionX(e.mousePos.x), fy = e.FractionY(e.mousePos.y);
    const double x = e.rangeMinX + (e.rangeMaxX - e.rangeMinX) * fx;
    const double y = e.rangeMinY + (e.rangeMaxY - e.rangeMinY) * fy;
    ShowReadout(e.formatPosition(x, y), 0, YPoint{YGraphEditor::AtMouse, YGraphEditor::AtMouse});
}

void GraphEditorPainter::ShowReadout(const YString& text, YColor color, const YPoint& point)
{
    YFont* font = d.GetFont(StyleFont::Own);
    if (font == nullptr)
        return;
    if (AlphaOf(color) == 0)
        color = MakeContrastColor(d.GetColor(StyleColor::Shape));
    // The 4 extra pixels are two on each side, one for the outline and one for air. The text
    // rectangle below is inset by the same 2.
    const auto extent = font->GetTextExtent(text);
    const int32_t width = TruncateToInt32(double(extent.first) + 4),
                  height = TruncateToInt32(double(extent.second) + 4);
    const bool atMouse = point.x == YGraphEditor::AtMouse && point.y == YGraphEditor::AtMouse;
    const YPoint anchor = atMouse ? e.mousePos : point;
    // The gap keeps the box clear of the mouse pointer. A point given by a source gets none.
    const int32_t gap = atMouse ? d.ScaleX(20) : 0;
    // Below and right of the anchor, or above and left where the box would leave the plot.
    auto place = [gap](int32_t low, int32_t high, int32_t at, int32_t size) {
        // On pixels 0 to 299 with size 50 and gap 20, a mouse at 10 starts the box at 30. At 297
        // it would end at 366, so it goes to 297 - 50 - 1 - 20 = 226 and ends at 275. A box that
        // fits on neither side starts at the low end.
        const int64_t start = int64_t(std::max(low, at)) + gap;
        if (start + size - 1 <= high)
            return int32_t(start);
        return int32_t(std::max<int64_t>(low, int64_t(std::min(at, high)) - size - 1 - gap));
    };
    const int32_t x0 = place(plot.x0, plot.x1, anchor.x, width);
    const int32_t y0 = place(plot.y0, plot.y1, anchor.y, height);
    YRect box{x0, y0, x0 + width - 1, y0 + height - 1};

    const YColor contrast = MakeContrastColor(color);
    const uint32_t r = (contrast >> 16) & 0xFF, g = (contrast >> 8) & 0xFF, b = contrast & 0xFF;
    // The weights add up to 65535, not 65536, so white comes out as 254 and black as 0.
    const uint32_t grey = (r * 19595 + g * 38469 + b * 7471) >> 16;
    const YColor boxColor = (color & 0xFF000000u) | (grey << 16) | (grey << 8) | grey;
    YRect outline = box;
    d.Rectangle(outline, boxColor, BlendMode::AlphaBlend);
    // One pixel smaller on each side, so the translucent fill does not blend over the outline.
    YRect inner{box.x0 + 1, box.y0 + 1, box.x1 - 1, box.y1 - 1};
    d.FillRectangle(inner, WithAlpha(boxColor, ((AlphaOf(boxColor) + 1) * 100) >> 8), BlendMode::AlphaBlend);
    const YRect textRect{box.x0 + 2, box.y0 + 2, box.x1 - 2, box.y1 - 2};
    d.AlignedTextOut(*font, textRect, text, TextLayout::Left, color, BlendMode::AlphaBlend);
}

void GraphEditorPainter::PaintRubberBand()
{
    if ((e.zoomFlags & YGraphEditor::DraggingZoomRect) == 0)
        return;
    // The drag is kept in axis fractions and turned into pixels here with the current view, so the
    // band stays on the same values if the view changes during the drag.
    const AxisMapping x = AxisMapping::Make(e.viewMinX.Get(), e.viewMaxX.Get(), plot.x0, plot.x1);
    const AxisMapping y = AxisMapping::Make(e.viewMinY.Get(), e.viewMaxY.Get(), plot.y1, plot.y0);
    const int32_t ax = RoundToInt32(x.ToPixel(e.dragFromX)), bx = RoundToInt32(x.ToPixel(e.dragToX));
    const int32_t ay = RoundToInt32(y.ToPixel(e.dragFromY)), by = RoundToInt32(y.ToPixel(e.dragToY));
    // Sorting the corners lets the drag go in any direction; the vertical mapping also turns the
    // larger fraction into the smaller row.
    YRect band{std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
    const YColor four = d.GetColor(StyleColor::Blue);
    YRect fill = band;
    d.FillRectangle(fill, WithAlpha(four, ((AlphaOf(four) + 1) * 50) >> 8), BlendMode::AlphaBlend);
    d.Rectangle(band, 0xFF040000u, BlendMode::AlphaBlend);
}
