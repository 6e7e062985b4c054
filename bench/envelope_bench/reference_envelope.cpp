/*
 * Evaluates envelope segments one position at a time in double precision and narrows each result
 * to float. Both entry points first find the segment that holds x and then hand it to Value, which
 * picks the formula by the segment's kind. ReferenceRange keeps one index that only moves forward,
 * so its step must not be negative, while ReferenceAt searches anew for each position and takes
 * them in any order. Segments must be sorted by their ends, and with n above 0 there must be at
 * least one, because the chosen segment is read without a check for an empty list.
 */
#include <cmath>
#include <numbers>

#include "bench/envelope_bench/ReferenceEnvelope.h"

namespace {

double Quartic(const QuarticShape& q, double x)
{
    double u = x + q.Offset;
    return (((q.C4 * u + q.C3) * u + q.C2) * u + q.C1) * u + q.C0;
}

double Power(const PowerCurvePiece& p, double x)
{
    // A position before the piece's start would make t negative, and std::pow of a negative base
    // with a fractional exponent is NaN, so t is held at 0. The inner clamp does the same for t
    // above 1. With positive exponents, t = 0 gives Base and t = 1 gives Base + Span.
    double t = std::fmax(0.0, (x + p.Offset) * p.Scale);
    return p.Base + p.Span * (1 - std::pow(std::fmax(0.0, 1 - std::pow(t, p.InnerExponent)), p.OuterExponent));
}

double Quadratic(const QuadraticShape& q, double x)
{
    return (q.C2 * x + q.C1) * x + q.C0;
}

double Value(const EnvelopeSegment& s, double x)
{
    const SegmentRecord& r = s.Record;
    switch (s.Kind) {
    case SegmentKind::Constant: return r.Tail.Value;
    case SegmentKind::Linear: return r.Line.Intercept + r.Line.Slope * x;
    case SegmentKind::Quadratic: return Quadratic(r.Tail.Quadratic, x);
    case SegmentKind::Quartic: return Quartic(r.Tail.Quartic, x);
    case SegmentKind::Power: return Power(r.Tail.Power, x);
    case SegmentKind::Bezier: {
        const ParametricQuadraticShape& b = r.Tail.Bezier;
        // Here y is already a polynomial in x, so no curve parameter has to be solved for.
        if (b.PolynomialInX)
            return Quadratic(b.Quadratic, x);
        // Solves x for the curve parameter t, then evaluates y at t. The clamp keeps a slightly
        // negative radicand, as rounding can leave at an end, from turning into NaN.
        double t = b.TOffset + std::sqrt(std::fmax(0.0, b.RootOffset + b.RootScale * x)) * b.TScale;
        return Quadratic(b.Quadratic, t);
    }
    case SegmentKind::DoubleQuartic:
        // A position exactly on the split belongs to the second half.
        return x < r.Tail.DoubleQuartic.Split ? Quartic(r.Tail.DoubleQuartic.First, x)
                                              : Quartic(r.Tail.DoubleQuartic.Second, x);
    case SegmentKind::DoublePower:
        return x < r.Tail.DoublePower.Split ? Power(r.Tail.DoublePower.First, x) : Power(r.Tail.DoublePower.Second, x);
    case SegmentKind::Cubic: {
        const CubicShape& c = r.Tail.Cubic;
        return ((c.C3 * x + c.C2) * x + c.C1) * x + c.C0;
    }
    case SegmentKind::Stairs:
        // Whole steps only: 0.6 past the start at 4 steps per unit is 2.4, so two step heights are
        // added.
        return r.Stairs.StartY + r.Stairs.StepHeight * std::trunc((x - r.Stairs.StartX) * r.Stairs.StepsPerUnit);
    case SegmentKind::Pulses:
        // The parity of the half period picks the level: 2.5 truncates to 2 and gives LevelEven,
        // 3.2 to 3 and gives LevelOdd. Comparing with 0 rather than 1 also covers negative odd
        // values, where fmod returns -1.
        return std::fmod(std::trunc((x - r.Pulses.StartX) * r.Pulses.HalfPeriodsPerUnit), 2.0) != 0
                   ? r.Pulses.LevelOdd
                   : r.Pulses.LevelEven;
    case SegmentKind::Saw: {
        double u = (x - r.Saw.StartX) * r.Saw.TeethPerUnit;
        return r.Saw.StartY + r.Saw.Height * (u - std::floor(u));
    }
    case SegmentKind::Triangles: {
        double u = (x - r.Triangles.StartX) * r.Triangles.CyclesPerUnit;
        // The fraction of u folds into a ramp up and down: 0 gives 0, 0.25 gives 0.5, 0.5 gives 1
        // and 0.75 gives 0.5 again.
        return r.Triangles.StartY + r.Triangles.Height * (1 - std::fabs(2 * (u - std::floor(u)) - 1));
    }
    case SegmentKind::Sines:
        // The quarter turn back makes the wave start at its lowest point, Middle - Amplitude.
        return r.Sines.Middle +
               r.Sines.Amplitude * std::sin((x - r.Sines.StartX) * r.Sines.RadiansPerUnit - std::numbers::pi / 2);
    case SegmentKind::Bell: {
        double u = (x + r.Bell.Offset) * r.Bell.Scale;
        return r.Bell.Amplitude * std::exp(-u * u);
    }
    }
    return 0;
}

}  // namespace

void ReferenceRange(const EnvelopeSegment* segments, int32_t count, float* out, double x0, double step, int32_t n)
{
    int32_t i = 0;
    for (int32_t k = 0; k < n; ++k) {
        const double x = x0 + k * step;
        // An end is exclusive, so x equal to it moves on to the next segment. The last segment
        // also takes every position past its own end.
        while (i < count - 1 && !(segments[i].GetEnd() > x))
            ++i;
        out[k] = static_cast<float>(Value(segments[i], x));
    }
}

void ReferenceAt(const EnvelopeSegment* segments, int32_t count, float* out, const float* xs, int32_t n)
{
    for (int32_t k = 0; k < n; ++k) {
        const double x = xs[k];
        int32_t lo = 0, hi = count - 1;
        // Finds the first segment whose end lies beyond x, or the last one if none does. With ends
        // 0.2, 0.5 and 1 and x = 0.5, mid = 1 fails the test, lo becomes 2 and the third segment
        // is used, the same choice as in ReferenceRange.
        while (lo < hi) {
            int32_t mid = (lo + hi) / 2;
            if (segments[mid].GetEnd() > x)
                hi = mid;
            else
                lo = mid + 1;
        }
        out[k] = static_cast<float>(Value(segments[lo], x));
    }
}
