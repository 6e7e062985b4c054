#pragma once
// SignalWindow: a cached analysis window of one of nine types (0 rectangle, 1 Hamming, 2 Hann,
// 3 Blackman, 4 sine, 5 sin(x)/x, 6 Bartlett, 7 Gaussian, 8 Kaiser) with its sum and energy.
// Values are computed in double and stored as float; Hann, Blackman and Bartlett below 3 points
// stay ones. Build throws "Unknown signal window type." for a type outside 0 … 8.

#include <cstdint>

#include "audio/YAlignedArray.h"

// The modified Bessel function of the first kind of order 0 (series, at most 25 terms).
double BesselI0(double x);

class SignalWindow {
public:
    enum : int32_t {
        Rectangle = 0,
        Hamming = 1,
        Hann = 2,
        Blackman = 3,
        Sine = 4,
        Sinc = 5,
        Bartlett = 6,
        Gaussian = 7,
        Kaiser = 8
    };

    // Rebuilds only when the type or the size differ from the last build.
    void Set(int32_t n, int32_t windowType, bool complement);
    // Always rebuilds. With complement (and n > 1), value[k] = 1 − value[k + n/2] for the first
    // half, so that the window sums to 1 with its copy shifted by n/2.
    void Build(int32_t n, int32_t windowType, bool complement);

    YAlignedArray<float> data;
    int32_t type = -1;
    int32_t size = -1;
    float sum = 0.0f;
    float energy = 0.0f;
    double kaiserAttenuation = 170.0;
};
