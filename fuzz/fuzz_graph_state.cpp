// Arbitrary bytes as an element tree, given to a graph editor that shows an envelope graph, two
// markers and a sample waveform: as the editor's saved window state (LoadWindowState), then as
// an envelope preset (EnvelopeHolder::LoadPreset) and as the preset whose caption is drawn
// (GetPresetCaption). The editor then paints at 1 x 1, 64 x 48 and 320 x 200 pixels, and a
// left-button drag runs across the plot at each size.
//
// Checks: nothing crashes, overflows or reaches an undefined conversion; after every step the
// envelope's points are finite, ordered by x and inside its ranges, and both zoom windows lie
// inside 0..1 with their minimum below their maximum.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "audio/YSampleBuffer.h"
#include "audio/graphs/SampleWaveformGraph.h"
#include "controls/TestStyle.h"
#include "controls/registry/ControlTreeTestHelpers.h"
#include "core/YException.h"
#include "fuzz/FuzzElements.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "graphics/text/TextPainterPtr.h"
#include "graphs/editor/MarkerGraph.h"
#include "graphs/editor/YGraphEditor.h"
#include "graphs/envelopegraph/EnvelopeGraph.h"
#include "gui/ControlMessage.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"

namespace {

void Check(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz_graph_state: %s\n", what);
    std::abort();
}

void CheckEnvelope(const YEnvelope& envelope)
{
    double previous = -INFINITY;
    for (int32_t i = 0; i < envelope.GetPointCount(); ++i) {
        const EnvelopePoint& p = envelope.GetPoint(i);
        Check(std::isfinite(p.x) && std::isfinite(p.y), "point not finite");
        Check(p.x >= previous, "points out of order");
        Check(p.x >= envelope.MinX && p.x <= envelope.MaxX, "point outside the x range");
        Check(p.y >= envelope.MinY && p.y <= envelope.MaxY, "point outside the y range");
        previous = p.x;
    }
}

void CheckWindow(double low, double high)
{
    Check(low >= 0 && high <= 1, "zoom window outside 0..1");
    Check(low < high, "zoom window empty or reversed");
}

void CheckAll(YGraphEditor& editor, const YEnvelope& envelope)
{
    CheckEnvelope(envelope);
    CheckWindow(editor.viewMinX.Get(), editor.viewMaxX.Get());
    CheckWindow(editor.viewMinY.Get(), editor.viewMaxY.Get());
}

int32_t Send(YGraphEditor& editor, int32_t type, int32_t x, int32_t y, uint8_t keys)
{
    ControlMessage m;
    m.type = type;
    m.x = x + editor.GetWindowOrigin().x;
    m.y = y + editor.GetWindowOrigin().y;
    m.keyState = keys;
    return editor.OnMessage(m);
}

void PaintAndDrag(YGraphEditor& editor, int32_t width, int32_t height)
{
    editor.RecalcLayout();
    editor.SetSize(YPoint{width, height});
    controltree::UpdateTree(editor);
    YBitmap target(width, height);
    YDrawerToYBitmap drawer(&target);
    editor.Paint(drawer);
    const YRect& plot = editor.plotRect;
    const int32_t x = plot.x0 + (plot.x1 - plot.x0) / 2, y = plot.y0 + (plot.y1 - plot.y0) / 2;
    Send(editor, MessageLeftDown, x, y, keystate::LeftButton);
    Send(editor, MessagePointerMove, x + 7, y - 5, keystate::LeftButton);
    Send(editor, MessageLeftUp, x + 7, y - 5, 0);
}

// A window in the built-in test style holding the editor.
struct EditorWindow {
    TestStyle style;
    std::unique_ptr<YControl> window = std::make_unique<YControl>(nullptr, YString("window"));
    YGraphEditor* editor = nullptr;

    EditorWindow()
    {
        window->SetWindowStyle(&style);
        editor = new YGraphEditor(window.get(), YString("graph"));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YElement root;
    if (!fuzzelements::LoadElement(root, data, size))
        return 0;
    EditorWindow host;
    YGraphEditor* editor = host.editor;

    EnvelopeGraph graph;
    YEnvelope& envelope = *graph.GetEnvelope();
    envelope.Reset(0, 1);
    envelope.InsertPoint(1, EnvelopePoint(0.5, 0.25));
    envelope.Update();
    double start = 0.25, end = 0.75;
    MarkerGraph first, second;
    first.value = &start;
    second.value = &end;
    YSampleBuffer sample;
    sample.SetSize(2, 256);
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t k = 0; k < 256; ++k)
            sample.GetChannel(c)[k] = float(std::sin(k * 0.1 + c));
    SampleWaveformGraph waveform;
    waveform.SetSample(&sample);
    editor->AddGraph(&graph, GraphRange::Take);
    editor->AddGraph(&first, GraphRange::Keep);
    editor->AddGraph(&second, GraphRange::Keep);
    editor->AddGraph(&waveform, GraphRange::Keep);

    try {
        editor->LoadWindowState(root);
    } catch (const YException&) {
        // A state the editor refuses: it keeps what it had read.
    }
    CheckAll(*editor, envelope);
    try {
        graph.EnvelopeHolder::LoadPreset(root);
        YTextPainterPtr caption;
        graph.EnvelopeHolder::GetPresetCaption(root, caption, editor);
    } catch (const YException&) {
        // A preset that cannot be read leaves the envelope valid.
    }
    CheckAll(*editor, envelope);
    for (const YPoint size : {YPoint{1, 1}, YPoint{64, 48}, YPoint{320, 200}}) {
        PaintAndDrag(*editor, size.x, size.y);
        CheckAll(*editor, envelope);
    }
    return 0;
}
