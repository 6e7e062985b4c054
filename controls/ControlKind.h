#pragma once
// ControlKind: the control type of a control (YControl::ControlType, the "controltype" property)
// by name. The numbers are those of the "controltype" keywords (ControlTypeNames,
// core/KeywordSwitch.h) and are stored in files and fixed by the control type registry's
// creators: never renumber them. The style keeps one entry per kind in its per-type tables
// (StyleControlTypeCount); a number of ControlKindCount or more names no kind.
//
//     switch (control->Kind()) {
//     case ControlKind::Panel: ...
//
// Empty controls do not paint themselves (their nearest painting ancestor paints their area);
// a control that becomes a window keeps Empty, NoBackground and Menu and becomes Window otherwise.

#include <cstdint>

enum class ControlKind : int32_t {
    Empty = 0,
    NoBackground = 1,
    Window = 2,
    Panel = 3,
    Control = 4,
    Display = 5,
    Editor = 6,
    Static = 7,
    Button = 8,
    CaptionButton = 9,
    CheckBox = 10,
    Tracker = 11,
    VTracker = 12,
    Rotator = 13,
    Knob = 14,
    HScrollBar = 15,
    VScrollBar = 16,
    Edit = 17,
    Switcher = 18,
    Value = 19,
    Selector = 20,
    ProgressBar = 21,
    TabSet = 22,
    Menu = 23,
    MenuBar = 24,
};

inline constexpr int32_t ControlKindCount = 25;
