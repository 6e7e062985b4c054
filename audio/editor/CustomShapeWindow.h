#pragma once
// CustomShapeWindow: the signal-generator editor's "Edit the signal shape" tool window, an
// EnvelopeEditorWindow on the generator's custom shape ("Envelope") with a bars-and-beats grid
// along a horizontal range of 1 to 5 and presets of the type "YOscillatorCustomShape".
//
//     auto window = std::make_unique<CustomShapeWindow>(*editor, generator);
//     window->OnChangeEvent.Connect(editor, &Editor::OnToolWindowChanged);
//     window->ShowWindow();
//
// The window edits the envelope in place: every close but Cancel keeps what was drawn, Cancel
// puts back the shape it had when the window opened. GUI thread only.

#include "core/YString.h"
#include "graphs/editor/GraphGrid.h"
#include "graphs/envelopegraph/EnvelopeEditor.h"

class YSignalGenerator;

// The horizontal axis labels of the custom shape: the value with two decimals ("2.50"; a value
// within 1e-6 of 0 is "0.00", without a sign).
YString FormatShapeAxisLabel(double value);

class CustomShapeWindow : public EnvelopeEditorWindow {
public:
    // A top-level window owned by the editor's window (none when the editor is a root control).
    CustomShapeWindow(YControl& editor, YSignalGenerator& generator);
    // The axis grid goes after the base has let go of the grids it lent its graph editor.
    ~CustomShapeWindow() override;

    YSignalGenerator* const generator;
    GraphGrid axisGrid{GraphGridContent::BarsAndBeats};
};
