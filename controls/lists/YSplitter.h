#pragma once
// YSplitter: child controls in a grid of columns and rows, separated by split bars that the user
// drags to give one neighbour more room and the other less. Column widths and row heights are
// doubles scaled proportionally to the room the splitter has, held at the cells' minima where
// the room allows it, and kept in the window state ("row{n}" heights, "columns{n}" widths).
//
//     auto* splitter = new YSplitter(window, "split", SplitterBackground::None);
//     splitter->SetGridSize(2, 1);
//     splitter->SetCellControl(0, 0, tree);   // the unset width takes the tree's layout ratio x
//     splitter->SetCellControl(1, 0, list);
//
// Geometry, inside the client rectangle (x0, y0, x1, y1): column 0 takes trunc(width 0) pixels,
// then the bar of column 0 takes bar width (style metric 23) + 2 * margin, then column 1...;
// rows go down the same way with style metric 22. The cells hold controls that are children of
// the splitter but not owned by the grid; a cell whose control is no longer a child is empty.
//
// Rules for outside input: "columns" and "rows" are limited to 0 .. MaxGridExtent; a size from a
// window state that is not finite, is negative or is 2^31 or more is ignored. Indices outside
// the grid are ignored. GUI thread only.

#include <cstdint>
#include <vector>

#include "controls/YControl.h"
#include "controls/values/YValueDescriptor.h"

// One column or row. A size of UnsetTrackSize or less counts as unset.
struct YSplitterTrack {
    YValueBinding<double> size{0.0};
    YValueBinding<double> committedSize{0.0};  // takes the size when a drag ends
    int32_t minimum = 1;                       // recomputed from the cells before every layout
    bool stretch = true;                       // a track that does not stretch is held at its minimum
    bool anyOpen = true;                       // some cell of the track is open (not folded away)
};

// A cell: the room its control needs and the control (null when empty).
struct YSplitterCell {
    int32_t minimalWidth = 1;
    int32_t minimalHeight = 1;
    YControl* control = nullptr;
    bool open = true;  // false while a collapsible container in the cell is folded away
};

// The cells, row by row.
class YSplitterGrid {
public:
    int32_t GetColumns() const { return columns; }
    int32_t GetRows() const { return rows; }
    YSplitterCell& At(int32_t column, int32_t row) { return cells[size_t(row) * size_t(columns) + size_t(column)]; }
    // Cells inside the new size keep their controls, cells outside are dropped (their controls
    // stay children of the splitter), new cells are empty.
    void Resize(int32_t newColumns, int32_t newRows);

private:
    std::vector<YSplitterCell> cells;
    int32_t columns = 0;
    int32_t rows = 0;
};

enum class SplitterBackground : bool { None = false, Shown = true };

class YSplitter : public YControl {
public:
    static constexpr double UnsetTrackSize = 1e-10;
    static constexpr int32_t HorizontalBar = 1;  // the kinds PaintSplitter gets
    static constexpr int32_t VerticalBar = 2;

    // Shown: control type "panel"; None: "nobackground" with its parent's help. No tab stop, the
    // parent's cursor, a hover state, an empty grid.
    YSplitter(YControl* parent, const YString& id, SplitterBackground background);
    ~YSplitter() override;

    // ----- YControl operations --------------------------------------------------------------
    // The base properties (which create the children), then "background", "columns" and
    // "rows"; with both counts above 0 the children fill the cells row by row.
    void LoadProperties(YElement& node) override;
    // The sums of the track minima and the bars.
    void GetContentSize(int32_t& width, int32_t& height) override;
    // 1 when a visible cell control stretches horizontally, plus 2 vertically.
    int32_t GetResizableFlags() override;
    // The base's, then the tracks are fitted to the client rectangle and the cells placed.
    void UpdateVisualState() override;
    // The bars, pressed while dragged.
    void Paint(YDrawer& drawer) override;
    int32_t OnMessage(ControlMessage& message) override;
    // "size" over a crossing of bars, "arrowlr" over a column bar, "arrowud" over a row bar.
    StdCursor GetCursorAt(const YPoint& point, StyleCursor*& cursor) override;
    bool SaveWindowState(YElement& node) override;
    void LoadWindowState(YElement& node) override;

    // ----- the grid -------------------------------------------------------------------------
    // Counts below 0 count as 0 and are limited to MaxGridExtent; new tracks are unset.
    void SetGridSize(int32_t columns, int32_t rows);
    // The cell's control; a given control fills the unset width of its column with its layout
    // ratio x and the unset height of its row with its layout ratio y.
    void SetCellControl(int32_t column, int32_t row, YControl* control);
    // The cell's control while it is still a child of the splitter, else null.
    YControl* GetCellControl(int32_t column, int32_t row);

    // The bar under a point relative to the control (-1 for none on each axis); with remember the
    // grab offsets are kept for a drag.
    struct BarHit {
        int32_t column = -1;
        int32_t row = -1;
    };
    BarHit HitTestBars(const YPoint& point, bool remember);

    // Each track records whether any of its cells is open.
    void UpdateOpenTracks();
    // The cells' minima, and from them the tracks' minima.
    void ComputeMinimalSizes();
    // Fits the track sizes into the available length.
    void DistributeSizes(int32_t available, std::vector<YSplitterTrack>& tracks);

    YSplitterGrid cells;
    std::vector<YSplitterTrack> rows;
    std::vector<YSplitterTrack> columns;
    int32_t dragColumn = -1;
    int32_t dragRow = -1;
    int32_t grabX = 0;  // where the pointer grabbed the bar, from the bar's first pixel (margin included)
    int32_t grabY = 0;
    int32_t margin = 2;  // room on each side of a bar
    uint8_t mode = 0;    // not 0: EqualShare, tracks share the room equally; nothing sets it

private:
    int32_t BarWidth();
    int32_t BarHeight();
    // Ends a drag: the columns commit their sizes.
    void EndDrag();
    // Moves the bar after the track to the pointer: offset is the pointer's distance from the
    // client edge less the grab offset. The track and the next share their whole pixels, each
    // kept at its minimum.
    static void DragTrack(std::vector<YSplitterTrack>& tracks, int32_t index, int64_t offset, int32_t barSpan);
    void PlaceCells();
};
