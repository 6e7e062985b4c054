/*
 * Implements the formula language's operators and functions as plain functions of doubles, lists
 * them by row in a constant table, and turns a row into a node of the expression tree. Templates
 * choose the node class for each row at compile time, so MakeOperatorNode needs one lookup to
 * build a node that calls its handler directly. Nodes own their children and evaluate them
 * recursively. Purity travels from children to parents as nodes are built: a node above a "rand"
 * is not pure, and the conditional uses this to decide whether it may skip a branch.
 */
#include "controls/expressions/OperatorTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "controls/expressions/ExpressionNodes.h"
#include "text/FrameworkRandom.h"

double DrawExpressionRandom() noexcept
{
    // The factor is 1 / 4294967295, so the largest draw would give 1.0 and is mapped to 0 to keep
    // 1 out of the range; 4294967294 still gives a value just below 1.
    const uint32_t v = FrameworkRandom::DrawUInt32();
    return v == 4294967295u ? 0.0 : double(v) * 2.3283064370807974e-10;
}

namespace exprop {
namespace {

constexpr double Tiny = 1e-10;
constexpr double Ln20 = 2.995732273553991;
constexpr double Ln1000 = 6.907755278982137;
constexpr double Ln20000 = 9.903487552536127;

// Shared by the logical operators and the conditional, so that rounding residue such as 1e-12
// counts as false. NaN fails the comparison and is false too.
inline bool IsTrue(double v) noexcept
{
    return std::fabs(v) >= Tiny;
}
// max(lo, min(hi, v)) with NaN passing through: to01(5, 5, 5) is 0 / 0.
inline double Clamp(double v, double lo, double hi) noexcept
{
    const double upper = hi < v ? hi : v;
    return lo > upper ? lo : upper;
}
inline double GuardedLn(double v) noexcept
{
    return std::log(v > Tiny ? v : Tiny);
}

double Negate(double a)
{
    return -a;
}
double Not(double a)
{
    return IsTrue(a) ? 0.0 : 1.0;
}
double Add(double a, double b)
{
    return a + b;
}
double Subtract(double a, double b)
{
    return a - b;
}
double Multiply(double a, double b)
{
    return a * b;
}
double Divide(double a, double b)
{
    // A divisor closer to 0 than 1e-10 is moved out to that distance with its sign kept: 1 / 0
    // gives 1e10 and 1 / -1e-12 gives -1e10.
    double d = b;
    if (b >= 0.0 && b < Tiny)
        d = Tiny;
    else if (b < 0.0 && b > -Tiny)
        d = -Tiny;
    return a / d;
}
double Power(double a, double b)
{
    // A negative base with a fractional exponent has no real power: (-8)^0.5 gives 0 where
    // std::pow would give NaN, while (-2)^3 still gives -8.
    if (a < 0.0 && b != std::floor(b))
        return 0.0;
    return std::pow(a, b);
}
double Modulo(double a, double b)
{
    return std::fmod(a, b > Tiny ? b : Tiny);
}
double max(double a, double b)
{
    return b > a || std::isnan(a) ? b : a;
}
double min(double a, double b)
{
    return b < a || std::isnan(a) ? b : a;
}
double limit(double x, double lo, double hi)
{
    return Clamp(x, lo, hi);
}
double to01(double x, double lo, double hi)
{
    return Clamp((x - lo) / (hi - lo), 0.0, 1.0);
}
double from01(double x, double lo, double hi)
{
    return Clamp(lo + (hi - lo) * x, lo, hi);
}
double tom11(double x, double lo, double hi)
{
    return 2.0 * Clamp((x - lo) / (hi - lo), 0.0, 1.0) - 1.0;
}
double fromm11(double x, double lo, double hi)
{
    return Clamp(lo + (hi - lo) * (x + 1.0) * 0.5, lo, hi);
}
// Functions listed through UNARY and TERNARY bear their formula name, which those macros turn into
// the row's text. Inside this namespace they hide the library's functions, so the std:: in the
// bodies is needed: a plain sqrt(...) here would call itself without end.
double sqrt(double a)
{
    return std::sqrt(std::max(a, 0.0));
}
double sqr(double a)
{
    return a * a;
}
double abs(double a)
{
    return std::fabs(a);
}
double exp(double a)
{
    return std::exp(a);
}
double sin(double a)
{
    return std::sin(a);
}
double cos(double a)
{
    return std::cos(a);
}
double tan(double a)
{
    return std::tan(a);
}
double sinh(double a)
{
    return std::sinh(a);
}
double cosh(double a)
{
    return std::cosh(a);
}
double tanh(double a)
{
    return std::tanh(a);
}
double inv(double a)
{
    return 1.0 / a;
}
double asin(double a)
{
    return std::asin(a);
}
double acos(double a)
{
    return std::acos(a);
}
double atan(double a)
{
    return std::atan(a);
}
double ln(double a)
{
    return GuardedLn(a);
}
double log10(double a)
{
    return std::log10(std::max(a, Tiny));
}
double log(double a, double b)
{
    return GuardedLn(a) / GuardedLn(b);
}
double sgn(double a)
{
    return a == 0.0 ? 0.0 : (a < 0.0 ? -1.0 : 1.0);
}
double floor(double a)
{
    return std::floor(a);
}
double ceil(double a)
{
    return std::ceil(a);
}
// Halves go up rather than away from zero, unlike std::round: 2.5 gives 3 and -2.5 gives -2.
double round(double a)
{
    return std::floor(a + 0.5);
}
double rand(double a)
{
    return DrawExpressionRandom() * a;
}
// Places a value on a logarithmic scale where 20 is 0 and 20000 is 1, held to that range: f01(200)
// is (5.298 - 2.996) / 6.908 = 0.333.
double f01(double a)
{
    return Clamp((GuardedLn(a) - Ln20) / Ln1000, 0.0, 1.0);
}
// Inverse of f01 with no limit on the result: 0.5 gives about 632, and 2 gives 20000000, which
// ffrom01limit would hold at 20000.
double ffrom01(double a)
{
    return std::exp(a * Ln1000 + Ln20);
}
double ffrom01limit(double a)
{
    return std::exp(Clamp(a * Ln1000 + Ln20, Ln20, Ln20000));
}
double f01range(double x, double lo, double hi)
{
    return Clamp((GuardedLn(x) - GuardedLn(lo)) / (GuardedLn(hi) - GuardedLn(lo)), 0.0, 1.0);
}
double ffrom01range(double x, double lo, double hi)
{
    return std::exp(GuardedLn(lo) + (GuardedLn(hi) - GuardedLn(lo)) * x);
}
double ffrom01rangelimit(double x, double lo, double hi)
{
    const double l = GuardedLn(lo), h = GuardedLn(hi);
    return std::exp(Clamp(l + (h - l) * x, l, h));
}
// The logarithm's floor of 1e-10 makes about -200 the lowest result, reached for 0 and negative
// values; todb(10) is 20 and fromdb(20) is 10.
double todb(double a)
{
    return GuardedLn(a) * 8.685889638065037;
}
double fromdb(double a)
{
    return std::exp(a * 0.11512925464970228);
}
// The comparisons share one absolute tolerance so that they agree with each other: for 1 and
// 1.00000000001, Equal, LessOrEqual and GreaterOrEqual give 1 while Less and Greater give 0.
double Equal(double a, double b)
{
    return std::fabs(a - b) < Tiny ? 1.0 : 0.0;
}
double NotEqual(double a, double b)
{
    return std::fabs(a - b) < Tiny ? 0.0 : 1.0;
}
double Less(double a, double b)
{
    return a < b - Tiny ? 1.0 : 0.0;
}
double LessOrEqual(double a, double b)
{
    return a <= b + Tiny ? 1.0 : 0.0;
}
double Greater(double a, double b)
{
    return b < a - Tiny ? 1.0 : 0.0;
}
double GreaterOrEqual(double a, double b)
{
    return b <= a + Tiny ? 1.0 : 0.0;
}
double And(double a, double b)
{
    return IsTrue(a) && IsTrue(b) ? 1.0 : 0.0;
}
double Or(double a, double b)
{
    return IsTrue(a) || IsTrue(b) ? 1.0 : 0.0;
}
double Xor(double a, double b)
{
    return IsTrue(a) != IsTrue(b) ? 1.0 : 0.0;
}
// MakeRow recognises the ":" row by the address of this function and builds a ConditionalNode,
// which makes the same choice itself.
double Choose(double a, double b, double c)
{
    return IsTrue(a) ? b : c;
}

}  // namespace
}  // namespace exprop

#define UNARY(fn) 1, 10, 1, #fn, &exprop::fn, nullptr, nullptr
#define BINARY(name, fn, precedence, function) 2, precedence, function, name, nullptr, &exprop::fn, nullptr
#define TERNARY(fn) 3, 10, 1, #fn, nullptr, nullptr, &exprop::fn

// Constant at compile time because MakeRow takes handlers from it as template arguments. A lookup
// by name stops at the first match, so the prefix "-" has to stand before the binary one. Prefix
// operators have precedence 0 and bind tighter than "^": "-2^2" is (-2)^2 = 4.
constexpr OperatorEntry OperatorTable[OperatorTableCount] = {
    {1, 0, 0, "-", &exprop::Negate, nullptr, nullptr},
    {1, 0, 0, "!", &exprop::Not, nullptr, nullptr},
    {BINARY("+", Add, 40, 0)},
    {BINARY("-", Subtract, 40, 0)},
    {BINARY("*", Multiply, 30, 0)},
    {BINARY("/", Divide, 30, 0)},
    {BINARY("^", Power, 20, 0)},
    {BINARY("%", Modulo, 20, 0)},
    {BINARY("max", max, 10, 1)},
    {BINARY("min", min, 10, 1)},
    {TERNARY(limit)},
    {TERNARY(to01)},
    {TERNARY(from01)},
    {TERNARY(tom11)},
    {TERNARY(fromm11)},
    {UNARY(sqrt)},
    {UNARY(sqr)},
    {UNARY(abs)},
    {UNARY(exp)},
    {UNARY(sin)},
    {UNARY(cos)},
    {UNARY(tan)},
    {UNARY(sinh)},
    {UNARY(cosh)},
    {UNARY(tanh)},
    {UNARY(inv)},
    {UNARY(asin)},
    {UNARY(acos)},
    {UNARY(atan)},
    {UNARY(ln)},
    {UNARY(log10)},
    {BINARY("log", log, 10, 1)},
    {UNARY(sgn)},
    {UNARY(floor)},
    {UNARY(ceil)},
    {UNARY(round)},
    {UNARY(rand)},
    {UNARY(f01)},
    {UNARY(ffrom01)},
    {UNARY(ffrom01limit)},
    {TERNARY(f01range)},
    {TERNARY(ffrom01range)},
    {TERNARY(ffrom01rangelimit)},
    {UNARY(todb)},
    {UNARY(fromdb)},
    {BINARY("==", Equal, 50, 0)},
    {BINARY("!=", NotEqual, 50, 0)},
    {BINARY("<", Less, 50, 0)},
    {BINARY("<=", LessOrEqual, 50, 0)},
    {BINARY(">", Greater, 50, 0)},
    {BINARY(">=", GreaterOrEqual, 50, 0)},
    {BINARY("&&", And, 60, 0)},
    {BINARY("||", Or, 60, 0)},
    {BINARY("^^", Xor, 60, 0)},
    {0, 100, 0, "?", nullptr, nullptr, nullptr},
    {3, 100, 0, ":", nullptr, nullptr, &exprop::Choose},
};

#undef UNARY
#undef BINARY
#undef TERNARY

namespace {

// A child's value: constants and variables without a virtual call.
inline double Operand(const ExpressionNode& node, const ExpressionVariables& variables)
{
    switch (node.GetLeaf()) {
    case ExpressionNode::Leaf::Constant: return node.GetConstant();
    case ExpressionNode::Leaf::Variable: return variables.Read(node.GetVariableIndex());
    case ExpressionNode::Leaf::None: break;
    }
    return node.Evaluate(variables);
}

// The handlers are template arguments, so each row's node calls its handler directly. Children
// are evaluated last first, as "rand" makes visible.
template <OperatorEntry::Handler1 H>
class UnaryNode final : public ExpressionNode {
public:
    explicit UnaryNode(std::unique_ptr<ExpressionNode> a, bool drawsRandom) : a(std::move(a))
    {
        // this->a is the member; plain a would be the parameter, which the move has already
        // emptied. A "rand" node is impure even over a constant argument, since each evaluation
        // draws anew.
        SetPure(!drawsRandom && this->a->IsPure());
    }
    double Evaluate(const ExpressionVariables& variables) const override { return H(Operand(*a, variables)); }

private:
    std::unique_ptr<ExpressionNode> a;
};

template <OperatorEntry::Handler2 H>
class BinaryNode final : public ExpressionNode {
public:
    BinaryNode(std::unique_ptr<ExpressionNode> a, std::unique_ptr<ExpressionNode> b) : a(std::move(a)), b(std::move(b))
    {
        SetPure(this->a->IsPure() && this->b->IsPure());
    }
    double Evaluate(const ExpressionVariables& variables) const override
    {
        // Kept in a local because C++ leaves the order of a call's arguments open: evaluating both
        // inside the call would let the compiler decide which operand of "rand(1)-rand(1)" gets
        // the first draw.
        const double vb = Operand(*b, variables);
        return H(Operand(*a, variables), vb);
    }

private:
    std::unique_ptr<ExpressionNode> a, b;
};

template <OperatorEntry::Handler3 H>
class TernaryNode final : public ExpressionNode {
public:
    TernaryNode(std::unique_ptr<ExpressionNode> a, std::unique_ptr<ExpressionNode> b, std::unique_ptr<ExpressionNode> c)
        : a(std::move(a)), b(std::move(b)), c(std::move(c))
    {
        SetPure(this->a->IsPure() && this->b->IsPure() && this->c->IsPure());
    }
    double Evaluate(const ExpressionVariables& variables) const override
    {
        const double vc = Operand(*c, variables);
        const double vb = Operand(*b, variables);
        return H(Operand(*a, variables), vb, vc);
    }

private:
    std::unique_ptr<ExpressionNode> a, b, c;
};

// The conditional: every operand is evaluated, last first, unless both branches are pure; then
// only the branch taken is, which nobody can tell apart.
class ConditionalNode final : public ExpressionNode {
public:
    ConditionalNode(std::unique_ptr<ExpressionNode> a, std::unique_ptr<ExpressionNode> b,
                    std::unique_ptr<ExpressionNode> c)
        : a(std::move(a)), b(std::move(b)), c(std::move(c)), branchesPure(this->b->IsPure() && this->c->IsPure())
    {
        SetPure(branchesPure && this->a->IsPure());
    }
    double Evaluate(const ExpressionVariables& variables) const override
    {
        // The condition may itself be impure here, as it is evaluated once on either path. With an
        // impure branch both are evaluated, so the number of random draws does not depend on the
        // condition's value.
        if (branchesPure)
            return exprop::IsTrue(Operand(*a, variables)) ? Operand(*b, variables) : Operand(*c, variables);
        const double vc = Operand(*c, variables);
        const double vb = Operand(*b, variables);
        return exprop::IsTrue(Operand(*a, variables)) ? vb : vc;
    }

private:
    std::unique_ptr<ExpressionNode> a, b, c;
    // Declared after b and c because members are initialised in declaration order and its
    // initialiser reads both.
    bool branchesPure;
};

using NodeFactory = std::unique_ptr<ExpressionNode> (*)(std::unique_ptr<ExpressionNode>* children);

// The test for ":" comes before the one for arity 3, which that row would match as well. The "?"
// row has arity 0 and gives null.
template <int32_t Row>
std::unique_ptr<ExpressionNode> MakeRow(std::unique_ptr<ExpressionNode>* children)
{
    constexpr const OperatorEntry& entry = OperatorTable[Row];
    if constexpr (entry.ternary == &exprop::Choose)
        return std::make_unique<ConditionalNode>(std::move(children[0]), std::move(children[1]),
                                                 std::move(children[2]));
    else if constexpr (entry.arity == 1)
        return std::make_unique<UnaryNode<entry.unary>>(std::move(children[0]), entry.unary == &exprop::rand);
    else if constexpr (entry.arity == 2)
        return std::make_unique<BinaryNode<entry.binary>>(std::move(children[0]), std::move(children[1]));
    else if constexpr (entry.arity == 3)
        return std::make_unique<TernaryNode<entry.ternary>>(std::move(children[0]), std::move(children[1]),
                                                            std::move(children[2]));
    else
        return nullptr;
}

template <int32_t... Rows>
constexpr auto MakeFactories(std::integer_sequence<int32_t, Rows...>)
{
    return std::array<NodeFactory, sizeof...(Rows)>{&MakeRow<Rows>...};
}

constexpr auto NodeFactories = MakeFactories(std::make_integer_sequence<int32_t, OperatorTableCount>());

}  // namespace

// The row is not range-checked, so it must be 0 to 55. The children it takes must not be null, as
// the node constructors ask them for their purity; they are moved out of the caller's array.
std::unique_ptr<ExpressionNode> MakeOperatorNode(int32_t row, std::unique_ptr<ExpressionNode> children[3])
{
    return NodeFactories[static_cast<size_t>(row)](children);
}
