/*
 * Evaluates envelope curves in plain scalar C++, one element at a time, as the baseline form of
 * each batch kernel. One function per shape holds the formula, and the kernels feed it through two
 * loops: Points reads positions from an array, Ramp generates them by repeated addition. The
 * double-power, stairs and sines ramps instead write the positions into out and run their Points
 * kernel over out in place. Linear and bell ramps hand over to helpers from the included headers.
 * The kernels share no state, and the cells at the end are what callers go through.
 */
#include "dsp/SegmentKernels.h"

#include <cmath>

#include "dsp/DoubleKernels.h"
#include "dsp/FloatKernels.h"
#include "dsp/SegmentKernelsShared.h"
#include "dsp/VectorMath.h"

// The baseline forms: every multiply-add a product followed by a sum, the C run-time for every
// floor, power, sine and exponential, and a NaN passing the power curves' clamps. Every element
// is computed by the same operations, so no value depends on the element's place and the
// baseline needs no groups.

namespace {

using namespace segmentkernels;
using vectormath::TruncateToInt32;

// --- One element of each shape -----------------------------------------------------------------

float QuadraticFloat(const QuadraticShape& s, float x)
{
    // The coefficients are rounded to float first and the whole sum stays in float, so the result
    // can differ from QuadraticValue rounded at the end.
    const float a = static_cast<float>(s.C2), b = static_cast<float>(s.C1), c = static_cast<float>(s.C0);
    return ((x * x) * a + b * x) + c;
}

// The grouping is part of the result: the square and linear terms are summed before C0, and
// regrouping, for instance into Horner form, would change the last bits. With C2 = 1, C1 = 2, C0 =
// 3 and x = 2 it gives (4 + 4) + 3 = 11.
double QuadraticValue(const QuadraticShape& s, double x)
{
    return ((x * x) * s.C2 + s.C1 * x) + s.C0;
}

// Recovers the curve parameter u from x through a square root, then evaluates the quadratic at u.
// With RootScale = 4, RootOffset = 0, TScale = 0.5 and TOffset = 0, x = 1 gives w = 4, u = 1 and
// the result C2 + C1 + C0.
double RootQuadraticValue(const ParametricQuadraticShape& s, double x)
{
    double w = x * s.RootScale + s.RootOffset;
    // The test is negated because every comparison with NaN is false: w <= 0 would let a NaN
    // through to the square root.
    if (!(w > 0))
        w = 0;  // a negative or NaN argument evaluates at t = TOffset
    const double u = std::sqrt(w) * s.TScale + s.TOffset;
    return ((u * u) * s.Quadratic.C2 + s.Quadratic.C1 * u) + s.Quadratic.C0;
}

// Each power is built by multiplying the coefficient by x again and again, and the small-order
// terms are added last. With all coefficients 1 and x = 2 the sum is (2 + (8 + 4)) + 1 = 15.
double CubicValue(const CubicShape& s, double x)
{
    return (s.C1 * x + (((s.C3 * x) * x) * x + (s.C2 * x) * x)) + s.C0;
}

// Expects u with the Offset already added and never reads Offset itself. The Points kernels add it
// to each position, the ramps once to the start; adding it here too would shift the curve twice.
double QuarticOfU(const QuarticShape& s, double u)
{
    return (s.C1 * u + ((s.C2 * u) * u + ((((s.C4 * u) * u) * u) * u + ((s.C3 * u) * u) * u))) + s.C0;
}

// Works from q = u * u, a different grouping from QuarticOfU, so the two can disagree in the last
// bits for the same piece and are not interchangeable.
double SplitQuarticValue(const TwoPieceQuarticShape& s, double x)
{
    // The piece is chosen by x itself, before any Offset; each piece then shifts x by its own
    // Offset.
    const QuarticShape& p = x < s.Split ? s.First : s.Second;
    const double u = x + p.Offset;
    const double q = u * u;
    return (u * p.C1 + (q * p.C2 + ((p.C4 * q) * q + (p.C3 * u) * q))) + p.C0;
}

// Maps x to t, then computes 1 - (1 - t^inner)^outer, scaled by span and raised by base. With both
// exponents 2, t = 0.5 gives w = 0.75 and 1 - 0.5625 = 0.4375 of the span. For positive exponents
// t = 0 gives base and t = 1 gives base + span.
float DoublePowerFloat(const PowerCurvePiece& piece, float x)
{
    const PowerCurveFloats p = ToFloats(piece);
    const float t = PassNaNAboveZero((x + p.offset) * p.scale);
    // Beyond t = 1 the difference turns negative for a positive inner exponent. The clamp holds
    // the curve at its end value there, where powf of a negative number with a fractional exponent
    // would return NaN.
    const float w = PassNaNAboveZero(1.0f - powf(t, p.inner));
    return (1.0f - powf(w, p.outer)) * p.span + p.base;
}

// The same curve in double, with std::pow and unrounded parameters; it also serves both pieces of
// the split curve.
double PowerCurveValue(const PowerCurvePiece& p, double x)
{
    const double t = PassNaNAboveZero((x + p.Offset) * p.Scale);
    const double w = PassNaNAboveZero(1.0 - std::pow(t, p.InnerExponent));
    return (1.0 - std::pow(w, p.OuterExponent)) * p.Span + p.Base;
}

// Each piece carries its own offset, scale, exponents, span and base, so nothing here makes the
// pieces meet at Split; that depends on the values in the record.
double SplitDoublePowerValue(const TwoPiecePowerCurve& s, double x)
{
    return PowerCurveValue(x < s.Split ? s.First : s.Second, x);
}

template <typename T>
T StairsValue(const StairsShape& s, T x)
{
    const T startX = static_cast<T>(s.StartX), rate = static_cast<T>(s.StepsPerUnit);
    // Truncation goes toward zero, so positions less than one step before StartX also land on step
    // 0. With StartX = 0 and 4 steps per unit, x = 0.6 gives 2.4 and k = 2, while x = -0.2 gives
    // -0.8 and k = 0.
    const T k = static_cast<T>(TruncateToInt32(rate * (x - startX)));
    return static_cast<T>(s.StartY) + static_cast<T>(s.StepHeight) * k;
}

template <typename T>
T PulsesValue(const PulsesShape& s, T x)
{
    // Counts half periods, truncated toward zero, so the even level covers a full half period on
    // both sides of StartX. At 4 half periods per unit, offsets of -0.2 and 0.2 both give k = 0,
    // and 0.3 gives k = 1.
    const int32_t k = TruncateToInt32((x - static_cast<T>(s.StartX)) * static_cast<T>(s.HalfPeriodsPerUnit));
    // The lowest bit tells odd from even for negative k too, as -1 & 1 is 1; k % 2 would give -1
    // there.
    return (k & 1) ? static_cast<T>(s.LevelOdd) : static_cast<T>(s.LevelEven);
}

template <typename T>
T SawValue(const SawShape& s, T x)
{
    const T t = (x - static_cast<T>(s.StartX)) * static_cast<T>(s.TeethPerUnit);
    // Subtracting the floor, not the truncated value, keeps the teeth rising before StartX as
    // well: t = 2.25 gives 0.25 and t = -0.25 gives 0.75. A tiny negative t can round up to a
    // fraction of exactly 1.
    return (t - std::floor(t)) * static_cast<T>(s.Height) + static_cast<T>(s.StartY);
}

template <typename T>
T TrianglesValue(const TrianglesShape& s, T x)
{
    const T t = (x - static_cast<T>(s.StartX)) * static_cast<T>(s.CyclesPerUnit);
    // Stretches the fraction of the cycle to -1 .. 1, so that 1 - |g| climbs from 0 at the cycle's
    // start to 1 at its middle and falls back. t = 0.25 gives g = -0.5 and half the Height; t =
    // 0.5 gives g = 0 and the full Height.
    const T g = (t - std::floor(t)) * T(2) - T(1);
    return (T(1) - std::fabs(g)) * static_cast<T>(s.Height) + static_cast<T>(s.StartY);
}

template <typename T>
T SinesValue(const SinesShape& s, T x)
{
    // The phase shift starts the wave at its trough: at x = StartX the sine is about -1 and the
    // result about Middle - Amplitude, for a positive Amplitude the lowest value.
    const T t = ((x - static_cast<T>(s.StartX)) * static_cast<T>(s.RadiansPerUnit)) + MinusHalfPi<T>;
    return std::sin(t) * static_cast<T>(s.Amplitude) + static_cast<T>(s.Middle);
}

// A Gaussian whose peak lies at x = -Offset, since Offset is added. There u = 0 and the term is
// Amplitude; at u = 1 or -1 it has dropped to about 0.368 of it. The float bell kernels use this
// double function too.
double BellTerm(const BellShape& s, double x)
{
    const double u = (x + s.Offset) * s.Scale;
    return s.Amplitude * std::exp(-(u * u));
}

// --- Loops -------------------------------------------------------------------------------------

template <typename T, typename Value>
void Points(T* out, const T* x, int count, Value value)
{
    // x[i] is read before out[i] is written and no later element looks back at it, which is what
    // allows out and x to be the same array. An out that overlaps x a few elements ahead would
    // overwrite positions still to be read.
    for (int i = 0; i < count; ++i)
        out[i] = value(x[i]);
}

// Positions accumulated in double, each handed to value().
template <typename T, typename Value>
void Ramp(T* out, double start, double step, int count, Value value)
{
    // The order of additions is part of the result. Computing start + i * step instead would round
    // differently, and the positions would drift from those of the other forms. x stays double
    // even when the kernel's results are float.
    double x = start;
    for (int i = 0; i < count; ++i) {
        out[i] = value(x);
        x = x + step;
    }
}

}  // namespace

// --- Float results -----------------------------------------------------------------------------

void EvaluateLinearRampBaseline(const LineShape* shape, float* out, double start, double step, int count)
{
    // A line over evenly spaced positions is itself evenly spaced, so only its first value and its
    // increment are needed. Slope 2, Intercept 1, start 3 and step 0.5 give 7, 8, 9 and so on.
    LinearRamp(out, start * shape->Slope + shape->Intercept, step * shape->Slope, count);
}

void EvaluateLinearPointsBaseline(const LineShape* shape, float* out, const float* x, int count)
{
    ScaleAndOffsetBuffer(out, x, count, static_cast<float>(shape->Slope), static_cast<float>(shape->Intercept));
}

void EvaluateQuadraticRampBaseline(const QuadraticShape* shape, float* out, double start, double step, int count)
{
    // The position is rounded to float only as it enters the formula, so that rounding never feeds
    // back into the accumulation.
    Ramp(out, start, step, count, [shape](double x) { return QuadraticFloat(*shape, static_cast<float>(x)); });
}

void EvaluateQuadraticPointsBaseline(const QuadraticShape* shape, float* out, const float* x, int count)
{
    Points(out, x, count, [shape](float v) { return QuadraticFloat(*shape, v); });
}

void EvaluateRootQuadraticRampBaseline(const ParametricQuadraticShape* shape, float* out, double start, double step,
                                       int count)
{
    Ramp(out, start, step, count, [shape](double x) { return static_cast<float>(RootQuadraticValue(*shape, x)); });
}

void EvaluateRootQuadraticPointsBaseline(const ParametricQuadraticShape* shape, float* out, const float* x, int count)
{
    // The float position widens to double without loss; the only rounding to float is that of the
    // finished result.
    Points(out, x, count, [shape](float v) { return static_cast<float>(RootQuadraticValue(*shape, v)); });
}

void EvaluateCubicRampBaseline(const CubicShape* shape, float* out, double start, double step, int count)
{
    Ramp(out, start, step, count, [shape](double x) { return static_cast<float>(CubicValue(*shape, x)); });
}

void EvaluateCubicPointsBaseline(const CubicShape* shape, float* out, const float* x, int count)
{
    Points(out, x, count, [shape](float v) { return static_cast<float>(CubicValue(*shape, v)); });
}

void EvaluateQuarticRampBaseline(const QuarticShape* shape, float* out, double start, double step, int count)
{
    // u accumulates from start + Offset, so the offset is added once.
    Ramp(out, start + shape->Offset, step, count,
         [shape](double u) { return static_cast<float>(QuarticOfU(*shape, u)); });
}

void EvaluateQuarticPointsBaseline(const QuarticShape* shape, float* out, const float* x, int count)
{
    Points(out, x, count, [shape](float v) { return static_cast<float>(QuarticOfU(*shape, v + shape->Offset)); });
}

void EvaluateSplitQuarticPointsBaseline(const TwoPieceQuarticShape* shape, float* out, const float* x, int count)
{
    Points(out, x, count, [shape](float v) { return static_cast<float>(SplitQuarticValue(*shape, v)); });
}

void EvaluateDoublePowerRampBaseline(const PowerCurvePiece* shape, float* out, double start, double step, int count)
{
    // out doubles as the position buffer, so the fill must come first and the evaluation must
    // accept out as its input. Storing the positions there also rounds them to float before the
    // curve sees them.
    FillPositions(out, start, step, count);
    EvaluateDoublePowerPointsBaseline(shape, out, out, count);
}

void EvaluateDoublePowerPointsBaseline(const PowerCurvePiece* shape, float* out, const float* x, int count)
{
    Points(out, x, count, [shape](float v) { return DoublePowerFloat(*shape, v); });
}

void EvaluateSplitDoublePowerPointsBaseline(const TwoPiecePowerCurve* shape, float* out, const float* x, int count)
{
    // Unlike the one-piece float kernel, which uses powf throughout, this one computes in double
    // and rounds once, so the two can differ slightly on the same piece.
    Points(out, x, count, [shape](float v) { return static_cast<float>(SplitDoublePowerValue(*shape, v)); });
}

void EvaluateStairsRampBaseline(const StairsShape* shape, float* out, double start, double step, int count)
{
    // The positions come from FillPositions rather than Ramp, so a step below that function's
    // threshold leaves all elements on one stair, where the pulses ramp would still accumulate it.
    FillPositions(out, start, step, count);
    EvaluateStairsPointsBaseline(shape, out, out, count);
}

void EvaluateStairsPointsBaseline(const StairsShape* shape, float* out, const float* x, int count)
{
    Points(out, x, count, [shape](float v) { return StairsValue<float>(*shape, v); });
}

void EvaluatePulsesRampBaseline(const PulsesShape* shape, float* out, double start, double step, int count)
{
    // The position is rounded to float before the half periods are counted, so a position very
    // close to an edge can fall on the other side of it than in the double kernel.
    Ramp(out, start, step, count, [shape](double x) { return PulsesValue<float>(*shape, static_cast<float>(x)); });
}

void EvaluatePulsesPointsBaseline(const PulsesShape* shape, float* out, const float* x, int count)
{
    Points(out, x, count, [shape](float v) { return PulsesValue<float>(*shape, v); });
}

void EvaluateSawRampBaseline(const SawShape* shape, float* out, double start, double step, int count)
{
    // The phase is float as well, so its fraction coarsens far from StartX: for t near 1000
    // neighbouring floats are 2^-14 apart, which sets the finest step of the tooth.
    Ramp(out, start, step, count, [shape](double x) { return SawValue<float>(*shape, static_cast<float>(x)); });
}

void EvaluateSawPointsBaseline(const SawShape* shape, float* out, const float* x, int count)
{
    Points(out, x, count, [shape](float v) { return SawValue<float>(*shape, v); });
}

void EvaluateTrianglesRampBaseline(const TrianglesShape* shape, float* out, double start, double step, int count)
{
    Ramp(out, start, step, count, [shape](double x) { return TrianglesValue<float>(*shape, static_cast<float>(x)); });
}

void EvaluateTrianglesPointsBaseline(const TrianglesShape* shape, float* out, const float* x, int count)
{
    Points(out, x, count, [shape](float v) { return TrianglesValue<float>(*shape, v); });
}

void EvaluateSinesRampBaseline(const SinesShape* shape, float* out, double start, double step, int count)
{
    // Positions first, sines second, both in out; the sines kernel overwrites each position with
    // its value.
    FillPositions(out, start, step, count);
    EvaluateSinesPointsBaseline(shape, out, out, count);
}

void EvaluateSinesPointsBaseline(const SinesShape* shape, float* out, const float* x, int count)
{
    Points(out, x, count, [shape](float v) { return SinesValue<float>(*shape, v); });
}

void AccumulateBellRampBaseline(const BellShape* shape, float* out, double start, double step, int count)
{
    // Adds to what out already holds, so the caller must have filled it beforehand; repeated calls
    // sum several bells.
    AccumulateBellRampFloat(*shape, out, start, step, count, &BellTerm);
}

void AccumulateBellPointsBaseline(const BellShape* shape, float* out, const float* x, int count)
{
    // The term is rounded to float before the addition, and the addition is a float one. If out is
    // also x, each element ends as its position plus the bell at that position.
    for (int i = 0; i < count; ++i)
        out[i] = out[i] + static_cast<float>(BellTerm(*shape, x[i]));
}

// --- Double results ----------------------------------------------------------------------------

void EvaluateLinearRampDoubleBaseline(const LineShape* shape, double* out, double start, double step, int count)
{
    // The same start and increment as in the float kernel; the type of out selects the double
    // LinearRamp.
    LinearRamp(out, start * shape->Slope + shape->Intercept, step * shape->Slope, count);
}

void EvaluateLinearPointsDoubleBaseline(const LineShape* shape, double* out, const double* x, int count)
{
    ScaleAndOffsetDouble(out, x, count, shape->Slope, shape->Intercept);
}

void EvaluateQuadraticRampDoubleBaseline(const QuadraticShape* shape, double* out, double start, double step, int count)
{
    Ramp(out, start, step, count, [shape](double x) { return QuadraticValue(*shape, x); });
}

void EvaluateQuadraticPointsDoubleBaseline(const QuadraticShape* shape, double* out, const double* x, int count)
{
    Points(out, x, count, [shape](double v) { return QuadraticValue(*shape, v); });
}

void EvaluateRootQuadraticRampDoubleBaseline(const ParametricQuadraticShape* shape, double* out, double start,
                                             double step, int count)
{
    Ramp(out, start, step, count, [shape](double x) { return RootQuadraticValue(*shape, x); });
}

void EvaluateRootQuadraticPointsDoubleBaseline(const ParametricQuadraticShape* shape, double* out, const double* x,
                                               int count)
{
    Points(out, x, count, [shape](double v) { return RootQuadraticValue(*shape, v); });
}

void EvaluateCubicRampDoubleBaseline(const CubicShape* shape, double* out, double start, double step, int count)
{
    Ramp(out, start, step, count, [shape](double x) { return CubicValue(*shape, x); });
}

void EvaluateCubicPointsDoubleBaseline(const CubicShape* shape, double* out, const double* x, int count)
{
    Points(out, x, count, [shape](double v) { return CubicValue(*shape, v); });
}

void EvaluateQuarticRampDoubleBaseline(const QuarticShape* shape, double* out, double start, double step, int count)
{
    // Adding Offset before the accumulation rounds in a different order from the Points kernel,
    // which adds it to each finished position, so the two can differ in the last bits over the
    // same positions.
    Ramp(out, start + shape->Offset, step, count, [shape](double u) { return QuarticOfU(*shape, u); });
}

void EvaluateQuarticPointsDoubleBaseline(const QuarticShape* shape, double* out, const double* x, int count)
{
    Points(out, x, count, [shape](double v) { return QuarticOfU(*shape, v + shape->Offset); });
}

void EvaluateSplitQuarticPointsDoubleBaseline(const TwoPieceQuarticShape* shape, double* out, const double* x,
                                              int count)
{
    Points(out, x, count, [shape](double v) { return SplitQuarticValue(*shape, v); });
}

void EvaluateDoublePowerRampDoubleBaseline(const PowerCurvePiece* shape, double* out, double start, double step,
                                           int count)
{
    // Here the stored positions keep full double precision, so the in-place pass loses nothing on
    // the way through out.
    FillPositions(out, start, step, count);
    EvaluateDoublePowerPointsDoubleBaseline(shape, out, out, count);
}

void EvaluateDoublePowerPointsDoubleBaseline(const PowerCurvePiece* shape, double* out, const double* x, int count)
{
    Points(out, x, count, [shape](double v) { return PowerCurveValue(*shape, v); });
}

void EvaluateSplitDoublePowerPointsDoubleBaseline(const TwoPiecePowerCurve* shape, double* out, const double* x,
                                                  int count)
{
    Points(out, x, count, [shape](double v) { return SplitDoublePowerValue(*shape, v); });
}

void EvaluateStairsRampDoubleBaseline(const StairsShape* shape, double* out, double start, double step, int count)
{
    FillPositions(out, start, step, count);
    EvaluateStairsPointsDoubleBaseline(shape, out, out, count);
}

void EvaluateStairsPointsDoubleBaseline(const StairsShape* shape, double* out, const double* x, int count)
{
    Points(out, x, count, [shape](double v) { return StairsValue<double>(*shape, v); });
}

void EvaluatePulsesRampDoubleBaseline(const PulsesShape* shape, double* out, double start, double step, int count)
{
    // No float rounding comes between position and count; the level switches exactly where the
    // double product truncates to the next integer.
    Ramp(out, start, step, count, [shape](double x) { return PulsesValue<double>(*shape, x); });
}

void EvaluatePulsesPointsDoubleBaseline(const PulsesShape* shape, double* out, const double* x, int count)
{
    Points(out, x, count, [shape](double v) { return PulsesValue<double>(*shape, v); });
}

void EvaluateSawRampDoubleBaseline(const SawShape* shape, double* out, double start, double step, int count)
{
    Ramp(out, start, step, count, [shape](double x) { return SawValue<double>(*shape, x); });
}

void EvaluateSawPointsDoubleBaseline(const SawShape* shape, double* out, const double* x, int count)
{
    Points(out, x, count, [shape](double v) { return SawValue<double>(*shape, v); });
}

void EvaluateTrianglesRampDoubleBaseline(const TrianglesShape* shape, double* out, double start, double step, int count)
{
    Ramp(out, start, step, count, [shape](double x) { return TrianglesValue<double>(*shape, x); });
}

void EvaluateTrianglesPointsDoubleBaseline(const TrianglesShape* shape, double* out, const double* x, int count)
{
    Points(out, x, count, [shape](double v) { return TrianglesValue<double>(*shape, v); });
}

void EvaluateSinesRampDoubleBaseline(const SinesShape* shape, double* out, double start, double step, int count)
{
    FillPositions(out, start, step, count);
    EvaluateSinesPointsDoubleBaseline(shape, out, out, count);
}

void EvaluateSinesPointsDoubleBaseline(const SinesShape* shape, double* out, const double* x, int count)
{
    Points(out, x, count, [shape](double v) { return SinesValue<double>(*shape, v); });
}

void AccumulateBellRampDoubleBaseline(const BellShape* shape, double* out, double start, double step, int count)
{
    AccumulateBellRampDoubles(*shape, out, start, step, count, &BellTerm);
}

void AccumulateBellPointsDoubleBaseline(const BellShape* shape, double* out, const double* x, int count)
{
    // BellTerm reads x[i] and the old out[i] is fetched before the store, so accumulating in place
    // over x works as in the float kernel.
    for (int i = 0; i < count; ++i)
        out[i] = BellTerm(*shape, x[i]) + out[i];
}

// One cell for each kernel the header declares, in the header's order, float results first. A
// kernel added to the header needs its line here too.
DSP_KERNEL_CELL(EvaluateLinearRamp);
DSP_KERNEL_CELL(EvaluateLinearPoints);
DSP_KERNEL_CELL(EvaluateQuadraticRamp);
DSP_KERNEL_CELL(EvaluateQuadraticPoints);
DSP_KERNEL_CELL(EvaluateRootQuadraticRamp);
DSP_KERNEL_CELL(EvaluateRootQuadraticPoints);
DSP_KERNEL_CELL(EvaluateCubicRamp);
DSP_KERNEL_CELL(EvaluateCubicPoints);
DSP_KERNEL_CELL(EvaluateQuarticRamp);
DSP_KERNEL_CELL(EvaluateQuarticPoints);
DSP_KERNEL_CELL(EvaluateSplitQuarticPoints);
DSP_KERNEL_CELL(EvaluateDoublePowerRamp);
DSP_KERNEL_CELL(EvaluateDoublePowerPoints);
DSP_KERNEL_CELL(EvaluateSplitDoublePowerPoints);
DSP_KERNEL_CELL(EvaluateStairsRamp);
DSP_KERNEL_CELL(EvaluateStairsPoints);
DSP_KERNEL_CELL(EvaluatePulsesRamp);
DSP_KERNEL_CELL(EvaluatePulsesPoints);
DSP_KERNEL_CELL(EvaluateSawRamp);
DSP_KERNEL_CELL(EvaluateSawPoints);
DSP_KERNEL_CELL(EvaluateTrianglesRamp);
DSP_KERNEL_CELL(EvaluateTrianglesPoints);
DSP_KERNEL_CELL(EvaluateSinesRamp);
DSP_KERNEL_CELL(EvaluateSinesPoints);
DSP_KERNEL_CELL(AccumulateBellRamp);
DSP_KERNEL_CELL(AccumulateBellPoints);
// The double kernels repeat the same sequence of shapes, which makes a missing entry easy to spot
// against the float half.
DSP_KERNEL_CELL(EvaluateLinearRampDouble);
DSP_KERNEL_CELL(EvaluateLinearPointsDouble);
DSP_KERNEL_CELL(EvaluateQuadraticRampDouble);
DSP_KERNEL_CELL(EvaluateQuadraticPointsDouble);
DSP_KERNEL_CELL(EvaluateRootQuadraticRampDouble);
DSP_KERNEL_CELL(EvaluateRootQuadraticPointsDouble);
DSP_KERNEL_CELL(EvaluateCubicRampDouble);
DSP_KERNEL_CELL(EvaluateCubicPointsDouble);
DSP_KERNEL_CELL(EvaluateQuarticRampDouble);
DSP_KERNEL_CELL(EvaluateQuarticPointsDouble);
DSP_KERNEL_CELL(EvaluateSplitQuarticPointsDouble);
DSP_KERNEL_CELL(EvaluateDoublePowerRampDouble);
DSP_KERNEL_CELL(EvaluateDoublePowerPointsDouble);
DSP_KERNEL_CELL(EvaluateSplitDoublePowerPointsDouble);
DSP_KERNEL_CELL(EvaluateStairsRampDouble);
DSP_KERNEL_CELL(EvaluateStairsPointsDouble);
DSP_KERNEL_CELL(EvaluatePulsesRampDouble);
DSP_KERNEL_CELL(EvaluatePulsesPointsDouble);
DSP_KERNEL_CELL(EvaluateSawRampDouble);
DSP_KERNEL_CELL(EvaluateSawPointsDouble);
DSP_KERNEL_CELL(EvaluateTrianglesRampDouble);
DSP_KERNEL_CELL(EvaluateTrianglesPointsDouble);
DSP_KERNEL_CELL(EvaluateSinesRampDouble);
DSP_KERNEL_CELL(EvaluateSinesPointsDouble);
DSP_KERNEL_CELL(AccumulateBellRampDouble);
DSP_KERNEL_CELL(AccumulateBellPointsDouble);
