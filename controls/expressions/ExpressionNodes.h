#pragma once
// The node kinds of a parsed formula, for the parser (YExpression.cpp) only.

#include <memory>

#include "controls/expressions/YExpression.h"

class ConstantNode final : public ExpressionNode {
public:
    explicit ConstantNode(double value) noexcept : ExpressionNode(Leaf::Constant, value, -1) {}
    double Evaluate(const ExpressionVariables&) const override { return GetConstant(); }
};

class VariableNode final : public ExpressionNode {
public:
    explicit VariableNode(int32_t index) noexcept : ExpressionNode(Leaf::Variable, 0.0, index) {}
    double Evaluate(const ExpressionVariables& variables) const override { return variables.Read(GetVariableIndex()); }
};

// The node of an operator or function row with its children in operand order (as many as the
// row's arity; the others null). Rows of arity 0 make none.
std::unique_ptr<ExpressionNode> MakeOperatorNode(int32_t row, std::unique_ptr<ExpressionNode> children[3]);
