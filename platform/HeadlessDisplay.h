#pragma once
// HeadlessDisplay: a NativeDisplay without a screen, for silent runs and for tests. Windows
// are records with an image of their size; one 1920 x 1080 monitor at 96 DPI whose work area
// is the whole screen; no GL classes (a GL class is refused, so GL windows use the plain one).
// Showing a window makes it invalid whole; presenting copies into the window's image; cursors,
// capture, focus, foreground and the pointer are recorded; the clipboard is an in-process
// store. Tests inject input with Inject and read the records back.
//
// The display's own reactions (a focus change, a lost capture, a move or size change) are
// queued as input, as a window manager's events would be; a window has at most one size change
// waiting, with its latest size. Without a window manager (the
// default) SetMaximized does nothing; with the stand-in one a test switches on, it lays the
// window over the primary work area or back and queues the Move and the Size of that kind.

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/NativeDisplay.h"
#include "platform/WakeEvent.h"

namespace platform {

class HeadlessDisplay : public NativeDisplay {
public:
    static constexpr int32_t ScreenWidth = 1920;
    static constexpr int32_t ScreenHeight = 1080;

    struct Window {
        std::string className;
        std::string title;
        NativeRect rect;
        bool temporary = false;
        bool inTaskBar = true;
        bool visible = false;
        bool minimized = false;
        bool maximized = false;
        NativeRect restored;  // the rectangle before the stand-in window manager maximised it
        bool acceptDrops = false;
        bool trackingLeave = false;
        NativeWindow parent = 0;
        NativeWindow owner = 0;
        bool dialog = false;  // framed as a dialog of its owner
        int32_t minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
        StdCursor cursorType = StdCursor::Arrow;
        NativeCursor cursor = 0;           // image cursor, 0 when a standard type is set
        std::optional<bool> dropAccepted;  // the answer to the latest drop
        std::vector<uint32_t> image;       // rect's size, 0x00RRGGBB (presented pixels)
        int32_t presents = 0;
        NativeRect lastPresented;  // the part the latest present copied (clipped; may be empty)
    };
    struct Cursor {
        std::vector<uint32_t> pixels;
        int32_t width = 0, height = 0, hotX = 0, hotY = 0;
    };

    HeadlessDisplay();
    ~HeadlessDisplay() override;

    double GetDpi() override { return dpi; }
    double GetWindowDpi(NativeWindow) override { return dpi; }
    std::vector<NativeMonitor> GetMonitors() override { return monitors; }

    bool RegisterWindowClass(const std::string& className, bool withGl) override;
    void UnregisterWindowClass(const std::string& className) override;
    NativeWindow CreateWindow(const NativeWindowParams& params) override;
    NativeWindow CreateTemporaryWindow() override;
    void DestroyWindow(NativeWindow window) override;
    bool WindowExists(NativeWindow window) override { return windows.count(window) != 0; }
    void SetWindowTitle(NativeWindow window, const std::string& title) override;
    void ShowWindow(NativeWindow window, NativeShow show) override;
    bool IsWindowVisible(NativeWindow window) override;
    bool IsWindowViewable(NativeWindow window) override;
    bool IsWindowMinimized(NativeWindow window) override;
    void SetWindowPosition(NativeWindow window, NativePoint position) override;
    void SetWindowSize(NativeWindow window, int32_t width, int32_t height) override;
    void SetWindowRect(NativeWindow window, const NativeRect& rect) override;
    bool GetWindowRect(NativeWindow window, NativeRect& rect) override;
    NativePoint ClientToScreen(NativeWindow window, NativePoint point) override;
    void SetSizeLimits(NativeWindow window, int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                       int32_t maxHeight) override;
    bool SetParent(NativeWindow window, NativeWindow parent) override;
    NativeWindow GetRootWindow(NativeWindow window) override;
    void SetOwner(NativeWindow window, NativeWindow owner) override;
    void SetDialogFrame(NativeWindow window, bool dialog) override;
    bool HasWindowManager() override { return windowManager; }
    void SetForeground(NativeWindow window) override;
    void SetFocus(NativeWindow window) override;
    void SetMaximized(NativeWindow window, bool maximized) override;
    NativeWindow GetForegroundWindow() override { return foreground; }
    void SetAcceptDrops(NativeWindow window, bool accept) override;
    void FinishDrop(NativeWindow window, bool accepted) override;
    void InvertScreenFrame(const NativeRect& rect) override { invertedFrames.push_back(rect); }

    void Present(NativeWindow window, const uint32_t* pixels, int32_t stride, int32_t width, int32_t height,
                 const NativeRect& rect) override;

    void SetStandardCursor(NativeWindow window, StdCursor type) override;
    NativeCursor CreateImageCursor(const uint32_t* pixels, int32_t width, int32_t height, int32_t hotX,
                                   int32_t hotY) override;
    void SetImageCursor(NativeWindow window, NativeCursor cursor) override;
    void DestroyCursor(NativeCursor cursor) override { cursors.erase(cursor); }
    bool SetCapture(NativeWindow window) override;
    void ReleaseCapture() override;
    NativePoint GetCursorPos() override { return pointer; }
    void WarpPointer(NativePoint position) override;
    void TrackMouseLeave(NativeWindow window) override;
    uint8_t GetKeyState() override;

    bool NextInput(NativeMessage& message) override;
    bool Wait(int32_t timeoutMs) override;
    void Wake() override { wake.Signal(); }

    int SetClipboardText(const std::string& utf8, const std::string& latin1) override;
    bool OwnsClipboard() override { return clipboardOwned; }
    int GetClipboardTarget(ClipboardTarget target, std::string& bytes) override;
    void HandOverClipboard() override {}

    bool ShowMessageBox(const std::string&, const std::string&, const std::function<void()>&) override
    {
        return false;  // nothing to show on: the caller writes to standard error
    }

    // ----- for tests ------------------------------------------------------------------------
    // Queues an input message as the display would make it (its time is the clock's now when
    // it has none).
    void Inject(NativeMessage message);
    // Input that another client would cause: the pointer moves (no message), the pointer
    // leaves a window (one MouseLeave when it is tracking).
    void MovePointer(NativePoint position) { pointer = position; }
    void PointerLeaves(NativeWindow window);
    // Another client takes the clipboard with these targets (absent: not offered).
    void SetForeignClipboard(std::optional<std::string> utf8, std::optional<std::string> latin1);
    // The key state the pointer query gives when no input message was handed out.
    void SetPointerKeyState(uint8_t state) { pointerKeyState = state; }
    void SetDpi(double value) { dpi = value; }
    void SetMonitors(std::vector<NativeMonitor> value) { monitors = std::move(value); }
    // A stand-in window manager (see above); off by default.
    void SetWindowManager(bool on) { windowManager = on; }
    // Another client holds a grab: captures are refused.
    void SetCaptureRefused(bool refused) { captureRefused = refused; }

    const Window* FindWindow(NativeWindow window) const;
    const Cursor* FindCursor(NativeCursor cursor) const;
    size_t GetPendingInputCount() const { return input.size(); }
    NativeWindow GetFocus() const { return focus; }
    NativeWindow GetCapture() const { return capture; }
    const std::map<NativeWindow, Window>& GetWindows() const { return windows; }
    // Waits that found nothing to wait for on a manual clock without a limit (a test that would
    // hang on a real display).
    int32_t GetEndlessWaits() const { return endlessWaits; }

    std::vector<NativeRect> invertedFrames;

private:
    Window* Find(NativeWindow window);
    void Queue(NativeMessage message);
    void QueueMove(NativeWindow window, const Window& record);
    void QueueSize(NativeWindow window, const Window& record, uint32_t kind = SizeRestored);

    double dpi = 96.0;
    std::vector<NativeMonitor> monitors;
    std::map<std::string, bool> classes;
    std::map<NativeWindow, Window> windows;
    std::map<NativeCursor, Cursor> cursors;
    std::deque<NativeMessage> input;
    WakeEvent wake;
    NativeWindow nextWindow = 0x200001;
    NativeCursor nextCursor = 1;
    NativeWindow focus = 0;
    NativeWindow foreground = 0;
    NativeWindow capture = 0;
    NativePoint pointer;
    bool windowManager = false;
    bool captureRefused = false;
    uint8_t pointerKeyState = 0;
    std::optional<uint8_t> handedKeyState;
    int32_t endlessWaits = 0;

    bool clipboardOwned = false;
    std::optional<std::string> clipboardUtf8;
    std::optional<std::string> clipboardLatin1;
};

}  // namespace platform
