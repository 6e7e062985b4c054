#pragma once
// GraphGrid: the tick list of one graph axis. Each item is a position along the axis (a fraction
// 0..1 of the whole axis), a shared label painter and a level (0 main ticks, 1 to 3 ever finer).
// Owners build a grid once from a range of numbers, per cent values, times or bars and beats and
// hand it to a graph editor; at every paint the editor asks ComputeAxisTicks which ticks get a
// label for the current zoom window, which become small grid lines, and whether the grid is worth
// using at all at this zoom (false: the editor places evenly spaced labels of its own).
//
//     GraphGrid grid;
//     grid.BuildGraphGrid(0, 100, 100);   // "0%" .. "100%", main ticks at 0 and 100
//     GraphLabelList labels;
//     if (grid.ComputeAxisTicks(drawer, rect, AxisOrientation::Horizontal, labels, {}, 0, 1, StyleFont::Small)) ...
//
// Rules of the builders: a range or step that is not finite, a last value not above the first or
// a time step not above 0 leaves the grid empty; integer ticks are the nearest 32-bit integers of
// the numbers given; a grid holds at most MaxItems items: when the finest advance would give more,
// the builder advances by the next coarser step (then multiples of the total, or of the time
// step) until the items fit, with every tick's level unchanged.
//
// Threads: the grid's lock serialises building and tick computation, so an owner may rebuild a
// grid while an editor on the GUI thread paints it. Labels handed out share the items' painters;
// a receiver that changes one makes it private first (YTextPainterPtr::Edit).

#include <cstdint>
#include <vector>

#include "controls/TextPainterList.h"
#include "core/YArray.h"
#include "core/YLock.h"
#include "graphics/base/DrawingTypes.h"
#include "graphics/drawing/StyleVocabulary.h"
#include "graphics/text/TextPainterPtr.h"

class YDrawer;

// A placed label of one tick computation: the item's painter (shared), its pixel, fraction of the
// axis, fraction of the view, extent along the axis and rectangle.
struct GraphLabel {
    YTextPainterPtr label;
    double pixel = 0;
    double value = 0;
    double viewPos = 0;
    int32_t extent = 0;
    YRect rect = NoRect;
};

// One tick of a grid: a label record and its level. pixel, viewPos, extent and rect are written
// by the last ComputeAxisTicks; the labels it hands out are copies of the label record.
struct GraphGridItem : GraphLabel {
    uint8_t level = 0;
};

// A small grid line: its pixel and its fraction of the axis.
struct GraphGridLine {
    double pixel = 0;
    double value = 0;
};

// The result of one ComputeAxisTicks: the placed labels in ascending order of their position on
// the axis, and the small grid lines.
struct GraphLabelList {
    TextPainterList<GraphLabel> labels;
    std::vector<GraphGridLine> smallLines;

    void Clear()
    {
        labels.Clear({});
        smallLines.clear();
    }
};

// 1: ticks along x inside the rectangle; 2: along y, counted from the rectangle's bottom.
enum class AxisOrientation : int32_t { Horizontal = 1, Vertical = 2 };

struct GraphTickOptions {
    int32_t gap = 4;  // the smallest distance between two labels in pixels
    bool labels = true;
};

// The three nested step sizes of a total number of units.
struct GridSteps {
    int32_t s1 = 1;
    int32_t s2 = 1;
    int32_t s3 = 1;
    friend bool operator==(const GridSteps&, const GridSteps&) = default;
};

// (1, 1, 1) below 10; fixed choices for 10, 12, 20, 25, 50, 60, 100 and 180; otherwise each step
// divides the one above it by the first of 5, 10, 6, 8, 4, 9, 3, 2 that divides it.
GridSteps ComputeGridSteps(int32_t total);

enum class GraphGridContent { Empty, BarsAndBeats };

class GraphGrid {
public:
    static constexpr int32_t MaxItems = 10001;
    // A label end of this value means the end of the time range.
    static constexpr double TimeLabelEndIsEnd = 1.7e308;

    // Empty, or the 17 ticks of four bars of four beats: "1" at 0, "1.2" at 1/16, .., "4.4" at
    // 15/16 (bars level 0, beats level 1) and an empty label at 1.
    explicit GraphGrid(GraphGridContent content = GraphGridContent::Empty);
    GraphGrid(const GraphGrid&) = delete;
    GraphGrid& operator=(const GraphGrid&) = delete;
    virtual ~GraphGrid();

    // Lays the ticks out for the view vs..ve (fractions of the axis) in the rectangle and fills
    // out; StyleFont::Own leaves the labels' fonts. False when the grid is empty, or when the
    // view spans less than 0.2 of the axis and at most three ticks are in view.
    virtual bool ComputeAxisTicks(YDrawer& drawer, const YRect& rect, AxisOrientation orientation, GraphLabelList& out,
                                  const GraphTickOptions& options, double vs, double ve, StyleFont fontIndex);

    // Integer ticks t from first to last by the finest step of ComputeGridSteps(total), labelled
    // "t%", at (t - first) / (last - first).
    void BuildGraphGrid(double first, double last, double total);
    // The same with the plain number as label.
    void BuildNumbers(double first, double last, double total);
    // The same while t < last, then an empty label at 1 with level 0.
    void BuildSteps(double first, double last, double total);
    // Times in seconds: whole milliseconds tick by the steps of the step in milliseconds and are
    // labelled up to labelEnd (TimeLabelEndIsEnd: the end); other times tick by the step itself.
    void BuildTime(double start, double end, double step, double labelEnd);
    // One more tick at the position with the label (shared) and level 0, in position order.
    void AddLine(double position, const YTextPainterPtr& label);
    // Deletes every item.
    void Clear();

    int32_t GetCount() const { return items.GetCount(); }
    // The item at the index (call under GetLock while another thread may rebuild the grid).
    const GraphGridItem& GetItem(int32_t index) const { return *items[index]; }
    YCriticalSectionLock& GetLock() { return lock; }

private:
    enum class NumberLabel { Percent, Plain };
    enum class LastTick { Included, Excluded };
    void BuildIntegers(double first, double last, double total, NumberLabel label, LastTick lastTick);
    void Add(double value, const YTextPainterPtr& label, uint8_t level);
    void DeleteItems();

    YCriticalSectionLock lock;
    PtrArray<GraphGridItem> items;  // owned, in position order
};
