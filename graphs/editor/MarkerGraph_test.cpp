/*
 * Exercises the marker inside a real YGraphEditor with a recording drawer in place of a screen.
 * Pointer messages mostly go through the editor, while Paint calls the marker directly, so the
 * recorded calls are the marker's own. Tests first set range and value with Place, which also
 * renews the mapping, then aim relative to the line with OnLine. Many cases are tables of rows,
 * each starting from a fresh value.
 */
#include "graphs/editor/MarkerGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "controls/registry/ControlTreeTestHelpers.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "graphs/editor/YGraphEditor.h"
#include "gui/ControlMessage.h"
#include "gui/VirtualKeys.h"

namespace {

// Holds the editor, the marker and the value it is bound to. The change counter is declared before
// the marker, so it is destroyed after it and outlives the event connected to it.
class MarkerGraphTest : public standardtest::StandardControlTest {
protected:
    void SetUp() override
    {
        StandardControlTest::SetUp();
        editor = new YGraphEditor(window.get(), YString("graph"));
        editor->RecalcLayout();
        editor->SetSize(YPoint{400, 260});
        controltree::UpdateTree(*editor);
        // The tests drag by tens of pixels from the middle of the range; on a narrow plot those
        // moves would run into the range's ends and be clamped.
        ASSERT_GT(editor->plotRect.x1 - editor->plotRect.x0, 200);
        drawer.fonts[StyleFont::Own] = &small;
        drawer.colors = {{StyleColor::Shape, 0xFF202020}};
        marker.value = &value;
        marker.OnChange.Connect(&changes, &ChangeCounter::On);
        editor->AddGraph(&marker, GraphRange::Keep);
    }
    // Sets the range and the value and lays the source out again.
    void Place(double minX, double maxX, double at)
    {
        marker.minX = minX;
        marker.maxX = maxX;
        value = at;
        // Without a layout the marker would go on using the mapping and the used ranges of the
        // previous setup.
        editor->UpdateLayout();
    }
    int32_t Send(int32_t type, YPoint at, uint8_t keys = 0, int32_t pointer = 0)
    {
        ControlMessage m;
        m.type = type;
        // The marker subtracts the window origin again, so callers give points in editor
        // coordinates.
        m.x = at.x + editor->GetWindowOrigin().x;
        m.y = at.y + editor->GetWindowOrigin().y;
        m.keyState = keys;
        m.touchPoint = pointer;
        return editor->OnMessage(m);
    }
    // The point on the line's column (rounded), offset by dx, in the middle of the plot.
    YPoint OnLine(int32_t dx = 0)
    {
        const YRect& p = editor->plotRect;
        // Rounded to the nearest pixel like the column in grabOffset, so a press at OnLine(3)
        // stores exactly -3.
        return YPoint{int32_t(std::lrint(marker.LineColumn())) + dx, (p.y0 + p.y1) / 2};
    }
    RecordingDrawer& Paint()
    {
        // Drops earlier calls, so counts and lookups after a paint concern that paint alone.
        drawer.calls.clear();
        marker.Paint(*editor, drawer);
        return drawer;
    }

    // Counts the change events and remembers the marker the last one named.
    struct ChangeCounter : YEventReceiver {
        void On(MarkerChangeArgs& args)
        {
            ++count;
            last = args.marker;
        }
        int32_t count = 0;
        MarkerGraph* last = nullptr;
    } changes;
    YGraphEditor* editor = nullptr;
    RecordingDrawer drawer;
    MarkerGraph marker;
    double value = 0.5;
};

TEST_F(MarkerGraphTest, WithoutAValueNothingIsDrawnGrabbedOrShown)
{
    marker.value = nullptr;
    marker.name = YString("Start");
    EXPECT_TRUE(Paint().calls.empty());
    const YRect& p = editor->plotRect;
    const YPoint middle{(p.x0 + p.x1) / 2, (p.y0 + p.y1) / 2};
    ControlMessage down;
    // A default message is enough here, since the null value is tested before the message is read.
    EXPECT_EQ(marker.OnMessage(*editor, down), 0);
    EXPECT_EQ(Send(MessageLeftDown, middle, keystate::LeftButton), 0);
    StyleCursor* cursor = nullptr;
    EXPECT_EQ(marker.GetCursorAt(*editor, middle, cursor), StdCursor::Unset);
}

TEST_F(MarkerGraphTest, TheLineCrossesThePlotAtTheValueInsideTheClip)
{
    Place(0, 10, 2.5);
    const YRect& p = editor->plotRect;
    const auto& calls = Paint().calls;
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().op, "SetClip");
    EXPECT_EQ(calls.front().rect, p);
    EXPECT_EQ(calls.back().op, "SetClip") << "the clip is restored";
    const auto lines = drawer.Of("LineF");
    ASSERT_EQ(lines.size(), 1u);
    // The range's ends lie on the first and last column, so the span is x1 - x0 without the 1 a
    // pixel count would add.
    EXPECT_EQ(lines[0].point.x, int32_t(p.x0 + 0.25 * (p.x1 - p.x0)));
    EXPECT_EQ(lines[0].value, 1);
    EXPECT_EQ(lines[0].mode, BlendMode::AlphaBlend);
    EXPECT_EQ(drawer.Count("FillRectangle"), 0) << "no name, no box";
    EXPECT_TRUE(marker.labelRect.IsEmpty());

    marker.lineFlags = MarkerGraph::WideLine;
    drawer.scale = 2;
    // The wide pen is 3 pixels through the drawer's scaling, hence 6 at a scale of 2.
    EXPECT_EQ(Paint().Of("LineF").at(0).value, 6);
    // The clip ends one column before the plot, so the intersection is empty and Paint returns
    // before the line.
    drawer.clip = YRect{0, 0, p.x0 - 1, 999};
    EXPECT_TRUE(Paint().Of("LineF").empty()) << "a clip beside the plot draws nothing";
}

TEST_F(MarkerGraphTest, AGrabTakesSevenPixelsOrTheNameBoxAndADragKeepsTheOffset)
{
    Place(0, 10, 5);
    EXPECT_EQ(Send(MessageLeftDown, OnLine(8), keystate::LeftButton), 0) << "8 pixels away";
    EXPECT_EQ(Send(MessageLeftDown, OnLine(-8), keystate::LeftButton), 0);
    EXPECT_FALSE(marker.IsDragging());
    StyleCursor* cursor = nullptr;
    // The limit of 8 is exclusive, so 7 pixels away still shows the drag cursor and 8 does not.
    EXPECT_EQ(marker.GetCursorAt(*editor, OnLine(7), cursor), StdCursor::ArrowLeftRight);
    EXPECT_EQ(marker.GetCursorAt(*editor, OnLine(8), cursor), StdCursor::Unset);

    const double column = marker.LineColumn();
    ASSERT_EQ(Send(MessageLeftDown, OnLine(3), keystate::LeftButton), 1) << "7 pixels grab, so 3 do";
    EXPECT_EQ(marker.grabOffset, -3);
    // The pointer goes from 3 to 13 pixels right of the line; with the offset of -3 the line is
    // asked to move 10.
    EXPECT_EQ(Send(MessagePointerMove, OnLine(13), keystate::LeftButton), 1);
    EXPECT_NEAR(marker.LineColumn(), column + 10, 1e-9) << "the line moves as far as the pointer";
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(changes.last, &marker);
    EXPECT_EQ(marker.GetCursorAt(*editor, YPoint{0, 0}, cursor), StdCursor::ArrowLeftRight)
        << "anywhere while dragging";

    // Far outside the plot the clamp returns the range's end itself, so an exact comparison holds.
    Send(MessagePointerMove, YPoint{editor->plotRect.x1 + 500, 0}, keystate::LeftButton);
    EXPECT_EQ(value, 10) << "stops at the range's end";
    Send(MessagePointerMove, YPoint{-500, 0}, keystate::LeftButton);
    EXPECT_EQ(value, 0);
    // One event for the 10 pixel move and one for each of the two moves past the ends.
    EXPECT_EQ(changes.count, 3);

    EXPECT_EQ(Send(MessageLeftUp, OnLine(), 0), 1);
    EXPECT_FALSE(marker.IsDragging());
    EXPECT_EQ(Send(MessageLeftUp, OnLine(), 0), 0) << "no drag, not handled";
    EXPECT_EQ(changes.count, 3) << "a left up reports nothing";

    // A mouse move without a button ends the drag unhandled.
    ASSERT_EQ(Send(MessageLeftDown, OnLine(), keystate::LeftButton), 1);
    EXPECT_EQ(Send(MessagePointerMove, OnLine(20), 0), 0);
    EXPECT_FALSE(marker.IsDragging());
    // The drag is ended before the new position is looked at, so the value is still the 0 from the
    // earlier clamp.
    EXPECT_EQ(value, 0);

    // The name box grabs wherever it lies, even far from the line.
    marker.name = YString("A rather long marker name");
    marker.labelSide = MarkerGraph::LabelRight;
    // The paint is needed before the press, because it is what stores the box that the grab test
    // reads.
    Paint();
    const YRect box = marker.labelRect;
    ASSERT_GT(box.x1 - box.x0, 40);
    // The far corner is more than 40 pixels from the line, well past the 7 pixel reach, and still
    // counts because the box's edges are inclusive.
    EXPECT_EQ(Send(MessageLeftDown, YPoint{box.x1, box.y0}, keystate::LeftButton), 1);
}

TEST_F(MarkerGraphTest, FineDragsMoveATwoThousandthOfTheRangePerTenPixelsAndStayInside)
{
    struct Row {
        double minX, maxX, start;
        std::vector<int32_t> moves;  // pointer steps in pixels, each one message
        double expected;
    };
    // Expected values are start + pixels * 0.0002 * width, then clamped. Ten steps of 1 on a width
    // of 10 add 0.02; 10 and -5 on a width of 4 add 5 * 0.0008 = 0.004; 100 pixels from 9.999
    // would pass 10 and stop there.
    const std::vector<Row> rows = {
        {0, 10, 2.5, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 2.52},
        {0, 10, 2.5, {-50}, 2.4},
        {0, 10, 9.999, {100}, 10},
        {0, 10, 0.001, {-100}, 0},
        {0, 1, 0.25, {50}, 0.26},
        {0, 1, 0.25, {-3000}, 0},
        {-2, 2, 0, {10, -5}, 0.004},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.minX << ".." << row.maxX << " from " << row.start);
        Place(row.minX, row.maxX, row.start);
        const YPoint start = OnLine();
        ASSERT_EQ(Send(MessageLeftDown, start, keystate::LeftButton), 1);
        for (int32_t dx : row.moves) {
            // The pointer is held at the drag's start, so every move comes from there.
            ASSERT_EQ(Send(MessagePointerMove, YPoint{start.x + dx, start.y}, keystate::LeftButton | keystate::Ctrl),
                      1);
            // If the reference followed the pointer instead, the next step in the row would be
            // measured from the wrong place.
            EXPECT_EQ(marker.previous, start);
            EXPECT_GE(value, row.minX);
            EXPECT_LE(value, row.maxX);
        }
        // The tolerance absorbs the rounding of repeated small additions, which need not give 2.52
        // to the last bit.
        EXPECT_NEAR(value, row.expected, 1e-12);
        Send(MessageLeftUp, start, 0);
    }
}

TEST_F(MarkerGraphTest, PointerNumbersBelowOneAreTheMouseAndFromSixteenOnAreNotHandled)
{
    struct Row {
        int32_t pointer;
        bool handled;
        int32_t dragPointer;
    };
    // The rows sit on both sides of the limits 0 and 15, plus the extremes of int32_t. The
    // smallest is written as a subtraction because its digits alone do not fit an int.
    for (const Row& row : {Row{-3, true, 0}, Row{0, true, 0}, Row{15, true, 15}, Row{16, false, -1},
                           Row{1000, false, -1}, Row{-2147483647 - 1, true, 0}, Row{2147483647, false, -1}}) {
        SCOPED_TRACE(row.pointer);
        // Back to 5 for each row, so that any other value afterwards proves a move got through.
        Place(0, 10, 5);
        changes.count = 0;
        EXPECT_EQ(Send(MessageLeftDown, OnLine(), keystate::LeftButton, row.pointer), row.handled ? 1 : 0);
        EXPECT_EQ(marker.dragPointer, row.dragPointer);
        EXPECT_EQ(Send(MessagePointerMove, OnLine(10), keystate::LeftButton, row.pointer), row.handled ? 1 : 0);
        EXPECT_EQ(changes.count, row.handled ? 1 : 0);
        EXPECT_EQ(value != 5, row.handled);
        EXPECT_EQ(Send(MessageLeftUp, OnLine(), 0, row.pointer), row.handled ? 1 : 0);
        // Holds for refused pointers too, since their press never set it.
        EXPECT_EQ(marker.dragPointer, -1);
    }
    // Another pointer's messages leave a drag alone.
    Place(0, 10, 5);
    ASSERT_EQ(Send(MessageLeftDown, OnLine(), keystate::LeftButton, 3), 1);
    EXPECT_EQ(Send(MessagePointerMove, OnLine(10), keystate::LeftButton, 4), 0);
    // The mouse's release must not end a drag that touch pointer 3 holds.
    EXPECT_EQ(Send(MessageLeftUp, OnLine(), 0, 0), 0);
    EXPECT_EQ(marker.dragPointer, 3);
    EXPECT_EQ(Send(MessagePointerMove, OnLine(10), 0, 3), 1) << "touch drags need no button bits";
}

TEST_F(MarkerGraphTest, TheNameBoxSitsByItsSideAndPositionWithContrastingText)
{
    Place(0, 10, 5);
    marker.name = YString("End");
    const YRect& p = editor->plotRect;
    const auto [w, h] = small.GetTextExtent(marker.name);
    ASSERT_GT(w, 0);
    const int32_t line = int32_t(std::lrint(marker.LineColumn()));
    struct Row {
        uint8_t side;
        double position;
        YRect box;
    };
    // Repeats the centring in Paint: half the plot's rows, less half of the box's h + 8 rows.
    const int32_t middleTop = p.y0 + int32_t(std::lrint(0.5 * (p.y1 - p.y0 + 1))) - (h + 8) / 2;
    // Three rows cover the three sides and the three vertical branches together: right at the top,
    // left at the bottom, centred in the middle.
    for (const Row& row : {
             Row{1, 0, {line, p.y0, line + w + 2, p.y0 + h + 7}},
             Row{255, 1, {line - (w + 2), p.y1 - h - 7, line, p.y1}},
             Row{0, 0.5, {line - (w + 2) / 2, middleTop, line - (w + 2) / 2 + w + 1, middleTop + h + 7}},
         }) {
        SCOPED_TRACE(int32_t(row.side));
        marker.labelSide = row.side;
        marker.labelPosition = row.position;
        Paint();
        EXPECT_EQ(marker.labelRect, row.box);
        const auto fills = drawer.Of("FillRectangle");
        ASSERT_EQ(fills.size(), 1u);
        // The fill reaches 2 columns and 1 row beyond the text box on each side, while labelRect
        // keeps the smaller box.
        EXPECT_EQ(fills[0].rect, (YRect{row.box.x0 - 2, row.box.y0 - 1, row.box.x1 + 2, row.box.y1 + 1}));
        const auto texts = drawer.Of("AlignedTextOutDirect");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, "End");
        EXPECT_EQ(texts[0].value, 0x19);
    }

    // White on a dark colour, black on a light one, the box's alpha kept.
    marker.color = 0xC0303030;
    Paint();
    // The expected alpha comes from the recorded fill, so the check does not depend on how
    // GetColor arrives at the colour.
    YColor box = drawer.Of("FillRectangle").at(0).color;
    EXPECT_EQ(drawer.Of("AlignedTextOutDirect").at(0).color, 0x00FFFFFFu | (box & 0xFF000000u));
    marker.color = 0xC0E0E0E0;
    Paint();
    box = drawer.Of("FillRectangle").at(0).color;
    EXPECT_EQ(drawer.Of("AlignedTextOutDirect").at(0).color, box & 0xFF000000u);

    marker.Set(GraphShowName, false);
    Paint();
    EXPECT_EQ(drawer.Count("FillRectangle"), 0);
    // The name is still set; hiding it must also clear the box stored by the paint before.
    EXPECT_TRUE(marker.labelRect.IsEmpty());
}

TEST_F(MarkerGraphTest, TheReadoutShowsTheValueTextWhileDragging)
{
    Place(0, 10, 5);
    // Ten times the value as a whole number, so the formatter's text cannot be mistaken for the
    // plain value: 5 reads 50.
    editor->formatBottom = [](double v) { return YString::FromLatin1(std::to_string(int(v * 10)).c_str()); };
    EXPECT_EQ(marker.GetValueText(*editor, 2.5).ToUTF8StdString(), "25");
    marker.showReadout = true;
    // Emptied first, so that text found after the idle paint could only come from that paint.
    editor->positionText = YString();
    Paint();
    EXPECT_TRUE(editor->positionText.IsEmpty()) << "not while idle";
    ASSERT_EQ(Send(MessageLeftDown, OnLine(), keystate::LeftButton), 1);
    Paint();
    EXPECT_EQ(editor->positionText.ToUTF8StdString(), "50");
    EXPECT_EQ(editor->positionColor, 0u);
    EXPECT_EQ(editor->positionPoint, (YPoint{YGraphEditor::AtMouse, YGraphEditor::AtMouse}));
}

TEST_F(MarkerGraphTest, OnePixelPlotsAndEmptyRangesKeepTheValueFiniteAndInside)
{
    struct Row {
        YRect plot;
        double minX, maxX;
    };
    // In pixels: 1 x 1, 1 x 200, 200 x 1, and a normal 200 x 100 plot whose range is empty at 3.
    for (const Row& row : {Row{{50, 50, 50, 50}, 0, 10}, Row{{50, 20, 50, 219}, 0, 10}, Row{{50, 20, 249, 20}, 0, 10},
                           Row{{20, 20, 219, 119}, 3, 3}}) {
        SCOPED_TRACE(testing::Message() << row.plot.x1 - row.plot.x0 + 1 << " x " << row.plot.y1 - row.plot.y0 + 1);
        marker.minX = row.minX;
        marker.maxX = row.maxX;
        value = row.minX;
        // Set by hand, with only the marker laid out afterwards, so the mapping is built from
        // exactly this rectangle.
        editor->plotRect = row.plot;
        marker.UpdateLayout(*editor);
        ASSERT_TRUE(std::isfinite(marker.LineColumn()));
        // The value is the range's minimum, which lies on the left column, so a press there grabs
        // the line.
        const YPoint at{row.plot.x0, row.plot.y0};
        ASSERT_EQ(Send(MessageLeftDown, at, keystate::LeftButton), 1);
        for (const uint8_t keys : {uint8_t(keystate::LeftButton), uint8_t(keystate::LeftButton | keystate::Ctrl)}) {
            for (const int32_t dx : {1, 40, -300}) {
                Send(MessagePointerMove, YPoint{at.x + dx, at.y}, keys);
                // Both comparisons are false for a NaN, so this also fails if the value stops
                // being a number.
                EXPECT_TRUE(value >= row.minX && value <= row.maxX) << value;
            }
        }
        Send(MessageLeftUp, at, 0);
        Paint();
        EXPECT_EQ(drawer.Count("LineF"), 1);
    }
}

// Checks a contrast rule based on the strongest channel, unlike the weighted luminance in Paint:
// pure red gives black here, but weighs only 76 there and would get white text.
TEST(MakeContrastColor, BrightensDarkColoursAndBlackensLightOnesKeepingTheAlpha)
{
    // The strongest channel, 0x40, grows to 0xFF, a factor of 255 / 64; 0x10 then becomes 63.75,
    // cut to 0x3F.
    EXPECT_EQ(MakeContrastColor(0xC0102040), 0xC03F7FFFu);
    EXPECT_EQ(MakeContrastColor(0xC0204080), 0xC0000000u) << "strongest channel exactly 128";
    EXPECT_EQ(MakeContrastColor(0x80FF0000), 0x80000000u);
    // Black has no channel to scale up, and the expected result is white.
    EXPECT_EQ(MakeContrastColor(0xFF000000), 0xFFFFFFFFu);
}

}  // namespace
