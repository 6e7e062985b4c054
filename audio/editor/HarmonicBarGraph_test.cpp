/*
 * Drives one bar graph inside a graph editor and checks what it draws and which values it changes.
 * SetUp binds the graph to a plain array and count, so a test can alter values, count or reference
 * directly and then paint or send messages. Painting goes to a recording drawer, whose calls are
 * compared by rectangle and colour; input goes through the editor's own message entry, and BarLog
 * keeps the bars named by change events. The click settings are globals, so both SetUp and
 * TearDown reset them.
 */
#include "audio/editor/HarmonicBarGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/ClickRulesTestCases.h"
#include "controls/RoutingTestHelpers.h"
#include "controls/lists/PopupList.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "graphs/editor/GraphEditorTestHelpers.h"
#include "graphs/editor/YGraphEditor.h"
#include "gui/GuiSettings.h"
#include "gui/VirtualKeys.h"

namespace {

// Keeps bar indices in the order the events came, so a test can check both which bars changed and
// that none changed twice.
struct BarLog : YEventReceiver {
    void On(EnvelopeChangeArgs& args) { bars.push_back(args.pointIndex); }
    std::vector<int32_t> bars;
};

// 32 bars of 10 pixels over a plot of 322 x 202 pixels (320 columns and 200 rows inside).
class HarmonicBarGraphTest : public standardtest::StandardControlTest {
protected:
    void SetUp() override
    {
        StandardControlTest::SetUp();
        RightClickDefault = false;
        TabletMode = false;
        window->SetSize(YPoint{600, 500});
        editor = new YGraphEditor(window.get(), YString("graph"));
        editor->SetZoomFlags(YGraphEditor::ZoomX | YGraphEditor::ZoomY, false);
        drawer.colors = {{StyleColor::Shape, 0xFF204060}, {StyleColor::Blue, 0xFFC08000}};
        drawer.fonts = {{StyleFont::Normal, &small}};
        std::fill(std::begin(values), std::end(values), 0.0f);
        graph.values = values;
        graph.count = &count;
        graph.changed.Connect(&changes, &BarLog::On);
        editor->AddGraph(&graph, GraphRange::Take);
        ASSERT_TRUE(graphtest::LayOutPlot(*editor, 322, 202));
    }
    void TearDown() override
    {
        RightClickDefault = false;
        TabletMode = false;
        StandardControlTest::TearDown();
    }
    int32_t Send(int32_t type, YPoint at, uint8_t keys = 0, int32_t touch = 0)
    {
        // Adds the editor's window origin, which the graph's OnMessage takes off again, so tests
        // work in editor coordinates.
        ControlMessage m = MakeControlMessage(window.get(), type, at.x + editor->GetWindowOrigin().x,
                                              at.y + editor->GetWindowOrigin().y, keys);
        m.touchPoint = touch;
        return editor->OnMessage(m);
    }
    // The middle of bar k at the height fraction fy of the plot (0 the bottom row, 1 the top).
    YPoint AtBar(int32_t k, double fy) const
    {
        // Bar k fills columns 10k + 1 to 10k + 10 after p.x0, so + 6 lands in its middle. The plot
        // spans 201 steps, so 0.75 goes lrint(150.75) = 151 rows above p.y1.
        const YRect& p = editor->plotRect;
        return YPoint{p.x0 + 10 * k + 6, p.y1 - int32_t(std::lrint(fy * (p.y1 - p.y0)))};
    }
    // The current popup menu taken from the GUI and deleted.
    void DropMenu(PopupList* menu)
    {
        // The GUI must forget the menu before it is deleted, or it would keep a dangling pointer.
        module->popupWindow = nullptr;
        menu->CloseNativeWindow();
        delete menu;
    }
    std::vector<RecordingDrawer::Call> Paint()
    {
        // Old calls are cleared first so counts cover one paint; labels and other calls stay in
        // drawer.calls for the test to look up.
        drawer.calls.clear();
        graph.Paint(*editor, drawer);
        return drawer.Of("FillRectangle");
    }

    YGraphEditor* editor = nullptr;
    HarmonicBarGraph graph;
    // As long as MaxBars, so a count set too high still has real entries to be read.
    float values[256];
    int32_t count = 32;
    BarLog changes;
    RecordingDrawer drawer;
};

TEST_F(HarmonicBarGraphTest, OctaveBarsGetAHighlightedColumnAndALabel)
{
    const YRect& p = editor->plotRect;
    const auto fills = Paint();
    // 32 bars and six octave columns, each column drawn before its bar.
    ASSERT_EQ(fills.size(), 38u);
    std::vector<int32_t> columns;
    // All values equal the reference, so each bar is one row at the bottom and only a column spans
    // the full inner height.
    for (const auto& fill : fills)
        if (fill.rect.y0 == p.y0 + 1 && fill.rect.y1 == p.y1 - 1) {
            EXPECT_EQ(fill.color, 0x64C08000u) << "the highlight at alpha ((256 * 100) >> 8) & 0x7F";
            columns.push_back((fill.rect.x0 - p.x0 - 1) / 10);
        }
    EXPECT_EQ(columns, (std::vector<int32_t>{0, 1, 3, 7, 15, 31}));

    const char* labels[] = {"Fundamental", "+1 oct", "+2 oct", "+3 oct", "+4 oct", "+5 oct"};
    ASSERT_EQ(graph.labelCache.size(), 6u);
    for (size_t i = 0; i < columns.size(); ++i) {
        const auto& mask = graph.labelCache.at(columns[i]);
        EXPECT_EQ(mask->text.ToUTF8StdString(), labels[i]);
        EXPECT_GT(mask->height, mask->width) << labels[i] << " is turned upright";
    }
    EXPECT_EQ(HarmonicBarGraph::LabelOf(2), YString());
    EXPECT_EQ(HarmonicBarGraph::LabelOf(255).ToUTF8StdString(), "+8 oct");
    // White text on the dark octave colour, at its alpha; the masks stay cached.
    const auto masks = drawer.Of("AlphaMask");
    ASSERT_EQ(masks.size() + drawer.Count("StretchBlt"), 6u);
    for (const auto& mask : masks)
        EXPECT_EQ(mask.color, 0xDCFFFFFFu);
    const BarLabelMask* first = graph.labelCache.at(0).get();
    const uint8_t* coverage = first->coverage;
    Paint();
    EXPECT_EQ(graph.labelCache.at(0).get(), first);
    EXPECT_EQ(graph.labelCache.at(0)->coverage, coverage) << "not rendered again";
}

TEST_F(HarmonicBarGraphTest, BarsSpanFromTheReferenceInTheirColours)
{
    const YRect& p = editor->plotRect;
    values[2] = 0.5;
    values[3] = 1.0;
    values[4] = 0.25;
    graph.reference = 0.25;
    auto fills = Paint();
    // Bar k fills columns 10k + 2 .. 10k + 9 of the plot (its octave column starts at 10k + 1).
    auto barOf = [&](int32_t k) {
        // An octave column starts one pixel further left, at 10k + 1, so this matches the bar
        // alone; an unknown bar gives an empty call.
        const auto at = std::find_if(fills.begin(), fills.end(),
                                     [&](const RecordingDrawer::Call& c) { return c.rect.x0 == p.x0 + 10 * k + 2; });
        return at == fills.end() ? RecordingDrawer::Call{} : *at;
    };
    // The reference 0.25 is 50 of the 200 rows up from the lowest one.
    const int32_t referenceRow = p.y1 - 1 - 50;
    EXPECT_EQ(barOf(2).rect, (YRect{p.x0 + 22, p.y1 - 1 - 100, p.x0 + 29, referenceRow}));
    EXPECT_EQ(barOf(2).color, 0xDC204060u) << "style colour 1 at alpha (256 * 220) >> 8";
    // A value of 1 maps 200 rows up, which is p.y0, and is cut to the first row inside.
    EXPECT_EQ(barOf(3).rect, (YRect{p.x0 + 32, p.y0 + 1, p.x0 + 39, referenceRow})) << "the top row at most";
    // Green is (128 * 70 + 64 * 185) >> 8 = 81 = 0x51, blue (0 * 70 + 96 * 185) >> 8 = 69 = 0x45.
    EXPECT_EQ(barOf(3).color, 0xDC4B5145u) << "mixed 70/256 towards the highlight";
    EXPECT_EQ(barOf(4).rect, (YRect{p.x0 + 42, referenceRow, p.x0 + 49, referenceRow})) << "one row at the reference";
    EXPECT_EQ(barOf(0).rect, (YRect{p.x0 + 2, referenceRow, p.x0 + 9, p.y1 - 1})) << "below the reference";

    // A transparent highlight leaves the octave bars in the bar colour.
    drawer.colors[StyleColor::Blue] = 0x00C08000;
    fills = Paint();
    EXPECT_EQ(barOf(3).color, 0xDC204060u);
}

TEST_F(HarmonicBarGraphTest, NothingIsDrawnOrHandledWithoutRoomOrBars)
{
    // 256 bars on 320 columns: less than two pixels each, drawn without gaps.
    count = 256;
    auto fills = Paint();
    ASSERT_FALSE(fills.empty());
    const YRect& p = editor->plotRect;
    // Columns start at the top inner row and the zero bars lie at the bottom, so the first fill
    // that starts lower is bar 0.
    const auto narrow = std::find_if(fills.begin(), fills.end(), [&](const auto& c) { return c.rect.y0 != p.y0 + 1; });
    ASSERT_NE(narrow, fills.end());
    EXPECT_EQ(narrow->rect.x0, p.x0 + 1);
    // Bar 0 ends at 320 / 256 = 1.25 pixels, truncated to 1, so both edges fall on p.x0 + 1.
    EXPECT_EQ(narrow->rect.x1, p.x0 + 1) << "a bar of one column keeps its column";
    // Fewer columns than bars: nothing at all.
    ASSERT_TRUE(graphtest::LayOutPlot(*editor, 200, 202));
    // 198 columns for 256 bars is about 0.77 a bar, under the limit of 1.
    EXPECT_TRUE(Paint().empty());
    EXPECT_TRUE(drawer.calls.empty());
    count = 0;
    EXPECT_TRUE(Paint().empty());
    // A count past the arrays' 256 entries reads none beyond them (ASan).
    ASSERT_TRUE(graphtest::LayOutPlot(*editor, 1200, 202));
    count = 100000;
    // Nine octave bars: k + 1 runs through the powers of two from 1 to 256.
    EXPECT_EQ(Paint().size(), 256u + 9u) << "256 bars and the octave columns up to 256";
    count = 0;
    EXPECT_EQ(Send(MessageLeftDown, AtBar(0, 0.5), keystate::LeftButton), 0);
}

TEST_F(HarmonicBarGraphTest, ALeftDragSetsEveryBarItCrosses)
{
    EXPECT_EQ(Send(MessageLeftDown, AtBar(4, 0.75), keystate::LeftButton), 1);
    for (int32_t k = 5; k <= 8; ++k)
        Send(MessagePointerMove, AtBar(k, 0.75), keystate::LeftButton);
    // Far above the plot: clamped to the maximum.
    Send(MessagePointerMove, YPoint{AtBar(9, 0).x, editor->plotRect.y0 - 500}, keystate::LeftButton);
    EXPECT_EQ(Send(MessageLeftUp, AtBar(9, 0.75)), 1);
    EXPECT_EQ(Send(MessageLeftUp, AtBar(9, 0.75)), 0) << "a release outside a drag";
    // The press counts as the first change, each move lands on a new bar, and the releases add
    // nothing.
    EXPECT_EQ(changes.bars, (std::vector<int32_t>{4, 5, 6, 7, 8, 9}));
    // One row is 1 / 200 of the range, so a rounding of about one row stays within the tolerance.
    for (int32_t k = 4; k <= 8; ++k)
        EXPECT_NEAR(values[k], 0.75, 0.006) << k;
    EXPECT_EQ(values[9], 1.0f);
    EXPECT_EQ(values[3], 0.0f);
    // Another range: the value under the pointer maps onto it.
    graph.minimum = -1;
    // Half height gives -1 + 2 * 0.5 = 0; the range is twice as wide, and so is a row's share of
    // it.
    Send(MessageLeftDown, AtBar(10, 0.5), keystate::LeftButton);
    EXPECT_NEAR(values[10], 0.0, 0.011);
}

TEST_F(HarmonicBarGraphTest, ACtrlDragMovesItsBarByATenthOfAPercentPerPixel)
{
    values[5] = 0.5;
    // The press is at height 0.2 while the value is 0.5, so a jump to the pointer would show.
    const YPoint start = AtBar(5, 0.2);
    Send(MessageLeftDown, start, keystate::LeftButton | keystate::Ctrl);
    EXPECT_EQ(values[5], 0.5f) << "no movement yet";
    // Ten pixels up, over another bar: still bar 5, and 1 % of the range.
    Send(MessagePointerMove, YPoint{AtBar(20, 0).x, start.y - 10}, keystate::LeftButton | keystate::Ctrl);
    EXPECT_FLOAT_EQ(values[5], 0.51f);
    EXPECT_EQ(values[20], 0.0f);
    EXPECT_EQ(graph.lastDragPoint, start) << "the pointer is put back";
    EXPECT_EQ(changes.bars, (std::vector<int32_t>{5}));
    Send(MessagePointerMove, YPoint{start.x, start.y + 5000}, keystate::LeftButton | keystate::Ctrl);
    EXPECT_EQ(values[5], 0.0f) << "clamped to the minimum";
    Send(MessageLeftUp, start);

    // Touch pointers move their reference along.
    graph.minimum = 0;
    values[5] = 0.5;
    Send(MessageLeftDown, start, keystate::LeftButton | keystate::Ctrl, 3);
    Send(MessagePointerMove, YPoint{start.x, start.y - 20}, keystate::LeftButton | keystate::Ctrl, 3);
    EXPECT_FLOAT_EQ(values[5], 0.52f);
    // A finger can't be put back like the mouse pointer, so the next move is measured from here.
    EXPECT_EQ(graph.lastDragPoint, (YPoint{start.x, start.y - 20}));
}

TEST_F(HarmonicBarGraphTest, RightClicksResetOrOpenTheMenuByTheSettingAndCtrlAlone)
{
    // 0.125 is exact in float, so the resets can be compared for equality.
    graph.reference = 0.125;
    for (const clickrulestest::RightClickCase& c : clickrulestest::RightClickCases) {
        RightClickDefault = c.setting;
        values[6] = 0.75;
        Send(MessageRightDown, AtBar(6, 0.5), keystate::RightButton | c.keys);
        Send(MessageRightUp, AtBar(6, 0.5), c.keys);
        // Null when no popup is open, which is what a case that resets must leave.
        auto* menu = dynamic_cast<PopupList*>(module->popupWindow);
        const std::string label = c.Label();
        EXPECT_EQ(values[6], c.resets ? 0.125f : 0.75f) << label;
        ASSERT_EQ(menu != nullptr, !c.resets) << label;
        if (menu == nullptr)
            continue;
        EXPECT_EQ(menu->GetId(), YString("Menu"));
        PopupChoiceArgs choice;
        choice.value = HarmonicBarGraph::DefaultValueCommand;
        // Raising the event takes the same way as a user's choice, into OnMenuCommand, which
        // ShowMenu connected.
        menu->choiceEvent.ExecuteImmediately(choice);
        EXPECT_EQ(values[6], 0.125f) << label << ": \"Default value\"";
        // Removed before the next case, whose check would otherwise find this menu.
        DropMenu(menu);
    }
    // With the setting on, a right drag resets every bar it crosses.
    RightClickDefault = true;
    // Bar 15 is filled too but not crossed, which shows where the drag ends.
    std::fill(values + 10, values + 16, 0.9f);
    changes.bars.clear();
    Send(MessageRightDown, AtBar(10, 0.5), keystate::RightButton);
    for (int32_t k = 11; k <= 14; ++k)
        Send(MessagePointerMove, AtBar(k, 0.1), keystate::RightButton);
    Send(MessageRightUp, AtBar(14, 0.1));
    EXPECT_EQ(changes.bars, (std::vector<int32_t>{10, 11, 12, 13, 14}));
    EXPECT_EQ(std::count(values + 10, values + 15, 0.125f), 5);
    EXPECT_EQ(values[15], 0.9f);
    // Beside the bars a right click is used and changes nothing.
    const YRect& p = editor->plotRect;
    // BarAt gives -1 there, yet the held right button makes the graph claim the message.
    EXPECT_EQ(Send(MessageRightDown, YPoint{p.x1 + 3, p.y0 + 3}, keystate::RightButton), 1);
}

TEST_F(HarmonicBarGraphTest, TheMenuOffersHelpOnlyWithAHelpText)
{
    for (bool help : {false, true}) {
        editor->SetHelpText(help ? YString("<name>Magnitudes</name>") : YString());
        graph.ShowMenu(*editor, 3);
        auto* menu = dynamic_cast<PopupList*>(module->popupWindow);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->GetCount(), help ? 2 : 1);
        EXPECT_EQ(graph.menuBar, 3);
        DropMenu(menu);
    }
    // A command for a bar that no longer exists changes nothing.
    graph.menuBar = 40;
    // ShowMenu has left menuEditor pointing at this editor, so the range check alone, 40 against
    // 32 bars, must drop the command.
    PopupChoiceArgs choice;
    choice.value = HarmonicBarGraph::DefaultValueCommand;
    graph.OnMenuCommand(choice);
    EXPECT_TRUE(changes.bars.empty());
}

TEST_F(HarmonicBarGraphTest, PointerNumbersCursorsAndFocus)
{
    StyleCursor* cursor = nullptr;
    EXPECT_EQ(graph.GetCursorAt(*editor, AtBar(0, 0.5), cursor), StdCursor::Arrow);
    // Numbers at or below 0 are the mouse.
    EXPECT_EQ(Send(MessageLeftDown, AtBar(1, 1), keystate::LeftButton, -3), 1);
    EXPECT_TRUE(graph.pointerState[0].leftPressed);
    EXPECT_EQ(values[1], 1.0f);
    EXPECT_EQ(graph.GetCursorAt(*editor, AtBar(0, 0.5), cursor), StdCursor::Pen);
    // 16 and above are not handled, whatever the message.
    for (int32_t pointer : {16, 1000}) {
        for (int32_t type : {int32_t(MessageLeftDown), int32_t(MessagePointerMove), int32_t(MessageRightDown),
                             int32_t(MessageLeftUp), int32_t(MessageRightUp)})
            EXPECT_EQ(Send(type, AtBar(2, 1), keystate::LeftButton | keystate::RightButton, pointer), 0)
                << pointer << " type " << type;
    }
    EXPECT_EQ(values[2], 0.0f);
    // Touch pointer 15 keeps its own state; losing the focus clears every one.
    EXPECT_EQ(Send(MessageLeftDown, AtBar(3, 1), keystate::LeftButton, 15), 1);
    EXPECT_TRUE(graph.pointerState[15].leftPressed);
    ControlMessage lost;
    lost.type = MessageFocusLost;
    EXPECT_EQ(editor->OnMessage(lost), 0);
    EXPECT_FALSE(graph.pointerState[15].leftPressed);
    EXPECT_FALSE(graph.pointerState[0].leftPressed);
    // A mouse move without buttons ends the mouse's drag.
    Send(MessageLeftDown, AtBar(4, 1), keystate::LeftButton);
    // The key state has no button, so the pressed flag drops before the drag code runs and bar 5
    // keeps its 0.
    Send(MessagePointerMove, AtBar(5, 1));
    EXPECT_FALSE(graph.pointerState[0].leftPressed);
    EXPECT_EQ(values[5], 0.0f);
}

}  // namespace
