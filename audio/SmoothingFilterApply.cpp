// The circular application of the smoothing filter (its taps and kernel spectrum are made in
// AnalysisBuffer.cpp).

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/AnalysisBuffer.h"
#include "dsp/FloatKernels.h"

namespace {

// The FFT pays off from this half-length on.
constexpr int32_t kFftHalfLength = 31;

}  // namespace

void SmoothingFilter::Apply(float* out, const float* in, int32_t length, bool allowFft)
{
    if (length <= 0)
        return;
    const int32_t c = halfLength;
    if (c <= 1) {
        if (out != in)
            std::memmove(out, in, sizeof(float) * size_t(length));
        return;
    }
    const bool useFft = allowFft && c >= kFftHalfLength;
    const int32_t n = Prepare(length, useFft);
    PadCircular(in, length, n);
    if (useFft)
        ConvolveFFT(out, length, n);
    else
        ConvolveDirect(out, length);
}

void SmoothingFilter::PadCircular(const float* in, int32_t length, int32_t n)
{
    // Whole copies of the input after the wrapped-in tail: k - c taken modulo length.
    int32_t k = 0;
    int32_t source = (length - halfLength % length) % length;
    while (k < n) {
        const int32_t run = std::min(length - source, n - k);
        std::memcpy(padded.data + k, in + source, sizeof(float) * size_t(run));
        k += run;
        source = 0;
    }
}

void SmoothingFilter::ConvolveDirect(float* out, int32_t length)
{
    ScaleBuffer(out, padded.data, length, taps[0]);
    for (int32_t i = 1; i <= 2 * halfLength; ++i)
        AccumulateScaled(out, padded.data + i, length, taps[i]);
}

void SmoothingFilter::ConvolveFFT(float* out, int32_t length, int32_t n)
{
    float* data = padded.data;
    fft.Forward(data);
    data[0] *= kernelSpectrum[0];
    data[1] *= kernelSpectrum[1];
    MultiplyComplex(data + 2, data + 2, kernelSpectrum.data + 2, n / 2 - 1);
    fft.Inverse(data);
    if (std::fabs(double(fft.scale) - 1) >= 1e-10)
        ScaleBuffer(data, data, n, fft.scale);
    std::memcpy(out, data + 2 * halfLength, sizeof(float) * size_t(length));
}
