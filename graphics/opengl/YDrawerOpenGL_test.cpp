// The OpenGL drawer's context, set-up and frame through the recording GL and GLX.

#include "graphics/opengl/YDrawerOpenGL.h"

#include "core/YException.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "graphics/drawing/StyleForwardingChecks.h"
#include "graphics/opengl/OpenGLDrawerFixture.h"
#include "graphics/opengl/YOpenGLTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Gives messages as std::string, so that their beginning can be compared and a failed check can
// print them.
std::string Text(const YString& s)
{
    return s.ToUTF8StdString();
}

}  // namespace

TEST_F(OpenGLDrawerTest, NewDrawerIsEmptyAndItsDestructionReleasesNothing)
{
    {
        // The inner block ends the drawer's life before the two call records are read, so they
        // cover the destructor as well.
        YDrawerOpenGL fresh;
        EXPECT_EQ(fresh.GetWidth(), 0);
        EXPECT_EQ(fresh.GetHeight(), 0);
        EXPECT_EQ(fresh.logicalWidth, 0);
        EXPECT_TRUE(fresh.GetClip().IsEmpty());
        EXPECT_EQ(fresh.scaleX, 1.0);
        EXPECT_EQ(fresh.frameBuffer, 0u);
        EXPECT_TRUE(fresh.lastError.IsEmpty());
    }
    EXPECT_TRUE(glx.calls.empty());
    EXPECT_TRUE(gl.calls.empty());
}

TEST_F(OpenGLDrawerTest, StyleServicesGoToTheTargetAndNeedNoContext)
{
    // Declared outside the block so that it outlives the drawer that points to it.
    RecordingDrawer target;
    {
        YDrawerOpenGL drawer;
        // Has to run before the target is set; it covers the drawer that has nowhere to pass the
        // style calls.
        ExpectNoStyleWithoutATarget(drawer);
        drawer.targetDrawer = &target;
        ExpectStyleServicesReachTheTarget(drawer, target);
    }
    EXPECT_TRUE(glx.calls.empty());
    EXPECT_TRUE(gl.calls.empty());
}

TEST_F(OpenGLDrawerTest, TwoWindowsShareOneHiddenWindowAndContext)
{
    ASSERT_TRUE(drawer.CreateContext(RecordingGlx::Display(), WindowId));
    YDrawerOpenGL second;
    ASSERT_TRUE(second.CreateContext(RecordingGlx::Display(), 0x43));
    // The display-wide steps run once, at the first CreateContext. The second window finds them
    // done and only adds its own context, which makes three contexts: the shared one and one per
    // window.
    EXPECT_EQ(glx.Count("HasGlx13"), 1);
    EXPECT_EQ(glx.Count("ChooseConfig"), 1);
    EXPECT_EQ(glx.Count("CreateHiddenWindow"), 1);
    const auto contexts = glx.Of("CreateContext");
    ASSERT_EQ(contexts.size(), 3u);
    const uintptr_t shared = reinterpret_cast<uintptr_t>(GetOpenGLState().sharedContext);
    EXPECT_EQ(contexts[0].b, 0u);  // the shared context shares nothing
    EXPECT_EQ(contexts[1].b, shared);
    EXPECT_EQ(contexts[2].b, shared);
    // The windows give up their contexts first, then the shared context and the hidden window go.
    // The live counts show that nothing is left.
    second.ReleaseContext();
    drawer.ReleaseContext();
    YDrawerOpenGL::ReleaseOpenGL();
    EXPECT_EQ(glx.contextsLive, 0);
    EXPECT_EQ(glx.windowsLive, 0);
}

TEST_F(OpenGLDrawerTest, EachCreationFailureGivesItsMessage)
{
    struct Case {
        const char* message;
        void (*script)(RecordingGlx&);
    };
    // The cases follow the order of the steps in CreateContext. The shared context is the first
    // one created and the window's own is the second, so failing creation 1 or 2 picks between the
    // two messages.
    const Case cases[] = {
        {"Error opening OpenGL library. ", [](RecordingGlx& g) { g.glx13 = false; }},
        {"Error retrieving OpenGL pixel format. ", [](RecordingGlx& g) { g.hasConfig = false; }},
        {"Error creating global device context. ", [](RecordingGlx& g) { g.failHiddenWindow = true; }},
        {"Error initializing global device context. ", [](RecordingGlx& g) { g.failGlxWindow = true; }},
        {"Error creating global OpenGL context. ", [](RecordingGlx& g) { g.failContextCreation = 1; }},
        {"Error initializing OpenGL pixel format. ", [](RecordingGlx& g) { g.windowHasVisual = false; }},
        {"Error creating OpenGL context. ", [](RecordingGlx& g) { g.failContextCreation = 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The display-wide set-up is kept once it has succeeded, so without this release a later
        // case would skip the step it wants to fail. The recording functions are then installed
        // again.
        YDrawerOpenGL::ReleaseOpenGL();
        SetOpenGLApi(gl.api, glx.api);
        // Clears the failure scripted by the case before, so that only one step fails at a time.
        glx.ResetScript();
        c.script(glx);
        glx.errorText = "BadMatch (invalid parameter attributes)";
        YDrawerOpenGL d;
        EXPECT_FALSE(d.CreateContext(RecordingGlx::Display(), WindowId));
        const std::string error = Text(d.lastError);
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        // No request was made before the GLX check, so no X error can be told.
        const bool beforeAnyRequest = std::string(c.message) == "Error opening OpenGL library. ";
        EXPECT_EQ(error, std::string(c.message) + (beforeAnyRequest ? "No error description available."
                                                                    : "BadMatch (invalid parameter attributes)"));
        EXPECT_EQ(d.context, nullptr);
        // Releasing after a failed creation must work as well. The one context that may remain is
        // the shared one, which belongs to no single window.
        d.ReleaseContext();
        EXPECT_EQ(glx.contextsLive, GetOpenGLState().sharedContext != nullptr ? 1 : 0);
    }
}

// --- SelectOpenGLContext ---------------------------------------------------------------------

TEST_F(OpenGLDrawerTest, SelectWithoutAContextThrows)
{
    // The exception is caught by hand because its message is checked too, not only its type.
    try {
        drawer.SelectOpenGLContext(window);
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(Text(e.message).rfind("Error selecting OpenGL context. ", 0), 0u);
    }
    // The window is stored before the context is needed, so it stays set although the call threw.
    EXPECT_EQ(drawer.windowControl, &window);
}

TEST_F(OpenGLDrawerTest, SelectThatCannotMakeCurrentRestoresThePreviousPair)
{
    ASSERT_TRUE(drawer.CreateContext(RecordingGlx::Display(), WindowId));
    // A made-up drawable and context stand for what another part of the program had current; the
    // numbers only need to be recognisable afterwards.
    const platform::GlxCurrent before{RecordingGlx::Display(), 0x777, reinterpret_cast<void*>(uintptr_t(0x888))};
    glx.current = before;
    // Selecting binds the hidden drawable, so this is the binding that has to fail.
    glx.failMakeCurrentOn = GetOpenGLState().hiddenDrawable;
    EXPECT_THROW(drawer.SelectOpenGLContext(window), YException);
    EXPECT_EQ(glx.current.drawable, before.drawable);
    EXPECT_EQ(glx.current.context, before.context);
    // Once the earlier pair has been put back, the drawer must not hold on to it, or a later
    // restore could bring back a stale context.
    EXPECT_EQ(drawer.previousContext, nullptr);
}

TEST_F(OpenGLDrawerTest, SelectDecidesTexturesAndFrameBufferByTheLimit)
{
    struct Case {
        GLint limit;
        bool nonPowerOfTwo;
        bool frameBuffer;
    };
    // The two limits differ by one: at 4096 textures may have any size, but a frame buffer is made
    // only above 4096.
    for (const Case c : {Case{2048, false, false}, Case{4096, true, false}, Case{4097, true, true}}) {
        SCOPED_TRACE(c.limit);
        // The limit is kept in the shared state, so each case starts from a released one with its
        // own limit scripted.
        YDrawerOpenGL::ReleaseOpenGL();
        SetOpenGLApi(gl.api, glx.api);
        gl.integers[GL_MAX_TEXTURE_SIZE] = c.limit;
        YDrawerOpenGL d;
        ASSERT_TRUE(d.CreateContext(RecordingGlx::Display(), WindowId));
        // Cleared first, so that a true value afterwards can only come from the selection.
        window.painted = false;
        d.SelectOpenGLContext(window);
        EXPECT_EQ(GetOpenGLState().maxTextureSize, c.limit);
        EXPECT_EQ(GetOpenGLState().nonPowerOfTwo, c.nonPowerOfTwo);
        EXPECT_EQ(d.frameBuffer != 0, c.frameBuffer);
        // A frame buffer keeps the frame: the window need not be painted whole.
        EXPECT_EQ(window.painted, !c.frameBuffer);
        EXPECT_EQ(glx.Count("InitGlxExtensions") > 0, true);
        EXPECT_EQ(glx.current.context, nullptr);  // none was current before
        d.ReleaseContext();
    }
}

TEST_F(OpenGLDrawerTest, SelectWithoutGlewOrExtensionOrWithGpuModeTwoMakesNoFrameBuffer)
{
    gl.integers[GL_MAX_TEXTURE_SIZE] = 8192;
    struct Case {
        const char* name;
        GLenum glew;
        bool extension;
        int32_t gpuMode;
        GLenum genError;
        GLenum textureError;
    };
    // Each case breaks one condition and leaves the others good; all of them must end without a
    // frame buffer and with the window painted whole.
    const Case cases[] = {
        {"GLEW fails", 1, true, 1, GL_NO_ERROR, GL_NO_ERROR},
        {"no frame-buffer extension", 0, false, 1, GL_NO_ERROR, GL_NO_ERROR},
        {"GPU mode 2", 0, true, 2, GL_NO_ERROR, GL_NO_ERROR},
        {"error making the frame buffer", 0, true, 1, GL_OUT_OF_MEMORY, GL_NO_ERROR},
        {"error making its texture", 0, true, 1, GL_NO_ERROR, GL_OUT_OF_MEMORY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YDrawerOpenGL d;
        ASSERT_TRUE(d.CreateContext(RecordingGlx::Display(), WindowId));
        gl.calls.clear();
        glx.calls.clear();
        gl.glewResult = c.glew;
        gl.framebufferObject = c.extension;
        window.gpuMode = c.gpuMode;
        window.painted = false;
        // The drains before the checked calls see nothing pending; the checks see the error.
        gl.errors.assign({GL_NO_ERROR, c.genError});
        // An error at the first check stops the set-up before the texture is tried, so the second
        // pair of answers is queued only when the first check passes.
        if (c.genError == GL_NO_ERROR)
            gl.errors.insert(gl.errors.end(), {GL_NO_ERROR, c.textureError});
        // The shared state lives on from case to case here, so the flag is put back by hand. The
        // check below then shows that this selection set it, even when GLEW failed.
        GetOpenGLState().nonPowerOfTwo = false;
        d.SelectOpenGLContext(window);
        EXPECT_EQ(d.frameBuffer, 0u);
        EXPECT_TRUE(window.painted);
        // The GLX extensions are looked up only once GLEW has started.
        EXPECT_EQ(glx.Count("InitGlxExtensions"), c.glew == 0 ? 1 : 0);
        if (c.glew != 0) {
            EXPECT_TRUE(GetOpenGLState().nonPowerOfTwo);
        }
        // The frame buffer already exists when its texture fails, so it has to be deleted again or
        // it would leak.
        if (c.textureError != GL_NO_ERROR) {
            EXPECT_EQ(gl.Count("DeleteFramebuffers"), 1);
        }
        // After an error the drawer settles for no frame buffer and does not try again.
        if (c.genError != GL_NO_ERROR || c.textureError != GL_NO_ERROR) {
            EXPECT_EQ(gl.Count("GenFramebuffers"), 1);
        }
        d.ReleaseContext();
        // Answers that were not used up must not reach the next case.
        gl.errors.clear();
    }
}

// The window's drawable is first bound by its first frame, when the window has the size it is
// shown at; bound earlier, the driver would keep its buffers at the creation size for that frame.
TEST_F(OpenGLDrawerTest, SelectLeavesTheWindowsDrawableToTheFirstFrame)
{
    gl.integers[GL_MAX_TEXTURE_SIZE] = 8192;
    ASSERT_TRUE(drawer.CreateContext(RecordingGlx::Display(), WindowId));
    // Drops the bindings made while creating the context, so that only those of the selection are
    // looked at.
    glx.calls.clear();
    drawer.SelectOpenGLContext(window);
    const auto selected = glx.Of("MakeCurrent");
    ASSERT_FALSE(selected.empty());
    // The window's own context is bound, but on the hidden drawable; that is enough to query
    // limits and create objects.
    EXPECT_EQ(selected.front().a, GetOpenGLState().hiddenDrawable);
    EXPECT_EQ(selected.front().b, reinterpret_cast<uintptr_t>(drawer.context));
    for (const auto& call : selected)
        EXPECT_NE(call.a, drawer.deviceContext);
    glx.calls.clear();
    // The first frame must begin with the window's drawable, since nothing has bound it until now.
    ASSERT_TRUE(drawer.BeginPaint(40, 30, 1.0, 1.0));
    const auto painted = glx.Of("MakeCurrent");
    ASSERT_FALSE(painted.empty());
    EXPECT_EQ(painted.front().a, drawer.deviceContext);
    drawer.EndPaint();
}

TEST_F(OpenGLDrawerTest, SelectIgnoresAnErrorLeftPendingBeforeTheFrameBufferChecks)
{
    gl.integers[GL_MAX_TEXTURE_SIZE] = 8192;
    ASSERT_TRUE(drawer.CreateContext(RecordingGlx::Display(), WindowId));
    // OpenGL keeps an error until it is read. If the selection did not clear it first, its check
    // would blame the new frame buffer for it and give that up.
    gl.errors.assign({GL_INVALID_ENUM});  // left by earlier drawing
    drawer.SelectOpenGLContext(window);
    EXPECT_NE(drawer.frameBuffer, 0u);
    EXPECT_NE(drawer.frameTexture, 0u);
}

// --- frames ------------------------------------------------------------------------------------

TEST_F(OpenGLDrawerTest, FrameTextureGrowsByPowersOfTwoAndKeepsItsSize)
{
    gl.integers[GL_MAX_TEXTURE_SIZE] = 8192;
    Select();
    // Set after Select, which turns the flag on for a limit of 8192.
    GetOpenGLState().nonPowerOfTwo = false;
    struct Case {
        int32_t w, h;
        int32_t tw, th;
        bool painted;
    };
    // A width of 100 rounds up to 128, and a height of 30 gives 64, not 32. The second frame fits
    // the same texture, so its content is kept and no full paint is asked for. The third needs 130
    // columns, so a texture of 256 is made and the kept picture is lost.
    for (const Case c : {Case{100, 30, 128, 64, true}, Case{120, 60, 128, 64, false}, Case{130, 60, 256, 64, true}}) {
        SCOPED_TRACE(c.w);
        // Counts below are per frame, so the calls of the frame before are dropped.
        gl.calls.clear();
        ASSERT_TRUE(drawer.BeginPaint(c.w, c.h, 1.0, 1.0));
        EXPECT_EQ(drawer.frameTextureWidth, c.tw);
        EXPECT_EQ(drawer.frameTextureHeight, c.th);
        EXPECT_EQ(window.painted, c.painted);
        EXPECT_EQ(gl.Count("TexImage2D"), c.painted ? 1 : 0);
        EXPECT_EQ(gl.Count("Clear"), 0);  // the frame buffer keeps the last frame
        drawer.EndPaint();
    }
}

TEST_F(OpenGLDrawerTest, AnIncompleteFrameBufferIsGivenUp)
{
    gl.integers[GL_MAX_TEXTURE_SIZE] = 8192;
    Select();
    // Read now because the drawer gives the texture up during BeginPaint.
    const uint32_t texture = drawer.frameTexture;
    gl.framebufferStatus = GL_FRAMEBUFFER_UNSUPPORTED;
    // The frame still succeeds: it goes on straight to the window, which has to be cleared and
    // painted whole because no earlier picture is kept.
    ASSERT_TRUE(drawer.BeginPaint(50, 50, 1.0, 1.0));
    EXPECT_EQ(drawer.frameBuffer, 0u);
    EXPECT_TRUE(window.painted);
    const auto deleted = gl.Of("DeleteTextures");
    ASSERT_EQ(deleted.size(), 1u);
    // The first argument is the number of textures, the names follow.
    EXPECT_EQ(deleted[0].args[1], texture);
    EXPECT_EQ(gl.Count("Clear"), 1);
    drawer.EndPaint();
}

TEST_F(OpenGLDrawerTest, BeginPaintThatCannotMakeCurrentRestoresAndFails)
{
    Select();
    const platform::GlxCurrent before{RecordingGlx::Display(), 0x777, reinterpret_cast<void*>(uintptr_t(0x888))};
    glx.current = before;
    // A frame binds the window's own drawable, so the failure is set there and not on the hidden
    // one.
    glx.failMakeCurrentOn = drawer.deviceContext;
    EXPECT_FALSE(drawer.BeginPaint(10, 10, 1.0, 1.0));
    EXPECT_EQ(glx.current.context, before.context);
    EXPECT_EQ(drawer.frameTextureWidth, 0);
    // A drawer without a context reports false here, where SelectOpenGLContext throws.
    YDrawerOpenGL none;
    EXPECT_FALSE(none.BeginPaint(10, 10, 1.0, 1.0));
}

TEST_F(OpenGLDrawerTest, FrameWithoutFrameBufferIsClearedAndSetUp)
{
    Select();
    ASSERT_TRUE(drawer.BeginPaint(64, 32, 1.0, 1.0));
    // Rectangles include their last pixel, so a 64 x 32 frame has a clip ending at (63, 31).
    EXPECT_EQ(drawer.GetClip(), (YRect{0, 0, 63, 31}));
    const auto viewport = gl.Of("Viewport");
    ASSERT_EQ(viewport.size(), 1u);
    EXPECT_EQ(viewport[0].args, (std::vector<double>{0, 0, 64, 32}));
    EXPECT_EQ(gl.Count("Clear"), 1);
    const auto ortho = gl.Of("Ortho");
    ASSERT_EQ(ortho.size(), 1u);
    // Bottom is 32 and top is 0, so y grows downwards as in the window, against OpenGL's own
    // direction.
    EXPECT_EQ(ortho[0].args, (std::vector<double>{0, 64, 32, 0, 0, 1}));
    const auto translate = gl.Of("Translatef");
    ASSERT_EQ(translate.size(), 1u);
    // The half-pixel shift puts whole coordinates on pixel centres. Filled shapes make up for it
    // by starting at -0.5, which lands on the pixel's edge.
    EXPECT_EQ(translate[0].args, (std::vector<double>{0.5, 0.5, 0}));
    EXPECT_EQ(glx.current.context, drawer.context);
    drawer.EndPaint();
    EXPECT_EQ(glx.Count("SwapBuffers"), 1);
    // EndPaint puts back what was current before the frame, which was nothing.
    EXPECT_EQ(glx.current.context, nullptr);
}

TEST_F(OpenGLDrawerTest, ScissorFollowsTheClipOnceAndFlipsItsRows)
{
    gl.integers[GL_MAX_TEXTURE_SIZE] = 8192;
    Select();
    Frame(200, 100);
    ASSERT_NE(drawer.frameBuffer, 0u);
    // Setting the same clip twice and filling twice must cost one scissor call. The box is sent
    // when something is drawn and only if it has changed.
    drawer.SetClip(YRect{10, 20, 29, 39});
    drawer.SetClip(YRect{10, 20, 29, 39});
    YRect r{0, 0, 5, 5};
    drawer.FillRectangle(r, 0xFF000000, BlendMode::AlphaBlend);
    drawer.FillRectangle(r, 0xFF000000, BlendMode::AlphaBlend);
    auto scissor = gl.Of("Scissor");
    ASSERT_EQ(scissor.size(), 1u);
    // OpenGL counts rows from the bottom, so the box starts at 100 - 39 - 1 = 60 and is 29 - 10 +
    // 1 = 20 pixels wide.
    EXPECT_EQ(scissor[0].args, (std::vector<double>{10, 60, 20, 20}));
    drawer.EndPaint();

    // Scale 2 without a frame buffer: pixel height 200.
    YDrawerOpenGL plain;
    ASSERT_TRUE(plain.CreateContext(RecordingGlx::Display(), 0x43));
    // No window was selected for this drawer, so it has no frame buffer.
    ASSERT_TRUE(plain.BeginPaint(200, 100, 2.0, 2.0));
    gl.calls.clear();
    plain.SetClip(YRect{10, 20, 29, 39});
    plain.SetPixel(YPoint{15, 25}, 0xFF000000);
    scissor = gl.Of("Scissor");
    ASSERT_EQ(scissor.size(), 1u);
    // The clip's edges are scaled as coordinates: 10 to 29 becomes 20 to 58, which is 39 pixels,
    // and the lowest row is 200 - 78 - 1 = 121.
    EXPECT_EQ(scissor[0].args, (std::vector<double>{20, 121, 39, 39}));
    // An empty clip is a box of no pixels, never a refused call that would keep the old box.
    plain.SetClip(YRect{5, 5, 4, 4});
    plain.SetPixel(YPoint{15, 25}, 0xFF000000);
    scissor = gl.Of("Scissor");
    ASSERT_EQ(scissor.size(), 2u);
    // Scaled by two, the empty clip would have a width of 8 - 10 + 1 = -1. OpenGL refuses a
    // negative size, so it has to be cut to 0.
    EXPECT_EQ(scissor[1].args[2], 0);
    EXPECT_EQ(scissor[1].args[3], 0);
    plain.EndPaint();
}

// A frame that kept the last one paints within its update (the scissor) and, where the display
// can copy a part of the back buffer, brings only the update to the screen; every other frame
// is copied whole and swapped.
TEST_F(OpenGLDrawerTest, AKeptFrameIsPaintedAndPresentedOnlyWithinItsUpdate)
{
    using Copied = RecordingGlx::Copied;
    // In OpenGL's rows this is the box (10, 60, 50, 20), as 100 - 39 - 1 = 60.
    const YRect row{10, 20, 59, 39};  // 50 x 20 of a 200 x 100 window
    const struct {
        const char* what;
        GLint textureLimit;  // 4096 and below: no frame buffer
        bool copySubBuffer;
        int32_t framesBefore;  // whole frames of the window's size before this one
        std::optional<YRect> update;
        std::vector<double> scissor;  // the frame's first scissor box
        std::vector<Copied> copied;   // empty: swapped
    } cases[] = {
        // First, while the drawer has had no frame: then the frame texture is made.
        {"the first frame", 8192, true, 0, row, {0, 0, 200, 100}, {}},
        // The driver takes the drawable's new size at the swap after it: the frame after the
        // first is swapped whole too.
        {"the second frame of the size", 8192, true, 1, row, {10, 60, 50, 20}, {}},
        {"kept, the display copies parts", 8192, true, 2, row, {10, 60, 50, 20}, {Copied{10, 60, 50, 20}}},
        {"kept, the update reaches beyond the window",
         8192,
         true,
         2,
         YRect{150, 90, 260, 130},
         {150, 0, 50, 10},
         {Copied{150, 0, 50, 10}}},
        {"kept, the display copies no parts", 8192, false, 2, row, {10, 60, 50, 20}, {}},
        {"kept, the whole window", 8192, true, 2, YRect{0, 0, 199, 99}, {0, 0, 200, 100}, {}},
        {"kept, no update given", 8192, true, 2, std::nullopt, {0, 0, 200, 100}, {}},
        {"no frame buffer", 4096, true, 2, row, {0, 0, 200, 100}, {}},
    };
    // The second frame of a size already paints only within its update but is still swapped whole,
    // so the painted part and the presented part are decided separately. An update past the window
    // is cut to it: columns 150 to 260 leave 50, and rows 90 to 130 leave 10.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The window's context goes before the shared state, and the new limit is scripted before
        // Select, which reads it.
        drawer.ReleaseContext();
        YDrawerOpenGL::ReleaseOpenGL();
        gl.integers[GL_MAX_TEXTURE_SIZE] = c.textureLimit;
        glx.copySubBuffer = c.copySubBuffer;
        Select();
        for (int32_t i = 0; i < c.framesBefore; ++i) {
            Frame(200, 100);
            drawer.EndPaint();
        }
        // Removes the calls and copies of the earlier frames, so that the swap count is that of
        // the tested frame.
        gl.calls.clear();
        glx.calls.clear();
        glx.copied.clear();
        ASSERT_TRUE(drawer.BeginPaint(200, 100, 1.0, 1.0, c.update));
        const auto scissor = gl.Of("Scissor");
        ASSERT_FALSE(scissor.empty());
        EXPECT_EQ(scissor.back().args, c.scissor);
        drawer.EndPaint();
        EXPECT_EQ(glx.copied, c.copied);
        // A frame reaches the screen in one way only, by a partial copy or by a swap.
        EXPECT_EQ(glx.Count("SwapBuffers"), c.copied.empty() ? 1 : 0);
        // The size counts as settled after two whole swaps. A partial copy adds nothing to that
        // count: two frames before and one copy still make 2.
        EXPECT_EQ(drawer.IsFrameSizeSettled(), c.framesBefore + (c.copied.empty() ? 1 : 0) >= 2);
    }
    // What a frame draws beyond its update (an outline around a control) reaches the screen too.
    glx.copySubBuffer = true;
    drawer.ReleaseContext();
    YDrawerOpenGL::ReleaseOpenGL();
    gl.integers[GL_MAX_TEXTURE_SIZE] = 8192;
    Select();
    // Two whole frames settle the size, so that the next one may be copied in part.
    for (int32_t i = 0; i < 2; ++i) {
        Frame(200, 100);
        drawer.EndPaint();
    }
    glx.copied.clear();
    ASSERT_TRUE(drawer.BeginPaint(200, 100, 1.0, 1.0, row));
    drawer.SetClip(YRect{150, 80, 159, 89});
    YRect beyond{150, 80, 159, 89};
    drawer.FillRectangle(beyond, 0xFF000000, BlendMode::AlphaBlend);
    drawer.EndPaint();
    // The copy grows to one box around both areas: columns 10 to 159 and rows 20 to 89 give 150 x
    // 70, starting at 100 - 89 - 1 = 10 from the bottom.
    EXPECT_EQ(glx.copied, (std::vector<Copied>{Copied{10, 10, 150, 70}}));
    // A new size starts over: its first two frames are swapped whole.
    ASSERT_TRUE(drawer.BeginPaint(300, 100, 1.0, 1.0, row));
    drawer.EndPaint();
    // Only one frame of the new width has been swapped, so the count is at 1 again.
    EXPECT_FALSE(drawer.IsFrameSizeSettled());
}

TEST_F(OpenGLDrawerTest, BlendModesSetTheirFunctions)
{
    // Modes with no pair of their own, and a number that is no known mode, fall back to ordinary
    // alpha blending.
    const struct {
        BlendMode mode;
        GLenum source, destination;
    } cases[] = {{BlendMode::Modulate, GL_ZERO, GL_SRC_COLOR},
                 {BlendMode::Copy, GL_ONE, GL_ZERO},
                 {BlendMode::Invert, GL_ONE_MINUS_DST_COLOR, GL_ZERO},
                 {BlendMode::Add, GL_SRC_ALPHA, GL_ONE},
                 {BlendMode::Subtract, GL_ZERO, GL_ONE_MINUS_SRC_COLOR},
                 {BlendMode::None, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
                 {BlendMode::AlphaBlend, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
                 {BlendMode::Overlay, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
                 {BlendMode::Average, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
                 {BlendModeFromNumber(99), GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}};
    for (const auto& c : cases) {
        gl.calls.clear();
        drawer.SetGLBlendFunction(c.mode);
        const auto blend = gl.Of("BlendFunc");
        // One call is expected for each mode, even where the pair equals the one before it, so
        // repeated settings are not skipped.
        ASSERT_EQ(blend.size(), 1u);
        EXPECT_EQ(blend[0].args, (std::vector<double>{double(c.source), double(c.destination)}))
            << BlendModeNumber(c.mode);
    }
}

TEST_F(OpenGLDrawerTest, FrameBufferIsShownThenTheInactiveCoverIsLaid)
{
    gl.integers[GL_MAX_TEXTURE_SIZE] = 8192;
    FakeCoverStyle style;
    window.style = &style;
    Select();
    struct Case {
        bool active, noActivate, plugin, dialog;
        YColor cover;
        bool covered;
    };
    // An inactive window is covered and an active one is not, with these exceptions: a window that
    // never activates is covered only while a plugin has the keyboard, a dialog flag covers even
    // an active window, and a cover with alpha 0 is not drawn.
    const Case cases[] = {
        {true, false, false, false, 0x80000000, false}, {false, false, false, false, 0x80000000, true},
        {false, true, false, false, 0x80000000, false}, {false, true, true, false, 0x80000000, true},
        {true, false, false, true, 0x80000000, true},   {false, false, false, false, 0x00FFFFFF, false},
    };
    for (const Case& c : cases) {
        Frame(40, 20);
        // The window's state is set after the frame has begun, as EndPaint is what reads it to
        // decide on the cover.
        window.active = c.active;
        window.noActivate = c.noActivate;
        window.pluginKeyboard = c.plugin;
        window.dialog = c.dialog;
        style.cover = c.cover;
        drawer.EndPaint();
        const auto prims = Primitives(gl);
        ASSERT_GE(prims.size(), 1u);
        // The frame texture's quad: its rows run bottom-up.
        ASSERT_EQ(prims[0].texCoords.size(), 4u);
        // The texture is exactly as high as the window, so the first vertex gets 1.0, the top row
        // of a picture stored from the bottom up.
        EXPECT_FLOAT_EQ(prims[0].texCoords[0].second, 20.0f / 20.0f);
        EXPECT_EQ(prims.size(), c.covered ? 2u : 1u) << c.active << c.noActivate << c.plugin << c.dialog;
        if (c.covered) {
            const auto colors = gl.Of("Color4ub");
            // The cover is drawn last, so the last colour sent is its own: 0x80000000 is black
            // with an alpha of 0x80.
            EXPECT_EQ(colors.back().args, (std::vector<double>{0, 0, 0, 0x80}));
            // The cover lies on the window's pixels exactly, from its first column and row to
            // its last: its corners are pixel edges once the model translation is applied (a
            // half-pixel shift leaves the last column uncovered, a seam where a part is shown).
            double tx = 0, ty = 0;
            int32_t begins = 0;
            // Replays the translations up to the second glBegin, which belongs to the cover; the
            // first one is the frame's quad. The sum is then the shift in force for the cover's
            // vertices.
            for (const RecordingGl::Call& call : gl.calls) {
                if (call.name == "LoadIdentity")
                    tx = ty = 0;
                else if (call.name == "Translatef")
                    tx += call.args[0], ty += call.args[1];
                else if (call.name == "Begin" && ++begins == 2)
                    break;
            }
            ASSERT_EQ(prims[1].vertices.size(), 4u);
            // Starts from values outside the window, so that the first vertex replaces them.
            double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
            for (const auto& [x, y] : prims[1].vertices) {
                left = std::min(left, x + tx), right = std::max(right, x + tx);
                top = std::min(top, y + ty), bottom = std::max(bottom, y + ty);
            }
            EXPECT_DOUBLE_EQ(left, 0.0);
            EXPECT_DOUBLE_EQ(right, 40.0);
            EXPECT_DOUBLE_EQ(top, 0.0);
            EXPECT_DOUBLE_EQ(bottom, 20.0);
        }
    }
}

TEST_F(OpenGLDrawerTest, EndPaintEndsAnOpenLineRunFirst)
{
    Select();
    Frame();
    drawer.LineTo(YPoint{0, 0}, YPen{0xFF0000FF, 1, BlendMode::AlphaBlend});
    drawer.LineTo(YPoint{5, 5}, YPen{0xFF0000FF, 1, BlendMode::AlphaBlend});
    gl.calls.clear();
    drawer.EndPaint();
    ASSERT_FALSE(gl.calls.empty());
    // Most OpenGL calls are errors between glBegin and glEnd, so the open strip must be closed
    // before anything else is sent.
    EXPECT_EQ(gl.calls[0].name, "End");
    EXPECT_EQ(drawer.lineRun, 0);
}

TEST_F(OpenGLDrawerTest, ScreenshotsOfReleasedAndUnreachableContexts)
{
    YBitmap shot(5, 5);
    // Without a context there is no picture, and the 5 x 5 bitmap comes back empty rather than
    // unchanged.
    drawer.GetScreenShot(shot);
    EXPECT_EQ(shot.width, 0);
    Select();
    Frame(8, 4);
    drawer.EndPaint();
    // The size is known from the last frame, but its pixels cannot be read; the result is an
    // opaque black picture of 8 x 4.
    glx.failMakeCurrentOn = drawer.deviceContext;
    drawer.GetScreenShot(shot);
    ASSERT_EQ(shot.width, 8);
    ASSERT_EQ(shot.height, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(shot.At(x, y), 0xFF000000u);
    // With the binding working again, the same call reads the pixels back, the whole frame in one
    // go.
    glx.failMakeCurrentOn = 0;
    gl.calls.clear();
    drawer.GetScreenShot(shot);
    const auto read = gl.Of("ReadPixels");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].args, (std::vector<double>{0, 0, 8, 4, GL_BGRA, GL_UNSIGNED_BYTE}));
}

// --- deletion ------------------------------------------------------------------------------------

TEST_F(OpenGLDrawerTest, DestroyedTexturesAreDeletedAtTheNextFlushInOneCall)
{
    Select();
    // A second window whose context shares the textures, used to show that deletion is not tied to
    // the window that drew them.
    YDrawerOpenGL other;
    ASSERT_TRUE(other.CreateContext(RecordingGlx::Display(), 0x43));
    Frame(64, 64);
    // Made with new so that the test chooses when, and on which thread, each one is destroyed.
    auto* a = new YBitmap(4, 4);
    auto* b = new YBitmap(4, 4);
    YRect r{0, 0, 3, 3};
    drawer.BitBlt(r, *a, YPoint{0, 0}, 255, BlendMode::AlphaBlend);
    drawer.BitBlt(r, *b, YPoint{0, 0}, 255, BlendMode::AlphaBlend);
    drawer.EndPaint();
    // The names must be read while the bitmaps exist; they are compared with the deletion later.
    const uint32_t na = static_cast<YOpenGLTexture*>(a->texture)->name;
    const uint32_t nb = static_cast<YOpenGLTexture*>(b->texture)->name;
    delete a;
    // OpenGL calls need a context current on their thread, and a worker has none, so destroying
    // the bitmap can only queue its texture name.
    std::thread([b] { delete b; }).join();  // a worker may destroy a bitmap
    gl.calls.clear();
    EXPECT_EQ(gl.Count("DeleteTextures"), 0);
    ASSERT_TRUE(other.BeginPaint(16, 16, 1.0, 1.0));  // any window's frame flushes
    const auto deleted = gl.Of("DeleteTextures");
    ASSERT_EQ(deleted.size(), 1u);
    // The first number is the count, followed by the names in the order in which the bitmaps were
    // destroyed.
    EXPECT_EQ(deleted[0].args, (std::vector<double>{2, double(na), double(nb)}));
    other.EndPaint();
    gl.calls.clear();
    ASSERT_TRUE(other.BeginPaint(16, 16, 1.0, 1.0));
    // The queue was emptied by the flush, so the next frame must not delete the same names again.
    EXPECT_EQ(gl.Count("DeleteTextures"), 0);
    other.EndPaint();
}

TEST_F(OpenGLDrawerTest, ReleaseOpenGLDestroysEveryTextureAndTheSharedContext)
{
    Select();
    Frame(64, 64);
    YBitmap a(4, 4);
    YAlphaMask m;
    m.SetSize(3, 3);
    m.Fill(255);
    YRect r{0, 0, 3, 3};
    // Three kinds of texture owner are set up: a bitmap, an alpha mask and the drawer's own disc
    // mask, which for radius 5 is at index 4.
    drawer.BitBlt(r, a, YPoint{0, 0}, 255, BlendMode::AlphaBlend);
    drawer.AlphaMask(r, m, YPoint{0, 0}, 0xFF000000, BlendMode::AlphaBlend);
    YPoint c{20, 20};
    drawer.FillCircle(c, 5, 0xFF000000, BlendMode::AlphaBlend);
    drawer.EndPaint();
    // The window's context goes first. The textures belong to the shared group and live on until
    // ReleaseOpenGL deletes them.
    drawer.ReleaseContext();
    gl.calls.clear();
    YDrawerOpenGL::ReleaseOpenGL();
    // The bitmap and the masks outlive their textures, so their pointers must be cleared or their
    // destructors would reach destroyed objects.
    EXPECT_EQ(a.texture, nullptr);
    EXPECT_EQ(m.texture, nullptr);
    EXPECT_EQ(drawer.circleBank[4].texture, nullptr);
    EXPECT_TRUE(GetOpenGLState().liveTextures.empty());
    EXPECT_TRUE(GetOpenGLState().deletionQueue.empty());
    // All the names go in one call, which has to happen while the shared context still exists.
    EXPECT_EQ(gl.Count("DeleteTextures"), 1);
    EXPECT_EQ(GetOpenGLState().sharedContext, nullptr);
    EXPECT_EQ(glx.contextsLive, 0);
    EXPECT_EQ(glx.windowsLive, 0);
}
