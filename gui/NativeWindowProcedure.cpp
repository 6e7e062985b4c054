// YNativeWindowSystem's window procedure: the default handling, the dispatch of a message to its
// control, and the handling of move, size, focus loss and dropped files.

#include "gui/NativeWindowSystem.h"

#include "core/YException.h"
#include "gui/NativeWindowInternals.h"
#include "gui/VirtualKeys.h"
#include "gui/WindowSystemHost.h"

using nativewindow::ToNative;
using nativewindow::Utf8Text;
using platform::NativeMessage;
using platform::NativeMessageCode;

namespace {

// Milliseconds after the last ShowWindow during which HandleFocusLoss ignores a focus loss of a
// window that closes on deactivation.
constexpr uint32_t FocusLossGuardMs = 100;

}  // namespace

// --- the window procedure ----------------------------------------------------------------------

intptr_t YNativeWindowSystem::DefWindowProc(const NativeMessage& message)
{
    // Keys no control takes keep their system meaning: Alt+F4 closes the window.
    if (message.code == NativeMessageCode::KeyDown && message.key == vk::F4 &&
        (message.keyState & platform::KeyStateAlt) != 0) {
        // The key becomes a Close message that runs through WindowProc again, so Alt+F4 asks
        // QueryClose just as any other Close does and is held back by an exclusive window in the
        // same way. The recursion ends there, as a Close that comes back to this method matches
        // neither test and returns 0.
        NativeMessage close;
        close.window = message.window;
        close.code = NativeMessageCode::Close;
        close.time = message.time;
        return WindowProc(close);
    }
    // A drop that reaches the default handling, for example while an exclusive window is up, is
    // still finished, as not taken. HandleDrop finishes the ones that a control was offered.
    if (message.code == NativeMessageCode::DropFiles)
        display->FinishDrop(message.window, false);
    return 0;
}

// Finds the control, turns away messages for windows shut out by an exclusive window, takes the
// GUI lock and only then hands the message to HandleMessage. Exceptions from the handling stop
// here and do not reach the caller.
intptr_t YNativeWindowSystem::WindowProc(const NativeMessage& message)
{
    // Windows without a control, such as the temporary background window, get the default
    // handling.
    GuiControl* control = FindControl(message.window);
    if (control == nullptr)
        return DefWindowProc(message);
    GuiControl* exclusive = GetExclusiveWindow();
    // While one window is exclusive, the others get the default handling only. Their keys, clicks
    // and Close messages are dropped, not queued.
    if (exclusive != nullptr && exclusive != control) {
        // A paint keeps its rectangle for later; a leave or a capture loss is kept as well, as
        // the display tells each only once.
        if (NativeWindowRecord* record = FindRecord(control)) {
            if (message.code == NativeMessageCode::MouseLeave)
                record->leaveDeferred = true;
            else if (message.code == NativeMessageCode::CaptureChanged)
                record->captureLossDeferred = true;
        }
        return DefWindowProc(message);
    }
    // The two are optionals so that they can be made inside the try block and still last until the
    // method returns. They are destroyed in reverse order, so the counter goes before the lock is
    // released.
    std::optional<ScopedLock> guiLock;
    std::optional<MessageLoopCounter> counter;
    try {
        guiLock.emplace(GuiLock);
        counter.emplace(*this, true);
    } catch (const YException&) {
        // If the lock or the counter cannot be had, the message goes to the default handling. A
        // paint is marked in the record so that it can be made up for later; other messages are
        // not kept.
        if (message.code == NativeMessageCode::Paint)
            if (NativeWindowRecord* record = FindRecord(control)) {
                record->paintDeferred = true;
                WakeEventTimer();  // whose tick lets it run again
            }
        return DefWindowProc(message);
    }
    // Stays 0 if the handling throws, so the caller then sees the same answer as for a handled
    // message.
    intptr_t result = 0;
    try {
        result = HandleMessage(control, message);
    } catch (const YException&) {
        // A failed handling loses only this message; the window goes on.
    } catch (...) {
        // Anything other than a YException is reported before the window goes on.
        ReportSystemException(YString("YWindowProc (messages)"));
    }
    return result;
}

// Turns each message into a call on the control or into a handler of its own. WindowProc calls it
// with the GUI lock held and the message counted. Codes that no case returns for fall through to
// the default handling at the end.
intptr_t YNativeWindowSystem::HandleMessage(GuiControl* window, const NativeMessage& message)
{
    switch (message.code) {
    case NativeMessageCode::Move: HandleMove(window, message); return 0;
    case NativeMessageCode::Size: HandleSize(window, message); return 0;
    case NativeMessageCode::SetFocus:
        // The activation is recorded even for a window that accepts no input; only the activation
        // message depends on AcceptsInput.
        window->RecordActivation();
        if (window->AcceptsInput()) {
            ControlMessage activation;
            activation.target = window;
            activation.type = MessageActivation;
            activation.activated = true;
            window->RouteMessage(activation);
        }
        return 0;
    case NativeMessageCode::KillFocus: HandleFocusLoss(window, message); return 0;
    case NativeMessageCode::Paint:
        // The new rectangle is merged into the window's invalid area before the painting starts,
        // so that this paint can cover it.
        MergeInvalid(message.window, message.rect);
        HandlePaint(window);
        return 0;
    case NativeMessageCode::Close:
        // QueryClose may say no, and the window then stays open.
        if (window->QueryClose())
            window->Dismiss();
        return 0;
    // Only Char carries a character; key down and key up pass 0 and are told apart by the
    // message's key.
    case NativeMessageCode::KeyDown: return HandleKeyMessage(window, message, MessageKeyDown, 0);
    case NativeMessageCode::KeyUp: return HandleKeyMessage(window, message, MessageKeyUp, 0);
    case NativeMessageCode::Char: return HandleKeyMessage(window, message, MessageCharacter, message.character);
    case NativeMessageCode::Timer:
        UpdateWindowScale(window, false);  // the hosted windows' DPI check
        return 0;
    case NativeMessageCode::MouseMove:
        // The last argument sorts the mouse messages into presses, wheel turns and the rest. A
        // double click counts as a press, since it comes in place of the second button-down.
        return HandleMouseMessage(window, message, MessagePointerMove, MouseInput::Other);
    case NativeMessageCode::LeftButtonDown:
        return HandleMouseMessage(window, message, MessageLeftDown, MouseInput::Press);
    case NativeMessageCode::LeftButtonUp: return HandleMouseMessage(window, message, MessageLeftUp, MouseInput::Other);
    case NativeMessageCode::LeftButtonDoubleClick:
        return HandleMouseMessage(window, message, MessageLeftDoubleClick, MouseInput::Press);
    case NativeMessageCode::RightButtonDown:
        return HandleMouseMessage(window, message, MessageRightDown, MouseInput::Press);
    case NativeMessageCode::RightButtonUp:
        return HandleMouseMessage(window, message, MessageRightUp, MouseInput::Other);
    case NativeMessageCode::RightButtonDoubleClick:
        return HandleMouseMessage(window, message, MessageRightDoubleClick, MouseInput::Press);
    case NativeMessageCode::MiddleButtonDown:
        return HandleMouseMessage(window, message, MessageMiddleDown, MouseInput::Press);
    case NativeMessageCode::MiddleButtonUp:
        return HandleMouseMessage(window, message, MessageMiddleUp, MouseInput::Other);
    case NativeMessageCode::MiddleButtonDoubleClick:
        return HandleMouseMessage(window, message, MessageMiddleDoubleClick, MouseInput::Press);
    case NativeMessageCode::MouseWheel: return HandleMouseMessage(window, message, MessageWheel, MouseInput::Wheel);
    case NativeMessageCode::CaptureChanged: window->OnCaptureLost(); return 0;
    case NativeMessageCode::DropFiles: HandleDrop(window, message); return 0;
    case NativeMessageCode::PointerUpdate:
    case NativeMessageCode::PointerDown:
    case NativeMessageCode::PointerUp:
    case NativeMessageCode::PointerCaptureChanged: HandlePointerMessage(window, message); return 0;
    case NativeMessageCode::MouseLeave:
        if (mouseInputEnabled)
            window->OnMouseLeave();
        return 0;
    case NativeMessageCode::DpiChanged: UpdateWindowScale(window, false); return 0;
    case NativeMessageCode::ShowRequest:
        // Comes from ShowWindow when it is called on another thread. The record is looked up
        // afresh, as time has passed since the request was posted.
        if (NativeWindowRecord* record = FindRecord(window))
            ShowNative(window, *record);
        return 0;
    case NativeMessageCode::HideRequest:
        if (NativeWindowRecord* record = FindRecord(window))
            display->ShowWindow(record->nativeWindow, platform::NativeShow::Hide);
        return 0;
    case NativeMessageCode::WakeUp:
    case NativeMessageCode::None: break;
    }
    return DefWindowProc(message);
}

void YNativeWindowSystem::HandleMove(GuiControl* window, const NativeMessage& message)
{
    // Only a window manager can move a window without this class having saved its rectangle first,
    // so restoreRect is kept up to date from its messages. Without one, MaximizeWindow reads the
    // rectangle itself.
    if (display->HasWindowManager())
        if (NativeWindowRecord* record = FindRecord(window))
            KeepRestoredRect(window, *record, message);
    window->SetPosition(YPoint{message.x, message.y});
    UpdateWindowScale(window, false);
    // The followers come last, once the window's own position and scale are settled. For a window
    // that owns no followers this does nothing.
    FollowOwner(message.window);
}

// A window manager's sizes go to FollowManagedSize. Without one, a restored size goes to the
// control, a maximised one is turned into a normal window over the work area, and a minimised one
// is not passed on, so the control keeps its size.
void YNativeWindowSystem::HandleSize(GuiControl* window, const NativeMessage& message)
{
    if (display->HasWindowManager()) {
        FollowManagedSize(window, message);
    } else if (message.sizeKind == platform::SizeRestored) {
        window->OnNativeResize(message.width, message.height);
    } else if (message.sizeKind == platform::SizeMaximized) {
        // Not maximised by the window manager: a normal window over its monitor's work area.
        NativeWindowRecord* record = FindRecord(window);
        if (record != nullptr) {
            // The area is worked out before the restore, as it depends on the window's centre, and
            // restoring may put the window on another monitor.
            YRect area = GetWorkArea(window);
            display->ShowWindow(record->nativeWindow, platform::NativeShow::Restore);
            display->SetWindowRect(record->nativeWindow, ToNative(area));
        }
    }
    UpdateWindowScale(window, false);
    // The controls may have moved under a pointer that stood still: what it is over now is hovered.
    window->UpdateHover();
}

void YNativeWindowSystem::FollowManagedSize(GuiControl* window, const NativeMessage& message)
{
    NativeWindowRecord* record = FindRecord(window);
    // Minimising leaves both the maximised flag and restoreRect as they were, so the window can
    // come back in the state it had.
    if (message.sizeKind == platform::SizeMinimized || record == nullptr) {
        window->OnNativeResize(message.width, message.height);
        return;
    }
    KeepRestoredRect(window, *record, message);
    // The flag follows what the window manager reports, whether the change began in MaximizeWindow
    // or with the user.
    record->maximised = message.sizeKind == platform::SizeMaximized;
    window->OnNativeResize(message.width, message.height);
}

// Keeps restoreRect equal to the window's last rectangle in the normal state, from the Move and
// Size messages that a window manager sends. A Move changes only its position and a Size only its
// extent.
void YNativeWindowSystem::KeepRestoredRect(GuiControl* window, NativeWindowRecord& record, const NativeMessage& message)
{
    // Messages from a maximised or minimised window are skipped, as their rectangle would replace
    // the one to return to.
    if (message.sizeKind != platform::SizeRestored)
        return;
    YRect& kept = record.restoreRect;
    // With nothing kept yet, the control's current position and size supply the half of the
    // rectangle that this message does not carry.
    if (kept.IsEmpty()) {
        const YPoint position = window->GetPosition();
        kept = YRect{position.x, position.y, position.x + window->GetWidth() - 1, position.y + window->GetHeight() - 1};
    }
    if (message.code == NativeMessageCode::Move) {
        // The extent is carried over to the new corner. A kept (10, 10, 109, 59) with a Move to
        // (200, 300) becomes (200, 300, 299, 349).
        kept = YRect{message.x, message.y, message.x + kept.x1 - kept.x0, message.y + kept.y1 - kept.y0};
        return;
    }
    // The corner stays and the far edges follow, less 1 because they are inclusive. With the
    // corner at (10, 10), a size of 640 by 480 gives x1 = 649 and y1 = 489.
    kept.x1 = kept.x0 + message.width - 1;
    kept.y1 = kept.y0 + message.height - 1;
}

void YNativeWindowSystem::HandleFocusLoss(GuiControl* window, const NativeMessage& message)
{
    // The window gaining the focus is reported only if it is a top-level window of ours. For
    // another program's window, or an inner one, the activation message carries null.
    GuiControl* other = FindControl(message.otherWindow);
    if (other != nullptr && !IsTopLevel(other))
        other = nullptr;
    if (window->ClosesOnDeactivation() && display->Now() - lastShowTime.load() < FocusLossGuardMs)
        return;  // a popup just shown survives the focus change its showing causes
    ControlMessage activation;
    activation.target = window;
    activation.type = MessageActivation;
    activation.activated = false;
    activation.otherWindow = other;
    window->RouteMessage(activation);
}

void YNativeWindowSystem::HandleDrop(GuiControl* window, const NativeMessage& message)
{
    YStringArray paths;
    for (const std::string& path : message.paths)
        paths.Add(Utf8Text(path));
    bool taken = window->OnDroppedFiles(paths);
    // The display is told whether the files were taken only after the control has seen the paths
    // and given its answer.
    display->FinishDrop(message.window, taken);
}
