/*
 * Draws a small picture of a curve or a run of straight lines into a coverage mask. Draw clears
 * the mask, puts the pen at the bottom left, then either joins a fixed list of corners or samples
 * TypeCurve once per pixel column and joins the samples through LineTo, with discs on some types.
 * Lines and discs both end in AddCoverage, which holds the clip test and the saturation. The pen
 * is shared state: each segment starts where the one before it ended.
 */
#include "graphs/tools/PointTypeIcon.h"

#include <algorithm>
#include <cmath>

#include "dsp/envelope/YEnvelope.h"

namespace {

constexpr uint8_t FullCoverage = 255;
constexpr double Tolerance = 1.2e-38;
constexpr double SamePoint = 1e-10;
constexpr int32_t DiscRadius = 2;
constexpr int32_t Steps = 42;

// The curve of a type over t in 0..1, rising from 0 to 1.
double PowerCurve(double t, double e, double inverse)
{
    // The max calls keep pow from a negative base, which with a fractional exponent gives NaN. The
    // callers pass 1 / e as inverse, so t and the result y satisfy t^e + (1 - y)^e = 1.
    return 1 - std::pow(std::max(0.0, 1 - std::pow(std::max(0.0, t), e)), inverse);
}

double DoubleQuartic(double s)
{
    return 0.9 * s * s * s * s + 0.1 * s;
}

double TypeCurve(int32_t type, double t)
{
    switch (type) {
    case EnvelopeMode1: return t * t;
    case EnvelopeMode2: return t * t * t * t;
    case EnvelopeMode3: return PowerCurve(t, 14.879731724872837, 0.06720551273974976);
    case EnvelopeFree1: {
        // The quadratic Bézier from (0, 0) over (1, 0.6) to (1, 1), taken at x = t.
        const double r = 1 - t;
        // On this curve x = 2s - s², which solves to s = 1 - sqrt(1 - t); y is then 2 · 0.6 · s(1
        // - s) + s², the polynomial returned below.
        const double s = 1 - (r > 0 ? std::sqrt(r) : 0.0);
        return 1.2 * s - 0.2 * s * s;
    }
    case EnvelopeDouble1:
        if (t < 0.5)
            return 0.5 * DoubleQuartic(2 * t);
        // The first half turned about (0.5, 0.5). DoubleQuartic(1) is 1, so both halves meet at
        // 0.5.
        return 0.5 + 0.5 * (1 - DoubleQuartic(1 - 2 * (t - 0.5)));
    case EnvelopeDouble2:
        if (t < 0.5)
            return 0.5 * PowerCurve(2 * t, 6.578813478960581, 0.15200309344505006);
        return 0.5 + 0.5 * PowerCurve(2 * (t - 0.5), 0.30102999566398114, 3.321928094887363);
    case EnvelopeSmooth1:
    case EnvelopeSmooth2: return 3 * t * t * t - 4 * t * t + 2 * t;
    case EnvelopeSaw: return 3 * t - std::floor(3 * t);
    // Two and a half periods, so the curve starts at 0 and ends at 1; the sine below does the
    // same, its argument running from -π/2 to 9π/2.
    case EnvelopeTriangles: return 1 - std::fabs(2 * (2.5 * t - std::floor(2.5 * t)) - 1);
    case EnvelopeSines: return 0.5 * std::sin(t * 15.707963267948966 - 1.5707963267948966) + 0.5;
    // Stairs and pulses have no formula here: Draw handles them before it samples any curve.
    default: return 0;
    }
}

bool HasMiddleDisc(int32_t type)
{
    return type == EnvelopeMode1 || type == EnvelopeMode2 || type == EnvelopeMode3 || type == EnvelopeDouble1 ||
           type == EnvelopeDouble2;
}

// Clips the segment to the rectangle (Liang–Barsky); false when nothing of it lies inside.
bool ClipSegment(YPointD& a, YPointD& b, double x0, double y0, double x1, double y1)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    // The fractions of the segment at which it comes into and goes out of the rectangle. From (-4,
    // 2) to (6, 2) with x0 = 0, enter becomes 4 / 10 and the start moves to x = 0.
    double enter = 0, leave = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - x0, x1 - a.x, a.y - y0, y1 - a.y};
    for (int32_t i = 0; i < 4; ++i) {
        // Parallel to this edge, so there is no crossing to divide for: the segment is wholly
        // outside it or not limited by it.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0)
            enter = std::max(enter, r);
        else
            leave = std::min(leave, r);
    }
    if (enter > leave)
        return false;
    // Both ends are computed from the old start, so it is kept before a is overwritten.
    const YPointD start = a;
    a = YPointD{start.x + enter * dx, start.y + enter * dy};
    b = YPointD{start.x + leave * dx, start.y + leave * dy};
    return true;
}

}  // namespace

void PointTypeIcon::AddCoverage(int32_t x, int32_t y, int32_t weight)
{
    // The line plotter passes right and lower neighbours unchecked, so this test keeps a position
    // on clip.x1 from writing to the column after it.
    if (weight == 0 || x < clip.x0 || x > clip.x1 || y < clip.y0 || y > clip.y1)
        return;
    uint8_t& pixel = At(x, y);
    pixel = uint8_t(std::min(255, pixel + weight));
}

void PointTypeIcon::DrawLine(const YPointD& from, const YPointD& to, uint8_t value)
{
    if (!HasPixels() || clip.x1 < clip.x0 || clip.y1 < clip.y0)
        return;
    YPointD a = from, b = to;
    // Clipping comes before stepping, so the number of steps depends on the clip rectangle and not
    // on the line's length.
    if (!ClipSegment(a, b, clip.x0, clip.y0, clip.x1, clip.y1))
        return;
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    // A segment of length 0 gets a made-up direction instead of a division by zero, and plots one
    // point.
    const YPointD d = length > 0 ? YPointD{(b.x - a.x) / length, (b.y - a.y) / length} : YPointD{1, 0};
    // With value + 1, a shift by 8 leaves full value exact: 255 * 256 >> 8 is 255.
    const int32_t v = value + 1;
    const auto plot = [&](double px, double py) {
        const auto ix = int32_t(px), iy = int32_t(py);
        // The fractions in 0..255 split the point over its four pixels: at (3, 3.5) fx is 0 and fy
        // 127, which gives row 3 a weight of 128 and row 4 a weight of 127.
        const auto fx = int32_t(uint8_t((px - ix) * 255)), fy = int32_t(uint8_t((py - iy) * 255));
        AddCoverage(ix + 1, iy + 1, ((((fx + 1) * fy) >> 8) * v) >> 8);
        AddCoverage(ix + 1, iy, ((((fx + 1) * (255 - fy)) >> 8) * v) >> 8);
        AddCoverage(ix, iy + 1, (((fy * (256 - fx)) >> 8) * v) >> 8);
        AddCoverage(ix, iy, ((((255 - fy) * (256 - fx)) >> 8) * v) >> 8);
    };
    // Here x hardly advances and cannot end the loop, so y counts instead, from top to bottom
    // whichever way the line runs.
    if (std::fabs(d.x) < 0.001) {
        const double top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
        const double step = std::fabs(d.y);
        double x = a.x;
        for (double y = top; y <= bottom + Tolerance; y += step, x += d.x)
            plot(x, y);
        return;
    }
    if (a.x > b.x + Tolerance)
        return;
    YPointD p = a;
    plot(p.x, p.y);
    while (p.x + d.x <= b.x + Tolerance) {
        p = YPointD{p.x + d.x, p.y + d.y};
        plot(p.x, p.y);
    }
}

void PointTypeIcon::FillDisc(const YPoint& centre, int32_t radius, uint8_t value)
{
    if (!HasPixels() || radius < 0)
        return;
    // In 64 bits, a centre near the int32_t limits cannot overflow when the radius is added.
    const int64_t left = int64_t(centre.x) - radius, right = int64_t(centre.x) + radius;
    const int64_t top = int64_t(centre.y) - radius, bottom = int64_t(centre.y) + radius;
    if (right < clip.x0 || left > clip.x1 || bottom < clip.y0 || top > clip.y1)
        return;
    const int32_t v = value + 1;
    const double r = radius;
    const auto edge = [&](int32_t dx, int32_t dy) {
        // Full up to the radius, fading to 0 one pixel beyond it: for radius 2 the pixel at (1, 2)
        // is 2.236 away, so c is 0.764 and the result 194.
        const double c = std::clamp(r - std::sqrt(double(dx) * dx + double(dy) * dy) + 1, 0.0, 1.0);
        return int32_t(c * 255);
    };
    for (int32_t dy = -radius; dy <= radius; ++dy) {
        const int64_t y = int64_t(centre.y) + dy;
        if (y < clip.y0 || y > clip.y1)
            continue;
        // Half the row's width, measured at the row's edge nearer the centre. For radius 2, dy = 2
        // gives sqrt(1.75) + 0.5, cut to 1, so 3 pixels; dy = 1 gives 2, so 5. Radius 0 makes this
        // negative, hence the max below.
        const double across = r * r - (std::abs(dy) - 0.5) * (std::abs(dy) - 0.5);
        const auto h = int32_t(std::sqrt(std::max(0.0, across)) + 0.5);
        const bool outerRow = dy == -radius || dy == radius;
        for (int32_t dx = -h; dx <= h; ++dx) {
            const int64_t x = int64_t(centre.x) + dx;
            if (x < clip.x0 || x > clip.x1)
                continue;
            const int32_t c = outerRow || dx == -h || dx == h ? edge(dx, dy) : FullCoverage;
            AddCoverage(int32_t(x), int32_t(y), (c * v) >> 8);
        }
    }
}

void PointTypeIcon::LineTo(double x, double y)
{
    // The pen moves even when the step is too short to draw.
    if (std::fabs(penX - x) > SamePoint || std::fabs(penY - y) > SamePoint)
        DrawLine(YPointD{penX, penY}, YPointD{x, y}, FullCoverage);
    penX = x;
    penY = y;
}

void PointTypeIcon::Draw(int32_t type)
{
    SetSize(Side, Side);
    Fill(0);
    penX = 3;
    penY = 45;
    if (type < 0 || type >= EnvelopePointTypeCount)
        return;
    if (type == EnvelopeStairs || type == EnvelopePulses) {
        // The corners divide the width of 42 into quarters of 10.5; the middle levels lie 33% and
        // 66% of the height above 45.
        static constexpr YPointD stairs[] = {{13.5, 45},    {13.5, 31.14}, {24, 31.14}, {24, 17.28},
                                             {34.5, 17.28}, {34.5, 3},     {45, 3}};
        static constexpr YPointD pulses[] = {{3, 3},    {13.5, 3},  {13.5, 45}, {24, 45}, {24, 3},
                                             {34.5, 3}, {34.5, 45}, {45, 45},   {45, 3}};
        const auto draw = [&](const auto& corners) {
            for (const YPointD& corner : corners) {
                DrawLine(YPointD{penX, penY}, corner, FullCoverage);
                penX = corner.x;
                penY = corner.y;
            }
        };
        if (type == EnvelopeStairs)
            draw(stairs);
        else
            draw(pulses);
        return;
    }
    for (int32_t i = 1; i < Steps; ++i) {
        const double t = i * 0.023809523809523808;
        const double y = 45 - 42 * TypeCurve(type, t);
        LineTo(i + 3, y);
        // Step 21 is t = 0.5 and x = 24. For EnvelopeMode1 the curve is at 0.25 there, so y is
        // 34.5 and the disc sits on row 34.
        if (i == Steps / 2 && HasMiddleDisc(type))
            FillDisc(YPoint{24, int32_t(y)}, DiscRadius, FullCoverage);
    }
    // The samples stop at x = 44, where this steep curve is still near y = 41.7; the last line
    // makes the remaining climb.
    if (type == EnvelopeMode3)
        LineTo(45, 3);
    if (type == EnvelopeFree1)
        FillDisc(YPoint{45, 37}, DiscRadius, FullCoverage);
}
