/*
 * Tests the advanced settings window against a live generator, with the editor and message pumping
 * supplied by the base fixture. The tests set generator fields, build the window with Open, find
 * its controls by id and drive them by wheel, press or a directly executed event. Results are read
 * in three places: the generator's Edited values, its Working values or Wave once applied and
 * rebuilt, and the events counted by receivers such as log. Fields that shape construction must be
 * set before Open, and events the window posts are counted only after Pump.
 */
#include "audio/editor/AdvancedSettingsWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio/YSampleBuffer.h"
#include "audio/editor/ToolWindowTestHelpers.h"
#include "controls/YControlAttachment.h"
#include "controls/layouts/YGridLayout.h"
#include "controls/standard/YCheckBox.h"
#include "controls/values/YEnableItem.h"
#include "controls/values/YValueControl.h"
#include "graphs/envelopegraph/EnvelopeEditor.h"
#include "text/YElement.h"

namespace {

class AdvancedSettingsWindowTest : public tooltest::ToolWindowTest {
protected:
    // Destroys the window before the base fixture's teardown runs, because the window holds a
    // pointer to the generator, which must outlive it.
    void TearDown() override
    {
        advanced.reset();
        ToolWindowTest::TearDown();
    }
    // Builds a window over the generator's present state. The log is connected only after
    // construction, so events run while building are not counted. Reopening invalidates references
    // to the earlier window and its controls; tests that reopen reset the pointer first, as the
    // assignment alone would build the new window while the old one still exists.
    AdvancedSettingsWindow& Open()
    {
        advanced = std::make_unique<AdvancedSettingsWindow>(*generator, *editor);
        advanced->OnChangeEvent.Connect(&log, &tooltest::EventLog::OnChange);
        return *advanced;
    }
    // A missing id records a failure but does not stop the test. The window itself is then
    // returned, so the caller still has a valid reference.
    YControl& Find(const char* id)
    {
        YControl* found = advanced->FindById(YString::FromLatin1(id));
        EXPECT_NE(found, nullptr) << id;
        return found != nullptr ? *found : *advanced;
    }
    // The reference cast throws std::bad_cast when the control found is not a value control, which
    // ends the test instead of giving a null pointer.
    YValueControl& Knob(const char* id) { return dynamic_cast<YValueControl&>(Find(id)); }
    // Searches the control's attachments in order and returns the first with this id, or null when
    // none has it.
    YControlAttachment* Item(YControl& control, const char* id)
    {
        for (int32_t i = 0; i < control.GetControlAttachments().GetCount(); ++i)
            if (control.GetControlAttachments()[i]->id.ToUTF8StdString() == id)
                return control.GetControlAttachments()[i];
        return nullptr;
    }
    // What a caption switch does when pressed: the new state, then its press event.
    static void Press(YControlAttachment& item, bool on)
    {
        // The state is stored before the event runs, so handlers that apply the settings find the
        // new value already in place.
        item.toggle.Set(on);
        EventArgument args;
        args.sender = &item;
        args.extra = on ? 1 : 0;
        item.pressEvent.ExecuteImmediately(args);
    }
    // A sample of one period of a sine, 512 frames.
    static void MakeSample(YSampleBuffer& sample)
    {
        sample.Configure(1, 48000.0, 512, false);
        // Frame 128 is the peak, sin(pi / 2) = 1. Frame 512 would equal frame 0 and is left out,
        // so the period repeats without a doubled frame.
        for (int32_t i = 0; i < 512; ++i)
            sample.GetChannel(0)[i] = float(std::sin(2 * M_PI * i / 512));
    }

    std::unique_ptr<AdvancedSettingsWindow> advanced;
    // Lives as long as the fixture, so its counts run on when a test opens a second window.
    tooltest::EventLog log;
};

TEST_F(AdvancedSettingsWindowTest, IsATopLevelWindowOfTheEditor)
{
    AdvancedSettingsWindow& window = Open();
    EXPECT_EQ(window.GetId().ToUTF8StdString(), "SignalGenerator_AdvancedSettings");
    EXPECT_EQ(window.GetCaption().ToUTF8StdString(), "Advanced settings");
    // A window that is its own GetWindow is top-level, not a child inside the editor.
    EXPECT_EQ(window.GetWindow(), &window);
    EXPECT_EQ(window.GetMinClientSize().x, 300);
    EXPECT_FALSE(window.TestFlag(ControlFlag::savesubcontrolstate));
    EXPECT_EQ(window.presets.typeName.ToUTF8StdString(), "YOscillator_AdvancedSettings");
    const std::vector<YButton*> row = standardtest::ButtonsOf(window);
    // The Close button is recognised by its modal value of 1, not by its caption.
    EXPECT_TRUE(std::any_of(row.begin(), row.end(), [](YButton* b) { return b->ModalValue == 1; })) << "Close";
    for (const char* id : {"Settings", "CustomSample", "Shape", "Harmonics", "PostProcessing", "Transformations"})
        EXPECT_FALSE(Find(id).GetHelpText().IsEmpty()) << id;
}

TEST_F(AdvancedSettingsWindowTest, DepthAndClearAreUsableExactlyWithACustomSample)
{
    AdvancedSettingsWindow& window = Open();
    ASSERT_EQ(window.customSampleControls.GetCount(), 2);
    EXPECT_EQ(window.customSampleControls[0], &Find("Depth"));
    EXPECT_EQ(window.customSampleControls[1], &Find("Clear"));
    EXPECT_FALSE(Find("Depth").TestFlag(ControlFlag::Enabled));
    EXPECT_FALSE(Find("Clear").TestFlag(ControlFlag::Enabled));
    EXPECT_TRUE(Find("Load").TestFlag(ControlFlag::Enabled));

    YSampleBuffer sample;
    MakeSample(sample);
    window.UseCustomSample(sample);
    EXPECT_TRUE(generator->CustomSampleLoaded);
    EXPECT_TRUE(Find("Depth").TestFlag(ControlFlag::Enabled));
    EXPECT_TRUE(Find("Clear").TestFlag(ControlFlag::Enabled));
    EXPECT_EQ(log.changes, 0) << "the change event is posted, not run";
    // Runs the posted event; the count goes from 0 to 1 here and not inside UseCustomSample.
    Pump();
    EXPECT_EQ(log.changes, 1);

    ControlEventArgs click;
    window.OnClearSample(click);
    EXPECT_FALSE(generator->CustomSampleLoaded);
    EXPECT_FALSE(Find("Depth").TestFlag(ControlFlag::Enabled));
    EXPECT_FALSE(Find("Clear").TestFlag(ControlFlag::Enabled));
    Pump();
    EXPECT_EQ(log.changes, 2);

    // A window built over a generator that already holds a sample starts with both usable.
    window.UseCustomSample(sample);
    // Delivers the event posted by the second load while the window that posted it still exists.
    Pump();
    advanced.reset();
    Open();
    EXPECT_TRUE(Find("Depth").TestFlag(ControlFlag::Enabled));
}

TEST_F(AdvancedSettingsWindowTest, AnEmptySampleIsShownAsAnErrorAndChangesNothing)
{
    AdvancedSettingsWindow& window = Open();
    YSampleBuffer empty;
    EXPECT_THROW(window.UseCustomSample(empty), YException);
    EXPECT_FALSE(generator->CustomSampleLoaded);
    // Without this the zero below would prove little, since a posted event would still be waiting.
    Pump();
    EXPECT_EQ(log.changes, 0);
}

TEST_F(AdvancedSettingsWindowTest, ACancelledFileDialogChangesAndPostsNothing)
{
    AdvancedSettingsWindow& window = Open();
    window.ShowWindow();
    Pump();
    bool sawDialog = false;
    // Queued before the click because it has to run while OnLoadSample has the dialog open. The
    // sawDialog flag keeps the test from passing when no dialog appeared at all.
    RunSoon([&] {
        YControl* dialog = window.FindOpenDialog();
        sawDialog = dialog != nullptr;
        if (dialog != nullptr)
            dialog->Dismiss();
    });
    ControlEventArgs click;
    window.OnLoadSample(click);
    Pump();
    EXPECT_TRUE(sawDialog);
    EXPECT_FALSE(generator->CustomSampleLoaded);
    EXPECT_EQ(log.changes, 0);
}

TEST_F(AdvancedSettingsWindowTest, BoundValuesOutsideTheKnobRangesAreClampedInTheGenerator)
{
    // Set before Open because the clamping happens while the window is built. Each value goes to
    // the nearer end of its knob's range: 12 becomes 10, -3 becomes -1, 4 becomes 1 and -2 becomes
    // -1.
    generator->Edited.PostScale = 12;
    generator->Edited.Phase = -3;
    generator->Edited.Harmonic[1] = 4;
    generator->Fundamental = -2;
    Open();
    EXPECT_EQ(generator->Edited.PostScale, 10);
    EXPECT_EQ(generator->Edited.Phase, -1);
    EXPECT_EQ(generator->Edited.Harmonic[1], 1);
    EXPECT_EQ(generator->Fundamental, -1);
}

TEST_F(AdvancedSettingsWindowTest, TheSettingsGridShowsPositionOnlyWithAHighlightPosition)
{
    // Zero already counts as a highlight position; a negative value means none. Without
    // "Position", "Interpolate10" moves up to the second place of the second row; with it,
    // "Interpolate10" starts a third row.
    struct Case {
        double highlight;
        std::vector<const char*> order;  // the switches in grid order, two a row
    } cases[] = {
        {-1, {"Normalize", "Invert", "Crossfading", "Interpolate10"}},
        {0, {"Normalize", "Invert", "Crossfading", "Position", "Interpolate10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.highlight);
        generator->HighlightPosition = c.highlight;
        advanced.reset();
        Open();
        YControl& settings = Find("Settings");
        ASSERT_EQ(settings.GetLayouts().GetCount(), 1);
        auto* grid = dynamic_cast<YGridLayout*>(settings.GetLayouts()[0]);
        ASSERT_NE(grid, nullptr);
        std::vector<std::string> ids;
        // The children's order stands for the grid order, and children that are not check boxes
        // are skipped.
        for (int32_t i = 0; i < settings.GetChildren().GetCount(); ++i)
            if (dynamic_cast<YCheckBox*>(settings.GetChildren()[i]) != nullptr)
                ids.push_back(settings.GetChildren()[i]->GetId().ToUTF8StdString());
        // Must stop the test on a mismatch, since the loop below indexes c.order by the number of
        // ids found.
        ASSERT_EQ(ids.size(), c.order.size());
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(ids[i], c.order[i]);
        EXPECT_EQ(advanced->FindById(YString("Position")) != nullptr, c.highlight >= 0);
    }
}

TEST_F(AdvancedSettingsWindowTest, SwitchesWriteTheGeneratorAndRebuild)
{
    Open();
    auto& invert = dynamic_cast<YCheckBox&>(Find("Invert"));
    // The check box works on the generator's own flag, seen as an int8_t, and not on a copy.
    EXPECT_EQ(invert.GetStateStorage(), reinterpret_cast<const int8_t*>(&generator->Invert));
    int32_t invertEvents = 0;
    struct Counter : YEventReceiver {
        int32_t* count = nullptr;
        void On(EventArgument&) { ++*count; }
    } counter;
    counter.count = &invertEvents;
    // The array counts from 0 and event numbers from 1, so index 8 is event 9.
    generator->SettingEvents[8].Connect(&counter, &Counter::On);
    const float before = generator->Wave[100];
    // Setting the state changes the bound flag. Applying, rebuilding and forwarding hang on the
    // change event, which is executed by hand below.
    invert.SetState(YBinding<int8_t>(1));
    ControlEventArgs args;
    args.sender = &invert;
    invert.OnChangeEvent.ExecuteImmediately(args);
    EXPECT_TRUE(generator->Invert);
    EXPECT_FLOAT_EQ(generator->Wave[100], -before) << "rebuilt";
    EXPECT_EQ(invertEvents, 1);
}

TEST_F(AdvancedSettingsWindowTest, TransformationsStartCollapsedExactlyWhenBothTransformsAreOff)
{
    struct Case {
        bool shape;
        bool amplitude;
        bool collapsed;
    } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shape << c.amplitude);
        // Both switches are set before Open because the collapsed state is chosen when the window
        // is built.
        generator->TransformEnable = c.shape;
        generator->AmplitudeTransformEnable = c.amplitude;
        advanced.reset();
        Open();
        EXPECT_EQ(Find("Transformations").IsCollapsed(), c.collapsed);
        // The graphs edit the generator's own envelopes directly, and do so whether or not the
        // transforms are on.
        EXPECT_EQ(advanced->shapeTransformEditor->graph.GetEnvelope(), &generator->Transform);
        EXPECT_EQ(advanced->amplitudeTransformEditor->graph.GetEnvelope(), &generator->AmplitudeTransform);
    }
}

TEST_F(AdvancedSettingsWindowTest, HarmonicKnobsRaiseTheirIndexedEventAfterTheValueChanged)
{
    Open();
    struct HarmonicLog : YEventReceiver {
        YSignalGenerator* generator = nullptr;
        std::vector<std::pair<int32_t, double>> levels;  // index, the level when the event ran
        std::vector<std::pair<int32_t, double>> phases;
        // Reads the level inside the handler, which shows whether the value was written before the
        // event ran.
        void OnLevel(EnvelopeChangeArgs& a) { levels.push_back({a.pointIndex, generator->Edited.Harmonic[2]}); }
        void OnPhase(EnvelopeChangeArgs& a) { phases.push_back({a.pointIndex, generator->Edited.HarmonicPhase[2]}); }
    } harmonics;
    harmonics.generator = generator.get();
    generator->IndexedEvents[2].Connect(&harmonics, &HarmonicLog::OnLevel);
    generator->IndexedEvents[3].Connect(&harmonics, &HarmonicLog::OnPhase);

    // Knob id n stands for index n - 1 and harmonic n + 1, so "3" is index 2, harmonic 4.
    Knob("3").WheelValue(400, ValueEnd::Value);
    ASSERT_EQ(harmonics.levels.size(), 1u);
    EXPECT_EQ(harmonics.levels[0].first, 2) << "harmonic 4";
    EXPECT_GT(harmonics.levels[0].second, 0) << "the level had changed when the event ran";
    EXPECT_TRUE(harmonics.phases.empty());
    // No Pump comes before this check: a knob's change is forwarded at once, unlike the posted
    // event after a load.
    EXPECT_EQ(log.changes, 1) << "forwarded to the window's change event";

    Knob("3phase").WheelValue(400, ValueEnd::Value);
    ASSERT_EQ(harmonics.phases.size(), 1u);
    EXPECT_EQ(harmonics.phases[0].first, 2);
    EXPECT_GT(harmonics.phases[0].second, 0);
    EXPECT_EQ(harmonics.levels.size(), 1u);

    Knob("1").WheelValue(400, ValueEnd::Value);
    // The recorded level is still that of Harmonic[2], so only the index says anything about this
    // knob.
    ASSERT_EQ(harmonics.levels.size(), 2u);
    EXPECT_EQ(harmonics.levels[1].first, 0) << "harmonic 2";
}

TEST_F(AdvancedSettingsWindowTest, ShapeKnobsForwardToTheirGeneratorEvents)
{
    Open();
    // Pairs each knob with its event number, from which 1 is taken for the array: "Phase" has
    // event 5, at SettingEvents[4]. "Depth" is disabled here, as no custom sample is held, yet
    // WheelValue is still expected to change it.
    struct Case {
        const char* knob;
        int32_t event;  // 1-based
    } cases[] = {{"Phase", 5},  {"Skew", 6},   {"FullSkew", 7}, {"Halve", 8},
                 {"Depth", 10}, {"Scale", 11}, {"Offset", 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.knob);
        tooltest::EventLog events;
        generator->SettingEvents[c.event - 1].Connect(&events, &tooltest::EventLog::OnPlain);
        // The shared log keeps counting from case to case, so each case compares with the count
        // before its own wheel step.
        const int32_t changes = log.changes;
        Knob(c.knob).WheelValue(40, ValueEnd::Value);
        EXPECT_EQ(events.order.size(), 1u);
        EXPECT_EQ(log.changes, changes + 1);
    }
}

TEST_F(AdvancedSettingsWindowTest, PostProcessingEnableDisablesItsKnobsButNotItsCaptionItems)
{
    generator->Edited.PostEnable = true;
    Open();
    YControl& panel = Find("PostProcessing");
    YControlAttachment* wrap = Item(panel, "Wrap");
    auto* enable = dynamic_cast<YEnableItem*>(Item(panel, "Enable"));
    ASSERT_NE(wrap, nullptr);
    ASSERT_NE(enable, nullptr);
    EXPECT_LT(wrap->orderKey, enable->orderKey) << "Enable sorts after Wrap";
    EXPECT_TRUE(Find("Offset").IsEffectivelyEnabled());

    generator->Edited.PostScale = 0.5;  // makes the post-processing visible in the wave
    // Edited was changed directly, with no control to apply it, so the test applies and rebuilds
    // itself before taking the reference value.
    generator->ApplySettings();
    generator->Rebuild();
    const float scaled = generator->Wave[2048];
    Press(*enable, false);
    EXPECT_FALSE(generator->Edited.PostEnable);
    EXPECT_FALSE(generator->Working.PostEnable) << "applied";
    // With the 0.5 scale gone the value doubles: a scaled 0.3 would return to 0.6.
    EXPECT_FLOAT_EQ(generator->Wave[2048], scaled * 2) << "rebuilt without the scale";
    EXPECT_FALSE(Find("Offset").IsEffectivelyEnabled());
    EXPECT_FALSE(Find("Scale").IsEffectivelyEnabled());
    // The panel keeps its own Enabled flag; only the knobs in it become effectively disabled.
    EXPECT_TRUE(panel.TestFlag(ControlFlag::Enabled));
    // With this flag set the caption items would follow the knobs, and "Enable" could not be
    // pressed to switch the processing on again.
    for (YControlAttachment* item : {wrap, static_cast<YControlAttachment*>(enable)})
        EXPECT_EQ(item->flags & YControlAttachment::EnabledWithSubControls, 0u) << item->id.ToUTF8StdString();

    // "Wrap" still reaches the applied settings while the post-processing is off.
    Press(*wrap, true);
    EXPECT_TRUE(generator->Working.PostWrap);
}

TEST_F(AdvancedSettingsWindowTest, APresetHoldsOnlyTheOperationsAndTheCustomSample)
{
    // The preset of a second generator with every operation changed and a custom sample.
    YSignalGenerator source;
    source.Edited.Phase = 0.25;
    source.Edited.Skew = -0.5;
    source.Edited.Harmonic[0] = 0.5;
    source.Edited.PostEnable = true;
    source.Edited.PostScale = 2;
    source.Fundamental = 0.5;
    source.TransformEnable = true;
    YSampleBuffer sample;
    MakeSample(sample);
    source.SetCustomSample(sample);
    source.Edited.Depth = 0.75;
    YElement preset("Preset");
    YElementIO io{YElementIO::WriteFlag, &preset};
    source.SerializeOperations(io);

    // These four settings are not part of the preset. They get distinct values so that a load
    // overwriting them would show.
    generator->Edited.value = 3;
    generator->Edited.Smoothness = 0.4;
    generator->Edited.EnvelopeDepth = 0.3;
    generator->StepItemCount = 5;
    AdvancedSettingsWindow& window = Open();
    EXPECT_TRUE(window.LoadPreset(preset, nullptr));
    EXPECT_EQ(generator->Edited.Phase, 0.25);
    EXPECT_EQ(generator->Edited.Skew, -0.5);
    EXPECT_EQ(generator->Edited.Harmonic[0], 0.5);
    EXPECT_TRUE(generator->Edited.PostEnable);
    EXPECT_EQ(generator->Edited.PostScale, 2);
    EXPECT_EQ(generator->Fundamental, 0.5);
    EXPECT_TRUE(generator->TransformEnable);
    EXPECT_TRUE(generator->CustomSampleLoaded);
    EXPECT_EQ(generator->Edited.Depth, 0.75);
    EXPECT_TRUE(Find("Depth").TestFlag(ControlFlag::Enabled));
    // Everything else stays.
    EXPECT_EQ(generator->Edited.value, 3);
    EXPECT_EQ(generator->Edited.Smoothness, 0.4);
    EXPECT_EQ(generator->Edited.EnvelopeDepth, 0.3);
    EXPECT_EQ(generator->StepItemCount, 5);
    EXPECT_EQ(generator->Working.Phase, 0.25) << "applied";
    Pump();
    // One event stands for the whole load, however many values it changed.
    EXPECT_EQ(log.changes, 1);

    // A preset without a custom sample clears it.
    YElement plain("Preset");
    EXPECT_TRUE(window.LoadPreset(plain, nullptr));
    EXPECT_FALSE(generator->CustomSampleLoaded);
    EXPECT_FALSE(Find("Depth").TestFlag(ControlFlag::Enabled));
}

TEST_F(AdvancedSettingsWindowTest, ACancelledNameQuestionWritesNothing)
{
    AdvancedSettingsWindow& window = Open();
    generator->Edited.Phase = 0.5;
    YElement preset("Preset");
    YString name;
    // Not quiet, so the name question is asked. Its cancelling must leave the element with neither
    // attributes nor children, not half written.
    EXPECT_FALSE(window.SavePreset(preset, 0, &window, false, name));
    EXPECT_EQ(preset.attributeCount, 0);
    EXPECT_EQ(preset.childCount, 0);

    YElement quiet("Preset");
    // Only the quiet flag and a fresh element differ from the call above: no question is asked,
    // and the operations are stored under "Operations".
    EXPECT_TRUE(window.SavePreset(quiet, 0, &window, true, name));
    ASSERT_NE(quiet.FindSubItem("Operations"), nullptr);
}

}  // namespace
