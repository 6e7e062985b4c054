// Painting of YNativeWindowSystem's windows: the invalid rectangles, the paints that wait, and the
// paint of a window by software or through its OpenGL drawer.

#include "gui/NativeWindowSystem.h"

#include <algorithm>

#include "gui/GuiSettings.h"
#include "gui/NativeWindowInternals.h"
#include "gui/WindowSystemHost.h"

using nativewindow::ToNative;
using platform::NativeMessage;
using platform::NativeMessageCode;
using platform::NativeRect;
using platform::NativeWindow;

namespace {

constexpr int32_t BeginPaintRetries = 4;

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

}  // namespace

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
