/*
 * Turns the span between two control points into one formula with ready coefficients and evaluates
 * it at one x, over an even ramp or at listed positions. The builders set Kind together with the
 * matching member of Record, and the other methods choose by Kind, so the two must stay in step.
 * Bulk work goes to the segment kernels; the helpers below give the scalar values of the same
 * formulas. No evaluating method compares x with the segment's end, so the caller must pick the
 * segment first.
 */
#include "dsp/envelope/EnvelopeSegment.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/SegmentKernels.h"

namespace {

// Distance for the one-sided difference quotients. Both slope methods multiply by 1e10, its
// reciprocal, so the numbers have to change together.
constexpr double kSlopeStep = 1e-10;

// The polynomials sum their terms in the order of the segment kernels, so that the value at one x
// and a fill through x agree to the last bits wherever the kernels do not fuse.
double QuadraticAt(const QuadraticShape& q, double x)
{
    return ((x * x) * q.C2 + q.C1 * x) + q.C0;
}

double QuarticAt(const QuarticShape& q, double x)
{
    double u = x + q.Offset;
    return (q.C1 * u + ((q.C2 * u) * u + ((((q.C4 * u) * u) * u) * u + ((q.C3 * u) * u) * u))) + q.C0;
}

double QuarticSlope(const QuarticShape& q, double x)
{
    double u = x + q.Offset;
    return ((4 * q.C4 * u + 3 * q.C3) * u + 2 * q.C2) * u + q.C1;
}

double PowerAt(const PowerCurvePiece& p, double x)
{
    // A t below 0 would make pow return NaN for a fractional exponent, and a t above 1 would do so
    // through a negative inner. The clamps hold the value at Base on the left and Base + Span on
    // the right.
    double t = std::max(0.0, (x + p.Offset) * p.Scale);
    double inner = std::max(0.0, 1.0 - std::pow(t, p.InnerExponent));
    return p.Base + p.Span * (1.0 - std::pow(inner, p.OuterExponent));
}

double BezierAt(const ParametricQuadraticShape& b, double x)
{
    if (b.PolynomialInX != 0)
        return QuadraticAt(b.Quadratic, x);
    // Solves x(t) for t. The root equals half of dx/dt, which is not negative while the control x
    // lies between the ends, so the plus branch is right. For x values 0, 0.25 and 1 the fields
    // are -0.5, 0.0625, 0.5 and 2, and x = 1 gives t = -0.5 + 0.75 · 2 = 1.
    double t = b.TOffset + std::sqrt(std::max(0.0, b.RootOffset + b.RootScale * x)) * b.TScale;
    return QuadraticAt(b.Quadratic, t);
}

double CubicAt(const CubicShape& c, double x)
{
    return (c.C1 * x + (((c.C3 * x) * x) * x + (c.C2 * x) * x)) + c.C0;
}

double Frac(double u)
{
    return u - std::floor(u);
}

// How many of n ramp values x0 + i · dx fall below split (all when the ramp does not rise).
int32_t ValuesBelowSplit(double split, double x0, double dx, int32_t n)
{
    if (!(split > x0))
        return 0;
    if (!(dx > 0))
        return n;
    // Counts the start value and the whole steps up to split: from 0 in steps of 0.2 to 0.5 it is
    // trunc(2.5) + 1 = 3, for 0, 0.2 and 0.4. A value exactly on split counts too, which is
    // harmless because both pieces meet there.
    double q = std::trunc((split - x0) / dx) + 1.0;
    // Compared as doubles before the cast, because converting a quotient too large for int32_t is
    // undefined. The negated test also catches NaN.
    if (!(q < double(n)))
        return n;
    return static_cast<int32_t>(q);
}

template <class T, class OnePiece, class Piece>
void FillTwoPieces(const Piece& first, const Piece& second, double split, T* out, double x0, double dx, int32_t n,
                   OnePiece kernel)
{
    if (n <= 0)
        return;
    int32_t m = ValuesBelowSplit(split, x0, dx, n);
    if (m > 0)
        kernel(&first, out, x0, dx, m);
    if (m < n)
        kernel(&second, out + m, x0 + double(m) * dx, dx, n - m);
}

void PowerPiece(PowerCurvePiece& p, double x1, double y1, double x2, double y2, double exponent)
{
    p.Offset = -x1;
    p.Scale = 1.0 / (x2 - x1);
    p.Base = y1;
    p.Span = y2 - y1;
    p.InnerExponent = exponent;
    p.OuterExponent = 1.0 / exponent;
}

// Picks the exponent p for which level^p is one half, so that the unit curve passes through
// (level, 1 - level). Level 0.75 gives ln 2 / ln(4/3), about 2.41; level 0.5 gives 1, a straight
// line. The floors of 1e-10 avoid a division by zero at levels 0 and 1.
double HalfPowerExponent(double level)
{
    return std::numbers::ln2 / std::max(std::log(1.0 / std::max(level, 1e-10)), 1e-10);
}

// Sets up a unit span and then scales it. For c > 0 the shape is f(u) = c · u^4 + (1 - c) · u; for
// negative c it is 1 - f(1 - u) with |c|, multiplied out. The coefficients add up to 1 either way,
// so the curve ends at y2: c = -0.5 gives -0.5, 2, -3 and 2.5.
void QuarticForCurvature(QuarticShape& block, double c, double x1, double y1, double x2, double y2)
{
    if (c > 0) {
        block.C4 = c;
        block.C3 = 0;
        block.C2 = 0;
        block.C1 = 1 - c;
    } else {
        block.C4 = c;
        block.C3 = -4 * c;
        block.C2 = 6 * c;
        block.C1 = 1 - 3 * c;
    }
    QuarticCoefficients(block, x1, y1, x2, y2);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Coefficient routines
// ---------------------------------------------------------------------------------------

void CubicHermiteCoefficients(CubicShape& out, double x1, double y1, double s1, double x2, double y2, double s2)
{
    // b and a belong to a·t³ + b·t² + s1·t + y1 with t = x - x1; the lines below expand that into
    // powers of x. From (0.25, 0.5) with slope 2 to (0.75, 0.5) with slope -2, b is -4 and a is 0,
    // so the middle is 0.75. x1 and x2 must differ.
    double h = x2 - x1;
    double b = (3 * (y2 - y1) - (2 * s1 + s2) * h) / (h * h);
    double a = (y2 - y1 - b * h * h - s1 * h) / (h * h * h);
    out.C3 = a;
    out.C2 = b - 3 * a * x1;
    out.C1 = 3 * a * x1 * x1 - 2 * b * x1 + s1;
    out.C0 = b * x1 * x1 + y1 - s1 * x1 - a * x1 * x1 * x1;
}

void BezierCoefficients(ParametricQuadraticShape& out, double x1, double y1, double xc, double yc, double x2, double y2)
{
    out = {};
    double ay = y1 - 2 * yc + y2;
    double by = 2 * (yc - y1);
    double cy = y1;
    double ax = x1 - 2 * xc + x2;
    // With the control x midway, x is linear in t and ax, the divisor further down, vanishes.
    // Putting t = (x - x1) · g into the polynomial gives one in x: (0, 0), (0.5, 0.75), (1, 1)
    // yield C2 = -0.5 and C1 = 1.5.
    if (std::fabs(ax) < 1e-10) {
        double g = 1.0 / (x2 - x1);
        out.Quadratic.C2 = ay * g * g;
        out.Quadratic.C1 = by * g - 2 * ay * g * g * x1;
        out.Quadratic.C0 = y1 + ay * g * g * x1 * x1 - by * g * x1;
        out.PolynomialInX = 1;
        return;
    }
    // Here the coefficients stay a polynomial in t, and the fields below turn x into t first.
    // PolynomialInX tells the evaluators which case applies.
    out.Quadratic.C2 = ay;
    out.Quadratic.C1 = by;
    out.Quadratic.C0 = cy;
    out.PolynomialInX = 0;
    out.TOffset = (x1 - xc) / ax;
    out.RootOffset = xc * xc - x2 * x1;
    out.RootScale = ax;
    out.TScale = 1.0 / ax;
}

// Expects C1 to C4 for a unit span and rescales them in place, so it may run only once per block.
// With C4 and C1 at 0.5, width 2 and height 4, they become 0.125 and 1, and the far end gives
// 0.125 · 16 + 2 = 4.
void QuarticCoefficients(QuarticShape& block, double x1, double y1, double x2, double y2)
{
    double h = std::max(x2 - x1, 1e-5);
    double dy = y2 - y1;
    block.Offset = -x1;
    block.C4 = block.C4 * dy / (h * h * h * h);
    block.C3 = block.C3 * dy / (h * h * h);
    block.C2 = block.C2 * dy / (h * h);
    block.C1 = block.C1 * dy / h;
    block.C0 = y1;
}

// ---------------------------------------------------------------------------------------
// Builders
// ---------------------------------------------------------------------------------------

EnvelopeSegment EnvelopeSegment::Constant(double end, double value)
{
    EnvelopeSegment s;
    s.Kind = SegmentKind::Constant;
    s.Record.Tail.End = end;
    s.Record.Tail.Value = value;
    return s;
}

EnvelopeSegment EnvelopeSegment::Linear(double x1, double y1, double x2, double y2)
{
    EnvelopeSegment s;
    s.Kind = SegmentKind::Linear;
    double m = (y2 - y1) / (x2 - x1);
    s.Record.Line = {x2, y1 - m * x1, m};
    return s;
}

EnvelopeSegment EnvelopeSegment::Cubic(double x1, double y1, double s1, double x2, double y2, double s2)
{
    EnvelopeSegment s;
    s.Kind = SegmentKind::Cubic;
    s.Record.Tail.End = x2;
    CubicHermiteCoefficients(s.Record.Tail.Cubic, x1, y1, s1, x2, y2, s2);
    return s;
}

EnvelopeSegment EnvelopeSegment::Bezier(double x1, double y1, double xc, double yc, double x2, double y2)
{
    EnvelopeSegment s;
    s.Kind = SegmentKind::Bezier;
    s.Record.Tail.End = x2;
    BezierCoefficients(s.Record.Tail.Bezier, x1, y1, xc, yc, x2, y2);
    return s;
}

// The centre is stored negated because evaluation adds the offset. sharpness is the reciprocal of
// the distance at which the bell has fallen to 1/e: 1/16 for 16.
EnvelopeSegment EnvelopeSegment::Bell(double centre, double sharpness, double amplitude)
{
    EnvelopeSegment s;
    s.Kind = SegmentKind::Bell;
    s.Record.Bell = {0.0, -centre, sharpness, amplitude};
    return s;
}

// Shapes the span from p to q by p's type and curvature. q.x must lie above p.x, since several
// cases divide by the width. A type without a case, Smooth 1 and Smooth 2 included, returns false
// and leaves out untouched, because the result is assembled in s.
bool EnvelopeSegment::ForSpan(const EnvelopePoint& p, const EnvelopePoint& q, EnvelopeSegment& out)
{
    const double w = q.x - p.x;
    const double dy = q.y - p.y;
    const double c = p.c;
    EnvelopeSegment s;
    s.Record.Tail.End = q.x;
    switch (p.Type) {
    case EnvelopeMode1: {
        s.Kind = SegmentKind::Quadratic;
        // The curve leaves p with this slope, and a supplies the missing rise c · dy by q. On a
        // unit span c = 1 gives x², and c = -1 gives 2x - x², which is 0.75 at 0.5.
        double slope = (1 - c) * dy / w;
        double a = (dy - slope * w) / (w * w);
        s.Record.Tail.Quadratic = {a, slope - 2 * a * p.x, p.y - slope * p.x + a * p.x * p.x};
        break;
    }
    case EnvelopeMode2:
        s.Kind = SegmentKind::Quartic;
        QuarticForCurvature(s.Record.Tail.Quartic, c, p.x, p.y, q.x, q.y);
        break;
    case EnvelopeMode3:
        s.Kind = SegmentKind::Power;
        PowerPiece(s.Record.Tail.Power, p.x, p.y, q.x, q.y, std::exp(3 * c));
        break;
    case EnvelopeFree1: {
        // Values from -1 to 1 place the control point across the span's box, and 0 for both means
        // its centre, a straight line. Within that range the control x stays between the ends, as
        // BezierAt's choice of root requires.
        double xc = p.x + (1 + p.cx) / 2 * w;
        double yc = p.y + (1 + c) / 2 * dy;
        s = Bezier(p.x, p.y, xc, yc, q.x, q.y);
        break;
    }
    case EnvelopeDouble1: {
        s.Kind = SegmentKind::DoubleQuartic;
        // The halves meet at the span's middle, and the second takes -c, which makes the whole
        // curve point-symmetric about it.
        double xm = (p.x + q.x) / 2, ym = (p.y + q.y) / 2;
        TwoPieceQuarticShape& d = s.Record.Tail.DoubleQuartic;
        QuarticForCurvature(d.First, c, p.x, p.y, xm, ym);
        QuarticForCurvature(d.Second, -c, xm, ym, q.x, q.y);
        d.Split = xm;
        break;
    }
    case EnvelopeDouble2: {
        s.Kind = SegmentKind::DoublePower;
        double xm = (p.x + q.x) / 2, ym = (p.y + q.y) / 2;
        TwoPiecePowerCurve& d = s.Record.Tail.DoublePower;
        PowerPiece(d.First, p.x, p.y, xm, ym, HalfPowerExponent(0.5 + c / 2));
        PowerPiece(d.Second, xm, ym, q.x, q.y, HalfPowerExponent(0.5 - c / 2));
        d.Split = xm;
        break;
    }
    case EnvelopeStairs: {
        double r = p.GetRepeatCount();
        if (r <= 1) {
            s = Constant(q.x, p.y);
            break;
        }
        s.Kind = SegmentKind::Stairs;
        // The first tread lies at p.y and each rise is dy / r, so the last tread stays one rise
        // short of q.y: 0, 0.25, 0.5, 0.75 for four stairs from 0 to 1.
        double step = w / r;
        s.Record.Stairs = {q.x, p.x, p.y, step, 1.0 / step, dy / r};
        break;
    }
    case EnvelopePulses: {
        double r = p.GetRepeatCount();
        // A positive c starts the pulses at q.y, while the saw, triangles and sines below start at
        // p.y for it. The 1e-10 lets a c that is zero but for rounding count as zero.
        bool fromP = c <= 1e-10;
        // Each repeat holds two levels, so r = 4 over a width of 1 gives stretches of 0.125.
        double half = w / (2 * r);
        s.Kind = SegmentKind::Pulses;
        s.Record.Pulses = {q.x, p.x, fromP ? p.y : q.y, fromP ? q.y : p.y, half, 1.0 / half};
        break;
    }
    case EnvelopeSaw:
    case EnvelopeTriangles:
    case EnvelopeSines: {
        double r = p.GetRepeatCount();
        bool fromP = c >= -1e-10;
        double a = fromP ? p.y : q.y;
        double b = fromP ? q.y : p.y;
        if (p.Type == EnvelopeSaw) {
            s.Kind = SegmentKind::Saw;
            s.Record.Saw = {q.x, p.x, a, b - a, r / w};
        } else if (p.Type == EnvelopeTriangles) {
            s.Kind = SegmentKind::Triangles;
            // Half a cycle less than r makes the wave finish at b, opposite to its start, so with
            // c >= 0 it arrives at q.y without a jump. The sines do the same: 2πr - π is 2π(r -
            // 0.5).
            s.Record.Triangles = {q.x, p.x, a, b - a, 0.0, (r - 0.5) / w};
        } else {
            s.Kind = SegmentKind::Sines;
            s.Record.Sines = {q.x,         p.x, (a + b) / 2,
                              (b - a) / 2, 0.0, (2 * std::numbers::pi * r - std::numbers::pi) / w};
        }
        break;
    }
    default: return false;
    }
    out = s;
    return true;
}

// ---------------------------------------------------------------------------------------
// Operations
// ---------------------------------------------------------------------------------------

void EnvelopeSegment::SetEnd(double end)
{
    // Moves only the limit and keeps the coefficients, so a shortened segment still traces its old
    // curve. A new kind with its own end field needs a case here, or the default would write to
    // Tail instead.
    switch (Kind) {
    case SegmentKind::Linear: Record.Line.EndX = end; break;
    case SegmentKind::Stairs: Record.Stairs.EndX = end; break;
    case SegmentKind::Pulses: Record.Pulses.EndX = end; break;
    case SegmentKind::Saw: Record.Saw.EndX = end; break;
    case SegmentKind::Triangles: Record.Triangles.EndX = end; break;
    case SegmentKind::Sines: Record.Sines.EndX = end; break;
    case SegmentKind::Bell: Record.Bell.EndX = end; break;
    default: Record.Tail.End = end; break;
    }
}

// Evaluates the formula even for x outside the segment. A bell returns its own share alone,
// without the base line or other bells.
double EnvelopeSegment::GetValue(double x) const
{
    const SegmentTail& t = Record.Tail;
    switch (Kind) {
    case SegmentKind::Constant: return t.Value;
    case SegmentKind::Linear: return Record.Line.Intercept + Record.Line.Slope * x;
    case SegmentKind::Quadratic: return QuadraticAt(t.Quadratic, x);
    case SegmentKind::Quartic: return QuarticAt(t.Quartic, x);
    case SegmentKind::Power: return PowerAt(t.Power, x);
    case SegmentKind::Bezier: return BezierAt(t.Bezier, x);
    case SegmentKind::DoubleQuartic:
        return x < t.DoubleQuartic.Split ? QuarticAt(t.DoubleQuartic.First, x) : QuarticAt(t.DoubleQuartic.Second, x);
    case SegmentKind::DoublePower:
        return x < t.DoublePower.Split ? PowerAt(t.DoublePower.First, x) : PowerAt(t.DoublePower.Second, x);
    case SegmentKind::Cubic: return CubicAt(t.Cubic, x);
    case SegmentKind::Stairs: {
        const StairsShape& s = Record.Stairs;
        // trunc keeps an x slightly left of StartX on the first tread, where floor would drop one
        // step below it.
        return s.StartY + s.StepHeight * std::trunc((x - s.StartX) * s.StepsPerUnit);
    }
    case SegmentKind::Pulses: {
        const PulsesShape& s = Record.Pulses;
        double k = std::trunc((x - s.StartX) * s.HalfPeriodsPerUnit);
        return std::fmod(k, 2.0) != 0 ? s.LevelOdd : s.LevelEven;
    }
    case SegmentKind::Saw: {
        const SawShape& s = Record.Saw;
        return s.StartY + s.Height * Frac((x - s.StartX) * s.TeethPerUnit);
    }
    case SegmentKind::Triangles: {
        const TrianglesShape& s = Record.Triangles;
        return s.StartY + s.Height * (1 - std::fabs(2 * Frac((x - s.StartX) * s.CyclesPerUnit) - 1));
    }
    case SegmentKind::Sines: {
        const SinesShape& s = Record.Sines;
        return s.Middle + s.Amplitude * std::sin((x - s.StartX) * s.RadiansPerUnit - std::numbers::pi / 2);
    }
    case SegmentKind::Bell: {
        const BellShape& s = Record.Bell;
        double u = (x + s.Offset) * s.Scale;
        return s.Amplitude * std::exp(-(u * u));
    }
    }
    return 0;
}

// Polynomial kinds use their exact derivative. Stairs and pulses report 0 even at a jump, where a
// difference quotient would return the jump's height times 1e10. The rest look only to the left of
// x.
double EnvelopeSegment::GetLeftSlope(double x) const
{
    switch (Kind) {
    case SegmentKind::Constant:
    case SegmentKind::Stairs:
    case SegmentKind::Pulses: return 0;
    case SegmentKind::Linear: return Record.Line.Slope;
    case SegmentKind::Quadratic: return 2 * Record.Tail.Quadratic.C2 * x + Record.Tail.Quadratic.C1;
    case SegmentKind::Quartic: return QuarticSlope(Record.Tail.Quartic, x);
    case SegmentKind::Cubic: {
        const CubicShape& c = Record.Tail.Cubic;
        return (3 * c.C3 * x + 2 * c.C2) * x + c.C1;
    }
    default: return (GetValue(x) - GetValue(x - kSlopeStep)) * 1e10;
    }
}

// The listed kinds have no separate right slope. For the others the side matters at a corner, such
// as the peak of a triangle.
double EnvelopeSegment::GetRightSlope(double x) const
{
    switch (Kind) {
    case SegmentKind::Constant:
    case SegmentKind::Stairs:
    case SegmentKind::Pulses:
    case SegmentKind::Linear:
    case SegmentKind::Quadratic:
    case SegmentKind::Quartic:
    case SegmentKind::Cubic: return GetLeftSlope(x);
    default: return (GetValue(x + kSlopeStep) - GetValue(x)) * 1e10;
    }
}

// Computes the formula at x0 + i · dx for i < n. The caller must pass only values that belong to
// this segment, and for bells out must already hold the sum so far, since that kernel adds.
void EnvelopeSegment::FillRange(float* out, double x0, double dx, int32_t n) const
{
    if (n <= 0)
        return;
    const SegmentTail& t = Record.Tail;
    switch (Kind) {
    case SegmentKind::Constant: std::fill(out, out + n, static_cast<float>(t.Value)); return;
    case SegmentKind::Linear: return EvaluateLinearRamp(&Record.Line, out, x0, dx, n);
    case SegmentKind::Quadratic: return EvaluateQuadraticRamp(&t.Quadratic, out, x0, dx, n);
    case SegmentKind::Quartic: return EvaluateQuarticRamp(&t.Quartic, out, x0, dx, n);
    // DoublePower in the kernel's name does not mean double precision: this one writes floats, and
    // the double variants end in Double.
    case SegmentKind::Power: return EvaluateDoublePowerRamp(&t.Power, out, x0, dx, n);
    case SegmentKind::Bezier:
        if (t.Bezier.PolynomialInX != 0)
            return EvaluateQuadraticRamp(&t.Bezier.Quadratic, out, x0, dx, n);
        return EvaluateRootQuadraticRamp(&t.Bezier, out, x0, dx, n);
    case SegmentKind::DoubleQuartic:
        // A rising ramp crosses the split at most once, so two runs of the single-piece kernel
        // cover it.
        return FillTwoPieces(
            t.DoubleQuartic.First, t.DoubleQuartic.Second, t.DoubleQuartic.Split, out, x0, dx, n,
            [](const QuarticShape* s, float* o, double a, double d, int32_t k) { EvaluateQuarticRamp(s, o, a, d, k); });
    case SegmentKind::DoublePower:
        return FillTwoPieces(t.DoublePower.First, t.DoublePower.Second, t.DoublePower.Split, out, x0, dx, n,
                             [](const PowerCurvePiece* s, float* o, double a, double d, int32_t k) {
                                 EvaluateDoublePowerRamp(s, o, a, d, k);
                             });
    case SegmentKind::Cubic: return EvaluateCubicRamp(&t.Cubic, out, x0, dx, n);
    case SegmentKind::Stairs: return EvaluateStairsRamp(&Record.Stairs, out, x0, dx, n);
    case SegmentKind::Pulses: return EvaluatePulsesRamp(&Record.Pulses, out, x0, dx, n);
    case SegmentKind::Saw: return EvaluateSawRamp(&Record.Saw, out, x0, dx, n);
    case SegmentKind::Triangles: return EvaluateTrianglesRamp(&Record.Triangles, out, x0, dx, n);
    case SegmentKind::Sines: return EvaluateSinesRamp(&Record.Sines, out, x0, dx, n);
    case SegmentKind::Bell: return AccumulateBellRamp(&Record.Bell, out, x0, dx, n);
    }
}

void EnvelopeSegment::FillRange(double* out, double x0, double dx, int32_t n) const
{
    if (n <= 0)
        return;
    const SegmentTail& t = Record.Tail;
    switch (Kind) {
    case SegmentKind::Constant: std::fill(out, out + n, t.Value); return;
    case SegmentKind::Linear: return EvaluateLinearRampDouble(&Record.Line, out, x0, dx, n);
    case SegmentKind::Quadratic: return EvaluateQuadraticRampDouble(&t.Quadratic, out, x0, dx, n);
    case SegmentKind::Quartic: return EvaluateQuarticRampDouble(&t.Quartic, out, x0, dx, n);
    case SegmentKind::Power: return EvaluateDoublePowerRampDouble(&t.Power, out, x0, dx, n);
    case SegmentKind::Bezier:
        if (t.Bezier.PolynomialInX != 0)
            return EvaluateQuadraticRampDouble(&t.Bezier.Quadratic, out, x0, dx, n);
        return EvaluateRootQuadraticRampDouble(&t.Bezier, out, x0, dx, n);
    case SegmentKind::DoubleQuartic:
        return FillTwoPieces(t.DoubleQuartic.First, t.DoubleQuartic.Second, t.DoubleQuartic.Split, out, x0, dx, n,
                             [](const QuarticShape* s, double* o, double a, double d, int32_t k) {
                                 EvaluateQuarticRampDouble(s, o, a, d, k);
                             });
    case SegmentKind::DoublePower:
        return FillTwoPieces(t.DoublePower.First, t.DoublePower.Second, t.DoublePower.Split, out, x0, dx, n,
                             [](const PowerCurvePiece* s, double* o, double a, double d, int32_t k) {
                                 EvaluateDoublePowerRampDouble(s, o, a, d, k);
                             });
    case SegmentKind::Cubic: return EvaluateCubicRampDouble(&t.Cubic, out, x0, dx, n);
    case SegmentKind::Stairs: return EvaluateStairsRampDouble(&Record.Stairs, out, x0, dx, n);
    case SegmentKind::Pulses: return EvaluatePulsesRampDouble(&Record.Pulses, out, x0, dx, n);
    case SegmentKind::Saw: return EvaluateSawRampDouble(&Record.Saw, out, x0, dx, n);
    case SegmentKind::Triangles: return EvaluateTrianglesRampDouble(&Record.Triangles, out, x0, dx, n);
    case SegmentKind::Sines: return EvaluateSinesRampDouble(&Record.Sines, out, x0, dx, n);
    case SegmentKind::Bell: return AccumulateBellRampDouble(&Record.Bell, out, x0, dx, n);
    }
}

void EnvelopeSegment::FillAtPoints(float* out, const float* xs, int32_t n) const
{
    if (n <= 0)
        return;
    const SegmentTail& t = Record.Tail;
    switch (Kind) {
    case SegmentKind::Constant: std::fill(out, out + n, static_cast<float>(t.Value)); return;
    case SegmentKind::Linear: return EvaluateLinearPoints(&Record.Line, out, xs, n);
    case SegmentKind::Quadratic: return EvaluateQuadraticPoints(&t.Quadratic, out, xs, n);
    case SegmentKind::Quartic: return EvaluateQuarticPoints(&t.Quartic, out, xs, n);
    case SegmentKind::Power: return EvaluateDoublePowerPoints(&t.Power, out, xs, n);
    case SegmentKind::Bezier:
        if (t.Bezier.PolynomialInX != 0)
            return EvaluateQuadraticPoints(&t.Bezier.Quadratic, out, xs, n);
        return EvaluateRootQuadraticPoints(&t.Bezier, out, xs, n);
    // Listed positions may change sides of the split from one value to the next, so the kernel
    // gets both pieces and the split instead of two runs.
    case SegmentKind::DoubleQuartic: return EvaluateSplitQuarticPoints(&t.DoubleQuartic, out, xs, n);
    case SegmentKind::DoublePower: return EvaluateSplitDoublePowerPoints(&t.DoublePower, out, xs, n);
    case SegmentKind::Cubic: return EvaluateCubicPoints(&t.Cubic, out, xs, n);
    case SegmentKind::Stairs: return EvaluateStairsPoints(&Record.Stairs, out, xs, n);
    case SegmentKind::Pulses: return EvaluatePulsesPoints(&Record.Pulses, out, xs, n);
    case SegmentKind::Saw: return EvaluateSawPoints(&Record.Saw, out, xs, n);
    case SegmentKind::Triangles: return EvaluateTrianglesPoints(&Record.Triangles, out, xs, n);
    case SegmentKind::Sines: return EvaluateSinesPoints(&Record.Sines, out, xs, n);
    case SegmentKind::Bell: return AccumulateBellPoints(&Record.Bell, out, xs, n);
    }
}

void EnvelopeSegment::FillAtPoints(double* out, const double* xs, int32_t n) const
{
    if (n <= 0)
        return;
    const SegmentTail& t = Record.Tail;
    switch (Kind) {
    case SegmentKind::Constant: std::fill(out, out + n, t.Value); return;
    case SegmentKind::Linear: return EvaluateLinearPointsDouble(&Record.Line, out, xs, n);
    case SegmentKind::Quadratic: return EvaluateQuadraticPointsDouble(&t.Quadratic, out, xs, n);
    case SegmentKind::Quartic: return EvaluateQuarticPointsDouble(&t.Quartic, out, xs, n);
    case SegmentKind::Power: return EvaluateDoublePowerPointsDouble(&t.Power, out, xs, n);
    case SegmentKind::Bezier:
        if (t.Bezier.PolynomialInX != 0)
            return EvaluateQuadraticPointsDouble(&t.Bezier.Quadratic, out, xs, n);
        return EvaluateRootQuadraticPointsDouble(&t.Bezier, out, xs, n);
    case SegmentKind::DoubleQuartic: return EvaluateSplitQuarticPointsDouble(&t.DoubleQuartic, out, xs, n);
    case SegmentKind::DoublePower: return EvaluateSplitDoublePowerPointsDouble(&t.DoublePower, out, xs, n);
    case SegmentKind::Cubic: return EvaluateCubicPointsDouble(&t.Cubic, out, xs, n);
    case SegmentKind::Stairs: return EvaluateStairsPointsDouble(&Record.Stairs, out, xs, n);
    case SegmentKind::Pulses: return EvaluatePulsesPointsDouble(&Record.Pulses, out, xs, n);
    case SegmentKind::Saw: return EvaluateSawPointsDouble(&Record.Saw, out, xs, n);
    case SegmentKind::Triangles: return EvaluateTrianglesPointsDouble(&Record.Triangles, out, xs, n);
    case SegmentKind::Sines: return EvaluateSinesPointsDouble(&Record.Sines, out, xs, n);
    // Adds to out like the bell's other fills, so the base has to be written before the first
    // bell.
    case SegmentKind::Bell: return AccumulateBellPointsDouble(&Record.Bell, out, xs, n);
    }
}
