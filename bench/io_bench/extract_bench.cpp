// Reading resource-library entries against libzstd's own streaming decompression.
//
// The fixture: a library of 4 MiB entries of text-like data (256 MiB in all), written once per
// process by our writer in sequential mode (flags 9: Zstandard entries at quality 10, level 2).
//
// BM_ResourceLibraryExtract: every entry opened from the mapped library and read in 1 MiB
// pieces, as an extraction does. BM_ZstdStreamDecompress: the same stored frames, taken from
// a copy of the file in memory, expanded with ZSTD_decompressStream into a 1 MiB buffer. Both
// report the plain bytes per second. The argument is the library's plain size in MiB.

#include <benchmark/benchmark.h>
#include <zstd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/YFileStream.h"
#include "core/YString.h"
#include "io/BindCompressionStreams.h"
#include "io/ResourceLibraryWriter.h"
#include "io/YResourceLibrary.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

namespace {

constexpr int64_t EntrySize = int64_t(4) << 20;
constexpr int64_t PieceSize = int64_t(1) << 20;

// Word salad from a small generator: compresses about 3:1, like presets and documents.
class TextStream : public YStream {
public:
    TextStream(int64_t size, uint32_t seed) : size(size), left(size), state(0x9E3779B97F4A7C15ull ^ seed) {}

    int64_t Read(void* buffer, int64_t count) override
    {
        static const char* const words[16] = {"preset ", "bank ",   "osc ",    "filter ",  "cutoff ",  "lfo ",
                                              "env ",    "attack ", "decay ",  "sustain ", "release ", "gain ",
                                              "pan ",    "voice\n", "unison ", "drive "};
        char* out = static_cast<char*>(buffer);
        int64_t produced = 0;
        count = std::min(count, left);
        while (produced < count) {
            if (pendingLength == pendingUsed) {
                state = state * 6364136223846793005ull + 1442695040888963407ull;
                uint32_t r = static_cast<uint32_t>(state >> 33);
                int n = 0;
                const char* word = words[r & 15];
                while (*word)
                    pending[n++] = *word++;
                if (r & 0x100)
                    pending[n++] = static_cast<char>('0' + (r >> 9) % 10);
                pendingLength = n;
                pendingUsed = 0;
            }
            int64_t take = std::min<int64_t>(pendingLength - pendingUsed, count - produced);
            for (int64_t i = 0; i < take; ++i)
                out[produced + i] = pending[pendingUsed + i];
            pendingUsed += static_cast<int>(take);
            produced += take;
        }
        left -= produced;
        return produced;
    }
    int64_t GetSize() override { return size; }

private:
    int64_t size = 0;
    int64_t left;
    uint64_t state;
    char pending[16] = {};
    int pendingLength = 0;
    int pendingUsed = 0;
};

class GeneratedProvider : public ResourceEntryProvider {
public:
    YStream* OpenEntry(const YString&, YElement& element) override
    {
        if (!element.IsNamed(YString("file")))
            return nullptr;
        return new TextStream(EntrySize, seed++);
    }

private:
    uint32_t seed = 1;
};

struct Fixture {
    testsupport::TempFolder folder{"quarrio-bench-"};
    YResourceLibrary library;
    std::vector<YElement*> entries;
    std::string file;                               // the whole library in memory (the reference)
    std::vector<std::pair<size_t, size_t>> frames;  // start and length of each stored entry
    int64_t plainBytes = 0;

    explicit Fixture(int64_t mebibytes)
    {
        BindCompressionStreams();
        YElement root(YString("Bench"));
        int64_t count = std::max<int64_t>(1, (mebibytes << 20) / EntrySize);
        for (int64_t i = 0; i < count; ++i) {
            YElement* entry = root.AddChild(YString("file"));
            entry->SetAttribute(YKey("path"), YVariant(YString::FromInteger(i)));
        }
        std::string path = folder / "bench.lib";
        {
            YFileStream output(YString::FromLatin1(path.c_str()), YFileStream::OpenCreate);
            GeneratedProvider provider;
            WriteResourceLibrary(YString(), root, output, provider, nullptr, 9, 10);
            output.CloseChecked();
        }
        library.OpenFile(YString::FromLatin1(path.c_str()));
        for (YElement* e = library.firstChild; e; e = e->nextSibling)
            entries.push_back(e);
        file = testsupport::ReadFileBytes(path);
        for (size_t i = 0; i < entries.size(); ++i) {
            size_t start = static_cast<size_t>(entries[i]->GetRequiredAttribute(YKey("filestart")).ToInt64());
            size_t end = i + 1 < entries.size()
                             ? static_cast<size_t>(entries[i + 1]->GetRequiredAttribute(YKey("filestart")).ToInt64())
                             : static_cast<size_t>(library.GetDefinitionStart());
            frames.push_back({start, end - start});
            plainBytes += entries[i]->GetRequiredAttribute(YKey("filesize")).ToInt64();
        }
    }
};

// One fixture per size for the whole process, built outside the timed loops.
Fixture& GetFixture(int64_t mebibytes)
{
    static std::map<int64_t, std::unique_ptr<Fixture>> fixtures;
    std::unique_ptr<Fixture>& fixture = fixtures[mebibytes];
    if (!fixture)
        fixture = std::make_unique<Fixture>(mebibytes);
    return *fixture;
}

void BM_ResourceLibraryExtract(benchmark::State& state)
{
    Fixture& fixture = GetFixture(state.range(0));
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[PieceSize]);
    for (auto _ : state) {
        int64_t total = 0;
        for (YElement* element : fixture.entries) {
            std::unique_ptr<LayeredMemoryStream> entry = fixture.library.OpenFileEntry(*element);
            while (true) {
                int64_t got = entry->Read(buffer.get(), PieceSize);
                total += got;
                if (got < PieceSize)
                    break;
            }
        }
        if (total != fixture.plainBytes)
            state.SkipWithError("entries read short");
        benchmark::DoNotOptimize(buffer.get());
    }
    state.SetBytesProcessed(state.iterations() * fixture.plainBytes);
}

void BM_ZstdStreamDecompress(benchmark::State& state)
{
    Fixture& fixture = GetFixture(state.range(0));
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[PieceSize]);
    ZSTD_DCtx* context = ZSTD_createDCtx();
    for (auto _ : state) {
        int64_t total = 0;
        for (const auto& frame : fixture.frames) {
            ZSTD_DCtx_reset(context, ZSTD_reset_session_only);
            ZSTD_inBuffer input{fixture.file.data() + frame.first, frame.second, 0};
            size_t result = 1;
            while (result != 0) {
                ZSTD_outBuffer output{buffer.get(), static_cast<size_t>(PieceSize), 0};
                result = ZSTD_decompressStream(context, &output, &input);
                if (ZSTD_isError(result)) {
                    state.SkipWithError("invalid frame");
                    break;
                }
                total += static_cast<int64_t>(output.pos);
                if (output.pos == 0 && input.pos == input.size)
                    break;
            }
        }
        if (total != fixture.plainBytes)
            state.SkipWithError("frames expanded short");
        benchmark::DoNotOptimize(buffer.get());
    }
    ZSTD_freeDCtx(context);
    state.SetBytesProcessed(state.iterations() * fixture.plainBytes);
}

// 256 MiB of plain data; smaller sizes are for trying the benchmark by hand.
BENCHMARK(BM_ResourceLibraryExtract)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZstdStreamDecompress)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace
