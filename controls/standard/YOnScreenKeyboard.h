#pragma once
// YOnScreenKeyboard: push buttons that type into one target control with the mouse or a touch
// screen. A character key sends its character as a character message, an editing key its
// virtual key code as a key press, straight to the target's OnMessage, as if typed. The keys
// follow the keyboard kind of a character filter: letters with a space bar (bit 0 or 3),
// a number pad (bit 1), Backspace and Delete always (Tab and Enter in a multi-line keyboard),
// and a folded "Symbols" panel with the caps modes (with the letters) above the symbol rows
// (bits 1, 2 and 4 together).
//
//     YOnScreenKeyboard* keyboard = ShowOnScreenKeyboard(edit, dialog);   // types into edit
//
// Rules:
// - A key whose character the filter rejects is disabled; the space bar is never filtered.
// - Letter keys send capitals while caps lock is on and small letters while both caps modes are
//   off. With auto caps (the default) a letter is a capital at the start of the target edit's
//   text and after '.', '!' or '?', scanning back from the character before the cursor (or the
//   selection) over everything but letters and digits; after a letter or digit it is small.
//   Other characters are never changed.
// - The caps modes are three radio buttons (check boxes in one group) in the "Symbols" panel:
//   "Auto Caps" bound to AutoCaps, "Caps Lock" bound to CapsLock, "Disabled" on its own state, so
//   checking one sets the two flags.
// - The caps mode and the fold of the "Symbols" panel live as long as the keyboard: they take no
//   part in window states, so every keyboard starts folded in auto caps.
// - Without a target a click does nothing.
//
// Threads: GUI thread only.

#include <cstdint>
#include <memory>

#include "controls/YControl.h"
#include "controls/standard/YCheckBox.h"
#include "graphics/text/TextPainterPtr.h"

class CharacterFilter;
class YAlphaMask;
class YButton;
class YCollapsibleContainer;
class YEdit;
class YLayout;
class YPanel;

class YOnScreenKeyboard : public YControl {
public:
    static constexpr int32_t NumbersOnlyMinimumWidth = 150;

    // The layouts and keys for the filter's keyboard kind (0x17 without a filter); no target.
    YOnScreenKeyboard(YControl* parent, const YString& id, const CharacterFilter* filter, bool multiLine);
    ~YOnScreenKeyboard() override;

    // A row "ButtonLine" of one key per character appended to the panel's last layout, inset by
    // left and right (design units); keys the filter rejects are disabled.
    void AddKeyRow(YPanel& panel, const YString& characters, const CharacterFilter* filter, int32_t left,
                   int32_t right);
    // The keys' click handlers: the character (case by the caps mode) or the key press.
    void OnCharacterKey(ControlEventArgs& args);
    void OnSpecialKey(ControlEventArgs& args);

    // The character a letter key with the value sends now (the value unchanged for other keys).
    char16_t CaseFor(char16_t key);
    // The key's value stored on a key button (0 for a control that is no key).
    static int32_t KeyValueOf(const YControl& key);

    int8_t AutoCaps = 1;        // the state of "AutoCapsLock"
    int8_t CapsLock = 0;        // the state of "CapsLock"
    YRadioGroup CapsModes;      // "AutoCapsLock", "CapsLock", "NoCapsLock"; empty without letters
    bool SymbolsFolded = true;  // the "Symbols" panel's collapsed state
    YCollapsibleContainer* Symbols = nullptr;
    YLayout* TextLayout = nullptr;    // where an owner puts the edit the keyboard serves
    YLayout* ButtonLayout = nullptr;  // where an owner puts its buttons
    YControl* Target = nullptr;

private:
    YPanel* AddPanel(YControl& parent, YLayout& layout, const char* id, int32_t ratioX);
    void AddSpacer(YLayout& layout);
    // A key button under the parent, in the layout when one is given.
    YButton* AddKey(YControl& parent, YLayout* layout, const YString& id, const YTextPainterPtr& content, int32_t value,
                    bool special);
    void AddCapsModes(YPanel& panel);
    void Send(int32_t type, int32_t key, char16_t character, uint8_t extraState);

    std::unique_ptr<YAlphaMask> enterIcon;
    std::unique_ptr<YAlphaMask> backspaceIcon;
};

// A keyboard "Keyboard" for the edit's filter and multi-line flag, a child of the parent, typing
// into the edit.
YOnScreenKeyboard* ShowOnScreenKeyboard(YEdit& edit, YControl& parent);
