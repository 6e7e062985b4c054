#include "core/Utf8.h"
#include "core/testsupport/TextConversions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using testsupport::Units;

namespace {

std::vector<uint8_t> Bytes(const YBuffer& b)
{
    return std::vector<uint8_t>(b.GetData(), b.GetData() + b.GetSize());
}

}  // namespace

TEST(Utf8Test, DecodeCases)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::u16string expected;
    };
    const std::vector<Case> cases = {
        {"byte-order mark dropped", {0xEF, 0xBB, 0xBF, 0x41}, u"A"},
        {"byte-order mark inside", {0x41, 0xEF, 0xBB, 0xBF, 0x42}, u"AB"},
        {"overlong", {0xC0, 0x80}, u"\x0001"},
        {"overlong three bytes", {0xE0, 0x80, 0xAF}, u"\x0001"},
        {"cut at the end", {0xE2, 0x82}, u"\x0001"},
        {"broken off",
         {0xE2, 0x41},
         u"\x0001"
         u"A"},
        {"four bytes", {0xF0, 0x9F, 0x98, 0x80}, u"\xD83D\xDE00"},
        {"encoded surrogate", {0xED, 0xA0, 0x80}, u"\xD800"},
        {"zero ends", {0x41, 0x00, 0x42}, u"A"},
        {"zero inside a sequence", {0xC3, 0x00, 0x42}, u"\x0001"},
        {"stray continuation",
         {0x80, 0x41},
         u"\x0001"
         u"A"},
        {"bytes F8 to FF",
         {0xF8, 0xFF, 0x41},
         u"\x0001\x0001"
         u"A"},
        {"above U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, u"\x0001"},
        {"two bytes", {0xC3, 0xA9}, u"\x00E9"},
        {"empty", {}, u""},
        {"broken then a start byte", {0xE2, 0xC3, 0xA9}, u"\x0001\x00E9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Units(DecodeUTF8(c.bytes.data(), static_cast<int64_t>(c.bytes.size()))), c.expected);
    }
}

TEST(Utf8Test, EncodeCases)
{
    struct Case {
        const char* what;
        std::u16string text;
        std::vector<uint8_t> expected;
    };
    const std::vector<Case> cases = {
        {"pair", u"\xD83D\xDE00", {0xF0, 0x9F, 0x98, 0x80}},
        {"lone high then A",
         u"\xD800"
         u"A",
         {0x41}},
        {"lone low", u"\xDC00", {}},
        {"high at the end", u"A\xD800", {0x41}},
        {"two bytes", u"\x00E9", {0xC3, 0xA9}},
        {"three bytes", u"\x20AC", {0xE2, 0x82, 0xAC}},
        {"no byte-order mark added", u"x", {0x78}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const YString text(c.text);
        EXPECT_EQ(Bytes(EncodeUTF8(text, false)), c.expected);
        std::vector<uint8_t> terminated = c.expected;
        terminated.push_back(0);
        EXPECT_EQ(Bytes(EncodeUTF8(text, true)), terminated);
        EXPECT_EQ(EncodeUTF8ToStdString(text), std::string(c.expected.begin(), c.expected.end()));
    }
    // A literal reads as widened bytes.
    const YString literal("\xE9t\xE9");
    EXPECT_EQ(EncodeUTF8ToStdString(literal), "\xC3\xA9t\xC3\xA9");
    // The buffer is cut to the bytes written and owned.
    const YBuffer b = EncodeUTF8(YString(u"abc"), false);
    EXPECT_EQ(b.GetSize(), 3);
    EXPECT_FALSE(b.IsBorrowed());
}

TEST(Utf8Test, RoundTripOfEveryScalarValueClass)
{
    std::u16string all;
    for (char32_t c : {U'\x01', U'\x7F', U'\x80', U'\x7FF', U'\x800', U'\xD7FF', U'\xE000', U'\xFFFD', U'\xFFFF',
                       U'\x10000', U'\x10FFFF'}) {
        if (c >= 0x10000) {
            all.push_back(static_cast<char16_t>(((c - 0x10000) >> 10) + 0xD800));
            all.push_back(static_cast<char16_t>(((c - 0x10000) & 0x3FF) + 0xDC00));
        } else {
            all.push_back(static_cast<char16_t>(c));
        }
    }
    const YString text(all);
    EXPECT_EQ(Units(DecodeUTF8(EncodeUTF8(text, true))), all);
    std::string appended = "x";
    AppendUTF8(appended, all.data(), static_cast<int64_t>(all.size()));
    EXPECT_EQ(appended, "x" + EncodeUTF8ToStdString(text));
}

TEST(Utf8Test, LongAsciiRunsDecodeAlikeWhereverASequenceOrZeroFalls)
{
    // The decoder widens ASCII sixteen or eight bytes at a time; a multi-byte sequence, a fault or
    // a zero at any offset within or after a block must end that fast path at exactly the right
    // byte.
    const std::string ascii = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (size_t at = 0; at <= ascii.size(); ++at) {
        SCOPED_TRACE(at);
        std::string withEuro = ascii;
        withEuro.insert(at, "\xE2\x82\xAC");
        std::u16string expected(ascii.begin(), ascii.end());
        expected.insert(at, 1, u'\u20AC');
        EXPECT_EQ(Units(DecodeUTF8(withEuro)), expected);

        std::string withFault = ascii;
        withFault.insert(at, "\xFF");
        expected.assign(ascii.begin(), ascii.end());
        expected.insert(at, 1, u'\x0001');
        EXPECT_EQ(Units(DecodeUTF8(withFault)), expected);

        std::string withZero = ascii;
        withZero.insert(at, 1, '\0');
        EXPECT_EQ(Units(DecodeUTF8(withZero)), std::u16string(ascii.begin(), ascii.begin() + at));
    }
}

namespace {

// The decoder's rules one byte at a time, as plainly as they can be written: what every faster
// path of DecodeUTF8 must give, for any bytes.
std::u16string PlainDecode(const std::vector<uint8_t>& bytes)
{
    std::u16string out;
    uint32_t value = 0;
    uint32_t smallest = 0;
    int pending = 0;
    for (const uint8_t b : bytes) {
        if (pending > 0) {
            if ((b & 0xC0) == 0x80) {
                value = (value << 6) | (b & 0x3Fu);
                if (--pending == 0) {
                    if (value < smallest || value > 0x10FFFF) {
                        out.push_back(u'\x0001');
                    } else if (value >= 0x10000) {
                        out.push_back(static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10)));
                        out.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
                    } else if (value != 0xFEFF) {
                        out.push_back(static_cast<char16_t>(value));
                    }
                }
                continue;
            }
            out.push_back(u'\x0001');
            pending = 0;
        }
        if (b == 0)
            return out;
        if (b < 0x80) {
            out.push_back(b);
        } else if (b >= 0xC0 && b <= 0xDF) {
            value = b & 0x1Fu;
            smallest = 0x80;
            pending = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            value = b & 0x0Fu;
            smallest = 0x800;
            pending = 2;
        } else if (b >= 0xF0 && b <= 0xF7) {
            value = b & 0x07u;
            smallest = 0x10000;
            pending = 3;
        } else {
            out.push_back(u'\x0001');
        }
    }
    if (pending > 0)
        out.push_back(u'\x0001');
    return out;
}

void ExpectDecodesPlainly(const std::vector<uint8_t>& bytes)
{
    // Exactly as many bytes as the text has, so a read past its end is caught under AddressSanitizer.
    const std::vector<uint8_t> exact(bytes);
    const std::u16string expected = PlainDecode(exact);
    ASSERT_EQ(Units(DecodeUTF8(exact.data(), static_cast<int64_t>(exact.size()))), expected);
    const YShortString shortText = DecodeUTF8Short(exact.data(), static_cast<int64_t>(exact.size()));
    ASSERT_EQ(Units(shortText.ToString()), expected);
}

}  // namespace

TEST(Utf8Test, EverySequenceDecodesAsThePlainRulesWhereverItFallsInTheWindows)
{
    // Each piece after 0 to 70 ASCII bytes (every position of two 32-byte windows and of the
    // 16- and 8-byte ones, a sequence cut at a window's end, the short last bytes) and before 0
    // to 20 more, then followed by a two-byte and a three-byte sequence, and also among
    // well-formed sequences.
    const std::vector<std::vector<uint8_t>> pieces = {
        {0xC3, 0xA9},              // two bytes
        {0xC2, 0x80},              // the smallest two-byte value
        {0xDF, 0xBF},              // the largest
        {0xE2, 0x82, 0xAC},        // three bytes
        {0xE0, 0xA0, 0x80},        // the smallest three-byte value
        {0xE0, 0x9F, 0xBF},        // overlong three bytes
        {0xEF, 0xBB, 0xBF},        // byte-order mark, dropped
        {0xEF, 0xBB, 0xBE},        // U+FEFE, kept
        {0xEF, 0xBF, 0xBF},        // U+FFFF
        {0xED, 0xA0, 0x80},        // an encoded surrogate, passed through
        {0xF0, 0x9F, 0x98, 0x80},  // four bytes
        {0xF4, 0x90, 0x80, 0x80},  // above U+10FFFF
        {0xC0, 0x80},              // overlong two bytes
        {0xC1, 0xBF},
        {0x80},  // a stray continuation byte
        {0xBF, 0xBF},
        {0xC3},  // cut short (by the next byte or the end)
        {0xE2, 0x82},
        {0xE2},
        {0xF0, 0x9F, 0x98},
        {0xC3, 0xC3, 0xA9},  // a lead broken off by another lead
        {0xE2, 0xC3, 0xA9},
        {0xF8},
        {0xFF},
        {0xF5, 0x80, 0x80, 0x80},
        {0x00},  // a zero ends the text
        {0xC3, 0x00},
    };
    const std::vector<uint8_t> wellFormed = {0xC3, 0xBC, 'x', 0xE2, 0x82, 0xAC};
    for (size_t p = 0; p < pieces.size(); ++p) {
        for (int before = 0; before <= 70; ++before) {
            for (int after : {0, 1, 2, 7, 13, 20}) {
                SCOPED_TRACE(testing::Message()
                             << "piece " << p << " after " << before << " bytes, " << after << " after it");
                std::vector<uint8_t> bytes(static_cast<size_t>(before), 'a');
                bytes.insert(bytes.end(), pieces[p].begin(), pieces[p].end());
                bytes.insert(bytes.end(), static_cast<size_t>(after), 'b');
                ExpectDecodesPlainly(bytes);
                bytes.insert(bytes.end(), wellFormed.begin(), wellFormed.end());
                ExpectDecodesPlainly(bytes);
                // The piece among well-formed sequences rather than ASCII.
                std::vector<uint8_t> mixed;
                for (int k = 0; k < before; k += 3)
                    mixed.insert(mixed.end(), {0xC3, 0xA4, 'q'});
                mixed.insert(mixed.end(), pieces[p].begin(), pieces[p].end());
                for (int k = 0; k < after; k += 3)
                    mixed.insert(mixed.end(), {0xE2, 0x82, 0xAC});
                ExpectDecodesPlainly(mixed);
            }
        }
    }
}

TEST(Utf8Test, RandomBytesDecodeAsThePlainRules)
{
    // Seeded byte strings of well-formed sequences, ASCII runs and broken pieces side by side.
    const std::vector<std::vector<uint8_t>> pieces = {
        {'a'},
        {'Z'},
        {' '},
        {'a', 'b', 'c', 'd', 'e', 'f', 'g'},
        {0x7F},
        {0xC3, 0xA9},
        {0xD0, 0x96},
        {0xC2, 0x80},
        {0xE2, 0x82, 0xAC},
        {0xE6, 0x97, 0xA5},
        {0xED, 0xBF, 0xBF},
        {0xEF, 0xBB, 0xBF},
        {0xE0, 0x80, 0x80},
        {0xF0, 0x9F, 0x98, 0x80},
        {0xF4, 0x8F, 0xBF, 0xBF},
        {0x80},
        {0xBF},
        {0xC3},
        {0xE2},
        {0xE2, 0x82},
        {0xF0},
        {0xC0},
        {0xC1, 0x81},
        {0xF8},
        {0xFE},
        {0x00},
    };
    uint64_t state = 0x5EED;
    auto below = [&state](uint32_t n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33) % n;
    };
    for (int round = 0; round < 20000; ++round) {
        SCOPED_TRACE(round);
        // Mostly well-formed text (the fast paths), sometimes anything.
        const bool anything = below(4) == 0;
        const uint32_t choices = anything ? static_cast<uint32_t>(pieces.size()) : 11;
        std::vector<uint8_t> bytes;
        const uint32_t length = below(80);
        while (bytes.size() < length) {
            const std::vector<uint8_t>& piece = pieces[below(choices)];
            bytes.insert(bytes.end(), piece.begin(), piece.end());
        }
        ExpectDecodesPlainly(bytes);
    }
}
