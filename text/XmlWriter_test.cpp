#include "text/XmlWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

std::string Write(const YElement& root, bool compact = false) {
    YMemoryStream stream;
    root.WriteXML(stream, false, compact);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetLength()));
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The lines after the declaration, start tag and before the end tag of a root holding one value.
std::vector<std::string> ValueLines(const YString& value) {
    YElement root(YString("R"));
    root.value = value;
    std::vector<std::string> lines = Lines(Write(root));
    EXPECT_GE(lines.size(), 3u);
    return std::vector<std::string>(lines.begin() + 2, lines.end() - 1);
}

YString Repeat(char16_t c, int n) { return YString(std::u16string(static_cast<size_t>(n), c)); }

TEST(XmlWriter, DeclarationAndEmptyElement) {
    EXPECT_EQ(std::string(XmlDeclaration).size(), 38u);
    YElement root(YString("Empty"));
    EXPECT_EQ(Write(root), Declaration + "<Empty/>\n");
}

TEST(XmlWriter, SettingsExampleGivesSixLines) {
    YElement root(YString("Settings"));
    root.SetAttribute(YKey("Version"), YVariant(int32_t(2)));
    root.AddChild(YString("Folder"))->value = YString(u"C:\\Data");
    EXPECT_EQ(Write(root), Declaration +
                               "<Settings Version=\"2\">\n"
                               "\t<Folder>\n"
                               "\t\tC:\\Data\n"
                               "\t</Folder>\n"
                               "</Settings>\n");
}

TEST(XmlWriter, NumbersHaveContentEmptyTextsAndBuffersDoNot) {
    YElement root(YString("R"));
    root.AddChild(YString("Zero"))->value = YVariant(int32_t(0));
    root.AddChild(YString("Text"));
    YElement* buffer = root.AddChild(YString("Buf"));
    buffer->value.SetStoredBuffer("", 0, 0);
    root.AddChild(YString("Abc"))->value.SetBuffer("abc", 3, false);
    root.AddChild(YString("D"))->value = YVariant(0.5);
    EXPECT_EQ(Write(root), Declaration +
                               "<R>\n"
                               "\t<Zero>\n\t\t0\n\t</Zero>\n"
                               "\t<Text/>\n"
                               "\t<Buf/>\n"
                               "\t<Abc>\n\t\t$YWJj\n\t</Abc>\n"
                               "\t<D>\n\t\t0.5\n\t</D>\n"
                               "</R>\n");
}

TEST(XmlWriter, ValuesWrapAtTheFirstSpaceFromColumnSixty) {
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

TEST(XmlWriter, AttributesStayOnTheStartLineEscaped) {
    YElement root(YString("R"));
    root.SetAttribute(YKey("a"), YVariant(YString(u"x\ny<\"&'>")));
    root.SetAttribute(YKey("long"), YVariant(Repeat('z', 200)));
    const std::vector<std::string> lines = Lines(Write(root));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "<R a=\"x&#10;y&lt;&quot;&amp;&apos;&gt;\" long=\"" + std::string(200, 'z') + "\"/>");
}

TEST(XmlWriter, NamesAreNotEscapedAndTextIsUTF8) {
    YElement root(YString(u"A&B"));
    root.SetAttribute(YKey(YString(u"x&y")), YVariant(YString(u"\u00E9\u20AC\U0001F600")));
    root.value = YString(u"carriage\rreturn\ttab");
    EXPECT_EQ(Write(root), Declaration + "<A&B x&y=\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\">\n\tcarriage\rreturn\ttab\n</A&B>\n");
}

TEST(XmlWriter, IndentationIsCappedAtThirtyTwoTabs) {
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

TEST(XmlWriter, CompactLayoutBreaksLinesOnlyAtTheTopTwoLevels) {
    YElement root(YString("R"));
    root.SetAttribute(YKey("v"), YVariant(int32_t(1)));
    YElement* a = root.AddChild(YString("A"));
    a->value = YString(Repeat('w', 70).ToU16String() + u" more");
    a->AddChild(YString("B"))->AddChild(YString("C"))->value = YString("c");
    root.AddChild(YString("E"));
    EXPECT_EQ(Write(root, true), Declaration + "<R v=\"1\"><A>" + std::string(70, 'w') +
                                     " more<B><C>c</C></B></A>\n<E/>\n</R>\n");
}

TEST(XmlWriter, UnreadableNamesAreRefusedInBothLayouts) {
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
        {u"R", u"a\uFEFFb", "XML entity name \"a\xEF\xBB\xBF" "b\" cannot be written."},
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
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "xmlwriterXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::path folder;
};

TEST_F(XmlWriterFiles, SaveWritesTheDocumentAndAFailureKeepsTheOldFile) {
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

TEST(XmlWriter, VeryDeepTreesAreWrittenWithoutRecursion) {
    YElement root(YString("X"));
    YElement* e = &root;
    for (int i = 0; i < 100000; ++i)
        e = e->AddChild(YString("X"));
    const std::string compact = Write(root, true);
    EXPECT_EQ(compact.size(), Declaration.size() + 100000u * 7u + 4u + 2u);
    const std::string indented = Write(root);
    EXPECT_GT(indented.size(), compact.size());
}

}  // namespace
