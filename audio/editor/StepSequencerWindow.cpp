#include "audio/editor/StepSequencerWindow.h"

#include <algorithm>

#include "audio/editor/ToolWindowToggles.h"
#include "audio/generator/YSignalGenerator.h"

namespace {

constexpr const char* StepSequencerHelp =
    "<name>Step sequencer</name> edits the steps of the oscillator: their number, the value and the "
    "shape of every step, the quantisation and random values or shapes. The steps are mixed into the "
    "waveform by the editor's <reference>Steps</reference> knob; its <reference>Smooth</reference> "
    "knob rounds off rectangular steps at a small processing cost.";

}  // namespace

StepSequencerWindow::StepSequencerWindow(YControl& editor, YSignalGenerator& generator)
    : YStepSequence(&editor, YString("SignalGenerator_StepSequencer"), YString("Step sequencer"),
                    generator.StepItemCount, generator.Edited.Item, &generator)
{
    SetHelpText(YString::FromLiteral(StepSequencerHelp));
}

StepSequencerWindow::~StepSequencerWindow() = default;

bool HasUsableWindowSize(YControl& window)
{
    // The state stores a collapsed window with its expanded height (Size keeps it while the
    // window is collapsed), so a collapsed window is as usable as the expanded one.
    YPoint size = window.GetSize();
    if (window.IsCollapsed())
        size.x = std::max(size.x, window.GetCollapsedSize(LayoutAxis::X));
    return size.x > 0 && size.y > 0;
}

StepSequencerWindow* ToggleStepSequencerWindow(std::unique_ptr<StepSequencerWindow>& held, YControl& editor,
                                               YSignalGenerator& generator,
                                               const std::function<void(YControl& window)>& connect)
{
    // The slot holds only what `held` held or what the factory made: a StepSequencerWindow.
    YControl* slot = held.release();
    struct GiveBack {
        std::unique_ptr<StepSequencerWindow>& held;
        YControl*& slot;
        ~GiveBack() { held.reset(static_cast<StepSequencerWindow*>(slot)); }
    } giveBack{held, slot};
    ToggleFreshWindow(slot, [&]() -> YControl* {
        auto made = std::make_unique<StepSequencerWindow>(editor, generator);
        if (connect)
            connect(*made);
        return made.release();
    });
    return static_cast<StepSequencerWindow*>(slot);
}

void DocumentStepSequencerWindow(YControl& editor, YSignalGenerator& generator, DocumentationContext& context)
{
    StepSequencerWindow window(editor, generator);
    window.DocumentWindow(context, YString(), -1);
}
