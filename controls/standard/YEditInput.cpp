// YEdit's input: the on-screen keyboard window, and the keys, characters and mouse that move the
// cursor, select and edit the text.

#include "controls/standard/YEdit.h"

#include <algorithm>

#include "controls/ControlFlags.h"
#include "controls/YLayout.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YEditInternals.h"
#include "controls/standard/YOnScreenKeyboard.h"
#include "controls/standard/YScrollBar.h"
#include "core/CharFold.h"
#include "graphics/fonts/YFont.h"
#include "gui/VirtualKeys.h"

using namespace keystate;
using editinternals::IsBlank;
using editinternals::LineFeed;

namespace {

// Masks out the state bits other than Ctrl, Alt and Shift before comparing, so those other bits do
// not matter, while Ctrl+Shift+C or Ctrl+Alt+V does not count as a shortcut.
bool CtrlAlone(uint8_t keyState)
{
    return (keyState & (Ctrl | Alt | Shift)) == Ctrl;
}

// Tests the folded character, so a letter that FoldCharacter maps to A-Z or a-z counts as part of
// a word. Digits count too; blanks, punctuation and the underscore end a word for SelectWordAt.
bool IsWordCharacter(char16_t c)
{
    const char16_t f = FoldCharacter(c);
    return (f >= 'A' && f <= 'Z') || (f >= 'a' && f <= 'z') || (f >= '0' && f <= '9');
}

}  // namespace

// ----- the keyboard window --------------------------------------------------------------------

void YEdit::OpenKeyboardWindow(ControlEventArgs&)
{
    // keyboardEdit points into the window that keyboardWindow owns, so it is cleared before that
    // window is destroyed. While it is null, OnKeyboardWindowClosed ignores close events.
    keyboardEdit = nullptr;
    YControl* root = GuiRootOf(this);
    if (root == nullptr)
        return;
    keyboardWindow.reset();
    auto keyboard = std::make_unique<YOnScreenKeyboard>(root, YString("Keyboard"), Filter, IsMultiLine());
    keyboard->SetControlType(ControlKind::Window);

    // The window edits a copy, and this edit keeps its own text until the window closes. The copy
    // gets no keyboard button of its own, so it cannot open a further keyboard window.
    auto* copy = new YEdit(keyboard.get(), YString("Edit"), *Text, EditKeyboardButton::None);
    copy->SetFont(StyleFont::Large1);
    CopySettingsTo(*copy);
    copy->SetLayoutRatio(LayoutAxis::Y, IsMultiLine() ? 100 : 0);
    // The copy may hold a password, and the next window must show the edit's text of then, not
    // one kept from an earlier window: it writes and reads no state.
    copy->SetFlag(ControlFlag::enablesavestate, false);
    keyboard->TextLayout->AddControl(copy);
    keyboard->Target = copy;

    auto* close = new YButton(keyboard.get(), YString("Close"), DialogButtonKind::Close);
    // Takes the button out of the tab order, so the Tab key does not lead from the copy to it.
    close->SetFlag(ControlFlag::tabstop, false);
    keyboard->ButtonLayout->AddControl(close);

    keyboard->InitWindow(this, YString("Keyboard"));
    keyboard->PlaceNextTo(this, true);
    keyboard->ClosedEvent.Connect(this, &YEdit::OnKeyboardWindowClosed);
    // The members are set only after the window is fully built, and before it is shown, so that
    // its closed event finds both the matching sender and the copy to read from.
    keyboardWindow = std::move(keyboard);
    keyboardEdit = copy;
    copy->SetFocus();
    keyboardWindow->ShowModeless();
}

// Takes the result over from the copy and then reports it the way the Enter key does in a
// single-line edit. A second close event of the same window does nothing, because keyboardEdit is
// null after the first.
void YEdit::OnKeyboardWindowClosed(ControlEventArgs& args)
{
    // A close posted by a window that another one has replaced since is not this window's.
    if (keyboardWindow == nullptr || args.sender != keyboardWindow.get() || keyboardEdit == nullptr)
        return;
    // The same call that filled the copy in OpenKeyboardWindow, now in the other direction. The
    // line spans still describe the old text until LayoutText has run, and ScrollToCursor searches
    // those spans, so the order matters.
    keyboardEdit->CopySettingsTo(*this);
    LayoutText();
    ScrollToCursor();
    Repaint();
    PostChange();
    ControlEventArgs enter;
    enter.sender = this;
    OnEnterEvent.Post(&GetGlobalEventDispatcher(), enter);
    // The window stays, hidden, until the next one or the edit's end: this handler runs inside
    // the delivery of the window's own closed event, which must outlive it.
    keyboardEdit = nullptr;
}

// ----- input ---------------------------------------------------------------------------------------

void YEdit::Extend(bool shift)
{
    // Callers move the cursor first and then call this. With Shift the moving end of the selection
    // follows the cursor while Anchor stays; without it the selection is dropped. A negative
    // SelectionEnd means that there is no selection.
    if (shift) {
        if (SelectionEnd != Cursor) {
            SelectionEnd = Cursor;
            Repaint();
        }
    } else {
        CollapseSelection();
    }
    ScrollToCursor();
}

// Moves the cursor by delta lines and keeps its horizontal place in pixels, not in characters,
// since with a proportional font equal character counts do not line up.
void YEdit::MoveVertically(int32_t delta)
{
    const int32_t c = GetCursorLine();
    if (c < 0)
        return;
    const int32_t target = std::clamp(c + delta, 0, int32_t(lines.size()) - 1);
    if (target == c)
        return;
    const LineSpan from = lines[size_t(c)];
    const LineSpan to = lines[size_t(target)];
    const int32_t x = Width(*Text, from.start, Cursor - from.start);
    YFont* font = EditFont();
    const int32_t fit = font != nullptr ? font->GetFittingLength(Text->Mid(to.start, to.length), x) : 0;
    // The fitting length is counted from the start of the target line, and the clamp keeps the
    // cursor on that line when it is shorter than the one it came from. Without a font the cursor
    // goes to the line's start.
    SetCursorPos(to.start + std::clamp(fit, 0, to.length));
}

// Grows a range from the given position in both directions over word characters. In "ab cd"
// position 4 gives Anchor 3 and SelectionEnd 5, so SelectionEnd lies one past the last selected
// character. Between two non-word characters both ends stay at the cursor.
void YEdit::SelectWordAt(int32_t position)
{
    const YString& text = *Text;
    SetCursorPos(position);
    // Reads Cursor back instead of using position, so that the loops start from the place
    // SetCursorPos really chose.
    int32_t anchor = Cursor;
    int32_t end = Cursor;
    while (anchor > 0 && IsWordCharacter(text[anchor - 1]))
        --anchor;
    while (end < text.Length() && IsWordCharacter(text[end]))
        ++end;
    Anchor = anchor;
    SelectionEnd = end;
    ScrollToCursor();
    Repaint();
}

// Sorts the keys into three groups with a handler each. A return of 1 means that the key is taken;
// other keys go to YControl. An editable control also takes the keys it has no use for here, while
// a read-only one passes them on.
int32_t YEdit::OnKeyDown(ControlMessage& message)
{
    switch (message.key) {
    case vk::Backspace:
    case vk::Delete:
    case vk::Tab:
    case vk::Enter: return OnEditingKey(message);
    case vk::Escape: return YControl::OnMessage(message);
    case vk::Left:
    case vk::Right:
    case vk::Home:
    case vk::End:
    case vk::Up:
    case vk::Down:
    case vk::PageUp:
    case vk::PageDown: return OnCursorKey(message);
    case vk::A:
    case vk::C:
    case vk::V: return OnShortcutKey(message);
    default: return IsReadOnly() ? YControl::OnMessage(message) : 1;
    }
}

// Backspace, Delete, Ctrl+Tab and Enter: the keys that change the text or report its entry.
int32_t YEdit::OnEditingKey(ControlMessage& message)
{
    const bool ctrl = (message.keyState & Ctrl) != 0;
    const int32_t length = Text->Length();
    const bool readOnly = IsReadOnly();
    switch (message.key) {
    case vk::Backspace:
        if (readOnly)
            return YControl::OnMessage(message);
        // A selection takes precedence over the single character: Backspace then removes the
        // selected text and nothing before it.
        if (SelectionEnd >= 0) {
            DeleteSelection();
        } else if (Cursor > 0) {
            // Removes the character before the cursor and steps back with it. Delete below removes
            // the character at the cursor, which therefore stays where it is.
            Text->Remove(Cursor - 1, 1);
            --Cursor;
        }
        CommonTail();
        return 1;
    case vk::Delete:
        if (readOnly)
            return YControl::OnMessage(message);
        if (SelectionEnd >= 0)
            DeleteSelection();
        else if (Cursor < length)
            Text->Remove(Cursor, 1);
        CommonTail();
        return 1;
    case vk::Tab:
        if (ctrl && !readOnly) {
            // Tab and line feed are inserted from here because OnCharacter accepts only characters
            // from 32 up. Tab without Ctrl goes to YControl.
            InsertChar(u'\t');
            return 1;
        }
        return YControl::OnMessage(message);
    case vk::Enter:
        if (readOnly)
            return YControl::OnMessage(message);
        if (IsMultiLine()) {
            InsertChar(LineFeed);
            return 1;
        } else {
            ControlEventArgs args;
            args.sender = this;
            OnEnterEvent.Post(&GetGlobalEventDispatcher(), args);
            // The event is posted in either case, but the key counts as taken only if someone
            // listens. Otherwise YControl also gets the Enter key.
            return OnEnterEvent.GetHandlerCount() > 0 ? 1 : YControl::OnMessage(message);
        }
    default: return YControl::OnMessage(message);
    }
}

// The arrows, Home, End and the page keys: they move the cursor, and with Shift extend the selection.
int32_t YEdit::OnCursorKey(ControlMessage& message)
{
    const int32_t key = message.key;
    const bool shift = (message.keyState & Shift) != 0;
    const bool ctrl = (message.keyState & Ctrl) != 0;
    const int32_t length = Text->Length();
    switch (key) {
    case vk::Left: {
        int32_t target = std::max(Cursor - 1, 0);
        if (ctrl) {
            target = 0;
            // Starts two before the cursor to skip the blank directly in front of it, so repeated
            // presses move on. In "ab cd" the cursor goes from 5 to 3, the start of "cd", and from
            // 3 to 0.
            for (int32_t i = Cursor - 2; i >= 0; --i)
                if (IsBlank((*Text)[i])) {
                    target = i + 1;
                    break;
                }
        }
        // Without Shift a selection collapses to its lower edge, whatever target was found above.
        // Both ends are compared because a selection made backwards has SelectionEnd before
        // Anchor.
        if (!shift && SelectionEnd >= 0)
            target = std::min(Anchor, SelectionEnd);
        SetCursorPos(target);
        Extend(shift);
        return 1;
    }
    case vk::Right: {
        int32_t target = std::min(Cursor + 1, length);
        if (ctrl) {
            target = length;
            // Stops at the blank after a word, not at the start of the next one: in "ab cd" the
            // cursor goes from 0 to 2 and then to 5. Starting one past the cursor lets it leave a
            // blank it stands on.
            for (int32_t i = Cursor + 1; i < length; ++i)
                if (IsBlank((*Text)[i])) {
                    target = i;
                    break;
                }
        }
        if (!shift && SelectionEnd >= 0)
            target = std::min(std::max(Anchor, SelectionEnd), length);
        SetCursorPos(target);
        Extend(shift);
        return 1;
    }
    case vk::Home:
    case vk::End: {
        if (!IsMultiLine()) {
            SetCursorPos(key == vk::Home ? 0 : length);
        } else {
            const int32_t c = GetCursorLine();
            // In a multi-line edit both keys stay within the laid-out line. Its length leaves out
            // the line feed, so End stops in front of it.
            if (c >= 0)
                SetCursorPos(lines[size_t(c)].start + (key == vk::Home ? 0 : lines[size_t(c)].length));
        }
        Extend(shift);
        return 1;
    }
    case vk::Up:
    case vk::Down:
    case vk::PageUp:
    case vk::PageDown: {
        if (!IsMultiLine())
            return YControl::OnMessage(message);
        // VisibleLines is 0 when the text area is lower than one line; a page key then still moves
        // by one line.
        const int32_t step = (key == vk::PageUp || key == vk::PageDown) ? std::max(VisibleLines, 1) : 1;
        MoveVertically(key == vk::Up || key == vk::PageUp ? -step : step);
        Extend(shift);
        return 1;
    }
    default: return YControl::OnMessage(message);
    }
}

// Ctrl+A, Ctrl+C and Ctrl+V; the letters without Ctrl alone are taken and do nothing here.
int32_t YEdit::OnShortcutKey(ControlMessage& message)
{
    const int32_t key = message.key;
    const int32_t length = Text->Length();
    const bool readOnly = IsReadOnly();
    if (!CtrlAlone(message.keyState))
        return 1;
    if (key == vk::A) {
        // Anchor sits at the start and the cursor at the end, so a following Shift+Left shortens
        // the selection from its end.
        Anchor = 0;
        SetCursorPos(length);
        SelectionEnd = Cursor;
        Repaint();
    } else if (key == vk::C) {
        Copy();
    } else if (!readOnly) {
        Paste();
    }
    return 1;
}

// Mirrors OnKeyDown for Enter, Up and Down, so that YControl does not see the release of a key
// whose press was taken here. F1 opens the help on release.
int32_t YEdit::OnKeyUp(ControlMessage& message)
{
    if (IsReadOnly())
        return YControl::OnMessage(message);
    switch (message.key) {
    case vk::Enter: return IsMultiLine() || OnEnterEvent.GetHandlerCount() > 0 ? 1 : YControl::OnMessage(message);
    case vk::Up:
    case vk::Down: return IsMultiLine() ? 1 : YControl::OnMessage(message);
    case vk::Escape: return YControl::OnMessage(message);
    case vk::F1: ShowHelpPopup(this, true); return 1;
    default: return 1;
    }
}

// Refused characters are taken as well: the return is 1 whether or not the text changed.
// Characters below 32 are dropped, since Backspace, Tab and Enter already arrive as keys.
int32_t YEdit::OnCharacter(ControlMessage& message)
{
    if (IsReadOnly())
        return 1;
    const char16_t c = char16_t(message.character);
    if (c >= 32 && Text->Length() < MaxLength && Filter->Accepts(c))
        InsertChar(c);
    return 1;
}

int32_t YEdit::OnMessage(ControlMessage& message)
{
    // The hit test works in the edit's own coordinates, so the window origin is subtracted from
    // the mouse position first.
    const YPoint local{message.x - GetWindowOrigin().x, message.y - GetWindowOrigin().y};
    switch (message.type) {
    case MessageKeyDown: return OnKeyDown(message);
    case MessageKeyUp: return OnKeyUp(message);
    case MessageCharacter: return OnCharacter(message);
    case MessageLeftDown:
        // Restarting the blink shows the bar at once at the clicked place instead of leaving it in
        // a hidden phase.
        StartBlink();
        SetCursorPos(PositionFromPoint(local.x, local.y));
        Extend((message.keyState & Shift) != 0);
        return 1;
    case MessagePointerMove:
        // Only a move with the left button held is a drag. It extends the selection as Shift
        // would, and Extend also scrolls, so a drag can reach text outside the visible part.
        if (!TestFlag(ControlFlag::LeftPressed))
            return YControl::OnMessage(message);
        SetCursorPos(PositionFromPoint(local.x, local.y));
        Extend(true);
        return 1;
    case MessageLeftDoubleClick: SelectWordAt(PositionFromPoint(local.x, local.y)); return 1;
    case MessageRightDown: return 1;
    case MessageRightUp: OpenContextMenu(); return 1;
    case MessageWheel:
        // The plain wheel is handed to the vertical bar, which scrolls the lines. With a modifier,
        // or in a single-line edit that has no visible bar, YControl gets the message.
        if ((message.keyState & (Ctrl | Alt | Shift)) != 0 || !IsMultiLine())
            return YControl::OnMessage(message);
        return VerticalBar->OnMessage(message);
    case MessageFocusGained: StartBlink(); return YControl::OnMessage(message);
    case MessageFocusLost: StopBlink(); return YControl::OnMessage(message);
    default: return YControl::OnMessage(message);
    }
}
