/*
 * Looks at one X window from two sides: the server's map state for it, and the client list that a
 * window manager keeps on the root window. Each call asks the server afresh and keeps nothing, so
 * both functions suit a condition that is polled.
 */
#include "testsupport/DisplayWait.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace testsupport {

namespace {

// The 32-bit values of a root window property (a window list); empty when it is not there.
std::vector<unsigned long> RootValues(Display* display, const char* name)
{
    std::vector<unsigned long> values;
    // True looks up the atom without creating it: a name that no client has interned gives None.
    const Atom property = XInternAtom(display, name, True);
    if (property == None)
        return values;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 4096, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr) {
        if (format == 32) {
            // Xlib returns 32-bit items as an array of long, 8 bytes each on 64-bit Linux.
            const auto* longs = reinterpret_cast<const unsigned long*>(data);
            values.assign(longs, longs + count);
        }
        XFree(data);
    }
    return values;
}

}  // namespace

bool IsShownOnScreen(_XDisplay* display, unsigned long window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

bool IsManaged(_XDisplay* display, unsigned long window)
{
    const std::vector<unsigned long> clients = RootValues(display, "_NET_CLIENT_LIST");
    return std::find(clients.begin(), clients.end(), window) != clients.end();
}

}  // namespace testsupport
