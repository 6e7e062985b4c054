#pragma once
// EnvelopeGainCurve: a compiled envelope curve as the gain curve of the resampling renderer
// (audio/GainCurve.h). Render is the curve's grid sampling; the curve is only read, so several
// renders may share it, and it must outlive the gain curve.

#include "audio/GainCurve.h"

class EnvelopeCurve;

class EnvelopeGainCurve : public GainCurve {
public:
    explicit EnvelopeGainCurve(const EnvelopeCurve* curve) : m_curve(curve) {}
    void Render(float* block, double start, double step, int32_t count) const override;

private:
    const EnvelopeCurve* m_curve;
};
