// The Normal-mode wave build: blended basic shapes, the custom shape, steps and custom sample
// layers, then the shape operations, smoothing, normalisation, the amplitude transformation,
// post-processing and inversion.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/generator/FiniteValues.h"
#include "audio/generator/ShapeTables.h"
#include "audio/generator/YSignalGenerator.h"
#include "core/ScratchBlock.h"
#include "dsp/FloatKernels.h"
#include "dsp/envelope/EnvelopeCurve.h"

namespace {

// The shape tables are copied and mixed with this length, and ApplyHalve uses fixed positions
// around 4096, so N has to stay equal to ShapeLength.
constexpr int32_t N = WaveLength;
// A layer below this depth is off; from the full depth on it replaces what is below it.
constexpr double kLayerOff = 1e-5;
constexpr double kLayerFull = 0.99999;

void Copy(float* to, const float* from)
{
    std::memcpy(to, from, sizeof(float) * N);
}

// X·(1 - d) + Y·d with both weights rounded to float.
void Mix(float* out, const float* x, const float* y, double d)
{
    MixBuffers(out, x, y, N, static_cast<float>(1 - d), static_cast<float>(d));
}

// The table read at a fractional position, linearly, wrapping from sample 8191 to 0. Positions
// outside 0..8191 (and not-a-number) are limited to it, so no read leaves the table.
float ReadAt(const float* g, double p)
{
    if (!(p >= 0))
        p = 0;
    if (p > N - 1)
        p = N - 1;
    const double whole = std::trunc(p);
    const int32_t i0 = static_cast<int32_t>(whole);
    // At p = 8191 the neighbour wraps to sample 0, but f is 0 there, so the result is sample 8191
    // itself.
    const int32_t i1 = (i0 + 1) % N;
    const double f = p - whole;
    return static_cast<float>((double(g[i1]) - double(g[i0])) * f + double(g[i0]));
}

// Samples the curve at 0, step, 2 * step and so on. A step of 1/N stops one sample short of 1,
// which belongs to the next period; 1/(N - 1) puts the last sample on 1.
void RenderCurve(YEnvelope& envelope, float* out, double step)
{
    EnvelopeCurve curve(&envelope);
    curve.EvaluateRange(out, 0.0, step, N);
}

// Rotates the wave to the right: phase 0.25 moves sample 0 to 2048, and -0.25 becomes -2048 + 8192
// = 6144. Only shifts of 1 to 8191 samples act; phase 1 gives 8192 and leaves the wave as it is. g
// is overwritten as the source copy.
void ApplyPhase(float* w, float* g, double phase)
{
    // Written as a negated comparison so that not-a-number also returns here; the other operations
    // do the same.
    if (!(std::fabs(phase) >= 1e-10))
        return;
    double n = std::nearbyint(phase * N);
    if (n < 0)
        n += N;
    // Compared as a double first: a stored phase of 1e12 has no int form.
    if (!(n >= 1 && n <= N - 1))
        return;
    const int32_t shift = static_cast<int32_t>(n);
    Copy(g, w);
    std::memcpy(w + shift, g, sizeof(float) * size_t(N - shift));
    std::memcpy(w, g + N - shift, sizeof(float) * size_t(shift));
}

void ApplySkew(float* w, float* g, double skew)
{
    if (!(std::fabs(skew) >= 1e-10))
        return;
    // The editors' range: beyond it the cubic would leave 0..1.
    skew = std::clamp(skew, -1.0, 1.0);
    // The cubic maps 0 to 0, 0.5 to 0.5 and 1 to 1, with slope e at both ends. For skew 1, e is 3
    // and the curve is 4x³ - 6x² + 3x.
    const double e = std::pow(3.0, skew);
    const double a = 2 * e - 2;
    const double b = 3 - 3 * e;
    Copy(g, w);
    for (int32_t k = 0; k < N; ++k) {
        const double x = double(k) / (N - 1);
        const float y = static_cast<float>(a * x * x * x + b * x * x + e * x);
        w[k] = ReadAt(g, (N - 1) * double(y));
    }
}

void ApplyFullSkew(float* w, float* g, double fullSkew)
{
    if (!(std::fabs(fullSkew) >= 1e-10))
        return;
    Copy(g, w);
    // Needs no limit on the amount: a huge or infinite exponent sends pow to 0 for x below 1 and
    // keeps 1 at x = 1, so positions stay within the table. With fullSkew 1 the exponent is 10 and
    // the middle of the wave reads near position 8; with -1 it reads near 8183.
    const double e = std::pow(10.0, std::fabs(fullSkew));
    for (int32_t k = 0; k < N; ++k) {
        const double x = double(k) / (N - 1);
        const double p = fullSkew > 0 ? (N - 1) * std::pow(x, e) : (N - 1) * (1 - std::pow(1 - x, e));
        w[k] = ReadAt(g, p);
    }
}

void ApplyHalve(float* w, float* g, double halve)
{
    if (!(std::fabs(halve) >= 1e-10))
        return;
    // The editors' range: beyond it the middle would leave the period.
    halve = std::clamp(halve, -1.0, 1.0);
    // The middle moves by o samples, at most 4094 either way, so each half keeps at least its two
    // end samples and both divisors below stay at 1 or more. Halve 0.5 gives o = 2047 and length =
    // 6142, so old sample 4096 lands on 6143.
    const int32_t o = static_cast<int32_t>(std::trunc(halve * 4094));
    if (o == 0)
        return;
    Copy(g, w);
    const int32_t length = 4095 + o;
    w[0] = g[0];
    double position = 0;
    const double step = 4095.0 / length;
    for (int32_t m = 1; m < length; ++m) {
        position += step;
        w[m] = ReadAt(g, position);
    }
    // The end samples of both halves are copied directly, so rounding gathered in position cannot
    // shift them.
    w[length] = g[4095];
    w[length + 1] = g[4096];
    position = 4096;
    const double step2 = 4095.0 / (4095 - o);
    for (int32_t m = 1; m <= 4094 - o; ++m) {
        position += step2;
        w[length + 1 + m] = ReadAt(g, position);
    }
    w[N - 1] = g[N - 1];
}

int32_t WrapIndex(int64_t j)
{
    // The remainder of a negative number is negative in C++: -1 becomes -1, then 8191.
    const int64_t r = j % N;
    return static_cast<int32_t>(r < 0 ? r + N : r);
}

void AddHarmonics(float* w, float* g, const GeneratorSettings& s, double fundamental)
{
    bool any = false;
    for (double h : s.Harmonic)
        any = any || std::fabs(h) >= 1e-10;
    // Without any harmonic the wave is left alone, so the fundamental level has no effect either.
    if (!any)
        return;
    // The copy is taken before the fundamental is scaled, so harmonic levels refer to the unscaled
    // wave.
    Copy(g, w);
    if (std::fabs(fundamental - 1) >= 1e-10)
        ScaleBuffer(w, w, N, static_cast<float>(fundamental));
    for (int32_t n = 2; n <= 8; ++n) {
        const double h = s.Harmonic[n - 2];
        if (!(std::fabs(h) >= 1e-10))
            continue;
        // Dropping whole periods keeps the later conversion to int in range. An infinite phase
        // comes out as not-a-number and counts as 0.
        double p = std::fmod(s.HarmonicPhase[n - 2], 1.0);
        if (!std::isfinite(p))
            p = 0;
        if (std::fabs(p) < 1e-10) {
            const float level = static_cast<float>(h);
            // Harmonic n reads the copy n times as fast: for n = 3, sample 3000 reads 9000 - 8192
            // = 808.
            for (int32_t i = 0; i < N; ++i)
                w[i] += level * g[(int64_t(n) * i) % N];
            continue;
        }
        const double p0 = p * N;
        const double whole = std::trunc(p0);
        const int32_t i0 = static_cast<int32_t>(whole);
        const double f = p0 - whole;
        for (int32_t i = 0; i < N; ++i) {
            const int32_t j = WrapIndex(int64_t(i0) + int64_t(n) * i);
            const int32_t j1 = (j + 1) % N;
            w[i] += static_cast<float>(h * ((double(g[j1]) - double(g[j])) * f + double(g[j])));
        }
    }
}

}  // namespace

void YSignalGenerator::RenderSteps(const GeneratorSettings& settings, float* out, double depth) const
{
    // Stored counts beyond the 32 steps are limited to them.
    const int32_t n = std::clamp(StepItemCount, 1, StepCapacity);
    int32_t start = 0;
    for (int32_t m = 0; m < n; ++m) {
        // Each end is computed from the whole length, so rounding leaves no gap and the last step
        // ends exactly on N. Three steps end at 2730, 5461 and 8192.
        const int32_t end = static_cast<int32_t>(std::trunc(double(m + 1) * N / n));
        const int32_t length = end - start;
        const double level = settings.Item[m] * depth;
        const int32_t type = Types[m] >= 0 && Types[m] < StepShapeCount ? Types[m] : 0;
        float* span = out + start;
        if (type == 0) {
            std::fill(span, span + length, static_cast<float>(level));
        } else {
            const float* shape = StepShapeTables[type];
            for (int32_t j = 0; j < length; ++j) {
                // j is below length, so the index stays at 1023 or less, and 8191 * 1024 fits in
                // 32 bits.
                const double s = shape[(uint32_t(j) * 1024u) / uint32_t(length)];
                // With the lowest base the shape runs from -1 to the level, otherwise from 0 to
                // it. Level 0.5 at s = 0.5 gives -0.25 or 0.25.
                span[j] = StepBaseLowest ? static_cast<float>(s * (level + 1)) - 1 : static_cast<float>(s * level);
            }
        }
        start = end;
    }
}

// The operations work in scratch tables in a fixed order, each on the result of the one before;
// out is written only by FinishShapeWave. The settings are not const because LayerShapeWave stores
// the limited value and Depth back into them.
void YSignalGenerator::BuildShapeWave(float* out, GeneratorSettings& s)
{
    // Three scratch tables.
    ScratchBlock scratch(3 * N);
    float* w = scratch.Data();
    float* g = w + N;
    float* h = g + N;
    LayerShapeWave(s, w, g, h);
    ApplyPhase(w, g, s.Phase);
    ApplySkew(w, g, s.Skew);
    ApplyFullSkew(w, g, s.FullSkew);
    ApplyHalve(w, g, s.Halve);
    AddHarmonics(w, g, s, Fundamental);
    if (TransformEnable)
        TransformShapeWave(w, g, h);
    FinishShapeWave(out, w, s);
}

void YSignalGenerator::LayerShapeWave(GeneratorSettings& s, float* w, float* g, float* h)
{
    double v = s.value;
    if (!(v >= 0))
        v = 0;
    if (v > 15)
        v = 15;
    s.value = v;
    // Value 15 is taken as pair 14 and 15 with full weight on 15, so b + 1 never passes the last
    // table. Value 5.5 gives b = 5 and a = 0.5.
    int32_t b = 14;
    double a = 1;
    if (v < 15) {
        b = static_cast<int32_t>(std::trunc(v));
        a = v - b;
    }

    if (!CustomSampleLoaded)
        s.Depth = 0;
    const double e = s.EnvelopeDepth;
    const double t = s.StepDepth;
    const double c = s.Depth;
    const bool shapeOn = e >= kLayerOff;
    const bool stepsOn = t >= kLayerOff && StepItemCount > 0;
    const bool sampleOn = CustomSampleLoaded && c >= kLayerOff;

    if (sampleOn && c >= kLayerFull) {
        Copy(w, CustomSample);
        return;
    }
    if (stepsOn && t >= kLayerFull && !sampleOn) {
        RenderSteps(s, w, t);
        return;
    }
    // Steps go to h because g is needed for the custom curve before the steps are mixed in.
    if (stepsOn)
        RenderSteps(s, h, t);
    // When a layer at full depth will overwrite w, the base blend is skipped. One of the copies
    // below then fills w before anything reads it.
    const bool replaced = (shapeOn && e >= kLayerFull) || (stepsOn && t >= kLayerFull);
    if (!replaced)
        Mix(w, ShapeTables[b], ShapeTables[b + 1], a);
    if (shapeOn && !(stepsOn && t >= kLayerFull)) {
        RenderCurve(CustomShape, g, 1.0 / N);
        if (e >= kLayerFull)
            Copy(w, g);
        else
            Mix(w, w, g, e);
    }
    if (stepsOn) {
        if (t >= kLayerFull)
            Copy(w, h);
        else
            Mix(w, w, h, t);
    }
    if (sampleOn)
        Mix(w, w, CustomSample, c);
}

void YSignalGenerator::TransformShapeWave(float* w, float* g, float* h)
{
    Copy(g, w);
    RenderCurve(Transform, h, 1.0 / (N - 1));
    ClampBuffer(h, h, N, 0.0f, 1.0f);
    for (int32_t k = 0; k < N; ++k) {
        // The curve gives the read position as a fraction of the period. A value of 1 gives 8192,
        // which wraps to sample 0.
        double p = static_cast<float>(h[k] * float(N));
        if (p >= N)
            p -= N;
        w[k] = ReadAt(g, p);
    }
}

void YSignalGenerator::FinishShapeWave(float* out, float* w, const GeneratorSettings& s)
{
    // Stored levels and factors are any finite double, and beyond what a float holds they come
    // out infinite: such samples fall silent before the smoothing would spread them.
    ZeroNonFinite(w, N);
    if (s.Smoothness > 1e-10) {
        // Setting the width and applying it happen under one lock, so no other user of the lock
        // can change the width in between.
        ScopedLock lock(SmoothingLock);
        Smoothing.SetWidth(std::clamp(s.Smoothness * 256, 1.0, 256.0), 0);
        Smoothing.Apply(w, w, N, true);
    }

    if (Normalize) {
        // The floor limits the gain to 10 and avoids dividing by 0 for a silent wave: a peak of
        // 0.05 ends at 0.5.
        const float peak = std::max(FindPeak(w, N), 0.1f);
        ScaleBuffer(out, w, N, 1.0f / peak);
    } else {
        Copy(out, w);
    }

    if (AmplitudeTransformEnable) {
        EnvelopeCurve curve(&AmplitudeTransform);
        curve.EvaluateAt(out, out, N);
    }

    if (s.PostEnable) {
        // The offset grows with the scale, so PostAdd 1 lifts even a sample of -1 to the upper
        // limit: -scale + (1 + scale) = 1.
        ScaleAndOffsetBuffer(out, out, N, static_cast<float>(s.PostScale),
                             static_cast<float>((1 + s.PostScale) * s.PostAdd));
        if (s.PostWrap) {
            // Subtracts the nearest multiple of 2, which folds the sample into -1..1: 1.5 becomes
            // -0.5, while 1 stays 1 because the tie rounds to the even 0.
            for (int32_t i = 0; i < N; ++i)
                out[i] = out[i] - 2 * std::nearbyint(out[i] * 0.5f);
        } else {
            ClampBuffer(out, out, N, -1.0f, 1.0f);
        }
    }

    if (Invert)
        NegateBuffer(out, N);
    // A scale or offset too large for float can produce new non-finite samples after the first
    // clearing.
    ZeroNonFinite(out, N);
}
