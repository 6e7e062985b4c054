/*
 * Runs formula texts through FromText and evaluates the resulting trees against the same table of
 * variables they were parsed with. One table of cases pins values and error messages; the other
 * tests pin the nesting limits, the number and order of random draws, and how variables are found
 * and stored. The variables have to be added before parsing, because names are turned into indexes
 * there. The random test sets the shared generator state before each measurement, since evaluating
 * "rand" moves it on.
 */
#include "controls/expressions/YExpression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/YException.h"
#include "text/FrameworkRandom.h"

namespace {

// The value of a text, or the message it throws (empty when it parses).
struct Outcome {
    // Stays 0 when parsing throws, so 0 means a result only while the message is empty.
    double value = 0.0;
    std::string message;
};

// Builds a fresh tree, evaluates it once and releases it on return. Only YException becomes a
// message; another exception type would leave this function and fail the test.
Outcome Evaluate(const char* text, ExpressionVariables& variables)
{
    Outcome outcome;
    try {
        std::unique_ptr<ExpressionNode> tree = YExpression::FromText(YString::FromLatin1(text), variables);
        outcome.value = tree->Evaluate(variables);
    } catch (const YException& e) {
        outcome.message = e.message.ToUTF8StdString();
    }
    return outcome;
}

std::string Repeat(const char* piece, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += piece;
    return s;
}

}  // namespace

// The first rows fix the grouping. Operators of one level group from the left: "2^3^2" is (2^3)^2
// = 64, not 2^9 = 512. A prefix minus binds tighter than a power, so "-2^2" is (-2)^2 = 4. "%"
// binds tighter than "*": "2*7%4" is 2*(7%4) = 2*3 = 6, while grouping from the left would give
// 14%4 = 2.
TEST(ExpressionTest, ValuesAndMessages)
{
    ExpressionVariables variables;
    *variables.Add(YString("x"), 0.0) = 0.25;
    const double nan = std::nan("");
    // Several expected values depend on guards near zero. "1/0" gives 1e10 because the divisor
    // counts as 1e-10, and a divisor of -1e-11 counts as -1e-10, keeping its sign. "ln(0)" is the
    // logarithm of 1e-10, and the negative modulus in "7%-3" is likewise replaced by 1e-10. Halves
    // round upwards, so -2.5 becomes -2 and 2.5 becomes 3. Equality has a tolerance: 0.1+0.2
    // differs from 0.3 in its last bits as a double, yet "==" yields 1.
    const struct {
        // Cleaning comes before names are read: "sqrt 4" becomes the unknown name "sqrt4" and
        // yields 0, whereas "sqrt+4" names a function without its parenthesis and is refused. An
        // exponent needs a sign, so "1e+5" parses and "1e5" does not. A missing closing
        // parenthesis at the end is tolerated, a surplus one is an error.
        const char* text;
        double value;  // NaN: expect NaN
        const char* message;
    } cases[] = {
        {"2^3^2", 64, ""},
        {"2-3-4", -5, ""},
        {"-2^2", 4, ""},
        {"2*7%4", 6, ""},
        {"2--3", 5, ""},
        {"--3", 3, ""},
        {"-sqrt(4)", -2, ""},
        // A prefix operator or a function after an operator leaves the operands before it alone.
        {"2+-sqrt(4)", 0, ""},
        {"2*-sqrt(4)+1", -3, ""},
        {"10-!sgn(0)", 9, ""},
        {"1?-sqrt(4):3", -2, ""},
        {"0?-sqrt(4):-sqrt(9)", -3, ""},
        {"x<0.5?-exp(1000):exp(1000)", -HUGE_VAL, ""},
        {"x<0.5?!sgn(x):3", 0, ""},
        {"2+--3", 5, ""},
        {"3-max(1,2)", 1, ""},
        {"1 + 2", 3, ""},
        {"1\t+\n2", 3, ""},
        {"1e5", 0, "Invalid floating point number."},
        {"1e+5", 100000, ""},
        {"1E-2", 0.01, ""},
        {"1.25", 1.25, ""},
        {"1.2.3", 0, "Invalid floating point number."},
        {"1..2", 0, "Invalid floating point number."},
        {"PI", 3.141592653589793, ""},
        {"Pi", 3.141592653589793, ""},
        {"e+ln2+SQRT2", 2.718281828459045 + 0.6931471805599453 + 1.4142135623730951, ""},
        {"MAX(1,2)", 2, ""},
        {"X*4", 1, ""},
        {"y", 0, ""},
        {"max(1,2", 2, ""},
        {"(1+2", 3, ""},
        {"1)+2", 0, "Expression '1)+2' terminated before ending."},
        {"sqrt+4", 0, "Invalid function in 'sqrt+4'."},
        {"sqrt 4", 0, ""},
        {"1?2:3", 2, ""},
        {"0?2:3", 3, ""},
        {"1?0:1?5:7", 7, ""},  // (1?0:1)?5:7, not 1?0:(1?5:7)
        {"1/0", 1e10, ""},
        {"1/-0.00000000001", -1e10, ""},
        {"(-8)^(1/3)", 0, ""},
        {"(-2)^3", -8, ""},
        {"7%-3", std::fmod(7.0, 1e-10), ""},
        {"round(-2.5)", -2, ""},
        {"round(2.5)", 3, ""},
        {"sqrt(-4)", 0, ""},
        {"ln(0)", std::log(1e-10), ""},
        {"log(8,2)", 3, ""},
        {"sgn(0)", 0, ""},
        {"sgn(-3)", -1, ""},
        {"limit(5,0,1)", 1, ""},
        {"limit(0.5,1,0)", 1, ""},
        {"to01(5,5,5)", nan, ""},
        {"f01(20)", 0, ""},
        {"f01(20000)", 1, ""},
        {"todb(1)", 0, ""},
        {"0.1+0.2==0.3", 1, ""},
        {"1<1", 0, ""},
        {"1<=1", 1, ""},
        {"2!=2", 0, ""},
        {"!0", 1, ""},
        {"1&&0||1", 1, ""},
        {"1^^1", 0, ""},
        {"", 0, "Expression '' is empty."},
        {"()", 0, "Expression '()' is empty."},
        {"max(1,)", 0, "Expression 'max(1,)' is empty."},
        {"2(3)", 0, "Expression '2(3)' could not be completely parsed."},
        {"2x", 0, "Expression '2x' could not be completely parsed."},
        {"1+", 0, "Not enough arguments for '+' in '1+'."},
        {"*2", 0, "Not enough arguments for '*' in '*2'."},
        {"limit(1,2)", 0, "Expression 'limit(1,2)' is empty."},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Evaluate(c.text, variables);
        EXPECT_EQ(outcome.message, c.message) << c.text;
        // Rows that expect an error carry a placeholder value of 0, which is not compared.
        if (*c.message != 0)
            continue;
        // NaN equals nothing, itself included, and the difference of two equal infinities is NaN,
        // so both need their own check. Finite values get a tolerance of 1e-9 that grows with the
        // expected size above 1: for 1e10 it is 10.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(outcome.value)) << c.text;
        else if (std::isinf(c.value))
            EXPECT_EQ(outcome.value, c.value) << c.text;
        else
            EXPECT_NEAR(outcome.value, c.value, 1e-9 * std::max(1.0, std::fabs(c.value))) << c.text;
    }
    // Halfway on the 0 to 1 scale is the geometric mean of its ends 20 and 20000: the square root
    // of 400000, about 632.4555.
    EXPECT_NEAR(Evaluate("ffrom01(0.5)", variables).value, 632.4555320336759, 1e-9);
    // 20 decibels are 10^(20/20), a factor of 10.
    EXPECT_NEAR(Evaluate("fromdb(20)", variables).value, 10.0, 1e-12);
}

// Deep texts are refused before they can exhaust the stack while parsing, evaluating or deleting.
TEST(ExpressionTest, NestingIsBounded)
{
    ExpressionVariables variables;
    const char* tooDeep = "Expression '{0}' is too deeply nested.";
    // The refused texts reach two different limits. 300 open parentheses or "sqrt(" calls pass the
    // nesting limit of 256, while 2000 additions or 1500 minus signs nest no parentheses but make
    // a tree deeper than 1000. The accepted rows stay below both: 899 additions to 1 give 900, and
    // 900 minus signs, an even number, give 1 again.
    const struct {
        std::string text;
        bool refused;
        double value;
    } cases[] = {
        {Repeat("(", 300) + "1", true, 0},
        {"1" + Repeat("+1", 2000), true, 0},
        {Repeat("-", 1500) + "1", true, 0},
        {Repeat("sqrt(", 300) + "4", true, 0},
        {Repeat("(", 200) + "1" + Repeat(")", 200), false, 1},
        {"1" + Repeat("+1", 899), false, 900},
        {Repeat("-", 900) + "1", false, 1},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Evaluate(c.text.c_str(), variables);
        if (c.refused) {
            std::string want = tooDeep;
            // The message quotes the entire refused text, however long, so the placeholder's three
            // characters are swapped for all of it.
            want.replace(want.find("{0}"), 3, c.text);
            EXPECT_EQ(outcome.message, want) << c.text.substr(0, 20);
        } else {
            EXPECT_EQ(outcome.message, "") << c.text.substr(0, 20);
            EXPECT_EQ(outcome.value, c.value) << c.text.substr(0, 20);
        }
    }
}

// "rand" draws from the shared generator on every evaluation, also where "&&" could have
// stopped early.
TEST(ExpressionTest, RandomDrawsAdvanceTheSharedState)
{
    ExpressionVariables variables;
    const uint64_t seed = 0x123456789ABCull;
    FrameworkRandom::SetState(seed);
    const uint64_t next = FrameworkRandom::Step(seed);
    // The expected draw is computed from the state after one step: bits 16 to 47 as an unsigned
    // number, then scaled. "rand(2)" multiplies that by 2, and the comparison is exact.
    const double u = double(uint32_t(next >> 16)) * 2.3283064370807974e-10;
    EXPECT_EQ(Evaluate("rand(2)", variables).value, u * 2);
    EXPECT_EQ(FrameworkRandom::GetState(), next);

    FrameworkRandom::SetState(seed);
    // The value would be 0 with or without a draw; only the state check that follows shows that
    // the right operand was evaluated.
    EXPECT_EQ(Evaluate("0&&rand(1)", variables).value, 0);
    EXPECT_EQ(FrameworkRandom::GetState(), next);

    // The branch not taken draws too, and so does a condition.
    for (const char* text : {"1?2:rand(1)", "0?rand(1):2", "rand(1)<2?5:6", "1?2:3?4:rand(1)"}) {
        // Starting from the same seed, each text has to advance the state by exactly one step. The
        // last one groups as (1?2:3)?4:rand(1), so its single draw sits in the outer branch that
        // is not taken.
        FrameworkRandom::SetState(seed);
        Evaluate(text, variables);
        EXPECT_EQ(FrameworkRandom::GetState(), next) << text;
    }
    // The last operand first: the branch not taken draws first, then the two terms.
    const auto draw = [](uint64_t state) { return double(uint32_t(state >> 16)) * 2.3283064370807974e-10; };
    const uint64_t second = FrameworkRandom::Step(next), third = FrameworkRandom::Step(second);
    FrameworkRandom::SetState(seed);
    // Three draws happen, and the first goes to the branch not taken. The sum therefore holds the
    // second and third; had the taken branch been evaluated first, it would hold the first two.
    EXPECT_EQ(Evaluate("1?rand(1)+rand(1):rand(1)", variables).value, draw(third) + draw(second));
    EXPECT_EQ(FrameworkRandom::GetState(), FrameworkRandom::Step(FrameworkRandom::Step(next)));
}

TEST(ExpressionTest, VariablesAreReadAtEvaluation)
{
    ExpressionVariables variables;
    double* x = variables.Add(YString("x"), 1.0);
    // Differs from "x" only in case, so for a lookup it is a second variable of the same name.
    double* shadow = variables.Add(YString("X"), 100.0);
    std::unique_ptr<ExpressionNode> tree = YExpression::FromText(YString("20*log10(x)+3"), variables);
    // log10(1) is 0, which leaves 3; with x at 10 the same tree gives 20*1+3 = 23 without being
    // parsed again.
    EXPECT_DOUBLE_EQ(tree->Evaluate(variables), 3.0);
    *x = 10.0;
    EXPECT_DOUBLE_EQ(tree->Evaluate(variables), 23.0);
    *shadow = 1000.0;  // the first of equal names wins
    EXPECT_DOUBLE_EQ(tree->Evaluate(variables), 23.0);
}

TEST(ExpressionTest, ManyVariablesKeepTheirAddresses)
{
    ExpressionVariables variables;
    std::vector<double*> addresses;
    // 40 variables exceed the 16 inline places: v0 to v15 lie in the table, v16 to v31 in the
    // first heap block and the rest in the second. Addresses collected early are used again after
    // all this growth.
    for (int i = 0; i < 40; ++i)
        addresses.push_back(variables.Add(YString::FromLatin1(("v" + std::to_string(i)).c_str()), double(i)));
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(*addresses[size_t(i)], double(i));
        *addresses[size_t(i)] = i * 2.0;
    }
    // Picks both ends of the inline storage, the first heap entry and the last variable. The
    // doubled values sum to 2*70 = 140, exact in a double.
    std::unique_ptr<ExpressionNode> tree = YExpression::FromText(YString("v0+v15+v16+v39"), variables);
    EXPECT_EQ(tree->Evaluate(variables), 2.0 * (0 + 15 + 16 + 39));
    EXPECT_EQ(variables.Find(YString("V39")), 39);
    // Invalidates the collected addresses and the indexes inside the tree, so neither may be used
    // from here on. The text below is parsed anew, and "v1", which held 2, is now an unknown name
    // that reads as 0.
    variables.Reserve(0);
    EXPECT_EQ(variables.GetCount(), 0);
    EXPECT_EQ(Evaluate("v1", variables).value, 0);
}
