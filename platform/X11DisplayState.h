// What the files of the X11 display share: the records it keeps of its windows, its classes and
// the last press, the atoms it interns at the start, and the state behind X11Display.
#pragma once

#include "platform/DisplayScale.h"
#include "platform/GlxPlatform.h"
#include "platform/WakeEvent.h"
#include "platform/X11Clipboard.h"
#include "platform/X11Display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform {

namespace x11 {

constexpr long XdndVersion = 5;
constexpr uint32_t DoubleClickMilliseconds = 500;
constexpr int32_t DoubleClickDistance = 2;

// The atoms the display uses, interned in one round trip.
struct Atoms {
    Atom wmProtocols, wmDeleteWindow, wmState, netWmPid, netWmState, netWmStateSkipTaskbar, netWmStateMaximizedVert,
        netWmStateMaximizedHorz, netWmStateHidden, netWmName, utf8String, netActiveWindow, netSupportingWmCheck,
        netWorkArea, netCurrentDesktop, motifHints, netWmWindowType, netWmWindowTypeDialog, xdndAware, xdndEnter,
        xdndPosition, xdndStatus, xdndLeave, xdndDrop, xdndFinished, xdndSelection, xdndTypeList, xdndActionCopy,
        uriList, dropProperty;
};

struct PresentImage {
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool shared = false;
    int32_t width = 0, height = 0;
};

struct Drop {
    Window source = 0;
    bool offersUris = false;
    bool waitingForData = false;
    bool answerPending = false;  // a DropFiles message went out, FinishDrop not yet called
};

struct WindowRecord {
    std::string className;
    bool temporary = false;
    Colormap colormap = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;  // made at the first present
    XIC inputContext = nullptr;
    bool shown = false;
    bool trackingLeave = false;
    bool leaveHeld = false;  // the pointer left while held; the leave comes at the release
    bool acceptDrops = false;
    NativeWindow parent = 0;  // ours, made so by SetParent; 0 for a top-level window
    // The rectangle the window system keeps, so that no reader asks the server (whose answer
    // may come before the window manager has placed a window it is taking over). A top-level
    // window's is on the screen, an embedded one's within its parent. Our own requests set it
    // at once; the events change it as they come, in their order: a real ConfigureNotify in
    // the coordinates of the X parent at its time, the window manager's synthetic one on the
    // screen, a ReparentNotify in its new parent's. An event the server made before it took our
    // last request is older than the request, and changes nothing.
    NativeRect rect;
    unsigned long requestSerial = 0;  // of our last request that moves, sizes or reparents it
    Window xParent = 0;               // the X parent as the events last told (the root until then)
    // What Move and Size messages told last: a change of the kept rectangle is told once.
    bool reportedKnown = false;
    NativeRect reported;
    bool maximized = false;  // both maximised atoms in _NET_WM_STATE when last looked at
    bool mapped = false;     // the last of MapNotify and UnmapNotify was a MapNotify
    bool hidden = false;     // _NET_WM_STATE_HIDDEN when last looked at (a minimised window)
    std::set<int64_t> touches;
    Drop drop;
    PresentImage present;
};

struct ClassRecord {
    bool withGl = false;
};

struct Press {
    unsigned int button = 0;
    uint32_t time = 0;
    int32_t x = 0, y = 0;  // root coordinates
    bool wasDouble = false;
    bool valid = false;
};

}  // namespace x11

struct X11Display::State {
    X11Display* owner = nullptr;
    Display* display = nullptr;
    Window root = 0;
    int screen = 0;
    x11::Atoms atoms{};
    std::unique_ptr<X11Clipboard> clipboard;
    WakeEvent wake;
    // Until when a wait's poll that found the connection quiet is taken as still true, so that
    // the retrievals right after it (the tick it woke for, the look before the next wait) ask the
    // socket nothing: the next Wait reads it again before it sleeps.
    std::chrono::steady_clock::time_point quietUntil{};
    // Events translated so far, and as the last wait saw them: a wait after events that made no
    // message (a property, a map) still reports that something arrived.
    uint64_t translated = 0;
    uint64_t translatedAtWait = 0;
    XIM inputMethod = nullptr;
    int xiOpcode = -1;  // XInput 2.2 with touch, else -1
    bool hasShm = false;
    bool hasRandr = false;
    int randrEventBase = 0;
    // The monitors as last read, kept until a RandR notification, a ConfigureNotify of the root
    // or a change of the work areas or the current desktop says they changed.
    std::vector<NativeMonitor> monitors;
    bool monitorsKnown = false;
    double dpi = DefaultDpi;
    std::string programName;
    std::string hostName;
    GlxConfig glConfig = nullptr;
    bool glChecked = false;

    std::map<std::string, x11::ClassRecord> classes;
    std::map<NativeWindow, x11::WindowRecord> windows;
    std::deque<NativeMessage> input;

    Cursor standardCursors[StdCursorCount] = {};
    std::set<NativeCursor> imageCursors;

    NativeWindow capture = 0;
    // Where the pointer is, from the last pointer event of our windows while it is in one of
    // them (every one selects motion and crossings): what GetCursorPos answers without asking
    // the server. Unknown after a leave, a warp or a move onto another screen.
    bool pointerKnown = false;
    NativePoint pointer;
    void NotePointer(bool sameScreen, int x, int y)
    {
        pointerKnown = sameScreen;
        pointer = NativePoint{x, y};
    }
    bool warpPending = false;
    NativePoint warpTarget;
    x11::Press lastPress;
    Time lastInputTime = CurrentTime;  // of the last key, button or touch event
    bool windowManagerKnown = false;   // false: look again (the root's check property changed)
    bool windowManager = false;
    bool handedInput = false;
    uint8_t lastKeyState = 0;
    GC xorGc = nullptr;

    // The message box up now: its window's events go to it, also when the pump's NextInput
    // reads them.
    Window boxWindow = 0;
    std::function<bool(XEvent&)> boxHandler;
    bool boxAnswered = false;

    x11::WindowRecord* Find(NativeWindow window)
    {
        const auto found = windows.find(window);
        return found == windows.end() ? nullptr : &found->second;
    }
    NativeMessage Message(NativeWindow window, NativeMessageCode code)
    {
        NativeMessage message;
        message.window = window;
        message.code = code;
        message.time = owner->Now();
        return message;
    }
    void Queue(NativeMessage message) { input.push_back(std::move(message)); }
    // Whether an event waits: in Xlib's queue, or (unless a wait's poll just found the connection
    // quiet) on the connection.
    bool EventsArrived();
    // Translates the events that have arrived while no message waits.
    void TranslateArrived();
    // The notches of a fast spin that are already queued, in the same direction at the same
    // place with no modifier held, join the first one: one scroll for them all, so that the
    // program never falls behind the wheel.
    void JoinQueuedNotches(NativeMessage& wheel);

    void Translate(XEvent& event);
    bool TranslateScreenChange(XEvent& event);
    void TranslateMotion(const XMotionEvent& event, NativeWindow window);
    void TranslateEnter(const XCrossingEvent& crossing, NativeWindow window, x11::WindowRecord& record);
    void TranslateLeave(const XCrossingEvent& crossing, NativeWindow window, x11::WindowRecord& record);
    void QueueMove(NativeWindow window, int x, int y, unsigned int state);
    bool HasLaterConfigure(const XConfigureEvent& event);
    void TranslateConfigure(const XConfigureEvent& event, x11::WindowRecord& record);
    void TranslateReparent(const XReparentEvent& event, x11::WindowRecord& record);
    void ReportRect(NativeWindow window, x11::WindowRecord& record);
    NativePoint ScreenOrigin(const x11::WindowRecord& record);
    void TranslateButton(const XButtonEvent& event, bool press);
    void TranslateKey(XKeyEvent& event, bool press);
    void TranslateTouch(XGenericEventCookie& cookie);
    void TranslateClientMessage(const XClientMessageEvent& event);
    void TranslateDropData(const XSelectionEvent& event);
    void TranslateFocus(const XFocusChangeEvent& event, bool gained);
    void TranslateState(NativeWindow window, x11::WindowRecord& record);
    bool HasWindowManager();
    void CheckDpi();
    void EndCapture(NativeMessageCode reason);
    void DeliverHeldLeave(NativeWindow window, x11::WindowRecord& record);
    void SendDnd(Window target, Atom type, long l0, long l1, long l2, long l3, long l4);
    void ReleasePresentImage(x11::PresentImage& image);
    bool MakePresentImage(x11::PresentImage& image, Visual* visual, int depth, int32_t width, int32_t height);
    // The window manager's states of the window that the display follows (_NET_WM_STATE).
    struct WmStates {
        bool maximized = false;  // both maximised atoms
        bool hidden = false;
    };
    WmStates ReadWmStates(Window window);
    std::vector<long> ReadCardinals(Window window, Atom property);
    // The monitors and their work areas, asked of the server.
    std::vector<NativeMonitor> ReadMonitors();
};

}  // namespace platform
