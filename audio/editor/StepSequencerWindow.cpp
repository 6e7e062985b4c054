#include "audio/editor/StepSequencerWindow.h"

#include <algorithm>

#include "audio/generator/YSignalGenerator.h"

namespace {

constexpr const char* StepSequencerHelp =
    "<name>Step sequencer</name> edits the steps of the oscillator: their number, the value and the "
    "shape of every step, the quantisation and random values or shapes. The steps are mixed into the "
    "waveform by the editor's <reference>Steps</reference> knob; its <reference>Smooth</reference> "
    "knob rounds off rectangular steps at a small processing cost.";

// Hides the window (its state saved), lets its native window go, then deletes it.
void CloseAndDelete(std::unique_ptr<StepSequencerWindow>& held)
{
    if (held == nullptr)
        return;
    held->HideWindow();
    held->DestroyNativeWindow();
    held.reset();
}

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
    YPoint size = window.Size;
    if (window.IsCollapsed())
        size.x = std::max(size.x, window.CollapsedSize.x);
    return size.x > 0 && size.y > 0;
}

StepSequencerWindow* ToggleStepSequencerWindow(std::unique_ptr<StepSequencerWindow>& held, YControl& editor,
                                               YSignalGenerator& generator,
                                               const std::function<void(YControl& window)>& connect)
{
    if (held != nullptr) {
        const bool shown = HasUsableWindowSize(*held) && held->IsShownInTree(true);
        CloseAndDelete(held);
        if (shown)
            return nullptr;
    }
    held = std::make_unique<StepSequencerWindow>(editor, generator);
    if (connect)
        connect(*held);
    held->ShowWindow();
    return held.get();
}

void DocumentStepSequencerWindow(YControl& editor, YSignalGenerator& generator, DocumentationContext& context)
{
    StepSequencerWindow window(editor, generator);
    window.DocumentWindow(context, YString(), -1);
}
