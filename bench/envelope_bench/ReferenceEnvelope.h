#pragma once
// The reference of the envelope benchmarks: the curve's value per position the scalar way, one
// switch and one C run-time call per value (compiled in reference_envelope.cpp with -O3 and the
// processor's own instructions).

#include <cstdint>

#include "dsp/envelope/EnvelopeSegment.h"

// Evenly spaced positions: walks the segment ends forward as x grows.
void ReferenceRange(const EnvelopeSegment* segments, int32_t count, float* out, double x0, double step, int32_t n);
// Given positions: a binary search on the ends per position.
void ReferenceAt(const EnvelopeSegment* segments, int32_t count, float* out, const float* xs, int32_t n);
