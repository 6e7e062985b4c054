/*
 * Edits a sequence of 2 to 32 step values in the caller's own memory and, when a generator is
 * given, the shapes of its steps and their quantisation. Edits go straight into the caller's count
 * and array, so copies taken at construction allow them to be undone. Apply publishes a change: it
 * rebuilds the generator and fires the events. Update fits the grids and the visible range to the
 * count, the base and the quantisation, and publishes nothing. The count, the array of 32 values
 * and the generator must outlive the window.
 */
#include "audio/graphs/YStepSequence.h"

#include <algorithm>
#include <cmath>

#include "audio/generator/YSignalGenerator.h"
#include "controls/YControlAttachment.h"
#include "controls/layouts/LineLayouts.h"
#include "controls/layouts/YGridLayout.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/DialogButtons.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YKnob.h"
#include "controls/standard/YPanel.h"
#include "core/DecimalReader.h"
#include "core/YLock.h"
#include "dsp/ShapeNames.h"
#include "audio/generator/ShapeTables.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "graphs/editor/YGraphEditor.h"
#include "text/FrameworkRandom.h"
#include "text/YElement.h"

namespace {

constexpr int32_t MinCount = 2;
// The value array, the generator's Types and the saved copies are handled as 32 entries
// throughout, so raising this number alone would let steps run past them.
constexpr int32_t MaxCount = 32;
constexpr int32_t MaxQuantisation = 100;
constexpr int32_t TypeColumns = 4;

// r in [0, 1] from one draw: u / (2^32 - 1), the largest draw counting as 0.
double DrawUnit()
{
    // Without the special case the largest draw would give exactly 1. With it the result stays
    // just below 1.
    const uint32_t u = FrameworkRandom::DrawUInt32();
    return u == UINT32_MAX ? 0.0 : double(u) / double(UINT32_MAX);
}

// The count as passed is the default; one outside 2..32 is clamped.
void SetUpCountValue(YIntValue& value)
{
    value.Name = YString("value");
    value.Min = MinCount;
    value.Max = MaxCount;
    value.Default = value.GetValue();
    value.Inc = 1;
    value.MaxInc = 10;
    value.Clamp();
}

}  // namespace

// Draws the shape in 32 columns by reading every 32nd entry of its table, the last at index 992. A
// type out of range is clamped to the nearest existing shape.
void DrawStepTypeIcon(YBitmap& icon, int32_t type, YColor color)
{
    constexpr int32_t Size = 32;
    icon.SetSize(Size, Size);
    icon.Fill(color & 0x00FFFFFFu);
    const YColor contrast = MakeContrastColor(color);
    YDrawerToYBitmap drawer(&icon);
    YPointDArray outline;
    outline.Append(YPointD{0, Size - 1});
    const float* table = StepShapeTables[std::clamp(type, 0, StepShapeCount - 1)];
    for (int32_t j = 0; j < Size; ++j) {
        // A table value of 0.5 gives s = 15.5 and r = 31 - 15 = 16, so the column fills rows 16 to
        // 31. A negative value puts r below the bottom row, and min and max keep the rectangle's
        // edges in order.
        const float s = 31.0f * table[32 * j];
        const int32_t r = 31 - int32_t(std::trunc(s));
        YRect column{j, std::min(r, 31), j, std::max(r, 31)};
        drawer.FillRectangle(column, contrast, BlendMode::Overlay);
        outline.Append(YPointD{double(j), 31.0 - s});
    }
    // Together with the first point this brings the outline down to the bottom row at both sides.
    outline.Append(YPointD{Size - 1, Size - 1});
    drawer.PolyLineF(outline, YPen{color, 1, BlendMode::Overlay}, YPoint{0, 0});
}

YStepSequence::YStepSequence(YControl* parent, const YString& windowId, const YString& title, int32_t& count,
                             double* values, YSignalGenerator* generator)
    : YControl(GuiRootOf(parent), windowId), countValue(YValueBinding<int32_t>(&count)),
      quantValue(generator != nullptr ? YValueBinding<int32_t>(&generator->StepQuantization)
                                      : YValueBinding<int32_t>(1),
                 1, YString("Off"), 1, MaxQuantisation),
      generator(generator), countVariable(&count), valueArray(values)
{
    InitWindow(parent->TestFlag(ControlFlag::IsRoot) ? nullptr : parent, title);
    SetUpCountValue(countValue);
    stepGrid.BuildSteps(0, 10, 1);
    percentGrid.BuildGraphGrid(0, 100, 20);

    // -1 stands for no selected type, the same value that a type button writes when it is
    // released.
    graph.currentType = -1;
    graph.minValue = -1;
    graph.maxValue = 1;
    graph.baseValue = 0;
    graph.levels = quantValue.GetValue();
    graph.barColorIndex = StyleColor::Shape;
    graph.barAlpha = 220;
    SetCaptionType(CaptionKind::Normal);
    graph.OnStepChanged.Connect(this, &YStepSequence::OnStepChanged);
    if (generator != nullptr)
        generator->RefreshEvents[2].Connect(this, &YStepSequence::OnGeneratorRefresh);

    graph.values = values;
    graph.count = &count;
    graph.generator = generator;
    // The state that RestoreSaved returns to. All 32 entries are kept, not just the first count,
    // because the user may raise the count and edit steps that lay beyond it.
    savedCount = count;
    std::copy(values, values + 32, savedValues);
    if (generator != nullptr) {
        std::copy(generator->Types, generator->Types + 32, savedTypes);
        auto* base =
            new YControlAttachment(YString("StepBaseLowest"), MakeTextPainter(YString("Base on 0%"), TextLayout::Left),
                                   ItemSwitch::Switchable, BoolBinding::To(generator->StepBaseLowest));
        base->pressEvent.Connect(this, &YStepSequence::OnBaseChanged);
        AddAttachment(base);
    }

    graphEditor = new YGraphEditor(this, YString("graph"));
    SetClientControl(graphEditor);
    graphEditor->AddGraph(&graph, GraphRange::Take);
    graphEditor->SetMinClientSize(YPoint{300, 200});
    graphEditor->SetZoomFlags(YGraphEditor::ZoomX, false);
    graphEditor->SetZoomFlags(YGraphEditor::ZoomY, false);
    graphEditor->gridStepsX = 0;

    cancelButton = AddOkCancelButtons(*this, OkCancelKey::Ok, nullptr, YTextPainterPtr(), YTextPainterPtr());
    cancelButton->ClickEvent.Connect(this, &YStepSequence::OnCancel);

    presets.SetTarget(this, YString("YStepSequence"), this, YString());
    presets.bar.CreateRandomButton(this, RandomButtonLabel::Icon, ConnectClick::Yes);
    presets.bar.Create(this, PresetBarOptions{});
    presets.bar.CreateClipboardButtons(this);

    if (generator != nullptr)
        BuildTypePanel();
    BuildKnobs();
    // Comes last because it needs graphEditor. It replaces the provisional step grid built above
    // with one that fits the count.
    Update();
}

YStepSequence::~YStepSequence()
{
    // The generator is not owned here and may live on, so its event must not keep a receiver that
    // is gone.
    if (generator != nullptr)
        generator->RefreshEvents[2].Disconnect(this);
}

// The buttons form one group on graph.currentType: pressing button t writes t there. Type 0 stands
// alone at the top, and the others fill rows of four.
void YStepSequence::BuildTypePanel()
{
    auto* panel = new YPanel(this, YString("Types"), PanelFrame::None);
    (new YSideLayout(this, SideLeft))->AddControl(panel);
    auto* first = new YSideLayout(panel, SideTop);
    auto* grid = new YGridLayout(panel, TypeColumns);
    for (int32_t t = 0; t < StepShapeCount; ++t) {
        typeIcons[t] = std::make_unique<YBitmap>();
        DrawStepTypeIcon(*typeIcons[t], t, GetColor(StyleColor::Shape));
        auto* button = new YButton(panel, YString("Type") + YString::FromInteger(t),
                                   MakeTextPainter(typeIcons[t].get(), FitPlacement::Centered), nullptr);
        // Pressing the selected type again clears the selection.
        button->ButtonFlags |= YButton::ClickToggles | YButton::Unswitchable;
        button->SetSwitchedValue(t);
        button->SetUnswitchedValue(-1);
        button->SetGroup(&graph.currentType);
        button->ClickEvent.Connect(this, &YStepSequence::OnTypeButton);
        typeButtons[t] = button;
        if (t == 0)
            first->AddControl(button);
        else
            grid->AddControl(button);
    }
}

void YStepSequence::BuildKnobs()
{
    auto* panel = new YPanel(this, YString("Controls"), PanelFrame::None);
    (new YSideLayout(this, SideBottom))->AddControl(panel);
    // With a generator, two knobs and two buttons share one row of four. Without one, the
    // quantisation is bound to the constant 1, so its knob and the random buttons are left out.
    auto* grid = new YGridLayout(panel, generator != nullptr ? 4 : 2);
    countKnob =
        new YKnob(panel, YString("Count"), YString("Number of steps"), &countValue, DescriptorOwnership::Borrowed);
    countKnob->OnChangeEvent.Connect(this, &YStepSequence::OnCountChanged);
    grid->AddControl(countKnob);
    if (generator == nullptr)
        return;
    quantKnob =
        new YKnob(panel, YString("Quantization"), YString("Quantization"), &quantValue, DescriptorOwnership::Borrowed);
    quantKnob->OnChangeEvent.Connect(this, &YStepSequence::OnQuantisationChanged);
    grid->AddControl(quantKnob);
    auto* randomValues = new YButton(panel, YString("RandomValues"),
                                     MakeTextPainter(YString("Random values"), TextLayout::SingleLineCentered));
    randomValues->SetHelpText(YString("<name><img icon=randomize> Random values</name> button generates a random "
                                      "sequence of values, but keeps the shape of each step."));
    randomValues->ClickEvent.Connect(this, &YStepSequence::OnRandomValues);
    auto* randomShapes = new YButton(panel, YString("RandomShapes"),
                                     MakeTextPainter(YString("Random shapes"), TextLayout::SingleLineCentered));
    randomShapes->SetHelpText(YString("<name><img icon=randomize> Random shapes</name> button generates a random "
                                      "sequence of shapes, but keeps the value of each step."));
    randomShapes->ClickEvent.Connect(this, &YStepSequence::OnRandomShapes);
    grid->AddControl(randomValues);
    grid->AddControl(randomShapes);
}

// Must run after a change of the count, the base or the quantisation. It touches neither the
// values nor the generator.
void YStepSequence::Update()
{
    const int32_t count = *countVariable;
    // The editor lets go of the grid while it is rebuilt and gets it back afterwards; the left
    // grid is treated the same way.
    graphEditor->gridBottom = nullptr;
    stepGrid.BuildSteps(1, count + 1, 1);
    graphEditor->gridBottom = &stepGrid;
    graphEditor->gridLeft = nullptr;
    const bool fromZero = generator != nullptr && generator->StepBaseLowest;
    graphEditor->rangeMinY = fromZero ? 0 : -1;
    const double gridStart = fromZero ? 0 : -100;
    // A base set by the caller survives every update: resetting a step must give the caller's
    // level, not 0, which may lie outside its range.
    graph.baseValue = baseLevel;
    graph.levels = quantValue.GetValue();
    // With 5 levels the lines lie at 0, 0.25, 0.5, 0.75 and 1, labelled 0 to 4. Fewer than 2
    // levels mean no quantisation and would make the divisor 0, so the percent grid takes over.
    if (graph.levels >= 2) {
        ScopedLock hold(levelGrid.GetLock());
        levelGrid.Clear();
        for (int32_t i = 0; i < graph.levels; ++i)
            levelGrid.AddLine(double(i) / (graph.levels - 1),
                              MakeTextPainter(YString::FromInteger(i), TextLayout::Left));
        graphEditor->gridLeft = &levelGrid;
    } else {
        percentGrid.BuildGraphGrid(gridStart, 100, 20);
        graphEditor->gridLeft = &percentGrid;
    }
    graphEditor->Invalidate();
}

// The base is kept in baseLevel, from which Update copies it to the graph; a value written to
// graph.baseValue alone would last until the next Update. Values already in the array are not
// moved into the new range.
void YStepSequence::SetValueRange(double minValue, double maxValue, double baseValue)
{
    graph.minValue = minValue;
    graph.maxValue = maxValue;
    baseLevel = baseValue;
    Update();
}

// Expects the new values to be in place already. The generator is rebuilt before its indexed
// events fire for the steps below the count, so their handlers meet the new state; the window's
// own change event follows once. Without a generator, that event and the repaint are all that
// happens.
void YStepSequence::Apply()
{
    if (generator != nullptr) {
        generator->ApplySettings();
        generator->Rebuild();
        for (int32_t i = 0; i < *countVariable; ++i) {
            EnvelopeChangeArgs args;
            args.pointIndex = i;
            generator->IndexedEvents[0].ExecuteImmediately(args);
            EnvelopeChangeArgs typeArgs;
            typeArgs.pointIndex = i;
            generator->IndexedEvents[1].ExecuteImmediately(typeArgs);
        }
    }
    ExecuteOnChange();
    graphEditor->Invalidate();
}

void YStepSequence::RandomValues()
{
    const int32_t q = quantValue.GetValue();
    for (int32_t i = 0; i < *countVariable; ++i) {
        const double r = DrawUnit();
        // Unquantised, r = 0.6 gives -1 + 1.2 = 0.2. With q = 5 the levels are -1, -0.5, 0, 0.5
        // and 1: r = 0.6 gives lrint(2.4) = 2, then 2 · 2 / 4 - 1 = 0. Through the rounding, the
        // two outer levels come up half as often as the inner ones.
        if (q < 2)
            valueArray[i] = static_cast<float>(-1 + 2 * r);
        else
            valueArray[i] = static_cast<float>(2.0 * double(std::lrint(r * (q - 1))) / double(q - 1)) - 1.0f;
    }
    Apply();
}

void YStepSequence::RandomShapes()
{
    if (generator == nullptr)
        return;
    // The remainder keeps the type below StepShapeCount. Types beyond the count stay as they are.
    for (int32_t i = 0; i < *countVariable; ++i)
        generator->Types[i] = int32_t(FrameworkRandom::DrawUInt32() % uint32_t(StepShapeCount));
    Apply();
}

void YStepSequence::RestoreSaved()
{
    std::copy(savedValues, savedValues + 32, valueArray);
    *countVariable = savedCount;
    if (generator != nullptr)
        std::copy(savedTypes, savedTypes + 32, generator->Types);
    // Runs after the count and the types are back, since it loops over the count and rebuilds the
    // generator.
    Apply();
}

// The knob has already written the new count through countValue, so what remains is to refit the
// grid and publish.
void YStepSequence::OnCountChanged(ControlEventArgs&)
{
    Update();
    Apply();
}

void YStepSequence::OnBaseChanged(EventArgument&)
{
    Update();
    Apply();
}

void YStepSequence::OnQuantisationChanged(ControlEventArgs&)
{
    Update();
    graphEditor->Invalidate();
}

void YStepSequence::OnCancel(ControlEventArgs&)
{
    RestoreSaved();
    restoredByCancel = true;
}

// A result of 1 keeps the edits; with any other the steps go back to the saved state. The Cancel
// button has done that in OnCancel already, and the flag prevents a second restore with its
// events. It is cleared first so that an earlier Cancel does not count for this run.
int32_t YStepSequence::ShowModal()
{
    restoredByCancel = false;
    const int32_t result = YControl::ShowModal();
    if (result != 1 && !restoredByCancel)
        RestoreSaved();
    return result;
}

// The button group has already stored the type in graph.currentType. No step changes yet, so a
// repaint is enough.
void YStepSequence::OnTypeButton(ControlEventArgs&)
{
    Invalidate();
}

void YStepSequence::OnRandomValues(ControlEventArgs&)
{
    RandomValues();
}

void YStepSequence::OnRandomShapes(ControlEventArgs&)
{
    RandomShapes();
}

void YStepSequence::OnStepChanged(EnvelopeChangeArgs&)
{
    Apply();
}

void YStepSequence::OnGeneratorRefresh(EventArgument&)
{
    Actualise();
}

bool YStepSequence::SavePreset(YElement& preset, int32_t count, YControl* window, bool quiet, YString& name)
{
    // The base class goes first; when it returns false, nothing is added to the preset.
    if (!YPresetable::SavePreset(preset, count, window, quiet, name))
        return false;
    // All 32 values are stored, but just the first count types. A quantisation of 1 is left out,
    // and LoadPreset assumes 1 when the attribute is missing.
    preset.SetAttribute("Count", YVariant(int32_t(*countVariable)));
    if (quantValue.GetValue() != 1)
        preset.SetAttribute("Quantization", YVariant(int32_t(quantValue.GetValue())));
    YElementIO io{YElementIO::WriteFlag, &preset};
    io.DoubleArray(valueArray, 32, YString("Item"), 0, 0);
    if (generator != nullptr)
        io.IntArray(generator->Types, *countVariable, YString("Types"), 0, 0);
    return true;
}

bool YStepSequence::LoadPreset(YElement& preset, YControl*)
{
    // Everything is read into copies first: an entry that throws leaves the steps as they were.
    double items[32] = {};
    int32_t types[32] = {};
    YElementIO io{0, &preset};
    io.DoubleArray(items, 32, YString("Item"), 0, 0);
    // Clamped before it serves as the length of types: a preset with Count 100 reads 32 entries
    // and stays inside the array.
    const int64_t count = std::clamp<int64_t>(ReadDecimalInteger(preset.GetAttributeText("Count")), MinCount, MaxCount);
    if (generator != nullptr)
        io.IntArray(types, int32_t(count), YString("Types"), 0, 0);
    int64_t quantisation = 1;
    if (preset.FindAttribute("Quantization") != nullptr)
        quantisation =
            std::clamp<int64_t>(ReadDecimalInteger(preset.GetAttributeText("Quantization")), 1, MaxQuantisation);

    *countVariable = int32_t(count);
    // NaN would pass through clamp unchanged, so a value that is not finite becomes 0 first and is
    // then brought into the range, for example to 0.2 when the range starts there.
    for (int32_t i = 0; i < 32; ++i)
        valueArray[i] = std::clamp(std::isfinite(items[i]) ? items[i] : 0.0, graph.minValue, graph.maxValue);
    // Types beyond the count or outside the known shapes become 0, so nothing of the previous
    // sequence is left behind.
    if (generator != nullptr)
        for (int32_t i = 0; i < 32; ++i)
            generator->Types[i] = i < count && types[i] >= 0 && types[i] < StepShapeCount ? types[i] : 0;
    quantValue.Binding.Assign(int32_t(quantisation));
    Apply();
    Update();
    // The count was written directly to the caller's variable, not through the knob, so the knob
    // has to be refreshed.
    if (countKnob != nullptr)
        countKnob->Actualise();
    return true;
}
