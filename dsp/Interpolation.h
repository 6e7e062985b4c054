#pragma once
// Reading a sample buffer at evenly spaced fractional positions: the position list in 32.32
// fixed point (FillPositionList) and the four-point Catmull-Rom interpolation of a float source
// at those positions (CubicInterpolateBuffer). Both are kernels reached through their cells:
// FillPositionList has one form for every processor, CubicInterpolateBuffer a baseline, an AVX2
// and an AVX-512 form.
//
// Fixed point: a position is an int64 whose upper 32 bits (signed) are a source index and whose
// lower 32 bits are the fraction of the way to the next sample. Conversions from double truncate
// toward zero; NaN and values beyond the int64 range give INT64_MIN, like every float-to-integer
// conversion of the kernels.
//
// The source contract of CubicInterpolateBuffer: interpolating at index k reads src[k - 1] to
// src[k + 2], and k runs up to srcCount, so src[-1] to src[srcCount + 2] must be readable (the
// sample buffer's guard samples). Nothing else is ever read. Positions below 0, and a start
// beyond srcCount, give 0 instead of reading before src[-1] or past src[srcCount + 2].

#include <cstdint>

#include "dsp/KernelSelect.h"

// Writes start, start + step, ... into positions[0 ..] until capacity entries are written or a
// successor exceeds limit. The entry whose successor exceeds limit is written but not counted:
// *count receives the number of entries before it (capacity when the list ran through, capacity
// itself when capacity <= 0). Returns the successor of the last entry written (start when
// capacity <= 0). The additions saturate at INT64_MAX and INT64_MIN, so a list never wraps
// around; INT64_MAX lies beyond every limit below it.
DSP_SINGLE_FORM_KERNEL(FillPositionList, int64_t, int64_t* positions, int capacity, int64_t start, int64_t step,
                       int64_t limit, int* count);

// Writes out[0 .. outCount - 1]: the source interpolated at start, start + step, ... (in source
// samples) while the positions do not exceed srcCount, then zeros. A position exactly at
// srcCount counts. The work goes in chunks of 1024 positions on the stack, each continuing from
// where the last one ended, so no call allocates; the values are those of one long list.
//
// The forms differ in the last bits: the baseline rounds the fraction once and every operation
// separately; the AVX2 form, in its groups of 8 and 4, rounds the fraction in two steps, and on
// its last outCount mod 4 positions fuses the multiply-adds. The AVX-512 form gives the AVX2
// form's values bit for bit.
void CubicInterpolateBufferBaseline(float* out, int outCount, const float* src, int srcCount, double start,
                                    double step);
void CubicInterpolateBufferAvx2(float* out, int outCount, const float* src, int srcCount, double start, double step);
void CubicInterpolateBufferAvx512(float* out, int outCount, const float* src, int srcCount, double start, double step);

using CubicInterpolateBufferCell = KernelCell<void(float*, int, const float*, int, double, double)>;
inline constexpr KernelRow CubicInterpolateBufferRow = KernelRow::Standard;
inline constexpr CubicInterpolateBufferCell::Forms CubicInterpolateBufferForms{
    &CubicInterpolateBufferBaseline, &CubicInterpolateBufferAvx2, &CubicInterpolateBufferAvx512};
extern CubicInterpolateBufferCell CubicInterpolateBuffer;
