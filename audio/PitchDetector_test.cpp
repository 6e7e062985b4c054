/*
 * Drives the pitch detector with synthetic signals and checks the frequency it commits. Where a
 * PitchAnalysisBuffer is used, any options are set first, then Prepare runs, then Process takes
 * the samples and the result is read from the detector's fields. That order matters because
 * SetSize derives values such as holdCount and smoothingEnabled from the options. Two tests bypass
 * the buffer: one fills a bare detector's arrays by hand for FindPeakNear, the other calls
 * AutocorrelationPeriod directly.
 */
#include "audio/PitchDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

std::vector<float> Tone(double frequency, double rate, int frames, double octaveAmplitude = 0)
{
    std::vector<float> out(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        out[size_t(i)] = float(0.5 * std::sin(2 * M_PI * frequency * i / rate) +
                               octaveAmplitude * std::sin(2 * M_PI * 2 * frequency * i / rate));
    return out;
}

// The rate and size must be in place before SetSize, which takes no arguments and works from the
// fields.
void Prepare(PitchAnalysisBuffer& b, double rate, int32_t n)
{
    b.detector.sampleRate = rate;
    b.size = n;
    b.SetSize();
}

TEST(PitchDetector, FindsA440ToneAfterTwoBlocks)
{
    PitchAnalysisBuffer b;
    Prepare(b, 48000, 4096);
    // 6144 samples make two blocks of 4096 that start 2048 apart, the least that gives a bin a
    // phase advance since a previous block.
    const std::vector<float> tone = Tone(440, 48000, 4096 + 2048);
    b.Process(tone.data(), int32_t(tone.size()));
    EXPECT_NEAR(b.detector.detectedFrequency, 440.0, 1.0);
    for (int mode : {1, 2}) {
        PitchAnalysisBuffer m;
        m.detector.mode = mode;
        Prepare(m, 48000, 4096);
        m.Process(tone.data(), int32_t(tone.size()));
        EXPECT_NEAR(m.detector.detectedFrequency, 440.0, 1.0) << mode;
    }
}

TEST(PitchDetector, SilenceCommitsNothingAndHighLimitsSkipTheAutocorrelation)
{
    PitchAnalysisBuffer b;
    Prepare(b, 48000, 4096);
    std::vector<float> silence(4096 * 3, 0.0f);
    b.Process(silence.data(), int32_t(silence.size()));
    EXPECT_EQ(b.detector.detectedFrequency, -1.0);
    EXPECT_EQ(b.detector.estimate, -1);

    PitchAnalysisBuffer high;
    // The estimate must stay invalid here, yet the search still has to find the tone without it.
    high.detector.maxFrequency = 5001;
    Prepare(high, 48000, 4096);
    const std::vector<float> tone = Tone(440, 48000, 4096 * 2);
    high.Process(tone.data(), int32_t(tone.size()));
    EXPECT_FALSE(high.detector.estimateValid);
    EXPECT_NEAR(high.detector.detectedFrequency, 440.0, 1.0);
}

TEST(PitchDetector, RangeHoldAndSmoothing)
{
    // Outside the range nothing is committed.
    PitchAnalysisBuffer range;
    range.detector.maxFrequency = 300;
    Prepare(range, 48000, 4096);
    const std::vector<float> tone = Tone(440, 48000, 4096 * 3);
    range.Process(tone.data(), int32_t(tone.size()));
    EXPECT_EQ(range.detector.detectedFrequency, -1.0);

    // With a hold, a frequency must persist before it is committed.
    PitchAnalysisBuffer hold;
    hold.detector.holdTime = 0.2;
    Prepare(hold, 48000, 4096);
    EXPECT_EQ(hold.detector.holdCount, 5);  // 48000 / 2048 · 0.2 rounded
    const std::vector<float> longTone = Tone(440, 48000, 4096 * 8);
    // 10240 samples are four blocks, one short of the hold count of 5. The second call goes on at
    // the very next sample, so the tone's phase stays continuous.
    hold.Process(longTone.data(), 4096 + 2048 * 3);
    EXPECT_EQ(hold.detector.detectedFrequency, -1.0);
    hold.Process(longTone.data() + 4096 + 2048 * 3, 2048 * 6);
    EXPECT_NEAR(hold.detector.detectedFrequency, 440.0, 1.0);

    // Smoothing 0: at most 0.01 decades per second of signal per commit.
    PitchAnalysisBuffer smooth;
    smooth.detector.smoothing = 0;
    Prepare(smooth, 48000, 4096);
    EXPECT_TRUE(smooth.detector.smoothingEnabled);
    const std::vector<float> low = Tone(220, 48000, 4096 * 2);
    smooth.Process(low.data(), int32_t(low.size()));
    const double before = smooth.detector.detectedFrequency;
    ASSERT_GT(before, 200.0);
    // A full jump from 220 to 440 Hz would be log10 2 ≈ 0.301 decades; the limit for these 2048
    // samples is about 0.000427.
    smooth.Process(tone.data(), 2048);
    const double step = std::log10(smooth.detector.detectedFrequency / before);
    EXPECT_LE(std::fabs(step), 2048.0 / 48000 * 0.01 + 1e-12);
}

TEST(PitchDetector, FundamentalFarBelowItsOctaveIsReportedAnOctaveUp)
{
    // Bins of 48000 / 4096 Hz: a peak at bin k and one at 2k, each alone among small values.
    const struct {
        const char* name;
        int32_t k;
        float octave;  // the magnitude at 2k, the one at k being 1
        int32_t found;
    } cases[] = {
        {"600 Hz, octave 32 dB up", 52, 40.0f, 104},
        {"600 Hz, octave 29.5 dB up", 52, 30.0f, 52},
        {"400 Hz, octave 32 dB up", 34, 40.0f, 34},
    };
    for (const auto& c : cases) {
        PitchDetector d;
        d.Configure(0.875, 48000, 4096);
        for (int32_t i = 0; i < 2048; ++i) {
            d.magnitudes.data[i] = 0.01f;
            d.frequencies.data[i] = i * d.binWidth;
        }
        d.magnitudes.data[c.k] = 1.0f;
        d.magnitudes.data[2 * c.k] = c.octave;
        d.estimate = c.k;
        EXPECT_EQ(d.FindPeakNear(2, 400), c.found) << c.name;
        EXPECT_EQ(d.estimate, c.found) << c.name;
        d.Release();
    }
}

TEST(PitchDetector, NonFiniteSamplesCommitNoNumberlessFrequency)
{
    for (int mode : {0, 1, 2}) {
        PitchAnalysisBuffer b;
        b.detector.mode = mode;
        Prepare(b, 48000, 1024);
        std::vector<float> samples = Tone(440, 48000, 4096);
        // A transform spreads one NaN over every bin of its block, so the blocks after it must
        // recover without any state left numberless.
        samples[100] = std::nanf("");
        b.Process(samples.data(), int32_t(samples.size()));
        // Blocks holding the NaN commit nothing; later blocks find the tone again.
        EXPECT_FALSE(std::isnan(b.detector.detectedFrequency)) << mode;
        EXPECT_NEAR(b.detector.detectedFrequency, 440.0, 2.0) << mode;
    }
}

TEST(PitchDetector, AutocorrelationThatNeverTurnsNegative)
{
    std::vector<float> dc(256, 0.5f);
    YFFT fft;
    int32_t bin = 0;
    // With no zero crossing to search from, the result is the last lag, 255, and 256 / 255
    // truncates to bin 1.
    EXPECT_EQ(AutocorrelationPeriod(256, dc.data(), bin, fft), 255);
    EXPECT_EQ(bin, 1);
    std::vector<float> silence(256, 0.0f);
    EXPECT_EQ(AutocorrelationPeriod(256, silence.data(), bin, fft), -1);
    EXPECT_EQ(bin, -1);
}

}  // namespace
