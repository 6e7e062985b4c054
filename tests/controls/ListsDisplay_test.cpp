// The person's check of the list boxes and splitters in the built-in style: a single-selection
// list with check boxes off, on and grayed and disabled rows, a multiple-selection list laid out
// in two columns with several selected rows and a disabled one, and a splitter of two lists
// (its bar dragged in the pressed column), each in the states normal, hover, pressed, focused
// and disabled side by side, a list with a row in the middle of a drag, and a tab strip with its
// tab menu open over its window, at scales 1.0, 1.5 and 2.0. Each window is painted
// on the X11 system (software painter) of a private server, captured and compared with its golden
// under testdata/golden/lists/ (QUARRIO_UPDATE_GOLDEN=1 rewrites them); the same window painted
// headless gives the same pixels; every capture goes on test-output/lists/contact-sheet.png.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "controls/ControlDialogs.h"
#include "controls/RoutingTestHelpers.h"
#include "controls/YListBoxItem.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/lists/HelpContextMenu.h"
#include "controls/lists/PopupList.h"
#include "controls/lists/YCheckListBox.h"
#include "controls/lists/YMenuBar.h"
#include "controls/lists/YSplitter.h"
#include "controls/lists/YTabSet.h"
#include "controls/lists/YTreeControl.h"
#include "controls/standard/YScrollBar.h"
#include "controls/registry/ControlTreeTestHelpers.h"
#include "tests/controls/StandardControlsDisplayTest.h"
#include "testsupport/DisplayWait.h"
#include "text/YElement.h"

namespace {

using namespace controlsdisplay;

// Checks off, on and grayed, a disabled unchecked and a disabled checked row, the first current.
constexpr const char* CheckedList = "<listbox checkboxes=\"1\" selected=\"0\">"
                                    "<item text=\"Reverb\" check=\"1\"/><item text=\"Delay\" check=\"2\"/>"
                                    "<item text=\"Chorus\"/><item text=\"Phaser\" enabled=\"0\"/>"
                                    "<item text=\"Flanger\" check=\"1\" enabled=\"0\"/></listbox>";

// Two columns, three selected rows (one of them current) and a disabled one.
constexpr const char* MultipleList = "<listbox multiselect=\"1\" columncount=\"2\" selected=\"2\">"
                                     "<item text=\"Pad\" selected=\"1\"/><item text=\"Lead\"/>"
                                     "<item text=\"Bass\" selected=\"1\"/><item text=\"Kit\" enabled=\"0\"/>"
                                     "<item text=\"Arp\" selected=\"1\"/><item text=\"Drone\"/>"
                                     "<item text=\"Keys\"/><item text=\"Choir\"/></listbox>";

// A list box of the node in a fixed draw state, showing at least five rows.
YCheckListBox* MakeList(YControl& parent, const Column& column, const char* xml, const std::string& id)
{
    auto* list = new Stated<YCheckListBox>(column.state, &parent, Id(id));
    YElement node;
    controltree::LoadXml(node, xml);
    list->LoadProperties(node);
    list->minVisibleRows = 5;
    list->SetEnabled(column.state != 0);
    return list;
}

// Rows: the checked single-selection list, then the multiple selection in two columns, each
// column wide enough for its longest text.
const Group Lists{"lists",
                  2,
                  700,
                  300,
                  [](YControl& window, YGridLayout& grid, const Column& column, int32_t row) {
                      grid.AddControl(MakeList(window, column, row == 0 ? CheckedList : MultipleList,
                                               std::string(column.name) + std::to_string(row)));
                  },
                  UnswitchedColumns};

constexpr const char* Banks = "<listbox selected=\"1\"><item text=\"Kit\"/><item text=\"Pad\"/>"
                              "<item text=\"Arp\"/></listbox>";
constexpr const char* Presets = "<listbox selected=\"0\"><item text=\"Init\"/><item text=\"Soft\"/>"
                                "<item text=\"Glass\"/></listbox>";

// A splitter of two lists sharing the room equally; the pressed one drags its bar.
const Group Splitters{"splitters",
                      1,
                      900,
                      160,
                      [](YControl& window, YGridLayout& grid, const Column& column, int32_t) {
                          auto* splitter =
                              new Stated<YSplitter>(column.state, &window, Id(column.name), SplitterBackground::Shown);
                          splitter->SetGridSize(2, 1);
                          splitter->columns[0].size = YValueBinding<double>(150.0);
                          splitter->columns[1].size = YValueBinding<double>(150.0);
                          splitter->SetCellControl(0, 0, MakeList(*splitter, column, Banks, "banks"));
                          splitter->SetCellControl(1, 0, MakeList(*splitter, column, Presets, "presets"));
                          splitter->SetEnabled(column.state != 0);
                          if ((column.state & Pressed) != 0)
                              splitter->dragColumn = 0;
                          grid.AddControl(splitter);
                      },
                      UnswitchedColumns};

// The flags of the enable switches of the third row's two tabs: on, then off.
bool effectSwitches[2] = {true, false};

// Tab sets: three fitted tabs, the second selected; then a strip too narrow for its six tabs,
// scrolled to the fifth, with its scroll buttons; then two fitted tabs with enable switches, on
// and off (the tab switched off dimmed). The window is wide enough for
// the fitted tabs' texts at every scale.
const Group TabSets{"tabsets",
                    3,
                    900,
                    150,
                    [](YControl& window, YGridLayout& grid, const Column& column, int32_t row) {
                        auto* set = new Stated<YTabSet>(column.state, &window, Id(column.name), row != 1);
                        const std::vector<const char*> names =
                            row == 0   ? std::vector<const char*>{"Bass", "Keys", "Kit"}
                            : row == 1 ? std::vector<const char*>{"Bass", "Keys", "Pads", "Leads", "Kit", "FX"}
                                       : std::vector<const char*>{"Amp", "Eq"};
                        for (const char* name : names)
                            set->AddTab(MakeTextPainter(YString::FromLatin1(name), TextLayout::SingleLineVCenter),
                                        nullptr);
                        if (row == 2) {
                            set->GetTabAt(0)->enableFlag = &effectSwitches[0];
                            set->GetTabAt(1)->enableFlag = &effectSwitches[1];
                        }
                        set->SetEnabled(column.state != 0);
                        set->SetSelection(YValueBinding<int32_t>(row == 0 ? 1 : row == 1 ? 4 : 0), false);
                        grid.AddControl(set);
                    },
                    UnswitchedColumns};

// The groups' windows against their goldens of the lists area at each scale, on a screen wide
// enough for five splitters side by side at scale 2.
class ListsDisplayTest : public StandardControlsDisplayTest {
protected:
    ListsDisplayTest()
    {
        screen.width = 1920;
        screen.height = 1080;
    }
    // xdotool's arguments that move to the middle of a popup's row, in the popup's pixels.
    std::vector<std::string> ToPopupRow(PopupList& popup, int32_t index)
    {
        const YRect row = popup.GetItemRect(index);
        const YPoint origin = popup.GetWindowOrigin();
        return {"mousemove", "--window", WindowId(popup), std::to_string(origin.x + (row.x0 + row.x1) / 2),
                std::to_string(origin.y + (row.y0 + row.y1) / 2)};
    }
    void ExpectTheGoldens(const Group& group, const char* name)
    {
        for (double dpi : Dpis)
            StyledDisplayTest::ExpectTheGolden(
                [&]() -> YControl& {
                    ShowGroup(group, dpi);
                    return *window;
                },
                dpi, "lists", Name(name, dpi));
    }
};

class ListBoxDisplay : public ListsDisplayTest {
protected:
    // A live multiple-selection list of twenty rows with check boxes filling a window.
    YListBox* ShowLiveList(double dpi)
    {
        MakeWindow("live", YPoint{260, 200}, dpi);
        auto* grid = new YGridLayout(window.get(), 1);
        std::string xml = "<listbox multiselect=\"1\" checkboxes=\"1\" selected=\"0\">";
        for (int32_t i = 0; i < 20; ++i)
            xml += "<item text=\"Preset " + std::to_string(i) + "\"/>";
        xml += "</listbox>";
        YCheckListBox* list = MakeList(*window, Column{"live", OwnState, false}, xml.c_str(), "list");
        grid->AddControl(list);
        Show();
        return list;
    }
    // xdotool's arguments that move to the row's text, right of its check box.
    std::vector<std::string> ToRow(YListBox& list, int32_t index)
    {
        const YRect row = list.GetItemRect(index);
        const YPoint origin = list.GetWindowOrigin();
        return MoveTo(origin.x + list.GetCheckBoxRect(row).x1 + 20, origin.y + (row.y0 + row.y1) / 2);
    }
    static std::vector<int32_t> Selected(YListBox& list)
    {
        std::vector<int32_t> rows;
        for (int32_t i = 0; i < list.GetCount(); ++i)
            if ((list.GetItemState(i) & ItemFlagSelected) != 0)
                rows.push_back(i);
        return rows;
    }
};
class SplitterDisplay : public ListsDisplayTest {};

// The pixels of a list's row in a screenshot of its window.
YBitmap RowPixels(const YBitmap& shot, YListBox& list, int32_t index)
{
    const YRect row = list.GetItemRect(index);
    const YPoint origin = list.GetWindowOrigin();
    return testsupport::Crop(shot, YRect{origin.x + row.x0, origin.y + row.y0, origin.x + row.x1, origin.y + row.y1});
}

}  // namespace

TEST_F(ListBoxDisplay, ListBoxesInEveryStateAtEachScale)
{
    ExpectTheGoldens(Lists, "listbox");
}

// An "itemmovable" list in the middle of a drag: "Kit" pressed and carried down over two rows,
// the button still held.
TEST_F(ListBoxDisplay, ARowBeingDraggedAtEachScale)
{
    constexpr const char* Movable = "<listbox itemmovable=\"1\" selected=\"0\"><item text=\"Kit\"/>"
                                    "<item text=\"Pad\"/><item text=\"Arp\"/><item text=\"Lead\"/>"
                                    "<item text=\"Bass\"/></listbox>";
    for (double dpi : Dpis)
        StyledDisplayTest::ExpectTheGolden(
            [&]() -> YControl& {
                MakeWindow("rowdrag", YPoint{200, 160}, dpi);
                auto* grid = new YGridLayout(window.get(), 1);
                YCheckListBox* list = MakeList(*window, Column{"drag", Enabled | Focused, false}, Movable, "list");
                grid->AddControl(list);
                Show();
                const YPoint origin = list->GetWindowOrigin();
                // The dragged row follows the real pointer: it goes first to where the drag ends,
                // a few pixels above the third row's middle, on both systems.
                const YRect third = list->GetItemRect(2);
                list->SetMousePos(YPoint{(third.x0 + third.x1) / 2, (third.y0 + third.y1) / 2 - Scaled(4, dpi)}, true);
                Pump();
                const auto send = [&](int32_t type, int32_t row) {
                    const YRect r = list->GetItemRect(row);
                    ControlMessage message = MakeControlMessage(window.get(), type, origin.x + (r.x0 + r.x1) / 2,
                                                                origin.y + (r.y0 + r.y1) / 2, 0x01);
                    list->OnMessage(message);
                };
                send(MessageLeftDown, 0);
                send(MessagePointerMove, 1);
                send(MessagePointerMove, 2);
                Pump();
                EXPECT_EQ(list->FindItemByText(YString("Kit")), 2) << "the dragged row follows the pointer";
                return *window;
            },
            dpi, "lists", Name("listbox-drag", dpi));
}

TEST_F(SplitterDisplay, SplittersInEveryStateAtEachScale)
{
    ExpectTheGoldens(Splitters, "splitter");
}

// A click, Shift+click and Ctrl+click selecting, and the wheel scrolling.
TEST_F(ListBoxDisplay, ClicksOfALiveListByXdotool)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        YListBox* list = nullptr;
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi, [&] { list = ShowLiveList(dpi); }));

        ASSERT_NO_FATAL_FAILURE(Xdotool(ToRow(*list, 1)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        EXPECT_EQ(list->GetCurrentIndex(), 1);
        EXPECT_EQ(Selected(*list), (std::vector<int32_t>{1}));

        ASSERT_NO_FATAL_FAILURE(Xdotool(ToRow(*list, 3)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"keydown", "shift", "click", "1", "keyup", "shift"}));
        EXPECT_EQ(Selected(*list), (std::vector<int32_t>{1, 2, 3})) << "Shift+click selects the range";

        ASSERT_NO_FATAL_FAILURE(Xdotool(ToRow(*list, 0)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"keydown", "ctrl", "click", "1", "keyup", "ctrl"}));
        EXPECT_EQ(Selected(*list), (std::vector<int32_t>{0, 1, 2, 3})) << "Ctrl+click adds a row";

        const YRect first = list->GetItemRect(0);
        ASSERT_NO_FATAL_FAILURE(Xdotool(ToRow(*list, 2)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "--repeat", "3", "5"}));
        EXPECT_LT(list->GetItemRect(0).y0, first.y0) << "the wheel scrolls down";
        StopGui();
    }
}

// A click on a row's check box checks that row alone; each click of a pair as quick as a double
// click toggles it once more (off, then on again). The selection stays where it was.
TEST_F(ListBoxDisplay, AClickOnACheckBoxChecksTheRowByXdotool)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        YListBox* list = nullptr;
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi, [&] { list = ShowLiveList(dpi); }));
        const YRect box = list->GetCheckBoxRect(list->GetItemRect(2));
        const YPoint origin = list->GetWindowOrigin();
        ASSERT_NO_FATAL_FAILURE(Xdotool(MoveTo(origin.x + (box.x0 + box.x1) / 2, origin.y + (box.y0 + box.y1) / 2)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        EXPECT_EQ(list->GetItemState(2) & ItemFlagCheckMask, 1);
        EXPECT_EQ(list->GetItemState(1) & ItemFlagCheckMask, 0);
        EXPECT_EQ(list->GetCurrentIndex(), 0) << "the check box does not select";
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "--repeat", "2", "--delay", "80", "1"}));
        EXPECT_EQ(list->GetItemState(2) & ItemFlagCheckMask, 1) << "both clicks of the pair count";
        EXPECT_EQ(list->GetCurrentIndex(), 0);
        StopGui();
    }
}

// The colour at the middle of a list's scroll bar, at a height along it (from its top).
YColor BarPixel(const YBitmap& shot, YListBox& list, int32_t y)
{
    YScrollBar& bar = *list.scrollBar;
    const YPoint origin = bar.GetWindowOrigin();
    return shot.At(origin.x + bar.GetSize().x / 2, origin.y + y);
}

// A list whose rows all fit shows its bar's track alone, without a thumb over it. Both lists are
// disabled, so that both bars paint in one state: the longer list's bar, scrolled to the top,
// shows its thumb near the top and the bare track near the bottom.
TEST_F(ListBoxDisplay, AListWhoseRowsAllFitShowsNoThumb)
{
    std::string longList = "<listbox>";
    for (int32_t i = 0; i < 20; ++i)
        longList += "<item text=\"Preset " + std::to_string(i) + "\"/>";
    longList += "</listbox>";
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartHeadless(dpi));
        MakeBuiltInStyle();
        MakeWindow("bars", YPoint{300, 160}, dpi);
        auto* grid = new YGridLayout(window.get(), 2);
        YListBox* fitting = MakeList(*window, Column{"fitting", 0, false}, CheckedList, "fitting");
        YListBox* scrolling = MakeList(*window, Column{"scrolling", 0, false}, longList.c_str(), "scrolling");
        grid->AddControl(fitting);
        grid->AddControl(scrolling);
        Show();
        YBitmap shot;
        headless->TakeScreenshot(window.get(), shot);
        const int32_t arrow = scrolling->scrollBar->GetSize().x;  // the arrows are as long as the bar is thick
        const YColor thumb = BarPixel(shot, *scrolling, arrow + 4);
        const YColor track = BarPixel(shot, *scrolling, scrolling->scrollBar->GetSize().y - arrow - 4);
        ASSERT_NE(thumb, track);
        for (int32_t y : {arrow + 4, fitting->scrollBar->GetSize().y / 2, fitting->scrollBar->GetSize().y - arrow - 4})
            EXPECT_EQ(BarPixel(shot, *fitting, y), track) << y;
        StopGui();
    }
}

// The brightest channel of the brightest pixel of a list's row.
int32_t Brightest(const YBitmap& shot, YListBox& list, int32_t index)
{
    const YBitmap row = RowPixels(shot, list, index);
    int32_t brightest = 0;
    for (int32_t y = 0; y < row.height; ++y)
        for (int32_t x = 0; x < row.width; ++x) {
            const YColor c = row.At(x, y);
            brightest = std::max({brightest, int32_t((c >> 16) & 0xFF), int32_t((c >> 8) & 0xFF), int32_t(c & 0xFF)});
        }
    return brightest;
}

// A disabled row is dimmer than an enabled one in an enabled list, and never brighter than the
// other rows of a disabled list, whose rows all paint disabled.
TEST_F(ListBoxDisplay, DisabledRowsNeverPaintBrighterThanEnabledOnes)
{
    constexpr int32_t Chorus = 2, Phaser = 3, Delay = 1, Flanger = 4;  // of CheckedList
    for (double dpi : Dpis) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartHeadless(dpi));
        MakeBuiltInStyle();
        MakeWindow("rows", YPoint{300, 160}, dpi);
        auto* grid = new YGridLayout(window.get(), 2);
        YListBox* enabled = MakeList(*window, Column{"enabled", Enabled, false}, CheckedList, "enabled");
        YListBox* disabled = MakeList(*window, Column{"disabled", 0, false}, CheckedList, "disabled");
        grid->AddControl(enabled);
        grid->AddControl(disabled);
        Show();
        YBitmap shot;
        headless->TakeScreenshot(window.get(), shot);
        EXPECT_LT(Brightest(shot, *enabled, Phaser), Brightest(shot, *enabled, Chorus));
        EXPECT_LT(Brightest(shot, *enabled, Flanger), Brightest(shot, *enabled, Delay));
        EXPECT_LE(Brightest(shot, *disabled, Phaser), Brightest(shot, *disabled, Chorus));
        EXPECT_LE(Brightest(shot, *disabled, Flanger), Brightest(shot, *disabled, Delay));
        EXPECT_EQ(Brightest(shot, *disabled, Chorus), Brightest(shot, *enabled, Phaser))
            << "an enabled row of a disabled list looks like a disabled row";
        StopGui();
    }
}

// The current row of a focused list carries a focus mark, in single and multiple selection (where
// the current row need not be selected); the other rows look as in the unfocused list.
TEST_F(ListBoxDisplay, TheCurrentRowOfAFocusedListIsMarked)
{
    constexpr const char* Unselected = "<listbox multiselect=\"1\" selected=\"1\"><item text=\"Pad\" selected=\"1\"/>"
                                       "<item text=\"Lead\"/><item text=\"Bass\"/></listbox>";
    for (double dpi : LiveDpis) {
        for (const char* xml : {CheckedList, Unselected}) {
            SCOPED_TRACE(xml);
            ASSERT_NO_FATAL_FAILURE(StartHeadless(dpi));
            MakeBuiltInStyle();
            MakeWindow("focus", YPoint{300, 160}, dpi);
            auto* grid = new YGridLayout(window.get(), 2);
            YListBox* plain = MakeList(*window, Column{"plain", Enabled, false}, xml, "plain");
            YListBox* focused = MakeList(*window, Column{"focused", Enabled | Focused, false}, xml, "focused");
            grid->AddControl(plain);
            grid->AddControl(focused);
            Show();
            YBitmap shot;
            headless->TakeScreenshot(window.get(), shot);
            const int32_t current = plain->GetCurrentIndex();
            EXPECT_GT(
                testsupport::DifferingPixels(RowPixels(shot, *plain, current), RowPixels(shot, *focused, current)), 0)
                << "the focus mark";
            const int32_t other = current == 0 ? 2 : 0;
            EXPECT_EQ(testsupport::DifferingPixels(RowPixels(shot, *plain, other), RowPixels(shot, *focused, other)),
                      0);
            StopGui();
        }
    }
}

// Keyboard only in a multiple-selection list: the arrows, Page Down, End and Home move the current
// row (Shift extends the selection), Enter inverts the current row's selection and Ctrl+A selects
// every row.
TEST_F(ListBoxDisplay, TheKeyboardAloneDrivesALiveList)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        YListBox* list = nullptr;
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi, [&] { list = ShowLiveList(dpi); }));
        list->SetFocus();
        Pump();
        ASSERT_EQ(list->GetCurrentIndex(), 0);
        ASSERT_NO_FATAL_FAILURE(Key("Down"));
        ASSERT_NO_FATAL_FAILURE(Key("Down"));
        EXPECT_EQ(list->GetCurrentIndex(), 2);
        EXPECT_EQ(Selected(*list), (std::vector<int32_t>{2}));
        ASSERT_NO_FATAL_FAILURE(Key("shift+Down"));
        EXPECT_EQ(Selected(*list), (std::vector<int32_t>{2, 3})) << "Shift extends from the anchor";
        ASSERT_NO_FATAL_FAILURE(Key("Up"));
        EXPECT_EQ(list->GetCurrentIndex(), 2);
        const YRect firstRow = list->GetItemRect(0);
        const int32_t pageRows = list->scrollBar->GetPageSize() / (firstRow.y1 - firstRow.y0 + 1);
        ASSERT_NO_FATAL_FAILURE(Key("Next"));  // Page Down
        EXPECT_EQ(list->GetCurrentIndex(), 2 + pageRows);
        EXPECT_GT(list->scrollBar->GetScrollPosition(), 0) << "the current row is scrolled into view";
        ASSERT_NO_FATAL_FAILURE(Key("Prior"));  // Page Up
        EXPECT_EQ(list->GetCurrentIndex(), 2);
        ASSERT_NO_FATAL_FAILURE(Key("End"));
        EXPECT_EQ(list->GetCurrentIndex(), 19);
        ASSERT_NO_FATAL_FAILURE(Key("Home"));
        EXPECT_EQ(list->GetCurrentIndex(), 0);
        ASSERT_NO_FATAL_FAILURE(Key("Return"));
        EXPECT_EQ(Selected(*list), (std::vector<int32_t>{})) << "Enter inverts the current row";
        ASSERT_NO_FATAL_FAILURE(Key("ctrl+a"));
        EXPECT_EQ(Selected(*list).size(), 20u);
        ASSERT_NO_FATAL_FAILURE(Key("Escape"));
        EXPECT_EQ(Selected(*list), (std::vector<int32_t>{}));
        StopGui();
    }
}

// Dragging the bar between two lists resizes both, and the bar stops where the narrower one
// reaches its minimum.
TEST_F(SplitterDisplay, DraggingTheBarResizesBothListsByXdotool)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        YSplitter* splitter = nullptr;
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi, [&] {
            MakeWindow("live", YPoint{400, 200}, dpi);
            auto* grid = new YGridLayout(window.get(), 1);
            splitter = new YSplitter(window.get(), Id("split"), SplitterBackground::Shown);
            splitter->SetGridSize(2, 1);
            const Column own{"live", OwnState, false};
            splitter->SetCellControl(0, 0, MakeList(*splitter, own, Banks, "banks"));
            splitter->SetCellControl(1, 0, MakeList(*splitter, own, Presets, "presets"));
            grid->AddControl(splitter);
            Show();
        }));
        YControl& left = *splitter->GetCellControl(0, 0);
        YControl& right = *splitter->GetCellControl(1, 0);
        const int32_t leftWidth = left.GetSize().x;
        const int32_t rightWidth = right.GetSize().x;
        const YRect l = PixelRect(left);
        const YRect r = PixelRect(right);
        const int32_t barX = (l.x1 + r.x0) / 2;
        const int32_t y = (l.y0 + l.y1) / 2;
        const int32_t step = Scaled(60, dpi);
        ASSERT_NO_FATAL_FAILURE(Xdotool(MoveTo(barX, y)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"mousedown", "1"}));
        ASSERT_NO_FATAL_FAILURE(Xdotool(MoveTo(barX + step / 2, y)));
        ASSERT_NO_FATAL_FAILURE(Xdotool(MoveTo(barX + step, y)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"mouseup", "1"}));
        EXPECT_TRUE(testsupport::WaitUntil([&] { return left.GetSize().x > leftWidth; }, [&](int32_t) { Pump(); }));
        EXPECT_NEAR(left.GetSize().x - leftWidth, step, 2) << "the left list follows the bar";
        EXPECT_NEAR(rightWidth - right.GetSize().x, step, 2) << "the right list gives the room";

        // Far past the right edge: the right list keeps its minimum width.
        const int32_t minimum = right.GetMinimalSize().x;
        const int32_t movedBar = (PixelRect(left).x1 + PixelRect(right).x0) / 2;
        ASSERT_NO_FATAL_FAILURE(Xdotool(MoveTo(movedBar, y)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"mousedown", "1"}));
        ASSERT_NO_FATAL_FAILURE(Xdotool(MoveTo(window->GetSize().x - 2, y)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"mouseup", "1"}));
        EXPECT_GE(right.GetSize().x, minimum);
        EXPECT_LE(right.GetSize().x, minimum + 2) << "the bar stops at the right list's minimum";
        StopGui();
    }
}

class TabSetDisplay : public ListsDisplayTest {
protected:
    // A live window of a fitted tab set over a page for each tab ("Synths", "Effects", "Drums").
    YTabSet* ShowLiveTabs(double dpi)
    {
        MakeWindow("live", YPoint{360, 160}, dpi);
        auto* column = new YStackLayout(window.get(), StackVertical);
        auto* set = new YTabSet(window.get(), Id("tabs"), true);
        column->AddControl(set);
        for (const char* name : {"Synths", "Effects", "Drums"}) {
            auto* page = new YControl(window.get(), Id(name));
            page->SetMinClientSize(YPoint{Scaled(40, dpi), Scaled(40, dpi)});
            column->AddControl(page);
            set->AddTab(MakeTextPainter(YString::FromLatin1(name), TextLayout::SingleLineVCenter), page);
        }
        Show();
        set->Actualise();
        Pump();
        return set;
    }
    // xdotool's arguments that move to the middle of a tab.
    std::vector<std::string> ToTab(YTabSet& set, int32_t position)
    {
        const YRect tab = set.GetTabRect(position);
        const YPoint origin = set.GetWindowOrigin();
        return MoveTo(origin.x + (tab.x0 + tab.x1) / 2, origin.y + (tab.y0 + tab.y1) / 2);
    }
    static std::vector<bool> Shown(YTabSet& set)
    {
        std::vector<bool> shown;
        for (int32_t p = 0; p < set.GetTabCount(); ++p)
            shown.push_back(set.GetTabAt(p)->page->IsVisible());
        return shown;
    }
};

TEST_F(TabSetDisplay, TabSetsInEveryStateAtEachScale)
{
    ExpectTheGoldens(TabSets, "tabset");
}

// A strip too narrow for its six tabs, "Kit" selected, with the menu of all its tabs open below
// the strip (as a right click on it opens it).
TEST_F(TabSetDisplay, TheTabMenuOpenAtEachScale)
{
    for (double dpi : Dpis)
        ExpectTheGoldenOfWindows(
            [&]() -> std::vector<YControl*> {
                MakeWindow("tabmenu", YPoint{220, 120}, dpi);
                auto* column = new YStackLayout(window.get(), StackVertical);
                auto* set = new YTabSet(window.get(), Id("tabs"), false);
                column->AddControl(set);
                for (const char* name : {"Bass", "Keys", "Pads", "Leads", "Kit", "FX"})
                    set->AddTab(MakeTextPainter(YString::FromLatin1(name), TextLayout::SingleLineVCenter), nullptr);
                set->SetSelection(YValueBinding<int32_t>(4), false);
                Show();
                set->Actualise();
                Pump();
                set->ShowTabMenu();
                Pump();
                auto* menu = dynamic_cast<PopupMenu*>(module->popupWindow);
                EXPECT_NE(menu, nullptr) << "the tab menu is the current popup";
                if (menu == nullptr)
                    return {window.get()};
                // Placed by the strip's rectangle: the menu opens at the pointer, which only X11 has.
                const YRect owner = System()->GetWindowRect(window.get());
                const YPoint origin = set->GetWindowOrigin();
                menu->MoveWindowTo(
                    YPoint{owner.x0 + origin.x + Scaled(30, dpi), owner.y0 + origin.y + set->GetSize().y});
                Pump();
                return {window.get(), menu};
            },
            dpi, "lists", Name("tabmenu", dpi));
}

// Clicks select tabs and show their pages; Right and Left walk the tabs and stop at the ends.
TEST_F(TabSetDisplay, ClicksAndArrowsSelectTabsByXdotool)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        YTabSet* set = nullptr;
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi, [&] { set = ShowLiveTabs(dpi); }));
        Counter changes;
        set->OnChangeEvent.Connect(&changes, &Counter::On);
        ASSERT_EQ(Shown(*set), (std::vector<bool>{true, false, false}));

        ASSERT_NO_FATAL_FAILURE(Xdotool(ToTab(*set, 2)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        EXPECT_EQ(set->GetSelection(), 2);
        EXPECT_EQ(Shown(*set), (std::vector<bool>{false, false, true}));
        EXPECT_EQ(changes.count, 1);

        set->SetFocus();
        Pump();
        ASSERT_NO_FATAL_FAILURE(Key("Right"));
        EXPECT_EQ(set->GetSelection(), 2) << "Right on the last tab stays";
        ASSERT_NO_FATAL_FAILURE(Key("Left"));
        ASSERT_NO_FATAL_FAILURE(Key("Left"));
        EXPECT_EQ(set->GetSelection(), 0);
        EXPECT_EQ(Shown(*set), (std::vector<bool>{true, false, false}));
        ASSERT_NO_FATAL_FAILURE(Key("Left"));
        EXPECT_EQ(set->GetSelection(), 0) << "Left on the first tab stays";
        ASSERT_NO_FATAL_FAILURE(Key("Right"));
        EXPECT_EQ(set->GetSelection(), 1);
        EXPECT_EQ(changes.count, 4);
        StopGui();
    }
}

// Ctrl+click takes the tab's page out into a window of its own, which the server shows; a second
// Ctrl+click on the tab puts the page back into the tab set's window and closes its own.
TEST_F(TabSetDisplay, CtrlClickTakesAPageOutAndPutsItBackByXdotool)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        YTabSet* set = nullptr;
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi, [&] {
            set = ShowLiveTabs(dpi);
            set->tabFlags |= YTabSet::PagesInWindows;
        }));
        YControl* effects = set->GetTabAt(1)->page;
        ASSERT_NO_FATAL_FAILURE(Xdotool(ToTab(*set, 1)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"keydown", "ctrl", "click", "1", "keyup", "ctrl"}));
        EXPECT_EQ(set->GetTabAt(1)->detached.control, effects);
        EXPECT_TRUE(effects->IsWindow()) << "the page is a window of its own";
        const unsigned long own = NativeId(*effects);
        ASSERT_NE(own, 0u);
        EXPECT_TRUE(AppearsOnScreen(own));
        EXPECT_EQ(set->GetSelection(), 0) << "Ctrl+click does not select";

        // The page's window opens over the owner; moved aside, it leaves the strip to the pointer.
        ASSERT_NO_FATAL_FAILURE(Xdotool({"windowmove", "--sync", std::to_string(own), std::to_string(Scaled(600, dpi)),
                                         std::to_string(Scaled(400, dpi))}));
        ASSERT_NO_FATAL_FAILURE(Xdotool(ToTab(*set, 1)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"keydown", "ctrl", "click", "1", "keyup", "ctrl"}));
        EXPECT_EQ(set->GetTabAt(1)->detached.control, nullptr);
        EXPECT_EQ(effects->GetWindow(), window.get()) << "the page is back in the tab set's window";
        EXPECT_FALSE(effects->IsVisible()) << "an unselected tab's page stays hidden";
        EXPECT_TRUE(LeavesScreen(own));
        StopGui();
    }
}

// A right click on a scrolling strip opens the menu of all tabs; a click on a row selects that
// tab and posts on-change.
TEST_F(TabSetDisplay, ARightClickOnAStripOpensTheTabMenuByXdotool)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        YTabSet* set = nullptr;
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi, [&] {
            MakeWindow("live", YPoint{220, 80}, dpi);
            auto* column = new YStackLayout(window.get(), StackVertical);
            set = new YTabSet(window.get(), Id("tabs"), false);
            column->AddControl(set);
            for (const char* name : {"Bass", "Keys", "Pads", "Leads", "Kit", "FX"})
                set->AddTab(MakeTextPainter(YString::FromLatin1(name), TextLayout::SingleLineVCenter), nullptr);
            Show();
            set->Actualise();
            Pump();
        }));
        Counter changes;
        set->OnChangeEvent.Connect(&changes, &Counter::On);
        ASSERT_NO_FATAL_FAILURE(Xdotool(ToTab(*set, 0)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "3"}));
        auto* menu = dynamic_cast<PopupMenu*>(module->popupWindow);
        ASSERT_NE(menu, nullptr) << "the tab menu is the current popup";
        ASSERT_EQ(menu->GetCount(), 6);
        const unsigned long id = NativeId(*menu);
        ASSERT_TRUE(AppearsOnScreen(id));
        ASSERT_NO_FATAL_FAILURE(Xdotool(ToPopupRow(*menu, 4)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        EXPECT_TRUE(testsupport::WaitUntil([&] { return changes.count > 0; }, [&](int32_t) { Pump(); }));
        EXPECT_EQ(set->GetSelection(), 4) << "the row of \"Kit\" selects its tab";
        EXPECT_EQ(changes.count, 1);
        EXPECT_TRUE(LeavesScreen(id));
        StopGui();
    }
}

namespace {

// Records the (from, to) of move events: the tab set's and the list's.
template <class Args>
struct Moves : YEventReceiver {
    void On(Args& args) { moves.push_back({args.from, args.to}); }
    std::vector<std::pair<int32_t, int32_t>> moves;
};

}  // namespace

// Dragging the first tab over the others of a tab set with a display order moves it to the end
// step by step; the dragged tab stays selected with its page shown.
TEST_F(TabSetDisplay, DraggingATabReordersTheTabsByXdotool)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        YTabSet* set = nullptr;
        std::vector<int32_t> order{0, 1, 2};
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi, [&] {
            set = ShowLiveTabs(dpi);
            set->SetDisplayOrder(&order);
        }));
        YTabItem* synths = set->GetTabAt(0);
        Moves<TabSetArgs> moves;
        set->tabMovedEvent.Connect(&moves, &Moves<TabSetArgs>::On);
        ASSERT_NO_FATAL_FAILURE(Xdotool(ToTab(*set, 0)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"mousedown", "1"}));
        ASSERT_NO_FATAL_FAILURE(Xdotool(ToTab(*set, 1)));
        ASSERT_NO_FATAL_FAILURE(Xdotool(ToTab(*set, 2)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"mouseup", "1"}));
        EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 0}));
        EXPECT_EQ(moves.moves, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {1, 2}}));
        EXPECT_EQ(set->GetTabAt(2), synths);
        EXPECT_EQ(set->GetSelection(), 2);
        EXPECT_TRUE(synths->page->IsVisible());

        // Without a button held, passing over the tabs moves nothing.
        ASSERT_NO_FATAL_FAILURE(Xdotool(ToTab(*set, 0)));
        EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 0}));
        EXPECT_EQ(moves.moves.size(), 2u);
        StopGui();
    }
}

// Dragging a row of an "itemmovable" list over the rows below moves it there: the rows between
// move up, the dragged row stays current and one finished move is posted on the release.
TEST_F(ListBoxDisplay, DraggingARowReordersTheListByXdotool)
{
    constexpr const char* Movable = "<listbox itemmovable=\"1\" selected=\"0\"><item text=\"Kit\"/>"
                                    "<item text=\"Pad\"/><item text=\"Arp\"/><item text=\"Lead\"/>"
                                    "<item text=\"Bass\"/></listbox>";
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        YListBox* list = nullptr;
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi, [&] {
            MakeWindow("live", YPoint{260, 200}, dpi);
            auto* grid = new YGridLayout(window.get(), 1);
            list = MakeList(*window, Column{"live", OwnState, false}, Movable, "list");
            grid->AddControl(list);
            Show();
        }));
        Moves<ListItemMoveArgs> finished;
        list->moveFinishedEvent.Connect(&finished, &Moves<ListItemMoveArgs>::On);
        // The rows' places before the drag: the dragged row follows the pointer during it.
        std::vector<std::vector<std::string>> rows;
        for (int32_t i = 0; i < 3; ++i)
            rows.push_back(ToRow(*list, i));
        ASSERT_NO_FATAL_FAILURE(Xdotool(rows[0]));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"mousedown", "1"}));
        ASSERT_NO_FATAL_FAILURE(Xdotool(rows[1]));
        ASSERT_NO_FATAL_FAILURE(Xdotool(rows[2]));
        EXPECT_TRUE(finished.moves.empty()) << "nothing is finished while the button is held";
        ASSERT_NO_FATAL_FAILURE(Xdotool({"mouseup", "1"}));
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !finished.moves.empty(); }, [&](int32_t) { Pump(); }));
        std::vector<int32_t> order;
        for (const char* text : {"Pad", "Arp", "Kit", "Lead", "Bass"})
            order.push_back(list->FindItemByText(YString::FromLatin1(text)));
        EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 3, 4}));
        EXPECT_EQ(list->GetCurrentIndex(), 2);
        EXPECT_EQ(finished.moves, (std::vector<std::pair<int32_t, int32_t>>{{0, 2}}));
        StopGui();
    }
}

namespace {

// The dialogs that record the help window's page and open the list controls' help menu.
class HelpDialogs {
public:
    HelpDialogs() : saved(GetControlDialogs())
    {
        ControlDialogs recording = saved;
        recording.openHelpContextMenu = &OpenHelpMenu;
        recording.showHelpWindow = [](YControl*, const YString&, const YString& page, bool) {
            pages.push_back(page.ToUTF8StdString());
            return HelpWindowAnswer::Closed;
        };
        pages.clear();
        BindControlDialogs(recording);
    }
    ~HelpDialogs() { BindControlDialogs(saved); }
    HelpDialogs(const HelpDialogs&) = delete;
    HelpDialogs& operator=(const HelpDialogs&) = delete;

    static inline std::vector<std::string> pages;

private:
    ControlDialogs saved;
};

}  // namespace

// A right click on a tab set with a help text opens the help menu at the mouse; a click on its
// "Help" row shows the tab set's help in the help window.
TEST_F(TabSetDisplay, ARightClickOpensTheHelpMenuWhoseHelpShowsTheHelpByXdotool)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        HelpDialogs dialogs;
        YTabSet* set = nullptr;
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi, [&] {
            set = ShowLiveTabs(dpi);
            set->SetHelpText(YString("Switches between the sound sources."));
        }));
        ASSERT_NO_FATAL_FAILURE(Xdotool(ToTab(*set, 1)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "3"}));
        auto* menu = dynamic_cast<PopupMenu*>(module->popupWindow);
        ASSERT_NE(menu, nullptr) << "the help menu is the current popup";
        ASSERT_EQ(menu->GetCount(), 1);
        const unsigned long id = NativeId(*menu);
        ASSERT_TRUE(AppearsOnScreen(id));
        EXPECT_EQ(set->GetSelection(), 0) << "the right click selects no tab";
        ASSERT_NO_FATAL_FAILURE(Xdotool(ToPopupRow(*menu, 0)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !HelpDialogs::pages.empty(); }, [&](int32_t) { Pump(); }));
        ASSERT_EQ(HelpDialogs::pages.size(), 1u);
        EXPECT_NE(HelpDialogs::pages[0].find("Switches between the sound sources."), std::string::npos)
            << HelpDialogs::pages[0];
        EXPECT_TRUE(LeavesScreen(id));
        StopGui();
    }
}

class ListWindowDisplay : public ListsDisplayTest {
protected:
    // A window of every list control that takes the focus: a menu bar, a fitted tab set, a
    // splitter of two lists and a tree with check boxes.
    void ShowListWindow(double dpi, const char* leftList = Banks)
    {
        MakeWindow("window", YPoint{420, 320}, dpi);
        auto* column = new YStackLayout(window.get(), StackVertical);
        auto* bar = new YMenuBar(window.get(), Id("menu"));
        YElement barNode;
        controltree::LoadXml(barNode, "<menubar><item text=\"File\"><item text=\"Open\" id=\"1\"/></item></menubar>");
        bar->LoadProperties(barNode);
        column->AddControl(bar);
        auto* set = new YTabSet(window.get(), Id("tabs"), true);
        for (const char* name : {"Banks", "Tree"})
            set->AddTab(MakeTextPainter(YString::FromLatin1(name), TextLayout::SingleLineVCenter), nullptr);
        column->AddControl(set);
        auto* splitter = new YSplitter(window.get(), Id("split"), SplitterBackground::Shown);
        splitter->SetGridSize(2, 1);
        const Column own{"live", OwnState, false};
        splitter->SetCellControl(0, 0, MakeList(*splitter, own, leftList, "banks"));
        splitter->SetCellControl(1, 0, MakeList(*splitter, own, Presets, "presets"));
        column->AddControl(splitter);
        auto* tree = new YElementTreeControl(window.get(), Id("tree"));
        YElement treeNode;
        controltree::LoadXml(treeNode, "<treecontrol checkboxes=\"1\"><item text=\"Bank\"><item text=\"Pad\"/>"
                                       "</item></treecontrol>");
        tree->LoadProperties(treeNode);
        column->AddControl(tree);
        Show();
        set->Actualise();
        Pump();
    }
    std::string Focused() const
    {
        YControl* focused = window->GetFocusedControl();
        return focused != nullptr ? focused->GetId().ToUTF8StdString() : "(none)";
    }
};

// Keyboard only: Tab walks the ring of the list controls in their order and comes back to the
// first; Shift+Tab walks it back.
TEST_F(ListWindowDisplay, TabReachesEachListControlInTurn)
{
    const std::vector<std::string> ring{"menu", "tabs", "banks", "presets", "tree"};
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi, [&] { ShowListWindow(dpi); }));
        window->FindById(Id("menu"))->SetFocus();
        Pump();
        std::vector<std::string> reached{Focused()};
        for (size_t i = 0; i < ring.size(); ++i) {
            ASSERT_NO_FATAL_FAILURE(Key("Tab"));
            reached.push_back(Focused());
        }
        std::vector<std::string> expected = ring;
        expected.push_back(ring[0]);
        EXPECT_EQ(reached, expected);
        ASSERT_NO_FATAL_FAILURE(Key("shift+Tab"));
        EXPECT_EQ(Focused(), "tree");
        ASSERT_NO_FATAL_FAILURE(Key("shift+Tab"));
        EXPECT_EQ(Focused(), "presets");
        StopGui();
    }
}

// A window closed and made again, with the left list's rows in the opposite order, gets back its
// selected tab, its splitter's sizes and the list's selected and checked rows, found by their
// texts.
TEST_F(ListWindowDisplay, AReopenedWindowRestoresTabSplitterAndListByText)
{
    constexpr const char* Checked = "<listbox checkboxes=\"1\" selected=\"0\"><item text=\"Kit\"/>"
                                    "<item text=\"Pad\"/><item text=\"Arp\"/></listbox>";
    constexpr const char* Reversed = "<listbox checkboxes=\"1\" selected=\"0\"><item text=\"Arp\"/>"
                                     "<item text=\"Pad\"/><item text=\"Kit\"/></listbox>";
    ASSERT_NO_FATAL_FAILURE(StartHeadless(96));
    MakeBuiltInStyle();
    ShowListWindow(96, Reversed);
    auto* splitter = static_cast<YSplitter*>(window->FindById(Id("split")));
    const int32_t defaultWidth = splitter->GetCellControl(0, 0)->GetSize().x;
    window.reset();

    ShowListWindow(96, Checked);
    auto* set = static_cast<YTabSet*>(window->FindById(Id("tabs")));
    auto* list = static_cast<YListBox*>(window->FindById(Id("banks")));
    splitter = static_cast<YSplitter*>(window->FindById(Id("split")));
    set->SetSelection(YValueBinding<int32_t>(1), false);
    splitter->columns[0].size.Assign(260.0);
    splitter->columns[1].size.Assign(140.0);
    window->RecalcLayout();
    Pump();
    list->SelectItem(2, false);       // Arp
    list->SetItemCheck(0, 1, false);  // Kit checked
    list->SetItemCheck(1, 2, false);  // Pad grayed
    const int32_t leftWidth = splitter->GetCellControl(0, 0)->GetSize().x;
    ASSERT_NE(leftWidth, defaultWidth) << "the sizes set differ from the defaults";
    YElement state(YString("state"));
    window->SaveWindowState(state);
    window.reset();

    ShowListWindow(96, Reversed);
    window->LoadWindowState(state);
    window->RecalcLayout();
    Pump();
    set = static_cast<YTabSet*>(window->FindById(Id("tabs")));
    list = static_cast<YListBox*>(window->FindById(Id("banks")));
    splitter = static_cast<YSplitter*>(window->FindById(Id("split")));
    EXPECT_EQ(set->GetSelection(), 1);
    EXPECT_EQ(splitter->GetCellControl(0, 0)->GetSize().x, leftWidth);
    EXPECT_EQ(list->GetCurrentIndex(), list->FindItemByText(YString("Arp")));
    EXPECT_EQ(list->GetItemState(list->FindItemByText(YString("Kit"))) & ItemFlagCheckMask, 1);
    EXPECT_EQ(list->GetItemState(list->FindItemByText(YString("Pad"))) & ItemFlagCheckMask, 2);
    EXPECT_EQ(list->GetItemState(list->FindItemByText(YString("Arp"))) & ItemFlagCheckMask, 0);
}
