// Arbitrary bytes as the level analyser's audio and settings: a mono sample (NaN, infinities
// and denormals included, up to 65,536 frames) at a rate from a table (0, negative, below 1 Hz,
// NaN, huge) or from the bytes, Start, End and Detail as raw doubles, and the graph's maximum
// point count. The window shows the audio and analyses it into an envelope on -1..1 over 2..4.
//
// Input: byte 0 flags (bit 7: the rate from the bytes, else bits 0..3 pick it from the table),
// bytes 1..8 a rate, then Start, End and Detail (doubles), the maximum point count (int32), then
// the samples as raw floats.
//
// Checks (abort on a failure): nothing but YException leaves; without measurable audio the
// envelope keeps its points and the graph is hidden; otherwise it holds at most 65,536 points,
// at most the graph's maximum, each finite, inside the ranges and in order of x.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "audio/graphs/YSampleLevelAnalyzer.h"
#include "controls/TestStyle.h"
#include "core/YException.h"
#include "dsp/envelope/YEnvelope.h"
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzWindows.h"
#include "graphs/editor/YGraphEditor.h"
#include "graphs/envelopegraph/EnvelopeGraph.h"

namespace {

using fuzzbytes::Take;

[[noreturn]] void Fail(const char* what, double detail)
{
    std::fprintf(stderr, "fuzz_level_analyser: %s (%g)\n", what, detail);
    std::abort();
}

constexpr int32_t MaximumFrames = 65536;

// Lives until the process ends.
struct Fixture {
    Fixture()
    {
        gui = std::make_unique<fuzzwindows::HeadlessGui>(style);
        graph.SetEnvelope(&envelope, false);
        envelope.MinX = 2;
        envelope.MaxX = 4;
        envelope.MinY = -1;
        envelope.MaxY = 1;
    }
    void ResetPoints()
    {
        envelope.Reset(0.25, 0.75);
        graph.maximumPoints = 2147483647;
    }

    TestStyle style;
    std::unique_ptr<fuzzwindows::HeadlessGui> gui;
    YEnvelope envelope;
    EnvelopeGraph graph;
};

Fixture& GetFixture()
{
    static Fixture* fixture = new Fixture();
    return *fixture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Fixture& f = GetFixture();
    const uint8_t flags = data[0];
    ++data;
    --size;
    static const double rates[] = {0, -48000, 0.5, 1, 100, 8000, 44100, 48000, 1e9, 1e300, NAN, INFINITY, 4999};
    double rate = Take<double>(data, size);
    if ((flags & 0x80) == 0)
        rate = rates[(flags & 0x0F) % (sizeof(rates) / sizeof(rates[0]))];
    const double start = Take<double>(data, size);
    const double end = Take<double>(data, size);
    const double detail = Take<double>(data, size);
    const int32_t maximumPoints = Take<int32_t>(data, size);
    const int32_t frames = int32_t(std::min<size_t>(size / sizeof(float), MaximumFrames));

    f.ResetPoints();
    if ((flags & 0x40) != 0)
        f.graph.maximumPoints = maximumPoints;
    YSampleLevelAnalyzer analyser(f.gui->owner.get(), f.graph);
    try {
        analyser.sample.Configure(1, 48000, frames, true);
        analyser.sample.sampleRate = rate;
        for (int32_t i = 0; i < frames; ++i)
            analyser.sample.GetChannel(0)[i] = Take<float>(data, size);
        analyser.start = start;
        analyser.end = end;
        analyser.detail.Binding.Assign(detail);
        analyser.detail.Clamp();
        analyser.UpdateAfterLoad();
        analyser.Analyse();
    } catch (const YException&) {
        return 0;
    }

    const YEnvelope& e = f.envelope;
    const bool measurable = frames > 0 && std::isfinite(rate) && rate >= 1;
    if (analyser.graphEditor->TestFlag(ControlFlag::Visible) != measurable)
        Fail("the graph shown for unmeasurable audio, or hidden for measurable", rate);
    if (!measurable) {
        if (e.GetPointCount() != 2 || e.GetPoint(0).y != 0.25 || e.GetPoint(1).y != 0.75)
            Fail("unmeasurable audio changed the envelope", e.GetPointCount());
        return 0;
    }
    if (e.GetPointCount() > YSampleLevelAnalyzer::MaximumPoints)
        Fail("more points than the analyser makes", e.GetPointCount());
    if (e.GetPointCount() > std::max(f.graph.maximumPoints, 0))
        Fail("more points than the graph takes", e.GetPointCount());
    for (int32_t i = 0; i < e.GetPointCount(); ++i) {
        const EnvelopePoint& p = e.GetPoint(i);
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            Fail("a point that is not finite", i);
        if (p.x < e.MinX || p.x > e.MaxX || p.y < e.MinY || p.y > e.MaxY)
            Fail("a point outside the ranges", i);
        if (i > 0 && p.x <= e.GetPoint(i - 1).x)
            Fail("points out of order", i);
    }
    return 0;
}
