// The hash stream base and the MD5 stream, checked against RFC 1321 and OpenSSL's MD5.

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YFileStream.h"
#include "io/YMd5.h"
#include "core/CoreTestHelpers.h"

namespace {

using coretest::Thrown;

// A fixed seed yields the same bytes on each run, so a failing length can be reproduced.
std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

// Upper-case digits, high nibble first: 0x90 becomes "90". The case has to match the expected
// literals and the text from DigestText, since they are compared as strings.
std::string Hex(const uint8_t* bytes, size_t size)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// The independent reference for messages without a published digest.
std::string OpenSslMd5(const uint8_t* bytes, size_t size)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // EVP_Digest returns 1 on success and sets length to the digest's real size, 16 for MD5, which
    // is less than the buffer can hold.
    EXPECT_EQ(EVP_Digest(bytes, size, digest, &length, EVP_md5(), nullptr), 1);
    return Hex(digest, length);
}

// The digest as callers take it: through a memory stream, read back as hexadecimal text.
std::string DigestText(YMD5Stream& md5)
{
    YMemoryStream memory;
    md5.WriteDigest(memory);
    EXPECT_EQ(memory.GetLength(), 16);
    return YStream::ReadAllHex(memory, true).ToUTF8StdString();
}

// Writes the message in pieces of the given sizes (cycled), then finishes.
std::string DigestInPieces(const std::vector<uint8_t>& message, const std::vector<size_t>& pieces)
{
    YMD5Stream md5;
    size_t at = 0;
    for (size_t i = 0; at < message.size(); ++i) {
        // The last piece is cut to what is left. A piece of zero makes no progress, so the list
        // needs at least one non-zero size for the loop to end.
        size_t n = std::min(pieces[i % pieces.size()], message.size() - at);
        md5.Write(message.data() + at, static_cast<int64_t>(n));
        at += n;
    }
    md5.Finish();
    return DigestText(md5);
}

// Counts the writes that reach a memory stream while still storing the bytes, so a test can check
// both the content and how it was delivered.
class WriteCounter : public YMemoryStream {
public:
    void Write(const void* bytes, int64_t count) override
    {
        ++writes;
        YMemoryStream::Write(bytes, count);
    }
    int writes = 0;
};

TEST(Md5Stream, Rfc1321TestSuite)
{
    struct Case {
        const char* message;
        const char* digest;
    };
    // The lengths also vary the padding: 3 bytes fit one block, 62 leave no room for the length
    // and spill into a second, and 80 are a full block plus 16 held bytes.
    const Case cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const Case& c : cases) {
        YMD5Stream md5;
        md5.Write(c.message, static_cast<int64_t>(std::strlen(c.message)));
        md5.Finish();
        EXPECT_EQ(DigestText(md5), c.digest) << '"' << c.message << '"';
    }
}

TEST(Md5Stream, PaddingBoundariesAgreeWithOpenSsl)
{
    // 55 bytes take 1 byte of padding, 56 a whole extra block, 64 take 56.
    for (size_t length : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000}) {
        // 119 and 120 repeat the 55 and 56 cases one block later. For length 0 the vector is
        // empty, and Write returns on the zero count before touching the pointer.
        std::vector<uint8_t> message = RandomBytes(length, static_cast<uint32_t>(length));
        YMD5Stream md5;
        md5.Write(message.data(), static_cast<int64_t>(length));
        md5.Finish();
        EXPECT_EQ(DigestText(md5), OpenSslMd5(message.data(), length)) << "length " << length;
    }
}

TEST(Md5Stream, PiecesGiveTheSameDigestAsOneWrite)
{
    // The lists are cycled, so the third one stops at 10, 64, 192, 193 and 256 bytes, while the
    // fourth reaches 64 and then ends mid-block at 264.
    const std::vector<std::vector<size_t>> pieceSizes = {
        {1},                   // one byte at a time
        {64},                  // whole blocks
        {10, 54, 128, 1, 63},  // calls that end exactly on block boundaries
        {3, 61, 200, 7},       // boundaries crossed inside calls
        {65, 127, 4096},
    };
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        const size_t length = random() % 5000;
        std::vector<uint8_t> message = RandomBytes(length, 100 + round);
        const std::string expected = OpenSslMd5(message.data(), length);
        for (const auto& pieces : pieceSizes)
            EXPECT_EQ(DigestInPieces(message, pieces), expected) << "length " << length;
        // Random piece sizes, including writes of zero bytes.
        std::vector<size_t> randomPieces;
        for (int i = 0; i < 50; ++i)
            randomPieces.push_back(random() % 150);
        // Guarantees a non-zero size in the list, without which DigestInPieces could loop forever
        // on a non-empty message.
        randomPieces.push_back(1);
        EXPECT_EQ(DigestInPieces(message, randomPieces), expected) << "length " << length;
    }
}

TEST(Md5Stream, LargeBufferAgreesWithOpenSsl)
{
    // Unaligned start, so that the in-place transform reads from an odd address.
    std::vector<uint8_t> message = RandomBytes(3 * 1024 * 1024 + 13, 42);
    // The 3145740 bytes hashed are 49152 whole blocks, transformed in one call, plus 12 bytes that
    // go through the buffer.
    YMD5Stream md5;
    md5.Write(message.data() + 1, static_cast<int64_t>(message.size() - 1));
    md5.Finish();
    EXPECT_EQ(DigestText(md5), OpenSslMd5(message.data() + 1, message.size() - 1));
}

TEST(Md5Stream, ResetAndReuse)
{
    std::vector<uint8_t> first = RandomBytes(1000, 1);
    std::vector<uint8_t> second = RandomBytes(77, 2);
    YMD5Stream md5;
    md5.Write(first.data(), 1000);
    md5.Finish();
    EXPECT_EQ(DigestText(md5), OpenSslMd5(first.data(), 1000));
    // Needed because Finish leaves the state holding the first digest, and further writes would
    // continue from it.
    md5.Reset();
    md5.Write(second.data(), 77);
    md5.Finish();
    EXPECT_EQ(DigestText(md5), OpenSslMd5(second.data(), 77));
    // A reset after a half-written message forgets the held bytes too.
    md5.Reset();
    md5.Write(first.data(), 30);
    md5.Reset();
    // Finishing right after the reset must give the digest of the empty message. A leftover bit
    // count of 240 would have included the 30 bytes.
    md5.Finish();
    EXPECT_EQ(DigestText(md5), "D41D8CD98F00B204E9800998ECF8427E");
}

TEST(Md5Stream, DigestBytesAndInterface)
{
    YMD5Stream md5;
    EXPECT_EQ(md5.GetDigestSize(), 16);
    md5.Write("abc", 3);
    md5.Finish();
    WriteCounter target;
    md5.WriteDigest(target);
    // The digest must arrive as a single write of 16 bytes, not word by word.
    EXPECT_EQ(target.writes, 1);
    ASSERT_EQ(target.GetLength(), 16);
    // The standard byte order: A, B, C, D, each little-endian.
    EXPECT_EQ(Hex(target.GetData(), 16), "900150983CD24FB0D6963F7D28E17F72");
    uint8_t digest[16];
    md5.GetDigest(digest);
    EXPECT_EQ(std::memcmp(digest, target.GetData(), 16), 0);
    // The first digest bytes 90 01 50 98, read as a little-endian word.
    EXPECT_EQ(md5.GetState()[0], 0x98500190u);

    // A write-only stream: reading and positioning are not provided.
    char buffer[4];
    YException e = Thrown([&] { md5.Read(buffer, 4); });
    EXPECT_EQ(e.code, ErrorCodeNotImplemented);
    EXPECT_EQ(Thrown([&] { md5.GetSize(); }).code, ErrorCodeNotImplemented);
    // The count is checked before the pointer is used, so nothing is read from the one-character
    // string.
    e = Thrown([&] { md5.Write("x", -1); });
    EXPECT_EQ(e.message.ToUTF8StdString(), "Trying to write a block of negative size.");
}

// The stream's helper writes must feed the digest as plain bytes. Text and zeros total 3008 bytes,
// exactly 47 blocks, so the padding takes a block of its own.
TEST(Md5Stream, TextAndZerosGoThroughWrite)
{
    YMD5Stream md5;
    md5.WriteText(YString("message "));
    md5.WriteZeros(3000);
    md5.Finish();
    std::string expected = "message " + std::string(3000, '\0');
    EXPECT_EQ(DigestText(md5), OpenSslMd5(reinterpret_cast<const uint8_t*>(expected.data()), expected.size()));
}

TEST(Md5Stream, SeedGivesAPrivateVariant)
{
    YMD5Stream standard(0), seeded(1), again(1);
    for (YMD5Stream* md5 : {&standard, &seeded, &again}) {
        md5->Write("abc", 3);
        md5->Finish();
    }
    EXPECT_EQ(DigestText(standard), "900150983CD24FB0D6963F7D28E17F72");
    // Digests can be read repeatedly, since taking one does not change the state. Comparing with a
    // second stream of seed 1 shows that the variant depends on the seed alone.
    EXPECT_NE(DigestText(seeded), DigestText(standard));
    EXPECT_EQ(DigestText(seeded), DigestText(again));
}

// The block-oriented write of the base: blocks of 5 bytes, each reported whole.
class BlockRecorder : public YHashStream {
public:
    // A size of 0 skips the allocation and leaves the base uninitialised, which the last part of
    // the test relies on.
    explicit BlockRecorder(int64_t size)
    {
        if (size > 0)
            SetBlockSize(size);
    }
    // Pure virtual in the base, so both need a body here although the recorder produces no digest.
    void WriteDigest(YStream&) override {}
    int32_t GetDigestSize() override { return 0; }
    void ProcessBlock(const uint8_t* block) override
    {
        // Copies the block with an explicit length: the buffer is reused for the next block, and
        // padded blocks contain zero bytes that would end a C string.
        blocks.emplace_back(reinterpret_cast<const char*>(block), static_cast<size_t>(blockSize));
    }
    std::vector<std::string> blocks;
};

TEST(HashStream, BlockOrientedWrite)
{
    BlockRecorder recorder(5);
    // Three of five bytes: held, with no block reported yet.
    recorder.Write("abc", 3);
    EXPECT_TRUE(recorder.blocks.empty());
    recorder.Write("defghijklmnop", 13);  // completes one block, then one whole block
    // An empty write must neither report a block nor disturb the held "p".
    recorder.Write("", 0);
    recorder.Finish();  // "p" padded with zero bytes
    recorder.Finish();  // nothing held: nothing more
    // The explicit length of 5 keeps the zero bytes, which the constructor from a plain C string
    // would cut off.
    const std::vector<std::string> expected = {"abcde", "fghij", "klmno", std::string("p\0\0\0\0", 5)};
    EXPECT_EQ(recorder.blocks, expected);
    // The reset discards "xy", so Finish finds nothing to pad and the count stays at four.
    recorder.Write("xy", 2);
    recorder.Reset();
    recorder.Finish();
    EXPECT_EQ(recorder.blocks.size(), 4u);

    BlockRecorder uninitialised(0);
    YException e = Thrown([&] { uninitialised.Write("x", 1); });
    EXPECT_EQ(e.message.ToUTF8StdString(), "Cryptographic hash stream has not been initialized.");
    EXPECT_EQ(e.code, ErrorCodeGeneral);
}

}  // namespace
