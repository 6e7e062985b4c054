// Fuzzes the formula parser and evaluator: the bytes are a formula over the variables x and y.
//
// Checks (abort on a mismatch): the same text with a blank after every character parses to the
// same outcome, since blanks are removed before parsing: the same message (it quotes the cleaned
// text), or values equal bit for bit (NaN equal to NaN) at three points, with the shared random
// generator started from the same state for both. No sanitizer report on any text: nesting
// beyond the limits is refused before it can exhaust the stack.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/expressions/YExpression.h"
#include "core/YException.h"
#include "text/FrameworkRandom.h"

namespace {

struct Outcome {
    std::string message;
    std::vector<double> values;
};

Outcome Run(const YString& text)
{
    static const double points[3][2] = {{0.25, -1.5}, {3.0, 0.0}, {-7.5, 1e6}};
    Outcome outcome;
    ExpressionVariables variables;
    double* x = variables.Add(YString("x"), 0.0);
    double* y = variables.Add(YString("y"), 0.0);
    try {
        std::unique_ptr<ExpressionNode> tree = YExpression::FromText(text, variables);
        FrameworkRandom::SetState(0x5DEECE66DULL);
        for (const auto& p : points) {
            *x = p[0];
            *y = p[1];
            outcome.values.push_back(tree->Evaluate(variables));
        }
    } catch (const YException& e) {
        outcome.message = e.message.ToUTF8StdString();
    }
    return outcome;
}

bool SameValue(double a, double b)
{
    if (std::isnan(a) && std::isnan(b))
        return true;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string spaced;
    for (char c : bytes) {
        spaced += c;
        spaced += ' ';
    }
    const Outcome plain = Run(YString::FromLatin1(bytes.c_str(), int32_t(bytes.size())));
    const Outcome blanks = Run(YString::FromLatin1(spaced.c_str(), int32_t(spaced.size())));
    bool same = plain.message == blanks.message && plain.values.size() == blanks.values.size();
    for (size_t i = 0; same && i < plain.values.size(); ++i)
        same = SameValue(plain.values[i], blanks.values[i]);
    if (!same) {
        std::fprintf(stderr, "mismatch: '%s' gave '%s', with blanks '%s'\n", bytes.c_str(), plain.message.c_str(),
                     blanks.message.c_str());
        std::abort();
    }
    return 0;
}
