/*
 * Paints the position line and its trails. The owner's handler runs before any field is read, so a
 * position, trail or shown flag it sets counts in the same paint.
 */
#include "graphs/editor/PositionMarkerGraph.h"

#include <cmath>

#include "core/FloatConversion.h"
#include "graphics/drawing/YDrawer.h"
#include "graphs/editor/AxisMapping.h"
#include "graphs/editor/YGraphEditor.h"

PositionMarkerGraph::~PositionMarkerGraph() = default;

void PositionMarkerGraph::Paint(YGraphEditor& editor, YDrawer& drawer)
{
    PositionMarkerArgs args;
    args.sender = this;
    args.source = this;
    OnBeforePaint.ExecuteImmediately(args);

    YColor color = 0;
    GetColor(color, editor, drawer);
    const uint32_t alpha = ColorAlpha(color);
    if (shown != 1)
        return;
    const double p = position != nullptr ? *position : ownPosition;
    const double from = editor.viewMinX.Get(), to = editor.viewMaxX.Get();
    // Written as a negated range test so that a NaN position is skipped too.
    if (!(p >= from && p <= to))
        return;
    const YRect& plot = editor.plotRect;
    // With a view of 0.25 to 0.75, position 0.5 lands midway across the plot.
    const double x = AxisMapping::Make(from, to, plot.x0, plot.x1).ToPixel(p);
    const YPen marker{color, wideLine ? drawer.ScaleX(3) : 1, BlendMode::AlphaBlend};
    auto trailPen = [&](int32_t j) {
        // Alpha 255 fades to 127, then 85.
        return YPen{(color & 0x00FFFFFFu) | ((alpha / uint32_t(j + 1)) << 24), 1, BlendMode::AlphaBlend};
    };
    if (pixelLines) {
        // Rounded once, so trails sit whole pixels from the marker.
        const int32_t x0 = RoundToInt32(x);
        drawer.Line(YPoint{x0, plot.y0}, YPoint{x0, plot.y1}, marker);
        // Counting starts at 1: a trailLeft of 3 draws two lines, 1 or less none.
        for (int32_t j = 1; j < trailLeft; ++j)
            drawer.Line(YPoint{x0 - j, plot.y0}, YPoint{x0 - j, plot.y1}, trailPen(j));
        for (int32_t j = 1; j < trailRight; ++j)
            drawer.Line(YPoint{x0 + j, plot.y0}, YPoint{x0 + j, plot.y1}, trailPen(j));
        return;
    }
    drawer.Line(YPointD{x, double(plot.y0)}, YPointD{x, double(plot.y1)}, marker);
    for (int32_t j = 1; j < trailLeft; ++j)
        drawer.Line(YPointD{x - j, double(plot.y0)}, YPointD{x - j, double(plot.y1)}, trailPen(j));
    for (int32_t j = 1; j < trailRight; ++j)
        drawer.Line(YPointD{x + j, double(plot.y0)}, YPointD{x + j, double(plot.y1)}, trailPen(j));
}
