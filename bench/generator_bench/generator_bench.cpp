// The signal generator's transforms against FFTW doing the same job: the synthesis of a wave
// from 256 harmonics (bins formed with std::sin and std::cos, one 8192-point c2r planned
// beforehand with the flags of YFFT's set-up), and the circular smoothing convolution (the same
// padding, r2c, product and c2r of 16384 points).

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "audio/AnalysisBuffer.h"
#include "audio/generator/YSignalGenerator.h"

namespace {

constexpr int32_t N = WaveLength;

void FillHarmonics(HarmonicsSettings& h)
{
    // The fixed seed gives both synthesis benchmarks the same magnitudes and phases.
    std::mt19937 random(28);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int32_t i = 0; i < HarmonicCapacity; ++i) {
        h.Magnitudes[i] = unit(random);
        h.Phases[i] = unit(random);
    }
}

void BM_SynthesizeHarmonics(benchmark::State& state)
{
    YSignalGenerator generator;
    generator.Count = int32_t(state.range(0));
    HarmonicsSettings h;
    FillHarmonics(h);
    float* out = fftwf_alloc_real(N);  // aligned as the reference's output
    for (auto _ : state) {
        generator.SynthesizeHarmonics(out, h);
        benchmark::DoNotOptimize(out[1]);
    }
    fftwf_free(out);
}
BENCHMARK(BM_SynthesizeHarmonics)->Arg(256);

void BM_FftwInverseHarmonics(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    HarmonicsSettings h;
    FillHarmonics(h);
    // A real signal of N points is fully described by N / 2 + 1 bins; the others are their
    // conjugates.
    fftwf_complex* bins = fftwf_alloc_complex(N / 2 + 1);
    float* out = fftwf_alloc_real(N);
    // FFTW_DESTROY_INPUT lets the transform overwrite bins, so they have to be formed again before
    // every execution.
    fftwf_plan plan = fftwf_plan_dft_c2r_1d(N, bins, out, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    for (auto _ : state) {
        // Clears what the previous transform left behind, and keeps bin 0 and the bins above count
        // at zero.
        std::memset(bins, 0, sizeof(fftwf_complex) * (N / 2 + 1));
        for (int32_t i = 0; i < count; ++i) {
            // Phases are in turns: 0.25 becomes a quarter of 2 pi.
            const float angle = h.Phases[i] * 6.2831855f;
            // The level is the square of the magnitude, so 0.5 gives 0.25.
            const float level = h.Magnitudes[i] * h.Magnitudes[i];
            // Harmonic i goes to bin i + 1, as bin 0 is the constant part. The pair (sin a, -cos
            // a) comes out of the inverse transform as 2 * level * sin(w + a), a sine wave shifted
            // by its phase. Count must not exceed HarmonicCapacity or N / 2, or the arrays are
            // overrun.
            bins[i + 1][0] = std::sin(angle) * level;
            bins[i + 1][1] = -std::cos(angle) * level;
        }
        fftwf_execute_dft_c2r(plan, bins, out);
        benchmark::DoNotOptimize(out[1]);
    }
    fftwf_destroy_plan(plan);
    fftwf_free(out);
    fftwf_free(bins);
}
BENCHMARK(BM_FftwInverseHarmonics)->Arg(256);

std::vector<float> Noise()
{
    std::mt19937 random(28);
    std::uniform_real_distribution<float> unit(-1, 1);
    std::vector<float> v(N);
    for (float& x : v)
        x = unit(random);
    return v;
}

void BM_SmoothingFilterApply(benchmark::State& state)
{
    // The filter is made once outside the loop, so only Apply is timed.
    SmoothingFilter filter{double(state.range(0))};
    const std::vector<float> in = Noise();
    std::vector<float> out(N);
    for (auto _ : state) {
        filter.Apply(out.data(), in.data(), N, true);
        benchmark::DoNotOptimize(out[1]);
    }
}
BENCHMARK(BM_SmoothingFilterApply)->Arg(256);

void BM_FftwCircularConvolution(benchmark::State& state)
{
    const int32_t c = int32_t(state.range(0));
    SmoothingFilter filter{double(c)};
    // The result is read from index 2c up to 2c + N - 1, so 2c + N must fit in n: with c = 256
    // that is 8704 of 16384.
    const int32_t n = 16384;
    const std::vector<float> in = Noise();
    float* padded = fftwf_alloc_real(n);
    fftwf_complex* spectrum = fftwf_alloc_complex(n / 2 + 1);
    fftwf_complex* kernel = fftwf_alloc_complex(n / 2 + 1);
    float* taps = fftwf_alloc_real(n);
    // The filter has 2c + 1 taps, 513 for c = 256; the rest of the block must be zero for the
    // product of spectra to be a convolution with those taps alone.
    std::memset(taps, 0, sizeof(float) * n);
    std::memcpy(taps, filter.taps.data, sizeof(float) * size_t(2 * c + 1));
    fftwf_plan forward = fftwf_plan_dft_r2c_1d(n, padded, spectrum, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d(n, spectrum, padded, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    // The kernel's spectrum does not change, so it is formed once before timing. The plan was made
    // for padded, and running it on taps is allowed because both arrays come from FFTW's allocator
    // and share its alignment.
    fftwf_execute_dft_r2c(forward, taps, kernel);
    std::vector<float> out(N);
    for (auto _ : state) {
        // Fills the block with the periodic input delayed by c. The remainder of a negative number
        // is negative in C++, hence the added N: for k = 0 and c = 256, -256 becomes 7936.
        for (int32_t k = 0; k < n; ++k)
            padded[k] = in[size_t(((k - c) % N + N) % N)];
        fftwf_execute_dft_r2c(forward, padded, spectrum);
        for (int32_t k = 0; k <= n / 2; ++k) {
            // Both parts are copied first, because the real part is overwritten before the
            // imaginary one is computed.
            const float ar = spectrum[k][0], ai = spectrum[k][1];
            const float br = kernel[k][0], bi = kernel[k][1];
            spectrum[k][0] = ar * br - ai * bi;
            spectrum[k][1] = ar * bi + ai * br;
        }
        fftwf_execute_dft_c2r(inverse, spectrum, padded);
        // FFTW does not normalise, so a forward and an inverse transform together multiply by n.
        const float scale = 1.0f / float(n);
        // The first 2c results mix in values wrapped round from the end of the block and are
        // skipped. At 2c + j the middle tap, number c, meets in[j], so the output is centred on
        // the input.
        for (int32_t j = 0; j < N; ++j)
            out[size_t(j)] = padded[2 * c + j] * scale;
        benchmark::DoNotOptimize(out[1]);
    }
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
    fftwf_free(taps);
    fftwf_free(kernel);
    fftwf_free(spectrum);
    fftwf_free(padded);
}
BENCHMARK(BM_FftwCircularConvolution)->Arg(256);

}  // namespace
