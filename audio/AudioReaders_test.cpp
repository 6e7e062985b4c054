// The WAV, AIFF and YAF readers and LoadAudioFile on fixture bytes made at test time.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "audio/CustomChunks.h"
#include "audio/YSampleBuffer.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "core/YShortString.h"
#include "testsupport/AudioFixtures.h"
#include "testsupport/TestData.h"

namespace {

using testsupport::AiffFile;
using testsupport::AiffFormat;
using testsupport::Le32;
using testsupport::RiffChunk;
using testsupport::SeededSampleBytes;
using testsupport::WavFile;
using testsupport::WavFormat;

// The default code of -1 marks a load that threw nothing. The faults checked in these tests carry
// 0 or 256, so a test can tell the three outcomes apart.
struct LoadResult {
    std::string message;  // empty on success
    int32_t code = -1;
};

// Runs one reader, passed as a member pointer, over bytes held in memory and turns a YException
// into a value that the tables can compare. An exception of another type is not caught here and
// fails the calling test.
LoadResult Load(YSampleBuffer& buffer, const std::string& bytes, void (YSampleBuffer::*reader)(YStream&))
{
    // YMemoryStream takes a non-const pointer, hence the cast; the readers under test only read
    // through it.
    YMemoryStream stream(const_cast<char*>(bytes.data()), int64_t(bytes.size()));
    try {
        (buffer.*reader)(stream);
    } catch (const YException& e) {
        return {e.message.ToUTF8StdString(), e.code};
    }
    return {};
}

// Checks the zero samples around the audio: one in front of each channel and three behind its last
// frame. For 20 frames these are the indexes -1, 20, 21 and 22, so channel storage must be at
// least four floats longer than the frame count.
void ExpectGuards(const YSampleBuffer& buffer)
{
    // The second condition stops at the channel pointers that exist, so a buffer with a channel
    // count but no storage is not dereferenced.
    for (int32_t c = 0; c < buffer.channels && buffer.channelPointers.count > c; ++c) {
        const float* s = buffer.GetChannel(c);
        EXPECT_EQ(s[-1], 0.0f);
        EXPECT_EQ(s[buffer.frames], 0.0f);
        EXPECT_EQ(s[buffer.frames + 1], 0.0f);
        EXPECT_EQ(s[buffer.frames + 2], 0.0f);
    }
}

// The buffer equals the conversion of the little-endian interleaved data, bit for bit.
void ExpectSamples(const YSampleBuffer& buffer, const std::string& data, int bits, bool isFloat, int channels)
{
    // The reference goes through ImportSamples itself, so this helper checks that a reader finds
    // the right bytes, format and channel count. It does not check the arithmetic of the
    // conversion.
    YSampleBuffer expected;
    expected.ImportSamples(data.data(), int32_t(data.size()), bits, channels, isFloat, 0, 0);
    // A failed ASSERT returns from this helper only; the calling test goes on with its next step.
    ASSERT_EQ(buffer.channels, channels);
    ASSERT_EQ(buffer.frames, expected.frames);
    // The bytes are compared, not the float values: a NaN would differ from itself under ==, and
    // 0.0 would equal -0.0.
    for (int c = 0; c < channels; ++c)
        ASSERT_EQ(std::memcmp(buffer.GetChannel(c), expected.GetChannel(c), sizeof(float) * size_t(buffer.frames)), 0)
            << "channel " << c;
    ExpectGuards(buffer);
}

// Sets the global sample limit for one scope. The destructor puts the old value back even when a
// failed ASSERT leaves the test early, so a small limit does not leak into later tests.
class SampleLimit {
public:
    // The old limit is read in the initializer list, which runs before the body sets the new one.
    explicit SampleLimit(int64_t limit) : m_old(GetAudioSampleLimit()) { SetAudioSampleLimit(limit); }
    ~SampleLimit() { SetAudioSampleLimit(m_old); }

private:
    int64_t m_old;
};

TEST(WavReader, RoundTripOfEveryPcmForm)
{
    // One stored form: the format tag, the sample width, the length of the format chunk, and the
    // sub-format that matters for tag 0xFFFE. The last field says whether the reader must treat
    // the data as float.
    struct Form {
        int tag, bits, formatLength, subFormat;
        bool isFloat;
    };
    // An 18-byte format chunk ends before the sub-format field, which starts at byte 24. The last
    // entry therefore names sub-format 3 but is expected to load as 32-bit integers, while the
    // 40-byte form with the same sub-format is float.
    const Form forms[] = {
        {1, 8, 16, 1, false},      {1, 16, 16, 1, false},      {1, 24, 16, 1, false},      {1, 32, 16, 1, false},
        {1, 64, 16, 1, false},     {3, 32, 16, 3, true},       {3, 64, 16, 3, true},       {0xFFFE, 16, 40, 1, false},
        {0xFFFE, 32, 40, 3, true}, {0xFFFE, 24, 18, 1, false}, {0xFFFE, 32, 18, 3, false},
    };
    for (const Form& f : forms)
        for (int channels : {1, 2, 3, 8}) {
            // The count is in samples, so there are 301 frames whatever the channel number. With
            // 8-bit mono that makes 301 bytes and with 24-bit mono 903, so odd data lengths are
            // covered too.
            const std::string data = SeededSampleBytes(f.bits, f.isFloat, channels * 301, uint32_t(f.bits + channels));
            YSampleBuffer buffer;
            const LoadResult r =
                Load(buffer, WavFile({f.tag, channels, 44100, f.bits, f.formatLength, f.subFormat}, data),
                     &YSampleBuffer::LoadWAV);
            ASSERT_EQ(r.message, "") << f.tag << "/" << f.bits << "/" << channels;
            EXPECT_EQ(buffer.sampleRate, 44100.0);
            EXPECT_EQ(buffer.bitsPerSample, f.bits);
            ExpectSamples(buffer, data, f.bits, f.isFloat, channels);
        }
}

TEST(WavReader, EdgeCasesAndFaults)
{
    // 20 mono samples of 16 bits, 40 bytes. The intact cases below therefore expect 20 frames.
    const std::string pcm16 = SeededSampleBytes(16, false, 20, 3);
    const WavFormat mono16{1, 1, 8000, 16};
    // A format and a data chunk without the 12-byte RIFF header, so that the cases can put a wrong
    // header or another chunk in front of them.
    const std::string body = testsupport::WavFormatChunk(mono16) + RiffChunk("data", pcm16);
    // The size of 100 does not match the bytes that follow. The case that ends in the data still
    // loads with it, so the size field is not held against the real length of the stream.
    const std::string riff = "RIFF" + Le32(100);
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;  // after "Invalid file contents. ", or the whole text; null = loads
        int frames;
    };
    // The frame counts come from whole frames only. "partial frame" has 14 bytes at 4 bytes a
    // frame, which gives 3 frames and drops 2 bytes. "stream ends in data" keeps 12 bytes of
    // header, 24 of format chunk, 8 of data id and length, and 15 of samples, which gives 7 frames
    // and drops 1 byte. The length 0xFFFFFFF0 reads as -16 when taken as signed.
    const Case cases[] = {
        {"header only", riff + "WAVE", "No data chunk found.", 0},
        {"short header", riff + "WAV", "No WAVe header found.", 0},
        {"rf64", "RF64" + Le32(100) + "WAVE" + body, "The stream is not a RIFF standard file.", 0},
        {"not wave", riff + "AVI " + body, "Note a WAVe file.", 0},
        {"data first", riff + "WAVE" + RiffChunk("data", pcm16) + testsupport::WavFormatChunk(mono16),
         "No format chunk found.", 0},
        {"tag 2", WavFile({2, 1, 8000, 16}, pcm16), "Invalid WAVe file format tag contents.", 0},
        {"bits 4", WavFile({1, 1, 8000, 4}, pcm16), "Invalid WAVe file format.", 0},
        {"zero channels", WavFile({1, 0, 8000, 16}, pcm16), "Invalid WAVe file format.", 0},
        {"12 bits", WavFile({1, 1, 8000, 12}, pcm16), "Invalid source bitrate.", 0},
        {"data length 0", riff + "WAVE" + testsupport::WavFormatChunk(mono16) + "data" + Le32(0),
         "Invalid data chunk length.", 0},
        {"no data length", riff + "WAVE" + testsupport::WavFormatChunk(mono16) + "da", "No chunk identifier found.", 0},
        {"odd unknown chunk", WavFile(mono16, pcm16, RiffChunk("abcd", "12345")), nullptr, 20},
        {"negative unknown", riff + "WAVE" + "abcd" + Le32(0xFFFFFFF0u) + body, "Invalid unknown chunk length.", 0},
        {"partial frame", WavFile({1, 2, 8000, 16}, pcm16.substr(0, 14)), nullptr, 3},
        {"stream ends in data", (riff + "WAVE" + body).substr(0, 12 + 24 + 8 + 15), nullptr, 7},
        // Read as 16 bytes of format (the bits come from the data id), then back to the chunk's end.
        {"short fmt chunk", riff + "WAVE" + "fmt " + Le32(14) + body.substr(8, 14) + RiffChunk("data", pcm16),
         "Invalid source bitrate.", 0},
        // A negative length would seek back in front of the chunk and walk it again without end.
        {"negative fmt length",
         riff + "WAVE" + "fmt " + Le32(0xFFFFFFF7u) + body.substr(8, 16) + RiffChunk("data", pcm16),
         "Invalid WAVe file format.", 0},
    };
    for (const Case& c : cases) {
        YSampleBuffer buffer;
        const LoadResult r = Load(buffer, c.bytes, &YSampleBuffer::LoadWAV);
        if (c.message == nullptr) {
            EXPECT_EQ(r.message, "") << c.name;
            EXPECT_EQ(buffer.frames, c.frames) << c.name;
            ExpectGuards(buffer);
            continue;
        }
        const std::string text = c.message;
        // This message comes from the sample conversion and not from the file parsing, so it has
        // no "Invalid file contents. " prefix and its code is 0 instead of 256.
        const bool conversion = text == "Invalid source bitrate.";
        EXPECT_EQ(r.message, conversion ? text : "Invalid file contents. " + text) << c.name;
        EXPECT_EQ(r.code, conversion ? 0 : 256) << c.name;
        // A failed load must not leave a frame count behind that promises samples.
        EXPECT_EQ(buffer.frames, 0) << c.name;
    }
}

TEST(WavReader, StereoFloatEndingEarlyKeepsWholeFrames)
{
    const std::string data = SeededSampleBytes(32, true, 2 * 1500, 9);
    std::string file = WavFile({3, 2, 48000, 32}, data);
    // The data is 3000 floats or 12000 bytes, and 5600 + 3 bytes are cut off its end. The 6397
    // bytes left hold 799 frames of 8 bytes, and the 5 bytes of the broken frame must be dropped.
    file.resize(file.size() - 8 * 700 - 3);
    YSampleBuffer buffer;
    ASSERT_EQ(Load(buffer, file, &YSampleBuffer::LoadWAV).message, "");
    EXPECT_EQ(buffer.frames, 799);
    ExpectSamples(buffer, data.substr(0, 799 * 8), 32, true, 2);
}

// Builds a sampler chunk of 60 bytes: nine 32-bit values (36 bytes) and one loop record of six
// values (24 bytes). The eighth value, at byte 28, is the loop count. The record is written even
// when the count is 0, so a reader has to go by the count and not by the chunk's length.
std::string SamplerChunk(bool withLoop)
{
    std::string body;
    for (uint32_t v : {1u, 2u, 20833u, 60u, 0u, 0u, 0u, withLoop ? 1u : 0u, 0u})
        body += Le32(v);
    for (uint32_t v : {7u, 0u, 100u, 200u, 0u, 0u})
        body += Le32(v);
    return RiffChunk("smpl", body);
}

TEST(CustomChunks, KeepsChunksParsesSamplerAndStopsAtHugeOnes)
{
    const std::string data = SeededSampleBytes(16, false, 8, 1);
    // The length of 7 is given because the bytes contain zeros, at which a plain literal would
    // end.
    const std::string inst = RiffChunk("inst", std::string("\x3C\x00\x00\x00\x7F\x00\x7F", 7));
    // The first extra argument goes in front of the data chunk and the second behind it. The walk
    // has to step over the samples to find "inst" and "PEAK", which brings the count to 4.
    const std::string file = WavFile({1, 1, 8000, 16}, data, RiffChunk("LIST", "hello") + SamplerChunk(true),
                                     inst + RiffChunk("PEAK", "peak"));
    YMemoryStream stream(const_cast<char*>(file.data()), int64_t(file.size()));
    CustomChunks chunks;
    chunks.Read(stream);
    ASSERT_EQ(chunks.chunks.count, 4);
    // The kept record is the id, a length field and the body. "hello" has 5 bytes and is padded to
    // 6, so the record is 8 + 6 = 14 bytes and its length field says 6, not the 5 of the file.
    const YBuffer& list = *chunks.chunks.data[0];
    EXPECT_EQ(list.GetSize(), 14);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(list.GetData()), 14), "LIST" + Le32(6) + "hello" + '\0');
    EXPECT_TRUE(chunks.hasSampler);
    EXPECT_TRUE(chunks.hasLoop);
    EXPECT_TRUE(chunks.hasInstrument);
    // The records are raw little-endian bytes. Byte 12 is the low byte of the fourth sampler
    // value, 60, and byte 8 of the loop record is the low byte of its third value, 100.
    EXPECT_EQ(chunks.sampler[12], 60);
    EXPECT_EQ(chunks.loop[8], 100);
    EXPECT_EQ(chunks.instrument[0], 0x3C);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunks.chunks.data[3]->GetData()), 4), "PEAK");
    // The stream is left after the id of the data chunk.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()) + stream.GetPosition() - 4, 4), "data");

    // A 2 MiB chunk in front of the sampler ends the walk: nothing after it is kept.
    const std::string huge = RiffChunk("junk", std::string(2 * 1048576, 'j'));
    const std::string big = WavFile({1, 1, 8000, 16}, data, huge + SamplerChunk(false));
    YMemoryStream bigStream(const_cast<char*>(big.data()), int64_t(big.size()));
    CustomChunks none;
    // Stopping at an oversized chunk is not a fault, so Read returns without throwing. The sampler
    // chunk behind it is not reached, and neither is the data chunk.
    none.Read(bigStream);
    EXPECT_EQ(none.chunks.count, 0);
    EXPECT_FALSE(none.hasSampler);

    // A chunk cut off by the end of the file keeps zeros in its unread tail.
    std::string cut = WavFile({1, 1, 8000, 16}, data) + "tail" + Le32(10) + "abc";
    YMemoryStream cutStream(cut.data(), int64_t(cut.size()));
    CustomChunks tail;
    tail.Read(cutStream);
    // The chunk promises 10 bytes and the file has 3, so the record still has the full 10 bytes of
    // body after its 8 bytes of id and length.
    ASSERT_EQ(tail.chunks.count, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(tail.chunks.data[0]->GetData()) + 8, 10),
              std::string("abc") + std::string(7, '\0'));
}

TEST(CustomChunks, HeaderFaultsAndDamagedSamplerChunks)
{
    const std::string data = SeededSampleBytes(16, false, 8, 1);
    const std::string wav = WavFile({1, 1, 8000, 16}, data);
    // The nine sampler values with the loop count (value 7) set, then a loop record's start.
    std::string sampler;
    // Apart from the loop count, the values are 0x11, 0x22 and so on up to 0x99. They differ from
    // each other and from zero, so a shifted copy or a wrongly cleared tail shows up in the
    // comparison.
    for (uint32_t v = 1; v <= 9; ++v)
        sampler += Le32(v == 8 ? 1 : 0x11 * v);
    // Only 16 of the 24 bytes of a loop record; the cases take 4 or 8 of them to get records that
    // end early.
    const std::string loop = Le32(7) + Le32(0) + Le32(100) + Le32(200);
    std::string rf64 = wav;
    rf64.replace(0, 4, "RF64");
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;  // after "Invalid file contents. "; null = no fault
        int chunks;
        bool hasSampler, hasLoop;
        int samplerBytes;  // bytes of the sampler record from the file, the rest zero
        int loopBytes;     // the same for the loop record
    };
    // The sampler record takes the first 36 bytes of the body and the loop record what follows. A
    // body of exactly 36 bytes has no loop even though the count is 1, while 4 bytes more are
    // enough for one with a zero tail. A body of 37 bytes is padded to 38 and gives the loop 2
    // bytes. In the two cases that fail after "LIST", that chunk was already stored, so the count
    // stays 1.
    const Case cases[] = {
        {"rf64", rf64, "The stream is not a RIFF standard file.", 0, false, false, 0, 0},
        {"short header", wav.substr(0, 11), "No WAVe header found.", 0, false, false, 0, 0},
        {"not wave", wav.substr(0, 8) + "AVI " + wav.substr(12), "Note a WAVe file.", 0, false, false, 0, 0},
        {"header only", wav.substr(0, 12), nullptr, 0, false, false, 0, 0},
        {"negative length after a chunk", wav + RiffChunk("LIST", "ab") + "smpl" + Le32(0xFFFFFFFEu),
         "The file format seems to be broken.", 1, false, false, 0, 0},
        {"id cut short", wav + RiffChunk("LIST", "ab") + "sm", "No chunk identifier found.", 1, false, false, 0, 0},
        {"sampler of 10 bytes", wav + RiffChunk("smpl", sampler.substr(0, 10)), nullptr, 1, true, false, 10, 0},
        {"loop count without a loop", wav + RiffChunk("smpl", sampler), nullptr, 1, true, false, 36, 0},
        {"loop of 4 bytes", wav + RiffChunk("smpl", sampler + loop.substr(0, 4)), nullptr, 1, true, true, 36, 4},
        {"odd length: the pad byte is read as loop", wav + RiffChunk("smpl", sampler + "\x07"), nullptr, 1, true, true,
         36, 2},
        {"cut by the end of the file", wav + "smpl" + Le32(60) + sampler + loop.substr(0, 8), nullptr, 1, true, true,
         36, 8},
    };
    for (const Case& c : cases) {
        YMemoryStream stream(const_cast<char*>(c.bytes.data()), int64_t(c.bytes.size()));
        CustomChunks chunks;
        std::string message;
        // The exception is caught around Read alone, so that the chunks kept before a fault can be
        // checked afterwards.
        try {
            chunks.Read(stream);
        } catch (const YException& e) {
            message = e.message.ToUTF8StdString();
        }
        EXPECT_EQ(message, c.message == nullptr ? "" : std::string("Invalid file contents. ") + c.message) << c.name;
        EXPECT_EQ(chunks.chunks.count, c.chunks) << c.name;
        EXPECT_EQ(chunks.hasSampler, c.hasSampler) << c.name;
        EXPECT_EQ(chunks.hasLoop, c.hasLoop) << c.name;
        if (c.hasSampler) {
            // The expected record is the part that came from the file, filled up with zeros to the
            // full 36 bytes.
            std::string want = sampler.substr(0, size_t(c.samplerBytes));
            want.resize(36, '\0');
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunks.sampler), 36), want) << c.name;
        }
        if (c.hasLoop) {
            // The odd chunk's pad byte is 0 after the 0x07 that the chunk holds.
            std::string want = c.loopBytes == 2 ? std::string("\x07\0", 2) : loop.substr(0, size_t(c.loopBytes));
            want.resize(24, '\0');
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunks.loop), 24), want) << c.name;
        }
    }
}

TEST(AiffReader, RoundTripOfEveryForm)
{
    // A stored form and how its bytes are ordered. With littleEndian set, the reference data goes
    // into the file unswapped.
    struct Form {
        bool aifc;
        const char* compression;
        int bits;
        bool isFloat;
        bool littleEndian;
    };
    // Both spellings of the float types are listed because each of them has to be recognized. "raw
    // " counts as little-endian here only because single bytes have no order to swap.
    const Form forms[] = {
        {false, "NONE", 8, false, false},  {false, "NONE", 16, false, false}, {false, "NONE", 24, false, false},
        {false, "NONE", 32, false, false}, {true, "sowt", 16, false, true},   {true, "sowt", 24, false, true},
        {true, "raw ", 8, false, true},    {true, "fl32", 32, true, false},   {true, "FL32", 32, true, false},
        {true, "fl64", 64, true, false},   {true, "FL64", 64, true, false},
    };
    for (const Form& f : forms)
        for (int channels : {1, 2, 3, 8}) {
            // The little-endian reference data: for AIFF the stored bytes are big-endian and
            // 8-bit data signed (the reader flips the top bit), for "raw " already unsigned.
            const std::string data =
                SeededSampleBytes(f.bits, f.isFloat, channels * 211, uint32_t(f.bits * 3 + channels));
            std::string stored = f.littleEndian ? data : testsupport::SwapSampleBytes(data, f.bits);
            // Flipping the top bit turns unsigned samples into signed ones: the middle value 0x80
            // is stored as 0x00, and 0xFF as 0x7F. The reader has to flip it back to match the
            // reference.
            if (f.bits == 8 && std::strcmp(f.compression, "raw ") != 0)
                for (char& b : stored)
                    b = char(uint8_t(b) ^ 0x80);
            YSampleBuffer buffer;
            const LoadResult r = Load(buffer, AiffFile({f.aifc, f.compression, channels, f.bits, 44100.0}, stored),
                                      &YSampleBuffer::LoadAIFF);
            ASSERT_EQ(r.message, "") << f.compression << "/" << f.bits;
            EXPECT_EQ(buffer.sampleRate, 44100.0);
            // 32-bit integer data holding a NaN pattern stays integer; the seeded data has one.
            ExpectSamples(buffer, data, f.bits, f.isFloat, channels);
        }
}

TEST(AiffReader, EdgeCasesAndFaults)
{
    const std::string data16 = testsupport::SwapSampleBytes(SeededSampleBytes(16, false, 10, 2), 16);
    // An intact mono file of 10 frames; several fault cases below are made by cutting or
    // overwriting it.
    const std::string good = AiffFile({false, "NONE", 1, 16, 44100.0}, data16);
    // Small positive 32-bit values without a compression type are taken as float.
    std::string small;
    for (int i = 0; i < 4; ++i)
        small += std::string("\x00\x00\x01\x00", 4);
    YSampleBuffer floats;
    ASSERT_EQ(Load(floats, AiffFile({false, "NONE", 1, 32, 8000.0}, small), &YSampleBuffer::LoadAIFF).message, "");
    float expected;
    // The big-endian bytes 00 00 01 00 are the pattern 0x100. Copied into a float, it is a tiny
    // denormal and not the integer 256, so the check tells which of the two readings was used.
    const uint32_t bits = 0x100;
    std::memcpy(&expected, &bits, 4);
    EXPECT_EQ(floats.GetChannel(0)[0], expected);

    std::string nanRate = good;
    // Behind the 8 bytes of chunk id and length, COMM holds the channels (2 bytes), the frames (4)
    // and the bits (2). The 80-bit sample rate therefore starts at another 8 bytes.
    const size_t rateAt = good.find("COMM") + 8 + 8;
    // 0x7FFF sets all exponent bits of the extended number, which makes it infinite or NaN. The
    // file must still load, with a rate of 0.
    nanRate[rateAt] = '\x7F';
    nanRate[rateAt + 1] = '\xFF';
    YSampleBuffer rate;
    ASSERT_EQ(Load(rate, nanRate, &YSampleBuffer::LoadAIFF).message, "");
    EXPECT_EQ(rate.sampleRate, 0.0);

    // The sample chunk comes without a COMM chunk before it, so the reader has no format for the
    // samples. The eight zero bytes in front of the data are the offset and block size fields of
    // SSND.
    const std::string ssndFirst =
        "FORM" + std::string(4, '\0') + "AIFF" + RiffChunk("SSND", std::string(8, '\0') + data16, true);
    // A stereo frame of 16 bits needs 4 bytes and there are only 3. That is no fault: the load
    // succeeds with 2 channels and 0 frames.
    std::string shortData = AiffFile({false, "NONE", 2, 16, 8000.0}, std::string(3, '\0'));
    // The messages are given in full here because code 256 does not imply the usual prefix: a read
    // that runs out of bytes has that code with a message of its own.
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
        int code;
    };
    const Case cases[] = {
        {"not form", "FARM" + good.substr(4), "Invalid file contents. The stream is not an AIFF standard file.", 256},
        {"not aiff", good.substr(0, 8) + "WAVE" + good.substr(12),
         "Invalid file contents. The stream is not an AIFF standard file.", 256},
        {"ssnd first", ssndFirst, "Invalid file contents. Could not load AIFF samples.", 256},
        {"short header", good.substr(0, 6), "Could not read the required data from stream.", 256},
        {"no ssnd", good.substr(0, good.find("SSND")), "Could not read the required data from stream.", 256},
        {"12 bits", AiffFile({false, "NONE", 1, 12, 8000.0}, data16), "Invalid source bitrate.", 0},
    };
    for (const Case& c : cases) {
        YSampleBuffer buffer;
        const LoadResult r = Load(buffer, c.bytes, &YSampleBuffer::LoadAIFF);
        EXPECT_EQ(r.message, c.message) << c.name;
        EXPECT_EQ(r.code, c.code) << c.name;
        EXPECT_EQ(buffer.frames, 0) << c.name;
    }
    YSampleBuffer empty;
    ASSERT_EQ(Load(empty, shortData, &YSampleBuffer::LoadAIFF).message, "");
    EXPECT_EQ(empty.channels, 2);
    EXPECT_EQ(empty.frames, 0);
}

TEST(YafReader, ScaleAndFaults)
{
    // The samples are stored channel by channel, not interleaved. With 2 channels of 2 frames, the
    // first two values belong to channel 0 and the last two to channel 1.
    std::string samples = Le32(0x7FFFFFFF) + Le32(0x80000000u) + Le32(0) + Le32(1000);
    YSampleBuffer buffer;
    ASSERT_EQ(Load(buffer, testsupport::YafFile(22050, 2, 2, 0.5f, samples), &YSampleBuffer::LoadYAF).message, "");
    EXPECT_EQ(buffer.sampleRate, 22050.0);
    // Each integer is multiplied by scale / 2147483647. With a scale of 0.5 the largest value
    // gives exactly 0.5, and the smallest, one step further from zero, still rounds to -0.5 as a
    // float.
    EXPECT_EQ(buffer.GetChannel(0)[0], 0.5f);
    EXPECT_EQ(buffer.GetChannel(0)[1], -0.5f);
    EXPECT_EQ(buffer.GetChannel(1)[0], 0.0f);
    // The product is formed in double and rounded to float once, at the end. Calculating in float
    // throughout could miss the expected bits.
    EXPECT_EQ(buffer.GetChannel(1)[1], float(1000.0 * (0.5 / 2147483647.0)));
    ExpectGuards(buffer);
    // A negative scale is legal and inverts the signal, so full scale becomes -1.
    YSampleBuffer inverted;
    ASSERT_EQ(
        Load(inverted, testsupport::YafFile(8000, 1, 1, -1.0f, Le32(0x7FFFFFFF)), &YSampleBuffer::LoadYAF).message, "");
    EXPECT_EQ(inverted.GetChannel(0)[0], -1.0f);

    const std::string good = testsupport::YafFile(8000, 2, 2, 1.0f, samples);
    std::string badMagic = good;
    badMagic[0] = 'Z';
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // In "ends in channel 1" only the last 2 bytes are missing, yet the whole load fails. This
    // differs from WAV, where the whole frames in front of the cut are kept.
    const Case cases[] = {
        {"59 bytes", good.substr(0, 59), "No YAF header found."},
        {"magic", badMagic, "Invalid YAF header."},
        {"no channels", testsupport::YafFile(8000, 0, 2, 1.0f, samples), "Invalid YAF header."},
        {"no frames", testsupport::YafFile(8000, 1, 0, 1.0f, samples), "Invalid YAF header."},
        {"rate 0", testsupport::YafFile(0, 1, 1, 1.0f, samples), "Invalid YAF header."},
        {"ends in channel 1", good.substr(0, good.size() - 2), "Could not load samples."},
    };
    for (const Case& c : cases) {
        YSampleBuffer b;
        const LoadResult r = Load(b, c.bytes, &YSampleBuffer::LoadYAF);
        EXPECT_EQ(r.message, std::string("Invalid file contents. ") + c.message) << c.name;
        EXPECT_EQ(r.code, 256);
        EXPECT_EQ(b.frames, 0) << c.name;
    }
}

// Headers that promise far more than the stream holds fail with their own message before
// anything is allocated, under a sample limit that the promise would exceed.
TEST(HostileHeaders, FailBeforeAllocating)
{
    // A reader that held the promised size against this limit first would report the file as too
    // long, so the expected messages also fix the order of the checks.
    SampleLimit limit(4096);
    // 30 samples make 15 stereo frames or 60 bytes, which is all the audio that the damaged files
    // really hold.
    const std::string pcm = SeededSampleBytes(16, false, 30, 5);
    std::string hugeData = testsupport::WavFile({1, 2, 8000, 16}, pcm);
    // The length field follows the four letters of the id, so only the promise is changed and the
    // samples stay as they are.
    const size_t at = hugeData.find("data") + 4;
    hugeData.replace(at, 4, Le32(0x7FFFFFFF));
    std::string hugeSsnd = AiffFile({false, "NONE", 2, 16, 8000.0}, pcm);
    hugeSsnd.replace(hugeSsnd.find("SSND") + 4, 4, std::string("\x7F\xFF\xFF\xFF", 4));
    std::string hugeOffset = AiffFile({false, "NONE", 2, 16, 8000.0}, pcm);
    // The field 8 bytes after the start of SSND is the offset to the first sample, here far behind
    // the end of the stream.
    hugeOffset.replace(hugeOffset.find("SSND") + 8, 4, std::string("\x7F\xFF\xFF\x00", 4));
    // The false length covers the real data chunk that follows, so skipping "LIST" leads past the
    // end and no data chunk is found.
    std::string hugeChunk = testsupport::WavFile({1, 2, 8000, 16}, pcm, "LIST" + Le32(0x7FFFFFF0));
    struct Case {
        const char* name;
        std::string bytes;
        void (YSampleBuffer::*reader)(YStream&);
        const char* message;
    };
    // "yaf both" is there for the multiplication: 0x7FFFFFFF channels times 0x7FFFFFFF frames is
    // just under 2^62 and fits into 64 bits, but at 4 bytes a sample the product exceeds a signed
    // 64-bit integer.
    const Case cases[] = {
        {"yaf channels", testsupport::YafFile(8000, 0x7FFFFFFF, 1, 1.0f, pcm), &YSampleBuffer::LoadYAF,
         "Invalid file contents. Could not load samples."},
        {"yaf frames", testsupport::YafFile(8000, 1, 0x7FFFFFFF, 1.0f, pcm), &YSampleBuffer::LoadYAF,
         "Invalid file contents. Could not load samples."},
        {"yaf both", testsupport::YafFile(8000, 0x7FFFFFFF, 0x7FFFFFFF, 1.0f, pcm), &YSampleBuffer::LoadYAF,
         "Invalid file contents. Could not load samples."},
        {"aiff ssnd", hugeSsnd, &YSampleBuffer::LoadAIFF, "Invalid file contents. Could not load AIFF samples."},
        {"aiff offset", hugeOffset, &YSampleBuffer::LoadAIFF, "Invalid file contents. Could not load AIFF samples."},
        {"wav chunk", hugeChunk, &YSampleBuffer::LoadWAV, "Invalid file contents. No data chunk found."},
    };
    for (const Case& c : cases) {
        // Keeps the fixtures honest: a file this small cannot hold what its header promises.
        ASSERT_LE(c.bytes.size(), 200u) << c.name;
        YSampleBuffer b;
        EXPECT_EQ(Load(b, c.bytes, c.reader).message, c.message) << c.name;
        EXPECT_EQ(b.frames, 0) << c.name;
    }
    // The huge data length reads what the file holds.
    YSampleBuffer b;
    // The limit of 4096 still applies here. The load succeeds because the 30 samples present are
    // counted and not the length in the header; 60 bytes at 4 bytes a frame give 15 frames.
    ASSERT_EQ(Load(b, hugeData, &YSampleBuffer::LoadWAV).message, "");
    EXPECT_EQ(b.frames, 15);
}

// The limit counts the samples of all channels together: 2 channels of 100 frames are 200 samples.
// They load at a limit of 200 and fail at 199.
TEST(SampleLimitTest, EveryPcmFormatLoadsAtTheLimitAndFailsAboveIt)
{
    const std::string pcm = SeededSampleBytes(16, false, 2 * 100, 5);
    const std::string wav = WavFile({1, 2, 8000, 16}, pcm);
    const std::string aiff = AiffFile({false, "NONE", 2, 16, 8000.0}, testsupport::SwapSampleBytes(pcm, 16));
    std::string yafSamples;
    // YAF samples take 4 bytes each, so this format gets its own 200 values instead of the 16-bit
    // data.
    for (int i = 0; i < 200; ++i)
        yafSamples += Le32(uint32_t(i * 1000));
    const std::string yaf = testsupport::YafFile(8000, 2, 100, 1.0f, yafSamples);
    for (auto [bytes, reader] : {std::pair{wav, &YSampleBuffer::LoadWAV}, std::pair{aiff, &YSampleBuffer::LoadAIFF},
                                 std::pair{yaf, &YSampleBuffer::LoadYAF}}) {
        {
            SampleLimit limit(200);
            YSampleBuffer b;
            EXPECT_EQ(Load(b, bytes, reader).message, "");
            EXPECT_EQ(b.frames, 100);
        }
        // The inner scope has ended, so the old limit was restored before 199 is set.
        SampleLimit limit(199);
        YSampleBuffer b;
        const LoadResult r = Load(b, bytes, reader);
        // Exceeding the limit is not reported as broken contents: there is no prefix and the code
        // is 0.
        EXPECT_EQ(r.message, "The audio file is too long to load.");
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(b.frames, 0);
    }
}

TEST(LoadAudioFile, DispatchByExtensionAndFallback)
{
    testsupport::TempFolder dir;
    const std::string pcm = SeededSampleBytes(16, false, 40, 4);
    const std::string wav = WavFile({1, 1, 8000, 16}, pcm, {}, RiffChunk("PEAK", "pk"));
    const std::string aiff = AiffFile({false, "NONE", 1, 16, 8000.0}, testsupport::SwapSampleBytes(pcm, 16));
    const std::string yaf = testsupport::YafFile(8000, 1, 2, 1.0f, Le32(5) + Le32(6));
    const std::string emptyAiff = AiffFile({false, "NONE", 1, 16, 8000.0}, "");
    std::string rf64 = wav;
    rf64.replace(0, 4, "RF64");
    // The bytes are held by pointer, so the strings above must outlive the table.
    struct Case {
        const char* file;
        const std::string* bytes;
        const char* message;  // null: loads; "{path}" stands for the path
        int frames;
    };
    // Extensions are compared without case, and for AIFF only the first three letters count, so
    // "aifz" is accepted. A known extension is final: "f.wav" holds a good AIFF file and is still
    // refused. The empty-file check sits behind the tries, so the same empty AIFF file throws as
    // "h.bin" but loads with 0 frames as "i.aiff".
    const Case cases[] = {
        {"a.WAV", &wav, nullptr, 40},
        {"b.Aifc", &aiff, nullptr, 40},
        {"c.aifz", &aiff, nullptr, 40},
        {"d.bin", &wav, nullptr, 40},
        {"noextension", &aiff, nullptr, 40},
        {"e.dat", &yaf, nullptr, 2},
        {"f.wav", &aiff, "Invalid file contents. The stream is not a RIFF standard file.", 0},
        {"g.rf64", &pcm, "Unknown audio format {path}.", 0},
        // RF64 is not read: through the tries no reader takes it; as a WAV it is refused.
        {"j.rf64", &rf64, "Unknown audio format {path}.", 0},
        {"l.wav", &rf64, "Invalid file contents. The stream is not a RIFF standard file.", 0},
        {"h.bin", &emptyAiff, "Empty audio file.", 0},
        {"i.aiff", &emptyAiff, nullptr, 0},
    };
    for (const Case& c : cases) {
        const std::string path = dir.Write(c.file, *c.bytes);
        YSampleBuffer buffer;
        std::string message;
        try {
            buffer.LoadAudioFile(YString::FromLatin1(path.c_str()));
        } catch (const YException& e) {
            message = e.message.ToUTF8StdString();
        }
        if (c.message == nullptr) {
            EXPECT_EQ(message, "") << c.file;
            EXPECT_EQ(buffer.frames, c.frames) << c.file;
            continue;
        }
        std::string want = c.message;
        // The temporary folder is only known at run time, so the real path is put in place of the
        // 6 characters of the marker.
        if (const size_t at = want.find("{path}"); at != std::string::npos)
            want.replace(at, 6, path);
        EXPECT_EQ(message, want) << c.file;
    }
    // A WAV file reached through the tries keeps its custom chunks.
    YSampleBuffer kept;
    kept.LoadAudioFile(YString::FromLatin1(dir.Write("k.bin", wav).c_str()));
    ASSERT_NE(kept.customChunks, nullptr);
    // Only the "PEAK" chunk counts, since the format and data chunks are not kept.
    EXPECT_EQ(kept.customChunks->chunks.count, 1);
    // A missing file with an unknown extension ends in the unknown-format message.
    YSampleBuffer missing;
    // Each try fails on opening the file and its exception is swallowed, so the caller does not
    // learn that the file is missing.
    const std::string gone = dir / "missing.dat";
    try {
        missing.LoadAudioFile(YString::FromLatin1(gone.c_str()));
        // Reached only if the load did not throw, which would otherwise pass unnoticed.
        ADD_FAILURE();
    } catch (const YException& e) {
        EXPECT_EQ(e.message.ToUTF8StdString(), "Unknown audio format " + gone + ".");
    }
    // A damaged chunk list after the data still loads the samples and keeps what came before.
    const std::string damaged = WavFile({1, 1, 8000, 16}, pcm, {}, RiffChunk("LIST", "ab") + "zz" + Le32(0x80000000u));
    // The length 0x80000000 is negative as a signed number, so the chunk walk throws after "LIST"
    // was stored. LoadWAVFile attaches the chunk object before it reads and drops that exception,
    // which is why the one chunk survives.
    YSampleBuffer d;
    d.LoadAudioFile(YString::FromLatin1(dir.Write("damaged.wav", damaged).c_str()));
    EXPECT_EQ(d.frames, 40);
    ASSERT_NE(d.customChunks, nullptr);
    EXPECT_EQ(d.customChunks->chunks.count, 1);
}

}  // namespace
