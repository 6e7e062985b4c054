// The readers against libsndfile's files (WAV, AIFF, FLAC, MP3), SaveFLAC read back through
// libsndfile and LoadFLAC, and LoadMP3 against libmpg123.

#include <gtest/gtest.h>
#include <mpg123.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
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

// Runs the action and gives back the text of the YException it throws, or an empty string when
// none is thrown, so that tests compare with "" to say "must load". Other exception types are not
// caught here and reach gtest as a failure of the running test.
std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const YException& e) {
        return e.message.ToUTF8StdString();
    }
    return "";
}

YString PathText(const std::string& path)
{
    return YString::FromLatin1(path.c_str());
}

// Sets the sample limit for the life of one object. The limit is shared by everything the test
// program loads, so it has to go back even when a failed ASSERT returns from the middle of a test;
// the destructor does that.
class SampleLimit {
public:
    // The old limit is read in the initializer list, before the body overwrites it.
    explicit SampleLimit(int64_t limit) : m_old(GetAudioSampleLimit()) { SetAudioSampleLimit(limit); }
    ~SampleLimit() { SetAudioSampleLimit(m_old); }

private:
    int64_t m_old;
};

// Interleaved integers for sf_write_int: exact at the file's depth (multiples of 2^24 for
// 8-bit files, 2^16 otherwise), extremes first.
std::vector<int> SeededInts(int count, bool eightBit, uint32_t seed)
{
    std::vector<int> v(static_cast<size_t>(count));
    // A generator modulo 2^32: unsigned arithmetic wraps by definition, so a seed gives the same
    // samples on every run.
    uint32_t s = seed * 747796405u + 1;
    for (int i = 0; i < count; ++i) {
        s = s * 1664525u + 1013904223u;
        // The samples come from the top bits of s, because the low bits of such a generator repeat
        // after very short periods.
        const int32_t r = eightBit ? int32_t(int8_t(s >> 24)) : int32_t(int16_t(s >> 16));
        const int32_t extremes[] = {eightBit ? 127 : 32767, eightBit ? -128 : -32768, 0, -1};
        // The value is shifted as unsigned, which keeps the left shift of a negative number
        // defined. With 8 bits 127 becomes 127 * 2^24 = 2130706432; with 16 bits -1 becomes
        // 0xFFFF0000, which is -65536. The low bits stay zero, so the file's depth loses nothing.
        v[size_t(i)] = int(uint32_t(i < 4 ? extremes[i] : r) << (eightBit ? 24 : 16));
    }
    return v;
}

bool WriteSndfile(const std::string& path, int format, int channels, int rate, const std::vector<int>& samples)
{
    // False means that the file could not be opened or that fewer frames were accepted than given.
    // The sample count has to be a multiple of the channel count, since the division below drops a
    // remainder.
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    // Integers written into float files are scaled to ±1.
    sf_command(file, SFC_SET_SCALE_INT_FLOAT_WRITE, nullptr, SF_TRUE);
    const sf_count_t frames = sf_count_t(samples.size()) / channels;
    const bool ok = sf_writef_int(file, samples.data(), frames) == frames;
    // The file is complete only after the close, which writes out what is still buffered, so
    // callers may read the path once this has returned.
    sf_close(file);
    return ok;
}

// What our reader gives for an integer v written by sf_write_int into the subtype.
float ExpectedFromSndfile(int v, int subtype, bool flac)
{
    // Each case first undoes the shift of SeededInts to get the stored integer and then applies
    // the scale expected of the reader. FLAC cases use v itself, because the FLAC reader widens
    // samples to 32 bits before it divides by 2147483647.
    switch (subtype) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8:
        if (flac)
            return float(double(v) / 2147483647.0);
        // v >> 24 is the signed sample, + 128 makes it the unsigned byte and - 127 is the centre
        // that is taken off. So 127 gives 128/127, slightly above 1, -128 gives -1 and 0 gives
        // 1/127 rather than silence.
        return float((v >> 24) + 128 - 127) * (1.0f / 127.0f);
    case SF_FORMAT_PCM_16:
        if (flac)
            return float(double(v) / 2147483647.0);
        // The largest stored value maps to 1.0 and the smallest one slightly below -1: -32768 /
        // 32767 is about -1.00003.
        return float(v >> 16) * (1.0f / 32767.0f);
    case SF_FORMAT_PCM_24:
        if (flac)
            return float(double(v) / 2147483647.0);
        return float(v >> 8) * (1.0f / 8388607.0f);
    case SF_FORMAT_PCM_32: return float(double(v) / 2147483647.0);
    // Float and double files hold v / 2^31, as written with the integer scaling switched on in
    // WriteSndfile. For v = 32767 * 65536 that is 32767 / 32768.
    default: return float(double(v) / 2147483648.0);
    }
}

// Crosses each container with its sample types and three channel counts, and expects exact
// equality of the floats, not a tolerance.
TEST(SndfileFiles, ReadByLoadAudioFile)
{
    testsupport::TempFolder dir;
    struct Container {
        int major;
        const char* extension;
        std::vector<int> subtypes;
    };
    const Container containers[] = {
        {SF_FORMAT_WAV,
         "wav",
         {SF_FORMAT_PCM_U8, SF_FORMAT_PCM_16, SF_FORMAT_PCM_24, SF_FORMAT_PCM_32, SF_FORMAT_FLOAT, SF_FORMAT_DOUBLE}},
        {SF_FORMAT_WAVEX,
         "wav",
         {SF_FORMAT_PCM_U8, SF_FORMAT_PCM_16, SF_FORMAT_PCM_24, SF_FORMAT_PCM_32, SF_FORMAT_FLOAT, SF_FORMAT_DOUBLE}},
        {SF_FORMAT_AIFF,
         "aiff",
         {SF_FORMAT_PCM_S8, SF_FORMAT_PCM_16, SF_FORMAT_PCM_24, SF_FORMAT_PCM_32, SF_FORMAT_FLOAT, SF_FORMAT_DOUBLE}},
        {SF_FORMAT_FLAC, "flac", {SF_FORMAT_PCM_S8, SF_FORMAT_PCM_16, SF_FORMAT_PCM_24}},
    };
    // The lowest rate is 11025 because the FLAC reader refuses rates below 11000; the refusal
    // itself is checked after the loops.
    const int rates[] = {11025, 44100, 96000, 192000};
    int fileIndex = 0;
    for (const Container& container : containers)
        for (int subtype : container.subtypes)
            for (int channels : {1, 2, 6}) {
                // The rate and the seed use fileIndex before the path expression below increments
                // it, so rates rotate from file to file and each file has its own samples.
                const int rate = rates[fileIndex % 4];
                const bool eightBit = subtype == SF_FORMAT_PCM_U8 || subtype == SF_FORMAT_PCM_S8;
                // 257 frames is an odd number on purpose worth keeping: 8-bit mono then fills an
                // odd number of bytes, which is what brings in the pad byte handled below.
                const std::vector<int> samples = SeededInts(channels * 257, eightBit, uint32_t(fileIndex));
                const std::string path = dir / ("f" + std::to_string(fileIndex++) + "." + container.extension);
                ASSERT_TRUE(WriteSndfile(path, container.major | subtype, channels, rate, samples)) << path;
                YSampleBuffer buffer;
                ASSERT_EQ(MessageOf([&] { buffer.LoadAudioFile(PathText(path)); }), "") << path;
                ASSERT_EQ(buffer.channels, channels) << path;
                // libsndfile counts the pad byte of an odd sound chunk in its size; the reader
                // takes the size as it stands, so 8-bit mono AIFF gains the pad as a last sample.
                const bool padded = container.major == SF_FORMAT_AIFF && eightBit && channels == 1;
                ASSERT_EQ(buffer.frames, padded ? 258 : 257) << path;
                if (padded) {
                    // The pad is a zero byte. Read as a signed 8-bit sample it becomes (0 + 128 -
                    // 127) / 127, the same 1/127 as any other zero in these files.
                    EXPECT_EQ(buffer.GetChannel(0)[257], 1.0f / 127.0f);
                }
                EXPECT_EQ(buffer.sampleRate, double(rate)) << path;
                const bool flac = container.major == SF_FORMAT_FLAC;
                // Just the 257 written frames are compared, since the padded case has been checked
                // on its own above.
                for (int f = 0; f < 257; ++f)
                    for (int c = 0; c < channels; ++c)
                        ASSERT_EQ(buffer.GetChannel(c)[f],
                                  ExpectedFromSndfile(samples[size_t(f * channels + c)], subtype, flac))
                            << path << " frame " << f << " channel " << c;
                // libsndfile adds a PEAK chunk to float WAV files, which gives a chunk that the
                // reader has to keep. Each kept buffer starts with its four-byte id, so comparing
                // the first four bytes finds it.
                if (container.major == SF_FORMAT_WAV && subtype == SF_FORMAT_FLOAT) {
                    ASSERT_NE(buffer.customChunks, nullptr);
                    bool peak = false;
                    for (int32_t i = 0; i < buffer.customChunks->chunks.count; ++i)
                        peak = peak || std::memcmp(buffer.customChunks->chunks.data[i]->GetData(), "PEAK", 4) == 0;
                    EXPECT_TRUE(peak) << path;
                }
            }
    // libsndfile writes 8000 Hz without complaint, so the failure comes from the range check of
    // our reader.
    const std::string low = dir / "low.flac";
    ASSERT_TRUE(WriteSndfile(low, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 8000, SeededInts(100, false, 1)));
    YSampleBuffer refused;
    EXPECT_EQ(MessageOf([&] { refused.LoadAudioFile(PathText(low)); }), "Could not load FLAC file.");
}

// Encodes into memory and returns a copy of the bytes, because the stream and its memory end with
// this function. A YException from the writer passes through to the caller, where MessageOf picks
// it up.
std::string Save(const YSampleBuffer& buffer)
{
    YMemoryStream stream;
    buffer.SaveFLAC(stream);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetLength()));
}

// The 24-bit value the writer is expected to store: scaled by 8388605, limited to the 24-bit range
// and cut toward zero. So 1.0 gives 8388605, while -2.0 gives -16777210 and is limited to
// -8388608.
int32_t To24(float s)
{
    double v = double(s) * 8388605.0;
    // NaN has to be caught first: fmin and fmax return their other operand for a NaN, so it would
    // come out as 8388607 instead of 0.
    if (std::isnan(v))
        return 0;
    return int32_t(std::fmax(-8388608.0, std::fmin(8388607.0, v)));
}

// The 16-bit counterpart of To24. The product is taken in float, not double, and has to stay so,
// because the test compares exact integers and the two precisions can fall on different sides of a
// whole number.
int32_t To16(float s)
{
    float v = s * 32765.0f;
    if (std::isnan(v))
        return 0;
    return int32_t(std::fmax(-32768.0f, std::fmin(32767.0f, v)));
}

// Checks the writer against two decoders: libsndfile shows the integers in the file, LoadFLAC
// shows the floats that come back. Both are compared with To24 or To16 of the source sample.
TEST(FlacWriter, OutputReadsExactlyThroughSndfileAndLoadFlac)
{
    testsupport::TempFolder dir;
    for (int bits : {8, 16, 24, 32})
        for (int channels : {1, 2, 3, 8}) {
            YSampleBuffer buffer;
            buffer.bitsPerSample = bits;
            buffer.sampleRate = 44100.0;
            const int frames = 1500;
            buffer.SetSize(channels, frames);
            // The amplitude of 1.2 drives the sine past full scale, so the limiting is exercised
            // in ordinary samples too. Each channel has its own frequency, which would show up
            // swapped channels.
            for (int c = 0; c < channels; ++c)
                for (int f = 0; f < frames; ++f)
                    buffer.GetChannel(c)[f] = float(std::sin(0.01 * f * (c + 1)) * 1.2);
            buffer.GetChannel(0)[0] = 1.0f;
            buffer.GetChannel(0)[1] = -2.0f;
            // Scaled by 8388605 this is about 0.42 and the next one is -0.7. Cutting toward zero
            // gives 0 for both, while rounding would turn the second into -1.
            buffer.GetChannel(0)[2] = 0.00000005f;
            buffer.GetChannel(0)[3] = -0.7f / 8388605.0f;
            const std::string bytes = Save(buffer);
            const std::string path =
                dir.Write("s" + std::to_string(bits) + "_" + std::to_string(channels) + ".flac", bytes);
            // Buffers of 24 and 32 bits are written as 24-bit FLAC, those of 8 and 16 bits as
            // 16-bit FLAC.
            const bool wide = bits >= 24;
            SF_INFO info{};
            SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
            ASSERT_NE(file, nullptr);
            ASSERT_EQ(info.channels, channels);
            ASSERT_EQ(info.frames, frames);
            std::vector<int> ints(size_t(frames * channels));
            ASSERT_EQ(sf_readf_int(file, ints.data(), frames), frames);
            sf_close(file);
            YSampleBuffer back;
            // The stream reads straight from the string's memory, so bytes has to stay alive and
            // unchanged until the load is done. The cast is there because the constructor takes a
            // non-const pointer.
            YMemoryStream stream(const_cast<char*>(bytes.data()), int64_t(bytes.size()));
            // 2147483647 is the largest int32, so the frame limit plays no part here.
            back.LoadFLAC(stream, 2147483647);
            ASSERT_EQ(back.frames, frames);
            EXPECT_EQ(back.bitsPerSample, wide ? 24 : 16);
            for (int f = 0; f < frames; ++f)
                for (int c = 0; c < channels; ++c) {
                    const float s = buffer.GetChannel(c)[f];
                    const int32_t stored = wide ? To24(s) : To16(s);
                    // libsndfile returns integers aligned to the top of 32 bits, so the stored
                    // value is multiplied by 2^8 or 2^16. The lowest one, -8388608 * 256, is
                    // exactly -2147483648 and still fits.
                    const int32_t scaled = stored * (wide ? 256 : 65536);
                    ASSERT_EQ(ints[size_t(f * channels + c)], scaled) << bits << " " << channels << " " << f;
                    ASSERT_EQ(back.GetChannel(c)[f], float(double(scaled) / 2147483647.0));
                }
            // 1.0, the limited −2.0, and the two values below one step.
            EXPECT_EQ(ints[0], wide ? 8388605 * 256 : 32765 * 65536);
            // The samples are interleaved, so index channels is frame 1 of channel 0, and 2 *
            // channels and 3 * channels are the same channel in frames 2 and 3.
            EXPECT_EQ(ints[size_t(channels)], wide ? -8388608 * 256 : -32768 * 65536);
            EXPECT_EQ(ints[size_t(2 * channels)], 0);
            EXPECT_EQ(ints[size_t(3 * channels)], 0);
        }
}

// Covers what the encoder refuses, how fractional rates are stored and how special float values
// are written.
TEST(FlacWriter, EdgeTable)
{
    YSampleBuffer none;
    none.SetSize(0, 10);
    // FLAC holds 1 to 8 channels, so 0 and 9 are the nearest counts on either side that must fail.
    // The message is fixed text with the name of the encoder's status appended directly.
    EXPECT_EQ(MessageOf([&] { Save(none); }),
              "Error initializing FLAC encoder.FLAC__STREAM_ENCODER_INIT_STATUS_INVALID_NUMBER_OF_CHANNELS");
    YSampleBuffer nine;
    nine.SetSize(9, 10);
    EXPECT_EQ(MessageOf([&] { Save(nine); }),
              "Error initializing FLAC encoder.FLAC__STREAM_ENCODER_INIT_STATUS_INVALID_NUMBER_OF_CHANNELS");
    // A rate far too large for the format and one that is not a number must both end as a refused
    // rate, not as some converted integer.
    for (double rate : {1e12, std::nan("")}) {
        YSampleBuffer b;
        b.SetSize(1, 10);
        b.sampleRate = rate;
        EXPECT_EQ(MessageOf([&] { Save(b); }),
                  "Error initializing FLAC encoder.FLAC__STREAM_ENCODER_INIT_STATUS_INVALID_SAMPLE_RATE");
    }
    // The stored rate is a whole number, and halves go to the even neighbour: 44100.5 becomes
    // 44100 but 44101.5 becomes 44102. A single pair could not tell this from always rounding down
    // or up.
    for (auto [rate, written] : {std::pair{44100.5, 44100.0}, std::pair{44101.5, 44102.0}}) {
        YSampleBuffer b;
        b.Configure(1, rate, 20, true);
        const std::string bytes = Save(b);
        YMemoryStream stream(const_cast<char*>(bytes.data()), int64_t(bytes.size()));
        YSampleBuffer back;
        back.LoadFLAC(stream, 2147483647);
        EXPECT_EQ(back.sampleRate, written);
    }
    // NaN and infinities are limited before the conversion.
    YSampleBuffer special;
    special.SetSize(1, 5);
    const float values[] = {std::nanf(""), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 1.0f, -1.0f};
    std::memcpy(special.GetChannel(0), values, sizeof(values));
    // Selects the 24-bit path; the expected integers below are in that scale.
    special.bitsPerSample = 24;
    const std::string bytes = Save(special);
    YMemoryStream stream(const_cast<char*>(bytes.data()), int64_t(bytes.size()));
    YSampleBuffer back;
    back.LoadFLAC(stream, 2147483647);
    // NaN gives 0, the infinities give the ends of the 24-bit range, and ±1 gives ±8388605, a
    // little inside them. Infinity therefore reads back slightly louder than 1.0.
    const int32_t want[] = {0, 8388607, -8388608, 8388605, -8388605};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(back.GetChannel(0)[i], float(double(want[i] * 256) / 2147483647.0)) << i;
}

TEST(FlacReader, LimitsAndSplicedChannels)
{
    // A short FLAC of silence that decodes to far more samples than the lowered limit.
    YSampleBuffer silence;
    // 1 << 21 is 2097152 mono frames, twice the limit of 1 << 20 set below.
    silence.Configure(1, 48000.0, 1 << 21, true);
    silence.bitsPerSample = 16;
    const std::string bytes = Save(silence);
    // Shows that the size of the file says little about its decoded length, so the limit has to be
    // applied to decoded samples.
    EXPECT_LT(bytes.size(), 50000u);
    {
        // Lives in its own block, so the old limit is back before the next case loads the same
        // bytes.
        SampleLimit limit(1 << 20);
        YMemoryStream stream(const_cast<char*>(bytes.data()), int64_t(bytes.size()));
        YSampleBuffer b;
        EXPECT_EQ(MessageOf([&] { b.LoadFLAC(stream, 2147483647); }), "The audio file is too long to load.");
        // The loader throws before it touches the buffer, so a failed load leaves it empty.
        EXPECT_EQ(b.frames, 0);
    }
    {
        // The frame limit ends decoding with the reader's failure.
        YMemoryStream stream(const_cast<char*>(bytes.data()), int64_t(bytes.size()));
        YSampleBuffer b;
        // The write callback aborts once a channel holds 4096 frames. That is no stored exception,
        // so the general message appears and not the one about length.
        EXPECT_EQ(MessageOf([&] { b.LoadFLAC(stream, 4096); }), "Could not load FLAC file.");
    }
    // At the limit the same kind of file loads, one sample above it fails.
    YSampleBuffer small;
    small.Configure(2, 48000.0, 1000, true);
    const std::string smallBytes = Save(small);
    // The limit counts samples over all channels: 2 channels of 1000 frames are 2000 samples,
    // which pass a limit of 2000 and fail one of 1999.
    for (auto [limit, ok] : {std::pair{2000, true}, std::pair{1999, false}}) {
        SampleLimit l(limit);
        YMemoryStream stream(const_cast<char*>(smallBytes.data()), int64_t(smallBytes.size()));
        YSampleBuffer b;
        EXPECT_EQ(MessageOf([&] { b.LoadFLAC(stream, 2147483647); }), ok ? "" : "The audio file is too long to load.");
    }
    // Stereo stream info in front of mono frames: loads or fails cleanly.
    YSampleBuffer mono;
    mono.Configure(1, 48000.0, 5000, false);
    for (int i = 0; i < 5000; ++i)
        mono.GetChannel(0)[i] = float(std::sin(i * 0.05));
    const std::string monoBytes = Save(mono);
    // The first 42 bytes of a FLAC stream are the 4-byte marker, a 4-byte block header and the 34
    // bytes of stream info. Swapping them leaves a header that promises two channels before frames
    // that carry one.
    const std::string spliced = smallBytes.substr(0, 42) + monoBytes.substr(42);
    YMemoryStream stream(const_cast<char*>(spliced.data()), int64_t(spliced.size()));
    YSampleBuffer b;
    const std::string message = MessageOf([&] { b.LoadFLAC(stream, 2147483647); });
    if (message.empty()) {
        // The channel count comes from the stream info, not from the frames, so a load that
        // succeeds has to report 2.
        EXPECT_EQ(b.channels, 2);
    } else {
        EXPECT_EQ(message, "Could not load FLAC file.");
    }
}

// ---------------------------------------------------------------------------------------
// MP3
// ---------------------------------------------------------------------------------------

std::vector<float> Signal(int rate, int channels, double seconds, double amplitude, uint32_t seed)
{
    // The product is cut to a whole number of frames: 32000 Hz for 0.08 seconds gives 2560.
    const int frames = int(rate * seconds);
    std::vector<float> out(size_t(frames * channels));
    uint32_t s = seed;
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
            s = s * 1664525u + 1013904223u;
            // s >> 8 leaves 24 bits, so the quotient lies in [0, 1) and the noise in [-0.1, 0.1).
            // With the tone at ±0.8 the sum stays within ±0.9; an amplitude of 0.5 thus peaks
            // below 0.45, well away from clipping.
            const double noise = (double(s >> 8) / 16777216.0 - 0.5) * 0.2;
            // Channel 0 carries 440 Hz and channel 1 carries 660 Hz, so a mix-up of the two shows
            // in the comparison.
            const double tone = std::sin(2 * M_PI * (440.0 + 220.0 * c) * f / rate) * 0.8;
            out[size_t(f * channels + c)] = float(amplitude * (tone + noise));
        }
    return out;
}

// Encodes interleaved floats as MPEG layer III through libsndfile. As in WriteSndfile, the file
// may be read only after this returns, because closing it completes the encoding.
bool WriteMp3(const std::string& path, int rate, int channels, const std::vector<float>& samples)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    const sf_count_t frames = sf_count_t(samples.size()) / channels;
    const bool ok = sf_writef_float(file, samples.data(), frames) == frames;
    sf_close(file);
    return ok;
}

// Rate and channels stay 0 when the file could not be opened, which the caller's check of the
// channel count turns into a test failure.
struct Decoded {
    long rate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved
};

// The reference decoder, set up to return each decoded frame untouched so that its output can be
// compared with LoadMP3 sample by sample.
Decoded DecodeWithMpg123(const std::string& path)
{
    Decoded out;
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    if (h == nullptr)
        return out;
    // Without this libmpg123 would trim the encoder's delay and padding, and the two outputs would
    // differ in length and start.
    mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    // Makes the info frame at the start decode like any other frame instead of being taken as
    // metadata.
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_IGNORE_INFOFRAME, 0);
    // Clears the accepted formats and then allows 32-bit float at the three rates the test uses,
    // so the output type is known when the bytes are read as floats.
    mpg123_format_none(h);
    for (long rate : {32000L, 44100L, 48000L})
        mpg123_format(h, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open(h, path.c_str()) == MPG123_OK) {
        int encoding = 0;
        mpg123_getformat(h, &out.rate, &out.channels, &encoding);
        std::vector<unsigned char> block(65536);
        size_t done = 0;
        int r;
        // The last call can report MPG123_DONE and still deliver data, so that block is appended
        // before the loop ends. A new format is no error either and the reading goes on.
        while ((r = mpg123_read(h, block.data(), block.size(), &done)) == MPG123_OK || r == MPG123_NEW_FORMAT ||
               (r == MPG123_DONE && done > 0)) {
            const float* f = reinterpret_cast<const float*>(block.data());
            // done counts bytes, so it is divided by the size of a float; a block with no data
            // appends nothing.
            out.samples.insert(out.samples.end(), f, f + done / sizeof(float));
            if (r == MPG123_DONE)
                break;
        }
        mpg123_close(h);
    }
    mpg123_delete(h);
    return out;
}

class Mp3Test : public ::testing::Test {
protected:
    // Initialises libmpg123 once, before any test of the suite creates a handle.
    static void SetUpTestSuite() { mpg123_init(); }
    // gtest builds a fixture object for each test, so each one works in a folder of its own.
    testsupport::TempFolder dir;
};

// Compares whole files of three seconds for each MPEG-1 rate in mono and stereo.
TEST_F(Mp3Test, MatchesLibmpg123)
{
    for (int rate : {32000, 44100, 48000})
        for (int channels : {1, 2}) {
            const std::string path = dir / ("t" + std::to_string(rate) + "_" + std::to_string(channels) + ".mp3");
            ASSERT_TRUE(WriteMp3(path, rate, channels, Signal(rate, channels, 3.0, 0.5, uint32_t(rate + channels))));
            YSampleBuffer buffer;
            ASSERT_EQ(MessageOf([&] { buffer.LoadAudioFile(PathText(path)); }), "");
            const Decoded reference = DecodeWithMpg123(path);
            ASSERT_EQ(reference.channels, channels);
            EXPECT_EQ(buffer.sampleRate, double(reference.rate));
            ASSERT_EQ(buffer.channels, channels);
            const int referenceFrames = int(reference.samples.size()) / channels;
            // Both decode every frame, the info frame and the last one included: the same count,
            // no lead to align.
            ASSERT_EQ(buffer.frames, referenceFrames) << path;
            // Two decoders need not round alike, so the outputs are compared with bounds: the
            // largest single difference may reach 2^-13, about 0.00012, and the root mean square
            // 2^-15, about 0.00003. The second catches a small error spread over the whole file
            // that the first would let pass.
            double worst = 0;
            double squares = 0;
            for (int f = 0; f < buffer.frames; ++f)
                for (int c = 0; c < channels; ++c) {
                    const double d = double(buffer.GetChannel(c)[f]) - reference.samples[size_t(f * channels + c)];
                    worst = std::fmax(worst, std::fabs(d));
                    squares += d * d;
                }
            EXPECT_LE(worst, std::ldexp(1.0, -13)) << path;
            EXPECT_LE(std::sqrt(squares / (double(buffer.frames) * channels)), std::ldexp(1.0, -15)) << path;
        }
}

std::string Mp3Bytes(const std::string& path)
{
    return testsupport::ReadFileBytes(path);
}

// Loads from memory through LoadMP3 itself, without choosing a reader by file name. The stream
// ends with the call, the bytes belong to the caller, and the returned pointer is the buffer
// passed in.
YSampleBuffer* LoadBytes(YSampleBuffer& buffer, const std::string& bytes)
{
    YMemoryStream stream(const_cast<char*>(bytes.data()), int64_t(bytes.size()));
    buffer.LoadMP3(stream);
    return &buffer;
}

// whole, the undamaged mono file, is the reference for most cases below, including the sample
// limits at the end.
TEST_F(Mp3Test, DamageClampChannelChangesAndEmptyInput)
{
    const std::string monoPath = dir / "mono.mp3";
    const std::string stereoPath = dir / "stereo.mp3";
    ASSERT_TRUE(WriteMp3(monoPath, 44100, 1, Signal(44100, 1, 1.0, 0.5, 3)));
    ASSERT_TRUE(WriteMp3(stereoPath, 44100, 2, Signal(44100, 2, 1.0, 0.5, 4)));
    const std::string mono = Mp3Bytes(monoPath);
    const std::string stereo = Mp3Bytes(stereoPath);
    YSampleBuffer whole;
    LoadBytes(whole, mono);

    // A damaged middle frame: the frames before it decode as before, the end as before.
    std::string damaged = mono;
    // Overwrites 300 bytes from the middle on without changing the length of the file, so
    // everything after them stays at its place.
    for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 300; ++i)
        damaged[i] = char(i * 37);
    YSampleBuffer broken;
    LoadBytes(broken, damaged);
    ASSERT_GT(broken.frames, whole.frames / 2);
    // A third of the way in lies well before the damage at the half, so these samples have to
    // match bit for bit.
    const int lead = whole.frames / 3;
    EXPECT_EQ(std::memcmp(broken.GetChannel(0), whole.GetChannel(0), sizeof(float) * size_t(lead)), 0);
    const int tail = 4000;
    // The damaged file may decode to a different number of frames, so the tails are lined up from
    // the end, not from the start.
    EXPECT_EQ(std::memcmp(broken.GetChannel(0) + broken.frames - tail, whole.GetChannel(0) + whole.frames - tail,
                          sizeof(float) * tail),
              0);

    // Mono then stereo, stereo then mono: both channels as long, the mono part as alone.
    YSampleBuffer stereoAlone;
    LoadBytes(stereoAlone, stereo);
    for (const std::string& joined : {mono + stereo, stereo + mono}) {
        YSampleBuffer b;
        LoadBytes(b, joined);
        // No frames are lost or added at the seam between the two files.
        EXPECT_EQ(b.frames, whole.frames + stereoAlone.frames);
        const bool monoFirst = joined.compare(0, mono.size(), mono) == 0;
        // A change from mono to stereo widens the result to two channels, while a change from
        // stereo to mono leaves one. The frames of both parts are counted in either case.
        EXPECT_EQ(b.channels, monoFirst ? 2 : 1);
        const float* part = monoFirst ? b.GetChannel(0) : b.GetChannel(0) + stereoAlone.frames;
        // The first frames of the second file may lean on the first's bit reservoir: compare
        // the mono part away from the seam.
        const int n = whole.frames - 4608;
        // 4608 samples are four frames of 1152. With mono first they are left off its end, with
        // mono second off its start, so n is the same and the side next to the seam is not
        // compared.
        EXPECT_EQ(std::memcmp(monoFirst ? part : part + 4608,
                              monoFirst ? whole.GetChannel(0) : whole.GetChannel(0) + 4608, sizeof(float) * size_t(n)),
                  0);
        if (monoFirst) {
            // The mono part has to be present in the second channel as well, as a copy of the
            // first.
            EXPECT_EQ(std::memcmp(b.GetChannel(1), b.GetChannel(0), sizeof(float) * size_t(n)), 0);
        }
    }

    // A full-scale square wave overshoots: decoded values stop at exactly ±1.
    std::vector<float> square(44100);
    // The sign changes each 50 samples, which makes a square wave of 441 Hz at 44100 Hz.
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = (i / 50) % 2 == 0 ? 1.0f : -1.0f;
    const std::string loud = dir / "loud.mp3";
    ASSERT_TRUE(WriteMp3(loud, 44100, 1, square));
    YSampleBuffer clamped;
    clamped.LoadMP3File(PathText(loud));
    float top = 0;
    float bottom = 0;
    for (int i = 0; i < clamped.frames; ++i) {
        top = std::fmax(top, clamped.GetChannel(0)[i]);
        bottom = std::fmin(bottom, clamped.GetChannel(0)[i]);
    }
    // Exact equality shows two things at once: the decoded peaks do reach full scale, and none
    // goes beyond it.
    EXPECT_EQ(top, 1.0f);
    EXPECT_EQ(bottom, -1.0f);

    YSampleBuffer empty;
    EXPECT_EQ(MessageOf([&] { LoadBytes(empty, ""); }), "Empty or incompatible mp3 file.");
    // An MP3 frame header starts with a byte of all ones, which a run of 'x' never contains, so no
    // frame can be found.
    EXPECT_EQ(MessageOf([&] { LoadBytes(empty, std::string(5000, 'x')); }), "Empty or incompatible mp3 file.");
    const std::string device = dir / "x.mp3";
    // The link gives an endless source of zeros a name ending in .mp3. The load has to come to an
    // end with the usual message instead of reading on forever.
    ASSERT_EQ(symlink("/dev/zero", device.c_str()), 0);
    EXPECT_EQ(MessageOf([&] { empty.LoadAudioFile(PathText(device)); }), "Empty or incompatible mp3 file.");
    {
        // For mono the number of samples equals the number of frames, so one less than the whole
        // file is the smallest limit that must fail.
        SampleLimit limit(whole.frames - 1);
        YSampleBuffer b;
        EXPECT_EQ(MessageOf([&] { LoadBytes(b, mono); }), "The audio file is too long to load.");
        EXPECT_EQ(b.frames, 0);
    }
    // This limit holds until the end of the test; a file of exactly that many samples must load.
    SampleLimit limit(whole.frames);
    YSampleBuffer b;
    EXPECT_EQ(MessageOf([&] { LoadBytes(b, mono); }), "");
}

}  // namespace

namespace {

// Writes the seeds of fuzz_audio_load (each at most 4 KB, its first byte the reader pick) into
// $QUARRIO_WRITE_FUZZ_SEEDS/fuzz_audio_load/ when that variable is set.
TEST(FuzzSeeds, AudioLoadSeedsWhenAsked)
{
    // Without the variable the test is skipped, so an ordinary run writes no seeds.
    const char* root = std::getenv("QUARRIO_WRITE_FUZZ_SEEDS");
    if (root == nullptr)
        GTEST_SKIP() << "QUARRIO_WRITE_FUZZ_SEEDS is not set";
    const std::string folder = std::string(root) + "/fuzz_audio_load";
    // With -p an existing folder is no error, so the seeds can be written again over earlier ones.
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    using namespace testsupport;
    const std::string pcm16 = SeededSampleBytes(16, false, 2 * 60, 1);
    const std::string wav = WavFile({1, 2, 44100, 16}, pcm16, RiffChunk("LIST", "INFOabc"));
    // AIFF stores samples with the high byte first, so the bytes made for the WAV file are
    // swapped. The "sowt" seed below is little-endian and is passed as it is.
    const std::string aiff = AiffFile({false, "NONE", 2, 16, 44100.0}, SwapSampleBytes(pcm16, 16));
    std::string smpl;
    // Fifteen 32-bit words are 60 bytes, which is the 36 of the sampler header plus the 24 of one
    // loop in CustomChunks. Word 7 is the number of loops, so it is 1 to match the single loop
    // that follows; the other words are just their index.
    for (int i = 0; i < 15; ++i)
        smpl += Le32(i == 7 ? 1 : uint32_t(i));
    std::string yafSamples;
    // Forty words serve 2 channels of 20 frames. The largest, 39 * 50000000 = 1950000000, still
    // fits a signed int, so the product does not overflow.
    for (int i = 0; i < 40; ++i)
        yafSamples += Le32(uint32_t(i * 50000000));
    const std::string yaf = YafFile(22050, 2, 20, 0.5f, yafSamples);
    YSampleBuffer tone;
    tone.Configure(1, 44100.0, 600, false);
    for (int i = 0; i < 600; ++i)
        tone.GetChannel(0)[i] = float(std::sin(i * 0.07) * 0.8);
    YMemoryStream flacStream;
    tone.SaveFLAC(flacStream);
    const std::string flac(reinterpret_cast<const char*>(flacStream.GetData()), size_t(flacStream.GetLength()));
    testsupport::TempFolder dir;
    const std::string mp3Path = dir / "s.mp3";
    // 0.08 seconds is 2560 frames, short enough to keep the encoded file under the size bound
    // checked below.
    ASSERT_TRUE(WriteMp3(mp3Path, 32000, 1, Signal(32000, 1, 0.08, 0.5, 1)));
    const std::string mp3 = testsupport::ReadFileBytes(mp3Path);
    std::string rf64 = wav;
    // Both ids have four bytes, so nothing after them moves; the result is an ordinary WAV file
    // under the other id.
    rf64.replace(0, 4, "RF64");
    // pick becomes the first byte of the seed file. The strings with "\0" are built with an
    // explicit length, since a plain literal would end at its first zero byte and the two bytes
    // before the FLAC data would be lost.
    const struct {
        const char* name;
        int pick;
        std::string bytes;
    } seeds[] = {
        {"wav_pcm16", 0, wav},
        {"wav_float", 0, WavFile({3, 1, 48000, 32}, SeededSampleBytes(32, true, 50, 2))},
        {"wav_extensible", 0, WavFile({0xFFFE, 3, 96000, 24, 40, 1}, SeededSampleBytes(24, false, 90, 3))},
        {"wav_u8_smpl", 0, WavFile({1, 1, 8000, 8}, SeededSampleBytes(8, false, 33, 4), RiffChunk("smpl", smpl))},
        {"wav_rf64", 0, rf64},
        {"aiff_16", 1, aiff},
        {"aifc_sowt", 1, AiffFile({true, "sowt", 1, 24, 48000.0}, SeededSampleBytes(24, false, 40, 5))},
        {"aifc_fl64", 1,
         AiffFile({true, "fl64", 1, 64, 48000.0}, SwapSampleBytes(SeededSampleBytes(64, true, 30, 6), 64))},
        {"yaf", 2, yaf},
        {"flac", 3, std::string("\0\0", 2) + flac},
        {"flac_limited", 3, std::string("\0\x10", 2) + flac},
        {"mp3", 4, mp3},
        {"file_wav", 5, wav},
        {"file_rf64", 6, rf64},
        {"file_aifc", 7, AiffFile({true, "NONE", 1, 8, 11025.0}, SeededSampleBytes(8, false, 30, 7))},
        {"file_yaf", 8, yaf},
        {"file_flac", 9, flac},
        {"file_mp3", 10, mp3},
        {"file_mpeg", 11, mp3},
        {"file_bin", 12, wav},
        {"file_none", 13, aiff},
    };
    for (const auto& seed : seeds) {
        const std::string bytes = std::string(1, char(seed.pick)) + seed.bytes;
        // Stops before a seed above the bound is written; the name tells which entry of the table
        // has to shrink.
        ASSERT_LE(bytes.size(), 4096u) << seed.name;
        FILE* f = std::fopen((folder + "/" + seed.name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

}  // namespace
