#pragma once
// HarmonicsGeneratorWindow: the signal-generator editor's modeless "Harmonics generator" tool
// window. Its knobs edit the harmonics generator's parameters in the generator's edited
// harmonics block (four generator knobs, "Random seed", five post-processor knobs) and its sample
// analyser (a loaded audio file shown with a draggable analysis position, the analysed period,
// and the share of the analysed harmonics). It keeps no copy of any setting: the generator is
// the only state, so a reopened window shows the current values. Presets of its own hold the
// harmonics generator settings (type "YOscillator_HarmonicGenerator").
//
//     auto window = std::make_unique<HarmonicsGeneratorWindow>(generator, *editor);
//     window->ShowWindow();               // every edit invalidates the editor and runs its on-change
//
// Rules:
// - After every edit the edited harmonic table is generated again, a regeneration is asked for at
//   the next rebuild (SettingsChanged posted as the generator's randomize handler does), the
//   settings are applied, and the editor is invalidated and its on-change event run.
// - Loading a file does not analyse it: the analysed harmonics change only when the position
//   marker moves or "Averaging" or "Detection mode" changes (every marker move analyses). An
//   analysis that switches the generator to the Harmonics mode actualises the editor, so its
//   mode buttons and pages show that mode.
// - A sample path that comes with the settings or a preset is opened only when it names a
//   regular file (links followed) of at most StoredSampleSizeLimit bytes; anything else, and a
//   file that does not load, leaves the analysis sample empty (or as it was), silently. A file
//   the user picks in the dialog is loaded as chosen.
// - "Sample ratio" is shown while a sample is loaded or earlier analysed harmonics are in use;
//   the graphs, the log, "Averaging" and "Detection mode" only while a sample is loaded.
// The generator must outlive the window. GUI thread only.

#include <cstdint>

#include "audio/editor/GeneratorEventForwarding.h"
#include "audio/graphs/SampleWaveformGraph.h"
#include "controls/YControl.h"
#include "controls/values/FloatingValues.h"
#include "controls/values/YEnumValue.h"
#include "graphs/editor/GraphGrid.h"
#include "graphs/editor/MarkerGraph.h"
#include "presets/YPresetManager.h"

struct DocumentationContext;
class YEdit;
class YGraphEditor;
class YSampleBuffer;
class YSignalGenerator;

// The largest file a stored sample path may open: 512 MiB.
constexpr int64_t StoredSampleSizeLimit = int64_t(512) << 20;

// Loads a sample path stored in settings or a preset into the buffer: only a regular file (links
// followed) of at most StoredSampleSizeLimit bytes that loads; true when it did. Never throws.
bool LoadStoredSample(YSampleBuffer& buffer, const YString& path);

// The "Averaging" value, 1 to 256 iterations: the knob's travel p gives min + (max - min) p², the
// wheel moves the travel by 0.00025 a unit; shown as "{0.1}x".
class AveragingValue : public YDoubleValue {
public:
    AveragingValue(double& variable, double min, double max);
    double ApplyCurve(double x) const override;
    double ApplyInverseCurve(double x) const override;
    void ApplyInverseCurveToDoubles(double* values, int32_t count) const override;
    void ApplyInverseCurveToFloats(float* values, int32_t count) const override;
    bool Wheel(int32_t delta) override;
};

// The detection modes "Quick", "Accurate by detection", "Accurate by pitch" (0 to 2): a name is
// looked up ignoring case, and an empty or unknown name means "Accurate by pitch".
extern const YEnumList DetectionModeList;
// The enumeration bound to the mode, with the default "Accurate by pitch".
YEnumValue* MakeDetectionModeValue(int32_t& mode);

class HarmonicsGeneratorWindow : public YControl {
public:
    // A top-level window owned by the editor's window (none when the editor is a root control),
    // not shown. A stored sample path is loaded (see the rules) when no sample is loaded yet.
    HarmonicsGeneratorWindow(YSignalGenerator& generator, YControl& editor);
    ~HarmonicsGeneratorWindow() override;

    // The tail of every edit; the editor's on-change result.
    int32_t UpdateHarmonics(bool applyNow);
    // Shows and hides the analyser's controls for the sample and lays the window out again.
    void UpdateAnalyzer();

    // Stores the harmonics generator settings; false, writing nothing, when the name question is
    // cancelled.
    bool SavePreset(YElement& preset, int32_t count, YControl* window, bool quiet, YString& name) override;
    bool LoadPreset(YElement& preset, YControl* window) override;
    // New random parameters, a new table, no analysis sample.
    void AfterRandomize() override;

    void OnParameterChange(ControlEventArgs& args);
    void OnNewSeed(ControlEventArgs& args);
    void OnAnalysisChange(ControlEventArgs& args);
    void OnMarkerMoved(MarkerChangeArgs& args);
    void OnLoadFile(ControlEventArgs& args);

    YSignalGenerator* const generator;
    YControl* const editor;
    SampleWaveformGraph sampleLayer;
    SampleWaveformGraph periodLayer;
    YGraphEditor* sampleGraph = nullptr;
    YGraphEditor* periodGraph = nullptr;
    YEdit* logEdit = nullptr;
    YControl* sampleRatioKnob = nullptr;
    YControl* averagingKnob = nullptr;
    YControl* detectionModeSwitcher = nullptr;
    YControl* detectionModeLabel = nullptr;
    YSampleBuffer* const analysisSample;
    YSampleBuffer* const periodSample;
    MarkerGraph positionMarker;
    GraphGrid grid;
    YPresetManager presetManager;

private:
    void BuildGeneratorPanel();
    void BuildPostProcessorPanel();
    void BuildAnalyzerPanel();
    YGraphEditor* AddGraph(YControl& panel, const char* id, const char* caption, const char* help);
    void OnGeneratorRefresh(EventArgument& args);

    GeneratorEventForwarders forwarders;
};

// Builds a window for the editor, writes its section into the running documentation and
// destroys it again, also when documenting throws.
void DocumentHarmonicsGeneratorWindow(YSignalGenerator& generator, YControl& editor, DocumentationContext& context);

// The editor's "Randomize" button: new harmonics generator parameters (a tenth of the full
// change while Ctrl is held on the sender's window), a new table applied at once, a regeneration
// asked for, then the editor invalidated and its on-change event run.
void OnRandomizeHarmonics(YSignalGenerator& generator, YControl& editor, const YControl& sender);
