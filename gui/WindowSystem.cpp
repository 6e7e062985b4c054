/*
 * Keeps the process's one GUI object alive while modules hold references on it, and runs its
 * window system, event timer, window list and shared styles. A module takes its reference at
 * construction, InitGUI installs the window system and then the root control and style, and the
 * module's destructor closes these before giving the reference back. With a native window system
 * the timer calls OnTimer, which runs ProcessEvents and the tick handlers and may then idle until
 * work wakes it. The hooks given to the core are plain functions that look up the current objects
 * on each call.
 */
#include "gui/WindowSystem.h"

#include "core/Upward.h"
#include "core/YException.h"
#include "core/Utf8.h"
#include "text/YElement.h"
#include "gui/GuiControl.h"
#include "gui/GuiHooks.h"
#include "gui/GuiStyle.h"
#include "gui/GuiSettings.h"
#include "gui/NativeGuiServices.h"
#include "platform/ErrorText.h"
#include "platform/MillisecondClock.h"

#include <mutex>

namespace {

YWindows* guiObject = nullptr;
std::atomic<GuiControl*> exclusiveWindow{nullptr};
// The native system whose event timer waiting work wakes, and its guard: a worker may post while
// the GUI object goes.
std::mutex wakeTargetLock;
NativeGuiServices* wakeTarget = nullptr;

void WakeEventTimerOfGui()
{
    // The lock is held across the wake call as well as the test, so ~YWindows, which clears
    // wakeTarget under the same lock, cannot go on to destroy the window system while a worker is
    // still inside it.
    std::lock_guard<std::mutex> hold(wakeTargetLock);
    if (wakeTarget != nullptr)
        wakeTarget->WakeEventTimer();
}
std::atomic<int32_t> messageProcessingCounter{1};

NativeGuiServices* ActiveNativeSystem()
{
    // Null covers three cases alike: no GUI object, no window system yet, and a window system that
    // does not implement NativeGuiServices.
    YWindows* windows = GetGuiObject();
    return windows == nullptr ? nullptr : dynamic_cast<NativeGuiServices*>(windows->GetWindowSystem());
}

void ProcessGuiEvents()
{
    if (YWindows* windows = GetGuiObject())
        windows->ProcessEvents();
}

int32_t PumpMessages()
{
    YWindows* windows = GetGuiObject();
    // The pump may be called before a window system is installed or after a failed start; it then
    // reports no messages processed.
    if (windows == nullptr || windows->GetWindowSystem() == nullptr)
        return 0;
    return windows->GetWindowSystem()->ProcessPendingMessages();
}

// The fatal box on a display that can show one ("OK", title "Error"); its loop lets the other
// windows' messages through. Without such a display the text goes to standard error.
void ShowNativeFatalBox(const YString& text)
{
    NativeGuiServices* system = ActiveNativeSystem();
    std::string utf8 = text.ToUTF8StdString();
    if (system != nullptr && system->ShowMessageBox(utf8, "Error"))
        return;
    platform::WriteStandardErrorLine(utf8);
}

void CloseAndDelete(GuiControl*& control)
{
    GuiControl* closing = control;
    if (closing == nullptr)
        return;
    // The pointer is cleared after the close and before the delete. If the close throws, the
    // control is still referenced and ~YWindowsModule can try again; during the delete, the
    // owner's member already reads null.
    closing->CloseNativeWindow();
    control = nullptr;
    delete closing;
}

}  // namespace

YWindows* GetGuiObject()
{
    // The lock covers the read of the pointer, not its later use: what keeps the object alive for
    // the caller is a module's reference.
    ScopedLock hold(GetGuiObjectLock());
    return guiObject;
}

YCriticalSectionLock& GetGuiObjectLock()
{
    return GuiObjectLock;
}

GuiControl* GetExclusiveWindow()
{
    return exclusiveWindow.load();
}

void SetExclusiveWindow(GuiControl* window)
{
    exclusiveWindow = window;
}

int32_t GetMessageProcessingCounter()
{
    return messageProcessingCounter.load();
}

void ChangeMessageProcessingCounter(int32_t delta)
{
    messageProcessingCounter += delta;
}

// --- the GUI object ----------------------------------------------------------------------------

YWindows::YWindows()
{
    LoadGpuSettingsFile();
    // No window system exists yet, so this just computes the interval; SetWindowSystem calls it
    // again to start the real timer.
    StartEventTimer();
}

YWindows::~YWindows()
{
    // Must come before windowSystem.reset(): stopping goes through the window system, and the
    // timer's callback holds this object's address.
    StopEventTimer();
    // The fatal box has its own flag because a headless system binds the other hooks but not this
    // one; only what this object bound is unbound.
    if (boundFatalBox)
        BindFatalMessageBox(nullptr);
    if (boundHooks) {
        BindProcessEvents(nullptr);
        BindFirstWindowMessagePump(nullptr);
        BindEventWorkWaiting(nullptr);
        std::lock_guard<std::mutex> hold(wakeTargetLock);
        wakeTarget = nullptr;
    }
    windowSystem.reset();  // its destructor shuts OpenGL down while its display is still open
    createdWindowSystem = nullptr;
    eventTimerInterval = 0;
    DisconnectAll();
}

void YWindows::StartEventTimer()
{
    // The interval is stored even without a native system, so GetEventTimerInterval answers from
    // construction on. At 60 events per second it is 16 ms.
    eventTimerInterval = EventTimerInterval(EventsPerSecond.load());
    auto* native = dynamic_cast<NativeGuiServices*>(windowSystem.get());
    if (native == nullptr)
        return;  // the timer starts with the window system
    // A restart replaces the running timer, so there are never two ticking with different
    // intervals.
    StopEventTimer();
    eventTimer = native->StartEventTimer(uint32_t(eventTimerInterval.load()), [this] { OnTimer(); });
}

void YWindows::StopEventTimer()
{
    auto* native = dynamic_cast<NativeGuiServices*>(windowSystem.get());
    if (native != nullptr && eventTimer != 0)
        native->StopEventTimer(eventTimer);
    eventTimer = 0;
}

bool YWindows::ProcessEvents()
{
    if (IsFatalBoxShown())
        return false;
    try {
        // GuiLock stays held for the queued calls, the deferred paints and the invalidations. The
        // queued calls run first, so invalidations they cause are flushed in this same tick.
        ScopedLock hold(GuiLock);
        ::DefaultProcessEvents();
        if (auto* native = dynamic_cast<NativeGuiServices*>(windowSystem.get()))
            native->ReleaseDeferredPaints();
        // Loops over a copy, because flushing a window may register or unregister windows and so
        // change the list under the iterator.
        for (GuiControl* window : std::vector<GuiControl*>(topLevelWindows))
            window->FlushInvalidation();
        return true;
    } catch (const YException&) {
        // The rest of this tick is skipped; the next one runs normally.
    } catch (...) {
        ReportSystemException(YString("YWindows::ProcessEvents"));
    }
    return false;
}

void YWindows::OnTimer()
{
    // A false result keeps the timer running at its normal interval, so the work this tick left
    // undone gets another try without needing a wake-up. The tick event below is raised either
    // way.
    const bool processed = ProcessEvents();
    EventArgument argument;
    argument.sender = this;
    GuiTimerTick.ExecuteImmediately(argument);
    // Unless something needs every tick, or this one left its work for the next, the timer idles
    // until work waits for it: a program at rest is not woken at all.
    if (processed && GuiTimerTick.GetHandlerCount() == 0)
        if (auto* native = dynamic_cast<NativeGuiServices*>(windowSystem.get()); native != nullptr && eventTimer != 0)
            native->IdleEventTimer(eventTimer);
}

void YWindows::RegisterControl(GuiControl* window)
{
    ScopedLock hold(GetGuiObjectLock());
    // Registering a window twice leaves one entry, so a single UnregisterControl is enough to
    // remove it.
    if (!IsTopLevelWindow(window))
        topLevelWindows.push_back(window);
}

void YWindows::UnregisterControl(GuiControl* window)
{
    ScopedLock hold(GetGuiObjectLock());
    std::erase(topLevelWindows, window);
}

bool YWindows::IsTopLevelWindow(GuiControl* control) const
{
    return std::find(topLevelWindows.begin(), topLevelWindows.end(), control) != topLevelWindows.end();
}

bool YWindows::AnyWindowShown()
{
    if (windowSystem == nullptr)
        return false;
    for (GuiControl* window : topLevelWindows)
        if (window->HasNativeWindow() && windowSystem->IsWindowVisible(window))
            return true;
    return false;
}

void YWindows::SetCursor(StdCursor shape)
{
    // Stored before the window system is looked at, so a shape set while none exists, or while no
    // control is in the foreground, still holds for later hover updates.
    cursorTypeOverride = shape;
    if (windowSystem != nullptr)
        if (GuiControl* foreground = windowSystem->GetForegroundControl())
            foreground->UpdateHover();
}

void YWindows::RefreshCursor()
{
    SetCursor(StdCursor::Unset);
}

void YWindows::SetWaitCursor()
{
    SetCursor(StdCursor::Wait);
}

uint32_t YWindows::GetMillisecondClock() const
{
    if (auto* native = dynamic_cast<NativeGuiServices*>(windowSystem.get()))
        return native->GetDisplayClock();
    return platform::GetSystemMillisecondClock().Now();
}

double YWindows::GetBaseScale() const
{
    return windowSystem != nullptr ? windowSystem->GetWindowScale(nullptr) : 1.0;
}

void YWindows::SetWindowSystem(std::unique_ptr<YWindowSystem> given)
{
    // The given system was passed by value, so returning here destroys it without its Init having
    // run.
    if (windowSystem != nullptr)
        return;
    if (given == nullptr) {
        // The X display when the environment names one, else windows without a display.
        given = MakeDefaultWindowSystem();
        createdWindowSystem = given.get();
    }
    // Installed before Init, so code that Init reaches through the host already finds it with
    // GetWindowSystem. The catch below takes it out again, which lets a later call install another
    // one.
    windowSystem = std::move(given);
    try {
        windowSystem->Init(*this);
    } catch (const YException&) {
        windowSystem.reset();
        createdWindowSystem = nullptr;
        throw;
    }
    // A system without native services gets no timer and no hooks; boundHooks stays false and the
    // destructor has nothing to unbind.
    if (dynamic_cast<NativeGuiServices*>(windowSystem.get()) == nullptr)
        return;
    StartEventTimer();
    BindProcessEvents(&ProcessGuiEvents);
    BindFirstWindowMessagePump(&PumpMessages);
    {
        std::lock_guard<std::mutex> hold(wakeTargetLock);
        wakeTarget = dynamic_cast<NativeGuiServices*>(windowSystem.get());
    }
    BindEventWorkWaiting(&WakeEventTimerOfGui);
    // A headless system has nothing to show a box on: the default (standard error, or the
    // recorder a test bound) stays.
    boundHooks = true;
    if (windowSystem->GetType() != HeadlessWindowSystemType) {
        BindFatalMessageBox(&ShowNativeFatalBox);
        boundFatalBox = true;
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
    // Creation and count change under one lock, so modules constructed on two threads cannot
    // create two GUI objects or miss each other's reference.
    ScopedLock hold(GetGuiObjectLock());
    if (guiObject == nullptr)
        guiObject = new YWindows();
    ++guiObject->useCount;
}

YWindowsModule::~YWindowsModule()
{
    CloseYWindows();
    // What a failed close left is closed now, while the GUI object still exists.
    try {
        CloseAndDelete(popupWindow);
        CloseAndDelete(rootControl);
    } catch (...) {
        ReportSystemException(YString("YWindowsModule::~YWindowsModule"));
    }
    ScopedLock hold(GetGuiObjectLock());
    // With two modules the count goes from 2 to 1 and the object stays; from 1 to 0 it is deleted.
    // The lock is held through the delete, so a module constructed meanwhile waits and then
    // creates a new object.
    if (guiObject != nullptr && --guiObject->useCount <= 0) {
        delete guiObject;
        guiObject = nullptr;
    }
}

namespace {

const char16_t* const GuiStartFailure = u"Could not initialize the GUI subsystem.\n\nError: ";

}  // namespace

void YWindowsModule::InitGUI(YElement* settings, GuiStyle* given, std::unique_ptr<YWindowSystem> windowSystem,
                             StyleTiming timing)
{
    try {
        YWindows* windows = GetGuiObject();
        if (windows == nullptr)
            ThrowException(YString("The GUI object does not exist."));
        windows->SetWindowSystem(std::move(windowSystem));
        // InitGUI may be called again: a complete module returns here, and otherwise the steps
        // below make only the missing root control or style.
        if (rootControl != nullptr && style != nullptr)
            return;
        if (rootControl == nullptr)
            if (RootControlFactory factory = GetRootControlFactory())
                rootControl = factory(*this);
        if (style != nullptr)
            return;
        if (given != nullptr) {
            // The module holds its reference before ReadDefinition runs. If that throws, style
            // still names the object and CloseYWindows gives the reference back.
            style = given;
            windows->AddStyle(given);
            given->ownerModule = this;
            given->ReadDefinition(this);
            // With the defaults, false and 0, nothing is written: it takes both the flag and a
            // negative source.
            if (writeMissingStyleSettings && styleSettingsSource < 0)
                SaveStyleSettings(-1);
        } else if (timing == StyleTiming::OnFirstUse && GetCreateStyle() != nullptr) {
            // Deferring needs a bound CreateStyle. The settings are copied because the caller's
            // element may be gone by the first GetStyle.
            styleDeferred = true;
            deferredStyleSettings.reset();
            if (settings != nullptr) {
                deferredStyleSettings = std::make_unique<YElement>();
                deferredStyleSettings->Assign(*settings);
            }
        } else {
            CreateModuleStyle(settings);
        }
    } catch (const YException& e) {
        FatalMessageBox(YString(GuiStartFailure) + e.message);
        throw;
    }
}

void YWindowsModule::CreateModuleStyle(YElement* settings)
{
    // The result arrives through the style member, not a return value; without a bound function
    // the module simply stays without a style.
    if (CreateStyleFunction create = GetCreateStyle())
        create(*this, settings);
    if (writeMissingStyleSettings && styleSettingsSource < 0 && style != nullptr)
        SaveStyleSettings(-1);
}

GuiStyle* YWindowsModule::GetStyle()
{
    if (style != nullptr || !styleDeferred)
        return style;
    // Cleared before the style is made, so a GetStyle call from inside the creation returns at
    // once instead of recursing, and a failed creation is not repeated with a new box on every
    // call.
    styleDeferred = false;
    const std::unique_ptr<YElement> settings = std::move(deferredStyleSettings);
    try {
        CreateModuleStyle(settings.get());
    } catch (const YException& e) {
        // The caller meets a module without a style, as after a failed start.
        FatalMessageBox(YString(GuiStartFailure) + e.message);
        style = nullptr;
    }
    return style;
}

void YWindowsModule::CloseYWindows()
{
    // A style never asked for is not made for the close.
    styleDeferred = false;
    deferredStyleSettings.reset();
    try {
        // Windows refer to their style, so they are closed before the module's reference on it is
        // released, which may delete it.
        CloseAndDelete(popupWindow);
        CloseAndDelete(rootControl);
        if (style != nullptr) {
            GuiStyle* releasing = style;
            style = nullptr;
            if (YWindows* windows = GetGuiObject())
                windows->ReleaseStyle(releasing);
        }
    } catch (const YException&) {
        // The close sequence stops here; the destructor closes what is left.
    } catch (...) {
        ReportSystemException(YString("YWindowsModule::CloseYWindows"));
    }
}

void YWindowsModule::UpdateStyle(GuiStyle* given)
{
    // Reads the member instead of calling GetStyle, so an update does not force a deferred style
    // into being.
    GuiStyle* updating = given != nullptr ? given : style;
    if (updating == nullptr)
        return;
    if (YWindows* windows = GetGuiObject())
        windows->UpdateStyle(updating);
}

// --- the shared styles -------------------------------------------------------------------------

void YWindows::AddStyle(GuiStyle* style)
{
    ScopedLock hold(GetGuiObjectLock());
    ++style->useCount;
    sharedStyles.push_back(style);
}

void YWindows::ReleaseStyle(GuiStyle* style)
{
    ScopedLock hold(GetGuiObjectLock());
    // The count drops, the entry goes and the style is deleted under one lock; otherwise
    // GetSharedStyle could hand out a style that is about to be deleted.
    if (--style->useCount > 0)
        return;
    auto found = std::find(sharedStyles.begin(), sharedStyles.end(), style);
    if (found != sharedStyles.end())
        sharedStyles.erase(found);
    delete style;
}

GuiStyle* YWindows::GetSharedStyle(YWindowsModule* module, YElement& settings)
{
    // AddStyle and ReleaseStyle take this lock again on the same thread, so it has to be
    // re-entrant.
    ScopedLock hold(GetGuiObjectLock());
    for (GuiStyle* style : sharedStyles)
        if (style->MatchesSettings(settings)) {
            ++style->useCount;
            return style;
        }
    GuiStyle* made = CreateNewStyle();
    AddStyle(made);
    made->ownerModule = module;
    try {
        made->Load(settings);
        made->ReadDefinition(module);
    } catch (const YException&) {
        // Gives back the reference AddStyle took, which unlists the half-loaded style, so no later
        // search can match it.
        ReleaseStyle(made);
        throw;
    }
    return made;
}

GuiStyle* YWindows::DetachSharedStyle(GuiStyle* style)
{
    // The windows are reset even when the style turns out to be unshared and is returned as it is.
    for (GuiControl* window : std::vector<GuiControl*>(topLevelWindows))
        if (window->GetStyle() == style)
            window->ResetWindowState();
    ScopedLock hold(GetGuiObjectLock());
    if (style->useCount <= 1)
        return style;
    GuiStyle* clone = style->Clone();
    AddStyle(clone);
    // With three holders, the old style goes down to 2 and the caller now owns the clone's
    // reference instead. The settings are then carried over through a temporary element.
    --style->useCount;
    YElement settings;
    style->StoreSettings(settings);
    clone->Load(settings);
    clone->ReadDefinition(style->ownerModule);
    return clone;
}

void YWindows::UpdateStyle(GuiStyle* style)
{
    // Lowers the counter from its normal 1 to 0, at which ProcessPendingMessages does nothing.
    // Both catch blocks fall through to the matching increment, so a window that throws does not
    // leave the pump stopped.
    ChangeMessageProcessingCounter(-1);
    try {
        for (GuiControl* window : std::vector<GuiControl*>(topLevelWindows)) {
            if (window->GetStyle() == style)
                window->InvalidateLayout();
            else
                window->Refresh();
        }
    } catch (const YException&) {
        // The remaining windows are skipped.
    } catch (...) {
        ReportSystemException(YString("YWindows::UpdateStyle"));
    }
    ChangeMessageProcessingCounter(1);
}

YControlTypeRegistryBase* YWindows::GetControlTypeRegistry()
{
    // The library state owns the registry once made and deletes it when the library stops.
    LibraryState& state = GetLibraryState();
    // While no factory is bound the result stays null and the next call tries again.
    if (state.controlTypeRegistry == nullptr)
        if (ControlTypeRegistryFactory factory = GetControlTypeRegistryFactory())
            state.controlTypeRegistry = factory();
    return state.controlTypeRegistry;
}
