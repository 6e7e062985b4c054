/*
 * Checks the layout, bar hit testing, dragging, cursors and saved state of YSplitter against exact
 * pixel values. A fixture puts a splitter into a window whose style paints bars one pixel thick
 * and records them, so a test can compare both the rectangles of the children and the bars. Most
 * tests fill a grid, call LayOut to fit the tracks, then send messages straight to OnMessage or
 * paint into a bitmap. The sizes are chosen so that halves and truncation show up in the expected
 * numbers.
 */
#include "controls/lists/YSplitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "controls/TestStyle.h"
#include "controls/registry/ControlTreeTestHelpers.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "text/YElement.h"

namespace {

// The test style with split bars of a given size, recording the bars it paints.
class SplitterStyle : public TestStyle {
public:
    // With the splitter's margin of 2 on both sides, a bar of 1 pixel occupies 1 + 2 * 2 = 5
    // pixels. The expected positions in the tests rest on this.
    int32_t barWidth = 1;
    int32_t barHeight = 1;
    YPoint defaultBorder{0, 0};
    struct Bar {
        YRect rect;
        int32_t kind;
        bool dragging;
    };
    // Grows with each painted bar. The fixture's Paint clears it beforehand, so its size is the
    // number of bars of one painting.
    std::vector<Bar> bars;

    int32_t GetMetric(StyleMetric id) override
    {
        // VSplitterSize is the thickness of a bar between columns, HSplitterSize that of a bar
        // between rows; other metrics come from the base style.
        if (id == StyleMetric::VSplitterSize)
            return barWidth;
        if (id == StyleMetric::HSplitterSize)
            return barHeight;
        return TestStyle::GetMetric(id);
    }
    YPoint GetDefaultLayoutBorders(YControl*) override { return defaultBorder; }
    void PaintSplitter(YControl*, YDrawer&, const YRect& rect, int32_t kind, ElementState state) override
    {
        bars.push_back(Bar{rect, kind, state.Has(ElementFlag::Pressed)});
    }
};

class SplitterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<YControl>(nullptr, YString("window"));
        window->SetWindowStyle(&style);
        // Larger than the biggest splitter laid out below, 1920 by 1080.
        window->SetSize(YPoint{2000, 2000});
        window->UpdateVisualState();
        splitter = new YSplitter(window.get(), YString("split"), SplitterBackground::None);
    }
    // A child with the layout ratios and minimal size, no border.
    YControl* Child(const char* id, YPoint ratio, YPoint minimal = YPoint{0, 0})
    {
        auto* child = new YControl(splitter, YString::FromLatin1(id));
        child->SetLayoutRatio(ratio);
        child->SetMinimalSize(minimal);
        child->SetFlag(ControlFlag::FixedMinimalSize, true);
        return child;
    }
    void LayOut(int32_t width, int32_t height)
    {
        splitter->SetSize(YPoint{width, height});
        splitter->UpdateVisualState();
    }
    void Paint()
    {
        style.bars.clear();
        YDrawerToYBitmap drawer;
        splitter->Paint(drawer);
    }
    ControlMessage Message(int32_t type, int32_t x, int32_t y, uint8_t keys)
    {
        ControlMessage message;
        // The coordinates are the window's. The tests never move the splitter from the window's
        // origin, so the same numbers serve as positions inside it.
        message.target = window.get();
        message.type = type;
        message.x = x;
        message.y = y;
        message.keyState = keys;
        return message;
    }
    // Two columns with ratios 1 and 3 in a splitter 403 wide: 398 pixels for the columns.
    void MakeOneToThree(YPoint minimal = YPoint{0, 0})
    {
        // The grid must exist before the controls are set, since indices outside it are ignored.
        // The ratios 1 and 3 fill the unset widths; both controls ask for 100 as the row height.
        // Of the 403 pixels the one bar takes 5, which leaves 398.
        splitter->SetGridSize(2, 1);
        splitter->SetCellControl(0, 0, left = Child("left", YPoint{1, 100}, minimal));
        splitter->SetCellControl(1, 0, right = Child("right", YPoint{3, 100}, minimal));
        LayOut(403, 100);
    }

    // Declared before the window because members are destroyed in reverse order: the window holds
    // a pointer to the style and must go first.
    SplitterStyle style;
    std::unique_ptr<YControl> window;
    YSplitter* splitter = nullptr;
    // Set by MakeOneToThree and null in tests that build their own grid.
    YControl* left = nullptr;
    YControl* right = nullptr;
};

TEST_F(SplitterTest, ColumnsShareTheRoomByTheRatiosOfTheirControls)
{
    MakeOneToThree();
    // 398 * 1 / 4 = 99.5 and 398 * 3 / 4 = 298.5. The sizes keep their fractions; only the
    // placement cuts them to whole pixels.
    EXPECT_DOUBLE_EQ(splitter->columns[0].size.Get(), 99.5);
    EXPECT_DOUBLE_EQ(splitter->columns[1].size.Get(), 298.5);
    EXPECT_EQ(left->GetRect(), (YRect{0, 0, 98, 99}));
    // The left column covers 99 pixels, 0 to 98, and the bar five, 99 to 103. The right one starts
    // at 104 and takes trunc(298.5) = 298 pixels, so it ends at 401 and the last pixel, 402, stays
    // free.
    EXPECT_EQ(right->GetRect(), (YRect{104, 0, 401, 99}));
    Paint();
    ASSERT_EQ(style.bars.size(), 1u);
    EXPECT_EQ(style.bars[0].rect, (YRect{101, 0, 101, 99}));
    EXPECT_EQ(style.bars[0].kind, YSplitter::VerticalBar);
    EXPECT_FALSE(style.bars[0].dragging);
    // The bar with its margins covers 99 .. 103.
    struct Case {
        // Tries both edges of the grab area, one pixel outside each of them, and points beyond the
        // control on either side.
        int32_t x;
        int32_t column;
    } cases[] = {{98, -1}, {99, 0}, {101, 0}, {103, 0}, {104, -1}, {-5, -1}, {500, -1}};
    for (const Case& c : cases) {
        YSplitter::BarHit hit = splitter->HitTestBars(YPoint{c.x, 50}, false);
        EXPECT_EQ(hit.column, c.column) << c.x;
        EXPECT_EQ(hit.row, -1) << c.x;
    }
}

TEST_F(SplitterTest, OneCellHasNoBarAndTakesTheWholeClientArea)
{
    splitter->SetGridSize(1, 1);
    YControl* only = Child("only", YPoint{100, 100});
    splitter->SetCellControl(0, 0, only);
    LayOut(300, 200);
    EXPECT_EQ(only->GetRect(), (YRect{0, 0, 299, 199}));
    Paint();
    EXPECT_TRUE(style.bars.empty());
    for (YPoint p : {YPoint{0, 0}, YPoint{150, 100}, YPoint{299, 199}}) {
        YSplitter::BarHit hit = splitter->HitTestBars(p, false);
        EXPECT_EQ(hit.column, -1);
        EXPECT_EQ(hit.row, -1);
    }
}

TEST_F(SplitterTest, DraggingABarStopsAtTheMinimaOfBothNeighbours)
{
    MakeOneToThree(YPoint{50, 0});  // minima 51 raise both ratios: 199 each, the bar at 201
    ControlMessage press = Message(MessageLeftDown, 201, 50, 0x01);
    ASSERT_NE(splitter->OnMessage(press), 0);
    EXPECT_EQ(splitter->dragColumn, 0);
    // The first column has 199 pixels, so the grab area starts at 199 and the press at 201 lies 2
    // pixels into it.
    EXPECT_EQ(splitter->grabX, 2);
    splitter->SetFlag(ControlFlag::LeftPressed, true);
    struct Case {
        int32_t x;
        double left;
        double right;
    } cases[] = {{1000, 347, 51}, {-500, 51, 347}, {101, 99, 299}};
    // Both columns together hold 398 whole pixels. Far to the right the left column stops at 398 -
    // 51 = 347, far to the left at its own minimum 51. At 101 the grab offset is taken off, 101 -
    // 2 = 99, and the neighbour gets the other 299.
    for (const Case& c : cases) {
        ControlMessage move = Message(MessagePointerMove, c.x, 50, 0x01);
        splitter->OnMessage(move);
        EXPECT_DOUBLE_EQ(splitter->columns[0].size.Get(), c.left) << c.x;
        EXPECT_DOUBLE_EQ(splitter->columns[1].size.Get(), c.right) << c.x;
    }
    Paint();
    ASSERT_EQ(style.bars.size(), 1u);
    EXPECT_TRUE(style.bars[0].dragging);
    ControlMessage release = Message(MessageLeftUp, 101, 50, 0);
    splitter->OnMessage(release);
    EXPECT_EQ(splitter->dragColumn, -1);
    // The sizes are committed when the drag ends, so this is checked only after the release.
    EXPECT_DOUBLE_EQ(splitter->columns[0].committedSize.Get(), 99);
    EXPECT_DOUBLE_EQ(splitter->columns[1].committedSize.Get(), 299);
    LayOut(403, 100);  // whole pixels now: the right column reaches the last one
    EXPECT_EQ(left->GetRect(), (YRect{0, 0, 98, 99}));
    EXPECT_EQ(right->GetRect(), (YRect{104, 0, 402, 99}));
}

// The cells are placed inside the controls' borders raised to the style's default, so the
// minima count those borders too: a dragged bar never squeezes a control below its minimal width.
TEST_F(SplitterTest, TheMinimaCountTheStylesDefaultBorders)
{
    style.defaultBorder = YPoint{3, 3};
    MakeOneToThree(YPoint{50, 0});
    splitter->RecalcLayout();  // the children take the style's borders
    LayOut(403, 100);
    ControlMessage press = Message(MessageLeftDown, 201, 50, 0x01);
    ASSERT_NE(splitter->OnMessage(press), 0);
    ASSERT_EQ(splitter->dragColumn, 0);
    splitter->SetFlag(ControlFlag::LeftPressed, true);
    // Two pointer positions far outside the splitter press the bar against the minimum of one
    // neighbour and then of the other. Layout follows each move because the assertion is about the
    // placed rectangles, not the track sizes.
    for (int32_t x : {1000, -500}) {
        ControlMessage move = Message(MessagePointerMove, x, 50, 0x01);
        splitter->OnMessage(move);
        LayOut(403, 100);
        EXPECT_GE(left->GetRect().x1 - left->GetRect().x0 + 1, 50) << x;
        EXPECT_GE(right->GetRect().x1 - right->GetRect().x0 + 1, 50) << x;
    }
}

TEST_F(SplitterTest, AMoveWithoutButtonsEndsTheDrag)
{
    MakeOneToThree();
    ControlMessage press = Message(MessageLeftDown, 100, 50, 0x01);
    splitter->OnMessage(press);
    ASSERT_EQ(splitter->dragColumn, 0);
    splitter->SetFlag(ControlFlag::LeftPressed, true);
    // No button is held in this move, so the drag ends before the pointer at 300 can take effect:
    // the size remains 99.5 and is committed as it is.
    ControlMessage move = Message(MessagePointerMove, 300, 50, 0);
    splitter->OnMessage(move);
    EXPECT_EQ(splitter->dragColumn, -1);
    EXPECT_DOUBLE_EQ(splitter->columns[0].size.Get(), 99.5);
    EXPECT_DOUBLE_EQ(splitter->columns[0].committedSize.Get(), 99.5);
}

TEST_F(SplitterTest, APressBesideTheBarsStartsNoDrag)
{
    MakeOneToThree();
    ControlMessage press = Message(MessageLeftDown, 50, 50, 0x01);
    // The press counts as handled although no bar was hit; only the drag indices tell that nothing
    // was grabbed.
    EXPECT_NE(splitter->OnMessage(press), 0);
    EXPECT_EQ(splitter->dragColumn, -1);
    EXPECT_EQ(splitter->dragRow, -1);
}

TEST_F(SplitterTest, CursorsNameTheBarsUnderThePoint)
{
    splitter->SetGridSize(2, 2);
    LayOut(200, 200);  // tracks of 97.5 and bars at 97 .. 101
    StyleCursor* cursor = nullptr;
    EXPECT_EQ(splitter->GetCursorAt(YPoint{99, 99}, cursor), StdCursor::Size);            // "size"
    EXPECT_EQ(splitter->GetCursorAt(YPoint{99, 20}, cursor), StdCursor::ArrowLeftRight);  // "arrowlr"
    EXPECT_EQ(splitter->GetCursorAt(YPoint{20, 99}, cursor), StdCursor::ArrowUpDown);     // "arrowud"
}

TEST_F(SplitterTest, MinimaThatDoNotFitAreGivenUp)
{
    // These tracks are local and handed to DistributeSizes directly, so neither the grid nor the
    // bars take part. The minima need 600 pixels where 398 are available, and the equal sizes then
    // share the room as 199 each.
    std::vector<YSplitterTrack> tracks(2);
    for (YSplitterTrack& track : tracks) {
        track.size.Assign(1);
        track.minimum = 300;
    }
    splitter->DistributeSizes(398, tracks);
    EXPECT_DOUBLE_EQ(tracks[0].size.Get(), 199);
    EXPECT_DOUBLE_EQ(tracks[1].size.Get(), 199);
}

TEST_F(SplitterTest, TracksBelowTheirMinimumTakeFromTheOthers)
{
    std::vector<YSplitterTrack> tracks(2);
    tracks[0].size.Assign(100);
    tracks[0].minimum = 100;
    tracks[1].size.Assign(300);
    tracks[1].minimum = 10;
    splitter->DistributeSizes(300, tracks);  // scaled 75 and 225, then 100 and 200
    EXPECT_DOUBLE_EQ(tracks[0].size.Get(), 100);
    EXPECT_DOUBLE_EQ(tracks[1].size.Get(), 200);
}

TEST_F(SplitterTest, TheStateKeepsRowHeightsAndColumnWidths)
{
    MakeOneToThree();
    YElement state;
    ASSERT_TRUE(splitter->SaveWindowState(state));
    // A single row has no bar and takes the full height of 100.
    EXPECT_DOUBLE_EQ(state.GetRequiredAttribute(YKey("row0")).ToDouble(), 100);
    EXPECT_DOUBLE_EQ(state.GetRequiredAttribute(YKey("columns0")).ToDouble(), 99.5);
    EXPECT_DOUBLE_EQ(state.GetRequiredAttribute(YKey("columns1")).ToDouble(), 298.5);

    // Only one attribute is present, so the other sizes must survive the load. No layout follows,
    // hence 150 and 298.5 stand side by side although they exceed the 398 pixels available.
    YElement partial;
    partial.SetAttribute(YKey("columns0"), YVariant(150.0));
    splitter->LoadWindowState(partial);
    EXPECT_DOUBLE_EQ(splitter->columns[0].size.Get(), 150);
    EXPECT_DOUBLE_EQ(splitter->columns[1].size.Get(), 298.5);
    EXPECT_DOUBLE_EQ(splitter->rows[0].size.Get(), 100);
}

TEST_F(SplitterTest, ChildNodesFillTheCellsRowByRow)
{
    controltree::TestRegistry registry;
    YElement node;
    controltree::LoadXml(node, "<splitter columns=\"2\" rows=\"1\" background=\"1\">"
                               "<control id=\"a\" layoutratiox=\"2\"/><control id=\"b\"/><control id=\"c\"/>"
                               "</splitter>");
    splitter->LoadProperties(node);
    EXPECT_EQ(splitter->Kind(), ControlKind::Control);
    ASSERT_EQ(splitter->GetChildren().GetCount(), 3);
    EXPECT_EQ(splitter->GetCellControl(0, 0), splitter->FindById(YString("a")));
    EXPECT_EQ(splitter->GetCellControl(1, 0), splitter->FindById(YString("b")));
    EXPECT_DOUBLE_EQ(splitter->columns[0].size.Get(), 2);
    // The node of b names no ratio, so its column takes the 100 a control has by default.
    EXPECT_DOUBLE_EQ(splitter->columns[1].size.Get(), 100);
    YControl* c = splitter->FindById(YString("c"));
    ASSERT_NE(c, nullptr);
    LayOut(400, 100);
    EXPECT_EQ(c->GetRect(), (YRect{0, 0, -1, -1}));  // in no cell: never placed
}

TEST_F(SplitterTest, ACellWhoseControlWasDeletedIsEmpty)
{
    MakeOneToThree();
    // Deletes the control behind the splitter's back; the cell may no longer hand out the old
    // pointer, and the layout afterwards must not touch it.
    delete right;
    EXPECT_EQ(splitter->GetCellControl(1, 0), nullptr);
    LayOut(403, 100);
    // The remaining left control stretches both ways, 1 + 2 = 3.
    EXPECT_EQ(splitter->GetResizableFlags(), 3);
}

// Counts and saved sizes from outside: bounded grids, and loaded sizes that no arithmetic of
// the geometry can overflow on.
TEST_F(SplitterTest, OutsideCountsAndSizesAreBounded)
{
    struct Case {
        const char* columns;
        const char* rows;
        int32_t columnCount;
        int32_t rowCount;
    } grids[] = {{"100000", "1", 1024, 1}, {"2", "-1", 2, 0}, {"3", "1024", 3, 1024}};
    // One value for each way a loaded size is refused: not a number, infinite, far above 2^31, and
    // negative.
    const double loads[] = {std::nan(""), -std::numeric_limits<double>::infinity(), 1e300, -5};
    for (const Case& g : grids) {
        for (double load : loads) {
            // Builds a new window and splitter for each combination, so no count or size of the
            // previous round carries over.
            SetUp();
            YElement node;
            node.SetAttribute(YKey("columns"), YVariant(YString::FromLatin1(g.columns)));
            node.SetAttribute(YKey("rows"), YVariant(YString::FromLatin1(g.rows)));
            splitter->LoadProperties(node);
            ASSERT_EQ(splitter->columns.size(), size_t(g.columnCount)) << g.columns;
            ASSERT_EQ(splitter->rows.size(), size_t(g.rowCount)) << g.rows;
            YElement state;
            state.SetAttribute(YKey("row0"), YVariant(load));
            // Each of the grids has a second column, so this attribute meets a real track. A grid
            // without rows has no track for "row0".
            state.SetAttribute(YKey("columns1"), YVariant(load));
            splitter->LoadWindowState(state);
            for (const YSplitterTrack& track : splitter->columns)
                EXPECT_DOUBLE_EQ(track.size.Get(), 0) << g.columns << " " << load;
            // Both sizes are too small for 1024 columns: their 1023 bars alone need 1023 * 5 =
            // 5115 pixels. Layout, painting, hit testing and measuring must cope with having no
            // room left for the tracks.
            for (YPoint size : {YPoint{0, 0}, YPoint{1920, 1080}}) {
                LayOut(size.x, size.y);
                Paint();
                splitter->HitTestBars(YPoint{size.x / 2, size.y / 2}, true);
                int32_t w = 0;
                int32_t h = 0;
                splitter->GetContentSize(w, h);
                EXPECT_GE(w, 0);
                EXPECT_GE(h, 0);
            }
        }
    }
}

}  // namespace
