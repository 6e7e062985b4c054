// The list box against the work it cannot do without, with the built-in style and the software
// drawer, over 10,000 text items ("Preset 04711") with check boxes:
// - BM_ListBoxPaint: a 400 x 600 list scrolled to the middle painted whole; BM_ListRowsDirect:
//   the same visible rows painted straight through the style's row and check-box painting and
//   the items' painters into the same rectangles. Painting starts at the first visible row and
//   stops below the area, so the rows above and below cost nothing.
// - BM_ListBoxActualise: Actualise with a measured row height (item height 0); BM_MeasureItem-
//   Heights: the same 10,000 GetHeightForWidth calls in a loop. Actualise measures each item once.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchStyle.h"
#include "controls/ControlInternals.h"
#include "controls/YListItemSource.h"
#include "controls/lists/YListBox.h"
#include "controls/lists/YTextListItem.h"
#include "core/Upward.h"
#include "core/YFileStream.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/fonts/FontLibrary.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "io/ApplicationResourceLibrary.h"
#include "io/YMemoryResourceLibrary.h"
#include "styles/YTexturedStyles.h"
#include "styles/default/BuiltInStyle.h"

namespace {

constexpr int32_t ItemCount = 10000;

void QuietLog(const YString&) {}

// The built-in style read once, a window styled by it and a list of the items.
struct Fixture {
    std::unique_ptr<YTexturedStyles> style;
    std::unique_ptr<YControl> window;
    YListBox* list = nullptr;
    YBitmap target{400, 600};

    Fixture()
    {
        BindLogSink(&QuietLog);
        style = benchstyle::MakeBuiltInStyle();
        window = std::make_unique<YControl>(nullptr, YString("window"));
        window->SetWindowStyle(style.get());
        window->SetSize(YPoint{400, 600});
        window->UpdateVisualState();
        list = new YListBox(window.get(), YString("presets"));
        auto* items = new PtrArray<YListBoxItem>;
        list->itemSource = new YListItemArray(items, ListItemOwnership::Owned);
        list->listFlags |= YListControl::ItemChecks;
        for (int32_t i = 0; i < ItemCount; ++i) {
            auto* item = new YTextListItem;
            char text[32];
            std::snprintf(text, sizeof text, "Preset %05d", i);
            item->painter.SetText(YString::FromLatin1(text));
            item->SetCheckState(int8_t(i % 3));
            items->Add(item);
        }
        list->SetSize(YPoint{400, 600});
        list->UpdateVisualState();
    }
    void ScrollToMiddle()
    {
        list->EnsureVisible(ItemCount / 2);
        list->Actualise();
    }
    // A drawer over the whole target: the clip lives in the shared bitmap, and the direct
    // reference leaves it at its last row, which the list's paint would otherwise take as all
    // there is to paint.
    YDrawerToYBitmap Drawer()
    {
        target.SetWholeClip();
        return YDrawerToYBitmap(&target, controlinternals::StyleContextOf(*list));
    }
};

Fixture& Get()
{
    static Fixture fixture;
    return fixture;
}

void BM_ListBoxPaint(benchmark::State& state)
{
    Fixture& f = Get();
    f.list->itemHeight = 0;
    f.ScrollToMiddle();
    YDrawerToYBitmap drawer = f.Drawer();
    for (auto _ : state) {
        f.list->Paint(drawer);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ListBoxPaint)->Arg(ItemCount)->Unit(benchmark::kMicrosecond);

void BM_ListRowsDirect(benchmark::State& state)
{
    Fixture& f = Get();
    f.list->itemHeight = 0;
    f.ScrollToMiddle();
    YDrawerToYBitmap drawer = f.Drawer();
    YStyles* style = f.list->GetScaledStyle();
    struct Row {
        YRect rect;
        YRect box;
        YRect content;
        YListBoxItem* item;
        uint8_t flags;
    };
    std::vector<Row> rows;
    const YRect client = f.list->GetClientArea();
    for (int32_t i = 0; i < f.list->GetCount(); ++i) {
        const YRect rect = f.list->GetItemRect(i);
        if (rect.y1 < client.y0)
            continue;
        if (rect.y0 > client.y1)
            break;
        const YRect box = f.list->GetCheckBoxRect(rect);
        const YRect content{box.x1 + 1 + f.list->checkBoxMargin + 2, rect.y0, rect.x1 - 2, rect.y1};
        rows.push_back(Row{rect, box, content, f.list->GetItem(i), f.list->GetItem(i)->GetItemFlags()});
    }
    const uint8_t alignment = 1;
    for (auto _ : state) {
        for (const Row& row : rows) {
            drawer.SetClip(IntersectRect(row.rect, client));
            style->PaintListItem(f.list, drawer, row.rect, ListItemState(row.flags));
            style->PaintCheckIcon(f.list, drawer, row.flags & ItemFlagCheckMask, row.box);
            YTextPainterPtr painter = row.item->GetPainter(f.list, row.flags);
            painter->Paint(painter, drawer, row.content, &alignment, 255);
        }
        benchmark::ClobberMemory();
    }
    state.counters["rows"] = double(rows.size());
}
BENCHMARK(BM_ListRowsDirect)->Arg(ItemCount)->Unit(benchmark::kMicrosecond);

void BM_ListBoxActualise(benchmark::State& state)
{
    Fixture& f = Get();
    f.list->itemHeight = 0;
    for (auto _ : state) {
        f.list->Actualise();
        benchmark::DoNotOptimize(f.list->rowHeight);
    }
}
BENCHMARK(BM_ListBoxActualise)->Arg(ItemCount)->Unit(benchmark::kMillisecond);

void BM_MeasureItemHeights(benchmark::State& state)
{
    Fixture& f = Get();
    const YRect client = f.list->GetClientArea();
    const int32_t width = client.x1 - client.x0 + 1 - (2 * f.list->checkBoxMargin + f.list->checkBoxSize);
    for (auto _ : state) {
        int32_t tallest = 0;
        for (int32_t i = 0; i < f.list->GetCount(); ++i)
            tallest = std::max(tallest, f.list->GetItem(i)->GetHeightForWidth(f.list, width, 0));
        benchmark::DoNotOptimize(tallest);
    }
}
BENCHMARK(BM_MeasureItemHeights)->Arg(ItemCount)->Unit(benchmark::kMillisecond);

}  // namespace
