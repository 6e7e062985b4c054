#pragma once
// DrawerWindow: what a window drawer reads of its window control when it begins and ends a
// frame and when it sets up its context: the window (to pass to its style), its activation
// flags, the full-repaint flag, whether a dialog of it is open, its style, the GUI's plug-in
// keyboard setting and the GUI's GPU mode. The window system's control base implements it; tests use a fake.

#include <cstdint>

class DrawerStyle;
class YControl;

class DrawerWindow {
public:
    // The window as a control, for the style's arguments.
    virtual YControl* GetWindowControl() = 0;
    virtual bool IsActive() = 0;
    virtual bool IsNoActivate() = 0;
    // The full-repaint flag: set, the next paint paints every control whole.
    virtual bool IsPainted() = 0;
    virtual void SetPainted(bool painted) = 0;
    // True when an open dialog of this window is found.
    virtual bool HasOpenDialog() = 0;
    // The window's own style, else the GUI's default style.
    virtual DrawerStyle* GetWindowStyle() = 0;
    // The GUI setting "EnablePluginKeyboardInput".
    virtual bool IsPluginKeyboardInputEnabled() = 0;
    // The GUI's GPU mode: 0 no GPU drawing, 2 GPU drawing without a frame buffer, any other
    // value GPU drawing with one where the GL allows it.
    virtual int32_t GetGpuMode() = 0;

protected:
    DrawerWindow() = default;
    DrawerWindow(const DrawerWindow&) = default;
    DrawerWindow& operator=(const DrawerWindow&) = default;
    ~DrawerWindow() = default;
};
