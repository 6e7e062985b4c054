/*
 * Turns a query into alternatives of prepared terms and tests candidate texts against them.
 * SearchFilter::Set splits the query and builds a SearchTerm from each piece; Matches then runs
 * Find on the terms until one alternative has them all. Prepare and Find must normalise characters
 * alike, since term and candidate are compared character by character and index shift by the same
 * low byte.
 */
#include "text/SearchFilter.h"

#include <cstring>
#include <type_traits>

#include "core/CharFold.h"

namespace {

inline char16_t LowerAscii(char16_t c) noexcept
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

// A candidate's character as the term's characters are prepared: 16-bit text is folded and
// lower-cased; an 8-bit literal (ASCII) is only lower-cased.
inline char16_t Prepared(char16_t c) noexcept
{
    return LowerAscii(FoldCharacter(c));
}
inline char16_t Prepared(char c) noexcept
{
    return LowerAscii(static_cast<char16_t>(static_cast<unsigned char>(c)));
}

}  // namespace

SearchTerm::~SearchTerm() = default;

void SearchTerm::Prepare(const YString& text)
{
    const int32_t m = text.Length();
    YBuffer prepared(int64_t(m) * 2);
    for (int32_t j = 0; j < m; ++j) {
        const char16_t c = LowerAscii(FoldCharacter(text.CharAt(j)));
        std::memcpy(prepared.GetData() + 2 * j, &c, 2);
    }
    pattern = std::move(prepared);
    for (int32_t& s : shift)
        s = m + 1;
    const char16_t* p = GetPattern();
    // Runs left to right, so a later duplicate overwrites an earlier one with a smaller shift and
    // no occurrence is jumped over. For "eaba", 'a' gets 3 and then 1.
    for (int32_t j = 0; j < m; ++j)
        shift[p[j] & 0xFF] = m - j;
}

int32_t SearchTerm::Find(const YString& text, int32_t start) const noexcept
{
    const int32_t n = text.Length();
    const int32_t m = GetLength();
    if (start < 0)
        start = 0;
    // n - m is the last window position. The test precedes the empty-term case, so an empty term
    // is not found past the end.
    if (start > n - m)
        return -1;
    if (m == 0)
        return start;
    const char16_t* term = GetPattern();
    // Sunday's quick search: after a mismatch the character just behind the window (the
    // terminating zero for the last window) decides the shift.
    return text.Visit([&](const auto* chars, int32_t) -> int32_t {
        int32_t at = start;
        for (;;) {
            int32_t k = 0;
            while (k < m && Prepared(chars[at + k]) == term[k])
                ++k;
            if (k == m)
                return at;
            // Entries are at least 1 once a term is prepared, so the window moves on. For "ab" in
            // "xxab", the 'a' behind the first window gives 2, where the term matches.
            at += shift[Prepared(chars[at + m]) & 0xFF];
            if (at > n - m)
                return -1;
        }
    });
}

SearchAlternative::~SearchAlternative() = default;

void SearchFilter::Set(const YString& query)
{
    Clear();
    YStringArray pieces;
    query.SplitToArray(u'|', pieces);
    for (const YString& piece : pieces) {
        YStringArray terms;
        piece.SplitToArray(u'&', terms);
        // Without this, an alternative holding no terms would match every text.
        if (terms.IsEmpty())
            continue;
        SearchAlternative* alternative = new SearchAlternative();
        alternatives.Add(alternative);
        for (const YString& term : terms)
            alternative->terms.Add(new SearchTerm(term));
    }
}

bool SearchFilter::Matches(const YString& text) const noexcept
{
    const int32_t count = alternatives.GetCount();
    if (count == 0)
        return true;
    for (int32_t i = 0; i < count; ++i) {
        const OwnedPtrArray<SearchTerm>& terms = alternatives[i]->terms;
        bool all = true;
        for (int32_t j = 0; j < terms.GetCount() && all; ++j)
            all = terms[j]->Find(text, 0) >= 0;
        if (all)
            return true;
    }
    return false;
}
