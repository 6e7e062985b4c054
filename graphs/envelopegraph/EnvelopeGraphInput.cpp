// EnvelopeGraph's mouse, touch and keyboard editing: hit tests, drags, strokes, insertion and
// deletion, the wheel on smoothing bars, Ctrl+A and Delete, cursors and the right-click menu.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "controls/YControl.h"
#include "controls/YStyles.h"
#include "gui/ControlMessage.h"
#include "graphs/editor/YGraphEditor.h"
#include "graphs/envelopegraph/EnvelopeGraph.h"
#include "gui/VirtualKeys.h"

namespace {

constexpr int32_t KeyA = 65, KeyDelete = 46;
// Widens the bounds of the selection rectangle in OnLeftUp, in envelope units, so that a point
// lying exactly on an edge is not lost to rounding.
constexpr double Tolerance = 1e-10;
// Change of a curvature value per pixel of pointer travel. The values run from -1 to 1, so 200
// pixels change one by 1 and the full range takes 400; with FineFactor on top it takes 4000.
constexpr double RelativeStep = 0.005;
constexpr double FineFactor = 0.1;
// Share of the visible range that one pixel covers in a fine drag: 100 pixels move a point by 1
// percent of what is in view.
constexpr double FineMoveStep = 0.0001;
constexpr double WheelStep = 0.05;

// Hit tests take the shared lock themselves, and editing steps such as OnLeftDown call them while
// holding the exclusive one. ExternalLock therefore has to let a thread that owns it exclusively
// enter again in shared mode, or those calls would block on themselves.
constexpr LockMode Shared{.wait = true, .exclusive = false};
constexpr LockMode Exclusive{.wait = true, .exclusive = true};

// Hit sizes in unscaled pixels.
enum class HitSize { Point, Circle, Curve, BarVertical, BarHorizontal, Stroke };

// The result is a distance to either side of the target, not a full width. Where scaling leaves 6
// as it is, a point is hit from 6 pixels left to 6 pixels right, and by touch from 12 to 12.
// Strokes keep their width under touch, since it decides which points they remove.
int32_t HitPixels(YGraphEditor& editor, HitSize size, bool touch)
{
    int32_t base = 0;
    switch (size) {
    case HitSize::Point: base = 6; break;
    case HitSize::Circle: base = 4; break;
    case HitSize::Curve: base = 2; break;
    case HitSize::BarVertical: base = 6; break;
    case HitSize::BarHorizontal: base = 8; break;
    case HitSize::Stroke: base = 3; break;
    }
    YStyles* style = editor.GetScaledStyle();
    const int32_t scaled = style != nullptr ? style->ScaleX(base) : base;
    return touch && size != HitSize::Stroke ? scaled * 2 : scaled;
}

// A pixel value cut toward zero, limited so that it fits any integer arithmetic done with it.
int32_t Truncated(double pixel)
{
    // Only NaN differs from itself. It has to be caught here because std::clamp would pass it on,
    // and converting NaN to an integer is undefined.
    if (!(pixel == pixel))
        return 0;
    return int32_t(std::clamp(pixel, -1073741824.0, 1073741824.0));
}

// Goes to the nearest whole pixel, where Truncated drops the fraction: 7.8 gives 8 here and 7
// there. In the default rounding mode a tie goes to the even number, so 2.5 gives 2.
int32_t Rounded(double pixel)
{
    if (!(pixel == pixel))
        return 0;
    return int32_t(std::nearbyint(std::clamp(pixel, -1073741824.0, 1073741824.0)));
}

bool IsPinned(const EnvelopePoint& p)
{
    return (p.Flags & EnvelopePoint::Locked) || p.Has(EnvelopePoint::FixedX | EnvelopePoint::FixedY);
}

bool IsLocked(const EnvelopePoint& p)
{
    return (p.Flags & EnvelopePoint::Locked) != 0;
}

// One of the three flags is enough to keep a point. Strokes, the Delete key and double clicks all
// ask this before they remove one.
bool IsDeletable(const EnvelopePoint& p)
{
    return (p.Flags & (EnvelopePoint::FixedX | EnvelopePoint::FixedY | EnvelopePoint::Locked)) == 0;
}

bool IsSelected(const EnvelopePoint& p)
{
    return (p.Flags & EnvelopePoint::Selected) != 0;
}

bool Inside(const YPoint& p, const YRect& r)
{
    return p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1;
}

// Inside counts the edges as part of the rectangle, so the far edge is size minus one: an editor
// 200 pixels wide accepts columns 0 to 199.
YRect ClientRect(YGraphEditor& editor)
{
    return YRect{0, 0, editor.GetSize().x - 1, editor.GetSize().y - 1};
}

// A setting of a selected point goes to every other selected point that is not locked.
template <class Copy>
void CopyToSelected(YEnvelope& envelope, int32_t index, Copy copy)
{
    // An edit stays with its own point unless that point is selected together with at least one
    // other. Dragging a handle of an unselected point thus leaves the selection's settings alone.
    // Callers hold the exclusive lock, as other points are written here.
    if (!IsSelected(envelope.GetPoint(index)) || envelope.CountSelected() < 2)
        return;
    for (int32_t k = 0; k < envelope.GetPointCount(); ++k) {
        EnvelopePoint& other = envelope.GetPoint(k);
        if (k != index && IsSelected(other) && !IsLocked(other))
            copy(other);
    }
}

// The columns a stroke from previousX to x covers, g wider on the side it moves to; in place a
// drawing stroke covers g on both sides, an erasing one g to the right.
enum class Sweep { Draw, Erase };
// The column of the previous step is left out, as that step has already covered it. With g = 3, a
// move from 5 to 10 covers 6 to 13 and a move from 10 to 5 covers 2 to 9. Standing at 10, drawing
// covers 7 to 13 and erasing 10 to 13. The sums are done in 64 bits so that extreme coordinates
// cannot overflow.
std::pair<int64_t, int64_t> SweptColumns(int32_t x, int32_t previousX, int32_t g, Sweep sweep)
{
    if (previousX < x)
        return {int64_t(previousX) + 1, int64_t(x) + g};
    if (previousX > x)
        return {int64_t(x) - g, int64_t(previousX) - 1};
    if (sweep == Sweep::Erase)
        return {previousX, int64_t(previousX) + g};
    return {int64_t(x) - g, int64_t(x) + g};
}

// 1 / width; an empty or not finite width counts as 1.
double Reciprocal1(double width)
{
    // Subtracting an infinity or NaN from itself gives NaN, not 0, so the second test rejects
    // both. Snapping can then go on without a division by zero when the envelope's range is empty.
    return width != 0 && width - width == 0 ? 1 / width : 1;
}

// The change of a value kept inside lo..hi.
double Reduced(double value, double delta, double lo, double hi)
{
    // Near a limit the step shrinks: value 0.9 with delta 0.3 and hi 1 yields 0.1. A value already
    // outside is brought back even by a zero delta: 1.2 with delta 0 and hi 1 yields -0.2.
    if (value + delta > hi)
        return hi - value;
    if (value + delta < lo)
        return lo - value;
    return delta;
}

}  // namespace

// ----- geometry ---------------------------------------------------------------------------------

double EnvelopeGraph::PixelToX(YGraphEditor& editor, double column, bool snap) const
{
    double v = mapX.ToValue(column);
    if (snap && envelope != nullptr) {
        const double w = envelope->MaxX - envelope->MinX;
        // The editor snaps in units of the whole range, 0 to 1, so the value is normalized first
        // and scaled back afterwards. With MinX 0 and MaxX 4, the value 1.1 is passed as 0.275; if
        // SnapX answers 0.25, the result is 1.
        v = editor.SnapX((v - envelope->MinX) * Reciprocal1(w)) * w + envelope->MinX;
    }
    return v;
}

double EnvelopeGraph::PixelToY(YGraphEditor& editor, double row, bool snap) const
{
    double v = mapY.ToValue(row);
    if (snap && envelope != nullptr) {
        const double h = envelope->MaxY - envelope->MinY;
        // Same round trip as in PixelToX, with the height of the envelope's range as the unit.
        v = editor.SnapY((v - envelope->MinY) * Reciprocal1(h)) * h + envelope->MinY;
    }
    return v;
}

// An axis that does not follow the editor's view shows the full envelope range. One that does
// takes its share of it: a view of 0.25 to 0.5 on a range of 0 to 4 gives 1 to 2. Fine drags scale
// their steps by this, so they get finer as the view zooms in. The envelope must not be null here.
void EnvelopeGraph::GetVisibleRect(YGraphEditor& editor, double& x0, double& y0, double& x1, double& y1) const
{
    const double minX = envelope->MinX, w = envelope->MaxX - envelope->MinX;
    const double minY = envelope->MinY, h = envelope->MaxY - envelope->MinY;
    const bool followX = Test(GraphFollowViewX), followY = Test(GraphFollowViewY);
    x0 = minX + (followX ? editor.viewMinX.Get() : 0) * w;
    x1 = minX + (followX ? editor.viewMaxX.Get() : 1) * w;
    y0 = minY + (followY ? editor.viewMinY.Get() : 0) * h;
    y1 = minY + (followY ? editor.viewMaxY.Get() : 1) * h;
}

// Tests a square around each point and returns the first match, so where points overlap the one
// with the lowest index wins. Point positions are cut to whole pixels before the comparison, and
// the differences are taken in 64 bits.
int32_t EnvelopeGraph::HitPoint(YGraphEditor& editor, bool touch, int32_t x, int32_t y)
{
    if (envelope == nullptr)
        return -1;
    const int32_t size = HitPixels(editor, HitSize::Point, touch);
    ScopedLock hold(envelope->ExternalLock, Shared);
    for (int32_t i = 0; i < envelope->GetPointCount(); ++i) {
        const EnvelopePoint& p = envelope->GetPoint(i);
        if (std::abs(int64_t(Truncated(Column(p.x))) - x) <= size && std::abs(int64_t(Truncated(Row(p.y))) - y) <= size)
            return i;
    }
    return -1;
}

int32_t EnvelopeGraph::HitCurvatureHandle(YGraphEditor& editor, bool touch, int32_t x, int32_t y)
{
    if (envelope == nullptr)
        return -1;
    const int32_t size = HitPixels(editor, HitSize::Circle, touch);
    ScopedLock hold(envelope->ExternalLock, Shared);
    // The handle position is computed from the curve, which has to be rebuilt from the current
    // points first. The same member is rebuilt by HitSegment, AddPoint and DragSegment, so its
    // contents should not be relied on across calls.
    curve.Build(envelope, {.livePoints = true});
    // A handle belongs to the segment from point i to point i + 1 and is reported by the index of
    // the left one. The last point starts no segment, so the loop ends before it.
    for (int32_t i = 0; i + 1 < envelope->GetPointCount(); ++i) {
        if (!HasCurvatureCircle(envelope->GetPoint(i).Type))
            continue;
        double hx = 0, hy = 0;
        GetCurvatureHandle(*envelope, curve, i, hx, hy);
        if (std::abs(int64_t(Truncated(Column(hx))) - x) <= size && std::abs(int64_t(Truncated(Row(hy))) - y) <= size)
            return i;
    }
    return -1;
}

int32_t EnvelopeGraph::HitSegment(YGraphEditor& editor, bool touch, int32_t x, int32_t y)
{
    if (envelope == nullptr || envelope->GetPointCount() == 0)
        return -1;
    const int32_t size = HitPixels(editor, HitSize::Curve, touch);
    ScopedLock hold(envelope->ExternalLock, Shared);
    curve.Build(envelope, {.livePoints = true});
    const double vx = PixelToX(editor, x, false);
    const double value = curve.Evaluate(vx);
    // Only the vertical distance to the curve counts, measured in the pointer's own column. On a
    // steep segment the target is therefore narrow from side to side: with a size of 2 and a slope
    // of 10 rows per column, about 0.2 columns each way.
    if (std::abs(int64_t(Truncated(Row(value))) - y) > size)
        return -1;
    const int32_t span = envelope->FindSpan(vx);
    // Callers use both span and span + 1 as point indices, so a position outside the segments, or
    // on the last point, has to count as a miss.
    return span >= 0 && span < envelope->GetPointCount() - 1 ? span : -1;
}

// Each smoothing value is a fraction of the way from the point to the end of its smoothing range.
// With p.x = 2, a range of 0 to 6, SmoothX1 = 0.25 and SmoothX2 = 0.5, the bar runs from 1.5 to 4.
// In bell mode, or with LockSides set, SmoothX1 serves both sides. DragSmoothing does the reverse
// calculation.
void EnvelopeGraph::GetBarEnds(const YEnvelope& source, int32_t index, double& left, double& right) const
{
    const EnvelopePoint& p = source.GetPoint(index);
    double lo = 0, hi = 0;
    source.GetSmoothingRange(index, lo, hi);
    const double s1 = p.SmoothX1;
    const double s2 = source.Mode == YEnvelope::ModeBells || (p.Flags & EnvelopePoint::LockSides) ? s1 : p.SmoothX2;
    left = (1 - s1) * p.x + s1 * lo;
    right = (1 - s2) * p.x + s2 * hi;
}

int32_t EnvelopeGraph::HitSmoothingHandle(YGraphEditor& editor, bool touch, int32_t x, int32_t y, bool& leftSide)
{
    leftSide = false;
    if (envelope == nullptr || envelope->GetPointCount() < 2)
        return -1;
    const int32_t vertical = HitPixels(editor, HitSize::BarVertical, touch);
    const int32_t horizontal = HitPixels(editor, HitSize::BarHorizontal, touch);
    ScopedLock hold(envelope->ExternalLock, Shared);
    for (int32_t i = 0; i < envelope->GetPointCount(); ++i) {
        const EnvelopePoint& p = envelope->GetPoint(i);
        if (std::abs(int64_t(Truncated(Row(p.y))) - y) > vertical)
            continue;
        const int64_t px = Truncated(Column(p.x));
        double left = 0, right = 0;
        GetBarEnds(*envelope, i, left, right);
        const double l = Column(left), r = Column(right);
        // The fixed margin around the point keeps a bar within reach while its smoothing is 0 and
        // it has no length. Beyond the margin, the whole length of the bar can be grabbed.
        if (std::abs(int64_t(x) - px) <= horizontal || (x >= std::min(l, r) && x <= std::max(l, r))) {
            // A press exactly in the point's column counts as the right side.
            leftSide = x < px;
            return i;
        }
    }
    return -1;
}

// An empty selection stands for the whole envelope: with nothing selected, every index is
// returned. OnRightUp uses this to choose what the menu acts on when the click hits nothing.
void EnvelopeGraph::CollectTargets(std::vector<int32_t>& out) const
{
    out.clear();
    if (envelope == nullptr)
        return;
    const bool any = envelope->CountSelected() > 0;
    for (int32_t i = 0; i < envelope->GetPointCount(); ++i)
        if (!any || IsSelected(envelope->GetPoint(i)))
            out.push_back(i);
}

// ----- editing steps ----------------------------------------------------------------------------

void EnvelopeGraph::AddPoint(YGraphEditor& editor, EnvelopePointerState& state, int32_t x, int32_t y, int32_t direction,
                             bool onCurve)
{
    if (envelope == nullptr || envelope->GetPointCount() >= maximumPoints)
        return;
    {
        ScopedLock hold(envelope->ExternalLock, Exclusive);
        const double v = PixelToX(editor, x, envelope->SnapToGridX);
        int32_t h = 0;
        // Finds the first point to the right of v. Points at the same x are passed over, so the
        // new point lands after them and the order by x is kept.
        while (h < envelope->GetPointCount() && !(envelope->GetPoint(h).x > v))
            ++h;
        double value;
        // A double click close to the curve puts the point on the curve itself rather than at the
        // pointer's height. The curve is evaluated at v, which may already be snapped to the grid,
        // not at the clicked column. With vertical snapping on, the grid decides the height
        // instead.
        if (onCurve && !envelope->SnapToGridY && HitSegment(editor, false, x, y) >= 0) {
            curve.Build(envelope, {.livePoints = true});
            value = curve.Evaluate(v);
        } else {
            value = PixelToY(editor, y, envelope->SnapToGridY);
        }
        EnvelopePoint point(v, value, 0);
        if (envelope->Mode == YEnvelope::ModeBells)
            point.SmoothX1 = 0.5;
        // A segment's shape is stored in its left point, so splitting a segment copies the shape
        // from the left neighbour and both halves keep it. A point inserted at the front has no
        // left neighbour and takes the shape of the first point.
        if (h > 0)
            point.CopyShapeFrom(envelope->GetPoint(h - 1));
        else if (envelope->GetPointCount() > 0)
            point.CopyShapeFrom(envelope->GetPoint(0));
        // The address is kept because the index may no longer be right after Update; the loop
        // below looks the point up again by it. This relies on points keeping their address
        // through Update.
        EnvelopePoint* inserted = &envelope->GetPoint(envelope->InsertPoint(h, point));
        envelope->Update();
        state.drag = EnvelopeDrag::Point;
        state.hitIndex = -1;
        for (int32_t i = 0; i < envelope->GetPointCount(); ++i)
            if (&envelope->GetPoint(i) == inserted)
                state.hitIndex = i;
        if (state.hitIndex < 0)
            return;
        // Stroke thinning: a point within half a pixel of the line through its neighbours goes.
        const int32_t i = state.hitIndex;
        const int32_t count = envelope->GetPointCount();
        // The direction is previousX - x, so it is negative for a stroke to the right, whose
        // earlier points lie on the left. The left neighbour goes if it adds nothing: with pixels
        // (10, 50), (20, 60) and the new point at (30, 70), the line passes row 60 at column 20,
        // the distance is 0 and the middle point is removed. Direction 0, as on a double click,
        // thins nothing.
        if (direction < 0 && i >= 2) {
            const EnvelopePoint& u = envelope->GetPoint(i - 2);
            const EnvelopePoint& e = envelope->GetPoint(i - 1);
            const double divisor = x - Column(u.x);
            if (divisor != 0 &&
                std::fabs((y - Row(u.y)) * (Column(e.x) - Column(u.x)) / divisor + Row(u.y) - Row(e.y)) < 0.5) {
                envelope->RemovePoint(i - 1);
                // The removed point stood before the new one, so the new one moves down by one
                // index. In the mirrored case below the removed point stands after it and the
                // index holds.
                state.hitIndex = i - 1;
            }
        } else if (direction > 0 && i < count - 2) {
            const EnvelopePoint& u = envelope->GetPoint(i + 1);
            const EnvelopePoint& w = envelope->GetPoint(i + 2);
            const double divisor = Column(w.x) - x;
            if (divisor != 0 && std::fabs((Row(w.y) - y) * (Column(u.x) - x) / divisor + y - Row(u.y)) < 0.5)
                envelope->RemovePoint(i + 1);
        }
        // Update ran before the thinning, so a removal made since then has to be counted as a
        // change of its own.
        if (envelope->GetPointCount() != count)
            envelope->BumpChangeCounter();
    }
    editor.Invalidate();
    // Sent after the block above has released its lock, so a listener is not called from inside
    // that exclusive section. The other editing steps keep the same order.
    NotifyDrag(state);
}

// Returns true only if a point was removed; on false, OnDoubleClick goes on to its other actions.
// The envelope keeps at least minimumPoints points, and the hit test uses the mouse size even for
// touch.
bool EnvelopeGraph::DeletePointAt(YGraphEditor& editor, EnvelopePointerState& state, int32_t x, int32_t y)
{
    if (envelope == nullptr || envelope->GetPointCount() <= minimumPoints)
        return false;
    {
        ScopedLock hold(envelope->ExternalLock, Exclusive);
        const int32_t hit = HitPoint(editor, false, x, y);
        if (hit < 0 || !IsDeletable(envelope->GetPoint(hit)))
            return false;
        envelope->RemovePoint(hit);
        envelope->Update();
        // The listener needs a valid index, so it gets the point that moved into the gap, or the
        // new last one: deleting index 4 of 5 points reports 3. After the notification the index
        // returns to -1 so that following moves do not drag that neighbour.
        state.hitIndex = std::min(hit, envelope->GetPointCount() - 1);
        state.drag = EnvelopeDrag::Point;
    }
    NotifyDrag(state);
    state.hitIndex = -1;
    editor.Invalidate();
    return true;
}

// One step of a freehand stroke. Points in the columns swept since the last step are removed, then
// a single point is added at the pointer, so fast moves leave no old points behind. Points that
// have to stay are set to the pointer's height instead.
void EnvelopeGraph::DrawStroke(YGraphEditor& editor, EnvelopePointerState& state, int32_t x, int32_t y,
                               int32_t previousX)
{
    if (envelope == nullptr)
        return;
    bool addPoint = true;
    {
        ScopedLock hold(envelope->ExternalLock, Exclusive);
        const int32_t g = HitPixels(editor, HitSize::Stroke, false);
        auto [lower, upper] = SweptColumns(x, previousX, g, Sweep::Draw);
        if (envelope->SnapToGridX) {
            // With snapping on, the sweep is stretched to the grid positions its ends snap to,
            // since that is where the points stand. The extra pixel on each side makes up for the
            // fraction that Truncated drops.
            lower = Truncated(Column(PixelToX(editor, double(lower), true))) - 1;
            upper = Truncated(Column(PixelToX(editor, double(upper), true))) + 1;
        }
        // Limiting the sweep to the envelope's own columns lets a stroke outside still reach the
        // points at the edge. With columns 0 to 200, a sweep of 241 to 253 becomes 200 to 200. The
        // min and max allow for a mapping that runs from right to left.
        const int64_t first = Rounded(Column(envelope->MinX)), last = Rounded(Column(envelope->MaxX));
        lower = std::clamp(lower, std::min(first, last), std::max(first, last));
        upper = std::clamp(upper, std::min(first, last), std::max(first, last));
        const double pointerY = PixelToY(editor, y, envelope->SnapToGridY);
        // Runs backwards so that removing point i does not shift the indices still to be visited.
        // The erasing and Delete key loops do the same for this reason.
        for (int32_t i = envelope->GetPointCount() - 1; i >= 0; --i) {
            EnvelopePoint& p = envelope->GetPoint(i);
            const int64_t column = Truncated(Column(p.x));
            if (column < lower || column > upper)
                continue;
            if (!IsDeletable(p) || envelope->SnapToGridX) {
                if ((p.Flags & EnvelopePoint::FixedY) == 0)
                    p.y = pointerY;
                // A point that remains in the swept columns stands in for the new one. On a
                // snapped grid, repeated strokes thus change the height of existing points rather
                // than piling up new ones at the same x.
                addPoint = false;
            } else {
                envelope->RemovePoint(i);
            }
        }
        envelope->Update();
        envelope->RemoveCoincidentPoints();
    }
    if (addPoint && envelope->GetPointCount() < maximumPoints) {
        AddPoint(editor, state, x, y, previousX - x, false);
        // AddPoint leaves the new point marked as held. Clearing the index keeps the pointer idle,
        // so the next move goes on with the stroke in OnMove instead of dragging this point.
        state.hitIndex = -1;
    }
    NotifyDrag(state);
    editor.Invalidate();
}

// Height plays no part: points are erased anywhere in the swept columns. The listener is told only
// if something was actually removed, while the repaint happens either way.
void EnvelopeGraph::ErasePoints(YGraphEditor& editor, EnvelopePointerState& state, int32_t x, int32_t previousX)
{
    if (envelope == nullptr)
        return;
    bool deleted = false;
    {
        ScopedLock hold(envelope->ExternalLock, Exclusive);
        const int32_t g = HitPixels(editor, HitSize::Stroke, false);
        const auto [lower, upper] = SweptColumns(x, previousX, g, Sweep::Erase);
        for (int32_t i = envelope->GetPointCount() - 1; i >= 0; --i) {
            const EnvelopePoint& p = envelope->GetPoint(i);
            const int64_t column = Truncated(Column(p.x));
            if (column >= lower && column <= upper && IsDeletable(p)) {
                envelope->RemovePoint(i);
                deleted = true;
            }
        }
        envelope->Update();
    }
    if (deleted)
        NotifyDrag(state);
    editor.Invalidate();
}

// ----- messages ---------------------------------------------------------------------------------

int32_t EnvelopeGraph::OnMessage(YGraphEditor& editor, ControlMessage& message)
{
    // Handlers below use the envelope without testing it again, so this check has to come first. A
    // result of 0 means the message was not used, 1 that it was handled.
    if (envelope == nullptr)
        return 0;
    // Each touch point has a state of its own, with 0 for the mouse, so drags by several fingers
    // do not overwrite each other's held index. A touch point without a state is ignored.
    EnvelopePointerState* state = PointerState(message.touchPoint);
    if (state == nullptr)
        return 0;
    return OnMessageAt(editor, message, *state, message.touchPoint > 0);
}

int32_t EnvelopeGraph::OnMessageAt(YGraphEditor& editor, ControlMessage& message, EnvelopePointerState& state,
                                   bool touch)
{
    // Makes the position relative to the editor's window, which ClientRect and all hit tests
    // expect.
    const YPoint at{message.x - editor.GetWindowOrigin().x, message.y - editor.GetWindowOrigin().y};
    switch (message.type) {
    case MessageLeftDown: return OnLeftDown(editor, message, state, touch, at);
    case MessageRightDown:
        state = EnvelopePointerState{};
        if ((message.keyState & keystate::Ctrl) == 0)
            return 0;
        state.previous = at;
        ErasePoints(editor, state, at.x, at.x);
        return 1;
    case MessageMiddleDown:
        state.previous = at;
        DrawStroke(editor, state, at.x, at.y, at.x);
        return 1;
    case MessageLeftUp: return OnLeftUp(editor, message, state);
    case MessageRightUp:
        // Ctrl with the right button erases, so its release must not open the menu at the end of
        // the stroke.
        if (message.keyState & (keystate::Ctrl | keystate::Shift))
            return 0;
        return OnRightUp(editor, message, touch, at);
    case MessageLeftDoubleClick:
        if (!Inside(at, ClientRect(editor)))
            return 0;
        return OnDoubleClick(editor, state, touch, at);
    case MessagePointerMove: return OnMove(editor, message, state, touch, at);
    case MessageWheel: return OnWheel(editor, message, touch, at);
    case MessageKeyUp: return OnKeyUp(editor, message);
    case MessageFocusLost:
        // A release may never arrive once the focus is gone, so all held drags are dropped here
        // instead of continuing on the next move.
        ResetPointers();
        editor.Invalidate();
        return 0;
    default: return 0;
    }
}

int32_t EnvelopeGraph::OnLeftDown(YGraphEditor& editor, ControlMessage& message, EnvelopePointerState& state,
                                  bool touch, const YPoint& at)
{
    state = EnvelopePointerState{};
    state.previous = at;
    if (!Inside(at, ClientRect(editor)))
        return 0;
    const uint8_t keys = message.keyState;
    // Drawing comes before the hit tests, so with Ctrl held a press on a point starts a stroke and
    // does not grab the point.
    if ((keys & keystate::Ctrl) || envelope->Mode == YEnvelope::ModeDrawing) {
        DrawStroke(editor, state, at.x, at.y, at.x);
        return 1;
    }
    // Selection flags change here, so the whole step holds the lock exclusively.
    ScopedLock hold(envelope->ExternalLock, Exclusive);
    // Targets are tried from the smallest to the largest: point, curvature handle, smoothing bar,
    // segment, and last the selection rectangle. A pinned or locked target does not stop the
    // search; the press falls through to whatever comes next. GetCursorAt follows the same order,
    // so a change here is needed there as well.
    const int32_t point = HitPoint(editor, touch, at.x, at.y);
    if (point >= 0 && !IsPinned(envelope->GetPoint(point))) {
        state.hitIndex = point;
        // Pressing one of several selected points moves them all and keeps the selection. Pressing
        // any other point drags it alone and clears the selection.
        if (IsSelected(envelope->GetPoint(point)) && envelope->CountSelected() > 1) {
            state.drag = EnvelopeDrag::Selection;
        } else {
            state.drag = EnvelopeDrag::Point;
            envelope->DeselectAll();
        }
        return 1;
    }
    const int32_t circle = HitCurvatureHandle(editor, touch, at.x, at.y);
    if (circle >= 0 && !IsLocked(envelope->GetPoint(circle))) {
        state.hitIndex = circle;
        state.drag = EnvelopeDrag::Curvature;
        return 1;
    }
    bool leftSide = false;
    const int32_t bar = HitSmoothingHandle(editor, touch, at.x, at.y, leftSide);
    if (bar >= 0 && !IsLocked(envelope->GetPoint(bar))) {
        state.hitIndex = bar;
        state.drag = leftSide ? EnvelopeDrag::SmoothLeft : EnvelopeDrag::SmoothRight;
        return 1;
    }
    const int32_t segment = HitSegment(editor, touch, at.x, at.y);
    // A segment drag moves both end points, so a lock on either one rules it out.
    if (segment >= 0 && !IsLocked(envelope->GetPoint(segment)) && !IsLocked(envelope->GetPoint(segment + 1))) {
        state.hitIndex = segment;
        state.drag = EnvelopeDrag::Segment;
        return 1;
    }
    // A rectangle holds no point; the 0 only marks the pointer as busy, since -1 would make OnMove
    // treat it as idle.
    state.hitIndex = 0;
    state.drag = EnvelopeDrag::Rectangle;
    // The corners are kept as envelope values rather than pixels, so the first one stays on the
    // same spot of the envelope if the view changes during the drag.
    selectX1 = selectX2 = PixelToX(editor, at.x, false);
    selectY1 = selectY2 = PixelToY(editor, at.y, false);
    if ((keys & keystate::Shift) == 0)
        envelope->DeselectAll();
    editor.Invalidate();
    return 1;
}

int32_t EnvelopeGraph::OnLeftUp(YGraphEditor& editor, ControlMessage& message, EnvelopePointerState& state)
{
    if (state.IsIdle())
        return 0;
    state.hitIndex = -1;
    if (state.drag == EnvelopeDrag::Rectangle) {
        ScopedLock hold(envelope->ExternalLock, Exclusive);
        // Shift is read again on release. If it was let go during the drag, the earlier selection
        // is cleared here and only the points in the rectangle remain.
        if ((message.keyState & keystate::Shift) == 0)
            envelope->DeselectAll();
        // The drag may have gone left or up, so the corners are sorted before the comparison and
        // stored back in that order.
        const double x1 = std::min(selectX1, selectX2), x2 = std::max(selectX1, selectX2);
        const double y1 = std::min(selectY1, selectY2), y2 = std::max(selectY1, selectY2);
        selectX1 = x1;
        selectX2 = x2;
        selectY1 = y1;
        selectY2 = y2;
        for (int32_t i = 0; i < envelope->GetPointCount(); ++i) {
            EnvelopePoint& p = envelope->GetPoint(i);
            // Edges count as inside. A point at 0.1 + 0.2, which is slightly more than 0.3 in
            // binary, is still taken by a rectangle that ends at 0.3.
            if (x1 <= p.x + Tolerance && p.x <= x2 + Tolerance && y1 <= p.y + Tolerance && p.y <= y2 + Tolerance)
                p.Flags |= EnvelopePoint::Selected;
        }
    }
    editor.Invalidate();
    return 1;
}

// Chooses the points the menu will act on. A point that is part of a multiple selection brings the
// whole selection, a handle or bar its own point, and a segment both ends, so segment 2 gives 2
// and 3. With no hit, or in drawing mode, it is the selection or else all points. Insertion is
// offered except directly over a point.
int32_t EnvelopeGraph::OnRightUp(YGraphEditor& editor, ControlMessage&, bool touch, const YPoint& at)
{
    std::vector<int32_t> targets;
    bool offerInsert = true;
    bool found = false;
    if (envelope->Mode != YEnvelope::ModeDrawing) {
        const int32_t point = HitPoint(editor, touch, at.x, at.y);
        bool leftSide = false;
        if (point >= 0) {
            found = true;
            offerInsert = false;
            if (IsSelected(envelope->GetPoint(point)) && envelope->CountSelected() > 1)
                CollectTargets(targets);
            else
                targets.push_back(point);
        } else if (const int32_t circle = HitCurvatureHandle(editor, touch, at.x, at.y); circle >= 0) {
            found = true;
            targets.push_back(circle);
        } else if (const int32_t bar = HitSmoothingHandle(editor, touch, at.x, at.y, leftSide); bar >= 0) {
            found = true;
            targets.push_back(bar);
        } else if (const int32_t segment = HitSegment(editor, touch, at.x, at.y); segment >= 0) {
            found = true;
            targets.push_back(segment);
            targets.push_back(segment + 1);
        }
    }
    if (!found)
        CollectTargets(targets);
    ShowMenu(editor, at, targets, offerInsert);
    return 1;
}

// Tries in turn to delete a point, straighten a curvature handle and reset a smoothing bar, and
// inserts a point if none of these applies. Locked handles and bars are passed over, so a double
// click on them can end in an insertion.
int32_t EnvelopeGraph::OnDoubleClick(YGraphEditor& editor, EnvelopePointerState& state, bool touch, const YPoint& at)
{
    if (DeletePointAt(editor, state, at.x, at.y)) {
        NotifyChanged();
        return 1;
    }
    // Stays at -1 unless a handle or bar is reset; that is how the code after the lock tells a
    // reset from an insertion.
    int32_t changed = -1;
    {
        ScopedLock hold(envelope->ExternalLock, Exclusive);
        const int32_t circle = HitCurvatureHandle(editor, touch, at.x, at.y);
        bool leftSide = false;
        if (circle >= 0 && !IsLocked(envelope->GetPoint(circle))) {
            EnvelopePoint& p = envelope->GetPoint(circle);
            p.cx = 0;
            p.c = 0;
            changed = circle;
        } else if (const int32_t bar = HitSmoothingHandle(editor, touch, at.x, at.y, leftSide);
                   bar >= 0 && !IsLocked(envelope->GetPoint(bar))) {
            EnvelopePoint& p = envelope->GetPoint(bar);
            p.SmoothX1 = 0;
            p.SmoothX2 = 0;
            changed = bar;
        } else {
            envelope->DeselectAll();
        }
    }
    if (changed >= 0) {
        editor.Invalidate();
        NotifyPointChanged(changed);
        return 1;
    }
    // Direction 0 turns the stroke thinning off, so an insertion removes no neighbours. The new
    // point stays held, and moving on with the button still down drags it.
    AddPoint(editor, state, at.x, at.y, 0, true);
    return 1;
}

int32_t EnvelopeGraph::OnWheel(YGraphEditor& editor, ControlMessage& message, bool touch, const YPoint& at)
{
    if ((message.keyState & (keystate::Ctrl | keystate::Alt | keystate::Shift)) ||
        envelope->Mode == YEnvelope::ModeDrawing)
        return 0;
    bool leftSide = false;
    const int32_t hit = HitSmoothingHandle(editor, touch, at.x, at.y, leftSide);
    if (hit < 0)
        return 0;
    int32_t selected = 0;
    {
        ScopedLock hold(envelope->ExternalLock, Exclusive);
        selected = envelope->CountSelected();
        // The whole selection follows the wheel only if the bar under the pointer belongs to a
        // selected point. Otherwise just that bar changes, whatever else is selected.
        const bool all = selected > 0 && IsSelected(envelope->GetPoint(hit));
        const int32_t delta = message.wheelDelta;
        // A full wheel notch is 120. A delta of 240 gives 2 steps and 150 gives 1, the rest being
        // dropped. Smaller deltas, as from a high resolution wheel, still count as one step in
        // their direction instead of being lost: 30 gives 1 and -30 gives -1.
        const int32_t steps = std::abs(int64_t(delta)) > 119 ? delta / 120 : (delta > 0) - (delta < 0);
        for (int32_t i = 0; i < envelope->GetPointCount(); ++i) {
            EnvelopePoint& p = envelope->GetPoint(i);
            if (all ? !IsSelected(p) : i != hit)
                continue;
            p.SmoothX1 = std::clamp(p.SmoothX1 + steps * WheelStep, 0.0, 1.0);
            p.SmoothX2 = (p.Flags & EnvelopePoint::LockSides) ? p.SmoothX1
                                                              : std::clamp(p.SmoothX2 + steps * WheelStep, 0.0, 1.0);
        }
    }
    // With two or more points selected several may have changed, so -1 is passed instead of a
    // single index.
    NotifyPointChanged(selected < 2 ? hit : -1);
    editor.Invalidate();
    return 1;
}

int32_t EnvelopeGraph::OnKeyUp(YGraphEditor& editor, ControlMessage& message)
{
    if (message.key == KeyA && (message.keyState & keystate::Ctrl)) {
        {
            ScopedLock hold(envelope->ExternalLock, Exclusive);
            envelope->SelectAll();
        }
        editor.Invalidate();
        return 1;
    }
    if (message.key != KeyDelete || envelope->CountSelected() == 0)
        return 0;
    {
        ScopedLock hold(envelope->ExternalLock, Exclusive);
        // The count is read again on each pass, so deletion stops at the minimum and points with
        // lower indices survive. With 5 deletable points all selected and a minimum of 2, points
        // 4, 3 and 2 go while 0 and 1 stay.
        for (int32_t i = envelope->GetPointCount() - 1; i >= 0 && envelope->GetPointCount() > minimumPoints; --i) {
            const EnvelopePoint& p = envelope->GetPoint(i);
            if (IsSelected(p) && IsDeletable(p))
                envelope->RemovePoint(i);
        }
        envelope->Update();
    }
    NotifyChanged();
    editor.Invalidate();
    return 1;
}

int32_t EnvelopeGraph::OnMove(YGraphEditor& editor, ControlMessage& message, EnvelopePointerState& state, bool touch,
                              const YPoint& at)
{
    const uint8_t keys = message.keyState;
    // The mouse still holds something but neither button is down, so the release was missed. The
    // position is tracked without moving anything. Touch is exempt from this button test.
    if (!touch && !state.IsIdle() && (keys & (keystate::LeftButton | keystate::RightButton)) == 0) {
        state.previous = at;
        return 1;
    }
    // Hover repaint.
    constexpr uint8_t Readouts = YGraphEditor::ReadoutMouse | YGraphEditor::CrosshairX | YGraphEditor::CrosshairY;
    if (touch || !pointers[0].IsIdle() ||
        (keys & (keystate::LeftButton | keystate::MiddleButton | keystate::RightButton)) ||
        (editor.overlayFlags & Readouts)) {
        editor.Invalidate();
    } else {
        // If this is the only visible graph, a plain hover needs a repaint only when a point is
        // under the pointer now or was before. With other visible graphs, each move repaints, as
        // this graph cannot judge what they highlight.
        bool only = Test(GraphVisible);
        for (int32_t i = 0; i < editor.GetGraphCount(); ++i)
            if (editor.GetGraph(i) != this && editor.GetGraph(i)->Test(GraphVisible))
                only = false;
        if (only) {
            const int32_t before = hoveredPoint;
            hoveredPoint = HitPoint(editor, false, at.x, at.y);
            if (before != -1 || hoveredPoint != -1)
                editor.Invalidate();
        } else {
            editor.Invalidate();
        }
    }
    // No held target means either a stroke or a plain hover, and the buttons decide which. Strokes
    // pass on the last position so that consecutive sweeps join without gaps. A hover returns 0
    // and leaves the stored position as it was.
    if (state.IsIdle()) {
        const int32_t previousX = state.previous.x;
        if (keys & keystate::MiddleButton) {
            DrawStroke(editor, state, at.x, at.y, previousX);
        } else if (keys & keystate::LeftButton) {
            if ((keys & keystate::Ctrl) == 0 && envelope->Mode != YEnvelope::ModeDrawing)
                return 0;
            DrawStroke(editor, state, at.x, at.y, previousX);
        } else if ((keys & keystate::RightButton) && (keys & keystate::Ctrl)) {
            ErasePoints(editor, state, at.x, previousX);
        } else {
            return 0;
        }
        state.previous = at;
        return 1;
    }
    // Cleared on every move and set again by the drag methods while a modifier is down, so a drag
    // can switch between normal and fine at any moment. GetCursorAt reads the flag to pick the
    // cursor.
    state.fine = false;
    switch (state.drag) {
    case EnvelopeDrag::Rectangle:
        selectX2 = PixelToX(editor, at.x, false);
        selectY2 = PixelToY(editor, at.y, false);
        break;
    case EnvelopeDrag::Curvature: DragCurvature(editor, state, at, keys); break;
    case EnvelopeDrag::Segment: DragSegment(editor, state, at, keys); break;
    case EnvelopeDrag::SmoothLeft:
    case EnvelopeDrag::SmoothRight: DragSmoothing(editor, state, at); break;
    case EnvelopeDrag::Point:
    case EnvelopeDrag::Selection: DragPoints(editor, state, at, keys); break;
    }
    editor.Invalidate();
    if (state.fine && (at.x != state.previous.x || at.y != state.previous.y))
        state.previous = editor.SetMousePos(state.previous, at, touch);
    else
        state.previous = at;
    return 1;
}

void EnvelopeGraph::DragCurvature(YGraphEditor& editor, EnvelopePointerState& state, const YPoint& at, uint8_t keys)
{
    const int32_t i = state.hitIndex;
    {
        ScopedLock hold(envelope->ExternalLock, Exclusive);
        // Points may have been removed since the press, so the index is checked again under the
        // lock. The other drag methods do likewise.
        if (i + 1 >= envelope->GetPointCount())
            return;
        EnvelopePoint& p = envelope->GetPoint(i);
        const EnvelopePoint& q = envelope->GetPoint(i + 1);
        const uint8_t bits = GetCurvatureBits(p.Type);
        const double dx = state.previous.x - at.x, dy = state.previous.y - at.y;
        const double s = q.y > p.y ? -1 : 1;
        if (keys & (keystate::Ctrl | keystate::Shift)) {
            state.fine = true;
            if (bits & CurvatureX)
                p.cx += dx * RelativeStep * FineFactor;
            if (bits & CurvatureC)
                p.c += s * dy * RelativeStep * FineFactor;
        } else if (bits & CurvatureRelative) {
            if (bits & CurvatureX)
                p.cx += dx * RelativeStep;
            if (bits & CurvatureC)
                p.c += s * dy * RelativeStep;
        } else {
            // Maps the pointer's place between the two end points to -1..1. With p.x = 2, q.x = 6
            // and the pointer at 5, cx becomes 0.5; halfway gives 0. Where both ends share a
            // coordinate there is nothing to divide by, and the old value stays.
            const double mx = PixelToX(editor, at.x, false), my = PixelToY(editor, at.y, false);
            if ((bits & CurvatureX) && !(mx == p.x && p.x == q.x) && q.x != p.x)
                p.cx = 2 * (mx - p.x) / (q.x - p.x) - 1;
            if ((bits & CurvatureC) && !(my == p.y && p.y == q.y) && q.y != p.y)
                p.c = 2 * (my - p.y) / (q.y - p.y) - 1;
        }
        p.cx = std::clamp(p.cx, -1.0, 1.0);
        p.c = std::clamp(p.c, -1.0, 1.0);
        // Runs after the clamp, so the other selected points receive the finished values and not
        // the change. They end up equal to p even if they differed before.
        CopyToSelected(*envelope, i, [&p](EnvelopePoint& other) {
            other.cx = p.cx;
            other.c = p.c;
        });
        envelope->BumpChangeCounter();
    }
    NotifyDrag(state);
}

void EnvelopeGraph::DragSegment(YGraphEditor& editor, EnvelopePointerState& state, const YPoint& at, uint8_t keys)
{
    const int32_t i = state.hitIndex;
    {
        ScopedLock hold(envelope->ExternalLock, Exclusive);
        if (i + 1 >= envelope->GetPointCount())
            return;
        double u;
        if (keys & keystate::Ctrl) {
            state.fine = true;
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            GetVisibleRect(editor, x0, y0, x1, y1);
            u = (state.previous.y - at.y) * FineMoveStep * (y1 - y0);
        } else {
            curve.Build(envelope, {.livePoints = true});
            // The offset is the distance from the curve to the pointer, which carries the curve to
            // the pointer: at 0.4 with the pointer at 0.55, both ends rise by 0.15. It is measured
            // afresh on each move, so errors do not add up.
            u = PixelToY(editor, at.y, envelope->SnapToGridY) -
                curve.Evaluate(PixelToX(editor, at.x, envelope->SnapToGridX));
        }
        for (int32_t k : {i, i + 1}) {
            EnvelopePoint& p = envelope->GetPoint(k);
            // A fixed or locked end stays while the other still moves, which tilts the segment.
            if ((p.Flags & (EnvelopePoint::FixedY | EnvelopePoint::Locked)) == 0)
                p.y += u;
        }
        envelope->Validate();
        envelope->BumpChangeCounter();
    }
    NotifyDrag(state);
}

void EnvelopeGraph::DragSmoothing(YGraphEditor& editor, EnvelopePointerState& state, const YPoint& at)
{
    const int32_t i = state.hitIndex;
    {
        ScopedLock hold(envelope->ExternalLock, Exclusive);
        if (i >= envelope->GetPointCount() || envelope->GetPointCount() < 2)
            return;
        EnvelopePoint& p = envelope->GetPoint(i);
        double left = 0, right = 0;
        envelope->GetSmoothingRange(i, left, right);
        const double end = state.drag == EnvelopeDrag::SmoothLeft ? left : right;
        const double span = end - p.x;
        // Position of the pointer between the point and the end of its range: with p.x = 2, end =
        // 6 and the pointer at 3, f is 0.25. This holds for both sides, since the span is negative
        // on the left. Dragging past the point to its other side gives a negative value, which is
        // cut to 0.
        double f = span != 0 ? (PixelToX(editor, at.x, false) - p.x) / span : 0;
        // NaN is turned into 0 first, because std::clamp would let it through into the envelope.
        f = std::clamp(f == f ? f : 0.0, 0.0, 1.0);
        if (state.drag == EnvelopeDrag::SmoothLeft || (p.Flags & EnvelopePoint::LockSides))
            p.SmoothX1 = f;
        if (state.drag == EnvelopeDrag::SmoothRight || (p.Flags & EnvelopePoint::LockSides))
            p.SmoothX2 = f;
        CopyToSelected(*envelope, i, [&p](EnvelopePoint& other) {
            other.SmoothX1 = p.SmoothX1;
            other.SmoothX2 = p.SmoothX2;
        });
        envelope->BumpChangeCounter();
    }
    NotifyDrag(state);
}

void EnvelopeGraph::DragPoints(YGraphEditor& editor, EnvelopePointerState& state, const YPoint& at, uint8_t keys)
{
    {
        ScopedLock hold(envelope->ExternalLock, Exclusive);
        if (state.hitIndex >= envelope->GetPointCount())
            return;
        // A pointer and not an index, as Validate may change the order; the index is looked up
        // again at the end.
        EnvelopePoint* anchor = &envelope->GetPoint(state.hitIndex);
        if (IsPinned(*anchor))
            return;
        const bool selection = state.drag == EnvelopeDrag::Selection;
        // Decides for one axis whether a point takes part: locked points and those fixed on that
        // axis stay, and outside a selection drag only the anchor moves.
        auto moves = [&](const EnvelopePoint& p, uint8_t fixed) {
            if (p.Flags & (fixed | EnvelopePoint::Locked))
                return false;
            return selection ? IsSelected(p) : &p == anchor;
        };
        auto shift = [&](double dx, double dy) {
            for (int32_t k = 0; k < envelope->GetPointCount(); ++k) {
                EnvelopePoint& p = envelope->GetPoint(k);
                if (dx != 0 && moves(p, EnvelopePoint::FixedX))
                    p.x += dx;
                if (dy != 0 && moves(p, EnvelopePoint::FixedY))
                    p.y += dy;
            }
        };
        const bool fixedX = (anchor->Flags & EnvelopePoint::FixedX) != 0;
        const bool fixedY = (anchor->Flags & EnvelopePoint::FixedY) != 0;
        if (keys & (keystate::Ctrl | keystate::Shift)) {
            state.fine = true;
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            GetVisibleRect(editor, x0, y0, x1, y1);
            double dx = 0, dy = 0;
            if (!fixedX)
                dx = Reduced(anchor->x, (x1 - x0) * (at.x - state.previous.x) * FineMoveStep, envelope->MinX,
                             envelope->MaxX);
            if (!fixedY)
                dy = Reduced(anchor->y, (y1 - y0) * (state.previous.y - at.y) * FineMoveStep, envelope->MinY,
                             envelope->MaxY);
            shift(dx, dy);
        } else {
            // Alt turns snapping on for this drag even if the envelope has it off.
            const bool snapX = (keys & keystate::Alt) || envelope->SnapToGridX;
            const bool snapY = (keys & keystate::Alt) || envelope->SnapToGridY;
            if (selection) {
                double dx = 0, dy = 0;
                // The anchor goes to the pointer and the others follow by the same distance.
                // Snapping therefore lines up the anchor alone, while the other points keep their
                // offsets from it.
                if (!fixedX)
                    dx = Reduced(anchor->x, PixelToX(editor, at.x, snapX) - anchor->x, envelope->MinX, envelope->MaxX);
                if (!fixedY)
                    dy = Reduced(anchor->y, PixelToY(editor, at.y, snapY) - anchor->y, envelope->MinY, envelope->MaxY);
                shift(dx, dy);
            } else {
                if (!fixedX)
                    anchor->x = PixelToX(editor, at.x, snapX);
                if (!fixedY)
                    anchor->y = PixelToY(editor, at.y, snapY);
            }
        }
        // Single points are placed without a limit check and a shift can carry selected points
        // past others, so Validate has to run before the change is counted and the anchor's index
        // is looked up.
        envelope->Validate();
        envelope->BumpChangeCounter();
        state.hitIndex = -1;
        for (int32_t k = 0; k < envelope->GetPointCount(); ++k)
            if (&envelope->GetPoint(k) == anchor)
                state.hitIndex = k;
    }
    // An anchor that is no longer in the envelope leaves the index at -1, so nothing is reported
    // and the drag is over.
    if (state.hitIndex >= 0)
        NotifyDrag(state);
}

StdCursor EnvelopeGraph::GetCursorAt(YGraphEditor& editor, const YPoint& point, StyleCursor*&)
{
    if (envelope == nullptr)
        return StdCursor::Unset;
    const EnvelopePointerState& mouse = pointers[0];
    // A drag in progress keeps its cursor wherever the pointer goes; hit tests and modifier keys
    // matter only while the mouse holds nothing.
    if (!mouse.IsIdle()) {
        if (mouse.fine)
            return StdCursor::Hollow;
        switch (mouse.drag) {
        case EnvelopeDrag::Rectangle: return StdCursor::Arrow;
        case EnvelopeDrag::Point:
        case EnvelopeDrag::Selection: return StdCursor::Move;
        case EnvelopeDrag::Curvature: return StdCursor::Link;
        case EnvelopeDrag::Segment: return StdCursor::ArrowUpDown;
        case EnvelopeDrag::SmoothLeft:
        case EnvelopeDrag::SmoothRight: return StdCursor::ArrowLeftRight;
        }
    }
    const uint8_t keys = GetKeyModifiers(editor);
    if (keys & keystate::Alt)
        return StdCursor::Unset;
    if (envelope->Mode == YEnvelope::ModeDrawing)
        return StdCursor::Pen;
    // Held across all the tests because the indices they return are used afterwards; without it, a
    // point could be removed between the hit test and the flag check.
    ScopedLock hold(envelope->ExternalLock, Shared);
    const int32_t hit = HitPoint(editor, false, point.x, point.y);
    if (hit >= 0 && !IsPinned(envelope->GetPoint(hit)))
        return StdCursor::Move;
    const int32_t circle = HitCurvatureHandle(editor, false, point.x, point.y);
    if (circle >= 0 && !IsLocked(envelope->GetPoint(circle)))
        return StdCursor::Link;
    bool leftSide = false;
    const int32_t bar = HitSmoothingHandle(editor, false, point.x, point.y, leftSide);
    if (bar >= 0 && !IsLocked(envelope->GetPoint(bar)))
        return StdCursor::ArrowLeftRight;
    const int32_t segment = HitSegment(editor, false, point.x, point.y);
    if (segment >= 0 && !IsLocked(envelope->GetPoint(segment)) && !IsLocked(envelope->GetPoint(segment + 1)))
        return StdCursor::ArrowUpDown;
    // Over empty space Ctrl shows the pen, since a press there would start a stroke rather than a
    // selection rectangle.
    return (keys & keystate::Ctrl) ? StdCursor::Pen : StdCursor::Arrow;
}
