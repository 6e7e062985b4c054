#pragma once
// Input to the X display by the XTest extension, on a connection of its own, for the benchmarks
// that time what a key or a wheel notch costs: xdotool would add its own start and the pause it
// makes between a button's press and release to every time. Kept apart from the benchmarks'
// sources: Xlib's macros (None, Status) clash with their names.
//
//     FakeInput input(":1");
//     input.Button(5);       // one wheel notch down, where the pointer is
//     input.Key("BackSpace");
//     input.Move(640, 400);  // the pointer to the screen's point

#include <string>

struct _XDisplay;

class FakeInput {
public:
    explicit FakeInput(const std::string& displayName);
    ~FakeInput();
    FakeInput(const FakeInput&) = delete;
    FakeInput& operator=(const FakeInput&) = delete;

    // A press and a release of the pointer button; false without a display.
    bool Button(unsigned int button);
    // The pointer moved to the point of the screen, as a person moves it; returns when the
    // server has made the move. False without a display.
    bool Move(int x, int y);
    // A press and a release of the key of the keysym's name ("b", "BackSpace"); false when the
    // display has no key for it.
    bool Key(const char* keysymName);

private:
    _XDisplay* display;
};

// Returns when the X server has handled every request sent on the connection: the events they
// cause (a warp's motion, a focus change) have then reached it, to be taken without blocking.
void SyncDisplay(_XDisplay* display);
