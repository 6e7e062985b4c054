/*
 * Gives the interface's operations harmless default bodies, so that an implementation overrides
 * only those it supports. Commands return without effect, and queries give a fixed answer that
 * does not depend on their arguments. No state is kept, so the calls may come in any order. The
 * type, the description and Init have no default here and must come from the implementation.
 */
#include "gui/YWindowSystem.h"

// The interface's own answers: nothing done, empty results.

YWindowSystem::~YWindowSystem() = default;

// The ends are inclusive, so this rectangle is empty: its width is -1 - 0 + 1 = 0. With 0, 0, 0, 0
// it would cover one pixel.
YRect YWindowSystem::GetWorkArea(GuiControl*)
{
    return YRect{0, 0, -1, -1};
}

YRect YWindowSystem::GetWorkAreaAt(std::optional<YPoint>)
{
    return YRect{0, 0, -1, -1};
}

void YWindowSystem::SetInputEnabled(bool, bool) {}
void YWindowSystem::CreateNativeWindow(GuiControl*, const YString&, const WindowOptions&) {}
void YWindowSystem::CloseNativeWindow(GuiControl*) {}
void YWindowSystem::RefreshWindowScale(GuiControl*) {}

// The neutral scale is 1.0 and not 0, because sizes multiplied by it must stay as they are.
double YWindowSystem::GetWindowScale(GuiControl*)
{
    return 1.0;
}

double YWindowSystem::GetDrawingScale(GuiControl*)
{
    return 1.0;
}

void YWindowSystem::UpdateWindowScale(GuiControl*, bool) {}
void YWindowSystem::ForgetWindow(GuiControl*) {}
void YWindowSystem::EmbedInControl(GuiControl*, GuiControl*, bool) {}
void YWindowSystem::EmbedInHostWindow(GuiControl*, uint64_t) {}
void YWindowSystem::SetAnchor(GuiControl*, GuiControl*) {}
void YWindowSystem::SetDialogFrame(GuiControl*, bool) {}

uint64_t YWindowSystem::GetNativeHandle(GuiControl*)
{
    return 0;
}

int32_t YWindowSystem::Reserved18()
{
    return 0;
}

bool YWindowSystem::IsWindowVisible(GuiControl*)
{
    return false;
}

void YWindowSystem::UpdateWindowTitle(GuiControl*) {}
void YWindowSystem::MoveWindow(GuiControl*, const YPoint&) {}
void YWindowSystem::SetWindowRect(GuiControl*, const YRect&) {}

YRect YWindowSystem::GetWindowRect(GuiControl*)
{
    return YRect{0, 0, -1, -1};
}

int32_t YWindowSystem::Reserved24()
{
    return 0;
}

double YWindowSystem::GetScaleFactor()
{
    return 1.0;
}

bool YWindowSystem::IsWindowShown(GuiControl*)
{
    return false;
}

bool YWindowSystem::BeginSystemMove(GuiControl*)
{
    return false;
}

void YWindowSystem::MaximizeWindow(GuiControl*) {}
void YWindowSystem::RestoreWindow(GuiControl*) {}
void YWindowSystem::MinimizeWindow(GuiControl*) {}

bool YWindowSystem::IsWindowMaximized(GuiControl*)
{
    return false;
}

bool YWindowSystem::IsWindowMinimized(GuiControl*)
{
    return false;
}

void YWindowSystem::ShowWindow(GuiControl*) {}
void YWindowSystem::HideWindow(GuiControl*) {}
void YWindowSystem::BringToFront(GuiControl*) {}

GuiControl* YWindowSystem::GetForegroundControl()
{
    return nullptr;
}

// Zero dispatched messages lets a caller that repeats until nothing is left stop at once.
int32_t YWindowSystem::ProcessPendingMessages()
{
    return 0;
}

// Returns immediately instead of blocking, so code after the call runs without any dialog result
// having been set here.
void YWindowSystem::RunModalLoop(GuiControl*) {}
void YWindowSystem::EndModalLoop(GuiControl*, int32_t) {}
void YWindowSystem::RunMessageLoop() {}
void YWindowSystem::QuitMessageLoop() {}
void YWindowSystem::DrawDragFrame(GuiControl*, int32_t, int32_t, int32_t, int32_t) {}
void YWindowSystem::InvalidateWindowRect(GuiControl*, std::optional<YRect>) {}
void YWindowSystem::UpdateWindow(GuiControl*) {}

// Callers must be ready for null before they draw.
YDrawer* YWindowSystem::GetWindowDrawer(GuiControl*)
{
    return nullptr;
}

// The bitmap is left exactly as the caller passed it, neither resized nor cleared.
void YWindowSystem::TakeScreenshot(GuiControl*, YBitmap&) {}

// Unlike the other defaults this answer is not empty: both bits of 0x3 are set, so an
// implementation with fewer capabilities has to override it.
uint32_t YWindowSystem::GetCapabilities()
{
    return WindowSystemCapabilities;
}

void YWindowSystem::OnWindowDrag(GuiControl*, const YRect&, int32_t) {}
void YWindowSystem::SetCapture(GuiControl*, bool) {}
void YWindowSystem::SetCursor(GuiControl*, StyleCursor*, StdCursor) {}
void YWindowSystem::SetDefaultCursor(GuiControl*) {}

YPoint YWindowSystem::GetCursorPos()
{
    return YPoint{0, 0};
}

YPoint YWindowSystem::GetCursorPosInWindow(GuiControl*)
{
    return YPoint{0, 0};
}

bool YWindowSystem::SetCursorPosInWindow(GuiControl*, const YPoint&)
{
    return false;
}

void YWindowSystem::TrackMouseLeave(GuiControl*, bool) {}

uint8_t YWindowSystem::GetKeyState()
{
    return 0;
}
