/*
 * Checks how YSignalGenerator turns a table of magnitudes and phases into one wave period of N
 * samples, and how it gets such a table back from a wave. The tests rest on three conventions:
 * entry i stands for harmonic i + 1, its amplitude is the magnitude squared, and phases count in
 * turns. Expected values come from closed forms or a direct sine sum, and random input is seeded
 * so that a failure repeats. Several tests reuse one generator, so settings such as Normalize and
 * Mode carry over from step to step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "audio/generator/YSignalGenerator.h"
#include "text/FrameworkRandom.h"

namespace {

constexpr int32_t N = WaveLength;
constexpr double kTwoPi = 2 * std::numbers::pi;

// SynthesizeHarmonics gets a bare pointer and no length, so the block has to hold a whole period
// of N floats.
std::vector<float> Synthesize(YSignalGenerator& g, const HarmonicsSettings& h)
{
    std::vector<float> out(N);
    g.SynthesizeHarmonics(out.data(), h);
    return out;
}

// A default HarmonicsSettings already holds the fundamental, so the magnitudes are cleared to let
// a test switch on one harmonic alone.
HarmonicsSettings Silent()
{
    HarmonicsSettings h;
    std::fill(h.Magnitudes, h.Magnitudes + HarmonicCapacity, 0.0f);
    return h;
}

}  // namespace

TEST(SignalGeneratorHarmonics, SynthesisCases)
{
    YSignalGenerator g;
    HarmonicsSettings h;  // the fundamental alone
    std::vector<float> w = Synthesize(g, h);
    EXPECT_NEAR(w[0], 0, 1e-6);
    // A quarter of the 8192 samples is where the fundamental peaks: sin(π/2) = 1.
    EXPECT_NEAR(w[2048], 1, 1e-6);
    // A phase of 0.25 turns adds π/2, which moves the crest to sample 0.
    h.Phases[0] = 0.25f;
    w = Synthesize(g, h);
    EXPECT_NEAR(w[0], 1, 1e-6);

    g.Normalize = false;
    h.Phases[0] = 0;
    w = Synthesize(g, h);
    EXPECT_NEAR(w[2048], 1, 1e-5);
    HarmonicsSettings second = Silent();
    // Entry 1 is harmonic 2, so its first crest comes at sample 1024 instead of 2048.
    second.Magnitudes[1] = 0.5f;
    w = Synthesize(g, second);
    EXPECT_NEAR(w[1024], 0.25, 1e-5);  // amplitude mag², at double speed

    // "Count" 1 uses only the fundamental; stored counts beyond the table are limited.
    g.Normalize = true;
    HarmonicsSettings mixed;
    // Harmonic 6 is sin(3π) = 0 at sample 2048, but mixing it in would raise the peak to nearly 2.
    // The normalised value there would then fall well below 1, which is how the check tells
    // whether Count kept it out.
    mixed.Magnitudes[5] = 1;
    g.Count = 1;
    w = Synthesize(g, mixed);
    EXPECT_NEAR(w[2048], 1, 1e-6);
    for (int32_t count : {100000, 0, -5}) {
        g.Count = count;
        w = Synthesize(g, mixed);
        for (float v : w)
            ASSERT_TRUE(std::isfinite(v));
    }
}

TEST(SignalGeneratorHarmonics, SeededTableMatchesTheDirectSum)
{
    YSignalGenerator g;
    g.Count = 256;
    std::mt19937 random(28);
    std::uniform_real_distribution<float> unit(0, 1);
    HarmonicsSettings h;
    for (int32_t i = 0; i < HarmonicCapacity; ++i) {
        // i / 16 is an integer division, so the upper limit drops in blocks of 16: 1 for harmonics
        // 1 to 16, 1/2 for 17 to 32, down to 1/16 for the last block.
        h.Magnitudes[i] = unit(random) / float(1 + i / 16);
        h.Phases[i] = unit(random);
    }
    const std::vector<float> w = Synthesize(g, h);
    std::vector<double> direct(N);
    double peak = 0;
    for (int32_t t = 0; t < N; ++t) {
        double sum = 0;
        for (int32_t i = 0; i < HarmonicCapacity; ++i) {
            const double m = double(h.Magnitudes[i]) * h.Magnitudes[i];
            sum += m * std::sin(kTwoPi * (i + 1) * t / N + kTwoPi * h.Phases[i]);
        }
        direct[t] = sum;
        peak = std::max(peak, std::fabs(sum));
    }
    double worst = 0;
    // The synthesised table is normalised, so the direct sum is divided by its own peak, taken
    // over the same N points, before the two are compared.
    for (int32_t t = 0; t < N; ++t)
        worst = std::max(worst, std::fabs(w[t] - direct[t] / peak));
    EXPECT_LT(worst, 2e-5);
}

TEST(SignalGeneratorHarmonics, AnalysisThenSynthesis)
{
    YSignalGenerator g;
    g.Normalize = false;
    std::vector<float> wave(N);
    for (int32_t t = 0; t < N; ++t) {
        const double theta = kTwoPi * t / N;
        wave[t] = float(0.5 * std::sin(theta) + 0.25 * std::sin(3 * theta + std::numbers::pi / 3));
    }
    // h refers to the generator's own settings, so the analysis lands in EditedHarmonics. Wave is
    // compared below with no rebuild in between, which makes refreshing it part of what
    // AnalyseWave must do.
    HarmonicsSettings& h = g.EditedHarmonics;
    g.AnalyseWave(wave.data(), h.Magnitudes, h.Phases);
    EXPECT_EQ(g.Mode, YSignalGenerator::ModeHarmonics);
    EXPECT_EQ(g.Count, 256);
    // Magnitudes are square roots of amplitudes: 0.5 is stored as about 0.7071 and 0.25 as 0.5.
    EXPECT_NEAR(h.Magnitudes[0] * h.Magnitudes[0], 0.5, 1e-5);
    EXPECT_NEAR(h.Magnitudes[2] * h.Magnitudes[2], 0.25, 1e-5);
    EXPECT_NEAR(h.Phases[0], 0, 1e-5);
    // π/3 out of a full turn of 2π is 1/6.
    EXPECT_NEAR(h.Phases[2], 1.0 / 6, 1e-5);
    EXPECT_EQ(h.Phases[1], 0);  // a silent bin gets phase 0
    for (int32_t t = 0; t < N; ++t)
        ASSERT_NEAR(g.Wave[t], wave[t], 1e-4) << t;

    // With "Normalize" the strongest harmonic becomes 1.
    YSignalGenerator n;
    std::vector<float> sine(N);
    for (int32_t t = 0; t < N; ++t)
        sine[t] = float(0.5 * std::sin(kTwoPi * t / N));
    n.AnalyseWave(sine.data(), n.EditedHarmonics.Magnitudes, n.EditedHarmonics.Phases);
    EXPECT_NEAR(n.EditedHarmonics.Magnitudes[0], 1, 1e-6);

    // Converting works only in the Normal mode.
    YSignalGenerator c;
    c.ConvertToHarmonics();
    EXPECT_EQ(c.Mode, YSignalGenerator::ModeHarmonics);
    EXPECT_NEAR(c.Wave[2048], 1, 1e-4);
    const HarmonicsSettings before = c.EditedHarmonics;
    // The first call has already switched the mode, so the second must leave the table unchanged
    // to the byte, whatever Edited now holds.
    c.Edited.value = 13;
    c.ConvertToHarmonics();
    EXPECT_EQ(std::memcmp(&before, &c.EditedHarmonics, sizeof before), 0);
}

TEST(SignalGeneratorHarmonics, GeneratorIsSeededAndPostProcesses)
{
    YSignalGenerator g;
    g.Seed = 12345;
    HarmonicsSettings a, b;
    g.GenerateHarmonics(a);
    g.GenerateHarmonics(b);
    EXPECT_EQ(std::memcmp(a.Magnitudes, b.Magnitudes, sizeof a.Magnitudes), 0);
    EXPECT_EQ(std::memcmp(a.Phases, b.Phases, sizeof a.Phases), 0);
    float peak = 0;
    for (float m : a.Magnitudes) {
        ASSERT_TRUE(m >= 0 && m <= 1);
        peak = std::max(peak, m);
    }
    EXPECT_EQ(peak, 1);

    // "Fullness" 0: J is 1 for about one draw in six, else 0.
    HarmonicsSettings sparse;
    sparse.Fullness = 0;
    sparse.Slope = 0;
    sparse.Harmonicity = 0;
    g.GenerateHarmonics(sparse);
    int32_t on = 0;
    // Entry 0 is left out; the other 255 draws at one in six give about 42, well inside the
    // limits.
    for (int32_t i = 1; i < HarmonicCapacity; ++i)
        on += sparse.Magnitudes[i] > 0;
    EXPECT_GT(on, 20);
    EXPECT_LT(on, 70);

    // The sample table alone ("SampleRatio" 1): normalised and post-processed only.
    g.SampleAvailable = true;
    std::fill(g.SampleMagnitudes, g.SampleMagnitudes + HarmonicCapacity, 0.0f);
    g.SampleMagnitudes[0] = 0.5f;
    HarmonicsSettings fromSample;
    fromSample.SampleRatio = 1;
    // Each octave gets half of the one below: 1 at harmonic 1 gives 0.5 at 2, 0.25 at 4 and 0.5^8
    // = 0.00390625 at 256. Entries 2 and 254 are harmonics 3 and 255, not powers of two, and stay
    // 0. These halvings are exact in float, hence the plain equality.
    fromSample.Harmonize = 0.5;
    g.GenerateHarmonics(fromSample);
    const struct {
        int32_t index;
        float value;
    } octaves[] = {{0, 1},          {1, 0.5f},         {3, 0.25f},         {7, 0.125f}, {15, 0.0625f}, {31, 0.03125f},
                   {63, 0.015625f}, {127, 0.0078125f}, {255, 0.00390625f}, {2, 0},      {254, 0}};
    for (const auto& o : octaves)
        EXPECT_EQ(fromSample.Magnitudes[o.index], o.value) << o.index;

    // "PostProcess.Compress" beyond the window's range stays in 0..1.
    for (double compress : {1.002, 5.0}) {
        HarmonicsSettings h = fromSample;
        h.Harmonize = 0;
        h.Compress = compress;
        g.GenerateHarmonics(h);
        for (float m : h.Magnitudes)
            ASSERT_TRUE(m >= 0 && m <= 1) << compress;
        g.Mode = YSignalGenerator::ModeHarmonics;
        g.EditedHarmonics = h;
        g.ApplySettings();
        g.Rebuild();
        for (int32_t t = 0; t < N; ++t)
            ASSERT_TRUE(std::isfinite(g.Wave[t]));
    }
}

TEST(SignalGeneratorHarmonics, RandomizingTheParameters)
{
    YSignalGenerator g;
    FrameworkRandom::SetState(28);
    g.RandomizeHarmonicsGenerator(1);
    const HarmonicsSettings drawn = g.EditedHarmonics;
    const int64_t seed = g.Seed;
    // The same random state must give the same draw although the generator now starts from the
    // first result, so at amount 1 the old values may have no influence.
    FrameworkRandom::SetState(28);
    g.RandomizeHarmonicsGenerator(1);
    EXPECT_EQ(std::memcmp(&drawn, &g.EditedHarmonics, sizeof drawn), 0);
    EXPECT_EQ(g.Seed, seed);
    EXPECT_TRUE(drawn.Harmonicity >= -1 && drawn.Harmonicity <= 1);
    EXPECT_TRUE(drawn.Sharpen >= -1 && drawn.Sharpen <= 1);

    // Amount 0.1 moves each parameter by at most 0.1, inside its range; the seed stays.
    g.RandomizeHarmonicsGenerator(0.1);
    // Pointers to members let one loop test the parameters. drawn still equals the state just
    // before the 0.1 step, and the 1e-12 leaves room for rounding.
    double HarmonicsSettings::*const parameters[] = {
        &HarmonicsSettings::Harmonicity, &HarmonicsSettings::Slope,
        &HarmonicsSettings::Fullness,    &HarmonicsSettings::FundamentalMinimum,
        &HarmonicsSettings::SampleRatio, &HarmonicsSettings::Sharpen,
        &HarmonicsSettings::Noise,       &HarmonicsSettings::Clean,
        &HarmonicsSettings::Compress,    &HarmonicsSettings::Harmonize};
    for (const auto parameter : parameters)
        EXPECT_LE(std::fabs(g.EditedHarmonics.*parameter - drawn.*parameter), 0.1 + 1e-12);
    EXPECT_EQ(g.Seed, seed);

    // In the Harmonics mode the randomize step draws new parameters and a new table.
    g.Mode = YSignalGenerator::ModeHarmonics;
    const HarmonicsSettings old = g.EditedHarmonics;
    g.AfterRandomize();
    EXPECT_NE(std::memcmp(&old, &g.EditedHarmonics, sizeof old), 0);
    EXPECT_EQ(std::memcmp(&g.WorkingHarmonics, &g.EditedHarmonics, sizeof old), 0);
}
