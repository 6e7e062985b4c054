#pragma once
// YWindowSystem: the interface through which the control core, the GUI object and the painters
// reach the platform's windows, as 57 operations in a fixed order (the numbers below). The
// native window system (NativeWindowSystem.h) implements them over a display; the operations
// that do nothing or answer a constant here belong to the interface for other implementations.
//
// Conventions: a "window" is a control that is its own top-level window and has a native window;
// an operation on a control without one does nothing and gives its empty result (false, 0, none,
// or the rectangle 0, 0, -1, -1). Rectangles are YRect with inclusive ends; points are screen
// coordinates unless named client points. Everything runs on the GUI thread, except ShowWindow,
// which another thread may call (it then only posts).

#include <cstdint>
#include <optional>

#include "core/YString.h"
#include "graphics/base/DrawingTypes.h"
#include "platform/StdCursor.h"

class GuiControl;
struct StyleCursor;
class YBitmap;
class YDrawer;
class WindowSystemHost;

// What a window system tells about itself.
struct YWindowSystemDescription {
    int32_t reserved = 0;  // always 0
    YString name;
    YString notice;
};

// The type number of the headless window system (NativeWindowSystem.h), which the GUI object
// tells apart: it has no display to show a box on.
constexpr int32_t HeadlessWindowSystemType = 4;

// The answer of operation 47: both capability bits.
constexpr uint32_t WindowSystemCapabilities = 0x3;

// How a native window is made (operation 7, and YControl::InitWindow, which asks for it): where
// and how large, shown in the task bar as an application window or not, and hosted or not (a
// hosted window lives inside a host program's window: it starts at 0, 0 and follows the host's
// scale). The extra flag is kept in the window's record and changes nothing. The defaults make
// an application window at 0, 0 with no size of its own, so name only what differs:
//
//     window->InitWindow(owner, caption, {.size = {1, 1}, .inTaskBar = false});
struct WindowOptions {
    YPoint position{0, 0};
    YPoint size{0, 0};
    bool inTaskBar = true;
    bool hosted = false;
    bool extraFlag = false;
};

class YWindowSystem {
public:
    // 0
    virtual ~YWindowSystem();
    // 1: the implementation's type number.
    virtual int32_t GetType() = 0;
    // 2
    virtual void GetDescription(YWindowSystemDescription& description) = 0;
    // 3: starts the window system for the GUI object (its host); throws YException when it
    // cannot.
    virtual void Init(WindowSystemHost& host) = 0;
    // 4: the work area of the monitor that holds the window.
    virtual YRect GetWorkArea(GuiControl* window);
    // 5: the work area of the monitor nearest the point; the primary one without a point.
    virtual YRect GetWorkAreaAt(std::optional<YPoint> point);
    // 6
    virtual void SetInputEnabled(bool mouse, bool keyboard);
    // 7: creates the native window and its record, at the options' position and size in pixels.
    virtual void CreateNativeWindow(GuiControl* control, const YString& title, const WindowOptions& options);
    // 8: destroys the native window and its record.
    virtual void CloseNativeWindow(GuiControl* control);
    // 9: UpdateWindowScale without forcing.
    virtual void RefreshWindowScale(GuiControl* window);
    // The window's DPI scale, for layout and for drawing.
    virtual double GetWindowScale(GuiControl* control);
    virtual double GetDrawingScale(GuiControl* control);
    // 12: re-reads the window's DPI and rescales the control when it changed.
    virtual void UpdateWindowScale(GuiControl* window, bool force);
    // 13: a window's state is being reset.
    virtual void ForgetWindow(GuiControl* control);
    // 14: makes the native window a child of the parent control's native window.
    virtual void EmbedInControl(GuiControl* window, GuiControl* parent, bool apply);
    // 15: makes the native window a child of a foreign window (0: top-level again).
    virtual void EmbedInHostWindow(GuiControl* window, uint64_t host);
    // 16: sets the window's owner and lets it follow the anchor.
    virtual void SetAnchor(GuiControl* window, GuiControl* anchor);
    // Frames the window as a dialog of its owner, which the user neither minimises nor
    // maximises, or as a normal window again; asked while the window is hidden.
    virtual void SetDialogFrame(GuiControl* window, bool dialog);
    // 17
    virtual uint64_t GetNativeHandle(GuiControl* control);
    // 18
    virtual int32_t Reserved18();
    // 19
    virtual bool IsWindowVisible(GuiControl* window);
    // 20: the native window's title becomes the control's caption.
    virtual void UpdateWindowTitle(GuiControl* window);
    // 21
    virtual void MoveWindow(GuiControl* window, const YPoint& position);
    // 22
    virtual void SetWindowRect(GuiControl* window, const YRect& rect);
    // 23
    virtual YRect GetWindowRect(GuiControl* window);
    // 24
    virtual int32_t Reserved24();
    // 25: the factor between the window system's units and pixels.
    virtual double GetScaleFactor();
    // 26
    virtual bool IsWindowShown(GuiControl* window);
    // 27: false: the framework moves windows itself.
    virtual bool BeginSystemMove(GuiControl* window);
    // The window's states: maximised, restored, minimised.
    virtual void MaximizeWindow(GuiControl* window);
    virtual void RestoreWindow(GuiControl* window);
    virtual void MinimizeWindow(GuiControl* window);
    virtual bool IsWindowMaximized(GuiControl* window);
    virtual bool IsWindowMinimized(GuiControl* window);
    // Showing and hiding, and the foreground window.
    virtual void ShowWindow(GuiControl* window);
    virtual void HideWindow(GuiControl* window);
    virtual void BringToFront(GuiControl* window);
    virtual GuiControl* GetForegroundControl();
    // 37: dispatches queued messages without waiting; the number dispatched.
    virtual int32_t ProcessPendingMessages();
    // 38, 39
    virtual void RunModalLoop(GuiControl* window);
    virtual void EndModalLoop(GuiControl* window, int32_t result);
    // 40, 41
    virtual void RunMessageLoop();
    virtual void QuitMessageLoop();
    // 42: draws or erases a 4-pixel inverted frame on the screen.
    virtual void DrawDragFrame(GuiControl* window, int32_t left, int32_t top, int32_t width, int32_t height);
    // 43: asks for a repaint of part of the control's window (none: the whole window).
    virtual void InvalidateWindowRect(GuiControl* control, std::optional<YRect> rect);
    // 44: paints the control's window now when it has an invalid region.
    virtual void UpdateWindow(GuiControl* control);
    // 45: the window's current drawer, clipped to the whole window; null without a window.
    virtual YDrawer* GetWindowDrawer(GuiControl* window);
    // 46: copies the window's image into the bitmap.
    virtual void TakeScreenshot(GuiControl* window, YBitmap& bitmap);
    // 47
    virtual uint32_t GetCapabilities();
    // 48: a window is being dragged.
    virtual void OnWindowDrag(GuiControl* window, const YRect& rect, int32_t value);
    // Capture, cursors and the pointer.
    virtual void SetCapture(GuiControl* window, bool capture);
    virtual void SetCursor(GuiControl* window, StyleCursor* cursor, StdCursor cursorType);
    virtual void SetDefaultCursor(GuiControl* window);
    virtual YPoint GetCursorPos();
    virtual YPoint GetCursorPosInWindow(GuiControl* window);
    virtual bool SetCursorPosInWindow(GuiControl* window, const YPoint& point);
    virtual void TrackMouseLeave(GuiControl* window, bool track);
    // Bit 0 left button, bit 1 middle, bit 2 right, bit 4 Ctrl, bit 5 Alt, bit 6 Shift.
    virtual uint8_t GetKeyState();
};
