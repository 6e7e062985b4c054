#include "bench/ui_bench/FakeInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

FakeInput::FakeInput(const std::string& displayName) : display(XOpenDisplay(displayName.c_str())) {}

FakeInput::~FakeInput()
{
    if (display != nullptr)
        XCloseDisplay(display);
}

bool FakeInput::Button(unsigned int button)
{
    if (display == nullptr)
        return false;
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XFlush(display);
    return true;
}

bool FakeInput::Move(int x, int y)
{
    if (display == nullptr)
        return false;
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
    return true;
}

bool FakeInput::Key(const char* keysymName)
{
    const KeySym symbol = display != nullptr ? XStringToKeysym(keysymName) : NoSymbol;
    const KeyCode code = symbol != NoSymbol ? XKeysymToKeycode(display, symbol) : 0;
    if (code == 0)
        return false;
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
    return true;
}

void SyncDisplay(_XDisplay* display)
{
    if (display != nullptr)
        XSync(display, False);
}
