// EnvelopeGraph: binding, mapping, grids, notifications, presets, thumbnails, help and view state.

#include "graphs/envelopegraph/EnvelopeGraph.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "controls/YControl.h"
#include "controls/YStyles.h"
#include "controls/help/DocumentationPage.h"
#include "core/ScopeGuard.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/software/SoftwareShapes.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "graphics/text/TextPainter.h"
#include "graphics/text/TextPainterPtr.h"
#include "graphs/editor/YGraphEditor.h"
#include "gui/GuiSettings.h"
#include "text/YElement.h"

namespace {

constexpr int32_t ThumbnailSize = 48;
constexpr int32_t FewestGridUnits = 3;
constexpr int32_t MostGridUnits = 100;

// Which curvatures a span of each type lets the user change (EnvelopeCurvatureBits).
constexpr uint8_t CurvatureBitsByType[EnvelopePointTypeCount] = {
    CurvatureC | CurvatureRelative,  // Mode 1
    CurvatureC | CurvatureRelative,  // Mode 2
    CurvatureC | CurvatureRelative,  // Mode 3
    CurvatureX | CurvatureC,         // Free 1
    CurvatureC | CurvatureRelative,  // Double 1
    CurvatureC | CurvatureRelative,  // Double 2
    CurvatureRelative,               // Smooth 1
    CurvatureRelative,               // Smooth 2
    CurvatureC,                      // Stairs
    CurvatureC,                      // Pulses
    CurvatureC,                      // Saw
    CurvatureC,                      // Triangles
    CurvatureC,                      // Sines
};

YElement& RootOf(YElement& element)
{
    // An element without a parent is its own root.
    YElement* e = &element;
    while (e->parent != nullptr)
        e = e->parent;
    return *e;
}

double Reciprocal(double width)
{
    // Subtracting an infinite or NaN width from itself gives NaN, so the second test lets only
    // finite widths through. A width of 4 gives 0.25; 0, infinity and NaN give 1, which keeps
    // later products finite.
    return width != 0 && width - width == 0 ? 1 / width : 1;
}

// Lays the editor's grids for units 1..n out, or none outside the accepted unit counts.
GraphGrid* UnitGrid(GraphGrid& grid, int32_t units)
{
    // A null result means no grid is lent for the axis, and the grid object keeps what it was last
    // built with. 2 and 101 give null; 3 builds the numbers 1 to 3.
    if (units < FewestGridUnits || units > MostGridUnits)
        return nullptr;
    grid.BuildNumbers(1, units, 1);
    return &grid;
}

EnvelopeGraph::MenuWindowBuilder& MenuBuilder()
{
    // The function-local static is constructed on first use, so a builder can be bound at any
    // point of start-up. Setting and reading go through this same object.
    static EnvelopeGraph::MenuWindowBuilder builder;
    return builder;
}

}  // namespace

uint8_t GetCurvatureBits(int32_t type)
{
    // The table is indexed by the type value, so its rows must stay in the order of the point
    // types. An unknown type gets no bits and therefore no curvature circle.
    return type >= 0 && type < EnvelopePointTypeCount ? CurvatureBitsByType[type] : 0;
}

// The right neighbour is read too, so index may be at most the point count minus 2. For relative
// types the curve must already be built from this same envelope, because it is evaluated here
// without a rebuild.
void GetCurvatureHandle(const YEnvelope& envelope, EnvelopeCurve& curve, int32_t index, double& x, double& y)
{
    const EnvelopePoint& p = envelope.GetPoint(index);
    const EnvelopePoint& q = envelope.GetPoint(index + 1);
    if (GetCurvatureBits(p.Type) & CurvatureRelative) {
        // On a nearly vertical span one x stands for a whole range of heights, so the handle goes
        // halfway between the two points instead of onto the curve.
        if (std::fabs(p.x - q.x) < 1e-5) {
            x = p.x;
            y = (p.y + q.y) * 0.5;
            return;
        }
        x = (p.x + q.x) * 0.5;
        y = curve.Evaluate(x);
        return;
    }
    // cx and c slide the handle between the two points: −1 is the left point, 0 the middle, 1 the
    // right point. With p.x = 2, q.x = 6 and cx = 0.5 this gives (1.5 · 6 + 0.5 · 2) / 2 = 5.
    x = ((1 + p.cx) * q.x + (1 - p.cx) * p.x) * 0.5;
    y = ((1 + p.c) * q.y + (1 - p.c) * p.y) * 0.5;
}

// ----- EnvelopeHolder ---------------------------------------------------------------------------

bool EnvelopeHolder::GetPresetCaption(YElement& preset, YTextPainterPtr& painter, YControl* control)
{
    // The preset is read into this scratch envelope, so making a caption never alters the live
    // one. The live ranges are copied in first and remain in force for a preset that stores none.
    YEnvelope shown;
    {
        // A shared hold is enough, since the live envelope is only read. It ends with the block,
        // before the slower bitmap work.
        ScopedLock hold(GetEnvelopeLock(), LockMode{.wait = true, .exclusive = false});
        if (const YEnvelope* live = GetEnvelope()) {
            shown.MinX = live->MinX;
            shown.MaxX = live->MaxX;
            shown.MinY = live->MinY;
            shown.MaxY = live->MaxY;
        }
        YElement& root = RootOf(preset);
        const uint8_t marks = root.marks;
        root.marks |= YElement::Mark0;
        // The root's marks are changed only while the preset is read. The guard puts the old value
        // back on every way out of the block, and before the lock is released, since it is
        // destroyed first.
        ScopeGuard restoreMarks([&] { root.marks = marks; });
        YElementIO io;
        io.element = &preset;
        shown.Serialize(io, true);
    }
    YStyles* style = control != nullptr ? control->GetScaledStyle() : nullptr;
    const int32_t width = style != nullptr ? style->ScaleX(ThumbnailSize) : ThumbnailSize;
    const int32_t height = style != nullptr ? style->ScaleY(ThumbnailSize) : ThumbnailSize;
    auto* icon = new YBitmap(width, height);
    const YColor frame = control != nullptr ? control->GetColor(StyleColor::Blue) : 0;
    // The background has alpha 0 but already carries the frame's colour.
    icon->Fill(frame & 0x00FFFFFFu);
    // The outline gets about an eighth of the frame colour's alpha: 255 becomes (255 + 1) >> 3 =
    // 32. Without a control the frame colour is 0, and the outline's alpha is 0 as well.
    PaintRectangleOutlineCopy(*icon, YRect{0, 0, width - 1, height - 1},
                              (frame & 0x00FFFFFFu) | (((ColorAlpha(frame) + 1) >> 3) << 24));
    DrawerStyleContext context;
    if (control != nullptr) {
        context.control = control;
        context.state = control->GetDrawState();
        context.style = style;
    }
    YDrawerToYBitmap drawer(icon, context);
    PaintEnvelopeThumbnail(drawer, shown, BlendMode::Overlay);
    painter = MakeTextPainter(icon, FitPlacement::Centered);
    YTextPainter& edit = painter.Edit();
    edit.attachedKind = 2;
    edit.attached = icon;
    // Marks the bitmap as belonging to the painter; it was made with new above and this method
    // does not delete it.
    edit.attachedOwned = 1;
    return true;
}

bool EnvelopeHolder::SavePreset(YElement& preset)
{
    YEnvelope* envelope = GetEnvelope();
    // Having nothing to save counts as success here, and the preset is left as it was.
    if (envelope == nullptr)
        return true;
    // One hold covers the points and the four ranges, so the preset cannot mix two states of the
    // envelope.
    ScopedLock hold(GetEnvelopeLock(), LockMode{.wait = true, .exclusive = false});
    YElementIO io;
    io.flags = YElementIO::WriteFlag;
    io.element = &preset;
    envelope->Serialize(io, false);
    // SaveState makes the same Serialize call but does not add these four attributes; in a preset
    // they let the curve be drawn on the range it was made for.
    preset.SetAttribute("minx", YVariant(envelope->MinX));
    preset.SetAttribute("maxx", YVariant(envelope->MaxX));
    preset.SetAttribute("miny", YVariant(envelope->MinY));
    preset.SetAttribute("maxy", YVariant(envelope->MaxY));
    return true;
}

bool EnvelopeHolder::LoadPreset(YElement& preset)
{
    YEnvelope* envelope = GetEnvelope();
    if (envelope == nullptr)
        return true;
    {
        ScopedLock hold(GetEnvelopeLock(), LockMode{.wait = true, .exclusive = true});
        YElementIO io;
        io.element = &preset;
        envelope->Serialize(io, true);
    }
    // This comes after the lock block has closed. In EnvelopeGraph the call ends in Notify, which
    // takes the same lock itself and then runs the change handlers.
    NotifyEnvelopeChanged();
    return true;
}

void PaintEnvelopeThumbnail(YDrawer& drawer, const YEnvelope& envelope, BlendMode mode)
{
    const int32_t width = drawer.GetWidth(), height = drawer.GetHeight();
    // Below three pixels n would be 0 or negative for the width, and the step w / n would be
    // meaningless.
    if (width < 3 || height < 3)
        return;
    const YPen pen{drawer.GetColor(StyleColor::Shape), 1, mode};
    EnvelopeCurve curve;
    curve.Build(&envelope, {.livePoints = true, .force = true});
    const int32_t n = width - 2;
    std::vector<double> values(static_cast<size_t>(n));
    const double w = envelope.MaxX - envelope.MinX, h = envelope.MaxY - envelope.MinY;
    // Sampling starts at MinX and advances by w / n. For 48 columns n is 46, so the last sample
    // lies one step before MaxX.
    curve.EvaluateRange(values.data(), envelope.MinX, w / n, n);
    // A range without height gets scale 0, which puts the curve on the bottom row instead of
    // dividing by zero. For height 48 and a range of 0 to 1, the value 1 falls on row 0, 0.25 on
    // row 34.5 and 0 on row 46.
    const double rowsPerUnit = h != 0 ? (height - 2) / h : 0;
    for (int32_t i = 0; i < n; ++i) {
        const double row = (height - 2) - (values[size_t(i)] - envelope.MinY) * rowsPerUnit;
        drawer.LineToF(YPointD{double(i + 1), row}, pen);
    }
    drawer.EndLineTo();
}

// ----- EnvelopeGraph ----------------------------------------------------------------------------

EnvelopeGraph::EnvelopeGraph()
{
    gridX.BuildNumbers(0, 10, 1);
    gridY.BuildNumbers(0, 10, 1);
    // This has to precede the build, because SetEnvelope clears the curve's envelope and counter.
    // ownsEnvelope is still false at this point, so nothing is deleted.
    CreateOwnEnvelope();
    curve.Build(envelope, {.livePoints = true});
}

EnvelopeGraph::~EnvelopeGraph()
{
    // A borrowed envelope is left to its owner.
    if (ownsEnvelope)
        delete envelope;
    envelope = nullptr;
}

YEnvelope* EnvelopeGraph::CreateOwnEnvelope()
{
    SetEnvelope(new YEnvelope(), true);
    return envelope;
}

void EnvelopeGraph::SetEnvelope(YEnvelope* bound, bool owns)
{
    // Binding the envelope that is already bound must not delete it; such a call changes only the
    // ownership. SetEnvelope(envelope, false), for example, leaves the caller responsible for an
    // envelope the graph used to own.
    if (ownsEnvelope && envelope != bound)
        delete envelope;
    envelope = bound;
    ownsEnvelope = owns;
    // A curve built from the previous envelope must not be taken for this one's.
    curve.BuiltCounter = -1;
    curve.Envelope = nullptr;
}

bool EnvelopeGraph::GetPresetCaption(YElement& preset, YTextPainterPtr& painter, YControl* window)
{
    return EnvelopeHolder::GetPresetCaption(preset, painter, window);
}

// The name is asked as for every presetable (unless quiet): "Add" of the preset menu and of the
// Presets window rely on it.
bool EnvelopeGraph::SavePreset(YElement& preset, int32_t count, YControl* window, bool quiet, YString& name)
{
    // When the base class declines, no envelope data is written to the preset.
    if (!GraphSource::SavePreset(preset, count, window, quiet, name))
        return false;
    return EnvelopeHolder::SavePreset(preset);
}

bool EnvelopeGraph::LoadPreset(YElement& preset, YControl*)
{
    return EnvelopeHolder::LoadPreset(preset);
}

void EnvelopeGraph::GetDefaultRange(double& minX, double& maxX, double& minY, double& maxY)
{
    if (envelope == nullptr) {
        GraphSource::GetDefaultRange(minX, maxX, minY, maxY);
        return;
    }
    minX = envelope->MinX;
    maxX = envelope->MaxX;
    minY = envelope->MinY;
    maxY = envelope->MaxY;
}

void EnvelopeGraph::UpdateMapping(YGraphEditor& editor)
{
    editor.Invalidate();
    // Without an envelope the ranges used last stay in force, so the mapping can still be
    // computed.
    if (envelope != nullptr) {
        usedMinX = envelope->MinX;
        usedMaxX = envelope->MaxX;
        usedMinY = envelope->MinY;
        usedMaxY = envelope->MaxY;
    }
    const double w = usedMaxX - usedMinX, h = usedMaxY - usedMinY;
    double x0 = usedMinX, x1 = usedMaxX, y0 = usedMinY, y1 = usedMaxY;
    if (Test(GraphFollowViewX)) {
        // The view limits are fractions of the whole range. With a range of 0 to 2 and a view of
        // 0.25 to 0.75, x0 is 0 + 0.25 · 2 = 0.5 and x1 is 0.5 + 0.5 · 2 = 1.5.
        x0 = usedMinX + editor.viewMinX.Get() * w;
        x1 = x0 + (editor.viewMaxX.Get() - editor.viewMinX.Get()) * w;
    }
    if (Test(GraphFollowViewY)) {
        y0 = usedMinY + editor.viewMinY.Get() * h;
        y1 = y0 + (editor.viewMaxY.Get() - editor.viewMinY.Get()) * h;
    }
    const YRect& plot = editor.plotRect;
    mapX = AxisMapping::Make(x0, x1, plot.x0, plot.x1);
    // The plot's ends are swapped compared with x, because rows grow downwards while values grow
    // upwards: y0 belongs to the bottom row.
    mapY = AxisMapping::Make(y0, y1, plot.y1, plot.y0);
    // The reciprocals are taken from the whole range, not from the zoomed part, so they do not
    // change with the view.
    reciprocalWidthX = Reciprocal(w);
    reciprocalWidthY = Reciprocal(h);
}

void EnvelopeGraph::UpdateLayout(YGraphEditor& editor)
{
    // A point's smoothing bar reaches at least 8 to either side, its end tick 1 further.
    editor.markerSideReach = 9;
    UpdateMapping(editor);
    UpdateGrids(editor);
}

void EnvelopeGraph::UpdateGrids(YGraphEditor& editor)
{
    // The editor reads lent grids under this lock while it paints its axes.
    YLock* lock = editor.paintLock != nullptr ? editor.paintLock : &gridLock;
    // Held over both the rebuilding of the grids and the lending, so a paint under the same lock
    // cannot meet a half-built grid.
    ScopedLock hold(*lock);
    LentAxisData lent;
    // The editor is given the very lock used here; with a different one, painting and rebuilding
    // would no longer exclude each other.
    lent.paintLock = lock;
    if (envelope != nullptr) {
        lent.bottom = UnitGrid(gridX, envelope->OverrideUnitsX);
        lent.left = UnitGrid(gridY, envelope->OverrideUnitsY);
    }
    // This graph has no grid for the right axis, so the editor's present one is handed back and
    // lending the other two does not drop it.
    lent.right = editor.sourceGridRight;
    editor.LendAxisData(*this, lent);
}

void EnvelopeGraph::Notify(int32_t index)
{
    if (envelope == nullptr)
        return;
    {
        // Threads that compile the envelope read the counter under the same lock.
        ScopedLock hold(envelope->ExternalLock, LockMode{.wait = true, .exclusive = true});
        // The bump comes before the events, so a handler that compares counters already sees the
        // change. The lock is released before they run, which leaves handlers free to take it.
        envelope->BumpChangeCounter();
    }
    EnvelopeChangeArgs args;
    // Despite its name the field carries the graph, converted to its GraphSource base. The class
    // has two bases whose addresses can differ, so a receiver has to convert back from that same
    // base.
    args.envelope = static_cast<GraphSource*>(this);
    args.pointIndex = index;
    envelope->OnChange.ExecuteImmediately(args);
    EnvelopeChangeArgs queued;
    // Only the immediate event says which point changed, with −1 for the envelope as a whole. The
    // posted one names just the graph, as several edits may have passed before it is handled, and
    // the last event carries default arguments.
    queued.envelope = static_cast<GraphSource*>(this);
    envelope->OnChangeQueued.Post(&GetGlobalEventDispatcher(), queued);
    EnvelopeChangeArgs done;
    envelope->OnChangeDone.ExecuteImmediately(done);
}

void EnvelopeGraph::NotifyDrag(const EnvelopePointerState& state)
{
    if (envelope == nullptr)
        return;
    // Each Notify is a full round with its own counter bump. Dragging while points 1, 3 and 4 are
    // selected makes three rounds; dragging the segment at point 2 makes two, for points 2 and 3,
    // whatever is selected.
    if (state.drag != EnvelopeDrag::Segment && envelope->CountSelected() >= 2) {
        for (int32_t i = 0; i < envelope->GetPointCount(); ++i)
            if (envelope->GetPoint(i).Flags & EnvelopePoint::Selected)
                Notify(i);
        return;
    }
    Notify(state.hitIndex);
    if (state.drag == EnvelopeDrag::Segment)
        Notify(state.hitIndex + 1);
}

bool EnvelopeGraph::SaveState(YElement& state)
{
    // False reports that nothing was written, whereas SavePreset answers true in the same
    // situation.
    if (envelope == nullptr)
        return false;
    YElementIO io;
    io.flags = YElementIO::WriteFlag;
    io.element = &state;
    envelope->Serialize(io, false);
    return true;
}

void EnvelopeGraph::LoadState(YElement& state)
{
    if (envelope == nullptr)
        return;
    YElementIO io;
    io.element = &state;
    envelope->Serialize(io, true);
}

void EnvelopeGraph::BuildHelpText(YElement& help, int32_t)
{
    // The text describes editing gestures only, so a graph that cannot be edited adds nothing.
    if (!Test(GraphEditable))
        return;
    help.SetAttribute("controlname", YVariant(YString("Envelope graph")));
    help.SetAttribute(
        "control",
        YVariant(YString(
            "Envelope graph provides an extremely advanced way to edit any kind of shape that you can imagine. An "
            "envelope has a potentially unlimited number of points, connected by several types of curves with "
            "adjustable curvature (drag the dot in the middle of each arc) and the surroundings of each point can "
            "also be automatically smoothed using the smoothness (horizontal pull rod) control. You can also "
            "literally draw the shape in drawing mode (available via the main context menu).")));
    static const char* const items[] = {
        "<control>Left mouse button</control> can be used to select points. If there is a <i>point</i>, you can "
        "move it (or the entire selection) by dragging it. If there is a <i>curvature circle</i>, you can set up its "
        "tension by dragging it. If there is a <i>line</i>, you can drag both edge points of it. If there is a "
        "<i>smoothing controller</i>, you can drag its size. Hold <control>Shift</control> to drag more precisely. "
        "Hold <control>Ctrl</control> to create a new point and to remove any points above or below.",
        "<control>Left mouse button double click</control> can be used to create a new point. If there is a "
        "<i>point</i>, it will be removed instead. If there is a <i>curvature circle</i>, zero tension will be set. "
        "If there is a <i>smoothing controller</i>, zero size will be set.",
        "<control>Right mouse button</control> shows a context menu relevant to the object under the cursor or to "
        "the entire selection. Hold <control>Ctrl</control> to create or remove any points above or below.",
        "<control>Middle mouse button</control> drag creates a new point and removes any points above or below. It "
        "is the same as holding Ctrl and dragging using left mouse button.",
        "<control>Mouse wheel</control> over a point modifies its smoothing controller. If no point is selected, "
        "then all points are modified.",
        "<control>Ctrl+A</control> selects all points. <control>Delete</control> deletes all selected points.",
    };
    // Each array entry becomes one controlitem child, with its inline tags kept in the value. The
    // texts are converted as Latin-1, so they must not contain characters outside that set.
    for (const char* item : items)
        help.AddChild(YString("controlitem"))->value = YVariant(YString::FromLatin1(item));
}

EnvelopePointerState* EnvelopeGraph::PointerState(int32_t pointer)
{
    // −1 and 0 both mean the mouse, 15 is the last touch contact and 16 gives null, which callers
    // have to check. The result points into the graph's fixed array and stays valid as long as the
    // graph does.
    if (pointer <= 0)
        return &pointers[0];
    return pointer < PointerCount ? &pointers[pointer] : nullptr;
}

void EnvelopeGraph::ResetPointers()
{
    // A fresh state has hit index −1, so every pointer becomes idle and drags in progress are
    // forgotten.
    for (EnvelopePointerState& state : pointers)
        state = EnvelopePointerState{};
}

// ----- the menu window --------------------------------------------------------------------------

void EnvelopeGraph::SetMenuWindowBuilder(MenuWindowBuilder builder)
{
    // The builder is shared by all graphs and replaces the previous one; binding an empty function
    // takes the built-in menu away again.
    MenuBuilder() = std::move(builder);
}

void EnvelopeGraph::ShowMenu(YGraphEditor& editor, const YPoint& position, std::vector<int32_t>& targets,
                             bool offerInsert)
{
    // The graph's own handler takes precedence and is called even without an envelope; the bound
    // menu window needs one.
    if (showMenu) {
        showMenu(editor, position, targets, offerInsert);
        return;
    }
    if (!MenuBuilder() || envelope == nullptr)
        return;
    // The builder may return null, and then nothing is shown. Otherwise ShowModal blocks, so the
    // references handed to the builder remain valid while the menu is open.
    std::unique_ptr<YControl> menu = MenuBuilder()(editor, *this, position, targets, offerInsert);
    if (menu != nullptr)
        menu->ShowModal();
}

void EnvelopeGraph::Document(YGraphEditor& editor, DocumentationContext& context)
{
    if (DocumentationMode.load() == 2 || !MenuBuilder() || envelope == nullptr)
        return;
    std::vector<int32_t> targets;
    CollectTargets(targets);
    // The menu is built only to be described and is not shown, so the position is a mere
    // placeholder. A handler in showMenu is not consulted here.
    std::unique_ptr<YControl> menu = MenuBuilder()(editor, *this, YPoint{0, 0}, targets, true);
    if (menu != nullptr)
        menu->DocumentWindow(context, menu->GetCaptionText(), context.level);
}
