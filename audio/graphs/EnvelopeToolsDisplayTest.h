#pragma once
// The fixture of the display checks of the step sequencer on a private X server: the tool
// windows' fixture (an envelope editor with its menu, the real pointer, acts inside a modal
// loop) with the step sequencer built over eight rising and falling steps, with or without a
// signal generator.
//
//     class StepsDisplay : public EnvelopeToolsDisplayTest { ... };
//     YStepSequence& steps = MakeSequencer(true, 5);
//
// Header-only, for the audio graphs' test program.

#include <algorithm>
#include <iterator>
#include <memory>

#include "audio/generator/YSignalGenerator.h"
#include "audio/graphs/YStepSequence.h"
// The display fixture last: it brings Xlib, whose macros would break the headers above.
#include "audio/graphs/EnvelopeToolsDisplayFixture.h"

class EnvelopeToolsDisplayTest : public EnvelopeToolWindowsDisplayTest {
protected:
    static constexpr double RisingSteps[8] = {-0.75, -0.25, 0.25, 0.75, 1, 0.5, 0, -0.5};

    void ReleaseWindows() override
    {
        EnvelopeToolWindowsDisplayTest::ReleaseWindows();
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

    int32_t count = 8;
    double values[32] = {};
    std::unique_ptr<YSignalGenerator> generator;
    std::unique_ptr<YStepSequence> sequence;
};
