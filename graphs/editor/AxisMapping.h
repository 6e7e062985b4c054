#pragma once
// AxisMapping: the one linear map between the values of one axis and its pixels, shared by the
// graph editor's fraction maps, the mapped graph sources and the envelope graph. start .. end is
// shown from pixel `from` to pixel `to` (to below from on a y axis, which grows upwards):
//
//     AxisMapping x = AxisMapping::Make(0.25, 0.75, plot.x0, plot.x1);
//     double pixel = x.ToPixel(0.5);          // the middle column
//     double value = x.ToValue(plot.x0);      // 0.25
//
// Degenerate plots and windows never divide by zero: a plot one pixel wide or high (from = to)
// has 0 units per pixel, so every pixel shows the start; a window of zero or not finite width
// counts as 1 wide. Every value a finite mapping gives is finite.

struct AxisMapping {
    double offset = 0;         // minus the start
    double pixelsPerUnit = 0;  // negative on a y axis
    double unitsPerPixel = 0;
    double origin = 0;  // the pixel of the start

    double ToPixel(double value) const { return (value + offset) * pixelsPerUnit + origin; }
    double ToValue(double pixel) const { return (pixel - origin) * unitsPerPixel - offset; }

    static AxisMapping Make(double start, double end, double from, double to)
    {
        double width = end - start;
        if (!(width != 0) || width - width != 0)
            width = 1;
        const double pixels = to - from;
        AxisMapping m;
        m.offset = -start;
        m.origin = from;
        m.pixelsPerUnit = pixels / width;
        m.unitsPerPixel = pixels != 0 ? width / pixels : 0;
        return m;
    }
};
