#pragma once
// YGraphExpressionDialog: the "Expression evaluator" window of the envelope menu. The user types
// a formula in x and the graph's envelope is replaced at once by points sampled from it at 2 to
// 256 evenly spaced x values across its range (the "Count" knob, 16 at first).
//
//     YGraphExpressionDialog tool(*menu, graph);
//     tool.Run();                 // modal; anything but "Ok" puts the envelope back
//
// Rules:
// - Every change of the text or of the count rebuilds the points from the formula: an
//   incomplete or wrong formula changes nothing, and so does one that gives the points the
//   envelope already has. A NaN result makes no point; other results are clamped into the y
//   range (infinities included); when fewer than two points would remain the envelope keeps its
//   points. The new points have the new-point flags and type.
// - Points are replaced under the envelope's lock (exclusive); the graph's change events follow
//   after the lock is released, once per rebuild.
// - The envelope is copied when the window is built; "Cancel", Esc or closing the window puts
//   the copy back (points, flags and types) and tells the graph's owners.
//
// GUI thread only.

#include <cstdint>
#include <memory>

#include "controls/YControl.h"
#include "controls/values/IntegerValues.h"
#include "dsp/envelope/YEnvelope.h"

class EditorDialog;
class EnvelopeGraph;
class YKnob;

class YGraphExpressionDialog : public YEventReceiver {
public:
    static constexpr int32_t MinimumCount = 2;
    static constexpr int32_t MaximumCount = 256;
    static constexpr int32_t DefaultCount = 16;

    YGraphExpressionDialog(YControl& parent, EnvelopeGraph& target);
    ~YGraphExpressionDialog() override;

    // Shows the window modally; returns its result (1 "Ok").
    int32_t Run();
    // Rebuilds the points from the current text and count (see above).
    void Evaluate();
    // Puts back the envelope copied at construction and tells the graph's owners.
    void Restore();

    std::unique_ptr<EditorDialog> dialog;
    YIntValue pointCount;
    YKnob* countKnob = nullptr;

private:
    void OnChange(ControlEventArgs& args);

    EnvelopeGraph* target;
    YEnvelope saved;
};

// The "Expression evaluator" button: the window over the owner for the graph.
void RunExpressionTool(YControl& owner, EnvelopeGraph& graph);
