/*
 * Keeps the variables a formula can read and parses formula text into a tree of nodes. Variable
 * storage grows by adding blocks, so the address handed out for one stays put while others are
 * added. FromText strips the blanks and runs the parser, which keeps a stack of finished operands
 * and one of waiting operators and calls itself for parentheses and function arguments. Names
 * become indexes during parsing, so variables have to be added before the text is parsed.
 */
#include "controls/expressions/YExpression.h"

#include <new>
#include <utility>

#include "controls/expressions/ExpressionNodes.h"
#include "controls/expressions/OperatorTable.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "text/NumberText.h"

// --- variables --------------------------------------------------------------------------------

ExpressionVariables::~ExpressionVariables() = default;

void ExpressionVariables::BlockDeleter::operator()(Entry* block) const noexcept
{
    ::operator delete[](block, std::align_val_t(32));
}

ExpressionVariables::Entry* ExpressionVariables::NewEntry()
{
    const int32_t index = GetCount();
    if (index < InlineCount)
        return &inlineEntries[index];
    if (index >= capacity)
        Reserve(capacity * 2);
    // Block k (from 0) holds InlineCount << k entries and starts at InlineCount << k.
    int32_t start = InlineCount;
    // With n inline entries, index 3n misses block 0 (n to 2n - 1) and lands in block 1, which
    // starts at 2n, at offset n.
    for (auto& block : blocks) {
        if (index < start * 2)
            return block.get() + (index - start);
        start *= 2;
    }
    return nullptr;  // unreachable: Reserve made room
}

// A count of 0 or less drops all variables and blocks, so addresses given out from a block are no
// longer valid. Otherwise each new block is as large as everything before it, which doubles the
// capacity and gives the layout NewEntry computes with.
void ExpressionVariables::Reserve(int32_t count)
{
    if (count <= 0) {
        addresses.clear();
        names.clear();
        blocks.clear();
        capacity = InlineCount;
        return;
    }
    while (capacity < count) {
        void* memory = ::operator new[](sizeof(Entry) * static_cast<size_t>(capacity), std::align_val_t(32));
        Entry* block = static_cast<Entry*>(memory);
        for (int32_t i = 0; i < capacity; ++i)
            new (block + i) Entry();
        blocks.emplace_back(block);
        capacity *= 2;
    }
}

double* ExpressionVariables::Add(const YString& name, double initialValue)
{
    Entry* entry = NewEntry();
    entry->value = initialValue;
    entry->address = &entry->value;
    entry->flags = 0;
    addresses.push_back(entry->address);
    names.push_back(name);
    return entry->address;
}

int32_t ExpressionVariables::Find(const YString& name) const noexcept
{
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].EqualsNoCase(name))
            return static_cast<int32_t>(i);
    }
    return -1;
}

// --- parser -----------------------------------------------------------------------------------

namespace {

// The rows before this one are the prefix operators "-" and "!".
constexpr int32_t FirstBinaryRow = 2;

struct Operand {
    std::unique_ptr<ExpressionNode> node;
    int32_t depth = 1;
};

struct NamedConstant {
    const char* name;
    double value;
};
// Tried before functions and variables and without regard to case, so a variable named "e" or "PI"
// cannot be reached from a formula.
constexpr NamedConstant NamedConstants[] = {
    {"pi", 3.141592653589793},
    {"e", 2.718281828459045},
    {"ln2", 0.6931471805599453},
    {"sqrt2", 1.4142135623730951},
};

bool IsDigit(char16_t c)
{
    return c >= '0' && c <= '9';
}
bool IsLetter(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

class Parser {
public:
    Parser(const YString& text, const ExpressionVariables& variables) : text(text), variables(variables) {}

    // One (sub)expression from the position: it ends at the end of the text, or after a ")" or
    // "," (skipped).
    Operand Parse(int32_t& position, int32_t nesting);

private:
    void Reduce(std::vector<Operand>& operands, std::vector<int32_t>& operators, bool beforeNewOperator,
                int32_t precedence);
    Operand ReadNumber(int32_t& position);
    YString ReadToken(int32_t& position);
    int32_t FindRow(const YString& token, bool operandExpected) const;
    [[noreturn]] void Fail(const char* format) const { ThrowFormatted(0, YString::FromLiteral(format), text); }

    const YString& text;
    const ExpressionVariables& variables;
};

Operand Parser::Parse(int32_t& position, int32_t nesting)
{
    // Bounds the recursion of this method, which goes one level deeper for each open parenthesis
    // or function argument. Reduce bounds the height of the tree separately, as a long chain like
    // "1+1+1" grows it without nesting.
    if (nesting > YExpression::MaximumNesting)
        Fail("Expression '{0}' is too deeply nested.");
    std::vector<Operand> operands;
    std::vector<int32_t> operators;
    bool afterOperator = false;
    const int32_t length = text.Length();
    while (position < length) {
        const char16_t c = text[position];
        if (c == '(') {
            ++position;
            operands.push_back(Parse(position, nesting + 1));
            afterOperator = false;
            continue;
        }
        if (c == ')' || c == ',') {
            ++position;
            break;
        }
        // A minus belongs to the number just after an operator: "2*-3" reads -3, while in "2-3" it
        // stays the binary operator. A leading minus goes through the prefix row instead.
        if (IsDigit(c) || (c == '-' && afterOperator && IsDigit(text[position + 1]))) {
            operands.push_back(ReadNumber(position));
            afterOperator = false;
            continue;
        }
        const bool identifier = IsLetter(c);
        const YString token = ReadToken(position);
        if (identifier) {
            bool constant = false;
            for (const NamedConstant& named : NamedConstants) {
                if (token.EqualsNoCase(YString::FromLiteral(named.name))) {
                    operands.push_back({std::make_unique<ConstantNode>(named.value), 1});
                    constant = true;
                    break;
                }
            }
            if (constant) {
                afterOperator = false;
                continue;
            }
        }
        const bool operandExpected = operands.empty() || afterOperator;
        const int32_t row = FindRow(token, operandExpected);
        // Names that match no row are taken for variables, and unknown ones stand for 0 instead of
        // failing.
        if (row < 0) {
            const int32_t index = variables.Find(token);
            if (index >= 0)
                operands.push_back({std::make_unique<VariableNode>(index), 1});
            else
                operands.push_back({std::make_unique<ConstantNode>(0.0), 1});
            afterOperator = false;
            continue;
        }
        const OperatorEntry& entry = OperatorTable[row];
        // A prefix operator or a function where an operand is due takes nothing from its left:
        // reducing here would hand the operator waiting for it the operand before that one, so
        // that "2+-sin(1)" gave -2 + sin(1) and "c?-f(x):y" negated the condition.
        const bool takesNoLeftOperand = row < FirstBinaryRow || entry.function != 0;
        if (!(operandExpected && takesNoLeftOperand))
            Reduce(operands, operators, true, entry.precedence);
        // "?" has no operands and is not pushed: its Reduce has already made the condition a
        // single operand. In "c?a:b" that operand and a wait until ":" is pushed, and the final
        // Reduce joins all three.
        if (entry.arity > 0)
            operators.push_back(row);
        if (entry.function == 0) {
            afterOperator = true;
            continue;
        }
        if (text[position] != '(')
            Fail("Invalid function in '{0}'.");
        ++position;
        // Each call consumes the "," or ")" that ends its argument. The arguments then wait on the
        // operand stack for a later Reduce, which the function's precedence of 10 lets any binary
        // operator trigger.
        for (int32_t i = 0; i < entry.arity; ++i)
            operands.push_back(Parse(position, nesting + 1));
        afterOperator = false;
    }
    // 65535 is above every precedence in the table, so all waiting operators are applied. More
    // than one operand left, as from "(1)(2)", means an operator was missing.
    Reduce(operands, operators, false, 65535);
    if (operands.empty())
        Fail("Expression '{0}' is empty.");
    if (operands.size() > 1)
        Fail("Expression '{0}' could not be completely parsed.");
    return std::move(operands.front());
}

// Applies waiting operators that bind at least as tightly as the new one. In "1+2*3" the "*" (30)
// leaves "+" (40) waiting, so the product is built first; in "8-3-2" the second "-" meets an equal
// level and 8-3 is built first, giving 3.
void Parser::Reduce(std::vector<Operand>& operands, std::vector<int32_t>& operators, bool beforeNewOperator,
                    int32_t precedence)
{
    while (!operators.empty()) {
        const int32_t row = operators.back();
        const OperatorEntry& entry = OperatorTable[row];
        if (entry.precedence > precedence)
            return;
        const size_t n = static_cast<size_t>(entry.arity);
        if (operands.size() < n) {
            // A prefix operator may still be waiting for its operand when another operator
            // arrives; at the end of the expression the lack is an error.
            if (beforeNewOperator && n < 2)
                return;
            ThrowFormatted(0, YString("Not enough arguments for '{0}' in '{1}'."), YString::FromLiteral(entry.name),
                           text);
        }
        std::unique_ptr<ExpressionNode> children[3];
        int32_t depth = 0;
        const size_t first = operands.size() - n;
        for (size_t i = 0; i < n; ++i) {
            children[i] = std::move(operands[first + i].node);
            depth = std::max(depth, operands[first + i].depth);
        }
        operands.resize(first);
        operators.pop_back();
        if (depth + 1 > YExpression::MaximumDepth)
            Fail("Expression '{0}' is too deeply nested.");
        operands.push_back({MakeOperatorNode(row, children), depth + 1});
    }
}

Operand Parser::ReadNumber(int32_t& position)
{
    const int32_t start = position;
    if (text[position] == '-')
        ++position;
    int32_t points = 0;
    while (IsDigit(text[position]) || text[position] == '.') {
        points += text[position] == '.' ? 1 : 0;
        ++position;
    }
    // A second decimal point would otherwise be dropped silently with the digits after it.
    if (points > 1)
        Fail("Invalid floating point number.");
    // An exponent needs an explicit sign: "1e+3" is read, "1e3" fails.
    if (text[position] == 'e' || text[position] == 'E') {
        ++position;
        if (text[position] != '+' && text[position] != '-')
            Fail("Invalid floating point number.");
        ++position;
        while (IsDigit(text[position]))
            ++position;
    }
    const double value = ParseDouble(text.Mid(start, position - start));
    return {std::make_unique<ConstantNode>(value), 1};
}

YString Parser::ReadToken(int32_t& position)
{
    const int32_t start = position;
    if (IsLetter(text[position])) {
        while (IsLetter(text[position]) || IsDigit(text[position]))
            ++position;
    } else {
        // The first character is taken untested, which keeps "!=" whole; stopping at a later "!"
        // or "-" splits "&&!x" and "*-x" so that the prefix operator becomes its own token.
        ++position;
        while (position < text.Length()) {
            const char16_t c = text[position];
            if (IsLetter(c) || IsDigit(c) || c == '!' || c == '(' || c == '-' || c == ',')
                break;
            ++position;
        }
    }
    return text.Mid(start, position - start);
}

int32_t Parser::FindRow(const YString& token, bool operandExpected) const
{
    // Where an operand is expected the search starts at the prefix rows, so "-" finds row 0; after
    // an operand it finds row 3, the subtraction.
    for (int32_t row = operandExpected ? 0 : FirstBinaryRow; row < OperatorTableCount; ++row) {
        if (token.EqualsNoCase(YString::FromLiteral(OperatorTable[row].name)))
            return row;
    }
    return -1;
}

}  // namespace

std::unique_ptr<ExpressionNode> YExpression::FromText(const YString& text, const ExpressionVariables& variables)
{
    YString cleaned = text;
    cleaned.RemoveBlanks();
    Parser parser(cleaned, variables);
    int32_t position = 0;
    Operand root = parser.Parse(position, 0);
    // Parse stops early at a ")" with no opening one, as in "1)+2", and the text left over reveals
    // it.
    if (position < cleaned.Length())
        ThrowFormatted(0, YString("Expression '{0}' terminated before ending."), cleaned);
    return std::move(root.node);
}
