// The X11 window system: starting without a display (any environment) and on one (suites ending
// in "Display" run under Xvfb).

#include "gui/X11WindowSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/YException.h"
#include "graphics/images/ImageFiles.h"
#include "gui/GuiTestSupport.h"
#include "platform/X11Display.h"

// Xlib after GoogleTest, whose headers its macros would break.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

class X11WindowSystemTest : public GuiSettingsTest {};
class X11WindowSystemDisplay : public GuiSettingsTest {};

}  // namespace

TEST_F(X11WindowSystemTest, ADisplayThatCannotBeOpenedStopsTheStartWithItsName)
{
    YWindowsModule module;
    try {
        GetGuiObject()->SetWindowSystem(std::make_unique<YX11WindowSystem>(":977"));
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(e.message, YString("Could not open the X display :977."));
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(GetGuiObject()->GetWindowSystem(), nullptr);
}

TEST_F(X11WindowSystemDisplay, TheSystemStartsOnTheDisplayThatDisplayNames)
{
    ASSERT_TRUE(IsDisplayNamed());
    YWindowsModule module;
    GetGuiObject()->SetWindowSystem(nullptr);  // none given: DISPLAY is set
    YWindowSystem* started = GetGuiObject()->GetWindowSystem();
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->GetType(), X11WindowSystemType);
    YWindowSystemDescription description;
    started->GetDescription(description);
    EXPECT_EQ(description.reserved, 0);
    EXPECT_EQ(description.name, YString("X11 native window-system"));

    // Windows carry the system's class as their WM_CLASS; with GLX the GL class exists too.
    auto* system = static_cast<YX11WindowSystem*>(started);
    const std::string plain = system->GetPlainClassName().ToUTF8StdString();
    ASSERT_EQ(plain.size(), 7u + 16u);
    EXPECT_EQ(plain.substr(0, 7), "YWindow");
    EXPECT_EQ(plain.find_first_not_of("0123456789ABCDEF", 7), std::string::npos);
    EXPECT_EQ(system->GetOpenGLClassName().ToUTF8StdString(), plain + "GL");
    TestGuiControl control(system);
    control.width = 64;
    control.height = 48;
    system->CreateNativeWindow(&control, YString("test"), true, YPoint{30, 40}, YPoint{64, 48}, false);
    const auto window = static_cast<Window>(system->GetNativeHandle(&control));
    ASSERT_NE(window, 0u);
    Display* x = system->GetDisplay().GetXDisplay();
    ASSERT_NE(x, nullptr);
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(x, window, &hint));
    EXPECT_EQ(std::string(hint.res_class), plain);
    XFree(hint.res_name);
    XFree(hint.res_class);
    system->CloseNativeWindow(&control);
}

TEST_F(X11WindowSystemDisplay, ASoftwareWindowShowsThePatternPixelForPixel)
{
    YWindowsModule module;
    auto made = std::make_unique<YX11WindowSystem>();
    YX11WindowSystem* system = made.get();
    module.InitGUI(nullptr, nullptr, std::move(made));
    ASSERT_EQ(GetGuiObject()->GetWindowSystem(), system);
    constexpr int32_t W = 61, H = 37;
    TestGuiControl window(system);
    window.width = W;
    window.height = H;
    window.position = YPoint{1100, 80};
    system->CreateNativeWindow(&window, YString("pattern"), true, window.position, YPoint{W, H}, false);
    GetGuiObject()->RegisterControl(&window);
    system->ShowWindow(&window);
    Display* x = system->GetDisplay().GetXDisplay();
    // The first paint, and whatever the server's events cause, until nothing is left.
    for (int32_t round = 0, quiet = 0; round < 50 && quiet < 2; ++round) {
        XSync(x, False);
        quiet = system->ProcessPendingMessages() == 0 ? quiet + 1 : 0;
    }
    ASSERT_GE(window.paints, 1);
    const int32_t n = static_cast<int32_t>(window.messages.size());

    const auto handle = static_cast<Window>(system->GetNativeHandle(&window));
    XImage* image = XGetImage(x, handle, 0, 0, W, H, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    YBitmap shown(W, H), expected(W, H);
    int32_t differing = 0;
    for (int32_t py = 0; py < H; ++py) {
        for (int32_t px = 0; px < W; ++px) {
            shown.At(px, py) = 0xFF000000u | static_cast<uint32_t>(XGetPixel(image, px, py) & 0xFFFFFF);
            expected.At(px, py) = TestPatternPixel(px, py, n);
            differing += shown.At(px, py) != expected.At(px, py);
        }
    }
    XDestroyImage(image);
    const std::filesystem::path folder = std::filesystem::path(QUARRIO_BINARY_DIR) / "test-output" / "gui";
    std::filesystem::create_directories(folder);
    SavePNGFile(shown, YString::FromLatin1((folder / "window.png").string().c_str()));
    SavePNGFile(expected, YString::FromLatin1((folder / "expected.png").string().c_str()));
    EXPECT_EQ(differing, 0) << "pixels differing from the pattern (see test-output/gui/)";

    YBitmap shot;
    system->TakeScreenshot(&window, shot);
    ASSERT_EQ(shot.width, W);
    ASSERT_EQ(shot.height, H);
    int32_t shotDiffering = 0;
    for (int32_t py = 0; py < H; ++py)
        for (int32_t px = 0; px < W; ++px)
            shotDiffering += shot.At(px, py) != expected.At(px, py);
    EXPECT_EQ(shotDiffering, 0);
    system->CloseNativeWindow(&window);
    GetGuiObject()->UnregisterControl(&window);
}
