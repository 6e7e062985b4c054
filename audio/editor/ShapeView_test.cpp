/*
 * Checks ShapeViewControl's painting and editing, then RenderWavetableCycle, on which the curve
 * rests. The view tests share a fixture that binds the view to the generator's edited phase,
 * records the drawing calls and counts the on-change events; they send messages straight to
 * OnMessage and read back the phase, the recorded rectangles and the colours. The expected pixels
 * are worked out by hand from an inclusive client area, so 0..199 means 200 columns. The
 * WavetableCycle tests need no window and read a ramp table, whose values equal the phase that was
 * looked up.
 */
#include "audio/editor/ShapeView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/editor/WavetableCycle.h"
#include "audio/generator/ShapeTables.h"
#include "audio/generator/YSignalGenerator.h"
#include "controls/RoutingTestHelpers.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "core/BlockPool.h"
#include "dsp/OscillatorKernels.h"
#include "dsp/ShapeKernels.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "gui/GuiSettings.h"
#include "gui/VirtualKeys.h"

namespace {

struct ChangeCount : YEventReceiver {
    void On(ControlEventArgs&) { ++count; }
    int count = 0;
};

class ShapeViewTest : public standardtest::StandardControlTest {
protected:
    void SetUp() override
    {
        StandardControlTest::SetUp();
        // Tablet mode is a global setting that stops the view from holding the pointer in place,
        // so the drag test needs it off.
        TabletMode = false;
        BuildShapeTables();
        generator = std::make_unique<YSignalGenerator>();
        view = new ShapeViewControl(window.get(), YString("Viewer"), generator.get());
        view->boundValue = &generator->Edited.Phase;
        view->OnChangeEvent.Connect(&changes, &ChangeCount::On);
        SetClient(YRect{0, 0, 199, 99});
        // The shape colour's alpha is 0xC0 = 192, which is where the 193 (alpha + 1) in the
        // expected colours comes from.
        drawer.colors = {{StyleColor::Shape, 0xC0306090}, {StyleColor::Red, 0xFF112233}};
        drawer.fonts = {{StyleFont::Normal, &small}};
    }
    void TearDown() override
    {
        // This flag belongs to the class, not to the generator made here, so it would otherwise
        // stay set for later tests.
        YSignalGenerator::ShowHighlightPosition = false;
        TabletMode = false;
        StandardControlTest::TearDown();
    }
    // The size comes from the inclusive far corner plus 1. The client area is set last, so it
    // stands as given whatever the resize made of it.
    void SetClient(YRect client)
    {
        view->SetSize(YPoint{client.x1 + 1, client.y1 + 1});
        view->SetClientArea(client);
    }
    // Takes a point in the view's coordinates and adds its window origin, which OnMessage
    // subtracts again. A touch of 0 stands for the mouse.
    int32_t Send(int32_t type, YPoint at, uint8_t keys = 0, int32_t wheel = 0, int32_t touch = 0)
    {
        ControlMessage m = MakeControlMessage(window.get(), type, at.x + view->GetWindowOrigin().x,
                                              at.y + view->GetWindowOrigin().y, keys);
        m.wheelDelta = wheel;
        m.touchPoint = touch;
        return view->OnMessage(m);
    }
    void Paint()
    {
        // Dropping the earlier calls makes the counts below those of a single paint.
        drawer.calls.clear();
        view->Paint(drawer);
    }

    std::unique_ptr<YSignalGenerator> generator;
    ShapeViewControl* view = nullptr;
    ChangeCount changes;
    RecordingDrawer drawer;
};

TEST_F(ShapeViewTest, TheCurveIsOnePeriodOfTheEditedWaveAboutTheCentreLine)
{
    generator->Edited.value = 2;  // not the generator's working shape: the view shows the edits
    Paint();
    std::vector<float> wave(8192);
    generator->RenderPreview(wave.data());
    ASSERT_EQ(std::vector<float>(view->wave + 1, view->wave + 8193), wave);
    // Entry k lies at wave[k + 1], so wave[0] repeats the last entry, and wave[8193] and
    // wave[8194] repeat the first two.
    EXPECT_EQ(view->wave[0], wave[8191]);
    EXPECT_EQ(view->wave[8193], wave[0]);
    EXPECT_EQ(view->wave[8194], wave[1]);

    // Client 0..199 by 0..99: n = 190 samples, half = (97 - 7) / 2 = 45, yc = 99 - 45 - 5.
    const int32_t n = 190;
    ASSERT_EQ(view->points.count, n);
    for (int32_t i = 0; i < n; ++i) {
        // Sample 95 is at 95 / 190 * 8192 = 4096, right on an entry; sample 1 is at about 43.12,
        // between entries 43 and 44.
        const double position = double(i) / n * 8192;
        const int32_t k = int32_t(position);
        // A linear read worked out independently of the view. The view's storage is shifted by
        // one, so view->wave[k + 2] is entry k + 1, the right-hand neighbour of wave[k].
        const double sample = wave[k] + (position - k) * (view->wave[k + 2] - wave[k]);
        ASSERT_EQ(view->points[i].x, 5 + i);
        // The tolerance is in pixels and allows for the rounding of the float samples.
        ASSERT_NEAR(view->points[i].y, 49 - sample * 45, 1e-3) << "sample " << i;
    }
    const auto lines = drawer.Of("Line");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rect, (YRect{5, 49, 194, 49}));
    EXPECT_EQ(lines[0].color, 0x3C306090u) << "alpha (5 * 193) / 16 = 60, low 7 bits";
    ASSERT_EQ(drawer.Count("PaintHorizontalGraph"), 1);
    const auto outline = drawer.Of("PaintHorizontalPolyLine");
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(outline[0].color, 0xC0306090u);
}

TEST_F(ShapeViewTest, SmallClientAreasSkipTheCurveButKeepLineMarkerAndNote)
{
    YSignalGenerator::ShowHighlightPosition = true;
    generator->HighlightPosition = 0.5;
    // Without a loaded sample the preview would clear the depth and the note would be missing.
    generator->CustomSampleLoaded = true;
    generator->Edited.Depth = 0.25;
    struct Case {
        int32_t width, height;  // r - l and b - t
        // The first case is the smallest client that gets a curve: 10 - 2 = 8 and 11 - 2 = 9 just
        // meet the limits, and n = 10 - 9 = 1. The next two each fall one short in one direction,
        // and the last gives 40 - 9 = 31 points.
        int32_t curvePoints;    // 0: no curve
    } cases[] = {{10, 11, 1}, {9, 11, 0}, {10, 10, 0}, {40, 30, 31}};
    for (const Case& c : cases) {
        // The corner at (3, 4) makes sure that the sizes come from differences and not from the
        // far edges.
        SetClient(YRect{3, 4, 3 + c.width, 4 + c.height});
        Paint();
        const std::string label = std::to_string(c.width) + " x " + std::to_string(c.height);
        EXPECT_EQ(drawer.Count("PaintHorizontalPolyLine"), c.curvePoints > 0 ? 1 : 0) << label;
        // A paint that skips the curve leaves the points of the paint before it, so their count
        // says something only when there is a curve.
        if (c.curvePoints > 0) {
            EXPECT_EQ(view->points.count, c.curvePoints) << label;
        }
        EXPECT_EQ(drawer.Count("Line"), 1) << label;
        EXPECT_EQ(drawer.Count("FillRectangle"), 1) << label << ": the marker";
        // At least one call rather than exactly one, because the note may be drawn in several
        // pieces.
        EXPECT_GE(drawer.Count("AlignedTextOutDirect"), 1) << label << ": the note";
    }
    // An empty client area draws nothing at all.
    SetClient(YRect{10, 10, 9, 30});
    // The right edge, 9, lies left of the left edge, 10, so the area has no columns.
    Paint();
    EXPECT_TRUE(drawer.calls.empty());
}

TEST_F(ShapeViewTest, TheMarkerStandsAtTheFractionalPlaybackPosition)
{
    // Client 0..109 wide: the marker spans 100 columns from 5 (ties round to even).
    SetClient(YRect{0, 0, 109, 60});
    struct Case {
        bool shown;
        double position;
        // The column is 5 + round(100 * v): 0.25 gives 30, and so does 1.25 once its whole part is
        // gone. 0.625 gives 62.5, which rounds to the even 62 and so to column 67. Position 1
        // keeps its place at the right end, column 105.
        int32_t column;  // -1: no marker
    } cases[] = {{true, 1.25, 30}, {true, 0.25, 30}, {true, 0, 5},    {true, 0.625, 67},
                 {true, 1, 105},   {true, -1, -1},   {false, 0.5, -1}};
    for (const Case& c : cases) {
        YSignalGenerator::ShowHighlightPosition = c.shown;
        generator->HighlightPosition = c.position;
        Paint();
        const auto marks = drawer.Of("FillRectangle");
        ASSERT_EQ(marks.size(), c.column < 0 ? 0u : 1u) << c.position;
        if (c.column < 0)
            continue;
        // The marker stays one row inside the client area's top and bottom.
        EXPECT_EQ(marks[0].rect, (YRect{c.column, 1, c.column, 59})) << c.position;
        // a2 = (193 * 200) / 256 = 150; ((151 * 100) / 256) & 0x7F = 58.
        EXPECT_EQ(marks[0].color, 0x3A306090u);
    }
}

TEST_F(ShapeViewTest, TheDepthNoteNeedsADepthAboveAHundredMillionth)
{
    generator->CustomSampleLoaded = true;
    // 1e-8 itself is still too small, since the comparison is strict; 2e-8 is the first depth that
    // shows.
    for (double depth : {0.0, 1e-8, 2e-8, 0.5}) {
        generator->Edited.Depth = depth;
        Paint();
        const auto texts = drawer.Of("AlignedTextOutDirect");
        if (depth <= 1e-8) {
            EXPECT_TRUE(texts.empty()) << depth;
            continue;
        }
        ASSERT_FALSE(texts.empty()) << depth;
        // A search that may match only at position 0, so it tests that the text starts with the
        // label.
        EXPECT_EQ(texts.back().text.rfind("Custom sample depth: ", 0), 0u) << texts.back().text;
        EXPECT_EQ(texts.back().color, 0xFF112233u);
    }
    // The recorded calls are still those of the loop's last depth, 0.5, which reads as 50 percent.
    EXPECT_NE(drawer.Of("AlignedTextOutDirect").back().text.find("50"), std::string::npos);
    // Without a custom sample the preview clears the depth, and no note is drawn.
    generator->CustomSampleLoaded = false;
    generator->Edited.Depth = 0.5;
    Paint();
    EXPECT_EQ(drawer.Count("AlignedTextOutDirect"), 0);
}

TEST_F(ShapeViewTest, DraggingShiftsTheBoundValueByOneAcrossTheFullWidth)
{
    const YPoint start{20, 50};
    EXPECT_EQ(Send(MessageLeftDown, start, keystate::LeftButton), 1);
    EXPECT_TRUE(view->dragging);
    StyleCursor* cursor = nullptr;
    EXPECT_EQ(view->GetCursorAt(start, cursor), StdCursor::Hollow);
    // Half the width (200 columns) to the right, in one step: +0.5, and the pointer is held.
    EXPECT_EQ(Send(MessagePointerMove, YPoint{120, 50}, keystate::LeftButton), 1);
    EXPECT_DOUBLE_EQ(generator->Edited.Phase, 0.5);
    // The reference point has not moved, so the next message at x = 120 counts as another 100
    // columns.
    EXPECT_EQ(view->lastDragPoint, start);
    EXPECT_EQ(changes.count, 1);
    // The same step again: 1.0; once more stays at 1.
    Send(MessagePointerMove, YPoint{120, 50}, keystate::LeftButton);
    Send(MessagePointerMove, YPoint{120, 50}, keystate::LeftButton);
    // The first repeat reaches 1.0 and the second would give 1.5, which the clamp holds at 1.
    EXPECT_DOUBLE_EQ(generator->Edited.Phase, 1.0);
    // A full width to the left, twice: clamped to -1.
    Send(MessagePointerMove, YPoint{-180, 50}, keystate::LeftButton);
    Send(MessagePointerMove, YPoint{-180, 50}, keystate::LeftButton);
    // Each move is 200 columns to the left, a step of -1: from 1 to 0, then to -1.
    EXPECT_DOUBLE_EQ(generator->Edited.Phase, -1.0);
    EXPECT_EQ(Send(MessageLeftUp, start), 1);
    EXPECT_FALSE(view->dragging);
    EXPECT_EQ(view->GetCursorAt(start, cursor), StdCursor::ArrowLeftRight);

    // Touch moves the reference with the pointer; a mouse move without buttons ends the drag.
    generator->Edited.Phase = 0;
    Send(MessageLeftDown, start, keystate::LeftButton, 0, 2);
    // No button is set, yet the drag goes on because a touch point is given; 20 of 200 columns add
    // 0.1.
    Send(MessagePointerMove, YPoint{40, 50}, 0, 0, 2);
    EXPECT_DOUBLE_EQ(generator->Edited.Phase, 0.1);
    EXPECT_EQ(view->lastDragPoint, (YPoint{40, 50}));
    Send(MessagePointerMove, YPoint{60, 50});
    EXPECT_FALSE(view->dragging);
    // The move that ends the drag changes nothing, although it lies 20 columns further on.
    EXPECT_DOUBLE_EQ(generator->Edited.Phase, 0.1);
}

TEST_F(ShapeViewTest, WheelNotchesAndTheDoubleClickEditTheBoundValue)
{
    struct Case {
        int32_t delta;
        double change;
    } cases[] = {{120, 0.01}, {360, 0.03}, {40, 0.01}, {-1, -0.01}, {-240, -0.02}, {0, 0}};
    for (const Case& c : cases) {
        // Starting each case from the middle of the range keeps the clamp out of the sums.
        generator->Edited.Phase = 0.5;
        changes.count = 0;
        EXPECT_EQ(Send(MessageWheel, YPoint{50, 50}, 0, c.delta), 1);
        EXPECT_NEAR(generator->Edited.Phase, 0.5 + c.change, 1e-12) << c.delta;
        EXPECT_EQ(changes.count, 1) << c.delta << ": the change event runs even for no step";
    }
    generator->Edited.Phase = 0.995;
    // Two notches would give 1.015, so the exact 1.0 shows the clamp.
    Send(MessageWheel, YPoint{50, 50}, 0, 240);
    EXPECT_EQ(generator->Edited.Phase, 1.0);
    // A modifier leaves the wheel to the base.
    for (uint8_t keys : {keystate::Ctrl, keystate::Shift}) {
        generator->Edited.Phase = 0.5;
        Send(MessageWheel, YPoint{50, 50}, keys, 120);
        EXPECT_EQ(generator->Edited.Phase, 0.5);
    }
    changes.count = 0;
    EXPECT_EQ(Send(MessageLeftDoubleClick, YPoint{50, 50}, keystate::LeftButton), 1);
    EXPECT_EQ(generator->Edited.Phase, 0.0);
    EXPECT_EQ(changes.count, 1);
}

TEST_F(ShapeViewTest, WithoutABoundValueEveryMessageGoesToTheBase)
{
    view->boundValue = nullptr;
    double untouched = 0.25;
    generator->Edited.Phase = untouched;
    for (int32_t type : {int32_t(MessageLeftDown), int32_t(MessagePointerMove), int32_t(MessageWheel),
                         int32_t(MessageLeftDoubleClick), int32_t(MessageLeftUp)})
        Send(type, YPoint{50, 50}, keystate::LeftButton, 120);
    EXPECT_FALSE(view->dragging);
    // The return values are left unchecked because they are the base's own answers; what counts is
    // that the phase and the event count stay as they were.
    EXPECT_EQ(generator->Edited.Phase, untouched);
    EXPECT_EQ(changes.count, 0);
    StyleCursor* cursor = nullptr;
    EXPECT_NE(view->GetCursorAt(YPoint{50, 50}, cursor), StdCursor::ArrowLeftRight);
}

// A table of a known ramp: entry k holds k / 8192, so a linear read gives the phase itself.
struct RampTable {
    // Fills the entries first and then the guards, which copy from them. At the wrap the ramp
    // falls from 8191 / 8192 to 0, so reads that touch the wrap do not follow the straight line.
    // The table refers to this object's storage, so the object must outlive its use.
    RampTable()
    {
        for (int32_t k = 0; k < 8192; ++k)
            storage[k + 1] = float(k) / 8192;
        wavetable::SetPeriodicGuards(storage + 1);
    }
    float storage[wavetable::StorageSize];
    Wavetable table{storage + 1};
};

TEST(WavetableCycle, ThePlainLookupFollowsThePhaseAccumulator)
{
    RampTable ramp;
    float out[3] = {};
    // The phases are 0.75, 1.25 and 1.75, read as 0.75, 0.25 and 0.75, and the phase handed back
    // is 2.25 wrapped to 0.25. The warp amount of 0.3 must have no effect with shape type 0.
    const double next = RenderWavetableCycle(&ramp.table, 0, out, 0.75, 0.5, 0.3, 0, 3, false);
    EXPECT_NEAR(next, 0.25, 1e-8);
    EXPECT_NEAR(out[0], 0.75, 1e-6);
    EXPECT_NEAR(out[1], 0.25, 1e-6);
    EXPECT_NEAR(out[2], 0.75, 1e-6);
    // Cubic interpolation of a straight ramp away from the wrap is the ramp as well.
    const double cubicNext = RenderWavetableCycle(&ramp.table, 0, out, 0.75, 0.5, 0, 0, 3, true);
    EXPECT_NEAR(cubicNext, 0.25, 1e-8);
    EXPECT_NEAR(out[1], 0.25, 1e-5);
}

// Shape type 1 (skew) bends the phase by its amount: amount 0 leaves the plain lookup, so the
// output shows which amount each sample read.
TEST(WavetableCycle, WarpAmountsPassAsTheyStandOrClampedPerSample)
{
    RampTable ramp;
    struct Case {
        int count;
        double amount, increment;
    } cases[] = {{8, 0.0, 0}, {8, 0.6, 0}, {8, 1.7, 0}, {8, -0.5, 0.25}, {2000, 0.2, 1e-4}};
    for (const Case& c : cases) {
        std::vector<float> out(size_t(c.count)), phases(size_t(c.count)), expected(size_t(c.count));
        std::vector<float> amounts;
        int shift = 30;
        if (std::abs(c.increment) < 1e-10) {
            // One amount serves the whole block, passed with shift 30; the other branch makes one
            // amount per sample, with shift 0.
            amounts.push_back(float(c.amount));
        } else {
            shift = 0;
            double a = c.amount;
            // The sum runs in double and is narrowed before the clamp. The outputs are compared
            // exactly, so a different order of rounding could fail the test.
            for (int i = 0; i < c.count; ++i, a += c.increment)
                amounts.push_back(std::clamp(float(a), 0.0f, 1.0f));
        }
        const double rampNext = PhaseRamp(phases.data(), 0.1, 1.0 / c.count, c.count);
        RenderShape(1, &ramp.table, expected.data(), phases.data(), amounts.data(), shift, c.count, false);
        const double next =
            RenderWavetableCycle(&ramp.table, 1, out.data(), 0.1, 1.0 / c.count, c.amount, c.increment, c.count, false);
        // Exact, since both ways are to advance the phase by the same arithmetic.
        EXPECT_EQ(next, rampNext);
        EXPECT_EQ(out, expected) << c.count << " samples from amount " << c.amount;
    }
    // Large blocks come from the pool and go back to it.
    const int32_t sizeClass = BlockPool::SizeClassOf(2000 * 4);
    const int32_t before = BlockPool::GetFreeCount(sizeClass);
    std::vector<float> out(2000);
    RenderWavetableCycle(&ramp.table, 1, out.data(), 0, 1.0 / 2000, 0.2, 1e-4, 2000, false);
    // The block must be back on the free list: no fewer than before, and at least one even if the
    // list was empty at the start.
    EXPECT_GE(BlockPool::GetFreeCount(sizeClass), std::max(before, 1));
    // An unknown shape type writes nothing; the phase still advances.
    std::vector<float> untouched(4, 7.0f);
    // Four steps of 0.25 bring the phase to about 1.0, while the sevens in the buffer show that no
    // sample was written.
    EXPECT_NEAR(RenderWavetableCycle(&ramp.table, 99, untouched.data(), 0, 0.25, 0, 0, 4, false), 1.0, 1e-7);
    EXPECT_EQ(untouched, std::vector<float>(4, 7.0f));
}

}  // namespace
