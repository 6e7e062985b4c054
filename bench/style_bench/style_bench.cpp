// Creating the built-in style: the factory, SetPackage with the package read from the embedded
// resource library, and ReadDefinition (BM_CreateBuiltInStyle), against what such a creation
// cannot do without (BM_InflateBuiltInStyle): zlib inflating each compressed resource of the
// same package once, and FreeType opening the two fonts from memory. The gap is the definition
// (tens of kilobytes of elements), the few images of a flat style and the records; inflating a
// font resource once per font element instead of once per definition would show as about four
// times the reference.

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Upward.h"
#include "core/YFileStream.h"
#include "graphics/fonts/FontLibrary.h"
#include "io/ApplicationResourceLibrary.h"
#include "io/YMemoryResourceLibrary.h"
#include "styles/YTexturedStyles.h"
#include "styles/default/BuiltInStyle.h"

namespace {

void QuietLog(const YString&) {}

// The embedded block in the application resource library (as the library services load it at
// start), the compression streams and the font library bound.
void Prepare()
{
    static YMemoryStream block(const_cast<uint64_t*>(BuiltInResourceBlock), BuiltInResourceBlockSize);
    static const bool done = [] {
        BindLogSink(&QuietLog);
        BindApplicationResources();
        GetApplicationResources().LoadFromMemory(block);
        fontlibrary::Start();
        return true;
    }();
    (void)done;
}

// The built-in package as the style reads it.
std::unique_ptr<YMemoryResourceLibrary> ReadBuiltInPackage()
{
    auto package = std::make_unique<YMemoryResourceLibrary>();
    package->LoadFromStream(GetApplicationResources().Find(YString("ystyle")).GetStream());
    return package;
}

void BM_CreateBuiltInStyle(benchmark::State& state)
{
    Prepare();
    for (auto _ : state) {
        auto style = std::make_unique<YTexturedStyles>();
        style->SetPackage(ReadBuiltInPackage());
        style->ReadDefinition(nullptr);
        benchmark::DoNotOptimize(style.get());
    }
}
// The package fonts and knob strips inflate on worker threads: the CPU time is the process's, so
// that it counts their work, and the real time shows what the caller waits.
BENCHMARK(BM_CreateBuiltInStyle)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// One compressed resource: its stored bytes and its inflated size.
struct Stored {
    std::vector<uint8_t> bytes;
    size_t plainSize = 0;
    bool font = false;  // a font file, which FreeType opens
};

void BM_InflateBuiltInStyle(benchmark::State& state)
{
    Prepare();
    const auto package = ReadBuiltInPackage();
    std::vector<Stored> stored;
    for (int32_t i = 0; i < package->GetEntryCount(); ++i) {
        ResourceEntry& entry = package->GetEntry(i);
        if (!entry.IsCompressed())
            continue;
        const uint8_t* begin = entry.bytes.GetData();
        const std::string id = entry.GetId().ToUTF8StdString();
        Stored s{std::vector<uint8_t>(begin, begin + entry.bytes.GetLength()), 0,
                 id.size() > 4 && id.compare(id.size() - 4, 4, ".ttf") == 0};
        YStream& plain = entry.GetStream();
        char buffer[65536];
        for (int64_t n; (n = plain.Read(buffer, sizeof buffer)) > 0;)
            s.plainSize += size_t(n);
        stored.push_back(std::move(s));
    }
    FT_Library library;
    FT_Init_FreeType(&library);
    std::vector<std::vector<uint8_t>> plain(stored.size());
    for (size_t i = 0; i < stored.size(); ++i)
        plain[i].resize(stored[i].plainSize);
    for (auto _ : state) {
        for (size_t i = 0; i < stored.size(); ++i) {
            uLongf length = uLongf(plain[i].size());
            uncompress(plain[i].data(), &length, stored[i].bytes.data(), uLong(stored[i].bytes.size()));
            if (stored[i].font) {
                FT_Face face;
                if (FT_New_Memory_Face(library, plain[i].data(), FT_Long(length), 0, &face) == 0)
                    FT_Done_Face(face);
            }
        }
        benchmark::DoNotOptimize(plain.data());
    }
    FT_Done_FreeType(library);
}
// Measured as its pair is, so that the two names match.
BENCHMARK(BM_InflateBuiltInStyle)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
