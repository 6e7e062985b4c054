// Arbitrary bytes as the expression tool's input: a point count and a formula typed as UTF-8
// text, sampled into an envelope whose ranges come from a table (ordinary, narrow, huge).
//
// Input: byte 0 the range (index into the table), bytes 1..2 the count (int16; the tool keeps
// 2..256), then the text.
//
// Checks (abort on a failure): nothing but YException leaves; the envelope either keeps its
// points or holds 2 to count finite points in order of x inside the ranges; the tool's Cancel
// puts the old points back exactly.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "controls/TestStyle.h"
#include "controls/standard/YEdit.h"
#include "core/Utf8.h"
#include "core/YException.h"
#include "dsp/envelope/YEnvelope.h"
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzWindows.h"
#include "graphs/envelopegraph/EnvelopeGraph.h"
#include "graphs/tools/GraphExpressionDialog.h"
#include "windows/dialogs/EditDialogs.h"

namespace {

using fuzzbytes::Take;

[[noreturn]] void Fail(const char* what, double detail)
{
    std::fprintf(stderr, "fuzz_expression_tool: %s (%g)\n", what, detail);
    std::abort();
}

struct Range {
    double minX, maxX, minY, maxY;
};
constexpr Range Ranges[] = {
    {0, 1, 0, 1}, {0, 1, -1, 1}, {-5, 5, -100, 100}, {0.5, 0.5000001, 0, 1e-9}, {-1e300, 1e300, -1e300, 1e300},
};

// Lives until the process ends.
struct Fixture {
    Fixture()
    {
        gui = std::make_unique<fuzzwindows::HeadlessGui>(style);
        graph.SetEnvelope(&envelope, false);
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

// Three points with their own flags and types, which a rebuild replaces and Cancel restores.
void SetOldPoints(YEnvelope& e, const Range& r)
{
    e.MinX = r.minX;
    e.MaxX = r.maxX;
    e.MinY = r.minY;
    e.MaxY = r.maxY;
    e.Reset(r.minY, r.maxY);
    EnvelopePoint middle(r.minX + (r.maxX - r.minX) / 3, r.minY, 0.25);
    middle.Type = EnvelopeSines;
    middle.Flags = EnvelopePoint::Locked;
    e.InsertPoint(1, middle);
    e.Update();
}

bool SameAsOld(const YEnvelope& e, const Range& r)
{
    return e.GetPointCount() == 3 && e.GetPoint(0).x == r.minX && e.GetPoint(0).y == r.minY &&
           e.GetPoint(1).Type == EnvelopeSines && e.GetPoint(1).c == 0.25 &&
           e.GetPoint(1).Flags == EnvelopePoint::Locked && e.GetPoint(2).x == r.maxX && e.GetPoint(2).y == r.maxY;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    Fixture& f = GetFixture();
    const Range& range = Ranges[data[0] % (sizeof(Ranges) / sizeof(Ranges[0]))];
    ++data;
    --size;
    const int32_t count = Take<int16_t>(data, size);
    const YString text = DecodeUTF8(data, int64_t(size));
    SetOldPoints(f.envelope, range);

    YGraphExpressionDialog tool(*f.gui->owner, f.graph);
    tool.pointCount.Binding.Assign(count);
    try {
        tool.dialog->Edit->SetText(text);
        tool.Evaluate();
    } catch (const YException&) {
        return 0;
    }
    const YEnvelope& e = f.envelope;
    if (!SameAsOld(e, range)) {
        const int32_t n = std::clamp(count, YGraphExpressionDialog::MinimumCount, YGraphExpressionDialog::MaximumCount);
        if (e.GetPointCount() < 2 || e.GetPointCount() > n)
            Fail("a point count outside 2..n", e.GetPointCount());
        for (int32_t i = 0; i < e.GetPointCount(); ++i) {
            const EnvelopePoint& p = e.GetPoint(i);
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                Fail("a point that is not finite", i);
            if (p.x < e.MinX || p.x > e.MaxX || p.y < e.MinY || p.y > e.MaxY)
                Fail("a point outside the ranges", i);
            if (i > 0 && p.x < e.GetPoint(i - 1).x)
                Fail("points out of order", i);
        }
    }
    tool.Restore();
    if (!SameAsOld(e, range))
        Fail("Cancel did not put the old points back", e.GetPointCount());
    return 0;
}
