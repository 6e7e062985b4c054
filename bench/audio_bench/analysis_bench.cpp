// The analysis: YFFT's forward transform against FFTW's plain r2c of the same plan flags, one
// spectrum (window, transform, magnitudes) and one pitch block against the bare transforms.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "audio/PitchDetector.h"
#include "audio/SignalWindow.h"
#include "audio/YFFT.h"
#include "core/AlignedArray.h"
#include "dsp/FloatKernels.h"

namespace {

// Buffers, plans and analysis objects are built before each timed loop, so a pass pays only for
// the work itself. Floats supplies the aligned buffers, filled with the same two sines on every
// run, with two uninitialised floats of room past the n samples. The forward transforms may
// overwrite their input, so the loops refill a work buffer from an untouched source first. The
// pitch block instead walks through a long tone, since its buffer carries samples over between
// calls.
struct Floats {
    explicit Floats(int n) : data(static_cast<float*>(AlignedAllocate(sizeof(float) * size_t(n + 2)))), n(n)
    {
        for (int i = 0; i < n; ++i)
            data[i] = float(std::sin(i * 0.37) * 0.5 + std::sin(i * 0.011) * 0.3);
    }
    ~Floats() { AlignedFree(data); }
    float* data;
    int n;
};

void BM_Fft(benchmark::State& state)
{
    const int n = int(state.range(0));
    Floats source(n), work(n);
    YFFT fft;
    fft.SetSize(n);
    for (auto _ : state) {
        std::memcpy(work.data, source.data, sizeof(float) * size_t(n));
        fft.Forward(work.data);
        benchmark::DoNotOptimize(work.data[1]);
    }
}
BENCHMARK(BM_Fft)->Arg(1024)->Arg(4096)->Arg(16384);

void BM_FftwR2C(benchmark::State& state)
{
    const int n = int(state.range(0));
    Floats source(n), work(n);
    // A real transform of n samples gives n / 2 + 1 complex bins: 513 for n = 1024.
    fftwf_complex* out = fftwf_alloc_complex(size_t(n / 2 + 1));
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, work.data, out, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    for (auto _ : state) {
        std::memcpy(work.data, source.data, sizeof(float) * size_t(n));
        // These are the arrays the plan was made with, so FFTW's alignment condition for this call
        // holds.
        fftwf_execute_dft_r2c(plan, work.data, out);
        benchmark::DoNotOptimize(out[1][0]);
    }
    fftwf_destroy_plan(plan);
    fftwf_free(out);
}
BENCHMARK(BM_FftwR2C)->Arg(1024)->Arg(4096)->Arg(16384);

void BM_Spectrum(benchmark::State& state)
{
    const int n = int(state.range(0));
    Floats source(n), work(n), magnitudes(n / 2);
    SignalWindow window;
    window.Set(n, SignalWindow::Hann, false);
    YFFT fft;
    fft.SetSize(n);
    for (auto _ : state) {
        // The product is written straight into work, so windowing doubles as the refill and no
        // memcpy is needed.
        MultiplyBuffers(work.data, source.data, window.data.data, n);
        fft.Forward(work.data);
        ComplexMagnitude(magnitudes.data, work.data, n / 2);
        benchmark::DoNotOptimize(magnitudes.data[3]);
    }
}
BENCHMARK(BM_Spectrum)->Arg(4096);

void BM_PitchBlock(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<float> tone(size_t(n) * 64);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(0.5 * std::sin(2 * M_PI * 440 * double(i) / 48000));
    PitchAnalysisBuffer pitch;
    pitch.detector.sampleRate = 48000;
    pitch.size = n;
    pitch.SetSize();
    // Filling the first block outside the timing means that each later call needs only a hop of
    // new samples to complete one.
    pitch.Process(tone.data(), n);
    size_t at = size_t(n);
    const int hop = n - pitch.keep;
    for (auto _ : state) {
        // Wraps before a hop would read past the tone, back to n because the first n samples were
        // the warm-up.
        if (at + size_t(hop) > tone.size())
            at = size_t(n);
        pitch.Process(tone.data() + at, hop);  // exactly one block
        at += size_t(hop);
        benchmark::DoNotOptimize(pitch.detector.detectedFrequency);
    }
}
BENCHMARK(BM_PitchBlock)->Arg(4096);

// The transforms a pitch block needs: r2c of N, r2c and c2r of 2N.
void BM_FftwPitchTransforms(benchmark::State& state)
{
    const int n = int(state.range(0));
    Floats a(n), b(2 * n), work(2 * n);
    // Shared by all three plans and sized for the largest: 2n samples give n + 1 bins, 4097 for n
    // = 4096.
    fftwf_complex* out = fftwf_alloc_complex(size_t(n + 1));
    fftwf_plan small = fftwf_plan_dft_r2c_1d(n, work.data, out, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    fftwf_plan large = fftwf_plan_dft_r2c_1d(2 * n, work.data, out, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    fftwf_plan back = fftwf_plan_dft_c2r_1d(2 * n, out, work.data, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    for (auto _ : state) {
        std::memcpy(work.data, a.data, sizeof(float) * size_t(n));
        fftwf_execute_dft_r2c(small, work.data, out);
        std::memcpy(work.data, b.data, sizeof(float) * size_t(2 * n));
        fftwf_execute_dft_r2c(large, work.data, out);
        // Consumes the bins the 2n transform has just left in out, so it must come last. FFTW does
        // not normalise, so the result is 2n times the input.
        fftwf_execute_dft_c2r(back, out, work.data);
        benchmark::DoNotOptimize(work.data[1]);
    }
    fftwf_destroy_plan(small);
    fftwf_destroy_plan(large);
    fftwf_destroy_plan(back);
    fftwf_free(out);
}
BENCHMARK(BM_FftwPitchTransforms)->Arg(4096);

}  // namespace
