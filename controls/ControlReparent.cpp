#include "controls/ControlReparent.h"

#include "controls/YControl.h"
#include "controls/YLayout.h"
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
        YControl* next = hovered->HoverChild;
        hovered->Flags.Set(ControlFlag::Hovered, false);
        hovered->HoverChild = nullptr;
        hovered = next;
    }
    window->FocusedControl = nullptr;
    window->FocusChild = nullptr;
}

}  // namespace

void ControlReparent::Detach(YControl* detached, YControl* anchor, const YString& caption)
{
    YControl* parent = detached->Parent;
    formerParent = parent;
    formerControlType = detached->ControlType;
    formerCaptionType = detached->CaptionType;
    formerLayout = detached->OwnerLayout;
    layoutIndex = formerLayout != nullptr ? formerLayout->controls.IndexOf(detached) : -1;
    wasVisible = detached->Flags.Test(ControlFlag::Visible);
    wasClientControl = parent != nullptr && parent->ClientControl == detached;
    if (wasClientControl) {
        detached->Flags.Set(ControlFlag::IsClientControl, false);
        parent->ClientControl = nullptr;
    }
    YControl* formerWindow = parent != nullptr ? parent->Window : nullptr;

    detached->SetParent(nullptr);
    detached->Flags.Set(ControlFlag::Visible, true);
    YControl* owner = anchor != nullptr && !anchor->Flags.Test(ControlFlag::IsRoot) ? anchor->Window : nullptr;
    detached->InitWindow(owner, caption.IsEmpty() ? detached->Caption : caption, {.size = YPoint{1, 1}});
    ResetHoverAndFocus(formerWindow);
    ResetHoverAndFocus(detached);
    if (hasWindowRect) {
        detached->Position = YPoint{windowRect.x0, windowRect.y0};
        detached->SetSizeWithMinimum(windowRect.x1 - windowRect.x0 + 1, windowRect.y1 - windowRect.y0 + 1);
        detached->SyncNativeWindow();
    }
    detached->Refresh();
    detached->Reparented = true;
    detached->Flags.Set(ControlFlag::savesubcontrolstate, false);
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
        if (detached->Parent != formerParent) {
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
    YControl* formerWindow = formerParent != nullptr ? formerParent->Window : nullptr;
    ResetHoverAndFocus(formerWindow);
    ResetHoverAndFocus(detached);

    detached->SetParent(formerParent);
    detached->ControlType = formerControlType;
    detached->CaptionType = formerCaptionType;
    detached->Refresh();
    if (formerLayout != nullptr) {
        formerLayout->InsertControlAt(layoutIndex, detached);
    } else if (wasClientControl && formerParent != nullptr) {
        formerParent->SetClientControl(detached);
    }
    detached->Flags.Set(ControlFlag::Visible, wasVisible);
    detached->Reparented = false;
    if (YControl* window = detached->Window) {
        window->Flags.Set(ControlFlag::LayoutValid, false);
        window->Refresh();
    }
}
