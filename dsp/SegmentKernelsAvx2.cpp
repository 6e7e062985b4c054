/*
 * Evaluates curve segments with AVX2 and FMA instructions, either at an array of positions (the
 * Points entries) or at positions stepped from start by step (the Ramp entries), into float or
 * double results. An entry wraps its shape in a functor or block struct and hands it to a shared
 * loop, which calls it per element or per group. The power-curve, stairs and sines ramps first
 * write the positions into out and then run the points code over out in place, so those loops must
 * load an element or block before storing it. The CPU must support AVX2 and FMA before an entry is
 * called, since the instructions run unconditionally.
 */
#include <immintrin.h>

#include <cmath>

#include "dsp/KernelTarget.h"
#include "dsp/SegmentKernels.h"
#include "dsp/SegmentKernelsShared.h"
#include "dsp/VectorMathAvx2.h"

// The AVX2 forms. The polynomial, saw and triangle shapes fuse the multiply-adds their formulas
// name, in every element; the power-curve and sines shapes evaluate blocks (the first
// 4 · floor(count / 4) floats or 2 · floor(count / 2) doubles) with the vector approximations
// and the rest with the C run-time, fused and with a NaN clamped to 0; the stairs multiply and
// add in their blocks and fuse in the rest. The linear points, pulses and bells give the
// baseline's values and share its code.

namespace {

using namespace segmentkernels;
using namespace vectormath;

// Computes a · b + c with one rounding, through the scalar FMA instruction. Writing the intrinsic
// out pins down which operations are fused, so the element formulas can round exactly as the lane
// versions do.
DSP_AVX2 inline float Fma(float a, float b, float c)
{
    return _mm_cvtss_f32(_mm_fmadd_ss(_mm_set_ss(a), _mm_set_ss(b), _mm_set_ss(c)));
}

DSP_AVX2 inline double Fma(double a, double b, double c)
{
    return _mm_cvtsd_f64(_mm_fmadd_sd(_mm_set_sd(a), _mm_set_sd(b), _mm_set_sd(c)));
}

// max(v, 0) of the element path: a NaN becomes 0.
DSP_AVX2 inline float ClampNaNToZero(float v)
{
    // The comparison is false for a NaN, which therefore takes the 0 branch. Writing it as v < 0 ?
    // 0 : v would let the NaN through.
    return v > 0.0f ? v : 0.0f;
}
DSP_AVX2 inline double ClampNaNToZero(double v)
{
    return v > 0.0 ? v : 0.0;
}

// The end of the block part: 4 · floor(count / 4) floats, 2 · floor(count / 2) doubles.
inline int BlockEnd(int count, const float*)
{
    // The pointer only selects the overload and is not read, so a null one will do. With count = 7
    // this gives 4 for floats and 6 for doubles. The guard matters for negative counts, where the
    // remainder is negative too: -5 would otherwise give -4.
    return count > 0 ? count - count % 4 : 0;
}
inline int BlockEnd(int count, const double*)
{
    return count > 0 ? count - count % 2 : 0;
}

// --- One element of each fused shape -----------------------------------------------------------

DSP_AVX2 inline float QuadraticFloat(const QuadraticShape& s, float x)
{
    // The coefficients are narrowed before any arithmetic, so the whole evaluation runs in float.
    // The root, cubic and quartic shapes differ: they compute in double and narrow only the
    // result.
    const float a = static_cast<float>(s.C2), b = static_cast<float>(s.C1), c = static_cast<float>(s.C0);
    return Fma(a, x * x, b * x) + c;
}

DSP_AVX2 inline double QuadraticValue(const QuadraticShape& s, double x)
{
    // C1 · x is rounded on its own, then fused with C2 · x², and C0 is added last. QuadraticLanes
    // repeats this order, so both must be changed together.
    return Fma(s.C2, x * x, s.C1 * x) + s.C0;
}

// Maps x to a parameter t through a square root, then evaluates the quadratic at t. With RootScale
// = 4, RootOffset = 0, TScale = 0.5 and TOffset = 1, x = 4 gives w = 16, then t = 4 · 0.5 + 1 = 3.
DSP_AVX2 inline double RootQuadraticValue(const ParametricQuadraticShape& s, double x)
{
    double w = Fma(x, s.RootScale, s.RootOffset);
    // The negated test also catches a NaN, which w <= 0 would miss.
    if (!(w > 0))
        w = 0;  // a negative or NaN argument evaluates at t = TOffset
    const double t = Fma(std::sqrt(w), s.TScale, s.TOffset);
    return Fma(s.Quadratic.C2, t * t, s.Quadratic.C1 * t) + s.Quadratic.C0;
}

DSP_AVX2 inline double CubicValue(const CubicShape& s, double x)
{
    // With C0..C3 = 1, 2, 3, 4 and x = 2, the inner step is 2 · 16 + 12 = 44, the next 2 · 2 + 44
    // = 48, and the result 49. The parentheses fix where rounding happens and must stay the same
    // as in CubicLanes.
    return s.C0 + Fma(s.C1, x, Fma(x, (s.C3 * x) * x, (s.C2 * x) * x));
}

// Takes u, the position with the shape's Offset already added; passing a plain x would shift the
// curve. Its grouping is mirrored step by step in QuarticLanes.
DSP_AVX2 inline double QuarticOfU(const QuarticShape& s, double u)
{
    return s.C0 + Fma(s.C1, u, Fma(s.C2 * u, u, Fma(u, ((s.C4 * u) * u) * u, ((s.C3 * u) * u) * u)));
}

DSP_AVX2 inline double SplitQuarticValue(const TwoPieceQuarticShape& s, double x)
{
    // x equal to Split belongs to the second piece, and so does a NaN, because the comparison is
    // false for it. Each piece brings its own Offset.
    const QuarticShape& p = x < s.Split ? s.First : s.Second;
    const double u = x + p.Offset;
    const double q = u * u;
    // The terms are grouped through q = u², unlike in QuarticOfU, so the two formulas can differ
    // in the last bits for equal coefficients. SplitQuarticPiece uses this grouping, and neither
    // should be swapped for the other.
    return Fma(u, p.C1, Fma(q, p.C2, Fma(q, p.C4 * q, q * (p.C3 * u)))) + p.C0;
}

template <typename T>
DSP_AVX2 inline T SawValue(const SawShape& s, T x)
{
    const T t = (x - static_cast<T>(s.StartX)) * static_cast<T>(s.TeethPerUnit);
    // Subtracting the floor, rather than truncating, keeps the teeth rising in the same direction
    // to the left of StartX. With StartX = 1, TeethPerUnit = 2, Height = 10 and StartY = 5, x =
    // 1.75 gives t = 1.5 and x = 0.75 gives t = -0.5; both have the fraction 0.5 and the result
    // 10.
    return Fma(t - std::floor(t), static_cast<T>(s.Height), static_cast<T>(s.StartY));
}

template <typename T>
DSP_AVX2 inline T TrianglesValue(const TrianglesShape& s, T x)
{
    const T t = (x - static_cast<T>(s.StartX)) * static_cast<T>(s.CyclesPerUnit);
    // Maps the fraction of the cycle from 0..1 to -1..1, so that 1 - |g| climbs to 1 at mid-cycle
    // and falls back. Fraction 0 gives g = -1 and StartY, 0.5 gives g = 0 and StartY + Height, and
    // 0.75 gives g = 0.5 and half the height.
    const T g = Fma(t - std::floor(t), T(2), T(-1));
    return Fma(T(1) - std::fabs(g), static_cast<T>(s.Height), static_cast<T>(s.StartY));
}

// --- Loops -------------------------------------------------------------------------------------

// Each fused shape is a functor whose DSP_AVX2 call operator the loops inline.
struct Quadratic32 {
    // The functors hold a pointer, not a copy, so the shape must outlive the loop that uses them.
    const QuadraticShape* s;
    // Ramp calls the double overload and Points the float one. The running position stays in
    // double and is narrowed here for each element, so the narrowing error does not build up along
    // the ramp.
    DSP_AVX2 float operator()(double x) const { return QuadraticFloat(*s, static_cast<float>(x)); }
    DSP_AVX2 float operator()(float x) const { return QuadraticFloat(*s, x); }
};
struct Quadratic64 {
    const QuadraticShape* s;
    DSP_AVX2 double operator()(double x) const { return QuadraticValue(*s, x); }
};
struct RootQuadratic32 {
    const ParametricQuadraticShape* s;
    // Unlike in Quadratic32, x is used in double and only the result is narrowed.
    DSP_AVX2 float operator()(double x) const { return static_cast<float>(RootQuadraticValue(*s, x)); }
    DSP_AVX2 float operator()(float x) const { return static_cast<float>(RootQuadraticValue(*s, x)); }
};
struct RootQuadratic64 {
    const ParametricQuadraticShape* s;
    DSP_AVX2 double operator()(double x) const { return RootQuadraticValue(*s, x); }
};
struct Cubic32 {
    const CubicShape* s;
    DSP_AVX2 float operator()(double x) const { return static_cast<float>(CubicValue(*s, x)); }
    DSP_AVX2 float operator()(float x) const { return static_cast<float>(CubicValue(*s, x)); }
};
struct Cubic64 {
    const CubicShape* s;
    DSP_AVX2 double operator()(double x) const { return CubicValue(*s, x); }
};
// Quartic ramps accumulate u; the points add the offset.
struct QuarticU32 {
    const QuarticShape* s;
    DSP_AVX2 float operator()(double u) const { return static_cast<float>(QuarticOfU(*s, u)); }
};
struct QuarticU64 {
    const QuarticShape* s;
    DSP_AVX2 double operator()(double u) const { return QuarticOfU(*s, u); }
};
struct QuarticX32 {
    const QuarticShape* s;
    // Offset is added in double after x is widened, as in the lane loop of
    // EvaluateQuarticPointsAvx2, so the tail elements match the grouped ones.
    DSP_AVX2 float operator()(float x) const { return static_cast<float>(QuarticOfU(*s, x + s->Offset)); }
};
struct SplitQuartic32 {
    const TwoPieceQuarticShape* s;
    DSP_AVX2 float operator()(float x) const { return static_cast<float>(SplitQuarticValue(*s, x)); }
};
struct SplitQuartic64 {
    const TwoPieceQuarticShape* s;
    DSP_AVX2 double operator()(double x) const { return SplitQuarticValue(*s, x); }
};
struct Saw32 {
    const SawShape* s;
    // The position is narrowed before StartX is subtracted, and the fraction is taken in float.
    // Far from zero the float spacing of x therefore limits how finely a tooth is resolved.
    DSP_AVX2 float operator()(double x) const { return SawValue<float>(*s, static_cast<float>(x)); }
    DSP_AVX2 float operator()(float x) const { return SawValue<float>(*s, x); }
};
struct Saw64 {
    const SawShape* s;
    DSP_AVX2 double operator()(double x) const { return SawValue<double>(*s, x); }
};
struct Triangles32 {
    const TrianglesShape* s;
    DSP_AVX2 float operator()(double x) const { return TrianglesValue<float>(*s, static_cast<float>(x)); }
    DSP_AVX2 float operator()(float x) const { return TrianglesValue<float>(*s, x); }
};
struct Triangles64 {
    const TrianglesShape* s;
    DSP_AVX2 double operator()(double x) const { return TrianglesValue<double>(*s, x); }
};

// Handles one element at a time, reading x[i] before writing out[i]. A count of zero or less
// writes nothing.
template <typename T, typename Value>
DSP_AVX2 void Points(T* out, const T* x, int count, Value value)
{
    for (int i = 0; i < count; ++i)
        out[i] = value(x[i]);
}

template <typename T, typename Value>
DSP_AVX2 void Ramp(T* out, double start, double step, int count, Value value)
{
    double x = start;
    for (int i = 0; i < count; ++i) {
        out[i] = value(x);
        // The position is a running sum, so its rounding depends on all earlier steps. Computing
        // start + i · step instead, or splitting the ramp into lanes, would change the last bits
        // of the results.
        x = x + step;
    }
}

// --- Quartic points in double: 4 lanes -----------------------------------------------------------

DSP_AVX2 __m256d QuarticLanes(const QuarticShape& s, __m256d u)
{
    // The cubes are built by multiplying the coefficient by u three times, as QuarticOfU does.
    // Sharing one u³ between both terms would save multiplications but round differently from the
    // tail elements.
    const __m256d c3u3 = _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(Splat(s.C3), u), u), u);
    const __m256d c4u3 = _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(Splat(s.C4), u), u), u);
    const __m256d inner = _mm256_fmadd_pd(u, c4u3, c3u3);
    const __m256d middle = _mm256_fmadd_pd(_mm256_mul_pd(Splat(s.C2), u), u, inner);
    return _mm256_add_pd(Splat(s.C0), _mm256_fmadd_pd(Splat(s.C1), u, middle));
}

// --- Polynomial, saw and triangle lanes: 4 doubles, the element formulas above ----------------

DSP_AVX2 __m256d QuadraticLanes(const QuadraticShape& s, __m256d x)
{
    return _mm256_add_pd(_mm256_fmadd_pd(Splat(s.C2), _mm256_mul_pd(x, x), _mm256_mul_pd(Splat(s.C1), x)), Splat(s.C0));
}

DSP_AVX2 __m256d CubicLanes(const CubicShape& s, __m256d x)
{
    // The coefficient is multiplied in first, then x twice, to round as CubicValue does; a shared
    // x² would not.
    const __m256d c3xx = _mm256_mul_pd(_mm256_mul_pd(Splat(s.C3), x), x);
    const __m256d c2xx = _mm256_mul_pd(_mm256_mul_pd(Splat(s.C2), x), x);
    return _mm256_add_pd(Splat(s.C0), _mm256_fmadd_pd(Splat(s.C1), x, _mm256_fmadd_pd(x, c3xx, c2xx)));
}

// Evaluates one piece in all four lanes, whichever side of Split they are on; SplitQuarticLanes
// chooses which lanes are kept.
DSP_AVX2 __m256d SplitQuarticPiece(const QuarticShape& p, __m256d x)
{
    const __m256d u = _mm256_add_pd(x, Splat(p.Offset));
    const __m256d q = _mm256_mul_pd(u, u);
    const __m256d inner =
        _mm256_fmadd_pd(q, _mm256_mul_pd(Splat(p.C4), q), _mm256_mul_pd(q, _mm256_mul_pd(Splat(p.C3), u)));
    return _mm256_add_pd(_mm256_fmadd_pd(u, Splat(p.C1), _mm256_fmadd_pd(q, Splat(p.C2), inner)), Splat(p.C0));
}

DSP_AVX2 __m256d SplitQuarticLanes(const TwoPieceQuarticShape& s, __m256d x)
{
    // The ordered less-than is false for a NaN lane, which sends it to the second piece, as x <
    // s.Split does in SplitQuarticValue.
    const __m256d below = _mm256_cmp_pd(x, Splat(s.Split), _CMP_LT_OQ);
    const int mask = _mm256_movemask_pd(below);
    if (mask == 0xF)
        return SplitQuarticPiece(s.First, x);
    if (mask == 0)
        return SplitQuarticPiece(s.Second, x);
    // The group straddles Split, so both pieces are computed and each lane takes the first where
    // its comparison was true. The uniform cases above return early to spare one of the
    // evaluations.
    return _mm256_blendv_pd(SplitQuarticPiece(s.Second, x), SplitQuarticPiece(s.First, x), below);
}

DSP_AVX2 __m256d SawLanes(const SawShape& s, __m256d x)
{
    const __m256d t = _mm256_mul_pd(_mm256_sub_pd(x, Splat(s.StartX)), Splat(s.TeethPerUnit));
    return _mm256_fmadd_pd(_mm256_sub_pd(t, _mm256_floor_pd(t)), Splat(s.Height), Splat(s.StartY));
}

DSP_AVX2 __m256d TrianglesLanes(const TrianglesShape& s, __m256d x)
{
    const __m256d t = _mm256_mul_pd(_mm256_sub_pd(x, Splat(s.StartX)), Splat(s.CyclesPerUnit));
    const __m256d g = _mm256_fmadd_pd(_mm256_sub_pd(t, _mm256_floor_pd(t)), Splat(2.0), Splat(-1.0));
    // Clearing the sign bit gives the absolute value, the lane form of std::fabs.
    const __m256d magnitude = _mm256_and_pd(g, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF)));
    return _mm256_fmadd_pd(_mm256_sub_pd(Splat(1.0), magnitude), Splat(s.Height), Splat(s.StartY));
}

// Groups of 4 doubles by the lanes, the rest by the element formula: the same value either way.
template <typename Shape, typename Lanes, typename Value>
DSP_AVX2 void DoublePoints(const Shape& shape, double* out, const double* x, int count, Lanes lanes, Value value)
{
    int i = 0;
    // Written as i + 4 <= count so that a group is loaded only when all four elements exist. With
    // count = 7, one group covers elements 0 to 3 and the element formula covers 4 to 6.
    for (; i + 4 <= count; i += 4)
        _mm256_storeu_pd(out + i, lanes(shape, _mm256_loadu_pd(x + i)));
    for (; i < count; ++i)
        out[i] = value(x[i]);
}

// --- Power curves ------------------------------------------------------------------------------

// One piece on 8 float lanes: the block rules (NaN passes the clamps, product then sum).
struct PowerCurve8 {
    __m256 offset, scale, base, span, inner, outer;
};

DSP_AVX2 PowerCurve8 Splat8(const PowerCurveFloats& p)
{
    return {Splat(p.offset), Splat(p.scale), Splat(p.base), Splat(p.span), Splat(p.inner), Splat(p.outer)};
}

DSP_AVX2 __m256 PowerCurveLanes(const PowerCurve8& p, __m256 x)
{
    const __m256 zero = _mm256_setzero_ps(), one = Splat(1.0f);
    // The operand order matters: the max instruction returns its second operand when either is
    // NaN, so with zero first a NaN passes through. Swapping the operands would turn it into 0.
    const __m256 t = _mm256_max_ps(zero, _mm256_mul_ps(_mm256_add_ps(x, p.offset), p.scale));
    const __m256 w = _mm256_max_ps(zero, _mm256_sub_ps(one, VectorPowFloat(t, p.inner)));
    const __m256 v = VectorPowFloat(w, p.outer);
    // The product and the sum are rounded separately here, while PowerCurveElement fuses them. An
    // element's last bits can thus depend on whether its index falls in the blocks or in the rest.
    return _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(one, v), p.span), p.base);
}

// The form for the elements after the blocks. A NaN x is clamped to t = 0; with positive exponents
// that gives w = 1 and the result base.
DSP_AVX2 float PowerCurveElement(const PowerCurveFloats& p, float x)
{
    const float t = ClampNaNToZero((x + p.offset) * p.scale);
    // For t above 1 and a positive inner exponent the difference is negative. The clamp holds w at
    // 0, so with a positive outer exponent the curve stays flat at base + span instead of taking a
    // power of a negative number.
    const float w = ClampNaNToZero(1.0f - powf(t, p.inner));
    return Fma(1.0f - powf(w, p.outer), p.span, p.base);
}

// One piece on 4 double lanes.
struct PowerCurve4 {
    __m256d offset, scale, base, span, inner, outer;
};

DSP_AVX2 PowerCurve4 Splat4(const PowerCurvePiece& p)
{
    return {Splat(p.Offset), Splat(p.Scale),         Splat(p.Base),
            Splat(p.Span),   Splat(p.InnerExponent), Splat(p.OuterExponent)};
}

DSP_AVX2 __m256d PowerCurveLanes(const PowerCurve4& p, __m256d x)
{
    const __m256d zero = _mm256_setzero_pd(), one = Splat(1.0);
    // Zero comes first for the same reason as in the float lanes: a NaN has to pass the clamp.
    const __m256d t = _mm256_max_pd(zero, _mm256_mul_pd(_mm256_add_pd(x, p.offset), p.scale));
    const __m256d w = _mm256_max_pd(zero, _mm256_sub_pd(one, VectorPow(t, p.inner)));
    const __m256d v = VectorPow(w, p.outer);
    return _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(one, v), p.span), p.base);
}

DSP_AVX2 double PowerCurveElement(const PowerCurvePiece& p, double x)
{
    const double t = ClampNaNToZero((x + p.Offset) * p.Scale);
    const double w = ClampNaNToZero(1.0 - std::pow(t, p.InnerExponent));
    return Fma(1.0 - std::pow(w, p.OuterExponent), p.Span, p.Base);
}

// Two pieces on 4 double lanes: a group on one side of Split evaluates only its piece.
DSP_AVX2 __m256d TwoPieceLanes(const PowerCurve4& first, const PowerCurve4& second, __m256d split, __m256d x)
{
    const __m256d below = _mm256_cmp_pd(x, split, _CMP_LT_OQ);
    const int mask = _mm256_movemask_pd(below);
    if (mask == 0xF)
        return PowerCurveLanes(first, x);
    if (mask == 0)
        return PowerCurveLanes(second, x);
    // Reached only when the mask is mixed; both curves, with two vector powers each, are then
    // computed for the group. Positions sorted in order meet this case rarely, unsorted ones
    // around Split more often.
    return _mm256_blendv_pd(PowerCurveLanes(second, x), PowerCurveLanes(first, x), below);
}

DSP_AVX2 double TwoPieceElement(const TwoPiecePowerCurve& s, double x)
{
    // x equal to Split or NaN selects the second piece, in agreement with the comparison in
    // TwoPieceLanes.
    return PowerCurveElement(x < s.Split ? s.First : s.Second, x);
}

// Loads n (4 or 8) floats into the low lanes, the rest zero; stores them back the same way.
DSP_AVX2 __m256 LoadFloats(const float* p, int n)
{
    // Any n other than 8 is handled as 4, so exactly four floats are read and nothing past a short
    // block is touched.
    return n == 8 ? _mm256_loadu_ps(p) : _mm256_castps128_ps256(_mm_loadu_ps(p));
}
DSP_AVX2 void StoreFloats(float* p, __m256 v, int n)
{
    if (n == 8)
        _mm256_storeu_ps(p, v);
    else
        _mm_storeu_ps(p, _mm256_castps256_ps128(v));
}
DSP_AVX2 __m256d LoadDoubles(const double* p, int n)
{
    return n == 4 ? _mm256_loadu_pd(p) : _mm256_castpd128_pd256(_mm_loadu_pd(p));
}
DSP_AVX2 void StoreDoubles(double* p, __m256d v, int n)
{
    if (n == 4)
        _mm256_storeu_pd(p, v);
    else
        _mm_storeu_pd(p, _mm256_castpd256_pd128(v));
}

// The block part of a float kernel: blocks of 8 while 8 remain, then one of 4.
template <typename Block>
DSP_AVX2 int FloatBlocks(int count, Block block)
{
    // The null pointer only picks the float overload of BlockEnd. With count = 15, end is 12:
    // block(0, 8) and block(8, 4) run, and the returned 12 leaves three elements to the caller.
    const int end = BlockEnd(count, static_cast<const float*>(nullptr));
    int i = 0;
    for (; i + 8 <= end; i += 8)
        block(i, 8);
    // end is a multiple of 4 and fewer than 8 elements remain, so what is left is either nothing
    // or exactly one block of 4.
    if (i < end) {
        block(i, 4);
        i += 4;
    }
    return i;
}

// The block part of a double kernel: blocks of 4 while 4 remain, then one of 2.
template <typename Block>
DSP_AVX2 int DoubleBlocks(int count, Block block)
{
    // With count = 7, end is 6: block(0, 4) and block(4, 2) run, and the returned 6 leaves one
    // element to the caller.
    const int end = BlockEnd(count, static_cast<const double*>(nullptr));
    int i = 0;
    for (; i + 4 <= end; i += 4)
        block(i, 4);
    if (i < end) {
        block(i, 2);
        i += 2;
    }
    return i;
}

struct PowerCurveFloatBlock {
    // The constants are spread over the lanes once, when the block is built, and reused for each
    // call. Load, evaluation and store follow in that order, so out may be the same array as x.
    PowerCurve8 p;
    float* out;
    const float* x;
    DSP_AVX2 void operator()(int i, int n) const { StoreFloats(out + i, PowerCurveLanes(p, LoadFloats(x + i, n)), n); }
};

struct PowerCurveDoubleBlock {
    PowerCurve4 p;
    double* out;
    const double* x;
    DSP_AVX2 void operator()(int i, int n) const
    {
        StoreDoubles(out + i, PowerCurveLanes(p, LoadDoubles(x + i, n)), n);
    }
};

// Float input widened to two groups of 4 doubles (one for a block of 4), narrowed after the
// whole block is computed.
struct TwoPieceFloatBlock {
    // The pieces and the split stay in double although input and output are float, so the side of
    // Split is decided without narrowing Split.
    PowerCurve4 first, second;
    __m256d split;
    float* out;
    const float* x;
    DSP_AVX2 void operator()(int i, int n) const
    {
        const __m256d low = TwoPieceLanes(first, second, split, _mm256_cvtps_pd(_mm_loadu_ps(x + i)));
        if (n == 8) {
            // The upper four inputs are read before either half is stored, so an in-place block
            // sees only its original values.
            const __m256d high = TwoPieceLanes(first, second, split, _mm256_cvtps_pd(_mm_loadu_ps(x + i + 4)));
            _mm_storeu_ps(out + i + 4, _mm256_cvtpd_ps(high));
        }
        _mm_storeu_ps(out + i, _mm256_cvtpd_ps(low));
    }
};

struct TwoPieceDoubleBlock {
    PowerCurve4 first, second;
    __m256d split;
    double* out;
    const double* x;
    DSP_AVX2 void operator()(int i, int n) const
    {
        StoreDoubles(out + i, TwoPieceLanes(first, second, split, LoadDoubles(x + i, n)), n);
    }
};

// --- Sines ---------------------------------------------------------------------------------------

// The sine of an infinite argument is NaN, as the run-time gives it; the approximation's
// reduction alone would carry the infinity through.
DSP_AVX2 __m256 NaNWhereInfinite(__m256 sine, __m256 t)
{
    // Clearing the sign bit lets one comparison catch both infinities. A NaN argument compares
    // false and keeps whatever the sine approximation returned.
    const __m256 magnitude = _mm256_and_ps(t, _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF)));
    const __m256 infinite = _mm256_cmp_ps(magnitude, Splat(INFINITY), _CMP_EQ_OQ);
    return _mm256_blendv_ps(sine, Splat(NAN), infinite);
}

DSP_AVX2 __m256d NaNWhereInfinite(__m256d sine, __m256d t)
{
    const __m256d magnitude = _mm256_and_pd(t, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF)));
    const __m256d infinite = _mm256_cmp_pd(magnitude, Splat(static_cast<double>(INFINITY)), _CMP_EQ_OQ);
    return _mm256_blendv_pd(sine, Splat(static_cast<double>(NAN)), infinite);
}

struct SinesFloatBlock {
    float startX, rate, middle, amplitude;
    float* out;
    const float* x;
    DSP_AVX2 void operator()(int i, int n) const
    {
        // The phase of MinusHalfPi puts the sine at about -1 where x equals startX. With middle =
        // 5 and amplitude = 3 the curve starts there at about 2 and reaches about 8 half a period
        // later.
        const __m256 t = _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(LoadFloats(x + i, n), Splat(startX)), Splat(rate)),
                                       Splat(MinusHalfPi<float>));
        const __m256 s = NaNWhereInfinite(VectorSinCosFloat(t).sine, t);
        StoreFloats(out + i, _mm256_add_ps(Splat(middle), _mm256_mul_ps(Splat(amplitude), s)), n);
    }
};

struct SinesDoubleBlock {
    double startX, rate, middle, amplitude;
    double* out;
    const double* x;
    DSP_AVX2 void operator()(int i, int n) const
    {
        const __m256d t = _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(LoadDoubles(x + i, n), Splat(startX)), Splat(rate)),
                                        Splat(MinusHalfPi<double>));
        const __m256d s = NaNWhereInfinite(VectorSinCos(t).sine, t);
        StoreDoubles(out + i, _mm256_add_pd(Splat(middle), _mm256_mul_pd(Splat(amplitude), s)), n);
    }
};

template <typename T>
DSP_AVX2 void SinesPoints(const SinesShape& shape, T* out, const T* x, int count)
{
    // The shape's doubles are narrowed to T once, so the blocks and the remaining elements work
    // from the same constants.
    const T startX = static_cast<T>(shape.StartX), rate = static_cast<T>(shape.RadiansPerUnit);
    const T middle = static_cast<T>(shape.Middle), amplitude = static_cast<T>(shape.Amplitude);
    int i;
    // The choice has to be made at compile time: as a plain if, the branch for the other type
    // would still be compiled and would reject the pointer types.
    if constexpr (sizeof(T) == 4)
        i = FloatBlocks(count, SinesFloatBlock{startX, rate, middle, amplitude, out, x});
    else
        i = DoubleBlocks(count, SinesDoubleBlock{startX, rate, middle, amplitude, out, x});
    for (; i < count; ++i) {
        const T t = ((x[i] - startX) * rate) + MinusHalfPi<T>;
        // Fuses the last step, unlike the blocks, and takes the sine from the run-time, which
        // gives NaN for an infinite t by itself.
        out[i] = Fma(std::sin(t), amplitude, middle);
    }
}

// --- Stairs --------------------------------------------------------------------------------------

template <typename T>
DSP_AVX2 void StairsPoints(const StairsShape& shape, T* out, const T* x, int count)
{
    const T startX = static_cast<T>(shape.StartX), rate = static_cast<T>(shape.StepsPerUnit);
    const T startY = static_cast<T>(shape.StartY), height = static_cast<T>(shape.StepHeight);
    // Both loops compute the same step index k and differ only in how they round the result. With
    // 6 floats, elements 0 to 3 multiply and then add, while 4 and 5 fuse. Merging the loops would
    // change the last bits of some results.
    const int blockEnd = BlockEnd(count, x);
    int i = 0;
    for (; i < blockEnd; ++i) {
        // With rate = 2 and startX = 0, x = 1.25 gives 2.5 and k = 2; startY = 1 and height = 0.5
        // then make the result 2.
        const T k = static_cast<T>(TruncateToInt32(rate * (x[i] - startX)));
        out[i] = startY + height * k;
    }
    for (; i < count; ++i) {
        const T k = static_cast<T>(TruncateToInt32(rate * (x[i] - startX)));
        out[i] = Fma(k, height, startY);
    }
}

}  // namespace

// --- Float results -----------------------------------------------------------------------------

DSP_AVX2 void EvaluateLinearRampAvx2(const LineShape* shape, float* out, double start, double step, int count)
{
    // Evenly spaced positions on a line give evenly spaced values, so LinearRamp gets the first
    // value and the increment between values. Slope 2, intercept 1, start 3 and step 0.5 give a
    // first value of 7 and an increment of 1.
    LinearRamp(out, Fma(start, shape->Slope, shape->Intercept), step * shape->Slope, count);
}

void EvaluateLinearPointsAvx2(const LineShape* shape, float* out, const float* x, int count)
{
    EvaluateLinearPointsBaseline(shape, out, x, count);
}

DSP_AVX2 void EvaluateQuadraticRampAvx2(const QuadraticShape* shape, float* out, double start, double step, int count)
{
    Ramp(out, start, step, count, Quadratic32{shape});
}

DSP_AVX2 void EvaluateQuadraticPointsAvx2(const QuadraticShape* shape, float* out, const float* x, int count)
{
    Points(out, x, count, Quadratic32{shape});
}

DSP_AVX2 void EvaluateRootQuadraticRampAvx2(const ParametricQuadraticShape* shape, float* out, double start,
                                            double step, int count)
{
    Ramp(out, start, step, count, RootQuadratic32{shape});
}

DSP_AVX2 void EvaluateRootQuadraticPointsAvx2(const ParametricQuadraticShape* shape, float* out, const float* x,
                                              int count)
{
    Points(out, x, count, RootQuadratic32{shape});
}

DSP_AVX2 void EvaluateCubicRampAvx2(const CubicShape* shape, float* out, double start, double step, int count)
{
    Ramp(out, start, step, count, Cubic32{shape});
}

DSP_AVX2 void EvaluateCubicPointsAvx2(const CubicShape* shape, float* out, const float* x, int count)
{
    Points(out, x, count, Cubic32{shape});
}

DSP_AVX2 void EvaluateQuarticRampAvx2(const QuarticShape* shape, float* out, double start, double step, int count)
{
    // Adding Offset once up front makes the ramp accumulate u itself, which is why it uses
    // QuarticU32 and not QuarticX32. With start = 1, Offset = -3 and step = 0.5, u runs -2, -1.5,
    // -1.
    Ramp(out, start + shape->Offset, step, count, QuarticU32{shape});
}

DSP_AVX2 void EvaluateQuarticPointsAvx2(const QuarticShape* shape, float* out, const float* x, int count)
{
    const __m256d offset = Splat(shape->Offset);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        // Four floats are widened to double before Offset is added, and only the finished results
        // are narrowed.
        const __m256d u = _mm256_add_pd(_mm256_cvtps_pd(_mm_loadu_ps(x + i)), offset);
        _mm_storeu_ps(out + i, _mm256_cvtpd_ps(QuarticLanes(*shape, u)));
    }
    // At most three elements remain. A negative count skips the loop above and reaches Points
    // still negative, which writes nothing.
    Points(out + i, x + i, count - i, QuarticX32{shape});
}

DSP_AVX2 void EvaluateSplitQuarticPointsAvx2(const TwoPieceQuarticShape* shape, float* out, const float* x, int count)
{
    Points(out, x, count, SplitQuartic32{shape});
}

DSP_AVX2 void EvaluateDoublePowerRampAvx2(const PowerCurvePiece* shape, float* out, double start, double step,
                                          int count)
{
    // out serves first as the position array and then as the result array. The positions are
    // therefore stored as floats before the curve sees them, whereas Ramp hands its functor a
    // double.
    FillPositions(out, start, step, count);
    EvaluateDoublePowerPointsAvx2(shape, out, out, count);
}

DSP_AVX2 void EvaluateDoublePowerPointsAvx2(const PowerCurvePiece* shape, float* out, const float* x, int count)
{
    // The whole piece is narrowed to float, so both blocks and remaining elements compute in
    // float. EvaluateSplitDoublePowerPointsAvx2 works in double instead, so the two can differ
    // slightly even for the same piece.
    const PowerCurveFloats p = ToFloats(*shape);
    int i = FloatBlocks(count, PowerCurveFloatBlock{Splat8(p), out, x});
    for (; i < count; ++i)
        out[i] = PowerCurveElement(p, x[i]);
}

DSP_AVX2 void EvaluateSplitDoublePowerPointsAvx2(const TwoPiecePowerCurve* shape, float* out, const float* x, int count)
{
    const TwoPiecePowerCurve curve = *shape;
    int i =
        FloatBlocks(count, TwoPieceFloatBlock{Splat4(curve.First), Splat4(curve.Second), Splat(curve.Split), out, x});
    for (; i < count; ++i)
        out[i] = static_cast<float>(TwoPieceElement(curve, x[i]));
}

DSP_AVX2 void EvaluateStairsRampAvx2(const StairsShape* shape, float* out, double start, double step, int count)
{
    FillPositions(out, start, step, count);
    // Works in place because StairsPoints reads x[i] before it writes out[i].
    StairsPoints<float>(*shape, out, out, count);
}

DSP_AVX2 void EvaluateStairsPointsAvx2(const StairsShape* shape, float* out, const float* x, int count)
{
    StairsPoints<float>(*shape, out, x, count);
}

void EvaluatePulsesRampAvx2(const PulsesShape* shape, float* out, double start, double step, int count)
{
    // Only forwards, so any change to the baseline pulses changes these results too.
    EvaluatePulsesRampBaseline(shape, out, start, step, count);
}

void EvaluatePulsesPointsAvx2(const PulsesShape* shape, float* out, const float* x, int count)
{
    EvaluatePulsesPointsBaseline(shape, out, x, count);
}

DSP_AVX2 void EvaluateSawRampAvx2(const SawShape* shape, float* out, double start, double step, int count)
{
    Ramp(out, start, step, count, Saw32{shape});
}

DSP_AVX2 void EvaluateSawPointsAvx2(const SawShape* shape, float* out, const float* x, int count)
{
    Points(out, x, count, Saw32{shape});
}

DSP_AVX2 void EvaluateTrianglesRampAvx2(const TrianglesShape* shape, float* out, double start, double step, int count)
{
    Ramp(out, start, step, count, Triangles32{shape});
}

DSP_AVX2 void EvaluateTrianglesPointsAvx2(const TrianglesShape* shape, float* out, const float* x, int count)
{
    Points(out, x, count, Triangles32{shape});
}

DSP_AVX2 void EvaluateSinesRampAvx2(const SinesShape* shape, float* out, double start, double step, int count)
{
    // The positions are rounded to float here, before startX is subtracted, so the phase of a sine
    // far from zero carries that rounding.
    FillPositions(out, start, step, count);
    SinesPoints<float>(*shape, out, out, count);
}

DSP_AVX2 void EvaluateSinesPointsAvx2(const SinesShape* shape, float* out, const float* x, int count)
{
    SinesPoints<float>(*shape, out, x, count);
}

void AccumulateBellRampAvx2(const BellShape* shape, float* out, double start, double step, int count)
{
    AccumulateBellRampBaseline(shape, out, start, step, count);
}

void AccumulateBellPointsAvx2(const BellShape* shape, float* out, const float* x, int count)
{
    AccumulateBellPointsBaseline(shape, out, x, count);
}

// --- Double results ----------------------------------------------------------------------------

DSP_AVX2 void EvaluateLinearRampDoubleAvx2(const LineShape* shape, double* out, double start, double step, int count)
{
    LinearRamp(out, Fma(start, shape->Slope, shape->Intercept), step * shape->Slope, count);
}

void EvaluateLinearPointsDoubleAvx2(const LineShape* shape, double* out, const double* x, int count)
{
    EvaluateLinearPointsDoubleBaseline(shape, out, x, count);
}

DSP_AVX2 void EvaluateQuadraticRampDoubleAvx2(const QuadraticShape* shape, double* out, double start, double step,
                                              int count)
{
    Ramp(out, start, step, count, Quadratic64{shape});
}

DSP_AVX2 void EvaluateQuadraticPointsDoubleAvx2(const QuadraticShape* shape, double* out, const double* x, int count)
{
    // The lane function and the functor must describe the same formula with the same rounding,
    // since DoublePoints switches from one to the other at the last full group.
    DoublePoints(*shape, out, x, count, &QuadraticLanes, Quadratic64{shape});
}

DSP_AVX2 void EvaluateRootQuadraticRampDoubleAvx2(const ParametricQuadraticShape* shape, double* out, double start,
                                                  double step, int count)
{
    Ramp(out, start, step, count, RootQuadratic64{shape});
}

DSP_AVX2 void EvaluateRootQuadraticPointsDoubleAvx2(const ParametricQuadraticShape* shape, double* out, const double* x,
                                                    int count)
{
    // The root shape has no lane form, so elements are evaluated singly and take the same path
    // whatever their index.
    Points(out, x, count, RootQuadratic64{shape});
}

DSP_AVX2 void EvaluateCubicRampDoubleAvx2(const CubicShape* shape, double* out, double start, double step, int count)
{
    Ramp(out, start, step, count, Cubic64{shape});
}

DSP_AVX2 void EvaluateCubicPointsDoubleAvx2(const CubicShape* shape, double* out, const double* x, int count)
{
    DoublePoints(*shape, out, x, count, &CubicLanes, Cubic64{shape});
}

DSP_AVX2 void EvaluateQuarticRampDoubleAvx2(const QuarticShape* shape, double* out, double start, double step,
                                            int count)
{
    // As in the float ramp, the accumulated value is u, so the functor must not add Offset again.
    Ramp(out, start + shape->Offset, step, count, QuarticU64{shape});
}

DSP_AVX2 void EvaluateQuarticPointsDoubleAvx2(const QuarticShape* shape, double* out, const double* x, int count)
{
    // The local copy is read in full before the first store, so writes to out cannot affect the
    // coefficients, and the compiler need not reload them.
    const QuarticShape s = *shape;
    const __m256d offset = Splat(s.Offset);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        // Each pass handles two independent groups of four and loads both before storing either.
        // With count = 15, the loops take 8, 4 and 3 elements in turn.
        const __m256d u0 = _mm256_add_pd(_mm256_loadu_pd(x + i), offset);
        const __m256d u1 = _mm256_add_pd(_mm256_loadu_pd(x + i + 4), offset);
        _mm256_storeu_pd(out + i, QuarticLanes(s, u0));
        _mm256_storeu_pd(out + i + 4, QuarticLanes(s, u1));
    }
    // Fewer than 8 elements remain, so this runs at most once.
    for (; i + 4 <= count; i += 4)
        _mm256_storeu_pd(out + i, QuarticLanes(s, _mm256_add_pd(_mm256_loadu_pd(x + i), offset)));
    for (; i < count; ++i)
        out[i] = QuarticOfU(s, x[i] + s.Offset);
}

DSP_AVX2 void EvaluateSplitQuarticPointsDoubleAvx2(const TwoPieceQuarticShape* shape, double* out, const double* x,
                                                   int count)
{
    DoublePoints(*shape, out, x, count, &SplitQuarticLanes, SplitQuartic64{shape});
}

DSP_AVX2 void EvaluateDoublePowerRampDoubleAvx2(const PowerCurvePiece* shape, double* out, double start, double step,
                                                int count)
{
    // In double the stored positions lose nothing to narrowing, unlike in the float ramp.
    FillPositions(out, start, step, count);
    EvaluateDoublePowerPointsDoubleAvx2(shape, out, out, count);
}

DSP_AVX2 void EvaluateDoublePowerPointsDoubleAvx2(const PowerCurvePiece* shape, double* out, const double* x, int count)
{
    const PowerCurvePiece p = *shape;
    // DoubleBlocks returns the first index it did not handle; at most one element is left for
    // PowerCurveElement when count is odd.
    int i = DoubleBlocks(count, PowerCurveDoubleBlock{Splat4(p), out, x});
    for (; i < count; ++i)
        out[i] = PowerCurveElement(p, x[i]);
}

DSP_AVX2 void EvaluateSplitDoublePowerPointsDoubleAvx2(const TwoPiecePowerCurve* shape, double* out, const double* x,
                                                       int count)
{
    const TwoPiecePowerCurve curve = *shape;
    int i =
        DoubleBlocks(count, TwoPieceDoubleBlock{Splat4(curve.First), Splat4(curve.Second), Splat(curve.Split), out, x});
    // Uses the run-time powers and the fused last step, so this one element can differ in its last
    // bits from the same x inside a block.
    for (; i < count; ++i)
        out[i] = TwoPieceElement(curve, x[i]);
}

DSP_AVX2 void EvaluateStairsRampDoubleAvx2(const StairsShape* shape, double* out, double start, double step, int count)
{
    FillPositions(out, start, step, count);
    StairsPoints<double>(*shape, out, out, count);
}

DSP_AVX2 void EvaluateStairsPointsDoubleAvx2(const StairsShape* shape, double* out, const double* x, int count)
{
    StairsPoints<double>(*shape, out, x, count);
}

void EvaluatePulsesRampDoubleAvx2(const PulsesShape* shape, double* out, double start, double step, int count)
{
    EvaluatePulsesRampDoubleBaseline(shape, out, start, step, count);
}

void EvaluatePulsesPointsDoubleAvx2(const PulsesShape* shape, double* out, const double* x, int count)
{
    EvaluatePulsesPointsDoubleBaseline(shape, out, x, count);
}

DSP_AVX2 void EvaluateSawRampDoubleAvx2(const SawShape* shape, double* out, double start, double step, int count)
{
    Ramp(out, start, step, count, Saw64{shape});
}

DSP_AVX2 void EvaluateSawPointsDoubleAvx2(const SawShape* shape, double* out, const double* x, int count)
{
    // SawLanes and SawValue both round the difference, the product and the fraction separately and
    // fuse only the last step, so the result does not depend on the index.
    DoublePoints(*shape, out, x, count, &SawLanes, Saw64{shape});
}

DSP_AVX2 void EvaluateTrianglesRampDoubleAvx2(const TrianglesShape* shape, double* out, double start, double step,
                                              int count)
{
    Ramp(out, start, step, count, Triangles64{shape});
}

DSP_AVX2 void EvaluateTrianglesPointsDoubleAvx2(const TrianglesShape* shape, double* out, const double* x, int count)
{
    DoublePoints(*shape, out, x, count, &TrianglesLanes, Triangles64{shape});
}

DSP_AVX2 void EvaluateSinesRampDoubleAvx2(const SinesShape* shape, double* out, double start, double step, int count)
{
    FillPositions(out, start, step, count);
    // The in-place call relies on SinesDoubleBlock loading its block before storing it, and on the
    // final loop reading x[i] first.
    SinesPoints<double>(*shape, out, out, count);
}

DSP_AVX2 void EvaluateSinesPointsDoubleAvx2(const SinesShape* shape, double* out, const double* x, int count)
{
    SinesPoints<double>(*shape, out, x, count);
}

void AccumulateBellRampDoubleAvx2(const BellShape* shape, double* out, double start, double step, int count)
{
    // Forwarded with its arguments unchanged, so what happens to the values already in out is
    // decided by the baseline.
    AccumulateBellRampDoubleBaseline(shape, out, start, step, count);
}

void AccumulateBellPointsDoubleAvx2(const BellShape* shape, double* out, const double* x, int count)
{
    AccumulateBellPointsDoubleBaseline(shape, out, x, count);
}
