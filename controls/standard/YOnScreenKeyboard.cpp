/*
 * Builds a panel of buttons that type into one target control, and turns their clicks into
 * messages for it. The constructor reads the filter's kind once and creates the letter, number,
 * editing and symbol panels from it. Each button carries its value in its tagged data and is
 * connected to one of two shared handlers, which read the value back from the sender. Character
 * keys pass through CaseFor, which consults the caps flags and the target's text at the moment of
 * the click; editing keys become a key-down and key-up pair. Both ways end in Send, which needs a
 * target.
 */
#include "controls/standard/YOnScreenKeyboard.h"

#include <algorithm>

#include "controls/ControlFlags.h"
#include "controls/layouts/LineLayouts.h"
#include "controls/layouts/YFrameLayouts.h"
#include "controls/layouts/YGridLayout.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/KeyboardIcons.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YCollapsibleContainer.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YPanel.h"
#include "core/CharFold.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "gui/ControlMessage.h"
#include "gui/VirtualKeys.h"

namespace {

// The bits of a filter's keyboard kind.
constexpr uint8_t LetterBits = 0x01 | 0x08;
constexpr uint8_t DigitBit = 0x02;
// Contains DigitBit, so a kind that gets the symbol rows gets the number pad too.
constexpr uint8_t SymbolBits = 0x02 | 0x04 | 0x10;
// 0x17 is 0x01 + 0x02 + 0x04 + 0x10: letters, digits and all three symbol bits, hence every panel.
constexpr uint8_t NoFilterKind = 0x17;

// The key value lives in the button's first value cell.
constexpr uint32_t KeyValueTag = 0;
constexpr int32_t SpacerSize = 8;
constexpr int32_t TabKey = 9;
constexpr int32_t BackspaceKey = 8;
constexpr int32_t DeleteKey = 46;
constexpr int32_t EnterKey = 13;

// Knows the ASCII letters and digits only. Others, such as an accented letter, are skipped by the
// sentence scan as if they were blanks.
bool IsLetterOrDigit(char16_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool EndsSentence(char16_t c)
{
    return c == '.' || c == '!' || c == '?';
}

char16_t Lower(char16_t c)
{
    return c >= 'A' && c <= 'Z' ? char16_t(c - 'A' + 'a') : c;
}

// Whether a letter typed into the text before the index starts a sentence: scanning back from
// the index, a letter or digit says no, a sentence end or the start of the text says yes.
bool StartsSentence(const YString& text, int32_t index)
{
    // The upper bound is clamped to the last character. An empty text or an index of -1 never
    // enters the loop and counts as a sentence start. In "Hi. " from index 3 the blank is skipped
    // and the '.' answers yes; in "Hi " the 'i' answers no.
    for (int32_t i = std::min(index, text.Length() - 1); i >= 0; --i) {
        if (IsLetterOrDigit(text[i]))
            return false;
        if (EndsSentence(text[i]))
            return true;
    }
    return true;
}

}  // namespace

YOnScreenKeyboard::YOnScreenKeyboard(YControl* parent, const YString& id, const CharacterFilter* filter, bool multiLine)
    : YControl(parent, id), enterIcon(std::make_unique<YAlphaMask>()), backspaceIcon(std::make_unique<YAlphaMask>())
{
    SetControlType(ControlKind::Empty);
    LoadKeyboardIcon(*enterIcon, KeyboardIcon::Enter);
    LoadKeyboardIcon(*backspaceIcon, KeyboardIcon::Backspace);

    YLayout* keys = nullptr;
    // Multi-line leaves the stack to the edit and docks the keys at the bottom; otherwise the edit
    // is docked at the top and the keys take the stack.
    if (multiLine) {
        ButtonLayout = new YSideLayout(this, SideBottom);
        keys = new YSideLayout(this, SideBottom);
        TextLayout = new YStackLayout(this, StackVertical);
    } else {
        TextLayout = new YSideLayout(this, SideTop);
        ButtonLayout = new YSideLayout(this, SideBottom);
        keys = new YStackLayout(this, StackHorizontal);
    }

    const uint8_t kind = filter != nullptr ? filter->GetKind() : NoFilterKind;
    const bool letters = (kind & LetterBits) != 0;
    // Letters need either of their bits, symbols all three of theirs. A kind of 0x02 gives 0x02 &
    // 0x16 = 0x02, which is not 0x16, so it has a number pad but no symbol rows.
    const bool symbols = (kind & SymbolBits) == SymbolBits;
    if (letters) {
        YPanel* panel = AddPanel(*this, *keys, "Letters", 10);
        AddKeyRow(*panel, YString("QWERTYUIOP"), filter, 0, 0);
        AddKeyRow(*panel, YString("ASDFGHJKL"), filter, 10, 10);
        AddKeyRow(*panel, YString("ZXCVBNM"), filter, 20, 30);
        auto* container = new YPanel(panel, YString("SpacebarContainer"), PanelFrame::None);
        panel->GetLayouts()[panel->GetLayouts().GetCount() - 1]->AddControl(container);
        new YAbsoluteLayout(container, 30, 0, 40, 0);
        // The space bar gets no layout because SetClientControl places it, and it bypasses
        // AddKeyRow and with it the filter check.
        container->SetClientControl(AddKey(*container, nullptr, YString("Spacebar"),
                                           MakeTextPainter("", TextLayout::SingleLineVCenter), ' ', false));
        AddSpacer(*keys);
    }
    if ((kind & DigitBit) != 0) {
        YPanel* panel = AddPanel(*this, *keys, "Numbers", 3);
        for (const char* row : {"789", "456", "123", ".0-"})
            AddKeyRow(*panel, YString::FromLatin1(row), filter, 0, 0);
        // Also applies to a kind with digits and symbols but no letters, such as 0x16.
        if (!letters)
            panel->SetMinClientSize(LayoutAxis::X, NumbersOnlyMinimumWidth);
    }
    AddSpacer(*keys);
    YPanel* editing = AddPanel(*this, *keys, "SpecKeys2", 0);
    YLayout& column = *editing->GetLayouts()[0];
    AddKey(*editing, &column, YString("BackSpace"),
           MakeTextPainter(YString("Backspace"), backspaceIcon.get(), YTextPainter::IconLeft, FitPlacement::Centered),
           BackspaceKey, true);
    AddKey(*editing, &column, YString("Delete"), MakeTextPainter("Delete", TextLayout::SingleLineVCenter), DeleteKey,
           true);
    if (multiLine) {
        AddKey(*editing, &column, YString("Tab"), MakeTextPainter("Tab", TextLayout::SingleLineVCenter), TabKey, true);
        AddKey(*editing, &column, YString("Enter"),
               MakeTextPainter(YString("Enter"), enterIcon.get(), YTextPainter::IconLeft, FitPlacement::Centered),
               EnterKey, true);
    }
    // A digits-only keyboard ends here: Symbols stays null and CapsModes empty, so code using them
    // has to allow for that.
    if (!letters && !symbols)
        return;

    AddSpacer(*keys);
    Symbols = new YCollapsibleContainer(this, YString("RightPanel"), YString("Symbols"), SideLeft, 1, nullptr, nullptr,
                                        YCollapsibleContainer::ButtonCaptions{});
    Symbols->BindCollapsed(&SymbolsFolded);
    // Every keyboard starts folded: a fold kept in the window's state would come back only after
    // the window took its size for the folded panel, leaving the unfolded keys no room.
    Symbols->SetFlag(ControlFlag::enablesavestate, false);
    // Follows the binding, so the state applied is that of SymbolsFolded, which starts as true.
    Symbols->ApplyCollapsedState();
    Symbols->SetLayoutRatio(LayoutAxis::X, 0);
    keys->AddControl(Symbols);
    // The caps modes sit above the symbol keys, not beside them: side by side the unfolded
    // keyboard is wider than a 1280-pixel screen at scale 1.5.
    auto* inner = new YStackLayout(Symbols->Inner, StackVertical);
    if (letters) {
        YPanel* caps = AddPanel(*Symbols->Inner, *inner, "SpecKeys1", 0);
        AddCapsModes(*caps);
    }
    if (symbols) {
        YPanel* panel = AddPanel(*Symbols->Inner, *inner, "SpecChar", 0);
        for (const char* row : {"+-/*=%", ".,!?:;", "`\"@#$~", "<>()[]"})
            AddKeyRow(*panel, YString::FromLatin1(row), filter, 0, 0);
    }
}

YOnScreenKeyboard::~YOnScreenKeyboard() = default;

// The stack created here is the panel's layout 0. The constructor and AddCapsModes fetch it by
// that index, and AddKeyRow appends to the last layout, so another layout added here would change
// where keys land.
YPanel* YOnScreenKeyboard::AddPanel(YControl& parent, YLayout& layout, const char* id, int32_t ratioX)
{
    auto* panel = new YPanel(&parent, YString::FromLatin1(id), PanelFrame::None);
    panel->SetLayoutRatio(LayoutAxis::X, ratioX);
    new YStackLayout(panel, StackVertical);
    layout.AddControl(panel);
    return panel;
}

void YOnScreenKeyboard::AddSpacer(YLayout& layout)
{
    auto* spacer = new YControl(this, YString("spacer"));
    spacer->SetControlType(ControlKind::Empty);
    spacer->SetMinClientSize(YPoint{SpacerSize, SpacerSize});
    spacer->SetLayoutRatio(YPoint{0, 0});
    layout.AddControl(spacer);
}

YButton* YOnScreenKeyboard::AddKey(YControl& parent, YLayout* layout, const YString& id, const YTextPainterPtr& content,
                                   int32_t value, bool special)
{
    auto* key = new YButton(&parent, id, content);
    key->SetFlag(ControlFlag::tabstop, false);
    // A key is pressed, never kept: nothing of it belongs in a window state.
    key->SetFlag(ControlFlag::enablesavestate, false);
    // The number itself is stored in the pointer field, not an address. The kind of 1 marks the
    // cell, and KeyValueOf checks it before casting back.
    key->GetTaggedData().Insert(KeyValueTag, HashSetValue{1, reinterpret_cast<void*>(intptr_t(value)), 0});
    if (special)
        key->ClickEvent.Connect(this, &YOnScreenKeyboard::OnSpecialKey);
    else
        key->ClickEvent.Connect(this, &YOnScreenKeyboard::OnCharacterKey);
    if (layout != nullptr)
        layout->AddControl(key);
    return key;
}

void YOnScreenKeyboard::AddKeyRow(YPanel& panel, const YString& characters, const CharacterFilter* filter, int32_t left,
                                  int32_t right)
{
    // Panels from AddPanel already have their stack; the grid serves callers that pass a panel
    // without a layout.
    if (panel.GetLayouts().GetCount() == 0)
        new YGridLayout(&panel, 1);
    auto* row = new YPanel(&panel, YString("ButtonLine"), PanelFrame::None);
    panel.GetLayouts()[panel.GetLayouts().GetCount() - 1]->AddControl(row);
    // The insets stagger the letter rows: 0 and 0, then 10 and 10, then 20 and 30.
    new YAbsoluteLayout(row, left, 0, right, 0);
    auto* keys = new YStackLayout(row, StackHorizontal);
    for (int32_t i = 0; i < characters.Length(); ++i) {
        const char16_t c = characters[i];
        YString face;
        face.AppendChar(c);
        // The face and the stored value are the character as given, a capital for letters. The
        // case to send is chosen only on the click, so a change of caps mode needs no update of
        // the keys.
        YButton* key = AddKey(*row, keys, face, MakeTextPainter(face, TextLayout::SingleLineVCenter), c, false);
        key->SetFont(StyleFont::Large2);
        // A rejected key is disabled but stays in the row, so the other keys keep their places.
        if (filter != nullptr && !filter->Accepts(c))
            key->SetEnabled(false);
    }
}

void YOnScreenKeyboard::AddCapsModes(YPanel& panel)
{
    YLayout& column = *panel.GetLayouts()[0];
    column.AddControl(new YPanel(&panel, YString("Filler"), PanelFrame::None));
    struct Mode {
        const char* id;
        const char* text;
        int8_t* flag;  // null: the box's own state
    };
    // Both flags are bound to boxes of one group, so choosing the third box clears them and
    // CaseFor then yields small letters.
    const Mode modes[] = {{"AutoCapsLock", " Auto Caps ", &AutoCaps},
                          {"CapsLock", " Caps Lock ", &CapsLock},
                          {"NoCapsLock", " Disabled ", nullptr}};
    for (const Mode& mode : modes) {
        auto* box = new YCheckBox(&panel, YString::FromLatin1(mode.id),
                                  MakeTextPainter(YString::FromLatin1(mode.text), TextLayout::SingleLineVCenter),
                                  mode.flag != nullptr ? YBinding<int8_t>::To(*mode.flag) : YBinding<int8_t>());
        // Like the keys, a mode leaves the focus in the edit being typed into.
        box->SetFlag(ControlFlag::tabstop, false);
        box->SetFlag(ControlFlag::enablesavestate, false);
        column.AddControl(box);
        CapsModes.Add(box);
    }
}

int32_t YOnScreenKeyboard::KeyValueOf(const YControl& key)
{
    const HashSetSlot* cell = key.GetTaggedData().Find(KeyValueTag);
    return cell != nullptr && cell->kind == 1 ? int32_t(reinterpret_cast<intptr_t>(cell->pointer)) : 0;
}

// Auto caps is tested first and wins over caps lock. Without a target it cannot look at a text, so
// caps lock decides. A target that is not a YEdit gets the key unchanged, which means capitals.
char16_t YOnScreenKeyboard::CaseFor(char16_t key)
{
    if (AutoCaps && Target != nullptr) {
        auto* edit = dynamic_cast<YEdit*>(Target);
        if (edit == nullptr)
            return key;
        // The typed character will replace a selection, so the scan begins before its start and
        // not at the cursor. With the cursor at 0 the index is -1, which counts as a sentence
        // start.
        const int32_t before = edit->HasSelection() ? edit->GetSelectionRange().first - 1 : edit->Cursor - 1;
        return StartsSentence(*edit->Text, before) ? key : Lower(key);
    }
    return CapsLock ? key : Lower(key);
}

// Uses Target without a check, so callers must have tested it, as both click handlers do.
void YOnScreenKeyboard::Send(int32_t type, int32_t key, char16_t character, uint8_t extraState)
{
    ControlMessage message;
    message.type = type;
    // Window coordinates and the modifiers as the window system reports them: both 0 without
    // a native window.
    const YPoint mouse = GetMousePosInWindow();
    message.x = mouse.x;
    message.y = mouse.y;
    message.keyState = uint8_t(GetKeyModifiers(*this) | extraState);
    message.key = key;
    message.character = character;
    Target->OnMessage(message);
}

void YOnScreenKeyboard::OnCharacterKey(ControlEventArgs& args)
{
    auto* key = static_cast<YControl*>(args.sender);
    if (Target == nullptr || key == nullptr)
        return;
    // With auto caps on and the cursor at the end of "Hello ", the Q key sends 'q'; after "Hello.
    // " it sends 'Q'.
    Send(MessageCharacter, 0, CaseFor(char16_t(KeyValueOf(*key))), 0);
}

void YOnScreenKeyboard::OnSpecialKey(ControlEventArgs& args)
{
    auto* key = static_cast<YControl*>(args.sender);
    if (Target == nullptr || key == nullptr)
        return;
    const int32_t value = KeyValueOf(*key);
    // Ctrl+Tab types a tab into an edit, where Tab alone would move the focus.
    const uint8_t extra = value == TabKey ? keystate::Ctrl : 0;
    // One click is one complete key press; the release carries the same added modifier as the
    // press.
    Send(MessageKeyDown, value, 0, extra);
    Send(MessageKeyUp, value, 0, extra);
}

// The filter and the multi-line flag are read once, so later changes to the edit do not alter the
// keys. The keyboard keeps a plain pointer to the edit: the edit must outlive it, or Target must
// be reset first.
YOnScreenKeyboard* ShowOnScreenKeyboard(YEdit& edit, YControl& parent)
{
    auto* keyboard = new YOnScreenKeyboard(&parent, YString("Keyboard"), edit.Filter, edit.IsMultiLine());
    keyboard->Target = &edit;
    return keyboard;
}
