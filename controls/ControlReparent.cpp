#include "controls/ControlReparent.h"

#include <algorithm>
#include <cstdint>

#include "controls/YControl.h"
#include "controls/YLayout.h"
#include "controls/standard/ScrollerContainer.h"
#include "controls/standard/YPanel.h"
#include "core/YException.h"
#include "gui/WindowSystem.h"

namespace {

YWindowSystem* ActiveWindowSystem()
{
    YWindows* windows = GetGuiObject();
    return windows != nullptr ? windows->GetWindowSystem() : nullptr;
}

// The window forgets its hover chain and its focus.
void ResetHoverAndFocus(YControl* window)
{
    if (window == nullptr)
        return;
    for (YControl* hovered = window; hovered != nullptr;) {
        YControl* next = hovered->GetHoverChild();
        hovered->SetFlag(ControlFlag::Hovered, false);
        hovered->SetHoverChild(nullptr);
        hovered = next;
    }
    if (ControlWindow* part = window->GetControlWindow())
        part->SetFocusedControl(nullptr);
    window->SetFocusChild(nullptr);
}

// Lays the window out at the size, its areas too: the window about to be shown counts as
// visible for it.
void LayOutAt(YControl& window, YPoint size)
{
    const bool visible = window.TestFlag(ControlFlag::Visible);
    window.SetFlag(ControlFlag::Visible, true);
    window.StoreSize(size);
    window.SetFlag(ControlFlag::LayoutValid, false);
    window.InvalidateWindow();
    window.UpdateVisualState();
    window.SetFlag(ControlFlag::Visible, visible);
}

// The size that shows the window's content whole: its minimum, and for a scroller the room its
// scrolled content asks for besides what the window spends around that room (measured at a
// size that gives the content its room).
YPoint WholeContentSize(YControl& window)
{
    YPoint size = window.GetMinimalSize();
    ScrollerContainer* scroller = window.AsScrollerContainer();
    if (scroller == nullptr || !scroller->IsScrolling())
        return size;
    const bool x = (scroller->Allowed & ScrollerContainer::AllowHorizontal) != 0;
    const bool y = (scroller->Allowed & ScrollerContainer::AllowVertical) != 0;
    const YPoint inner = scroller->Inner->GetMinimalSize();
    const auto sum = [](int64_t a, int64_t b) { return int32_t(std::clamp<int64_t>(a + b, 0, INT32_MAX)); };
    const YPoint trial{std::max(window.GetSize().x, size.x), std::max(window.GetSize().y, size.y)};
    LayOutAt(window, YPoint{x ? sum(trial.x, inner.x) : trial.x, y ? sum(trial.y, inner.y) : trial.y});
    // What the window spends around the room its scrolled content gets.
    const YRect room = scroller->GetClientArea();
    const auto around = [](int32_t whole, int32_t first, int32_t last) {
        return int64_t(whole) - std::max<int64_t>(int64_t(last) - first + 1, 0);
    };
    if (x)
        size.x = std::max(size.x, sum(around(window.GetSize().x, room.x0, room.x1), inner.x));
    if (y)
        size.y = std::max(size.y, sum(around(window.GetSize().y, room.y0, room.y1), inner.y));
    return size;
}

// A control detached for the first time opens at the size that shows it whole, within the work
// area, over its owner.
void FitToContent(YControl& window)
{
    window.InvalidateWindow();  // laid out once as a window, with its caption
    YPoint size = WholeContentSize(window);
    YWindowSystem* system = ActiveWindowSystem();
    const YRect area = system != nullptr ? system->GetWorkArea(&window) : NoRect;
    if (!area.IsEmpty())
        size = YPoint{std::min(size.x, area.x1 - area.x0 + 1), std::min(size.y, area.y1 - area.y0 + 1)};
    LayOutAt(window, size);
    window.MoveToCenter();
}

}  // namespace

void ControlReparent::Detach(YControl* detached, YControl* anchor, const YString& caption)
{
    YControl* parent = detached->GetParent();
    formerParent = parent;
    formerControlType = detached->Kind();
    formerCaptionType = detached->GetCaptionType();
    formerLayout = detached->GetOwnerLayout();
    layoutIndex = formerLayout != nullptr ? formerLayout->controls.IndexOf(detached) : -1;
    wasVisible = detached->TestFlag(ControlFlag::Visible);
    wasClientControl = parent != nullptr && parent->GetClientControl() == detached;
    if (wasClientControl) {
        detached->SetFlag(ControlFlag::IsClientControl, false);
        parent->SetClientControl(nullptr);
    }
    YControl* formerWindow = parent != nullptr ? parent->GetWindow() : nullptr;

    detached->SetParent(nullptr);
    detached->SetFlag(ControlFlag::Visible, true);
    // A window's frame and caption, with its close button, whatever the control drew in its place.
    detached->SetControlType(ControlKind::Window);
    YControl* owner = anchor != nullptr && !anchor->TestFlag(ControlFlag::IsRoot) ? anchor->GetWindow() : nullptr;
    detached->InitWindow(owner, caption.IsEmpty() ? detached->GetCaptionText() : caption, {.size = YPoint{1, 1}});
    ResetHoverAndFocus(formerWindow);
    ResetHoverAndFocus(detached);
    if (hasWindowRect) {
        detached->SetPosition(YPoint{windowRect.x0, windowRect.y0});
        detached->SetSizeWithMinimum(windowRect.x1 - windowRect.x0 + 1, windowRect.y1 - windowRect.y0 + 1);
        detached->SyncNativeWindow();
    } else {
        FitToContent(*detached);
    }
    detached->Refresh();
    detached->SetReparented(true);
    detached->SetFlag(ControlFlag::savesubcontrolstate, false);
    detached->ShowWindow();
    control = detached;
    if (formerWindow != nullptr)
        formerWindow->Refresh();
}

void ControlReparent::Undo()
{
    YControl* detached = control;
    if (detached == nullptr)
        return;
    try {
        PutBack(detached);
    } catch (const YException&) {
        // The control must not stay owned by nothing: back under its former parent, or, when
        // even that fails, gone.
        if (detached->GetParent() != formerParent) {
            try {
                detached->SetParent(formerParent);
            } catch (...) {
                delete detached;
            }
        }
    }
    control = nullptr;
    formerParent = nullptr;
}

void ControlReparent::PutBack(YControl* detached)
{
    YWindowSystem* system = ActiveWindowSystem();
    windowRect =
        system != nullptr && detached->HasNativeWindow() ? system->GetWindowRect(detached) : detached->GetRect();
    hasWindowRect = !windowRect.IsEmpty();
    detached->HideWindow();
    if (detached->HasNativeWindow()) {
        detached->SetHasNativeWindow(false);
        if (YWindows* windows = GetGuiObject())
            windows->UnregisterControl(detached);
        detached->SetOwnerWindow(nullptr);
        if (system != nullptr)
            system->CloseNativeWindow(detached);
    }
    YControl* formerWindow = formerParent != nullptr ? formerParent->GetWindow() : nullptr;
    ResetHoverAndFocus(formerWindow);
    ResetHoverAndFocus(detached);

    detached->SetParent(formerParent);
    detached->SetControlType(formerControlType);
    detached->SetCaptionType(formerCaptionType);
    detached->Refresh();
    if (formerLayout != nullptr) {
        formerLayout->InsertControlAt(layoutIndex, detached);
    } else if (wasClientControl && formerParent != nullptr) {
        formerParent->SetClientControl(detached);
    }
    detached->SetFlag(ControlFlag::Visible, wasVisible);
    detached->SetReparented(false);
    if (YControl* window = detached->GetWindow()) {
        window->SetFlag(ControlFlag::LayoutValid, false);
        window->Refresh();
    }
}
