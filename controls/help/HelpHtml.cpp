/*
 * Turns help mark-up into HTML by plain text search, without parsing or pairing tags. Conversion
 * runs one replacement pass over the whole text for each table entry, while the other functions
 * search for one tag or walk the characters once. Nothing is shared between calls: three functions
 * return a new string, and only the icon removal edits its argument in place. Escaping is meant
 * for text without mark-up, because it would also turn the help tags themselves into visible text.
 */
#include "controls/help/HelpHtml.h"

namespace {

// A tag is matched with both angle brackets, so "<shortcut>" is not found inside "<shortcutnop>",
// and a tag written with attributes is left alone.
struct Replacement {
    const char* tag;
    const char* html;
};

// The order matters: a tag must not be found inside the output of an earlier replacement.
constexpr Replacement HelpReplacements[] = {
    {"<name>", "<span class=\"name\">"},
    {"</name>", "</span>"},
    {"<shortcut>", "<span class=\"shortcut\">"},
    {"</shortcut>", "</span>"},
    {"<shortcutnop>", "<span class=\"shortcutnop\">"},
    {"</shortcutnop>", "</span>"},
    {"<control>", "<span class=\"control\">"},
    {"</control>", "</span>"},
    {"<value>", "<span class=\"value\">"},
    {"</value>", "</span>"},
    {"<range>", "<span class=\"range\">"},
    {"</range>", "</span>"},
    {"<reference>", "<span class=\"reference\">"},
    {"</reference>", "</span>"},
    {"<symbol>", "<span class=\"symbol\">"},
    {"</symbol>", "</span>"},
    {"<example>", "<span class=\"example\">"},
    {"</example>", "</span>"},
    {"<cred>", "<span class=\"cred\">"},
    {"</cred>", "</span>"},
    {"<cblue>", "<span class=\"cblue\">"},
    {"</cblue>", "</span>"},
    {"<cgreen>", "<span class=\"cgreen\">"},
    {"</cgreen>", "</span>"},
    {"<module>", "<span class=\"module\">"},
    {"</module>", "</span>"},
    {"<p>", "<br />"},
    {"</p>", ""},
    {"<l1>", "<h3>"},
    {"</l1>", "</h3>"},
    {"<l2>", "<h2>"},
    {"</l2>", "</h2>"},
    {"<l3>", "<h2>"},
    {"</l3>", "</h2>"},
    {"<header1>", "<h3>"},
    {"</header1>", "</h3>"},
    {"<header2>", "<h2>"},
    {"</header2>", "</h2>"},
};

}  // namespace

YString ConvertHelpToHtml(const YString& text)
{
    YString html = text;
    // Opening and closing tags are replaced independently, so unbalanced help gives equally
    // unbalanced HTML. The false argument makes the search ignore case.
    for (const Replacement& r : HelpReplacements)
        html.Replace(YString::FromLiteral(r.tag), YString::FromLiteral(r.html), false);
    return html;
}

void RemoveIconTags(YString& text)
{
    // Each round removes one tag and inserts at most a plain word, so the loop ends. In "<img
    // icon=help> button" the tag spans 0 to 14, 15 characters go, and "This" is inserted at 0
    // before the kept blank.
    for (;;) {
        const int32_t start = text.FindNoCase("<img icon");
        if (start < 0)
            return;
        const int32_t end = text.Find(">", start);
        // An unclosed tag ends the whole run and stays in the text; searching again would find the
        // same tag forever.
        if (end < 0)
            return;
        text.Remove(start, end - start + 1);
        // The blanks are only looked past, not removed.
        int32_t next = start;
        while (next < text.Length() && text[next] <= 32)
            ++next;
        // The end of the text reads as 0, which is neither capital nor digit, so a tag at the very
        // end also becomes "This".
        const char16_t c = next < text.Length() ? text[next] : 0;
        const bool capitalOrDigit = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!capitalOrDigit)
            text.Insert(start, "This");
    }
}

YString EscapeHtml(const YString& text)
{
    YString escaped;
    // One pass over the input, so the ampersands written here are not escaped again. Text that is
    // already escaped does change: "&lt;" becomes "&amp;lt;".
    for (int32_t i = 0; i < text.Length(); ++i) {
        const char16_t c = text[i];
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

YString FindHelpName(const YString& help)
{
    const int32_t open = help.FindNoCase("<name>");
    if (open < 0)
        return YString();
    // 6 is the length of "<name>". In "Intro <NAME>Gain</name>" the tag is at 6, the name starts
    // at 12 and the closing tag is at 16, giving 4 characters.
    const int32_t start = open + 6;
    const int32_t close = help.FindNoCase("</name>", start);
    if (close < 0)
        return YString();
    return help.Mid(start, close - start);
}
