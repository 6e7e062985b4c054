/*
 * Checks a sample waveform graph in two ways: by the calls a recording drawer receives and by the
 * pixels of the graph's cached bitmap. A test fills the fixture's buffer, binds it with SetSample,
 * paints, then reads the recorded calls or waveform.cache. Paint starts from an empty call list,
 * so its counts hold for a single paint. Expected renders chosen frames and levels separately for
 * comparison; it needs a bound sample and a cache already sized by a paint.
 */
#include "audio/graphs/SampleWaveformGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "audio/Waveform.h"
#include "audio/YSampleBuffer.h"
#include "controls/registry/ControlTreeTestHelpers.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "graphs/editor/YGraphEditor.h"
#include "text/Colours.h"

namespace {

constexpr YColor Blue = 0xFF0000FF;

class SampleWaveformGraphTest : public standardtest::StandardControlTest {
protected:
    // The base SetUp runs first because the editor is built on its window. Resize comes before
    // AddGraph, so the graph joins an editor that already has a plot rectangle.
    void SetUp() override
    {
        StandardControlTest::SetUp();
        editor = new YGraphEditor(window.get(), YString("graph"));
        Resize(YPoint{400, 260});
        drawer.fonts[StyleFont::Large1] = &small;
        drawer.colors = {{StyleColor::Shape, 0xFF202020}};
        editor->AddGraph(&waveform, GraphRange::Keep);
    }
    void Resize(YPoint size)
    {
        editor->RecalcLayout();
        editor->SetSize(size);
        controltree::UpdateTree(*editor);
    }
    // Calls the graph's Paint directly, not through the editor, so the editor's own drawing adds
    // no calls to the list. The returned drawer lets a test check the result in the same
    // expression.
    RecordingDrawer& Paint()
    {
        drawer.calls.clear();
        waveform.Paint(*editor, drawer);
        return drawer;
    }
    // A mono buffer whose frame k holds f(k).
    template <typename F>
    void Fill(YSampleBuffer& buffer, int32_t channels, int32_t frames, F f)
    {
        // The size is set before the samples are written, since the loop writes frames 0 to frames
        // - 1 of each channel. f receives the channel as well as the frame, so channels can
        // differ.
        buffer.SetSize(channels, frames);
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t k = 0; k < frames; ++k)
                buffer.GetChannel(c)[k] = f(c, k);
    }
    // What the renderer draws of the frames and levels into a transparent bitmap of the cache's
    // size, every channel in one colour.
    YBitmap Expected(int32_t start, int32_t end, double bottom, double top) const
    {
        // Takes its size from the cache, so a test has to paint before it calls this; otherwise
        // the comparison would be with a bitmap of an outdated size.
        YBitmap b(waveform.cache.width, waveform.cache.height);
        b.Fill(0x00FFFFFF);
        WaveformOptions o;
        o.startFrame = start;
        o.endFrame = end;
        o.bottom = bottom;
        o.top = top;
        // Both channels get the same colour, so this fits graphs with an explicit Blue and one
        // channel; the colours of a second channel are tested by hue instead.
        o.colors[0] = o.colors[1] = Blue;
        RenderWaveform(*waveform.sample, b, o);
        return b;
    }
    static bool SamePixels(const YBitmap& a, const YBitmap& b)
    {
        // Sizes are compared first, because the loop reads b at coordinates taken from a.
        if (a.width != b.width || a.height != b.height)
            return false;
        for (int32_t y = 0; y < a.height; ++y)
            for (int32_t x = 0; x < a.width; ++x)
                if (a.At(x, y) != b.At(x, y))
                    return false;
        return true;
    }
    // Hue and value of the first painted pixel of the rows from y0 to y1 of the drawing.
    std::pair<int32_t, int32_t> HueValueIn(int32_t y0, int32_t y1) const
    {
        // Scans row by row from y0 and takes only fully opaque pixels, so a blended edge cannot
        // give a mixed colour. The pair of -1 stands for no such pixel, which tests use to tell an
        // empty drawing from a painted one.
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = 0; x < waveform.cache.width; ++x)
                if (ColorAlpha(waveform.cache.At(x, y)) == 255) {
                    uint8_t h = 0, s = 0, v = 0;
                    RGBToHSV(waveform.cache.At(x, y), h, s, v);
                    return {h, v};
                }
        return {-1, -1};
    }

    YGraphEditor* editor = nullptr;
    RecordingDrawer drawer;
    SampleWaveformGraph waveform;
    YSampleBuffer buffer;
};

TEST(SampleWaveformGraphLabel, DurationsInSecondsWithThreeDecimalsForUsableRates)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Row {
        int32_t frames;
        double rate;
        const char* text;
    };
    // The rows cover rounding and the limits of the rate: 90000 / 48000 is 1.875, and one frame at
    // 48000 is about 0.00002 s, shown as 0.000. A rate of 1 still gives a text, while 0.5, 0,
    // negative, NaN and infinite rates give an empty one.
    for (const Row& row : {Row{90000, 48000, "1.875"}, Row{48000, 48000, "1.000"}, Row{1, 48000, "0.000"},
                           Row{48048, 48000, "1.001"}, Row{3000000, 48000, "62.500"}, Row{0, 44100, "0.000"},
                           Row{3, 1, "3.000"}, Row{2147483647, 1, "2147483647.000"}, Row{100, 0, ""}, Row{100, 0.5, ""},
                           Row{100, -48000, ""}, Row{100, nan, ""}, Row{100, inf, ""}}) {
        SCOPED_TRACE(testing::Message() << row.frames << " at " << row.rate);
        YSampleBuffer b;
        b.frames = row.frames;  // only the count is read
        b.sampleRate = row.rate;
        EXPECT_EQ(SampleWaveformGraph::DurationText(b).ToUTF8StdString(), row.text);
        // The count was set by hand with no channel data behind it, so it goes back to 0 before
        // the buffer is destroyed.
        b.frames = 0;
    }
}

TEST_F(SampleWaveformGraphTest, TheDrawingIsCopiedOneToOneWithTheLabelInTheStyleColourOpaque)
{
    // The label expected below, 1.875 for 90000 frames, depends on the buffer's default rate being
    // 48000, as this test sets none.
    Fill(buffer, 2, 90000, [](int32_t c, int32_t k) { return float(c == 0 ? 0.5 : -0.5) * float(k % 7) / 6; });
    waveform.SetSample(&buffer);
    waveform.colorIndex = StyleColor::Green;
    // An alpha below 255 separates the two uses of the colour: the blit takes 0xC0 = 192 times
    // 0.75, which is 144, while the label ignores the alpha and is drawn opaque.
    drawer.colors[StyleColor::Green] = 0xC0808080;
    const YRect& p = editor->plotRect;
    Paint();
    const auto blits = drawer.Of("StretchBlt");
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0].rect, p);
    // Rectangles include their last column and row, so a source from 0 to x1 - x0 has exactly the
    // plot's size and nothing is scaled.
    EXPECT_EQ(blits[0].source, (YRect{0, 0, p.x1 - p.x0, p.y1 - p.y0}));
    EXPECT_EQ(blits[0].object, &waveform.cache);
    EXPECT_EQ(blits[0].value, int32_t(0xC0 * 0.75f)) << "the style alpha times the opacity";
    EXPECT_EQ(blits[0].mode, BlendMode::AlphaBlend);
    const auto texts = drawer.Of("AlignedTextOutDirect");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "1.875");
    EXPECT_EQ(texts[0].rect, p);
    EXPECT_EQ(texts[0].value, 2) << "right-aligned at the top";
    EXPECT_EQ(texts[0].color, 0xFF808080u) << "the style colour of the index, opaque, readable on the plot";

    waveform.Set(GraphShowName, false);
    Paint();
    EXPECT_EQ(drawer.Count("AlignedTextOutDirect"), 0);
    EXPECT_EQ(drawer.Count("StretchBlt"), 1) << "the waveform stays";
}

TEST_F(SampleWaveformGraphTest, ARateThatIsNotUsablePaintsTheWaveformWithoutALabel)
{
    Fill(buffer, 1, 1000, [](int32_t, int32_t k) { return std::sin(float(k) * 0.05f); });
    for (double rate :
         {0.0, 0.25, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(rate);
        buffer.sampleRate = rate;
        waveform.SetSample(&buffer);
        Paint();
        EXPECT_EQ(drawer.Count("StretchBlt"), 1);
        EXPECT_EQ(drawer.Count("AlignedTextOutDirect"), 0);
        // HueValueIn gives -1 when no opaque pixel exists, so a value above 0 proves that
        // something visible was painted.
        EXPECT_GT(HueValueIn(0, waveform.cache.height - 1).second, 0) << "the waveform is drawn";
    }
}

TEST_F(SampleWaveformGraphTest, TheFramesAndLevelsFollowTheZoomWindow)
{
    // A ramp from -1 at frame 0 to 1 at frame 999: neighbouring frames differ, so a window shifted
    // by one frame changes the picture.
    Fill(buffer, 1, 1000, [](int32_t, int32_t k) { return float(k) / 999 * 2 - 1; });
    waveform.color = Blue;
    waveform.SetSample(&buffer);
    Paint();
    EXPECT_TRUE(SamePixels(waveform.cache, Expected(0, 999, -1, 1))) << "the end is limited to the last frame";

    // Start 0.25 and size 0.25 of 1000 frames give frames 250 to 500.
    editor->zoomerX->SetRange(0, 1, 0.25, 0.25, ChangeNotification::On);
    Paint();
    EXPECT_TRUE(SamePixels(waveform.cache, Expected(250, 500, -1, 1)));
    EXPECT_FALSE(SamePixels(waveform.cache, Expected(249, 500, -1, 1))) << "the oracle tells frames apart";

    // The vertical zoomer counts from the top: at 0 with half the size it shows 0.5..1.
    editor->zoomerX->SetRange(0, 1, 0, 1, ChangeNotification::On);
    editor->zoomerY->SetRange(0, 1, 0, 0.5, ChangeNotification::On);
    ASSERT_EQ(editor->viewMinY.Get(), 0.5);
    Paint();
    EXPECT_TRUE(SamePixels(waveform.cache, Expected(0, 999, 0, 1))) << "the positive half fills the plot";
    // The ramp's negative first half is not shown; its last frame reaches the top row.
    const YBitmap& c = waveform.cache;
    // The ramp crosses zero between frames 499 and 500, at the middle column. Stopping two columns
    // earlier keeps the check clear of the pixels around the crossing.
    for (int32_t x = 0; x < c.width / 2 - 2; ++x)
        for (int32_t y = 0; y < c.height; ++y)
            ASSERT_EQ(ColorAlpha(c.At(x, y)), 0) << x << ", " << y;
    EXPECT_EQ(ColorAlpha(c.At(c.width - 1, 0)), 255);
}

TEST_F(SampleWaveformGraphTest, ThePlotIsDrawnOnceUntilALayoutANewSampleOrAResize)
{
    Fill(buffer, 1, 5000, [](int32_t, int32_t k) { return std::sin(float(k) * 0.01f); });
    waveform.SetSample(&buffer);
    Paint();
    ASSERT_TRUE(waveform.cache.IsModified());
    // Clearing the flag by hand makes it a probe: it is set again only if a later paint writes to
    // the bitmap.
    waveform.cache.ClearModified();
    Paint();
    EXPECT_FALSE(waveform.cache.IsModified()) << "the second paint only copies";
    EXPECT_EQ(drawer.Count("StretchBlt"), 1);

    // A layout alone must cause a redraw, even though the plot keeps its size here.
    waveform.UpdateLayout(*editor);
    Paint();
    EXPECT_TRUE(waveform.cache.IsModified());

    waveform.cache.ClearModified();
    Resize(YPoint{500, 300});
    // Resizing also runs a layout, which may mark the graph dirty. With the flag cleared, the
    // redraw can come only from the cache no longer matching the plot.
    waveform.dirty = false;  // only the size tells
    Paint();
    EXPECT_TRUE(waveform.cache.IsModified());
    EXPECT_EQ(waveform.cache.width, editor->plotRect.x1 - editor->plotRect.x0 + 1);

    waveform.SetSample(nullptr);
    // The cache is already empty before the next paint, so the released sample's picture cannot be
    // copied.
    EXPECT_EQ(waveform.cache.width, 0);
    EXPECT_TRUE(Paint().calls.empty()) << "the old drawing is never shown again";
}

TEST_F(SampleWaveformGraphTest, ChannelColoursTurnAnExplicitHueOrMakeRedAndGreen)
{
    // Channel 0 above the middle, channel 1 below it.
    Fill(buffer, 2, 4000, [](int32_t c, int32_t) { return c == 0 ? 0.5f : -0.5f; });
    waveform.SetSample(&buffer);
    struct Row {
        YColor color;
        YColor style;
        std::pair<int32_t, int32_t> first, second;  // hue and value
    };
    // An explicit colour keeps its hue for channel 0 and adds 40 for channel 1: 170 becomes 210,
    // and 0 becomes 40. The alpha 0x80 still gives opaque pixels, the only ones HueValueIn counts.
    // A colour with alpha 0 gives hues 0 and 96 with the style's brightness: 0xC0 is kept, but
    // 0x20 = 32 comes out as 64.
    for (const Row& row :
         {Row{Blue, 0xFF202020, {170, 255}, {210, 255}}, Row{0x80FF0000, 0xFF202020, {0, 255}, {40, 255}},
          Row{0x00FFFFFF, 0xFF202020, {0, 64}, {96, 64}}, Row{0x00FFFFFF, 0xFFC0C0C0, {0, 0xC0}, {96, 0xC0}}}) {
        SCOPED_TRACE(testing::Message() << std::hex << row.color << " " << row.style);
        waveform.color = row.color;
        drawer.colors[StyleColor::Shape] = row.style;
        waveform.UpdateLayout(*editor);
        Paint();
        const int32_t h = waveform.cache.height;
        // Leaves out the three rows around the middle, where the two channels meet, so each half
        // holds the colour of one channel.
        const auto top = HueValueIn(0, h / 2 - 2), bottom = HueValueIn(h / 2 + 2, h - 1);
        EXPECT_NEAR(top.first, row.first.first, 2);
        EXPECT_NEAR(top.second, row.first.second, 2);
        EXPECT_NEAR(bottom.first, row.second.first, 2);
        EXPECT_NEAR(bottom.second, row.second.second, 2);
    }
}

TEST_F(SampleWaveformGraphTest, PlotsWithoutPixelsAndSamplesWithoutFramesDrawNothing)
{
    Fill(buffer, 1, 100, [](int32_t, int32_t k) { return float(k % 3) - 1; });
    waveform.SetSample(&buffer);
    // With inclusive edges, 10 to 9 is a width or height of 0; the three rows cover no columns, no
    // rows, and neither. The rectangle is set directly, as no normal layout is needed to reach
    // these cases.
    for (const YRect plot : {YRect{10, 10, 9, 50}, YRect{10, 10, 50, 9}, YRect{0, 0, -1, -1}}) {
        editor->plotRect = plot;
        waveform.UpdateLayout(*editor);
        EXPECT_EQ(Paint().Count("StretchBlt"), 0);
        EXPECT_EQ(waveform.cache.width, 0);
    }
    editor->plotRect = YRect{10, 10, 10, 10};
    waveform.UpdateLayout(*editor);
    EXPECT_EQ(Paint().Count("StretchBlt"), 1) << "one pixel is a plot";

    YSampleBuffer empty;
    waveform.SetSample(&empty);
    editor->plotRect = YRect{10, 10, 109, 59};
    // The new rectangle is 100 by 50 pixels. A sample without frames still gets a cache and a
    // label; it is the bitmap that stays transparent, unlike the null sample, which paints nothing
    // at all.
    Paint();
    EXPECT_EQ(drawer.Count("StretchBlt"), 1);
    EXPECT_EQ(drawer.Of("AlignedTextOutDirect").at(0).text, "0.000");
    EXPECT_EQ(HueValueIn(0, waveform.cache.height - 1).first, -1) << "transparent";
}

}  // namespace
