/*
 * Builds the ticks of a graph axis and decides which labels fit into a view of it. The Build
 * methods replace the items with ticks at fractions 0..1 of the axis, each with a level from 0,
 * the coarsest, to 3. ComputeAxisTicks then maps the items to pixels for a zoom window, places
 * labels from coarse to fine and turns those without room into small lines. It keeps its working
 * values in the items themselves, so building and placing both run under the grid's lock.
 */
#include "graphs/editor/GraphGrid.h"

#include <algorithm>
#include <cmath>

#include "core/FloatConversion.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/fonts/TextLayout.h"
#include "text/NumberText.h"

namespace {

constexpr double Tolerance = 1e-10;

// The first of the divisors that divides n, or 0.
int32_t FirstDivisor(int32_t n)
{
    // The order decides, not the size: 24 gives 6 although 8 divides it too, and 7 gives 0.
    for (int32_t d : {5, 10, 6, 8, 4, 9, 3, 2})
        if (n % d == 0)
            return d;
    return 0;
}

uint8_t LevelOf(int64_t t, int64_t total, const GridSteps& steps)
{
    // Tested from coarse to fine, because a multiple of the total is a multiple of the steps as
    // well. With total 100 and steps 20, 5 and 1, 200 is level 0, 40 level 1, 15 level 2 and 7
    // level 3.
    if (t % total == 0)
        return 0;
    if (t % steps.s1 == 0)
        return 1;
    if (t % steps.s2 == 0)
        return 2;
    return 3;
}

// The advance over range units that keeps at most MaxItems ticks: the finest of the steps that
// fits, else the smallest multiple of the total that does (range / advance + 1 ticks).
int64_t FittingAdvance(int64_t range, const GridSteps& steps, int64_t total)
{
    // Counted in intervals, one fewer than the ticks.
    const int64_t limit = GraphGrid::MaxItems - 1;
    for (int64_t advance : {int64_t(steps.s3), int64_t(steps.s2), int64_t(steps.s1), total})
        if ((range + advance - 1) / advance <= limit)
            return advance;
    // Rounded up twice: to the least advance that fits, then to a multiple of the total. With a
    // limit of 10, range 1005 and total 25, least is 101 and the advance 125, which makes 9
    // intervals.
    const int64_t least = (range + limit - 1) / limit;
    return (least + total - 1) / total * total;
}

bool IsWholeMilliseconds(double seconds)
{
    // Compared with a tolerance because seconds * 1000 is rarely exact in binary. The bound keeps
    // the later conversion to int32 in range.
    const double ms = seconds * 1000;
    return std::fabs(ms) < 2147483647.0 && std::fabs(ms - std::nearbyint(ms)) < Tolerance;
}

bool Overlaps(int64_t a0, int64_t a1, int64_t p0, int64_t p1)
{
    // An empty label ends one pixel before it starts; max makes it count as one pixel wide.
    return a0 <= p1 && std::max(a1, a0) >= p0;
}

}  // namespace

GridSteps ComputeGridSteps(int32_t total)
{
    // For a positive total, s1 divides the total and each finer step divides the one before it,
    // which LevelOf relies on. Totals outside the table are divided up to three times: 240 / 5 =
    // 48, 48 / 6 = 8, 8 / 8 = 1.
    if (total < 10)
        return {1, 1, 1};
    switch (total) {
    case 10:
    case 12: return {2, 1, 1};
    case 20:
    case 25: return {5, 1, 1};
    case 50: return {10, 2, 1};
    case 60:
    case 100: return {20, 5, 1};
    case 180: return {60, 10, 2};
    default: break;
    }
    GridSteps steps;
    int32_t d = FirstDivisor(total);
    if (d == 0)
        return {total, total, total};
    steps.s1 = total / d;
    d = FirstDivisor(steps.s1);
    if (d == 0 || steps.s1 == 1)
        return {steps.s1, steps.s1, steps.s1};
    steps.s2 = steps.s1 / d;
    d = FirstDivisor(steps.s2);
    steps.s3 = (d == 0 || steps.s2 == 1) ? steps.s2 : steps.s2 / d;
    return steps;
}

GraphGrid::GraphGrid(GraphGridContent content)
{
    if (content != GraphGridContent::BarsAndBeats)
        return;
    // Four bars of four beats at sixteenths of the axis: k = 4 is labelled "2" at level 0, k = 5
    // "2.2" at level 1.
    for (int32_t k = 0; k < 16; ++k) {
        YString text = YString::FromInteger(k / 4 + 1);
        if (k % 4 != 0) {
            text += u'.';
            text += YString::FromInteger(k % 4 + 1);
        }
        Add(k / 16.0, MakeTextPainter(text, TextLayout::SingleLineVCenter), k % 4 == 0 ? 0 : 1);
    }
    // An empty label closes the axis, since the last item is treated as its end when labels are
    // placed.
    Add(1, MakeTextPainter(YString(), TextLayout::SingleLineVCenter), 0);
}

GraphGrid::~GraphGrid()
{
    DeleteItems();
}

void GraphGrid::DeleteItems()
{
    // Takes no lock, so the methods that call it on a live grid hold it already. The array is
    // moved out first, so items does not point at what is being deleted.
    PtrArray<GraphGridItem> old = std::move(items);
    for (int32_t i = 0; i < old.GetCount(); ++i)
        delete old[i];
}

void GraphGrid::Clear()
{
    ScopedLock hold(lock);
    DeleteItems();
}

void GraphGrid::Add(double value, const YTextPainterPtr& label, uint8_t level)
{
    auto* item = new GraphGridItem;
    item->label = label;
    item->value = value;
    item->level = level;
    // Sorted by value, so the first and last items are the ends of the axis, as ComputeAxisTicks
    // expects. The caller holds the lock, and the grid owns the item.
    items.InsertSorted(item, [](const GraphGridItem* i) { return i->value; });
}

void GraphGrid::AddLine(double position, const YTextPainterPtr& label)
{
    ScopedLock hold(lock);
    Add(position, label, 0);
}

void GraphGrid::BuildGraphGrid(double first, double last, double total)
{
    BuildIntegers(first, last, total, NumberLabel::Percent, LastTick::Included);
}

void GraphGrid::BuildNumbers(double first, double last, double total)
{
    BuildIntegers(first, last, total, NumberLabel::Plain, LastTick::Included);
}

void GraphGrid::BuildSteps(double first, double last, double total)
{
    BuildIntegers(first, last, total, NumberLabel::Plain, LastTick::Excluded);
}

void GraphGrid::BuildIntegers(double first, double last, double total, NumberLabel label, LastTick lastTick)
{
    ScopedLock hold(lock);
    DeleteItems();
    if (!std::isfinite(first) || !std::isfinite(last) || !std::isfinite(total))
        return;
    // Widened to 64 bits so that neither the difference nor the running tick overflows.
    const int64_t f = RoundToInt32(first), l = RoundToInt32(last);
    const int64_t units = std::max(1, RoundToInt32(total));
    if (l <= f)
        return;
    const GridSteps steps = ComputeGridSteps(int32_t(units));
    const int64_t range = l - f;
    const int64_t advance = FittingAdvance(range, steps, units);
    for (int64_t t = f; lastTick == LastTick::Included ? t <= l : t < l; t += advance) {
        YString text = YString::FromInteger(t);
        if (label == NumberLabel::Percent)
            text += u'%';
        // The position counts from the first number, the level from zero. From 0 to 50 with total
        // 100, a tick at 25 sits at 0.5 and has level 2.
        Add(double(t - f) / double(range), MakeTextPainter(text, TextLayout::SingleLineVCenter),
            LevelOf(t, units, steps));
    }
    // The last number gets no label of its own here, but the axis still needs an end item at 1.
    if (lastTick == LastTick::Excluded)
        Add(1, MakeTextPainter(YString(), TextLayout::SingleLineVCenter), 0);
}

void GraphGrid::BuildTime(double start, double end, double step, double labelEnd)
{
    ScopedLock hold(lock);
    DeleteItems();
    if (labelEnd == TimeLabelEndIsEnd)
        labelEnd = end;
    if (!std::isfinite(start) || !std::isfinite(end) || !std::isfinite(step) || !std::isfinite(labelEnd))
        return;
    if (start >= end || step <= 0)
        return;
    if (IsWholeMilliseconds(start) && IsWholeMilliseconds(end) && IsWholeMilliseconds(step) &&
        std::fabs(labelEnd * 1000) < 2147483647.0) {
        const int64_t stepMs = RoundToInt32(step * 1000), a = RoundToInt32(start * 1000);
        // Kept unrounded, because labelEnd need not fall on a whole millisecond. It stands for
        // position 1, so the last tick may lie slightly off the end.
        const double e = labelEnd * 1000;
        const int64_t lastMs = RoundToInt32(e);
        const bool shortLabels = end * 1000 <= 10000;
        if (lastMs <= a)
            return;
        // The step plays the part of the total: at 500 ms the finer steps are 100, 20 and 4, and
        // whole multiples of 500 are level 0.
        const GridSteps steps = ComputeGridSteps(int32_t(stepMs));
        const int64_t advance = FittingAdvance(lastMs - a, steps, stepMs);
        for (int64_t t = a; t <= lastMs; t += advance)
            Add(double(t - a) / (e - double(a)),
                MakeTextPainter(FormatMilliseconds(int32_t(t), shortLabels), TextLayout::SingleLineVCenter),
                LevelOf(t, stepMs, steps));
        return;
    }
    // Times off the millisecond grid tick by the step itself, or by the smallest multiple of it
    // that keeps the items within the limit.
    const double intervals = (end - start) / step;
    // Rounded up to a whole factor, so ticks stay on multiples of the step: 2.5 times the allowed
    // intervals gives 3.
    const double factor = intervals > MaxItems - 1 ? std::ceil(intervals / (MaxItems - 1)) : 1;
    const double advance = step * factor;
    for (int32_t i = 0; i < MaxItems; ++i) {
        // Multiplied afresh rather than added up, so rounding errors do not grow along the axis.
        const double w = start + i * advance;
        if (w > end)
            break;
        Add((w - start) / (end - start),
            MakeTextPainter(FormatMilliseconds(RoundToInt32(w * 1000), true), TextLayout::SingleLineVCenter), 0);
    }
}

namespace {

// Where the view puts a value: its start and zoom, and the pixels along the axis.
struct ViewMapping {
    double start;
    double scale;
    int64_t p0;
    int64_t p1;
};

// Each item's place in the view and its pixel, and the extent along the axis of the label it
// may show: the ends always, the others up to the shown level.
void PlaceItems(PtrArray<GraphGridItem>& items, YDrawer& drawer, const GraphTickOptions& options, StyleFont fontIndex,
                const ViewMapping& view, bool vertical, int32_t shownLevel)
{
    const int32_t n = items.GetCount();
    const int64_t p0 = view.p0, p1 = view.p1;
    for (int32_t i = 0; i < n; ++i) {
        GraphGridItem& item = *items[i];
        item.viewPos = (item.value - view.start) * view.scale;
        item.pixel = item.viewPos * double(p1 - p0) + double(p0);
        // These fields still hold the results of the previous call, perhaps for another view. An
        // item that shows no label keeps extent 0.
        item.extent = 0;
        item.rect = NoRect;
        const bool end = i == 0 || i == n - 1;
        if (!options.labels || item.label.IsEmpty() || (item.level > shownLevel && !end))
            continue;
        // Own leaves the label its font. Edit first separates a label that is shared with other
        // handles, so those keep theirs.
        if (fontIndex != StyleFont::Own)
            item.label.Edit().fontIndex = fontIndex;
        int32_t w = 0, h = 0;
        item.label->GetSize(item.label, drawer, w, h);
        item.extent = std::max(0, vertical ? h : w);
    }
}

// The placed labels in the rectangle: across the axis they take the rectangle's height (width
// for a vertical axis, whose pixels count from the bottom).
void AddPlacedLabels(PtrArray<GraphGridItem>& placed, const YRect& rect, bool vertical, GraphLabelList& out)
{
    for (int32_t i = 0; i < placed.GetCount(); ++i) {
        GraphGridItem& item = *placed[i];
        // On a vertical axis the pixels count upwards, so the two ends swap: with rect.y1 = 100, a
        // label along 10..20 covers rows 80..90.
        const int32_t a = item.rect.x0, b = item.rect.x1;
        if (vertical)
            item.rect =
                YRect{rect.x0, TruncateToInt32(double(rect.y1) - b), rect.x1, TruncateToInt32(double(rect.y1) - a)};
        else
            item.rect = YRect{a, rect.y0, b, rect.y1};
        // A copy of the label part alone, so the list does not refer to items that a later Build
        // deletes.
        auto* label = new GraphLabel(static_cast<const GraphLabel&>(item));
        if (vertical)
            label->pixel = double(rect.y1) - item.pixel;
        out.labels.Add(label);
    }
}

}  // namespace

// Places the two ends first, then the inner items level by level. Returns false for an empty grid
// or an unusable window, with the output already cleared, and otherwise whether the view shows
// enough ticks.
bool GraphGrid::ComputeAxisTicks(YDrawer& drawer, const YRect& rect, AxisOrientation orientation, GraphLabelList& out,
                                 const GraphTickOptions& options, double vs, double ve, StyleFont fontIndex)
{
    ScopedLock hold(lock);
    out.Clear();
    const int32_t n = items.GetCount();
    if (n == 0)
        return false;

    // The shown level and the zoom.
    const bool whole = std::fabs(vs) < Tolerance && std::fabs(ve - 1) < Tolerance;
    double span = 1, scale = 1;
    int32_t shownLevel = 0;
    if (!whole) {
        span = ve - vs;
        // Written as !(span > 0) so that reversed and empty windows are turned away before the
        // division.
        if (!std::isfinite(vs) || !std::isfinite(ve) || !(span > 0))
            return false;
        // The deeper the zoom, the finer the labels: a window 0.4 wide shows levels 0 and 1 at a
        // scale of 2.5.
        shownLevel = span > 0.5 ? 0 : span > 0.25 ? 1 : span > 0.1 ? 2 : 3;
        scale = 1 / span;
    } else {
        vs = 0;
    }
    const bool vertical = orientation == AxisOrientation::Vertical;
    const int64_t p0 = vertical ? 0 : rect.x0;
    const int64_t p1 = vertical ? int64_t(rect.y1) - rect.y0 : rect.x1;

    PlaceItems(items, drawer, options, fontIndex, ViewMapping{vs, scale, p0, p1}, vertical, shownLevel);

    // Placed labels in pixel order; the rectangles along the axis are x0 and x1 of rect.
    PtrArray<GraphGridItem> placed;
    auto pixelOf = [](const GraphGridItem* i) { return i->pixel; };
    auto along = [](GraphGridItem& item, int64_t from) {
        // Strong zooms put items far outside the view, beyond what the int32 fields hold.
        item.rect.x0 = int32_t(std::clamp<int64_t>(from, INT32_MIN, INT32_MAX));
        item.rect.x1 = int32_t(std::clamp<int64_t>(from + item.extent - 1, INT32_MIN, INT32_MAX));
    };
    auto inView = [&](const GraphGridItem& item) { return whole || (item.viewPos >= 0 && item.viewPos < 1); };
    auto addSmallLine = [&](const GraphGridItem& item) {
        out.smallLines.push_back({vertical ? double(rect.y1) - item.pixel : item.pixel, item.value});
    };
    int32_t visible = 0;

    GraphGridItem& first = *items[0];
    // The first label starts at its pixel and the last ends at its own, so both stay inside the
    // axis; the others are centred. At pixel 100 with extent 10 that is 100..109, 91..100 and
    // 95..104. The ends are placed without a gap check and even out of view.
    along(first, RoundToInt32(first.pixel));
    placed.Add(&first);
    visible += Overlaps(first.rect.x0, first.rect.x1, p0, p1);
    if (n >= 2) {
        GraphGridItem& last = *items[n - 1];
        along(last, int64_t(RoundToInt32(last.pixel)) - last.extent + 1);
        placed.InsertSorted(&last, pixelOf);
        visible += Overlaps(last.rect.x0, last.rect.x1, p0, p1);
    }

    // Coarse levels go first, so a finer label cannot take the room of a coarser one.
    for (int32_t level = 0; level <= shownLevel; ++level) {
        for (int32_t i = 1; i < n - 1; ++i) {
            GraphGridItem& item = *items[i];
            if (item.level != level)
                continue;
            along(item, int64_t(RoundToInt32(item.pixel)) - item.extent / 2);
            if (!Overlaps(item.rect.x0, item.rect.x1, p0, p1))
                continue;
            // Counted before the check for room, so an item that ends up as a small line counts
            // too.
            ++visible;
            GraphGridItem** begin = placed.data;
            GraphGridItem** end = placed.data + placed.GetCount();
            // The placed labels are in pixel order, so the neighbours on either side are the ones
            // to check. An item on the same pixel as a placed one does not fit.
            GraphGridItem** next = std::lower_bound(
                begin, end, item.pixel, [](const GraphGridItem* a, double p) { return a->pixel < p - Tolerance; });
            bool fits = true;
            if (next != end)
                fits = std::fabs((*next)->pixel - item.pixel) >= Tolerance &&
                       int64_t((*next)->rect.x0) - item.rect.x1 >= options.gap;
            if (fits && next != begin)
                fits = int64_t(item.rect.x0) - (*(next - 1))->rect.x1 >= options.gap;
            if (fits)
                placed.InsertAt(int32_t(next - begin), &item);
            else if (inView(item))
                addSmallLine(item);
        }
    }
    // The next finer level appears as lines without labels, a preview of what a closer zoom would
    // label.
    for (int32_t i = 1; i < n - 1; ++i)
        if (items[i]->level == shownLevel + 1 && inView(*items[i]))
            addSmallLine(*items[i]);

    AddPlacedLabels(placed, rect, vertical, out);
    // They were collected level by level, not along the axis.
    std::sort(out.smallLines.begin(), out.smallLines.end(),
              [](const GraphGridLine& a, const GraphGridLine& b) { return a.value < b.value; });
    // A narrow window needs more than three visible items: one 0.1 wide with three gives false,
    // one 0.2 wide passes regardless.
    return (whole ? 1.0 : span) >= 0.2 || visible > 3;
}
