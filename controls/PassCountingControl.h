#pragma once
// A control that counts its visual-state passes, for tests of how often a change lays a tree
// out (tests only).
//
//     auto* panel = new PassCountingControl(window, "panel");
//     ... panel->passes == 1

#include <cstdint>

#include "controls/YControl.h"

class PassCountingControl : public YControl {
public:
    using YControl::YControl;
    void UpdateVisualState() override
    {
        ++passes;
        YControl::UpdateVisualState();
    }
    int32_t passes = 0;
};
