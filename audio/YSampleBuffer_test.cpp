/*
 * Checks how a sample buffer keeps, replaces and lends its channel memory, and how raw bytes
 * become floats. The sizing tests compare channel addresses and marker values to tell kept memory
 * from new memory. The conversion tests import byte patterns and compare the result exactly with
 * fixed values or with Expected, a second implementation of the conversion table. After sizing and
 * importing, ExpectGuards looks at the floats around each channel, where a write beyond either end
 * would show.
 */
#include "audio/YSampleBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "audio/CustomChunks.h"
#include "core/YException.h"

namespace {

// Reads one float before and three after each channel, so it suits owned buffers only: beside a
// view's samples lie whatever floats the owner has there.
void ExpectGuards(const YSampleBuffer& buffer)
{
    for (int32_t c = 0; c < buffer.channels; ++c) {
        const float* s = buffer.GetChannel(c);
        EXPECT_EQ(s[-1], 0.0f) << c;
        EXPECT_EQ(s[buffer.frames], 0.0f) << c;
        EXPECT_EQ(s[buffer.frames + 1], 0.0f) << c;
        EXPECT_EQ(s[buffer.frames + 2], 0.0f) << c;
    }
}

// Returns the marker text when nothing is thrown, so a missing failure shows up as a readable
// mismatch. Exceptions other than YException pass through to the test framework.
std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const YException& e) {
        return e.message.ToUTF8StdString();
    }
    return "(no exception)";
}

TEST(SampleBuffer, NewBufferDefaultsAndSizing)
{
    YSampleBuffer buffer;
    EXPECT_EQ(buffer.sampleRate, 48000.0);
    EXPECT_EQ(buffer.bitsPerSample, 32);
    EXPECT_EQ(buffer.channels, 0);
    EXPECT_EQ(buffer.frames, 0);
    EXPECT_TRUE(buffer.name.IsEmpty());

    // With 0 frames the block still has its 4 floats, all of them guards, so s[-1] to s[2] are
    // readable.
    buffer.SetSize(2, 0);
    ASSERT_EQ(buffer.channels, 2);
    ExpectGuards(buffer);

    buffer.SetSize(3, 100);
    ExpectGuards(buffer);
    // Sample 0 lies one float into the block, so the aligned address is the one before it.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.GetChannel(c) - 1) % 32, 0u);
    buffer.GetChannel(1)[5] = 7.0f;
    float* before = buffer.GetChannel(1);
    buffer.SetSize(3, 100);
    EXPECT_EQ(buffer.GetChannel(1), before);
    EXPECT_EQ(buffer.GetChannel(1)[5], 7.0f);

    buffer.SetCustomChunks(new CustomChunks());
    // One frame more is a different shape, so SetSize clears first, and the chunks go with the old
    // memory.
    buffer.SetSize(3, 101);
    EXPECT_EQ(buffer.customChunks, nullptr);
    buffer.Clear();
    EXPECT_EQ(buffer.channels, 3);
    EXPECT_EQ(buffer.frames, 0);
}

TEST(SampleBuffer, SizesOutsideTheBlockRangeAreOutOfMemory)
{
    YSampleBuffer buffer;
    buffer.SetSize(1, 16);
    float* kept = buffer.GetChannel(0);
    // One above MaximumFrames: 2147483644 + 4 guard floats is 2147483648, one more than an int32
    // holds.
    EXPECT_EQ(MessageOf([&] { buffer.SetSize(1, 2147483644); }), "Out of memory.");
    EXPECT_EQ(MessageOf([&] { buffer.SetSize(-1, 8); }), "Out of memory.");
    EXPECT_EQ(MessageOf([&] { buffer.SetSize(2, -1); }), "Out of memory.");
    // The same address and frame count show that the bad sizes were refused before anything was
    // cleared.
    EXPECT_EQ(buffer.GetChannel(0), kept);
    EXPECT_EQ(buffer.frames, 16);
}

TEST(SampleBuffer, ConfigureKeepsMemoryWithinTheRateToleranceAndZeroes)
{
    YSampleBuffer buffer;
    buffer.Configure(2, 44100.0, 10, false);
    float* before = buffer.GetChannel(0);
    buffer.GetChannel(0)[3] = 1.0f;
    // The sum rounds to the next double above 44100, about 7.3e-12 away: the rates differ, but by
    // less than the tolerance of 1e-10, so only the zeroing may change the samples.
    buffer.Configure(2, 44100.0 + 1e-11, 10, true);
    EXPECT_EQ(buffer.GetChannel(0), before);
    EXPECT_EQ(buffer.GetChannel(0)[3], 0.0f);
    buffer.Configure(2, 22050.0, 10, false);
    EXPECT_EQ(buffer.sampleRate, 22050.0);
    ExpectGuards(buffer);
}

TEST(SampleBuffer, ViewsBorrowAndNarrowThemselves)
{
    YSampleBuffer owner;
    owner.SetSize(2, 50);
    owner.sampleRate = 96000.0;
    owner.name = "source";
    // Every sample encodes its place as channel × 100 + index, so a value read through a view
    // tells where it came from: 110 is channel 1, sample 10.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 50; ++i)
            owner.GetChannel(c)[i] = float(c * 100 + i);

    YSampleBuffer view;
    view.SetViewOf(owner, 1000, 10);
    EXPECT_TRUE(view.borrowed);
    EXPECT_EQ(view.frames, 50);  // the limit above the source's frames gives the source's count
    EXPECT_EQ(view.sampleRate, 96000.0);
    EXPECT_EQ(view.name.ToUTF8StdString(), "source");
    EXPECT_EQ(view.GetChannel(1)[0], 110.0f);

    // A view may narrow itself: addresses are read before the clear.
    view.SetViewOf(view, 5, 2);
    EXPECT_EQ(view.frames, 5);
    // Offsets add up: the first view began at sample 10 and this one 2 further on, which gives
    // sample 12.
    EXPECT_EQ(view.GetChannel(0)[0], 12.0f);
    EXPECT_EQ(view.name.ToUTF8StdString(), "source");
    view.Clear();
    EXPECT_EQ(owner.GetChannel(0)[12], 12.0f);  // clearing a view leaves the memory alone

    // An owner asked to view itself stays as it was.
    EXPECT_EQ(MessageOf([&] { owner.SetViewOf(owner, 10, 0); }), "A sample buffer cannot view its own memory.");
    EXPECT_FALSE(owner.borrowed);
    EXPECT_EQ(owner.frames, 50);

    float* pointers[2] = {owner.GetChannel(0), owner.GetChannel(1)};
    YSampleBuffer other;
    other.SetView(pointers, 2, 20, 3);
    EXPECT_EQ(other.GetChannel(1)[0], 103.0f);
    // Detach only forgets the pointers; the memory still belongs to owner, which releases it at
    // the end of the test.
    other.Detach();
    EXPECT_EQ(other.frames, 0);
    EXPECT_FALSE(other.borrowed);
}

// The conversion table, written out independently of the reader.
float Expected(const uint8_t* p, int bits, bool isFloat)
{
    switch (bits) {
    // 127 is the zero level, so the range is lopsided: 0 gives -1, while 255 gives 128/127,
    // slightly above 1.
    case 8: return float(int(p[0]) - 127) * (1.0f / 127.0f);
    case 16: return float(int16_t(p[0] | p[1] << 8)) * (1.0f / 32767.0f);
    // The three bytes go into the top of a 32-bit word so that the sample's highest bit becomes
    // the sign. The low byte is 0, so the division by 256 is exact: 0x80000000 gives -8388608.
    case 24:
        return float(int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) / 256) *
               (1.0f / 8388607.0f);
    case 32:
        if (isFloat) {
            float f;
            std::memcpy(&f, p, 4);
            return f;
        } else {
            int32_t v;
            std::memcpy(&v, p, 4);
            return float(double(v) / 2147483647.0);
        }
    default:
        if (isFloat) {
            double d;
            std::memcpy(&d, p, 8);
            float f = float(d);
            // Only 64-bit floats are limited to ±100. A NaN fails both comparisons and is returned
            // as it is.
            return f > 100.0f ? 100.0f : (f < -100.0f ? -100.0f : f);
        } else {
            int64_t v;
            std::memcpy(&v, p, 8);
            return float(double(v) * std::ldexp(1.0, -63));
        }
    }
}

TEST(SampleConversion, EdgeValuesOfEveryFormat)
{
    struct Case {
        int bits;
        bool isFloat;
        std::vector<uint8_t> bytes;
        float value;
    };
    const Case cases[] = {
        {8, false, {0}, -1.0f},
        {8, false, {127}, 0.0f},
        {8, false, {128}, 1.0f / 127.0f},
        {8, false, {255}, 128.0f / 127.0f},
        {16, false, {0xFF, 0x7F}, 1.0f},
        {16, false, {0x01, 0x80}, -1.0f},
        {16, false, {0x00, 0x80}, -32768.0f / 32767.0f},
        {24, false, {0xFF, 0xFF, 0x7F}, 1.0f},
        {24, false, {0x00, 0x00, 0x80}, -8388608.0f / 8388607.0f},
        {32, false, {0xFF, 0xFF, 0xFF, 0x7F}, 1.0f},
        {32, true, {0x00, 0x24, 0x74, 0x49}, 1e6f},
        {64, true, {0, 0, 0, 0, 0x80, 0x84, 0x2E, 0x41}, 100.0f},
        {64, true, {0x9C, 0x75, 0x88, 0x3C, 0xE4, 0x37, 0x7E, 0xDE}, -100.0f},
        {64, true, {0, 0, 0, 0, 0, 0, 0xD0, 0x3F}, 0.25f},
    };
    for (const Case& c : cases) {
        YSampleBuffer buffer;
        buffer.ImportSamples(c.bytes.data(), int32_t(c.bytes.size()), c.bits, 1, c.isFloat, 0, 0);
        // Asserted, not just expected: without a frame there is no sample 0 to read below.
        ASSERT_EQ(buffer.frames, 1) << c.bits;
        EXPECT_EQ(buffer.GetChannel(0)[0], c.value) << c.bits << " " << c.isFloat;
        ExpectGuards(buffer);
    }
}

TEST(SampleConversion, ShapesSkipsPartialFramesAndBadDepths)
{
    // Every depth, 1, 2, 3 and 8 channels, with and without skipped channels: the fast paths and
    // the general loop give the table's values.
    for (int bits : {8, 16, 24, 32, 64})
        for (bool isFloat : {false, true}) {
            if (isFloat && bits < 32)
                continue;
            for (int channels : {1, 2, 3, 8})
                for (int skip : {0, 1}) {
                    const int frames = 37;
                    const int width = bits / 8;
                    const int frameBytes = (channels + skip) * width;
                    // One byte short of a 38th frame. With 16 bits, 2 channels and 1 skipped, a
                    // frame is 6 bytes and the input 227, and 227 / 6 must round down to 37.
                    std::vector<uint8_t> bytes(size_t(frameBytes * frames + frameBytes - 1));
                    for (size_t i = 0; i < bytes.size(); ++i)
                        bytes[i] = uint8_t(i * 73 + 11 + (i >> 3));
                    YSampleBuffer buffer;
                    buffer.ImportSamples(bytes.data(), int32_t(bytes.size()), bits, channels, isFloat, skip, 0);
                    ASSERT_EQ(buffer.frames, frames);
                    ASSERT_EQ(buffer.channels, channels);
                    for (int f = 0; f < frames; ++f)
                        for (int c = 0; c < channels; ++c) {
                            // The stride includes the skipped samples: with 2 channels and 1
                            // skipped, frame 4 of channel 1 is sample 3 × 4 + 1 = 13.
                            const uint8_t* p = bytes.data() + size_t(((channels + skip) * f + c) * width);
                            const float want = Expected(p, bits, isFloat);
                            const float got = buffer.GetChannel(c)[f];
                            // NaN never compares equal, even to itself, so for such a pattern only
                            // being NaN is checked.
                            if (std::isnan(want))
                                EXPECT_TRUE(std::isnan(got));
                            else
                                ASSERT_EQ(got, want) << bits << " " << isFloat << " " << channels << " " << skip;
                        }
                    ExpectGuards(buffer);
                }
        }
    YSampleBuffer buffer;
    const uint8_t five[5] = {1, 2, 3, 4, 5};
    buffer.ImportSamples(five, 5, 16, 2, false, 0, 0);
    EXPECT_EQ(buffer.frames, 1);
    buffer.SetSize(1, 4);
    for (int bits : {12, 20})
        EXPECT_EQ(MessageOf([&] { buffer.ImportSamples(five, 5, bits, 1, false, 0, 0); }), "Invalid source bitrate.");
    // Still the 4 frames from SetSize: the depth is refused before the buffer is resized.
    EXPECT_EQ(buffer.frames, 4);
}

}  // namespace
