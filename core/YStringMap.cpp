#include "core/YStringMap.h"

#include "core/YShortString.h"

uint32_t YStringMapHash(const YString& name) noexcept
{
    return HashKeyName(name);
}

int32_t YStringMapCompare(const YString& storedKey, const YString& name) noexcept
{
    return storedKey.CompareNoCase(0, name, 0, YString::WholeText);
}
