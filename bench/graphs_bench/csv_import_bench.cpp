// Envelope point files: the menu's import against a plain reader of the same file.
//
// BM_ImportCsv/N vs BM_CsvFromCharsReference/N: a file of N "x;y" lines (CR LF, six decimals, x in
// a shuffled order) read from the page cache. Ours opens and reads the file, splits its lines,
// turns ',' into the decimal point, clamps, replaces the N points of an envelope (without a
// maximum), sorts them and validates (Update). The reference reads the file with one read, parses
// it with std::from_chars into (x, y) pairs and sorts them by x.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/PathCodec.h"
#include "graphs/envelopegraph/EnvelopeGraph.h"
#include "graphs/tools/EnvelopeCsvFiles.h"

namespace {

namespace fs = std::filesystem;

// The file of n lines, written once per size and removed at exit.
struct CsvFile {
    fs::path path;

    explicit CsvFile(int32_t n)
    {
        path = fs::temp_directory_path() /
               ("quarrio-bench-csv-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".csv");
        std::ofstream out(path, std::ios::binary);
        char line[64];
        for (int32_t i = 0; i < n; ++i) {
            // A fixed permutation of the x steps: the sort has real work.
            const int64_t k = (int64_t(i) * 40503) % n;
            const int length =
                std::snprintf(line, sizeof(line), "%.6f;%.6f\r\n", double(k) / n, 0.5 + 0.4 * ((i * 7) % 13 - 6) / 6.0);
            out.write(line, length);
        }
    }
    ~CsvFile()
    {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
};

const CsvFile& FileOf(int32_t n)
{
    static std::map<int32_t, std::unique_ptr<CsvFile>> files;
    std::unique_ptr<CsvFile>& file = files[n];
    if (file == nullptr)
        file = std::make_unique<CsvFile>(n);
    return *file;
}

void BM_ImportCsv(benchmark::State& state)
{
    const auto n = int32_t(state.range(0));
    const YString path = PathFromSystem(FileOf(n).path.string());
    EnvelopeGraph graph;
    for (auto _ : state) {
        const int32_t added = ImportEnvelopeCsvFile(graph, path, ReplacePoints::Yes);
        benchmark::DoNotOptimize(added);
    }
    if (graph.GetEnvelope()->GetPointCount() != n)
        state.SkipWithError("the import did not give every line as a point");
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ImportCsv)->Arg(65536)->Unit(benchmark::kMillisecond);

void BM_CsvFromCharsReference(benchmark::State& state)
{
    const auto n = int32_t(state.range(0));
    const std::string path = FileOf(n).path.string();
    std::vector<std::pair<double, double>> pairs;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        struct stat info {};
        ::fstat(fd, &info);
        std::string bytes(size_t(info.st_size), '\0');
        const ssize_t got = ::read(fd, bytes.data(), bytes.size());
        ::close(fd);
        const char* at = bytes.data();
        const char* const end = at + (got > 0 ? got : 0);
        pairs.clear();
        while (at < end) {
            double x = 0, y = 0;
            at = std::from_chars(at, end, x).ptr;
            if (at < end && *at == ';')
                ++at;
            at = std::from_chars(at, end, y).ptr;
            while (at < end && (*at == '\r' || *at == '\n'))
                ++at;
            pairs.emplace_back(x, y);
        }
        std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        benchmark::DoNotOptimize(pairs.data());
    }
    if (int32_t(pairs.size()) != n)
        state.SkipWithError("the reference did not read every line");
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CsvFromCharsReference)->Arg(65536)->Unit(benchmark::kMillisecond);

}  // namespace
