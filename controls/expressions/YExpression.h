#pragma once
// Numeric formulas typed by the user ("20*log10(x)+3", "x<0.5?sin(x*pi):0"): parsed once into a
// tree of nodes, then evaluated as often as the caller likes against a table of variables whose
// values the caller changes between evaluations.
//
//     ExpressionVariables variables;
//     double* x = variables.Add(YString("x"), 0.0);
//     std::unique_ptr<ExpressionNode> tree = YExpression::FromText(YString("20*log10(x)+3"), variables);
//     for (...) { *x = point; y = tree->Evaluate(variables); }
//
// The vocabulary (operators, functions, precedences) is the OperatorTable (OperatorTable.h).
// Blanks and control characters are removed before parsing; names of constants, functions and
// variables ignore case; a name that is none of these reads as 0.
//
// Errors: FromText throws YException (code 0) for every syntax error, quoting the cleaned text,
// and for a text nested beyond what evaluation may recurse through (more than 256 parentheses
// or function arguments inside each other, or a tree deeper than 1,000 levels). Nothing built
// survives a throw. Evaluation never fails: results outside the real numbers come out as
// infinities or NaN where the functions produce them. There is no short-circuit: "&&", "||"
// and the conditional evaluate every operand.
//
// Threads: a tree and its table are used by one thread at a time; "rand" advances the shared
// FrameworkRandom state.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/YString.h"

// The variables of a formula. The address Add returns stays valid for the life of the table
// (until Reserve(0)): the first 16 values live inside the table, later ones in heap blocks that
// are never moved.
class ExpressionVariables {
public:
    static constexpr int32_t InlineCount = 16;

    ExpressionVariables() = default;
    ~ExpressionVariables();
    ExpressionVariables(const ExpressionVariables&) = delete;
    ExpressionVariables& operator=(const ExpressionVariables&) = delete;

    // Appends a variable and gives the address through which its value is written. Equal names
    // are accepted; the first of them is the one a formula finds.
    double* Add(const YString& name, double initialValue);
    // Makes room for count variables; 0 removes every variable and releases the storage.
    void Reserve(int32_t count);

    int32_t GetCount() const noexcept { return static_cast<int32_t>(names.size()); }
    const YString& GetName(int32_t index) const { return names[static_cast<size_t>(index)]; }
    // The index of the first variable of that name (no case), or -1.
    int32_t Find(const YString& name) const noexcept;
    double Read(int32_t index) const noexcept { return *addresses[static_cast<size_t>(index)]; }

private:
    struct Entry {
        double value = 0.0;
        double* address = nullptr;
        uint8_t flags = 0;
    };
    struct BlockDeleter {
        void operator()(Entry* block) const noexcept;
    };
    Entry* NewEntry();

    alignas(32) Entry inlineEntries[InlineCount];
    std::vector<std::unique_ptr<Entry, BlockDeleter>> blocks;  // sizes 16, 32, 64, ...
    int32_t capacity = InlineCount;
    std::vector<double*> addresses;
    std::vector<YString> names;
};

// One node of a parsed formula. A node owns its children.
class ExpressionNode {
public:
    virtual ~ExpressionNode() = default;
    ExpressionNode(const ExpressionNode&) = delete;
    ExpressionNode& operator=(const ExpressionNode&) = delete;

    virtual double Evaluate(const ExpressionVariables& variables) const = 0;

    // Constants and variables are read by their parents without a virtual call.
    enum class Leaf : uint8_t { None, Constant, Variable };
    Leaf GetLeaf() const noexcept { return leaf; }
    double GetConstant() const noexcept { return constant; }
    int32_t GetVariableIndex() const noexcept { return variableIndex; }
    // Whether evaluating the subtree has no effect besides its value (no "rand" in it), so that a
    // conditional may leave out the branch it does not take without anyone seeing the difference.
    bool IsPure() const noexcept { return pure; }

protected:
    ExpressionNode() = default;
    ExpressionNode(Leaf leaf, double constant, int32_t variableIndex) noexcept
        : leaf(leaf), variableIndex(variableIndex), constant(constant)
    {
    }

    void SetPure(bool value) noexcept { pure = value; }

private:
    Leaf leaf = Leaf::None;
    bool pure = true;
    int32_t variableIndex = -1;
    double constant = 0.0;
};

namespace YExpression {

// Parentheses and function arguments nested deeper than this are refused.
constexpr int32_t MaximumNesting = 256;
// Trees deeper than this are refused.
constexpr int32_t MaximumDepth = 1000;

// The tree of the text, owned by the caller; it refers to variables by index and must not outlive
// the table. Throws YException as the header says.
std::unique_ptr<ExpressionNode> FromText(const YString& text, const ExpressionVariables& variables);

}  // namespace YExpression
