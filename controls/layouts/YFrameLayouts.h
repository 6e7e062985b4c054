#pragma once
// The three small layout kinds:
// - YCornerLayout frames the remaining area with four corner cells and four edge stacks (left
//   and right vertical, top and bottom horizontal); the inner area goes on to the next layout.
//   Controls reach it through their node's "target" (LoadChildSettings) or, from code, straight
//   into an edge stack with its AddControl; its own AddControl does nothing.
// - YOverlayLayout lays its controls on top of each other: the first visible one gets the whole
//   area, and the layout is as large as the largest of all of them, shown or hidden.
// - YAbsoluteLayout places no control: it reserves a border of logical widths around the area.
//
//     auto* frame = new YCornerLayout(scroller);
//     frame->rightEdge.AddControl(verticalBar);
//     new YAbsoluteLayout(panel, 10, 10, 10, 10);   // margins before the next layout
//
// Errors: LoadChildSettings of the corner layout throws the element tree's missing-attribute
// error without "target", and YException "Invalid target for corner layout." for a text that
// names no target; the control then stays a child of the owner that no layout places.

#include <array>
#include <cstdint>

#include "controls/YLayout.h"
#include "controls/layouts/FrameLayouts.h"
#include "controls/layouts/YLineLayouts.h"

class YCornerLayout : public YLayout {
public:
    // Four empty edge stacks without an owner, four empty corners.
    explicit YCornerLayout(YControl* owner);
    // The edge stacks go first, the bottom one first of all.
    ~YCornerLayout() override;

    // Puts the control where the node's "target" says.
    void LoadChildSettings(YControl* control, YElement& node) override;
    // The base removal; the corner holding the control is emptied.
    void RemoveControl(YControl* control) override;
    // Nothing: a control needs a target.
    void AddControl(YControl* control) override;
    YRect Arrange(YControl* owner, const YRect& area) override;
    void Measure(YControl* owner, LayoutAccumulators& accumulators, const LayoutExtentQuery& query) override;
    // The union of the edge stacks' flags; corner controls do not count.
    int32_t GetResizableFlags() override;

    // The edge thicknesses and the lengths the edges need.
    CornerEdges MeasureEdges(YControl* owner);

    YStackLayout leftEdge{nullptr, StackVertical};
    YStackLayout rightEdge{nullptr, StackVertical};
    YStackLayout topEdge{nullptr, StackHorizontal};
    YStackLayout bottomEdge{nullptr, StackHorizontal};
    std::array<YControl*, 4> corners{};  // top-left, top-right, bottom-left, bottom-right

private:
    std::array<bool, 4> GetShownCorners() const;
};

class YOverlayLayout : public YLayout {
public:
    explicit YOverlayLayout(YControl* owner) : YLayout(owner) {}

    YRect Arrange(YControl* owner, const YRect& area) override;
    void Measure(YControl* owner, LayoutAccumulators& accumulators, const LayoutExtentQuery& query) override;
    // The union of every listed control's flags, shown or hidden.
    int32_t GetResizableFlags() override;
};

class YAbsoluteLayout : public YLayout {
public:
    // Border widths in logical units: left, top, right, bottom.
    YAbsoluteLayout(YControl* owner, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

    // The base settings, then "x1", "y1", "x2", "y2".
    void LoadSettings(YElement& node) override;
    // Nothing: the layout places no control.
    void AddControl(YControl* control) override;
    YRect Arrange(YControl* owner, const YRect& area) override;
    void Measure(YControl* owner, LayoutAccumulators& accumulators, const LayoutExtentQuery& query) override;

    int32_t x1;
    int32_t y1;
    int32_t x2;
    int32_t y2;
};
