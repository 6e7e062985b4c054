#pragma once
// Private to the forms of the segment kernels: the steps that every form takes the same way.

#include <cmath>

#include "dsp/DoubleKernels.h"
#include "dsp/FloatKernels.h"
#include "dsp/SegmentShapes.h"

namespace segmentkernels {

// −π/2 rounded to the working precision.
template <typename T>
inline constexpr T MinusHalfPi = T(-1.5707963267948966);
template <>
inline constexpr float MinusHalfPi<float> = -1.5707964f;

// max(0, v) as the vector maximum computes it: a NaN passes, −0 stays.
inline float PassNaNAboveZero(float v)
{
    return 0.0f > v ? 0.0f : v;
}
inline double PassNaNAboveZero(double v)
{
    return 0.0 > v ? 0.0 : v;
}

// A power-curve piece rounded to six floats, for the kernels that compute it in float.
struct PowerCurveFloats {
    float offset, scale, base, span, inner, outer;
};

inline PowerCurveFloats ToFloats(const PowerCurvePiece& p)
{
    return {static_cast<float>(p.Offset), static_cast<float>(p.Scale),         static_cast<float>(p.Base),
            static_cast<float>(p.Span),   static_cast<float>(p.InnerExponent), static_cast<float>(p.OuterExponent)};
}

// The positions of a ramp written into out: all start when |step| < 1e-10 (a NaN step fills),
// else the ramp-fill kernel through its cell.
inline void FillPositions(float* out, double start, double step, int count)
{
    if (std::fabs(step) < 1e-10) {
        for (int i = 0; i < count; ++i)
            out[i] = static_cast<float>(start);
        return;
    }
    FillRamp(out, count, start, step);
}

inline void FillPositions(double* out, double start, double step, int count)
{
    if (std::fabs(step) < 1e-10) {
        for (int i = 0; i < count; ++i)
            out[i] = start;
        return;
    }
    FillRampDouble(out, count, start, step);
}

// The line ramp: the value accumulates by the step's share, it is never recomputed from x.
template <typename T>
void LinearRamp(T* out, double first, double delta, int count)
{
    double y = first;
    for (int i = 0; i < count; ++i) {
        out[i] = static_cast<T>(y);
        y = y + delta;
    }
}

// The bell ramps: positions accumulated in double; the float form adds the term rounded to
// float in float, the double form adds the term.
inline void AccumulateBellRampFloat(const BellShape& shape, float* out, double start, double step, int count,
                                    double (*term)(const BellShape&, double))
{
    double x = start;
    for (int i = 0; i < count; ++i) {
        out[i] = out[i] + static_cast<float>(term(shape, x));
        x = x + step;
    }
}

inline void AccumulateBellRampDoubles(const BellShape& shape, double* out, double start, double step, int count,
                                      double (*term)(const BellShape&, double))
{
    double x = start;
    for (int i = 0; i < count; ++i) {
        out[i] = term(shape, x) + out[i];
        x = x + step;
    }
}

}  // namespace segmentkernels
