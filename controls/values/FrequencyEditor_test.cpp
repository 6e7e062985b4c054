/*
 * Opens a frequency editor in a text entry window and checks both directions of its traffic: the
 * typed text picks a piano key, and a key press or an octave button writes a new frequency back as
 * text. The window's text is the state they share, so a check acts on the editor, runs the event
 * queue and then reads that text. Further tests cover which value ranges get an editor, how its
 * controls are laid out, and in which order the panel and the button borrowing its tuning may be
 * deleted.
 */
#include "controls/values/FrequencyEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "controls/YLayout.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YLabel.h"
#include "controls/standard/YPiano.h"
#include "controls/standard/YValueButton.h"
#include "controls/values/ValueControlTestHelpers.h"
#include "text/YElement.h"

namespace {

using valuetest::Str;
using valuetest::ValueControlTest;

// Keeps the entry windows that a test builds itself; a window reached through EnterText is opened
// by a value control and is not put in entries.
class FrequencyEditorTest : public ValueControlTest {
protected:
    void TearDown() override
    {
        // The windows must go while the base fixture still stands; left to the member's destructor
        // they would outlive ValueControlTest::TearDown.
        entries.clear();
        ValueControlTest::TearDown();
    }
    // An entry window holding the text, with a frequency editor, as a text entry opens it.
    TestValueEntryWindow& OpenEditor(const char* text)
    {
        entries.push_back(NewEntryWindow(text));
        // No pointer is kept, because the panel becomes a child of the window's panel, which
        // deletes it. EditorOf finds it again by its id.
        new YFrequencyEditorPanel(*entries.back());
        return *entries.back();
    }
    static YFrequencyEditorPanel* EditorOf(TestValueEntryWindow& entry)
    {
        // Null when nothing has that id or the control is of another type, which is also how a
        // test sees that a window got no editor.
        return dynamic_cast<YFrequencyEditorPanel*>(entry.panel->FindById(YString("NoteToFrequency")));
    }
    // What a click on a key does: the piano takes the key and posts its selection event.
    void PressKey(YFrequencyEditorPanel& editor, int32_t key)
    {
        YPiano& piano = *editor.GetPiano();
        // The event below carries only its sender, so the key has to be in the piano before the
        // event is posted.
        piano.SetCurrentKey(Int32Request::Value(key), EnsureVisible::No);
        ControlEventArgs args;
        args.sender = &piano;
        piano.OnChangeEvent.Post(&GetGlobalEventDispatcher(), args);
        // Post only queues the event; its effect on the entry text can be read once Pump has
        // delivered it.
        Pump();
    }
    // The octave button with the face text, clicked.
    void ClickOctave(TestValueEntryWindow& entry, const char* face)
    {
        YControl& extension = *entry.panel;
        // Looks at direct children only, and the first button whose face matches exactly is the
        // one clicked.
        for (int32_t i = 0; i < extension.GetChildren().GetCount(); ++i) {
            auto* button = dynamic_cast<YButton*>(extension.GetChildren()[i]);
            if (button != nullptr && Str(button->ContentHandle().GetText()) == face) {
                button->Click(YPoint{0, 0});
                Pump();
                return;
            }
        }
        // ADD_FAILURE is not fatal, so the calling test carries on with its next check.
        ADD_FAILURE() << "no button " << face;
    }
    // A value control on the descriptor whose text entry was opened.
    TestValueEntryWindow* EnterText(YValueDescriptor* value)
    {
        NewControl(value)->EnterValueByText(ValueEnd::Value);
        return TestValueEntryWindow::Last();
    }

    // Held by pointer, so a reference returned by OpenEditor stays valid when the vector grows.
    std::vector<std::unique_ptr<TestValueEntryWindow>> entries;
};

TEST_F(FrequencyEditorTest, ThePianoOpensOnTheKeyOfTheTypedFrequency)
{
    struct Case {
        const char* text;
        int32_t key;
    };
    // The nearest key is wanted, not the one below: 261.6 gives 12 log2(261.6 / 440) + 69 = 59.998
    // and must select 60.
    const Case cases[] = {
        {"1 kHz", 83},   // 12 log2(1000 / 440) + 69 = 83.2
        {"1 KHZ", 83},   // the unit in any case
        {"440", 69},     //
        {"880,0", 81},   // ',' is the decimal point
        {"261.6", 60},   // middle C
        {"", 0},         // no number
        {"Hz", 0},       //
        {"0.5", 0},      // below 1 Hz
        {"-440", 0},     //
        {"nan", 0},      // not a number reads as the lower limit
        {"1", 0},        // 36 semitones below key 0, limited
        {"20000", 127},  // above the highest key, limited
        {"inf", 127},    // limited to 20000 first
    };
    for (const Case& c : cases) {
        TestValueEntryWindow& entry = OpenEditor(c.text);
        YFrequencyEditorPanel* editor = EditorOf(entry);
        ASSERT_NE(editor, nullptr) << c.text;
        EXPECT_EQ(editor->GetPiano()->GetCurrentKey(), c.key) << c.text;
        // Delivers whatever opening may have posted; a selection event sent while opening would
        // only now overwrite the typed text.
        Pump();
        EXPECT_EQ(Str(entry.GetText()), c.text) << "opening writes nothing";
    }
}

TEST_F(FrequencyEditorTest, AKeyWritesItsFrequencyAtTheTuning)
{
    struct Case {
        const char* tuning;
        int32_t key;
        const char* written;
    };
    // The texts follow tuning * 2^((key - 69) / 12) with four decimals and no unit: key 60 at 440
    // is 440 * 2^(-9 / 12) = 261.6256.
    const Case cases[] = {
        {"440", 69, "440.0000"}, {"440", 81, "880.0000"},    {"440", 57, "220.0000"}, {"440", 60, "261.6256"},
        {"440", 0, "8.1758"},    {"440", 127, "12543.8540"}, {"432", 69, "432.0000"}, {"432", 81, "864.0000"},
        {"500", 69, "480.0000"},  // the tuning's range limits what the button takes
    };
    for (const Case& c : cases) {
        // The start text equals none of the expected ones, so a press that writes nothing fails
        // its case.
        TestValueEntryWindow& entry = OpenEditor("100 Hz");
        YFrequencyEditorPanel* editor = EditorOf(entry);
        ASSERT_NE(editor, nullptr);
        editor->GetTuning().SetFromText(YString::FromLatin1(c.tuning));
        PressKey(*editor, c.key);
        EXPECT_EQ(Str(entry.GetText()), c.written) << c.tuning << " key " << c.key;
    }
}

TEST_F(FrequencyEditorTest, OctaveButtonsDoubleAndHalveTheTypedFrequency)
{
    // The two lists run in parallel, one expected text for each press, so they need the same
    // length.
    struct Case {
        const char* text;
        std::vector<const char*> presses;
        std::vector<const char*> written;
    };
    const std::vector<Case> cases = {
        // The limit of 20000 applies when the text is read, not to what is written.
        {"15000", {"Octave up", "Octave up"}, {"30000.0000", "40000.0000"}},
        {"440", {"Octave down", "Octave down", "Octave up"}, {"220.0000", "110.0000", "220.0000"}},
        {"1 kHz", {"Octave up"}, {"2000.0000"}},
        {"2,5", {"Octave down"}, {"1.2500"}},
        {"none", {"Octave up"}, {"0.0000"}},  // the lower limit doubled
    };
    for (const Case& c : cases) {
        TestValueEntryWindow& entry = OpenEditor(c.text);
        for (size_t i = 0; i < c.presses.size(); ++i) {
            // Each press starts from the text the previous one left. In the first case 15000
            // becomes 30000; the second press reads that as 20000 and writes 40000.
            ClickOctave(entry, c.presses[i]);
            EXPECT_EQ(Str(entry.GetText()), c.written[i]) << c.text << " press " << i;
        }
    }
}

TEST_F(FrequencyEditorTest, OnlyAudibleRangesGetTheEditor)
{
    struct Case {
        const char* name;
        std::function<YDoubleValue*()> make;
        bool editor;
    };
    // A range qualifies when its max is above 20 and its min below 20000. Lying across one end is
    // enough, as 15000 to 25000 shows.
    auto hertz = [](double min, double max) {
        return [min, max]() -> YDoubleValue* { return new YFrequencyValue(YValueBinding<double>(min), min, max); };
    };
    // The logarithmic kind keeps its limits as powers of ten: 1.30103 stands for 20 Hz and 4.30103
    // for 20000 Hz, so the audible range has to be compared with 10^Min and 10^Max.
    auto logarithmic = [](double min, double max) {
        return [min, max]() -> YDoubleValue* {
            auto* value = new YFrequencyLogValue();
            value->Min = min;
            value->Max = max;
            // Min and Max are plain fields, so the value learns of its new range only through this
            // call.
            value->OnRangeChanged();
            return value;
        };
    };
    auto linear = [](double min, double max) {
        return [min, max]() -> YDoubleValue* {
            auto* value = new YFrequencyLinearValue();
            value->Min = min;
            value->Max = max;
            value->OnRangeChanged();
            return value;
        };
    };
    const Case cases[] = {
        {"10 to 15 Hz", hertz(10, 15), false},
        {"10 to 20 Hz", hertz(10, 20), false},  // max not above 20
        {"15000 to 25000 Hz", hertz(15000, 25000), true},
        {"20000 to 30000 Hz", hertz(20000, 30000), false},  // min not below 20000
        {"the frequency creator", []() -> YDoubleValue* { return new YFrequencyValue(); }, true},
        {"linear 10 to 15 Hz", linear(10, 15), false},
        {"linear creator", []() -> YDoubleValue* { return new YFrequencyLinearValue(); }, true},
        {"log 1.30103 to 4.30103", logarithmic(1.30103, 4.30103), true},
        {"log 0 to 1.2 (1 to 16 Hz)", logarithmic(0, 1.2), false},
        {"log 4.5 to 5 (31.6 to 100 kHz)", logarithmic(4.5, 5), false},
        {"a percent", []() -> YDoubleValue* { return new YPercentValue(); }, false},
    };
    for (const Case& c : cases) {
        TestValueEntryWindow* entry = EnterText(c.make());
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(EditorOf(*entry) != nullptr, c.editor) << c.name;
        // Without an editor the panel must stay empty; the tuning and octave buttons may not
        // appear on their own either.
        EXPECT_EQ(entry->panel->GetChildren().GetCount() > 0, c.editor) << c.name;
        EXPECT_EQ(entry->repaints, c.editor ? 1 : 0) << c.name;
    }
}

TEST_F(FrequencyEditorTest, TheEditorsControlsAndTheTuningValue)
{
    TestValueEntryWindow& entry = OpenEditor("440");
    YFrequencyEditorPanel* editor = EditorOf(entry);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetParent(), entry.panel);
    EXPECT_EQ(editor->Kind(), ControlKind::Empty);
    YPiano* piano = editor->GetPiano();
    EXPECT_EQ(editor->GetClientControl(), piano);
    EXPECT_EQ(Str(piano->GetId()), "Piano");
    // The key follows from the text when the state loads, so a key restored by the piano itself
    // could contradict it.
    EXPECT_FALSE(piano->TestFlag(ControlFlag::enablesavestate));
    EXPECT_NE(piano->Zoomer, nullptr);

    // The tuning: 400..480 Hz, 440 and its default, increments 0.02 and 0.2.
    YFrequencyValue& tuning = editor->GetTuning();
    EXPECT_DOUBLE_EQ(tuning.Min, 400.0);
    EXPECT_DOUBLE_EQ(tuning.Max, 480.0);
    EXPECT_DOUBLE_EQ(tuning.GetValue(), 440.0);
    EXPECT_DOUBLE_EQ(tuning.Default, 440.0);
    EXPECT_DOUBLE_EQ(tuning.Inc, 0.02);
    EXPECT_DOUBLE_EQ(tuning.MaxInc, 0.2);
    tuning.Step(1, 0);
    EXPECT_NEAR(tuning.GetValue(), 440.02, 1e-9);
    // A shift of 20 asks for 0.02 * 2^20, but MaxInc holds the step to 0.2, hence 440.02 + 0.2.
    tuning.Step(1, 20);
    EXPECT_NEAR(tuning.GetValue(), 440.22, 1e-9);

    // Its button beside the label, borrowing the value; then the two octave buttons, in one row.
    auto* button = dynamic_cast<YValueButton*>(entry.panel->FindById(YString("Tuning")));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetValueDescriptor(), &tuning);
    // The tuning belongs to the panel; a button that owned it as well would delete it a second
    // time.
    EXPECT_FALSE(button->OwnsValue());
    EXPECT_EQ(button->GetLayoutRatio().y, 0);
    ASSERT_NE(button->GetCompanion(), nullptr);
    EXPECT_EQ(Str(static_cast<YCaptionedControl*>(button->GetCompanion())->ContentHandle().GetText()), "Tuning");
    ASSERT_EQ(entry.panel->GetLayouts().GetCount(), 2);
    EXPECT_EQ(entry.panel->GetLayouts()[0]->controls.GetCount(), 1);
    EXPECT_EQ(entry.panel->GetLayouts()[0]->controls[0], editor);
    YLayout& row = *entry.panel->GetLayouts()[1];
    ASSERT_EQ(row.controls.GetCount(), 4);
    EXPECT_EQ(row.controls[1], button);
    EXPECT_EQ(Str(static_cast<YButton*>(row.controls[2])->ContentHandle().GetText()), "Octave down");
    EXPECT_EQ(Str(static_cast<YButton*>(row.controls[3])->ContentHandle().GetText()), "Octave up");
}

TEST_F(FrequencyEditorTest, ReloadingTheStateChoosesTheKeyOfTheTextAgain)
{
    TestValueEntryWindow& entry = OpenEditor("440");
    YFrequencyEditorPanel* editor = EditorOf(entry);
    ASSERT_NE(editor, nullptr);
    // The window opened on key 69, so only a fresh look at the new text can lead to 81.
    entry.SetText(YString("880"));
    editor->GetTuning().SetFromText(YString("432"));
    // The element is left empty: the key comes from the text and the tuning, not from anything
    // saved.
    YElement state(YString("state"));
    editor->LoadWindowState(state);
    EXPECT_EQ(editor->GetPiano()->GetCurrentKey(), 81);  // 12 log2(880 / 432) + 69 = 81.3
}

TEST_F(FrequencyEditorTest, ATuningThatIsNotANumberCountsAsTheStandardPitch)
{
    TestValueEntryWindow& entry = OpenEditor("440");
    YFrequencyEditorPanel* editor = EditorOf(entry);
    ASSERT_NE(editor, nullptr);
    // Assign writes to the binding without the parse and range limit of SetFromText, which is how
    // a NaN can get in.
    editor->GetTuning().Binding.Assign(std::numeric_limits<double>::quiet_NaN());
    // Key 83 fits only the standard pitch of 440: a tuning pushed to its limit of 400 or 480 would
    // select 85 or 82.
    EXPECT_EQ(YFrequencyEditorPanel::KeyOfFrequency(1000, editor->GetTuningFrequency()), 83);
    PressKey(*editor, 81);
    EXPECT_EQ(Str(entry.GetText()), "880.0000");
}

TEST_F(FrequencyEditorTest, AnAcceptedKeyBecomesTheValue)
{
    auto* value = new YFrequencyValue();
    TestValueEntryWindow* entry = EnterText(value);
    ASSERT_NE(entry, nullptr);
    YFrequencyEditorPanel* editor = EditorOf(*entry);
    ASSERT_NE(editor, nullptr);
    PressKey(*editor, 81);
    EXPECT_DOUBLE_EQ(value->GetValue(), 20.0);  // the dialog's text only
    // Accept is what carries the text into the descriptor; until then the value keeps its initial
    // 20.
    entry->Accept(entry->GetText());
    EXPECT_DOUBLE_EQ(value->GetValue(), 880.0);
}

TEST_F(FrequencyEditorTest, TheTuningButtonMayGoBeforeOrAfterThePanel)
{
    // The window deletes its children in order: the panel first, its tuning button after it.
    OpenEditor("440");
    entries.clear();
    // Runs what is still queued after the deletion, so an event aimed at a deleted control would
    // show here.
    Pump();
    // The panel alone goes: the button stays, without the tuning it borrowed.
    {
        TestValueEntryWindow& entry = OpenEditor("440");
        auto* button = static_cast<YValueButton*>(entry.panel->FindById(YString("Tuning")));
        delete EditorOf(entry);
        EXPECT_EQ(button->GetValueDescriptor(), nullptr);
        // A refresh without a descriptor has to work and leaves an empty face.
        button->Actualise();
        EXPECT_EQ(Str(button->ContentHandle().GetText()), "");
    }
    // Someone deletes the button first; the panel goes later (ASan sees any use of either).
    TestValueEntryWindow& entry = OpenEditor("440");
    delete entry.panel->FindById(YString("Tuning"));
    EXPECT_EQ(entry.panel->FindById(YString("Tuning")), nullptr);
    // Also deletes the window of the block above, which is still in entries without its editor;
    // the live count must then be 0.
    entries.clear();
    Pump();
    EXPECT_EQ(TestValueEntryWindow::LiveCount(), 0);
}

}  // namespace
