#include "text/XmlWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YFileStream.h"
#include "text/YElement.h"

namespace {

const std::string Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

std::string Write(const YElement& root, bool compact = false)
{
    YMemoryStream stream;
    root.WriteXML(stream, compact ? XmlLayout::Compact : XmlLayout::Indented);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetLength()));
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The lines after the declaration, start tag and before the end tag of a root holding one value.
std::vector<std::string> ValueLines(const YString& value)
{
    YElement root(YString("R"));
    root.value = value;
    std::vector<std::string> lines = Lines(Write(root));
    EXPECT_GE(lines.size(), 3u);
    return std::vector<std::string>(lines.begin() + 2, lines.end() - 1);
}

YString Repeat(char16_t c, int n)
{
    return YString(std::u16string(static_cast<size_t>(n), c));
}

TEST(XmlWriter, DeclarationAndEmptyElement)
{
    EXPECT_EQ(std::string(XmlDeclaration).size(), 38u);
    YElement root(YString("Empty"));
    EXPECT_EQ(Write(root), Declaration + "<Empty/>\n");
}

TEST(XmlWriter, SettingsExampleGivesSixLines)
{
    YElement root(YString("Settings"));
    root.SetAttribute(YKey("Version"), YVariant(int32_t(2)));
    root.AddChild(YString("Folder"))->value = YString(u"C:\\Data");
    EXPECT_EQ(Write(root), Declaration + "<Settings Version=\"2\">\n"
                                         "\t<Folder>\n"
                                         "\t\tC:\\Data\n"
                                         "\t</Folder>\n"
                                         "</Settings>\n");
}

TEST(XmlWriter, NumbersHaveContentEmptyTextsAndBuffersDoNot)
{
    YElement root(YString("R"));
    root.AddChild(YString("Zero"))->value = YVariant(int32_t(0));
    root.AddChild(YString("Text"));
    YElement* buffer = root.AddChild(YString("Buf"));
    buffer->value.SetStoredBuffer("", 0, 0);
    root.AddChild(YString("Abc"))->value.SetBuffer("abc", 3, false);
    root.AddChild(YString("D"))->value = YVariant(0.5);
    EXPECT_EQ(Write(root), Declaration + "<R>\n"
                                         "\t<Zero>\n\t\t0\n\t</Zero>\n"
                                         "\t<Text/>\n"
                                         "\t<Buf/>\n"
                                         "\t<Abc>\n\t\t$YWJj\n\t</Abc>\n"
                                         "\t<D>\n\t\t0.5\n\t</D>\n"
                                         "</R>\n");
}

TEST(XmlWriter, ValuesWrapAtTheFirstSpaceFromColumnSixty)
{
    // Exactly 60 characters, and a longer one without a space at 60 or later: one line each.
    EXPECT_EQ(ValueLines(Repeat('a', 60)), std::vector<std::string>{"\t" + std::string(60, 'a')});
    std::u16string noLateSpace = std::u16string(30, 'a') + u" " + std::u16string(70, 'b');
    EXPECT_EQ(ValueLines(YString(noLateSpace)).size(), 1u);

    // 130 characters with spaces at 65 and 125: lines of 65 and 64 characters.
    std::u16string t(130, 'x');
    t[65] = ' ';
    t[125] = ' ';
    std::vector<std::string> lines = ValueLines(YString(t));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 1u + 65u);
    EXPECT_EQ(lines[1].size(), 1u + 64u);

    // A value ending in a space at a break position gives no empty last line.
    std::u16string trailing = std::u16string(70, 'y') + u" ";
    lines = ValueLines(YString(trailing));
    EXPECT_EQ(lines, std::vector<std::string>{"\t" + std::string(70, 'y')});

    // Consecutive spaces after a break stay at the start of the next line.
    std::u16string spaces = std::u16string(61, 'p') + u"   q";
    lines = ValueLines(YString(spaces));
    EXPECT_EQ(lines, (std::vector<std::string>{"\t" + std::string(61, 'p'), "\t  q"}));

    // Escaping comes first: twelve ampersands are 60 characters and fit one line.
    lines = ValueLines(Repeat('&', 12));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 61u);
}

TEST(XmlWriter, AttributesStayOnTheStartLineEscaped)
{
    YElement root(YString("R"));
    root.SetAttribute(YKey("a"), YVariant(YString(u"x\ny<\"&'>")));
    root.SetAttribute(YKey("long"), YVariant(Repeat('z', 200)));
    const std::vector<std::string> lines = Lines(Write(root));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "<R a=\"x&#10;y&lt;&quot;&amp;&apos;&gt;\" long=\"" + std::string(200, 'z') + "\"/>");
}

TEST(XmlWriter, NamesAreNotEscapedAndTextIsUTF8)
{
    YElement root(YString(u"A&B"));
    root.SetAttribute(YKey(YString(u"x&y")), YVariant(YString(u"\u00E9\u20AC\U0001F600")));
    root.value = YString(u"carriage\rreturn\ttab");
    EXPECT_EQ(Write(root),
              Declaration + "<A&B x&y=\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\">\n\tcarriage\rreturn\ttab\n</A&B>\n");
}

TEST(XmlWriter, IndentationIsCappedAtThirtyTwoTabs)
{
    YElement root(YString("L"));
    YElement* e = &root;
    for (int i = 1; i < 40; ++i)
        e = e->AddChild(YString("L"));
    e->value = YString("v");
    const std::vector<std::string> lines = Lines(Write(root));
    // Line 0 is the declaration; start tags of depth d are on line d + 1.
    auto tabs = [](const std::string& s) { return s.find_first_not_of('\t'); };
    EXPECT_EQ(tabs(lines[1 + 31]), 31u);
    EXPECT_EQ(tabs(lines[1 + 32]), 32u);
    EXPECT_EQ(tabs(lines[1 + 39]), 32u);
    EXPECT_EQ(lines[1 + 40], std::string(33, '\t') + "v");
    EXPECT_EQ(lines.back(), "</L>");
    EXPECT_EQ(lines.size(), 1u + 40u + 1u + 40u);
}

TEST(XmlWriter, CompactLayoutBreaksLinesOnlyAtTheTopTwoLevels)
{
    YElement root(YString("R"));
    root.SetAttribute(YKey("v"), YVariant(int32_t(1)));
    YElement* a = root.AddChild(YString("A"));
    a->value = YString(Repeat('w', 70).ToU16String() + u" more");
    a->AddChild(YString("B"))->AddChild(YString("C"))->value = YString("c");
    root.AddChild(YString("E"));
    EXPECT_EQ(Write(root, true),
              Declaration + "<R v=\"1\"><A>" + std::string(70, 'w') + " more<B><C>c</C></B></A>\n<E/>\n</R>\n");
}

TEST(XmlWriter, UnreadableNamesAreRefusedInBothLayouts)
{
    struct Case {
        const char16_t* element;
        const char16_t* attribute;
        const char* message;
    };
    const Case cases[] = {
        {u"", nullptr, "XML entity cannot have empty name."},
        {u"R", u"", "XML entity cannot have empty name."},
        {u"R", u"a b", "XML entity name \"a b\" cannot be written."},
        {u"a\tb", nullptr, "XML entity name \"a\tb\" cannot be written."},
        {u"?x", nullptr, "XML entity name \"?x\" cannot be written."},
        {u"R", u"?", "XML entity name \"?\" cannot be written."},
        {u"a/b", nullptr, "XML entity name \"a/b\" cannot be written."},
        {u"R", u"x=y", "XML entity name \"x=y\" cannot be written."},
        {u"a<b", nullptr, "XML entity name \"a<b\" cannot be written."},
        {u"a>", nullptr, "XML entity name \"a>\" cannot be written."},
        {u"!a", nullptr, "XML entity name \"!a\" cannot be written."},
        {u"R", u"q\"", "XML entity name \"q\"\" cannot be written."},
        {u"\uFEFF", nullptr, "XML entity name \"\xEF\xBB\xBF\" cannot be written."},
        {u"R", u"a\uFEFFb",
         "XML entity name \"a\xEF\xBB\xBF"
         "b\" cannot be written."},
    };
    for (const Case& c : cases) {
        for (bool compact : {false, true}) {
            YElement root(YString("Root"));
            YElement* child = root.AddChild(YString(c.element));
            if (c.attribute)
                child->SetAttribute(YKey(YString(c.attribute)), YVariant(int32_t(1)));
            try {
                Write(root, compact);
                ADD_FAILURE() << c.message;
            } catch (const YException& e) {
                EXPECT_EQ(e.message.ToUTF8StdString(), c.message);
                EXPECT_EQ(e.code, 0);
            }
        }
    }
    // '?' is refused only at the start of element names; '&' is a word character to the reader.
    YElement fine(YString(u"a?&"));
    fine.SetAttribute(YKey(YString(u"?b&")), YVariant(int32_t(1)));
    EXPECT_NO_THROW(Write(fine));
}

class XmlWriterFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "xmlwriterXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string Read(const std::filesystem::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::path folder;
};

TEST_F(XmlWriterFiles, SaveWritesTheDocumentAndAFailureKeepsTheOldFile)
{
    const std::filesystem::path file = folder / "Settings.xml";
    const YString path = YString(file.u16string());
    YElement root(YString("Settings"));
    root.SetAttribute(YKey("Version"), YVariant(int32_t(2)));
    root.SaveXMLFile(path, false);
    const std::string saved = Read(file);
    EXPECT_EQ(saved, Declaration + "<Settings Version=\"2\"/>\n");

    root.AddChild(YString("Item"))->SetAttribute(YKey(YString(u"a b")), YVariant(int32_t(1)));
    EXPECT_THROW(root.SaveXMLFile(path, false), YException);
    EXPECT_EQ(Read(file), saved);
    EXPECT_FALSE(std::filesystem::exists(folder / "Settings.xml.~tmp"));
}

TEST(XmlWriter, VeryDeepTreesAreWrittenWithoutRecursion)
{
    YElement root(YString("X"));
    YElement* e = &root;
    for (int i = 0; i < 100000; ++i)
        e = e->AddChild(YString("X"));
    const std::string compact = Write(root, true);
    EXPECT_EQ(compact.size(), Declaration.size() + 100000u * 7u + 4u + 2u);
    const std::string indented = Write(root);
    EXPECT_GT(indented.size(), compact.size());
}

// The writer's text rules one character at a time, as the reference its block paths must match:
// the six references, UTF-8 (a surrogate pair as one four-byte sequence, lone surrogates
// dropped), and with valueIndent 0 or more the value's lines (a space 60 or more escaped
// characters into a line ends it and is dropped; lines start with the tabs, end with '\n').
std::string ReferenceText(const std::u16string& t, int valueIndent)
{
    std::string out;
    const bool wrap = valueIndent >= 0;
    const std::string tabs(static_cast<size_t>(std::max(valueIndent, 0)), '\t');
    long column = 0;
    bool lineOpen = wrap && !t.empty();
    if (lineOpen)
        out += tabs;
    for (size_t i = 0; i < t.size();) {
        const char32_t c = t[i++];
        if (wrap && c == u' ' && column >= 60) {
            out += '\n';
            column = 0;
            if (i < t.size())
                out += tabs;
            else
                lineOpen = false;
            continue;
        }
        const char* reference = c == u'&'    ? "&amp;"
                                : c == u'<'  ? "&lt;"
                                : c == u'>'  ? "&gt;"
                                : c == u'\'' ? "&apos;"
                                : c == u'"'  ? "&quot;"
                                : c == u'\n' ? "&#10;"
                                             : nullptr;
        if (reference) {
            out += reference;
            column += static_cast<long>(std::strlen(reference));
            continue;
        }
        ++column;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDBFF) {
            if (i < t.size() && t[i] >= 0xDC00 && t[i] <= 0xDFFF) {
                const char32_t cp = 0x10000 + ((c - 0xD800) << 10) + (t[i++] - 0xDC00);
                ++column;
                out += static_cast<char>(0xF0 | (cp >> 18));
                out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (cp & 0x3F));
            }
        } else if (c < 0xDC00 || c > 0xDFFF) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    if (lineOpen)
        out += '\n';
    return out;
}

// A root "R" whose child "V" holds the text as attribute "a" and as its value, both ways.
void ExpectTextAsReference(const std::u16string& t)
{
    YElement root(YString("R"));
    YElement* v = root.AddChild(YString("V"));
    v->SetAttribute(YKey("a"), YVariant(YString(t)));
    v->value = YString(t);
    const std::string attribute = "\t<V a=\"" + ReferenceText(t, -1) + "\"";
    const std::string expected =
        Declaration + "<R>\n" + attribute + (t.empty() ? "/>\n" : ">\n" + ReferenceText(t, 2) + "\t</V>\n") + "</R>\n";
    ASSERT_EQ(Write(root), expected) << "text of " << t.size() << " units";
}

TEST(XmlWriterText, EscapesAndEncodesAtEveryPositionOfABlock)
{
    // Each tricky unit at every position of runs of 0 to 40 plain characters: entity
    // characters, the UTF-8 length boundaries, units whose low byte is an entity character,
    // surrogates (a pair may straddle two blocks of sixteen), and a space.
    const char16_t tricky[] = {u'&',   u'<',   u'>',   u'\'',  u'"',   u'\n',  0x7F,   0x80,   0xE9,   0x7FF, 0x800,
                               0x20AC, 0xFFFF, 0x0126, 0x013C, 0x2026, 0x0A22, 0xFF3E, 0xD83D, 0xDE00, u' ',  u'\r'};
    for (char16_t c : tricky) {
        for (size_t length = 1; length <= 40; ++length) {
            for (size_t at = 0; at < length; ++at) {
                std::u16string t(length, u'k');
                t[at] = c;
                ExpectTextAsReference(t);
                if (at + 1 < length && c == 0xD83D) {
                    t[at + 1] = 0xDE00;  // a whole pair
                    ExpectTextAsReference(t);
                }
            }
        }
    }
}

TEST(XmlWriterText, BreaksLinesAtSpacesAroundEveryLaneOfTheWrapColumn)
{
    // A space at each column from 40 to 80, after ASCII and after two- and three-byte text, and
    // runs of spaces there.
    for (char16_t fill : {u'x', char16_t(0xFC), char16_t(0x20AC)}) {
        for (size_t at = 40; at <= 80; ++at) {
            std::u16string t(130, fill);
            t[at] = u' ';
            t[at + 20] = u' ';
            ExpectTextAsReference(t);
            for (size_t k = at; k < at + 5; ++k)
                t[k] = u' ';
            ExpectTextAsReference(t);
        }
    }
    // References count their full length towards the wrap column.
    for (size_t amps = 0; amps < 14; ++amps) {
        std::u16string t = std::u16string(amps, u'&') + std::u16string(70, u'e');
        for (size_t k = 1; k < t.size(); k += 3)
            t[k] = u' ';
        ExpectTextAsReference(t);
    }
}

TEST(XmlWriterText, SeededRandomTextsMatchTheReference)
{
    const char16_t alphabet[] = {u'a',   u'b',   u' ',  u' ',  u' ',   u'&',   u'<',   u'>',
                                 u'\'',  u'"',   u'\n', u'\t', 0xE9,   0x20AC, 0xD83D, 0xDE00,
                                 0xDC00, 0xD800, 0x7FF, 0x800, 0x0126, 0xFFFF, u'z',   u'0'};
    uint64_t state = 20241221;
    auto next = [&](uint32_t n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33) % n;
    };
    for (int k = 0; k < 1500; ++k) {
        std::u16string t(next(k % 10 == 0 ? 400 : 70), u'a');
        const uint32_t plainShare = next(10);  // mostly plain letters, or all drawn from the alphabet
        for (char16_t& c : t)
            c = next(10) < plainShare ? static_cast<char16_t>(u'a' + next(26)) : alphabet[next(std::size(alphabet))];
        ExpectTextAsReference(t);
    }
}

TEST(XmlWriterText, TextsAcrossTheOutputBufferBoundaryAreWhole)
{
    // The writer passes its output on in pieces of 65,536 bytes: a tricky text placed so that
    // the boundary falls at each of its bytes, after a first child of plain text.
    std::u16string tricky;
    for (int k = 0; k < 8; ++k)
        tricky += u"\u00E9&\U0001F600 \u20AC<abc d";
    for (size_t filler = 65536 - 400; filler <= 65536 - 250; ++filler) {
        YElement root(YString("R"));
        root.AddChild(YString("F"))->value = YString(std::u16string(filler, u'f'));
        YElement* v = root.AddChild(YString("V"));
        v->SetAttribute(YKey("a"), YVariant(YString(tricky)));
        v->value = YString(tricky);
        const std::string expected = Declaration + "<R>\n\t<F>\n" + ReferenceText(std::u16string(filler, u'f'), 2) +
                                     "\t</F>\n\t<V a=\"" + ReferenceText(tricky, -1) + "\">\n" +
                                     ReferenceText(tricky, 2) + "\t</V>\n</R>\n";
        ASSERT_EQ(Write(root), expected) << filler;
    }
}

TEST(XmlWriterText, EightBitTextsAndNumbersAreWrittenAsTheirTexts)
{
    // A literal (8-bit storage) longer than a block, with references and a late space.
    YElement root(YString("R"));
    root.value = YVariant("0123456789 <tag> & 'quoted' \"double\" 0123456789 0123456789 0123456789 end");
    root.SetAttribute(YKey("l"), YVariant("a<b>&'\" c"));
    // Numbers of every integer kind, at their limits, as YVariant::ToText gives them.
    const YVariant numbers[] = {YVariant(int8_t(-128)),
                                YVariant(int8_t(127)),
                                YVariant(int16_t(-32768)),
                                YVariant(int32_t(0)),
                                YVariant(int32_t(-2147483647 - 1)),
                                YVariant(int64_t(INT64_MIN)),
                                YVariant(int64_t(INT64_MAX)),
                                YVariant(int64_t(-1)),
                                YVariant(int64_t(1000000000))};
    std::string attributes, children;
    int k = 0;
    for (const YVariant& n : numbers) {
        const YString name = YString(u"n" + YString::FromInteger(k++).ToU16String());
        root.SetAttribute(YKey(name), n);
        root.AddChild(name)->value = n;
        const std::string text = n.ToText().ToUTF8StdString();
        attributes += " " + name.ToUTF8StdString() + "=\"" + text + "\"";
        children += "\t<" + name.ToUTF8StdString() + ">\n\t\t" + text + "\n\t</" + name.ToUTF8StdString() + ">\n";
    }
    EXPECT_EQ(Write(root),
              Declaration + "<R l=\"a&lt;b&gt;&amp;&apos;&quot; c\"" + attributes + ">\n" +
                  ReferenceText(u"0123456789 <tag> & 'quoted' \"double\" 0123456789 0123456789 0123456789 end", 1) +
                  children + "</R>\n");
}

TEST(XmlWriterText, RepeatedNamesAreCheckedForEachUse)
{
    // The same names again and again (the writer remembers names it has checked and encoded),
    // beyond ASCII, with a surrogate pair, longer than the remembered ones, and one that is fine
    // as an attribute name but not as an element name.
    const YString names[] = {YString("Package"), YString(u"N\u00E9v"), YString(u"x\U0001F600y"),
                             YString("AnElementNameOfMoreThanFifteenCharacters"), YString("?q")};
    YElement root(YString("R"));
    std::string expected = Declaration + "<R>\n";
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < 4; ++k) {
            YElement* e = root.AddChild(names[k]);
            e->SetAttribute(YKey(names[(k + 1) % 5]), YVariant(int32_t(k)));
            const std::string element = names[k].ToUTF8StdString();
            expected +=
                "\t<" + element + " " + names[(k + 1) % 5].ToUTF8StdString() + "=\"" + std::to_string(k) + "\"/>\n";
        }
    }
    EXPECT_EQ(Write(root), expected + "</R>\n");
    root.AddChild(names[4]);
    try {
        Write(root);
        ADD_FAILURE() << "an element named ?q was written";
    } catch (const YException& e) {
        EXPECT_EQ(e.message.ToUTF8StdString(), "XML entity name \"?q\" cannot be written.");
    }
    YElement bad(YString("R"));
    bad.AddChild(YString("Package"))->SetAttribute(YKey("ok"), YVariant(int32_t(1)));
    bad.AddChild(YString("Package"))->SetAttribute(YKey("a b"), YVariant(int32_t(1)));
    EXPECT_THROW(Write(bad), YException);
}

// A memory stream of a derived type, which the writer feeds through Write like any stream.
class CountingMemoryStream : public YMemoryStream {
public:
    int writes = 0;
    void Write(const void* bytes, int64_t count) override
    {
        ++writes;
        YMemoryStream::Write(bytes, count);
    }
};

std::string Bytes(const YMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetLength()));
}

TEST(XmlWriterStream, MemoryStreamsGetWhatWritesWouldGive)
{
    // Several times the writer's buffer, so the bytes arrive in pieces.
    YElement root(YString("Root"));
    for (int i = 0; i < 3000; ++i)
        root.AddChild(YString("Item"))->value =
            YString(u"caf\u00E9 & \u20AC " + YString::FromInteger(i).ToU16String() + u" end");

    CountingMemoryStream reference;
    root.WriteXML(reference, XmlLayout::Indented);
    EXPECT_GT(reference.writes, 2);
    const std::string document = Bytes(reference);
    EXPECT_EQ(reference.GetPosition(), reference.GetLength());

    YMemoryStream fresh;
    root.WriteXML(fresh, XmlLayout::Indented);
    EXPECT_TRUE(Bytes(fresh) == document);
    EXPECT_EQ(fresh.GetPosition(), fresh.GetLength());

    // Appended after what the stream holds, and the stream goes on from the end.
    YMemoryStream appended;
    appended.Write("head", 4);
    root.WriteXML(appended, XmlLayout::Indented);
    appended.Write("tail", 4);
    EXPECT_TRUE(Bytes(appended) == "head" + document + "tail");

    // Written over the middle of what the stream holds.
    for (bool derived : {false, true}) {
        std::unique_ptr<YMemoryStream> stream =
            derived ? std::make_unique<CountingMemoryStream>() : std::make_unique<YMemoryStream>();
        const std::string old(document.size() + 100, 'x');
        stream->Write(old.data(), static_cast<int64_t>(old.size()));
        stream->Seek(50, YStream::FromStart);
        root.WriteXML(*stream, XmlLayout::Indented);
        EXPECT_EQ(stream->GetPosition(), static_cast<int64_t>(50 + document.size()));
        EXPECT_TRUE(Bytes(*stream) == old.substr(0, 50) + document + old.substr(50 + document.size())) << derived;
    }

    // A borrowed block that holds the document stays the one written into.
    std::vector<char> block(document.size() + 10);
    YMemoryStream borrowed(block.data(), static_cast<int64_t>(block.size()));
    borrowed.SetSize(0);
    root.WriteXML(borrowed, XmlLayout::Indented);
    EXPECT_TRUE(borrowed.IsBorrowed());
    EXPECT_TRUE(std::string(block.data(), document.size()) == document);
}

}  // namespace
