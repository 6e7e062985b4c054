/*
 * Drives the envelope editor control and its window the way a user would and checks what reaches
 * the envelope. Editors are created from markup, by the factory function or directly around a lent
 * envelope, then fed mouse messages or painted into a recording drawer. The checks read the
 * envelope, the grids and the number of change events. A plot has to be laid out before a stroke
 * is sent, because Stroke turns envelope values into pixels through the graph's mapping. Lent
 * envelopes are locals that live longer than the editors borrowing them.
 */
#include "graphs/envelopegraph/EnvelopeEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "controls/registry/ControlTreeTestHelpers.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "graphs/GraphControlTypes.h"
#include "graphs/editor/GraphEditorTestHelpers.h"
#include "gui/VirtualKeys.h"

namespace {

struct ChangeCounter : YEventReceiver {
    int32_t count = 0;
    void On(ControlEventArgs&) { ++count; }
};

class EnvelopeEditorTest : public standardtest::StandardControlTest {
protected:
    int32_t Send(YGraphEditor& editor, int32_t type, YPoint at, uint8_t keys)
    {
        ControlMessage m;
        m.type = type;
        // Callers pass points in the editor's own pixels, the space of Column and Row; the message
        // wants them offset by the window origin.
        m.x = at.x + editor.GetWindowOrigin().x;
        m.y = at.y + editor.GetWindowOrigin().y;
        m.keyState = keys;
        return editor.OnMessage(m);
    }
    // A Ctrl stroke across the plot at the fraction y.
    void Stroke(YGraphEditor& editor, EnvelopeGraph& graph, double y)
    {
        // 0.2 and 0.8 are envelope values, not parts of the plot width, so on a range wider than 0
        // to 1 the stroke covers a smaller part of the plot.
        const YPoint from{int32_t(graph.Column(0.2)), int32_t(graph.Row(y))};
        const YPoint to{int32_t(graph.Column(0.8)), from.y};
        Send(editor, MessageLeftDown, from, keystate::LeftButton | keystate::Ctrl);
        Send(editor, MessagePointerMove, to, keystate::LeftButton | keystate::Ctrl);
        // On release the left button is already gone from the key state while Ctrl is still held.
        Send(editor, MessageLeftUp, to, keystate::Ctrl);
    }
};

TEST_F(EnvelopeEditorTest, TheNodeBuildsAnEnabledRisingLineWithPercentGrids)
{
    // The graph control types are registered before the markup is built, so that the grapheditor
    // element can become an EnvelopeEditor.
    controltree::TestRegistry registry(GetGraphControlTypeProvisions());
    TestStyle style;
    auto built = controltree::BuildWindow("<w><grapheditor id=\"env\"/></w>", style);
    auto* control = dynamic_cast<EnvelopeEditor*>(built->FindById(YString("env")));
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->TestFlag(ControlFlag::Enabled));
    const YEnvelope* envelope = control->graph.GetEnvelope();
    ASSERT_EQ(envelope->GetPointCount(), 2);
    EXPECT_EQ(envelope->GetPoint(0).x, 0);
    EXPECT_EQ(envelope->GetPoint(0).y, 0);
    EXPECT_EQ(envelope->GetPoint(1).x, 1);
    EXPECT_EQ(envelope->GetPoint(1).y, 1);
    ASSERT_GT(control->gridX.GetCount(), 1);
    EXPECT_EQ(control->gridX.GetItem(0).label.GetText(), YString("0%"));
    EXPECT_EQ(control->gridX.GetItem(control->gridX.GetCount() - 1).label.GetText(), YString("100%"));
    EXPECT_EQ(control->presets.typeName, YString("yenvelope"));
    EXPECT_EQ(control->presets.target, &control->graph);
    EXPECT_EQ(control->editor->GetGraph(0), &control->graph);
    EXPECT_EQ(control->editor->gridBottom, &control->gridX);
    EXPECT_EQ(control->editor->gridLeft, &control->gridY);
}

TEST_F(EnvelopeEditorTest, AZoomedNodeEditorLabelsWholePerCentsAndStaysResizable)
{
    auto* control = static_cast<EnvelopeEditor*>(MakeEnvelopeEditorControl(*window));
    YGraphEditor& editor = *control->editor;
    ASSERT_TRUE(graphtest::LayOutPlot(editor, 400, 300));
    editor.viewMinX.Set(0.05);
    editor.viewMaxX.Set(0.85);
    editor.viewMinY.Set(0.05);
    editor.viewMaxY.Set(0.9);
    RecordingDrawer drawer;
    drawer.fonts[StyleFont::Own] = &small;
    drawer.fonts[StyleFont::Small] = &small;
    editor.Paint(drawer);
    // Both axes take their labels and lines from the grids: whole per-cent ticks, recorded for
    // snapping. Evenly spaced labels of the zoomed range would be odd values (5.0 %, 26.2 %, ...)
    // written as plain texts, with no snap values.
    for (const auto& c : drawer.Of("AlignedTextOutDirect"))
        EXPECT_EQ(c.text.find('%'), std::string::npos) << c.text;
    for (const SnapList* snap : {&editor.snapX, &editor.snapY}) {
        // An empty list would let the loop below pass without checking a single value.
        ASSERT_FALSE(snap->values.empty());
        for (double value : snap->values)
            EXPECT_NEAR(value * 100, std::round(value * 100), 1e-9) << value;
    }

    EXPECT_EQ(control->GetResizableFlags(), 3);
    // The flags are asked a second time with the inner editor hidden, because the answer must not
    // depend on its visibility.
    editor.SetVisible(false);
    EXPECT_EQ(control->GetResizableFlags(), 3);
}

TEST_F(EnvelopeEditorTest, ALentEnvelopeIsEditedInPlaceAndEveryEditFiresTheChangeEvent)
{
    YEnvelope lent;
    lent.MaxX = 2;
    lent.Reset(0, 1);
    auto* control = new EnvelopeEditor(window.get(), YString("shape"), &lent, YString("Shape"), 200, 1);
    EXPECT_EQ(control->graph.GetEnvelope(), &lent);
    EXPECT_FALSE(control->graph.OwnsEnvelope());
    EXPECT_EQ(control->gridX.GetItem(control->gridX.GetCount() - 1).label.GetText(), YString("200%"));
    EXPECT_EQ(control->editor->gridBottom, &control->gridX);
    ChangeCounter changes;
    control->OnChangeEvent.Connect(&changes, &ChangeCounter::On);
    ASSERT_TRUE(graphtest::LayOutPlot(*control->editor, 201, 201));
    Stroke(*control->editor, control->graph, 0.5);
    // The count is read from the lent object itself, so more than two points shows that the stroke
    // reached it and not a copy.
    EXPECT_GT(lent.GetPointCount(), 2);
    EXPECT_GE(changes.count, 2);
    // How many events a stroke fires is left open; from this snapshot on the count must be exact,
    // one more for one NotifyChanged.
    const int32_t before = changes.count;
    control->graph.NotifyChanged();
    EXPECT_EQ(changes.count, before + 1);
    delete control;
    // The lent envelope outlives the control and no longer calls into it.
    lent.OnChange.ExecuteImmediately(*std::make_unique<EnvelopeChangeArgs>());
    EXPECT_EQ(changes.count, before + 1);
}

TEST_F(EnvelopeEditorTest, AnEditorWithoutEnvelopeIsDisabledAndPaintsOnAHugeRange)
{
    YEnvelope wide;
    wide.MinX = -1e12;
    wide.MaxX = 1e12;
    wide.Reset(0, 1);
    auto* lent = new EnvelopeEditor(window.get(), YString("wide"), &wide, YString(), 0, 0);
    ASSERT_TRUE(graphtest::LayOutPlot(*lent->editor, 300, 200));
    RecordingDrawer drawer;
    // No drawn output is checked: the paint passes by returning from a range 2e12 wide.
    lent->editor->Paint(drawer);
    auto* none = new EnvelopeEditor(window.get(), YString("none"), nullptr, YString(), 0, 0);
    EXPECT_FALSE(none->TestFlag(ControlFlag::Enabled));
    // Without a lent envelope the graph still holds one of its own, so the missing Enabled flag is
    // what marks this editor, not a null envelope.
    EXPECT_TRUE(none->graph.OwnsEnvelope());
    delete none;
    delete lent;
}

TEST_F(EnvelopeEditorTest, CancelRestoresTheEnvelopeWithANewCounter)
{
    YEnvelope edited;
    edited.Reset(0.2, 0.8);
    // The straight line from 0.2 to 0.8 would pass through 0.5 here; a point at 0.3 gives the
    // restore a shape that a plain reset could not reproduce.
    EnvelopePoint middle(0.5, 0.3);
    middle.Flags = 0;
    edited.InsertPoint(1, middle);
    edited.Update();
    YReadWriteLock lock;
    edited.ExternalLock = &lock;
    // The window edits the envelope in place, so the coordinates are copied out before it is
    // opened.
    std::vector<std::pair<double, double>> before;
    for (int32_t i = 0; i < edited.GetPointCount(); ++i)
        before.push_back({edited.GetPoint(i).x, edited.GetPoint(i).y});

    auto shape = std::make_unique<EnvelopeEditorWindow>(*window, YString("Shape"), YString("Edit shape"), edited);
    ChangeCounter changes;
    shape->OnChangeEvent.Connect(&changes, &ChangeCounter::On);
    ASSERT_TRUE(graphtest::LayOutPlot(*shape->editor, 201, 201));
    Stroke(*shape->editor, shape->graph, 0.9);
    ASSERT_NE(edited.GetPointCount(), 0);
    EXPECT_GT(changes.count, 0);
    const int32_t counter = edited.ChangeCounter;
    const int32_t changesBefore = changes.count;
    ControlEventArgs click;
    shape->OnCancel(click);
    EXPECT_EQ(changes.count, changesBefore + 1);
    // The points are back but the counter must still move on, or a reader that compares counters
    // would keep the cancelled shape.
    EXPECT_NE(edited.ChangeCounter, counter);
    ASSERT_EQ(edited.GetPointCount(), int32_t(before.size()));
    for (size_t i = 0; i < before.size(); ++i) {
        // The comparison is exact on purpose: a restore that rounds the coordinates would fail
        // here.
        EXPECT_EQ(edited.GetPoint(int32_t(i)).x, before[i].first);
        EXPECT_EQ(edited.GetPoint(int32_t(i)).y, before[i].second);
    }
    // Restoring the points must leave the owner's lock pointer in place.
    EXPECT_EQ(edited.ExternalLock, &lock);
    EXPECT_NE(shape->FindById(YString("Ok")), nullptr);
    EXPECT_NE(shape->FindById(YString("Cancel")), nullptr);
    // The window goes first, while the envelope, the lock and the counter it refers to still
    // exist.
    shape.reset();
    // The window's connections went with it.
    EnvelopeChangeArgs args;
    edited.OnChange.ExecuteImmediately(args);
    EXPECT_EQ(changes.count, changesBefore + 1);
}

}  // namespace
