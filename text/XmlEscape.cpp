/*
 * Escapes six characters as XML references, decodes those references again, and reduces
 * HTML-marked text to plain text. Escape replaces entity by entity or, once BuildLookup has run,
 * hands over to the single pass of EscapeWithLookup; AppendEscaped needs no lookup and reads the
 * compile-time escapeClass. Unescaping compares names with entityList directly. The entities stand
 * in both entityList and escapeClass, and the two must agree for all escaping paths to give the
 * same text.
 */
#include "text/XmlEscape.h"

#include <new>

#include "core/CharFold.h"

namespace {

// The one entity list; '&' comes first so that the per-entity path never escapes the ampersands
// that later entries introduce.
constexpr XmlEntity entityList[XmlEntityTable::EntityCount] = {
    {u'&', "amp", 3}, {u'<', "lt", 2}, {u'>', "gt", 2}, {u'\'', "apos", 4}, {u'"', "quot", 4}, {u'\n', "#10", 3},
};

// Characters that have an entity, for the escaping paths that run without a lookup.
struct EscapeClass {
    uint8_t flags[128] = {};
    const char* replacement[128] = {};
    int32_t replacementLength[128] = {};
    // n counts the '&' and ';' as well: 5 for "&amp;", where the entity's nameLength is 3.
    constexpr void Set(int c, const char* text, int32_t n)
    {
        flags[c] = 1;
        replacement[c] = text;
        replacementLength[c] = n;
    }
    constexpr EscapeClass()
    {
        Set(38, "&amp;", 5);
        Set(60, "&lt;", 4);
        Set(62, "&gt;", 4);
        Set(39, "&apos;", 6);
        Set(34, "&quot;", 6);
        Set(10, "&#10;", 5);
    }
};
constexpr EscapeClass escapeClass;

inline bool NeedsEscape(uint32_t c) noexcept
{
    return c < 128 && escapeClass.flags[c];
}

template <class C>
void AppendEscapedChars(const C* chars, int32_t length, std::u16string& out)
{
    // Most values hold no entity character: find the first one, copy the run before it at once.
    int32_t i = 0;
    // Each round copies one plain run, possibly empty, and then at most one replacement. "a<b"
    // appends "a" and "&lt;" in the first round and "b" in the second.
    while (i < length) {
        int32_t runStart = i;
        while (i < length && !NeedsEscape(static_cast<uint32_t>(static_cast<std::make_unsigned_t<C>>(chars[i]))))
            ++i;
        if (i > runStart) {
            if constexpr (sizeof(C) == 2) {
                out.append(reinterpret_cast<const char16_t*>(chars) + runStart, static_cast<size_t>(i - runStart));
            } else {
                const size_t old = out.size();
                out.resize(old + static_cast<size_t>(i - runStart));
                for (int32_t k = runStart; k < i; ++k)
                    out[old + static_cast<size_t>(k - runStart)] = static_cast<unsigned char>(chars[k]);
            }
        }
        if (i < length) {
            const uint32_t c = static_cast<uint32_t>(static_cast<std::make_unsigned_t<C>>(chars[i]));
            const char* r = escapeClass.replacement[c];
            for (int32_t k = 0; k < escapeClass.replacementLength[c]; ++k)
                out.push_back(static_cast<char16_t>(r[k]));
            ++i;
        }
    }
}

// The character at i folded as CompareNoCase folds it: the fold table, then ASCII lower case.
inline char16_t FoldForName(char16_t c) noexcept
{
    // The fold goes first because it can yield a capital: 'Ä' becomes 'A' and then 'a', so "&Ämp;"
    // reads as amp.
    if (c >= 0xC0)
        c = FoldCharacter(c);
    if (c >= 'A' && c <= 'Z')
        c = static_cast<char16_t>(c + 32);
    return c;
}

}  // namespace

const XmlEntity* XmlEntityTable::GetEntities() noexcept
{
    return entityList;
}

XmlEntityTable::XmlEntityTable() noexcept : entries(entityList), count(EntityCount) {}

XmlEntityTable::~XmlEntityTable()
{
    ReleaseLookup();
}

// Entity characters index both arrays of the lookup directly, so they must stay below 256.
void XmlEntityTable::BuildLookup()
{
    ReleaseLookup();
    Lookup* made = new Lookup();
    for (int32_t c = 0; c < 256; ++c)
        made->flags[c] = 0;
    for (int32_t e = 0; e < count; ++e) {
        const XmlEntity& entity = entries[e];
        made->flags[entity.character] = 1;
        YString& r = made->replacements[entity.character];
        r.AppendChar(u'&');
        r.AppendLatin1(entity.name, entity.nameLength);
        r.AppendChar(u';');
    }
    lookup = made;
}

void XmlEntityTable::ReleaseLookup() noexcept
{
    // Clearing the pointer sends Escape back to the per-entity path and makes a repeated release
    // harmless.
    delete lookup;
    lookup = nullptr;
}

YString XmlEntityTable::Escape(const YString& text) const
{
    if (lookup)
        return EscapeWithLookup(text);
    YString result = text;
    // Each pass rereads the output of the earlier ones, so the order matters. "<&" becomes
    // "<&amp;" and then "&lt;&amp;"; with '<' first, its new '&' would be escaped again, giving
    // "&amp;lt;".
    for (int32_t e = 0; e < count; ++e) {
        const XmlEntity& entity = entries[e];
        if (result.FindChar(entity.character) < 0)
            continue;
        YString replacement;
        replacement.AppendChar(u'&');
        replacement.AppendLatin1(entity.name, entity.nameLength);
        replacement.AppendChar(u';');
        result.ReplaceEachChar(entity.character, replacement);
    }
    return result;
}

YString XmlEntityTable::EscapeWithLookup(const YString& text) const
{
    if (!lookup)
        return Escape(text);
    // Nothing to replace: the copy shares the text's storage.
    const bool any = text.Visit([&](const auto* chars, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t c = static_cast<uint32_t>(
                static_cast<std::make_unsigned_t<std::remove_cv_t<std::remove_pointer_t<decltype(chars)>>>>(chars[i]));
            if (c < 256 && lookup->flags[c])
                return true;
        }
        return false;
    });
    if (!any)
        return text;
    // Output collects in a block of 1024 characters that is appended whenever it fills.
    YString result;
    char16_t block[1024];
    int32_t used = 0;
    auto flush = [&] {
        result.Reserve(result.Length() + used);
        result.Append(block, used);
        used = 0;
    };
    text.Visit([&](const auto* chars, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            // The unsigned type keeps an 8-bit 0xE9 at 233; sign-extended, it would miss the range
            // test and be stored as 0xFFE9.
            const uint32_t c = static_cast<uint32_t>(
                static_cast<std::make_unsigned_t<std::remove_cv_t<std::remove_pointer_t<decltype(chars)>>>>(chars[i]));
            if (c < 256 && lookup->flags[c]) {
                const YString& r = lookup->replacements[c];
                // The fullness test runs before each character, so a replacement may straddle two
                // blocks without overrunning block.
                for (int32_t k = 0; k < r.Length(); ++k) {
                    if (used == 1024)
                        flush();
                    block[used++] = r.CharAt(k);
                }
            } else {
                if (used == 1024)
                    flush();
                block[used++] = static_cast<char16_t>(c);
            }
        }
    });
    if (used > 0)
        flush();
    return result;
}

void XmlEntityTable::AppendEscaped(const YString& text, std::u16string& out) const
{
    text.Visit([&](const auto* chars, int32_t n) { AppendEscapedChars(chars, n, out); });
}

void XmlEntityTable::AppendEscaped(const YShortString& text, std::u16string& out) const
{
    text.Visit([&](const auto* chars, int32_t n) { AppendEscapedChars(chars, n, out); });
}

// write never passes read, because a reference shrinks to one character, so unread input is not
// overwritten. For "&amp;lt;" the '&' goes to index 0, read jumps to 5, and "lt;" is copied to
// indexes 1 to 3, giving length 4.
int32_t XmlEntityTable::UnescapeInPlace(char16_t* chars, int32_t length) noexcept
{
    int32_t read = 0;
    // Find the first ampersand; texts without one stay untouched.
    while (read < length && chars[read] != u'&')
        ++read;
    if (read == length)
        return length;
    int32_t write = read;
    while (read < length) {
        const char16_t c = chars[read];
        if (c != u'&') {
            chars[write++] = c;
            ++read;
            continue;
        }
        // Compare the characters after the ampersand with each name; the end of the text never
        // matches. No name begins another, so at most one entry matches.
        const XmlEntity* found = nullptr;
        for (int32_t e = 0; e < EntityCount && !found; ++e) {
            const XmlEntity& entity = entityList[e];
            // end is where the ';' must stand. Testing it first also keeps the name comparison
            // below inside the text.
            const int32_t end = read + 1 + entity.nameLength;
            if (end >= length || chars[end] != u';')
                continue;
            int32_t k = 0;
            while (k < entity.nameLength && FoldForName(chars[read + 1 + k]) == entity.name[k])
                ++k;
            if (k == entity.nameLength)
                found = &entity;
        }
        if (found) {
            chars[write++] = found->character;
            read += found->nameLength + 2;
        } else {
            // An unknown reference loses nothing: only its '&' is consumed here and scanning
            // resumes right behind it, so "&&amp;" still gives "&&".
            chars[write++] = u'&';
            ++read;
        }
    }
    return write;
}

YString XmlEntityTable::Unescape(const YString& text) const
{
    if (text.FindChar(u'&') < 0)
        return text;
    YString result = text;
    char16_t* chars = result.GetWritableChars();
    result.SetLength(UnescapeInPlace(chars, result.Length()));
    return result;
}

YString EscapeXmlText(const YString& text)
{
    // Initialised once, even when first calls coincide, and const, so callers share it without
    // changing it.
    static const XmlEntityTable shared;
    return shared.Escape(text);
}

void HtmlToText(YString& text)
{
    // Must run before the tag removal, which would otherwise drop the breaks along with the other
    // tags.
    for (const char* lineBreak : {"<br />", "<br/>", "<br>"})
        text.Replace(YString::FromLatin1(lineBreak), YString("\n"), false);
    int32_t open = text.FindChar(u'<');
    while (open >= 0) {
        const int32_t close = text.FindChar(u'>', open + 1);
        if (close < 0)
            break;
        // The rest of the text moves up to open, so the search resumes there. "<i>a</i>" becomes
        // "a</i>", the next '<' is found at 1, and "a" remains.
        text.Remove(open, close - open + 1);
        open = text.FindChar(u'<', open);
    }
    // Comes after the loop, which needs '>' to close tags, and before the decoding, so that a '>'
    // from "&gt;" is kept.
    text.ReplaceEachChar(u'>', YString());
    static const XmlEntityTable table;
    text = table.Unescape(text);
    // The table has no entry for "&nbsp;", so Unescape leaves it in the text for this separate
    // replacement.
    text.Replace(YString("&nbsp;"), YString(" "), false);
}
