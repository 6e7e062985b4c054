// The X11 window system: starting without a display (any environment) and on one (suites ending
// in "Display" run under Xvfb).

#include "gui/X11WindowSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/YException.h"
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
