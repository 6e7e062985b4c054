#include "audio/Spectrogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "audio/YSampleBuffer.h"
#include "core/YException.h"

namespace {

struct Pixels {
    Pixels(int w, int h) : data(size_t(w) * size_t(h), 0xDEADBEEFu), target{data.data(), w, h} {}
    std::vector<uint32_t> data;
    SpectrogramTarget target;
};

void Sine(YSampleBuffer& b, double rate, int frames, double frequency, float amplitude)
{
    b.Configure(1, rate, frames, false);
    for (int i = 0; i < frames; ++i)
        b.GetChannel(0)[i] = amplitude * float(std::sin(2 * M_PI * frequency * i / rate));
}

TEST(Spectrogram, FftSizeFollowsTheRateWithinItsLimits)
{
    const struct {
        double rate;
        int32_t n;
    } cases[] = {{44100, 4096}, {48000, 4096}, {96000, 8192}, {22050, 2048},
                 {200, 16},     {1e6, 65536},  {0, 16},       {1e12, 65536}};
    for (const auto& c : cases)
        EXPECT_EQ(SpectrogramFftSize(c.rate), c.n) << c.rate;
    EXPECT_EQ(SpectrogramFftSize(std::nan("")), 16);
}

TEST(Spectrogram, TargetsEmptySamplesAndTaskRanges)
{
    SpectrogramSettings settings;
    YSampleBuffer sample;
    Pixels none(0, 0);
    try {
        RenderSpectrogram(settings, sample, none.target, false);
        ADD_FAILURE();
    } catch (const YException& e) {
        EXPECT_EQ(e.message.ToUTF8StdString(), "Bitmap is not initialized.");
    }
    Pixels p(4, 4);
    RenderSpectrogram(settings, sample, p.target, false);
    for (uint32_t v : p.data)
        EXPECT_EQ(v, 0u);
    EXPECT_EQ(settings.tasks.count, 0);

    // Ten columns over four tasks; one column uses one task.
    Sine(sample, 48000, 20000, 1000, 0.5f);
    SpectrogramSettings four;
    for (int k = 0; k < 4; ++k)
        four.tasks.Add(new SpectrogramTask(&four));
    Pixels ten(10, 8);
    RenderSpectrogram(four, sample, ten.target, false);
    const int32_t ranges[4][2] = {{0, 2}, {2, 5}, {5, 7}, {7, 10}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(four.tasks.data[k]->firstColumn, ranges[k][0]);
        EXPECT_EQ(four.tasks.data[k]->endColumn, ranges[k][1]);
    }
    for (int k = 0; k < 4; ++k)
        four.tasks.data[k]->endColumn = -1;
    RenderSpectrogram(four, sample, Pixels(1, 3).target, false);
    EXPECT_EQ(four.tasks.data[0]->endColumn, 1);
    EXPECT_EQ(four.tasks.data[1]->endColumn, -1);
}

TEST(Spectrogram, ASineLightsItsRowAndWorkerCountsAgree)
{
    YSampleBuffer sample;
    Sine(sample, 48000, 48000, 1000, 0.5f);
    SpectrogramSettings settings;
    settings.floorDb = -140;
    settings.ceilingDb = 0;
    settings.endFrame = sample.frames - 1;
    Pixels many(16, 128);
    RenderSpectrogram(settings, sample, many.target, false);
    // Row of 1 kHz on the 20 Hz … 20 kHz log axis, counted from the bottom.
    const int row = int(std::lround(128 * std::log10(1000.0 / 20.0) / 3.0));
    const int y = 127 - row;
    const uint32_t lit = many.data[size_t(y) * 16 + 8];
    const uint32_t far = many.data[size_t(127 - 10) * 16 + 8];
    EXPECT_GT(lit & 0xFF00FF, far & 0xFF00FF);

    // One task over every column gives the pixels of the default tasks.
    Pixels one(16, 128);
    SpectrogramSettings oneTask;
    oneTask.tasks.Add(new SpectrogramTask(&oneTask));
    oneTask.endFrame = sample.frames - 1;
    RenderSpectrogram(oneTask, sample, one.target, false);
    EXPECT_EQ(one.data, many.data);
}

TEST(Spectrogram, ColoursAndEqualFloorAndCeiling)
{
    YSampleBuffer loud;
    loud.Configure(1, 48000, 8192, false);
    uint32_t state = 1;
    for (int i = 0; i < 8192; ++i) {
        state = state * 1664525u + 1013904223u;
        loud.GetChannel(0)[i] = float(double(state >> 8) / 8388608.0 - 1.0);
    }
    SpectrogramSettings settings;
    settings.startFrame = 2048;
    settings.endFrame = 6000;
    settings.floorDb = -300;
    settings.ceilingDb = -299;  // everything at or above the ceiling
    Pixels p(3, 5);
    RenderSpectrogram(settings, loud, p.target, false);
    for (uint32_t v : p.data)
        EXPECT_EQ(v, settings.colours[4]);
    settings.floorDb = 50;
    settings.ceilingDb = 50;  // a range of 1 dB, everything below the floor
    RenderSpectrogram(settings, loud, p.target, false);
    for (uint32_t v : p.data)
        EXPECT_EQ(v, settings.colours[0]);
}

TEST(Spectrogram, ALevelAtATenthOfTheRangeBlendsTheFirstTwoColours)
{
    // An impulse at the centre of the only column has the same magnitude in every bin: a level
    // of A · w[N/2] / sum(w). The range is set so that it falls at 0.1 of it (plus 0.0004, so
    // that a = (5 · 0.1004) · 255 = 128.0 stays 128 within the transform's rounding).
    const double amplitude = 1e-4;
    YSampleBuffer impulse;
    impulse.Configure(1, 48000, 8192, true);
    impulse.GetChannel(0)[4096] = float(amplitude);
    SignalWindow hann;
    hann.Set(4096, SignalWindow::Hann, false);
    const double level = 20 * std::log10(amplitude * hann.data.data[2048] / hann.sum);
    SpectrogramSettings settings;
    settings.startFrame = 4096;
    settings.floorDb = level - 1000 * (128.0 / 255 / 5);
    settings.ceilingDb = settings.floorDb + 1000;
    settings.colours[0] = 0x10203040u;
    settings.colours[1] = 0xFF143C78u;
    Pixels p(1, 8);
    RenderSpectrogram(settings, impulse, p.target, false);
    // Each byte is (upper · 128 + lower · 127) >> 8: 0x87 from 0xFF and 0x10, 0x19 from 0x14 and
    // 0x20, 0x35 from 0x3C and 0x30, 0x5B from 0x78 and 0x40.
    for (uint32_t v : p.data)
        EXPECT_EQ(v, 0x8719355Bu) << std::hex << v;
}

TEST(Spectrogram, HostileRatesTargetsAndValuesStayInside)
{
    const double rates[] = {0, 1, 100, 1000, 3000, 8000, 44100, 1e7, std::nan(""), -5};
    for (double rate : rates)
        for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 64}, std::pair{64, 1}})
            for (bool vertical : {false, true}) {
                YSampleBuffer sample;
                Sine(sample, 48000, 3000, 440, 0.5f);
                sample.sampleRate = rate;
                sample.GetChannel(0)[7] = std::nanf("");
                SpectrogramSettings settings;
                settings.vertical = vertical;
                settings.floorDb = std::nan("");
                settings.ceilingDb = std::nan("");
                settings.displayLow = std::nan("");
                Pixels p(w, h);
                RenderSpectrogram(settings, sample, p.target, true);
                for (uint32_t v : p.data)
                    ASSERT_NE(v, 0xDEADBEEFu) << rate;
            }
}

// Writes the seeds of fuzz_audio_analysis (each at most 4 KB) into
// $QUARRIO_WRITE_FUZZ_SEEDS/fuzz_audio_analysis/ when that variable is set. Layout: the target's
// width and height bytes (1 + byte % 64), the flags byte, the rate, floor, ceiling, display low
// and high, start and end frames, then the samples: a 440 Hz sine at 48 kHz, amplitude 0.5.
TEST(FuzzSeeds, AudioAnalysisSeedsWhenAsked)
{
    const char* root = std::getenv("QUARRIO_WRITE_FUZZ_SEEDS");
    if (root == nullptr)
        GTEST_SKIP() << "QUARRIO_WRITE_FUZZ_SEEDS is not set";
    const std::string folder = std::string(root) + "/fuzz_audio_analysis";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    const float nan = std::nanf("");
    const struct {
        const char* name;
        uint8_t width, height, flags;  // flags: 1 vertical, 2 normalize, 0x80 the rate below
        double rate;                   // else the rate table's entry (flags >> 3) % 10
        float floorDb, ceilingDb, displayLow, displayHigh;
        int32_t startFrame, endFrame;
        int samples, nanFrom;  // samples from nanFrom on are NaN
    } seeds[] = {
        {"empty", 1, 1, 0x00, 0.0, -140, 0, 0, 1, 0, 0, 0, 0},
        {"huge_rate", 0x40, 1, 0x40, 0.0, -140, 0, 0, 1, -5000, 5000, 300, 300},  // 1e7 Hz
        {"sine_48k", 0x10, 0x20, 0x30, 0.0, -140, 0, 0, 1, 0, 899, 900, 900},
        {"sine_rate_bytes", 8, 8, 0x82, 44100.0, -100, -20, 0.1f, 0.9f, 100, 800, 900, 900},
        {"vertical_nan", 4, 0x40, 0x81, std::nan(""), nan, 0, 0, 1, 0, 2147483647, 110, 100},
    };
    for (const auto& seed : seeds) {
        std::string bytes = {char(seed.width), char(seed.height), char(seed.flags)};
        auto append = [&bytes](const auto& value) {
            bytes.append(reinterpret_cast<const char*>(&value), sizeof(value));
        };
        append(seed.rate);
        for (float v : {seed.floorDb, seed.ceilingDb, seed.displayLow, seed.displayHigh})
            append(v);
        append(seed.startFrame);
        append(seed.endFrame);
        for (int i = 0; i < seed.samples; ++i)
            append(i >= seed.nanFrom ? nan : float(0.5 * std::sin(2 * M_PI * 440 * i / 48000)));
        ASSERT_LE(bytes.size(), 4096u) << seed.name;
        FILE* f = std::fopen((folder + "/" + seed.name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

}  // namespace
