/*
 * Simulates a window system in memory: windows, cursors, focus, capture and clipboard are plain
 * records that the calls change and tests read back. Most window calls look the record up by id
 * and do nothing, or return a failure value, when it is gone. Changes that a real system would
 * report are appended to one input queue, which NextInput empties from the front, so messages come
 * out in the order the changes were made. Wait looks at that queue first, then at the wake event,
 * and on a manual clock moves time forward instead of sleeping.
 */
#include "platform/HeadlessDisplay.h"

#include <algorithm>
#include <cerrno>

namespace platform {

namespace {

// The ranges include both ends: 0x0203 counts as input, 0x0103 does not. NextInput uses this to
// pick the messages whose key state it remembers.
bool IsInputCode(NativeMessageCode code)
{
    auto value = static_cast<uint32_t>(code);
    return (value >= 0x0100 && value <= 0x0102) || (value >= 0x0200 && value <= 0x020A) ||
           (value >= 0x0245 && value <= 0x0247);
}

}  // namespace

HeadlessDisplay::HeadlessDisplay()
{
    NativeMonitor monitor;
    monitor.bounds = NativeRect{0, 0, ScreenWidth, ScreenHeight};
    monitor.workArea = monitor.bounds;
    monitor.primary = true;
    monitors.push_back(monitor);
}

HeadlessDisplay::~HeadlessDisplay() = default;

// Null for an unknown id, and for 0, as ids start at 0x200001. The map does not move its entries,
// so the pointer stays good until that window is destroyed.
HeadlessDisplay::Window* HeadlessDisplay::Find(NativeWindow window)
{
    auto found = windows.find(window);
    return found == windows.end() ? nullptr : &found->second;
}

const HeadlessDisplay::Window* HeadlessDisplay::FindWindow(NativeWindow window) const
{
    auto found = windows.find(window);
    return found == windows.end() ? nullptr : &found->second;
}

const HeadlessDisplay::Cursor* HeadlessDisplay::FindCursor(NativeCursor cursor) const
{
    auto found = cursors.find(cursor);
    return found == cursors.end() ? nullptr : &found->second;
}

// The one way into the input queue. A time of 0 means not set and is filled in here; a time given
// by the sender is kept.
void HeadlessDisplay::Queue(NativeMessage message)
{
    if (message.time == 0)
        message.time = Now();
    input.push_back(std::move(message));
}

void HeadlessDisplay::Inject(NativeMessage message)
{
    Queue(std::move(message));
}

// --- windows -----------------------------------------------------------------------------------

bool HeadlessDisplay::RegisterWindowClass(const std::string& className, bool withGl)
{
    if (withGl)
        return false;  // no GL without a display
    // Only the presence of the key matters: CreateWindow asks whether the name is registered and
    // does not read the value.
    classes[className] = withGl;
    return true;
}

void HeadlessDisplay::UnregisterWindowClass(const std::string& className)
{
    classes.erase(className);
}

NativeWindow HeadlessDisplay::CreateWindow(const NativeWindowParams& params)
{
    if (classes.count(params.className) == 0)
        return 0;
    Window record;
    record.className = params.className;
    record.title = params.title;
    record.rect = params.rect;
    // An inverted rectangle collapses to an empty one: left 100 and right 40 become 100 and 100. A
    // negative width would turn into a huge image size below.
    record.rect.right = std::max(record.rect.right, record.rect.left);
    record.rect.bottom = std::max(record.rect.bottom, record.rect.top);
    record.inTaskBar = params.inTaskBar;
    record.image.assign(static_cast<size_t>(record.rect.Width()) * static_cast<size_t>(record.rect.Height()), 0);
    // Ids only count up, so the id of a destroyed window is not given to a later one.
    NativeWindow id = nextWindow++;
    windows.emplace(id, std::move(record));
    return id;
}

// Needs no registered class, unlike CreateWindow, and stays hidden until it is shown.
NativeWindow HeadlessDisplay::CreateTemporaryWindow()
{
    Window record;
    record.temporary = true;
    record.inTaskBar = false;
    record.rect = NativeRect{0, 0, 1, 1};
    NativeWindow id = nextWindow++;
    windows.emplace(id, std::move(record));
    return id;
}

void HeadlessDisplay::DestroyWindow(NativeWindow window)
{
    if (windows.erase(window) == 0)
        return;
    // Messages still waiting for the window go with it, so NextInput does not hand out one for a
    // window that no longer exists.
    std::erase_if(input, [window](const NativeMessage& m) { return m.window == window; });
    // Focus, foreground and capture are cleared without a message, as there is no window left to
    // receive it.
    if (focus == window)
        focus = 0;
    if (foreground == window)
        foreground = 0;
    if (capture == window)
        capture = 0;
    // Children and owned windows live on without the link. A parent id left dangling would make
    // GetRootWindow return 0 for them.
    for (auto& [id, record] : windows) {
        if (record.parent == window)
            record.parent = 0;
        if (record.owner == window)
            record.owner = 0;
    }
}

void HeadlessDisplay::SetWindowTitle(NativeWindow window, const std::string& title)
{
    if (Window* record = Find(window))
        record->title = title;
}

void HeadlessDisplay::ShowWindow(NativeWindow window, NativeShow show)
{
    Window* record = Find(window);
    if (record == nullptr)
        return;
    switch (show) {
    case NativeShow::Hide:
        record->visible = false;
        if (focus == window)
            focus = 0;
        if (foreground == window)
            foreground = 0;
        return;
    // Minimizing leaves visible set, so IsWindowVisible stays true while IsWindowViewable turns
    // false.
    case NativeShow::Minimize: record->minimized = true; return;
    case NativeShow::Normal:
    case NativeShow::Restore: break;
    }
    // Taken before the flags change: only a window that was hidden or minimized gets a Paint, and
    // showing it twice in a row queues one.
    bool wasShown = record->visible && !record->minimized;
    record->visible = true;
    record->minimized = false;
    if (wasShown)
        return;
    NativeMessage paint;
    paint.window = window;
    paint.code = NativeMessageCode::Paint;
    paint.rect = NativeRect{0, 0, record->rect.Width(), record->rect.Height()};
    Queue(std::move(paint));
}

bool HeadlessDisplay::IsWindowVisible(NativeWindow window)
{
    const Window* record = Find(window);
    return record != nullptr && record->visible;
}

bool HeadlessDisplay::IsWindowViewable(NativeWindow window)
{
    const Window* record = Find(window);
    return record != nullptr && record->visible && !record->minimized;
}

bool HeadlessDisplay::IsWindowMinimized(NativeWindow window)
{
    const Window* record = Find(window);
    return record != nullptr && record->minimized;
}

// Moves are not merged as sizes are: each one waits in the queue with the position it had when
// queued. The kind is read from the maximized flag, which must be up to date by then.
void HeadlessDisplay::QueueMove(NativeWindow window, const Window& record)
{
    NativeMessage move;
    move.window = window;
    move.code = NativeMessageCode::Move;
    move.x = record.rect.left;
    move.y = record.rect.top;
    move.sizeKind = record.maximized ? SizeMaximized : SizeRestored;
    Queue(std::move(move));
}

void HeadlessDisplay::QueueSize(NativeWindow window, const Window& record, uint32_t kind)
{
    // A size notification tells the size the window has when it is taken, as X11's configure
    // events are read from the window's geometry then: one still waiting is dropped for the new
    // one. Two stale sizes taken in turn would resize the window back and forth for ever.
    std::erase_if(input,
                  [window](const NativeMessage& m) { return m.window == window && m.code == NativeMessageCode::Size; });
    // The new size goes to the back of the queue, not into the dropped one's place: Size, Move and
    // then a new Size leave Move, Size.
    NativeMessage size;
    size.window = window;
    size.code = NativeMessageCode::Size;
    size.sizeKind = kind;
    size.width = record.rect.Width();
    size.height = record.rect.Height();
    Queue(std::move(size));
}

void HeadlessDisplay::SetWindowPosition(NativeWindow window, NativePoint position)
{
    Window* record = Find(window);
    if (record == nullptr)
        return;
    // An unchanged position queues nothing, so a handler that answers a Move by setting the same
    // position does not start a loop.
    if (record->rect.left == position.x && record->rect.top == position.y)
        return;
    int32_t width = record->rect.Width();
    int32_t height = record->rect.Height();
    // The size is kept: a 100 x 50 window moved to 10, 20 ends at right 110, bottom 70.
    record->rect = NativeRect{position.x, position.y, position.x + width, position.y + height};
    QueueMove(window, *record);
}

void HeadlessDisplay::SetWindowSize(NativeWindow window, int32_t width, int32_t height)
{
    Window* record = Find(window);
    if (record == nullptr)
        return;
    // A resize gives at least one pixel each way, whereas CreateWindow accepts an empty rectangle.
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (record->rect.Width() == width && record->rect.Height() == height)
        return;
    record->rect.right = record->rect.left + width;
    record->rect.bottom = record->rect.top + height;
    // The image must match rect, because Present uses the window's width as its row length. The
    // old pixels are not carried over.
    record->image.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    QueueSize(window, *record);
}

void HeadlessDisplay::SetWindowRect(NativeWindow window, const NativeRect& rect)
{
    // Move comes before Size in the queue, and each is left out when that part is unchanged.
    SetWindowPosition(window, NativePoint{rect.left, rect.top});
    SetWindowSize(window, rect.Width(), rect.Height());
}

bool HeadlessDisplay::GetWindowRect(NativeWindow window, NativeRect& rect)
{
    const Window* record = Find(window);
    if (record == nullptr)
        return false;
    rect = record->rect;
    return true;
}

NativePoint HeadlessDisplay::ClientToScreen(NativeWindow window, NativePoint point)
{
    const Window* record = Find(window);
    if (record == nullptr)
        return point;
    // The window's rectangle is taken as screen coordinates even when it has a parent, so no
    // parent offset is added.
    return NativePoint{point.x + record->rect.left, point.y + record->rect.top};
}

void HeadlessDisplay::SetSizeLimits(NativeWindow window, int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                                    int32_t maxHeight)
{
    Window* record = Find(window);
    if (record == nullptr)
        return;
    // The limits are only recorded; SetWindowSize and SetMaximized do not apply them.
    record->minWidth = minWidth;
    record->minHeight = minHeight;
    record->maxWidth = maxWidth;
    record->maxHeight = maxHeight;
}

bool HeadlessDisplay::SetParent(NativeWindow window, NativeWindow parent)
{
    Window* record = Find(window);
    // Parent 0 detaches the window. A window cannot be its own parent, but longer cycles are not
    // looked for here, which is why GetRootWindow limits its walk.
    if (record == nullptr || (parent != 0 && Find(parent) == nullptr) || parent == window)
        return false;
    record->parent = parent;
    return true;
}

NativeWindow HeadlessDisplay::GetRootWindow(NativeWindow window)
{
    // Bounded by the number of windows, so a parent cycle cannot loop.
    for (size_t steps = 0; steps <= windows.size(); ++steps) {
        // A missing window anywhere on the way up gives 0, as does a cycle once the steps run out.
        const Window* record = Find(window);
        if (record == nullptr)
            return 0;
        if (record->parent == 0)
            return window;
        window = record->parent;
    }
    return 0;
}

void HeadlessDisplay::SetOwner(NativeWindow window, NativeWindow owner)
{
    if (Window* record = Find(window))
        record->owner = owner;
}

void HeadlessDisplay::SetDialogFrame(NativeWindow window, bool dialog)
{
    if (Window* record = Find(window))
        record->dialog = dialog;
}

void HeadlessDisplay::SetForeground(NativeWindow window)
{
    if (Find(window) == nullptr)
        return;
    // Focus follows the foreground, but SetFocus on its own leaves the foreground window as it
    // was.
    foreground = window;
    SetFocus(window);
}

void HeadlessDisplay::SetMaximized(NativeWindow window, bool maximized)
{
    Window* record = Find(window);
    // A repeated request must stop here: maximizing twice would otherwise overwrite the restored
    // rectangle with the maximized one.
    if (record == nullptr || !windowManager || record->maximized == maximized)
        return;
    record->maximized = maximized;
    if (maximized) {
        record->restored = record->rect;
        const auto primary = std::find_if(monitors.begin(), monitors.end(), [](auto& m) { return m.primary; });
        // Without a monitor marked primary the first one in the list is used.
        record->rect = primary != monitors.end() ? primary->workArea : monitors.front().workArea;
    } else {
        record->rect = record->restored;
    }
    record->image.assign(static_cast<size_t>(record->rect.Width()) * static_cast<size_t>(record->rect.Height()), 0);
    // Both messages are queued even if the position or size came out the same, and they carry the
    // new flag and rectangle set above.
    QueueMove(window, *record);
    QueueSize(window, *record, maximized ? SizeMaximized : SizeRestored);
}

void HeadlessDisplay::SetFocus(NativeWindow window)
{
    if (Find(window) == nullptr || focus == window)
        return;
    // The focus is switched before either message is queued, so GetFocus already gives the new
    // window while they wait. The loser's KillFocus comes first and names the winner; with no
    // earlier focus only the gain is queued.
    NativeWindow previous = focus;
    focus = window;
    if (previous != 0) {
        NativeMessage lost;
        lost.window = previous;
        lost.code = NativeMessageCode::KillFocus;
        lost.otherWindow = window;
        Queue(std::move(lost));
    }
    NativeMessage gained;
    gained.window = window;
    gained.code = NativeMessageCode::SetFocus;
    Queue(std::move(gained));
}

void HeadlessDisplay::SetAcceptDrops(NativeWindow window, bool accept)
{
    if (Window* record = Find(window))
        record->acceptDrops = accept;
}

void HeadlessDisplay::FinishDrop(NativeWindow window, bool accepted)
{
    if (Window* record = Find(window))
        record->dropAccepted = accepted;
}

// --- presenting --------------------------------------------------------------------------------

void HeadlessDisplay::Present(NativeWindow window, const uint32_t* pixels, int32_t stride, int32_t width,
                              int32_t height, const NativeRect& rect)
{
    Window* record = Find(window);
    if (record == nullptr || pixels == nullptr)
        return;
    // Clips to the source, the window and zero. A rect of -5, 10, 50, 60 with a 40 x 40 source and
    // a 100 x 30 window leaves 0, 10, 40, 30.
    int32_t left = std::max(rect.left, 0);
    int32_t top = std::max(rect.top, 0);
    int32_t right = std::min({rect.right, width, record->rect.Width()});
    int32_t bottom = std::min({rect.bottom, height, record->rect.Height()});
    // Counted even when clipping leaves nothing; the max below then records an empty rectangle
    // instead of an inverted one.
    ++record->presents;
    record->lastPresented = NativeRect{left, top, std::max(left, right), std::max(top, bottom)};
    size_t windowWidth = static_cast<size_t>(record->rect.Width());
    for (int32_t y = top; y < bottom; ++y) {
        // The stride counts pixels, not bytes. Source and window share coordinates, so row y is
        // copied to row y.
        const uint32_t* from = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
        uint32_t* to = record->image.data() + static_cast<size_t>(y) * windowWidth;
        // The top byte is dropped to keep the image in 0x00RRGGBB form.
        for (int32_t x = left; x < right; ++x)
            to[x] = from[x] & 0xFFFFFFu;
    }
}

// --- pointer, cursor and keyboard --------------------------------------------------------------

void HeadlessDisplay::SetStandardCursor(NativeWindow window, StdCursor type)
{
    if (Window* record = Find(window)) {
        record->cursorType = type;
        // Must be reset, since a nonzero image cursor stands for the window's cursor in place of
        // the type.
        record->cursor = 0;
    }
}

NativeCursor HeadlessDisplay::CreateImageCursor(const uint32_t* pixels, int32_t width, int32_t height, int32_t hotX,
                                                int32_t hotY)
{
    if (pixels == nullptr || width <= 0 || height <= 0)
        return 0;
    Cursor cursor;
    // Copies the pixels, so the caller may free them; rows are expected without padding.
    cursor.pixels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
    cursor.width = width;
    cursor.height = height;
    // The hot spot is kept inside the image: 40 in a width of 32 becomes 31. The size check above
    // makes sure that the clamp's upper bound is not below 0.
    cursor.hotX = std::clamp(hotX, 0, width - 1);
    cursor.hotY = std::clamp(hotY, 0, height - 1);
    NativeCursor id = nextCursor++;
    cursors.emplace(id, std::move(cursor));
    return id;
}

void HeadlessDisplay::SetImageCursor(NativeWindow window, NativeCursor cursor)
{
    if (Window* record = Find(window))
        record->cursor = cursor;
}

bool HeadlessDisplay::SetCapture(NativeWindow window)
{
    if (Find(window) == nullptr)
        return false;
    if (capture == window)
        return true;
    NativeWindow previous = capture;
    // A refused request still takes the capture from the window that had it. That window is told
    // first, then the refused one gets its own CaptureChanged and the call returns false.
    capture = captureRefused ? 0 : window;
    if (previous != 0) {
        NativeMessage lost;
        lost.window = previous;
        lost.code = NativeMessageCode::CaptureChanged;
        Queue(std::move(lost));
    }
    if (!captureRefused)
        return true;
    NativeMessage refused;
    refused.window = window;
    refused.code = NativeMessageCode::CaptureChanged;
    Queue(std::move(refused));
    return false;
}

void HeadlessDisplay::ReleaseCapture()
{
    if (capture == 0)
        return;
    NativeMessage lost;
    lost.window = capture;
    lost.code = NativeMessageCode::CaptureChanged;
    // Cleared after the message has taken the window id from it; a second release finds 0 and
    // queues nothing.
    capture = 0;
    Queue(std::move(lost));
}

void HeadlessDisplay::WarpPointer(NativePoint position)
{
    pointer = position;
}

void HeadlessDisplay::TrackMouseLeave(NativeWindow window)
{
    if (Window* record = Find(window))
        record->trackingLeave = true;
}

void HeadlessDisplay::PointerLeaves(NativeWindow window)
{
    Window* record = Find(window);
    if (record == nullptr || !record->trackingLeave)
        return;
    // Tracking works once: the next leave is reported only after another TrackMouseLeave.
    record->trackingLeave = false;
    NativeMessage leave;
    leave.window = window;
    leave.code = NativeMessageCode::MouseLeave;
    Queue(std::move(leave));
}

uint8_t HeadlessDisplay::GetKeyState()
{
    // Once an input message has been handed out, its key state wins over the one from
    // SetPointerKeyState for the rest of the display's life.
    return handedKeyState ? *handedKeyState : pointerKeyState;
}

// --- input -------------------------------------------------------------------------------------

bool HeadlessDisplay::NextInput(NativeMessage& message)
{
    if (input.empty())
        return false;
    message = std::move(input.front());
    input.pop_front();
    // Recorded when the message is taken, not when it is queued, so GetKeyState fits the message
    // being handled even if later ones are waiting.
    if (IsInputCode(message.code))
        handedKeyState = message.keyState;
    return true;
}

bool HeadlessDisplay::Wait(int32_t timeoutMs)
{
    // With input waiting, the wake event is not touched and stays set for a later Wait.
    if (!input.empty() || wake.Clear())
        return true;
    if (!GetClock().IsManual())
        return wake.Wait(timeoutMs) && wake.Clear();
    // A manual clock never blocks: Wait(16) with nothing pending advances it by 16 and returns
    // false. A negative timeout has no end to advance to, so it is only counted.
    if (timeoutMs < 0)
        ++endlessWaits;
    else
        GetClock().Advance(static_cast<uint32_t>(timeoutMs));
    return false;
}

// --- clipboard ---------------------------------------------------------------------------------

int HeadlessDisplay::SetClipboardText(const std::string& utf8, const std::string& latin1)
{
    clipboardUtf8 = utf8;
    clipboardLatin1 = latin1;
    clipboardOwned = true;
    return 0;
}

void HeadlessDisplay::SetForeignClipboard(std::optional<std::string> utf8, std::optional<std::string> latin1)
{
    clipboardUtf8 = std::move(utf8);
    clipboardLatin1 = std::move(latin1);
    // OwnsClipboard turns false, while the texts are kept in the same fields so that
    // GetClipboardTarget reads them as before.
    clipboardOwned = false;
}

int HeadlessDisplay::GetClipboardTarget(ClipboardTarget target, std::string& bytes)
{
    const std::optional<std::string>& held = target == ClipboardTarget::Utf8String ? clipboardUtf8 : clipboardLatin1;
    // An absent target differs from an empty text, which succeeds with empty bytes. On either
    // error the caller's bytes are left unchanged.
    if (!held)
        return ENODATA;
    if (held->size() > 2147483647u)
        return ENOMEM;
    bytes = *held;
    return 0;
}

}  // namespace platform
