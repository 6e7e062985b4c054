#include "controls/layouts/GridArithmetic.h"

#include <algorithm>
#include <limits>

namespace {

int32_t ToInt32(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t RatioX(LayoutItem& item)
{
    return std::max(0, item.GetLayoutRatio(LayoutAxis::X));
}

// The visible control whose top-left cell this is, or null.
LayoutItem* VisibleCell(const GridCells& cells, int32_t row, int32_t column)
{
    LayoutItem* item = cells.GetCell(row, column);
    return item != nullptr && item->IsVisible() ? item : nullptr;
}

int32_t Span(LayoutItem& item, int32_t column, int32_t columns)
{
    return std::min(std::max(1, GetColumnSpan(item)), columns - column);
}

// The height an all-plastic row needs at the widths of its cells' columns.
void SizePlasticRows(const GridCells& cells, GridRows& rows, const std::vector<int32_t>& widths)
{
    for (int32_t r = 0; r < cells.GetRows(); ++r) {
        if (!rows[r].allPlastic)
            continue;
        int32_t height = 0;
        for (int32_t c = 0; c < cells.GetColumns(); ++c) {
            LayoutItem* item = VisibleCell(cells, r, c);
            if (item != nullptr && GetRowSpan(*item) <= 1 && item->IsPlastic())
                height = std::max(height, item->PlasticConversion(LayoutAxis::X, widths[c]));
        }
        rows[r].height = height;
    }
}

// What the columns need: the fixed width of each (the widest of its single-column cells that
// have no weight, plastic cells at their row's height), its weight, and how many visible cells
// cover it.
struct ColumnNeeds {
    std::vector<int32_t> fixed;
    std::vector<int32_t> weight;
    std::vector<int32_t> cover;
};

// The needs of the single-column cells of the rows that are not all plastic.
ColumnNeeds MeasureColumns(const GridCells& cells, const GridRows& rows)
{
    const int32_t columns = cells.GetColumns();
    const int32_t rowCount = cells.GetRows();
    ColumnNeeds needs{std::vector<int32_t>(columns, 0), std::vector<int32_t>(columns, 0),
                      std::vector<int32_t>(columns, 0)};
    std::vector<int32_t>& fixed = needs.fixed;
    std::vector<int32_t>& weight = needs.weight;
    std::vector<int32_t>& cover = needs.cover;
    for (int32_t r = 0; r < rowCount; ++r) {
        if (rows[r].allPlastic)
            continue;
        for (int32_t c = 0; c < columns; ++c) {
            LayoutItem* item = VisibleCell(cells, r, c);
            if (item == nullptr)
                continue;
            const int32_t span = Span(*item, c, columns);
            for (int32_t j = c; j < c + span; ++j)
                ++cover[j];
            if (span > 1)
                continue;
            if (item->IsPlastic()) {
                fixed[c] = std::max(fixed[c], item->PlasticConversion(LayoutAxis::Y, rows[r].height));
            } else {
                if (RatioX(*item) == 0) {
                    const int32_t w = item->IsCollapsed() ? std::max(item->GetSize(LayoutAxis::X),
                                                                     item->GetCollapsedSize(LayoutAxis::X))
                                                          : item->GetSize(LayoutAxis::X);
                    fixed[c] =
                        std::max(fixed[c], ToInt32(int64_t(w) + 2 * int64_t(item->GetEffectiveBorder(LayoutAxis::X))));
                }
                weight[c] = std::max(weight[c], RatioX(*item));
            }
        }
    }
    return needs;
}

// The cells that span columns, column by column: a weighted one lends its weight to the span's
// first column; a fixed one wider than its columns spreads the excess, over the weighted
// columns by weight, else evenly (the remainder to the first).
void SpreadSpanningCells(const GridCells& cells, const GridRows& rows, ColumnNeeds& needs)
{
    const int32_t columns = cells.GetColumns();
    const int32_t rowCount = cells.GetRows();
    std::vector<int32_t>& fixed = needs.fixed;
    std::vector<int32_t>& weight = needs.weight;
    for (int32_t c = 0; c < columns; ++c) {
        for (int32_t r = 0; r < rowCount; ++r) {
            LayoutItem* item = VisibleCell(cells, r, c);
            if (item == nullptr)
                continue;
            const int32_t s = Span(*item, c, columns);
            if (s < 2)
                continue;
            const int64_t w = item->IsPlastic() ? item->PlasticConversion(LayoutAxis::Y, rows[r].height)
                                                : item->GetMinimalSize(LayoutAxis::X);
            int64_t fixedSum = 0;
            int64_t weights = 0;
            int32_t heaviest = c;
            for (int32_t j = c; j < c + s; ++j) {
                fixedSum += fixed[j];
                weights += weight[j];
                if (weight[j] > weight[heaviest])
                    heaviest = j;
            }
            const int32_t ratio = RatioX(*item);
            if (ratio > 0) {
                // A span's weight below the cell's own goes to the span's first column.
                if (ratio > weight[heaviest])
                    weight[c] = ratio;
                continue;
            }
            if (w <= fixedSum)
                continue;
            if (weights > 0) {
                int64_t rest = w;
                for (int32_t j = c; j < c + s; ++j) {
                    if (weight[j] == 0)
                        rest -= fixed[j];
                }
                for (int32_t j = c; j < c + s; ++j) {
                    if (weight[j] != 0)
                        fixed[j] = std::max(fixed[j], ToInt32(weight[j] * rest / weights));
                }
            } else {
                const int64_t excess = w - fixedSum;
                for (int32_t j = c + 1; j < c + s; ++j)
                    fixed[j] = ToInt32(fixed[j] + excess / s);
                fixed[c] = ToInt32(fixed[c] + excess - (s - 1) * (excess / s));
            }
        }
    }
}

// Walks the rows' visible single-row cells: sets each row's allPlastic from them and calls
// measure(row index, row, cell) for each. True when some row is all plastic.
template <class Measure>
bool MeasureSingleRowCells(const GridCells& cells, GridRows& rows, Measure&& measure)
{
    const int32_t columns = cells.GetColumns();
    const int32_t rowCount = cells.GetRows();
    bool somePlastic = false;
    for (int32_t r = 0; r < rowCount; ++r) {
        GridRow& row = rows[r];
        row.allPlastic = true;
        for (int32_t c = 0; c < columns; ++c) {
            LayoutItem* item = VisibleCell(cells, r, c);
            if (item == nullptr || GetRowSpan(*item) > 1)
                continue;
            if (!item->IsPlastic())
                row.allPlastic = false;
            measure(r, row, *item);
        }
        somePlastic = somePlastic || row.allPlastic;
    }
    return somePlastic;
}

// Each row measured afresh from its single-row cells: its height, whether all of them are
// plastic, and its weight (rowWeight). True when some row is all plastic.
bool MeasureRows(const GridCells& cells, GridRows& rows, std::vector<int32_t>& rowWeight)
{
    for (int32_t r = 0; r < cells.GetRows(); ++r)
        rows[r] = GridRow();
    return MeasureSingleRowCells(cells, rows, [&](int32_t r, GridRow& row, LayoutItem& item) {
        const int32_t h = 2 * item.GetEffectiveBorder(LayoutAxis::Y) +
                          (item.IsCollapsed() ? item.GetCollapsedSize(LayoutAxis::Y) : item.GetSize(LayoutAxis::Y));
        row.height = std::max(row.height, h);
        rowWeight[r] = std::max(rowWeight[r], std::max(0, item.GetLayoutRatio(LayoutAxis::Y)));
    });
}

// The area's height left by the unweighted rows and the gaps, shared by the weighted rows in
// proportion to their weights.
void FillRowsVertically(GridRows& rows, const std::vector<int32_t>& rowWeight, const GridSpacing& spacing,
                        const YRect& area)
{
    const int32_t rowCount = static_cast<int32_t>(rowWeight.size());
    int64_t available = int64_t(area.y1) - area.y0 + 1;
    int64_t weights = 0;
    int32_t counted = 0;
    for (int32_t r = 0; r < rowCount; ++r) {
        if (rowWeight[r] > 0) {
            weights += rowWeight[r];
            ++counted;
        } else if (rows[r].height > 0) {
            available -= rows[r].height;
            ++counted;
        }
    }
    available -= int64_t(counted - 1) * spacing.rowGap;
    for (int32_t r = 0; r < rowCount; ++r) {
        if (rowWeight[r] <= 0 || weights <= 0)
            continue;
        rows[r].height = ToInt32(rowWeight[r] * available / weights);
        available -= rows[r].height;
        weights -= rowWeight[r];
    }
}

// The column widths: fixed columns keep their width; the area's width left by them and the gaps
// between covered columns is shared by the weighted columns by weight, none below its fixed width.
std::vector<int32_t> ColumnWidths(const ColumnNeeds& needs, const GridSpacing& spacing, const YRect& area)
{
    const int32_t columns = static_cast<int32_t>(needs.fixed.size());
    const std::vector<int32_t>& fixed = needs.fixed;
    const std::vector<int32_t>& weight = needs.weight;
    int32_t covered = 0;
    int64_t available = int64_t(area.x1) - area.x0 + 1;
    int64_t weights = 0;
    for (int32_t c = 0; c < columns; ++c) {
        covered += needs.cover[c] > 0 ? 1 : 0;
        if (weight[c] == 0)
            available -= fixed[c];
        weights += weight[c];
    }
    available -= int64_t(std::max(1, covered) - 1) * spacing.columnGap;
    std::vector<int32_t> widths(columns, 0);
    for (int32_t c = 0; c < columns; ++c) {
        if (weight[c] == 0) {
            widths[c] = fixed[c];
            continue;
        }
        widths[c] = std::max(fixed[c], ToInt32(weights > 0 ? weight[c] * available / weights : 0));
        available -= widths[c];
        weights -= weight[c];
    }
    return widths;
}

// Places every visible cell over its columns and rows, row by row from the area's top; returns
// the y below the last row and its gap.
int64_t PlaceCells(const GridCells& cells, const GridRows& rows, const std::vector<int32_t>& widths,
                   const std::vector<int32_t>& cover, const GridSpacing& spacing, const YRect& area)
{
    const int32_t columns = cells.GetColumns();
    const int32_t rowCount = cells.GetRows();
    std::vector<int64_t> starts(columns, area.x0);
    for (int32_t c = 0; c + 1 < columns; ++c)
        starts[c + 1] = starts[c] + widths[c] + (cover[c] > 0 ? spacing.columnGap : 0);

    int64_t y = area.y0;
    for (int32_t r = 0; r < rowCount; ++r) {
        if (rows[r].height <= 0)
            continue;
        for (int32_t c = 0; c < columns; ++c) {
            LayoutItem* item = VisibleCell(cells, r, c);
            if (item == nullptr)
                continue;
            const int32_t last = c + Span(*item, c, columns) - 1;
            const int32_t spannedRows = std::min(std::max(1, GetRowSpan(*item)), rowCount - r);
            int64_t bottom = y - 1;
            for (int32_t k = r; k < r + spannedRows; ++k)
                bottom += rows[k].height;
            bottom += int64_t(spannedRows - 1) * spacing.rowGap;
            item->PlaceInRect(
                {ToInt32(starts[c]), ToInt32(y), ToInt32(starts[last] + widths[last] - 1), ToInt32(bottom)});
        }
        y += int64_t(rows[r].height) + spacing.rowGap;
    }
    return y;
}

// The rows' heights from their single-row cells and whether each is all plastic; true when
// some row is.
bool MeasureGridRows(const GridCells& cells, GridRows& rows, const LayoutExtentQuery& query)
{
    return MeasureSingleRowCells(cells, rows, [&](int32_t, GridRow& row, LayoutItem& item) {
        row.height = std::max(row.height, query.Height(item));
    });
}

// The columns' minimal widths and weights from the single-column cells of the rows that are not
// all plastic, which columns hold a cell, and the range of the spans met.
struct ColumnMinimums {
    std::vector<int32_t> minimum;
    std::vector<int32_t> weight;
    std::vector<bool> used;
    bool counted = false;  // some cell was met
    int32_t smallestSpan = std::numeric_limits<int32_t>::max();
    int32_t largestSpan = 0;
};

ColumnMinimums MeasureColumnMinimums(const GridCells& cells, const GridRows& rows, const LayoutExtentQuery& query)
{
    const int32_t columns = cells.GetColumns();
    const int32_t rowCount = cells.GetRows();
    ColumnMinimums m;
    m.minimum.assign(columns, 0);
    m.weight.assign(columns, 0);
    m.used.assign(columns, false);
    std::vector<int32_t>& minimum = m.minimum;
    std::vector<int32_t>& weight = m.weight;
    std::vector<bool>& used = m.used;
    bool& counted = m.counted;
    int32_t& smallestSpan = m.smallestSpan;
    int32_t& largestSpan = m.largestSpan;
    for (int32_t c = 0; c < columns; ++c) {
        for (int32_t r = 0; r < rowCount; ++r) {
            LayoutItem* item = rows[r].allPlastic ? nullptr : VisibleCell(cells, r, c);
            if (item == nullptr)
                continue;
            counted = true;
            const int32_t span = Span(*item, c, columns);
            smallestSpan = std::min(smallestSpan, span);
            largestSpan = std::max(largestSpan, span);
            used[c] = true;
            if (span > 1)
                continue;
            if (item->IsPlastic()) {
                minimum[c] = std::max(minimum[c], item->PlasticConversion(LayoutAxis::Y, rows[r].height));
            } else {
                minimum[c] = std::max(minimum[c], query.Width(*item));
                weight[c] = std::max(weight[c], RatioX(*item));
            }
        }
    }
    return m;
}

// The cells that span columns, shortest spans first: one wider than its columns widens them,
// up to the first weighted column by the columns' weights, else in proportion to their widths
// (all to the first when they have none).
void WidenForSpanningCells(const GridCells& cells, const GridRows& rows, const LayoutExtentQuery& query,
                           ColumnMinimums& m)
{
    const int32_t columns = cells.GetColumns();
    const int32_t rowCount = cells.GetRows();
    std::vector<int32_t>& minimum = m.minimum;
    std::vector<int32_t>& weight = m.weight;
    const int32_t smallestSpan = m.smallestSpan;
    const int32_t largestSpan = m.largestSpan;
    for (int32_t s = std::max(2, smallestSpan); s <= largestSpan; ++s) {
        for (int32_t c = 0; c < columns; ++c) {
            for (int32_t r = 0; r < rowCount; ++r) {
                LayoutItem* item = rows[r].allPlastic ? nullptr : VisibleCell(cells, r, c);
                if (item == nullptr || Span(*item, c, columns) != s)
                    continue;
                const int64_t w = query.Width(*item);
                int64_t sum = 0;
                int32_t weighted = -1;
                for (int32_t j = c; j < c + s; ++j) {
                    sum += minimum[j];
                    if (weight[j] != 0) {
                        weighted = j;
                        break;
                    }
                }
                if (w <= sum)
                    continue;
                if (weighted < 0) {
                    if (sum == 0) {
                        minimum[c] = ToInt32(w);
                        weight[c] = std::max(weight[c], RatioX(*item));
                        continue;
                    }
                    int64_t excess = w - sum;
                    for (int32_t j = c; j < c + s && sum > 0; ++j) {
                        const int64_t old = minimum[j];
                        const int64_t share = old * excess / sum;
                        minimum[j] = ToInt32(old + share);
                        sum -= old;
                        excess -= share;
                    }
                } else {
                    int64_t rest = w;
                    int64_t weights = 0;
                    for (int32_t j = c; j < c + s; ++j) {
                        if (weight[j] == 0)
                            rest -= minimum[j];
                        weights += weight[j];
                    }
                    for (int32_t j = c; j < c + s; ++j) {
                        if (weight[j] != 0)
                            minimum[j] = std::max(minimum[j], ToInt32(weight[j] * rest / weights));
                    }
                }
            }
        }
    }
}

// The weighted columns at one common scale: each as wide as its weight's share of the widest
// need.
void EqualiseWeightedColumns(std::vector<int32_t>& minimum, const std::vector<int32_t>& weight)
{
    const int32_t columns = static_cast<int32_t>(minimum.size());
    int64_t total = 0;
    for (int32_t c = 0; c < columns; ++c)
        total += weight[c];
    if (total > 0) {
        int64_t common = 0;
        for (int32_t c = 0; c < columns; ++c) {
            if (weight[c] != 0)
                common = std::max(common, int64_t(minimum[c]) * total / weight[c]);
        }
        for (int32_t c = 0; c < columns; ++c) {
            if (weight[c] != 0)
                minimum[c] = ToInt32(weight[c] * common / total);
        }
    }
}

}  // namespace

void MeasureGrid(const GridCells& cells, GridRows& rows, const GridSpacing& spacing, LayoutAccumulators& a,
                 const LayoutExtentQuery& query)
{
    rows.assign(cells.GetRows(), GridRow());
    const bool somePlastic = MeasureGridRows(cells, rows, query);
    ColumnMinimums m = MeasureColumnMinimums(cells, rows, query);
    if (!m.counted)
        return;
    WidenForSpanningCells(cells, rows, query, m);
    EqualiseWeightedColumns(m.minimum, m.weight);
    std::vector<int32_t>& minimum = m.minimum;
    if (somePlastic)
        SizePlasticRows(cells, rows, minimum);

    int64_t width = 0;
    int32_t usedColumns = 0;
    for (size_t c = 0; c < minimum.size(); ++c) {
        width += minimum[c];
        usedColumns += m.used[c] ? 1 : 0;
    }
    width += int64_t(usedColumns - 1) * spacing.columnGap;
    int64_t height = 0;
    for (const GridRow& row : rows) {
        if (row.height > 0)
            height += int64_t(row.height) + spacing.rowGap;
    }
    if (height == 0)
        height = spacing.rowGap;

    const int32_t h = ToInt32(height);
    a.fixedHeight += h;
    a.flexibleHeight -= h;
    a.marginTop = std::max(0, std::min(spacing.rowGap, -a.flexibleHeight));
    a.marginLeft = 0;
    a.marginRight = 0;
    a.flexibleHeight = std::max(0, a.flexibleHeight);
    a.flexibleWidth = std::max(a.flexibleWidth, ToInt32(width));
}

YRect ArrangeGrid(const GridCells& cells, GridRows& rows, const GridSpacing& spacing, bool verticalFill,
                  const YRect& area)
{
    rows.resize(cells.GetRows());
    ColumnNeeds needs = MeasureColumns(cells, rows);
    SpreadSpanningCells(cells, rows, needs);
    std::vector<int32_t> rowWeight(cells.GetRows(), 0);
    const bool somePlastic = MeasureRows(cells, rows, rowWeight);
    if (verticalFill)
        FillRowsVertically(rows, rowWeight, spacing, area);
    const std::vector<int32_t> widths = ColumnWidths(needs, spacing, area);
    if (somePlastic)
        SizePlasticRows(cells, rows, widths);
    YRect rest = area;
    rest.y0 = ToInt32(PlaceCells(cells, rows, widths, needs.cover, spacing, area));
    return rest;
}
