#pragma once
// YEnvelopeGraphMenu: the small window ("EnvelopeMenu") that an envelope graph opens on a right
// click, and that it documents with every point as target. It holds what does not fit on the
// graph: the envelope-wide settings (mode, grid snapping, grid divisions, point display), the
// locked state of its target points and their properties (curve type, curvature, smoothing),
// and preset controls of its own for the envelope.
//
//     YEnvelopeGraphMenu menu(editor, graph, position, targets, true);
//     menu.ShowModal();                  // settings take effect at once; there is no cancel
//
// Targets: the points the menu applies to, in the envelope's order (the graph's choice: the
// right-clicked point, segment or handle, the selection, or all points). Point properties are
// shown only with at least one target; they show the first target's values and write every
// target; locked points change too.
//
// Tools: "Insert points" (at the right-clicked place), "Step sequencer" (the envelope replaced by
// stairs of the steps, which the graph keeps for the next opening), "Clear points" (the free
// targets deleted down to the graph's minimum), "Distribute points", "Randomize" (every point's y
// moved by up to a tenth of the range), "Mirror X", "Mirror Y", the CSV export and import and the
// expression tool. The tools that change the set of points (insert, step sequencer after OK,
// clear) end the window with 1; the others leave it open with the targets gathered again where
// points may have gone.
//
// Events: every change of points ends with CommitChanges, which bumps the change counter and
// raises the envelope's OnChange (point -1) and OnChangeDone at once and posts OnChangeQueued.
// The snap switches and "Show points" only bump the counter (the curve stays the same); a new
// Mode changes the curve and so is announced like a change of points. A grid division is a view
// setting: the graph's grids and mapping follow, with no counter bump and no event.
//
// Locks: every change of points or point flags holds the envelope's ExternalLock exclusively;
// the notification runs after the lock is released. A YException from a handler or while the
// window is built stops that step silently (the window keeps what was built); any other
// exception goes to the diagnostic output as "SYSTEM EXCEPTION!" with the step's name.
// GUI thread only.

#include <cstdint>
#include <functional>
#include <vector>

#include "controls/YControl.h"
#include "controls/YControlAttachment.h"
#include "controls/values/YEnumValue.h"
#include "dsp/envelope/YEnvelope.h"
#include "graphs/tools/PointTypeIcon.h"
#include "presets/YPresetManager.h"

class EnvelopeGraph;
class YButton;
class YCheckBox;
class YGraphEditor;
class YLayout;
class YSelector;
struct PopupChoiceArgs;

// The names of the envelope's Mode as an enumeration: "Normal", "Drawing", "Bells".
extern const YEnumList EnvelopeModeList;
// The Mode selector's descriptor: id "value", bound to the envelope's Mode (clamped into the
// list at once), default "Normal".
YEnumValue* MakeEnvelopeModeDescriptor(YEnvelope& envelope);

class YEnvelopeGraphMenu : public YControl {
public:
    // The axis a grid-division popup edits.
    enum class Axis : int32_t { X = 0, Y = 1 };

    YEnvelopeGraphMenu(YGraphEditor& host, EnvelopeGraph& graph, const YPoint& position,
                       const std::vector<EnvelopePoint*>& targets, bool offerInsert);
    // The preset manager first, then the icons (last first) and the panel list, then the
    // control with its children.
    ~YEnvelopeGraphMenu() override;

    // The end of every change of points: the snap switches into the envelope, the counter
    // bump and the envelope's events, the host repainted.
    void CommitChanges();

    // ----- the envelope-wide settings --------------------------------------------------------
    // The switches into the envelope, a counter bump, the targets gathered again, the panels
    // enabled unless in Bells mode, the host repainted; a new Mode is announced as a change.
    void OnGlobalChange(ControlEventArgs& args);
    void OnPresetApplied(EventArgument& args);
    // "Locked" on every target.
    void OnLockChange(ControlEventArgs& args);
    // "SnapX" or "SnapY": the popup "Menu" of "Disable" and 3..16 at the mouse, the axis's
    // current count ticked.
    void OnGridButton(ControlEventArgs& args);
    // The chosen count (below 3: the standard grid) into the axis's OverrideUnits.
    void OnGridDivisionChosen(PopupChoiceArgs& args);

    // ----- the point properties ----------------------------------------------------------------
    void OnCurvatureChange(ControlEventArgs& args);
    void OnClearCurvature(ControlEventArgs& args);
    void OnIntegralCurvature(EventArgument& args);
    void OnLockSidesChange(EventArgument& args);
    void OnProportionalChange(EventArgument& args);
    void OnSmoothnessCheckChange(EventArgument& args);
    void OnClearSmoothing(ControlEventArgs& args);

    // ----- the tools (EnvelopeMenuTools.cpp) -------------------------------------------------
    void OnInsertPoints(ControlEventArgs& args);
    void OnStepSequencer(ControlEventArgs& args);
    void OnClearPoints(ControlEventArgs& args);
    void OnDistribute(ControlEventArgs& args);
    void OnRandomize(ControlEventArgs& args);
    void OnInvertX(ControlEventArgs& args);
    void OnInvertY(ControlEventArgs& args);
    void OnExportCSV(ControlEventArgs& args);
    void OnImportCSV(ControlEventArgs& args);
    void OnExpressionEvaluator(ControlEventArgs& args);
    // "Analyse audio": the level analyser over the menu (EnvelopeToolWindows), then the targets
    // gathered again; a YException on the way is shown in an error box.
    void OnAnalyseAudio(ControlEventArgs& args);

    YGraphEditor* host;
    EnvelopeGraph* graph;
    YEnvelope* envelope;
    std::vector<EnvelopePoint*> targetPoints;
    YPoint clickPosition;
    bool offersInsert;
    int32_t lockedTargetCount = 0;
    YSelector* modeSelector = nullptr;
    YCheckBox* snapToGridX = nullptr;
    YCheckBox* snapToGridY = nullptr;
    YCheckBox* locked = nullptr;
    YCheckBox* showPoints = nullptr;
    YButton* snapXButton = nullptr;
    YButton* snapYButton = nullptr;
    // The tool buttons; null when not offered.
    YButton* insertButton = nullptr;
    YButton* stepSequencerButton = nullptr;
    YButton* clearButton = nullptr;
    YButton* distributeButton = nullptr;
    YButton* randomizeButton = nullptr;
    YButton* mirrorXButton = nullptr;
    YButton* mirrorYButton = nullptr;
    YButton* exportButton = nullptr;
    YButton* importButton = nullptr;
    YButton* expressionButton = nullptr;
    YButton* analyseButton = nullptr;
    YSelector* typeSelector = nullptr;
    YControlAttachment* integralCurvature = nullptr;
    YControlAttachment* lockSides = nullptr;
    YControlAttachment* proportional = nullptr;
    YControlAttachment* fasterSmoothing = nullptr;
    YControlList propertyPanels;
    PointTypeIcon icons[EnvelopePointTypeCount];
    YPresetManager presets;
    Axis gridAxis = Axis::X;

private:
    void Build();
    void BuildSettings();
    YCheckBox* AddCheckBox(const char* id, const char* caption, bool on, const char* help);
    YButton* AddGridButton(YCheckBox& box, const char* id, StdIcon icon, const char* help);
    // The point-property panels "Curvature" and "Smoothing" (EnvelopePointProperties.cpp).
    void BuildPointProperties();
    // The tool buttons in two groups (EnvelopeMenuTools.cpp).
    void BuildToolButtons();
    YButton* AddToolButton(YLayout& layout, const char* id, const char* caption, const char* help,
                           void (YEnvelopeGraphMenu::*handler)(ControlEventArgs&));
    // The targets gathered again from the graph (the selection, or every point).
    void RebuildTargets();
    // Runs a step by the window's error rule (see above).
    static void RunGuardedStep(const char* label, const std::function<void()>& body);
    void EnablePropertyPanels();
    // Copies the snap switches (and "Show points" when asked) into the envelope.
    void CopySwitches(bool withShowPoints);
    // Under the envelope's lock, change(point) on every target; then CommitChanges. Errors are
    // handled by the label's rules.
    void ChangeTargets(const char* label, const std::function<void(EnvelopePoint&)>& change);

    int32_t shownMode = 0;
};

// Binds the graph's menu window to YEnvelopeGraphMenu (once per process is enough).
void BindEnvelopeGraphMenu();
