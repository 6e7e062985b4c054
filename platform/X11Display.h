#pragma once
// X11Display: the NativeDisplay of a real X server, through Xlib (XInput2 for touch, XDND for
// dropped files, Xcursor for image cursors, MIT-SHM for presenting, XRandR for monitors).
//
// Forms on X:
// - Windows are created unmapped and undecorated (no window-manager frame), placed by their
//   client origin; WM_CLASS is the executable's file name in both parts, whatever the class,
//   with _NET_WM_PID and WM_CLIENT_MACHINE beside it; a window outside the task bar carries
//   _NET_WM_STATE_SKIP_TASKBAR; windows of a GL class have the GLX layer's config visual.
// - Each window's rectangle is kept, never asked of the server: a request sets it at once,
//   then the events change it in their order. A real ConfigureNotify counts in its X parent's
//   coordinates at its time (the root's, or ours for an embedded window; a window manager's
//   frame gives only the size), the window manager's synthetic one on the screen, and a
//   ReparentNotify to the root where the window was given back. An event the server made
//   before it took the window's last request changes nothing, nor does a ConfigureNotify that a
//   later one of its kind already waiting replaces. A change arrives as Move and Size messages,
//   once.
// - DPI = Xft.dpi of the root's RESOURCE_MANAGER (96 when it gives none); a change of it sends
//   DpiChanged to every window. Monitors come from XRandR, work areas are the monitor within
//   the current desktop's _NET_WORKAREA. Both are kept once read and read again only after a
//   RandR notification, a ConfigureNotify of the root or a change of the root's _NET_WORKAREA
//   or _NET_CURRENT_DESKTOP: asking for them between such events asks the server nothing.
// - Buttons 1, 2, 3 are left, middle, right, 4 and 5 the wheel (+120, -120). A press within
//   500 ms and 2 pixels either way of the same button's previous press, itself no double
//   click, is a double click. Keys repeat key-downs only (detectable auto-repeat); virtual keys
//   come from the level-0 keysym (X11Keys.h), characters from the window's input context, each
//   UTF-16 unit one Char after its KeyDown. Touch (XInput 2.2) gives pointer messages; the
//   touches still down when a window hides give PointerCaptureChanged.
// - Capture is a pointer grab; CaptureChanged goes to the holder when it is released, taken
//   by another of our windows or broken (the holder hidden), and to the window whose grab the
//   server refused.
// - A window manager runs when _NET_SUPPORTING_WM_CHECK says so (looked at again when the
//   root's property changes). It then owns the activation and the maximised state: SetForeground
//   sends _NET_ACTIVE_WINDOW (a normal application, the time of the last key, button or touch
//   event) and nothing else, SetMaximized the _NET_WM_STATE message with both maximised atoms,
//   and a change of those atoms arrives as a Size of the new kind with the current size. Without
//   one, SetForeground raises the window and sets the focus itself (at the current time).
// - Every focus change of our windows, a grab's too, makes GetKeyState read the server again.
// - The clipboard is the CLIPBOARD selection (X11Clipboard.h), served from NextInput's events.
// - The message box is a window of its own (text in the "fixed" font, one "OK" button; Return,
//   Escape, space or a close request end it too); meanwhile the other windows' events become
//   messages and the caller's pump runs whenever some wait.
// - Protocol errors are recorded, never fatal; a lost connection exits (X11Connection.h).
// - The GL outlook is read from the server's extension names (PredictGlOutlook, GlxPlatform.h);
//   only registering a GL class calls GLX, which loads the GL driver.
// - A display whose GL class was registered keeps its connection open after it is destroyed,
//   until the process ends: the OpenGL drawer releases its contexts on it later.

#include <memory>
#include <string>

#include "platform/NativeDisplay.h"

namespace platform {

class X11Display final : public NativeDisplay {
public:
    // Connects to the named display ("" = DISPLAY). Null when it cannot be opened.
    static std::unique_ptr<X11Display> Open(const std::string& name);
    ~X11Display() override;

    double GetDpi() override;
    double GetWindowDpi(NativeWindow window) override;
    std::vector<NativeMonitor> GetMonitors() override;
    _XDisplay* GetXDisplay() override;
    GlOutlook GetGlOutlook() override;

    bool RegisterWindowClass(const std::string& className, bool withGl) override;
    void UnregisterWindowClass(const std::string& className) override;
    NativeWindow CreateWindow(const NativeWindowParams& params) override;
    NativeWindow CreateTemporaryWindow() override;
    void DestroyWindow(NativeWindow window) override;
    bool WindowExists(NativeWindow window) override;
    void SetWindowTitle(NativeWindow window, const std::string& title) override;
    void ShowWindow(NativeWindow window, NativeShow show) override;
    bool IsWindowVisible(NativeWindow window) override;
    bool IsWindowViewable(NativeWindow window) override;
    bool IsWindowMinimized(NativeWindow window) override;
    void SetWindowPosition(NativeWindow window, NativePoint position) override;
    void SetWindowSize(NativeWindow window, int32_t width, int32_t height) override;
    void SetWindowRect(NativeWindow window, const NativeRect& rect) override;
    bool GetWindowRect(NativeWindow window, NativeRect& rect) override;
    NativePoint ClientToScreen(NativeWindow window, NativePoint point) override;
    void SetSizeLimits(NativeWindow window, int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                       int32_t maxHeight) override;
    bool SetParent(NativeWindow window, NativeWindow parent) override;
    NativeWindow GetRootWindow(NativeWindow window) override;
    void SetOwner(NativeWindow window, NativeWindow owner) override;
    void SetDialogFrame(NativeWindow window, bool dialog) override;
    bool HasWindowManager() override;
    void SetForeground(NativeWindow window) override;
    void SetFocus(NativeWindow window) override;
    void SetMaximized(NativeWindow window, bool maximized) override;
    NativeWindow GetForegroundWindow() override;
    void SetAcceptDrops(NativeWindow window, bool accept) override;
    void FinishDrop(NativeWindow window, bool accepted) override;
    void InvertScreenFrame(const NativeRect& rect) override;

    void Present(NativeWindow window, const uint32_t* pixels, int32_t stride, int32_t width, int32_t height,
                 const NativeRect& rect) override;

    void SetStandardCursor(NativeWindow window, StdCursor type) override;
    NativeCursor CreateImageCursor(const uint32_t* pixels, int32_t width, int32_t height, int32_t hotX,
                                   int32_t hotY) override;
    void SetImageCursor(NativeWindow window, NativeCursor cursor) override;
    void DestroyCursor(NativeCursor cursor) override;
    bool SetCapture(NativeWindow window) override;
    void ReleaseCapture() override;
    NativePoint GetCursorPos() override;
    void WarpPointer(NativePoint position) override;
    void TrackMouseLeave(NativeWindow window) override;
    uint8_t GetKeyState() override;

    bool NextInput(NativeMessage& message) override;
    bool Wait(int32_t timeoutMs) override;
    void Wake() override;

    int SetClipboardText(const std::string& utf8, const std::string& latin1) override;
    bool OwnsClipboard() override;
    int GetClipboardTarget(ClipboardTarget target, std::string& bytes) override;
    void HandOverClipboard() override;

    bool ShowMessageBox(const std::string& text, const std::string& title, const std::function<void()>& pump) override;

    struct State;

private:
    explicit X11Display(std::unique_ptr<State> state);
    std::unique_ptr<State> state;
};

}  // namespace platform
