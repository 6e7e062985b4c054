// A recorded sample in the generator: the custom sample table, and the sample analyser of the
// harmonics generator (pitch, periods cut at rising crossings and averaged, harmonic analysis).

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/PitchDetector.h"
#include "audio/Spectrogram.h"
#include "audio/generator/YSignalGenerator.h"
#include "core/BlockPool.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "dsp/FloatKernels.h"
#include "text/NumberText.h"

namespace {

constexpr int32_t N = WaveLength;
// Below this many samples a period gives no usable crossing search.
constexpr int32_t kShortestPeriod = 4;

void ZeroNonFinite(float* values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            values[i] = 0;
}

class ScratchBlock {
public:
    explicit ScratchBlock(int32_t floats) : m_block(BlockPool::Allocate(int32_t(sizeof(float)) * floats)) {}
    ~ScratchBlock() { BlockPool::Free(&m_block); }
    ScratchBlock(const ScratchBlock&) = delete;
    ScratchBlock& operator=(const ScratchBlock&) = delete;
    float* Data() const { return static_cast<float*>(m_block->data); }

private:
    PoolBlock* m_block;
};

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
    sample.Resample(N, true, false);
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
    double frequency = -1;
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
        frequency = analysis.detector.detectedFrequency;
    }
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

    int32_t z = remaining;
    for (int32_t i = 1; i < remaining; ++i) {
        if (data[i - 1] < 0 && 0 <= data[i]) {
            z = i;
            break;
        }
    }
    const float level = z < remaining ? data[z] : 0.0f;

    ScratchBlock scratch(2 * N);
    float* acc = scratch.Data();
    float* tmp = acc + N;
    std::fill(acc, acc + 2 * N, 0.0f);
    int32_t count = 0;
    double a = SampleAveraging;
    int32_t u = p - 2;
    while (a > 0.1) {
        if (int64_t(z) + p - 1 >= remaining)
            break;
        bool last = false;
        // The next crossing at the level of the first; a period never passes the block.
        for (int32_t o = p - 2;; ++o) {
            if (int64_t(z) + o + 1 >= int64_t(remaining) - 1) {
                u = o + 1;
                last = true;
                break;
            }
            if (o >= N) {
                u = N;
                break;
            }
            if (data[z + o - 1] < level && level <= data[z + o]) {
                u = o;
                break;
            }
        }
        u = std::min(u, N);
        if (DetectionMode == DetectionQuick) {
            std::memcpy(tmp, data + z, sizeof(float) * size_t(u));
            StretchPeriodLinear(tmp, u);
        } else if (DetectionMode == DetectionAccurateByDetection) {
            const float length = float(u) + level - 1;
            StretchPeriodCubic(data + z, u, tmp, double(length) / (N - 1));
        } else if (DetectionMode == DetectionAccurateByPitch) {
            StretchPeriodCubic(data + z, u, tmp, period / (N - 1));
        }
        if (a >= 1)
            AccumulateBuffer(acc, tmp, N);
        else
            AccumulateScaled(acc, tmp, N, static_cast<float>(a));
        ++count;
        a -= 1;
        z += u;
        if (last)
            break;
    }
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
