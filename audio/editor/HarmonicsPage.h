#pragma once
// HarmonicsPage: the signal generator editor's page of the Harmonics mode. It builds its controls
// into the panel the editor gives it and binds them to the editor's generator: the "Harmonics"
// count knob, the "Generator" and "Random" buttons, the preset buttons, and the two bar graphs
// "Magnitudes" (levels) and "Phases" that share one horizontal zoom and one grid with a line per
// harmonic number.
//
//     harmonicsPage = std::make_unique<HarmonicsPage>(*this, *pagePanel, *generator);
//     harmonicsPage->generatorButton->ClickEvent.Connect(this, &Editor::OpenHarmonicsGenerator);
//     harmonicsPage->randomButton->ClickEvent.Connect(this, &Editor::OnRandomizeHarmonics);
//
// Edits: a bar change or a count change applies the edited settings, rebuilds the wave,
// repaints the editor and runs the editor's on-change event; the count also rebuilds the grid.
// Bar changes are forwarded to the generator's events 27 (levels) and 28 (phases).
//
// The zoom of both graphs is the generator's "Zoom"; only the lower graph shows a zoomer, and
// zooming either one makes the other read the shared range again.
//
// Lifetime: the page object belongs to the editor and may go before or after the panel's
// controls; its graphs leave the graph editors when it goes, and the grid goes with them.
// GUI thread only.

#include <cstdint>

#include "audio/editor/HarmonicBarGraph.h"
#include "controls/YControl.h"
#include "core/YEvent.h"

class YButton;
class YGraphEditor;
class YKnob;
class YSignalGenerator;

class HarmonicsPage : public YEventReceiver {
public:
    // Builds the controls into page (a panel of the editor) for the generator; the handlers
    // repaint the editor and run its on-change event.
    HarmonicsPage(YControl& editor, YControl& page, YSignalGenerator& generator);
    ~HarmonicsPage();
    HarmonicsPage(const HarmonicsPage&) = delete;
    HarmonicsPage& operator=(const HarmonicsPage&) = delete;

    // The grid's lines for the current count: "0" .. "n" at i / n.
    void UpdateHarmonicsAxis();
    void OnHarmonicsCountChange(ControlEventArgs& args);
    void OnHarmonicsGraphChange(EnvelopeChangeArgs& args);

    YControl* editor;
    YControl* page;
    YSignalGenerator* generator;
    HarmonicGraphSet harmonics;
    YKnob* countKnob = nullptr;
    YButton* generatorButton = nullptr;  // click: the editor opens the harmonics generator
    YButton* randomButton = nullptr;     // click: the editor randomises the harmonics generator
    YButton* presetsButton = nullptr;
    YButton* randomizeButton = nullptr;
    // Run when the documentation reaches the "Generator" button, with the documentation
    // context's address in extra; the editor connects its documentation of the window here.
    YEvent<ControlEventArgs> DocumentGeneratorEvent;

private:
    void BuildControlColumn();
    void SetUpGraph(YGraphEditor& graph, HarmonicBarGraph& bars, float* values, const char* caption, const char* help);
    void LendGrid(bool lend);
    void OnLevelChanged(EnvelopeChangeArgs& args);
    void OnPhaseChanged(EnvelopeChangeArgs& args);
    void OnMagnitudesZoomed(ControlEventArgs& args);
    void OnPhasesZoomed(ControlEventArgs& args);
};
