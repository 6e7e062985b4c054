#pragma once
// The inner loop of the high-quality resampler, reached through its kernel cell.
//
// The 37 taps of one output at position n + f (n whole, 0 <= f < 1) read x[n - 18] … x[n + 18].
// Tap i (0 … 36) weighs x[n - 18 + i] with h(18 - i + f) for i <= 18 and h(i - 18 - f) above,
// each h read from the kernel table by linear interpolation. With p = 128 f, j = ⌊p⌋, a = p − j
// and q = 128 − p, k = ⌊q⌋, b = q − k, the left taps read table entries j + 128 m at fraction
// a and the right taps entries k + 128 m at fraction b: every tap of one side shares one row of
// the phase-major copy below, so the taps are read four at a time with no index arithmetic.
//
// Order of the sums (both forms, bit for bit): c_i = value + slope · fraction; four partial sums
// s_l = Σ over g = 0 … 8 of c_(4g+l) · x[n − 18 + 4g + l], in g order from 0; then
// ((s0 + s2) + (s1 + s3)) + c_36 · x[n + 18], rounded to float. No multiply-add is fused.

#include <cstdint>

#include "dsp/KernelSelect.h"

namespace resample {

// Row r (0 … 128) of the phase-major copy of the kernel table T: the values and slopes
// (T[e + 1] − T[e]) of the entries that the taps read at table phase r.
struct PhaseRow {
    // Left taps: [i] is entry r + 128 (18 − i) for i = 0 … 18; [19] is 0.
    double left[20];
    double leftSlope[20];
    // Right taps: [i − 16] is entry r + 128 (i − 19) for i = 19 … 36; [0 … 2] and [21 … 23] are 0.
    double right[24];
    double rightSlope[24];
};

struct PhaseTable {
    alignas(32) PhaseRow rows[129];
};

// The copy of KernelTable(), built once (thread-safe).
const PhaseTable& GetPhaseTable();

}  // namespace resample

// Writes output[0 …] for the positions *position, *position + step, … while the position is
// below end and fewer than maxCount are written; returns the count and leaves *position at the
// next position. window[w - base] is input sample w: x[n − 18] … x[n + 18] of every position
// must lie in the window.
DSP_KERNEL(ResampleWindow, Avx2AboveLevel8, int32_t, const resample::PhaseTable* table, const float* window,
           int64_t base, double* position, double step, double end, float* output, int32_t maxCount);
