/*
 * Runs the windows of one X connection: it creates, places and shows them, reads monitors and
 * scale, talks to the window manager, and passes clipboard and drop calls on. Open fills a State
 * with atoms, extensions and settings; the methods then work from its windows map, which holds a
 * WindowRecord for each window created here. Requests update that record at once, so position and
 * visibility are answered without a round trip. A class must be registered before CreateWindow can
 * use it, and DestroyWindow takes away a window's record and its queued input.
 */
#include "platform/X11Display.h"

#include "platform/DisplayScale.h"
#include "platform/Entry.h"
#include "platform/GlxPlatform.h"
#include "platform/X11Connection.h"
#include "platform/X11DisplayState.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <unistd.h>

namespace platform {

using namespace x11;

namespace {

// The order must match the fields of Atoms, because Open has XInternAtoms write its results
// straight into that struct as if it were an array of Atom.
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
// Catches a name or a field added on one side only. Two entries in the wrong order still compile,
// and each field would then hold the other's atom.
static_assert(sizeof(Atoms) == sizeof(Atom) * std::size(atomNames));

// Characters from the input context must be UTF-8: the C type locale is the environment's
// when that is UTF-8, else "C.UTF-8"; numbers keep the "C" locale.
// The executable's file name: both parts of every window's WM_CLASS, by which taskbars group
// the windows of one program and pin it.
std::string ProgramName()
{
    const std::string path = GetExecutablePathBytes();
    // "/usr/bin/prog" gives "prog", and a path without a slash is taken whole. An empty path, or
    // one that ends in a slash, leaves no name, so the C library's short program name is used
    // instead.
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.empty() ? std::string(program_invocation_short_name) : name;
}

void SetUpCharacterLocale()
{
    // The setlocale call has to run before nl_langinfo, which reports the codeset of the locale
    // then in force. A locale that cannot be set and one with another codeset both end in
    // "C.UTF-8".
    if (std::setlocale(LC_CTYPE, "") == nullptr || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");
    // The empty string makes Xlib take the modifiers from XMODIFIERS, which names the user's input
    // method. XOpenIM in Open depends on both the locale and these modifiers, so this function
    // runs before it.
    XSetLocaleModifiers("");
}

}  // namespace

// Only a display that cannot be opened makes this fail. The input method, touch input, shared
// memory and RandR are optional: what was found is noted in the State, and later methods test it
// before they use the feature.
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
    // Where the server supports it, a held key now sends repeated KeyPress events with no
    // KeyRelease between them, so a release means that the key really went up.
    XkbSetDetectableAutoRepeat(display, True, &detectable);
    s.inputMethod = XOpenIM(display, nullptr, nullptr, nullptr);
    int event = 0, error = 0, opcode = 0;
    if (XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) {
        int major = 2, minor = 2;
        // XIQueryVersion writes the version the server supports back into major and minor. Touch
        // events came with 2.2, so 2.0 is turned down while 2.2 and 3.0 pass; CreateWindow selects
        // touch events only when xiOpcode is not negative.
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
    // gethostname may cut a long name without ending it; the byte held back in the zeroed array
    // keeps it terminated. If the call fails the name stays empty, and CreateWindow then leaves
    // out WM_CLIENT_MACHINE.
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
    // DestroyWindow erases the entry it is given, so the loop takes the first one anew each time
    // instead of iterating over a map that changes. This also destroys the input contexts before
    // XCloseIM closes the method they belong to.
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
    // The clipboard was made on this connection, so it has to go before the connection is closed.
    s.clipboard.reset();
    // With no config RegisterWindowClass accepts no GL class and CreateWindow can make no GL
    // window, so the connection can be closed at once.
    if (s.glConfig == nullptr) {
        CloseXDisplay(s.display);
        return;
    }
    // GL contexts made on this connection are released after the window system is gone (the
    // OpenGL drawer's state outlives it): the connection stays open until the process ends.
    static auto* const keptConnections = new std::vector<Display*>();
    // XCloseDisplay would have sent what is still in Xlib's buffer. As it is not called on this
    // path, the flush is what gets the destroy and free requests above to the server.
    XFlush(s.display);
    keptConnections->push_back(s.display);
}

// ----- the display ---------------------------------------------------------------------------

double X11Display::GetDpi()
{
    return state->dpi;
}

// The scale is one value for the whole display, so the window makes no difference to the answer.
double X11Display::GetWindowDpi(NativeWindow)
{
    return state->dpi;
}

_XDisplay* X11Display::GetXDisplay()
{
    return state->display;
}

// Accepts a property of any type with 32-bit items, so it serves for cardinals, atoms, window ids
// and WM_STATE alike, and reads at most 1024 of them. A missing property, another item size and a
// failed request all give an empty vector, which callers must test before indexing.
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
            // Xlib hands over 32-bit items as an array of long, 8 bytes each on 64-bit Linux.
            // Reading them as 32-bit integers would give wrong values there; count is the number
            // of items, not bytes.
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
    // Reading the monitors takes several round trips, so the list is kept and handed out as a copy
    // until monitorsKnown is cleared.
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
    // Without RandR, or when it reports nothing, the whole screen counts as one monitor. The list
    // is therefore never empty from here on, which the call to front() below relies on.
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
    // The work area property holds four values for each desktop: x, y, width and height. Desktop 2
    // starts at value 8 and needs at least 12 values. A missing or negative desktop counts as 0,
    // and a list that is too short leaves each work area equal to the monitor's bounds.
    const size_t index = desktop.empty() || desktop[0] < 0 ? 0 : static_cast<size_t>(desktop[0]);
    for (NativeMonitor& m : monitors) {
        m.workArea = m.bounds;
        if (areas.size() < 4 * index + 4)
            continue;
        const long* a = &areas[4 * index];
        // Two 1920x1080 monitors side by side with an area of 0, 30, 3840, 1050 give work {0, 30,
        // 3840, 1080}; the right one is cut to {1920, 30, 3840, 1080}. A monitor that the area
        // does not touch keeps its full bounds.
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
    // Read from the root property each time, because the resource string Xlib itself keeps is the
    // one from when the connection was opened.
    const double now = ReadXftDpi(ReadResourceManager(display));
    if (now == dpi)
        return;
    // Stored before the messages are queued, so that a handler of DpiChanged that calls GetDpi
    // gets the new value. Temporary windows are not told.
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

// GLX is looked into once, for the first class that asks for GL. If that fails, glChecked makes
// each later GL class fail without another try, while plain classes still register. Registering a
// name again replaces its record.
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

// Gives 0 for a class that is not registered, for a GL class without a usable visual, and for a
// window the server refuses. On success the window is recorded and carries the properties a window
// manager reads, but it is not mapped until ShowWindow.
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
    // A GL visual may differ from the root's in depth. The server then refuses a window that would
    // inherit its border or colormap from the parent, so the border pixel is always given and the
    // GL branch adds a colormap made for its visual.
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
    // With no background the server does not fill newly exposed areas before the program paints
    // them. North-west gravity keeps the existing pixels at the top left during a resize instead
    // of discarding them.
    attributes.background_pixmap = None;
    attributes.bit_gravity = NorthWestGravity;
    const NativeRect& r = params.rect;
    // XCreateWindow returns an id that Xlib picks itself, so a nonzero result does not show that
    // the server agreed. The count is taken before the request, and RaisedXError waits for the
    // server's verdict.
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
    // Uses the same minimum of 1 as the request above, as X refuses a window with a zero side: a
    // rectangle 0 wide and 40 high is created and recorded as 1 by 40.
    record.rect = {r.left, r.top, r.left + std::max(1, r.Width()), r.top + std::max(1, r.Height())};
    record.xParent = s.root;

    // The program's name is both parts of WM_CLASS, whatever the class; with the process id and
    // the machine, a window manager knows whose window it is.
    std::string name = s.programName;
    XClassHint classHint{name.data(), name.data()};
    XSetClassHint(s.display, window, &classHint);
    // Xlib reads 32-bit property items from memory as long, so the id is widened first; passing
    // the address of a pid_t would make it read beyond the variable on 64-bit systems.
    const long pid = static_cast<long>(getpid());
    XChangeProperty(s.display, window, s.atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    if (!s.hostName.empty())
        XChangeProperty(s.display, window, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(s.hostName.data()), static_cast<int>(s.hostName.size()));
    // With this protocol announced, a window manager asks for the close with a ClientMessage.
    // Without it, closing the window would usually cut the program's whole connection.
    XSetWMProtocols(s.display, window, &s.atoms.wmDeleteWindow, 1);
    // This call and SetWindowTitle below look the window up, so they take effect only because its
    // record is already in the map.
    SetDialogFrame(window, false);
    // The state property may be written directly because the window is not mapped yet.
    // SetMaximized keeps this entry when it rewrites the list.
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
        // The three touch events must be selected together, as the server refuses a mask that has
        // only some of them. They come through XInput, apart from the core events in event_mask.
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_TouchBegin);
        XISetMask(bits, XI_TouchUpdate);
        XISetMask(bits, XI_TouchEnd);
        XIEventMask xiMask{XIAllMasterDevices, sizeof bits, bits};
        XISelectEvents(s.display, window, &xiMask, 1);
    }
    return window;
}

// An input-only window shows nothing and needs depth 0 and no border. It is one pixel at (-1, -1),
// just off the screen, hence the rectangle {-1, -1, 0, 0}. The temporary flag keeps it out of
// CheckDpi's messages and SetMaximized.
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
    // What depends on the window goes first: the pointer grab, the input context, the image and
    // the GC. The record is used up to the colormap, so it can be erased only after that.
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
    // Messages already waiting for this window are dropped, so that none is delivered for a window
    // that no longer has a record.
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
    // _NET_WM_NAME carries the UTF-8 bytes as they are; XStoreName also sets the older WM_NAME for
    // programs that read only that.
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
        // Each touch still down gets its own PointerCaptureChanged with its id, so the receiver
        // can end what it began. Clearing the set afterwards means that no touch counts as held
        // when the window is shown again.
        for (int64_t touch : record->touches) {
            NativeMessage lost = s.Message(window, NativeMessageCode::PointerCaptureChanged);
            lost.pointerId = touch;
            s.Queue(std::move(lost));
        }
        record->touches.clear();
        XUnmapWindow(s.display, window);
        break;
    case NativeShow::Minimize:
        // A minimised window still counts as shown: IsWindowVisible stays true for it, and
        // IsWindowMinimized is what tells the two apart.
        record->shown = true;
        XIconifyWindow(s.display, window, s.screen);
        break;
    case NativeShow::Normal:
    case NativeShow::Restore: {
        // Read before shown is set, since only a change from hidden to shown queues a Paint for
        // the whole client area. Restoring a minimised window therefore queues none here.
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
    // shown is what the program asked for and mapped is what the server has done or is sure to do.
    // A window that waits for the window manager to map it is visible but not yet viewable.
    return record != nullptr && record->shown && record->mapped && !record->hidden;
}

bool X11Display::IsWindowMinimized(NativeWindow window)
{
    State& s = *state;
    if (s.Find(window) == nullptr)
        return false;
    // The window manager writes WM_STATE, and its first value is the state. With no such property,
    // as when no manager runs, the window counts as not minimised.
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
    // Taken before the move, this is the serial of the move itself. Events carry the serial of the
    // last request the server had handled, so if the move is number 500, an event marked 499 still
    // describes the older place.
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
    // X refuses a zero width or height, so both are raised to 1, and the record gets the raised
    // values.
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
    // One request for place and size, so that no state in between, moved but not yet resized, is
    // configured.
    XMoveResizeWindow(s.display, window, rect.left, rect.top, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
    XFlush(s.display);
    record->rect = {rect.left, rect.top, rect.left + width, rect.top + height};
}

// A record's rectangle is relative to its parent, so the parents' corners are added up: a child at
// (10, 20) in a top-level window at (100, 50) gives (110, 70). If a parent has no record, the sum
// so far is returned.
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
    // For an unknown window the caller's rectangle is left untouched.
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
    // Setting the hints replaces the whole property, so the present ones are read first; otherwise
    // the position and the static gravity from CreateWindow would be lost.
    XGetWMNormalHints(s.display, window, &hints, &supplied);
    hints.flags |= PMinSize | PMaxSize;
    hints.min_width = std::max(1, minWidth);
    hints.min_height = std::max(1, minHeight);
    // A maximum of 0 or less means no limit. The window manager is then given 32767, the largest
    // signed 16-bit value: limits of 200, 100, 0, 600 become a minimum of 200x100 and a maximum of
    // 32767x600.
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
    // A window at (300, 200) on the screen that moves into a parent at (100, 50) gets (200, 150).
    // With parent 0 the base is (0, 0) and the screen position is used as it is.
    const int32_t x = at.x - base.x, y = at.y - base.y;
    const Window target = parent != 0 ? static_cast<Window>(parent) : s.root;
    const uint64_t errors = GetXErrorCount();
    // Must be read before the reparent request: the round trip in RaisedXError sends a request of
    // its own, and a serial read after it would be too high.
    const unsigned long serial = NextRequest(s.display);
    XReparentWindow(s.display, window, target, x, y);
    // The record changes only once the server has agreed. A refusal, as when the new parent lies
    // inside the window, leaves the old parent and rectangle in place.
    if (RaisedXError(s.display, errors))
        return false;
    record->parent = parent;
    record->requestSerial = serial;
    record->rect = {x, y, x + record->rect.Width(), y + record->rect.Height()};
    return true;
}

// Climbs the recorded parents to the outermost window, not to the X root. A window without a
// parent, or without a record, is returned itself.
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
    // The fields are flags, functions, decorations, input mode and status. A dialog gets flags 1 |
    // 2 = 3 and functions 4 | 32 = 36. Other windows get flags 2 and functions 0; as the functions
    // flag is not set, that 0 forbids nothing.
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
        // Reading from a window that has gone raises an error, which is recorded and noticed by
        // the count. The id may also belong to an unrelated window by now, so the window must name
        // itself as well.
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
    // The time of the last input lets the window manager judge whether the request follows from
    // what the user just did; it may turn down one that looks too old.
    event.xclient.data.l[1] = static_cast<long>(s.lastInputTime);
    // Sent to the root with these masks because the window manager is the client that listens
    // there for substructure requests. The window itself is named inside the event.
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
    // The whole list is rewritten, so states other than the two maximised ones are carried over,
    // and those two are taken out first so that none appears twice. Skip-taskbar and vertical
    // become skip-taskbar, vertical and horizontal when maximizing, and skip-taskbar alone when
    // not.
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
    // The window manager's answer comes first; without one the input focus is used. Either can be
    // another program's window, with no record here. None and PointerRoot name no window and give
    // 0.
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
        // A drag source finds out from this property that the window takes drops and which
        // protocol version it speaks. An Atom has the width of a long, as Xlib expects for 32-bit
        // items.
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
    // With an empty event mask the server delivers the message to the client that created the
    // target window, whatever events that client has selected.
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

void X11Display::FinishDrop(NativeWindow window, bool accepted)
{
    State& s = *state;
    WindowRecord* record = s.Find(window);
    // Only a drop that still waits for its answer is finished, so a second call does nothing. The
    // source is read from the record before the record is reset.
    if (record == nullptr || !record->drop.answerPending)
        return;
    record->drop.answerPending = false;
    // The values are the window dropped on, whether the drop was accepted, and the action carried
    // out, which is 0 for a refusal.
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
        // Drawing by XOR inverts the pixels, so drawing the same rectangle a second time restores
        // them; a caller removes a frame by repeating the call. IncludeInferiors lets the lines
        // cross the windows on the screen, which would otherwise clip drawing on the root.
        values.function = GXxor;
        values.foreground = WhitePixel(s.display, s.screen) ^ BlackPixel(s.display, s.screen);
        values.subwindow_mode = IncludeInferiors;
        s.xorGc = XCreateGC(s.display, s.root, GCFunction | GCForeground | GCSubwindowMode, &values);
    }
    // XDrawRectangle covers one pixel more than the width and height it is given, so a rectangle
    // 100 wide is passed as 99 and its right edge falls on the last column inside.
    XDrawRectangle(s.display, s.root, s.xorGc, rect.left, rect.top, static_cast<unsigned>(rect.Width() - 1),
                   static_cast<unsigned>(rect.Height() - 1));
    XFlush(s.display);
}

// ----- clipboard -----------------------------------------------------------------------------

namespace {

// Turns the clipboard's result into an errno value, 0 for success. The switch has no default, so a
// compiler can warn when a new status is not handled; the last return covers a value outside the
// enumeration.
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

}  // namespace platform
