// Envelope storage and curves on arbitrary element trees. Byte 0 chooses the envelope's options
// (bits 0-2: CacheByHash, StoreRanges, AllowBells) and whether the tree carries the preset mark
// (bit 3); the rest is loaded as an element tree in any of its forms. The envelope is read with
// validation, compiled and evaluated on a grid and at positions. Oracle:
//  - the points are ordered and inside the ranges within 1e-9 (when the ranges are ordered);
//  - with ranges of moderate size, no evaluation gives NaN;
//  - write, read, write gives the same XML.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/YException.h"
#include "core/YFileStream.h"
#include "fuzz/FuzzElements.h"
#include "dsp/envelope/EnvelopeCurve.h"
#include "text/XmlWriter.h"
#include "text/YElement.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_envelope_element: %s\n", what);
    std::abort();
}

std::string Xml(const YElement& root)
{
    YMemoryStream stream;
    root.WriteXML(stream, XmlLayout::Compact);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetLength()));
}

void Configure(YEnvelope& env, uint8_t options)
{
    env.SetOption(YEnvelope::CacheByHash, (options & 1) != 0);
    env.SetOption(YEnvelope::StoreRanges, (options & 2) != 0);
    env.SetOption(YEnvelope::AllowBells, (options & 4) != 0);
}

std::string WriteXml(YEnvelope& env)
{
    YElement root(YString("Env"));
    YElementIO io{YElementIO::WriteFlag, &root};
    env.Serialize(io, false);
    return Xml(root);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 20000)
        return 0;
    const uint8_t options = data[0];
    YElement root;
    if (!fuzzelements::LoadElement(root, data + 1, size - 1))
        return 0;
    if (options & 8)
        root.marks |= YElement::Mark0;

    YEnvelope env;
    Configure(env, options);
    try {
        YElementIO io{0, &root};
        env.Serialize(io, true);
    } catch (const YException&) {
        return 0;  // a damaged tree is refused with a message
    }

    const int32_t n = env.GetPointCount();
    for (int32_t i = 0; i < n; ++i) {
        const EnvelopePoint& p = env.GetPoint(i);
        if (i > 0 && p.x < env.GetPoint(i - 1).x - 1e-9)
            Fail("points out of order");
        if (env.MinX <= env.MaxX && (p.x < env.MinX - 1e-9 || p.x > env.MaxX + 1e-9))
            Fail("x outside the range");
        if (env.MinY <= env.MaxY && (p.y < env.MinY - 1e-9 || p.y > env.MaxY + 1e-9))
            Fail("y outside the range");
    }

    EnvelopeCurve curve;
    bool compiled = true;
    try {
        curve.Build(&env);
    } catch (const YException&) {
        compiled = false;  // an unknown type: the curve stays evaluable
    }
    (void)compiled;
    const bool moderate = std::fabs(env.MinX) <= 1e6 && std::fabs(env.MaxX) <= 1e6 && std::fabs(env.MinY) <= 1e6 &&
                          std::fabs(env.MaxY) <= 1e6;
    double grid[129];
    const double step = (env.MaxX - env.MinX) / 128;
    curve.EvaluateRange(grid, env.MinX, step, 129);
    float positions[64];
    for (int i = 0; i < 64; ++i)
        positions[i] = static_cast<float>(env.MinX + (env.MaxX - env.MinX) * std::fabs(std::sin(i * 0.7)));
    curve.EvaluateAt(positions, positions, 64);
    if (moderate) {
        for (double v : grid)
            if (std::isnan(v))
                Fail("NaN on the grid");
        for (float v : positions)
            if (std::isnan(v))
                Fail("NaN at positions");
    }

    const std::string first = WriteXml(env);
    YElement written(YString("Env"));
    {
        YElementIO io{YElementIO::WriteFlag, &written};
        env.Serialize(io, false);
    }
    YEnvelope back;
    Configure(back, options);
    back.MinX = env.MinX;
    back.MaxX = env.MaxX;
    back.MinY = env.MinY;
    back.MaxY = env.MaxY;
    YElementIO io{0, &written};
    back.Serialize(io, false);
    if (WriteXml(back) != first)
        Fail("write, read, write changed the XML");
    return 0;
}
