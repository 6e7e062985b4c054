// The AVX-512 forms of the segment kernels (all but the linear points and the bells, which keep
// their AVX2 forms), on floats and doubles, points and ramps.
//
// The points forms and the double-power, sines and stairs ramps evaluate blocks of 16 floats (some
// as two groups of 8 double lanes) or of 8 doubles while that many remain, and hand the rest to
// the kernel's AVX2 form, whose blocks of 8 and 4 floats (4 and 2 doubles) and element path cover
// exactly what is left: the block part stays the first 4 · floor(count / 4) floats or
// 2 · floor(count / 2) doubles, and the lanes take the AVX2 form's steps with the same vector
// approximations, so every element gets the AVX2 form's value bit for bit. Those ramps fill their
// positions through the ramp kernels' cells. The other ramps go element by element, as their AVX2
// forms do (the last section).

#include "dsp/IntrinsicsAvx512.h"

#include <cmath>
#include <cstdint>

#include "dsp/KernelTarget.h"
#include "dsp/SegmentKernels.h"
#include "dsp/SegmentKernelsShared.h"
#include "dsp/VectorMath.h"
#include "dsp/VectorMathAvx512.h"

namespace {

using namespace segmentkernels;

// One piece on 16 float or 8 double lanes: the block rules (NaN passes the clamps, product then
// sum).
struct PowerCurve16 {
    // Splat16 fills these by position in a braced list, so the order of the names here and the
    // order of its arguments must change together. Since the six members share one type, a swap
    // would still compile.
    __m512 offset, scale, base, span, inner, outer;
};

// Takes the piece already rounded to float. Callers do this once before their loop, so the blocks
// work from registers and do not read the shape again.
DSP_AVX512 PowerCurve16 Splat16(const PowerCurveFloats& p)
{
    return {_mm512_set1_ps(p.offset), _mm512_set1_ps(p.scale), _mm512_set1_ps(p.base),
            _mm512_set1_ps(p.span),   _mm512_set1_ps(p.inner), _mm512_set1_ps(p.outer)};
}

// Computes y = base + span · (1 − (1 − t^inner)^outer) with t = (x + offset) · scale, where t and
// 1 − t^inner are both clamped at 0. With offset 0, scale 1, base 0, span 1, inner 2 and outer
// 0.5, x = 0.6 gives t = 0.6, w = 0.64, v = 0.8 and y = 0.2, up to the error of the power
// approximation.
DSP_AVX512 __m512 PowerCurveLanes(const PowerCurve16& p, __m512 x)
{
    const __m512 zero = _mm512_setzero_ps(), one = _mm512_set1_ps(1.0f);
    // The max instruction returns its second operand when either one is NaN. Zero therefore has to
    // stand first: with the operands swapped, a NaN position would turn into 0 and come out as an
    // ordinary point of the curve.
    const __m512 t = _mm512_max_ps(zero, _mm512_mul_ps(_mm512_add_ps(x, p.offset), p.scale));
    // Past the end of the piece t^inner exceeds 1, and the clamp holds the base of the next power
    // at 0 where it would otherwise be negative. For t = 1.5 and inner = 2, 1 − 2.25 becomes 0.
    const __m512 w = _mm512_max_ps(zero, _mm512_sub_ps(one, VectorPowFloat(t, p.inner)));
    const __m512 v = VectorPowFloat(w, p.outer);
    // Multiply and add round separately here. A fused form would round once and could change the
    // last bit against the AVX2 form that evaluates the tail.
    return _mm512_add_ps(_mm512_mul_ps(_mm512_sub_ps(one, v), p.span), p.base);
}

struct PowerCurve8 {
    __m512d offset, scale, base, span, inner, outer;
};

// Splat8 is overloaded for a power piece, for a pair of pieces and, further down, for a plain
// double. This one keeps the coefficients at full double precision.
DSP_AVX512 PowerCurve8 Splat8(const PowerCurvePiece& p)
{
    return {_mm512_set1_pd(p.Offset), _mm512_set1_pd(p.Scale),         _mm512_set1_pd(p.Base),
            _mm512_set1_pd(p.Span),   _mm512_set1_pd(p.InnerExponent), _mm512_set1_pd(p.OuterExponent)};
}

// The same formula and clamp order as the float overload, in double. The split float kernel runs
// through this one too, after widening its input.
DSP_AVX512 __m512d PowerCurveLanes(const PowerCurve8& p, __m512d x)
{
    const __m512d zero = _mm512_setzero_pd(), one = _mm512_set1_pd(1.0);
    const __m512d t = _mm512_max_pd(zero, _mm512_mul_pd(_mm512_add_pd(x, p.offset), p.scale));
    const __m512d w = _mm512_max_pd(zero, _mm512_sub_pd(one, VectorPow(t, p.inner)));
    const __m512d v = VectorPow(w, p.outer);
    return _mm512_add_pd(_mm512_mul_pd(_mm512_sub_pd(one, v), p.span), p.base);
}

// Two pieces on 8 double lanes: a group on one side of Split evaluates only its piece.
struct TwoPieces8 {
    // first covers x < split; second covers x >= split and also NaN, because the comparison in
    // TwoPieceLanes is false for NaN.
    PowerCurve8 first, second;
    __m512d split;
};

DSP_AVX512 __m512d TwoPieceLanes(const TwoPieces8& c, __m512d x)
{
    // One mask bit per lane, set where x < split. The comparison is ordered, so a NaN lane leaves
    // its bit clear and goes to the second piece.
    const __mmask8 below = _mm512_cmp_pd_mask(x, c.split, _CMP_LT_OQ);
    // The two early returns save the power calls of the unused piece and give the same values as
    // the blend below. On sorted positions, at most one group of 8 straddles the split.
    if (below == 0xFF)
        return PowerCurveLanes(c.first, x);
    if (below == 0)
        return PowerCurveLanes(c.second, x);
    // Both pieces run on all eight lanes and the mask then picks: a set bit takes the first piece,
    // a clear bit the second. A lane outside a piece's own range is still computed there, and its
    // result is dropped.
    return _mm512_mask_mov_pd(PowerCurveLanes(c.second, x), below, PowerCurveLanes(c.first, x));
}

DSP_AVX512 TwoPieces8 Splat8(const TwoPiecePowerCurve& curve)
{
    return {Splat8(curve.First), Splat8(curve.Second), _mm512_set1_pd(curve.Split)};
}

}  // namespace

DSP_AVX512 void EvaluateDoublePowerPointsAvx512(const PowerCurvePiece* shape, float* out, const float* x, int count)
{
    // The conversion to float applies to the block lanes; the tail call below is handed the
    // original double shape.
    const PowerCurve16 p = Splat16(ToFloats(*shape));
    int i = 0;
    // With count = 37 the blocks start at 0 and 16, i ends at 32, and the AVX2 form gets the last
    // 5 elements as one block of 4 and one single element. A count below 16, zero or negative
    // skips the loop and passes on unchanged.
    for (; i + 16 <= count; i += 16)
        _mm512_storeu_ps(out + i, PowerCurveLanes(p, _mm512_loadu_ps(x + i)));
    EvaluateDoublePowerPointsAvx2(shape, out + i, x + i, count - i);
}

DSP_AVX512 void EvaluateDoublePowerRampAvx512(const PowerCurvePiece* shape, float* out, double start, double step,
                                              int count)
{
    // out serves first as the position buffer and then as the result. Evaluating in place works
    // because each block is loaded from the same indices it is stored to, before the store.
    FillPositions(out, start, step, count);
    EvaluateDoublePowerPointsAvx512(shape, out, out, count);
}

DSP_AVX512 void EvaluateSplitDoublePowerPointsAvx512(const TwoPiecePowerCurve* shape, float* out, const float* x,
                                                     int count)
{
    // The pieces stay in double although input and output are float: widening is exact, so the
    // final narrowing is the one rounding to float.
    const TwoPieces8 curve = Splat8(*shape);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        // Both halves are read before the block is stored: out may be x.
        const __m512d low = TwoPieceLanes(curve, _mm512_cvtps_pd(_mm256_loadu_ps(x + i)));
        const __m512d high = TwoPieceLanes(curve, _mm512_cvtps_pd(_mm256_loadu_ps(x + i + 8)));
        _mm256_storeu_ps(out + i, _mm512_cvtpd_ps(low));
        _mm256_storeu_ps(out + i + 8, _mm512_cvtpd_ps(high));
    }
    EvaluateSplitDoublePowerPointsAvx2(shape, out + i, x + i, count - i);
}

DSP_AVX512 void EvaluateDoublePowerPointsDoubleAvx512(const PowerCurvePiece* shape, double* out, const double* x,
                                                      int count)
{
    // No ToFloats step here: the double kernel uses the shape's coefficients as they are.
    const PowerCurve8 p = Splat8(*shape);
    int i = 0;
    for (; i + 8 <= count; i += 8)
        _mm512_storeu_pd(out + i, PowerCurveLanes(p, _mm512_loadu_pd(x + i)));
    EvaluateDoublePowerPointsDoubleAvx2(shape, out + i, x + i, count - i);
}

DSP_AVX512 void EvaluateDoublePowerRampDoubleAvx512(const PowerCurvePiece* shape, double* out, double start,
                                                    double step, int count)
{
    // The positions are filled in double, so unlike in the float ramp they are not rounded to
    // float before the curve is evaluated.
    FillPositions(out, start, step, count);
    EvaluateDoublePowerPointsDoubleAvx512(shape, out, out, count);
}

DSP_AVX512 void EvaluateSplitDoublePowerPointsDoubleAvx512(const TwoPiecePowerCurve* shape, double* out,
                                                           const double* x, int count)
{
    const TwoPieces8 curve = Splat8(*shape);
    int i = 0;
    // With count = 21 this writes 16 elements and leaves 5 to the AVX2 form. TwoPieceLanes decides
    // per group of 8 whether one piece is enough.
    for (; i + 8 <= count; i += 8)
        _mm512_storeu_pd(out + i, TwoPieceLanes(curve, _mm512_loadu_pd(x + i)));
    EvaluateSplitDoublePowerPointsDoubleAvx2(shape, out + i, x + i, count - i);
}

// --- Polynomial, saw and triangle points in double: 8 lanes, the AVX2 lanes' operations ---------

namespace {

// This overload lets the lane functions below take the shape struct itself and splat each
// coefficient where it is used, so these shapes need no separate vector struct.
DSP_AVX512 inline __m512d Splat8(double v)
{
    return _mm512_set1_pd(v);
}

// C2 · x² is fused with the already rounded C1 · x, and C0 is added with a rounding of its own.
// For C2 = 2, C1 = 3, C0 = 1 and x = 2: 2 · 4 + 6 = 14, then 15. Regrouping to Horner form would
// be equal in algebra but not in bits.
DSP_AVX512 __m512d QuadraticLanes(const QuadraticShape& s, __m512d x)
{
    return _mm512_add_pd(_mm512_fmadd_pd(Splat8(s.C2), _mm512_mul_pd(x, x), _mm512_mul_pd(Splat8(s.C1), x)),
                         Splat8(s.C0));
}

// Evaluates C0 + (C1·x + (x·(C3·x·x) + C2·x·x)), with products taken left to right. For C3 = 1, C2
// = 2, C1 = 3, C0 = 4 and x = 2 the steps are 4 and 8, then 16, 22 and 26. CubicValue is the
// scalar twin for the ramps, so keep the two in step.
DSP_AVX512 __m512d CubicLanes(const CubicShape& s, __m512d x)
{
    const __m512d c3xx = _mm512_mul_pd(_mm512_mul_pd(Splat8(s.C3), x), x);
    const __m512d c2xx = _mm512_mul_pd(_mm512_mul_pd(Splat8(s.C2), x), x);
    return _mm512_add_pd(Splat8(s.C0), _mm512_fmadd_pd(Splat8(s.C1), x, _mm512_fmadd_pd(x, c3xx, c2xx)));
}

// Expects u = x + Offset, not x: the caller does the addition. QuarticOfU repeats the same
// sequence of operations for the ramps.
DSP_AVX512 __m512d QuarticLanes(const QuarticShape& s, __m512d u)
{
    const __m512d c3u3 = _mm512_mul_pd(_mm512_mul_pd(_mm512_mul_pd(Splat8(s.C3), u), u), u);
    const __m512d c4u3 = _mm512_mul_pd(_mm512_mul_pd(_mm512_mul_pd(Splat8(s.C4), u), u), u);
    const __m512d inner = _mm512_fmadd_pd(u, c4u3, c3u3);
    const __m512d middle = _mm512_fmadd_pd(_mm512_mul_pd(Splat8(s.C2), u), u, inner);
    return _mm512_add_pd(Splat8(s.C0), _mm512_fmadd_pd(Splat8(s.C1), u, middle));
}

// Takes x and adds the piece's own Offset, since the two pieces may differ in it. It groups the
// terms around q = u², unlike QuarticLanes, so the two can differ in the last bits and one cannot
// stand in for the other.
DSP_AVX512 __m512d SplitQuarticPiece(const QuarticShape& p, __m512d x)
{
    const __m512d u = _mm512_add_pd(x, Splat8(p.Offset));
    const __m512d q = _mm512_mul_pd(u, u);
    const __m512d inner =
        _mm512_fmadd_pd(q, _mm512_mul_pd(Splat8(p.C4), q), _mm512_mul_pd(q, _mm512_mul_pd(Splat8(p.C3), u)));
    return _mm512_add_pd(_mm512_fmadd_pd(u, Splat8(p.C1), _mm512_fmadd_pd(q, Splat8(p.C2), inner)), Splat8(p.C0));
}

DSP_AVX512 __m512d SplitQuarticLanes(const TwoPieceQuarticShape& s, __m512d x)
{
    // The same selection rule as in TwoPieceLanes: x equal to Split, and NaN, belong to Second.
    const __mmask8 below = _mm512_cmp_pd_mask(x, Splat8(s.Split), _CMP_LT_OQ);
    if (below == 0xFF)
        return SplitQuarticPiece(s.First, x);
    if (below == 0)
        return SplitQuarticPiece(s.Second, x);
    return _mm512_mask_mov_pd(SplitQuarticPiece(s.Second, x), below, SplitQuarticPiece(s.First, x));
}

DSP_AVX512 inline __m512d Floor8(__m512d t)
{
    // The upper four bits of the immediate are zero, which means no fraction bits are kept, so the
    // operation is a plain floor. It does not raise the inexact exception.
    return _mm512_roundscale_pd(t, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
}

// The fraction t − floor(t) climbs from 0 towards 1 within each tooth. With StartX = 1,
// TeethPerUnit = 2, Height = 3 and StartY = 10, x = 2.25 gives t = 2.5 and 11.5. Left of StartX
// the pattern goes on: x = 0.875 gives t = −0.25, floor −1, fraction 0.75 and 12.25. A truncation
// would break this for negative t.
DSP_AVX512 __m512d SawLanes(const SawShape& s, __m512d x)
{
    const __m512d t = _mm512_mul_pd(_mm512_sub_pd(x, Splat8(s.StartX)), Splat8(s.TeethPerUnit));
    return _mm512_fmadd_pd(_mm512_sub_pd(t, Floor8(t)), Splat8(s.Height), Splat8(s.StartY));
}

// Folds the cycle's fraction about its middle: g runs from −1 to 1 and 1 − |g| rises from 0 to 1
// and falls back. Fractions 0, 0.25, 0.5 and 0.75 give 0, 0.5, 1 and 0.5, so each cycle starts at
// StartY and reaches StartY + Height halfway.
DSP_AVX512 __m512d TrianglesLanes(const TrianglesShape& s, __m512d x)
{
    const __m512d t = _mm512_mul_pd(_mm512_sub_pd(x, Splat8(s.StartX)), Splat8(s.CyclesPerUnit));
    const __m512d g = _mm512_fmadd_pd(_mm512_sub_pd(t, Floor8(t)), Splat8(2.0), Splat8(-1.0));
    // Clearing the sign bit gives |g|.
    const __m512d magnitude = vectormath::AndBits(g, _mm512_set1_epi64(0x7FFFFFFFFFFFFFFF));
    return _mm512_fmadd_pd(_mm512_sub_pd(Splat8(1.0), magnitude), Splat8(s.Height), Splat8(s.StartY));
}

// Groups of 8 doubles by the lanes; returns the first element not written.
template <typename Shape, typename Lanes>
DSP_AVX512 int DoublePoints8(const Shape& shape, double* out, const double* x, int count, Lanes lanes)
{
    // For count = 19 the result is 16, and for a count below 8, zero or negative it is 0. Callers
    // use it as the offset of the tail, so it must equal the number of elements written.
    int i = 0;
    for (; i + 8 <= count; i += 8)
        _mm512_storeu_pd(out + i, lanes(shape, _mm512_loadu_pd(x + i)));
    return i;
}

}  // namespace

DSP_AVX512 void EvaluateQuadraticPointsDoubleAvx512(const QuadraticShape* shape, double* out, const double* x,
                                                    int count)
{
    const int i = DoublePoints8(*shape, out, x, count, &QuadraticLanes);
    EvaluateQuadraticPointsDoubleAvx2(shape, out + i, x + i, count - i);
}

DSP_AVX512 void EvaluateCubicPointsDoubleAvx512(const CubicShape* shape, double* out, const double* x, int count)
{
    const int i = DoublePoints8(*shape, out, x, count, &CubicLanes);
    EvaluateCubicPointsDoubleAvx2(shape, out + i, x + i, count - i);
}

DSP_AVX512 void EvaluateQuarticPointsDoubleAvx512(const QuarticShape* shape, double* out, const double* x, int count)
{
    // Stores through out cannot change this local copy, so the coefficients need not be reloaded
    // from memory after each block.
    const QuarticShape s = *shape;
    const __m512d offset = Splat8(s.Offset);
    int i = 0;
    // The loop is written out because QuarticLanes wants u, while DoublePoints8 would hand it x.
    for (; i + 8 <= count; i += 8)
        _mm512_storeu_pd(out + i, QuarticLanes(s, _mm512_add_pd(_mm512_loadu_pd(x + i), offset)));
    EvaluateQuarticPointsDoubleAvx2(shape, out + i, x + i, count - i);
}

DSP_AVX512 void EvaluateSplitQuarticPointsDoubleAvx512(const TwoPieceQuarticShape* shape, double* out, const double* x,
                                                       int count)
{
    // SplitQuarticLanes can go through the shared loop because each piece adds its own Offset
    // inside.
    const int i = DoublePoints8(*shape, out, x, count, &SplitQuarticLanes);
    EvaluateSplitQuarticPointsDoubleAvx2(shape, out + i, x + i, count - i);
}

DSP_AVX512 void EvaluateSawPointsDoubleAvx512(const SawShape* shape, double* out, const double* x, int count)
{
    const int i = DoublePoints8(*shape, out, x, count, &SawLanes);
    EvaluateSawPointsDoubleAvx2(shape, out + i, x + i, count - i);
}

DSP_AVX512 void EvaluateTrianglesPointsDoubleAvx512(const TrianglesShape* shape, double* out, const double* x,
                                                    int count)
{
    const int i = DoublePoints8(*shape, out, x, count, &TrianglesLanes);
    EvaluateTrianglesPointsDoubleAvx2(shape, out + i, x + i, count - i);
}

// --- Sines and stairs: blocks of 16 floats or 8 doubles inside the AVX2 forms' block part ------

namespace {

// The sine of an infinite argument is NaN, as the run-time gives it.
DSP_AVX512 __m512 NaNWhereInfinite(__m512 sine, __m512 t)
{
    const __m512 magnitude = vectormath::AndBits(t, _mm512_set1_epi32(0x7FFFFFFF));
    // With the sign bit cleared, one comparison catches both infinities. A NaN argument fails the
    // ordered comparison and keeps whatever the sine gave for it.
    return _mm512_mask_mov_ps(sine, _mm512_cmp_ps_mask(magnitude, _mm512_set1_ps(INFINITY), _CMP_EQ_OQ),
                              _mm512_set1_ps(NAN));
}

// The double overload; the argument type chooses the mask width, so both sines loops read alike.
DSP_AVX512 __m512d NaNWhereInfinite(__m512d sine, __m512d t)
{
    const __m512d magnitude = vectormath::AndBits(t, _mm512_set1_epi64(0x7FFFFFFFFFFFFFFF));
    return _mm512_mask_mov_pd(sine, _mm512_cmp_pd_mask(magnitude, Splat8(static_cast<double>(INFINITY)), _CMP_EQ_OQ),
                              Splat8(static_cast<double>(NAN)));
}

// The end of the AVX2 forms' block part: 4 · floor(count / 4) floats, 2 · floor(count / 2) doubles.
inline int BlockEnd(int count, const float*)
{
    // The unnamed pointer is there to select the overload by element type. For count = 23 this
    // gives 20 floats, or 22 doubles in the overload below; zero and negative counts give 0.
    return count > 0 ? count - count % 4 : 0;
}
inline int BlockEnd(int count, const double*)
{
    return count > 0 ? count - count % 2 : 0;
}

// Computes middle + amplitude · sin((x − startX) · rate + quarter). The phase shift starts the
// wave at its low end for a positive amplitude: with Middle = 0.5 and Amplitude = 0.5 the value is
// 0 at StartX and 1 half a period later.
DSP_AVX512 int SinesBlocks16(const SinesShape& shape, float* out, const float* x, int count)
{
    // The constants are rounded to float before any arithmetic, so x − startX is a float
    // difference against the rounded StartX. Subtracting in double first would give other bits.
    const __m512 startX = _mm512_set1_ps(static_cast<float>(shape.StartX));
    const __m512 rate = _mm512_set1_ps(static_cast<float>(shape.RadiansPerUnit));
    const __m512 middle = _mm512_set1_ps(static_cast<float>(shape.Middle));
    const __m512 amplitude = _mm512_set1_ps(static_cast<float>(shape.Amplitude));
    const __m512 quarter = _mm512_set1_ps(MinusHalfPi<float>);
    // As 16 is a multiple of 4, taking whole blocks off the front leaves the border between AVX2
    // blocks and single elements where it was. For count = 23 the first 16 go here and the tail of
    // 7 splits into 4 and 3, the same 20 + 3 as without this loop.
    const int end = BlockEnd(count, x);
    int i = 0;
    for (; i + 16 <= end; i += 16) {
        const __m512 t = _mm512_add_ps(_mm512_mul_ps(_mm512_sub_ps(_mm512_loadu_ps(x + i), startX), rate), quarter);
        // The check looks at t and not at x, so it also catches a finite x whose product with the
        // rate overflowed.
        const __m512 s = NaNWhereInfinite(VectorSinCosFloat(t).sine, t);
        _mm512_storeu_ps(out + i, _mm512_add_ps(middle, _mm512_mul_ps(amplitude, s)));
    }
    return i;
}

DSP_AVX512 int SinesBlocks8(const SinesShape& shape, double* out, const double* x, int count)
{
    const __m512d startX = Splat8(shape.StartX), rate = Splat8(shape.RadiansPerUnit);
    const __m512d middle = Splat8(shape.Middle), amplitude = Splat8(shape.Amplitude);
    const __m512d quarter = Splat8(MinusHalfPi<double>);
    const int end = BlockEnd(count, x);
    int i = 0;
    // The same steps in double. The element path begins after the last even index, and removing
    // groups of 8 does not move that border.
    for (; i + 8 <= end; i += 8) {
        const __m512d t = _mm512_add_pd(_mm512_mul_pd(_mm512_sub_pd(_mm512_loadu_pd(x + i), startX), rate), quarter);
        const __m512d s = NaNWhereInfinite(VectorSinCos(t).sine, t);
        _mm512_storeu_pd(out + i, _mm512_add_pd(middle, _mm512_mul_pd(amplitude, s)));
    }
    return i;
}

// The stairs' block part multiplies and adds: k = trunc(rate · (x − startX)), startY + height · k.
DSP_AVX512 int StairsBlocks16(const StairsShape& shape, float* out, const float* x, int count)
{
    const __m512 startX = _mm512_set1_ps(static_cast<float>(shape.StartX));
    const __m512 rate = _mm512_set1_ps(static_cast<float>(shape.StepsPerUnit));
    const __m512 startY = _mm512_set1_ps(static_cast<float>(shape.StartY));
    const __m512 height = _mm512_set1_ps(static_cast<float>(shape.StepHeight));
    const int end = BlockEnd(count, x);
    int i = 0;
    for (; i + 16 <= end; i += 16) {
        // Truncation is towards zero, so the step index is 0 on both sides of StartX. With StartX
        // = 0, rate 4, startY = 1 and height 0.5, x = 0.6 gives 2.4, k = 2 and 2.0, while x = −0.2
        // gives −0.8, k = 0 and 1.0. NaN and products outside the 32-bit range convert to −2^31,
        // which then acts as an ordinary, very low step.
        const __m512 k =
            _mm512_cvtepi32_ps(_mm512_cvttps_epi32(_mm512_mul_ps(rate, _mm512_sub_ps(_mm512_loadu_ps(x + i), startX))));
        _mm512_storeu_ps(out + i, _mm512_add_ps(startY, _mm512_mul_ps(height, k)));
    }
    return i;
}

DSP_AVX512 int StairsBlocks8(const StairsShape& shape, double* out, const double* x, int count)
{
    const __m512d startX = Splat8(shape.StartX), rate = Splat8(shape.StepsPerUnit);
    const __m512d startY = Splat8(shape.StartY), height = Splat8(shape.StepHeight);
    const int end = BlockEnd(count, x);
    int i = 0;
    for (; i + 8 <= end; i += 8) {
        // The index passes through a 32-bit integer in the double kernel too, so the limit of
        // about ±2^31 steps is the same as for floats. Converting it back to double is exact.
        const __m512d k =
            _mm512_cvtepi32_pd(_mm512_cvttpd_epi32(_mm512_mul_pd(rate, _mm512_sub_pd(_mm512_loadu_pd(x + i), startX))));
        _mm512_storeu_pd(out + i, _mm512_add_pd(startY, _mm512_mul_pd(height, k)));
    }
    return i;
}

}  // namespace

DSP_AVX512 void EvaluateSinesPointsAvx512(const SinesShape* shape, float* out, const float* x, int count)
{
    // The returned count is the offset for both pointers, so the AVX2 form starts at the first
    // element not yet written and still sees its block border in the right place.
    const int i = SinesBlocks16(*shape, out, x, count);
    EvaluateSinesPointsAvx2(shape, out + i, x + i, count - i);
}

DSP_AVX512 void EvaluateSinesRampAvx512(const SinesShape* shape, float* out, double start, double step, int count)
{
    // Positions must be complete before the points form runs, since it reads them from out and
    // overwrites them with the values.
    FillPositions(out, start, step, count);
    EvaluateSinesPointsAvx512(shape, out, out, count);
}

DSP_AVX512 void EvaluateSinesPointsDoubleAvx512(const SinesShape* shape, double* out, const double* x, int count)
{
    const int i = SinesBlocks8(*shape, out, x, count);
    EvaluateSinesPointsDoubleAvx2(shape, out + i, x + i, count - i);
}

DSP_AVX512 void EvaluateSinesRampDoubleAvx512(const SinesShape* shape, double* out, double start, double step,
                                              int count)
{
    FillPositions(out, start, step, count);
    EvaluateSinesPointsDoubleAvx512(shape, out, out, count);
}

DSP_AVX512 void EvaluateStairsPointsAvx512(const StairsShape* shape, float* out, const float* x, int count)
{
    const int i = StairsBlocks16(*shape, out, x, count);
    EvaluateStairsPointsAvx2(shape, out + i, x + i, count - i);
}

DSP_AVX512 void EvaluateStairsRampAvx512(const StairsShape* shape, float* out, double start, double step, int count)
{
    // The positions are already rounded to float when the step index is computed, so a position
    // right at a step edge can fall on either side of it, depending on that rounding.
    FillPositions(out, start, step, count);
    EvaluateStairsPointsAvx512(shape, out, out, count);
}

DSP_AVX512 void EvaluateStairsPointsDoubleAvx512(const StairsShape* shape, double* out, const double* x, int count)
{
    const int i = StairsBlocks8(*shape, out, x, count);
    EvaluateStairsPointsDoubleAvx2(shape, out + i, x + i, count - i);
}

DSP_AVX512 void EvaluateStairsRampDoubleAvx512(const StairsShape* shape, double* out, double start, double step,
                                               int count)
{
    FillPositions(out, start, step, count);
    EvaluateStairsPointsDoubleAvx512(shape, out, out, count);
}

// --- Float points: 16 float lanes, or two groups of 8 double lanes narrowed to float ------------

namespace {

DSP_AVX512 inline __m512 Splat16(float v)
{
    return _mm512_set1_ps(v);
}

// The float twin of Floor8, with the same immediate.
DSP_AVX512 inline __m512 Floor16(__m512 t)
{
    return _mm512_roundscale_ps(t, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
}

// Groups of 16 floats, each evaluated as two groups of 8 doubles by the double lanes and narrowed
// after both; returns the first element not written.
template <typename Shape, typename Lanes>
DSP_AVX512 int WidenedPoints16(const Shape& shape, float* out, const float* x, int count, Lanes lanes)
{
    // The lane functions are the ones the double kernels use. Widening float to double is exact,
    // so the result is rounded to float once, at the store.
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512d low = lanes(shape, _mm512_cvtps_pd(_mm256_loadu_ps(x + i)));
        const __m512d high = lanes(shape, _mm512_cvtps_pd(_mm256_loadu_ps(x + i + 8)));
        _mm256_storeu_ps(out + i, _mm512_cvtpd_ps(low));
        _mm256_storeu_ps(out + i + 8, _mm512_cvtpd_ps(high));
    }
    return i;
}

// An adapter: WidenedPoints16 passes x, while QuarticLanes takes u = x + Offset. The addition
// happens in double, after the widening.
DSP_AVX512 __m512d QuarticOfXLanes(const QuarticShape& s, __m512d x)
{
    return QuarticLanes(s, _mm512_add_pd(x, Splat8(s.Offset)));
}

}  // namespace

DSP_AVX512 void EvaluateQuadraticPointsAvx512(const QuadraticShape* shape, float* out, const float* x, int count)
{
    // The quadratic stays in float throughout, coefficients included, whereas the cubic and
    // quartic kernels below work in double. Moving it to WidenedPoints16 would change its values.
    const __m512 a = Splat16(static_cast<float>(shape->C2)), b = Splat16(static_cast<float>(shape->C1));
    const __m512 c = Splat16(static_cast<float>(shape->C0));
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512 v = _mm512_loadu_ps(x + i);
        // The same shape of expression as in QuadraticLanes: the squared term is fused with the
        // rounded linear term, and the constant is added apart.
        _mm512_storeu_ps(out + i, _mm512_add_ps(_mm512_fmadd_ps(a, _mm512_mul_ps(v, v), _mm512_mul_ps(b, v)), c));
    }
    EvaluateQuadraticPointsAvx2(shape, out + i, x + i, count - i);
}

DSP_AVX512 void EvaluateCubicPointsAvx512(const CubicShape* shape, float* out, const float* x, int count)
{
    const int i = WidenedPoints16(*shape, out, x, count, &CubicLanes);
    EvaluateCubicPointsAvx2(shape, out + i, x + i, count - i);
}

DSP_AVX512 void EvaluateQuarticPointsAvx512(const QuarticShape* shape, float* out, const float* x, int count)
{
    const int i = WidenedPoints16(*shape, out, x, count, &QuarticOfXLanes);
    EvaluateQuarticPointsAvx2(shape, out + i, x + i, count - i);
}

DSP_AVX512 void EvaluateSplitQuarticPointsAvx512(const TwoPieceQuarticShape* shape, float* out, const float* x,
                                                 int count)
{
    const int i = WidenedPoints16(*shape, out, x, count, &SplitQuarticLanes);
    EvaluateSplitQuarticPointsAvx2(shape, out + i, x + i, count - i);
}

DSP_AVX512 void EvaluateSawPointsAvx512(const SawShape* shape, float* out, const float* x, int count)
{
    const __m512 startX = Splat16(static_cast<float>(shape->StartX));
    const __m512 rate = Splat16(static_cast<float>(shape->TeethPerUnit));
    const __m512 height = Splat16(static_cast<float>(shape->Height));
    const __m512 startY = Splat16(static_cast<float>(shape->StartY));
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512 t = _mm512_mul_ps(_mm512_sub_ps(_mm512_loadu_ps(x + i), startX), rate);
        // At |t| of 2^23 and above every float is an integer, so the fraction is 0 and the saw
        // stays at StartY. The double kernel keeps its teeth far longer.
        _mm512_storeu_ps(out + i, _mm512_fmadd_ps(_mm512_sub_ps(t, Floor16(t)), height, startY));
    }
    EvaluateSawPointsAvx2(shape, out + i, x + i, count - i);
}

DSP_AVX512 void EvaluateTrianglesPointsAvx512(const TrianglesShape* shape, float* out, const float* x, int count)
{
    const __m512 startX = Splat16(static_cast<float>(shape->StartX));
    const __m512 rate = Splat16(static_cast<float>(shape->CyclesPerUnit));
    const __m512 height = Splat16(static_cast<float>(shape->Height));
    const __m512 startY = Splat16(static_cast<float>(shape->StartY));
    const __m512i magnitude = _mm512_set1_epi32(0x7FFFFFFF);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512 t = _mm512_mul_ps(_mm512_sub_ps(_mm512_loadu_ps(x + i), startX), rate);
        // Maps the fraction from 0..1 to −1..1, so that the absolute value below folds it about
        // the middle of the cycle.
        const __m512 g = _mm512_fmadd_ps(_mm512_sub_ps(t, Floor16(t)), Splat16(2.0f), Splat16(-1.0f));
        const __m512 a = vectormath::AndBits(g, magnitude);
        _mm512_storeu_ps(out + i, _mm512_fmadd_ps(_mm512_sub_ps(Splat16(1.0f), a), height, startY));
    }
    EvaluateTrianglesPointsAvx2(shape, out + i, x + i, count - i);
}

// --- Root-quadratic and pulse points -------------------------------------------------------------

namespace {

// The quadratic at t = sqrt(max(w, 0)) · TScale + TOffset, w = x · RootScale + RootOffset, fused
// as the AVX2 element formula (a negative or NaN w evaluates at t = TOffset).
DSP_AVX512 __m512d RootQuadraticLanes(const ParametricQuadraticShape& s, __m512d x)
{
    __m512d w = _mm512_fmadd_pd(x, Splat8(s.RootScale), Splat8(s.RootOffset));
    // The zeroing move keeps w where it is greater than 0 and writes 0 elsewhere. The ordered
    // comparison is false for NaN, so unlike in the power curves a NaN does not pass through here.
    w = _mm512_maskz_mov_pd(_mm512_cmp_pd_mask(w, _mm512_setzero_pd(), _CMP_GT_OQ), w);
    // With RootScale = 2, RootOffset = −2, TScale = 0.5 and TOffset = −0.25, x = 3 gives w = 4, a
    // root of 2 and t = 0.75. The quadratic is then taken at t, not at x.
    const __m512d t = _mm512_fmadd_pd(_mm512_sqrt_pd(w), Splat8(s.TScale), Splat8(s.TOffset));
    return _mm512_add_pd(
        _mm512_fmadd_pd(Splat8(s.Quadratic.C2), _mm512_mul_pd(t, t), _mm512_mul_pd(Splat8(s.Quadratic.C1), t)),
        Splat8(s.Quadratic.C0));
}

}  // namespace

DSP_AVX512 void EvaluateRootQuadraticPointsAvx512(const ParametricQuadraticShape* shape, float* out, const float* x,
                                                  int count)
{
    const int i = WidenedPoints16(*shape, out, x, count, &RootQuadraticLanes);
    EvaluateRootQuadraticPointsAvx2(shape, out + i, x + i, count - i);
}

DSP_AVX512 void EvaluateRootQuadraticPointsDoubleAvx512(const ParametricQuadraticShape* shape, double* out,
                                                        const double* x, int count)
{
    const int i = DoublePoints8(*shape, out, x, count, &RootQuadraticLanes);
    EvaluateRootQuadraticPointsDoubleAvx2(shape, out + i, x + i, count - i);
}

// k = trunc((x − StartX) · HalfPeriodsPerUnit) (−2^31 for NaN and out of range); LevelOdd where k
// is odd, LevelEven elsewhere.
DSP_AVX512 void EvaluatePulsesPointsAvx512(const PulsesShape* shape, float* out, const float* x, int count)
{
    const __m512 startX = Splat16(static_cast<float>(shape->StartX));
    const __m512 rate = Splat16(static_cast<float>(shape->HalfPeriodsPerUnit));
    const __m512 even = Splat16(static_cast<float>(shape->LevelEven));
    const __m512 odd = Splat16(static_cast<float>(shape->LevelOdd));
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512i k = _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_sub_ps(_mm512_loadu_ps(x + i), startX), rate));
        // The lowest bit marks odd numbers in two's complement for negative k as well. −2^31 is
        // even, so NaN and out-of-range positions get LevelEven. With StartX = 0 and a rate of 2,
        // x = 0.7 gives k = 1 and LevelOdd; x = −0.3 gives k = 0 and LevelEven.
        _mm512_storeu_ps(out + i, _mm512_mask_mov_ps(even, _mm512_test_epi32_mask(k, _mm512_set1_epi32(1)), odd));
    }
    EvaluatePulsesPointsAvx2(shape, out + i, x + i, count - i);
}

DSP_AVX512 void EvaluatePulsesPointsDoubleAvx512(const PulsesShape* shape, double* out, const double* x, int count)
{
    const __m512d startX = Splat8(shape->StartX), rate = Splat8(shape->HalfPeriodsPerUnit);
    const __m512d even = Splat8(shape->LevelEven), odd = Splat8(shape->LevelOdd);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i k = _mm512_cvttpd_epi32(_mm512_mul_pd(_mm512_sub_pd(_mm512_loadu_pd(x + i), startX), rate));
        // k holds eight 32-bit integers in a 256-bit register. Sign extension to 64 bits keeps the
        // lowest bit and yields one mask bit per double lane, using 512-bit instructions of the
        // AVX-512 foundation set.
        const __mmask8 isOdd = _mm512_test_epi64_mask(_mm512_cvtepi32_epi64(k), _mm512_set1_epi64(1));
        _mm512_storeu_pd(out + i, _mm512_mask_mov_pd(even, isOdd, odd));
    }
    EvaluatePulsesPointsDoubleAvx2(shape, out + i, x + i, count - i);
}

// --- Ramps taken element by element ---------------------------------------------------------------
//
// The positions accumulate one addition at a time (x(i + 1) = x(i) + step; the quartic ramp
// accumulates u, the line the value itself), a chain no vector step can shorten without changing
// the positions' bits; each element takes the AVX2 form's fused formula, so the values are the
// AVX2 forms' bit for bit.

namespace {

using vectormath::TruncateToInt32;

// a · b + c with a single rounding. The float and double overloads let the templates below choose
// by T, which is why they cast every argument to T first.
DSP_AVX512 inline float Fma(float a, float b, float c)
{
    return _mm_cvtss_f32(_mm_fmadd_ss(_mm_set_ss(a), _mm_set_ss(b), _mm_set_ss(c)));
}

DSP_AVX512 inline double Fma(double a, double b, double c)
{
    return _mm_cvtsd_f64(_mm_fmadd_sd(_mm_set_sd(a), _mm_set_sd(b), _mm_set_sd(c)));
}

DSP_AVX512 inline double RootQuadraticValue(const ParametricQuadraticShape& s, double x)
{
    double w = Fma(x, s.RootScale, s.RootOffset);
    // The negated test is true for NaN as well; writing w <= 0 would let NaN reach the square root
    // and part from the lanes' rule.
    if (!(w > 0))
        w = 0;  // a negative or NaN argument evaluates at t = TOffset
    const double t = Fma(std::sqrt(w), s.TScale, s.TOffset);
    return Fma(s.Quadratic.C2, t * t, s.Quadratic.C1 * t) + s.Quadratic.C0;
}

DSP_AVX512 inline double CubicValue(const CubicShape& s, double x)
{
    // Each product and fused step stands in the same order as in CubicLanes. The parentheses
    // matter, since regrouping changes the rounding.
    return s.C0 + Fma(s.C1, x, Fma(x, (s.C3 * x) * x, (s.C2 * x) * x));
}

DSP_AVX512 inline double QuarticOfU(const QuarticShape& s, double u)
{
    return s.C0 + Fma(s.C1, u, Fma(s.C2 * u, u, Fma(u, ((s.C4 * u) * u) * u, ((s.C3 * u) * u) * u)));
}

template <typename T>
DSP_AVX512 inline T PulsesValue(const PulsesShape& s, T x)
{
    // StartX and the rate are rounded to T before use, as in the points kernels, so the float
    // version works with float constants.
    const int32_t k = TruncateToInt32((x - static_cast<T>(s.StartX)) * static_cast<T>(s.HalfPeriodsPerUnit));
    return (k & 1) ? static_cast<T>(s.LevelOdd) : static_cast<T>(s.LevelEven);
}

template <typename T>
DSP_AVX512 inline T SawValue(const SawShape& s, T x)
{
    // floor, not truncation, keeps the fraction from going negative left of StartX: t = −0.25
    // gives 0.75.
    const T t = (x - static_cast<T>(s.StartX)) * static_cast<T>(s.TeethPerUnit);
    return Fma(t - std::floor(t), static_cast<T>(s.Height), static_cast<T>(s.StartY));
}

template <typename T>
DSP_AVX512 inline T TrianglesValue(const TrianglesShape& s, T x)
{
    const T t = (x - static_cast<T>(s.StartX)) * static_cast<T>(s.CyclesPerUnit);
    const T g = Fma(t - std::floor(t), T(2), T(-1));
    return Fma(T(1) - std::fabs(g), static_cast<T>(s.Height), static_cast<T>(s.StartY));
}

// Each shape is a functor whose DSP_AVX512 call operator the ramp inlines; the float kernels of
// the quadratic, pulses, saw and triangles shapes round the position to float first, the others
// evaluate in double and round the result.
struct Quadratic32 {
    // The functors borrow the caller's shape and are built as temporaries for one Ramp call, so
    // the pointer has to stay valid just that long.
    const QuadraticShape* s;
    DSP_AVX512 float operator()(double x) const
    {
        // The position accumulates in double and is rounded here for each element. The rounding
        // does not feed back into the next position.
        const float v = static_cast<float>(x);
        return Fma(static_cast<float>(s->C2), v * v, static_cast<float>(s->C1) * v) + static_cast<float>(s->C0);
    }
};
struct Quadratic64 {
    const QuadraticShape* s;
    DSP_AVX512 double operator()(double x) const { return Fma(s->C2, x * x, s->C1 * x) + s->C0; }
};
template <typename T>
struct RootQuadratic {
    const ParametricQuadraticShape* s;
    DSP_AVX512 T operator()(double x) const { return static_cast<T>(RootQuadraticValue(*s, x)); }
};
template <typename T>
struct Cubic {
    const CubicShape* s;
    DSP_AVX512 T operator()(double x) const { return static_cast<T>(CubicValue(*s, x)); }
};
template <typename T>
struct QuarticU {
    const QuarticShape* s;
    // The argument is u, not x. The ramps that use this functor add Offset to the start before
    // calling Ramp.
    DSP_AVX512 T operator()(double u) const { return static_cast<T>(QuarticOfU(*s, u)); }
};
template <typename T>
struct Pulses {
    const PulsesShape* s;
    DSP_AVX512 T operator()(double x) const { return PulsesValue<T>(*s, static_cast<T>(x)); }
};
template <typename T>
struct Saw {
    const SawShape* s;
    DSP_AVX512 T operator()(double x) const { return SawValue<T>(*s, static_cast<T>(x)); }
};
template <typename T>
struct Triangles {
    const TrianglesShape* s;
    DSP_AVX512 T operator()(double x) const { return TrianglesValue<T>(*s, static_cast<T>(x)); }
};

template <typename T, typename Value>
DSP_AVX512 void Ramp(T* out, double start, double step, int count, Value value)
{
    // The running position is a double for float output too. Repeated addition is part of the
    // result: from 0 with step 0.1, element 10 lies at 0.9999999999999999, where start + 10 · step
    // would give 1.
    double x = start;
    for (int i = 0; i < count; ++i) {
        // The value is taken before the step, so element 0 lies exactly at start. A count of zero
        // or less writes nothing.
        out[i] = value(x);
        x = x + step;
    }
}

}  // namespace

DSP_AVX512 void EvaluateLinearRampAvx512(const LineShape* shape, float* out, double start, double step, int count)
{
    // A line needs no evaluation per element: the first value and the increment per step are
    // enough. With Slope = 2, Intercept = 1, start = 3 and step = 0.5 the values are 7, 8, 9 and
    // so on.
    LinearRamp(out, Fma(start, shape->Slope, shape->Intercept), step * shape->Slope, count);
}

DSP_AVX512 void EvaluateQuadraticRampAvx512(const QuadraticShape* shape, float* out, double start, double step,
                                            int count)
{
    Ramp(out, start, step, count, Quadratic32{shape});
}

DSP_AVX512 void EvaluateRootQuadraticRampAvx512(const ParametricQuadraticShape* shape, float* out, double start,
                                                double step, int count)
{
    Ramp(out, start, step, count, RootQuadratic<float>{shape});
}

DSP_AVX512 void EvaluateCubicRampAvx512(const CubicShape* shape, float* out, double start, double step, int count)
{
    Ramp(out, start, step, count, Cubic<float>{shape});
}

DSP_AVX512 void EvaluateQuarticRampAvx512(const QuarticShape* shape, float* out, double start, double step, int count)
{
    // Offset is added once, to the start, and u accumulates from there. Adding it to each x, as
    // the points form does, rounds differently, so ramp and points can differ in the last bits at
    // equal positions.
    Ramp(out, start + shape->Offset, step, count, QuarticU<float>{shape});
}

DSP_AVX512 void EvaluatePulsesRampAvx512(const PulsesShape* shape, float* out, double start, double step, int count)
{
    Ramp(out, start, step, count, Pulses<float>{shape});
}

DSP_AVX512 void EvaluateSawRampAvx512(const SawShape* shape, float* out, double start, double step, int count)
{
    Ramp(out, start, step, count, Saw<float>{shape});
}

DSP_AVX512 void EvaluateTrianglesRampAvx512(const TrianglesShape* shape, float* out, double start, double step,
                                            int count)
{
    Ramp(out, start, step, count, Triangles<float>{shape});
}

DSP_AVX512 void EvaluateLinearRampDoubleAvx512(const LineShape* shape, double* out, double start, double step,
                                               int count)
{
    // The starting value and increment are computed in double exactly as for the float ramp; the
    // type of out selects what LinearRamp writes.
    LinearRamp(out, Fma(start, shape->Slope, shape->Intercept), step * shape->Slope, count);
}

DSP_AVX512 void EvaluateQuadraticRampDoubleAvx512(const QuadraticShape* shape, double* out, double start, double step,
                                                  int count)
{
    // Quadratic64 keeps the position in double, where the float ramp's Quadratic32 rounds it
    // first, so the two ramps do not simply differ by a final rounding.
    Ramp(out, start, step, count, Quadratic64{shape});
}

DSP_AVX512 void EvaluateRootQuadraticRampDoubleAvx512(const ParametricQuadraticShape* shape, double* out, double start,
                                                      double step, int count)
{
    Ramp(out, start, step, count, RootQuadratic<double>{shape});
}

DSP_AVX512 void EvaluateCubicRampDoubleAvx512(const CubicShape* shape, double* out, double start, double step,
                                              int count)
{
    Ramp(out, start, step, count, Cubic<double>{shape});
}

DSP_AVX512 void EvaluateQuarticRampDoubleAvx512(const QuarticShape* shape, double* out, double start, double step,
                                                int count)
{
    // As in the float ramp, the chain runs over u = x + Offset, so start must be shifted here and
    // not inside the functor.
    Ramp(out, start + shape->Offset, step, count, QuarticU<double>{shape});
}

DSP_AVX512 void EvaluatePulsesRampDoubleAvx512(const PulsesShape* shape, double* out, double start, double step,
                                               int count)
{
    // With T = double the functor's cast leaves the position unchanged, and the half-period index
    // is taken from the accumulated value itself.
    Ramp(out, start, step, count, Pulses<double>{shape});
}

DSP_AVX512 void EvaluateSawRampDoubleAvx512(const SawShape* shape, double* out, double start, double step, int count)
{
    Ramp(out, start, step, count, Saw<double>{shape});
}

DSP_AVX512 void EvaluateTrianglesRampDoubleAvx512(const TrianglesShape* shape, double* out, double start, double step,
                                                  int count)
{
    Ramp(out, start, step, count, Triangles<double>{shape});
}
