#include "controls/standard/YEdit.h"

#include <algorithm>

#include "controls/ControlDialogs.h"
#include "controls/ControlFlags.h"
#include "controls/layouts/LineLayouts.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/lists/PopupList.h"
#include "controls/standard/KeyboardIcons.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YOnScreenKeyboard.h"
#include "controls/standard/YScrollBar.h"
#include "controls/standard/YTimer.h"
#include "core/CharFold.h"
#include "core/YException.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/fonts/FontFace.h"
#include "graphics/fonts/YFont.h"
#include "gui/VirtualKeys.h"
#include "gui/WindowSystem.h"
#include "gui/YClipboard.h"
#include "text/YElement.h"
#include "text/YVariant.h"

using namespace keystate;

namespace {

constexpr char16_t LineFeed = 10;
constexpr YColor InvertColor = 0xFFFFFFFFu;

bool CtrlAlone(uint8_t keyState)
{
    return (keyState & (Ctrl | Alt | Shift)) == Ctrl;
}

bool IsWordCharacter(char16_t c)
{
    const char16_t f = FoldCharacter(c);
    return (f >= 'A' && f <= 'Z') || (f >= 'a' && f <= 'z') || (f >= '0' && f <= '9');
}

bool IsBlank(char16_t c)
{
    return c <= 32;
}

}  // namespace

// The cursor timer: its ticks blink the bar of the edit that owns it.
class YEdit::BlinkTimer : public YTimer {
public:
    explicit BlinkTimer(YEdit& owner) : owner(owner) {}
    void OnTick() override { owner.OnCursorTimer(); }

private:
    YEdit& owner;
};

YEdit::YEdit(YControl* parent, const YString& id, const YString& text, EditKeyboardButton keyboard)
    : YControl(parent, id), OwnText(text), Filter(&CharacterFilter::AcceptAll())
{
    ControlType = ControlKind::Edit;
    SetFlag(ControlFlag::ShowsHoverState, true);
    // The text is the user's own: shown as typed, never in the style's upper case.
    SetFlag(ControlFlag::UpperCaseText, false);
    LayoutRatio.y = 0;
    VerticalBar = new YScrollBar(this, YString("VScrollBar"), ScrollOrientation::Vertical, 0, 100, 0, 10);
    HorizontalBar = new YScrollBar(this, YString("HScrollBar"), ScrollOrientation::Horizontal, 0, 100, 0, 10);
    for (YScrollBar* bar : {VerticalBar, HorizontalBar}) {
        bar->SetFlag(ControlFlag::tabstop, false);
        bar->SetVisible(false);
        bar->OnChangeEvent.Connect(this, &YEdit::OnScrollBarChange);
    }
    (new YSideLayout(this, SideRight))->AddControl(VerticalBar);
    (new YSideLayout(this, SideBottom))->AddControl(HorizontalBar);
    if (keyboard == EditKeyboardButton::Shown) {
        keyboardIcon = std::make_unique<YAlphaMask>();
        LoadKeyboardIcon(*keyboardIcon, KeyboardIcon::Keyboard);
        YTextPainterPtr face;
        face.Edit().SetMask(keyboardIcon.get());
        KeyboardButton = new YButton(this, YString("Key"), face);
        KeyboardButton->ControlType = ControlKind::NoBackground;
        KeyboardButton->SetFlag(ControlFlag::tabstop, false);
        KeyboardButton->ClickEvent.Connect(this, &YEdit::OpenKeyboardWindow);
        (new YSideLayout(this, SideRight))->AddControl(KeyboardButton);
    }
}

YEdit::~YEdit()
{
    keyboardEdit = nullptr;
    keyboardWindow.reset();
}

// ----- small helpers ---------------------------------------------------------------------------

YFont* YEdit::EditFont()
{
    YFont* font = GetFont();
    return font != nullptr && font->face != nullptr ? font : nullptr;
}

int32_t YEdit::LineHeight()
{
    YFont* font = EditFont();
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
    ControlEventArgs args;
    args.sender = this;
    OnChangeEvent.Post(&GetGlobalEventDispatcher(), args);
}

void YEdit::CollapseSelection()
{
    if (SelectionEnd >= 0)
        Repaint();
    SelectionEnd = -1;
    Anchor = Cursor;
}

void YEdit::ClampPositions()
{
    const int32_t length = Text->Length();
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
    CollapseSelection();
    LayoutText();
    ScrollToCursor();
    Repaint();
    PostChange();
}

// ----- text, cursor and selection ----------------------------------------------------------------

void YEdit::SetText(const YString& text)
{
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
    EditFlags = on ? uint8_t(EditFlags | ReadOnly) : uint8_t(EditFlags & ~ReadOnly);
    if (KeyboardButton != nullptr)
        KeyboardButton->SetVisible(!on);
}

void YEdit::SetMaxLength(int32_t length)
{
    if (length == MaxLength)
        return;
    MaxLength = length;
    if (Text->Length() > std::max(length, 0)) {
        *Text = Text->Left(std::max(length, 0));
        ClampPositions();
        LayoutText();
    }
    Repaint();
}

void YEdit::SetCursorPos(int32_t position)
{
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
    Anchor = anchor;
    SelectionEnd = end;
    Repaint();
}

std::pair<int32_t, int32_t> YEdit::GetSelectionRange() const
{
    const int32_t length = Text->Length();
    const int32_t first = std::min(std::min(Anchor, SelectionEnd), length - 1);
    const int32_t last = std::min(std::max(Anchor, SelectionEnd), length) - 1;
    return {first, last};
}

void YEdit::SetFilter(const CharacterFilter& filter)
{
    if (Filter == &filter)
        return;
    Filter = &filter;
    Refresh();
}

void YEdit::DeleteSelection()
{
    if (SelectionEnd < 0)
        return;
    const auto [first, last] = GetSelectionRange();
    if (first >= 0 && last >= first)
        Text->Remove(first, last - first + 1);
    Cursor = std::clamp(first, 0, Text->Length());
    Repaint();
    SelectionEnd = -1;
    Anchor = Cursor;
    LayoutText();
}

void YEdit::InsertChar(char16_t c)
{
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
    if (first < 0 || last < first)
        return true;
    try {
        YClipboard::SetText(Text->Mid(first, last - first + 1));
        return true;
    } catch (const YException& error) {
        ShowErrorBox(this, error.message, YString());
        return false;
    }
}

void YEdit::Paste()
{
    YString pasted;
    try {
        pasted = YClipboard::GetText();
    } catch (const YException& error) {
        ShowErrorBox(this, error.message, YString());
        return;
    }
    pasted = pasted.Left(PasteLimit);
    DeleteSelection();
    if (Text->Length() >= MaxLength)
        return;
    if (!IsMultiLine()) {
        YString spaced;
        for (int32_t i = 0; i < pasted.Length(); ++i)
            spaced.AppendChar(IsBlank(pasted[i]) ? u' ' : pasted[i]);
        pasted = spaced;
    }
    pasted.KeepAcceptedCharacters(*Filter);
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
    return command == MenuCommand::Copy || command == MenuCommand::SelectAll || !IsReadOnly();
}

bool YEdit::IsMenuCommandEnabled(MenuCommand command) const
{
    switch (command) {
    case MenuCommand::Copy:
    case MenuCommand::Cut: return SelectionEnd >= 0 && PasswordChar == 0;
    case MenuCommand::Clear: return !Text->IsEmpty();
    case MenuCommand::Paste:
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
        if (SelectionEnd >= 0)
            DeleteSelection();
        CollapseSelection();
        Repaint();
        PostChange();
        return;
    }
    case MenuCommand::Clear:
        SetText(YString());
        CollapseSelection();
        Repaint();
        PostChange();
        return;
    case MenuCommand::SelectAll:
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
    if (Gui == nullptr)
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
    if (args.value >= int64_t(MenuCommand::Copy) && args.value <= int64_t(MenuCommand::SelectAll))
        OnContextMenuCommand(MenuCommand(args.value));
}

void YEdit::CopySettingsTo(YEdit& target)
{
    target.SetText(*Text);
    target.Font = Font;
    target.MinClientSize = MinClientSize;
    target.Cursor = Cursor;
    target.Anchor = Anchor;
    target.SelectionEnd = SelectionEnd;
    target.MaxLength = MaxLength;
    target.Filter = Filter;
    target.PasswordChar = PasswordChar;
    target.Rows = Rows;
    const uint8_t copied = MultiLine | WrapLines | CenterText;
    const bool wrapChanged = ((target.EditFlags ^ EditFlags) & WrapLines) != 0;
    target.EditFlags = uint8_t((target.EditFlags & ~copied) | (EditFlags & copied));
    target.ClampPositions();
    if (wrapChanged && target.IsLive()) {
        target.LayoutText();
        target.Repaint();
    }
}

// ----- the keyboard window --------------------------------------------------------------------

void YEdit::OpenKeyboardWindow(ControlEventArgs&)
{
    keyboardEdit = nullptr;
    YControl* root = GuiRootOf(this);
    if (root == nullptr)
        return;
    keyboardWindow.reset();
    auto keyboard = std::make_unique<YOnScreenKeyboard>(root, YString("Keyboard"), Filter, IsMultiLine());
    keyboard->ControlType = ControlKind::Window;

    auto* copy = new YEdit(keyboard.get(), YString("Edit"), *Text, EditKeyboardButton::None);
    copy->Font = StyleFont::Large1;
    CopySettingsTo(*copy);
    copy->LayoutRatio.y = IsMultiLine() ? 100 : 0;
    // The copy may hold a password, and the next window must show the edit's text of then, not
    // one kept from an earlier window: it writes and reads no state.
    copy->SetFlag(ControlFlag::enablesavestate, false);
    keyboard->TextLayout->AddControl(copy);
    keyboard->Target = copy;

    auto* close = new YButton(keyboard.get(), YString("Close"), DialogButtonKind::Close);
    close->SetFlag(ControlFlag::tabstop, false);
    keyboard->ButtonLayout->AddControl(close);

    keyboard->InitWindow(this, YString("Keyboard"));
    keyboard->PlaceNextTo(this, true);
    keyboard->ClosedEvent.Connect(this, &YEdit::OnKeyboardWindowClosed);
    keyboardWindow = std::move(keyboard);
    keyboardEdit = copy;
    copy->SetFocus();
    keyboardWindow->ShowModeless();
}

void YEdit::OnKeyboardWindowClosed(ControlEventArgs& args)
{
    // A close posted by a window that another one has replaced since is not this window's.
    if (keyboardWindow == nullptr || args.sender != keyboardWindow.get() || keyboardEdit == nullptr)
        return;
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

// ----- properties, help and state --------------------------------------------------------------

void YEdit::LoadProperties(YElement& node)
{
    YControl::LoadProperties(node);
    if (node.HasAttribute(YKey("wraplines"))) {
        const bool wrap = node.GetAttribute().ToBool();
        if (wrap != WrapsLines()) {
            EditFlags ^= WrapLines;
            if (IsLive()) {
                LayoutText();
                Repaint();
            }
        }
    }
    if (node.HasAttribute(YKey("readonly")))
        SetReadOnly(node.GetAttribute().ToBool());
    if (node.HasAttribute(YKey("multiline")))
        EditFlags = node.GetAttribute().ToBool() ? uint8_t(EditFlags | MultiLine) : uint8_t(EditFlags & ~MultiLine);
    if (node.HasAttribute(YKey("centertext")))
        EditFlags = node.GetAttribute().ToBool() ? uint8_t(EditFlags | CenterText) : uint8_t(EditFlags & ~CenterText);
    if (node.HasAttribute(YKey("maxlength")))
        SetMaxLength(node.GetAttribute().ToInt());
    if (node.HasAttribute(YKey("text")))
        SetText(node.GetAttribute().ToText());
    if (node.HasAttribute(YKey("cursorpos")))
        SetCursorPos(node.GetAttribute().ToInt());
    if (node.HasAttribute(YKey("showchar"))) {
        const YString shown = node.GetAttribute().ToText();
        if (!shown.IsEmpty())
            PasswordChar = shown[0];
    }
    int32_t anchor = Anchor;
    int32_t end = SelectionEnd;
    if (node.HasAttribute(YKey("selectionstart")))
        anchor = node.GetAttribute().ToInt();
    if (node.HasAttribute(YKey("selectionend")))
        end = node.GetAttribute().ToInt();
    SetSelection(anchor, end);
    if (node.HasAttribute(YKey("filter")))
        SetFilter(CharacterFilter::ForAttribute(node.GetAttribute().ToText()));
}

void YEdit::GetContentSize(int32_t&, int32_t& height)
{
    height = int32_t(std::clamp<int64_t>(int64_t(Rows) * LineHeight(), 0, Unlimited));
}

int32_t YEdit::GetResizableFlags()
{
    return IsMultiLine() ? 3 : 1;
}

void YEdit::UpdateVisualState()
{
    YControl::UpdateVisualState();
    LayoutText();
}

void YEdit::BuildHelpText(YElement& element)
{
    YControl::BuildHelpText(element);
    element.SetAttribute(YKey("controlname"), YVariant(YString("Edit")));
    element.SetAttribute(
        YKey("control"),
        YVariant(YString("Edit control provides a standard way to specify any kind of text or numeric "
                         "string. It can have a limited length or a limited set of allowed characters.")));
    static const char* const items[] = {
        "<control>Shift+arrows/Home/End</control> modifies selection.",
        "<control>Ctrl+C</control> copies the selected text to the system clipboard.",
        "<control>Ctrl+V</control> pastes text from the system clipboard replacing the selected text or inserting it "
        "at the current cursor position.",
        "<control>Ctrl+A</control> selects the whole text.",
        "<control>Ctrl+Tab</control> inserts a tabulation character. This combination is provided because the Tab key "
        "alone moves the keyboard focus to the next control.",
    };
    for (const char* item : items)
        element.AddChild(YString("controlitem"))->value = YString::FromLatin1(item);
}

StdCursor YEdit::GetCursorAt(const YPoint&, StyleCursor*&)
{
    return StdCursor::IBeam;
}

bool YEdit::SaveWindowState(YElement& node)
{
    YControl::SaveWindowState(node);
    node.SetAttribute(YKey("text"), YVariant(*Text));
    return true;
}

void YEdit::LoadWindowState(YElement& node)
{
    YControl::LoadWindowState(node);
    if (node.HasAttribute(YKey("text")))
        *Text = node.GetAttribute().ToText();
    // A state file is outside input: the positions and the lines must describe the new text.
    ClampPositions();
    LayoutText();
    ControlEventArgs args;
    args.sender = this;
    StateLoadedEvent.ExecuteImmediately(args);
}

// ----- layout, scrolling and hit test -----------------------------------------------------------

YRect YEdit::GetTextRect()
{
    return ClientArea;
}

void YEdit::LayoutText()
{
    if (!IsMultiLine()) {
        lines.clear();
        UpdateScrollBars();
        return;
    }
    lines.clear();
    const YRect area = GetTextRect();
    const int32_t w = area.x1 - area.x0;
    if (w < 0)
        return;
    YFont* font = EditFont();
    const YString& text = *Text;
    const int32_t length = text.Length();
    if (WrapsLines() && font != nullptr) {
        int32_t s = 0;
        int32_t n = length;
        while (n > 0) {
            // From s on in place: a copy of the rest for every line would make a relayout
            // quadratic in the length.
            int32_t e = font->GetLineBreak(text, s, w);
            e = std::clamp(e, 1, n);
            LineSpan line{s, e};
            s += e;
            n -= e;
            if (text[s - 1] == LineFeed) {
                line.length = e - 1;
                if (n == 0) {
                    lines.push_back(line);
                    lines.push_back(LineSpan{s, 0});
                    break;
                }
            }
            lines.push_back(line);
        }
    } else {
        LongestLine = 0;
        int32_t s = 0;
        while (s < length) {
            int32_t end = text.FindChar(LineFeed, s);
            if (end < 0)
                end = length;
            lines.push_back(LineSpan{s, end - s});
            LongestLine = std::max(LongestLine, Width(text, s, end - s));
            s = end + 1;
        }
        if (length > 0 && text[length - 1] == LineFeed)
            lines.push_back(LineSpan{length, 0});
    }
    if (lines.empty())
        lines.push_back(LineSpan{0, 0});
    FirstLine = std::clamp(FirstLine, 0, int32_t(lines.size()) - 1);
    VisibleLines = (area.y1 - area.y0 + 1) / LineHeight();
    UpdateScrollBars();
}

void YEdit::UpdateScrollBars()
{
    auto show = [](YScrollBar* bar, bool on) {
        if (bar->IsVisible() != on)
            bar->SetVisible(on);
    };
    if (!IsMultiLine()) {
        show(HorizontalBar, false);
        show(VerticalBar, false);
        return;
    }
    show(HorizontalBar, !WrapsLines());
    show(VerticalBar, true);
    const YRect area = GetTextRect();
    if (!WrapsLines()) {
        const int32_t longest = LongestLine;
        const int32_t page = std::max(std::min(longest + 1, area.x1 - area.x0), 1);
        const int32_t position = std::max(std::min(longest + 1 - page, HorizontalScroll), 0);
        HorizontalBar->SetRange(0, longest, position, page, ChangeNotification::Off);
        HorizontalBar->SetEnabled(longest >= page);
        HorizontalScroll = HorizontalBar->GetScrollPosition();
    }
    const int32_t count = int32_t(lines.size());
    const int32_t page = std::max(std::min(VisibleLines, count), 1);
    const int32_t position = std::max(std::min(count - page, FirstLine), 0);
    VerticalBar->SetRange(0, count - 1, position, page, ChangeNotification::Off);
    VerticalBar->SetEnabled(page < count);
    FirstLine = VerticalBar->GetScrollPosition();
}

int32_t YEdit::GetCursorLine() const
{
    if (lines.empty())
        return -1;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].start <= Cursor && Cursor <= lines[i].start + lines[i].length)
            return int32_t(i);
    return int32_t(lines.size()) - 1;
}

void YEdit::ScrollToCursor()
{
    if (!IsMultiLine())
        return;
    const int32_t c = GetCursorLine();
    if (c < 0)
        return;
    int32_t first = FirstLine;
    if (c < first)
        first = c;
    else if (c >= first + VisibleLines)
        first = c - VisibleLines + 1;
    if (first != FirstLine) {
        FirstLine = std::max(first, 0);
        UpdateScrollBars();
        Repaint();
    }
    if (WrapsLines())
        return;
    const LineSpan line = lines[size_t(c)];
    const int32_t x = Width(*Text, line.start, Cursor - line.start);
    const int32_t h = HorizontalScroll;
    const YRect area = GetTextRect();
    const int32_t a = area.x1 - area.x0 + 1;
    int32_t scroll = h;
    if (x < h)
        scroll = std::max(x, 0);
    else if (x >= h + a)
        scroll = x < a ? 0 : x - a + 1;
    if (scroll != h) {
        HorizontalScroll = scroll;
        UpdateScrollBars();
    }
}

void YEdit::OnScrollBarChange(ControlEventArgs&)
{
    FirstLine = VerticalBar->GetScrollPosition();
    HorizontalScroll = HorizontalBar->GetScrollPosition();
    Repaint();
}

int32_t YEdit::PositionFromPoint(int32_t x, int32_t y)
{
    if (IsCentered())
        return Cursor;
    const YString shown = DisplayText();
    const YRect area = GetTextRect();
    YFont* font = EditFont();
    if (IsMultiLine()) {
        if (lines.empty())
            return 0;
        const int32_t height = LineHeight();
        const int64_t row = (int64_t(y) + int64_t(height) * FirstLine - area.y0) / height;
        const LineSpan line = lines[size_t(std::clamp<int64_t>(row, 0, int64_t(lines.size()) - 1))];
        const int32_t fit =
            font != nullptr ? font->GetFittingLength(shown.Mid(line.start, line.length), x + HorizontalScroll - area.x0)
                            : 0;
        return line.start + std::max(fit, 0);
    }
    int32_t a = x - area.x0;
    int32_t d = std::clamp(HorizontalScroll, 0, shown.Length());
    if (a >= 0)
        return d + (font != nullptr ? std::max(font->GetFittingLength(shown.Mid(d), a), 0) : 0);
    while (d > 1) {
        a += Width(shown, d - 1, 1);
        if (a >= 0)
            break;
        --d;
    }
    return d - 1;
}

// ----- painting ------------------------------------------------------------------------------------

void YEdit::Paint(YDrawer& drawer)
{
    const YString shown = DisplayText();
    if (shown.IsEmpty())
        CollapseSelection();
    YFont* font = drawer.GetFont(Font);
    if (font == nullptr || font->face == nullptr)
        return;
    const YColor color = drawer.GetColor(TextColorIndex);
    const YRect area = GetTextRect();
    const YRect oldClip = drawer.GetClip();
    const YRect clip{std::max(oldClip.x0, area.x0), std::max(oldClip.y0, area.y0), std::min(oldClip.x1, area.x1),
                     std::min(oldClip.y1, area.y1)};
    if (clip.x1 < clip.x0 || clip.y1 < clip.y0)
        return;
    drawer.SetClip(clip);
    if (!shown.IsEmpty() || IsFocused()) {
        if (IsMultiLine())
            PaintMultiLine(drawer, *font, color, area);
        else
            PaintSingleLine(drawer, *font, color, area);
    }
    drawer.SetClip(oldClip);
}

void YEdit::PaintMultiLine(YDrawer& drawer, YFont& font, YColor color, const YRect& area)
{
    const YString& text = *Text;
    const int32_t height = std::max(font.face->lineHeight, 1);
    const int32_t x0 = area.x0 - HorizontalScroll;
    const TextLayout alignment = IsCentered() ? TextLayout::SingleLine | TextLayout::Center : TextLayout::SingleLine;
    const bool selected = SelectionEnd >= 0;
    const auto [first, last] = GetSelectionRange();
    const YPen pen{InvertColor, 1, BlendMode::Invert};
    int32_t y = area.y0;
    for (size_t i = size_t(std::max(FirstLine, 0)); i < lines.size() && y <= area.y1; ++i, y += height) {
        const LineSpan line = lines[i];
        const YString shownLine = text.Mid(line.start, line.length);
        drawer.AlignedTextOut(font, YRect{x0, y, area.x1, area.y1}, shownLine, alignment, color, BlendMode::AlphaBlend);
        if (selected) {
            const int32_t a = std::max(first - line.start, 0);
            const int32_t b = std::min(last - line.start, line.length - 1);
            if (b >= a) {
                const int32_t left = x0 + Width(shownLine, 0, a);
                YRect band{left, y, left + Width(shownLine, a, b - a + 1) - 1, y + height - 1};
                drawer.FillRectangle(band, InvertColor, BlendMode::Invert);
            }
        }
        const int32_t offset = Cursor - line.start;
        const bool lastLine = i + 1 == lines.size();
        if (offset >= 0 && (offset <= line.length || lastLine) && BlinkPhase == 1 && !IsReadOnly()) {
            const int32_t x = x0 + Width(shownLine, 0, std::min(offset, line.length));
            drawer.Line(YPoint{x, y}, YPoint{x, y + height - 1}, pen);
        }
    }
}

int32_t YEdit::FirstShownCharacter(YFont& font, const YString& shown, const YRect& area)
{
    const int32_t room = area.x1 - area.x0;
    const int32_t length = shown.Length();
    int32_t s = std::clamp(HorizontalScroll, 0, length);
    if (font.GetTextWidth(shown) < room) {
        s = 0;
    } else if (Cursor < s) {
        s = Cursor;
    } else {
        int32_t w = font.GetTextWidth(shown.Mid(s, Cursor - s));
        while (w > room && s < length) {
            if (s + 1 < std::min(Cursor, length))
                w -= font.CharacterAdvance(shown[s]);
            else
                w = 0;
            ++s;
        }
    }
    if (s != HorizontalScroll) {
        const bool reset = s == 0;
        HorizontalScroll = s;
        if (reset)
            UpdateScrollBars();
    }
    return s;
}

void YEdit::PaintSingleLine(YDrawer& drawer, YFont& font, YColor color, const YRect& area)
{
    const YString shown = DisplayText();
    const int32_t s = FirstShownCharacter(font, shown, area);
    const YString visible = shown.Mid(s);
    drawer.AlignedTextOut(font, area, visible,
                          IsCentered() ? TextLayout::SingleLineCentered : TextLayout::SingleLineVCenter, color,
                          BlendMode::AlphaBlend);
    if (SelectionEnd >= 0) {
        const auto [first, last] = GetSelectionRange();
        const int32_t a = std::max(first - s, 0);
        const int32_t b = std::max(last - s, 0);
        if (b >= a) {
            const int32_t left = area.x0 + Width(visible, 0, a);
            YRect band{left, area.y0, left + Width(visible, a, b - a + 1) - 1, area.y1};
            drawer.FillRectangle(band, InvertColor, BlendMode::Invert);
        }
    }
    if (BlinkPhase == 1 && !IsReadOnly()) {
        const int32_t x = area.x0 + Width(visible, 0, Cursor - s);
        drawer.Line(YPoint{x, area.y0}, YPoint{x, area.y1}, YPen{InvertColor, 1, BlendMode::Invert});
    }
}

// ----- blinking ------------------------------------------------------------------------------------

void YEdit::StartBlink()
{
    BlinkPhase = 1;
    Repaint();
    if (!CursorBlinks)
        return;
    try {
        if (!timer)
            timer = std::make_unique<BlinkTimer>(*this);
        timer->Start(BlinkPeriodMs);
    } catch (const YException& error) {
        // Without a native window system the bar stays drawn and does not blink.
        DoNothing(error.message);
    }
}

void YEdit::StopBlink()
{
    BlinkPhase = 0;
    Repaint();
    if (timer)
        timer->Stop();
}

void YEdit::OnCursorTimer()
{
    BlinkPhase = BlinkPhase == 1 ? 0 : 1;
    Repaint();
    if (IsLive() && Window->HasNativeWindow())
        Window->UpdateWindow();
}

// ----- input ---------------------------------------------------------------------------------------

void YEdit::Extend(bool shift)
{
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
    SetCursorPos(to.start + std::clamp(fit, 0, to.length));
}

void YEdit::SelectWordAt(int32_t position)
{
    const YString& text = *Text;
    SetCursorPos(position);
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

int32_t YEdit::OnKeyDown(ControlMessage& message)
{
    const int32_t key = message.key;
    const bool shift = (message.keyState & Shift) != 0;
    const bool ctrl = (message.keyState & Ctrl) != 0;
    const int32_t length = Text->Length();
    const bool readOnly = IsReadOnly();
    switch (key) {
    case vk::Backspace:
        if (readOnly)
            return YControl::OnMessage(message);
        if (SelectionEnd >= 0) {
            DeleteSelection();
        } else if (Cursor > 0) {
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
            return OnEnterEvent.GetHandlerCount() > 0 ? 1 : YControl::OnMessage(message);
        }
    case vk::Escape: return YControl::OnMessage(message);
    case vk::Left: {
        int32_t target = std::max(Cursor - 1, 0);
        if (ctrl) {
            target = 0;
            for (int32_t i = Cursor - 2; i >= 0; --i)
                if (IsBlank((*Text)[i])) {
                    target = i + 1;
                    break;
                }
        }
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
        const int32_t step = (key == vk::PageUp || key == vk::PageDown) ? std::max(VisibleLines, 1) : 1;
        MoveVertically(key == vk::Up || key == vk::PageUp ? -step : step);
        Extend(shift);
        return 1;
    }
    case vk::A:
    case vk::C:
    case vk::V:
        if (!CtrlAlone(message.keyState))
            return 1;
        if (key == vk::A) {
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
    default: return readOnly ? YControl::OnMessage(message) : 1;
    }
}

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
    const YPoint local{message.x - WindowOrigin.x, message.y - WindowOrigin.y};
    switch (message.type) {
    case MessageKeyDown: return OnKeyDown(message);
    case MessageKeyUp: return OnKeyUp(message);
    case MessageCharacter: return OnCharacter(message);
    case MessageLeftDown:
        StartBlink();
        SetCursorPos(PositionFromPoint(local.x, local.y));
        Extend((message.keyState & Shift) != 0);
        return 1;
    case MessagePointerMove:
        if (!TestFlag(ControlFlag::LeftPressed))
            return YControl::OnMessage(message);
        SetCursorPos(PositionFromPoint(local.x, local.y));
        Extend(true);
        return 1;
    case MessageLeftDoubleClick: SelectWordAt(PositionFromPoint(local.x, local.y)); return 1;
    case MessageRightDown: return 1;
    case MessageRightUp: OpenContextMenu(); return 1;
    case MessageWheel:
        if ((message.keyState & (Ctrl | Alt | Shift)) != 0 || !IsMultiLine())
            return YControl::OnMessage(message);
        return VerticalBar->OnMessage(message);
    case MessageFocusGained: StartBlink(); return YControl::OnMessage(message);
    case MessageFocusLost: StopBlink(); return YControl::OnMessage(message);
    default: return YControl::OnMessage(message);
    }
}

// ----- the password edit ---------------------------------------------------------------------------

YPasswordEdit::YPasswordEdit(YControl* parent, const YString& id, const YString& text, EditKeyboardButton keyboard)
    : YEdit(parent, id, text, keyboard)
{
    PasswordChar = u'#';
    ShowButton = new YButton(this, YString("Show"), MakeTextPainter("Show", TextLayout::SingleLineVCenter), &Revealed);
    ShowButton->SetFlag(ControlFlag::tabstop, false);
    ShowButton->SetFlag(ControlFlag::UpperCaseText, false);
    ShowButton->ClickEvent.Connect(this, &YPasswordEdit::OnShowToggled);
    (new YSideLayout(this, SideRight))->AddControl(ShowButton);
}

bool YPasswordEdit::SaveWindowState(YElement& node)
{
    return YControl::SaveWindowState(node);
}

void YPasswordEdit::OnShowToggled(ControlEventArgs&)
{
    PasswordChar = Revealed ? 0 : u'#';
    Invalidate();
}
