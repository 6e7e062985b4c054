/*
 * Drives an EnvelopeGraph through the messages and paint calls it gets in use and checks the
 * envelope, the lock log and the drawing that result. The fixture puts the graph's own envelope
 * under a logging lock. A test normally calls LayOutPlot first, because At turns envelope units
 * into pixels through the mapping that the layout sets, and then SetPoints, Send or Drag. Recorded
 * paint calls and lock entries pile up, so a test clears them just before the step it measures.
 * Loops over cases that leave pointer state behind send MessageFocusLost before the next case.
 */
#include "graphs/envelopegraph/EnvelopeGraph.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "controls/YPresetable.h"
#include "controls/registry/ControlTreeTestHelpers.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "graphs/editor/GraphEditorTestHelpers.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "graphs/editor/YGraphEditor.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"

namespace {

// A recursive reader/writer lock that logs the GUI thread's takes and releases.
class RecordingLock : public YLock {
public:
    // The note is written before the inner lock is asked, so the log gives the order of requests,
    // not of grants. Capitals are takes and small letters releases: one exclusive hold reads "X",
    // "x", a shared one "S", "s".
    bool Lock(LockMode mode) override
    {
        Note(mode.exclusive ? "X" : "S");
        return inner.Lock(mode);
    }
    void Unlock(bool exclusive) override
    {
        Note(exclusive ? "x" : "s");
        inner.Unlock(exclusive);
    }
    // Only the GUI thread's takes are logged.
    void Note(const char* what)
    {
        // The log is a plain vector without protection of its own. ThreadCompilesSeeWholeSteps
        // takes this same lock from a worker, and the thread check keeps that worker from pushing
        // while the GUI thread does.
        if (std::this_thread::get_id() == gui)
            log.push_back(what);
    }

    YReadWriteLock inner;
    std::vector<std::string> log;
    // Set by the thread that constructs the lock. The lock is a member of the fixture, so this is
    // the thread that runs the test body and sends the messages.
    std::thread::id gui = std::this_thread::get_id();
};

struct Pt {
    double x, y;
};

// Keeps the exact vertices of poly-lines besides the recorded calls.
class VertexDrawer : public RecordingDrawer {
public:
    void LineToF(const YPointD& point, const YPen& pen) override
    {
        // The point is kept in doubles so that a test can compare rows to 1e-10, which whole
        // pixels would not allow.
        vertices.push_back(point);
        RecordingDrawer::LineToF(point, pen);
    }
    std::vector<YPointD> vertices;
};

// Holds one editor with one graph for a test. The graph is owned here and the envelope belongs to
// the graph, so env must not be used once graph has been reset.
class EnvelopeGraphTest : public standardtest::StandardControlTest {
protected:
    void SetUp() override
    {
        StandardControlTest::SetUp();
        editor = new YGraphEditor(window.get(), YString("graph"));
        drawer.fonts[StyleFont::Own] = &small;
        drawer.fonts[StyleFont::Small] = &small;
        drawer.colors = {
            {StyleColor::Shape, 0xFF202020}, {StyleColor::Green, 0xFF0000FF}, {StyleColor::Blue, 0xFF0000FF}};
        graph = std::make_unique<EnvelopeGraph>();
        env = graph->GetEnvelope();
        // From here on the graph's takes of the envelope's lock go through the recording one. The
        // envelope keeps just the address, so the lock has to outlive the graph.
        env->ExternalLock = &lock;
    }
    void TearDown() override
    {
        // The graph goes first, while the editor still exists: its destruction takes back the
        // grids and the paint lock it lent to the editor, as
        // DeletingTheGraphLeavesNothingLentInItsEditor checks.
        graph.reset();
        StandardControlTest::TearDown();
    }
    // Points (x, y), all free, Mode 2 spans.
    void SetPoints(std::initializer_list<Pt> points)
    {
        env->DeleteAllPoints();
        for (const Pt& p : points) {
            EnvelopePoint point(p.x, p.y);
            // Clears whatever flags the constructor set, so that no point starts out selected,
            // locked or fixed. A test that needs flags sets them after this call.
            point.Flags = 0;
            env->AppendPoint(point);
        }
        env->Update();
    }
    void LayOutPlot(int32_t width, int32_t height)
    {
        // The graph is added once; later calls in the same test just lay the plot out again at
        // another size. The assertion below leaves this helper on failure, not the test that
        // called it.
        if (graph->editor == nullptr)
            editor->AddGraph(graph.get(), GraphRange::Take);
        ASSERT_TRUE(graphtest::LayOutPlot(*editor, width, height)) << width << " x " << height;
    }
    // The pixel of an envelope value.
    YPoint At(double x, double y) const
    {
        // Rounds to the nearest pixel as the painting of points does, so the result is the centre
        // of the painted marker. Curvature circles are painted at truncated coordinates and can
        // lie one pixel off. On a plot 201 pixels wide with a range of 0 to 1, a pixel is 1 / 200
        // = 0.005, hence the tolerance of 0.006 in tests that place points by mouse.
        return YPoint{int32_t(std::lrint(graph->Column(x))), int32_t(std::lrint(graph->Row(y)))};
    }
    int32_t Send(int32_t type, YPoint at, uint8_t keys = 0, int32_t wheel = 0, int32_t key = 0, int32_t pointer = 0)
    {
        ControlMessage m;
        m.type = type;
        // The caller gives a position within the editor; the message carries it moved by the
        // editor's window origin. The return value is the editor's answer: tests expect 1 for a
        // handled message and 0 for one left alone.
        m.x = at.x + editor->GetWindowOrigin().x;
        m.y = at.y + editor->GetWindowOrigin().y;
        m.keyState = keys;
        m.wheelDelta = wheel;
        m.key = key;
        m.touchPoint = pointer;
        return editor->OnMessage(m);
    }
    // The button bit is set for the press and the move but missing from the release, where just
    // the modifier keys remain. The single move goes straight to the target, so nothing between
    // the two ends is visited.
    void Drag(YPoint from, YPoint to, uint8_t keys = 0)
    {
        Send(MessageLeftDown, from, keys | keystate::LeftButton);
        Send(MessagePointerMove, to, keys | keystate::LeftButton);
        Send(MessageLeftUp, to, keys);
    }
    std::vector<Pt> Points() const
    {
        std::vector<Pt> out;
        for (int32_t i = 0; i < env->GetPointCount(); ++i)
            out.push_back(Pt{env->GetPoint(i).x, env->GetPoint(i).y});
        return out;
    }
    void ExpectPoints(const std::vector<Pt>& expected, double tolerance = 1e-9)
    {
        const std::vector<Pt> got = Points();
        // Has to be fatal: the loop below indexes expected by the size of got.
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, expected[i].x, tolerance) << "point " << i;
            EXPECT_NEAR(got[i].y, expected[i].y, tolerance) << "point " << i;
        }
    }
    // Checks what must hold after any edit: finite coordinates within the envelope's own ranges.
    // The finite check stands apart because it names the cause when a division by an empty plot
    // size went wrong.
    void ExpectFiniteAndInRange()
    {
        for (int32_t i = 0; i < env->GetPointCount(); ++i) {
            const EnvelopePoint& p = env->GetPoint(i);
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << i;
            EXPECT_GE(p.x, env->MinX);
            EXPECT_LE(p.x, env->MaxX);
            EXPECT_GE(p.y, env->MinY);
            EXPECT_LE(p.y, env->MaxY);
        }
    }

    RecordingLock lock;
    YGraphEditor* editor = nullptr;
    std::unique_ptr<EnvelopeGraph> graph;
    YEnvelope* env = nullptr;
    RecordingDrawer drawer;
};

TEST_F(EnvelopeGraphTest, NewGraphOwnsAnEmptyEnvelopeAndBorrowedOnesSurviveIt)
{
    EnvelopeGraph fresh;
    EXPECT_TRUE(fresh.OwnsEnvelope());
    ASSERT_NE(fresh.GetEnvelope(), nullptr);
    EXPECT_EQ(fresh.GetEnvelope()->GetPointCount(), 0);
    for (const EnvelopePointerState& s : fresh.pointers) {
        EXPECT_EQ(s.hitIndex, -1);
        EXPECT_EQ(s.drag, EnvelopeDrag::Point);
    }
    EXPECT_EQ(fresh.minimumPoints, 0);
    EXPECT_EQ(fresh.maximumPoints, 2147483647);
    EXPECT_EQ(fresh.hoveredPoint, -1);
    EXPECT_TRUE(fresh.NeedsUnpackedCaption());

    YEnvelope borrowed;
    // Gives the envelope two points. Reading that count after the lender is gone shows that the
    // graph left an envelope it does not own intact.
    borrowed.Reset(0, 1);
    {
        EnvelopeGraph lender;
        lender.SetEnvelope(&borrowed, false);
        EXPECT_FALSE(lender.OwnsEnvelope());
        EXPECT_EQ(lender.GetEnvelope(), &borrowed);
    }
    EXPECT_EQ(borrowed.GetPointCount(), 2);
}

TEST_F(EnvelopeGraphTest, MappingFollowsTheZoomWindow)
{
    env->MinX = 0;
    env->MaxX = 4;
    // The window 0.25 to 0.75 of the range 0 to 4 shows the values 1 to 3 on columns 10 to 210,
    // which is 100 pixels a unit. Column 110 is therefore 2. Rows run the other way: the smallest
    // y lies on the bottom row, 120.
    editor->viewMinX.Set(0.25);
    editor->viewMaxX.Set(0.75);
    editor->plotRect = YRect{10, 20, 210, 120};
    graph->UpdateMapping(*editor);
    EXPECT_DOUBLE_EQ(graph->Column(1), 10);
    EXPECT_DOUBLE_EQ(graph->Column(3), 210);
    EXPECT_DOUBLE_EQ(graph->Row(0), 120);
    EXPECT_DOUBLE_EQ(graph->Row(1), 20);
    EXPECT_DOUBLE_EQ(graph->PixelToX(*editor, 110, false), 2);

    // Without this flag the graph ignores the zoom window, and the whole range 0 to 4 spans the
    // same columns.
    graph->Set(GraphFollowViewX, false);
    graph->UpdateMapping(*editor);
    EXPECT_DOUBLE_EQ(graph->Column(0), 10);
    EXPECT_DOUBLE_EQ(graph->Column(4), 210);
}

TEST_F(EnvelopeGraphTest, OverrideUnitsLendGridsOnlyFromThreeToOneHundred)
{
    struct Case {
        int32_t units;
        bool grid;
    };
    // The values on both sides of each limit: 2 and 101 lend no grid, 3 and 100 do.
    const Case cases[] = {{2, false}, {3, true}, {100, true}, {101, false}};
    LayOutPlot(200, 100);
    for (const Case& c : cases) {
        env->OverrideUnitsX = c.units;
        env->OverrideUnitsY = c.units;
        graph->UpdateGrids(*editor);
        // The graph's lock is lent to the editor in each case, also when there is no grid to
        // guard.
        EXPECT_EQ(editor->paintLock, &graph->gridLock) << c.units;
        if (!c.grid) {
            EXPECT_EQ(editor->sourceGridBottom, nullptr) << c.units;
            EXPECT_EQ(editor->sourceGridLeft, nullptr) << c.units;
            continue;
        }
        ASSERT_EQ(editor->sourceGridBottom, &graph->gridX) << c.units;
        ASSERT_EQ(editor->sourceGridLeft, &graph->gridY) << c.units;
        EXPECT_EQ(graph->gridX.GetCount(), c.units) << c.units;
    }
}

TEST_F(EnvelopeGraphTest, DeletingTheGraphLeavesNothingLentInItsEditor)
{
    env->OverrideUnitsX = 5;
    env->OverrideUnitsY = 7;
    // Adding the graph and laying out the plot is what lends the grids here, as nothing calls
    // UpdateGrids directly. The units 5 and 7 are set beforehand and lie within 3 to 100, so both
    // grids are lent.
    LayOutPlot(200, 100);
    ASSERT_EQ(editor->sourceGridBottom, &graph->gridX);
    ASSERT_EQ(editor->paintLock, &graph->gridLock);
    graph.reset();
    EXPECT_EQ(editor->sourceGridBottom, nullptr);
    EXPECT_EQ(editor->sourceGridLeft, nullptr);
    EXPECT_EQ(editor->paintLock, nullptr);
    // Under ASan a dangling grid or lock would show here.
    editor->UpdateLayout();
    editor->Paint(drawer);
}

TEST_F(EnvelopeGraphTest, NotifyDragRunsOncePerSelectedPointOrForBothSegmentEnds)
{
    SetPoints({{0, 0}, {0.2, 0.1}, {0.4, 0.2}, {0.6, 0.3}, {0.7, 0.4}, {0.8, 0.5}, {1, 1}});
    std::vector<int32_t> indices;
    struct Receiver : YEventReceiver {
        std::vector<int32_t>* out;
        void On(EnvelopeChangeArgs& a) { out->push_back(a.pointIndex); }
    } receiver;
    receiver.out = &indices;
    env->OnChange.Connect(&receiver, &Receiver::On);

    // Points 1, 3 and 5 are selected and the pointer holds 3. The notification must cover the
    // whole selection in rising order and raise the change counter by three, once for each point.
    for (int32_t i : {1, 3, 5})
        env->GetPoint(i).Flags |= EnvelopePoint::Selected;
    EnvelopePointerState moving;
    moving.hitIndex = 3;
    moving.drag = EnvelopeDrag::Selection;
    const int32_t before = env->ChangeCounter;
    graph->NotifyDrag(moving);
    EXPECT_EQ(indices, (std::vector<int32_t>{1, 3, 5}));
    EXPECT_EQ(env->ChangeCounter, before + 3);

    indices.clear();
    EnvelopePointerState segment;
    // A segment is named by its left point, so hit 4 reports 4 and 5. Point 4 is not selected
    // while 1, 3 and 5 still are, which shows that the selection plays no part in this drag.
    segment.hitIndex = 4;
    segment.drag = EnvelopeDrag::Segment;
    graph->NotifyDrag(segment);
    EXPECT_EQ(indices, (std::vector<int32_t>{4, 5}));
    // The counter is bumped under the envelope's lock, where compiling threads read it.
    lock.log.clear();
    graph->NotifyChanged();
    EXPECT_EQ(lock.log, (std::vector<std::string>{"X", "x"}));
    // The receiver is a local of this test while the envelope lives until TearDown, so the
    // connection has to end here.
    env->OnChange.Disconnect(&receiver);
}

// A preset saved other than quietly ("Add" of the preset menu and of the Presets window) asks
// for its name and information first; a cancelled question stores nothing.
TEST_F(EnvelopeGraphTest, APresetSavedAloudAsksItsNameFirst)
{
    SetPoints({{0, 0.25}, {1, 0.75}});
    struct Case {
        bool answer;
        const char* name;
    };
    for (const Case& c : {Case{true, "Swell"}, Case{false, ""}}) {
        // Static, so that the lambda below can read it without capturing anything. It is assigned
        // anew for each case, because the initialiser runs once.
        static bool answer = false;
        answer = c.answer;
        // The answer writes a name and an information text even when it returns false, so the
        // cancelled case also proves that SavePreset drops what a refused question filled in. The
        // proposal counts from one: index 3 gives "Preset 4".
        SetPresetNameQuestion([](YControl*, YString& name, YString& info) {
            EXPECT_EQ(name, YString("Preset 4")) << "the proposal after three presets";
            name = YString("Swell");
            info = YString("slow rise");
            return answer;
        });
        YElement preset;
        YString name;
        EXPECT_EQ(graph->SavePreset(preset, 3, nullptr, false, name), c.answer);
        // The question is set by a free function and not on the graph, so it would stay in force
        // for later tests.
        SetPresetNameQuestion(nullptr);
        EXPECT_EQ(preset.GetAttributeText("name"), YString::FromLatin1(c.name));
        EXPECT_EQ(preset.FindAttribute("maxx") != nullptr, c.answer) << "the envelope only when named";
        if (c.answer) {
            EXPECT_EQ(name, YString("Swell"));
            EXPECT_EQ(preset.GetAttributeText("info"), YString("slow rise"));
        }
    }
}

TEST_F(EnvelopeGraphTest, PresetsCarryRangesAndDrawThumbnailsWithThem)
{
    env->MinX = 0;
    env->MaxX = 2;
    SetPoints({{0, 0}, {1, 1}, {2, 0.5}});
    YElement preset;
    YString name;
    ASSERT_TRUE(graph->SavePreset(preset, 0, nullptr, true, name));
    EXPECT_EQ(preset.GetAttributeText("minx"), YString("0"));
    EXPECT_EQ(preset.GetAttributeText("maxx"), YString("2"));
    EXPECT_EQ(preset.GetAttributeText("miny"), YString("0"));
    EXPECT_EQ(preset.GetAttributeText("maxy"), YString("1"));

    // Another editor's envelope keeps its own x range 0..1 and loads the shape into it.
    EnvelopeGraph other;
    YEnvelope* target = other.GetEnvelope();
    int32_t changes = 0;
    struct Receiver : YEventReceiver {
        int32_t* count;
        void On(EnvelopeChangeArgs&) { ++*count; }
    } receiver;
    receiver.count = &changes;
    target->OnChange.Connect(&receiver, &Receiver::On);
    ASSERT_TRUE(other.LoadPreset(preset, nullptr));
    // Three points and their scaling arrive as a single change event, not as one for each point.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(target->MinX, 0);
    // The preset was saved over 0 to 2. The target keeps its 0 to 1, although all three points are
    // loaded.
    EXPECT_EQ(target->MaxX, 1);
    ASSERT_EQ(target->GetPointCount(), 3);
    target->OnChange.Disconnect(&receiver);

    // The thumbnail: 48 × 48 at scale 1, the curve from column 1 to column 46.
    YTextPainterPtr painter;
    ASSERT_TRUE(other.GetPresetCaption(preset, painter, window.get()));
    const auto* icon = dynamic_cast<const YBitmap*>(painter->attached);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 48);
    EXPECT_EQ(icon->height, 48);
    RecordingDrawer thumb;
    thumb.width = 48;
    thumb.height = 48;
    thumb.colors = {{StyleColor::Shape, 0xFFFFFFFF}};
    YEnvelope shown;
    shown.MinX = 0;
    // The range is set to that of the saved envelope before the points are read, so the last
    // point, at x = 2, falls on the right edge of the thumbnail.
    shown.MaxX = 2;
    YElementIO io;
    io.element = &preset;
    shown.Serialize(io, true);
    PaintEnvelopeThumbnail(thumb, shown, BlendMode::Overlay);
    std::vector<YPoint> vertices;
    for (const auto& call : thumb.calls)
        if (call.op == "LineToF")
            vertices.push_back(call.point);
    // One vertex a column with one column left free on either side: 48 - 2 = 46, from column 1 to
    // column 46.
    ASSERT_EQ(vertices.size(), 46u);
    EXPECT_EQ(vertices.front().x, 1);
    EXPECT_EQ(vertices.back().x, 46);
    EXPECT_EQ(vertices.front().y, 46);  // y 0 on row height - 2
}

TEST_F(EnvelopeGraphTest, HelpTextOnlyForEditableGraphs)
{
    YElement help;
    graph->BuildHelpText(help, 0);
    EXPECT_EQ(help.GetAttributeText("controlname"), YString("Envelope graph"));
    YElement none;
    graph->Set(GraphEditable, false);
    graph->BuildHelpText(none, 0);
    EXPECT_TRUE(none.GetAttributeText("controlname").IsEmpty());
}

// ----- editing scripts --------------------------------------------------------------------------

struct Step {
    int32_t type;
    Pt at;  // envelope units
    uint8_t keys = 0;
    int32_t wheel = 0;
    int32_t key = 0;
};

struct EditCase {
    const char* name;
    std::vector<Pt> points;
    std::vector<uint8_t> flags;  // per point; missing: 0
    std::vector<Step> script;
    std::vector<Pt> expected;
};

TEST_F(EnvelopeGraphTest, EditingScripts)
{
    constexpr uint8_t Sel = EnvelopePoint::Selected, FixX = EnvelopePoint::FixedX, Lock = EnvelopePoint::Locked;
    // In the drag of three selected points the pointer moves by 0.05 and 0.1. The point at (0.3,
    // 0.2) goes to (0.35, 0.3), while the FixedX point at x = 0.7 takes just the change in y. In
    // the Ctrl drag from 0.25 to 0.55 the points at 0.3, 0.4 and 0.5 give way to the two ends of
    // the stroke. The rectangle from (0.5, 0.3) to (0.7, 0.05) holds the point at (0.6, 0.1)
    // alone.
    const EditCase cases[] = {
        {"drag a free point",
         {{0, 0}, {0.5, 0.5}, {1, 1}},
         {},
         {{MessageLeftDown, {0.5, 0.5}, keystate::LeftButton},
          {MessagePointerMove, {0.25, 0.75}, keystate::LeftButton},
          {MessageLeftUp, {0.25, 0.75}}},
         {{0, 0}, {0.25, 0.75}, {1, 1}}},
        {"drag one of three selected points moves all, FixedX keeps its x",
         {{0, 0}, {0.3, 0.2}, {0.5, 0.5}, {0.7, 0.2}, {1, 1}},
         {0, Sel, Sel, Sel | FixX, 0},
         {{MessageLeftDown, {0.5, 0.5}, keystate::LeftButton},
          {MessagePointerMove, {0.55, 0.6}, keystate::LeftButton},
          {MessageLeftUp, {0.55, 0.6}}},
         {{0, 0}, {0.35, 0.3}, {0.55, 0.6}, {0.7, 0.3}, {1, 1}}},
        {"double click on a point deletes it",
         {{0, 0}, {0.5, 0.2}, {1, 1}},
         {},
         {{MessageLeftDoubleClick, {0.5, 0.2}}},
         {{0, 0}, {1, 1}}},
        {"double click on a locked point keeps it and adds one beside it",
         {{0, 0}, {0.5, 0.2}, {1, 1}},
         {0, Lock, 0},
         {{MessageLeftDoubleClick, {0.5, 0.2}}},
         {{0, 0}, {0.5, 0.2}, {0.5, 0.2}, {1, 1}}},
        {"double click on empty ground adds a point",
         {{0, 0}, {1, 0}},
         {},
         {{MessageLeftDoubleClick, {0.25, 0.75}}},
         {{0, 0}, {0.25, 0.75}, {1, 0}}},
        {"double click on the curve adds a point on it",
         {{0, 0}, {1, 1}},
         {},
         {{MessageLeftDoubleClick, {0.8, 0.8}}},
         {{0, 0}, {0.8, 0.8}, {1, 1}}},
        {"Ctrl drag across free points leaves one new point",
         {{0, 0}, {0.3, 0.9}, {0.4, 0.1}, {0.5, 0.9}, {1, 1}},
         {Lock, 0, 0, 0, Lock},
         {{MessageLeftDown, {0.25, 0.5}, keystate::LeftButton | keystate::Ctrl},
          {MessagePointerMove, {0.55, 0.5}, keystate::LeftButton | keystate::Ctrl},
          {MessageLeftUp, {0.55, 0.5}, keystate::Ctrl}},
         {{0, 0}, {0.25, 0.5}, {0.55, 0.5}, {1, 1}}},
        {"a middle drag draws as a Ctrl drag does",
         {{0, 0}, {0.3, 0.9}, {0.4, 0.1}, {0.5, 0.9}, {1, 1}},
         {Lock, 0, 0, 0, Lock},
         {{MessageMiddleDown, {0.25, 0.5}, keystate::MiddleButton},
          {MessagePointerMove, {0.55, 0.5}, keystate::MiddleButton},
          {MessageMiddleUp, {0.55, 0.5}}},
         {{0, 0}, {0.25, 0.5}, {0.55, 0.5}, {1, 1}}},
        {"a Ctrl right drag erases free points and keeps pinned ones",
         {{0, 0}, {0.3, 0.9}, {0.35, 0.5}, {0.4, 0.1}, {1, 1}},
         {Lock, 0, FixX, 0, Lock},
         {{MessageRightDown, {0.25, 0.5}, keystate::RightButton | keystate::Ctrl},
          {MessagePointerMove, {0.45, 0.5}, keystate::RightButton | keystate::Ctrl},
          {MessageRightUp, {0.45, 0.5}, keystate::Ctrl}},
         {{0, 0}, {0.35, 0.5}, {1, 1}}},
        {"Ctrl+A and Delete delete the free points",
         {{0, 0}, {0.3, 0.9}, {0.6, 0.1}, {1, 1}},
         {FixX, 0, 0, FixX},
         {{MessageKeyUp, {0, 0}, keystate::Ctrl, 0, 65}, {MessageKeyUp, {0, 0}, 0, 0, 46}},
         {{0, 0}, {1, 1}}},
        {"a rectangle selects, Delete removes what it caught",
         {{0, 0}, {0.3, 0.9}, {0.6, 0.1}, {1, 1}},
         {},
         {{MessageLeftDown, {0.5, 0.3}, keystate::LeftButton},
          {MessagePointerMove, {0.7, 0.05}, keystate::LeftButton},
          {MessageLeftUp, {0.7, 0.05}},
          {MessageKeyUp, {0, 0}, 0, 0, 46}},
         {{0, 0}, {0.3, 0.9}, {1, 1}}},
    };
    LayOutPlot(201, 201);
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetPoints(std::initializer_list<Pt>{});
        env->DeleteAllPoints();
        for (size_t i = 0; i < c.points.size(); ++i) {
            EnvelopePoint p(c.points[i].x, c.points[i].y);
            // Built by hand and not through SetPoints, which clears the flags. A flag list shorter
            // than the points leaves the rest free.
            p.Flags = i < c.flags.size() ? c.flags[i] : 0;
            env->AppendPoint(p);
        }
        env->Update();
        for (const Step& s : c.script)
            Send(s.type, At(s.at.x, s.at.y), s.keys, s.wheel, s.key);
        ExpectPoints(c.expected, 0.006);
        // The cases share one graph, and the double click scripts send no release. This closes a
        // case before the next one replaces the points.
        Send(MessageFocusLost, YPoint{0, 0});
    }
}

TEST_F(EnvelopeGraphTest, DeleteStopsAtTheMinimumCountFromTheHighestIndex)
{
    LayOutPlot(201, 201);
    SetPoints({{0, 0}, {0.1, 0.1}, {0.2, 0.2}, {0.3, 0.3}, {0.4, 0.4}, {0.5, 0.5}, {1, 1}});
    for (int32_t i : {1, 2, 3, 4, 5})
        env->GetPoint(i).Flags |= EnvelopePoint::Selected;
    // Five of seven points are selected, but just three may go before four are left. Deleting from
    // the highest index removes 5, 4 and 3, so the selected points 1 and 2 survive.
    graph->minimumPoints = 4;
    EXPECT_EQ(Send(MessageKeyUp, YPoint{0, 0}, 0, 0, 46), 1);
    ExpectPoints({{0, 0}, {0.1, 0.1}, {0.2, 0.2}, {1, 1}});
}

TEST_F(EnvelopeGraphTest, WheelOverASmoothingBarStepsBothWidths)
{
    struct Case {
        int32_t delta;
        double start, expected;
    };
    // A step is 0.05 for a delta of 120. A delta of 40 still counts as one full step, -240 as two,
    // so 0.5 becomes 0.4, and 0.98 stops at 1 instead of reaching 1.03.
    const Case cases[] = {{120, 0, 0.05}, {40, 0, 0.05}, {-240, 0.5, 0.4}, {120, 0.98, 1}};
    LayOutPlot(201, 201);
    for (const Case& c : cases) {
        SetPoints({{0, 0.5}, {0.5, 0.5}, {1, 0.5}});
        EnvelopePoint& p = env->GetPoint(1);
        p.SmoothX1 = p.SmoothX2 = c.start;
        // Beside the point on its bar, away from the curvature circles.
        YPoint at = At(0.5, 0.5);
        // Seven pixels is a narrow choice: a point is hit up to 6 pixels from its centre for the
        // mouse, and the shortest bar reaches 8. At a width of 0 this place is on the bar but no
        // longer on the point.
        at.x += 7;
        EXPECT_EQ(Send(MessageWheel, at, 0, c.delta), 1) << c.delta;
        EXPECT_NEAR(env->GetPoint(1).SmoothX1, c.expected, 1e-12) << c.delta;
        EXPECT_NEAR(env->GetPoint(1).SmoothX2, c.expected, 1e-12) << c.delta;
    }
}

TEST_F(EnvelopeGraphTest, FineDragMovesByATenThousandthOfTheVisibleRange)
{
    env->MaxX = 2;
    LayOutPlot(201, 201);
    SetPoints({{0, 0}, {1, 0.5}, {2, 1}});
    const YPoint from = At(1, 0.5);
    Send(MessageLeftDown, from, keystate::LeftButton);
    // Shift is pressed for the move alone. The visible range is 2, so ten pixels move the point by
    // 10 * 2 / 10000 = 0.002; at normal speed, 2 / 200 a pixel, they would move it by 0.1.
    Send(MessagePointerMove, YPoint{from.x + 10, from.y}, keystate::LeftButton | keystate::Shift);
    EXPECT_NEAR(env->GetPoint(1).x, 1 + 10 * 0.0002, 1e-12);
    EXPECT_NEAR(env->GetPoint(1).y, 0.5, 1e-12);
    StyleCursor* cursor = nullptr;
    // Asked before the button is released, since the hollow cursor belongs to the fine drag in
    // progress.
    EXPECT_EQ(graph->GetCursorAt(*editor, from, cursor), StdCursor::Hollow);
    Send(MessageLeftUp, from);
}

TEST_F(EnvelopeGraphTest, CurvatureDrags)
{
    LayOutPlot(201, 201);
    // A rising "Free 1" span: the circle dragged onto the right end gives cx = c = 1.
    SetPoints({{0, 0}, {1, 1}});
    env->GetPoint(0).Type = EnvelopeFree1;
    env->Update();
    double hx = 0, hy = 0;
    GetCurvatureHandle(*env, graph->curve, 0, hx, hy);
    Drag(At(hx, hy), At(1, 1));
    EXPECT_NEAR(env->GetPoint(0).cx, 1, 1e-12);
    EXPECT_NEAR(env->GetPoint(0).c, 1, 1e-12);

    // A falling "Mode 2" span: 100 pixels up raises c by 0.5, by 0.05 when fine.
    struct Case {
        uint8_t keys;
        double rise;
    };
    // The plot has 200 pixel steps from bottom to top, so 100 pixels up are half its height and
    // raise c by 0.5. With Shift the same way counts a tenth, 0.05.
    for (const Case& c : {Case{0, 0.5}, Case{keystate::Shift, 0.05}}) {
        SetPoints({{0, 1}, {1, 0}});
        // The handle's place is read from the compiled curve. Painting would compile it, but
        // nothing paints here between setting the points and asking for the handle.
        graph->curve.Build(env, {.livePoints = true, .force = true});
        GetCurvatureHandle(*env, graph->curve, 0, hx, hy);
        const YPoint from = At(hx, hy);
        Send(MessageLeftDown, from, keystate::LeftButton);
        Send(MessagePointerMove, YPoint{from.x, from.y - 100}, keystate::LeftButton | c.keys);
        // Released back at the starting place, not where the move ended. That c keeps its value
        // shows that the release does not drag once more.
        Send(MessageLeftUp, from);
        EXPECT_NEAR(env->GetPoint(0).c, c.rise, 1e-12) << int(c.keys);
    }
}

TEST_F(EnvelopeGraphTest, PointerNumbersOutsideTheStatesAreNotHandled)
{
    LayOutPlot(201, 201);
    struct Case {
        int32_t pointer;
        bool handled;
        int32_t state;
    };
    // There are states for pointers 0 to 15. A negative number falls back to state 0, while 16 and
    // above are turned away and must not index the states.
    const Case cases[] = {{-3, true, 0}, {0, true, 0}, {15, true, 15}, {16, false, -1}, {1000, false, -1}};
    for (const Case& c : cases) {
        SetPoints({{0, 0}, {0.5, 0.5}, {1, 1}});
        const YPoint from = At(0.5, 0.5), to = At(0.5, 0.8);
        ControlMessage m;
        auto send = [&](int32_t type, YPoint at, uint8_t keys) {
            m = ControlMessage{};
            m.type = type;
            m.x = at.x + editor->GetWindowOrigin().x;
            m.y = at.y + editor->GetWindowOrigin().y;
            m.keyState = keys;
            m.touchPoint = c.pointer;
            // Goes to the graph directly and not through the editor, so the result is the graph's
            // own answer to the pointer number.
            return graph->OnMessage(*editor, m);
        };
        EXPECT_EQ(send(MessageLeftDown, from, keystate::LeftButton) != 0, c.handled) << c.pointer;
        if (c.state >= 0) {
            EXPECT_EQ(graph->pointers[c.state].hitIndex, 1) << c.pointer;
        }
        EXPECT_EQ(send(MessagePointerMove, to, keystate::LeftButton) != 0, c.handled) << c.pointer;
        EXPECT_EQ(send(MessageLeftUp, to, 0) != 0, c.handled) << c.pointer;
        // A handled drag raises the middle point to 0.8. For a refused pointer it must still be at
        // 0.5, so the messages were not just answered with 0 but had no effect.
        EXPECT_NEAR(env->GetPoint(1).y, c.handled ? 0.8 : 0.5, 0.006) << c.pointer;
        Send(MessageFocusLost, YPoint{0, 0});
    }
}

TEST_F(EnvelopeGraphTest, SelectionChangesHoldTheLockExclusively)
{
    LayOutPlot(201, 201);
    SetPoints({{0, 0}, {0.3, 0.9}, {0.6, 0.1}, {1, 1}});
    env->SelectAll();
    lock.log.clear();
    // Left down on empty ground deselects under an exclusive hold.
    Send(MessageLeftDown, At(0.5, 0.3), keystate::LeftButton);
    EXPECT_EQ(env->CountSelected(), 0);
    ASSERT_FALSE(lock.log.empty());
    // Just the ends of the log are compared here, which leaves room for other takes in between.
    // The release further down is held to exactly one exclusive hold.
    EXPECT_EQ(lock.log.front(), "X");
    EXPECT_EQ(lock.log.back(), "x");
    // Left up selects what the rectangle holds, exclusively again.
    Send(MessagePointerMove, At(0.7, 0.05), keystate::LeftButton);
    // Cleared after the move, so that the log holds the takes of the release alone.
    lock.log.clear();
    Send(MessageLeftUp, At(0.7, 0.05));
    EXPECT_EQ(env->CountSelected(), 1);
    EXPECT_EQ(lock.log, (std::vector<std::string>{"X", "x"}));
}

TEST_F(EnvelopeGraphTest, OnePixelPlotsStayFinite)
{
    struct Case {
        int32_t width, height;
    };
    for (const Case& c : {Case{1, 1}, Case{1, 200}, Case{200, 1}}) {
        SCOPED_TRACE(c.width * 1000 + c.height);
        LayOutPlot(c.width, c.height);
        SetPoints({{0, 0}, {0.5, 0.5}, {1, 1}});
        // At a width of one pixel both edges of the plot are the same column, so no step in x can
        // be formed and the mapping must give 0 units a pixel, not an infinite value. The height
        // has no influence on this.
        EXPECT_EQ(graph->mapX.unitsPerPixel == 0, c.width == 1);
        const YPoint p = At(0.5, 0.5);
        Drag(p, YPoint{p.x + 3, p.y - 3});
        Send(MessageWheel, p, 0, 120);
        editor->Paint(drawer);
        ExpectFiniteAndInRange();
        Send(MessageFocusLost, YPoint{0, 0});
    }
}

// ----- painting ---------------------------------------------------------------------------------

TEST_F(EnvelopeGraphTest, CurveValuesLieOnTheirColumnsExactly)
{
    LayOutPlot(101, 101);
    SetPoints({{0, 0}, {1, 1}});
    env->GetPoint(0).Type = EnvelopeMode1;
    env->Update();
    // An editable graph draws through the exact points and would add a vertex at the end of the
    // segment, 102 in all. Without editing there is one vertex for each of the 101 columns.
    graph->Set(GraphEditable, false);
    VertexDrawer exact;
    exact.colors = drawer.colors;
    graph->Paint(*editor, exact);
    const std::vector<YPointD>& line = exact.vertices;
    ASSERT_EQ(line.size(), 101u);
    // The vertices the drawer got are rows of the values; check the values through the rows.
    const YRect& plot = editor->plotRect;
    for (int32_t k = 0; k <= 100; ++k) {
        // The expected row is a straight line: at k = 25 it lies a quarter of the plot's height
        // above the bottom edge.
        const double expectedRow = plot.y1 - (plot.y1 - plot.y0) * (k / 100.0);
        EXPECT_EQ(line[size_t(k)].x, plot.x0 + k);
        EXPECT_NEAR(line[size_t(k)].y, expectedRow, 1e-10) << k;
    }
}

TEST_F(EnvelopeGraphTest, PaintColoursPointsAndDrawsCirclesInContrast)
{
    LayOutPlot(201, 201);
    SetPoints({{0, 0}, {0.3, 0.9}, {0.6, 0.1}, {1, 1}});
    env->GetPoint(1).Flags |= EnvelopePoint::Selected | EnvelopePoint::Locked;
    env->GetPoint(2).Flags |= EnvelopePoint::Locked;
    drawer.calls.clear();
    graph->Paint(*editor, drawer);
    std::vector<YColor> points;
    int32_t circles = 0;
    for (const auto& call : drawer.calls) {
        // The value of a circle call is its radius. Points have radius 3 at scale 1 and curvature
        // circles 4, so this keeps the filled curvature circles out of the list.
        if (call.op == "FillCircle" && call.value == 3)
            points.push_back(call.color);
        if (call.op == "Circle")
            ++circles;
    }
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[1], 0xFF00FF00u);  // selected wins over locked
    EXPECT_EQ(points[2], 0xFFFF0000u);
    // Four points make three segments, and each has one circle outlined.
    EXPECT_EQ(circles, 3);
}

// A software drawer whose style colours are all opaque white.
class WhiteBitmapDrawer : public YDrawerToYBitmap {
public:
    using YDrawerToYBitmap::YDrawerToYBitmap;
    YColor GetColor(StyleColor) override { return 0xFFFFFFFF; }
};

TEST_F(EnvelopeGraphTest, MarkersOnTheEdgesOfThePlotArePaintedWhole)
{
    // Each case puts points, or the curvature circle of a segment, on one edge of the plot.
    struct Case {
        const char* edges;
        std::initializer_list<Pt> points;
    };
    const Case cases[] = {
        {"points left and right", {{0, 0.5}, {1, 0.5}}},   {"points and circle top", {{0, 1}, {1, 1}}},
        {"points and circle bottom", {{0, 0}, {1, 0}}},    {"circle right", {{0.2, 0.2}, {1, 0.2}, {1, 0.8}}},
        {"circle left", {{0, 0.2}, {0, 0.8}, {0.5, 0.5}}},
    };
    // A mid grey that differs from what the white markers leave behind as well as from the dark
    // contrast colour, so any painted pixel can be told from an untouched one.
    constexpr YColor Background = 0xFF808080;
    LayOutPlot(101, 101);
    const YRect& layer = editor->layerRect;
    // The right and bottom edges of the layer are its last pixels, so they have to be strictly
    // less than the zoomer's first one.
    EXPECT_LT(layer.x1, editor->zoomerY->GetOffsetInParent().x) << "over the vertical zoomer";
    EXPECT_LT(layer.y1, editor->zoomerX->GetOffsetInParent().y) << "over the horizontal zoomer";
    EXPECT_GE(layer.x0, 0);
    EXPECT_GE(layer.y0, 0);
    // A point's disc, and a curvature circle's ring: the pixels at its radius from its centre.
    auto expectWhole = [&](const YBitmap& shown, YPoint centre, int32_t radius, const char* what) {
        for (int32_t dy = -radius; dy <= radius; ++dy)
            for (int32_t dx = -radius; dx <= radius; ++dx) {
                const double distance = std::hypot(dx, dy);
                // Keeps the pixels whose distance from the centre is within 0.3 of the radius. For
                // radius 3 that takes in (3, 0), (3, 1) at 3.16 and (2, 2) at 2.83, but not (2, 1)
                // at 2.24. A marker cut off at the plot's edge would leave some of these in the
                // background colour.
                if (std::abs(distance - radius) >= 0.3)
                    continue;
                const int32_t x = centre.x + dx, y = centre.y + dy;
                ASSERT_TRUE(x >= 0 && y >= 0 && x < shown.width && y < shown.height);
                EXPECT_NE(shown.Row(y)[x], Background)
                    << what << " at " << centre.x << ", " << centre.y << ": pixel " << x << ", " << y;
            }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edges);
        SetPoints(c.points);
        YBitmap shown(editor->GetSize().x, editor->GetSize().y);
        shown.Fill(Background);
        WhiteBitmapDrawer software(&shown);
        graph->Paint(*editor, software);
        EnvelopeCurve curve;
        curve.Build(env, {.livePoints = true});
        for (int32_t i = 0; i < env->GetPointCount(); ++i) {
            const EnvelopePoint& p = env->GetPoint(i);
            expectWhole(shown, At(p.x, p.y), 3, "point");
            if (i + 1 < env->GetPointCount()) {
                double hx = 0, hy = 0;
                GetCurvatureHandle(*env, curve, i, hx, hy);
                // Truncated and not rounded as At does, because the painting truncates the centre
                // of a curvature circle. Rounding could check a ring one pixel beside the painted
                // one.
                expectWhole(shown, YPoint{int32_t(graph->Column(hx)), int32_t(graph->Row(hy))}, 4, "curvature circle");
            }
        }
    }
}

// The points at either end of the range carry their smoothing bars whole: the bar of the least
// length (8 either side) with both end ticks lies inside the layer, off the zoomer, and is painted.
TEST_F(EnvelopeGraphTest, TheSmoothingBarsOfTheEndPointsShowWholeWithTheirTicks)
{
    constexpr YColor Background = 0xFF808080;
    // These repeat the painter's sizes: a bar reaches at least 8 pixels to either side, and a tick
    // of height 10 reaches 5 up and 5 down. The ticks are three pixels wide, hence the one pixel
    // added on both sides when they are compared with the layer.
    constexpr int32_t Reach = 8, TickHalf = 5;  // at scale 1
    LayOutPlot(101, 101);
    SetPoints({{0, 0.5}, {0.5, 0.2}, {1, 0.5}});
    const YRect& layer = editor->layerRect;
    EXPECT_LT(layer.x1, editor->zoomerY->GetOffsetInParent().x) << "over the vertical zoomer";
    YBitmap shown(editor->GetSize().x, editor->GetSize().y);
    shown.Fill(Background);
    WhiteBitmapDrawer software(&shown);
    graph->Paint(*editor, software);
    for (const double x : {0.0, 1.0}) {
        const YPoint centre = At(x, 0.5);
        SCOPED_TRACE(centre.x);
        for (const int32_t tick : {centre.x - Reach, centre.x + Reach}) {
            EXPECT_GE(tick - 1, layer.x0);
            EXPECT_LE(tick + 1, layer.x1);
            for (int32_t y = centre.y - TickHalf; y <= centre.y + TickHalf; ++y)
                EXPECT_NE(shown.Row(y)[tick], Background) << "the tick at " << tick << ", " << y;
        }
        for (int32_t bar = centre.x - Reach; bar <= centre.x + Reach; ++bar)
            EXPECT_NE(shown.Row(centre.y)[bar], Background) << "the bar at " << bar;
    }
}

TEST_F(EnvelopeGraphTest, ThreadCompilesSeeWholeSteps)
{
    LayOutPlot(201, 201);
    SetPoints({{0, 0}, {0.3, 0.9}, {0.6, 0.1}, {1, 1}});
    YElement preset;
    YString name;
    graph->SavePreset(preset, 0, nullptr, true, name);
    std::atomic<bool> stop{false};
    std::atomic<int32_t> bad{0}, compiles{0};
    // Nothing between here and the join may leave the test early, as an ASSERT would: destroying a
    // thread that can still be joined ends the process.
    std::thread worker([&] {
        EnvelopeCurve curve;
        while (!stop.load()) {
            // The shared hold covers the compile and the checks together. An edit made in several
            // writes under one exclusive hold is then seen either whole or not at all; a step that
            // let go of the lock halfway would show as points out of order or out of range.
            ScopedLock hold(lock, LockMode{.wait = true, .exclusive = false});
            curve.Build(env, {.livePoints = true, .force = true});
            double last = -1;
            for (int32_t i = 0; i < env->GetPointCount(); ++i) {
                const EnvelopePoint& p = env->GetPoint(i);
                // Failures are counted in an atomic and judged after the join, so the worker
                // itself makes no test assertions. Points may share an x; the small tolerance
                // allows for rounding.
                if (p.x < last - 1e-12 || p.x < env->MinX || p.x > env->MaxX || p.y < env->MinY || p.y > env->MaxY)
                    ++bad;
                last = p.x;
            }
            ++compiles;
        }
    });
    // The worker compiles at least once before the steps begin and keeps compiling while they run.
    while (compiles.load() == 0)
        std::this_thread::yield();
    for (int32_t step = 0; step < 1000; ++step) {
        // Runs from 0 to 96 / 97. As 97 and 4 have no common factor, each of the four actions
        // meets each of the 97 positions, and the pattern repeats after 388 steps.
        const double f = (step % 97) / 97.0;
        switch (step % 4) {
        case 0: Drag(At(0.3, 0.9), At(f, 1 - f)); break;
        case 1:
            Send(MessageLeftDown, At(f, f), keystate::LeftButton | keystate::Ctrl);
            // Near the end of the run f + 0.1 passes 1, up to about 1.09, so the stroke is held at
            // the right edge.
            Send(MessagePointerMove, At(std::min(1.0, f + 0.1), 0.5), keystate::LeftButton | keystate::Ctrl);
            Send(MessageLeftUp, At(f, 0.5), keystate::Ctrl);
            break;
        case 2: Send(MessageLeftDoubleClick, At(f, 0.5)); break;
        // Brings the saved shape back, so the drag of the following step starts on a point at
        // (0.3, 0.9) again.
        case 3: graph->LoadPreset(preset, nullptr); break;
        }
        Send(MessageFocusLost, YPoint{0, 0});
    }
    stop = true;
    worker.join();
    lock.log.clear();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_GT(compiles.load(), 0);
}

TEST(EnvelopeContrastColor, BrightensDarkColoursAndBlackensBrightOnes)
{
    struct Case {
        YColor in, out;
    };
    // The first colour is scaled until its largest channel is full: 0x40 becomes 0xFF, and with it
    // 0x10 becomes 16 * 255 / 64 = 63, or 0x3F. A largest channel of 0x80 already counts as bright
    // and gives black. Black has no channel to scale and gives white. The opacity is kept
    // throughout.
    const Case cases[] = {
        {0xC0102040, 0xC03F7FFF}, {0xC0204080, 0xC0000000}, {0x80FF0000, 0x80000000}, {0xFF000000, 0xFFFFFFFF}};
    for (const Case& c : cases)
        EXPECT_EQ(MakeContrastColor(c.in), c.out) << std::hex << c.in;
}

TEST_F(EnvelopeGraphTest, HitSizesGrowForTouch)
{
    LayOutPlot(201, 201);
    SetPoints({{0, 0}, {0.5, 0.5}, {1, 0}});
    const YPoint p = At(0.5, 0.5);
    struct Case {
        int32_t dx, dy;
        bool touch;
        int32_t hit;
    };
    // The hit area is a square of 6 pixels either way for the mouse and 12 for touch. The corner
    // case (-12, 12) lies about 17 pixels from the centre and still hits, which a round area would
    // miss.
    const Case cases[] = {{6, 0, false, 1}, {7, 0, false, -1}, {0, -6, false, 1}, {6, 7, false, -1},
                          {12, 0, true, 1}, {13, 0, true, -1}, {-12, 12, true, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(graph->HitPoint(*editor, c.touch, p.x + c.dx, p.y + c.dy), c.hit) << c.dx << "," << c.dy;
}

TEST_F(EnvelopeGraphTest, AStraightStrokeKeepsOnlyItsEnds)
{
    LayOutPlot(201, 201);
    env->DeleteAllPoints();
    env->Update();
    const int32_t y = At(0, 0.5).y;
    const int32_t x0 = At(0.1, 0).x;
    Send(MessageLeftDown, YPoint{x0, y}, keystate::LeftButton | keystate::Ctrl);
    // Ten moves along one row, 100 pixels in all, which is half the plot: from 0.1 to 0.6. The
    // points in between lie on the line between the ends and add no shape, so they have to be gone
    // after the release.
    for (int32_t x = x0 + 10; x <= x0 + 100; x += 10)
        Send(MessagePointerMove, YPoint{x, y}, keystate::LeftButton | keystate::Ctrl);
    Send(MessageLeftUp, YPoint{x0 + 100, y}, keystate::Ctrl);
    ExpectPoints({{0.1, 0.5}, {0.6, 0.5}}, 0.006);
}

TEST_F(EnvelopeGraphTest, PinnedPointsPassTheirPlaceOnToWhatLiesUnderThem)
{
    LayOutPlot(201, 201);
    struct Case {
        const char* name;
        uint8_t middleFlags;
        StdCursor cursor;
        EnvelopeDrag drag;
    };
    constexpr uint8_t FixedXY = EnvelopePoint::FixedX | EnvelopePoint::FixedY;
    // The same pixel is pressed in all three cases and just the flags differ. A point fixed in
    // both directions cannot be moved, but its smoothing width can, so the bar under it takes
    // over. A locked point gives up its bar as well, and the press starts a rectangle.
    const Case cases[] = {
        {"free: the point", 0, StdCursor::Move, EnvelopeDrag::Point},
        {"fixed in x and y: its smoothing bar", FixedXY, StdCursor::ArrowLeftRight, EnvelopeDrag::SmoothRight},
        {"locked: nothing, a rectangle", EnvelopePoint::Locked, StdCursor::Arrow, EnvelopeDrag::Rectangle},
    };
    for (const Case& c : cases) {
        SetPoints({{0, 0}, {0.5, 0.5}, {1, 1}});
        env->GetPoint(1).Flags = c.middleFlags;
        const YPoint at = At(0.5, 0.5);
        StyleCursor* cursor = nullptr;
        EXPECT_EQ(graph->GetCursorAt(*editor, at, cursor), c.cursor) << c.name;
        Send(MessageLeftDown, at, keystate::LeftButton);
        // Read before the release, while the pointer still holds its drag. The cursor is compared
        // before the press, so what hovering promises and what pressing does are checked against
        // each other.
        EXPECT_EQ(graph->pointers[0].drag, c.drag) << c.name;
        Send(MessageLeftUp, at);
    }
}

TEST_F(EnvelopeGraphTest, RightClickOffersTheMenuItsTargets)
{
    LayOutPlot(201, 201);
    SetPoints({{0, 0}, {0.3, 0.9}, {0.6, 0.1}, {1, 1}});
    std::vector<int32_t> targets;
    bool insert = false;
    int32_t shown = 0;
    graph->showMenu = [&](YGraphEditor&, const YPoint&, std::vector<int32_t>& list, bool offerInsert) {
        targets = list;
        insert = offerInsert;
        ++shown;
    };
    EXPECT_EQ(Send(MessageRightUp, At(0.5, 0.5)), 1);  // empty ground, nothing selected: all
    EXPECT_EQ(targets, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_TRUE(insert);
    EXPECT_EQ(Send(MessageRightUp, At(0.3, 0.9)), 1);  // a point
    EXPECT_EQ(targets, (std::vector<int32_t>{1}));
    EXPECT_FALSE(insert);
    env->GetPoint(1).Flags |= EnvelopePoint::Selected;
    env->GetPoint(2).Flags |= EnvelopePoint::Selected;
    EXPECT_EQ(Send(MessageRightUp, At(0.3, 0.9)), 1);  // one of the selection: the selection
    EXPECT_EQ(targets, (std::vector<int32_t>{1, 2}));
    // With Ctrl the right button erases instead, so the release is not handled as a menu click and
    // the count of shown menus stays at three.
    EXPECT_EQ(Send(MessageRightUp, At(0.3, 0.9), keystate::Ctrl), 0);
    EXPECT_EQ(shown, 3);
}

TEST_F(EnvelopeGraphTest, ValueLabelsShowWhatIsHoveredOrDragged)
{
    LayOutPlot(201, 201);
    SetPoints({{0, 0.5}, {0.5, 0.5}, {1, 0.5}});
    editor->positionText = YString();
    // A smoothing bar dragged to a width of 0.005 shows "0.50%".
    YPoint bar = At(0.5, 0.5);
    bar.x += 7;
    Send(MessageLeftDown, bar, keystate::LeftButton);
    ASSERT_EQ(graph->pointers[0].drag, EnvelopeDrag::SmoothRight);
    double left = 0, right = 0;
    env->GetSmoothingRange(1, left, right);
    // Written straight into the envelope during the drag, without a move. Paint copies the
    // envelope anew and takes the label from that copy, so the new width shows at once: 0.005 as
    // "0.50%".
    env->GetPoint(1).SmoothX2 = 0.005;
    drawer.calls.clear();
    graph->Paint(*editor, drawer);
    EXPECT_EQ(editor->positionText, YString("0.50%"));
    // While something is dragged, the hovered point is the one that the pointer holds, here the
    // owner of the bar.
    EXPECT_EQ(graph->hoveredPoint, 1);
    Send(MessageLeftUp, bar);

    // A curvature drag shows the point's curve text.
    env->GetPoint(0).c = 0.25;
    env->Update();
    double hx = 0, hy = 0;
    graph->curve.Build(env, {.livePoints = true, .force = true});
    GetCurvatureHandle(*env, graph->curve, 0, hx, hy);
    Send(MessageLeftDown, At(hx, hy), keystate::LeftButton);
    ASSERT_EQ(graph->pointers[0].drag, EnvelopeDrag::Curvature);
    graph->Paint(*editor, drawer);
    EXPECT_EQ(editor->positionText, env->GetPoint(0).GetCurveText());
    Send(MessageLeftUp, At(hx, hy));
}

TEST_F(EnvelopeGraphTest, ModesAndFlagsDecideWhatIsPainted)
{
    LayOutPlot(201, 201);
    SetPoints({{0, 0}, {0.5, 0.7}, {1, 1}});
    // Paints afresh for each question, so the answer reflects the mode and flags set just before.
    // It counts by operation alone: in normal mode "FillCircle" would add the filled curvature
    // circles to the points.
    auto count = [this](const char* op) {
        drawer.calls.clear();
        graph->Paint(*editor, drawer);
        int32_t n = 0;
        for (const auto& call : drawer.calls)
            n += call.op == op;
        return n;
    };
    EXPECT_EQ(count("Circle"), 2);
    EXPECT_EQ(count("FillRectangle"), 9);  // three bars with two ticks each
    // In this mode Paint leaves before the circles and PaintPoints skips the bars, but the points
    // are still drawn because the graph remains editable.
    env->Mode = YEnvelope::ModeDrawing;
    EXPECT_EQ(count("Circle"), 0);
    EXPECT_EQ(count("FillRectangle"), 0);
    EXPECT_EQ(count("FillCircle"), 3);  // the points still
    // The bars come back here, yet no circles: those are painted in ModeNormal alone.
    env->Mode = YEnvelope::ModeBells;
    EXPECT_EQ(count("Circle"), 0);
    EXPECT_EQ(count("FillRectangle"), 9);
    env->Mode = YEnvelope::ModeNormal;
    // PaintPoints gives up at the first point and Paint ends there, so no markers follow. The fill
    // and the curve were painted before that.
    graph->Set(GraphEditable, false);
    EXPECT_EQ(count("FillCircle"), 0);
    EXPECT_EQ(count("FillRectangle"), 0);
    EXPECT_GT(count("LineToF"), 0);
}

}  // namespace
