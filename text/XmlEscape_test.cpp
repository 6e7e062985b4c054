#include "core/testsupport/TextConversions.h"
#include "text/XmlEscape.h"

#include <gtest/gtest.h>

#include <string>

using testsupport::Units;

namespace {

TEST(XmlEscape, EachEntityCharacterBecomesItsReferenceInListOrder)
{
    const YString six(u"&<>'\"\n");
    const std::u16string expected = u"&amp;&lt;&gt;&apos;&quot;&#10;";
    EXPECT_EQ(Units(EscapeXmlText(six)), expected);
    XmlEntityTable table;
    table.BuildLookup();
    EXPECT_EQ(Units(table.Escape(six)), expected);
    EXPECT_EQ(Units(EscapeXmlText(YString())), u"");
    // Carriage return, tab and other controls stay.
    EXPECT_EQ(Units(EscapeXmlText(YString(u"a\r\tb\x01"))), u"a\r\tb\x01");
}

TEST(XmlEscape, LookupAndPerEntityPathsAgree)
{
    XmlEntityTable plain;
    XmlEntityTable fast;
    fast.BuildLookup();
    std::u16string longText;
    for (int i = 0; i < 700; ++i)
        longText += (i % 7 == 0) ? u"&" : (i % 11 == 0) ? u"\u20AC<" : u"x\u0126";
    const YString cases[] = {
        YString(),         YString("plain literal"),
        YString("lit&<>"), YString(u"\u00E9&\u0100<\u263A>"),
        YString(longText), YString(u"\U0001F600 & \U0001F600"),
    };
    for (const YString& text : cases) {
        const YString a = plain.Escape(text);
        const YString b = fast.Escape(text);
        const YString c = fast.EscapeWithLookup(text);
        EXPECT_EQ(Units(a), Units(b));
        EXPECT_EQ(Units(a), Units(c));
        std::u16string appended;
        fast.AppendEscaped(text, appended);
        EXPECT_EQ(Units(a), appended);
    }
    // Over 1024 output characters, so the block is appended several times.
    EXPECT_GT(fast.Escape(YString(longText)).Length(), 1024);
}

struct UnescapeCase {
    const char16_t* input;
    const char16_t* expected;
};

TEST(XmlEscape, UnescapeKnowsOnlyTheSixNames)
{
    const UnescapeCase cases[] = {
        {u"&amp;lt;", u"&lt;"},  // a produced ampersand never starts a reference
        {u"&AMP;&Lt;&GT;&aPoS;&QUOT;", u"&<>'\""},
        {u"a&#10;b", u"a\nb"},
        {u"&#100;", u"&#100;"},  // other decimal references stay
        {u"&#x41;", u"&#x41;"},
        {u"&lt", u"&lt"},  // no semicolon at the end of the text
        {u"&ltx;", u"&ltx;"},
        {u"&lt &gt;", u"&lt >"},
        {u"&nbsp;", u"&nbsp;"},
        {u"&", u"&"},
        {u"x&", u"x&"},
        {u"&&amp;", u"&&"},
        {u"no reference", u"no reference"},
        {u"", u""},
    };
    XmlEntityTable table;
    for (const UnescapeCase& c : cases)
        EXPECT_EQ(Units(table.Unescape(YString(c.input))), std::u16string(c.expected))
            << std::u16string(c.input).size();
}

TEST(XmlEscape, EscapeThenUnescapeGivesTheText)
{
    XmlEntityTable table;
    table.BuildLookup();
    const YString text(u"<a href=\"x\">Tom & Jerry's\n\u00FC\u20AC</a>&amp;");
    EXPECT_EQ(Units(table.Unescape(table.Escape(text))), Units(text));
}

}  // namespace

TEST(HtmlToTextTest, LineBreaksTagsAndReferencesBecomePlainText)
{
    const struct {
        const char16_t* html;
        const char16_t* text;
    } cases[] = {
        {u"Warm<br><b>bold</b> &amp; soft", u"Warm\nbold & soft"},
        {u"a<BR />b<Br/>c<br>d", u"a\nb\nc\nd"},
        {u"x < y", u"x < y"},         // no '>' after the '<': it stays with the rest
        {u"<i>a</i> < b", u"a < b"},  // only the last '<' has no '>'
        {u"a > b >", u"a  b "},       // lone '>' are removed
        {u"&lt;tag&gt;", u"<tag>"},   // decoded after the tags went: not read again
        {u"a&NBSP;b&nbsp;c", u"a b c"},
        {u"&amp;nbsp;", u" "},   // the table first, then "&nbsp;"
        {u"&copy;", u"&copy;"},  // not in the table
        {u"line&#10;feed", u"line\nfeed"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        YString text(c.html);
        HtmlToText(text);
        EXPECT_EQ(text, YString(c.text)) << YString(c.html).ToUTF8StdString();
    }
}
