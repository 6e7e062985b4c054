// The person's check of the preset bar in the built-in style on the X11 window system of a
// private server: a test editor window whose panel caption holds the bar and the clipboard pair,
// at scales 1.0, 1.5 and 2.0, with no preset (only "Create" enabled) and with a current preset
// (its name on the "Presets" item, every item enabled), against their goldens of the presets area
// (QUARRIO_UPDATE_GOLDEN=1 rewrites them); the same window painted headless gives the same pixels.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

// The display fixture last: it brings Xlib, whose macros would break the headers above.
#include "presets/PresetDisplayTestHelpers.h"

namespace {

class PresetBarDisplay : public presettest::PresetDisplayTest {
protected:
    void ReleaseWindows() override
    {
        presets.reset();
        editor.reset();
    }

    // The editor window with the bar; with presets, the first one loaded through "Next".
    YControl& ShowEditor(bool withPresets)
    {
        std::remove((temp / "share/Corvanta/ybardisplay.presets").c_str());
        if (withPresets)
            temp.Write("share/Corvanta/ybardisplay.presets",
                       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ybardisplaypresets><preset name=\"Warm pad\" "
                       "A=\"1\" B=\"2\"/><preset name=\"Bright lead\" A=\"3\" B=\"4\"/></ybardisplaypresets>");
        presets = std::make_unique<YPresetManager>();
        YPanel* panel = ShowEditorWithBar(*presets, target, YString("ybardisplay"));
        if (withPresets) {
            EXPECT_TRUE(presets->StepPreset(panel, +1));
            EXPECT_EQ(target.a, 1);
            Pump();
        }
        return *editor;
    }

    presettest::TwoSettings target;
    std::unique_ptr<YPresetManager> presets;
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
