#pragma once
// The search filter of search fields: what the user typed, tested against candidate texts.
//
// The query is alternatives separated by '|', each a set of terms separated by '&' that must
// all occur somewhere in the candidate (independently, in any order, possibly overlapping).
// Matching ignores ASCII case and diacritics. Nothing is trimmed: blanks belong to the terms.
//
//     SearchFilter filter;
//     filter.Set(YString(u"bass|soft&pad"));
//     if (filter.Matches(name + " " + info)) ...
//
// Terms are prepared once per query with a shift table, so testing a long list of candidates
// allocates nothing and copies no candidate.

#include <cstdint>

#include "core/YArray.h"
#include "core/YShortString.h"
#include "core/YString.h"

// One term, folded and lower-cased, with the quick-search shift of each low byte of a character.
class SearchTerm {
public:
    SearchTerm() = default;
    explicit SearchTerm(const YString& text) { Prepare(text); }
    virtual ~SearchTerm();

    // Fills pattern and shift from the term text.
    void Prepare(const YString& text);
    // The index of the first occurrence at or after start (folded, no case), or -1. An empty
    // term is found at start.
    int32_t Find(const YString& text, int32_t start) const noexcept;

    int32_t GetLength() const noexcept { return static_cast<int32_t>(pattern.GetSize() / 2); }
    const char16_t* GetPattern() const noexcept { return reinterpret_cast<const char16_t*>(pattern.GetData()); }

    YBuffer pattern;  // the prepared characters, two bytes each
    int32_t shift[256] = {};
};

// Terms that must all be found; never empty.
class SearchAlternative {
public:
    virtual ~SearchAlternative();
    OwnedPtrArray<SearchTerm> terms;
};

class SearchFilter {
public:
    SearchFilter() = default;
    explicit SearchFilter(const YString& query) { Set(query); }

    // Replaces the whole filter by the one the query describes.
    void Set(const YString& query);
    // No alternatives: the filter then matches everything.
    void Clear() noexcept { alternatives.Clear(); }
    // Deletes the terms of one alternative, as a filter is taken apart.
    static void ClearTerms(SearchAlternative& alternative) noexcept { alternative.terms.Clear(); }
    bool Matches(const YString& text) const noexcept;
    bool IsEmpty() const noexcept { return alternatives.GetCount() == 0; }

    OwnedPtrArray<SearchAlternative> alternatives;
};
