// The GLX layer on a real X display: these tests carry the "display" label (their suite names end
// in "Display") and run under Xvfb; they fail, never skip, when no context can be made.

#include "platform/GlxPlatform.h"

// GoogleTest before Xlib, whose macros (None, Success, ...) would break its headers.
#include <gtest/gtest.h>

#include <GL/glx.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <thread>

namespace {

// An X server resets when its last client leaves and refuses connections meanwhile, so a test
// that starts right after another one ended tries again for a while.
Display* OpenDisplay()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr))
            return display;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return nullptr;
}

class GlxDisplay : public ::testing::Test {
protected:
    Display* display = nullptr;

    void SetUp() override
    {
        display = OpenDisplay();
        ASSERT_NE(display, nullptr) << "no X display";
        ASSERT_TRUE(platform::HasGlx13(display));
    }
    void TearDown() override
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
};

}  // namespace

TEST_F(GlxDisplay, ConfigIsDoubleBufferedRgb8WithDepth)
{
    platform::GlxConfig config = platform::ChooseGlxConfig(display);
    ASSERT_NE(config, nullptr);
    const auto fb = static_cast<GLXFBConfig>(config);
    const struct {
        int attribute;
        int atLeast;
    } wanted[] = {
        {GLX_RED_SIZE, 8}, {GLX_GREEN_SIZE, 8}, {GLX_BLUE_SIZE, 8}, {GLX_DEPTH_SIZE, 16}, {GLX_DOUBLEBUFFER, 1}};
    for (const auto& w : wanted) {
        int value = -1;
        ASSERT_EQ(glXGetFBConfigAttrib(display, fb, w.attribute, &value), Success);
        EXPECT_GE(value, w.atLeast) << w.attribute;
    }
    platform::XId visual = 0;
    int depth = 0;
    ASSERT_TRUE(platform::GetGlxConfigVisual(display, config, visual, depth));
    EXPECT_NE(visual, 0u);
    EXPECT_GE(depth, 24);
}

TEST_F(GlxDisplay, SharedContextsDrawAndSwapOnTheHiddenWindow)
{
    platform::GlxConfig config = platform::ChooseGlxConfig(display);
    ASSERT_NE(config, nullptr);
    platform::XId colormap = 0;
    const platform::XId window = platform::CreateHiddenGlxWindow(display, config, colormap);
    ASSERT_NE(window, 0u) << platform::TakeXErrorText(display);
    EXPECT_TRUE(platform::WindowHasConfigVisual(display, config, window));
    const platform::XId drawable = platform::CreateGlxWindow(display, config, window);
    ASSERT_NE(drawable, 0u) << platform::TakeXErrorText(display);
    platform::GlxContext shared = platform::CreateGlxContext(display, config, nullptr);
    ASSERT_NE(shared, nullptr);
    platform::GlxContext context = platform::CreateGlxContext(display, config, shared);
    ASSERT_NE(context, nullptr);

    ASSERT_TRUE(platform::MakeGlxCurrent(display, drawable, context));
    const platform::GlxCurrent current = platform::GetGlxCurrent();
    EXPECT_EQ(current.display, display);
    EXPECT_EQ(current.drawable, drawable);
    EXPECT_EQ(current.context, context);
    std::printf("GL_RENDERER: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    // A name made in one context exists in the other: they share their objects.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindTexture(GL_TEXTURE_2D, 0);
    ASSERT_TRUE(platform::MakeGlxCurrent(display, drawable, shared));
    EXPECT_TRUE(glIsTexture(texture));
    glDeleteTextures(1, &texture);
    // Xvfb's OpenGL is Mesa's software rasteriser; asking leaves the current pair as it was.
    EXPECT_TRUE(platform::IsSoftwareRenderer(display, drawable, context));
    EXPECT_EQ(platform::GetGlxCurrent().context, shared);
    EXPECT_EQ(platform::GetGlxCurrent().drawable, drawable);
    platform::SwapGlxBuffers(display, drawable);

    ASSERT_TRUE(platform::MakeGlxCurrent(display, 0, nullptr));
    EXPECT_EQ(platform::GetGlxCurrent().context, nullptr);
    platform::DestroyGlxContext(display, context);
    platform::DestroyGlxContext(display, shared);
    platform::DestroyGlxWindow(display, drawable);
    platform::DestroyHiddenGlxWindow(display, window, colormap);
    EXPECT_EQ(platform::TakeXErrorText(display), "");
}

TEST_F(GlxDisplay, AFailedRequestGivesTheXErrorText)
{
    platform::GlxConfig config = platform::ChooseGlxConfig(display);
    ASSERT_NE(config, nullptr);
    platform::TakeXErrorText(display);
    // The root window has the screen's default visual, not necessarily the config's; a window
    // id that does not exist fails for certain.
    EXPECT_EQ(platform::CreateGlxWindow(display, config, 0x7FFFFFF0), 0u);
    EXPECT_NE(platform::TakeXErrorText(display), "");
    EXPECT_EQ(platform::TakeXErrorText(display), "");
}

// What the outlook reads, without loading a GL driver: Xvfb offers GLX without direct rendering,
// so Mesa renders on the processor unless the server renders (indirect), where only a context
// can tell; Mesa's own switch for software wins over both.
TEST_F(GlxDisplay, TheOutlookOfXvfbIsASoftwareRasteriser)
{
    const struct {
        const char* software;  // LIBGL_ALWAYS_SOFTWARE, null: unset
        const char* indirect;  // LIBGL_ALWAYS_INDIRECT
        platform::GlOutlook outlook;
    } cases[] = {
        {nullptr, nullptr, platform::GlOutlook::Software}, {"0", nullptr, platform::GlOutlook::Software},
        {nullptr, "true", platform::GlOutlook::Unknown},   {nullptr, "no", platform::GlOutlook::Software},
        {"yes", "1", platform::GlOutlook::Software},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.software ? c.software : "-") << " " << (c.indirect ? c.indirect : "-"));
        for (const auto& [name, value] :
             {std::pair{"LIBGL_ALWAYS_SOFTWARE", c.software}, std::pair{"LIBGL_ALWAYS_INDIRECT", c.indirect}}) {
            if (value != nullptr)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
        EXPECT_EQ(platform::PredictGlOutlook(display), c.outlook);
    }
    unsetenv("LIBGL_ALWAYS_SOFTWARE");
    unsetenv("LIBGL_ALWAYS_INDIRECT");
}

TEST(GlxNoGlxDisplay, TheOutlookOfAServerWithoutGlxIsNone)
{
    Display* display = OpenDisplay();
    ASSERT_NE(display, nullptr) << "no X display";
    EXPECT_EQ(platform::PredictGlOutlook(display), platform::GlOutlook::NoGlx);
    XCloseDisplay(display);
}

TEST(GlxRendererNames, SoftwareRasterisersAreToldByName)
{
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer (SWRAST)", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::IsSoftwareRendererName(c.renderer), c.software) << c.renderer;
}
