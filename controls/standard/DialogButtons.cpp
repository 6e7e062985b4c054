/*
 * Builds the rows of buttons at the bottom of a dialog. A row begins with a new bottom layout,
 * which is the control's last layout at that moment, so the buttons made next land in it through
 * AddDialogButton. Only when the row is complete does MoveLastLayoutToFront bring it before the
 * other layouts. Moving it earlier would send the remaining buttons into whichever layout had
 * become the last.
 */
#include "controls/standard/DialogButtons.h"

#include <algorithm>

#include "controls/YLayout.h"
#include "controls/layouts/YGridLayout.h"
#include "controls/layouts/YLineLayouts.h"

namespace {

bool ShowsSomething(const YTextPainterPtr& content)
{
    // The handle has to be tested first, because the flags below are read through it.
    if (content.IsEmpty())
        return false;
    return (content->flags & (YTextPainter::HasIcon | YTextPainter::HasDocument)) != 0 || !content.GetText().IsEmpty();
}

YTextPainterPtr Face(const char* text, StdIcon icon)
{
    return MakeTextPainter(YString::FromLatin1(text), icon, YTextPainter::IconLeft);
}

YButton* AddRowButton(YControl& control, const char* text, StdIcon icon, int32_t modalValue, KeyButton key,
                      const YTextPainterPtr& replacement)
{
    YButton* button = AddDialogButton(control, Face(text, icon), modalValue, key);
    if (ShowsSomething(replacement))
        button->SetContentShared(replacement);
    return button;
}

// The bottom row is arranged first, so that it takes the bottom strip of the whole control.
void MoveLastLayoutToFront(YControl& control)
{
    PtrArray<YLayout>& layouts = control.GetLayouts();
    // With layouts A, B and the new row R, the rotation gives R, A, B, so the others keep their
    // order. A single layout is already in front.
    if (layouts.GetCount() > 1)
        std::rotate(layouts.data, layouts.data + layouts.GetCount() - 1, layouts.data + layouts.GetCount());
}

YButton* AddSingleButtonRow(YControl& control, const char* text, StdIcon icon, const YTextPainterPtr& content)
{
    // Constructing the layout on the control is enough to attach it, so its pointer is not kept.
    new YSideLayout(&control, SideBottom);
    YButton* button = AddRowButton(control, text, icon, ModalOk, KeyButton::Yes, content);
    MoveLastLayoutToFront(control);
    return button;
}

}  // namespace

YButton* AddDialogButton(YControl& control, const YTextPainterPtr& content, int32_t modalValue, KeyButton key)
{
    auto* button = new YButton(&control, YString(), content);
    const int32_t layouts = control.GetLayouts().GetCount();
    // A control without layouts gets its grid here; the rows above have always added theirs before
    // this call.
    YLayout* layout = layouts > 0 ? control.GetLayouts()[layouts - 1] : new YGridLayout(&control, 1);
    layout->AddControl(button);
    button->SetMinClientSize(LayoutAxis::Y, YButton::DialogMinimalClientHeight);
    button->ModalValue = modalValue;
    if (key == KeyButton::Yes)
        button->SetModalButton();
    return button;
}

YButton* AddOkCancelButtons(YControl& control, OkCancelKey key, YButton** okButton, const YTextPainterPtr& okContent,
                            const YTextPainterPtr& cancelContent)
{
    new YSideLayout(&control, SideBottom);
    YButton* ok = AddRowButton(control, "Ok", StdIcon::Ok, ModalOk,
                               key == OkCancelKey::Ok ? KeyButton::Yes : KeyButton::No, okContent);
    if (okButton != nullptr)
        *okButton = ok;
    YButton* cancel = AddRowButton(control, "Cancel", StdIcon::Cancel, ModalCancel,
                                   key == OkCancelKey::Cancel ? KeyButton::Yes : KeyButton::No, cancelContent);
    MoveLastLayoutToFront(control);
    return cancel;
}

YButton* AddCloseButton(YControl& control, const YTextPainterPtr& content)
{
    return AddSingleButtonRow(control, "Close", StdIcon::Close, content);
}

YButton* AddOkButton(YControl& control, const YTextPainterPtr& content)
{
    return AddSingleButtonRow(control, "Ok", StdIcon::Ok, content);
}
