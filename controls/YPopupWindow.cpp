#include "controls/YPopupWindow.h"

YPopupWindow::YPopupWindow(YControl* anchor, const YString& id) : YControl(GuiRootOf(anchor), id)
{
    YControl* owner = anchor != nullptr && !anchor->TestFlag(ControlFlag::IsRoot) ? anchor : nullptr;
    InitWindow(owner, YString(), {.size = YPoint{1, 1}});
    SetFlag(ControlFlag::CloseOnDeactivate, true);
    SetFlag(ControlFlag::ActivateOnHover, true);
    SetFlag(ControlFlag::autosavestate, false);
    SetFlag(ControlFlag::movetoscreencenter, false);
    SetFlag(ControlFlag::MoveFromDragAreaOnly, false);
    SetCaptionType(CaptionKind::None);
    // A popup that is given a caption (a titled menu) closes from it and offers its help; it
    // has no use for minimising, maximising or collapsing.
    SetCaptionButtons(0x01 | 0x08);
    Refresh();
    SetControlType(ControlKind::Menu);
}

void YPopupWindow::CloseWithValue(int32_t value)
{
    if (ControlWindow* window = GetControlWindow())
        window->EndWith(value);
    Dismiss();
    PopupValueArgs args;
    args.sender = this;
    args.value = value;
    valueEvent.Post(&GetGlobalEventDispatcher(), args);
}

void YPopupWindow::CloseWithItemValue(ControlEventArgs& args)
{
    auto* item = static_cast<YControl*>(args.sender);
    const HashSetSlot* cell = item != nullptr ? item->GetTaggedData().Find(0) : nullptr;
    CloseWithValue(cell != nullptr ? int32_t(reinterpret_cast<intptr_t>(cell->pointer)) : 0);
}
