/*
 * Turns the control points of an envelope into segments ordered by their end x, then evaluates
 * that curve at one x, over an evenly stepped block or at a list of positions. Build copies the
 * points under the envelope's lock, compiles one segment per span between two outer constants,
 * gives the smooth spans their cubics and at last blends the corners. Lookup relies on ascending
 * ends: a segment covers x up to but not including its end, and the last one takes the rest. In
 * bells mode the segments are bumps on a straight base line instead, and ZeroFromX and CursorX
 * hold that line's slope and intercept.
 */
#include "dsp/envelope/EnvelopeCurve.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <utility>
#include <numbers>

#include "core/YException.h"
#include "core/YLock.h"
#include "dsp/DoubleKernels.h"
#include "dsp/FloatKernels.h"

namespace {

// Close to the largest double yet finite. It is the end x of the closing segment and also serves
// as a distance that fails every range test.
constexpr double kUnbounded = 1.7e308;
// The end x of a smooth span's segment until it is resolved.
constexpr double kPlaceholderEnd = -1.7e308;

// Within 1e-6 the secants of "Smooth 2" are not taken.
bool Near(double a, double b)
{
    return std::fabs(a - b) < 1e-6;
}

void FillBase(float* out, int32_t count, double start, double increment)
{
    // A slope below 1e-10 counts as flat: over 1000 samples it would move the line by less than
    // 1e-7.
    if (std::fabs(increment) >= 1e-10)
        FillRamp(out, count, start, increment);
    else
        std::fill(out, out + count, static_cast<float>(start));
}

// The double overload lets RangeImpl call FillBase by the type of its output block.
void FillBase(double* out, int32_t count, double start, double increment)
{
    if (std::fabs(increment) >= 1e-10)
        FillRampDouble(out, count, start, increment);
    else
        std::fill(out, out + count, start);
}

}  // namespace

EnvelopeCurve::EnvelopeCurve(const YEnvelope* envelope)
{
    Build(envelope);
}

void EnvelopeCurve::Clear()
{
    Points.Release();
    SmoothSpans.Release();
    Segments.Release();
}

// Returns true only when the curve was compiled again; a null envelope or an unchanged one gives
// false. The shared lock is held until the return, so the points, their cache and the counter are
// read under one lock.
bool EnvelopeCurve::Build(const YEnvelope* envelope, CurveBuildOptions options)
{
    const bool livePoints = options.livePoints;
    const bool force = options.force;
    if (envelope == nullptr)
        return false;
    ScopedLock lock(envelope->ExternalLock, LockMode{.wait = true, .exclusive = false});
    MinX = envelope->MinX;
    MaxX = envelope->MaxX;
    // In bells mode CursorX is the intercept of the base line. Resetting it here would shift the
    // curve whenever the call then returns early as up to date.
    if (Mode != YEnvelope::ModeBells) {
        CursorIndex = 0;
        CursorX = MinX;
    }
    const int32_t counter = envelope->ChangeCounter;
    // A counter of 0 never counts as up to date, so such an envelope is compiled on every call.
    if (!force && counter != 0 && counter == BuiltCounter && envelope == Envelope)
        return false;
    BuiltCounter = counter;
    Envelope = envelope;
    Mode = envelope->Mode;
    Segments.count = 0;

    const int32_t n = envelope->GetPointCount();
    // With fewer than two points there is no span: the curve is one constant, the single point's y
    // or the middle of the y range (0 for −1 to 1). Mode becomes 0 so that the evaluators read
    // this segment rather than a bells base line.
    if (n < 2) {
        double value = n == 0 ? (envelope->MinY + envelope->MaxY) / 2 : envelope->GetPoint(0).y;
        Segments.Add(EnvelopeSegment::Constant(kUnbounded, value));
        Mode = 0;
        CursorIndex = 0;
        CursorX = MinX;
        return true;
    }

    Points.Reserve(n, false);
    Points.count = n;
    for (int32_t i = 0; i < n; ++i)
        Points[i] = envelope->GetPoint(i);
    // The cache replaces only position, c and the two smoothing widths; type, flags and the rest
    // stay as copied. Replaced x values can break the ascending order that the spans need, hence
    // the sort.
    if (!livePoints && envelope->HasOption(YEnvelope::CacheByHash)) {
        int32_t cached = std::min(n, YEnvelope::PointCacheSize);
        bool unordered = false;
        for (int32_t i = 0; i < cached; ++i) {
            const EnvelopePoint& c = envelope->PointCache[i];
            EnvelopePoint& p = Points[i];
            p.x = c.x;
            p.y = c.y;
            p.c = c.c;
            p.SmoothX1 = c.SmoothX1;
            p.SmoothX2 = c.SmoothX2;
            if (i > 0 && p.x < Points[i - 1].x)
                unordered = true;
        }
        if (n > YEnvelope::PointCacheSize && Points[31].x > Points[32].x)
            unordered = true;
        if (unordered)
            SortEnvelopePointCopies(Points.data, n);
    }

    // The base line runs from the first point to the last: (0, 0.2) and (1, 0.6) give slope 0.4
    // and intercept 0.2. Each inner point becomes a bell whose height is measured from the first
    // point's y, not from the line.
    if (Mode == YEnvelope::ModeBells) {
        const EnvelopePoint& first = Points[0];
        const EnvelopePoint& last = Points[n - 1];
        double slope = (last.y - first.y) / std::max(last.x - first.x, 1e-10);
        ZeroFromX = slope;
        CursorX = first.y - slope * first.x;
        double range = std::max(MaxX - MinX, 1e-10);
        for (int32_t i = 1; i < n - 1; ++i) {
            const EnvelopePoint& p = Points[i];
            // This is 2 to the power 8 · (1 − SmoothX1), divided by the x range: a width of 1
            // gives 1, 0.5 gives 16 and 0 gives 256, each over the range.
            double sharpness = std::exp((1 - p.SmoothX1) * 8 * std::numbers::ln2) / range;
            Segments.Add(EnvelopeSegment::Bell(p.x, sharpness, p.y - first.y));
        }
        return true;
    }

    SmoothSpans.count = 0;
    SmoothSpans.Reserve(2 * n, false);
    // With this leading constant, Segments[k] ends at Points[k] and Segments[k + 1] starts there.
    // ResolveSmoothSpans and Smooth index by that rule, so CompileSpans must add exactly one
    // segment per span.
    Segments.Add(EnvelopeSegment::Constant(Points[0].x, Points[0].y));
    try {
        CompileSpans();
    } catch (...) {
        CloseAfterFailure();
        throw;
    }
    // The order matters. A smooth last span reads the segment after it, so the closing constant
    // comes first, and Smooth samples values and slopes, so the cubics must be in place before it
    // runs.
    Segments.Add(EnvelopeSegment::Constant(kUnbounded, Points[n - 1].y));
    ResolveSmoothSpans();
    Smooth();
    return true;
}

void EnvelopeCurve::CompileSpans()
{
    const int32_t n = Points.count;
    for (int32_t i = 1; i < n; ++i) {
        const EnvelopePoint& p = Points[i - 1];
        const EnvelopePoint& q = Points[i];
        // A span without width would divide by zero in a slope. It still gets a segment to keep
        // the indices aligned, and the curve jumps to the next point's y at q.x.
        if (std::fabs(q.x - p.x) <= 1e-8) {
            Segments.Add(EnvelopeSegment::Constant(q.x, p.y));
            continue;
        }
        // Tested before the flat case below, so these types keep their own shape even when both
        // ends have the same y.
        if (p.Type >= EnvelopeStairs && p.Type <= EnvelopeSines) {
            EnvelopeSegment s;
            EnvelopeSegment::ForSpan(p, q, s);
            Segments.Add(s);
            continue;
        }
        if (p.Type == EnvelopeSmooth1 || p.Type == EnvelopeSmooth2) {
            // At either end of the curve the point stands in for its missing neighbour. The two x
            // values are then equal, which ResolveSmoothSpans detects for "Smooth 2" and leaves
            // that slope at 0.
            const EnvelopePoint& before = i >= 2 ? Points[i - 2] : p;
            const EnvelopePoint& after = i + 1 < n ? Points[i + 1] : q;
            SmoothSpans.Add({Segments.count, p.Type, before.x, before.y, p.x, p.y, q.x, q.y, after.x, after.y});
            Segments.Add(EnvelopeSegment::Constant(kPlaceholderEnd, p.y));
            continue;
        }
        if (std::fabs(p.y - q.y) < 1e-10) {
            Segments.Add(EnvelopeSegment::Constant(q.x, p.y));
            continue;
        }
        EnvelopeSegment s;
        if (p.Type == EnvelopeFree1 && std::fabs(p.cx) >= 1e-10) {
            EnvelopeSegment::ForSpan(p, q, s);
        } else if (std::fabs(p.c) < 1e-10) {
            s = EnvelopeSegment::Linear(p.x, p.y, q.x, q.y);
        } else if (!EnvelopeSegment::ForSpan(p, q, s)) {
            throw YException(YString("Invalid control point type."), 0);
        }
        Segments.Add(s);
    }
}

// The ends must be set here because a placeholder end of −1.7e308 would break the ascending order
// that FindSegment searches.
void EnvelopeCurve::CloseAfterFailure()
{
    // A complete curve even after the failure: placeholders become the constants they hold, a
    // closing constant covers the rest of the axis, and the next Build compiles again.
    for (int32_t i = 0; i < SmoothSpans.count; ++i)
        Segments[SmoothSpans[i].SegmentIndex].SetEnd(SmoothSpans[i].RightX);
    double last = Segments.count > 0 ? Segments[Segments.count - 1].GetValue(0) : 0;
    Segments.Add(EnvelopeSegment::Constant(kUnbounded, last));
    BuiltCounter = -1;
}

void EnvelopeCurve::ResolveSmoothSpans()
{
    // Left to right on purpose: a smooth span before this one is already a cubic with a usable
    // slope, while one after it still carries the placeholder end.
    for (int32_t r = 0; r < SmoothSpans.count; ++r) {
        const SmoothSpan& span = SmoothSpans[r];
        const int32_t index = span.SegmentIndex;
        double s1 = 0;
        double s2 = 0;
        if (span.Type == EnvelopeSmooth2) {
            // The slope is the mean of the two secants, and stays 0 where the point is not above
            // the lower of its neighbours. Points (0, 0), (1, 1), (2, 3) have secants 1 and 2, so
            // the slope at x = 1 is 1.5.
            if (!Near(span.BeforeX, span.LeftX) && !Near(span.LeftX, span.RightX) &&
                span.LeftY - 1e-10 > std::min(span.RightY, span.BeforeY))
                s1 = ((span.LeftY - span.BeforeY) / (span.LeftX - span.BeforeX) +
                      (span.RightY - span.LeftY) / (span.RightX - span.LeftX)) /
                     2;
            if (!Near(span.LeftX, span.RightX) && !Near(span.RightX, span.AfterX) &&
                span.RightY - 1e-10 > std::min(span.AfterY, span.LeftY))
                s2 = ((span.RightY - span.LeftY) / (span.RightX - span.LeftX) +
                      (span.AfterY - span.RightY) / (span.AfterX - span.RightX)) /
                     2;
        } else {
            // The other smooth type continues its neighbours' slopes. An unresolved right
            // neighbour counts as slope 0, and the next round then starts that neighbour from this
            // cubic's end slope.
            s1 = Segments[index - 1].GetLeftSlope(span.LeftX);
            const EnvelopeSegment& next = Segments[index + 1];
            s2 = next.GetEnd() == kPlaceholderEnd ? 0 : next.GetRightSlope(span.RightX);
        }
        Segments[index] = EnvelopeSegment::Cubic(span.LeftX, span.LeftY, s1, span.RightX, span.RightY, s2);
    }
}

// Gives the widest stretch a blend at point k may cover, reaching at most halfway to a neighbour.
// For points at 0, 1 and 4 and k = 1 it is 0.5 to 2.5, or 0.5 to 1.5 with Proportional, which
// takes the smaller half gap on both sides. An end point mirrors its one inner side, so at least
// two points are needed.
void EnvelopeCurve::GetSmoothingRange(int32_t k, double& left, double& right) const
{
    const int32_t n = Points.count;
    const double x = Points[k].x;
    const bool hasPrevious = k > 0;
    const bool hasNext = k < n - 1;
    if (Points[k].Flags & EnvelopePoint::Proportional) {
        double d = kUnbounded;
        if (hasPrevious)
            d = std::min(d, (x - Points[k - 1].x) / 2);
        if (hasNext)
            d = std::min(d, (Points[k + 1].x - x) / 2);
        left = x - d;
        right = x + d;
        return;
    }
    left = hasPrevious ? (Points[k - 1].x + x) / 2 : x;
    right = hasNext ? (x + Points[k + 1].x) / 2 : x;
    if (!hasPrevious)
        left = x - (right - x);
    if (!hasNext)
        right = x + (x - left);
}

void EnvelopeCurve::Smooth()
{
    const int32_t n = Points.count;
    ZeroFromX = kUnbounded;
    bool nonZeroSeen = false;
    // Each blend goes right after the segment that ends at its point. They are merged in once
    // at the end: inserting them one by one moved the tail every time, quadratic in the points.
    std::vector<std::pair<int32_t, EnvelopeSegment>> blends;
    for (int32_t k = n - 1; k >= 0; --k) {
        const EnvelopePoint& p = Points[k];
        // Points that share an x form a jump, which is kept sharp.
        if ((k + 1 < n && std::fabs(Points[k + 1].x - p.x) < 1e-8) ||
            (k > 0 && std::fabs(p.x - Points[k - 1].x) < 1e-8))
            continue;
        if (!nonZeroSeen && std::fabs(p.y) < 1e-10)
            ZeroFromX = p.x;
        if (std::fabs(p.y) >= 1e-10)
            nonZeroSeen = true;
        // The widths in effect: under LockSides the right one is the left one, whatever is stored.
        const double s1 = p.SmoothX1;
        const double s2 = (p.Flags & EnvelopePoint::LockSides) ? p.SmoothX1 : p.SmoothX2;
        if (!(std::fabs(s1) >= 1e-5 || std::fabs(s2) >= 1e-5))
            continue;
        double left, right;
        GetSmoothingRange(k, left, right);
        // The widths scale each side separately: at x = 1 with left = 0.5, a width of 0.5 starts
        // the blend at 0.75.
        const double xL = p.x + s1 * (left - p.x);
        const double xR = p.x + s2 * (right - p.x);
        // A blend narrower than one x would divide by its zero width.
        if (!(xR - xL >= 1e-8))
            continue;
        const EnvelopeSegment& before = Segments[k];
        const EnvelopeSegment& after = Segments[k + 1];
        const double yL = before.GetValue(xL);
        const double yR = after.GetValue(xR);
        // The curve is already level through the point. A peak with equal values on both sides
        // still gets its blend, because yL then differs from p.y.
        if (std::fabs(yL - yR) < 1e-10 && std::fabs(yL - p.y) < 1e-10)
            continue;
        const double sL = before.GetLeftSlope(xL);
        const double sR = after.GetRightSlope(xR);
        EnvelopeSegment blend;
        bool bezier = false;
        if (p.SmoothingType == 0) {
            // d is the distance from xL to where the two tangents cross, which becomes the
            // Bezier's control point. From (0, 0) with slope 1 to (2, 0) with slope −1, d is −2 /
            // −2 = 1 and the control point is (1, 1). Parallel tangents, or a crossing outside the
            // blend, fall through to the cubic.
            double d = std::fabs(sR - sL) < 1e-10 ? kUnbounded : (yL - yR - (xL - xR) * sR) / (sR - sL);
            if (d >= 1e-10 && d <= (xR - xL) - 1e-10) {
                blend = EnvelopeSegment::Bezier(xL, yL, xL + d, yL + sL * d, xR, yR);
                bezier = true;
            }
        }
        if (!bezier)
            blend = EnvelopeSegment::Cubic(xL, yL, sL, xR, yR, sR);
        blends.emplace_back(k, blend);
        // Only the segment before needs a new end. The one after starts wherever the blend ends,
        // since lookup goes by ends alone.
        Segments[k].SetEnd(xL);
        if (std::fabs(yR) >= 1e-10)
            nonZeroSeen = true;
        if (!nonZeroSeen)
            ZeroFromX = xR;
    }
    if (blends.empty())
        return;
    // The blends were found from the last point to the first.
    SmallArray<EnvelopeSegment, 8, true> merged;
    merged.Reserve(Segments.count + int32_t(blends.size()), false);
    auto next = blends.rbegin();
    for (int32_t i = 0; i < Segments.count; ++i) {
        merged.Add(Segments[i]);
        if (next != blends.rend() && next->first == i)
            merged.Add((next++)->second);
    }
    Segments = merged;
}

// Returns the first segment whose end lies beyond x, or the last one. With ends 1, 2 and
// unbounded, x = 1 gives index 1. `start` is only a hint that shortens the search: a bad one
// becomes 0, and one too far right triggers the back search. A NaN x runs through to the last
// segment.
int32_t EnvelopeCurve::FindSegment(double x, int32_t start) const
{
    const int32_t n = Segments.count;
    if (start < 0 || start >= n)
        start = 0;
    if (start > 0 && x < Segments[start - 1].GetEnd()) {
        // Back search: the first segment whose end lies beyond x.
        int32_t lo = 0, hi = start - 1;
        while (lo < hi) {
            int32_t mid = lo + (hi - lo) / 2;
            if (Segments[mid].GetEnd() > x)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    }
    int32_t i = start;
    while (i < n - 1 && !(Segments[i].GetEnd() > x))
        ++i;
    return i;
}

double EnvelopeCurve::Evaluate(double x)
{
    // This branch leaves the cursor fields alone, since they hold the base line here.
    if (Mode == YEnvelope::ModeBells) {
        double v = ZeroFromX * x + CursorX;
        for (const EnvelopeSegment& s : Segments)
            v += s.GetValue(x);
        return v;
    }
    if (Segments.count == 0)
        return 0;
    // The last index is the next hint, so calls with slowly rising x look at few segments.
    CursorIndex = FindSegment(x, CursorIndex);
    CursorX = x;
    return Segments[CursorIndex].GetValue(x);
}

template <class T>
int32_t EnvelopeCurve::RangeImpl(T* out, double x0, double step, int32_t count, double& endX) const
{
    if (count <= 0)
        return 0;
    if (Mode == YEnvelope::ModeBells) {
        // The base line goes first because FillBase overwrites the block that the bells then build
        // on. endX is not touched, so the callers write the intercept back unchanged.
        FillBase(out, count, ZeroFromX * x0 + CursorX, step * ZeroFromX);
        for (int32_t k = 0; k < Segments.count; ++k)
            Segments.data[k].FillRange(out, x0, step, count);
        return Segments.count - 1;
    }
    if (Segments.count == 0) {
        std::fill(out, out + count, T(0));
        return 0;
    }
    const int32_t last = Segments.count - 1;
    int32_t i = FindSegment(x0, 0);
    double x = x0;
    int32_t done = 0;
    while (done < count) {
        const int32_t remaining = count - done;
        if (i < last) {
            // Compared as a double first: the count may be huge, infinite or not a number.
            double g = std::ceil((Segments[i].GetEnd() - x) / step);
            if (!(g > 0))
                g = 0;
            // When g equals the remaining count, the block is finished below without advancing i,
            // so the returned index is the segment of the last sample.
            if (g < double(remaining)) {
                const int32_t k = static_cast<int32_t>(g);
                Segments[i].FillRange(out + done, x, step, k);
                done += k;
                x += double(k) * step;
                ++i;
                continue;
            }
        }
        Segments[i].FillRange(out + done, x, step, remaining);
        x += double(remaining) * step;
        done = count;
    }
    endX = x;
    return i;
}

int32_t EnvelopeCurve::EvaluateRange(float* out, double x0, double step, int32_t count)
{
    // Starting from CursorX keeps the field as it is on the paths that set no endX: bells mode, an
    // empty curve or a count of 0. Otherwise it becomes the x just after the block.
    double endX = CursorX;
    const int32_t last = RangeImpl(out, x0, step, count, endX);
    CursorX = endX;
    return last;
}

int32_t EnvelopeCurve::EvaluateRange(double* out, double x0, double step, int32_t count)
{
    double endX = CursorX;
    const int32_t last = RangeImpl(out, x0, step, count, endX);
    CursorX = endX;
    return last;
}

// The const form drops the end position and leaves the curve unchanged.
int32_t EnvelopeCurve::EvaluateRange(float* out, double x0, double step, int32_t count) const
{
    double endX = CursorX;
    return RangeImpl(out, x0, step, count, endX);
}

template <class T>
void EnvelopeCurve::AtImpl(T* out, const T* xs, int32_t count)
{
    if (count <= 0)
        return;
    if (Mode == YEnvelope::ModeBells) {
        // The base line overwrites the block before the bells read the positions, so positions
        // that share the block are kept aside chunk by chunk.
        constexpr int32_t kChunk = 256;
        T positions[kChunk];
        for (int32_t start = 0; start < count; start += kChunk) {
            const int32_t k = std::min(kChunk, count - start);
            std::copy(xs + start, xs + start + k, positions);
            for (int32_t i = 0; i < k; ++i)
                out[start + i] = static_cast<T>(double(positions[i]) * ZeroFromX + CursorX);
            for (const EnvelopeSegment& s : Segments)
                s.FillAtPoints(out + start, positions, k);
        }
        return;
    }
    if (Segments.count == 0) {
        std::fill(out, out + count, T(0));
        return;
    }
    const int32_t last = Segments.count - 1;
    int32_t seg = 0;
    int32_t start = 0;
    // Positions may come in any order: each run starts from the previous segment, steps left or
    // right to the right one, then gathers the following positions that stay inside it.
    while (start < count) {
        const double p = xs[start];
        seg = std::min(seg, last);
        while (seg > 0 && Segments[seg - 1].GetEnd() > p)
            --seg;
        while (seg < last && p >= Segments[seg].GetEnd())
            ++seg;
        const double lower = seg > 0 ? Segments[seg - 1].GetEnd() : -kUnbounded;
        const double upper = Segments[seg].GetEnd();
        int32_t end = start + 1;
        // The last position is never joined to a run: five positions in one segment are filled as
        // four and then one. A run always holds at least one position, so the loop ends even on
        // NaN.
        while (end < count - 1) {
            const double v = xs[end];
            if (!((seg == 0 || v >= lower) && (seg == last || v < upper)))
                break;
            ++end;
        }
        Segments[seg].FillAtPoints(out + start, xs + start, end - start);
        start = end;
    }
}

void EnvelopeCurve::EvaluateAt(float* out, const float* xs, int32_t count)
{
    AtImpl(out, xs, count);
}

void EnvelopeCurve::EvaluateAt(double* out, const double* xs, int32_t count)
{
    AtImpl(out, xs, count);
}
