// The OpenGL drawer's blits and text: each finds its image's texture and draws it as one
// textured quad (a fan for StretchBltArc) inside the frame. A destination rectangle covers
// its pixels whole: its quad runs from x0 - 0.5 to x1 + 0.5, and likewise in y.

#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/fonts/TextLayout.h"
#include "graphics/fonts/YFont.h"
#include "graphics/opengl/OpenGLGuard.h"
#include "graphics/opengl/OpenGLState.h"
#include "graphics/opengl/YDrawerOpenGL.h"
#include "graphics/opengl/YOpenGLTexture.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace {

GlApi& Gl()
{
    return *GetOpenGLState().gl;
}

// The texture coordinates of the source rectangle: u(sx0) to u(sx1 + 1), v(sy0) to v(sy1 + 1).
struct TexSpan {
    double u0, v0, u1, v1;
};

// Maps inclusive pixel coordinates to texture coordinates, adding 1 to the far edge so the last
// texel is covered whole. For a source 100 wide with extentX 0.5, columns 0 to 99 give u from 0 to
// 100 * 0.5 / 100 = 0.5. A source size of zero divides by 1 instead. The far edge is widened to
// double before the 1 is added, so INT32_MAX can't overflow.
TexSpan Span(const YOpenGLTexture& t, const YRect& s)
{
    const double w = t.sourceWidth > 0 ? t.sourceWidth : 1, h = t.sourceHeight > 0 ? t.sourceHeight : 1;
    return TexSpan{s.x0 * t.extentX / w, s.y0 * t.extentY / h, (double(s.x1) + 1) * t.extentX / w,
                   (double(s.y1) + 1) * t.extentY / h};
}

void BindForDrawing(const YOpenGLTexture& t)
{
    GlApi& gl = Gl();
    gl.BindTexture(GL_TEXTURE_2D, t.name);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GL's default minifying filter needs mipmaps, and a texture without them counts as incomplete
    // and isn't sampled. Setting GL_LINEAR here removes that need.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}

// Draws with whatever texture, colour, blend function and clip are current, so callers set those
// first. Each TexCoord2f must come before its Vertex2f, because the vertex takes the coordinate
// that is current when it is issued.
void Quad(const TexSpan& t, double x0, double y0, double x1, double y1)
{
    GlApi& gl = Gl();
    gl.Begin(GL_QUADS);
    gl.TexCoord2f(float(t.u0), float(t.v0));
    gl.Vertex2f(float(x0), float(y0));
    gl.TexCoord2f(float(t.u1), float(t.v0));
    gl.Vertex2f(float(x1), float(y0));
    gl.TexCoord2f(float(t.u1), float(t.v1));
    gl.Vertex2f(float(x1), float(y1));
    gl.TexCoord2f(float(t.u0), float(t.v1));
    gl.Vertex2f(float(x0), float(y1));
    gl.End();
}

// A repeating texture repeats only where the blit repeats: a stretched direction clamps, or
// its first pixels would blend with the last ones. Set at every draw, as the texture is shared.
enum class TextureRepeat { Both, AlongX, AlongY };

// Call it before PaintGLTexture: wrap modes belong to the texture object, so they survive the
// unbinding here and apply when the texture is bound again to draw. A null or undrawable texture
// is skipped, as PaintGLTexture skips it too.
void SetWrap(const YOpenGLTexture* t, TextureRepeat repeat)
{
    const bool repeatX = repeat != TextureRepeat::AlongY;
    const bool repeatY = repeat != TextureRepeat::AlongX;
    if (t == nullptr || !t->IsDrawable())
        return;
    GlApi& gl = Gl();
    gl.BindTexture(GL_TEXTURE_2D, t->name);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeatX ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeatY ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    gl.BindTexture(GL_TEXTURE_2D, 0);
}

// With GL's default modulating texture environment, white leaves the texels' colours as they are
// and alpha scales their opacity.
void White(uint8_t alpha)
{
    Gl().Color4ub(255, 255, 255, alpha);
}

void ColorOf(YColor c)
{
    Gl().Color4ub(ColorRed(c), ColorGreen(c), ColorBlue(c), ColorAlpha(c));
}

int32_t Sat(int64_t v)
{
    // The clamp comes before the cast, so a 64-bit result outside the range sticks at INT32_MIN or
    // INT32_MAX instead of wrapping to the other side.
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Narrows the destination to the image from the source position: a negative source coordinate
// moves the destination's start instead, so no texel outside the image is drawn. The source
// rectangle that the narrowed destination shows; false when nothing is left.
bool NarrowToImage(YRect& d, YPoint source, int32_t width, int32_t height, YRect& s)
{
    // Works in 64 bits because the sums below can leave the int32 range. Example: d.x from 10 to
    // 29, source.x -5 and width 8 move x0 to 15 and sx to 0; x1 becomes min(29, 15 + 7) = 22, and
    // s.x runs from 0 to 7.
    int64_t sx = source.x, sy = source.y;
    int64_t x0 = d.x0, y0 = d.y0;
    if (sx < 0) {
        x0 -= sx;
        sx = 0;
    }
    if (sy < 0) {
        y0 -= sy;
        sy = 0;
    }
    const int64_t x1 = std::min<int64_t>(d.x1, x0 + width - 1 - sx);
    const int64_t y1 = std::min<int64_t>(d.y1, y0 + height - 1 - sy);
    // The destination is written back before the emptiness test, so a caller sees it changed,
    // possibly inverted, even when the result is false; s is then left unset.
    d = YRect{Sat(x0), Sat(y0), Sat(x1), Sat(y1)};
    if (x1 < x0 || y1 < y0)
        return false;
    s = YRect{Sat(sx), Sat(sy), Sat(sx + x1 - x0), Sat(sy + y1 - y0)};
    return true;
}

// One point of StretchBltArc's fan: its fractions across the destination and its offset.
struct ArcPoint {
    double fx, fy, ox, oy;
};

// Entry i lies at angle (i + 1) * 45 degrees, the point where octant i ends: entry 0 is the bottom
// left corner, entry 2 the top left, entry 7 the middle of the bottom edge. The offsets push the
// points half a pixel outwards.
constexpr ArcPoint ArcCorners[8] = {{0, 1, -0.5, 0.5}, {0, 0.5, -0.5, 0}, {0, 0, -0.5, -0.5}, {0.5, 0, 0, -0.5},
                                    {1, 0, 0.5, -0.5}, {1, 0.5, 0.5, 0},  {1, 1, 0.5, 0.5},   {0.5, 1, 0, 0.5}};

double Sign(double v)
{
    return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0;
}

// The boundary point of an angle (0 the middle of the bottom edge, growing clockwise) and
// its octant.
ArcPoint ArcBoundary(double angle, int64_t& octant)
{
    double s = std::sin(angle), c = std::cos(angle);
    // Dividing sine and cosine by the larger of the two moves the point from the circle onto the
    // square around it. Near a diagonal both snap to exactly 1 or -1, so rounding can't leave the
    // point just beside the corner.
    if (std::fabs(std::fabs(s) - std::fabs(c)) < 1e-8) {
        s = Sign(s);
        c = Sign(c);
    } else if (std::fabs(s) < std::fabs(c)) {
        s /= std::max(std::fabs(c), 1e-10);
    } else {
        c /= std::max(std::fabs(s), 1e-10);
    }
    const double k = std::floor(angle * 4 / M_PI);
    // The limit keeps the cast to int64_t defined for huge angles; a negative or NaN angle gives
    // octant 0. Example: an angle of pi / 2 gives k = 2, and with sine 1 and cosine 0 the point is
    // (0, 0.5), the middle of the left edge.
    octant = k > 0 ? (k > 1e9 ? int64_t(1e9) : int64_t(k)) : 0;
    const double h = c * 0.5 + 0.5, t = 0.5 - s * 0.5;
    switch (octant) {
    case 1:
    case 2: return ArcPoint{0, h, -0.5, 0.5};
    case 3:
    case 4: return ArcPoint{t, 0, -0.5, -0.5};
    case 5:
    case 6: return ArcPoint{1, h, 0.5, -0.5};
    default: return ArcPoint{t, 1, 0.5, 0.5};
    }
}

}  // namespace

void YDrawerOpenGL::PaintGLTexture(const YRect& d, const YRect& s, YOpenGLTexture* t, BlendMode mode)
{
    PaintGLTexture(YRectD{double(d.x0), double(d.y0), double(d.x1), double(d.y1)}, s, t, mode);
}

// The caller sets the colour beforehand, as it differs between images and masks. A null or
// undrawable texture draws nothing.
void YDrawerOpenGL::PaintGLTexture(const YRectD& d, const YRect& s, YOpenGLTexture* t, BlendMode mode)
{
    OpenGLGuard("YDrawerOpenGL::PaintGLTexture", [&] {
        if (t == nullptr || !t->IsDrawable())
            return;
        ApplyClip();
        SetGLBlendFunction(mode);
        BindForDrawing(*t);
        Quad(Span(*t, s), d.x0 - 0.5, d.y0 - 0.5, d.x1 + 0.5, d.y1 + 0.5);
        // Unbinding matters to the shape methods, which don't touch texture state: a texture left
        // bound could tint them while texturing is enabled.
        Gl().BindTexture(GL_TEXTURE_2D, 0);
    });
}

void YDrawerOpenGL::PatBlt(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha, BlendMode mode)
{
    OpenGLGuard("YDrawerOpenGL::PatBlt", [&] {
        White(alpha);
        YRect pattern = sourceRect;
        YOpenGLTexture* t = YOpenGLTexture::Get(source, pattern, *this, true);
        SetWrap(t, TextureRepeat::Both);
        // The source rectangle has the destination's size and starts at 0, so its coordinates run
        // past the pattern and GL_REPEAT tiles it. A pattern 8 wide with extentX 1, drawn 20 wide,
        // gets u from 0 to 20 / 8 = 2.5, which is two and a half copies.
        PaintGLTexture(dest, YRect{0, 0, Sat(int64_t(dest.x1) - dest.x0), Sat(int64_t(dest.y1) - dest.y0)}, t, mode);
    });
}

// Draws at the source's own scale. dest is narrowed in place to the part the image covers, so a
// caller reusing the rectangle must expect it to have changed.
void YDrawerOpenGL::BitBlt(YRect& dest, YBitmap& source, const YPoint& sourcePosition, uint8_t alpha, BlendMode mode)
{
    OpenGLGuard("YDrawerOpenGL::BitBlt", [&] {
        YRect s;
        if (!NarrowToImage(dest, sourcePosition, source.width, source.height, s))
            return;
        White(alpha);
        YOpenGLTexture* t = YOpenGLTexture::Get(source, s, *this, false);
        PaintGLTexture(dest, s, t, mode);
    });
}

void YDrawerOpenGL::AlphaMask(YRect& dest, YAlphaMask& mask, const YPoint& maskPosition, YColor color, BlendMode mode)
{
    OpenGLGuard("YDrawerOpenGL::AlphaMask", [&] {
        // Tests the clip first, so a mask wholly outside it costs no texture lookup. On this early
        // return dest keeps its old value, unlike on the later ones.
        if (std::min(dest.x1, clip.x1) < std::max(dest.x0, clip.x0) ||
            std::min(dest.y1, clip.y1) < std::max(dest.y0, clip.y0))
            return;
        YRect s;
        if (!NarrowToImage(dest, maskPosition, mask.width, mask.height, s))
            return;
        ColorOf(color);
        YOpenGLTexture* t = YOpenGLTexture::GetMaskTexture(mask, *this);
        PaintGLTexture(dest, s, t, mode);
    });
}

void YDrawerOpenGL::StretchBlt(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                               BlendMode mode)
{
    OpenGLGuard("YDrawerOpenGL::StretchBlt", [&] {
        White(alpha);
        YRect s = sourceRect;
        // Get comes before the draw because the texture coordinates are taken from s as it stands
        // after the call, not from sourceRect.
        YOpenGLTexture* t = YOpenGLTexture::Get(source, s, *this, false);
        PaintGLTexture(dest, s, t, mode);
    });
}

void YDrawerOpenGL::StretchBlt(const YRectD& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                               BlendMode mode)
{
    OpenGLGuard("YDrawerOpenGL::StretchBlt", [&] {
        White(alpha);
        YRect s = sourceRect;
        YOpenGLTexture* t = YOpenGLTexture::Get(source, s, *this, false);
        PaintGLTexture(dest, s, t, mode);
    });
}

void YDrawerOpenGL::StretchBltH(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                                BlendMode mode)
{
    OpenGLGuard("YDrawerOpenGL::StretchBltH", [&] {
        White(alpha);
        YRect s = sourceRect;
        YOpenGLTexture* t = YOpenGLTexture::Get(source, s, *this, true);
        SetWrap(t, TextureRepeat::AlongY);
        // Across, the source width is stretched once over the destination; down, the source height
        // equals the destination's, so the rows keep their scale and repeat. The wrap mode set
        // above must match this split.
        PaintGLTexture(dest, YRect{0, 0, Sat(int64_t(sourceRect.x1) - sourceRect.x0), Sat(int64_t(dest.y1) - dest.y0)},
                       t, mode);
    });
}

void YDrawerOpenGL::StretchBltV(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                                BlendMode mode)
{
    OpenGLGuard("YDrawerOpenGL::StretchBltV", [&] {
        White(alpha);
        YRect s = sourceRect;
        YOpenGLTexture* t = YOpenGLTexture::Get(source, s, *this, true);
        SetWrap(t, TextureRepeat::AlongX);
        // The mirror image of StretchBltH: the destination's width makes the columns repeat at
        // their own scale, while the source height is stretched once from top to bottom.
        PaintGLTexture(dest, YRect{0, 0, Sat(int64_t(dest.x1) - dest.x0), Sat(int64_t(sourceRect.y1) - sourceRect.y0)},
                       t, mode);
    });
}

void YDrawerOpenGL::RotatedBlt(const YRect& dest, YBitmap& source, const YRect& sourceRect, float angle, uint8_t alpha,
                               BlendMode mode)
{
    OpenGLGuard("YDrawerOpenGL::RotatedBlt", [&] {
        White(alpha);
        YRect s = sourceRect;
        YOpenGLTexture* t = YOpenGLTexture::Get(source, s, *this, false);
        if (t == nullptr || !t->IsDrawable())
            return;
        ApplyClip();
        SetGLBlendFunction(mode);
        BindForDrawing(*t);
        const double cx = (double(dest.x0) + dest.x1) / 2, cy = (double(dest.y0) + dest.y1) / 2;
        // The 1 adds the half pixel on both sides. For dest.x from 10 to 19, cx is 14.5 and hw is
        // 5, so at angle 0 the quad runs from 9.5 to 19.5, the same edges PaintGLTexture gives.
        const double hw = (double(dest.x1) - dest.x0 + 1) / 2, hh = (double(dest.y1) - dest.y0 + 1) / 2;
        const double sn = std::sin(double(angle)), cs = std::cos(double(angle));
        const TexSpan span = Span(*t, s);
        const double corner[4][4] = {{-hw, -hh, span.u0, span.v0},
                                     {hw, -hh, span.u1, span.v0},
                                     {hw, hh, span.u1, span.v1},
                                     {-hw, hh, span.u0, span.v1}};
        GlApi& gl = Gl();
        gl.Begin(GL_QUADS);
        for (const auto& c : corner) {
            gl.TexCoord2f(float(c[2]), float(c[3]));
            // The angle is in radians. With y growing downwards, a quarter turn takes the corner
            // offset (hw, 0) to (0, -hw), so a positive angle turns the image anticlockwise on
            // screen.
            gl.Vertex2f(float(cx + c[0] * cs + c[1] * sn), float(cy - c[0] * sn + c[1] * cs));
        }
        gl.End();
        gl.BindTexture(GL_TEXTURE_2D, 0);
    });
}

void YDrawerOpenGL::StretchBltArc(const YRect& dest, YBitmap& source, const YRect& sourceRect, double angle1,
                                  double angle2, uint8_t alpha, BlendMode mode)
{
    OpenGLGuard("YDrawerOpenGL::StretchBltArc", [&] {
        White(alpha);
        YRect s = sourceRect;
        YOpenGLTexture* t = YOpenGLTexture::Get(source, s, *this, false);
        if (t == nullptr || !t->IsDrawable())
            return;
        ApplyClip();
        SetGLBlendFunction(mode);
        const double lo = std::min(angle1, angle2), hi = std::max(angle1, angle2);
        // Written as a negated comparison so that NaN angles return here as well as equal ones.
        if (!(std::fabs(hi - lo) >= 1e-10))
            return;
        int64_t kLo = 0, kHi = 0;
        const ArcPoint first = ArcBoundary(lo, kLo), last = ArcBoundary(hi, kHi);
        const TexSpan span = Span(*t, s);
        const double w = double(dest.x1) - dest.x0, h = double(dest.y1) - dest.y0;
        GlApi& gl = Gl();
        auto emit = [&](const ArcPoint& p) {
            gl.TexCoord2f(float(span.u0 + p.fx * (span.u1 - span.u0)), float(span.v0 + p.fy * (span.v1 - span.v0)));
            // w and h leave out the usual + 1, because the point's own offset supplies the half
            // pixels: fraction 0 with offset -0.5 gives x0 - 0.5, and fraction 1 with 0.5 gives x1
            // + 0.5.
            gl.Vertex2f(float(dest.x0 + w * p.fx + p.ox), float(dest.y0 + h * p.fy + p.oy));
        };
        BindForDrawing(*t);
        gl.Begin(GL_TRIANGLE_FAN);
        emit(ArcPoint{0.5, 0.5, 0, 0});
        emit(first);
        // Puts in the corners between the two ends, without which the fan would cut straight
        // across them. From 0 to 1 radian the octants are 0 and 1, so just the bottom left corner
        // is added. The limit of 7 keeps the index inside the table for angles of a full turn or
        // more.
        for (int64_t i = std::min<int64_t>(kLo, 7); i < std::min<int64_t>(kHi, 7); ++i)
            emit(ArcCorners[i]);
        emit(last);
        gl.End();
        gl.BindTexture(GL_TEXTURE_2D, 0);
    });
}

int32_t YDrawerOpenGL::AlignedTextOutDirect(YFont& font, const YRect& rect, const YString& text, TextLayout layoutFlags,
                                            YColor color, BlendMode mode)
{
    int32_t glyphs = 0;
    OpenGLGuard("YDrawerOpenGL::AlignedTextOut", [&] {
        if (font.face == nullptr)
            return;
        PlainTextSource source(text, &font);
        YTextLayout layout(source, rect, layoutFlags);
        LayoutItem item;
        while (layout.NextGlyph(item)) {
            // Glyphs without pixels, such as blanks, are neither drawn nor counted in the result.
            if (item.mask == nullptr || !item.mask->HasPixels())
                continue;
            // The glyph cache's mask keeps its own texture, which is a cache beside its pixels.
            YAlphaMask& glyph = const_cast<YAlphaMask&>(*item.mask);
            YRect box{item.glyphX, item.glyphY, Sat(int64_t(item.glyphX) + glyph.width - 1),
                      Sat(int64_t(item.glyphY) + glyph.height - 1)};
            // AlphaMask may narrow the box, which is why it is built afresh for each glyph. A
            // glyph counts as drawn even if the clip hides it.
            AlphaMask(box, glyph, YPoint{0, 0}, color, mode);
            ++glyphs;
        }
    });
    return glyphs;
}
