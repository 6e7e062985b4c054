#pragma once
// SampleWaveformGraph: a graph source that shows a sample buffer in a graph editor. The waveform
// of the visible part is drawn once into a bitmap the size of the plot and copied onto the plot
// at every paint; the sample's duration is written in the plot's top right corner. It takes no
// input and keeps no state or presets.
//
//     SampleWaveformGraph waveform;
//     waveform.SetSample(&buffer);          // not owned; again after every reload
//     editor->AddGraph(&waveform, GraphRange::Keep);
//
// Mapping: time runs along the horizontal axis and follows the editor's horizontal zoom window
// (fractions of the sample's frames); the vertical zoom window 0..1 shows sample values -1..1.
// Colours: channels 0, 2, 4 .. in colour A, 1, 3, 5 .. in colour B. With an explicit colour A is
// that colour and B the same with its hue turned by 40 of 256 steps; with the style colour A is
// a red and B a green at the style colour's value (at least 64).
//
// Caching: the drawing is redone at a paint only after a layout (every zoom or resize lays the
// sources out), a new sample, or a change of the plot's size. The duration label is drawn in the
// style colour colorIndex names, opaque, and only for a finite sample rate of at least 1 Hz.
//
// Threads: the thread that paints the editor; nothing is locked, so the owner changes the
// buffer only between paints.

#include <cstdint>

#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/StyleVocabulary.h"
#include "graphs/editor/GraphSource.h"

class YSampleBuffer;

class SampleWaveformGraph : public GraphSource {
public:
    SampleWaveformGraph();
    ~SampleWaveformGraph() override;

    void Paint(YGraphEditor& editor, YDrawer& drawer) override;
    // Marks the drawing for a redraw at the next paint.
    void UpdateLayout(YGraphEditor& editor) override;

    // Shows the sample (or nothing); the old drawing is released, never shown again.
    void SetSample(YSampleBuffer* shown);
    // Brings the drawing up to date with the plot and the zoom window; released when there is
    // nothing to draw.
    void RenderCache(YGraphEditor& editor, YDrawer& drawer);
    // The duration label's text for a sample: seconds with three decimals; empty for a rate
    // that is not a finite number of at least 1 Hz.
    static YString DurationText(const YSampleBuffer& buffer);

    YSampleBuffer* sample = nullptr;  // not owned
    YBitmap cache;
    bool dirty = true;
    StyleFont labelFont = StyleFont::Large1;  // of the duration label
};
