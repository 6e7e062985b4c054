/*
 * Tracks the pitch of overlapping sample blocks. For each block, OnBlock can leave a rough bin
 * from autocorrelation, and OnSpectrum turns the spectrum into magnitudes and phase-refined
 * frequencies, then lets Detect choose a bin. Detect filters the choice by level, range and hold
 * time before Commit refines, smooths and publishes it. Phases, the hold candidate and the last
 * pitch carry over between blocks, so Configure must run first and again whenever size, rate or
 * overlap changes; it discards that history.
 */
#include "audio/PitchDetector.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/AlignedArray.h"
#include "core/BlockPool.h"
#include "core/YException.h"
#include "dsp/FloatKernels.h"

namespace {

int32_t Limit(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// An index from a double, limited first (NaN as lo).
int32_t LimitedIndex(double v, int32_t lo, int32_t hi)
{
    if (!(v > lo))
        return lo;
    if (v > hi)
        return hi;
    return int32_t(v);
}

}  // namespace

void PitchDetector::Configure(double newOverlap, double rate, int32_t n)
{
    size = n;
    sampleRate = rate;
    overlap = newOverlap;
    estimate = -1;
    keep = AnalysisKeep(newOverlap, n);
    keepRatio = n > 0 ? double(keep) / n : 0;
    hopRatio = 1 - newOverlap;
    // Phase that a component at bin 1 gains per hop; bin k gains k times as much. With half the
    // block kept this is pi.
    phaseAdvance = n > 0 ? (1 - double(keep) / n) * 2 * M_PI : 0;
    binWidth = n > 0 ? rate / n : 0;
    binsPerHz = rate != 0 ? n / rate : 0;
    const int32_t half = n / 2 > 0 ? n / 2 : 0;
    magnitudes.SetCount(half);
    phases.SetCount(half);
    product.SetCount(half);
    frequencies.SetCount(half);
    previousPhases.SetCount(half);
    // The first spectrum after this is therefore measured against phase 0 rather than a real
    // predecessor.
    previousPhases.Zero();
    frequencies.Zero();
    magnitudes.Zero();
    product.Zero();
    detectedBin = -1;
    detectedFrequency = -1;
    candidate = 0;
    holdCountdown = 0;
    // Hold time in hops: 0.1 s at 44100 Hz with a hop of 1024 gives 4.3, so 4. The cap keeps the
    // integer conversion defined.
    if (rate >= 1 && n != 0)
        holdCount = int32_t(std::nearbyint(std::fmin(rate / (n - keep) * holdTime, 1e9)));
    if (!(rate >= 1))
        return;
    if (smoothing + 1e-10 < 1) {
        // Largest pitch change per commit, in decades. Smoothing 0.5 with a 1024-sample hop at
        // 44100 Hz allows 0.0232 × 1.26 = 0.029, about 7 %.
        maxLogStep = (n - keep) / rate * (20 * std::pow(smoothing, 4) + 0.01);
        // With holding on, a steady pitch is committed once per holdCount blocks, so the step
        // grows to match.
        if (holdCount > 0)
            maxLogStep *= holdCount;
        smoothingEnabled = true;
    } else {
        smoothingEnabled = false;
    }
    const int32_t top = half - 1 > 0 ? half - 1 : 0;
    // Rounded outward to cover the range: at n = 4096 and 44100 Hz, 50 Hz (4.64) gives bin 4 and
    // 1000 Hz (92.88) gives bin 93.
    minBin = LimitedIndex(std::floor(minFrequency * n / rate), 0, top);
    maxBin = LimitedIndex(std::ceil(n * maxFrequency / rate), 0, top);
    if (maxBin < minBin)
        maxBin = minBin;
}

// The spectrum holds interleaved real and imaginary parts. Phase history advances only for the
// bins from firstBin to endBin, so a bin needs to be covered in consecutive calls for its
// frequency to mean anything.
void PitchDetector::AnalyzeSpectrum(const float* spectrum, int32_t firstBin, int32_t endBin)
{
    const int32_t half = size / 2;
    if (half < 1)
        return;
    const int32_t end = endBin < half ? endBin : half;
    const int32_t first = firstBin > 0 ? firstBin : 0;
    // Phases are computed in whole groups of 256: bins 4 to 93 become 0 to 256, cut at half.
    const int32_t from = first / 256 * 256;
    int32_t to = (end + 255) / 256 * 256;
    if (to > half)
        to = half;
    if (to > from)
        ComplexPhase(phases.data + from, spectrum + 2 * from, to - from);
    for (int32_t k = first; k < end; ++k) {
        double d = double(phases[k]) - previousPhases[k];
        previousPhases[k] = phases[k];
        d -= k * phaseAdvance;
        // Number of full turns to remove so that d lands within ±pi: 1.5 pi gives m = 1 and
        // becomes -0.5 pi. The remainder is the offset from the bin centre; at an advance of pi,
        // 0.1 pi means a tenth of a bin.
        const double m = std::trunc((std::trunc(std::fabs(d) / M_PI) + 1) / 2);
        if (d <= 0)
            d += 2 * M_PI * m;
        else
            d -= 2 * M_PI * m;
        frequencies[k] = (d / phaseAdvance + k) * binWidth;
    }
    ComplexMagnitude(magnitudes.data, spectrum, half);
    // Taken before the product passes, which rescale to this peak, so Detect's level test sees the
    // plain spectrum's level.
    maxMagnitude = FindMaximum(magnitudes.data, half);
    for (int32_t q = 1; q <= productPasses; ++q) {
        const int32_t f = half >> q;
        // Each pass multiplies a bin by the two at twice its index, favouring bins with harmonics,
        // and halves the usable range.
        for (int32_t k = 0; k < f; ++k)
            product[k] = (magnitudes[2 * k] + magnitudes[2 * k + 1]) * magnitudes[k];
        const float largest = FindMaximum(product.data, f);
        ScaleBuffer(magnitudes.data, product.data, f, maxMagnitude / (largest > 1e-10f ? largest : 1e-10f));
    }
    if (productPasses > 0) {
        const int32_t from0 = productPasses < 31 ? half >> productPasses : 0;
        // These bins had no partners at twice their index and must not win a later peak search.
        for (int32_t k = from0; k < half; ++k)
            magnitudes[k] = 0;
    }
}

// Walks uphill to a local maximum. Each step strictly raises the magnitude, so it ends; a start on
// or outside the limits, such as -1, comes back unchanged and the caller limits it.
int32_t PitchDetector::Climb(int32_t k, int32_t lo, int32_t hi) const
{
    const float* a = magnitudes.data;
    while (lo < k && k < hi) {
        if (a[k + 1] > a[k - 1]) {
            if (a[k + 1] > a[k])
                ++k;
            else
                break;
        } else if (a[k - 1] > a[k]) {
            --k;
        } else {
            break;
        }
    }
    return k;
}

int32_t PitchDetector::FindPeakNear(int32_t lo, int32_t hi)
{
    const int32_t half = size / 2;
    const float* a = magnitudes.data;
    if (hi > half - 1)
        hi = half - 1;
    int32_t k = Climb(estimate, lo, hi);
    k = Limit(k, lo, hi);
    // From 500 Hz up, a peak with less than about 3 % of the magnitude at twice its bin is taken
    // as an octave too low. The size / 4 test keeps 2 × k inside the array.
    if (k < size / 4 && frequencies[k] >= 500 && a[k] < 0.0316f * a[2 * k]) {
        k = 2 * k;
        if (lo < k && k < hi)
            k = Climb(k, lo, hi);
        k = Limit(k, lo, hi);
    }
    if (frequencies[k] >= 2000) {
        // For high results, the strongest peak of the whole spectrum replaces k if everything
        // beyond the valleys on both sides stays under about 3 % of it.
        const int32_t g = FindMaximumIndex(a, half);
        int32_t left = g;
        while (left > 0 && a[left] >= a[left - 1])
            --left;
        int32_t right = g;
        while (right < half - 1 && a[right] >= a[right + 1])
            ++right;
        const float t = 0.0316f * a[g];
        bool alone = a[left] < t && a[right] < t;
        if (alone && left > 0)
            alone = FindMaximum(a, left) < t;
        if (alone && right < half - 1)
            alone = FindMaximum(a + right, half - right) < t;
        if (alone)
            k = g;
    }
    estimate = k;
    return Limit(k, lo, hi);
}

// Looks for the fundamental without an estimate. Works on a copy in product so that magnitudes
// stay intact for Commit; returns -1 for a weak spectrum or when the peak sits at minBin.
int32_t PitchDetector::HarmonicSearch()
{
    const int32_t half = size / 2;
    const float* a = magnitudes.data;
    float* p = product.data;
    std::memcpy(p, a, sizeof(float) * size_t(half));
    float smallest = 0, largest = 0;
    FindMinMax(p, half, &smallest, &largest);
    if (largest < 1)
        return -1;
    int32_t peak = minBin + FindMaximumIndex(p + minBin, maxBin - minBin);
    int32_t start = minBin;
    // The harmonic product is needed only if something below the peak reaches 1 % of it. The bin
    // directly beneath is left out of that test.
    if (peak > minBin && peak - 1 - minBin > 0 && FindMaximum(p + minBin, peak - 1 - minBin) >= 0.01f * p[peak]) {
        std::memcpy(p, a, sizeof(float) * size_t(half));
        const float t = 0.01f * a[peak];
        int32_t s = peak;
        for (int32_t j = peak - 1; j >= minBin; --j) {
            if (p[j] >= t)
                s = j;
            else
                p[j] = 0;
        }
        // Reads the untouched magnitudes, so bin 50 is multiplied by bins 100 to 101 and then by
        // 150 to 152.
        for (int32_t i = s; 2 * i < half - 2; ++i)
            p[i] *= a[2 * i] + a[2 * i + 1];
        int32_t e = s;
        for (int32_t i = s; 3 * i < half - 3; ++i) {
            p[i] *= a[3 * i] + a[3 * i + 1] + a[3 * i + 2];
            e = i + 1;
        }
        for (int32_t i = e; i < half; ++i)
            p[i] = 0;
        start = s;
    }
    peak = start + FindMaximumIndex(p + start, maxBin - start);
    if (peak <= minBin) {
        estimate = -1;
        return -1;
    }
    if (peak < 4) {
        estimate = peak;
        return peak;
    }
    const double h = 0.1 * p[peak];
    // Tests a fraction of the peak and its two neighbours, because the division truncates: 101 / 2
    // tries 50, 51, then 49. A later call overwrites an earlier one, so the largest divisor that
    // passes wins.
    auto accept = [&](int32_t d, int32_t& result) {
        const int32_t q = peak / d;
        if (p[q] >= h)
            result = q;
        else if (q + 1 < half && p[q + 1] >= h)
            result = q + 1;
        else if (q - 1 >= 0 && p[q - 1] >= h)
            result = q - 1;
    };
    int32_t result = peak;
    accept(2, result);
    if (peak >= 6)
        accept(3, result);
    if (peak >= 8)
        accept(4, result);
    estimate = result;
    return result;
}

void PitchDetector::Commit(int32_t bin)
{
    double f = frequencies[bin];
    if (f >= 1 && harmonicCount > 0) {
        std::vector<double> list{f};
        const float threshold = 0.1f * magnitudes[bin];
        for (int32_t h = 2; h <= harmonicCount + 1; ++h) {
            const int64_t b = int64_t(h) * bin;
            if (b >= size / 2 - 4)
                break;
            if (magnitudes[int32_t(b)] >= threshold) {
                // Harmonic h divided by h is another estimate of the fundamental; one more than 10
                // % off belongs to something else.
                const double e = frequencies[int32_t(b)] / h;
                if (std::fabs(e / f - 1) < 0.1)
                    list.push_back(e);
            }
        }
        if (list.size() > 2) {
            SortReals(list.data(), int32_t(list.size()));
            // The median resists a single bad harmonic; with an even count it is the upper of the
            // middle two.
            f = list[list.size() / 2];
        }
    }
    detectedBin = bin;
    // The first detection has no predecessor and is taken as it is. Later ones move at most
    // maxLogStep: with 0.029, a jump from 440 to 880 Hz first reaches about 470.
    if (smoothingEnabled && detectedFrequency >= 1) {
        if (f < 1)
            return;
        const double previous = std::log10(detectedFrequency);
        const double wanted = std::log10(f);
        f = std::pow(10.0, std::fmin(std::fmax(wanted, previous - maxLogStep), previous + maxLogStep));
    }
    detectedFrequency = f;
}

// Every early return leaves the last published pitch in place.
void PitchDetector::Detect()
{
    const int32_t half = size / 2;
    if (half < 1)
        return;
    if (levelThreshold > 1e-20 && levelThreshold * half > maxMagnitude)
        return;
    int32_t c;
    switch (mode) {
    case 0: c = estimateValid ? FindPeakNear(minBin, maxBin) : HarmonicSearch(); break;
    case 1: c = HarmonicSearch(); break;
    case 2: c = minBin + FindMaximumIndex(magnitudes.data + minBin, maxBin - minBin); break;
    default: return;
    }
    if (c <= 0 || c >= half)
        return;
    const double f = frequencies[c];
    // A frequency that is not a number (from non-finite samples) is outside every range.
    if (!(f >= minFrequency && f <= maxFrequency))
        return;
    if (holdCount <= 0) {
        Commit(c);
        return;
    }
    // With holdCount 4, the first block sets the candidate and the fourth agreeing block after it
    // commits. The candidate follows each agreeing value, so a slow glide keeps counting.
    if (0.8 * candidate <= f && f <= 1.25 * candidate) {
        --holdCountdown;
        if (holdCountdown > 0) {
            candidate = f;
        } else {
            Commit(c);
            candidate = f;
            holdCountdown = holdCount;
        }
    } else {
        candidate = f;
        holdCountdown = holdCount;
    }
}

void PitchDetector::Release()
{
    magnitudes.Free();
    phases.Free();
    product.Free();
    frequencies.Free();
    previousPhases.Free();
    fft.Release();
}

// Computes the autocorrelation as the inverse transform of the power spectrum. Returns the lag in
// samples and puts the matching bin, n / lag, in binOut; both are -1 for fewer than two samples or
// a nearly silent block.
int32_t AutocorrelationPeriod(int32_t n, const float* samples, int32_t& binOut, YFFT& fft)
{
    binOut = -1;
    if (n < 2)
        return -1;
    int32_t k = 2;
    // At least twice n, zero-padded, so that the circular correlation does not wrap into the lags
    // read below.
    while (k < 2 * n)
        k *= 2;
    PoolBlock* block = BlockPool::Allocate(int32_t(sizeof(float)) * k);
    float* r = static_cast<float*>(block->data);
    std::memcpy(r, samples, sizeof(float) * size_t(n));
    std::memset(r + n, 0, sizeof(float) * size_t(k - n));
    fft.SetSize(k);
    fft.Forward(r);
    // The first two values are the real DC and Nyquist terms, packed together, so they are squared
    // separately from the complex pairs.
    r[0] *= r[0];
    r[1] *= r[1];
    MultiplyConjugate(r + 2, r + 2, r + 2, k / 2 - 1);
    // Only the real parts are products with conjugates; the imaginary parts become 0.
    for (int32_t i = 1; i < k / 2; ++i)
        r[2 * i + 1] = 0;
    fft.Inverse(r);
    if (std::fabs(fft.scale - 1.0f) >= 1e-10f)
        ScaleBuffer(r, r, k, fft.scale);
    int32_t lag = -1;
    if (r[0] > 1e-5f) {
        // Skips the lobe around lag 0, which would otherwise win: the search starts where the
        // curve turns positive again after first going negative. Without such a point the lag
        // becomes n - 1.
        int32_t e = -1;
        for (int32_t i = 1; i < n; ++i)
            if (r[i] < 0) {
                e = i;
                break;
            }
        int32_t j = n;
        if (e > 0)
            for (int32_t i = e; i < n; ++i)
                if (r[i] > 0) {
                    j = i;
                    break;
                }
        const int32_t start = j >= 4 ? j : 3;
        lag = start < n ? start + FindPeakIndex(r + start, n - start) : n - 1;
        if (lag < 1)
            lag = n - 1;
        binOut = n / lag;
    }
    BlockPool::Free(&block);
    return lag;
}

PitchAnalysisBuffer::PitchAnalysisBuffer()
{
    SetOverlap(0.5);
}

void PitchAnalysisBuffer::SetSize()
{
    // The base class goes first; the detector is configured only once its rate is known.
    AnalysisBuffer::SetSize();
    if (detector.sampleRate >= 1) {
        detector.Configure(overlap, detector.sampleRate, size);
        AnalysisBuffer::Reset();
    }
}

void PitchAnalysisBuffer::OnBlock(int32_t n, float* block)
{
    detector.estimateValid = detector.maxFrequency < 5001;
    if (!detector.estimateValid)
        return;
    int32_t bin = -1;
    const int32_t lag = AutocorrelationPeriod(n, block, bin, detector.fft);
    detector.estimate = bin;
    // An estimate at 500 Hz or above is dropped, which sends Detect in mode 0 to HarmonicSearch.
    if (detector.estimate > 0 && detector.estimate < detector.frequencies.count &&
        detector.frequencies[detector.estimate] >= 500) {
        detector.estimateValid = false;
        detector.estimate = -1;
    } else {
        detector.estimateValid = lag > 0;
    }
}

void PitchAnalysisBuffer::OnSpectrum(int32_t n, float* spectrum)
{
    if (detector.size != n || detector.frequencies.count < n / 2)
        return;
    // Commit's median needs three estimates, so harmonics above maxBin matter only from
    // harmonicCount 2 on; otherwise their frequencies are not computed.
    const int32_t end = detector.harmonicCount >= 2 ? n / 2 : detector.maxBin;
    detector.AnalyzeSpectrum(spectrum, detector.minBin, end);
    detector.Detect();
}
