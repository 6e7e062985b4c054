// The pointer questions of YControl: where the mouse is relative to the screen, the window and
// the control; whether a control lies under a point; whether it can take the focus; which
// cursor belongs to a point; and the hover bookkeeping when the mouse enters a control or the
// window loses the capture.

#include <cmath>

#include "controls/YControl.h"
#include "gui/GuiSettings.h"
#include "controls/ControlInternals.h"
#include "gui/WindowSystem.h"

namespace {

using namespace controlinternals;

}  // namespace

YPoint YControl::GetScreenMousePos()
{
    YWindowSystem* system = NativeSystemOf(*this);
    return system != nullptr ? system->GetCursorPos() : YPoint{0, 0};
}

YPoint YControl::GetMousePos()
{
    YWindowSystem* system = NativeSystemOf(*this);
    if (system == nullptr)
        return YPoint{0, 0};
    YPoint client = system->GetCursorPosInWindow(Window);
    return YPoint{client.x - GetWindowOrigin().x, client.y - GetWindowOrigin().y};
}

YPoint YControl::GetScreenOrigin()
{
    YPoint screen{0, 0};
    YPoint client{0, 0};
    if (YWindowSystem* system = NativeSystemOf(*this)) {
        screen = system->GetCursorPos();
        client = system->GetCursorPosInWindow(Window);
    }
    return YPoint{screen.x - client.x + GetWindowOrigin().x, screen.y - client.y + GetWindowOrigin().y};
}

YPoint YControl::GetMousePosInWindow()
{
    YWindowSystem* system = NativeSystemOf(*this);
    return system != nullptr ? system->GetCursorPosInWindow(Window) : YPoint{0, 0};
}

uint8_t GetKeyModifiers(const YControl& control)
{
    YWindowSystem* system = NativeSystemOf(control);
    return system != nullptr ? system->GetKeyState() : 0;
}

YPoint YControl::SetMousePos(const YPoint& point, const YPoint& fallback, bool doNotMove)
{
    YWindowSystem* system = NativeSystemOf(*this);
    if (doNotMove || TabletMode.load() || system == nullptr)
        return fallback;
    YPoint client{point.x + GetWindowOrigin().x, point.y + GetWindowOrigin().y};
    return system->SetCursorPosInWindow(Window, client) ? point : fallback;
}

YPoint YControl::SetMousePos(const YPoint& point, bool move)
{
    return SetMousePos(point, point, !move);
}

void YControl::SetHover()
{
    Flags.Set(ControlFlag::Hovered, true);
    if (Parent != nullptr)
        Parent->HoverChild = this;
    YWindowSystem* system = NativeSystemOf(*this);
    ControlMessage entered = MessageAtMouse(*this, MessageMouseEntered, system);
    RouteMessage(entered);
    if (IsWindow() && system != nullptr)
        system->TrackMouseLeave(this, true);
}

void YControl::ResetPointerState()
{
    if (CaptureChild != nullptr)
        CaptureChild->ResetPointerState();
    // A control that loses its hover this way is told no leave: one whose picture shows the
    // hover is repainted here.
    const auto unhover = [](YControl& control) {
        if (!control.Flags.Test(ControlFlag::Hovered))
            return;
        control.Flags.Set(ControlFlag::Hovered, false);
        control.RepaintHoverState();
    };
    unhover(*this);
    CaptureChild = nullptr;
    // The hover chain below: each link cleared, each control on it no longer hovered. A chain
    // is a path down the tree, so it ends.
    YControl* link = this;
    while (link->HoverChild != nullptr) {
        YControl* next = link->HoverChild;
        link->HoverChild = nullptr;
        unhover(*next);
        link = next;
    }
    ControlMessage left;
    left.target = Window;
    left.type = MessageMouseLeft;
    if (YWindowSystem* system = NativeSystemOf(*this)) {
        YPoint mouse = system->GetCursorPosInWindow(Window);
        left.x = mouse.x;
        left.y = mouse.y;
        left.keyState = system->GetKeyState();
    }
    RouteMessage(left);
    UpdateHoverAt(YPoint{left.x, left.y}, nullptr);
}

void YControl::OnCaptureLost()
{
    ResetPointerState();
}

StdCursor YControl::GetCursorAt(const YPoint& point, StyleCursor*& cursor)
{
    cursor = nullptr;
    if (IsWindow()) {
        uint8_t edges = HitTestWindowBorder(point);
        bool vertical = (edges & (1 | 2)) != 0;    // the left or right border
        bool horizontal = (edges & (4 | 8)) != 0;  // the top or bottom border
        if (vertical && horizontal)
            return StdCursor::Size;
        if (vertical)
            return StdCursor::ArrowLeftRight;
        if (horizontal)
            return StdCursor::ArrowUpDown;
        return StdCursor::Arrow;
    }
    if (Flags.Test(ControlFlag::LinkCursor))
        return StdCursor::Link;
    if (Parent != nullptr && Flags.Test(ControlFlag::ParentCursor)) {
        YPoint inParent{point.x + GetWindowOrigin().x - Parent->GetWindowOrigin().x,
                        point.y + GetWindowOrigin().y - Parent->GetWindowOrigin().y};
        return Parent->GetCursorAt(inParent, cursor);
    }
    return StdCursor::Arrow;
}

namespace {

// A control of a collapsed parent is shown only within the collapsed size (its caption strip);
// the rest lies folded away.
bool IsHiddenByCollapse(YControl& control)
{
    YControl* parent = control.GetParent();
    if (parent == nullptr || !parent->IsCollapsed())
        return false;
    const YPoint inner = control.GetWindowOrigin(), outer = parent->GetWindowOrigin();
    const YPoint size = control.GetEffectiveSize(), shown = parent->GetEffectiveSize();
    return int64_t(inner.x) - outer.x + size.x > shown.x || int64_t(inner.y) - outer.y + size.y > shown.y;
}

}  // namespace

bool YControl::CanTakeFocus()
{
    if (!Flags.Test(ControlFlag::tabstop) || !IsEffectivelyEnabled() || !Flags.Test(ControlFlag::AcceptsInput))
        return false;
    YPoint size = GetEffectiveSize();
    bool shown = size.x > 0 && size.y > 0;
    for (YControl* control = this; shown && control != nullptr; control = control->Parent)
        shown = control->Flags.Test(ControlFlag::Visible) && !IsHiddenByCollapse(*control);
    if (shown)
        return true;
    // While a window is being built and not yet on screen, its controls count as focusable
    // whatever their visibility.
    YWindowSystem* system = NativeSystemOf(*this);
    return system == nullptr || !system->IsWindowVisible(Window);
}

bool YControl::HitTest(bool onlyEnabled, const YPoint& point, YControl* control)
{
    // The place first: of a long grid's tiles all but the few under the point fail there, before
    // the enabled state's walk up the ancestors (or the settling of a lagging origin).
    if (!control->Flags.Test(ControlFlag::Visible) || control->Flags.Test(ControlFlag::MouseTransparent) ||
        control->VisibleArea.IsEmpty())
        return false;
    const YPoint origin = control->GetWindowOrigin();
    const YPoint local{point.x - origin.x, point.y - origin.y};
    if (!RectContains(control->VisibleArea, local))
        return false;
    if (onlyEnabled && (!control->IsEffectivelyEnabled() || !control->Flags.Test(ControlFlag::AcceptsInput)))
        return false;
    if (control->Flags.Test(ControlFlag::Round))
        return control->IsInsideCircle(local);
    return true;
}

bool YControl::IsInsideCircle(const YPoint& local)
{
    YPoint size = GetEffectiveSize();
    int32_t radius = std::min(size.x, size.y) / 2;
    double dx = double(local.x) - double(size.x / 2);
    double dy = double(local.y) - double(size.y / 2);
    return std::sqrt(dx * dx + dy * dy) <= double(radius);
}

YControl* YControl::FindSiblingBelowAt(const YPoint& point, bool onlyEnabled)
{
    if (Parent == nullptr)
        return nullptr;
    bool passed = false;
    for (int32_t i = Parent->Children.GetCount() - 1; i >= 0; --i) {
        YControl* sibling = Parent->Children[i];
        if (sibling == this) {
            passed = true;
            continue;
        }
        if (passed && HitTest(onlyEnabled, point, sibling))
            return sibling;
    }
    return nullptr;
}
