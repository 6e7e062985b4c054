// The person's check of the style configuration window in the built-in style, handed in as the
// program's start-up does, on the X11 window system of a private server: a colour scheme saved
// through one window and loaded from the bar of the next, the window and another one in its
// colours at scales 1.0, 1.5 and 2.0 against their goldens of the presets area
// (QUARRIO_UPDATE_GOLDEN=1 rewrites them), the same windows painted headless giving the same
// pixels; and Cancel giving back the other window's picture of the opening pixel for pixel.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "controls/standard/YButton.h"
#include "controls/standard/YPanel.h"
#include "gui/WindowSystem.h"
#include "io/ApplicationResourceLibrary.h"
#include "io/YMemoryResourceLibrary.h"
#include "presets/style/YTexturedStyleConfiguration.h"
#include "styles/YTexturedStyles.h"
#include "styles/YTexturedStylesBase.h"
#include "windows/editors/YColorSelectButton.h"
// The display fixture last: it brings Xlib, whose macros would break the headers above.
#include "presets/PresetDisplayTestHelpers.h"

namespace {

using testsupport::DifferingPixels;

constexpr const char* Area = "presets";

const YColor Night[StyleMainColorCount] = {0xFF203040, 0xFF3060A0, 0xFFF0F0E0, 0xFFFFB000, 0x60000000};

class StyleConfigurationDisplay : public presettest::PresetDisplayTest {
protected:
    void SetUp() override
    {
        PresetDisplayTest::SetUp();
        UseLargeScreen();
    }
    void ReleaseWindows() override
    {
        configuration.reset();
        other.reset();
    }

    // The module's style on the built-in package, fixed, as the program's start-up makes it.
    YTexturedStyles& StartModuleStyle()
    {
        auto library = std::make_unique<YMemoryResourceLibrary>();
        library->LoadFromStream(GetApplicationResources().Find(YString("ystyle")).GetStream());
        auto* made = new YTexturedStyles();
        made->ownerModule = module.get();
        made->stylesFolder = PathFromSystemBytes(temp / "styles");
        GetGuiObject()->AddStyle(made);
        module->style = made;
        made->SetPackage(std::move(library));
        made->ReadDefinition(module.get());
        return *made;
    }
    // A plain window in the module's style at (20, 20): a panel with a caption and a button.
    void ShowOther()
    {
        other = std::make_unique<YControl>(Root(), YString("other"));
        other->SetFlag(ControlFlag::movetoscreencenter, false);
        other->SetFlag(ControlFlag::autosavestate, false);
        other->SetPosition(YPoint{20, 20});
        other->InitWindow(nullptr, YString("Other window"));
        auto* panel = new YPanel(other.get(), YString("panel"), PanelFrame::Shown);
        panel->SetCaption(YString("Panel"), CaptionKind::Normal);
        other->SetClientControl(panel);
        // A size of its own and no tab stop: a style change relays and resets the window, and the
        // pictures compare its colours.
        other->SetFlag(ControlFlag::SizeFromLayout, false);
        const double scale = GetWindowDisplayScale(other.get());
        other->SetSize(int32_t(std::lround(240 * scale)), int32_t(std::lround(100 * scale)));
        auto* button =
            new YButton(panel, YString("button"), MakeTextPainter(YString("Button"), TextLayout::SingleLineVCenter));
        button->SetFlag(ControlFlag::tabstop, false);
        other->ShowWindow();
        Pump();
    }
    YTexturedStyleConfiguration& OpenConfiguration(YTexturedStyles& style)
    {
        configuration.reset(style.CreateConfigurationWindow(Root()));
        auto* window = dynamic_cast<YTexturedStyleConfiguration*>(configuration.get());
        EXPECT_NE(window, nullptr);
        window->SetFlag(ControlFlag::autosavestate, false);
        window->ShowWindow();
        // Beside the other window, whatever the scale.
        const int32_t left = other != nullptr ? other->GetPosition().x + other->GetSize().x + 40 : 300;
        window->MoveNativeWindowTo(YPoint{left, 20});
        Pump();
        return *window;
    }
    // The scheme "Night" saved through a window of its own, then Cancel.
    void SaveNight(YTexturedStyles& style)
    {
        YTexturedStyleConfiguration& window = OpenConfiguration(style);
        for (int32_t i = 0; i < StyleMainColorCount; ++i)
            window.colors[i] = Night[i];
        window.ApplySettings(StyleDefaults::No, ReapplyOnly::No);
        window.schemes.CreatePreset(window.FindById(YString("colors")), YString("Night"), PresetNameIsPath::No,
                                    SaveFile::Yes);
        ControlEventArgs cancel;
        window.OnCancel(cancel);
        Pump();
        configuration.reset();
    }
    // Night loaded from the bar of a new window.
    YTexturedStyleConfiguration& LoadNight(YTexturedStyleConfiguration& window)
    {
        EXPECT_TRUE(window.schemes.StepPreset(window.FindById(YString("colors")), +1));
        Pump();
        return window;
    }
    YBitmap Picture(YControl& window)
    {
        if (x11 != nullptr)
            return Capture(window);
        YBitmap painted;
        headless->TakeScreenshot(&window, painted);
        return painted;
    }

    std::unique_ptr<YControl> other;
    std::unique_ptr<YControl> configuration;
};

TEST_F(StyleConfigurationDisplay, ASchemeLoadedRepaintsEveryWindowAtEachScale)
{
    for (double dpi : {96.0, 144.0, 192.0}) {
        SCOPED_TRACE(dpi);
        ExpectTheGoldenOfWindows(
            [&]() -> std::vector<YControl*> {
                std::remove((temp / "share/Corvanta/StyleSettings_.presets").c_str());
                YTexturedStyles& style = StartModuleStyle();
                SaveNight(style);
                ShowOther();
                YTexturedStyleConfiguration& window = LoadNight(OpenConfiguration(style));
                for (int32_t i = 0; i < StyleMainColorCount; ++i)
                    EXPECT_EQ(window.colors[i], Night[i]) << i;
                return {other.get(), &window};
            },
            dpi, Area, ScaledName("style-configuration-scheme", dpi));
    }
}

TEST_F(StyleConfigurationDisplay, CancelGivesBackThePictureOfTheOpening)
{
    ASSERT_NO_FATAL_FAILURE(StartX11(96));
    YTexturedStyles& style = StartModuleStyle();
    SaveNight(style);
    ShowOther();
    YTexturedStyleConfiguration& window = OpenConfiguration(style);
    const YBitmap opening = Picture(*other);
    const YBitmap openingWindow = Picture(window);
    LoadNight(window);
    EXPECT_GT(DifferingPixels(Picture(*other), opening), 0);
    EXPECT_GT(DifferingPixels(Picture(window), openingWindow), 0);
    static_cast<YButton*>(window.FindById(YString("cancel")))->Click(YPoint{2, 2});
    Pump();
    EXPECT_EQ(window.GetModalResult(), ModalCancel);
    EXPECT_EQ(DifferingPixels(Picture(*other), opening), 0);
    // A window opened again shows the opening's picture too.
    EXPECT_EQ(DifferingPixels(Picture(OpenConfiguration(style)), openingWindow), 0);
}

}  // namespace
