#pragma once
// The cells of a grid layout: a table with a fixed number of columns and as many rows as its
// controls need, filled row by row from a cursor. Each cell names the control whose top-left
// cell it is, or is empty; a control's column span (low 16 bits of its space field) makes the
// following controls skip the cells it covers.
//
//     GridCells grid(2);
//     grid.AddControl(a);  grid.AddControl(b);  grid.AddControl(c);  // c: row 1, column 0
//
// Counts and spans read from outside (the "columns", "hspan" and "vspan" attributes) are
// clamped to 1 .. MaxGridExtent, so no count or span can address a cell outside the table or
// make the layout's work arrays overflow.

#include <cstdint>
#include <vector>

#include "controls/layouts/LinePlacement.h"

constexpr int32_t MaxGridExtent = 1024;

// A count or span as the grid uses it.
int32_t ClampGridExtent(int64_t value);
// The spans kept in a control's space field.
int32_t GetColumnSpan(LayoutItem& item);
int32_t GetRowSpan(LayoutItem& item);
void SetColumnSpan(LayoutItem& item, int32_t span);
void SetRowSpan(LayoutItem& item, int32_t span);

class GridCells {
public:
    // One empty row with the cursor at its start.
    explicit GridCells(int32_t columns);

    int32_t GetColumns() const { return columns; }
    int32_t GetRows() const { return rows; }
    int32_t GetCursorRow() const { return cursorRow; }
    int32_t GetCursorColumn() const { return cursorColumn; }
    // The control whose top-left cell this is, or null.
    LayoutItem* GetCell(int32_t row, int32_t column) const;

    // Appends an empty row and moves the cursor to its start.
    void AddRow();
    // Moves the cursor one cell on (adding the cursor's row first when it does not exist yet).
    void AdvanceCell();
    // Puts the control into the cursor's cell (adding that row when needed) with spans 1 and
    // moves the cursor on. Returns the control that held the cell before (the caller removes it
    // from the layout), or null.
    LayoutItem* AddControl(LayoutItem& item);
    // The control's column span becomes the span (clamped); with advance the cursor skips the
    // cells the span covers beyond the first.
    void SetCellSpan(LayoutItem& item, int32_t span, bool advance);
    // Empties the first cell naming the control.
    void RemoveControl(const LayoutItem& item);
    // A new column count (clamped): every cell emptied, the rows kept.
    void SetColumns(int32_t count);

private:
    int32_t columns;
    int32_t rows = 0;
    int32_t cursorRow = 0;
    int32_t cursorColumn = 0;
    std::vector<LayoutItem*> cells;  // row-major, columns entries per row
};
