#pragma once
// AdvancedSettingsWindow: the signal-generator editor's modeless "Advanced settings" tool window.
// It edits what the editor's panel does not show: the global switches, the custom sample, the
// shape operations, the fundamental and the added harmonics 2 to 8, the post-processing and the
// two transformation graphs; its own presets (type "YOscillator_AdvancedSettings") hold exactly
// the generator's operations and custom sample.
//
//     auto window = std::make_unique<AdvancedSettingsWindow>(generator, *editor);
//     window->OnChangeEvent.Connect(editor, &Editor::OnToolWindowChanged);
//     window->ShowWindow();
//
// Rules:
// - Every control is bound to the generator's edited settings and writes them itself; the
//   handlers only apply, rebuild and tell: a control's change goes on to the window's change
//   event and, where the setting has one, to the generator's numbered event (harmonic knobs: 15
//   for a level, 16 for a phase, run at once with the harmonic's index, 0 for harmonic 2).
// - A bound value outside its knob's range is clamped into it, in the generator, when the window
//   is built.
// - "Depth" and "Clear sample" are enabled exactly while the generator holds a custom sample:
//   at construction and after every load, clear and preset load, each of which then applies,
//   rebuilds, refreshes and posts the window's change event.
// - "Transformations" starts collapsed when both transforms are off.
// - The generator's event 30 actualises the window.
// The generator must outlive the window. GUI thread only.

#include "audio/editor/GeneratorEventForwarding.h"
#include "controls/YControl.h"
#include "presets/YPresetManager.h"

struct AdvancedKnobRow;
class EnvelopeEditor;
class YKnob;
class YEnvelope;
class YSampleBuffer;
class YSignalGenerator;

class AdvancedSettingsWindow : public YControl {
public:
    // A top-level window owned by the editor's window (none when the editor is a root control),
    // not shown.
    AdvancedSettingsWindow(YSignalGenerator& generator, YControl& editor);
    ~AdvancedSettingsWindow() override;

    // Stores the generator's operations and custom sample; false, writing nothing, when the
    // name question is cancelled.
    bool SavePreset(YElement& preset, int32_t count, YControl* window, bool quiet, YString& name) override;
    // Reads the operations and custom sample, then applies, rebuilds and tells as a load does.
    bool LoadPreset(YElement& preset, YControl* window) override;

    // "Load sample": the audio file dialog, then the sample as the custom sample. A cancelled
    // dialog changes nothing; an error is shown in a box.
    void OnLoadSample(ControlEventArgs& args);
    // "Clear sample".
    void OnClearSample(ControlEventArgs& args);
    // The sample as the generator's custom sample, then the tail of a sample change (throws
    // YException for an empty sample, changing nothing).
    void UseCustomSample(YSampleBuffer& sample);

    YSignalGenerator* const generator;
    EnvelopeEditor* shapeTransformEditor = nullptr;
    EnvelopeEditor* amplitudeTransformEditor = nullptr;
    YControlList customSampleControls;  // "Depth", "Clear"; not owned
    YPresetManager presets;

private:
    void BuildSettingsPanel(YControl& left);
    void BuildCustomSamplePanel(YControl& left);
    void BuildShapePanel(YControl& left);
    void BuildHarmonicsPanel(YControl& right);
    void BuildPostProcessingPanel(YControl& right);
    void BuildTransformationsPanel();
    // A knob of the panel on a field of the edited settings, forwarded to the window and to the
    // field's generator event.
    YKnob* AddKnob(YControl& panel, const AdvancedKnobRow& row);
    EnvelopeEditor* AddTransformEditor(YControl& panel, const char* id, const char* caption, YEnvelope& envelope,
                                       bool& enabled, const char* help);

    void OnSettingChanged(EventArgument& args);
    void OnControlChanged(ControlEventArgs& args);
    void OnHarmonicKnobChanged(ControlEventArgs& args);
    void OnForwardToWindow(ControlEventArgs& args);
    void OnShowPositionChanged(ControlEventArgs& args);
    void OnGeneratorRefresh(EventArgument& args);
    void ApplyAndRebuild();
    // Apply, rebuild, the custom-sample controls' state, refresh, and the window's change event
    // posted.
    void AfterSettingsLoaded();
    void ShowError(const YString& message);

    GeneratorEventForwarders forwarders;
};
