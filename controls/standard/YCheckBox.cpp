/*
 * Runs a check box with two or three states, and the radio groups that keep one of their boxes
 * chosen. The state lies behind a pointer that leads either to the box's own storage or to a
 * variable outside, as the constructor and SetState decide. A click or Enter goes through Toggle:
 * it writes the new state, calls AfterChange to repaint and let the group settle its members, then
 * runs ExecuteOnChange. Box and group point at each other, so each one unhooks itself when it is
 * destroyed.
 */
#include "controls/standard/YCheckBox.h"

#include <algorithm>

#include "controls/ClickRules.h"
#include "controls/ControlInternals.h"
#include "controls/StyleElements.h"
#include "controls/lists/PopupList.h"
#include "core/YException.h"
#include "gui/GuiSettings.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"
#include "text/YVariant.h"

namespace {

constexpr int32_t EnterKey = 13;

const YKey CheckKey("check");

bool IsCheckState(int32_t state)
{
    return state >= 0 && state <= 2;
}

// An attribute's value as the 8-bit integer the properties take.
int8_t Int8Of(YElement& node)
{
    // Reads the attribute that the caller has just found with HasAttribute, and keeps its low 8
    // bits: 256 becomes 0.
    return static_cast<int8_t>(node.GetAttribute().ToInt());
}

}  // namespace

// ----- construction ----------------------------------------------------------------------------

YCheckBox::YCheckBox(YControl* parent, const YString& id, const YTextPainterPtr& content,
                     const YBinding<int8_t>& binding)
    : YCaptionedControl(parent, id, content)
{
    if (binding.BindsOutside())
        state.pointer = binding.pointer;
    else if (binding.StoresValue())
        state.value = binding.value;
    // A starting value outside 0..2 is corrected in place: -3 becomes 1 and 7 becomes 2. The
    // corrected value is also the default that a reset returns to.
    const int8_t given = GetState();
    const int8_t limited = given < 0 ? int8_t(1) : given > 2 ? int8_t(2) : given;
    if (limited != given)
        Write(limited);
    DefaultState = limited;
    SetControlType(ControlKind::CheckBox);
    SetLayoutRatio(LayoutAxis::Y, 0);
    SetFlag(ControlFlag::ShowsHoverState, true);
    SetFlag(ControlFlag::UpperCaseText, false);
    ContentAlpha = CheckBoxContentAlpha;
}

YCheckBox::~YCheckBox()
{
    if (Group != nullptr)
        Group->Remove(this);
}

// ----- state -----------------------------------------------------------------------------------

void YCheckBox::AfterChange()
{
    Invalidate();
    // Update gives this box 1 whatever was just written to it. A grouped box toggled from 1 to 0
    // is therefore back at 1 when ExecuteOnChange runs.
    if (Group != nullptr)
        Group->Update(*this);
}

// Binds to an outside variable, stores a value or goes back to own storage, depending on the
// binding. Each branch returns early when its target is already in place, and ExecuteOnChange is
// not called here, unlike in Toggle.
void YCheckBox::SetState(const YBinding<int8_t>& binding)
{
    if (binding.BindsOutside()) {
        if (state.pointer == binding.pointer)
            return;
        state.pointer = binding.pointer;
    } else if (binding.StoresValue()) {
        if (*state.pointer == binding.value)
            return;
        Write(binding.value);
    } else {
        if (state.IsOwnStorage())
            return;
        state.pointer = &state.value;
    }
    AfterChange();
}

void YCheckBox::Toggle()
{
    // Three states run 0, 1, 2, 0, and -3 climbs through -2 and -1 to 0. With two states, 0
    // becomes 1 and any other value becomes 0.
    const int32_t s = GetState();
    // The remainder keeps the sign of s + 1, so a three-state box steps up through negatives.
    const int32_t next = (BoxFlags & ThreeState) != 0 ? (s + 1) % 3 : (s == 0 ? 1 : 0);
    if (next != s) {
        Write(static_cast<int8_t>(next));
        AfterChange();
    }
    ExecuteOnChange();
}

void YCheckBox::ResetToDefault(const ControlMessage& message)
{
    if (RightClickResets(message.keyState))
        ResetToDefaultState();
    else
        ShowContextMenu();
}

void YCheckBox::ResetToDefaultState()
{
    if (DefaultState == GetState())
        return;
    Write(static_cast<int8_t>(DefaultState));
    AfterChange();
    ExecuteOnChange();
    Actualise();
}

const YTextPainterPtr* YCheckBox::GetStateImage(int32_t checkState) const
{
    // Throws for a state outside 0..2, where SetStateImage just ignores it, so a caller with an
    // unchecked state has to test it first, as Describe does.
    if (!IsCheckState(checkState))
        throw YException(YString("Invalid checkbox state to get image to."), 0);
    return (imageFlags & (1u << checkState)) != 0 ? &images[checkState] : nullptr;
}

void YCheckBox::SetStateImage(int32_t checkState, const YTextPainterPtr& content)
{
    if (!IsCheckState(checkState))
        return;
    images[checkState] = content;
    // imageFlags holds one bit per state that has an image: state 2 uses the bit value 4, and an
    // empty content clears it.
    const auto bit = static_cast<uint8_t>(1u << checkState);
    imageFlags = content.IsEmpty() ? uint8_t(imageFlags & ~bit) : uint8_t(imageFlags | bit);
    Invalidate();
}

// ----- the context menu ------------------------------------------------------------------------

void YCheckBox::ShowContextMenu()
{
    if (GetGuiModule() == nullptr)
        return;  // no GUI to show a popup in
    auto* menu = new PopupMenu(this, YString("Menu"));
    MakeCurrentPopup(*menu);
    menu->AddItem(new PopupListItem(YString("Default value"), YString("Resets the parameter to its default value."),
                                    StdIcon::Reset, DefaultValueCommand));
    if (!GetHelpText().IsEmpty())
        menu->AddItem(new PopupListItem(YString("Help"), YString("Displays information about the parameter."),
                                        StdIcon::Help, HelpCommand));
    menu->choiceEvent.Connect(this, &YCheckBox::OnMenuChoice);
    menu->Open();
    menu->ShowModeless();
}

void YCheckBox::OnMenuChoice(PopupChoiceArgs& args)
{
    OnMenuCommand(args.value);
}

void YCheckBox::OnMenuCommand(int64_t command)
{
    if (command == DefaultValueCommand)
        ResetToDefaultState();
    else if (command == HelpCommand)
        ShowHelpPopup(this, true);
}

// ----- YControl operations ---------------------------------------------------------------------

void YCheckBox::LoadProperties(YElement& node)
{
    YCaptionedControl::LoadProperties(node);
    auto flag = [&](const YKey& name, uint8_t bit) {
        if (node.HasAttribute(name))
            BoxFlags = Int8Of(node) != 0 ? uint8_t(BoxFlags | bit) : uint8_t(BoxFlags & ~bit);
    };
    flag(YKey("threestate"), ThreeState);
    if (node.HasAttribute(YKey("default")))
        DefaultState = Int8Of(node);
    if (node.HasAttribute(CheckKey))
        SetState(YBinding<int8_t>(Int8Of(node)));
    flag(YKey("radiobutton"), RadioButtonLook);
}

int32_t YCheckBox::OnMessage(ControlMessage& message)
{
    switch (message.type) {
    case MessageLeftDown:
        // On the box: inside its visible area, and its circle when it is round.
        if (HitTest(false, YPoint{message.x, message.y}, this))
            Toggle();
        return 1;
    case MessageRightUp: ResetToDefault(message); return 1;
    case MessageKeyDown:
        if (message.key != EnterKey)
            break;
        Toggle();
        return 1;
    case MessageKeyUp:
        // The release of Enter is consumed as well, so the base class does not see half of a key
        // press.
        if (message.key == EnterKey)
            return 1;
        break;
    default: break;
    }
    return YCaptionedControl::OnMessage(message);
}

StdCursor YCheckBox::GetCursorAt(const YPoint&, StyleCursor*&)
{
    return StdCursor::Link;
}

bool YCheckBox::SaveWindowState(YElement& node)
{
    YCaptionedControl::SaveWindowState(node);
    node.SetAttribute(CheckKey, YVariant(int32_t(GetState())));
    return true;
}

void YCheckBox::LoadWindowState(YElement& node)
{
    YCaptionedControl::LoadWindowState(node);
    // A node without the attribute falls back to the default. AfterChange and ExecuteOnChange are
    // not called here.
    Write(node.HasAttribute(CheckKey) ? Int8Of(node) : static_cast<int8_t>(DefaultState));
}

void YCheckBox::NotifyStateLoaded()
{
    YCaptionedControl::NotifyStateLoaded();
    Write(static_cast<int8_t>(DefaultState));
}

// ----- YRadioGroup -----------------------------------------------------------------------------

YRadioGroup::~YRadioGroup()
{
    // Takes the back pointers out of the boxes; otherwise a box that outlives the group would call
    // Remove on a destroyed group in its destructor.
    Clear();
}

void YRadioGroup::Add(YCheckBox* box)
{
    // A box is in one group at a time, so that its destruction reaches every group that lists it.
    if (box->Group != nullptr && box->Group != this)
        box->Group->Remove(box);
    members.push_back(box);
    box->Group = this;
    // The first box with a non-zero state becomes current, and boxes added after it are set to 0.
    // Adding states 0, 1, 1 to a new group ends with 0, 1, 0 and the second box current.
    if (current != nullptr)
        box->Write(0);
    else if (box->GetState() != 0)
        current = box;
}

void YRadioGroup::Clear()
{
    for (YCheckBox* box : members)
        box->Group = nullptr;
    members.clear();
}

void YRadioGroup::Update(YCheckBox& box)
{
    for (YCheckBox* member : members) {
        const int8_t expected = member == &box ? 1 : 0;
        if (member->GetState() == expected)
            continue;
        // Written directly instead of through SetState, whose AfterChange would call Update again.
        // With A at 1 and B just toggled to 1, A goes to 0, B is skipped and B becomes current.
        member->Write(expected);
        member->Invalidate();
    }
    current = &box;
}

void YRadioGroup::Remove(YCheckBox* box)
{
    members.erase(std::remove(members.begin(), members.end(), box), members.end());
    box->Group = nullptr;
    // Without this, current could go on pointing at a box that is being destroyed.
    if (current == box)
        current = nullptr;
}

YCheckBox* YRadioGroup::GetMember(int32_t index) const
{
    return index >= 0 && index < GetCount() ? members[size_t(index)] : nullptr;
}

void YCheckBox::Describe(ControlElement& element)
{
    YControl::Describe(element);
    const int32_t checkState = GetState();
    element.checkState = checkState;
    element.radio = IsRadioButton();
    // An outside variable can hold a state beyond 0..2, for which GetStateImage would throw.
    if (checkState >= 0 && checkState <= 2)
        element.stateImage = GetStateImage(checkState);
}
