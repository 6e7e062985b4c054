#pragma once
// ControlKind: the control type of a control (YControl::ControlType, the "controltype" property)
// by name, from the one table gui/ControlKinds.def with each kind's number and keyword. The
// numbers are stored in files and fixed by the control type registry's creators: never renumber
// them. The style keeps one entry per kind in its per-kind tables (StyleControlTypeCount), indexed
// by KindNumber; a number of ControlKindCount or more names no kind, and stays that number.
//
//     switch (control->Kind()) {
//     case ControlKind::Panel: ...
//
//     ControlKindKeywords.Find(text)   // a "controltype" keyword's number, or -1
//
// Empty controls do not paint themselves (their nearest painting ancestor paints their area);
// a control that becomes a window keeps Empty, NoBackground and Menu and becomes Window otherwise.

#include <cstdint>

#include "core/KeywordSwitch.h"

enum class ControlKind : int32_t {
#define CONTROL_KIND(name, number, keyword) name = number,
#include "gui/ControlKinds.def"
#undef CONTROL_KIND
};

inline constexpr int32_t ControlKindCount = 0
#define CONTROL_KIND(name, number, keyword) +1
#include "gui/ControlKinds.def"
#undef CONTROL_KIND
    ;

// The kind's number: the index of its entry in per-kind tables and its stored form.
constexpr int32_t KindNumber(ControlKind kind) noexcept
{
    return static_cast<int32_t>(kind);
}

// The "controltype" keywords in number order ("empty" ... "menubar"); the property's fallback
// is Window.
extern const char* const ControlKindNames[ControlKindCount];
extern KeywordSwitch<ControlKindCount> ControlKindKeywords;

// The kind a "controltype" keyword names (in any case); Window for any other text.
ControlKind ControlKindFromKeyword(const YString& keyword) noexcept;
