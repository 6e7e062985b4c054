#pragma once
// The batch kernels of the envelope segments: for each of the 14 shapes of dsp/SegmentShapes.h,
// float and double results at positions start + i · step (the Ramp kernels) or at positions
// from an array (the Points kernels); the two-piece shapes have only Points kernels (their
// segments evaluate a ramp piece by piece with the one-piece kernel). Call them through their
// cells with the address of the segment's record: EvaluateQuarticPointsDouble(&quartic, out, x, n).
//
// Rules of every kernel:
// - out[0 .. count − 1] is written (the bell kernels add to it) and nothing else; a count of 0
//   or less reads and writes nothing. out may be the very same array as x.
// - Ramp positions accumulate in double: x0 = start, x(i + 1) = x(i) + step (the quartic ramp
//   accumulates u = x + Offset instead, the linear ramp the value itself). The double-power,
//   stairs and sines ramps first fill out with the positions through FillRamp or FillRampDouble
//   (every element start when |step| < 1e-10) and then evaluate in place.
// - Float kernels compute the quadratic, double-power, stairs, pulses, saw, triangles and sines
//   shapes and the linear points in float (positions and coefficients rounded to float), the
//   others in double with the result rounded to float at the end.
// - Float-to-integer steps (stairs, pulses) use the truncating instructions: out of range and
//   NaN give −2^31, so stairs give StartY − 2^31 · StepHeight and pulses LevelEven there.
// - Where the pieces meet, x below Split takes the first piece, x at Split or NaN the second.
// - Baseline forms never fuse, call the C run-time for every power, sine and exponential, and
//   let a NaN pass the power curves' clamps. The AVX2 forms fuse the multiply-adds their shapes
//   name and evaluate powers and sines of whole blocks (8 floats or 4 doubles, then 4 or 2) with
//   the vector approximations of dsp/VectorMath.h; their last count mod 4 floats or the last
//   double of an odd count take the C run-time, fused, with a NaN clamped to 0. The stairs'
//   blocks multiply and add, their tail fuses. The linear points, pulses and bell kernels give
//   the same values in every form.
// - Every kernel but the linear points and the bells also has an AVX-512 form (level 9), which
//   gives the AVX2 form's values bit for bit: the points and the double-power, sines and stairs
//   ramps in blocks of 16 floats or 8 doubles, the other ramps element by element (their
//   positions accumulate one addition at a time). The linear points and the bells keep their
//   AVX2 form at level 9.
// - The kernels keep no state, allocate nothing and never change the MXCSR.

#include "dsp/KernelSelect.h"
#include "dsp/SegmentShapes.h"

// Float results.
DSP_AVX512_KERNEL(EvaluateLinearRamp, Standard, void, const LineShape* shape, float* out, double start, double step,
                  int count);
DSP_KERNEL(EvaluateLinearPoints, Avx2AboveLevel8, void, const LineShape* shape, float* out, const float* x, int count);
DSP_AVX512_KERNEL(EvaluateQuadraticRamp, Standard, void, const QuadraticShape* shape, float* out, double start,
                  double step, int count);
DSP_AVX512_KERNEL(EvaluateQuadraticPoints, Standard, void, const QuadraticShape* shape, float* out, const float* x,
                  int count);
DSP_AVX512_KERNEL(EvaluateRootQuadraticRamp, Standard, void, const ParametricQuadraticShape* shape, float* out,
                  double start, double step, int count);
DSP_AVX512_KERNEL(EvaluateRootQuadraticPoints, Standard, void, const ParametricQuadraticShape* shape, float* out,
                  const float* x, int count);
DSP_AVX512_KERNEL(EvaluateCubicRamp, Standard, void, const CubicShape* shape, float* out, double start, double step,
                  int count);
DSP_AVX512_KERNEL(EvaluateCubicPoints, Standard, void, const CubicShape* shape, float* out, const float* x, int count);
DSP_AVX512_KERNEL(EvaluateQuarticRamp, Standard, void, const QuarticShape* shape, float* out, double start, double step,
                  int count);
DSP_AVX512_KERNEL(EvaluateQuarticPoints, Standard, void, const QuarticShape* shape, float* out, const float* x,
                  int count);
DSP_AVX512_KERNEL(EvaluateSplitQuarticPoints, Standard, void, const TwoPieceQuarticShape* shape, float* out,
                  const float* x, int count);
DSP_AVX512_KERNEL(EvaluateDoublePowerRamp, Standard, void, const PowerCurvePiece* shape, float* out, double start,
                  double step, int count);
DSP_AVX512_KERNEL(EvaluateDoublePowerPoints, Standard, void, const PowerCurvePiece* shape, float* out, const float* x,
                  int count);
DSP_AVX512_KERNEL(EvaluateSplitDoublePowerPoints, Standard, void, const TwoPiecePowerCurve* shape, float* out,
                  const float* x, int count);
DSP_AVX512_KERNEL(EvaluateStairsRamp, Standard, void, const StairsShape* shape, float* out, double start, double step,
                  int count);
DSP_AVX512_KERNEL(EvaluateStairsPoints, Standard, void, const StairsShape* shape, float* out, const float* x,
                  int count);
DSP_AVX512_KERNEL(EvaluatePulsesRamp, Standard, void, const PulsesShape* shape, float* out, double start, double step,
                  int count);
DSP_AVX512_KERNEL(EvaluatePulsesPoints, Standard, void, const PulsesShape* shape, float* out, const float* x,
                  int count);
DSP_AVX512_KERNEL(EvaluateSawRamp, Standard, void, const SawShape* shape, float* out, double start, double step,
                  int count);
DSP_AVX512_KERNEL(EvaluateSawPoints, Standard, void, const SawShape* shape, float* out, const float* x, int count);
DSP_AVX512_KERNEL(EvaluateTrianglesRamp, Standard, void, const TrianglesShape* shape, float* out, double start,
                  double step, int count);
DSP_AVX512_KERNEL(EvaluateTrianglesPoints, Standard, void, const TrianglesShape* shape, float* out, const float* x,
                  int count);
DSP_AVX512_KERNEL(EvaluateSinesRamp, Standard, void, const SinesShape* shape, float* out, double start, double step,
                  int count);
DSP_AVX512_KERNEL(EvaluateSinesPoints, Standard, void, const SinesShape* shape, float* out, const float* x, int count);
DSP_KERNEL(AccumulateBellRamp, Avx2AboveLevel8, void, const BellShape* shape, float* out, double start, double step,
           int count);
DSP_KERNEL(AccumulateBellPoints, Avx2AboveLevel8, void, const BellShape* shape, float* out, const float* x, int count);

// Double results.
DSP_AVX512_KERNEL(EvaluateLinearRampDouble, Standard, void, const LineShape* shape, double* out, double start,
                  double step, int count);
DSP_KERNEL(EvaluateLinearPointsDouble, Avx2AboveLevel8, void, const LineShape* shape, double* out, const double* x,
           int count);
DSP_AVX512_KERNEL(EvaluateQuadraticRampDouble, Standard, void, const QuadraticShape* shape, double* out, double start,
                  double step, int count);
DSP_AVX512_KERNEL(EvaluateQuadraticPointsDouble, Standard, void, const QuadraticShape* shape, double* out,
                  const double* x, int count);
DSP_AVX512_KERNEL(EvaluateRootQuadraticRampDouble, Standard, void, const ParametricQuadraticShape* shape, double* out,
                  double start, double step, int count);
DSP_AVX512_KERNEL(EvaluateRootQuadraticPointsDouble, Standard, void, const ParametricQuadraticShape* shape, double* out,
                  const double* x, int count);
DSP_AVX512_KERNEL(EvaluateCubicRampDouble, Standard, void, const CubicShape* shape, double* out, double start,
                  double step, int count);
DSP_AVX512_KERNEL(EvaluateCubicPointsDouble, Standard, void, const CubicShape* shape, double* out, const double* x,
                  int count);
DSP_AVX512_KERNEL(EvaluateQuarticRampDouble, Standard, void, const QuarticShape* shape, double* out, double start,
                  double step, int count);
DSP_AVX512_KERNEL(EvaluateQuarticPointsDouble, Standard, void, const QuarticShape* shape, double* out, const double* x,
                  int count);
DSP_AVX512_KERNEL(EvaluateSplitQuarticPointsDouble, Standard, void, const TwoPieceQuarticShape* shape, double* out,
                  const double* x, int count);
DSP_AVX512_KERNEL(EvaluateDoublePowerRampDouble, Standard, void, const PowerCurvePiece* shape, double* out,
                  double start, double step, int count);
DSP_AVX512_KERNEL(EvaluateDoublePowerPointsDouble, Standard, void, const PowerCurvePiece* shape, double* out,
                  const double* x, int count);
DSP_AVX512_KERNEL(EvaluateSplitDoublePowerPointsDouble, Standard, void, const TwoPiecePowerCurve* shape, double* out,
                  const double* x, int count);
DSP_AVX512_KERNEL(EvaluateStairsRampDouble, Standard, void, const StairsShape* shape, double* out, double start,
                  double step, int count);
DSP_AVX512_KERNEL(EvaluateStairsPointsDouble, Standard, void, const StairsShape* shape, double* out, const double* x,
                  int count);
DSP_AVX512_KERNEL(EvaluatePulsesRampDouble, Standard, void, const PulsesShape* shape, double* out, double start,
                  double step, int count);
DSP_AVX512_KERNEL(EvaluatePulsesPointsDouble, Standard, void, const PulsesShape* shape, double* out, const double* x,
                  int count);
DSP_AVX512_KERNEL(EvaluateSawRampDouble, Standard, void, const SawShape* shape, double* out, double start, double step,
                  int count);
DSP_AVX512_KERNEL(EvaluateSawPointsDouble, Standard, void, const SawShape* shape, double* out, const double* x,
                  int count);
DSP_AVX512_KERNEL(EvaluateTrianglesRampDouble, Standard, void, const TrianglesShape* shape, double* out, double start,
                  double step, int count);
DSP_AVX512_KERNEL(EvaluateTrianglesPointsDouble, Standard, void, const TrianglesShape* shape, double* out,
                  const double* x, int count);
DSP_AVX512_KERNEL(EvaluateSinesRampDouble, Standard, void, const SinesShape* shape, double* out, double start,
                  double step, int count);
DSP_AVX512_KERNEL(EvaluateSinesPointsDouble, Standard, void, const SinesShape* shape, double* out, const double* x,
                  int count);
DSP_KERNEL(AccumulateBellRampDouble, Avx2AboveLevel8, void, const BellShape* shape, double* out, double start,
           double step, int count);
DSP_KERNEL(AccumulateBellPointsDouble, Avx2AboveLevel8, void, const BellShape* shape, double* out, const double* x,
           int count);
