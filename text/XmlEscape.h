#pragma once
// The entity table of the framework's XML and the text operations built on it.
//
// Six entities, in this order: amp (&), lt (<), gt (>), apos ('), quot (") and "#10" (line
// feed). Escaping turns each of the six characters into '&', the name and ';' and leaves every
// other character (carriage return and tab included) as it is. Unescaping knows only these six
// names (matched without case and accents); any other reference stays in the text.
//
//     YString out = EscapeXmlText(u"a<b");              // "a&lt;b"
//     XmlEntityTable table;
//     YString in = table.Unescape(YString("&AMP;lt;"));  // "&lt;" (the '&' is not read again)
//
// The writer builds a table's lookup once per document (BuildLookup) and escapes through it.

#include <cstdint>
#include <string>

#include "core/YShortString.h"
#include "core/YString.h"

struct XmlEntity {
    char16_t character;  // the character the entity stands for (below 128)
    const char* name;    // "amp", "lt", ... without '&' and ';'
    int32_t nameLength;
};

class XmlEntityTable {
public:
    static constexpr int32_t EntityCount = 6;

    // The replacement lookup: flag c is 1 when the character of code c has an entity; string c
    // holds '&', the name and ';' for such a code and is empty otherwise.
    struct Lookup {
        uint8_t flags[256];
        YString replacements[256];
    };

    // Binds the shared entity list; no lookup.
    XmlEntityTable() noexcept;
    ~XmlEntityTable();
    XmlEntityTable(const XmlEntityTable&) = delete;
    XmlEntityTable& operator=(const XmlEntityTable&) = delete;

    // Builds the lookup (replacing an earlier one); ReleaseLookup frees it.
    void BuildLookup();
    void ReleaseLookup() noexcept;
    bool HasLookup() const noexcept { return lookup != nullptr; }

    // The escaped text: through the lookup when there is one, else entity by entity.
    YString Escape(const YString& text) const;
    // One pass over the text through the lookup (the fast path of Escape); a table without a
    // lookup gives the same result through the per-entity path.
    YString EscapeWithLookup(const YString& text) const;
    // The text with the six references replaced by their characters.
    YString Unescape(const YString& text) const;

    // The escaped characters of a text appended to out (the same result as Escape, without
    // building a string); works with or without a lookup.
    void AppendEscaped(const YString& text, std::u16string& out) const;
    void AppendEscaped(const YShortString& text, std::u16string& out) const;

    // Unescapes chars[0 .. length) in place (references only ever shrink) and returns the new
    // length.
    static int32_t UnescapeInPlace(char16_t* chars, int32_t length) noexcept;

    // The shared entity list (EntityCount entries in the order above).
    static const XmlEntity* GetEntities() noexcept;

    const XmlEntity* entries;
    int32_t count;
    Lookup* lookup = nullptr;
};

// The text escaped with the shared table (which never builds a lookup). Safe on any thread.
YString EscapeXmlText(const YString& text);

// HTML-marked text made plain, in place: "<br />", "<br/>" and "<br>" (any case) become line
// feeds, every tag from a '<' to the next '>' is removed (a '<' without a '>' after it stays with
// the rest of the text), any '>' left is removed, the six references of the table are decoded
// and "&nbsp;" (any case) becomes a blank.
//
//     YString text(u"a<br><b>bold</b> &amp; b");   HtmlToText(text);   // "a\nbold & b"
void HtmlToText(YString& text);
