/*
 * Keeps one process-wide set of window functions and forwards the menu's calls to it with their
 * arguments unchanged. A null function becomes a log line and, for the sequencer, the Cancel
 * result.
 */
#include "graphs/tools/EnvelopeToolWindows.h"

#include "core/Upward.h"
#include "core/YString.h"

namespace {

EnvelopeToolWindows bound;

}  // namespace

void BindEnvelopeToolWindows(const EnvelopeToolWindows& windows)
{
    // Both pointers are replaced together, so filling in just one unbinds the other.
    bound = windows;
}

int32_t RunStepSequencer(YControl* menu, EnvelopeGraph* graph, int32_t& count, double* values, double minValue,
                         double maxValue, double baseValue)
{
    if (bound.runStepSequencer == nullptr) {
        WriteToLog(YString("The step sequencer is not available; the envelope stays as it is."));
        return ToolWindowCancel;
    }
    return bound.runStepSequencer(menu, graph, count, values, minValue, maxValue, baseValue);
}

void RunLevelAnalyser(YControl* menu, EnvelopeGraph* graph)
{
    if (bound.runLevelAnalyser == nullptr) {
        WriteToLog(YString("The audio level analyser is not available; the envelope stays as it is."));
        return;
    }
    bound.runLevelAnalyser(menu, graph);
}
