#include "platform/X11Display.h"

#include "platform/ClipboardBlocks.h"
#include "platform/DisplayScale.h"
#include "platform/Entry.h"
#include "platform/GlxPlatform.h"
#include "platform/UriList.h"
#include "platform/WakeEvent.h"
#include "platform/X11Clipboard.h"
#include "platform/X11Connection.h"
#include "platform/X11Keys.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <langinfo.h>
#include <map>
#include <set>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

namespace platform {

namespace {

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

const char* const atomNames[] = {"WM_PROTOCOLS",
                                 "WM_DELETE_WINDOW",
                                 "WM_STATE",
                                 "_NET_WM_PID",
                                 "_NET_WM_STATE",
                                 "_NET_WM_STATE_SKIP_TASKBAR",
                                 "_NET_WM_STATE_MAXIMIZED_VERT",
                                 "_NET_WM_STATE_MAXIMIZED_HORZ",
                                 "_NET_WM_STATE_HIDDEN",
                                 "_NET_WM_NAME",
                                 "UTF8_STRING",
                                 "_NET_ACTIVE_WINDOW",
                                 "_NET_SUPPORTING_WM_CHECK",
                                 "_NET_WORKAREA",
                                 "_NET_CURRENT_DESKTOP",
                                 "_MOTIF_WM_HINTS",
                                 "_NET_WM_WINDOW_TYPE",
                                 "_NET_WM_WINDOW_TYPE_DIALOG",
                                 "XdndAware",
                                 "XdndEnter",
                                 "XdndPosition",
                                 "XdndStatus",
                                 "XdndLeave",
                                 "XdndDrop",
                                 "XdndFinished",
                                 "XdndSelection",
                                 "XdndTypeList",
                                 "XdndActionCopy",
                                 "text/uri-list",
                                 "QUARRIO_DROP"};
static_assert(sizeof(Atoms) == sizeof(Atom) * std::size(atomNames));

// The font cursors of the standard shapes in number order (Hollow hides the pointer, made apart).
constexpr unsigned int standardShapes[StdCursorCount] = {
    XC_left_ptr,          XC_watch,    XC_crosshair, XC_xterm,   XC_hand2,  XC_X_cursor,
    XC_left_ptr,          XC_left_ptr, XC_left_ptr,  XC_fleur,   XC_sizing, XC_sb_v_double_arrow,
    XC_sb_h_double_arrow, XC_left_ptr, XC_hand2,     XC_X_cursor};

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

// The buttons a crossing's state can show held (the wheel's buttons never stay down).
constexpr unsigned int AnyButtonMasks = Button1Mask | Button2Mask | Button3Mask;

uint8_t KeyStateOfMask(unsigned int mask)
{
    uint8_t state = 0;
    if (mask & Button1Mask)
        state |= KeyStateLeftButton;
    if (mask & Button2Mask)
        state |= KeyStateMiddleButton;
    if (mask & Button3Mask)
        state |= KeyStateRightButton;
    if (mask & ControlMask)
        state |= KeyStateControl;
    if (mask & Mod1Mask)
        state |= KeyStateAlt;
    if (mask & ShiftMask)
        state |= KeyStateShift;
    return state;
}

uint8_t ButtonBit(unsigned int button)
{
    switch (button) {
    case Button1: return KeyStateLeftButton;
    case Button2: return KeyStateMiddleButton;
    case Button3: return KeyStateRightButton;
    default: return 0;
    }
}

// The key-state bit a modifier key's virtual key stands for.
uint8_t ModifierBit(uint32_t virtualKey)
{
    switch (virtualKey) {
    case 0x10: return KeyStateShift;
    case 0x11: return KeyStateControl;
    case 0x12: return KeyStateAlt;
    default: return 0;
    }
}

// UTF-8 of the input method into UTF-16 units (faults become U+FFFD, as clipboard text does).
std::u16string Utf16Units(const std::string& utf8)
{
    std::u16string units;
    for (size_t i = 0; i < utf8.size();) {
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        char32_t c = 0xFFFD;
        size_t length = 1;
        if (b0 < 0x80) {
            c = b0;
        } else {
            length = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 1;
            if (length > 1 && i + length <= utf8.size()) {
                c = b0 & (0x7F >> length);
                for (size_t k = 1; k < length; ++k) {
                    const auto b = static_cast<unsigned char>(utf8[i + k]);
                    if ((b & 0xC0) != 0x80) {
                        c = 0xFFFD;
                        length = k;
                        break;
                    }
                    c = (c << 6) | (b & 0x3F);
                }
                if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
                    c = 0xFFFD;
            } else {
                length = 1;
            }
        }
        i += length;
        if (c >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(c);
        }
    }
    return units;
}

// Characters from the input context must be UTF-8: the C type locale is the environment's
// when that is UTF-8, else "C.UTF-8"; numbers keep the "C" locale.
// The executable's file name: both parts of every window's WM_CLASS, by which taskbars group
// the windows of one program and pin it.
std::string ProgramName()
{
    const std::string path = GetExecutablePathBytes();
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.empty() ? std::string(program_invocation_short_name) : name;
}

void SetUpCharacterLocale()
{
    if (std::setlocale(LC_CTYPE, "") == nullptr || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");
    XSetLocaleModifiers("");
}

}  // namespace

struct X11Display::State {
    X11Display* owner = nullptr;
    Display* display = nullptr;
    Window root = 0;
    int screen = 0;
    Atoms atoms{};
    std::unique_ptr<X11Clipboard> clipboard;
    WakeEvent wake;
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

    std::map<std::string, ClassRecord> classes;
    std::map<NativeWindow, WindowRecord> windows;
    std::deque<NativeMessage> input;

    Cursor standardCursors[StdCursorCount] = {};
    std::set<NativeCursor> imageCursors;

    NativeWindow capture = 0;
    bool warpPending = false;
    NativePoint warpTarget;
    Press lastPress;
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

    WindowRecord* Find(NativeWindow window)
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
    // The notches of a fast spin that are already queued, in the same direction at the same
    // place with no modifier held, join the first one: one scroll for them all, so that the
    // program never falls behind the wheel.
    void JoinQueuedNotches(NativeMessage& wheel)
    {
        constexpr uint8_t modifiers = KeyStateControl | KeyStateAlt | KeyStateShift;
        constexpr int32_t mostNotches = 1 << 16;
        if ((wheel.keyState & modifiers) != 0)
            return;
        for (;;) {
            while (input.empty() && XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                Translate(event);
            }
            if (input.empty())
                return;
            const NativeMessage& next = input.front();
            if (next.code != NativeMessageCode::MouseWheel || next.window != wheel.window ||
                next.keyState != wheel.keyState || next.x != wheel.x || next.y != wheel.y ||
                (next.wheelDelta > 0) != (wheel.wheelDelta > 0) || std::abs(wheel.wheelDelta) >= mostNotches * 120)
                return;
            wheel.wheelDelta += next.wheelDelta;
            input.pop_front();
        }
    }

    void Translate(XEvent& event);
    bool HasLaterConfigure(const XConfigureEvent& event);
    void TranslateConfigure(const XConfigureEvent& event, WindowRecord& record);
    void TranslateReparent(const XReparentEvent& event, WindowRecord& record);
    void ReportRect(NativeWindow window, WindowRecord& record);
    NativePoint ScreenOrigin(const WindowRecord& record);
    void TranslateButton(const XButtonEvent& event, bool press);
    void TranslateKey(XKeyEvent& event, bool press);
    void TranslateTouch(XGenericEventCookie& cookie);
    void TranslateClientMessage(const XClientMessageEvent& event);
    void TranslateDropData(const XSelectionEvent& event);
    void TranslateFocus(const XFocusChangeEvent& event, bool gained);
    void TranslateState(NativeWindow window, WindowRecord& record);
    bool HasWindowManager();
    void CheckDpi();
    void EndCapture(NativeMessageCode reason);
    void DeliverHeldLeave(NativeWindow window, WindowRecord& record);
    void SendDnd(Window target, Atom type, long l0, long l1, long l2, long l3, long l4);
    void ReleasePresentImage(PresentImage& image);
    bool MakePresentImage(PresentImage& image, Visual* visual, int depth, int32_t width, int32_t height);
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

std::unique_ptr<X11Display> X11Display::Open(const std::string& name)
{
    SetUpCharacterLocale();
    Display* display = OpenXDisplay(name);
    if (display == nullptr)
        return nullptr;
    auto state = std::make_unique<State>();
    State& s = *state;
    s.display = display;
    s.screen = DefaultScreen(display);
    s.root = RootWindow(display, s.screen);
    XInternAtoms(display, const_cast<char**>(atomNames), static_cast<int>(std::size(atomNames)), False,
                 reinterpret_cast<Atom*>(&s.atoms));
    s.clipboard = std::make_unique<X11Clipboard>(display);
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(display, True, &detectable);
    s.inputMethod = XOpenIM(display, nullptr, nullptr, nullptr);
    int event = 0, error = 0, opcode = 0;
    if (XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) {
        int major = 2, minor = 2;
        if (XIQueryVersion(display, &major, &minor) == Success && (major > 2 || (major == 2 && minor >= 2)))
            s.xiOpcode = opcode;
    }
    s.hasShm = XShmQueryExtension(display);
    s.hasRandr = XRRQueryExtension(display, &event, &error);
    s.randrEventBase = event;
    if (s.hasRandr)
        XRRSelectInput(display, s.root, RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    // The root's own ConfigureNotify tells of a new screen size and of monitors set or removed.
    XSelectInput(display, s.root, PropertyChangeMask | StructureNotifyMask);
    s.dpi = ReadXftDpi(ReadResourceManager(display));
    s.programName = ProgramName();
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0)
        s.hostName = host;
    return std::unique_ptr<X11Display>(new X11Display(std::move(state)));
}

X11Display::X11Display(std::unique_ptr<State> given) : state(std::move(given))
{
    state->owner = this;
}

X11Display::~X11Display()
{
    State& s = *state;
    while (!s.windows.empty())
        DestroyWindow(s.windows.begin()->first);
    for (Cursor cursor : s.standardCursors) {
        if (cursor != 0)
            XFreeCursor(s.display, cursor);
    }
    for (NativeCursor cursor : s.imageCursors)
        XFreeCursor(s.display, static_cast<Cursor>(cursor));
    if (s.xorGc != nullptr)
        XFreeGC(s.display, s.xorGc);
    if (s.inputMethod != nullptr)
        XCloseIM(s.inputMethod);
    s.clipboard.reset();
    if (s.glConfig == nullptr) {
        CloseXDisplay(s.display);
        return;
    }
    // GL contexts made on this connection are released after the window system is gone (the
    // OpenGL drawer's state outlives it): the connection stays open until the process ends.
    static auto* const keptConnections = new std::vector<Display*>();
    XFlush(s.display);
    keptConnections->push_back(s.display);
}

// ----- the display ---------------------------------------------------------------------------

double X11Display::GetDpi()
{
    return state->dpi;
}

double X11Display::GetWindowDpi(NativeWindow)
{
    return state->dpi;
}

_XDisplay* X11Display::GetXDisplay()
{
    return state->display;
}

std::vector<long> X11Display::State::ReadCardinals(Window window, Atom property)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        if (format == 32) {
            const long* longs = reinterpret_cast<const long*>(data);
            values.assign(longs, longs + count);
        }
        XFree(data);
    }
    return values;
}

std::vector<NativeMonitor> X11Display::GetMonitors()
{
    State& s = *state;
    if (!s.monitorsKnown) {
        s.monitors = s.ReadMonitors();
        s.monitorsKnown = true;
    }
    return s.monitors;
}

std::vector<NativeMonitor> X11Display::State::ReadMonitors()
{
    std::vector<NativeMonitor> monitors;
    if (hasRandr) {
        int count = 0;
        XRRMonitorInfo* infos = XRRGetMonitors(display, root, True, &count);
        for (int i = 0; i < count; ++i) {
            NativeMonitor m;
            m.bounds = {infos[i].x, infos[i].y, infos[i].x + infos[i].width, infos[i].y + infos[i].height};
            m.primary = infos[i].primary != 0;
            monitors.push_back(m);
        }
        if (infos != nullptr)
            XRRFreeMonitors(infos);
    }
    if (monitors.empty()) {
        NativeMonitor m;
        m.bounds = {0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
        monitors.push_back(m);
    }
    if (std::none_of(monitors.begin(), monitors.end(), [](const NativeMonitor& m) { return m.primary; }))
        monitors.front().primary = true;
    // The current desktop's work area, cut to each monitor.
    const std::vector<long> areas = ReadCardinals(root, atoms.netWorkArea);
    const std::vector<long> desktop = ReadCardinals(root, atoms.netCurrentDesktop);
    const size_t index = desktop.empty() || desktop[0] < 0 ? 0 : static_cast<size_t>(desktop[0]);
    for (NativeMonitor& m : monitors) {
        m.workArea = m.bounds;
        if (areas.size() < 4 * index + 4)
            continue;
        const long* a = &areas[4 * index];
        const NativeRect work{static_cast<int32_t>(a[0]), static_cast<int32_t>(a[1]), static_cast<int32_t>(a[0] + a[2]),
                              static_cast<int32_t>(a[1] + a[3])};
        const NativeRect cut{std::max(work.left, m.bounds.left), std::max(work.top, m.bounds.top),
                             std::min(work.right, m.bounds.right), std::min(work.bottom, m.bounds.bottom)};
        if (!cut.IsEmpty())
            m.workArea = cut;
    }
    return monitors;
}

void X11Display::State::CheckDpi()
{
    const double now = ReadXftDpi(ReadResourceManager(display));
    if (now == dpi)
        return;
    dpi = now;
    for (const auto& [window, record] : windows) {
        if (!record.temporary)
            Queue(Message(window, NativeMessageCode::DpiChanged));
    }
}

// ----- windows -------------------------------------------------------------------------------

GlOutlook X11Display::GetGlOutlook()
{
    return PredictGlOutlook(state->display);
}

bool X11Display::RegisterWindowClass(const std::string& className, bool withGl)
{
    State& s = *state;
    if (withGl) {
        if (!s.glChecked) {
            s.glChecked = true;
            s.glConfig = HasGlx13(s.display) ? ChooseGlxConfig(s.display) : nullptr;
        }
        if (s.glConfig == nullptr)
            return false;
    }
    s.classes[className] = ClassRecord{withGl};
    return true;
}

void X11Display::UnregisterWindowClass(const std::string& className)
{
    state->classes.erase(className);
}

NativeWindow X11Display::CreateWindow(const NativeWindowParams& params)
{
    State& s = *state;
    const auto found = s.classes.find(params.className);
    if (found == s.classes.end())
        return 0;
    Visual* visual = DefaultVisual(s.display, s.screen);
    int depth = DefaultDepth(s.display, s.screen);
    Colormap colormap = 0;
    XSetWindowAttributes attributes{};
    unsigned long mask = CWEventMask | CWBorderPixel | CWBackPixmap | CWBitGravity;
    if (found->second.withGl) {
        XId visualId = 0;
        if (!GetGlxConfigVisual(s.display, s.glConfig, visualId, depth))
            return 0;
        XVisualInfo wanted{};
        wanted.visualid = visualId;
        int count = 0;
        XVisualInfo* infos = XGetVisualInfo(s.display, VisualIDMask, &wanted, &count);
        if (infos == nullptr || count == 0)
            return 0;
        visual = infos[0].visual;
        depth = infos[0].depth;
        XFree(infos);
        colormap = XCreateColormap(s.display, s.root, visual, AllocNone);
        attributes.colormap = colormap;
        mask |= CWColormap;
    }
    attributes.event_mask = ExposureMask | StructureNotifyMask | FocusChangeMask | KeyPressMask | KeyReleaseMask |
                            ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                            LeaveWindowMask | PropertyChangeMask;
    attributes.border_pixel = 0;
    attributes.background_pixmap = None;
    attributes.bit_gravity = NorthWestGravity;
    const NativeRect& r = params.rect;
    const uint64_t errors = GetXErrorCount();
    const Window window =
        XCreateWindow(s.display, s.root, r.left, r.top, static_cast<unsigned>(std::max(1, r.Width())),
                      static_cast<unsigned>(std::max(1, r.Height())), 0, depth, InputOutput, visual, mask, &attributes);
    if (window == 0 || RaisedXError(s.display, errors)) {
        if (colormap != 0)
            XFreeColormap(s.display, colormap);
        return 0;
    }
    WindowRecord& record = s.windows[window];
    record.className = params.className;
    record.colormap = colormap;
    record.visual = visual;
    record.depth = depth;
    record.rect = {r.left, r.top, r.left + std::max(1, r.Width()), r.top + std::max(1, r.Height())};
    record.xParent = s.root;

    // The program's name is both parts of WM_CLASS, whatever the class; with the process id and
    // the machine, a window manager knows whose window it is.
    std::string name = s.programName;
    XClassHint classHint{name.data(), name.data()};
    XSetClassHint(s.display, window, &classHint);
    const long pid = static_cast<long>(getpid());
    XChangeProperty(s.display, window, s.atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    if (!s.hostName.empty())
        XChangeProperty(s.display, window, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(s.hostName.data()), static_cast<int>(s.hostName.size()));
    XSetWMProtocols(s.display, window, &s.atoms.wmDeleteWindow, 1);
    SetDialogFrame(window, false);
    if (!params.inTaskBar)
        XChangeProperty(s.display, window, s.atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&s.atoms.netWmStateSkipTaskbar), 1);
    XSizeHints hints{};
    hints.flags = USPosition | PPosition | PWinGravity;
    hints.x = r.left;
    hints.y = r.top;
    hints.win_gravity = StaticGravity;  // placed by the client origin
    XSetWMNormalHints(s.display, window, &hints);
    SetWindowTitle(window, params.title);
    if (s.inputMethod != nullptr)
        record.inputContext = XCreateIC(s.inputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                                        XNClientWindow, window, XNFocusWindow, window, nullptr);
    if (s.xiOpcode >= 0) {
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_TouchBegin);
        XISetMask(bits, XI_TouchUpdate);
        XISetMask(bits, XI_TouchEnd);
        XIEventMask xiMask{XIAllMasterDevices, sizeof bits, bits};
        XISelectEvents(s.display, window, &xiMask, 1);
    }
    return window;
}

NativeWindow X11Display::CreateTemporaryWindow()
{
    State& s = *state;
    XSetWindowAttributes attributes{};
    const Window window =
        XCreateWindow(s.display, s.root, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &attributes);
    if (window == 0)
        return 0;
    WindowRecord& record = s.windows[window];
    record.temporary = true;
    record.rect = {-1, -1, 0, 0};
    record.xParent = s.root;
    return window;
}

void X11Display::DestroyWindow(NativeWindow window)
{
    State& s = *state;
    WindowRecord* record = s.Find(window);
    if (record == nullptr)
        return;
    if (s.capture == window) {
        XUngrabPointer(s.display, CurrentTime);
        s.capture = 0;
    }
    if (record->inputContext != nullptr)
        XDestroyIC(record->inputContext);
    s.ReleasePresentImage(record->present);
    if (record->gc != nullptr)
        XFreeGC(s.display, record->gc);
    XDestroyWindow(s.display, window);
    if (record->colormap != 0)
        XFreeColormap(s.display, record->colormap);
    s.windows.erase(window);
    s.input.erase(
        std::remove_if(s.input.begin(), s.input.end(), [&](const NativeMessage& m) { return m.window == window; }),
        s.input.end());
    XFlush(s.display);
}

bool X11Display::WindowExists(NativeWindow window)
{
    return state->Find(window) != nullptr;
}

void X11Display::SetWindowTitle(NativeWindow window, const std::string& title)
{
    State& s = *state;
    if (s.Find(window) == nullptr)
        return;
    XChangeProperty(s.display, window, s.atoms.netWmName, s.atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    XStoreName(s.display, window, title.c_str());
}

void X11Display::ShowWindow(NativeWindow window, NativeShow show)
{
    State& s = *state;
    WindowRecord* record = s.Find(window);
    if (record == nullptr)
        return;
    switch (show) {
    case NativeShow::Hide:
        record->shown = false;
        for (int64_t touch : record->touches) {
            NativeMessage lost = s.Message(window, NativeMessageCode::PointerCaptureChanged);
            lost.pointerId = touch;
            s.Queue(std::move(lost));
        }
        record->touches.clear();
        XUnmapWindow(s.display, window);
        break;
    case NativeShow::Minimize:
        record->shown = true;
        XIconifyWindow(s.display, window, s.screen);
        break;
    case NativeShow::Normal:
    case NativeShow::Restore: {
        const bool wasShown = record->shown;
        record->shown = true;
        // Unless a window manager takes the request over, the server maps the window before it
        // takes anything sent after this: it is viewable from here, not only from its MapNotify.
        if (record->parent != 0 || !s.HasWindowManager())
            record->mapped = true;
        XMapWindow(s.display, window);
        if (!wasShown) {
            NativeMessage paint = s.Message(window, NativeMessageCode::Paint);
            paint.rect = {0, 0, record->rect.Width(), record->rect.Height()};
            s.Queue(std::move(paint));
        }
        break;
    }
    }
    XFlush(s.display);
}

bool X11Display::IsWindowVisible(NativeWindow window)
{
    const WindowRecord* record = state->Find(window);
    return record != nullptr && record->shown;
}

bool X11Display::IsWindowViewable(NativeWindow window)
{
    const WindowRecord* record = state->Find(window);
    return record != nullptr && record->shown && record->mapped && !record->hidden;
}

bool X11Display::IsWindowMinimized(NativeWindow window)
{
    State& s = *state;
    if (s.Find(window) == nullptr)
        return false;
    const std::vector<long> wmState = s.ReadCardinals(window, s.atoms.wmState);
    return !wmState.empty() && wmState[0] == IconicState;
}

// A request is kept at once as the window's rectangle; the events that answer it (the window
// manager's own choice among them) follow in their order.
void X11Display::SetWindowPosition(NativeWindow window, NativePoint position)
{
    State& s = *state;
    WindowRecord* record = s.Find(window);
    if (record == nullptr)
        return;
    record->requestSerial = NextRequest(s.display);
    XMoveWindow(s.display, window, position.x, position.y);
    XFlush(s.display);
    record->rect = {position.x, position.y, position.x + record->rect.Width(), position.y + record->rect.Height()};
}

void X11Display::SetWindowSize(NativeWindow window, int32_t width, int32_t height)
{
    State& s = *state;
    WindowRecord* record = s.Find(window);
    if (record == nullptr)
        return;
    width = std::max(1, width);
    height = std::max(1, height);
    record->requestSerial = NextRequest(s.display);
    XResizeWindow(s.display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(s.display);
    record->rect.right = record->rect.left + width;
    record->rect.bottom = record->rect.top + height;
}

void X11Display::SetWindowRect(NativeWindow window, const NativeRect& rect)
{
    State& s = *state;
    WindowRecord* record = s.Find(window);
    if (record == nullptr)
        return;
    const int32_t width = std::max(1, rect.Width()), height = std::max(1, rect.Height());
    record->requestSerial = NextRequest(s.display);
    XMoveResizeWindow(s.display, window, rect.left, rect.top, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
    XFlush(s.display);
    record->rect = {rect.left, rect.top, rect.left + width, rect.top + height};
}

NativePoint X11Display::State::ScreenOrigin(const WindowRecord& record)
{
    NativePoint origin{record.rect.left, record.rect.top};
    const WindowRecord* inner = &record;
    // Parents are windows of ours (SetParent takes no other), and the server refuses a cycle.
    for (int depth = 0; depth < 64 && inner->parent != 0; ++depth) {
        inner = Find(inner->parent);
        if (inner == nullptr)
            break;
        origin.x += inner->rect.left;
        origin.y += inner->rect.top;
    }
    return origin;
}

bool X11Display::GetWindowRect(NativeWindow window, NativeRect& rect)
{
    State& s = *state;
    const WindowRecord* record = s.Find(window);
    if (record == nullptr)
        return false;
    const NativePoint origin = s.ScreenOrigin(*record);
    rect = {origin.x, origin.y, origin.x + record->rect.Width(), origin.y + record->rect.Height()};
    return true;
}

NativePoint X11Display::ClientToScreen(NativeWindow window, NativePoint point)
{
    State& s = *state;
    const WindowRecord* record = s.Find(window);
    if (record == nullptr)
        return point;
    const NativePoint origin = s.ScreenOrigin(*record);
    return {origin.x + point.x, origin.y + point.y};
}

void X11Display::SetSizeLimits(NativeWindow window, int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                               int32_t maxHeight)
{
    State& s = *state;
    if (s.Find(window) == nullptr)
        return;
    XSizeHints hints{};
    long supplied = 0;
    XGetWMNormalHints(s.display, window, &hints, &supplied);
    hints.flags |= PMinSize | PMaxSize;
    hints.min_width = std::max(1, minWidth);
    hints.min_height = std::max(1, minHeight);
    hints.max_width = maxWidth > 0 ? maxWidth : 32767;
    hints.max_height = maxHeight > 0 ? maxHeight : 32767;
    XSetWMNormalHints(s.display, window, &hints);
}

bool X11Display::SetParent(NativeWindow window, NativeWindow parent)
{
    State& s = *state;
    WindowRecord* record = s.Find(window);
    if (record == nullptr || (parent != 0 && s.Find(parent) == nullptr) || parent == window)
        return false;
    // The window keeps its place on the screen, in its new parent's coordinates.
    const NativePoint at = s.ScreenOrigin(*record);
    const NativePoint base = parent != 0 ? s.ScreenOrigin(*s.Find(parent)) : NativePoint{0, 0};
    const int32_t x = at.x - base.x, y = at.y - base.y;
    const Window target = parent != 0 ? static_cast<Window>(parent) : s.root;
    const uint64_t errors = GetXErrorCount();
    const unsigned long serial = NextRequest(s.display);
    XReparentWindow(s.display, window, target, x, y);
    if (RaisedXError(s.display, errors))
        return false;
    record->parent = parent;
    record->requestSerial = serial;
    record->rect = {x, y, x + record->rect.Width(), y + record->rect.Height()};
    return true;
}

NativeWindow X11Display::GetRootWindow(NativeWindow window)
{
    State& s = *state;
    for (int depth = 0; depth < 64; ++depth) {
        const WindowRecord* record = s.Find(window);
        if (record == nullptr || record->parent == 0)
            return window;
        window = record->parent;
    }
    return window;
}

void X11Display::SetOwner(NativeWindow window, NativeWindow owner)
{
    State& s = *state;
    if (s.Find(window) == nullptr)
        return;
    if (owner != 0)
        XSetTransientForHint(s.display, window, owner);
    else
        XDeleteProperty(s.display, window, XA_WM_TRANSIENT_FOR);
}

void X11Display::SetDialogFrame(NativeWindow window, bool dialog)
{
    State& s = *state;
    if (s.Find(window) == nullptr)
        return;
    // Undecorated either way (the window draws its own caption and frame): Motif hints with the
    // decorations flag and no decorations. A dialog's hints name its functions too: moving and
    // closing. Minimise and maximise are left out, and so is resizing, which the window does
    // through its own frame (a window manager honours a client's own resize whatever the hints);
    // without it a window manager that keeps maximise for dialogs has no way to maximise.
    constexpr long FunctionsFlag = 1, DecorationsFlag = 2;
    constexpr long MoveFunction = 4, CloseFunction = 32;
    const long motif[5] = {dialog ? FunctionsFlag | DecorationsFlag : DecorationsFlag,
                           dialog ? MoveFunction | CloseFunction : 0, 0, 0, 0};
    XChangeProperty(s.display, window, s.atoms.motifHints, s.atoms.motifHints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motif), 5);
    // Other windows keep the type the window manager gives them by default.
    if (dialog)
        XChangeProperty(s.display, window, s.atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&s.atoms.netWmWindowTypeDialog), 1);
    else
        XDeleteProperty(s.display, window, s.atoms.netWmWindowType);
}

bool X11Display::State::HasWindowManager()
{
    if (windowManagerKnown)
        return windowManager;
    // A window manager names its check window on the root and on that window itself; a name
    // left on the root by one that has gone names a window without it (or none at all).
    const std::vector<long> named = ReadCardinals(root, atoms.netSupportingWmCheck);
    windowManager = false;
    if (!named.empty() && named[0] != 0) {
        const uint64_t errors = GetXErrorCount();
        const std::vector<long> own = ReadCardinals(static_cast<Window>(named[0]), atoms.netSupportingWmCheck);
        windowManager = !RaisedXError(display, errors) && !own.empty() && own[0] == named[0];
    }
    windowManagerKnown = true;
    return windowManager;
}

bool X11Display::HasWindowManager()
{
    return state->HasWindowManager();
}

void X11Display::SetForeground(NativeWindow window)
{
    State& s = *state;
    if (s.Find(window) == nullptr)
        return;
    if (!s.HasWindowManager()) {
        XRaiseWindow(s.display, window);
        SetFocus(window);
        return;
    }
    // The window manager decides, and the focus follows its answer. Raising or focusing here
    // as well would race it: a focus set with a time it has already passed moves the focus
    // back to where it was a moment ago.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = s.atoms.netActiveWindow;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // a normal application
    event.xclient.data.l[1] = static_cast<long>(s.lastInputTime);
    XSendEvent(s.display, s.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(s.display);
}

void X11Display::SetMaximized(NativeWindow window, bool maximized)
{
    State& s = *state;
    WindowRecord* record = s.Find(window);
    if (record == nullptr || record->temporary || !s.HasWindowManager())
        return;
    const Atom both[2] = {s.atoms.netWmStateMaximizedVert, s.atoms.netWmStateMaximizedHorz};
    if (record->shown) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = s.atoms.netWmState;
        event.xclient.format = 32;
        event.xclient.data.l[0] = maximized ? 1 : 0;  // add, remove
        event.xclient.data.l[1] = static_cast<long>(both[0]);
        event.xclient.data.l[2] = static_cast<long>(both[1]);
        event.xclient.data.l[3] = 1;  // a normal application
        XSendEvent(s.display, s.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(s.display);
        return;
    }
    // A window not mapped yet is the client's own: its property is the state the window
    // manager takes up when it maps it.
    std::vector<Atom> states;
    for (long value : s.ReadCardinals(window, s.atoms.netWmState)) {
        if (static_cast<Atom>(value) != both[0] && static_cast<Atom>(value) != both[1])
            states.push_back(static_cast<Atom>(value));
    }
    if (maximized)
        states.insert(states.end(), both, both + 2);
    XChangeProperty(s.display, window, s.atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
    XFlush(s.display);
}

void X11Display::SetFocus(NativeWindow window)
{
    State& s = *state;
    const WindowRecord* record = s.Find(window);
    if (record == nullptr || !record->shown)
        return;
    XWindowAttributes attributes{};
    // Only a viewable window can take the focus (an unviewable one raises BadMatch).
    if (XGetWindowAttributes(s.display, window, &attributes) && attributes.map_state == IsViewable)
        XSetInputFocus(s.display, window, RevertToParent, CurrentTime);
    XFlush(s.display);
}

NativeWindow X11Display::GetForegroundWindow()
{
    State& s = *state;
    const std::vector<long> active = s.ReadCardinals(s.root, s.atoms.netActiveWindow);
    if (!active.empty() && active[0] != 0)
        return static_cast<NativeWindow>(active[0]);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(s.display, &focus, &revert);
    return focus == None || focus == PointerRoot ? 0 : static_cast<NativeWindow>(focus);
}

void X11Display::SetAcceptDrops(NativeWindow window, bool accept)
{
    State& s = *state;
    WindowRecord* record = s.Find(window);
    if (record == nullptr || record->acceptDrops == accept)
        return;
    record->acceptDrops = accept;
    if (accept) {
        const Atom version = XdndVersion;
        XChangeProperty(s.display, window, s.atoms.xdndAware, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&version), 1);
    } else {
        XDeleteProperty(s.display, window, s.atoms.xdndAware);
    }
    XFlush(s.display);
}

void X11Display::State::SendDnd(Window target, Atom type, long l0, long l1, long l2, long l3, long l4)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

void X11Display::FinishDrop(NativeWindow window, bool accepted)
{
    State& s = *state;
    WindowRecord* record = s.Find(window);
    if (record == nullptr || !record->drop.answerPending)
        return;
    record->drop.answerPending = false;
    s.SendDnd(record->drop.source, s.atoms.xdndFinished, static_cast<long>(window), accepted ? 1 : 0,
              accepted ? static_cast<long>(s.atoms.xdndActionCopy) : 0, 0, 0);
    record->drop = Drop{};
}

void X11Display::InvertScreenFrame(const NativeRect& rect)
{
    State& s = *state;
    if (rect.IsEmpty())
        return;
    if (s.xorGc == nullptr) {
        XGCValues values{};
        values.function = GXxor;
        values.foreground = WhitePixel(s.display, s.screen) ^ BlackPixel(s.display, s.screen);
        values.subwindow_mode = IncludeInferiors;
        s.xorGc = XCreateGC(s.display, s.root, GCFunction | GCForeground | GCSubwindowMode, &values);
    }
    XDrawRectangle(s.display, s.root, s.xorGc, rect.left, rect.top, static_cast<unsigned>(rect.Width() - 1),
                   static_cast<unsigned>(rect.Height() - 1));
    XFlush(s.display);
}

// ----- presenting ----------------------------------------------------------------------------

void X11Display::State::ReleasePresentImage(PresentImage& image)
{
    if (image.image == nullptr)
        return;
    if (image.shared) {
        XShmDetach(display, &image.shm);
        XSync(display, False);
        shmdt(image.shm.shmaddr);
        image.image->data = nullptr;
    }
    XDestroyImage(image.image);
    image = PresentImage{};
}

bool X11Display::State::MakePresentImage(PresentImage& image, Visual* visual, int depth, int32_t width, int32_t height)
{
    ReleasePresentImage(image);
    if (hasShm) {
        XImage* shared = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &image.shm,
                                         static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (shared != nullptr) {
            image.shm.shmid =
                shmget(IPC_PRIVATE, static_cast<size_t>(shared->bytes_per_line) * height, IPC_CREAT | 0600);
            if (image.shm.shmid >= 0) {
                image.shm.shmaddr = static_cast<char*>(shmat(image.shm.shmid, nullptr, 0));
                // Removed now: the segment lives until both sides have detached.
                shmctl(image.shm.shmid, IPC_RMID, nullptr);
                if (image.shm.shmaddr != reinterpret_cast<char*>(-1)) {
                    shared->data = image.shm.shmaddr;
                    image.shm.readOnly = False;
                    const uint64_t errors = GetXErrorCount();
                    XShmAttach(display, &image.shm);
                    if (!RaisedXError(display, errors)) {
                        image.image = shared;
                        image.shared = true;
                        image.width = width;
                        image.height = height;
                        return true;
                    }
                    shmdt(image.shm.shmaddr);
                }
            }
            shared->data = nullptr;
            XDestroyImage(shared);
        }
        hasShm = false;  // a remote display: put images from now on
    }
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    char* data = static_cast<char*>(std::malloc(bytes));
    if (data == nullptr)
        return false;
    image.image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, data,
                               static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (image.image == nullptr) {
        std::free(data);
        return false;
    }
    image.width = width;
    image.height = height;
    return true;
}

void X11Display::Present(NativeWindow window, const uint32_t* pixels, int32_t stride, int32_t width, int32_t height,
                         const NativeRect& rect)
{
    State& s = *state;
    WindowRecord* record = s.Find(window);
    if (record == nullptr || record->temporary || pixels == nullptr)
        return;
    // The size known from creation and the last ConfigureNotify: no round trip per present (the
    // server clips what lies beyond a window that has just shrunk).
    const int32_t windowWidth = record->rect.Width(), windowHeight = record->rect.Height();
    const NativeRect clip{std::max(rect.left, 0), std::max(rect.top, 0), std::min({rect.right, width, windowWidth}),
                          std::min({rect.bottom, height, windowHeight})};
    if (clip.IsEmpty())
        return;
    PresentImage& image = record->present;
    if (image.image == nullptr || image.width != windowWidth || image.height != windowHeight) {
        if (!s.MakePresentImage(image, record->visual, record->depth, windowWidth, windowHeight))
            return;
    }
    XImage* x = image.image;
    // The common visual takes the rows as they are; others go pixel by pixel through its masks.
    const bool direct = x->bits_per_pixel == 32 && x->red_mask == 0xFF0000 && x->green_mask == 0xFF00 &&
                        x->blue_mask == 0xFF && x->byte_order == LSBFirst;
    for (int32_t y = clip.top; y < clip.bottom; ++y) {
        const uint32_t* from = pixels + static_cast<size_t>(y) * stride + clip.left;
        if (direct) {
            std::memcpy(x->data + static_cast<size_t>(y) * x->bytes_per_line + static_cast<size_t>(clip.left) * 4, from,
                        static_cast<size_t>(clip.Width()) * 4);
            continue;
        }
        for (int32_t i = 0; i < clip.Width(); ++i) {
            const uint32_t p = from[i];
            const auto channel = [](uint32_t value, unsigned long mask) -> unsigned long {
                if (mask == 0)
                    return 0;
                int shift = 0;
                while (((mask >> shift) & 1) == 0)
                    ++shift;
                int bits = 0;
                while (((mask >> (shift + bits)) & 1) != 0)
                    ++bits;
                return ((static_cast<unsigned long>(value) >> (8 - std::min(bits, 8))) << shift) & mask;
            };
            XPutPixel(x, clip.left + i, y,
                      channel((p >> 16) & 0xFF, x->red_mask) | channel((p >> 8) & 0xFF, x->green_mask) |
                          channel(p & 0xFF, x->blue_mask));
        }
    }
    if (record->gc == nullptr)
        record->gc = XCreateGC(s.display, window, 0, nullptr);
    GC gc = record->gc;
    if (image.shared)
        XShmPutImage(s.display, window, gc, x, clip.left, clip.top, clip.left, clip.top,
                     static_cast<unsigned>(clip.Width()), static_cast<unsigned>(clip.Height()), False);
    else
        XPutImage(s.display, window, gc, x, clip.left, clip.top, clip.left, clip.top,
                  static_cast<unsigned>(clip.Width()), static_cast<unsigned>(clip.Height()));
    // The server has read the shared image once the round trip is back: the next paint may
    // write into it.
    XSync(s.display, False);
}

// ----- pointer, cursor and keyboard ----------------------------------------------------------

void X11Display::SetStandardCursor(NativeWindow window, StdCursor type)
{
    State& s = *state;
    if (s.Find(window) == nullptr || !IsStdCursorShape(type))
        return;
    Cursor& cursor = s.standardCursors[StdCursorNumber(type)];
    if (cursor == 0) {
        if (type == StdCursor::Hollow) {
            const char empty[1] = {0};
            const Pixmap blank = XCreateBitmapFromData(s.display, s.root, empty, 1, 1);
            XColor black{};
            cursor = XCreatePixmapCursor(s.display, blank, blank, &black, &black, 0, 0);
            XFreePixmap(s.display, blank);
        } else {
            cursor = XCreateFontCursor(s.display, standardShapes[StdCursorNumber(type)]);
        }
    }
    XDefineCursor(s.display, window, cursor);
    XFlush(s.display);
}

NativeCursor X11Display::CreateImageCursor(const uint32_t* pixels, int32_t width, int32_t height, int32_t hotX,
                                           int32_t hotY)
{
    State& s = *state;
    if (pixels == nullptr || width <= 0 || height <= 0 || width > 1024 || height > 1024)
        return 0;
    XcursorImage* image = XcursorImageCreate(width, height);
    if (image == nullptr)
        return 0;
    image->xhot = static_cast<XcursorDim>(std::clamp(hotX, 0, width - 1));
    image->yhot = static_cast<XcursorDim>(std::clamp(hotY, 0, height - 1));
    for (int32_t i = 0; i < width * height; ++i)
        image->pixels[i] = (pixels[i] >> 24) != 0 ? (0xFF000000u | (pixels[i] & 0xFFFFFF)) : 0;
    const Cursor cursor = XcursorImageLoadCursor(s.display, image);
    XcursorImageDestroy(image);
    if (cursor != 0)
        s.imageCursors.insert(cursor);
    return cursor;
}

void X11Display::SetImageCursor(NativeWindow window, NativeCursor cursor)
{
    State& s = *state;
    if (s.Find(window) == nullptr || s.imageCursors.count(cursor) == 0)
        return;
    XDefineCursor(s.display, window, static_cast<Cursor>(cursor));
    XFlush(s.display);
}

void X11Display::DestroyCursor(NativeCursor cursor)
{
    State& s = *state;
    if (s.imageCursors.erase(cursor) != 0)
        XFreeCursor(s.display, static_cast<Cursor>(cursor));
}

void X11Display::State::DeliverHeldLeave(NativeWindow window, WindowRecord& record)
{
    if (!record.leaveHeld)
        return;
    record.leaveHeld = false;
    if (!record.trackingLeave)
        return;
    record.trackingLeave = false;
    Queue(Message(window, NativeMessageCode::MouseLeave));
}

void X11Display::State::EndCapture(NativeMessageCode reason)
{
    if (capture == 0)
        return;
    Queue(Message(capture, reason));
    if (WindowRecord* record = Find(capture))
        DeliverHeldLeave(capture, *record);
    capture = 0;
}

bool X11Display::SetCapture(NativeWindow window)
{
    State& s = *state;
    if (s.Find(window) == nullptr)
        return false;
    if (s.capture == window)
        return true;
    s.EndCapture(NativeMessageCode::CaptureChanged);  // taken by another of our windows
    const int result =
        XGrabPointer(s.display, window, False,
                     ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask,
                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    if (result == GrabSuccess) {
        s.capture = window;
        return true;
    }
    // Refused (another client's grab, a window not viewable yet): the window holds nothing, and
    // hears so as it would hear of a capture lost.
    s.Queue(s.Message(window, NativeMessageCode::CaptureChanged));
    return false;
}

void X11Display::ReleaseCapture()
{
    State& s = *state;
    if (s.capture == 0)
        return;
    XUngrabPointer(s.display, CurrentTime);
    XFlush(s.display);
    s.EndCapture(NativeMessageCode::CaptureChanged);
}

NativePoint X11Display::GetCursorPos()
{
    State& s = *state;
    Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(s.display, s.root, &root, &child, &x, &y, &wx, &wy, &mask);
    return {x, y};
}

void X11Display::WarpPointer(NativePoint position)
{
    State& s = *state;
    XWarpPointer(s.display, None, s.root, 0, 0, 0, 0, position.x, position.y);
    XFlush(s.display);
    s.warpPending = true;
    s.warpTarget = position;
}

void X11Display::TrackMouseLeave(NativeWindow window)
{
    if (WindowRecord* record = state->Find(window))
        record->trackingLeave = true;
}

uint8_t X11Display::GetKeyState()
{
    State& s = *state;
    if (s.handedInput)
        return s.lastKeyState;
    Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(s.display, s.root, &root, &child, &x, &y, &wx, &wy, &mask);
    return KeyStateOfMask(mask);
}

// ----- input ---------------------------------------------------------------------------------

namespace {

// What the look through the waiting events is after: a ConfigureNotify of the window of the same
// kind (real or the window manager's) before any ReparentNotify of it.
struct LaterConfigure {
    Window window;
    bool synthetic;
    bool blocked = false;
    bool found = false;
};

Bool FindLaterConfigure(Display*, XEvent* event, XPointer argument)
{
    auto& look = *reinterpret_cast<LaterConfigure*>(argument);
    if (look.found || look.blocked || event->xany.window != look.window)
        return False;
    if (event->type == ReparentNotify)
        look.blocked = true;
    else if (event->type == ConfigureNotify && (event->xconfigure.send_event != 0) == look.synthetic)
        look.found = true;
    return False;  // takes none: the look only reads the queue
}

}  // namespace

// A configuration that a later one of the same kind waiting already replaces is passed over: a
// window manager answering two requests in a row would otherwise take the window to the first
// place for a moment, and a relayout then would ask for it again.
bool X11Display::State::HasLaterConfigure(const XConfigureEvent& event)
{
    LaterConfigure look{event.window, event.send_event != 0};
    XEvent unused;
    XCheckIfEvent(display, &unused, FindLaterConfigure, reinterpret_cast<XPointer>(&look));
    return look.found;
}

void X11Display::State::TranslateConfigure(const XConfigureEvent& event, WindowRecord& record)
{
    // Read from the event, not from the server now: a window manager taking the window over may
    // have put it into a frame that it has not placed yet, whose corner the server would give.
    // An event older than our last request would take the window back where the request moved
    // it from, and the window would ask for that place again.
    if (event.serial < record.requestSerial)
        return;
    NativePoint position{record.rect.left, record.rect.top};
    if (event.send_event) {
        // The window manager's word, on the screen; it says nothing of an embedded window.
        if (record.parent == 0)
            position = {event.x, event.y};
    } else if (record.xParent == root || (record.parent != 0 && record.xParent == record.parent)) {
        position = {event.x, event.y};
    }
    // Else the place within a window manager's frame, which is not the place on the screen.
    record.rect = {position.x, position.y, position.x + std::max(1, event.width),
                   position.y + std::max(1, event.height)};
    ReportRect(event.window, record);
}

void X11Display::State::TranslateReparent(const XReparentEvent& event, WindowRecord& record)
{
    record.xParent = event.parent;
    // A window manager's frame is placed where the window was; at its end the window goes back
    // to the root where the frame stood.
    if ((event.parent != root && event.parent != record.parent) || event.serial < record.requestSerial)
        return;
    record.rect = {event.x, event.y, event.x + record.rect.Width(), event.y + record.rect.Height()};
    ReportRect(event.window, record);
}

// Tells what changed of the kept rectangle since it was told last.
void X11Display::State::ReportRect(NativeWindow window, WindowRecord& record)
{
    const NativeRect& now = record.rect;
    const NativeRect& before = record.reported;
    const bool moved = !record.reportedKnown || now.left != before.left || now.top != before.top;
    const bool sized = !record.reportedKnown || now.Width() != before.Width() || now.Height() != before.Height();
    record.reported = now;
    record.reportedKnown = true;
    if (!moved && !sized)
        return;
    record.maximized = ReadWmStates(window).maximized;
    const uint32_t kind = record.maximized ? SizeMaximized : SizeRestored;
    if (moved) {
        const NativePoint origin = ScreenOrigin(record);
        NativeMessage move = Message(window, NativeMessageCode::Move);
        move.x = origin.x;
        move.y = origin.y;
        move.sizeKind = kind;
        Queue(std::move(move));
    }
    if (sized) {
        NativeMessage size = Message(window, NativeMessageCode::Size);
        size.width = now.Width();
        size.height = now.Height();
        size.sizeKind = kind;
        Queue(std::move(size));
    }
}

void X11Display::State::TranslateState(NativeWindow window, WindowRecord& record)
{
    const WmStates states = ReadWmStates(window);
    record.hidden = states.hidden;
    const bool maximized = states.maximized;
    if (maximized == record.maximized)
        return;
    record.maximized = maximized;
    NativeMessage size = Message(window, NativeMessageCode::Size);
    size.width = record.rect.Width();
    size.height = record.rect.Height();
    size.sizeKind = maximized ? SizeMaximized : SizeRestored;
    Queue(std::move(size));
}

X11Display::State::WmStates X11Display::State::ReadWmStates(Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool vertical = false, horizontal = false;
    WmStates found;
    if (XGetWindowProperty(display, window, atoms.netWmState, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        const Atom* states = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            vertical = vertical || states[i] == atoms.netWmStateMaximizedVert;
            horizontal = horizontal || states[i] == atoms.netWmStateMaximizedHorz;
            found.hidden = found.hidden || states[i] == atoms.netWmStateHidden;
        }
        XFree(data);
    }
    found.maximized = vertical && horizontal;
    return found;
}

void X11Display::State::TranslateButton(const XButtonEvent& event, bool press)
{
    const NativeWindow window = event.window;
    uint8_t keyState = KeyStateOfMask(event.state);
    if (event.button == Button4 || event.button == Button5) {
        if (!press)
            return;
        NativeMessage wheel = Message(window, NativeMessageCode::MouseWheel);
        wheel.wheelDelta = event.button == Button4 ? 120 : -120;
        wheel.x = event.x;
        wheel.y = event.y;
        wheel.keyState = keyState;
        Queue(std::move(wheel));
        return;
    }
    const uint8_t bit = ButtonBit(event.button);
    if (bit == 0)
        return;  // horizontal wheel and extra buttons
    keyState = press ? (keyState | bit) : (keyState & ~bit);
    NativeMessageCode code;
    const bool left = event.button == Button1, right = event.button == Button3;
    if (!press) {
        code = left    ? NativeMessageCode::LeftButtonUp
               : right ? NativeMessageCode::RightButtonUp
                       : NativeMessageCode::MiddleButtonUp;
    } else {
        const uint32_t now = owner->Now();
        const bool isDouble = lastPress.valid && lastPress.button == event.button && !lastPress.wasDouble &&
                              now - lastPress.time <= DoubleClickMilliseconds &&
                              std::abs(event.x_root - lastPress.x) <= DoubleClickDistance &&
                              std::abs(event.y_root - lastPress.y) <= DoubleClickDistance;
        lastPress = Press{event.button, now, event.x_root, event.y_root, isDouble, true};
        if (isDouble)
            code = left    ? NativeMessageCode::LeftButtonDoubleClick
                   : right ? NativeMessageCode::RightButtonDoubleClick
                           : NativeMessageCode::MiddleButtonDoubleClick;
        else
            code = left    ? NativeMessageCode::LeftButtonDown
                   : right ? NativeMessageCode::RightButtonDown
                           : NativeMessageCode::MiddleButtonDown;
    }
    NativeMessage message = Message(window, code);
    message.x = event.x;
    message.y = event.y;
    message.keyState = keyState;
    Queue(std::move(message));
    // The last button up ends an uncaptured drag; a captured one ends when the capture does.
    constexpr uint8_t Buttons = KeyStateLeftButton | KeyStateMiddleButton | KeyStateRightButton;
    if (!press && (keyState & Buttons) == 0 && capture != window)
        if (WindowRecord* record = Find(window))
            DeliverHeldLeave(window, *record);
}

void X11Display::State::TranslateKey(XKeyEvent& event, bool press)
{
    const NativeWindow window = event.window;
    WindowRecord* record = Find(window);
    if (record == nullptr)
        return;
    uint8_t keyState = KeyStateOfMask(event.state);
    if (event.keycode != 0) {
        const uint32_t virtualKey = VirtualKeyFromKeysym(XLookupKeysym(&event, 0));
        if (virtualKey != 0) {
            const uint8_t modifier = ModifierBit(virtualKey);
            keyState = press ? (keyState | modifier) : (keyState & ~modifier);
            NativeMessage key = Message(window, press ? NativeMessageCode::KeyDown : NativeMessageCode::KeyUp);
            key.key = static_cast<int32_t>(virtualKey);
            key.keyState = keyState;
            Queue(std::move(key));
        }
    }
    if (!press)
        return;
    std::string text;
    char buffer[64];
    KeySym keysym = 0;
    if (record->inputContext != nullptr) {
        Status status = 0;
        int length = Xutf8LookupString(record->inputContext, &event, buffer, sizeof buffer, &keysym, &status);
        if (status == XBufferOverflow) {
            std::string big(static_cast<size_t>(length), '\0');
            length = Xutf8LookupString(record->inputContext, &event, big.data(), length, &keysym, &status);
            text.assign(big.data(), static_cast<size_t>(std::max(0, length)));
        } else if (status == XLookupChars || status == XLookupBoth) {
            text.assign(buffer, static_cast<size_t>(std::max(0, length)));
        }
    } else {
        const int length = XLookupString(&event, buffer, sizeof buffer, &keysym, nullptr);
        for (int i = 0; i < length; ++i) {
            const auto c = static_cast<unsigned char>(buffer[i]);
            if (c < 0x80) {
                text += static_cast<char>(c);
            } else {
                text += static_cast<char>(0xC0 | (c >> 6));
                text += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
    }
    // Control and Alt chords give no characters (their control codes are no text).
    const bool chord = (event.state & (ControlMask | Mod1Mask)) != 0;
    for (char16_t unit : Utf16Units(text)) {
        if (chord && (unit < 0x20 || unit == 0x7F))
            continue;
        if (chord && (event.state & Mod1Mask) != 0)
            continue;
        NativeMessage character = Message(window, NativeMessageCode::Char);
        character.character = unit;
        character.keyState = keyState;
        Queue(std::move(character));
    }
}

void X11Display::State::TranslateTouch(XGenericEventCookie& cookie)
{
    if (!XGetEventData(display, &cookie))
        return;
    const auto* event = static_cast<const XIDeviceEvent*>(cookie.data);
    const NativeWindow window = event->event;
    lastInputTime = event->time;
    WindowRecord* record = Find(window);
    if (record != nullptr &&
        (cookie.evtype == XI_TouchBegin || cookie.evtype == XI_TouchUpdate || cookie.evtype == XI_TouchEnd)) {
        const NativeMessageCode code = cookie.evtype == XI_TouchBegin    ? NativeMessageCode::PointerDown
                                       : cookie.evtype == XI_TouchUpdate ? NativeMessageCode::PointerUpdate
                                                                         : NativeMessageCode::PointerUp;
        NativeMessage pointer = Message(window, code);
        pointer.pointerId = event->detail;
        pointer.inContact = cookie.evtype != XI_TouchEnd;
        pointer.buttonKind = 0;
        pointer.x = static_cast<int32_t>(event->event_x);
        pointer.y = static_cast<int32_t>(event->event_y);
        if (cookie.evtype == XI_TouchEnd)
            record->touches.erase(event->detail);
        else
            record->touches.insert(event->detail);
        Queue(std::move(pointer));
    }
    XFreeEventData(display, &cookie);
}

void X11Display::State::TranslateClientMessage(const XClientMessageEvent& event)
{
    const NativeWindow window = event.window;
    WindowRecord* record = Find(window);
    if (record == nullptr || event.format != 32)
        return;
    const Atom type = event.message_type;
    if (type == atoms.wmProtocols && static_cast<Atom>(event.data.l[0]) == atoms.wmDeleteWindow) {
        Queue(Message(window, NativeMessageCode::Close));
        return;
    }
    Drop& drop = record->drop;
    const auto source = static_cast<Window>(event.data.l[0]);
    if (type == atoms.xdndEnter) {
        drop = Drop{};
        drop.source = source;
        if (event.data.l[1] & 1) {
            Atom actual = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, source, atoms.xdndTypeList, 0, 1024, False, XA_ATOM, &actual, &format,
                                   &count, &after, &data) == Success &&
                data != nullptr) {
                const Atom* types = reinterpret_cast<const Atom*>(data);
                drop.offersUris = std::find(types, types + count, atoms.uriList) != types + count;
                XFree(data);
            }
        } else {
            for (int i = 2; i < 5; ++i)
                drop.offersUris = drop.offersUris || static_cast<Atom>(event.data.l[i]) == atoms.uriList;
        }
    } else if (type == atoms.xdndPosition) {
        drop.source = source;
        const bool accept = record->acceptDrops && drop.offersUris;
        SendDnd(source, atoms.xdndStatus, static_cast<long>(window), accept ? 1 : 0, 0, 0,
                accept ? static_cast<long>(atoms.xdndActionCopy) : 0);
    } else if (type == atoms.xdndLeave) {
        drop = Drop{};
    } else if (type == atoms.xdndDrop) {
        drop.source = source;
        if (!record->acceptDrops || !drop.offersUris) {
            SendDnd(source, atoms.xdndFinished, static_cast<long>(window), 0, 0, 0, 0);
            drop = Drop{};
            return;
        }
        drop.waitingForData = true;
        XDeleteProperty(display, window, atoms.dropProperty);
        XConvertSelection(display, atoms.xdndSelection, atoms.uriList, atoms.dropProperty, window,
                          static_cast<Time>(event.data.l[2]));
        XFlush(display);
    }
}

void X11Display::State::TranslateDropData(const XSelectionEvent& event)
{
    const NativeWindow window = event.requestor;
    WindowRecord* record = Find(window);
    if (record == nullptr || !record->drop.waitingForData)
        return;
    Drop& drop = record->drop;
    drop.waitingForData = false;
    std::vector<std::string> paths;
    bool taken = false;
    if (event.property != None) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // One byte beyond the limit tells a list that is too large.
        if (XGetWindowProperty(display, window, atoms.dropProperty, 0, static_cast<long>(MaxUriListBytes / 4 + 1), True,
                               AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
            data != nullptr) {
            if (format == 8 && after == 0)
                taken = ParseUriList(std::string_view(reinterpret_cast<const char*>(data), count), paths);
            XFree(data);
        }
    }
    if (!taken || paths.empty()) {
        SendDnd(drop.source, atoms.xdndFinished, static_cast<long>(window), 0, 0, 0, 0);
        drop = Drop{};
        return;
    }
    drop.answerPending = true;
    NativeMessage message = Message(window, NativeMessageCode::DropFiles);
    message.paths = std::move(paths);
    Queue(std::move(message));
}

void X11Display::State::TranslateFocus(const XFocusChangeEvent& event, bool gained)
{
    const NativeWindow window = event.window;
    if (Find(window) == nullptr)
        return;
    // The keys and buttons held in the last input may be let go while another client has the
    // keyboard (the window manager's Alt+F4 grab takes Alt's release): the server's own state
    // counts from here until the next input.
    handedInput = false;
    if (event.mode == NotifyGrab || event.mode == NotifyUngrab || event.detail == NotifyPointer ||
        event.detail == NotifyInferior)
        return;
    if (gained) {
        Queue(Message(window, NativeMessageCode::SetFocus));
        return;
    }
    NativeMessage lost = Message(window, NativeMessageCode::KillFocus);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus != window && Find(focus) != nullptr)
        lost.otherWindow = focus;
    Queue(std::move(lost));
}

void X11Display::State::Translate(XEvent& event)
{
    if (boxWindow != 0 && event.xany.window == boxWindow) {
        if (boxHandler(event))
            boxAnswered = true;
        return;
    }
    if (XFilterEvent(&event, None))
        return;
    if (clipboard->HandleEvent(event))
        return;
    if (event.type == MappingNotify) {
        // The keyboard map changed (a tool remapped a spare key for a character): later key
        // events are looked up in the new one.
        XRefreshKeyboardMapping(&event.xmapping);
        return;
    }
    if (event.type == GenericEvent) {
        if (event.xcookie.extension == xiOpcode)
            TranslateTouch(event.xcookie);
        return;
    }
    if (hasRandr && (event.type == randrEventBase + RRScreenChangeNotify || event.type == randrEventBase + RRNotify)) {
        XRRUpdateConfiguration(&event);
        monitorsKnown = false;
        return;
    }
    if (event.type == ConfigureNotify && event.xconfigure.window == root) {
        if (hasRandr)
            XRRUpdateConfiguration(&event);
        monitorsKnown = false;
        return;
    }
    if (event.type == PropertyNotify && event.xproperty.window == root) {
        if (event.xproperty.atom == XA_RESOURCE_MANAGER)
            CheckDpi();
        if (event.xproperty.atom == atoms.netWorkArea || event.xproperty.atom == atoms.netCurrentDesktop)
            monitorsKnown = false;
        if (event.xproperty.atom == atoms.netSupportingWmCheck)
            windowManagerKnown = false;
        return;
    }
    const NativeWindow window = event.xany.window;
    WindowRecord* record = Find(window);
    if (record == nullptr)
        return;
    switch (event.type) {
    case ConfigureNotify:
        if (!HasLaterConfigure(event.xconfigure))
            TranslateConfigure(event.xconfigure, *record);
        break;
    case ReparentNotify: TranslateReparent(event.xreparent, *record); break;
    case PropertyNotify:
        // The maximised state is the window manager's; without one nobody keeps it.
        if (event.xproperty.atom == atoms.netWmState && HasWindowManager())
            TranslateState(window, *record);
        break;
    case Expose: {
        NativeMessage paint = Message(window, NativeMessageCode::Paint);
        paint.rect = {event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                      event.xexpose.y + event.xexpose.height};
        Queue(std::move(paint));
        break;
    }
    case MapNotify: record->mapped = true; break;
    case UnmapNotify:
        record->mapped = false;
        if (capture == window)
            EndCapture(NativeMessageCode::CaptureChanged);  // the server broke the grab
        break;
    case FocusIn: TranslateFocus(event.xfocus, true); break;
    case FocusOut: TranslateFocus(event.xfocus, false); break;
    case ButtonPress:
    case ButtonRelease:
        lastInputTime = event.xbutton.time;
        TranslateButton(event.xbutton, event.type == ButtonPress);
        break;
    case MotionNotify: {
        if (warpPending && event.xmotion.x_root == warpTarget.x && event.xmotion.y_root == warpTarget.y) {
            warpPending = false;
            break;
        }
        NativeMessage move = Message(window, NativeMessageCode::MouseMove);
        move.x = event.xmotion.x;
        move.y = event.xmotion.y;
        move.keyState = KeyStateOfMask(event.xmotion.state);
        Queue(std::move(move));
        break;
    }
    case EnterNotify: {
        record->leaveHeld = false;
        // The pointer came in without moving (a window over it closed, this one grew or was
        // mapped under it, a grab elsewhere ended): a move where it stands lets the window find
        // what lies under it, as a move into the window would. A warp's entry goes with its move.
        const XCrossingEvent& crossing = event.xcrossing;
        if (crossing.mode == NotifyGrab ||
            (warpPending && crossing.x_root == warpTarget.x && crossing.y_root == warpTarget.y))
            break;
        NativeMessage move = Message(window, NativeMessageCode::MouseMove);
        move.x = crossing.x;
        move.y = crossing.y;
        move.keyState = KeyStateOfMask(crossing.state);
        Queue(std::move(move));
        break;
    }
    case LeaveNotify: {
        if (!record->trackingLeave)
            break;
        // A grab that another window (of ours or another client's) takes, or ends, moves the pointer
        // away from this window as far as its input goes: that is a leave too. This window's own
        // grab keeps every move and the release here.
        const bool grab = event.xcrossing.mode != NotifyNormal;
        if (grab && capture == window)
            break;
        // While a button is down or the window holds the pointer, the window still owns every move
        // and the release: a leave now would end a drag half way. It is told after the release.
        if (!grab && (capture == window || (event.xcrossing.state & AnyButtonMasks) != 0)) {
            record->leaveHeld = true;
            break;
        }
        record->trackingLeave = false;
        record->leaveHeld = false;
        Queue(Message(window, NativeMessageCode::MouseLeave));
        break;
    }
    case KeyPress:
    case KeyRelease:
        lastInputTime = event.xkey.time;
        TranslateKey(event.xkey, event.type == KeyPress);
        break;
    case ClientMessage: TranslateClientMessage(event.xclient); break;
    case SelectionNotify:
        if (event.xselection.selection == atoms.xdndSelection)
            TranslateDropData(event.xselection);
        break;
    default: break;
    }
}

bool X11Display::NextInput(NativeMessage& message)
{
    State& s = *state;
    while (s.input.empty() && XPending(s.display) > 0) {
        XEvent event;
        XNextEvent(s.display, &event);
        s.Translate(event);
    }
    if (s.input.empty())
        return false;
    message = std::move(s.input.front());
    s.input.pop_front();
    if (message.code == NativeMessageCode::MouseWheel)
        s.JoinQueuedNotches(message);
    switch (message.code) {
    case NativeMessageCode::KeyDown:
    case NativeMessageCode::KeyUp:
    case NativeMessageCode::Char:
    case NativeMessageCode::MouseMove:
    case NativeMessageCode::MouseWheel:
    case NativeMessageCode::LeftButtonDown:
    case NativeMessageCode::LeftButtonUp:
    case NativeMessageCode::LeftButtonDoubleClick:
    case NativeMessageCode::RightButtonDown:
    case NativeMessageCode::RightButtonUp:
    case NativeMessageCode::RightButtonDoubleClick:
    case NativeMessageCode::MiddleButtonDown:
    case NativeMessageCode::MiddleButtonUp:
    case NativeMessageCode::MiddleButtonDoubleClick:
        s.handedInput = true;
        s.lastKeyState = message.keyState;
        break;
    default: break;
    }
    return true;
}

void X11Display::Wait(int32_t timeoutMs)
{
    State& s = *state;
    // XPending sends what is buffered and reads what has arrived, once; a wake already signalled
    // ends the poll at once.
    if (!s.input.empty() || XPending(s.display) > 0)
        return;
    if (s.wake.Wait(timeoutMs, ConnectionNumber(s.display)))
        s.wake.Clear();
}

void X11Display::Wake()
{
    state->wake.Signal();
}

// ----- clipboard -----------------------------------------------------------------------------

namespace {

int ErrnoOfStatus(ClipboardStatus status)
{
    switch (status) {
    case ClipboardStatus::Ok: return 0;
    case ClipboardStatus::NoData: return ENODATA;
    case ClipboardStatus::NoAnswer: return ETIMEDOUT;
    case ClipboardStatus::TooLarge: return ENOMEM;
    case ClipboardStatus::NotOwner: return EBUSY;
    case ClipboardStatus::BadFormat: return EINVAL;
    }
    return EINVAL;
}

}  // namespace

int X11Display::SetClipboardText(const std::string& utf8, const std::string& latin1)
{
    return ErrnoOfStatus(state->clipboard->SetText(utf8, latin1));
}

bool X11Display::OwnsClipboard()
{
    return state->clipboard->OwnsSelection();
}

int X11Display::GetClipboardTarget(ClipboardTarget target, std::string& bytes)
{
    return ErrnoOfStatus(state->clipboard->GetTarget(target, bytes));
}

void X11Display::HandOverClipboard()
{
    state->clipboard->HandOverToManager();
}

namespace {

// The native warning box: the text in lines, one "OK" button, in the server's "fixed" font (every
// X server has it; it shows Latin-1, other characters become '?').
class MessageBox {
public:
    MessageBox(Display* display, int screen, const Atoms& atoms, const std::string& text, const std::string& title)
        : display(display)
    {
        font = XLoadQueryFont(display, "fixed");
        size_t start = 0;
        for (;;) {
            const size_t end = text.find('\n', start);
            const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            lines.push_back(SelectionLatin1FromBlock(ClipboardFormatUnicodeText, UnicodeBlockFromUtf8(line)));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        lineHeight = font != nullptr ? font->ascent + font->descent + 2 : 16;
        int textWidth = 0;
        for (const std::string& line : lines)
            textWidth = std::max(textWidth, Width(line));
        width = std::clamp(textWidth + 2 * Margin, 200, std::max(200, DisplayWidth(display, screen) - 40));
        height = Margin + static_cast<int>(lines.size()) * lineHeight + Margin + ButtonHeight + Margin;
        const int x = (DisplayWidth(display, screen) - width) / 2, y = (DisplayHeight(display, screen) - height) / 3;
        XSetWindowAttributes attributes{};
        attributes.background_pixel = WhitePixel(display, screen);
        attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask | StructureNotifyMask;
        window = XCreateWindow(display, RootWindow(display, screen), x, y, static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWBackPixel | CWEventMask, &attributes);
        XStoreName(display, window, title.c_str());
        XChangeProperty(display, window, atoms.netWmName, atoms.utf8String, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
        Atom deleteWindow = atoms.wmDeleteWindow;
        XSetWMProtocols(display, window, &deleteWindow, 1);
        wmProtocols = atoms.wmProtocols;
        wmDeleteWindow = atoms.wmDeleteWindow;
        gc = XCreateGC(display, window, 0, nullptr);
        XSetForeground(display, gc, BlackPixel(display, screen));
        if (font != nullptr)
            XSetFont(display, gc, font->fid);
        XMapRaised(display, window);
        XFlush(display);
    }
    ~MessageBox()
    {
        XFreeGC(display, gc);
        if (font != nullptr)
            XFreeFont(display, font);
        XDestroyWindow(display, window);
        XFlush(display);
    }
    MessageBox(const MessageBox&) = delete;
    MessageBox& operator=(const MessageBox&) = delete;

    Window GetWindow() const { return window; }

    // Handles one of the box's events; true when it ends the box.
    bool Handle(XEvent& event)
    {
        switch (event.type) {
        case Expose:
            if (event.xexpose.count == 0)
                Paint();
            return false;
        case ButtonRelease: {
            const int bx = (width - ButtonWidth) / 2, by = height - Margin - ButtonHeight;
            return event.xbutton.button == Button1 && event.xbutton.x >= bx && event.xbutton.x < bx + ButtonWidth &&
                   event.xbutton.y >= by && event.xbutton.y < by + ButtonHeight;
        }
        case KeyPress: {
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            return key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space;
        }
        case ClientMessage:
            return event.xclient.message_type == wmProtocols &&
                   static_cast<Atom>(event.xclient.data.l[0]) == wmDeleteWindow;
        default: return false;
        }
    }

private:
    static constexpr int Margin = 16, ButtonWidth = 80, ButtonHeight = 26;

    int Width(const std::string& line) const
    {
        if (font == nullptr)
            return static_cast<int>(line.size()) * 6;
        return XTextWidth(font, line.data(), static_cast<int>(line.size()));
    }

    void Paint()
    {
        XClearWindow(display, window);
        const int ascent = font != nullptr ? font->ascent : 12, descent = font != nullptr ? font->descent : 2;
        int y = Margin + ascent;
        for (const std::string& line : lines) {
            XDrawString(display, window, gc, Margin, y, line.data(), static_cast<int>(line.size()));
            y += lineHeight;
        }
        const int bx = (width - ButtonWidth) / 2, by = height - Margin - ButtonHeight;
        XDrawRectangle(display, window, gc, bx, by, ButtonWidth - 1, ButtonHeight - 1);
        XDrawString(display, window, gc, bx + (ButtonWidth - Width("OK")) / 2,
                    by + (ButtonHeight + ascent - descent) / 2, "OK", 2);
        XFlush(display);
    }

    Display* display;
    Window window = 0;
    XFontStruct* font = nullptr;
    GC gc = nullptr;
    Atom wmProtocols = 0, wmDeleteWindow = 0;
    std::vector<std::string> lines;
    int lineHeight = 16, width = 200, height = 100;
};

}  // namespace

bool X11Display::ShowMessageBox(const std::string& text, const std::string& title, const std::function<void()>& pump)
{
    State& s = *state;
    MessageBox box(s.display, s.screen, s.atoms, text, title);
    // A box shown from the pump of another one takes over until it is answered.
    const Window outerWindow = s.boxWindow;
    std::function<bool(XEvent&)> outerHandler = std::move(s.boxHandler);
    const bool outerAnswered = s.boxAnswered;
    s.boxWindow = box.GetWindow();
    s.boxHandler = [&box](XEvent& event) { return box.Handle(event); };
    s.boxAnswered = false;
    while (!s.boxAnswered) {
        while (!s.boxAnswered && XPending(s.display) > 0) {
            XEvent event;
            XNextEvent(s.display, &event);
            s.Translate(event);
        }
        if (s.boxAnswered)
            break;
        // The other windows' messages (and posted ones, which wake the wait) go on meanwhile.
        if (!s.input.empty() || s.wake.Clear()) {
            if (pump)
                pump();
            continue;
        }
        // Flushing can read events into Xlib's queue, where a wait on the socket would not see
        // them: an answer read that way would leave the box waiting for ever.
        XFlush(s.display);
        if (XPending(s.display) > 0)
            continue;
        s.wake.Wait(-1, ConnectionNumber(s.display));
    }
    s.boxWindow = outerWindow;
    s.boxHandler = std::move(outerHandler);
    s.boxAnswered = outerAnswered;
    return true;
}

}  // namespace platform
