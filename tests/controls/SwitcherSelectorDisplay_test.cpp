// The person's check of the switchers and selectors in the built-in style: a switcher on a word
// value, one on a number, one without arrows; a selector of three words in a row, one of seven
// numbers in a grid of three columns and one bound to a value; each in the states normal,
// hover, pressed, focused and disabled side by side (hovered and pressed selectors with the
// pointer over their first item), at scales 1.0, 1.5 and 2.0, against their
// goldens of the controls area (QUARRIO_UPDATE_GOLDEN=1 rewrites them); the same windows painted
// headless give the same pixels. Then xdotool and the keyboard drive a live switcher and
// selector at scales 1.0 and 1.5.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/layouts/YGridLayout.h"
#include "controls/lists/PopupList.h"
#include "controls/standard/YRepeaterButton.h"
#include "controls/standard/YSelector.h"
#include "controls/standard/YSwitcher.h"
#include "controls/values/IntegerValues.h"
#include "controls/values/ValueTestHelpers.h"
#include "controls/values/YEnumValue.h"
#include "testsupport/DisplayWait.h"
#include "tests/controls/StandardControlsDisplayTest.h"

namespace {

using namespace controlsdisplay;

// An owned integer descriptor of 0..max at the value.
YValueDescriptor* IntegerValue(int32_t max, int32_t value)
{
    auto made = valuetest::Make<YIntValue>("int", "min=\"0\" max=\"" + std::to_string(max) + "\"");
    made->Binding.Assign(value);
    made->Clamp();
    return made.release();
}

// The check-box states "off", "on", "grayed", at "on".
YValueDescriptor* WordValue()
{
    auto made = valuetest::Make<YEnumValue>("checkboxstate");
    made->SetStep(1);
    return made.release();
}

// Rows: a word value, a number, a number without arrows.
YSwitcher* MakeSwitcher(YControl& window, int32_t row, const Column& column, const std::string& id)
{
    YValueDescriptor* value = row == 0 ? WordValue() : IntegerValue(9, 4 + row);
    auto* made = new Stated<YSwitcher>(column.state, &window, Id(id), value, DescriptorOwnership::Owned,
                                       row == 2 ? SwitcherArrows::Hidden : SwitcherArrows::Shown);
    made->SetEnabled(column.state != 0);
    return made;
}

// A selector in a state with the pointer over it has the pointer over its first item (never the
// chosen one in these rows), so the item's hover tint shows in a still picture.
class PointedSelector : public Stated<YSelector> {
public:
    using Stated<YSelector>::Stated;
    void Paint(YDrawer& drawer) override
    {
        if ((state & controlsdisplay::Highlighted) != 0 && GetHotItem() != 0 && GetItemCount() > 0) {
            const YRect& cell = GetItem(0).cell;
            ControlMessage move;
            move.type = MessagePointerMove;
            move.x = GetWindowOrigin().x + (cell.x0 + cell.x1) / 2;
            move.y = GetWindowOrigin().y + (cell.y0 + cell.y1) / 2;
            OnMessage(move);
        }
        Stated<YSelector>::Paint(drawer);
    }
};

// Rows: three words in a row (the second chosen), seven numbers in three columns (the fifth
// chosen), the steps of a value of 0..3 at 2.
YSelector* MakeSelector(YControl& window, int32_t row, const Column& column, const std::string& id)
{
    YValueDescriptor* value = row == 2 ? IntegerValue(3, 2) : nullptr;
    auto* made = new PointedSelector(column.state, &window, Id(id), value, DescriptorOwnership::Owned,
                                     SelectorFill::FromDescriptor);
    if (row == 0) {
        for (const char* text : {"Fit", "Fill", "Tile"})
            made->AddItem(MakeTextPainter(YString::FromLatin1(text), TextLayout::SingleLineVCenter));
        made->SetSelection(YBinding<int32_t>(1), ChangeNotice::No);
    } else if (row == 1) {
        made->GridMode = true;
        made->Columns = 3;
        for (int32_t i = 1; i <= 7; ++i)
            made->AddItem(MakeTextPainter(YString::FromInteger(i), TextLayout::SingleLineVCenter));
        made->SetSelection(YBinding<int32_t>(4), ChangeNotice::No);
    }
    made->SetEnabled(column.state != 0);
    return made;
}

const Group Switchers{"switchers",
                      3,
                      560,
                      110,
                      [](YControl& window, YGridLayout& grid, const Column& column, int32_t row) {
                          grid.AddControl(
                              MakeSwitcher(window, row, column, std::string(column.name) + std::to_string(row)));
                      },
                      UnswitchedColumns};

const Group Selectors{"selectors",
                      3,
                      620,
                      150,
                      [](YControl& window, YGridLayout& grid, const Column& column, int32_t row) {
                          grid.AddControl(
                              MakeSelector(window, row, column, std::string(column.name) + std::to_string(row)));
                      },
                      UnswitchedColumns};

class SwitcherSelectorDisplay : public StandardControlsDisplayTest {
protected:
    // A switcher on 0..9 at 5 and a selector of four words side by side, their changes counted.
    void ShowLive(double dpi)
    {
        MakeWindow("live", YPoint{360, 60}, dpi);
        auto* grid = new YGridLayout(window.get(), 2);
        switcher = new YSwitcher(window.get(), YString("switcher"), IntegerValue(9, 5), DescriptorOwnership::Owned,
                                 SwitcherArrows::Shown);
        selector = new YSelector(window.get(), YString("selector"), nullptr, DescriptorOwnership::Borrowed,
                                 SelectorFill::Empty);
        for (const char* text : {"One", "Two", "Three", "Four"})
            selector->AddItem(MakeTextPainter(YString::FromLatin1(text), TextLayout::SingleLineVCenter));
        switcher->OnChangeEvent.Connect(&switched, &Counter::On);
        selector->OnChangeEvent.Connect(&selected, &Counter::On);
        grid->AddControl(switcher);
        grid->AddControl(selector);
        Show();
    }
    int32_t Value() { return static_cast<YIntValue*>(switcher->GetValueDescriptor())->GetValue(); }
    // Waits, bounded, for the condition while taking what the server sends.
    bool WaitFor(const std::function<bool()>& done)
    {
        return testsupport::WaitUntil(done, [&](int32_t) { Pump(); });
    }
    // The pointer over the middle of an item of the selector.
    std::vector<std::string> AtItem(int32_t index)
    {
        const YRect control = PixelRect(*selector);
        const YRect& cell = selector->GetItem(index).cell;
        return MoveTo(control.x0 + (cell.x0 + cell.x1) / 2, control.y0 + (cell.y0 + cell.y1) / 2);
    }

    YSwitcher* switcher = nullptr;
    YSelector* selector = nullptr;
    Counter switched;
    Counter selected;
};

}  // namespace

TEST_F(SwitcherSelectorDisplay, SwitchersInEveryStateAtEachScale)
{
    for (double dpi : Dpis)
        ExpectTheGolden([&] { ShowGroup(Switchers, dpi); }, dpi, Name(Switchers.name, dpi));
}

TEST_F(SwitcherSelectorDisplay, SelectorsInARowAndAGridInEveryStateAtEachScale)
{
    for (double dpi : Dpis)
        ExpectTheGolden([&] { ShowGroup(Selectors, dpi); }, dpi, Name(Selectors.name, dpi));
}

// A held arrow of the switcher repeats; a click on the text opens the value list at the
// release; the wheel steps; a click selects a selector item.
TEST_F(SwitcherSelectorDisplay, ArrowsWheelAndClicksByXdotool)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        switched.count = 0;
        selected.count = 0;
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi, [&] { ShowLive(dpi); }));
        ASSERT_NO_FATAL_FAILURE(Xdotool(At(*switcher->RightArrow)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"mousedown", "1"}));
        EXPECT_TRUE(WaitFor([&] { return Value() >= 7; })) << "the held arrow repeats";
        ASSERT_NO_FATAL_FAILURE(Xdotool({"mouseup", "1"}));
        EXPECT_EQ(switched.count, Value() - 5);
        ASSERT_NO_FATAL_FAILURE(Xdotool(At(*switcher->LeftArrow)));
        const int32_t before = Value();
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        EXPECT_EQ(Value(), before - 1) << "a click on the left arrow steps down once";

        const YRect text = PixelRect(*switcher);
        ASSERT_NO_FATAL_FAILURE(Xdotool(MoveTo(text.x0 + 8, (text.y0 + text.y1) / 2)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "4"}));
        EXPECT_TRUE(WaitFor([&] { return Value() == before; })) << "a wheel notch up steps once";
        ASSERT_NO_FATAL_FAILURE(Xdotool({"mousedown", "1"}));
        EXPECT_EQ(module->popupWindow, nullptr) << "no list at the press";
        ASSERT_NO_FATAL_FAILURE(Xdotool({"mouseup", "1"}));
        EXPECT_TRUE(WaitFor([&] { return dynamic_cast<PopupList*>(module->popupWindow) != nullptr; }))
            << "the list opens at the release";
        auto* list = dynamic_cast<YControl*>(module->popupWindow);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(WaitFor([&] { return x11->IsWindowVisible(list); }));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"key", "--window", WindowId(*list), "Escape"}));
        ASSERT_TRUE(WaitFor([&] { return !x11->IsWindowVisible(list); })) << "Esc closes the list";
        EXPECT_EQ(Value(), before) << "closing the list changes nothing";

        ASSERT_NO_FATAL_FAILURE(Xdotool(AtItem(2)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        EXPECT_EQ(selector->GetSelection(), 2) << "a click selects the item";
        EXPECT_TRUE(WaitFor([&] { return selected.count == 1; }));
        StopGui();
    }
}

// Keyboard only: Tab moves from the switcher to the selector; Up and Down step the switcher,
// Left and Right the selector.
TEST_F(SwitcherSelectorDisplay, TheKeyboardReachesAndStepsBoth)
{
    ASSERT_NO_FATAL_FAILURE(StartLive(96, [&] { ShowLive(96); }));
    switcher->SetFocus();
    Pump();
    ASSERT_NO_FATAL_FAILURE(Key("Up"));
    ASSERT_NO_FATAL_FAILURE(Key("Up"));
    EXPECT_EQ(Value(), 7);
    ASSERT_NO_FATAL_FAILURE(Key("Down"));
    EXPECT_EQ(Value(), 6);
    ASSERT_NO_FATAL_FAILURE(Key("Tab"));
    EXPECT_EQ(window->GetFocusedControl(), selector);
    ASSERT_NO_FATAL_FAILURE(Key("Right"));
    ASSERT_NO_FATAL_FAILURE(Key("Right"));
    EXPECT_EQ(selector->GetSelection(), 2);
    ASSERT_NO_FATAL_FAILURE(Key("Left"));
    EXPECT_EQ(selector->GetSelection(), 1);
    EXPECT_TRUE(WaitFor([&] { return selected.count == 3; }));
    ASSERT_NO_FATAL_FAILURE(Key("shift+Tab"));
    EXPECT_EQ(window->GetFocusedControl(), switcher);
}
