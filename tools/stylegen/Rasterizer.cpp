/*
 * Draws an art document by counting, for each pixel, how many of its samples fall inside a shape,
 * and blending the shape's colour by that count. RenderArt checks the sizes, reduces the scale to
 * p / q and makes one Canvas per frame, on which the shapes are painted in document order. Each
 * painter converts its numbers to fine units through the FrameSpace, then hands Canvas::Paint a
 * bounding box, an inside test and a colour source. Paint visits only the pixels of that box
 * within the frame and passes those covered to Blend, which writes into the shared image. Later
 * shapes therefore lie over earlier ones, and the order of calls matters.
 */
#include "tools/stylegen/Rasterizer.h"

#include <algorithm>
#include <numeric>

namespace stylegen {

namespace {

// Products of coordinates reach the fourth power (ellipses, distances to segments); the limits
// of ArtFormat.h keep them below 2^110.
using Wide = __int128;

// Tied to two other constants: the 32 in FrameSpace (two steps per sample) and the 256 in Paint
// (16 x 16 samples). They must change together.
constexpr int32_t SamplesPerSide = 16;

// Rounds towards minus infinity, where plain division rounds towards zero: with a span of 128, -1
// belongs to pixel -1, not to pixel 0.
int64_t FloorDivide(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Rounds to the nearest integer, halves away from zero, for b > 0: 5 / 2 gives 3 and -5 / 2 gives
// -3, so rising and falling gradients round alike.
Wide DivideRounded(Wide a, Wide b)
{
    return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

// Widens before multiplying; the product of two int64_t values could overflow otherwise.
Wide Square(int64_t v)
{
    return Wide(v) * v;
}

// Coordinates of one frame in "fine" units: a canvas number of n/64 units becomes 2 * p * n,
// and the sample (i, j) of pixel (px, py) lies at 4q * (32 px + 2i + 1), where p / q is the
// reduced ratio output / canvas. Everything the tests compare is then an integer.
struct FrameSpace {
    // Example: a 32-unit canvas at 48 pixels has p = 3, q = 2. The canvas number 16 is stored as n
    // = 1024, so it becomes 2 * 3 * 1024 = 6144; a pixel spans 128 * 2 = 256, which puts the edge
    // at pixel 24, exactly half way.
    int64_t p = 1;
    int64_t q = 1;
    int32_t frame = 0;
    int32_t frames = 1;

    // The factor 2 lets HalfFine halve a line width without a remainder.
    int64_t Fine(const ArtNumber& number) const { return 2 * p * number.At(frame, frames); }
    // Half of a line width, in fine units.
    int64_t HalfFine(const ArtNumber& number) const { return p * number.At(frame, frames); }
    // Samples sit at odd multiples of 4q, symmetric about the pixel's centre: the centre is at 16
    // steps, samples 7 and 8 at 15 and 17.
    int64_t Sample(int32_t pixel, int32_t sample) const { return 4 * q * (32 * int64_t(pixel) + 2 * sample + 1); }
    int64_t PixelCentre(int32_t pixel) const { return 4 * q * (32 * int64_t(pixel) + 16); }
    int64_t PixelSpan() const { return 128 * q; }
};

// Only selects the pixels to test. A box that is too large costs time; one that is too small cuts
// the shape off.
struct Bounds {
    int64_t left, top, right, bottom;  // fine units, inclusive
};

struct Point {
    int64_t x, y;
};

// A rectangle with rounded or cut corners; empty when right <= left or bottom <= top.
struct RoundedRect {
    int64_t left, top, right, bottom, radius;
    CornerType type;

    bool IsEmpty() const { return right <= left || bottom <= top; }

    // Relies on the radius being at most half the shorter side, as MakeRect ensures; otherwise the
    // corner squares would overlap and the left or top branch would win.
    bool Contains(int64_t x, int64_t y) const
    {
        if (x < left || x >= right || y < top || y >= bottom)
            return false;
        if (radius <= 0)
            return true;
        // Distances from the centre of the nearest corner's disc, measured towards the corner. A
        // point outside the corner squares in either direction is already known to be inside.
        int64_t dx = 0, dy = 0;
        if (x < left + radius)
            dx = left + radius - x;
        else if (x > right - radius)
            dx = x - (right - radius);
        else
            return true;
        if (y < top + radius)
            dy = top + radius - y;
        else if (y > bottom - radius)
            dy = y - (bottom - radius);
        else
            return true;
        // The cut runs between the two points one radius away from the corner. With radius 2 at
        // the top left, dx = 2 - x and dy = 2 - y, so the test means x + y >= 2.
        if (type == CornerType::Cut)
            return dx + dy <= radius;
        return Square(dx) + Square(dy) <= Square(radius);
    }
};

RoundedRect MakeRect(int64_t left, int64_t top, int64_t right, int64_t bottom, int64_t radius, CornerType type)
{
    // Negative for an inverted rectangle, such as the inside of a thick outline. The max with 0
    // keeps the clamp's upper limit from falling below its lower one, which std::clamp does not
    // allow.
    const int64_t half = std::min(right - left, bottom - top) / 2;
    return RoundedRect{left, top, right, bottom, std::clamp<int64_t>(radius, 0, std::max<int64_t>(half, 0)), type};
}

// The ellipse with radii (rx, ry) around the centre, boundary included; none for a radius <= 0.
bool InEllipse(int64_t dx, int64_t dy, int64_t rx, int64_t ry)
{
    // Squaring would lose the sign, so a negative radius, as in rx - e for a line wider than the
    // shape, would otherwise act as a positive one.
    if (rx <= 0 || ry <= 0)
        return false;
    const Wide rx2 = Square(rx), ry2 = Square(ry);
    // The ellipse equation multiplied through by both squared radii, so that nothing is divided or
    // rounded.
    return Square(dx) * ry2 + Square(dy) * rx2 <= rx2 * ry2;
}

// The cross product of screen vectors taken with y pointing up: positive when v lies
// counter-clockwise of u as seen on screen.
Wide Cross(int64_t ux, int64_t uy, int64_t vx, int64_t vy)
{
    // Example: u = (1, 0) points right and v = (0, -1) up; the result is 0 * 0 - 1 * -1 = 1,
    // counter-clockwise.
    return Wide(uy) * vx - Wide(ux) * vy;
}

// The sector from the direction a counter-clockwise to the direction b (boundaries included);
// empty when a direction is missing or both point the same way.
struct Sector {
    int64_t ax, ay, bx, by;
    bool empty = false;
    bool wide = false;  // more than half a turn

    Sector(int64_t ax, int64_t ay, int64_t bx, int64_t by) : ax(ax), ay(ay), bx(bx), by(by)
    {
        const Wide turn = Cross(ax, ay, bx, by);
        const Wide dot = Wide(ax) * bx + Wide(ay) * by;
        // Parallel directions have turn 0; the dot product separates the same direction (empty)
        // from the opposite one, which is a valid half turn.
        empty = (ax == 0 && ay == 0) || (bx == 0 && by == 0) || (turn == 0 && dot > 0);
        wide = turn < 0;
    }

    bool Contains(int64_t x, int64_t y) const
    {
        if (empty)
            return false;
        // Each test is a half plane. Up to half a turn the sector is their intersection, beyond
        // that their union. From up (0, -1) to right (1, 0) the turn is -1, so the sector is wide,
        // and the lower right point (1, 1) is in it through beforeEnd alone.
        const bool afterStart = Cross(ax, ay, x, y) >= 0;
        const bool beforeEnd = Cross(x, y, bx, by) >= 0;
        return wide ? (afterStart || beforeEnd) : (afterStart && beforeEnd);
    }
};

// Within `half` of the segment a-b: with round ends (a capsule) or with flat ends at a and b.
bool NearSegment(const Point& a, const Point& b, int64_t x, int64_t y, int64_t half, bool roundEnds)
{
    const int64_t dx = b.x - a.x, dy = b.y - a.y;
    const int64_t vx = x - a.x, vy = y - a.y;
    const Wide length2 = Square(dx) + Square(dy);
    const Wide half2 = Square(half);
    // The projection onto the segment, scaled by its squared length: below 0 the point lies before
    // a, above length2 beyond b, and otherwise beside the segment.
    const Wide along = Wide(vx) * dx + Wide(vy) * dy;
    // A segment without length has no direction to measure along: round ends make it a disc, flat
    // ends leave nothing.
    if (length2 == 0)
        return roundEnds && Square(vx) + Square(vy) <= half2;
    if (along < 0)
        return roundEnds && Square(vx) + Square(vy) <= half2;
    if (along > length2)
        return roundEnds && Square(x - b.x) + Square(y - b.y) <= half2;
    const Wide cross = Wide(dx) * vy - Wide(dy) * vx;
    // The distance to the line is |cross| / length; squaring and multiplying out avoids both the
    // root and the division.
    return cross * cross <= half2 * length2;
}

// Nonzero winding of the closed polygon around the point.
bool InPolygon(const std::vector<Point>& points, int64_t x, int64_t y)
{
    // Counts the edges that cross the horizontal line through the point to its right: +1 when they
    // run down the screen, -1 when they run up. A square traced twice gives 2 or -2, still inside.
    int32_t winding = 0;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % n];
        const Wide side = Wide(b.x - a.x) * (y - a.y) - Wide(x - a.x) * (b.y - a.y);
        // Each edge includes its upper end and excludes its lower one, so a vertex shared by two
        // edges is not counted twice and horizontal edges never count.
        if (a.y <= y) {
            if (b.y > y && side > 0)
                ++winding;
        } else if (b.y <= y && side < 0) {
            --winding;
        }
    }
    return winding != 0;
}

// Needs at least one point, since the first one seeds the box. `grow` widens it by half the line
// for outlines.
Bounds PointBounds(const std::vector<Point>& points, int64_t grow)
{
    Bounds bounds{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const Point& point : points) {
        bounds.left = std::min(bounds.left, point.x);
        bounds.top = std::min(bounds.top, point.y);
        bounds.right = std::max(bounds.right, point.x);
        bounds.bottom = std::max(bounds.bottom, point.y);
    }
    return Bounds{bounds.left - grow, bounds.top - grow, bounds.right + grow, bounds.bottom + grow};
}

uint8_t Channel(const ArtColor& color, int32_t index)
{
    switch (index) {
    case 0: return color.r;
    case 1: return color.g;
    case 2: return color.b;
    default: return color.a;
    }
}

// One frame's band of rows within the image. Pixel coordinates are relative to the frame, and
// clipping to its width and height keeps a shape from spilling into the neighbouring frames.
class Canvas {
public:
    Canvas(RgbaImage& image, int32_t top, int32_t width, int32_t height, const FrameSpace& space)
        : image(image), top(top), width(width), height(height), space(space)
    {
    }

    // Paints the region (`inside` per sample, within the bounds) in the colour that `colorAt`
    // gives for a pixel.
    template <class Inside, class ColorAt>
    void Paint(const Bounds& bounds, Inside&& inside, ColorAt&& colorAt)
    {
        // A box wholly outside the frame leaves a first index above the last, and the loops do not
        // run.
        const int64_t span = space.PixelSpan();
        const int64_t x0 = std::max<int64_t>(0, FloorDivide(bounds.left, span));
        const int64_t x1 = std::min<int64_t>(width - 1, FloorDivide(bounds.right, span));
        const int64_t y0 = std::max<int64_t>(0, FloorDivide(bounds.top, span));
        const int64_t y1 = std::min<int64_t>(height - 1, FloorDivide(bounds.bottom, span));
        for (int64_t py = y0; py <= y1; ++py) {
            for (int64_t px = x0; px <= x1; ++px) {
                int32_t covered = 0;
                for (int32_t j = 0; j < SamplesPerSide; ++j) {
                    const int64_t sy = space.Sample(int32_t(py), j);
                    for (int32_t i = 0; i < SamplesPerSide; ++i)
                        covered += inside(space.Sample(int32_t(px), i), sy) ? 1 : 0;
                }
                if (covered == 0)
                    continue;
                // Maps 0..256 samples to 0..255: 256 gives 255, 128 gives 128, and a single sample
                // still gives 1.
                const int32_t coverage = (covered * 255 + 128) / 256;
                Blend(int32_t(px), int32_t(py), colorAt(int32_t(px), int32_t(py)), coverage);
            }
        }
    }

    const FrameSpace& Space() const { return space; }

private:
    void Blend(int32_t px, int32_t py, const ArtColor& color, int32_t coverage)
    {
        // Leaving at 0 also protects the division below: over a transparent pixel alpha255 would
        // be 0, while a source alpha of 1 or more makes it at least 255.
        const int32_t sourceAlpha = (color.a * coverage + 127) / 255;
        if (sourceAlpha == 0)
            return;
        uint8_t* pixel = &image.pixels[(size_t(top + py) * size_t(image.width) + size_t(px)) * 4];
        const int32_t destAlpha = pixel[3];
        // Alpha times 255, so that the colour division keeps its precision.
        const int32_t alpha255 = sourceAlpha * 255 + destAlpha * (255 - sourceAlpha);
        for (int32_t c = 0; c < 3; ++c) {
            // Both weights carry the same factor 255 as alpha255. Red at alpha 128 over opaque
            // blue: alpha255 = 128 * 255 + 255 * 127 = 65025, red becomes 128 and blue 127.
            const int32_t weighted = Channel(color, c) * sourceAlpha * 255 + pixel[c] * destAlpha * (255 - sourceAlpha);
            pixel[c] = uint8_t((weighted + alpha255 / 2) / alpha255);
        }
        pixel[3] = uint8_t((alpha255 + 127) / 255);
    }

    RgbaImage& image;
    int32_t top, width, height;
    // A copy, so the frame number is fixed when the canvas is made.
    FrameSpace space;
};

// The colour of a shape's fill at each pixel: plain, or its gradient at the pixel's centre.
struct FillColor {
    // Both are references, so the shape and the canvas that owns the space must outlive this
    // object; the painters use it only within one Paint call.
    const ArtShape& shape;
    const FrameSpace& space;
    int64_t gx0 = 0, gy0 = 0, dx = 0, dy = 0;
    Wide length2 = 0;

    FillColor(const ArtShape& shape, const FrameSpace& space) : shape(shape), space(space)
    {
        // A gradient takes precedence: the plain fill is not used when both are set.
        if (!shape.hasGradient)
            return;
        gx0 = space.Fine(shape.gradient.x0);
        gy0 = space.Fine(shape.gradient.y0);
        dx = space.Fine(shape.gradient.x1) - gx0;
        dy = space.Fine(shape.gradient.y1) - gy0;
        length2 = Square(dx) + Square(dy);
    }

    ArtColor operator()(int32_t px, int32_t py) const
    {
        if (!shape.hasGradient)
            return shape.fill;
        // Start and end coincide, so there is no direction, and dividing by length2 would fail.
        if (length2 == 0)
            return shape.gradient.from;
        // Projects the pixel's centre onto the gradient line; clamping extends the end colours
        // beyond both ends. For red 0 to 255 across four pixels, the centre of pixel 1 is 1.5 / 4
        // of the way: 95.6, rounded to 96.
        const Wide along = Wide(space.PixelCentre(px) - gx0) * dx + Wide(space.PixelCentre(py) - gy0) * dy;
        const Wide t = std::clamp<Wide>(along, 0, length2);
        uint8_t channels[4];
        for (int32_t c = 0; c < 4; ++c) {
            const int32_t from = Channel(shape.gradient.from, c), to = Channel(shape.gradient.to, c);
            channels[c] = uint8_t(from + int32_t(DivideRounded(Wide(to - from) * t, length2)));
        }
        return ArtColor{channels[0], channels[1], channels[2], channels[3]};
    }
};

void PaintRect(Canvas& canvas, const ArtShape& shape)
{
    const FrameSpace& s = canvas.Space();
    const int64_t w = s.Fine(shape.w), h = s.Fine(shape.h);
    // A negative size suppresses the outline too. A size of 0 passes: it has no fill, but its
    // outline is still drawn around the collapsed rectangle.
    if (w < 0 || h < 0)
        return;
    const int64_t left = s.Fine(shape.x), top = s.Fine(shape.y);
    const int64_t radius = std::max<int64_t>(0, s.Fine(shape.corner));
    if (shape.hasFill || shape.hasGradient) {
        const RoundedRect rect = MakeRect(left, top, left + w, top + h, radius, shape.cornerType);
        if (!rect.IsEmpty())
            canvas.Paint(
                Bounds{rect.left, rect.top, rect.right, rect.bottom},
                [&](int64_t x, int64_t y) { return rect.Contains(x, y); }, FillColor(shape, s));
    }
    const int64_t e = s.HalfFine(shape.line);
    if (!shape.hasOutline || e <= 0)
        return;
    // The outer radius grows even from 0, so an outline round a plain rectangle has rounded or cut
    // outer corners while its inner ones stay square.
    const RoundedRect outer = MakeRect(left - e, top - e, left + w + e, top + h + e, radius + e, shape.cornerType);
    const RoundedRect inner = MakeRect(left + e, top + e, left + w - e, top + h - e, radius - e, shape.cornerType);
    canvas.Paint(
        Bounds{outer.left, outer.top, outer.right, outer.bottom},
        [&](int64_t x, int64_t y) { return outer.Contains(x, y) && (inner.IsEmpty() || !inner.Contains(x, y)); },
        [&](int32_t, int32_t) { return shape.outline; });
}

// Circles, ellipses and arcs: a filled ellipse and an elliptic band, both cut to the sector for
// an arc.
void PaintEllipse(Canvas& canvas, const ArtShape& shape)
{
    const FrameSpace& s = canvas.Space();
    const int64_t cx = s.Fine(shape.cx), cy = s.Fine(shape.cy);
    const bool circle = shape.kind == ShapeKind::Circle;
    const int64_t rx = circle ? s.Fine(shape.r) : s.Fine(shape.rx);
    const int64_t ry = circle ? rx : s.Fine(shape.ry);
    if (rx < 0 || ry < 0)
        return;
    const bool arc = shape.kind == ShapeKind::Arc;
    // The second Sector is only a placeholder: inSector does not consult it unless the shape is an
    // arc.
    const Sector sector =
        arc ? Sector(s.Fine(shape.ax0) - cx, s.Fine(shape.ay0) - cy, s.Fine(shape.ax1) - cx, s.Fine(shape.ay1) - cy)
            : Sector(1, 0, 1, 0);
    // Leaves before both fill and outline, so an arc whose ends share a direction draws nothing,
    // rather than a full turn.
    if (arc && sector.empty)
        return;
    auto inSector = [&](int64_t dx, int64_t dy) { return !arc || sector.Contains(dx, dy); };
    if (shape.hasFill || shape.hasGradient) {
        canvas.Paint(
            Bounds{cx - rx, cy - ry, cx + rx, cy + ry},
            [&](int64_t x, int64_t y) { return InEllipse(x - cx, y - cy, rx, ry) && inSector(x - cx, y - cy); },
            FillColor(shape, s));
    }
    const int64_t e = s.HalfFine(shape.line);
    if (!shape.hasOutline || e <= 0)
        return;
    canvas.Paint(
        Bounds{cx - rx - e, cy - ry - e, cx + rx + e, cy + ry + e},
        [&](int64_t x, int64_t y) {
            const int64_t dx = x - cx, dy = y - cy;
            // Once half the line reaches a radius, the inner ellipse vanishes and the band becomes
            // solid. An arc's band ends along the sector's edges; the shape's cap plays no part
            // here.
            return InEllipse(dx, dy, rx + e, ry + e) && !InEllipse(dx, dy, rx - e, ry - e) && inSector(dx, dy);
        },
        [&](int32_t, int32_t) { return shape.outline; });
}

void PaintPoly(Canvas& canvas, const ArtShape& shape)
{
    const FrameSpace& s = canvas.Space();
    std::vector<Point> points;
    for (const ArtPoint& point : shape.points)
        points.push_back(Point{s.Fine(point.x), s.Fine(point.y)});
    // Only a polygon is filled; a fill set on a polyline is ignored.
    const bool closed = shape.kind == ShapeKind::Polygon;
    if (closed && (shape.hasFill || shape.hasGradient)) {
        canvas.Paint(
            PointBounds(points, 0), [&](int64_t x, int64_t y) { return InPolygon(points, x, y); }, FillColor(shape, s));
    }
    const int64_t e = s.HalfFine(shape.line);
    if (!shape.hasOutline || e <= 0)
        return;
    const bool roundEnds = closed || shape.cap == CapType::Round;
    const size_t n = points.size();
    // A polygon has one more segment, from the last point back to the first, which the modulo
    // below provides.
    const size_t segments = closed ? n : n - 1;
    // All segments form one region in a single Paint call, so a translucent outline does not get
    // denser where segments overlap at the joints.
    canvas.Paint(
        PointBounds(points, e),
        [&](int64_t x, int64_t y) {
            // A lone point becomes a dot with round ends and nothing with flat ones.
            if (n == 1)
                return roundEnds && NearSegment(points[0], points[0], x, y, e, true);
            for (size_t i = 0; i < segments; ++i) {
                if (NearSegment(points[i], points[(i + 1) % n], x, y, e, roundEnds))
                    return true;
            }
            // Flat ends still join round at the inner points.
            for (size_t i = 1; !roundEnds && i + 1 < n; ++i) {
                if (Square(x - points[i].x) + Square(y - points[i].y) <= Square(e))
                    return true;
            }
            return false;
        },
        [&](int32_t, int32_t) { return shape.outline; });
}

}  // namespace

RgbaImage RenderArt(const ArtDocument& document, int32_t frameWidth, int32_t frameHeight)
{
    if (frameWidth < 1 || frameHeight < 1 || frameWidth > MaxOutputSide || frameHeight > MaxOutputSide ||
        int64_t(frameHeight) * document.frames > 65535)
        Fail("output size " + std::to_string(frameWidth) + " x " + std::to_string(frameHeight) + " is out of range");
    // Compares the proportions by cross-multiplying, so no rounding can let a slightly distorted
    // size through. The range check above has already ruled out sizes below 1.
    if (int64_t(frameWidth) * document.height != int64_t(frameHeight) * document.width)
        Fail("output size " + std::to_string(frameWidth) + " x " + std::to_string(frameHeight) +
             " does not keep the canvas proportions " + std::to_string(document.width) + " x " +
             std::to_string(document.height));
    FrameSpace space;
    // Reducing the ratio keeps the fine coordinates small: 48 / 32 becomes 3 / 2.
    const int64_t divisor = std::gcd(int64_t(frameWidth), int64_t(document.width));
    space.p = frameWidth / divisor;
    space.q = document.width / divisor;
    // p multiplies every coordinate, so its limit is part of what keeps the fourth-power products
    // within Wide.
    if (space.p > MaxScaleNumerator)
        Fail("output size " + std::to_string(frameWidth) + " enlarges the canvas too far");
    space.frames = document.frames;
    RgbaImage image;
    image.width = frameWidth;
    image.height = frameHeight * document.frames;
    // Starts fully transparent; pixels that no shape covers stay all zero.
    image.pixels.assign(size_t(image.width) * size_t(image.height) * 4, 0);
    for (int32_t frame = 0; frame < document.frames; ++frame) {
        // Must be set before the canvas is made, because the canvas copies the space; otherwise
        // keyframed numbers would be taken at the previous frame.
        space.frame = frame;
        Canvas canvas(image, frame * frameHeight, frameWidth, frameHeight, space);
        for (const ArtShape& shape : document.shapes) {
            switch (shape.kind) {
            case ShapeKind::Rect: PaintRect(canvas, shape); break;
            case ShapeKind::Circle:
            case ShapeKind::Ellipse:
            case ShapeKind::Arc: PaintEllipse(canvas, shape); break;
            case ShapeKind::Polygon:
            case ShapeKind::Polyline: PaintPoly(canvas, shape); break;
            }
        }
    }
    return image;
}

// Keeps one byte per pixel in the image's row order, with the frames still stacked.
std::vector<uint8_t> AlphaChannel(const RgbaImage& image)
{
    std::vector<uint8_t> alpha(size_t(image.width) * size_t(image.height));
    for (size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = image.pixels[i * 4 + 3];
    return alpha;
}

}  // namespace stylegen
