#pragma once
// The real FFT of power-of-two order on FFTW (single precision). Plans are made once per order
// (FFTW_ESTIMATE: deterministic, no wisdom) and shared by every user and thread; every planner
// call, the clean-up at exit included, holds one process-wide mutex, since FFTW's planner is not
// thread-safe. Transforms run with FFTW's new-array execute calls, which are, on a work buffer
// that the caller passes per call (RealFftWorkBytes bytes, 32-byte aligned).
//
// The packed layout of a forward result of N real samples (N floats, in place): element 0 the
// real DC term, element 1 the real Nyquist term, then for k = 1 … N/2 − 1 the real and
// imaginary parts of bin k at 2k and 2k + 1. Neither direction scales.
//
// Errors: GetRealFftPlan returns null for an order outside 1 … 24 or when FFTW cannot plan.

#include <cstdint>

namespace platform {

struct RealFftPlan;

const RealFftPlan* GetRealFftPlan(int32_t order);
// Bytes of the work buffer that one transform of the plan needs.
int32_t RealFftWorkBytes(const RealFftPlan* plan);
// N real samples to the packed spectrum, in place.
void RealFftForward(const RealFftPlan* plan, float* data, void* work);
// A packed spectrum to N real samples, in place, not divided by N.
void RealFftInverse(const RealFftPlan* plan, float* data, void* work);
// The same for a spectrum whose only nonzero terms are bins 1 ... count (count at most N/2 - 1),
// given as re/im pairs: no packed layout to fill and copy. out receives N samples; the result
// equals RealFftInverse of the packed form bit for bit (the same input reaches the same plan).
void RealFftInverseBins(const RealFftPlan* plan, const float* bins, int32_t count, float* out, void* work);

}  // namespace platform
