#include "audio/graphs/SampleWaveformGraph.h"

#include <algorithm>
#include <cmath>

#include "audio/Waveform.h"
#include "audio/YSampleBuffer.h"
#include "core/FloatConversion.h"
#include "core/YFormatter.h"
#include "graphics/drawing/YDrawer.h"
#include "graphs/editor/YGraphEditor.h"
#include "text/Colours.h"

namespace {

constexpr YColor Transparent = 0x00FFFFFF;

// A frame of the sample at a fraction of it, limited to the frames there are (0 without any).
int32_t FrameAt(double fraction, int32_t frames)
{
    const double position = fraction * double(frames);
    const int32_t frame = position == position ? TruncateToInt32(position) : 0;
    return std::max(std::min(frame, frames - 1), 0);
}

// The two channel colours for the source's colour c (alpha 255).
void ChannelColors(YColor c, bool explicitColor, YColor& a, YColor& b)
{
    uint8_t hue = 0, saturation = 0, value = 0;
    RGBToHSV(c, hue, saturation, value);
    a = b = c;
    if (explicitColor) {
        HSVToRGB(b, uint8_t(hue + 40), saturation, value);
        return;
    }
    const uint8_t v = value >= 65 ? value : 64;
    HSVToRGB(a, 0, 255, v);
    HSVToRGB(b, 96, 255, v);
}

}  // namespace

SampleWaveformGraph::SampleWaveformGraph()
{
    opacity = 0.75f;
}

SampleWaveformGraph::~SampleWaveformGraph() = default;

void SampleWaveformGraph::SetSample(YSampleBuffer* shown)
{
    sample = shown;
    cache.Clear();
    dirty = true;
}

void SampleWaveformGraph::UpdateLayout(YGraphEditor&)
{
    dirty = true;
}

void SampleWaveformGraph::RenderCache(YGraphEditor& editor, YDrawer& drawer)
{
    const YRect& plot = editor.plotRect;
    const int64_t w = int64_t(plot.x1) - plot.x0 + 1, h = int64_t(plot.y1) - plot.y0 + 1;
    // A plot without pixels has nothing to draw into (the renderer refuses empty bitmaps).
    if (w < 1 || h < 1 || sample == nullptr) {
        cache.Clear();
        return;
    }
    if (!dirty && cache.width == w && cache.height == h)
        return;
    dirty = false;
    cache.SetSize(int32_t(w), int32_t(h));
    cache.Fill(Transparent);

    YColor c = 0;
    GetColor(c, editor, drawer);
    c |= 0xFF000000u;
    WaveformOptions options;
    ChannelColors(c, ColorAlpha(color) != 0, options.colors[0], options.colors[1]);
    options.startFrame = FrameAt(editor.viewMinX.Get(), sample->frames);
    options.endFrame = FrameAt(editor.viewMaxX.Get(), sample->frames);
    options.bottom = 2.0f * float(editor.viewMinY.Get()) - 1.0f;
    options.top = 2.0f * float(editor.viewMaxY.Get()) - 1.0f;
    RenderWaveform(*sample, cache, options);
    cache.SetModified();
}

YString SampleWaveformGraph::DurationText(const YSampleBuffer& buffer)
{
    const double rate = buffer.sampleRate;
    if (!(rate >= 1) || !std::isfinite(rate))
        return YString();
    const int64_t ms = std::llrint(double(buffer.frames) * 1000.0 / rate);
    return FormatText(YString("{0}.{1;03}"), ms / 1000, ms % 1000);
}

void SampleWaveformGraph::Paint(YGraphEditor& editor, YDrawer& drawer)
{
    if (sample == nullptr)
        return;
    RenderCache(editor, drawer);
    if (cache.width <= 0)
        return;
    YColor c = 0;
    GetColor(c, editor, drawer);
    drawer.StretchBlt(editor.plotRect, cache, YRect{0, 0, cache.width - 1, cache.height - 1}, ColorAlpha(c),
                      BlendMode::AlphaBlend);
    if (!Test(GraphShowName))
        return;
    const YString text = DurationText(*sample);
    YFont* font = text.IsEmpty() ? nullptr : drawer.GetFont(labelFont);
    if (font == nullptr)
        return;
    // The style colour that the index names, opaque: the display's own text shade (the index's
    // bytes taken as a colour were black on the dark plot of most styles).
    const YColor labelColor = drawer.GetColor(colorIndex) | 0xFF000000u;
    drawer.AlignedTextOut(*font, editor.plotRect, text, TextLayout::Right, labelColor, BlendMode::AlphaBlend);
}
