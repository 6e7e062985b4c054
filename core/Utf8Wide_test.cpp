// The wide (512-bit) or the 256-bit UTF-8 decoder, whichever the processor takes, against the
// plain one: the same units for every input, well-formed or not, wherever a sequence falls
// against the 64- or 32-byte blocks and the last bytes. On a processor with neither form both
// sides are the plain decoder and the tests still run.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/ProcessorInfo.h"
#include "core/Utf8.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The units of bytes, decoded into a buffer of exactly size + 1 units from an exactly sized copy
// of the bytes, so that a read or write past either shows under the address sanitizer.
std::u16string DecodeExact(const Bytes& bytes)
{
    // The copy's own allocation ends at the last byte, so nothing readable lies behind it by
    // chance, whatever spare capacity the caller's vector has.
    const Bytes copy(bytes);
    // Size + 1 units is the room the decoder asks for, so an empty input still gets one unit.
    std::vector<char16_t> out(copy.size() + 1, u'\xAAAA');
    const int32_t count = DecodeUTF8Units(copy.data(), static_cast<int64_t>(copy.size()), out.data());
    EXPECT_GE(count, 0);
    EXPECT_LE(count, static_cast<int32_t>(out.size()));
    // Only the returned count is taken, since the decoder may leave scratch values in the units
    // behind it.
    return std::u16string(out.data(), static_cast<size_t>(count));
}

std::u16string DecodePlain(const Bytes& bytes)
{
    // This has to be a named local: it lives until the closing brace, after the decode, while an
    // unnamed temporary would be gone before DecodeExact is called.
    PlainTextKernels plain;
    return DecodeExact(bytes);
}

// Both forms, through the unit decoder and through both string types.
void ExpectSame(const Bytes& bytes, const std::string& what)
{
    const std::u16string plain = DecodePlain(bytes);
    // ASSERT leaves only this helper, not the test that called it, so callers in long loops ask
    // HasFatalFailure themselves.
    ASSERT_EQ(DecodeExact(bytes), plain) << what << ", " << bytes.size() << " bytes";
    const auto* data = bytes.data();
    const auto size = static_cast<int64_t>(bytes.size());
    ASSERT_EQ(DecodeUTF8(data, size).ToU16String(), plain) << what;
    ASSERT_EQ(YString(DecodeUTF8Short(data, size)).ToU16String(), plain) << what;
}

// Takes pointers because an initializer list holds copies of its elements; this way the vectors
// are copied once, into the result.
Bytes Concat(std::initializer_list<const Bytes*> parts)
{
    Bytes all;
    for (const Bytes* part : parts) {
        all.insert(all.end(), part->begin(), part->end());
    }
    return all;
}

// Text with a two- or three-byte character every few bytes, cut to exactly n bytes.
Bytes Mixed(size_t n)
{
    // The literal is split because a hex escape takes every hex digit that follows: \xA9 directly
    // before "cd" would read as one escape. The pattern is 22 bytes long, which divides neither 32
    // nor 64, so successive blocks start at different places in it. The cut may split a character:
    // Mixed(3) ends in a lone 0xC3.
    static const std::string pattern = "ab\xC3\xA9"
                                       "cd\xE2\x82\xAC"
                                       "e\xC3\xBC"
                                       "fgh\xC3\x9F"
                                       "ijklm";
    Bytes bytes;
    while (bytes.size() < n) {
        bytes.push_back(static_cast<uint8_t>(pattern[bytes.size() % pattern.size()]));
    }
    return bytes;
}

Bytes Repeat(const Bytes& unit, size_t times)
{
    Bytes bytes;
    for (size_t k = 0; k < times; ++k) {
        bytes.insert(bytes.end(), unit.begin(), unit.end());
    }
    return bytes;
}

// Every kind of sequence the decoders treat apart, good and bad.
const std::vector<std::pair<const char*, Bytes>>& Pieces()
{
    // Built once and returned by reference. RandomMixes picks entries by index modulo the size, so
    // adding or reordering entries changes the texts its rounds produce.
    static const std::vector<std::pair<const char*, Bytes>> pieces = {
        {"two bytes", {0xC3, 0xA9}},
        {"smallest two", {0xC2, 0x80}},
        {"largest two", {0xDF, 0xBF}},
        {"euro", {0xE2, 0x82, 0xAC}},
        {"smallest three", {0xE0, 0xA0, 0x80}},
        {"U+FFFF", {0xEF, 0xBF, 0xBF}},
        {"U+FEFE", {0xEF, 0xBB, 0xBE}},
        {"byte-order mark", {0xEF, 0xBB, 0xBF}},
        {"two byte-order marks", {0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF}},
        {"high surrogate", {0xED, 0xA0, 0x80}},
        {"low surrogate", {0xED, 0xBF, 0xBF}},
        {"four bytes", {0xF0, 0x9F, 0x98, 0x80}},
        {"largest four", {0xF4, 0x8F, 0xBF, 0xBF}},
        {"above U+10FFFF", {0xF4, 0x90, 0x80, 0x80}},
        {"overlong four", {0xF0, 0x8F, 0xBF, 0xBF}},
        {"overlong C0", {0xC0, 0x80}},
        {"overlong C1", {0xC1, 0xBF}},
        {"overlong E0", {0xE0, 0x80, 0xAF}},
        {"overlong E0 9F", {0xE0, 0x9F, 0xBF}},
        {"zero", {0x00}},
        {"zero in a sequence", {0xC3, 0x00, 0x41}},
        {"stray continuation", {0x80}},
        {"two stray continuations", {0xBF, 0xBF}},
        {"continuation after two", {0xC3, 0xA9, 0xA9}},
        {"continuation after three", {0xE2, 0x82, 0xAC, 0x80}},
        {"lone two lead", {0xC3}},
        {"three cut after one", {0xE2}},
        {"three cut after two", {0xE2, 0x82}},
        {"four cut", {0xF0, 0x9F, 0x98}},
        {"broken by ASCII", {0xE2, 0x41}},
        {"broken by a lead", {0xE2, 0xC3, 0xA9}},
        {"three broken at the third", {0xE2, 0x82, 0x41}},
        {"F5", {0xF5, 0x80, 0x80, 0x80}},
        {"F8 five", {0xF8, 0x88, 0x80, 0x80, 0x80}},
        {"FE FF", {0xFE, 0xFF}},
    };
    return pieces;
}

}  // namespace

TEST(Utf8WideTest, EveryPieceAtEveryOffset)
{
    // The fillers must hold at least as many bytes as the largest offset below, because each head
    // is a prefix of one.
    const Bytes ascii(80, 'x');
    const Bytes mixed = Mixed(80);
    // A tail of 0 makes the piece the end of the input; 130 leaves more than two 64-byte blocks
    // after it.
    const std::vector<size_t> tails = {0, 1, 2, 5, 63, 64, 130};
    for (const auto& [what, piece] : Pieces()) {
        // Offsets up to 70 carry each piece across the edges at 32 and 64. The euro at offset 62
        // has two bytes in the first 64-byte block and its last in the next.
        for (size_t offset = 0; offset <= 70; ++offset) {
            for (const Bytes* filler : {&ascii, &mixed}) {
                // A mixed head can end inside a character, so the piece also meets an open
                // sequence: at offset 3 the head ends in 0xC3, and the stray 0x80 then completes
                // it to U+00C0.
                const Bytes head(filler->begin(), filler->begin() + static_cast<std::ptrdiff_t>(offset));
                for (size_t tail : tails) {
                    const Bytes after = Mixed(tail);
                    const Bytes bytes = Concat({&head, &piece, &after});
                    const char* place = filler == &ascii ? " after ASCII" : " after mixed text";
                    ExpectSame(bytes, std::string(what) + " at " + std::to_string(offset) + place);
                    if (HasFatalFailure()) {
                        return;
                    }
                }
            }
        }
    }
}

TEST(Utf8WideTest, RunsAndBlockSizes)
{
    // Bytes(64, 'a') needs parentheses; braces would make a vector of two bytes. Three-byte runs
    // shift against the blocks, as 64 is 21 times 3 plus 1, while two- and four-byte runs stay
    // aligned.
    const std::vector<std::pair<const char*, Bytes>> runs = {
        {"empty", {}},
        {"ASCII 64", Bytes(64, 'a')},
        {"ASCII 128", Bytes(128, 'a')},
        {"ASCII 4096", Bytes(4096, 'a')},
        {"ASCII 65", Bytes(65, 'a')},
        {"ASCII 66", Bytes(66, 'a')},
        {"ASCII 67", Bytes(67, 'a')},
        {"two bytes 2000", Repeat({0xD0, 0x97}, 1000)},
        {"three bytes 3000", Repeat({0xE6, 0x97, 0xA5}, 1000)},
        {"four bytes 4000", Repeat({0xF0, 0x9F, 0x98, 0x80}, 1000)},
        {"byte-order marks", Repeat({0xEF, 0xBB, 0xBF}, 300)},
        {"surrogates", Repeat({0xED, 0xA0, 0x80, 0xED, 0xB0, 0x80}, 200)},
        {"stray continuations", Bytes(300, 0x80)},
        {"zeros", Bytes(300, 0)},
        {"C0 pairs", Repeat({0xC0, 0x80}, 200)},
        {"mixed 64", Mixed(64)},
        {"mixed 128", Mixed(128)},
        {"mixed 192", Mixed(192)},
        {"mixed 5000", Mixed(5000)},
    };
    for (const auto& [what, bytes] : runs) {
        ExpectSame(bytes, what);
    }
    // Every length around the block edges, cut anywhere (a sequence cut short at the end).
    const Bytes euros = Repeat({0xE2, 0x82, 0xAC}, 70);
    // The 210 bytes of euros cover every n here. At 200 there are 66 whole characters and then
    // 0xE2 0x82, which decodes to one fault character.
    for (size_t n = 0; n <= 200; ++n) {
        ExpectSame(Mixed(n), "mixed text of " + std::to_string(n) + " bytes");
        ExpectSame(Bytes(euros.begin(), euros.begin() + static_cast<std::ptrdiff_t>(n)),
                   "euros cut at " + std::to_string(n));
    }
    // With size 0 the decoder must touch neither pointer.
    EXPECT_EQ(DecodeUTF8Units(nullptr, 0, nullptr), 0);
}

TEST(Utf8WideTest, RandomMixes)
{
    const uint32_t seed = 20261221;
    // The standard fixes this generator's output, and the plain remainders below avoid
    // distributions, whose results differ between libraries, so a failing round can be repeated.
    std::mt19937 random(seed);
    const std::vector<Bytes> good = {
        {'a'},
        {'Z'},
        {' '},
        {0x7F},
        {0xC3, 0xA9},
        {0xC3, 0xBC},
        {0xDF, 0xBF},
        {0xE2, 0x82, 0xAC},
        {0xE6, 0x97, 0xA5},
        {0xEF, 0xBF, 0xBD},
        {0xF0, 0x9F, 0x98, 0x80},
    };
    const auto& pieces = Pieces();
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes;
        const size_t length = random() % 400;
        const int faultRate = static_cast<int>(random() % 4);  // none, rare, some, many
        while (bytes.size() < length) {
            const uint32_t roll = random() % 1000;
            const Bytes* next;
            // The rate is squared: 0, 8, 32 or 72 in 1000 picks come from Pieces, which also holds
            // well-formed sequences.
            if (faultRate > 0 && roll < static_cast<uint32_t>(faultRate * faultRate * 8)) {
                next = &pieces[random() % pieces.size()].second;
            } else if (roll < 600) {
                // The first three entries of good must stay single ASCII bytes; this branch uses
                // them to form the ASCII stretches.
                next = &good[random() % 3];
            } else {
                next = &good[random() % good.size()];
            }
            bytes.insert(bytes.end(), next->begin(), next->end());
        }
        // The check for empty also keeps the remainder from dividing by zero. At least one byte is
        // cut off.
        if (round % 5 == 0 && !bytes.empty()) {
            bytes.resize(random() % bytes.size());  // cut anywhere
        }
        // Overwrites about one byte in 50 with any value, even in rounds whose fault rate is 0. In
        // every 35th round this follows the cut.
        if (round % 7 == 0) {
            for (uint8_t& b : bytes) {
                if (random() % 50 == 0) {
                    b = static_cast<uint8_t>(random());
                }
            }
        }
        ExpectSame(bytes, "seed " + std::to_string(seed) + ", round " + std::to_string(round));
        if (HasFatalFailure()) {
            return;
        }
    }
}
