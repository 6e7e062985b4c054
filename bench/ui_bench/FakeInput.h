#pragma once
// Input to the X display by the XTest extension, on a connection of its own, for the benchmarks
// that time what a key or a wheel notch costs: xdotool would add its own start and the pause it
// makes between a button's press and release to every time. Kept apart from the benchmarks'
// sources: Xlib's macros (None, Status) clash with their names.
//
//     FakeInput input(":1");
//     input.Button(5);       // one wheel notch down, where the pointer is
//     input.Key("BackSpace");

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
    // A press and a release of the key of the keysym's name ("b", "BackSpace"); false when the
    // display has no key for it.
    bool Key(const char* keysymName);

private:
    _XDisplay* display;
};
