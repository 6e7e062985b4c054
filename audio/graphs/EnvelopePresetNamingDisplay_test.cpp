// The person's check of naming an envelope preset by real input on the X11 window system of a
// private server: the editing window's bar opens the Presets window, whose "Add" asks for the
// name; the name typed there by xdotool (with letters outside ASCII) is the stored preset's and
// the bar's caption. The window's picture with the named bar against its golden of the graphs
// area (QUARRIO_UPDATE_GOLDEN=1 rewrites it) and on the area's contact sheet.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Utf8.h"
#include "presets/PresetBar.h"
#include "presets/PresetBindings.h"
#include "presets/PresetTestHelpers.h"
#include "presets/YPresetManager.h"
#include "presets/window/PresetsWindow.h"
#include "text/YElement.h"
#include "windows/dialogs/EditDialogs.h"
// The fixture last: it brings Xlib, whose macros would break the headers above.
#include "audio/graphs/EnvelopeToolsDisplayFixture.h"
#include "testsupport/DisplayWait.h"

namespace {

class EnvelopePresetNamingDisplay : public EnvelopeToolWindowsDisplayTest {
protected:
    void SetUp() override
    {
        EnvelopeToolWindowsDisplayTest::SetUp();
        presettest::EnterPresetHome(home);
        BindPresets();
    }
    void TearDown() override
    {
        EnvelopeToolWindowsDisplayTest::TearDown();
        presettest::UnbindPresetHooks();
        presettest::LeavePresetHome();
    }
    void ReleaseWindows() override
    {
        window.reset();
        EnvelopeToolWindowsDisplayTest::ReleaseWindows();
    }

    testsupport::TempFolder home{"quarrio-envelope-presets-"};
    YEnvelope envelope;
    std::unique_ptr<EnvelopeEditorWindow> window;
};

TEST_F(EnvelopePresetNamingDisplay, APresetNamedInThePresetsWindowIsStoredAndCaptionsTheBar)
{
    ASSERT_NO_FATAL_FAILURE(StartX11(96));
    MakeBuiltInStyle();
    for (const auto& [x, y] : {std::pair{0.0, 0.25}, {0.4, 1.0}, {1.0, 0.5}})
        envelope.AppendPoint(EnvelopePoint(x, y));
    window = std::make_unique<EnvelopeEditorWindow>(*Root(), YString("shape"), YString("Edit shape"), envelope);
    window->SetFlag(ControlFlag::autosavestate, false);
    window->SetWindowStyle(style.get());
    window->ShowWindow();
    window->MoveNativeWindowTo(YPoint{20, 20});
    Pump();
    YPresetManager& presets = window->presets;

    const std::string name = "H\xC3\xBC"
                             "llkurve \xE2\x9C\x93";  // "Hüllkurve ✓"
    // Without presets the bar's Presets opens nothing: the first one comes from Create (under a
    // random name).
    ASSERT_NO_FATAL_FAILURE(ClickItem(*window, "Create"));
    Pump();
    ASSERT_NO_FATAL_FAILURE(ClickItem(*window, "Presets"));
    ASSERT_TRUE(
        testsupport::WaitUntil([&] { return presets.presetsWindow != nullptr && IsShown(*presets.presetsWindow); },
                               [&](int32_t ms) { Take(ms); }))
        << "the bar's Presets opens the window";
    PresetsWindow& browser = *presets.presetsWindow;
    // The list's "Add" (the folder tree has one of that id too).
    YButton* add = nullptr;
    std::vector<YControl*> pending{&browser};
    while (!pending.empty() && add == nullptr) {
        YControl* control = pending.back();
        pending.pop_back();
        if (auto* button = dynamic_cast<YButton*>(control);
            button != nullptr && button->GetId() == YString("add") && button != browser.addFolderButton)
            add = button;
        for (int32_t i = 0; i < control->GetChildren().GetCount(); ++i)
            pending.push_back(control->GetChildren()[i]);
    }
    ASSERT_NE(add, nullptr);
    std::string typed, asked;
    WhenOpen(
        [&](YControl& dialog) {
            asked = dialog.GetCaptionText().ToUTF8StdString();
            auto& edit = *dynamic_cast<EditorDialog&>(dialog).Edit;
            Click(dialog, edit);
            Xdotool({"keydown", "ctrl"});
            Key(dialog, "a");
            Xdotool({"keyup", "ctrl"});
            XdotoolLive({"type", "--delay", "150", name});
            typed = edit.GetText().ToUTF8StdString();
            ClickOk(dialog);
        },
        &browser);
    Click(browser, *add);
    Pump();
    EXPECT_EQ(asked, "Enter the name of the new preset");
    EXPECT_EQ(typed, name);

    // Stored under that name with the envelope's points, and shown on the bar.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(home / "share/Corvanta/yenvelope.presets")));
    presets.LoadPresets();
    ASSERT_TRUE(presets.HasPresets());
    // The named one after the random one, in the folder the window showed.
    YElement& preset = presets.GetTopLevelPreset(1);
    EXPECT_EQ(preset.GetAttributeText("name").ToUTF8StdString(), name);
    ASSERT_NE(presets.bar.presetsItem, nullptr);
    EXPECT_EQ(presets.bar.presetsItem->alternates[2].GetText().ToUTF8StdString(), name);
    envelope.Reset(0, 1);
    ASSERT_TRUE(presets.ApplyPreset(preset, window.get()));
    ASSERT_EQ(envelope.GetPointCount(), 3);
    EXPECT_EQ(envelope.GetPoint(1).y, 1.0);

    if (presets.presetsWindow != nullptr)
        presets.ClosePresetsWindow();
    Settle(*window);
    const YBitmap shown = Capture(*window);
    testsupport::ContactSheet::For("graphs").Add("envelope-preset-named-1", shown);
    testsupport::CompareWithGolden(shown, "graphs", "envelope-preset-named-1");
}

}  // namespace
