// Painting and invalidation of YControl: the draw state, the way from a control's dirty
// rectangle to the native window, the paint pass the window system starts, and the OpenGL
// painter's installation.
//
// A repaint request passes three places: the control's pending dirty rectangle (through the
// window's painter) together with the window's native-invalid rectangle, then the native
// window's invalid region (handed over once a batch of queued events ran), then the current
// dirty rectangles of the paint pass, which PaintTree consumes. A window in full-repaint mode
// skips the per-control rectangles and paints everything visible on every pass. Every read or
// change of the dirty fields is made under the paint lock; it is never held while a control
// paints itself (the painters call back into the controls outside of it).

#include "controls/StyleElements.h"
#include "controls/YControl.h"
#include "core/ScopeGuard.h"
#include "core/YEvent.h"
#include "core/YException.h"
#include "graphics/opengl/YDrawerOpenGL.h"
#include "gui/WindowSystem.h"

namespace {

// The paint lock lives from the program's start to its end.
YCriticalSectionLock PaintLock;

YWindowSystem* ActiveWindowSystem()
{
    YWindows* windows = GetGuiObject();
    return windows != nullptr ? windows->GetWindowSystem() : nullptr;
}

}  // namespace

YCriticalSectionLock& YControl::GetPaintLock()
{
    return PaintLock;
}

bool YControl::HasPaintableSize()
{
    YPoint size = GetEffectiveSize();
    return size.x > 0 && size.y > 0;
}

bool YControl::IsShownInTree(bool includeWindow)
{
    for (YControl* control = this; control != nullptr; control = control->Parent) {
        if (!includeWindow && control->Parent == nullptr)
            return true;
        if (!control->Flags.Test(ControlFlag::Visible))
            return false;
    }
    return true;
}

uint8_t YControl::GetDrawState()
{
    DrawState state;
    if (IsEffectivelyEnabled())
        state |= DrawStateFlag::Enabled;
    // Only the active window shows its focus: the keys go there alone.
    if (Window != nullptr && Window->GetFocusedControl() == this && Window->Flags.Test(ControlFlag::Active))
        state |= DrawStateFlag::Focused;
    // Highlighted needs the hover-highlight flag as well, pressed the shows-pressed-state flag.
    if (Flags.Test(ControlFlag::Hovered) && Flags.Test(ControlFlag::ShowsHoverState))
        state |= DrawStateFlag::Highlighted;
    if (Flags.Test(ControlFlag::ShowsPressedState) && Flags.Test(ControlFlag::LeftPressed))
        state |= DrawStateFlag::Pressed;
    return state;
}

ControlPaint YControl::PaintWithStyle(YDrawer& drawer)
{
    YStyles* style = GetScaledStyle();
    if (style == nullptr)
        return {};
    ControlPaint painted = style->PaintControl(this, Described(), drawer);
    if (painted.inverted)
        InvertedContent = *painted.inverted;
    return painted;
}

bool YControl::PaintBackground(YDrawer& drawer)
{
    return PaintWithStyle(drawer).paintFollows;
}

void YControl::Invalidate()
{
    YRect rect = VisibleArea;
    InvalidateRect(rect);
}

void YControl::NoteInvalid()
{
    YRect rect = VisibleArea;
    NoteInvalidRect(rect);
}

void YControl::InvalidateRect(YRect& rect)
{
    // The event processing hands the invalidation to the window system.
    if (NoteInvalidRect(rect))
        NotifyEventWorkWaiting();
}

bool YControl::NoteInvalidRect(YRect& rect)
{
    if (Window == nullptr || !Window->Flags.Test(ControlFlag::HasNativeWindow) ||
        !Window->Flags.Test(ControlFlag::WindowLive) || !HasPaintableSize() || !IsShownInTree(true))
        return false;
    ControlWindow& window = *Window->controlWindow;
    if (Window->IsPainted()) {
        ScopedLock hold(PaintLock);
        const bool waited = window.nativeInvalid;  // waiting for the event processing already
        window.nativeInvalid = true;
        return !waited;
    }
    rect = IntersectRect(rect, VisibleArea);
    if (!MarkDirty(rect))
        return false;
    YRect native = MovedRect(rect, GetWindowOrigin().x, GetWindowOrigin().y);
    ScopedLock hold(PaintLock);
    const bool waited = window.nativeInvalid;
    if (!window.nativeInvalid || window.nativeInvalidRect.IsEmpty()) {
        window.nativeInvalidRect = native;
        window.nativeInvalid = true;
    } else if (!native.IsEmpty()) {
        window.nativeInvalidRect = BoundingRect(window.nativeInvalidRect, native);
    }
    return !waited;
}

bool YControl::MarkDirty(const YRect& rect)
{
    if (rect.IsEmpty() || Window == nullptr || Window->IsPainted())
        return false;
    YWindowPainter* painter = GetPainter();
    if (painter == nullptr)
        return false;
    ScopedLock hold(PaintLock);
    return painter->InvalidateRect(this, rect);
}

bool YControl::MarkAllDirty()
{
    YPoint size = GetEffectiveSize();
    return MarkDirty(YRect{0, 0, size.x - 1, size.y - 1});
}

void YControl::InvalidateAll()
{
    MarkAllDirty();
}

void YControl::FlushInvalidation()
{
    if (controlWindow == nullptr)
        return;
    YWindowSystem* system = ActiveWindowSystem();
    std::optional<YRect> rect;
    {
        ScopedLock hold(PaintLock);
        if (!controlWindow->nativeInvalid)
            return;
        controlWindow->nativeInvalid = false;
        if (IsPainted()) {
            YPoint size = GetEffectiveSize();
            rect = YRect{0, 0, size.x - 1, size.y - 1};
        } else {
            rect = controlWindow->nativeInvalidRect;
            controlWindow->nativeInvalidRect = NoRect;
        }
    }
    if (system != nullptr && !rect->IsEmpty())
        system->InvalidateWindowRect(this, rect);
}

void YControl::UpdateWindow()
{
    if (Window == nullptr || !Window->Flags.Test(ControlFlag::HasNativeWindow) ||
        !Window->Flags.Test(ControlFlag::WindowLive))
        return;
    Window->FlushInvalidation();
    if (YWindowSystem* system = ActiveWindowSystem())
        system->UpdateWindow(Window);
}

void YControl::PerformPaintDispatch()
{
    try {
        // A paint shows the layout the changes made so far asked for.
        RunDeferredLayouts();
        WindowPaintPass pass(GetPainter(), this);
        if (!IsPainted())
            DistributeDirtyRect(std::nullopt);
        PaintTree();
        if (GetOverlay() != nullptr)
            if (YWindowPainter* painter = GetPainter())
                painter->FinishWindowPaint(this);
    } catch (const YException&) {
        // A failed paint leaves the rest of the pass undone; the next pass paints again.
    } catch (...) {
        // Nothing may reach the window system from its paint request, and nothing is shown
        // from inside a paint: the pass ends here.
    }
}

void YControl::SetDirty(bool dirty)
{
    Dirty = dirty;
    if (!dirty)
        return;
    // Every ancestor up to the window: a hidden subtree keeps the marks of its descendants
    // while a pass goes past it, so a mark further up may be stale.
    for (YControl* ancestor = Parent; ancestor != nullptr; ancestor = ancestor->Parent)
        ancestor->DirtyBelow = true;
}

void YControl::DistributeDirtyRect(const std::optional<YRect>& rect)
{
    if (Window == nullptr || Window->IsPainted())
        return;
    ScopedLock hold(PaintLock);
    PaintPending = Dirty;
    PaintRect = DirtyRect;
    if (rect) {
        PaintPending = true;
        PaintRect = BoundingRect(PaintRect, *rect);
    }
    PaintBelow = PaintPending;
    // A child is shown in the tree when this control is and the child itself is visible: one
    // walk up the ancestors for all the children, however many there are.
    const bool shown = Children.GetCount() > 0 && IsShownInTree(true);
    for (int32_t i = 0; i < Children.GetCount(); ++i) {
        YControl& child = *Children[i];
        // Nothing reaches a subtree that no part of the rectangle meets, that has nothing marked
        // and was given nothing by the last pass: the pass leaves it as it is.
        const bool marked = child.Dirty || child.DirtyBelow || child.PaintBelow;
        if (!marked && PaintRect.IsEmpty())
            continue;
        const YPoint offset = child.GetOffsetInParent();
        const YPoint size = child.GetEffectiveSize();
        const YRect area{offset.x, offset.y, offset.x + size.x - 1, offset.y + size.y - 1};
        const YRect shared = IntersectRect(area, PaintRect);
        if (!marked && shared.IsEmpty())
            continue;
        if (!child.HasPaintableSize() || !shown || !child.Flags.Test(ControlFlag::Visible)) {
            child.Dirty = false;
            child.PaintPending = false;
            child.PaintBelow = false;
            child.DirtyRect = NoRect;
            continue;
        }
        if (shared.IsEmpty()) {
            child.DistributeDirtyRect(std::nullopt);
        } else {
            child.DistributeDirtyRect(MovedRect(shared, -offset.x, -offset.y));
        }
        PaintBelow = PaintBelow || child.PaintBelow;
    }
    Dirty = false;
    DirtyBelow = false;
    DirtyRect = NoRect;
}

void YControl::PaintIn(YDrawer& drawer, const YRect& area)
{
    const YRect client = ClientArea;
    ScopeGuard restore([&] { ClientArea = client; });
    ClientArea = area;
    Paint(drawer);
}

void YControl::PaintTree()
{
    const bool whole = Window != nullptr && Window->IsPainted();
    // A child's visible area lies inside its parent's: a subtree scrolled or clipped out of sight
    // has nothing to paint, however many controls it holds (the tiles of a long grid).
    if (whole && VisibleArea.IsEmpty())
        return;
    if (!HasPaintableSize() || !IsShownInTree(true))
        return;
    if (YStyles* style = GetScaledStyle()) {
        ControlElement element;
        DescribeCommon(element);
        if (const std::optional<bool> inverted = style->GetContentInversion(element))
            InvertedContent = *inverted;
    }
    SavedInvertedContent = InvertedContent;
    YWindowPainter* painter = GetPainter();
    if (painter != nullptr) {
        if (whole) {
            if (!VisibleArea.IsEmpty())
                painter->PaintControl(this, VisibleArea);
        } else if (PaintPending) {
            YRect area = IntersectRect(VisibleArea, PaintRect);
            if (!area.IsEmpty())
                painter->PaintControl(this, area);
        }
    }
    InvertedContent = SavedInvertedContent;
    // The pass's distribution left out the subtrees with nothing to paint.
    for (int32_t i = 0; i < Children.GetCount(); ++i)
        if (whole || Children[i]->PaintBelow)
            Children[i]->PaintTree();
}

void YControl::UseOpenGLPainter(YDrawerOpenGL& drawer)
{
    controlWindow->SetPainter(std::make_unique<YOpenGLWindowPainter>());
    drawer.SelectOpenGLContext(*this);
}

void YControl::NotifyHidden()
{
    if (YWindowPainter* painter = GetPainter())
        painter->DropLayer(this);
    ControlMessage hidden;
    hidden.target = Window;
    hidden.type = HiddenMessage;
    RouteMessage(hidden);
    for (int32_t i = 0; i < Children.GetCount(); ++i)
        if (Children[i]->Flags.Test(ControlFlag::Visible))
            Children[i]->NotifyHidden();
}

void YControl::Describe(ControlElement& element)
{
    DescribeCommon(element);
}

void YControl::DescribeCommon(ControlElement& element)
{
    element.kind = Kind();
    element.drawState = DrawState(GetDrawState());
    element.caption = CaptionKind(CaptionType);
    element.panelKind = GetEnclosingPanelType();
    element.colorize = GetColorize();
    element.parentInverted = Parent != nullptr && Parent->InvertedContent;
    element.captionStrip = CaptionStrip;
}

ControlElement YControl::Described()
{
    ControlElement element;
    Describe(element);
    return element;
}

void YControl::DescribeTexts(const TextsRequest&, ElementTexts&) {}
