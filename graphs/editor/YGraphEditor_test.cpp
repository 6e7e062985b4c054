/*
 * Drives a real graph editor with synthetic messages and checks the recorded drawing calls, the
 * calls its sources log and the state it ends up with. The fixture builds an editor in a test
 * window and a recording drawer with known colours, fonts and metrics; a test lays out a plot of a
 * given size, sends messages at fractions of it and paints. Painting also changes state: the snap
 * lists are filled and the tracked mouse position is taken over, so tests on those paint before
 * they check. Exact pixel and alpha values follow from the fixture's style and must change
 * together with it.
 */
#include "graphs/editor/YGraphEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/registry/ControlTreeTestHelpers.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "graphs/editor/GraphEditorTestHelpers.h"
#include "graphs/GraphControlTypes.h"
#include "graphs/editor/MappedGraphSource.h"
#include "graphs/editor/PositionMarkerGraph.h"
#include "graphs/editor/TestGraphSource.h"
#include "gui/GuiSettings.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"

namespace {

// Sets the GPU switch for a test and puts the old value back.
class GpuSwitch {
public:
    // The switch is global, so an object of this class has to live in the scope that needs the
    // value. The destructor restores it even when a failed ASSERT returns from the test early.
    explicit GpuSwitch(int32_t value) : before(GpuEnabled.load()) { GpuEnabled = value; }
    ~GpuSwitch() { GpuEnabled = before; }

private:
    int32_t before;
};

class GraphEditorTest : public standardtest::StandardControlTest {
protected:
    void SetUp() override
    {
        StandardControlTest::SetUp();
        // The editor is created as a child of the window, and the fixture does not delete it. A
        // test that deletes it itself must clear or replace the pointer.
        editor = new YGraphEditor(window.get(), YString("graph"));
        drawer.fonts[StyleFont::Own] = &small;
        drawer.fonts[StyleFont::Small] = &small;
        // The base colour is opaque, so the alpha metrics below arrive unchanged in the derived
        // colours: (256 * 128) >> 8 = 128.
        drawer.colors = {{StyleColor::Shape, 0xFF202020}, {StyleColor::Blue, 0xFF0000FF}};
        drawer.metrics = {{StyleMetric::GraphGridAlpha, 128},
                          {StyleMetric::GraphGridSmallAlpha, 64},
                          {StyleMetric::GraphUnitsAlpha, 200}};
    }
    // Lays the editor out so that its plot is width by height pixels.
    void LayOutPlot(int32_t width, int32_t height)
    {
        // A failed ASSERT in a helper returns from the helper alone. The test goes on and reports
        // further failures with the wrong plot size.
        ASSERT_TRUE(graphtest::LayOutPlot(*editor, width, height)) << width << " x " << height;
    }
    RecordingDrawer& Paint()
    {
        // Dropping the earlier calls first means that counts and indexes into the records refer to
        // this one paint.
        drawer.calls.clear();
        editor->Paint(drawer);
        return drawer;
    }
    // A message at a point in editor coordinates.
    ControlMessage Message(int32_t type, YPoint at, uint8_t keys = 0, int32_t wheel = 0, int32_t key = 0)
    {
        ControlMessage m;
        m.type = type;
        // Messages carry window coordinates, so the editor's origin is added to a point given in
        // its own.
        m.x = at.x + editor->GetWindowOrigin().x;
        m.y = at.y + editor->GetWindowOrigin().y;
        m.keyState = keys;
        m.wheelDelta = wheel;
        m.key = key;
        return m;
    }
    // Returns what the editor's handler returns; the tests read nonzero as handled.
    int32_t Send(int32_t type, YPoint at, uint8_t keys = 0, int32_t wheel = 0, int32_t key = 0)
    {
        ControlMessage m = Message(type, at, keys, wheel, key);
        return editor->OnMessage(m);
    }
    // The point at the fractions of the plot.
    YPoint At(double fx, double fy) const
    {
        // Fraction 1 falls on the last pixel, not beyond it, and fy counts upward from the bottom
        // row. Rounding to whole pixels is why checks on dragged views allow a small tolerance.
        const YRect& p = editor->plotRect;
        return YPoint{p.x0 + int32_t(std::lrint(fx * (p.x1 - p.x0))), p.y1 - int32_t(std::lrint(fy * (p.y1 - p.y0)))};
    }

    YGraphEditor* editor = nullptr;
    RecordingDrawer drawer;
};

// Sources and editor hold pointers to each other, so whichever goes first has to clear the
// other's. The test deletes a source under a living editor, then the editor under living sources.
TEST_F(GraphEditorTest, SourcesLeaveInEitherDeleteOrder)
{
    std::vector<std::string> log;
    auto a = std::make_unique<TestGraphSource>("A", &log);
    auto b = std::make_unique<TestGraphSource>("B", &log);
    auto c = std::make_unique<TestGraphSource>("C", &log);
    editor->AddGraph(a.get(), GraphRange::Keep);
    editor->AddGraph(b.get(), GraphRange::Keep);
    editor->AddGraph(c.get(), GraphRange::Keep);
    EXPECT_EQ(b->editor, editor);
    // Taking the middle one shows that the later source moves down an index and the order stays.
    b.reset();
    ASSERT_EQ(editor->GetGraphCount(), 2);
    EXPECT_EQ(editor->GetGraph(0), a.get());
    EXPECT_EQ(editor->GetGraph(1), c.get());

    // The editor goes first: the sources live on unattached and delete without touching it.
    GpuSwitch software(0);
    // A source with its own layer also has an overlay control among the editor's children, which
    // disappears with the editor, so its pointer has to be cleared as well. Overlays are made just
    // with the GPU switch at 0.
    auto layered = std::make_unique<TestGraphSource>("L");
    layered->flags |= GraphOwnLayer;
    editor->AddGraph(layered.get(), GraphRange::Keep);
    ASSERT_NE(layered->overlay, nullptr);
    delete editor;
    editor = nullptr;
    EXPECT_EQ(a->editor, nullptr);
    EXPECT_EQ(c->editor, nullptr);
    EXPECT_EQ(layered->editor, nullptr);
    EXPECT_EQ(layered->overlay, nullptr);
    // The editor's memory is gone by now, so a source that still reached for it here would touch
    // freed memory.
    a.reset();
    layered.reset();
}

TEST_F(GraphEditorTest, OnlyTheFirstSourceGivesItsRangeAndEachIsLaidOutWhenAdded)
{
    TestGraphSource first("F"), second("S");
    // The four entries are minimum X, maximum X, minimum Y and maximum Y, as the checks on the
    // editor's ranges below show.
    first.range[0] = -2;
    first.range[1] = 3;
    first.range[2] = 10;
    first.range[3] = 20;
    // A value that would show up in rangeMaxX if the second source were asked as well.
    second.range[1] = 99;
    editor->AddGraph(&first, GraphRange::Take);
    editor->AddGraph(&second, GraphRange::Take);
    EXPECT_EQ(editor->rangeMinX, -2);
    EXPECT_EQ(editor->rangeMaxX, 3);
    EXPECT_EQ(editor->rangeMinY, 10);
    EXPECT_EQ(editor->rangeMaxY, 20);
    // The full call lists also show that adding the second source does not lay out the first one
    // again.
    EXPECT_EQ(first.calls, (std::vector<std::string>{"GetDefaultRange", "UpdateLayout"}));
    EXPECT_EQ(second.calls, (std::vector<std::string>{"UpdateLayout"}));
}

TEST_F(GraphEditorTest, OverlaysOnlyWhileTheGuiDrawsInSoftware)
{
    // The editor already has children of its own, so the test compares with this count instead of
    // with zero.
    const int32_t children = editor->GetChildren().GetCount();
    TestGraphSource gpu("G");
    gpu.flags |= GraphOwnLayer;
    {
        // The inner scope restores the switch before the second half sets its own value.
        GpuSwitch on(1);
        editor->AddGraph(&gpu, GraphRange::Keep);
    }
    EXPECT_EQ(gpu.overlay, nullptr) << "OpenGL drawing: the editor paints the source";
    GpuSwitch off(0);
    auto soft = std::make_unique<TestGraphSource>("S");
    soft->flags |= GraphOwnLayer;
    editor->AddGraph(soft.get(), GraphRange::Keep);
    ASSERT_NE(soft->overlay, nullptr);
    // One more child and not two: the source added while the switch was on has brought no control
    // with it.
    EXPECT_EQ(editor->GetChildren().GetCount(), children + 1);
    EXPECT_EQ(soft->overlay->Kind(), ControlKind::NoBackground);
    EXPECT_TRUE(soft->overlay->TestFlag(ControlFlag::MouseTransparent));
    LayOutPlot(200, 100);
    EXPECT_EQ(soft->overlay->GetPosition().x, editor->layerRect.x0);
    // The rectangle's ends are inclusive, hence the 1 added to get the size.
    EXPECT_EQ(soft->overlay->GetSize().x, editor->layerRect.x1 - editor->layerRect.x0 + 1);

    // The editor's paint skips the layered source; its overlay paints it whatever its flags.
    Paint();
    EXPECT_EQ(std::count(gpu.calls.begin(), gpu.calls.end(), "Paint"), 1);
    EXPECT_EQ(std::count(soft->calls.begin(), soft->calls.end(), "Paint"), 0);
    // Hiding the source affects the editor's own paint, but an overlay that is asked to paint
    // still paints it.
    soft->flags &= uint8_t(~GraphVisible);
    soft->overlay->Paint(drawer);
    EXPECT_EQ(std::count(soft->calls.begin(), soft->calls.end(), "Paint"), 1);
    // Deleting the source must take its overlay out of the editor's children; a control left
    // behind would point at a dead source.
    soft.reset();
    EXPECT_EQ(editor->GetChildren().GetCount(), children) << "the overlay goes with its source";
}

// The resulting alpha is the style's alpha scaled by the opacity, with a floor of 1. Red, green
// and blue come from the source's colour, or from the style when the source's alpha is 0.
TEST_F(GraphEditorTest, SourceColoursFollowOpacityAndAreNeverTransparent)
{
    struct Case {
        YColor color;
        float opacity;
        YColor style;
        YColor expected;
    };
    const Case cases[] = {
        {0x00FFFFFF, 1.0f, 0xC0102030, 0xC0102030},  // alpha 0: the style colour
        {0x00FFFFFF, 0.5f, 0xC0102030, 0x60102030},  // its alpha times the opacity
        {0xFF405060, 0.5f, 0xC0102030, 0x60405060},  // ((127 + 1) * 192) >> 8 = 96
        {0xFF405060, 1.0f, 0xFF102030, 0xFF405060},
        {0xFF405060, 0.0f, 0xC0102030, 0x01405060},  // ((0 + 1) * 192) >> 8 = 0 becomes 1
        {0x00FFFFFF, 0.0f, 0xC0102030, 0x01102030},  // never fully transparent
        {0x80405060, 0.0f, 0x01102030, 0x01405060},
    };
    for (const Case& c : cases) {
        TestGraphSource source;
        source.color = c.color;
        source.opacity = c.opacity;
        // A new drawer for each case, so no style colour is carried over from the one before.
        RecordingDrawer style;
        style.colors[StyleColor::Shape] = c.style;
        YColor out = 0;
        source.GetColor(out, *editor, style);
        EXPECT_EQ(out, c.expected) << std::hex << c.color << " at " << c.opacity;
        EXPECT_GE(ColorAlpha(out), 1);
    }
}

TEST_F(GraphEditorTest, SnappingStateHelpAndContentSize)
{
    EXPECT_EQ(editor->SnapX(0.3), 0.3) << "an empty list";
    // Deliberately unsorted, since the search must not rely on the order. 0.3 is 0.05 away from
    // 0.25 and 0.2 away from 0.5.
    editor->snapX.values = {0.5, 0.25};
    EXPECT_EQ(editor->SnapX(0.3), 0.25);
    // 0.375 is 0.125 from both values, and these are exact in binary, so the tie is a real one.
    EXPECT_EQ(editor->SnapX(0.375), 0.5) << "equally near: the upper";
    EXPECT_EQ(editor->SnapX(-3), 0);
    // The ends 0 and 1 are candidates although the list lacks them: 0.9 is nearer to 1 than to
    // 0.5.
    EXPECT_EQ(editor->SnapX(0.9), 1);

    // Content size without sources: 60 and 30 plus the margins.
    int32_t w = 0, h = 0;
    editor->GetContentSize(w, h);
    const YRect m = editor->GetMargins();
    EXPECT_EQ(w, 60 + m.x0 + m.x1);
    EXPECT_EQ(h, 30 + m.y0 + m.y1);
    EXPECT_EQ(m.x0, 5 + 36);
    EXPECT_EQ(m.y1, 5 + 12);

    // Window state: one child per source, "graph0" to "graph2", read back by index.
    TestGraphSource s0("zero"), s1("one"), s2("two");
    for (TestGraphSource* s : {&s0, &s1, &s2})
        editor->AddGraph(s, GraphRange::Keep);
    YElement state;
    EXPECT_TRUE(editor->SaveWindowState(state));
    for (const char* name : {"graph0", "graph1", "graph2"})
        EXPECT_NE(state.FindSubItem(YString::FromLatin1(name)), nullptr) << name;
    EXPECT_EQ(state.FindSubItem(YString("graph1"))->GetAttributeText("label").ToUTF8StdString(), "one");
    // The new sources have other names than the saved ones, so the label can reach the right one
    // just by its index.
    TestGraphSource t0("x"), t1("y"), t2("z");
    YGraphEditor other(window.get(), YString("other"));
    for (TestGraphSource* s : {&t0, &t1, &t2})
        other.AddGraph(s, GraphRange::Keep);
    // The third source, named z, must receive the label of the third one saved, which is two.
    other.LoadWindowState(state);
    EXPECT_EQ(t2.loadedLabel, "two");

    // Help: the editor's items, then each visible source's name, text and items.
    s1.helpName = "Envelope";
    // Hiding the third source takes it out of the help, so its name is missing from the expected
    // text below.
    s2.flags &= uint8_t(~GraphVisible);
    YElement help;
    editor->BuildHelpText(help);
    EXPECT_EQ(help.GetAttributeText("controlname").ToUTF8StdString(), "Graph editor");
    const std::string info = help.GetAttributeText("info").ToUTF8StdString();
    // A source without a help name contributes its text alone; one that has a name gets it as a
    // header in front of its text.
    EXPECT_EQ(info, "zero<header1>Envelope</header1>one");
    int32_t items = 0;
    // Walks the direct children and adds 1 for each name that matches.
    for (YElement* child = help.firstChild; child != nullptr; child = child->nextSibling)
        items += child->GetName() == YString("controlitem");
    EXPECT_EQ(items, 4);
}

// The numbers follow from the fallback's spacing: 601 / 60 is 10 steps, so 9 inner labels plus the
// 2 at the ends. Lines have 2 * 10 * 4 = 80 steps, which leaves 79 between the ends, and 19 of
// them are multiples of 4.
TEST_F(GraphEditorTest, APlot601PixelsWideGetsElevenLabelsAnd79GridLines)
{
    LayOutPlot(601, 200);
    const YRect p = editor->plotRect;
    Paint();
    int32_t labels = 0;
    std::vector<int32_t> starts;
    // Texts of the bottom axis are recognised by their rectangle, which begins in the row just
    // below the plot.
    for (const auto& c : drawer.Of("AlignedTextOutDirect"))
        if (c.rect.y0 == p.y1 + 1)
            ++labels;
    EXPECT_EQ(labels, 11);
    int32_t lines = 0, main = 0;
    YColor mainColor = 0;
    for (const auto& c : drawer.Of("Line")) {
        // Picks vertical lines over the full plot height. The strict comparison with the left edge
        // leaves out the axis line drawn there.
        if (c.rect.x0 == c.rect.x1 && c.rect.x0 > p.x0 && c.rect.y0 == p.y0 && c.rect.y1 == p.y1) {
            ++lines;
            // The running count doubles as the line's index, which works because the lines are
            // recorded from left to right.
            const int32_t i = lines;
            EXPECT_EQ(c.rect.x0, p.x0 + i * 601 / 80);
            if (i % 4 == 0) {
                ++main;
                mainColor = c.color;
            }
        }
    }
    EXPECT_EQ(lines, 79);
    EXPECT_EQ(main, 19);
    // The grid colour is not set, so the main lines take the contrast colour of the base, with its
    // alpha scaled by the metric 128.
    EXPECT_EQ(mainColor, (MakeContrastColor(0xFF202020) & 0x00FFFFFF) | (((256u * 128) >> 8) << 24));
    EXPECT_TRUE(editor->snapX.values.empty()) << "evenly spaced lines record no snap values";
}

// Checks the order in which the log entries appear within one paint. Sources added later come
// first, and those in the top layer follow after all the others.
TEST_F(GraphEditorTest, SourcesPaintLastAddedFirstAndTheTopLayerAfter)
{
    LayOutPlot(200, 100);
    std::vector<std::string> log;
    TestGraphSource a("A", &log), b("B", &log), top("T", &log), hidden("H", &log);
    top.flags |= GraphTopLayer;
    hidden.flags &= uint8_t(~GraphVisible);
    editor->AddGraph(&top, GraphRange::Keep);
    editor->AddGraph(&a, GraphRange::Keep);
    editor->AddGraph(&b, GraphRange::Keep);
    editor->AddGraph(&hidden, GraphRange::Keep);
    // Adding the sources has already written layout entries into the log.
    log.clear();
    Paint();
    EXPECT_EQ(log, (std::vector<std::string>{"B Paint", "A Paint", "T Paint"}));

    // A before-paint handler runs first; an empty plot paints nothing at all.
    struct Counter : YEventReceiver {
        void On(GraphEditorEventArgs& args) { editors.push_back(args.editor); }
        std::vector<YGraphEditor*> editors;
    } counter;
    editor->OnBeforePaint.Connect(&counter, &Counter::On);
    Paint();
    // Exactly one entry, since the handler was connected after the first paint.
    EXPECT_EQ(counter.editors, (std::vector<YGraphEditor*>{editor}));
    editor->plotRect = NoRect;
    log.clear();
    Paint();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(drawer.calls.empty());
    // Still 1: with an empty plot the paint returns before it raises the event.
    EXPECT_EQ(counter.editors.size(), 1u);
}

TEST_F(GraphEditorTest, GridsGiveLabelsGridLinesAndSnapValuesUnlessTheyRefuse)
{
    LayOutPlot(400, 200);
    const YRect p = editor->plotRect;
    // The editor keeps plain pointers to these grids, so they must exist for as long as the test
    // paints.
    GraphGrid bottom, left;
    bottom.BuildGraphGrid(0, 100, 100);
    left.BuildGraphGrid(0, 100, 100);
    editor->gridBottom = &bottom;
    editor->gridLeft = &left;
    Paint();
    // Whole view: the labels 0 % and 100 %; AxisLines skips their grid lines; the four level-1
    // ticks are small lines and snap values.
    EXPECT_EQ(editor->snapX.values, (std::vector<double>{0.2, 0.4, 0.6, 0.8}));
    EXPECT_EQ(editor->snapY.values.size(), 4u);
    int32_t across = 0;
    // The comparison adds 1 for each full-height vertical line to the right of the axis line.
    for (const auto& c : drawer.Of("Line"))
        across += c.rect.x0 == c.rect.x1 && c.rect.x0 > p.x0 && c.rect.y0 == p.y0 && c.rect.y1 == p.y1;
    EXPECT_EQ(across, 4);
    // 0.33 is 0.07 from 0.4 and 0.13 from 0.2.
    EXPECT_EQ(editor->SnapX(0.33), 0.4);

    // Zoomed to 0.5 .. 0.55 of the bars grid: one tick in view, refused; evenly spaced labels
    // instead and no snap values for that axis.
    GraphGrid bars(GraphGridContent::BarsAndBeats);
    // Just the bottom grid is exchanged. The left one stays in place, so the checks below show
    // that a refusal on one axis leaves the other's snap values alone.
    editor->gridBottom = &bars;
    editor->viewMinX.Set(0.5);
    editor->viewMaxX.Set(0.55);
    Paint();
    EXPECT_TRUE(editor->snapX.values.empty());
    EXPECT_FALSE(editor->snapY.values.empty());
    int32_t bottomTexts = 0;
    for (const auto& c : drawer.Of("AlignedTextOutDirect"))
        bottomTexts += c.rect.y0 == p.y1 + 1;
    // 400 / 60 is 6 steps: 5 inner labels and the 2 at the ends make 7.
    EXPECT_EQ(bottomTexts, 400 / 60 + 1);
}

// A label is shown whole inside the plot's extent along its axis: the labels at the plot's ends
// move inward, and a tick outside the zoomed view has no label.
TEST_F(GraphEditorTest, AxisLabelsLieWholeInsideThePlotAndOnlyForTicksInView)
{
    LayOutPlot(400, 200);
    const YRect p = editor->plotRect;
    GraphGrid bottom, left;
    bottom.BuildGraphGrid(0, 100, 10);
    left.BuildGraphGrid(0, 100, 10);
    editor->gridBottom = &bottom;
    editor->gridLeft = &left;
    // The second view starts away from the range's beginning, so both views leave some ticks out,
    // the first at its upper end and the second at both.
    for (const double from : {0.0, 0.05}) {
        SCOPED_TRACE(from);
        editor->viewMinX.Set(from);
        editor->viewMaxX.Set(from + 0.8);
        Paint();
        int32_t bottomLabels = 0, leftLabels = 0;
        for (const auto& c : drawer.Of("AlignedTextOutDirect")) {
            // Bottom labels start in the row under the plot and left labels end before its first
            // column; other texts are not looked at.
            if (c.rect.y0 == p.y1 + 1) {
                ++bottomLabels;
                EXPECT_GE(c.rect.x0, p.x0) << c.text;
                EXPECT_LE(c.rect.x1, p.x1) << c.text;
            } else if (c.rect.x1 < p.x0) {
                ++leftLabels;
                EXPECT_GE(c.rect.y0, p.y0) << c.text;
                EXPECT_LE(c.rect.y1, p.y1) << c.text;
            }
        }
        // Without these counts the checks in the loop would pass even if no label had been
        // painted.
        EXPECT_GT(bottomLabels, 1);
        EXPECT_GT(leftLabels, 1);
    }
}

// Puts the mouse near the top left corner, where the box fits below and to the right, and near the
// bottom right one, where it has to flip. The last case repeats the flip on a light base to check
// the colours.
TEST_F(GraphEditorTest, TheReadoutStaysInsideThePlotAndContrastsWithTheBase)
{
    LayOutPlot(300, 200);
    const YRect p = editor->plotRect;
    editor->overlayFlags = YGraphEditor::ReadoutMouse | YGraphEditor::CrosshairX | YGraphEditor::CrosshairY;
    struct Case {
        YPoint mouse;
        YColor base;
        bool above;
        YColor text;
        YColor box;
    };
    const Case cases[] = {
        {{p.x0 + 10, p.y0 + 10}, 0xFF202020, false, 0xFFFFFFFF, 0xFF000000},
        {{p.x1 - 2, p.y1 - 2}, 0xFF202020, true, 0xFFFFFFFF, 0xFF000000},
        {{p.x1 - 2, p.y1 - 2}, 0xFFE0E0E0, true, 0xFF000000, 0xFFFEFEFE},
    };
    for (const Case& c : cases) {
        drawer.colors[StyleColor::Shape] = c.base;
        // The move stores the tracked position. The crosshair and the readout use it once the next
        // paint has copied it.
        Send(MessagePointerMove, c.mouse);
        Paint();
        const auto boxes = drawer.Of("Rectangle");
        ASSERT_EQ(boxes.size(), 1u);
        const YRect box = boxes[0].rect;
        EXPECT_GE(box.x0, p.x0);
        EXPECT_GE(box.y0, p.y0);
        EXPECT_LE(box.x1, p.x1);
        EXPECT_LE(box.y1, p.y1);
        // Flipping happens separately for each direction; near this corner both must flip, so the
        // box ends above and left of the mouse.
        EXPECT_EQ(box.y1 < c.mouse.y, c.above);
        EXPECT_EQ(box.x1 < c.mouse.x, c.above);
        if (!c.above) {
            // The 20 pixel gap arrives unscaled with this drawer.
            EXPECT_EQ(box.x0, c.mouse.x + 20);
            EXPECT_EQ(box.y0, c.mouse.y + 20);
        }
        // The box is the grey of the text colour's contrast. White text gives black, and black
        // text gives FE, not FF, because the grey weights add up to slightly less than 65536.
        EXPECT_EQ(boxes[0].color, c.box);
        const auto texts = drawer.Of("AlignedTextOutDirect");
        ASSERT_FALSE(texts.empty());
        // The readout is drawn after the axis labels, so its text is the last one recorded.
        EXPECT_EQ(texts.back().color, c.text);
        // Fractions can stand in for values here because the editor's ranges run from 0 to 1.
        EXPECT_EQ(texts.back().text,
                  editor->formatPosition(editor->FractionX(c.mouse.x), editor->FractionY(c.mouse.y)).ToUTF8StdString());
        // Crosshair: a row and a column through the mouse.
        const auto fills = drawer.Of("FillRectangle");
        // Row, column and the inside of the readout box, in that order; the row and column come
        // first because the crosshair is painted before the readout.
        ASSERT_GE(fills.size(), 3u);
        EXPECT_EQ(fills[0].rect.y0, c.mouse.y);
        EXPECT_EQ(fills[1].rect.x0, c.mouse.x);
    }

    // A source's readout wins over the mouse readout and takes its own colour.
    TestGraphSource source;
    source.valueLabel = "point";
    source.valueLabelColor = 0xFF00FF00;
    editor->AddGraph(&source, GraphRange::Keep);
    Paint();
    // Calling back() on an empty vector is undefined, so the test has to stop here if no text was
    // drawn.
    ASSERT_FALSE(drawer.Of("AlignedTextOutDirect").empty());
    EXPECT_EQ(drawer.Of("AlignedTextOutDirect").back().text, "point");
    EXPECT_EQ(drawer.Of("AlignedTextOutDirect").back().color, 0xFF00FF00u);
}

// The editor borrows the grids and the lock by pointer. When their owner is deleted the pointers
// must be cleared at once, as the next paint reads them.
TEST_F(GraphEditorTest, ALenderDeletedBeforeItsEditorTakesItsGridsAndLockAlong)
{
    LayOutPlot(300, 200);
    auto source = std::make_unique<TestGraphSource>("E");
    editor->AddGraph(source.get(), GraphRange::Keep);
    source->LendGrids(*editor);
    Paint();
    EXPECT_EQ(source->paintedGridItems, 6);
    EXPECT_EQ(editor->sourceGridBottom, source->bottom.get());
    source.reset();
    EXPECT_EQ(editor->sourceGridBottom, nullptr);
    EXPECT_EQ(editor->sourceGridLeft, nullptr);
    EXPECT_EQ(editor->paintLock, nullptr);
    LayOutPlot(320, 180);
    // With the lent grids gone this paint runs through the evenly spaced fallback and with a null
    // lock, and still has to draw lines.
    Paint();
    EXPECT_GT(drawer.Count("Line"), 0);
}

// With one pixel the distance between the first and last pixel is 0, as is the width of the
// source's range, so a plain division in the mappings would give infinity or NaN. The wheel and
// the drag then feed such results back into the view.
TEST_F(GraphEditorTest, OnePixelPlotsMapEveryPointToAFiniteValue)
{
    for (YPoint size : {YPoint{1, 1}, YPoint{1, 200}, YPoint{200, 1}}) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        LayOutPlot(size.x, size.y);
        const YRect p = editor->plotRect;
        MappedGraphSource mapped;
        mapped.minX = 2;
        mapped.maxX = 2;  // an empty range
        editor->AddGraph(&mapped, GraphRange::Keep);
        EXPECT_TRUE(std::isfinite(mapped.mapX.unitsPerPixel) && std::isfinite(mapped.mapX.pixelsPerUnit));
        EXPECT_TRUE(std::isfinite(mapped.mapY.unitsPerPixel) && std::isfinite(mapped.mapY.pixelsPerUnit));
        EXPECT_TRUE(std::isfinite(mapped.mapX.ToValue(p.x0 + 5)));
        EXPECT_TRUE(std::isfinite(mapped.mapY.ToPixel(0.5)));
        // The offsets cover the edge itself and points on both sides of a plot one pixel wide.
        for (int32_t d : {0, 3, -7}) {
            EXPECT_TRUE(std::isfinite(editor->FractionX(p.x0 + d)));
            EXPECT_TRUE(std::isfinite(editor->FractionY(p.y0 + d)));
        }
        Send(MessageWheel, YPoint{p.x0, p.y0}, 0, 120);
        Send(MessageLeftDown, YPoint{p.x0, p.y0}, keystate::Alt | keystate::LeftButton);
        // Moves 3 pixels away, which in the one-pixel directions lies outside the plot. The view
        // has to stay within 0 to 1 all the same.
        Send(MessagePointerMove, YPoint{p.x0 + 3, p.y0 + 3}, keystate::Alt | keystate::LeftButton);
        Send(MessageLeftUp, YPoint{p.x0 + 3, p.y0 + 3}, keystate::Alt);
        for (double v :
             {editor->viewMinX.Get(), editor->viewMaxX.Get(), editor->viewMinY.Get(), editor->viewMaxY.Get()}) {
            EXPECT_TRUE(std::isfinite(v));
            EXPECT_GE(v, 0);
            EXPECT_LE(v, 1);
        }
        editor->overlayFlags = YGraphEditor::ReadoutMouse;
        Paint();
        // The source lives for one round of the loop, so it is removed here and the view is reset,
        // giving the next size the same start.
        editor->RemoveGraph(&mapped);
        editor->viewMinX.Set(0);
        editor->viewMaxX.Set(1);
        editor->viewMinY.Set(0);
        editor->viewMaxY.Set(1);
    }
}

// One row of the mouse and keyboard table: a script of messages at plot fractions (or at pixels
// left of or below the plot) and what the zoomers show afterwards.
struct ScriptStep {
    int32_t type;
    double fx, fy;  // plot fractions; below 0 or above 1 leaves the plot
    uint8_t keys = 0;
    int32_t wheel = 0;
    int32_t key = 0;
    int32_t handled = -1;  // -1: not checked
};

// One script: setup may be empty, the steps are sent in order to a fresh editor, and check looks
// at the state after the last one.
struct ScriptCase {
    const char* name;
    std::function<void(YGraphEditor&)> setup;
    std::vector<ScriptStep> steps;
    std::function<void(YGraphEditor&)> check;
};

TEST_F(GraphEditorTest, MouseAndKeyScripts)
{
    // Compares a zoomer's position and size closely enough that an unwanted move of a single pixel
    // would fail.
    auto window01 = [](const YZoomer& z, double position, double size) {
        EXPECT_NEAR(z.GetViewPosition(), position, 1e-9);
        EXPECT_NEAR(z.GetViewSize(), size, 1e-9);
    };
    // Where a zoomer like the editor's, zoomed in as zoomIn does, ends after the steps.
    auto scrolled = [](YGraphEditor& e, ScrollOrientation orientation, int32_t steps) {
        // The expected position comes from the zoomer's own stepping and not from a copied
        // constant, so the scripts check how many steps the editor takes and not how long a step
        // is.
        YZoomer reference(e.GetParent(), YString("reference"), orientation, 0, 1, YZoomer::AllButtons, 1e-8);
        reference.SetRange(0, 1, 0.25, 0.5, ChangeNotification::Off);
        reference.ScrollSteps(steps, ChangeNotification::On);
        return reference.GetViewPosition();
    };
    auto zoomIn = [](YGraphEditor& e) {
        // Leaves a view of 0.25 to 0.75 on both axes, with room to scroll in either direction.
        // Notification is on so that the editor follows the change.
        e.zoomerX->SetRange(0, 1, 0.25, 0.5, ChangeNotification::On);
        e.zoomerY->SetRange(0, 1, 0.25, 0.5, ChangeNotification::On);
    };
    const ScriptCase cases[] = {
        {"an Alt drag released where it began changes no zoomer",
         nullptr,
         {{MessageLeftDown, 0.5, 0.5, keystate::Alt | keystate::LeftButton, 0, 0, 1},
          {MessageLeftUp, 0.5, 0.5, keystate::Alt, 0, 0, 1}},
         [&](YGraphEditor& e) {
             // Press and release at one point span an empty rectangle. Zooming into it would give
             // a view of size 0, so the views must stay whole.
             window01(*e.zoomerX, 0, 1);
             window01(*e.zoomerY, 0, 1);
             EXPECT_EQ(e.zoomFlags & YGraphEditor::DraggingZoomRect, 0);
         }},
        {"an Alt drag zooms into its rectangle",
         nullptr,
         {{MessageLeftDown, 0.25, 0.25, keystate::Alt | keystate::LeftButton, 0, 0, 1},
          {MessagePointerMove, 0.75, 0.5, keystate::Alt | keystate::LeftButton, 0, 0, 1},
          {MessageLeftUp, 0.75, 0.5, keystate::Alt, 0, 0, 1}},
         [&](YGraphEditor& e) {
             // The tolerance covers rounding to whole pixels: one pixel in 400 is 0.0025, one in
             // 300 about 0.0033.
             EXPECT_NEAR(e.viewMinX.Get(), 0.25, 0.01);
             EXPECT_NEAR(e.viewMaxX.Get(), 0.75, 0.01);
             EXPECT_NEAR(e.viewMinY.Get(), 0.25, 0.01);
             EXPECT_NEAR(e.viewMaxY.Get(), 0.5, 0.01);
         }},
        {"an Alt + Ctrl pan fully zoomed out moves nothing",
         nullptr,
         {{MessageLeftDown, 0.5, 0.5, keystate::Alt | keystate::Ctrl | keystate::LeftButton, 0, 0, 1},
          {MessagePointerMove, 0.2, 0.8, keystate::Alt | keystate::Ctrl | keystate::LeftButton, 0, 0, 1},
          {MessageLeftUp, 0.2, 0.8, keystate::Alt | keystate::Ctrl, 0, 0, 0}},
         [&](YGraphEditor& e) {
             window01(*e.zoomerX, 0, 1);
             EXPECT_EQ(e.zoomFlags & YGraphEditor::DraggingPan, 0);
         }},
        {"an Alt + Ctrl pan moves only the axes that may zoom",
         [&](YGraphEditor& e) {
             zoomIn(e);
             e.SetZoomFlags(YGraphEditor::ZoomY, false);
         },
         {{MessageLeftDown, 0.5, 0.5, keystate::Alt | keystate::Ctrl | keystate::LeftButton},
          {MessagePointerMove, 0.4, 0.3, keystate::Alt | keystate::Ctrl | keystate::LeftButton}},
         [&](YGraphEditor& e) {
             // The mouse goes 0.1 of the plot to the left, and the view covers 0.5 of the range,
             // so the position grows by 0.1 * 0.5 to 0.3.
             EXPECT_NEAR(e.zoomerX->GetViewPosition(), 0.25 + 0.1 * 0.5, 0.01);
             // The vertical movement of the same drag has no effect, because setup turned off
             // ZoomY.
             window01(*e.zoomerY, 0.25, 0.5);
         }},
        {"a move without buttons ends a drag",
         nullptr,
         {{MessageLeftDown, 0.5, 0.5, keystate::Alt | keystate::LeftButton},
          {MessagePointerMove, 0.6, 0.6, 0, 0, 0, 0}},
         [&](YGraphEditor& e) { EXPECT_EQ(e.zoomFlags & (YGraphEditor::DraggingPan | 1), 0); }},
        {"a wheel delta of 0 zooms in",
         nullptr,
         {{MessageWheel, 0.5, 0.5, 0, 0, 0, 1}},
         [&](YGraphEditor& e) {
             EXPECT_LT(e.zoomerX->GetViewSize(), 1);
             EXPECT_LT(e.zoomerY->GetViewSize(), 1);
         }},
        {"Shift and 360 scroll three steps back, like three notches",
         zoomIn,
         {{MessageWheel, 0.5, 0.5, keystate::Shift, 360, 0, 1}},
         [&](YGraphEditor& e) {
             // A delta of 360 is three notches of 120, so the reference is moved by three steps.
             EXPECT_DOUBLE_EQ(e.zoomerX->GetViewPosition(), scrolled(e, ScrollOrientation::Horizontal, 3));
             EXPECT_LT(e.zoomerX->GetViewPosition(), 0.25);
             window01(*e.zoomerY, 0.25, 0.5);
         }},
        {"a delta of 40 with Ctrl scrolls one step",
         zoomIn,
         {{MessageWheel, 0.5, 0.5, keystate::Ctrl, 40, 0, 1}},
         [&](YGraphEditor& e) {
             // 40 is a third of a notch, yet it counts as a full step and is not lost.
             EXPECT_DOUBLE_EQ(e.zoomerY->GetViewPosition(), scrolled(e, ScrollOrientation::Vertical, 1));
             window01(*e.zoomerX, 0.25, 0.5);
         }},
        {"the wheel left of the plot zooms only the locked vertical zoomer",
         [&](YGraphEditor& e) { e.zoomerY->SetLockBinding(BoolBinding(true), ChangeNotification::Off); },
         {{MessageWheel, -0.05, 0.5, 0, 120, 0, 1}},
         [&](YGraphEditor& e) {
             // Left of the plot the wheel addresses the vertical axis alone, and it zooms even
             // though setup bound the zoomer's lock to true.
             window01(*e.zoomerX, 0, 1);
             EXPECT_LT(e.zoomerY->GetViewSize(), 1);
         }},
        {"the wheel below the plot zooms only the horizontal zoomer",
         nullptr,
         {{MessageWheel, 0.5, -0.05, 0, 120, 0, 1}},
         [&](YGraphEditor& e) {
             EXPECT_LT(e.zoomerX->GetViewSize(), 1);
             window01(*e.zoomerY, 0, 1);
         }},
        {"Alt double clicks zoom in and out inside the plot only",
         nullptr,
         {{MessageLeftDoubleClick, -0.05, 0.5, keystate::Alt, 0, 0, 0},
          {MessageRightDoubleClick, 0.5, 0.5, keystate::Alt, 0, 0, 1},
          {MessageRightDoubleClick, 0.5, 0.5, keystate::Alt | keystate::Ctrl, 0, 0, 0}},
         [&](YGraphEditor& e) { EXPECT_NEAR(e.zoomerX->GetViewSize(), 0.8, 1e-9); }},
        {"arrow keys scroll, their key ups are swallowed, other key ups are not",
         zoomIn,
         {{MessageKeyDown, 0.5, 0.5, 0, 0, 39, 1},
          {MessageKeyUp, 0.5, 0.5, 0, 0, 39, 1},
          {MessageKeyDown, 0.5, 0.5, 0, 0, 38, 1},
          {MessageKeyUp, 0.5, 0.5, 0, 0, 65, 0}},
         [&](YGraphEditor& e) {
             // Key 39 is the right arrow and 38 the up arrow. Right increases the horizontal
             // position, up decreases the vertical one.
             EXPECT_GT(e.zoomerX->GetViewPosition(), 0.25);
             EXPECT_LT(e.zoomerY->GetViewPosition(), 0.25);
         }},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each script starts with a new editor, so flags, zoom and unfinished drags of the one
        // before cannot leak in.
        delete editor;
        editor = new YGraphEditor(window.get(), YString("graph"));
        LayOutPlot(400, 300);
        if (c.setup)
            c.setup(*editor);
        const YRect p = editor->plotRect;
        for (const ScriptStep& step : c.steps) {
            // Fractions below 0 serve as a mark for leaving the plot: the pixel is then set to a
            // fixed distance outside, 10 to the left or 4 below, whatever the plot's size.
            YPoint at = At(step.fx, step.fy);
            if (step.fx < 0)
                at.x = p.x0 - 10;
            if (step.fy < 0)
                at.y = p.y1 + 4;
            const int32_t handled = Send(step.type, at, step.keys, step.wheel, step.key);
            // Steps that leave handled at -1 are sent without a check on the result.
            if (step.handled >= 0) {
                EXPECT_EQ(handled != 0, step.handled != 0) << "message " << step.type;
            }
        }
        c.check(*editor);
    }
}

TEST_F(GraphEditorTest, CursorsAndMessagesGoToInteractiveSourcesFirst)
{
    LayOutPlot(300, 200);
    const YRect p = editor->plotRect;
    StyleCursor* cursor = nullptr;
    // Before any source is added, the strips beside and below the plot show the direction in which
    // their axis can be moved.
    EXPECT_EQ(editor->GetCursorAt(YPoint{p.x0 - 5, p.y0 + 5}, cursor), StdCursor::ArrowUpDown);
    EXPECT_EQ(editor->GetCursorAt(YPoint{p.x0 + 5, p.y1 + 3}, cursor), StdCursor::ArrowLeftRight);
    TestGraphSource passive("P"), claiming("C");
    // Without the editable flag this source must be passed over, although it would handle the
    // message and has a cursor to offer.
    passive.flags &= uint8_t(~GraphEditable);
    passive.cursor = StdCursor::Pen;
    passive.handles = true;
    claiming.cursor = StdCursor::Eraser;
    claiming.handles = true;
    editor->AddGraph(&passive, GraphRange::Keep);
    editor->AddGraph(&claiming, GraphRange::Keep);
    EXPECT_EQ(editor->GetCursorAt(YPoint{p.x0 - 5, p.y0 + 5}, cursor), StdCursor::Eraser)
        << "a source claims the point";
    EXPECT_EQ(Send(MessageLeftDown, At(0.5, 0.5)), 1);
    EXPECT_EQ(claiming.calls.back(), "OnMessage 0");
    EXPECT_TRUE(std::find(passive.calls.begin(), passive.calls.end(), "OnMessage 0") == passive.calls.end());
    // An Alt drag is the editor's own: the sources do not see it, and the cursor says so.
    claiming.calls.clear();
    // With Alt and Ctrl held the press begins a pan of the editor, so the source that claims
    // everything must not be asked.
    EXPECT_EQ(Send(MessageLeftDown, At(0.5, 0.5), keystate::Alt | keystate::Ctrl | keystate::LeftButton), 1);
    EXPECT_TRUE(claiming.calls.empty());
    // No release has been sent, so the pan is still under way when the cursor is asked for.
    EXPECT_EQ(editor->GetCursorAt(At(0.5, 0.5), cursor), StdCursor::Move);
}

TEST_F(GraphEditorTest, MappedSourcesFollowTheZoomWindowOnTheirFlaggedAxes)
{
    // 201 by 101 pixels put 200 and 100 steps between the first and last pixel, so the values
    // checked fall on whole pixels.
    LayOutPlot(201, 101);
    const YRect p = editor->plotRect;
    MappedGraphSource source;
    source.minX = 0;
    source.maxX = 10;
    source.minY = -1;
    source.maxY = 1;
    editor->AddGraph(&source, GraphRange::Keep);
    EXPECT_DOUBLE_EQ(source.mapX.ToPixel(0), p.x0);
    EXPECT_DOUBLE_EQ(source.mapX.ToPixel(10), p.x1);
    EXPECT_DOUBLE_EQ(source.mapY.ToPixel(-1), p.y1);
    EXPECT_DOUBLE_EQ(source.mapY.ToPixel(1), p.y0);
    EXPECT_DOUBLE_EQ(source.reciprocalWidthX, 0.1);
    // The view becomes 0.5 to 0.75. On the range 0 to 10 that is 5 to 7.5, and 100 of 200 pixels
    // in is the middle, 6.25.
    editor->zoomerX->SetRange(0, 1, 0.5, 0.25, ChangeNotification::On);
    EXPECT_DOUBLE_EQ(source.mapX.ToPixel(5), p.x0);
    EXPECT_DOUBLE_EQ(source.mapX.ToPixel(7.5), p.x1);
    EXPECT_DOUBLE_EQ(source.mapX.ToValue(p.x0 + 100), 6.25);
    source.flags &= uint8_t(~GraphFollowViewX);
    // Clearing the flag does not recompute the mapping by itself; the new layout does.
    editor->UpdateLayout();
    EXPECT_DOUBLE_EQ(source.mapX.ToPixel(10), p.x1) << "without the bit the whole range";
}

TEST_F(GraphEditorTest, PositionMarkersDrawTheLineAndFadingTrails)
{
    LayOutPlot(201, 101);
    const YRect p = editor->plotRect;
    PositionMarkerGraph marker;
    marker.opacity = 0.5f;
    editor->AddGraph(&marker, GraphRange::Keep);
    drawer.colors[StyleColor::Shape] = 0xF0102030;
    struct Counter : YEventReceiver {
        void On(PositionMarkerArgs&) { ++count; }
        int32_t count = 0;
    } counter;
    marker.OnBeforePaint.Connect(&counter, &Counter::On);

    // The event is raised even for a marker that is not shown, so a handler gets its chance before
    // the marker's state is read.
    Paint();
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(drawer.Count("LineF"), 0) << "not shown";

    double followed = 0.25;
    // The marker keeps a pointer to the variable and reads it at each paint, so the variable has
    // to outlive the painting.
    marker.position = &followed;
    marker.shown = 1;
    marker.trailLeft = 3;
    Paint();
    const auto lines = drawer.Of("LineF");
    ASSERT_EQ(lines.size(), 3u);
    // Style alpha 240 at half opacity gives 120. The trail divides it by the distance plus one:
    // 120, 60, 40 for the line and the two pixels to its left.
    const uint32_t a = 0xF0 / 2;
    EXPECT_EQ(lines[0].rect.x0, p.x0 + 50);
    EXPECT_EQ(ColorAlpha(lines[0].color), a);
    EXPECT_EQ(lines[1].rect.x0, p.x0 + 49);
    EXPECT_EQ(ColorAlpha(lines[1].color), a / 2);
    EXPECT_EQ(lines[2].rect.x0, p.x0 + 48);
    EXPECT_EQ(ColorAlpha(lines[2].color), a / 3);
    EXPECT_EQ(lines[0].rect.y0, p.y0);
    EXPECT_EQ(lines[0].rect.y1, p.y1);

    // Changing the variable is enough to move the marker; the next paint finds the new position.
    followed = 0.5;
    marker.pixelLines = true;
    Paint();
    EXPECT_EQ(drawer.Count("LineF"), 0);
    std::vector<std::pair<int32_t, uint32_t>> whole;
    // The axis lines share these colour bits, as they derive from the same style colour. Asking
    // for a vertical line to the right of the plot's left edge leaves them out.
    for (const auto& c : drawer.Of("Line"))
        if ((c.color & 0x00FFFFFF) == 0x102030 && c.rect.x0 == c.rect.x1 && c.rect.x0 > p.x0)
            whole.push_back({c.rect.x0 - p.x0, ColorAlpha(c.color)});
    EXPECT_EQ(whole, (std::vector<std::pair<int32_t, uint32_t>>{{100, a}, {99, a / 2}, {98, a / 3}}));
    // The view is now 0.6 to 0.8, so the position 0.5 lies to the left of it.
    editor->zoomerX->SetRange(0, 1, 0.6, 0.2, ChangeNotification::On);
    Paint();
    EXPECT_EQ(drawer.Count("LineF"), 0) << "outside the view: no line, no trail";
}

TEST_F(GraphEditorTest, TheGraphEditorNameBuildsAnEnvelopeEditor)
{
    controltree::TestRegistry registry(GetGraphControlTypeProvisions());
    TestStyle style;
    auto built = controltree::BuildWindow("<w><grapheditor id=\"env\"/></w>", style);
    YControl* found = built->FindById(YString("env"));
    ASSERT_NE(found, nullptr);
    // The node is the envelope editor control; its graph editor is its client.
    EXPECT_EQ(found->Kind(), ControlKind::Display);
    // The cast gives null both when no control has this id and when the one found is not a graph
    // editor, so a single check covers the two.
    auto* graph = dynamic_cast<YGraphEditor*>(found->FindById(YString("EnvelopeEditorGraph")));
    ASSERT_NE(graph, nullptr);
    EXPECT_NE(graph->FindById(YString("ZoomerX")), nullptr);
    EXPECT_NE(graph->FindById(YString("ZoomerY")), nullptr);
}

}  // namespace
