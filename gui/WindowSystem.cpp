#include "gui/WindowSystem.h"

#include "core/Upward.h"
#include "core/YException.h"
#include "gui/GuiSettings.h"

namespace {

YWindows* guiObject = nullptr;

}  // namespace

YWindows* GetGuiObject()
{
    ScopedLock hold(GetGuiObjectLock());
    return guiObject;
}

YCriticalSectionLock& GetGuiObjectLock()
{
    static YCriticalSectionLock lock;
    return lock;
}

// --- window systems ----------------------------------------------------------------------------

YWindowSystem::~YWindowSystem() = default;

double YWindowSystem::GetScaleFactor()
{
    return 1.0;
}

void YHeadlessWindowSystem::Init(YWindows&)
{
    initialised = true;
}

int32_t YHeadlessWindowSystem::GetType()
{
    return HeadlessWindowSystemType;
}

void YHeadlessWindowSystem::GetDescription(YWindowSystemDescription& description)
{
    description.reserved = 0;
    description.name = YString("Headless window-system");
    description.notice = YString("Windows exist as objects; nothing is shown.");
}

// --- the GUI object ----------------------------------------------------------------------------

YWindows::YWindows()
{
    LoadGpuSettingsFile();
    StartEventTimer();
}

YWindows::~YWindows()
{
    windowSystem.reset();
    createdWindowSystem = nullptr;
    eventTimerInterval = 0;
    DisconnectAll();
}

void YWindows::StartEventTimer()
{
    // The timer itself comes with the controls; until then only its interval is kept.
    eventTimerInterval = EventTimerInterval(EventsPerSecond.load());
}

void YWindows::SetWindowSystem(std::unique_ptr<YWindowSystem> given)
{
    if (windowSystem != nullptr)
        return;
    if (given == nullptr) {
        given = std::make_unique<YHeadlessWindowSystem>();
        createdWindowSystem = given.get();
    }
    windowSystem = std::move(given);
    try {
        windowSystem->Init(*this);
    } catch (const YException&) {
        windowSystem.reset();
        createdWindowSystem = nullptr;
        throw;
    }
}

void YWindows::SaveGPUSettings(std::optional<int32_t> gpuSwitchForFile)
{
    SaveGpuSettingsFile(gpuSwitchForFile);
    StartEventTimer();
}

// --- the GUI module ----------------------------------------------------------------------------

YWindowsModule::YWindowsModule()
{
    ScopedLock hold(GetGuiObjectLock());
    if (guiObject == nullptr)
        guiObject = new YWindows();
    ++guiObject->useCount;
}

YWindowsModule::~YWindowsModule()
{
    CloseYWindows();
    ScopedLock hold(GetGuiObjectLock());
    if (guiObject != nullptr && --guiObject->useCount <= 0) {
        delete guiObject;
        guiObject = nullptr;
    }
}

void YWindowsModule::InitGUI(YElement*, YStyles*, std::unique_ptr<YWindowSystem> windowSystem)
{
    try {
        YWindows* windows = GetGuiObject();
        if (windows == nullptr)
            ThrowException(YString("The GUI object does not exist."));
        windows->SetWindowSystem(std::move(windowSystem));
        // The root control and the style come with the controls and the styles.
    } catch (const YException& e) {
        FatalMessageBox(YString("Could not initialize the GUI subsystem.\n\nError: ") + e.message);
        throw;
    }
}

void YWindowsModule::CloseYWindows()
{
    // No popup window, root control or style exists before the controls do.
}
