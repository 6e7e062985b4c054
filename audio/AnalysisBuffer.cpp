/*
 * Cuts a sample stream into overlapping blocks and transforms them, and builds the Gaussian kernel
 * that SmoothingFilter convolves with. SetSize turns size and overlap into the window, the arrays
 * and keep, and Process relies on these, so a new size needs SetSize before more samples are fed.
 * In the filter, SetWidth makes the taps and marks the kernel spectrum as outdated, and Prepare
 * then renews it for the length in use.
 */
#include "audio/AnalysisBuffer.h"

#include <cmath>
#include <cstring>

#include "dsp/FloatKernels.h"

int32_t AnalysisKeep(double overlap, int32_t n)
{
    double k = std::trunc(overlap * n);
    // Written as a negated test so that NaN is capped too. Keeping at most n - 1 samples leaves
    // room for a new one in each block: overlap 1.0 at n = 4096 gives 4095, not 4096, with which
    // Process would make no progress.
    if (!(k < double(n - 1)))
        k = double(n - 1);
    return k > 0 ? int32_t(k) : 0;
}

void AnalysisBuffer::SetSize()
{
    const int32_t n = size;
    if (fill > n)
        fill = n;
    window.Set(n, SignalWindow::Hann, false);
    keep = AnalysisKeep(overlap, n);
    keepRatio = n > 0 ? double(keep) / n : 0.0;
    hopRatio = 1 - overlap;
    if (input.count < n)
        input.SetCount(n);
    if (output.count < n)
        output.SetCount(n);
}

void AnalysisBuffer::Reset()
{
    if (size == 0)
        return;
    fill = 0;
    input.Zero();
    output.Zero();
}

void AnalysisBuffer::SetOverlap(double value)
{
    // A NaN fails this comparison, so the old overlap stays.
    if (std::fabs(value - overlap) >= 1e-10)
        overlap = value;
    if (size > 0)
        SetSize();
}

void AnalysisBuffer::Process(const float* samples, int32_t n)
{
    const int32_t blockSize = size;
    // An unprepared buffer would never fill a block and loop for ever.
    if (blockSize < 1 || n < 1 || input.count < blockSize || output.count < blockSize)
        return;
    const int32_t kept = keep;
    fft.SetSize(blockSize);
    while (n > 0) {
        int32_t take = blockSize - fill;
        if (take > n)
            take = n;
        if (take > 0) {
            std::memcpy(input.data + fill, samples, sizeof(float) * size_t(take));
            fill += take;
        } else {
            take = 0;
        }
        if (fill >= blockSize) {
            OnBlock(blockSize, input.data);
            MultiplyBuffers(output.data, input.data, window.data.data, blockSize);
            OnWindowed(blockSize, output.data);
            fft.Forward(output.data);
            OnSpectrum(blockSize, output.data);
            // The kept tail can overlap its destination when it is longer than half a block, hence
            // memmove. Changes that OnBlock made to the block are carried along.
            std::memmove(input.data, input.data + blockSize - kept, sizeof(float) * size_t(kept));
            fill = kept;
        }
        if (take == 0 && fill < blockSize)
            break;
        samples += take;
        n -= take;
    }
}

SmoothingFilter::SmoothingFilter(double initialWidth)
{
    fft.divideInverse = true;
    SetWidth(initialWidth, 0);
}

void SmoothingFilter::SetWidth(double newWidth, double newMix)
{
    if (std::fabs(newWidth - width) < 1e-10 && std::fabs(newMix - mix) < 1e-10)
        return;
    width = newWidth;
    mix = newMix;
    const double ceiling = std::ceil(newWidth);
    const int32_t c = ceiling > 1e6 ? 1000000 : (ceiling > 0 ? int32_t(ceiling) : 0);
    halfLength = c;
    // Without a half-length the old taps stay in place; width and mix are already stored.
    if (c <= 0)
        return;
    if (taps.count <= 2 * c)
        taps.SetCount(2 * c + 1);
    // Makes the next Prepare in FFT mode transform the new taps even at an unchanged length.
    preparedLength = 0;
    taps[c] = 1.0f;
    for (int32_t k = 1; k <= c; ++k) {
        const double e = 2.0 * k / newWidth;
        // Exponents for the left half only. Width 3 gives c = 3 and, for k = 1, 2, 3, about -0.44,
        // -1.78 and -4.
        taps[c - k] = float(-(e * e));
    }
    ExpBuffer(taps.data, taps.data, c);
    if (std::fabs(newMix) >= 1e-10)
        ScaleAndOffsetBuffer(taps.data, taps.data, c, float(1 - newMix), float(newMix));
    const double s = SumBuffer(taps.data, c);
    ReverseBuffer(taps.data + c + 1, taps.data, c);
    // The left half counts twice and the centre tap is 1, so dividing by this makes the taps sum
    // to 1.
    total = 2 * s + 1;
    ScaleBuffer(taps.data, taps.data, 2 * c + 1, float(1 / total));
}

int32_t SmoothingFilter::Prepare(int32_t length, bool fftMode)
{
    int32_t n = length + 2 * halfLength;
    if (!fftMode) {
        if (padded.count < n)
            padded.SetCount(n);
        return n;
    }
    if (n >= 3)
        n = ArrayPowerOfTwoAtLeast(n);
    if (padded.count < n)
        padded.SetCount(n);
    if (n != preparedLength) {
        kernelSpectrum.SetCount(n);
        preparedLength = n;
        kernelSpectrum.Zero();
        const int32_t t = 2 * halfLength + 1 < n ? 2 * halfLength + 1 : n;
        if (halfLength > 0)
            std::memcpy(kernelSpectrum.data, taps.data, sizeof(float) * size_t(t));
        fft.SetSize(n);
        fft.Forward(kernelSpectrum.data);
    }
    return n;
}
