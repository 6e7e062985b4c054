#pragma once
// The cases of the right-click rule (controls/ClickRules.h) for tests: every modifier
// combination against both values of the "RightClickDefault" setting, with the outcome. The
// rule's own test checks RightClickResets against them; each control that follows the rule runs
// the same cases through its own messages, so a control that tests its modifiers by hand fails.

#include <cstdint>
#include <string>

#include "gui/VirtualKeys.h"

namespace clickrulestest {

struct RightClickCase {
    bool setting;  // "RightClickDefault"
    uint8_t keys;  // modifier bits of the click
    bool resets;   // else the context menu opens

    std::string Label() const { return "setting " + std::to_string(setting) + " keys " + std::to_string(keys); }
};

inline constexpr uint8_t Ctrl = keystate::Ctrl, Alt = keystate::Alt, Shift = keystate::Shift;

inline constexpr RightClickCase RightClickCases[] = {
    {false, 0, false},
    {false, Ctrl, true},
    {false, Ctrl | Shift, false},
    {false, Ctrl | Alt, false},
    {false, Ctrl | Alt | Shift, false},
    {false, Shift, false},
    {false, Alt, false},
    {false, Alt | Shift, false},
    {true, 0, true},
    {true, Ctrl, false},
    {true, Ctrl | Shift, true},
    {true, Ctrl | Alt, true},
    {true, Ctrl | Alt | Shift, true},
    {true, Shift, true},
    {true, Alt, true},
    {true, Alt | Shift, true},
};

}  // namespace clickrulestest
