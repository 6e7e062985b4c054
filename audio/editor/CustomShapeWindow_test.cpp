/*
 * Checks the shape window against the editor and generator that the fixture supplies. The first
 * test covers label rounding, the second what the constructor wires up, and the third that edits
 * reach the generator's own envelope and come back as the window's change event. The windows are
 * built but not shown, and their state is read straight from their members.
 */
#include "audio/editor/CustomShapeWindow.h"

#include <gtest/gtest.h>

#include "audio/editor/ToolWindowTestHelpers.h"

namespace {

using CustomShapeWindowTest = tooltest::ToolWindowTest;

TEST(FormatShapeAxisLabel, TwoDecimalsAndNoSignedZero)
{
    // The cases lie on both sides of the 0.005 limit: -0.004 loses its sign, while -0.25 keeps it
    // and 4.999 rounds up to 5.00.
    struct Case {
        double value;
        const char* text;
    } cases[] = {{1, "1.00"},    {2.5, "2.50"},   {5, "5.00"},      {0, "0.00"},      {-0.0, "0.00"},
                 {1e-7, "0.00"}, {-1e-7, "0.00"}, {-0.004, "0.00"}, {-0.25, "-0.25"}, {4.999, "5.00"}};
    for (const Case& c : cases)
        EXPECT_EQ(FormatShapeAxisLabel(c.value).ToUTF8StdString(), c.text) << c.value;
}

TEST_F(CustomShapeWindowTest, EditsTheCustomShapeOnOneToFiveWithTheBarGrid)
{
    auto shape = std::make_unique<CustomShapeWindow>(*editor, *generator);
    EXPECT_EQ(shape->GetId().ToUTF8StdString(), "SignalGenerator_EnvelopeEditor");
    EXPECT_EQ(shape->GetCaption().ToUTF8StdString(), "Edit the signal shape");
    EXPECT_EQ(shape->GetWindow(), shape.get());
    EXPECT_EQ(shape->generator, generator.get());
    EXPECT_EQ(shape->graph.GetEnvelope(), &generator->CustomShape);
    EXPECT_EQ(shape->presets.typeName.ToUTF8StdString(), "YOscillatorCustomShape");
    EXPECT_EQ(shape->presets.target, &shape->graph);
    EXPECT_TRUE(shape->GetHelpText().StartsWith(YString("<name>Edit the signal shape</name>")));

    ASSERT_NE(shape->editor, nullptr);
    EXPECT_EQ(shape->editor->rangeMinX, 1);
    EXPECT_EQ(shape->editor->rangeMaxX, 5);
    EXPECT_EQ(shape->editor->gridBottom, &shape->axisGrid);
    // Four beats for each of the bars 1 to 4 make 16 lines, and the closing line at 5 is the 17th.
    // Item 15 is therefore bar 4, beat 4.
    ASSERT_EQ(shape->axisGrid.GetCount(), 17);
    EXPECT_EQ(shape->axisGrid.GetItem(0).label.GetText().ToUTF8StdString(), "1");
    EXPECT_EQ(shape->axisGrid.GetItem(1).label.GetText().ToUTF8StdString(), "1.2");
    EXPECT_EQ(shape->axisGrid.GetItem(15).label.GetText().ToUTF8StdString(), "4.4");
    EXPECT_EQ(shape->editor->formatBottom(2.5).ToUTF8StdString(), "2.50");
}

TEST_F(CustomShapeWindowTest, AnEditReachesTheGeneratorsShapeAndTheWindowsChangeEvent)
{
    auto shape = std::make_unique<CustomShapeWindow>(*editor, *generator);
    tooltest::EventLog log;
    shape->OnChangeEvent.Connect(&log, &tooltest::EventLog::OnChange);
    const int32_t before = generator->CustomShape.GetPointCount();
    EnvelopePoint point;
    point.x = 0.5;
    point.y = 0.5;
    // The point goes straight into the generator's envelope, not through the window, so the event
    // reaching the log shows that the window listens to that envelope.
    generator->CustomShape.InsertPoint(2, point);
    generator->CustomShape.Update();
    EnvelopeChangeArgs change;  // what the graph raises after an edit
    generator->CustomShape.OnChange.ExecuteImmediately(change);
    EXPECT_EQ(generator->CustomShape.GetPointCount(), before + 1);
    EXPECT_GT(log.changes, 0);
    shape.reset();  // closing keeps the drawing
    EXPECT_EQ(generator->CustomShape.GetPointCount(), before + 1);
}

}  // namespace
