// YEdit's text and its editing: construction, the cursor and the selection, insertion and deletion,
// the clipboard and the context menu's commands, and the password edit. The properties, the painting
// and the input have files of their own.

#include "controls/standard/YEdit.h"

#include <algorithm>

#include "controls/ControlDialogs.h"
#include "controls/ControlFlags.h"
#include "controls/layouts/LineLayouts.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/lists/PopupList.h"
#include "controls/standard/KeyboardIcons.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YEditInternals.h"
#include "controls/standard/YOnScreenKeyboard.h"
#include "controls/standard/YScrollBar.h"
#include "core/CharFold.h"
#include "core/YException.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/fonts/FontFace.h"
#include "graphics/fonts/YFont.h"
#include "gui/YClipboard.h"
#include "text/YElement.h"

using editinternals::IsBlank;

// Filter is borrowed and starts at the accept-all filter, so Paste can dereference it without a
// null test.
YEdit::YEdit(YControl* parent, const YString& id, const YString& text, EditKeyboardButton keyboard)
    : YControl(parent, id), OwnText(text), Filter(&CharacterFilter::AcceptAll())
{
    SetControlType(ControlKind::Edit);
    SetFlag(ControlFlag::ShowsHoverState, true);
    // The text is the user's own: shown as typed, never in the style's upper case.
    SetFlag(ControlFlag::UpperCaseText, false);
    SetLayoutRatio(LayoutAxis::Y, 0);
    VerticalBar = new YScrollBar(this, YString("VScrollBar"), ScrollOrientation::Vertical, 0, 100, 0, 10);
    HorizontalBar = new YScrollBar(this, YString("HScrollBar"), ScrollOrientation::Horizontal, 0, 100, 0, 10);
    // Both bars start hidden, stay out of the tab order and report to the same handler.
    for (YScrollBar* bar : {VerticalBar, HorizontalBar}) {
        bar->SetFlag(ControlFlag::tabstop, false);
        bar->SetVisible(false);
        bar->OnChangeEvent.Connect(this, &YEdit::OnScrollBarChange);
    }
    (new YSideLayout(this, SideRight))->AddControl(VerticalBar);
    (new YSideLayout(this, SideBottom))->AddControl(HorizontalBar);
    if (keyboard == EditKeyboardButton::Shown) {
        // The mask lives in a member, not in a local, because the painter is handed its bare
        // address.
        keyboardIcon = std::make_unique<YAlphaMask>();
        LoadKeyboardIcon(*keyboardIcon, KeyboardIcon::Keyboard);
        YTextPainterPtr face;
        face.Edit().SetMask(keyboardIcon.get());
        KeyboardButton = new YButton(this, YString("Key"), face);
        KeyboardButton->SetControlType(ControlKind::NoBackground);
        KeyboardButton->SetFlag(ControlFlag::tabstop, false);
        KeyboardButton->ClickEvent.Connect(this, &YEdit::OpenKeyboardWindow);
        (new YSideLayout(this, SideRight))->AddControl(KeyboardButton);
    }
}

YEdit::~YEdit()
{
    // keyboardEdit points at the copy inside the keyboard window, so it is cleared before that
    // window goes. Resetting the window here, in the destructor's body, ends it while this edit's
    // members still exist.
    keyboardEdit = nullptr;
    keyboardWindow.reset();
}

// ----- small helpers ---------------------------------------------------------------------------

YFont* YEdit::EditFont()
{
    // A font without a face counts as no font, so callers need a single null test before using the
    // face.
    YFont* font = GetFont();
    return font != nullptr && font->face != nullptr ? font : nullptr;
}

int32_t YEdit::LineHeight()
{
    YFont* font = EditFont();
    // Never below 1, even without a font or with a face that reports a height of zero.
    return font != nullptr ? std::max(font->face->lineHeight, 1) : 1;
}

int32_t YEdit::Width(const YString& text, int32_t start, int32_t count)
{
    YFont* font = EditFont();
    if (font == nullptr || count <= 0)
        return 0;
    return font->GetTextWidth(text.Mid(start, count));
}

YString YEdit::DisplayText() const
{
    // The mask has one character per unit of the text, "abc" becoming "###", so cursor and
    // selection positions fit the shown text unchanged. A multi-line edit ignores the password
    // character.
    if (PasswordChar == 0 || IsMultiLine())
        return *Text;
    YString shown;
    shown.AppendRepeated(PasswordChar, Text->Length());
    return shown;
}

void YEdit::Repaint()
{
    Invalidate();
}

void YEdit::PostChange()
{
    // The event is posted to the dispatcher, not run here, so handlers run after the editing
    // method has finished its changes.
    ControlEventArgs args;
    args.sender = this;
    OnChangeEvent.Post(&GetGlobalEventDispatcher(), args);
}

void YEdit::CollapseSelection()
{
    // Without a selection nothing visible changes, so no repaint is asked for. The two assignments
    // restore the rule that without a selection the anchor equals the cursor.
    if (SelectionEnd >= 0)
        Repaint();
    SelectionEnd = -1;
    Anchor = Cursor;
}

void YEdit::ClampPositions()
{
    const int32_t length = Text->Length();
    // The cursor is clamped first because the anchor falls back to it below. If "abcdef" with
    // cursor 5, anchor 4 and end 6 shrinks to "ab", all three become 2. The anchor then has
    // nothing after it, so the selection is dropped: end -1, anchor 2. Unlimited is kept, as it
    // means up to the end for a text of whatever length.
    Cursor = std::clamp(Cursor, 0, length);
    Anchor = std::clamp(Anchor, 0, length);
    if (SelectionEnd > length && SelectionEnd != Unlimited)
        SelectionEnd = length;
    if (SelectionEnd >= 0 && (length == 0 || Anchor >= length)) {
        SelectionEnd = -1;
        Anchor = Cursor;
    }
}

void YEdit::CommonTail()
{
    // The lines are laid out before scrolling, since the cursor's line is looked up in the line
    // table, which is out of date after a change.
    CollapseSelection();
    LayoutText();
    ScrollToCursor();
    Repaint();
    PostChange();
}

// ----- text, cursor and selection ----------------------------------------------------------------

void YEdit::SetText(const YString& text)
{
    // Returning here leaves the selection alone too. Otherwise the cursor is cut to the new length
    // and the selection collapses there, so cursor 9 with a new text of 2 units ends as cursor 2,
    // anchor 2 and end -1. Nothing is posted, so a caller acting for the user posts on-change
    // itself.
    if (*Text == text)
        return;
    *Text = text;
    SetCursorPos(Cursor);
    ClampPositions();
    LayoutText();
    CollapseSelection();
    Repaint();
}

void YEdit::SetReadOnly(bool on)
{
    // The bit operations yield int, hence the casts back to the flags' type.
    EditFlags = on ? uint8_t(EditFlags | ReadOnly) : uint8_t(EditFlags & ~ReadOnly);
    if (KeyboardButton != nullptr)
        KeyboardButton->SetVisible(!on);
}

void YEdit::SetMaxLength(int32_t length)
{
    if (length == MaxLength)
        return;
    MaxLength = length;
    // A negative limit empties the text but is stored as given; Paste then inserts nothing,
    // because even an empty text is not shorter than the limit.
    if (Text->Length() > std::max(length, 0)) {
        *Text = Text->Left(std::max(length, 0));
        ClampPositions();
        LayoutText();
    }
    Repaint();
}

void YEdit::SetCursorPos(int32_t position)
{
    // Only the cursor moves. Anchor and selection end stay, so a caller that wants the selection
    // to follow has to set it, as SetText does with CollapseSelection.
    const int32_t clamped = std::clamp(position, 0, Text->Length());
    if (clamped == Cursor)
        return;
    Cursor = clamped;
    Repaint();
}

void YEdit::SetSelection(int32_t anchor, int32_t end)
{
    if (anchor == Anchor && end == SelectionEnd)
        return;
    // Values beyond the text are allowed, as Unlimited is a legal end; GetSelectionRange limits
    // them when they are read.
    Anchor = anchor;
    SelectionEnd = end;
    Repaint();
}

// Turns the two boundaries, in either order, into inclusive indices. In "hello", anchor 1 and end
// 3 give 1 and 2, the characters "el", and so do anchor 3 and end 1. An end of Unlimited with
// anchor 0 gives 0 and 4. An empty text gives -1 for both, and equal boundaries can give a last
// below the first, so callers test for both before using the range.
std::pair<int32_t, int32_t> YEdit::GetSelectionRange() const
{
    const int32_t length = Text->Length();
    const int32_t first = std::min(std::min(Anchor, SelectionEnd), length - 1);
    const int32_t last = std::min(std::max(Anchor, SelectionEnd), length) - 1;
    return {first, last};
}

void YEdit::SetFilter(const CharacterFilter& filter)
{
    // The edit compares and keeps the address, so the filter must outlive its use here. Text
    // already present is not filtered again.
    if (Filter == &filter)
        return;
    Filter = &filter;
    Refresh();
}

void YEdit::DeleteSelection()
{
    if (SelectionEnd < 0)
        return;
    // Read before the text changes, since the range depends on its length. Deleting from 1 to 3 in
    // "hello" leaves "hlo" with the cursor at 1.
    const auto [first, last] = GetSelectionRange();
    if (first >= 0 && last >= first)
        Text->Remove(first, last - first + 1);
    // first is -1 when everything is selected in an empty text; the clamp turns that into 0.
    Cursor = std::clamp(first, 0, Text->Length());
    Repaint();
    // Posts no on-change; that is left to the callers, so replacing a selection by a typed
    // character is reported as one change.
    SelectionEnd = -1;
    Anchor = Cursor;
    LayoutText();
}

void YEdit::InsertChar(char16_t c)
{
    // Has to come first, because it moves the cursor to the place where the character goes.
    DeleteSelection();
    Text->InsertChar(Cursor, c);
    ++Cursor;
    Anchor = Cursor;
    LayoutText();
    ScrollToCursor();
    Repaint();
    PostChange();
}

bool YEdit::Copy()
{
    // A masked password never reaches the clipboard, where every client of the display reads it.
    if (SelectionEnd < 0 || PasswordChar != 0)
        return true;
    const auto [first, last] = GetSelectionRange();
    // Equal boundaries select nothing, which counts as success.
    if (first < 0 || last < first)
        return true;
    try {
        YClipboard::SetText(Text->Mid(first, last - first + 1));
        return true;
    } catch (const YException& error) {
        ShowErrorBox(this, error.message, YString());
        // False makes Cut keep the selection, so a failed copy loses no text.
        return false;
    }
}

void YEdit::Paste()
{
    YString pasted;
    try {
        // The clipboard is read before anything is changed, so a failure leaves text and selection
        // as they were.
        pasted = YClipboard::GetText();
    } catch (const YException& error) {
        ShowErrorBox(this, error.message, YString());
        return;
    }
    // Limits the work of the loops over the characters below, whatever the size of the clipboard's
    // text.
    pasted = pasted.Left(PasteLimit);
    DeleteSelection();
    // Tested after the deletion, so the replaced characters make room for the new ones.
    if (Text->Length() >= MaxLength)
        return;
    if (!IsMultiLine()) {
        YString spaced;
        // Runs before the filter, which therefore sees a tab or line feed as a space: "a", tab,
        // "b" becomes "a b".
        for (int32_t i = 0; i < pasted.Length(); ++i)
            spaced.AppendChar(IsBlank(pasted[i]) ? u' ' : pasted[i]);
        pasted = spaced;
    }
    // Filtering comes before the cut so that refused characters use up no room. With a digits-only
    // filter and room for 3, "1a2b3" gives "123"; cutting first would leave only "12".
    pasted.KeepAcceptedCharacters(*Filter);
    // With a limit of 5 and "ell" selected in "hello", the deletion leaves "ho" and room for 3.
    // Pasting "abcd" then gives "habco" with the cursor at 4.
    pasted = pasted.Left(MaxLength - Text->Length());
    Text->Insert(Cursor, pasted);
    Cursor += pasted.Length();
    Anchor = Cursor;
    LayoutText();
    ScrollToCursor();
    Repaint();
    PostChange();
}

bool YEdit::IsMenuCommandPresent(MenuCommand command) const
{
    // Copy and Select all leave the text alone, so a read-only edit keeps them; the commands that
    // change the text drop out.
    return command == MenuCommand::Copy || command == MenuCommand::SelectAll || !IsReadOnly();
}

bool YEdit::IsMenuCommandEnabled(MenuCommand command) const
{
    switch (command) {
    case MenuCommand::Copy:
    case MenuCommand::Cut: return SelectionEnd >= 0 && PasswordChar == 0;
    case MenuCommand::Clear: return !Text->IsEmpty();
    case MenuCommand::Paste:
    // Paste is enabled without asking the clipboard; a failure to read it is reported when the
    // command runs.
    case MenuCommand::SelectAll: return true;
    }
    return false;
}

void YEdit::OnContextMenuCommand(MenuCommand command)
{
    switch (command) {
    case MenuCommand::Copy: Copy(); return;
    case MenuCommand::Paste: Paste(); return;
    case MenuCommand::Cut: {
        // The selection goes only once it is safe on the clipboard.
        if (PasswordChar != 0 || !Copy())
            return;
        // Copy also returns true when there was nothing to copy, so the selection is tested again
        // here.
        if (SelectionEnd >= 0)
            DeleteSelection();
        CollapseSelection();
        Repaint();
        PostChange();
        return;
    }
    case MenuCommand::Clear:
        // SetText posts nothing and returns early if the text is already empty, so the steps below
        // do not rely on it.
        SetText(YString());
        CollapseSelection();
        Repaint();
        PostChange();
        return;
    case MenuCommand::SelectAll:
        // Unlimited avoids storing the length, and the cursor stays where it is.
        if (Anchor != 0 || SelectionEnd != Unlimited) {
            Anchor = 0;
            SelectionEnd = Unlimited;
            Repaint();
        }
        return;
    }
}

void YEdit::OpenContextMenu()
{
    if (GetGuiModule() == nullptr)
        return;
    struct Entry {
        const char* text;
        StdIcon icon;
        MenuCommand command;
    };
    static const Entry entries[] = {{"Copy", StdIcon::ClipboardCopy, MenuCommand::Copy},
                                    {"Paste", StdIcon::ClipboardPaste, MenuCommand::Paste},
                                    {"Cut", StdIcon::Delete, MenuCommand::Cut},
                                    {"Clear", StdIcon::Eraser, MenuCommand::Clear},
                                    {"Select all", StdIcon::Selector, MenuCommand::SelectAll}};
    auto* menu = new PopupMenu(this, YString("Menu"));
    MakeCurrentPopup(*menu);
    for (const Entry& entry : entries) {
        if (!IsMenuCommandPresent(entry.command))
            continue;
        // The command's number travels as the item's value and is turned back into a command by
        // OnMenuChoice.
        auto* item =
            new PopupListItem(YString::FromLatin1(entry.text), entry.icon, int64_t(entry.command), TextWeight::Normal);
        item->SetEnabled(IsMenuCommandEnabled(entry.command));
        menu->AddItem(item);
    }
    menu->choiceEvent.Connect(this, &YEdit::OnMenuChoice);
    menu->Open();
    menu->ShowWindow();
}

void YEdit::OnMenuChoice(PopupChoiceArgs& args)
{
    // Values outside 0 to 4 are ignored before the cast. The test relies on Copy being the lowest
    // and SelectAll the highest command, so a new one has to keep to that range or widen it.
    if (args.value >= int64_t(MenuCommand::Copy) && args.value <= int64_t(MenuCommand::SelectAll))
        OnContextMenuCommand(MenuCommand(args.value));
}

void YEdit::CopySettingsTo(YEdit& target)
{
    // Has to precede the positions below, because SetText clamps the target's cursor and collapses
    // its selection.
    target.SetText(*Text);
    target.SetFont(GetOwnFont());
    target.SetMinClientSize(GetMinClientSize());
    target.Cursor = Cursor;
    target.Anchor = Anchor;
    target.SelectionEnd = SelectionEnd;
    target.MaxLength = MaxLength;
    target.Filter = Filter;
    target.PasswordChar = PasswordChar;
    target.Rows = Rows;
    // ReadOnly is left out, so the target keeps its own. A read-only, wrapping target (0x03) given
    // the settings of a multi-line edit without wrapping (0x04) ends as 0x06.
    const uint8_t copied = MultiLine | WrapLines | CenterText;
    // Compared before the flags are overwritten, as the difference would be lost afterwards.
    const bool wrapChanged = ((target.EditFlags ^ EditFlags) & WrapLines) != 0;
    target.EditFlags = uint8_t((target.EditFlags & ~copied) | (EditFlags & copied));
    target.ClampPositions();
    if (wrapChanged && target.IsLive()) {
        target.LayoutText();
        target.Repaint();
    }
}

// ----- the password edit ---------------------------------------------------------------------------

YPasswordEdit::YPasswordEdit(YControl* parent, const YString& id, const YString& text, EditKeyboardButton keyboard)
    : YEdit(parent, id, text, keyboard)
{
    PasswordChar = u'#';
    // The button receives the address of Revealed, which OnShowToggled reads but does not set.
    ShowButton = new YButton(this, YString("Show"), MakeTextPainter("Show", TextLayout::SingleLineVCenter), &Revealed);
    ShowButton->SetFlag(ControlFlag::tabstop, false);
    ShowButton->SetFlag(ControlFlag::UpperCaseText, false);
    ShowButton->ClickEvent.Connect(this, &YPasswordEdit::OnShowToggled);
    (new YSideLayout(this, SideRight))->AddControl(ShowButton);
}

bool YPasswordEdit::SaveWindowState(YElement& node)
{
    // Calls YControl's version directly, passing over YEdit's, so that nothing YEdit would add
    // gets into the state.
    return YControl::SaveWindowState(node);
}

void YPasswordEdit::OnShowToggled(ControlEventArgs&)
{
    // Copy and Cut test the same field, so revealing the text also enables them, and hiding it
    // disables them again.
    PasswordChar = Revealed ? 0 : u'#';
    Invalidate();
}
