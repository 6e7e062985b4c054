#pragma once
// YGridLayout: controls in the cells of a table with a fixed number of columns and as many rows
// as its controls need, filled row by row from a cursor; a control may span columns ("hspan")
// and rows ("vspan"). The grid takes a strip at the top of the remaining area as high as its
// rows, unless vertical fill lets weighted rows take the whole height.
//
//     auto* form = new YGridLayout(panel, 2);   // appended to panel->Layouts, one empty row
//     form->AddControl(label);                  // row 0, column 0
//     form->AddControl(edit);                   // row 0, column 1
//     form->AddControl(note);                   // row 1 is added now
//     form->SetCellSpan(note, 2, true);         // the next control goes to row 2
//
// Column counts and spans, from code or from nodes, are clamped to 1 .. MaxGridExtent. The
// arrange works on the row records that the last measure left.

#include <cstdint>

#include "controls/YLayout.h"
#include "controls/layouts/GridArithmetic.h"
#include "controls/layouts/GridCells.h"

class YGridLayout : public YLayout {
public:
    YGridLayout(YControl* owner, int32_t columns);

    // The base settings, then "columns" (every cell emptied; the controls stay listed but are
    // not placed until added again) and "verticalfill".
    void LoadSettings(YElement& node) override;
    // "hspan" (the cursor skips the cells the span covers) and "vspan".
    void LoadChildSettings(YControl* control, YElement& node) override;
    // The base removal, then the control's cell is emptied.
    void RemoveControl(YControl* control) override;
    // Into the cursor's cell (its occupant leaves the layout), spans 1, the cursor moves on.
    void AddControl(YControl* control) override;
    // The control's column span; with advance the cursor skips the cells it covers.
    void SetCellSpan(YControl* control, int32_t span, bool advance) override;
    YRect Arrange(YControl* owner, const YRect& area) override;
    void Measure(YControl* owner, LayoutAccumulators& accumulators, const LayoutExtentQuery& query) override;
    // Bit 0 when a visible cell control weighted along x is resizable along x; bit 1 likewise
    // along y, and only with vertical fill.
    int32_t GetResizableFlags() override;

    // Appends an empty row; the cursor moves to its start.
    void AddRow() { cells.AddRow(); }
    // The cursor one cell on.
    void AdvanceCell() { cells.AdvanceCell(); }

    GridCells cells;
    GridRows rows;
    bool verticalFill = false;

private:
    GridSpacing GetSpacing();
};
