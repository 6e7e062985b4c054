/*
 * Turns a stretch of loaded audio into envelope points, each the peak of one window of samples,
 * scaled so that the loudest reaches the top of the envelope's range. The window collects the
 * inputs: the file dialog fills the sample, two markers hold the start and end times, and a knob
 * sets the window length. Knob and marker events go straight to Analyse, which rewrites the
 * target's envelope under its lock and notifies the target afterwards. Loading analyses first and
 * then refreshes the graph, its axes and the marker limits.
 */
#include "audio/graphs/YSampleLevelAnalyzer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/DialogButtons.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YKnob.h"
#include "controls/standard/YPanel.h"
#include "core/YException.h"
#include "core/YLock.h"
#include "dsp/FloatKernels.h"
#include "dsp/envelope/YEnvelope.h"
#include "graphs/editor/YGraphEditor.h"
#include "graphs/envelopegraph/EnvelopeGraph.h"
#include "text/NumberText.h"
#include "windows/browser/LoadAudioFileDialog.h"
#include "windows/dialogs/MessageBoxes.h"

namespace {

constexpr const char* Title = "Convert audio level into graph";
constexpr float MarkerOpacity = 0.9f;
// Lower bound for the peak that the scale is divided by, so that pure silence causes no division
// by zero.
constexpr double SilenceFloor = 1e-10;
constexpr LockMode Exclusive{.wait = true, .exclusive = true};

// A time in seconds as a frame index of the first channel: rounded, at most frames - 1, and 0
// for anything below 1 (NaN included).
int64_t FrameAt(double rate, double seconds, int32_t frames)
{
    const double frame = std::nearbyint(rate * seconds);
    // The negated comparison sends NaN here too; converting NaN to an integer would be undefined.
    if (!(frame >= 1))
        return 0;
    // The bound is tested as a double, before the conversion, so a huge or infinite time never
    // reaches the cast. With 8000 frames at 8000 Hz, 0.5 s gives 4000 and 1 s gives 7999.
    return frame >= double(frames - 1) ? frames - 1 : int64_t(frame);
}

// The marker keeps the address of value, so value must live as long as the marker does. The
// horizontal limits of 0 to 1 hold until UpdateAfterLoad puts in the real duration.
void SetUpMarker(MarkerGraph& marker, double& value, const char* name, double labelPosition, uint8_t labelSide)
{
    marker.colorIndex = StyleColor::Red;
    marker.opacity = MarkerOpacity;
    marker.minX = 0;
    marker.maxX = 1;
    marker.minY = 0;
    marker.maxY = 1;
    marker.dragPointer = -1;
    marker.value = &value;
    marker.name = YString::FromLiteral(name);
    marker.labelPosition = labelPosition;
    marker.labelSide = labelSide;
}

}  // namespace

// Gate for everything that divides by the rate or indexes frames: it rejects a NaN, infinite or
// below 1 Hz rate and an empty buffer.
bool HasMeasurableAudio(const YSampleBuffer& sample)
{
    return sample.channels > 0 && sample.frames > 0 && std::isfinite(sample.sampleRate) && sample.sampleRate >= 1;
}

// Returns false with the envelope untouched when there is nothing to measure, and true otherwise,
// even if no point results. It takes no lock itself; Analyse holds the envelope's. Example: 8000
// frames at 8000 Hz, 0 to 1 s, detail 0.01: the window is 80, the span 7999, and rounding up gives
// 100 points.
bool ReplaceByLevels(YEnvelope& envelope, const YSampleBuffer& sample, double start, double end, double detail,
                     int32_t maximumPoints)
{
    if (!HasMeasurableAudio(sample))
        return false;
    const double rate = sample.sampleRate;
    const int32_t frames = sample.frames;
    // The window in samples: at least 1, and never longer than the audio (which measures the same).
    const double length = std::nearbyint(rate * detail);
    int64_t window = !(length >= 1) ? 1 : length >= double(frames) ? frames : int64_t(length);
    // An end at or before the start makes the span 0, which empties the envelope.
    const int64_t a = FrameAt(rate, start, frames);
    const int64_t b = FrameAt(rate, end, frames);
    const int64_t span = std::max<int64_t>(b - a, 0);
    // Too many points widen the window, so the whole range stays covered, only more coarsely. The
    // target's own limit below works differently: it keeps the window and drops the points beyond
    // the limit.
    if ((span + window - 1) / window > YSampleLevelAnalyzer::MaximumPoints)
        window = (span + YSampleLevelAnalyzer::MaximumPoints - 1) / YSampleLevelAnalyzer::MaximumPoints;
    const int32_t count = int32_t(std::min<int64_t>((span + window - 1) / window, std::max(maximumPoints, 0)));

    // Every point is made anew; the records of the last analysis are reused, since a dragged
    // marker analyses again at every step.
    if (count == 0)
        envelope.DeleteAllPoints();
    while (envelope.GetPointCount() > count)
        envelope.RemovePoint(envelope.GetPointCount() - 1);
    while (envelope.GetPointCount() < count)
        envelope.AppendPoint(EnvelopePoint());
    envelope.BumpChangeCounter();
    // Envelope x per sample; the lower bound of 1 avoids dividing by an empty span.
    const double unit = (envelope.MaxX - envelope.MinX) / double(std::max<int64_t>(span, 1));
    const float* samples = sample.GetChannel(0);
    float peak = 0;
    for (int32_t k = 0; k < count; ++k) {
        const int64_t m = a + k * window;
        // The last window may run past the end marker but stops at the end of the audio. Since m
        // stays below a + span, at least one sample is left to read. An infinite peak is capped
        // because the scale would become 0, and 0 times infinity is NaN.
        const float level = std::min(FindPeak(samples + m, int32_t(std::min<int64_t>(frames - m, window))), FLT_MAX);
        envelope.GetPoint(k) = EnvelopePoint(double(m - a) * unit + envelope.MinX, level, 0);
        peak = std::max(peak, level);
    }
    // The scale needs the overall peak, hence the second pass. In a range of 0 to 1, levels 0.25
    // and 0.5 give a scale of 2 and end at 0.5 and 1; silence stays at MinY.
    const double scale = (envelope.MaxY - envelope.MinY) / std::max(double(peak), SilenceFloor);
    for (int32_t k = 0; k < count; ++k) {
        EnvelopePoint& point = envelope.GetPoint(k);
        point.y = scale * point.y + envelope.MinY;
    }
    // The points were made in increasing x: already in order, no sort needed.
    envelope.Update();
    envelope.BumpChangeCounter();
    return true;
}

// ----- the window --------------------------------------------------------------------------------

YSampleLevelAnalyzer::YSampleLevelAnalyzer(YControl* parent, EnvelopeGraph& target)
    : YControl(GuiRootOf(parent), YString("SampleLevelAnalyzer")), target(&target)
{
    InitWindow(parent->TestFlag(ControlFlag::IsRoot) ? nullptr : parent->GetWindow(), YString::FromLiteral(Title));
    SetUpMarker(startMarker, start, "Start", 0, MarkerGraph::LabelRight);
    SetUpMarker(endMarker, end, "End", 1, MarkerGraph::LabelLeft);
    timeGrid.BuildTime(0, 0, 0.1, GraphGrid::TimeLabelEndIsEnd);
    percentGrid.BuildGraphGrid(0, 100, 20);
    // Detail is in seconds, from 0.1 ms to 1 s, and starts at 10 ms. The two increments are 1/4000
    // and 1/400 of that range.
    detail.Name = YString("value");
    detail.Min = 0.0001;
    detail.Max = 1;
    detail.Default = 0.01;
    detail.Binding.Assign(0.01);
    detail.Inc = 0.000249975;
    detail.MaxInc = 0.00249975;

    AddCloseButton(*this, YTextPainterPtr());

    // "Load file" and "Detail" in one row above the graph.
    auto* row = new YPanel(this, YString("Controls"), PanelFrame::None);
    (new YSideLayout(this, SideTop))->AddControl(row);
    auto* rowLayout = new YStackLayout(row, StackHorizontal);
    loadButton =
        new YButton(row, YString("File"), MakeTextPainter(YString("Load file"), TextLayout::SingleLineCentered));
    loadButton->SetHelpText(YString("<name>Load file</name> button lets you select an audio file to analyse."));
    loadButton->ClickEvent.Connect(this, &YSampleLevelAnalyzer::OnLoadFile);
    rowLayout->AddControl(loadButton);
    detailKnob = CreateKnob(row, MakeTextPainter(YString("Detail"), TextLayout::SingleLineVCenter), YString(), &detail,
                            DescriptorOwnership::Borrowed);
    detailKnob->SetHelpText(
        YString("<name>Detail</name> controls the time interval represented by one point. Lower this value to create "
                "more points and hence a more accurate curve, at the expense of higher CPU requirements when using "
                "the graph. Too many points may also produce too erratic results. Increase this value to get a "
                "smoother graph."));
    detailKnob->OnChangeEvent.Connect(this, &YSampleLevelAnalyzer::OnDetailChanged);

    graphEditor = new YGraphEditor(this, YString("Sample"));
    SetClientControl(graphEditor);
    graphEditor->SetCaption(YString("Sample"), graphEditor->GetCaptionType());
    // Hidden until UpdateAfterLoad finds audio to show.
    graphEditor->SetVisible(false);

    startMarker.OnChange.Connect(this, &YSampleLevelAnalyzer::OnMarkerMoved);
    endMarker.OnChange.Connect(this, &YSampleLevelAnalyzer::OnMarkerMoved);
    graphEditor->AddGraph(&startMarker, GraphRange::Take);
    graphEditor->AddGraph(&endMarker, GraphRange::Take);
    graphEditor->AddGraph(&waveform, GraphRange::Take);

    graphEditor->SetMinClientSize(YPoint{250, 150});
    graphEditor->formatBottom = [](double seconds) { return FormatTimeMs(seconds); };
    graphEditor->gridBottom = &timeGrid;
    graphEditor->gridLeft = &percentGrid;
    graphEditor->rangeMinY = -1;
    graphEditor->rangeMaxY = 1;
    graphEditor->SetHelpText(
        YString("<name>Sample graph</name> shows the analyzed sample and contains the <value>Start</value> and "
                "<value>End</value> markers, which you can drag to select the portion of the audio to be analyzed."));
}

YSampleLevelAnalyzer::~YSampleLevelAnalyzer()
{
    // The editor borrows the grids: it lets go of them before they go.
    graphEditor->gridBottom = nullptr;
    graphEditor->gridLeft = nullptr;
}

void YSampleLevelAnalyzer::OnDetailChanged(ControlEventArgs&)
{
    Analyse();
}

// Analyse reads start and end, the values the markers point to, so the arguments are not needed.
void YSampleLevelAnalyzer::OnMarkerMoved(MarkerChangeArgs&)
{
    Analyse();
}

void YSampleLevelAnalyzer::OnLoadFile(ControlEventArgs&)
{
    // The old audio goes before the dialog opens, so a cancel leaves no sample and hides the
    // graph, while the envelope keeps its points because Analyse is not reached.
    sample.Clear();
    waveform.SetSample(nullptr);
    try {
        if (LoadAudioFileDialog(*this, sample, YString::FromLiteral(Title), YString("SampleLevelAnalyzerLoad"), nullptr,
                                YString())) {
            if (HasMeasurableAudio(sample)) {
                waveform.SetSample(&sample);
                graphEditor->Invalidate();
            }
            // Runs with the marker times as they stand, before the limits are updated; FrameAt
            // brings a time beyond a shorter file back to its last frame.
            Analyse();
        }
    } catch (const YException& e) {
        ShowErrorBox(*this, MakeTextPainter(e.message, TextLayout::SingleLineVCenter), YString());
    }
    // The graph follows what is loaded now: none after a cancel or a failure.
    UpdateAfterLoad();
}

void YSampleLevelAnalyzer::UpdateAfterLoad()
{
    const bool shown = HasMeasurableAudio(sample);
    graphEditor->SetVisible(shown);
    if (shown) {
        waveform.SetSample(&sample);
        const double duration = double(sample.frames) / sample.sampleRate;
        graphEditor->rangeMinX = 0;
        graphEditor->rangeMaxX = duration;
        // Only the limits change here; start and end are not assigned.
        for (MarkerGraph* marker : {&startMarker, &endMarker}) {
            marker->minX = 0;
            marker->maxX = duration;
        }
        timeGrid.BuildTime(0, duration, 0.1, GraphGrid::TimeLabelEndIsEnd);
    } else {
        waveform.SetSample(nullptr);
    }
    AdaptSizeToContent(true);
    Refresh();
}

void YSampleLevelAnalyzer::Analyse()
{
    YEnvelope* envelope = target->GetEnvelope();
    // Without an envelope or audio nothing is changed and nobody is notified.
    if (envelope == nullptr || !HasMeasurableAudio(sample))
        return;
    {
        ScopedLock hold(envelope->ExternalLock, Exclusive);
        ReplaceByLevels(*envelope, sample, start, end, detail.GetValue(), target->maximumPoints);
    }
    // Comes after the block has released the lock, so whatever reacts to the change can take it.
    target->NotifyChanged();
}
