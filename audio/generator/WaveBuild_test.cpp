/*
 * Drives a whole generator through its settings and checks the finished wave. Settings travel from
 * the edited copy through ApplySettings to the working copy, and Rebuild turns that into Wave and
 * its guard samples. Most tests go through Build, which performs these steps and returns a copy of
 * the wave. Edits stay in the generator between builds of one test, so a case that needs a fresh
 * start assigns default settings first. Expected values come from the shared shape tables, from
 * formulas written out here or from numbers worked by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "audio/generator/ShapeTables.h"
#include "audio/generator/YSignalGenerator.h"
#include "core/YEvent.h"
#include "text/YElement.h"

namespace {

constexpr int32_t N = WaveLength;

// Returns a copy, because the next rebuild overwrites Wave in place. The guard samples around the
// period are left out.
std::vector<float> WaveOf(YSignalGenerator& g)
{
    return std::vector<float>(g.Wave, g.Wave + N);
}

// Edits the edited copy, applies and rebuilds.
template <class F>
std::vector<float> Build(YSignalGenerator& g, F edit)
{
    edit(g.Edited);
    g.ApplySettings();
    g.Rebuild();
    return WaveOf(g);
}

bool AllFinite(const float* p, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        if (!std::isfinite(p[i]))
            return false;
    return true;
}

// Finds the peak with a plain loop, so the expected values do not rest on the kernel that the
// build uses.
float FindPeakOf(const float* table)
{
    float peak = 0;
    for (int32_t i = 0; i < N; ++i)
        peak = std::max(peak, std::fabs(table[i]));
    return peak;
}

// Gives an event a connected handler so that posting queues something. The tests look at the
// pending count, not at calls.
struct Receiver : YEventReceiver {
    int32_t calls = 0;
    void On(EventArgument&) { ++calls; }
};

}  // namespace

TEST(SignalGenerator, NewGeneratorAndItsGuards)
{
    YSignalGenerator g;
    EXPECT_EQ(g.Mode, YSignalGenerator::ModeNormal);
    EXPECT_EQ(g.Edited.value, 5);
    EXPECT_TRUE(g.Normalize);
    EXPECT_FALSE(g.Invert);
    EXPECT_NE(g.Lock, nullptr);
    // The sine table peaks at exactly 1, so normalising multiplies by 1 and the bytes stay the
    // same.
    EXPECT_EQ(std::memcmp(g.Wave, ShapeTables[5], sizeof(float) * N), 0);  // the sine table exactly
    // Wave can be read one sample before the period and two after it. With Interpolate10 set the
    // guards continue the period cyclically.
    EXPECT_EQ(g.Wave[-1], g.Wave[N - 1]);
    EXPECT_EQ(g.Wave[N], g.Wave[0]);
    EXPECT_EQ(g.Wave[N + 1], g.Wave[1]);

    g.Interpolate10 = false;
    g.Rebuild();
    // With Interpolate10 off the guards repeat the nearest end sample instead of wrapping.
    EXPECT_EQ(g.Wave[-1], g.Wave[0]);
    EXPECT_EQ(g.Wave[N], g.Wave[N - 1]);
    EXPECT_EQ(g.Wave[N + 1], g.Wave[N - 1]);

    // Another mode leaves the samples, sets the guards and posts WaveRebuilt.
    Receiver r;
    g.WaveRebuilt.Connect(&r, &Receiver::On);
    g.Interpolate10 = true;
    // A marker that a rebuilt sine would overwrite, since its sample 5 is about 0.004.
    g.Wave[5] = 0.5f;
    g.Mode = 7;
    g.Rebuild();
    EXPECT_EQ(g.Wave[5], 0.5f);
    EXPECT_EQ(g.Wave[-1], g.Wave[N - 1]);
    EXPECT_EQ(g.WaveRebuilt.GetPendingCount(), 1);
    // r is declared after g and so destroyed first; clearing the queue leaves no pending event for
    // a receiver that is gone.
    g.WaveRebuilt.ClearPending();
}

// Follows one change of value through the stages: an edit alone reaches neither the working copy
// nor Wave, while the preview renders from the edited copy and leaves Wave untouched.
TEST(SignalGenerator, EditedAndWorkingCopies)
{
    YSignalGenerator g;
    const std::vector<float> sine = WaveOf(g);
    g.Edited.value = 13;
    EXPECT_EQ(g.Working.value, 5);
    g.Rebuild();
    EXPECT_EQ(WaveOf(g), sine);  // not applied yet
    std::vector<float> preview(N);
    g.RenderPreview(preview.data());
    EXPECT_EQ(std::memcmp(preview.data(), ShapeTables[13], sizeof(float) * N), 0);
    EXPECT_EQ(WaveOf(g), sine);

    g.Reset(false);
    EXPECT_EQ(g.Edited.value, 5);
    EXPECT_EQ(WaveOf(g), sine);
    g.Edited.value = 13;
    // Puts 13 into the working copy before the reset. If the reset touched only the edited copy,
    // the next rebuild would produce the saw.
    g.ApplySettings();
    g.Reset(false);
    g.Rebuild();
    EXPECT_EQ(WaveOf(g), sine);  // the reset reached the working copy too
}

TEST(SignalGenerator, SettingsChangedIsPostedOnceUntilItRuns)
{
    YSignalGenerator g;
    EventArgument none;
    g.OnRandomized(none);  // no handler: nothing queued
    EXPECT_EQ(g.SettingsChanged.GetPendingCount(), 0);
    EXPECT_TRUE(g.RegenerateHarmonics);
    Receiver r;
    g.SettingsChanged.Connect(&r, &Receiver::On);
    // Two notifications before the queue runs must leave a single pending event.
    g.OnRandomized(none);
    g.OnRandomized(none);
    EXPECT_EQ(g.SettingsChanged.GetPendingCount(), 1);
    g.SettingsChanged.ClearPending();

    // In the Normal mode the randomize step changes nothing.
    const double value = g.Edited.value;
    const HarmonicsSettings harmonics = g.EditedHarmonics;
    g.AfterRandomize();
    EXPECT_EQ(g.Edited.value, value);
    EXPECT_EQ(std::memcmp(&harmonics, &g.EditedHarmonics, sizeof harmonics), 0);
}

// A refused save must leave the element without attributes and children. The same call with the
// fourth argument true goes through and writes the attribute.
TEST(SignalGenerator, CancelledPresetNameWritesNothing)
{
    YSignalGenerator g;
    YElement preset("preset");
    YString name;
    EXPECT_FALSE(g.SavePreset(preset, 3, nullptr, false, name));
    EXPECT_EQ(preset.attributeCount, 0);
    EXPECT_FALSE(preset.HasChildren());
    EXPECT_TRUE(g.SavePreset(preset, 3, nullptr, true, name));  // quiet: no question
    EXPECT_NE(preset.FindAttribute("STEPPRESET"), nullptr);
}

TEST(SignalGenerator, ShapeBlendAndLayers)
{
    YSignalGenerator g;
    // 5.5: the average of shapes 5 and 6 scaled to peak 1.
    std::vector<float> w = Build(g, [](GeneratorSettings& s) { s.value = 5.5; });
    std::vector<float> mix(N);
    float peak = 0;
    for (int32_t i = 0; i < N; ++i) {
        // Value 5.5 gives tables 5 and 6 half the weight each; the peak is taken from the mixed
        // result, as in the build.
        mix[i] = ShapeTables[5][i] * 0.5f + ShapeTables[6][i] * 0.5f;
        peak = std::max(peak, std::fabs(mix[i]));
    }
    for (int32_t i = 0; i < N; i += 101)
        EXPECT_NEAR(w[i], mix[i] / peak, 1e-6);

    w = Build(g, [](GeneratorSettings& s) { s.value = -2; });
    EXPECT_EQ(g.Edited.value, -2);  // the working copy is written back, not the edited one
    EXPECT_EQ(g.Working.value, 0);
    EXPECT_EQ(std::memcmp(w.data(), ShapeTables[0], sizeof(float) * N), 0);
    w = Build(g, [](GeneratorSettings& s) { s.value = 20; });
    EXPECT_EQ(g.Working.value, 15);
    // This table need not peak at exactly 1, so normalising may scale it. The expected value
    // multiplies by the reciprocal, just as the build does, because dividing could round
    // differently and the comparison is exact.
    const float messPeak = FindPeakOf(ShapeTables[15]);
    for (int32_t i = 0; i < N; i += 7)
        ASSERT_EQ(w[i], ShapeTables[15][i] * (1.0f / messPeak)) << i;

    // The default custom shape at full depth, whatever "value" says.
    w = Build(g, [](GeneratorSettings& s) {
        s.value = 3;
        s.EnvelopeDepth = 1;
    });
    // The checked samples lie at 0, a quarter and three quarters of the period.
    EXPECT_NEAR(w[0], 0, 1e-6);
    EXPECT_NEAR(w[2048], 1, 1e-6);
    EXPECT_NEAR(w[6144], -1, 1e-6);

    // Without a custom sample its depth is written back as 0.
    Build(g, [](GeneratorSettings& s) {
        // Clears the envelope depth left by the previous build before setting the sample depth.
        s = GeneratorSettings();
        s.Depth = 0.7;
    });
    EXPECT_EQ(g.Working.Depth, 0);
}

// The first part goes through a full build; the later ones call RenderSteps directly, where the
// result is neither normalised nor guarded by the check for a positive step count.
TEST(SignalGenerator, StepSequence)
{
    YSignalGenerator g;
    g.StepItemCount = 3;
    std::vector<float> w = Build(g, [](GeneratorSettings& s) {
        s.StepDepth = 1;
        s.Item[0] = 1;
        s.Item[1] = -1;
        s.Item[2] = 1;
    });
    // Three steps split 8192 samples at 2730 and 5461, so both sides of each border are checked.
    EXPECT_EQ(w[0], 1);
    EXPECT_EQ(w[2729], 1);
    EXPECT_EQ(w[2730], -1);
    EXPECT_EQ(w[5460], -1);
    EXPECT_EQ(w[5461], 1);
    EXPECT_EQ(w[8191], 1);

    // "Linear up" from -1 (base lowest) or from 0.
    g.StepItemCount = 1;
    // Type 1 is the straight ramp. At level 1 it runs from -1 to 1 with the lowest base, and from
    // 0 to 1 without it.
    g.Types[0] = 1;
    std::vector<float> steps(N);
    g.RenderSteps(g.Edited, steps.data(), 1);
    EXPECT_EQ(steps[0], -1);
    EXPECT_NEAR(steps[N - 1], 1, 0.01);
    EXPECT_LT(steps[1000], steps[5000]);
    g.StepBaseLowest = false;
    g.RenderSteps(g.Edited, steps.data(), 1);
    EXPECT_EQ(steps[0], 0);
    EXPECT_NEAR(steps[N - 1], 1, 0.01);

    // Counts and types that the editors never store stay inside the tables.
    g.StepItemCount = 1000;
    g.Types[5] = 99;
    g.RenderSteps(g.Edited, steps.data(), 1);
    EXPECT_TRUE(AllFinite(steps.data(), N));
    // A negative count is raised to 1, so the whole period is one step.
    g.StepItemCount = -3;
    g.RenderSteps(g.Edited, steps.data(), 1);
    EXPECT_TRUE(AllFinite(steps.data(), N));

    // A stored level beyond what a float holds falls silent; the other steps keep their levels,
    // through the smoothing and the post-processing as well.
    g.StepItemCount = 2;
    g.Types[0] = g.Types[1] = 0;
    g.StepBaseLowest = true;
    // The first round checks exact levels without smoothing. The second adds smoothing and a scale
    // too large for float, so non-finite samples arise again after the first clearing.
    for (const double smoothness : {0.0, 0.5}) {
        w = Build(g, [&](GeneratorSettings& s) {
            s.Item[0] = -1e300;
            s.Item[1] = -0.5;
            s.Smoothness = smoothness;
            s.PostEnable = smoothness > 0;
            s.PostScale = 1e300;
        });
        // Starts at the guard before the period and covers N + 3 samples, so all three guards are
        // checked too.
        EXPECT_TRUE(AllFinite(g.Wave - 1, N + 3)) << smoothness;
        if (smoothness == 0) {
            EXPECT_EQ(w[100], 0);
            // The overflowing half is silenced before the peak is measured, so the peak is 0.5 and
            // -0.5 becomes -1.
            EXPECT_EQ(w[N - 100], -1) << "normalised by the finite step";
        }
    }
}

TEST(SignalGenerator, ShapeOperations)
{
    YSignalGenerator g;
    // Without normalising, moved samples can be compared directly with the base wave.
    g.Normalize = false;
    // Every sample of the saw has a different value, so a move that is off by one sample shows up.
    const std::vector<float> base = Build(g, [](GeneratorSettings& s) { s.value = 13; });  // the saw
    struct Case {
        const char* name;
        double phase;
        int32_t from, to;  // base[from] ends at to
    };
    // Phases 1, 2 and 1e12 give shifts outside 1 to 8191 samples, and the wave must come back
    // unchanged.
    const Case phases[] = {
        {"0.25", 0.25, 0, 2048}, {"-0.25", -0.25, 0, 6144}, {"1", 1, 0, 0}, {"2", 2, 0, 0}, {"1e12", 1e12, 0, 0}};
    for (const Case& c : phases) {
        SCOPED_TRACE(c.name);
        std::vector<float> w = Build(g, [&](GeneratorSettings& s) {
            s = GeneratorSettings();
            s.value = 13;
            s.Phase = c.phase;
        });
        EXPECT_EQ(w[c.to], base[c.from]);
        if (c.to == 0) {
            EXPECT_EQ(w, base);
        }
    }

    std::vector<float> halved = Build(g, [](GeneratorSettings& s) {
        s = GeneratorSettings();
        s.value = 13;
        s.Halve = 0.5;
    });
    // Halve 0.5 shifts the middle by trunc(0.5 * 4094) = 2047 samples, which takes sample 4096 to
    // 6143. The two ends stay in place.
    EXPECT_EQ(halved[6143], base[4096]);
    EXPECT_EQ(halved[0], base[0]);
    EXPECT_EQ(halved[8191], base[8191]);
    // Beyond the editors' range "Halve" and "Skew" build like their limits.
    struct Beyond {
        double GeneratorSettings::*field;
        double value;
    };
    for (const Beyond& b : {Beyond{&GeneratorSettings::Halve, 7.0}, Beyond{&GeneratorSettings::Skew, 3.0},
                            Beyond{&GeneratorSettings::Halve, -7.0}, Beyond{&GeneratorSettings::Skew, -3.0}}) {
        // The pointer to member lets one loop body serve both settings.
        const auto field = b.field;
        const double beyond = b.value;
        std::vector<float> atLimit = Build(g, [&](GeneratorSettings& s) {
            s = GeneratorSettings();
            s.value = 6;
            s.*field = beyond > 0 ? 1 : -1;
        });
        std::vector<float> outside = Build(g, [&](GeneratorSettings& s) {
            s = GeneratorSettings();
            s.value = 6;
            s.*field = beyond;
        });
        // Exact equality holds because the setting is limited before any arithmetic uses it.
        EXPECT_EQ(outside, atLimit);
        EXPECT_TRUE(AllFinite(outside.data(), N));
    }
    // Full skew keeps the ends and every read inside the table, for any amount.
    for (double amount : {0.5, -0.5, 300.0, -300.0}) {
        std::vector<float> w = Build(g, [&](GeneratorSettings& s) {
            s = GeneratorSettings();
            s.value = 13;
            s.FullSkew = amount;
        });
        EXPECT_EQ(w[0], base[0]);
        EXPECT_TRUE(AllFinite(w.data(), N));
    }
}

TEST(SignalGenerator, AddedHarmonicsAgainstTheirFormula)
{
    YSignalGenerator g;
    // Level 0 everywhere with "Fundamental" 0: unchanged.
    g.Fundamental = 0;
    std::vector<float> w = Build(g, [](GeneratorSettings&) {});
    EXPECT_EQ(std::memcmp(w.data(), ShapeTables[5], sizeof(float) * N), 0);
    g.Fundamental = 1;
    w = Build(g, [](GeneratorSettings& s) { s.Harmonic[0] = 0.5; });
    double peak = 0;
    std::vector<double> expected(N);
    for (int32_t i = 0; i < N; ++i) {
        // Harmonic[0] is the second harmonic, so it adds a sine of twice the frequency at half
        // level. The sum is divided by its own peak because normalising is on.
        expected[i] = std::sin(2 * std::numbers::pi * i / N) + 0.5 * std::sin(4 * std::numbers::pi * i / N);
        peak = std::max(peak, std::fabs(expected[i]));
    }
    double worst = 0;
    for (int32_t i = 0; i < N; ++i)
        worst = std::max(worst, std::fabs(w[i] - expected[i] / peak));
    EXPECT_LT(worst, 1e-6);
    // A phase in periods: a quarter of the doubled sine's period... and negative phases wrap.
    for (double phase : {0.25, -0.25, 0.999, 1e12}) {
        w = Build(g, [&](GeneratorSettings& s) {
            s.Harmonic[0] = 0.5;
            s.HarmonicPhase[0] = phase;
        });
        EXPECT_TRUE(AllFinite(w.data(), N));
    }
}

TEST(SignalGenerator, SmoothingNormalisationAndPostProcessing)
{
    YSignalGenerator g;
    std::vector<float> w = Build(g, [](GeneratorSettings& s) {
        s.value = 11;
        // 0.003 * 256 is 0.768, which is raised to the smallest width of 1.
        s.Smoothness = 0.003;  // width 1: unchanged
    });
    EXPECT_EQ(w, std::vector<float>(ShapeTables[11], ShapeTables[11] + N));  // -0 and +0 compare equal
    // The rectangle is still selected from the build before; only the smoothing changes, to the
    // full width of 256.
    w = Build(g, [](GeneratorSettings& s) { s.Smoothness = 1; });
    EXPECT_EQ(g.Smoothing.halfLength, 256);
    EXPECT_LT(std::fabs(w[4096 + 3]), 0.5f);  // the edge is smoothed out
    EXPECT_TRUE(AllFinite(w.data(), N));

    // Below the peak floor of 0.1 a wave is multiplied by 10.
    g.StepItemCount = 1;
    // Starts from default settings so that the smoothing of the last build does not carry over.
    w = Build(g, [](GeneratorSettings& s) {
        s = GeneratorSettings();
        s.StepDepth = 1;
        s.Item[0] = 0.05;
    });
    EXPECT_NEAR(w[100], 0.5, 1e-6);

    // The single flat step stays active for the rest of the test, so every sample equals Item[0]
    // before post-processing.
    g.Normalize = false;
    for (const bool wrap : {false, true}) {
        w = Build(g, [&](GeneratorSettings& s) {
            s.Item[0] = 0;
            s.PostEnable = true;
            s.PostScale = 2;
            s.PostAdd = 0.5;
            s.PostWrap = wrap;
        });
        // The offset is (1 + 2) * 0.5 = 1.5.
        EXPECT_EQ(w[10], wrap ? -0.5f : 1.0f);  // 2·0 + 1.5 folds to -0.5 or clamps to 1
    }
    g.Invert = true;
    w = Build(g, [](GeneratorSettings& s) {
        s.PostEnable = false;
        s.Item[0] = 0.5;
    });
    EXPECT_EQ(w[10], -0.5f);
}

TEST(SignalGenerator, TransformsThroughTheirCurves)
{
    YSignalGenerator g;
    g.TransformEnable = true;  // the identity: x = y
    std::vector<float> w = Build(g, [](GeneratorSettings&) {});
    // The curve reaches 1 at the last sample, so sample k reads position k * 8192 / 8191, less
    // than one sample too far. The sine changes by at most about 0.0008 per sample, which the
    // tolerance covers.
    for (int32_t k = 1; k < N - 1; k += 331)
        EXPECT_NEAR(w[k], ShapeTables[5][k], 2e-3);
    g.TransformEnable = false;
    g.AmplitudeTransformEnable = true;
    // Lowering the right end point makes the curve flat at -1, so each input level must give -1.
    // The point is changed in place, so the change counter is advanced by hand afterwards.
    g.AmplitudeTransform.GetPoint(1).y = -1;  // (-1, -1) to (1, -1): every value -1
    g.AmplitudeTransform.BumpChangeCounter();
    w = Build(g, [](GeneratorSettings&) {});
    EXPECT_EQ(w[1234], -1);
}
