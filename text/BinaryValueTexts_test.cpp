// The text forms of the binary value read into fresh, new and used values: 's' texts of every
// length across the blocks the reader takes them in, and 'u' texts exactly as the decoder gives them.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CoreTestHelpers.h"
#include "core/Utf8.h"
#include "core/YException.h"
#include "text/BinaryValue.h"
#include "text/YVariant.h"

namespace {

using Bytes = std::vector<uint8_t>;

YBuffer BufferOf(const Bytes& bytes)
{
    YBuffer buffer(static_cast<int64_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(buffer.GetData(), bytes.data(), bytes.size());
    return buffer;
}

// The three ways a value is read: into a default value, through the entry for new values, and
// into a value that holds a long text.
struct ReadBack {
    YVariant fresh;
    YVariant viaNew;
    YVariant used{YString(u"a text longer than the inline area of a short string")};
};

void ReadAllWays(ReadBack& r, const YBuffer& bytes, int64_t offset, int64_t expectedEnd)
{
    EXPECT_EQ(r.fresh.ReadBinary(bytes, offset), expectedEnd);
    EXPECT_EQ(BinaryValueAccess::ReadIntoNew(r.viaNew, bytes, offset), expectedEnd);
    EXPECT_EQ(r.used.ReadBinary(bytes, offset), expectedEnd);
}

void ExpectText(const YVariant& v, const std::u16string& expected)
{
    ASSERT_TRUE(v.IsText());
    EXPECT_EQ(v.GetText().ToString().ToU16String(), expected);
    EXPECT_EQ(v.GetPayloadBits(), 0u);
}

}  // namespace

// 's' texts of 0 to 80 bytes (their zero in every lane of the first five blocks of 16), at an
// offset that is not a block edge, followed by 0 to 64 bytes: every byte up to the zero is the
// character of its code, inline texts and block texts alike, and nothing after it is taken.
TEST(BinaryValueTexts, PlainTextsOfEveryLengthAndEveryTail)
{
    for (int n = 0; n <= 80; ++n) {
        for (int tail : {0, 1, 7, 15, 16, 17, 33, 64}) {
            SCOPED_TRACE(testing::Message() << "length " << n << " tail " << tail);
            Bytes b = {'x', 'y', 0x73};
            std::u16string expected;
            for (int i = 0; i < n; ++i) {
                const uint8_t c = static_cast<uint8_t>(i % 5 == 0 ? 0x80 + i : (i % 7 == 0 ? 1 : 'a' + i % 26));
                b.push_back(c);
                expected.push_back(c);
            }
            b.push_back(0);
            for (int i = 0; i < tail; ++i)
                b.push_back(static_cast<uint8_t>(i % 2 == 0 ? 0 : 'T'));
            ReadBack r;
            ReadAllWays(r, BufferOf(b), 2, 3 + n + 1);
            ExpectText(r.fresh, expected);
            ExpectText(r.viaNew, expected);
            ExpectText(r.used, expected);
        }
    }
}

// An 's' text cut before its zero fails at every length, the buffer ending inside and after the
// blocks of 16 the reader looks at first, and leaves a new value empty.
TEST(BinaryValueTexts, PlainTextsWithoutTheirZeroFail)
{
    for (int n = 1; n <= 80; ++n) {
        SCOPED_TRACE(n);
        Bytes b = {0x73};
        for (int i = 0; i < n; ++i)
            b.push_back(static_cast<uint8_t>('a' + i % 26));
        YVariant viaNew;
        EXPECT_EQ(coretest::ThrownMessage([&] { BinaryValueAccess::ReadIntoNew(viaNew, BufferOf(b), 0); }),
                  "Not a terminated string for GetStringLength.");
        EXPECT_TRUE(viaNew.IsText());
        EXPECT_TRUE(viaNew.IsEmpty());
    }
}

// 'u' texts of every length around the inline area and beyond, with sequences of every width,
// faults, byte-order marks, zero bytes and sequences cut by the end of the text, and texts on
// both sides of the length above which they go through the decoder's own string: each reads as
// DecodeUTF8Short gives it; a text cut anywhere before its end fails.
TEST(BinaryValueTexts, Utf8TextsReadAsTheDecoderGivesThem)
{
    const std::vector<Bytes> pieces = {{'a'},
                                       {'Z', 'q'},
                                       {0xC3, 0xA9},
                                       {0xE2, 0x82, 0xAC},
                                       {0xF0, 0x9F, 0x8E, 0xB5},
                                       {0xEF, 0xBB, 0xBF},
                                       {0x80},
                                       {0xFF},
                                       {0xC3},
                                       {0xE2, 0x82},
                                       {0xED, 0xA0, 0x80},
                                       {0xC0, 0xAF},
                                       {0x00},
                                       {0xF4, 0x90, 0x80, 0x80}};
    uint32_t seed = 20261221;
    const auto next = [&seed](uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    std::vector<Bytes> texts;
    for (int n = 0; n <= 100; ++n) {
        Bytes t;
        while (static_cast<int>(t.size()) < n) {
            // Mostly ASCII, as real texts are.
            const Bytes& p = pieces[next(4) == 0 ? next(static_cast<uint32_t>(pieces.size())) : next(2)];
            t.insert(t.end(), p.begin(), p.end());
        }
        t.resize(static_cast<size_t>(n));  // may cut the last sequence
        texts.push_back(t);
    }
    for (size_t n : {size_t{65535}, size_t{65536}, size_t{65537}, size_t{70001}}) {
        Bytes t;
        while (t.size() < n)
            t.insert(t.end(), {'w', 0xC3, 0xBC, 'r', 0xE2, 0x82, 0xAC, ' '});
        t.resize(n);
        texts.push_back(t);
    }
    for (size_t k = 0; k < texts.size(); ++k) {
        const Bytes& t = texts[k];
        SCOPED_TRACE(testing::Message() << "text " << k << " of " << t.size() << " bytes");
        const int32_t n = static_cast<int32_t>(t.size());
        Bytes b = {'p', 0x75, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16), 0};
        b.insert(b.end(), t.begin(), t.end());
        b.push_back('/');
        const YShortString decoded = DecodeUTF8Short(t.data(), static_cast<int64_t>(t.size()));
        const std::u16string expected = decoded.ToString().ToU16String();
        ReadBack r;
        ReadAllWays(r, BufferOf(b), 1, 6 + n);
        ExpectText(r.fresh, expected);
        ExpectText(r.viaNew, expected);
        ExpectText(r.used, expected);
        if (t.size() <= 100) {
            for (size_t cut = 1; cut < b.size() - 1; ++cut) {
                const Bytes shorter(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(cut));
                YVariant viaNew;
                EXPECT_EQ(
                    coretest::ThrownMessage([&] { BinaryValueAccess::ReadIntoNew(viaNew, BufferOf(shorter), 1); }),
                    "Data range not available.")
                    << "cut at " << cut;
                EXPECT_TRUE(viaNew.IsText());
                EXPECT_TRUE(viaNew.IsEmpty());
            }
        }
    }
}
