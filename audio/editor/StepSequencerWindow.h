#pragma once
// StepSequencerWindow: the signal-generator editor's modeless "Step sequencer" tool window, a
// YStepSequence bound to the generator's step count, its edited step levels and (through the
// generator) its step types and quantisation. It adds no state: every edit goes into the
// generator at once and raises the generator's step events (13 and 14) and the window's change
// event, which the editor follows.
//
//     std::unique_ptr<StepSequencerWindow> held;            // one per editor, null when none
//     ToggleStepSequencerWindow(held, *editor, generator, [&](YControl& w) { ...connect... });
//
// The toggle keeps at most one window: a press closes a shown window, and otherwise always makes a
// fresh one, so the window opens with the generator's current values. GUI thread only.

#include <functional>
#include <memory>

#include "audio/graphs/YStepSequence.h"

struct DocumentationContext;
class YSignalGenerator;

class StepSequencerWindow : public YStepSequence {
public:
    // A top-level window owned by the editor's window (none when the editor is a root control).
    StepSequencerWindow(YControl& editor, YSignalGenerator& generator);
    ~StepSequencerWindow() override;
};

// Whether a held window still counts as usable: its size as the window state would store it (a
// collapsed window counts with its expanded size) is positive both ways.
bool HasUsableWindowSize(YControl& window);

// The editor's step "edit" button, ToggleFreshWindow's rule for an owning slot: closes and deletes
// a held window that is shown and usable; otherwise discards any held window and makes, connects
// (connect runs before it is shown) and shows a new one. Returns the window now shown, or null when the press closed it.
StepSequencerWindow* ToggleStepSequencerWindow(std::unique_ptr<StepSequencerWindow>& held, YControl& editor,
                                               YSignalGenerator& generator,
                                               const std::function<void(YControl& window)>& connect);

// Builds a window for the editor, writes its section into the running documentation and
// destroys it again, also when documenting throws.
void DocumentStepSequencerWindow(YControl& editor, YSignalGenerator& generator, DocumentationContext& context);
