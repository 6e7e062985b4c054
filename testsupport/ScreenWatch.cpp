/*
 * Tells when a window on an X display is drawn and when its picture settles, over a connection of
 * its own. A Damage object on the watched window turns drawing into events, and the waiting
 * methods read those events and stamp them with the clock at the moment of reading. Drawing inside
 * the box already reported raises no new event, so the code that reads reports also subtracts the
 * damage. The methods share one event queue: a report that one has read is gone for the next. A
 * null display marks a constructor that failed, with the reason in error.
 */
#include "testsupport/ScreenWatch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <thread>

#include "testsupport/XErrorTrap.h"

namespace testsupport {

namespace {

// Rounds toward zero, so 0.6 ms left counts as 0 and a caller's wait may end up to a millisecond
// early; negative once the deadline has passed.
int64_t MillisecondsLeft(ScreenWatch::Clock::time_point deadline)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ScreenWatch::Clock::now()).count();
}

// Blocks until the connection has something to read or ms pass.
void AwaitInput(Display* display, int64_t ms)
{
    // XPending also sends buffered requests and counts events Xlib has already read from the
    // socket; poll alone would sleep through those.
    if (XPending(display) > 0 || ms <= 0)
        return;
    pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
    // One sleep lasts at most a second and may end early on a signal, so a return does not mean
    // input arrived: callers loop and check their deadline again.
    poll(&descriptor, 1, static_cast<int>(std::min<int64_t>(ms, 1000)));
}

// The window's title: _NET_WM_NAME (UTF-8), else WM_NAME; "" without one.
std::string TitleOf(Display* display, Window window)
{
    std::string title;
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is in 32-bit units, so at most 4096 bytes of the title are read.
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        if (format == 8)
            title.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    if (!title.empty())
        return title;
    char* name = nullptr;
    if (XFetchName(display, window, &name) != 0 && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

}  // namespace

// An empty display name means the one in DISPLAY, and window 0 means the root.
ScreenWatch::ScreenWatch(const std::string& displayName, unsigned long window)
{
    display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (display == nullptr) {
        error = "cannot open the display \"" + displayName + "\"";
        return;
    }
    int errorBase = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &errorBase)) {
        error = "the display has no Damage extension";
        XCloseDisplay(display);
        display = nullptr;
        return;
    }
    root = DefaultRootWindow(display);
    watched = window != 0 ? window : root;
    // Bounding-box reports: an event when the damage grows beyond the box already reported,
    // which names the new box; subtracting the damage starts the box anew.
    bool missing = false;
    {
        // X errors arrive later than the request, so the result of XDamageCreate does not show a
        // missing window; the trap does. Its block ends while the connection is still open.
        XErrorTrap trap(display);
        damage = XDamageCreate(display, watched, XDamageReportBoundingBox);
        missing = trap.Caught();
    }
    if (missing) {
        error = "the window to watch does not exist";
        XCloseDisplay(display);
        display = nullptr;
    }
}

ScreenWatch::~ScreenWatch()
{
    if (display == nullptr)
        return;
    {
        // A watched window that is gone took its damage object with it.
        XErrorTrap trap(display);
        XDamageDestroy(display, damage);
    }
    XCloseDisplay(display);
}

// Empties the queue, dropping events of other kinds, then subtracts once for the whole batch. True
// when at least one damage report was among them.
bool ScreenWatch::TakeReports()
{
    bool drawn = false;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == damageEvent + XDamageNotify)
            drawn = true;
    }
    if (drawn)
        XDamageSubtract(display, damage, None, None);
    return drawn;
}

void ScreenWatch::Reset()
{
    if (display == nullptr)
        return;
    XDamageSubtract(display, damage, None, None);
    // The round trip makes the server handle the subtraction and brings every report sent before
    // it into the queue, so the loop below finds them all.
    XSync(display, False);
    // Reports of what was drawn before the subtraction are read and dropped with it.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
    }
}

// Reports already queued count as drawing, so call Reset first to wait for new drawing only. The
// time is written only on true, and a limit of 0 still checks once.
bool ScreenWatch::WaitForDrawing(int32_t limitMs, Clock::time_point* when)
{
    if (display == nullptr)
        return false;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        if (TakeReports()) {
            *when = Clock::now();
            return true;
        }
        const int64_t left = MillisecondsLeft(deadline);
        if (left <= 0)
            return false;
        AwaitInput(display, left);
    }
}

// Needs an open display. Returns the raw image rows with their padding, fit only for comparing
// with each other; empty when the window is not viewable or cannot be read.
std::vector<char> ScreenWatch::Picture()
{
    std::vector<char> bytes;
    XErrorTrap trap(display);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, watched, &attributes) == 0 || attributes.map_state != IsViewable)
        return bytes;
    XImage* image = XGetImage(display, watched, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return bytes;
    // The size comes from the padded row length, not the width: 400 bytes a row and 50 rows give
    // 20,000 bytes.
    bytes.assign(image->data, image->data + static_cast<size_t>(image->bytes_per_line) * image->height);
    XDestroyImage(image);
    return bytes;
}

// With stillMs 200 and sampleMs 50, a change found at the 100 ms sample and none after it returns
// true at about 300 ms, with since at the 100 ms sample. The count tells how many samples in that
// stretch had reports but an identical picture.
bool ScreenWatch::WaitUntilStill(int32_t stillMs, int32_t sampleMs, int32_t limitMs, Clock::time_point* since,
                                 int32_t* drawnWhileStill)
{
    if (display == nullptr)
        return false;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    std::vector<char> held = Picture();
    Clock::time_point heldSince = Clock::now();
    Clock::time_point next = heldSince;
    int32_t sameDrawn = 0;
    for (;;) {
        // Sample times advance in fixed steps from the start, so time spent reading pictures does
        // not add up; a late sample is taken without sleeping.
        next += std::chrono::milliseconds(sampleMs);
        const int64_t wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
        if (wait > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        // Without drawing since the last sample the picture is the same: it is read again only
        // after a report, so a settled screen costs the program being timed nothing.
        const bool drawn = TakeReports();
        const Clock::time_point sampled = Clock::now();
        // TakeReports has subtracted the damage before this read, so earlier drawing is in the
        // picture and later drawing raises a new report.
        std::vector<char> picture = drawn ? Picture() : std::vector<char>();
        if (drawn && picture != held) {
            held = std::move(picture);
            heldSince = sampled;
            sameDrawn = 0;
        } else {
            sameDrawn += drawn ? 1 : 0;
            if (sampled - heldSince >= std::chrono::milliseconds(stillMs)) {
                *since = heldSince;
                if (drawnWhileStill != nullptr)
                    *drawnWhileStill = sameDrawn;
                return true;
            }
        }
        if (sampled >= deadline)
            return false;
    }
}

// Quiet stretches include those before the first report and after the last: reports at 30 and 90
// ms of a 200 ms watch leave gaps of 30, 60 and 110, so the longest is 110.
ScreenWatch::Drawing ScreenWatch::WatchDrawing(int32_t ms)
{
    Drawing drawing;
    if (display == nullptr)
        return drawing;
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::milliseconds(ms);
    Clock::time_point lastReport = start;
    const auto quietSince = [&](Clock::time_point from, Clock::time_point to) {
        const auto quiet =
            static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
        drawing.longestQuietMs = std::max(drawing.longestQuietMs, quiet);
    };
    for (;;) {
        // Sends the subtractions made in the last round and collects the reports the server has
        // sent by then.
        XSync(display, False);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != damageEvent + XDamageNotify)
                continue;
            const Clock::time_point now = Clock::now();
            if (drawing.reports == 0) {
                drawing.firstReport = now;
                drawing.firstReportMs =
                    static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
            }
            quietSince(lastReport, now);
            lastReport = now;
            const XRectangle& area = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
            // Right and bottom lie just past the area: x 10 with width 20 gives right 30.
            const int32_t right = area.x + area.width, bottom = area.y + area.height;
            // The first report sets the box instead of widening it, so the initial values never
            // count as a drawn corner.
            if (drawing.reports++ == 0) {
                drawing.left = area.x, drawing.top = area.y, drawing.right = right, drawing.bottom = bottom;
            } else {
                drawing.left = std::min<int32_t>(drawing.left, area.x);
                drawing.top = std::min<int32_t>(drawing.top, area.y);
                drawing.right = std::max(drawing.right, right);
                drawing.bottom = std::max(drawing.bottom, bottom);
            }
            // The next drawing is reported anew.
            XDamageSubtract(display, damage, None, None);
        }
        const int64_t left = MillisecondsLeft(deadline);
        if (left <= 0) {
            quietSince(lastReport, Clock::now());
            return drawing;
        }
        AwaitInput(display, left);
    }
}

// Compares the exact titles of the root's direct children and returns how many were asked to
// close, not how many did; the program behind each window decides. The trap covers windows that
// vanish after the list was read.
int32_t ScreenWatch::CloseWindowsTitled(const std::string& title)
{
    if (display == nullptr)
        return 0;
    XErrorTrap trap(display);
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    int32_t asked = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) == 0)
        return 0;
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    for (unsigned int i = 0; i < count; ++i) {
        if (TitleOf(display, children[i]) != title)
            continue;
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = children[i];
        message.xclient.message_type = protocols;
        message.xclient.format = 32;
        message.xclient.data.l[0] = static_cast<long>(deleteWindow);
        message.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the message goes to the client that created the window.
        XSendEvent(display, children[i], False, NoEventMask, &message);
        ++asked;
    }
    if (children != nullptr)
        XFree(children);
    XFlush(display);
    return asked;
}

}  // namespace testsupport
