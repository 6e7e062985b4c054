/*
 * Builds a new control's flags at compile time: the .def table is expanded into rows, checked for
 * bit order and folded into two constants, one for each value of the setting, and Defaults only
 * picks between them at run time.
 */
#include "controls/ControlFlags.h"

namespace {

enum class Initial : uint8_t { Off, On, FromSetting };

struct FlagRow {
    ControlFlag flag;
    Initial initial;
};

constexpr FlagRow FlagTable[] = {
#define CONTROL_FLAG(name, bit, initial) {ControlFlag::name, Initial::initial},
#include "controls/ControlFlags.def"
#undef CONTROL_FLAG
};

constexpr bool EachBitOnceInOrder()
{
    int32_t last = -1;
    for (const FlagRow& row : FlagTable) {
        // Strictly rising bits rule out duplicates, and the upper bound keeps Set inside the byte
        // array; starting from -1 lets bit 0 pass.
        if (int32_t(row.flag) <= last || int32_t(row.flag) >= ControlFlags::BitCount)
            return false;
        last = int32_t(row.flag);
    }
    return true;
}
static_assert(EachBitOnceInOrder(), "the flag table names each bit once, in bit order");

// A new control's flags, with the GUI-wide setting's flags set or clear.
constexpr ControlFlags InitialFlags(bool setting)
{
    ControlFlags flags;
    for (const FlagRow& row : FlagTable)
        flags.Set(row.flag, row.initial == Initial::On || (row.initial == Initial::FromSetting && setting));
    return flags;
}
constexpr ControlFlags WithSetting = InitialFlags(true);
constexpr ControlFlags WithoutSetting = InitialFlags(false);

}  // namespace

ControlFlags ControlFlags::Defaults(bool closeOnDeactivate) noexcept
{
    return closeOnDeactivate ? WithSetting : WithoutSetting;
}
