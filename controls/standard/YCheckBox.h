#pragma once
// YCheckBox: the check box, and with a YRadioGroup the radio button. A captioned control whose
// content is its label; the style paints the box for its state beside it. The state is a small
// signed number: 0 off, 1 on, 2 grayed. A plain box toggles off and on, a three-state box
// cycles off, on, grayed. The state lives in the box or in the owner's byte (YBinding).
//
//     int8_t setting = 1;
//     auto* box = new YCheckBox(panel, "loop", MakeTextPainter("Loop", TextLayout::SingleLineVCenter),
//                               YBinding<int8_t>::To(setting));     // reads and writes setting
//     box->OnChangeEvent.Connect(owner, &Owner::OnLoop);            // the user's changes
//
//     YRadioGroup group;                 // outlives its boxes, or clears them when it goes
//     group.Add(first); group.Add(second);
//
// Rules:
// - Construction limits the state in the storage in use (an owner's byte included): a negative
//   state becomes 1, one above 2 becomes 2; the result is also the default state. Later setters
//   (SetState, "check", LoadWindowState) store values unchanged; painting a state outside 0..2
//   throws from GetStateImage, which the paint dispatch catches, so such a box is not drawn.
// - The user's changes (a left press on the box, Enter, a reset, the menu) run the on-change
//   event at once, a toggle even when nothing changed; changes by code run no event.
// - A right click opens the context menu or resets to the default state, as RightClickResets
//   (controls/ClickRules.h) chooses by Ctrl alone and the GUI setting "RightClickDefault".
// - In a group, every change of a member's state checks that member and unchecks the others,
//   whatever the new state: a radio button cannot be switched off by the user.
// - A group and its members forget each other when either goes: the group's destruction or
//   Clear leaves its boxes plain check boxes; a destroyed box leaves its group.
//
// Threads: GUI thread only.

#include <cstdint>
#include <vector>

#include "controls/YBinding.h"
#include "controls/standard/YCaptionedControl.h"

struct PopupChoiceArgs;
class YRadioGroup;

class YCheckBox : public YCaptionedControl {
public:
    // Bits of BoxFlags.
    static constexpr uint8_t RadioButtonLook = 0x01;  // "radiobutton"
    static constexpr uint8_t ThreeState = 0x02;       // "threestate"
    static constexpr uint8_t CheckBoxContentAlpha = 180;
    // The context menu's commands.
    static constexpr int64_t DefaultValueCommand = 1;
    static constexpr int64_t HelpCommand = 2;

    // The state storage from the binding: bound to its outside byte, own storage holding its
    // value, or own storage starting at 0.
    YCheckBox(YControl* parent, const YString& id, const YTextPainterPtr& content, const YBinding<int8_t>& binding);
    ~YCheckBox() override;

    // ----- YControl and YCaptionedControl operations ----------------------------------------
    // The captioned properties, then "threestate", "default" (the default state only), "check"
    // (stored as by SetState) and "radiobutton", each read as an 8-bit integer.
    void LoadProperties(YElement& node) override;
    // Left press on the box and Enter down toggle; right release resets or opens the menu;
    // Enter up is taken; the rest goes to the control core.
    int32_t OnMessage(ControlMessage& message) override;
    // The "link" cursor everywhere on the box.
    StdCursor GetCursorAt(const YPoint& point, StyleCursor*& cursor) override;
    bool ShowsHover() override { return true; }
    // The control's, then the check state, the radio look and the box's own image for a state
    // of 0..2.
    void Describe(ControlElement& element) override;
    // The core's state, then "check" as a 32-bit integer.
    bool SaveWindowState(YElement& node) override;
    // The core's state, then the low byte of "check", or the default state without it; no
    // repaint, no group update, no event.
    void LoadWindowState(YElement& node) override;
    // The control core's reset of a control without stored state: the children's reset, then
    // the default state; no repaint, no group update, no event.
    void NotifyStateLoaded() override;

    // ----- the state --------------------------------------------------------------------------
    int8_t GetState() const { return *state.pointer; }
    // The storage in use (the own value or the bound byte).
    const int8_t* GetStateStorage() const { return state.pointer; }
    bool UsesOwnStorage() const { return state.IsOwnStorage(); }
    // Switches to the bound byte or back to the own storage, or stores the value; a request
    // that changes nothing does nothing. After a change: a repaint and the group update.
    void SetState(const YBinding<int8_t>& binding);
    // The user's toggle: the next state, a repaint and the group update when it changed, then
    // the on-change event in any case.
    void Toggle();
    // A right click (its modifiers decide): the context menu or ResetToDefaultState.
    void ResetToDefault(const ControlMessage& message);
    // When the state differs from the default: the default, a repaint, the group update, the
    // on-change event, then Actualise.
    void ResetToDefaultState();
    // The popup "Menu" at the pointer: "Default value", and "Help" when the box has a help text.
    void ShowContextMenu();
    void OnMenuCommand(int64_t command);
    // Checked by a group or flagged "radiobutton": the style paints the radio look.
    bool IsRadioButton() const { return Group != nullptr || (BoxFlags & RadioButtonLook) != 0; }

    // The own image of state 0, 1 or 2 while it is set, else null (the style's image is used).
    // Any other state throws YException (code 0).
    const YTextPainterPtr* GetStateImage(int32_t checkState) const;
    // Sets the own image of state 0, 1 or 2 (an empty content clears it); other states are
    // ignored. Repaints.
    void SetStateImage(int32_t checkState, const YTextPainterPtr& content);

    YRadioGroup* Group = nullptr;  // set by YRadioGroup::Add
    uint8_t BoxFlags = 0;
    int32_t DefaultState = 0;

private:
    friend class YRadioGroup;
    // Writes through the storage in use.
    void Write(int8_t value) { state.Set(value); }
    // After a change by SetState, "check", a toggle or a reset: repaint, then the group.
    void AfterChange();
    void OnMenuChoice(PopupChoiceArgs& args);

    YBinding<int8_t> state;
    YTextPainterPtr images[3];  // off, on, grayed
    uint8_t imageFlags = 0;     // bit n: images[n] is set
};

// The boxes that exclude each other, owned by whoever creates them (a settings panel, the
// on-screen keyboard).
class YRadioGroup {
public:
    YRadioGroup() = default;
    YRadioGroup(const YRadioGroup&) = delete;
    YRadioGroup& operator=(const YRadioGroup&) = delete;
    // The members become plain check boxes.
    ~YRadioGroup();

    // Appends the box and makes this its group (taking it out of another group first). When the
    // group has a current member, the box is set to 0 without repaint or event; otherwise a box
    // with a non-zero state becomes the current member.
    void Add(YCheckBox* box);
    // Forgets every member (each becomes a plain check box); the current member stays.
    void Clear();
    // The box checks itself and unchecks the others, repainting those it changes, and becomes
    // the current member.
    void Update(YCheckBox& box);
    // The box goes: it leaves the members, and is no longer the current one.
    void Remove(YCheckBox* box);

    int32_t GetCount() const { return int32_t(members.size()); }
    YCheckBox* GetMember(int32_t index) const;
    YCheckBox* GetCurrent() const { return current; }

private:
    std::vector<YCheckBox*> members;
    YCheckBox* current = nullptr;
};
