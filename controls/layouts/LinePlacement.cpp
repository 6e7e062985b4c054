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

int32_t LinePlacement::MeasureColumn(int32_t width, const LayoutExtentQuery& query, LineSums& sums)
{
    sums = LineSums();
    int32_t visible = 0;
    for (LayoutItem* item : items) {
        if (!item->IsVisible())
            continue;
        ++visible;
        const int32_t ratio = Ratio(*item, LayoutAxis::Y);
        if (item->IsPlastic()) {
            const int32_t height =
                item->PlasticConversion(LayoutAxis::X, width - 2 * item->GetEffectiveBorder(LayoutAxis::X));
            item->SetSize(LayoutAxis::Y, height);
            (ratio != 0 ? sums.plasticWeightedSum : sums.plasticFixedSum) += height;
            sums.ratioSum += ratio;
        } else if (ratio != 0 && !item->IsCollapsed()) {
            sums.ratioSum += ratio;
        } else {
            sums.fixedSum += query.Height(*item);
        }
        sums.fixedSum += gap + item->GetSpace();
    }
    return visible;
}

int32_t LinePlacement::MeasureRow(int32_t height, const LayoutExtentQuery& query, LineSums& sums)
{
    sums = LineSums();
    int32_t visible = 0;
    for (LayoutItem* item : items) {
        if (!item->IsVisible())
            continue;
        ++visible;
        const int32_t ratio = Ratio(*item, LayoutAxis::X);
        if (item->IsPlastic()) {
            const int32_t width =
                item->PlasticConversion(LayoutAxis::Y, height - 2 * item->GetEffectiveBorder(LayoutAxis::Y));
            item->SetSize(LayoutAxis::X, width);
            (ratio != 0 ? sums.plasticWeightedSum : sums.plasticFixedSum) += width;
            sums.ratioSum += ratio;
        } else if (ratio != 0) {
            sums.ratioSum += ratio;
        } else {
            sums.fixedSum += query.Width(*item);
        }
        sums.fixedSum += gap + item->GetSpace();
    }
    return visible;
}

int32_t LinePlacement::ColumnRatioTerm(int32_t ratioSum, const LayoutExtentQuery& query)
{
    int32_t term = 0;
    if (ratioSum <= 0)
        return term;
    for (LayoutItem* item : items) {
        const int32_t ratio = Ratio(*item, LayoutAxis::Y);
        if (item->IsVisible() && ratio > 0 && !item->IsPlastic() && !item->IsCollapsed())
            term = std::max(term, ToInt32(int64_t(query.Height(*item)) * ratioSum / ratio));
    }
    return term;
}

int32_t LinePlacement::RowRatioTerm(int32_t ratioSum, const LayoutExtentQuery& query)
{
    int32_t term = 0;
    if (ratioSum <= 0)
        return term;
    for (LayoutItem* item : items) {
        const int32_t ratio = Ratio(*item, LayoutAxis::X);
        if (item->IsVisible() && ratio > 0 && !item->IsPlastic())
            term = std::max(term, ToInt32(int64_t(query.Width(*item)) * ratioSum / ratio));
    }
    return term;
}

int32_t LinePlacement::ColumnMinimumLength(int32_t fixedTotal, int32_t ratioSum, const LayoutExtentQuery& query)
{
    const int32_t g = items.empty() ? 0 : gap;
    return std::max(0, ToInt32(int64_t(fixedTotal) - g + ColumnRatioTerm(ratioSum, query)));
}

int32_t LinePlacement::RowMinimumLength(int32_t fixedTotal, int32_t ratioSum, const LayoutExtentQuery& query)
{
    const int32_t g = items.empty() ? 0 : gap;
    return std::max(0, ToInt32(int64_t(fixedTotal) - g + RowRatioTerm(ratioSum, query)));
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

void LinePlacement::ArrangeColumn(const YRect& rect, int32_t fixedTotal, int32_t ratioSum)
{
    const std::vector<LayoutItem*> visible = VisibleInPlacingOrder();
    if (visible.empty())
        return;
    if (visible.size() == 1) {
        visible[0]->PlaceInRect(rect);
        return;
    }
    const bool keepsAspect =
        std::any_of(visible.begin(), visible.end(), [](LayoutItem* i) { return i->KeepsAspect(); });
    const int32_t taken = keepsAspect ? gap : fixedTotal - gap;
    int32_t free = std::max(0, ToInt32(int64_t(rect.y1) - rect.y0 + 1 - taken));
    int32_t sum = ratioSum;
    int64_t p = reverseOrder ? rect.y1 : rect.y0;
    for (LayoutItem* item : visible) {
        const LayoutAxis y = LayoutAxis::Y;
        const int32_t ratio = Ratio(*item, y);
        const bool weighted = ratio != 0 && !item->IsCollapsed();
        int32_t h;
        if (!weighted) {
            h = 2 * item->GetEffectiveBorder(y) + (item->IsCollapsed() ? item->GetCollapsedSize(y) : item->GetSize(y));
        } else {
            h = Share(ratio, free, sum);
            const int32_t cap = item->IsResizable(y) ? item->GetMaximalSize(y) : item->GetMinimalSize(y);
            if (cap != Unlimited)
                h = std::min(h, item->Scale(y, cap));
        }
        const int64_t y0 = reverseOrder ? p - h + 1 : p;
        item->PlaceInRect({rect.x0, ToInt32(y0), rect.x1, ToInt32(y0 + h - 1)});
        if (weighted) {
            free -= h;
            sum -= ratio;
        }
        const int64_t step = int64_t(h) + gap + item->GetSpace();
        p += reverseOrder ? -step : step;
    }
}

void LinePlacement::ArrangeRow(const YRect& rect, int32_t fixedTotal, int32_t ratioSum)
{
    const std::vector<LayoutItem*> visible = VisibleInPlacingOrder();
    if (visible.empty())
        return;
    if (visible.size() == 1) {
        visible[0]->PlaceInRect(rect);
        return;
    }
    const bool keepsAspect =
        std::any_of(visible.begin(), visible.end(), [](LayoutItem* i) { return i->KeepsAspect(); });
    const int32_t taken = keepsAspect ? gap : fixedTotal - gap;
    int32_t free = std::max(0, ToInt32(int64_t(rect.x1) - rect.x0 + 1 - taken));
    int32_t sum = ratioSum;
    int64_t p = reverseOrder ? rect.x1 : rect.x0;
    const int64_t innerRowHeight = int64_t(rect.y1) - rect.y0 + 1;
    for (LayoutItem* item : visible) {
        const LayoutAxis x = LayoutAxis::X;
        const LayoutAxis y = LayoutAxis::Y;
        const auto index = std::find(items.begin(), items.end(), item) - items.begin();
        const int32_t ratio = Ratio(*item, x);
        const int32_t minimalWidth = item->GetMinimalSize(x);
        const int32_t minimalHeight = item->GetMinimalSize(y);
        bool weighted;
        int64_t w;
        if (item->KeepsAspect() && minimalWidth > 0 && minimalHeight > 0) {
            int64_t room = free;
            for (auto later = items.begin() + index + 1; later != items.end(); ++later)
                room -= (*later)->GetMinimalSize(x);
            const int64_t innerHeight = innerRowHeight - 2 * int64_t(item->GetEffectiveBorder(y));
            // A row too short for the controls after this one leaves it no room, not less.
            w = std::max<int64_t>(0, std::min(room * minimalHeight, innerHeight * minimalWidth) / minimalHeight);
            weighted = true;
        } else {
            weighted = ratio != 0;
            if (index == 0 && item->HasCaptionStrip()) {
                w = p - rect.x0 + 1;
            } else if (weighted) {
                w = Share(ratio, free, sum);
                const int32_t cap = item->IsResizable(x) ? item->GetMaximalSize(x) : minimalWidth;
                if (cap != Unlimited)
                    w = std::min<int64_t>(w, item->Scale(x, cap));
            } else {
                w = (item->IsCollapsed() ? std::max(item->GetSize(x), item->GetCollapsedSize(x)) : item->GetSize(x)) +
                    2 * int64_t(item->GetEffectiveBorder(x));
            }
        }
        const int64_t x0 = reverseOrder ? p - w + 1 : p;
        item->PlaceInRect({ToInt32(x0), rect.y0, ToInt32(x0 + w - 1), rect.y1});
        if (weighted) {
            free = ToInt32(free - w);
            sum -= ratio;
        }
        const int64_t step = w + gap + item->GetSpace();
        p += reverseOrder ? -step : step;
    }
}
