#pragma once
// EnvelopeToolWindows: the two tool windows of the envelope menu that live above the graphs
// layer (they hold a signal generator or a sample buffer): the step sequencer and the audio level
// analyser. The audio graphs layer binds them at start-up (BindAudioGraphTools); the menu's
// handlers call them through here.
//
//     int32_t count = 8;  double values[32];
//     if (RunStepSequencer(menu, graph, count, values, envelope.MinY, envelope.MaxY, level) == 1)
//         ...  // OK: count and values hold the edited steps
//
// Results are those of a modal window: 1 OK, 2 Cancel. Unbound, each call writes one line to
// the application log and answers as after Cancel, changing nothing. GUI thread only.

#include <cstdint>

class EnvelopeGraph;
class YControl;

constexpr int32_t ToolWindowOk = 1;
constexpr int32_t ToolWindowCancel = 2;

struct EnvelopeToolWindows {
    // Edits count (2..32 while open) and values (32 doubles, each minValue..maxValue) in place,
    // modally over the menu, with steps reset to baseValue.
    int32_t (*runStepSequencer)(YControl* menu, EnvelopeGraph* graph, int32_t& count, double* values, double minValue,
                                double maxValue, double baseValue) = nullptr;
    // Turns the level curve of part of an audio file into the graph's points, modally.
    void (*runLevelAnalyser)(YControl* menu, EnvelopeGraph* graph) = nullptr;
};

// Replaces the whole binding; an empty one unbinds.
void BindEnvelopeToolWindows(const EnvelopeToolWindows& windows);

int32_t RunStepSequencer(YControl* menu, EnvelopeGraph* graph, int32_t& count, double* values, double minValue,
                         double maxValue, double baseValue);
void RunLevelAnalyser(YControl* menu, EnvelopeGraph* graph);
