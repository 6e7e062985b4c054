// Mask streams: the format, the compressed fallback, and damaged or oversized headers; adding
// one mask into another.

#include "graphics/bitmaps/YAlphaMask.h"

#include "core/CoreTestHelpers.h"
#include "core/YFileStream.h"
#include "io/YZlibStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

// Writes the low byte first, whatever the machine's byte order: 16385 becomes 01 40 00 00.
void PutInt32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Builds a 20-byte header of five integers and then the coverage, byte i holding i * 7 modulo 256.
// The number of coverage bytes is independent of w and h, so a test can promise more data than it
// delivers.
std::vector<uint8_t> MaskStream(uint32_t w, uint32_t h, size_t coverageBytes, uint32_t magic = AlphaMaskMagic)
{
    std::vector<uint8_t> out;
    PutInt32(out, magic);
    PutInt32(out, w);
    PutInt32(out, h);
    PutInt32(out, 0);
    PutInt32(out, 0);
    for (size_t i = 0; i < coverageBytes; ++i)
        out.push_back(uint8_t(i * 7));
    return out;
}

std::vector<uint8_t> Deflated(const std::vector<uint8_t>& plain)
{
    YMemoryStream memory;
    {
        YZlibStream deflating(&memory, true, 100);
        deflating.Write(plain.data(), int64_t(plain.size()));
        // Finish and the end of this scope come before the bytes are taken, so that memory holds
        // the complete compressed stream.
        deflating.Finish();
    }
    return std::vector<uint8_t>(memory.GetData(), memory.GetData() + memory.GetLength());
}

}  // namespace

TEST(YAlphaMaskTest, LoadsPlainAndCompressedBlocks)
{
    const std::vector<uint8_t> plain = MaskStream(3, 2, 6);
    const std::vector<uint8_t> packed = Deflated(plain);
    struct Case {
        const std::vector<uint8_t>* block;
        bool compressed;
    };
    // The middle case passes a plain block while claiming it is compressed: loading has to fall
    // back to reading it as it stands.
    for (const Case& c : {Case{&plain, false}, Case{&plain, true}, Case{&packed, true}}) {
        YAlphaMask m;
        m.LoadFromMemory(c.block->data(), int64_t(c.block->size()), c.compressed);
        ASSERT_EQ(m.width, 3);
        ASSERT_EQ(m.height, 2);
        EXPECT_EQ(m.clip, (YRect{0, 0, 2, 1}));
        // Pixel (2, 1) is byte 1 * 3 + 2 = 5, the last one, so this checks the row order and that
        // the coverage was read to its end.
        EXPECT_EQ(m.At(2, 1), uint8_t(5 * 7));
        EXPECT_FALSE(m.IsModified());
    }
}

// Damaged and oversized headers are refused before anything is allocated, and the mask stays
// as it was; a stream that ends inside the coverage is a read error that leaves it empty.
TEST(YAlphaMaskTest, RefusesDamagedStreams)
{
    const std::string invalid = "Alphamask stream content is invalid.";
    const std::string shortRead = "Could not read the required data from stream.";
    // The mask starts at 2 x 2, so a widthAfter of 2 means the refused load left it untouched and
    // 0 means it was emptied.
    struct Case {
        const char* label;
        std::vector<uint8_t> block;
        std::string message;
        int32_t code;
        int32_t widthAfter;
    };
    // Ten bytes end inside the third integer, the height.
    std::vector<uint8_t> tenBytes = MaskStream(3, 2, 0);
    tenBytes.resize(10);
    // The oversized blocks carry only 16 coverage bytes, yet must fail as invalid and not as a
    // short read, which shows that the size is checked first. 65535 x 65535 also exceeds a signed
    // 32-bit product. The last case has 15 of the 16 bytes it needs.
    const Case cases[] = {
        {"magic", MaskStream(3, 2, 6, 0x4B53414Eu), invalid, 0, 2},
        {"ten bytes", tenBytes, shortRead, 256, 2},
        {"three bytes", std::vector<uint8_t>{'M', 'A', 'S'}, shortRead, 256, 2},
        {"16385 square", MaskStream(16385, 16385, 16), invalid, 0, 2},
        {"65535 square", MaskStream(65535, 65535, 16), invalid, 0, 2},
        {"negative width", MaskStream(uint32_t(-4), 2, 16), invalid, 0, 2},
        {"cut coverage", MaskStream(4, 4, 15), shortRead, 256, 0},
    };
    for (const Case& c : cases) {
        // The blocks are plain in both passes, so the compressed fallback must report the same
        // error as a direct load.
        for (bool compressed : {false, true}) {
            YAlphaMask m;
            m.SetSize(2, 2);
            const YException e =
                coretest::Thrown([&] { m.LoadFromMemory(c.block.data(), int64_t(c.block.size()), compressed); });
            EXPECT_EQ(e.message.ToUTF8StdString(), c.message) << c.label;
            EXPECT_EQ(e.code, c.code) << c.label;
            EXPECT_EQ(m.width, c.widthAfter) << c.label;
            EXPECT_EQ(m.coverage == nullptr, c.widthAfter == 0) << c.label;
        }
    }
    // Exactly 16384 x 16384 is the largest accepted size (the header passes; the data is short).
    const std::vector<uint8_t> largest = MaskStream(16384, 16384, 0);
    YAlphaMask m;
    // Code 256 is the short read of the cases above, so the failure comes after the header was
    // accepted.
    EXPECT_EQ(coretest::Thrown([&] { m.LoadFromMemory(largest.data(), int64_t(largest.size()), false); }).code, 256);
    const std::vector<uint8_t> empty = MaskStream(0, 7, 0);
    // A zero width is no error: the load must not throw, and it gives an empty mask.
    m.LoadFromMemory(empty.data(), int64_t(empty.size()), false);
    EXPECT_EQ(m.width, 0);
}

TEST(AlphaMaskAddTest, IntensityClippingAndSpans)
{
    YAlphaMask target, source;
    target.SetSize(4, 3);
    target.Fill(10);
    source.SetSize(3, 3);
    source.Fill(255);
    target.AddMask(YRect{0, 0, 3, 2}, source, YPoint{0, 0}, 0, false);
    EXPECT_EQ(target.At(0, 0), 10) << "intensity 0 adds nothing";
    target.AddMask(YRect{0, 0, 3, 2}, source, YPoint{0, 0}, 255, false);
    // 10 + 255 is held at 255 instead of wrapping to 9.
    EXPECT_EQ(target.At(2, 2), 255);
    EXPECT_EQ(target.At(3, 0), 10) << "beyond the source's width";

    // Clipped at the left by the target's clip, the source point moving along; inverted.
    target.Fill(0);
    target.clip = YRect{1, 0, 3, 2};
    source.At(1, 1) = 55;
    // The clip cuts off column 0, and column 1 must still take source column 1, not column 0.
    // Inverted, the 55 there adds 200 and the surrounding 255s add 0.
    target.AddMask(YRect{0, 0, 2, 2}, source, YPoint{0, 0}, 255, true);
    EXPECT_EQ(target.At(0, 1), 0);
    EXPECT_EQ(target.At(1, 1), 200);
    EXPECT_EQ(target.At(2, 1), 0);
    // A source point beyond the source adds nothing; a negative one moves the destination.
    target.clip = YRect{0, 0, 3, 2};
    target.Fill(0);
    target.AddMask(YRect{0, 0, 3, 2}, source, YPoint{3, 0}, 255, false);
    // Source pixel (0, 0) lands on (2, 1) and (1, 1) on (3, 2); columns 0 and 1 and row 0 have no
    // source pixel over them. 255 * 129 >> 8 gives the 128.
    target.AddMask(YRect{0, 0, 3, 2}, source, YPoint{-2, -1}, 128, false);
    EXPECT_EQ(target.At(1, 0), 0);
    EXPECT_EQ(target.At(2, 1), 128);
    EXPECT_EQ(target.At(3, 2), 27);  // 55 * 129 >> 8

    // With a span list only the spans are visited.
    target.Fill(0);
    source.Fill(200);
    source.spanList = new YMaskSpanList();
    source.spanList->spans = static_cast<YMaskSpan*>(std::malloc(sizeof(YMaskSpan)));
    source.spanList->spans[0] = YMaskSpan{1, 1, 1};
    source.spanList->count = source.spanList->capacity = 1;
    // The source is 200 throughout, so ignoring the span list would cover nine pixels instead of
    // one.
    target.AddMask(YRect{0, 0, 2, 2}, source, YPoint{0, 0}, 255, false);
    int32_t covered = 0;
    for (int32_t i = 0; i < 12; ++i)
        covered += target.coverage[i] != 0;
    EXPECT_EQ(covered, 1);
    EXPECT_EQ(target.At(1, 1), 200);
}

// Every pixel of the destination inside the target's clip adds the source pixel it lies over,
// when there is one: a reference for the clipping at every side, far positions included.
TEST(AlphaMaskAddTest, ClippingMatchesAPixelByPixelReference)
{
    YAlphaMask source;
    source.SetSize(5, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x)
            source.At(x, y) = uint8_t(40 + 10 * x + 50 * y);
    // In the case with -2000000000 twice, the two offsets cancel and source pixels really land in
    // the clip; the rows with INT32_MIN and INT32_MAX must add nothing and must not overflow on
    // the way.
    const struct {
        YRect dest;
        YPoint from;
    } cases[] = {
        {{0, 0, 7, 5}, {0, 0}},
        {{-3, -2, 4, 3}, {1, 1}},
        {{2, 1, 9, 9}, {-2, -1}},
        {{5, 4, 6, 5}, {3, 2}},
        {{1, 1, 6, 4}, {4, 3}},
        {{1, 1, 6, 4}, {5, 0}},
        {{6, 0, 2, 4}, {0, 0}},  // empty
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {0, 0}},
        {{-2000000000, 0, 3, 3}, {-2000000000, 0}},
        {{0, 0, 7, 5}, {INT32_MIN, INT32_MAX}},
    };
    // Leaves a border one pixel wide inside the 8 x 6 target, where a write past any side of the
    // clip is noticed.
    const YRect clip{1, 1, 6, 4};
    for (const bool invert : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.dest.x0 << "," << c.dest.y0 << " from " << c.from.x << "," << c.from.y
                                            << (invert ? " inverted" : ""));
            YAlphaMask target;
            target.SetSize(8, 6);
            target.Fill(7);
            target.clip = clip;
            target.AddMask(c.dest, source, c.from, 200, invert);
            for (int32_t y = 0; y < 6; ++y) {
                for (int32_t x = 0; x < 8; ++x) {
                    int32_t expected = 7;
                    // Computed in 64 bits, because INT32_MAX + y would overflow.
                    const int64_t sx = int64_t(c.from.x) + x - c.dest.x0, sy = int64_t(c.from.y) + y - c.dest.y0;
                    if (x >= clip.x0 && x <= clip.x1 && y >= clip.y0 && y <= clip.y1 && x >= c.dest.x0 &&
                        x <= c.dest.x1 && y >= c.dest.y0 && y <= c.dest.y1 && sx >= 0 && sx < 5 && sy >= 0 && sy < 4) {
                        const int32_t v = source.At(int32_t(sx), int32_t(sy));
                        // Source value 40 adds 40 * 201 >> 8 = 31 and gives 38; inverted, 215 adds
                        // 168 and gives 175.
                        expected = std::min(255, 7 + (((invert ? 255 - v : v) * 201) >> 8));
                    }
                    ASSERT_EQ(target.At(x, y), expected) << x << "," << y;
                }
            }
        }
    }
}
