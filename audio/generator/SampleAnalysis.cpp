// A recorded sample in the generator: the custom sample table, and the sample analyser of the
// harmonics generator (pitch, periods cut at rising crossings and averaged, harmonic analysis).

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/PitchDetector.h"
#include "audio/Spectrogram.h"
#include "audio/generator/FiniteValues.h"
#include "audio/generator/YSignalGenerator.h"
#include "core/ScratchBlock.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "dsp/FloatKernels.h"
#include "text/NumberText.h"

namespace {

constexpr int32_t N = WaveLength;
// Below this many samples a period gives no usable crossing search.
constexpr int32_t kShortestPeriod = 4;

}  // namespace

void StretchPeriodLinear(float* block, int32_t n)
{
    // Periods longer than the block are cut to it.
    if (n >= N || n <= 0)
        return;
    if (n == 1) {
        std::fill(block + 1, block + N, block[0]);
        return;
    }
    const double step = double(n - 1) / (N - 1);
    const float last = block[n - 1];
    // Downwards: every value is read before it is overwritten.
    for (int32_t i = N - 2; i >= 1; --i) {
        const double x = i * step;
        const double whole = std::trunc(x);
        const int32_t k = static_cast<int32_t>(whole);
        block[i] = static_cast<float>(double(block[k]) + (double(block[k + 1]) - double(block[k])) * (x - whole));
    }
    block[N - 1] = last;
}

void StretchPeriodCubic(const float* source, int32_t n, float* destination, double step)
{
    if (n <= 0)
        return;
    for (int32_t i = 0; i < N; ++i) {
        double x = i * step;
        if (!(x >= 0) || x > 2147483647.0)
            x = 0;
        const double whole = std::trunc(x);
        const int64_t k = static_cast<int64_t>(whole);
        const double t = x - whole;
        const double b = source[k % n];
        const double c = source[(k + 1) % n];
        const double a = source[(k + n - 1) % n];
        const double d = source[(k + 2) % n];
        destination[i] = static_cast<float>(b + t * (c - a) / 2 + t * t * (2 * c + a - (5 * b + d) / 2) +
                                            t * t * t * (3 * (b - c) - a + d) / 2);
    }
}

void YSignalGenerator::SetCustomSample(YSampleBuffer& sample)
{
    if (sample.frames <= 0 || sample.channels < 1)
        ThrowException("The specified sample is empty.");
    sample.Resample(N, {.highQuality = true, .level = false});
    std::memcpy(CustomSample, sample.GetChannel(0), sizeof(float) * N);
    ZeroNonFinite(CustomSample, N);
    const float peak = FindPeak(CustomSample, N);
    if (peak > 1)
        ScaleBuffer(CustomSample, CustomSample, N, 1.0f / peak);
    CustomSampleLoaded = true;
    RegenerateHarmonics = false;
    PostSettingsChanged();
}

void YSignalGenerator::ClearCustomSample()
{
    CustomSampleLoaded = false;
    RegenerateHarmonics = false;
    PostSettingsChanged();
}

namespace {

// The pitch the detector finds in about a second of the data (at least one block), or -1.
double DetectSampleFrequency(const float* data, int32_t remaining, double rate)
{
    PitchAnalysisBuffer analysis;
    analysis.detector.minFrequency = 20;
    const int32_t size = SpectrogramFftSize(rate);
    if (size != analysis.size) {
        analysis.size = size;
        analysis.SetSize();
    }
    analysis.detector.Configure(0.5, rate, size);
    analysis.Reset();
    const double second = std::nearbyint(rate);
    const int32_t n = std::max(second < double(remaining) ? static_cast<int32_t>(second) : remaining, N);
    analysis.Process(data, std::min(n, remaining));
    return analysis.detector.detectedFrequency;
}

// The first sample where the data rises from below 0 to 0 or above; remaining when none does.
int32_t FirstRisingZeroCrossing(const float* data, int32_t remaining)
{
    for (int32_t i = 1; i < remaining; ++i)
        if (data[i - 1] < 0 && 0 <= data[i])
            return i;
    return remaining;
}

// The periods that the analysis averages: where the first starts, its length by the pitch, the
// level of its first sample, and how each is stretched to the block (a DetectionMode).
struct PeriodSearch {
    const float* data;
    int32_t remaining;
    int32_t shortest;  // the pitch's period in whole samples
    float level;
    double period;
    int32_t mode;
};

// The length of the period at z: up to the next crossing at the search's level, a period never
// passing the block. last is set when the data ends first.
int32_t PeriodLengthAt(const PeriodSearch& search, int32_t z, bool& last)
{
    const float* data = search.data;
    for (int32_t o = search.shortest - 2;; ++o) {
        if (int64_t(z) + o + 1 >= int64_t(search.remaining) - 1) {
            last = true;
            return o + 1;
        }
        if (o >= N)
            return N;
        if (data[z + o - 1] < search.level && search.level <= data[z + o])
            return o;
    }
}

// One period of u samples at from, stretched to the block in tmp by the search's mode.
void StretchOnePeriod(const PeriodSearch& search, const float* from, int32_t u, float* tmp)
{
    if (search.mode == YSignalGenerator::DetectionQuick) {
        std::memcpy(tmp, from, sizeof(float) * size_t(u));
        StretchPeriodLinear(tmp, u);
    } else if (search.mode == YSignalGenerator::DetectionAccurateByDetection) {
        const float length = float(u) + search.level - 1;
        StretchPeriodCubic(from, u, tmp, double(length) / (N - 1));
    } else if (search.mode == YSignalGenerator::DetectionAccurateByPitch) {
        StretchPeriodCubic(from, u, tmp, search.period / (N - 1));
    }
}

struct PeriodAverage {
    int32_t length;  // of the last period taken (the shortest less 2 when none was)
    int32_t count;
};

// Sums the periods from z into acc, each stretched to the block through tmp, while the
// averaging amount lasts: whole periods while it is 1 or more, then the fraction left.
PeriodAverage SumPeriods(const PeriodSearch& search, int32_t z, double averaging, float* acc, float* tmp)
{
    PeriodAverage result{search.shortest - 2, 0};
    double a = averaging;
    while (a > 0.1) {
        if (int64_t(z) + search.shortest - 1 >= search.remaining)
            break;
        bool last = false;
        const int32_t u = std::min(PeriodLengthAt(search, z, last), N);
        result.length = u;
        StretchOnePeriod(search, search.data + z, u, tmp);
        if (a >= 1)
            AccumulateBuffer(acc, tmp, N);
        else
            AccumulateScaled(acc, tmp, N, static_cast<float>(a));
        ++result.count;
        a -= 1;
        z += u;
        if (last)
            break;
    }
    return result;
}

}  // namespace

void YSignalGenerator::AnalyzeHarmonicsSample()
{
    ScopedLock lock(Lock, LockMode{.wait = true, .exclusive = true});
    const YSampleBuffer& s = AnalysisSample;
    const int32_t frames = s.frames;
    const double rate = s.sampleRate;
    if (frames < N || s.channels < 1) {
        AnalysisMessage = YString("Sample was not loaded or is too short.");
        SampleAvailable = false;
        return;
    }
    const YString noPitch("Unable to detect the sample pitch.");
    double first = std::trunc(double(frames) * (std::isfinite(SamplePosition) ? SamplePosition : 0));
    first = std::max(std::min(first, double(frames) - 16384), 0.0);
    const int32_t start = static_cast<int32_t>(first);
    const float* data = s.GetChannel(0) + start;
    const int32_t remaining = frames - start;

    // Below 1 Hz of rate the detector gets no transform size and never finds a pitch.
    if (!(rate >= 1)) {
        AnalysisMessage = noPitch;
        SampleAvailable = false;
        return;
    }
    const double frequency = DetectSampleFrequency(data, remaining, rate);
    if (!(frequency > 10)) {
        AnalysisMessage = noPitch;
        SampleAvailable = false;
        return;
    }
    const double period = rate / frequency;
    const int32_t p = static_cast<int32_t>(std::min(std::trunc(period), double(N)));
    if (p < kShortestPeriod) {
        AnalysisMessage = noPitch;
        SampleAvailable = false;
        return;
    }

    const int32_t z = FirstRisingZeroCrossing(data, remaining);
    const float level = z < remaining ? data[z] : 0.0f;
    ScratchBlock scratch(2 * N);
    float* acc = scratch.Data();
    float* tmp = acc + N;
    std::fill(acc, acc + 2 * N, 0.0f);
    const PeriodSearch search{data, remaining, p, level, period, DetectionMode};
    const PeriodAverage average = SumPeriods(search, z, SampleAveraging, acc, tmp);
    const int32_t u = average.length;
    const int32_t count = average.count;

    const float peak = FindPeak(acc, N);
    if (peak > 1e-4f)
        ScaleBuffer(acc, acc, N, 1.0f / peak);
    PeriodSample.Configure(1, rate, N, false);
    std::memcpy(PeriodSample.GetChannel(0), acc, sizeof(float) * N);
    AnalyseWave(acc, SampleMagnitudes, SamplePhases);

    YFormatter message(YString("Sample was analyzed successfully.\nDetected pitch {0} Hz ({4}), length of a period "
                               "{1} samples ({2}), analyzed {3}"));
    message.Arg(frequency)
        .Arg(int64_t(u))
        .Arg(FormatTimeMs(u / rate))
        .Arg(FormatTimeMs(double(u) * count / rate))
        .Arg(FormatPitch(frequency));
    AnalysisMessage = message.Result();
    SampleAvailable = true;
}
