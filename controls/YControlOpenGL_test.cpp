// The OpenGL painter of a control window on a real display (Mesa under Xvfb): the window system
// makes the context and calls UseOpenGLPainter, which installs the OpenGL painter and decides,
// through the drawer's context selection, whether the window keeps its image in a frame buffer
// or is repainted whole on every paint.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "controls/YControl.h"
#include "graphics/opengl/GlApi.h"
#include "graphics/opengl/GlxApi.h"
#include "graphics/opengl/OpenGLState.h"
#include "gui/GuiTestSupport.h"
#include "gui/X11WindowSystem.h"

namespace {

constexpr GlApi::Enum MaxTextureSizeName = 0x0D33;  // GL_MAX_TEXTURE_SIZE

struct Outcome {
    bool openGLPainter = false;
    bool fullRepaint = false;
    bool frameBuffer = false;
};

// A window on the display named by DISPLAY, with the GPU switch on, as the window system sets
// it up.
Outcome OpenGLWindow()
{
    Outcome outcome;
    YWindowsModule module;
    GetGuiObject()->SetWindowSystem(std::make_unique<YX11WindowSystem>());
    YWindowSystem* system = GetGuiObject()->GetWindowSystem();
    auto* window = new YControl(nullptr, "gl");
    window->SetSize(YPoint{64, 48});
    system->CreateNativeWindow(window, YString("gl"), {.position = YPoint{20, 20}, .size = YPoint{64, 48}});
    NativeWindowRecord* record = YNativeWindowSystem::FindRecord(window);
    outcome.openGLPainter = dynamic_cast<YOpenGLWindowPainter*>(window->GetPainter()) != nullptr;
    outcome.fullRepaint = window->IsPainted();
    outcome.frameBuffer = record != nullptr && record->openGLDrawer.frameBuffer != 0;
    system->CloseNativeWindow(window);
    delete window;
    return outcome;
}

GlApi limitedGl;
void (*realGetIntegerv)(GlApi::Enum, GlApi::Int*) = nullptr;

// The real GL, but with a texture limit of 4096 at most.
void GetIntegervAtMost4096(GlApi::Enum name, GlApi::Int* values)
{
    realGetIntegerv(name, values);
    if (name == MaxTextureSizeName)
        values[0] = std::min<GlApi::Int>(values[0], 4096);
}

class ControlOpenGLDisplay : public GuiSettingsTest {
protected:
    void SetUp() override
    {
        GuiSettingsTest::SetUp();
        GpuEnabled = 1;
    }
    void TearDown() override
    {
        SetRealOpenGLApi();
        GuiSettingsTest::TearDown();
    }
};

}  // namespace

TEST_F(ControlOpenGLDisplay, AWindowWithAFrameBufferIsPaintedPartially)
{
    Outcome outcome = OpenGLWindow();
    ASSERT_NE(GpuEnabled.load(), 0) << "the context could not be made";
    EXPECT_TRUE(outcome.openGLPainter);
    EXPECT_TRUE(outcome.frameBuffer);
    EXPECT_FALSE(outcome.fullRepaint);
    EXPECT_GT(GetOpenGLState().maxTextureSize, 4096);
}

TEST_F(ControlOpenGLDisplay, ATextureLimitOf4096KeepsFullRepaints)
{
    limitedGl = RealGlApi();
    realGetIntegerv = limitedGl.GetIntegerv;
    limitedGl.GetIntegerv = GetIntegervAtMost4096;
    SetOpenGLApi(limitedGl, RealGlxApi());
    Outcome outcome = OpenGLWindow();
    EXPECT_TRUE(outcome.openGLPainter);
    EXPECT_FALSE(outcome.frameBuffer);
    EXPECT_TRUE(outcome.fullRepaint);
    EXPECT_EQ(GetOpenGLState().maxTextureSize, 4096);
}

TEST_F(ControlOpenGLDisplay, WithoutTheFrameBufferExtensionEveryPaintIsWhole)
{
    // Mesa reads the override once, when the process makes its first context: a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("MESA_EXTENSION_OVERRIDE", "-GL_ARB_framebuffer_object", 1);
            Outcome outcome = OpenGLWindow();
            std::exit(outcome.openGLPainter && !outcome.frameBuffer && outcome.fullRepaint ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
