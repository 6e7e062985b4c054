// The forwarding base of the drawers that paint through another, through the recording drawer.

#include "graphics/drawing/YDrawerForwarder.h"

#include "core/YString.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "graphics/drawing/StyleForwardingChecks.h"
#include "graphics/fonts/YFont.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every drawing operation once, in the order of YDrawer.
void DrawEverything(YDrawer& d)
{
    YBitmap bitmap(4, 4);
    YAlphaMask mask;
    YFont font;
    const YPen pen{0xFF000000, 1, BlendMode::AlphaBlend};
    const BlendMode blend = BlendMode::AlphaBlend;
    YRect rect{1, 2, 11, 12};
    YPointArray points;
    points.Append(YPoint{0, 0});
    YPointDArray curve;
    curve.Append(YPointD{0, 0});
    curve.Append(YPointD{1, 1});
    const TwoColorSource colors(0xFF000000, 0xFF000000);
    // A call added here needs its name at the same place in EveryOperation and one more in
    // OperationCount, or the tests that compare them fail.
    d.PatBlt(rect, bitmap, YRect{0, 0, 1, 1}, 255, blend);
    d.BitBlt(rect, bitmap, YPoint{1, 1}, 255, blend);
    d.AlphaMask(rect, mask, YPoint{1, 1}, 0xFF000000, blend);
    d.StretchBlt(rect, bitmap, YRect{0, 0, 3, 3}, 255, blend);
    // The overload with double coordinates has a name of its own in the recorder, StretchBltD, so
    // a forwarder that narrowed it to the YRect overload would be noticed.
    d.StretchBlt(YRectD{1, 2, 11, 12}, bitmap, YRect{0, 0, 3, 3}, 255, blend);
    d.StretchBltH(rect, bitmap, YRect{0, 0, 3, 3}, 255, blend);
    d.StretchBltV(rect, bitmap, YRect{0, 0, 3, 3}, 255, blend);
    d.RotatedBlt(rect, bitmap, YRect{0, 0, 3, 3}, 1.0f, 255, blend);
    d.StretchBltArc(rect, bitmap, YRect{0, 0, 3, 3}, 0, 1, 255, blend);
    d.AlignedTextOutDirect(font, rect, YString("a"), TextLayout::Left, 0xFF000000, blend);
    d.LineTo(YPoint{3, 4}, pen);
    d.Line(YPoint{3, 4}, YPoint{5, 6}, pen);
    d.LineToF(YPointD{3, 4}, pen);
    d.Line(YPointD{3, 4}, YPointD{5, 6}, pen);
    d.EndLineTo();
    d.Rectangle(rect, 0xFF000000, blend);
    d.FillRectangle(rect, 0xFF000000, blend);
    d.FillRectangleGradient(rect, 1, 2, 1, blend);
    d.RoundRectangle(rect, 2, 0xFF000000, blend);
    d.FillRoundRectangle(rect, 2, 0xFF000000, blend);
    d.Circle(YPoint{3, 4}, 2, 0xFF000000, blend);
    d.FillCircle(YPoint{3, 4}, 2, 0xFF000000, blend);
    d.FillTriangle(YPoint{3, 4}, YPoint{5, 6}, YPoint{7, 4}, 0xFF000000, blend);
    d.PolyLine(points, pen, YPoint{7, 8});
    d.PolyLineF(curve, pen, YPoint{7, 8});
    d.FillPolygon(points, 0xFF000000, blend, YPoint{7, 8});
    d.FillPolygon(curve, 0xFF000000, blend, YPoint{7, 8});
    d.PaintHorizontalPolyLine(curve, pen, YPoint{7, 8});
    d.PaintHorizontalGraph(curve, 5, colors, blend, YPoint{7, 8});
    d.PaintHorizontalIntervalGraph(curve, curve, 0xFF000000, blend, YPoint{7, 8});
    d.SetPixel(YPoint{3, 4}, 0xFF000000);
}

// The operations as the recorder names them, in the order above.
const std::string EveryOperation =
    "PatBlt BitBlt AlphaMask StretchBlt StretchBltD StretchBltH StretchBltV RotatedBlt StretchBltArc "
    "AlignedTextOutDirect LineTo Line LineToF LineF EndLineTo Rectangle FillRectangle FillRectangleGradient "
    "RoundRectangle FillRoundRectangle Circle FillCircle FillTriangle PolyLine PolyLineF FillPolygon FillPolygonF "
    "PaintHorizontalPolyLine PaintHorizontalGraph PaintHorizontalIntervalGraph SetPixel";
// Must equal both the names in EveryOperation and the calls in DrawEverything: 9 up to
// StretchBltArc, 9 up to FillRectangleGradient, 9 up to FillPolygonF and 4 more make 31.
constexpr int32_t OperationCount = 31;

// Joins the recorded names with single spaces and none at the ends, so a BitBlt and a SetPixel
// give "BitBlt SetPixel"; a lost, extra or misplaced call changes the string.
std::string Ops(const RecordingDrawer& drawer)
{
    std::string ops;
    for (const RecordingDrawer::Call& c : drawer.calls)
        ops += (ops.empty() ? "" : " ") + c.op;
    return ops;
}

// A target that answers a line height for any font.
class TextTarget : public RecordingDrawer {
public:
    int32_t GetFontLineHeight(YFont&) override { return 10; }
};

// Counts the drawing operations and, at the first, moves on to the next target, as a drawer
// that settles its target at its first drawing does.
class Settling : public YDrawerForwarder {
public:
    // The flag is set at construction, so the hook is already on when the first operation comes.
    explicit Settling(YDrawer* target) : YDrawerForwarder(target) { callsBeforeDrawing = true; }
    int32_t before = 0;
    YDrawer* next = nullptr;

protected:
    void BeforeDrawing() override
    {
        ++before;
        // Runs at every operation, not just the first, so the target follows next each time, and a
        // null next leaves the drawer without a target.
        targetDrawer = next;
    }
};

}  // namespace

TEST(YDrawerForwarder, EveryCallReachesTheTargetUnchanged)
{
    TextTarget target;
    target.width = 120;
    target.height = 90;
    YDrawerForwarder d(&target);
    EXPECT_EQ(d.GetWidth(), 120);
    EXPECT_EQ(d.GetHeight(), 90);
    // Looks at the target's own field as well as at GetClip: two moves that cancel each other
    // would pass the second check but not the first.
    d.SetClip(YRect{1, 2, 30, 40});
    EXPECT_EQ(target.clip, (YRect{1, 2, 30, 40}));
    EXPECT_EQ(d.GetClip(), (YRect{1, 2, 30, 40}));
    YFont font;
    EXPECT_EQ(d.GetFontLineHeight(font), 10);
    // Starts the record afresh for the whole-list comparison below, which also proves that the
    // style services leave no drawing call behind.
    target.calls.clear();
    ExpectStyleServicesReachTheTarget(d, target);

    DrawEverything(d);
    EXPECT_EQ(Ops(target), EveryOperation);
    EXPECT_EQ(target.Of("FillRectangle")[0].rect, (YRect{1, 2, 11, 12}));
    EXPECT_EQ(target.Of("StretchBltD")[0].rect, (YRect{1, 2, 11, 12}));
    EXPECT_EQ(target.Of("AlignedTextOutDirect")[0].rect, (YRect{1, 2, 11, 12}));
    // For BitBlt the recorded point is the source position; for PolyLine and PaintHorizontalGraph
    // it is the offset argument.
    EXPECT_EQ(target.Of("BitBlt")[0].point, (YPoint{1, 1}));
    EXPECT_EQ(target.Of("SetPixel")[0].point, (YPoint{3, 4}));
    EXPECT_EQ(target.Of("PolyLine")[0].point, (YPoint{7, 8}));
    EXPECT_EQ(target.Of("PaintHorizontalGraph")[0].point, (YPoint{7, 8}));
}

// The hook runs before each drawing operation, and not before the size, clip or style: a
// target it sets takes the operation.
TEST(YDrawerForwarder, BeforeDrawingRunsAheadOfEachDrawingOperationAndMayChangeTheTarget)
{
    RecordingDrawer settled;
    // Begins without a target, so settled can be reached only through the hook.
    Settling d(nullptr);
    d.next = &settled;
    // Were the hook run here, the target would become settled and GetClip would answer the
    // rectangle just set instead of NoRect.
    d.SetClip(YRect{0, 0, 5, 5});
    EXPECT_EQ(d.GetClip(), NoRect);
    EXPECT_EQ(d.GetWidth(), 0);
    EXPECT_EQ(d.GetColor(StyleColor::Text), 0u);
    EXPECT_EQ(d.before, 0);
    DrawEverything(d);
    EXPECT_EQ(d.before, OperationCount);
    // The first operation is in the list too, so the target is read after the hook has run, not
    // before.
    EXPECT_EQ(Ops(settled), EveryOperation);
}

TEST(YDrawerForwarder, WithoutATargetNothingIsDrawnOrAnswered)
{
    YDrawerForwarder d;
    EXPECT_EQ(d.GetWidth(), 0);
    EXPECT_EQ(d.GetHeight(), 0);
    EXPECT_EQ(d.GetClip(), NoRect);
    YFont font;
    EXPECT_EQ(d.AlignedTextOutDirect(font, YRect{0, 0, 9, 9}, YString("a"), TextLayout::Left, 0xFF000000,
                                     BlendMode::AlphaBlend),
              0);
    EXPECT_EQ(d.GetFontLineHeight(font), -1);  // a font without a face
    // There is no result to compare: the check is that each operation returns without reaching
    // through the null target.
    DrawEverything(d);
    ExpectNoStyleWithoutATarget(d);
}
