// The person's check of the check boxes and radio buttons in the built-in style: boxes off, on
// and grayed with a text, a box without text, and a pair of radio buttons, each in the states
// normal, hover, pressed, focused and disabled side by side, at scales 1.0, 1.5 and 2.0, against
// their goldens of the controls area (QUARRIO_UPDATE_GOLDEN=1 rewrites them); the same windows
// painted headless give the same pixels. Then xdotool and the keyboard drive live boxes at scales
// 1.0 and 1.5.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/lists/PopupList.h"
#include "controls/standard/YCheckBox.h"
#include "gui/GuiSettings.h"
#include "testsupport/DisplayWait.h"
#include "tests/controls/StandardControlsDisplayTest.h"

namespace {

using namespace controlsdisplay;

// Rows: off, on and grayed with a text; on without a text; a radio pair, the first checked.
YCheckBox* MakeBox(YControl& window, int32_t row, const Column& column, const std::string& id)
{
    struct Row {
        const char* text;
        int8_t state;
        uint8_t flags;
    };
    static constexpr Row Rows[] = {
        {"Loop", 0, 0},
        {"Loop", 1, 0},
        {"Mixed", 2, YCheckBox::ThreeState},
        {nullptr, 1, 0},
        {"Left", 1, YCheckBox::RadioButtonLook},
        {"Right", 0, YCheckBox::RadioButtonLook},
    };
    const Row& r = Rows[row];
    YTextPainterPtr content =
        MakeTextPainter(r.text != nullptr ? YString::FromLatin1(r.text) : YString(), TextLayout::SingleLineVCenter);
    auto* box = new Stated<YCheckBox>(column.state, &window, Id(id), content, YBinding<int8_t>(r.state));
    box->BoxFlags = r.flags;
    box->SetEnabled(column.state != 0);
    return box;
}

const Group Boxes{"checkboxes",
                  6,
                  560,
                  240,
                  [](YControl& window, YGridLayout& grid, const Column& column, int32_t row) {
                      grid.AddControl(MakeBox(window, row, column, std::string(column.name) + std::to_string(row)));
                  },
                  UnswitchedColumns};

class CheckBoxesDisplay : public StandardControlsDisplayTest {
protected:
    void TearDown() override
    {
        RightClickDefault = false;
        StandardControlsDisplayTest::TearDown();
    }
    // Two live boxes side by side filling a window, their changes counted.
    void ShowLiveBoxes(double dpi)
    {
        MakeWindow("live", YPoint{300, 80}, dpi);
        auto* grid = new YGridLayout(window.get(), 2);
        first = new YCheckBox(window.get(), YString("first"), MakeTextPainter("Loop", TextLayout::SingleLineVCenter),
                              YBinding<int8_t>());
        second = new YCheckBox(window.get(), YString("second"), MakeTextPainter("Sync", TextLayout::SingleLineVCenter),
                               YBinding<int8_t>());
        first->OnChangeEvent.Connect(&changes, &Counter::On);
        changes.count = 0;
        grid->AddControl(first);
        grid->AddControl(second);
        Show();
    }
    // Waits, bounded, for the condition while taking what the server sends.
    bool WaitFor(const std::function<bool()>& done)
    {
        return testsupport::WaitUntil(done, [&](int32_t) { Pump(); });
    }
    PopupMenu* OpenMenu() { return dynamic_cast<PopupMenu*>(module->popupWindow); }

    YCheckBox* first = nullptr;
    YCheckBox* second = nullptr;
    Counter changes;
};

}  // namespace

TEST_F(CheckBoxesDisplay, CheckBoxesAndRadioButtonsInEveryStateAtEachScale)
{
    for (double dpi : Dpis)
        ExpectTheGolden([&] { ShowGroup(Boxes, dpi); }, dpi, Name(Boxes.name, dpi));
}

// A click toggles; a right click opens the menu of "Default value", whose choice by a click
// resets; Ctrl + right click resets at once.
TEST_F(CheckBoxesDisplay, ClicksOfALiveBoxByXdotool)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi, [&] { ShowLiveBoxes(dpi); }));
        ASSERT_NO_FATAL_FAILURE(Xdotool(At(*first)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        EXPECT_EQ(first->GetState(), 1) << "the click toggles";
        EXPECT_EQ(changes.count, 1);

        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "3"}));
        ASSERT_TRUE(WaitFor([&] { return OpenMenu() != nullptr; })) << "the right click opens the menu";
        PopupMenu* menu = OpenMenu();
        ASSERT_EQ(menu->GetItems()->GetCount(), 1) << "no help text: no Help entry";
        EXPECT_EQ(menu->GetItems()->At(0)->id, YCheckBox::DefaultValueCommand);
        EXPECT_EQ(first->GetState(), 1) << "the menu does not reset";
        ASSERT_TRUE(WaitFor([&] { return x11->IsWindowVisible(menu); }));
        const YRect row = menu->GetItemRect(0);
        const YPoint origin = menu->GetWindowOrigin();
        ASSERT_NO_FATAL_FAILURE(
            Xdotool({"mousemove", "--window", WindowId(*menu), std::to_string(origin.x + row.x0 + 10),
                     std::to_string(origin.y + (row.y0 + row.y1) / 2)}));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        ASSERT_TRUE(WaitFor([&] { return first->GetState() == 0; })) << "\"Default value\" resets";
        EXPECT_EQ(changes.count, 2);

        ASSERT_NO_FATAL_FAILURE(Xdotool(At(*first)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        EXPECT_EQ(first->GetState(), 1);
        ASSERT_NO_FATAL_FAILURE(Xdotool({"keydown", "ctrl", "click", "3", "keyup", "ctrl"}));
        EXPECT_EQ(first->GetState(), 0) << "Ctrl + right click resets";
        EXPECT_EQ(changes.count, 4);
        StopGui();
    }
}

// With "RightClickDefault" on, a plain right click resets and Ctrl + right click opens the menu.
TEST_F(CheckBoxesDisplay, RightClickDefaultSwapsTheRightClicksByXdotool)
{
    RightClickDefault = true;
    ASSERT_NO_FATAL_FAILURE(StartLive(96, [&] { ShowLiveBoxes(96); }));
    ASSERT_NO_FATAL_FAILURE(Xdotool(At(*first)));
    ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
    ASSERT_EQ(first->GetState(), 1);
    ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "3"}));
    EXPECT_EQ(first->GetState(), 0) << "the plain right click resets";
    EXPECT_EQ(OpenMenu(), nullptr);
    ASSERT_NO_FATAL_FAILURE(Xdotool({"keydown", "ctrl", "click", "3", "keyup", "ctrl"}));
    EXPECT_TRUE(WaitFor([&] { return OpenMenu() != nullptr; })) << "Ctrl + right click opens the menu";
}

// Keyboard only: Tab reaches the second box, Enter toggles it, Space does not.
TEST_F(CheckBoxesDisplay, TheKeyboardReachesAndTogglesTheBoxes)
{
    ASSERT_NO_FATAL_FAILURE(StartLive(96, [&] { ShowLiveBoxes(96); }));
    first->SetFocus();
    Pump();
    ASSERT_NO_FATAL_FAILURE(Key("Tab"));
    EXPECT_EQ(window->GetFocusedControl(), second);
    ASSERT_NO_FATAL_FAILURE(Key("Return"));
    EXPECT_EQ(second->GetState(), 1);
    ASSERT_NO_FATAL_FAILURE(Key("Return"));
    EXPECT_EQ(second->GetState(), 0);
    ASSERT_NO_FATAL_FAILURE(Key("space"));
    EXPECT_EQ(second->GetState(), 0);
    EXPECT_EQ(first->GetState(), 0);
    ASSERT_NO_FATAL_FAILURE(Key("shift+Tab"));
    EXPECT_EQ(window->GetFocusedControl(), first);
}
