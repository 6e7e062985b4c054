#pragma once
// YEdit: the text entry control. A single-line or multi-line editable text with a cursor, a
// selection, a maximum length, a character filter, an optional password character (single-line
// only), word wrapping with scroll bars, the clipboard keys and a blinking cursor bar.
// YPasswordEdit shows its characters as '#' and adds a "Show" switch.
//
//     auto* name = new YEdit(dialog, "name", text, EditKeyboardButton::None);
//     name->SetMaxLength(64);
//     name->OnChangeEvent.Connect(owner, &Owner::OnNameChanged);   // posted after a user's change
//     name->OnEnterEvent.Connect(owner, &Owner::OnNameEntered);    // Enter in a single-line edit
//
// Rules:
// - Positions count 16-bit units of the text. 0 <= cursor <= length at all times; anchor and
//   selection end are clamped after every replacement of the text (SetText, SetMaxLength, a
//   loaded state); SelectionEnd -1 means no selection, and then Anchor == Cursor.
// - A multi-line edit keeps a line table (LineSpan records in text order, laid out again in full
//   after every change and resize); after LayoutText on a text area of non-negative width it
//   holds at least one line. A single-line edit keeps no lines and scrolls by whole characters.
// - Typing and pasting honour the maximum length and the filter; Ctrl+Tab and Enter in a
//   multi-line edit insert their character without either test. A single-line paste turns
//   every character of code 32 or less into a space.
// - SetText compares the 16-bit units exactly: a change of case is a change.
// - While the password character is set the edit copies nothing (Ctrl+C and Cut do nothing),
//   and YPasswordEdit writes no "text" into the window state.
// - Painting stops at the first line below the text area.
//
// A right click opens the context menu (Copy, Paste, Cut, Clear, Select all); its commands run
// through OnContextMenuCommand. The keyboard button opens a keyboard window beside the edit: an
// on-screen keyboard around a copy of the edit, copied back into the edit when the window closes
// however it closes. The copy keeps nothing in the window's state file (the keyboard window's
// position and size are kept), so a password typed there is never stored and the next window
// shows the edit's text of that moment.
//
// Errors: clipboard failures are shown in the control core's error box with the clipboard's
// message, and leave text, cursor and selection as they were. Threads: GUI thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/YControl.h"

class CharacterFilter;
struct PopupChoiceArgs;
class YAlphaMask;
class YButton;
class YFont;
class YOnScreenKeyboard;
class YScrollBar;
class YTimer;

// One line of a multi-line edit: the index of its first character and its length (a line feed
// that ends the line is not counted).
struct LineSpan {
    int32_t start = 0;
    int32_t length = 0;
    constexpr bool operator==(const LineSpan&) const noexcept = default;
};

enum class EditKeyboardButton : bool { None = false, Shown = true };

class YEdit : public YControl {
public:
    // Bits of EditFlags.
    enum : uint8_t { WrapLines = 0x01, ReadOnly = 0x02, MultiLine = 0x04, CenterText = 0x08 };
    static constexpr int32_t Unlimited = 2147483647;
    static constexpr int32_t PasteLimit = 65536;
    static constexpr uint32_t BlinkPeriodMs = 200;
    // Whether a focused edit blinks its bar; off, the bar stays shown (pictures of windows, which
    // must not catch either phase of a timer that follows the wall clock). GUI thread only.
    static inline bool CursorBlinks = true;
    static constexpr int32_t CursorIBeam = 3;

    // The edit with its scroll bars (hidden) docked right and bottom, and when asked the keyboard
    // button "Key" docked right, showing the keyboard icon.
    YEdit(YControl* parent, const YString& id, const YString& text, EditKeyboardButton keyboard);
    ~YEdit() override;

    // ----- YControl operations --------------------------------------------------------------
    // The control's properties, then "wraplines", "readonly", "multiline", "centertext",
    // "maxlength", "text", "cursorpos", "showchar", "selectionstart", "selectionend", "filter".
    void LoadProperties(YElement& node) override;
    // Height: rows times the font's line height; the width stays as given.
    void GetContentSize(int32_t& width, int32_t& height) override;
    // 3 for a multi-line edit, 1 for a single-line one.
    int32_t GetResizableFlags() override;
    // The control core's update, then LayoutText.
    void UpdateVisualState() override;
    // Text, selection and cursor bar inside the text area.
    void Paint(YDrawer& drawer) override;
    void BuildHelpText(YElement& element) override;
    int32_t OnMessage(ControlMessage& message) override;
    // The I-beam everywhere.
    int32_t GetCursorAt(const YPoint& point, StyleCursor*& cursor) override;
    bool ShowsHover() override { return true; }
    bool SaveWindowState(YElement& node) override;
    // "text" replaces the text; cursor, anchor and selection end are clamped to it and the lines
    // laid out again; then the state-loaded event runs at once.
    void LoadWindowState(YElement& node) override;
    // The text area for the client rectangle (own coordinates, inclusive): the client area.
    virtual YRect GetTextRect();

    // ----- text, cursor and selection -------------------------------------------------------
    YString GetText() const { return *Text; }
    // Nothing for the same units; else the text is replaced, the cursor clamped (not moved to
    // the end), the lines laid out, the selection collapsed at the cursor. Posts nothing.
    void SetText(const YString& text);
    void SetReadOnly(bool on);
    // Cuts a longer text; cursor and selection are clamped to the cut text.
    void SetMaxLength(int32_t length);
    void SetCursorPos(int32_t position);
    // Stored as given; clamped where used.
    void SetSelection(int32_t anchor, int32_t end);
    // (first, last) inclusive; only meaningful while SelectionEnd >= 0.
    std::pair<int32_t, int32_t> GetSelectionRange() const;
    bool HasSelection() const { return SelectionEnd >= 0; }
    void SetFilter(const CharacterFilter& filter);
    void DeleteSelection();
    // Inserts at the cursor (replacing a selection) without the length and filter tests; posts
    // on-change.
    void InsertChar(char16_t c);
    // True when the selection reached the clipboard (or there was nothing to copy).
    bool Copy();
    void Paste();
    // The context menu's commands: 0 Copy, 1 Paste, 2 Cut, 3 Clear, 4 Select all.
    enum class MenuCommand : int32_t { Copy = 0, Paste = 1, Cut = 2, Clear = 3, SelectAll = 4 };
    void OnContextMenuCommand(MenuCommand command);
    // Whether the context menu's entry is present and enabled.
    bool IsMenuCommandPresent(MenuCommand command) const;
    bool IsMenuCommandEnabled(MenuCommand command) const;
    // Makes the target a copy of this edit's text and settings.
    void CopySettingsTo(YEdit& target);

    // ----- the keyboard window ------------------------------------------------------------
    // The keyboard button's click: a new keyboard window "Keyboard" (an open one is destroyed
    // first) around the edit "Edit", a copy of this one, with a "Close" button; placed below the
    // edit inside the work area and shown modeless with the copy focused.
    void OpenKeyboardWindow(ControlEventArgs& args);
    // The window closed: the copy goes back into this edit, then on-change and on-enter are
    // posted. The hidden window is destroyed by the next OpenKeyboardWindow or with the edit.
    void OnKeyboardWindowClosed(ControlEventArgs& args);
    YOnScreenKeyboard* GetKeyboardWindow() const { return keyboardWindow.get(); }
    YEdit* GetKeyboardEdit() const { return keyboardEdit; }

    // ----- layout, scrolling and hit test ---------------------------------------------------
    void LayoutText();
    void UpdateScrollBars();
    void ScrollToCursor();
    // The first line holding the cursor, the last line when none does, -1 without lines.
    int32_t GetCursorLine() const;
    // The character position under the point (own coordinates).
    int32_t PositionFromPoint(int32_t x, int32_t y);
    void OnCursorTimer();

    bool IsMultiLine() const { return (EditFlags & MultiLine) != 0; }
    bool IsReadOnly() const { return (EditFlags & ReadOnly) != 0; }
    bool WrapsLines() const { return (EditFlags & WrapLines) != 0; }
    bool IsCentered() const { return (EditFlags & CenterText) != 0; }
    const std::vector<LineSpan>& GetLines() const { return lines; }
    bool HasKeyboardButton() const { return KeyboardButton != nullptr; }

    int32_t Cursor = 0;
    int32_t HorizontalScroll = 0;
    int32_t FirstLine = 0;
    int32_t VisibleLines = 0;
    int32_t LongestLine = 0;
    int32_t BlinkPhase = 0;
    YString OwnText;
    YString* Text = &OwnText;
    int32_t Anchor = 0;
    int32_t SelectionEnd = -1;
    YScrollBar* VerticalBar = nullptr;    // "VScrollBar"
    YScrollBar* HorizontalBar = nullptr;  // "HScrollBar"
    int32_t MaxLength = Unlimited;
    const CharacterFilter* Filter = nullptr;
    char16_t PasswordChar = 0;
    int32_t Rows = 1;
    YButton* KeyboardButton = nullptr;  // "Key"; null when built without it
    YEvent<ControlEventArgs> OnEnterEvent;
    StyleColor TextColorIndex = StyleColor::Text;
    uint8_t EditFlags = WrapLines;

protected:
    // The text as shown: masked in a single-line edit with a password character.
    YString DisplayText() const;

private:
    class BlinkTimer;

    YFont* EditFont();
    int32_t LineHeight();
    int32_t Width(const YString& text, int32_t start, int32_t count);
    void Repaint();
    void PostChange();
    void CollapseSelection();
    void ClampPositions();
    void CommonTail();
    void Extend(bool shift);
    void StartBlink();
    void StopBlink();
    void MoveVertically(int32_t lines);
    void SelectWordAt(int32_t position);
    void OnScrollBarChange(ControlEventArgs& args);
    // The popup menu "Menu" at the mouse: Copy, Paste, Cut, Clear and Select all, as present
    // and enabled for the edit's state.
    void OpenContextMenu();
    void OnMenuChoice(PopupChoiceArgs& args);
    int32_t OnKeyDown(ControlMessage& message);
    int32_t OnEditingKey(ControlMessage& message);
    int32_t OnCursorKey(ControlMessage& message);
    int32_t OnShortcutKey(ControlMessage& message);
    int32_t OnKeyUp(ControlMessage& message);
    int32_t OnCharacter(ControlMessage& message);
    void PaintMultiLine(YDrawer& drawer, YFont& font, YColor color, const YRect& area);
    void PaintSingleLine(YDrawer& drawer, YFont& font, YColor color, const YRect& area);
    int32_t FirstShownCharacter(YFont& font, const YString& shown, const YRect& area);

    std::vector<LineSpan> lines;
    std::unique_ptr<BlinkTimer> timer;
    std::unique_ptr<YAlphaMask> keyboardIcon;
    std::unique_ptr<YOnScreenKeyboard> keyboardWindow;
    YEdit* keyboardEdit = nullptr;
};

// A single-line edit showing '#' for each character, with a "Show" switch that reveals them.
class YPasswordEdit : public YEdit {
public:
    YPasswordEdit(YControl* parent, const YString& id, const YString& text, EditKeyboardButton keyboard);
    // The control core's state only: a saved state never holds the password.
    bool SaveWindowState(YElement& node) override;
    void OnShowToggled(ControlEventArgs& args);

    YButton* ShowButton = nullptr;
    bool Revealed = false;
};
