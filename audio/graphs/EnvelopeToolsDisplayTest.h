#pragma once
// The fixture of the display checks of the envelope menu's tool windows on a private X server:
// the step sequencer built over eight rising and falling steps (with or without a signal
// generator), an envelope editor with its menu over three points, the real pointer clicking
// controls, and acts run inside the modal loop of a tool window once it is on the screen.
//
//     class StepsDisplay : public EnvelopeToolsDisplayTest { ... };
//     ASSERT_NO_FATAL_FAILURE(ShowMenu());
//     WhenOpen([this](YControl& window) { ... ClickOk(window); });
//     Click(*menu, *menu->stepSequencerButton);     // returns once the tool window has ended
//
// Header-only, for the audio graphs' test program.

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "audio/generator/YSignalGenerator.h"
#include "audio/graphs/AudioGraphTools.h"
#include "audio/graphs/YStepSequence.h"
#include "controls/WindowTestSupport.h"
#include "controls/standard/YButton.h"
#include "graphs/envelopegraph/EnvelopeEditor.h"
#include "graphs/envelopegraph/EnvelopeGraph.h"
#include "graphs/tools/EnvelopeGraphMenu.h"
#include "windows/dialogs/StandardWindowsTestSupport.h"
// The display fixture last: it brings Xlib, whose macros would break the headers above.
#include "testsupport/StyledDisplayTest.h"

class EnvelopeToolsDisplayTest : public testsupport::StyledDisplayTest {
protected:
    static constexpr double RisingSteps[8] = {-0.75, -0.25, 0.25, 0.75, 1, 0.5, 0, -0.5};

    void ReleaseWindows() override
    {
        menu.reset();
        owner.reset();
        sequence.reset();
    }

    // The sequencer over the eight RisingSteps, built and not shown; with a generator whose steps
    // are flat (type 0) and whose quantisation is the one given.
    YStepSequence& MakeSequencer(bool withGenerator, int32_t quantisation = 1)
    {
        count = 8;
        std::copy(std::begin(RisingSteps), std::end(RisingSteps), values);
        YSignalGenerator* source = nullptr;
        if (withGenerator) {
            generator = std::make_unique<YSignalGenerator>();
            generator->StepItemCount = 8;
            generator->StepQuantization = quantisation;
            std::copy(std::begin(RisingSteps), std::end(RisingSteps), generator->Edited.Item);
            source = generator.get();
        }
        // The application's GUI holds its style, which the type icons take their colour from at
        // the build; this module holds none, so it lends the built-in one for the build.
        module->style = style.get();
        sequence = std::make_unique<YStepSequence>(
            Root(), withGenerator ? YString("SignalGenerator_StepSequencer") : YString("EnvelopeStepSequencerEditor"),
            YString("Step sequencer"), withGenerator ? generator->StepItemCount : count,
            withGenerator ? generator->Edited.Item : values, source);
        module->style = nullptr;
        sequence->SetFlag(ControlFlag::autosavestate, false);
        sequence->SetWindowStyle(style.get());
        return *sequence;
    }

    // On X11 at scale 1: an envelope editor over three points and the envelope menu of all of
    // them, shown, with the tool windows bound.
    void ShowMenu()
    {
        ASSERT_NO_FATAL_FAILURE(StartX11(96));
        MakeBuiltInStyle();
        BindAudioGraphTools();
        const YPoint size{380, 260};
        owner = MakeTestWindow(Root(), *style, YString("envelope"), YPoint{20, 20}, size, size);
        editor = static_cast<EnvelopeEditor*>(MakeEnvelopeEditorControl(*owner));
        owner->SetClientControl(editor);
        YEnvelope& points = *editor->graph.GetEnvelope();
        points.DeleteAllPoints();
        for (double x : {0.0, 0.5, 1.0})
            points.AppendPoint(EnvelopePoint(x, 0.5));
        editor->graph.NotifyChanged();
        owner->ShowWindow();
        Pump();
        std::vector<EnvelopePoint*> targets;
        for (int32_t i = 0; i < points.GetPointCount(); ++i)
            targets.push_back(&points.GetPoint(i));
        menu = std::make_unique<YEnvelopeGraphMenu>(*editor->editor, editor->graph, YPoint{40, 40}, targets, true);
        menu->SetWindowStyle(style.get());
        menu->ShowWindow();
        menu->MoveNativeWindowTo(YPoint{420, 20});
        Pump();
    }
    YEnvelope& Points() { return *editor->graph.GetEnvelope(); }

    // A click of the real pointer at the middle of the control, or at a point inside it.
    void Click(YControl& window, YControl& control, YPoint at = YPoint{-1, -1})
    {
        const YPoint origin = control.GetWindowOrigin();
        if (at.x < 0)
            at = YPoint{control.Size.x / 2, control.Size.y / 2};
        Xdotool({"mousemove", "--window", WindowId(window), std::to_string(origin.x + at.x),
                 std::to_string(origin.y + at.y), "click", "1"});
    }
    static bool IsMapped(Display* display, Window window)
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }
    // The act runs inside the modal loop of the next window opened other than the menu and the
    // one passed, once that window is on the screen.
    void WhenOpen(std::function<void(YControl& window)> act, YControl* besides = nullptr)
    {
        WhenShown(
            [this, besides]() -> YControl* {
                YControl* window = FindNewestOpenDialog();
                return window != menu.get() && window != besides ? window : nullptr;
            },
            std::move(act));
    }
    // The first button of the window whose modal value is the value (1 "Ok").
    static YButton* ModalButton(YControl& window, int32_t value)
    {
        std::vector<YControl*> pending{&window};
        while (!pending.empty()) {
            YControl* control = pending.front();
            pending.erase(pending.begin());
            if (auto* button = dynamic_cast<YButton*>(control); button != nullptr && button->ModalValue == value)
                return button;
            for (int32_t i = 0; i < control->Children.GetCount(); ++i)
                pending.push_back(control->Children[i]);
        }
        return nullptr;
    }
    void ClickOk(YControl& window, int32_t value = 1)
    {
        YButton* ok = ModalButton(window, value);
        ASSERT_NE(ok, nullptr);
        Click(window, *ok);
    }

    std::unique_ptr<YControl> owner;
    EnvelopeEditor* editor = nullptr;
    std::unique_ptr<YEnvelopeGraphMenu> menu;
    int32_t count = 8;
    double values[32] = {};
    std::unique_ptr<YSignalGenerator> generator;
    std::unique_ptr<YStepSequence> sequence;
};
