// The in-place reading's 512-bit or 256-bit scans, whichever the processor takes, against its baseline
// form: every document, well-formed or not, must give the same tree (or the same error).
#include "text/XmlReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/ProcessorInfo.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "core/testsupport/TextConversions.h"
#include "text/XmlReaderTestHelpers.h"
#include "text/YElement.h"

using testsupport::Units;
using xmlreadertest::NotPlainMemoryStream;

namespace {

// A loaded document as a flat, exact record: every name, key, value kind and unit in tree order,
// or the error's message and code.
std::u16string Mode(const YVariant& v, bool modes)
{
    return modes ? Units(YString::FromInteger(static_cast<int32_t>(v.GetText().GetMode()))) : std::u16string();
}

// A plain memory stream is read in place first (the tokenizer takes over where that declines).
// With modes, the storage form of each text too (inline, block, literal).
template <class Stream = YMemoryStream>
std::u16string Record(const std::string& bytes, bool modes)
{
    YElement root;
    std::u16string out;
    try {
        Stream stream;
        stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        stream.Seek(0, YStream::FromStart);
        root.LoadXML(stream);
    } catch (const YException& e) {
        return u"error " + Units(YString::FromInteger(e.code)) + u" " + Units(e.message);
    }
    std::vector<const YElement*> todo{&root};
    while (!todo.empty()) {
        const YElement* e = todo.back();
        todo.pop_back();
        out += u"<" + Units(e->name) + u"|" + Units(YString::FromInteger(static_cast<int32_t>(e->value.GetKind()))) +
               u"|" + Units(e->value.ToText()) + u"|" + Mode(e->value, modes) + u"|";
        for (const AttributeNode* a = e->firstAttribute; a; a = a->nextNode)
            out += Units(a->key.GetName()) + u"#" + Units(YString::FromInteger(static_cast<int64_t>(a->key.hash))) +
                   u"=" + Units(a->value.ToText()) + u"/" + Mode(a->value, modes) + u"|";
        out += u">";
        for (const YElement* c = e->lastChild; c; c = c->previousSibling)
            todo.push_back(c);
    }
    return out;
}

// Printable bytes for a failure message.
std::string Shown(const std::string& bytes)
{
    std::string s;
    for (unsigned char c : bytes) {
        if (c >= 32 && c < 127) {
            s.push_back(static_cast<char>(c));
        } else {
            static const char digits[] = "0123456789ABCDEF";
            s += "\\x";
            s.push_back(digits[c >> 4]);
            s.push_back(digits[c & 15]);
        }
    }
    return s;
}

void ExpectSameInBothForms(const std::string& document, const std::string& what)
{
    const std::u16string wide = Record(document, true);
    std::u16string baseline;
    {
        PlainTextKernels off;
        baseline = Record(document, true);
    }
    ASSERT_TRUE(wide == baseline) << what << ": " << Shown(document)
                                  << "\nwide:     " << YString(wide).ToUTF8StdString()
                                  << "\nbaseline: " << YString(baseline).ToUTF8StdString();
    // And both as the markup engine reads the document (the texts' storage may differ there).
    const std::u16string inPlace = Record(document, false);
    const std::u16string engine = Record<NotPlainMemoryStream>(document, false);
    ASSERT_TRUE(inPlace == engine) << what << ": " << Shown(document)
                                   << "\nin place: " << YString(inPlace).ToUTF8StdString()
                                   << "\nengine:   " << YString(engine).ToUTF8StdString();
}

struct Piece {
    const char* name;
    std::string bytes;
};

// Every byte run that leaves the plain path of a scan: sequences of each length, the leads the
// block form leaves to the one-byte loop, faults of each kind, line ends, blanks, entities.
std::vector<Piece> Pieces()
{
    return {
        {"two bytes", "\xC3\xA9"},
        {"three bytes", "\xE2\x82\xAC"},
        {"four bytes", "\xF0\x9F\x8E\xB5"},
        {"lead E0", "\xE0\xA0\x80"},
        {"lead EF", "\xEF\xBF\xBD"},
        {"surrogate", "\xED\xA0\x80"},
        {"byte-order mark", "\xEF\xBB\xBF"},
        {"overlong", "\xC0\xAF"},
        {"overlong E0", "\xE0\x80\xAF"},
        {"stray continuation", "\x80"},
        {"cut two", "\xC3"},
        {"cut three", "\xE2\x82"},
        {"cut four", "\xF0\x9F\x8E"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
        {"lead F8", "\xF8\x88\x80\x80\x80"},
        {"byte FF", "\xFF"},
        {"CR LF", "\r\n"},
        {"lone CR", "\r"},
        {"CR CR LF", "\r\r\n"},
        {"LF tabs", "\n\t\t"},
        {"zero", std::string(1, '\0')},
        {"blank run", "   \t "},
        {"amp", "&amp;"},
        {"lt entity", "&lt;"},
        {"quot entity", "&quot;"},
        {"bare ampersand", "&"},
        {"unknown entity", "&bogus;"},
        {"greater", ">"},
        {"apostrophe", "'"},
        {"control", "\x01\x1F"},
        {"three then two", "\xE2\x82\xAC\xC3\xBC"},
    };
}

// Plain filler of k bytes with a blank now and then, so runs begin on every column.
std::string Filler(size_t k, uint32_t salt)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz";
    std::string s;
    for (size_t i = 0; i < k; ++i)
        s.push_back((i + salt) % 7 == 6 ? ' ' : letters[(i * 5 + salt) % 26]);
    return s;
}

TEST(XmlInPlaceReaderWide, EveryPieceAtEveryOffsetInTextsAndValues)
{
    for (const Piece& piece : Pieces()) {
        for (size_t k = 0; k <= 70; ++k) {
            const std::string before = Filler(k, static_cast<uint32_t>(k));
            // In the text: inside, at its end (before '<'), after leading blanks, and at the end of
            // the document (no '<' after it).
            ExpectSameInBothForms("<r>" + before + piece.bytes + Filler(80, 3) + "</r>",
                                  std::string(piece.name) + " in text");
            ExpectSameInBothForms("<r><a>" + before + piece.bytes + "</a>\n\t<b/></r>",
                                  std::string(piece.name) + " ending text");
            ExpectSameInBothForms("<r>\n\t\t" + before + piece.bytes + Filler(k, 1) + piece.bytes + Filler(64, 2) +
                                      "</r>",
                                  std::string(piece.name) + " twice in text");
            ExpectSameInBothForms("<r>" + before + piece.bytes, std::string(piece.name) + " at the end");
            // In an attribute value, and in the names.
            ExpectSameInBothForms("<r a=\"" + before + piece.bytes + Filler(20, 4) + "\" b=\"x\">t</r>",
                                  std::string(piece.name) + " in a value");
            ExpectSameInBothForms("<r a=\"" + before + piece.bytes + "\"/>",
                                  std::string(piece.name) + " ending a value");
            ExpectSameInBothForms("<r n" + Filler(k % 30, 5).substr(0, k % 30) + piece.bytes + "=\"v\"><e" +
                                      piece.bytes + ">x</e" + piece.bytes + "></r>",
                                  std::string(piece.name) + " in names");
        }
    }
}

TEST(XmlInPlaceReaderWide, ExactBlocksLongRunsAndEmptyTexts)
{
    for (size_t n : {0, 1, 63, 64, 65, 127, 128, 129, 192, 4096}) {
        ExpectSameInBothForms("<r>" + Filler(n, 0) + "</r>", "plain text of " + std::to_string(n));
        std::string mixed;
        while (mixed.size() < n)
            mixed += "gr\xC3\xBC\xC3\x9F 12,50\xE2\x82\xAC caf\xC3\xA9\n\t\t\t";
        mixed.resize(n);
        ExpectSameInBothForms("<r>" + mixed + "</r>", "mixed text of " + std::to_string(n));
        ExpectSameInBothForms("<r v=\"" + Filler(n, 1) + "\">" + std::string(n, ' ') + "</r>",
                              "value of " + std::to_string(n));
        ExpectSameInBothForms("<r>" + std::string(n, '\n') + "<e/>" + std::string(n, '\t') + "</r>",
                              "blanks of " + std::to_string(n));
    }
    ExpectSameInBothForms("", "empty document");
    ExpectSameInBothForms("<r></r>", "empty root");
    ExpectSameInBothForms("\xEF\xBB\xBF<r>t</r>", "leading byte-order mark");
    // Another code page: the declaration sends the rest through its codec.
    ExpectSameInBothForms("<?xml version=\"1.0\" encoding=\"windows-1252\"?><r a=\"\xE9\x80\">caf\xE9 \x80 \xFC\xDF" +
                              Filler(100, 2) + "\xE9</r>",
                          "code page");
    ExpectSameInBothForms("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<r>\r\n\tgr\xC3\xBC\xC3\x9F\r\n</r>\r\n",
                          "CR LF lines");
}

// Random documents from the pieces above, words and markup; the seed is in the message.
TEST(XmlInPlaceReaderWide, RandomDocuments)
{
    const std::vector<Piece> pieces = Pieces();
    static const char* const words[] = {"Plug-in",
                                        "f\xC3\xBCr",
                                        "Stra\xC3\x9F\x65",
                                        "12,50\xE2\x82\xAC",
                                        "\xC3\xA9t\xC3\xA9",
                                        "reverb",
                                        "\n\t\t\t",
                                        " ",
                                        "x",
                                        "\xF0\x9F\x8E\xB5",
                                        "&amp;"};
    const uint32_t seed = std::random_device{}();
    std::mt19937 random(seed);
    auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    for (int round = 0; round < 400; ++round) {
        const bool faulty = below(4) == 0;
        auto text = [&](uint32_t length) {
            std::string s;
            while (s.size() < length) {
                if (faulty && below(40) == 0)
                    s += pieces[below(static_cast<uint32_t>(pieces.size()))].bytes;
                else
                    s += words[below(sizeof words / sizeof words[0])];
                if (below(3) == 0)
                    s.push_back(' ');
            }
            return s;
        };
        std::string document = below(2) ? "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" : "";
        document += "<root>";
        const uint32_t elements = 1 + below(12);
        for (uint32_t e = 0; e < elements; ++e) {
            document += "\n\t<item id=\"" + std::to_string(below(100000)) + "\" note=\"" + text(below(90)) + "\"";
            if (below(3) == 0) {
                document += "/>";
                continue;
            }
            document += ">" + text(below(400)) + "</item>";
        }
        document += "\n</root>\n";
        ExpectSameInBothForms(document, "seed " + std::to_string(seed) + " round " + std::to_string(round));
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

}  // namespace
