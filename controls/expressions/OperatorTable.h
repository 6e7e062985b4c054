#pragma once
// The fixed vocabulary of the formula parser (YExpression.h): 56 rows of operators and functions,
// each with its arity, precedence (lower binds tighter; equal levels group from left to right)
// and handler. Handlers are plain functions of doubles that guard their domains instead of
// failing: a divisor near 0 becomes ±1e-10, logarithms take at least 1e-10, the square root at
// least 0. A value counts as true when its magnitude is at least 1e-10; logical results are 1 and 0.
//
// Row order is part of the parser's rules: the first two rows (unary "-" and "!") count only
// where an operand is expected, rows FirstFunctionRow to LastFunctionRow take parenthesised
// arguments, "?" (arity 0) only closes a condition and ":" builds the conditional.

#include <cstdint>

struct OperatorEntry {
    using Handler1 = double (*)(double a);
    using Handler2 = double (*)(double a, double b);
    using Handler3 = double (*)(double a, double b, double c);

    int32_t arity;
    int32_t precedence;
    int64_t function;  // 1 for the rows called with parenthesised arguments
    const char* name;  // compared without regard to case
    Handler1 unary;    // only the handler of the row's arity is set
    Handler2 binary;
    Handler3 ternary;
};

constexpr int32_t OperatorTableCount = 56;
constexpr int32_t FirstFunctionRow = 8;
constexpr int32_t LastFunctionRow = 44;
extern const OperatorEntry OperatorTable[OperatorTableCount];

// The uniform value behind "rand": the next state of the shared FrameworkRandom generator, its
// upper 32 bits scaled into [0, 1).
double DrawExpressionRandom() noexcept;
