#pragma once
// SignalGeneratorEditor: the control that edits one YSignalGenerator, which it creates and owns.
// It shows the generator on two pages that share one area, one per mode: the Normal page (shape,
// custom-shape, step and smoothing knobs, four quick shapes, the shape view) and the Harmonics
// page; the mode buttons switch between them. Its buttons open the tool windows (advanced
// settings, custom shape, step sequencer, harmonics generator) and the shape menu. The control
// type registry builds it for "signalgeneratoreditor" (SignalGeneratorControlTypes.h).
//
//     auto* editor = new SignalGeneratorEditor(panel, YString("oscillator"));
//     editor->OnChangeEvent.Connect(owner, &Owner::OnOscillatorChanged);  // after every edit
//     editor->generator->Wave[0] ...
//
// Rules:
// - Every control binds by pointer to the generator's edited settings; a handler edits, applies
//   (YSignalGenerator::ApplySettings), rebuilds, repaints and runs the editor's on-change event.
//   The knobs' changes are forwarded to the generator's events 1 to 4, the view's to event 5.
// - The panel follows the generator's "Mode" (SyncModeControls) and re-reads its knobs on the
//   generator's refresh events 29 to 33 and on changes of its three envelopes.
// - The advanced settings and harmonics generator windows stay alive when closed and keep their
//   state; the custom shape and step sequencer windows are built afresh at every opening. The
//   editor deletes all four.
// - The window state holds the generator's settings in a "value" child, which is emptied before
//   the generator writes into it, so nothing of an older save survives.
//
// GUI thread only.

#include <cstdint>
#include <memory>

#include "audio/editor/GeneratorEventForwarding.h"
#include "audio/editor/QuickShapeIcons.h"
#include "audio/generator/YSignalGenerator.h"
#include "controls/YControl.h"
#include "controls/values/UnitValues.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/bitmaps/YBitmap.h"

struct DocumentationContext;
struct PopupChoiceArgs;
class HarmonicsPage;
class ShapeViewControl;
class StepSequencerWindow;
class YButton;
class YKnob;

inline constexpr int32_t ShapeMenuEntryCount = 16;

class SignalGeneratorEditor : public YControl {
public:
    SignalGeneratorEditor(YControl* parent, const YString& id);
    ~SignalGeneratorEditor() override;

    // ----- YControl operations -------------------------------------------------------------
    // The mode controls, the preset bar, the base, then Actualise.
    void UpdateVisualState() override;
    // Repaints and has the four knobs read their values again, then the mode controls.
    void Actualise() override;
    // "info" is always written: the help text with the "F_SignalGenerator" text after it.
    void BuildHelpText(YElement& element) override;
    // The base, then the generator's defaults applied, then depths 0.25 and smoothing 0.5 in
    // the edited settings only (they show but are not applied).
    void Reactivate() override;
    // Documents the Harmonics page with a converted generator, then goes back to "Mode" 0.
    void DocumentSubWindows(DocumentationContext& context) override;
    bool SaveWindowState(YElement& node) override;
    void LoadWindowState(YElement& node) override;

    // ----- the panel -------------------------------------------------------------------------
    // Shows the generator's "Mode": the mode buttons, the two pages, the conversion button.
    void SyncModeControls();
    // Apply, rebuild, repaint, on-change: the common end of every edit made elsewhere.
    void OnToolWindowChanged(ControlEventArgs& args);
    // The shape menu at the mouse, or with Ctrl held the phase reset to 0 (ShapeMenu.cpp).
    void OnShapeMenu(ControlEventArgs& args);
    // Sets the shape to the menu entry's index; an index above 99 changes nothing.
    void ChooseShape(int64_t index);
    // The shape menu's 16 pictures, drawn on first use and kept.
    YBitmap* GetShapeMenuPicture(int32_t shape);

    // The tool windows' buttons: open, close, open again.
    void OpenAdvancedSettings(ControlEventArgs& args);
    void OpenHarmonicsGenerator(ControlEventArgs& args);
    void OnCustomShapeButton(ControlEventArgs& args);
    void OnStepSequencerButton(ControlEventArgs& args);

    // ----- members -----------------------------------------------------------------------------
    YControl* normalPage = nullptr;     // "ModeNormal", a child
    YControl* harmonicsPage = nullptr;  // "ModeHarmonics", a child
    YButton* shapeModeButton = nullptr;
    YButton* harmonicsModeButton = nullptr;
    std::unique_ptr<YBitmap> shapeMenuIcons[ShapeMenuEntryCount];
    YButton* convertButton = nullptr;
    ShapeViewControl* shapeView = nullptr;  // "Viewer"
    YAlphaMask quickShapeIcons[QuickShapeCount];
    YSignalGenerator* generator = nullptr;
    std::unique_ptr<YSignalGenerator> generatorOwner;
    YKnob* shapeKnob = nullptr;
    YKnob* customKnob = nullptr;
    YKnob* stepKnob = nullptr;
    YKnob* smoothKnob = nullptr;
    YSignalShapeValue shapeValue;
    YPercentValue customShapeDepthValue;
    YPercentValue stepDepthValue;
    YPercentValue smoothnessValue;
    // The Harmonics page's controls and its two bar graphs (HarmonicsPage.h).
    std::unique_ptr<HarmonicsPage> harmonics;
    // The tool windows, owned, each null until first opened.
    YControl* advancedWindow = nullptr;
    YControl* customShapeWindow = nullptr;
    std::unique_ptr<StepSequencerWindow> stepSequencerWindow;
    // The knobs' and the view's changes forwarded to the generator's events 1 to 5.
    GeneratorEventForwarders forwarders;
    YControl* harmonicsWindow = nullptr;

private:
    // SignalGeneratorPanel.cpp.
    void BuildPanel();
    void BuildModeColumn();
    void BuildNormalPage();
    void BuildShapeControls(YControl* trackers);
    void BuildDepthControls(YControl* trackers);
    void BuildHarmonicsPage();
    void ConnectRefreshEvents();
    // A knob on the descriptor whose changes apply and rebuild and reach the generator's event.
    YKnob* AddKnob(YControl* parent, const char* id, const char* caption, YValueDescriptor* value, int32_t event);
    void OnPresetLoaded(EventArgument& args);
    void OnModeButton(ControlEventArgs& args);
    void OnConvertToHarmonics(ControlEventArgs& args);
    void OnQuickShapeButton(ControlEventArgs& args);
    void OnGeneratorRefresh(EventArgument& args);
    void OnEnvelopeChanged(EnvelopeChangeArgs& args);
    void OnViewRefresh(EventArgument& args);
    void OnRandomizeHarmonics(ControlEventArgs& args);
    void OnShapeMenuChoice(PopupChoiceArgs& args);
    void DocumentAdvancedSettings(ControlEventArgs& args);
    void DocumentHarmonicsGenerator(ControlEventArgs& args);
    void DocumentCustomShapeWindow(ControlEventArgs& args);
    void DocumentStepSequencerWindow(ControlEventArgs& args);
    // Edited settings applied, the wave rebuilt, the editor repainted and its on-change run.
    void ApplyAndTell();
    void ResetPhase();
};
