// Fuzzes the audio readers with a sample limit of 2^20.
//
// Input: the first byte picks the reader; the rest is the file. Picks 0 to 4 run a stream reader
// on a memory stream (LoadWAV followed by CustomChunks::Read from the start, LoadAIFF, LoadYAF,
// LoadFLAC with a frame limit taken from the next two bytes, LoadMP3); picks 5 to 13 write the
// rest to a scratch file named .wav, .rf64, .aifc, .yaf, .flac, .mp3, .mpeg, .bin or with no
// extension and call LoadAudioFile.
//
// Checks (abort on a failure): only YException leaves a reader; a loaded buffer keeps its zero
// guard samples, has a channel pointer for every channel and stays within the limit; a failed
// one is empty.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio/CustomChunks.h"
#include "audio/YSampleBuffer.h"
#include "core/YException.h"
#include "core/YFileStream.h"

namespace {

constexpr int64_t Limit = int64_t(1) << 20;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_audio_load: %s\n", what);
    std::abort();
}

const std::string& ScratchFolder()
{
    static const std::string folder = [] {
        char name[] = "/tmp/fuzz_audio_load-XXXXXX";
        if (mkdtemp(name) == nullptr)
            Fail("no scratch folder");
        return std::string(name);
    }();
    return folder;
}

void CheckLoaded(const YSampleBuffer& buffer)
{
    if (buffer.frames < 0 || buffer.channels < 0)
        Fail("negative counts");
    if (buffer.frames == 0)
        return;
    if (int64_t(buffer.channels) * buffer.frames > Limit)
        Fail("more samples than the limit");
    if (buffer.channelPointers.count < buffer.channels)
        Fail("a channel without memory");
    for (int32_t c = 0; c < buffer.channels; ++c) {
        const float* s = buffer.GetChannel(c);
        if (s[-1] != 0.0f || s[buffer.frames] != 0.0f || s[buffer.frames + 1] != 0.0f || s[buffer.frames + 2] != 0.0f)
            Fail("a guard sample is not zero");
        volatile float sum = 0;
        for (int32_t i = 0; i < buffer.frames; ++i)
            sum = sum + s[i];
    }
}

void Run(uint8_t pick, const uint8_t* data, size_t size, YSampleBuffer& buffer)
{
    YMemoryStream stream(const_cast<uint8_t*>(data), int64_t(size));
    switch (pick) {
    case 0: {
        try {
            buffer.LoadWAV(stream);
        } catch (const YException&) {
            if (buffer.frames != 0)
                Fail("a failed WAV read left samples");
        }
        CustomChunks chunks;
        stream.Seek(0, YStream::FromStart);
        try {
            chunks.Read(stream);
        } catch (const YException&) {
            // The chunks read before the fault stay; the samples are not touched.
        }
        return;
    }
    case 1: buffer.LoadAIFF(stream); return;
    case 2: buffer.LoadYAF(stream); return;
    case 3: {
        if (size < 2)
            return;
        const int32_t frameLimit = (data[0] << 8 | data[1]) == 0 ? 2147483647 : (data[0] << 8 | data[1]) << 4;
        YMemoryStream flac(const_cast<uint8_t*>(data + 2), int64_t(size - 2));
        buffer.LoadFLAC(flac, frameLimit);
        return;
    }
    case 4: buffer.LoadMP3(stream); return;
    default: break;
    }
    static const char* const extensions[] = {".wav", ".rf64", ".aifc", ".yaf", ".flac", ".mp3", ".mpeg", ".bin", ""};
    const std::string path = ScratchFolder() + "/input" + extensions[pick - 5];
    {
        YFileStream file(YString::FromLatin1(path.c_str()), YFileStream::OpenCreate);
        file.Write(data, int64_t(size));
        file.Close();
    }
    buffer.LoadAudioFile(YString::FromLatin1(path.c_str()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (SetAudioSampleLimit(Limit), true);
    (void)started;
    if (size < 1)
        return 0;
    const uint8_t pick = data[0] % 14;
    YSampleBuffer buffer;
    bool failed = false;
    try {
        Run(pick, data + 1, size - 1, buffer);
    } catch (const YException&) {
        failed = true;
    }
    if (failed && buffer.frames != 0)
        Fail("a failed read left samples");
    CheckLoaded(buffer);
    return 0;
}
