// Installing a package's files (ProcessFileItems in install mode, the file operations of a
// package installation) against tar extracting the same files from a Zstandard archive.
//
// The fixture, made once per process: a package of PackageFiles files of varied sizes
// (PackageMiB MiB in all, deterministic content that compresses about 2:1) in 20 folders,
// written by our writer with Zstandard entries, and the same files on disk packed by
// `tar --zstd -cf`. BM_InstallPackage installs the package into an empty folder (the package's
// MD5 check is left out: tar verifies nothing, and BM_VerifyMd5List times it);
// BM_TarZstdExtract runs `tar --zstd -xf` (an argument vector, no shell) into an empty folder.
// Removing the installed files between iterations is not timed. Both report plain bytes/s.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/FileItems.h"
#include "app/engine/FileOperationContext.h"
#include "core/PathCodec.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YString.h"
#include "io/BindCompressionStreams.h"
#include "io/ResourceLibraryWriter.h"
#include "io/YResourceLibrary.h"
#include "bench/BenchFiles.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

// The package's plain size in MiB and its number of files; a quick run builds with smaller values.
#ifndef QUARRIO_INSTALL_BENCH_MIB
#define QUARRIO_INSTALL_BENCH_MIB 256
#endif
#ifndef QUARRIO_INSTALL_BENCH_FILES
#define QUARRIO_INSTALL_BENCH_FILES 2000
#endif

namespace {

using benchfiles::RemoveTree;
using benchfiles::RunTar;

constexpr int64_t PackageBytes = int64_t{QUARRIO_INSTALL_BENCH_MIB} << 20;
constexpr int32_t PackageFiles = QUARRIO_INSTALL_BENCH_FILES;
constexpr int32_t PackageFolders = 20;

void DropLogLine(const YString&) {}

// Deterministic bytes that compress about 2:1: in every 64 bytes, 32 from a generator and 32
// that repeat the previous piece.
std::string FileContent(int64_t size, uint32_t seed)
{
    std::string bytes(static_cast<size_t>(size), '\0');
    uint64_t state = 0x9E3779B97F4A7C15ull ^ seed;
    for (int64_t at = 0; at < size; at += 64) {
        const int64_t randomEnd = std::min(size, at + 32);
        for (int64_t i = at; i < randomEnd; i += 8) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            const uint64_t value = state >> 11;
            for (int64_t k = i; k < std::min(randomEnd, i + 8); ++k)
                bytes[static_cast<size_t>(k)] = static_cast<char>(value >> (8 * (k - i)));
        }
        for (int64_t i = randomEnd; i < std::min(size, at + 64); ++i)
            bytes[static_cast<size_t>(i)] = bytes[static_cast<size_t>(i - 32)];
    }
    return bytes;
}

// File sizes that vary (weights 1 to 97) and add up to the package size exactly.
std::vector<int64_t> FileSizes()
{
    std::vector<int64_t> weights(PackageFiles);
    int64_t totalWeight = 0;
    for (int32_t i = 0; i < PackageFiles; ++i) {
        weights[i] = (int64_t{i} * 7919 % 97) + 1;
        totalWeight += weights[i];
    }
    std::vector<int64_t> sizes(PackageFiles);
    int64_t assigned = 0;
    for (int32_t i = 0; i < PackageFiles; ++i) {
        sizes[i] = i + 1 == PackageFiles ? PackageBytes - assigned : PackageBytes * weights[i] / totalWeight;
        assigned += sizes[i];
    }
    return sizes;
}

class GeneratedEntries : public ResourceEntryProvider {
public:
    std::map<YElement*, std::pair<int64_t, uint32_t>> entries;  // size, seed
    YStream* OpenEntry(const YString&, YElement& element) override
    {
        auto found = entries.find(&element);
        if (found == entries.end())
            return nullptr;
        auto* stream = new YMemoryStream();
        const std::string bytes = FileContent(found->second.first, found->second.second);
        stream->Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        stream->Seek(0, 0);
        return stream;
    }
};

void MakeFolders(const std::string& path)
{
    YFile::CreatePath(PathFromSystem(path));
}

struct Fixture {
    testsupport::TempFolder folder{"quarrio-bench-"};
    std::string package;
    std::string archive;
    std::string target;
    bool ready = false;

    Fixture()
    {
        BindLogSink(&DropLogLine);
        BindCompressionStreams();
        SilentRun = true;
        FLCloudRun = true;
        UserDataFolder = PathFromSystem(folder / "userdata");
        MakeFolders(folder / "userdata");
        package = folder / "bench.pkgm";
        archive = folder / "bench.tar.zst";
        target = folder / "target";

        YElement root(YString("Item"));
        root.SetAttribute("name", YVariant(YString("Bench")));
        GeneratedEntries provider;
        const std::vector<int64_t> sizes = FileSizes();
        const std::string source = folder / "source";
        std::vector<YElement*> folders;
        for (int32_t f = 0; f < PackageFolders; ++f) {
            const std::string name = "folder" + std::to_string(f);
            YElement* dir = root.AddChild(YString("dir"));
            dir->SetAttribute("name", YVariant(PathFromSystem(name)));
            dir->SetAttribute("op", YVariant(YString("create")));
            folders.push_back(dir);
            MakeFolders(source + "/" + name);
        }
        for (int32_t i = 0; i < PackageFiles; ++i) {
            const std::string folderName = "folder" + std::to_string(i % PackageFolders);
            const std::string name = "file" + std::to_string(i) + ".bin";
            YElement* file = folders[i % PackageFolders]->AddChild(YString("file"));
            file->SetAttribute("name", YVariant(PathFromSystem(name)));
            file->SetAttribute("op", YVariant(YString("create")));
            file->SetAttribute("time", YVariant(YString("2021-03-04 05:06:07")));
            provider.entries[file] = {sizes[i], static_cast<uint32_t>(i)};
            const std::string bytes = FileContent(sizes[i], static_cast<uint32_t>(i));
            std::FILE* out = std::fopen((source + "/" + folderName + "/" + name).c_str(), "wb");
            if (out == nullptr)
                return;
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
        }
        {
            // Zstandard entries written in element order at level 2 (flags 1 and 8, quality 10).
            YFileStream output(PathFromSystem(package), YFileStream::OpenCreate);
            WriteResourceLibrary(YString(), root, output, provider, nullptr, 9, 10);
        }
        if (RunTar({"--zstd", "-cf", archive, "-C", source, "."}) != 0)
            return;
        RemoveTree(source);
        ready = true;
    }
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

void BM_InstallPackage(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    if (!fixture.ready) {
        state.SkipWithError("the fixture could not be made");
        return;
    }
    YResourceLibrary library;
    library.OpenFile(PathFromSystem(fixture.package));
    library.SetAttribute("enabled", YVariant(int32_t(1)));
    library.SetAttribute("currentpath", YVariant(PathFromSystem(fixture.target)));
    FileOperationContext context;
    for (auto _ : state) {
        state.PauseTiming();
        RemoveTree(fixture.target);
        state.ResumeTiming();
        try {
            ProcessFileItems(context, library, &library, nullptr, nullptr);
        } catch (const YException& e) {
            state.SkipWithError(e.message.ToUTF8StdString().c_str());
            break;
        }
    }
    RemoveTree(fixture.target);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * PackageBytes);
    // How much the entries compress (plain bytes per package byte), to keep the fixture honest.
    state.counters["compression"] =
        static_cast<double>(PackageBytes) / static_cast<double>(YFile::GetFileSize(PathFromSystem(fixture.package)));
}
BENCHMARK(BM_InstallPackage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TarZstdExtract(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    if (!fixture.ready) {
        state.SkipWithError("the fixture could not be made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        RemoveTree(fixture.target);
        MakeFolders(fixture.target);
        state.ResumeTiming();
        if (RunTar({"--zstd", "-xf", fixture.archive, "-C", fixture.target}) != 0) {
            state.SkipWithError("tar failed");
            break;
        }
    }
    RemoveTree(fixture.target);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * PackageBytes);
}
BENCHMARK(BM_TarZstdExtract)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
