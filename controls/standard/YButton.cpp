/*
 * Implements the push button, its dialog-row variants and its switchable form, alone or in a group
 * sharing one integer. Mouse and Enter messages set a held mark on press; the release clears it
 * and leads to Click, which may toggle the button, reports the change and the click, and ends a
 * modal window when the button has a modal value. The on state is read from the group's integer if
 * there is one and from the switched binding otherwise. Painting merges on and held into one
 * pressed state and turns it into a translucent overlay.
 */
#include "controls/standard/YButton.h"

#include <algorithm>

#include "controls/ControlInternals.h"
#include "controls/standard/FocusRing.h"
#include "core/KeywordSwitch.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/software/BlendRules.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"

namespace {

// The corner of the ring a focused button without background draws round itself.
constexpr int32_t FocusRingCorner = 3;

// What a dialog button of one kind shows and the result it ends a modal window with. ModalNone, as
// for Process, makes a click leave the window open.
struct DialogButtonFace {
    const char* text;
    StdIcon icon;
    int32_t modalValue;
};

// By DialogButtonKind.
constexpr DialogButtonFace DialogButtonFaces[] = {
    {"Ok", StdIcon::Ok, ModalOk},   {"Cancel", StdIcon::Cancel, ModalCancel}, {"Close", StdIcon::Close, ModalCancel},
    {"Yes", StdIcon::Ok, ModalYes}, {"No", StdIcon::Cancel, ModalNo},         {"Process", StdIcon::Process, ModalNone},
};

YPoint PositionOf(const ControlMessage& message)
{
    return YPoint{message.x, message.y};
}

bool IsEnter(const ControlMessage& message, int32_t type)
{
    return message.type == type && message.key == vk::Enter;
}

// Shared by the property and the window state code, so what SaveWindowState writes is found again
// by LoadWindowState under the same name.
const YKey SwitchedKey("switched");

// On, and not held by the mouse or Enter: a flat button shows being on, not a press. Being on
// overlays the contrast of the shape colour deeply (an icon of any colour keeps its contrast on
// it), a press the shape colour lightly, so that the two stay 3:1 apart.
bool IsOnAndNotHeld(const YButton& button)
{
    return button.IsOn() && (button.ButtonFlags & (YButton::HeldByMouse | YButton::HeldByEnter)) == 0;
}

}  // namespace

// ----- YButtonBase -----------------------------------------------------------------------------

YButtonBase::YButtonBase(YControl* parent, const YString& id, const YTextPainterPtr& content)
    : YCaptionedControl(parent, id, content)
{
}

YButtonBase::~YButtonBase() = default;

// Handlers run before this call returns, after the base class has finished its own reactivation.
void YButtonBase::Reactivate()
{
    YCaptionedControl::Reactivate();
    ControlEventArgs args;
    args.sender = this;
    ReactivationEvent.ExecuteImmediately(args);
}

// The value reaches the handlers in the extra field of the arguments, and they have run by the
// time this returns.
void YButtonBase::Trigger(int32_t value)
{
    ControlEventArgs args;
    args.sender = this;
    args.extra = value;
    TriggerEvent.ExecuteImmediately(args);
}

// ----- construction ----------------------------------------------------------------------------

YButton::YButton(YControl* parent, const YString& id, const YTextPainterPtr& content) : YButtonBase(parent, id, content)
{
    SetControlType(ControlKind::Button);
    SetFlag(ControlFlag::ShowsHoverState, true);
    SetFlag(ControlFlag::UpperCaseText, false);
    // The constructor's content goes through the same preparation as the contents set later, so
    // switching between them does not shift the alignment.
    PrepareContent(ContentHandle());
}

YButton::YButton(YControl* parent, const YString& id, DialogButtonKind kind) : YButton(parent, id, YTextPainterPtr())
{
    const auto index = static_cast<size_t>(kind);
    // A kind beyond the table leaves the button without a face and its modal value untouched; it
    // still gets the minimum height below.
    if (index < std::size(DialogButtonFaces)) {
        const DialogButtonFace& face = DialogButtonFaces[index];
        SetContentShared(MakeTextPainter(YString::FromLatin1(face.text), face.icon, YTextPainter::IconLeft));
        ModalValue = face.modalValue;
    }
    // Raises the height to the dialog minimum but keeps a larger one that is already set.
    SetMinClientSize(LayoutAxis::Y, std::max(GetMinClientSize().y, DialogMinimalClientHeight));
}

YButton::YButton(YControl* parent, const YString& id, const YTextPainterPtr& content, bool* flag)
    : YButton(parent, id, content)
{
    // This only makes the button able to switch; a click toggles it only if ClickToggles is set as
    // well.
    ButtonFlags |= Switchable;
    // The binding refers to the caller's variable, which must therefore outlive the button. With
    // null the button keeps the binding it was created with.
    if (flag != nullptr)
        switched = BoolBinding::To(*flag);
}

YButton::~YButton() = default;

// ----- state -----------------------------------------------------------------------------------

bool YButton::IsOn() const
{
    // A group takes precedence over the binding. If the shared integer is 3, the members whose
    // SwitchedValue is 3 are on.
    return Group != nullptr ? *Group == SwitchedValue : switched.Get();
}

// Needs a group: the pointer is dereferenced without a check, so callers test it first.
void YButton::GroupedToggle()
{
    if (*Group == SwitchedValue) {
        // Like a radio button, a member that is on stays on unless it is marked Unswitchable; then
        // the shared integer takes its UnswitchedValue.
        if ((ButtonFlags & Unswitchable) != 0) {
            *Group = UnswitchedValue;
            Invalidate();
        }
        return;
    }
    // Repaints the member that is about to go off. This must run before the assignment, while the
    // integer still names it: going from 1 to 2, the member with value 1 is found here. The walk
    // ends on coming back to this button or at a null link.
    for (YButton* member = NextInGroup; member != nullptr && member != this; member = member->NextInGroup)
        if (member->SwitchedValue == *Group)
            member->Invalidate();
    *Group = SwitchedValue;
    Invalidate();
}

void YButton::SetSwitched(bool on)
{
    if (Group != nullptr) {
        GroupedToggle();
        return;
    }
    // An unchanged state is neither written to the binding nor repainted.
    if (switched.Get() == on)
        return;
    switched.Set(on);
    Invalidate();
}

void YButton::SetSwitchedValue(int32_t value)
{
    // In a group the on state is a comparison with this value, so changing it can turn the button
    // on or off without any click; hence the repaint.
    SwitchedValue = value;
    Invalidate();
}

void YButton::SetUnswitchedValue(int32_t value)
{
    UnswitchedValue = value;
    Invalidate();
}

void YButton::SetGroup(int32_t* group)
{
    // The integer stays the caller's and must live as long as it is set here. Null returns the
    // button to its switched binding.
    Group = group;
    Invalidate();
}

void YButton::SetShowBackground(bool show)
{
    // The background is a matter of the control type: PaintBackground tests for NoBackground and
    // then draws only the overlay and the focus ring.
    SetControlType(show ? ControlKind::Button : ControlKind::NoBackground);
}

void YButton::BindSwitched(const BoolBinding& binding)
{
    switched = binding;
    Invalidate();
}

void YButton::BindState(const BoolBinding& binding)
{
    state = binding;
    Invalidate();
}

void YButton::SetModalButton()
{
    // Makes this the default button of its window. Registering as a message receiver is what lets
    // Enter reach HandleWindowMessage while another control has the focus.
    KeyButton = true;
    SetFont(StyleFont::Bold);
    // Without a window nothing is registered, so the button has to be in its window's tree before
    // this is called.
    if (ControlWindow* window = GetWindow() != nullptr ? GetWindow()->GetControlWindow() : nullptr)
        window->AddMessageReceiver(this);
}

// ----- contents --------------------------------------------------------------------------------

void YButton::PrepareContent(YTextPainterPtr& handle)
{
    // Editing goes through the handle, so other handles to the same painter keep their alignment.
    handle.Edit().alignment = 0;
}

void YButton::PrepareShared(YTextPainterPtr& target, const YTextPainterPtr& given)
{
    // Covers both the assignment and the edit: GetContent takes the same lock and so cannot pick
    // up a content that is set but not yet prepared.
    ScopedLock hold(CaptionLock());
    target = given;
    PrepareContent(target);
}

void YButton::SetSwitchedContent(const YTextPainterPtr& given)
{
    PrepareShared(switchedContent, given);
    ButtonFlags |= UseSwitchedContent;
    Invalidate();
}

void YButton::ClearSwitchedContent()
{
    // Drops only the flag; the painter stays stored but is no longer chosen.
    ButtonFlags &= uint8_t(~UseSwitchedContent);
    Invalidate();
}

void YButton::SetStateContent(const YTextPainterPtr& given)
{
    PrepareShared(stateContent, given);
    Invalidate();
}

void YButton::SetAlternateContent(const YTextPainterPtr& given)
{
    PrepareShared(alternateContent, given);
    Invalidate();
}

// Picks the content by precedence: the alternate one if it fits, then the state content, then the
// switched one, then the caption. An empty content is passed over in favour of the next. The
// handle is copied while the lock is held.
YTextPainterPtr YButton::GetContent(YDrawer* drawer, int32_t width, int32_t height)
{
    ScopedLock hold(CaptionLock());
    // Whether the alternate fits has to be measured, so without a drawer or a positive width it is
    // not considered.
    if ((ButtonFlags & UseAlternateContent) != 0 && drawer != nullptr && width > 0 && !alternateContent.IsEmpty()) {
        int32_t w = 0;
        int32_t h = 0;
        alternateContent->GetSize(alternateContent, *drawer, w, h);
        // Both dimensions must fit; an alternate of 80 x 20 is refused in a space of 100 x 16.
        if (w <= width && h <= height)
            return alternateContent;
    }
    if (state.Get() && !stateContent.IsEmpty())
        return stateContent;
    if ((ButtonFlags & UseSwitchedContent) != 0 && switched.Get() && !switchedContent.IsEmpty())
        return switchedContent;
    return YCaptionedControl::GetContent(drawer, width, height);
}

// ----- properties and state --------------------------------------------------------------------

void YButton::LoadProperties(YElement& node)
{
    YCaptionedControl::LoadProperties(node);
    // Sets or clears one bit. An absent attribute leaves the bit as it was, so a flag set in code
    // survives markup that does not mention it, while an explicit 0 clears it.
    auto flag = [&](const YKey& name, uint8_t& field, uint8_t bit) {
        if (!node.HasAttribute(name))
            return;
        field = node.GetAttribute().ToInt() != 0 ? uint8_t(field | bit) : uint8_t(field & ~bit);
    };
    flag(YKey("switchable"), ButtonFlags, Switchable);
    flag(YKey("unswitchable"), ButtonFlags, Unswitchable);
    flag(YKey("buttoncolored"), ColorFlags, ColoredSwitch);
    if (node.HasAttribute(SwitchedKey))
        SetSwitched(node.GetAttribute().ToInt() != 0);
    if (node.HasAttribute(YKey("switchedvalue")))
        SetSwitchedValue(node.GetAttribute().ToInt());
    if (node.HasAttribute(YKey("unswitchedvalue")))
        SetUnswitchedValue(node.GetAttribute().ToInt());
    // A negative result of the keyword search is raised to 0, so no negative modal value is
    // stored.
    if (node.HasAttribute(YKey("modalvalue")))
        ModalValue = std::max(ModalValueKeywords.Find(node.GetAttribute().ToText()), 0);
    if (node.HasAttribute(YKey("showbackground")))
        SetShowBackground(node.GetAttribute().ToInt() != 0);
}

// Returns whether anything was written to the node, by the base class or here. A button that
// neither switches nor belongs to a group adds nothing of its own.
bool YButton::SaveWindowState(YElement& node)
{
    bool wrote = YCaptionedControl::SaveWindowState(node);
    if (Group == nullptr && (ButtonFlags & Switchable) == 0)
        return wrote;
    node.SetAttribute(SwitchedKey, YVariant(int32_t(IsOn() ? 1 : 0)));
    return true;
}

void YButton::LoadWindowState(YElement& node)
{
    YCaptionedControl::LoadWindowState(node);
    if (!node.HasAttribute(SwitchedKey))
        return;
    const int32_t value = node.GetAttribute().ToInt();
    if (Group != nullptr) {
        // A saved 0 is passed over in a group: the member saved as on is the one to write the
        // shared integer, and the others have nothing to add.
        if (value != 0)
            GroupedToggle();
    } else if ((ButtonFlags & Switchable) != 0) {
        // Only the low byte counts, so 1 reads as on and 256 as off.
        SetSwitched((value & 0xFF) != 0);
    }
}

void YButton::UpdateVisualState()
{
    YCaptionedControl::UpdateVisualState();
    // Held marks do not survive a visual update. A release that comes later finds no mark and
    // makes no click, which is why the press handlers must not cause such an update after setting
    // one.
    ButtonFlags &= uint8_t(~(HeldByMouse | HeldByEnter));
}

uint8_t YButton::GetDrawState()
{
    // Only these three flags are taken from the base class; pressed is decided below from the
    // button's own state.
    DrawState drawState = DrawState(YCaptionedControl::GetDrawState()) &
                          (DrawStateFlag::Enabled | DrawStateFlag::Focused | DrawStateFlag::Highlighted);
    if (IsOn() || (ButtonFlags & (HeldByMouse | HeldByEnter)) != 0)
        drawState |= DrawStateFlag::Pressed;
    return drawState;
}

StdCursor YButton::GetCursorAt(const YPoint&, StyleCursor*&)
{
    return StdCursor::Link;
}

// ----- clicks ----------------------------------------------------------------------------------

void YButton::Click(const YPoint& position)
{
    // The toggle comes first, so handlers of the change and click events already see the new
    // state.
    if ((ButtonFlags & Switchable) != 0 && (ButtonFlags & ClickToggles) != 0) {
        if (Group != nullptr) {
            GroupedToggle();
        } else {
            switched.Set(!switched.Get());
            Invalidate();
        }
    }
    ControlEventArgs change;
    change.sender = this;
    // Posted on each click, also for a button that does not switch.
    OnChangeEvent.Post(&GetGlobalEventDispatcher(), change);
    ControlEventArgs click;
    click.sender = this;
    click.mouse = position;
    // An ordinary click is queued with the dispatcher, so its handlers run after this call and not
    // inside the message being handled.
    if (ModalValue == ModalNone) {
        ClickEvent.Post(&GetGlobalEventDispatcher(), click);
        return;
    }
    // With a modal value the handlers run at once, while the window is still open, and only then
    // is it ended. The window is looked up after they have run.
    ClickEvent.ExecuteImmediately(click);
    if (GetWindow() != nullptr)
        GetWindow()->EndModal(ModalValue);
}

// Returning true accepts the press. An override that returns false makes OnMessage take the held
// mark back, and the release then does not click.
bool YButton::OnPressStart(const YPoint&)
{
    return true;
}

void YButton::OnPressEnd(const YPoint& position)
{
    // Letting go outside the button cancels the click.
    if (HitTest(false, position, this))
        Click(position);
}

void YButton::OnKeyPressStart(const YPoint&) {}

// No hit test here, unlike the mouse release: Enter clicks wherever the pointer is.
void YButton::OnKeyPressEnd(const YPoint& position)
{
    Click(position);
}

int32_t YButton::EndEnterPress(const YPoint& position)
{
    // Only the press this button took clicks it: a key-up whose key-down went elsewhere (it may
    // have opened this dialog) would confirm what the user has not seen.
    if ((ButtonFlags & HeldByEnter) == 0)
        return 1;
    // The mark is cleared and the button redrawn before the click, whose handlers may run for long
    // or end the window.
    ButtonFlags &= uint8_t(~HeldByEnter);
    Refresh();
    OnKeyPressEnd(position);
    return 1;
}

int32_t YButton::OnMessage(ControlMessage& message)
{
    const YPoint position = PositionOf(message);
    switch (message.type) {
    // The second press of a double click counts as a press of its own, so two quick clicks give
    // two clicks.
    case MessageLeftDown:
    case MessageLeftDoubleClick:
        // Ctrl+Alt without Shift is the developers' combination: no press.
        if ((message.keyState & keystate::Modifiers) == (keystate::Ctrl | keystate::Alt))
            return 1;
        // Marked before OnPressStart, so an override sees the button as held already.
        ButtonFlags |= HeldByMouse;
        if (!OnPressStart(position))
            ButtonFlags &= uint8_t(~HeldByMouse);
        Invalidate();
        return 1;
    case MessageLeftUp:
        // A release whose press began elsewhere is not a click; it goes on to the base class.
        if ((ButtonFlags & HeldByMouse) == 0)
            break;
        ButtonFlags &= uint8_t(~HeldByMouse);
        Refresh();
        OnPressEnd(position);
        return 1;
    default: break;
    }
    if (IsEnter(message, MessageKeyDown)) {
        ButtonFlags |= HeldByEnter;
        Invalidate();  // a Refresh would lay out again, which drops the held marks
        OnKeyPressStart(position);
        return 1;
    }
    if (IsEnter(message, MessageKeyUp))
        return EndEnterPress(position);
    return YButtonBase::OnMessage(message);
}

// Receives what SetModalButton registered for: Enter anywhere in the window presses the default
// button. The release goes through the same check as for a focused button, so only a press taken
// here or there clicks.
int32_t YButton::HandleWindowMessage(ControlMessage& message)
{
    const YPoint position = PositionOf(message);
    if (IsEnter(message, MessageKeyDown)) {
        OnKeyPressStart(position);
        ButtonFlags |= HeldByEnter;
        Invalidate();  // as for the focused button's press
        return 1;
    }
    if (IsEnter(message, MessageKeyUp))
        return EndEnterPress(position);
    return YButtonBase::HandleWindowMessage(message);
}

// ----- painting --------------------------------------------------------------------------------

int32_t YButton::OverlayAlpha(uint8_t drawState, uint8_t styleAlpha) const
{
    // Shifts the style's alpha to 1 to 256, so that an alpha of 255 multiplies by exactly one
    // after the shift by 8.
    const uint32_t base = uint32_t(styleAlpha) + 1;
    if (DrawState(drawState).Has(DrawStateFlag::Pressed)) {
        // A strength of 0 switches the pressed overlay off; the negative result tells PaintOverlay
        // to draw nothing.
        if (PressedStrength == 0)
            return -1;
        const uint32_t a = ((base * PressedStrength) >> 8) & 0xFF;
        // At full style alpha and full pressed strength an on button ends at alpha 230 and a held
        // one at 70. By the same scaling a highlighted button gets 30 and an idle one with overlay
        // 10.
        const uint32_t strength = IsOnAndNotHeld(*this) ? 230 : 70;
        return int32_t(((a * strength + strength) >> 8) & 0xFF);
    }
    if (DrawState(drawState).Has(DrawStateFlag::Highlighted))
        return int32_t(((base * 30) >> 8) & 0xFF);
    if ((ButtonFlags & IdleOverlay) != 0)
        return int32_t(((base * 10) >> 8) & 0xFF);
    return 0;
}

bool YButton::PaintOverlay(YDrawer& drawer)
{
    if (OverlayOpacity == 0)
        return true;
    const DrawState drawState(GetDrawState());
    // At full strength the content's highlight follows the pressed state, so it changes together
    // with the overlay.
    if (PressedStrength == 255)
        Highlighted = drawState.Has(DrawStateFlag::Pressed);
    // A forced highlight of 0 or 1 overrides the value above, reversed if the content is inverted;
    // any other number leaves it alone.
    if (ForcedHighlight == 0 || ForcedHighlight == 1)
        Highlighted = (ForcedHighlight == 1) != GetInvertedContent();
    YColor color = drawer.GetColor(StyleColor::Shape);
    const int32_t a = OverlayAlpha(drawState, uint8_t(color >> 24));
    if (a < 0)
        return true;
    if (drawState.Has(DrawStateFlag::Pressed) && IsOnAndNotHeld(*this))
        color = ContrastColor(color);
    // Scales by the button's own opacity in the same way: 230 at opacity 255 stays (231 * 255) >>
    // 8 = 230.
    const uint32_t alpha = ((uint32_t(a) + 1) * OverlayOpacity) >> 8;
    if (alpha == 0)
        return true;
    const YPoint size = GetEffectiveSize();
    // The rectangle includes its last pixel: a width of 100 runs from 0 to 99.
    YRect rect{0, 0, size.x - 1, size.y - 1};
    // The colour's own alpha is replaced, as OverlayAlpha has already worked it in; keeping it
    // would apply it twice.
    drawer.FillRectangle(rect, ((alpha & 0xFF) << 24) | (color & 0x00FFFFFFu), BlendModeAlphaBlend);
    return true;
}

bool YButton::PaintBackground(YDrawer& drawer)
{
    if (Kind() == ControlKind::NoBackground) {
        PaintOverlay(drawer);
        // The style draws no ring for a button without background: the button draws it itself.
        if (DrawState(GetDrawState()).Has(DrawStateFlag::Focused)) {
            const YPoint size = GetEffectiveSize();
            PaintFocusRing(drawer, YRect{0, 0, size.x - 1, size.y - 1}, FocusRingCorner);
        }
        return true;
    }
    // Set anew on each paint, green for on and red for off, so the colour also follows a bound
    // variable or group integer that was changed from outside.
    if ((ButtonFlags & Switchable) != 0 && (ColorFlags & ColoredSwitch) != 0)
        SetColorize(IsOn() ? 0xFF00FF00u : 0xFFFF0000u);
    return YCaptionedControl::PaintBackground(drawer);
}
