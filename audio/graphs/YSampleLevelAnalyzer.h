#pragma once
// YSampleLevelAnalyzer: the "Convert audio level into graph" window of the envelope menu. The
// user loads an audio file, marks the part to analyse with the "Start" and "End" lines on its
// waveform and chooses the time one point stands for ("Detail"); the envelope of the graph is
// then replaced by the level curve of that part: one point per time window, its height the
// window's peak, scaled so that the loudest window reaches the top of the envelope.
//
//     YSampleLevelAnalyzer window(menu, graph);
//     window.ShowModal();                  // "Close" only: every change applies at once
//
// Rules:
// - A new file, a moved line and a new Detail each recompute the envelope at once (Analyse),
//   which tells the graph's owners once (EnvelopeGraph::NotifyChanged).
// - Only the first channel is measured. The points start at the envelope's MinX, spaced by the
//   window length; silence lands on MinY (the peak counts as at least 1e-10). Infinite samples
//   count as the largest float, NaN samples as nothing (the peak kernel skips them).
// - Audio with no channel or frame, or with a sample rate below 1 Hz or not finite, counts as no
//   audio: the graph is hidden and the envelope keeps its points.
// - At most MaximumPoints points: when more windows would fit between Start and End, the
//   windows grow to ceil(span / MaximumPoints) samples; appending stops at the graph's maximum
//   point count.
// - Cancelling the file window leaves no audio (the old one is gone) and the envelope as it was.
//
// Locks: the points are replaced under the envelope's ExternalLock, exclusively; the change is
// announced after it is released. GUI thread only.

#include <cstdint>

#include "audio/YSampleBuffer.h"
#include "audio/graphs/SampleWaveformGraph.h"
#include "controls/YControl.h"
#include "controls/values/UnitValues.h"
#include "graphs/editor/GraphGrid.h"
#include "graphs/editor/MarkerGraph.h"

class EnvelopeGraph;
class YButton;
class YEnvelope;
class YGraphEditor;
class YKnob;
struct MarkerChangeArgs;

// Whether the buffer holds audio the analyser can measure (see above).
bool HasMeasurableAudio(const YSampleBuffer& sample);

// The analysis itself: replaces the envelope's points by the levels of the first channel between
// start and end seconds in windows of detail seconds, at most maximumPoints of them. The caller
// holds the envelope's lock. Returns false, with the envelope untouched, when there is no
// measurable audio.
bool ReplaceByLevels(YEnvelope& envelope, const YSampleBuffer& sample, double start, double end, double detail,
                     int32_t maximumPoints);

class YSampleLevelAnalyzer : public YControl {
public:
    static constexpr int32_t MaximumPoints = 65536;

    YSampleLevelAnalyzer(YControl* parent, EnvelopeGraph& target);
    ~YSampleLevelAnalyzer() override;

    // "Load file": the audio-file window, then the analysis and the graph for the new audio.
    void OnLoadFile(ControlEventArgs& args);
    // Replaces the envelope's points by the level curve (nothing without measurable audio).
    void Analyse();
    // Shows the graph exactly when there is measurable audio, with the time axis, the markers'
    // ranges and the time grid set to its duration; Start and End stay as they are.
    void UpdateAfterLoad();

    EnvelopeGraph* target;
    SampleWaveformGraph waveform;
    YGraphEditor* graphEditor = nullptr;
    YSampleBuffer sample;
    MarkerGraph startMarker;
    MarkerGraph endMarker;
    GraphGrid timeGrid;
    GraphGrid percentGrid;
    double start = 0;
    double end = 1;
    YTimeMsValue detail;
    YButton* loadButton = nullptr;
    YKnob* detailKnob = nullptr;

private:
    void OnDetailChanged(ControlEventArgs& args);
    void OnMarkerMoved(MarkerChangeArgs& args);
};
