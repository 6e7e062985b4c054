/*
 * Draws a spectrogram of a buffer's first channel into a pixel array, with the columns divided
 * among tasks on a shared queue. RenderSpectrogram checks its input, creates the tasks on first
 * use, finds the gain and gives each task its own range of columns. A task centres a Hann-windowed
 * block on each column's frame, transforms it, maps the magnitudes to 1024 display points in
 * decibels and colours the rows from them. Tasks read the same settings and samples but write
 * separate pixels and own their work buffers.
 */
#include "audio/Spectrogram.h"

#include <cmath>
#include <cstring>

#include "audio/LogFrequencyMap.h"
#include "audio/SignalWindow.h"
#include "audio/YAlignedArray.h"
#include "audio/YFFT.h"
#include "audio/YSampleBuffer.h"
#include "core/YException.h"
#include "core/YModule.h"
#include "core/YTaskQueue.h"
#include "dsp/FloatKernels.h"
#include "platform/Cpu.h"

namespace {

constexpr int32_t DisplayPoints = 1024;

// The colour of a level v (0 … 1 over the range): 5v between two stops, NaN as the first.
uint32_t Colour(const uint32_t* colours, float v)
{
    float x = 5.0f * v;
    if (!(x > 0.0f))
        x = 0.0f;
    if (x > 4.0f)
        x = 4.0f;
    int32_t c = int32_t(x);
    if (c > 3)
        c = 3;
    // With v = 0.5, x is 2.5, so stops 2 and 3 mix with a = 128. The two ends return the stop
    // itself because the mix divides by 256, not 255: a byte of 255 would come out as 254.
    const int32_t a = int32_t(std::nearbyint((x - float(c)) * 255.0f));
    const uint32_t lower = colours[c];
    const uint32_t upper = colours[c + 1];
    if (a >= 255)
        return upper;
    if (a <= 0)
        return lower;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t u = (upper >> shift) & 0xFF;
        const uint32_t l = (lower >> shift) & 0xFF;
        out |= ((u * uint32_t(a) + l * uint32_t(255 - a)) >> 8) << shift;
    }
    return out;
}

}  // namespace

// Picks the power of two nearest to 4096 points at 48 kHz scaled by the rate, within 16 … 65536; a
// tie goes to the smaller. 44100 gives g = 3763, which is nearer to 4096 than to 2048. A NaN rate
// counts as 1.
int32_t SpectrogramFftSize(double sampleRate)
{
    double rate = sampleRate;
    if (!(rate > 1.0))
        rate = 1.0;
    if (rate > 1e7)
        rate = 1e7;
    const double g = std::nearbyint(4096.0 * rate / 48000.0);
    double h = g < 3 ? g : 1.0;
    if (g >= 3)
        while (h < g)
            h *= 2;
    double n = std::fabs(g - h) < std::fabs(g - h / 2) ? h : h / 2;
    if (n < 16)
        n = 16;
    if (n > 65536)
        n = 65536;
    return int32_t(n);
}

SpectrogramSettings::~SpectrogramSettings()
{
    // The settings own their tasks, and the array holds plain pointers, so they are deleted before
    // it is freed.
    for (int32_t i = 0; i < tasks.count; ++i)
        delete tasks.data[i];
    tasks.Free();
}

void SpectrogramTask::Run(YTaskQueue*, YTaskWorker*)
{
    platform::EnableFlushToZero();
    const SpectrogramSettings& s = *settings;
    const YSampleBuffer& buffer = *sample;
    const double rate = buffer.sampleRate;
    const int32_t n = SpectrogramFftSize(rate);
    const int32_t half = n / 2;
    map.Configure(n, DisplayPoints, rate, 20.0, 20000.0);
    window.Set(n, SignalWindow::Hann, false);
    fft.SetSize(n);
    const double floor = s.floorDb;
    // A range of at least 1 dB keeps the later division by ceiling - floor finite.
    const double ceiling = s.ceilingDb > floor + 1 ? s.ceilingDb : floor + 1;
    const float lo = float(std::exp(floor * 0.11512925464970228));
    const float hi = float(std::exp(ceiling * 0.11512925464970228));
    const int32_t columns = s.vertical ? target.height : target.width;
    const int32_t rows = s.vertical ? target.width : target.height;
    // The first column stands on startFrame and the last on endFrame, hence columns - 1.
    const double framesPerColumn = columns > 1 ? (double(s.endFrame) - double(s.startFrame)) / (columns - 1) : 0.0;
    scratch.SetCount(n + DisplayPoints);
    float* block = scratch.data;
    float* display = scratch.data + n;
    const float* channel = buffer.GetChannel(0);
    const int64_t frames = buffer.frames;
    const float rangeFactor = float(1.0 / (ceiling - floor));
    const double rowStart = DisplayPoints * s.displayLow;
    const double rowStep = DisplayPoints * (s.displayHigh - s.displayLow) / rows;
    for (int32_t i = firstColumn; i < endColumn; ++i) {
        std::memset(block, 0, sizeof(float) * size_t(n));
        double centreValue = std::nearbyint(double(s.startFrame) + i * framesPerColumn);
        // The clamps come before the cast, since converting NaN or a value too large for int64_t
        // is undefined. NaN lands far before the start and gives a silent column.
        if (!(centreValue > -1e15))
            centreValue = -1e15;
        if (centreValue > 1e15)
            centreValue = 1e15;
        const int64_t centre = int64_t(centreValue);
        // The centre frame always lands on block[half]. With n = 4096 and centre = 100, from is 0
        // and at is 1948, so frame 100 goes to 1948 + 100 = 2048. Frames outside the sample stay
        // zero.
        const int64_t from = centre - half > 0 ? centre - half : 0;
        const int64_t to = centre + half - 1 < frames ? centre + half - 1 : frames;
        const int64_t at = half - centre > 0 ? half - centre : 0;
        int64_t count = to - from;
        if (count > n - at)
            count = n - at;
        if (count > 0 && at < n) {
            if (std::fabs(gain - 1.0f) >= 1e-10f)
                ScaleBuffer(block + at, channel + from, int32_t(count), gain);
            else
                std::memcpy(block + at, channel + from, sizeof(float) * size_t(count));
        }
        ModulateBuffer(block, window.data.data, n);
        fft.Forward(block);
        ComplexMagnitude(map.magnitudes.data, block, half);
        // Dividing by the window's sum keeps levels independent of the transform size.
        const double inverseSum = 1.0 / window.sum;
        if (std::fabs(inverseSum - 1.0) >= 1e-10)
            ScaleBuffer(map.magnitudes.data, map.magnitudes.data, half, float(inverseSum));
        map.Map(map.magnitudes.data, display, {.useMax = false, .linear = false});
        ClampBuffer(display, display, DisplayPoints, lo, hi);
        // The logarithm needs an argument above zero, and a very low floor, such as -1000 dB,
        // makes lo 0 in float.
        ClampBelow(display, display, DisplayPoints, 1e-15f);
        LogBuffer(display, display, DisplayPoints);
        // This factor turns a natural logarithm into decibels; the exp calls for lo and hi use its
        // reciprocal.
        ScaleBuffer(display, display, DisplayPoints, 8.685889f);
        OffsetAndScaleBuffer(display, display, DisplayPoints, float(-floor), rangeFactor);
        for (int32_t j = 0; j < rows; ++j) {
            double position = rowStart + j * rowStep;
            if (!(position > 0))
                position = 0;
            if (position > DisplayPoints - 1)
                position = DisplayPoints - 1;
            const int32_t k = int32_t(position);
            // The last point is taken as it is, because interpolating there would read past the
            // display points.
            const float v = k >= DisplayPoints - 1 ? display[DisplayPoints - 1]
                                                   : display[k] + (display[k + 1] - display[k]) * float(position - k);
            const uint32_t colour = Colour(s.colours, v);
            const int32_t x = s.vertical ? j : i;
            // Rows count upwards from the bottom of the image, so the low end of the display range
            // is at the bottom; when vertical, time runs upwards instead.
            const int32_t y = target.height - 1 - (s.vertical ? i : j);
            target.pixels[size_t(y) * size_t(target.width) + size_t(x)] = colour;
        }
    }
}

void RenderSpectrogram(SpectrogramSettings& settings, const YSampleBuffer& sample, const SpectrogramTarget& target,
                       bool normalize)
{
    if (target.width <= 0 || target.height <= 0 || target.pixels == nullptr)
        ThrowException("Bitmap is not initialized.");
    const double rate = sample.sampleRate;
    if (sample.frames <= 0 || sample.channels <= 0 || sample.channelPointers.count <= 0 || !(rate >= 1.0) ||
        !std::isfinite(rate)) {
        std::memset(target.pixels, 0, sizeof(uint32_t) * size_t(target.width) * size_t(target.height));
        return;
    }
    const int32_t columns = settings.vertical ? target.height : target.width;
    YTaskQueue& queue = GetLibraryState().GetGeneralTaskQueue();
    // The tasks stay with the settings and keep their tables for the next render, so one settings
    // object can serve only one render at a time.
    if (settings.tasks.count == 0) {
        queue.SetWorkerCount(false, -1);
        const int32_t workers = queue.GetWorkerCount() > 0 ? queue.GetWorkerCount() : 1;
        for (int32_t k = 0; k < workers; ++k)
            settings.tasks.Add(new SpectrogramTask(&settings));
    }
    float gain = 1.0f;
    if (normalize) {
        // The peak is taken over all channels although only the first is drawn. Its lower limit
        // keeps the gain of a silent buffer at 1e10 or less.
        float peak = 0.0f;
        for (int32_t c = 0; c < sample.channels && c < sample.channelPointers.count; ++c) {
            const float p = FindPeak(sample.GetChannel(c), sample.frames);
            peak = p > peak ? p : peak;
        }
        gain = 1.0f / (peak > 1e-10f ? peak : 1e-10f);
    }
    const int32_t n = settings.tasks.count < columns ? settings.tasks.count : columns;
    for (int32_t k = 0; k < n; ++k) {
        SpectrogramTask* task = settings.tasks.data[k];
        // The task keeps plain pointers, so the sample and the pixels must live until the run has
        // finished.
        task->sample = &sample;
        task->target = target;
        task->gain = gain;
        // Neighbouring ranges share their bounds, so no column is missed or drawn twice: 10
        // columns over 4 tasks split at 0, 2, 5, 7 and 10. The product is formed in 64 bits so
        // that it cannot overflow.
        task->firstColumn = int32_t(int64_t(k) * columns / n);
        task->endColumn = int32_t(int64_t(k + 1) * columns / n);
    }
    queue.RunTasks(settings.tasks, 2, 0, n);
}
