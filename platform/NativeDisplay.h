#pragma once
// NativeDisplay: what the window system asks of the platform's windows. The window system
// (gui/) runs its algorithms once over this interface; X11Display shows real windows,
// HeadlessDisplay keeps them as records for silent runs and tests.
//
// Rules shared by every display:
// - Only the GUI thread calls a display, except Wake (any thread).
// - Windows, timers and cursors are plain ids (0 = none); on X11 a window id is the X window.
// - Rectangles are NativeRect: left and top inclusive, right and bottom exclusive (so width =
//   right - left). Screen coordinates are the root window's; client coordinates start at the
//   window's top left pixel (windows are undecorated, so the client area is the whole window).
// - Input comes out of NextInput as NativeMessage records carrying the window procedure's
//   meanings (NativeMessageCode). The display never dispatches: the window system takes the
//   records in its retrieval order, keeps invalid regions, posted messages and timers itself.
// - Calls that can fail answer false or 0; nothing here throws. Text is UTF-8.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/MillisecondClock.h"
#include "platform/StdCursor.h"

struct _XDisplay;

namespace platform {

using NativeWindow = uint64_t;
using NativeCursor = uint64_t;

struct NativePoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const NativePoint&) const = default;
};

struct NativeRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;   // exclusive
    int32_t bottom = 0;  // exclusive
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const NativeRect&) const = default;
};

// The message codes, numbered as the window procedure knows them. Only codes that a display
// produces (or the window system posts) exist.
enum class NativeMessageCode : uint32_t {
    None = 0,
    Move = 0x0003,       // x, y: the client origin on the screen; sizeKind as for Size
    Size = 0x0005,       // sizeKind, width, height
    SetFocus = 0x0007,   // the window gained the keyboard focus
    KillFocus = 0x0008,  // otherWindow: our window that holds the focus afterwards, else 0
    Paint = 0x000F,      // rect: a part to repaint (an expose); merged into the invalid region
    Close = 0x0010,      // the window manager asks the window to close
    KeyDown = 0x0100,    // key (virtual-key number), keyState; a held key repeats key-downs only
    KeyUp = 0x0101,
    Char = 0x0102,       // character: one UTF-16 code unit, after its KeyDown
    Timer = 0x0113,      // timerId (only the window system makes these)
    MouseMove = 0x0200,  // x, y (client), keyState
    LeftButtonDown = 0x0201,
    LeftButtonUp = 0x0202,
    LeftButtonDoubleClick = 0x0203,
    RightButtonDown = 0x0204,
    RightButtonUp = 0x0205,
    RightButtonDoubleClick = 0x0206,
    MiddleButtonDown = 0x0207,
    MiddleButtonUp = 0x0208,
    MiddleButtonDoubleClick = 0x0209,
    MouseWheel = 0x020A,      // wheelDelta (+120 / -120 a notch), x, y (client)
    CaptureChanged = 0x0215,  // the window lost the pointer grab (released, taken or broken)
    DropFiles = 0x0233,       // paths; answer with FinishDrop
    PointerUpdate = 0x0245,   // touch: pointerId, inContact, buttonKind, x, y (client)
    PointerDown = 0x0246,
    PointerUp = 0x0247,
    PointerCaptureChanged = 0x024C,  // pointerId: a contact ended without its up
    MouseLeave = 0x02A3,             // one per TrackMouseLeave request
    DpiChanged = 0x02E0,             // the display's DPI changed (sent to every window)
    WakeUp = 0x0400,                 // posted by the modal loop's end: userData = the window's control
    ShowRequest = 0x0402,            // posted: show the window (a show asked for on another thread)
    HideRequest = 0x0403,            // posted: hide the window
};

// The kinds of a Size message (and of the Move that comes with it).
constexpr uint32_t SizeRestored = 0;
constexpr uint32_t SizeMinimized = 1;
constexpr uint32_t SizeMaximized = 2;  // the window manager maximised the window

// Key-state bits (input messages and GetKeyState).
constexpr uint8_t KeyStateLeftButton = 0x01;
constexpr uint8_t KeyStateMiddleButton = 0x02;
constexpr uint8_t KeyStateRightButton = 0x04;
constexpr uint8_t KeyStateControl = 0x10;
constexpr uint8_t KeyStateAlt = 0x20;
constexpr uint8_t KeyStateShift = 0x40;

// One message. Only the fields its code names are meaningful; the others keep their defaults.
struct NativeMessage {
    NativeWindow window = 0;
    NativeMessageCode code = NativeMessageCode::None;
    uint32_t time = 0;  // the display clock's time when the event arrived
    int32_t x = 0;
    int32_t y = 0;
    uint8_t keyState = 0;  // the state after the event
    uint32_t sizeKind = SizeRestored;
    int32_t width = 0;
    int32_t height = 0;
    int32_t key = 0;
    uint16_t character = 0;
    int32_t wheelDelta = 0;
    NativeWindow otherWindow = 0;
    NativeRect rect;
    int64_t pointerId = -1;
    bool inContact = false;
    int32_t buttonKind = 0;  // touch: 0 first, 1 second, 2 third button
    uint32_t timerId = 0;
    uint64_t timer = 0;  // Timer: the window system's timer handle
    uintptr_t userData = 0;
    std::vector<std::string> paths;  // DropFiles
};

// One monitor: its bounds and its work area (the part not taken by panels) on the screen.
struct NativeMonitor {
    NativeRect bounds;
    NativeRect workArea;
    bool primary = false;
};

// What a new window is.
struct NativeWindowParams {
    std::string className;  // a class registered with RegisterWindowClass
    std::string title;
    NativeRect rect;  // screen rectangle (the client area)
    bool inTaskBar = true;
};

// Show commands of ShowWindow.
enum class NativeShow { Hide, Normal, Minimize, Restore };

// The X11 selection targets the clipboard serves and reads.
enum class ClipboardTarget { Utf8String, Latin1String };

// What a display's OpenGL is known to be before any GL driver is loaded: none (no GLX on the
// server), only a software rasteriser, or not known until a context names its renderer.
enum class GlOutlook { NoGlx, Software, Unknown };

class NativeDisplay {
public:
    virtual ~NativeDisplay();

    // ----- the clock ------------------------------------------------------------------------
    // Every time the window system and the display read comes from this clock (the system
    // clock unless a test sets its own; not owned).
    uint32_t Now() { return clock->Now(); }
    MillisecondClock& GetClock() { return *clock; }
    void SetClock(MillisecondClock* given) { clock = given ? given : &GetSystemMillisecondClock(); }

    // ----- the display ----------------------------------------------------------------------
    // The DPI of the display (X11: Xft.dpi; 96 when it gives none) and of one window (the same
    // on X11, without a lower bound).
    virtual double GetDpi() = 0;
    virtual double GetWindowDpi(NativeWindow window) = 0;
    // The monitors, the primary one among them; never empty.
    virtual std::vector<NativeMonitor> GetMonitors() = 0;
    // The X connection for the GLX layer; null on a display without one.
    virtual _XDisplay* GetXDisplay() { return nullptr; }
    // What its OpenGL will be, asked without loading a GL driver; a display that cannot tell
    // says Unknown when it has a connection for the GLX layer.
    virtual GlOutlook GetGlOutlook() { return GetXDisplay() != nullptr ? GlOutlook::Unknown : GlOutlook::NoGlx; }

    // ----- windows --------------------------------------------------------------------------
    // A class is a name with its kind: withGl windows get the visual of
    // the GLX layer's frame-buffer config. False when the display refuses the class (no such
    // config for a GL class).
    virtual bool RegisterWindowClass(const std::string& className, bool withGl) = 0;
    virtual void UnregisterWindowClass(const std::string& className) = 0;
    // Creates an unmapped, undecorated window placed by its client origin; 0 on failure.
    virtual NativeWindow CreateWindow(const NativeWindowParams& params) = 0;
    // An unmapped 1 x 1 input-only window (timers and GL set-up use it); 0 on failure.
    virtual NativeWindow CreateTemporaryWindow() = 0;
    // Destroys the window; messages still waiting for it are dropped. 0 does nothing.
    virtual void DestroyWindow(NativeWindow window) = 0;
    virtual bool WindowExists(NativeWindow window) = 0;

    virtual void SetWindowTitle(NativeWindow window, const std::string& title) = 0;
    // Shows (maps), hides, minimises or restores. Showing makes the whole window invalid
    // (it arrives as a Paint of the whole window).
    virtual void ShowWindow(NativeWindow window, NativeShow show) = 0;
    // The shown flag that ShowWindow keeps (minimised windows stay shown).
    virtual bool IsWindowVisible(NativeWindow window) = 0;
    // Whether anyone can see the window's pixels: shown, and neither minimised nor unmapped by
    // another client (X11: the last MapNotify or UnmapNotify and _NET_WM_STATE_HIDDEN, as their
    // events told them, so asking costs no round trip; window managers unmap a minimised window).
    virtual bool IsWindowViewable(NativeWindow window) = 0;
    virtual bool IsWindowMinimized(NativeWindow window) = 0;
    // Moves and sizes the window; a change comes back as Move and Size messages.
    virtual void SetWindowPosition(NativeWindow window, NativePoint position) = 0;
    virtual void SetWindowSize(NativeWindow window, int32_t width, int32_t height) = 0;
    virtual void SetWindowRect(NativeWindow window, const NativeRect& rect) = 0;
    // The window's rectangle on the screen as the display keeps it: what was last asked for,
    // or what the events (the window manager's among them) told since, in their order. Never a
    // question to the server, whose answer may come before the window manager has placed a
    // window it is taking over. False when the window does not exist.
    virtual bool GetWindowRect(NativeWindow window, NativeRect& rect) = 0;
    // A client point on the screen, from the same kept rectangle (the point itself when the
    // window does not exist).
    virtual NativePoint ClientToScreen(NativeWindow window, NativePoint point) = 0;
    // The limits a user's resize keeps to (X11: WM_NORMAL_HINTS).
    virtual void SetSizeLimits(NativeWindow window, int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                               int32_t maxHeight) = 0;
    // Makes the window a child of parent (0: a top-level window again); false on failure.
    virtual bool SetParent(NativeWindow window, NativeWindow parent) = 0;
    // The top-level window that holds the window (itself when it is one).
    virtual NativeWindow GetRootWindow(NativeWindow window) = 0;
    // The window the window manager keeps above its owner (X11: WM_TRANSIENT_FOR; 0: none).
    virtual void SetOwner(NativeWindow window, NativeWindow owner) = 0;
    // Frames the window as a dialog of its owner, which the user can move, resize and close but
    // neither minimise nor maximise (X11: _NET_WM_WINDOW_TYPE_DIALOG and the functions of
    // _MOTIF_WM_HINTS), or as a normal window again. A window manager reads it when it takes the
    // window on: it is set while the window is hidden.
    virtual void SetDialogFrame(NativeWindow window, bool dialog) = 0;
    // Whether a window manager runs (X11: _NET_SUPPORTING_WM_CHECK on the root names a window
    // that names itself). One that runs owns the activation and the maximised state of the
    // top-level windows: SetForeground and SetMaximized only ask it, and its answer arrives as
    // messages (SetFocus, Size) like any change it makes of its own accord.
    virtual bool HasWindowManager() = 0;
    // Brings the window forward with the focus. With a window manager: asks it to activate the
    // window (X11: _NET_ACTIVE_WINDOW as a normal application, with the time of the last input)
    // and nothing more. Without one: raises the window and gives it the focus.
    virtual void SetForeground(NativeWindow window) = 0;
    // Gives the window the keyboard focus directly (a window inside another program's window,
    // which no window manager activates).
    virtual void SetFocus(NativeWindow window) = 0;
    // Asks the window manager to maximise the window or to restore it (X11: _NET_WM_STATE with
    // both maximised atoms; a window not shown yet carries the state into its mapping). The
    // outcome arrives as a Size message of its kind. Without a window manager nothing happens.
    virtual void SetMaximized(NativeWindow window, bool maximized) = 0;
    // The active window (ours or another program's; 0: none known).
    virtual NativeWindow GetForegroundWindow() = 0;
    // Whether the window takes dropped files (X11: XdndAware).
    virtual void SetAcceptDrops(NativeWindow window, bool accept) = 0;
    // Answers the drop of the last DropFiles message for the window.
    virtual void FinishDrop(NativeWindow window, bool accepted) = 0;
    // Inverts the one-pixel outline of rect on the screen; the same call again undoes it.
    virtual void InvertScreenFrame(const NativeRect& rect) = 0;

    // ----- presenting -----------------------------------------------------------------------
    // Copies rect of an image of width x height pixels (0xAARRGGBB rows of stride pixels, the
    // alpha ignored) to the same place of the window, clipped to the image and the window.
    virtual void Present(NativeWindow window, const uint32_t* pixels, int32_t stride, int32_t width, int32_t height,
                         const NativeRect& rect) = 0;

    // ----- pointer, cursor and keyboard -----------------------------------------------------
    // Defines the cursor of the window: a standard shape (the display picks its own for each;
    // StdCursor::Hollow hides the pointer, a cursor that is no shape leaves it) or an image cursor.
    virtual void SetStandardCursor(NativeWindow window, StdCursor type) = 0;
    // A cursor of width x height 0xAARRGGBB pixels (alpha 0 transparent, 0xFF opaque) with its
    // hot spot inside; 0 on failure.
    virtual NativeCursor CreateImageCursor(const uint32_t* pixels, int32_t width, int32_t height, int32_t hotX,
                                           int32_t hotY) = 0;
    virtual void SetImageCursor(NativeWindow window, NativeCursor cursor) = 0;
    virtual void DestroyCursor(NativeCursor cursor) = 0;
    // Pointer capture (X11: a pointer grab). A lost capture comes back as CaptureChanged. False
    // when the capture is refused (another client holds a grab, the window is not viewable):
    // then no window holds it and the window gets CaptureChanged, as for a capture lost at once.
    virtual bool SetCapture(NativeWindow window) = 0;
    virtual void ReleaseCapture() = 0;
    virtual NativePoint GetCursorPos() = 0;
    // Moves the pointer (screen coordinates); the moves it causes never arrive as MouseMove.
    virtual void WarpPointer(NativePoint position) = 0;
    // Asks for one MouseLeave when the pointer next leaves the window.
    virtual void TrackMouseLeave(NativeWindow window) = 0;
    // The key-state bits of the input message handed out last, else of the pointer now. A focus
    // change (also a grab's) ends what that message held: the pointer's state counts again until
    // the next input, so a key whose release went to another client is not held for ever.
    virtual uint8_t GetKeyState() = 0;

    // ----- input ----------------------------------------------------------------------------
    // Takes the next input message without waiting; false when none is waiting.
    virtual bool NextInput(NativeMessage& message) = 0;
    // Waits until input may be waiting, Wake is called or timeoutMs pass (-1: no limit). With
    // a manual clock a wait never sleeps: it advances the clock by the timeout instead. True
    // when it ended for something that arrived (an event of the display, even one that makes no
    // message, or a wake), false when the time ran out.
    virtual bool Wait(int32_t timeoutMs) = 0;
    // Ends a Wait on the GUI thread; any thread may call it.
    virtual void Wake() = 0;

    // ----- clipboard ------------------------------------------------------------------------
    // Takes the clipboard with the text in both targets; 0, or an errno value when the
    // clipboard cannot be taken.
    virtual int SetClipboardText(const std::string& utf8, const std::string& latin1) = 0;
    // True while the data given last is still the clipboard's.
    virtual bool OwnsClipboard() = 0;
    // The bytes of a target: 0, ENODATA (no owner, or the owner refused), ETIMEDOUT (no answer
    // in time) or ENOMEM (too large).
    virtual int GetClipboardTarget(ClipboardTarget target, std::string& bytes) = 0;
    // Hands owned clipboard data over to a clipboard manager before the display goes.
    virtual void HandOverClipboard() = 0;

    // ----- message box ----------------------------------------------------------------------
    // A modal box with the text, one "OK" button and the title; while it is up, pump runs
    // whenever messages for other windows wait. False when the display cannot show one.
    virtual bool ShowMessageBox(const std::string& text, const std::string& title,
                                const std::function<void()>& pump) = 0;

protected:
    NativeDisplay() = default;

private:
    MillisecondClock* clock = &GetSystemMillisecondClock();
};

}  // namespace platform
