/*
 * Chooses between the X11 and the headless window system from the environment, and connects the
 * X11 one to its server. Constructing it contacts no server: it keeps the name and a headless
 * placeholder, which Init exchanges for the opened display before the base class starts.
 */
#include "gui/X11WindowSystem.h"

#include "core/Upward.h"
#include "core/Utf8.h"
#include "core/YException.h"
#include "platform/X11Connection.h"
#include "platform/X11Display.h"

#include <cstdlib>

namespace {

void LogLostConnection(const std::string& text)
{
    WriteToLog(DecodeUTF8(text));
}

}  // namespace

bool IsDisplayNamed()
{
    const char* name = std::getenv("DISPLAY");
    return name != nullptr && *name != '\0';
}

// Only the variable is checked here, so a DISPLAY naming an unreachable server gives no headless
// fallback: Init throws later.
std::unique_ptr<YWindowSystem> MakeDefaultWindowSystem()
{
    if (IsDisplayNamed())
        return std::make_unique<YX11WindowSystem>();
    return std::make_unique<YHeadlessWindowSystem>();
}

YX11WindowSystem::YX11WindowSystem(std::string displayName)
    : YNativeWindowSystem(std::make_unique<platform::HeadlessDisplay>()), displayName(std::move(displayName))
{
}

int32_t YX11WindowSystem::GetType()
{
    return X11WindowSystemType;
}

void YX11WindowSystem::GetDescription(YWindowSystemDescription& description)
{
    description.reserved = 0;
    description.name = YString("X11 native window-system");
    description.notice = YString("Windows on the X display, through Xlib.");
}

void YX11WindowSystem::Init(WindowSystemHost& host)
{
    const char* variable = std::getenv("DISPLAY");
    // A name given to the constructor wins: ":977" is opened even when DISPLAY is ":0".
    const std::string name = !displayName.empty() ? displayName : variable != nullptr ? variable : "";
    std::unique_ptr<platform::X11Display> opened = platform::X11Display::Open(name);
    // Thrown before ReplaceDisplay, so a failed start still holds the placeholder.
    if (opened == nullptr)
        throw YException(YString("Could not open the X display ") + DecodeUTF8(name) + YString("."));
    platform::SetXConnectionLostSink(LogLostConnection);
    ReplaceDisplay(std::move(opened));
    YNativeWindowSystem::Init(host);
}
