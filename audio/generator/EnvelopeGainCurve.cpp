/*
 * Fills block with count curve values, stepping evenly from start.
 */
#include "audio/generator/EnvelopeGainCurve.h"

#include "dsp/envelope/EnvelopeCurve.h"

void EnvelopeGainCurve::Render(float* block, double start, double step, int32_t count) const
{
    m_curve->EvaluateRange(block, start, step, count);
}
