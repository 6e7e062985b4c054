#pragma once
// StdIcon: the style's standard icons, the small masks that buttons, menus, captions and styled
// text show in a colour of the style (YDrawer::GetStdIcon, DrawerStyle::GetStdIcon). An icon's
// number is the one that style definitions, icon tables, element files ("icon" attributes,
// <img icon=...>) and the "stdicon" value kind store, and its name is the style language's; the
// enumerators, the names and the name lookup come from the one table graphics/drawing/StdIcons.def.
//
// Rules:
// - A name becomes an icon through FindStdIcon (no case and no diacritics, KeywordSwitch); an
//   unknown name is StdIcon::NoIcon. A stored number becomes an icon through
//   FromStyleNumber<StdIcon> (graphics/drawing/StyleNumber.h) at the boundary that reads it, and
//   goes back through StyleNumber; every int32_t is accepted, and a number outside 0 ..
//   StdIconCount - 1 names no icon: it has no name and draws nothing.
// - StdIcon::NoIcon (-1) is "no icon", as a menu row without one (not "None": the X11 headers
//   define that name as a macro).
//
//     button->SetContent(MakeTextPainter(StdIcon::Cancel, FitPlacement::Centered));
//     const StdIcon icon = FindStdIcon(node.GetAttributeText(YKey("icon")));

#include <cstdint>

#include "core/KeywordSwitch.h"
#include "core/YString.h"
#include "graphics/drawing/StyleNumber.h"

enum class StdIcon : int32_t {
    NoIcon = -1,
#define STD_ICON(Name, Number, Text) Name = Number,
#include "graphics/drawing/StdIcons.def"
};

inline constexpr int32_t StdIconCount = 138;  // icons 0 .. 137

// The icons' names in number order, and their lookup.
extern const char* const StdIconNames[StdIconCount];
extern KeywordSwitch<StdIconCount> StdIconKeywords;

template <>
inline constexpr bool IsStyleVocabulary<StdIcon> = true;

// Whether the icon is one of the table's (NoIcon and stray numbers are not).
constexpr bool IsStdIcon(StdIcon icon) noexcept
{
    return StyleNumber(icon) >= 0 && StyleNumber(icon) < StdIconCount;
}

// The icon's name in the style language, or null when it names no icon.
const char* StdIconName(StdIcon icon) noexcept;

// The icon of a name, or StdIcon::NoIcon. Never allocates.
StdIcon FindStdIcon(const YString& name) noexcept;
