// Windows painted through the OpenGL drawer, on a headless display that offers GLX through the
// recording GL and GLX tables.

#include <gtest/gtest.h>

#include "core/Upward.h"
#include "graphics/opengl/OpenGLState.h"
#include "graphics/opengl/RecordingGl.h"
#include "graphics/opengl/RecordingGlx.h"
#include "gui/GuiTestSupport.h"

namespace {

std::vector<std::string>& Boxes()
{
    static std::vector<std::string> boxes;
    return boxes;
}

void RecordBox(const YString& text)
{
    Boxes().push_back(text.ToUTF8StdString());
}

std::vector<std::string>& LogLines()
{
    static std::vector<std::string> lines;
    return lines;
}

void RecordLogLine(const YString& text)
{
    LogLines().push_back(text.ToUTF8StdString());
}

// A headless display with GLX: GL classes are accepted and the connection is the recording one.
// Its GL outlook is the test's.
class GlHeadlessDisplay : public platform::HeadlessDisplay {
public:
    explicit GlHeadlessDisplay(platform::GlOutlook outlook) : outlook(outlook) {}
    platform::GlOutlook GetGlOutlook() override { return outlook; }
    bool RegisterWindowClass(const std::string& className, bool withGl) override
    {
        glClassRegistrations += withGl ? 1 : 0;
        return HeadlessDisplay::RegisterWindowClass(className, false);
    }
    _XDisplay* GetXDisplay() override { return RecordingGlx::Display(); }

    platform::GlOutlook outlook;
    int glClassRegistrations = 0;
};

class GlWindowSystem : public YNativeWindowSystem {
public:
    explicit GlWindowSystem(platform::GlOutlook outlook = platform::GlOutlook::Unknown)
        : YNativeWindowSystem(std::make_unique<GlHeadlessDisplay>(outlook))
    {
    }
    GlHeadlessDisplay& GetGlDisplay() { return static_cast<GlHeadlessDisplay&>(GetDisplay()); }
    int32_t GetType() override { return 99; }
    void GetDescription(YWindowSystemDescription& description) override { description.name = YString("GL test"); }
};

class OpenGLWindowsTest : public GuiSettingsTest {
protected:
    void SetUp() override
    {
        GuiSettingsTest::SetUp();
        SetOpenGLApi(gl.api, glx.api);
        Boxes().clear();
        GpuEnabled = 1;
        StartSystem(platform::GlOutlook::Unknown);
    }
    // A new window system (the module's first) on a display with that outlook.
    void StartSystem(platform::GlOutlook outlook)
    {
        module.reset();
        auto made = std::make_unique<GlWindowSystem>(outlook);
        made->GetDisplay().SetClock(&clock);
        system = made.get();
        module = std::make_unique<YWindowsModule>();
        module->InitGUI(nullptr, nullptr, std::move(made));
        BindFatalMessageBox(&RecordBox);  // after InitGUI, which binds the native box
    }
    void TearDown() override
    {
        module.reset();
        BindFatalMessageBox(nullptr);
        BindLogSink(nullptr);
        unsetenv("QUARRIO_ALLOW_SOFTWARE_GL");
        SetRealOpenGLApi();
        GuiSettingsTest::TearDown();
    }
    std::unique_ptr<TestGuiControl> MakeWindow()
    {
        auto control = std::make_unique<TestGuiControl>(system);
        control->width = 30;
        control->height = 20;
        system->CreateNativeWindow(control.get(), YString("gl"), {.size = YPoint{30, 20}});
        GetGuiObject()->RegisterControl(control.get());
        return control;
    }
    NativeWindowRecord& Record(TestGuiControl& window) { return *YNativeWindowSystem::FindRecord(&window); }
    void Paint(TestGuiControl& window)
    {
        system->InvalidateWindowRect(&window, std::nullopt);
        system->UpdateWindow(&window);
    }

    RecordingGl gl;
    RecordingGlx glx;
    platform::ManualMillisecondClock clock{10000};
    GlWindowSystem* system = nullptr;
    std::unique_ptr<YWindowsModule> module;
};

TEST_F(OpenGLWindowsTest, AGpuWindowGetsAContextAndAnOpenGLPainter)
{
    auto window = MakeWindow();
    EXPECT_NE(Record(*window).openGLDrawer.context, nullptr);
    EXPECT_EQ(window->CallCount("UseOpenGLPainter"), 1);
    EXPECT_EQ(system->GetDisplay().GetXDisplay(), RecordingGlx::Display());
    const auto* native =
        static_cast<platform::HeadlessDisplay&>(system->GetDisplay()).FindWindow(Record(*window).nativeWindow);
    EXPECT_EQ(native->className, system->GetOpenGLClassName().ToUTF8StdString());
    system->ShowWindow(window.get());
    system->ProcessPendingMessages();
    // The first frame of the window's size and a second whole one: the driver takes a
    // drawable's size at the swap after it came.
    EXPECT_EQ(window->paints, 2);
    EXPECT_FALSE(Record(*window).backBuffer.HasPixels());  // painted by OpenGL
    EXPECT_EQ(system->GetWindowDrawer(window.get()), &Record(*window).openGLDrawer);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(OpenGLWindowsTest, AFailedSetUpSwitchesTheGpuOffAndTellsOnce)
{
    glx.failContextCreation = 1;
    auto first = MakeWindow();
    EXPECT_EQ(GpuEnabled.load(), 0);
    EXPECT_EQ(Record(*first).openGLDrawer.context, nullptr);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].rfind("Sorry, your system is out of GPU resources. The software will switch to CPU emulated "
                               "mode.",
                               0),
              0u);
    auto second = MakeWindow();  // plain class, no attempt, no second box
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(second->CallCount("UseOpenGLPainter"), 0);
    system->ShowWindow(first.get());
    system->ProcessPendingMessages();
    EXPECT_TRUE(Record(*first).backBuffer.HasPixels());  // by software
    EXPECT_EQ(Record(*first).backBuffer.At(3, 4), TestPatternPixel(3, 4, 0));
}

TEST_F(OpenGLWindowsTest, TheFifthFailingFrameInARowPaintsBySoftwareForGood)
{
    auto window = MakeWindow();
    NativeWindowRecord& record = Record(*window);
    glx.failMakeCurrentOn = record.openGLDrawer.deviceContext;
    system->ShowWindow(window.get());
    for (int32_t i = 1; i <= 4; ++i) {
        Paint(*window);
        EXPECT_EQ(record.beginPaintFailures, i);
        EXPECT_FALSE(record.invalid.IsEmpty());  // another paint was asked for
        EXPECT_EQ(window->paints, 0);
    }
    glx.failMakeCurrentOn = 0;
    Paint(*window);  // a success resets the count
    EXPECT_EQ(record.beginPaintFailures, 0);
    EXPECT_EQ(window->paints, 1);

    glx.failMakeCurrentOn = record.openGLDrawer.deviceContext;
    for (int32_t i = 0; i < 5; ++i)
        Paint(*window);
    EXPECT_EQ(record.openGLDrawer.context, nullptr);
    EXPECT_TRUE(window->IsPainted());
    EXPECT_TRUE(record.backBuffer.HasPixels());
    EXPECT_EQ(window->paints, 2);
    glx.failMakeCurrentOn = 0;
    Paint(*window);
    EXPECT_EQ(window->paints, 3);
    EXPECT_EQ(record.openGLDrawer.context, nullptr);  // never OpenGL again
    EXPECT_EQ(GpuEnabled.load(), 1);                  // a paint failure leaves the switch alone
}

// A software rasteriser is no GPU: the windows paint by software as after a failed set-up, but
// nothing failed, so no box is shown and the switch keeps its value; the log says why once. Where
// the outlook already tells, the GL class is never registered (so the driver is never loaded);
// otherwise the first context's renderer tells, and later windows make no context. The tests of
// the drawer on Mesa ask for it with QUARRIO_ALLOW_SOFTWARE_GL=1.
TEST_F(OpenGLWindowsTest, ASoftwareRasteriserPaintsBySoftwareAndKeepsTheSwitch)
{
    using platform::GlOutlook;
    const struct {
        const char* name;
        GlOutlook outlook;
        bool softwareRenderer;
        bool allowed;
        bool openGL;
        int glClassRegistrations;
        int contexts;  // the shared one and the windows'
    } cases[] = {
        {"a GPU", GlOutlook::Unknown, false, false, true, 1, 3},
        {"software by the outlook", GlOutlook::Software, true, false, false, 0, 0},
        {"software by the renderer", GlOutlook::Unknown, true, false, false, 1, 2},
        {"software by the outlook, allowed", GlOutlook::Software, true, true, true, 1, 3},
        {"software by the renderer, allowed", GlOutlook::Unknown, true, true, true, 1, 3},
    };
    BindLogSink(&RecordLogLine);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.allowed)
            setenv("QUARRIO_ALLOW_SOFTWARE_GL", "1", 1);
        else
            unsetenv("QUARRIO_ALLOW_SOFTWARE_GL");
        SoftwareRasteriserOnly = false;
        GpuEnabled = 1;
        StartSystem(c.outlook);
        glx.calls.clear();
        glx.ResetScript();
        glx.softwareRenderer = c.softwareRenderer;
        LogLines().clear();
        Boxes().clear();

        auto first = MakeWindow();
        auto second = MakeWindow();
        for (TestGuiControl* window : {first.get(), second.get()}) {
            EXPECT_EQ(Record(*window).openGLDrawer.context != nullptr, c.openGL);
            EXPECT_EQ(window->CallCount("UseOpenGLPainter"), c.openGL ? 1 : 0);
            system->ShowWindow(window);
        }
        system->ProcessPendingMessages();
        EXPECT_EQ(Record(*second).backBuffer.HasPixels(), !c.openGL);  // painted by software
        if (!c.openGL) {
            EXPECT_EQ(Record(*first).backBuffer.At(3, 4), TestPatternPixel(3, 4, 0));
        }
        EXPECT_EQ(system->GetGlDisplay().glClassRegistrations, c.glClassRegistrations);
        EXPECT_EQ(glx.Count("CreateContext"), c.contexts);
        EXPECT_EQ(glx.contextsLive, c.openGL ? 3 : (c.contexts > 0 ? 1 : 0));  // the shared one stays
        EXPECT_EQ(GpuEnabled.load(), 1);                                       // the stored switch, saved as it was
        const bool found = !c.openGL && c.softwareRenderer;
        EXPECT_EQ(SoftwareRasteriserOnly.load(), found);
        EXPECT_EQ(EffectiveGpuMode(), found ? 0 : 1);
        EXPECT_EQ(LogLines(), found ? std::vector<std::string>{"GPU acceleration is off: the OpenGL renderer is a "
                                                               "software rasteriser."}
                                    : std::vector<std::string>{});
        EXPECT_TRUE(Boxes().empty());
    }
}

}  // namespace
