// Top-level windows: making a control a window, showing it modally or modelessly, ending and
// closing it, activation with the rule that an open dialog keeps it, the window relayout, keeping
// the native window in its work area, placement next to an anchor, and the caption-bar handlers
// (moving and resizing by the mouse: YControlWindowDrag.cpp). Everything native goes through the
// window system.

#include <algorithm>
#include <cmath>
#include <optional>

#include "controls/ControlDialogs.h"
#include "controls/ControlInternals.h"
#include "controls/WindowGeometry.h"
#include "controls/YControl.h"
#include "controls/YControlAttachment.h"
#include "core/YException.h"
#include "gui/WindowSystem.h"

namespace {

using controlinternals::ClearCaptureUpward;
using controlinternals::ExclusiveWindowRestorer;
using controlinternals::FlagRestorer;
using controlinternals::ReleaseCapture;
using controlinternals::WindowSystem;

// The message a window's own handler receives when it is activated.
constexpr int32_t MessageWindowActivated = 21;

// The control itself counts too: one hidden link anywhere up the parents makes the answer false.
bool IsVisibleUpToTop(YControl* control)
{
    for (YControl* c = control; c != nullptr; c = c->GetParent())
        if (!c->TestFlag(ControlFlag::Visible))
            return false;
    return true;
}

// The window where the search for the dialog that keeps the activation starts: the control when
// it is a dialog, else the first dialog up its owners, else the last window of that chain.
YControl* DialogSearchStart(YControl* control)
{
    if (control->TestFlag(ControlFlag::IsDialog))
        return control;
    YControl* window = control->GetWindow() != nullptr ? control->GetWindow() : control;
    // Ending at the outermost owner lets a window find a dialog opened beside it: from a tool
    // window of the main window the search starts at the main window and so sees the main window's
    // dialog.
    YControl* last = window;
    for (YControl* w = window; w != nullptr; w = w->GetOwner()) {
        if (w->TestFlag(ControlFlag::IsDialog))
            return w;
        last = w;
    }
    return last;
}

// The innermost open dialog from the start: FindOpenDialog repeated while it finds one.
YControl* InnermostOpenDialog(YControl* start)
{
    // If the start opened A and A opened B, the steps give A, then B, then null, and the answer is
    // B. It is null when no dialog is open.
    YControl* found = nullptr;
    for (YControl* d = start->FindOpenDialog(); d != nullptr && d != found; d = d->FindOpenDialog())
        found = d;
    return found;
}

// Looks from the parent upwards, so the caption strip itself does not count as being in the
// caption.
bool InCaption(const YControl& control)
{
    for (const YControl* c = control.GetParent(); c != nullptr; c = c->GetParent())
        if (c->IsCaptionStrip())
            return true;
    return false;
}

// A window shown without a focused control: a no-activate window focuses itself, else the window
// when it can take the focus, else the first control of its content after it in the rebuilt ring
// that can, else the window itself: a window does not open with the ring on a caption button.
void FocusOnShow(YControl& window)
{
    // The tab stop is switched on first because InitWindow turned it off for windows.
    if (window.TestFlag(ControlFlag::NoActivate)) {
        window.SetFlag(ControlFlag::tabstop, true);
        window.SetFocus();
        return;
    }
    if (window.CanTakeFocus()) {
        window.SetFocus();
        return;
    }
    window.BuildTabRing();
    YControl* next = window.GetTabNext();
    // The count limits the walk to one step more than the window has descendants, so a ring that
    // never comes back to the window cannot loop for ever.
    for (int32_t steps = window.CountDescendants(); next != nullptr && next != &window && steps >= 0; --steps) {
        if (next->CanTakeFocus() && !InCaption(*next)) {
            next->SetFocus();
            return;
        }
        next = next->GetTabNext();
    }
    window.SetFocus();
}

// The size the style shows while the control is collapsed.
void AskCollapsedSize(YControl& control)
{
    YStyles* style = control.GetScaledStyle();
    control.SetCollapsedSize(style != nullptr ? style->GetCaptionSize(&control) : YPoint{0, 0});
}

// With both the edges and MoveActive cleared, UpdateWindowDrag does nothing, so a drag cannot go
// on after the window was maximized, restored or minimized under it.
void ClearSizingState(YControl& window)
{
    if (ControlWindow* part = window.GetControlWindow())
        part->SetSizingEdges(0);
    window.SetFlag(ControlFlag::MoveActive, false);
}

int32_t RoundHalfAway(double value)
{
    // Halves go away from zero, 2.5 to 3 and -2.5 to -3. The clamp comes before the cast because
    // converting a double outside the int32_t range is undefined.
    double rounded = std::round(value);
    return static_cast<int32_t>(std::clamp(rounded, double(INT32_MIN), double(INT32_MAX)));
}

// A design-unit maximum in pixels for the style; "unlimited" stays unlimited.
int32_t ScaledMaximum(YStyles* style, int32_t value, bool vertical)
{
    // Tested before scaling, since a scaled marker would no longer be recognised as "no limit".
    if (value == UnlimitedSize || style == nullptr)
        return value;
    return vertical ? style->ScaleY(value) : style->ScaleX(value);
}

// One round of the window relayout; false when the style changed meanwhile.
bool RelayoutOnce(YControl& w)
{
    YWindowSystem* system = WindowSystem();
    // Both flags guard against re-entry: while RelayoutRunning is set, an InvalidateWindow from
    // one of the steps below returns without starting a second relayout.
    w.SetFlag(ControlFlag::WindowLive, false);
    w.SetFlag(ControlFlag::RelayoutRunning, true);
    if (w.Kind() != ControlKind::NoBackground && w.Kind() != ControlKind::Window && w.Kind() != ControlKind::Menu)
        w.SetControlType(ControlKind::Window);
    bool justLoaded = false;
    // The state file is read once per window. StateFileLoaded keeps later relayouts from putting
    // the saved state over what the user changed since.
    if (w.TestFlag(ControlFlag::autosavestate) && !w.TestFlag(ControlFlag::StateFileLoaded)) {
        w.LoadStateFile();
        w.SetFlag(ControlFlag::StateFileLoaded, true);
        justLoaded = true;
    }
    // Remembered so that the end of the round can tell whether the layout or a handler replaced
    // the style.
    YStyles* style = w.GetStyle();
    if (w.IsCollapsed())
        AskCollapsedSize(w);
    w.BuildTabRing();
    bool autoMinimal = w.TestFlag(ControlFlag::AutoMinimalWidth) || w.TestFlag(ControlFlag::AutoMinimalHeight);
    // LayoutValid saves the measuring when nothing asked for it. The stored client sizes are
    // dropped before the layout is calculated, so that old sizes do not enter the new result.
    if (autoMinimal && !w.TestFlag(ControlFlag::LayoutValid)) {
        w.ResetClientSizes();
        w.RecalcLayout();
        w.SetFlag(ControlFlag::LayoutValid, true);
        if (w.TestFlag(ControlFlag::ResizableFromContent)) {
            // Bit 1 of the answer stands for width and bit 2 for height, as the content allows.
            int32_t resizable = w.GetResizableFlags();
            w.SetFlag(ControlFlag::ResizableX, (resizable & 1) != 0);
            w.SetFlag(ControlFlag::ResizableY, (resizable & 2) != 0);
        }
    }
    w.SetFlag(ControlFlag::WindowLive, true);
    if (w.HasNativeWindow() && system != nullptr && system->IsWindowMaximized(&w)) {
        // A window can be maximized while its caption has no maximize button (bit 2), or after it
        // was collapsed. Such a window is put back to its normal state here, provided it can be
        // resized.
        bool mayMaximize = w.IsWindow() && (w.GetCaptionButtons() & 2) != 0 && !w.IsCollapsed() && w.IsResizable(true);
        if (!mayMaximize && w.IsResizable(false)) {
            ReleaseCapture(w);
            system->RestoreWindow(&w);
            ClearSizingState(w);
        }
    }
    if (w.TestFlag(ControlFlag::movetoscreencenter)) {
        // A position that came with the state file just loaded wins over centring. The request is
        // dropped either way, so later relayouts leave the window where it is.
        if (!(justLoaded && w.TestFlag(ControlFlag::StatePositioned)))
            w.MoveToCenter();
        w.SetFlag(ControlFlag::movetoscreencenter, false);
    }
    // Cleared before the style check, because InvalidateWindow gives up at the start of a round
    // while this flag is set and the next round would never run.
    w.SetFlag(ControlFlag::RelayoutRunning, false);
    if (w.GetStyle() != style)
        return false;
    w.InvalidateTree();
    w.Invalidate();
    w.SyncNativeWindow();
    w.UpdateCursorAtMouse();
    return true;
}

// The mouse leaves the window and its hover child, the focus pointers are cleared and the
// window system forgets what it kept of the window's input.
void ResetInputOfWindow(YControl& w)
{
    w.MouseLeave();
    if (ControlWindow* part = w.GetControlWindow())
        part->SetFocusedControl(nullptr);
    w.SetFocusChild(nullptr);
    if (YWindowSystem* system = WindowSystem())
        system->ForgetWindow(&w);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Making a window
// ---------------------------------------------------------------------------------------------

void YControl::InitWindow(YControl* owner, const YString& caption, const WindowOptions& options)
{
    const YPoint& position = options.position;
    const YPoint& size = options.size;
    // An owner without a native window, or the root, is not used as owner: the new window then
    // stands alone and takes no style from it.
    YControl* ownerWindow = owner != nullptr ? owner->Window : nullptr;
    if (ownerWindow != nullptr && (!ownerWindow->HasNativeWindow() || ownerWindow->TestFlag(ControlFlag::IsRoot)))
        ownerWindow = nullptr;
    if (!IsWindow())
        SetParent(nullptr);
    if (YStyles* ownerStyle = ownerWindow != nullptr ? ownerWindow->controlWindow->style : nullptr)
        SetWindowStyle(ownerStyle->GetScaledStyle(ownerWindow));

    Flags.Set(ControlFlag::MovableByMouse, true);
    if (Flags.Test(ControlFlag::ResizableFromContent)) {
        Flags.Set(ControlFlag::ResizableX, true);
        Flags.Set(ControlFlag::ResizableY, true);
    }
    Flags.Set(ControlFlag::tabstop, false);
    Flags.Set(ControlFlag::IsDialog, false);
    // Empty, NoBackground and Menu keep their kind here; other kinds become Window.
    if (ControlType != ControlKind::Empty && ControlType != ControlKind::NoBackground &&
        ControlType != ControlKind::Menu)
        ControlType = ControlKind::Window;
    if (CaptionType == CaptionKind::None)
        CaptionType = CaptionKind::Large;

    // Both the position and the size of the options are used only when one coordinate is above
    // zero. With position (0, 0) and size (400, 300) the control keeps the Position and Size it
    // had.
    if (position.x > 0 || position.y > 0) {
        Position = position;
        if (size.x >= 2) {
            YStyles* style = GetScaledStyle();
            // The size is given in design units, so a style scaling by 1.5 turns a width of 400
            // into 600.
            int32_t width = style != nullptr ? style->ScaleX(size.x) : size.x;
            int32_t height = style != nullptr ? style->ScaleY(size.y) : size.y;
            Size = YPoint{std::max(width, 1), std::max(height, 1)};
        }
    }
    // From here on the options carry the control's own pixel values instead of the caller's.
    WindowOptions native = options;
    native.position = Position;
    native.size = Size;
    CreateNativeWindow(caption, native, ownerWindow);
}

// Creates the native window, then links the owner, and leaves the window hidden until ShowWindow.
// Without a window system it throws.
void YControl::CreateNativeWindow(const YString& caption, const WindowOptions& options, YControl* owner)
{
    Caption = caption;
    WindowOptions native = options;
    // The native window starts at no less than 16 by 16; Size itself is not changed by this.
    native.size = YPoint{std::max(options.size.x, 16), std::max(options.size.y, 16)};
    YWindowSystem* system = WindowSystem();
    if (system == nullptr)
        ThrowException("The window system is not running.");
    Flags.Set(ControlFlag::Hosted, options.hosted);
    system->CreateNativeWindow(this, caption, native);
    // A painter already installed is kept; the software painter is only the fallback.
    if (controlWindow->painter == nullptr)
        controlWindow->SetPainter(std::make_unique<YSoftwareWindowPainter>());
    // Reset so that SetOwnerWindow sees a change and does its whole work even when the same owner
    // is given again.
    controlWindow->owner = nullptr;
    // Has to be known before SetOwnerWindow, which anchors the window to its owner only when a
    // native window exists.
    Flags.Set(ControlFlag::HasNativeWindow, system->GetNativeHandle(this) != 0);
    SetOwnerWindow(owner);
    Flags.Set(ControlFlag::Visible, false);
    if (YWindows* windows = GetGuiObject()) {
        windows->RegisterControl(this);
        Flags.Set(ControlFlag::GuiRegistered, true);
    }
}

// Moves the window from its former owner's list to the new one's, takes the new owner's style and
// re-anchors the native window. The same owner again changes nothing, and null leaves the window
// without an owner.
void YControl::SetOwnerWindow(YControl* control)
{
    YControl* owner = control != nullptr ? control->Window : nullptr;
    ControlWindow& part = *controlWindow;
    if (owner == part.owner)
        return;
    if (ControlWindow* former = part.owner != nullptr ? part.owner->controlWindow.get() : nullptr) {
        int32_t index = former->attachedWindows.IndexOf(this);
        if (index >= 0)
            former->attachedWindows.RemoveAt(index);
    }
    part.owner = owner;
    YWindows* windows = GetGuiObject();
    // Only a registered top-level owner lists the window. That list is what closing, hiding and
    // the search for dialogs walk; the owner pointer is set in either case.
    if (owner != nullptr && windows != nullptr && windows->IsTopLevelWindow(owner))
        owner->controlWindow->attachedWindows.Add(this);
    if (owner != nullptr)
        TakeStyleFrom(owner);
    if (HasNativeWindow())
        if (YWindowSystem* system = WindowSystem())
            system->SetAnchor(this, owner);
}

// ---------------------------------------------------------------------------------------------
// Showing, ending, closing
// ---------------------------------------------------------------------------------------------

void YControl::ShowWindow()
{
    YWindowSystem* system = WindowSystem();
    if (!HasNativeWindow() || system == nullptr)
        return;
    // WindowOpen says the window is meant to be open and Visible that it is shown now. Hiding an
    // owner clears only Visible on its attached windows, which is how they are told apart below.
    Flags.Set(ControlFlag::WindowOpen, true);
    Flags.Set(ControlFlag::Visible, true);
    YControl* window = Window;
    bool wasLive = window->TestFlag(ControlFlag::WindowLive);
    {
        // WindowLive is off only inside this block and gets its former value back at its end;
        // wasLive was read before, for the choice that follows.
        FlagRestorer live(*window, ControlFlag::WindowLive);
        window->SetFlag(ControlFlag::WindowLive, false);
        YRect rect = system->GetWindowRect(this);
        if (!rect.IsEmpty())
            Position = YPoint{rect.x0, rect.y0};
    }
    if (!wasLive || window == this) {
        InvalidateWindow();
    } else {
        Invalidate();
        InvalidateTree();
    }
    // A window that already has a focused control keeps it when it is shown again.
    if (window->GetFocusedControl() == nullptr)
        FocusOnShow(*this);
    system->ShowWindow(this);
    // The list is copied, because showing a window can run code that changes it. Attached windows
    // that were hidden with this one come back, and closed ones stay closed.
    PtrArray<YControl> attached = controlWindow->attachedWindows;
    for (int32_t i = 0; i < attached.GetCount(); ++i)
        if (attached[i]->TestFlag(ControlFlag::WindowOpen))
            attached[i]->ShowWindow();
    // Last, because HandActivationOn refuses a window that the system does not show yet.
    Activate();
}

// Shows the window, runs a loop until EndModal or Dismiss ends it, hides it and gives the
// activation back to the owner. Without a native window or a window system the answer is
// ModalCancel at once.
int32_t YControl::ShowModal()
{
    YWindowSystem* system = WindowSystem();
    if (!HasNativeWindow() || system == nullptr)
        return ModalCancel;
    // An exclusive window would keep the activation from this dialog, so there is none while it
    // runs; the restorer puts the former one back on return.
    ExclusiveWindowRestorer exclusive;
    SetExclusiveWindow(nullptr);
    // Set before IsFramedAsDialog and ShowWindow, since the framing and the search for the dialog
    // that holds the activation both read these flags.
    Flags.Set(ControlFlag::IsDialog, true);
    Flags.Set(ControlFlag::Modeless, false);
    controlWindow->StartModalRun();
    // Framed as the owner's dialog while it runs; its caption loses minimise and maximise.
    const bool framed = IsFramedAsDialog();
    if (framed) {
        system->SetDialogFrame(this, true);
        // The frame changes the caption, so sizes measured before no longer count.
        Flags.Set(ControlFlag::LayoutValid, false);
    }
    {
        // Showing moves the activation about, which must not close the window through its own
        // close-on-deactivate setting; the setting returns once the window is up.
        FlagRestorer closeOnDeactivate(*this, ControlFlag::CloseOnDeactivate);
        Flags.Set(ControlFlag::CloseOnDeactivate, false);
        ShowWindow();
    }
    system->RunModalLoop(this);
    // Cleared so that showing the owner again does not bring this finished dialog back.
    Flags.Set(ControlFlag::WindowOpen, false);
    Flags.Set(ControlFlag::IsDialog, false);
    // The dialog is hidden rather than closed, so this path does not post ClosedEvent.
    HideWindow();
    // Asked again, because the native window may have been closed while the loop ran.
    if (framed && HasNativeWindow()) {
        system->SetDialogFrame(this, false);
        Flags.Set(ControlFlag::LayoutValid, false);
    }
    if (YControl* owner = controlWindow->owner) {
        // An owner in a modal loop of its own goes on running, unless its end was asked for
        // while this dialog ran: that end is kept.
        if (!owner->IsModalEndRequested())
            owner->SetModalResult(ModalNone);
        owner->Activate();
    }
    return controlWindow->modalResult;
}

// Marks the window as a dialog that holds the activation, but returns as soon as it is shown. The
// result is read later from the window, and Modeless tells EndModal and Dismiss that no loop is
// waiting.
void YControl::ShowModeless()
{
    Flags.Set(ControlFlag::IsDialog, true);
    Flags.Set(ControlFlag::Modeless, true);
    controlWindow->StartModalRun();
    FlagRestorer closeOnDeactivate(*this, ControlFlag::CloseOnDeactivate);
    Flags.Set(ControlFlag::CloseOnDeactivate, false);
    ShowWindow();
}

void YControl::EndModal(int32_t result)
{
    YWindowSystem* system = WindowSystem();
    if (!HasNativeWindow() || system == nullptr)
        return;
    // Noted even before the loop ends: a nested dialog that returns in ShowModal reads it from its
    // owner and then leaves the owner's result alone.
    controlWindow->modalEndRequested = true;
    if (!Flags.Test(ControlFlag::IsDialog) || Flags.Test(ControlFlag::Modeless)) {
        // Stored before the close, because HideWindow reads the result to decide whether the
        // window state is saved.
        controlWindow->modalResult = result;
        CloseWindow();
        return;
    }
    // A modal window is not closed here: the loop ends and ShowModal does the hiding.
    system->EndModalLoop(this, result);
}

// Ends the window as cancelled, its attached windows first. A window that is no dialog is simply
// closed, a modeless one is closed with a result, and a modal one has its loop ended.
void YControl::Dismiss()
{
    PtrArray<YControl> attached = GetAttachedWindows();
    for (int32_t i = 0; i < attached.GetCount(); ++i)
        attached[i]->Dismiss();
    if (!Flags.Test(ControlFlag::IsDialog)) {
        CloseWindow();
        return;
    }
    if (!HasNativeWindow())
        return;
    controlWindow->modalEndRequested = true;
    if (Flags.Test(ControlFlag::Modeless)) {
        // A result set before (a popup closed with a value) is the one the window ended with.
        if (controlWindow->modalResult == ModalNone)
            controlWindow->modalResult = ModalCancel;
        CloseWindow();
        return;
    }
    if (YWindowSystem* system = WindowSystem())
        system->EndModalLoop(this, ModalCancel);
}

// Closes the attached windows first, even when this window is hidden already. The rest runs only
// for a visible window, so a second call neither activates the owner nor posts ClosedEvent again.
void YControl::CloseWindow()
{
    PtrArray<YControl> attached = GetAttachedWindows();
    for (int32_t i = 0; i < attached.GetCount(); ++i)
        attached[i]->CloseWindow();
    if (!Flags.Test(ControlFlag::Visible))
        return;
    HideWindow();
    Flags.Set(ControlFlag::WindowOpen, false);
    // Comes after the hiding, since a dialog still visible would be found by the owner's search
    // and take the activation back.
    if (YControl* owner = GetOwner())
        owner->Activate();
    YWindows* windows = GetGuiObject();
    // The message loop is told to quit only when this close left no window shown and the
    // application asked for that.
    if (windows != nullptr && windows->quitWithLastWindow && !windows->AnyWindowShown())
        if (YWindowSystem* system = WindowSystem())
            system->QuitMessageLoop();
    OnClosed();
}

// Takes the window and its attached windows off the screen but leaves WindowOpen as it is, so that
// ShowWindow can bring the attached ones back.
void YControl::HideWindow()
{
    if (!HasNativeWindow())
        return;
    Flags.Set(ControlFlag::IsDialog, false);
    if (IsWindow() && Flags.Test(ControlFlag::autosavestate)) {
        const int32_t result = controlWindow->modalResult;
        // A window that was never given a result counts as accepted. With ModalCancel the state is
        // saved only if SaveStateOnlyWhenAccepted is off.
        bool accepted = result == ModalNone || result == ModalOk;
        if (accepted || !Flags.Test(SaveStateOnlyWhenAccepted))
            SaveWindowStateFile();
    }
    PtrArray<YControl> attached = GetAttachedWindows();
    for (int32_t i = 0; i < attached.GetCount(); ++i)
        attached[i]->HideWindow();
    // The mouse capture is given up before the window disappears, so that no hidden control goes
    // on receiving the mouse.
    ClearCaptureUpward(*this);
    if (YWindowSystem* system = WindowSystem())
        system->HideWindow(this);
    Flags.Set(ControlFlag::Visible, false);
    NotifyHidden();
}

// The event is posted, so its handlers run from the dispatcher after the close has finished and
// not in the middle of it.
void YControl::OnClosed()
{
    ControlEventArgs args;
    args.sender = this;
    ClosedEvent.Post(&GetGlobalEventDispatcher(), args);
}

// Asks the user only when ConfirmClose is set. The caption's close button goes through here;
// Dismiss, EndModal and CloseWindow do not ask.
bool YControl::QueryClose()
{
    if (!Flags.Test(ControlFlag::ConfirmClose))
        return true;
    return AskQuestion(this, "Are you sure you want to close the application?", YString());
}

// ---------------------------------------------------------------------------------------------
// Dialogs and activation
// ---------------------------------------------------------------------------------------------

YControl* YControl::FindOpenDialog()
{
    const PtrArray<YControl>& attached = GetAttachedWindows();
    for (int32_t i = 0; i < attached.GetCount(); ++i) {
        YControl* window = attached[i];
        YPoint size = window->GetEffectiveSize();
        // A dialog counts only when it has a size and is visible up to its top, so a hidden or
        // empty one does not block its owner.
        if (window->Flags.Test(ControlFlag::IsDialog) && size.x > 0 && size.y > 0 && IsVisibleUpToTop(window))
            return window;
        // Windows that are no dialogs are searched as well, because a dialog may belong to a tool
        // window further down.
        if (YControl* inner = window->FindOpenDialog())
            return inner;
    }
    return nullptr;
}

bool YControl::HasOpenDialog()
{
    return Window != nullptr && Window->FindOpenDialog() != nullptr;
}

// Tells whether the control's window may take input now. With dialog A open over the main window
// and B over A, only B may among the three. A plain popup owned by B may too: its search starts at
// B and finds nothing deeper.
bool YControl::AcceptsInput()
{
    YControl* window = Window != nullptr ? Window : this;
    // A modal window named by the GUI decides alone; the open dialogs are not looked at.
    if (Gui != nullptr && Gui->modalWindow != nullptr)
        return Gui->modalWindow == window;
    YControl* dialog = InnermostOpenDialog(DialogSearchStart(window));
    return dialog == nullptr || dialog == window;
}

YControl* YControl::FindActiveDialog()
{
    if (GuiControl* exclusive = GetExclusiveWindow())
        return exclusive->GetControl();
    return InnermostOpenDialog(DialogSearchStart(this));
}

// Prepares an activation and gives the window system when this control may take it. Null means
// that it may not, and then an exclusive window or an open dialog may have been brought to the
// front instead.
YWindowSystem* YControl::HandActivationOn()
{
    YControl* window = Window;
    YWindowSystem* system = WindowSystem();
    if (window == nullptr || !window->HasNativeWindow() || system == nullptr)
        return nullptr;
    // A hidden window takes no activation: a focus message still queued from before it was
    // closed would otherwise bring it back in front of the window that holds the activation.
    if (!system->IsWindowVisible(window))
        return nullptr;
    // The owner is told that it loses the activation to this window, and its hover ends, before
    // the window itself becomes active.
    if (YControl* owner = window->GetOwner()) {
        ControlMessage message;
        message.target = owner;
        message.type = MessageActivation;
        message.activated = false;
        message.otherWindow = window;
        owner->RouteMessage(message);
        owner->MouseLeave();
    }
    // The hover starts again from the pointer; not while a button is held in this window (the
    // focus its press asked for, arriving before the release, would lose the click).
    if (CaptureChild == nullptr)
        MouseLeave();
    if (GuiControl* exclusive = GetExclusiveWindow()) {
        if (exclusive != this) {
            system->BringToFront(exclusive);
            return nullptr;
        }
    } else {
        YControl* dialog = InnermostOpenDialog(DialogSearchStart(this));
        if (dialog != nullptr && dialog != this) {
            system->BringToFront(dialog);
            return nullptr;
        }
    }
    return system;
}

void YControl::MarkActivated()
{
    ControlMessage activated;
    activated.target = this;
    activated.type = MessageWindowActivated;  // with the value 1
    activated.activated = true;
    // The handler runs before the Active flag is set below.
    OnMessage(activated);
    Flags.Set(ControlFlag::Active, true);
}

void YControl::Activate()
{
    YWindowSystem* system = HandActivationOn();
    if (system == nullptr)
        return;
    system->BringToFront(Window);
    MarkActivated();
}

// Does the bookkeeping of Activate without bringing the window to the front.
void YControl::RecordActivation()
{
    if (HandActivationOn() != nullptr)
        MarkActivated();
}

void YControl::FlushMessagesOfThisWindow()
{
    // This window is exclusive while the messages run, so another window handled meanwhile cannot
    // take the activation. The restorer brings the former one back on the early return as well.
    ExclusiveWindowRestorer exclusive;
    SetExclusiveWindow(this);
    YWindowSystem* system = WindowSystem();
    if (Window == nullptr || !Window->HasNativeWindow() || system == nullptr)
        return;
    try {
        system->ProcessPendingMessages();
    } catch (const YException&) {
        // The progress window's repaint is a courtesy: a failed message costs only that message.
    } catch (...) {
        // Nor may anything else a handler threw end the work that asked for the repaint.
    }
}

bool YControl::CanMinimize()
{
    if (Window != nullptr && Window->IsFramedAsDialog())
        return false;
    // Climbs from the window through the dialogs to the first window that is none, the same chain
    // OnCaptionMinimize minimizes. One hosted window on the way forbids it for all.
    for (YControl* w = Window; w != nullptr; w = w->GetOwner()) {
        if (w->Flags.Test(ControlFlag::Hosted))
            return false;
        if (!w->Flags.Test(ControlFlag::IsDialog))
            break;
    }
    return true;
}

// Only a modal window with an owner that is not hosted gets the dialog frame; it then can neither
// be minimized nor maximized from its caption.
bool YControl::IsFramedAsDialog()
{
    return Flags.Test(ControlFlag::IsDialog) && !Flags.Test(ControlFlag::Modeless) && GetOwner() != nullptr &&
           !Flags.Test(ControlFlag::Hosted);
}

bool YControl::HasCollapseButton()
{
    return Flags.Test(ControlFlag::collapsable) && (CaptionButtons & 16) != 0;
}

bool YControl::ClosesOnDeactivation()
{
    return Flags.Test(ControlFlag::CloseOnDeactivate);
}

bool YControl::ActivatesOnAnyMouse()
{
    return Flags.Test(ControlFlag::ActivateOnHover);
}

// ---------------------------------------------------------------------------------------------
// The window relayout and the native window's rectangle
// ---------------------------------------------------------------------------------------------

void YControl::InvalidateWindow()
{
    // A live window first offers the relayout to DeferredLayout; if that takes it, nothing is done
    // now. A window not yet live, as on its first show, is laid out at once.
    if (Flags.Test(ControlFlag::WindowLive) && !Flags.Test(ControlFlag::RelayoutRunning) &&
        DeferredLayout::Note(*this, true))
        return;
    // A style that changes while the window is laid out starts the relayout again; a few rounds
    // are enough for any style change the layout itself can cause.
    for (int32_t round = 0; round < 4; ++round) {
        if (Flags.Test(ControlFlag::RelayoutRunning))
            return;
        if (RelayoutOnce(*this))
            return;
    }
}

void YControl::MoveToCenter()
{
    YWindowSystem* system = WindowSystem();
    if (!HasNativeWindow() || system == nullptr)
        return;
    YControl* owner = GetOwner();
    // Centres over the owner, or in the work area when there is none.
    YRect reference =
        owner != nullptr ? RectOf(owner->Position, owner->GetEffectiveSize()) : system->GetWorkAreaAt(std::nullopt);
    const YPoint size = GetEffectiveSize();
    YPoint at = CenteredPosition(reference, size);
    // Over an owner near the screen's edge a larger window would reach past it: it is kept
    // inside the work area there.
    const YRect area = system->GetWorkAreaAt(
        YPoint{reference.x0 + (reference.x1 - reference.x0) / 2, reference.y0 + (reference.y1 - reference.y0) / 2});
    if (!area.IsEmpty()) {
        const YRect fitted = FitRectIntoArea(RectOf(at, size), area, false);
        at = YPoint{fitted.x0, fitted.y0};
    }
    system->MoveWindow(this, at);
}

// Pushes Position and size to the native window, after fitting and rounding them, and takes the
// adjusted values back into the control.
void YControl::SyncNativeWindow()
{
    if (controlWindow == nullptr)
        return;
    int32_t expected = 0;
    // Pushing the rectangle can make the system report a new size. OnNativeResize sees the guard
    // and ignores that echo, and a nested call of this method returns here.
    if (!controlWindow->nativeSyncGuard.compare_exchange_strong(expected, 1))
        return;
    // Frees the guard on every way out, including the early return below and an exception.
    struct Release {
        std::atomic<int32_t>& guard;
        ~Release() { guard.store(0); }
    } release{controlWindow->nativeSyncGuard};

    YWindowSystem* system = WindowSystem();
    if (!HasNativeWindow() || system == nullptr)
        return;
    const YPoint entrySize = Size;
    YRect rect = RectOf(Position, GetEffectiveSize());
    YRect area = system->GetWorkArea(this);
    // Only a window larger than the work area is fitted into it; a smaller one that reaches over
    // the edge is left there.
    bool larger = rect.x1 - rect.x0 > area.x1 - area.x0 || rect.y1 - rect.y0 > area.y1 - area.y0;
    if (!area.IsEmpty() && larger)
        rect = FitRectIntoArea(rect, area, true);
    int32_t step = GetGuiObject() != nullptr ? GetGuiObject()->windowSizeStep : 1;
    // The corners are inclusive, hence the + 1. With a step of 8 a width of 301 is rounded up to
    // 304.
    YPoint size{RoundUpToStep(rect.x1 - rect.x0 + 1, step), RoundUpToStep(rect.y1 - rect.y0 + 1, step)};
    // While collapsed the pushed size is the collapsed one, and writing it to Size would lose the
    // size to expand to.
    if (!IsCollapsed() && size != Size)
        Size = size;
    Position = YPoint{rect.x0, rect.y0};
    system->SetWindowRect(this, RectOf(Position, size));
    OnSizeChanged(Size, Size);
    // The fitting or rounding changed the size the content was laid out for, so it is laid out
    // again. The guard is still held, so a relayout that runs at once does not push the rectangle
    // a second time.
    if (Size != entrySize && IsLive())
        InvalidateWindow();
}

// Pushes the rectangle only when the native size differs from the control's or cannot be read. A
// native rectangle from 10 to 309 is 300 wide, as both ends count.
void YControl::SyncNativeWindowSize()
{
    YWindowSystem* system = WindowSystem();
    if (!IsWindow() || !HasNativeWindow() || system == nullptr)
        return;
    YRect native = system->GetWindowRect(this);
    YPoint size = GetEffectiveSize();
    if (native.IsEmpty() || native.x1 - native.x0 + 1 != size.x || native.y1 - native.y0 + 1 != size.y)
        SyncNativeWindow();
}

void YControl::RefreshAndUpdateWindow()
{
    if (!IsLive())
        return;
    YControl* window = Window;
    if (!window->HasNativeWindow()) {
        Invalidate();
        return;
    }
    // The window system takes the invalidation over at once below.
    NoteInvalid();
    // The native size is put right first, so that the painting below covers the size the window
    // really has.
    window->SyncNativeWindowSize();
    window->UpdateWindow();
}

void YControl::OnNativeResize(int32_t width, int32_t height)
{
    // The native window's own size notification: the control takes the size unless it pushed it.
    if ((controlWindow != nullptr && controlWindow->nativeSyncGuard.load() != 0) || IsCollapsed())
        return;
    if (width == Size.x && height == Size.y)
        return;
    YPoint old = Size;
    // A native window drawn smaller than the minimum is not followed: with a minimum width of 200
    // a reported 150 becomes 200, and the relayout then pushes that size back to the native
    // window.
    Size = YPoint{std::max(width, MinimalSize.x), std::max(height, MinimalSize.y)};
    OnSizeChanged(old, Size);
    if (IsLive())
        InvalidateWindow();
}

// ---------------------------------------------------------------------------------------------
// Maximized, restored, minimized; the caption bar
// ---------------------------------------------------------------------------------------------

bool YControl::IsMaximized()
{
    YWindowSystem* system = WindowSystem();
    return HasNativeWindow() && system != nullptr && system->IsWindowMaximized(this);
}

bool YControl::IsNativeWindowVisible()
{
    YWindowSystem* system = WindowSystem();
    return HasNativeWindow() && system != nullptr && system->IsWindowVisible(this);
}

void YControl::RestoreWindow()
{
    YWindowSystem* system = WindowSystem();
    if (!HasNativeWindow() || system == nullptr || !IsResizable(false))
        return;
    // The capture goes first, since a drag still running would measure from a size that no longer
    // holds.
    ReleaseCapture(*this);
    system->RestoreWindow(this);
    ClearSizingState(*this);
}

void YControl::MaximizeWindow()
{
    YWindowSystem* system = WindowSystem();
    if (!HasNativeWindow() || system == nullptr || !IsResizable(false))
        return;
    ReleaseCapture(*this);
    system->MaximizeWindow(this);
    ClearSizingState(*this);
}

void YControl::OnCaptionClose()
{
    if (QueryClose())
        Dismiss();
}

void YControl::OnCaptionMinimize()
{
    YWindowSystem* system = WindowSystem();
    if (!HasNativeWindow() || system == nullptr || !CanMinimize())
        return;
    // The owners of a dialog are minimized with it, up to the first window that is no dialog;
    // otherwise the owner would stay on the screen without its dialog.
    for (YControl* w = this; w != nullptr; w = w->GetOwner()) {
        ReleaseCapture(*w);
        system->MinimizeWindow(w);
        if (!w->Flags.Test(ControlFlag::IsDialog))
            break;
    }
    ClearSizingState(*this);
}

void YControl::OnCaptionMaximize()
{
    if (!HasNativeWindow() || !IsResizable(false) || IsFramedAsDialog())
        return;
    if (IsMaximized())
        RestoreWindow();
    else
        MaximizeWindow();
    ClearSizingState(*this);
}

void YControl::OnCaptionCollapse()
{
    ToggleCollapsed();
}

// The box carries a pointer to its attachment under a tag; without one the click has no effect.
// The bound value is set before the event, so a handler already reads the new state, and extra
// repeats it as 1 or 0.
void YControl::OnCaptionCheckBox(YControl& box, bool on)
{
    HashSetSlot* slot = box.TaggedData.Find(CaptionCheckBindingTag);
    if (slot == nullptr || slot->pointer == nullptr)
        return;
    auto* item = static_cast<YControlAttachment*>(slot->pointer);
    item->toggle.Set(on);
    item->changed = true;
    EventArgument args;
    args.sender = item;
    args.extra = on ? 1 : 0;
    item->pressEvent.ExecuteImmediately(args);
}

// ---------------------------------------------------------------------------------------------
// A changed style or display scale
// ---------------------------------------------------------------------------------------------

void YControl::ResetWindowState()
{
    // Prepares for a new style but does not lay out: with LayoutValid off, the next relayout
    // measures the window afresh.
    ResetInputOfWindow(*this);
    DetachStyle();
    ResetClientSizes();
    Flags.Set(ControlFlag::LayoutValid, false);
}

void YControl::RescaleWindow(double oldScale, double newScale)
{
    ResetInputOfWindow(*this);
    DetachStyle();
    YPoint old = Size;
    YPoint effective = GetEffectiveSize();
    // From scale 1.0 to 1.5 a window of 800 by 600 becomes 1200 by 900. An old scale of zero or
    // less leaves the size as it is.
    double factor = oldScale > 0 ? newScale / oldScale : 1.0;
    // Kept between 1 and the largest int32_t before the cast, which cuts off the fraction: 416.25
    // becomes 416.
    YPoint size{static_cast<int32_t>(std::clamp(effective.x * factor, 1.0, double(INT32_MAX))),
                static_cast<int32_t>(std::clamp(effective.y * factor, 1.0, double(INT32_MAX)))};
    YWindowSystem* system = WindowSystem();
    if (HasNativeWindow() && system != nullptr) {
        YRect rect = system->GetWindowRect(this);
        if (!rect.IsEmpty())
            Position = YPoint{rect.x0, rect.y0};
    }
    // Set before the relayout, which must work with the new size; the handlers are told
    // afterwards, with Size as it stands then.
    Size = size;
    Flags.Set(ControlFlag::LayoutValid, false);
    InvalidateWindow();
    OnSizeChanged(old, Size);
}

void YControl::OnScaleChanged(double oldScale, double newScale)
{
    RescaleWindow(oldScale, newScale);
}

// ---------------------------------------------------------------------------------------------
// Placement on the screen
// ---------------------------------------------------------------------------------------------

void YControl::MoveWindowTo(const YPoint& point)
{
    YWindowSystem* system = WindowSystem();
    if (system == nullptr || !HasNativeWindow())
        return;
    // The work area is chosen by the target point, so a window can move to another screen and is
    // kept inside that one. MoveNativeWindowTo makes no such correction.
    YRect area = system->GetWorkAreaAt(point);
    YRect rect = FitRectIntoArea(RectOf(point, GetEffectiveSize()), area, false);
    system->MoveWindow(this, YPoint{rect.x0, rect.y0});
}

void YControl::MoveNativeWindowTo(const YPoint& point)
{
    if (YWindowSystem* system = WindowSystem(); system != nullptr && HasNativeWindow())
        system->MoveWindow(this, point);
}

void YControl::SetWindowRect(const YRect& rect)
{
    Position = YPoint{rect.x0, rect.y0};
    // The rectangle's corners are inclusive: from 0 to 299 is a width of 300.
    SetSizeWithMinimum(rect.x1 - rect.x0 + 1, rect.y1 - rect.y0 + 1);
    SyncNativeWindow();
}

void YControl::PlaceNextTo(YControl* anchor, bool below)
{
    // Both flags go off because a relayout would otherwise centre the window and undo the
    // placement, and a position chosen for this anchor is not one to save.
    Flags.Set(ControlFlag::movetoscreencenter, false);
    Flags.Set(ControlFlag::savewindowpos, false);
    // The layout is calculated first, as the placement needs the final size; LayoutValid then
    // spares the relayout from measuring it again.
    RecalcLayout();
    Flags.Set(ControlFlag::LayoutValid, true);
    YWindowSystem* system = WindowSystem();
    YControl* anchorWindow = anchor != nullptr ? anchor->Window : nullptr;
    YPoint origin{0, 0};
    if (system != nullptr && anchorWindow != nullptr && anchorWindow->HasNativeWindow()) {
        // The same pointer read in both coordinate systems gives the anchor window's origin on the
        // screen: 500 on the screen and 120 in the window make 380.
        YPoint screen = system->GetCursorPos();
        YPoint inWindow = system->GetCursorPosInWindow(anchorWindow);
        origin = YPoint{screen.x - inWindow.x, screen.y - inWindow.y};
    }
    YPoint anchorSize = anchor != nullptr ? anchor->GetEffectiveSize() : YPoint{0, 0};
    YPoint anchorAt = anchor != nullptr ? anchor->GetWindowOrigin() : YPoint{0, 0};
    YPoint size = GetEffectiveSize();
    // Centred over the anchor horizontally. With the origin at 380, an anchor at 40 that is 100
    // wide and a window 60 wide, x is 380 + 40 + 50 - 30 = 440.
    YPoint at{origin.x + anchorAt.x + anchorSize.x / 2 - size.x / 2, origin.y + anchorAt.y};
    if (below)
        at.y += anchorSize.y;
    if (system != nullptr) {
        bool anchorNative = anchorWindow != nullptr && anchorWindow->HasNativeWindow();
        YRect area = anchorNative ? system->GetWorkArea(anchorWindow) : system->GetWorkAreaAt(std::nullopt);
        if (!area.IsEmpty()) {
            // Near an edge the window is shifted into the work area, so it may then lie over the
            // anchor.
            YRect rect = FitRectIntoArea(RectOf(at, size), area, false);
            at = YPoint{rect.x0, rect.y0};
        }
    }
    Position = at;
    SetSizeWithMinimum(Size.x, Size.y);
    SyncNativeWindow();
}

// Calculates the layout to know the size, moves the window to the mouse inside that screen's work
// area, and only then shows it, so that it does not appear elsewhere first.
void YControl::ShowModelessAtMouse()
{
    RecalcLayout();
    if (YWindowSystem* system = WindowSystem()) {
        YPoint mouse = system->GetCursorPos();
        YRect area = system->GetWorkAreaAt(mouse);
        YRect rect = FitRectIntoArea(RectOf(mouse, GetEffectiveSize()), area, false);
        if (HasNativeWindow())
            system->MoveWindow(this, YPoint{rect.x0, rect.y0});
    }
    ShowModeless();
}

// Gives the work area in design units, the pixels divided by the window's scale: 1920 pixels at
// 1.5 are 1280. Without a window system both values are 0.
YPoint YControl::GetWorkAreaSize()
{
    YWindowSystem* system = WindowSystem();
    if (system == nullptr)
        return YPoint{0, 0};
    YControl* window = Window;
    bool native = window != nullptr && window->HasNativeWindow();
    YRect area = native ? system->GetWorkArea(window) : system->GetWorkAreaAt(std::nullopt);
    double scale = system->GetWindowScale(window);
    // Written as a negation so that a scale that is not a number is replaced too, along with zero
    // and negative ones.
    if (!(scale > 0))
        scale = 1.0;
    return YPoint{RoundHalfAway((area.x1 - area.x0 + 1) / scale), RoundHalfAway((area.y1 - area.y0 + 1) / scale)};
}

// ---------------------------------------------------------------------------------------------
// The native window
// ---------------------------------------------------------------------------------------------

void YControl::DestroyNativeWindow()
{
    if (HasNativeWindow())
        HideWindow();
}

void YControl::CloseNativeWindow()
{
    if (!HasNativeWindow())
        return;
    if (YWindowSystem* system = WindowSystem())
        system->CloseNativeWindow(this);
    // Cleared even when no window system is left to close the window, so later calls no longer
    // count on a native one.
    SetHasNativeWindow(false);
}

YPoint YControl::GetMaximumSize()
{
    YStyles* style = GetScaledStyle();
    return YPoint{ScaledMaximum(style, MaximalSize.x, false), ScaledMaximum(style, MaximalSize.y, true)};
}

bool YControl::HasOpenPopup()
{
    return false;
}
