#pragma once
// EnvelopeEditor and EnvelopeEditorWindow: an envelope graph in a graph editor with per-cent
// grids and a preset bar, as a control ("grapheditor") and as a top-level window that edits a
// lent envelope with Ok and Cancel.
//
//     auto* shape = new EnvelopeEditor(panel, "Transform", &envelope, YString("Transform"), 0, 1);
//
//     EnvelopeEditorWindow window(owner, YString("Shape"), YString("Edit shape"), envelope);
//     window.ShowModal();              // Cancel puts the envelope back as it was when it opened
//
// Both bind their preset manager to the graph with the preset type "yenvelope", so every
// envelope editor shares one preset file. A lent envelope must outlive the control or window;
// every change of it fires the control's (window's) change event. GUI thread only.

#include <cstdint>

#include "controls/YControl.h"
#include "graphs/editor/GraphGrid.h"
#include "graphs/editor/PositionMarkerGraph.h"
#include "graphs/editor/YGraphEditor.h"
#include "graphs/envelopegraph/EnvelopeGraph.h"
#include "presets/YPresetManager.h"

// Binds the manager to the graph with the preset type "yenvelope" and the window as parent.
void SetEnvelopePresetTarget(YPresetManager& manager, EnvelopeGraph& graph, YControl* window);

// The per-cent grid of a range: 100 · first .. 100 · last, rounded, labelled every 20 %.
void BuildPercentGrid(GraphGrid& grid, double first, double last);

class EnvelopeEditor : public YControl {
public:
    // Without an envelope the control edits an envelope of its own and starts disabled. A
    // positive size is the editor's minimal size in both directions; presetBarText shows the
    // bar's texts.
    EnvelopeEditor(YControl* parent, const YString& id, YEnvelope* envelope, const YString& caption, int32_t size,
                   int32_t presetBarText);
    ~EnvelopeEditor() override;
    // Resizable in both directions, as its graph editor is, whether or not the editor is shown.
    int32_t GetResizableFlags() override { return 3; }

    EnvelopeGraph graph;
    YGraphEditor* editor = nullptr;
    YPresetManager presets;
    GraphGrid gridX;
    GraphGrid gridY;

private:
    void OnEnvelopeChange(EnvelopeChangeArgs& args);
    void OnEnvelopeQueued(EnvelopeChangeArgs& args);
};

// The "grapheditor" control built from a node: enabled, editing its own rising line.
YControl* MakeEnvelopeEditorControl(YControl& parent);

class EnvelopeEditorWindow : public YControl {
public:
    EnvelopeEditorWindow(YControl& parent, const YString& windowId, const YString& title, YEnvelope& envelope);
    ~EnvelopeEditorWindow() override;

    // The envelope back as the working copy keeps it, with a new change counter; then the
    // window's change event.
    void OnCancel(ControlEventArgs& args);

    YEnvelope workingCopy;
    GraphGrid gridX;
    GraphGrid gridY;
    PositionMarkerGraph marker;
    EnvelopeGraph* graphPointer;
    EnvelopeGraph graph;
    YGraphEditor* editor = nullptr;
    YPresetManager presets;

protected:
    void BuildPanel();

private:
    void OnEnvelopeChange(EnvelopeChangeArgs& args);
    void OnEnvelopeQueued(EnvelopeChangeArgs& args);

    YEnvelope* edited;
};
