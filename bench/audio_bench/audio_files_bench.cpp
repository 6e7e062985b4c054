// Loading audio files: LoadAudioFile against libsndfile reading the same file into float
// channels (sf_readf_float and a de-interleave), and LoadMP3 against plain libmad decoding the
// same bytes (libmpg123 printed beside them). The fixtures (60 s of 48 kHz stereo, 30 s for
// MP3) are written once per run and stay in the page cache.

#include <benchmark/benchmark.h>
#include <mad.h>
#include <mpg123.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "audio/YSampleBuffer.h"
#include "core/YFileStream.h"
#include "testsupport/TestData.h"

namespace {

// Music generates samples, Fixture encodes them through libsndfile into the shared temporary
// folder, and the load benchmarks fetch the path before their loop and decode the whole file again
// on every pass. Both sides of a comparison ask for the same format and so read the same file. The
// path map is shared without a lock, so fixtures are to be requested from one thread. The rate
// here ties together the generated samples, the file headers and the output asked of libmpg123.
constexpr int Rate = 48000;

const testsupport::TempFolder& Folder()
{
    static const testsupport::TempFolder folder("quarrio-audio-bench-");
    return folder;
}

// Returns interleaved stereo, two floats a frame, with a 220 Hz tone on the left and 330 Hz on the
// right. The fixed seed makes the noise the same on every run.
std::vector<float> Music(int seconds)
{
    const int frames = Rate * seconds;
    std::vector<float> out(size_t(frames) * 2);
    uint32_t s = 1;
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < 2; ++c) {
            s = s * 1664525u + 1013904223u;
            const double t = double(f) / Rate;
            // The peak stays below 0.3 + 0.2 + 0.025 = 0.525, so the integer formats do not clip.
            // The noise takes the top 24 bits of s, scaled to 0..1 and centred on zero.
            out[size_t(f) * 2 + size_t(c)] =
                float(0.3 * std::sin(2 * M_PI * (220.0 + 110 * c) * t) + 0.2 * std::sin(2 * M_PI * 1375.0 * t) +
                      0.05 * (double(s >> 8) / 16777216.0 - 0.5));
        }
    return out;
}

// The fixture of a format, written on first use.
const std::string& Fixture(int format, const char* extension, int seconds)
{
    // Keyed by format alone: a second request for a format gets the first file, whatever extension
    // or length it names. Map entries do not move on insertion, so the returned references stay
    // valid.
    static std::map<int, std::string> paths;
    auto found = paths.find(format);
    if (found != paths.end())
        return found->second;
    const std::string path = Folder() / ("fixture" + std::to_string(paths.size()) + "." + extension);
    SF_INFO info{};
    info.samplerate = Rate;
    info.channels = 2;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // Also reached when the installed libsndfile cannot write the format, as with a build that has
    // no MP3 encoder.
    if (file == nullptr)
        std::abort();
    const std::vector<float> music = Music(seconds);
    // The count is in frames, not floats: 60 s is 5760000 floats and 2880000 frames.
    sf_writef_float(file, music.data(), sf_count_t(music.size() / 2));
    sf_close(file);
    // Read once so that the timed runs find it in the page cache.
    testsupport::ReadFileBytes(path);
    return paths.emplace(format, path).first->second;
}

int WavFormatFor(int64_t bits)
{
    // Any width other than 16 or 24 selects float, which is how the argument 32 is served.
    return SF_FORMAT_WAV | (bits == 16 ? SF_FORMAT_PCM_16 : bits == 24 ? SF_FORMAT_PCM_24 : SF_FORMAT_FLOAT);
}

void LoadOurs(benchmark::State& state, const std::string& path)
{
    const YString name = YString::FromLatin1(path.c_str());
    for (auto _ : state) {
        // A new buffer each pass keeps its allocation and release inside the timing, as the
        // vectors in LoadSndfile are.
        YSampleBuffer buffer;
        buffer.LoadAudioFile(name);
        benchmark::DoNotOptimize(buffer.GetChannel(0)[buffer.frames - 1]);
    }
}

void LoadSndfile(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        std::vector<float> interleaved(size_t(info.frames) * size_t(info.channels));
        sf_readf_float(file, interleaved.data(), info.frames);
        sf_close(file);
        std::vector<float> left(size_t(info.frames)), right(size_t(info.frames));
        for (sf_count_t i = 0; i < info.frames; ++i) {
            // The fixed step of 2 relies on the fixtures being stereo.
            left[size_t(i)] = interleaved[size_t(i) * 2];
            right[size_t(i)] = interleaved[size_t(i) * 2 + 1];
        }
        benchmark::DoNotOptimize(left.back());
        benchmark::DoNotOptimize(right.back());
    }
}

void BM_LoadWav(benchmark::State& state)
{
    LoadOurs(state, Fixture(WavFormatFor(state.range(0)), "wav", 60));
}
void BM_SndfileLoadWav(benchmark::State& state)
{
    LoadSndfile(state, Fixture(WavFormatFor(state.range(0)), "wav", 60));
}
BENCHMARK(BM_LoadWav)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SndfileLoadWav)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_LoadAiff(benchmark::State& state)
{
    // The format is fixed here; the registered argument 16 only labels the result.
    LoadOurs(state, Fixture(SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "aiff", 60));
}
void BM_SndfileLoadAiff(benchmark::State& state)
{
    LoadSndfile(state, Fixture(SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "aiff", 60));
}
BENCHMARK(BM_LoadAiff)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SndfileLoadAiff)->Arg(16)->Unit(benchmark::kMillisecond);

int FlacFormatFor(int64_t bits)
{
    return SF_FORMAT_FLAC | (bits == 16 ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_24);
}
void BM_LoadFlac(benchmark::State& state)
{
    LoadOurs(state, Fixture(FlacFormatFor(state.range(0)), "flac", 60));
}
void BM_SndfileLoadFlac(benchmark::State& state)
{
    LoadSndfile(state, Fixture(FlacFormatFor(state.range(0)), "flac", 60));
}
BENCHMARK(BM_LoadFlac)->Arg(16)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SndfileLoadFlac)->Arg(16)->Arg(24)->Unit(benchmark::kMillisecond);

const std::string& Mp3Fixture()
{
    return Fixture(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, "mp3", 30);
}

void BM_LoadMp3(benchmark::State& state)
{
    LoadOurs(state, Mp3Fixture());
}
BENCHMARK(BM_LoadMp3)->Unit(benchmark::kMillisecond);

// Plain libmad: the file read into memory with its guard, decoded synchronously, every sample
// converted to float into two growing arrays.
struct MadState {
    const std::string* bytes = nullptr;
    bool given = false;
    std::vector<float> left, right;
};

mad_flow MadInput(void* data, mad_stream* stream)
{
    MadState& s = *static_cast<MadState*>(data);
    // libmad asks for input again once the buffer is used up; the whole file was given the first
    // time, so the second request ends the decode.
    if (s.given)
        return MAD_FLOW_STOP;
    s.given = true;
    // The stream keeps a pointer into the string, which must stay alive and unchanged until the
    // decoder has finished.
    mad_stream_buffer(stream, reinterpret_cast<const unsigned char*>(s.bytes->data()), s.bytes->size());
    return MAD_FLOW_CONTINUE;
}

mad_flow MadOutput(void* data, const mad_header*, mad_pcm* pcm)
{
    MadState& s = *static_cast<MadState*>(data);
    for (unsigned i = 0; i < pcm->length; ++i) {
        // libmad samples are fixed point with MAD_F_FRACBITS = 28 fraction bits, so 134217728 (1
        // << 27) becomes 0.5.
        s.left.push_back(float(double(pcm->samples[0][i]) * (1.0 / (1 << MAD_F_FRACBITS))));
        // A mono frame has only channel 0, which then fills both sides and keeps the arrays
        // equally long.
        s.right.push_back(float(double(pcm->samples[pcm->channels > 1 ? 1 : 0][i]) * (1.0 / (1 << MAD_F_FRACBITS))));
    }
    return MAD_FLOW_CONTINUE;
}

mad_flow MadError(void*, mad_stream*, mad_frame*)
{
    // Carries on past a frame that fails to decode, so one bad frame does not end the run.
    return MAD_FLOW_CONTINUE;
}

void BM_MadDecodeMp3(benchmark::State& state)
{
    const std::string& path = Mp3Fixture();
    for (auto _ : state) {
        std::string bytes = testsupport::ReadFileBytes(path);
        // libmad needs these guard bytes after the last frame to decode it.
        bytes.append(MAD_BUFFER_GUARD, '\0');
        MadState s;
        s.bytes = &bytes;
        mad_decoder decoder;
        mad_decoder_init(&decoder, &s, MadInput, nullptr, nullptr, MadOutput, MadError, nullptr);
        mad_decoder_run(&decoder, MAD_DECODER_MODE_SYNC);
        mad_decoder_finish(&decoder);
        benchmark::DoNotOptimize(s.left.back());
    }
}
BENCHMARK(BM_MadDecodeMp3)->Unit(benchmark::kMillisecond);

void BM_Mpg123LoadMp3(benchmark::State& state)
{
    const std::string& path = Mp3Fixture();
    mpg123_init();
    for (auto _ : state) {
        mpg123_handle* h = mpg123_new(nullptr, nullptr);
        // Clearing the formats and then allowing just one forces interleaved stereo floats, which
        // the cast and the pairwise loop below depend on.
        mpg123_format_none(h);
        mpg123_format(h, Rate, MPG123_STEREO, MPG123_ENC_FLOAT_32);
        mpg123_open(h, path.c_str());
        std::vector<float> left, right;
        std::vector<unsigned char> block(1 << 16);
        for (;;) {
            size_t done = 0;
            const int r = mpg123_read(h, block.data(), block.size(), &done);
            const float* f = reinterpret_cast<const float*>(block.data());
            // Takes whole pairs only: 16 bytes are 4 floats, so i is 0 and 2; a read that gives
            // nothing adds nothing.
            for (size_t i = 0; i + 1 < done / sizeof(float); i += 2) {
                left.push_back(f[i]);
                right.push_back(f[i + 1]);
            }
            // Tested after the copy because the read that reports the end may still deliver
            // samples. MPG123_NEW_FORMAT announces the stream's format and is not an error.
            if (r != MPG123_OK && r != MPG123_NEW_FORMAT)
                break;
        }
        mpg123_close(h);
        mpg123_delete(h);
        benchmark::DoNotOptimize(left.data());
    }
}
BENCHMARK(BM_Mpg123LoadMp3)->Unit(benchmark::kMillisecond);

}  // namespace
