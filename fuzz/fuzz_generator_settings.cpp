// Signal generator settings on arbitrary element trees: the tree (any stored form) is read into a
// generator, which resets, reads, applies and rebuilds; then the preview is rendered. Oracle:
//  - every one of the 8195 wave values (8192 samples and the three guards) and of the preview
//    is finite;
//  - write, read, write gives the same XML.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio/generator/YSignalGenerator.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "fuzz/FuzzElements.h"
#include "io/BindCompressionStreams.h"
#include "text/XmlWriter.h"
#include "text/YElement.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_generator_settings: %s\n", what);
    std::abort();
}

std::string WriteXml(YSignalGenerator& generator)
{
    YElement root(YString("value"));
    YElementIO io{YElementIO::WriteFlag, &root};
    generator.Serialize(io);
    YMemoryStream stream;
    root.WriteXML(stream, XmlLayout::Compact);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetLength()));
}

void ReadXml(YSignalGenerator& generator, const std::string& xml)
{
    YMemoryStream stream;
    stream.Write(xml.data(), static_cast<int64_t>(xml.size()));
    stream.Seek(0, YStream::FromStart);
    YElement root;
    root.Load(stream);
    YElementIO io{0, &root};
    generator.Serialize(io);
}

void CheckFinite(const float* values, int32_t count, const char* what)
{
    for (int32_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            Fail(what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool bound = (BindCompressionStreams(), true);
    (void)bound;
    if (size > 40000)
        return 0;
    YElement root;
    if (!fuzzelements::LoadElement(root, data, size))
        return 0;

    static YSignalGenerator* generator = new YSignalGenerator;
    try {
        YElementIO io{0, &root};
        generator->Serialize(io);
    } catch (const YException&) {
        return 0;  // a damaged tree is refused with a message
    }
    CheckFinite(generator->Wave - 1, WaveLength + 3, "a wave value is not finite");
    static float preview[WaveLength];
    generator->RenderPreview(preview);
    CheckFinite(preview, WaveLength, "a preview value is not finite");

    const std::string first = WriteXml(*generator);
    YSignalGenerator again;
    try {
        ReadXml(again, first);
    } catch (const YException&) {
        Fail("written settings do not read back");
    }
    if (WriteXml(again) != first)
        Fail("write, read, write changed the XML");
    return 0;
}
