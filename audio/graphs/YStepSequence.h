#pragma once
// YStepSequence: the "Step sequencer" window, which edits a step sequence of 2 to 32 values in
// -1..1 held by its caller (and, with a signal generator, the generator's step types,
// quantisation and base), shown by a StepShapeGraph in a graph editor.
//
//     int32_t count = 8;  double values[32] = {};
//     YStepSequence window(menu, YString("EnvelopeStepSequencerEditor"), YString("Step sequencer"),
//                          count, values, nullptr);
//     if (window.ShowModal() == 1) ...     // 1 OK, 2 Cancel
//
// Rules:
// - Every edit is written into the caller's variables at once and, with a generator, applied to
//   it at once (its edited settings applied, its wave rebuilt, its step events 13 and 14 fired for
//   every step); the window's own change event follows. The signal-generator editor shows the
//   window modelessly and follows those events.
// - The count is kept within 2..32 (a count outside is clamped at construction); the count knob's
//   default is the count as passed. Values beyond the count keep theirs.
// - Cancel puts back the values, the count and (with a generator) the types found at
//   construction; the quantisation and "Base on 0%" keep their new settings. Shown modally, any
//   end other than Ok (Escape, the title bar's close) restores as Cancel does.
// - "Random values" lie in -1..1 whatever the graph's range (snapped to the quantisation);
//   "Random shapes" draws a type 0..36 for each step. Both draw from FrameworkRandom.
// - Presets (type "YStepSequence"): "Count", "Quantization" (only when not 1), "Item0".."Item31",
//   and with a generator "Types0".. for the steps whose type is not 0. Loading reads a value that
//   is not finite as 0, clamps each into the graph's range, clamps the count into 2..32 and reads
//   a type outside 0..36 as 0; an element that cannot be read changes nothing.
//
// GUI thread only.

#include <cstdint>
#include <memory>

#include "audio/graphs/StepGraph.h"
#include "audio/graphs/YSpecialIntValue.h"
#include "controls/YControl.h"
#include "controls/values/IntegerValues.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphs/editor/GraphGrid.h"
#include "presets/YPresetManager.h"

class YButton;
class YGraphEditor;
class YKnob;
class YSignalGenerator;

// The 32 x 32 icon of a step shape type in the colour: transparent, each column filled from the
// shape's height down in the colour's contrast colour, the shape's outline in the colour itself.
void DrawStepTypeIcon(YBitmap& icon, int32_t type, YColor color);

class YStepSequence : public YControl {
public:
    YStepSequence(YControl* parent, const YString& windowId, const YString& title, int32_t& count, double* values,
                  YSignalGenerator* generator);
    ~YStepSequence() override;

    // Shown modally, an end other than Ok (Escape, the title bar's close) puts the steps back as
    // Cancel does.
    int32_t ShowModal() override;
    bool SavePreset(YElement& preset, int32_t count, YControl* window, bool quiet, YString& name) override;
    bool LoadPreset(YElement& preset, YControl* window) override;

    // The value range of a step and the value a step is reset to (the envelope menu passes its
    // envelope's range and fill level); -1, 1 and 0 until set. Updates.
    void SetValueRange(double minValue, double maxValue, double baseValue);
    // The grids, the range and the levels from the count, the quantisation and the base.
    void Update();
    // Applies the edits to the generator, fires the change events and repaints.
    void Apply();
    void RandomValues();
    void RandomShapes();
    // Puts back the values, count and types of construction, then applies.
    void RestoreSaved();

    YPresetManager presets;
    YGraphEditor* graphEditor = nullptr;
    YKnob* countKnob = nullptr;
    YIntValue countValue;
    GraphGrid stepGrid;
    GraphGrid percentGrid;
    GraphGrid levelGrid;
    std::unique_ptr<YBitmap> typeIcons[37];  // drawn when the type panel is built
    YSpecialIntValue quantValue;
    YKnob* quantKnob = nullptr;
    StepShapeGraph graph;
    double savedValues[32] = {};
    int32_t savedCount = 0;
    int32_t savedTypes[32] = {};
    YButton* typeButtons[37] = {};
    YButton* cancelButton = nullptr;

private:
    void OnCountChanged(ControlEventArgs& args);
    void OnQuantisationChanged(ControlEventArgs& args);
    void OnCancel(ControlEventArgs& args);
    void OnTypeButton(ControlEventArgs& args);
    void OnRandomValues(ControlEventArgs& args);
    void OnRandomShapes(ControlEventArgs& args);
    void OnStepChanged(EnvelopeChangeArgs& args);
    void OnGeneratorRefresh(EventArgument& args);
    void OnBaseChanged(EventArgument& args);
    void BuildTypePanel();
    void BuildKnobs();

    YSignalGenerator* generator;
    double baseLevel = 0;
    bool restoredByCancel = false;
    int32_t* countVariable;
    double* valueArray;
};
