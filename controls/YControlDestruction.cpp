// The destruction of a control. A control dies while its tree, its window, the GUI object and
// other windows are still alive, so the destructor unhooks it from everything that may still
// point to it, in an order that lets no notification reach a half-destroyed object: first the
// destroyed event (its handlers still see the control whole), then the pointers others hold,
// then what the control owns, children last but one, and last its own place in the tree and its
// native window. The window's live flag is held off meanwhile, so that nothing below refreshes
// or lays the window out.

#include "controls/YControl.h"
#include "controls/YControlAttachment.h"
#include "controls/YLayout.h"
#include "gui/WindowSystem.h"

namespace {

YWindowSystem* ActiveWindowSystem()
{
    YWindows* windows = GetGuiObject();
    return windows != nullptr ? windows->GetWindowSystem() : nullptr;
}

void RemoveEveryOccurrence(PtrArray<YControl>& list, YControl* control)
{
    for (int32_t i = list.GetCount() - 1; i >= 0; --i)
        if (list[i] == control)
            list.RemoveAt(i);
}

}  // namespace

YControl::~YControl()
{
    if (Flags.Test(ControlFlag::IsRoot))
        return;
    DeferredLayout::Forget(*this);
    YControl* window = Window;
    bool wasLive = window->Flags.Test(ControlFlag::WindowLive);
    window->Flags.Set(ControlFlag::WindowLive, false);

    ControlEventArgs destroyed;
    destroyed.sender = this;
    DestroyedEvent.ExecuteImmediately(destroyed);

    YWindows* windows = GetGuiObject();
    if (windows != nullptr && Flags.Test(ControlFlag::GuiRegistered))
        windows->UnregisterControl(this);
    for (int32_t i = 0; i < Children.GetCount(); ++i)
        Children[i]->DestroyNativeWindow();

    ForgetInteraction(window);
    if (windows != nullptr && windows->dragSource == this)
        windows->dragSource = nullptr;
    CaptionPainter.Release();
    if (IsWindow() && HasNativeWindow())
        if (YWindowSystem* system = ActiveWindowSystem(); system != nullptr && system->IsWindowVisible(this))
            CloseWindow();

    LeaveParentLayout();
    DeleteLayouts();
    Flags.Set(ControlFlag::LayoutValid, false);
    if (YWindowPainter* painter = GetPainter())
        painter->DropLayer(this);
    if (YStyles* style = GetScaledStyle())
        style->RemoveCaptionControls(this);
    for (int32_t i = 0; i < Attachments.GetCount(); ++i)
        delete Attachments[i];
    Attachments.Free();
    while (Children.GetCount() > 0)
        delete Children[0];

    LeaveParent();
    if (IsWindow())
        LeaveWindowSystem(windows);
    window->Flags.Set(ControlFlag::WindowLive, wasLive);
}

void YControl::ForgetInteraction(YControl* window)
{
    if (ControlWindow* part = window->controlWindow.get()) {
        part->focusedControl = nullptr;
        if (part->parkedFocus == this)
            part->parkedFocus = nullptr;
        if (window != this)
            RemoveEveryOccurrence(part->messageReceivers, this);
    }
    ScrollOffset = YPoint{0, 0};
    TabNext = TabPrevious = nullptr;
    FocusChild = HoverChild = CaptureChild = nullptr;
    if (controlWindow != nullptr) {
        controlWindow->focusedControl = controlWindow->parkedFocus = nullptr;
        controlWindow->messageReceivers.Free();
    }
}

void YControl::LeaveParentLayout()
{
    if (OwnerLayout != nullptr) {
        OwnerLayout->DetachControl(this);
        OwnerLayout = nullptr;
    } else if (Parent != nullptr && Parent->ClientControl == this) {
        Flags.Set(ControlFlag::IsClientControl, false);
        Parent->ClientControl = nullptr;
    }
}

void YControl::LeaveParent()
{
    if (Parent == nullptr)
        return;
    Parent->Children.RemoveAt(Parent->Children.IndexOf(this));
    if (Parent->HoverChild == this)
        Parent->HoverChild = nullptr;
    if (Parent->FocusChild == this)
        Parent->FocusChild = nullptr;
    if (Parent->CaptureChild != this)
        return;
    // The capture ran through this control: the whole chain above lets go, and the window the
    // capture belonged to releases the mouse.
    YControl* top = Parent;
    for (YControl* ancestor = Parent; ancestor != nullptr; ancestor = ancestor->Parent) {
        ancestor->CaptureChild = nullptr;
        top = ancestor;
    }
    if (top->HasNativeWindow())
        if (YWindowSystem* system = ActiveWindowSystem())
            system->SetCapture(top, false);
}

void YControl::LeaveOwner()
{
    ControlWindow& part = *controlWindow;
    if (part.owner != nullptr && part.owner->controlWindow != nullptr)
        RemoveEveryOccurrence(part.owner->controlWindow->attachedWindows, this);
    part.owner = nullptr;
}

PtrArray<YControl> YControl::ReleaseAttachedWindows()
{
    PtrArray<YControl> attached = std::move(controlWindow->attachedWindows);
    for (int32_t i = 0; i < attached.GetCount(); ++i)
        if (ControlWindow* part = attached[i]->controlWindow.get())
            part->owner = nullptr;
    return attached;
}

void YControl::LeaveWindowSystem(YWindows* windows)
{
    // The owner forgets the window whether or not a native window was made for it.
    LeaveOwner();
    if (HasNativeWindow()) {
        SetHasNativeWindow(false);
        if (windows != nullptr)
            windows->UnregisterControl(this);
        if (YWindowSystem* system = ActiveWindowSystem())
            system->CloseNativeWindow(this);
    }
    Flags.Set(ControlFlag::autosavestate, false);
    // The attached windows outlive their owner only as dismissed windows without one.
    PtrArray<YControl> attached = ReleaseAttachedWindows();
    for (int32_t i = 0; i < attached.GetCount(); ++i)
        attached[i]->Dismiss();
}
