/*
 * Places log-spaced display points on the FFT bin axis once, then converts spectra with that
 * table. Configure calls SetRange for the frequencies, derives the bin positions and finds where
 * interpolation gives way to bin ranges; Map relies on these results, so Configure has to come
 * first. Map also uses a shared work array, so one object cannot serve two Map calls at once.
 */
#include "audio/LogFrequencyMap.h"

#include <cmath>
#include <cstring>

#include "dsp/FloatKernels.h"

// Both limits must be positive, for the logarithms, and must differ, since their log distance is a
// divisor.
bool LogFrequencyMap::SetRange(int32_t newCount, double newLow, double newHigh)
{
    if (newCount < 1)
        newCount = 1;
    if (newCount == count && std::fabs(newLow - low) < 1e-10 && std::fabs(newHigh - high) < 1e-10)
        return false;
    count = newCount;
    low = newLow;
    high = newHigh;
    logLow = std::log10(low);
    logHigh = std::log10(high);
    pointsPerDecade = count / (logHigh - logLow);
    freqs.SetCount(count);
    // count points span count - 1 steps: 301 points from 20 to 20000 Hz lie 0.01 decades apart.
    const double step = count > 1 ? (logHigh - logLow) / (count - 1) : 0.0;
    double x = logLow;
    for (int32_t i = 0; i < count; ++i) {
        freqs[i] = float(std::exp(x * std::log(10.0)));
        x += step;
    }
    return true;
}

void LogFrequencyMap::Configure(int32_t n, int32_t newCount, double rate, double newLow, double newHigh)
{
    const bool changed = SetRange(newCount, newLow, newHigh);
    if (n == fftSize && std::fabs(rate - sampleRate) < 1e-10 && !changed)
        return;
    fftSize = n;
    sampleRate = rate;
    const int32_t half = n / 2;
    positions.SetCount(count);
    const float top = half > 0 ? float(half - 1) : 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const double f = std::fmin(double(freqs[i]), rate / 2 - 1);
        // This is f × n / rate: 1000 Hz at n = 4096 and 44100 Hz lies at bin 92.88.
        float p = float(double(half) * (2 / rate) * f);
        // Limited to the bins that exist (NaN and rates below 2 Hz give 0).
        p = p > 0 ? (p < top ? p : top) : 0.0f;
        positions[i] = p;
    }
    if (magnitudes.count < half)
        magnitudes.SetCount(half);
    interpolationLimit = count;
    for (int32_t i = 1; i < count; ++i)
        if (positions[i] - positions[i - 1] > 1) {
            interpolationLimit = i;
            break;
        }
    const float last = positions[interpolationLimit < count ? interpolationLimit : count - 1];
    // Interpolating at 92.88 reads bins 92 and 93, hence 94 values.
    binsNeeded = int32_t(last) + 2;
    if (binsNeeded > half)
        binsNeeded = half;
}

void LogFrequencyMap::Map(const float* spectrum, float* out, MapOptions options)
{
    const int32_t needed = binsNeeded;
    if (needed < 1) {
        std::memset(out, 0, sizeof(float) * size_t(count));
        return;
    }
    if (logWork.count < needed)
        logWork.SetCount(needed);
    if (spectrum != logWork.data)
        std::memcpy(logWork.data, spectrum, sizeof(float) * size_t(needed));
    if (!options.linear) {
        // Keeps the logarithm of a zero magnitude finite.
        AddConstant(logWork.data, logWork.data, needed, 1e-15f);
        LogBuffer(logWork.data, logWork.data, needed);
    }
    const float* w = logWork.data;
    for (int32_t i = 0; i < interpolationLimit; ++i) {
        const float p = positions[i];
        int32_t k = int32_t(p);
        // k + 1 stays inside the values read.
        if (k > needed - 2)
            k = needed - 2 > 0 ? needed - 2 : 0;
        const float t = p - float(k);
        const float f = w[k];
        const float g = k + 1 < needed ? w[k + 1] : f;
        // The cubic is used only if bin k or k + 1 is a local peak and both outer neighbours
        // exist. Values 0, 2, 1, 0 give 1.6875 halfway between the middle two, where a line gives
        // 1.5.
        if (k >= 1 && k < needed - 2 && ((f > g && f > w[k - 1]) || (g > f && g > w[k + 2]))) {
            const float a = w[k - 1];
            const float d = w[k + 2];
            out[i] =
                f + t * (g - a) / 2 + t * t * (2 * g + a - (5 * f + d) / 2) + t * t * t * (3 * (f - g) - a + d) / 2;
        } else {
            out[i] = f + (g - f) * t;
        }
    }
    if (!options.linear)
        ExpBuffer(out, out, interpolationLimit);
    for (int32_t i = interpolationLimit; i < count; ++i) {
        const int32_t lo = int32_t(positions[i - 1]);
        const int32_t hi = int32_t(positions[i]);
        // Positions held at the top bin no longer advance, so the remaining points have no bins
        // and become 0.
        if (hi <= lo) {
            std::memset(out + i, 0, sizeof(float) * size_t(count - i));
            break;
        }
        // Positions 10.4 and 12.9 cover bins 10 and 11; the upper bin belongs to the next point.
        out[i] =
            options.useMax ? FindMaximum(spectrum + lo, hi - lo) : float(SumBuffer(spectrum + lo, hi - lo) / (hi - lo));
    }
}
