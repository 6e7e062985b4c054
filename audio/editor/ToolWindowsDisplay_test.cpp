// The person's check of the signal generator's tool windows in the built-in style on the X11
// window system of a private server, at scales 1.0, 1.5 and 2.0: the advanced settings (without a
// custom sample, "Transformations" collapsed; at scale 1 also with a sample and both transforms
// on), the harmonics generator (without a sample; at scale 1 also with an analysed WAV), the step
// sequencer and the custom shape window. Each capture is compared with its golden of the
// "signalgen" area (QUARRIO_UPDATE_GOLDEN=1 rewrites them), put on the area's contact sheet, and
// the same windows painted headless give the same pixels. One server per scale. On a server of
// its own, xdotool's pointer uses the advanced window's switches and caption switches and the
// harmonics window's "Random seed", each step checked on the generator and by a capture.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/editor/AdvancedSettingsWindow.h"
#include "audio/editor/CustomShapeWindow.h"
#include "audio/editor/HarmonicsGeneratorWindow.h"
#include "audio/editor/StepSequencerWindow.h"
#include "audio/generator/ShapeTables.h"
#include "audio/generator/YSignalGenerator.h"
#include "controls/WindowTestSupport.h"
#include "controls/values/YEnableItem.h"
#include "text/FrameworkRandom.h"
// The display fixture last: it brings Xlib, whose macros would break the headers above.
#include "styles/testsupport/StyledDisplayTest.h"

namespace {

constexpr const char* Area = "signalgen";

// A saw tooth of 200 Hz at 48 kHz, 0.2 s.
void FillSaw(YSampleBuffer& buffer)
{
    buffer.Configure(1, 48000.0, 9600, false);
    for (int32_t i = 0; i < 9600; ++i)
        buffer.GetChannel(0)[i] = float((i % 240) / 120.0 - 1.0) * 0.8f;
}

class ToolWindowsDisplay : public testsupport::StyledDisplayTest {
protected:
    void SetUp() override
    {
        StyledDisplayTest::SetUp();
        BuildShapeTables();
        screen.width = 2560;
        screen.height = 1600;
    }
    void PrepareHeadless(YHeadlessWindowSystem& system) override { UseScreenAsHeadlessMonitor(system); }
    void ReleaseWindows() override
    {
        shown.reset();
        generator.reset();
        editorWindow.reset();
    }

    YBitmap Picture(YControl& window)
    {
        window.SetFlag(ControlFlag::autosavestate, false);
        window.SetWindowStyle(style.get());
        window.ShowWindow();
        window.MoveNativeWindowTo(YPoint{20, 20});
        Pump();
        if (x11 != nullptr)
            return Capture(window);
        YBitmap painted;
        headless->TakeScreenshot(&window, painted);
        return painted;
    }
    // The window made for a fresh generator (prepared first), pictured and released.
    void Add(std::vector<std::pair<std::string, YBitmap>>& out, const std::string& name,
             const std::function<void(YSignalGenerator&)>& prepare,
             const std::function<std::unique_ptr<YControl>(YSignalGenerator&)>& make)
    {
        // The editor's window, in the style, which the tool windows it owns take over.
        editorWindow =
            MakeTestWindow(Root(), *style, YString("editor"), YPoint{20, 20}, YPoint{200, 100}, YPoint{200, 100});
        generator = std::make_unique<YSignalGenerator>();
        prepare(*generator);
        shown = make(*generator);
        out.emplace_back(name, Picture(*shown));
        ReleaseWindows();
    }

    std::vector<std::pair<std::string, YBitmap>> Pictures(bool allStates)
    {
        std::vector<std::pair<std::string, YBitmap>> out;
        const auto editorOf = [this]() -> YControl& { return *editorWindow; };
        const auto nothing = [](YSignalGenerator&) {};
        const auto advanced = [&](YSignalGenerator& g) {
            return std::unique_ptr<YControl>(new AdvancedSettingsWindow(g, editorOf()));
        };
        const auto harmonics = [&](YSignalGenerator& g) {
            return std::unique_ptr<YControl>(new HarmonicsGeneratorWindow(g, editorOf()));
        };
        Add(out, "advanced", nothing, advanced);
        if (allStates)
            Add(
                out, "advanced-sample",
                [](YSignalGenerator& g) {
                    YSampleBuffer saw;
                    FillSaw(saw);
                    g.SetCustomSample(saw);
                    g.TransformEnable = true;
                    g.Edited.PostEnable = false;
                },
                advanced);
        Add(out, "harmonics", nothing, harmonics);
        if (allStates)
            Add(
                out, "harmonics-analysed",
                [](YSignalGenerator& g) {
                    FillSaw(g.AnalysisSample);
                    g.AnalyzeHarmonicsSample();
                },
                harmonics);
        Add(out, "steps", nothing,
            [&](YSignalGenerator& g) { return std::unique_ptr<YControl>(new StepSequencerWindow(editorOf(), g)); });
        Add(out, "custom-shape", nothing,
            [&](YSignalGenerator& g) { return std::unique_ptr<YControl>(new CustomShapeWindow(editorOf(), g)); });
        return out;
    }

    // The window made by make for a fresh generator, shown on X11 at scale 1.
    void ShowForPointer(const std::function<std::unique_ptr<YControl>(YSignalGenerator&, YControl&)>& make)
    {
        ASSERT_NO_FATAL_FAILURE(StartX11(96));
        MakeBuiltInStyle();
        editorWindow =
            MakeTestWindow(Root(), *style, YString("editor"), YPoint{20, 20}, YPoint{200, 100}, YPoint{200, 100});
        generator = std::make_unique<YSignalGenerator>();
        shown = make(*generator, *editorWindow);
        shown->SetFlag(ControlFlag::autosavestate, false);
        shown->ShowWindow();
        shown->MoveNativeWindowTo(YPoint{20, 20});
        Pump();
    }
    // A left click in the middle of the control.
    void Click(YControl& control)
    {
        const YRect r = PixelRect(control);
        Xdotool({"mousemove", "--window", WindowId(*shown), std::to_string((r.x0 + r.x1) / 2),
                 std::to_string((r.y0 + r.y1) / 2)});
        Xdotool({"click", "1"});
        Pump();
    }
    YControl& Find(const char* id)
    {
        YControl* found = shown->FindById(YString::FromLatin1(id));
        if (found == nullptr)
            throw YException(YString::FromLatin1(id) + YString(" is missing"));
        return *found;
    }
    YControlAttachment* Item(YControl& control, const char* id)
    {
        for (int32_t i = 0; i < control.GetControlAttachments().GetCount(); ++i)
            if (control.GetControlAttachments()[i]->id.ToUTF8StdString() == id)
                return control.GetControlAttachments()[i];
        return nullptr;
    }

    std::unique_ptr<YControl> editorWindow;
    std::unique_ptr<YSignalGenerator> generator;
    std::unique_ptr<YControl> shown;
};

TEST_F(ToolWindowsDisplay, TheToolWindowsAtEachScale)
{
    ExpectTheGoldensAtEachScale([this](bool atScaleOne) { return Pictures(atScaleOne); }, Area);
}

TEST_F(ToolWindowsDisplay, ThePointerUsesTheAdvancedWindowsSwitchesAndCaptionSwitches)
{
    ASSERT_NO_FATAL_FAILURE(ShowForPointer([](YSignalGenerator& g, YControl& editor) {
        return std::unique_ptr<YControl>(new AdvancedSettingsWindow(g, editor));
    }));
    try {
        const float sample = generator->Wave[1000];
        YBitmap before = Capture(*shown);
        Click(Find("Invert"));
        EXPECT_TRUE(generator->Invert);
        EXPECT_FLOAT_EQ(generator->Wave[1000], -sample) << "rebuilt inverted";
        YBitmap after = Capture(*shown);
        EXPECT_GT(testsupport::DifferingPixels(before, after), 0) << "the box shows its check";

        YControl& post = Find("PostProcessing");
        YControlAttachment* enable = Item(post, "Enable");
        ASSERT_NE(enable, nullptr);
        ASSERT_NE(enable->button, nullptr) << "the caption switch has its button";
        EXPECT_FALSE(Find("Offset").IsEffectivelyEnabled());
        EXPECT_TRUE(enable->button->IsEffectivelyEnabled()) << "usable while it disables the panel";
        before = after;
        Click(*enable->button);
        EXPECT_TRUE(generator->Edited.PostEnable);
        EXPECT_TRUE(generator->Working.PostEnable);
        EXPECT_TRUE(Find("Offset").IsEffectivelyEnabled());
        EXPECT_TRUE(Find("Scale").IsEffectivelyEnabled());
        after = Capture(*shown);
        EXPECT_GT(testsupport::DifferingPixels(before, after), 0) << "the knobs are drawn enabled";
        Click(*enable->button);
        EXPECT_FALSE(generator->Edited.PostEnable);
        EXPECT_FALSE(Find("Offset").IsEffectivelyEnabled());

        YControlAttachment* wrap = Item(post, "Wrap");
        ASSERT_NE(wrap, nullptr);
        ASSERT_NE(wrap->button, nullptr);
        Click(*wrap->button);
        EXPECT_TRUE(generator->Working.PostWrap) << "usable with the post-processing off";
    } catch (const YException& e) {
        FAIL() << e.message.ToUTF8StdString();
    }
}

TEST_F(ToolWindowsDisplay, ThePointerDrawsANewRandomSeed)
{
    ASSERT_NO_FATAL_FAILURE(ShowForPointer([](YSignalGenerator& g, YControl& editor) {
        return std::unique_ptr<YControl>(new HarmonicsGeneratorWindow(g, editor));
    }));
    try {
        FrameworkRandom::SetState(4242);
        const uint32_t expected = uint32_t(FrameworkRandom::Step(4242) >> 16);
        const HarmonicsSettings before = generator->EditedHarmonics;
        const int64_t seed = generator->Seed;
        Click(Find("NewSeed"));
        EXPECT_NE(generator->Seed, seed);
        EXPECT_EQ(generator->Seed, int64_t(expected == 0xFFFFFFFFu ? 0 : expected));
        EXPECT_NE(std::memcmp(before.Magnitudes, generator->EditedHarmonics.Magnitudes, sizeof before.Magnitudes), 0)
            << "a new series of harmonics";
        EXPECT_TRUE(generator->RegenerateHarmonics);
    } catch (const YException& e) {
        FAIL() << e.message.ToUTF8StdString();
    }
}

}  // namespace
