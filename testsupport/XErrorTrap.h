#pragma once
// XErrorTrap: X protocol errors as answers, for tests and benchmarks that look at another
// program's windows. Such a window can vanish between two requests (a box closes, the program
// ends), and a request that names it then raises BadWindow, which Xlib's default handler prints
// before it ends the whole process. While a trap lives, the process's error handler counts the
// error and returns, so the request merely fails (XGetWindowProperty answers an error code,
// XGetWindowAttributes 0) and the caller treats the window as gone.
//
//     testsupport::XErrorTrap trap(display);
//     ... XGetWindowProperty(display, window, ...) ...
//     if (trap.Caught()) ... // some request since the trap began failed
//
// Traps nest: each counts the errors raised while it is the innermost one; the handler that was
// installed before the outermost trap comes back when it ends. The constructor and the
// destructor take a round trip, so errors of earlier requests never count and those of requests
// inside the scope always do. One thread (Xlib's handler is the process's).

struct _XDisplay;

namespace testsupport {

class XErrorTrap {
public:
    explicit XErrorTrap(_XDisplay* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Whether a request made while this trap was the innermost one raised an error (after a
    // round trip that lets the errors of the requests sent so far arrive).
    bool Caught();

private:
    friend struct XErrorTrapHandler;
    _XDisplay* display;
    XErrorTrap* outer;
    int errors = 0;
};

}  // namespace testsupport
