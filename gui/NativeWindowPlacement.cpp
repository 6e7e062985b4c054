// Where YNativeWindowSystem's windows are and how large: work areas and scale, embedding in a control
// or a host window, followers that move with their owner, and moving, sizing, maximising, showing and
// hiding a window.

#include "gui/NativeWindowSystem.h"

#include <algorithm>
#include <cmath>

#include "gui/GuiSettings.h"
#include "gui/NativeWindowInternals.h"
#include "gui/WindowSystemHost.h"

using nativewindow::SetSizeLimitsOf;
using nativewindow::ToNative;
using platform::NativeMessage;
using platform::NativeMessageCode;
using platform::NativeRect;
using platform::NativeWindow;

namespace {

// Milliseconds for which HideWindow arms the host's click guard, counted from the moment the
// window has been hidden.
constexpr uint32_t ClickGuardMs = 100;

// Native rectangles end one past their last pixel, while a YRect names its last pixel. A 1920 by
// 1080 area at the origin, native (0, 0, 1920, 1080), becomes (0, 0, 1919, 1079). A native
// rectangle of no width comes out with x1 one below x0, the same form as the (0, 0, -1, -1) that
// the methods here return when there is no rectangle.
YRect ToInclusive(const NativeRect& rect)
{
    return YRect{rect.left, rect.top, rect.right - 1, rect.bottom - 1};
}

}  // namespace

// --- work areas and scale ----------------------------------------------------------------------

YRect YNativeWindowSystem::GetWorkAreaAt(std::optional<YPoint> point)
{
    std::vector<platform::NativeMonitor> monitors = display->GetMonitors();
    // With no monitor listed there is no first entry to fall back on, so the empty rectangle is
    // returned before monitors[0] is touched.
    if (monitors.empty())
        return YRect{0, 0, -1, -1};
    // Without a point the primary monitor is meant. If none is marked as primary, the first in the
    // list stands in for it.
    if (!point) {
        for (const auto& monitor : monitors)
            if (monitor.primary)
                return ToInclusive(monitor.workArea);
        return ToInclusive(monitors[0].workArea);
    }
    // The monitor holding the point, else the nearest by distance to its bounds.
    const platform::NativeMonitor* nearest = &monitors[0];
    // A squared distance is never negative, so -1 marks that no monitor has been measured yet.
    int64_t best = -1;
    for (const auto& monitor : monitors) {
        // The distance along one axis is zero between the edges and otherwise counts from the
        // nearest pixel inside. For a monitor spanning 0 to 1920 and a point at x = 2000, the
        // three values are -2000, 0 and 81, so dx is 81. Widening to 64 bits first keeps the
        // subtraction of far-apart coordinates from overflowing.
        int64_t dx = std::max<int64_t>(
            {int64_t(monitor.bounds.left) - point->x, 0, int64_t(point->x) - (monitor.bounds.right - 1)});
        int64_t dy = std::max<int64_t>(
            {int64_t(monitor.bounds.top) - point->y, 0, int64_t(point->y) - (monitor.bounds.bottom - 1)});
        int64_t distance = dx * dx + dy * dy;
        // The strict comparison lets the earlier monitor win a tie. A monitor that holds the point
        // has distance 0, which no later one can beat.
        if (best < 0 || distance < best) {
            best = distance;
            nearest = &monitor;
        }
    }
    // The monitor is chosen by its full bounds, so a point over a task bar still counts as on it,
    // but the answer is the work area.
    return ToInclusive(nearest->workArea);
}

// The centre of the window decides which monitor it belongs to, so a window straddling two
// monitors counts for the one its middle lies on. Without a record or a readable rectangle the
// answer is the primary monitor's work area.
YRect YNativeWindowSystem::GetWorkArea(GuiControl* window)
{
    NativeWindowRecord* record = FindRecord(window);
    NativeRect rect;
    if (record == nullptr || !display->GetWindowRect(record->nativeWindow, rect))
        return GetWorkAreaAt(std::nullopt);
    return GetWorkAreaAt(YPoint{rect.left + rect.Width() / 2, rect.top + rect.Height() / 2});
}

// The sources are tried from the most to the least specific: the record of a control with a native
// window, then the control's own scale if it is above zero, then the system scale. With DPI
// awareness off, every control gets the system scale, whatever its record says.
double YNativeWindowSystem::GetWindowScale(GuiControl* control)
{
    if (!HighDpiAware.load() || dpiAwareness == 0)
        return systemScale;
    if (NativeWindowRecord* record = FindRecord(control))
        return record->scale;
    if (control != nullptr && control->GetOwnScale() > 0)
        return control->GetOwnScale();
    return systemScale;
}

double YNativeWindowSystem::GetDrawingScale(GuiControl* control)
{
    return GetWindowScale(control);
}

// Reads the window's DPI from the display and, if the scale differs, stores it in the record and
// the control and then tells the control. With force set the control is told even when the value
// is the same. Move, size, DPI and timer messages all end up here, so an unchanged scale has to be
// cheap and silent.
void YNativeWindowSystem::UpdateWindowScale(GuiControl* window, bool force)
{
    NativeWindowRecord* record = FindRecord(window);
    if (!HighDpiAware.load() || dpiAwareness == 0 || record == nullptr || record->nativeWindow == 0)
        return;
    double dpi = display->GetWindowDpi(record->nativeWindow);
    // A DPI of 96 is scale 1, so 144 gives 1.5. A DPI that is zero, negative or not finite falls
    // back to the system scale.
    double scale = std::isfinite(dpi) && dpi > 0 ? dpi / 96.0 : systemScale;
    // The scales are results of a division, so they are compared with a small tolerance rather
    // than for equality.
    if (!force && std::fabs(scale - record->scale) < 1e-10)
        return;
    double old = record->scale;
    // The new scale is stored before OnScaleChanged runs. Code called from there that asks
    // GetWindowScale gets the new value, and an unforced update made from inside it returns early
    // rather than notifying again.
    record->scale = scale;
    window->SetOwnScale(scale);
    window->OnScaleChanged(old, scale);
}

void YNativeWindowSystem::RefreshWindowScale(GuiControl* window)
{
    UpdateWindowScale(window, false);
}

void YNativeWindowSystem::SetInputEnabled(bool mouse, bool keyboard)
{
    // HandleMessage checks the mouse flag before it passes a MouseLeave on to the control.
    mouseInputEnabled = mouse;
    keyboardInputEnabled = keyboard;
}

// --- embedding and following -------------------------------------------------------------------

void YNativeWindowSystem::EmbedInControl(GuiControl* window, GuiControl* parent, bool apply)
{
    NativeWindowRecord* record = FindRecord(window);
    if (!apply || record == nullptr || record->nativeWindow == 0)
        return;
    NativeWindowRecord* parentRecord = FindRecord(parent);
    // A parent that is null or has no record gives 0 as the new parent.
    display->SetParent(record->nativeWindow, parentRecord == nullptr ? 0 : parentRecord->nativeWindow);
    // The window may now lie on a monitor with another DPI, so its scale is read again.
    RefreshWindowScale(window);
}

void YNativeWindowSystem::EmbedInHostWindow(GuiControl* window, uint64_t host)
{
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr || record->nativeWindow == 0)
        return;
    MessageLoopCounter guard(*this, false);
    display->SetParent(record->nativeWindow, host);  // a refusal is ignored, as the host may be gone
    // BringToFront reads this to bring the host forward in place of the embedded window. It is set
    // even if the display refused the new parent.
    record->hostWindow = host;
    RefreshWindowScale(window);
}

// An entry goes if the window plays any of its three parts, follower, anchor or owner.
// CloseNativeWindow relies on this, so that FollowOwner never asks the display about a window that
// has been destroyed.
void YNativeWindowSystem::RemoveFollowers(NativeWindow window)
{
    std::erase_if(followList, [window](const WindowFollowEntry& entry) {
        return entry.window == window || entry.anchor == window || entry.owner == window;
    });
}

void YNativeWindowSystem::SetDialogFrame(GuiControl* window, bool dialog)
{
    NativeWindowRecord* record = FindRecord(window);
    // A hosted window keeps its frame as it is, whatever the caller asks for.
    if (record != nullptr && record->nativeWindow != 0 && !record->hosted)
        display->SetDialogFrame(record->nativeWindow, dialog);
}

// Gives the window an owner and notes where its anchor stands, so that FollowOwner can later move
// it by the same distance. A null anchor undoes this: the owner is set to 0, the old entry is
// removed and no new one is made.
void YNativeWindowSystem::SetAnchor(GuiControl* window, GuiControl* anchor)
{
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr || record->nativeWindow == 0)
        return;
    NativeWindow anchorWindow = 0;
    NativeWindow owner = 0;
    NativeWindowRecord* anchorRecord = FindRecord(anchor != nullptr ? anchor->GetWindow() : nullptr);
    if (anchorRecord != nullptr && anchorRecord->nativeWindow != 0) {
        anchorWindow = anchorRecord->nativeWindow;
        // The owner is the root of the anchor's window, not the anchor itself, which may be
        // embedded. It is the root whose Move message starts the following.
        owner = display->GetRootWindow(anchorWindow);
    }
    display->SetOwner(record->nativeWindow, owner);
    RemoveFollowers(record->nativeWindow);
    // FollowOwner is reached from HandleMove, which runs only for windows that have a control
    // here. An entry for any other owner would never be used.
    if (owner == 0 || FindControl(owner) == nullptr)
        return;
    YPoint origin{0, 0};
    // The anchor's client origin is kept in screen coordinates, as that is what changes when the
    // root moves and takes the anchor along.
    platform::NativePoint screen = display->ClientToScreen(anchorWindow, platform::NativePoint{0, 0});
    origin = YPoint{screen.x, screen.y};
    followList.push_back(WindowFollowEntry{record->nativeWindow, anchorWindow, owner, origin});
}

// The follow hook's work: an owner moved, so every follower whose anchor moved with it moves by
// the same difference.
void YNativeWindowSystem::FollowOwner(NativeWindow owner)
{
    for (WindowFollowEntry& entry : followList) {
        if (entry.owner != owner)
            continue;
        platform::NativePoint now = display->ClientToScreen(entry.anchor, platform::NativePoint{0, 0});
        // The owner moved but this anchor stayed in place on the screen, so its follower stays
        // too.
        if (now.x == entry.anchorOrigin.x && now.y == entry.anchorOrigin.y)
            continue;
        // If the anchor went from (100, 100) to (130, 90), the difference is (30, -10), and a
        // follower at (200, 150) moves to (230, 140). Working with differences keeps any offset
        // the user gave the follower by dragging it.
        int32_t dx = now.x - entry.anchorOrigin.x;
        int32_t dy = now.y - entry.anchorOrigin.y;
        // The new origin is stored so that the next move is measured from here. Otherwise this
        // difference would be added again each time.
        entry.anchorOrigin = YPoint{now.x, now.y};
        NativeRect rect;
        if (!display->GetWindowRect(entry.window, rect))
            continue;
        display->SetWindowPosition(entry.window, platform::NativePoint{rect.left + dx, rect.top + dy});
    }
}

// --- placement ---------------------------------------------------------------------------------

bool YNativeWindowSystem::IsWindowVisible(GuiControl* window)
{
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr || record->nativeWindow == 0)
        return false;
    MessageLoopCounter guard(*this, false);
    return display->IsWindowVisible(record->nativeWindow);
}

bool YNativeWindowSystem::IsWindowShown(GuiControl* window)
{
    return IsWindowVisible(window);
}

void YNativeWindowSystem::UpdateWindowTitle(GuiControl* window)
{
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr || record->nativeWindow == 0)
        return;
    MessageLoopCounter guard(*this, false);
    display->SetWindowTitle(record->nativeWindow, window->GetCaption().ToUTF8StdString());
}

void YNativeWindowSystem::MoveWindow(GuiControl* window, const YPoint& position)
{
    ++activity;  // a timer that watches the windows looks again
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr || record->nativeWindow == 0)
        return;
    {
        MessageLoopCounter guard(*this, false);
        display->SetWindowPosition(record->nativeWindow, platform::NativePoint{position.x, position.y});
    }
    // The control learns its position at once and need not wait for the Move message, which sets
    // it again in HandleMove.
    window->SetPosition(position);
    RefreshWindowScale(window);
}

void YNativeWindowSystem::SetWindowRect(GuiControl* window, const YRect& rect)
{
    ++activity;  // a timer that watches the windows looks again
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr || record->nativeWindow == 0)
        return;
    {
        MessageLoopCounter guard(*this, false);
        // A YRect includes its last pixel, hence the added 1: x0 = 10 and x1 = 109 make a width of
        // 100.
        int32_t width = rect.x1 - rect.x0 + 1;
        int32_t height = rect.y1 - rect.y0 + 1;
        // The new limits first: a window manager holds the new rectangle to the limits it has.
        SetSizeLimitsOf(*display, record->nativeWindow, *window);
        // A hosted window takes only the size; the position in the rectangle is not used for it.
        if (record->hosted)
            display->SetWindowSize(record->nativeWindow, width, height);
        else
            display->SetWindowRect(record->nativeWindow, ToNative(rect));
    }
    RefreshWindowScale(window);
}

// Gives the window's rectangle as the display reports it, or the empty rectangle if there is no
// window or the display cannot tell. Callers can test the result with IsEmpty, as RestoreWindow
// does.
YRect YNativeWindowSystem::WindowRectOf(const NativeWindowRecord& record)
{
    NativeRect rect;
    if (record.nativeWindow == 0 || !display->GetWindowRect(record.nativeWindow, rect))
        return YRect{0, 0, -1, -1};
    return ToInclusive(rect);
}

YRect YNativeWindowSystem::GetWindowRect(GuiControl* window)
{
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr)
        return YRect{0, 0, -1, -1};
    MessageLoopCounter guard(*this, false);
    return WindowRectOf(*record);
}

void YNativeWindowSystem::MaximizeWindow(GuiControl* window)
{
    ++activity;  // a timer that watches the windows looks again
    NativeWindowRecord* record = FindRecord(window);
    // A window already maximised is left alone. Going on would store the maximised rectangle in
    // restoreRect and lose the one to return to.
    if (record == nullptr || record->nativeWindow == 0 || record->maximised)
        return;
    MessageLoopCounter guard(*this, false);
    // This must be read before the window changes size, as RestoreWindow puts this rectangle back
    // when no window manager runs.
    record->restoreRect = WindowRectOf(*record);
    if (display->HasWindowManager()) {
        // Its answer, a maximised Size, sets the flag and the control's size (FollowManagedSize).
        display->SetMaximized(record->nativeWindow, true);
        return;
    }
    record->maximised = true;
    // The work area is that of the monitor holding the window's centre, so the window is maximised
    // on the monitor it is on.
    display->SetWindowRect(record->nativeWindow, ToNative(GetWorkArea(window)));
}

void YNativeWindowSystem::RestoreWindow(GuiControl* window)
{
    ++activity;  // a timer that watches the windows looks again
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr || record->nativeWindow == 0)
        return;
    MessageLoopCounter guard(*this, false);
    const bool managed = display->HasWindowManager();
    // Minimised is dealt with first, and the call ends there. Under a window manager, a window
    // that was maximised before it was minimised therefore needs a second call to leave the
    // maximised state.
    if (display->IsWindowMinimized(record->nativeWindow)) {
        display->ShowWindow(record->nativeWindow, platform::NativeShow::Restore);
        if (!managed)  // a window manager keeps its maximised state through the minimising
            record->maximised = false;
        return;
    }
    if (!record->maximised)
        return;
    if (managed) {
        // The window manager puts back the rectangle it kept; its restored Size clears the flag.
        display->SetMaximized(record->nativeWindow, false);
        return;
    }
    record->maximised = false;
    // The rectangle is empty if it could not be read when the window was maximised. The window
    // then keeps its present size, and only the flag is cleared.
    if (!record->restoreRect.IsEmpty())
        display->SetWindowRect(record->nativeWindow, ToNative(record->restoreRect));
}

void YNativeWindowSystem::MinimizeWindow(GuiControl* window)
{
    ++activity;  // a timer that watches the windows looks again
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr || record->nativeWindow == 0)
        return;
    MessageLoopCounter guard(*this, false);
    display->ShowWindow(record->nativeWindow, platform::NativeShow::Minimize);
}

// Answers from the record's flag, not from the display. Under a window manager the flag changes
// only when the Size message arrives, so it may still be false just after MaximizeWindow returns.
bool YNativeWindowSystem::IsWindowMaximized(GuiControl* window)
{
    NativeWindowRecord* record = FindRecord(window);
    return record != nullptr && record->nativeWindow != 0 && record->maximised;
}

bool YNativeWindowSystem::IsWindowMinimized(GuiControl* window)
{
    NativeWindowRecord* record = FindRecord(window);
    return record != nullptr && record->nativeWindow != 0 && display->IsWindowMinimized(record->nativeWindow);
}

// The part of showing that belongs on the GUI thread. ShowWindow calls it directly there, and the
// ShowRequest message leads to it for calls from other threads.
void YNativeWindowSystem::ShowNative(GuiControl*, NativeWindowRecord& record)
{
    MessageLoopCounter guard(*this, false);
    display->ShowWindow(record.nativeWindow, platform::NativeShow::Normal);
}

void YNativeWindowSystem::ShowWindow(GuiControl* window)
{
    ++activity;  // a timer that watches the windows looks again
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr || record->nativeWindow == 0)
        return;
    // Stamped before the window appears, as HandleFocusLoss compares against it to let a popup
    // outlive the focus change that showing it causes.
    lastShowTime = display->Now();
    if (std::this_thread::get_id() == guiThread) {
        ShowNative(window, *record);
        return;
    }
    // On any other thread the window is not shown here but asked for with a message, so the call
    // can return before the window is visible.
    NativeMessage request;
    request.window = record->nativeWindow;
    request.code = NativeMessageCode::ShowRequest;
    PostMessage(request);
}

void YNativeWindowSystem::HideWindow(GuiControl* window)
{
    ++activity;  // a timer that watches the windows looks again
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr || record->nativeWindow == 0)
        return;
    {
        MessageLoopCounter guard(*this, false);
        display->ShowWindow(record->nativeWindow, platform::NativeShow::Hide);
    }
    // The guard is armed after the hiding and starts from the current time. Without a host there
    // is no guard to arm.
    if (guiHost != nullptr)
        guiHost->GetClickGuard().Arm(display->Now(), ClickGuardMs);
}

void YNativeWindowSystem::BringToFront(GuiControl* window)
{
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr || record->nativeWindow == 0)
        return;
    MessageLoopCounter guard(*this, false);
    display->ReleaseCapture();
    // Bringing a window of ours forward gives it the focus (the window manager's, where one
    // runs); only a window inside a host takes the focus apart from the host's activation.
    const platform::NativeWindow front = record->hostWindow != 0 ? record->hostWindow : record->nativeWindow;
    display->SetForeground(front);
    // A window that was itself brought forward needs no further call. One inside a host takes the
    // focus separately, except that a hosted window does so only while EnablePluginKeyboardInput
    // is on.
    if (front != record->nativeWindow && !(record->hosted && !EnablePluginKeyboardInput.load()))
        display->SetFocus(record->nativeWindow);
}

GuiControl* YNativeWindowSystem::GetForegroundControl()
{
    // Null when the foreground window is not one of the windows registered here, for example when
    // another program is in front.
    return FindControl(display->GetForegroundWindow());
}

void YNativeWindowSystem::DrawDragFrame(GuiControl*, int32_t left, int32_t top, int32_t width, int32_t height)
{
    // Draws four nested frames, each one pixel further in on every side, which together make a
    // thick border. With left 10 and width 100 their left and right edges are 10 and 110, 11 and
    // 109, 12 and 108, 13 and 107.
    for (int32_t i = 0; i < 4; ++i)
        display->InvertScreenFrame(NativeRect{left + i, top + i, left + width - i, top + height - i});
}
