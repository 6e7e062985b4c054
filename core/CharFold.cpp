/*
 * Replaces accented characters by their base characters through a binary search in a constant
 * sorted table, and builds the comparisons and index keys on that lookup. The public comparison
 * overloads only select an instance of CompareFolded, where the Fold overload for each side's
 * character width decides whether the table is consulted. FoldedKey goes through the same Fold
 * overloads, which keeps keys in step with the case-kept comparison. The input filters are
 * separate from this: four constant objects without state, handed out by reference.
 */
#include "core/CharFold.h"

#include "core/YString.h"

namespace {

constexpr CharFoldPair kFoldTable[] = {
#include "core/CharFoldTable.inc"
};
constexpr int32_t kFoldTableSize = static_cast<int32_t>(sizeof(kFoldTable) / sizeof(kFoldTable[0]));
static_assert(kFoldTableSize == 988, "the fold table has 988 pairs");

constexpr bool IsSortedTable()
{
    // Starts at 1 because each key is compared with its predecessor. Equal neighbours fail as well
    // as descending ones. The binary search in FoldCharacter depends on this order: a misplaced
    // row would simply not be found.
    for (int32_t i = 1; i < kFoldTableSize; ++i)
        if (kFoldTable[i - 1].key >= kFoldTable[i].key)
            return false;
    return true;
}
static_assert(IsSortedTable(), "the fold table is sorted by key without duplicates");

inline char16_t LowerAscii(char16_t c) noexcept
{
    // 'A' is 65 and 'a' is 97, so adding 32 lower-cases. Letters outside ASCII pass unchanged, so
    // U+0418 and U+0438 stay different even when case is ignored.
    return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c + 32) : c;
}

// 8-bit texts are ASCII literals: used as they are.
inline char16_t Fold(char c) noexcept
{
    // The step through unsigned char prevents sign extension: where char is signed, byte 0xE9
    // would otherwise become 0xFFE9 instead of 0x00E9.
    return static_cast<char16_t>(static_cast<unsigned char>(c));
}
inline char16_t Fold(char16_t c) noexcept
{
    return FoldCharacter(c);
}

template <bool NoCase, class A, class B>
int32_t CompareFolded(const A* a, const B* b, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i) {
        char16_t x = Fold(a[i]);
        char16_t y = Fold(b[i]);
        // Lower-casing must follow folding: U+00C4 first becomes 'A' and only then 'a'. In the
        // other order it would end as 'A' and differ from "a".
        if constexpr (NoCase) {
            x = LowerAscii(x);
            y = LowerAscii(y);
        }
        if (x != y)
            return static_cast<int32_t>(x) - static_cast<int32_t>(y);
        // Reached only when both folded characters are equal, so testing one side is enough. With
        // "abc" and "abcd" the terminator meets 'd' at index 3, and the line above has already
        // returned 0 - 100.
        if (a[i] == 0)
            return 0;
    }
    return 0;
}

template <class C>
std::u16string FoldedKey(const C* text, int32_t count)
{
    std::u16string key;
    key.reserve(count > 0 ? static_cast<size_t>(count) : 0);
    // The count is tested before the character is read, so nothing at or beyond text[count] is
    // touched.
    for (int32_t i = 0; i < count && text[i] != 0; ++i)
        key.push_back(Fold(text[i]));
    return key;
}

class AcceptAllFilter final : public CharacterFilter {
public:
    bool Accepts(char16_t) const noexcept override { return true; }
    uint8_t GetKind() const noexcept override { return 23; }
};
class AlphanumericFilter final : public CharacterFilter {
public:
    bool Accepts(char16_t c) const noexcept override
    {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    }
    uint8_t GetKind() const noexcept override { return 3; }
};
class IntegerFilter final : public CharacterFilter {
public:
    // Looks at one character without its position, so a text such as "5-3-" passes character by
    // character. Whoever needs a valid number must still parse it.
    bool Accepts(char16_t c) const noexcept override { return (c >= '0' && c <= '9') || c == '-'; }
    uint8_t GetKind() const noexcept override { return 2; }
};
class NumberFilter final : public CharacterFilter {
public:
    bool Accepts(char16_t c) const noexcept override
    {
        return (c >= '0' && c <= '9') || c == ',' || c == '-' || c == '.';
    }
    uint8_t GetKind() const noexcept override { return 6; }
};

// One shared object for each kind. The accessors and ForAttribute return references to these, so
// filters can be told apart by address.
const AcceptAllFilter kAcceptAll;
const AlphanumericFilter kAlphanumeric;
const IntegerFilter kInteger;
const NumberFilter kNumber;

}  // namespace

char16_t FoldCharacter(char16_t c) noexcept
{
    // No key lies below 0xC0, so ASCII text skips the search.
    if (c < 0xC0)
        return c;
    // lo and hi enclose the rows that can still hold c. With 988 rows the first probe is row 493,
    // and at most ten probes are needed. When the range becomes empty, c has no row and is
    // returned as it is.
    int32_t lo = 0;
    int32_t hi = kFoldTableSize - 1;
    while (lo <= hi) {
        const int32_t mid = (lo + hi) >> 1;
        const char16_t key = kFoldTable[mid].key;
        if (key == c)
            return kFoldTable[mid].base;
        if (key < c)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return c;
}

const CharFoldPair* GetCharFoldTable() noexcept
{
    return kFoldTable;
}
int32_t GetCharFoldTableSize() noexcept
{
    return kFoldTableSize;
}

int32_t CompareNoCase(const char* a, const char* b, int32_t count) noexcept
{
    return CompareFolded<true>(a, b, count);
}
int32_t CompareNoCase(const char* a, const char16_t* b, int32_t count) noexcept
{
    return CompareFolded<true>(a, b, count);
}
int32_t CompareNoCase(const char16_t* a, const char* b, int32_t count) noexcept
{
    return CompareFolded<true>(a, b, count);
}
int32_t CompareNoCase(const char16_t* a, const char16_t* b, int32_t count) noexcept
{
    return CompareFolded<true>(a, b, count);
}

int32_t CompareAccentFolded(const char* a, const char* b, int32_t count) noexcept
{
    return CompareFolded<false>(a, b, count);
}
int32_t CompareAccentFolded(const char* a, const char16_t* b, int32_t count) noexcept
{
    return CompareFolded<false>(a, b, count);
}
int32_t CompareAccentFolded(const char16_t* a, const char* b, int32_t count) noexcept
{
    return CompareFolded<false>(a, b, count);
}
int32_t CompareAccentFolded(const char16_t* a, const char16_t* b, int32_t count) noexcept
{
    return CompareFolded<false>(a, b, count);
}

std::u16string AccentFoldedKey(const char* text, int32_t count)
{
    return FoldedKey(text, count);
}
std::u16string AccentFoldedKey(const char16_t* text, int32_t count)
{
    return FoldedKey(text, count);
}

const CharacterFilter& CharacterFilter::AcceptAll() noexcept
{
    return kAcceptAll;
}
const CharacterFilter& CharacterFilter::Alphanumeric() noexcept
{
    return kAlphanumeric;
}
const CharacterFilter& CharacterFilter::Integer() noexcept
{
    return kInteger;
}
const CharacterFilter& CharacterFilter::Number() noexcept
{
    return kNumber;
}

const CharacterFilter& CharacterFilter::ForAttribute(const YString& value) noexcept
{
    // The whole value has to match, so "INT" selects the integer filter, while "integer" and an
    // empty value fall through to accept-all.
    if (value.CompareNoCase(YString("int")) == 0)
        return kInteger;
    if (value.CompareNoCase(YString("float")) == 0)
        return kNumber;
    return kAcceptAll;
}
