#pragma once
// EnvelopeCurve: the compiled, evaluable form of a YEnvelope, segments (EnvelopeSegment.h) that
// together cover the whole x axis, rebuilt only when the envelope's change counter changed.
//
//     EnvelopeCurve curve(&envelope);
//     curve.Build(&envelope);   // cheap when nothing changed
//     double v = curve.Evaluate(0.3);
//     curve.EvaluateRange(values, 0.0, 1.0 / 8192, 8192);
//
// Coverage: segment i covers end(i-1) <= x < end(i), the first segment every x below its end;
// the last ends at 1.7e308. In "Bells" mode every segment is a bell added to a base line
// (offset in CursorX, slope in ZeroFromX).
//
// Rules:
// - The envelope must outlive the curve's use of it; the curve keeps only its address and counter.
// - Build holds the envelope's ExternalLock shared; it throws YException "Invalid control point
//   type." for a span of an unknown type, and then leaves a complete, evaluable curve that the
//   next Build compiles again.
// - One thread compiles and evaluates a curve at a time.

#include <cstdint>

#include "core/AlignedArray.h"
#include "dsp/envelope/EnvelopeSegment.h"
#include "dsp/envelope/YEnvelope.h"

// How EnvelopeCurve::Build reads the envelope: without livePoints and with the envelope's
// CacheByHash set, the first 32 points come from its point cache; force compiles even an
// up-to-date curve.
struct CurveBuildOptions {
    bool livePoints = false;
    bool force = false;
};

class EnvelopeCurve {
public:
    // One span of type "Smooth 1" or "Smooth 2", resolved after all other segments exist.
    struct SmoothSpan {
        int32_t SegmentIndex;
        int32_t Type;
        double BeforeX, BeforeY, LeftX, LeftY, RightX, RightY, AfterX, AfterY;
    };

    SmallArray<EnvelopePoint, 8, true> Points;
    SmallArray<SmoothSpan, 8, false> SmoothSpans;
    SmallArray<EnvelopeSegment, 8, true> Segments;
    int32_t Mode = 0;
    int32_t BuiltCounter = -1;
    const YEnvelope* Envelope = nullptr;
    double CursorX = 0;
    double ZeroFromX = 1.7e308;
    int32_t CursorIndex = 0;
    double MinX = 0, MaxX = 1;

    EnvelopeCurve() = default;
    explicit EnvelopeCurve(const YEnvelope* envelope);
    ~EnvelopeCurve() { Clear(); }
    EnvelopeCurve(const EnvelopeCurve&) = default;
    EnvelopeCurve& operator=(const EnvelopeCurve&) = default;

    // Compiles the envelope unless the curve is up to date (or forced); true when it compiled.
    bool Build(const YEnvelope* envelope, CurveBuildOptions options = {});
    void Clear();

    // The curve at x. The search starts at the segment used last and goes back as well as forward.
    double Evaluate(double x);
    // out[k] = the curve at x0 + k · step, k < count; returns the index of the last segment used.
    int32_t EvaluateRange(float* out, double x0, double step, int32_t count);
    int32_t EvaluateRange(double* out, double x0, double step, int32_t count);
    // The same on a curve that is only read (gain curves): the cursor stays where it is.
    int32_t EvaluateRange(float* out, double x0, double step, int32_t count) const;
    // out[i] = the curve at xs[i]; out may be xs itself.
    void EvaluateAt(float* out, const float* xs, int32_t count);
    void EvaluateAt(double* out, const double* xs, int32_t count);
    // The x limits of the smoothing zone of point copy k.
    void GetSmoothingRange(int32_t k, double& left, double& right) const;

private:
    void CompileSpans();
    void ResolveSmoothSpans();
    void Smooth();
    void CloseAfterFailure();
    int32_t FindSegment(double x, int32_t start) const;
    template <class T>
    int32_t RangeImpl(T* out, double x0, double step, int32_t count, double& endX) const;
    template <class T>
    void AtImpl(T* out, const T* xs, int32_t count);
};
