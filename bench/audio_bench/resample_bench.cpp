// Resampling 60 s of stereo: the high-quality path of YSampleBuffer::Resample against libsoxr
// (SOXR_HQ, one thread) converting the same channels.

#include <benchmark/benchmark.h>
#include <soxr.h>

#include <cmath>
#include <vector>

#include "audio/YSampleBuffer.h"

namespace {

// Both benchmarks convert the same two generated channels, a channel-dependent tone plus a quieter
// 5 kHz one, to the same number of output frames. The input is made before the timed loop, and the
// channels are kept separate throughout.
std::vector<float> Channel(int rate, int seconds, int channel)
{
    std::vector<float> out(static_cast<size_t>(rate) * size_t(seconds));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = float(0.4 * std::sin(2 * M_PI * (330.0 + 110 * channel) * double(i) / rate) +
                       0.1 * std::sin(2 * M_PI * 5000.0 * double(i) / rate));
    return out;
}

void BM_Resample(benchmark::State& state)
{
    const int from = int(state.range(0));
    const int to = int(state.range(1));
    const std::vector<float> left = Channel(from, 60, 0), right = Channel(from, 60, 1);
    const int frames = int(left.size());
    // Multiplied in 64 bits before dividing: 2880000 * 44100 does not fit in 32 bits. For 48000 to
    // 44100 the result is 2646000 frames.
    const int newFrames = int(int64_t(frames) * to / from);
    for (auto _ : state) {
        // Resample changes the buffer itself, so each pass needs a newly filled one; the pause
        // keeps that filling out of the measurement.
        state.PauseTiming();
        YSampleBuffer buffer;
        buffer.Configure(2, from, frames, false);
        std::copy(left.begin(), left.end(), buffer.GetChannel(0));
        std::copy(right.begin(), right.end(), buffer.GetChannel(1));
        state.ResumeTiming();
        buffer.Resample(newFrames, {.highQuality = true, .level = false});
        benchmark::DoNotOptimize(buffer.GetChannel(1)[newFrames - 1]);
    }
}
BENCHMARK(BM_Resample)->Args({48000, 44100})->Args({44100, 48000})->Unit(benchmark::kMillisecond);

void BM_SoxrResample(benchmark::State& state)
{
    const int from = int(state.range(0));
    const int to = int(state.range(1));
    const std::vector<float> left = Channel(from, 60, 0), right = Channel(from, 60, 1);
    const size_t newFrames = size_t(int64_t(left.size()) * to / from);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    // Allocated once and overwritten on every pass, so the loop times the conversion without these
    // allocations.
    std::vector<float> outLeft(newFrames), outRight(newFrames);
    for (auto _ : state) {
        size_t done = 0;
        // Each call converts one channel on its own, so the interleaved sample type here simply
        // means one contiguous array.
        soxr_oneshot(from, to, 1, left.data(), left.size(), nullptr, outLeft.data(), newFrames, &done, &io, &quality,
                     &runtime);
        soxr_oneshot(from, to, 1, right.data(), right.size(), nullptr, outRight.data(), newFrames, &done, &io, &quality,
                     &runtime);
        benchmark::DoNotOptimize(outRight[newFrames - 1]);
    }
}
BENCHMARK(BM_SoxrResample)->Args({48000, 44100})->Args({44100, 48000})->Unit(benchmark::kMillisecond);

}  // namespace
