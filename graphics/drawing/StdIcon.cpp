#include "graphics/drawing/StdIcon.h"

namespace {

// The table lists every number from 0 up, in order, so a name's index is its icon's number.
constexpr int32_t CheckedCount()
{
    int32_t next = 0;
    bool inOrder = true;
#define STD_ICON(Name, Number, Text) inOrder = inOrder && (Number) == next++;
#include "graphics/drawing/StdIcons.def"
    return inOrder ? next : -1;
}
static_assert(CheckedCount() == StdIconCount, "StdIcons.def numbers its icons 0 .. StdIconCount - 1 in order");

}  // namespace

// Constant-initialised, so they are usable from any static constructor.
const char* const StdIconNames[StdIconCount] = {
#define STD_ICON(Name, Number, Text) Text,
#include "graphics/drawing/StdIcons.def"
};

constinit KeywordSwitch<StdIconCount> StdIconKeywords(StdIconNames);

const char* StdIconName(StdIcon icon) noexcept
{
    return IsStdIcon(icon) ? StdIconNames[StyleNumber(icon)] : nullptr;
}

StdIcon FindStdIcon(const YString& name) noexcept
{
    return FromStyleNumber<StdIcon>(StdIconKeywords.Find(name));
}
