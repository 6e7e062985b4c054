// Comparing two streams piece by piece.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CompareStreams.h"
#include "core/YFileStream.h"

namespace {

// Gives at most `piece` bytes per read.
class ShortReadStream : public YStream {
public:
    ShortReadStream(YStream& inner, int64_t piece) : inner(inner), piece(piece) {}
    int64_t Read(void* buffer, int64_t count) override { return inner.Read(buffer, count < piece ? count : piece); }
    int64_t Seek(int64_t offset, int32_t origin) override { return inner.Seek(offset, origin); }
    int64_t GetPosition() override { return inner.GetPosition(); }

private:
    YStream& inner;
    int64_t piece;
};

std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<uint8_t>(i * 31 + 7);
    return data;
}

TEST(CompareStreams, EqualStreamsGiveZeroAndAreRewound)
{
    for (size_t size : {size_t{0}, size_t{1}, size_t{4096}, size_t{5000}, size_t{8192}, size_t{20000}}) {
        std::vector<uint8_t> a = Pattern(size);
        std::vector<uint8_t> b = a;
        YMemoryStream first(a.data(), static_cast<int64_t>(size));
        YMemoryStream second(b.data(), static_cast<int64_t>(size));
        EXPECT_EQ(CompareStreams(first, second), 0) << size;
        EXPECT_EQ(first.GetPosition(), 0);
        EXPECT_EQ(second.GetPosition(), 0);
    }
}

TEST(CompareStreams, DifferentLengthsReturnTheDifferenceWhereTheyStand)
{
    std::vector<uint8_t> a = Pattern(12);
    YMemoryStream ten(a.data(), 10);
    YMemoryStream twelve(a.data(), 12);
    EXPECT_EQ(CompareStreams(ten, twelve), -2);
    EXPECT_EQ(ten.GetPosition(), 10);
    EXPECT_EQ(twelve.GetPosition(), 12);

    // The lengths differ only in the third piece.
    std::vector<uint8_t> big = Pattern(10000);
    YMemoryStream longer(big.data(), 10000);
    YMemoryStream shorter(big.data(), 9000);
    EXPECT_EQ(CompareStreams(longer, shorter), 1000);
}

TEST(CompareStreams, FirstDifferingByteDecidesTheSign)
{
    struct Case {
        size_t at;
        uint8_t firstByte;
        uint8_t secondByte;
        int sign;
    };
    // Differences in the first piece, on a piece boundary and deep in a later piece; the byte
    // values compare unsigned.
    const Case cases[] = {{0, 1, 2, -1}, {4095, 0x80, 0x7F, 1}, {4096, 0x00, 0xFF, -1}, {9999, 200, 100, 1}};
    for (const Case& c : cases) {
        std::vector<uint8_t> a = Pattern(10000);
        std::vector<uint8_t> b = a;
        a[c.at] = c.firstByte;
        b[c.at] = c.secondByte;
        // A later difference of the other sign must not count.
        if (c.at + 1 < a.size()) {
            a[c.at + 1] = c.sign < 0 ? 0xFF : 0x00;
            b[c.at + 1] = c.sign < 0 ? 0x00 : 0xFF;
        }
        YMemoryStream first(a.data(), 10000);
        YMemoryStream second(b.data(), 10000);
        int32_t result = CompareStreams(first, second);
        EXPECT_EQ(result > 0 ? 1 : result < 0 ? -1 : 0, c.sign) << c.at;
        EXPECT_EQ(first.GetPosition(), 0);
        EXPECT_EQ(second.GetPosition(), 0);
    }
}

// A stream that delivers its bytes in small reads is not taken as shorter.
TEST(CompareStreams, ShortReadsCompareEqual)
{
    std::vector<uint8_t> a = Pattern(10000);
    YMemoryStream memoryA(a.data(), 10000);
    YMemoryStream memoryB(a.data(), 10000);
    ShortReadStream trickle(memoryA, 1000);
    EXPECT_EQ(CompareStreams(trickle, memoryB), 0);
}

}  // namespace
