#pragma once
// EnvelopeSegment: one formula of a compiled envelope curve over one x interval, a plain record
// held by value in the curve's segment array. A segment is its kind followed by 14 doubles: the
// shape record of dsp/SegmentShapes.h that its batch kernels read, with the x at which the
// segment ends (End) in word 0. Line, stairs, pulses, saw, triangles, sines and bell records
// start at End themselves; the others follow it.
//
// Operations dispatch on the kind. Values at one x are computed in double with the C run-time
// (std::floor / std::trunc for the periodic types, never an integer conversion); the fills hand
// the record to the segment kernels (dsp/SegmentKernels.h), which write every output, except the
// bell kernels, which add to it. A count of 0 or less writes nothing.
//
// The builders take the two points P and Q of a span (P's c, cx and flags decide) and follow the
// rules of the envelope's curve types; CubicHermiteCoefficients, BezierCoefficients and
// QuarticCoefficients are shared with callers outside the curve (wavetables, curve icons).

#include <cstdint>

#include "dsp/SegmentShapes.h"
#include "dsp/envelope/YEnvelope.h"

enum class SegmentKind : int32_t {
    Constant,
    Linear,
    Quadratic,
    Quartic,
    Power,
    Bezier,
    DoubleQuartic,
    DoublePower,
    Cubic,
    Stairs,
    Pulses,
    Saw,
    Triangles,
    Sines,
    Bell,
};

// End, then the record of the kinds whose kernels do not read it.
struct SegmentTail {
    double End;
    union {
        double Value;  // Constant
        QuadraticShape Quadratic;
        ParametricQuadraticShape Bezier;
        CubicShape Cubic;
        QuarticShape Quartic;
        TwoPieceQuarticShape DoubleQuartic;
        PowerCurvePiece Power;
        TwoPiecePowerCurve DoublePower;
    };
};

union SegmentRecord {
    SegmentTail Tail;
    LineShape Line;
    StairsShape Stairs;
    PulsesShape Pulses;
    SawShape Saw;
    TrianglesShape Triangles;
    SinesShape Sines;
    BellShape Bell;
};
static_assert(sizeof(SegmentRecord) == 14 * sizeof(double));

struct EnvelopeSegment {
    SegmentKind Kind = SegmentKind::Constant;
    SegmentRecord Record;

    EnvelopeSegment() { Record.Tail = {}; }

    // Every record begins with End (a common initial sequence of doubles), so any member reads it.
    double GetEnd() const { return Record.Tail.End; }
    void SetEnd(double end);

    double GetValue(double x) const;
    void FillRange(float* out, double x0, double dx, int32_t n) const;
    void FillRange(double* out, double x0, double dx, int32_t n) const;
    void FillAtPoints(float* out, const float* xs, int32_t n) const;
    void FillAtPoints(double* out, const double* xs, int32_t n) const;
    double GetLeftSlope(double x) const;
    double GetRightSlope(double x) const;

    // Builders.
    static EnvelopeSegment Constant(double end, double value);
    static EnvelopeSegment Linear(double x1, double y1, double x2, double y2);
    static EnvelopeSegment Cubic(double x1, double y1, double s1, double x2, double y2, double s2);
    static EnvelopeSegment Bezier(double x1, double y1, double xc, double yc, double x2, double y2);
    static EnvelopeSegment Bell(double centre, double sharpness, double amplitude);
    // The segment of a span of P's type 0..5 or 8..12 (c not 0, ends apart, for 0..5 y apart);
    // false for any other type.
    static bool ForSpan(const EnvelopePoint& p, const EnvelopePoint& q, EnvelopeSegment& out);
};

// The cubic from (x1, y1) with slope s1 to (x2, y2) with slope s2, as a polynomial in x.
void CubicHermiteCoefficients(CubicShape& out, double x1, double y1, double s1, double x2, double y2, double s2);
// The quadratic Bézier from (x1, y1) through the control point (xc, yc) to (x2, y2).
void BezierCoefficients(ParametricQuadraticShape& out, double x1, double y1, double xc, double yc, double x2,
                        double y2);
// Given the normalised coefficients k4..k1 in C4..C1, the quartic of the span from (x1, y1) to
// (x2, y2) over the step max(x2 - x1, 1e-5); Offset = -x1, C0 = y1.
void QuarticCoefficients(QuarticShape& block, double x1, double y1, double x2, double y2);
