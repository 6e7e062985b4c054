#pragma once
// The fixture of the presets' display checks (header only, tests only): the styled display
// fixture in a temporary preset home with the preset hooks bound, a larger screen for the
// windows of scale 2 when asked, and the test editor: a window whose panel caption holds the
// preset bar and the clipboard pair of a manager.
//
//     class PresetBarDisplay : public presettest::PresetDisplayTest { ... };
//     ShowEditorWithBar(manager, target, YString("ytype"));   // shown at (20, 20), 420 x 90
//
// Include it last: the display fixture brings Xlib, whose macros would break other headers.

#include <cmath>
#include <memory>

#include "controls/standard/YPanel.h"
#include "presets/PresetBindings.h"
#include "presets/PresetTestHelpers.h"
#include "presets/YPresetManager.h"
#include "styles/testsupport/StyledDisplayTest.h"

namespace presettest {

class PresetDisplayTest : public testsupport::StyledDisplayTest {
protected:
    void SetUp() override
    {
        StyledDisplayTest::SetUp();
        EnterPresetHome(temp);
        BindPresets();
    }
    void TearDown() override
    {
        StyledDisplayTest::TearDown();
        UnbindPresetHooks();
        LeavePresetHome();
    }
    // At scale 2 a window may be larger than the usual screen: both systems get room for it, so
    // neither moves it into a work area.
    void UseLargeScreen()
    {
        screen.width = 2560;
        screen.height = 1600;
        largeScreen = true;
    }
    void PrepareHeadless(YHeadlessWindowSystem& system) override
    {
        if (largeScreen)
            UseScreenAsHeadlessMonitor(system);
    }

    // The editor window "Test editor" at (20, 20), 420 x 90 at scale 1, whose panel "Settings"
    // shows the bar and the clipboard pair of the manager, bound to the target by the type name;
    // the bar updated and the window shown. The panel.
    YPanel* ShowEditorWithBar(YPresetManager& manager, YPresetable& target, const YString& typeName)
    {
        editor = std::make_unique<YControl>(Root(), YString("editor"));
        editor->SetWindowStyle(style.get());
        editor->SetCaptionType(CaptionKind::Normal);
        editor->SetFlag(ControlFlag::movetoscreencenter, false);
        editor->SetFlag(ControlFlag::autosavestate, false);
        editor->SetPosition(YPoint{20, 20});
        editor->InitWindow(nullptr, YString("Test editor"));
        auto* panel = new YPanel(editor.get(), YString("panel"), PanelFrame::Shown);
        panel->SetCaption(YString("Settings"), CaptionKind::Normal);
        editor->SetClientControl(panel);
        editor->SetFlag(ControlFlag::SizeFromLayout, false);
        const double scale = GetWindowDisplayScale(editor.get());
        editor->SetSize(int32_t(std::lround(420 * scale)), int32_t(std::lround(90 * scale)));
        manager.SetTarget(&target, typeName, panel, YString());
        manager.bar.Create(panel, PresetBarOptions{});
        manager.bar.CreateClipboardButtons(panel);
        manager.bar.Update();
        editor->ShowWindow();
        Pump();
        return panel;
    }

    testsupport::TempFolder temp{"quarrio-preset-display-"};
    std::unique_ptr<YControl> editor;  // freed by the suite's ReleaseWindows, after its manager
    bool largeScreen = false;
};

}  // namespace presettest
