// The value list of YValueControl (ValueList.cpp): which picker a list of step texts gives, and
// what the picker holds.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "controls/YPopupWindow.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/lists/PopupList.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YLabel.h"
#include "controls/values/ContentHandleArray.h"
#include "controls/values/ValueControlTestHelpers.h"
#include "controls/values/YIndexValue.h"
#include "controls/values/YValueControl.h"

namespace {

using valuetest::NamesValue;
using valuetest::Str;
using valuetest::ValueControlTest;

// The numbers run from 0 to count - 1, so a text's number is also its step index: Numbered("v",
// 10) gives v0 to v9. An empty prefix gives plain numbers.
std::vector<std::string> Numbered(const std::string& prefix, int32_t count)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < count; ++i)
        texts.push_back(prefix + std::to_string(i));
    return texts;
}

// A family of ten: the word, a space and the letters A to J.
void AddFamily(std::vector<std::string>& texts, const std::string& word)
{
    for (char c = 'A'; c <= 'J'; ++c)
        texts.push_back(word + " " + c);
}

// Opens the value list of a control and looks at what came up. The picker is found in
// module->popupWindow; Menu and Window sort it by its dynamic type, so at most one of them is
// non-null. Both read the module afresh at each call, so after a second Show they look at the new
// picker.
class ValueListTest : public ValueControlTest {
protected:
    YValueControl* Show(NamesValue* value)
    {
        YValueControl* control = NewControl(value);
        control->ShowValueList();
        return control;
    }
    YControl* Current() { return module->popupWindow != nullptr ? module->popupWindow->GetControl() : nullptr; }
    PopupList* Menu() { return dynamic_cast<PopupList*>(Current()); }
    // A PopupList is ruled out first, so a menu gives null here even if it would pass the cast to
    // YPopupWindow too.
    YPopupWindow* Window() { return Menu() == nullptr ? dynamic_cast<YPopupWindow*>(Current()) : nullptr; }
    // The buttons of each layout of the window, in order.
    std::vector<int32_t> ButtonsPerLayout(YControl& popup)
    {
        std::vector<int32_t> counts;
        for (int32_t i = 0; i < popup.GetLayouts().GetCount(); ++i) {
            int32_t buttons = 0;
            for (int32_t j = 0; j < popup.GetLayouts()[i]->controls.GetCount(); ++j)
                buttons += dynamic_cast<YButton*>(popup.GetLayouts()[i]->controls[j]) != nullptr ? 1 : 0;
            counts.push_back(buttons);
        }
        return counts;
    }
    // Each row of the grouped window: its heading, then its buttons' texts.
    std::vector<std::vector<std::string>> Rows(YControl& popup)
    {
        // Brackets tell a heading from a button of the same text, and an empty heading still shows
        // as "[]".
        std::vector<std::vector<std::string>> rows;
        for (int32_t i = 0; i < popup.GetLayouts().GetCount(); ++i) {
            std::vector<std::string> row;
            for (int32_t j = 0; j < popup.GetLayouts()[i]->controls.GetCount(); ++j) {
                YControl* c = popup.GetLayouts()[i]->controls[j];
                if (auto* label = dynamic_cast<YLabel*>(c))
                    row.push_back("[" + Str(label->ContentHandle().GetText()) + "]");
                else if (auto* button = dynamic_cast<YButton*>(c))
                    row.push_back(Str(button->ContentHandle().GetText()));
            }
            // Layouts with neither a label nor a button are dropped, so an index into the result
            // is not a layout index.
            if (!row.empty())
                rows.push_back(row);
        }
        return rows;
    }
};

TEST_F(ValueListTest, AGridStartsARowEveryColumnsButtons)
{
    Show(new NamesValue(Numbered("v", 10), 0, 4));
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(ButtonsPerLayout(*Window()), (std::vector<int32_t>{4, 4, 2}));

    // A step with no text gets no button; at a row's start it leaves that row empty.
    std::vector<std::string> texts = Numbered("v", 10);
    // The expected counts hold when a row break goes by the buttons placed so far, not by the step
    // number. Step 4 opens a row after four buttons and adds none; step 5 still finds four, so it
    // opens another row, which takes v5, v7, v8 and v9. Breaks by step number would give 4, 2, 2.
    texts[4] = "";
    texts[6] = "";
    Show(new NamesValue(texts, 0, 4));
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(ButtonsPerLayout(*Window()), (std::vector<int32_t>{4, 0, 4}));
}

TEST_F(ValueListTest, TheTextsChooseTheMenuOrTheGroupedWindow)
{
    struct Case {
        const char* name;
        std::vector<std::string> texts;
        bool menu;
        int32_t entries;  // of the menu
        int32_t columns;  // of the menu
    };
    std::vector<std::string> families;
    AddFamily(families, "Alpha");
    AddFamily(families, "Beta");
    AddFamily(families, "Gamma");
    // Sixteen texts have a first word of their own and four share "Same": a word repeated in a
    // fifth of the entries does not yet make groups.
    std::vector<std::string> fourOfTwenty = Numbered("x", 16);
    for (int32_t i = 0; i < 4; ++i)
        fourOfTwenty.push_back("Same " + std::to_string(i));
    const Case cases[] = {
        {"12 short texts", Numbered("s", 12), true, 12, 1},
        {"40 numbers: one column", Numbered("", 40), true, 40, 1},
        {"100 entries without a run: three columns", Numbered("n", 100), true, 100, 3},
        {"64 entries: two columns", Numbered("n", 64), true, 64, 2},
        {"four equal first words of twenty", fourOfTwenty, true, 20, 1},
        {"three families of ten", families, false, 0, 0},
        {"a group mark among few entries", {"One # a", "Two # b", "plain"}, false, 0, 0},
    };
    for (const Case& c : cases) {
        // No grid columns are passed, so GetListColumns gives 0 and the texts alone decide the
        // picker.
        Show(new NamesValue(c.texts, 0));
        if (!c.menu) {
            EXPECT_NE(Window(), nullptr) << c.name;
            continue;
        }
        ASSERT_NE(Menu(), nullptr) << c.name;
        EXPECT_EQ(Menu()->GetItems()->GetCount(), c.entries) << c.name;
        EXPECT_EQ(Menu()->GetColumns(), c.columns) << c.name;
    }
}

TEST_F(ValueListTest, TheMenuMarksTheCurrentValueAndLeavesOutEmptySteps)
{
    std::vector<std::string> texts = Numbered("s", 12);
    texts[3] = "";
    Show(new NamesValue(texts, 5));
    ASSERT_NE(Menu(), nullptr);
    PopupItemArray& items = *Menu()->GetItems();
    ASSERT_EQ(items.GetCount(), 11);
    for (int32_t i = 0; i < items.GetCount(); ++i) {
        // An item's id is its step, not its place in the menu. With step 3 left out, items 0 to 2
        // have ids 0 to 2 and item 3 has id 4, so the current step 5 is item 4.
        const int64_t step = items.At(i)->id;
        const YTextPainter& painter = *items.At(i)->painter;
        EXPECT_EQ(step, i < 3 ? i : i + 1);
        // Comparing the two truth values checks both directions: step 5 must be bold and red, and
        // no other item may be both.
        EXPECT_EQ(painter.fontIndex == StyleFont::Bold && painter.colorIndex == StyleColor::Red, step == 5) << step;
    }
}

TEST_F(ValueListTest, FamiliesBecomeRowsHeadedByTheirWord)
{
    std::vector<std::string> texts;
    AddFamily(texts, "Alpha");
    AddFamily(texts, "Beta");
    AddFamily(texts, "Gamma");
    texts.push_back("Lone one");
    texts.push_back("Other lowercase");
    Show(new NamesValue(texts, 12));
    ASSERT_NE(Window(), nullptr);
    const auto rows = Rows(*Window());
    ASSERT_EQ(rows.size(), 4u);
    const std::vector<std::string> letters{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
    for (size_t r = 0; r < 3; ++r) {
        // Eleven texts are the heading and ten buttons. The word moves into the heading, so "Alpha
        // A" leaves a button that reads "A".
        ASSERT_EQ(rows[r].size(), 11u) << r;
        EXPECT_EQ(rows[r][0], std::string("[") + (r == 0 ? "Alpha" : r == 1 ? "Beta" : "Gamma") + "]");
        EXPECT_EQ(std::vector<std::string>(rows[r].begin() + 1, rows[r].end()), letters) << r;
    }
    // Lone entries after a group share one row with an empty heading and keep their whole text.
    EXPECT_EQ(rows[3], (std::vector<std::string>{"[]", "Lone one", "Other lowercase"}));

    // A choice sets the step and announces it; closing without one changes nothing.
    YValueControl* control = static_cast<YValueControl*>(window->GetChildren()[window->GetChildren().GetCount() - 1]);
    // Counting starts again here, so that only the choice below is seen. Alpha holds steps 0 to 9,
    // Beta 10 to 19 and Gamma starts at 20, which makes 21 its second entry.
    changes.count = 0;
    Window()->CloseWithValue(21);
    Pump();
    EXPECT_EQ(Str(control->GetValueDescriptor()->GetText()), "Gamma B");
    EXPECT_EQ(changes.count, 1);
    control->OnValueChosen(-1);
    EXPECT_EQ(changes.count, 1);
}

TEST_F(ValueListTest, AGroupMarkGroupsTheWholeList)
{
    // Each text splits at the mark into a group and a button text. Only neighbours of the same
    // group share a row: "plain" stands between the two Filter entries, so Filter heads two rows.
    Show(new NamesValue({"Osc # Saw", "Osc # Square", "Filter # Low", "plain", "Filter # High"}, 1));
    ASSERT_NE(Window(), nullptr);
    // Entries without the mark form the group with the empty name.
    EXPECT_EQ(Rows(*Window()),
              (std::vector<std::vector<std::string>>{
                  {"[Osc]", "Saw", "Square"}, {"[Filter]", "Low"}, {"[]", "plain"}, {"[Filter]", "High"}}));
}

TEST_F(ValueListTest, AChoiceFromTheMenuSetsTheStep)
{
    YValueControl* control = Show(new NamesValue(Numbered("s", 5), 0));
    ASSERT_NE(Menu(), nullptr);
    PopupChoiceArgs choice;
    choice.value = 3;
    control->OnValueChosenFromMenu(choice);
    EXPECT_EQ(Str(control->GetValueDescriptor()->GetText()), "s3");
    EXPECT_EQ(changes.count, 1);
    // A value of -1 stands for no choice: the count stays at the 1 that the first call left.
    choice.value = -1;
    control->OnValueChosenFromMenu(choice);
    EXPECT_EQ(changes.count, 1);
}

TEST(ContentHandleArray, GrowsInPowersOfTwoAndGivesTheReferencesBack)
{
    YTextPainterPtr content = MakeTextPainter(YString("x"), TextLayout::Left);
    ContentHandleArray array;
    std::vector<int32_t> capacities;
    // The capacity doubles only when an Add finds the array full: the fifth Add takes it from 4 to
    // 8, the ninth from 8 to 16.
    for (int32_t i = 0; i < 9; ++i) {
        array.Add(content);
        capacities.push_back(array.GetCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 4, 4, 8, 8, 8, 8, 16}));
    // Nine references come from the array and one is held by content itself.
    EXPECT_EQ(content.GetReferenceCount(), 10);
    // Keep releases the elements but not the storage, so the capacity stays at 16 while the
    // reference count falls back to 1.
    array.Clear(ArrayStorage::Keep);
    EXPECT_EQ(content.GetReferenceCount(), 1);
    EXPECT_EQ(array.GetCapacity(), 16);
    array.Add(content);
    array.Clear(ArrayStorage::Free);
    EXPECT_EQ(array.GetCapacity(), 0);
    EXPECT_EQ(content.GetReferenceCount(), 1);
}

}  // namespace
