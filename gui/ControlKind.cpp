/*
 * Builds the keyword list and its lookup from the table that also defines the enum, and checks at
 * compile time that position equals number, so a found index casts straight to a kind.
 */
#include "gui/ControlKind.h"

namespace {

// The table lists the kinds in number order, so that a kind's number indexes its keyword.
constexpr bool NumbersCountUp()
{
    int32_t next = 0;
// Numbers 0, 1, 3 would fail at the third entry, where next is 2.
#define CONTROL_KIND(name, number, keyword)                                                                            \
    if (number != next++)                                                                                              \
        return false;
#include "gui/ControlKinds.def"
#undef CONTROL_KIND
    return true;
}
static_assert(NumbersCountUp(), "the kinds are numbered 0, 1, 2 ... in table order");

}  // namespace

const char* const ControlKindNames[ControlKindCount] = {
#define CONTROL_KIND(name, number, keyword) keyword,
#include "gui/ControlKinds.def"
#undef CONTROL_KIND
};

constinit KeywordSwitch<ControlKindCount> ControlKindKeywords(ControlKindNames);

ControlKind ControlKindFromKeyword(const YString& keyword) noexcept
{
    const int32_t number = ControlKindKeywords.Find(keyword);
    // An unknown text and "window" give the same result; only Find tells them apart.
    return number >= 0 ? static_cast<ControlKind>(number) : ControlKind::Window;
}
