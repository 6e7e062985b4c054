// YNativeWindowSystem's own state: construction and Init, the loop counter, the choice between OpenGL
// and software and a window's OpenGL set-up, the message box, and the headless system. The windows'
// records, placement, input, painting, timers, queue, loops and window procedure have files of their own.

#include "gui/NativeWindowSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/Upward.h"
#include "core/YException.h"
#include "gui/GuiSettings.h"
#include "gui/NativeWindowInternals.h"
#include "gui/WindowSystemHost.h"

using nativewindow::Utf8Text;

namespace {

const char OutOfGpuResourcesText[] =
    "Sorry, your system is out of GPU resources. The software will switch to CPU emulated mode. Please consider "
    "buying a modern graphics card. If this occurs commonly, use software settings to disable GPU acceleration "
    "permanently.\n\nInformation: ";
const char SoftwareRasteriserText[] = "GPU acceleration is off: the OpenGL renderer is a software rasteriser.";

// The tests and benchmarks that exercise the OpenGL drawer on Mesa ask for it where it renders
// in software; the product's settings never do.
bool SoftwareOpenGLAllowed()
{
    const char* value = std::getenv("QUARRIO_ALLOW_SOFTWARE_GL");
    return value != nullptr && std::string_view(value) == "1";
}

}  // namespace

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

// --- OpenGL set-up of a window -----------------------------------------------------------------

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

// --- message box -------------------------------------------------------------------------------

bool YNativeWindowSystem::ShowMessageBox(const std::string& text, const std::string& title)
{
    return display->ShowMessageBox(text, title, [this] { ProcessPendingMessages(); });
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
