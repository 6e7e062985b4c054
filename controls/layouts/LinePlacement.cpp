#include "controls/layouts/LinePlacement.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int32_t Unlimited = std::numeric_limits<int32_t>::max();

int32_t Ratio(LayoutItem& item, LayoutAxis axis)
{
    return std::max(0, item.GetLayoutRatio(axis));
}

int32_t ToInt32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), Unlimited));
}

// ratio × free / sum, truncated toward zero; 0 when no weight is left.
int32_t Share(int32_t ratio, int32_t free, int32_t sum)
{
    return sum > 0 ? ToInt32(int64_t(ratio) * free / sum) : 0;
}

// A caption strip's width is the rest of its row, which the row placement gives it (see
// ArrangeRow): it needs only its minimal width, else the caption would hold its window at any
// width it once had and grow with every wider caption button.
class MinimumExtentQuery : public LayoutExtentQuery {
public:
    int32_t Width(LayoutItem& item) const override { return Extent(item, LayoutAxis::X); }
    int32_t Height(LayoutItem& item) const override { return Extent(item, LayoutAxis::Y); }

private:
    static int32_t Extent(LayoutItem& item, LayoutAxis axis)
    {
        int32_t extent;
        if (item.IsCollapsed())
            extent = item.GetCollapsedSize(axis);
        else if (item.GetLayoutRatio(axis) != 0 || item.IsPlastic() ||
                 (axis == LayoutAxis::X && item.HasCaptionStrip()))
            extent = item.GetMinimalSize(axis);
        else
            extent = std::max(item.GetMinimalSize(axis), item.GetSize(axis));
        return extent + 2 * item.GetEffectiveBorder(axis);
    }
};

class PreferredExtentQuery : public LayoutExtentQuery {
public:
    int32_t Width(LayoutItem& item) const override
    {
        const LayoutAxis x = LayoutAxis::X;
        int32_t extent;
        if (item.IsPlastic())
            extent = item.GetMinimalSize(x);
        else
            extent =
                std::max(item.GetMinimalSize(x),
                         item.IsCollapsed() ? std::max(item.GetSize(x), item.GetCollapsedSize(x)) : item.GetSize(x));
        return extent + 2 * item.GetEffectiveBorder(x);
    }
    int32_t Height(LayoutItem& item) const override
    {
        const LayoutAxis y = LayoutAxis::Y;
        int32_t extent;
        if (item.IsPlastic())
            extent = item.IsCollapsed() ? 0 : item.GetMinimalSize(y);
        else if (item.IsCollapsed())
            extent = std::max(0, item.GetCollapsedSize(y));
        else
            extent = std::max(item.GetMinimalSize(y), item.GetSize(y));
        return extent + 2 * item.GetEffectiveBorder(y);
    }
};

LayoutAxis Across(LayoutAxis along)
{
    return along == LayoutAxis::X ? LayoutAxis::Y : LayoutAxis::X;
}

int32_t ExtentAlong(const LayoutExtentQuery& query, LayoutItem& item, LayoutAxis along)
{
    return along == LayoutAxis::X ? query.Width(item) : query.Height(item);
}

// In a column a collapsed control is fixed whatever its ratio; in a row it keeps its weight.
bool FixedByCollapse(LayoutItem& item, LayoutAxis along)
{
    return along == LayoutAxis::Y && item.IsCollapsed();
}

// The extent of a fixed control along the line: its size (a collapsed control its collapsed
// height in a column, the larger of size and collapsed width in a row) and twice its border.
int64_t FixedExtent(LayoutItem& item, LayoutAxis along)
{
    int64_t extent = item.GetSize(along);
    if (item.IsCollapsed())
        extent = along == LayoutAxis::Y ? item.GetCollapsedSize(along)
                                        : std::max(item.GetSize(along), item.GetCollapsedSize(along));
    return extent + 2 * int64_t(item.GetEffectiveBorder(along));
}

}  // namespace

const LayoutExtentQuery& MinimumExtents()
{
    static const MinimumExtentQuery query;
    return query;
}

const LayoutExtentQuery& PreferredExtents()
{
    static const PreferredExtentQuery query;
    return query;
}

int32_t LinePlacement::Measure(LayoutAxis along, int32_t across, const LayoutExtentQuery& query, LineSums& sums)
{
    const LayoutAxis other = Across(along);
    sums = LineSums();
    int32_t visible = 0;
    for (LayoutItem* item : items) {
        if (!item->IsVisible())
            continue;
        ++visible;
        const int32_t ratio = Ratio(*item, along);
        if (item->IsPlastic()) {
            const int32_t extent = item->PlasticConversion(other, across - 2 * item->GetEffectiveBorder(other));
            item->SetSize(along, extent);
            (ratio != 0 ? sums.plasticWeightedSum : sums.plasticFixedSum) += extent;
            sums.ratioSum += ratio;
        } else if (ratio != 0 && !FixedByCollapse(*item, along)) {
            sums.ratioSum += ratio;
        } else {
            sums.fixedSum += ExtentAlong(query, *item, along);
        }
        sums.fixedSum += gap + item->GetSpace();
    }
    return visible;
}

int32_t LinePlacement::RatioTerm(LayoutAxis along, int32_t ratioSum, const LayoutExtentQuery& query)
{
    int32_t term = 0;
    if (ratioSum <= 0)
        return term;
    for (LayoutItem* item : items) {
        const int32_t ratio = Ratio(*item, along);
        if (item->IsVisible() && ratio > 0 && !item->IsPlastic() && !FixedByCollapse(*item, along))
            term = std::max(term, ToInt32(int64_t(ExtentAlong(query, *item, along)) * ratioSum / ratio));
    }
    return term;
}

int32_t LinePlacement::MinimumLength(LayoutAxis along, int32_t fixedTotal, int32_t ratioSum,
                                     const LayoutExtentQuery& query)
{
    const int32_t g = items.empty() ? 0 : gap;
    return std::max(0, ToInt32(int64_t(fixedTotal) - g + RatioTerm(along, ratioSum, query)));
}

std::vector<LayoutItem*> LinePlacement::VisibleInPlacingOrder() const
{
    std::vector<LayoutItem*> visible;
    for (LayoutItem* item : items) {
        if (item->IsVisible())
            visible.push_back(item);
    }
    if (reverseOrder)
        std::reverse(visible.begin(), visible.end());
    return visible;
}

// The width of an aspect-keeping control in a row: what its minimal size's aspect gives at the
// row's inner height, within the room that the controls after it in the list leave.
int64_t LinePlacement::AspectWidth(LayoutItem& item, const YRect& rect, int64_t free) const
{
    const int32_t minimalWidth = item.GetMinimalSize(LayoutAxis::X);
    const int32_t minimalHeight = item.GetMinimalSize(LayoutAxis::Y);
    const auto index = std::find(items.begin(), items.end(), &item) - items.begin();
    int64_t room = free;
    for (auto later = items.begin() + index + 1; later != items.end(); ++later)
        room -= (*later)->GetMinimalSize(LayoutAxis::X);
    const int64_t innerHeight = int64_t(rect.y1) - rect.y0 + 1 - 2 * int64_t(item.GetEffectiveBorder(LayoutAxis::Y));
    // A row too short for the controls after this one leaves it no room, not less.
    return std::max<int64_t>(0, std::min(room * minimalHeight, innerHeight * minimalWidth) / minimalHeight);
}

void LinePlacement::Arrange(LayoutAxis along, const YRect& rect, int32_t fixedTotal, int32_t ratioSum)
{
    const std::vector<LayoutItem*> visible = VisibleInPlacingOrder();
    if (visible.empty())
        return;
    if (visible.size() == 1) {
        visible[0]->PlaceInRect(rect);
        return;
    }
    const bool row = along == LayoutAxis::X;
    const bool keepsAspect =
        std::any_of(visible.begin(), visible.end(), [](LayoutItem* i) { return i->KeepsAspect(); });
    const int32_t taken = keepsAspect ? gap : fixedTotal - gap;
    const int32_t start = row ? rect.x0 : rect.y0;
    const int32_t end = row ? rect.x1 : rect.y1;
    int32_t free = std::max(0, ToInt32(int64_t(end) - start + 1 - taken));
    int32_t sum = ratioSum;
    int64_t p = reverseOrder ? end : start;
    for (LayoutItem* item : visible) {
        const int32_t ratio = Ratio(*item, along);
        bool weighted = ratio != 0 && !FixedByCollapse(*item, along);
        int64_t extent;
        if (row && item->KeepsAspect() && item->GetMinimalSize(LayoutAxis::X) > 0 &&
            item->GetMinimalSize(LayoutAxis::Y) > 0) {
            extent = AspectWidth(*item, rect, free);
            weighted = true;
        } else if (row && item == items.front() && item->HasCaptionStrip()) {
            // A caption strip first in its row takes the rest of the row.
            extent = p - rect.x0 + 1;
        } else if (weighted) {
            extent = Share(ratio, free, sum);
            const int32_t cap = item->IsResizable(along) ? item->GetMaximalSize(along) : item->GetMinimalSize(along);
            if (cap != Unlimited)
                extent = std::min<int64_t>(extent, item->Scale(along, cap));
        } else {
            extent = FixedExtent(*item, along);
        }
        const int32_t a0 = ToInt32(reverseOrder ? p - extent + 1 : p);
        const int32_t a1 = ToInt32((reverseOrder ? p - extent + 1 : p) + extent - 1);
        item->PlaceInRect(row ? YRect{a0, rect.y0, a1, rect.y1} : YRect{rect.x0, a0, rect.x1, a1});
        if (weighted) {
            free = ToInt32(free - extent);
            sum -= ratio;
        }
        const int64_t step = extent + gap + item->GetSpace();
        p += reverseOrder ? -step : step;
    }
}
