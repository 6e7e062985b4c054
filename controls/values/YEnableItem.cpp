#include "controls/values/YEnableItem.h"

#include "controls/YControl.h"
#include "controls/values/YValueDescriptor.h"

YEnableItem::YEnableItem(const BoolBinding& state, YControl* itemTarget, EnableMode itemMode, ItemSwitch switching)
    : YControlAttachment(YString("Enable"), MakeTextPainter("Enable", TextLayout::SingleLineVCenter), switching, state),
      target(itemTarget), mode(itemMode)
{
    // The switch must stay usable while it turns its target's sub-controls off, keeps its
    // content fully opaque, and sorts after the other caption items ("Wrap" and the like).
    flags &= ~EnabledWithSubControls;
    flags |= FullContentAlpha;
    orderKey = EnableOrderKey;
    if (target != nullptr) {
        target->DestroyedEvent.Connect(this, &YEnableItem::OnTargetDestroyed);
        ApplyToTarget();
    }
    pressEvent.AddHandler(this, &YEnableItem::OnToggled);
}

YEnableItem::~YEnableItem() = default;

void YEnableItem::ApplyToTarget()
{
    if (target == nullptr)
        return;
    const bool on = toggle.Get();
    if (mode == EnableMode::SubControls)
        target->SetFlag(ControlFlag::EnabledSubControls, on);
    else
        target->SetEnabled(on);
}

void YEnableItem::OnToggled(EventArgument&)
{
    ApplyToTarget();
    if (target != nullptr)
        target->Refresh();
}

void YEnableItem::OnTargetDestroyed(ControlEventArgs&)
{
    target = nullptr;
}
