/*
 * Builds a window whose controls write straight into one generator's fields, and passes each
 * change on to that generator or to the window's own listeners. Static tables describe most knobs
 * and check boxes, and the building functions turn each row into a bound control with its
 * handlers. Because the controls hold addresses inside the generator, it must stay alive as long
 * as the window. A single edit ends in a numbered generator event or in ApplyAndRebuild. Replacing
 * many fields at once, by a sample or a preset, ends in AfterSettingsLoaded, which also brings the
 * controls up to date.
 */
#include "audio/editor/AdvancedSettingsWindow.h"

#include "audio/editor/ControlTags.h"
#include "audio/YSampleBuffer.h"
#include "audio/generator/PastedSettings.h"
#include "audio/generator/YSignalGenerator.h"
#include "controls/ControlDialogs.h"
#include "controls/layouts/YGridLayout.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/DialogButtons.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YCheckBox.h"
#include "controls/standard/YKnob.h"
#include "controls/standard/YLabel.h"
#include "controls/standard/YPanel.h"
#include "controls/standard/YValueButton.h"
#include "controls/values/UnitValues.h"
#include "controls/values/YEnableItem.h"
#include "core/YException.h"
#include "graphs/envelopegraph/EnvelopeEditor.h"
#include "text/YElement.h"
#include "windows/browser/LoadAudioFileDialog.h"

namespace {

constexpr int32_t MinimalClientWidth = 300;
constexpr int32_t TransformGraphSize = 220;
constexpr int32_t CompactPresetBar = 0;

// A knob's value: the kind, the range and the origin of its indicator (0.5: the middle, where 0
// lies on -1..1); the default is set after the knob is made.
enum class ValueKind { Percent, Phase };
struct ValueSpec {
    ValueKind kind;
    double min;
    double max;
    double origin;
    double defaultValue;
};

constexpr ValueSpec Fraction{ValueKind::Percent, 0, 1, 0, 0};
constexpr ValueSpec Bipolar{ValueKind::Percent, -1, 1, 0.5, 0};
constexpr ValueSpec Phase{ValueKind::Phase, -1, 1, 0.5, 0};
// The range of Bipolar, but with the default 1: by default the fundamental is at full level and
// the added harmonics, which use Bipolar, are at 0.
constexpr ValueSpec FundamentalLevel{ValueKind::Percent, -1, 1, 0.5, 1};
constexpr ValueSpec HarmonicPhase{ValueKind::Phase, 0, 1, 0, 0};
// The default 1 is 100%, a tenth of the way up the range, while the indicator still starts from 0
// at the low end.
constexpr ValueSpec Scale{ValueKind::Percent, 0, 10, 0, 1};

}  // namespace

// A knob of a panel bound to a field of the edited settings, forwarded to the window and to the
// generator's event (1-based).
struct AdvancedKnobRow {
    const char* id;
    const char* caption;
    // A pointer to member, not an address: AddKnob applies it to generator->Edited, so the same
    // constant row serves any number of windows.
    double GeneratorSettings::*field;
    ValueSpec value;
    // Must be at least 1. AddKnob subtracts 1 and uses the result as an index without testing for
    // 0, unlike the switch rows, where 0 means no event.
    int32_t event;
    const char* help;
};

namespace {

// Kept out of the row arrays because its knob also joins customSampleControls, which are usable
// only while a sample is loaded.
const AdvancedKnobRow DepthRow = {"Depth",
                                  "Depth",
                                  &GeneratorSettings::Depth,
                                  Fraction,
                                  10,
                                  "<name>Depth</name> sets how much of the custom sample is mixed in: at 0% it is not "
                                  "used, at 100% it replaces all other sources; the transformations still apply."};

// The rows are added to the panel in this order. In the fourth column, Phase is the value constant
// defined above, not the settings field of the same name.
const AdvancedKnobRow ShapeRows[] = {
    {"Phase", "Phase", &GeneratorSettings::Phase, Phase, 5,
     "<name>Phase</name> shifts the shape in time, and with it the phase of the fundamental."},
    {"Skew", "Skew", &GeneratorSettings::Skew, Bipolar, 6,
     "<name>Skew</name> pushes the middle of each half of the shape to one side."},
    {"FullSkew", "Full skew", &GeneratorSettings::FullSkew, Bipolar, 7,
     "<name>Full skew</name> pushes the middle of the whole shape to one side."},
    {"Halve", "Halve", &GeneratorSettings::Halve, Bipolar, 8,
     "<name>Halve</name> squeezes the shape into a part of the period."},
};

// The rows stand in display order, not event order: 12 comes before 11. Each row carries its own
// number, so moving a row does not change which event its knob raises.
const AdvancedKnobRow PostRows[] = {
    {"Offset", "Offset", &GeneratorSettings::PostAdd, Bipolar, 12,
     "<name>Offset</name> moves the final shape up or down."},
    {"Scale", "Scale", &GeneratorSettings::PostScale, Scale, 11, "<name>Scale</name> amplifies the final shape."},
};

// A check box bound to a generator byte.
struct SwitchRow {
    const char* id;
    const char* caption;
    // A member of the generator itself, where the knob rows point into its Edited settings. The
    // check box works on it through an int8_t reference, which relies on bool taking one byte.
    bool YSignalGenerator::*field;
    int32_t event;  // 0: none
    const char* help;
};

const SwitchRow SwitchRowsBeforePosition[] = {
    {"Normalize", "Normalize", &YSignalGenerator::Normalize, 0,
     "<name>Normalize</name> scales the result to the full range of -1 to +1. This is generally desirable, even "
     "for drawn custom shapes; switch it off where the actual level of the shape matters."},
    {"Invert", "Invert", &YSignalGenerator::Invert, 9, "<name>Invert</name> turns the output upside down."},
    {"Crossfading", "Enable crossfading", &YSignalGenerator::InterpolateShapeChanges, 0,
     "<name>Enable crossfading</name> fades smoothly from the old shape to the new one whenever the shape "
     "changes. It takes more processing time but avoids zipper noise when the shape is modulated."},
};

// Separate from the array above because the optional "Show position" box is added between the two.
const SwitchRow InterpolateRow = {
    "Interpolate10", "Interpolate between 1 and 0", &YSignalGenerator::Interpolate10, 0,
    "<name>Interpolate between 1 and 0</name> smooths the jump where the shape wraps from position 1 back to 0. "
    "In an oscillator at high frequencies that discontinuity makes the highest frequencies, which may be wanted."};

constexpr const char* PositionHelp =
    "<name>Show position</name> shows the current playback position within the shape in the editor.";

constexpr const char* WindowHelp =
    "<name>Advanced settings</name> holds the settings of the oscillator that its main panel does not show: "
    "global switches, a custom sample, shape operations, added harmonics, post-processing and the "
    "transformations.";
constexpr const char* SettingsHelp = "<name>Settings</name> holds the global settings of the oscillator.";
constexpr const char* CustomSampleHelp =
    "<name>Custom sample</name> loads an audio sample that is used whole as one period of the waveform: this is "
    "not a sampler. The sample is stored with the settings at a limited precision.";
constexpr const char* LoadHelp = "<name>Load sample</name> chooses an audio file as the custom sample.";
constexpr const char* ClearHelp = "<name>Clear sample</name> removes the custom sample.";
constexpr const char* ShapeHelp =
    "<name>Shape</name> transforms the signal shape. These operations cost much processing time and should not "
    "be modulated while they are in use.";
constexpr const char* HarmonicsHelp =
    "<name>Harmonics</name> adds harmonics 2 to 8 with their levels and phases. <reference>F</reference> is the "
    "level of the fundamental, whose phase the <reference>Phase</reference> knob of the Shape panel shifts.";
constexpr const char* PostProcessingHelp =
    "<name>Post-processing</name> moves and scales the final shape; <reference>Wrap</reference> wraps values "
    "beyond the range around to its other end.";
constexpr const char* ShapeGraphHelp =
    "<name>Shape</name> transforms the shape in time: x is the position in the result, y the position in the "
    "source that is read there.";
constexpr const char* AmplitudeGraphHelp =
    "<name>Amplitude</name> transforms the level: x is the value of the source, y the resulting value.";
constexpr const char* TransformationsHelp =
    "<name>Transformations</name> bends the shape in time and in level with the two graphs.";

// The descriptor keeps the address of the variable and edits it in place, so the variable must
// outlive the control. Callers pass the result on with DescriptorOwnership::Owned and do not
// delete it themselves. The default is still missing here; SetDefault has to follow once the
// control exists.
YValueDescriptor* MakeValue(double& variable, const ValueSpec& spec)
{
    YDoubleValue* value = nullptr;
    if (spec.kind == ValueKind::Phase)
        value = new YPhaseValue(YValueBinding<double>(&variable), spec.min, spec.max);
    else
        value = new YPercentValue(YValueBinding<double>(&variable), spec.min, spec.max);
    value->Origin = spec.origin;
    return value;
}

// The cast is valid only for controls whose descriptor came from MakeValue, which always creates a
// YDoubleValue. With another kind of descriptor it would be undefined behaviour.
void SetDefault(YKnobBase& knob, const ValueSpec& spec)
{
    static_cast<YDoubleValue*>(knob.GetValueDescriptor())->Default = spec.defaultValue;
}

// Each call puts its panel into a new layout at the parent's top side, so the order of the calls
// decides the order of the panels.
YPanel* AddPanel(YControl& parent, const char* id, const char* caption, const char* help)
{
    auto* panel = new YPanel(&parent, YString::FromLiteral(id), PanelFrame::Shown);
    (new YSideLayout(&parent, SideTop))->AddControl(panel);
    panel->SetCaption(YString::FromLiteral(caption), CaptionKind::Normal);
    panel->SetHelpText(YString::FromLiteral(help));
    return panel;
}

// Binds the switch to the caller's flag but connects no handler. The caller has to connect the
// returned item's pressEvent, or the flag would change without the generator being told.
YEnableItem* AttachEnableItem(YControl& target, bool& state)
{
    auto* item = new YEnableItem(BoolBinding::To(state), &target, EnableMode::SubControls, ItemSwitch::Switchable);
    item->label = MakeTextPainter(YString("Enable"), StdIcon::Enable, YTextPainter::IconLeft);
    target.AddAttachment(item);
    return item;
}

}  // namespace

AdvancedSettingsWindow::AdvancedSettingsWindow(YSignalGenerator& signalGenerator, YControl& editor)
    : YControl(GuiRootOf(&editor), YString("SignalGenerator_AdvancedSettings")), generator(&signalGenerator)
{
    // An editor that is itself a root is not passed on; null takes its place.
    InitWindow(editor.TestFlag(ControlFlag::IsRoot) ? nullptr : &editor, YString("Advanced settings"));
    SetMinClientSize(LayoutAxis::X, MinimalClientWidth);
    SetFlag(ControlFlag::savesubcontrolstate, false);
    SetHelpText(YString::FromLiteral(WindowHelp));
    AddCloseButton(*this, YTextPainterPtr());

    // The window names itself as the target, so presets are stored and read through its own
    // SavePreset and LoadPreset.
    presets.SetTarget(this, YString("YOscillator_AdvancedSettings"), this, YString());
    presets.bar.CreateRandomButton(this, RandomButtonLabel::Text, ConnectClick::Yes);
    presets.bar.Create(this, PresetBarOptions{});
    presets.bar.CreateClipboardButtons(this);

    auto* top = new YSideLayout(this, SideTop);
    auto* left = new YPanel(this, YString("Left"), PanelFrame::None);
    top->AddControl(left);
    auto* right = new YPanel(this, YString("Right"), PanelFrame::None);
    // Takes the newest layout of the window at this moment. Creating another layout for the window
    // between the two panels would send the right column there instead.
    GetLayouts()[GetLayouts().GetCount() - 1]->AddControl(right);

    BuildSettingsPanel(*left);
    BuildCustomSamplePanel(*left);
    BuildShapePanel(*left);
    BuildHarmonicsPanel(*right);
    BuildPostProcessingPanel(*right);
    BuildTransformationsPanel();

    // Connected after all panels are built, so a refresh cannot reach a window with half of its
    // controls.
    generator->RefreshEvents[1].Connect(this, &AdvancedSettingsWindow::OnGeneratorRefresh);
    // Sets only the starting state. Whatever loads or removes a sample later has to repeat this,
    // which AfterSettingsLoaded does.
    customSampleControls.SetEnabled(generator->CustomSampleLoaded);
}

AdvancedSettingsWindow::~AdvancedSettingsWindow() = default;

// ----- building -------------------------------------------------------------------------------

void AdvancedSettingsWindow::BuildSettingsPanel(YControl& left)
{
    YPanel* panel = AddPanel(left, "Settings", "Settings", SettingsHelp);
    auto* grid = new YGridLayout(panel, 2);
    panel->SetFlag(ControlFlag::collapsable, true);

    auto addSwitch = [&](const SwitchRow& row) {
        auto* box = new YCheckBox(panel, YString::FromLiteral(row.id),
                                  MakeTextPainter(YString::FromLiteral(row.caption), TextLayout::SingleLineVCenter),
                                  YBinding<int8_t>::To(reinterpret_cast<int8_t&>(generator->*row.field)));
        box->SetHelpText(YString::FromLiteral(row.help));
        grid->AddControl(box);
        box->OnChangeEvent.Connect(this, &AdvancedSettingsWindow::OnControlChanged);
        // Events count from 1 and the array from 0: "Invert" with event 9 uses SettingEvents[8].
        // Rows with 0 must be left out, since they would give index -1.
        if (row.event > 0)
            forwarders.Connect(*box, generator->SettingEvents[row.event - 1]);
    };
    for (const SwitchRow& row : SwitchRowsBeforePosition)
        addSwitch(row);
    // The playback position is known only where a host reports one.
    if (generator->HighlightPosition >= 0) {
        // The box starts from a copy of the flag and is not bound to it, so OnShowPositionChanged
        // has to write the new state back.
        const bool shown = YSignalGenerator::ShowHighlightPosition.load();
        auto* box = new YCheckBox(panel, YString("Position"),
                                  MakeTextPainter(YString("Show position"), TextLayout::SingleLineVCenter),
                                  YBinding<int8_t>(int8_t(shown ? 1 : 0)));
        box->SetHelpText(YString::FromLiteral(PositionHelp));
        grid->AddControl(box);
        box->OnChangeEvent.Connect(this, &AdvancedSettingsWindow::OnShowPositionChanged);
    }
    // Added last so that it follows the position box when there is one, and otherwise moves up
    // into its cell.
    addSwitch(InterpolateRow);
}

void AdvancedSettingsWindow::BuildCustomSamplePanel(YControl& left)
{
    YPanel* panel = AddPanel(left, "CustomSample", "Custom sample", CustomSampleHelp);
    YKnob* depth = AddKnob(*panel, DepthRow);
    // The depth knob and the clear button are disabled together while no sample is loaded. The
    // load button stays out of the group, as otherwise no first sample could be chosen.
    customSampleControls.Add(depth);

    auto* buttons = new YSideLayout(panel, SideBottom);
    auto* load =
        new YButton(panel, YString("Load"), MakeTextPainter(YString("Load sample"), TextLayout::SingleLineVCenter));
    load->SetHelpText(YString::FromLiteral(LoadHelp));
    buttons->AddControl(load);
    load->ClickEvent.Connect(this, &AdvancedSettingsWindow::OnLoadSample);
    auto* clear =
        new YButton(panel, YString("Clear"), MakeTextPainter(YString("Clear sample"), TextLayout::SingleLineVCenter));
    clear->SetHelpText(YString::FromLiteral(ClearHelp));
    // The layout is looked up again after the first button was added, instead of using the buttons
    // pointer, so the clear button goes into whichever layout of the panel is newest by then.
    panel->GetLayouts()[panel->GetLayouts().GetCount() - 1]->AddControl(clear);
    clear->ClickEvent.Connect(this, &AdvancedSettingsWindow::OnClearSample);
    customSampleControls.Add(clear);
}

YKnob* AdvancedSettingsWindow::AddKnob(YControl& panel, const AdvancedKnobRow& row)
{
    // The member pointer picks the field inside Edited and the knob then edits that field
    // directly. The handlers connected below therefore report that something changed and need not
    // carry the value.
    YKnob* knob = CreateKnob(&panel, MakeTextPainter(YString::FromLiteral(row.caption), TextLayout::SingleLineVCenter),
                             YString::FromLiteral(row.id), MakeValue(generator->Edited.*row.field, row.value),
                             DescriptorOwnership::Owned);
    SetDefault(*knob, row.value);
    knob->SetHelpText(YString::FromLiteral(row.help));
    knob->OnChangeEvent.Connect(this, &AdvancedSettingsWindow::OnForwardToWindow);
    // Phase, with event 5, raises SettingEvents[4]. The knob depends on this event to reach the
    // generator, because no handler here calls ApplyAndRebuild for it.
    forwarders.Connect(*knob, generator->SettingEvents[row.event - 1]);
    return knob;
}

void AdvancedSettingsWindow::BuildShapePanel(YControl& left)
{
    YPanel* panel = AddPanel(left, "Shape", "Shape", ShapeHelp);
    // Made before the loop because AddKnob receives only the panel and never names a layout.
    new YGridLayout(panel, 4);
    for (const AdvancedKnobRow& row : ShapeRows)
        AddKnob(*panel, row);
}

void AdvancedSettingsWindow::BuildHarmonicsPanel(YControl& right)
{
    YPanel* panel = AddPanel(right, "Harmonics", "Harmonics", HarmonicsHelp);
    auto* grid = new YGridLayout(panel, 3);

    // The fundamental's level lies in the generator itself, outside Edited, and has no event
    // number. That is why it is connected to OnControlChanged, which applies and rebuilds
    // directly.
    auto* fundamental = new YValueButton(panel, YString("F"), MakeValue(generator->Fundamental, FundamentalLevel),
                                         DescriptorOwnership::Owned);
    SetDefault(*fundamental, FundamentalLevel);
    AddLabeledControl(*panel, YString("F"), *fundamental);
    // The fundamental has no phase control in this panel, so the cell that holds the phase in the
    // rows below is skipped and the next label starts a new row.
    grid->AdvanceCell();
    fundamental->OnChangeEvent.Connect(this, &AdvancedSettingsWindow::OnForwardToWindow);
    fundamental->OnChangeEvent.Connect(this, &AdvancedSettingsWindow::OnControlChanged);

    for (int32_t i = 0; i < AddedHarmonicCount; ++i) {
        const YString n = YString::FromInteger(i + 1);
        auto* level =
            new YValueButton(panel, n, MakeValue(generator->Edited.Harmonic[i], Bipolar), DescriptorOwnership::Owned);
        SetDefault(*level, Bipolar);
        AddLabeledControl(*panel, n, *level);
        // The tag packs the harmonic's index and the kind of control into one number: even for a
        // level, odd for a phase. Index 3 gives 6 and 7, and OnHarmonicKnobChanged takes them
        // apart again, so both places must change together.
        SetTag(*level, 2 * i);
        // The suffix keeps this control's id different from that of the level, which is the bare
        // number.
        auto* phase =
            new YValueButton(panel, n + YString("phase"), MakeValue(generator->Edited.HarmonicPhase[i], HarmonicPhase),
                             DescriptorOwnership::Owned);
        SetDefault(*phase, HarmonicPhase);
        grid->AddControl(phase);
        SetTag(*phase, 2 * i + 1);
        // Level and phase share one handler and do not use forwarders, because their event must
        // also say which harmonic changed.
        for (YControl* knob : {static_cast<YControl*>(level), static_cast<YControl*>(phase)}) {
            knob->OnChangeEvent.Connect(this, &AdvancedSettingsWindow::OnForwardToWindow);
            knob->OnChangeEvent.Connect(this, &AdvancedSettingsWindow::OnHarmonicKnobChanged);
        }
    }
}

void AdvancedSettingsWindow::BuildPostProcessingPanel(YControl& right)
{
    YPanel* panel = AddPanel(right, "PostProcessing", "Post-processing", PostProcessingHelp);
    new YGridLayout(panel, 4);
    auto* wrap =
        new YControlAttachment(YString("Wrap"), MakeTextPainter(YString("Wrap"), TextLayout::SingleLineVCenter),
                               ItemSwitch::Switchable, BoolBinding::To(generator->Edited.PostWrap));
    // Like the "Enable" switch beside it, "Wrap" stays usable while the post-processing is off.
    wrap->flags &= ~YControlAttachment::EnabledWithSubControls;
    panel->AddAttachment(wrap);
    wrap->pressEvent.Connect(this, &AdvancedSettingsWindow::OnSettingChanged);
    AttachEnableItem(*panel, generator->Edited.PostEnable)
        ->pressEvent.Connect(this, &AdvancedSettingsWindow::OnSettingChanged);
    for (const AdvancedKnobRow& row : PostRows)
        AddKnob(*panel, row);
}

void AdvancedSettingsWindow::BuildTransformationsPanel()
{
    auto* panel = new YPanel(this, YString("Transformations"), PanelFrame::Shown);
    SetClientControl(panel);
    panel->SetCaption(YString("Transformations"), CaptionKind::Normal);
    panel->SetHelpText(YString::FromLiteral(TransformationsHelp));
    new YStackLayout(panel, StackHorizontal);
    panel->SetFlag(ControlFlag::collapsable, true);
    // Starts collapsed only when both transformations are off. If either is on, no collapsed
    // source is set here, so an active graph is not hidden by this step.
    if (!generator->TransformEnable && !generator->AmplitudeTransformEnable) {
        CollapsedBinding collapsed;
        collapsed.own = true;
        collapsed.value = &collapsed.own;
        collapsed.set = true;
        panel->SetCollapsedSource(collapsed);
    }
    shapeTransformEditor = AddTransformEditor(*panel, "Transform", "Shape", generator->Transform,
                                              generator->TransformEnable, ShapeGraphHelp);
    amplitudeTransformEditor =
        AddTransformEditor(*panel, "AmplitudeTransform", "Amplitude", generator->AmplitudeTransform,
                           generator->AmplitudeTransformEnable, AmplitudeGraphHelp);
}

EnvelopeEditor* AdvancedSettingsWindow::AddTransformEditor(YControl& panel, const char* id, const char* caption,
                                                           YEnvelope& envelope, bool& enabled, const char* help)
{
    // The editor receives the address of the generator's own envelope, so drawing changes it at
    // once, before any handler runs.
    auto* graph = new EnvelopeEditor(&panel, YString::FromLiteral(id), &envelope, YString::FromLiteral(caption),
                                     TransformGraphSize, CompactPresetBar);
    // Relies on the panel's newest layout being the horizontal stack from
    // BuildTransformationsPanel, which therefore has to exist before the first graph is added.
    panel.GetLayouts()[panel.GetLayouts().GetCount() - 1]->AddControl(graph);
    // A full caption bar: the "Enable" switch with its icon and text does not fit a control's
    // small caption.
    graph->SetCaptionType(CaptionKind::Normal);
    if (graph->editor != nullptr)
        graph->editor->SetFlag(ControlFlag::UseParentHelp, false);
    graph->OnChangeEvent.Connect(this, &AdvancedSettingsWindow::OnForwardToWindow);
    // The graphs have no numbered event, so a change applies and rebuilds everything in addition
    // to being reported to the window's listeners.
    graph->OnChangeEvent.Connect(this, &AdvancedSettingsWindow::OnControlChanged);
    graph->SetHelpText(YString::FromLiteral(help));
    AttachEnableItem(*graph, enabled)->pressEvent.Connect(this, &AdvancedSettingsWindow::OnSettingChanged);
    return graph;
}

// ----- handlers -------------------------------------------------------------------------------

void AdvancedSettingsWindow::OnSettingChanged(EventArgument&)
{
    // Attachments raise pressEvent with a plain EventArgument, while controls send
    // ControlEventArgs. The two handlers differ only in that signature.
    ApplyAndRebuild();
}

void AdvancedSettingsWindow::OnControlChanged(ControlEventArgs&)
{
    ApplyAndRebuild();
}

void AdvancedSettingsWindow::ApplyAndRebuild()
{
    // The controls have already written their values into the generator, so nothing is passed
    // here. The edited settings are applied first, so that the rebuild comes after they have been
    // taken over.
    generator->ApplySettings();
    generator->Rebuild();
}

void AdvancedSettingsWindow::OnForwardToWindow(ControlEventArgs& args)
{
    // The arguments go on unchanged, so listeners see the knob or graph as the sender. After a
    // sample or preset is loaded, the sender is the window itself.
    OnChangeEvent.PostOrExecute(args);
}

void AdvancedSettingsWindow::OnShowPositionChanged(ControlEventArgs& args)
{
    // The cast holds because only the "Show position" check box is connected to this handler.
    auto* box = static_cast<YCheckBox*>(args.sender);
    // The flag is static, so the choice applies to all generators, not just the one this window
    // edits. It concerns the display alone and needs no rebuild.
    YSignalGenerator::ShowHighlightPosition.store(box->GetState() != 0);
}

void AdvancedSettingsWindow::OnHarmonicKnobChanged(ControlEventArgs& args)
{
    // Undoes the packing from BuildHarmonicsPanel: tag 7 gives index 7 / 2 = 3 and, being odd, the
    // phase event IndexedEvents[3]; tag 6 gives the same index with the level event
    // IndexedEvents[2].
    const intptr_t tag = GetTag(args.sender);
    EnvelopeChangeArgs harmonic;
    harmonic.sender = this;
    harmonic.pointIndex = int32_t(tag / 2);
    generator->IndexedEvents[tag % 2 == 1 ? 3 : 2].ExecuteImmediately(harmonic);
}

void AdvancedSettingsWindow::OnGeneratorRefresh(EventArgument&)
{
    Actualise();
}

void AdvancedSettingsWindow::OnLoadSample(ControlEventArgs&)
{
    // Lives only until the handler returns, so the generator must have taken what it needs from it
    // by the end of SetCustomSample.
    YSampleBuffer sample;
    try {
        // A false result leaves the handler before the generator is touched, so the previous
        // sample stays.
        if (!LoadAudioFileDialog(*this, sample, YString("Load a custom sample"), YString("AudioFileAnalysis"), nullptr,
                                 YString()))
            return;
        UseCustomSample(sample);
    } catch (const YException& e) {
        ShowError(e.message);
    }
}

void AdvancedSettingsWindow::UseCustomSample(YSampleBuffer& sample)
{
    // Must come first, because AfterSettingsLoaded reads CustomSampleLoaded. If it throws, that
    // step is skipped and OnLoadSample shows the message.
    generator->SetCustomSample(sample);
    AfterSettingsLoaded();
}

void AdvancedSettingsWindow::OnClearSample(ControlEventArgs&)
{
    try {
        // Clears before the update for the same reason as when loading: the depth knob and this
        // button are then disabled according to the new state.
        generator->ClearCustomSample();
        AfterSettingsLoaded();
    } catch (const YException& e) {
        ShowError(e.message);
    }
}

void AdvancedSettingsWindow::ShowError(const YString& message)
{
    ShowErrorBox(this, message, YString());
}

void AdvancedSettingsWindow::AfterSettingsLoaded()
{
    // The fields were replaced without any control taking part, so the usual handlers have not
    // run. The generator is therefore updated here first, and the controls are refreshed from it
    // afterwards.
    ApplyAndRebuild();
    customSampleControls.SetEnabled(generator->CustomSampleLoaded);
    Refresh();
    // Raised once for the whole change, however many fields were replaced, because no control has
    // sent an event of its own.
    ControlEventArgs changed;
    changed.sender = this;
    OnChangeEvent.Post(&GetGlobalEventDispatcher(), changed);
}

// ----- presets --------------------------------------------------------------------------------

bool AdvancedSettingsWindow::SavePreset(YElement& preset, int32_t count, YControl* window, bool quiet, YString& name)
{
    // The base class goes first and may decline; then nothing of the generator is written and
    // false is passed on.
    if (!YPresetable::SavePreset(preset, count, window, quiet, name))
        return false;
    // SerializeOperations serves both directions: WriteFlag stores the settings in the element,
    // and the 0 in LoadPreset reads them back. A setting handled there is thus covered for saving
    // and loading alike.
    YElementIO io{YElementIO::WriteFlag, &preset};
    generator->SerializeOperations(io);
    return true;
}

bool AdvancedSettingsWindow::LoadPreset(YElement& preset, YControl* commandWindow)
{
    // True means the text was refused. The function then returns before anything is read, so the
    // current settings stay. Without a command window, this window is passed instead.
    if (RefusePastedText(preset, commandWindow != nullptr ? commandWindow : this))
        return false;
    YElementIO io{0, &preset};
    generator->SerializeOperations(io);
    // Does the same follow-up as a newly loaded sample, since a preset may change whether a custom
    // sample is present.
    AfterSettingsLoaded();
    return true;
}
