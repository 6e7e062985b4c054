// Input to YNativeWindowSystem's windows: cursors, capture and the pointer's position, and the window
// procedure's handling of mouse, touch and keyboard messages.

#include "gui/NativeWindowSystem.h"

#include <algorithm>

#include "core/YException.h"
#include "graphics/drawing/DrawerStyle.h"
#include "gui/GuiSettings.h"
#include "gui/NativeWindowInternals.h"
#include "gui/StyleCursor.h"
#include "gui/WindowSystemHost.h"

using nativewindow::Utf8Text;
using platform::NativeMessage;
using platform::NativeMessageCode;

namespace {

// Both intervals are compared inclusively: a gap of 399 ms still makes a double tap, 400 ms does
// not.
constexpr uint64_t TapIntervalMs = 399;
constexpr uint64_t TwoFingerIntervalMs = 199;
// Both distances go through ScaledDistance and are squared before the comparison, which is strict:
// unscaled, a squared distance of 255 is within a double tap and 256 is not.
constexpr double DoubleTapDistance = 16.0;
constexpr double TwoFingerDistance = 150.0;

int64_t SquaredDistance(const YPoint& a, const YPoint& b)
{
    // Widened before subtracting, so that coordinates far apart cannot overflow 32 bits. The
    // result stays squared, (0, 0) to (3, 4) giving 25, and callers square their limit instead of
    // taking a root.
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

}  // namespace

// --- cursors, capture, pointer -----------------------------------------------------------------

void YNativeWindowSystem::SetCapture(GuiControl* window, bool capture)
{
    NativeWindowRecord* record = FindRecord(window);
    MessageLoopCounter guard(*this, false);
    if (!capture) {
        // A release goes to the display without naming a window, so it does not matter whether the
        // given one has a record.
        display->ReleaseCapture();
        return;
    }
    if (record != nullptr && record->nativeWindow != 0)
        display->SetCapture(record->nativeWindow);
}

// A standard cursor is preferred when the system has them and the type is in range. Otherwise the
// bitmap of the style cursor is turned into a native cursor once and kept in its cells for later
// calls.
void YNativeWindowSystem::SetCursor(GuiControl* window, StyleCursor* cursor, int32_t cursorType)
{
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr || record->nativeWindow == 0)
        return;
    MessageLoopCounter guard(*this, false);
    if (systemCursorsAvailable && cursorType >= 0 && cursorType < platform::StandardCursorCount) {
        display->SetStandardCursor(record->nativeWindow, cursorType);
        return;
    }
    if (cursor == nullptr || cursor->bitmap == nullptr || !cursor->bitmap->HasPixels())
        return;
    // The cell is found by its tag alone, so once a native cursor exists, the bitmap, threshold
    // and hot spot are not read again.
    HashSetSlot* slot = cursor->cells.Find(SystemCursorTag);
    if (slot == nullptr) {
        const YBitmap& image = *cursor->bitmap;
        std::vector<uint32_t> pixels(size_t(image.width) * size_t(image.height));
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x) {
                // Alpha becomes all or nothing. With a threshold of 128, 0x80102030 turns into the
                // opaque 0xFF102030 and 0x7F102030 into 0.
                uint32_t pixel = image.At(x, y);
                pixels[size_t(y) * size_t(image.width) + size_t(x)] =
                    (pixel >> 24) >= cursor->alphaThreshold ? (0xFF000000u | (pixel & 0xFFFFFFu)) : 0u;
            }
        platform::NativeCursor made =
            display->CreateImageCursor(pixels.data(), image.width, image.height, cursor->hotSpotX, cursor->hotSpotY);
        // Thrown before the insert, so a failed creation leaves no cell behind and the next call
        // tries again.
        if (made == 0)
            ThrowException(YString("Could not create system cursor."));
        cursor->cells.Insert(SystemCursorTag,
                             HashSetValue{AttachmentObjectKind,
                                          static_cast<YOwnedObject*>(new SystemCursorHandle(display.get(), made)), 1});
        slot = cursor->cells.Find(SystemCursorTag);
    }
    // The casts retrace those of the insert: the pointer was stored as a YOwnedObject and must be
    // read as one before it is cast down to the handle.
    auto* handle = static_cast<SystemCursorHandle*>(static_cast<YOwnedObject*>(slot->pointer));
    display->SetImageCursor(record->nativeWindow, handle->cursor);
}

YPoint YNativeWindowSystem::GetCursorPos()
{
    MessageLoopCounter guard(*this, false);
    platform::NativePoint point = display->GetCursorPos();
    return YPoint{point.x, point.y};
}

// Subtracts the screen position of the client origin from that of the pointer: pointer (500, 300)
// and origin (420, 260) give (80, 40). A window without a native window yields (0, 0), which a
// caller cannot tell from its top left corner.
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

// False means only that warping is switched off, as it is while HandlePointerMessage delivers a
// touch. A window without a native window still answers true, though nothing moves.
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
    // A pointer already in place is not warped again.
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

// --- input -------------------------------------------------------------------------------------

bool YNativeWindowSystem::ClickGuardDrops()
{
    return guiHost != nullptr && guiHost->GetClickGuard().Drops(display->Now());
}

// Decides in turn whether the window takes input, whether it must be activated first and whether
// the click guard drops the message, then routes it. Refused input and exceptions answer 0;
// otherwise the answer of the controls is returned.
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
        // An inactive hosted window skips this whole step unless EnablePluginKeyboardInput is set,
        // and gets its mouse messages without being activated.
        if (!window->IsActive() && (EnablePluginKeyboardInput.load() || !hosted)) {
            GuiControl* deepest = window->FindDeepestControlAt(position, true);
            // With a popup open at the deepest control under the pointer, the message goes on to
            // the routing while the window stays inactive.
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
        // For the wheel, position and keys are read at this moment and the values in the message
        // are ignored.
        if (poll) {
            position = window->GetMousePosInWindow();
            keyState = display->GetKeyState();
        }
        // Moves pass the guard, so hovering goes on while clicks are dropped. The check comes
        // after the activation above: a dropped press may already have activated the window.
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
            // The offset from the left double click serves directly as the press type, so press
            // types must count from 0 in the same button order as the double clicks.
            second.type = type - MessageLeftDoubleClick;
            // Handlers of the first message have run by now, so position and keys are read afresh.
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

// Maps a contact to its slot, with -1 marking a free one. Known contacts are searched for before
// free slots, so that a contact never holds two. The result is -1 only for an unknown contact when
// allocate is false.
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
    // The targets go together with the ids: a forgotten contact that moves again gets a slot
    // without a target, and its moves are sent to no control.
    std::fill(std::begin(record.touchTargets), std::end(record.touchTargets), nullptr);
    record.pointerIds[0] = pointerId;
    return 0;
}

void YNativeWindowSystem::SendTouch(GuiControl* target, ControlMessage& message, int32_t type, bool single, const char*)
{
    // The caller's message is changed in place, so one message can be sent several times with a
    // different type each time.
    message.type = type;
    target->DispatchMessage(message, single);
}

// Turns contacts into mouse-like messages. The control under a press is kept as the target of its
// slot and receives the later moves and the release. Two presses close in time and place become a
// double click if the first finger has lifted, or a right click if it is still down.
intptr_t YNativeWindowSystem::HandlePointerMessage(GuiControl* window, const NativeMessage& message)
{
    if (ClickGuardDrops())
        return 0;
    NativeMessageCode code = message.code;
    // A pointer that hovers without touching takes no slot. Releases and capture changes pass, as
    // they must free theirs.
    if ((code == NativeMessageCode::PointerUpdate || code == NativeMessageCode::PointerDown) && !message.inContact)
        return 0;
    NativeWindowRecord* record = FindRecord(window);
    if (record == nullptr)
        return 0;
    YPoint position{message.x, message.y};
    // A capture change only looks the contact up, since taking a slot merely to free it could push
    // out the others when all are in use.
    int32_t slot = FindTouchSlot(*record, message.pointerId, code != NativeMessageCode::PointerCaptureChanged);
    int32_t inUse = 0;
    for (int64_t id : record->pointerIds)
        inUse += id != -1 ? 1 : 0;
    // Counted after the slot was taken and before a release frees it: the first finger down counts
    // 1 and is single, the second counts 2 and is not, and lifting one of the two is still not
    // single.
    bool single = inUse < 2;
    ControlMessage touch;
    touch.target = window;
    touch.x = position.x;
    touch.y = position.y;
    touch.keyState = display->GetKeyState();
    touch.touchPoint = slot + 1;
    // The button kind is an offset from the left button's types, so it is held to 0 to 2; a kind
    // of 5 counts as 2.
    int32_t kind = std::clamp(message.buttonKind, 0, 2);
    int32_t downType = MessageLeftDown + kind;
    int32_t upType = MessageLeftUp + kind;
    int32_t doubleType = MessageLeftDoubleClick + kind;
    // Only a lone contact moves the window's mouse position; a second finger leaves it where it
    // is.
    if (code == NativeMessageCode::PointerDown && single)
        window->SetMousePos(position, true);
    // Controls must not move the pointer while they handle a touch. The former value is saved, not
    // assumed to be true, so that a nested call restores what it found; every way out from here
    // has to put it back.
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
                // The times are unsigned, so the smaller is taken from the larger; otherwise a
                // clock reading before the last tap would wrap to a huge gap.
                uint64_t gap = now >= record->lastTapTime ? now - record->lastTapTime : record->lastTapTime - now;
                int64_t distance2 = SquaredDistance(position, record->lastTapPosition);
                bool previousInContact = false;
                for (int64_t id : record->pointerIds)
                    previousInContact |= id != -1 && id == record->lastTapPointer;
                double doubleTap = ScaledDistance(window, DoubleTapDistance);
                double twoFinger = ScaledDistance(window, TwoFingerDistance);
                // Unscaled example: a tap at (100, 100) at 1000 ms, lifted, then a press at (106,
                // 108) at 1300 ms. The gap is 300 and the squared distance 100, below 256, so this
                // is a double tap.
                if (record->lastTapTime != 0 && gap <= TapIntervalMs && double(distance2) < doubleTap * doubleTap &&
                    !previousInContact) {
                    // Zero means no tap to compare with, so a third quick tap starts anew and does
                    // not make a second double click.
                    record->lastTapTime = 0;
                    touch.type = doubleType;
                    if (target->DispatchMessage(touch, single) == 0)
                        SendTouch(target, touch, downType, single, label);
                } else if (record->lastTapTime != 0 && gap <= TwoFingerIntervalMs &&
                           double(distance2) < twoFinger * twoFinger && previousInContact) {
                    // Unscaled example: one finger rests at (100, 100) since 1000 ms and a second
                    // lands at (180, 100) at 1100 ms. The gap is 100 and the squared distance
                    // 6400, below 22500, so a left release and a right press go out at the first
                    // finger's position.
                    touch.x = record->lastTapPosition.x;
                    touch.y = record->lastTapPosition.y;
                    SendTouch(target, touch, MessageLeftUp, false, label);
                    // Without a target, the second finger sends nothing when it moves or lifts.
                    // The flag below turns the release of the first finger into a right release.
                    record->touchTargets[slot] = nullptr;
                    record->twoFingerClick = true;
                    SendTouch(target, touch, MessageRightDown, false, label);
                    record->lastTapTime = 0;
                    pointerWarpingAllowed = warping;
                    return 1;
                } else {
                    // Any other press is remembered as the possible first half of a double tap or
                    // two-finger click.
                    record->lastTapPointer = message.pointerId;
                    record->lastTapPosition = position;
                    record->lastTapTime = now;
                    SendTouch(target, touch, downType, single, label);
                }
            }
        } else if (code == NativeMessageCode::PointerUpdate) {
            label = "Touch move";
            // Moves go to the control that was pressed, even after the finger has left it.
            if (slot >= 0 && record->touchTargets[slot] != nullptr)
                SendTouch(record->touchTargets[slot], touch, MessagePointerMove, single, label);
        } else if (code == NativeMessageCode::PointerUp) {
            label = "Touch up";
            if (slot >= 0) {
                // Slot and target are cleared before the control is told, so the contact is gone
                // even if the handler throws or runs a message loop of its own.
                record->pointerIds[slot] = -1;
                GuiControl* target = record->touchTargets[slot];
                record->touchTargets[slot] = nullptr;
                if (target != nullptr)
                    SendTouch(target, touch, record->twoFingerClick ? MessageRightUp : upType, single, label);
            }
        } else if (slot >= 0) {
            // A lost capture frees the slot without sending the control a release.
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

// A key no control takes goes on to DefWindowProc. With keyboard input disabled the answer is 0
// straight away, without that default handling.
intptr_t YNativeWindowSystem::HandleKeyMessage(GuiControl* window, const NativeMessage& message, int32_t type,
                                               uint16_t character)
{
    if (!keyboardInputEnabled)
        return 0;
    const char* name = type == MessageKeyDown ? "KeyDown" : type == MessageKeyUp ? "KeyUp" : "Char";
    try {
        // Key messages also carry the pointer's position in the window, for the controls they are
        // routed through.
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
