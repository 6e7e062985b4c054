// The OpenGL drawer's lines and shapes: untextured primitives with GL's own smoothing of
// points and lines, cached disc masks for rounded corners and circles up to radius 64, a fading
// one-pixel ring for larger discs and a fading fringe for wide poly-lines. Integer coordinates
// are pixel centres; filled shapes cover their pixels whole.

#include "dsp/DoubleKernels.h"
#include "graphics/opengl/OpenGLGuard.h"
#include "graphics/opengl/OpenGLState.h"
#include "graphics/opengl/YDrawerOpenGL.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

namespace {

GlApi& Gl()
{
    return *GetOpenGLState().gl;
}

void ColorOf(YColor c)
{
    Gl().Color4ub(ColorRed(c), ColorGreen(c), ColorBlue(c), ColorAlpha(c));
}

// Arcs have one point per pixel of radius, up to this many a quarter: enough for any screen,
// and a bound on the memory a wild radius can ask for.
constexpr int32_t MaxArcPoints = 1 << 15;

int32_t ArcPoints(int32_t radius)
{
    // A negative radius gives 0 points, so the arc shrinks to the end points its caller adds.
    return std::clamp(radius, 0, MaxArcPoints);
}

void OrderCorners(YRect& r)
{
    if (r.x1 < r.x0)
        std::swap(r.x0, r.x1);
    if (r.y1 < r.y0)
        std::swap(r.y0, r.y1);
}

// Lists hold flat x, y pairs, so a list's vertex count is its size divided by 2.
void Push(std::vector<float>& list, double x, double y)
{
    list.push_back(float(x));
    list.push_back(float(y));
}

// Alpha is passed apart from the colour so that a fringe can fade to 0 while its red, green and
// blue stay the same along the way.
void PushColor(std::vector<uint8_t>& list, YColor c, uint8_t alpha)
{
    list.insert(list.end(), {ColorRed(c), ColorGreen(c), ColorBlue(c), alpha});
}

int32_t Sat(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The GLU tessellator's output, gathered as triangles (the edge-flag callback keeps GLU from
// making fans and strips).
struct TessOutput {
    std::vector<float>* triangles = nullptr;
    // A deque, because push_back leaves the addresses of its elements unchanged. GLU keeps
    // pointers to these vertices until the polygon ends, and a growing vector would move them.
    std::deque<std::array<double, 3>> made;  // vertices GLU makes where edges cross
    bool failed = false;
};

// Nothing to record: with an edge-flag callback registered, GLU announces separate triangles, so
// the vertices can simply be appended in threes.
void TessBegin(GLenum, void*) {}
void TessEdgeFlag(GLboolean, void*) {}
// The vertex pointer is what was handed to TessVertex or returned by TessCombine; both point at
// three doubles, of which z is dropped.
void TessVertex(void* vertex, void* data)
{
    const double* p = static_cast<const double*>(vertex);
    Push(*static_cast<TessOutput*>(data)->triangles, p[0], p[1]);
}
// GLU's coords array lasts just for this call, so the point is copied and the address of the copy
// is handed back.
void TessCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data)
{
    auto& made = static_cast<TessOutput*>(data)->made;
    made.push_back({coords[0], coords[1], coords[2]});
    *out = made.back().data();
}
void TessError(GLenum, void* data)
{
    // Only sets a flag, as GLU is still running here; FillVertexPolygon then drops the partial
    // triangles.
    static_cast<TessOutput*>(data)->failed = true;
}

// The cast drops the parameter list, so the compiler can't check it. The function must have the
// exact signature GLU documents for the callback it is registered under.
template <class F>
GlApi::TessCallbackFunction Callback(F* f)
{
    return reinterpret_cast<GlApi::TessCallbackFunction>(f);
}

// True when the closed polygon turns one way only and winds once: GL fills it as it is.
// Repeated points are skipped; fewer than three edges cover nothing either way.
bool IsConvex(const std::vector<float>& v)
{
    const size_t n = v.size() / 2;
    std::vector<std::array<double, 2>> edges;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        // The index wraps, so the closing edge from the last point to the first is included. The
        // differences are taken in double, where subtracting the floats loses less.
        const double ex = double(v[2 * j]) - v[2 * i], ey = double(v[2 * j + 1]) - v[2 * i + 1];
        if (ex != 0 || ey != 0)
            edges.push_back({ex, ey});
    }
    const size_t m = edges.size();
    if (m < 3)
        return true;
    int sign = 0;
    double turning = 0;
    for (size_t i = 0; i < m; ++i) {
        const auto& e = edges[i];
        const auto& f = edges[(i + 1) % m];
        const double cross = e[0] * f[1] - e[1] * f[0], dot = e[0] * f[0] + e[1] * f[1];
        const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        // A left turn and a right turn in one outline mean a dent. Edges that run straight on have
        // a cross product of 0 and don't count towards the sign.
        if (s != 0 && sign != 0 && s != sign)
            return false;
        if (s != 0)
            sign = s;
        turning += std::atan2(cross, dot);
    }
    // One sign isn't enough: a five-pointed star drawn in one stroke turns the same way at each
    // point but adds up to 4 pi. A square makes four turns of pi / 2, giving 2 pi, and passes.
    return std::fabs(std::fabs(turning) - 2 * M_PI) < 1e-6;
}

}  // namespace

// --- vertex lists --------------------------------------------------------------------------------

void YDrawerOpenGL::DrawVertices(uint32_t mode, const std::vector<float>& list, int32_t first, int32_t count)
{
    GlApi& gl = Gl();
    gl.VertexPointer(2, GL_FLOAT, 0, list.data());
    gl.DrawArrays(mode, first, count);
}

void YDrawerOpenGL::DrawColoredVertices(uint32_t mode, const std::vector<float>& list)
{
    GlApi& gl = Gl();
    gl.EnableClientState(GL_COLOR_ARRAY);
    // The colors member must already hold four bytes for each vertex in the list, in the same
    // order, or GL reads past its end.
    gl.ColorPointer(4, GL_UNSIGNED_BYTE, 0, colors.data());
    DrawVertices(mode, list, 0, int32_t(list.size() / 2));
    // Left enabled, the array would override ColorOf in later plain draws. After a draw with a
    // colour array GL's current colour is undefined, so callers set it again before drawing in a
    // single colour.
    gl.DisableClientState(GL_COLOR_ARRAY);
}

// Fills the shared arcX and arcY with the points strictly inside a quarter turn; callers add both
// ends themselves. The next call overwrites them.
void YDrawerOpenGL::ComputeQuarterArc(double radius, int32_t count, bool mirror)
{
    const int32_t n = std::max(count, 0);
    arcX.resize(size_t(n));
    arcY.resize(size_t(n));
    // Dividing by n + 1 leaves out 0 and 90 degrees. With n = 2 the angles are 30 and 60 degrees,
    // and radius 10 without mirroring gives arcX 5 and 8.66, arcY 8.66 and 5.
    const double step = (M_PI / 2) / (double(n) + 1);
    for (int32_t i = 0; i < n; ++i)
        arcX[size_t(i)] = (i + 1) * step;
    // The angles in arcX are replaced by their sines while arcY receives the cosines, so the input
    // is gone after this call.
    SinCosBufferDouble(arcX.data(), arcY.data(), arcX.data(), n);
    ScaleBufferDouble(arcX.data(), arcX.data(), n, radius);
    ScaleBufferDouble(arcY.data(), arcY.data(), n, radius);
    if (!mirror)
        return;
    // r - r cos and r - r sin: the arc seen from the corner of its square.
    for (int32_t i = 0; i < n; ++i) {
        // Both values are read before either is written, since each result needs the other array's
        // old entry. For the radius 10 example arcX becomes 1.34 and 5, and arcY becomes 5 and
        // 1.34.
        const double s = arcX[size_t(i)], c = arcY[size_t(i)];
        arcX[size_t(i)] = radius - c;
        arcY[size_t(i)] = radius - s;
    }
}

// Leaves one vector of length h per point in normals, as x, y pairs, perpendicular to the line
// there. With fewer than two points there is no direction, and the contents aren't to be used.
void YDrawerOpenGL::ComputePolyLineNormals(const YPointDArray& points, double h)
{
    const int32_t n = points.count;
    normals.resize(size_t(2) * size_t(std::max(n, 0)));
    if (n < 2)
        return;
    // Entry i first holds the segment arriving at point i. Point 0 has none, so it borrows the
    // direction of the first segment below.
    for (int32_t i = 1; i < n; ++i) {
        normals[size_t(2 * i)] = points[i].x - points[i - 1].x;
        normals[size_t(2 * i + 1)] = points[i].y - points[i - 1].y;
    }
    NormalizeVectors2D(normals.data() + 2, normals.data() + 2, n - 1);
    normals[0] = normals[2];
    normals[1] = normals[3];
    TurnVectors2D(normals.data(), normals.data(), n);
    for (int32_t i = 1; i + 1 < n; ++i) {
        const double sx = normals[size_t(2 * i)] + normals[size_t(2 * i + 2)];
        const double sy = normals[size_t(2 * i + 1)] + normals[size_t(2 * i + 3)];
        // An inner point takes the sum of the normals on its two sides. Where the line doubles
        // back they nearly cancel and the sum has no useful direction, so the arriving segment's
        // normal stays. Going forwards works in place, because entry i + 1 is still unchanged when
        // entry i reads it.
        if (std::fabs(sx) + std::fabs(sy) > 0.5) {
            normals[size_t(2 * i)] = sx;
            normals[size_t(2 * i + 1)] = sy;
        }
    }
    if (n > 2)
        NormalizeVectors2D(normals.data() + 2, normals.data() + 2, n - 2);
    if (std::fabs(h - 1) >= 1e-10)
        ScaleBufferDouble(normals.data(), normals.data(), 2 * n, h);
}

// --- lines -----------------------------------------------------------------------------------

void YDrawerOpenGL::StrokeLineStart(const YPen& pen)
{
    ApplyClip();
    ColorOf(pen.color);
    SetGLBlendFunction(pen.mode);
    Gl().LineWidth(float(pen.width));
}

void YDrawerOpenGL::LineTo(const YPoint& point, const YPen& pen)
{
    OpenGLGuard("YDrawerOpenGL::LineTo", [&] {
        // The first point opens a strip that stays open across calls, and lineRun counts its
        // vertices. EndLineTo must close it before other drawing starts, since GL accepts little
        // besides vertices and colours in between.
        if (lineRun == 0) {
            StrokeLineStart(pen);
            Gl().Begin(GL_LINE_STRIP);
        } else {
            // The colour may change from point to point, and GL blends along the segment. Width
            // and blend mode stay those of the first pen until the strip ends.
            ColorOf(pen.color);
        }
        Gl().Vertex2i(point.x, point.y);
        ++lineRun;
    });
}

void YDrawerOpenGL::LineToF(const YPointD& point, const YPen& pen)
{
    OpenGLGuard("YDrawerOpenGL::LineToF", [&] {
        // Shares lineRun with LineTo, so integer and fractional points can be mixed in one strip.
        if (lineRun == 0) {
            StrokeLineStart(pen);
            Gl().Begin(GL_LINE_STRIP);
        } else {
            ColorOf(pen.color);
        }
        Gl().Vertex2f(float(point.x), float(point.y));
        ++lineRun;
    });
}

void YDrawerOpenGL::Line(const YPoint& from, const YPoint& to, const YPen& pen)
{
    OpenGLGuard("YDrawerOpenGL::Line", [&] {
        StrokeLineStart(pen);
        GlApi& gl = Gl();
        gl.Begin(GL_LINES);
        gl.Vertex2i(from.x, from.y);
        gl.Vertex2i(to.x, to.y);
        gl.End();
    });
}

void YDrawerOpenGL::Line(const YPointD& from, const YPointD& to, const YPen& pen)
{
    OpenGLGuard("YDrawerOpenGL::LineToF", [&] {
        StrokeLineStart(pen);
        GlApi& gl = Gl();
        gl.Begin(GL_LINES);
        gl.Vertex2f(float(from.x), float(from.y));
        gl.Vertex2f(float(to.x), float(to.y));
        gl.End();
    });
}

void YDrawerOpenGL::EndLineTo()
{
    OpenGLGuard("YDrawerOpenGL::LineToF", [&] {
        // Without an open strip End would be a GL error, so calling this with nothing drawn does
        // nothing. Resetting the count makes the next LineTo open a new strip.
        if (lineRun != 0)
            Gl().End();
        lineRun = 0;
    });
}

// --- rectangles --------------------------------------------------------------------------------

void YDrawerOpenGL::Rectangle(YRect& rect, YColor color, BlendMode mode)
{
    OpenGLGuard("YDrawerOpenGL::Rectangle", [&] {
        ApplyClip();
        ColorOf(color);
        SetGLBlendFunction(mode);
        // Swaps the corners in the caller's rectangle, not in a copy.
        OrderCorners(rect);
        GlApi& gl = Gl();
        // Line width is lasting GL state, and an earlier pen may have left it wider.
        gl.LineWidth(1);
        gl.Begin(GL_LINE_LOOP);
        gl.Vertex2i(rect.x0, rect.y0);
        gl.Vertex2i(rect.x1, rect.y0);
        gl.Vertex2i(rect.x1, rect.y1);
        gl.Vertex2i(rect.x0, rect.y1);
        gl.End();
    });
}

void YDrawerOpenGL::FillRectangle(YRect& rect, YColor color, BlendMode mode)
{
    OpenGLGuard("YDrawerOpenGL::FillRectangle", [&] {
        ApplyClip();
        ColorOf(color);
        SetGLBlendFunction(mode);
        OrderCorners(rect);
        // Half a pixel outwards on each side: a rectangle from 5 to 5 becomes 4.5 to 5.5 and
        // covers one pixel. Subtracting in double also keeps coordinates at the integer limits
        // from overflowing.
        const float x0 = float(rect.x0 - 0.5), y0 = float(rect.y0 - 0.5);
        const float x1 = float(rect.x1 + 0.5), y1 = float(rect.y1 + 0.5);
        GlApi& gl = Gl();
        gl.Begin(GL_QUADS);
        gl.Vertex2f(x0, y0);
        gl.Vertex2f(x1, y0);
        gl.Vertex2f(x1, y1);
        gl.Vertex2f(x0, y1);
        gl.End();
    });
}

void YDrawerOpenGL::FillRectangleGradient(const YRect& rect, YColor from, YColor to, int32_t direction, BlendMode mode)
{
    OpenGLGuard("YDrawerOpenGL::FillRectangleGradient", [&] {
        if (rect.IsEmpty())
            return;
        ApplyClip();
        SetGLBlendFunction(mode);
        const float x0 = float(rect.x0 - 0.5), y0 = float(rect.y0 - 0.5);
        const float x1 = float(rect.x1 + 0.5), y1 = float(rect.y1 + 0.5);
        GlApi& gl = Gl();
        gl.Begin(GL_QUADS);
        // Direction 1 runs from left to right and other values run from top to bottom. Two corners
        // share each colour, and GL interpolates between the pairs.
        if (direction == 1) {
            ColorOf(from);
            gl.Vertex2f(x0, y0);
            gl.Vertex2f(x0, y1);
            ColorOf(to);
            gl.Vertex2f(x1, y1);
            gl.Vertex2f(x1, y0);
        } else {
            ColorOf(from);
            gl.Vertex2f(x0, y0);
            gl.Vertex2f(x1, y0);
            ColorOf(to);
            gl.Vertex2f(x1, y1);
            gl.Vertex2f(x0, y1);
        }
        gl.End();
    });
}

void YDrawerOpenGL::RoundRectangle(const YRect& rect, int32_t radius, YColor color, BlendMode mode)
{
    if (radius < 1) {
        // Rectangle may swap the corners of what it is given, so it gets a copy of the const
        // rectangle.
        YRect r = rect;
        Rectangle(r, color, mode);
        return;
    }
    OpenGLGuard("YDrawerOpenGL::RoundRectangle", [&] {
        ApplyClip();
        ColorOf(color);
        SetGLBlendFunction(mode);
        Gl().LineWidth(1);
        const int32_t n = ArcPoints(radius);
        const double r = radius;
        // The mirrored arc measures from the corner of the rectangle, so the four corners below
        // differ just in which array serves x, which serves y, and the signs. The rectangle and
        // radius are used as given: corners are expected in order, with the radius at most half
        // the shorter side.
        ComputeQuarterArc(r, n, true);
        const double x0 = rect.x0, y0 = rect.y0, x1 = rect.x1, y1 = rect.y1;
        vertices.clear();
        // The outline goes round once, starting along the top edge and then down the right side.
        // Points must stay in this order, as the line loop joins neighbours and closes itself.
        Push(vertices, x0 + r, y0);
        Push(vertices, x1 - r, y0);
        for (int32_t i = 0; i < n; ++i)
            Push(vertices, x1 - arcY[i], y0 + arcX[i]);
        Push(vertices, x1, y0 + r);
        Push(vertices, x1, y1 - r);
        for (int32_t i = 0; i < n; ++i)
            Push(vertices, x1 - arcX[i], y1 - arcY[i]);
        Push(vertices, x1 - r, y1);
        Push(vertices, x0 + r, y1);
        for (int32_t i = 0; i < n; ++i)
            Push(vertices, x0 + arcY[i], y1 - arcX[i]);
        Push(vertices, x0, y1 - r);
        Push(vertices, x0, y0 + r);
        for (int32_t i = 0; i < n; ++i)
            Push(vertices, x0 + arcX[i], y0 + arcY[i]);
        DrawVertices(GL_LINE_LOOP, vertices, 0, int32_t(vertices.size() / 2));
    });
}

void YDrawerOpenGL::FillRoundRectangle(YRect& rect, int32_t radius, YColor color, BlendMode mode)
{
    OrderCorners(rect);
    // Limits the radius so that opposite corners can't overlap. For a rectangle from 0 to 9 both
    // ways, a radius of 6 becomes 9 / 2 = 4. The differences are taken in 64 bits, as they may not
    // fit in 32.
    const int64_t r = std::min<int64_t>(radius, std::min(int64_t(rect.x1) - rect.x0, int64_t(rect.y1) - rect.y0) / 2);
    if (r < 1) {
        FillRectangle(rect, color, mode);
        return;
    }
    const int32_t x0 = rect.x0, y0 = rect.y0, x1 = rect.x1, y1 = rect.y1;
    if (r > DiscBankSize) {
        OpenGLGuard("YDrawerOpenGL::FillRoundRectangle", [&] {
            ApplyClip();
            ColorOf(color);
            SetGLBlendFunction(mode);
            const int32_t n = ArcPoints(int32_t(r));
            ComputeQuarterArc(double(r), n, true);
            const double left = x0 - 0.5, top = y0 - 0.5, right = x1 + 0.5, bottom = y1 + 0.5, rr = double(r);
            vertices.clear();
            // The strip sweeps from left to right in pairs, a top point and the bottom point under
            // it, so that its triangles fill the shape without a gap. The right-hand arc swaps the
            // two arrays to keep x increasing.
            Push(vertices, left, top + rr);
            Push(vertices, left, bottom - rr);
            for (int32_t i = 0; i < n; ++i) {
                Push(vertices, left + arcX[i], top + arcY[i]);
                Push(vertices, left + arcX[i], bottom - arcY[i]);
            }
            for (int32_t i = 0; i < n; ++i) {
                Push(vertices, right - arcY[i], top + arcX[i]);
                Push(vertices, right - arcY[i], bottom - arcX[i]);
            }
            Push(vertices, right, top + rr);
            Push(vertices, right, bottom - rr);
            DrawVertices(GL_TRIANGLE_STRIP, vertices, 0, int32_t(vertices.size() / 2));
        });
        return;
    }
    const int32_t ri = int32_t(r);
    YAlphaMask& disc = roundCornerBank[ri - 1];
    // The disc for a radius is rasterised on first use and kept, with radius 1 at index 0. It
    // holds coverage alone, so one mask serves every colour.
    if (!disc.HasPixels()) {
        disc.SetSize(2 * ri, 2 * ri);
        disc.Fill(0);
        disc.FillRoundRect(YRect{0, 0, 2 * ri - 1, 2 * ri - 1}, ri, 255);
    }
    // Each row pairs a destination corner with the quadrant of the disc it shows; just x0 and y0
    // of the second rectangle are used, as the position in the mask.
    const YRect corners[4][2] = {{{x0, y0, Sat(int64_t(x0) + ri - 1), Sat(int64_t(y0) + ri - 1)}, {0, 0, 0, 0}},
                                 {{x0, Sat(int64_t(y1) - ri + 1), Sat(int64_t(x0) + ri - 1), y1}, {0, ri, 0, 0}},
                                 {{Sat(int64_t(x1) - ri + 1), y0, x1, Sat(int64_t(y0) + ri - 1)}, {ri, 0, 0, 0}},
                                 {{Sat(int64_t(x1) - ri + 1), Sat(int64_t(y1) - ri + 1), x1, y1}, {ri, ri, 0, 0}}};
    for (const auto& c : corners) {
        // A copy, because AlphaMask narrows its rectangle in place.
        YRect d = c[0];
        AlphaMask(d, disc, YPoint{c[1].x0, c[1].y0}, color, mode);
    }
    // Bands and corners meet without overlapping, since a translucent colour would show darker
    // where it was blended twice. For 0 to 9 with ri = 4 the corners take 0 to 3 and 6 to 9, the
    // first two bands fill columns 4 to 5 between them, and the last fills rows 4 to 5 at full
    // width. The limit on r keeps the bands from inverting.
    YRect bands[3] = {
        {x0 + ri, y0, x1 - ri, y0 + ri - 1}, {x0 + ri, y1 - ri + 1, x1 - ri, y1}, {x0, y0 + ri, x1, y1 - ri}};
    for (YRect& b : bands)
        FillRectangle(b, color, mode);
}

// --- circles -----------------------------------------------------------------------------------

void YDrawerOpenGL::Circle(const YPoint& centre, int32_t radius, YColor color, BlendMode mode)
{
    if (radius < 1) {
        // A radius below 1 becomes a single pixel with SetPixel's own blending, so mode has no
        // effect here.
        SetPixel(centre, color);
        return;
    }
    OpenGLGuard("YDrawerOpenGL::Circle", [&] {
        ApplyClip();
        ColorOf(color);
        SetGLBlendFunction(mode);
        Gl().LineWidth(1);
        const int32_t n = ArcPoints(radius);
        const double r = radius, cx = centre.x, cy = centre.y;
        ComputeQuarterArc(r, n, false);
        vertices.clear();
        // Goes clockwise on screen from the top. The four axis points are added by hand because
        // the arc leaves out its ends, giving 4n + 4 vertices; radius 1 makes eight.
        Push(vertices, cx, cy - r);
        for (int32_t i = 0; i < n; ++i)
            Push(vertices, cx + arcX[i], cy - arcY[i]);
        Push(vertices, cx + r, cy);
        // Each further quarter is the same arc turned by 90 degrees, so the arrays trade places
        // and one sign flips. Reusing them without the swap would run the arc backwards and tangle
        // the outline.
        for (int32_t i = 0; i < n; ++i)
            Push(vertices, cx + arcY[i], cy + arcX[i]);
        Push(vertices, cx, cy + r);
        for (int32_t i = 0; i < n; ++i)
            Push(vertices, cx - arcX[i], cy + arcY[i]);
        Push(vertices, cx - r, cy);
        for (int32_t i = 0; i < n; ++i)
            Push(vertices, cx - arcY[i], cy - arcX[i]);
        DrawVertices(GL_LINE_LOOP, vertices, 0, int32_t(vertices.size() / 2));
    });
}

void YDrawerOpenGL::FillCircle(const YPoint& centre, int32_t radius, YColor color, BlendMode mode)
{
    if (radius < 1) {
        SetPixel(centre, color);
        return;
    }
    if (radius <= DiscBankSize) {
        YAlphaMask& disc = circleBank[radius - 1];
        if (!disc.HasPixels()) {
            // The disc has a centre pixel, so its side is odd: radius 3 needs 7 by 7 with the
            // centre at (3, 3). The masks for round corners have even sides, which is why they
            // live in a separate bank.
            disc.SetSize(2 * radius + 1, 2 * radius + 1);
            disc.Fill(0);
            disc.FillDisc(YPoint{radius, radius}, radius, 255);
        }
        YRect d{Sat(int64_t(centre.x) - radius), Sat(int64_t(centre.y) - radius), Sat(int64_t(centre.x) + radius),
                Sat(int64_t(centre.y) + radius)};
        AlphaMask(d, disc, YPoint{0, 0}, color, mode);
        return;
    }
    OpenGLGuard("YDrawerOpenGL::FillCircle", [&] {
        ApplyClip();
        ColorOf(color);
        SetGLBlendFunction(mode);
        const int32_t n = ArcPoints(radius);
        const double inner = radius - 0.5, cx = centre.x, cy = centre.y;
        // Scales an inner point out to the ring's outer edge. With radius 100 the solid part ends
        // at 99.5 and the ring fades out at 100.5, so the colour is at half strength on the
        // nominal radius.
        const double grow = (radius + 0.5) / inner;
        ComputeQuarterArc(inner, n, false);
        // The inner ring in the order of Circle, each point followed by its outer twin.
        vertices.clear();
        auto pair = [&](double dx, double dy) {
            Push(vertices, cx + dx, cy + dy);
            Push(vertices, cx + dx * grow, cy + dy * grow);
        };
        pair(0, -inner);
        for (int32_t i = 0; i < n; ++i)
            pair(arcX[i], -arcY[i]);
        pair(inner, 0);
        for (int32_t i = 0; i < n; ++i)
            pair(arcY[i], arcX[i]);
        pair(0, inner);
        for (int32_t i = 0; i < n; ++i)
            pair(-arcX[i], arcY[i]);
        pair(-inner, 0);
        for (int32_t i = 0; i < n; ++i)
            pair(-arcY[i], -arcX[i]);
        // Repeats the first inner and outer points so that the strip closes the ring.
        vertices.push_back(vertices[0]);
        vertices.push_back(vertices[1]);
        vertices.push_back(vertices[2]);
        vertices.push_back(vertices[3]);
        const size_t count = vertices.size() / 2;
        vertices2.clear();
        // Takes the inner points, which are the even vertices, and stops before the repeated pair,
        // as a polygon closes itself.
        for (size_t i = 0; i + 2 < count; i += 2)
            Push(vertices2, vertices[2 * i], vertices[2 * i + 1]);
        // Drawn before the ring because it relies on the colour set by ColorOf, which the colour
        // array draw below leaves undefined.
        DrawVertices(GL_POLYGON, vertices2, 0, int32_t(vertices2.size() / 2));
        colors.clear();
        // Even vertices are inner and keep the colour's alpha; odd ones are outer and get 0. This
        // relies on pair's order of pushing.
        for (size_t i = 0; i < count; ++i)
            PushColor(colors, color, i % 2 == 0 ? ColorAlpha(color) : 0);
        DrawColoredVertices(GL_TRIANGLE_STRIP, vertices);
    });
}

// --- triangles and polygons ----------------------------------------------------------------------

void YDrawerOpenGL::FillTriangle(const YPoint& a, const YPoint& b, const YPoint& c, YColor color, BlendMode mode)
{
    OpenGLGuard("YDrawerOpenGL::FillTriangle", [&] {
        ApplyClip();
        ColorOf(color);
        SetGLBlendFunction(mode);
        auto unit = [](const YPoint& p, const YPoint& q) {
            const double dx = double(q.x) - p.x, dy = double(q.y) - p.y, l = std::sqrt(dx * dx + dy * dy);
            // Repeated corners give an edge of length 0, which contributes no shift instead of
            // dividing by zero.
            return l > 0 ? YPointD{dx / l, dy / l} : YPointD{0, 0};
        };
        const YPointD ab = unit(a, b), bc = unit(b, c), ca = unit(c, a);
        GlApi& gl = Gl();
        gl.Begin(GL_TRIANGLES);
        // Each corner moves by half the arriving edge's direction minus half the leaving one's,
        // which points outwards for either winding. With a (0, 0), b (10, 0) and c (0, 10), corner
        // a moves by (-0.5, -0.5), so the pixels on the edges are covered.
        gl.Vertex2f(float(a.x + (ca.x - ab.x) / 2), float(a.y + (ca.y - ab.y) / 2));
        gl.Vertex2f(float(b.x + (ab.x - bc.x) / 2), float(b.y + (ab.y - bc.y) / 2));
        gl.Vertex2f(float(c.x + (bc.x - ca.x) / 2), float(c.y + (bc.y - ca.y) / 2));
        gl.End();
    });
}

// Fills the outline held in vertices with the clip, colour and blending its caller has set, and
// may overwrite vertices2.
void YDrawerOpenGL::FillVertexPolygon()
{
    // One infinite or NaN coordinate drops the whole polygon, as neither the convexity test nor
    // GLU could work with it.
    for (float f : vertices)
        if (!std::isfinite(f))
            return;
    if (IsConvex(vertices)) {
        DrawVertices(GL_POLYGON, vertices, 0, int32_t(vertices.size() / 2));
        return;
    }
    GlApi& gl = Gl();
    // Concave or crossing: the non-zero winding rule, as the software drawer fills.
    std::vector<double> coords;
    // GLU keeps pointers into coords until TessEndPolygon, so the list is completed before the
    // first one is passed and must not grow after that.
    coords.reserve(vertices.size() / 2 * 3);
    for (size_t i = 0; i + 1 < vertices.size(); i += 2)
        coords.insert(coords.end(), {double(vertices[i]), double(vertices[i + 1]), 0.0});
    vertices2.clear();
    TessOutput out;
    out.triangles = &vertices2;
    GLUtesselator* tess = gl.NewTess();
    if (tess == nullptr)
        return;
    // The _DATA variants pass on the pointer given to TessBeginPolygon, which is how the callbacks
    // reach out without global state.
    gl.TessCallback(tess, GLU_TESS_BEGIN_DATA, Callback(TessBegin));
    gl.TessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, Callback(TessEdgeFlag));
    gl.TessCallback(tess, GLU_TESS_VERTEX_DATA, Callback(TessVertex));
    gl.TessCallback(tess, GLU_TESS_COMBINE_DATA, Callback(TessCombine));
    gl.TessCallback(tess, GLU_TESS_ERROR_DATA, Callback(TessError));
    gl.TessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gl.TessBeginPolygon(tess, &out);
    gl.TessBeginContour(tess);
    for (size_t i = 0; i < coords.size(); i += 3)
        gl.TessVertex(tess, &coords[i], &coords[i]);
    gl.TessEndContour(tess);
    gl.TessEndPolygon(tess);
    gl.DeleteTess(tess);
    // Checked after DeleteTess so that a failure doesn't leak the tessellator. Fewer than six
    // floats is less than one triangle.
    if (out.failed || vertices2.size() < 6)
        return;
    DrawVertices(GL_TRIANGLES, vertices2, 0, int32_t(vertices2.size() / 2));
}

void YDrawerOpenGL::FillPolygon(YPointArray& points, YColor color, BlendMode mode, const YPoint& offset)
{
    OpenGLGuard("YDrawerOpenGL::FillPolygon", [&] {
        if (points.count < 3)
            return;
        ApplyClip();
        ColorOf(color);
        SetGLBlendFunction(mode);
        vertices.clear();
        for (int32_t i = 0; i < points.count; ++i)
            Push(vertices, double(points[i].x) + offset.x, double(points[i].y) + offset.y);
        FillVertexPolygon();
    });
}

void YDrawerOpenGL::FillPolygon(YPointDArray& points, YColor color, BlendMode mode, const YPoint& offset)
{
    OpenGLGuard("YDrawerOpenGL::FillPolygon", [&] {
        if (points.count < 3)
            return;
        ApplyClip();
        ColorOf(color);
        SetGLBlendFunction(mode);
        vertices.clear();
        for (int32_t i = 0; i < points.count; ++i)
            Push(vertices, points[i].x + offset.x, points[i].y + offset.y);
        FillVertexPolygon();
    });
}

// --- poly-lines and graphs -----------------------------------------------------------------------

void YDrawerOpenGL::PolyLine(YPointArray& points, const YPen& pen, const YPoint& offset)
{
    OpenGLGuard("YDrawerOpenGL::PolyLine", [&] {
        if (points.count < 2)
            return;
        StrokeLineStart(pen);
        vertices.clear();
        for (int32_t i = 0; i < points.count; ++i)
            Push(vertices, double(points[i].x) + offset.x, double(points[i].y) + offset.y);
        DrawVertices(GL_LINE_STRIP, vertices, 0, points.count);
    });
}

void YDrawerOpenGL::PolyLineF(YPointDArray& points, const YPen& pen, const YPoint& offset)
{
    OpenGLGuard("YDrawerOpenGL::PolyLineF", [&] {
        const int32_t n = points.count;
        if (n < 2)
            return;
        ApplyClip();
        // Up to one pixel wide, GL's own line is used. This branch must come first, because h
        // below would be 0 at width 1 and k would divide by it.
        if (pen.width <= 1) {
            StrokeLineStart(pen);
            vertices.clear();
            for (int32_t i = 0; i < n; ++i)
                Push(vertices, points[i].x + offset.x, points[i].y + offset.y);
            DrawVertices(GL_LINE_STRIP, vertices, 0, n);
            return;
        }
        SetGLBlendFunction(pen.mode);
        // h is half the width of the solid core, and k stretches the same normals one pixel
        // further. Width 4 gives h = 1.5 and k = 2.5 / 1.5, so the fringe fades from 1.5 to 2.5
        // and is at half strength at 2, the true edge.
        const double h = pen.width / 2.0 - 0.5, k = (1 + h) / h;
        ComputePolyLineNormals(points, h);
        colors.clear();
        // One transparent outer and one solid inner colour per point, the order in which the loop
        // below pushes its vertices. Both sides use the same list.
        for (int32_t i = 0; i < n; ++i) {
            PushColor(colors, pen.color, 0);
            PushColor(colors, pen.color, ColorAlpha(pen.color));
        }
        for (double side : {1.0, -1.0}) {
            vertices.clear();
            for (int32_t i = 0; i < n; ++i) {
                const double px = points[i].x + offset.x, py = points[i].y + offset.y;
                const double nx = side * normals[size_t(2 * i)], ny = side * normals[size_t(2 * i + 1)];
                Push(vertices, px + k * nx, py + k * ny);
                Push(vertices, px + nx, py + ny);
            }
            DrawColoredVertices(GL_TRIANGLE_STRIP, vertices);
        }
        // The fringes were drawn with a colour array, so the current colour has to be set again
        // for the core.
        ColorOf(pen.color);
        vertices.clear();
        for (int32_t i = 0; i < n; ++i) {
            const double px = points[i].x + offset.x, py = points[i].y + offset.y;
            Push(vertices, px + normals[size_t(2 * i)], py + normals[size_t(2 * i + 1)]);
            Push(vertices, px - normals[size_t(2 * i)], py - normals[size_t(2 * i + 1)]);
        }
        DrawVertices(GL_TRIANGLE_STRIP, vertices, 0, 2 * n);
    });
}

// Builds the band by shifting points straight up and down rather than along the normals, which
// suits curves that advance steadily in x.
void YDrawerOpenGL::PaintHorizontalPolyLine(YPointDArray& points, const YPen& pen, const YPoint& offset)
{
    const int32_t n = points.count;
    if (n < 2)
        return;
    if (pen.width <= 1) {
        PolyLineF(points, pen, offset);
        return;
    }
    OpenGLGuard("YDrawerOpenGL::PaintHorizontalPolyLine", [&] {
        ApplyClip();
        ColorOf(pen.color);
        SetGLBlendFunction(pen.mode);
        const float d = float(pen.width * 0.5 - 0.5);
        std::vector<float> top(size_t(2 * n)), bottom(size_t(2 * n));
        for (int32_t i = 0; i < n; ++i) {
            const float x = float(points[i].x + offset.x), y = float(points[i].y + offset.y);
            top[size_t(2 * i)] = bottom[size_t(2 * i)] = x;
            top[size_t(2 * i + 1)] = y - d;
            bottom[size_t(2 * i + 1)] = y + d;
        }
        // One pixel apart: the band widens to cover steep steps. Each pass moves the extremes
        // one point on, so passes beyond twice the point count change nothing.
        if (points[1].x - points[0].x == 1 || points[0].x - points[1].x == 1) {
            const int64_t passes = std::min<int64_t>(int64_t(pen.width) - 1, 2 * int64_t(n) + 2);
            for (int64_t p = 0; p < passes; ++p) {
                auto spread = [&](int32_t to, int32_t from) {
                    float& t = top[size_t(2 * to + 1)];
                    float& b = bottom[size_t(2 * to + 1)];
                    const float ft = top[size_t(2 * from + 1)], fb = bottom[size_t(2 * from + 1)];
                    // Keeps the highest top and the lowest bottom of the two points. With width 3
                    // and points at y 0 and 10, the tops -1 and 9 both become -1 and the bottoms 1
                    // and 11 both become 11, so the band bridges the step.
                    t = std::min({t, ft, fb});
                    b = std::max({b, ft, fb});
                };
                // Passes alternate between spreading towards later and earlier points, so width 3
                // takes two passes and covers one neighbour on both sides. Each loop runs against
                // its spreading direction, so a value moves one point per pass; the other way
                // round it would run through the whole curve at once.
                if (p % 2 == 0) {
                    for (int32_t i = n - 2; i >= 0; --i)
                        spread(i + 1, i);
                } else {
                    for (int32_t i = 0; i <= n - 2; ++i)
                        spread(i, i + 1);
                }
            }
        }
        // Length 1 makes the fringe one pixel wide. The normals come from the original points, not
        // from the widened band.
        ComputePolyLineNormals(points, 1);
        colors.clear();
        // Here the solid vertex comes first and the transparent one second, the reverse of
        // PolyLineF, to match the order of the pushes below.
        for (int32_t i = 0; i < n; ++i) {
            PushColor(colors, pen.color, ColorAlpha(pen.color));
            PushColor(colors, pen.color, 0);
        }
        for (int side = 0; side < 2; ++side) {
            const std::vector<float>& edge = side == 0 ? top : bottom;
            const double sign = side == 0 ? -1.0 : 1.0;
            vertices.clear();
            for (int32_t i = 0; i < n; ++i) {
                const double x = edge[size_t(2 * i)], y = edge[size_t(2 * i + 1)];
                Push(vertices, x, y);
                Push(vertices, x + sign * normals[size_t(2 * i)], y + sign * normals[size_t(2 * i + 1)]);
            }
            DrawColoredVertices(GL_TRIANGLE_STRIP, vertices);
        }
        // Needed again after the coloured fringes, before the solid band between top and bottom is
        // drawn.
        ColorOf(pen.color);
        vertices.clear();
        for (int32_t i = 0; i < n; ++i) {
            Push(vertices, top[size_t(2 * i)], top[size_t(2 * i + 1)]);
            Push(vertices, bottom[size_t(2 * i)], bottom[size_t(2 * i + 1)]);
        }
        DrawVertices(GL_TRIANGLE_STRIP, vertices, 0, 2 * n);
    });
}

void YDrawerOpenGL::PaintHorizontalGraph(YPointDArray& points, int32_t baselineY, const GraphColorSource& source,
                                         BlendMode mode, const YPoint& offset)
{
    OpenGLGuard("YDrawerOpenGL::PaintHorizontalGraph", [&] {
        const int32_t n = points.count;
        if (n < 2)
            return;
        ApplyClip();
        YColor c = 0;
        ColorOf(source.GetSecondColor(c, 0.0f));
        SetGLBlendFunction(mode);
        const bool uniform = source.IsUniform();
        // The colour position runs from 0 up to (n - 1) / n and doesn't reach 1: four points ask
        // the source for 0, 0.25, 0.5 and 0.75.
        const float step = 1.0f / float(n);
        vertices.clear();
        colors.clear();
        for (int32_t i = 0; i < n; ++i) {
            const float f = float(i) * step;
            // Each point gives a vertex on the curve and one on the baseline below or above it,
            // and the strip fills the area between. The two colours pushed for it must follow the
            // same order.
            Push(vertices, points[i].x + offset.x, points[i].y + offset.y);
            Push(vertices, points[i].x + offset.x, double(baselineY) + offset.y);
            YColor curve = 0, base = 0;
            source.GetColor(curve, f);
            // A uniform source needs no second lookup, as the baseline takes the curve's colour.
            if (uniform)
                base = curve;
            else
                source.GetSecondColor(base, f);
            PushColor(colors, curve, ColorAlpha(curve));
            PushColor(colors, base, ColorAlpha(base));
        }
        DrawColoredVertices(GL_TRIANGLE_STRIP, vertices);
    });
}

void YDrawerOpenGL::PaintHorizontalIntervalGraph(YPointDArray& upper, YPointDArray& lower, YColor color, BlendMode mode,
                                                 const YPoint& offset)
{
    OpenGLGuard("YDrawerOpenGL::PaintHorizontalIntervalGraph", [&] {
        // Points are paired by index, so extra points in the longer curve are left out. Both
        // curves are expected to have matching x positions for the fill to have upright sides.
        const int32_t n = std::min(upper.count, lower.count);
        if (upper.count < 2 || n < 2)
            return;
        ApplyClip();
        ColorOf(color);
        SetGLBlendFunction(mode);
        vertices.clear();
        for (int32_t i = 0; i < n; ++i) {
            Push(vertices, upper[i].x + offset.x, upper[i].y + offset.y);
            Push(vertices, lower[i].x + offset.x, lower[i].y + offset.y);
        }
        DrawVertices(GL_TRIANGLE_STRIP, vertices, 0, 2 * n);
    });
}

void YDrawerOpenGL::SetPixel(const YPoint& point, YColor color)
{
    OpenGLGuard("YDrawerOpenGL::SetPixel", [&] {
        ApplyClip();
        ColorOf(color);
        GlApi& gl = Gl();
        // There is no blend mode parameter, so plain alpha blending is set directly. It must
        // happen before Begin, inside which GL rejects it.
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl.Begin(GL_POINTS);
        gl.Vertex2i(point.x, point.y);
        gl.End();
    });
}
