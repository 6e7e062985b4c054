/*
 * Turns a typed formula into envelope points while a modal dialog is open. The constructor copies
 * the envelope and connects the text and the count knob to one handler, which calls Evaluate; Run
 * calls Restore unless the dialog ends with Ok. Evaluate and Restore change the envelope under its
 * exclusive lock and notify the graph after releasing it.
 */
#include "graphs/tools/GraphExpressionDialog.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "controls/expressions/YExpression.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YKnob.h"
#include "controls/standard/YPanel.h"
#include "core/YException.h"
#include "core/YLock.h"
#include "graphs/envelopegraph/EnvelopeGraph.h"
#include "windows/dialogs/EditDialogs.h"

namespace {

// Compares exactly, without a tolerance: the same formula and count give the same doubles again,
// and a real change, however small, must not be dropped.
bool SamePoint(const EnvelopePoint& a, const EnvelopePoint& b)
{
    return a.x == b.x && a.y == b.y && a.Flags == b.Flags && a.cx == b.cx && a.c == b.c && a.SmoothX1 == b.SmoothX1 &&
           a.SmoothX2 == b.SmoothX2 && a.Type == b.Type && a.SmoothingType == b.SmoothingType;
}

bool HasPoints(const YEnvelope& envelope, const std::vector<EnvelopePoint>& points)
{
    // The counts must match first, which also keeps the index into points within range below.
    if (envelope.GetPointCount() != int32_t(points.size()))
        return false;
    for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
        if (!SamePoint(envelope.GetPoint(i), points[size_t(i)]))
            return false;
    return true;
}

}  // namespace

// In the body, target means the reference parameter and not the pointer member. Without an
// envelope the saved copy stays empty, and Evaluate and Restore both return early while there is
// none.
YGraphExpressionDialog::YGraphExpressionDialog(YControl& parent, EnvelopeGraph& target) : target(&target)
{
    if (YEnvelope* envelope = target.GetEnvelope()) {
        ScopedLock hold(envelope->ExternalLock, LockMode{.wait = true, .exclusive = false});
        saved.Assign(*envelope);
    }
    dialog = BuildEditorDialog(parent, EditorDialogOptions{YString("GraphExpression"), YString("Expression evaluator"),
                                                           YString(), WithCancel::Yes, nullptr, PasswordField::No,
                                                           EditorForm::SingleLine, ReadOnlyText::No});
    pointCount.Name = YString("value");
    pointCount.Min = MinimumCount;
    pointCount.Max = MaximumCount;
    pointCount.Default = DefaultCount;
    pointCount.Binding.Assign(DefaultCount);
    pointCount.Inc = 1;
    pointCount.MaxInc = 10;
    // Each edit of the text reaches the edit's change event at once.
    dialog->Edit->OnChangeEvent.Connect(this, &YGraphExpressionDialog::OnChange);
    countKnob =
        CreateKnob(dialog->ExtensionPanel, MakeTextPainter(YString("Number of points"), TextLayout::SingleLineVCenter),
                   YString("Count"), &pointCount, DescriptorOwnership::Borrowed);
    countKnob->OnChangeEvent.Connect(this, &YGraphExpressionDialog::OnChange);
}

// Members are destroyed in reverse order of declaration, so without the reset pointCount would go
// before dialog.
YGraphExpressionDialog::~YGraphExpressionDialog()
{
    // The dialog's controls go before the value the knob borrows.
    dialog.reset();
}

int32_t YGraphExpressionDialog::Run()
{
    const int32_t result = dialog->ShowModal();
    if (result != ModalOk)
        Restore();
    return result;
}

void YGraphExpressionDialog::OnChange(ControlEventArgs&)
{
    Evaluate();
}

void YGraphExpressionDialog::Evaluate()
{
    YEnvelope* envelope = target->GetEnvelope();
    if (envelope == nullptr)
        return;
    ExpressionVariables variables;
    // The pointer leads to the variable's storage, so each sample below just writes a new x and
    // evaluates the parsed formula again.
    double* x = variables.Add(YString("x"), 0.0);
    std::unique_ptr<ExpressionNode> formula;
    try {
        formula = YExpression::FromText(dialog->Edit->GetText(), variables);
    } catch (const YException&) {
        // An incomplete formula while the user types: the envelope keeps its points.
        return;
    }
    // At least two points are needed because the step divides by n - 1. With 16 points over 0..1
    // the step is 1/15, from x = 0 for i = 0 up to the right end for i = 15.
    const int32_t n = std::clamp(pointCount.GetValue(), MinimumCount, MaximumCount);
    double minX, maxX, minY, maxY;
    {
        ScopedLock hold(envelope->ExternalLock, LockMode{.wait = true, .exclusive = false});
        minX = envelope->MinX;
        maxX = envelope->MaxX;
        minY = envelope->MinY;
        maxY = envelope->MaxY;
    }
    std::vector<EnvelopePoint> points;
    points.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        *x = (maxX - minX) / (n - 1) * i + minX;
        const double result = formula->Evaluate(variables);
        // This must come before the clamp: std::min(maxY, NaN) returns maxY, which would turn a
        // missing result into a point at the top.
        if (std::isnan(result))
            continue;
        points.emplace_back(*x, std::max(minY, std::min(maxY, result)), 0);
    }
    if (points.size() < 2)
        return;
    {
        ScopedLock hold(envelope->ExternalLock, LockMode{.wait = true, .exclusive = true});
        // Leaving here also skips the notification, so a keystroke that yields the same points
        // raises no change event.
        if (HasPoints(*envelope, points))
            return;
        envelope->DeleteAllPoints();
        envelope->BumpChangeCounter();
        for (const EnvelopePoint& point : points)
            envelope->AppendPoint(point);
        envelope->SortPoints();
        envelope->Update();
        envelope->BumpChangeCounter();
    }
    target->NotifyChanged();
}

// Evaluate never writes to the saved copy, so this brings back the state from construction however
// many rebuilds came between.
void YGraphExpressionDialog::Restore()
{
    YEnvelope* envelope = target->GetEnvelope();
    if (envelope == nullptr)
        return;
    {
        ScopedLock hold(envelope->ExternalLock, LockMode{.wait = true, .exclusive = true});
        envelope->Assign(saved);
        envelope->Update();
        envelope->BumpChangeCounter();
    }
    target->NotifyChanged();
}

void RunExpressionTool(YControl& owner, EnvelopeGraph& graph)
{
    YGraphExpressionDialog tool(owner, graph);
    tool.Run();
}
