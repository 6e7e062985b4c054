// The formula evaluator against muparser evaluating the same four formulas, one evaluation call
// per point at 4,096 points x = i / 4096 (i = 1 .. 4096), with the compiled formulas beside them
// as the lower bound; and the logarithmic frequency descriptor's array conversion against a plain
// std::exp loop. Each pair first checks that both sides give the same values (relative 1e-12).

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "controls/expressions/YExpression.h"
#include "controls/values/UnitValues.h"

namespace {

// Times formula evaluation and an array conversion, each against a reference. The range argument
// picks an entry of Formulas for the formula runs and the array length for the conversion runs.
// Ours and Reference share one shape, a constructor from a Formula and At(point), so a single
// template can time either. Comparisons run before the timing loop, and a mismatch ends the run
// with an error instead of a time; the native formulas are timed without one.
constexpr int Points = 4096;

struct Formula {
    const char* ours;
    const char* muparser;
    double (*native)(double x);
};

const Formula Formulas[4] = {
    {"20*log10(x)+3", "20*log10(x)+3", [](double x) { return 20 * std::log10(x) + 3; }},
    {"x<0.5?sin(x*pi):0", "x<0.5?sin(x*_pi):0", [](double x) { return x < 0.5 ? std::sin(x * std::numbers::pi) : 0; }},
    {"((0.5*x-2)*x+3)*x-1", "((0.5*x-2)*x+3)*x-1", [](double x) { return ((0.5 * x - 2) * x + 3) * x - 1; }},
    {"exp(-x*x)*cos(6*x)", "exp(-x*x)*cos(6*x)", [](double x) { return std::exp(-x * x) * std::cos(6 * x); }},
};

double PointAt(int i)
{
    // Dividing by 4096, a power of two, is exact, so all sides get identical inputs. Callers start
    // at i = 1, which keeps log10 away from zero.
    return double(i) / Points;
}

bool Close(double a, double b)
{
    // The tolerance is relative above magnitude 1 and absolute below it: b = 60 allows 6e-11, b =
    // 0.001 allows 1e-12. A NaN on either side compares false and so counts as a disagreement.
    return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(b));
}

struct Ours {
    ExpressionVariables variables;
    // Members initialise in declaration order, so variables must come before x, and both before
    // tree, whose formula text names x.
    double* x = variables.Add(YString("x"), 0.0);
    std::unique_ptr<ExpressionNode> tree;
    explicit Ours(const Formula& f) : tree(YExpression::FromText(YString::FromLatin1(f.ours), variables)) {}
    double At(double point)
    {
        *x = point;
        return tree->Evaluate(variables);
    }
};

struct Reference {
    mu::Parser parser;
    double x = 0.0;
    explicit Reference(const Formula& f)
    {
        // The parser keeps the address of x, so At only has to store the new point before Eval
        // reads it.
        parser.DefineVar("x", &x);
        parser.SetExpr(f.muparser);
    }
    double At(double point)
    {
        x = point;
        return parser.Eval();
    }
};

// Both evaluators agree with each other at every point.
bool Agree(const Formula& f)
{
    Ours ours(f);
    Reference reference(f);
    for (int i = 1; i <= Points; ++i) {
        if (!Close(ours.At(PointAt(i)), reference.At(PointAt(i))))
            return false;
    }
    return true;
}

// One evaluation call per point, after the check that both evaluators agree.
template <class Evaluator>
void EvaluateAtEveryPoint(benchmark::State& state)
{
    // The index is not checked here, so the registered ranges must stay within 0 to 3.
    const Formula& f = Formulas[state.range(0)];
    if (!Agree(f)) {
        state.SkipWithError("the evaluators disagree");
        return;
    }
    // Built outside the timed loop, so constructing the evaluator is not measured.
    Evaluator evaluator(f);
    for (auto _ : state) {
        double sum = 0;
        for (int i = 1; i <= Points; ++i)
            sum += evaluator.At(PointAt(i));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * Points);
}

void BM_ExpressionEvaluate(benchmark::State& state)
{
    EvaluateAtEveryPoint<Ours>(state);
}
BENCHMARK(BM_ExpressionEvaluate)->DenseRange(0, 3);

void BM_MuparserEvaluate(benchmark::State& state)
{
    EvaluateAtEveryPoint<Reference>(state);
}
BENCHMARK(BM_MuparserEvaluate)->DenseRange(0, 3);

void BM_NativeFormula(benchmark::State& state)
{
    double (*native)(double) = Formulas[state.range(0)].native;
    for (auto _ : state) {
        double sum = 0;
        for (int i = 1; i <= Points; ++i) {
            double x = PointAt(i);
            // Makes the compiler treat x as unknown, so it cannot precompute the sum from the
            // constant points.
            benchmark::DoNotOptimize(x);
            sum += native(x);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * Points);
}
BENCHMARK(BM_NativeFormula)->DenseRange(0, 3);

std::vector<double> Positions(int count)
{
    // Positions run from 0 up to but not including 1: for 4096 the last is 4095/4096.
    std::vector<double> positions(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        positions[size_t(i)] = double(i) / count;
    return positions;
}

void StdExpLoop(const double* positions, double* out, int count, double lnMin, double lnMax)
{
    // Interpolates linearly in the logarithm: with bounds 20 and 20000, position 0 gives 20 and
    // 0.5 gives about 632.5, their geometric mean.
    for (int i = 0; i < count; ++i)
        out[i] = std::exp(lnMin + (lnMax - lnMin) * positions[i]);
}

void BM_FrequencyFromPositions(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::vector<double> positions = Positions(count);
    std::vector<double> out(static_cast<size_t>(count)), want(static_cast<size_t>(count));
    YFrequencyValue frequency;
    // These bounds must equal the range of a default-constructed YFrequencyValue, or the check
    // below fails.
    StdExpLoop(positions.data(), want.data(), count, std::log(20.0), std::log(20000.0));
    std::copy(positions.begin(), positions.end(), out.begin());
    frequency.FromPositionsDoubles(out.data(), count);
    for (int i = 0; i < count; ++i) {
        if (!Close(out[size_t(i)], want[size_t(i)])) {
            state.SkipWithError("the conversions disagree");
            return;
        }
    }
    for (auto _ : state) {
        // The conversion overwrites its input, so each pass must restore the positions first; this
        // copy is part of the measured time.
        std::copy(positions.begin(), positions.end(), out.begin());
        frequency.FromPositionsDoubles(out.data(), count);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrequencyFromPositions)->Arg(4096);

void BM_StdExpLoop(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::vector<double> positions = Positions(count);
    std::vector<double> out(static_cast<size_t>(count));
    // Taken once, outside the loop, so only the per-element work is timed.
    const double lnMin = std::log(20.0), lnMax = std::log(20000.0);
    for (auto _ : state) {
        StdExpLoop(positions.data(), out.data(), count, lnMin, lnMax);
        benchmark::DoNotOptimize(out.data());
        // Together with the exposed data pointer, this forces the array writes to happen in every
        // pass.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StdExpLoop)->Arg(4096);

}  // namespace
