/*
 * Takes a snapshot of the source's ranges at layout and builds both pixel mappings from it, so
 * later reads agree with each other until the next layout.
 */
#include "graphs/editor/MappedGraphSource.h"

#include "graphs/editor/YGraphEditor.h"

namespace {

// 1 / width, with an empty or not finite width counted as 1.
double Reciprocal(double width)
{
    // Infinity or NaN minus itself is NaN, which never equals 0, so one subtraction rejects both.
    return width != 0 && width - width == 0 ? 1 / width : 1;
}

}  // namespace

void MappedGraphSource::UpdateLayout(YGraphEditor& editor)
{
    UpdateMapping(editor);
}

void MappedGraphSource::UpdateMapping(YGraphEditor& editor)
{
    usedMinX = minX;
    usedMaxX = maxX;
    usedMinY = minY;
    usedMaxY = maxY;
    const double dx = maxX - minX, dy = maxY - minY;
    double x0 = minX, x1 = maxX, y0 = minY, y1 = maxY;
    if (Test(GraphFollowViewX)) {
        // The zoom window is a fraction of the range: 0.25 on a range of 0 to 10 gives 2.5.
        x0 = minX + editor.viewMinX.Get() * dx;
        x1 = minX + editor.viewMaxX.Get() * dx;
    }
    if (Test(GraphFollowViewY)) {
        y0 = minY + editor.viewMinY.Get() * dy;
        y1 = minY + editor.viewMaxY.Get() * dy;
    }
    const YRect& plot = editor.plotRect;
    mapX = AxisMapping::Make(x0, x1, plot.x0, plot.x1);
    // The bottom row goes first because rows count downwards.
    mapY = AxisMapping::Make(y0, y1, plot.y1, plot.y0);
    reciprocalWidthX = Reciprocal(dx);
    reciprocalWidthY = Reciprocal(dy);
}
