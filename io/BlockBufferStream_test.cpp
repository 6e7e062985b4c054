// The block-buffering stream and the chained block mode, with a toy cipher of odd block sizes
// so that the buffering is checked apart from any real cipher.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "core/YException.h"
#include "core/YFileStream.h"
#include "io/BlockBufferStream.h"
#include "core/CoreTestHelpers.h"

namespace {

using Bytes = std::vector<uint8_t>;

using coretest::Thrown;

// An invertible block transform that mixes the bytes of a block: rotate by one and add a
// running sum, so that every byte depends on the ones before it.
class ToyCipherStream : public YCipherStream {
public:
    ToyCipherStream(YStream& inner, int32_t blockSize) : YCipherStream(inner, std::make_unique<YChainedBlockMode>())
    {
        // A size of zero or less skips SetBlockSizes, so the stream stays uninitialised and Write
        // and Read throw. The test of unset streams depends on this.
        if (blockSize > 0)
            SetBlockSizes(blockSize, blockSize);
    }
    // With four bytes {1, 2, 3, 4} the sum starts at 90 and takes in 2, 3, 4 and then 1, which
    // gives {92, 95, 99, 100}. The two arrays must not overlap when a block is longer than one
    // byte: cipher[0] is written first and plain[0] is read last.
    void EncipherBlock(const uint8_t* plain, uint8_t* cipher) override
    {
        const int32_t n = GetCipherBlockSize();
        uint8_t sum = 0x5A;
        for (int32_t i = 0; i < n; ++i) {
            // The sum wraps modulo 256, and the subtraction in DecipherBlock wraps back the same
            // way. For a block of one byte the index is always 0.
            sum = static_cast<uint8_t>(sum + plain[(i + 1) % n]);
            cipher[i] = sum;
        }
        // Counts full blocks, because a partial final block goes out without passing through the
        // cipher.
        ++enciphered;
    }
    void DecipherBlock(const uint8_t* cipher, uint8_t* plain) override
    {
        const int32_t n = GetCipherBlockSize();
        uint8_t previous = 0x5A;
        for (int32_t i = 0; i < n; ++i) {
            // Neighbouring cipher bytes differ by exactly one plain byte: 92 - 90 = 2 goes back to
            // index 1, and the last difference, 100 - 99 = 1, to index 0.
            plain[(i + 1) % n] = static_cast<uint8_t>(cipher[i] - previous);
            previous = cipher[i];
        }
    }
    int enciphered = 0;
};

// A stream that hands out at most a few bytes per read, as a pipe may.
class TrickleStream : public YStream {
public:
    TrickleStream(const Bytes& data, int64_t piece) : data(data), piece(piece) {}
    int64_t Read(void* buffer, int64_t count) override
    {
        // The third limit is what is left, so a read at the end returns 0 and the position never
        // passes the size of the data.
        const int64_t n = std::min<int64_t>({count, piece, static_cast<int64_t>(data.size()) - at});
        std::copy(data.begin() + at, data.begin() + at + n, static_cast<uint8_t*>(buffer));
        at += n;
        return n;
    }
    // A copy, so the stream may be built from a temporary such as the result of Contents.
    Bytes data;
    int64_t piece;
    int64_t at = 0;
};

Bytes Contents(const YMemoryStream& memory)
{
    return Bytes(memory.GetData(), memory.GetData() + memory.GetLength());
}

TEST(BufferingStream, RandomPiecesRoundTrip)
{
    // The fixed seed gives the same lengths and pieces on each run, so a failure can be repeated.
    std::mt19937 random(3);
    for (int32_t blockSize : {1, 5, 8, 13}) {
        for (int round = 0; round < 40; ++round) {
            Bytes plain(random() % 120);
            for (auto& b : plain)
                b = static_cast<uint8_t>(random());
            YMemoryStream memory;
            {
                ToyCipherStream writer(memory, blockSize);
                size_t at = 0;
                while (at < plain.size()) {
                    // Pieces run from 0 to 19 bytes: some writes are empty, and one write may
                    // complete several small blocks.
                    size_t n = std::min<size_t>(random() % 20, plain.size() - at);
                    writer.Write(plain.data() + at, static_cast<int64_t>(n));
                    at += n;
                }
                writer.WriteFinalBlock();
                // Integer division: 33 bytes in blocks of 8 make 4 enciphered blocks, and the byte
                // left over is only masked.
                EXPECT_EQ(writer.enciphered, static_cast<int>(plain.size() / blockSize));
            }
            ASSERT_EQ(memory.GetLength(), static_cast<int64_t>(plain.size()));
            memory.Seek(0, YStream::FromStart);
            ToyCipherStream reader(memory, blockSize);
            Bytes back;
            for (;;) {
                const int64_t ask = 1 + random() % 20;
                uint8_t buffer[32];
                const int64_t got = reader.Read(buffer, ask);
                back.insert(back.end(), buffer, buffer + got);
                // A short read means the end. When the data ends exactly on a full request, one
                // more turn reads 0 bytes and stops here.
                if (got < ask)
                    break;
            }
            EXPECT_EQ(back, plain) << "block size " << blockSize << ", length " << plain.size();
            uint8_t extra[4];
            EXPECT_EQ(reader.Read(extra, 4), 0);
        }
    }
}

TEST(BufferingStream, ShortReadsOfTheInnerStreamAreNotTakenForTheEnd)
{
    Bytes plain(50);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<uint8_t>(i * 7 + 1);
    YMemoryStream memory;
    ToyCipherStream writer(memory, 8);
    // 50 bytes are six blocks of 8 and a tail of 2, so both the full and the partial path are read
    // back through the trickle.
    writer.Write(plain.data(), 50);
    writer.WriteFinalBlock();

    TrickleStream trickle(Contents(memory), 3);
    ToyCipherStream reader(trickle, 8);
    Bytes back(64);
    EXPECT_EQ(reader.Read(back.data(), 64), 50);
    back.resize(50);
    EXPECT_EQ(back, plain);
}

TEST(BufferingStream, ReadCountsAndUninitialisedStreams)
{
    YMemoryStream memory;
    ToyCipherStream stream(memory, 4);
    uint8_t buffer[4];
    EXPECT_EQ(stream.Read(buffer, 0), 0);
    EXPECT_EQ(stream.Read(buffer, -5), 0);
    EXPECT_EQ(Thrown([&] { stream.Write("x", -1); }).message.ToUTF8StdString(),
              "Trying to write a block of negative size.");

    ToyCipherStream unset(memory, 0);
    for (auto body : std::vector<std::function<void()>>{[&] { unset.Write("x", 1); }, [&] { unset.Read(buffer, 1); }}) {
        YException e = Thrown(body);
        EXPECT_EQ(e.message.ToUTF8StdString(), "Buffering stream has not been initialized.");
        EXPECT_EQ(e.code, ErrorCodeStreamNotOpen);
    }
}

TEST(ChainedBlockMode, ChainsAndMasks)
{
    // With an identity cipher the chain is visible directly: C1 = P1, C2 = P2 ^ C1, and a
    // partial block is masked with the previous plain block.
    YChainedBlockMode mode;
    mode.Init(4, 4);
    // The tail holds two real bytes. Its zeros must come out unchanged, which shows that the mask
    // stops at count.
    uint8_t b1[4] = {1, 2, 3, 4}, b2[4] = {16, 32, 48, 64}, tail[4] = {9, 9, 0, 0};
    int32_t count = 4;
    EXPECT_TRUE(mode.BeforeEncipher(b1, count));
    EXPECT_EQ(mode.AfterEncipher(b1), 4);
    EXPECT_EQ(Bytes(b1, b1 + 4), (Bytes{1, 2, 3, 4}));
    EXPECT_TRUE(mode.BeforeEncipher(b2, count));
    mode.AfterEncipher(b2);
    EXPECT_EQ(Bytes(b2, b2 + 4), (Bytes{17, 34, 51, 68}));
    count = 2;
    EXPECT_FALSE(mode.BeforeEncipher(tail, count));
    // The mask is the plain block {16, 32, ...}, not its chained form {17, 34, ...}, so the mode
    // has to save the block before XORing it in place.
    EXPECT_EQ(Bytes(tail, tail + 4), (Bytes{9 ^ 16, 9 ^ 32, 0, 0}));

    // Deciphering the same sequence restores it.
    YChainedBlockMode back;
    back.Init(4, 4);
    // The tail array has just two bytes, so BeforeDecipher may not touch anything past count.
    uint8_t c1[4] = {1, 2, 3, 4}, c2[4] = {17, 34, 51, 68}, t[2] = {9 ^ 16, 9 ^ 32};
    count = 4;
    EXPECT_TRUE(back.BeforeDecipher(c1, count));
    EXPECT_EQ(back.AfterDecipher(c1), 4);
    EXPECT_TRUE(back.BeforeDecipher(c2, count));
    back.AfterDecipher(c2);
    EXPECT_EQ(Bytes(c2, c2 + 4), (Bytes{16, 32, 48, 64}));
    count = 2;
    EXPECT_FALSE(back.BeforeDecipher(t, count));
    EXPECT_EQ(Bytes(t, t + 2), (Bytes{9, 9}));

    // Init starts the chain again from zero.
    mode.Init(4, 4);
    uint8_t again[4] = {5, 6, 7, 8};
    count = 4;
    mode.BeforeEncipher(again, count);
    // A chain left over from the second block would turn the first byte into 5 ^ 17 = 20.
    EXPECT_EQ(Bytes(again, again + 4), (Bytes{5, 6, 7, 8}));
}

}  // namespace
