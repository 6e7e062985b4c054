#include "gui/NativeWindowSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/Upward.h"
#include "core/Utf8.h"
#include "core/YException.h"
#include "graphics/drawing/DrawerStyle.h"
#include "gui/GuiSettings.h"
#include "gui/StyleCursor.h"
#include "gui/VirtualKeys.h"
#include "gui/WindowSystemHost.h"

using platform::NativeMessage;
using platform::NativeMessageCode;
using platform::NativeRect;
using platform::NativeWindow;

namespace {

constexpr int32_t PendingMessageLimit = 1024;
constexpr int32_t PaintOrTimerRunLimit = 11;
constexpr uint32_t FocusLossGuardMs = 100;
constexpr uint32_t ClickGuardMs = 100;
constexpr uint32_t HostedScaleTimerMs = 200;
constexpr uint64_t TapIntervalMs = 399;
constexpr uint64_t TwoFingerIntervalMs = 199;
constexpr double DoubleTapDistance = 16.0;
constexpr double TwoFingerDistance = 150.0;

const char OutOfResourcesText[] = "Sorry, your system is out of resources.\n\nInformation: Could not create a window.";
const char OutOfGpuResourcesText[] =
    "Sorry, your system is out of GPU resources. The software will switch to CPU emulated mode. Please consider "
    "buying a modern graphics card. If this occurs commonly, use software settings to disable GPU acceleration "
    "permanently.\n\nInformation: ";
constexpr int32_t BeginPaintRetries = 4;
const char SoftwareRasteriserText[] = "GPU acceleration is off: the OpenGL renderer is a software rasteriser.";

// The tests and benchmarks that exercise the OpenGL drawer on Mesa ask for it where it renders
// in software; the product's settings never do.
bool SoftwareOpenGLAllowed()
{
    const char* value = std::getenv("QUARRIO_ALLOW_SOFTWARE_GL");
    return value != nullptr && std::string_view(value) == "1";
}

NativeRect ToNative(const YRect& rect)
{
    return NativeRect{rect.x0, rect.y0, rect.x1 + 1, rect.y1 + 1};
}

// The limits a resize of the native window keeps to: the control's own minimum and maximum
// sizes (its minimum along a direction it does not resize in), so that the window the control
// lays out at its minimum is the window the window manager allows.
void SetSizeLimitsOf(platform::NativeDisplay& display, platform::NativeWindow window, GuiControl& control)
{
    const YPoint minimum = control.GetMinimumSize();
    const YPoint maximum = control.GetMaximumSize();
    display.SetSizeLimits(window, minimum.x, minimum.y, control.IsHorizontallyResizable() ? maximum.x : minimum.x,
                          control.IsVerticallyResizable() ? maximum.y : minimum.y);
}

YRect ToInclusive(const NativeRect& rect)
{
    return YRect{rect.left, rect.top, rect.right - 1, rect.bottom - 1};
}

NativeRect Union(const NativeRect& a, const NativeRect& b)
{
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    return NativeRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                      std::max(a.bottom, b.bottom)};
}

// The window's size for painting: a collapsed window takes its collapsed height and the larger
// of its width and its collapsed width.
YPoint PaintSize(GuiControl* window)
{
    if (window->IsCollapsed())
        return YPoint{std::max(window->GetWidth(), window->GetCollapsedWidth()), window->GetCollapsedHeight()};
    return YPoint{window->GetWidth(), window->GetHeight()};
}

YString Utf8Text(const std::string& text)
{
    return DecodeUTF8(std::string_view(text));
}

int64_t SquaredDistance(const YPoint& a, const YPoint& b)
{
    int64_t dx = int64_t(a.x) - b.x;
    int64_t dy = int64_t(a.y) - b.y;
    return dx * dx + dy * dy;
}

// A gesture distance in the window's style's horizontal scaling.
double ScaledDistance(GuiControl* window, double distance)
{
    DrawerStyle* style = window->GetWindowStyle();
    return style == nullptr ? distance : double(style->ScaleX(int32_t(distance)));
}

bool IsPaintOrTimer(NativeMessageCode code)
{
    return code == NativeMessageCode::Paint || code == NativeMessageCode::Timer;
}

}  // namespace

// --- records -----------------------------------------------------------------------------------

NativeWindowRecord::NativeWindowRecord()
{
    std::fill(std::begin(pointerIds), std::end(pointerIds), -1);
    cpuDrawer.bitmap = &backBuffer;
}

NativeWindowRecord::~NativeWindowRecord() = default;

SystemCursorHandle::~SystemCursorHandle()
{
    if (display != nullptr && cursor != 0)
        display->DestroyCursor(cursor);
}

// --- construction, Init, the loop counter ------------------------------------------------------

YNativeWindowSystem::YNativeWindowSystem(std::unique_ptr<platform::NativeDisplay> given) : display(std::move(given)) {}

YNativeWindowSystem::~YNativeWindowSystem()
{
    // Windows still open lose their native windows with the display.
    for (auto& [window, control] : controls) {
        if (NativeWindowRecord* record = FindRecord(control))
            record->openGLDrawer.ReleaseContext();
        display->DestroyWindow(window);
    }
    controls.clear();
    followList.clear();
    display->UnregisterWindowClass(plainClassName.ToUTF8StdString());
    if (!openGLClassName.IsEmpty() && !(openGLClassName == plainClassName))
        display->UnregisterWindowClass(openGLClassName.ToUTF8StdString());
    // OpenGL goes after the windows and before the display's connection closes: every texture,
    // the shared context and its hidden window live on that connection.
    if (display->GetXDisplay() != nullptr)
        YDrawerOpenGL::ReleaseOpenGL();
}

void YNativeWindowSystem::Init(WindowSystemHost& host)
{
    guiHost = &host;
    guiThread = std::this_thread::get_id();
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)));
    plainClassName = YString("YWindow") + Utf8Text(digits);
    display->RegisterWindowClass(plainClassName.ToUTF8StdString(), false);
    // The GL class is registered when the first window wants it (OpenGLWanted): registering it
    // loads the GL driver. The outlook costs no driver, and tells the settings at once whether
    // the switch can have an effect here.
    openGLClassName = plainClassName + YString("GL");
    if (display->GetXDisplay() == nullptr)
        openGLClassName = plainClassName;
    else if (GpuEnabled.load() != 0)
        ReadGlOutlook();
    systemCursorsAvailable = true;
    if (HighDpiAware.load()) {
        dpiAwareness = 2;
        double dpi = display->GetDpi();
        if (std::isfinite(dpi) && dpi > 0)
            systemScale = std::max(dpi / 96.0, 1.0);
    }
}

YNativeWindowSystem::MessageLoopCounter::MessageLoopCounter(YNativeWindowSystem& system, bool checkOnly)
    : system(system), checkOnly(checkOnly)
{
    ScopedLock hold(system.counterLock);
    if (!checkOnly) {
        ++system.loopCounter;
        system.loopThread = std::this_thread::get_id();
        return;
    }
    if (system.loopCounter > 0 && system.loopThread != std::this_thread::get_id())
        ThrowException(YString("MessageLoopCounter not available."));
}

YNativeWindowSystem::MessageLoopCounter::~MessageLoopCounter()
{
    if (checkOnly)
        return;
    ScopedLock hold(system.counterLock);
    --system.loopCounter;
}

// --- OpenGL or software ------------------------------------------------------------------------

void YNativeWindowSystem::ReadGlOutlook()
{
    if (openGL != OpenGLChoice::Undecided)
        return;
    // Without GLX the set-up is tried all the same: its failure is reported as the set-up's.
    if (display->GetGlOutlook() == platform::GlOutlook::Software && !SoftwareOpenGLAllowed()) {
        openGL = OpenGLChoice::SoftwareRasteriser;
        openGLClassName = plainClassName;
        SoftwareRasteriserOnly = true;
        return;
    }
    openGL = OpenGLChoice::Probe;
}

bool YNativeWindowSystem::OpenGLWanted()
{
    // GL needs a display with GLX; elsewhere every window paints by software.
    if (GpuEnabled.load() == 0 || display->GetXDisplay() == nullptr)
        return false;
    ReadGlOutlook();
    if (openGL == OpenGLChoice::Probe) {
        openGL = OpenGLChoice::Registered;
        // A display that refuses the class gives the window the plain one; the set-up then fails
        // and says so.
        if (!display->RegisterWindowClass(openGLClassName.ToUTF8StdString(), true))
            openGLClassName = plainClassName;
    }
    ReportSoftwareRasteriser();
    return openGL == OpenGLChoice::Registered;
}

void YNativeWindowSystem::ReportSoftwareRasteriser()
{
    if (!SoftwareRasteriserOnly.load() || softwareRasteriserReported)
        return;
    softwareRasteriserReported = true;
    WriteToLog(YString(SoftwareRasteriserText));
}

// --- windows -----------------------------------------------------------------------------------

NativeWindowRecord* YNativeWindowSystem::FindRecord(GuiControl* control)
{
    if (control == nullptr)
        return nullptr;
    HashSetSlot* slot = control->GetAttachments().Find(NativeWindowRecordTag);
    return slot == nullptr ? nullptr : static_cast<NativeWindowRecord*>(static_cast<YOwnedObject*>(slot->pointer));
}

GuiControl* YNativeWindowSystem::FindControl(NativeWindow window) const
{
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
    control->GetAttachments().Insert(NativeWindowRecordTag,
                                     HashSetValue{AttachmentObjectKind, static_cast<YOwnedObject*>(record), 1});
    record->hosted = hosted;
    record->extraFlag = options.extraFlag;
    record->scale = control->GetOwnScale() > 0 ? control->GetOwnScale() : systemScale;
    const bool gpu = OpenGLWanted();
    platform::NativeWindowParams params;
    params.className = (gpu ? openGLClassName : plainClassName).ToUTF8StdString();
    params.title = title.ToUTF8StdString();
    YPoint origin = hosted ? YPoint{0, 0} : options.position;
    params.rect = NativeRect{origin.x, origin.y, origin.x + size.x, origin.y + size.y};
    params.inTaskBar = options.inTaskBar;
    NativeWindow window = display->CreateWindow(params);
    if (window == 0) {
        FatalMessageBox(YString(OutOfResourcesText));
        return;
    }
    record->nativeWindow = window;
    controls[window] = control;
    control->SetHasNativeWindow(true);
    SetSizeLimitsOf(*display, window, *control);
    if (hosted && dpiAwareness == 2)
        record->hostedTimer = StartTimer(window, 0, HostedScaleTimerMs, nullptr);
    if (gpu)
        SetUpOpenGL(control, *record);
}

void YNativeWindowSystem::SetUpOpenGL(GuiControl* control, NativeWindowRecord& record)
{
    try {
        if (!record.openGLDrawer.CreateContext(display->GetXDisplay(), record.nativeWindow))
            ThrowException(record.openGLDrawer.lastError);
        if (RendersInSoftware(record.openGLDrawer)) {
            // As after a failed set-up, without the box: nothing failed, and the switch stays.
            openGL = OpenGLChoice::SoftwareRasteriser;
            openGLClassName = plainClassName;
            SoftwareRasteriserOnly = true;
            ReportSoftwareRasteriser();
            record.openGLDrawer.ReleaseContext();
            if (control->GetPainter() != nullptr)
                control->SetPainted(true);
            return;
        }
        control->UseOpenGLPainter(record.openGLDrawer);
    } catch (const YException& e) {
        // Every later window paints by software; this one goes on with its CPU drawer.
        GpuEnabled = 0;
        record.openGLDrawer.ReleaseContext();
        if (control->GetPainter() != nullptr)
            control->SetPainted(true);
        FatalMessageBox(YString(OutOfGpuResourcesText) + e.message);
    }
}

bool YNativeWindowSystem::RendersInSoftware(YDrawerOpenGL& drawer)
{
    // The first context answers for the display; the tests of the drawer on Mesa allow it.
    if (rendererChecked || SoftwareOpenGLAllowed())
        return false;
    rendererChecked = true;
    return drawer.RendersInSoftware();
}

void YNativeWindowSystem::CloseNativeWindow(GuiControl* control)
{
    NativeWindowRecord* record = FindRecord(control);
    if (record == nullptr)
        return;
    NativeWindow window = record->nativeWindow;
    record->openGLDrawer.ReleaseContext();
    if (window != 0) {
        controls.erase(window);
        if (record->hostedTimer != 0)
            StopTimer(record->hostedTimer);
        std::erase_if(timers, [window](const Timer& timer) { return timer.window == window; });
        RemoveFollowers(window);
        {
            std::lock_guard<std::mutex> hold(postedLock);
            std::erase_if(posted, [window](const NativeMessage& m) { return m.window == window; });
        }
        MessageLoopCounter guard(*this, false);
        display->DestroyWindow(window);
    }
    control->SetHasNativeWindow(false);
    control->GetAttachments().Remove(NativeWindowRecordTag);
}

NativeWindow YNativeWindowSystem::CreateTemporaryBackgroundWindow()
{
    NativeWindow window = display->CreateTemporaryWindow();
    if (window == 0)
        ThrowException(YString("Could not create temporary background window."));
    return window;
}

void YNativeWindowSystem::DestroyNativeWindow(NativeWindow window)
{
    if (window != 0)
        display->DestroyWindow(window);
}

uint64_t YNativeWindowSystem::GetNativeHandle(GuiControl* control)
{
    NativeWindowRecord* record = FindRecord(control);
    return record == nullptr ? 0 : record->nativeWindow;
}

// --- work areas and scale ----------------------------------------------------------------------

YRect YNativeWindowSystem::GetWorkAreaAt(std::optional<YPoint> point)
{
    std::vector<platform::NativeMonitor> monitors = display->GetMonitors();
    if (monitors.empty())
        return YRect{0, 0, -1, -1};
    if (!point) {
        for (const auto& monitor : monitors)
            if (monitor.primary)
                return ToInclusive(monitor.workArea);
        return ToInclusive(monitors[0].workArea);
    }
    // The monitor holding the point, else the nearest by distance to its bounds.
    const platform::NativeMonitor* nearest = &monitors[0];
    int64_t best = -1;
    for (const auto& monitor : monitors) {
        int64_t dx = std::max<int64_t>(
            {int64_t(monitor.bounds.left) - point->x, 0, int64_t(point->x) - (monitor.bounds.right - 1)});
        int64_t dy = std::max<int64_t>(
            {int64_t(monitor.bounds.top) - point->y, 0, int64_t(point->y) - (monitor.bounds.bottom - 1)});
        int64_t distance = dx * dx + dy * dy;
        if (best < 0 || distance < best) {
            best = distance;
            nearest = &monitor;
        }
    }
    return ToInclusive(nearest->workArea);
}

YRect YNativeWindowSystem::GetWorkArea(GuiControl* window)
{
    NativeWindowRecord* record = FindRecord(window);
    NativeRect rect;
    if (record == nullptr || !display->GetWindowRect(record->nativeWindow, rect))
        return GetWorkAreaAt(std::nullopt);
    return GetWorkAreaAt(YPoint{rect.left + rect.Width() / 2, rect.top + rect.Height() / 2});
}

double YNativeWindowSystem::GetWindowScale(GuiControl* control)
{
    if (!HighDpiAware.load() || dpiAwareness == 0)
        return systemScale;
    if (NativeWindowRecord* record = FindRecord(control))
        return record->scale;
    if (control != nullptr && control->GetOwnScale() > 0)
        return control->GetOwnScale();
    return systemScale;
}

double YNativeWindowSystem::GetDrawingScale(GuiControl* control)
{
    return GetWindowScale(control);
}

void YNativeWindowSystem::UpdateWindowScale(GuiControl* window, bool force)
{
    NativeWindowRecord* record = FindRecord(window);
    if (!HighDpiAware.load() || dpiAwareness == 0 || record == nullptr || record->nativeWindow == 0)
        return;
    double dpi = display->GetWindowDpi(record->nativeWindow);
    double scale = std::isfinite(dpi) && dpi > 0 ? dpi / 96.0 : systemScale;
    if (!force && std::fabs(scale - record->scale) < 1e-10)
        return;
    double old = record->scale;
    record->scale = scale;
    window->SetOwnScale(scale);
    window->OnScaleChanged(old, scale);
}

void YNativeWindowSystem::RefreshWindowScale(GuiControl* window)
{
    UpdateWindowScale(window, false);
}

void YNativeWindowSystem::SetInputEnabled(bool mouse, bool keyboard)
{
    mouseInputEnabled = mouse;
    keyboardInputEnabled = keyboard;
}

// --- embedding and following -------------------------------------------------------------------

void YNativeWindowSystem::EmbedInControl(GuiControl* window, GuiControl* parent, bool apply)
{
    NativeWindowRecord* record = FindRecord(window);
    if (!apply || record == nullptr || record->nativeWindow == 0)
        return;
    NativeWindowRecord* parentRecord = FindRecord(parent);
    display->SetParent(record->nativeWindow, parentRecord == nullptr ? 0 : parentRecord->nativeWindow);
    RefreshWindowScale(window);
}

void YNativeWindowSystem::EmbedInHostWindow(GuiControl* window, uint64_t host)
{
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr || record->nativeWindow == 0)
        return;
    MessageLoopCounter guard(*this, false);
    display->SetParent(record->nativeWindow, host);  // a refusal is ignored, as the host may be gone
    record->hostWindow = host;
    RefreshWindowScale(window);
}

void YNativeWindowSystem::RemoveFollowers(NativeWindow window)
{
    std::erase_if(followList, [window](const WindowFollowEntry& entry) {
        return entry.window == window || entry.anchor == window || entry.owner == window;
    });
}

void YNativeWindowSystem::SetDialogFrame(GuiControl* window, bool dialog)
{
    NativeWindowRecord* record = FindRecord(window);
    if (record != nullptr && record->nativeWindow != 0 && !record->hosted)
        display->SetDialogFrame(record->nativeWindow, dialog);
}

void YNativeWindowSystem::SetAnchor(GuiControl* window, GuiControl* anchor)
{
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr || record->nativeWindow == 0)
        return;
    NativeWindow anchorWindow = 0;
    NativeWindow owner = 0;
    NativeWindowRecord* anchorRecord = FindRecord(anchor != nullptr ? anchor->GetWindow() : nullptr);
    if (anchorRecord != nullptr && anchorRecord->nativeWindow != 0) {
        anchorWindow = anchorRecord->nativeWindow;
        owner = display->GetRootWindow(anchorWindow);
    }
    display->SetOwner(record->nativeWindow, owner);
    RemoveFollowers(record->nativeWindow);
    if (owner == 0 || FindControl(owner) == nullptr)
        return;
    YPoint origin{0, 0};
    platform::NativePoint screen = display->ClientToScreen(anchorWindow, platform::NativePoint{0, 0});
    origin = YPoint{screen.x, screen.y};
    followList.push_back(WindowFollowEntry{record->nativeWindow, anchorWindow, owner, origin});
}

// The follow hook's work: an owner moved, so every follower whose anchor moved with it moves by
// the same difference.
void YNativeWindowSystem::FollowOwner(NativeWindow owner)
{
    for (WindowFollowEntry& entry : followList) {
        if (entry.owner != owner)
            continue;
        platform::NativePoint now = display->ClientToScreen(entry.anchor, platform::NativePoint{0, 0});
        if (now.x == entry.anchorOrigin.x && now.y == entry.anchorOrigin.y)
            continue;
        int32_t dx = now.x - entry.anchorOrigin.x;
        int32_t dy = now.y - entry.anchorOrigin.y;
        entry.anchorOrigin = YPoint{now.x, now.y};
        NativeRect rect;
        if (!display->GetWindowRect(entry.window, rect))
            continue;
        display->SetWindowPosition(entry.window, platform::NativePoint{rect.left + dx, rect.top + dy});
    }
}

// --- placement ---------------------------------------------------------------------------------

bool YNativeWindowSystem::IsWindowVisible(GuiControl* window)
{
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr || record->nativeWindow == 0)
        return false;
    MessageLoopCounter guard(*this, false);
    return display->IsWindowVisible(record->nativeWindow);
}

bool YNativeWindowSystem::IsWindowShown(GuiControl* window)
{
    return IsWindowVisible(window);
}

void YNativeWindowSystem::UpdateWindowTitle(GuiControl* window)
{
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr || record->nativeWindow == 0)
        return;
    MessageLoopCounter guard(*this, false);
    display->SetWindowTitle(record->nativeWindow, window->GetCaption().ToUTF8StdString());
}

void YNativeWindowSystem::MoveWindow(GuiControl* window, const YPoint& position)
{
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr || record->nativeWindow == 0)
        return;
    {
        MessageLoopCounter guard(*this, false);
        display->SetWindowPosition(record->nativeWindow, platform::NativePoint{position.x, position.y});
    }
    window->SetPosition(position);
    RefreshWindowScale(window);
}

void YNativeWindowSystem::SetWindowRect(GuiControl* window, const YRect& rect)
{
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr || record->nativeWindow == 0)
        return;
    {
        MessageLoopCounter guard(*this, false);
        int32_t width = rect.x1 - rect.x0 + 1;
        int32_t height = rect.y1 - rect.y0 + 1;
        // The new limits first: a window manager holds the new rectangle to the limits it has.
        SetSizeLimitsOf(*display, record->nativeWindow, *window);
        if (record->hosted)
            display->SetWindowSize(record->nativeWindow, width, height);
        else
            display->SetWindowRect(record->nativeWindow, ToNative(rect));
    }
    RefreshWindowScale(window);
}

YRect YNativeWindowSystem::WindowRectOf(const NativeWindowRecord& record)
{
    NativeRect rect;
    if (record.nativeWindow == 0 || !display->GetWindowRect(record.nativeWindow, rect))
        return YRect{0, 0, -1, -1};
    return ToInclusive(rect);
}

YRect YNativeWindowSystem::GetWindowRect(GuiControl* window)
{
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr)
        return YRect{0, 0, -1, -1};
    MessageLoopCounter guard(*this, false);
    return WindowRectOf(*record);
}

void YNativeWindowSystem::MaximizeWindow(GuiControl* window)
{
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr || record->nativeWindow == 0 || record->maximised)
        return;
    MessageLoopCounter guard(*this, false);
    record->restoreRect = WindowRectOf(*record);
    if (display->HasWindowManager()) {
        // Its answer, a maximised Size, sets the flag and the control's size (FollowManagedSize).
        display->SetMaximized(record->nativeWindow, true);
        return;
    }
    record->maximised = true;
    display->SetWindowRect(record->nativeWindow, ToNative(GetWorkArea(window)));
}

void YNativeWindowSystem::RestoreWindow(GuiControl* window)
{
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr || record->nativeWindow == 0)
        return;
    MessageLoopCounter guard(*this, false);
    const bool managed = display->HasWindowManager();
    if (display->IsWindowMinimized(record->nativeWindow)) {
        display->ShowWindow(record->nativeWindow, platform::NativeShow::Restore);
        if (!managed)  // a window manager keeps its maximised state through the minimising
            record->maximised = false;
        return;
    }
    if (!record->maximised)
        return;
    if (managed) {
        // The window manager puts back the rectangle it kept; its restored Size clears the flag.
        display->SetMaximized(record->nativeWindow, false);
        return;
    }
    record->maximised = false;
    if (!record->restoreRect.IsEmpty())
        display->SetWindowRect(record->nativeWindow, ToNative(record->restoreRect));
}

void YNativeWindowSystem::MinimizeWindow(GuiControl* window)
{
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr || record->nativeWindow == 0)
        return;
    MessageLoopCounter guard(*this, false);
    display->ShowWindow(record->nativeWindow, platform::NativeShow::Minimize);
}

bool YNativeWindowSystem::IsWindowMaximized(GuiControl* window)
{
    NativeWindowRecord* record = FindRecord(window);
    return record != nullptr && record->nativeWindow != 0 && record->maximised;
}

bool YNativeWindowSystem::IsWindowMinimized(GuiControl* window)
{
    NativeWindowRecord* record = FindRecord(window);
    return record != nullptr && record->nativeWindow != 0 && display->IsWindowMinimized(record->nativeWindow);
}

void YNativeWindowSystem::ShowNative(GuiControl*, NativeWindowRecord& record)
{
    MessageLoopCounter guard(*this, false);
    display->ShowWindow(record.nativeWindow, platform::NativeShow::Normal);
}

void YNativeWindowSystem::ShowWindow(GuiControl* window)
{
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr || record->nativeWindow == 0)
        return;
    lastShowTime = display->Now();
    if (std::this_thread::get_id() == guiThread) {
        ShowNative(window, *record);
        return;
    }
    NativeMessage request;
    request.window = record->nativeWindow;
    request.code = NativeMessageCode::ShowRequest;
    PostMessage(request);
}

void YNativeWindowSystem::HideWindow(GuiControl* window)
{
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr || record->nativeWindow == 0)
        return;
    {
        MessageLoopCounter guard(*this, false);
        display->ShowWindow(record->nativeWindow, platform::NativeShow::Hide);
    }
    if (guiHost != nullptr)
        guiHost->GetClickGuard().Arm(display->Now(), ClickGuardMs);
}

void YNativeWindowSystem::BringToFront(GuiControl* window)
{
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr || record->nativeWindow == 0)
        return;
    MessageLoopCounter guard(*this, false);
    display->ReleaseCapture();
    // Bringing a window of ours forward gives it the focus (the window manager's, where one
    // runs); only a window inside a host takes the focus apart from the host's activation.
    const platform::NativeWindow front = record->hostWindow != 0 ? record->hostWindow : record->nativeWindow;
    display->SetForeground(front);
    if (front != record->nativeWindow && !(record->hosted && !EnablePluginKeyboardInput.load()))
        display->SetFocus(record->nativeWindow);
}

GuiControl* YNativeWindowSystem::GetForegroundControl()
{
    return FindControl(display->GetForegroundWindow());
}

void YNativeWindowSystem::DrawDragFrame(GuiControl*, int32_t left, int32_t top, int32_t width, int32_t height)
{
    for (int32_t i = 0; i < 4; ++i)
        display->InvertScreenFrame(NativeRect{left + i, top + i, left + width - i, top + height - i});
}

// --- cursors, capture, pointer -----------------------------------------------------------------

void YNativeWindowSystem::SetCapture(GuiControl* window, bool capture)
{
    NativeWindowRecord* record = FindRecord(window);
    MessageLoopCounter guard(*this, false);
    if (!capture) {
        display->ReleaseCapture();
        return;
    }
    if (record != nullptr && record->nativeWindow != 0)
        display->SetCapture(record->nativeWindow);
}

void YNativeWindowSystem::SetCursor(GuiControl* window, StyleCursor* cursor, StdCursor cursorType)
{
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr || record->nativeWindow == 0)
        return;
    MessageLoopCounter guard(*this, false);
    if (systemCursorsAvailable && IsStdCursorShape(cursorType)) {
        display->SetStandardCursor(record->nativeWindow, cursorType);
        return;
    }
    if (cursor == nullptr || cursor->bitmap == nullptr || !cursor->bitmap->HasPixels())
        return;
    HashSetSlot* slot = cursor->cells.Find(SystemCursorTag);
    if (slot == nullptr) {
        const YBitmap& image = *cursor->bitmap;
        std::vector<uint32_t> pixels(size_t(image.width) * size_t(image.height));
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x) {
                uint32_t pixel = image.At(x, y);
                pixels[size_t(y) * size_t(image.width) + size_t(x)] =
                    (pixel >> 24) >= cursor->alphaThreshold ? (0xFF000000u | (pixel & 0xFFFFFFu)) : 0u;
            }
        platform::NativeCursor made =
            display->CreateImageCursor(pixels.data(), image.width, image.height, cursor->hotSpotX, cursor->hotSpotY);
        if (made == 0)
            ThrowException(YString("Could not create system cursor."));
        cursor->cells.Insert(SystemCursorTag,
                             HashSetValue{AttachmentObjectKind,
                                          static_cast<YOwnedObject*>(new SystemCursorHandle(display.get(), made)), 1});
        slot = cursor->cells.Find(SystemCursorTag);
    }
    auto* handle = static_cast<SystemCursorHandle*>(static_cast<YOwnedObject*>(slot->pointer));
    display->SetImageCursor(record->nativeWindow, handle->cursor);
}

YPoint YNativeWindowSystem::GetCursorPos()
{
    MessageLoopCounter guard(*this, false);
    platform::NativePoint point = display->GetCursorPos();
    return YPoint{point.x, point.y};
}

YPoint YNativeWindowSystem::GetCursorPosInWindow(GuiControl* window)
{
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr || record->nativeWindow == 0)
        return YPoint{0, 0};
    MessageLoopCounter guard(*this, false);
    platform::NativePoint screen = display->GetCursorPos();
    platform::NativePoint origin = display->ClientToScreen(record->nativeWindow, platform::NativePoint{0, 0});
    return YPoint{screen.x - origin.x, screen.y - origin.y};
}

bool YNativeWindowSystem::SetCursorPosInWindow(GuiControl* window, const YPoint& point)
{
    if (!pointerWarpingAllowed)
        return false;
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr || record->nativeWindow == 0)
        return true;
    MessageLoopCounter guard(*this, false);
    platform::NativePoint screen =
        display->ClientToScreen(record->nativeWindow, platform::NativePoint{point.x, point.y});
    if (!(display->GetCursorPos() == screen))
        display->WarpPointer(screen);
    return true;
}

void YNativeWindowSystem::TrackMouseLeave(GuiControl* window, bool track)
{
    NativeWindowRecord* record = FindRecord(window);
    if (track && record != nullptr && record->nativeWindow != 0)
        display->TrackMouseLeave(record->nativeWindow);
}

uint8_t YNativeWindowSystem::GetKeyState()
{
    return display->GetKeyState();
}

// --- invalid regions and painting --------------------------------------------------------------

void YNativeWindowSystem::MergeInvalid(NativeWindow window, const NativeRect& rect)
{
    GuiControl* control = FindControl(window);
    NativeWindowRecord* record = FindRecord(control);
    if (record == nullptr)
        return;
    NativeRect whole{0, 0, control->GetWidth(), control->GetHeight()};
    NativeRect wanted = rect;
    NativeRect windowRect;
    if (display->GetWindowRect(window, windowRect))
        whole = NativeRect{0, 0, windowRect.Width(), windowRect.Height()};
    YPoint paintSize = PaintSize(control);
    whole.right = std::max(whole.right, paintSize.x);
    whole.bottom = std::max(whole.bottom, paintSize.y);
    wanted.left = std::max(wanted.left, whole.left);
    wanted.top = std::max(wanted.top, whole.top);
    wanted.right = std::min(wanted.right, whole.right);
    wanted.bottom = std::min(wanted.bottom, whole.bottom);
    if (wanted.IsEmpty())
        return;
    record->invalid = Union(record->invalid, wanted);
}

void YNativeWindowSystem::InvalidateWindowRect(GuiControl* control, std::optional<YRect> rect)
{
    NativeWindowRecord* record = FindRecord(control != nullptr ? control->GetWindow() : nullptr);
    if (record == nullptr || record->nativeWindow == 0)
        return;
    NativeRect wanted = rect ? ToNative(*rect) : NativeRect{0, 0, INT32_MAX, INT32_MAX};
    MergeInvalid(record->nativeWindow, wanted);
}

void YNativeWindowSystem::UpdateWindow(GuiControl* control)
{
    GuiControl* window = control != nullptr ? control->GetWindow() : nullptr;
    NativeWindowRecord* record = FindRecord(window);
    // A window nobody can see keeps its invalid region: it is painted once, when it is shown.
    if (record == nullptr || record->nativeWindow == 0 || record->invalid.IsEmpty() ||
        !display->IsWindowViewable(record->nativeWindow))
        return;
    PaintInvalidNow(*record);
}

void YNativeWindowSystem::PaintInvalidNow(const NativeWindowRecord& record)
{
    MessageLoopCounter guard(*this, false);
    NativeMessage paint;
    paint.window = record.nativeWindow;
    paint.code = NativeMessageCode::Paint;
    paint.rect = record.invalid;
    WindowProc(paint);
}

bool YNativeWindowSystem::PaintRunnable(GuiControl* control, const NativeWindowRecord& record) const
{
    GuiControl* exclusive = GetExclusiveWindow();
    return !record.invalid.IsEmpty() && !record.paintDeferred && (exclusive == nullptr || exclusive == control) &&
           display->IsWindowViewable(record.nativeWindow);
}

void YNativeWindowSystem::ReleaseDeferredPaints()
{
    for (auto& [window, control] : controls)
        if (NativeWindowRecord* record = FindRecord(control))
            record->paintDeferred = false;
}

void YNativeWindowSystem::HandlePaint(GuiControl* window)
{
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr)
        return;
    // What the window's controls invalidated before this paint is painted with it, not once more
    // when the next tick hands it over (the window's first expose would otherwise be painted twice).
    window->FlushInvalidation();
    NativeRect update = record->invalid;
    record->invalid = NativeRect{};
    if (update.IsEmpty())
        return;
    {
        ScopedLock hold(paintLock);
        PaintWindow(window, *record, update);
    }
    display->SetAcceptDrops(record->nativeWindow, window->AcceptsDroppedFiles());
}

void YNativeWindowSystem::PaintWindow(GuiControl* window, NativeWindowRecord& record, NativeRect update)
{
    YPoint size = PaintSize(window);
    if (update.IsEmpty()) {
        if (DocumentationMode.load() == 0)
            return;
        update = NativeRect{0, 0, size.x, size.y};
    }
    if (record.openGLDrawer.context != nullptr) {
        // Only the update needs the screen (its copy reaches two pixels beyond it, as below).
        const YRect shown{update.left, update.top, update.right + 1, update.bottom + 1};
        if (record.openGLDrawer.BeginPaint(size.x, size.y, 1.0, 1.0, shown)) {
            record.beginPaintFailures = 0;
            window->PerformPaintDispatch();
            record.openGLDrawer.EndPaint();
            // The first frame of a new size may not have reached the screen whole: one more.
            if (!record.openGLDrawer.IsFrameSizeSettled())
                MergeInvalid(record.nativeWindow, NativeRect{0, 0, INT32_MAX, INT32_MAX});
            return;
        }
        if (record.beginPaintFailures++ < BeginPaintRetries) {
            MergeInvalid(record.nativeWindow, NativeRect{0, 0, INT32_MAX, INT32_MAX});  // the next paint tries again
            return;
        }
        // The fifth failure in a row: software painting for good.
        record.openGLDrawer.ReleaseContext();
        window->SetPainted(true);
    }
    if (record.backBuffer.width != size.x || record.backBuffer.height != size.y) {
        record.backBuffer.SetSizeAsDIBSection(size.x, size.y);
        record.cpuDrawer.bitmap = &record.backBuffer;
        window->InvalidateAll();
        update = NativeRect{0, 0, size.x, size.y};
    }
    window->PerformPaintDispatch();
    if (!record.backBuffer.HasPixels())
        return;
    // The copy reaches two pixels beyond the update rectangle; the display clips it.
    NativeRect copy{update.left, update.top, update.right + 2, update.bottom + 2};
    display->Present(record.nativeWindow, record.backBuffer.pixels, record.backBuffer.width, record.backBuffer.width,
                     record.backBuffer.height, copy);
}

YDrawer* YNativeWindowSystem::GetWindowDrawer(GuiControl* window)
{
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr)
        return nullptr;
    YDrawer& drawer = record->openGLDrawer.context != nullptr ? static_cast<YDrawer&>(record->openGLDrawer)
                                                              : static_cast<YDrawer&>(record->cpuDrawer);
    drawer.SetClip(YRect{0, 0, drawer.GetWidth() - 1, drawer.GetHeight() - 1});
    return &drawer;
}

void YNativeWindowSystem::TakeScreenshot(GuiControl* window, YBitmap& bitmap)
{
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr)
        return;
    // A screenshot asks for the picture, not for the screen: a window nobody sees is painted too.
    for (int pass = 0; pass < 2; ++pass) {
        window->RefreshAndUpdateWindow();
        if (!record->invalid.IsEmpty() && !display->IsWindowViewable(record->nativeWindow))
            PaintInvalidNow(*record);
    }
    if (record->openGLDrawer.context != nullptr) {
        record->openGLDrawer.GetScreenShot(bitmap);
        return;
    }
    bitmap.Assign(record->backBuffer);
    bitmap.SetAlpha(255);
}

// --- timers and posted messages ----------------------------------------------------------------

uint64_t YNativeWindowSystem::StartTimer(NativeWindow window, uint32_t id, uint32_t intervalMs,
                                         std::function<void()> callback)
{
    Timer timer;
    timer.handle = nextTimer++;
    timer.window = window;
    timer.id = id;
    timer.interval = std::max<uint32_t>(intervalMs, 1);
    timer.due = display->Now() + timer.interval;
    timer.callback = std::move(callback);
    timer.wakesSeen = wakeCount.load();
    timers.push_back(std::move(timer));
    return timers.back().handle;
}

void YNativeWindowSystem::StopTimer(uint64_t handle)
{
    std::erase_if(timers, [this, handle](const Timer& timer) {
        if (timer.handle != handle)
            return false;
        if (timer.idle)
            --idlingTimers;
        return true;
    });
}

void YNativeWindowSystem::IdleTimer(uint64_t handle)
{
    for (Timer& timer : timers) {
        if (timer.handle != handle || timer.idle)
            continue;
        // Counted as idling before the wakes are read, as WakeEventTimer counts its wake before
        // it reads this count: a wake on another thread now is seen by one side or the other.
        ++idlingTimers;
        if (wakeCount.load() != timer.wakesSeen) {
            --idlingTimers;
            return;  // the tick's interval stands
        }
        timer.idle = true;
        return;
    }
}

uint64_t YNativeWindowSystem::StartEventTimer(uint32_t intervalMs, std::function<void()> callback)
{
    return StartTimer(0, 0, intervalMs, std::move(callback));
}

void YNativeWindowSystem::StopEventTimer(uint64_t timer)
{
    StopTimer(timer);
}

void YNativeWindowSystem::IdleEventTimer(uint64_t handle)
{
    IdleTimer(handle);
}

void YNativeWindowSystem::WakeEventTimer()
{
    ++wakeCount;
    if (idlingTimers.load() > 0)
        display->Wake();
}

void YNativeWindowSystem::EndIdleWhenWanted()
{
    if (idlingTimers.load() == 0)
        return;
    const uint64_t wakes = wakeCount.load();
    const uint32_t now = display->Now();
    for (Timer& timer : timers)
        if (timer.idle && timer.wakesSeen != wakes) {
            timer.idle = false;
            timer.due = now;
            --idlingTimers;
        }
}

bool YNativeWindowSystem::ShowMessageBox(const std::string& text, const std::string& title)
{
    return display->ShowMessageBox(text, title, [this] { ProcessPendingMessages(); });
}

void YNativeWindowSystem::PostMessage(const NativeMessage& message)
{
    {
        std::lock_guard<std::mutex> hold(postedLock);
        posted.push_back(message);
    }
    display->Wake();
}

void YNativeWindowSystem::QuitMessageLoop()
{
    {
        std::lock_guard<std::mutex> hold(postedLock);
        quitPosted = true;
    }
    display->Wake();
}

bool YNativeWindowSystem::NextPaint(NativeMessage& message)
{
    for (auto& [window, control] : controls) {
        NativeWindowRecord* record = FindRecord(control);
        if (record == nullptr || !PaintRunnable(control, *record))
            continue;
        message = NativeMessage{};
        message.window = window;
        message.code = NativeMessageCode::Paint;
        message.rect = record->invalid;
        message.time = display->Now();
        return true;
    }
    return false;
}

bool YNativeWindowSystem::NextDeferredPointerMessage(NativeMessage& message)
{
    GuiControl* exclusive = GetExclusiveWindow();
    for (auto& [window, control] : controls) {
        NativeWindowRecord* record = FindRecord(control);
        if (record == nullptr || (exclusive != nullptr && exclusive != control))
            continue;
        if (!record->captureLossDeferred && !record->leaveDeferred)
            continue;
        message = NativeMessage{};
        message.window = window;
        message.time = display->Now();
        if (record->captureLossDeferred) {
            record->captureLossDeferred = false;
            message.code = NativeMessageCode::CaptureChanged;
        } else {
            record->leaveDeferred = false;
            message.code = NativeMessageCode::MouseLeave;
        }
        return true;
    }
    return false;
}

bool YNativeWindowSystem::NextTimer(NativeMessage& message)
{
    EndIdleWhenWanted();
    uint32_t now = display->Now();
    for (Timer& timer : timers) {
        if (timer.idle || int32_t(now - timer.due) < 0)
            continue;
        timer.due = now + timer.interval;    // one pending at a time: the next tick counts from here
        timer.wakesSeen = wakeCount.load();  // the tick takes up what woke it so far
        message = NativeMessage{};
        message.window = timer.window;
        message.code = NativeMessageCode::Timer;
        message.timerId = timer.id;
        message.timer = timer.handle;
        message.time = now;
        return true;
    }
    return false;
}

int32_t YNativeWindowSystem::TimeToNextTimer()
{
    EndIdleWhenWanted();
    uint32_t now = display->Now();
    int32_t best = -1;  // no timer runs: the wait has no deadline
    for (const Timer& timer : timers)
        if (!timer.idle) {
            const int32_t left = std::max(int32_t(timer.due - now), 0);
            best = best < 0 ? left : std::min(best, left);
        }
    return best;
}

YNativeWindowSystem::Retrieved YNativeWindowSystem::Retrieve(NativeMessage& message, RetrieveMode mode)
{
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(postedLock);
            if (!posted.empty()) {
                message = std::move(posted.front());
                posted.pop_front();
                return Retrieved::Message;
            }
            if (quitPosted && mode == RetrieveMode::Loop) {
                quitPosted = false;
                return Retrieved::Quit;
            }
        }
        // Before newer input, which would otherwise be undone by the older leave.
        if (NextDeferredPointerMessage(message))
            return Retrieved::Message;
        while (display->NextInput(message)) {
            if (message.code != NativeMessageCode::Paint)
                return Retrieved::Message;
            MergeInvalid(message.window, message.rect);  // an expose joins the invalid region
        }
        if (NextPaint(message) || NextTimer(message))
            return Retrieved::Message;
        if (mode == RetrieveMode::Pending)
            return Retrieved::None;
        display->Wait(TimeToNextTimer());
    }
}

void YNativeWindowSystem::Dispatch(NativeMessage& message)
{
    if (message.code == NativeMessageCode::Timer) {
        for (Timer& timer : timers)
            if (timer.handle == message.timer && timer.callback) {
                std::function<void()> callback = timer.callback;  // the callback may stop its timer
                callback();
                return;
            }
    }
    WindowProc(message);
}

// --- loops -------------------------------------------------------------------------------------

int32_t YNativeWindowSystem::ProcessPendingMessages()
{
    if (GetMessageProcessingCounter() == 0)
        return 0;
    MessageLoopCounter guard(*this, false);
    int32_t dispatched = 0;
    int32_t paintOrTimerRun = 0;
    NativeMessage message;
    while (dispatched < PendingMessageLimit) {
        if (Retrieve(message, RetrieveMode::Pending) != Retrieved::Message)
            break;
        bool paintOrTimer = IsPaintOrTimer(message.code);
        Dispatch(message);
        ++dispatched;
        paintOrTimerRun = paintOrTimer ? paintOrTimerRun + 1 : 0;
        if (paintOrTimerRun >= PaintOrTimerRunLimit)
            break;
    }
    return dispatched;
}

void YNativeWindowSystem::RunMessageLoop()
{
    MessageLoopCounter guard(*this, false);
    NativeMessage message;
    while (Retrieve(message, RetrieveMode::Loop) == Retrieved::Message)
        Dispatch(message);
}

void YNativeWindowSystem::RunModalLoop(GuiControl* window)
{
    lastShowTime = display->Now();
    NativeMessage message;
    for (;;) {
        if (Retrieve(message, RetrieveMode::Loop) != Retrieved::Message || window->GetModalResult() != 0)
            return;
        // The wake only carries the end (the result, tested above): one left over from a loop of
        // this window that its result ended earlier must not end the next loop at once.
        if (message.code == NativeMessageCode::WakeUp && message.userData == reinterpret_cast<uintptr_t>(window))
            continue;
        Dispatch(message);
        if (window->GetModalResult() != 0)
            return;
    }
}

void YNativeWindowSystem::EndModalLoop(GuiControl* window, int32_t result)
{
    if (window == nullptr || window->GetModalResult() != 0)
        return;
    window->SetModalResult(result);
    NativeMessage wake;
    wake.window = GetNativeHandle(window);
    wake.code = NativeMessageCode::WakeUp;
    wake.userData = reinterpret_cast<uintptr_t>(window);
    PostMessage(wake);
}

// --- the window procedure ----------------------------------------------------------------------

intptr_t YNativeWindowSystem::DefWindowProc(const NativeMessage& message)
{
    // Keys no control takes keep their system meaning: Alt+F4 closes the window.
    if (message.code == NativeMessageCode::KeyDown && message.key == vk::F4 &&
        (message.keyState & platform::KeyStateAlt) != 0) {
        NativeMessage close;
        close.window = message.window;
        close.code = NativeMessageCode::Close;
        close.time = message.time;
        return WindowProc(close);
    }
    if (message.code == NativeMessageCode::DropFiles)
        display->FinishDrop(message.window, false);
    return 0;
}

intptr_t YNativeWindowSystem::WindowProc(const NativeMessage& message)
{
    GuiControl* control = FindControl(message.window);
    if (control == nullptr)
        return DefWindowProc(message);
    GuiControl* exclusive = GetExclusiveWindow();
    if (exclusive != nullptr && exclusive != control) {
        // A paint keeps its rectangle for later; a leave or a capture loss is kept as well, as
        // the display tells each only once.
        if (NativeWindowRecord* record = FindRecord(control)) {
            if (message.code == NativeMessageCode::MouseLeave)
                record->leaveDeferred = true;
            else if (message.code == NativeMessageCode::CaptureChanged)
                record->captureLossDeferred = true;
        }
        return DefWindowProc(message);
    }
    std::optional<ScopedLock> guiLock;
    std::optional<MessageLoopCounter> counter;
    try {
        guiLock.emplace(GuiLock);
        counter.emplace(*this, true);
    } catch (const YException&) {
        if (message.code == NativeMessageCode::Paint)
            if (NativeWindowRecord* record = FindRecord(control)) {
                record->paintDeferred = true;
                WakeEventTimer();  // whose tick lets it run again
            }
        return DefWindowProc(message);
    }
    intptr_t result = 0;
    try {
        result = HandleMessage(control, message);
    } catch (const YException&) {
        // A failed handling loses only this message; the window goes on.
    } catch (...) {
        ReportSystemException(YString("YWindowProc (messages)"));
    }
    return result;
}

intptr_t YNativeWindowSystem::HandleMessage(GuiControl* window, const NativeMessage& message)
{
    switch (message.code) {
    case NativeMessageCode::Move: HandleMove(window, message); return 0;
    case NativeMessageCode::Size: HandleSize(window, message); return 0;
    case NativeMessageCode::SetFocus:
        window->RecordActivation();
        if (window->AcceptsInput()) {
            ControlMessage activation;
            activation.target = window;
            activation.type = MessageActivation;
            activation.activated = true;
            window->RouteMessage(activation);
        }
        return 0;
    case NativeMessageCode::KillFocus: HandleFocusLoss(window, message); return 0;
    case NativeMessageCode::Paint:
        MergeInvalid(message.window, message.rect);
        HandlePaint(window);
        return 0;
    case NativeMessageCode::Close:
        if (window->QueryClose())
            window->Dismiss();
        return 0;
    case NativeMessageCode::KeyDown: return HandleKeyMessage(window, message, MessageKeyDown, 0);
    case NativeMessageCode::KeyUp: return HandleKeyMessage(window, message, MessageKeyUp, 0);
    case NativeMessageCode::Char: return HandleKeyMessage(window, message, MessageCharacter, message.character);
    case NativeMessageCode::Timer:
        UpdateWindowScale(window, false);  // the hosted windows' DPI check
        return 0;
    case NativeMessageCode::MouseMove:
        return HandleMouseMessage(window, message, MessagePointerMove, MouseInput::Other);
    case NativeMessageCode::LeftButtonDown:
        return HandleMouseMessage(window, message, MessageLeftDown, MouseInput::Press);
    case NativeMessageCode::LeftButtonUp: return HandleMouseMessage(window, message, MessageLeftUp, MouseInput::Other);
    case NativeMessageCode::LeftButtonDoubleClick:
        return HandleMouseMessage(window, message, MessageLeftDoubleClick, MouseInput::Press);
    case NativeMessageCode::RightButtonDown:
        return HandleMouseMessage(window, message, MessageRightDown, MouseInput::Press);
    case NativeMessageCode::RightButtonUp:
        return HandleMouseMessage(window, message, MessageRightUp, MouseInput::Other);
    case NativeMessageCode::RightButtonDoubleClick:
        return HandleMouseMessage(window, message, MessageRightDoubleClick, MouseInput::Press);
    case NativeMessageCode::MiddleButtonDown:
        return HandleMouseMessage(window, message, MessageMiddleDown, MouseInput::Press);
    case NativeMessageCode::MiddleButtonUp:
        return HandleMouseMessage(window, message, MessageMiddleUp, MouseInput::Other);
    case NativeMessageCode::MiddleButtonDoubleClick:
        return HandleMouseMessage(window, message, MessageMiddleDoubleClick, MouseInput::Press);
    case NativeMessageCode::MouseWheel: return HandleMouseMessage(window, message, MessageWheel, MouseInput::Wheel);
    case NativeMessageCode::CaptureChanged: window->OnCaptureLost(); return 0;
    case NativeMessageCode::DropFiles: HandleDrop(window, message); return 0;
    case NativeMessageCode::PointerUpdate:
    case NativeMessageCode::PointerDown:
    case NativeMessageCode::PointerUp:
    case NativeMessageCode::PointerCaptureChanged: HandlePointerMessage(window, message); return 0;
    case NativeMessageCode::MouseLeave:
        if (mouseInputEnabled)
            window->OnMouseLeave();
        return 0;
    case NativeMessageCode::DpiChanged: UpdateWindowScale(window, false); return 0;
    case NativeMessageCode::ShowRequest:
        if (NativeWindowRecord* record = FindRecord(window))
            ShowNative(window, *record);
        return 0;
    case NativeMessageCode::HideRequest:
        if (NativeWindowRecord* record = FindRecord(window))
            display->ShowWindow(record->nativeWindow, platform::NativeShow::Hide);
        return 0;
    case NativeMessageCode::WakeUp:
    case NativeMessageCode::None: break;
    }
    return DefWindowProc(message);
}

void YNativeWindowSystem::HandleMove(GuiControl* window, const NativeMessage& message)
{
    if (display->HasWindowManager())
        if (NativeWindowRecord* record = FindRecord(window))
            KeepRestoredRect(window, *record, message);
    window->SetPosition(YPoint{message.x, message.y});
    UpdateWindowScale(window, false);
    FollowOwner(message.window);
}

void YNativeWindowSystem::HandleSize(GuiControl* window, const NativeMessage& message)
{
    if (display->HasWindowManager()) {
        FollowManagedSize(window, message);
    } else if (message.sizeKind == platform::SizeRestored) {
        window->OnNativeResize(message.width, message.height);
    } else if (message.sizeKind == platform::SizeMaximized) {
        // Not maximised by the window manager: a normal window over its monitor's work area.
        NativeWindowRecord* record = FindRecord(window);
        if (record != nullptr) {
            YRect area = GetWorkArea(window);
            display->ShowWindow(record->nativeWindow, platform::NativeShow::Restore);
            display->SetWindowRect(record->nativeWindow, ToNative(area));
        }
    }
    UpdateWindowScale(window, false);
    // The controls may have moved under a pointer that stood still: what it is over now is hovered.
    window->UpdateHover();
}

void YNativeWindowSystem::FollowManagedSize(GuiControl* window, const NativeMessage& message)
{
    NativeWindowRecord* record = FindRecord(window);
    if (message.sizeKind == platform::SizeMinimized || record == nullptr) {
        window->OnNativeResize(message.width, message.height);
        return;
    }
    KeepRestoredRect(window, *record, message);
    record->maximised = message.sizeKind == platform::SizeMaximized;
    window->OnNativeResize(message.width, message.height);
}

void YNativeWindowSystem::KeepRestoredRect(GuiControl* window, NativeWindowRecord& record, const NativeMessage& message)
{
    if (message.sizeKind != platform::SizeRestored)
        return;
    YRect& kept = record.restoreRect;
    if (kept.IsEmpty()) {
        const YPoint position = window->GetPosition();
        kept = YRect{position.x, position.y, position.x + window->GetWidth() - 1, position.y + window->GetHeight() - 1};
    }
    if (message.code == NativeMessageCode::Move) {
        kept = YRect{message.x, message.y, message.x + kept.x1 - kept.x0, message.y + kept.y1 - kept.y0};
        return;
    }
    kept.x1 = kept.x0 + message.width - 1;
    kept.y1 = kept.y0 + message.height - 1;
}

void YNativeWindowSystem::HandleFocusLoss(GuiControl* window, const NativeMessage& message)
{
    GuiControl* other = FindControl(message.otherWindow);
    if (other != nullptr && !IsTopLevel(other))
        other = nullptr;
    if (window->ClosesOnDeactivation() && display->Now() - lastShowTime.load() < FocusLossGuardMs)
        return;  // a popup just shown survives the focus change its showing causes
    ControlMessage activation;
    activation.target = window;
    activation.type = MessageActivation;
    activation.activated = false;
    activation.otherWindow = other;
    window->RouteMessage(activation);
}

void YNativeWindowSystem::HandleDrop(GuiControl* window, const NativeMessage& message)
{
    YStringArray paths;
    for (const std::string& path : message.paths)
        paths.Add(Utf8Text(path));
    bool taken = window->OnDroppedFiles(paths);
    display->FinishDrop(message.window, taken);
}

// --- input -------------------------------------------------------------------------------------

bool YNativeWindowSystem::ClickGuardDrops()
{
    return guiHost != nullptr && guiHost->GetClickGuard().Drops(display->Now());
}

intptr_t YNativeWindowSystem::HandleMouseMessage(GuiControl* window, const NativeMessage& message, int32_t type,
                                                 MouseInput input)
{
    const bool press = input == MouseInput::Press;
    const bool poll = input == MouseInput::Wheel;
    try {
        if (!mouseInputEnabled || !window->AcceptsInput()) {
            window->UpdateHover();
            return 0;
        }
        YPoint position{message.x, message.y};
        NativeWindowRecord* record = FindRecord(window);
        bool hosted = record != nullptr && record->hosted;
        if (!window->IsActive() && (EnablePluginKeyboardInput.load() || !hosted)) {
            GuiControl* deepest = window->FindDeepestControlAt(position, true);
            if (deepest == nullptr || !deepest->HasOpenPopup()) {
                if (press || window->ActivatesOnAnyMouse()) {
                    window->Activate();
                } else {
                    window->UpdateHover();
                    return 0;
                }
            }
        }
        uint8_t keyState = message.keyState;
        if (poll) {
            position = window->GetMousePosInWindow();
            keyState = display->GetKeyState();
        }
        if (type != MessagePointerMove && ClickGuardDrops())
            return 1;
        ControlMessage routed;
        routed.target = window;
        routed.type = type;
        routed.x = position.x;
        routed.y = position.y;
        routed.keyState = keyState;
        routed.wheelDelta = type == MessageWheel ? message.wheelDelta : 0;
        int32_t answer = window->RouteMessage(routed);
        if (answer == 0 && type >= MessageLeftDoubleClick && type <= MessageMiddleDoubleClick) {
            // A double click no control takes still arrives as a press.
            ControlMessage second;
            second.target = window;
            second.type = type - MessageLeftDoubleClick;
            YPoint now = window->GetMousePosInWindow();
            second.x = now.x;
            second.y = now.y;
            second.keyState = display->GetKeyState();
            answer = window->RouteMessage(second);
        }
        return answer;
    } catch (const YException&) {
        return 0;
    } catch (...) {
        ReportSystemException(YString("WndProcMouse"));
        return 0;
    }
}

int32_t YNativeWindowSystem::FindTouchSlot(NativeWindowRecord& record, int64_t pointerId, bool allocate)
{
    for (int32_t i = 0; i < TouchSlotCount; ++i)
        if (record.pointerIds[i] == pointerId)
            return i;
    if (!allocate)
        return -1;
    for (int32_t i = 0; i < TouchSlotCount; ++i)
        if (record.pointerIds[i] == -1) {
            record.pointerIds[i] = pointerId;
            return i;
        }
    // A contact the display never ended cannot block touch input.
    std::fill(std::begin(record.pointerIds), std::end(record.pointerIds), -1);
    std::fill(std::begin(record.touchTargets), std::end(record.touchTargets), nullptr);
    record.pointerIds[0] = pointerId;
    return 0;
}

void YNativeWindowSystem::SendTouch(GuiControl* target, ControlMessage& message, int32_t type, bool single, const char*)
{
    message.type = type;
    target->DispatchMessage(message, single);
}

intptr_t YNativeWindowSystem::HandlePointerMessage(GuiControl* window, const NativeMessage& message)
{
    if (ClickGuardDrops())
        return 0;
    NativeMessageCode code = message.code;
    if ((code == NativeMessageCode::PointerUpdate || code == NativeMessageCode::PointerDown) && !message.inContact)
        return 0;
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr)
        return 0;
    YPoint position{message.x, message.y};
    int32_t slot = FindTouchSlot(*record, message.pointerId, code != NativeMessageCode::PointerCaptureChanged);
    int32_t inUse = 0;
    for (int64_t id : record->pointerIds)
        inUse += id != -1 ? 1 : 0;
    bool single = inUse < 2;
    ControlMessage touch;
    touch.target = window;
    touch.x = position.x;
    touch.y = position.y;
    touch.keyState = display->GetKeyState();
    touch.touchPoint = slot + 1;
    int32_t kind = std::clamp(message.buttonKind, 0, 2);
    int32_t downType = MessageLeftDown + kind;
    int32_t upType = MessageLeftUp + kind;
    int32_t doubleType = MessageLeftDoubleClick + kind;
    if (code == NativeMessageCode::PointerDown && single)
        window->SetMousePos(position, true);
    bool warping = pointerWarpingAllowed;
    pointerWarpingAllowed = false;
    const char* label = "Touch down";
    try {
        if (code == NativeMessageCode::PointerDown) {
            GuiControl* target = window->FindDeepestControlAt(position, true);
            record->touchTargets[slot] = target;
            record->twoFingerClick = false;
            if (target != nullptr) {
                uint64_t now = display->Now();
                uint64_t gap = now >= record->lastTapTime ? now - record->lastTapTime : record->lastTapTime - now;
                int64_t distance2 = SquaredDistance(position, record->lastTapPosition);
                bool previousInContact = false;
                for (int64_t id : record->pointerIds)
                    previousInContact |= id != -1 && id == record->lastTapPointer;
                double doubleTap = ScaledDistance(window, DoubleTapDistance);
                double twoFinger = ScaledDistance(window, TwoFingerDistance);
                if (record->lastTapTime != 0 && gap <= TapIntervalMs && double(distance2) < doubleTap * doubleTap &&
                    !previousInContact) {
                    record->lastTapTime = 0;
                    touch.type = doubleType;
                    if (target->DispatchMessage(touch, single) == 0)
                        SendTouch(target, touch, downType, single, label);
                } else if (record->lastTapTime != 0 && gap <= TwoFingerIntervalMs &&
                           double(distance2) < twoFinger * twoFinger && previousInContact) {
                    touch.x = record->lastTapPosition.x;
                    touch.y = record->lastTapPosition.y;
                    SendTouch(target, touch, MessageLeftUp, false, label);
                    record->touchTargets[slot] = nullptr;
                    record->twoFingerClick = true;
                    SendTouch(target, touch, MessageRightDown, false, label);
                    record->lastTapTime = 0;
                    pointerWarpingAllowed = warping;
                    return 1;
                } else {
                    record->lastTapPointer = message.pointerId;
                    record->lastTapPosition = position;
                    record->lastTapTime = now;
                    SendTouch(target, touch, downType, single, label);
                }
            }
        } else if (code == NativeMessageCode::PointerUpdate) {
            label = "Touch move";
            if (slot >= 0 && record->touchTargets[slot] != nullptr)
                SendTouch(record->touchTargets[slot], touch, MessagePointerMove, single, label);
        } else if (code == NativeMessageCode::PointerUp) {
            label = "Touch up";
            if (slot >= 0) {
                record->pointerIds[slot] = -1;
                GuiControl* target = record->touchTargets[slot];
                record->touchTargets[slot] = nullptr;
                if (target != nullptr)
                    SendTouch(target, touch, record->twoFingerClick ? MessageRightUp : upType, single, label);
            }
        } else if (slot >= 0) {
            record->pointerIds[slot] = -1;
            record->touchTargets[slot] = nullptr;
        }
    } catch (const YException&) {
        // The contact loses only this message.
    } catch (...) {
        ReportSystemException(Utf8Text(label));
    }
    pointerWarpingAllowed = warping;
    return 0;
}

intptr_t YNativeWindowSystem::HandleKeyMessage(GuiControl* window, const NativeMessage& message, int32_t type,
                                               uint16_t character)
{
    if (!keyboardInputEnabled)
        return 0;
    const char* name = type == MessageKeyDown ? "KeyDown" : type == MessageKeyUp ? "KeyUp" : "Char";
    try {
        YPoint position = window->GetMousePosInWindow();
        ControlMessage routed;
        routed.target = window;
        routed.type = type;
        routed.x = position.x;
        routed.y = position.y;
        routed.keyState = display->GetKeyState();
        if (type == MessageCharacter)
            routed.character = character;
        else
            routed.key = message.key;
        int32_t answer = window->RouteMessage(routed);
        if (answer == 0)
            return DefWindowProc(message);
        return answer;
    } catch (const YException&) {
        return 0;
    } catch (...) {
        ReportSystemException(YString("Processing keyboard event ") + Utf8Text(name));
        return 0;
    }
}

// --- the headless system -----------------------------------------------------------------------

YHeadlessWindowSystem::YHeadlessWindowSystem() : YNativeWindowSystem(std::make_unique<platform::HeadlessDisplay>()) {}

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

void YHeadlessWindowSystem::Init(WindowSystemHost& host)
{
    YNativeWindowSystem::Init(host);
    initialised = true;
}

platform::HeadlessDisplay& YHeadlessWindowSystem::GetHeadlessDisplay()
{
    return static_cast<platform::HeadlessDisplay&>(GetDisplay());
}
