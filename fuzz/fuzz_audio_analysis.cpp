// Fuzzes the spectrogram and the pitch analysis on fuzzed samples (NaN and infinities included),
// rates (0, negative, NaN, huge), settings and targets up to 64 × 64.
//
// Input: byte 0 the target width, byte 1 its height (1 … 64 each), byte 2 flags (vertical,
// normalize, pitch mode, a rate from the table or from the bytes), bytes 3 … 10 a rate, then
// four floats (floor, ceiling, display low and high), two int32 (start and end frame), and
// the samples as raw floats.
//
// Checks (abort on a failure): only YException leaves, every pixel of the target is written,
// nothing is read or written outside the arrays (the sanitizers), and the detected frequency
// is −1 or a number.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/PitchDetector.h"
#include "audio/Spectrogram.h"
#include "audio/YSampleBuffer.h"
#include "core/YException.h"
#include "fuzz/FuzzBytes.h"

namespace {

using fuzzbytes::Take;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_audio_analysis: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int width = 1 + data[0] % 64;
    const int height = 1 + data[1] % 64;
    const uint8_t flags = data[2];
    data += 3;
    size -= 3;
    static const double rates[] = {0, -48000, 1, 100, 8000, 44100, 48000, 96000, 1e7, 1e300};
    double rate = Take<double>(data, size);
    if ((flags & 0x80) == 0)
        rate = rates[(flags >> 3) % 10];
    SpectrogramSettings settings;
    settings.vertical = (flags & 1) != 0;
    settings.floorDb = Take<float>(data, size);
    settings.ceilingDb = Take<float>(data, size);
    settings.displayLow = Take<float>(data, size);
    settings.displayHigh = Take<float>(data, size);
    settings.startFrame = Take<int32_t>(data, size);
    settings.endFrame = Take<int32_t>(data, size);
    const int32_t frames = int32_t(size / sizeof(float) > 20000 ? 20000 : size / sizeof(float));
    YSampleBuffer sample;
    sample.SetSize(1, frames);
    sample.sampleRate = rate;
    if (frames > 0)
        std::memcpy(sample.GetChannel(0), data, sizeof(float) * size_t(frames));
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0xDEADBEEFu);
    SpectrogramTarget target{pixels.data(), width, height};
    try {
        RenderSpectrogram(settings, sample, target, (flags & 2) != 0);
    } catch (const YException&) {
        return 0;
    }
    for (uint32_t p : pixels)
        if (p == 0xDEADBEEFu)
            Fail("a pixel was not written");

    static const int32_t sizes[] = {16, 64, 256, 1024};
    PitchAnalysisBuffer pitch;
    pitch.detector.mode = (flags >> 2) % 4;
    pitch.detector.sampleRate = rate;
    pitch.detector.harmonicCount = flags % 5;
    pitch.detector.productPasses = (flags >> 5) % 3;
    pitch.detector.holdTime = (flags & 0x10) != 0 ? 0.05 : 0.0;
    pitch.detector.smoothing = (flags & 0x40) != 0 ? 0.3 : 1.0;
    pitch.size = sizes[(flags >> 4) % 4];
    try {
        pitch.SetSize();
        pitch.Process(sample.GetChannel(0), frames);
    } catch (const YException&) {
        return 0;
    }
    const double f = pitch.detector.detectedFrequency;
    if (f != -1.0 && !(f == f))
        Fail("the detected frequency is not a number");
    return 0;
}
