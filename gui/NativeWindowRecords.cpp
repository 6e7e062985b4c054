// The records of YNativeWindowSystem's windows: the record each native window keeps in its control's
// cells, the lookups between controls and native windows, and the making and closing of windows.

#include "gui/NativeWindowSystem.h"

#include <algorithm>

#include "core/Upward.h"
#include "core/YException.h"
#include "gui/NativeWindowInternals.h"
#include "gui/WindowSystemHost.h"

using nativewindow::SetSizeLimitsOf;
using platform::NativeMessage;
using platform::NativeRect;
using platform::NativeWindow;

namespace {

// Milliseconds between the DPI checks of a hosted window; each Timer message leads to
// UpdateWindowScale.
constexpr uint32_t HostedScaleTimerMs = 200;
const char OutOfResourcesText[] = "Sorry, your system is out of resources.\n\nInformation: Could not create a window.";

}  // namespace

// --- records -----------------------------------------------------------------------------------

NativeWindowRecord::NativeWindowRecord()
{
    std::fill(std::begin(pointerIds), std::end(pointerIds), -1);
    // The drawer points at the back buffer inside this same record, so a record must stay where it
    // was made. A copy would draw into the buffer of the original.
    cpuDrawer.bitmap = &backBuffer;
}

NativeWindowRecord::~NativeWindowRecord() = default;

SystemCursorHandle::~SystemCursorHandle()
{
    if (display != nullptr && cursor != 0)
        display->DestroyCursor(cursor);
}

// --- windows -----------------------------------------------------------------------------------

NativeWindowRecord* YNativeWindowSystem::FindRecord(GuiControl* control)
{
    if (control == nullptr)
        return nullptr;
    HashSetSlot* slot = control->GetTaggedData().Find(NativeWindowRecordTag);
    // The slot holds an untyped pointer that was stored as a YOwnedObject, so it has to be turned
    // back into that type first. Casting straight to the record could give a wrong address if the
    // base does not lie at its start.
    return slot == nullptr ? nullptr : static_cast<NativeWindowRecord*>(static_cast<YOwnedObject*>(slot->pointer));
}

GuiControl* YNativeWindowSystem::FindControl(NativeWindow window) const
{
    // Only windows made by CreateNativeWindow are in this map, and CloseNativeWindow takes them
    // out again.
    auto found = controls.find(window);
    return found == controls.end() ? nullptr : found->second;
}

bool YNativeWindowSystem::IsTopLevel(GuiControl* control) const
{
    return guiHost != nullptr && control != nullptr && guiHost->IsTopLevelWindow(control);
}

void YNativeWindowSystem::CreateNativeWindow(GuiControl* control, const YString& title, const WindowOptions& options)
{
    const bool hosted = options.hosted;
    const YPoint& size = options.size;
    auto* record = new NativeWindowRecord();
    // The record is attached before the window is made. If the making fails it stays attached with
    // no window registered, which is why other methods test nativeWindow as well as the record.
    control->GetTaggedData().Insert(NativeWindowRecordTag,
                                    HashSetValue{AttachmentObjectKind, static_cast<YOwnedObject*>(record), 1});
    record->hosted = hosted;
    record->extraFlag = options.extraFlag;
    record->scale = control->GetOwnScale() > 0 ? control->GetOwnScale() : systemScale;
    const bool gpu = OpenGLWanted();
    platform::NativeWindowParams params;
    params.className = (gpu ? openGLClassName : plainClassName).ToUTF8StdString();
    params.title = title.ToUTF8StdString();
    // A hosted window starts at the origin, and the position in the options is ignored.
    YPoint origin = hosted ? YPoint{0, 0} : options.position;
    // The native right and bottom edges are exclusive, so the size is added without taking off 1:
    // 640 by 480 at (100, 50) ends at (740, 530).
    params.rect = NativeRect{origin.x, origin.y, origin.x + size.x, origin.y + size.y};
    params.inTaskBar = options.inTaskBar;
    NativeWindow window = display->CreateWindow(params);
    if (window == 0) {
        FatalMessageBox(YString(OutOfResourcesText));
        return;
    }
    record->nativeWindow = window;
    // From here on WindowProc can find the control. Messages that arrive while the window is still
    // being made get the default handling.
    controls[window] = control;
    control->SetHasNativeWindow(true);
    SetSizeLimitsOf(*display, window, *control);
    // Hosted windows check their DPI by timer when the awareness level is 2.
    if (hosted && dpiAwareness == 2)
        record->hostedTimer = StartTimer(window, 0, HostedScaleTimerMs, nullptr);
    // OpenGL is set up last, once the record holds the window.
    if (gpu)
        SetUpOpenGL(control, *record);
}

void YNativeWindowSystem::CloseNativeWindow(GuiControl* control)
{
    ++activity;  // a timer that watches the windows looks again
    NativeWindowRecord* record = FindRecord(control);
    if (record == nullptr)
        return;
    NativeWindow window = record->nativeWindow;
    // The context is released while its window still exists.
    record->openGLDrawer.ReleaseContext();
    if (window != 0) {
        // Taken out of the map before the window is destroyed, so that messages sent during the
        // destruction no longer reach the control.
        controls.erase(window);
        if (record->hostedTimer != 0)
            StopTimer(record->hostedTimer);
        std::erase_if(timers, [window](const Timer& timer) { return timer.window == window; });
        RemoveFollowers(window);
        {
            // Other threads can post messages, as ShowWindow does, so the queue is changed only
            // under its lock. Messages still waiting for this window are dropped, as it is about
            // to go.
            std::lock_guard<std::mutex> hold(postedLock);
            std::erase_if(posted, [window](const NativeMessage& m) { return m.window == window; });
        }
        MessageLoopCounter guard(*this, false);
        display->DestroyWindow(window);
    }
    control->SetHasNativeWindow(false);
    // The record is removed last, and the pointer to it must not be used after this.
    control->GetTaggedData().Remove(NativeWindowRecordTag);
}

NativeWindow YNativeWindowSystem::CreateTemporaryBackgroundWindow()
{
    NativeWindow window = display->CreateTemporaryWindow();
    // Failure is thrown, so a caller never receives 0. The window gets no record and no control;
    // DestroyNativeWindow is enough to end it.
    if (window == 0)
        ThrowException(YString("Could not create temporary background window."));
    return window;
}

// Destroys just the native window and leaves records, timers and followers alone. A window that
// belongs to a control is closed with CloseNativeWindow.
void YNativeWindowSystem::DestroyNativeWindow(NativeWindow window)
{
    ++activity;  // a timer that watches the windows looks again
    if (window != 0)
        display->DestroyWindow(window);
}

uint64_t YNativeWindowSystem::GetNativeHandle(GuiControl* control)
{
    NativeWindowRecord* record = FindRecord(control);
    // A control without a record has the handle 0.
    return record == nullptr ? 0 : record->nativeWindow;
}
