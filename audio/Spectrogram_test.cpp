#include "audio/Spectrogram.h"

#include <gtest/gtest.h>

#include <cmath>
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

}  // namespace
