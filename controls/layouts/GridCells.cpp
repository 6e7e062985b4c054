/*
 * Keeps a growing row-major table of control pointers and a cursor that only moves forward. Adding
 * a control fills the cursor's cell, and setting its span can then move the cursor over the
 * covered cells. The cursor may stand one row past the table; that row is created when the cursor
 * is next used.
 */
#include "controls/layouts/GridCells.h"

#include <algorithm>

int32_t ClampGridExtent(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, 1, MaxGridExtent));
}

int32_t GetColumnSpan(LayoutItem& item)
{
    // The narrowing cast brings back the sign, so a low half of 0xFFFF reads as -1; reading does
    // not clamp.
    return static_cast<int16_t>(item.GetSpace() & 0xFFFF);
}

int32_t GetRowSpan(LayoutItem& item)
{
    return static_cast<int16_t>(static_cast<uint32_t>(item.GetSpace()) >> 16);
}

void SetColumnSpan(LayoutItem& item, int32_t span)
{
    const auto space = static_cast<uint32_t>(item.GetSpace());
    item.SetSpace(
        static_cast<int32_t>((space & 0xFFFF0000u) | (static_cast<uint32_t>(ClampGridExtent(span)) & 0xFFFF)));
}

void SetRowSpan(LayoutItem& item, int32_t span)
{
    const auto space = static_cast<uint32_t>(item.GetSpace());
    item.SetSpace(static_cast<int32_t>((space & 0xFFFFu) | static_cast<uint32_t>(ClampGridExtent(span)) << 16));
}

GridCells::GridCells(int32_t columns) : columns(ClampGridExtent(columns))
{
    AddRow();
}

LayoutItem* GridCells::GetCell(int32_t row, int32_t column) const
{
    if (row < 0 || row >= rows || column < 0 || column >= columns)
        return nullptr;
    return cells[static_cast<size_t>(row) * columns + column];
}

void GridCells::AddRow()
{
    cells.resize(cells.size() + static_cast<size_t>(columns), nullptr);
    cursorColumn = 0;
    cursorRow = rows;
    ++rows;
}

void GridCells::AdvanceCell()
{
    if (cursorRow == rows)
        AddRow();
    if (++cursorColumn == columns) {
        cursorColumn = 0;
        ++cursorRow;
    }
}

LayoutItem* GridCells::AddControl(LayoutItem& item)
{
    if (cursorRow == rows)
        AddRow();
    // The reference is taken after AddRow, whose resize may move the cells.
    LayoutItem*& cell = cells[static_cast<size_t>(cursorRow) * columns + cursorColumn];
    LayoutItem* previous = cell;
    cell = &item;
    SetCellSpan(item, 1, false);
    SetRowSpan(item, 1);
    if (++cursorColumn == columns) {
        cursorColumn = 0;
        ++cursorRow;
    }
    return previous;
}

void GridCells::SetCellSpan(LayoutItem& item, int32_t span, bool advance)
{
    SetColumnSpan(item, span);
    if (!advance)
        return;
    // Starts at 1 because AddControl has already passed the first cell, so an advancing call
    // belongs directly after that add.
    for (int32_t i = 1; i < ClampGridExtent(span); ++i)
        AdvanceCell();
}

void GridCells::RemoveControl(const LayoutItem& item)
{
    const auto cell = std::find(cells.begin(), cells.end(), &item);
    if (cell != cells.end())
        *cell = nullptr;
}

void GridCells::SetColumns(int32_t count)
{
    columns = ClampGridExtent(count);
    cells.assign(static_cast<size_t>(rows) * columns, nullptr);
    // With three columns and the cursor at row 0, column 2, a count of 2 moves it to row 1, column
    // 0.
    if (cursorColumn >= columns) {
        cursorColumn = 0;
        ++cursorRow;
    }
}
