#include "testsupport/DisplayWait.h"

#include <X11/Xlib.h>

namespace testsupport {

bool IsShownOnScreen(_XDisplay* display, unsigned long window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

bool HasWindowManager(_XDisplay* display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        found = format == 32 && count == 1 && *reinterpret_cast<const long*>(data) != 0;
        XFree(data);
    }
    return found;
}

}  // namespace testsupport
