// The Harmonics mode: synthesis of the wave from 256 harmonics, analysis of a wave into them,
// the harmonics generator with its post-processing, and the randomising of its parameters.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "audio/generator/ShapeTables.h"
#include "audio/generator/YSignalGenerator.h"
#include "core/ScratchBlock.h"
#include "dsp/FloatKernels.h"
#include "text/FrameworkRandom.h"

namespace {

constexpr int32_t N = WaveLength;
constexpr int32_t H = HarmonicCapacity;
constexpr double kTwoPi = 2 * std::numbers::pi;

// The consonance of each interval within the octave, by semitones.
constexpr double kHarmonicWeights[12] = {1.0, 0.1, 0.6, 0.3, 0.3, 0.5, 0.15, 0.8, 0.15, 0.4, 0.45, 0.2};

// The harmonics generator's own random series: the same seed gives the same table.
class SeededSeries {
public:
    // The arithmetic is unsigned and wraps at 64 bits, so negative seeds are valid too. Seed 0
    // gives state 0, and its first draw is 2531011 / 2^64, almost 0.
    explicit SeededSeries(int64_t seed)
    {
        const uint64_t s = uint64_t(seed);
        m_state = s * (s * 0xABCDEF12u + 0xABCDEF12u);
    }
    double Next()
    {
        m_state = m_state * 214013u + 2531011u;
        if (m_state == ~uint64_t(0))
            return 0;
        return double(m_state) / 18446744073709551616.0;
    }

private:
    uint64_t m_state;
};

// A draw of the framework's generator as a double in 0..1 (0 for the largest value).
double FrameworkUnit(uint32_t v)
{
    if (v == 0xFFFFFFFFu)
        return 0;
    // The factor 2^32 + 1 repeats the 32 bits in the lower half of a 64-bit number, which is then
    // divided by 2^64. The largest value that gets here, 0xFFFFFFFE, gives about 0.9999999998.
    return double(v) * 4294967297.0 / 18446744073709551616.0;
}

// Maps a consonance w in 0..1 to a level factor. At d = 0 the factor is 1 for any w; positive d
// favours consonant intervals, negative d dissonant ones. The branches meet at their borders: w at
// 0.5 and 1 - w at -0.5. With w = 0.6 and d = 0.25 the result is 0.3 + 0.5 = 0.8.
double HarmonicityFactor(double w, double d)
{
    if (d >= 0.5)
        return std::pow(w, (d - 0.5) * 8 + 1);
    if (d >= 0)
        return w * 2 * d + (1 - 2 * d);
    if (d > -0.5)
        return 1 + 2 * d * w;
    return std::pow(1 - w, (-0.5 - d) * 8 + 1);
}

// The stages work in place, each on the result of the one before, so their order matters. The
// noise continues the caller's series and therefore depends on how many draws were made before.
void PostProcess(HarmonicsSettings& hb, SeededSeries& series)
{
    float* mag = hb.Magnitudes;
    bool ran = false;
    if (std::fabs(hb.Sharpen) >= 1e-10) {
        // The exponent runs from 0.25 at -1 to 4 at 1: a level of 0.5 becomes about 0.84 or
        // 0.0625.
        PowBuffer(mag, mag, H, static_cast<float>(std::pow(2.0, 2 * hb.Sharpen)));
        ran = true;
    }
    if (hb.Noise > 1e-5) {
        // Starts at 1, so the fundamental gets no noise.
        for (int32_t i = 1; i < H; ++i) {
            const double r = 2 * series.Next() - 1;
            mag[i] = static_cast<float>(std::clamp(double(mag[i]) + r * hb.Noise, 0.0, 1.0));
        }
        ran = true;
    }
    if (hb.Clean > 1e-5) {
        const float l = static_cast<float>(hb.Clean);
        // Levels between m and l are stretched down to 0 instead of being cut at a hard edge. With
        // l = 0.5, m is 0.45: 0.475 becomes 0.25 and 0.5 stays 0.5.
        const float m = 0.9f * l;
        for (int32_t i = 0; i < H; ++i) {
            if (mag[i] < m)
                mag[i] = 0;
            else if (mag[i] <= l)
                mag[i] = (mag[i] - m) * l / (l - m);
        }
        ran = true;
    }
    if (hb.Compress > 1e-5) {
        // Limited to the window's range: from 1.002 on the knee o would be 0 or negative.
        const double v = std::min(hb.Compress, 1.0);
        const float o = static_cast<float>(v * -0.499 + 0.5);
        // Two straight lines meet at the knee, where o maps to 1 - o, while 0 and 1 stay fixed.
        // Compress 0.5 gives o = 0.2505, so a level of 0.2505 rises to 0.7495.
        for (int32_t i = 0; i < H; ++i) {
            if (mag[i] < o)
                mag[i] = mag[i] * (1 - o) / o;
            else
                mag[i] = (mag[i] - o) * o / (1 - o) + (1 - o);
        }
        ran = true;
    }
    if (hb.Harmonize > 1e-5) {
        const float amount = static_cast<float>(hb.Harmonize);
        // Adds each harmonic to its octaves, weaker by amount at every doubling. Going downwards
        // means that a harmonic is used as a source before lower ones add to it; upwards, the
        // additions would pile up.
        for (int32_t i = 127; i >= 0; --i) {
            if (!(mag[i] >= 1e-5f))
                continue;
            float v = mag[i];
            int32_t j = 2 * i + 2;
            do {
                v *= amount;
                mag[j - 1] += v;
                // Harmonic j sits at index j - 1. Doubling a j above 128 would pass 256, the last
                // entry.
                if (j > 128)
                    break;
                j *= 2;
            } while (v >= 1e-5f);
        }
        ran = true;
    }
    if (ran)
        ClampBuffer(mag, mag, H, 0.0f, 1.0f);
}

}  // namespace

void YSignalGenerator::SynthesizeHarmonics(float* out, const HarmonicsSettings& hb)
{
    float sines[H];
    float cosines[H];
    float bins[2 * H];
    // Stored counts beyond the tables are limited to them.
    const int32_t n = std::clamp(Count, 1, H);
    ScaleBuffer(sines, hb.Phases, n, 6.2831855f);
    // Works in place: sines holds the angles on entry and their sines afterwards.
    SinCosBuffer(sines, cosines, sines, n);
    for (int32_t i = 0; i < n; ++i) {
        // Magnitudes are stored as square roots of the amplitude, so 0.5 sounds at 0.25.
        // AnalyseWave takes the matching root.
        const float level = hb.Magnitudes[i] * hb.Magnitudes[i];
        bins[2 * i] = sines[i] * level;
        bins[2 * i + 1] = -cosines[i] * level;
    }
    // The bins go straight into the transform's own input, never through the packed layout.
    // The division by 8192 of the inverse and the FFT's scale join the final scaling in one
    // pass: both are powers of two apart from the scale, so every sample is rounded as if each
    // were applied on its own (scale 1).
    GeneratorInverseBinsUndivided(bins, n, out);
    const float divide = (GeneratorFFT.divideInverse ? 1.0f / float(N) : 1.0f);
    const float scale = std::fabs(double(GeneratorFFT.scale) - 1) >= 1e-10 ? GeneratorFFT.scale : 1.0f;
    const float peak = FindPeak(out, N) * divide * scale;
    float factor = 1;
    if (Normalize) {
        if (peak > 1e-10f)
            factor = 1.0f / peak;
    } else if (double(peak) * 4096 > 1) {
        // Without Normalize the gain is 4096, reduced where the wave would exceed 1: a peak of
        // 0.0001 becomes about 0.41, a peak of 0.001 becomes exactly full scale.
        factor = 1.0f / peak;
    } else {
        factor = 4096.0f;
    }
    ScaleBuffer(out, out, N, factor * divide * scale);
    if (Invert)
        NegateBuffer(out, N);
}

void YSignalGenerator::AnalyseWave(const float* wave, float* magnitudes, float* phases)
{
    ScratchBlock scratch(N + 2 * H);
    float* spectrum = scratch.Data();
    float* m = spectrum + N;
    float* angles = m + H;
    {
        ScopedLock lock(Lock, LockMode{.wait = true, .exclusive = true});
        // The transform overwrites its input, and the caller may pass the generator's own Wave, so
        // it runs on a copy.
        std::memcpy(spectrum, wave, sizeof(float) * N);
        GeneratorForward(spectrum);
    }
    // Skipping two floats leaves out the constant part, so index 0 is the fundamental.
    ComplexMagnitude(m, spectrum + 2, H);
    ComplexPhase(angles, spectrum + 2, H);
    if (Normalize) {
        float mn = 0, mx = 0;
        FindMinMax(m, H, &mn, &mx);
        if (double(mx) - double(mn) >= 1e-10)
            OffsetAndScaleBuffer(m, m, H, -mn, 1.0f / (mx - mn));
    } else {
        ScaleBuffer(m, m, H, 1.0f / 4096);
        ClampBuffer(m, m, H, 0.0f, 1.0f);
    }
    SquareRootBuffer(magnitudes, m, H);
    for (int32_t i = 0; i < H; ++i) {
        if (!(magnitudes[i] > 0.001f)) {
            phases[i] = 0;
            continue;
        }
        // Undoes the (sin, -cos) order of the synthesis with a quarter turn; the extra full turn
        // keeps the fmod input positive. An angle of -pi/2 gives phase 0. Results just below 1 are
        // the same phase as 0 and are stored as 0.
        const double q = std::fmod(double(angles[i]) + std::numbers::pi / 2 + kTwoPi, kTwoPi) / kTwoPi;
        phases[i] = q < 0.99999 ? static_cast<float>(q) : 0.0f;
    }
    Mode = ModeHarmonics;
    Count = H;
    ApplySettings();
    Rebuild();
}

void YSignalGenerator::ConvertToHarmonics()
{
    if (Mode != ModeNormal)
        return;
    // The wave is copied and analysed before the rebuild inside this call replaces it.
    AnalyseWave(Wave, EditedHarmonics.Magnitudes, EditedHarmonics.Phases);
    ApplySettings();
    Rebuild();
}

void YSignalGenerator::GenerateHarmonics(HarmonicsSettings& hb)
{
    ScopedLock lock(Lock, LockMode{.wait = true, .exclusive = true});
    float* mag = hb.Magnitudes;
    float* ph = hb.Phases;
    double c = 1;
    if (SampleAvailable) {
        std::memcpy(mag, SampleMagnitudes, sizeof(float) * H);
        std::memcpy(ph, SamplePhases, sizeof(float) * H);
        // c is the generated share. Without a sample it stays 1; at SampleRatio 1 it is 0, and the
        // generator below is skipped with all its draws.
        c = 1 - hb.SampleRatio;
    }
    SeededSeries series(Seed);
    if (std::fabs(c) >= 1e-10) {
        float gen[H];
        // Low Fullness pushes most draws below 0, where the clamp silences them. At 0.5, lo is
        // about -0.98 and span about 2.17, so draws under 0.45 give 0. At 1 the level is the draw
        // itself.
        const double e = std::pow(1 - hb.Fullness, 10);
        const double lo = -1000 * e;
        const double span = 200 * e + 1 - lo;
        gen[0] = static_cast<float>((1 - hb.FundamentalMinimum) * series.Next() + hb.FundamentalMinimum);
        ph[0] = static_cast<float>(ph[0] * (1 - c));
        for (int32_t i = 1; i < H; ++i) {
            // The phase is drawn before the level. Changing this order would change the table that
            // a stored seed gives.
            ph[i] = static_cast<float>(series.Next() * c + ph[i] * (1 - c));
            // The distance from the fundamental in semitones. Harmonic 3 has q = 19.02 and k = 19,
            // so the weight is entry 7, 0.8, less about 0.0015 for being off the semitone.
            const double q = 12 * std::log2(double(i + 1));
            const double k = std::nearbyint(q);
            const double w = std::max(kHarmonicWeights[int32_t(k) % 12] - ((q - k) * 2) * ((q - k) * 2), 0.0);
            const double harmonicity = HarmonicityFactor(w, hb.Harmonicity);
            const double level = std::clamp(series.Next() * span + lo, 0.0, 1.0);
            const double x = double(i) / 256;
            const double slope = std::pow(hb.Slope >= 0 ? x : 1 - x, 10 * hb.Slope * hb.Slope);
            gen[i] = static_cast<float>(slope * level * harmonicity);
        }
        if (std::fabs(c - 1) < 1e-10) {
            std::memcpy(mag, gen, sizeof gen);
        } else {
            ScaleBuffer(mag, mag, H, static_cast<float>(1 - c));
            AccumulateScaled(mag, gen, H, static_cast<float>(c));
        }
    }
    // The loudest harmonic is brought to 1 first, so the thresholds in PostProcess are relative to
    // it. An all-zero table is left alone.
    const float peak = FindMaximum(mag, H);
    if (peak > 1e-10f)
        ScaleBuffer(mag, mag, H, 1.0f / peak);
    PostProcess(hb, series);
}

void YSignalGenerator::RandomizeHarmonicsGenerator(double amount)
{
    HarmonicsSettings& hb = EditedHarmonics;
    if (amount >= 0.9999999999) {
        auto draw = [] { return FrameworkUnit(FrameworkRandom::DrawUInt32()); };
        // The root favours high values: a draw of 0.25 already gives 0. The square used for Slope
        // favours low ones.
        hb.Harmonicity = 2 * std::sqrt(draw()) - 1;
        const double slope = draw();
        hb.Slope = 2 * slope * slope - 1;
        hb.Fullness = draw();
        hb.FundamentalMinimum = std::sqrt(draw());
        const uint32_t v = FrameworkRandom::DrawUInt32();
        Seed = v == 0xFFFFFFFFu ? 0 : int64_t(v);
        hb.Sharpen = draw() > 0.5 ? -1 : 2 * draw() - 1;
        // Each of these is switched off in about half of the cases.
        for (double* p : {&hb.Noise, &hb.Clean, &hb.Compress, &hb.Harmonize, &hb.SampleRatio})
            *p = draw() > 0.5 ? 0 : draw();
        return;
    }
    struct Move {
        double* value;
        double lo;
    };
    // Seed is not among the moves, so a partial change keeps the random series and shifts just the
    // parameters.
    const Move moves[] = {{&hb.Harmonicity, -1}, {&hb.Slope, -1},     {&hb.Fullness, 0}, {&hb.FundamentalMinimum, 0},
                          {&hb.Sharpen, -1},     {&hb.Noise, 0},      {&hb.Clean, 0},    {&hb.Compress, 0},
                          {&hb.Harmonize, 0},    {&hb.SampleRatio, 0}};
    for (const Move& m : moves) {
        // A step of at most amount either way, then limited: 0.1 with amount 0.3 and r = -0.8
        // would be -0.14 and becomes 0 where lo is 0.
        const double r = 2 * FrameworkUnit(FrameworkRandom::DrawUInt32()) - 1;
        *m.value = std::clamp(*m.value + r * amount, m.lo, 1.0);
    }
}
