// The writer's vector escaping (the 512-bit form, or the 256-bit one where the processor has only
// AVX2) against its baseline form: every document must come out byte for byte the same, whichever
// form the processor takes.
#include "text/XmlWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/ProcessorInfo.h"
#include "core/YFileStream.h"
#include "text/YElement.h"

namespace {

// Both forms go through this one function, so they differ only in what is in force when it is
// called. It returns the whole document, declaration and line ends included.
std::string Write(const YElement& root, bool compact)
{
    YMemoryStream stream;
    root.WriteXML(stream, compact ? XmlLayout::Compact : XmlLayout::Indented);
    // The length is passed because a U+0000 in a text may reach the output as a zero byte, where a
    // string built from the bare pointer would end.
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetLength()));
}

// Where two outputs first differ, with some context, for the failure message.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    size_t k = 0;
    // If one output is a prefix of the other, the loop ends with k at the shorter length.
    while (k < a.size() && k < b.size() && a[k] == b[k])
        ++k;
    // With k = 100 the excerpt covers bytes 60 to 139, 40 before the difference and 40 from it on;
    // with k = 10 it starts at 0. Since from never exceeds k, and k neither length, substr cannot
    // throw.
    const size_t from = k < 40 ? 0 : k - 40;
    return "at byte " + std::to_string(k) + " of " + std::to_string(a.size()) + "/" + std::to_string(b.size()) +
           ": wide \"" + a.substr(from, 80) + "\" baseline \"" + b.substr(from, 80) + "\"";
}

// Both layouts of the document through both forms.
void ExpectSameInBothForms(const YElement& root, const std::string& what)
{
    for (bool compact : {false, true}) {
        const std::string wide = Write(root, compact);
        std::string baseline;
        {
            // The object lives only to the end of this block, so the next layout's wide output is
            // made after it is gone. Without the block it would still exist when the loop body's
            // last statement runs.
            PlainTextKernels off;
            baseline = Write(root, compact);
        }
        // Comparing inside ASSERT_TRUE keeps two whole documents out of the failure message. The
        // assertion returns from this helper only: a difference in the indented layout skips the
        // compact one, while the calling test goes on.
        ASSERT_TRUE(wide == baseline) << what << (compact ? " (compact) " : " (indented) ")
                                      << FirstDifference(wide, baseline);
    }
}

// Text of mostly short words: spaces land on every column, so lines wrap at every lane of a block.
enum class Mix { Ascii, TwoByte, All };

// Repeats the 56 or so units of a source text and cuts the result to exactly n units; 0 gives an
// empty text. The cut may fall anywhere, as none of the sources holds a surrogate pair that it
// could split.
std::u16string Background(size_t n, Mix mix)
{
    static const char16_t ascii[] = u"lorem ipsum do lor sit amet consectetur ad ipiscing elit";
    static const char16_t twoByte[] = u"gr\u00FC\u00DF caf\u00E9 f\u00FCr \u0080\u07FF Stra\u00DFe \u00E9t\u00E9 und";
    static const char16_t beyond[] = u"gr\u00FC\u00DF caf\u00E9 12,50\u20AC \u07FF\u0800 \uFFFD x\u00E9\u20ACy \u00FC";
    const std::u16string source(mix == Mix::Ascii ? ascii : mix == Mix::TwoByte ? twoByte : beyond);
    std::u16string s;
    while (s.size() < n)
        s += source;
    s.resize(n);
    return s;
}

// The units are an owned string with its own length, since one insert is U+0000 and several are
// lone surrogates.
struct Insert {
    const char* name;
    std::u16string units;
};

// Every unit (or pair) that leaves the plain path or sits on a boundary of an encoded length.
std::vector<Insert> Inserts()
{
    return {
        {"ampersand", u"&"},
        {"less", u"<"},
        {"greater", u">"},
        {"quote", u"\""},
        {"apostrophe", u"'"},
        {"line feed", u"\n"},
        {"carriage return", u"\r"},
        {"tab", u"\t"},
        {"control", std::u16string(1, char16_t(0x01))},
        {"zero", std::u16string(1, char16_t(0))},
        {"delete", u"\u007F"},
        {"space", u" "},
        {"double space", u"  "},
        {"two-byte low", u"\u0080"},
        {"two-byte", u"\u00E9"},
        {"two-byte high", u"\u07FF"},
        {"three-byte low", u"\u0800"},
        {"euro", u"\u20AC"},
        {"byte-order mark", u"\uFEFF"},
        {"three-byte high", u"\uFFFF"},
        {"before surrogates", u"\uD7FF"},
        {"after surrogates", u"\uE000"},
        {"pair", u"\U0001F600"},
        {"pair lowest", std::u16string{char16_t(0xD800), char16_t(0xDC00)}},
        {"pair highest", std::u16string{char16_t(0xDBFF), char16_t(0xDFFF)}},
        {"lone high", std::u16string(1, char16_t(0xD83D))},
        {"lone low", std::u16string(1, char16_t(0xDE00))},
        {"reversed pair", std::u16string{char16_t(0xDE00), char16_t(0xD83D)}},
        {"two highs", std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)}},
        {"entity after two-byte", u"\u00E9&"},
        {"entities", u"&<>\"'\n"},
    };
}

TEST(XmlWriterWide, EveryInsertAtEveryOffsetGivesTheBaselineBytes)
{
    for (const Insert& insert : Inserts()) {
        for (Mix mix : {Mix::Ascii, Mix::TwoByte, Mix::All}) {
            YElement root(YString("Root"));
            // A 512-bit register holds 32 UTF-16 units, so offsets 0 to 70 pass two full registers
            // and also column 60, from which a space ends a line.
            for (size_t offset = 0; offset <= 70; ++offset) {
                // Short texts that end with the insert, and long ones with it inside (so it meets
                // both the tail and the full blocks, and lines that wrap before and after it).
                for (size_t tail : {size_t(0), size_t(1), size_t(31), size_t(33), size_t(130)}) {
                    // At offset 31 a surrogate pair has its first half at index 31 and its second
                    // at 32, so it straddles two runs of 32 units.
                    std::u16string text = Background(offset, mix) + insert.units + Background(tail, mix);
                    YElement* child = root.AddChild(YString("Item"));
                    child->value = YString(text);
                    // The same text as an attribute is escaped without line wrapping, which the
                    // value gets in the indented layout.
                    child->SetAttribute(YKey("text"), YVariant(YString(text)));
                }
            }
            // One comparison covers 71 offsets times 5 tails, 355 children; the byte position in
            // the message leads to the one that differs.
            ExpectSameInBothForms(root,
                                  std::string(insert.name) + " in text mix " + std::to_string(static_cast<int>(mix)));
        }
    }
}

TEST(XmlWriterWide, LengthsAroundTheBlockSize)
{
    YElement root(YString("Root"));
    for (size_t n = 0; n <= 130; ++n) {
        for (Mix mix : {Mix::Ascii, Mix::TwoByte, Mix::All}) {
            YElement* child = root.AddChild(YString("Item"));
            child->value = YString(Background(n, mix));
            child->SetAttribute(YKey("text"), YVariant(YString(Background(n, mix))));
            // Without spaces a line never wraps, however long.
            std::u16string solid = Background(n, mix);
            // Every replaced space is one byte in UTF-8, and so is the underscore, so the encoded
            // length stays the same.
            for (char16_t& c : solid)
                if (c == u' ')
                    c = u'_';
            root.AddChild(YString("Solid"))->value = YString(solid);
        }
    }
    ExpectSameInBothForms(root, "lengths 0 to 130");
}

TEST(XmlWriterWide, LongTextsCrossTheOutputBuffer)
{
    YElement root(YString("Root"));
    // Longer than the writer's 64 KiB buffer as UTF-8, several times over.
    root.AddChild(YString("Mixed"))->value = YString(Background(150000, Mix::All));
    root.AddChild(YString("TwoByte"))->value = YString(Background(100000, Mix::TwoByte));
    root.AddChild(YString("Ascii"))->SetAttribute(YKey("a"), YVariant(YString(Background(100000, Mix::Ascii))));
    // Three bytes each make about 210,000 bytes without a space, hence a single line. 65,536 is
    // not a multiple of three, so a buffer's end can fall inside a character.
    std::u16string euros(70000, u'\u20AC');
    euros[12345] = u'&';
    // The next unit is a euro sign, so this high surrogate has no partner.
    euros[54321] = char16_t(0xD800);
    root.AddChild(YString("Euros"))->value = YString(euros);
    ExpectSameInBothForms(root, "long texts");
}

TEST(XmlWriterWide, SeededRandomDocuments)
{
    // Order matters: the first six entries, half of them spaces, are the plain choice below.
    // Surrogate halves are drawn singly, so pairs arise only by chance.
    const char16_t alphabet[] = {u'a',
                                 u'Z',
                                 u'0',
                                 u' ',
                                 u' ',
                                 u' ',
                                 u'&',
                                 u'<',
                                 u'>',
                                 u'"',
                                 u'\'',
                                 u'\n',
                                 u'\r',
                                 u'\t',
                                 char16_t(0),
                                 char16_t(0x1F),
                                 char16_t(0x7F),
                                 char16_t(0x80),
                                 u'\u00E9',
                                 u'\u00FC',
                                 char16_t(0x7FF),
                                 char16_t(0x800),
                                 u'\u20AC',
                                 char16_t(0xFEFF),
                                 char16_t(0xFFFF),
                                 char16_t(0xD800),
                                 char16_t(0xDBFF),
                                 char16_t(0xDC00),
                                 char16_t(0xDFFF)};
    // The seed changes with each run and appears in the failure message. To repeat a failure, set
    // it here and keep the loops as they are, because one generator feeds all the documents in
    // turn.
    const uint32_t seed = std::random_device{}();
    std::mt19937 random(seed);
    for (int document = 0; document < 20; ++document) {
        YElement root(YString("Root"));
        for (int e = 0; e < 60; ++e) {
            // Mostly plain letters with now and then anything from the alphabet.
            const int rare = static_cast<int>(random() % 40) + 1;
            std::u16string text(random() % 400, u'x');
            for (char16_t& c : text) {
                const uint32_t r = random();
                // If rare is 1, every unit comes from the whole alphabet; if 40, about one in 40.
                // The shift keeps the pick apart from the test: with rare 2 the else branch sees
                // only odd r, and r % 6 would never give 'a' or '0'.
                c = r % static_cast<uint32_t>(rare) == 0 ? alphabet[(r >> 8) % std::size(alphabet)]
                                                         : alphabet[(r >> 8) % 6];
            }
            YElement* child = root.AddChild(YString("Item"));
            child->value = YString(text);
            // A prefix of any length from empty to whole; the + 1 also avoids a modulo by zero for
            // an empty text. The cut may separate a pair and leave a lone high surrogate at the
            // end.
            child->SetAttribute(YKey("t"), YVariant(YString(text.substr(0, random() % (text.size() + 1)))));
        }
        ExpectSameInBothForms(root, "random document " + std::to_string(document) + " of seed " + std::to_string(seed));
    }
}

}  // namespace
