#pragma once
// The shape records of the envelope segments: plain records of doubles that the envelope curve
// fills when it compiles an envelope and the segment kernels (dsp/SegmentKernels.h) only read.
// A segment holds its record by value, right behind its table of operations, and passes the
// record's address; the layouts (word n at byte 8 · n) are fixed because the segment objects
// and the kernels share them.
//
// Names: EndX is the x at which a segment ends (the kernels never read it; a bell keeps 0).
// A reserved double carries nothing and is never read.

#include <cstddef>
#include <cstdint>

// Intercept + Slope · x.
struct LineShape {
    double EndX;
    double Intercept;
    double Slope;
};

// C2 · x² + C1 · x + C0.
struct QuadraticShape {
    double C2;
    double C1;
    double C0;
};

// A quadratic Bézier span: t = TOffset + TScale · √max(0, RootScale · x + RootOffset), value
// C2 · t² + C1 · t + C0. When PolynomialInX is nonzero the segment calls the quadratic kernels
// with this record instead (its first three words are a QuadraticShape in x).
struct ParametricQuadraticShape {
    QuadraticShape Quadratic;
    int32_t PolynomialInX;
    int32_t Padding;
    double Reserved;
    double TOffset;
    double RootOffset;
    double RootScale;
    double TScale;
};

// C3 · x³ + C2 · x² + C1 · x + C0.
struct CubicShape {
    double C3;
    double C2;
    double C1;
    double C0;
};

// The polynomial in u = x + Offset: C4 · u⁴ + C3 · u³ + C2 · u² + C1 · u + C0.
struct QuarticShape {
    double Offset;
    double C4;
    double C3;
    double C2;
    double C1;
    double C0;
};

// The first piece for x below Split, the second at or above it and for NaN.
struct TwoPieceQuarticShape {
    QuarticShape First;
    QuarticShape Second;
    double Split;
};

// Base + Span · (1 − max(0, 1 − t^InnerExponent)^OuterExponent) with
// t = max(0, (x + Offset) · Scale): Base at t = 0, Base + Span from t = 1 on.
struct PowerCurvePiece {
    double Offset;
    double Scale;
    double Base;
    double Span;
    double InnerExponent;
    double OuterExponent;
};

// The first piece for x below Split, the second at or above it and for NaN.
struct TwoPiecePowerCurve {
    PowerCurvePiece First;
    PowerCurvePiece Second;
    double Split;
};

// StartY + StepHeight · k, k = StepsPerUnit · (x − StartX) truncated toward zero.
struct StairsShape {
    double EndX;
    double StartX;
    double StartY;
    double StepWidth;  // 1 / StepsPerUnit, for the segment
    double StepsPerUnit;
    double StepHeight;
};

// LevelOdd where k = HalfPeriodsPerUnit · (x − StartX), truncated toward zero, is odd, else
// LevelEven.
struct PulsesShape {
    double EndX;
    double StartX;
    double LevelEven;
    double LevelOdd;
    double HalfPeriod;  // 1 / HalfPeriodsPerUnit, for the segment
    double HalfPeriodsPerUnit;
};

// StartY + Height · frac(t), t = (x − StartX) · TeethPerUnit, frac by floor.
struct SawShape {
    double EndX;
    double StartX;
    double StartY;
    double Height;
    double TeethPerUnit;
};

// StartY + Height · (1 − |2 · frac(t) − 1|), t = (x − StartX) · CyclesPerUnit.
struct TrianglesShape {
    double EndX;
    double StartX;
    double StartY;
    double Height;
    double Reserved;
    double CyclesPerUnit;
};

// Middle + Amplitude · sin(RadiansPerUnit · (x − StartX) − π/2).
struct SinesShape {
    double EndX;
    double StartX;
    double Middle;
    double Amplitude;
    double Reserved;
    double RadiansPerUnit;
};

// Amplitude · e^(−u²), u = (x + Offset) · Scale; the bell kernels add it to their output.
struct BellShape {
    double EndX;
    double Offset;
    double Scale;
    double Amplitude;
};

static_assert(offsetof(LineShape, Intercept) == 8 && offsetof(LineShape, Slope) == 16 && sizeof(LineShape) == 24);
static_assert(offsetof(QuadraticShape, C1) == 8 && offsetof(QuadraticShape, C0) == 16 && sizeof(QuadraticShape) == 24);
static_assert(offsetof(ParametricQuadraticShape, PolynomialInX) == 24 &&
              offsetof(ParametricQuadraticShape, Reserved) == 32 && offsetof(ParametricQuadraticShape, TOffset) == 40 &&
              offsetof(ParametricQuadraticShape, RootOffset) == 48 &&
              offsetof(ParametricQuadraticShape, RootScale) == 56 && offsetof(ParametricQuadraticShape, TScale) == 64 &&
              sizeof(ParametricQuadraticShape) == 72);
static_assert(offsetof(CubicShape, C2) == 8 && offsetof(CubicShape, C0) == 24 && sizeof(CubicShape) == 32);
static_assert(offsetof(QuarticShape, C4) == 8 && offsetof(QuarticShape, C3) == 16 && offsetof(QuarticShape, C2) == 24 &&
              offsetof(QuarticShape, C1) == 32 && offsetof(QuarticShape, C0) == 40 && sizeof(QuarticShape) == 48);
static_assert(offsetof(TwoPieceQuarticShape, Second) == 48 && offsetof(TwoPieceQuarticShape, Split) == 96 &&
              sizeof(TwoPieceQuarticShape) == 104);
static_assert(offsetof(PowerCurvePiece, Scale) == 8 && offsetof(PowerCurvePiece, Base) == 16 &&
              offsetof(PowerCurvePiece, Span) == 24 && offsetof(PowerCurvePiece, InnerExponent) == 32 &&
              offsetof(PowerCurvePiece, OuterExponent) == 40 && sizeof(PowerCurvePiece) == 48);
static_assert(offsetof(TwoPiecePowerCurve, Second) == 48 && offsetof(TwoPiecePowerCurve, Split) == 96 &&
              sizeof(TwoPiecePowerCurve) == 104);
static_assert(offsetof(StairsShape, StartX) == 8 && offsetof(StairsShape, StartY) == 16 &&
              offsetof(StairsShape, StepWidth) == 24 && offsetof(StairsShape, StepsPerUnit) == 32 &&
              offsetof(StairsShape, StepHeight) == 40 && sizeof(StairsShape) == 48);
static_assert(offsetof(PulsesShape, StartX) == 8 && offsetof(PulsesShape, LevelEven) == 16 &&
              offsetof(PulsesShape, LevelOdd) == 24 && offsetof(PulsesShape, HalfPeriod) == 32 &&
              offsetof(PulsesShape, HalfPeriodsPerUnit) == 40 && sizeof(PulsesShape) == 48);
static_assert(offsetof(SawShape, StartX) == 8 && offsetof(SawShape, StartY) == 16 && offsetof(SawShape, Height) == 24 &&
              offsetof(SawShape, TeethPerUnit) == 32 && sizeof(SawShape) == 40);
static_assert(offsetof(TrianglesShape, StartX) == 8 && offsetof(TrianglesShape, StartY) == 16 &&
              offsetof(TrianglesShape, Height) == 24 && offsetof(TrianglesShape, Reserved) == 32 &&
              offsetof(TrianglesShape, CyclesPerUnit) == 40 && sizeof(TrianglesShape) == 48);
static_assert(offsetof(SinesShape, StartX) == 8 && offsetof(SinesShape, Middle) == 16 &&
              offsetof(SinesShape, Amplitude) == 24 && offsetof(SinesShape, Reserved) == 32 &&
              offsetof(SinesShape, RadiansPerUnit) == 40 && sizeof(SinesShape) == 48);
static_assert(offsetof(BellShape, Offset) == 8 && offsetof(BellShape, Scale) == 16 &&
              offsetof(BellShape, Amplitude) == 24 && sizeof(BellShape) == 32);
