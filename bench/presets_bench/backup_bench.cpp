// The backup of all presets against libzstd compressing the same files.
//
// The fixture: 200 preset files of packed presets (about 100 KiB each, 20 MiB in all) in a
// brand folder of their own, made once per process.
//
// BM_PresetBackup: WritePresetBackup of the folder into a pack file (Zstandard level 20 in the
// task queue's parallel tasks, the definition, the rename into place). BM_ZstdLevel20Files:
// the same files read and compressed one by one with ZSTD_compressCCtx at level 20 on as many
// threads as the task queue has workers, each result appended to one output file under a
// lock. Both report the plain bytes per second.

#include <benchmark/benchmark.h>
#include <zstd.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Paths.h"
#include "core/YFileStream.h"
#include "core/YModule.h"
#include "core/YString.h"
#include "core/YTaskQueue.h"
#include "io/BindCompressionStreams.h"
#include "presets/PresetPacking.h"
#include "presets/PresetTree.h"
#include "presets/window/PresetBackup.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

namespace {

constexpr int32_t FileCount = 200;
constexpr int64_t FileSize = int64_t(100) << 10;

struct Fixture {
    testsupport::TempFolder folder{"quarrio-backup-bench-"};
    std::string brand;
    std::vector<std::string> files;
    int64_t bytes = 0;

    Fixture()
    {
        BindCompressionStreams();
        brand = folder / "brand";
        folder.Write("brand/.keep", "");
        uint64_t state = 0x9E3779B97F4A7C15ull;
        const auto next = [&state] {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            return static_cast<uint32_t>(state >> 33);
        };
        for (int32_t f = 0; f < FileCount; ++f) {
            const std::string relative = "Product" + std::to_string(f % 4) + "/type" + std::to_string(f) + ".presets";
            YElement tree;
            InitPresetTree(tree, YString("type"));
            std::string saved;
            for (int32_t batch = 0; int64_t(saved.size()) < FileSize; ++batch) {
                for (int32_t p = 0; p < 20; ++p) {
                    YElement* preset = tree.AddChild(YString("preset"));
                    preset->SetAttribute(YKey("name"),
                                         YVariant(YString("Preset ") + YString::FromInteger(batch * 20 + p)));
                    for (int32_t a = 0; a < 40; ++a)
                        preset->SetAttribute(YKey(YString("P") + YString::FromInteger(a)),
                                             YVariant(int32_t(next() % 1000)));
                }
                PackPresetTree(tree);
                YMemoryStream out;
                tree.SaveYBX(out, false);
                saved.assign(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetLength()));
            }
            files.push_back(folder.Write("brand/" + relative, saved));
            bytes += int64_t(saved.size());
        }
    }
};

Fixture& Files()
{
    static Fixture fixture;
    return fixture;
}

int32_t TaskQueueWorkers()
{
    YTaskQueue& queue = GetLibraryState().GetGeneralTaskQueue();
    queue.SetWorkerCount(false, -1);
    return queue.GetWorkerCount();
}

void BM_PresetBackup(benchmark::State& state)
{
    Fixture& fixture = Files();
    const YString brand = PathFromSystemBytes(fixture.brand);
    const YString target = PathFromSystemBytes(fixture.folder / "all.presetbackup");
    for (auto _ : state)
        benchmark::DoNotOptimize(WritePresetBackup(brand, target, nullptr).GetCount());
    state.SetBytesProcessed(state.iterations() * fixture.bytes);
}
BENCHMARK(BM_PresetBackup)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZstdLevel20Files(benchmark::State& state)
{
    Fixture& fixture = Files();
    const int32_t threads = TaskQueueWorkers();
    const std::string target = fixture.folder / "reference.zst";
    for (auto _ : state) {
        std::ofstream output(target, std::ios::binary | std::ios::trunc);
        std::mutex outputLock;
        std::atomic<size_t> nextFile{0};
        std::vector<std::thread> workers;
        for (int32_t t = 0; t < threads; ++t) {
            workers.emplace_back([&] {
                ZSTD_CCtx* context = ZSTD_createCCtx();
                std::string compressed;
                for (size_t i = nextFile++; i < fixture.files.size(); i = nextFile++) {
                    std::ifstream input(fixture.files[i], std::ios::binary);
                    const std::string plain((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
                    compressed.resize(ZSTD_compressBound(plain.size()));
                    const size_t size = ZSTD_compressCCtx(context, compressed.data(), compressed.size(), plain.data(),
                                                          plain.size(), 20);
                    std::lock_guard<std::mutex> hold(outputLock);
                    output.write(compressed.data(), std::streamsize(size));
                }
                ZSTD_freeCCtx(context);
            });
        }
        for (std::thread& worker : workers)
            worker.join();
        output.close();
    }
    state.SetBytesProcessed(state.iterations() * fixture.bytes);
}
BENCHMARK(BM_ZstdLevel20Files)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
