/*
 * Drives the step graph through a real editor and checks the values, events, cursors and drawing
 * that result. The fixture binds eight steps to a StepShapeGraph; Send delivers messages through
 * the editor, and AtStep turns a step and height into a point. StepLog records the step indexes of
 * change events, and of type events where a generator is used. Mouse settings are global, so they
 * are set before each test and restored after it. Painting tests call Paint directly and read the
 * recording drawer.
 */
#include "audio/graphs/StepGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/generator/ShapeTables.h"
#include "audio/generator/YSignalGenerator.h"
#include "controls/ClickRulesTestCases.h"
#include "controls/RoutingTestHelpers.h"
#include "controls/lists/PopupList.h"
#include "controls/registry/ControlTreeTestHelpers.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "graphs/editor/YGraphEditor.h"
#include "gui/GuiSettings.h"
#include "gui/VirtualKeys.h"

namespace {

// Counts the events of one kind and keeps their step indexes.
struct StepLog : YEventReceiver {
    void On(EnvelopeChangeArgs& args) { steps.push_back(args.pointIndex); }
    std::vector<int32_t> steps;
};

class StepGraphTest : public standardtest::StandardControlTest {
protected:
    void SetUp() override
    {
        StandardControlTest::SetUp();
        // Both settings are global and change what clicks and drags do, so each test starts from
        // known values.
        RightClickDefault = false;
        TabletMode = false;
        BuildShapeTables();
        editor = new YGraphEditor(window.get(), YString("graph"));
        editor->SetZoomFlags(YGraphEditor::ZoomX | YGraphEditor::ZoomY, false);
        drawer.colors = {{StyleColor::Shape, 0xFF204060}};
        std::fill(values, values + 32, 0.0);
        graph.values = values;
        graph.count = &count;
        graph.OnStepChanged.Connect(&changes, &StepLog::On);
        editor->AddGraph(&graph, GraphRange::Take);
        LayOut(YPoint{360, 260});
        // A plot whose quarter height is a whole row.
        const int32_t extra = (editor->plotRect.y1 - editor->plotRect.y0) % 4;
        LayOut(YPoint{360, 260 - extra});
    }
    void TearDown() override
    {
        // Restores the globals that tests switch on, so they cannot leak into tests that run
        // later.
        RightClickDefault = false;
        TabletMode = false;
        StandardControlTest::TearDown();
    }
    void LayOut(YPoint size)
    {
        editor->RecalcLayout();
        editor->SetSize(size);
        controltree::UpdateTree(*editor);
    }
    int32_t Send(int32_t type, YPoint at, uint8_t keys = 0, int32_t touch = 0)
    {
        // The window origin is added here because the graph subtracts it again to get editor
        // coordinates.
        ControlMessage m = MakeControlMessage(window.get(), type, at.x + editor->GetWindowOrigin().x,
                                              at.y + editor->GetWindowOrigin().y, keys);
        m.touchPoint = touch;
        return editor->OnMessage(m);
    }
    // The middle column of the step, at the height fraction of the plot (0 bottom row, 1 top).
    YPoint AtStep(int32_t step, double fy) const
    {
        const YRect& p = editor->plotRect;
        // With 8 steps across 320 pixels, step 3 gives 3.5 * 40 = 140 from the left edge. Dividing
        // by count means it must not be 0 when this is called.
        const double x = p.x0 + (step + 0.5) * (p.x1 - p.x0) / count;
        return YPoint{int32_t(x), p.y1 - int32_t(std::lrint(fy * (p.y1 - p.y0)))};
    }

    YGraphEditor* editor = nullptr;
    StepShapeGraph graph;
    double values[32];
    int32_t count = 8;
    StepLog changes;
    RecordingDrawer drawer;
};

TEST_F(StepGraphTest, ClicksSetTheStepUnderThePointerQuantisedToTheLevels)
{
    ASSERT_EQ((editor->plotRect.y1 - editor->plotRect.y0) % 4, 0) << "a quarter of the plot is a whole row";
    struct Case {
        int32_t levels;
        double fy;
        double value;
    } cases[] = {
        {5, 1.0, 1},    {5, 0.5, 0},   {5, 0.25, -0.5},
        {5, 0.0, -1},   {5, 0.6, 0},    // 0.2 snaps to the nearest of five levels
        {1, 0.75, 0.5}, {1, 0.6, 0.2},  // continuous: the mapped row, as a float
    };
    for (const Case& c : cases) {
        graph.levels = c.levels;
        changes.steps.clear();
        const YPoint at = AtStep(3, c.fy);
        // AtStep rounds to a whole row, so a height of 0.6 is only roughly 0.6. For continuous
        // values the expectation is computed from the row actually hit; the table's value is
        // compared only for snapped rows.
        const double y = graph.mapY.ToValue(at.y);
        const double expected = c.levels < 2 ? double(float(-1 + 2 * y)) : c.value;
        // Each click is a press and a release, and both must report 1. The single entry expected
        // in the log shows that the release fires no second event.
        EXPECT_EQ(Send(MessageLeftDown, at, keystate::LeftButton), 1);
        EXPECT_EQ(Send(MessageLeftUp, at), 1);
        EXPECT_EQ(values[3], expected) << c.levels << " at " << c.fy;
        EXPECT_EQ(values[3], double(float(values[3]))) << "stored as a float";
        EXPECT_EQ(changes.steps, std::vector<int32_t>{3});
    }
    // A drag writes every step it crosses; a release outside a drag is not handled.
    graph.levels = 1;
    changes.steps.clear();
    // The press writes step 1 itself, and the four moves write steps 2 to 5, which gives the five
    // events below.
    Send(MessageLeftDown, AtStep(1, 0.75), keystate::LeftButton);
    for (int32_t step = 2; step <= 5; ++step)
        Send(MessagePointerMove, AtStep(step, 0.75), keystate::LeftButton);
    Send(MessageLeftUp, AtStep(5, 0.75));
    EXPECT_EQ(changes.steps, (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Send(MessageLeftUp, AtStep(5, 0.75)), 0);
}

TEST_F(StepGraphTest, ACtrlDragMovesItsStepByAThousandthOfTheRangePerPixelWithThePointerKept)
{
    graph.levels = 5;  // ignored by the fine adjustment
    values[2] = 0.25;
    const YPoint start = AtStep(2, 0.5);
    // On the press the distance is 0, so the graph returns before writing and the value is not
    // even rounded.
    Send(MessageLeftDown, start, keystate::LeftButton | keystate::Ctrl);
    EXPECT_EQ(values[2], 0.25) << "no movement yet";
    // Ten pixels up, in a neighbouring step: still step 2.
    Send(MessagePointerMove, YPoint{AtStep(3, 0.5).x, start.y - 10}, keystate::LeftButton | keystate::Ctrl);
    // One pixel is 0.001 of the range of 2, so ten pixels add 0.02 and the value becomes 0.27,
    // rounded to float.
    EXPECT_DOUBLE_EQ(values[2], double(float(0.25 + 10 * (2 * 0.001))));
    EXPECT_EQ(values[3], 0.0);
    EXPECT_EQ(graph.lastPos, start) << "the pointer is put back where the drag started";
    // Far below the range: clamped to the minimum.
    Send(MessagePointerMove, YPoint{start.x, start.y + 5000}, keystate::LeftButton | keystate::Ctrl);
    EXPECT_EQ(values[2], -1.0);
    Send(MessageLeftUp, start);

    // In tablet mode the pointer stays where it went, and the next step counts from there.
    TabletMode = true;
    values[2] = 0;
    Send(MessageLeftDown, start, keystate::LeftButton | keystate::Ctrl);
    const YPoint moved{start.x, start.y - 4};
    Send(MessagePointerMove, moved, keystate::LeftButton | keystate::Ctrl);
    EXPECT_EQ(graph.lastPos, moved);
    Send(MessagePointerMove, YPoint{start.x, start.y - 6}, keystate::LeftButton | keystate::Ctrl);
    // The first move adds 4 pixels and the second only the 2 beyond it. Each write rounds to
    // float, so the expectation rounds after each one. Were the start kept as the reference, the
    // second move would add 6 pixels.
    EXPECT_DOUBLE_EQ(values[2], double(float(float(4 * 0.002) + 2 * 0.002)));
}

TEST_F(StepGraphTest, RightClicksResetOrOpenTheMenuByTheSettingAndCtrlAlone)
{
    graph.baseValue = 0.125;
    // Each case pairs the setting with the keys held and says whether the click resets the step.
    // The value is set to 0.75 again every time so that an earlier reset cannot hide a failure.
    for (const clickrulestest::RightClickCase& c : clickrulestest::RightClickCases) {
        RightClickDefault = c.setting;
        values[4] = 0.75;
        Send(MessageRightDown, AtStep(4, 0.5), keystate::RightButton | c.keys);
        Send(MessageRightUp, AtStep(4, 0.5), c.keys);
        // The open menu is found through the module's current popup; a null pointer means that the
        // click reset the step instead.
        auto* menu = dynamic_cast<PopupList*>(module->popupWindow);
        const std::string label = c.Label();
        EXPECT_EQ(values[4], c.resets ? 0.125 : 0.75) << label;
        ASSERT_EQ(menu != nullptr, !c.resets) << label;
        if (menu == nullptr)
            continue;
        EXPECT_EQ(menu->GetId(), YString("Menu"));
        // "Default value" resets the step the menu was opened for.
        PopupChoiceArgs choice;
        // 1 is the id of the "Default value" item, a constant private to the graph's source, so a
        // change there has to be repeated here.
        choice.value = 1;
        menu->choiceEvent.ExecuteImmediately(choice);
        EXPECT_EQ(values[4], 0.125) << label;
        // The module's pointer is cleared before the menu is deleted. Otherwise the next case
        // would find a deleted popup, and a case that resets would seem to have opened a menu.
        module->popupWindow = nullptr;
        menu->CloseNativeWindow();
        delete menu;
    }
    // Without a step under the pointer a right click is handled and changes nothing.
    values[0] = 0.5;
    const YRect& p = editor->plotRect;
    // The point lies right of the last step, so no step is found, yet the click is still reported
    // as handled.
    EXPECT_EQ(Send(MessageRightDown, YPoint{p.x1 + 3, p.y0 + 3}, keystate::RightButton | keystate::Ctrl), 1);
    EXPECT_EQ(values[0], 0.5);
}

TEST_F(StepGraphTest, PointersCursorsAndFocus)
{
    StyleCursor* cursor = nullptr;
    // Before any press the arrow is shown, even over a step; the pen appears only while the mouse
    // holds a button.
    EXPECT_EQ(graph.GetCursorAt(*editor, AtStep(0, 0.5), cursor), StdCursor::Arrow);
    Send(MessageLeftDown, AtStep(0, 0.5), keystate::LeftButton);
    EXPECT_EQ(graph.GetCursorAt(*editor, AtStep(0, 0.5), cursor), StdCursor::Pen);
    // Touch point 2 keeps its own drag; 16 and above are not handled.
    EXPECT_EQ(Send(MessageLeftDown, AtStep(6, 1), keystate::LeftButton, 2), 1);
    // The mouse press from above is still active here, so this shows two drags held at once in
    // separate records.
    EXPECT_TRUE(graph.pointers[2].leftDown);
    EXPECT_EQ(values[6], 1.0);
    EXPECT_EQ(Send(MessageLeftDown, AtStep(7, 1), keystate::LeftButton, 16), 0);
    EXPECT_EQ(values[7], 0.0);
    // A move without buttons ends the mouse's drag; losing the focus ends every one.
    Send(MessagePointerMove, AtStep(1, 0.9));
    EXPECT_FALSE(graph.pointers[0].leftDown);
    EXPECT_EQ(values[1], 0.0);
    ControlMessage lost;
    lost.type = MessageFocusLost;
    // Touch pointer 2 is still dragging at this point, as the move without buttons affected only
    // pointer 0. The loss of focus ends its drag but returns 0.
    EXPECT_EQ(editor->OnMessage(lost), 0);
    EXPECT_FALSE(graph.pointers[2].leftDown);
    // No steps: nothing is handled.
    const YPoint first = AtStep(0, 0.5);
    count = 0;
    EXPECT_EQ(Send(MessageLeftDown, first, keystate::LeftButton), 0);
}

TEST_F(StepGraphTest, TheSelectedTypeIsPaintedIntoTheGeneratorsSteps)
{
    YSignalGenerator generator;
    StepLog typeEvents;
    generator.IndexedEvents[1].Connect(&typeEvents, &StepLog::On);
    graph.generator = &generator;
    graph.currentType = 7;
    // The press and the move each write one step, so the type event has to name steps 2 and 3 once
    // each.
    Send(MessageLeftDown, AtStep(2, 0.75), keystate::LeftButton);
    Send(MessagePointerMove, AtStep(3, 0.75), keystate::LeftButton);
    Send(MessageLeftUp, AtStep(3, 0.75));
    EXPECT_EQ(generator.Types[2], 7);
    EXPECT_EQ(generator.Types[3], 7);
    EXPECT_EQ(typeEvents.steps, (std::vector<int32_t>{2, 3}));
    // A reset paints the type too; without a selected type only the values change.
    graph.currentType = 11;
    // Called directly, without a click, to show that the type is written by the reset itself.
    graph.ResetStep(*editor, 5);
    EXPECT_EQ(generator.Types[5], 11);
    graph.currentType = -1;
    Send(MessageLeftDown, AtStep(4, 0.75), keystate::LeftButton);
    // 0 is the type the step had from the start. The unchanged event log below confirms that a
    // currentType of -1 skips both the write and the event.
    EXPECT_EQ(generator.Types[4], 0);
    EXPECT_EQ(typeEvents.steps, (std::vector<int32_t>{2, 3, 5}));
}

TEST_F(StepGraphTest, BarsNeedOnePixelPerStepAndSpanFromTheBase)
{
    values[0] = 1;
    values[1] = -1;
    // Without a generator, StepShapeGraph falls back to the bars of its base class.
    graph.generator = nullptr;
    graph.Paint(*editor, drawer);
    const auto bars = drawer.Of("FillRectangle");
    ASSERT_EQ(bars.size(), size_t(count));
    const YRect& p = editor->plotRect;
    EXPECT_EQ(bars[0].rect.y0, p.y0 + 1) << "a full step reaches the top";
    // Both bars end on the row of baseValue: the one for 1 has it as its lower edge, the one for
    // -1 as its upper edge.
    EXPECT_EQ(bars[0].rect.y1, bars[1].rect.y0) << "the first bar above the base row, the second below it";
    EXPECT_EQ(bars[2].rect.y0, bars[2].rect.y1) << "a step at the base is one row";
    EXPECT_EQ(bars[1].rect.y1, p.y1 - 1);
    for (const auto& bar : bars) {
        EXPECT_GE(bar.rect.x0, p.x0 + 1);
        EXPECT_LE(bar.rect.x1, p.x1 - 1);
        EXPECT_EQ(bar.mode, BlendMode::AlphaBlend);
        EXPECT_EQ(bar.color, 0xDC204060u) << "alpha (220 * 256) >> 8";
    }
    // 32 steps in fewer than 32 pixels: no bars at all.
    count = 32;
    // Shrinks the editor by the plot's width less 30, which leaves a span of 30 and 29 inner
    // pixels. 29 / 32 is below one pixel per step, so Paint returns early.
    LayOut(YPoint{editor->GetSize().x - (p.x1 - p.x0) + 30, editor->GetSize().y});
    ASSERT_LT(editor->plotRect.x1 - editor->plotRect.x0 - 1, 32);
    // Removes the eight bars of the first paint, which would otherwise be counted.
    drawer.calls.clear();
    graph.Paint(*editor, drawer);
    EXPECT_EQ(drawer.Count("FillRectangle"), 0);
}

TEST_F(StepGraphTest, TheShapeIsTheGeneratorsRenderedStepsTakenAtEachColumnsMaximum)
{
    YSignalGenerator generator;
    generator.StepItemCount = 5;
    const int32_t types[5] = {0, 3, 17, 36, 9};
    for (int32_t i = 0; i < 5; ++i) {
        generator.Types[i] = types[i];
        // The values run from -0.8 to 0.8 in steps of 0.4, so the shape has parts below, at and
        // above the middle.
        generator.Edited.Item[i] = -0.8 + 0.4 * i;
    }
    count = 5;
    // The graph is bound to the envelope that the generator renders from, so the values and the
    // painted shape describe the same sequence.
    graph.values = generator.Edited.Item;
    graph.count = &generator.StepItemCount;
    graph.generator = &generator;
    graph.Paint(*editor, drawer);

    std::vector<float> rendered(8192);
    // A second rendering with the same inputs has to match the graph's buffer exactly, which shows
    // that the graph passed the edited envelope at a scale of 1.0.
    generator.RenderSteps(generator.Edited, rendered.data(), 1.0);
    ASSERT_TRUE(std::equal(rendered.begin(), rendered.end(), graph.shape));
    const YRect& p = editor->plotRect;
    const int32_t columns = p.x1 - p.x0 + 1;
    ASSERT_EQ(graph.points.count, columns);
    int32_t previous = 0;
    for (int32_t c = 0; c < columns; ++c) {
        const int32_t index = c * 8192 / columns;
        // Repeats the column rule independently: the first column takes sample 0, and later ones
        // the maximum of the samples after the previous index up to and including their own. The +
        // 1 on the end is needed because max_element excludes it.
        float v = c == 0 ? rendered[0] : 0;
        if (c > 0 && index > previous)
            v = *std::max_element(rendered.begin() + previous + 1, rendered.begin() + index + 1);
        previous = index;
        v = std::clamp(v, -1.0f, 1.0f);
        // The view is not zoomed, so this formula needs no window terms: -1 falls on the bottom
        // row and 1 on the top one.
        const double y = p.y1 - (p.y1 - p.y0) * ((v + 1) * 0.5);
        ASSERT_EQ(graph.points[c].x, p.x0 + c);
        ASSERT_DOUBLE_EQ(graph.points[c].y, y) << "column " << c;
    }
    EXPECT_EQ(drawer.Count("PaintHorizontalGraph"), 1);
    EXPECT_EQ(drawer.Count("PaintHorizontalPolyLine"), 1);
    // With a generator the shape replaces the bars, so none may be drawn.
    EXPECT_EQ(drawer.Count("FillRectangle"), 0);
}

}  // namespace
