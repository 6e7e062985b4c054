#pragma once
// YX11WindowSystem: the native window system on a real X display (platform/X11Display.h): the
// same algorithms as the headless system, with windows shown, input from the server, presenting
// by MIT-SHM and the X clipboard.
//
//     auto system = std::make_unique<YX11WindowSystem>();   // the display DISPLAY names
//     windows.SetWindowSystem(std::move(system));           // throws when it cannot connect
//
// Until Init connects, the system holds a headless display that no window ever uses (so a
// failed start can be deleted like any other).

#include <string>

#include "gui/NativeWindowSystem.h"

constexpr int32_t X11WindowSystemType = 3;

class YX11WindowSystem : public YNativeWindowSystem {
public:
    // displayName "" = the value of DISPLAY.
    explicit YX11WindowSystem(std::string displayName = "");

    int32_t GetType() override;  // X11WindowSystemType
    // "X11 native window-system"
    void GetDescription(YWindowSystemDescription& description) override;
    // Connects to the display, then starts as every native system does. Throws YException
    // "Could not open the X display " + the name + "." (code 0) when the display cannot be
    // opened. A lost connection later is logged and ends the process with exit code 1.
    void Init(WindowSystemHost& host) override;

private:
    std::string displayName;
};

// True when the environment names a display (DISPLAY set and not empty): SetWindowSystem then
// makes the X11 system.
bool IsDisplayNamed();
