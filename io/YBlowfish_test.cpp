// The Blowfish stream: the cipher against OpenSSL's low-level Blowfish, the chained blocks and
// the final partial block, keys from texts.

// OpenSSL 3 marks the low-level Blowfish calls deprecated; they are the reference here.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YFileStream.h"
#include "io/YBlowfishStream.h"
#include "core/CoreTestHelpers.h"

namespace {

using Bytes = std::vector<uint8_t>;

using coretest::Thrown;

Bytes RandomBytes(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

Bytes Contents(const YMemoryStream& memory)
{
    return Bytes(memory.GetData(), memory.GetData() + memory.GetLength());
}

// Our block layout is two little-endian halves; OpenSSL reads big-endian halves.
Bytes ReverseHalves(const Bytes& bytes)
{
    Bytes out(bytes);
    for (size_t block = 0; block + 8 <= out.size(); block += 8) {
        std::reverse(out.begin() + block, out.begin() + block + 4);
        std::reverse(out.begin() + block + 4, out.begin() + block + 8);
    }
    return out;
}

Bytes KeyFromText(const std::string& text)
{
    Bytes key(56, 0);
    std::memcpy(key.data(), text.data(), std::min<size_t>(text.size(), 56));
    return key;
}

// OpenSSL's Blowfish in chained mode with a zero start value over whole blocks.
Bytes OpenSslCbc(const Bytes& key, const Bytes& plain)
{
    BF_KEY schedule;
    BF_set_key(&schedule, 56, key.data());
    unsigned char iv[8] = {};
    Bytes in = ReverseHalves(plain);
    Bytes out(in.size());
    BF_cbc_encrypt(in.data(), out.data(), static_cast<long>(in.size()), &schedule, iv, BF_ENCRYPT);
    return ReverseHalves(out);
}

Bytes Encipher(const YString& keyText, const Bytes& plain, const std::vector<size_t>& pieces = {})
{
    YMemoryStream memory;
    YBlowfishStream stream(memory);
    stream.SetKeyText(keyText);
    if (pieces.empty()) {
        stream.Write(plain.data(), static_cast<int64_t>(plain.size()));
    } else {
        size_t at = 0;
        for (size_t i = 0; at < plain.size(); ++i) {
            size_t n = std::min(pieces[i % pieces.size()], plain.size() - at);
            stream.Write(plain.data() + at, static_cast<int64_t>(n));
            at += n;
        }
    }
    stream.WriteFinalBlock();
    return Contents(memory);
}

Bytes Decipher(const YString& keyText, Bytes cipher, size_t piece, size_t ask)
{
    YMemoryStream memory(cipher.data(), static_cast<int64_t>(cipher.size()));
    YBlowfishStream stream(memory);
    stream.SetKeyText(keyText);
    Bytes plain;
    std::vector<uint8_t> buffer(ask);
    for (;;) {
        const int64_t got = stream.Read(buffer.data(), static_cast<int64_t>(piece));
        EXPECT_GE(got, 0);
        plain.insert(plain.end(), buffer.begin(), buffer.begin() + got);
        if (got < static_cast<int64_t>(piece))
            break;
    }
    // Once everything is delivered, reads deliver nothing.
    EXPECT_EQ(stream.Read(buffer.data(), static_cast<int64_t>(piece)), 0);
    return plain;
}

TEST(BlowfishStream, ZeroKeyVector)
{
    // The published vector for the all-zero key and block: 4EF99745 6198DD78 (big-endian halves).
    uint8_t zeroKey[56] = {};
    YMemoryStream memory;
    YBlowfishStream stream(memory);
    stream.SetKey(zeroKey);
    const uint8_t plain[8] = {};
    uint8_t cipher[8];
    stream.EncipherBlock(plain, cipher);
    const uint8_t expected[8] = {0x45, 0x97, 0xF9, 0x4E, 0x78, 0xDD, 0x98, 0x61};
    EXPECT_EQ(Bytes(cipher, cipher + 8), Bytes(expected, expected + 8));
}

TEST(BlowfishStream, BlocksAgreeWithOpenSslOnByteReversedHalves)
{
    for (uint32_t round = 0; round < 50; ++round) {
        Bytes key = RandomBytes(56, round);
        Bytes plain = RandomBytes(8, 1000 + round);
        BF_KEY schedule;
        BF_set_key(&schedule, 56, key.data());
        Bytes in = ReverseHalves(plain);
        Bytes reference(8);
        BF_ecb_encrypt(in.data(), reference.data(), &schedule, BF_ENCRYPT);
        reference = ReverseHalves(reference);

        YMemoryStream memory;
        YBlowfishStream stream(memory);
        stream.SetKey(key.data());
        Bytes cipher(8), back(8);
        stream.EncipherBlock(plain.data(), cipher.data());
        EXPECT_EQ(cipher, reference) << "round " << round;
        stream.DecipherBlock(cipher.data(), back.data());
        EXPECT_EQ(back, plain) << "round " << round;

        // The same through the halves as numbers: OpenSSL's BF_encrypt takes them as values.
        uint32_t left = plain[0] | plain[1] << 8 | plain[2] << 16 | static_cast<uint32_t>(plain[3]) << 24;
        uint32_t right = plain[4] | plain[5] << 8 | plain[6] << 16 | static_cast<uint32_t>(plain[7]) << 24;
        BF_LONG data[2] = {left, right};
        BF_encrypt(data, &schedule);
        stream.EncryptHalves(left, right);
        EXPECT_EQ(left, data[0]);
        EXPECT_EQ(right, data[1]);
    }
}

TEST(BlowfishStream, WholeBlocksAreChained)
{
    const YString keyText("remembered sign-in");
    const Bytes key = KeyFromText("remembered sign-in");
    for (size_t blocks : {1, 2, 3, 17}) {
        Bytes plain = RandomBytes(8 * blocks, static_cast<uint32_t>(blocks));
        Bytes ours = Encipher(keyText, plain);
        EXPECT_EQ(ours.size(), plain.size());
        EXPECT_EQ(ours, OpenSslCbc(key, plain)) << blocks << " blocks";
    }
    // The second block's cipher bytes depend on the first block.
    Bytes a = RandomBytes(16, 5);
    Bytes b = a;
    b[0] ^= 1;
    Bytes ca = Encipher(keyText, a), cb = Encipher(keyText, b);
    EXPECT_NE(Bytes(ca.begin() + 8, ca.end()), Bytes(cb.begin() + 8, cb.end()));
}

TEST(BlowfishStream, FinalPartialBlockIsMaskedWithThePreviousPlainBlock)
{
    const YString keyText("key");
    const Bytes key = KeyFromText("key");
    Bytes plain = RandomBytes(11, 9);
    Bytes cipher = Encipher(keyText, plain);
    ASSERT_EQ(cipher.size(), 11u);
    EXPECT_EQ(Bytes(cipher.begin(), cipher.begin() + 8), OpenSslCbc(key, Bytes(plain.begin(), plain.begin() + 8)));
    for (size_t i = 8; i < 11; ++i)
        EXPECT_EQ(cipher[i], plain[i] ^ plain[i - 8]) << i;

    // With no full block before it the partial block is masked with zero bytes.
    Bytes shortPlain = {1, 2, 3, 4, 5};
    EXPECT_EQ(Encipher(keyText, shortPlain), shortPlain);

    // After two blocks the mask is the second plain block.
    Bytes longer = RandomBytes(21, 10);
    Bytes longerCipher = Encipher(keyText, longer);
    ASSERT_EQ(longerCipher.size(), 21u);
    for (size_t i = 16; i < 21; ++i)
        EXPECT_EQ(longerCipher[i], longer[i] ^ longer[i - 8]) << i;
}

TEST(BlowfishStream, FinalBlockWritesOnlyWhatIsPending)
{
    YMemoryStream memory;
    YBlowfishStream stream(memory);
    stream.SetKeyText(YString("k"));
    stream.Write("", 0);
    stream.WriteFinalBlock();
    EXPECT_EQ(memory.GetLength(), 0);
    stream.Write("12345678", 8);
    EXPECT_EQ(memory.GetLength(), 8);
    stream.WriteFinalBlock();
    stream.WriteFinalBlock();
    EXPECT_EQ(memory.GetLength(), 8);
    // The destructor writes nothing pending: a writer that omits the final block loses it.
    {
        YMemoryStream lost;
        YBlowfishStream writer(lost);
        writer.SetKeyText(YString("k"));
        writer.Write("abc", 3);
        EXPECT_EQ(lost.GetLength(), 0);
    }
}

TEST(BlowfishStream, PiecesGiveTheSameOutputAsOneWrite)
{
    const YString keyText("pieces");
    for (size_t length : {0, 1, 7, 8, 9, 16, 100, 1001}) {
        Bytes plain = RandomBytes(length, static_cast<uint32_t>(length) + 50);
        const Bytes whole = Encipher(keyText, plain);
        EXPECT_EQ(whole.size(), length);
        EXPECT_EQ(Encipher(keyText, plain, {1, 3, 5}), whole) << length;
        EXPECT_EQ(Encipher(keyText, plain, {1}), whole) << length;
        EXPECT_EQ(Encipher(keyText, plain, {8, 16, 2, 14}), whole) << length;
    }
}

TEST(BlowfishStream, ReadsBackWhatWasWritten)
{
    const YString keyText(u"p\u00e4ssword");
    for (size_t length : {0, 1, 3, 8, 11, 16, 23, 64, 1000}) {
        Bytes plain = RandomBytes(length, static_cast<uint32_t>(length) + 7);
        Bytes cipher = Encipher(keyText, plain);
        EXPECT_EQ(Decipher(keyText, cipher, 1, 1), plain) << "byte by byte, " << length;
        EXPECT_EQ(Decipher(keyText, cipher, 5, 5), plain) << "pieces of 5, " << length;
        EXPECT_EQ(Decipher(keyText, cipher, 4096, 4096), plain) << "one call, " << length;
    }
    // Another key gives other bytes, and no error.
    Bytes plain = RandomBytes(19, 3);
    Bytes cipher = Encipher(keyText, plain);
    Bytes wrong = Decipher(YString("other"), cipher, 100, 100);
    EXPECT_EQ(wrong.size(), plain.size());
    EXPECT_NE(wrong, plain);
}

TEST(BlowfishStream, KeyTexts)
{
    Bytes plain = RandomBytes(24, 11);
    const std::u16string base = u"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRST";  // 56
    ASSERT_EQ(base.size(), 56u);
    const Bytes reference = Encipher(YString(base), plain);
    // Only the first 56 characters count.
    EXPECT_EQ(Encipher(YString(base + u"tail"), plain), reference);
    EXPECT_NE(Encipher(YString(base.substr(0, 55) + u"!"), plain), reference);
    // A character above U+00FF gives its low byte.
    EXPECT_EQ(Encipher(YString(u"\u0141\u2062c"), plain), Encipher(YString(u"Abc"), plain));
    // Trailing U+0000 characters are the same as the zero fill; a key is not repeated.
    EXPECT_EQ(Encipher(YString(std::u16string(u"abc\0\0\0", 6)), plain), Encipher(YString(u"abc"), plain));
    EXPECT_EQ(Encipher(YString(u"abc"), plain), OpenSslCbc(KeyFromText("abc"), plain));
    EXPECT_NE(Encipher(YString(u"abc"), plain), Encipher(YString(u"abcabc"), plain));
}

TEST(BlowfishStream, Failures)
{
    YMemoryStream memory;
    YBlowfishStream stream(memory);
    YException e = Thrown([&] { stream.SetKeyLength(16); });
    EXPECT_EQ(e.message.ToUTF8StdString(), "Service \"set crypto key length\" is not implemented.");
    EXPECT_EQ(e.code, ErrorCodeNotImplemented);
    EXPECT_TRUE(e.title.IsEmpty());
    e = Thrown([&] { stream.SetKeyFromText(YString("x")); });
    EXPECT_EQ(e.message.ToUTF8StdString(), "Service \"set crypto-stream key in text form\" is not implemented.");
    EXPECT_EQ(e.code, ErrorCodeNotImplemented);

    // Without a key nothing is enciphered (the empty tables would give the text away).
    EXPECT_FALSE(stream.HasKey());
    stream.Write("1234567", 7);
    e = Thrown([&] { stream.Write("8", 1); });
    EXPECT_EQ(e.message.ToUTF8StdString(), "Cipher stream has no key.");
    EXPECT_EQ(e.code, ErrorCodeStreamNotOpen);
    EXPECT_EQ(memory.GetLength(), 0);

    // The inner stream's failure passes through unchanged.
    YStream writeOnlyBase;
    YBlowfishStream overBase(writeOnlyBase);
    overBase.SetKeyText(YString("k"));
    e = Thrown([&] { overBase.Write("12345678", 8); });
    EXPECT_EQ(e.message.ToUTF8StdString(), "Service \"write to stream\" is not implemented.");
    char buffer[8];
    e = Thrown([&] { overBase.Read(buffer, 8); });
    EXPECT_EQ(e.message.ToUTF8StdString(), "Service \"read from stream\" is not implemented.");
}

}  // namespace
