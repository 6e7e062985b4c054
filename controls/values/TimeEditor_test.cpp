#include "controls/values/TimeEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "controls/YLayout.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YSelector.h"
#include "controls/values/UnitValues.h"
#include "controls/values/ValueControlTestHelpers.h"

namespace {

using valuetest::Str;
using valuetest::ValueControlTest;

class TimeEditorTest : public ValueControlTest {
protected:
    void SetUp() override
    {
        ValueControlTest::SetUp();
        GlobalTempo = 120.0;
    }
    void TearDown() override
    {
        entries.clear();
        GlobalTempo = 120.0;
        ValueControlTest::TearDown();
    }
    // An entry window holding the text, with a time editor, as a text entry opens it.
    TestValueEntryWindow& OpenEditor(const char* text = "1000 ms")
    {
        entries.push_back(NewEntryWindow(text));
        new YTimeEditorPanel(*entries.back());
        return *entries.back();
    }
    static YTimeEditorPanel* EditorOf(TestValueEntryWindow& entry)
    {
        return dynamic_cast<YTimeEditorPanel*>(entry.panel->FindById(YString("NoteToFrequency")));
    }
    // What the user's pick of the named note does: the selector takes it and posts on-change.
    void Pick(YTimeEditorPanel& editor, const char* name)
    {
        const int32_t note = editor.GetNoteLength().Find(YString::FromLatin1(name));
        ASSERT_GE(note, 0) << name;
        editor.GetSelector()->SetSelection(YBinding<int32_t>(note), ChangeNotice::Yes);
        Pump();
    }
    // A click on "Tap" at the clock's time.
    void ClickTap(YTimeEditorPanel& editor, uint32_t at)
    {
        clock.Set(at);
        editor.GetTapButton()->Click(YPoint{0, 0});
        Pump();
    }

    std::vector<std::unique_ptr<TestValueEntryWindow>> entries;
};

TEST_F(TimeEditorTest, TheNoteLengthsAreTripletPlainAndDottedOfEachLength)
{
    const char* const lengths[] = {"1/128", "1/64", "1/32", "1/16", "1/8", "1/4", "1/2",
                                   "1",     "2",    "4",    "8",    "16",  "32"};
    ASSERT_EQ(std::size(lengths) * 3, size_t(NoteLengthCount));
    for (size_t i = 0; i < std::size(lengths); ++i) {
        const std::string plain = lengths[i];
        EXPECT_EQ(NoteLengthNames[3 * i], plain + " T");
        EXPECT_EQ(NoteLengthNames[3 * i + 1], plain);
        EXPECT_EQ(NoteLengthNames[3 * i + 2], plain + " D");
    }
    EXPECT_STREQ(NoteLengthNames[QuarterNote], "1/4");
}

TEST_F(TimeEditorTest, ANoteWritesItsLengthAtTheGlobalTempo)
{
    struct Case {
        double tempo;
        const char* note;
        const char* written;
    };
    const Case cases[] = {
        {120, "1/4", "500.0000"},
        {120, "1/4 T", "333.3333"},
        {120, "1/4 D", "750.0000"},
        {120, "1", "2000.0000"},
        {120, "32", "64000.0000"},
        {120, "1/128", "15.6250"},
        {120, "1/128 T", "10.4167"},
        {120, "32 D", "96000.0000"},
        {120, "32 T", "42666.6667"},
        {120, "1/8", "250.0000"},
        {60, "1/4", "1000.0000"},
        {90, "1/2 D", "2000.0000"},
        {0, "1/4", "1000 ms"},             // no tempo: nothing written
        {-120, "1/4", "1000 ms"},          //
        {std::nan(""), "1/4", "1000 ms"},  //
        {std::numeric_limits<double>::infinity(), "1/4", "1000 ms"},
    };
    for (const Case& c : cases) {
        GlobalTempo = c.tempo;
        TestValueEntryWindow& entry = OpenEditor("1000 ms");
        YTimeEditorPanel* editor = EditorOf(entry);
        ASSERT_NE(editor, nullptr);
        // The quarter note is the selection already: another note first, then back.
        if (std::string(c.note) == "1/4")
            Pick(*editor, "1/2");
        entry.SetText(YString("1000 ms"));
        Pick(*editor, c.note);
        EXPECT_EQ(Str(entry.GetText()), c.written) << c.tempo << " " << c.note;
    }
}

TEST_F(TimeEditorTest, OpeningWritesNothingAndSelectsTheQuarterNote)
{
    TestValueEntryWindow& entry = OpenEditor("250 ms");
    Pump();
    YTimeEditorPanel* editor = EditorOf(entry);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Str(entry.GetText()), "250 ms");
    EXPECT_EQ(editor->GetNoteLength().GetValue(), QuarterNote);
    EXPECT_EQ(editor->GetNoteLength().Default, QuarterNote);
    EXPECT_EQ(editor->GetSelector()->GetSelection(), QuarterNote);
    EXPECT_EQ(entry.repaints, 1);

    // The controls: the selector of the 39 notes three to a row beside its label, borrowing the
    // note length, then the large "Tap" button, in one row of the panel.
    YSelector* sync = editor->GetSelector();
    EXPECT_EQ(Str(sync->GetId()), "Sync");
    EXPECT_EQ(sync->GetValueDescriptor(), &editor->GetNoteLength());
    EXPECT_FALSE(sync->OwnsValue());
    EXPECT_EQ(sync->GetItemCount(), NoteLengthCount);
    EXPECT_EQ(sync->Columns, 3);
    EXPECT_TRUE(sync->GridMode);
    ASSERT_NE(sync->GetCompanion(), nullptr);
    EXPECT_EQ(Str(static_cast<YCaptionedControl*>(sync->GetCompanion())->ContentHandle().GetText()), "Sync");
    YButton* tap = editor->GetTapButton();
    EXPECT_EQ(Str(tap->GetId()), "Tap");
    EXPECT_EQ(Str(tap->ContentHandle().GetText()), "Tap");
    EXPECT_EQ(tap->GetLayoutRatio().x, 0);
    EXPECT_EQ(tap->GetMinClientSize().x, 150);
    EXPECT_EQ(tap->GetOwnFont(), StyleFont::Large1);
    ASSERT_EQ(editor->GetLayouts().GetCount(), 1);
    ASSERT_EQ(editor->GetLayouts()[0]->controls.GetCount(), 3);
    EXPECT_EQ(editor->GetLayouts()[0]->controls[1], sync);
    EXPECT_EQ(editor->GetLayouts()[0]->controls[2], tap);
    ASSERT_EQ(entry.panel->GetLayouts().GetCount(), 1);
    EXPECT_EQ(entry.panel->GetLayouts()[0]->controls[0], editor);
}

TEST_F(TimeEditorTest, TapsWriteTheMeanIntervalOfTheirSeries)
{
    struct Case {
        const char* name;
        uint32_t start;
        std::vector<uint32_t> taps;  // milliseconds after the start
        std::vector<const char*> written;
    };
    const std::vector<Case> cases = {
        {"steady", 50000, {0, 500, 1000, 1500}, {"", "500 ms", "500 ms", "500 ms"}},
        {"uneven", 50000, {0, 400, 1000}, {"", "400 ms", "500 ms"}},
        {"a pause restarts", 50000, {0, 500, 3000}, {"", "500 ms", "500 ms"}},
        {"after the pause", 50000, {0, 500, 3000, 3600, 4200}, {"", "500 ms", "500 ms", "600 ms", "600 ms"}},
        {"exactly 2000 ms", 50000, {0, 2000}, {"", "2000 ms"}},
        // A press 5 ms after the previous is a bounce: it writes nothing, is not counted, and the
        // next interval is measured from it.
        {"a bounce", 50000, {0, 500, 505, 1000, 1500}, {"", "500 ms", "500 ms", "500 ms", "500 ms"}},
        {"a bounce on the first tap", 50000, {0, 5, 500}, {"", "", "500 ms"}},
        {"a bounce moves the last tap", 50000, {0, 1990, 1999, 3998}, {"", "1990 ms", "1990 ms", "1999 ms"}},
        // The first press begins a series whatever the clock says, also near its start and
        // across its wrap-around.
        {"clock near 0", 1000, {0, 500}, {"", "500 ms"}},
        {"across the wrap", 0xFFFFFF00u, {0, 500, 1000}, {"", "500 ms", "500 ms"}},
    };
    for (const Case& c : cases) {
        TestValueEntryWindow& entry = OpenEditor("");
        YTimeEditorPanel* editor = EditorOf(entry);
        ASSERT_NE(editor, nullptr);
        for (size_t i = 0; i < c.taps.size(); ++i) {
            ClickTap(*editor, c.start + c.taps[i]);
            EXPECT_EQ(Str(entry.GetText()), c.written[i]) << c.name << " tap " << i;
        }
    }
}

TEST_F(TimeEditorTest, EveryTimeKindGetsTheEditorAndAnAcceptedTapBecomesTheValue)
{
    for (YTimeMsValue* value : {new YTimeMsValue(), static_cast<YTimeMsValue*>(new YTimeCurveValue())}) {
        YValueControl* control = NewControl(value);
        control->EnterValueByText(ValueEnd::Value);
        TestValueEntryWindow* entry = TestValueEntryWindow::Last();
        ASSERT_NE(entry, nullptr);
        YTimeEditorPanel* editor = EditorOf(*entry);
        ASSERT_NE(editor, nullptr);
        ClickTap(*editor, 50000);
        ClickTap(*editor, 50250);
        EXPECT_DOUBLE_EQ(value->GetValue(), 1.0);  // the dialog's text only
        entry->Accept(entry->GetText());
        EXPECT_DOUBLE_EQ(value->GetValue(), 0.25);
    }
}

TEST_F(TimeEditorTest, TheSelectorGoesBeforeTheNoteLengthItBorrows)
{
    TestValueEntryWindow& entry = OpenEditor();
    YTimeEditorPanel* editor = EditorOf(entry);
    ASSERT_NE(editor, nullptr);
    Pick(*editor, "1/8");
    // Its members go before the base deletes the children: the children go first (ASan sees
    // any use of the note length after it went).
    delete editor;
    EXPECT_EQ(entry.panel->GetChildren().GetCount(), 0);
    entries.clear();
    Pump();
    EXPECT_EQ(TestValueEntryWindow::LiveCount(), 0);
}

}  // namespace
