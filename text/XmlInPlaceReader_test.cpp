// The in-place reading against the tokenizer and the markup engine: every document gives the same
// tree, or the same failure, whichever reads it.
#include "text/XmlInPlaceReader.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/YException.h"
#include "core/YFileStream.h"
#include "core/testsupport/TextConversions.h"
#include "text/XmlReaderTestHelpers.h"
#include "text/YElement.h"

using testsupport::Utf8;
using xmlreadertest::ExpectSameTree;
using xmlreadertest::LoadText;
using xmlreadertest::NotPlainMemoryStream;

namespace {

TEST(XmlInPlaceReader, InPlaceReadingAgreesWithTheMarkupEngine)
{
    // Character data and attribute values made of pieces that the in-place reading copies in
    // blocks, changes or gives up on, at every offset of its sixteen-byte blocks.
    // The last three make the in-place reading give up; they come in one round of four.
    static const char* const pieces[] = {"a",
                                         "Klang",
                                         " ",
                                         "  ",
                                         "\t",
                                         "\n\t\t",
                                         "\r\n",
                                         "&amp;",
                                         "&lt;x&gt;",
                                         "\xC3\xA9",
                                         "\xE2\x82\xAC",
                                         "\xF0\x9F\x98\x80",
                                         "0123456789abcdef",
                                         "\x01",
                                         "'",
                                         "\r",
                                         "\xC3",
                                         "\xEF\xBB\xBF"};
    uint32_t state = 12345;
    const auto next = [&state](uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    };
    for (int round = 0; round < 400; ++round) {
        const uint32_t kinds = static_cast<uint32_t>(std::size(pieces)) - (round % 4 == 0 ? 0 : 3);
        std::string text;
        std::string value;
        const uint32_t count = next(40);
        for (uint32_t i = 0; i < count; ++i)
            text += pieces[next(kinds)];
        for (uint32_t i = next(12); i > 0; --i)
            value += pieces[next(kinds)];
        if (value.find('\r') != std::string::npos)
            value.clear();  // a carriage return inside quotes is left out by both alike, tested elsewhere
        const std::string document = "<R v=\"" + value + "\">" + text + "<C/>" + text + "</R>";
        YElement inPlace;
        LoadText(inPlace, document);
        NotPlainMemoryStream stream;
        stream.Write(document.data(), static_cast<int64_t>(document.size()));
        stream.Seek(0, YStream::FromStart);
        YElement engine;
        engine.LoadXML(stream);
        SCOPED_TRACE(document);
        ExpectSameTree(engine, inPlace);
    }
}

// The document read in place and through the markup engine: the same tree, unit for unit (names,
// keys with their hashes, values), or the same failure.
void ExpectInPlaceAgrees(const std::string& document)
{
    SCOPED_TRACE(document);
    YElement inPlace;
    YElement engine;
    std::string inPlaceFailure = "<loaded>";
    std::string engineFailure = "<loaded>";
    try {
        LoadText(inPlace, document);
    } catch (const YException& e) {
        inPlaceFailure = Utf8(e.message);
    }
    try {
        NotPlainMemoryStream stream;
        stream.Write(document.data(), static_cast<int64_t>(document.size()));
        stream.Seek(0, YStream::FromStart);
        engine.LoadXML(stream);
    } catch (const YException& e) {
        engineFailure = Utf8(e.message);
    }
    ASSERT_EQ(inPlaceFailure, engineFailure);
    std::vector<std::pair<const YElement*, const YElement*>> todo{{&engine, &inPlace}};
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        ASSERT_EQ(x->name.ToU16String(), y->name.ToU16String());
        ASSERT_EQ(x->value.ToText().ToU16String(), y->value.ToText().ToU16String());
        ASSERT_EQ(x->attributeCount, y->attributeCount);
        for (const AttributeNode *p = x->firstAttribute, *q = y->firstAttribute; p; p = p->nextNode, q = q->nextNode) {
            ASSERT_EQ(p->key.GetName().ToString().ToU16String(), q->key.GetName().ToString().ToU16String());
            ASSERT_EQ(q->key.hash, HashKeyName(q->key.GetName()));
            ASSERT_EQ(p->value.ToText().ToU16String(), q->value.ToText().ToU16String());
        }
        ASSERT_EQ(x->childCount, y->childCount);
        for (const YElement *p = x->firstChild, *q = y->firstChild; p; p = p->nextSibling, q = q->nextSibling)
            todo.push_back({p, q});
    }
}

TEST(XmlInPlaceReader, InPlaceBlocksAgreeWithTheMarkupEngineAtEveryLane)
{
    // Each piece at every offset of a sixteen-byte block, with the end of the text ('<') or of
    // the value ('"') at every distance behind it: sequences that the block decodes, ones that
    // it leaves to the byte path, faults next to good bytes, sequences cut by the block's end or
    // by the delimiter, blanks to collapse across the block's edge, and entities.
    static const char* const pieces[] = {"\xC3\xA9",
                                         "\xC2\x80",
                                         "\xDF\xBF",
                                         "\xE2\x82\xAC",
                                         "\xE1\x80\x80",
                                         "\xEE\xBF\xBF",
                                         "\xED\xA0\x80",
                                         "\xED\xBF\xBF",
                                         "\xE0\xA0\x80",
                                         "\xE0\x80\x80",
                                         "\xEF\xBF\xBD",
                                         "\xEF\xBB\xBF",
                                         "\xF0\x9F\x98\x80",
                                         "\xF4\x90\x80\x80",
                                         "\xC0\xAF",
                                         "\xC1\xBF",
                                         "\x80",
                                         "\xBF\xBF",
                                         "\xC3",
                                         "\xE2\x82",
                                         "\xC3\xC3\xA9",
                                         "\xE2\xC3\xA9",
                                         "\r\n",
                                         "\r",
                                         "  ",
                                         "\n\t\t\t",
                                         " \xC3\xA9 ",
                                         "&amp;",
                                         "&lt;&#",
                                         "\x01",
                                         "\xC3\xA9\xC3\xA9\xE2\x82\xAC\xC3\xBC"};
    for (const char* piece : pieces) {
        for (int offset = 0; offset < 18; ++offset) {
            for (int tail = 0; tail < 4; ++tail) {
                const std::string text =
                    std::string(static_cast<size_t>(offset), 'x') + piece + std::string(static_cast<size_t>(tail), 'y');
                // The text twice, the second time after a run of blanks and a long plain run.
                const std::string body = text + " \t\n  " + std::string(21, 'z') + text;
                std::string value = text;
                if (value.find('\r') != std::string::npos)
                    value.clear();  // a carriage return inside quotes: tested elsewhere
                ExpectInPlaceAgrees("<R v=\"" + value + "\" w=\"" + value + value + "\">" + body + "<C>" + text +
                                    "</C>" + body + "</R>");
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

TEST(XmlInPlaceReader, InPlaceNamesAgreeWithTheMarkupEngine)
{
    // More distinct attribute names than the reading keeps keys for, repeated in changing
    // orders; names of one length that differ in one byte; the longest name kept and one longer;
    // names beyond ASCII; end tags that match only without case, or not at all.
    const std::string n23(23, 'n');
    const std::string n24(24, 'n');
    std::string m23 = n23;
    m23[11] = 'm';
    // Pairs of one length and the same first and last bytes ("ax" "qx", "xa" "xq", ...) differ
    // in one byte only.
    const std::vector<std::string> names = {"ax",
                                            "bx",
                                            "cx",
                                            "dx",
                                            "ex",
                                            "fx",
                                            "gx",
                                            "hx",
                                            "ix",
                                            "jx",
                                            n23,
                                            n24,
                                            "\xC3\xA9t\xC3\xA9",
                                            "xa",
                                            "qx",
                                            "xq",
                                            m23,
                                            "abcdefghij",
                                            "abcdefgxij",
                                            "abcdefghiz",
                                            "abcdefgh",
                                            "abcdefgx"};
    std::string many;
    for (int i = 0; i < 40; ++i) {
        many += "<E";
        for (int k = 0; k < 12; ++k) {
            const std::string& name = names[static_cast<size_t>(i * 7 + k * (i % 5 + 1)) % names.size()];
            many += " " + name + "=\"" + std::to_string(k) + "\"";
        }
        many += ">" + std::to_string(i) + "</E>";
    }
    const std::string documents[] = {
        "<Root>" + many + "</Root>",
        "<item a=\"1\"><Sub>t</SUB></ITEM>",
        "<\xC3\xA9l\xC3\xA9ment>x</\xC3\xA9l\xC3\xA9ment>",
        "<\xC3\xA9l\xC3\xA9ment>x</\xC3\x89L\xC3\x89MENT>",
        "<a><b></a></b>",
        "<a><b></bb></a>",
        "<ab></a>",
        "<a></ab>",
        "<\xC3\x83\xC2\xA9>x</\xC3\xA9>",  // units 0xC3 0xA9 are not the bytes C3 A9
        // Empty-element tags, and a '?' where an attribute would be (it ends the tag as an end tag).
        "<R/>",
        "<R a=\"1\"/>",
        "<R><S/><S a=\"1\" /><\xC3\xA9/></R>",
        "<a><a ?>t</a>",
        "<R><a ?></R>",
        "<?x a=\"1\"/><R/>",
        "<?x/>",
        "<R ab=\"1\" a=\"2\" b=\"3\" " + n23 + "=\"4\" " + n23.substr(1) + "=\"5\"><S a=\"6\" " + n23.substr(1) +
            "=\"7\" ab=\"8\"/></R>",
    };
    for (const std::string& document : documents)
        ExpectInPlaceAgrees(document);
    // The keys are found by their names (the first of repeated names).
    YElement root;
    LoadText(root, documents[0]);
    ASSERT_EQ(root.childCount, 40);
    for (const YElement* e = root.firstChild; e; e = e->nextSibling) {
        for (const AttributeNode* node = e->firstAttribute; node; node = node->nextNode) {
            const AttributeNode* firstOfName = e->firstAttribute;
            while (!(firstOfName->key.GetName() == node->key.GetName()))
                firstOfName = firstOfName->nextNode;
            ASSERT_EQ(e->FindAttribute(YKey(node->key.GetName().ToString())), firstOfName);
        }
    }
}

}  // namespace
