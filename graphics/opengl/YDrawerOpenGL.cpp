// The OpenGL drawer's context, frame, clip, blend functions, screenshot, shutdown and the
// per-window set-up.

#include "graphics/opengl/YDrawerOpenGL.h"

#include "core/ScopeGuard.h"
#include "core/YException.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/base/BlendMode.h"
#include "graphics/drawing/DrawerStyle.h"
#include "graphics/drawing/DrawerWindow.h"
#include "graphics/images/ImageResource.h"
#include "graphics/opengl/OpenGLState.h"
#include "graphics/opengl/YOpenGLTexture.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace {

// Dereferences the pointer held in the shared state without a check, so the state must already
// hold a GL table when a drawer method asks for it.
GlApi& Gl()
{
    return *GetOpenGLState().gl;
}

GlxApi& Glx()
{
    return *GetOpenGLState().glx;
}

// Rounded to the nearest integer, halves to even; saturated, 0 for not a number.
int32_t RoundToInt32(double v)
{
    // Not a number is answered first, since it fails both range tests below and would reach the
    // cast, which is undefined for it.
    if (std::isnan(v))
        return 0;
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4. The range test comes before the
    // cast because converting a double outside int32_t is undefined.
    const double r = std::nearbyint(v);
    return r >= 2147483647.0 ? INT32_MAX : r <= -2147483648.0 ? INT32_MIN : int32_t(r);
}

// Lets callers compute in 64 bits and narrow at the end: a clip from INT32_MIN to INT32_MAX has a
// width of 4294967296, which becomes 2147483647 instead of wrapping to 0.
int32_t Clamp32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The message followed by the X error the failed request raised.
[[noreturn]] void Fail(const char* message, platform::XDisplay* display)
{
    // A null display means there is no connection to ask, so the message ends with the fallback
    // text. CreateContext turns the exception into lastError, while SelectOpenGLContext lets it
    // reach its caller.
    std::string text = display != nullptr ? Glx().TakeXErrorText(display) : std::string();
    if (text.empty())
        text = "No error description available.";
    ThrowException(YString::FromLiteral(message) + YString::FromLatin1(text.c_str()));
}

}  // namespace

YDrawerOpenGL::~YDrawerOpenGL()
{
    ReleaseContext();
}

// --- context -----------------------------------------------------------------------------------

bool YDrawerOpenGL::CreateContext(platform::XDisplay* xDisplay, platform::XId xWindow)
{
    lastError = YString();
    OpenGLState& s = GetOpenGLState();
    GlxApi& glx = Glx();
    try {
        // The null test must stay first, as HasGlx13 needs a connection. A display that passed is
        // remembered in checkedDisplay, so further windows on it skip the query.
        if (xDisplay == nullptr || (s.checkedDisplay != xDisplay && !glx.HasGlx13(xDisplay)))
            Fail("Error opening OpenGL library. ", nullptr);
        s.checkedDisplay = xDisplay;
        // The first window builds the shared objects and later windows reuse them. Each piece is
        // stored in the state as soon as it exists, so after a failure halfway the next call keeps
        // what was made and goes on from the first piece still unset.
        if (s.sharedContext == nullptr) {
            if (s.config == nullptr)
                s.config = glx.ChooseConfig(xDisplay);
            if (s.config == nullptr)
                Fail("Error retrieving OpenGL pixel format. ", xDisplay);
            s.display = xDisplay;
            if (s.hiddenWindow == 0) {
                s.hiddenWindow = glx.CreateHiddenWindow(xDisplay, s.config, s.hiddenColormap);
                if (s.hiddenWindow == 0)
                    Fail("Error creating global device context. ", xDisplay);
            }
            if (s.hiddenDrawable == 0) {
                s.hiddenDrawable = glx.CreateGlxWindow(xDisplay, s.config, s.hiddenWindow);
                if (s.hiddenDrawable == 0)
                    Fail("Error initializing global device context. ", xDisplay);
            }
            s.sharedContext = glx.CreateContext(xDisplay, s.config, nullptr);
            if (s.sharedContext == nullptr)
                Fail("Error creating global OpenGL context. ", xDisplay);
        }
        display = xDisplay;
        window = xWindow;
        // X cannot change a window's visual: the window system made it with the config's.
        if (!glx.WindowHasConfigVisual(xDisplay, s.config, xWindow))
            Fail("Error initializing OpenGL pixel format. ", xDisplay);
        // A GLX window left from an earlier attempt is used again rather than made twice for the
        // same X window.
        if (deviceContext == 0)
            deviceContext = glx.CreateGlxWindow(xDisplay, s.config, xWindow);
        if (deviceContext == 0)
            Fail("Error initializing OpenGL pixel format. ", xDisplay);
        // The new context shares the shared context's objects from its creation.
        context = glx.CreateContext(xDisplay, s.config, s.sharedContext);
        if (context == nullptr)
            Fail("Error creating OpenGL context. ", xDisplay);
        return true;
    } catch (const YException& e) {
        // Only the context is undone here. The GLX window and the display stay set, so a retry can
        // use them and ReleaseContext can still destroy the drawable. Exceptions other than
        // YException pass through.
        if (context != nullptr)
            glx.DestroyContext(display, context);
        context = nullptr;
        lastError = e.message;
        return false;
    }
}

bool YDrawerOpenGL::RendersInSoftware()
{
    // The null test comes first, so the query runs with a context and its drawable.
    return context != nullptr && Glx().IsSoftwareRenderer(display, deviceContext, context);
}

// Hands the texture's name over instead of deleting it, because no context need be current here;
// FlushDeletedTextures deals with the queue once one is. Without a shared context nothing is
// queued. The member is not reset, so the caller has to zero it or the name could be queued twice.
void YDrawerOpenGL::QueueFrameTexture()
{
    OpenGLState& s = GetOpenGLState();
    if (frameTexture == 0 || s.sharedContext == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> guard(s.registryLock);
    s.deletionQueue.push_back(frameTexture);
}

// Can be called repeatedly: handles are zeroed as they are given up, and a second call finds
// nothing to destroy. The texture must be queued before frameTexture is zeroed, and the context
// goes before the GLX window it draws to.
void YDrawerOpenGL::ReleaseContext()
{
    GlxApi& glx = Glx();
    pixelWidth = pixelHeight = 0;
    lineRun = 0;
    QueueFrameTexture();  // the frame buffer itself goes with its context
    framesAtSize = 0;
    framedWidth = framedHeight = -1;
    frameBuffer = 0;
    frameTexture = 0;
    frameTextureWidth = frameTextureHeight = 0;
    if (context != nullptr) {
        // GLX puts off destroying a context that is still current, so it is unbound first. Another
        // current context is left as it is.
        if (glx.GetCurrent().context == context)
            glx.MakeCurrent(display, 0, nullptr);
        glx.DestroyContext(display, context);
        context = nullptr;
    }
    previousDisplay = nullptr;
    previousDeviceContext = 0;
    previousContext = nullptr;
    if (deviceContext != 0) {
        glx.DestroyGlxWindow(display, deviceContext);
        deviceContext = 0;
    }
    window = 0;
}

// There is one slot, not a stack: a second call before RestorePrevious overwrites the first pair.
// BeginPaint fills it and EndPaint empties it, so nothing that saves again may run between them.
void YDrawerOpenGL::SavePrevious()
{
    const platform::GlxCurrent current = Glx().GetCurrent();
    previousDisplay = current.display;
    previousDeviceContext = current.drawable;
    previousContext = current.context;
}

void YDrawerOpenGL::RestorePrevious()
{
    // If this drawer's own context was already current before the frame, it is released rather
    // than bound again, so a frame ends with either a foreign context or none.
    if (previousContext != nullptr && previousContext != context)
        Glx().MakeCurrent(previousDisplay, previousDeviceContext, previousContext);
    else
        Glx().MakeCurrent(display, 0, nullptr);
    previousDisplay = nullptr;
    previousDeviceContext = 0;
    previousContext = nullptr;
}

void YDrawerOpenGL::SelectOpenGLContext(DrawerWindow& w)
{
    // Stored before anything can throw, so it is set even when the selection fails. It is a plain
    // pointer that BeginPaint and EndPaint call through, so the window object must outlive the
    // frames.
    windowControl = &w;
    OpenGLState& s = GetOpenGLState();
    GlApi& gl = Gl();
    GlxApi& glx = Glx();
    if (context == nullptr)
        Fail("Error selecting OpenGL context. ", display);
    SavePrevious();
    // Bound on the hidden drawable (same config): the window's own drawable is first bound by
    // its first frame. The driver sizes a drawable's buffers when it is first bound and looks
    // again only after a swap, so binding it here, while the window still has its creation size,
    // would present that first frame at the old size.
    if (!glx.MakeCurrent(display, s.hiddenDrawable, context)) {
        // The scope guard does not exist yet, so the earlier context is put back by hand before
        // the exception leaves. With no earlier context there is nothing to rebind.
        if (previousContext != nullptr)
            glx.MakeCurrent(previousDisplay, previousDeviceContext, previousContext);
        previousDisplay = nullptr;
        previousDeviceContext = 0;
        previousContext = nullptr;
        Fail("Error selecting OpenGL context. ", display);
    }
    // From here every way out, an exception included, gives the caller's context back.
    ScopeGuard restore([this] { RestorePrevious(); });
    // The queue can be emptied now because a context that shares the texture objects is current.
    FlushDeletedTextures();
    GLint max = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    s.maxTextureSize = std::max<GLint>(max, 64);  // GL promises 64 at least
    if (s.maxTextureSize <= 2048)
        s.nonPowerOfTwo = false;
    if (gl.InitExtensions() != 0) {
        s.nonPowerOfTwo = true;
        w.SetPainted(true);
    } else {
        glx.InitExtensions();
        partialPresent = glx.HasCopySubBuffer(display);
        w.SetPainted(true);
        // The test for 0 keeps a second selection from making another frame buffer. A window in
        // GPU mode 2, or a texture limit of 4096 or less, leaves frameBuffer at 0, and frames then
        // draw straight into the back buffer.
        if (frameBuffer == 0 && s.maxTextureSize > 4096 && gl.HasFramebufferObject() && w.GetGpuMode() != 2) {
            // GL keeps errors until they are read, so old ones are drained first; otherwise
            // GetError below could blame this call for an earlier failure.
            DrainGlErrors();
            GLuint fb = 0;
            gl.GenFramebuffers(1, &fb);
            if (gl.GetError() == GL_NO_ERROR && fb != 0) {
                frameBuffer = fb;
                gl.BindFramebuffer(GL_FRAMEBUFFER, fb);
                DrainGlErrors();
                GLuint texture = 0;
                gl.GenTextures(1, &texture);
                if (gl.GetError() != GL_NO_ERROR || texture == 0) {
                    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
                    gl.DeleteFramebuffers(1, &fb);
                    frameBuffer = 0;
                } else {
                    frameTexture = texture;
                    frameTextureWidth = frameTextureHeight = 0;
                    gl.BindTexture(GL_TEXTURE_2D, texture);
                    // Before the first frame the logical size is 0 by 0. With free texture sizes
                    // that equals the recorded size, so the answer is 1 and no storage is
                    // allocated; BeginPaint does that once it knows a real size. A result of 0
                    // means the frame buffer was given up, and the window keeps the painted mode
                    // set above.
                    if (PrepareFrameBuffer() != 0)
                        w.SetPainted(false);
                    gl.BindTexture(GL_TEXTURE_2D, 0);
                }
            }
        }
    }
    // PrepareFrameBuffer leaves the frame buffer bound, and the binding belongs to the context, so
    // the window's own buffers are made the target again.
    if (frameBuffer != 0 && glx.GetCurrent().context == context)
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// --- frame -------------------------------------------------------------------------------------

int32_t YDrawerOpenGL::PrepareFrameBuffer()
{
    if (frameBuffer == 0)
        return 0;
    GlApi& gl = Gl();
    // Bound before the size test, because BeginPaint relies on the frame buffer being the target
    // also when the texture is kept.
    gl.BindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    int32_t w = logicalWidth, h = logicalHeight;
    if (!GetOpenGLState().nonPowerOfTwo) {
        w = std::max(TextureSide(w), 64);
        h = std::max(TextureSide(h), 64);
    }
    // Same size: the texture still holds the last frame, which is what allows BeginPaint to
    // repaint the update alone.
    if (w == frameTextureWidth && h == frameTextureHeight)
        return 1;
    frameTextureWidth = w;
    frameTextureHeight = h;
    gl.BindTexture(GL_TEXTURE_2D, frameTexture);
    // A null pointer allocates storage with undefined contents, so after this the whole frame must
    // be painted. The result 2 tells the caller so.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGB, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frameTexture, 0);
    const GLenum attachment = GL_COLOR_ATTACHMENT0;
    gl.DrawBuffers(1, &attachment);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        return 2;
    // Given up for the life of the context: frames go straight to the window.
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.DeleteFramebuffers(1, &frameBuffer);
    gl.DeleteTextures(1, &frameTexture);
    frameBuffer = 0;
    frameTexture = 0;
    frameTextureWidth = frameTextureHeight = 0;
    return 0;
}

bool YDrawerOpenGL::BeginPaint(int32_t width, int32_t height, double sx, double sy, std::optional<YRect> update)
{
    GlxApi& glx = Glx();
    SavePrevious();
    // On failure no frame has begun and EndPaint must not be called. The caller's context is bound
    // again when there was one.
    if (context == nullptr || !glx.MakeCurrent(display, deviceContext, context)) {
        if (previousContext != nullptr)
            glx.MakeCurrent(previousDisplay, previousDeviceContext, previousContext);
        // Forgetting the texture size makes the next frame with a real size allocate again and
        // repaint everything, rather than build on the old picture.
        frameTextureWidth = frameTextureHeight = 0;
        previousDisplay = nullptr;
        previousDeviceContext = 0;
        previousContext = nullptr;
        return false;
    }
    GlApi& gl = Gl();
    FlushDeletedTextures();
    logicalWidth = std::max(width, 0);
    logicalHeight = std::max(height, 0);
    scaleX = sx;
    scaleY = sy;
    // Written as a negated comparison so that a scale that is not a number also counts as scaled.
    // Differences below 1e-10 are treated as 1.
    scaled = !(std::fabs(sx - 1.0) < 1e-10) || !(std::fabs(sy - 1.0) < 1e-10);
    // A logical width of 1001 at scale 1.5 is 1501.5 and gives 1502 pixels.
    pixelWidth = std::max(RoundToInt32(logicalWidth * sx), 0);
    pixelHeight = std::max(RoundToInt32(logicalHeight * sy), 0);
    // A new pixel size starts the count again, so EndPaint swaps whole frames until two have been
    // shown at that size.
    if (pixelWidth != framedWidth || pixelHeight != framedHeight) {
        framesAtSize = 0;
        framedWidth = pixelWidth;
        framedHeight = pixelHeight;
    }
    // Needs the logical size set above. It may also give the frame buffer up, so frameBuffer is
    // tested only after this call.
    const int32_t kept = PrepareFrameBuffer();
    if (windowControl != nullptr)
        windowControl->SetPainted(kept != 1);
    // Rectangles include their last row and column: 800 by 600 is 0, 0, 799, 599.
    const YRect whole{0, 0, logicalWidth - 1, logicalHeight - 1};
    // A frame buffer that kept the last frame needs only the update painted and shown; every
    // control's clip lies inside it, as its dirty rectangle lies inside the window's invalid one.
    frameUpdate = kept == 1 && update ? IntersectRect(*update, whole) : whole;
    // Reset before the ApplyClip below, which adds the starting clip to it.
    frameDrawn = NoRect;
    if (frameBuffer != 0) {
        // The frame buffer holds one pixel per logical unit, and EndPaint stretches it to the
        // window. Without one, the viewport in pixels does the scaling while drawing.
        gl.Viewport(0, 0, logicalWidth, logicalHeight);
    } else {
        gl.Viewport(0, 0, pixelWidth, pixelHeight);
        // Clear obeys the scissor test, which an earlier frame left on; without this its last box
        // would limit the clearing.
        gl.Scissor(0, 0, pixelWidth, pixelHeight);
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    }
    clip = frameUpdate;
    clipChanged = true;
    ApplyClip();
    // y downwards in logical units; an integer coordinate is a pixel's centre.
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.Ortho(0, logicalWidth, logicalHeight, 0, 0, 1);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    gl.Translatef(0.5f, 0.5f, 0);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_STENCIL_TEST);
    gl.Enable(GL_SCISSOR_TEST);
    gl.Enable(GL_BLEND);
    gl.Enable(GL_POINT_SMOOTH);
    gl.Enable(GL_LINE_SMOOTH);
    gl.Disable(GL_POLYGON_SMOOTH);
    gl.Hint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    gl.Hint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    gl.Enable(GL_TEXTURE_2D);
    // Texels are multiplied by the current colour, so drawing a texture unchanged requires white
    // to be set first, as EndPaint does.
    gl.TexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.DisableClientState(GL_COLOR_ARRAY);
    clipChanged = false;
    return true;
}

void YDrawerOpenGL::SetClip(const YRect& rect)
{
    // An equal rectangle leaves clipChanged alone, so a change that is still waiting to be applied
    // is not lost.
    if (rect == clip)
        return;
    clip = rect;
    clipChanged = true;
}

void YDrawerOpenGL::ApplyClip()
{
    // Clips that were set but never drawn through do not get here, so they do not enlarge
    // frameDrawn.
    if (!clipChanged)
        return;
    clipChanged = false;
    int64_t x0 = clip.x0, y0 = clip.y0, x1 = clip.x1, y1 = clip.y1;
    // The frame buffer is in logical units already. In the back buffer the corners have to be
    // converted to pixels.
    if (frameBuffer == 0 && scaled) {
        x0 = RoundToInt32(double(x0) * scaleX);
        x1 = RoundToInt32(double(x1) * scaleX);
        y0 = RoundToInt32(double(y0) * scaleY);
        y1 = RoundToInt32(double(y1) * scaleY);
    }
    // GL counts rows from the bottom. At a height of 600, a clip from row 10 to row 29 becomes a
    // box starting at 600 - 1 - 29 = 570 and 20 rows high. The height must be that of the surface
    // being drawn into.
    const int64_t h = frameBuffer != 0 ? logicalHeight : pixelHeight;
    // What the frame draws lies inside the clips it applied.
    const YRect drawn = IntersectRect(clip, YRect{0, 0, logicalWidth - 1, logicalHeight - 1});
    frameDrawn = BoundingRect(frameDrawn, drawn);
    // An empty clip is a box of no pixels (GL refuses a negative size and would keep the old box).
    Gl().Scissor(Clamp32(x0), Clamp32(h - 1 - y1), Clamp32(std::max<int64_t>(x1 - x0 + 1, 0)),
                 Clamp32(std::max<int64_t>(y1 - y0 + 1, 0)));
}

void YDrawerOpenGL::SetGLBlendFunction(BlendMode mode)
{
    GlApi& gl = Gl();
    switch (mode) {
    // The result is destination times source, so white leaves the picture as it is and black
    // blackens it.
    case BlendMode::Modulate: gl.BlendFunc(GL_ZERO, GL_SRC_COLOR); break;
    case BlendMode::Copy: gl.BlendFunc(GL_ONE, GL_ZERO); break;
    // Gives source times one minus destination: a white source inverts what is there.
    case BlendMode::Invert: gl.BlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO); break;
    case BlendMode::Add: gl.BlendFunc(GL_SRC_ALPHA, GL_ONE); break;
    // Scales the destination by one minus the source instead of subtracting: 0.8 under a source of
    // 0.5 becomes 0.4, and the result cannot fall below 0.
    case BlendMode::Subtract: gl.BlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR); break;
    default: gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
    }
}

void YDrawerOpenGL::EndPaint()
{
    GlApi& gl = Gl();
    // An open line strip has to be finished while the frame's own target and matrices are still in
    // force.
    if (lineRun != 0)
        EndLineTo();
    // Only the update reaches the screen when the display can bring a part of the back buffer
    // there: the frame buffer is copied and covered within it alone (a frame of one pixel per
    // unit, as the window system paints, so the update's units are the back buffer's pixels).
    const YRect all{0, 0, pixelWidth - 1, pixelHeight - 1};
    // Taken before the ApplyClip below, which adds its own clip to frameDrawn.
    const YRect reached = BoundingRect(frameUpdate, frameDrawn);
    const YRect shown =
        frameBuffer != 0 && partialPresent && !scaled && IsFrameSizeSettled() ? IntersectRect(reached, all) : all;
    // If what was reached covers the whole window, the frame counts as whole and is swapped.
    const bool part = shown != all;
    if (frameBuffer != 0) {
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.Viewport(0, 0, pixelWidth, pixelHeight);
        clip = shown;
        clipChanged = true;
        ApplyClip();
        gl.MatrixMode(GL_MODELVIEW);
        // Drops the half-unit shift of the frame, so the quad's corners fall on pixel edges and
        // texels meet pixels one to one when unscaled.
        gl.LoadIdentity();
        gl.BlendFunc(GL_ONE, GL_ZERO);
        if (!part)
            gl.Disable(GL_SCISSOR_TEST);
        gl.Disable(GL_BLEND);
        gl.Color4ub(255, 255, 255, 255);
        gl.BindTexture(GL_TEXTURE_2D, frameTexture);
        const GLint filter = scaled ? GL_LINEAR : GL_NEAREST;
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        // Just the used part of the texture is shown: 100 units in a texture 128 wide give u =
        // 0.78125. The test avoids a division by zero for a texture without storage.
        const float u = frameTextureWidth > 0 ? float(double(logicalWidth) / frameTextureWidth) : 0.0f;
        const float v = frameTextureHeight > 0 ? float(double(logicalHeight) / frameTextureHeight) : 0.0f;
        const float w = float(logicalWidth), h = float(logicalHeight);
        // The texture's rows run bottom-up.
        gl.Begin(GL_QUADS);
        gl.TexCoord2f(0, v);
        gl.Vertex2f(0, 0);
        gl.TexCoord2f(u, v);
        gl.Vertex2f(w, 0);
        gl.TexCoord2f(u, 0);
        gl.Vertex2f(w, h);
        gl.TexCoord2f(0, 0);
        gl.Vertex2f(0, h);
        gl.End();
        gl.BindTexture(GL_TEXTURE_2D, 0);
        // Back to the frame's pixel centres, which the cover's rectangle is given in.
        gl.Translatef(0.5f, 0.5f, 0);
    }
    if (windowControl != nullptr) {
        DrawerWindow& w = *windowControl;
        // A window that is not meant to be activated counts as inactive only when its plugin
        // keyboard input is enabled; otherwise it would be covered permanently.
        const bool inactive = !w.IsActive() && (w.IsPluginKeyboardInputEnabled() || !w.IsNoActivate());
        // With a frame buffer the cover is drawn after the copy, onto the back buffer alone. The
        // kept frame stays uncovered, so a translucent cover does not build up from frame to
        // frame.
        if (inactive || w.HasOpenDialog()) {
            gl.Enable(GL_SCISSOR_TEST);
            gl.Enable(GL_BLEND);
            DrawerStyle* style = w.GetWindowStyle();
            if (style != nullptr)
                style = style->GetScaledStyle(w.GetWindowControl());
            const YColor cover = style != nullptr ? style->GetInactiveOverlayColor(w.GetWindowControl()) : 0;
            if (ColorAlpha(cover) != 0) {
                // FillRectangle takes a reference it may change, so it gets a copy and shown stays
                // valid for the copy to the screen.
                YRect covered = shown;
                FillRectangle(covered, cover, BlendMode::AlphaBlend);
            }
        }
    }
    gl.Flush();
    if (part) {
        // The copy also counts rows from the bottom. In a window 600 high, the part 10, 10, 109,
        // 59 is copied from x 10, y 540, 100 wide and 50 high. An empty part copies nothing.
        if (!shown.IsEmpty())
            Glx().CopySubBuffer(display, deviceContext, shown.x0, pixelHeight - 1 - shown.y1, shown.x1 - shown.x0 + 1,
                                shown.y1 - shown.y0 + 1);
    } else {
        Glx().SwapBuffers(display, deviceContext);
        // Partial copies do not count, and the count stops at 2, which is all IsFrameSizeSettled
        // asks for.
        framesAtSize = std::min(framesAtSize + 1, 2);
    }
    RestorePrevious();
}

void YDrawerOpenGL::GetScreenShot(YBitmap& bitmap)
{
    try {
        // The size is that of the last frame begun; before the first frame and after
        // ReleaseContext it is 0 by 0.
        bitmap.SetSize(pixelWidth, pixelHeight);
        if (context == nullptr) {
            bitmap.Fill(0xFF000000u);
            return;
        }
        GlxApi& glx = Glx();
        SavePrevious();
        if (!glx.MakeCurrent(display, deviceContext, context)) {
            if (previousContext != nullptr)
                glx.MakeCurrent(previousDisplay, previousDeviceContext, previousContext);
            previousDisplay = nullptr;
            previousDeviceContext = 0;
            previousContext = nullptr;
            bitmap.Fill(0xFF000000u);
            return;
        }
        GlApi& gl = Gl();
        FlushDeletedTextures();
        gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        // BGRA bytes match a 32-bit colour with alpha in the top byte on a little-endian
        // processor, the layout the black fill uses.
        if (bitmap.HasPixels())
            gl.ReadPixels(0, 0, pixelWidth, pixelHeight, GL_BGRA, GL_UNSIGNED_BYTE, bitmap.pixels);
        if (frameBuffer != 0 && glx.GetCurrent().context == context)
            gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        RestorePrevious();
        // The alpha read back is whatever blending left in the buffer, so it is overwritten to
        // make the picture opaque.
        bitmap.SetAlpha(255);
        // ReadPixels delivers the bottom row first.
        bitmap.FlipVertical();
    } catch (const YException&) {
        // dropped: the bitmap keeps what it got
    } catch (...) {
        ReportSystemException("YDrawerOpenGL::GetScreenShot");
    }
}

// --- shutdown ----------------------------------------------------------------------------------

void YDrawerOpenGL::ReleaseOpenGL()
{
    OpenGLState& s = GetOpenGLState();
    GlxApi& glx = *s.glx;
    ImageResourceTable::ForEach([](const ImageResourceEntry& entry) {
        if (entry.resource != nullptr && entry.resource->loaded)
            entry.resource->bitmap.DeleteTexture();
    });
    {
        // Held over the whole loop. The mutex is recursive, so code called from here can lock it
        // again on this thread.
        std::lock_guard<std::recursive_mutex> guard(s.registryLock);
        while (!s.liveTextures.empty()) {
            YOpenGLTexture* t = s.liveTextures.back();
            const size_t count = s.liveTextures.size();
            // A texture that belongs to a bitmap or a mask is deleted through its owner, so the
            // owner does not keep a pointer to a dead object; one without an owner is deleted
            // directly.
            YBitmapBase* source = t->sourceBitmap != nullptr ? static_cast<YBitmapBase*>(t->sourceBitmap)
                                                             : static_cast<YBitmapBase*>(t->sourceMask);
            if (source != nullptr)
                source->DeleteTexture();
            else
                delete t;
            // Normally the entry leaves the list when its texture is destroyed. If the list did
            // not shrink, the entry is dropped here, or the loop would never end.
            if (s.liveTextures.size() == count)
                s.liveTextures.pop_back();
        }
    }
    if (s.sharedContext != nullptr) {
        const platform::GlxCurrent before = glx.GetCurrent();
        // Deleting names requires a current context of the sharing group, so the flush is skipped
        // when the binding fails.
        if (glx.MakeCurrent(s.display, s.hiddenDrawable, s.sharedContext))
            FlushDeletedTextures();
        glx.MakeCurrent(s.display, 0, nullptr);
        glx.DestroyContext(s.display, s.sharedContext);
        // The caller's context is bound again unless it was the shared one, which no longer
        // exists.
        if (before.context != nullptr && before.context != s.sharedContext)
            glx.MakeCurrent(before.display, before.drawable, before.context);
        s.sharedContext = nullptr;
    }
    if (s.hiddenDrawable != 0) {
        // The GLX window is destroyed before the X window it was made for.
        glx.DestroyGlxWindow(s.display, s.hiddenDrawable);
        s.hiddenDrawable = 0;
    }
    if (s.hiddenWindow != 0) {
        glx.DestroyHiddenWindow(s.display, s.hiddenWindow, s.hiddenColormap);
        s.hiddenWindow = 0;
        s.hiddenColormap = 0;
    }
    // The config and the GLX check belong to the display, which may close after this.
    s.display = nullptr;
    s.checkedDisplay = nullptr;
    s.config = nullptr;
}
