#pragma once
// Private to the forms of CubicInterpolateBuffer: the source record that the per-position
// routines take, and the driver that every form shares (fixed-point conversion, position
// chunks, zeros beyond the source). A form differs only in its InterpolateAtPositions.

#include <cstdint>

struct InterpolationSource {
    const float* Samples = nullptr;   // one before the first source sample: Samples[k] is src[k - 1]
    bool ContiguousShortcut = false;  // groups of consecutive indices may load instead of gather
    const float* End = nullptr;       // past the last readable sample: a group may load up to it
};

// Writes dst[0 .. n - 1] from positions[0 .. n - 1]; a position whose index is negative gives 0
// and reads nothing.
using InterpolateAtPositionsFn = void (*)(const InterpolationSource& source, float* dst, const int64_t* positions,
                                          int n);

void InterpolateAtPositionsBaseline(const InterpolationSource& source, float* dst, const int64_t* positions, int n);
void InterpolateAtPositionsAvx2(const InterpolationSource& source, float* dst, const int64_t* positions, int n);

// The steps of CubicInterpolateBuffer around the interpolation itself.
void InterpolateInChunks(float* out, int outCount, const float* src, int srcCount, double start, double step,
                         InterpolateAtPositionsFn interpolate);

// Samples per chunk of positions, so one chunk's list (8 KB) lives on the stack.
constexpr int InterpolationChunk = 1024;
