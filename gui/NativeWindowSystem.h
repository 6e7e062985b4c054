#pragma once
// YNativeWindowSystem: the window system's algorithms, once, over a NativeDisplay (X11 or
// headless). It keeps a record for every window (in the control's cells under "W3WD"), runs the
// window procedure on the display's messages, owns the message loops, the queue of posted
// messages, the quit flag, the invalid regions and the native timers, and paints windows by
// software into their back buffers, which the display presents, or through their OpenGL drawers
// on a display with GLX while the GPU switch is on; a window whose OpenGL set-up fails, or whose
// fifth frame in a row cannot begin, paints by software from then on. A display whose OpenGL is
// a software rasteriser counts as one without a GPU: every window paints by software, and the GL
// driver is never loaded where the server's extensions already tell.
//
// Message retrieval order (every loop and the pump): posted messages (other threads post
// through the display's wake), the quit flag (taken by the loop that gets it; the pump leaves
// it), display input, one paint per window with an invalid rectangle, due timers (one pending
// each); otherwise the loop waits on the display until the next timer is due, with no deadline
// while every timer idles. An idling timer (IdleTimer; the event timer's IdleEventTimer) is not
// due until WakeEventTimer, which any thread may call (it ends the wait), makes it due at once: a
// program at rest sleeps until input, a posted message, a timer that runs or a wake comes.
//
// Invalid regions are bounding rectangles. InvalidateWindowRect and an expose from the display
// merge into them; the paint handling takes and clears them. A paint that the window procedure
// does not run (another window is exclusive, the GUI lock or the loop counter refused it) keeps
// its rectangle: the window is painted once the exclusive window is cleared or changes, or,
// after a refusal, at the next event tick (YWindows::ProcessEvents calls ReleaseDeferredPaints).
// A window that nobody can see (the display's IsWindowViewable: hidden, minimised, unmapped) is
// painted neither by the queued paint nor by UpdateWindow: it keeps its rectangle and is painted
// once, when it can be seen again. Only a screenshot paints it.
//
// Activation: a focus gain records the activation (or hands it to the dialog that keeps it)
// without asking the display again; only requests (Activate, a press) bring a window forward.
// Where the display has a window manager, the maximised state is the window manager's: maximise
// and restore ask it, and every Size gives the control its size and the flag its kind, whoever
// asked; the restore rectangle is the last rectangle the window had unmaximised. Without one,
// the system lays the window over the work area itself and a window manager's maximise becomes
// a normal window there.
//
// YHeadlessWindowSystem is this system over a HeadlessDisplay (type 4).

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/YLock.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/opengl/YDrawerOpenGL.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/GuiControl.h"
#include "gui/NativeGuiServices.h"
#include "gui/YWindowSystem.h"
#include "platform/HeadlessDisplay.h"
#include "platform/NativeDisplay.h"

constexpr uint32_t NativeWindowRecordTag = FourCharacterTag("W3WD");
constexpr uint32_t SystemCursorTag = FourCharacterTag("W3CD");
constexpr int32_t TouchSlotCount = 15;

// The state of one native window, owned by the control's "W3WD" cell.
class NativeWindowRecord : public YOwnedObject {
public:
    NativeWindowRecord();
    ~NativeWindowRecord() override;

    YWindowSoftwareDrawer cpuDrawer;  // draws into the back buffer
    YDrawerOpenGL openGLDrawer;       // has a context only on a display with GLX and the GPU on
    int32_t beginPaintFailures = 0;
    YBitmap backBuffer;
    platform::NativeWindow nativeWindow = 0;
    uint64_t hostWindow = 0;
    double scale = 1.0;
    YRect restoreRect{0, 0, -1, -1};
    bool maximised = false;
    bool hosted = false;
    bool extraFlag = false;  // WindowOptions::extraFlag, kept only
    int64_t pointerIds[TouchSlotCount];
    GuiControl* touchTargets[TouchSlotCount] = {};
    YPoint lastTapPosition;
    uint64_t lastTapTime = 0;
    int64_t lastTapPointer = -1;
    bool twoFingerClick = false;
    // The invalid region (exclusive right and bottom; empty when nothing waits).
    platform::NativeRect invalid;
    bool paintDeferred = false;  // refused by the lock or the loop counter: wait for the tick
    // A leave or a capture loss that came while another window was the exclusive one: told once
    // the window is served again, so that its hover and capture do not stay as they were.
    bool leaveDeferred = false;
    bool captureLossDeferred = false;
    uint64_t hostedTimer = 0;
};

// A display cursor made from a style's image, owned by the image's "W3CD" cell.
class SystemCursorHandle : public YOwnedObject {
public:
    SystemCursorHandle(platform::NativeDisplay* display, platform::NativeCursor cursor)
        : display(display), cursor(cursor)
    {
    }
    ~SystemCursorHandle() override;
    platform::NativeDisplay* display;
    platform::NativeCursor cursor;
};

struct WindowFollowEntry {
    platform::NativeWindow window = 0;
    platform::NativeWindow anchor = 0;
    platform::NativeWindow owner = 0;
    YPoint anchorOrigin;
};

class YNativeWindowSystem : public YWindowSystem, public NativeGuiServices {
public:
    explicit YNativeWindowSystem(std::unique_ptr<platform::NativeDisplay> display);
    ~YNativeWindowSystem() override;

    platform::NativeDisplay& GetDisplay() { return *display; }

    void Init(WindowSystemHost& host) override;
    YRect GetWorkArea(GuiControl* window) override;
    YRect GetWorkAreaAt(std::optional<YPoint> point) override;
    void SetInputEnabled(bool mouse, bool keyboard) override;
    void CreateNativeWindow(GuiControl* control, const YString& title, const WindowOptions& options) override;
    void CloseNativeWindow(GuiControl* control) override;
    void RefreshWindowScale(GuiControl* window) override;
    double GetWindowScale(GuiControl* control) override;
    double GetDrawingScale(GuiControl* control) override;
    void UpdateWindowScale(GuiControl* window, bool force) override;
    void EmbedInControl(GuiControl* window, GuiControl* parent, bool apply) override;
    void EmbedInHostWindow(GuiControl* window, uint64_t host) override;
    void SetAnchor(GuiControl* window, GuiControl* anchor) override;
    void SetDialogFrame(GuiControl* window, bool dialog) override;
    uint64_t GetNativeHandle(GuiControl* control) override;
    bool IsWindowVisible(GuiControl* window) override;
    void UpdateWindowTitle(GuiControl* window) override;
    void MoveWindow(GuiControl* window, const YPoint& position) override;
    void SetWindowRect(GuiControl* window, const YRect& rect) override;
    YRect GetWindowRect(GuiControl* window) override;
    bool IsWindowShown(GuiControl* window) override;
    void MaximizeWindow(GuiControl* window) override;
    void RestoreWindow(GuiControl* window) override;
    void MinimizeWindow(GuiControl* window) override;
    bool IsWindowMaximized(GuiControl* window) override;
    bool IsWindowMinimized(GuiControl* window) override;
    void ShowWindow(GuiControl* window) override;
    void HideWindow(GuiControl* window) override;
    void BringToFront(GuiControl* window) override;
    GuiControl* GetForegroundControl() override;
    int32_t ProcessPendingMessages() override;
    void RunModalLoop(GuiControl* window) override;
    void EndModalLoop(GuiControl* window, int32_t result) override;
    void RunMessageLoop() override;
    void QuitMessageLoop() override;
    void DrawDragFrame(GuiControl* window, int32_t left, int32_t top, int32_t width, int32_t height) override;
    void InvalidateWindowRect(GuiControl* control, std::optional<YRect> rect) override;
    void UpdateWindow(GuiControl* control) override;
    YDrawer* GetWindowDrawer(GuiControl* window) override;
    void TakeScreenshot(GuiControl* window, YBitmap& bitmap) override;
    void SetCapture(GuiControl* window, bool capture) override;
    void SetCursor(GuiControl* window, StyleCursor* cursor, StdCursor cursorType) override;
    YPoint GetCursorPos() override;
    YPoint GetCursorPosInWindow(GuiControl* window) override;
    bool SetCursorPosInWindow(GuiControl* window, const YPoint& point) override;
    void TrackMouseLeave(GuiControl* window, bool track) override;
    uint8_t GetKeyState() override;

    // ----- beyond the table -----------------------------------------------------------------
    // The record of a control's window; null without one.
    static NativeWindowRecord* FindRecord(GuiControl* control);
    // The control of a native window of this system; null for any other.
    GuiControl* FindControl(platform::NativeWindow window) const;
    // An unmapped 1 x 1 input-only window; throws YException when the display refuses.
    platform::NativeWindow CreateTemporaryBackgroundWindow();
    void DestroyNativeWindow(platform::NativeWindow window);

    // Native timers: the callback runs on the GUI thread when the timer's message is dispatched
    // (a timer without one goes to the window procedure). Intervals below 1 ms count as 1 ms.
    uint64_t StartTimer(platform::NativeWindow window, uint32_t id, uint32_t intervalMs,
                        std::function<void()> callback);
    void StopTimer(uint64_t timer);
    // A timer whose tick left nothing for the next one idles: it is not due until the next
    // WakeEventTimer, then at once and at its interval again. A wake that came since its last
    // tick began keeps it at its interval. Nothing for an unknown handle.
    void IdleTimer(uint64_t timer);
    // The same idle, ended also by anything that reaches the GUI thread after this tick: a
    // message dispatched (input, a paint, another timer's tick), an event of the display that
    // makes none, or a window shown, hidden, moved, sized or closed. It then ticks at its interval from its last tick, at once if that is past: a
    // timer that watches the windows sleeps while nothing can have changed them.
    void IdleTimerUntilActivity(uint64_t timer);
    // Any thread: queues a message for the GUI thread and wakes its loop.
    void PostMessage(const platform::NativeMessage& message);
    // Lets paints that a refused lock or loop counter deferred run again (the event tick).
    void ReleaseDeferredPaints() override;
    // The GUI object's services: a timer on no window, and the display's message box.
    uint64_t StartEventTimer(uint32_t intervalMs, std::function<void()> callback) override;
    void StopEventTimer(uint64_t timer) override;
    void IdleEventTimer(uint64_t timer) override;
    void WakeEventTimer() override;
    bool ShowMessageBox(const std::string& text, const std::string& title) override;
    uint32_t GetDisplayClock() override { return display->Now(); }
    // The window procedure, for one message (tests and the message box drive it).
    intptr_t WindowProc(const platform::NativeMessage& message);

    const YString& GetPlainClassName() const { return plainClassName; }
    const YString& GetOpenGLClassName() const { return openGLClassName; }
    double GetSystemScale() const { return systemScale; }
    int32_t GetDpiAwareness() const { return dpiAwareness; }
    uint32_t GetLastShowTime() const { return lastShowTime.load(); }
    bool IsPointerWarpingAllowed() const { return pointerWarpingAllowed; }

    // The scope guard over the loop counter. Not check-only: counts a guarded call of the GUI
    // thread. Check-only: throws YException when a guarded call of another thread is running.
    class MessageLoopCounter {
    public:
        MessageLoopCounter(YNativeWindowSystem& system, bool checkOnly);
        ~MessageLoopCounter();
        MessageLoopCounter(const MessageLoopCounter&) = delete;
        MessageLoopCounter& operator=(const MessageLoopCounter&) = delete;

    private:
        YNativeWindowSystem& system;
        bool checkOnly;
    };

protected:
    // For a system that opens its display in Init (X11): replaces the display given at
    // construction before the base Init runs, while no window exists.
    void ReplaceDisplay(std::unique_ptr<platform::NativeDisplay> given) { display = std::move(given); }

    enum class Retrieved { Message, Quit, None };
    // How Retrieve takes the next message: Pending gives None when nothing waits and leaves a
    // posted quit to the loop; Loop waits for a message and ends at a posted quit.
    enum class RetrieveMode { Pending, Loop };
    Retrieved Retrieve(platform::NativeMessage& message, RetrieveMode mode);
    void Dispatch(platform::NativeMessage& message);

private:
    struct Timer {
        uint64_t handle = 0;
        platform::NativeWindow window = 0;
        uint32_t id = 0;
        uint32_t interval = 1;
        uint32_t due = 0;
        std::function<void()> callback;
        bool idle = false;           // not due until a wake (IdleTimer)
        uint64_t wakesSeen = 0;      // wakeCount when its last tick began
        bool untilActivity = false;  // idle until activity moves past activitySeen
        uint64_t activitySeen = 0;
    };
    void SetIdle(uint64_t handle, bool untilActivity);

    intptr_t DefWindowProc(const platform::NativeMessage& message);
    intptr_t HandleMessage(GuiControl* control, const platform::NativeMessage& message);
    // What a mouse message is for the routing: a press activates an inactive window; a wheel
    // message reads the pointer's position and the key state afresh.
    enum class MouseInput { Other, Press, Wheel };
    intptr_t HandleMouseMessage(GuiControl* window, const platform::NativeMessage& message, int32_t type,
                                MouseInput input);
    intptr_t HandlePointerMessage(GuiControl* window, const platform::NativeMessage& message);
    intptr_t HandleKeyMessage(GuiControl* window, const platform::NativeMessage& message, int32_t type,
                              uint16_t character);
    void HandleFocusLoss(GuiControl* window, const platform::NativeMessage& message);
    void HandleDrop(GuiControl* window, const platform::NativeMessage& message);
    void HandleMove(GuiControl* window, const platform::NativeMessage& message);
    void HandleSize(GuiControl* window, const platform::NativeMessage& message);
    // Under a window manager the maximised state is its own, whoever asked for it: every Size
    // gives the control its size and the flag its kind.
    void FollowManagedSize(GuiControl* window, const platform::NativeMessage& message);
    // Under a window manager: the restore rectangle follows every Move and Size of the restored
    // kind, so that it is the last rectangle the window had unmaximised, whoever maximises it.
    void KeepRestoredRect(GuiControl* window, NativeWindowRecord& record, const platform::NativeMessage& message);
    void HandlePaint(GuiControl* window);
    // The window's OpenGL context and painter; a failure switches the GPU off for the process.
    // A first context that renders in software leaves the switch alone but paints every
    // window by software (SoftwareRasteriserOnly).
    void SetUpOpenGL(GuiControl* control, NativeWindowRecord& record);
    // Whether new windows try OpenGL: the GPU switch is on, the display has a connection for
    // GLX, and its OpenGL is not known to be a software rasteriser (unless
    // QUARRIO_ALLOW_SOFTWARE_GL=1 allows one). The GL class is registered (and the GL driver
    // loaded) at the first call that gets that far; the software-rasteriser finding is logged
    // once, here.
    bool OpenGLWanted();
    void ReadGlOutlook();
    void ReportSoftwareRasteriser();
    bool RendersInSoftware(YDrawerOpenGL& drawer);
    void PaintWindow(GuiControl* window, NativeWindowRecord& record, platform::NativeRect update);
    bool ClickGuardDrops();
    int32_t FindTouchSlot(NativeWindowRecord& record, int64_t pointerId, bool allocate);
    void SendTouch(GuiControl* target, ControlMessage& message, int32_t type, bool single, const char* label);
    void RemoveFollowers(platform::NativeWindow window);
    void FollowOwner(platform::NativeWindow owner);
    void MergeInvalid(platform::NativeWindow window, const platform::NativeRect& rect);
    bool PaintRunnable(GuiControl* control, const NativeWindowRecord& record) const;
    // Paints the window's invalid region at once, through the window procedure.
    void PaintInvalidNow(const NativeWindowRecord& record);
    bool NextPaint(platform::NativeMessage& message);
    bool NextDeferredPointerMessage(platform::NativeMessage& message);
    bool NextTimer(platform::NativeMessage& message);
    // Every idling timer becomes due now once a wake came since its last tick.
    void EndIdleWhenWanted();
    int32_t TimeToNextTimer();
    void ShowNative(GuiControl* window, NativeWindowRecord& record);
    YRect WindowRectOf(const NativeWindowRecord& record);
    bool IsTopLevel(GuiControl* control) const;

    std::unique_ptr<platform::NativeDisplay> display;
    WindowSystemHost* guiHost = nullptr;  // the GUI object that started this system
    double systemScale = 1.0;
    std::vector<WindowFollowEntry> followList;
    std::thread::id guiThread;
    bool mouseInputEnabled = true;
    bool keyboardInputEnabled = true;
    bool systemCursorsAvailable = false;
    bool pointerWarpingAllowed = true;
    int32_t loopCounter = 0;
    std::thread::id loopThread;
    YCriticalSectionLock counterLock;
    std::atomic<uint32_t> lastShowTime{0};
    YString plainClassName;
    YString openGLClassName;
    // Probe: the outlook allows OpenGL, the GL class is not asked for yet; Registered: it was
    // (the display may have refused it, which the set-up then reports).
    enum class OpenGLChoice { Undecided, Probe, Registered, SoftwareRasteriser };
    OpenGLChoice openGL = OpenGLChoice::Undecided;
    bool rendererChecked = false;
    bool softwareRasteriserReported = false;
    int32_t dpiAwareness = 0;
    YCriticalSectionLock paintLock;

    std::map<platform::NativeWindow, GuiControl*> controls;
    std::mutex postedLock;
    std::deque<platform::NativeMessage> posted;
    bool quitPosted = false;
    std::vector<Timer> timers;
    uint64_t nextTimer = 1;
    // The wakes so far (WakeEventTimer) and the number of timers that idle: a wake writes to
    // the display only while one does.
    std::atomic<uint64_t> wakeCount{0};
    std::atomic<int32_t> idlingTimers{0};
    // Messages dispatched, waits ended by the display and changes made to windows (GUI thread
    // only), for the timers that idle until activity.
    uint64_t activity = 0;
};

// Windows without a display: nothing to connect to, so starting cannot fail.
class YHeadlessWindowSystem : public YNativeWindowSystem {
public:
    YHeadlessWindowSystem();
    int32_t GetType() override;  // HeadlessWindowSystemType
    // "Headless window-system"
    void GetDescription(YWindowSystemDescription& description) override;
    void Init(WindowSystemHost& host) override;
    platform::HeadlessDisplay& GetHeadlessDisplay();

    bool initialised = false;
};
