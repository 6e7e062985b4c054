#pragma once

// Character folding and the comparisons built on it.
//
// Texts are compared without diacritics: every character from U+00C0 up whose canonical
// decomposition has two characters is replaced by the first character of its full decomposition
// (a fixed table of 988 pairs, see CharFoldTable.inc). The "no case" family then lower-cases
// 'A' to 'Z' only; no other case folding happens. Results are 0 for equal texts, else the
// difference of the first differing folded characters (first minus second); a proper prefix sorts
// first. 8-bit texts are ASCII literals and are not folded.
//
// The free functions read zero-terminated texts and stop at the first difference, at a terminator
// or after count characters (count <= 0 compares nothing and gives 0).

#include <cstdint>
#include <string>

class YString;

// The base character of c from the fold table, or c itself.
char16_t FoldCharacter(char16_t c) noexcept;

// The fold table itself (sorted by key), for tests and tools.
struct CharFoldPair {
    char16_t key;
    char16_t base;
};
const CharFoldPair* GetCharFoldTable() noexcept;
int32_t GetCharFoldTableSize() noexcept;

// Folded and ASCII case ignored.
int32_t CompareNoCase(const char* a, const char* b, int32_t count) noexcept;
int32_t CompareNoCase(const char* a, const char16_t* b, int32_t count) noexcept;
int32_t CompareNoCase(const char16_t* a, const char* b, int32_t count) noexcept;
int32_t CompareNoCase(const char16_t* a, const char16_t* b, int32_t count) noexcept;

// Folded, case kept.
int32_t CompareAccentFolded(const char* a, const char* b, int32_t count) noexcept;
int32_t CompareAccentFolded(const char* a, const char16_t* b, int32_t count) noexcept;
int32_t CompareAccentFolded(const char16_t* a, const char* b, int32_t count) noexcept;
int32_t CompareAccentFolded(const char16_t* a, const char16_t* b, int32_t count) noexcept;

// The key of the folded, case-kept comparison, for indexes: two zero-terminated texts compare
// equal (CompareAccentFolded with no limit gives 0) exactly when their keys are equal. The key
// is the folded characters of the first count, up to the first terminator.
std::u16string AccentFoldedKey(const char* text, int32_t count);
std::u16string AccentFoldedKey(const char16_t* text, int32_t count);

// Input character filters of text fields: an accept test and a kind code reported to the control.
class CharacterFilter {
public:
    virtual bool Accepts(char16_t c) const noexcept = 0;
    virtual uint8_t GetKind() const noexcept = 0;

    static const CharacterFilter& AcceptAll() noexcept;     // kind 23
    static const CharacterFilter& Alphanumeric() noexcept;  // '0'-'9', 'A'-'Z', 'a'-'z'; kind 3
    static const CharacterFilter& Integer() noexcept;       // '0'-'9', '-'; kind 2
    static const CharacterFilter& Number() noexcept;        // '0'-'9', ',', '-', '.'; kind 6

    // The filter a text field's "filter" attribute selects: "int" and "float" (any case), else all.
    static const CharacterFilter& ForAttribute(const YString& value) noexcept;

protected:
    constexpr CharacterFilter() = default;
    ~CharacterFilter() = default;
};
