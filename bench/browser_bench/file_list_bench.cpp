// The file list's fill against the listing it cannot do without, over one folder of 10,000 empty
// ".wav" files ("name 1.wav" ... in a shuffled order) made once per run:
// - BM_FileListFill: YFileListBox::SetFolder with the "Audio files" type, icons off: the folder
//   listed and filtered, one item per file, sorted by the shown names, the list actualised
//   (columns measured);
// - BM_FileListFillIcons: the same with icons: each file's icon looked up by its path;
// - BM_StdFilesystemListSorted: std::filesystem::directory_iterator over the folder, the same
//   extension test, then std::stable_sort of the names with a plain natural comparator.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchStyle.h"
#include "controls/YFileListItem.h"
#include "core/Upward.h"
#include "core/YModule.h"
#include "styles/YTexturedStyles.h"
#include "windows/browser/BrowserTestHelpers.h"
#include "windows/browser/YFileListBox.h"

namespace {

constexpr int32_t FileCount = 10000;

void QuietLog(const YString&) {}

// The folder, the built-in style and a window holding the list; made on first use.
struct Fixture {
    browsertest::FixtureTree tree{"quarrio-browser-bench-"};
    std::unique_ptr<YTexturedStyles> style;
    std::unique_ptr<YControl> window;
    YString folder;
    std::string folderSys;

    Fixture()
    {
        tree.ManyFiles("files", FileCount, "wav");
        folder = tree.Path("files");
        folderSys = tree.Sys("files");
        BindLogSink(&QuietLog);
        style = benchstyle::MakeBuiltInStyle();
        window = std::make_unique<YControl>(nullptr, YString("window"));
        window->SetWindowStyle(style.get());
        window->SetSize(YPoint{600, 400});
        window->UpdateVisualState();
    }
    YFileListBox* MakeList(bool icons)
    {
        auto* list = new YFileListBox(window.get(), YString("FileList"), {.showIcons = icons});
        list->SetSize(YPoint{600, 400});
        list->UpdateVisualState();
        return list;
    }
};

Fixture& Get()
{
    static Fixture fixture;
    return fixture;
}

void Fill(benchmark::State& state, bool icons)
{
    Fixture& f = Get();
    std::unique_ptr<YFileListBox> list(f.MakeList(icons));
    const NamedStringLists& types = GetAudioFileTypes();
    for (auto _ : state) {
        list->SetFolder(f.folder, &types);
        benchmark::DoNotOptimize(list->items->GetCount());
    }
    if (list->GetCount() != int32_t(state.range(0)))
        state.SkipWithError("the list does not hold every file");
}

void BM_FileListFill(benchmark::State& state)
{
    Fill(state, false);
}
BENCHMARK(BM_FileListFill)->Arg(FileCount)->Unit(benchmark::kMillisecond);

void BM_FileListFillIcons(benchmark::State& state)
{
    Fill(state, true);
}
BENCHMARK(BM_FileListFillIcons)->Arg(FileCount)->Unit(benchmark::kMillisecond);

// Natural order as a plain program writes it: letters without case, runs of digits by value.
bool NaturalLess(const std::string& a, const std::string& b)
{
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const unsigned char ca = static_cast<unsigned char>(a[i]);
        const unsigned char cb = static_cast<unsigned char>(b[j]);
        if (std::isdigit(ca) && std::isdigit(cb)) {
            uint64_t va = 0;
            uint64_t vb = 0;
            while (i < a.size() && std::isdigit(static_cast<unsigned char>(a[i])))
                va = va * 10 + uint64_t(a[i++] - '0');
            while (j < b.size() && std::isdigit(static_cast<unsigned char>(b[j])))
                vb = vb * 10 + uint64_t(b[j++] - '0');
            if (va != vb)
                return va < vb;
            continue;
        }
        const int la = std::tolower(ca);
        const int lb = std::tolower(cb);
        if (la != lb)
            return la < lb;
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

bool IsAudioExtension(const std::filesystem::path& path)
{
    static const std::vector<std::string> extensions{"aif", "aiff", "flac", "mp3", "rf64", "wav", "yaf"};
    std::string extension = path.extension().string();
    if (extension.empty())
        return false;
    extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return std::binary_search(extensions.begin(), extensions.end(), extension);
}

void BM_StdFilesystemListSorted(benchmark::State& state)
{
    Fixture& f = Get();
    size_t listed = 0;
    for (auto _ : state) {
        std::vector<std::string> names;
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(f.folderSys)) {
            if (entry.is_regular_file() && IsAudioExtension(entry.path()))
                names.push_back(entry.path().filename().string());
        }
        std::stable_sort(names.begin(), names.end(), NaturalLess);
        listed = names.size();
        benchmark::DoNotOptimize(names.data());
    }
    if (listed != size_t(state.range(0)))
        state.SkipWithError("the listing does not hold every file");
}
BENCHMARK(BM_StdFilesystemListSorted)->Arg(FileCount)->Unit(benchmark::kMillisecond);

}  // namespace
