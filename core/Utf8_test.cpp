#include "core/Utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::u16string Units(const YString& s) {
    return s.ToU16String();
}

std::vector<uint8_t> Bytes(const YBuffer& b) {
    return std::vector<uint8_t>(b.GetData(), b.GetData() + b.GetSize());
}

}  // namespace

TEST(Utf8Test, DecodeCases) {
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
        {"broken off", {0xE2, 0x41}, u"\x0001" u"A"},
        {"four bytes", {0xF0, 0x9F, 0x98, 0x80}, u"\xD83D\xDE00"},
        {"encoded surrogate", {0xED, 0xA0, 0x80}, u"\xD800"},
        {"zero ends", {0x41, 0x00, 0x42}, u"A"},
        {"zero inside a sequence", {0xC3, 0x00, 0x42}, u"\x0001"},
        {"stray continuation", {0x80, 0x41}, u"\x0001" u"A"},
        {"bytes F8 to FF", {0xF8, 0xFF, 0x41}, u"\x0001\x0001" u"A"},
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

TEST(Utf8Test, EncodeCases) {
    struct Case {
        const char* what;
        std::u16string text;
        std::vector<uint8_t> expected;
    };
    const std::vector<Case> cases = {
        {"pair", u"\xD83D\xDE00", {0xF0, 0x9F, 0x98, 0x80}},
        {"lone high then A", u"\xD800" u"A", {0x41}},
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

TEST(Utf8Test, RoundTripOfEveryScalarValueClass) {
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

TEST(Utf8Test, LongAsciiRunsDecodeAlikeWhereverASequenceOrZeroFalls) {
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
