#pragma once
// Test support (header-only): a drag source on its own X connection, speaking XDND 5 to a target
// window, serving its one block of drop data and recording the target's status and finish
// answers. Include it after GoogleTest (Xlib's macros break its headers).

#include <X11/Xlib.h>

#include <optional>
#include <string>

#include "platform/X11Connection.h"

namespace platform {

class DragSource {
public:
    explicit DragSource(std::string data) : data(std::move(data))
    {
        x = OpenXDisplay("");
        window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(x, Atom("XdndSelection"), window, CurrentTime);
        XSync(x, False);
    }
    ~DragSource() { CloseXDisplay(x); }

    ::Atom Atom(const char* name) { return XInternAtom(x, name, False); }

    void Send(Window target, const char* type, long l1, long l2, long l3, long l4)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = Atom(type);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(window);
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        XSendEvent(x, target, False, NoEventMask, &event);
        XFlush(x);
    }

    // Serves the drop data and records the target's answers; true when an event was handled.
    bool Handle()
    {
        if (XPending(x) == 0)
            return false;
        XEvent event;
        XNextEvent(x, &event);
        if (event.type == SelectionRequest) {
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XChangeProperty(x, request.requestor, request.property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.property = request.property;
            reply.xselection.time = request.time;
            XSendEvent(x, request.requestor, False, NoEventMask, &reply);
            XFlush(x);
        } else if (event.type == ClientMessage && event.xclient.message_type == Atom("XdndStatus")) {
            status = event.xclient.data.l[1] & 1;
        } else if (event.type == ClientMessage && event.xclient.message_type == Atom("XdndFinished")) {
            finished = event.xclient.data.l[1] & 1;
            finishedAction = static_cast<::Atom>(event.xclient.data.l[2]);
        }
        return true;
    }

    Display* x = nullptr;
    Window window = 0;
    std::string data;
    std::optional<bool> status, finished;
    ::Atom finishedAction = 0;
};

}  // namespace platform
