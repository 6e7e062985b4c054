// The AVX-512 forms of the power-curve segment kernels: the two-piece curve and the one-piece
// power curve, on floats and doubles, points and ramps.
//
// Each form evaluates blocks of 16 floats (the two-piece float curve as two groups of 8 double
// lanes) or of 8 doubles while that many remain, and hands the rest to the kernel's AVX2 form,
// whose blocks of 8 and 4 floats (4 and 2 doubles) and element path cover exactly what is left:
// the block part stays the first 4 · floor(count / 4) floats or 2 · floor(count / 2) doubles, and
// the lanes evaluate the AVX2 form's steps with the same vector power, so every element gets the
// AVX2 form's value bit for bit. Ramps fill their positions through the ramp kernels' cells.

#include "dsp/IntrinsicsAvx512.h"

#include "dsp/KernelTarget.h"
#include "dsp/SegmentKernels.h"
#include "dsp/SegmentKernelsShared.h"
#include "dsp/VectorMathAvx512.h"

namespace {

using namespace segmentkernels;

// One piece on 16 float or 8 double lanes: the block rules (NaN passes the clamps, product then
// sum).
struct PowerCurve16 {
    __m512 offset, scale, base, span, inner, outer;
};

DSP_AVX512 PowerCurve16 Splat16(const PowerCurveFloats& p)
{
    return {_mm512_set1_ps(p.offset), _mm512_set1_ps(p.scale), _mm512_set1_ps(p.base),
            _mm512_set1_ps(p.span),   _mm512_set1_ps(p.inner), _mm512_set1_ps(p.outer)};
}

DSP_AVX512 __m512 PowerCurveLanes(const PowerCurve16& p, __m512 x)
{
    const __m512 zero = _mm512_setzero_ps(), one = _mm512_set1_ps(1.0f);
    const __m512 t = _mm512_max_ps(zero, _mm512_mul_ps(_mm512_add_ps(x, p.offset), p.scale));
    const __m512 w = _mm512_max_ps(zero, _mm512_sub_ps(one, VectorPowFloat(t, p.inner)));
    const __m512 v = VectorPowFloat(w, p.outer);
    return _mm512_add_ps(_mm512_mul_ps(_mm512_sub_ps(one, v), p.span), p.base);
}

struct PowerCurve8 {
    __m512d offset, scale, base, span, inner, outer;
};

DSP_AVX512 PowerCurve8 Splat8(const PowerCurvePiece& p)
{
    return {_mm512_set1_pd(p.Offset), _mm512_set1_pd(p.Scale),         _mm512_set1_pd(p.Base),
            _mm512_set1_pd(p.Span),   _mm512_set1_pd(p.InnerExponent), _mm512_set1_pd(p.OuterExponent)};
}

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
    PowerCurve8 first, second;
    __m512d split;
};

DSP_AVX512 __m512d TwoPieceLanes(const TwoPieces8& c, __m512d x)
{
    const __mmask8 below = _mm512_cmp_pd_mask(x, c.split, _CMP_LT_OQ);
    if (below == 0xFF)
        return PowerCurveLanes(c.first, x);
    if (below == 0)
        return PowerCurveLanes(c.second, x);
    return _mm512_mask_mov_pd(PowerCurveLanes(c.second, x), below, PowerCurveLanes(c.first, x));
}

DSP_AVX512 TwoPieces8 Splat8(const TwoPiecePowerCurve& curve)
{
    return {Splat8(curve.First), Splat8(curve.Second), _mm512_set1_pd(curve.Split)};
}

}  // namespace

DSP_AVX512 void EvaluateDoublePowerPointsAvx512(const PowerCurvePiece* shape, float* out, const float* x, int count)
{
    const PowerCurve16 p = Splat16(ToFloats(*shape));
    int i = 0;
    for (; i + 16 <= count; i += 16)
        _mm512_storeu_ps(out + i, PowerCurveLanes(p, _mm512_loadu_ps(x + i)));
    EvaluateDoublePowerPointsAvx2(shape, out + i, x + i, count - i);
}

DSP_AVX512 void EvaluateDoublePowerRampAvx512(const PowerCurvePiece* shape, float* out, double start, double step,
                                              int count)
{
    FillPositions(out, start, step, count);
    EvaluateDoublePowerPointsAvx512(shape, out, out, count);
}

DSP_AVX512 void EvaluateSplitDoublePowerPointsAvx512(const TwoPiecePowerCurve* shape, float* out, const float* x,
                                                     int count)
{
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
    const PowerCurve8 p = Splat8(*shape);
    int i = 0;
    for (; i + 8 <= count; i += 8)
        _mm512_storeu_pd(out + i, PowerCurveLanes(p, _mm512_loadu_pd(x + i)));
    EvaluateDoublePowerPointsDoubleAvx2(shape, out + i, x + i, count - i);
}

DSP_AVX512 void EvaluateDoublePowerRampDoubleAvx512(const PowerCurvePiece* shape, double* out, double start,
                                                    double step, int count)
{
    FillPositions(out, start, step, count);
    EvaluateDoublePowerPointsDoubleAvx512(shape, out, out, count);
}

DSP_AVX512 void EvaluateSplitDoublePowerPointsDoubleAvx512(const TwoPiecePowerCurve* shape, double* out,
                                                           const double* x, int count)
{
    const TwoPieces8 curve = Splat8(*shape);
    int i = 0;
    for (; i + 8 <= count; i += 8)
        _mm512_storeu_pd(out + i, TwoPieceLanes(curve, _mm512_loadu_pd(x + i)));
    EvaluateSplitDoublePowerPointsDoubleAvx2(shape, out + i, x + i, count - i);
}
