/*
 * Lets the user shape the harmonics of a signal generator that the window borrows, together with
 * the editor control that opened it. The knobs write straight into the generator's fields, so the
 * handlers do not carry values; they run the steps that follow an edit. Those steps meet in
 * UpdateHarmonics, which regenerates the harmonics, applies them and tells the editor. Edits that
 * concern the sample run a new analysis before that. UpdateAnalyzer separately decides which
 * sample controls are shown, from what the generator's buffers hold. Both the generator and the
 * editor must outlive the window, since it keeps plain pointers to them and to the generator's
 * sample buffers.
 */
#include "audio/editor/HarmonicsGeneratorWindow.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/YSampleBuffer.h"
#include "audio/generator/PastedSettings.h"
#include "audio/generator/YSignalGenerator.h"
#include "controls/ControlDialogs.h"
#include "gui/ControlKind.h"
#include "controls/layouts/YGridLayout.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/DialogButtons.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YKnob.h"
#include "controls/standard/YLabel.h"
#include "controls/standard/YPanel.h"
#include "controls/standard/YSwitcher.h"
#include "controls/values/UnitValues.h"
#include "core/KeywordSwitch.h"
#include "core/PathCodec.h"
#include "core/YException.h"
#include "dsp/DoubleKernels.h"
#include "dsp/FloatKernels.h"
#include "graphs/editor/YGraphEditor.h"
#include "gui/VirtualKeys.h"
#include "platform/FileSystem.h"
#include "text/FrameworkRandom.h"
#include "text/YElement.h"
#include "windows/browser/LoadAudioFileDialog.h"

namespace {

// Travel of the knob's 0 to 1 position per unit of wheel delta: a delta of 120 moves it by 0.03.
constexpr double AveragingWheelStep = 0.00025;
// Strength given to the generator when Ctrl is held, against 1.0 for a full randomization.
constexpr double RandomizeFine = 0.1;

// A knob on a field of the generator with its range and its generator event (0: none).
struct ParameterKnob {
    const char* id;
    const char* caption;
    // A pointer to member, not an address, so the constant tables can be bound later to the
    // settings of whichever generator the window edits.
    double HarmonicsSettings::*field;
    double min;
    double max;
    double defaultValue;
    // The three tables below use 17 to 26, each number once. The panel builders subtract 17 to
    // index HarmonicsEvents, so a new row needs a number that has an entry there.
    int32_t event;  // 1-based
    const char* help;
};

// The knobs are created in the order of the rows. The id names the control and may differ from the
// visible caption, as in the last row.
const ParameterKnob GeneratorKnobs[] = {
    {"Harmonicity", "Harmonicity", &HarmonicsSettings::Harmonicity, -1, 1, 0.5, 17,
     "<name>Harmonicity</name> sets the share of natural harmonics against disharmonic ones: at 100% only octaves "
     "are made, below 0% disharmonic harmonics are preferred."},
    {"Slope", "Slope", &HarmonicsSettings::Slope, -1, 1, -0.5, 18,
     "<name>Slope</name> sets the level of the higher harmonics against the lower ones."},
    {"Fullness", "Fullness", &HarmonicsSettings::Fullness, 0, 1, 0.5, 19,
     "<name>Fullness</name> sets the number of harmonics."},
    {"FundamentalMinimum", "Fundamental", &HarmonicsSettings::FundamentalMinimum, 0, 1, 0.75, 20,
     "<name>Fundamental</name> sets the least level of the first harmonic."},
};

// Continues the event numbers at 22, because 21 belongs to the sample ratio, which sits in the
// analyzer panel.
const ParameterKnob PostProcessorKnobs[] = {
    {"Sharpen", "Sharpen", &HarmonicsSettings::Sharpen, -1, 1, 0, 22,
     "<name>Sharpen</name> expands (above 0%) or compresses (below) the levels of the harmonics softly."},
    {"Noise", "Noise", &HarmonicsSettings::Noise, 0, 1, 0, 23, "<name>Noise</name> adds noise to the timbre."},
    {"Clean", "Clean", &HarmonicsSettings::Clean, 0, 1, 0, 24,
     "<name>Clean</name> is the threshold of a gate that removes weak harmonics."},
    {"Compress", "Compress", &HarmonicsSettings::Compress, 0, 1, 0, 25,
     "<name>Compress</name> raises the quiet harmonics."},
    {"Harmonize", "Harmonize", &HarmonicsSettings::Harmonize, 0, 1, 0, 26,
     "<name>Harmonize</name> adds higher harmonics made from the existing ones."},
};

// Kept out of the tables because it is built with the analyzer controls and UpdateAnalyzer shows
// or hides it on its own condition.
const ParameterKnob SampleRatioKnob = {
    "SampleRatio",
    "Sample ratio",
    &HarmonicsSettings::SampleRatio,
    0,
    1,
    1,
    21,
    "<name>Sample ratio</name> mixes the analysed harmonics with the generated ones: 0% leaves the analyser "
    "out, 100% the generator."};

constexpr const char* WindowHelp =
    "<name>Harmonics generator</name> makes the table of harmonics of the oscillator from a few parameters, a "
    "random seed and the harmonics analysed in an audio sample.";
constexpr const char* GeneratorHelp = "<name>Generator</name> makes a series of harmonics from its parameters; only "
                                      "<reference>Random seed</reference> changes its structure completely.";
constexpr const char* SeedHelp = "<name>Random seed</name> starts a new series of harmonics.";
constexpr const char* PostProcessorHelp =
    "<name>Post-processor</name> transforms the harmonics after <reference>Sample ratio</reference> has mixed "
    "them.";
constexpr const char* AnalyzerHelp =
    "<name>Sample analyzer</name> analyses one period of an audio sample at the chosen position into harmonics. "
    "Only the file's path and the analysed harmonics are stored with the settings.";
constexpr const char* AveragingHelp =
    "<name>Averaging</name> sets the number of analysis iterations, averaged over the sample.";
constexpr const char* DetectionHelp =
    "<name>Detection mode</name> chooses the algorithm that finds the period: quick, accurate by detection or "
    "accurate by pitch.";
constexpr const char* LoadFileHelp = "<name>Load file</name> chooses the audio file to analyse.";
constexpr const char* LogHelp = "<name>Log</name> shows the result of the last analysis.";
constexpr const char* SampleGraphHelp =
    "<name>Sample</name> shows the loaded sample; drag the position line to choose the analysed period.";
constexpr const char* PeriodGraphHelp = "<name>Period</name> shows one period of the analysed signal.";

// constinit makes the compiler prove that the table needs no run-time initialisation, so it is
// ready before any dynamic initialiser that might look up a keyword.
constinit KeywordSwitch<3> DetectionKeywords(HarmonicsAnalysisNames);

// Creates the panel as a child of the window but does not place it; each builder picks the layout
// or makes the panel the client control.
YPanel* AddPanel(YControl& window, const char* id, const char* caption, const char* help)
{
    auto* panel = new YPanel(&window, YString::FromLiteral(id), PanelFrame::Shown);
    panel->SetCaption(YString::FromLiteral(caption), CaptionKind::Normal);
    panel->SetHelpText(YString::FromLiteral(help));
    return panel;
}

// Both counts must be above zero: a buffer with two channels and no frames still counts as empty.
bool HasSamples(const YSampleBuffer& buffer)
{
    return buffer.frames > 0 && buffer.channels > 0;
}

}  // namespace

// ----- stored sample paths ----------------------------------------------------------------------

bool LoadStoredSample(YSampleBuffer& buffer, const YString& path)
{
    // The path comes from settings, a preset or the clipboard, not from the user's choice: a
    // FIFO, a device or a huge file would block or exhaust the GUI thread.
    std::string systemPath;
    // An empty path means that no sample was stored, and a path that cannot be converted for the
    // system is treated the same way.
    if (path.IsEmpty() || !PathToSystem(path, systemPath))
        return false;
    platform::FileStatus status;
    // The status fields are read only if the query returned 0. A file of exactly SampleSizeLimit
    // bytes, as set by StoredSampleSizeLimit, still passes; one byte more is refused before any
    // audio is read.
    if (platform::GetFileStatus(systemPath, status) != 0 || !status.isRegular || status.size > StoredSampleSizeLimit)
        return false;
    // Only YException is turned into a false result; other exceptions, such as a failed
    // allocation, go on to the caller.
    try {
        buffer.LoadAudioFile(path);
        return true;
    } catch (const YException&) {
        // A stored file that does not load counts as missing; the analysis stays as it was.
        return false;
    }
}

// ----- value kinds ------------------------------------------------------------------------------

AveragingValue::AveragingValue(double& variable, double min, double max)
    : YDoubleValue(YValueBinding<double>(&variable), min, max)
{
    Format = YString("{0.1}x");
}

// Square root and square undo each other over 0 to 1: 0.25 becomes 0.5 here and ApplyInverseCurve
// brings it back to 0.25. A negative input is raised to 0 first, since its root would be NaN.
double AveragingValue::ApplyCurve(double x) const
{
    return std::sqrt(std::max(0.0, x));
}

double AveragingValue::ApplyInverseCurve(double x) const
{
    return x * x;
}

// Must give the same result as the scalar ApplyInverseCurve. It squares in place by passing the
// one array as both factors and as the result, so 0.5 turns into 0.25 and the input is lost.
void AveragingValue::ApplyInverseCurveToDoubles(double* values, int32_t count) const
{
    MultiplyBuffersDouble(values, values, values, count);
}

// The float twin of the version above; a change of the curve has to be made in all three inverse
// functions and in ApplyCurve.
void AveragingValue::ApplyInverseCurveToFloats(float* values, int32_t count) const
{
    MultiplyBuffers(values, values, values, count);
}

// Steps the position, not the value, so equal wheel turns move the knob equally while the value
// follows the curve. The clamp stops at the ends: 0.99 plus a delta of 120 would be 1.02 and
// becomes 1.
bool AveragingValue::Wheel(int32_t delta)
{
    return SetPosition(std::clamp(GetPosition() + AveragingWheelStep * double(delta), 0.0, 1.0));
}

// Names and text lookup come from the same array, so an index found from text is also the index of
// its name. The count of 3 must change together with the template argument of DetectionKeywords.
const YEnumList DetectionModeList = {nullptr, HarmonicsAnalysisNames, 3, YSignalGenerator::DetectionAccurateByPitch,
                                     [](const YString& text) { return DetectionKeywords.Find(text); }};

// The value holds the address of the mode and edits it directly, so the variable must outlive it.
// BuildAnalyzerPanel hands the new object to the switcher as owned.
YEnumValue* MakeDetectionModeValue(int32_t& mode)
{
    auto* value = new YEnumValue(DetectionModeList, &mode, YSignalGenerator::DetectionAccurateByPitch);
    value->Name = YString("value");
    return value;
}

// ----- construction -----------------------------------------------------------------------------

HarmonicsGeneratorWindow::HarmonicsGeneratorWindow(YSignalGenerator& signalGenerator, YControl& editorControl)
    : YControl(GuiRootOf(&editorControl), YString("SignalGenerator_Harmonics_Generator")), generator(&signalGenerator),
      editor(&editorControl), analysisSample(&signalGenerator.AnalysisSample),
      periodSample(&signalGenerator.PeriodSample)
{
    // A root control is not passed as the owner; the window then opens with none.
    InitWindow(editorControl.TestFlag(ControlFlag::IsRoot) ? nullptr : &editorControl, YString("Harmonics generator"));
    // Dragging the marker writes the generator's sample position directly, as a fraction of the
    // sample from 0 to 1. OnMarkerMoved therefore finds the new position already stored.
    positionMarker.value = &generator->SamplePosition;
    positionMarker.minX = 0;
    positionMarker.maxX = 1;
    positionMarker.OnChange.Connect(this, &HarmonicsGeneratorWindow::OnMarkerMoved);
    grid.BuildGraphGrid(-100, 100, 50);
    // No duration label: the layer draws it in the bytes of its style colour index, near black
    // on the dark plot.
    for (SampleWaveformGraph* layer : {&sampleLayer, &periodLayer})
        layer->Set(GraphShowName, false);

    SetCaption(YString("Harmonics generator"), CaptionKind::Normal);
    SetHelpText(YString::FromLiteral(WindowHelp));
    // The values shown by the controls live in the generator, and SavePreset and LoadPreset
    // serialise them from there.
    SetFlag(ControlFlag::savesubcontrolstate, false);
    AddCloseButton(*this, YTextPainterPtr());

    // The window is the target of the preset manager, which is why it overrides SavePreset,
    // LoadPreset and AfterRandomize.
    presetManager.SetTarget(this, YString("YOscillator_HarmonicGenerator"), this, YString());
    presetManager.bar.CreateRandomButton(this, RandomButtonLabel::Text, ConnectClick::Yes);
    presetManager.bar.Create(this, PresetBarOptions{});
    presetManager.bar.CreateClipboardButtons(this);

    // The order matters: the post-processor panel joins the layout that the generator panel has
    // created, and UpdateAnalyzer below uses controls that exist only after the analyzer panel is
    // built.
    BuildGeneratorPanel();
    BuildPostProcessorPanel();
    BuildAnalyzerPanel();

    // The buffer belongs to the generator and can still be filled from earlier use; the file is
    // read only if it holds no audio.
    if (!HasSamples(*analysisSample)) {
        if (generator->SampleFilePath.IsEmpty())
            analysisSample->Clear();
        else
            LoadStoredSample(*analysisSample, generator->SampleFilePath);
    }
    generator->RefreshEvents[3].Connect(this, &HarmonicsGeneratorWindow::OnGeneratorRefresh);
    UpdateAnalyzer();
}

HarmonicsGeneratorWindow::~HarmonicsGeneratorWindow()
{
    // The editors go with the control tree after the members; the layers leave them by
    // themselves, the grid they borrow is taken back here.
    for (YGraphEditor* graph : {sampleGraph, periodGraph})
        if (graph != nullptr)
            graph->gridLeft = nullptr;
}

namespace {

// Resolves the member pointer against the given settings, so the knob edits that very field. The
// settings must outlive the knob, which owns the value object; the pointer to it remains usable
// here after CreateKnob because the knob is alive.
YKnob* AddParameterKnob(YControl& panel, const ParameterKnob& row, HarmonicsSettings& settings)
{
    auto* value = new YPercentValue(YValueBinding<double>(&(settings.*row.field)), row.min, row.max);
    YKnob* knob = CreateKnob(&panel, MakeTextPainter(YString::FromLiteral(row.caption), TextLayout::SingleLineVCenter),
                             YString::FromLiteral(row.id), value, DescriptorOwnership::Owned);
    value->Default = row.defaultValue;
    knob->SetHelpText(YString::FromLiteral(row.help));
    return knob;
}

}  // namespace

void HarmonicsGeneratorWindow::BuildGeneratorPanel()
{
    YPanel* panel = AddPanel(*this, "Generator", "Generator", GeneratorHelp);
    (new YSideLayout(this, SideTop))->AddControl(panel);
    new YGridLayout(panel, 4);
    for (const ParameterKnob& row : GeneratorKnobs) {
        YKnob* knob = AddParameterKnob(*panel, row, generator->EditedHarmonics);
        knob->OnChangeEvent.Connect(this, &HarmonicsGeneratorWindow::OnParameterChange);
        // The generator's own event for this parameter is tied to the knob: Slope has number 18
        // and so uses HarmonicsEvents[1].
        forwarders.Connect(*knob, generator->HarmonicsEvents[row.event - 17]);
    }
    auto* seed =
        new YButton(panel, YString("NewSeed"), MakeTextPainter(YString("Random seed"), TextLayout::SingleLineVCenter));
    seed->SetHelpText(YString::FromLiteral(SeedHelp));
    (new YSideLayout(panel, SideBottom))->AddControl(seed);
    seed->ClickEvent.Connect(this, &HarmonicsGeneratorWindow::OnNewSeed);
}

void HarmonicsGeneratorWindow::BuildPostProcessorPanel()
{
    YPanel* panel = AddPanel(*this, "PostProcessor", "Post-processor", PostProcessorHelp);
    // Normally the generator panel has already added a layout and this panel joins it. The grid is
    // a fallback that keeps the index Count - 1 below from becoming -1.
    if (GetLayouts().GetCount() == 0)
        new YGridLayout(this, 1);
    GetLayouts()[GetLayouts().GetCount() - 1]->AddControl(panel);
    new YGridLayout(panel, 4);
    for (const ParameterKnob& row : PostProcessorKnobs) {
        YKnob* knob = AddParameterKnob(*panel, row, generator->EditedHarmonics);
        knob->OnChangeEvent.Connect(this, &HarmonicsGeneratorWindow::OnParameterChange);
        forwarders.Connect(*knob, generator->HarmonicsEvents[row.event - 17]);
    }
}

void HarmonicsGeneratorWindow::BuildAnalyzerPanel()
{
    YPanel* panel = AddPanel(*this, "SampleAnalyzer", "Sample analyzer", AnalyzerHelp);
    SetClientControl(panel);
    new YGridLayout(panel, 6);

    YKnob* ratio = AddParameterKnob(*panel, SampleRatioKnob, generator->EditedHarmonics);
    ratio->OnChangeEvent.Connect(this, &HarmonicsGeneratorWindow::OnParameterChange);
    forwarders.Connect(*ratio, generator->HarmonicsEvents[SampleRatioKnob.event - 17]);
    sampleRatioKnob = ratio;

    // Averaging and detection mode are fields of the generator, not of EditedHarmonics. They
    // change the analysis itself, so their handler is OnAnalysisChange, and they get no forwarder.
    auto* averaging = new AveragingValue(generator->SampleAveraging, 1, 256);
    averagingKnob = CreateKnob(panel, MakeTextPainter(YString("Averaging"), TextLayout::SingleLineVCenter),
                               YString("SampleAveraging"), averaging, DescriptorOwnership::Owned);
    averaging->Default = 1;
    averagingKnob->SetHelpText(YString::FromLiteral(AveragingHelp));
    averagingKnob->OnChangeEvent.Connect(this, &HarmonicsGeneratorWindow::OnAnalysisChange);

    auto* switcher = new YSwitcher(panel, YString("DetectionMode"), MakeDetectionModeValue(generator->DetectionMode),
                                   DescriptorOwnership::Owned, SwitcherArrows::Shown);
    // The label is a separate control and is kept so that UpdateAnalyzer can hide it along with
    // the switcher.
    detectionModeLabel = AddLabeledControl(*panel, YString("Detection mode"), *switcher);
    switcher->SetHelpText(YString::FromLiteral(DetectionHelp));
    switcher->OnChangeEvent.Connect(this, &HarmonicsGeneratorWindow::OnAnalysisChange);
    detectionModeSwitcher = switcher;

    auto* load =
        new YButton(panel, YString("File"), MakeTextPainter(YString("Load file"), TextLayout::SingleLineVCenter));
    load->SetHelpText(YString::FromLiteral(LoadFileHelp));
    (new YSideLayout(panel, SideTop))->AddControl(load);
    load->ClickEvent.Connect(this, &HarmonicsGeneratorWindow::OnLoadFile);

    // Starts with the message of the last analysis the generator remembers; UpdateHarmonics
    // replaces the text after each edit.
    logEdit = new YEdit(panel, YString("Log"), generator->AnalysisMessage, EditKeyboardButton::None);
    // Drawn as text on the panel, not in an edit field: the log is read, never typed into.
    logEdit->SetControlType(ControlKind::Panel);
    logEdit->SetReadOnly(true);
    logEdit->SetHelpText(YString::FromLiteral(LogHelp));
    (new YSideLayout(panel, SideBottom))->AddControl(logEdit);

    // Must be created after the side layouts and right before the graphs, because AddGraph puts
    // each graph into the last layout of the panel.
    new YStackLayout(panel, StackHorizontal);
    sampleGraph = AddGraph(*panel, "Sample", "Sample", SampleGraphHelp);
    // The marker and the waveforms are members of the window that the graph only refers to. They
    // are added without changing the range, which AddGraph fixes at -1 to 1.
    sampleGraph->AddGraph(&positionMarker, GraphRange::Keep);
    sampleGraph->AddGraph(&sampleLayer, GraphRange::Keep);
    periodGraph = AddGraph(*panel, "SamplePeriod", "Period", PeriodGraphHelp);
    periodGraph->AddGraph(&periodLayer, GraphRange::Keep);
}

// The panel needs at least one layout beforehand, as the graph goes into the last one. Both graphs
// borrow the window's single grid by pointer.
YGraphEditor* HarmonicsGeneratorWindow::AddGraph(YControl& panel, const char* id, const char* caption, const char* help)
{
    auto* graph = new YGraphEditor(&panel, YString::FromLiteral(id));
    panel.GetLayouts()[panel.GetLayouts().GetCount() - 1]->AddControl(graph);
    graph->SetCaption(YString::FromLiteral(caption), CaptionKind::Small);
    graph->SetMinClientSize(YPoint{250, 150});
    graph->rangeMinY = -1;
    graph->rangeMaxY = 1;
    graph->gridLeft = &grid;
    graph->SetZoomFlags(YGraphEditor::LabelsBottom, false);
    graph->SetHelpText(YString::FromLiteral(help));
    return graph;
}

// ----- the edits --------------------------------------------------------------------------------

int32_t HarmonicsGeneratorWindow::UpdateHarmonics(bool applyNow)
{
    // Regeneration comes first, so that the request and the apply below work with harmonics that
    // match the edited settings.
    generator->GenerateHarmonics(generator->EditedHarmonics);
    EventArgument request;
    generator->OnRandomized(request);  // a regeneration at the next rebuild, SettingsChanged posted
    // Without applyNow the request just waits for the next rebuild. The handlers in this window
    // pass true, so an edit takes effect at once.
    if (applyNow)
        generator->ApplySettings();
    logEdit->SetText(generator->AnalysisMessage);
    // The period buffer remains the same object while its contents can change, so it is handed to
    // the layer again before the redraw.
    periodLayer.SetSample(periodSample);
    periodGraph->Invalidate();
    editor->Invalidate();
    // The editor is told last, when the generator already holds the new state, and its result is
    // passed on.
    return editor->ExecuteOnChange();
}

void HarmonicsGeneratorWindow::UpdateAnalyzer()
{
    const bool loaded = HasSamples(*analysisSample);
    // The ratio needs only analysed harmonics, not the audio. If a stored file is missing but its
    // harmonics came with the settings, this knob stays visible while the graphs, the log and the
    // analysis controls are hidden.
    sampleRatioKnob->SetVisible(loaded || generator->SampleAvailable);
    for (YControl* control :
         {static_cast<YControl*>(sampleGraph), static_cast<YControl*>(periodGraph), static_cast<YControl*>(logEdit),
          averagingKnob, detectionModeSwitcher, detectionModeLabel})
        control->SetVisible(loaded);
    if (loaded) {
        sampleLayer.SetSample(analysisSample);
        // The sample can be loaded while no period has been extracted yet; the period layer is
        // then left as it is.
        if (HasSamples(*periodSample))
            periodLayer.SetSample(periodSample);
    }
    // Visibility has just changed, so the layout is computed anew before the redraw.
    RecalcLayout();
    Refresh();
}

// The knob has already written its field through the bound pointer, so the arguments are not
// needed.
void HarmonicsGeneratorWindow::OnParameterChange(ControlEventArgs&)
{
    UpdateHarmonics(true);
}

void HarmonicsGeneratorWindow::OnNewSeed(ControlEventArgs&)
{
    const uint32_t seed = FrameworkRandom::DrawUInt32();
    // The largest draw is folded to 0, which gives seeds from 0 to 4294967294. The 64-bit type
    // keeps the upper half positive: 0x80000000 is stored as 2147483648.
    generator->Seed = seed == 0xFFFFFFFFu ? 0 : int64_t(seed);
    UpdateHarmonics(true);
}

void HarmonicsGeneratorWindow::OnAnalysisChange(ControlEventArgs&)
{
    // Remembered before the analysis, which may change it, for the comparison at the end.
    const auto mode = generator->Mode;
    // The analysis has to precede UpdateHarmonics, or the old harmonics of the sample would be
    // mixed in once more.
    generator->AnalyzeHarmonicsSample();
    UpdateHarmonics(true);
    // A successful analysis leaves the generator in the Harmonics mode, which the editor's mode
    // buttons and pages must show.
    if (generator->Mode != mode)
        editor->Actualise();
}

// A marker reports with its own argument type, so control arguments are made up here, with the
// window as sender, to share the analysis handler.
void HarmonicsGeneratorWindow::OnMarkerMoved(MarkerChangeArgs&)
{
    ControlEventArgs args;
    args.sender = this;
    OnAnalysisChange(args);
}

void HarmonicsGeneratorWindow::OnLoadFile(ControlEventArgs&)
{
    try {
        // A false result ends the handler with the path, the graphs and the harmonics untouched.
        if (!LoadAudioFileDialog(*this, *analysisSample, YString("Analyse audio file"), YString("AudioFileAnalysis"),
                                 nullptr, YString()))
            return;
        // This path is what gets stored; the constructor and LoadPreset later use it to read the
        // audio again.
        generator->SampleFilePath = analysisSample->name;
        sampleLayer.SetSample(analysisSample);
        sampleGraph->Invalidate();
        UpdateHarmonics(true);
        // Needed after the first load, when the graphs and analysis controls are still hidden.
        UpdateAnalyzer();
    } catch (const YException& e) {
        ShowErrorBox(this, e.message, YString());
        // The visible controls follow whatever the buffer holds after the failure.
        UpdateAnalyzer();
    }
}

// Only brings the controls up to date. Nothing is regenerated or applied, so a refresh from the
// generator does not turn into another edit.
void HarmonicsGeneratorWindow::OnGeneratorRefresh(EventArgument&)
{
    Actualise();
}

// ----- presets ----------------------------------------------------------------------------------

bool HarmonicsGeneratorWindow::SavePreset(YElement& preset, int32_t count, YControl* window, bool quiet, YString& name)
{
    // The base class goes first; if it declines, no generator settings are written into the
    // element.
    if (!YPresetable::SavePreset(preset, count, window, quiet, name))
        return false;
    // The flag selects the direction: the same SerializeHarmonicsGenerator writes here and reads
    // in LoadPreset, where the flags are 0. Both directions thus share one format.
    YElementIO io{YElementIO::WriteFlag, &preset};
    generator->SerializeHarmonicsGenerator(io);
    return true;
}

bool HarmonicsGeneratorWindow::LoadPreset(YElement& preset, YControl* commandWindow)
{
    // Refusal comes before any setting is read, so a rejected text leaves the generator as it was.
    // The preset's command window is preferred for this check, with the harmonics window as the
    // substitute.
    if (RefusePastedText(preset, commandWindow != nullptr ? commandWindow : this))
        return false;
    YElementIO io{0, &preset};
    generator->SerializeHarmonicsGenerator(io);
    // The path has just been read from the preset, so this must follow the serialisation. Unlike
    // the constructor, it does not skip the file when the buffer already holds audio, since that
    // belongs to the previous settings.
    if (generator->SampleFilePath.IsEmpty())
        analysisSample->Clear();
    else
        LoadStoredSample(*analysisSample, generator->SampleFilePath);
    UpdateHarmonics(true);
    UpdateAnalyzer();
    Refresh();
    return true;
}

void HarmonicsGeneratorWindow::AfterRandomize()
{
    generator->RandomizeHarmonicsGenerator(1.0);
    generator->GenerateHarmonics(generator->EditedHarmonics);
    // The random settings replace the ones made with a sample, so its audio is dropped and
    // UpdateAnalyzer hides the graphs.
    analysisSample->Clear();
    UpdateAnalyzer();
    UpdateHarmonics(true);
    Refresh();
}

// ----- the editor's entry points ----------------------------------------------------------------

void DocumentHarmonicsGeneratorWindow(YSignalGenerator& generator, YControl& editor, DocumentationContext& context)
{
    // A complete temporary window is built just to be documented, including its connections to the
    // generator; its destructor ends it on return.
    HarmonicsGeneratorWindow window(generator, editor);
    window.DocumentWindow(context, YString(), -1);
}

// Randomizes without needing an open harmonics window, so it repeats the steps of UpdateHarmonics
// that concern the generator and the editor and leaves out the log and the period graph.
void OnRandomizeHarmonics(YSignalGenerator& generator, YControl& editor, const YControl& sender)
{
    // The keys are read at the moment of the call, so Ctrl must be down when the command runs:
    // strength 0.1 with it, 1.0 without.
    const bool fine = (GetKeyModifiers(sender) & keystate::Ctrl) != 0;
    generator.RandomizeHarmonicsGenerator(fine ? RandomizeFine : 1.0);
    generator.GenerateHarmonics(generator.EditedHarmonics);
    generator.ApplySettings();
    EventArgument request;
    generator.OnRandomized(request);
    editor.Invalidate();
    editor.ExecuteOnChange();
}
