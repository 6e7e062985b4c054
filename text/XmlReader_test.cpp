/*
 * Checks the XML reader at three levels: whole documents loaded into element trees, the markup
 * engine with a handler of the test's own, and the tokenizer's single operations. The document
 * tests pass bytes through LoadText and then look at the tree, or at the message and code of the
 * exception that came out. Round-trip tests first build a tree and write it with the XML writer,
 * so a mismatch there can come from either side. The engine and tokenizer tests work on a text
 * given directly, with no stream and no tree.
 */
#include "text/XmlReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YFileStream.h"
#include "core/testsupport/TextConversions.h"
#include "text/XmlReaderTestHelpers.h"
#include "text/XmlWriter.h"
#include "text/YElement.h"

using testsupport::Utf8;
using xmlreadertest::ExpectSameTree;
using xmlreadertest::LoadText;
using xmlreadertest::ValueOf;

namespace {

// A missing attribute gives the marker "<missing>" instead of a null dereference, so a failed
// comparison shows what happened.
std::string AttributeOf(const YElement& e, const char* name)
{
    const AttributeNode* node = e.FindAttribute(YKey(YString::FromLatin1(name)));
    return node ? Utf8(node->value.ToText()) : std::string("<missing>");
}

std::string Write(const YElement& root, bool compact)
{
    YMemoryStream stream;
    root.WriteXML(stream, compact ? XmlLayout::Compact : XmlLayout::Indented);
    // The bytes are copied by length while the stream still lives; the returned string doesn't
    // depend on its buffer.
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetLength()));
}

struct Failure {
    std::string message;
    // -1 stands for no exception; the codes the tests expect are 0 and 256, so a document that
    // loads by surprise can't pass for a failure.
    int32_t code = -1;
};

// Loads into a throwaway tree and turns the outcome into a value that can be compared. Exceptions
// other than YException are not caught here and fail the calling test.
Failure LoadFailure(const std::string& bytes)
{
    YElement root;
    try {
        LoadText(root, bytes);
    } catch (const YException& e) {
        return {Utf8(e.message), e.code};
    }
    return {"<loaded>", -1};
}

// A tree with what the writer must carry: several value kinds, text that wraps, every entity
// character, characters beyond ASCII and beyond 16 bits, and nesting beyond the indentation cap.
void BuildSample(YElement& root)
{
    root.name = YString("Settings");
    root.SetAttribute(YKey("Version"), YVariant(int32_t(3)));
    // Leading, trailing and inner blanks together with the markup characters: an attribute value
    // has to survive writing and reading without trimming or collapsing.
    root.SetAttribute(YKey("Path"), YVariant(YString(u"  C:\\Data\t<x> & \"y\" 'z'\nnext ")));
    root.SetAttribute(YKey("Empty"), YVariant(YString()));
    YElement* text = root.AddChild(YString(u"Beschreibung\u00E9"));
    std::u16string longText;
    // Pieces are 8 to 16 characters long, as i % 9 adds 0 to 8 letters, so possible wrap points
    // fall at shifting columns. Blanks are single and the text ends in a non-blank, because
    // reading an element value collapses and trims it and the comparison would otherwise fail.
    for (int i = 0; i < 40; ++i)
        longText += u"Gr\u00FC\u00DFe \u20AC" + std::u16string(static_cast<size_t>(i % 9), u'x') + u" ";
    text->value = YString(longText + u"end&<>\U0001F600");
    root.AddChild(YString("Int"))->value = YVariant(int64_t(1234567890123));
    root.AddChild(YString("Double"))->value = YVariant(0.25);
    root.AddChild(YString("Buffer"))->value.SetBuffer("\x01\x02\xFF", 3, false);
    // Two siblings share the name Item and differ in their attribute, which shows that equal names
    // are neither merged nor reordered.
    YElement* repeat = root.AddChild(YString("Item"));
    repeat->SetAttribute(YKey("a"), YVariant(int32_t(1)));
    root.AddChild(YString("Item"))->SetAttribute(YKey("a"), YVariant(int32_t(2)));
    YElement* deep = root.AddChild(YString("Deep"));
    for (int i = 0; i < 40; ++i) {
        // The pointer moves down with each pass, so after the loop it is the innermost Level,
        // which gets the value.
        deep = deep->AddChild(YString("Level"));
        deep->SetAttribute(YKey("n"), YVariant(int32_t(i)));
    }
    deep->value = YString("bottom");
}

TEST(XmlReader, BothLayoutsReadBackTheSameTree)
{
    YElement original;
    BuildSample(original);
    for (bool compact : {false, true}) {
        // The target starts with another name and a stale attribute; the tree comparison checks
        // names and attribute counts, so anything left over from before the load shows up.
        YElement loaded(YString("old name"));
        loaded.SetAttribute(YKey("stale"), YVariant(int32_t(1)));
        LoadText(loaded, Write(original, compact));
        ExpectSameTree(original, loaded);
        // Values come back as text.
        EXPECT_EQ(loaded.FindSubItem(YString("Int"))->value.GetKind(), VariantKind::Text);
    }
}

TEST(XmlReader, ElementValuesAreTrimmedAndCollapsedAttributesKeptExactly)
{
    YElement root;
    // Raw blanks and line breaks collapse to one space, while the &#10; between "trail" and
    // "inside" stays a line feed; those at the ends are trimmed away. In attribute b the raw line
    // break vanishes without a space, because lines are joined with nothing between them.
    LoadText(root, "<r a=\"  x \t y&#10; \" b=\"one\nline\">\n"
                   "\t\t &#10; lead  and\t\ttrail&#10;inside \n"
                   "  second   line &#10;\n"
                   "</r>");
    EXPECT_EQ(ValueOf(root), "lead and trail\ninside second line");
    EXPECT_EQ(AttributeOf(root, "a"), "  x \t y\n ");
    EXPECT_EQ(AttributeOf(root, "b"), "oneline");
}

TEST(XmlReader, TextPiecesJoinWithSingleSpacesAcrossChildren)
{
    YElement root;
    // The root's value grows in pieces: "a", then "b" after the child, then the CDATA content
    // trimmed and collapsed to "c &amp; d" with its entity left as written, then "e".
    LoadText(root, "<r>a<c>inner</c>b<![CDATA[  c  &amp;   d ]]>e</r>");
    EXPECT_EQ(ValueOf(root), "a b c &amp; d e");
    EXPECT_EQ(ValueOf(*root.firstChild), "inner");
}

TEST(XmlReader, TagsAttributesAndEntities)
{
    YElement root;
    LoadText(root, "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                   "<!DOCTYPE r [ x ]>\r\n<!-- a comment\r\n over lines -->\r\n"
                   "<Root q='x&amp;y' u=plain e=\"&AMP;&lt;&unknown;&#65;\"><?pi a=\"1\"?>"
                   "<Child/><child>v</CHILD></ROOT> trailing <<< not read");
    EXPECT_EQ(Utf8(root.name), "Root");
    // Apostrophes don't delimit a value: q is read as an unquoted word, so they remain part of it,
    // though its entity is replaced.
    EXPECT_EQ(AttributeOf(root, "q"), "'x&y'");
    EXPECT_EQ(AttributeOf(root, "u"), "plain");
    // Entity names match without case, and unknown ones such as &#65; stay as written.
    EXPECT_EQ(AttributeOf(root, "e"), "&<&unknown;&#65;");
    ASSERT_EQ(root.childCount, 2);
    EXPECT_EQ(ValueOf(*root.lastChild), "v");
    // Still three: the attribute of the "<?pi" item inside the root is not added to the element.
    EXPECT_EQ(root.attributeCount, 3);
}

TEST(XmlReader, InvalidUTF8AndCharactersBeyondSixteenBits)
{
    YElement root;
    LoadText(root, "<r a=\"x\xFFy\xC0\x80z\" b=\"\xF0\x9F\x98\x80\xE2\x82\xAC\"/>");
    // The pair C0 80 is an overlong form (value 0, below the minimum 0x80 for two bytes) and
    // yields a single U+0001, just as the lone FF does.
    EXPECT_EQ(root.FindAttribute(YKey("a"))->value.ToText().ToU16String(), u"x\u0001y\u0001z");
    EXPECT_EQ(root.FindAttribute(YKey("b"))->value.ToText().ToU16String(), u"\U0001F600\u20AC");
}

TEST(XmlReader, LineReadingDropsCarriageReturnsAndByteOrderMarks)
{
    YElement root;
    LoadText(root, "<r a=\"x\ry\xEF\xBB\xBFz\">p\rq r\xEF\xBB\xBF s\r\n\xE2\x82\n</r>");
    EXPECT_EQ(AttributeOf(root, "a"), "xyz");
    // A sequence cut short by the line's end is a fault, U+0001, which counts as a blank.
    EXPECT_EQ(ValueOf(root), "pq r s");
    // A zero byte ends a line like a line feed.
    YElement zero;
    // The length is given because a constructor from a plain literal would stop at the zero byte;
    // 12 counts the whole tag with that byte.
    LoadText(zero, std::string("<r a=\"x\0y\"/>", 12));
    EXPECT_EQ(AttributeOf(zero, "a"), "xy");
}

TEST(XmlReader, TheDeclaredEncodingDecodesTheFollowingLines)
{
    YElement root;
    // In code page 1252, 0x80 is the euro sign and 0xE9 is e with acute; the rest of the
    // declaration's own line is still read as UTF-8.
    LoadText(root, "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r a=\"\xC3\xA9\">\n"
                   "<c v=\"\x80\xE9\">caf\xE9</c></r>");
    // One character proves UTF-8 on the declaration's line: code page 1252 would make two out of
    // C3 A9.
    EXPECT_EQ(root.FindAttribute(YKey("a"))->value.ToText().ToU16String(), u"\u00E9");
    ASSERT_NE(root.firstChild, nullptr);
    EXPECT_EQ(root.firstChild->FindAttribute(YKey("v"))->value.ToText().ToU16String(), u"\u20AC\u00E9");
    EXPECT_EQ(root.firstChild->value.ToText().ToU16String(), u"caf\u00E9");

    YElement koi;
    LoadText(koi, "<?xml encoding=\"KOI8-R\"?>\n<r>\xC1</r>");
    EXPECT_EQ(koi.value.ToText().ToU16String(), u"\u0430");

    // An encoding that names no codec: the codec lookup's error.
    const Failure f = LoadFailure("<?xml encoding=\"klingon\"?>\n<r/>");
    // The lookup's message arrives as it is, without the "Invalid file contents. " prefix of
    // markup errors.
    EXPECT_EQ(f.message, "No codec found for encoding klingon.");
}

TEST(XmlReader, MessagesOfTheMarkup)
{
    struct Case {
        const char* input;
        const char* message;
        int32_t code;
    };
    // The quoted character is the special one found; ' ' appears where a word character or the end
    // of input stood instead, as with "<r a b>" and "<r a". Messages with the "Invalid file
    // contents. " prefix carry code 256, the others 0. Text outside an element is quoted up to 32
    // characters, which the 40-digit case pins down.
    const Case cases[] = {
        {"<r></r x>", "Invalid file contents. Invalid closing element syntax. 'r'", 256},
        {"<r><", "Invalid file contents. No element name found. ' '", 256},
        {"<r/x>", "Invalid file contents. Invalid element finishing sequence. ' '", 256},
        {"<r/=>", "Invalid file contents. Invalid element finishing sequence. '='", 256},
        {"<r =x>", "Invalid file contents. Special character found where attribute was expected. '='", 256},
        {"<r a>", "Invalid file contents. Invalid character found where attribute was expected. '>'", 256},
        {"<r a b>", "Invalid file contents. Invalid character found where attribute was expected. ' '", 256},
        {"<r a", "Invalid file contents. Invalid character found where attribute was expected. ' '", 256},
        {"<?xml ? x>", "Invalid file contents. Invalid special element sequence. ' '", 256},
        {"<?pi bad?>", "Invalid file contents. Invalid character found where attribute was expected. '>'", 256},
        {"<r a=\"abc\n", "Invalid file contents. No ending delimiter found.", 256},
        {"<r><!-- open", "Invalid file contents. No ending delimiter found.", 256},
        {"<r><![CDATA[ open", "Invalid file contents. No ending delimiter found.", 256},
        {"<!DOCTYPE r", "Invalid file contents. No ending delimiter found.", 256},
        {"</r>", "Invalid file contents. Unexpected closing element, no current element exists.", 256},
        {"<r></s>", "Invalid file contents. Invalid closing element name.", 256},
        {"hello<r/>", "Text outside of any element. 'hello'", 0},
        {"0123456789012345678901234567890123456789<r/>",
         "Text outside of any element. '01234567890123456789012345678901'", 0},
        {"", "Error parsing a XML file.", 0},
        {"  \n\t \n", "Error parsing a XML file.", 0},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n", "The XML does not contain any elements.", 0},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n\t<child>\n",
         "Invalid file contents. Unexpected end of data, element 'child' is not closed.", 256},
        {"<root>text", "Invalid file contents. Unexpected end of data, element 'root' is not closed.", 256},
    };
    for (const Case& c : cases) {
        const Failure f = LoadFailure(c.input);
        EXPECT_EQ(f.message, c.message) << c.input;
        EXPECT_EQ(f.code, c.code) << c.input;
    }
    // Blank text before the root is accepted.
    YElement root;
    // Unlike "hello<r/>" above, this text has nothing left after trimming.
    EXPECT_NO_THROW(LoadText(root, " \n\t<r/>"));
}

TEST(XmlReader, NestingIsLimitedToOneThousandTwentyFourLevels)
{
    // No end tags follow, so the depth error has to come before the input ends; otherwise the
    // message would be the one about an element that is not closed.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<X>";
    const Failure f = LoadFailure(deep);
    EXPECT_EQ(f.message, "Invalid file contents. Elements are nested too deeply.");
    EXPECT_EQ(f.code, 256);

    YElement tree(YString("L"));
    YElement* e = &tree;
    // Starts at 1 because the root is the first level: 1023 children are added, which makes
    // exactly 1024 levels, the deepest tree that must still load.
    for (int i = 1; i < XmlTreeBuilder::MaximumDepth; ++i)
        e = e->AddChild(YString("L"));
    e->value = YString("bottom");
    for (bool compact : {false, true}) {
        YElement loaded;
        LoadText(loaded, Write(tree, compact));
        ExpectSameTree(tree, loaded);
    }
    // Level 1025, one too many; together with the loads above it fixes the limit on both sides.
    e->AddChild(YString("L"));
    EXPECT_EQ(LoadFailure(Write(tree, false)).message, "Invalid file contents. Elements are nested too deeply.");
}

TEST(XmlReader, LargeDocumentsCrossTheByteBufferAnywhere)
{
    // Multi-byte characters at every offset modulo the buffer size, over several buffers.
    YElement original(YString("Big"));
    // Texts of 2-, 3- and 4-byte characters with lengths cycling by 5 and 37 keep shifting where a
    // sequence starts.
    for (int i = 0; i < 3000; ++i) {
        YElement* item = original.AddChild(YString("Item"));
        item->SetAttribute(YKey("n"), YVariant(int32_t(i)));
        item->SetAttribute(YKey("t"),
                           YVariant(YString(std::u16string(static_cast<size_t>(i % 5), u'\u00E9') + u"\U0001F600")));
        item->value = YString(std::u16string(static_cast<size_t>(i % 37) + 1, u'\u20AC'));
    }
    // One line longer than the byte buffer.
    original.firstChild->SetAttribute(YKey("long"), YVariant(YString(std::u16string(100000, u'\u00FC'))));
    const std::string bytes = Write(original, false);
    // Guards the premise: a smaller document would pass without covering several buffer lengths.
    ASSERT_GT(bytes.size(), 3u * XmlTokenizer::ByteBufferSize);
    YElement loaded;
    LoadText(loaded, bytes);
    ExpectSameTree(original, loaded);
}

// Records what the markup engine reports.
class RecordingHandler : public XmlHandler {
public:
    // One entry per call, in order: "<name key=value" for a start tag, "/name" for an end tag,
    // "T[text]" for character data.
    std::vector<std::string> calls;
    // The number of recorded calls, texts included, at which OnElement asks to stop. -1 never
    // matches, since the count is at least 1 when compared.
    int stopAfter = -1;

    bool OnElement(YString& name, XmlAttributeList& attributes, bool closing) override
    {
        std::string call = (closing ? "/" : "<") + Utf8(name);
        // The nodes are only read and stay in the list, so the parser can return them to the pool.
        for (AttributeNode* node = attributes.first; node; node = node->nextNode)
            call += " " + Utf8(node->key.GetName()) + "=" + Utf8(node->value.ToText());
        calls.push_back(call);
        return static_cast<int>(calls.size()) == stopAfter;
    }
    bool OnText(YString& text) override
    {
        calls.push_back("T[" + Utf8(text) + "]");
        return false;
    }
};

TEST(XmlParser, ReportsTagsAndTextWithoutALineSource)
{
    XmlTokenizer tokenizer(YString(u"<a x='1' y=2>t &amp; u<b/>v <![CDATA[ w ]]></A>after"));
    RecordingHandler handler;
    EXPECT_TRUE(XmlParser::Parse(handler, tokenizer));
    // The empty-element tag gives two entries. "v " keeps its trailing space because the engine
    // collapses but doesn't trim plain text, whereas the CDATA content is trimmed. "/A" is
    // reported as spelled and text after it still arrives: matching names and stopping at the
    // root's end tag belong to the tree builder.
    const std::vector<std::string> expected = {"<a x='1' y=2", "T[t & u]", "<b", "/b",
                                               "T[v ]",        "T[w]",     "/A", "T[after]"};
    EXPECT_EQ(handler.calls, expected);

    XmlTokenizer stopped(YString(u"<a><b>"));
    RecordingHandler stopping;
    // The handler returns true on the first tag, so "<b>" must not be reported.
    stopping.stopAfter = 1;
    EXPECT_TRUE(XmlParser::Parse(stopping, stopped));
    EXPECT_EQ(stopping.calls.size(), 1u);

    XmlTokenizer textOnly(YString(u"just text"));
    RecordingHandler plain;
    // False although the text was reported, because no markup item was seen; a loaded document in
    // that state gives "Error parsing a XML file.".
    EXPECT_FALSE(XmlParser::Parse(plain, textOnly));
    EXPECT_EQ(plain.calls, std::vector<std::string>{"T[just text]"});
}

TEST(XmlTokenizer, TextOperations)
{
    // The calls below share one position, so their order matters: each starts just behind the
    // delimiter or sequence that the previous one consumed.
    XmlTokenizer t(YString(u"  one \t two  |raw  text|  word CDATA]]>rest  x-->y"));
    EXPECT_EQ(t.ReadTextUntil(u'|').ToU16String(), u" one two ");
    EXPECT_EQ(t.ReadUntil(u'|', false).ToU16String(), u"raw  text");
    // The sequence ends in the middle of a run without blanks; "rest" directly behind it must
    // remain for the next call.
    EXPECT_EQ(t.ReadUntilSequence(YString("]]>")).ToU16String(), u"word CDATA");
    EXPECT_EQ(t.NextToken().ToU16String(), u"rest");
    EXPECT_EQ(t.ReadUntilSequence(YString("-->")).ToU16String(), u"x");
    EXPECT_EQ(t.NextToken().ToU16String(), u"y");
    EXPECT_EQ(t.NextToken().ToU16String(), u"");
    EXPECT_TRUE(t.IsEnd());

    XmlTokenizer s(YString(u"=word>"));
    EXPECT_EQ(s.NextToken().ToU16String(), u"=");  // a special character is not consumed
    EXPECT_EQ(s.NextSpecial(), u'=');
    // 0 consumes nothing, so the following NextToken still gets the whole word. At the end of
    // input the result is 0 as well, and IsEnd tells the two apart.
    EXPECT_EQ(s.NextSpecial(), 0);  // before a word
    EXPECT_EQ(s.NextToken().ToU16String(), u"word");
    EXPECT_EQ(s.NextSpecial(), u'>');
    EXPECT_EQ(s.NextSpecial(), 0);
    EXPECT_TRUE(s.IsEnd());

    // At the very start of an exhausted input nothing is read and nothing fails.
    XmlTokenizer empty;
    // The missing delimiter raises no error here, in contrast to the unclosed attribute value
    // among the message cases.
    EXPECT_EQ(empty.ReadUntil(u'>', false).ToU16String(), u"");
    EXPECT_TRUE(empty.IsEnd());
}

}  // namespace
