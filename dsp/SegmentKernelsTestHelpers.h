/*
 * MakeRows ties everything here together: it turns each kernel's table of forms into a Row whose
 * Runner calls one form on real buffers and whose Model, when the rule is Model, recomputes the
 * same elements in scalar code. A Case feeds both sides, with shape records from MakeRecords and
 * positions from MakePositions, and both return doubles that can be compared index by index. The
 * scalar shape functions take a Path that selects rounding, power or sine function and NaN
 * handling, so their operand grouping is part of the expected result and must not be simplified.
 * The Near callback then bounds how far the fast value may lie from the baseline. Rows keep
 * references to the form tables, and the global UseAvx512Forms is read on each run rather than
 * when the rows are built.
 */
#pragma once
// The models and the differential table of the envelope-segment kernels, shared by their tests
// and their fuzz target: one element of each shape as each path computes it (Plain, the
// baseline; Block and Element, the AVX2 form's two paths), and for each of the 52 kernels its
// rule, a runner on guarded arrays, its model and its distance from the baseline.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "dsp/SegmentKernels.h"
#include "dsp/VectorMath.h"
#include "testsupport/GuardedArray.h"

namespace segmenttest {

using testsupport::GuardedArray;
using testsupport::Placement;
using vectormath::TruncateToInt32;

inline constexpr double Inf = std::numeric_limits<double>::infinity();
inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Equality of results, stricter than == for zeros and looser for NaN: 0.0 and -0.0 differ, while
// two NaNs match whatever their sign or payload.
template <typename T>
bool Same(T a, T b)
{
    return a == b ? std::signbit(a) == std::signbit(b) : (std::isnan(a) && std::isnan(b));
}

// =============================================================================================
// Models: one element of each shape as each path computes it. Plain is the baseline (products
// and sums rounded on their own, the C run-time, a NaN passing the power clamps); Block and
// Element are the AVX2 form's two paths (fused; approximations in the blocks; the run-time,
// fused, a NaN clamped to 0 in the element path). Shapes without blocks fuse on both.

enum class Path { Plain, Block, Element };

template <typename T>
T Mul(T a, T b)
{
    return a * b;
}

// The plain path rounds the product and then the sum, the other paths round once. The difference
// exists only while the compiler does not contract a * b + c into a fused operation.
template <typename T>
T MulAdd(Path path, T a, T b, T c)
{
    return path == Path::Plain ? a * b + c : std::fma(a, b, c);
}

// Rounds a parameter or position to the working type before any arithmetic; for T = double it
// changes nothing.
template <typename T>
T F(double v)
{
    return static_cast<T>(v);
}

// With T = float every intermediate is rounded to float, so the result differs from a double
// evaluation rounded at the end. Widening the return value to double is exact.
template <typename T>
double Quadratic(const QuadraticShape& s, double xd, Path path)
{
    // Float kernels compute the quadratic in float.
    const T x = F<T>(xd), a = F<T>(s.C2), b = F<T>(s.C1), c = F<T>(s.C0);
    if (path == Path::Plain)
        return ((x * x) * a + b * x) + c;
    // Only the C2 product is fused. x * x and b * x are rounded on their own, and adding c is a
    // separate rounding.
    return std::fma(a, x * x, b * x) + c;
}

// Evaluates a quadratic at t = sqrt(x * RootScale + RootOffset) * TScale + TOffset, in double even
// for the float kernels. With RootScale 1, RootOffset 0, TScale 2, TOffset -1 and x = 4, the root
// is 2 and t is 3; C2 = 1, C1 = 0, C0 = 1 then give 10.
inline double RootQuadratic(const ParametricQuadraticShape& s, double x, Path path)
{
    double w = MulAdd(path, x, s.RootScale, s.RootOffset);
    // Written as a negated comparison so that a NaN becomes 0 along with the negatives. The square
    // root never sees a negative, and a NaN position ends up at t = TOffset instead of spreading.
    if (!(w > 0))
        w = 0;
    const double t = MulAdd(path, std::sqrt(w), s.TScale, s.TOffset);
    if (path == Path::Plain)
        return ((t * t) * s.Quadratic.C2 + s.Quadratic.C1 * t) + s.Quadratic.C0;
    return std::fma(s.Quadratic.C2, t * t, s.Quadratic.C1 * t) + s.Quadratic.C0;
}

// The cubic and square terms are summed first, then the linear term, then C0. A Horner form would
// be equal in algebra but would round differently and break the exact match.
inline double Cubic(const CubicShape& s, double x, Path path)
{
    if (path == Path::Plain)
        return (s.C1 * x + (((s.C3 * x) * x) * x + (s.C2 * x) * x)) + s.C0;
    return s.C0 + std::fma(s.C1, x, std::fma(x, (s.C3 * x) * x, (s.C2 * x) * x));
}

// Takes the shifted variable u rather than x because the ramp kernels add Offset once to the start
// and accumulate u itself, while the points kernels add it to each position.
inline double QuarticOfU(const QuarticShape& s, double u, Path path)
{
    if (path == Path::Plain)
        return (s.C1 * u + ((s.C2 * u) * u + ((((s.C4 * u) * u) * u) * u + ((s.C3 * u) * u) * u))) + s.C0;
    return s.C0 + std::fma(s.C1, u, std::fma(s.C2 * u, u, std::fma(u, ((s.C4 * u) * u) * u, ((s.C3 * u) * u) * u)));
}

inline double Quartic(const QuarticShape& s, double x, Path path)
{
    return QuarticOfU(s, x + s.Offset, path);
}

// Positions equal to Split, and NaN, fail the comparison and take Second. The powers are built
// from q = u * u, so the rounding differs from QuarticOfU and neither function can stand in for
// the other.
inline double SplitQuartic(const TwoPieceQuarticShape& s, double x, Path path)
{
    const QuarticShape& p = x < s.Split ? s.First : s.Second;
    const double u = x + p.Offset, q = u * u;
    if (path == Path::Plain)
        return (u * p.C1 + (q * p.C2 + ((p.C4 * q) * q + (p.C3 * u) * q))) + p.C0;
    return std::fma(u, p.C1, std::fma(q, p.C2, std::fma(q, p.C4 * q, q * (p.C3 * u)))) + p.C0;
}

// The operand order decides the special cases: 0 > NaN and 0 > -0 are both false, so both inputs
// are returned as they are.
template <typename T>
T PassNaN(T v)
{
    return T(0) > v ? T(0) : v;
}
// The mirrored comparison gives the opposite outcome: NaN > 0 and -0 > 0 are false, so both become
// +0.
template <typename T>
T ClampNaN(T v)
{
    return v > T(0) ? v : T(0);
}

// Only the block path uses the vector approximation. The element path calls the same std::pow
// overload as the baseline, so a difference there comes from the clamps or the final fused step.
template <typename T>
T Power(Path path, T base, T exponent)
{
    if (path != Path::Block)
        return std::pow(base, exponent);
    if constexpr (sizeof(T) == 4)
        return VectorPowFloat(base, exponent);
    else
        return VectorPow(base, exponent);
}

// One power-curve piece in T (float kernels of the one-piece shape compute in float).
template <typename T>
double PowerCurve(const PowerCurvePiece& p, double xd, Path path)
{
    // All six parameters are narrowed before use. With T = float the sums, products and powers are
    // therefore float operations throughout.
    const T x = F<T>(xd), offset = F<T>(p.Offset), scale = F<T>(p.Scale), base = F<T>(p.Base), span = F<T>(p.Span);
    const T inner = F<T>(p.InnerExponent), outer = F<T>(p.OuterExponent);
    const bool pass = path != Path::Element;
    // Maps the piece onto 0 to 1. With Offset 2 and Scale 0.25, x = -2 gives t = 0, x = 0 gives
    // 0.5 and x = 2 gives 1. For positive exponents the curve then runs from Base at t = 0 to Base
    // + Span at t = 1.
    T t = (x + offset) * scale;
    // Positions before the piece are held at t = 0. A NaN position stays NaN on the plain and
    // block paths; on the element path it becomes 0 and, with positive exponents, yields Base.
    t = pass ? PassNaN(t) : ClampNaN(t);
    T w = T(1) - Power(path, t, inner);
    // The second clamp handles positions past the end: t above 1 makes 1 - t^inner negative, and a
    // negative base with a fractional exponent would give NaN instead of holding the end value.
    w = pass ? PassNaN(w) : ClampNaN(w);
    const T v = Power(path, w, outer);
    // Only the element path fuses here. The block path rounds the product and the sum separately,
    // as the baseline does.
    return path == Path::Element ? std::fma(T(1) - v, span, base) : (T(1) - v) * span + base;
}

// Computes in double whatever the kernel's output type, unlike the one-piece curve. A position
// equal to Split, or a NaN, selects Second.
inline double SplitPower(const TwoPiecePowerCurve& s, double x, Path path)
{
    return PowerCurve<double>(x < s.Split ? s.First : s.Second, x, path);
}

// Counts whole steps from StartX and rises by StepHeight for each. With StepsPerUnit 2, StartX 1,
// StepHeight 3 and StartY 10, x = 2.2 gives 2.4 steps, k = 2 and the value 16.
template <typename T>
double Stairs(const StairsShape& s, double xd, Path path)
{
    const T x = F<T>(xd);
    const T k = static_cast<T>(TruncateToInt32(F<T>(s.StepsPerUnit) * (x - F<T>(s.StartX))));
    // The fused sum belongs to the element path alone, so the last elements of an array can differ
    // in the final bit from the same positions inside a block.
    if (path == Path::Element)
        return std::fma(k, F<T>(s.StepHeight), F<T>(s.StartY));
    return F<T>(s.StartY) + F<T>(s.StepHeight) * k;
}

// Selects one of two stored levels by the parity of the half-period index, so there is no final
// sum to round and the path is irrelevant. With StartX 0 and HalfPeriodsPerUnit 2, x = 0.6 gives
// 1.2, k = 1 and LevelOdd. A negative odd k also has its lowest bit set.
template <typename T>
double Pulses(const PulsesShape& s, double xd, Path)
{
    const int32_t k = TruncateToInt32((F<T>(xd) - F<T>(s.StartX)) * F<T>(s.HalfPeriodsPerUnit));
    return (k & 1) ? F<T>(s.LevelOdd) : F<T>(s.LevelEven);
}

template <typename T>
double Saw(const SawShape& s, double xd, Path path)
{
    const T t = (F<T>(xd) - F<T>(s.StartX)) * F<T>(s.TeethPerUnit);
    return MulAdd(path, t - std::floor(t), F<T>(s.Height), F<T>(s.StartY));
}

// Folds the fraction of a cycle into a peak: g runs from -1 to 1, and 1 - |g| is 0 at the ends of
// the cycle and 1 in its middle. A fraction of 0.25 gives g = -0.5 and half the Height.
template <typename T>
double Triangles(const TrianglesShape& s, double xd, Path path)
{
    const T t = (F<T>(xd) - F<T>(s.StartX)) * F<T>(s.CyclesPerUnit);
    const T g = MulAdd(path, t - std::floor(t), T(2), T(-1));
    return MulAdd(path, T(1) - std::fabs(g), F<T>(s.Height), F<T>(s.StartY));
}

template <typename T>
double Sines(const SinesShape& s, double xd, Path path)
{
    // The quarter-turn shift makes the curve start at its lowest point for a positive Amplitude:
    // at x = StartX the sine is -1 and the value is Middle - Amplitude.
    const T h = sizeof(T) == 4 ? T(-1.5707964f) : T(-1.5707963267948966);
    const T t = ((F<T>(xd) - F<T>(s.StartX)) * F<T>(s.RadiansPerUnit)) + h;
    const T middle = F<T>(s.Middle), amplitude = F<T>(s.Amplitude);
    if (path == Path::Plain)
        return std::sin(t) * amplitude + middle;
    if (path == Path::Element)
        return std::fma(std::sin(t), amplitude, middle);
    T sine;
    if constexpr (sizeof(T) == 4)
        sine = VectorSinCosFloat(t).sine;
    else
        sine = VectorSinCos(t).sine;
    // std::sin also returns NaN for an infinite argument, so with this override the three paths
    // agree there.
    if (std::isinf(t))
        sine = std::numeric_limits<T>::quiet_NaN();  // the kernel's rule: infinite arguments give NaN
    return middle + amplitude * sine;
}

// =============================================================================================
// Records and inputs

// One record of every shape, filled from a seed.
struct Records {
    LineShape line;
    QuadraticShape quadratic;
    ParametricQuadraticShape rootQuadratic;
    CubicShape cubic;
    QuarticShape quartic;
    TwoPieceQuarticShape splitQuartic;
    PowerCurvePiece power;
    TwoPiecePowerCurve splitPower;
    StairsShape stairs;
    PulsesShape pulses;
    SawShape saw;
    TrianglesShape triangles;
    SinesShape sines;
    BellShape bell;
};

// Overwrites the whole record as an array of doubles, so R must be made of 8-byte words. Any
// member that must not hold a random double has to be set again after the call.
template <typename R>
void FillRecord(R& r, std::mt19937_64& random, double lo, double hi)
{
    double* words = reinterpret_cast<double*>(&r);
    for (size_t i = 0; i < sizeof(R) / sizeof(double); ++i)
        words[i] = std::uniform_real_distribution<double>(lo, hi)(random);
}

// The initializer is positional and must follow the member order of PowerCurvePiece. The piece
// spans start to start + width, the inner exponent lies between e^-3 and e^3 (about 0.05 to 20),
// and the outer one is its reciprocal.
inline PowerCurvePiece RandomPiece(std::mt19937_64& random, double start, double width)
{
    std::uniform_real_distribution<double> u(-1, 1);
    const double inner = std::exp(3 * u(random));
    return {-start, 1 / width, u(random) * 5, u(random) * 5, inner, 1 / inner};
}

// One generator feeds the records in sequence, so adding, removing or reordering a draw changes
// every later record for the same seed. The seed reproduces values within one standard library
// only, because the distribution's algorithm is not fixed by the standard.
inline Records MakeRecords(uint32_t seed)
{
    std::mt19937_64 random(seed);
    Records r{};
    FillRecord(r.line, random, -3, 3);
    FillRecord(r.quadratic, random, -3, 3);
    FillRecord(r.rootQuadratic, random, -3, 3);
    // These two resets must come after FillRecord, which has just written random doubles over the
    // whole record. RootQuadratic reads neither member and always goes through the square root.
    r.rootQuadratic.PolynomialInX = 0;
    r.rootQuadratic.Padding = 0;
    FillRecord(r.cubic, random, -3, 3);
    FillRecord(r.quartic, random, -3, 3);
    FillRecord(r.splitQuartic, random, -3, 3);
    // The piece covers -2 to 2 while MakePositions draws from -4 to 4, so about half of the random
    // positions lie outside it and exercise the clamps.
    r.power = RandomPiece(random, -2, 4);
    // The first piece ends and the second begins at the split, 0. Their Base and Span are drawn
    // independently, so the curve generally jumps there, and choosing the wrong piece shows up as
    // a large error.
    r.splitPower = {RandomPiece(random, -2, 2), RandomPiece(random, 0, 2), 0.0};
    FillRecord(r.stairs, random, -3, 3);
    FillRecord(r.pulses, random, -3, 3);
    FillRecord(r.saw, random, -3, 3);
    FillRecord(r.triangles, random, -3, 3);
    FillRecord(r.sines, random, -3, 3);
    FillRecord(r.bell, random, -3, 3);
    return r;
}

// Each of the 17 centres gives itself and its two neighbouring doubles, in both signs: 102 values,
// and 105 with the infinities and the NaN. Zero appears in both signs. The neighbours are one
// double apart, so many coincide once rounded to float.
inline std::vector<double> EdgeValues()
{
    const double centres[] = {0.0,
                              0.5,
                              1.0,
                              2.0,
                              87.0,
                              87.3,
                              88.0,
                              708.0,
                              709.78,
                              8192.0,
                              1e6,
                              3e9,
                              0x1p31,
                              1e19,
                              1e30,
                              std::numeric_limits<double>::denorm_min(),
                              std::numeric_limits<double>::min()};
    std::vector<double> values;
    for (double c : centres)
        for (double v : {c, std::nextafter(c, Inf), std::nextafter(c, 0.0)})
            for (double s : {v, -v})
                values.push_back(s);
    values.push_back(Inf);
    values.push_back(-Inf);
    // A quiet NaN with payload bits set; Same ignores the payload, so a kernel may return any NaN
    // for it.
    values.push_back(std::bit_cast<double>(0x7FF8000000012345ull));
    return values;
}

enum class Flavour { Random, Edges };
inline const Flavour Flavours[] = {Flavour::Random, Flavour::Edges};

// The same n, seed and flavour give the same positions. The Random flavour skips the two integer
// draws, so the two flavours do not share values for a seed.
inline std::vector<double> MakePositions(Flavour flavour, size_t n, uint32_t seed)
{
    static const std::vector<double> edges = EdgeValues();
    std::mt19937_64 random(seed);
    std::vector<double> x(n);
    for (double& v : x) {
        // About one position in three stays ordinary, so special values sit beside normal ones
        // within the same vector.
        if (flavour == Flavour::Edges && random() % 3 != 0)
            v = edges[random() % edges.size()];
        else
            v = std::uniform_real_distribution<double>(-4, 4)(random);
    }
    return x;
}

// Zero and the negative count must write nothing. The rest lie on and beside multiples of 4 and
// powers of two, leaving 0, 1 or 3 floats for the element path.
inline const int Counts[] = {-5, 0,  1,  3,  4,   5,   7,   8,   9,   11,  12,  15,  16,   17,   31,   32,
                             33, 63, 64, 65, 127, 128, 129, 255, 256, 257, 300, 301, 1000, 1023, 1024, 1025};
inline const Placement Placements[] = {Placement::Front, Placement::FrontPlusOne, Placement::Back};

// Sizes buffers and results only; the kernels still receive the raw count, negative values
// included.
inline size_t Elements(int count)
{
    return count > 0 ? static_cast<size_t>(count) : 0;
}

// The element path of the AVX2 forms with blocks: the last count mod 4 floats, the last double
// of an odd count.
template <typename T>
Path Avx2Path(int i, int count)
{
    // For 11 floats end is 8, so elements 8 to 10 take the element path; for 11 doubles end is 10
    // and only element 10 does.
    const int end = sizeof(T) == 4 ? count - count % 4 : count - count % 2;
    return i < end ? Path::Block : Path::Element;
}

// =============================================================================================
// The differential table

enum class Rule { Equal, Model };

// One input for both forms and the model. Points rows read x and ignore start and step; ramp rows
// take positions from start and step. Either way x must hold at least Elements(count) values,
// because the ramp runner copies it into the output beforehand.
struct Case {
    int count;
    Placement placement;
    // Makes a points kernel write over its own positions; the ramp runner ignores it.
    bool inPlace;
    double start, step;
    std::vector<double> x;  // positions (points), or the initial output (bells)
    Records records;
};

// What a form writes, widened to double.
using Runner = std::function<std::vector<double>(bool avx2, const Case&)>;
// What a path computes for element i.
using Model = std::function<std::vector<double>(bool avx2, const Case&)>;
// Whether the AVX2 value may lie this far from the baseline's.
using Near = std::function<bool(const Case&, size_t i, double avx2, double base)>;

// For Rule::Equal, model and near are both empty functions, and calling an empty std::function
// throws, so look at rule first.
struct Row {
    std::string name;
    Rule rule;
    Runner run;
    Model model;
    Near near;
    bool ramp;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in Row's namespace
// with this signature.
inline void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

// While set, a run of the fast form takes the kernel's AVX-512 form where it has one (its values
// are the AVX2 form's, so the same models hold); only at level 9.
inline bool UseAvx512Forms = false;

// The return type is deduced, so all the forms of a table must have the same function pointer
// type. A null avx512 entry falls back to the AVX2 form, and the baseline is unaffected by the
// flag.
template <typename Forms>
auto Pick(const Forms& forms, bool avx2)
{
    if (avx2 && UseAvx512Forms && forms.avx512)
        return forms.avx512;
    return avx2 ? forms.avx2 : forms.baseline;
}

// A points kernel on guarded arrays.
template <typename T, typename Rec, typename Forms>
Runner PointsRunner(const Forms& forms, Rec Records::*member)
{
    // The table of forms is captured by reference and must outlive the Runner; the member pointer
    // is copied.
    return [&forms, member](bool avx2, const Case& c) {
        const size_t n = Elements(c.count);
        // At least one element is allocated even for an empty run, so the guarded arrays never
        // have size zero.
        GuardedArray<T> x(std::max<size_t>(n, 1), c.placement), out(std::max<size_t>(n, 1), c.placement);
        for (size_t i = 0; i < n; ++i) {
            x[i] = static_cast<T>(c.x[i]);
            // A fixed fill keeps an element that the kernel fails to write from matching by chance
            // through leftover memory.
            out[i] = T(77);
        }
        T* dst = c.inPlace ? x.data() : out.data();
        // With no elements the kernel must return without touching either buffer, so both pointers
        // come from Inaccessible().
        if (n == 0)
            Pick(forms, avx2)(&(c.records.*member), out.Inaccessible(), x.Inaccessible(), c.count);
        else
            Pick(forms, avx2)(&(c.records.*member), dst, x.data(), c.count);
        std::vector<double> result(n);
        // Float to double is exact, so comparing the widened results loses nothing, not even the
        // sign of zero.
        for (size_t i = 0; i < n; ++i)
            result[i] = dst[i];
        return result;
    };
}

template <typename T, typename Rec, typename Forms>
Runner RampRunner(const Forms& forms, Rec Records::*member)
{
    return [&forms, member](bool avx2, const Case& c) {
        const size_t n = Elements(c.count);
        GuardedArray<T> out(std::max<size_t>(n, 1), c.placement);
        // Ramps that do not accumulate must overwrite these values, so a skipped element keeps its
        // old content and shows up against the model.
        for (size_t i = 0; i < n; ++i)
            out[i] = static_cast<T>(c.x[i]);  // the bells add to it
        Pick(forms, avx2)(&(c.records.*member), n == 0 ? out.Inaccessible() : out.data(), c.start, c.step, c.count);
        std::vector<double> result(n);
        for (size_t i = 0; i < n; ++i)
            result[i] = out[i];
        return result;
    };
}

// A plain function pointer, so templated shapes are passed already instantiated. The choice of T
// there sets the precision of the arithmetic, independently of the kernel's output type.
template <typename Rec>
using ElementModel = double (*)(const Rec&, double, Path);

// The model of a points kernel: element i at x[i] (rounded to T), on its path.
template <typename T, typename Rec>
Model PointsModel(Rec Records::*member, ElementModel<Rec> value, bool blocks)
{
    return [member, value, blocks](bool avx2, const Case& c) {
        std::vector<double> out(Elements(c.count));
        for (int i = 0; i < c.count; ++i) {
            // Shapes without blocks use Path::Block for the whole AVX2 run. Their functions only
            // tell Plain from the rest, so Element would give the same values.
            const Path path = !avx2 ? Path::Plain : blocks ? Avx2Path<T>(i, c.count) : Path::Block;
            // The position is rounded to T as the runner stores it, and the result is rounded to T
            // once more. For shapes computed in double, that last cast is the only narrowing of
            // the result.
            out[i] = static_cast<T>(value(c.records.*member, static_cast<T>(c.x[i]), path));
        }
        return out;
    };
}

// Positions of a ramp: accumulated in double.
inline std::vector<double> Accumulated(double start, double step, int count)
{
    // Repeated addition is deliberate, since start + i * step rounds differently: from 0 with step
    // 0.1, element 10 is 0.9999999999999999 and not 1.
    std::vector<double> x(Elements(count));
    double v = start;
    for (double& p : x) {
        p = v;
        v = v + step;
    }
    return x;
}

// Positions written into the output first: start everywhere below a step of 1e-10, else the
// ramp fill, rounded to T.
template <typename T>
std::vector<double> Filled(double start, double step, int count)
{
    std::vector<double> x = Accumulated(start, step, count);
    // The threshold must match the one in FillPositions. A NaN step fails the comparison and keeps
    // the accumulated positions: start first, then NaN. Rounding to T comes after the
    // accumulation, so float error does not build up along the ramp.
    for (double& p : x)
        p = static_cast<T>(std::fabs(step) < 1e-10 ? start : p);
    return x;
}

template <typename T, typename Rec>
Model RampModel(Rec Records::*member, ElementModel<Rec> value, bool filled, bool blocks)
{
    return [member, value, filled, blocks](bool avx2, const Case& c) {
        // A filled ramp hands the shape positions already rounded to T; an unfilled one hands it
        // the accumulated doubles and has no small-step rule.
        const std::vector<double> x =
            filled ? Filled<T>(c.start, c.step, c.count) : Accumulated(c.start, c.step, c.count);
        std::vector<double> out(x.size());
        for (int i = 0; i < c.count; ++i) {
            const Path path = !avx2 ? Path::Plain : blocks ? Avx2Path<T>(i, c.count) : Path::Block;
            out[i] = static_cast<T>(value(c.records.*member, x[i], path));
        }
        return out;
    };
}

// Within `ulps` units (in T) of the magnitude given.
template <typename T>
bool WithinOf(double avx2, double base, double magnitude, double ulps)
{
    // Comes first so that equal infinities and paired NaNs pass before any arithmetic on them.
    if (Same(avx2, base))
        return true;
    // Once a NaN or infinity is involved no distance can be measured, so the pair passes only if
    // the magnitude itself is not finite.
    if (!std::isfinite(magnitude) || std::isnan(avx2) || std::isnan(base) || std::isinf(avx2) || std::isinf(base))
        return !std::isfinite(magnitude);
    const T m = static_cast<T>(std::fabs(magnitude));
    // A magnitude that is finite in double may overflow float; there is then no spacing to measure
    // against and the pair is accepted.
    if (!std::isfinite(m))
        return true;
    // The spacing of T just above the magnitude. For float and 10000 it is 2^-10, so 8 ulps allow
    // a difference of 0.0078125.
    const double ulp = static_cast<double>(std::nextafter(m, std::numeric_limits<T>::infinity())) - m;
    return std::fabs(avx2 - base) <= ulps * ulp;
}

inline std::vector<Row> MakeRows()
{
    std::vector<Row> rows;
    // The tag only carries the element type. The forms must be objects that outlive the rows, not
    // temporaries, because the Runner keeps a reference to them.
    auto points = [&](auto tag, std::string name, Rule rule, const auto& forms, auto member, auto value, bool blocks,
                      Near near) {
        using T = decltype(tag);
        using Rec = std::remove_reference_t<decltype(std::declval<Records>().*member)>;
        rows.push_back({name, rule, PointsRunner<T>(forms, member),
                        rule == Rule::Model ? PointsModel<T, Rec>(member, value, blocks) : Model{}, near, false});
    };
    // Differs from points by the filled flag, which must say whether the kernel writes its
    // positions into the output first; a wrong flag changes the rounding of the positions the
    // model uses.
    auto ramp = [&](auto tag, std::string name, Rule rule, const auto& forms, auto member, auto value, bool filled,
                    bool blocks, Near near) {
        using T = decltype(tag);
        using Rec = std::remove_reference_t<decltype(std::declval<Records>().*member)>;
        rows.push_back({name, rule, RampRunner<T>(forms, member),
                        rule == Rule::Model ? RampModel<T, Rec>(member, value, filled, blocks) : Model{}, near, true});
    };

    // The fused shapes: within 8 ulp of the largest value the formula meets (polynomials), or of
    // the value's own range (power curves: 8 ulp of max(|Base|, |Base + Span|)).
    auto nearFloat = [](const Case&, size_t, double a, double b) {
        return WithinOf<float>(a, b, std::max({std::fabs(a), std::fabs(b), 64.0}), 8);
    };
    auto nearDouble = [](const Case&, size_t, double a, double b) {
        return WithinOf<double>(a, b, std::max({std::fabs(a), std::fabs(b), 64.0}), 8);
    };
    auto polynomialNear = [](auto tag) {
        using T = decltype(tag);
        // Large terms can cancel to a small result, so the bound is taken at 10^4 times the larger
        // value, and at no less than 10^4. Results up to 1 in size may therefore differ by
        // 0.0078125 in float and by 2^-36 in double.
        return Near([](const Case& c, size_t i, double a, double b) {
            (void)c;
            (void)i;
            return WithinOf<T>(a, b, std::max({std::fabs(a), std::fabs(b), 1.0}) * 1e4, 8);
        });
    };
    // The power curves: 8 ulp of max(|Base|, |Base + Span|), plus what the vector power's error
    // (2 + |p · ln t| ulp) becomes through the curve: w^Outer magnifies an error of w by
    // Outer · w^(Outer - 1), which grows without bound as w approaches 0 with Outer below 1.
    auto powerNear = [](auto tag, bool split, bool ramp) {
        using T = decltype(tag);
        return Near([split, ramp](const Case& c, size_t i, double a, double b) {
            if (Same(a, b))
                return true;
            // NaN positions: the block passes the NaN, the element path clamps it (the Part's
            // own values, asserted by the model).
            if (std::isnan(a) != std::isnan(b))
                return true;
            // Recovers the position that the model used for element i. For a ramp this rebuilds
            // the whole ramp each time, so checking n elements costs on the order of n squared
            // additions.
            const double x =
                ramp ? Filled<T>(c.start, c.step, c.count)[i] : static_cast<double>(static_cast<T>(c.x[i]));
            const PowerCurvePiece& p = !split                           ? c.records.power
                                       : x < c.records.splitPower.Split ? c.records.splitPower.First
                                                                        : c.records.splitPower.Second;
            // The split curve is computed in double even for float output, so its power error is
            // counted in double units; the closing WithinOf<T> covers the rounding to float.
            const double eps = split || sizeof(T) == 8 ? 0x1p-52 : 0x1p-23;
            const double t = std::max(0.0, (x + p.Offset) * p.Scale);
            const double u = std::pow(t, p.InnerExponent);
            const double w = std::max(0.0, 1 - u);
            const double v = std::pow(w, p.OuterExponent);
            // Error of the inner power: its relative error times its size, plus one eps for
            // forming 1 - u.
            const double du = (2 + std::fabs(p.InnerExponent * std::log(t))) * eps * std::fabs(u) + eps;
            // The first term carries du through the slope of w^Outer, the second adds the outer
            // power's own error.
            const double dv = std::fabs(p.OuterExponent * std::pow(w, p.OuterExponent - 1)) * du +
                              (2 + std::fabs(p.OuterExponent * std::log(w))) * eps * v;
            const double m = std::max(std::fabs(p.Base), std::fabs(p.Base + p.Span));
            const double tolerance = 4 * std::fabs(p.Span) * dv;
            // When t or w is 0 its logarithm is infinite and multiplies a zero power, which makes
            // the tolerance NaN; such elements are accepted here without a bound.
            if (!std::isfinite(tolerance) || std::fabs(a - b) <= tolerance)
                return true;
            return WithinOf<T>(a, b, m, 8);
        });
    };
    auto sinesNear = [](auto tag, bool ramp) {
        using T = decltype(tag);
        return Near([ramp](const Case& c, size_t i, double a, double b) {
            const SinesShape& s = c.records.sines;
            if (Same(a, b))
                return true;
            // Both NaN has already passed through Same, so this rejects a NaN on one side only.
            if (std::isnan(a) || std::isnan(b))
                return std::isnan(a) && std::isnan(b);
            // Beyond the range where the reduction holds (8192 in float, 1e6 in double) the
            // approximation gives its own values, which the model asserts.
            const double x =
                ramp ? Filled<T>(c.start, c.step, c.count)[i] : static_cast<double>(static_cast<T>(c.x[i]));
            const T t = ((static_cast<T>(x) - static_cast<T>(s.StartX)) * static_cast<T>(s.RadiansPerUnit));
            // The negated comparison also lets a NaN or infinite argument through. The constant
            // quarter-turn shift is left out of t, being negligible beside either limit.
            if (!(std::fabs(t) <= (sizeof(T) == 4 ? 8192.0 : 1e6)))
                return true;
            // 3 ulp of the sine (or its absolute bound near 0), scaled by the amplitude, and the
            // sum's rounding.
            const double sineError = sizeof(T) == 4 ? 0x1p-21 : 0x1p-50;
            // For float with Amplitude 3 and Middle 1 the terms are 3 * 2^-19 and 2^-19, together
            // 2^-17 or about 7.6e-6.
            return std::fabs(a - b) <=
                   std::fabs(s.Amplitude) * sineError * 4 +
                       4 * (std::fabs(s.Middle) + std::fabs(s.Amplitude)) * (sizeof(T) == 4 ? 0x1p-23 : 0x1p-52);
        });
    };
    (void)nearFloat;
    (void)nearDouble;

    // Only the types of these two matter; they select T in the lambdas, where the by-value
    // parameter drops the const.
    const float f{};
    const double d{};
    using R = Records;

    // Float results.
    rows.push_back({"EvaluateLinearRamp", Rule::Model, RampRunner<float>(EvaluateLinearRampForms, &R::line),
                    [](bool avx2, const Case& c) {
                        // The kernel steps the value, not the position, so the model does too.
                        // Slope 2, Intercept 1, start 3 and step 0.5 give y = 7 and delta = 1,
                        // hence 7, 8, 9. Only the starting value is fused on the fast path.
                        const LineShape& s = c.records.line;
                        std::vector<double> out(Elements(c.count));
                        double y = avx2 ? std::fma(c.start, s.Slope, s.Intercept) : c.start * s.Slope + s.Intercept;
                        const double delta = c.step * s.Slope;
                        for (double& v : out) {
                            v = static_cast<float>(y);
                            y = y + delta;
                        }
                        return out;
                    },
                    polynomialNear(f), true});
    // An Equal row never builds a model, so the value function can be null.
    points(f, "EvaluateLinearPoints", Rule::Equal, EvaluateLinearPointsForms, &R::line, nullptr, false, nullptr);
    ramp(f, "EvaluateQuadraticRamp", Rule::Model, EvaluateQuadraticRampForms, &R::quadratic, &Quadratic<float>, false,
         false, polynomialNear(f));
    points(f, "EvaluateQuadraticPoints", Rule::Model, EvaluateQuadraticPointsForms, &R::quadratic, &Quadratic<float>,
           false, polynomialNear(f));
    // This and the cubic and quartic rows compute in double and narrow only the result, whereas
    // the quadratic above works in float throughout.
    ramp(f, "EvaluateRootQuadraticRamp", Rule::Model, EvaluateRootQuadraticRampForms, &R::rootQuadratic, &RootQuadratic,
         false, false, polynomialNear(f));
    points(f, "EvaluateRootQuadraticPoints", Rule::Model, EvaluateRootQuadraticPointsForms, &R::rootQuadratic,
           &RootQuadratic, false, polynomialNear(f));
    ramp(f, "EvaluateCubicRamp", Rule::Model, EvaluateCubicRampForms, &R::cubic, &Cubic, false, false,
         polynomialNear(f));
    points(f, "EvaluateCubicPoints", Rule::Model, EvaluateCubicPointsForms, &R::cubic, &Cubic, false,
           polynomialNear(f));
    rows.push_back({"EvaluateQuarticRamp", Rule::Model, RampRunner<float>(EvaluateQuarticRampForms, &R::quartic),
                    [](bool avx2, const Case& c) {
                        // Offset is added to the start once, before accumulation. The generic ramp
                        // model would add it to every position and round differently, hence the
                        // separate model.
                        const std::vector<double> u = Accumulated(c.start + c.records.quartic.Offset, c.step, c.count);
                        std::vector<double> out(u.size());
                        for (size_t i = 0; i < u.size(); ++i)
                            out[i] = static_cast<float>(
                                QuarticOfU(c.records.quartic, u[i], avx2 ? Path::Block : Path::Plain));
                        return out;
                    },
                    polynomialNear(f), true});
    points(f, "EvaluateQuarticPoints", Rule::Model, EvaluateQuarticPointsForms, &R::quartic, &Quartic, false,
           polynomialNear(f));
    points(f, "EvaluateSplitQuarticPoints", Rule::Model, EvaluateSplitQuarticPointsForms, &R::splitQuartic,
           &SplitQuartic, false, polynomialNear(f));
    ramp(f, "EvaluateDoublePowerRamp", Rule::Model, EvaluateDoublePowerRampForms, &R::power, &PowerCurve<float>, true,
         true, powerNear(f, false, true));
    points(f, "EvaluateDoublePowerPoints", Rule::Model, EvaluateDoublePowerPointsForms, &R::power, &PowerCurve<float>,
           true, powerNear(f, false, false));
    // Positions and output are float, so blocks end at a multiple of four although the curve
    // itself is computed in double.
    points(f, "EvaluateSplitDoublePowerPoints", Rule::Model, EvaluateSplitDoublePowerPointsForms, &R::splitPower,
           &SplitPower, true, powerNear(f, true, false));
    ramp(f, "EvaluateStairsRamp", Rule::Model, EvaluateStairsRampForms, &R::stairs, &Stairs<float>, true, true,
         polynomialNear(f));
    points(f, "EvaluateStairsPoints", Rule::Model, EvaluateStairsPointsForms, &R::stairs, &Stairs<float>, true,
           polynomialNear(f));
    ramp(f, "EvaluatePulsesRamp", Rule::Equal, EvaluatePulsesRampForms, &R::pulses, &Pulses<float>, false, false,
         nullptr);
    points(f, "EvaluatePulsesPoints", Rule::Equal, EvaluatePulsesPointsForms, &R::pulses, &Pulses<float>, false,
           nullptr);
    // Unlike the stairs, the saw and triangle ramps do not fill positions first, so a step below
    // 1e-10 still accumulates.
    ramp(f, "EvaluateSawRamp", Rule::Model, EvaluateSawRampForms, &R::saw, &Saw<float>, false, false,
         polynomialNear(f));
    points(f, "EvaluateSawPoints", Rule::Model, EvaluateSawPointsForms, &R::saw, &Saw<float>, false, polynomialNear(f));
    ramp(f, "EvaluateTrianglesRamp", Rule::Model, EvaluateTrianglesRampForms, &R::triangles, &Triangles<float>, false,
         false, polynomialNear(f));
    points(f, "EvaluateTrianglesPoints", Rule::Model, EvaluateTrianglesPointsForms, &R::triangles, &Triangles<float>,
           false, polynomialNear(f));
    ramp(f, "EvaluateSinesRamp", Rule::Model, EvaluateSinesRampForms, &R::sines, &Sines<float>, true, true,
         sinesNear(f, true));
    points(f, "EvaluateSinesPoints", Rule::Model, EvaluateSinesPointsForms, &R::sines, &Sines<float>, true,
           sinesNear(f, false));
    // The bell kernels add to what the output already holds, so for the ramp the initial values
    // from Case::x are part of the expected sum.
    ramp(f, "AccumulateBellRamp", Rule::Equal, AccumulateBellRampForms, &R::bell, nullptr, false, false, nullptr);
    points(f, "AccumulateBellPoints", Rule::Equal, AccumulateBellPointsForms, &R::bell, nullptr, false, nullptr);

    // Double results.
    rows.push_back({"EvaluateLinearRampDouble", Rule::Model,
                    RampRunner<double>(EvaluateLinearRampDoubleForms, &R::line),
                    [](bool avx2, const Case& c) {
                        // Same recurrence as the float row, but the accumulated value is stored
                        // without narrowing.
                        const LineShape& s = c.records.line;
                        std::vector<double> out(Elements(c.count));
                        double y = avx2 ? std::fma(c.start, s.Slope, s.Intercept) : c.start * s.Slope + s.Intercept;
                        const double delta = c.step * s.Slope;
                        for (double& v : out) {
                            v = y;
                            y = y + delta;
                        }
                        return out;
                    },
                    polynomialNear(d), true});
    points(d, "EvaluateLinearPointsDouble", Rule::Equal, EvaluateLinearPointsDoubleForms, &R::line, nullptr, false,
           nullptr);
    ramp(d, "EvaluateQuadraticRampDouble", Rule::Model, EvaluateQuadraticRampDoubleForms, &R::quadratic,
         &Quadratic<double>, false, false, polynomialNear(d));
    points(d, "EvaluateQuadraticPointsDouble", Rule::Model, EvaluateQuadraticPointsDoubleForms, &R::quadratic,
           &Quadratic<double>, false, polynomialNear(d));
    ramp(d, "EvaluateRootQuadraticRampDouble", Rule::Model, EvaluateRootQuadraticRampDoubleForms, &R::rootQuadratic,
         &RootQuadratic, false, false, polynomialNear(d));
    points(d, "EvaluateRootQuadraticPointsDouble", Rule::Model, EvaluateRootQuadraticPointsDoubleForms,
           &R::rootQuadratic, &RootQuadratic, false, polynomialNear(d));
    ramp(d, "EvaluateCubicRampDouble", Rule::Model, EvaluateCubicRampDoubleForms, &R::cubic, &Cubic, false, false,
         polynomialNear(d));
    points(d, "EvaluateCubicPointsDouble", Rule::Model, EvaluateCubicPointsDoubleForms, &R::cubic, &Cubic, false,
           polynomialNear(d));
    rows.push_back({"EvaluateQuarticRampDouble", Rule::Model,
                    RampRunner<double>(EvaluateQuarticRampDoubleForms, &R::quartic),
                    [](bool avx2, const Case& c) {
                        // As in the float row, the shifted variable is what accumulates.
                        const std::vector<double> u = Accumulated(c.start + c.records.quartic.Offset, c.step, c.count);
                        std::vector<double> out(u.size());
                        for (size_t i = 0; i < u.size(); ++i)
                            out[i] = QuarticOfU(c.records.quartic, u[i], avx2 ? Path::Block : Path::Plain);
                        return out;
                    },
                    polynomialNear(d), true});
    points(d, "EvaluateQuarticPointsDouble", Rule::Model, EvaluateQuarticPointsDoubleForms, &R::quartic, &Quartic,
           false, polynomialNear(d));
    points(d, "EvaluateSplitQuarticPointsDouble", Rule::Model, EvaluateSplitQuarticPointsDoubleForms, &R::splitQuartic,
           &SplitQuartic, false, polynomialNear(d));
    // In double, filling the positions first loses no precision; the filled flag matters only for
    // steps below 1e-10, where every element is evaluated at start.
    ramp(d, "EvaluateDoublePowerRampDouble", Rule::Model, EvaluateDoublePowerRampDoubleForms, &R::power,
         &PowerCurve<double>, true, true, powerNear(d, false, true));
    points(d, "EvaluateDoublePowerPointsDouble", Rule::Model, EvaluateDoublePowerPointsDoubleForms, &R::power,
           &PowerCurve<double>, true, powerNear(d, false, false));
    points(d, "EvaluateSplitDoublePowerPointsDouble", Rule::Model, EvaluateSplitDoublePowerPointsDoubleForms,
           &R::splitPower, &SplitPower, true, powerNear(d, true, false));
    ramp(d, "EvaluateStairsRampDouble", Rule::Model, EvaluateStairsRampDoubleForms, &R::stairs, &Stairs<double>, true,
         true, polynomialNear(d));
    points(d, "EvaluateStairsPointsDouble", Rule::Model, EvaluateStairsPointsDoubleForms, &R::stairs, &Stairs<double>,
           true, polynomialNear(d));
    ramp(d, "EvaluatePulsesRampDouble", Rule::Equal, EvaluatePulsesRampDoubleForms, &R::pulses, &Pulses<double>, false,
         false, nullptr);
    points(d, "EvaluatePulsesPointsDouble", Rule::Equal, EvaluatePulsesPointsDoubleForms, &R::pulses, &Pulses<double>,
           false, nullptr);
    ramp(d, "EvaluateSawRampDouble", Rule::Model, EvaluateSawRampDoubleForms, &R::saw, &Saw<double>, false, false,
         polynomialNear(d));
    points(d, "EvaluateSawPointsDouble", Rule::Model, EvaluateSawPointsDoubleForms, &R::saw, &Saw<double>, false,
           polynomialNear(d));
    ramp(d, "EvaluateTrianglesRampDouble", Rule::Model, EvaluateTrianglesRampDoubleForms, &R::triangles,
         &Triangles<double>, false, false, polynomialNear(d));
    points(d, "EvaluateTrianglesPointsDouble", Rule::Model, EvaluateTrianglesPointsDoubleForms, &R::triangles,
           &Triangles<double>, false, polynomialNear(d));
    ramp(d, "EvaluateSinesRampDouble", Rule::Model, EvaluateSinesRampDoubleForms, &R::sines, &Sines<double>, true, true,
         sinesNear(d, true));
    points(d, "EvaluateSinesPointsDouble", Rule::Model, EvaluateSinesPointsDoubleForms, &R::sines, &Sines<double>, true,
           sinesNear(d, false));
    ramp(d, "AccumulateBellRampDouble", Rule::Equal, AccumulateBellRampDoubleForms, &R::bell, nullptr, false, false,
         nullptr);
    points(d, "AccumulateBellPointsDouble", Rule::Equal, AccumulateBellPointsDoubleForms, &R::bell, nullptr, false,
           nullptr);
    return rows;
}

}  // namespace segmenttest
