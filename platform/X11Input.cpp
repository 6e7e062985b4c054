#include "platform/UriList.h"
#include "platform/X11DisplayState.h"
#include "platform/X11Keys.h"

#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace platform {

using namespace x11;

namespace {

// The font cursors of the standard shapes in number order (Hollow hides the pointer, made apart).
constexpr unsigned int standardShapes[StdCursorCount] = {
    XC_left_ptr,          XC_watch,    XC_crosshair, XC_xterm,   XC_hand2,  XC_X_cursor,
    XC_left_ptr,          XC_left_ptr, XC_left_ptr,  XC_fleur,   XC_sizing, XC_sb_v_double_arrow,
    XC_sb_h_double_arrow, XC_left_ptr, XC_hand2,     XC_X_cursor};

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

}  // namespace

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
    if (s.pointerKnown)
        return s.pointer;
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
    s.pointerKnown = false;  // the server's answer until the warp's own move comes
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

// A change of the screens, the root window's size or its properties: the monitors, the DPI or the
// window manager are to be read again. False for every other event.
bool X11Display::State::TranslateScreenChange(XEvent& event)
{
    if (hasRandr && (event.type == randrEventBase + RRScreenChangeNotify || event.type == randrEventBase + RRNotify)) {
        XRRUpdateConfiguration(&event);
        monitorsKnown = false;
        return true;
    }
    if (event.type == ConfigureNotify && event.xconfigure.window == root) {
        if (hasRandr)
            XRRUpdateConfiguration(&event);
        monitorsKnown = false;
        return true;
    }
    if (event.type == PropertyNotify && event.xproperty.window == root) {
        if (event.xproperty.atom == XA_RESOURCE_MANAGER)
            CheckDpi();
        if (event.xproperty.atom == atoms.netWorkArea || event.xproperty.atom == atoms.netCurrentDesktop)
            monitorsKnown = false;
        if (event.xproperty.atom == atoms.netSupportingWmCheck)
            windowManagerKnown = false;
        return true;
    }
    return false;
}

void X11Display::State::TranslateMotion(const XMotionEvent& event, NativeWindow window)
{
    // The move that a warp made is the warp's own.
    if (warpPending && event.x_root == warpTarget.x && event.y_root == warpTarget.y) {
        warpPending = false;
        return;
    }
    QueueMove(window, event.x, event.y, event.state);
}

void X11Display::State::TranslateEnter(const XCrossingEvent& crossing, NativeWindow window, WindowRecord& record)
{
    record.leaveHeld = false;
    // The pointer came in without moving (a window over it closed, this one grew or was
    // mapped under it, a grab elsewhere ended): a move where it stands lets the window find
    // what lies under it, as a move into the window would. A warp's entry goes with its move.
    if (crossing.mode == NotifyGrab ||
        (warpPending && crossing.x_root == warpTarget.x && crossing.y_root == warpTarget.y))
        return;
    QueueMove(window, crossing.x, crossing.y, crossing.state);
}

// A mouse move to the point in the window, with the buttons and keys of the event's state mask.
void X11Display::State::QueueMove(NativeWindow window, int x, int y, unsigned int state)
{
    NativeMessage move = Message(window, NativeMessageCode::MouseMove);
    move.x = x;
    move.y = y;
    move.keyState = KeyStateOfMask(state);
    Queue(std::move(move));
}

void X11Display::State::TranslateLeave(const XCrossingEvent& crossing, NativeWindow window, WindowRecord& record)
{
    if (!record.trackingLeave)
        return;
    // A grab that another window (of ours or another client's) takes, or ends, moves the pointer
    // away from this window as far as its input goes: that is a leave too. This window's own
    // grab keeps every move and the release here.
    const bool grab = crossing.mode != NotifyNormal;
    if (grab && capture == window)
        return;
    // While a button is down or the window holds the pointer, the window still owns every move
    // and the release: a leave now would end a drag half way. It is told after the release.
    if (!grab && (capture == window || (crossing.state & AnyButtonMasks) != 0)) {
        record.leaveHeld = true;
        return;
    }
    record.trackingLeave = false;
    record.leaveHeld = false;
    Queue(Message(window, NativeMessageCode::MouseLeave));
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
    if (TranslateScreenChange(event))
        return;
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
        NotePointer(event.xbutton.same_screen, event.xbutton.x_root, event.xbutton.y_root);
        TranslateButton(event.xbutton, event.type == ButtonPress);
        break;
    case MotionNotify:
        NotePointer(event.xmotion.same_screen, event.xmotion.x_root, event.xmotion.y_root);
        TranslateMotion(event.xmotion, window);
        break;
    case EnterNotify:
        NotePointer(event.xcrossing.same_screen, event.xcrossing.x_root, event.xcrossing.y_root);
        TranslateEnter(event.xcrossing, window, *record);
        break;
    case LeaveNotify:
        pointerKnown = false;  // gone to a window that tells us nothing
        TranslateLeave(event.xcrossing, window, *record);
        break;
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

bool X11Display::State::EventsArrived()
{
    if (XEventsQueued(display, QueuedAlready) > 0)
        return true;
    if (std::chrono::steady_clock::now() < quietUntil)
        return false;
    quietUntil = {};
    return XPending(display) > 0;
}

void X11Display::State::TranslateArrived()
{
    while (input.empty() && EventsArrived()) {
        XEvent event;
        XNextEvent(display, &event);
        ++translated;
        Translate(event);
    }
}

void X11Display::State::JoinQueuedNotches(NativeMessage& wheel)
{
    constexpr uint8_t modifiers = KeyStateControl | KeyStateAlt | KeyStateShift;
    constexpr int32_t mostNotches = 1 << 16;
    if ((wheel.keyState & modifiers) != 0)
        return;
    for (;;) {
        TranslateArrived();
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

bool X11Display::NextInput(NativeMessage& message)
{
    State& s = *state;
    s.TranslateArrived();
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

bool X11Display::Wait(int32_t timeoutMs)
{
    State& s = *state;
    // XPending sends what is buffered and reads what has arrived, once (Xlib may hold events it
    // read while waiting for a reply, which no poll of the socket shows); a wake already
    // signalled ends the poll at once.
    s.quietUntil = {};
    const bool translatedSince = s.translated != s.translatedAtWait;
    s.translatedAtWait = s.translated;
    if (translatedSince || !s.input.empty() || XPending(s.display) > 0)
        return true;
    const WakeEvent::Woken woken = s.wake.WaitFor(timeoutMs, ConnectionNumber(s.display));
    if (woken.signalled)
        s.wake.Clear();
    // Input arriving in the next moment is read by the next wait, before it sleeps.
    if (!woken.otherReadable)
        s.quietUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
    return woken.signalled || woken.otherReadable;
}

void X11Display::Wake()
{
    state->wake.Signal();
}

}  // namespace platform
