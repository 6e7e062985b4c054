// Arbitrary bytes as an envelope point file, imported with "Replace existing points" on and off
// into an envelope graph whose ranges and maximum point count come from the first bytes:
//   byte 0       the graph's maximum point count (0: no limit)
//   bytes 1..8   four 16-bit numbers: MinX, the x span, MinY, the y span (in 1/64)
//   the rest     the file
//
// Checks after each import: every point finite, ordered by x and inside the ranges; the count
// within the graph's maximum (or the count before, which an import never raises beyond it); a
// file without a readable pair leaves the points as they were; the number reported is the number
// of points added. The envelope exported and imported again (replacing) into a graph with the
// same ranges gives the same points within 1e-6.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/YException.h"
#include "core/YFileStream.h"
#include "fuzz/FuzzBytes.h"
#include "graphs/envelopegraph/EnvelopeGraph.h"
#include "graphs/tools/EnvelopeCsvFiles.h"

namespace {

void Check(bool condition, const char* what, double detail = 0)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz_envelope_csv: %s (%g)\n", what, detail);
    std::abort();
}

struct Xy {
    double x, y;
};

std::vector<Xy> PointsOf(const YEnvelope& envelope)
{
    std::vector<Xy> points;
    for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
        points.push_back(Xy{envelope.GetPoint(i).x, envelope.GetPoint(i).y});
    return points;
}

void CheckEnvelope(const YEnvelope& envelope)
{
    double previous = -INFINITY;
    for (int32_t i = 0; i < envelope.GetPointCount(); ++i) {
        const EnvelopePoint& p = envelope.GetPoint(i);
        Check(std::isfinite(p.x) && std::isfinite(p.y), "a point not finite", p.x);
        Check(p.x >= previous, "points out of order", p.x);
        Check(p.x >= envelope.MinX && p.x <= envelope.MaxX, "a point outside the x range", p.x);
        Check(p.y >= envelope.MinY && p.y <= envelope.MaxY, "a point outside the y range", p.y);
        previous = p.x;
    }
}

void SetRanges(YEnvelope& envelope, const int16_t raw[4])
{
    envelope.MinX = raw[0] / 64.0;
    envelope.MaxX = envelope.MinX + (std::abs(int32_t(raw[1])) + 1) / 64.0;
    envelope.MinY = raw[2] / 64.0;
    envelope.MaxY = envelope.MinY + (std::abs(int32_t(raw[3])) + 1) / 64.0;
}

void ImportAndCheck(EnvelopeGraph& graph, std::string_view bytes, ReplacePoints replace)
{
    YEnvelope& envelope = *graph.GetEnvelope();
    const std::vector<Xy> before = PointsOf(envelope);
    int32_t added = -1;
    try {
        added = ImportEnvelopeCsvBytes(graph, bytes, YString("fuzz.csv"), replace);
    } catch (const YException&) {
        // Refused as too large: nothing may have changed.
        Check(PointsOf(envelope).size() == before.size(), "a refused file changed the points");
        return;
    }
    CheckEnvelope(envelope);
    const int32_t count = envelope.GetPointCount();
    Check(count <= std::max(graph.maximumPoints, int32_t(before.size())), "more points than the maximum", count);
    if (added == 0) {
        const std::vector<Xy> after = PointsOf(envelope);
        Check(after.size() == before.size(), "an import of no points changed the count", double(after.size()));
        for (size_t i = 0; i < after.size(); ++i)
            Check(after[i].x == before[i].x && after[i].y == before[i].y, "an import of no points moved one", i);
        return;
    }
    const int32_t expected = replace == ReplacePoints::Yes ? added : int32_t(before.size()) + added;
    Check(count == expected, "the reported count differs from the points added", added);
}

void CheckRoundTrip(const YEnvelope& source, const int16_t ranges[4])
{
    YMemoryStream lines;
    WriteEnvelopeCsv(source, lines);
    const std::string_view bytes(reinterpret_cast<const char*>(lines.GetData()), size_t(lines.GetSize()));
    EnvelopeGraph copy;
    YEnvelope& envelope = *copy.GetEnvelope();
    SetRanges(envelope, ranges);
    ImportEnvelopeCsvBytes(copy, bytes, YString("again.csv"), ReplacePoints::Yes);
    const std::vector<Xy> want = PointsOf(source);
    const std::vector<Xy> got = PointsOf(envelope);
    Check(got.size() == want.size(), "the exported file gives another count", double(got.size()));
    for (size_t i = 0; i < got.size(); ++i) {
        Check(std::fabs(got[i].x - want[i].x) <= 1e-6, "an exported x came back moved", want[i].x);
        Check(std::fabs(got[i].y - want[i].y) <= 1e-6, "an exported y came back moved", want[i].y);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t limit = fuzzbytes::Take<uint8_t>(data, size);
    int16_t ranges[4];
    for (int16_t& raw : ranges)
        raw = fuzzbytes::Take<int16_t>(data, size);
    const std::string_view file(reinterpret_cast<const char*>(data), size);

    for (ReplacePoints replace : {ReplacePoints::Yes, ReplacePoints::No}) {
        EnvelopeGraph graph;
        if (limit != 0)
            graph.maximumPoints = limit;
        YEnvelope& envelope = *graph.GetEnvelope();
        SetRanges(envelope, ranges);
        envelope.Reset(envelope.MinY, envelope.MaxY);
        ImportAndCheck(graph, file, replace);
        // A second import adds to (or replaces) what the first one made.
        ImportAndCheck(graph, file, replace);
        CheckRoundTrip(envelope, ranges);
    }
    return 0;
}
