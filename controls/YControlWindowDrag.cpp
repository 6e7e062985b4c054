// Moving and resizing a top-level window by the mouse: the press on its border or in its drag
// area, the move that follows the mouse, the border drag that proposes a rectangle (at once on a
// window system that resizes live, else through an inverted frame) and its end. The arithmetic is
// WindowGeometry's; everything native goes through the window system.

#include <algorithm>

#include "controls/ControlInternals.h"
#include "controls/WindowGeometry.h"
#include "controls/YControl.h"
#include "gui/WindowSystem.h"

namespace {

using controlinternals::ClearCaptureUpward;
using controlinternals::ReleaseCapture;
using controlinternals::WindowSystem;

// Gives the window the drag rectangle (after the window's own adjustment).
void ApplyDragRect(YControl& w)
{
    // In a border drag dragRect holds a position in x0 and y0 but a width and height in x1 and y1,
    // not a second corner. The window may change the copy, and the proposal is passed along for
    // comparison.
    YRect proposed = w.GetControlWindow()->GetDragRect();
    YRect adjusted = proposed;
    w.AdjustDragRect(adjusted, proposed);
    YPoint size{std::max(adjusted.x1, 1), std::max(adjusted.y1, 1)};
    // A hosted window takes only the size; its position is left as it is.
    if (w.TestFlag(ControlFlag::Hosted)) {
        w.SetSize(size.x, size.y);
        return;
    }
    // Compared only after SyncNativeWindow, which may itself change the size when it fits or
    // rounds it, so the handlers hear of the final size and a pure move causes no refresh.
    YPoint old = w.GetSize();
    w.SetPosition(YPoint{adjusted.x0, adjusted.y0});
    w.StoreSize(size);
    if (YWindowSystem* system = WindowSystem())
        system->SetWindowRect(&w, RectOf(w.GetPosition(), w.GetSize()));
    w.SyncNativeWindow();
    if (w.GetSize() != old) {
        w.OnSizeChanged(old, w.GetSize());
        w.Refresh();
    }
}

// Whether the window follows a border drag at once (else a frame shows the rectangle).
bool LiveResizing()
{
    // Bit 2 of the capabilities says that the window system resizes live. Without a window system
    // the answer is no.
    YWindowSystem* system = WindowSystem();
    return system != nullptr && (system->GetCapabilities() & 2) != 0;
}

// Draws or erases (the frame inverts) the drag frame at the drag rectangle.
void InvertDragFrame(YControl& w)
{
    // Inverting the same rectangle twice restores the pixels, so a frame can be erased only while
    // dragRect still holds the values it was drawn with.
    const YRect rect = w.GetControlWindow()->GetDragRect();
    if (YWindowSystem* system = WindowSystem())
        system->DrawDragFrame(&w, rect.x0, rect.y0, rect.x1, rect.y1);
}

}  // namespace

// Answers 1 when the press started a drag and 0 when it is left to others. The border is tried
// before the move, so a press on an edge resizes even in a window that can be moved from anywhere.
int32_t YControl::HandleWindowMessage(ControlMessage& message)
{
    if (message.type != MessageLeftDown || !IsWindow())
        return 0;
    YPoint point{message.x, message.y};
    if (!IsCollapsed() && IsResizable(false)) {
        uint8_t edges = HitTestWindowBorder(point);
        if (edges != 0) {
            BeginWindowDrag(point, edges);
            return 1;
        }
    }
    if (!Flags.Test(ControlFlag::MovableByMouse) || Flags.Test(ControlFlag::Hosted))
        return 0;
    if (Flags.Test(ControlFlag::MoveFromDragAreaOnly)) {
        // The style decides what counts as the drag area; without a style no point does, and the
        // window does not move.
        YStyles* style = GetScaledStyle();
        if (style == nullptr || !style->IsInCaption(this, point))
            return 0;
    }
    ClearCaptureUpward(*this);
    StartWindowMove(point);
    return 1;
}

// Gives the bits of the edges under the point, or 0 for none. The border width is scaled by the
// style when there is one.
uint8_t YControl::HitTestWindowBorder(const YPoint& point)
{
    if (IsCollapsed() || !IsResizable(false) || IsMaximized())
        return 0;
    YStyles* style = GetScaledStyle();
    int32_t border = GetResizeBorderWidth();
    if (style != nullptr)
        border = style->ScaleX(border);
    BorderHitInput input{point,
                         Size,
                         border,
                         Flags.Test(ControlFlag::ResizableX),
                         Flags.Test(ControlFlag::ResizableY),
                         Flags.Test(ControlFlag::Hosted)};
    uint8_t edges = BorderEdgesAt(input);
    // A child lying over the border wins, so its press is not taken for a resize.
    if (edges != 0 && FindChildAt(point, true) != nullptr)
        return 0;
    return edges;
}

void YControl::StartWindowMove(const YPoint& point)
{
    YWindowSystem* system = WindowSystem();
    if (!IsWindow() || IsMaximized())
        return;
    // The native window may have been moved by other means, so Position is read back from it
    // before the drag measures from it.
    if (HasNativeWindow() && system != nullptr) {
        YRect rect = system->GetWindowRect(this);
        if (!rect.IsEmpty())
            Position = YPoint{rect.x0, rect.y0};
    }
    // During a move dragRect.x0 and y0 hold the press point instead of a rectangle. With
    // Position.x 100, a press at 10 and the pointer at 25, UpdateWindowDrag asks for 115.
    controlWindow->dragRect.x0 = point.x;
    controlWindow->dragRect.y0 = point.y;
    Flags.Set(ControlFlag::MoveActive, true);
    Flags.Set(ControlFlag::WindowDragging, true);
    SetCaptureChain();
}

void YControl::BeginWindowDrag(const YPoint& point, uint8_t edges)
{
    if (!IsWindow())
        return;
    ClearCaptureUpward(*this);
    if (HoverChild != nullptr)
        HoverChild->MouseLeave();
    YPoint size = GetEffectiveSize();
    // The distance from the pointer to the far edge is kept so that the edge does not jump to the
    // pointer: a press at 296 in a window 300 wide gives 4. An axis without a dragged edge gets 0.
    controlWindow->dragOffset.x = (edges & (DragEdgeLeft | DragEdgeRight)) != 0 ? size.x - point.x : 0;
    controlWindow->dragOffset.y = (edges & (DragEdgeTop | DragEdgeBottom)) != 0 ? size.y - point.y : 0;
    YControl* window = Window;
    YWindowSystem* system = WindowSystem();
    bool native = window != nullptr && window->HasNativeWindow() && system != nullptr;
    // A maximized window leaves before sizingEdges is set, so later mouse moves find no drag to
    // carry on.
    if (native && system->IsWindowMaximized(window))
        return;
    if (native) {
        YRect rect = system->GetWindowRect(window);
        if (!rect.IsEmpty())
            Position = YPoint{rect.x0, rect.y0};
    }
    // Must be set before ComputeDragRect, which reads the edges from here.
    controlWindow->sizingEdges = edges;
    ComputeDragRect(point);
    Flags.Set(ControlFlag::WindowDragging, true);
    SetCaptureChain();
}

// Works out position and length for each axis separately from the pointer, the dragged edges and
// the size limits, and stores the result in dragRect without touching the window.
void YControl::ComputeDragRect(const YPoint& point)
{
    YPoint size = GetEffectiveSize();
    YPoint maximum = GetMaximumSize();
    const uint8_t edges = controlWindow->sizingEdges;
    // The drag along one axis, given the bits of its near and far edges.
    auto along = [&](LayoutAxis axis, uint8_t nearEdge, uint8_t farEdge) {
        return ComputeDragAxis(DragAxisInput{AxisOf(Position, axis), AxisOf(size, axis), AxisOf(point, axis),
                                             AxisOf(controlWindow->dragOffset, axis), (edges & nearEdge) != 0,
                                             (edges & farEdge) != 0, AxisOf(MinimalSize, axis), AxisOf(maximum, axis),
                                             IsResizable(axis)});
    };
    const DragAxis horizontal = along(LayoutAxis::X, DragEdgeLeft, DragEdgeRight);
    const DragAxis vertical = along(LayoutAxis::Y, DragEdgeTop, DragEdgeBottom);
    controlWindow->dragRect = YRect{horizontal.position, vertical.position, horizontal.length, vertical.length};
}

void YControl::UpdateWindowDrag(const YPoint& point)
{
    YWindowSystem* system = WindowSystem();
    // Tested first, because in a move dragRect means the press point and must not be recomputed.
    if (Flags.Test(ControlFlag::MoveActive)) {
        if (system != nullptr)
            system->MoveWindow(this, YPoint{Position.x + point.x - controlWindow->dragRect.x0,
                                            Position.y + point.y - controlWindow->dragRect.y0});
        return;
    }
    if (controlWindow->sizingEdges == 0)
        return;
    if (LiveResizing()) {
        ComputeDragRect(point);
        ApplyDragRect(*this);
        return;
    }
    InvertDragFrame(*this);
    ComputeDragRect(point);
    InvertDragFrame(*this);
}

// Ends either kind of drag. With releasedElsewhere the point is not used and the last computed
// rectangle stands.
void YControl::FinishWindowDrag(const YPoint& point, bool releasedElsewhere)
{
    if (Flags.Test(ControlFlag::MoveActive)) {
        Flags.Set(ControlFlag::MoveActive, false);
        Flags.Set(ControlFlag::WindowDragging, false);
        ClearCaptureUpward(*this);
        return;
    }
    if (controlWindow->sizingEdges == 0)
        return;
    if (!LiveResizing())
        InvertDragFrame(*this);
    if (!releasedElsewhere)
        ComputeDragRect(point);
    ApplyDragRect(*this);
    Refresh();
    SyncNativeWindowSize();
    if (HasNativeWindow())
        UpdateWindow();
    // Cleared only now, because ComputeDragRect above still needs the edges.
    controlWindow->sizingEdges = 0;
    Flags.Set(ControlFlag::WindowDragging, false);
    ReleaseCapture(*this);
}
