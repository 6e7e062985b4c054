#pragma once
// YEnableItem: a command item captioned "Enable" whose on/off state (a BoolBinding) switches
// another control, the target, whenever it changes: a panel's caption switch that turns the
// panel's contents on and off. The state goes either to the target's enabled state (which its
// sub-controls follow) or, in the sub-controls mode, to the target's EnabledSubControls flag, so
// that the target itself (and the caption switch on it) stays usable.
//
//     bool postEnabled = true;
//     auto* item = new YEnableItem(BoolBinding::To(postEnabled), panel, EnableMode::SubControls,
//                                  ItemSwitch::Switchable);
//     panel->AddAttachment(item);     // the caption button toggles postEnabled and the panel
//
// The item stays enabled while the target's sub-controls are off (EnabledWithSubControls clear),
// draws its content at full alpha and carries the order key 10. The state is applied once at
// construction and again, with a repaint of the target, each time the item's press event runs.
// The target may be absent, and may go before the item: the item then touches nothing. GUI
// thread only.

#include "controls/YControl.h"
#include "controls/YControlAttachment.h"

enum class EnableMode : bool {
    Enabled = false,     // YControl::SetEnabled on the target
    SubControls = true,  // the target's EnabledSubControls flag
};

class YEnableItem : public YControlAttachment {
public:
    // The order key of the item's caption button: after the items of key 0.
    static constexpr int8_t EnableOrderKey = 10;

    YEnableItem(const BoolBinding& state, YControl* target, EnableMode mode, ItemSwitch switching);
    ~YEnableItem() override;

    // Writes the current state into the target (nothing without one).
    virtual void ApplyToTarget();

    YControl* GetTarget() const { return target; }
    EnableMode GetMode() const { return mode; }

private:
    void OnToggled(EventArgument& args);
    void OnTargetDestroyed(ControlEventArgs& args);

    YControl* target = nullptr;
    EnableMode mode;
};
