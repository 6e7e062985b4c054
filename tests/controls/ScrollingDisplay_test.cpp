// The person's check of the scroll bars and the scroller container in the built-in style: both
// bars in every state side by side, and a scroller showing part of a larger content, at scales
// 1.0, 1.5 and 2.0 against their goldens. Then the live checks by xdotool at scales 1.0 and
// 1.5: arrow and page clicks step once, the thumb dragged to the end gives maximum - page + 1,
// the arrow and Page keys move a focused bar, and the wheel over a scroller scrolls with Ctrl,
// not without unless "EnableScrollingWithoutCtrl" is on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/layouts/YGridLayout.h"
#include "controls/standard/ScrollerContainer.h"
#include "controls/standard/YLabel.h"
#include "controls/standard/YPanel.h"
#include "controls/standard/YScrollBar.h"
#include "gui/GuiSettings.h"
#include "styles/YTexturedStyles.h"
#include "tests/controls/StandardControlsDisplayTest.h"

namespace {

using namespace controlsdisplay;

// Range 0..99 with a page of 10: a step of 1, and the end at 90.
constexpr int32_t Maximum = 99;
constexpr int32_t Page = 10;
constexpr int32_t End = Maximum - Page + 1;
// How far past a live bar's end the thumb is dragged; the live window leaves that room.
constexpr int32_t BeyondTheEnd = 20;

// A bar in the column's state: horizontal in row 0, vertical in row 1, a quarter scrolled.
const Group Bars = {"scrollbars",
                    2,
                    480,
                    240,
                    [](YControl& window, YGridLayout& grid, const Column& column, int32_t row) {
                        const auto orientation = row == 0 ? ScrollOrientation::Horizontal : ScrollOrientation::Vertical;
                        auto* bar = new Stated<YScrollBar>(column.state, &window,
                                                           Id(std::string("s") + std::to_string(row) + column.name),
                                                           orientation, 0, 99, 25, 25);
                        if (row == 1)
                            bar->SetMinClientSize(LayoutAxis::Y, 150);
                        bar->SetEnabled(column.state != 0);
                        grid.AddControl(bar);
                    },
                    UnswitchedColumns};

// A grid of labels larger than the room a scroller gets.
void FillLabels(YPanel& inner, int32_t columns, int32_t rows)
{
    auto* grid = new YGridLayout(&inner, columns);
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t c = 0; c < columns; ++c) {
            const std::string text = "Row " + std::to_string(row + 1) + ", column " + std::to_string(c + 1);
            grid->AddControl(new YLabel(&inner, Id("l" + std::to_string(row) + "x" + std::to_string(c)),
                                        MakeTextPainter(Id(text), TextLayout::SingleLineVCenter), LabelWidth::Natural));
        }
}

class ScrollingDisplay : public StandardControlsDisplayTest {
protected:
    // The scroller filling its window: both directions, the labels of the given count, scrolled
    // by the given share of each bar's range.
    void ShowScroller(double dpi, int32_t columns, int32_t rows, double share)
    {
        MakeWindow("scroller", YPoint{360, 220}, dpi);
        scroller = new ScrollerContainer(window.get(), YString("scroller"),
                                         ScrollerContainer::AllowHorizontal | ScrollerContainer::AllowVertical,
                                         ControlKind::NoBackground);
        window->SetClientControl(scroller);
        FillLabels(*scroller->Inner, columns, rows);
        Show();
        for (YScrollBar* bar : {scroller->HorizontalBar, scroller->VerticalBar})
            bar->SetPosition(int32_t(bar->GetMaximum() * share), ChangeNotification::On);
        Pump();
    }
    // A horizontal and a vertical bar of range 0..99, page 10, at the start, with room beyond
    // their ends; each a tab stop, as a node's "tabstop" makes a stand-alone bar, so that a
    // click focuses it.
    void ShowLiveBars(double dpi)
    {
        MakeWindow("bars", YPoint{360, 260}, dpi);
        auto* grid = new YGridLayout(window.get(), 3);
        horizontal = new YScrollBar(window.get(), YString("h"), ScrollOrientation::Horizontal, 0, Maximum, 0, Page);
        vertical = new YScrollBar(window.get(), YString("v"), ScrollOrientation::Vertical, 0, Maximum, 0, Page);
        vertical->SetMinClientSize(LayoutAxis::Y, 150);
        for (YScrollBar* bar : {horizontal, vertical}) {
            bar->SetFlag(ControlFlag::tabstop, true);
            bar->SetLayoutRatio(YPoint{0, 0});
            grid->AddControl(bar);
        }
        horizontal->SetMinClientSize(LayoutAxis::X, 240);
        // The room past the bars' ends.
        grid->AddControl(new YLabel(window.get(), YString("room"),
                                    MakeTextPainter("Room", TextLayout::SingleLineVCenter), LabelWidth::Natural));
        Show();
    }
    // The style's arrow length of the bar's orientation at the window's scale.
    int32_t ArrowLength(YScrollBar& bar)
    {
        auto* scaled = dynamic_cast<YTexturedStyles*>(bar.GetScaledStyle());
        if (scaled == nullptr)
            return 0;
        return bar.IsHorizontal() ? scaled->hScrollBar.arrowSizeX : scaled->vScrollBar.arrowSizeY;
    }
    // Moves the pointer to the bar's pixel at the offset along its axis, on its middle line.
    std::vector<std::string> AlongBar(YScrollBar& bar, int32_t offset)
    {
        const YRect r = PixelRect(bar);
        return bar.IsHorizontal() ? MoveTo(r.x0 + offset, (r.y0 + r.y1) / 2) : MoveTo((r.x0 + r.x1) / 2, r.y0 + offset);
    }
    void ClickAlong(YScrollBar& bar, int32_t offset)
    {
        ASSERT_NO_FATAL_FAILURE(Xdotool(AlongBar(bar, offset)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
    }
    // Turns the wheel over the scroller's centre, down (button 5) or up (4), with the modifier
    // held when one is named.
    void Wheel(const char* button, const std::string& modifier = std::string())
    {
        ASSERT_NO_FATAL_FAILURE(Xdotool(At(*scroller)));
        if (modifier.empty()) {
            ASSERT_NO_FATAL_FAILURE(Xdotool({"click", button}));
            return;
        }
        ASSERT_NO_FATAL_FAILURE(Xdotool({"keydown", modifier}));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", button}));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"keyup", modifier}));
    }

    ScrollerContainer* scroller = nullptr;
    YScrollBar* horizontal = nullptr;
    YScrollBar* vertical = nullptr;
};

}  // namespace

TEST_F(ScrollingDisplay, BothScrollBarsInEveryStateAtEachScale)
{
    for (double dpi : Dpis)
        ExpectTheGolden([&] { ShowGroup(Bars, dpi); }, dpi, Name(Bars.name, dpi));
}

TEST_F(ScrollingDisplay, AScrollerShowingPartOfALargerContentAtEachScale)
{
    for (double dpi : Dpis)
        ExpectTheGolden([&] { ShowScroller(dpi, 4, 24, 0.25); }, dpi, Name("scroller", dpi));
}

// Each press on an arrow or in the page area moves once; the thumb follows a drag past the end.
TEST_F(ScrollingDisplay, ArrowAndPageClicksStepOnceAndTheThumbDragsToTheEnd)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi, [&] { ShowLiveBars(dpi); }));
        for (YScrollBar* bar : {horizontal, vertical}) {
            SCOPED_TRACE(bar->IsHorizontal() ? "horizontal" : "vertical");
            Counter changes;
            bar->OnChangeEvent.Connect(&changes, &Counter::On);
            const int32_t a = ArrowLength(*bar);
            const int32_t length = bar->GetLength();
            ASSERT_GE(a, 4) << "the style's arrows";
            ASSERT_GT(length, 4 * a);

            ClickAlong(*bar, length - 1 - (a - 1) / 2);
            EXPECT_EQ(bar->GetScrollPosition(), 1) << "the second arrow: one step";
            ClickAlong(*bar, a / 2);
            EXPECT_EQ(bar->GetScrollPosition(), 0) << "the first arrow: one step back";
            ClickAlong(*bar, a / 2);
            EXPECT_EQ(bar->GetScrollPosition(), 0) << "at the start already";
            EXPECT_EQ(changes.count, 2) << "only the moves run on-change";

            ClickAlong(*bar, (bar->GetThumbEnd() + length - a) / 2);
            EXPECT_EQ(bar->GetScrollPosition(), Page) << "after the thumb: one page";
            ClickAlong(*bar, (a + bar->GetThumbStart()) / 2);
            EXPECT_EQ(bar->GetScrollPosition(), 0) << "before the thumb: one page back";

            // Grabbed at its middle, dragged past the bar's end (inside the window), released there.
            ASSERT_NO_FATAL_FAILURE(Xdotool(AlongBar(*bar, (bar->GetThumbStart() + bar->GetThumbEnd()) / 2)));
            ASSERT_NO_FATAL_FAILURE(Xdotool({"mousedown", "1"}));
            EXPECT_TRUE(bar->IsDragging());
            ASSERT_NO_FATAL_FAILURE(Xdotool(AlongBar(*bar, length + BeyondTheEnd)));
            ASSERT_NO_FATAL_FAILURE(Xdotool({"mouseup", "1"}));
            EXPECT_FALSE(bar->IsDragging());
            EXPECT_EQ(bar->GetScrollPosition(), End) << "maximum - page + 1";
            EXPECT_EQ(bar->GetThumbEnd(), length - a - 1) << "the thumb ends on the last track pixel";
        }
        StopGui();
    }
}

// Dragged far out of the window and released there: the window keeps the pointer, so the thumb
// reaches the end and the release ends the drag.
TEST_F(ScrollingDisplay, TheThumbDraggedOutOfTheWindowReachesTheEndAndStopsAtTheRelease)
{
    // Past every live window's far edge at each scale, still on the screen.
    constexpr int32_t OutOfTheWindow = 500;
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi, [&] { ShowLiveBars(dpi); }));
        for (YScrollBar* bar : {horizontal, vertical}) {
            SCOPED_TRACE(bar->IsHorizontal() ? "horizontal" : "vertical");
            const int32_t a = ArrowLength(*bar);
            const int32_t length = bar->GetLength();
            ASSERT_NO_FATAL_FAILURE(Xdotool(AlongBar(*bar, (bar->GetThumbStart() + bar->GetThumbEnd()) / 2)));
            ASSERT_NO_FATAL_FAILURE(Xdotool({"mousedown", "1"}));
            EXPECT_TRUE(bar->IsDragging());
            ASSERT_NO_FATAL_FAILURE(Xdotool(AlongBar(*bar, length + OutOfTheWindow)));
            EXPECT_TRUE(bar->IsDragging()) << "leaving the window keeps the drag";
            ASSERT_NO_FATAL_FAILURE(Xdotool({"mouseup", "1"}));
            EXPECT_FALSE(bar->IsDragging()) << "the release outside ends the drag";
            EXPECT_EQ(bar->GetScrollPosition(), End) << "maximum - page + 1";
            EXPECT_EQ(bar->GetThumbEnd(), length - a - 1);
            // Back over the bar's start with no button down: nothing drags any more.
            ASSERT_NO_FATAL_FAILURE(Xdotool(AlongBar(*bar, a / 2)));
            EXPECT_EQ(bar->GetScrollPosition(), End);
        }
        StopGui();
    }
}

// Keyboard only, once a click has focused the bar: the arrow keys step, Page Down and Page Up
// page, End and Home go to the ends.
TEST_F(ScrollingDisplay, TheArrowAndPageKeysMoveAFocusedBar)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi, [&] { ShowLiveBars(dpi); }));
        // A click on the first arrow at the start focuses the bar and moves nothing.
        ClickAlong(*vertical, ArrowLength(*vertical) / 2);
        ASSERT_EQ(window->GetFocusedControl(), vertical);
        ASSERT_EQ(vertical->GetScrollPosition(), 0);

        struct Step {
            const char* key;
            int32_t position;  // after the key
        } steps[] = {
            {"Down", 1},     {"Down", 2},  {"Up", 1},     {"Page_Down", 11}, {"Page_Down", 21},
            {"Page_Up", 11}, {"End", End}, {"Down", End}, {"Home", 0},       {"Up", 0},
        };
        for (const Step& step : steps) {
            ASSERT_NO_FATAL_FAILURE(Key(step.key));
            EXPECT_EQ(vertical->GetScrollPosition(), step.position) << step.key;
        }
        EXPECT_EQ(horizontal->GetScrollPosition(), 0) << "the other bar has no focus";
        StopGui();
    }
}

// The wheel over the scroller's content scrolls the vertical bar with Ctrl held; without Ctrl
// only once "EnableScrollingWithoutCtrl" is on.
TEST_F(ScrollingDisplay, TheWheelOverAScrollerScrollsWithCtrl)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        EnableScrollingWithoutCtrl = false;
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi, [&] { ShowScroller(dpi, 4, 24, 0); }));
        YScrollBar& bar = *scroller->VerticalBar;
        ASSERT_TRUE(bar.IsEffectivelyEnabled()) << "the content is taller than the room";
        const int32_t step = bar.GetStep();
        ASSERT_GT(step, 1);

        ASSERT_NO_FATAL_FAILURE(Wheel("5"));
        EXPECT_EQ(bar.GetScrollPosition(), 0) << "a plain wheel without the setting";
        EXPECT_EQ(scroller->Inner->GetScrollOffset().y, 0);

        ASSERT_NO_FATAL_FAILURE(Wheel("5", "ctrl"));
        EXPECT_EQ(bar.GetScrollPosition(), step) << "one notch down with Ctrl: one step";
        EXPECT_EQ(scroller->Inner->GetScrollOffset().y, -step) << "the content moved with the bar";
        ASSERT_NO_FATAL_FAILURE(Wheel("5", "ctrl"));
        EXPECT_EQ(bar.GetScrollPosition(), 2 * step);
        ASSERT_NO_FATAL_FAILURE(Wheel("4", "ctrl"));
        EXPECT_EQ(bar.GetScrollPosition(), step) << "one notch up";
        EXPECT_EQ(scroller->HorizontalBar->GetScrollPosition(), 0) << "the vertical bar takes the wheel";

        EnableScrollingWithoutCtrl = true;
        ASSERT_NO_FATAL_FAILURE(Wheel("5"));
        EXPECT_EQ(bar.GetScrollPosition(), 2 * step) << "a plain wheel with the setting on";
        StopGui();
    }
}
