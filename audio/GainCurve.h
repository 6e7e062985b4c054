#pragma once
// A gain curve that the resampling renderer samples on its grid of source positions: one value
// per rendered frame, multiplied into the frames. The signal generator implements it over an
// envelope curve's grid sampling.

#include <cstdint>

class GainCurve {
public:
    virtual ~GainCurve() = default;
    // block[i] = the curve at start + i × step, for i below count.
    virtual void Render(float* block, double start, double step, int32_t count) const = 0;
};
