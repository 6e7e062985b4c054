#pragma once
// The GUI subsystem object and the window-system module it owns.
//
// YWindows is the process's one GUI object. Every GUI module (YWindowsModule, the base of the
// application module) holds one reference on it: the first module's construction creates it
// (which reads "GPU.xml", GuiSettings.h), the last module's destruction deletes it. The GUI
// object owns the active window system, chosen by the first YWindowsModule::InitGUI.
//
//     YWindowsModule module;                         // GUI object created, use count 1
//     module.InitGUI(nullptr, nullptr, nullptr);     // the headless window system starts
//     GetGuiObject()->GetWindowSystem()->GetType();  // HeadlessWindowSystemType
//
// The headless window system (NativeWindowSystem.h) is the one for runs without a display and for
// silent runs: windows exist as objects but nothing is shown. This header declares the GUI
// object over the window-system interface only; code that reaches a native system itself
// includes NativeWindowSystem.h.
//
// Threads: everything here runs on the GUI thread; the GUI object lock guards the creation,
// the deletion and the use count of the GUI object. Once a native window system is active, the
// event timer is one of its native timers, and its tick is ProcessEvents.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/YEvent.h"
#include "core/YLock.h"
#include "core/Upward.h"
#include "core/YModule.h"
#include "core/YString.h"
#include "gui/WindowSystemHost.h"
#include "gui/YWindowSystem.h"

class GuiControl;
class GuiStyle;
class YElement;
class YWindows;
class YWindowsModule;

class YWindows : public YEventReceiver, public WindowSystemHost {
public:
    // Reads the global GUI settings and the developer switches from "GPU.xml" and starts the
    // event timer with 1000 / "FPS" milliseconds.
    YWindows();
    ~YWindows() override;

    // Installs and starts a window system. When one is already active, nothing changes and the
    // given one is dropped. Without one given: the one this object created earlier, else a new
    // X11 one when DISPLAY names a display (X11WindowSystem.h), else a new headless one. When its
    // Init throws, it is deleted, both references are cleared and the exception goes on.
    void SetWindowSystem(std::unique_ptr<YWindowSystem> given);
    YWindowSystem* GetWindowSystem() const { return windowSystem.get(); }
    // The module scale: the window system's scale for no window in particular (1 without a
    // window system). Styles multiply it into their metric scale.
    double GetBaseScale() const;

    // Writes "GPU.xml" (SaveGpuSettingsFile, GuiSettings.h: with a value given, "Enable" is
    // written from it) and restarts the event timer with the current "FPS". A failed write is
    // thrown to the caller and leaves the timer as it was.
    void SaveGPUSettings(std::optional<int32_t> gpuSwitchForFile = std::nullopt);

    // The event timer's interval in milliseconds (0 while it is stopped).
    int32_t GetEventTimerInterval() const { return eventTimerInterval.load(); }

    // Queued event calls, then every top-level window's pending invalidation handed to the
    // window system; nothing while the fatal box is shown. Never throws; false when it did not
    // run to the end (the fatal box, or a lock or step that failed).
    bool ProcessEvents();
    // The event timer's tick: ProcessEvents, then GuiTimerTick. Without a GuiTimerTick handler,
    // and once ProcessEvents ran to the end, the timer then idles with no deadline
    // (NativeGuiServices::IdleEventTimer) until work waits for it: a call queued on a
    // dispatcher, a window's invalidation or a worker's change (NotifyEventWorkWaiting,
    // YEvent.h), or a paint the window system deferred.
    void OnTimer();
    // Run at every event-timer tick after the events, with this object as the sender; for work
    // paced by the GUI's frame rate (a display that polls the data it shows).
    YEvent<EventArgument> GuiTimerTick;
    // The top-level windows: the control core adds a control when it creates its native window
    // and removes it (UnregisterControl, under the GUI object lock) when the control goes.
    void RegisterControl(GuiControl* window);
    void UnregisterControl(GuiControl* window);
    bool IsTopLevelWindow(GuiControl* control) const override;
    // Whether a top-level window with a native window is visible.
    bool AnyWindowShown();
    const std::vector<GuiControl*>& GetTopLevelWindows() const { return topLevelWindows; }
    // The forced cursor shape: Unset (every control chooses its own cursor), else a shape
    // shown over every window. SetCursor sets it and recomputes the cursor under the mouse (the
    // foreground control's hover); RefreshCursor is SetCursor (Unset) and SetWaitCursor
    // SetCursor (Wait).
    StdCursor GetCursorType() const { return cursorTypeOverride; }
    void SetCursor(StdCursor shape);
    void RefreshCursor();
    void SetWaitCursor();
    // The window system's millisecond clock: a native system's display clock (the one a test
    // sets by hand), else the system clock. 32-bit, wrapping: compare differences only.
    uint32_t GetMillisecondClock() const;

    // ----- the shared styles (under the GUI object lock) -----------------------------------
    // Takes a use reference and lists the style.
    void AddStyle(GuiStyle* style);
    // Gives a reference back; the last one unlists and deletes the style.
    void ReleaseStyle(GuiStyle* style);
    // The listed style that matches the settings with one more reference, else a new style
    // (CreateNewStyle) loaded from them and attached to the module. A new style that fails to
    // load or attach is released and the YException goes on.
    GuiStyle* GetSharedStyle(YWindowsModule* module, YElement& settings);
    // Resets the windows that use the style; the style itself when no one else holds it, else a
    // clone with the same settings that takes over the caller's reference.
    GuiStyle* DetachSharedStyle(GuiStyle* style);
    // Lays out the windows that use the style again and refreshes the others; the pump is held
    // off meanwhile.
    void UpdateStyle(GuiStyle* style);
    const std::vector<GuiStyle*>& GetSharedStyles() const { return sharedStyles; }
    // The process's control type registry, made once by the bound factory; null until one is
    // bound.
    YControlTypeRegistryBase* GetControlTypeRegistry();

    std::atomic<int32_t> useCount{0};
    // The drag and drop between controls: the source (null while no drag runs) and its text.
    GuiControl* dragSource = nullptr;
    YString dragData;
    StdCursor cursorTypeOverride = StdCursor::Unset;  // Unset: every control chooses its own cursor
    int32_t windowSizeStep = 1;
    bool quitWithLastWindow = false;
    // Armed by the window system when it hides a window (WindowSystemHost.h).
    ClickGuard clickGuard;
    ClickGuard& GetClickGuard() override { return clickGuard; }

private:
    void StartEventTimer();
    void StopEventTimer();

    std::vector<GuiControl*> topLevelWindows;
    std::vector<GuiStyle*> sharedStyles;
    uint64_t eventTimer = 0;  // the native timer, 0 while none runs
    bool boundFatalBox = false;
    bool boundHooks = false;

    std::unique_ptr<YWindowSystem> windowSystem;
    // The window system this object made itself, kept for a later call without one given.
    YWindowSystem* createdWindowSystem = nullptr;
    std::atomic<int32_t> eventTimerInterval{0};  // saves may come from a worker thread
};

// The GUI object (null while no GUI module exists) and the lock that guards its creation, its
// deletion, its use count and the shared lists (core's GuiObjectLock).
YWindows* GetGuiObject();
YCriticalSectionLock& GetGuiObjectLock();

// The exclusive window and the message-processing counter are declared in WindowSystemHost.h.

class YWindowsModule : public YModule {
public:
    // The module base, then one reference on the GUI object (created when this is the first).
    YWindowsModule();
    // Closes the module's windows and gives the reference back; the last one deletes the object.
    ~YWindowsModule() override;

    // When InitGUI makes the module's style: at once, or at the first GetStyle (a silent run
    // draws nothing and may never need the style's images and fonts).
    enum class StyleTiming { AtStart, OnFirstUse };

    // Starts the GUI for the module: the window system (none lets the GUI object choose) and the
    // style (a given one, else the bound CreateStyle's, at the timing asked). A YException shows
    // "Could not initialize the GUI subsystem.\n\nError: " + its message through
    // FatalMessageBox and is then thrown on. The application passes none for the first three.
    void InitGUI(YElement* settings, GuiStyle* style, std::unique_ptr<YWindowSystem> windowSystem,
                 StyleTiming timing = StyleTiming::AtStart);
    // The module's style; a style InitGUI deferred is made now (with the settings InitGUI was
    // given). Null when there is none: no style was made, or the deferred one failed (the
    // failure shown as InitGUI shows it). GUI thread only.
    GuiStyle* GetStyle();

    // Closes the popup window and the root control and releases the style; never throws.
    void CloseYWindows();
    // Re-applies a style (the module's own when none) to the windows.
    void UpdateStyle(GuiStyle* given = nullptr);

    // The stored style settings: reads the module's own "StyleSettingsV13.cfg" when it is
    // preferred and present (source 1, false), else the general one (source 0; true when the own
    // file was preferred but missing). A missing or unreadable general file throws and leaves the
    // source as it was.
    bool LoadStyleSettings(YElement& settings);
    // Names the element "StyleConfiguration" and lets the style write its settings into it
    // (nothing more without a style).
    void WriteStyleSettings(YElement& settings);
    // Writes the style settings file: the own file when ownFile is 1 (or, when negative, when
    // the module prefers its own settings), else the general one; through a temporary file.
    // Throws YException when it cannot be written or the module has no style.
    void SaveStyleSettings(int32_t ownFile);

    GuiControl* rootControl = nullptr;  // owned
    GuiStyle* style = nullptr;          // one use reference; GetStyle for a style that may wait
    GuiControl* modalWindow = nullptr;  // the window running modally
    GuiControl* popupWindow = nullptr;  // owned
    int32_t styleSettingsSource = 0;
    bool preferModuleStyleSettings = true;
    bool writeMissingStyleSettings = false;

private:
    // Makes the style from the bound CreateStyle and writes missing settings as InitGUI does.
    void CreateModuleStyle(YElement* settings);

    bool styleDeferred = false;                       // InitGUI left the style to the first GetStyle
    std::unique_ptr<YElement> deferredStyleSettings;  // a copy of InitGUI's settings, if any
};

// The path of a module's style settings file: in the module's own data folder (created when
// missing) with ownFile, else in the per-user data folder.
YString GetStyleSettingsPath(YModule& module, bool ownFile);
