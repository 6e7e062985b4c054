/*
 * Opens the step sequencer window on variables the tests own, edits through those variables or the
 * window's public members, and reads the results back from the same variables. A window is given
 * either the fixture's count and values or a generator's own StepItemCount and Edited.Item, and in
 * both cases edits land there directly. Two tests run the window modally, through the bound tool
 * and through the envelope menu, with a queued callback playing the user. The closing test needs
 * no window and compares icon pixels with the shape tables.
 */
#include "audio/graphs/YStepSequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "audio/generator/ShapeTables.h"
#include "audio/generator/YSignalGenerator.h"
#include "audio/graphs/AudioGraphTools.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "controls/standard/YButton.h"
#include "graphs/editor/YGraphEditor.h"
#include "graphs/envelopegraph/EnvelopeGraph.h"
#include "graphs/tools/EnvelopeGraphMenu.h"
#include "graphs/tools/EnvelopeToolWindows.h"
#include "text/FrameworkRandom.h"
#include "text/YElement.h"

namespace {

// Keeps the step index of each event in arrival order, so a comparison with a whole vector catches
// missing, repeated and misordered steps at once.
struct EventLog : YEventReceiver {
    void OnStep(EnvelopeChangeArgs& args) { steps.push_back(args.pointIndex); }
    void OnType(EnvelopeChangeArgs& args) { types.push_back(args.pointIndex); }
    void OnChange(ControlEventArgs&) { ++changes; }
    std::vector<int32_t> steps;
    std::vector<int32_t> types;
    int32_t changes = 0;
};

// The count and values live in the fixture because a window keeps pointing at them. The windows
// are locals of the test bodies and so are destroyed before these members.
class StepSequenceTest : public standardtest::StandardControlTest {
protected:
    void SetUp() override
    {
        StandardControlTest::SetUp();
        BuildShapeTables();
        // Gives the 32 steps distinct values, 0 to 0.31, so a restore that skips or swaps a step
        // shows up.
        for (int32_t i = 0; i < 32; ++i)
            values[i] = 0.01 * i;
    }
    // Even with a generator the steps edited are the fixture's; only the types, the quantisation
    // and the base then come from the generator. Tests that need the generator's own steps build
    // the window themselves.
    std::unique_ptr<YStepSequence> Open(YSignalGenerator* generator = nullptr)
    {
        return std::make_unique<YStepSequence>(window.get(), YString("EnvelopeStepSequencerEditor"),
                                               YString("Step sequencer"), count, values, generator);
    }

    // The step sequencer in front once its modal loop shows it; null before.
    YStepSequence* ShownSequence()
    {
        GuiControl* front = system->FindControl(Display().GetForegroundWindow());
        // The cast gives null when some other window is in front. The Visible check also rejects a
        // sequencer that is built but not yet shown, so callers can simply ask again later.
        auto* sequence = dynamic_cast<YStepSequence*>(front != nullptr ? front->GetControl() : nullptr);
        return sequence != nullptr && sequence->TestFlag(ControlFlag::Visible) ? sequence : nullptr;
    }

    int32_t count = 8;
    double values[32];
};

TEST_F(StepSequenceTest, TheCountIsClampedIntoTwoToThirtyTwoWithTheDefaultAsPassed)
{
    struct Case {
        int32_t passed;
        int32_t kept;
    } cases[] = {{40, 32}, {1, 2}, {-5, 2}, {8, 8}, {32, 32}};
    for (const Case& c : cases) {
        count = c.passed;
        // The count is passed by reference, so the clamp shows in the fixture's variable: 40
        // becomes 32 while the knob's default stays 40. The saved count is taken after the clamp,
        // so a restore cannot bring 40 back.
        auto sequence = Open();
        EXPECT_EQ(count, c.kept) << c.passed;
        EXPECT_EQ(sequence->countValue.Default, c.passed);
        EXPECT_EQ(sequence->savedCount, c.kept);
        EXPECT_EQ(sequence->stepGrid.GetCount(), c.kept + 1) << "a line per step and the closing line";
    }
}

TEST_F(StepSequenceTest, RandomValuesFollowTheQuantisationAndStayInMinusOneToOne)
{
    auto sequence = Open();
    sequence->SetValueRange(0, 10, 5);  // the range does not matter
    // Written behind the window's back; the Update below brings the grids in line with it.
    count = 32;
    // Five levels over -1..1 lie 2 / (5 - 1) = 0.5 apart. Had the range 0..10 been used, they
    // would be 0, 2.5, 5, 7.5 and 10.
    sequence->quantValue.Binding.Assign(5);
    sequence->Update();
    EXPECT_EQ(sequence->levelGrid.GetCount(), 5);
    std::set<double> seen;
    // A fixed state makes the 4 x 32 = 128 draws repeatable. The set comparison then demands that
    // all five levels turn up and nothing else does.
    FrameworkRandom::SetState(12345);
    for (int32_t round = 0; round < 4; ++round) {
        sequence->RandomValues();
        for (int32_t i = 0; i < 32; ++i)
            seen.insert(values[i]);
    }
    EXPECT_EQ(seen, (std::set<double>{-1, -0.5, 0, 0.5, 1}));

    // Unquantised: -1 + 2r as a float, r = u / (2^32 - 1) of the draw's bits 16 to 47.
    sequence->quantValue.Binding.Assign(1);
    FrameworkRandom::SetState(777);
    // Computes the first draw's state from the same seed, so the expected value does not depend on
    // RandomValues.
    const uint64_t next = FrameworkRandom::Step(777);
    sequence->RandomValues();
    const double r = double(uint32_t(next >> 16)) / 4294967295.0;
    // The narrowing to float belongs to the expected result: the comparison is exact, and the
    // unrounded double would generally differ.
    EXPECT_EQ(values[0], double(float(-1 + 2 * r)));
}

TEST_F(StepSequenceTest, TypeButtonsSelectAndClearThePaintedType)
{
    YSignalGenerator generator;
    auto sequence = Open(&generator);
    ASSERT_NE(sequence->typeButtons[36], nullptr);
    EXPECT_EQ(sequence->typeButtons[5]->GetId(), YString("Type5"));
    sequence->typeButtons[5]->Click(YPoint{0, 0});
    EXPECT_EQ(sequence->graph.currentType, 5);
    sequence->typeButtons[9]->Click(YPoint{0, 0});
    EXPECT_EQ(sequence->graph.currentType, 9);
    sequence->typeButtons[9]->Click(YPoint{0, 0});
    EXPECT_EQ(sequence->graph.currentType, -1) << "the selected button pressed again clears the selection";
    // With no type selected, giving a step a value must leave its type alone, here at 0.
    sequence->graph.SetStepValue(3, 0.5);
    EXPECT_EQ(generator.Types[3], 0);
    // Without a generator there is no type panel and no random shapes.
    auto plain = Open();
    EXPECT_EQ(plain->typeButtons[0], nullptr);
    EXPECT_EQ(plain->quantKnob, nullptr);
}

TEST_F(StepSequenceTest, CancelRestoresValuesCountAndTypesButNotQuantisationOrBase)
{
    YSignalGenerator generator;
    generator.Types[1] = 4;
    count = 6;
    auto sequence = Open(&generator);
    const std::vector<double> before(values, values + 32);
    // These edits go past the saved count of 6 on purpose: step 25 and type 10 must come back too,
    // so the restore has to cover all 32 entries and not just the steps in use.
    count = 20;
    values[2] = 0.75;
    values[25] = -0.5;
    generator.Types[1] = 30;
    generator.Types[10] = 2;
    sequence->quantValue.Binding.Assign(7);
    // Inverted instead of set to a constant, so the value differs from the one at construction
    // whatever the default is.
    generator.StepBaseLowest = !generator.StepBaseLowest;
    const bool base = generator.StepBaseLowest;
    sequence->RestoreSaved();
    EXPECT_EQ(count, 6);
    EXPECT_EQ(std::vector<double>(values, values + 32), before);
    EXPECT_EQ(generator.Types[1], 4);
    EXPECT_EQ(generator.Types[10], 0);
    EXPECT_EQ(generator.StepQuantization, 7);
    EXPECT_EQ(generator.StepBaseLowest, base);
}

TEST_F(StepSequenceTest, ApplyingFiresBothStepEventsForEveryStepAndTheWindowsChange)
{
    YSignalGenerator generator;
    generator.StepItemCount = 3;
    // A second window stays open on the same generator. The log below still expects each step
    // once, so this window's reaction to the events must not fire them again.
    auto sequence = Open(&generator);  // on the generator's own steps below
    EventLog log;
    auto generatorSequence = std::make_unique<YStepSequence>(window.get(), YString("SignalGenerator_StepSequencer"),
                                                             YString("Step sequencer"), generator.StepItemCount,
                                                             generator.Edited.Item, &generator);
    // Connected after both windows are built, which keeps anything fired during construction out
    // of the log.
    generator.IndexedEvents[0].Connect(&log, &EventLog::OnStep);
    generator.IndexedEvents[1].Connect(&log, &EventLog::OnType);
    generatorSequence->OnChangeEvent.Connect(&log, &EventLog::OnChange);
    // Changes only the edited settings; Apply has to carry the value over into Working, as the
    // last check shows.
    generator.Edited.Item[1] = 0.25;
    generatorSequence->Apply();
    EXPECT_EQ(log.steps, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(log.types, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(log.changes, 1);
    EXPECT_EQ(generator.Working.Item[1], 0.25) << "the edits are applied to the generator";
}

TEST_F(StepSequenceTest, PresetsWriteQuantisationOnlyWhenSetAndTypesOnlyWhenNotFlat)
{
    YSignalGenerator generator;
    generator.StepItemCount = 6;
    generator.Types[2] = 12;
    generator.Types[7] = 3;  // beyond the count: not written
    auto sequence = std::make_unique<YStepSequence>(window.get(), YString("SignalGenerator_StepSequencer"),
                                                    YString("Step sequencer"), generator.StepItemCount,
                                                    generator.Edited.Item, &generator);
    YString name;
    YElement plain;
    ASSERT_TRUE(sequence->SavePreset(plain, 0, nullptr, true, name));
    EXPECT_EQ(plain.GetAttributeText("Count"), YString("6"));
    EXPECT_EQ(plain.FindAttribute("Quantization"), nullptr);
    EXPECT_NE(plain.FindAttribute("Item31"), nullptr) << "all 32 values";
    EXPECT_EQ(plain.GetAttributeText("Types2"), YString("12"));
    EXPECT_EQ(plain.FindAttribute("Types0"), nullptr);
    // Values are saved for all 32 steps but types only below the count, so type 3 at step 7 is
    // dropped with a count of 6.
    EXPECT_EQ(plain.FindAttribute("Types7"), nullptr);
    sequence->quantValue.Binding.Assign(5);
    YElement quantised;
    sequence->SavePreset(quantised, 0, nullptr, true, name);
    EXPECT_EQ(quantised.GetAttributeText("Quantization"), YString("5"));

    // Loading the first: quantisation 1 again, step 5 flat.
    generator.Types[5] = 9;
    // An attribute left out when saving stands for its default, not for "keep the current value".
    // The quantisation therefore goes from 5 back to 1, and type 9 at step 5 back to 0.
    ASSERT_TRUE(sequence->LoadPreset(plain, nullptr));
    EXPECT_EQ(generator.StepQuantization, 1);
    EXPECT_EQ(generator.Types[5], 0);
    EXPECT_EQ(generator.Types[2], 12);
}

TEST_F(StepSequenceTest, LoadedValuesAreFiniteAndInRangeAndTypesIndexTheTables)
{
    YSignalGenerator generator;
    auto sequence = std::make_unique<YStepSequence>(window.get(), YString("SignalGenerator_StepSequencer"),
                                                    YString("Step sequencer"), generator.StepItemCount,
                                                    generator.Edited.Item, &generator);
    YElement preset;
    preset.SetAttribute("Count", YVariant(YString("40")));
    // A decimal comma is read like a point.
    preset.SetAttribute("Item0", YVariant(YString("0,5")));
    preset.SetAttribute("Item3", YVariant(YString("nan")));
    preset.SetAttribute("Item4", YVariant(YString("5")));
    // The finite check comes before the clamp: minus infinity gives 0, where clamping first would
    // give -1.
    preset.SetAttribute("Item5", YVariant(YString("-inf")));
    preset.SetAttribute("Types1", YVariant(YString("36")));
    // A type out of range becomes 0 and is not pulled to the nearest valid one, so 99 does not
    // turn into 36.
    preset.SetAttribute("Types2", YVariant(YString("99")));
    preset.SetAttribute("Types3", YVariant(YString("-1")));
    ASSERT_TRUE(sequence->LoadPreset(preset, nullptr));
    EXPECT_EQ(generator.StepItemCount, 32);
    EXPECT_EQ(generator.Edited.Item[0], 0.5);
    EXPECT_EQ(generator.Edited.Item[3], 0);
    EXPECT_EQ(generator.Edited.Item[4], 1);
    EXPECT_EQ(generator.Edited.Item[5], 0);
    EXPECT_EQ(generator.Types[1], 36);
    EXPECT_EQ(generator.Types[2], 0);
    EXPECT_EQ(generator.Types[3], 0);
    preset.SetAttribute("Count", YVariant(YString("1")));
    sequence->LoadPreset(preset, nullptr);
    EXPECT_EQ(generator.StepItemCount, 2);

    // Without a generator the values clamp into the caller's range.
    count = 4;
    auto plain = Open();
    plain->SetValueRange(0.25, 0.75, 0.5);
    preset.SetAttribute("Item4", YVariant(YString("-3")));
    // The preset's count is now 1, which loads as 2, yet steps 3 and 4 are still read: values
    // beyond the count are loaded as well.
    plain->LoadPreset(preset, nullptr);
    EXPECT_EQ(values[0], 0.5);
    EXPECT_EQ(values[3], 0.25) << "not a number reads 0, then clamps";
    EXPECT_EQ(values[4], 0.25);
}

TEST_F(StepSequenceTest, TheBoundToolRunsTheSequencerModallyOnTheCallersSteps)
{
    // The binding is made outside the fixture, so the test empties it again at its end.
    BindAudioGraphTools();
    struct Case {
        int32_t button;  // the index among the window's dialog buttons: 0 OK, 1 Cancel; -1 Escape's end
        int32_t result;
    } cases[] = {{0, ToolWindowOk}, {1, ToolWindowCancel}, {-1, ToolWindowCancel}};
    for (const Case& c : cases) {
        count = 40;
        for (int32_t i = 0; i < 32; ++i)
            values[i] = 0.5;
        // The answer waits for the modal loop: the window exists and is visible there.
        std::function<void()> answer = [&] {
            YStepSequence* sequence = ShownSequence();
            if (sequence == nullptr) {
                RunSoon(answer);
                return;
            }
            EXPECT_EQ(sequence->GetId(), YString("EnvelopeStepSequencerEditor"));
            EXPECT_EQ(sequence->graph.baseValue, 0.25);
            // Writes the base value 0.25 over the 0.5 in the caller's array at once, so what is
            // left after closing tells OK from the two ends that restore.
            sequence->graph.ResetStep(*sequence->graphEditor, 1);
            if (c.button < 0) {
                sequence->Dismiss();  // Escape or the title bar's close: no Cancel button
                return;
            }
            std::vector<YButton*> buttons = standardtest::ButtonsOf(*sequence);
            ASSERT_GE(buttons.size(), 2u);
            buttons[c.button]->Click(YPoint{0, 0});
        };
        RunSoon(answer);
        EXPECT_EQ(RunStepSequencer(window.get(), nullptr, count, values, 0, 1, 0.25), c.result);
        // Holds for Cancel and Escape too, because the count they put back is the clamped 32, not
        // the 40 passed in.
        EXPECT_EQ(count, 32);
        EXPECT_EQ(values[1], c.result == ToolWindowOk ? 0.25 : 0.5);
    }
    BindEnvelopeToolWindows({});
}

TEST_F(StepSequenceTest, TheMenusStepSequencerStartsAtTheFillLevelAndOkTurnsTheStepsIntoStairs)
{
    BindAudioGraphTools();
    auto* editor = new YGraphEditor(window.get(), YString("graph"));
    EnvelopeGraph graph;
    editor->AddGraph(&graph, GraphRange::Take);
    YEnvelope& envelope = *graph.GetEnvelope();
    // The end values differ from the fill level, so points at 0.25 afterwards can only come from
    // the sequencer's steps.
    envelope.Reset(0.2, 0.8);  // both ends FixedX
    envelope.FillLevel = 0.25;
    {
        YEnvelopeGraphMenu menu(*editor, graph, YPoint{0, 0}, {}, true);
        int32_t shownCount = 0;
        double shownValue = 0;
        std::function<void()> answer = [&] {
            YStepSequence* sequence = ShownSequence();
            if (sequence == nullptr) {
                RunSoon(answer);
                return;
            }
            // Copied out while the window is open and checked once the handler has returned. Step
            // 7 is the last of the 8, so its value shows that the fill level reached the end.
            shownCount = sequence->countValue.GetValue();
            shownValue = graph.steps[7];
            graph.steps[2] = 0.75;
            std::vector<YButton*> buttons = standardtest::ButtonsOf(*sequence);
            ASSERT_GE(buttons.size(), 1u);
            buttons[0]->Click(YPoint{0, 0});  // OK
        };
        RunSoon(answer);
        ASSERT_NE(menu.stepSequencerButton, nullptr);
        ControlEventArgs args;
        args.sender = menu.stepSequencerButton;
        // Runs the button's handler in place and returns after the modal window has closed, which
        // is why the callback has to be queued first.
        menu.stepSequencerButton->ClickEvent.ExecuteImmediately(args);
        EXPECT_EQ(shownCount, 8);
        EXPECT_EQ(shownValue, 0.25);
    }
    // Eight steps need nine points, one at the start of each step and one to close the last. Step
    // 2 starts at 2 / 8 = 0.25 and carries the 0.75 set above; only the two end points keep
    // FixedX.
    ASSERT_EQ(envelope.GetPointCount(), 9);
    for (int32_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const EnvelopePoint& p = envelope.GetPoint(i);
        EXPECT_DOUBLE_EQ(p.x, i / 8.0);
        EXPECT_EQ(p.y, i == 2 ? 0.75 : 0.25);
        EXPECT_EQ(p.Type, EnvelopeStairs);
        EXPECT_EQ(p.Has(EnvelopePoint::FixedX), i == 0 || i == 8);
    }
    BindEnvelopeToolWindows({});
}

}  // namespace

namespace {

TEST(StepTypeIcons, ColumnsFillFromTheShapeDownInTheContrastColour)
{
    // There is no fixture here to build the tables.
    BuildShapeTables();
    for (int32_t type = 0; type < StepShapeCount; ++type) {
        YBitmap icon;
        DrawStepTypeIcon(icon, type, 0xFF2060A0);
        ASSERT_EQ(icon.width, 32);
        ASSERT_EQ(icon.height, 32);
        // The outer columns are left out because each check also reads the neighbours on both
        // sides.
        for (int32_t j = 1; j < 31; ++j) {
            const float s = 31.0f * StepShapeTables[type][32 * j];
            // Rows count downwards, so a height of 1 maps to row 0 and a height of 0 to row 31;
            // 0.5 gives 15.5, cut to 15, hence row 16. The bottom row is therefore filled for any
            // height.
            const int32_t r = 31 - int32_t(std::trunc(s));
            EXPECT_NE(ColorAlpha(icon.At(j, 31)), 0) << type << " column " << j;
            // Two rows above the filled part and the outline next to it stay transparent.
            const int32_t top = std::min({r, 31 - int32_t(std::trunc(31.0f * StepShapeTables[type][32 * (j - 1)])),
                                          31 - int32_t(std::trunc(31.0f * StepShapeTables[type][32 * (j + 1)]))});
            // The outline joins neighbouring columns, so the highest of the three rows counts:
            // rows 16, 10 and 20 give 10, and row 7 must be transparent. Below 3 there is no such
            // row in the icon.
            if (top >= 3) {
                EXPECT_EQ(ColorAlpha(icon.At(j, top - 3)), 0) << type << " column " << j;
            }
        }
    }
}

}  // namespace
