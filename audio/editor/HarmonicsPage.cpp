/*
 * Builds the page's knob, buttons and two bar graphs, and keeps them in step with the generator.
 * The bars and the knob write straight into the generator's data; the handlers then apply the
 * settings, rebuild the wave, repaint and tell the editor, in that order. Both graphs read and
 * write one zoom state, so after a zoom the other graph just lays itself out again. They also draw
 * one borrowed grid, which is taken back from them before its lines change and lent again
 * afterwards.
 */
#include "audio/editor/HarmonicsPage.h"

#include <algorithm>

#include "audio/editor/DocumentingButton.h"
#include "audio/generator/YSignalGenerator.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YKnob.h"
#include "controls/standard/YLabel.h"
#include "controls/standard/YPanel.h"
#include "controls/values/IntegerValues.h"
#include "core/YModule.h"
#include "graphs/editor/YGraphEditor.h"

namespace {

constexpr uint8_t CentreCentre = 0;
constexpr int32_t NameWidth = 44;  // design units
// The lower limit matters beyond the knob: UpdateHarmonicsAxis divides by the count, so it must
// never reach 0.
constexpr int32_t MinCount = 1, MaxCount = 256, DefaultCount = 32;

// Passes a bar change on to one of the generator's events. Sending a copy keeps changes made by
// its receivers away from the arguments the bar graph sent.
void ForwardBarChange(YEvent<EnvelopeChangeArgs>& target, const EnvelopeChangeArgs& args)
{
    EnvelopeChangeArgs forwarded = args;
    target.PostOrExecute(forwarded);
}

}  // namespace

HarmonicsPage::HarmonicsPage(YControl& owner, YControl& panel, YSignalGenerator& shown)
    : editor(&owner), page(&panel), generator(&shown)
{
    page->SetHelpText(ExpandTripleBraces(YString("F_SignalGenerator_Harmonics")));
    BuildControlColumn();

    auto* graphs = new YStackLayout(page, StackVertical);
    // One row describes one graph. The member pointers let a single loop fill the matching editor
    // and bars of the graph set, and the row order is the order from top to bottom.
    struct Graph {
        const char* id;
        YGraphEditor* HarmonicGraphSet::*editor;
        HarmonicBarGraph HarmonicGraphSet::*bars;
        float* values;
        const char* caption;
        const char* help;
    };
    const Graph rows[] = {
        {"Magnitudes", &HarmonicGraphSet::magnitudesEditor, &HarmonicGraphSet::levelBars,
         generator->EditedHarmonics.Magnitudes, "Level",
         "<name>Magnitudes</name> graph shows the levels of the harmonics; drag over the bars to set them. The "
         "octave bars (1st, 2nd, 4th, 8th harmonic ...) are highlighted. With <control> held a drag moves one bar "
         "finely; a right click resets a bar or opens its menu."},
        {"Phases", &HarmonicGraphSet::phasesEditor, &HarmonicGraphSet::phaseBars, generator->EditedHarmonics.Phases,
         "Phase",
         "<name>Phases</name> graph shows the phases of the harmonics; drag over the bars to set them. The octave "
         "bars are highlighted. With <control> held a drag moves one bar finely; a right click resets a bar or "
         "opens its menu."},
    };
    for (const Graph& row : rows) {
        auto* graph = new YGraphEditor(page, YString::FromLatin1(row.id));
        harmonics.*row.editor = graph;
        graphs->AddControl(graph);
        SetUpGraph(*graph, harmonics.*row.bars, row.values, row.caption, row.help);
    }
    // Connected once the bars have their values and editors, so building the page does not set off
    // a rebuild.
    harmonics.levelBars.changed.Connect(this, &HarmonicsPage::OnLevelChanged);
    harmonics.phaseBars.changed.Connect(this, &HarmonicsPage::OnPhaseChanged);

    YGraphEditor& upper = *harmonics.magnitudesEditor;
    YGraphEditor& lower = *harmonics.phasesEditor;
    // Copies the upper graph's range and view into the lower one, so both start aligned.
    // Notifications are off and the zoom handlers are not connected yet, so this does not count as
    // zooming.
    lower.zoomerX->SetRange(upper.zoomerX->Minimum, upper.zoomerX->Maximum, upper.zoomerX->GetViewPosition(),
                            upper.zoomerX->GetViewSize(), ChangeNotification::Off);
    lower.zoomerY->SetRange(upper.zoomerY->Minimum, upper.zoomerY->Maximum, upper.zoomerY->GetViewPosition(),
                            upper.zoomerY->GetViewSize(), ChangeNotification::Off);
    upper.OnZoomChanged.Connect(this, &HarmonicsPage::OnMagnitudesZoomed);
    lower.OnZoomChanged.Connect(this, &HarmonicsPage::OnPhasesZoomed);
    upper.SetZoomFlags(YGraphEditor::ShowZoomerX, false);

    // Comes last because LendGrid passes over bars that have no graph editor; run before the loop,
    // it would lend the grid to nobody.
    UpdateHarmonicsAxis();
}

HarmonicsPage::~HarmonicsPage() = default;

void HarmonicsPage::BuildControlColumn()
{
    auto* column = new YSideLayout(page, SideLeft);

    auto* count = new YIntValue(YValueBinding<int32_t>(&generator->Count));
    count->Name = YString("value");
    count->Min = MinCount;
    count->Max = MaxCount;
    count->Default = DefaultCount;
    count->Inc = 1;
    count->MaxInc = 10;
    // Needs Min and Max to be set. The value is bound to the generator's count, so a stored 300
    // becomes 256 there and a stored 0 becomes 1. The change handler is connected further down and
    // does not run for this correction.
    count->Clamp();
    // The knob takes ownership of the value object, so it is not deleted here.
    countKnob = new YKnob(page, YString("Harmonics"), YString(), count, DescriptorOwnership::Owned);
    countKnob->SetLayoutBorder(LayoutAxis::X, 8);
    countKnob->SetLayoutRatio(LayoutAxis::X, 100);
    countKnob->SetHelpText(YString("<name>Harmonics</name> knob sets how many harmonics make the wave, 1 to 256."));
    countKnob->OnChangeEvent.Connect(this, &HarmonicsPage::OnHarmonicsCountChange);
    YMultilineLabel* label = AddLabeledControl(*page, YString("Harmonics"), *countKnob);
    label->SetLayoutRatio(LayoutAxis::X, 100);
    label->SetLayoutPlacement(CentreCentre);
    label->SetCentredSingleLine();

    // An empty 8 by 8 control that serves as a gap ahead of the buttons.
    auto* spacer = new YControl(page, YString());
    spacer->SetControlType(ControlKind::Empty);
    spacer->SetMinClientSize(YPoint{8, 8});
    spacer->SetLayoutRatio(YPoint{0, 0});
    column->AddControl(spacer);

    // The documentation reaches the harmonics generator window through this button.
    generatorButton =
        new DocumentingButton(page, YString("Generator"), MakeTextPainter("Generator", TextLayout::SingleLineCentered),
                              DocumentGeneratorEvent);
    generatorButton->SetMinClientSize(LayoutAxis::X, 32);
    generatorButton->SetLayoutRatio(LayoutAxis::Y, 0);
    generatorButton->SetHelpText(
        YString("<name>Generator</name> button opens the harmonics generator, which makes timbres from a few "
                "settings and can extract the harmonics of a sample."));
    column->AddControl(generatorButton);

    // No click handler is connected here or on the "Generator" button; the editor has to connect
    // both after the page is built.
    randomButton = new YButton(page, YString("Random"), MakeTextPainter(StdIcon::Randomize, FitPlacement::Centered));
    randomButton->SetLayoutRatio(LayoutAxis::Y, 0);
    randomButton->SetHelpText(
        YString("<name><img icon=randomize> Random</name> button makes random harmonics generator settings; with "
                "<control> held it changes them only slightly."));
    column->AddControl(randomButton);

    auto* presetPanel = new YPanel(page, YString(), PanelFrame::None);
    presetPanel->SetLayoutRatio(LayoutAxis::Y, 0);
    column->AddControl(presetPanel);
    auto* presetRow = new YSideLayout(presetPanel, SideTop);
    // These are the presets of the whole oscillator, held by the generator, and not the presets
    // that the harmonics generator window keeps for its own settings.
    YPresetManager& presets = generator->Presets;
    presetsButton =
        new YButton(presetPanel, YString("Presets"), MakeTextPainter(StdIcon::Presets, FitPlacement::Centered));
    presetsButton->ClickEvent.Connect(&presets.bar, &YPresetBar::OnPresetsButtonClicked);
    presetsButton->SetHelpText(YString("<name><img icon=presets> Presets</name> button shows the oscillator's "
                                       "presets; with <control> held it loads a random one."));
    presetRow->AddControl(presetsButton);
    // Not to be confused with "Random" above: this one is connected here, and its click goes to
    // the preset bar.
    randomizeButton =
        new YButton(presetPanel, YString("Randomize"), MakeTextPainter(StdIcon::Randomize, FitPlacement::Centered));
    randomizeButton->ClickEvent.Connect(&presets.bar, &YPresetBar::OnRandomizeButtonClicked);
    randomizeButton->SetHelpText(YString("<name><img icon=randomize> Randomize</name> button makes random "
                                         "settings from the oscillator's presets."));
    presetRow->AddControl(randomizeButton);
}

// Binds one graph to the generator: the view limits and zoom locks to the shared zoom state, the
// bars to the given value array and the count. All of these are addresses inside the generator, so
// it has to outlive the graphs' use of them.
void HarmonicsPage::SetUpGraph(YGraphEditor& graph, HarmonicBarGraph& bars, float* values, const char* caption,
                               const char* help)
{
    graph.SetHelpText(YString::FromLatin1(help));
    graph.SetZoomFlags(YGraphEditor::ZoomX, true);
    graph.SetZoomFlags(YGraphEditor::ZoomY, false);
    graph.SetZoomFlags(YGraphEditor::LabelsBottom, false);
    graph.gridStepsX = 0;
    GraphZoomState& zoom = generator->Zoom;
    // Both graphs get the same four addresses, so a zoom in one changes the numbers the other
    // reads. The other still needs a new layout, which the zoom handlers ask for.
    graph.viewMinX.value = &zoom.MinX;
    graph.viewMaxX.value = &zoom.MaxX;
    graph.viewMinY.value = &zoom.MinY;
    graph.viewMaxY.value = &zoom.MaxY;
    // Set without notification, because taking over the stored lock state is not an edit.
    graph.zoomerX->SetLockBinding(BoolBinding::To(zoom.LX), ChangeNotification::Off);
    graph.zoomerY->SetLockBinding(BoolBinding::To(zoom.LY), ChangeNotification::Off);
    graph.UpdateVisualState();
    graph.SetControlType(ControlKind::NoBackground);
    // Values and count are in place before the editor takes its range from the bars. The count is
    // held by address, so a turn of the knob needs no new binding.
    bars.values = values;
    bars.count = &generator->Count;
    graph.AddGraph(&bars, GraphRange::Take);
    auto* name =
        new YLabel(&graph, YString("GraphName"),
                   MakeTextPainter(YString::FromLatin1(caption), TextLayout::SingleLineVCenter), LabelWidth::Natural);
    name->SetLayoutRatio(YPoint{0, 0});
    // One width for both names, so that the two plots start in the same column.
    name->SetMinClientSize(LayoutAxis::X, NameWidth);
    (new YSideLayout(&graph, SideLeft))->AddControl(name);
}

// Lends the grid to both graphs as their bottom axis, or takes it back: with lend false the data
// names no grid, and handing that over replaces the earlier loan.
void HarmonicsPage::LendGrid(bool lend)
{
    LentAxisData data;
    if (lend)
        data.bottom = &harmonics.harmonicsGrid;
    HarmonicBarGraph* bars[] = {&harmonics.levelBars, &harmonics.phaseBars};
    for (HarmonicBarGraph* graph : bars)
        if (graph->editor != nullptr)
            graph->editor->LendAxisData(*graph, data);
}

// Rebuilds the grid for the current count. The grid is withdrawn first so that no graph holds it
// while its lines are replaced.
void HarmonicsPage::UpdateHarmonicsAxis()
{
    LendGrid(false);
    GraphGrid& grid = harmonics.harmonicsGrid;
    {
        // Held for clearing and filling together, so another holder of the lock cannot meet a
        // half-filled grid; released before the grid is lent again.
        ScopedLock hold(grid.GetLock());
        grid.Clear();
        const int32_t n = std::clamp(generator->Count, MinCount, MaxCount);
        // Includes both ends, giving n + 1 lines. A count of 4 puts "0" to "4" at 0, 0.25, 0.5,
        // 0.75 and 1.
        for (int32_t i = 0; i <= n; ++i)
            grid.AddLine(double(i) / n, MakeTextPainter(YString::FromInteger(i), TextLayout::SingleLineVCenter));
    }
    LendGrid(true);
    editor->Invalidate();
}

void HarmonicsPage::OnHarmonicsCountChange(ControlEventArgs&)
{
    // Applied before the rebuild, so that the wave is made from the new settings. The on-change
    // event comes last, when its receivers can already find the finished wave and grid.
    generator->ApplySettings();
    generator->Rebuild();
    UpdateHarmonicsAxis();
    editor->Invalidate();
    editor->ExecuteOnChange();
}

// Shared tail of a level or phase edit. The bars have already written the edited array, so the
// arguments are not needed; the grid stays as it is because the count has not changed.
void HarmonicsPage::OnHarmonicsGraphChange(EnvelopeChangeArgs&)
{
    generator->ApplySettings();
    generator->Rebuild();
    editor->Invalidate();
    editor->ExecuteOnChange();
}

void HarmonicsPage::OnLevelChanged(EnvelopeChangeArgs& args)
{
    // The page's own work comes first, so receivers of the forwarded event find the wave already
    // rebuilt.
    OnHarmonicsGraphChange(args);
    ForwardBarChange(generator->HarmonicTableEvents[0], args);
}

void HarmonicsPage::OnPhaseChanged(EnvelopeChangeArgs& args)
{
    OnHarmonicsGraphChange(args);
    // Index 1 carries phases and index 0 levels; swapping them would report an edit as the other
    // kind.
    ForwardBarChange(generator->HarmonicTableEvents[1], args);
}

// The zoomed graph has written the shared range; the other one reads it into its zoomers and
// lays its bars out again.
void HarmonicsPage::OnMagnitudesZoomed(ControlEventArgs&)
{
    harmonics.phasesEditor->UpdateLayout();
    harmonics.phasesEditor->Invalidate();
}

// The same in the other direction. The visible horizontal zoomer belongs to the lower graph, so
// dragging it leads here.
void HarmonicsPage::OnPhasesZoomed(ControlEventArgs&)
{
    harmonics.magnitudesEditor->UpdateLayout();
    harmonics.magnitudesEditor->Invalidate();
}
