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
// The headless window system is the one for runs without a display and for silent runs: windows
// exist as objects but nothing is shown. Until the display system exists it is the only one.
//
// Threads: everything here runs on the GUI thread; the GUI object lock guards the creation,
// the deletion and the use count of the GUI object.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/YEvent.h"
#include "core/YLock.h"
#include "core/YModule.h"
#include "core/YString.h"

class YElement;
class YStyles;
class YWindows;

// What a window system tells about itself.
struct YWindowSystemDescription {
    int32_t reserved = 0;  // always 0
    YString name;
    YString notice;
};

// The window-system module: the interface through which the GUI reaches the platform's windows.
class YWindowSystem {
public:
    virtual ~YWindowSystem();
    // Starts the window system for the GUI object; throws YException when it cannot.
    virtual void Init(YWindows& windows) = 0;
    virtual int32_t GetType() = 0;
    virtual void GetDescription(YWindowSystemDescription& description) = 0;
    // The factor between the window system's units and pixels.
    virtual double GetScaleFactor();
};

constexpr int32_t HeadlessWindowSystemType = 4;

// Windows without a display: nothing to connect to, so starting cannot fail.
class YHeadlessWindowSystem : public YWindowSystem {
public:
    void Init(YWindows& windows) override;
    int32_t GetType() override;  // HeadlessWindowSystemType
    // "Headless window-system"
    void GetDescription(YWindowSystemDescription& description) override;

    bool initialised = false;
};

class YWindows : public YEventReceiver {
public:
    // Reads the global GUI settings and the developer switches from "GPU.xml" and starts the
    // event timer with 1000 / "FPS" milliseconds.
    YWindows();
    ~YWindows() override;

    // Installs and starts a window system. When one is already active, nothing changes and the
    // given one is dropped. Without one given: the one this object created earlier, else a new
    // headless one. When its Init throws, it is deleted, both references are cleared and the
    // exception goes on.
    void SetWindowSystem(std::unique_ptr<YWindowSystem> given);
    YWindowSystem* GetWindowSystem() const { return windowSystem.get(); }

    // Writes "GPU.xml" (SaveGpuSettingsFile, GuiSettings.h: with a value given, "Enable" is
    // written from it) and restarts the event timer with the current "FPS". A failed write is
    // thrown to the caller and leaves the timer as it was.
    void SaveGPUSettings(std::optional<int32_t> gpuSwitchForFile = std::nullopt);

    // The event timer's interval in milliseconds (0 while it is stopped).
    int32_t GetEventTimerInterval() const { return eventTimerInterval.load(); }

    std::atomic<int32_t> useCount{0};
    int32_t cursorTypeOverride = -1;  // -1: every control chooses its own cursor
    int32_t windowSizeStep = 1;
    bool quitWithLastWindow = false;

private:
    void StartEventTimer();

    std::unique_ptr<YWindowSystem> windowSystem;
    // The window system this object made itself, kept for a later call without one given.
    YWindowSystem* createdWindowSystem = nullptr;
    std::atomic<int32_t> eventTimerInterval{0};  // saves may come from a worker thread
};

// The GUI object (null while no GUI module exists) and the lock that guards its creation, its
// deletion and its use count.
YWindows* GetGuiObject();
YCriticalSectionLock& GetGuiObjectLock();

class YWindowsModule : public YModule {
public:
    // The module base, then one reference on the GUI object (created when this is the first).
    YWindowsModule();
    // Closes the module's windows and gives the reference back; the last one deletes the object.
    ~YWindowsModule() override;

    // Starts the GUI for the module: the window system (none lets the GUI object choose). A
    // YException shows "Could not initialize the GUI subsystem.\n\nError: " + its message through
    // FatalMessageBox and is then thrown on. The application passes none for all three.
    void InitGUI(YElement* settings, YStyles* style, std::unique_ptr<YWindowSystem> windowSystem);

    // Closes the module's windows; never throws.
    void CloseYWindows();

    int32_t styleSettingsSource = 0;
    bool preferModuleStyleSettings = true;
    bool writeMissingStyleSettings = false;
};
