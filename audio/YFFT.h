#pragma once
// YFFT: the real FFT of power-of-two size N, embedded by value in its users. Forward turns N
// samples into the packed spectrum in place (DC, Nyquist, then re/im of bins 1 … N/2 − 1),
// unscaled; Inverse turns it back, divided by N when divideInverse is set. Users multiply by
// scale after an inverse when it differs from 1. The set-up is the shared plan of the size
// (platform/RealFft.h); the work buffer is the object's own, so one YFFT is used by one thread
// at a time while different ones run at once. Sizes below 2 make no set-up; their transforms
// do nothing.

#include <cstdint>

namespace platform {
struct RealFftPlan;
}

class YFFT {
public:
    YFFT() = default;
    ~YFFT() { Release(); }
    YFFT(const YFFT&) = delete;
    YFFT& operator=(const YFFT&) = delete;

    // Prepares N points (a power of two); nothing when N is the current size.
    void SetSize(int32_t n);
    void Forward(float* data);
    void Inverse(float* data);
    // The same with the caller's work buffer of workSize bytes in place of the object's own, so
    // that several threads share one set-up, each with a buffer of its own.
    void Forward(float* data, void* workBuffer) const;
    void Inverse(float* data, void* workBuffer) const;
    // The inverse without the division by N, for callers that scale the result anyway.
    void InverseUndivided(float* data, void* workBuffer) const;
    // The undivided inverse of a spectrum whose only nonzero terms are bins 1 ... count (re/im
    // pairs, count clamped to 0 ... N/2 - 1) into out (N samples): the packed spectrum is never
    // built. Without a set-up, out receives that packed spectrum untransformed, as above.
    void InverseBinsUndivided(const float* bins, int32_t count, float* out, void* workBuffer) const;
    // Frees the work buffer and forgets the set-up.
    void Release();

    int32_t size = 0;
    int32_t order = 0;
    bool divideInverse = true;
    float scale = 1.0f;
    void* work = nullptr;
    int32_t workSize = 0;
    const platform::RealFftPlan* spec = nullptr;

private:
    void EnsureWork();
};
