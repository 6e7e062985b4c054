// The person's check of the preset bar in the built-in style on the X11 window system of a
// private server: a test editor window whose panel caption holds the bar and the clipboard pair,
// at scales 1.0, 1.5 and 2.0, with no preset (only "Create" enabled) and with a current preset
// (its name on the "Presets" item, every item enabled), against their goldens of the presets area
// (QUARRIO_UPDATE_GOLDEN=1 rewrites them); the same window painted headless gives the same pixels.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "controls/standard/YPanel.h"
#include "presets/PresetBindings.h"
#include "presets/PresetTestHelpers.h"
#include "presets/YPresetManager.h"
// The display fixture last: it brings Xlib, whose macros would break the headers above.
#include "testsupport/StyledDisplayTest.h"

namespace {

using presettest::ScaledName;

class PresetBarDisplay : public testsupport::StyledDisplayTest {
protected:
    void SetUp() override
    {
        StyledDisplayTest::SetUp();
        presettest::EnterPresetHome(temp);
        BindPresets();
    }
    void TearDown() override
    {
        StyledDisplayTest::TearDown();
        presettest::UnbindPresetHooks();
        presettest::LeavePresetHome();
    }
    void ReleaseWindows() override
    {
        editor.reset();
        presets.reset();
    }

    // The editor window: a panel whose caption shows the bar and the clipboard pair; with
    // presets, the first one loaded through "Next".
    YControl& ShowEditor(bool withPresets)
    {
        std::remove((temp / "share/Corvanta/ybardisplay.presets").c_str());
        if (withPresets)
            temp.Write("share/Corvanta/ybardisplay.presets",
                       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ybardisplaypresets><preset name=\"Warm pad\" "
                       "A=\"1\" B=\"2\"/><preset name=\"Bright lead\" A=\"3\" B=\"4\"/></ybardisplaypresets>");
        presets = std::make_unique<YPresetManager>();
        editor = std::make_unique<YControl>(Root(), YString("editor"));
        editor->SetWindowStyle(style.get());
        editor->CaptionType = 2;
        editor->SetFlag(ControlFlag::movetoscreencenter, false);
        editor->SetFlag(ControlFlag::autosavestate, false);
        editor->Position = YPoint{20, 20};
        editor->InitWindow(nullptr, YString("Test editor"), true, YPoint{0, 0}, YPoint{0, 0}, false, false);
        auto* panel = new YPanel(editor.get(), YString("panel"), PanelFrame::Shown);
        panel->SetCaption(YString("Settings"), 2);
        editor->SetClientControl(panel);
        editor->SetFlag(ControlFlag::SizeFromLayout, false);
        const double scale = GetWindowDisplayScale(editor.get());
        editor->SetSize(int32_t(std::lround(420 * scale)), int32_t(std::lround(90 * scale)));
        presets->SetTarget(&target, YString("ybardisplay"), panel, YString());
        presets->CreatePresetBar(panel, PresetBarOptions{});
        presets->CreateClipboardButtons(panel);
        presets->UpdatePresetsButton();
        editor->ShowWindow();
        Pump();
        if (withPresets) {
            EXPECT_TRUE(presets->StepPreset(panel, +1));
            EXPECT_EQ(target.a, 1);
            Pump();
        }
        return *editor;
    }

    testsupport::TempFolder temp{"quarrio-preset-bar-display-"};
    presettest::TwoSettings target;
    std::unique_ptr<YPresetManager> presets;
    std::unique_ptr<YControl> editor;
};

TEST_F(PresetBarDisplay, TheBarWithoutAndWithAPresetAtEachScale)
{
    for (double dpi : {96.0, 144.0, 192.0}) {
        SCOPED_TRACE(dpi);
        ExpectTheGolden([&]() -> YControl& { return ShowEditor(false); }, dpi, "presets",
                        ScaledName("preset-bar-empty", dpi));
        ExpectTheGolden([&]() -> YControl& { return ShowEditor(true); }, dpi, "presets",
                        ScaledName("preset-bar-current", dpi));
    }
}

}  // namespace
