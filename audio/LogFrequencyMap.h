#pragma once
// LogFrequencyMap: turns an FFT magnitude spectrum into `count` values at log-spaced display
// frequencies from low to high. Where display points are closer than one bin the spectrum is
// interpolated (Catmull-Rom across peaks, else linear, in the log domain unless linear); beyond,
// each point takes the mean (or the largest) of its bin range. Positions are limited to
// 0 … N/2 − 1 and the values read to the N/2 magnitudes, whatever the rate.

#include <cstdint>

#include "audio/YAlignedArray.h"

class LogFrequencyMap {
public:
    LogFrequencyMap() = default;
    LogFrequencyMap(const LogFrequencyMap&) = delete;
    LogFrequencyMap& operator=(const LogFrequencyMap&) = delete;

    // Builds freqs; false (nothing done) when count, low and high are unchanged.
    bool SetRange(int32_t newCount, double newLow, double newHigh);
    void Configure(int32_t n, int32_t newCount, double rate, double newLow, double newHigh);
    struct MapOptions {
        bool useMax = false;  // a point past the interpolated ones takes its bins' maximum, else their mean
        bool linear = false;  // interpolated between the magnitudes, else between their logarithms
    };
    // spectrum holds the N/2 magnitudes; out receives count values.
    void Map(const float* spectrum, float* out, MapOptions options);

    YAlignedArray<float> freqs;
    int32_t count = 0;
    double low = 0, high = 0;
    double logLow = 0, logHigh = 0;
    double pointsPerDecade = 0;
    YAlignedArray<float> magnitudes;
    YAlignedArray<float> positions;
    int32_t interpolationLimit = 0;
    int32_t binsNeeded = 0;
    YAlignedArray<float> logWork;
    int32_t fftSize = 0;
    double sampleRate = 0;
};
