#pragma once
// YDrawerOpenGL: the drawer that paints a window through OpenGL 1.x immediate mode on a GLX
// context. The window system gives each GPU window one drawer and calls, in this order:
// CreateContext, SelectOpenGLContext (through the control core's UseOpenGLPainter), frames
// (BeginPaint, drawing, EndPaint), GetScreenShot, ReleaseContext; and ReleaseOpenGL once when
// the GUI goes away.
//
// Rules:
// - Every window context shares the objects of one hidden context (OpenGLState.h), so any
//   current context may delete any queued texture name.
// - Drawing operations run only between a successful BeginPaint and EndPaint; each applies
//   the clip as a scissor box first (SetClip only marks it) and sets its blend function.
// - A frame draws into the frame buffer when the window has one (it keeps the last frame, so a
//   paint may redraw only what changed); otherwise straight into the back buffer, cleared black.
// - A frame that keeps the last one and is given its update rectangle starts with that rectangle
//   as its scissor, and where the display can copy a part of the back buffer to the screen
//   (GLX_MESA_copy_sub_buffer) it brings only that rectangle of the frame buffer to the screen,
//   with whatever the frame drew beyond it, once two whole frames of the window's present size
//   were swapped (IsFrameSizeSettled).
//   Otherwise, and for a frame that repaints everything, the whole frame is copied and swapped.
// - Outside a frame the context that was current before is current again (or none).
// - Blend modes with a GL form: 3 Modulate, 12 Copy, 14 Invert, 15 Add, 16 Subtract; every
//   other mode draws as alpha blending.
// - Every drawing operation drops a YException and reports any other exception with its label
//   "YDrawerOpenGL::<operation>".
// - The style services go to the target drawer (YDrawerStyleForwarder); without one they
//   answer nothing.
// - GUI thread only. Where the operations are defined: YDrawerOpenGL.cpp (context, frame,
//   clip, blend, screenshot, shutdown, SelectOpenGLContext), YOpenGLTexture.cpp (the texture
//   cache), YDrawerOpenGLBlits.cpp (blits and text), YDrawerOpenGLShapes.cpp (lines and shapes).
//
//     YDrawerOpenGL drawer;
//     if (!drawer.CreateContext(display, window)) report(drawer.lastError);
//     drawer.SelectOpenGLContext(windowControl);
//     if (drawer.BeginPaint(width, height, 1.0, 1.0)) { ...; drawer.EndPaint(); }

#include "core/YString.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/drawing/YDrawerStyleForwarder.h"
#include "platform/GlxPlatform.h"

#include <cstdint>
#include <optional>
#include <vector>

class DrawerWindow;
class YOpenGLTexture;

inline constexpr int32_t DiscBankSize = 64;

class YDrawerOpenGL : public YDrawerStyleForwarder<YDrawer> {
public:
    platform::XDisplay* display = nullptr;  // the window's X connection
    platform::XId window = 0;
    platform::XId deviceContext = 0;  // the window's GLX drawable
    platform::GlxContext context = nullptr;
    platform::XDisplay* previousDisplay = nullptr;  // the pair current before a frame or screenshot
    platform::XId previousDeviceContext = 0;
    platform::GlxContext previousContext = nullptr;
    int32_t pixelWidth = 0;
    int32_t pixelHeight = 0;
    int32_t logicalWidth = 0;
    int32_t logicalHeight = 0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    bool scaled = false;
    DrawerWindow* windowControl = nullptr;  // set by SelectOpenGLContext
    YRect clip{0, 0, -1, -1};
    bool clipChanged = false;
    int32_t lineRun = 0;  // vertices of the open LineTo strip; 0: no run
    uint32_t frameBuffer = 0;
    uint32_t frameTexture = 0;
    int32_t frameTextureWidth = 0;
    int32_t frameTextureHeight = 0;
    // The display can bring a part of the back buffer to the screen (set by SelectOpenGLContext).
    bool partialPresent = false;
    // The part of the window the frame has to bring to the screen, in logical units (BeginPaint),
    // and the bounding box of the clips its drawing went through (a control may draw beyond its
    // invalid rectangle, as an outline around it): the frame brings both there.
    YRect frameUpdate{0, 0, -1, -1};
    YRect frameDrawn{0, 0, -1, -1};
    // The whole frames swapped at the present pixel size, up to 2. The driver takes a new size of
    // the drawable at the swap after it came, so the first frame at a size may have been drawn
    // into buffers of the old one; only once a second whole frame has followed is what the
    // screen shows complete, and may a frame bring a part of itself there.
    int32_t framesAtSize = 0;
    int32_t framedWidth = -1;
    int32_t framedHeight = -1;
    // Scratch arrays, reused from frame to frame: arc values, poly-line normals (pairs), vertices
    // and second vertices (pairs of floats), vertex colours (R, G, B, A).
    std::vector<double> arcX;
    std::vector<double> arcY;
    std::vector<double> normals;
    std::vector<float> vertices;
    std::vector<float> vertices2;
    std::vector<uint8_t> colors;
    YAlphaMask roundCornerBank[DiscBankSize];  // entry r - 1: a 2r by 2r disc
    YAlphaMask circleBank[DiscBankSize];       // entry r - 1: a 2r + 1 by 2r + 1 disc
    YString lastError;

    YDrawerOpenGL() = default;
    ~YDrawerOpenGL() override;

    // --- context and frame --------------------------------------------------------------------
    // Makes the window's context (the window must have the GL config's visual); false with the
    // message in lastError.
    bool CreateContext(platform::XDisplay* display, platform::XId window);
    // Deletes the context and the GLX window; safe without them.
    void ReleaseContext();
    // Whether the context renders on the processor (a software rasteriser); false without one.
    bool RendersInSoftware();
    // Makes the context current once for the window: reads the texture limit, loads the GL
    // entry points, makes the frame buffer when the window may have one, and decides the
    // window's repaint mode. Throws YException "Error selecting OpenGL context. ..." when the
    // context cannot be made current.
    void SelectOpenGLContext(DrawerWindow& windowControl);
    // Whether the screen shows whole frames of the present size (see framesAtSize); until then
    // the window wants another whole frame after each one.
    bool IsFrameSizeSettled() const { return framesAtSize >= 2; }
    // Makes the context current and sets up a frame; false when it cannot be made current. The
    // update is the part of the window (logical units) that has to reach the screen; none: all.
    bool BeginPaint(int32_t width, int32_t height, double scaleX, double scaleY,
                    std::optional<YRect> update = std::nullopt);
    void EndPaint();
    // The window's pixels, top row first, alpha 255; opaque black when they cannot be read.
    void GetScreenShot(YBitmap& bitmap);
    // 0 no frame buffer (or it failed), 1 the texture kept its size, 2 it was allocated again.
    int32_t PrepareFrameBuffer();
    void ApplyClip();
    void SetGLBlendFunction(BlendMode mode);
    // The shutdown: every texture object destroyed, the queue flushed, the shared context and
    // the hidden window given up.
    static void ReleaseOpenGL();

    // Draws the source rectangle of the texture onto the destination; nothing for a null
    // texture or one whose upload failed.
    void PaintGLTexture(const YRect& dest, const YRect& source, YOpenGLTexture* texture, BlendMode mode);
    void PaintGLTexture(const YRectD& dest, const YRect& source, YOpenGLTexture* texture, BlendMode mode);

    // The quarter arc of n points at radius r into arcX and arcY (see YDrawerOpenGLShapes.cpp).
    void ComputeQuarterArc(double radius, int32_t count, bool mirror);
    // The normals of a poly-line into `normals`, scaled by h.
    void ComputePolyLineNormals(const YPointDArray& points, double h);

    // --- YDrawer --------------------------------------------------------------------------------
    int32_t GetWidth() override { return pixelWidth; }
    int32_t GetHeight() override { return pixelHeight; }
    YRect GetClip() override { return clip; }
    void SetClip(const YRect& rect) override;
    void PatBlt(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha, BlendMode mode) override;
    void BitBlt(YRect& dest, YBitmap& source, const YPoint& sourcePosition, uint8_t alpha, BlendMode mode) override;
    void AlphaMask(YRect& dest, YAlphaMask& mask, const YPoint& maskPosition, YColor color, BlendMode mode) override;
    void StretchBlt(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                    BlendMode mode) override;
    void StretchBlt(const YRectD& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                    BlendMode mode) override;
    void StretchBltH(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                     BlendMode mode) override;
    void StretchBltV(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                     BlendMode mode) override;
    void RotatedBlt(const YRect& dest, YBitmap& source, const YRect& sourceRect, float angle, uint8_t alpha,
                    BlendMode mode) override;
    void StretchBltArc(const YRect& dest, YBitmap& source, const YRect& sourceRect, double angle1, double angle2,
                       uint8_t alpha, BlendMode mode) override;
    int32_t AlignedTextOutDirect(YFont& font, const YRect& rect, const YString& text, TextLayout layoutFlags,
                                 YColor color, BlendMode mode) override;
    void LineTo(const YPoint& point, const YPen& pen) override;
    void Line(const YPoint& from, const YPoint& to, const YPen& pen) override;
    void LineToF(const YPointD& point, const YPen& pen) override;
    void Line(const YPointD& from, const YPointD& to, const YPen& pen) override;
    void EndLineTo() override;
    void Rectangle(YRect& rect, YColor color, BlendMode mode) override;
    void FillRectangle(YRect& rect, YColor color, BlendMode mode) override;
    void FillRectangleGradient(const YRect& rect, YColor from, YColor to, int32_t direction, BlendMode mode) override;
    void RoundRectangle(const YRect& rect, int32_t radius, YColor color, BlendMode mode) override;
    void FillRoundRectangle(YRect& rect, int32_t radius, YColor color, BlendMode mode) override;
    void Circle(const YPoint& centre, int32_t radius, YColor color, BlendMode mode) override;
    void FillCircle(const YPoint& centre, int32_t radius, YColor color, BlendMode mode) override;
    void FillTriangle(const YPoint& a, const YPoint& b, const YPoint& c, YColor color, BlendMode mode) override;
    void PolyLine(YPointArray& points, const YPen& pen, const YPoint& offset) override;
    void PolyLineF(YPointDArray& points, const YPen& pen, const YPoint& offset) override;
    void FillPolygon(YPointArray& points, YColor color, BlendMode mode, const YPoint& offset) override;
    void FillPolygon(YPointDArray& points, YColor color, BlendMode mode, const YPoint& offset) override;
    void PaintHorizontalPolyLine(YPointDArray& points, const YPen& pen, const YPoint& offset) override;
    void PaintHorizontalGraph(YPointDArray& points, int32_t baselineY, const GraphColorSource& colors, BlendMode mode,
                              const YPoint& offset) override;
    void PaintHorizontalIntervalGraph(YPointDArray& upper, YPointDArray& lower, YColor color, BlendMode mode,
                                      const YPoint& offset) override;
    void SetPixel(const YPoint& point, YColor color) override;

private:
    // Makes the previous pair current again when it was another context, else none; forgets it.
    void RestorePrevious();
    void SavePrevious();
    // The frame texture's name goes to the deletion queue (textures are shared).
    void QueueFrameTexture();
    void StrokeLineStart(const YPen& pen);
    // One filled polygon of the vertices in `vertices`: convex as one polygon, else tessellated.
    void FillVertexPolygon();
    void DrawVertices(uint32_t mode, const std::vector<float>& list, int32_t first, int32_t count);
    void DrawColoredVertices(uint32_t mode, const std::vector<float>& list);
};
