/*
 * Keeps the live traps as a stack linked through outer, with one error handler that counts into
 * the top one.
 */
#include "testsupport/XErrorTrap.h"

#include <X11/Xlib.h>

namespace testsupport {

namespace {

XErrorTrap* innermost = nullptr;
// The handler that was installed before the outermost trap began.
int (*before)(Display*, XErrorEvent*) = nullptr;

}  // namespace

struct XErrorTrapHandler {
    static int Handle(Display*, XErrorEvent*)
    {
        if (innermost != nullptr)
            ++innermost->errors;
        return 0;
    }
};

XErrorTrap::XErrorTrap(Display* given) : display(given), outer(innermost)
{
    XSync(display, False);
    // Installed by the outermost trap alone; a nested one would save Handle itself as the handler
    // to restore.
    if (outer == nullptr)
        before = XSetErrorHandler(&XErrorTrapHandler::Handle);
    innermost = this;
}

XErrorTrap::~XErrorTrap()
{
    // Must precede the pop, or late errors would count for the outer trap.
    XSync(display, False);
    innermost = outer;
    if (outer == nullptr)
        XSetErrorHandler(before);
}

bool XErrorTrap::Caught()
{
    XSync(display, False);
    return errors > 0;
}

}  // namespace testsupport
