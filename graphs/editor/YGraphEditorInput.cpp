// YGraphEditor's mouse and keyboard: Alt rubber-band zoom, Alt + Ctrl pan, Alt double clicks,
// the wheel (zoom, or scroll with Shift or Ctrl), the arrow keys; everything else inside the plot
// goes to the sources.

#include <cmath>
#include <cstdlib>

#include "graphs/editor/YGraphEditor.h"
#include "gui/VirtualKeys.h"

namespace {

// The smallest width and height, as axis fractions, that a dragged rectangle must have to zoom.
constexpr double Tolerance = 1e-10;
constexpr int32_t KeyLeft = 37, KeyUp = 38, KeyRight = 39, KeyDown = 40;
constexpr uint8_t AxisX = 1, AxisY = 2;

bool Inside(const YPoint& p, const YRect& r)
{
    // Both edges belong to the rectangle; an inverted one contains no point.
    return p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1;
}

// Alt held without Ctrl and Shift.
bool AltOnly(uint8_t keys)
{
    // The mask drops the other bits, so a held mouse button does not matter.
    return (keys & (keystate::Alt | keystate::Ctrl | keystate::Shift)) == keystate::Alt;
}

// Stores the zoomer's window without notification, updating only on a change.
void SetZoomerWindow(YZoomer& zoomer, double position, double size)
{
    if (zoomer.size.Get() == size && zoomer.position.Get() == position)
        return;
    zoomer.size.Set(size);
    zoomer.position.Set(position);
    // Silent, because the callers set both zoomers first and then fire OnZoomChanged once for the
    // two.
    zoomer.Update(ChangeNotification::Off);
}

}  // namespace

void YGraphEditor::ZoomInAt(const YPoint& point, uint8_t axes)
{
    ZoomAt(point, axes, true);
}

void YGraphEditor::ZoomOutAt(const YPoint& point, uint8_t axes)
{
    ZoomAt(point, axes, false);
}

void YGraphEditor::ZoomAt(const YPoint& point, uint8_t axes, bool in)
{
    // Both fractions are taken before a zoomer moves, so they belong to the same view.
    const double fx = FractionX(point.x), fy = FractionY(point.y);
    auto zoom = [in](YZoomer& zoomer, double at, ZoomForce force) {
        if (in)
            zoomer.ZoomIn(at, ChangeNotification::Off, force);
        else
            zoomer.ZoomOut(at, ChangeNotification::Off, force);
    };
    // Over the left margin only the vertical axis zooms, and below the plot only the horizontal
    // one, whatever axes and zoomFlags say. The left test comes first, so the bottom left corner
    // counts as left.
    if (point.x < plotRect.x0) {
        zoom(*zoomerY, 1 - fy, ZoomForce::On);
    } else if (point.y > plotRect.y1) {
        zoom(*zoomerX, fx, ZoomForce::On);
    } else {
        if ((axes & AxisX) && (zoomFlags & ZoomX))
            zoom(*zoomerX, fx, ZoomForce::Off);
        if ((axes & AxisY) && (zoomFlags & ZoomY))
            zoom(*zoomerY, 1 - fy, ZoomForce::Off);
    }
    ControlEventArgs args;
    args.sender = this;
    OnZoomChanged.ExecuteImmediately(args);
}

int32_t YGraphEditor::OnZoomMessage(ControlMessage& message, const YPoint& local)
{
    const uint8_t keys = message.keyState;
    const bool inPlot = Inside(local, plotRect);
    switch (message.type) {
    case MessageLeftDown:
        if ((keys & keystate::Alt) == 0 || (keys & keystate::Shift) != 0 || !inPlot)
            return 0;
        // The drag is kept in axis fractions, not pixels, and starts as an empty rectangle.
        dragFromX = dragToX = FractionX(local.x);
        dragFromY = dragToY = FractionY(local.y);
        zoomFlags |= (keys & keystate::Ctrl) ? DraggingPan : DraggingZoomRect;
        Invalidate();
        return 1;
    case MessageLeftUp: {
        Invalidate();
        zoomFlags &= uint8_t(~DraggingPan);
        // The end of a pan is not reported as handled, so the sources still get this button
        // release.
        if ((zoomFlags & DraggingZoomRect) == 0)
            return 0;
        zoomFlags &= uint8_t(~DraggingZoomRect);
        const double x0 = std::min(dragFromX, dragToX), x1 = std::max(dragFromX, dragToX);
        const double y0 = std::min(dragFromY, dragToY), y1 = std::max(dragFromY, dragToY);
        dragFromX = x0;
        dragToX = x1;
        dragFromY = y0;
        dragToY = y1;
        // A click without a drag, or a drag along one axis only, is used up but zooms nothing. The
        // negated form also catches NaN, for which >= is false.
        if (!(x1 - x0 >= Tolerance) || !(y1 - y0 >= Tolerance))
            return 1;
        if (zoomFlags & ZoomX)
            SetZoomerWindow(*zoomerX, x0, x1 - x0);
        // The zoomer counts from the top: a rectangle from 0.5 to 0.9 becomes position 0.1 and
        // size 0.4.
        if (zoomFlags & ZoomY)
            SetZoomerWindow(*zoomerY, 1 - y1, y1 - y0);
        ControlEventArgs args;
        args.sender = this;
        OnZoomChanged.ExecuteImmediately(args);
        return 1;
    }
    case MessageLeftDoubleClick:
    case MessageRightDoubleClick:
        if (!AltOnly(keys) || !inPlot)
            return 0;
        ZoomAt(local, AxisX | AxisY, message.type == MessageRightDoubleClick);
        return 1;
    case MessagePointerMove: break;
    default: return 0;
    }
    if (overlayFlags & (ReadoutMouse | CrosshairX | CrosshairY))
        Invalidate();
    const uint8_t dragging = zoomFlags & (DraggingZoomRect | DraggingPan);
    // The button was released where no message reached the editor. The drag ends without zooming,
    // and the move goes on to the sources.
    if (dragging != 0 && (keys & (keystate::LeftButton | keystate::RightButton)) == 0) {
        zoomFlags &= uint8_t(~(DraggingZoomRect | DraggingPan));
        Invalidate();
        return 0;
    }
    if (zoomFlags & DraggingPan) {
        // Moves the view so that the fraction grabbed at the start comes back under the pointer.
        // Grabbed at x 0.5 with the pointer now over 0.4, the position grows by 0.1; the vertical
        // sign is opposite because that zoomer counts from the top.
        const double fx = FractionX(local.x), fy = FractionY(local.y);
        if (zoomFlags & ZoomX)
            SetZoomerWindow(*zoomerX, zoomerX->GetViewPosition() + dragFromX - fx, zoomerX->GetViewSize());
        if (zoomFlags & ZoomY)
            SetZoomerWindow(*zoomerY, zoomerY->GetViewPosition() + fy - dragFromY, zoomerY->GetViewSize());
        ControlEventArgs args;
        args.sender = this;
        OnZoomChanged.ExecuteImmediately(args);
        // The event has moved the view, so the fraction under the pointer is read again; the next
        // step then measures from the new view.
        dragFromX = FractionX(local.x);
        dragFromY = FractionY(local.y);
        return 1;
    }
    if (zoomFlags & DraggingZoomRect) {
        dragToX = FractionX(local.x);
        dragToY = FractionY(local.y);
        Invalidate();
        return 1;
    }
    return 0;
}

int32_t YGraphEditor::OnScrollMessage(ControlMessage& message, const YPoint& local)
{
    const uint8_t keys = message.keyState;
    if (message.type == MessageWheel && (keys & keystate::Alt) == 0) {
        const int32_t delta = message.wheelDelta;
        // Whole notches of 120, with smaller turns counting as one: 240 gives 2, 30 gives 1 and
        // -30 gives -1. The cast to 64 bits keeps abs defined for the lowest 32-bit value.
        const int32_t steps = std::abs(int64_t(delta)) >= 120 ? delta / 120 : (delta > 0) - (delta < 0);
        // Scrolling notifies, so the zoomer's own change event leads to OnZoomChanged; ZoomAt
        // works silently and fires it itself.
        if (keys & keystate::Shift)
            zoomerX->ScrollSteps(steps, ChangeNotification::On);
        else if (keys & keystate::Ctrl)
            zoomerY->ScrollSteps(steps, ChangeNotification::On);
        else
            ZoomAt(local, AxisX | AxisY, delta >= 0);
        return 1;
    }
    if (message.type == MessageKeyDown) {
        switch (message.key) {
        case KeyLeft:
        case KeyRight: zoomerX->ScrollSteps(message.key == KeyLeft ? 1 : -1, ChangeNotification::On); return 1;
        case KeyUp:
        case KeyDown: zoomerY->ScrollSteps(message.key == KeyUp ? 1 : -1, ChangeNotification::On); return 1;
        default: return 0;
        }
    }
    // Releases of the arrow keys are used up like the presses. The range test works because the
    // four codes are consecutive.
    if (message.type == MessageKeyUp && message.key >= KeyLeft && message.key <= KeyDown)
        return 1;
    return 0;
}

int32_t YGraphEditor::OnMessage(ControlMessage& message)
{
    // Only the editor's own handling uses these local coordinates; sources receive the message
    // unchanged.
    const YPoint local{message.x - GetWindowOrigin().x, message.y - GetWindowOrigin().y};
    const bool pointer = message.type >= MessageLeftDown && message.type <= MessageWheel;
    if (pointer)
        trackedMouse = local;
    else if (message.type == MessageMouseLeft)
        trackedMouse = NoMouse;
    // Zoom gestures come before the sources, so a drag under way cannot be taken over by one. The
    // range stops at pointer moves, which leaves the wheel to OnScrollMessage.
    if ((zoomFlags & (ZoomX | ZoomY)) && message.type >= MessageLeftDown && message.type <= MessagePointerMove)
        if (OnZoomMessage(message, local) != 0)
            return 1;
    if (plotRect.x0 <= plotRect.x1 && plotRect.y0 <= plotRect.y1) {
        for (int32_t i = 0; i < sources.GetCount(); ++i) {
            GraphSource* source = sources[i];
            if (!source->IsInteractive())
                continue;
            // The first source in list order that answers nonzero ends the search, and its value
            // is returned.
            if (const int32_t handled = source->OnMessage(*this, message))
                return handled;
        }
    }
    // Comes after the sources, so a source can claim the wheel or the arrow keys before they
    // scroll or zoom the view.
    if (OnScrollMessage(message, local) != 0)
        return 1;
    return YControl::OnMessage(message);
}

StdCursor YGraphEditor::GetCursorAt(const YPoint& point, StyleCursor*& cursor)
{
    // A running drag keeps its cursor even over a source that would set its own.
    if (zoomFlags & DraggingPan)
        return StdCursor::Move;
    if (zoomFlags & DraggingZoomRect)
        return StdCursor::Cross;
    for (int32_t i = 0; i < sources.GetCount(); ++i) {
        GraphSource* source = sources[i];
        if (!source->IsInteractive())
            continue;
        const StdCursor code = source->GetCursorAt(*this, point, cursor);
        if (code != StdCursor::Unset)
            return code;
    }
    const uint8_t keys = GetKeyModifiers(*this);
    if ((keys & keystate::Alt) && (keys & keystate::Shift) == 0) {
        // Alt with Ctrl shows the pan cursor if either axis can zoom. Alt alone shows the
        // rectangle cursor only if both can; otherwise the margin tests below decide.
        if (zoomFlags & ZoomX) {
            if (keys & keystate::Ctrl)
                return StdCursor::Move;
            if (zoomFlags & ZoomY)
                return StdCursor::Cross;
        } else if ((keys & keystate::Ctrl) && (zoomFlags & ZoomY)) {
            return StdCursor::Move;
        }
    }
    // The same split as in ZoomAt, left before bottom, so the arrows show the axis that a zoom at
    // this point would change.
    if (point.x < plotRect.x0)
        return StdCursor::ArrowUpDown;
    if (point.y > plotRect.y1)
        return StdCursor::ArrowLeftRight;
    return YControl::GetCursorAt(point, cursor);
}
