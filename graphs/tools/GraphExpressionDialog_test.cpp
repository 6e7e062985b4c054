// The expression tool on the headless window system: formulas set and evaluated, typed into the
// open window key by key, and the window ended by "Ok", "Cancel" and Esc.

#include "graphs/tools/GraphExpressionDialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "controls/standard/YEdit.h"
#include "controls/standard/YKnob.h"
#include "controls/standard/YPanel.h"
#include "graphs/envelopegraph/EnvelopeEditor.h"
#include "windows/dialogs/EditDialogs.h"
#include "graphs/tools/EnvelopeToolTestHelpers.h"
#include "windows/dialogs/StandardWindowsTestSupport.h"

namespace {

using envelopetooltest::Point;

// Counts notifications only; the tests use it to tell one rebuild from several or none.
struct ChangeCount : YEventReceiver {
    int32_t count = 0;
    void On(ControlEventArgs&) { ++count; }
};

class ExpressionToolTest : public StandardWindowsTest {
protected:
    void SetUp() override
    {
        StandardWindowsTest::SetUp();
        owner = ShowMainWindow();
        envelope.MinX = 0;
        envelope.MaxX = 1;
        envelope.MinY = -1;
        envelope.MaxY = 1;
        // The three points differ in flags and type, and the middle one also has a curve value c
        // of 0.5. A restore that brought back positions alone would therefore fail.
        EnvelopePoint first(0, 0.5);
        first.Flags = EnvelopePoint::EndPointFlags;
        first.Type = EnvelopeStairs;
        EnvelopePoint middle(0.3, -0.25, 0.5);
        middle.Type = EnvelopeSines;
        middle.Flags = uint8_t(EnvelopePoint::NewPointFlags | EnvelopePoint::Locked);
        EnvelopePoint last(1, 0.75);
        last.Flags = EnvelopePoint::EndPointFlags;
        envelope.AppendPoint(first);
        envelope.AppendPoint(middle);
        envelope.AppendPoint(last);
        // The envelope editor follows the envelope's change event with its own.
        editor = new EnvelopeEditor(owner.get(), YString("Shape"), &envelope, YString(), 0, 0);
        editor->OnChangeEvent.Connect(&changes, &ChangeCount::On);
        // Taken after the points are in place, as the reference for both "nothing changed" and
        // "put back".
        old = Points();
    }
    void TearDown() override
    {
        // The owner is declared before the envelope and would otherwise be destroyed after it,
        // although the editor under that owner was given the envelope's address.
        owner.reset();
        StandardWindowsTest::TearDown();
    }
    EnvelopeGraph& Graph() { return editor->graph; }
    std::vector<Point> Points() const { return envelopetooltest::PointsOf(envelope); }
    // The points of a formula at n even steps over 0..1, clamped into -1..1.
    static std::vector<Point> Sampled(int32_t n, const std::function<double(double)>& f)
    {
        std::vector<Point> out;
        for (int32_t i = 0; i < n; ++i) {
            // Repeats the order of operations used by the dialog, so that the doubles agree
            // exactly, as the comparison of Point demands. It needs n of at least 2.
            const double x = (1.0 - 0.0) / (n - 1) * i + 0.0;
            // A NaN from f does not stay NaN here: std::min(1.0, NaN) gives 1.0. Tests whose
            // formula yields NaN must remove those points from the expected list themselves.
            out.push_back(Point{x, std::max(-1.0, std::min(1.0, f(x))), EnvelopePoint::NewPointFlags, 1});
        }
        return out;
    }
    static void Set(YGraphExpressionDialog& tool, const char* text)
    {
        tool.dialog->Edit->SetText(YString::FromLatin1(text));
        // Evaluated directly, so the result does not depend on when the edit's change event
        // arrives. If that event has already rebuilt the points, this call finds them equal and
        // does nothing.
        tool.Evaluate();
    }
    // Runs the tool; from inside its loop the function runs, then the answer ends it.
    int32_t Run(YGraphExpressionDialog& tool, const std::function<void()>& inside, const DialogAnswer& answer)
    {
        // Queued before the modal loop starts, because tool.Run returns only after the window has
        // been answered. The callbacks are copied into the lambda.
        RunSoon([this, inside, answer] {
            inside();
            Answer(answer);
        });
        return tool.Run();
    }
    // Types the text key by key and dispatches each key.
    void Type(YGraphExpressionDialog& tool, const char* text)
    {
        for (const char* c = text; *c != 0; ++c) {
            // One character at a time, so that each intermediate text is evaluated just as when a
            // user types.
            TypeInto(*tool.dialog, YString::FromLatin1(std::string(1, *c).c_str()));
            Pump();
        }
    }

    std::unique_ptr<YControl> owner;
    YEnvelope envelope;
    EnvelopeEditor* editor = nullptr;
    ChangeCount changes;
    std::vector<Point> old;
};

TEST_F(ExpressionToolTest, TheWindowIsTheEditorDialogWithTheCountKnob)
{
    YGraphExpressionDialog tool(*owner, Graph());
    EXPECT_EQ(tool.dialog->GetId(), YString("GraphExpression"));
    EXPECT_EQ(tool.dialog->GetCaptionText(), YString("Expression evaluator"));
    EXPECT_EQ(tool.dialog->Edit->GetText(), YString());
    ASSERT_NE(tool.countKnob, nullptr);
    EXPECT_EQ(tool.countKnob->GetId(), YString("Count"));
    EXPECT_EQ(tool.countKnob->GetParent(), tool.dialog->ExtensionPanel);
    EXPECT_EQ(tool.pointCount.GetValue(), 16);
    EXPECT_EQ(tool.pointCount.Default, 16);
    EXPECT_EQ(tool.pointCount.Min, 2);
    EXPECT_EQ(tool.pointCount.Max, 256);
    EXPECT_EQ(tool.pointCount.MaxInc, 10);
    // Opening the window must not sample the empty text over the envelope.
    EXPECT_EQ(Points(), old) << "building changes nothing";
}

// Each case runs in a fresh dialog over the same old points and is restored afterwards, so no case
// sees the result of another. For "2 * x" the clamp starts at the ninth point: x = 7/15 gives
// 14/15, while x = 8/15 gives 16/15 and becomes 1. exp(1000) overflows to infinity, and since no
// sample of 16 falls on exactly 0.5, the product with it is never zero times infinity.
TEST_F(ExpressionToolTest, FormulasAreSampledEvenlyAndClampedWithNonNumbersLeftOut)
{
    struct Case {
        const char* formula;
        int32_t count;
        std::vector<Point> expected;  // empty: the old points
    } cases[] = {
        {"x", 16, Sampled(16, [](double x) { return x; })},
        {"2 * x", 16, Sampled(16, [](double x) { return 2 * x; })},
        {"x", 2, {{0, 0, EnvelopePoint::NewPointFlags, 1}, {1, 1, EnvelopePoint::NewPointFlags, 1}}},
        {"sin(", 16, {}},
        {"0/0", 16, Sampled(16, [](double) { return 0.0; })},  // the evaluator's guarded division
        {"asin(2)", 16, {}},                                   // NaN everywhere
        {"(x - 0.5) * exp(1000)", 16, Sampled(16, [](double x) { return x < 0.5 ? -1.0 : 1.0; })},
        {"x < 0.5 ? -exp(1000) : exp(1000)", 16, Sampled(16, [](double x) { return x < 0.5 ? -1.0 : 1.0; })},
        {"ln(x)", 16, Sampled(16, [](double x) { return std::log(x); })},
        {"1/(x-x)", 16, Sampled(16, [](double) { return 1.0; })},
    };
    for (const Case& c : cases) {
        YGraphExpressionDialog tool(*owner, Graph());
        tool.pointCount.Binding.Assign(c.count);
        Set(tool, c.formula);
        // An empty expected list stands for a formula that is refused, not for an envelope without
        // points.
        EXPECT_EQ(Points(), c.expected.empty() ? old : c.expected) << c.formula;
        tool.Restore();
        ASSERT_EQ(Points(), old);
    }
    // The evaluator's root of a negative number is 0, so NaN comes from asin(2) left of 0.5: the
    // 8 points from x = 8/15 on stay.
    YGraphExpressionDialog tool(*owner, Graph());
    Set(tool, "x < 0.5 ? asin(2) : sqrt(x - 0.5)");
    std::vector<Point> expected = Sampled(16, [](double x) { return std::sqrt(x - 0.5); });
    // The samples 0/15 to 7/15 lie below 0.5 and produce no point, which makes eight to remove.
    expected.erase(expected.begin(), expected.begin() + 8);
    EXPECT_EQ(Points(), expected);
    // Exact equality holds because multiplying 1/15 by 8 only changes the binary exponent, giving
    // the same double as 8.0 / 15.
    EXPECT_EQ(envelope.GetPoint(0).x, 8.0 / 15);
    // "ln(x)" at x = 0 lies far below the range: MinY.
    Set(tool, "ln(x)");
    EXPECT_EQ(envelope.GetPoint(0).y, envelope.MinY);
    // Only one point left: the envelope keeps its points.
    const std::vector<Point> before = Points();
    Set(tool, "x < 1 ? asin(2) : 1");
    EXPECT_EQ(Points(), before);
}

// The text stays the same, so the drop from 16 points to 5, at x = 0, 0.25, 0.5, 0.75 and 1, can
// come only from the knob's handler.
TEST_F(ExpressionToolTest, TheCountKnobAloneRecomputes)
{
    YGraphExpressionDialog tool(*owner, Graph());
    Set(tool, "x");
    ASSERT_EQ(envelope.GetPointCount(), 16);
    tool.pointCount.Binding.Assign(5);
    ControlEventArgs args;
    args.sender = tool.countKnob;
    // Raised by hand, with the knob as sender, to run the connected handler without simulating a
    // mouse drag.
    tool.countKnob->OnChangeEvent.ExecuteImmediately(args);
    EXPECT_EQ(Points(), Sampled(5, [](double x) { return x; }));
}

// Follows the change count through the typing. The first letter replaces the old points with zeros
// and counts 1; the next two letters give the same zeros. The open parenthesis adds nothing, the
// finished "sin(x)" makes it 2, the blank leaves it, and "*2" makes it 3.
TEST_F(ExpressionToolTest, TypingRebuildsAtEachCompleteFormulaAndTellsTheEditorOncePerChange)
{
    YGraphExpressionDialog tool(*owner, Graph());
    std::vector<int32_t> seen;
    std::vector<Point> afterOpen;
    std::vector<Point> afterParenthesis;
    const int32_t result = Run(
        tool,
        [&] {
            Type(tool, "sin");  // "s", "si" and "sin" are unknown names, read as 0
            afterOpen = Points();
            seen.push_back(changes.count);
            Type(tool, "(");
            afterParenthesis = Points();
            seen.push_back(changes.count);
            Type(tool, "x)");
            seen.push_back(changes.count);
            Type(tool, " ");  // blanks are removed: the same points
            seen.push_back(changes.count);
            Type(tool, "*2");  // "sin(x)*" is incomplete, "sin(x)*2" is not
            seen.push_back(changes.count);
        },
        DialogAnswer::Press("Ok"));
    EXPECT_EQ(result, ModalOk);
    EXPECT_EQ(afterOpen, Sampled(16, [](double) { return 0.0; }));
    EXPECT_EQ(afterParenthesis, afterOpen) << "an incomplete formula changes nothing";
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 1, 2, 2, 3})) << "one event per keystroke that changes the points";
    EXPECT_EQ(Points(), Sampled(16, [](double x) { return std::sin(x) * 2; })) << "Ok keeps the formula's points";
    // The same count as after the last key, so closing with Ok sends no further event.
    EXPECT_EQ(changes.count, 3);
}

// Both ways out must report ModalCancel and run Restore, so the loop puts each through the same
// checks.
TEST_F(ExpressionToolTest, CancelAndEscPutBackPointsFlagsAndTypesAndTellTheEditor)
{
    for (const DialogAnswer& answer : {DialogAnswer::Press("Cancel"), DialogAnswer::Escape()}) {
        // The counter belongs to the fixture and would otherwise carry the first answer's two
        // events into the second round.
        changes.count = 0;
        YGraphExpressionDialog tool(*owner, Graph());
        std::vector<Point> typed;
        const int32_t result = Run(
            tool,
            [&] {
                Type(tool, "x");
                typed = Points();
            },
            answer);
        EXPECT_EQ(result, ModalCancel);
        EXPECT_EQ(typed, Sampled(16, [](double x) { return x; }));
        EXPECT_EQ(Points(), old);
        // Point holds no curve value, so c is checked separately on the envelope itself.
        EXPECT_EQ(envelope.GetPoint(1).c, 0.5);
        EXPECT_EQ(changes.count, 2) << "the formula's points, then the restored ones";
    }
}

}  // namespace
