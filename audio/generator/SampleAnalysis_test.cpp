/*
 * Checks the path of a recorded sample into the generator: stretching one period to the N-sample
 * block, storing a custom sample, and finding the pitch and harmonics of a longer recording.
 * Inputs are synthetic sines and ramps, so expected values follow from arithmetic. The last test
 * stands apart and checks that an envelope works as a gain curve while a buffer is rendered.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "audio/generator/EnvelopeGainCurve.h"
#include "audio/generator/YSignalGenerator.h"
#include "core/YException.h"
#include "dsp/envelope/EnvelopeCurve.h"

namespace {

constexpr int32_t N = WaveLength;

// Reshapes the buffer to one channel and overwrites it. The rate is a divisor here, so it must not
// be 0.
void FillSine(YSampleBuffer& buffer, double rate, double frequency, int32_t frames, double amplitude = 0.8)
{
    buffer.Configure(1, rate, frames, false);
    float* data = buffer.GetChannel(0);
    for (int32_t i = 0; i < frames; ++i)
        data[i] = float(amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate));
}

}  // namespace

TEST(SignalGeneratorSample, StretchingOnePeriod)
{
    std::vector<float> block(N, 0.0f);
    for (int32_t i = 0; i < 4; ++i)
        block[i] = float(i);  // 0, 1, 2, 3
    // The stretch works in place: the four values at the front spread over the block with a step
    // of 3/8191, so sample 4095 becomes about 1.4998.
    StretchPeriodLinear(block.data(), 4);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[N - 1], 3);
    EXPECT_NEAR(block[4095], 4095 * 3.0 / 8191, 1e-5);
    std::vector<float> one(N, 0.0f);
    one[0] = 0.5f;
    // One sample leaves no pair to interpolate between, so its value fills the block.
    StretchPeriodLinear(one.data(), 1);
    EXPECT_EQ(one[N - 1], 0.5f);

    // The cubic reads the period circularly: a whole sine period comes back as the sine.
    std::vector<float> period(100);
    for (int32_t i = 0; i < 100; ++i)
        period[i] = float(std::sin(2 * std::numbers::pi * i / 100));
    std::vector<float> out(N);
    // With a step of 100/8192 the last point reads at about 99.99, between period[99] and, by
    // wrapping round, period[0].
    StretchPeriodCubic(period.data(), 100, out.data(), 100.0 / N);
    for (int32_t i = 0; i < N; i += 97)
        EXPECT_NEAR(out[i], std::sin(2 * std::numbers::pi * i / N), 2e-4) << i;
}

TEST(SignalGeneratorSample, CustomSample)
{
    YSignalGenerator g;
    YSampleBuffer empty;
    EXPECT_THROW(g.SetCustomSample(empty), YException);
    EXPECT_FALSE(g.CustomSampleLoaded);

    YSampleBuffer loud;
    // 48000 / 2000 = 24 Hz puts exactly one cycle into the 2000 frames. The amplitude of 2 exceeds
    // 1 and forces the scaling.
    FillSine(loud, 48000, 48000.0 / 2000, 2000, 2.0);
    g.SetCustomSample(loud);
    EXPECT_EQ(loud.frames, N);  // the caller's buffer is resampled
    EXPECT_TRUE(g.CustomSampleLoaded);
    float peak = 0;
    for (int32_t i = 0; i < N; ++i)
        peak = std::max(peak, std::fabs(g.CustomSample[i]));
    EXPECT_NEAR(peak, 1, 1e-6);  // halved
    YSampleBuffer quiet;
    // One cycle over N frames puts the crest at N / 4. A peak of 0.5 is within range, so it is
    // kept.
    FillSine(quiet, 48000, 48000.0 / N, N, 0.5);
    g.SetCustomSample(quiet);
    EXPECT_NEAR(g.CustomSample[N / 4], 0.5, 1e-4);  // stored unscaled

    // At full depth the wave is the sample (normalised).
    g.Edited.Depth = 1;
    g.ApplySettings();
    g.Rebuild();
    EXPECT_NEAR(g.Wave[N / 4], 1, 1e-4);
    g.ClearCustomSample();
    EXPECT_FALSE(g.CustomSampleLoaded);
    EXPECT_NEAR(g.CustomSample[N / 4], 0.5, 1e-4);  // the table keeps its values
}

TEST(SignalGeneratorSample, PitchAnalysisCases)
{
    struct Case {
        const char* name;
        double rate;
        double frequency;
        int32_t frames;
        bool found;
        const char* period;
    };
    // A period longer than the work blocks is cut to 8192 samples.
    const Case cases[] = {
        {"too short", 48000, 440, 8000, false, ""},
        {"rate 0", 0, 440, 20000, false, ""},
        {"21 Hz at 192 kHz (period 9143)", 192000, 21, 192000, true, "length of a period 8192 samples"},
        {"440 Hz at 48 kHz", 48000, 440, 48000, true, "length of a period 109 samples"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YSignalGenerator g;
        // The sine is made at a usable rate first; the rate under test is put in afterwards.
        FillSine(g.AnalysisSample, c.rate > 0 ? c.rate : 48000, c.frequency, c.frames);
        g.AnalysisSample.sampleRate = c.rate;
        // 2.5 sums two whole periods and a third at half weight; the sum is then scaled to its
        // peak.
        g.SampleAveraging = 2.5;
        g.AnalyzeHarmonicsSample();
        const std::string message = g.AnalysisMessage.ToUTF8StdString();
        if (!c.found) {
            EXPECT_FALSE(g.SampleAvailable);
            EXPECT_TRUE(message == "Sample was not loaded or is too short." ||
                        message == "Unable to detect the sample pitch.")
                << message;
            continue;
        }
        ASSERT_TRUE(g.SampleAvailable) << message;
        EXPECT_EQ(message.rfind("Sample was analyzed successfully.\nDetected pitch ", 0), 0u) << message;
        EXPECT_NE(message.find(c.period), std::string::npos) << message;
        EXPECT_EQ(g.Mode, YSignalGenerator::ModeHarmonics);
        EXPECT_EQ(g.PeriodSample.frames, N);
        if (c.frequency < 100)
            continue;  // a cut period is no clean sine
        // A pure sine: the fundamental alone.
        EXPECT_NEAR(g.SampleMagnitudes[0], 1, 1e-3);
        // The limit is loose only in appearance: a magnitude of 0.1 is an amplitude of 0.01.
        EXPECT_LT(g.SampleMagnitudes[1], 0.1);
    }
}

TEST(SignalGeneratorSample, EnvelopeGainCurveRendersTheRamp)
{
    YEnvelope envelope;  // (0, 0) to (3000, 1): x counts source frames
    envelope.MaxX = 3000;
    envelope.Reset(0, 1);
    EnvelopeCurve curve(&envelope);
    EnvelopeGainCurve gain(&curve);
    YSampleBuffer ones;
    ones.Configure(1, 48000, 3000, false);
    std::fill(ones.GetChannel(0), ones.GetChannel(0) + 3000, 1.0f);
    YSampleBuffer out;
    out.Configure(1, 48000, 3000, true);
    // The source is all ones, so the output is the gain itself: frame 1500 must come out as 0.5.
    out.RenderResampled(0, 3000, ones, 0, 1, 1, 0, 1, &gain, false);
    for (int32_t i = 0; i < 2990; ++i)
        ASSERT_NEAR(out.GetChannel(0)[i], i / 3000.0, 1e-5) << i;
    EXPECT_EQ(curve.CursorX, 0);  // rendering leaves the shared curve's cursor alone
}
