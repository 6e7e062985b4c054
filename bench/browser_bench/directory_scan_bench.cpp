// Reading a folder of 10,000 subfolders as the directory tree does with settings and icons
// (ScanSubdirectories: each folder's ".dirsettings", its icon, the drive-root and ready tests,
// then the sort by rank and natural order) against std::filesystem listing the same folders and
// std::stable_sort of their names with a plain natural comparator. The folder is made once per
// run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/PathCodec.h"
#include "windows/browser/BrowserTestHelpers.h"
#include "windows/browser/DirectoryNode.h"

namespace {

// The fixture tree holding "folders <count>" with count subfolders, made on first use.
const browsertest::FixtureTree& FoldersTree(int32_t count)
{
    static std::unique_ptr<browsertest::FixtureTree> tree;
    static int32_t made = -1;
    if (made != count) {
        tree = std::make_unique<browsertest::FixtureTree>("quarrio-bench-folders-");
        tree->ManyFolders("folders", count);
        made = count;
    }
    return *tree;
}

// Natural order: runs of digits by their value, other characters ignoring ASCII case.
bool NaturalLess(const std::string& a, const std::string& b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const unsigned char ca = a[i], cb = b[j];
        if (std::isdigit(ca) && std::isdigit(cb)) {
            size_t ei = i, ej = j;
            while (ei < a.size() && a[ei] == '0')
                ++ei;
            while (ej < b.size() && b[ej] == '0')
                ++ej;
            size_t di = ei, dj = ej;
            while (di < a.size() && std::isdigit(static_cast<unsigned char>(a[di])))
                ++di;
            while (dj < b.size() && std::isdigit(static_cast<unsigned char>(b[dj])))
                ++dj;
            if (di - ei != dj - ej)
                return di - ei < dj - ej;
            const int order = a.compare(ei, di - ei, b, ej, dj - ej);
            if (order != 0)
                return order < 0;
            i = di;
            j = dj;
            continue;
        }
        const int la = std::tolower(ca), lb = std::tolower(cb);
        if (la != lb)
            return la < lb;
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

void BM_DirectoryScanSettings(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    const YString path = FoldersTree(count).Path("folders");
    for (auto _ : state) {
        DirectoryNode root(path, {.loadSettings = true}, 0);
        root.ScanSubdirectories();
        if (root.GetChildCount() != count) {
            state.SkipWithError("not every folder was listed");
            return;
        }
        benchmark::DoNotOptimize(root.GetChild(count - 1));
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DirectoryScanSettings)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_StdFilesystemListFoldersSorted(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    const std::string path = FoldersTree(count).Sys("folders");
    for (auto _ : state) {
        std::vector<std::string> names;
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(path)) {
            std::string name = entry.path().filename().string();
            if (entry.is_directory() && !name.empty() && name[0] != '.')
                names.push_back(std::move(name));
        }
        std::stable_sort(names.begin(), names.end(), NaturalLess);
        if (int32_t(names.size()) != count) {
            state.SkipWithError("not every folder was listed");
            return;
        }
        benchmark::DoNotOptimize(names.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StdFilesystemListFoldersSorted)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
